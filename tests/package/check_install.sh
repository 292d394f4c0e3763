#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks the layout, and builds and runs a small host
# program against it: through find_package(vor_core CONFIG) and through pkg-config, with the
# command line that README.md shows, and through pkg-config again once the tree has moved.
set -euo pipefail
build=$1 consumer=$2 work=$3
source "$(dirname "$0")/lib.sh"

fresh_folder "$work"
prefix="$work/prefix"
quietly "$work/install.log" cmake --install "$build" --prefix "$prefix"

real=$(basename "$(readlink -f "$prefix/lib/libvor_core.so")")
expect_files "$prefix" include/vor/core.h include/vor/core/Export.h include/vor/core/Version.h \
    lib/libvor_core.so lib/cmake/vor_core/vor_coreConfig.cmake lib/pkgconfig/vor_core.pc \
    share/vor_core/gdb/vor_core_printers.py "lib/$real-gdb.py"
soname=$(objdump -p "$prefix/lib/libvor_core.so" | awk '/SONAME/ {print $2}')
[ -n "$soname" ] || { echo "libvor_core.so has no SONAME" >&2; exit 1; }

build_host "$consumer" "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix"
"$work/cmake-build/my_host"

cd "$work"
cp "$consumer/main.cpp" host.cpp
# The README's line, with /opt/vor replaced by the prefix:
# shellcheck disable=SC2046
$CXX -std=c++17 host.cpp $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs vor_core) -Wl,-rpath,"$prefix/lib"
./a.out
# The opt-in for exact inline math, as the README gives it:
exact=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --variable=exact_math_cflags vor_core)
[ "$exact" = "-ffp-contract=off" ] || { echo "exact_math_cflags: '$exact'" >&2; exit 1; }
# Moved elsewhere, the tree serves a host through its vor_core.pc as it is, and with pkg-config's
# --define-prefix.
mv "$prefix" "$work/moved"
for define_prefix in "" --define-prefix; do
    # shellcheck disable=SC2046,SC2086
    $CXX -std=c++17 host.cpp -o moved-host \
        $(PKG_CONFIG_PATH="$work/moved/lib/pkgconfig" pkg-config $define_prefix --cflags --libs vor_core)
    LD_LIBRARY_PATH="$work/moved/lib" ./moved-host
done
