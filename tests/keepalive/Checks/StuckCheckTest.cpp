// A heartbeat whose file system does not answer (a share that hangs), on a
// read that blocks until the test lets it go: the check fails after its
// answer time, a stop ends it at once, and the read left behind may return
// any time later, after the check is gone, without touching what it left.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "KeepAlive/Checks/HeartbeatCheck.h"
#include "../Core/FakeSeams.h"

namespace {

// What the blocking read shares with the test; the read holds it too.
struct Gate {
    HANDLE open = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> reads{0};
    std::atomic<bool> returned{false};
    ~Gate() { CloseHandle(open); }
};

cli::StampReader BlockingReader(const std::shared_ptr<Gate> &gate) {
    return [gate](const std::wstring &, unsigned long long &stamp) {
        ++gate->reads;
        WaitForSingleObject(gate->open, INFINITE);
        stamp = 42;
        gate->returned = true;
        return true;
    };
}

// Runs the check on a thread of the test's own, so that a check that does
// not end fails the test instead of hanging it; the gate opens then.
cli::CheckResult RunBounded(cli::HealthCheck &check, Gate &gate) {
    std::atomic<bool> done{false};
    cli::CheckResult result = cli::Passing();
    std::thread runner([&] {
        result = check.Run();
        done = true;
    });
    for (int i = 0; i < 200 && !done; ++i) Sleep(50);
    if (!done) {
        ADD_FAILURE() << "the check did not end while its read hung";
        SetEvent(gate.open);
    }
    runner.join();
    return result;
}

TEST(StuckCheck, AHeartbeatThatDoesNotAnswerFailsInItsTimeAndIsReadAgainOnlyOnceAnswered) {
    fakes::FakeClock clock;
    const auto gate = std::make_shared<Gate>();
    cli::HeartbeatCheck check("\\\\hmi\\share\\alive", 60, clock, cli::StopSignal(), BlockingReader(gate), 200);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const cli::CheckResult result = RunBounded(check, *gate);
        EXPECT_EQ(cli::CheckVerdict::Failing, result.verdict);
        EXPECT_EQ("heartbeat \\\\hmi\\share\\alive did not answer within 0.2 s", result.reason);
    }
    EXPECT_EQ(1, gate->reads) << "a read still hanging is waited for again, not started beside it";

    SetEvent(gate->open);
    for (int i = 0; i < 200 && !gate->returned; ++i) Sleep(10);
    EXPECT_EQ(cli::CheckVerdict::Passing, RunBounded(check, *gate).verdict) << "its late answer counts";
    EXPECT_EQ(1, gate->reads);
    EXPECT_EQ(cli::CheckVerdict::Passing, RunBounded(check, *gate).verdict);
    EXPECT_EQ(2, gate->reads) << "then each round reads again";
}

TEST(StuckCheck, AStopEndsAHangingReadWhichMayReturnAfterTheCheckIsGone) {
    fakes::FakeClock clock;
    const auto gate = std::make_shared<Gate>();
    HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    void *const events[] = {stopEvent};
    const cli::StopSignal stop = {events, 1};
    {
        // An answer time far beyond the test's patience: only the stop ends the wait.
        cli::HeartbeatCheck check("Z:\\hung\\alive", 60, clock, stop, BlockingReader(gate), 600000);
        std::thread stopper([&] {
            while (gate->reads == 0) Sleep(10);
            SetEvent(stopEvent);
        });
        EXPECT_EQ(cli::CheckVerdict::Stopped, RunBounded(check, *gate).verdict);
        stopper.join();
        EXPECT_FALSE(gate->returned) << "the read still hangs";
    }
    // The check is gone; the read returns into what it owns.
    SetEvent(gate->open);
    for (int i = 0; i < 200 && !gate->returned; ++i) Sleep(10);
    EXPECT_TRUE(gate->returned);
    Sleep(50);  // its thread ends after the answer: the process must survive it
    CloseHandle(stopEvent);
}

}  // namespace
