#!/usr/bin/env bash
# Builds the library (Linux) and runs the example host program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh demo
cmake --preset linux >/dev/null
cmake --build --preset linux --target vor_host_example -j "$(nproc)"
exec build/linux/bin/vor_host_example
