#pragma once
// Path rules the organisers share: joining, splitting into components, the
// free-name rule for a destination, and the deepest folder shared by paths.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkhold {

// `left` joined with `right` by "/"; an absolute `right` replaces `left`,
// and an empty `left` gives `right`.
std::string join_os_path(const std::string& left, const std::string& right);

// The components of a path: "/" first when it is absolute, then each name.
// Repeated separators and "." components fall away.
std::vector<std::string> path_components(std::string_view path);

// The path rebuilt from components as path_components gives them.
std::string path_from_components(const std::vector<std::string>& components);

// The folder that holds the path's last component; nullopt when the path
// has none ("/" or the empty path); "" for a bare name such as "a.txt".
std::optional<std::string> parent_path(std::string_view path);

// True when `path` begins with every component of `prefix` (exact text).
bool path_starts_with(std::string_view path, std::string_view prefix);

// A file name split at its last dot: "archive.tar.gz" -> "archive.tar" and
// "gz"; ".profile" and "README" have no extension; "notes." has the empty
// one; an empty name has neither stem nor extension.
struct FileNameParts {
    std::optional<std::string> stem;
    std::optional<std::string> extension;
};
FileNameParts split_file_name(std::string_view name);

// How many numbered names the free-name rule tries before it gives up.
inline constexpr std::uint32_t kMaxFreeNameTries = 100000;

// The free-name rule: `folder`/`name` when nothing exists there, else the
// first free "{stem}_{n}.{ext}" (or "{stem}_{n}" without an extension) for
// n = 1, 2, ...; the stem is "file" when the name has none. A name counts as
// taken by anything at that path, a dangling link included. nullopt when
// the first `max_tries` numbered names are all taken.
std::optional<std::string> unique_destination(const std::string& folder, const std::string& name,
                                              std::uint32_t max_tries = kMaxFreeNameTries);

// The per-item error text when unique_destination found no free name.
inline constexpr const char* kNoFreeNameText = "no free name left in the destination folder";

// Why an organiser leaves the file at `path` where it is: its path is not
// valid Unicode, so no text (the page's, the undo log's) can name it
// exactly. Also for a text that stands for such a path, holding U+FFFD in
// place of the bytes: it names no file. nullopt when the path can be moved
// and recorded.
std::optional<std::string> unrecordable_path_problem(const std::string& path);

// Creates `folder` with every missing parent; an existing folder is fine.
// Answers 0 or the errno of the failure (for platform::os_error_text).
int make_folder_path(const std::string& folder);

// The deepest folder shared by the parent folders of `paths`, compared
// component by component; nullopt for an empty list or when they share
// nothing (relative paths without a common folder).
std::optional<std::string> common_parent_dir(const std::vector<std::string>& paths);

// common_parent_dir of paths that arrive one by one.
class CommonParentDir {
public:
    void add(std::string_view path);
    std::optional<std::string> result() const;

private:
    bool any_ = false;
    std::vector<std::string> common_;
};

}  // namespace larkhold
