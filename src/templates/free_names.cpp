#include "templates/free_names.hpp"

#include "lib/data_dir.hpp"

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
    if (!path.empty() && path.front() == '/') parts.emplace_back("/");
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(pos, end - pos);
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
    if (parts.empty() || (parts.size() == 1 && parts.front() == "/")) return std::nullopt;
    parts.pop_back();
    return path_from_components(parts);
}

bool path_starts_with(std::string_view path, std::string_view prefix) {
    auto whole = path_components(path);
    auto head = path_components(prefix);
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
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string unique_destination(const std::string& folder, const std::string& name) {
    std::string candidate = join_os_path(folder, name);
    if (!name_taken(candidate)) return candidate;
    auto parts = split_file_name(name);
    const std::string stem = parts.stem.value_or("file");
    const bool has_extension = parts.extension && !parts.extension->empty();
    for (std::uint64_t n = 1;; ++n) {
        std::string numbered = stem + "_" + std::to_string(n);
        if (has_extension) numbered += "." + *parts.extension;
        candidate = join_os_path(folder, numbered);
        if (!name_taken(candidate)) return candidate;
    }
}

int make_folder_path(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec ? ec.value() : 0;
}

std::optional<std::string> common_parent_dir(const std::vector<std::string>& paths) {
    if (paths.empty()) return std::nullopt;
    std::vector<std::vector<std::string>> lists;
    lists.reserve(paths.size());
    std::size_t shortest = SIZE_MAX;
    for (const auto& path : paths) {
        lists.push_back(path_components(parent_path(path).value_or("")));
        shortest = std::min(shortest, lists.back().size());
    }
    std::vector<std::string> common;
    for (std::size_t i = 0; i < shortest; ++i) {
        const std::string& part = lists.front()[i];
        bool shared = std::all_of(lists.begin(), lists.end(), [&](const auto& list) { return list[i] == part; });
        if (!shared) break;
        common.push_back(part);
    }
    if (common.empty()) return std::nullopt;
    return path_from_components(common);
}

}  // namespace larkhold
