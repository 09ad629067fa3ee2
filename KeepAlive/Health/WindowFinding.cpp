/*
 * Turns what was seen of a program's windows into a check result: the state picks the sentence,
 * and the finding supplies the title, process id or error that the sentence needs. Only an
 * answering program passes. The sentences for a look that never finished are separate functions,
 * as no WindowState stands for that case.
 */
#include "KeepAlive/Health/WindowFinding.h"

#include "KeepAlive/Plan/KeepAlivePlan.h"
#include "ToolBase/Texts/DurationWords.h"
#include "ToolBase/Texts/OutsideText.h"

namespace cli {

CheckResult WindowCheckResult(const std::string &image, const WindowFinding &finding, unsigned timeoutSeconds) {
    switch (finding.state) {
    case WindowState::Answering: return Passing();
    case WindowState::Hung:
        // Windows itself judged this window hung, so the text gives the fixed kHungWindowSeconds;
        // the timed-out case below gives the check's own time-out instead.
        return Failing(WindowNotRespondingText(finding.title, image, finding.processId, kHungWindowSeconds));
    case WindowState::TimedOut:
        return Failing(WindowNotRespondingText(finding.title, image, finding.processId, timeoutSeconds));
    case WindowState::NoWindow: return Failing(WindowMissingText(image));
    case WindowState::NotRunning: return Failing(WindowProgramNotRunningText(image));
    case WindowState::Unlisted: return Failing(WindowsUnlistedText(image, finding.error));
    }
    // Reached only by a value outside the enumerators. It fails the check, so an unknown state
    // never counts as healthy.
    return Failing(WindowsUnlistedText(image, finding.error));
}

std::string WindowNotRespondingText(const std::string &title, const std::string &image, unsigned long processId,
                                    unsigned seconds) {
    // The title is text from another program, so it is quoted and limited before it enters a
    // one-line reason.
    return "window " + QuotedOneLineText(title, kTitleLineBytes) + " of " + image + " (pid " +
           std::to_string(processId) + ") has not responded for " + SecondsText(seconds);
}

std::string WindowMissingText(const std::string &image) { return image + " has no window"; }

std::string WindowProgramNotRunningText(const std::string &image) { return image + " is not running"; }

std::string WindowsUnlistedText(const std::string &image, unsigned long error) {
    return "the windows of " + image + " cannot be listed (Windows error " + std::to_string(error) + ")";
}

std::string WindowsNoAnswerText(const std::string &image, unsigned seconds) {
    return "the windows of " + image + " were not looked at within " + SecondsText(seconds);
}

std::string AgentNoAnswerText(const std::string &image, unsigned seconds) {
    return "the session agent did not answer for the windows of " + image + " within " + SecondsText(seconds);
}

std::string AgentNotStartedText(const std::string &image, const std::string &why) {
    return "the session agent for the windows of " + image + " could not start: " + why;
}

}  // namespace cli
