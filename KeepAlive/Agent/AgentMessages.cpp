/*
 * Builds and parses the texts of a question and its answer: "window", a wait in milliseconds and
 * an image name one way, a state word with that state's own fields the other. One table drives
 * both the writing and the reading of answers, so the two cannot drift apart within a build. The
 * readers store nothing until the whole text has passed, so a false return leaves the caller's
 * outputs as they were.
 */
#include "KeepAlive/Agent/AgentMessages.h"

#include "ToolBase/Texts/FullPath.h"
#include "ToolBase/Texts/OutsideText.h"

namespace cli {

namespace {

const char kPipePrefix[] = "\\\\.\\pipe\\Tarrow_WDT_SessionAgent_";
const char kQuestionWord[] = "window ";
// A question waits at most as long as a round's interval can be.
const unsigned long kLongestWaitMs = 255ul * 60 * 1000;
const size_t kLongestImageName = 260;

struct StateWord {
    WindowState state;
    const char *word;
    bool withWindow;  // a process id and a title follow
    bool withError;   // a Windows error follows
};

// The flags fix the fields AgentAnswer appends and ReadAgentAnswer demands; a state added without
// a row here is sent as "unlisted 0".
const StateWord kStateWords[] = {
    {WindowState::Answering, "answering", false, false},  {WindowState::Hung, "hung", true, false},
    {WindowState::TimedOut, "timedout", true, false},     {WindowState::NoWindow, "nowindow", false, false},
    {WindowState::NotRunning, "notrunning", false, false}, {WindowState::Unlisted, "unlisted", false, true},
};

// Decimal digits only, no sign, within an unsigned long of 32 bits.
bool ReadNumber(const std::string &text, unsigned long &value) {
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; the range test
    // below then refuses 4294967296.
    if (text.empty() || text.size() > 10) return false;
    unsigned long long number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > 0xFFFFFFFFull) return false;
    value = static_cast<unsigned long>(number);
    return true;
}

}  // namespace

// Upper-case hex digits are refused too, so a token has one spelling only.
bool IsAgentToken(const std::string &token) {
    if (token.size() != kAgentTokenDigits) return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string AgentPipeName(const std::string &token) { return kPipePrefix + token; }

std::string AgentQuestion(const std::string &image, unsigned long timeoutMs) {
    return kQuestionWord + std::to_string(timeoutMs) + " " + image;
}

// "window 5000 my app.exe" gives 5000 and "my app.exe": only the first blank after the number
// separates, so a name may hold blanks. A wait of 0 is refused.
bool ReadAgentQuestion(const std::string &text, std::string &image, unsigned long &timeoutMs) {
    const std::string word = kQuestionWord;
    if (text.size() > kAgentMessageBytes || text.compare(0, word.size(), word) != 0) return false;
    const size_t blank = text.find(' ', word.size());
    if (blank == std::string::npos) return false;
    unsigned long wait = 0;
    if (!ReadNumber(text.substr(word.size(), blank - word.size()), wait) || wait == 0 || wait > kLongestWaitMs)
        return false;
    const std::string name = text.substr(blank + 1);
    if (name.empty() || name.size() > kLongestImageName) return false;
    const bool path = IsFullPath(name);
    // Separators and colons pass only in a full path. The unsigned cast keeps bytes from 0x80 up
    // from counting as control characters where char is signed.
    for (const char c : name)
        if ((!path && (c == '\\' || c == '/' || c == ':')) || static_cast<unsigned char>(c) < 0x20) return false;
    image = name;
    timeoutMs = wait;
    return true;
}

std::string AgentAnswer(const WindowFinding &finding) {
    for (const StateWord &row : kStateWords) {
        if (row.state != finding.state) continue;
        std::string answer = row.word;
        // The title goes last because it may hold blanks itself, as in "hung 1234 My App".
        if (row.withWindow) answer += " " + std::to_string(finding.processId) + " " + OneLineText(finding.title, kTitleLineBytes);
        if (row.withError) answer += " " + std::to_string(finding.error);
        return answer;
    }
    return "unlisted 0";
}

bool ReadAgentAnswer(const std::string &text, WindowFinding &finding) {
    if (text.size() > kAgentMessageBytes) return false;
    const size_t blank = text.find(' ');
    const std::string word = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    for (const StateWord &row : kStateWords) {
        if (word != row.word) continue;
        WindowFinding read;
        read.state = row.state;
        if (row.withWindow) {
            if (blank == std::string::npos) return false;
            // The blank after the process id is required even when the title is empty.
            const size_t titleBlank = rest.find(' ');
            if (titleBlank == std::string::npos || !ReadNumber(rest.substr(0, titleBlank), read.processId))
                return false;
            read.title = OneLineText(rest.substr(titleBlank + 1), kTitleLineBytes);
        } else if (row.withError) {
            // A bare "unlisted" fails here, since ReadNumber refuses empty text.
            if (!ReadNumber(rest, read.error)) return false;
        } else if (blank != std::string::npos) {
            // States without fields must end at their word; even a trailing blank is refused.
            return false;
        }
        finding = read;
        return true;
    }
    return false;
}

}  // namespace cli
