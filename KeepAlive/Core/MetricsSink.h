// Where the keep-alive puts its metrics: a file that a collector reads, in
// the program; memory in a test. Handing them over never waits for the
// write, so a disk or share that hangs cannot hold up a refresh.
#pragma once

#include <string>

#include "KeepAlive/Metrics/MetricsSnapshot.h"

namespace cli {

class MetricsSink {
public:
    virtual ~MetricsSink() = default;
    // Takes the newest metrics; answers why the last write failed, or an empty text.
    virtual std::string Publish(const MetricsSnapshot &metrics) = 0;
};

}  // namespace cli
