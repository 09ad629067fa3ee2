/*
 * Times three kinds of record work on real files in the given folder: handing a snapshot to
 * cli::MetricsFile, replacing the metrics file atomically (first unflushed, then flushed), and
 * reading and parsing a full reset history. Each phase collects one sample per run and passes them
 * to PrintTimes. The first two phases use the same path, tarrow_wdt.prom, so the MetricsFile sits
 * in a block of its own and is destroyed before the direct replacements begin. A failed
 * replacement or a history that does not read back ends the bench with false.
 */
#include "RecordsBench.h"

#include <windows.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "KeepAlive/Metrics/PrometheusText.h"
#include "KeepAlive/Journal/ResetHistory.h"
#include "KeepAlive/Run/MetricsFile.h"
#include "ToolBase/System/AtomicReplace.h"
#include "ToolBase/System/WholeFile.h"
#include "ToolBase/System/WideText.h"
#include "BenchClock.h"

namespace {

// Takes the samples by value, so sorting leaves the caller's order alone. The figures are picked
// by index: of 50 samples, the median is element 25 and p90 element 45 of the sorted list. At
// least one sample is needed, so `runs` must be 1 or more.
void PrintTimes(const char *what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    printf("%-60s median %8.3f ms   p90 %8.3f ms   max %8.3f ms   (%zu runs)\n", what, ms[ms.size() / 2],
           ms[ms.size() * 9 / 10], ms.back(), ms.size());
}

cli::MetricsSnapshot TypicalMetrics() {
    cli::MetricsSnapshot m;
    m.up = true;
    m.active = 1;
    m.timeoutSeconds = 300;
    m.timeleftSeconds = 280;
    m.keepAliveRunning = true;
    m.healthy = true;
    m.checks = {{"process", "hmi.exe", true}, {"heartbeat", "C:\\HMI\\alive", true}, {"memory", "512", true}};
    m.refreshFailuresKnown = true;
    m.resetsTotal = 3;
    m.hasLastReset = true;
    m.lastResetUnixSeconds = 1773036312;
    m.version = "1.0.0";
    m.libraryVersion = "1.0";
    return m;
}

}  // namespace

bool BenchRecords(const std::wstring &folder, int runs) {
    // What a round spends: handing its metrics to the writer thread.
    {
        cli::MetricsFile file(cli::MetricsFile::Replacing(cli::Utf8(folder + L"tarrow_wdt.prom")), "1.0.0", "1.0");
        std::vector<double> handovers;
        for (int i = 0; i < runs; ++i) {
            // Built before the clock starts, so that only Publish is timed.
            const cli::MetricsSnapshot metrics = TypicalMetrics();
            const double start = NowMs();
            file.Publish(metrics);
            handovers.push_back(NowMs() - start);
            Sleep(2);  // rounds are far apart: let the writer take each one
        }
        PrintTimes("metrics handed over by a round (--metrics-file)", handovers);
    }
    // What the writer thread spends on each: the text and the file replaced
    // through a temporary one, unflushed; flushed, as the records are, for comparison.
    for (const cli::Durability durability : {cli::Durability::Unflushed, cli::Durability::Flushed}) {
        const std::wstring metrics = folder + L"tarrow_wdt.prom";
        std::vector<double> writes;
        for (int i = 0; i < runs; ++i) {
            const double start = NowMs();
            // The snapshot and its Prometheus text are built inside the timed span, so a sample
            // covers formatting as well as the file work. An empty result means success.
            const std::string problem =
                cli::ReplaceFileAtomically(metrics, cli::PrometheusText(TypicalMetrics()), durability);
            writes.push_back(NowMs() - start);
            if (!problem.empty()) {
                fprintf(stderr, "cli_bench: %s\n", problem.c_str());
                return false;
            }
        }
        PrintTimes(durability == cli::Durability::Unflushed ? "metrics file written by the writer thread"
                                                       : "the same, flushed before the move (as the records)",
              writes);
    }

    cli::ResetHistory full;
    // Ten resets more than the limit, one day (86400 s) apart, bring the history to its full size.
    // The read-back below expects exactly kResetHistoryLimit entries.
    for (size_t i = 0; i < cli::kResetHistoryLimit + 10; ++i)
        cli::AddReset(full, {{1773036312 + static_cast<long long>(i) * 86400, 60},
                             "check failing since 2026-03-09 07:03:40: heartbeat C:\\HMI\\alive is 95 s old, "
                             "largest age 60 s (the board had 86 s left at 2026-03-09 07:05:12)"});
    const std::wstring history = folder + L"reset-history.txt";
    if (!cli::ReplaceFileAtomically(history, cli::FormatResetHistory(full)).empty()) return false;
    std::vector<double> reads;
    for (int i = 0; i < runs; ++i) {
        const double start = NowMs();
        std::string text;
        const bool read = cli::ReadWholeFile(history, text);
        const cli::ResetHistory parsed = cli::ParseResetHistory(text);
        reads.push_back(NowMs() - start);
        // Checked after the sample is taken, so the comparison costs nothing in the figures. The
        // entry count shows that the whole file was parsed.
        if (!read || parsed.entries.size() != cli::kResetHistoryLimit) {
            fprintf(stderr, "cli_bench: the history did not read back\n");
            return false;
        }
    }
    PrintTimes("start-up read of a full reset history (50 entries)", reads);
    return true;
}
