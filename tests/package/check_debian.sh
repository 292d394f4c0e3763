#!/usr/bin/env bash
# Makes the Debian packages as README.md says (a Release build for /usr, then CPack), checks
# them with lintian (no errors), unpacks them with dpkg-deb into a scratch root and builds and
# runs a host against that root, through find_package and through pkg-config. The library sits
# in the multiarch libdir there, so this also checks that vor_core.pc finds its prefix from any
# libdir.
set -euo pipefail
source_dir=$1 consumer=$2 work=$3
source "$(dirname "$0")/lib.sh"

rm -rf "$work" && mkdir -p "$work"
build_library "$source_dir" "$work/build" -DCMAKE_BUILD_TYPE=Release -DVOR_BUILD_BENCHMARKS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr
quietly "$work/cpack.log" cpack --config "$work/build/CPackConfig.cmake" -B "$work/packages"
runtime=$(ls "$work"/packages/libvor-core[0-9]*_*.deb)
development=$(ls "$work"/packages/libvor-core-dev_*.deb)
quietly "$work/lintian.log" lintian --fail-on error "$runtime" "$development"

root="$work/root"
for package in "$runtime" "$development"; do
    dpkg-deb -x "$package" "$root"
done
version=$(dpkg-deb -f "$runtime" Version) name=$(dpkg-deb -f "$runtime" Package)
if ! dpkg-deb -f "$development" Depends | grep -qF "$name (= $version)"; then
    echo "libvor-core-dev does not depend on $name of its own version" >&2
    exit 1
fi
# Each package holds its own files only, and the licence.
libdir=$(dirname "$(cd "$root" && ls usr/lib/*/libvor_core.so."${name#libvor-core}")")
expect_files "$root" "$libdir/libvor_core.so.$version-gdb.py" \
    "$libdir/pkgconfig/vor_core.pc" "$libdir/cmake/vor_core/vor_coreConfig.cmake" \
    usr/include/vor/core.h usr/share/vor_core/gdb/vor_core_printers.py \
    usr/share/doc/vor_core/html/index.html "usr/share/doc/$name/copyright" \
    usr/share/doc/libvor-core-dev/copyright
if dpkg-deb -c "$runtime" | grep -E 'include/|\.pc$|\.cmake$|/libvor_core\.so$'; then
    echo "development files in $(basename "$runtime")" >&2
    exit 1
fi

export LD_LIBRARY_PATH="$root/$libdir"
build_host "$consumer" "$work/cmake-build" -DCMAKE_PREFIX_PATH="$root/usr"
"$work/cmake-build/my_host"
# shellcheck disable=SC2046
$CXX -std=c++17 "$consumer/main.cpp" -o "$work/pkgconfig-host" \
    $(PKG_CONFIG_PATH="$root/$libdir/pkgconfig" pkg-config --cflags --libs vor_core)
"$work/pkgconfig-host"
echo "$(basename "$runtime") and $(basename "$development") pass lintian and serve a host"
