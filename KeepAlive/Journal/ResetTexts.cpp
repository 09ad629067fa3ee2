/*
 * Turns the last health record and the reset history into the sentences and JSON that are shown to
 * users. The record gives a reason through ResetReason and a kind through ResetKindFor; a
 * ResetEntry carries both, and the history functions print them back. LastResetLine and ResetsJson
 * look at the watchdog's entries alone, while HistoryLines and HistoryJson go through every listed
 * entry. Text for people uses local time and JSON uses ISO 8601. Nothing here changes the history
 * or keeps state between calls.
 */
#include "KeepAlive/Journal/ResetTexts.h"

#include "ToolBase/Texts/JsonText.h"

namespace cli {

namespace {

// Shared by ResetsJson and HistoryJson, so an entry has the same shape in both. No quotes are put
// around the values here, so JsonString has to supply them. The entry's boot time is not shown.
std::string EntryJson(const ResetEntry &entry) {
    return "{\"time\":" + JsonString(Iso8601Text(entry.noticed)) + ",\"kind\":" +
           JsonString(ResetKindWord(entry.kind)) + ",\"reason\":" + JsonString(entry.reason) + "}";
}

// Only exactly 1 takes the singular: 1 gives "1 repair", 2 gives "2 repairs".
std::string Counted(unsigned long long count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What each kind of entry is, before its reason.
const char *KindPhrase(ResetKind kind) {
    switch (kind) {
    case ResetKind::Watchdog: return "reset by the watchdog";
    case ResetKind::Restart: return "restart by the keep-alive";
    case ResetKind::Repair: return "repair";
    case ResetKind::SelfTest: return "self-test reset";
    }
    // Reached only by a value outside the enumerators. It reads as the watchdog's, the kind a
    // ResetEntry has by default.
    return "reset by the watchdog";
}

// "3 resets by the watchdog, 1 restart by the keep-alive, 2 repairs": the kinds recorded.
std::string KindCounts(const ResetHistory &history) {
    // Both forms are spelled out because the plural falls inside the phrase ("resets by the
    // watchdog"), where adding an "s" at the end would not do. The rows' order is the order in the
    // summary, and a kind without a row would not be counted there.
    const struct {
        ResetKind kind;
        const char *one;
        const char *many;
    } kinds[] = {{ResetKind::Watchdog, "reset by the watchdog", "resets by the watchdog"},
                 {ResetKind::Restart, "restart by the keep-alive", "restarts by the keep-alive"},
                 {ResetKind::Repair, "repair", "repairs"},
                 {ResetKind::SelfTest, "self-test reset", "self-test resets"}};
    std::string text;
    for (const auto &kind : kinds) {
        const unsigned long long count = TotalOfKind(history, kind.kind);
        // Kinds with no entries are skipped, and the comma depends on the text so far rather than
        // on the row. With 0 watchdog resets, 1 restart and 2 repairs the result is "1 restart by
        // the keep-alive, 2 repairs", with no comma in front.
        if (count) text += (text.empty() ? "" : ", ") + Counted(count, kind.one, kind.many);
    }
    return text;
}

}  // namespace

std::string ResetReason(const LastHealth *last) {
    // Must come before anything reads the record. Null means that there was no record at all; one
    // that exists but cannot be read gets UnreadableRecordReason instead.
    if (!last) return "no keep-alive record: the machine hung as a whole";
    const std::string at = LocalTimeText(last->time);
    switch (last->health) {
    case RecordedHealth::CheckFailing:
        // Two times are told apart here: `since` is when the check began to fail, `at` is when the
        // record was written, and the seconds left on the board belong to the latter.
        return "check failing since " + LocalTimeText(last->since) + ": " + last->failure + " (the board had " +
               std::to_string(last->boardLeftSeconds) + " s left at " + at + ")";
    case RecordedHealth::RefreshFailing:
        return "refresh failing since " + LocalTimeText(last->since) + ": " + last->failure;
    case RecordedHealth::Stopped:
        return "the keep-alive had stopped at " + at + " and left the watchdog counting";
    case RecordedHealth::Restarting:
        return "the restart that the keep-alive asked of Windows at " + at + " hung until the board reset the machine (" +
               last->failure + ")";
    case RecordedHealth::SelfTest:
        return "the self-test armed the watchdog at " + at + " and stopped feeding it";
    case RecordedHealth::SelfTestFailed:
        return "no keep-alive ran after the self-test at " + at + " (" + last->failure +
               "): the watchdog was armed by another program or the firmware";
    // Passing leaves the switch for the return below, which also takes any value that has no case.
    case RecordedHealth::Passing:
        break;
    }
    return "checks passing when last recorded at " + at + ": the keep-alive or the machine hung";
}

ResetKind ResetKindFor(const LastHealth *last) {
    // SelfTestFailed stays a watchdog reset: its reason says that something other than the
    // self-test armed the board. A missing record counts as the watchdog's too, and is tested
    // first so that null is never followed.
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

// The watchdog's resets only: a repair or the keep-alive's restart is no reset.
std::string LastResetLine(const ResetHistory &history) {
    const ResetEntry *last = LastOfKind(history, ResetKind::Watchdog);
    const unsigned long long total = TotalOfKind(history, ResetKind::Watchdog);
    if (total == 0 || !last) return "Last reset : no watchdog reset recorded";
    return "Last reset : by the watchdog at " + LocalTimeText(last->noticed) + " (" + std::to_string(total) +
           " in all since " + LocalDateText(history.first) + "): " + last->reason;
}

std::string ResetsJson(const ResetHistory &history) {
    const ResetEntry *last = LastOfKind(history, ResetKind::Watchdog);
    const unsigned long long total = TotalOfKind(history, ResetKind::Watchdog);
    if (total == 0 || !last) return "{\"total\":0,\"last\":null}";
    return "{\"total\":" + std::to_string(total) + ",\"last\":" + EntryJson(*last) + "}";
}

std::vector<std::string> HistoryLines(const ResetHistory &history) {
    // Returns before history.first is used, as that time means something only when the total is
    // above 0.
    if (history.total == 0) return {"no watchdog reset recorded"};
    std::vector<std::string> lines;
    std::string summary = KindCounts(history) + " since " + LocalTimeText(history.first);
    // The total also counts entries that were dropped from the list. With 53 recorded and 50 kept,
    // the summary adds ", the last 50 listed"; when all are still listed it adds nothing.
    if (history.entries.size() < history.total)
        summary += ", the last " + std::to_string(history.entries.size()) + " listed";
    lines.push_back(summary + ", newest first:");
    // Entries are stored oldest first, so walking backwards gives the newest first that the
    // summary line promises.
    for (auto entry = history.entries.rbegin(); entry != history.entries.rend(); ++entry)
        lines.push_back(LocalTimeText(entry->noticed) + "  " + KindPhrase(entry->kind) + ": " + entry->reason);
    return lines;
}

std::string HistoryNotKnownText() {
    return "a copy of the reset history cannot be read (another program may hold it open): "
           "the newest resets may be missing below";
}

std::string HistoryJson(const ResetHistory &history) {
    // Without entries `first` is a bare null and not a quoted string, so a reader can tell "never"
    // from a time. The total may be larger than the number of elements in "resets".
    std::string json = "{\"total\":" + std::to_string(history.total) + ",\"first\":" +
                       (history.total ? JsonString(Iso8601Text(history.first)) : std::string("null")) +
                       ",\"resets\":[";
    // The newest entry comes first and is the one without a comma before it, so an empty list
    // gives "[]".
    for (auto entry = history.entries.rbegin(); entry != history.entries.rend(); ++entry)
        json += (entry == history.entries.rbegin() ? "" : ",") + EntryJson(*entry);
    return json + "]}";
}

}  // namespace cli
