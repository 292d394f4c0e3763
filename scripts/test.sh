#!/usr/bin/env bash
# Builds and tests every configuration: Linux (warnings as errors), Linux under
# AddressSanitizer + UndefinedBehaviorSanitizer, Linux under ThreadSanitizer, the fuzz targets
# (Clang, a bounded run each), and the Windows cross build under Wine. Every configuration
# runs, and the script fails if any of them fails.
# Usage: scripts/test.sh [preset...]   (default: linux linux-asan linux-tsan linux-fuzz windows)
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh all || exit 1
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux linux-asan linux-tsan linux-fuzz windows)
jobs=$(nproc)

run_preset() {
    local preset=$1
    cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j "$jobs" &&
        ctest --preset "$preset" -j "$jobs"
}

failed=()
times=()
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
