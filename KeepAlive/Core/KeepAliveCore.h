// The keep-alive itself, over its seams: it arms the board, then every
// interval runs the checks, decides, defends the plan, feeds, says what
// changed and updates its record, until a stop; then leaves the board as the
// options say. No Windows calls: a test drives it with a board in memory and
// a clock it moves by hand.
#pragma once

#include "KeepAlive/Health/HealthChecker.h"
#include "KeepAlive/Core/Board.h"
#include "KeepAlive/Time/Clock.h"
#include "KeepAlive/Core/HealthDecision.h"
#include "KeepAlive/Core/KeepAliveEvents.h"
#include "KeepAlive/Core/KeepAliveOwner.h"
#include "KeepAlive/Core/MetricsSink.h"
#include "KeepAlive/Core/Journal.h"
#include "KeepAlive/Core/Maintenance.h"
#include "KeepAlive/Core/RepairLadder.h"
#include "KeepAlive/Core/Repairer.h"
#include "KeepAlive/Core/Restarter.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

struct KeepAliveSeams {
    Board &board;
    Clock &clock;
    HealthChecker &checks;
    KeepAliveEventSink &events;
    OwnerPage &owner;
    Journal &journal;
    MetricsSink *metrics = nullptr;  // --metrics-file: after arming, each round and the last write
    MaintenanceInbox *requests = nullptr;  // keepalive pause and resume; none: nobody can ask
    Repairer *repairer = nullptr;    // --restart-app, --repair-command; null: no repair
    Restarter *restarter = nullptr;  // --on-failure restart; null: the board resets
};

class KeepAliveCore {
public:
    // `self` is the owner page others read: process, service or console, plan.
    KeepAliveCore(const KeepAlivePlan &plan, const KeepAliveSeams &seams, const KeepAliveOwner &self);

    // First, once, the chip's ID: none (a board without the chip) is
    // kResultNoWatchdog. Then the time-out status: when set, the watchdog
    // caused the restart, which is said and goes into the reset history with
    // the last health record and the boot (a self-test's as such); then the
    // bit is cleared, so each reset is said once. A history that cannot be written yet keeps the bit, and the
    // rounds try again; a reset already in the history for this boot (a
    // start that died or failed before clearing) adds nothing.
    // Arms the board whatever the checks say (the watchdog's own time-out is
    // the grace for a check that fails from the start), reads back Active,
    // the unit and the counter (kResultNoWatchdog when they are not as
    // written), and says so. The library's result; nothing is said on failure.
    int Arm();
    // The same, but a board that is not ready (the provider or its driver
    // missing, the bus busy, no watchdog answering) is tried again every second until it is, which
    // is said once and shown in the record; false when a stop came first.
    bool ArmWhenReady();
    // Rounds every interval, or 1 s after a failed refresh, until a stop. A
    // pause or resume asked for meanwhile is taken at once, with a round.
    void Run();
    // One round: false when a stop ended a check.
    bool Round();
    // The last write: the shutdown count for a shutdown, counter 0 for a stop
    // with --disable-on-exit, nothing otherwise, and nothing at all once
    // Windows accepted a restart that the keep-alive asked for, so that the
    // restart timeout goes on counting; tried again for up to 10 s
    // while it fails, recorded for whoever asked for the stop, and said
    // either way. The library's result.
    int Leave(bool shutdown);

private:
    int WriteOnTheWayOut(bool shutdown);
    // False when Active and the unit could not be read; `found` holds them otherwise.
    bool DefendPlan(PlanFinding &found);
    void SayHealth(const ChecksOutcome &checks, const RoundFacts &facts, unsigned long long now);
    // The ladder's decision for this round, and its moves carried out but
    // the restart, which takes the feed's place.
    LadderRound Recover(const ChecksOutcome &checks, const RoundFacts &facts, unsigned long long now);
    // An attempt that did not help: said, counted, and in the history.
    void EndAttempt(unsigned attempt, const std::string &why);
    // The ordered restart: the health record, the request, then the
    // restart timeout on the board and the history entry.
    void RestartWindows(const std::string &failure);
    void AddToHistory(ResetKind kind, const std::string &reason);
    // A counter write that began at `startMs` worked: the board counts anew.
    void NoteWrite(unsigned long long startMs);
    // Whether the refresh (result, begun at `startMs`) found the ISA bus held.
    void NoteBusAtRefresh(int result, unsigned long long startMs);
    // After a refresh that found the bus held: in the last round before the
    // board runs out, the counter written once without the lock; said once
    // while the bus stays held.
    void FeedPastHeldBus(const RoundFacts &facts);
    // The longest wait of the calls since the last ask, said once past half a second.
    void SayLongBusWait();
    // Reads the chip's ID first: a board without the chip is no watchdog
    // (kResultNoWatchdog), and its status bit reads set.
    int NoticeReset();
    // Active, the unit and the counter as arming wrote them: kResultNoWatchdog otherwise.
    int ReadBackArming();
    // The counter after a refresh: kResultNoWatchdog when it reads above the one written.
    int ReadBackRefresh();
    void NoteTimedOut();
    // At the start: held when the history shows the reset limit reached.
    void DecideHold();
    // A pause or resume from the inbox, checked, taken and answered on the
    // owner page: true when there was one.
    bool TakeRequests();
    // A wait of the clock's that failed is said once a run, with its error.
    void SayFailedWait();
    // The round's mode, after a pause that ran out or a hold that the
    // checks' passing ended.
    RoundMode NoteMaintenance(bool allPassing, unsigned long long now);
    // The hold and pause as the owner page shows them.
    void ShowMaintenance();
    // Records the reset noticed at the start, then clears the bit: each a
    // no-op once done, tried again each round until then.
    void KeepResetRecord();
    // A copy moved aside is said.
    HistoryRead ReadHistory();
    void SayResetNotRecorded(const std::string &problem);
    // Writes the record when the health changed; a failure is said once.
    void WriteLastHealth(RecordedHealth health, const std::string &failure, unsigned long long boardLeftMs);
    void WriteLastHealth(const LastHealth &record);
    void SayJournalProblem(const std::string &problem);
    // An output the keep-alive goes on without: its first problem is said, as `line` puts it.
    void SayFirstProblem(const std::string &problem, bool &said, KeepAliveEvent event,
                         std::string (*line)(const std::string &));
    // The board as read now (`found`: what the round read already), the
    // checks' verdicts when a round ran them, the keep-alive's own counts.
    void PublishMetrics(bool running, const ChecksOutcome *checks, const PlanFinding *found);

    const KeepAlivePlan &m_plan;
    KeepAliveSeams m_seams;
    KeepAliveOwner m_self;
    HealthMemory m_memory;
    unsigned long long m_start;
    unsigned long long m_lastFeed;
    bool m_refreshFailed;
    bool m_failedWaitSaid = false;
    unsigned long long m_lastWriteStart = 0;  // when the last counter write began
    unsigned long long m_busHeldSince = 0;    // a refresh found the bus held since; 0: it did not
    bool m_busHeldAllAlong = true;            // every round since the last write found the bus held
    bool m_busHeldSaid = false;               // the write without the lock, while the bus stays held
    bool m_longBusWaitSaid = false;
    bool m_resetNoticed = false;  // the status bit was read
    ResetEntry m_reset;           // what it found set
    bool m_resetToRecord = false;
    bool m_resetToClear = false;
    bool m_resetProblemSaid = false;
    bool m_recordProblemSaid = false;
    bool m_metricsProblemSaid = false;
    unsigned long long m_refreshFailures = 0;
    MetricsSnapshot m_metricsBase;  // what a run does not change: the reset history
    std::vector<CheckName> m_checkNames;  // for the metrics
    LastHealth m_lastRecord = {};
    bool m_recorded = false;
    HoldState m_hold;
    bool m_holdDecided = false;
    PauseState m_pause;
    LadderMemory m_ladder;
    std::string m_restartReason;      // of the restart Windows accepted
    bool m_restartRefusedSaid = false;
    unsigned long long m_repairsWorked = 0;
    unsigned long long m_repairsFailed = 0;
};

}  // namespace cli
