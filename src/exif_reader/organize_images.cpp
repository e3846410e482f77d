/*
 * Moves or copies images into folders named after their dates and reports the outcome. Each image
 * is checked, dated, given a folder and a free name there, then transferred; a failure at any step
 * is noted and the loop goes on with the next image. For moves, an undo recorder is told of each
 * one before and after it happens. Copies leave the originals in place and run without a recorder.
 */
#include "exif_reader/organize_images.hpp"

#include <cstdio>

#include "exif_reader/exif_time.hpp"
#include "lib/dispatcher.hpp"
#include "lib/json_write.hpp"
#include "lib/path_text.hpp"
#include "lib/utf8.hpp"
#include "platform/fs_ops.hpp"
#include "templates/free_names.hpp"

namespace larkhold {

namespace {

// NUL characters off both ends, then white space (Unicode's) off both ends.
std::string_view trim_date_text(std::string_view s) {
    while (!s.empty() && s.front() == '\0') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
    return trim_white_space(s);
}

}  // namespace

OrganizeOptions OrganizeOptions::read_json(const Json& v) {
    // The 3 matches the number of fields read before finish().
    RecordReader r(v, "OrganizeOptions", 3);
    OrganizeOptions opts;
    opts.destination = r.field<PathText>("destination").value;
    opts.mode = r.field<std::string>("mode");
    opts.structure = r.field<std::string>("structure");
    r.finish();
    return opts;
}

std::string organize_result_json(const OrganizeResult& result) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("moved");
    w.value(result.moved);
    w.key("skipped");
    w.value(result.skipped);
    w.key("errors");
    w.value(result.errors);
    w.end_object();
    return out;
}

// "2021:05:03 10:20:30" gives 2021, 2021/05 or 2021/05/03. Any structure other than the first two
// gets the year/month/day form. The parser limits the year to four digits, so the longest result
// is 10 characters and fits the buffer.
std::optional<std::string> dated_sub_path(const std::string& date_text, const std::string& structure) {
    auto t = exif::parse_exif_time(trim_date_text(date_text));
    if (!t) return std::nullopt;
    char buf[16];
    if (structure == "YYYY") {
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(t->year));
    } else if (structure == "YYYY/MM") {
        std::snprintf(buf, sizeof buf, "%04u/%02u", static_cast<unsigned>(t->year), t->month);
    } else {
        std::snprintf(buf, sizeof buf, "%04u/%02u/%02u", static_cast<unsigned>(t->year), t->month, t->day);
    }
    return std::string(buf);
}

OrganizeResult organize_image_files(const std::vector<ImageDateInfo>& images, const OrganizeOptions& opts,
                                    UndoBatchRecorder* recorder) {
    OrganizeResult result;
    const bool move = opts.mode == "move";
    // Adds one error and one skip together. Since each image ends either here or at the moved
    // count, the two counts account for all images.
    auto fail = [&result](std::string message) {
        result.errors.push_back(std::move(message));
        ++result.skipped;
    };
    for (const auto& image : images) {
        // The name is joined to the dated folder: it must be one plain name.
        auto problem = path_text_problem(image.path);
        if (!problem) problem = file_name_problem(image.name);
        if (!problem) problem = unrecordable_path_problem(image.path);
        if (problem) {
            fail(image.path + ": " + *problem);
            continue;
        }
        // The fallback serves only when there is no EXIF text at all. An EXIF text that does not
        // parse, such as "unknown", is not replaced by it, and the image is skipped.
        const auto sub_path = dated_sub_path(image.exif_date.value_or(image.fallback_date), opts.structure);
        if (!sub_path) {
            fail("No date for: " + image.name);
            continue;
        }
        const std::string folder = join_os_path(opts.destination, *sub_path);
        if (int err = make_folder_path(folder)) {
            fail("mkdir failed " + folder + ": " + platform::os_error_text(err));
            continue;
        }
        // Another program can take this name before the transfer below, which is why that uses the
        // no-replace calls: a clash then becomes an error for this image and does not overwrite a
        // file.
        std::optional<std::string> destination = unique_destination(folder, image.name);
        if (!destination) {
            fail(image.name + ": " + kNoFreeNameText);
            continue;
        }
        // A move is journaled before it is made.
        UndoBatchRecorder* const journal = move ? recorder : nullptr;
        // Each intend() must be followed by exactly one made() or not_made() before the next
        // image, which the two branches after the transfer see to.
        if (journal) journal->intend(UndoEntry{image.path, *destination, std::nullopt});
        const int err = move ? platform::move_no_replace(image.path, *destination)
                             : platform::copy_file_no_replace(image.path, *destination);
        if (err) {
            if (journal) journal->not_made();
            fail(image.name + ": " + platform::os_error_text(err));
            continue;
        }
        if (journal) journal->made();
        // Counts copies as well as moves.
        ++result.moved;
    }
    return result;
}

OrganizeResult organize_images_task(const std::string& data_dir, const std::vector<ImageDateInfo>& images,
                                    const OrganizeOptions& opts, AppHandle& app) {
    // Any mode other than "move" copies, and then no undo batch is opened.
    if (opts.mode != "move") return organize_image_files(images, opts);
    // Recorded as the images move, so a crash mid-batch leaves them revertible.
    UndoBatchRecorder recorder(data_dir, "organize", "Organize images — {} files");
    OrganizeResult result = organize_image_files(images, opts, &recorder);
    // Called once the loop is over, whether or not images failed. It is handed the result's error
    // list, so it must run before the result is returned, and the change event goes out only when
    // it returns true.
    if (recorder.finish(&result.errors)) emit_undo_changed(app);
    return result;
}

}  // namespace larkhold
