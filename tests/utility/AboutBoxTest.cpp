// The About box, opened by system command 16 as the system menu's About
// entry sends it: dialog 100 on screen, owned by the main dialog and modal,
// while polling goes on behind it until OK, Enter, Esc or its close box ends
// it. Only command 16, whatever the system's low four bits, opens it.
#include "UtilityFixture.h"
#include "WindowProbe.h"

using namespace testsupport;
using namespace utilitytest;

namespace {

const wchar_t kAboutCaption[] = L"About Tarrow_WDT_Utility";

class AboutBoxTest : public UtilityTest {
protected:
    HWND FindAboutBox() { return FindVisibleWindow(program->Id(), L"#32770", kAboutCaption); }

    // Posted, not sent: the box is modal, so the handler returns only once it has closed.
    HWND OpenAboutBox(HWND dialog, UINT command = IDM_ABOUTBOX) {
        PostMessageW(dialog, WM_SYSCOMMAND, command, 0);
        HWND about = nullptr;
        WaitUntil([&] { return (about = FindAboutBox()) != nullptr; }, 10000);
        return about;
    }

    void ExpectNoWritesSince(size_t mark) {
        const std::vector<Sequence> sequences = SequencesSince(mark);
        for (size_t i = 0; i < sequences.size(); ++i) EXPECT_FALSE(WritesRegister(sequences[i])) << "sequence " << i;
    }
};

}  // namespace

TEST_F(AboutBoxTest, ShowsTheIconTheNameAndTheReleaseDate) {
    HWND dialog = StartCountingDown(100);
    ASSERT_TRUE(dialog);
    HWND about = OpenAboutBox(dialog);
    ASSERT_TRUE(about);
    EXPECT_EQ(GetWindow(about, GW_OWNER), dialog);
    EXPECT_FALSE(IsWindowEnabled(dialog)) << "the main dialog stays usable behind a modal box";

    const std::vector<HWND> children = ChildWindows(about);
    ASSERT_EQ(children.size(), 4u);
    const LONG iconStyle = GetWindowLongW(children[0], GWL_STYLE);
    EXPECT_EQ(ClassName(children[0]), L"Static");
    EXPECT_EQ(iconStyle & SS_TYPEMASK, SS_ICON);

    EXPECT_EQ(ClassName(children[1]), L"Static");
    EXPECT_EQ(WindowText(children[1]), L"Tarrow_WDT_Utility, Version 1.0 x64");
    EXPECT_TRUE(GetWindowLongW(children[1], GWL_STYLE) & SS_NOPREFIX) << "an ampersand in the name would vanish";

    EXPECT_EQ(ClassName(children[2]), L"Static");
    EXPECT_EQ(WindowText(children[2]), L"Released 2018/02/12");

    EXPECT_EQ(ClassName(children[3]), L"Button");
    EXPECT_EQ(WindowText(children[3]), L"OK");
    EXPECT_EQ(GetDlgCtrlID(children[3]), IDOK);
    EXPECT_EQ(GetWindowLongW(children[3], GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);

    // The icon control shows icon 128, the program's own icon.
    WindowProbeReport report;
    ASSERT_TRUE(ProbeWindow(about, report)) << "no answer from the probe inside the program";
    EXPECT_NE(report.applicationIcon, 0u);
    EXPECT_EQ(report.iconControlIcon, report.applicationIcon);
}

namespace {

struct AboutClose {
    const char *name;
    std::function<void(HWND about)> close;
};

std::ostream &operator<<(std::ostream &os, const AboutClose &c) { return os << c.name; }

const AboutClose kAboutCloses[] = {
    {"OkButton", [](HWND about) { ClickButton(about, IDOK); }},
    {"EnterKey", [](HWND about) { PressKey(about, IDOK, VK_RETURN); }},
    {"EscapeKey", [](HWND about) { PressKey(about, IDOK, VK_ESCAPE); }},
    {"CloseBox", [](HWND about) { PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

class AboutBoxCloseTest : public AboutBoxTest, public ::testing::WithParamInterface<AboutClose> {};

}  // namespace

TEST_P(AboutBoxCloseTest, ClosesWhilePollingGoesOn) {
    HWND dialog = StartCountingDown(100);
    ASSERT_TRUE(dialog);
    const size_t mark = TraceMark();
    HWND about = OpenAboutBox(dialog);
    ASSERT_TRUE(about);

    board->Advance(5000);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"95")) << "no polling behind the About box";
    EXPECT_FALSE(IsWindowEnabled(dialog));

    GetParam().close(about);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 10000)) << "the About box is still open";
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(dialog) != FALSE; }, 10000));
    EXPECT_EQ(program->Wait(0), static_cast<DWORD>(STILL_ACTIVE)) << "closing the About box ended the program";

    board->Advance(5000);
    EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"90")) << "no polling after the About box";
    // The box itself changes nothing on the chip, and the buttons work again.
    ExpectNoWritesSince(mark);
    ClickButton(dialog, IDC_BUTTON_CLEAR_STATUS);
    EXPECT_EQ(ControlText(dialog, IDC_EDIT_MESSAGE), L"Clear Status Success.");
}

INSTANTIATE_TEST_SUITE_P(Closes, AboutBoxCloseTest, ::testing::ValuesIn(kAboutCloses),
                         [](const ::testing::TestParamInfo<AboutClose> &info) { return info.param.name; });

namespace {

struct SystemCommand {
    const char *name;
    UINT command;
    bool opensAbout;
};

std::ostream &operator<<(std::ostream &os, const SystemCommand &c) { return os << c.name; }

const SystemCommand kCommands[] = {
    {"About", IDM_ABOUTBOX, true},
    // The system keeps its own information in the low four bits.
    {"AboutWithSystemBits", IDM_ABOUTBOX | 0x3, true},
    {"NeighbouringCommand", 0x30, false},
};

class AboutCommandTest : public AboutBoxTest, public ::testing::WithParamInterface<SystemCommand> {};

}  // namespace

TEST_P(AboutCommandTest, OnlyTheAboutCommandOpensTheBox) {
    HWND dialog = StartCountingDown(100);
    ASSERT_TRUE(dialog);
    PostMessageW(dialog, WM_SYSCOMMAND, GetParam().command, 0);

    if (GetParam().opensAbout) {
        EXPECT_TRUE(WaitUntil([&] { return FindAboutBox() != nullptr; }, 10000));
    } else {
        // Two ticks' time for a box to appear.
        Sleep(1000);
        for (HWND window : TopLevelWindows(program->Id()))
            EXPECT_TRUE(window == dialog || !IsWindowVisible(window)) << "a window appeared";
        EXPECT_TRUE(IsWindowEnabled(dialog));
        board->Advance(5000);
        EXPECT_TRUE(WaitForText(dialog, IDC_EDIT_COUNTER, L"95"));
    }
    EXPECT_EQ(program->Wait(0), static_cast<DWORD>(STILL_ACTIVE));
}

INSTANTIATE_TEST_SUITE_P(Commands, AboutCommandTest, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<SystemCommand> &info) { return info.param.name; });
