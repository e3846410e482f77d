/*
 * Works out the page extension's folder from an executable's path. The overload without arguments
 * reads the running program's path and passes it, with the compiled-in layout and a disk check, to
 * the other, which returns the chosen folder only if that check accepts it.
 */
#include "shell/install_layout.hpp"

#include <filesystem>
#include <system_error>

namespace larkhold::shell {

const InstallLayout& built_layout() {
    static const InstallLayout layout{LARKHOLD_BUILD_DIR, LARKHOLD_BUILD_WEB_EXTENSIONS_DIR,
                                      LARKHOLD_INSTALLED_WEB_EXTENSIONS_DIR};
    return layout;
}

std::optional<std::string> web_extensions_dir(std::string_view executable, const InstallLayout& layout,
                                              const std::function<bool(const std::string&)>& is_dir) {
    auto slash = executable.rfind('/');
    if (slash == std::string_view::npos || executable.empty() || executable[0] != '/') return std::nullopt;
    std::string folder(executable.substr(0, slash));
    // Trailing slashes go so that the byte after the prefix can be tested: for /b/out/, /b/out/app
    // is inside, but /b/output/app has 'p' there and is not.
    std::string build = layout.build_dir;
    while (build.size() > 1 && build.back() == '/') build.pop_back();
    // Built here: only the build tree's own extension, never an installed one.
    bool in_build_tree = !build.empty() && executable.starts_with(build) && executable.size() > build.size() &&
                         executable[build.size()] == '/';
    std::string dir = in_build_tree ? layout.build_extensions_dir : folder + "/" + layout.installed_extensions_dir;
    if (!is_dir(dir)) return std::nullopt;
    return dir;
}

std::optional<std::string> web_extensions_dir() {
    std::error_code ec;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return web_extensions_dir(executable.string(), built_layout(), [](const std::string& dir) {
        // With an error code the check doesn't throw; a failed lookup counts as no folder.
        std::error_code e;
        return std::filesystem::is_directory(dir, e);
    });
}

}  // namespace larkhold::shell
