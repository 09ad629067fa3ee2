/*
 * Fills a MetricsSnapshot from the reset history and from the readings of the board and the
 * keep-alive. NoteResets and WithReadings write different fields, so either may go first; whatever
 * neither sets stays as the caller gave it.
 */
#include "KeepAlive/Metrics/MetricsSnapshot.h"

#include <utility>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

void NoteResets(MetricsSnapshot &metrics, const ResetHistory &history) {
    // The watchdog's own: a repair or the keep-alive's restart is no reset.
    const ResetEntry *last = LastOfKind(history, ResetKind::Watchdog);
    metrics.resetsTotal = TotalOfKind(history, ResetKind::Watchdog);
    // This flag says whether there is a last reset; the 0 stored as its time otherwise is only
    // filler.
    metrics.hasLastReset = last != nullptr;
    metrics.lastResetUnixSeconds = last ? last->noticed.unixSeconds : 0;
    metrics.keepAliveRestarts = TotalOfKind(history, ResetKind::Restart);
}

MetricsSnapshot WithReadings(MetricsSnapshot base, const BoardReading *board, const KeepAliveReading &keepAlive) {
    MetricsSnapshot metrics = std::move(base);
    metrics.up = board != nullptr;
    // Without a board its gauges keep the values from `base`; PrometheusText leaves them out when
    // `up` is false.
    if (board) {
        metrics.active = board->active;
        metrics.timeleftSeconds = board->counter * SecondsPerCount(board->unit);
        // Needs timeleftSeconds set just above. With 240 s left and a known time-out of 300 s this
        // gives 300; without one it falls back to 240.
        metrics.timeoutSeconds = keepAlive.timeoutSeconds ? *keepAlive.timeoutSeconds : metrics.timeleftSeconds;
        metrics.timedOut = board->timedOut;
    }
    metrics.keepAliveRunning = keepAlive.running;
    metrics.responding = keepAlive.responding;
    metrics.healthy = keepAlive.healthy;
    metrics.held = keepAlive.held;
    metrics.paused = keepAlive.paused;
    metrics.pausedUntilUnixSeconds = keepAlive.paused ? keepAlive.pausedUntilUnix : 0;
    return metrics;
}

}  // namespace cli
