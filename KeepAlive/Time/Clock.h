// Time as the keep-alive's rounds see it: monotonic, and a wait that a stop
// ends early. One implementation uses the system's tick count and the stop
// events, a test's moves time by hand.
#pragma once

namespace cli {

class Clock {
public:
    virtual ~Clock() = default;
    virtual unsigned long long NowMs() = 0;
    // Waits until `dueMs` on this clock; false when a stop was asked for first.
    virtual bool WaitUntil(unsigned long long dueMs) = 0;
    // Waits whatever a stop says: between tries of the last write on the way out.
    virtual void Pause(unsigned long long ms) = 0;

    // What ended a wait for the next round.
    enum class Woken { Due, Request, Stop };
    // As WaitUntil, but an administrator's request to the running keep-alive
    // (a pause, a resume) ends it early too, where the clock hears of them.
    virtual Woken WaitForRound(unsigned long long dueMs) { return WaitUntil(dueMs) ? Woken::Due : Woken::Stop; }

    // A wait that could not look at the stop events is a fault, never a
    // stop: it goes on as a plain sleep, so the rounds keep their times, and
    // its Windows error is kept until taken here (0: none).
    virtual unsigned long TakeWaitError() { return 0; }
};

}  // namespace cli
