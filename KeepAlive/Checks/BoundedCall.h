// A blocking system call that a check may wait for only so long: a path on
// a share that hangs, a program searched for there. The call runs on a
// thread of its own; whoever waits gives up after its time-out or at a
// stop, and the call is left behind. It owns all it touches (copies, and
// results shared with the waiter), so it may return any time later; until
// its answer has been collected, the check waits for it again instead of
// starting another.
#pragma once

#include <functional>
#include <memory>

#include "KeepAlive/Health/StopSignal.h"

namespace cli {

enum class CallEnd {
    Answered,    // the call returned: its results are the caller's
    TimedOut,    // it is still running, left behind
    Stopped,     // a stop came first; it is left behind
    NotStarted,  // nothing was started
    WaitFailed,  // the wait itself failed, for GetLastError(): the call is left behind
};

class BoundedCall {
public:
    BoundedCall() = default;
    BoundedCall(const BoundedCall &) = delete;
    BoundedCall &operator=(const BoundedCall &) = delete;

    // A call started and not yet collected: the next Wait is for it.
    bool Busy() const { return m_running != nullptr; }
    // Starts `call` on a thread of its own; false when none could be made.
    // `call` must capture nothing that may go away before it returns.
    bool Start(std::function<void()> call);
    // Waits up to `timeoutMs` for the call, or until one of `stop`'s events.
    CallEnd Wait(unsigned long timeoutMs, const StopSignal &stop);

    // What the caller and the call's thread share; the last one frees it.
    struct Shared;

private:
    std::shared_ptr<Shared> m_running;
};

}  // namespace cli
