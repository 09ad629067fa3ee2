/*
 * Sorts console control codes with two stateless tests, whether to stop and whether the process
 * ends afterwards; a code that passes the second also passes the first.
 */
#include "KeepAlive/Run/ConsoleSignals.h"

#include <windows.h>

namespace cli {

bool ConsoleSignalStopsKeepAlive(unsigned long controlType) {
    switch (controlType) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        return true;
    default:
        return false;  // CTRL_LOGOFF_EVENT and anything unknown
    }
}

bool ConsoleSignalEndsProcess(unsigned long controlType) {
    return controlType == CTRL_CLOSE_EVENT || controlType == CTRL_SHUTDOWN_EVENT;
}

}  // namespace cli
