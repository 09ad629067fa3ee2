/*
 * Keeps the list of noticed resets with totals that outlive it: entries are limited in number,
 * while the totals go on counting. The Watchdog total is not stored but derived as the whole total
 * less the other kinds, so these must stay consistent. AddReset maintains that in memory, and Read
 * checks or rebuilds it when a file is loaded. Strict parsing and salvaging share Read and differ
 * in how they treat damage.
 */
#include "KeepAlive/Journal/ResetHistory.h"

#include "KeepAlive/Journal/JournalFields.h"
#include "ToolBase/Texts/OutsideText.h"

namespace cli {

namespace {

const char kHeader[] = "Tarrow_WDT reset history 1";
const char kEllipsis[] = "\xE2\x80\xA6";  // "…" in UTF-8
const char kBoot[] = "boot ";
const char kKind[] = "kind ";
const char kTotals[] = "totals";

struct KindWord {
    ResetKind kind;
    const char *word;
};
// Used for writing and reading alike. The words are stored in files, and the order of the rows is
// the order in the "totals" line.
const KindWord kKindWords[] = {
    {ResetKind::Watchdog, "watchdog"},
    {ResetKind::Restart, "restart"},
    {ResetKind::Repair, "repair"},
    {ResetKind::SelfTest, "selftest"},
};

// "SECONDS OFFSET [boot BOOT ]kind KIND REASON"; older files have no boot
// and no kind. The kind is always written, so a reason that begins with
// "kind " or "boot " is never taken for one.
bool ReadEntry(const std::string &value, ResetEntry &entry) {
    // Finds the blank after the time's two parts: in "1767225600 +60 kind repair x" it is the one
    // after "+60". With no blank at all, npos + 1 wraps to 0, the outer search finds nothing
    // either, and the entry is refused.
    const size_t second = value.find(' ', value.find(' ') + 1);
    if (second == std::string::npos || !record::ReadTime(value.substr(0, second), entry.noticed)) return false;
    std::string rest = value.substr(second + 1);
    // sizeof counts the closing null, hence the - 1. The prefix includes its blank, so a word that
    // merely begins with "boot" does not match.
    if (rest.compare(0, sizeof kBoot - 1, kBoot) == 0) {
        const size_t end = rest.find(' ', sizeof kBoot - 1);
        unsigned long long boot = 0;
        if (end == std::string::npos || !record::ReadCount(rest.substr(sizeof kBoot - 1, end - (sizeof kBoot - 1)), boot))
            return false;
        entry.boot = static_cast<long long>(boot);
        rest = rest.substr(end + 1);
    }
    if (rest.compare(0, sizeof kKind - 1, kKind) == 0) {
        const size_t end = rest.find(' ', sizeof kKind - 1);
        if (end == std::string::npos ||
            !ReadResetKind(rest.substr(sizeof kKind - 1, end - (sizeof kKind - 1)), entry.kind))
            return false;
        rest = rest.substr(end + 1);
    }
    // The cap is applied on reading too, so a file with longer reasons cannot bring them into
    // memory.
    entry.reason = CappedReason(rest);
    return true;
}

// "restart N repair N selftest N": the kinds other than the watchdog's.
bool ReadTotals(const std::string &value, ResetHistory &history) {
    size_t at = 0;
    while (at < value.size()) {
        const size_t space = value.find(' ', at);
        if (space == std::string::npos) return false;
        size_t end = value.find(' ', space + 1);
        // The last pair has no blank after it. `at` then becomes size + 1, which ends the loop.
        // For "restart 2 repair 0" the pairs start at 0 and 10.
        if (end == std::string::npos) end = value.size();
        ResetKind kind = ResetKind::Watchdog;
        unsigned long long count = 0;
        // A total for the watchdog is refused, because that number is derived from the others.
        if (!ReadResetKind(value.substr(at, space - at), kind) || kind == ResetKind::Watchdog ||
            !record::ReadCount(value.substr(space + 1, end - space - 1), count))
            return false;
        history.kindTotals[static_cast<size_t>(kind)] = count;
        at = end + 1;
    }
    return true;
}

// The kinds' totals fit in the whole total, and each covers its listed entries.
bool TotalsAddUp(const ResetHistory &history) {
    // With a total of 5, restart 2 and repair 1, the others make 3 and leave 2 for the watchdog.
    // Restart 4 and repair 2 make 6, which is refused, as are two listed repairs against a repair
    // total of 1.
    unsigned long long others = 0, listed[kResetKindCount] = {};
    for (size_t i = 0; i < kResetKindCount; ++i)
        if (i != static_cast<size_t>(ResetKind::Watchdog)) others += history.kindTotals[i];
    for (const ResetEntry &entry : history.entries) ++listed[static_cast<size_t>(entry.kind)];
    for (size_t i = 0; i < kResetKindCount; ++i)
        if (i != static_cast<size_t>(ResetKind::Watchdog) && listed[i] > history.kindTotals[i]) return false;
    return others <= history.total;
}

// Strict: every line must be whole; otherwise as far as it goes.
bool Read(const std::string &text, bool strict, ResetHistory &out) {
    std::vector<record::Field> fields;
    const bool whole = record::ReadFields(text, kHeader, fields);  // what it read before a broken line stays
    if (strict && !whole) return false;
    // Collected in a local, so `out` is left alone whenever this returns false.
    ResetHistory history;
    size_t at = 0;
    if (at < fields.size() && fields[at].key == "sequence") {
        if (!record::ReadCount(fields[at].value, history.sequence)) return false;
        ++at;
    }
    // The total and the first time are needed even when salvaging: without them there is no
    // history to rebuild.
    if (fields.size() < at + 2 || fields[at].key != "total" || fields[at + 1].key != "first" ||
        !record::ReadCount(fields[at].value, history.total) || !record::ReadTime(fields[at + 1].value, history.first))
        return false;
    at += 2;
    const bool totalsGiven = at < fields.size() && fields[at].key == kTotals;
    // The index moves past the totals line here. A totals line that cannot be read fails the
    // salvage as well, whereas one that merely does not add up is recounted below.
    if (totalsGiven && !ReadTotals(fields[at++].value, history)) return false;
    for (; at < fields.size(); ++at) {
        ResetEntry entry;
        if (fields[at].key != "reset" || !ReadEntry(fields[at].value, entry)) {
            if (strict) return false;
            // Salvaging keeps the entries before the first bad one and drops all after it, so the
            // list has no gap in its middle.
            break;
        }
        history.entries.push_back(entry);
    }
    // AddReset never leaves more entries than the limit or than the total, so either excess means
    // the text is damaged.
    if (history.entries.size() > kResetHistoryLimit || history.entries.size() > history.total) {
        if (strict) return false;
        // The oldest entries stand in front and go first. The total is compared after that: a
        // total of 3 with 5 entries kept becomes 5.
        if (history.entries.size() > kResetHistoryLimit)
            history.entries.erase(history.entries.begin(),
                                  history.entries.end() - static_cast<long>(kResetHistoryLimit));
        if (history.total < history.entries.size()) history.total = history.entries.size();
    }
    if (!totalsGiven || !TotalsAddUp(history)) {
        // An older file: every entry before the kinds was the watchdog's,
        // and the others are counted from those listed.
        if (totalsGiven && strict) return false;
        // Cleared first, as ReadTotals may have filled in numbers that did not add up. The recount
        // covers the listed entries alone, so resets that have left the list fall to the
        // watchdog's share.
        for (unsigned long long &count : history.kindTotals) count = 0;
        for (const ResetEntry &entry : history.entries)
            if (entry.kind != ResetKind::Watchdog) ++history.kindTotals[static_cast<size_t>(entry.kind)];
    }
    out = history;
    return true;
}

}  // namespace

const char *ResetKindWord(ResetKind kind) {
    for (const KindWord &known : kKindWords)
        if (known.kind == kind) return known.word;
    // A kind without a row reads as the watchdog's, the same default that ReadTotals starts from.
    return "watchdog";
}

// `kind` is set only on a match; for an unknown word the caller's value stays.
bool ReadResetKind(const std::string &word, ResetKind &kind) {
    for (const KindWord &known : kKindWords)
        if (word == known.word) {
            kind = known.kind;
            return true;
        }
    return false;
}

std::string CappedReason(const std::string &reason) {
    if (reason.size() <= kLongestResetReason) return reason;
    // The prefix is asked to be three bytes short, the length of the ellipsis in UTF-8, so that
    // text and ellipsis together keep to the limit. A capped reason therefore passes through again
    // unchanged.
    return Utf8Prefix(reason, kLongestResetReason - (sizeof kEllipsis - 1)) + kEllipsis;
}

unsigned long long TotalOfKind(const ResetHistory &history, ResetKind kind) {
    if (kind != ResetKind::Watchdog) return history.kindTotals[static_cast<size_t>(kind)];
    unsigned long long others = 0;
    for (size_t i = 0; i < kResetKindCount; ++i)
        if (i != static_cast<size_t>(ResetKind::Watchdog)) others += history.kindTotals[i];
    // A total of 10 with 3 others gives 7. The comparison guards the unsigned subtraction, which
    // would wrap to a huge number if the others were more.
    return others < history.total ? history.total - others : 0;
}

// Entries are in the order they were added, so the search runs from the back. The pointer leads
// into `history.entries` and is void once that list changes; null means that none of this kind is
// listed, though its total may be above zero.
const ResetEntry *LastOfKind(const ResetHistory &history, ResetKind kind) {
    for (auto entry = history.entries.rbegin(); entry != history.entries.rend(); ++entry)
        if (entry->kind == kind) return &*entry;
    return nullptr;
}

bool NoticedInBoot(const ResetHistory &history, long long boot) {
    // 0 stands for an unknown boot time, here and in the entries. Without these tests two unknown
    // times would be 0 apart and count as the same boot.
    if (boot == 0) return false;
    for (const ResetEntry &entry : history.entries) {
        // A run's own entries are made in the boot they follow, not noticed at its start.
        if (entry.kind == ResetKind::Repair || entry.kind == ResetKind::Restart) continue;
        // The two times need not be equal: a difference below kSameBootSeconds, in either
        // direction, still means the same boot.
        const long long apart = entry.boot > boot ? entry.boot - boot : boot - entry.boot;
        if (entry.boot != 0 && apart < kSameBootSeconds) return true;
    }
    return false;
}

void AddReset(ResetHistory &history, const ResetEntry &entry) {
    // Set by the first reset alone and kept when that entry later leaves the list, so "first" can
    // be older than the oldest entry.
    if (history.total == 0) history.first = entry.noticed;
    ++history.total;
    // The watchdog's slot is left untouched, since TotalOfKind works that number out.
    if (entry.kind != ResetKind::Watchdog) ++history.kindTotals[static_cast<size_t>(entry.kind)];
    history.entries.push_back(entry);
    history.entries.back().reason = CappedReason(entry.reason);
    // Drops from the front as many as are over the limit, the oldest first; the totals keep
    // counting them.
    if (history.entries.size() > kResetHistoryLimit)
        history.entries.erase(history.entries.begin(),
                              history.entries.begin() + (history.entries.size() - kResetHistoryLimit));
}

// Writes the lines in the order Read expects them: sequence, total, first, totals, then the
// entries, oldest first. The sequence is written as it stands, so raising it is up to the caller.
std::string FormatResetHistory(const ResetHistory &history) {
    std::string text = std::string(kHeader) + "\n" + "sequence " + std::to_string(history.sequence) + "\n" +
                       "total " + std::to_string(history.total) + "\n" + "first " +
                       record::TimeField(history.first) + "\n" + kTotals;
    for (const KindWord &known : kKindWords)
        if (known.kind != ResetKind::Watchdog)
            text += std::string(" ") + known.word + " " + std::to_string(TotalOfKind(history, known.kind));
    text += "\n";
    for (const ResetEntry &entry : history.entries)
        text += "reset " + record::TimeField(entry.noticed) + " " +
                (entry.boot > 0 ? kBoot + std::to_string(entry.boot) + " " : std::string()) +
                kKind + ResetKindWord(entry.kind) + " " +
                record::OneLine(entry.reason) + "\n";
    return text;
}

bool ParseResetHistory(const std::string &text, ResetHistory &history) { return Read(text, true, history); }

// Damaged text gives an empty history here, the same as a history without resets; a caller that
// must tell them apart uses the form that returns bool.
ResetHistory ParseResetHistory(const std::string &text) {
    ResetHistory history;
    return ParseResetHistory(text, history) ? history : ResetHistory();
}

// True does not mean that nothing was lost: entries after a broken line are missing, and totals
// may have been recounted.
bool SalvageResetHistory(const std::string &text, ResetHistory &history) { return Read(text, false, history); }

}  // namespace cli
