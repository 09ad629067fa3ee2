#include "KeepAlive/Metrics/MetricsSnapshot.h"

namespace cli {

void NoteResets(MetricsSnapshot &metrics, const ResetHistory &history) {
    metrics.resetsTotal = history.total;
    metrics.hasLastReset = !history.entries.empty();
    metrics.lastResetUnixSeconds = metrics.hasLastReset ? history.entries.back().noticed.unixSeconds : 0;
}

}  // namespace cli
