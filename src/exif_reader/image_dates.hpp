#pragma once
// Dating the images of the last scan: the EXIF date where the file has one,
// and the file's modification time as the fallback.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/json_read.hpp"
#include "lib/json_write.hpp"
#include "scanner/records.hpp"

namespace larkhold {

struct ImageDateInfo {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::optional<std::string> exif_date;  // as read_exif_date gives it
    std::string fallback_date;             // the file's modified time, "" when it has no calendar date
    bool has_exif = false;

    static ImageDateInfo read_json(const Json& v);
    bool operator==(const ImageDateInfo&) const = default;
};

void write_image_date_info(JsonWriter& w, const ImageDateInfo& info);
std::string image_date_infos_json(const std::vector<ImageDateInfo>& infos);

// The payload of the event "exif_progress".
struct ExifProgress {
    std::uint64_t processed = 0;  // position (from 1) of the image about to be read
    std::uint64_t total = 0;
};
std::string exif_progress_json(const ExifProgress& progress);

// The cached entries whose category is exactly "image", in cache order.
std::vector<FileEntry> select_image_entries(const std::vector<FileEntry>& files);

// Progress goes out every `step` images and for the last one, so a call
// sends about a hundred events however many images there are.
std::uint64_t exif_progress_step(std::uint64_t total);

// Emits "exif_progress" when `processed` is due, then dates the entry.
ImageDateInfo build_image_date_info(const FileEntry& entry, std::uint64_t processed, std::uint64_t total,
                                    std::uint64_t step, AppHandle& app);

// The blocking body of get_image_dates: every image of the cached list, dated.
std::vector<ImageDateInfo> get_image_dates_task(const ScanCache& cache, AppHandle& app);

}  // namespace larkhold
