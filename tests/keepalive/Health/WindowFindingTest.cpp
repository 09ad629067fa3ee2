// Why a window check fails, in the words an operator reads in the events,
// the records and `status`.
#include <gtest/gtest.h>

#include <string>

#include "KeepAlive/Health/WindowFinding.h"

namespace {

using cli::WindowFinding;
using cli::WindowState;

struct Words {
    WindowState state;
    const char *reason;  // empty: passing
};

TEST(WindowFinding, EachFindingHasItsReason) {
    const Words cases[] = {
        {WindowState::Answering, ""},
        // Windows calls it hung after 5 s without a message, whatever the wait.
        {WindowState::Hung, "window 'Line 3' of hmi.exe (pid 4242) has not responded for 5 s"},
        {WindowState::TimedOut, "window 'Line 3' of hmi.exe (pid 4242) has not responded for 2 s"},
        {WindowState::NoWindow, "hmi.exe has no window"},
        {WindowState::NotRunning, "hmi.exe is not running"},
        {WindowState::Unlisted, "the windows of hmi.exe cannot be listed (Windows error 5)"},
    };
    for (const Words &c : cases) {
        SCOPED_TRACE(c.reason);
        WindowFinding finding;
        finding.state = c.state;
        finding.processId = 4242;
        finding.title = "Line 3";
        finding.error = 5;
        const cli::CheckResult result = cli::WindowCheckResult("hmi.exe", finding, 2);
        EXPECT_EQ(*c.reason ? cli::CheckVerdict::Failing : cli::CheckVerdict::Passing, result.verdict);
        EXPECT_EQ(c.reason, result.reason);
    }
    EXPECT_EQ("the session agent did not answer for the windows of hmi.exe within 3 s", cli::AgentNoAnswerText("hmi.exe", 3));
    EXPECT_EQ("the session agent for the windows of hmi.exe could not start: Windows error 2",
              cli::AgentNotStartedText("hmi.exe", "Windows error 2"));
}

// The title is the program's to choose: it stays one line, inside its quotes.
TEST(WindowFinding, ATitleIsOneLineInItsQuotesAndCutAtACharactersEdge) {
    const struct {
        std::string title;
        std::string shown;
    } cases[] = {
        {"a\rb\nc\td", "a b c d"},
        {std::string(cli::kTitleLineBytes, 'x'), std::string(cli::kTitleLineBytes, 'x')},
        // A two-byte character across the edge goes whole.
        {std::string(cli::kTitleLineBytes - 4, 'x') + "\xC3\xA9" + "yyy",
         std::string(cli::kTitleLineBytes - 4, 'x') + "..."},
        {"Fen\xC3\xAAtre", "Fen\xC3\xAAtre"},
        {"Main' of hmi.exe answers.\xE2\x80\xA8" "All checks pass ('x",
         "Main\\' of hmi.exe answers. All checks pass (\\'x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ("window '" + c.shown + "' of hmi.exe (pid 7) has not responded for 5 s",
                  cli::WindowNotRespondingText(c.title, "hmi.exe", 7, 5));
}

}  // namespace
