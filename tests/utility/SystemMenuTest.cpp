// The main dialog's system menu and icons as the program itself sees them
// (read by the window probe inside it), choosing the About entry from the
// open menu, and the system's own commands still doing their work. Close on
// the system menu is one of the closes in ShutdownTest.
#include "UtilityFixture.h"
#include "WindowProbe.h"

using namespace utilitytest;

namespace {


// The popup of a menu being tracked: a top-level window of the menu class.
HWND FindOpenMenu(DWORD processId) {
    for (HWND window : TopLevelWindows(processId))
        if (ClassName(window) == L"#32768" && IsWindowVisible(window)) return window;
    return nullptr;
}

bool MenuHasItem(const WindowProbeReport &report, int before, UINT id) {
    for (int i = 0; i < before; ++i)
        if (report.menuItems[i].id == id) return true;
    return false;
}

}  // namespace

TEST_F(UtilityTest, SystemMenuEndsWithASeparatorAndTheAboutEntry) {
    Prepare();
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    WindowProbeReport report;
    ASSERT_TRUE(ProbeWindow(dialog, report)) << "no answer from the probe inside the program";

    const int count = report.menuItemCount;
    ASSERT_GE(count, 3);
    ASSERT_LE(count, 24);
    const ProbedMenuItem &last = report.menuItems[count - 1];
    EXPECT_EQ(last.id, IDM_ABOUTBOX);
    EXPECT_EQ(last.type, static_cast<UINT>(MFT_STRING));
    EXPECT_STREQ(last.text, L"&About Tarrow_WDT_Utility...");
    EXPECT_TRUE(report.menuItems[count - 2].type & MFT_SEPARATOR) << "no separator before the About entry";

    // The system's own items stay, ahead of the entry, which is there once.
    for (UINT command : {SC_RESTORE, SC_MOVE, SC_MINIMIZE, SC_CLOSE})
        EXPECT_TRUE(MenuHasItem(report, count - 2, command)) << "command 0x" << std::hex << command;
    EXPECT_FALSE(MenuHasItem(report, count - 1, IDM_ABOUTBOX)) << "the About entry is there twice";
}

TEST_F(UtilityTest, WindowIconsAndDragIconAreTheApplicationIcon) {
    Prepare();
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);
    WindowProbeReport report;
    ASSERT_TRUE(ProbeWindow(dialog, report)) << "no answer from the probe inside the program";
    EXPECT_NE(report.applicationIcon, 0u) << "the program has no icon 128";
    EXPECT_EQ(report.bigIcon, report.applicationIcon);
    EXPECT_EQ(report.smallIcon, report.applicationIcon);
    EXPECT_EQ(report.dragIcon, report.applicationIcon);
}

TEST_F(UtilityTest, ChoosingTheLastItemOfTheOpenSystemMenuOpensTheAboutBox) {
    Prepare();
    Start();
    HWND dialog = WaitForPolling();
    ASSERT_TRUE(dialog);

    // As from the keyboard: Alt+Space opens the menu on its first item, and
    // Up wraps round to the last. (The mnemonic A would do on Windows, but
    // Wine puts an "About Wine" of its own earlier in the menu.)
    PostMessageW(dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = FindOpenMenu(program->Id())) != nullptr; }, 10000));
    PostKey(menu, VK_UP);
    PostKey(menu, VK_RETURN);

    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        return (about = FindVisibleWindow(program->Id(), L"#32770", L"About Tarrow_WDT_Utility")) != nullptr;
    }, 10000));
    EXPECT_EQ(GetWindow(about, GW_OWNER), dialog);
    ClickButton(about, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 10000));
}

TEST_F(UtilityTest, MinimiseAndRestoreKeepTheirUsualBehaviourAndPollingGoesOn) {
    HWND dialog = StartCountingDown(100);
    ASSERT_TRUE(dialog);
    RECT shown;
    GetWindowRect(dialog, &shown);

    PostMessageW(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(dialog) != FALSE; }, 10000)) << "not minimised";
    // A paint while minimised takes the dialog's own icon-drawing path.
    EXPECT_TRUE(RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_INTERNALPAINT | RDW_FRAME));
    board->Advance(5000);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"95")) << "no polling while minimised";
    WindowProbeReport report;
    ASSERT_TRUE(ProbeWindow(dialog, report)) << "no answer from the probe inside the program";
    EXPECT_NE(report.dragIcon, 0u);
    EXPECT_EQ(report.dragIcon, report.applicationIcon);

    PostMessageW(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsIconic(dialog) && IsWindowVisible(dialog); }, 10000)) << "not restored";
    RECT restored;
    GetWindowRect(dialog, &restored);
    EXPECT_TRUE(EqualRect(&shown, &restored)) << "restored to another place or size";
    board->Advance(5000);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"90"));
    EXPECT_EQ(program->Wait(0), static_cast<DWORD>(STILL_ACTIVE));
}
