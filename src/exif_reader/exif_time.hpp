#pragma once
// Dates in the EXIF text form "%Y:%m:%d %H:%M:%S" (UTC), in which image
// dates travel between the page and the native side.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/civil_time.hpp"

namespace larkhold::exif {

using larkhold::civil_from_unix;
using larkhold::CivilTime;

// "YYYY:MM:DD HH:MM:SS" for seconds since 1970, UTC; "" when the year falls
// outside 0000-9999, which the four-digit form cannot show.
std::string format_exif_time(std::int64_t seconds);

// The whole text read as "YYYY:MM:DD HH:MM:SS" (four-digit year, two digits
// for the rest) naming a real date and time (a leap second 60 allowed);
// nullopt otherwise.
std::optional<CivilTime> parse_exif_time(std::string_view text);

}  // namespace larkhold::exif
