/*
 * Words the outcome of a tool run for the installer. Both failure texts ask in the same order
 * whether the tool started, whether it finished and whether it left a message, and fall back on
 * the exit status last. The order matters, because each answer has meaning only once the one
 * before it is yes.
 */
#include "CheckReport.h"

#include <windows.h>

#include "ToolBase/System/WideText.h"

namespace installer {

namespace {

const char kCheck[] = "Tarrow_WDT_Cli service check";
const char kStop[] = "Tarrow_WDT_Cli service stop";
const char kKept[] = "Tarrow_WDT stays installed";

// The tool writes one line; the line ends and blanks around it do not belong to it.
std::string Trimmed(const std::string &text) {
    const char blanks[] = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // Nothing but blanks counts as no message, which leads the callers to the exit status.
    if (first == std::string::npos) return std::string();
    // For " ab\r\n" the first character kept is at 1 and the last at 2, so 2 - 1 + 1 = 2 are
    // taken.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool Succeeded(const ToolRun &run) { return run.started && run.finished && run.exitCode == 0; }

std::wstring ToolText(const std::string &utf8) { return cli::Wide(utf8); }

std::wstring CheckFailureText(const ToolRun &run, unsigned long timeoutSeconds) {
    if (!run.started)
        return ToolText(std::string(kCheck) + " could not be started (error " + std::to_string(run.error) +
                        "), so KEEPALIVE was not checked");
    if (!run.finished)
        return ToolText(std::string(kCheck) + " did not finish within " + std::to_string(timeoutSeconds) +
                        " s and was ended");
    const std::string message = Trimmed(run.output);
    // The tool's own words stand alone here, as they say more than the status could.
    if (!message.empty()) return ToolText(message);
    return ToolText(std::string(kCheck) + " refused KEEPALIVE with exit status " + std::to_string(run.exitCode) +
                    " and no message");
}

std::wstring StopFailureText(const ToolRun &run, unsigned long timeoutSeconds) {
    if (!run.started)
        return ToolText(std::string(kStop) + " could not be started (error " + std::to_string(run.error) +
                        "), so the keep-alive service was not stopped; " + kKept);
    if (!run.finished)
        return ToolText(std::string(kStop) + " did not finish within " + std::to_string(timeoutSeconds) +
                        " s and was ended; " + kKept);
    const std::string message = Trimmed(run.output);
    // Prefixed, unlike in the check, since the tool's message speaks of the service and not of
    // what becomes of the installation.
    if (!message.empty()) return ToolText(std::string(kKept) + ": " + message);
    return ToolText(std::string(kStop) + " failed with exit status " + std::to_string(run.exitCode) +
                    " and no message; " + kKept);
}

}  // namespace installer
