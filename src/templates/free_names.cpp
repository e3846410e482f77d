/*
 * Handles paths as lists of names, so that comparing them, taking a parent and finding a shared
 * folder go name by name and not letter by letter. path_components makes the list and
 * path_from_components turns it back into text; the other path rules are built on this pair and
 * read nothing from the disk, so ".." stays an ordinary name and links are not resolved. The
 * free-name and Unicode rules do look at the disk, through name_taken. They create nothing: a name
 * found free is not held for the caller.
 */
#include "templates/free_names.hpp"

#include "lib/data_dir.hpp"
#include "lib/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace larkhold {

std::string join_os_path(const std::string& left, const std::string& right) {
    if (!right.empty() && right.front() == '/') return right;
    return join_path(left, right);
}

std::vector<std::string> path_components(std::string_view path) {
    std::vector<std::string> parts;
    // The root is kept as a component of its own, so "/a" and "a" never compare as equal.
    if (!path.empty() && path.front() == '/') parts.emplace_back("/");
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        // "/a//./b/" gives "/", "a", "b": the empty parts come from doubled and trailing
        // separators.
        if (!part.empty() && part != ".") parts.emplace_back(part);
        pos = end + 1;
    }
    return parts;
}

std::string path_from_components(const std::vector<std::string>& components) {
    std::string out;
    for (const auto& part : components) out = join_os_path(out, part);
    return out;
}

std::optional<std::string> parent_path(std::string_view path) {
    auto parts = path_components(path);
    // Without the test for a lone "/", the root would give "", which is the answer for a bare
    // name.
    if (parts.empty() || (parts.size() == 1 && parts.front() == "/")) return std::nullopt;
    parts.pop_back();
    return path_from_components(parts);
}

bool path_starts_with(std::string_view path, std::string_view prefix) {
    auto whole = path_components(path);
    auto head = path_components(prefix);
    // By components "/a/bc" does not begin with "/a/b", though its text does. An empty prefix has
    // no components and fits every path.
    if (head.size() > whole.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (whole[i] != head[i]) return false;
    return true;
}

FileNameParts split_file_name(std::string_view name) {
    if (name.empty() || name == "..") return {};
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {std::string(name), std::nullopt};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

namespace {

bool name_taken(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, not at its target. Any failure counts as free, so names can be
    // planned in a folder that does not exist yet.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::optional<std::string> unique_destination(const std::string& folder, const std::string& name,
                                              std::uint32_t max_tries) {
    std::string candidate = join_os_path(folder, name);
    if (!name_taken(candidate)) return candidate;
    auto parts = split_file_name(name);
    const std::string stem = parts.stem.value_or("file");
    // "notes." has an empty extension, so its numbered form is "notes_1", without the dot.
    const bool has_extension = parts.extension && !parts.extension->empty();
    // The counter is wider than max_tries: at the largest 32-bit limit a 32-bit counter would wrap
    // to 0 and the loop could not end by its condition.
    for (std::uint64_t n = 1; n <= max_tries; ++n) {
        std::string numbered = stem + "_" + std::to_string(n);
        if (has_extension) numbered += "." + *parts.extension;
        candidate = join_os_path(folder, numbered);
        if (!name_taken(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> unrecordable_path_problem(const std::string& path) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
    // A file may really have U+FFFD in its name; it passes when something exists at exactly that
    // path.
    if (is_valid_utf8(path) && (path.find(replacement) == std::string::npos || name_taken(path))) return std::nullopt;
    return "not moved: its path is not valid Unicode, so the move could not be recorded exactly";
}

int make_folder_path(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec ? ec.value() : 0;
}

std::optional<std::string> common_parent_dir(const std::vector<std::string>& paths) {
    CommonParentDir common;
    for (const auto& path : paths) common.add(path);
    return common.result();
}

void CommonParentDir::add(std::string_view path) {
    auto parts = path_components(parent_path(path).value_or(""));
    // any_ tells "no path yet" from "nothing shared". An empty common_ alone would let a later
    // path fill it again.
    if (!any_) {
        any_ = true;
        common_ = std::move(parts);
        return;
    }
    std::size_t shared = 0;
    while (shared < common_.size() && shared < parts.size() && common_[shared] == parts[shared]) ++shared;
    // The list only shrinks: after "/a/b/x" and "/a/c/y" it holds "/" and "a".
    common_.resize(shared);
}

std::optional<std::string> CommonParentDir::result() const {
    if (common_.empty()) return std::nullopt;
    return path_from_components(common_);
}

}  // namespace larkhold
