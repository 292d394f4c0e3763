#!/bin/sh
# Runs a Windows program under Wine with the MinGW C++ runtime on its DLL search path.
# The Wine prefix lives in the build tree unless the caller chose one.
gcc_dll_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
: "${WINEPREFIX:=${VOR_WINEPREFIX:-$PWD/.wine}}"
WINEPATH="$gcc_dll_dir;/usr/x86_64-w64-mingw32/lib${WINEPATH:+;$WINEPATH}"
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX WINEPATH WINEDEBUG
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
exec "$wine" "$@"
