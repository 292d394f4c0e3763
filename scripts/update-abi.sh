#!/usr/bin/env bash
# Writes the stored interface of the current major version from fresh builds of the library:
# abi/vor_core.abi (the Linux library as abidw describes it) and abi/vor_core.dll.exports (the
# Windows DLL's export table). The test command compares every build with them. Only a new
# major version may refresh them (README.md, "Interface guard"); commit the result with the
# version change.
# Usage: scripts/update-abi.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh linux windows
jobs=$(nproc)

# build_library <build dir> <cmake arguments...>: the library alone, the way the presets that
# run the checks build it (RelWithDebInfo: abidw reads the debug information).
build_library() {
    local build=$1
    shift
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOR_BUILD_TESTS=OFF \
        -DVOR_BUILD_EXAMPLES=OFF -DVOR_BUILD_BENCHMARKS=OFF "$@" >/dev/null
    cmake --build "$build" --target vor_core -j "$jobs" >/dev/null
}

build_library build/abi-linux
tests/package/check_abi.sh --update elf build/abi-linux/lib/libvor_core.so \
    include build/abi-linux/include -- abi/vor_core.abi
build_library build/abi-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
tests/package/check_abi.sh --update dll build/abi-windows/bin/vor_core.dll -- \
    abi/vor_core.dll.exports
