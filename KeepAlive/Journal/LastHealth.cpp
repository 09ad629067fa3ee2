/*
 * Keeps one health record as text: a header, then fixed keys in a fixed order. FormatLastHealth
 * and ParseLastHealth share the header and the table of words, so a change to keys, order or words
 * has to be made on both sides. Files already written must stay readable as well.
 */
#include "KeepAlive/Journal/LastHealth.h"

#include <vector>

#include "KeepAlive/Journal/JournalFields.h"

namespace cli {

namespace {

const char kHeader[] = "Tarrow_WDT keep-alive health 1";

// These words are stored in files: renaming one makes older records with it unreadable. A health
// without a row here is written as "passing".
const struct {
    RecordedHealth health;
    const char *word;
} kHealthWords[] = {
    {RecordedHealth::Passing, "passing"},
    {RecordedHealth::CheckFailing, "check-failing"},
    {RecordedHealth::RefreshFailing, "refresh-failing"},
    {RecordedHealth::Stopped, "stopped"},
    {RecordedHealth::Restarting, "restarting"},
    {RecordedHealth::SelfTest, "self-test"},
    {RecordedHealth::SelfTestFailed, "self-test-failed"},
};

}  // namespace

std::string FormatLastHealth(const LastHealth &record) {
    std::string word = "passing";
    for (const auto &h : kHealthWords)
        if (h.health == record.health) word = h.word;
    return std::string(kHeader) + "\n" +
           "sequence " + std::to_string(record.sequence) + "\n" +
           "time " + record::TimeField(record.time) + "\n" +
           "health " + word + "\n" +
           "failure " + record::OneLine(record.failure) + "\n" +
           "since " + record::TimeField(record.since) + "\n" +
           "left " + std::to_string(record.boardLeftSeconds) + "\n";
}

bool ParseLastHealth(const std::string &text, LastHealth &record) {
    std::vector<record::Field> fields;
    if (!record::ReadFields(text, kHeader, fields)) return false;
    // Records from before copies were kept have no sequence.
    unsigned long long sequence = 0;
    if (!fields.empty() && fields[0].key == "sequence") {
        if (!record::ReadCount(fields[0].value, sequence)) return false;
        fields.erase(fields.begin());
    }
    // The count is checked first, so that the fixed indexes below are within range.
    if (fields.size() != 5) return false;
    const char *keys[] = {"time", "health", "failure", "since", "left"};
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].key != keys[i]) return false;
    // Filled apart and copied at the end, so a refused text leaves the caller's record as it was.
    LastHealth read = {};
    read.sequence = sequence;
    bool known = false;
    for (const auto &h : kHealthWords)
        if (fields[1].value == h.word) {
            read.health = h.health;
            known = true;
        }
    read.failure = fields[2].value;
    // Both times must be readable whatever the health, so a passing record needs a valid `since`
    // too.
    if (!known || !record::ReadTime(fields[0].value, read.time) || !record::ReadTime(fields[3].value, read.since) ||
        !record::ReadCount(fields[4].value, read.boardLeftSeconds))
        return false;
    record = read;
    return true;
}

}  // namespace cli
