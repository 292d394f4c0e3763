#!/usr/bin/env bash
# The interface guard: compares a built library's interface with the stored one of its major
# version (abi/). Removing or changing an exported function, variable or type layout fails with
# the tool's report; additions pass.
#  Linux:   check_abi.sh elf <libvor_core.so> <headers...> -- <baseline .abi> <work dir>
#           (abidw and abidiff of libabigail, from a build with debug information)
#  Windows: check_abi.sh dll <vor_core.dll> -- <baseline .exports> <work dir>
#           (the DLL's export table, as x86_64-w64-mingw32-objdump -p lists it)
# With --update first, it writes the baseline instead (scripts/update-abi.sh does that).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
update=false
if [ "$1" = --update ]; then
    update=true
    shift
fi
kind=$1 library=$2
shift 2
headers=()
while [ "$1" != -- ]; do
    headers+=(--headers-dir "$1")
    shift
done
baseline=$2 work=${3:-}

# describe <output>: the library's interface in the baseline's form.
describe() {
    case "$kind" in
        elf)
            # No locations or build folders, and the sources' paths from the tree's root: the
            # description reads the same from any clone (abidw may order it differently).
            abidw --no-corpus-path --no-comp-dir-path --no-show-locs --type-id-style hash \
                "${headers[@]}" --drop-private-types --out-file "$1" "$library"
            sed -i "s|path='[^']*/src/|path='src/|" "$1" ;;
        dll)
            x86_64-w64-mingw32-objdump -p "$library" |
                awk '/^\[Ordinal\/Name Pointer\] Table/ {table = 1; next}
                     table && NF == 0 {table = 0}
                     table {print $NF}' | LC_ALL=C sort >"$1" ;;
        *) echo "check_abi.sh: unknown kind '$kind'" >&2; exit 2 ;;
    esac
    [ -s "$1" ] || { echo "no interface found in $library" >&2; exit 1; }
}

if $update; then
    describe "$baseline"
    echo "wrote $baseline from $library"
    exit 0
fi

fresh_folder "$work"
current="$work/current.${baseline##*.}"
describe "$current"
case "$kind" in
    elf)
        status=0
        abidiff "$baseline" "$current" >"$work/report.txt" 2>&1 || status=$?
        if [ $((status & 3)) -ne 0 ]; then # 1: the tool failed, 2: it was misused
            cat "$work/report.txt" >&2
            exit 1
        fi
        # Bit 4: the interface changed; only the summaries' "Added" counts may be above zero.
        broken=$(grep -E '[1-9][0-9]* (Removed|Changed)' "$work/report.txt" || true)
        ;;
    dll)
        comm -23 "$baseline" "$current" | sed 's/^/removed: /' >"$work/report.txt"
        broken=$(cat "$work/report.txt")
        comm -13 "$baseline" "$current" | sed 's/^/added: /' >>"$work/report.txt"
        ;;
esac
if [ -n "$broken" ]; then
    echo "$library breaks the interface stored in $baseline:" >&2
    cat "$work/report.txt" >&2
    echo "Only a new major version may change it (README.md, \"Interface guard\")." >&2
    exit 1
fi
if [ -s "$work/report.txt" ]; then
    echo "additions only:"
    cat "$work/report.txt"
fi
echo "$library keeps the interface stored in $baseline"
