#!/usr/bin/env bash
# Makes the Debian packages as README.md says (a Release build for /usr, then CPack) twice, in two
# build folders, and checks that both give the same bytes; checks them with lintian (no errors),
# unpacks them with dpkg-deb into a scratch root and builds and runs a host against that root,
# through find_package and through pkg-config. The library sits in the multiarch libdir there,
# and vor_core.pc names /usr plainly, as an installed package is used.
set -euo pipefail
source_dir=$1 consumer=$2 work=$3
source "$(dirname "$0")/lib.sh"

# make_packages <folder>: the build in <folder>/build, its packages in <folder>/packages.
make_packages() {
    mkdir -p "$1"
    build_library "$source_dir" "$1/build" -DCMAKE_BUILD_TYPE=Release -DVOR_BUILD_BENCHMARKS=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr
    quietly "$1/cpack.log" cpack --config "$1/build/CPackConfig.cmake" -B "$1/packages"
}
fresh_folder "$work"
make_packages "$work/first"
make_packages "$work/second/elsewhere"
runtime=$(ls "$work"/first/packages/libvor-core[0-9]*_*.deb)
development=$(ls "$work"/first/packages/libvor-core-dev_*.deb)
quietly "$work/lintian.log" lintian --fail-on error "$runtime" "$development"

# The same packages, byte for byte, from either build folder; what differs when they are not.
for package in "$runtime" "$development"; do
    name=$(basename "$package")
    other="$work/second/elsewhere/packages/$name"
    if ! cmp -s "$package" "$other"; then
        mkdir -p "$work/differ/first" "$work/differ/second"
        dpkg-deb -R "$package" "$work/differ/first/$name"
        dpkg-deb -R "$other" "$work/differ/second/$name"
        echo "$name differs between two build folders:" >&2
        diff -r --no-dereference "$work/differ/first/$name" "$work/differ/second/$name" >&2 || true
        exit 1
    fi
done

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
    usr/lib/debug/vor_core/vor_core_types.debug \
    usr/share/doc/vor_core/html/index.html "usr/share/doc/$name/copyright" \
    usr/share/doc/libvor-core-dev/copyright
if dpkg-deb -c "$runtime" | grep -E 'include/|\.pc$|\.cmake$|/libvor_core\.so$'; then
    echo "development files in $(basename "$runtime")" >&2
    exit 1
fi

# vor_core.pc names the folders of the installed packages as they are.
export PKG_CONFIG_PATH="$root/$libdir/pkgconfig"
expect_variable() {
    local value
    value=$(pkg-config --variable="$1" vor_core)
    [ "$value" = "$2" ] || { echo "vor_core.pc: $1 is '$value', expected '$2'" >&2; exit 1; }
}
expect_variable includedir /usr/include
expect_variable libdir "/$libdir"

# The hosts check that the library's inline code tags its exceptions with "core/...".
export LD_LIBRARY_PATH="$root/$libdir"
build_host "$consumer" "$work/cmake-build" -DCMAKE_PREFIX_PATH="$root/usr"
"$work/cmake-build/my_host"
# Through the unpacked root's vor_core.pc, as pkg-config relocates a system prefix; then with the
# root's include folder one the compiler searches by itself, as /usr/include is once the packages
# are installed: the compiler drops the -I of it and finds the headers by that folder's path.
for system_include in "" "-isystem $root/usr/include"; do
    # shellcheck disable=SC2046,SC2086
    $CXX -std=c++17 $system_include "$consumer/main.cpp" -o "$work/pkgconfig-host" \
        $(PKG_CONFIG_SYSROOT_DIR="$root" pkg-config --cflags --libs vor_core)
    "$work/pkgconfig-host"
done
echo "$(basename "$runtime") and $(basename "$development") are the same from two build folders," \
    "pass lintian and serve a host"
