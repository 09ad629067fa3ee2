// A moment as the wall clock showed it: Unix seconds and the local offset
// from UTC then. Records keep both, so a time reads back as it was seen even
// after the zone or daylight saving changed.
#pragma once

#include <string>

namespace cli {

struct WallTime {
    long long unixSeconds;
    int offsetMinutes;  // local minus UTC: +60 for UTC+01:00
};

// "2026-03-09T07:05:12+01:00"
std::string Iso8601Text(const WallTime &time);
// "2026-03-09 07:05:12", local
std::string LocalTimeText(const WallTime &time);
// "2026-03-09", local
std::string LocalDateText(const WallTime &time);

}  // namespace cli
