// Each button on a working board: its message, the exact sequence it runs on
// the chip, the chip's register afterwards, and what the row then shows.
// And the Set buttons when text typed into the list's field leaves no selection.
#include "UtilityFixture.h"

using namespace testsupport;
using namespace utilitytest;

namespace {

// Drives the real dialog against a simulated board and checks each click four ways: the message
// line, the traced chip sequences, the register left behind and the display field. Registers are
// preset before the program starts, and a test waits until polling has shown the old field text
// before it clicks. A trace mark taken just before the click separates the click's sequences from
// earlier polling. One table drives the successful clicks and a second drives typed list text that
// leaves no selection, while a single test counts the resets caused by Trigger.
struct ButtonCase {
    const char *name;
    uint8_t reg;            // the register the button changes, preset before start
    uint8_t preset;
    int combo;              // the list to choose in first, or 0 to keep the starting selection
    // Index in that list, ignored when combo is 0. In the counter list it is also the value
    // written, so 255 selects the entry that writes 255.
    int position;
    int button;
    const wchar_t *message;
    Sequence expected;       // the button's own sequence
    bool readBack;          // followed at once by a read of the same register
    // Need not equal the value written: Trigger writes kTriggerBit, but the register ends up
    // holding kTimeoutBit.
    uint8_t registerAfter;
    int field;              // the display field of the row
    // Differs from fieldAfter in every row, so the final text cannot be a leftover from before the
    // click.
    const wchar_t *fieldBefore;
    const wchar_t *fieldAfter;  // at once after a read-back, else from the next tick
};

// GoogleTest prints the parameter through this in failure output, so a failed row shows its name
// rather than raw bytes.
std::ostream &operator<<(std::ostream &os, const ButtonCase &c) { return os << c.name; }

// The Active and Mode rows with kUnusedBits preset prove that the button changes one bit and keeps
// the others: SetInactive goes from kUnusedBits | kActiveBit to kUnusedBits. The counter has no
// bits to keep, so its rows expect a plain write, such as 5 replaced by 3, the starting selection.
const ButtonCase kButtons[] = {
    // The starting selection "Active" writes 1 at once, whatever the chip holds.
    {"SetActiveAsStarted", kActiveRegister, 0, 0, 0, IDC_BUTTON_SET_ACTIVE, L"Set Active Success.",
     ModifySequence(kActiveRegister, 0, kActiveBit), true, kActiveBit, IDC_EDIT_ACTIVE, L"Inactive", L"Active"},
    {"SetInactive", kActiveRegister, kUnusedBits | kActiveBit, IDC_COMBO_ACTIVE, 0, IDC_BUTTON_SET_ACTIVE,
     L"Set Active Success.", ModifySequence(kActiveRegister, kUnusedBits | kActiveBit, kUnusedBits), true, kUnusedBits,
     IDC_EDIT_ACTIVE, L"Active", L"Inactive"},
    {"SetMinute", kModeRegister, kUnusedBits, IDC_COMBO_MODE, 1, IDC_BUTTON_SET_MODE, L"Set Mode Success.",
     ModifySequence(kModeRegister, kUnusedBits, kUnusedBits | kMinuteBit), true, kUnusedBits | kMinuteBit,
     IDC_EDIT_MODE, L"Second", L"Minute"},
    {"SetSecond", kModeRegister, kUnusedBits | kMinuteBit, IDC_COMBO_MODE, 0, IDC_BUTTON_SET_MODE, L"Set Mode Success.",
     ModifySequence(kModeRegister, kUnusedBits | kMinuteBit, kUnusedBits), true, kUnusedBits, IDC_EDIT_MODE,
     L"Minute", L"Second"},
    {"SetCounterAsStarted", kCounterRegister, 5, 0, 0, IDC_BUTTON_SET_COUNTER, L"Set Counter Success.",
     WriteSequence(kCounterRegister, 3), false, 3, IDC_EDIT_COUNTER, L"5", L"3"},
    {"SetCounter255", kCounterRegister, 5, IDC_COMBO_COUNTER, 255, IDC_BUTTON_SET_COUNTER, L"Set Counter Success.",
     WriteSequence(kCounterRegister, 255), false, 255, IDC_EDIT_COUNTER, L"5", L"255"},
    {"SetCounterDisable", kCounterRegister, 30, IDC_COMBO_COUNTER, 0, IDC_BUTTON_SET_COUNTER, L"Set Counter Success.",
     WriteSequence(kCounterRegister, 0), false, 0, IDC_EDIT_COUNTER, L"30", L"0 (Disable)"},
    {"ClearStatus", kStatusRegister, kTimeoutBit, 0, 0, IDC_BUTTON_CLEAR_STATUS, L"Clear Status Success.",
     ModifySequence(kStatusRegister, kTimeoutBit, 0), false, 0, IDC_EDIT_STATUS, L"Time-out", L"Running"},
    {"Trigger", kStatusRegister, 0, 0, 0, IDC_BUTTON_TRIGGER, L"Trigger Success.",
     ModifySequence(kStatusRegister, 0, kTriggerBit), false, kTimeoutBit, IDC_EDIT_STATUS, L"Running", L"Time-out"},
};

// A class of its own because GoogleTest does not allow TEST_F and TEST_P in the same suite, and
// UtilityTest is already used with TEST_F.
class ButtonTest : public UtilityTest, public ::testing::WithParamInterface<ButtonCase> {};

}  // namespace

TEST_P(ButtonTest, ShowsItsMessageChangesTheChipAndTheRow) {
    const ButtonCase &c = GetParam();
    Prepare();
    // Must come before Start, so that the first poll already finds the preset value.
    SetWatchdog(c.reg, c.preset);
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitForText(dialog, c.field, c.fieldBefore)) << ControlText(dialog, c.field);
    if (c.combo) {
        SelectComboEntry(dialog, c.combo, c.position);
        ASSERT_EQ(ComboSelection(dialog, c.combo), c.position);
    }

    // Taken after the list selection and right before the click, so that nothing traced during the
    // set-up is searched below.
    const size_t mark = TraceMark();
    ClickButton(dialog, c.button);
    // Read without waiting: the message has to be in place by the time ClickButton returns.
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), c.message);
    if (c.readBack) EXPECT_EQ(ControlText(dialog, c.field), c.fieldAfter);

    const std::vector<Sequence> sequences = SequencesSince(mark);
    // A polling tick can slip in between the mark and the click, so the button's sequence is not
    // necessarily the first. Polling only reads, so the first writing sequence is the button's:
    // after two polled reads, own stops at 2.
    size_t own = 0;
    while (own < sequences.size() && !WritesRegister(sequences[own])) ++own;
    // Stops the test here, as the next line would otherwise index past the end.
    ASSERT_LT(own, sequences.size()) << "the button wrote nothing";
    EXPECT_EQ(sequences[own], c.expected);
    if (c.readBack) {
        ASSERT_LT(own + 1, sequences.size());
        // The read must follow the write directly, with no polled read in between, and must return
        // the new value.
        EXPECT_EQ(sequences[own + 1], ReadSequence(c.reg, c.registerAfter));
    }
    // One click may write only once, so everything after its own sequence has to be a read.
    for (size_t i = own + 1; i < sequences.size(); ++i) EXPECT_FALSE(WritesRegister(sequences[i])) << "sequence " << i;
    EXPECT_EQ(Watchdog(c.reg), c.registerAfter);

    // Polling shows the rest and leaves the message line alone.
    EXPECT_TRUE(WaitForText(dialog, c.field, c.fieldAfter)) << ControlText(dialog, c.field);
    // A second mark makes the wait count only new sequences. Four more show that polling is still
    // running, and the field and message must survive it.
    const size_t afterwards = TraceMark();
    ASSERT_TRUE(WaitUntil([&] { return SequencesSince(afterwards).size() >= 4; }));
    EXPECT_EQ(ControlText(dialog, c.field), c.fieldAfter);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), c.message);
}

// The row name becomes the last part of the test name, so it must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonTest, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<ButtonCase> &info) { return info.param.name; });

TEST_F(UtilityTest, TriggerFiresTheWatchdogOnce) {
    Prepare();
    SetWatchdog(kActiveRegister, kActiveBit);
    // A nonzero count to start from, so that the 0 expected at the end can only come from the
    // watchdog having fired.
    SetWatchdog(kCounterRegister, 60);
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    ClickButton(dialog, IDC_BUTTON_TRIGGER);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), L"Trigger Success.");
    EXPECT_EQ(board->GetCounters().resets, 1u);
    // Waits, unlike the message check, because this field changes only when polling next reads the
    // counter.
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"0 (Disable)")) << ControlText(dialog, IDC_EDIT_COUNTER);
}

namespace {

struct TypedCase {
    const char *name;
    int combo;
    const wchar_t *typed;
    int button;
    const wchar_t *message;
    int field;
    // Expected both before and after the click, since a failed Set must not touch the row.
    const wchar_t *fieldShown;
};

std::ostream &operator<<(std::ostream &os, const TypedCase &c) { return os << c.name; }

// Typed text is no selection even where it spells an entry.
const TypedCase kTyped[] = {
    {"Active", IDC_COMBO_ACTIVE, L"Active", IDC_BUTTON_SET_ACTIVE, L"Set Active Failed!!!",
     IDC_EDIT_ACTIVE, L"Inactive"},
    {"Mode", IDC_COMBO_MODE, L"2", IDC_BUTTON_SET_MODE, L"Set Mode Failed!!!",
     IDC_EDIT_MODE, L"Second"},
    {"Counter", IDC_COMBO_COUNTER, L"12", IDC_BUTTON_SET_COUNTER, L"Set Counter Failed!!!",
     IDC_EDIT_COUNTER, L"40"},
};

class TypedSelectionTest : public UtilityTest, public ::testing::WithParamInterface<TypedCase> {};

}  // namespace

TEST_P(TypedSelectionTest, SetFailsAndLeavesTheChipAndTheRowAsTheyWere) {
    const TypedCase &c = GetParam();
    Prepare();
    // All three registers are preset whatever the row, so a write to the wrong one shows up too.
    // Active is 0 while its list starts at 1, and the counter is 40 while its list starts at 3, so
    // falling back to the starting selection would be noticed.
    SetWatchdog(kActiveRegister, 0);
    SetWatchdog(kModeRegister, 0);
    SetWatchdog(kCounterRegister, 40);
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitForText(dialog, c.field, c.fieldShown));

    TypeIntoCombo(dialog, c.combo, c.typed);
    EXPECT_EQ(ControlText(dialog, c.combo), c.typed);
    // The precondition of the whole test: -1 means no selection, even though the field holds the
    // typed text.
    ASSERT_EQ(ComboSelection(dialog, c.combo), -1);

    const size_t mark = TraceMark();
    ClickButton(dialog, c.button);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), c.message);
    EXPECT_EQ(ControlText(dialog, c.field), c.fieldShown);
    // Polled reads are allowed here, writes are not. The register checks below would miss a write
    // of the value already there, such as 0 to the mode register.
    for (const Sequence &sequence : SequencesSince(mark)) EXPECT_FALSE(WritesRegister(sequence));
    EXPECT_EQ(Watchdog(kActiveRegister), 0);
    EXPECT_EQ(Watchdog(kModeRegister), 0);
    EXPECT_EQ(Watchdog(kCounterRegister), 40);
}

INSTANTIATE_TEST_SUITE_P(TypedText, TypedSelectionTest, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<TypedCase> &info) { return info.param.name; });
