// Every visible top-level window of a program answers: not hung, as Windows
// tells (IsHungAppWindow), and taking a message within --window-timeout W.
// Who looks depends on where the keep-alive runs: the console keep-alive
// sees its own session's desktop and looks itself; the service asks its
// agent in the user's session (Session/SessionAgents.h). Either way the
// check ends within W, which the plan's fit rule counts.
#pragma once

#include <functional>
#include <string>

#include "KeepAlive/Health/HealthCheck.h"
#include "KeepAlive/Health/StopSignal.h"
#include "KeepAlive/Plan/CheckKinds.h"

namespace cli {

// The verdict on the windows of `image`, within `timeoutSeconds` in all;
// Stopped at once when one of `stop`'s events is signalled.
using WindowAsker =
    std::function<CheckResult(const std::string &image, unsigned timeoutSeconds, const StopSignal &stop)>;

// The console keep-alive's: a look at this session's desktop (WindowSurvey.h),
// one for all its window checks, on a thread of its own so that a stop
// need not wait for a window's answer.
WindowAsker AskWindowsHere();

class WindowCheck : public HealthCheck {
public:
    WindowCheck(const std::string &image, unsigned timeoutSeconds, const StopSignal &stop, WindowAsker ask)
        : m_image(image), m_timeoutSeconds(timeoutSeconds), m_stop(stop), m_ask(std::move(ask)) {}
    CheckResult Run() override { return m_ask(m_image, m_timeoutSeconds, m_stop); }
    CheckName Name() const override { return {kCheckKinds[kWindowKind].metricsKind, m_image}; }

private:
    std::string m_image;
    unsigned m_timeoutSeconds;
    StopSignal m_stop;
    WindowAsker m_ask;
};

}  // namespace cli
