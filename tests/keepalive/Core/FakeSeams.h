// The keep-alive core's seams in memory: a board that counts down on a clock
// moved by hand and resets when its count runs out, checks with scripted
// verdicts and run times, and sinks that keep what they were told.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KeepAlive/Health/HealthCheck.h"
#include "KeepAlive/Health/HealthChecker.h"
#include "KeepAlive/Core/Board.h"
#include "KeepAlive/Core/HealthDecision.h"
#include "KeepAlive/Time/Clock.h"
#include "KeepAlive/Core/KeepAliveEvents.h"
#include "KeepAlive/Core/KeepAliveOwner.h"
#include "KeepAlive/Core/MetricsSink.h"
#include "KeepAlive/Core/Journal.h"
#include "KeepAlive/Core/Maintenance.h"
#include "KeepAlive/Core/Repairer.h"
#include "KeepAlive/Core/Restarter.h"
#include "Tarrow_WDT.h"
#include "ToolBase/Texts/ResultMessages.h"

namespace fakes {

class FakeClock : public cli::Clock {
public:
    unsigned long long NowMs() override { return m_now; }
    // Time jumps to `dueMs`; a stop due before then ends the wait there.
    bool WaitUntil(unsigned long long dueMs) override {
        // A wait that fails goes on as a plain sleep, as the system's clock does.
        if (m_waitError && dueMs >= m_failWaitsFromMs) m_pendingError = m_waitError;
        if (m_stopAtMs <= dueMs) {
            if (m_stopAtMs > m_now) m_now = m_stopAtMs;
            return false;
        }
        if (dueMs > m_now) m_now = dueMs;
        return true;
    }
    void Pause(unsigned long long ms) override { m_now += ms; }
    // A wake due before `dueMs` (and before a stop) ends the wait there.
    Woken WaitForRound(unsigned long long dueMs) override {
        std::sort(m_wakes.begin(), m_wakes.end());
        while (!m_wakes.empty() && m_wakes.front() < m_now) m_wakes.erase(m_wakes.begin());
        if (!m_wakes.empty() && m_wakes.front() < dueMs && m_wakes.front() < m_stopAtMs) {
            m_now = m_wakes.front();
            m_wakes.erase(m_wakes.begin());
            return Woken::Request;
        }
        return WaitUntil(dueMs) ? Woken::Due : Woken::Stop;
    }
    void Advance(unsigned long long ms) { m_now += ms; }
    void StopAt(unsigned long long ms) { m_stopAtMs = ms; }
    // A request event set at `ms`, as `keepalive pause` sets it.
    void WakeAt(unsigned long long ms) { m_wakes.push_back(ms); }
    // Every wait due from `ms` on fails with `error`.
    void FailWaitsFrom(unsigned long long ms, unsigned long error) {
        m_failWaitsFromMs = ms;
        m_waitError = error;
    }
    unsigned long TakeWaitError() override {
        const unsigned long error = m_pendingError;
        m_pendingError = 0;
        return error;
    }

private:
    unsigned long long m_failWaitsFromMs = ~0ull;
    unsigned long m_waitError = 0;
    unsigned long m_pendingError = 0;
    unsigned long long m_now = 1000000;  // not 0: nothing may take the start for zero
    unsigned long long m_stopAtMs = ~0ull;
    std::vector<unsigned long long> m_wakes;
};

// Active, the unit and the counter, counting down on the clock. Without its
// chip (`chipPresent` false, or before `chipFromMs`) every read answers what
// 0xFF gives and no write lands.
class FakeBoard : public cli::Board {
public:
    explicit FakeBoard(FakeClock &clock) : m_clock(clock) {}

    int Arm(const cli::KeepAlivePlan &plan) override {
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        if (!Present()) return WDT_SUCCESS;
        m_unit = plan.unit;
        WriteCounter(plan.counter);
        m_active = 1;
        return WDT_SUCCESS;
    }
    int Feed(unsigned counter) override {
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        if (!Present()) return WDT_SUCCESS;
        WriteCounter(counter);
        return WDT_SUCCESS;
    }
    int ReadPlan(cli::PlanFinding &found) override {
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        WaitForBus();  // Active and the unit are two calls
        found = Present() ? cli::PlanFinding{m_active, m_unit} : cli::PlanFinding{1, cli::kUnitMinute};
        if (readsBackPlan) found = *readsBackPlan;
        return WDT_SUCCESS;
    }
    int RestorePlan(const cli::KeepAlivePlan &plan, const cli::PlanFinding &) override {
        ++restores;
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        if (refuseRestores > 0) {
            --refuseRestores;
            return WDT_ERROR_NOT_READY;
        }
        if (m_unit != static_cast<int>(plan.unit) && m_active != 1) WaitForBus();  // one call for each
        m_unit = plan.unit;
        m_active = 1;
        return WDT_SUCCESS;
    }
    int Leave(cli::CountUnit, cli::CountUnit unit, unsigned counter) override {
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        if (!Present()) return WDT_SUCCESS;
        m_unit = unit;
        WriteCounter(counter);
        return WDT_SUCCESS;
    }
    // What is left of the last count, in the unit, rounded up as the chip shows it.
    int ReadCounter(unsigned &counter) override {
        ++counterReads;
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        if (!Present()) {
            counter = 0xFF;
            return WDT_SUCCESS;
        }
        if (readsBackCounter) {
            counter = *readsBackCounter;
            return WDT_SUCCESS;
        }
        const unsigned long long unitMs = m_unit == cli::kUnitMinute ? 60000ull : 1000ull;
        const unsigned long long elapsed = m_writes.empty() || !counts ? 0 : m_clock.NowMs() - m_writes.back();
        const unsigned long long count = m_counter * unitMs;
        counter = static_cast<unsigned>(count > elapsed ? (count - elapsed + unitMs - 1) / unitMs : 0);
        return WDT_SUCCESS;
    }
    int ReadTimedOut(bool &out) override {
        ++statusReads;
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        // The chip sets the bit once, when the count runs out; a clear clears it.
        if (firesOnTimeout && !m_fired && m_active == 1 && ResetBy(m_clock.NowMs())) timedOut = m_fired = true;
        out = timedOut || !Present();
        return WDT_SUCCESS;
    }
    int ReadChipId(unsigned &id) override {
        ++idReads;
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        id = Present() ? chipId : 0xFFFF;
        return WDT_SUCCESS;
    }
    int ClearTimedOut() override {
        if (const int bus = TakeBus(); bus != WDT_SUCCESS) return bus;
        if (!Present()) return WDT_SUCCESS;
        if (refuseClears > 0) {
            --refuseClears;
            return WDT_ERROR_NOT_READY;
        }
        timedOut = false;
        return WDT_SUCCESS;
    }

    unsigned long long TakeLongestBusWaitMs() override {
        const unsigned long long longest = m_longestWaitMs;
        m_longestWaitMs = 0;
        return longest;
    }
    // Straight to the chip, whoever holds the bus.
    int FeedOutsideLock(unsigned counter) override {
        outsideWrites.push_back(m_clock.NowMs());
        WriteCounter(counter);
        return WDT_SUCCESS;
    }

    // Another program's doing.
    void SetActive(int active) { m_active = active; }
    void SetUnit(int unit) { m_unit = unit; }
    // The next `count` library calls answer -1, as with a bus held elsewhere.
    void BusyFor(int count) { m_busyCalls = count; }

    int Active() const { return m_active; }
    int Unit() const { return m_unit; }
    unsigned Counter() const { return m_counter; }
    // Times of every counter write, on the clock.
    const std::vector<unsigned long long> &Writes() const { return m_writes; }
    // The longest time the board went without a counter write, up to now.
    unsigned long long LongestGapMs() const {
        unsigned long long longest = 0;
        for (size_t i = 1; i < m_writes.size(); ++i) longest = std::max(longest, m_writes[i] - m_writes[i - 1]);
        return longest;
    }
    // Whether an active count ran out between two writes, or since the last one.
    bool ResetBy(unsigned long long nowMs) const {
        for (size_t i = 0; i < m_writes.size(); ++i) {
            const unsigned long long end = i + 1 < m_writes.size() ? m_writes[i + 1] : nowMs;
            if (m_counts[i] && end - m_writes[i] >= m_counts[i]) return true;
        }
        return false;
    }

    // Another program holds the bus: every call waits `busWaitMs` before it
    // runs, or with `busHeld` its full second and then gives up.
    unsigned long long busWaitMs = 0;
    bool busHeld = false;
    std::vector<unsigned long long> outsideWrites;  // times of the writes without the lock

    int restores = 0;
    int refuseRestores = 0;  // the next restores fail
    bool timedOut = false;  // the status bit, as the chip keeps it over a reset
    int refuseClears = 0;   // the next clears of it fail, as on a bus held elsewhere
    int statusReads = 0;
    int counterReads = 0;
    bool chipPresent = true;
    unsigned long long chipFromMs = 0;  // on the clock: absent before
    unsigned chipId = 0x5A21;           // any that answers
    int idReads = 0;
    // What reads give instead of the board's own, as a chip that does not take writes.
    std::optional<cli::PlanFinding> readsBackPlan;
    std::optional<unsigned> readsBackCounter;
    bool counts = true;            // false: the counter reads as written, however long ago
    bool firesOnTimeout = false;   // the status bit sets when an active count runs out

private:
    bool Present() const { return chipPresent && m_clock.NowMs() >= chipFromMs; }
    bool m_fired = false;
    int TakeBus() {
        if (Busy()) return WDT_ERROR_NOT_READY;
        if (busHeld) {
            m_clock.Advance(cli::kBusWaitMs);
            return cli::kResultBusBusy;
        }
        m_clock.Advance(busWaitMs);
        m_longestWaitMs = std::max(m_longestWaitMs, busWaitMs);
        return WDT_SUCCESS;
    }
    // The wait of a second call in one move.
    void WaitForBus() {
        if (busHeld) return;
        m_clock.Advance(busWaitMs);
    }
    bool Busy() {
        if (m_busyCalls <= 0) return false;
        --m_busyCalls;
        return true;
    }
    void WriteCounter(unsigned counter) {
        m_counter = counter;
        m_writes.push_back(m_clock.NowMs());
        m_counts.push_back(counter * (m_unit == cli::kUnitMinute ? 60000ull : 1000ull));
    }

    FakeClock &m_clock;
    int m_active = 0;
    int m_unit = cli::kUnitSecond;
    unsigned m_counter = 0;
    int m_busyCalls = 0;
    unsigned long long m_longestWaitMs = 0;
    std::vector<unsigned long long> m_writes;
    std::vector<unsigned long long> m_counts;  // the count each write left, in ms
};

// A check whose verdict in each round comes from a script, and which takes
// the given time on the clock.
class ScriptedCheck : public cli::HealthCheck {
public:
    struct Answer {
        cli::CheckVerdict verdict;
        unsigned long long takesMs;
    };
    ScriptedCheck(FakeClock &clock, std::string reason, std::function<Answer(int round)> script)
        : m_clock(clock), m_reason(std::move(reason)), m_script(std::move(script)) {}

    cli::CheckResult Run() override {
        const Answer answer = m_script(m_round++);
        m_clock.Advance(answer.takesMs);
        if (answer.verdict == cli::CheckVerdict::Failing) return cli::Failing(m_reason);
        return {answer.verdict, std::string()};
    }
    cli::CheckName Name() const override { return {"scripted", m_reason}; }

private:
    FakeClock &m_clock;
    std::string m_reason;
    std::function<Answer(int)> m_script;
    int m_round = 0;
};

struct Said {
    cli::KeepAliveEvent event;
    std::string line;
};

class EventLog : public cli::KeepAliveEventSink {
public:
    void Report(cli::KeepAliveEvent event, const std::string &line) override { said.push_back({event, line}); }
    std::vector<cli::KeepAliveEvent> Events() const {
        std::vector<cli::KeepAliveEvent> events;
        for (const Said &s : said) events.push_back(s.event);
        return events;
    }
    int Count(cli::KeepAliveEvent event) const {
        int count = 0;
        for (const Said &s : said) count += s.event == event;
        return count;
    }
    // The first line said for `event`.
    std::string LineOf(cli::KeepAliveEvent event) const {
        for (const Said &s : said)
            if (s.event == event) return s.line;
        return "(not said)";
    }
    std::vector<Said> said;
};

class LastRecord : public cli::OwnerPage {
public:
    void Update(const cli::KeepAliveOwner &self) override {
        last = self;
        ++updates;
    }
    cli::KeepAliveOwner last = {};
    int updates = 0;
};

// The record files in memory, on a wall clock that follows the fake clock;
// `refuse` makes every write fail as an unwritable folder does, `unknown`
// makes the history read as held by another program, and `boot` is when the
// boot began (a reboot moves it on).
class MemoryRecords : public cli::Journal {
public:
    explicit MemoryRecords(FakeClock &clock) : m_clock(clock) {}
    cli::WallTime Now() override { return {kEpoch + static_cast<long long>(m_clock.NowMs() / 1000), 60}; }
    long long BootTime() override { return boot; }
    cli::RecordRead ReadHealth(cli::LastHealth &record) override {
        if (healthUnknown) return cli::RecordRead::Unknown;
        if (!hasHealth) return cli::RecordRead::Missing;
        record = health;
        return cli::RecordRead::Found;
    }
    std::string WriteHealth(const cli::LastHealth &record) override {
        if (!refuse.empty()) return refuse;
        health = record;
        hasHealth = true;
        healthWrites.push_back(record);
        return std::string();
    }
    cli::HistoryRead ReadHistory() override {
        ++historyReads;
        cli::HistoryRead read;
        if (!unknown.empty()) {
            read.read = cli::RecordRead::Unknown;
            read.problem = unknown;
            return read;
        }
        read.read = history.total ? cli::RecordRead::Found : cli::RecordRead::Missing;
        read.history = history;
        read.problem = movedAside;
        movedAside.clear();
        return read;
    }
    std::string WriteHistory(const cli::ResetHistory &written) override {
        if (!refuse.empty()) return refuse;
        if (!refuseHistory.empty()) return refuseHistory;
        history = written;
        ++historyWrites;
        return std::string();
    }

    static const long long kEpoch = 1773036000;  // 2026-03-09 06:00:00 UTC
    bool hasHealth = false;
    bool healthUnknown = false;
    cli::LastHealth health = {};
    std::vector<cli::LastHealth> healthWrites;
    cli::ResetHistory history;
    std::string refuse;
    std::string refuseHistory;
    std::string unknown;
    std::string movedAside;  // said by the next read, as a copy moved aside
    long long boot = kEpoch - 3600;
    int historyReads = 0;
    int historyWrites = 0;

private:
    FakeClock &m_clock;
};

// The request page in memory: each request is written at its time on the
// clock, and the clock is woken then. As on the page, a request written
// before the last was taken replaces it.
class MemoryInbox : public cli::MaintenanceInbox {
public:
    explicit MemoryInbox(FakeClock &clock) : m_clock(clock) {}
    void WriteAt(unsigned long long ms, const cli::MaintenanceRequest &request) {
        m_written.push_back({ms, request});
        m_clock.WakeAt(ms);
    }
    bool Take(cli::MaintenanceRequest &request, unsigned long &sequence) override {
        unsigned long newest = 0;
        for (size_t i = 0; i < m_written.size(); ++i)
            if (m_written[i].first <= m_clock.NowMs()) newest = static_cast<unsigned long>(i + 1);
        if (newest == m_taken) return false;
        m_taken = newest;
        request = m_written[newest - 1].second;
        sequence = newest;
        return true;
    }

private:
    FakeClock &m_clock;
    std::vector<std::pair<unsigned long long, cli::MaintenanceRequest>> m_written;
    unsigned long m_taken = 0;
};

// The metrics as the core hands them over; with `refuse` set every
// handover answers that a write failed.
class MemoryMetrics : public cli::MetricsSink {
public:
    std::string Publish(const cli::MetricsSnapshot &metrics) override {
        published.push_back(metrics);
        return refuse;
    }
    std::vector<cli::MetricsSnapshot> published;
    std::string refuse;
};

// A repairer whose attempts each take `runMs` on the clock and then say
// what `outcome` says (Ran, or Failed with `why`); `onEnd` runs as an
// attempt ends (the application it restarted comes back, say).
class ScriptedRepairer : public cli::Repairer {
public:
    struct Attempt {
        unsigned long long runMs;
        cli::RepairState outcome;
        std::string why;
    };
    ScriptedRepairer(FakeClock &clock, std::function<Attempt(int attempt)> script)
        : m_clock(clock), m_script(std::move(script)) {}

    bool Start(std::string &why) override {
        if (refuseStart) {
            why = "no thread";
            return false;
        }
        starts.push_back(m_clock.NowMs());
        m_current = m_script(static_cast<int>(starts.size()));
        m_running = true;
        return true;
    }
    cli::RepairState Poll(std::string &why) override {
        ++polls;
        if (!m_running) return cli::RepairState::Idle;
        if (m_clock.NowMs() < starts.back() + m_current.runMs) return cli::RepairState::Running;
        m_running = false;
        ends.push_back(starts.back() + m_current.runMs);
        if (onEnd) onEnd(static_cast<int>(starts.size()));
        why = m_current.why;
        return m_current.outcome;
    }
    void Abandon() override {
        ++abandons;
        m_running = false;
    }

    std::vector<unsigned long long> starts;  // on the clock
    std::vector<unsigned long long> ends;    // as collected
    std::function<void(int attempt)> onEnd;
    bool refuseStart = false;
    int polls = 0;
    int abandons = 0;

private:
    FakeClock &m_clock;
    std::function<Attempt(int)> m_script;
    Attempt m_current = {};
    bool m_running = false;
};

// Windows asked to restart: accepted, or refused with `why`. What the
// health record and the board held at the request is kept, to show the
// order of the steps.
class FakeRestarter : public cli::Restarter {
public:
    FakeRestarter(FakeClock &clock, MemoryRecords &records, FakeBoard &board)
        : m_clock(clock), m_records(records), m_board(board) {}
    bool Restart(const std::string &message, std::string &why) override {
        asked.push_back(m_clock.NowMs());
        messages.push_back(message);
        recordAtRequest.push_back(m_records.health.health);
        writesAtRequest.push_back(m_board.Writes().size());
        if (accept) return true;
        why = "Windows error 120";
        return false;
    }
    bool accept = true;
    std::vector<unsigned long long> asked;
    std::vector<std::string> messages;
    std::vector<cli::RecordedHealth> recordAtRequest;
    std::vector<size_t> writesAtRequest;

private:
    FakeClock &m_clock;
    MemoryRecords &m_records;
    FakeBoard &m_board;
};

// The core's seams in memory, as every rig over the core holds them. A rig
// adds what its cases need beside them (metrics, an inbox, a repairer).
struct CoreSeams {
    FakeClock clock;
    FakeBoard board{clock};
    cli::HealthChecker checks;
    EventLog events;
    LastRecord owner;
    MemoryRecords records{clock};
};

}  // namespace fakes
