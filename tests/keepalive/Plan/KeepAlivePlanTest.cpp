// The count the keep-alive writes: seconds up to 255 s, whole minutes above,
// rounded up so that the watchdog never fires before the requested time.
#include <gtest/gtest.h>

#include "KeepAlive/Plan/KeepAliveOptions.h"

namespace {

// One --timeout text that is accepted and the plan ChooseCount must fill from it; effective is the
// counter turned back into seconds, so 5 minutes stand as 300.
struct CountCase {
    const char *timeout;
    cli::CountUnit unit;
    unsigned counter;
    unsigned effective;
};

TEST(KeepAlivePlan, PicksTheUnitAndRoundsMinutesUp) {
    // The size picks the unit, not the suffix: "4m" is 240 s and still counts in seconds, while
    // "256" no longer fits 255 and becomes 5 minutes. The top is 255 minutes, 15300 s.
    const CountCase cases[] = {
        {"1", cli::kUnitSecond, 1, 1},
        {"90", cli::kUnitSecond, 90, 90},
        {"4m", cli::kUnitSecond, 240, 240},
        {"255", cli::kUnitSecond, 255, 255},
        {"256", cli::kUnitMinute, 5, 300},   // 4 min 16 s: 4 minutes would fire early
        {"300", cli::kUnitMinute, 5, 300},
        {"301s", cli::kUnitMinute, 6, 360},
        {"5m", cli::kUnitMinute, 5, 300},
        {"255m", cli::kUnitMinute, 255, 15300},
        {"15300", cli::kUnitMinute, 255, 15300},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(c.timeout);
        cli::KeepAlivePlan plan = {};
        std::string error;
        ASSERT_TRUE(cli::ChooseCount(c.timeout, plan, error)) << error;
        EXPECT_EQ(c.unit, plan.unit);
        EXPECT_EQ(c.counter, plan.counter);
        EXPECT_EQ(c.effective, plan.effectiveSeconds);
        // Rounding may only lengthen the time: 301 s becomes 6 minutes, 360 s.
        EXPECT_GE(plan.effectiveSeconds, plan.requestedSeconds);
    }
}

TEST(KeepAlivePlan, RefusesWhatTheWatchdogCannotCount) {
    // 256m and 15301 lie just past the top: 15301 s would round up to 256 minutes, which the count
    // cannot hold. 99999999999 does not fit 32 bits either.
    for (const char *timeout : {"0", "0s", "0m", "256m", "15301", "99999999999", "x", ""}) {
        SCOPED_TRACE(timeout);
        cli::KeepAlivePlan plan = {};
        std::string error;
        EXPECT_FALSE(cli::ChooseCount(timeout, plan, error));
        EXPECT_NE(std::string::npos, error.find("--timeout")) << error;
    }
}

struct IntervalCase {
    unsigned timeout;
    const char *interval;
    bool ok;
    unsigned seconds;
};

TEST(KeepAlivePlan, IntervalIsBelowTheTimeoutAndDefaultsToAThird) {
    // The default is the timeout divided by three, rounded down but at least 1: 5 gives 1, 6 gives
    // 2. A timeout of 1 is refused because no whole second lies below it.
    const IntervalCase cases[] = {
        {90, "", true, 30},     {2, "", true, 1},       {3, "", true, 1},     {5, "", true, 1},
        {6, "", true, 2},       {300, "", true, 100},   {1, "", false, 0},    {10, "9", true, 9},
        {10, "10", false, 0},   {10, "11", false, 0},   {10, "0", false, 0},  {300, "4m", true, 240},
        {300, "5m", false, 0},  {10, "1s", true, 1},    {10, "1.5", false, 0},
    };
    for (const IntervalCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.timeout) + " / " + c.interval);
        cli::KeepAlivePlan plan = {};
        // ChooseInterval measures against the requested seconds, set by hand here so that the case
        // does not depend on ChooseCount.
        plan.requestedSeconds = c.timeout;
        std::string error;
        EXPECT_EQ(c.ok, cli::ChooseInterval(c.interval, plan, error)) << error;
        if (c.ok) {
            EXPECT_EQ(c.seconds, plan.intervalSeconds);
            EXPECT_LT(plan.intervalSeconds, c.timeout);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
