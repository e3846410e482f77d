/*
 * Converts between Unix seconds and the 19-character EXIF date text. Parsing checks the fixed
 * separators first, then the digits between them, then the calendar ranges, and each stage relies
 * on the one before.
 */
#include "exif_reader/exif_time.hpp"

#include <cstdio>

namespace larkhold::exif {

namespace {

bool is_leap_year(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked.
unsigned days_in_month(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// `count` ASCII digits at text[pos...] as a number.
bool digits(std::string_view text, std::size_t pos, std::size_t count, unsigned& out) {
    // There is no bounds check here: the caller has already fixed the text at 19 characters. On
    // failure `out` may hold part of a number.
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

}  // namespace

std::string format_exif_time(std::int64_t seconds) {
    const CivilTime t = civil_from_unix(seconds);
    if (t.year < 0 || t.year > 9999) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d:%02u:%02u %02u:%02u:%02u", static_cast<int>(t.year), t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::optional<CivilTime> parse_exif_time(std::string_view text) {
    if (text.size() != 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    CivilTime t;
    unsigned year = 0;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, t.month) || !digits(text, 8, 2, t.day) ||
        !digits(text, 11, 2, t.hour) || !digits(text, 14, 2, t.minute) || !digits(text, 17, 2, t.second))
        return std::nullopt;
    t.year = year;
    // The month is tested before the day so that days_in_month gets a valid index. 2023:02:29 is
    // refused and 2024:02:29 accepted; second 60 passes at any minute.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 60)
        return std::nullopt;
    return t;
}

}  // namespace larkhold::exif
