// Pre-shutdown, which Wine never delivers to a service, sent in this process
// to the service's own control handler while the keep-alive runs as the
// service runs it; stop goes the same way for comparison. The board shows
// what each leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CaseFolder.h"
#include "ChipModel.h"
#include "KeepAlive/Run/KeepAliveRun.h"
#include "KeepAlive/Plan/KeepAliveOptions.h"
#include "KeepAlive/Service/ServiceHost.h"
#include "SimBoard.h"
#include "Words.h"

namespace {

using chip::kCounterRegister;
using chip::kMinuteBit;
using chip::kModeRegister;
using chip::kWatchdogDevice;
const DWORD kWaitMs = 20000;

class StartedSignal : public cli::KeepAliveEventSink {
public:
    StartedSignal() : m_started(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~StartedSignal() override { CloseHandle(m_started); }
    void Report(cli::KeepAliveEvent event, const std::string &) override {
        if (event == cli::KeepAliveEvent::Started) SetEvent(m_started);
    }
    bool Wait() const { return WaitForSingleObject(m_started, kWaitMs) == WAIT_OBJECT_0; }

private:
    HANDLE m_started;
};


struct ControlCase {
    const char *options;
    DWORD control;
    uint8_t counter;  // left on the board
    bool minutes;
};

TEST(ServiceShutdown, PreShutdownLeavesTheShutdownTimeoutAndStopWhatDisableOnExitSays) {
    const ControlCase cases[] = {
        // Counter 0 by default, --disable-on-exit or not: the watchdog is off for the restart.
        {"--timeout 7 --interval 1", SERVICE_CONTROL_PRESHUTDOWN, 0, false},
        {"--timeout 7 --interval 1 --shutdown-timeout 120", SERVICE_CONTROL_PRESHUTDOWN, 120, false},
        {"--timeout 7 --interval 1 --disable-on-exit --shutdown-timeout 10m", SERVICE_CONTROL_PRESHUTDOWN, 10, true},
        // A stop is no shutdown: the watchdog goes on counting, or counter 0 when asked.
        {"--timeout 7 --interval 1 --shutdown-timeout 10m", SERVICE_CONTROL_STOP, 7, false},
        {"--timeout 7 --interval 1 --disable-on-exit --shutdown-timeout 10m", SERVICE_CONTROL_STOP, 0, false},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(std::string(c.options) + (c.control == SERVICE_CONTROL_STOP ? " / stop" : " / pre-shutdown"));
        testsupport::CaseFolder folder(L"service-shutdown");
        std::unique_ptr<simboard::Board> board = folder.FreshBoard();
        ASSERT_TRUE(board);

        cli::KeepAlivePlan plan;
        std::string error;
        ASSERT_TRUE(cli::ParseKeepAliveOptions(Words(c.options), 0, plan, error)) << error;
        StartedSignal started;
        cli::KeepAliveHost host;
        host.service = true;
        host.extraSink = &started;
        int exitCode = -1;
        std::thread run([&] { exitCode = cli::RunKeepAlive(plan, host); });
        EXPECT_TRUE(started.Wait());
        EXPECT_EQ(7, board->Register(kWatchdogDevice, kCounterRegister)) << "armed";

        EXPECT_EQ(static_cast<unsigned long>(NO_ERROR), cli::ServiceControlHandler(c.control, 0, nullptr, nullptr));
        run.join();
        EXPECT_EQ(0, exitCode);
        EXPECT_EQ(c.counter, board->Register(kWatchdogDevice, kCounterRegister));
        EXPECT_EQ(c.minutes ? kMinuteBit : 0, board->Register(kWatchdogDevice, kModeRegister) & kMinuteBit);
    }
}

TEST(ServiceShutdown, HandlerRefusesControlsItDoesNotTake) {
    EXPECT_EQ(static_cast<unsigned long>(NO_ERROR),
              cli::ServiceControlHandler(SERVICE_CONTROL_INTERROGATE, 0, nullptr, nullptr));
    for (DWORD control : {DWORD{SERVICE_CONTROL_PAUSE}, DWORD{SERVICE_CONTROL_CONTINUE}, DWORD{SERVICE_CONTROL_SHUTDOWN}, DWORD{200}})
        EXPECT_EQ(static_cast<unsigned long>(ERROR_CALL_NOT_IMPLEMENTED),
                  cli::ServiceControlHandler(control, 0, nullptr, nullptr))
            << control;
}

}  // namespace
