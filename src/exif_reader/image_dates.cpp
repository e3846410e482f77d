/*
 * Dates the images of the cached file list and converts the records to and from JSON. The task
 * filters the list, then for each image reports progress, reads its EXIF date and formats its
 * modification time as the fallback. The JSON reader and writer use the same six keys, so a record
 * sent out can come back unchanged as input for organizing.
 */
#include "exif_reader/image_dates.hpp"

#include <algorithm>

#include "exif_reader/exif_date.hpp"
#include "exif_reader/exif_time.hpp"

namespace larkhold {

ImageDateInfo ImageDateInfo::read_json(const Json& v) {
    // The 6 matches the number of fields read before finish(); keep it, the reads and the writer's
    // keys in step when a field is added.
    RecordReader r(v, "ImageDateInfo", 6);
    ImageDateInfo info;
    info.path = r.field<std::string>("path");
    info.name = r.field<std::string>("name");
    info.size = r.field<std::uint64_t>("size");
    info.exif_date = r.optional_field<std::string>("exif_date");
    info.fallback_date = r.field<std::string>("fallback_date");
    info.has_exif = r.field<bool>("has_exif");
    r.finish();
    return info;
}

void write_image_date_info(JsonWriter& w, const ImageDateInfo& info) {
    w.begin_object();
    w.key("path");
    w.value(info.path);
    w.key("name");
    w.value(info.name);
    w.key("size");
    w.value(info.size);
    w.key("exif_date");
    // The key is written even without a date, as null, so each record has the same keys.
    if (info.exif_date) {
        w.value(*info.exif_date);
    } else {
        w.null();
    }
    w.key("fallback_date");
    w.value(info.fallback_date);
    w.key("has_exif");
    w.value(info.has_exif);
    w.end_object();
}

std::string image_date_infos_json(const std::vector<ImageDateInfo>& infos) {
    std::string out;
    // 160 bytes a record is only an estimate to save reallocations, and 2 covers the brackets;
    // longer output still fits.
    out.reserve(infos.size() * 160 + 2);
    JsonWriter w(out);
    w.begin_array();
    for (const auto& info : infos) write_image_date_info(w, info);
    w.end_array();
    return out;
}

std::string exif_progress_json(const ExifProgress& progress) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("processed");
    w.value(progress.processed);
    w.key("total");
    w.value(progress.total);
    w.end_object();
    return out;
}

std::vector<FileEntry> select_image_entries(const std::vector<FileEntry>& files) {
    std::vector<FileEntry> images;
    std::copy_if(files.begin(), files.end(), std::back_inserter(images),
                 [](const FileEntry& e) { return e.category == "image"; });
    return images;
}

// The floor of 50 also keeps the step above 0, which the modulo on it needs. 1,000 images give 50
// and 20,000 give 200.
std::uint64_t exif_progress_step(std::uint64_t total) { return std::max<std::uint64_t>(total / 100, 50); }

ImageDateInfo build_image_date_info(const FileEntry& entry, std::uint64_t processed, std::uint64_t total,
                                    std::uint64_t step, AppHandle& app) {
    // Sent before the file is read. With 120 images and a step of 50, events go out at 50, 100 and
    // 120.
    if (processed % step == 0 || processed == total) app.emit("exif_progress", exif_progress_json({processed, total}));
    ImageDateInfo info{
        entry.path, entry.name, entry.size, read_exif_date(entry.path), exif::format_exif_time(entry.modified), false};
    // True for any text read_exif_date returns, including "unknown" and quoted text, so it does
    // not promise a date that can be parsed.
    info.has_exif = info.exif_date.has_value();
    return info;
}

std::vector<ImageDateInfo> get_image_dates_task(const ScanCache& cache, AppHandle& app) {
    // The matching entries are copied, so the loop works on its own list while files are being
    // read.
    const std::vector<FileEntry> images = select_image_entries(*cache.files());
    const std::uint64_t total = images.size();
    const std::uint64_t step = exif_progress_step(total);
    std::vector<ImageDateInfo> infos;
    infos.reserve(images.size());
    for (std::uint64_t i = 0; i < total; ++i)
        infos.push_back(build_image_date_info(images[i], i + 1, total, step, app));
    return infos;
}

}  // namespace larkhold
