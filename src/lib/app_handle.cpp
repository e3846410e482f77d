/*
 * Supplies the defaults for handles that override neither method: a folder under the XDG data
 * home, and no picked folder.
 */
#include "lib/app_handle.hpp"

#include "platform/data_dirs.hpp"

namespace larkhold {

std::optional<std::string> AppHandle::app_data_dir() const {
    auto base = platform::xdg_data_home();
    if (!base) return std::nullopt;
    return *base + "/" + std::string(kAppIdentifier);
}

std::optional<std::string> AppHandle::pick_folder() { return std::nullopt; }

}  // namespace larkhold
