#pragma once
// The folder icon the native side draws (a folder shape in a colour, with an
// optional emoji on its front) and the ICO file that carries a PNG.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkhold {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// "#RRGGBB" (any number of leading "#"); a pair that is not hexadecimal
// gives 128 for its channel; any length but six gives 100, 149, 237.
Rgb parse_folder_color(std::string_view text);

// The back of the folder: each channel times 0.52 in single precision.
Rgb dark_shade(Rgb c);
// The highlight band: each channel 28 % of the way to white, in integers.
Rgb light_shade(Rgb c);

// A one-image ICO file around PNG bytes, which are not examined: the size
// fields say 256 x 256 whatever the picture holds.
Bytes wrap_png_as_ico(const Bytes& png, std::uint16_t colour_planes = 1);

// The drawn 256 x 256 folder icon as ICO bytes; an empty or absent emoji
// draws the folder alone. Empty when no drawing surface could be made.
Bytes draw_folder_icon(const std::optional<std::string>& emoji, std::string_view color);

}  // namespace larkhold
