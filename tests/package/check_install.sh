#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks the layout, and builds and runs a small host
# program against it twice: through find_package(vor_core CONFIG) and through pkg-config.
set -euo pipefail
build=$1 consumer=$2 work=$3

rm -rf "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for path in include/vor/core.h include/vor/core/Export.h lib/libvor_core.so \
            lib/cmake/vor_core/vor_coreConfig.cmake lib/pkgconfig/vor_core.pc; do
    [ -e "$prefix/$path" ] || { echo "missing from the install: $path" >&2; exit 1; }
done
soname=$(objdump -p "$prefix/lib/libvor_core.so" | awk '/SONAME/ {print $2}')
[ -n "$soname" ] || { echo "libvor_core.so has no SONAME" >&2; exit 1; }

cmake -S "$consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"$work/cmake-build/vor_consumer"

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
c++ -std=c++17 "$consumer/main.cpp" -o "$work/pkgconfig-consumer" \
    $(pkg-config --cflags --libs vor_core) -Wl,-rpath,"$prefix/lib"
"$work/pkgconfig-consumer"
