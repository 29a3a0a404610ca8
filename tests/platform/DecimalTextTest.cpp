// Decimal text read and written with a point whatever the process locale, beyond a
// double's range included.
#include "DecimalText.h"
#include "CommaLocale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

void ExpectDecimalText()
{
    // Both strings lie outside a double's range; reads clamp to HUGE_VAL or 0 and still succeed,
    // like 1e999 and 1e-999.
    const std::string huge = "1" + std::string(400, '0') + "e-50";  // 1E+350
    const std::string tiny = "0." + std::string(400, '0') + "1e50"; // 1E-351
    const struct {
        std::string text;
        std::optional<double> value; // nullopt: not a decimal number
    } cases[] = {
        {"1.5", 1.5},           {"-2e3", -2000},      {".5", 0.5},           {"5.", 5},
        {"1E+2", 100},          {"0.25e-1", 0.025},   {"1e999", HUGE_VAL},   {"-1e999", -HUGE_VAL},
        {"1e-999", 0},          {"0e999", 0},         {huge, HUGE_VAL},      {tiny, 0},
        {"", std::nullopt},     {"-", std::nullopt},  {".", std::nullopt},   {"inf", std::nullopt},
        {"-nan", std::nullopt}, {"+1", std::nullopt}, {"1,5", std::nullopt}, {"1e", std::nullopt},
        {"0x10", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
    };
    for (const auto& c : cases) {
        // Preset to 7 so a failed read must leave the value untouched.
        double value = 7;
        // Messages keep 20 characters so the 400-digit cases stay readable.
        EXPECT_EQ(ReadDecimal(c.text, value), c.value.has_value()) << c.text.substr(0, 20);
        EXPECT_EQ(value, c.value.value_or(7)) << c.text.substr(0, 20);
    }
    EXPECT_EQ(WriteDecimal(12345.678, std::chars_format::scientific, 9), "1.234567800e+04");
    EXPECT_EQ(WriteDecimal(-0.5, std::chars_format::fixed, 3), "-0.500");
    // Fifteen significant digits round away the binary error in 0.1 + 0.2.
    EXPECT_EQ(WriteDecimal(0.1 + 0.2, std::chars_format::general, 15), "0.3");
    // 301 integer digits, the point and 2 decimals make 304 characters.
    EXPECT_EQ(WriteDecimal(1e300, std::chars_format::fixed, 2).size(), 304u);
}

TEST(DecimalText, ReadsAndWritesAPointInTheCLocale)
{
    ExpectDecimalText();
}

TEST(DecimalText, ReadsAndWritesAPointUnderADecimalCommaLocale)
{
    CommaLocale comma;
    // Without a decimal-comma locale there is nothing to test, so the case is skipped.
    if (!comma.IsActive())
        GTEST_SKIP() << CommaLocale::SkipReason();
    ExpectDecimalText();
}

} // namespace
