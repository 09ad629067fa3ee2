// Which console control events end a keep-alive: Windows constants, so this
// case is built for Windows only.
#include <windows.h>

#include <gtest/gtest.h>

#include "KeepAlive/Run/ConsoleSignals.h"

namespace {

TEST(ConsoleSignals, EverySignalButLogOffStops) {
    struct Case {
        DWORD type;
        bool stops;
        bool endsProcess;
    } cases[] = {
        {CTRL_C_EVENT, true, false},        {CTRL_BREAK_EVENT, true, false},
        {CTRL_CLOSE_EVENT, true, true},     {CTRL_SHUTDOWN_EVENT, true, true},
        {CTRL_LOGOFF_EVENT, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.stops, cli::ConsoleSignalStopsKeepAlive(c.type));
        EXPECT_EQ(c.endsProcess, cli::ConsoleSignalEndsProcess(c.type));
    }
}

}  // namespace
