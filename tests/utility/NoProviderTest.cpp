// Start without a usable provider: one message box named after the program,
// then an open dialog with filled lists, empty fields, no polling, and a
// failure message from every button. And no start at all without the library.
#include "UtilityFixture.h"

using namespace testsupport;
using namespace utilitytest;

namespace {

// Three ticks' time: long enough for polling to have shown itself.
const DWORD kQuietMs = 1600;

struct ButtonFailure {
    int button;
    const wchar_t *message;
};

const ButtonFailure kFailures[] = {
    {IDC_BUTTON_SET_ACTIVE, L"Set Active Failed!!!"},  {IDC_BUTTON_SET_MODE, L"Set Mode Failed!!!"},
    {IDC_BUTTON_SET_COUNTER, L"Set Counter Failed!!!"}, {IDC_BUTTON_CLEAR_STATUS, L"Clear Status Failed!!!"},
    {IDC_BUTTON_TRIGGER, L"Trigger Failed!!!"},
};

struct ProgramName {
    const char *name;
    const wchar_t *file;
    const wchar_t *caption;
};

std::ostream &operator<<(std::ostream &os, const ProgramName &c) { return os << c.name; }

const ProgramName kProgramNames[] = {
    {"AsShipped", L"Tarrow_WDT_Utility.exe", L"Tarrow_WDT_Utility"},
    {"Renamed", L"Board Watch.v2.exe", L"Board Watch.v2"},
};

class NoProviderTest : public UtilityTest, public ::testing::WithParamInterface<ProgramName> {};

// The dialog behind a dismissed start-up message box.
HWND DismissStartupMessage(DWORD processId, const std::wstring &caption, std::wstring &text) {
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindMessageBox(processId)) != nullptr; })) return nullptr;
    text = MessageBoxText(box);
    if (WindowText(box) != caption) return nullptr;
    ClickButton(box, IDOK);
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindMainDialog(processId)) != nullptr && IsWindowVisible(dialog); });
    return dialog;
}

}  // namespace

TEST_P(NoProviderTest, MessageBoxThenUnpolledDialogWhoseButtonsFail) {
    Setup withoutProvider;
    withoutProvider.provider = false;
    withoutProvider.programName = GetParam().file;
    Prepare(withoutProvider);
    Start();

    std::wstring text;
    HWND dialog = DismissStartupMessage(program->Id(), GetParam().caption, text);
    EXPECT_EQ(text, L"Initial Library failed!!!");
    ASSERT_TRUE(dialog) << "no message box captioned as the program, or no dialog after it";
    EXPECT_EQ(FindMessageBox(program->Id()), nullptr) << "a second message box";

    EXPECT_EQ(ComboEntries(dialog, IDC_COMBO_ACTIVE).size(), 2u);
    EXPECT_EQ(ComboEntries(dialog, IDC_COMBO_MODE).size(), 2u);
    EXPECT_EQ(ComboEntries(dialog, IDC_COMBO_COUNTER).size(), 256u);
    Sleep(kQuietMs);
    for (int field : {IDC_EDIT_ACTIVE, IDC_EDIT_MODE, IDC_EDIT_COUNTER, IDC_EDIT_STATUS, IDC_EDIT_MESSAGE})
        EXPECT_EQ(ControlText(dialog, field), L"") << "field " << field;

    for (const ButtonFailure &failure : kFailures) {
        ClickButton(dialog, failure.button);
        EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), failure.message);
    }
    // A failed Set leaves its row as it was.
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_ACTIVE), L"");
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MODE), L"");
    EXPECT_EQ(FindMessageBox(program->Id()), nullptr);
    EXPECT_EQ(board->GetCounters().traceTotal, 0u);
}

INSTANTIATE_TEST_SUITE_P(ProgramNames, NoProviderTest, ::testing::ValuesIn(kProgramNames),
                         [](const ::testing::TestParamInfo<ProgramName> &info) { return info.param.name; });

// The provider is there but its driver is not open: every attempt loads and
// releases it, which shows in the board's counters.
TEST_F(UtilityTest, DriverClosedAtStartNeverPollsEvenAfterALaterSuccess) {
    Prepare();
    SetWatchdog(kCounterRegister, 9);
    board->SetDriverOpen(false);
    Start();

    std::wstring text;
    HWND dialog = DismissStartupMessage(program->Id(), L"Tarrow_WDT_Utility", text);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(text, L"Initial Library failed!!!");
    const uint32_t loads = board->GetCounters().loads;
    Sleep(kQuietMs);
    EXPECT_EQ(board->GetCounters().loads, loads) << "something retried the library without a click";
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_COUNTER), L"");

    ClickButton(dialog, IDC_BUTTON_SET_COUNTER);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), L"Set Counter Failed!!!");

    board->SetDriverOpen(true);
    ClickButton(dialog, IDC_BUTTON_SET_COUNTER);  // the library becomes ready on this click
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), L"Set Counter Success.");
    EXPECT_EQ(Watchdog(kCounterRegister), 3);
    const size_t mark = TraceMark();
    Sleep(kQuietMs);
    EXPECT_EQ(TraceMark(), mark) << "a later success started polling";
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_COUNTER), L"");

    PressKey(dialog, IDC_EDIT_ACTIVE, VK_ESCAPE);
    EXPECT_EQ(WaitForExit(), 0u);
    const simboard::Counters counters = board->GetCounters();
    EXPECT_EQ(counters.freeLibraryUnloads, counters.loads);
    EXPECT_EQ(counters.exitDetaches, 0u);
}

TEST_F(UtilityTest, DoesNotStartWithoutTheLibrary) {
    Setup withoutLibrary;
    withoutLibrary.library = false;
    Prepare(withoutLibrary);
    // No "missing DLL" box on Windows either: the child inherits the error mode.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    Start();
    SetErrorMode(previous);

    bool windowSeen = false;
    DWORD exitCode = STILL_ACTIVE;
    WaitUntil([&] {
        windowSeen = windowSeen || !TopLevelWindows(program->Id()).empty();
        exitCode = program->Wait(0);
        return exitCode != STILL_ACTIVE;
    });
    EXPECT_EQ(exitCode, 0xC0000135u) << "expected STATUS_DLL_NOT_FOUND";
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(board->GetCounters().loads, 0u);
}
