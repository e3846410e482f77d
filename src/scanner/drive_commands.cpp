/*
 * Registers the command that lists the drives; each call reads the mounts afresh.
 */
#include "lib/command_modules.hpp"
#include "scanner/drives.hpp"

namespace larkhold {

void add_drive_commands(CommandList& list) {
    list.push_back(
        {"list_drives", RunKind::Sync, [](CommandCall&) { return Answer::json(drives_json(list_drives())); }});
}

}  // namespace larkhold
