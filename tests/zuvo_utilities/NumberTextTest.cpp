// Number texts that read the same in every locale a host may set.
#include <zuvo_utilities/zuvo_utilities.h>

#include "DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace
{
// snprintf takes its decimal separator from the C locale in force, so this is the reference text
// while that locale is "C" and shows a comma under DecimalCommaLocale.
std::string printed (double value, int decimals)
{
    // The largest double has 309 digits before the point; with a sign, the point, nine decimals
    // and the final zero that makes 321 characters.
    char text[400];
    std::snprintf (text, sizeof (text), "%.*f", decimals, value);
    return text;
}
} // namespace

TEST (NumberText, WritesWhatPrintfWritesInTheCLocale)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // 0.35 is stored slightly below 0.35, so it gives 0.3 without being a tie. The -3 case needs
    // its literal text, since printf treats a negative precision as none given and writes six
    // decimals.
    const Case cases[] = {
        { 1.0, 1, "1.0" },        { -0.04, 1, "-0.0" },     { 0.25, 1, "0.2" }, // ties to even on the exact value
        { 0.35, 1, "0.3" },       { 2.5, 0, "2" },          { 1234567.891, 2, "1234567.89" },
        { -12.0, 3, "-12.000" },  { 1.0, -3, "1" },         { 1.0, 12, "1.000000000" }, // decimals kept to 0..9
        { std::numeric_limits<double>::infinity(), 1, "inf" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zuvo::toFixedText (c.value, c.decimals), c.text) << c.value << " " << c.decimals;

    std::mt19937 random (7);
    std::uniform_real_distribution<double> values (-200.0, 200.0);
    for (int i = 0; i < 2000; ++i)
    {
        const auto value = values (random);
        const auto decimals = i % 10;
        ASSERT_EQ (zuvo::toFixedText (value, decimals), printed (value, decimals)) << value;
    }
}

TEST (NumberText, GeneralTextWritesSixSignificantDigitsAsPrintfDoesInTheCLocale)
{
    // The exponent form starts below 1e-4 and once six digits cannot hold the whole part: 100000
    // stays plain, 1000000 becomes 1e+06. 3.2f widens to about 3.20000005, which six digits round
    // back to 3.2.
    const std::pair<double, const char*> cases[] = {
        { 0.5, "0.5" },       { 1234567.0, "1.23457e+06" }, { 100000.0, "100000" }, { 1000000.0, "1e+06" },
        { -0.25, "-0.25" },   { 0.0001, "0.0001" },         { 0.00001, "1e-05" },   { 3.2f, "3.2" },
        { 0.0, "0" },         { -std::numeric_limits<double>::infinity(), "-inf" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (zuvo::toGeneralText (value), text) << value;

    std::mt19937 random (11);
    std::uniform_real_distribution<double> exponents (-12.0, 12.0);
    for (int i = 0; i < 2000; ++i)
    {
        // Drawing the exponent spreads the magnitudes evenly from 1e-12 to 1e12, so both the plain
        // and the exponent form come up often.
        const auto value = (i % 2 == 0 ? 1.0 : -1.0) * std::pow (10.0, exponents (random));
        char text[64];
        std::snprintf (text, sizeof (text), "%g", value);
        ASSERT_EQ (zuvo::toGeneralText (value), text) << value;
    }
}

TEST (NumberText, KeepsTheDecimalPointWhenTheHostUsesADecimalComma)
{
    const arvo::test::DecimalCommaLocale comma;
    ASSERT_TRUE (comma.failure.isEmpty()) << comma.failure;

    // Without this check the next ones could pass with a point locale still active and prove
    // nothing.
    EXPECT_EQ (printed (1.0, 1), "1,0") << "the locale is in force";
    EXPECT_EQ (zuvo::toFixedText (1.0, 1), "1.0");
    EXPECT_EQ (zuvo::toFixedText (-2.25, 2), "-2.25");
    EXPECT_EQ (zuvo::toGeneralText (1234567.0), "1.23457e+06");
}
