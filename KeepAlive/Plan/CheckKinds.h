// The kinds of health check, each described once in a row of its own: the
// option that asks for it, its help line, the word its metrics series
// carry, what the service needs of its target, which targets a plan gives
// it and how the start line names each. The rows' order is the one order of
// a plan's checks: in the start line, the help, each round and its metrics.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "KeepAlive/Plan/KeepAlivePlan.h"

namespace cli {

enum CheckKindId { kProcessKind, kHeartbeatKind, kCommandKind, kMemoryKind, kWindowKind, kCheckKindCount };

// What the service, started in the system folder as LocalSystem, needs of a
// check's target.
enum class ServicePath {
    Any,          // nothing it reads or starts by path
    FullTarget,   // the target is a file, named by its full path
    FullProgram,  // the target is a command whose program is named by its full path,
                  // in a folder that only administrators can change
};

// What a user's own program, of the image name a check names its program
// by, does to that check when the name stands alone (no full path).
enum class NameAlone {
    NoProgram,  // the target names no program
    Satisfies,  // it passes the check for the program: the service warns, and gives the path form
    Trips,      // it can fail the check, and the service then repairs or resets the machine:
                // a new service refuses it, a stored one warns
};

struct CheckKind {
    CheckKindId id;
    const char *metricsKind;  // the series' kind label: "process"
    const char *option;       // "--require-process"
    bool repeatable;          // a plan may hold many; else one at most
    const char *placeholder;  // its value in the usage line: "NAME"
    bool quotedValue;         // the value is a command line, shown in quotes in the help
    const char *needs;        // what the value is, for "needs a value" messages
    const char *help;         // what it checks, one line or several, for the help
    ServicePath servicePath;
    NameAlone nameAlone;
    // The targets the plan gives this kind; none when it is not checked.
    std::vector<std::string> (*targets)(const KeepAlivePlan &plan);
    // One target as the start line names it: "process hmi.exe".
    std::string (*describe)(const std::string &target, const KeepAlivePlan &plan);
};

// Each kind's own parts of its row (CheckKinds.cpp).
std::vector<std::string> ProcessTargets(const KeepAlivePlan &plan);
std::string ProcessDescription(const std::string &name, const KeepAlivePlan &plan);
std::vector<std::string> HeartbeatTargets(const KeepAlivePlan &plan);
std::string HeartbeatDescription(const std::string &path, const KeepAlivePlan &plan);
std::vector<std::string> CommandTargets(const KeepAlivePlan &plan);
std::string CommandDescription(const std::string &command, const KeepAlivePlan &plan);
std::vector<std::string> MemoryTargets(const KeepAlivePlan &plan);
std::string MemoryDescription(const std::string &floorMB, const KeepAlivePlan &plan);
std::vector<std::string> WindowTargets(const KeepAlivePlan &plan);
std::string WindowDescription(const std::string &name, const KeepAlivePlan &plan);

inline constexpr CheckKind kCheckKinds[kCheckKindCount] = {
    {kProcessKind, "process", "--require-process", true, "NAME", false,
     "an image name such as hmi.exe, or the program's full path",
     "a process with this image name runs (hmi.exe); named by\n"
     "its full path, only that very program counts.",
     ServicePath::Any, NameAlone::Satisfies, ProcessTargets, ProcessDescription},
    {kHeartbeatKind, "heartbeat", "--heartbeat-file", true, "PATH", false, "the path of a file the application writes",
     "the file was written within --heartbeat-age A\n"
     "(default T); a missing file fails.",
     ServicePath::FullTarget, NameAlone::NoProgram, HeartbeatTargets, HeartbeatDescription},
    {kCommandKind, "command", "--check-command", true, "CMD", true, "a command line in quotes",
     "CMD exits 0 within --check-timeout C (default S, or\n"
     "less so that S + commands x C + 1 s stays below T); no\n"
     "window, no shell unless CMD names one, output discarded.",
     ServicePath::FullProgram, NameAlone::NoProgram, CommandTargets, CommandDescription},
    {kMemoryKind, "memory", "--min-free-memory", false, "MB", false, "whole megabytes (\"200\")",
     "at least MB megabytes of physical memory are free.", ServicePath::Any, NameAlone::NoProgram, MemoryTargets,
     MemoryDescription},
    {kWindowKind, "window", "--responsive-window", true, "NAME", false,
     "an image name such as hmi.exe, or the program's full path",
     "every visible top-level window of the processes with\n"
     "this image name (or running the program at this full\n"
     "path) in the user's session answers within\n"
     "--window-timeout W (default 5 s, or less so that the\n"
     "plan fits; at most S); the service asks through an\n"
     "agent it starts in the console session, and takes\n"
     "only the full path.",
     ServicePath::Any, NameAlone::Trips, WindowTargets, WindowDescription},
};

constexpr bool KindRowsInIdOrder() {
    for (size_t i = 0; i < kCheckKindCount; ++i)
        if (kCheckKinds[i].id != static_cast<CheckKindId>(i)) return false;
    return true;
}
static_assert(KindRowsInIdOrder(), "kCheckKinds is indexed by CheckKindId: keep the rows in its order");

// One check of a plan: its kind and what it watches.
struct PlannedCheck {
    CheckKindId kind;
    std::string target;
};

// The plan's checks in the one order: kind by kind as the rows stand, each
// kind's targets as given.
std::vector<PlannedCheck> PlannedChecks(const KeepAlivePlan &plan);

// The plan's checks that name their program by its image name alone.
std::vector<PlannedCheck> ChecksByNameAlone(const KeepAlivePlan &plan);

// Whether the plan watches anything beyond its own process.
bool HasHealthChecks(const KeepAlivePlan &plan);

}  // namespace cli
