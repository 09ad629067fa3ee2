// What the display fields and the message line show for each library result.
#include <gtest/gtest.h>

#include <functional>

#include "ButtonMessages.h"
#include "DisplayTexts.h"

namespace {

// Checks the pure functions that turn a library result into text, without a dialog or a board. One
// table pairs each field function with a value and the text it must return, and runs as one test
// per row. A second table holds both messages of each button action, and a single test loops over
// it with several results.
struct FieldCase {
    const char *field;
    // Holds any of the four text functions, so one test body serves every field.
    std::function<std::wstring(int)> text;
    int value;
    const wchar_t *shown;
};

std::ostream &operator<<(std::ostream &os, const FieldCase &c) { return os << c.field << "(" << c.value << ")"; }

// Active, Mode and Status have text for 0 and 1 only; any other value tried, negative or a raw bit
// such as 8 or 16, gives "?". The counter differs: only -1 gives "?", and -2 is shown as a number.
const FieldCase kFields[] = {
    {"Active", ActiveText, 1, L"Active"},         {"Active", ActiveText, 0, L"Inactive"},
    {"Active", ActiveText, -1, L"?"},             {"Active", ActiveText, -2, L"?"},
    {"Active", ActiveText, 2, L"?"},              {"Mode", ModeText, 1, L"Minute"},
    {"Mode", ModeText, 0, L"Second"},             {"Mode", ModeText, -1, L"?"},
    {"Mode", ModeText, 8, L"?"},                  {"Status", StatusText, 1, L"Time-out"},
    {"Status", StatusText, 0, L"Running"},        {"Status", StatusText, -1, L"?"},
    {"Status", StatusText, 16, L"?"},             {"Counter", CounterText, 0, L"0 (Disable)"},
    {"Counter", CounterText, -1, L"?"},           {"Counter", CounterText, 1, L"1"},
    {"Counter", CounterText, 3, L"3"},            {"Counter", CounterText, 10, L"10"},
    {"Counter", CounterText, 255, L"255"},
    // Outside what the library returns: shown as the plain number.
    {"Counter", CounterText, -2, L"-2"},          {"Counter", CounterText, 256, L"256"},
};

class DisplayTextTest : public ::testing::TestWithParam<FieldCase> {};

}  // namespace

TEST_P(DisplayTextTest, ShowsTheValue) { EXPECT_EQ(GetParam().text(GetParam().value), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(Fields, DisplayTextTest, ::testing::ValuesIn(kFields),
                         [](const ::testing::TestParamInfo<FieldCase> &info) {
                             // A test name cannot contain a minus sign, so it is spelled out:
                             // Active with -1 becomes Active_minus1, and with 1 Active_1.
                             const int value = info.param.value;
                             return std::string(info.param.field) + (value < 0 ? "_minus" : "_") +
                                    std::to_string(value < 0 ? -value : value);
                         });

namespace {

struct MessageCase {
    ButtonAction action;
    const wchar_t *success;
    const wchar_t *failure;
};

const MessageCase kMessages[] = {
    {ButtonAction::SetActive, L"Set Active Success.", L"Set Active Failed!!!"},
    {ButtonAction::SetMode, L"Set Mode Success.", L"Set Mode Failed!!!"},
    {ButtonAction::SetCounter, L"Set Counter Success.", L"Set Counter Failed!!!"},
    {ButtonAction::ClearStatus, L"Clear Status Success.", L"Clear Status Failed!!!"},
    {ButtonAction::Trigger, L"Trigger Success.", L"Trigger Failed!!!"},
};

}  // namespace

TEST(ButtonMessageTest, OnlyResultOneIsSuccess) {
    for (const MessageCase &c : kMessages) {
        // Adds the action to every failure inside the loop, since all actions share this one test.
        SCOPED_TRACE(testing::Message() << "action " << static_cast<int>(c.action));
        EXPECT_EQ(ButtonMessage(c.action, 1), c.success);
        // Nonzero is not enough for success: 2 and 255 must give the failure text just as 0 and
        // the negative results do.
        for (int result : {0, -1, -2, 2, 255}) EXPECT_EQ(ButtonMessage(c.action, result), c.failure) << result;
    }
    EXPECT_TRUE(IsSuccess(1));
    for (int result : {0, -1, -2, 2}) EXPECT_FALSE(IsSuccess(result)) << result;
}
