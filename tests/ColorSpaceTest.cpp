/*
 * Runs one table of colour space values through the channel count and the text form. A row with
 * channel count 0 expects getNumChannels to throw a plain C string, not an exception object. The
 * bare numbers 7 and -1 also expect an empty text.
 */
#include <vor/core/ColorSpace.h>

#include "CaseName.h"
#include "Text.h"

#include <gtest/gtest.h>

namespace {

struct ColorSpaceCase {
    const char* name;
    int value;
    int channels; // 0: getNumChannels throws
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter, instead of dumping the struct's bytes.
void PrintTo(const ColorSpaceCase& c, std::ostream* os) {
    *os << "value " << c.value;
}

const ColorSpaceCase colorSpaceCases[] = {
    {"RGBA", VOR::RGBA, 4, "RGBA"},
    {"CMYK", VOR::CMYK, 4, "CMYK"},
    {"RGB", VOR::RGB, 3, "RGB"},
    {"LAB", VOR::LAB, 3, "LAB"},
    {"GRAY_ALPHA", VOR::GRAY_ALPHA, 2, "GRAY_ALPHA"},
    {"GRAY", VOR::GRAY, 1, "GRAY"},
    {"NONE", VOR::NONE, 0, "NONE"},
    {"Seven", 7, 0, ""},
    {"MinusOne", -1, 0, ""},
};

class ColorSpaceTest : public ::testing::TestWithParam<ColorSpaceCase> {};

TEST_P(ColorSpaceTest, ChannelsAndText) {
    const ColorSpaceCase& c = GetParam();
    const auto space = static_cast<VOR::ColorSpace>(c.value);
    if (c.channels == 0) {
        try {
            VOR::getNumChannels(space);
            ADD_FAILURE() << "no exception";
        } catch (const char* text) {
            EXPECT_STREQ(text, "Invalid ColorSpace");
        }
    } else {
        EXPECT_EQ(VOR::getNumChannels(space), c.channels);
    }
    // Checked for the throwing rows too: a value without a channel count must still be writable as
    // text.
    EXPECT_EQ(vor::test::textOf(space), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, ColorSpaceTest, ::testing::ValuesIn(colorSpaceCases),
                         vor::test::caseName);

} // namespace
