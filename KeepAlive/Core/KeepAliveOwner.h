// The running keep-alive as another process sees it: the small owner page it
// shares while it holds the machine. 0 in a field means not known.
#pragma once

#include <string.h>

#include <string>

#include "KeepAlive/Core/Maintenance.h"

namespace cli {

struct KeepAliveOwner {
    unsigned long processId;
    unsigned long timeoutSeconds;  // effective
    unsigned long intervalSeconds;
    bool service;                  // the Windows service, else a console keep-alive
    bool healthy;                  // the last round's checks passed
    char failingCheck[120];        // the first failing check in short, NUL-terminated; empty when healthy
    // Times on the system's tick count (GetTickCount64), the same for every process.
    unsigned long long startTick;      // when it armed the board
    unsigned long long lastRoundTick;  // when its last round ended; 0 before the first
    unsigned long staleAfterSeconds;   // no round for longer than this: it is not responding
    char waitingFor[120];  // why the board could not be armed yet; empty once armed
    // The last write on the way out, for whoever asked for the stop.
    bool left;       // made: `leftResult` says how it went
    int leftResult;  // WDT_SUCCESS, or the library's failure
    // When its process was created (FILETIME): a process id alone may be a
    // new process's after a crash, and the page may outlive its maker.
    unsigned long long processCreated;
    char eventLogProblem[120];  // the service's event log failed: why; empty while it works
    // Held after a reset loop, or paused: it feeds whatever the checks say.
    bool held;
    unsigned heldResets;  // counted at its start
    unsigned long long heldWindowSeconds;
    bool paused;
    long long pausedUntilUnix;  // with the keep-alive's local offset then
    int pausedUntilOffsetMinutes;
    char pauseReason[kLongestPauseReason + 1];
    // The last request it took from its request page, and why it refused
    // that one; empty when it did not.
    unsigned long requestAnswered;
    char requestRefused[120];
    // What it does about a failure, in words: "repairing (attempt 1 of 2):
    // restart-app C:\HMI\hmi.exe"; empty while it only watches.
    char step[200];
    // The service's checks that name their program alone, which any user's
    // program of that name answers for; empty when none.
    char nameAlone[240];
};

// Cut to fit, always terminated.
template <size_t N>
inline void SetOwnerText(char (&field)[N], const std::string &text) {
    const size_t length = text.size() < N ? text.size() : N - 1;
    memcpy(field, text.data(), length);
    field[length] = '\0';
}
inline void SetFailingCheck(KeepAliveOwner &owner, const std::string &text) { SetOwnerText(owner.failingCheck, text); }
// A text field as read from the page: another process's memory, which may
// lack the terminator.
template <size_t N>
inline std::string OwnerText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length]) ++length;
    return std::string(field, length);
}

// Where the keep-alive keeps its owner page for others to read: shared memory in the program.
class OwnerPage {
public:
    virtual ~OwnerPage() = default;
    virtual void Update(const KeepAliveOwner &self) = 0;
};

}  // namespace cli
