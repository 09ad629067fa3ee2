// The watchdog resets noticed at start, kept in a file beside the health
// record: the last kResetHistoryLimit entries, the count of all of them and
// when the first was noticed. The file's text is made and read here.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "Texts/WallTime.h"

namespace cli {

const size_t kResetHistoryLimit = 50;

struct ResetEntry {
    WallTime noticed;    // when a start found the time-out status set
    std::string reason;  // ResetReason of the last health record
};

struct ResetHistory {
    unsigned long long total = 0;  // every reset recorded, also those no longer listed
    WallTime first = {0, 0};       // when the first was noticed; total > 0 only
    std::vector<ResetEntry> entries;  // oldest first, at most kResetHistoryLimit
};

// Counts it and keeps it, dropping the oldest entry beyond the limit.
void AddReset(ResetHistory &history, const ResetEntry &entry);

std::string FormatResetHistory(const ResetHistory &history);
// A missing, cut or otherwise unreadable file reads as no history.
ResetHistory ParseResetHistory(const std::string &text);

}  // namespace cli
