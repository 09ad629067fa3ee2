// Start on a preset chip: the Active and Mode fields as read, the lists with
// their fixed entries and selections, and polling of counter and status.
#include "UtilityFixture.h"

using namespace testsupport;
using namespace utilitytest;

namespace {

// The two register values go into the chip before the start; the two texts are what the fields
// must then show.
struct PresetCase {
    const char *name;
    uint8_t activeRegister;
    uint8_t modeRegister;
    const wchar_t *active;
    const wchar_t *mode;
};

std::ostream &operator<<(std::ostream &os, const PresetCase &c) { return os << c.name; }

// Other bits of the registers set, so only the watchdog's own bit decides.
const PresetCase kPresets[] = {
    {"ActiveInSeconds", kActiveBit, AllBut(kMinuteBit), L"Active", L"Second"},
    {"InactiveInMinutes", AllBut(kActiveBit), kMinuteBit, L"Inactive", L"Minute"},
};

class StartupTest : public UtilityTest, public ::testing::WithParamInterface<PresetCase> {};

}  // namespace

TEST_P(StartupTest, ShowsActiveAndModeAsReadThenPollsCounterAndStatus) {
    const PresetCase &preset = GetParam();
    Prepare();
    // Set before Start, because Active and Mode are read once at initialisation and a later change
    // would not show.
    SetWatchdog(kActiveRegister, preset.activeRegister);
    SetWatchdog(kModeRegister, preset.modeRegister);
    SetWatchdog(kCounterRegister, 42);
    SetWatchdog(kStatusRegister, 0);
    Start();

    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    // Compared without waiting, since initialisation has filled these two fields before the first
    // tick. The tick's own fields, counter and status, are waited for below.
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_ACTIVE), preset.active);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MODE), preset.mode);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"42")) << ControlText(dialog, IDC_EDIT_COUNTER);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_STATUS, L"Running")) << ControlText(dialog, IDC_EDIT_STATUS);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), L"");

    // Initialisation reads Active, then Mode; each tick then reads counter and status.
    const std::vector<Sequence> sequences = SequencesSince(0);
    // Two sequences from initialisation and two from the first tick. The waits above have seen
    // both polled fields filled, so all four should be in the trace; the assert keeps the indexing
    // below in range.
    ASSERT_GE(sequences.size(), 4u);
    EXPECT_EQ(sequences[0], ReadSequence(kActiveRegister, preset.activeRegister));
    EXPECT_EQ(sequences[1], ReadSequence(kModeRegister, preset.modeRegister));
    EXPECT_EQ(sequences[2], ReadSequence(kCounterRegister, 42));
    EXPECT_EQ(sequences[3], ReadSequence(kStatusRegister, 0));
    // Starts at 2 because the first two were compared whole above. It also covers the sequences of
    // later ticks, so polling must never write to a register.
    for (size_t i = 2; i < sequences.size(); ++i) EXPECT_FALSE(WritesRegister(sequences[i])) << "sequence " << i;
}

INSTANTIATE_TEST_SUITE_P(Presets, StartupTest, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<PresetCase> &info) { return info.param.name; });

TEST_F(UtilityTest, ListsHoldFixedEntriesAndSelectionsWhateverTheChipHolds) {
    Prepare();
    SetWatchdog(kActiveRegister, 0);  // inactive, minutes, counter 100: none of the starting selections
    SetWatchdog(kModeRegister, kMinuteBit);
    SetWatchdog(kCounterRegister, 100);
    Start();
    // The shown dialog is enough here: the lists and the Active and Mode fields do not depend on a
    // tick.
    HWND dialog = WaitForDialog();
    ASSERT_TRUE(dialog);

    EXPECT_EQ(ComboEntries(dialog, IDC_COMBO_ACTIVE), (std::vector<std::wstring>{L"Inactive", L"Active"}));
    // The chip is inactive, yet entry 1, Active, is selected: the starting selection is not taken
    // from the registers.
    EXPECT_EQ(ComboSelection(dialog, IDC_COMBO_ACTIVE), 1);
    EXPECT_EQ(ControlText(dialog, IDC_COMBO_ACTIVE), L"Active");

    EXPECT_EQ(ComboEntries(dialog, IDC_COMBO_MODE), (std::vector<std::wstring>{L"Second", L"Minute"}));
    EXPECT_EQ(ComboSelection(dialog, IDC_COMBO_MODE), 0);
    EXPECT_EQ(ControlText(dialog, IDC_COMBO_MODE), L"Second");

    const std::vector<std::wstring> counter = ComboEntries(dialog, IDC_COMBO_COUNTER);
    // A list index equals the counter value it stands for: 0 is Disable and 1 to 255 are plain
    // numbers, which makes 256 entries. Selection 3 below therefore reads "3". The assert guards
    // the indexing.
    ASSERT_EQ(counter.size(), 256u);
    EXPECT_EQ(counter[0], L"Disable");
    for (int i = 1; i <= 255; ++i) EXPECT_EQ(counter[i], std::to_wstring(i)) << "entry " << i;
    EXPECT_EQ(ComboSelection(dialog, IDC_COMBO_COUNTER), 3);
    EXPECT_EQ(ControlText(dialog, IDC_COMBO_COUNTER), L"3");

    // The fields, unlike the lists, do follow the chip.
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_ACTIVE), L"Inactive");
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MODE), L"Minute");
}

TEST_F(UtilityTest, CounterFollowsTheChipCountingDownAndStatusShowsTheTimeOut) {
    Prepare();
    SetWatchdog(kActiveRegister, kActiveBit);  // active, seconds, 30 counts
    SetWatchdog(kModeRegister, 0);
    SetWatchdog(kCounterRegister, 30);
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"30"));
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_STATUS, L"Running"));

    // The clock moves only here: 5000 ms at one count a second takes 30 down to 25.
    board->Advance(5000);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"25")) << ControlText(dialog, IDC_EDIT_COUNTER);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_STATUS), L"Running");

    // The remaining 25 counts take 25000 ms, so the counter reaches 0 exactly at the end of this
    // step.
    board->Advance(25000);  // the watchdog fires
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_STATUS, L"Time-out")) << ControlText(dialog, IDC_EDIT_STATUS);
    // Zero is shown with its meaning added, not as a bare "0".
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"0 (Disable)")) << ControlText(dialog, IDC_EDIT_COUNTER);
    // Running out once must reset the board once, however many ticks read the status afterwards.
    EXPECT_EQ(board->GetCounters().resets, 1u);
}

TEST_F(UtilityTest, TypedCounterAndStatusAreOverwrittenTypedActiveAndModeStay) {
    Prepare();
    SetWatchdog(kActiveRegister, kActiveBit);
    // The clock is never advanced in this case, so the counter stays at 20 and a tick can only put
    // the same text back.
    SetWatchdog(kCounterRegister, 20);
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);

    for (int field : {IDC_EDIT_ACTIVE, IDC_EDIT_MODE, IDC_EDIT_COUNTER, IDC_EDIT_STATUS})
        SetControlText(dialog, field, L"typed");
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"20"));
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_STATUS, L"Running"));
    // Two more ticks: Active and Mode are not polled.
    const size_t mark = TraceMark();
    // Each tick makes two sequences, counter and status, so four new ones stand for two ticks.
    // Without this wait the typed texts could survive merely because no tick had come yet.
    ASSERT_TRUE(WaitUntil([&] { return SequencesSince(mark).size() >= 4; }));
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_ACTIVE), L"typed");
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MODE), L"typed");

    // Until their own row's Set succeeds.
    ClickButton(dialog, IDC_BUTTON_SET_ACTIVE);
    // The Active list starts on Active, so an untouched Set gives this text; the Mode row must not
    // be refreshed along with it.
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_ACTIVE), L"Active");
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MODE), L"typed");
}
