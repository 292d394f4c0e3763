#!/usr/bin/env bash
# Runs Doxygen over the public headers without writing the reference and fails on any warning.
set -euo pipefail
doxygen=$1 config=$2

warnings=$( { cat "$config"; echo "GENERATE_HTML = NO"; echo "WARN_LOGFILE ="; } |
            "$doxygen" - 2>&1 >/dev/null || true)
if [ -n "$warnings" ]; then
    echo "Doxygen warnings about the public headers:" >&2
    echo "$warnings" >&2
    exit 1
fi
echo "the public headers are documented without a Doxygen warning"
