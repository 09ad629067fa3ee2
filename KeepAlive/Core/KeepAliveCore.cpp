/*
 * Keeps a hardware watchdog fed for as long as the checks allow it, and leaves a record that can
 * explain a later reset. Arm looks for an earlier time-out, starts the board and decides on a
 * hold; Run then times the rounds, and Leave does the final write. Each Round passes check results
 * through maintenance mode and the repair ladder into RoundFacts, which decide whether the counter
 * is written. The methods share m_lastFeed, m_ladder, m_lastRecord and the owner page copy m_self,
 * so their order within a round matters. Arm must succeed before Run or Round, because the times
 * they compare start there.
 */
#include "KeepAlive/Core/KeepAliveCore.h"

#include "KeepAlive/Core/KeepAliveTexts.h"
#include "KeepAlive/Core/RecoveryTexts.h"
#include "KeepAlive/Core/MaintenanceTexts.h"
#include "KeepAlive/Core/WatchdogAnswers.h"
#include "KeepAlive/Journal/ResetTexts.h"
#include "Tarrow_WDT.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace cli {

namespace {

// Spaces the tries of the last board writes, in Leave and in RestartWindows. With the ten seconds
// the header names, that is about twenty tries, fewer when the calls themselves take long.
const unsigned long long kFinalWriteRetryPauseMs = 500;

}  // namespace

// The plan is held by reference, and the copied seams hold references and raw pointers, so the
// plan and each seam must outlive the core. Both times stay 0 until Arm has written the board.
KeepAliveCore::KeepAliveCore(const KeepAlivePlan &plan, const KeepAliveSeams &seams, const KeepAliveOwner &self)
    : m_plan(plan), m_seams(seams), m_self(self), m_start(0), m_lastFeed(0), m_refreshFailed(false) {}

// Leave calls this again after a failure, so it keeps no state and picks the same write each time.
// A shutdown count wins over disableOnExit.
int KeepAliveCore::WriteOnTheWayOut(bool shutdown) {
    // Counter 0 stops the count in either unit: the unit stays.
    if (shutdown && m_plan.shutdownCounter)
        return m_seams.board.Leave(m_plan.unit, m_plan.shutdownUnit, m_plan.shutdownCounter);
    // A shutdown with no count of its own switches the board off even without disableOnExit;
    // otherwise it could run out while Windows is still closing down.
    if (shutdown || m_plan.disableOnExit) return m_seams.board.Leave(m_plan.unit, m_plan.unit, 0);
    // A plain stop without disableOnExit writes nothing, so the board goes on counting from the
    // last feed. Success here means there was nothing to do, which also ends the retry loop in
    // Leave at once.
    return WDT_SUCCESS;
}

// Any failed read returns before m_resetNoticed is set, so the next try of Arm begins again with
// the chip's ID. Once the bit has been read, later calls go straight to the recording that is
// still open.
int KeepAliveCore::NoticeReset() {
    if (!m_resetNoticed) {
        // Without the chip the status register reads 0xFF: its time-out bit
        // would tell of a reset that never happened.
        unsigned id = 0;
        const int chip = m_seams.board.ReadChipId(id);
        if (chip != WDT_SUCCESS) return chip;
        if (!ChipIdAnswers(id)) return kResultNoWatchdog;
        bool timedOut = false;
        const int read = m_seams.board.ReadTimedOut(timedOut);
        if (read != WDT_SUCCESS) return read;
        // Set before anything is said: when arming fails further on and is tried again, the same
        // reset is not reported a second time.
        m_resetNoticed = true;
        if (timedOut) {
            NoteTimedOut();
        } else if (m_seams.metrics) {
            // No reset to tell of, but the metrics still need the counts of earlier ones. A
            // missing or unknown history leaves the base as it is.
            const HistoryRead history = ReadHistory();
            if (history.read == RecordRead::Found) NoteResets(m_metricsBase, history.history);
        }
    }
    // Its failure does not stop the arming: a disk that cannot be written must not leave the
    // machine without a watchdog. The rounds call it again.
    KeepResetRecord();
    return WDT_SUCCESS;
}

// Turns the set status bit into an entry held in m_reset, with two open tasks: record it, then
// clear the bit. KeepResetRecord carries them out.
void KeepAliveCore::NoteTimedOut() {
    // Read now: the start's own record replaces it right after arming.
    LastHealth last = {};
    const RecordRead health = m_seams.journal.ReadHealth(last);
    // A missing record and an unreadable one give different reasons, since the second may well
    // have held the cause. The kind below treats both alike, as no record.
    const std::string reason = health == RecordRead::Found     ? ResetReason(&last)
                               : health == RecordRead::Missing ? ResetReason(nullptr)
                                                               : UnreadableRecordReason();
    const ResetKind kind = ResetKindFor(health == RecordRead::Found ? &last : nullptr);
    m_reset = {m_seams.journal.Now(), reason, m_seams.journal.BootTime(), kind};
    m_resetToRecord = m_resetToClear = true;
    const HistoryRead history = ReadHistory();
    // The boot time tells one reset from another, because the bit can outlive several starts in
    // one boot. Here m_resetToClear stays set, so KeepResetRecord skips the recording and just
    // tries the clearing again.
    if (history.read == RecordRead::Found && NoticedInBoot(history.history, m_reset.boot)) {
        // An earlier start in this boot recorded and said it, then could not clear the bit.
        m_resetToRecord = false;
        NoteResets(m_metricsBase, history.history);
        return;
    }
    // Said before it is recorded: a start that dies in between says it again rather than never.
    if (kind == ResetKind::SelfTest) m_seams.events.Report(KeepAliveEvent::SelfTestReset, SelfTestResetLine(reason));
    else m_seams.events.Report(KeepAliveEvent::WatchdogReset, PreviousRestartLine(reason));
}

// Works through the two flags in order, and an early return leaves both set for the next round.
// With neither set it touches neither the disk nor the board.
void KeepAliveCore::KeepResetRecord() {
    if (m_resetToRecord) {
        const HistoryRead read = ReadHistory();
        // Unknown must not go on as an empty history: the write below would replace all earlier
        // entries with this one. Missing may go on, as there is nothing to lose.
        if (read.read == RecordRead::Unknown) return SayResetNotRecorded(read.problem);
        ResetHistory history = read.history;
        // Asked again although NoteTimedOut did so: the history may have been unreadable then and
        // readable now, with this boot's entry already in it.
        if (!NoticedInBoot(history, m_reset.boot)) {
            AddReset(history, m_reset);
            const std::string problem = m_seams.journal.WriteHistory(history);
            if (!problem.empty()) return SayResetNotRecorded(problem);
        }
        // Reached after a write that worked and also when the entry was there already; in both
        // cases the bit is no longer needed as evidence.
        m_resetToRecord = false;
        NoteResets(m_metricsBase, history);
    }
    // Only once the entry is on the disk: the bit is all that tells of the reset until then.
    if (m_resetToClear && !m_resetToRecord && m_seams.board.ClearTimedOut() == WDT_SUCCESS) m_resetToClear = false;
}

HistoryRead KeepAliveCore::ReadHistory() {
    const HistoryRead read = m_seams.journal.ReadHistory();
    // The problem text has two meanings. With Found or Missing it names a copy moved aside and is
    // said here; with Unknown it is the reason for the failure, which the caller gets and reports
    // in its own way.
    if (read.read != RecordRead::Unknown && !read.problem.empty())
        m_seams.events.Report(KeepAliveEvent::HistoryMovedAside, HistoryMovedAsideLine(read.problem));
    return read;
}

void KeepAliveCore::SayResetNotRecorded(const std::string &problem) {
    SayFirstProblem(problem, m_resetProblemSaid, KeepAliveEvent::ResetNotRecorded, ResetNotRecordedLine);
}

// Takes the time left in milliseconds and stores whole seconds, rounded up: 1 ms becomes 1, 1000
// ms stays 1, 1001 ms becomes 2, and 0 stays 0. A board still counting is therefore never recorded
// with nothing left.
void KeepAliveCore::WriteLastHealth(RecordedHealth health, const std::string &failure, unsigned long long boardLeftMs) {
    const WallTime now = m_seams.journal.Now();
    LastHealth record = {now, health, failure, now, (boardLeftMs + 999) / 1000};
    // A refresh that works again while a check still fails: it fails since then.
    if (m_recorded && m_lastRecord.health == health) record.since = m_lastRecord.since;
    WriteLastHealth(record);
}

void KeepAliveCore::WriteLastHealth(const LastHealth &record) {
    // Remembered before the write and whatever its result, so the next record carries the right
    // start time even when the disk refused this one.
    m_lastRecord = record;
    m_recorded = true;
    SayJournalProblem(m_seams.journal.WriteHealth(record));
}

void KeepAliveCore::SayJournalProblem(const std::string &problem) {
    SayFirstProblem(problem, m_recordProblemSaid, KeepAliveEvent::RecordsUnavailable, RecordsUnavailableLine);
}

// The caller's flag is set at the first problem and not reset here, so an output that fails,
// recovers and fails again is said once a run.
void KeepAliveCore::SayFirstProblem(const std::string &problem, bool &said, KeepAliveEvent event,
                                    std::string (*line)(const std::string &)) {
    if (problem.empty() || said) return;
    said = true;
    m_seams.events.Report(event, line(problem));
}

// Null arguments have a meaning: without checks no verdicts are published, as after arming and on
// leaving, and without found the plan is read from the board here.
void KeepAliveCore::PublishMetrics(bool running, const ChecksOutcome *checks, const PlanFinding *found) {
    if (!m_seams.metrics) return;
    PlanFinding plan = found ? *found : PlanFinding{};
    unsigned counter = 0;
    bool timedOut = false;
    // All the reads must work, or the whole board reading is left out: a mix of fresh values and
    // initial zeros would look like a real state.
    const bool up = (found || m_seams.board.ReadPlan(plan) == WDT_SUCCESS) &&
                    m_seams.board.ReadCounter(counter) == WDT_SUCCESS &&
                    m_seams.board.ReadTimedOut(timedOut) == WDT_SUCCESS;
    const BoardReading board = {plan.active, plan.unit, counter, timedOut};
    KeepAliveReading self;
    self.running = running;
    self.healthy = m_self.healthy;
    self.timeoutSeconds = m_plan.effectiveSeconds;
    self.held = m_hold.held;
    self.paused = m_pause.paused;
    self.pausedUntilUnix = m_pause.until.unixSeconds;
    MetricsSnapshot metrics = WithReadings(m_metricsBase, up ? &board : nullptr, self);
    if (checks) {
        // The checks do not change during a run: asked once.
        if (m_checkNames.empty()) m_checkNames = m_seams.checks.Names();
        // Names and verdicts are matched by index, and the shorter list sets the end, so a verdict
        // without a name is dropped and neither list is read past its end.
        for (size_t i = 0; i < m_checkNames.size() && i < checks->passing.size(); ++i)
            metrics.checks.push_back({m_checkNames[i].kind, m_checkNames[i].target, checks->passing[i]});
    }
    metrics.refreshFailuresKnown = true;
    metrics.refreshFailures = m_refreshFailures;
    // Without a repairer the counts below are 0 because nothing could be tried, so they are marked
    // as not known.
    metrics.repairsKnown = m_seams.repairer != nullptr;
    metrics.repairsWorked = m_repairsWorked;
    metrics.repairsFailed = m_repairsFailed;
    SayFirstProblem(m_seams.metrics->Publish(metrics), m_metricsProblemSaid, KeepAliveEvent::MetricsUnavailable,
                    MetricsUnavailableLine);
}

// An earlier reset is looked at first, while the health record of the run before is still there;
// the steps after the read-back assume a board that is really counting. A failure returns before
// m_start, the owner page or the record is touched, so the call can be repeated.
int KeepAliveCore::Arm() {
    const int noticed = NoticeReset();
    if (noticed != WDT_SUCCESS) return noticed;
    const unsigned long long armStart = m_seams.clock.NowMs();
    const int result = m_seams.board.Arm(m_plan);
    if (result != WDT_SUCCESS) return result;
    const int answered = ReadBackArming();
    if (answered != WDT_SUCCESS) return answered;
    NoteWrite(armStart);
    // NoteWrite has just set m_lastFeed to the end of arming. The startup grace and the first
    // round's delay both count from this moment.
    m_start = m_lastFeed;
    m_self.startTick = m_start;
    m_self.lastRoundTick = 0;
    m_self.staleAfterSeconds = StaleAfterSeconds(m_plan);
    SetOwnerText(m_self.waitingFor, "");
    m_seams.owner.Update(m_self);
    m_seams.events.Report(KeepAliveEvent::Started, KeepAliveStartedLine(m_plan, m_self.processId, m_self.service));
    // Comes after the arming, so a hold never keeps the board from being armed; it changes how
    // later rounds treat a failing check.
    DecideHold();
    // A record from an earlier run would give a later reset the wrong reason.
    WriteLastHealth(RecordedHealth::Passing, std::string(), BoardLeftMs(m_plan, 0));
    PublishMetrics(true, nullptr, nullptr);
    return WDT_SUCCESS;
}

// The counter is read only once the plan could be read. A read error is returned as it is, unlike
// in ReadBackRefresh, because nothing has yet shown that this board works.
int KeepAliveCore::ReadBackArming() {
    PlanFinding found = {};
    unsigned counter = 0;
    int read = m_seams.board.ReadPlan(found);
    if (read == WDT_SUCCESS) read = m_seams.board.ReadCounter(counter);
    if (read != WDT_SUCCESS) return read;
    return ArmingReadsBack(m_plan, found, counter) ? WDT_SUCCESS : kResultNoWatchdog;
}

int KeepAliveCore::ReadBackRefresh() {
    unsigned counter = 0;
    // A read that fails tells nothing of the write, which went through.
    if (m_seams.board.ReadCounter(counter) != WDT_SUCCESS) return WDT_SUCCESS;
    return RefreshReadsBack(m_plan, counter) ? WDT_SUCCESS : kResultNoWatchdog;
}

void KeepAliveCore::SayFailedWait() {
    const unsigned long error = m_seams.clock.TakeWaitError();
    if (!error || m_failedWaitSaid) return;
    m_failedWaitSaid = true;
    m_seams.events.Report(KeepAliveEvent::WaitFailed, WaitFailedLine(error));
}

// Only the first failure is reported and shown as waitingFor; a different error in a later try
// changes neither. Arm clears the text itself when it succeeds.
bool KeepAliveCore::ArmWhenReady() {
    int result = Arm();
    if (result == WDT_SUCCESS) return true;
    m_seams.events.Report(KeepAliveEvent::WaitingForBoard, WaitingForBoardLine(result));
    SetOwnerText(m_self.waitingFor, FailureMessage(result));
    m_seams.owner.Update(m_self);
    while (result != WDT_SUCCESS) {
        // The wait counts from now, so a slow try does not shorten the pause before the next one.
        // Each try runs the whole of Arm again, including the look for an earlier reset.
        if (!m_seams.clock.WaitUntil(m_seams.clock.NowMs() + kArmRetryMs)) return false;
        SayFailedWait();
        result = Arm();
    }
    return true;
}

void KeepAliveCore::Run() {
    unsigned long long roundStart = m_start;
    for (;;) {
        // The delay counts from the start of the last round, not its end, so slow checks do not
        // stretch the interval. With a delay of 5000 ms, a round begun at 10000 that takes 3000 is
        // followed by one at 15000, after a wait of 2000.
        switch (m_seams.clock.WaitForRound(roundStart + NextRoundDelayMs(m_plan, m_refreshFailed))) {
        case Clock::Woken::Stop: return;
        // A pause may come while a check fails and the board is close to
        // running out: its round feeds at once.
        case Clock::Woken::Request:
            // Woken with nothing to take: roundStart is unchanged, so the loop waits for the same
            // due time and the next round is neither delayed nor brought forward.
            if (!TakeRequests()) continue;
            break;
        case Clock::Woken::Due: break;
        }
        SayFailedWait();
        roundStart = m_seams.clock.NowMs();
        if (!Round()) return;
    }
}

// The order carries the logic: requests and checks settle the facts, the ladder adds whether a
// repair earns a feed, then the board is written, and last come the records and pages that tell of
// it.
bool KeepAliveCore::Round() {
    // Run takes a request that wakes it, but one may also arrive as a round falls due. Taken
    // before the checks, it already counts for this round's mode.
    TakeRequests();
    const ChecksOutcome checks = m_seams.checks.Run();
    // The verdicts are incomplete, so nothing is decided or written from them. Leave does what is
    // left to do.
    if (checks.aborted) return false;
    // Taken after the checks, which may have run for a while, so the grace and the time since the
    // last feed include their duration.
    const unsigned long long now = m_seams.clock.NowMs();
    RoundFacts facts = {checks.firstFailing, InStartupGrace(m_plan, now - m_start),
                        NoteMaintenance(checks.firstFailing < 0, now)};
    // Must come before ShouldFeed, which looks at repairFeeds: while a repair runs, a failing
    // check need not stop the feeding.
    const LadderRound ladder = Recover(checks, facts, now);
    facts.repairFeeds = ladder.feed;
    facts.restarting = m_ladder.step == LadderStep::Restarting;

    PlanFinding found = {};
    // Once Windows accepted the restart, the board keeps the restart timeout as written.
    const bool planRead = !facts.restarting && DefendPlan(found);
    // A round that does not feed leaves this false, so Run goes back to the normal interval
    // instead of the short one for a failed refresh.
    m_refreshFailed = false;
    if (ShouldFeed(facts)) {
        const unsigned long long feedStart = m_seams.clock.NowMs();
        int result = m_seams.board.Feed(m_plan.counter);
        if (result == WDT_SUCCESS) result = ReadBackRefresh();
        m_refreshFailed = result != WDT_SUCCESS;
        if (m_refreshFailed) ++m_refreshFailures;
        else NoteWrite(feedStart);
        NoteBusAtRefresh(result, feedStart);
        // After a refresh that worked, m_lastFeed is moments old and nearly the full time is left;
        // after a failed one it still points to the last good write, so the figure shows what
        // really remains.
        const unsigned long long leftMs = BoardLeftMs(m_plan, m_seams.clock.NowMs() - m_lastFeed);
        switch (NoteRefresh(m_memory, m_refreshFailed)) {
        // The record first: a reset right after the line must find it.
        case RefreshChange::Failing:
            WriteLastHealth(RecordedHealth::RefreshFailing, RefreshFailedText(result), leftMs);
            m_seams.events.Report(KeepAliveEvent::RefreshFailed, RefreshFailedLine(result));
            break;
        case RefreshChange::WorksAgain:
            WriteLastHealth(RecordedHealth::Passing, std::string(), leftMs);
            m_seams.events.Report(KeepAliveEvent::RefreshWorks, RefreshWorksLine());
            break;
        case RefreshChange::None: break;
        }
        if (result == kResultBusBusy) FeedPastHeldBus(facts);
    } else {
        m_busHeldAllAlong = false;  // no refresh tried: a reset after this is the checks' doing
    }
    SayLongBusWait();
    // Once Windows accepted the restart, the record keeps why, for a restart that hangs.
    if (!facts.restarting) SayHealth(checks, facts, now);
    // Comes after SayHealth, so m_lastRecord already tells of the failing check, and
    // RestartWindows can keep its start time if the restart is refused.
    if (ladder.restart && m_seams.restarter) RestartWindows(checks.failure);
    KeepResetRecord();  // a reset the start could not record or clear yet

    m_self.healthy = checks.firstFailing < 0;
    SetFailingCheck(m_self, checks.failure);
    SetOwnerText(m_self.step, LadderStepText(m_plan, m_ladder, m_restartReason));
    // Taken at the end of the round, so a reader that compares it with staleAfterSeconds sees when
    // a round was last completed, not when one began and perhaps hung.
    m_self.lastRoundTick = m_seams.clock.NowMs();
    m_seams.owner.Update(m_self);
    PublishMetrics(true, &checks, planRead ? &found : nullptr);
    return true;
}

// Polls the running repair, lets NextLadderRound decide from the facts, then carries out what it
// answers. An attempt that ended is dealt with before a new one starts, so the events and the
// history keep that order.
LadderRound KeepAliveCore::Recover(const ChecksOutcome &checks, const RoundFacts &facts, unsigned long long now) {
    std::string why;
    const RepairState repair = m_seams.repairer ? m_seams.repairer->Poll(why) : RepairState::Idle;
    const LadderFacts ladderFacts = {checks.firstFailing >= 0, ActsOnFailure(facts), now, now - m_lastFeed, repair};
    // Copied before the ladder moves: the same call may end one attempt and begin the next, and
    // the lines about the ended one need its own number.
    const unsigned attempt = m_ladder.attempts;  // of an attempt that ends now
    LadderRound round = NextLadderRound(m_ladder, m_plan, ladderFacts);
    // The ladder has given this attempt up, but the repairer does not know that yet; it is told
    // before another Start.
    if (round.ended == AttemptEnd::TimedOut && m_seams.repairer) m_seams.repairer->Abandon();
    if (round.ended == AttemptEnd::Worked) {
        ++m_repairsWorked;
        m_seams.events.Report(KeepAliveEvent::RepairWorked, RepairWorkedLine(m_plan, attempt));
        AddToHistory(ResetKind::Repair, RepairWorkedReason(m_plan, attempt));
    } else if (round.ended != AttemptEnd::None) {
        EndAttempt(attempt, AttemptFailedText(m_plan, round.ended, why, checks.failure));
    }
    if (round.startAttempt) {
        std::string notStarted;
        if (m_seams.repairer && m_seams.repairer->Start(notStarted)) {
            m_seams.events.Report(KeepAliveEvent::RepairStarted, RepairStartedLine(m_plan, m_ladder.attempts));
        } else {
            NoteAttemptNotStarted(m_ladder);
            // The feed was granted to give a repair time. With no repair under way, feeding would
            // only put off the reset that a failing check should lead to.
            round.feed = false;
            EndAttempt(m_ladder.attempts, notStarted.empty() ? std::string("no repair to run") : notStarted);
        }
    }
    // With a restart configured the next step is the restart, which has its own events; this line
    // is for the case where the board's own reset is what remains.
    if (round.usedUp && !(m_plan.restartOnFailure && m_seams.restarter))
        m_seams.events.Report(KeepAliveEvent::RepairsUsedUp,
                              RepairsUsedUpLine(m_plan, BoardLeftMs(m_plan, now - m_lastFeed)));
    return round;
}

// Shared by attempts that ran and failed and by those that could not be started, so
// m_repairsFailed counts both.
void KeepAliveCore::EndAttempt(unsigned attempt, const std::string &why) {
    ++m_repairsFailed;
    m_seams.events.Report(KeepAliveEvent::RepairFailed, RepairFailedLine(m_plan, attempt, why));
    AddToHistory(ResetKind::Repair, RepairFailedReason(m_plan, attempt, why));
}

// Nothing is written to the board until Windows has accepted the request, so a refusal leaves its
// count as it was.
void KeepAliveCore::RestartWindows(const std::string &failure) {
    const std::string reason = RestartReason(failure, m_ladder.attempts);
    const unsigned long long leftMs = BoardLeftMs(m_plan, m_seams.clock.NowMs() - m_lastFeed);
    // WriteLastHealth replaces m_lastRecord with the Restarting one, so the old start time has to
    // be saved here for the refused case.
    const LastHealth before = m_lastRecord;
    // First, so that whatever happens next, the cause is known.
    WriteLastHealth(RecordedHealth::Restarting, reason, leftMs);
    std::string why;
    if (!m_seams.restarter->Restart(RestartMessage(reason), why)) {
        NoteRestart(m_ladder, false);
        // Nothing written to the board: it resets when it would have, and the record says why.
        LastHealth record = {m_seams.journal.Now(), RecordedHealth::CheckFailing, RestartRefusedFailure(failure, why),
                             m_seams.journal.Now(), (leftMs + 999) / 1000};
        // The check has been failing since before the request. Without this the record would say
        // that it began to fail at the refusal.
        if (m_recorded && before.health == RecordedHealth::CheckFailing) record.since = before.since;
        WriteLastHealth(record);
        if (!m_restartRefusedSaid) {
            m_restartRefusedSaid = true;
            m_seams.events.Report(KeepAliveEvent::RestartRefused, RestartRefusedLine(why, leftMs));
        }
        return;
    }
    NoteRestart(m_ladder, true);
    m_restartReason = reason;
    // A restart that hangs is reset after the restart timeout, not the application's.
    int result = m_seams.board.Leave(m_plan.unit, m_plan.restartUnit, m_plan.restartCounter);
    const unsigned long long deadline = m_seams.clock.NowMs() + kFinalWriteRetryMs;
    // The restart is already under way, so the tries are limited in time. The application's
    // timeout stays on the board if none works.
    while (result != WDT_SUCCESS && m_seams.clock.NowMs() < deadline) {
        m_seams.clock.Pause(kFinalWriteRetryPauseMs);
        result = m_seams.board.Leave(m_plan.unit, m_plan.restartUnit, m_plan.restartCounter);
    }
    if (result == WDT_SUCCESS) NoteWrite(m_seams.clock.NowMs());
    AddToHistory(ResetKind::Restart, reason);
    m_seams.events.Report(KeepAliveEvent::RestartAsked, RestartAskedLine(m_plan, reason));
    // Windows restarts all the same; this tells that the restart timeout is not on the board. It
    // does not count in m_refreshFailures, which is for the rounds.
    if (result != WDT_SUCCESS) m_seams.events.Report(KeepAliveEvent::RefreshFailed, RefreshFailedText(result));
}

// Reads, adds and writes the whole history. Its problems share a flag with those of the health
// record, so whichever fails first is the one said. The metrics base follows only after the write
// worked, and so never counts an entry that is not on the disk.
void KeepAliveCore::AddToHistory(ResetKind kind, const std::string &reason) {
    const HistoryRead read = ReadHistory();
    if (read.read == RecordRead::Unknown) return SayJournalProblem(read.problem);
    ResetHistory history = read.history;
    AddReset(history, {m_seams.journal.Now(), reason, m_seams.journal.BootTime(), kind});
    const std::string problem = m_seams.journal.WriteHistory(history);
    if (!problem.empty()) return SayJournalProblem(problem);
    NoteResets(m_metricsBase, history);
}

// Keeps both ends of the write, since the board restarted its count somewhere in between. For a
// write from 1000 to 1400, at 5000 m_lastFeed gives an age of 3600 and m_lastWriteStart one of
// 4000; FeedPastHeldBus uses the longer one so as not to act too late.
void KeepAliveCore::NoteWrite(unsigned long long startMs) {
    m_lastFeed = m_seams.clock.NowMs();
    m_lastWriteStart = startMs;
    m_busHeldAllAlong = true;
}

// Sorts the refresh results into three: a success ends the held time, a busy bus starts or
// continues it, and another error breaks the unbroken run, which the next counter write that works
// begins again.
void KeepAliveCore::NoteBusAtRefresh(int result, unsigned long long startMs) {
    if (result == WDT_SUCCESS) {
        m_busHeldSince = 0;
        m_busHeldSaid = false;
    } else if (result == kResultBusBusy) {
        // Set by the first busy refresh and then kept, so the event can say how long the bus has
        // been held in all.
        if (!m_busHeldSince) m_busHeldSince = startMs;
    } else {
        m_busHeldAllAlong = false;  // the provider, not the bus: the write without the lock cannot help
        m_busHeldSince = 0;
    }
}

// WriteOutsideLock makes the decision from facts gathered here; the feed must still be allowed and
// the bus must have been the sole obstacle since the last write. m_refreshFailed stays true even
// when this write works, so the next round comes early and tries the normal way again.
void KeepAliveCore::FeedPastHeldBus(const RoundFacts &facts) {
    const unsigned long long now = m_seams.clock.NowMs();
    const BusHeldFacts held = {ShouldFeed(facts), m_busHeldAllAlong && m_busHeldSince != 0, now - m_lastWriteStart,
                               m_seams.metrics != nullptr};
    if (!WriteOutsideLock(m_plan, held)) return;
    const int result = m_seams.board.FeedOutsideLock(m_plan.counter);
    if (result == WDT_SUCCESS) NoteWrite(now);
    // Once while the bus stays held: with a short timeout every round can be the last.
    if (m_busHeldSaid) return;
    m_busHeldSaid = true;
    m_seams.events.Report(KeepAliveEvent::BusHeldPastRefresh, BusHeldPastRefreshLine(now - m_busHeldSince, result));
}

void KeepAliveCore::SayLongBusWait() {
    // Asked in each completed round even after the line was said. A wait of exactly kLongBusWaitMs
    // is not yet a long one.
    const unsigned long long waited = m_seams.board.TakeLongestBusWaitMs();
    if (waited <= kLongBusWaitMs || m_longBusWaitSaid) return;
    m_longBusWaitSaid = true;
    m_seams.events.Report(KeepAliveEvent::BusWaited, BusWaitedLine(waited));
}

// Another program may have switched the watchdog off or changed its unit
// (the utility, a script): a 5-minute counter read in seconds would reset
// a healthy board. The counter itself waits for a healthy round.
bool KeepAliveCore::DefendPlan(PlanFinding &found) {
    if (m_seams.board.ReadPlan(found) != WDT_SUCCESS) return false;  // the refresh says so
    // With the plan unchanged, success stands in for a restore that was not needed, so
    // NotePlanRestore still runs and can notice that an earlier trouble is over.
    const int restored = PlanChanged(m_plan, found) ? m_seams.board.RestorePlan(m_plan, found) : WDT_SUCCESS;
    switch (NotePlanRestore(m_memory, m_plan, found, restored != WDT_SUCCESS)) {
    case RestoreChange::Restored:
        m_seams.events.Report(KeepAliveEvent::PlanChanged, PlanChangedLine(m_plan, found.active, found.unit));
        break;
    case RestoreChange::NotRestored:
        m_seams.events.Report(KeepAliveEvent::PlanNotRestored,
                              PlanNotRestoredLine(m_plan, found.active, found.unit, restored));
        break;
    case RestoreChange::RestoredAgain:
        m_seams.events.Report(KeepAliveEvent::PlanHoldsAgain, PlanHoldsAgainLine(m_plan));
        break;
    case RestoreChange::None: break;
    }
    // True means that the plan was read, not that it was restored: a failed restore is said above,
    // and the round goes on to feed.
    return true;
}

void KeepAliveCore::SayHealth(const ChecksOutcome &checks, const RoundFacts &facts, unsigned long long now) {
    switch (NoteHealth(m_memory, facts)) {
    case HealthChange::Failing: {
        // The arithmetic is unsigned, hence the comparison before the subtraction below: with a
        // grace of 60000 ms, 45000 after the start leaves 15000, and 70000 after it gives 0
        // instead of wrapping to a huge number.
        const unsigned long long graceMs = m_plan.startupGraceSeconds * 1000ull;
        const unsigned long long sinceStart = now - m_start;
        const unsigned long long leftMs = BoardLeftMs(m_plan, m_seams.clock.NowMs() - m_lastFeed);
        WriteLastHealth(RecordedHealth::CheckFailing, checks.failure, leftMs);
        // The mode is looked at first, as during a pause or hold the failure leads to nothing;
        // then whether a repair keeps the board fed; otherwise the line says how long the board
        // and the grace still last.
        m_seams.events.Report(KeepAliveEvent::CheckFailing,
                              facts.mode != RoundMode::Acting
                                  ? CheckNotActedOnLine(checks.failure, facts.mode, m_pause)
                              : facts.repairFeeds && !facts.inGrace
                                  ? CheckFailingWhileRepairedLine(checks.failure)
                                  : CheckFailingLine(checks.failure, facts.inGrace, leftMs,
                                                     graceMs > sinceStart ? graceMs - sinceStart : 0));
        break;
    }
    case HealthChange::Passing:
        WriteLastHealth(RecordedHealth::Passing, std::string(), BoardLeftMs(m_plan, m_seams.clock.NowMs() - m_lastFeed));
        m_seams.events.Report(KeepAliveEvent::ChecksPassing, ChecksPassingLine());
        break;
    case HealthChange::None: break;
    }
}

// Decided once a run: a hold that was ended by a resume or by passing checks does not come back. A
// limit count of 0 turns it off, and a history that cannot be read counts as no earlier resets.
void KeepAliveCore::DecideHold() {
    if (m_holdDecided) return;
    m_holdDecided = true;
    if (!m_plan.resetLimitCount) return;
    const HistoryRead read = ReadHistory();
    unsigned recent = read.read == RecordRead::Found
                          ? RecentResets(read.history, m_seams.journal.Now().unixSeconds, m_plan.resetLimitSeconds)
                          : 0;
    // The reset this start noticed counts, in the history yet or not.
    if (m_resetToRecord) ++recent;
    // With two recent entries on the disk and one reset not yet recorded, recent is 3. Once
    // recorded, the reset is among the entries and m_resetToRecord is false, so it is not counted
    // twice.
    m_hold = StartHold(m_plan.resetLimitCount, m_plan.resetLimitSeconds, recent);
    if (!m_hold.held) return;
    ShowMaintenance();
    m_seams.owner.Update(m_self);
    m_seams.events.Report(KeepAliveEvent::Held, HeldLine(m_hold));
}

// Validates, applies, answers, then reports. A refused request also returns true, so Run follows
// it with a round just as it does for one that was accepted.
bool KeepAliveCore::TakeRequests() {
    if (!m_seams.requests) return false;
    MaintenanceRequest request;
    unsigned long sequence = 0;
    if (!m_seams.requests->Take(request, sequence)) return false;
    // Whoever asked waits for the answer on the owner page: it comes first.
    const std::string refusal = MaintenanceRefusal(request);
    // The old state is kept because the change below wipes the pause, while the event lines still
    // need its end time and whether a hold was on.
    const PauseState before = m_pause;
    const bool wasHeld = m_hold.held;
    if (refusal.empty() && request.kind == MaintenanceKind::Pause) {
        m_pause = StartPause(request.seconds, request.reason, m_seams.clock.NowMs(), m_seams.journal.Now());
    } else if (refusal.empty()) {
        m_pause = PauseState();
        // A resume ends a pause and a hold together. Only the flag is cleared, so the reset count
        // and window in m_hold are still there for the line below.
        m_hold.held = false;
    }
    // The sequence number ties the answer to the request, so whoever asked can tell it from the
    // answer to an earlier one. It is set for refusals too.
    m_self.requestAnswered = sequence;
    SetOwnerText(m_self.requestRefused, refusal);
    ShowMaintenance();
    m_seams.owner.Update(m_self);

    if (!refusal.empty()) {
        m_seams.events.Report(KeepAliveEvent::RequestRefused, RequestRefusedLine(refusal));
    } else if (request.kind == MaintenanceKind::Pause) {
        m_seams.events.Report(KeepAliveEvent::Paused, PausedLine(m_pause));
    } else {
        if (before.paused) m_seams.events.Report(KeepAliveEvent::PauseEnded, PauseEndedLine(before.until, true));
        if (wasHeld) m_seams.events.Report(KeepAliveEvent::HoldEnded, HoldEndedLine(m_hold, true));
    }
    return true;
}

// The mode is worked out last, so a pause that has just run out, or a hold that this round's
// passing checks ended, no longer shapes the round.
RoundMode KeepAliveCore::NoteMaintenance(bool allPassing, unsigned long long now) {
    const WallTime until = m_pause.until;
    if (PauseRunOut(m_pause, now)) m_seams.events.Report(KeepAliveEvent::PauseEnded, PauseEndedLine(until, false));
    if (NoteHoldRound(m_hold, allPassing, now))
        m_seams.events.Report(KeepAliveEvent::HoldEnded, HoldEndedLine(m_hold, false));
    ShowMaintenance();  // the round's owner page shows it
    return ModeOf(m_hold, m_pause);
}

// Fills m_self without publishing it; the caller's next owner Update does that, together with
// whatever else it changed.
void KeepAliveCore::ShowMaintenance() {
    m_self.held = m_hold.held;
    m_self.heldResets = m_hold.resets;
    m_self.heldWindowSeconds = m_hold.windowSeconds;
    m_self.paused = m_pause.paused;
    m_self.pausedUntilUnix = m_pause.until.unixSeconds;
    m_self.pausedUntilOffsetMinutes = m_pause.until.offsetMinutes;
    SetOwnerText(m_self.pauseReason, m_pause.reason);
}

// Tells whoever asked for the stop through the owner page before the slower record and metrics are
// written. The result of the last board write decides the closing event and what is returned; a
// failed record does not change it.
int KeepAliveCore::Leave(bool shutdown) {
    if (m_ladder.step == LadderStep::Restarting) {
        // Its own restart: the restart timeout goes on counting, whatever
        // --shutdown-timeout says, and the record keeps why it restarted.
        m_self.left = true;
        m_self.leftResult = WDT_SUCCESS;
        m_seams.owner.Update(m_self);
        PublishMetrics(false, nullptr, nullptr);
        m_seams.events.Report(KeepAliveEvent::Stopped, KeepAliveStoppedForRestartLine(m_plan));
        return WDT_SUCCESS;
    }
    int result = WriteOnTheWayOut(shutdown);
    // A bus that another program holds now and then must not undo a
    // deliberate stop: the board would reset after it.
    const unsigned long long deadline = m_seams.clock.NowMs() + kFinalWriteRetryMs;
    // The first try was made above, so the deadline limits only the repeats. When there was
    // nothing to write the result is already success and no time is spent here.
    while (result != WDT_SUCCESS && m_seams.clock.NowMs() < deadline) {
        m_seams.clock.Pause(kFinalWriteRetryPauseMs);
        result = WriteOnTheWayOut(shutdown);
    }
    m_self.left = true;
    m_self.leftResult = result;
    m_seams.owner.Update(m_self);
    WriteLastHealth(RecordedHealth::Stopped, std::string(), BoardLeftMs(m_plan, m_seams.clock.NowMs() - m_lastFeed));
    PublishMetrics(false, nullptr, nullptr);
    if (result != WDT_SUCCESS) {
        m_seams.events.Report(KeepAliveEvent::StopFailed, StopFailedLine(result));
        return result;
    }
    m_seams.events.Report(KeepAliveEvent::Stopped,
                          shutdown ? KeepAliveShutdownLine(m_plan) : KeepAliveStoppedLine(m_plan));
    return WDT_SUCCESS;
}

}  // namespace cli
