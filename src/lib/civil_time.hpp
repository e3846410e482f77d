#pragma once
// Calendar dates and times (UTC, proleptic Gregorian) of seconds since 1970.
#include <cstdint>

namespace larkhold {

struct CivilTime {
    std::int64_t year = 1970;
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Seconds since 1970-01-01 00:00:00 UTC (negative counts back) as a UTC
// calendar time; any int64 value is in range.
CivilTime civil_from_unix(std::int64_t seconds);

}  // namespace larkhold
