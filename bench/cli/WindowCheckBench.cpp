/*
 * Compares two ways of asking whether a window responds, using one helper application whose window
 * stays up for both. The check made in this process is timed first; then a session agent is
 * started by its first question, which is timed apart, and the questions that follow are timed as
 * a series. Both series go through Time, which prints the figures only if each check passed.
 */
#include "WindowCheckBench.h"

#include <windows.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "BenchClock.h"
#include "CaseFolder.h"
#include "KeepAlive/Checks/WindowCheck.h"
#include "KeepAlive/Session/SessionAgents.h"
#include "WaitUntil.h"
#include "WindowApplication.h"

namespace {

// Has to match the file name given to PlaceWindowHelper below, since the checks look for the
// window by this image name.
const char kImage[] = "bench_hmi.exe";
const unsigned kTimeoutSeconds = 5;

bool Time(const char *what, int runs, const std::function<cli::CheckResult()> &check) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const double start = NowMs();
        const cli::CheckResult result = check();
        samples.push_back(NowMs() - start);
        // One verdict other than Passing ends the series, so a quick failure cannot improve the
        // figures.
        if (result.verdict != cli::CheckVerdict::Passing) {
            fprintf(stderr, "cli_bench: %s: %s\n", what, result.reason.c_str());
            return false;
        }
    }
    std::sort(samples.begin(), samples.end());
    printf("%-44s median %7.3f ms   min %7.3f ms   max %7.3f ms   (%d checks)\n", what, samples[samples.size() / 2],
           samples.front(), samples.back(), runs);
    return true;
}

}  // namespace

bool BenchWindowChecks(const std::wstring &folder, int runs) {
    printf("\nA window check of one responding window: in this process, and through the session agent.\n");
    testsupport::WindowApplication application(testsupport::PlaceWindowHelper(folder, L"bench_hmi.exe"), L"Line 3");
    if (!application.WaitForWindow()) {
        fprintf(stderr, "cli_bench: the window helper shows no window\n");
        return false;
    }
    // As the console keep-alive asks, round after round.
    const cli::WindowAsker here = cli::AskWindowsHere();
    // Ten checks for each run asked for: 20 runs make 200 samples.
    if (!Time("window check, here (goal < 5 ms)", runs * 10, [&] { return here(kImage, kTimeoutSeconds, cli::StopSignal()); }))
        return false;
    cli::SessionAgents agents(cli::StarterAsSelf(), testsupport::BinFolder() + L"Tarrow_WDT_Cli.exe");
    // The agent's start is the first question's, once per logon: timed apart.
    const double start = NowMs();
    cli::CheckResult first = cli::Failing("");
    // Asks again until a check passes or 30 s are over, so the printed time includes any failed
    // questions. If none passes, the series below reports the failure.
    testsupport::WaitUntil(
        [&] {
            first = agents.Ask(kImage, kTimeoutSeconds);
            return first.verdict == cli::CheckVerdict::Passing;
        },
        30000);
    printf("%-44s %7.1f ms\n", "window check, first through a new agent", NowMs() - start);
    return Time("window check, through the agent (goal < 10 ms)", runs * 10,
                [&] { return agents.Ask(kImage, kTimeoutSeconds); });
}
