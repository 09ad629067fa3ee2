/*
 * Reads the system's UTC time and the zone's current offset and returns both as one WallTime.
 */
#include "ToolBase/System/WallClock.h"

#include <windows.h>

namespace cli {

WallTime WallClockNow() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts 100 ns ticks from 1601; 11644473600 is the seconds from then to 1970.
    const long long unixSeconds = static_cast<long long>(ticks / 10000000ull) - 11644473600ll;
    TIME_ZONE_INFORMATION zone = {};
    const DWORD which = GetTimeZoneInformation(&zone);
    long bias = zone.Bias;  // UTC minus local, in minutes
    if (which == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    // Windows' sign is turned round: a bias of -60 becomes +60.
    return {unixSeconds, static_cast<int>(-bias)};
}

}  // namespace cli
