#!/usr/bin/env bash
# Checks the layout of the sources against .clang-format (scripts/check-format.sh), then builds
# and tests every configuration: Linux (warnings as errors), Linux under AddressSanitizer +
# UndefinedBehaviorSanitizer, Linux with Clang, Linux under ThreadSanitizer, the fuzz targets
# (Clang, a bounded run each), the Windows cross build under Wine and the Linux aarch64 cross
# build under qemu-user. Every step runs, and the script fails if any of them fails.
# Usage: scripts/test.sh [preset...]
#        (default: linux linux-asan linux-clang linux-tsan linux-fuzz windows linux-aarch64)
set -uo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux linux-asan linux-clang linux-tsan linux-fuzz windows linux-aarch64)
scripts/setup.sh format "${presets[@]}" || exit 1
jobs=$(nproc)

run_preset() {
    local preset=$1
    cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j "$jobs" &&
        ctest --preset "$preset" -j "$jobs"
}

failed=()
times=()
echo "=== format ==="
scripts/check-format.sh || failed+=(format)
for preset in "${presets[@]}"; do
    echo "=== $preset ==="
    start=$SECONDS
    run_preset "$preset" || failed+=("$preset")
    times+=("$preset $((SECONDS - start))s")
done

echo
echo "Time per configuration (configure, build, test): ${times[*]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED configurations: ${failed[*]}"
    exit 1
fi
echo "All configurations passed: ${presets[*]}"
