#!/usr/bin/env bash
# Compiles the C++ examples of README.md as a host compiles them (the installed package through
# pkg-config, warnings as errors), runs the complete programs and compares what they print with
# the output the README shows. The convention the README follows is in CONTRIBUTING.md:
#   ```cpp      a complete program when it defines main (compiled, linked and run), else a
#               fragment (compiled at file scope, or else as the body of a function)
#   ```console  right after a program: "$ [NAME=value...] ./program [arguments...]", then the
#               lines it prints; <words in angle brackets> stand for one word of the output, and
#               a last line "..." for any further lines
set -euo pipefail
build=$1 readme=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

fresh_folder "$work" && mkdir -p "$work/blocks"
quietly "$work/install.log" cmake --install "$build" --prefix "$work/prefix"
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
read -r -a compile_flags <<<"$(pkg-config --cflags vor_core)"
compile_flags=(-std=c++17 -Wall -Wextra -Werror "${compile_flags[@]}")
read -r -a link_flags <<<"$(pkg-config --libs vor_core)"
link_flags+=(-Wl,-rpath,"$work/prefix/lib")

# The manifest: "program <line>", "fragment <line>" and "output <program line> <line>", where a
# line is that of the block's opening fence (which a list item may indent); each block's text is
# in blocks/<line>.
awk -v dir="$work/blocks" '
    /^[ \t]*```/ && !open {
        open = 1; start = NR; text = ""
        indent = match($0, /```/) - 1
        lang = substr($0, indent + 4); sub(/^[ \t]*/, "", lang); sub(/[ \t].*/, "", lang)
        next
    }
    /^[ \t]*```/ && open {
        open = 0
        if (lang == "cpp" || lang == "c++") {
            printf "%s", text > (dir "/" start); close(dir "/" start)
            kind = text ~ /int main[ \t]*\(/ ? "program" : "fragment"
            print kind, start
            program = kind == "program" ? start : ""
        } else {
            if (lang == "console" && program != "") {
                printf "%s", text > (dir "/" start); close(dir "/" start)
                print "output", program, start
            }
            program = ""
        }
        next
    }
    open {
        line = $0
        for (n = 0; n < indent && substr(line, 1, 1) == " "; ++n) line = substr(line, 2)
        text = text line "\n"
    }
' "$readme" >"$work/manifest"
grep -q '^program' "$work/manifest" || { echo "$readme has no C++ program" >&2; exit 1; }

failures=0
fail() {
    echo "$readme:$1: $2" >&2
    failures=$((failures + 1))
}

# A fragment's #include lines go first; every fragment also has <vor/core.h> and a few standard
# headers, as the README's readers would.
# fragment_source <line> <file|function>
fragment_source() {
    printf '#include <vor/core.h>\n\n#include <cstddef>\n#include <iostream>\n'
    printf '#include <string>\n#include <vector>\n'
    grep '^#include' "$work/blocks/$1" || true
    [ "$2" = file ] || printf 'void readmeFragment() {\n'
    grep -v '^#include' "$work/blocks/$1" || true
    [ "$2" = file ] || printf '}\n'
}

check_fragment() {
    local scope
    for scope in file function; do
        fragment_source "$1" "$scope" >"$work/fragment-$1-$scope.cpp"
        if "$CXX" -fsyntax-only -Wno-unused "${compile_flags[@]}" "$work/fragment-$1-$scope.cpp" \
            >"$work/fragment-$1-$scope.log" 2>&1; then
            return
        fi
    done
    fail "$1" "the fragment compiles neither at file scope nor as a function body:"
    cat "$work/fragment-$1-file.log" "$work/fragment-$1-function.log" >&2
}

check_program() {
    local program="$work/program-$1"
    if ! "$CXX" "${compile_flags[@]}" -x c++ "$work/blocks/$1" -x none "${link_flags[@]}" \
        -o "$program" >"$program.log" 2>&1; then
        fail "$1" "the program does not compile:"
        cat "$program.log" >&2
        return
    fi
    # The first console line names the environment and the arguments of the run.
    local -a words=() environment=() arguments=()
    local output=${outputs[$1]:-} word
    if [ -n "$output" ]; then
        read -r -a words <<<"$(head -1 "$work/blocks/$output" | sed 's/^\$ *//')"
        for word in "${words[@]}"; do
            if [ ${#arguments[@]} -eq 0 ] && [[ $word =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; then
                environment+=("$word")
            else
                arguments+=("$word")
            fi
        done
    fi
    if ! (cd "$work" && env "${environment[@]}" timeout 60 "$program" "${arguments[@]:1}") \
        >"$program.out" 2>&1; then
        fail "$1" "the program failed:"
        cat "$program.out" >&2
        return
    fi
    if [ -n "$output" ]; then
        tail -n +2 "$work/blocks/$output" >"$program.shown"
        if ! shown_matches "$program.shown" "$program.out"; then
            fail "$output" "the program of line $1 prints otherwise than shown:"
            diff -u "$program.shown" "$program.out" >&2 || true
        fi
    fi
}

# pattern <shown line>: the line as an anchored extended regular expression.
pattern() {
    printf '^%s$' "$(printf '%s' "$1" | sed -e 's/[][\.*^$+?(){}|]/\\&/g' \
        -e 's/<[^<>]*>/[^[:space:]]+/g')"
}

# shown_matches <shown> <printed>
shown_matches() {
    local -a shown printed
    local i re
    mapfile -t shown <"$1"
    mapfile -t printed <"$2"
    for ((i = 0; i < ${#shown[@]}; ++i)); do
        if [ "${shown[i]}" = "..." ] && [ $((i + 1)) -eq ${#shown[@]} ]; then
            return 0
        fi
        [ "$i" -lt ${#printed[@]} ] || return 1
        re=$(pattern "${shown[i]}")
        [[ ${printed[i]} =~ $re ]] || return 1
    done
    [ ${#printed[@]} -eq ${#shown[@]} ]
}

declare -A outputs=()
while read -r kind line shown; do
    [ "$kind" = output ] && outputs[$line]=$shown
done <"$work/manifest"
while read -r kind line _; do
    case $kind in
    program) check_program "$line" ;;
    fragment) check_fragment "$line" ;;
    esac
done <"$work/manifest"

[ "$failures" -eq 0 ] || { echo "$failures README example(s) failed" >&2; exit 1; }
echo "$readme: $(grep -c '^program' "$work/manifest") programs ran as shown," \
    "$(grep -c '^fragment' "$work/manifest") fragments compiled"
