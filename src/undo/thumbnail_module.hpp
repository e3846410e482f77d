#pragma once
// The entry point of the thumbnail module (built from thumbnail_vips.cpp)
// that get_thumbnail loads on first use.
#include <cstdint>
#include <string>

#define LARKHOLD_THUMBNAIL_EXPORT __attribute__((visibility("default")))

// The picture at `path` fitted into max_px × max_px as a JPEG data URL in
// `data_url`; false (and `data_url` untouched) on every failure.
extern "C" LARKHOLD_THUMBNAIL_EXPORT bool larkhold_make_thumbnail(const char* path, std::uint32_t max_px,
                                                                  std::string* data_url);

namespace larkhold {
using MakeThumbnailFn = decltype(&larkhold_make_thumbnail);
inline constexpr const char* kThumbnailModuleFile = "larkhold-thumbnails.so";
inline constexpr const char* kThumbnailEntryName = "larkhold_make_thumbnail";
}  // namespace larkhold
