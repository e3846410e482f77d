#pragma once
// Copying or moving dated images into year, month or day folders.
#include <cstdint>
#include <string>
#include <vector>

#include "exif_reader/image_dates.hpp"
#include "lib/app_handle.hpp"
#include "lib/json_read.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

struct OrganizeOptions {
    std::string destination;  // the folder that receives the dated folders
    std::string mode;         // exactly "move" moves; anything else copies
    std::string structure;    // "YYYY", "YYYY/MM"; anything else is year/month/day

    static OrganizeOptions read_json(const Json& v);
};

struct OrganizeResult {
    std::uint64_t moved = 0;  // copied or moved
    std::uint64_t skipped = 0;
    std::vector<std::string> errors;
};

std::string organize_result_json(const OrganizeResult& result);

// The dated folder below the destination for a date text (the EXIF date,
// else the fallback): "2019", "2019/07" or "2019/07/14"; nullopt when the
// text is no valid date.
std::optional<std::string> dated_sub_path(const std::string& date_text, const std::string& structure);

// The core: every image to its dated folder under a free name, in list
// order, one failure never stopping the rest. Each move goes to `recorder`
// as it is made. An image whose name is not one plain file name, or whose
// path cannot be recorded exactly, is reported and left where it is.
OrganizeResult organize_image_files(const std::vector<ImageDateInfo>& images, const OrganizeOptions& opts,
                                    UndoBatchRecorder* recorder = nullptr);

// organize_image_files, then the "organize" undo record and undo_changed
// when images were moved.
OrganizeResult organize_images_task(const std::string& data_dir, const std::vector<ImageDateInfo>& images,
                                    const OrganizeOptions& opts, AppHandle& app);

}  // namespace larkhold
