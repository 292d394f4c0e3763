#!/usr/bin/env bash
# Builds the library static (BUILD_SHARED_LIBS=OFF), checks that it holds no load-time code,
# installs it and links a host against it through the CMake package and through pkg-config.
set -euo pipefail
source_dir=$1 consumer=$2 work=$3
here=$(dirname "$0")
source "$here/lib.sh"

fresh_folder "$work"
prefix="$work/prefix"
build_library "$source_dir" "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
quietly "$work/install.log" cmake --install "$work/build" --prefix "$prefix"
expect_files "$prefix" lib/libvor_core.a lib/cmake/vor_core/vor_coreConfig.cmake \
    lib/pkgconfig/vor_core.pc
if ls "$prefix"/lib/libvor_core*.so* >/dev/null 2>&1; then
    echo "a static build installed a shared library" >&2
    exit 1
fi
"$here/check_symbols.sh" "$prefix/lib/libvor_core.a"

build_host "$consumer" "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS=-DVOR_EXPECT_STATIC
expect_needed "$work/cmake-build/my_host" ""
"$work/cmake-build/my_host"

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
$CXX -std=c++17 -DVOR_EXPECT_STATIC "$consumer/main.cpp" -o "$work/pkgconfig-host" \
    $(pkg-config --static --cflags --libs vor_core)
expect_needed "$work/pkgconfig-host" ""
"$work/pkgconfig-host"
