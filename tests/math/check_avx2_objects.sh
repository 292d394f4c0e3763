#!/usr/bin/env bash
# Checks the objects of the AVX2 forms (of the batch half conversions and of the batch vector
# routines), the library's only code built for AVX2:
#  - it holds no mergeable (COMDAT) code, such as an out-of-line copy of an inline function: the
#    linker could keep that AVX2 copy for the whole library, where it faults without AVX2;
#  - with --unaligned-stack, it moves no 256-bit value to or from the stack with an aligned move:
#    MinGW's GCC keeps the stack only 16-byte aligned (GCC bug 54412), so such a move can fault.
# Usage: check_avx2_objects.sh [--unaligned-stack] <objdump> <object files, blank- or ;-separated>
set -euo pipefail
unalignedStack=false
if [ "$1" = --unaligned-stack ]; then
    unalignedStack=true
    shift
fi
objdump=$1
shift
objects=()
for candidate in ${*//;/ }; do
    case $candidate in */*AVX2.cpp.*) objects+=("$candidate") ;; esac
done
if [ ${#objects[@]} -ne 2 ]; then
    echo "expected the HalfBatchAVX2 and VectorBatchAVX2 objects among the library's objects," \
        "found ${#objects[@]}" >&2
    exit 1
fi

# Checks one object.
check() {
    local object=$1 name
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
}

for object in "${objects[@]}"; do
    check "$object"
done
