#include "RoundCpuBench.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

#include "KeepAlive/Checks/PlanChecks.h"
#include "KeepAlive/Core/EventQueue.h"
#include "KeepAlive/Core/KeepAliveCore.h"
#include "KeepAlive/Run/LibraryBoard.h"
#include "KeepAlive/Run/MetricsFile.h"
#include "KeepAlive/Run/SystemClock.h"
#include "Narrow.h"
#include "ToolBase/System/WideText.h"
#include "Tarrow_WDT.h"
#include "BenchClock.h"

namespace {

// This thread's processor time in milliseconds: the round runs on it; the
// metrics file's writer and the event queue's work on threads of their own.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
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
    cli::RecordRead ReadHealth(cli::LastHealth &) override { return cli::RecordRead::Missing; }
    std::string WriteHealth(const cli::LastHealth &) override { return std::string(); }
    cli::HistoryRead ReadHistory() override { return cli::HistoryRead(); }
    std::string WriteHistory(const cli::ResetHistory &) override { return std::string(); }
};

std::string OwnImageName() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char *slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

void Print(const char *what, double cpuMs, double processCpuMs, double wallMs, int rounds) {
    printf("%-44s cpu %7.3f ms (process %7.3f ms)   wall %7.3f ms   per round, %d rounds\n", what, cpuMs / rounds,
           processCpuMs / rounds, wallMs / rounds, rounds);
}

}  // namespace

bool BenchRoundCpu(const std::wstring &folder, int rounds) {
    printf("\nProcessor time of one keep-alive round (goal 0.3 ms), and of the library calls it makes.\n");
    const std::wstring heartbeat = folder + L"round-heartbeat";
    HANDLE file = CreateFileW(heartbeat.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);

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
    auto metrics = std::make_unique<cli::MetricsFile>(
        cli::MetricsFile::Replacing(cli::Utf8(folder + L"round.prom")), "1.0.0", "1.0");
    cli::KeepAliveOwner self = {};
    cli::KeepAliveCore core(plan, {board, clock, checks, events, owner, records, metrics.get()}, self);
    if (core.Arm() != WDT_SUCCESS) {
        fprintf(stderr, "cli_bench: the round's board did not arm\n");
        return false;
    }

    double cpu = ThreadCpuMs(), process = ProcessCpuMs(), wall = NowMs();
    for (int i = 0; i < rounds; ++i) core.Round();
    Print("keep-alive round: core, checks, board, metrics", ThreadCpuMs() - cpu, ProcessCpuMs() - process,
          NowMs() - wall, rounds);

    // What a healthy round asks of the library: the plan read, the refresh,
    // and the counter and status the metrics show.
    cpu = ThreadCpuMs(), process = ProcessCpuMs(), wall = NowMs();
    for (int i = 0; i < rounds; ++i) {
        WDT_Get_Active();
        WDT_Get_Count_Mode();
        WDT_Set_Counter(static_cast<int>(plan.counter));
        WDT_Get_Counter();
        WDT_Get_Status();
    }
    Print("its library calls alone", ThreadCpuMs() - cpu, ProcessCpuMs() - process, NowMs() - wall, rounds);
    WDT_Set_Counter(0);
    return true;
}
