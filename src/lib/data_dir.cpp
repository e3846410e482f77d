/*
 * Finds the data folder, turning nullopt or an exception into ".", and joins paths.
 */
#include "lib/data_dir.hpp"

namespace larkhold {

std::string resolve_data_dir(const AppHandle& app) {
    try {
        if (auto dir = app.app_data_dir()) return *dir;
    } catch (...) {
    }
    return ".";
}

std::string join_path(const std::string& dir, const std::string& name) {
    // An empty `dir` gives `name` alone, since a slash would make it absolute.
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace larkhold
