#!/usr/bin/env bash
# Installs the Debian packages that the given presets need, if any are missing.
# Usage: scripts/setup.sh [preset...]   (default: every preset; "demo": the example program only;
#        "format": the layout check of scripts/check-format.sh)
set -euo pipefail

[ $# -gt 0 ] || set -- linux linux-asan linux-clang linux-tsan linux-fuzz windows linux-aarch64
packages=(cmake make g++ pkg-config libboost-dev libgtest-dev)
for preset in "$@"; do
    case "$preset" in
        demo) packages+=(libbenchmark-dev) ;;
        format) packages+=(clang-format) ;;
        # linux also builds compare_bench, with its peers, and checks the interface
        # (abigail-tools) and the Debian packages (dpkg-dev, lintian).
        linux) packages+=(libbenchmark-dev gdb doxygen libspdlog-dev libimath-dev libeigen3-dev
                          abigail-tools dpkg-dev lintian) ;;
        linux-asan) ;;
        linux-clang) packages+=(clang gdb doxygen) ;;
        linux-tsan) ;;
        linux-fuzz) packages+=(clang libclang-rt-dev) ;;
        windows) packages+=(g++-mingw-w64-x86-64 wine64 googletest binutils-mingw-w64-x86-64) ;;
        linux-aarch64) packages+=(g++-aarch64-linux-gnu qemu-user googletest) ;;
        *) echo "setup.sh: unknown preset '$preset'" >&2; exit 1 ;;
    esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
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
