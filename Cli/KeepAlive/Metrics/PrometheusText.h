// The watchdog and the keep-alive as Prometheus text (exposition format
// 0.0.4), for `status --prometheus` and the keep-alive's --metrics-file that
// windows_exporter's textfile collector reads: HELP and TYPE per family,
// LF line ends, a final LF.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct CheckSeries {
    std::string check;   // process, heartbeat, command or memory
    std::string target;  // the image name, path, command line or megabytes
    bool passing;
};

struct MetricsSnapshot {
    bool up = false;  // the provider answered; the board's gauges only then
    int active = 0;
    unsigned long long timeoutSeconds = 0;   // as programmed: counter x unit
    unsigned long long timeleftSeconds = 0;  // the counter as read x unit
    bool timedOut = false;
    bool keepAliveRunning = false;  // its gauges and counter only then
    bool healthy = false;
    std::vector<CheckSeries> checks;
    // Known to the keep-alive itself; status, reading its shared record, does
    // not know them, and leaves the series out rather than claim 0.
    bool refreshFailuresKnown = false;
    unsigned long long refreshFailures = 0;
    unsigned long long resetsTotal = 0;
    bool hasLastReset = false;
    long long lastResetUnixSeconds = 0;
    std::string version;
    std::string libraryVersion;
};

// A label value with backslash, double quote and line feed escaped.
std::string PrometheusLabelValue(const std::string &value);
std::string PrometheusText(const MetricsSnapshot &metrics);

}  // namespace cli
