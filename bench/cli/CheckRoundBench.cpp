/*
 * Measures what the keep-alive's health checks cost, in two ways. Check rounds and event reports
 * run inside this process, timed one by one, sorted and printed as median, minimum and maximum.
 * The hourly figure comes from a real keep-alive started as a child, whose thread times are read
 * before and after a wait and then scaled. A failing check ends either measurement with a message
 * on stderr and false, since its figures would not describe a healthy round.
 */
#include "CheckRoundBench.h"

#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ChildProcess.h"
#include "KeepAlive/Checks/PlanChecks.h"
#include "KeepAlive/Core/EventQueue.h"
#include "KeepAlive/Run/SystemClock.h"
#include "Narrow.h"
#include "BenchClock.h"
#include "OwnImageName.h"

using testsupport::ChildProcess;
using testsupport::CommandLine;
using testsupport::Narrow;

namespace {

// Recreates the file with one byte, so its age starts near zero. The path is returned even when
// the file could not be created.
std::wstring TouchHeartbeat(const std::wstring &folder) {
    const std::wstring path = folder + L"bench-heartbeat";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, "x", 1, &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

// A plan with no checks requested; each benchmark adds only the ones it wants to time.
cli::KeepAlivePlan BasePlan() {
    cli::KeepAlivePlan plan = {};
    plan.requestedSeconds = plan.effectiveSeconds = plan.counter = 90;
    plan.intervalSeconds = 30;
    plan.heartbeatAgeSeconds = 3600;
    plan.checkTimeoutSeconds = 30;
    return plan;
}

// At namespace scope because the checkers are built with it, and it has to outlive them.
cli::SystemClock g_clock{cli::StopSignal()};

std::unique_ptr<cli::HealthChecker> CheckerFor(const cli::KeepAlivePlan &plan) {
    auto checker = std::make_unique<cli::HealthChecker>();
    cli::AddPlanChecks(plan, cli::StopSignal(), g_clock, *checker);
    return checker;
}

// Rounds of one checker, as the keep-alive runs them; with `fresh` each
// round has a new checker, as the first round of a keep-alive has.
bool TimeRounds(const char *what, const cli::KeepAlivePlan &plan, int runs, bool fresh = false) {
    std::vector<double> samples;
    // Built before the timed span, so reused rounds leave out the cost of setting up the checks.
    const std::unique_ptr<cli::HealthChecker> checker = CheckerFor(plan);
    for (int i = 0; i < runs; ++i) {
        const double start = NowMs();
        // A fresh round also pays for building and destroying its checker, since the temporary is
        // gone before the clock is read again.
        const cli::ChecksOutcome outcome = fresh ? CheckerFor(plan)->Run() : checker->Run();
        samples.push_back(NowMs() - start);
        // A negative index means that no check failed; 0 is already the first check.
        if (outcome.firstFailing >= 0) {
            fprintf(stderr, "cli_bench: %s: %s\n", what, outcome.failure.c_str());
            return false;
        }
    }
    std::sort(samples.begin(), samples.end());
    // For an even count this is the upper of the two middle samples: with 100 rounds, index 50. At
    // least one round is needed, or there is no sample to index.
    printf("%-44s median %7.3f ms   min %7.3f ms   max %7.3f ms   (%d rounds)\n", what, samples[samples.size() / 2],
           samples.front(), samples.back(), runs);
    return true;
}

double Seconds(const FILETIME &time) {
    // FILETIME counts 100 ns units in two halves, so 15,000,000 units become 1.5 s.
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
}

// The sum over the process's threads: under this emulator GetProcessTimes of
// another process does not move while it runs, GetThreadTimes does.
double CpuSeconds(DWORD processId) {
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // test in the loop.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    double total = 0;
    THREADENTRY32 entry;
    // Thread32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        // A thread can end between the snapshot and this call; it is left out of the sum.
        if (!thread) continue;
        FILETIME created, exited, kernel, user;
        if (GetThreadTimes(thread, &created, &exited, &kernel, &user)) total += Seconds(kernel) + Seconds(user);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return total;
}

}  // namespace

bool BenchCheckRounds(const std::wstring &folder, int runs) {
    printf("\nOne round of health checks, in this process (the keep-alive runs the same code).\n");
    cli::KeepAlivePlan process = BasePlan();
    // This program's own image is certain to be running, so the check passes.
    process.requiredProcesses = {OwnImageName()};
    cli::KeepAlivePlan file = BasePlan();
    file.heartbeatFiles = {Narrow(TouchHeartbeat(folder))};
    cli::KeepAlivePlan memory = BasePlan();
    memory.minFreeMemoryMB = 1;
    cli::KeepAlivePlan command = BasePlan();
    command.checkCommands = {"cmd.exe /c exit 0"};
    cli::KeepAlivePlan together = BasePlan();
    together.requiredProcesses = process.requiredProcesses;
    together.heartbeatFiles = file.heartbeatFiles;
    together.minFreeMemoryMB = 1;

    // The chain stops at the first failure. The command check starts a process every round, so it
    // gets `runs` rounds where the others get ten times as many.
    return TimeRounds("round: process running (first: snapshot)", process, runs * 10, true) &&
           TimeRounds("round: process running (later: its handle)", process, runs * 10) &&
           TimeRounds("round: heartbeat file age", file, runs * 10) &&
           TimeRounds("round: free memory", memory, runs * 10) &&
           TimeRounds("round: command \"cmd.exe /c exit 0\"", command, runs) &&
           TimeRounds("round: process + file + memory (goal < 2 ms)", together, runs * 10);
}

namespace {

// A writer that takes its time, as a console or a log on a share might.
class SlowWriter : public cli::KeepAliveEventSink {
public:
    void Report(cli::KeepAliveEvent, const std::string &) override { Sleep(20); }
};

}  // namespace

void BenchEventQueue(int runs) {
    printf("\nWhat saying an event costs a round: a line handed to the queue, whose writer takes 20 ms per line.\n");
    std::vector<double> samples;
    {
        cli::EventQueue queue(std::make_shared<SlowWriter>());
        for (int i = 0; i < runs * 10; ++i) {
            const double start = NowMs();
            queue.Report(cli::KeepAliveEvent::CheckFailing,
                         "check failing: process hmi.exe not running; feeding stopped, the board resets in 86 s");
            samples.push_back(NowMs() - start);
        }
        // Waits for the slow writer only after the last sample, so its 20 ms per line stays out of
        // the timings.
        queue.Drain(60000);
    }
    std::sort(samples.begin(), samples.end());
    printf("%-44s median %7.3f ms   min %7.3f ms   max %7.3f ms   (%zu lines)\n", "event queue: one line handed over",
           samples[samples.size() / 2], samples.front(), samples.back(), samples.size());
}

bool BenchKeepAliveHour(const std::wstring &folder, const wchar_t *cli, double minutes, unsigned intervalSeconds) {
    // The file is written once and not refreshed, so the large --heartbeat-age below has to
    // outlast the whole run.
    const std::wstring heartbeat = TouchHeartbeat(folder);
    wchar_t options[1024];
    swprintf(options, 1024,
             L"keepalive --timeout 90 --interval %u --require-process %hs --heartbeat-file \"%ls\" "
             L"--heartbeat-age 1000m --min-free-memory 1 --disable-on-exit",
             intervalSeconds, OwnImageName().c_str(), heartbeat.c_str());
    ChildProcess keepAlive(CommandLine(folder + cli, options), folder);
    if (!keepAlive.WaitForOutput("keep-alive started", 30000)) {
        fprintf(stderr, "cli_bench: the keep-alive did not start: %s\n", keepAlive.Err().c_str());
        return false;
    }
    // Taken once the keep-alive reports its start, so start-up cost is printed separately and does
    // not get multiplied into the hourly figure.
    const double startCpu = CpuSeconds(keepAlive.Id());
    const DWORD runMs = static_cast<DWORD>(minutes * 60000.0);
    Sleep(runMs);
    // Both readings must come before the stop command: once the process ends, its threads no
    // longer appear in a snapshot.
    const double endCpu = CpuSeconds(keepAlive.Id());
    const bool running = keepAlive.Running();
    ChildProcess stop(CommandLine(folder + cli, L"keepalive stop"), folder);
    stop.WaitForExit(30000);
    keepAlive.WaitForExit(30000);
    // CpuSeconds gives -1 when no snapshot could be taken. The error output is searched after the
    // wait for exit, so a check that failed late in the run counts too.
    if (!running || startCpu < 0 || endCpu < 0 || keepAlive.Err().find("check failing") != std::string::npos) {
        fprintf(stderr, "cli_bench: the keep-alive did not run healthy throughout: %s\n", keepAlive.Err().c_str());
        return false;
    }
    printf("\nKeep-alive with a process, a file and the memory check, refresh every %u s, run for %.1f min:\n",
           intervalSeconds, minutes);
    printf("%-44s %9.3f s\n", "processor time to start and arm", startCpu);
    // Scales the difference by 60 / minutes: 0.5 s used in a 5-minute run prints as 6 s per hour.
    printf("%-44s %9.3f s (%.3f s in %.1f min)\n", "processor time per hour, extrapolated", (endCpu - startCpu) * 60.0 / minutes,
           endCpu - startCpu, minutes);
    return true;
}
