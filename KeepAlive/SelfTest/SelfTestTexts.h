// What `selftest --reset` says: its warning and question, its refusals, and
// what it found when the machine kept running. Lines have no line break.
#pragma once

#include <string>

namespace cli {

// The count it arms, in seconds, and how long it waits for the reset after arming.
const unsigned kSelfTestSeconds = 10;
const unsigned long long kSelfTestWaitMs = 40000;

// Said before anything is written: the machine resets within 10 s.
std::string SelfTestWarningText();
// Asked on a terminal when --yes was not given.
std::string SelfTestQuestionText();
// Whether `answer`, as typed, says yes: "yes" or "y", any case, blanks around it.
bool SelfTestConfirmed(const std::string &answer);
std::string SelfTestDeclinedText();

// Refusals: nothing is written to the board.
std::string SelfTestKeepAliveRunningText(unsigned long processId, bool service);
std::string SelfTestNeedsYesText();
// The time-out status is set from an earlier reset that no keep-alive recorded yet.
std::string SelfTestStatusAlreadySetText();
// The self-test record could not be written: its reset would be taken for a failure.
std::string SelfTestNotRecordedText(const std::string &problem);

// Armed: the reset is due.
std::string SelfTestArmedLine();
// What the self-test found when the machine kept running.
std::string SelfTestNotWiredText();
std::string SelfTestDidNotCountText(unsigned counter);
std::string SelfTestInterruptedText();
// The watchdog left disabled (`written`) or not, after one of the findings above.
std::string SelfTestLeftLine(bool written, const std::string &why);
// The self-test record could not be marked failed.
std::string SelfTestNotMarkedFailedText(const std::string &problem);

}  // namespace cli
