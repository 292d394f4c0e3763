#!/usr/bin/env bash
# Installs a debug build beside the release build in one prefix and checks that each host
# configuration links the right one: Debug the _d library, the release configurations (and a
# host without a build type) the release library.
set -euo pipefail
source_dir=$1 release_build=$2 consumer=$3 work=$4
source "$(dirname "$0")/lib.sh"

fresh_folder "$work"
prefix="$work/prefix"
build_library "$source_dir" "$work/debug-build" -DCMAKE_BUILD_TYPE=Debug
quietly "$work/install-debug.log" cmake --install "$work/debug-build" --prefix "$prefix"
quietly "$work/install-release.log" cmake --install "$release_build" --prefix "$prefix"
expect_files "$prefix" lib/libvor_core.so.2 lib/libvor_core_d.so.2 \
    lib/pkgconfig/vor_core.pc lib/pkgconfig/vor_core_d.pc
grep -q -- '-lvor_core_d$' "$prefix/lib/pkgconfig/vor_core_d.pc"

for config in Debug Release RelWithDebInfo MinSizeRel ""; do
    expected=libvor_core.so.2
    [ "$config" = Debug ] && expected=libvor_core_d.so.2
    build_host "$consumer" "$work/host-${config:-none}" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_BUILD_TYPE="$config"
    expect_needed "$work/host-${config:-none}/my_host" "$expected"
    "$work/host-${config:-none}/my_host" >/dev/null
done
echo "each host configuration links its library"
