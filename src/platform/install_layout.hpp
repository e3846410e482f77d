#pragma once
// Where a program finds the files it loads beside itself (the page extension
// WebKit loads into its web process, the thumbnail module): in the build
// tree for a program built there (the app, larkhold-invoke, tests,
// benchmarks and CI), else where an installation put them, relative to the
// executable (bin/larkhold → lib/…/larkhold/…).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace larkhold::platform {

struct InstallLayout {
    std::string build_dir;         // the build tree
    std::string build_folder;      // the files' folder in it
    std::string installed_folder;  // relative to an installed executable's folder
};

// The folder for `executable` (an absolute path), or nullopt when there is none.
std::optional<std::string> companion_dir(std::string_view executable, const InstallLayout& layout,
                                         const std::function<bool(const std::string&)>& is_dir);

// The same for the running executable, looked up on disk.
std::optional<std::string> companion_dir(const InstallLayout& layout);

}  // namespace larkhold::platform
