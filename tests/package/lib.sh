# Helpers of the package checks (sourced). CXX is the compiler of the build under test: the
# library builds and the hosts of a check use it too.
: "${CXX:=c++}"
export CXX
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

# fresh_folder <folder>: empties the check's work folder, or makes it. It refuses a folder that
# cannot be a check's own (none, the root, the home folder), so that a wrong argument empties
# nothing that matters.
fresh_folder() {
    case "${1%/}" in
        "" | "$HOME" | . | ..) echo "refusing to empty the folder '$1'" >&2; exit 2 ;;
    esac
    rm -rf -- "$1" && mkdir -p -- "$1"
}

# quietly <log> <command...>: runs the command with its output in the log, shown on failure.
quietly() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 || { echo "failed: $*" >&2; cat "$log" >&2; return 1; }
}

# build_library <source> <build dir> <cmake arguments...>: the library alone, as a packager
# builds it (no tests, no examples).
build_library() {
    local source=$1 build=$2
    shift 2
    quietly "$build.configure.log" cmake -S "$source" -B "$build" -DCMAKE_CXX_COMPILER="$CXX" \
        -DVOR_BUILD_TESTS=OFF -DVOR_BUILD_EXAMPLES=OFF "$@"
    quietly "$build.build.log" cmake --build "$build" -j "$jobs"
}

# build_host <source> <build dir> <cmake arguments...>
build_host() {
    local source=$1 build=$2
    shift 2
    quietly "$build.configure.log" cmake -S "$source" -B "$build" -DCMAKE_CXX_COMPILER="$CXX" "$@"
    quietly "$build.build.log" cmake --build "$build" -j "$jobs"
}

# needed_vor_library <program>: the vor_core library the program loads ("" when linked in).
needed_vor_library() {
    objdump -p "$1" | awk '$1 == "NEEDED" && $2 ~ /vor_core/ {print $2}'
}

# expect_needed <program> <library or "">
expect_needed() {
    local needed
    needed=$(needed_vor_library "$1")
    if [ "$needed" != "$2" ]; then
        echo "$1 loads '${needed}', expected '$2'" >&2
        return 1
    fi
}

# expect_files <prefix> <relative paths...>
expect_files() {
    local prefix=$1 path
    shift
    for path in "$@"; do
        [ -e "$prefix/$path" ] || { echo "missing from the install: $path" >&2; return 1; }
    done
}

# readme_commands <README.md> <heading>: the first sh block of the README's section <heading>.
readme_commands() {
    local commands
    commands=$(awk -v heading="## $2" '$0 == heading {section = 1}
                    section && /^```sh/ {block = 1; next}
                    block && /^```/ {exit}
                    block {print}' "$1")
    [ -n "$commands" ] || { echo "$1 has no commands under \"$2\"" >&2; return 1; }
    printf '%s\n' "$commands"
}
