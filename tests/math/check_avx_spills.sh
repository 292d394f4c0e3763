#!/usr/bin/env bash
# Fails when the AVX2 object of the batch half conversions moves 256-bit values to or from the
# stack with an aligned move: MinGW's GCC keeps the stack only 16-byte aligned (GCC bug 54412),
# so such a move can fault.
# Usage: check_avx_spills.sh <objdump> <object files, separated by blanks or semicolons>
set -euo pipefail
objdump=$1
shift
object=
for candidate in ${*//;/ }; do
    case $candidate in */HalfBatchAVX2.cpp.*) object=$candidate ;; esac
done
if [ -z "$object" ]; then
    echo "no HalfBatchAVX2 object among the library's objects" >&2
    exit 1
fi
disassembly=$("$objdump" -d "$object")
aligned=$(grep -E 'vmov(aps|apd|dqa)[[:space:]].*ymm' <<<"$disassembly" |
    grep -E '\(%(rsp|rbp)\)' || true)
if [ -n "$aligned" ]; then
    echo "aligned 256-bit stack moves in $object:" >&2
    echo "$aligned" >&2
    exit 1
fi
echo "no aligned 256-bit stack moves in $(basename "$object")"
