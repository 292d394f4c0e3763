#!/usr/bin/env bash
# Runs the commands of README.md's section "Linux aarch64 hosts" in a copy of the host program's
# folder, against the installed aarch64 build: a host cross-compiled against the CMake package,
# started under qemu-user.
set -euo pipefail
build=$1 source_dir=$2 consumer=$3 work=$4
source "$(dirname "$0")/lib.sh"
commands=$(readme_commands "$source_dir/README.md" "Linux aarch64 hosts")

fresh_folder "$work"
quietly "$work/install.log" cmake --install "$build" --prefix "$work/prefix"
export P="$work/prefix" VOR=$source_dir
cp -r "$consumer" "$work/host"
(cd "$work/host" && quietly "$work/host.log" bash -euo pipefail -c "$commands")
tail -1 "$work/host.log"
