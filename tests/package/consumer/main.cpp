// A host program built against the library as a host builds it: exported functions, data, the
// String instantiation and an exception crossing the library boundary.
#include <vor/core.h>

#include <cstdio>
#include <cstring>
#include <string>

// A host of the static library must see the export header's static define, which turns the
// DLL import off on Windows; the package checks say which kind of library they link.
#if defined(VOR_EXPECT_STATIC) != defined(VOR_CORE_STATIC_DEFINE)
#error "VOR_CORE_STATIC_DEFINE does not match the kind of library linked"
#endif

// The comparable version number as a host tests it in #if.
#if VOR_CORE_VERSION !=                                                                            \
    VOR_CORE_VERSION_MAJOR * 10000 + VOR_CORE_VERSION_MINOR * 100 + VOR_CORE_VERSION_PATCH
#error "VOR_CORE_VERSION does not match the version parts"
#endif
#if !VOR_CORE_VERSION_AT_LEAST(VOR_CORE_VERSION_MAJOR, VOR_CORE_VERSION_MINOR,                     \
                               VOR_CORE_VERSION_PATCH) ||                                          \
    VOR_CORE_VERSION_AT_LEAST(VOR_CORE_VERSION_MAJOR, VOR_CORE_VERSION_MINOR,                      \
                              VOR_CORE_VERSION_PATCH + 1) ||                                       \
    VOR_CORE_VERSION_AT_LEAST(VOR_CORE_VERSION_MAJOR + 1, 0, 0) ||                                 \
    !VOR_CORE_VERSION_AT_LEAST(VOR_CORE_VERSION_MAJOR - 1, 99, 99)
#error "VOR_CORE_VERSION_AT_LEAST does not order the headers' own version"
#endif

// A host's own sink, given a line by a one-line statement across the library boundary.
struct HostSink : VOR::Logging::LogSink {
    void write(const char* text, std::size_t size) override { received.assign(text, size); }
    std::string received;
};

bool hostSinkReceivesALine() {
    HostSink sink;
    VOR::Core::AutoInitializer library;
    const VOR::Logging::LogManager::LogIndex channel = {0, "MyHost"};
    VOR::Logging::ChannelSettings settings;
    settings.hostSink = &sink;
    VOR::Logging::LogManager::instance().configureChannel(channel, settings);
    VOR_LOG(channel) << "filtered " << 4 << " tiles";
    return sink.received == "filtered 4 tiles\n";
}

// The library's inline code, compiled here, tags what it throws with "core/...", however the host
// was given the headers' folder (a compiler drops an -I of its own include folders).
bool headerSourceTagsReadCore() {
    try {
        const VOR::ExtentInWorldSpace negativeWidth(-1.0f, 1.0f); // throws
    } catch (const VOR::ParameterException& e) {
        if (std::strncmp(e.file(), "core/coordinate_space/", 22) == 0) {
            return true;
        }
        std::printf("a library header's source tag reads %s\n", e.file());
    }
    return false;
}

int main() {
    if (VOR::Core::Library::isInitialized() || VOR_private::allocationFunction != nullptr) {
        return 1;
    }
    if (std::strcmp(VOR::Core::getVersionString(), VOR_CORE_VERSION_STRING) != 0) {
        std::printf("headers %s, library %s\n", VOR_CORE_VERSION_STRING,
                    VOR::Core::getVersionString());
        return 1;
    }
    if (!hostSinkReceivesALine()) {
        std::printf("the host sink did not receive the line\n");
        return 1;
    }
    if (!headerSourceTagsReadCore()) {
        return 1;
    }
    const VOR::String text = VOR::convertString(std::string("host"));
    try {
        VOR_CHECK_PARAMETER(text.empty());
    } catch (const VOR::ParameterException& e) {
        std::printf("vor_core %s %s: caught \"%s\" from %s\n", VOR::Core::getVersionString(),
                    text.c_str(), e.message(), e.file());
        return 0;
    }
    return 1;
}
