// Each register operation against the simulated chip: the exact port
// sequence, the byte written back, the result, and what the chip holds after.
#include <limits.h>

#include <functional>

#include "LibraryFixture.h"

using testsupport::ModifySequence;
using testsupport::ReadSequence;
using testsupport::WriteSequence;
using testsupport::WdtLibrary;

namespace {

struct OperationCase {
    const char *name;
    std::function<int(WdtLibrary &)> call;
    uint8_t reg;          // the register preset before the call
    uint8_t preset;
    int expectedResult;
    testsupport::Sequence expected;  // the whole configuration sequence
    uint8_t registerAfter;           // as the chip then holds it
};

std::ostream &operator<<(std::ostream &os, const OperationCase &c) { return os << c.name; }

const OperationCase kOperations[] = {
    {"GetActiveReadsBit0", [](WdtLibrary &w) { return w.Get_Active(); }, 0x30, 0xFE, 0,
     ReadSequence(0x30, 0xFE), 0xFE},
    {"GetActiveSet", [](WdtLibrary &w) { return w.Get_Active(); }, 0x30, 0x01, 1,
     ReadSequence(0x30, 0x01), 0x01},
    {"SetActiveKeepsOtherBits", [](WdtLibrary &w) { return w.Set_Active(1); }, 0x30, 0xFE, 1,
     ModifySequence(0x30, 0xFE, 0xFF), 0xFF},
    {"SetInactiveKeepsOtherBits", [](WdtLibrary &w) { return w.Set_Active(0); }, 0x30, 0x81, 1,
     ModifySequence(0x30, 0x81, 0x80), 0x80},
    {"GetCountModeMinute", [](WdtLibrary &w) { return w.Get_Count_Mode(); }, 0xF0, 0x08, 1,
     ReadSequence(0xF0, 0x08), 0x08},
    {"GetCountModeSecond", [](WdtLibrary &w) { return w.Get_Count_Mode(); }, 0xF0, 0xF7, 0,
     ReadSequence(0xF0, 0xF7), 0xF7},
    {"SetCountModeMinute", [](WdtLibrary &w) { return w.Set_Count_Mode(1); }, 0xF0, 0x41, 1,
     ModifySequence(0xF0, 0x41, 0x49), 0x49},
    {"SetCountModeSecond", [](WdtLibrary &w) { return w.Set_Count_Mode(0); }, 0xF0, 0xFF, 1,
     ModifySequence(0xF0, 0xFF, 0xF7), 0xF7},
    {"GetCounterWholeByte", [](WdtLibrary &w) { return w.Get_Counter(); }, 0xF1, 0xC8, 200,
     ReadSequence(0xF1, 0xC8), 0xC8},
    {"SetCounterWritesWithoutReading", [](WdtLibrary &w) { return w.Set_Counter(30); }, 0xF1, 0x05, 1,
     WriteSequence(0xF1, 30), 30},
    {"SetCounterZeroDisables", [](WdtLibrary &w) { return w.Set_Counter(0); }, 0xF1, 0x05, 1,
     WriteSequence(0xF1, 0), 0},
    {"SetCounterTopOfRange", [](WdtLibrary &w) { return w.Set_Counter(255); }, 0xF1, 0x05, 1,
     WriteSequence(0xF1, 255), 255},
    {"GetStatusTimedOut", [](WdtLibrary &w) { return w.Get_Status(); }, 0xF2, 0x30, 1,
     ReadSequence(0xF2, 0x30), 0x30},
    {"GetStatusRunning", [](WdtLibrary &w) { return w.Get_Status(); }, 0xF2, 0xEF, 0,
     ReadSequence(0xF2, 0xEF), 0xEF},
    // Clearing writes the trigger bit back as read; this chip then fires again.
    {"StatusClearKeepsTriggerBit", [](WdtLibrary &w) { return w.Set_Status_Clear(); }, 0xF2, 0x30, 1,
     ModifySequence(0xF2, 0x30, 0x20), 0x10},
    {"StatusClear", [](WdtLibrary &w) { return w.Set_Status_Clear(); }, 0xF2, 0x53, 1,
     ModifySequence(0xF2, 0x53, 0x43), 0x43},
    // Triggering writes the status bit back as read; the chip times out.
    {"TriggerKeepsOtherBits", [](WdtLibrary &w) { return w.Set_Trigger(); }, 0xF2, 0x41, 1,
     ModifySequence(0xF2, 0x41, 0x61), 0x51},
};

class RegisterOperationTest : public LibraryTest, public ::testing::WithParamInterface<OperationCase> {};

}  // namespace

TEST_P(RegisterOperationTest, RunsOneConfigurationSequence) {
    const OperationCase &c = GetParam();
    Prepare();
    ASSERT_EQ(1, wdt->Library_Initial());
    SetWatchdog(c.reg, c.preset);

    EXPECT_EQ(c.expectedResult, c.call(*wdt));

    EXPECT_EQ(c.expected, Trace());
    EXPECT_EQ(c.registerAfter, Watchdog(c.reg));
    EXPECT_FALSE(board->Chip().unlockStage) << "configuration space left open";
}

INSTANTIATE_TEST_SUITE_P(EachOperation, RegisterOperationTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<OperationCase> &info) { return info.param.name; });

TEST_F(LibraryTest, TriggerForcesOneTimeOut) {
    Prepare();
    SetWatchdog(0x30, 0x01);
    SetWatchdog(0xF1, 100);
    ASSERT_EQ(1, wdt->Set_Trigger());
    EXPECT_EQ(1u, board->GetCounters().resets);
    EXPECT_EQ(1, wdt->Get_Status());
    ASSERT_EQ(1, wdt->Set_Status_Clear());
    EXPECT_EQ(0, wdt->Get_Status());
    EXPECT_EQ(1u, board->GetCounters().resets);
}

TEST_F(LibraryTest, OutOfRangeArgumentsTouchNoPort) {
    Prepare();
    ASSERT_EQ(1, wdt->Library_Initial());
    const struct {
        WdtLibrary::Setter WdtLibrary::*setter;
        int argument;
    } cases[] = {
        {&WdtLibrary::Set_Active, 2},        {&WdtLibrary::Set_Active, -1},
        {&WdtLibrary::Set_Active, INT_MIN},  {&WdtLibrary::Set_Active, INT_MAX},
        {&WdtLibrary::Set_Count_Mode, 2},    {&WdtLibrary::Set_Count_Mode, -1},
        {&WdtLibrary::Set_Count_Mode, 256},  {&WdtLibrary::Set_Counter, 256},
        {&WdtLibrary::Set_Counter, -1},      {&WdtLibrary::Set_Counter, INT_MIN},
        {&WdtLibrary::Set_Counter, 0x101},   {&WdtLibrary::Set_Counter, INT_MAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(-2, ((*wdt).*(c.setter))(c.argument));
    }
    EXPECT_TRUE(Trace().empty());
}

TEST_F(LibraryTest, ReadinessIsCheckedBeforeTheArgument) {
    Prepare(WithoutProvider);
    EXPECT_EQ(-1, wdt->Set_Active(2));
    EXPECT_EQ(-1, wdt->Set_Count_Mode(-1));
    EXPECT_EQ(-1, wdt->Set_Counter(256));
}

// Some providers hand back the byte sign-extended (0xFF as 0xFFFF).
TEST_F(LibraryTest, SignExtendedReadsGiveOnlyTheByte) {
    Prepare();
    board->SetSignExtend(true);
    SetWatchdog(0x30, 0xFF);
    SetWatchdog(0xF0, 0xFF);
    SetWatchdog(0xF1, 0xFF);
    SetWatchdog(0xF2, 0xDF);
    EXPECT_EQ(1, wdt->Get_Active());
    EXPECT_EQ(1, wdt->Get_Count_Mode());
    EXPECT_EQ(255, wdt->Get_Counter());
    EXPECT_EQ(1, wdt->Get_Status());

    SetWatchdog(0xF1, 0x80);
    EXPECT_EQ(128, wdt->Get_Counter());
    ASSERT_EQ(1, wdt->Set_Active(0));
    EXPECT_EQ(0xFE, Watchdog(0x30));
    ASSERT_EQ(1, wdt->Set_Count_Mode(0));
    EXPECT_EQ(0xF7, Watchdog(0xF0));
}
