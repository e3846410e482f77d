/*
 * Moves paths to the trash and renames items one by one, gathering a count and error texts so that
 * one failure does not stop the rest. A rename batch opens its recorder with rename_recorder,
 * reports each rename to it through rename_one and closes it with finish_renames. Deletions are
 * not recorded here.
 */
#include "undo/file_ops.hpp"

#include <cerrno>

#include <sys/stat.h>

#include "lib/data_dir.hpp"
#include "lib/dispatcher.hpp"
#include "lib/json_write.hpp"
#include "lib/path_text.hpp"
#include "platform/fs_ops.hpp"
#include "platform/trash.hpp"

namespace larkhold {

namespace {

// Without failed_paths the key is left out altogether, not written as an empty list: delete
// answers carry it, rename answers do not.
std::string count_and_errors_json(std::string_view count_key, std::uint64_t count,
                                  const std::vector<std::string>& errors,
                                  const std::vector<std::string>* failed_paths = nullptr) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key(count_key);
    w.value(count);
    w.key("errors");
    w.value(errors);
    if (failed_paths) {
        w.key("failed_paths");
        w.value(*failed_paths);
    }
    w.end_object();
    return out;
}

}  // namespace

RenameEntry RenameEntry::read_json(const Json& v) {
    RecordReader r(v, "RenameEntry", 2);
    RenameEntry e;
    e.src = r.field<std::string>("src");
    e.dst = r.field<std::string>("dst");
    r.finish();
    return e;
}

std::string delete_result_json(const DeleteResult& result) {
    return count_and_errors_json("deleted", result.deleted, result.errors, &result.failed_paths);
}

std::string rename_result_json(const RenameResult& result) {
    return count_and_errors_json("done", result.done, result.errors);
}

DeleteResult send_to_recycle_bin(const std::vector<std::string>& paths) {
    DeleteResult result;
    for (const auto& path : paths) {
        auto error = path_text_problem(path);
        if (!error) error = platform::move_to_trash(path);
        if (error) {
            // Both lists grow together, so the same index in each speaks of the same path.
            result.errors.push_back(path + ": " + *error);
            result.failed_paths.push_back(path);
        } else {
            ++result.deleted;
        }
    }
    return result;
}

// The label only opens the error texts: rename_paths passes the source path, batch rename the old
// name. With a null recorder the rename is made but not journaled.
void rename_one(const std::string& src, const std::string& dst, const std::string& label, RenameResult& result,
                UndoBatchRecorder* recorder) {
    auto problem = path_text_problem(src);
    if (!problem) problem = path_text_problem(dst);
    if (problem) {
        result.errors.push_back(label + ": " + *problem);
        return;
    }
    // Handled before the rename, which never replaces and would find the item itself at dst.
    if (src == dst) {
        // Already where it should be: done, with nothing to undo.
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as present.
        if (::lstat(src.c_str(), &st) != 0)
            result.errors.push_back(label + ": " + platform::os_error_text(errno));
        else
            ++result.done;
        return;
    }
    // Noted before the disk changes, so a crash in between still leaves a record. Each intend is
    // then settled by one made or not_made.
    if (recorder) recorder->intend(UndoEntry{src, dst, std::nullopt});
    if (int err = platform::rename_no_replace(src, dst); err != 0) {
        if (recorder) recorder->not_made();
        result.errors.push_back(label + ": " + platform::os_error_text(err));
        return;
    }
    if (recorder) recorder->made();
    ++result.done;
}

RenameResult rename_paths(const std::vector<RenameEntry>& renames, UndoBatchRecorder* recorder) {
    RenameResult result;
    for (const auto& r : renames) rename_one(r.src, r.dst, r.src, result, recorder);
    return result;
}

// The braces stay in the text handed to the recorder: "Rename" gives "Rename — {} files".
UndoBatchRecorder rename_recorder(AppHandle& app, const std::string& what) {
    return UndoBatchRecorder(resolve_data_dir(app), "rename", what + " \u2014 {} files");
}

void finish_renames(AppHandle& app, UndoBatchRecorder& recorder, RenameResult& result) {
    // The change is announced only when finish answers true.
    if (recorder.finish(&result.errors)) emit_undo_changed(app);
}

}  // namespace larkhold
