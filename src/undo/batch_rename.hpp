#pragma once
// Batch rename: a rule turns each scanned file's name into a new one; the
// previews come from the scan records alone, and applying them renames
// without ever replacing an existing item.
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/json_read.hpp"
#include "scanner/records.hpp"
#include "undo/file_ops.hpp"

namespace larkhold {

struct RenameRule {
    bool add_date_prefix = false;
    bool lowercase = false;
    bool replace_spaces = false;
    bool strip_special = false;
    bool sequential = false;  // numbered names; only custom_suffix still applies
    std::string seq_prefix;
    std::string custom_prefix;
    std::string custom_suffix;

    static RenameRule read_json(const Json& v);
};

struct RenamePreviewItem {
    std::string path;
    std::string old_name;
    std::string new_name;
    std::string new_path;

    static RenamePreviewItem read_json(const Json& v);
    bool operator==(const RenamePreviewItem&) const = default;
};

// The new name of the file at 0-based `position` in the list of the call.
std::string apply_rename_rule(const FileEntry& file, const RenameRule& rule, std::size_t position);

// Keeps letters and digits of every script (Unicode Alphabetic, Nd, Nl, No),
// "-" and "_"; removes everything else.
std::string strip_special_chars(std::string_view text);

std::vector<RenamePreviewItem> build_rename_previews(const std::vector<FileEntry>& files, const RenameRule& rule);
std::string rename_previews_json(const std::vector<RenamePreviewItem>& previews);

// Renames each preview whose name changes; records the renamed ones as one
// "Batch rename" batch and tells the page.
RenameResult apply_batch_rename(AppHandle& app, const std::vector<RenamePreviewItem>& previews);

}  // namespace larkhold
