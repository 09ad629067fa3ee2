// The look at a program's windows that the console keep-alive makes itself
// and the agent makes for the service: real windows of the window helper on
// the test display, under an image name of the case's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "CaseFolder.h"
#include "KeepAlive/Session/WindowSurvey.h"
#include "WindowApplication.h"

namespace {

using testsupport::WindowApplication;

class WindowSurvey : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<testsupport::CaseFolder>(testsupport::CurrentTestFolderName());
        program = testsupport::PlaceWindowHelper(folder->Path(), kImage);
    }
    cli::WindowFinding Survey(unsigned long timeoutMs = 2000) { return cli::SurveyWindows(kImage, timeoutMs); }

    static constexpr const wchar_t *kImage = L"Survey_App.exe";
    std::unique_ptr<testsupport::CaseFolder> folder;
    std::wstring program;
};

TEST_F(WindowSurvey, ProgramsWithoutAWindowArePassedOverUntilNoneHasOne) {
    EXPECT_EQ(cli::WindowState::NotRunning, Survey().state);
    {
        WindowApplication windowless(program, L"");
        ASSERT_TRUE(windowless.Process().Started());
        Sleep(200);
        EXPECT_EQ(cli::WindowState::NoWindow, Survey().state);
        // Another process of the same program with its window: the windowless one is passed over.
        WindowApplication shown(program, L"Line 3");
        ASSERT_TRUE(shown.WaitForWindow());
        EXPECT_EQ(cli::WindowState::Answering, cli::SurveyWindows(L"survey_app.EXE", 2000).state)
            << "image names compare without case";
    }
    EXPECT_EQ(cli::WindowState::NotRunning, Survey().state);
}

// A window that stops taking messages fails within the wait, named with its
// process and title, long before Windows itself would call it hung; once it
// takes messages again it answers.
TEST_F(WindowSurvey, AWindowThatStopsTakingMessagesFailsWithinTheWaitAndAnswersAgainAfter) {
    WindowApplication application(program, L"Line 3\nPress");
    ASSERT_TRUE(application.WaitForWindow());
    EXPECT_EQ(cli::WindowState::Answering, Survey().state);

    ASSERT_TRUE(application.Hang());
    const ULONGLONG start = GetTickCount64();
    const cli::WindowFinding finding = Survey(700);
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_EQ(cli::WindowState::TimedOut, finding.state);
    EXPECT_GE(took + 20, 700u);
    EXPECT_LT(took, 1200u) << "the wait is for all the windows together";
    EXPECT_EQ(application.Id(), finding.processId);
    EXPECT_EQ("Line 3\nPress", finding.title) << "as the window has it; made fit for a line where it is said";
    EXPECT_EQ("window 'Line 3 Press' of survey_app.exe (pid " + std::to_string(application.Id()) +
                  ") has not responded for 1 s",
              cli::WindowCheckResult("survey_app.exe", finding, 1).reason);

    application.Answer();
    EXPECT_EQ(cli::WindowState::Answering, Survey().state);
}

// The survey kept round after round, as the keep-alive and the agent keep
// it, remembers the processes it met: a program started later, or ended,
// is seen all the same.
TEST_F(WindowSurvey, AKeptSurveySeesProgramsThatStartAndEndBetweenLooks) {
    cli::WindowSurvey survey;
    std::unique_ptr<WindowApplication> first(new WindowApplication(program, L"First"));
    ASSERT_TRUE(first->WaitForWindow());
    EXPECT_EQ(cli::WindowState::Answering, survey.Look(kImage, 2000).state);

    WindowApplication second(program, L"Second");
    ASSERT_TRUE(second.WaitForWindow());
    ASSERT_TRUE(second.Hang());
    cli::WindowFinding finding = survey.Look(kImage, 500);
    EXPECT_EQ(cli::WindowState::TimedOut, finding.state);
    EXPECT_EQ(second.Id(), finding.processId);
    EXPECT_EQ("Second", finding.title);
    second.Answer();

    first.reset();
    EXPECT_EQ(cli::WindowState::Answering, survey.Look(kImage, 2000).state);
    second.Process().Kill();
    ASSERT_TRUE(second.Process().WaitForExit(10000));
    EXPECT_EQ(cli::WindowState::NotRunning, survey.Look(kImage, 2000).state);
    WindowApplication windowless(program, L"");
    Sleep(200);
    EXPECT_EQ(cli::WindowState::NoWindow, survey.Look(kImage, 2000).state);
}

}  // namespace
