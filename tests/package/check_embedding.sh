#!/usr/bin/env bash
# Builds a host that pulls the library into its own tree (add_subdirectory or FetchContent) as
# a shared or a static library, and checks that the library stays a guest: none of its tests in
# the host's ctest, the host's output folders kept, no clash with the host's target names,
# vor::core to link against. The host then installs itself: its install holds the shared
# library (nothing when static) and none of the library's development files, and the installed
# program starts from its own folder.
# Usage: check_embedding.sh <add_subdirectory|FetchContent> <shared|static> <source> <host> <work>
#        [windows]   (cross-compiled with MinGW, the installed program started under Wine)
set -euo pipefail
embed_with=$1 kind=$2 source_dir=$3 host=$4 work=$5 target=${6:-native}
source "$(dirname "$0")/lib.sh"

fresh_folder "$work"
options=(-DVOR_CORE_SOURCE_DIR="$source_dir" -DEMBED_WITH="$embed_with")
expected=libvor_core.so.2 runtime=(lib/libvor_core.so.2) program=bin/my_host
if [ "$kind" = static ]; then
    options+=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_FLAGS=-DVOR_EXPECT_STATIC)
    expected= runtime=()
fi
if [ "$target" = windows ]; then
    options+=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake")
    runtime=(bin/vor_core.dll bin/libstdc++-6.dll) program=bin/my_host.exe
fi
build_host "$host" "$work/build" "${options[@]}"

install="$work/install"
quietly "$work/install.log" cmake --install "$work/build" --prefix "$install"
expect_files "$install" "$program" "${runtime[@]}"
development=$(cd "$install" && find . -path ./bin -prune -o ! -type d -print |
    grep -v '^\./lib/libvor_core\.so\.[0-9]' || true)
if [ -n "$development" ]; then
    echo "the host's install holds files of the library's Development component:" >&2
    echo "$development" >&2
    exit 1
fi
if [ "$target" = windows ]; then
    # Only the DLLs of the install: none from the toolchain's folders.
    (cd "$install/bin" && WINEPREFIX=$VOR_WINEPREFIX WINEDEBUG=-all WINEPATH= \
        /usr/lib/wine/wine64 ./my_host.exe)
    echo "embedded with $embed_with as a $kind library, installed and started under Wine"
    exit 0
fi
(cd "$install/bin" && ./my_host)

expect_needed "$work/build/host-bin/my_host" "$expected"
"$work/build/host-bin/my_host"

tests=$(ctest --test-dir "$work/build" -N | awk '/Total Tests:/ {print $3}')
if [ "$tests" != 1 ]; then
    echo "the host's ctest lists $tests tests, expected only its own:" >&2
    ctest --test-dir "$work/build" -N >&2
    exit 1
fi
if ! ls "$work/build/host-bin"/libvor_core.* >/dev/null 2>&1; then
    echo "the library did not go to the host's output folder" >&2
    exit 1
fi
# The library's own tests, when a host asks for them, must not clash with the host's targets.
quietly "$work/tests.configure.log" cmake "$work/build" -DVOR_BUILD_TESTS=ON
echo "embedded with $embed_with as a $kind library"
