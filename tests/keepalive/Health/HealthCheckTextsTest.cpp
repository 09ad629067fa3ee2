// Why each health check fails, in words, and the program a check command names.
#include <gtest/gtest.h>

#include <utility>

#include "KeepAlive/Health/HealthCheckTexts.h"

namespace {

// Pins the exact wording an operator reads, including how the exit code is printed: 1 appears in
// decimal, while 0xC0000005, a Windows exception status, is expected in hex, where it can be
// recognised.
TEST(HealthCheckTexts, WhyEachCheckFails) {
    EXPECT_EQ("process hmi.exe not running", cli::ProcessNotRunningText("hmi.exe"));
    EXPECT_EQ("heartbeat C:\\app\\alive is 95 s old, largest age 60 s", cli::HeartbeatStaleText("C:\\app\\alive", 95, 60));
    EXPECT_EQ("heartbeat C:\\app\\alive is missing", cli::HeartbeatMissingText("C:\\app\\alive"));
    EXPECT_EQ("command \"check.cmd\" exited with 1", cli::CommandFailedText("check.cmd", 1));
    EXPECT_EQ("command \"x\" exited with 0xC0000005", cli::CommandFailedText("x", 0xC0000005ul));
    EXPECT_EQ("command \"x\" did not end within 5 s and was ended", cli::CommandTimedOutText("x", 5));
    EXPECT_EQ("command \"x y\" could not start: program x not found", cli::CommandNotStartedText("x y", "program x not found"));
    EXPECT_EQ("free memory 150 MB, below 200 MB", cli::MemoryLowText(150, 200));
}

// The program is the first word after any leading spaces. A leading quote makes it run to the
// closing quote, spaces included, and both quotes are dropped; with no closing quote the rest of
// the text is taken. Empty or blank commands give an empty name.
TEST(HealthCheckTexts, TheProgramACommandNames) {
    const std::pair<const char *, const char *> cases[] = {
        {"ping.exe -n 1 host", "ping.exe"},
        {"  cmd /c exit 1", "cmd"},
        {"\"C:\\Program Files\\app\\check.exe\" --quick", "C:\\Program Files\\app\\check.exe"},
        {"\"unterminated", "unterminated"},
        {"C:\\Program Files\\app.exe", "C:\\Program"},  // unquoted: as far as the first space, never more
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(c.second, cli::CommandProgram(c.first)) << c.first;
}

}  // namespace
