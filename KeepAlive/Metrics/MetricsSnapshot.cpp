#include "KeepAlive/Metrics/MetricsSnapshot.h"

#include <utility>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

void NoteResets(MetricsSnapshot &metrics, const ResetHistory &history) {
    metrics.resetsTotal = history.total;
    metrics.hasLastReset = !history.entries.empty();
    metrics.lastResetUnixSeconds = metrics.hasLastReset ? history.entries.back().noticed.unixSeconds : 0;
}

MetricsSnapshot WithReadings(MetricsSnapshot base, const BoardReading *board, const KeepAliveReading &keepAlive) {
    MetricsSnapshot metrics = std::move(base);
    metrics.up = board != nullptr;
    if (board) {
        metrics.active = board->active;
        metrics.timeleftSeconds = board->counter * SecondsPerCount(board->unit);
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
