/*
 * Finds the current user's home and data folders, asking the environment first.
 */
#include "platform/data_dirs.hpp"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

namespace larkhold::platform {

std::optional<std::string> home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
    // getpwuid answers in static storage that a later call may overwrite, so the path is copied
    // out.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
    return std::nullopt;
}

std::optional<std::string> xdg_data_home() {
    if (const char* dir = std::getenv("XDG_DATA_HOME"); dir && dir[0] == '/') return std::string(dir);
    if (auto home = home_dir()) return *home + "/.local/share";
    return std::nullopt;
}

}  // namespace larkhold::platform
