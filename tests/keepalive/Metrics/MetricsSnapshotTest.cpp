// The one maker of a metrics snapshot, for status and the keep-alive alike:
// the board's gauges only from a read that worked, the time-out as the
// keep-alive's plan says or else as the board counts, and what only the
// maker knows kept as it was.
#include <gtest/gtest.h>

#include <optional>

#include "KeepAlive/Metrics/MetricsSnapshot.h"
#include "KeepAlive/Plan/KeepAlivePlan.h"

using namespace cli;

namespace {

TEST(MetricsSnapshot, BoardAndKeepAliveReadingsOverWhatTheMakerKnows) {
    MetricsSnapshot base;
    base.resetsTotal = 2;
    base.version = "1.0.0";
    base.checks.push_back({"process", "hmi.exe", true});
    const BoardReading minutes = {1, kUnitMinute, 3, true};

    struct Case {
        const char *what;
        const BoardReading *board;
        std::optional<unsigned long long> planned;
        bool up;
        unsigned long long timeout, timeleft;
    } const cases[] = {
        {"a keep-alive's plan gives the time-out", &minutes, 240, true, 240, 180},
        {"without a plan the board's count stands for it", &minutes, std::nullopt, true, 180, 180},
        {"a board that did not answer gives no gauges", nullptr, 240, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KeepAliveReading keepAlive;
        keepAlive.running = true;
        keepAlive.responding = false;
        keepAlive.healthy = true;
        keepAlive.timeoutSeconds = c.planned;
        const MetricsSnapshot m = WithReadings(base, c.board, keepAlive);
        EXPECT_EQ(c.up, m.up);
        EXPECT_EQ(c.up ? 1 : 0, m.active);
        EXPECT_EQ(c.up, m.timedOut);
        EXPECT_EQ(c.timeout, m.timeoutSeconds);
        EXPECT_EQ(c.timeleft, m.timeleftSeconds);
        EXPECT_TRUE(m.keepAliveRunning);
        EXPECT_FALSE(m.responding);
        EXPECT_TRUE(m.healthy);
        EXPECT_EQ(2u, m.resetsTotal);
        EXPECT_EQ("1.0.0", m.version);
        EXPECT_EQ(1u, m.checks.size());
    }
}

// Held and paused come from the keep-alive, as its owner page or its own
// rounds say; a pause's end only while paused.
TEST(MetricsSnapshot, HeldAndPausedAsTheKeepAliveSays) {
    KeepAliveReading keepAlive;
    keepAlive.running = true;
    keepAlive.held = true;
    keepAlive.pausedUntilUnix = 1773039912;  // left from an earlier pause
    MetricsSnapshot m = WithReadings(MetricsSnapshot(), nullptr, keepAlive);
    EXPECT_TRUE(m.held);
    EXPECT_FALSE(m.paused);
    EXPECT_EQ(0, m.pausedUntilUnixSeconds);
    keepAlive.paused = true;
    m = WithReadings(MetricsSnapshot(), nullptr, keepAlive);
    EXPECT_TRUE(m.paused);
    EXPECT_EQ(1773039912, m.pausedUntilUnixSeconds);
}

}  // namespace
