#!/usr/bin/env bash
# Runs the commands of README.md's section "Windows hosts" in a copy of the host program's
# folder, against the installed Windows build and against an installed static build: a host
# cross-compiled against the package, started under Wine with nothing but the package's DLLs
# beside it.
set -euo pipefail
build=$1 source_dir=$2 consumer=$3 work=$4
source "$(dirname "$0")/lib.sh"
toolchain="$source_dir/cmake/mingw-w64-x86_64.cmake"

commands=$(readme_commands "$source_dir/README.md" "Windows hosts")

# run_readme <installed package> <host folder>
run_readme() {
    export P=$1 VOR=$source_dir
    cp -r "$consumer" "$2"
    # Only the DLLs beside the program: none from the toolchain's folders.
    (cd "$2" && WINEPREFIX=$VOR_WINEPREFIX WINEDEBUG=-all WINEPATH= \
        quietly "$2.log" bash -euo pipefail -c "$commands")
    tail -1 "$2.log"
}

fresh_folder "$work"
quietly "$work/install.log" cmake --install "$build" --prefix "$work/prefix"
expect_files "$work/prefix" bin/vor_core.dll bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll \
    bin/libwinpthread-1.dll lib/libvor_core.dll.a lib/cmake/vor_core/vor_coreConfig.cmake
run_readme "$work/prefix" "$work/host"

# A static library: the host must get the static define, or it would import from a DLL.
build_library "$source_dir" "$work/static-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DBUILD_SHARED_LIBS=OFF
quietly "$work/install-static.log" cmake --install "$work/static-build" --prefix "$work/static"
expect_files "$work/static" lib/libvor_core.a bin/libstdc++-6.dll
CXXFLAGS=-DVOR_EXPECT_STATIC run_readme "$work/static" "$work/static-host"
