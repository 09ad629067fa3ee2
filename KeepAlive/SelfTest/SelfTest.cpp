/*
 * Tests whether the watchdog's time-out really resets the machine. Check looks for a known chip
 * and a clear time-out status; Run then records the test, arms the board and waits without feeding
 * it. A working reset ends the process inside that wait and leaves the SelfTest record as the last
 * one written here, so Run has no path that reports success. Once arming has been tried, every way
 * out goes through GiveUp.
 */
#include "KeepAlive/SelfTest/SelfTest.h"

#include "KeepAlive/Core/HealthDecision.h"
#include "KeepAlive/Core/WatchdogAnswers.h"
#include "KeepAlive/Journal/LastHealth.h"
#include "KeepAlive/SelfTest/SelfTestTexts.h"
#include "Tarrow_WDT.h"
#include "ToolBase/Texts/ExitCodes.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

const unsigned long long kLeaveRetryPauseMs = 500;

KeepAlivePlan SelfTestPlan() {
    KeepAlivePlan plan = {};
    plan.requestedSeconds = plan.effectiveSeconds = kSelfTestSeconds;
    plan.unit = kUnitSecond;
    plan.counter = kSelfTestSeconds;
    return plan;
}

}  // namespace

int SelfTest::Check() {
    unsigned id = 0;
    int result = m_seams.board.ReadChipId(id);
    if (result == WDT_SUCCESS && !ChipIdAnswers(id)) result = kResultNoWatchdog;
    bool timedOut = false;
    if (result == WDT_SUCCESS) result = m_seams.board.ReadTimedOut(timedOut);
    if (result != WDT_SUCCESS) {
        m_seams.complain(FailureMessage(result));
        return ExitCodeForFailure(result);
    }
    // A status set beforehand would look to Run like the test's own time-out.
    if (timedOut) {
        m_seams.complain(SelfTestStatusAlreadySetText());
        return kExitFailure;
    }
    return kExitSuccess;
}

int SelfTest::Run() {
    m_started = m_seams.journal.Now();
    // Recorded before arming, because the reset gives no chance to write afterwards; if this
    // fails, the board is left untouched.
    const std::string problem =
        m_seams.journal.WriteHealth({m_started, RecordedHealth::SelfTest, std::string(), m_started, kSelfTestSeconds});
    if (!problem.empty()) {
        m_seams.complain(SelfTestNotRecordedText(problem));
        return kExitFailure;
    }
    const KeepAlivePlan plan = SelfTestPlan();
    int armed = m_seams.board.Arm(plan);
    PlanFinding found = {};
    unsigned counter = 0;
    if (armed == WDT_SUCCESS) armed = m_seams.board.ReadPlan(found);
    if (armed == WDT_SUCCESS) armed = m_seams.board.ReadCounter(counter);
    if (armed == WDT_SUCCESS && !ArmingReadsBack(plan, found, counter)) armed = kResultNoWatchdog;
    // Arming may have failed halfway, with the count already written, so this too goes through
    // GiveUp to put the counter at 0.
    if (armed != WDT_SUCCESS) return GiveUp(FailureMessage(armed), ExitCodeForFailure(armed), false);
    m_seams.say(SelfTestArmedLine());

    const unsigned long long deadline = m_seams.clock.NowMs() + kSelfTestWaitMs;
    bool timedOut = false;
    unsigned long long timedOutAt = 0;
    for (;;) {
        const unsigned long long next = m_seams.clock.NowMs() + kSelfTestPollMs;
        if (!m_seams.clock.WaitUntil(next < deadline ? next : deadline))
            return GiveUp(SelfTestInterruptedText(), kExitFailure, timedOut);
        bool set = false;
        // Once seen, the time-out is kept and not read again. A failed read counts as not set and
        // is tried at the next poll.
        if (!timedOut && m_seams.board.ReadTimedOut(set) == WDT_SUCCESS && set) {
            timedOut = true;
            timedOutAt = m_seams.clock.NowMs();
        }
        const unsigned long long now = m_seams.clock.NowMs();
        // After a time-out the reset gets its grace period, but never beyond the deadline.
        if ((timedOut && now - timedOutAt >= kSelfTestResetGraceMs) || now >= deadline) break;
    }
    if (timedOut) return GiveUp(SelfTestNotWiredText(), kExitFailure, true);
    // Only for the message: an unreadable counter is given as the armed value.
    if (m_seams.board.ReadCounter(counter) != WDT_SUCCESS) counter = plan.counter;
    return GiveUp(SelfTestDidNotCountText(counter), kExitFailure, false);
}

// Writes counter 0 at least once, then again after each 500 ms pause until it works or the retry
// time is over. Pause is used because a stop already signalled would end WaitUntil at once and
// make the loop spin. The failure is recorded even when the board could not be written.
int SelfTest::GiveUp(const std::string &why, int exitCode, bool clearStatus) {
    const unsigned long long deadline = m_seams.clock.NowMs() + kFinalWriteRetryMs;
    int left = m_seams.board.Leave(kUnitSecond, kUnitSecond, 0);
    while (left != WDT_SUCCESS && m_seams.clock.NowMs() < deadline) {
        m_seams.clock.Pause(kLeaveRetryPauseMs);
        left = m_seams.board.Leave(kUnitSecond, kUnitSecond, 0);
    }
    // The test's own time-out, not a reset: left set, the next start would record one.
    if (left == WDT_SUCCESS && clearStatus) m_seams.board.ClearTimedOut();
    const WallTime now = m_seams.journal.Now();
    const std::string problem =
        m_seams.journal.WriteHealth({now, RecordedHealth::SelfTestFailed, why, m_started, 0});
    m_seams.complain(SelfTestLeftLine(left == WDT_SUCCESS, why));
    if (!problem.empty()) m_seams.complain(SelfTestNotMarkedFailedText(problem));
    return exitCode;
}

}  // namespace cli
