// The numbers of the program's files: written with '.' and read back alike under a locale
// whose decimal point is a comma, and read strictly (a number and nothing else).
#include "CommaLocale.h"
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>

using namespace qorvina::settings;

TEST(NumberText, WritesThePointAndReadsItBackUnderACommaLocale)
{
    QORVINA_USE_COMMA_LOCALE(german);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 0.35);
    ASSERT_STREQ(printed, "0,35") << "the C library now writes the comma";

    struct Case {
        double value;
        int decimals;
        const char *text;
        double readBack;
    } cases[] = {
        {0.35, 2, "0.35", 0.35},     {-1.5, 1, "-1.5", -1.5},          {2.0, 2, "2.00", 2.0},
        {10.0 / 3, 3, "3.333", 3.333}, {1234567.0, 0, "1234567", 1234567.0}, {0.999, 2, "1.00", 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalText(c.value, c.decimals), c.text);
        EXPECT_EQ(decimalNumber(c.text), c.readBack);
    }
    EXPECT_EQ(integerText(-1234567), "-1234567") << "no grouping of thousands";
    EXPECT_EQ(integerText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(NumberText, ReadsANumberAndNothingElse)
{
    struct Case {
        const char *text;
        std::optional<std::int64_t> whole; // within -100..100
        std::optional<double> decimal;
    } cases[] = {
        {"42", 42, 42.0},
        {" +7 \t", 7, 7.0},
        {"-100", -100, -100.0},
        {"0.5", std::nullopt, 0.5},
        {"0,5", std::nullopt, std::nullopt},
        {"1,000", std::nullopt, std::nullopt},
        {"101", std::nullopt, 101.0},
        {"12abc", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, 1e20},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(wholeNumberIn(c.text, -100, 100), c.whole);
        EXPECT_EQ(decimalNumber(c.text), c.decimal);
    }
}
