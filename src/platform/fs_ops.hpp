#pragma once
// File moves and copies that never replace an existing item, and the one
// way a store file is rewritten. Every function answers 0 on success or the
// errno of the failure; os_error_text turns that into the text the page shows.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace larkhold::platform {

// The system's message for an errno value and " (os error N)", e.g.
// "No such file or directory (os error 2)".
std::string os_error_text(int err);

// Renames `from` to `to` unless `to` exists (EEXIST then). A target that is
// the same item under another letter case (case-insensitive file systems)
// is not taken: such a rename is carried out.
int rename_no_replace(const std::string& from, const std::string& to);

// Copies a regular file to `to`, created exclusively (EEXIST when taken),
// keeping the permission bits and the modification time. A failed copy
// leaves no partial target behind.
int copy_file_no_replace(const std::string& from, const std::string& to);

// rename_no_replace, and across file systems a copy followed by removing the
// source (regular files only). When the source cannot be removed the copy
// is removed again, so the file exists exactly once.
int move_no_replace(const std::string& from, const std::string& to);

// Replaces the whole content of `path` (created with `mode`, less the umask,
// when missing) so that a reader, a crash or a full disk sees either the old
// content or all of `data`: a hidden temporary file beside it is written,
// flushed and renamed over it, then the rename is flushed too.
int replace_file_contents(const std::string& path, std::string_view data, mode_t mode);

}  // namespace larkhold::platform
