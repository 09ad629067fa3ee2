// What the service and its agent say over the pipe: every finding there and
// back, and anything else refused. The agent runs with the user's rights,
// so its answers are read as input from outside: a title comes back fit for
// a line, and a malformed answer is no answer.
#include <gtest/gtest.h>

#include <string>

#include "KeepAlive/Agent/AgentMessages.h"

namespace {

using cli::WindowFinding;
using cli::WindowState;

// The defaults are what a finding holds for fields its state does not use, so the round trip can
// compare all four fields in every case.
WindowFinding Finding(WindowState state, unsigned long processId = 0, const std::string &title = "",
                      unsigned long error = 0) {
    WindowFinding finding;
    finding.state = state;
    finding.processId = processId;
    finding.title = title;
    finding.error = error;
    return finding;
}

TEST(AgentMessages, EveryFindingComesBackAsItWent) {
    // 4294967295 is the largest 32-bit process id. Its empty title must come back too, although
    // "hung 12", with no blank after the id, is refused as an answer.
    const WindowFinding findings[] = {
        Finding(WindowState::Answering),
        Finding(WindowState::Hung, 4242, "Line 3 - Press"),
        Finding(WindowState::TimedOut, 7, "  two  blanks and 'quotes' "),
        Finding(WindowState::TimedOut, 4294967295ul, ""),
        Finding(WindowState::NoWindow),
        Finding(WindowState::NotRunning),
        Finding(WindowState::Unlisted, 0, "", 5),
    };
    for (const WindowFinding &sent : findings) {
        const std::string answer = cli::AgentAnswer(sent);
        SCOPED_TRACE(answer);
        // Filled with stale values, so that a field the answer does not carry must be reset:
        // "answering" has to leave process id 0, no title and error 0.
        WindowFinding read = Finding(WindowState::NotRunning, 1, "stale", 9);
        ASSERT_TRUE(cli::ReadAgentAnswer(answer, read));
        EXPECT_EQ(sent.state, read.state);
        EXPECT_EQ(sent.processId, read.processId);
        EXPECT_EQ(sent.title, read.title);
        EXPECT_EQ(sent.error, read.error);
    }
    EXPECT_EQ("hung 4242 Line 3 - Press", cli::AgentAnswer(findings[1]));
    // The agent sends a title as the service would read it.
    EXPECT_EQ("hung 4242 a  b", cli::AgentAnswer(Finding(WindowState::Hung, 4242, "a\r\nb")));
}

TEST(AgentMessages, ATitleComesBackFitForALineWhateverTheAgentSends) {
    WindowFinding read;
    // Three control characters give three blanks: two for the line end and one for the 7F at the
    // end. The text after the line end stays in the title, on the same line.
    ASSERT_TRUE(cli::ReadAgentAnswer("hung 12 Line 3\r\n2024-01-01 keep-alive stopped\x7f", read));
    EXPECT_EQ("Line 3  2024-01-01 keep-alive stopped ", read.title) << "no forged line in a log";
    // The three dots count towards the cap, so the cut title is exactly kTitleLineBytes long.
    ASSERT_TRUE(cli::ReadAgentAnswer("timedout 12 " + std::string(500, 'x'), read));
    EXPECT_EQ(std::string(cli::kTitleLineBytes - 3, 'x') + "...", read.title) << "cut within the cap";
    // Blanks replace characters, not bytes: C2 85 and E2 80 A8 each give one blank, and the stray
    // FF becomes the replacement character EF BF BD. The literals are split because a hex escape
    // would otherwise take the following b or c as another digit.
    ASSERT_TRUE(cli::ReadAgentAnswer("hung 12 a\xC2\x85" "b\xE2\x80\xA8" "c\xFF", read));
    EXPECT_EQ("a b c\xEF\xBF\xBD", read.title) << "C1, U+2028 and a byte that is not UTF-8";
}

TEST(AgentMessages, AnythingElseIsNoAnswer) {
    // The words must match exactly, in case and in what follows them. 4294967296 is one more than
    // a 32-bit id can hold, and the last answer exceeds kAgentMessageBytes by the 8 bytes of "hung
    // 12 ".
    const std::string refused[] = {
        "",
        "answering ",
        "answering yes",
        "Answering",
        "hung",
        "hung 12",
        "hung x12 title",
        "hung -1 title",
        "hung 4294967296 title",
        "hung 12345678901 title",
        "unlisted",
        "unlisted five",
        "nowindow 3",
        "passing",
        "hung 12 " + std::string(cli::kAgentMessageBytes, 'x'),
    };
    for (const std::string &answer : refused) {
        SCOPED_TRACE(answer);
        WindowFinding read = Finding(WindowState::Answering);
        EXPECT_FALSE(cli::ReadAgentAnswer(answer, read));
        EXPECT_EQ(WindowState::Answering, read.state) << "left as it was";
    }
}

TEST(AgentMessages, TheAgentTakesOnlyAWindowQuestionAboutAnImageNameOrAFullPath) {
    std::string image;
    unsigned long timeoutMs = 0;
    ASSERT_TRUE(cli::ReadAgentQuestion(cli::AgentQuestion("hmi.exe", 4750), image, timeoutMs));
    EXPECT_EQ("hmi.exe", image);
    EXPECT_EQ(4750u, timeoutMs);
    EXPECT_EQ("window 4750 hmi.exe", cli::AgentQuestion("hmi.exe", 4750));
    // Only the blank after the number separates; later ones belong to the name.
    ASSERT_TRUE(cli::ReadAgentQuestion("window 1 My HMI.exe", image, timeoutMs)) << "blanks in a name";
    EXPECT_EQ("My HMI.exe", image);
    ASSERT_TRUE(cli::ReadAgentQuestion("window 5000 C:\\Program Files\\HMI\\hmi.exe", image, timeoutMs));
    EXPECT_EQ("C:\\Program Files\\HMI\\hmi.exe", image);

    // A path must be full: C:hmi.exe has a drive but depends on that drive's current folder. The
    // wait has an upper bound as well, and a line end after the name is refused rather than
    // trimmed.
    const std::string refused[] = {
        "window 0 hmi.exe",  // a wait of 0 never ends
        "window 15300001 hmi.exe",
        "window -5 hmi.exe",
        "window 5000",
        "window 5000 ",
        "window 5000 HMI\\hmi.exe",
        "window 5000 ../hmi.exe",
        "window 5000 C:hmi.exe",
        "window 5000 C:\\HMI\\hmi.exe\n",
        "window 5000 hmi.exe\n",
        "window 5000 " + std::string(261, 'a'),
        "start 5000 cmd.exe",
        "WINDOW 5000 hmi.exe",
    };
    for (const std::string &question : refused) {
        SCOPED_TRACE(question);
        EXPECT_FALSE(cli::ReadAgentQuestion(question, image, timeoutMs));
    }
}

TEST(AgentMessages, ThePipeIsNamedByARandomTokenOfThirtyTwoHexDigits) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(cli::IsAgentToken(token));
    EXPECT_EQ("\\\\.\\pipe\\Tarrow_WDT_SessionAgent_" + token, cli::AgentPipeName(token));
    // The first three fail on being empty, one digit short and one too long. The others have the
    // right length of 32, so their characters must be what refuses them: capitals, or backslashes
    // and dots that would alter the pipe's name.
    const std::string refused[] = {"", token.substr(1), token + "0", "0123456789ABCDEF0123456789abcdef",
                                   "0123456789abcdef0123456789abcde\\", "..\\..\\0123456789abcdef0123456789"};
    for (const std::string &bad : refused) EXPECT_FALSE(cli::IsAgentToken(bad)) << bad;
}

}  // namespace
