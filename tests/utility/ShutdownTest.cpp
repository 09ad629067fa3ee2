// Closing: Esc, Enter in a field and the close box end the program, and the
// provider was unloaded by the library's release rather than left to the
// end of the process. Help (F1, command 57670) does nothing.
#include "UtilityFixture.h"

using namespace testsupport;
using namespace utilitytest;

namespace {

// The close function only sets the closing going; the test body then waits for the exit, so each
// way of closing is judged by the same checks.
struct CloseCase {
    const char *name;
    std::function<void(HWND dialog)> close;
};

// gtest prints a case's parameter through this operator, which gives the name in place of a dump
// of the struct's bytes.
std::ostream &operator<<(std::ostream &os, const CloseCase &c) { return os << c.name; }

// SC_CLOSE is what a click on the close box sends. It is posted, so the test does not wait inside
// a window procedure that is busy closing.
const CloseCase kCloses[] = {
    {"EscapeKey", [](HWND dialog) { PressKey(dialog, IDC_EDIT_ACTIVE, VK_ESCAPE); }},
    {"EnterInDisplayField", [](HWND dialog) { PressKey(dialog, IDC_EDIT_COUNTER, VK_RETURN); }},
    {"EnterInMessageLine", [](HWND dialog) { PressKey(dialog, IDC_EDIT_MESSAGE, VK_RETURN); }},
    {"EnterInListField", [](HWND dialog) { PressKey(dialog, IDC_COMBO_COUNTER, VK_RETURN); }},
    {"CloseBox", [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

class CloseTest : public UtilityTest, public ::testing::WithParamInterface<CloseCase> {};

}  // namespace

TEST_P(CloseTest, EndsTheProgramAfterReleasingTheProvider) {
    Prepare();
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    // One load before the close gives the count below its meaning: 1 load, 1 unload by
    // FreeLibrary, 0 detaches at process end.
    ASSERT_EQ(board->GetCounters().loads, 1u);

    GetParam().close(dialog);
    EXPECT_EQ(WaitForExit(), 0u);
    // Taken only after the exit, because a detach at process end cannot be counted any earlier.
    const simboard::Counters counters = board->GetCounters();
    EXPECT_EQ(counters.freeLibraryUnloads, 1u);
    EXPECT_EQ(counters.exitDetaches, 0u) << "the provider was still loaded when the process ended";
}

// The name becomes the end of the test's own name, so it must be unique and hold no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(Closes, CloseTest, ::testing::ValuesIn(kCloses),
                         [](const ::testing::TestParamInfo<CloseCase> &info) { return info.param.name; });

TEST_F(UtilityTest, EnterOnAPushButtonClicksItInsteadOfClosing) {
    Prepare();
    SetWatchdog(kStatusRegister, kTimeoutBit);
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    PressKey(dialog, IDC_BUTTON_CLEAR_STATUS, VK_RETURN);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_MESSAGE, L"Clear Status Success."));
    // A zero timeout asks without waiting.
    EXPECT_EQ(program->Wait(0), static_cast<DWORD>(STILL_ACTIVE));
}

TEST_F(UtilityTest, HelpDoesNothing) {
    Prepare();
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);

    const UINT kHelpCommand = 57670;
    PressKey(dialog, IDC_EDIT_ACTIVE, VK_F1);
    PostMessageW(dialog, WM_COMMAND, kHelpCommand, 0);
    // Nothing happening cannot be waited for, so a fixed second gives a window time to appear.
    Sleep(1000);

    for (HWND window : TopLevelWindows(program->Id()))
        EXPECT_TRUE(window == dialog || !IsWindowVisible(window)) << "a window appeared";
    // A modal box disables its owner, so an enabled dialog has none open over it.
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_EQ(program->Wait(0), static_cast<DWORD>(STILL_ACTIVE));
    ClickButton(dialog, IDC_BUTTON_SET_COUNTER);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), L"Set Counter Success.");
}
