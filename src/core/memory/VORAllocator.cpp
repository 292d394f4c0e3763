#include <vor/core/memory/VORAllocator.h>

#include <ostream>

// The one copy of the code of String and Vector<float>, exported for every module.
template class std::basic_string<char, std::char_traits<char>, VOR::VORAllocator<char>>;
template class std::vector<float, VOR::VORAllocator<float>>;

namespace VOR {

namespace {

template <class Target, class Source>
Target convertElements(const Source& source) {
    return Target(source.begin(), source.end());
}

template <class Target, class Source>
Target convertStrings(const Source& source) {
    Target result;
    result.reserve(source.size());
    for (const auto& s : source) {
        result.push_back(convertString(s));
    }
    return result;
}

} // namespace

// The string conversions measure the zero-terminated form, so a text stops at its first zero.
String convertString(const std::string& s) {
    return String(s.c_str());
}

std::string convertString(const String& s) {
    return std::string(s.c_str());
}

Vector<String> convertString(const std::vector<std::string>& v) {
    return convertStrings<Vector<String>>(v);
}

std::vector<std::string> convertString(const Vector<String>& v) {
    return convertStrings<std::vector<std::string>>(v);
}

Vector<int> convertIntVector(const std::vector<int>& v) {
    return convertElements<Vector<int>>(v);
}

Vector<float> convertFloatVector(const std::vector<float>& v) {
    return convertElements<Vector<float>>(v);
}

Vector<bool> convertBoolVector(const std::vector<bool>& v) {
    return convertElements<Vector<bool>>(v);
}

// Comparing with the other operand's zero-terminated form gives what converting it first would,
// without allocating a copy.
bool operator==(const std::string& a, const String& b) {
    return b.compare(a.c_str()) == 0;
}

bool operator!=(const std::string& a, const String& b) {
    return !(a == b);
}

bool operator==(const String& a, const std::string& b) {
    return b.compare(a.c_str()) == 0;
}

bool operator!=(const String& a, const std::string& b) {
    return !(a == b);
}

std::ostream& operator<<(std::ostream& os, const Vector<float>& v) {
    for (float value : v) {
        os << value << ' ';
    }
    return os;
}

} // namespace VOR
