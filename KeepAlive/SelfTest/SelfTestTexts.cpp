/*
 * Builds the sentences the self-test says, and judges the typed answer to its question. The
 * functions keep no state and print nothing: they return text, or a yes or no, and leave the
 * output to the caller. Spoken durations are made from kSelfTestSeconds and kSelfTestWaitMs, so
 * changing a constant changes the wording with it. A finding such as SelfTestNotWiredText is
 * worded to fit as the `why` inside SelfTestLeftLine.
 */
#include "KeepAlive/SelfTest/SelfTestTexts.h"

#include "ToolBase/Texts/DurationWords.h"

namespace cli {

std::string SelfTestWarningText() {
    // This text brings its own line breaks, the last one included, so it is written as it stands.
    return "WARNING: selftest --reset arms the watchdog for " + SecondsText(kSelfTestSeconds) +
           " and stops feeding it.\n"
           "THIS MACHINE WILL RESET within " + SecondsText(kSelfTestSeconds) +
           ", as a hung machine would: save your work and close programs first.\n"
           "The next keep-alive start (or diagnose) then says whether the reset was the self-test's.\n";
}

std::string SelfTestQuestionText() { return "Reset this machine now? Type yes to go on: "; }

// Trims blanks, lowers A to Z by hand, so that no locale matters, and compares the whole word. "
// YES\r\n" gives first 1 and last 3, so three characters are kept and become "yes". An empty or
// blank answer counts as no, and so does "yes please".
bool SelfTestConfirmed(const std::string &answer) {
    const size_t first = answer.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return false;
    const size_t last = answer.find_last_not_of(" \t\r\n");
    std::string word = answer.substr(first, last - first + 1);
    for (char &c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return word == "yes" || word == "y";
}

std::string SelfTestDeclinedText() { return "self-test not started: nothing was written to the watchdog"; }

std::string SelfTestKeepAliveRunningText(unsigned long processId, bool service) {
    // The std::string in front makes the + signs join text; two bare literals could not be added.
    return std::string("a keep-alive is running (") + (service ? "the service, " : "") + "process " +
           std::to_string(processId) + ") and would feed the watchdog during the test; stop it first (" +
           (service ? "Tarrow_WDT_Cli service stop" : "Tarrow_WDT_Cli keepalive stop") + ")";
}

std::string SelfTestNeedsYesText() {
    return "selftest --reset resets this machine: with no terminal to ask, it runs only with --yes";
}

std::string SelfTestStatusAlreadySetText() {
    return "the time-out status is already set by an earlier watchdog reset, which would hide the test's: "
           "start the keep-alive once so that it records that reset (or run clear), then try again";
}

std::string SelfTestNotRecordedText(const std::string &problem) {
    return "self-test not started: its record cannot be written (" + problem +
           "), so the reset it causes could not be told from a failure";
}

std::string SelfTestArmedLine() {
    return "self-test: the watchdog is armed for " + SecondsText(kSelfTestSeconds) +
           " and no longer fed; waiting up to " + SecondsUpText(kSelfTestWaitMs) + " for the reset";
}

std::string SelfTestNotWiredText() {
    return "the watchdog timed out but this machine kept running: its reset output is not wired "
           "(BIOS setting or jumper)";
}

std::string SelfTestDidNotCountText(unsigned counter) {
    return "the watchdog did not count: its counter still reads " + std::to_string(counter) + " after " +
           SecondsUpText(kSelfTestWaitMs) + ", and it never timed out";
}

std::string SelfTestInterruptedText() { return "the self-test was interrupted before the reset was due"; }

// `why` lands mid-sentence, before a semicolon, so it must come without a final full stop or line
// break.
std::string SelfTestLeftLine(bool written, const std::string &why) {
    if (!written)
        return "self-test failed: " + why + "; writing counter 0 failed too, so the watchdog may still reset "
               "this machine";
    return "self-test failed: " + why + "; counter 0 written, the watchdog is disabled";
}

std::string SelfTestNotMarkedFailedText(const std::string &problem) {
    return "the self-test record could not be marked failed (" + problem +
           "): a reset before the next keep-alive start would be taken for the self-test's";
}

}  // namespace cli
