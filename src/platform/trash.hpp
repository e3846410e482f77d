#pragma once
// The desktop's trash (freedesktop Trash, through GIO): a trashed file or
// folder can be restored from the file manager. Items on other mounts go to
// that mount's own trash folder.
#include <optional>
#include <string>

namespace larkhold::platform {

// Moves `path` (a folder with everything in it) to the trash. nullopt on
// success, else the error text.
std::optional<std::string> move_to_trash(const std::string& path);

// Opens the trash ("trash:///") with the desktop's default handler for that
// location, normally the file manager. nullopt once it was handed over, else
// the error text (no handler is set, or it could not be started).
std::optional<std::string> open_trash_window();

}  // namespace larkhold::platform
