#pragma once
// File moves and copies that never replace an existing item, and the one
// way a store file is rewritten. Every function answers 0 on success or the
// errno of the failure; os_error_text turns that into the text the page shows.
#include <sys/types.h>
#include <functional>
#include <string>
#include <string_view>

namespace larkhold::platform {

// The system's message for an errno value and " (os error N)", e.g.
// "No such file or directory (os error 2)".
std::string os_error_text(int err);

// Writes all of `data` to `fd`, again after an interruption or a short
// write; false with errno set on failure.
bool write_all(int fd, std::string_view data);

// Renames `from` to `to` unless `to` exists (EEXIST then). A target that is
// the same item under another letter case (case-insensitive file systems)
// is not taken: such a rename is carried out.
int rename_no_replace(const std::string& from, const std::string& to);

// Copies a regular file to `to` (EEXIST when taken), keeping the permission
// bits and the access and modification times. The copy is written without
// a name (or under a hidden temporary one where the file system cannot do
// that) in the target's folder, flushed to disk and only then named `to`
// without replacing anything, so neither a failure nor a crash leaves a
// partial file under the name `to`.
int copy_file_no_replace(const std::string& from, const std::string& to);

// rename_no_replace, and across file systems copy_file_no_replace followed
// by removing the source (regular files only). When the source cannot be
// removed the copy is removed again, so the file exists exactly once.
int move_no_replace(const std::string& from, const std::string& to);

// Replaces the whole content of `path` (created with `mode`, less the umask,
// when missing) so that a reader, a crash or a full disk sees either the old
// content or all of `data`: a hidden temporary file beside it is written,
// flushed and renamed over it, then the rename is flushed too. When `path`
// is a symbolic link, the file it leads to is replaced and the link stays.
int replace_file_contents(const std::string& path, std::string_view data, mode_t mode);

// Makes the entry of `path` in its folder (a new name, a removed one)
// durable by flushing the folder; a failure loses nothing already written.
void sync_folder_of(const std::string& path);

// Removes the temporary files that replace_file_contents left beside `path`
// when its process died (one of this process, or of a process id that no
// process has here). The caller makes sure this process is not replacing
// `path` at the same time.
void remove_stale_temporaries(const std::string& path);

// Removes every temporary file of replace_file_contents beside `path`: the
// caller holds a lock that every writer of `path` takes, so all are stale.
void remove_all_temporaries(const std::string& path);

// What tests change to stop a process at a chosen moment. Empty members
// leave the usual behaviour.
struct FsTestHooks {
    // Runs once copy_file_no_replace has named its copy, before anything
    // else (a move across file systems then removes the original).
    std::function<void()> copy_named;
};
FsTestHooks& fs_test_hooks();

}  // namespace larkhold::platform
