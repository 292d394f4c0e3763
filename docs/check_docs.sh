#!/usr/bin/env bash
# Runs Doxygen over the public headers, writing the reference into a folder of the check's
# own, and fails on any warning.
set -euo pipefail
doxygen=$1 config=$2 work=$3

rm -rf "$work" && mkdir -p "$work"
status=0
warnings=$( { cat "$config"; echo "OUTPUT_DIRECTORY = $work"; } | "$doxygen" - 2>&1 >/dev/null) ||
    status=$?
if [ -n "$warnings" ] || [ "$status" -ne 0 ]; then
    echo "Doxygen warnings about the public headers:" >&2
    echo "$warnings" >&2
    exit 1
fi
echo "the public headers are documented without a Doxygen warning"
