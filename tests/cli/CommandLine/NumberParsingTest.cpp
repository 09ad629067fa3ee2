// Numbers and durations as the tool and the simulator's console tool read
// them: one grammar, one cap for long numbers, the same units.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Duration.h"
#include "WholeNumber.h"

namespace {

// One text with the verdict of both parsers. The value counts only where a parser accepts the
// text; rejected rows carry a 0 that is not compared.
struct NumberCase {
    const char *text;
    bool decimal;      // accepted by ParseDecimal
    bool decimalOrHex; // accepted by ParseDecimalOrHex
    unsigned long long value;
};

TEST(WholeNumber, DigitsOnlyWithHexWhereAllowed) {
    // Both parsers read plain digits alike, so a leading zero changes nothing, and hex needs the
    // 0x or 0X prefix plus at least one digit. Signs, spaces and trailing characters reject the
    // whole text instead of ending the number early.
    const NumberCase cases[] = {
        {"0", true, true, 0},          {"255", true, true, 255},      {"007", true, true, 7},
        {"010", true, true, 10},  // never octal
        {"0xF1", false, true, 0xF1},   {"0XF1", false, true, 0xF1},   {"0xf1", false, true, 0xF1},
        {"0x00ff", false, true, 0xFF}, {"F1", false, false, 0},       {"0x", false, false, 0},
        {"x10", false, false, 0},      {"0x1g", false, false, 0},     {"0x-1", false, false, 0},
        {"", false, false, 0},         {" 5", false, false, 0},       {"5 ", false, false, 0},
        {"+5", false, false, 0},       {"-1", false, false, 0},       {"12abc", false, false, 0},
        {"1e3", false, false, 0},      {"1.5", false, false, 0},      {"0b1", false, false, 0},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.text);
        // A marker that no row has as its value. A rejected text must leave it untouched, so
        // callers keep what they had in the variable.
        unsigned long long value = 12345;
        EXPECT_EQ(c.decimal, numbers::ParseDecimal(c.text, value));
        EXPECT_EQ(c.decimal ? c.value : 12345, value);
        // Set again because the first parser may have written already: after "255" the variable
        // holds 255, and a second parser that wrote nothing would still seem right.
        value = 12345;
        EXPECT_EQ(c.decimalOrHex, numbers::ParseDecimalOrHex(c.text, value));
        EXPECT_EQ(c.decimalOrHex ? c.value : 12345, value);
    }
}

TEST(WholeNumber, LongNumbersSaturateInsteadOfWrapping) {
    // One number just above the cap, then 2^64 + 1, which would wrap to 1 in 64 bits, then one far
    // beyond that range. Saturation is a success, so callers have to refuse large values by their
    // own range checks.
    const char *decimal[] = {"1000000001", "18446744073709551617", "99999999999999999999999999"};
    for (const char *text : decimal) {
        SCOPED_TRACE(text);
        unsigned long long value = 0;
        ASSERT_TRUE(numbers::ParseDecimal(text, value));
        EXPECT_EQ(numbers::kSaturated, value);
    }
    unsigned long long value = 0;
    ASSERT_TRUE(numbers::ParseDecimalOrHex("0x10000000000000001", value));  // 2^64 + 1
    EXPECT_EQ(numbers::kSaturated, value);
    // The other side of the cap: nine digits come back exactly, while 1000000001 above already
    // saturates.
    ASSERT_TRUE(numbers::ParseDecimal("999999999", value));
    EXPECT_EQ(999999999ull, value);
}

// One text for either duration parser; where ok is false the value is not looked at.
struct DurationCase {
    const char *text;
    bool ok;
    unsigned long long value;  // in the parser's unit
};

using DurationParser = bool (*)(const std::string &, unsigned long long &);

// Runs one table through the given parser, so the seconds and milliseconds tests share their
// checks. Unlike the number test, it does not check the output after a rejected text.
void ExpectDurations(DurationParser parse, std::initializer_list<DurationCase> cases) {
    for (const DurationCase &c : cases) {
        SCOPED_TRACE(c.text);
        unsigned long long value = 12345;
        EXPECT_EQ(c.ok, parse(c.text, value));
        if (c.ok) EXPECT_EQ(c.value, value);
    }
}

TEST(Duration, SecondsMinutesOrHours) {
    // A bare number means seconds, so "90" equals "90s"; "5m" is 5 * 60 = 300 and "24h" is 24 *
    // 3600 = 86400. The unit is a single lower-case letter directly after the digits, and "5ms" is
    // refused by this parser.
    ExpectDurations(numbers::ParseDurationSeconds, {
        {"90", true, 90},     {"90s", true, 90},  {"5m", true, 300}, {"0", true, 0},
        {"1h", true, 3600},   {"24h", true, 86400}, {"1H", false, 0}, {"1hr", false, 0},
        {"0090", true, 90},   {"", false, 0},     {"s", false, 0},   {"m", false, 0},
        {"5 m", false, 0},    {" 5", false, 0},   {"5ms", false, 0}, {"5M", false, 0},
        {"1.5m", false, 0},   {"+5", false, 0},   {"-5", false, 0},  {"0x10", false, 0},
    });
}

TEST(Duration, HugeValuesStayHugeInsteadOfWrapping) {
    unsigned long long seconds = 0;
    ASSERT_TRUE(numbers::ParseDurationSeconds("18446744073709551617", seconds));  // 2^64 + 1
    // 255 minutes, 15300 s, is the most a counter of 0 to 255 can hold. A wrapped 2^64 + 1 would
    // come back as 1 and slip under that limit as a valid short time.
    EXPECT_GT(seconds, 255ull * 60);
    ASSERT_TRUE(numbers::ParseDurationSeconds("99999999999999999999m", seconds));
    EXPECT_GT(seconds, 255ull * 60);
    unsigned long long milliseconds = 0;
    ASSERT_TRUE(numbers::ParseDurationMilliseconds("99999999999999999999m", milliseconds));
    // The digits are capped first and the unit is applied afterwards, so the result is kSaturated
    // minutes in milliseconds, not kSaturated itself. A larger cap or unit must still leave this
    // product within 64 bits.
    EXPECT_EQ(numbers::kSaturated * 60000, milliseconds);
}

TEST(Duration, MillisecondsTakeTheSameUnitsPlusMs) {
    // A bare number still means seconds here: "10" gives 10000, while "500ms" gives 500. Units do
    // not combine, so "1hms" and "5sm" are refused.
    ExpectDurations(numbers::ParseDurationMilliseconds, {
        {"500ms", true, 500},  {"0ms", true, 0},      {"1ms", true, 1},      {"10", true, 10000},
        {"10s", true, 10000},  {"2m", true, 120000},  {"0", true, 0},        {"ms", false, 0},
        {"1h", true, 3600000}, {"1hms", false, 0},
        {"5 ms", false, 0},    {"5MS", false, 0},     {"5msec", false, 0},   {"5mss", false, 0},
        {"5sm", false, 0},     {"1.5s", false, 0},    {"-5", false, 0},      {"0x10ms", false, 0},
        {"", false, 0},
    });
}

TEST(Duration, EverySecondsFormMeansTheSameInMilliseconds) {
    for (const char *text : {"0", "1", "90", "90s", "5m", "0090", "255m", "18446744073709551617"}) {
        SCOPED_TRACE(text);
        unsigned long long seconds = 0, milliseconds = 0;
        ASSERT_TRUE(numbers::ParseDurationSeconds(text, seconds));
        ASSERT_TRUE(numbers::ParseDurationMilliseconds(text, milliseconds));
        // Holds for the saturated text too, as both parsers cap the number at the same point
        // before scaling it. For "255m" it is 15300 s against 15300000 ms.
        EXPECT_EQ(seconds * 1000, milliseconds);
    }
}

}  // namespace
