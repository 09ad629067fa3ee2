/*
 * Writes and reads the pieces of the record files' line format. The readers are strict and report
 * failure by their result, so that a damaged file is noticed instead of being read as zeros.
 * ReadFields splits the text into keys and values, and the callers then give single values to
 * ReadTime or ReadCount.
 */
#include "KeepAlive/Journal/JournalFields.h"

#include <stdlib.h>

namespace cli {
namespace record {

namespace {

bool AllDigits(const std::string &text, size_t from) {
    // Refuses an empty number, and one of more than 18 digits: 18 nines still fit in a signed
    // 64-bit integer, so the conversions that follow cannot overflow.
    if (from >= text.size() || text.size() - from > 18) return false;
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

std::string TimeField(const WallTime &time) {
    const int offset = time.offsetMinutes;
    // The sign is written apart from the number because ReadTime requires one, also for zero and
    // positive offsets: -90 gives " -90", 0 gives " +0".
    return std::to_string(time.unixSeconds) + (offset < 0 ? " -" : " +") + std::to_string(offset < 0 ? -offset : offset);
}

bool ReadTime(const std::string &field, WallTime &time) {
    const size_t blank = field.find(' ');
    if (blank == std::string::npos) return false;
    const std::string seconds = field.substr(0, blank);
    const std::string offset = field.substr(blank + 1);
    const size_t digits = seconds.compare(0, 1, "-") == 0 ? 1 : 0;
    if (!AllDigits(seconds, digits)) return false;
    if (offset.size() < 2 || (offset[0] != '+' && offset[0] != '-') || !AllDigits(offset, 1)) return false;
    const long minutes = strtol(offset.c_str() + 1, nullptr, 10);
    // An offset goes up to a day either way. A number too large for long is capped by strtol and
    // so is refused here too.
    if (minutes > 24 * 60) return false;
    time.unixSeconds = strtoll(seconds.c_str(), nullptr, 10);
    time.offsetMinutes = static_cast<int>(offset[0] == '-' ? -minutes : minutes);
    return true;
}

bool ReadCount(const std::string &field, unsigned long long &count) {
    if (!AllDigits(field, 0)) return false;
    count = strtoull(field.c_str(), nullptr, 10);
    return true;
}

std::string OneLine(const std::string &text) {
    std::string line = text;
    for (char &c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

bool ReadFields(const std::string &text, const char *header, std::vector<Field> &fields) {
    fields.clear();
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;  // cut short: the last line has its LF
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            // The version is part of the header, so a file of another version is refused as a
            // whole.
            if (line != header) return false;
            first = false;
            continue;
        }
        const size_t blank = line.find(' ');
        // The key ends at the first blank and the value may hold more of them. "failure " gives an
        // empty value, while a line without a blank is broken.
        if (blank == 0 || blank == std::string::npos) return false;
        fields.push_back({line.substr(0, blank), line.substr(blank + 1)});
    }
    // Empty text has no header and is refused.
    return !first;
}

}  // namespace record
}  // namespace cli
