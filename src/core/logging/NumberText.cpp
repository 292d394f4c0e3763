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
            if (notation == std::ios_base::fmtflags()) {
                result.ptr = shortDecimal(text, v, digits);
                if (result.ptr)
                    result.ec = std::errc();
                else
                    result = std::to_chars(text, text + sizeof text, v, std::chars_format::general,
                                           digits);
            } else if (notation == std::ios_base::fixed)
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

    /// The default notation's text of `v` with `digits` significant digits where `v` is, within
    /// its rounding, a decimal of those digits with at most 15 places and of magnitude 1e-4 or
    /// more (the common numbers of a log line); null elsewhere. Such a decimal is found by
    /// scaling `v` with powers of ten until it is whole: the scaled value lies so close to the
    /// whole number that rounding `v` to `digits` digits gives that number's digits, and the
    /// default notation writes them without exponent and without trailing zeros.
    static char* shortDecimal(char* text, double v, int digits) {
        constexpr int kMostPlaces = 15;
        static constexpr double kPowers[kMostPlaces + 1] = {
            1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        digits = digits == 0 ? 1 : digits;
        const double magnitude = std::fabs(v);
        if (digits > 12 || !(magnitude >= 1e-4) || magnitude >= kPowers[digits])
            return nullptr;
        for (int places = 0; places <= kMostPlaces; ++places) {
            const double scaled = magnitude * kPowers[places];
            if (scaled >= kPowers[digits])
                return nullptr;
            if (scaled != std::floor(scaled))
                continue;
            const auto whole = static_cast<unsigned long long>(scaled);
            if (places > 0 && whole % 10 == 0)
                return nullptr; // a trailing zero: the rounding decided a digit
            const auto power = static_cast<unsigned long long>(kPowers[places]);
            if (std::signbit(v))
                *text++ = '-';
            text = std::to_chars(text, text + 24, whole / power).ptr;
            if (places == 0)
                return text;
            *text++ = '.';
            unsigned long long rest = whole % power;
            for (int place = places; place > 0; --place, rest /= 10)
                text[place - 1] = static_cast<char>('0' + rest % 10);
            return text + places;
        }
        return nullptr;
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
