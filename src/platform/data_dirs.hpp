#pragma once
// The XDG base folders of the current user.
#include <optional>
#include <string>

namespace larkhold::platform {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share;
// nullopt when neither can be found.
std::optional<std::string> xdg_data_home();

// The user's home folder: $HOME, else the password database entry.
std::optional<std::string> home_dir();

}  // namespace larkhold::platform
