#pragma once
// Per-item metadata that Linux file managers read through GIO.
#include <string>

namespace larkhold::platform {

// Sets "metadata::custom-icon" of `folder` to the file URI of `icon_path`.
// Best effort: answers false where the desktop keeps no such metadata.
bool set_custom_folder_icon(const std::string& folder, const std::string& icon_path);

}  // namespace larkhold::platform
