#include "RoundCpuBench.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KeepAlive/Checks/PlanChecks.h"
#include "KeepAlive/Core/EventQueue.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Repair/RepairRunner.h"
#include "KeepAlive/Run/LibraryBoard.h"
#include "KeepAlive/Run/MetricsFile.h"
#include "KeepAlive/Run/SystemClock.h"
#include "Narrow.h"
#include "ToolBase/System/WideText.h"
#include "Tarrow_WDT.h"
#include "BenchClock.h"
#include "OwnImageName.h"

namespace {

// This thread's processor time in milliseconds: the round runs on it; the
// metrics file's writer and the event queue's work on threads of their own.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
    // A FILETIME counts 100 ns ticks in two 32-bit halves, so 1e4 ticks make a millisecond: 156250
    // ticks give 15.625 ms. The high half is widened before the shift, since shifting a 32-bit
    // value by 32 is undefined.
    const auto ms = [](const FILETIME &time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

// The whole process, writer threads included.
double ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    const auto ms = [](const FILETIME &time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

// Discards what the event queue delivers, so that no output cost enters the process time.
class Silent : public cli::KeepAliveEventSink {
public:
    void Report(cli::KeepAliveEvent, const std::string &) override {}
};

class NoOwner : public cli::OwnerPage {
public:
    void Update(const cli::KeepAliveOwner &) override {}
};

// Nothing to notice, nothing kept: the files' cost is RecordsBench's.
class NoRecords : public cli::Journal {
public:
    cli::WallTime Now() override { return {0, 0}; }
    long long BootTime() override { return 0; }
    // Reports no earlier health record and leaves the argument untouched, so each core starts
    // without a past.
    cli::RecordRead ReadHealth(cli::LastHealth &) override { return cli::RecordRead::Missing; }
    std::string WriteHealth(const cli::LastHealth &) override { return std::string(); }
    cli::HistoryRead ReadHistory() override { return cli::HistoryRead(); }
    std::string WriteHistory(const cli::ResetHistory &) override { return std::string(); }
};

// A check that fails at once, and keeps when it answered.
class FailsNow : public cli::HealthCheck {
public:
    cli::CheckResult Run() override {
        // Noted before the result is built, so the interval up to the repair includes making the
        // reason text.
        answeredMs = NowMs();
        return cli::Failing("process nothere.exe not running");
    }
    cli::CheckName Name() const override { return {"process", "nothere.exe"}; }
    double answeredMs = 0;
};

// The runner, with the time the core asked it to start an attempt.
class TimedRepairer : public cli::Repairer {
public:
    explicit TimedRepairer(cli::Repairer &inner) : m_inner(inner) {}
    bool Start(std::string &why) override {
        // Noted before the call is passed on, so the time the inner Start takes is not part of the
        // interval.
        startedMs = NowMs();
        return m_inner.Start(why);
    }
    cli::RepairState Poll(std::string &why) override { return m_inner.Poll(why); }
    void Abandon() override { m_inner.Abandon(); }
    double startedMs = 0;

private:
    // Not owned: the inner repairer must outlive this wrapper.
    cli::Repairer &m_inner;
};

// Takes totals over all rounds and divides them here. Windows advances thread and process times in
// coarse steps, so a single round could read as zero; only a sum over many rounds gives a useful
// figure.
void Print(const char *what, double cpuMs, double processCpuMs, double wallMs, int rounds) {
    printf("%-44s cpu %7.3f ms (process %7.3f ms)   wall %7.3f ms   per round, %d rounds\n", what, cpuMs / rounds,
           processCpuMs / rounds, wallMs / rounds, rounds);
}

}  // namespace

bool BenchRoundCpu(const std::wstring &folder, int rounds) {
    printf("\nProcessor time of one keep-alive round (goal 0.3 ms), and of the library calls it makes.\n");
    const std::wstring heartbeat = folder + L"round-heartbeat";
    // An empty file is enough, as the check goes by age. The handle shares nothing, so it is
    // closed at once to let others open the file.
    HANDLE file = CreateFileW(heartbeat.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);

    // Each check is set up to pass throughout: this program's own image is running, the heartbeat
    // file is new and may be 86400 s old, and 1 MB of free memory suffices. A failing check would
    // lead the round down another path and spoil the comparison.
    cli::KeepAlivePlan plan = {};
    plan.requestedSeconds = plan.effectiveSeconds = plan.counter = 90;
    plan.unit = cli::kUnitSecond;
    plan.intervalSeconds = 5;
    plan.heartbeatAgeSeconds = 3600 * 24;
    plan.checkTimeoutSeconds = 5;
    plan.requiredProcesses = {OwnImageName()};
    plan.heartbeatFiles = {testsupport::Narrow(heartbeat)};
    plan.minFreeMemoryMB = 1;

    cli::SystemClock clock{cli::StopSignal()};
    cli::HealthChecker checks;
    cli::AddPlanChecks(plan, cli::StopSignal(), clock, checks);
    cli::LibraryBoard board;
    cli::EventQueue events(std::make_shared<Silent>());
    NoOwner owner;
    NoRecords records;
    // The cores receive only a raw pointer to this object, which stays owned here and has to live
    // as long as they do.
    auto metrics = std::make_unique<cli::MetricsFile>(
        cli::MetricsFile::Replacing(cli::Utf8(folder + L"round.prom")), "1.0.0", "1.0");
    cli::KeepAliveOwner self = {};
    cli::KeepAliveCore core(plan, {board, clock, checks, events, owner, records, metrics.get()}, self);
    if (core.Arm() != WDT_SUCCESS) {
        fprintf(stderr, "cli_bench: the round's board did not arm\n");
        return false;
    }

    double cpu = ThreadCpuMs(), process = ProcessCpuMs(), wall = NowMs();
    // The loop does not wait out the plan's 5 s interval; rounds follow one another directly.
    for (int i = 0; i < rounds; ++i) core.Round();
    Print("keep-alive round: core, checks, board, metrics", ThreadCpuMs() - cpu, ProcessCpuMs() - process,
          NowMs() - wall, rounds);

    // What a healthy round asks of the library: the plan read, the refresh,
    // and the counter and status the metrics show.
    cpu = ThreadCpuMs(), process = ProcessCpuMs(), wall = NowMs();
    for (int i = 0; i < rounds; ++i) {
        WDT_Get_Active();
        WDT_Get_Count_Mode();
        // Writes the plan's 90 again, as the refresh in a round does.
        WDT_Set_Counter(static_cast<int>(plan.counter));
        WDT_Get_Counter();
        WDT_Get_Status();
    }
    Print("its library calls alone", ThreadCpuMs() - cpu, ProcessCpuMs() - process, NowMs() - wall, rounds);

    // The same round with a repair configured and none running: the round
    // asks the repairer how it stands, and decides nothing more.
    cli::KeepAlivePlan repairing = plan;
    // The checks still pass, so this program is named but not started.
    repairing.restartApp = "C:\\HMI\\hmi.exe";
    repairing.repairGraceSeconds = 10;
    const std::unique_ptr<cli::Repairer> repairer = cli::MakeRepairer(repairing, {false, false}, cli::StopSignal());
    // The same board, checks, events and metrics as the first core, so that the repairer is what
    // differs between the two measurements.
    cli::KeepAliveSeams seams = {board, clock, checks, events, owner, records, metrics.get()};
    seams.repairer = repairer.get();
    cli::KeepAliveCore withRepair(repairing, seams, self);
    if (withRepair.Arm() != WDT_SUCCESS) return false;
    cpu = ThreadCpuMs(), process = ProcessCpuMs(), wall = NowMs();
    for (int i = 0; i < rounds; ++i) withRepair.Round();
    Print("the same round, a repair configured (none runs)", ThreadCpuMs() - cpu, ProcessCpuMs() - process,
          NowMs() - wall, rounds);
    WDT_Set_Counter(0);
    // One repair run for every 100 rounds, but at least 5: 1000 rounds give 10 runs, 300 give 5.
    return BenchRepairStart(folder, rounds / 100 > 5 ? rounds / 100 : 5);
}

bool BenchRepairStart(const std::wstring &folder, int runs) {
    printf("\nFrom a round whose check fails to its repair starting (goal under 100 ms).\n");
    const std::wstring started = folder + L"repair-started";
    cli::KeepAlivePlan plan = {};
    plan.requestedSeconds = plan.effectiveSeconds = plan.counter = 90;
    plan.unit = cli::kUnitSecond;
    plan.intervalSeconds = 5;
    plan.requiredProcesses = {"nothere.exe"};
    // Its first act shows it began: cmd makes the file.
    plan.repairCommand = "cmd.exe /c type nul > \"" + testsupport::Narrow(started) + "\"";
    plan.repairTimeoutSeconds = 30;
    plan.repairMaximum = 1;
    plan.repairGraceSeconds = 10;
    plan.restartOnFailure = false;
    std::vector<double> startMs, roundMs, programMs;
    for (int i = 0; i < runs; ++i) {
        // The file's appearance is the sign that the command ran, so one left by the previous run
        // must go first.
        DeleteFileW(started.c_str());
        cli::SystemClock clock{cli::StopSignal()};
        cli::HealthChecker checks;
        // Takes the place of the plan's process check, so no search for a process delays the
        // answer. The checker takes ownership; the reference is kept to read answeredMs after the
        // round.
        auto failing = std::make_unique<FailsNow>();
        FailsNow &check = *failing;
        checks.Add(std::move(failing));
        cli::LibraryBoard board;
        cli::EventQueue events(std::make_shared<Silent>());
        NoOwner owner;
        NoRecords records;
        const std::unique_ptr<cli::Repairer> runner = cli::MakeRepairer(plan, {false, false}, cli::StopSignal());
        // Declared after the runner it wraps, and so destroyed before it.
        TimedRepairer repairer(*runner);
        cli::KeepAliveSeams seams = {board, clock, checks, events, owner, records, nullptr};
        seams.repairer = &repairer;
        cli::KeepAliveOwner self = {};
        cli::KeepAliveCore core(plan, seams, self);
        if (core.Arm() != WDT_SUCCESS) return false;
        const double begin = NowMs();
        core.Round();
        roundMs.push_back(NowMs() - begin);
        // If the round started no repair, startedMs is still 0 and this difference means nothing.
        // The file then never appears, and the wait below returns false before any figure is
        // printed.
        startMs.push_back(repairer.startedMs - check.answeredMs);
        while (GetFileAttributesW(started.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (NowMs() - begin > 30000) {
                fprintf(stderr, "cli_bench: the repair never began\n");
                return false;
            }
            // Gives up the rest of the time slice without sleeping for a timer tick, which would
            // blur the moment the file appears.
            Sleep(0);
        }
        programMs.push_back(NowMs() - begin);
        Sleep(200);  // cmd ends; the runner's thread with it
    }
    WDT_Set_Counter(0);
    // Goes through pointers so that the vectors themselves are sorted, not copies. The median and
    // maximum below rely on that order.
    for (auto *samples : {&startMs, &roundMs, &programMs}) std::sort(samples->begin(), samples->end());
    printf("%-44s median %7.3f ms   max %7.3f ms   (%d runs)\n", "check failing to the attempt's start",
           startMs[startMs.size() / 2], startMs.back(), runs);
    printf("%-44s median %7.1f ms   max %7.1f ms   (%d runs)\n", "the whole round that starts it",
           roundMs[roundMs.size() / 2], roundMs.back(), runs);
    printf("%-44s median %7.1f ms   max %7.1f ms   (%d runs)\n", "round start to the program's first act (cmd)",
           programMs[programMs.size() / 2], programMs.back(), runs);
    return true;
}
