#include "KeepAlive/Checks/WindowCheck.h"

#include <windows.h>

#include <memory>

#include "KeepAlive/Checks/BoundedCall.h"
#include "KeepAlive/Session/WindowSurvey.h"
#include "ToolBase/System/WideText.h"

namespace cli {

namespace {

// What the survey's own wait leaves for its thread to hand the answer back.
const unsigned long kHandBackMs = 100;

// The survey and what its call shares with the check; the call holds them too.
struct Looking {
    WindowSurvey survey;
    BoundedCall call;
    std::shared_ptr<WindowFinding> finding;
};

}  // namespace

WindowAsker AskWindowsHere() {
    const auto looking = std::make_shared<Looking>();
    return [looking](const std::string &image, unsigned timeoutSeconds, const StopSignal &stop) {
        const unsigned long timeoutMs = timeoutSeconds * 1000ul;
        // A look left behind by a stop is waited for again, not doubled.
        if (!looking->call.Busy()) {
            const auto finding = std::make_shared<WindowFinding>();
            const std::wstring wide = Wide(image);
            const unsigned long waitMs = timeoutMs > 2 * kHandBackMs ? timeoutMs - kHandBackMs : timeoutMs / 2 + 1;
            WindowSurvey *survey = &looking->survey;
            const std::shared_ptr<Looking> keep = looking;
            if (!looking->call.Start([keep, survey, finding, wide, waitMs] { *finding = survey->Look(wide, waitMs); }))
                return Failing(WindowsUnlistedText(image, GetLastError()));
            looking->finding = finding;
        }
        switch (looking->call.Wait(timeoutMs, stop)) {
        case CallEnd::Answered: break;
        case CallEnd::Stopped: return Stopped();
        case CallEnd::TimedOut: return Failing(WindowsNoAnswerText(image, timeoutSeconds));
        case CallEnd::NotStarted: return Failing(WindowsUnlistedText(image, GetLastError()));
        }
        return WindowCheckResult(image, *looking->finding, timeoutSeconds);
    };
}

}  // namespace cli
