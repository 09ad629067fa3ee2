/*
 * Builds the whole metrics text by appending to one string, family by family in a fixed order.
 * Family writes the HELP and TYPE lines, Sample one value line, and Gauge does both for a gauge
 * with a single unlabelled value. The board's families depend on `up` and the keep-alive's on
 * `keepAliveRunning`: what is not known is left out instead of being shown as 0.
 */
#include "KeepAlive/Metrics/PrometheusText.h"

namespace cli {

namespace {

const char kPrefix[] = "tarrow_wdt_";

// Call it once per name, before that name's samples, since the format allows one HELP and one TYPE
// line for a family. The help text is written unescaped, so it must hold no line feed or
// backslash.
void Family(std::string &text, const char *name, const char *type, const char *help) {
    text += std::string("# HELP ") + kPrefix + name + " " + help + "\n";
    text += std::string("# TYPE ") + kPrefix + name + " " + type + "\n";
}

// `labels` comes without braces, already escaped and joined with commas. The name repairs_total
// with value 2 and the label result="worked" ends in repairs_total{result="worked"} 2, after the
// prefix.
void Sample(std::string &text, const char *name, const std::string &value, const std::string &labels = "") {
    text += kPrefix + std::string(name) + (labels.empty() ? "" : "{" + labels + "}") + " " + value + "\n";
}

// The value is unsigned, so a caller with a signed time has to clamp it first.
void Gauge(std::string &text, const char *name, const char *help, unsigned long long value) {
    Family(text, name, "gauge", help);
    Sample(text, name, std::to_string(value));
}

std::string Label(const char *name, const std::string &value) {
    return std::string(name) + "=\"" + PrometheusLabelValue(value) + "\"";
}

}  // namespace

std::string PrometheusLabelValue(const std::string &value) {
    std::string escaped;
    for (char c : value) {
        // Each character is looked at once, so the backslashes added here are not escaped again:
        // C:\app becomes C:\\app.
        if (c == '\\') escaped += "\\\\";
        else if (c == '"') escaped += "\\\"";
        else if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

std::string PrometheusText(const MetricsSnapshot &m) {
    std::string text;
    // Written in every case, so a provider that does not answer shows as 0 and not as a missing
    // series.
    Gauge(text, "up", "1 when the port-I/O provider answered.", m.up ? 1 : 0);
    if (m.up) {
        Gauge(text, "active", "The watchdog's Active bit.", m.active ? 1 : 0);
        Gauge(text, "timeout_seconds", "The time-out as programmed: counter times unit.", m.timeoutSeconds);
        Gauge(text, "timeleft_seconds", "The counter as read times unit.", m.timeleftSeconds);
        Gauge(text, "timed_out", "The time-out status bit.", m.timedOut ? 1 : 0);
    }
    Gauge(text, "keepalive_running", "1 when a keep-alive runs.", m.keepAliveRunning ? 1 : 0);
    if (m.keepAliveRunning) {
        Gauge(text, "keepalive_responding", "1 while the keep-alive's rounds go on in time.", m.responding ? 1 : 0);
        // Both are needed: a keep-alive whose last checks passed but which no longer responds
        // shows 0.
        Gauge(text, "keepalive_healthy", "1 when the keep-alive responds and its checks pass.",
              m.responding && m.healthy ? 1 : 0);
        Gauge(text, "keepalive_held",
              "1 while the keep-alive is held after a reset loop: it feeds whatever the checks say.", m.held ? 1 : 0);
        Gauge(text, "keepalive_paused",
              "1 while the keep-alive is paused for maintenance: it feeds whatever the checks say.",
              m.paused ? 1 : 0);
        // A negative time becomes 0; cast as it is, -5 would turn into 18446744073709551611.
        if (m.paused)
            Gauge(text, "keepalive_paused_until_timestamp_seconds", "Unix time the keep-alive's pause ends.",
                  static_cast<unsigned long long>(m.pausedUntilUnixSeconds < 0 ? 0 : m.pausedUntilUnixSeconds));
        // The heading is written once for all checks, and not at all when there is no sample to
        // follow it.
        if (!m.checks.empty()) {
            Family(text, "check_passing", "gauge", "1 when this health check passes.");
            for (const CheckSeries &check : m.checks)
                Sample(text, "check_passing", check.passing ? "1" : "0",
                       Label("check", check.check) + "," + Label("target", check.target));
        }
        if (m.refreshFailuresKnown) {
            Family(text, "refresh_failures_total", "counter", "Refreshes that failed since the keep-alive started.");
            Sample(text, "refresh_failures_total", std::to_string(m.refreshFailures));
        }
        // Both results are written even at 0, so each series exists before the first repair.
        if (m.repairsKnown) {
            Family(text, "repairs_total", "counter", "Repair attempts since the keep-alive started, by result.");
            Sample(text, "repairs_total", std::to_string(m.repairsWorked), Label("result", "worked"));
            Sample(text, "repairs_total", std::to_string(m.repairsFailed), Label("result", "failed"));
        }
    }
    // The history's counts stand outside the keep-alive's block, so they are shown also when none
    // runs.
    Family(text, "watchdog_resets_total", "counter", "Watchdog resets in the reset history.");
    Sample(text, "watchdog_resets_total", std::to_string(m.resetsTotal));
    Family(text, "keepalive_restarts_total", "counter", "Restarts of Windows by the keep-alive in the reset history.");
    Sample(text, "keepalive_restarts_total", std::to_string(m.keepAliveRestarts));
    if (m.hasLastReset)
        Gauge(text, "last_watchdog_reset_timestamp_seconds", "Unix time the last watchdog reset was noticed.",
              static_cast<unsigned long long>(m.lastResetUnixSeconds < 0 ? 0 : m.lastResetUnixSeconds));
    // The value is a constant 1; the versions are carried by the labels.
    Family(text, "info", "gauge", "The tool's and the library's versions.");
    Sample(text, "info", "1", Label("version", m.version) + "," + Label("library_version", m.libraryVersion));
    return text;
}

}  // namespace cli
