/*
 * Turns Unix seconds and an offset into a local calendar date and time, using arithmetic alone and
 * not the machine's zone. Each of the three text functions calls Local for the fields and differs
 * only in its format.
 */
#include "ToolBase/Texts/WallTime.h"

#include <stdio.h>

namespace cli {

namespace {

struct Civil {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Rounds towards minus infinity where C++ cuts towards zero: -1 by 86400 gives -1, not 0. Local
// needs this for times before 1970, to keep the second of the day from 0 to 86399.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
Civil Local(const WallTime &time) {
    const long long local = time.unixSeconds + time.offsetMinutes * 60ll;
    const long long days = FloorDiv(local, 86400);
    const long long secondOfDay = local - days * 86400;
    // Counts days from 0000-03-01 instead, so that a leap day falls at the end of a year. Day 0
    // (1970-01-01) gives 719468, which is era 4, year 369 of it and day 306.
    const long long z = days + 719468;
    const long long era = FloorDiv(z, 146097);
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and five of them in a row take 153 days; day 306 gives 10,
    // which is January.
    const long long mp = (5 * dayOfYear + 2) / 153;
    Civil civil;
    civil.day = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    civil.month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year: 369 + 1600 + 1 is 1970.
    civil.year = yearOfEra + era * 400 + (civil.month <= 2);
    civil.hour = static_cast<unsigned>(secondOfDay / 3600);
    civil.minute = static_cast<unsigned>(secondOfDay / 60 % 60);
    civil.second = static_cast<unsigned>(secondOfDay % 60);
    return civil;
}

}  // namespace

std::string LocalDateText(const WallTime &time) {
    const Civil c = Local(time);
    char text[32];
    snprintf(text, sizeof text, "%04lld-%02u-%02u", c.year, c.month, c.day);
    return text;
}

std::string LocalTimeText(const WallTime &time) {
    const Civil c = Local(time);
    char text[48];
    snprintf(text, sizeof text, "%04lld-%02u-%02u %02u:%02u:%02u", c.year, c.month, c.day, c.hour, c.minute,
             c.second);
    return text;
}

std::string Iso8601Text(const WallTime &time) {
    const Civil c = Local(time);
    // The sign is written apart, so -90 gives "-01:30".
    const int offset = time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
    char text[64];
    snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02u%c%02d:%02d", c.year, c.month, c.day, c.hour,
             c.minute, c.second, time.offsetMinutes < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
    return text;
}

}  // namespace cli
