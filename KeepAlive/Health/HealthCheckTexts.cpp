/*
 * Builds the wording of the health checks from plain values, without touching the system. The
 * description of a plan comes from the table of check kinds, one part for each planned check,
 * while the failure texts put paths, commands, ages and error codes into fixed sentences. Small
 * helpers choose the number format of exit codes and pick the program out of a command line.
 */
#include "KeepAlive/Health/HealthCheckTexts.h"

#include "KeepAlive/Plan/CheckKinds.h"

#include "ToolBase/Texts/DurationWords.h"
#include "ToolBase/Texts/QuotedArgument.h"

namespace cli {

namespace {

// Exit codes such as 0xC0000005 read better in hexadecimal.
std::string ExitCodeText(unsigned long code) {
    // Small codes, which programs choose themselves, stay decimal: 3 gives "3" and 65535 gives
    // "65535", while 65536 is the first to be written in hexadecimal.
    if (code < 0x10000) return std::to_string(code);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Takes four bits at a time from the top, so leading zeros are kept and there are eight
    // digits: 0x10000 gives "0x00010000".
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(code >> shift) & 0xF];
    return "0x" + text;
}

}  // namespace

std::string HealthChecksDescription(const KeepAlivePlan &plan) {
    std::string text;
    // The separator goes before a part, and only once there is text, so that neither end of the
    // line carries a stray comma.
    const auto add = [&text](const std::string &part) { text += (text.empty() ? "" : ", ") + part; };
    // A check's kind is used as the row index into kCheckKinds, so the numbering of kinds and the
    // order of that table must agree.
    for (const PlannedCheck &check : PlannedChecks(plan)) add(kCheckKinds[check.kind].describe(check.target, plan));
    return text.empty() ? std::string("none") : text;
}

std::string ProcessNotRunningText(const std::string &imageName) { return "process " + imageName + " not running"; }

std::string HeartbeatMissingText(const std::string &path) { return "heartbeat " + path + " is missing"; }

std::string HeartbeatStaleText(const std::string &path, unsigned long long ageSeconds,
                               unsigned long long largestAgeSeconds) {
    return "heartbeat " + path + " is " + SecondsText(ageSeconds) + " old, largest age " + SecondsText(largestAgeSeconds);
}

std::string HeartbeatNoAnswerText(const std::string &path, unsigned long long answerMs) {
    return "heartbeat " + path + " did not answer within " + TenthsText(answerMs);
}

std::string HeartbeatUnreadText(const std::string &path, unsigned long error) {
    return "heartbeat " + path + " could not be read (Windows error " + std::to_string(error) + ")";
}

std::string CommandFailedText(const std::string &command, unsigned long exitCode) {
    return "command " + Quoted(command) + " exited with " + ExitCodeText(exitCode);
}

std::string CommandTimedOutText(const std::string &command, unsigned timeoutSeconds) {
    return "command " + Quoted(command) + " did not end within " + SecondsText(timeoutSeconds) + " and was ended";
}

std::string CommandNoAnswerText(const std::string &command, unsigned timeoutSeconds) {
    return "command " + Quoted(command) + " did not answer within " + SecondsText(timeoutSeconds) +
           ": its program was not found or started in that time";
}

std::string CommandNotStartedText(const std::string &command, const std::string &why) {
    return "command " + Quoted(command) + " could not start: " + why;
}

std::string CommandExitUnreadText(const std::string &command, unsigned long error) {
    return "command " + Quoted(command) + " ended, but its exit status cannot be read (" + WindowsErrorText(error) + ")";
}

std::string MemoryLowText(unsigned long long freeMB, unsigned long long floorMB) {
    return "free memory " + std::to_string(freeMB) + " MB, below " + std::to_string(floorMB) + " MB";
}

std::string CommandProgram(const std::string &command) {
    // Leading blanks and tabs are skipped; a command of nothing else names no program.
    size_t begin = command.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    if (command[begin] == '"') {
        const size_t end = command.find('"', begin + 1);
        // The quotes themselves are left out, so "C:\my app\x.exe" -q gives C:\my app\x.exe.
        // Without a closing quote the rest of the command is taken.
        return command.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1);
    }
    const size_t end = command.find_first_of(" \t", begin);
    return command.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string NobodyAtConsoleText() { return "nobody is logged on at the console"; }

std::string WindowsErrorText(unsigned long error) { return "Windows error " + std::to_string(error); }

std::string WaitFailedText(const std::string &what, unsigned long error) {
    return what + ": the wait for it failed (" + WindowsErrorText(error) + ")";
}

}  // namespace cli
