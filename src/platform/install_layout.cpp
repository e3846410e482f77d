/*
 * Derives the folder of companion files from the executable's path: the overload without a path
 * reads the link /proc/self/exe and passes it on, with a real directory test, to the one that
 * decides, which asks about the disk only through is_dir.
 */
#include "platform/install_layout.hpp"

#include <filesystem>
#include <system_error>

namespace larkhold::platform {

std::optional<std::string> companion_dir(std::string_view executable, const InstallLayout& layout,
                                         const std::function<bool(const std::string&)>& is_dir) {
    auto slash = executable.rfind('/');
    if (slash == std::string_view::npos || executable.empty() || executable[0] != '/') return std::nullopt;
    std::string folder(executable.substr(0, slash));
    // Trailing slashes go so that the byte after the prefix can be tested: with /src/build,
    // /src/build/app matches and /src/build2/app does not.
    std::string build = layout.build_dir;
    while (build.size() > 1 && build.back() == '/') build.pop_back();
    // Built here: only the build tree's own files, never installed ones.
    bool in_build_tree = !build.empty() && executable.starts_with(build) && executable.size() > build.size() &&
                         executable[build.size()] == '/';
    std::string dir = in_build_tree ? layout.build_folder : folder + "/" + layout.installed_folder;
    if (!is_dir(dir)) return std::nullopt;
    return dir;
}

std::optional<std::string> companion_dir(const InstallLayout& layout) {
    std::error_code ec;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return companion_dir(executable.string(), layout, [](const std::string& dir) {
        std::error_code e;
        return std::filesystem::is_directory(dir, e);
    });
}

}  // namespace larkhold::platform
