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
#include "KeepAlive/Plan/CheckKinds.h"

namespace cli {

// The verdict on the windows of `image`, within `timeoutSeconds` in all.
using WindowAsker = std::function<CheckResult(const std::string &image, unsigned timeoutSeconds)>;

// The console keep-alive's: a look at this session's desktop (WindowSurvey.h),
// one for all its window checks.
WindowAsker AskWindowsHere();

class WindowCheck : public HealthCheck {
public:
    WindowCheck(const std::string &image, unsigned timeoutSeconds, WindowAsker ask)
        : m_image(image), m_timeoutSeconds(timeoutSeconds), m_ask(std::move(ask)) {}
    CheckResult Run() override { return m_ask(m_image, m_timeoutSeconds); }
    CheckName Name() const override { return {kCheckKinds[kWindowKind].metricsKind, m_image}; }

private:
    std::string m_image;
    unsigned m_timeoutSeconds;
    WindowAsker m_ask;
};

}  // namespace cli
