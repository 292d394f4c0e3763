# The sanitizer and fuzzing switches (documented in README.md), applied through vor_build_flags
# to the library and to every program of this project:
#   VOR_SANITIZE=address   AddressSanitizer + UndefinedBehaviorSanitizer (ON means the same)
#   VOR_SANITIZE=thread    ThreadSanitizer
#   VOR_BUILD_FUZZERS=ON   coverage for libFuzzer, and the fuzz targets of tests/fuzz (Clang only)
set(VOR_SANITIZE OFF CACHE STRING "Sanitizers to build with: address, thread or OFF")
set_property(CACHE VOR_SANITIZE PROPERTY STRINGS OFF address thread)
option(VOR_BUILD_FUZZERS "Build the libFuzzer targets of tests/fuzz (Clang only)" OFF)

# VOR_SANITIZERS: the -fsanitize= list the switch gives (address,undefined or thread); empty
# when the switch is off.
string(TOUPPER "${VOR_SANITIZE}" vor_sanitize)
if(vor_sanitize MATCHES "^(ADDRESS|ON|TRUE|YES|Y|1)$")
    set(VOR_SANITIZERS address,undefined)
elseif(vor_sanitize STREQUAL "THREAD")
    set(VOR_SANITIZERS thread)
elseif(vor_sanitize)
    message(FATAL_ERROR "VOR_SANITIZE is address, thread or OFF, not \"${VOR_SANITIZE}\"")
endif()
if(VOR_SANITIZERS)
    target_compile_options(vor_build_flags INTERFACE -fsanitize=${VOR_SANITIZERS}
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(vor_build_flags INTERFACE -fsanitize=${VOR_SANITIZERS})
endif()

if(VOR_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VOR_BUILD_FUZZERS needs Clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
    endif()
    target_compile_options(vor_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Clang links the sanitizer and fuzzer runtimes into programs only: a shared library built with
# them leaves their symbols for the program to resolve.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (VOR_SANITIZERS OR VOR_BUILD_FUZZERS))
    set(VOR_RUNTIME_IN_PROGRAMS TRUE)
endif()
