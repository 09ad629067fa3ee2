// The watchdog resets noticed at start, kept in a file beside the health
// record: the last kResetHistoryLimit entries, the count of all of them and
// when the first was noticed. The file's text is made and read here.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "ToolBase/Texts/WallTime.h"

namespace cli {

const size_t kResetHistoryLimit = 50;

// A reason longer than this is cut, so that a full history stays small.
const size_t kLongestResetReason = 1024;
// Two boot times this close are one boot: the wall clock less the tick count
// moves a little with clock adjustments, and no reboot takes less.
const long long kSameBootSeconds = 60;

// What an entry is. The file names each by its word; an entry without one
// is a watchdog reset, as every entry was before the other kinds.
enum class ResetKind {
    Watchdog,  // the board reset the machine
    Restart,   // the keep-alive restarted Windows
    Repair,    // the keep-alive ran a repair
    SelfTest,  // the self-test's reset
};
const size_t kResetKindCount = 4;
// "watchdog", "restart", "repair", "selftest".
const char *ResetKindWord(ResetKind kind);
bool ReadResetKind(const std::string &word, ResetKind &kind);

struct ResetEntry {
    WallTime noticed;    // when a start found the time-out status set
    std::string reason;  // ResetReason of the last health record
    long long boot = 0;  // when the boot that noticed it began (Unix seconds); 0 unknown
    ResetKind kind = ResetKind::Watchdog;
};

struct ResetHistory {
    unsigned long long total = 0;  // every entry recorded, also those no longer listed
    // Of `total`, the entries of each kind but the watchdog's (ResetKind's
    // order), so that each count outlives its listed entries; the
    // watchdog's are the rest (TotalOfKind).
    unsigned long long kindTotals[kResetKindCount] = {};
    WallTime first = {0, 0};       // when the first was noticed; total > 0 only
    std::vector<ResetEntry> entries;  // oldest first, at most kResetHistoryLimit
    // How often it was written: of several copies the highest is the newest.
    unsigned long long sequence = 0;
};

// `reason` cut to kLongestResetReason bytes with "…", on a character boundary.
std::string CappedReason(const std::string &reason);
// How many entries of `kind` were recorded, also those no longer listed.
unsigned long long TotalOfKind(const ResetHistory &history, ResetKind kind);
// The newest listed entry of `kind`; null when none is listed.
const ResetEntry *LastOfKind(const ResetHistory &history, ResetKind kind);
// Whether `history` already holds a reset noticed in the boot that began at
// `boot`: the entries a start makes, not those of a run (repairs, restarts).
bool NoticedInBoot(const ResetHistory &history, long long boot);

// Counts it and keeps it, its reason capped, dropping the oldest entry beyond the limit.
void AddReset(ResetHistory &history, const ResetEntry &entry);

std::string FormatResetHistory(const ResetHistory &history);
// A missing, cut or otherwise unreadable file reads as no history.
ResetHistory ParseResetHistory(const std::string &text);
// The same; false when `text` is not a whole history. Reasons are capped.
bool ParseResetHistory(const std::string &text, ResetHistory &history);
// What can be made out of a broken history: its count, first time and
// sequence, and the entries up to the first broken line; false when not even
// the count can be read.
bool SalvageResetHistory(const std::string &text, ResetHistory &history);

}  // namespace cli
