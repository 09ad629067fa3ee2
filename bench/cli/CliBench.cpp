// Measures the tool as scripts use it on the simulated board: wall time from
// process start to exit for one-shot commands, and for the keep-alive the
// time to its first counter write, the round trips of `keepalive pause` and
// `keepalive resume` (with the delay to the pause's feed) and of `keepalive stop`;
// then the cost of one round of health checks, and the processor time of a
// keep-alive over an hour, extrapolated from a shorter run. Prints the figures.
//
//   cli_bench [runs] [minutes] [interval]   (default 10 runs, a 5-minute run, 30 s)
//   cli_bench windows [runs]                 the window checks alone
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CaseFolder.h"
#include "CheckRoundBench.h"
#include "RecordsBench.h"
#include "RoundCpuBench.h"
#include "WindowCheckBench.h"
#include "ChildProcess.h"
#include "SimBoard.h"
#include "PortTrace.h"
#include "BenchClock.h"

using testsupport::ChildProcess;
using testsupport::CommandLine;

namespace {

const wchar_t kCli[] = L"Tarrow_WDT_Cli.exe";

void Print(const char *what, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    printf("%-44s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%zu runs)\n", what,
           samples[samples.size() / 2], samples.front(), samples.back(), samples.size());
}

bool TimeCommand(const std::wstring &folder, const wchar_t *arguments, double &ms) {
    const double start = NowMs();
    ChildProcess child(CommandLine(folder + kCli, arguments), folder);
    if (!child.WaitForExit(30000) || child.ExitCode() != 0) return false;
    ms = NowMs() - start;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    // The round's own process: started in the case folder below, where the
    // library finds the simulated provider beside the program.
    if (argc == 3 && strcmp(argv[1], "round-cpu") == 0) {
        wchar_t here[MAX_PATH];
        const DWORD length = GetCurrentDirectoryW(MAX_PATH, here);
        std::wstring folder(here, length);
        if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
        return BenchRoundCpu(folder, atoi(argv[2])) ? 0 : 1;
    }
    // The window checks alone: cli_bench windows [runs].
    if (argc >= 2 && strcmp(argv[1], "windows") == 0) {
        testsupport::CaseFolder windows(L"cli_bench_windows");
        return BenchWindowChecks(windows.Path(), argc > 2 ? atoi(argv[2]) : 10) ? 0 : 1;
    }
    const int runs = argc > 1 ? atoi(argv[1]) : 10;
    const double minutes = argc > 2 ? atof(argv[2]) : 5.0;
    const int interval = argc > 3 ? atoi(argv[3]) : 30;
    if (runs < 1 || minutes <= 0 || interval < 1 || interval >= 90) {
        fprintf(stderr, "usage: cli_bench [runs] [minutes] [interval 1-89]\n");
        return 2;
    }
    testsupport::CaseFolder folder(L"cli-bench");
    folder.CopyFromBin(kCli);
    folder.CopyLibrary();
    folder.CopyProvider();
    folder.UseBoardState();
    simboard::Board board(folder.StatePath());
    board.Reset();
    board.SetManualClock(true);

    printf("Tarrow_WDT_Cli on the simulated board under this emulator; each figure is process start to exit.\n");
    const wchar_t *commands[] = {L"--version", L"status", L"status --json", L"set counter 5"};
    for (const wchar_t *arguments : commands) {
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            double ms = 0;
            if (!TimeCommand(folder.Path(), arguments, ms)) {
                fprintf(stderr, "cli_bench: \"%ls\" failed\n", arguments);
                return 1;
            }
            samples.push_back(ms);
        }
        char label[64];
        snprintf(label, sizeof label, "%ls", arguments);
        Print(label, samples);
    }

    std::vector<double> armed, stopped, paused, pauseFed, resumed;
    for (int i = 0; i < runs; ++i) {
        board.ClearTrace();
        const double start = NowMs();
        ChildProcess keepAlive(CommandLine(folder.File(kCli), L"keepalive --timeout 60 --disable-on-exit"), folder.Path());
        while (testsupport::RegisterWrites(board.Trace(), 0xF1, keepAlive.Id()).empty()) {
            if (!keepAlive.Running() || NowMs() - start > 30000) {
                fprintf(stderr, "cli_bench: the keep-alive did not write the counter\n");
                return 1;
            }
            Sleep(1);
        }
        armed.push_back(NowMs() - start);
        // Its next round is 20 s away: the pause wakes it, and its round feeds at once.
        const size_t writes = testsupport::RegisterWrites(board.Trace(), 0xF1, keepAlive.Id()).size();
        const double pauseStart = NowMs();
        double ms = 0;
        if (!TimeCommand(folder.Path(), L"keepalive pause 1h", ms)) {
            fprintf(stderr, "cli_bench: keepalive pause failed\n");
            return 1;
        }
        paused.push_back(ms);
        while (testsupport::RegisterWrites(board.Trace(), 0xF1, keepAlive.Id()).size() == writes) {
            if (NowMs() - pauseStart > 30000) {
                fprintf(stderr, "cli_bench: the pause did not feed\n");
                return 1;
            }
            Sleep(1);
        }
        pauseFed.push_back(NowMs() - pauseStart);
        if (!TimeCommand(folder.Path(), L"keepalive resume", ms)) {
            fprintf(stderr, "cli_bench: keepalive resume failed\n");
            return 1;
        }
        resumed.push_back(ms);
        if (!TimeCommand(folder.Path(), L"keepalive stop", ms) || !keepAlive.WaitForExit(30000)) {
            fprintf(stderr, "cli_bench: keepalive stop failed\n");
            return 1;
        }
        stopped.push_back(ms);
    }
    Print("keepalive: start to first counter write", armed);
    Print("keepalive pause: start to answer", paused);
    Print("keepalive pause: start to the pause's feed", pauseFed);
    Print("keepalive resume: start to answer", resumed);
    Print("keepalive stop: start to keep-alive ended", stopped);

    if (!BenchCheckRounds(folder.Path(), runs)) return 1;
    if (!BenchWindowChecks(folder.Path(), runs)) return 1;
    BenchEventQueue(runs);
    if (!BenchRecords(folder.Path(), runs)) return 1;
    folder.CopyFromBin(L"cli_bench.exe");
    ChildProcess round(CommandLine(folder.File(L"cli_bench.exe"), L"round-cpu " + std::to_wstring(runs * 100)),
                       folder.Path());
    const bool roundDone = round.WaitForExit(600000) && round.ExitCode() == 0;
    printf("%s", round.Out().c_str());
    if (!roundDone) {
        fprintf(stderr, "cli_bench: the round's benchmark failed: %s\n", round.Err().c_str());
        return 1;
    }
    if (!BenchKeepAliveHour(folder.Path(), kCli, minutes, static_cast<unsigned>(interval))) return 1;
    return 0;
}
