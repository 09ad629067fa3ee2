// `selftest --reset` over the keep-alive's seams (board, clock, journal):
// proves on site that the watchdog resets the machine. It records the
// self-test as the last health, so that the start after the reset tells it
// from a failure, arms the watchdog for kSelfTestSeconds and feeds it no
// more. On a board whose reset is wired the machine restarts there. Still
// running after kSelfTestWaitMs (or kSelfTestResetGraceMs after the
// time-out status shows the watchdog fired), it says why, writes counter 0
// and marks the record failed, so that a later reset is not taken for the
// self-test's.
#pragma once

#include <functional>
#include <string>

#include "KeepAlive/Core/Board.h"
#include "KeepAlive/Core/Journal.h"
#include "KeepAlive/Time/Clock.h"

namespace cli {

// The time-out status seen this long while the machine still runs: its reset did not come.
const unsigned long long kSelfTestResetGraceMs = 3000;
const unsigned long long kSelfTestPollMs = 1000;

struct SelfTestSeams {
    Board &board;
    Clock &clock;  // a stop (Ctrl+C) ends the wait: the watchdog is disabled again
    Journal &journal;
    std::function<void(const std::string &)> say;       // progress, for standard output
    std::function<void(const std::string &)> complain;  // a refusal or failure, for standard error
};

class SelfTest {
public:
    explicit SelfTest(const SelfTestSeams &seams) : m_seams(seams) {}

    // Before anything is written: a chip answers, and its time-out status is
    // clear (set, it would hide the test's own). The exit status: success to
    // go on; otherwise why is said.
    int Check();
    // Records, arms and waits. Returns only when the machine kept running or
    // a stop came: the exit status (1; 3 when no watchdog answers).
    int Run();

private:
    // Counter 0 (tried for a while on a busy bus), the time-out status that
    // the test itself set cleared, the record marked failed; says `why`.
    int GiveUp(const std::string &why, int exitCode, bool clearStatus);

    SelfTestSeams m_seams;
    WallTime m_started = {0, 0};
};

}  // namespace cli
