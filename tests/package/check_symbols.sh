#!/usr/bin/env bash
# Checks what the library exports and that no library code runs at load time:
#  - a shared library's dynamic symbol table holds the VOR interface and nothing of the
#    internal layers (the platform layer, the private state of LogStream and LogManager), and
#    no name of another library (std::, boost::) but the members of the two instantiations the
#    interface documents, String and Vector<float>;
#  - the only static initializers (of the shared library, or of the static library's objects)
#    are the standard streams' of the one unit that writes to standard output.
set -euo pipefail
library=$1
allowed_initializers='^_GLOBAL__sub_I_(StreamSinks\.cpp)$'

if [[ "$library" != *.a ]]; then
    exported=$(nm -D --defined-only "$library" | c++filt)
    if ! grep -q 'VOR::' <<<"$exported"; then
        echo "no VOR symbols exported by $library" >&2
        exit 1
    fi
    internal=$(grep -E 'VOR::platform::|VOR::detail::|vor_private_|LogStream::State|LogManager::Internals' <<<"$exported" || true)
    if [ -n "$internal" ]; then
        echo "internal symbols exported by $library:" >&2
        echo "$internal" >&2
        exit 1
    fi
    # What each symbol names, with its kind ("vtable for", ...) and a template's return type
    # taken off: it must be of VOR, or a member of String or Vector<float>, or the tagged
    # global operator new/delete.
    documented='std::__cxx11::basic_string<char, std::char_traits<char>, VOR::VORAllocator<char> >|std::vector<float, VOR::VORAllocator<float> >'
    foreign=$(cut -d' ' -f3- <<<"$exported" |
        sed -E 's/^(typeinfo name|typeinfo|vtable|VTT|guard variable|(non-)?virtual thunk) (for|to) //' |
        grep -Ev "^([A-Za-z_][A-Za-z0-9_ *&]* )?(VOR::|VOR_private::|($documented)::)" |
        grep -Ev '^operator (new|delete)\(.*VOR::MemoryType' || true)
    if [ -n "$foreign" ]; then
        echo "names of other libraries exported by $library (only String and Vector<float> may be):" >&2
        echo "$foreign" >&2
        exit 1
    fi
fi

initializers=$(nm "$library" 2>/dev/null | awk '{print $NF}' | grep '^_GLOBAL__sub_I_' || true)
unexpected=$(grep -Ev "$allowed_initializers" <<<"$initializers" || true)
if [ -n "$unexpected" ]; then
    echo "static initializers in $library (library code would run at load time):" >&2
    echo "$unexpected" >&2
    exit 1
fi
echo "exports and load-time code of $library are as expected"
