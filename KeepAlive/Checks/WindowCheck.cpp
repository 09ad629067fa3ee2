#include "KeepAlive/Checks/WindowCheck.h"

#include <memory>

#include "KeepAlive/Session/WindowSurvey.h"
#include "ToolBase/System/WideText.h"

namespace cli {

WindowAsker AskWindowsHere() {
    const auto survey = std::make_shared<WindowSurvey>();
    return [survey](const std::string &image, unsigned timeoutSeconds) {
        return WindowCheckResult(image, survey->Look(Wide(image), timeoutSeconds * 1000ul), timeoutSeconds);
    };
}

}  // namespace cli
