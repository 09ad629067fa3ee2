// What the metrics show at one moment: the board as read, the keep-alive,
// the reset history and the versions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KeepAlive/Journal/ResetHistory.h"

namespace cli {

struct CheckSeries {
    std::string check;   // process, heartbeat, command or memory
    std::string target;  // the image name, path, command line or megabytes
    bool passing;
};

struct MetricsSnapshot {
    bool up = false;  // the provider answered; the board's gauges only then
    int active = 0;
    unsigned long long timeoutSeconds = 0;   // as programmed: counter x unit
    unsigned long long timeleftSeconds = 0;  // the counter as read x unit
    bool timedOut = false;
    bool keepAliveRunning = false;  // its gauges and counter only then
    // Its rounds go on: one that stopped answering is neither responding nor healthy.
    bool responding = true;
    bool healthy = false;
    // Held after a reset loop, or paused for maintenance: it feeds whatever the checks say.
    bool held = false;
    bool paused = false;
    long long pausedUntilUnixSeconds = 0;  // paused only
    std::vector<CheckSeries> checks;
    // Known to the keep-alive itself; status, reading its shared record, does
    // not know them, and leaves the series out rather than claim 0.
    bool refreshFailuresKnown = false;
    unsigned long long refreshFailures = 0;
    // Repairs since the keep-alive started, as refreshFailures are.
    bool repairsKnown = false;
    unsigned long long repairsWorked = 0;
    unsigned long long repairsFailed = 0;
    unsigned long long resetsTotal = 0;       // the watchdog's, in the history
    unsigned long long keepAliveRestarts = 0; // Windows restarted by the keep-alive, in the history
    bool hasLastReset = false;
    long long lastResetUnixSeconds = 0;
    std::string version;
    std::string libraryVersion;
};

// The watchdog's reset count and last reset's time, and the keep-alive's
// restarts, from the history.
void NoteResets(MetricsSnapshot &metrics, const ResetHistory &history);

// The board as one read found it.
struct BoardReading {
    int active = 0;
    int unit = 0;  // the count unit: the chip's count-mode value
    unsigned long long counter = 0;
    bool timedOut = false;
};

// A keep-alive as whoever makes the metrics knows it.
struct KeepAliveReading {
    bool running = false;
    bool responding = true;
    bool healthy = false;
    bool held = false;
    bool paused = false;
    long long pausedUntilUnix = 0;
    // Its effective time-out; without one the board's count is all there is.
    std::optional<unsigned long long> timeoutSeconds;
};

// `base` with the board's gauges (`board` null: the provider did not
// answer) and the keep-alive's; the rest (reset history, checks, refresh
// failures, versions) is what its maker alone knows.
MetricsSnapshot WithReadings(MetricsSnapshot base, const BoardReading *board, const KeepAliveReading &keepAlive);

}  // namespace cli
