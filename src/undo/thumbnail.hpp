#pragma once
// Small JPEG pictures of image files for the page, as data URLs.
#include <cstdint>
#include <optional>
#include <string>

namespace larkhold {

// The picture at `path` fitted into max_px × max_px (small pictures are
// enlarged), alpha dropped, as "data:image/jpeg;base64,...". The decoder
// follows the extension alone (png, apng, jpg, jpeg, jfif, gif, webp, bmp,
// ico); nullopt on every failure.
std::optional<std::string> get_thumbnail(const std::string& path, std::uint32_t max_px);

}  // namespace larkhold
