// A host program built against the installed library: exported functions, data, the String
// instantiation and an exception crossing the library boundary.
#include <vor/core.h>

#include <cstdio>

int main() {
    if (VOR::Core::Library::isInitialized() || VOR_private::allocationFunction != nullptr) {
        return 1;
    }
    const VOR::String text = VOR::convertString(std::string("consumer"));
    try {
        VOR_CHECK_PARAMETER(text.empty());
    } catch (const VOR::ParameterException& e) {
        std::printf("vor_core %s: caught \"%s\" from %s\n", text.c_str(), e.message(), e.file());
        return 0;
    }
    return 1;
}
