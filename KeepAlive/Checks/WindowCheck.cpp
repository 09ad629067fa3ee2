#include "KeepAlive/Checks/WindowCheck.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "KeepAlive/Health/HealthCheckTexts.h"
#include "KeepAlive/Session/WindowSurvey.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

// What the survey's own wait leaves for its thread to hand the answer back.
const unsigned long kHandBackMs = 100;

// The thread that looks, kept for the run: a thread made for each look
// would cost more than the look. It and the checks share this; the last
// one frees it.
struct Looker {
    WindowSurvey survey;
    HANDLE asked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::wstring image;  // the question, written before `asked`
    unsigned long waitMs = 0;
    WindowFinding finding;  // the answer, written before `answered`
    volatile LONG quit = 0;
    bool started = false;  // the checks' side only
    bool busy = false;     // a look asked for and not yet collected
    ~Looker() {
        if (asked) CloseHandle(asked);
        if (answered) CloseHandle(answered);
    }
};

DWORD WINAPI LookerThread(void *parameter) {
    std::shared_ptr<Looker> *reference = static_cast<std::shared_ptr<Looker> *>(parameter);
    const std::shared_ptr<Looker> looker = *reference;
    delete reference;
    for (;;) {
        WaitForSingleObject(looker->asked, INFINITE);
        if (InterlockedCompareExchange(&looker->quit, 0, 0)) return 0;
        looker->finding = looker->survey.Look(looker->image, looker->waitMs);
        SetEvent(looker->answered);
    }
}

// The checks' hold on the looker: when the last check goes, its thread ends
// after the look under way, if any.
struct LookerHold {
    std::shared_ptr<Looker> looker = std::make_shared<Looker>();
    ~LookerHold() {
        InterlockedExchange(&looker->quit, 1);
        SetEvent(looker->asked);
    }
};

// Waits for the look under way until `deadline` or a stop.
DWORD WaitForLook(const Looker &looker, unsigned long long deadline, const StopSignal &stop) {
    std::vector<HANDLE> waits(1, looker.answered);
    for (unsigned long i = 0; i < stop.count; ++i) waits.push_back(stop.events[i]);
    const unsigned long long now = GetTickCount64();
    return WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE,
                                  deadline > now ? static_cast<DWORD>(deadline - now) : 0);
}

}  // namespace

WindowAsker AskWindowsHere() {
    const auto hold = std::make_shared<LookerHold>();
    return [hold](const std::string &image, unsigned timeoutSeconds, const StopSignal &stop) {
        Looker &looker = *hold->looker;
        const unsigned long long deadline = GetTickCount64() + timeoutSeconds * 1000ull;
        if (!looker.asked || !looker.answered) return Failing(WindowsUnlistedText(image, ERROR_NOT_ENOUGH_MEMORY));
        if (!looker.started) {
            auto *reference = new std::shared_ptr<Looker>(hold->looker);
            HANDLE thread = CreateThread(nullptr, 0, LookerThread, reference, 0, nullptr);
            if (!thread) {
                delete reference;
                return Failing(WindowsUnlistedText(image, GetLastError()));
            }
            CloseHandle(thread);
            looker.started = true;
        }
        // A look left behind by a stop ends within its own wait: its answer is not this check's.
        if (looker.busy) {
            const DWORD wait = WaitForLook(looker, deadline, stop);
            if (wait == WAIT_TIMEOUT) return Failing(WindowsNoAnswerText(image, timeoutSeconds));
            if (wait == WAIT_FAILED) return Failing(WaitFailedText("the windows of " + image, GetLastError()));
            if (wait != WAIT_OBJECT_0) return Stopped();
            looker.busy = false;
        }
        const unsigned long long now = GetTickCount64();
        const unsigned long long left = deadline > now ? deadline - now : 0;
        looker.image = Wide(image);
        looker.waitMs = static_cast<unsigned long>(left > 2 * kHandBackMs ? left - kHandBackMs : left / 2 + 1);
        ResetEvent(looker.answered);
        looker.busy = true;
        SetEvent(looker.asked);
        const DWORD wait = WaitForLook(looker, deadline, stop);
        if (wait == WAIT_TIMEOUT) return Failing(WindowsNoAnswerText(image, timeoutSeconds));
        if (wait == WAIT_FAILED) return Failing(WaitFailedText("the windows of " + image, GetLastError()));
        if (wait != WAIT_OBJECT_0) return Stopped();
        looker.busy = false;
        return WindowCheckResult(image, looker.finding, timeoutSeconds);
    };
}

}  // namespace cli
