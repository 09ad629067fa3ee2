// A wait that fails is a fault, never a stop: each check that waits on the
// keep-alive's stop events fails with the wait's error when those events
// cannot be waited on, and the clock goes on as a plain sleep and keeps the
// error for the core to say. A stop signal with a handle that names nothing
// makes every such wait fail.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>

#include "Core/FakeSeams.h"
#include "KeepAlive/Checks/CommandCheck.h"
#include "KeepAlive/Checks/HeartbeatCheck.h"
#include "KeepAlive/Checks/WindowCheck.h"
#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Run/SystemClock.h"

namespace {

// A value no handle of this process has: handles are multiples of 4, handed out from the lowest free one.
void *const kNoHandle = reinterpret_cast<void *>(static_cast<uintptr_t>(0x7FFF0000));

TEST(FailedWait, EachCheckThatWaitsFailsWithTheWaitsErrorInsteadOfStopping) {
    void *events[] = {kNoHandle};
    const cli::StopSignal broken = {events, 1};
    fakes::FakeClock clock;
    cli::HeartbeatCheck heartbeat(
        "C:\\HMI\\alive", 60, clock, broken,
        [](const std::wstring &, unsigned long long &stamp) {
            stamp = 1;
            return true;
        },
        1000);
    cli::CommandCheck command("cmd.exe /c exit 0", 5, broken);
    cli::WindowCheck window("hmi.exe", 1, broken, cli::AskWindowsHere());
    const struct {
        cli::HealthCheck &check;
        std::string said;
    } cases[] = {
        {heartbeat, cli::WaitFailedText("heartbeat C:\\HMI\\alive", ERROR_INVALID_HANDLE)},
        {command, cli::WaitFailedText("command \"cmd.exe /c exit 0\"", ERROR_INVALID_HANDLE)},
        {window, cli::WaitFailedText("the windows of hmi.exe", ERROR_INVALID_HANDLE)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        const cli::CheckResult result = c.check.Run();
        EXPECT_EQ(cli::CheckVerdict::Failing, result.verdict);
        EXPECT_EQ(c.said, result.reason);
    }
}

TEST(FailedWait, TheClockSleepsInsteadAndKeepsTheErrorUntilTaken) {
    void *events[] = {kNoHandle};
    cli::SystemClock clock(cli::StopSignal{events, 1});
    const unsigned long long start = clock.NowMs();
    EXPECT_TRUE(clock.WaitUntil(start + 200)) << "no stop";
    EXPECT_GE(clock.NowMs() - start, 150u) << "slept instead";
    EXPECT_EQ(static_cast<unsigned long>(ERROR_INVALID_HANDLE), clock.TakeWaitError());
    EXPECT_EQ(0u, clock.TakeWaitError()) << "taken once";
    EXPECT_EQ(cli::Clock::Woken::Due, clock.WaitForRound(clock.NowMs() + 10));
    EXPECT_EQ(static_cast<unsigned long>(ERROR_INVALID_HANDLE), clock.TakeWaitError());

    HANDLE stop = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    void *working[] = {stop};
    cli::SystemClock stopped(cli::StopSignal{working, 1});
    EXPECT_FALSE(stopped.WaitUntil(stopped.NowMs() + 5000)) << "a stop that can be heard still stops";
    EXPECT_EQ(0u, stopped.TakeWaitError());
    CloseHandle(stop);
}

}  // namespace
