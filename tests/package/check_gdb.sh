#!/usr/bin/env bash
# Installs the build, builds a small program against the installed library, and has gdb print
# its values: the pretty-printers must come with the library by themselves (auto-load) and show
# each value as expected.txt says.
set -euo pipefail
build=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

rm -rf "$work" && mkdir -p "$work"
prefix="$work/prefix"
quietly "$work/install.log" cmake --install "$build" --prefix "$prefix"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
$CXX -std=c++17 -g -O0 "$here/gdb/values.cpp" -o "$work/values" \
    $(pkg-config --cflags --libs vor_core) -Wl,-rpath,"$prefix/lib"

# As README.md tells a developer: trust the installed library's folder, then debug as usual.
gdb -batch -nx -iex "add-auto-load-safe-path $prefix/lib" -x "$here/gdb/commands.gdb" \
    "$work/values" >"$work/gdb.log" 2>&1 || { cat "$work/gdb.log" >&2; exit 1; }
grep '^\$' "$work/gdb.log" >"$work/printed.txt" || true
if ! diff -u "$here/gdb/expected.txt" "$work/printed.txt"; then
    echo "gdb printed the values differently (full log: $work/gdb.log)" >&2
    exit 1
fi
echo "gdb printed every value as expected"
