/*
 * Keeps a bounded list of board resets and converts it to and from text with a header, a total, a
 * first time and one line per reset. The total and first time cover resets already dropped from
 * the list, so they are stored and not worked out from the entries. Parsing is all or nothing: one
 * malformed line yields a default history, not a partial one.
 */
#include "KeepAlive/Record/ResetHistory.h"

#include "KeepAlive/Record/RecordFields.h"

namespace cli {

namespace {

const char kHeader[] = "Tarrow_WDT reset history 1";

}  // namespace

void AddReset(ResetHistory &history, const ResetEntry &entry) {
    // Recorded apart from the entries, since trimming later removes the oldest one.
    if (history.total == 0) history.first = entry.noticed;
    ++history.total;
    history.entries.push_back(entry);
    // New entries go to the back, so the surplus is cut from the front and the newest stay.
    if (history.entries.size() > kResetHistoryLimit)
        history.entries.erase(history.entries.begin(),
                              history.entries.begin() + (history.entries.size() - kResetHistoryLimit));
}

std::string FormatResetHistory(const ResetHistory &history) {
    std::string text = std::string(kHeader) + "\n" + "total " + std::to_string(history.total) + "\n" +
                       "first " + record::TimeField(history.first) + "\n";
    for (const ResetEntry &entry : history.entries)
        text += "reset " + record::TimeField(entry.noticed) + " " + record::OneLine(entry.reason) + "\n";
    return text;
}

ResetHistory ParseResetHistory(const std::string &text) {
    std::vector<record::Field> fields;
    ResetHistory history;
    // The size test comes before fields[0] and fields[1] are read; total and first must stand in
    // this order.
    if (!record::ReadFields(text, kHeader, fields) || fields.size() < 2 || fields[0].key != "total" ||
        fields[1].key != "first" || !record::ReadCount(fields[0].value, history.total) ||
        !record::ReadTime(fields[1].value, history.first))
        return ResetHistory();
    for (size_t i = 2; i < fields.size(); ++i) {
        // "reset SECONDS OFFSET REASON"
        const std::string &value = fields[i].value;
        // Finds the second space: in "100 0 power loss" it is at 5, giving the time "100 0" and
        // the reason "power loss", whose own spaces survive. With no space at all, npos + 1 wraps
        // to 0 and the search again finds nothing.
        const size_t second = value.find(' ', value.find(' ') + 1);
        ResetEntry entry;
        if (fields[i].key != "reset" || second == std::string::npos ||
            !record::ReadTime(value.substr(0, second), entry.noticed))
            return ResetHistory();
        entry.reason = value.substr(second + 1);
        history.entries.push_back(entry);
    }
    // The total may exceed the entries after trimming, but fewer resets than entries is a
    // contradiction.
    if (history.entries.size() > kResetHistoryLimit || history.entries.size() > history.total) return ResetHistory();
    return history;
}

}  // namespace cli
