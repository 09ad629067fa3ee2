// What runs a repair for the keep-alive: --restart-app, then --repair-command,
// as one attempt on a thread of its own, so that no round waits for it. The
// core starts an attempt, asks each round how it went, and gives up one
// that outlives its time. One implementation runs programs, a test's is
// scripted.
#pragma once

#include <string>

namespace cli {

enum class RepairState {
    Idle,     // no attempt under way, or its end already collected
    Running,
    Ran,      // it ended and did what it does; whether that helped is the checks' to say
    Failed,   // it could not do it: why says
};

class Repairer {
public:
    virtual ~Repairer() = default;
    // Starts one attempt and returns at once; false with `why` when it
    // could not even begin (no thread).
    virtual bool Start(std::string &why) = 0;
    // How the attempt under way stands; Ran and Failed are answered once,
    // then Idle. `why` is set for Failed.
    virtual RepairState Poll(std::string &why) = 0;
    // Ends what an attempt that outlived its time still runs; its end is
    // not collected.
    virtual void Abandon() = 0;
};

}  // namespace cli
