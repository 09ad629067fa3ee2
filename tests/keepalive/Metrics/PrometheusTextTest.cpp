// The Prometheus text: families and samples read back line by line, label
// values escaped, LF ends; natively, promtool checks the text as a scraper would.
#include <gtest/gtest.h>

#include <stdio.h>

#include <map>
#include <string>

#include "KeepAlive/Metrics/PrometheusText.h"

using namespace cli;

namespace {

// Snapshots built by hand go through PrometheusText, and Parse splits the text into maps that are
// compared with the exact samples each row expects. Running is the base that NotResponding,
// HeldAndPaused and two of the table's lambdas copy and then change, so a new value there moves
// the expected samples of several rows. Idle and NoProvider start from a default snapshot instead
// and rely on its defaults. Label escaping has a table of its own, and where TARROW_PROMTOOL is
// defined the same five helper snapshots are also piped through promtool.
struct Parsed {
    std::map<std::string, std::string> samples;  // "name{labels}" -> value
    std::map<std::string, std::string> types;    // family -> type
    std::map<std::string, int> helps;            // family -> HELP lines
};

// Walks the text by line feeds and sorts each line by its first seven characters; whatever is
// neither TYPE nor HELP counts as a sample, so an unexpected line ends up in samples and breaks
// the comparison there.
Parsed Parse(const std::string &text) {
    Parsed parsed;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // On a last line without a line feed, end is npos and the length becomes huge; substr cuts
        // it to what is left.
        const std::string line = text.substr(at, end - at);
        // npos + 1 would wrap to 0 and read the text again for ever, so a missing line feed moves
        // straight to the end.
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.compare(0, 7, "# TYPE ") == 0) {
            // In "# TYPE tarrow_wdt_up gauge" the search from 7 finds the blank at 20: the family
            // is the 13 characters between, the type all that follows.
            const size_t blank = line.find(' ', 7);
            parsed.types[line.substr(7, blank - 7)] = line.substr(blank + 1);
        } else if (line.compare(0, 7, "# HELP ") == 0) {
            // Counted rather than stored, so that a HELP line written twice for a family shows as
            // 2 and fails the test.
            ++parsed.helps[line.substr(7, line.find(' ', 7) - 7)];
        } else {
            // The value follows the last blank, not the first, because a label value may hold
            // blanks itself, as the target with "Program Files" does. This holds while no
            // timestamp is written after the value.
            const size_t blank = line.rfind(' ');
            parsed.samples[line.substr(0, blank)] = line.substr(blank + 1);
        }
    }
    return parsed;
}

// A keep-alive at work whose heartbeat check fails, hence healthy is false. responding, held and
// paused are left at their defaults, which the first row expects as 1, 0 and 0.
MetricsSnapshot Running() {
    MetricsSnapshot m;
    m.up = true;
    m.active = 1;
    m.timeoutSeconds = 300;
    m.timeleftSeconds = 240;
    m.timedOut = false;
    m.keepAliveRunning = true;
    m.healthy = false;
    // The targets grow harder: a plain name, backslashes, then quotes, backslashes, blanks and a
    // real line feed together, and a bare number. Unescaped, that line feed would cut the sample
    // in two when Parse splits the lines.
    m.checks = {{"process", "hmi.exe", true},
                {"heartbeat", "C:\\HMI\\alive", false},
                {"command", "\"C:\\Program Files\\HMI\\check.exe\" -q\nx", true},
                {"memory", "512", true}};
    // This flag decides whether the refresh failure counter is written at all. Copies that clear
    // it keep the 3 below, yet expect no such sample.
    m.refreshFailuresKnown = true;
    m.refreshFailures = 3;
    m.resetsTotal = 2;
    // Gates the reset's timestamp in the same way: the status row clears only this flag and the
    // count, leaves the time set, and expects no timestamp.
    m.hasLastReset = true;
    m.lastResetUnixSeconds = 1773036312;
    m.version = "1.0.0";
    m.libraryVersion = "1.0.0.1";
    return m;
}

// Its record says healthy, but its rounds stopped: frozen, or hung in a check.
MetricsSnapshot NotResponding() {
    MetricsSnapshot m = Running();
    m.checks.clear();
    m.refreshFailuresKnown = false;
    // Set against responding on purpose: the row expects a healthy sample of 0, so the text must
    // combine both values and not copy this one.
    m.healthy = true;
    m.responding = false;
    return m;
}

// Held after a reset loop and paused for maintenance: both say so, and the pause until when.
MetricsSnapshot HeldAndPaused() {
    MetricsSnapshot m = Running();
    m.checks.clear();
    m.refreshFailuresKnown = false;
    m.held = true;
    m.paused = true;
    // One hour after the last reset in Running (1773039912 - 1773036312 = 3600), so the two
    // timestamps cannot be mistaken for each other in the text.
    m.pausedUntilUnixSeconds = 1773039912;
    return m;
}

// The board answers but no keep-alive runs. The board's gauges are then written even when 0, while
// responding, healthy, held and paused are left out, since there is nothing they could speak of.
MetricsSnapshot Idle() {
    MetricsSnapshot m;
    m.up = true;
    m.timeoutSeconds = 0;
    m.version = "1.0.0";
    m.libraryVersion = "1.0.0.1";
    return m;
}

// up stays at its default of false, and the board's four gauges must then be missing rather than
// 0, which would read as a real measurement. The two counters and the info sample are still
// written.
MetricsSnapshot NoProvider() {
    MetricsSnapshot m;
    m.version = "1.0.0";
    // An unknown library version keeps its label with an empty value, so the info sample has the
    // same label names in every row.
    m.libraryVersion = "";
    return m;
}

// Whole maps are compared, so a sample too many fails a row just as a missing one does. A new
// metric therefore has to be added to each row whose snapshot makes it appear.
TEST(PrometheusText, SamplesReadBackWithTheirFamilies) {
    const struct {
        const char *name;
        MetricsSnapshot metrics;
        std::map<std::string, std::string> samples;
    } cases[] = {
        {"a keep-alive with a failing check",
         Running(),
         {{"tarrow_wdt_up", "1"},
          {"tarrow_wdt_active", "1"},
          {"tarrow_wdt_timeout_seconds", "300"},
          {"tarrow_wdt_timeleft_seconds", "240"},
          {"tarrow_wdt_timed_out", "0"},
          {"tarrow_wdt_keepalive_running", "1"},
          {"tarrow_wdt_keepalive_responding", "1"},
          {"tarrow_wdt_keepalive_healthy", "0"},
          {"tarrow_wdt_keepalive_held", "0"},
          {"tarrow_wdt_keepalive_paused", "0"},
          {"tarrow_wdt_check_passing{check=\"process\",target=\"hmi.exe\"}", "1"},
          {"tarrow_wdt_check_passing{check=\"heartbeat\",target=\"C:\\\\HMI\\\\alive\"}", "0"},
          {"tarrow_wdt_check_passing{check=\"command\",target=\"\\\"C:\\\\Program Files\\\\HMI\\\\check.exe\\\" -q\\nx\"}",
           "1"},
          {"tarrow_wdt_check_passing{check=\"memory\",target=\"512\"}", "1"},
          {"tarrow_wdt_refresh_failures_total", "3"},
          {"tarrow_wdt_watchdog_resets_total", "2"},
          {"tarrow_wdt_keepalive_restarts_total", "0"},
          {"tarrow_wdt_last_watchdog_reset_timestamp_seconds", "1773036312"},
          {"tarrow_wdt_info{version=\"1.0.0\",library_version=\"1.0.0.1\"}", "1"}}},
        {"no keep-alive, no reset",
         Idle(),
         {{"tarrow_wdt_up", "1"},
          {"tarrow_wdt_active", "0"},
          {"tarrow_wdt_timeout_seconds", "0"},
          {"tarrow_wdt_timeleft_seconds", "0"},
          {"tarrow_wdt_timed_out", "0"},
          {"tarrow_wdt_keepalive_running", "0"},
          {"tarrow_wdt_watchdog_resets_total", "0"},
          {"tarrow_wdt_keepalive_restarts_total", "0"},
          {"tarrow_wdt_info{version=\"1.0.0\",library_version=\"1.0.0.1\"}", "1"}}},
        {"a keep-alive as status sees it: no checks listed, no refresh count",
         [] {
             MetricsSnapshot m = Running();
             m.checks.clear();
             m.refreshFailuresKnown = false;
             m.healthy = true;
             m.hasLastReset = false;
             m.resetsTotal = 0;
             return m;
         }(),
         {{"tarrow_wdt_up", "1"},
          {"tarrow_wdt_active", "1"},
          {"tarrow_wdt_timeout_seconds", "300"},
          {"tarrow_wdt_timeleft_seconds", "240"},
          {"tarrow_wdt_timed_out", "0"},
          {"tarrow_wdt_keepalive_running", "1"},
          {"tarrow_wdt_keepalive_responding", "1"},
          {"tarrow_wdt_keepalive_healthy", "1"},
          {"tarrow_wdt_keepalive_held", "0"},
          {"tarrow_wdt_keepalive_paused", "0"},
          {"tarrow_wdt_watchdog_resets_total", "0"},
          {"tarrow_wdt_keepalive_restarts_total", "0"},
          {"tarrow_wdt_info{version=\"1.0.0\",library_version=\"1.0.0.1\"}", "1"}}},
        {"a keep-alive that does not respond is not healthy, whatever its record says",
         NotResponding(),
         {{"tarrow_wdt_up", "1"},
          {"tarrow_wdt_active", "1"},
          {"tarrow_wdt_timeout_seconds", "300"},
          {"tarrow_wdt_timeleft_seconds", "240"},
          {"tarrow_wdt_timed_out", "0"},
          {"tarrow_wdt_keepalive_running", "1"},
          {"tarrow_wdt_keepalive_responding", "0"},
          {"tarrow_wdt_keepalive_healthy", "0"},
          {"tarrow_wdt_keepalive_held", "0"},
          {"tarrow_wdt_keepalive_paused", "0"},
          {"tarrow_wdt_watchdog_resets_total", "2"},
          {"tarrow_wdt_keepalive_restarts_total", "0"},
          {"tarrow_wdt_last_watchdog_reset_timestamp_seconds", "1773036312"},
          {"tarrow_wdt_info{version=\"1.0.0\",library_version=\"1.0.0.1\"}", "1"}}},
        {"held and paused",
         HeldAndPaused(),
         {{"tarrow_wdt_up", "1"},
          {"tarrow_wdt_active", "1"},
          {"tarrow_wdt_timeout_seconds", "300"},
          {"tarrow_wdt_timeleft_seconds", "240"},
          {"tarrow_wdt_timed_out", "0"},
          {"tarrow_wdt_keepalive_running", "1"},
          {"tarrow_wdt_keepalive_responding", "1"},
          {"tarrow_wdt_keepalive_healthy", "0"},
          {"tarrow_wdt_keepalive_held", "1"},
          {"tarrow_wdt_keepalive_paused", "1"},
          {"tarrow_wdt_keepalive_paused_until_timestamp_seconds", "1773039912"},
          {"tarrow_wdt_watchdog_resets_total", "2"},
          {"tarrow_wdt_keepalive_restarts_total", "0"},
          {"tarrow_wdt_last_watchdog_reset_timestamp_seconds", "1773036312"},
          {"tarrow_wdt_info{version=\"1.0.0\",library_version=\"1.0.0.1\"}", "1"}}},
        {"a keep-alive with repairs, after a restart of its own",
         [] {
             MetricsSnapshot m = Running();
             m.checks.clear();
             // Without this flag no repairs sample is expected. With it, one family gives two
             // samples, told apart by their result label.
             m.repairsKnown = true;
             m.repairsWorked = 2;
             m.repairsFailed = 1;
             m.keepAliveRestarts = 1;
             return m;
         }(),
         {{"tarrow_wdt_up", "1"},
          {"tarrow_wdt_active", "1"},
          {"tarrow_wdt_timeout_seconds", "300"},
          {"tarrow_wdt_timeleft_seconds", "240"},
          {"tarrow_wdt_timed_out", "0"},
          {"tarrow_wdt_keepalive_running", "1"},
          {"tarrow_wdt_keepalive_responding", "1"},
          {"tarrow_wdt_keepalive_healthy", "0"},
          {"tarrow_wdt_keepalive_held", "0"},
          {"tarrow_wdt_keepalive_paused", "0"},
          {"tarrow_wdt_refresh_failures_total", "3"},
          {"tarrow_wdt_repairs_total{result=\"worked\"}", "2"},
          {"tarrow_wdt_repairs_total{result=\"failed\"}", "1"},
          {"tarrow_wdt_watchdog_resets_total", "2"},
          {"tarrow_wdt_keepalive_restarts_total", "1"},
          {"tarrow_wdt_last_watchdog_reset_timestamp_seconds", "1773036312"},
          {"tarrow_wdt_info{version=\"1.0.0\",library_version=\"1.0.0.1\"}", "1"}}},
        {"no provider",
         NoProvider(),
         {{"tarrow_wdt_up", "0"},
          {"tarrow_wdt_keepalive_running", "0"},
          {"tarrow_wdt_watchdog_resets_total", "0"},
          {"tarrow_wdt_keepalive_restarts_total", "0"},
          {"tarrow_wdt_info{version=\"1.0.0\",library_version=\"\"}", "1"}}},
    };
    for (const auto &c : cases) {
        const std::string text = PrometheusText(c.metrics);
        // Must stop the test here, since back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ('\n', text.back()) << c.name;
        EXPECT_EQ(std::string::npos, text.find('\r')) << c.name;
        EXPECT_EQ(std::string::npos, text.find("\n\n")) << c.name;
        const Parsed parsed = Parse(text);
        EXPECT_EQ(c.samples, parsed.samples) << c.name << "\n" << text;
        // Every family that has samples has one HELP and one TYPE line.
        for (const auto &sample : parsed.samples) {
            // Cuts the labels off: both repairs samples give tarrow_wdt_repairs_total. A name
            // without labels has no brace, and substr up to npos keeps it whole.
            const std::string family = sample.first.substr(0, sample.first.find('{'));
            // at() throws on a missing family, so count is asked first and a missing HELP line
            // reads as 0.
            EXPECT_EQ(1, parsed.helps.count(family) ? parsed.helps.at(family) : 0) << family;
            // The type is judged by the name's ending. The size test comes first because size() -
            // 6 would wrap for a shorter name and make compare throw.
            const bool counter = family.size() > 6 && family.compare(family.size() - 6, 6, "_total") == 0;
            ASSERT_TRUE(parsed.types.count(family)) << family;
            EXPECT_EQ(counter ? "counter" : "gauge", parsed.types.at(family)) << family;
        }
        EXPECT_EQ(parsed.types.size(), parsed.helps.size()) << c.name << ": no family without samples";
    }
}

// Backslashes that escaping adds must not be escaped again: each quote in the third row gains
// exactly one, while each backslash of the path in the second becomes two.
TEST(PrometheusText, LabelValuesEscapeBackslashQuoteAndLineFeed) {
    const struct {
        const char *value;
        const char *escaped;
    } cases[] = {
        {"hmi.exe", "hmi.exe"},
        {"C:\\HMI\\alive", "C:\\\\HMI\\\\alive"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"two\nlines", "two\\nlines"},
        {"\xE5\xBF\x83\xE8\xB7\xB3", "\xE5\xBF\x83\xE8\xB7\xB3"},  // UTF-8 passes as it is
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(c.escaped, PrometheusLabelValue(c.value)) << c.value;
}

#ifdef TARROW_PROMTOOL
// promtool reads the text as Prometheus would and lints the names: exit 0
// and nothing said for a clean text.
TEST(PrometheusText, PromtoolFindsNothingToSay) {
    const std::string promtool = TARROW_PROMTOOL;
    // The macro may be defined yet empty when promtool was not found; that fails the test rather
    // than passing it unchecked.
    ASSERT_FALSE(promtool.empty()) << "promtool not found: run scripts/get-promtool.sh, then configure again";
    for (const MetricsSnapshot &metrics : {Running(), NotResponding(), HeldAndPaused(), Idle(), NoProvider()}) {
        const std::string text = PrometheusText(metrics);
        // mkstemp writes the chosen name over the X's, so this has to be a writable array, made
        // anew in each pass.
        char path[] = "/tmp/tarrow-metrics-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // The stream takes over the descriptor, so fclose closes both.
        FILE *file = fdopen(fd, "wb");
        fwrite(text.data(), 1, text.size(), file);
        // Closing flushes the text to disk, which has to happen before promtool is started on it.
        fclose(file);
        // The quotes keep a promtool path with blanks in one piece. popen hands back standard
        // output only, so errors are joined to it or they would be missing from what is checked.
        const std::string command = "'" + promtool + "' check metrics < " + path + " 2>&1";
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        std::string said;
        char buffer[512];
        // Reads until promtool closes its output, before pclose waits for it, so that a long
        // report cannot leave it stuck on a full pipe.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.append(buffer, n);
        // This is a wait status and not a bare exit code; 0 still means a normal exit with code 0.
        const int status = pclose(pipe);
        remove(path);
        EXPECT_EQ(0, status) << said << "\n" << text;
        // Checked besides the status, so that a remark fails the test even if promtool exits with
        // 0.
        EXPECT_EQ("", said) << text;
    }
}
#endif

}  // namespace
