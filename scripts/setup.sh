#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing.
# Usage: scripts/setup.sh [native|all]   (native: Linux build only; all: also the Windows cross build)
set -euo pipefail

packages=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev libboost-dev clang libclang-rt-dev)
if [ "${1:-all}" = all ]; then
    packages+=(g++-mingw-w64-x86-64 wine64 googletest)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
else
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
