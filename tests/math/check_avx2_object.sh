#!/usr/bin/env bash
# Checks the object of the AVX2 form of the batch half conversions, the library's only code built
# for AVX2:
#  - it holds no mergeable (COMDAT) code, such as an out-of-line copy of an inline function: the
#    linker could keep that AVX2 copy for the whole library, where it faults without AVX2;
#  - with --unaligned-stack, it moves no 256-bit value to or from the stack with an aligned move:
#    MinGW's GCC keeps the stack only 16-byte aligned (GCC bug 54412), so such a move can fault.
# Usage: check_avx2_object.sh [--unaligned-stack] <objdump> <object files, blank- or ;-separated>
set -euo pipefail
unalignedStack=false
if [ "$1" = --unaligned-stack ]; then
    unalignedStack=true
    shift
fi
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
name=$(basename "$object")

sections=$("$objdump" -h "$object")
mergeable=$(grep -E '[[:space:]]\.text[.$]' <<<"$sections" || true)
if [ -n "$mergeable" ]; then
    echo "mergeable code sections in $name:" >&2
    echo "$mergeable" >&2
    exit 1
fi

if $unalignedStack; then
    disassembly=$("$objdump" -d "$object")
    aligned=$(grep -E 'vmov(aps|apd|dqa)[[:space:]].*ymm' <<<"$disassembly" |
        grep -E '\(%(rsp|rbp)\)' || true)
    if [ -n "$aligned" ]; then
        echo "aligned 256-bit stack moves in $name:" >&2
        echo "$aligned" >&2
        exit 1
    fi
fi
echo "$name: no mergeable code$($unalignedStack && echo ", no aligned 256-bit stack moves")"
