#include "KeepAlive/Journal/ResetTexts.h"

#include "ToolBase/Texts/JsonText.h"

namespace cli {

namespace {

std::string EntryJson(const ResetEntry &entry) {
    return "{\"time\":" + JsonString(Iso8601Text(entry.noticed)) + ",\"kind\":" +
           JsonString(ResetKindWord(entry.kind)) + ",\"reason\":" + JsonString(entry.reason) + "}";
}

std::string Times(unsigned long long count) { return count == 1 ? "1 reset" : std::to_string(count) + " resets"; }

}  // namespace

std::string ResetReason(const LastHealth *last) {
    if (!last) return "no keep-alive record: the machine hung as a whole";
    const std::string at = LocalTimeText(last->time);
    switch (last->health) {
    case RecordedHealth::CheckFailing:
        return "check failing since " + LocalTimeText(last->since) + ": " + last->failure + " (the board had " +
               std::to_string(last->boardLeftSeconds) + " s left at " + at + ")";
    case RecordedHealth::RefreshFailing:
        return "refresh failing since " + LocalTimeText(last->since) + ": " + last->failure;
    case RecordedHealth::Stopped:
        return "the keep-alive had stopped at " + at + " and left the watchdog counting";
    case RecordedHealth::SelfTest:
        return "the self-test armed the watchdog at " + at + " and stopped feeding it";
    case RecordedHealth::SelfTestFailed:
        return "no keep-alive ran after the self-test at " + at + " (" + last->failure +
               "): the watchdog was armed by another program or the firmware";
    case RecordedHealth::Passing:
        break;
    }
    return "checks passing when last recorded at " + at + ": the keep-alive or the machine hung";
}

ResetKind ResetKindFor(const LastHealth *last) {
    return last && last->health == RecordedHealth::SelfTest ? ResetKind::SelfTest : ResetKind::Watchdog;
}

std::string UnreadableRecordReason() {
    return "unknown: the keep-alive's last health record could not be read";
}

std::string PreviousRestartLine(const std::string &reason) {
    return "the previous restart was caused by the watchdog: " + reason;
}

std::string SelfTestResetLine(const std::string &reason) {
    return "the self-test reset the machine as expected: the board's reset output works (" + reason + ")";
}

std::string LastResetLine(const ResetHistory &history) {
    if (history.total == 0 || history.entries.empty()) return "Last reset : no watchdog reset recorded";
    const ResetEntry &last = history.entries.back();
    return "Last reset : by the watchdog at " + LocalTimeText(last.noticed) + " (" + std::to_string(history.total) +
           " in all since " + LocalDateText(history.first) + "): " + last.reason;
}

std::string ResetsJson(const ResetHistory &history) {
    if (history.total == 0 || history.entries.empty()) return "{\"total\":0,\"last\":null}";
    return "{\"total\":" + std::to_string(history.total) + ",\"last\":" + EntryJson(history.entries.back()) + "}";
}

std::vector<std::string> HistoryLines(const ResetHistory &history) {
    if (history.total == 0) return {"no watchdog reset recorded"};
    std::vector<std::string> lines;
    std::string summary = Times(history.total) + " by the watchdog since " + LocalTimeText(history.first);
    if (history.entries.size() < history.total)
        summary += ", the last " + std::to_string(history.entries.size()) + " listed";
    lines.push_back(summary + ", newest first:");
    for (auto entry = history.entries.rbegin(); entry != history.entries.rend(); ++entry)
        lines.push_back(LocalTimeText(entry->noticed) + "  " + entry->reason);
    return lines;
}

std::string HistoryNotKnownText() {
    return "a copy of the reset history cannot be read (another program may hold it open): "
           "the newest resets may be missing below";
}

std::string HistoryJson(const ResetHistory &history) {
    std::string json = "{\"total\":" + std::to_string(history.total) + ",\"first\":" +
                       (history.total ? JsonString(Iso8601Text(history.first)) : std::string("null")) +
                       ",\"resets\":[";
    for (auto entry = history.entries.rbegin(); entry != history.entries.rend(); ++entry)
        json += (entry == history.entries.rbegin() ? "" : ",") + EntryJson(*entry);
    return json + "]}";
}

}  // namespace cli
