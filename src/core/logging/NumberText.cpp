#include "core/logging/NumberText.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <string>

namespace VOR {
namespace Logging {
namespace {

class ToCharsNumPut final : public std::num_put<char> {
public:
    /// `plain`: the locale it joins writes numbers without grouping and with '.'.
    explicit ToCharsNumPut(bool plain) : bPlain_(plain) {}

protected:
    iter_type do_put(iter_type out, std::ios_base& io, char_type fill, long v) const override {
        return integer(out, io, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base& io, char_type fill,
                     unsigned long v) const override {
        return integer(out, io, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base& io, char_type fill, long long v) const override {
        return integer(out, io, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base& io, char_type fill,
                     unsigned long long v) const override {
        return integer(out, io, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base& io, char_type fill, double v) const override {
        char text[128];
        const std::ios_base::fmtflags flags = io.flags();
        const std::streamsize precision = io.precision();
        if (bPlain_ && std::isfinite(v) && precision >= 0 && precision <= 40 &&
            (flags &
             (std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase)) == 0) {
            const std::ios_base::fmtflags notation = flags & std::ios_base::floatfield;
            const int digits = static_cast<int>(precision);
            std::to_chars_result result{nullptr, std::errc::invalid_argument};
            if (notation == std::ios_base::fmtflags())
                result =
                    std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
            else if (notation == std::ios_base::fixed)
                result =
                    std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, digits);
            else if (notation == std::ios_base::scientific)
                result = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific,
                                       digits);
            if (result.ec == std::errc() && fits(io, text, result.ptr))
                return put(out, io, text, result.ptr);
        }
        return std::num_put<char>::do_put(out, io, fill, v);
    }

private:
    template <class Integer>
    iter_type integer(iter_type out, std::ios_base& io, char_type fill, Integer v) const {
        const std::ios_base::fmtflags flags = io.flags();
        const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
        if (bPlain_ && (base == std::ios_base::dec || base == std::ios_base::fmtflags()) &&
            (flags & std::ios_base::showpos) == 0) {
            char text[24];
            const char* const end = std::to_chars(text, text + sizeof text, v).ptr;
            if (fits(io, text, end))
                return put(out, io, text, end);
        }
        return std::num_put<char>::do_put(out, io, fill, v);
    }

    /// Whether the text needs no padding to the stream's width.
    static bool fits(const std::ios_base& io, const char* first, const char* last) {
        return io.width() <= last - first;
    }

    static iter_type put(iter_type out, std::ios_base& io, const char* first, const char* last) {
        io.width(0);
#ifdef __GLIBCXX__
        return std::__write(out, first, static_cast<int>(last - first));
#else
        for (; first != last; ++first)
            *out++ = *first;
        return out;
#endif
    }

    const bool bPlain_;
};

} // namespace

void imbueNumberText(std::ios& stream) {
    const std::locale base = stream.getloc();
    const auto& punctuation = std::use_facet<std::numpunct<char>>(base);
    const bool plain = punctuation.decimal_point() == '.' && punctuation.grouping().empty();
    stream.imbue(std::locale(base, new ToCharsNumPut(plain)));
}

} // namespace Logging
} // namespace VOR
