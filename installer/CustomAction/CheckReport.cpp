#include "CheckReport.h"

namespace installer {

namespace {

const char kCheck[] = "Tarrow_WDT_Cli service check";

// The tool writes one line; the line ends and blanks around it do not belong to it.
std::string Trimmed(const std::string &text) {
    const char blanks[] = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool CheckPassed(const ToolRun &run) { return run.started && run.finished && run.exitCode == 0; }

std::string CheckFailureText(const ToolRun &run, unsigned long timeoutSeconds) {
    if (!run.started)
        return std::string(kCheck) + " could not be started (error " + std::to_string(run.error) +
               "), so KEEPALIVE was not checked";
    if (!run.finished)
        return std::string(kCheck) + " did not finish within " + std::to_string(timeoutSeconds) + " s and was ended";
    const std::string message = Trimmed(run.output);
    if (!message.empty()) return message;
    return std::string(kCheck) + " refused KEEPALIVE with exit status " + std::to_string(run.exitCode) +
           " and no message";
}

}  // namespace installer
