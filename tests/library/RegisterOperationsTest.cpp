// Each register operation against the simulated chip: the exact port
// sequence, the byte written back, the result, and what the chip holds after.
#include <limits.h>

#include <functional>

#include "LibraryFixture.h"

using namespace testsupport;

namespace {

// Runs single register operations of the library on the simulated board and checks what reached
// the ports. Each row of a table pairs a call with a register preset, and one parameterised test
// makes the call and compares the result, the whole port trace and the register afterwards. Trace
// and register are checked apart because the chip may react to a write, so the byte written need
// not be the byte it then holds. The tests after the table cover what a row cannot: a time-out
// across several calls, refused arguments, a missing provider and sign-extended reads.
struct OperationCase {
    const char *name;
    std::function<int(WdtLibrary &)> call;
    uint8_t reg;          // the register preset before the call
    uint8_t preset;
    int expectedResult;
    testsupport::Sequence expected;  // the whole configuration sequence
    // Differs from the last byte of the sequence when the chip reacts: in TriggerKeepsOtherBits
    // the library writes kUnusedBits | kTriggerBit, and the chip then holds kUnusedBits |
    // kTimeoutBit.
    uint8_t registerAfter;           // as the chip then holds it
};

// GoogleTest picks this overload up to print a parameter, so a failing row shows its name and not
// a dump of its bytes.
std::ostream &operator<<(std::ostream &os, const OperationCase &c) { return os << c.name; }

// Getters expect one read, setters of a single bit a read followed by a write, and Set_Counter a
// write alone because it replaces the whole byte. Presets such as AllBut(kActiveBit) set every bit
// except the one under test, so a mask that is too wide or on the wrong bit gives 1 where 0 is
// due, and a setter that drops its neighbours shows in the byte written back.
const OperationCase kOperations[] = {
    {"GetActiveReadsBit0", [](WdtLibrary &w) { return w.Get_Active(); }, kActiveRegister, AllBut(kActiveBit), 0,
     ReadSequence(kActiveRegister, AllBut(kActiveBit)), AllBut(kActiveBit)},
    {"GetActiveSet", [](WdtLibrary &w) { return w.Get_Active(); }, kActiveRegister, kActiveBit, 1,
     ReadSequence(kActiveRegister, kActiveBit), kActiveBit},
    {"SetActiveKeepsOtherBits", [](WdtLibrary &w) { return w.Set_Active(1); }, kActiveRegister, AllBut(kActiveBit), 1,
     ModifySequence(kActiveRegister, AllBut(kActiveBit), kAllBits), kAllBits},
    {"SetInactiveKeepsOtherBits", [](WdtLibrary &w) { return w.Set_Active(0); }, kActiveRegister,
     kUnusedBits | kActiveBit, 1, ModifySequence(kActiveRegister, kUnusedBits | kActiveBit, kUnusedBits), kUnusedBits},
    {"GetCountModeMinute", [](WdtLibrary &w) { return w.Get_Count_Mode(); }, kModeRegister, kMinuteBit, 1,
     ReadSequence(kModeRegister, kMinuteBit), kMinuteBit},
    {"GetCountModeSecond", [](WdtLibrary &w) { return w.Get_Count_Mode(); }, kModeRegister, AllBut(kMinuteBit), 0,
     ReadSequence(kModeRegister, AllBut(kMinuteBit)), AllBut(kMinuteBit)},
    {"SetCountModeMinute", [](WdtLibrary &w) { return w.Set_Count_Mode(1); }, kModeRegister, kUnusedBits, 1,
     ModifySequence(kModeRegister, kUnusedBits, kUnusedBits | kMinuteBit), kUnusedBits | kMinuteBit},
    {"SetCountModeSecond", [](WdtLibrary &w) { return w.Set_Count_Mode(0); }, kModeRegister, kAllBits, 1,
     ModifySequence(kModeRegister, kAllBits, AllBut(kMinuteBit)), AllBut(kMinuteBit)},
    {"GetCounterWholeByte", [](WdtLibrary &w) { return w.Get_Counter(); }, kCounterRegister, 200, 200,
     ReadSequence(kCounterRegister, 200), 200},
    {"SetCounterWritesWithoutReading", [](WdtLibrary &w) { return w.Set_Counter(30); }, kCounterRegister, 5, 1,
     WriteSequence(kCounterRegister, 30), 30},
    {"SetCounterZeroDisables", [](WdtLibrary &w) { return w.Set_Counter(0); }, kCounterRegister, 5, 1,
     WriteSequence(kCounterRegister, 0), 0},
    {"SetCounterTopOfRange", [](WdtLibrary &w) { return w.Set_Counter(255); }, kCounterRegister, 5, 1,
     WriteSequence(kCounterRegister, 255), 255},
    {"GetStatusTimedOut", [](WdtLibrary &w) { return w.Get_Status(); }, kStatusRegister, kTimeoutBit | kTriggerBit, 1,
     ReadSequence(kStatusRegister, kTimeoutBit | kTriggerBit), kTimeoutBit | kTriggerBit},
    {"GetStatusRunning", [](WdtLibrary &w) { return w.Get_Status(); }, kStatusRegister, AllBut(kTimeoutBit), 0,
     ReadSequence(kStatusRegister, AllBut(kTimeoutBit)), AllBut(kTimeoutBit)},
    // Clearing writes the trigger bit back as read; this chip then fires again.
    {"StatusClearKeepsTriggerBit", [](WdtLibrary &w) { return w.Set_Status_Clear(); }, kStatusRegister,
     kTimeoutBit | kTriggerBit, 1, ModifySequence(kStatusRegister, kTimeoutBit | kTriggerBit, kTriggerBit), kTimeoutBit},
    {"StatusClear", [](WdtLibrary &w) { return w.Set_Status_Clear(); }, kStatusRegister, kUnusedBits | kTimeoutBit, 1,
     ModifySequence(kStatusRegister, kUnusedBits | kTimeoutBit, kUnusedBits), kUnusedBits},
    // Triggering writes the status bit back as read; the chip times out.
    {"TriggerKeepsOtherBits", [](WdtLibrary &w) { return w.Set_Trigger(); }, kStatusRegister, kUnusedBits, 1,
     ModifySequence(kStatusRegister, kUnusedBits, kUnusedBits | kTriggerBit), kUnusedBits | kTimeoutBit},
};

class RegisterOperationTest : public LibraryTest, public ::testing::WithParamInterface<OperationCase> {};

}  // namespace

TEST_P(RegisterOperationTest, RunsOneConfigurationSequence) {
    const OperationCase &c = GetParam();
    Prepare();
    // Loading the provider makes no port access, so the trace compared below holds the operation's
    // own accesses and nothing else.
    ASSERT_EQ(1, wdt->Library_Initial());
    // The preset goes into the chip directly and leaves no entry in the trace.
    SetWatchdog(c.reg, c.preset);

    EXPECT_EQ(c.expectedResult, c.call(*wdt));

    // Compares the entire trace, so a surplus access fails the case as surely as a missing one.
    EXPECT_EQ(c.expected, Trace());
    EXPECT_EQ(c.registerAfter, Watchdog(c.reg));
    EXPECT_FALSE(board->Chip().unlockStage) << "configuration space left open";
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EachOperation, RegisterOperationTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<OperationCase> &info) { return info.param.name; });

TEST_F(LibraryTest, TriggerForcesOneTimeOut) {
    Prepare();
    SetWatchdog(kActiveRegister, kActiveBit);
    SetWatchdog(kCounterRegister, 100);
    // No Library_Initial before this: an operation loads the provider itself on first use.
    ASSERT_EQ(1, wdt->Set_Trigger());
    EXPECT_EQ(1u, board->GetCounters().resets);
    EXPECT_EQ(1, wdt->Get_Status());
    // The chip has already dropped the trigger bit, so the status byte written back here carries
    // none and causes no second time-out; the resets count below stays at 1.
    ASSERT_EQ(1, wdt->Set_Status_Clear());
    EXPECT_EQ(0, wdt->Get_Status());
    EXPECT_EQ(1u, board->GetCounters().resets);
}

TEST_F(LibraryTest, OutOfRangeArgumentsTouchNoPort) {
    Prepare();
    ASSERT_EQ(1, wdt->Library_Initial());
    // Active and count mode take 0 or 1, the counter 0 to 255. The values just past the byte
    // matter most: cut to eight bits, 256 would become 0 and stop the counter, and 0x101 would
    // pass as 1.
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
        // The parentheses around the member access are required, since a call binds tighter than
        // the .* operator.
        EXPECT_EQ(-2, ((*wdt).*(c.setter))(c.argument));
    }
    EXPECT_TRUE(Trace().empty());
}

// Each argument here is out of range as well, yet the answer is -1 for a library that is not ready
// and not -2 for a bad argument.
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
    SetWatchdog(kActiveRegister, kAllBits);
    SetWatchdog(kModeRegister, kAllBits);
    SetWatchdog(kCounterRegister, 0xFF);
    SetWatchdog(kStatusRegister, AllBut(kTriggerBit));
    EXPECT_EQ(1, wdt->Get_Active());
    EXPECT_EQ(1, wdt->Get_Count_Mode());
    // Without the cut to one byte the provider's 0xFFFF would come back in place of 255.
    EXPECT_EQ(255, wdt->Get_Counter());
    EXPECT_EQ(1, wdt->Get_Status());

    // 0x80 is the smallest byte with its top bit set; the provider hands it over as 0xFF80 and the
    // library must still give 128.
    SetWatchdog(kCounterRegister, 0x80);
    EXPECT_EQ(128, wdt->Get_Counter());
    // Setters start from a sign-extended read too, so the byte they write back must also come out
    // with just the one bit changed.
    ASSERT_EQ(1, wdt->Set_Active(0));
    EXPECT_EQ(AllBut(kActiveBit), Watchdog(kActiveRegister));
    ASSERT_EQ(1, wdt->Set_Count_Mode(0));
    EXPECT_EQ(AllBut(kMinuteBit), Watchdog(kModeRegister));
}
