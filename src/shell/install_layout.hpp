#pragma once
// Where the window finds the page extension that WebKit loads into its web
// process: in the build tree for an executable built there (the app, its
// tests, benchmarks and CI), else where an installation put it, relative to
// the executable (bin/larkhold → lib/…/larkhold/web-extensions).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace larkhold::shell {

struct InstallLayout {
    std::string build_dir;                 // the build tree
    std::string build_extensions_dir;      // the extension's folder in it
    std::string installed_extensions_dir;  // relative to an installed executable's folder
};

// The layout this program was built with.
const InstallLayout& built_layout();

// The folder holding the page extension for `executable` (absolute path),
// or nullopt when there is none: the window then works without it.
std::optional<std::string> web_extensions_dir(std::string_view executable, const InstallLayout& layout,
                                              const std::function<bool(const std::string&)>& is_dir);

// The same for the running executable, looked up on disk.
std::optional<std::string> web_extensions_dir();

}  // namespace larkhold::shell
