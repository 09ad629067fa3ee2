#include "KeepAlive/Checks/WindowCheck.h"

#include "KeepAlive/Session/WindowSurvey.h"
#include "ToolBase/System/WideText.h"

namespace cli {

CheckResult AskWindowsHere(const std::string &image, unsigned timeoutSeconds) {
    return WindowCheckResult(image, SurveyWindows(Wide(image), timeoutSeconds * 1000ul), timeoutSeconds);
}

}  // namespace cli
