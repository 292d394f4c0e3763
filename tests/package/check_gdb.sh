#!/usr/bin/env bash
# Installs the build, builds a small program against the installed library, and has gdb print
# its values: the pretty-printers must come with the library by themselves (auto-load) and show
# each value as expected.txt says.
set -euo pipefail
build=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

fresh_folder "$work"
prefix="$work/prefix"
quietly "$work/install.log" cmake --install "$build" --prefix "$prefix"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
$CXX -std=c++17 -g -O0 "$here/gdb/values.cpp" -o "$work/values" \
    $(pkg-config --cflags --libs vor_core) -Wl,-rpath,"$prefix/lib"

# As README.md tells a developer: trust the installed library's folder, then debug as usual.
# check_printed <expected> <log>: gdb's printed values are the expected ones.
check_printed() {
    gdb -batch -nx -iex "add-auto-load-safe-path $prefix/lib" -x "$here/gdb/commands.gdb" \
        "$work/values" >"$2" 2>&1 || { cat "$2" >&2; exit 1; }
    # The printed values, the listed locals, and a stop's frame line without " at file:line".
    grep -E '^(\$[0-9]+ = |[a-zA-Z]+ = |#0 )' "$2" | sed 's/ at [^ ]*$//' >"$2.printed" || true
    if ! diff -u "$1" "$2.printed"; then
        echo "gdb printed the values differently (full log: $2)" >&2
        exit 1
    fi
}
check_printed "$here/gdb/expected.txt" "$work/gdb.log"
echo "gdb printed every value as expected"

# A release build's library carries no debug information: the loader has gdb read the region
# types' description instead, and every value prints as before.
objcopy --strip-debug "$(readlink -f "$prefix/lib/libvor_core.so")"
check_printed "$here/gdb/expected.txt" "$work/gdb-without-debug-info.log"
echo "without the library's debug information, gdb printed every value as expected"

# Without that description too, the classes only the library describes say that they need it,
# the others print as before.
rm "$prefix/lib/debug/vor_core/vor_core_types.debug"
check_printed "$here/gdb/expected-without-debug-info.txt" "$work/gdb-without-types.log"
echo "without any description of the region types, gdb printed what it can and said what it cannot"
