#pragma once
#include <string>

#include "lib/app_handle.hpp"

namespace larkhold {

// The per-user data folder, or "." when it cannot be resolved. Neither
// creates nor checks the folder, and caches nothing.
std::string resolve_data_dir(const AppHandle& app);

// `dir` joined with `name`, inserting "/" unless `dir` already ends with one.
std::string join_path(const std::string& dir, const std::string& name);

}  // namespace larkhold
