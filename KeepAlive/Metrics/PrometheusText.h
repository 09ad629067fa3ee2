// The watchdog and the keep-alive as Prometheus text (exposition format
// 0.0.4), for `status --prometheus` and the keep-alive's --metrics-file that
// windows_exporter's textfile collector reads: HELP and TYPE per family,
// LF line ends, a final LF.
#pragma once

#include <string>

#include "KeepAlive/Metrics/MetricsSnapshot.h"

namespace cli {

// A label value with backslash, double quote and line feed escaped.
std::string PrometheusLabelValue(const std::string &value);
std::string PrometheusText(const MetricsSnapshot &metrics);

}  // namespace cli
