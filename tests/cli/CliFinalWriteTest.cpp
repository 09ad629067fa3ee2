// The last write of a deliberate stop on a bus another program holds: it is
// tried again for 10 s, and `keepalive stop` says how it went, so that a stop
// that leaves the watchdog counting is never reported as done.
#include <windows.h>

#include <gtest/gtest.h>

#include "BusHeld.h"
#include "ChipModel.h"
#include "CliCase.h"

namespace clitest {
namespace {

using chip::kCounterRegister;
using chip::kWatchdogDevice;

using testsupport::BusHeld;

struct HeldCase {
    DWORD holdMs;
    unsigned long stopExit;
    const char *stopSays;
    uint8_t counterLeft;
};

class CliFinalWrite : public CliCase {};

TEST_F(CliFinalWrite, AStopOnABusyBusRetriesAndTellsWhetherTheCounterWasWritten) {
    const HeldCase cases[] = {
        {3000, 0, ") stopped\n", 0},  // written on a later try
        {14000, 1, "stopped, but could not write the counter on the way out: ", 20},
    };
    for (const HeldCase &c : cases) {
        SCOPED_TRACE(c.holdMs);
        board->Reset();
        board->SetManualClock(true);
        std::unique_ptr<ChildProcess> keepAlive = StartCli(L"keepalive --timeout 20 --interval 5 --disable-on-exit");
        ASSERT_TRUE(keepAlive->WaitForOutput("keep-alive started", 20000)) << keepAlive->Err();
        {
            BusHeld bus(c.holdMs);
            const Finished stop = Cli(L"keepalive stop");
            EXPECT_EQ(c.stopExit, stop.exitCode) << stop.out << stop.err;
            EXPECT_NE(std::string::npos, (stop.out + stop.err).find(c.stopSays)) << stop.out << stop.err;
        }
        ASSERT_TRUE(keepAlive->WaitForExit(20000));
        EXPECT_EQ(c.counterLeft, board->Register(kWatchdogDevice, kCounterRegister));
        EXPECT_EQ(c.stopExit ? 3u : 0u, keepAlive->ExitCode()) << keepAlive->Err();
    }
}

}  // namespace
}  // namespace clitest
