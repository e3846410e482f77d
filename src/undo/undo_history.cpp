#include "undo/undo_history.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "lib/json_write.hpp"
#include "lib/path_text.hpp"
#include "platform/fs_ops.hpp"

namespace larkhold {

namespace fs = std::filesystem;

namespace {

std::string revert_error(const UndoEntry& e, const std::string& error) { return e.src + " \u2190 " + e.dst + ": " + error; }

std::string revert_error(const UndoEntry& e, int err) { return revert_error(e, platform::os_error_text(err)); }

// Takes `op` out of the log (the remaining records keep their order), then
// reverts it. The caller holds UNDO_LOG_LOCK.
UndoResult revert_and_remove(const std::string& path, std::vector<UndoOp>& ops, std::vector<UndoOp>::iterator op) {
    std::vector<UndoEntry> entries = std::move(op->entries);
    ops.erase(op);
    UndoResult result = revert_undo_entries(entries);
    write_undo_log(path, ops);
    return result;
}

}  // namespace

std::string undo_result_json(const UndoResult& result) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("reverted");
    w.value(result.reverted);
    w.key("errors");
    w.value(result.errors);
    w.end_object();
    return out;
}

std::vector<UndoOp> list_undo_ops(const std::string& data_dir) {
    std::lock_guard lock(UNDO_LOG_LOCK);
    auto ops = read_undo_ops(undo_log_path(data_dir));
    std::reverse(ops.begin(), ops.end());
    return ops;
}

UndoResult undo_last_op(const std::string& data_dir) {
    std::lock_guard lock(UNDO_LOG_LOCK);
    const std::string path = undo_log_path(data_dir);
    auto ops = read_undo_ops(path);
    if (ops.empty()) return UndoResult{0, {"Nothing to undo."}};
    return revert_and_remove(path, ops, ops.end() - 1);
}

UndoResult undo_op_by_id(const std::string& data_dir, const std::string& id) {
    std::lock_guard lock(UNDO_LOG_LOCK);
    const std::string path = undo_log_path(data_dir);
    auto ops = read_undo_ops(path);
    auto it = std::find_if(ops.begin(), ops.end(), [&](const UndoOp& op) { return op.id == id; });
    if (it == ops.end()) return UndoResult{0, {"Operation " + id + " not found."}};
    return revert_and_remove(path, ops, it);
}

void clear_undo_log(const std::string& data_dir) {
    std::lock_guard lock(UNDO_LOG_LOCK);
    ::unlink(undo_log_path(data_dir).c_str());
}

UndoResult revert_undo_entries(const std::vector<UndoEntry>& entries) {
    UndoResult result;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const UndoEntry& e = *it;
        // A record edited by hand could name a path the system would cut short.
        auto problem = path_text_problem(e.src);
        if (!problem) problem = path_text_problem(e.dst);
        if (problem) {
            result.errors.push_back(revert_error(e, *problem));
            continue;
        }
        struct stat st{};
        if (::stat(e.dst.c_str(), &st) != 0) {
            result.errors.push_back("missing: " + e.dst);
            continue;
        }
        std::error_code ec;
        auto parent = fs::path(e.src).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);

        if (platform::rename_no_replace(e.dst, e.src) == 0) {
            ++result.reverted;
            continue;
        }
        // Another file system (or a refused rename): copy back, then remove
        // the copy at dst. A taken src fails here with the copy's error.
        if (int err = platform::copy_file_no_replace(e.dst, e.src); err != 0) {
            result.errors.push_back(revert_error(e, err));
            continue;
        }
        if (::unlink(e.dst.c_str()) != 0) {
            result.errors.push_back(revert_error(e, errno));  // the file now exists in both places
            continue;
        }
        ++result.reverted;
    }
    return result;
}

}  // namespace larkhold
