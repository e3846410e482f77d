#include "lib/civil_time.hpp"

namespace larkhold {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Floor division, so that times before 1970 count back.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 to a date (eras of 400 years).
void civil_from_days(std::int64_t days, CivilTime& t) {
    days += 719468;
    const std::int64_t era = floor_div(days, 146097);
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
}

}  // namespace

CivilTime civil_from_unix(std::int64_t seconds) {
    CivilTime t;
    const std::int64_t days = floor_div(seconds, kSecondsPerDay);
    std::int64_t rest = seconds % kSecondsPerDay;  // the time of day, counted forward even before 1970
    if (rest < 0) rest += kSecondsPerDay;
    civil_from_days(days, t);
    t.hour = static_cast<unsigned>(rest / 3600);
    t.minute = static_cast<unsigned>(rest % 3600 / 60);
    t.second = static_cast<unsigned>(rest % 60);
    return t;
}

}  // namespace larkhold
