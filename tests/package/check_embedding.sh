#!/usr/bin/env bash
# Builds a host that pulls the library into its own tree (add_subdirectory or FetchContent) as
# a shared or a static library, and checks that the library stays a guest: none of its tests in
# the host's ctest, the host's output folders kept, no clash with the host's target names,
# vor::core to link against.
set -euo pipefail
embed_with=$1 kind=$2 source_dir=$3 host=$4 work=$5
source "$(dirname "$0")/lib.sh"

rm -rf "$work" && mkdir -p "$work"
options=(-DVOR_CORE_SOURCE_DIR="$source_dir" -DEMBED_WITH="$embed_with")
expected=libvor_core.so.2
if [ "$kind" = static ]; then
    options+=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_FLAGS=-DVOR_EXPECT_STATIC)
    expected=
fi
build_host "$host" "$work/build" "${options[@]}"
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
