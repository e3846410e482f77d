#pragma once
// Each module adds the rows of the command table whose bodies it holds.
#include "lib/dispatcher.hpp"

namespace larkhold {

void add_profile_commands(CommandList& list);    // src/lib: profiles, folder picker
void add_desktop_commands(CommandList& list);    // src/lib: opening the trash in the file manager
void add_scan_commands(CommandList& list);       // src/scanner: scan, cancel, folder walks, insights
void add_drive_commands(CommandList& list);      // src/scanner: list_drives
void add_duplicate_commands(CommandList& list);  // src/hasher
void add_undo_commands(CommandList& list);       // src/undo: history, undo, clear
void add_file_op_commands(CommandList& list);    // src/undo: delete, rename, batch rename, thumbnails
void add_organiser_commands(CommandList& list);  // src/templates: smart move, templates, folder themes
void add_image_commands(CommandList& list);      // src/exif_reader: image dates, organising

}  // namespace larkhold
