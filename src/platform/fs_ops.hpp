#pragma once
// File moves and copies that never replace an existing item, and the one
// way a store file is rewritten. Every function answers 0 on success or the
// errno of the failure; os_error_text turns that into the text the page shows.
#include <sys/types.h>
#include <functional>
#include <string>
#include <string_view>

namespace larkhold::platform {

// Failures of a move across file systems that no errno names.
// The file changed while it was copied (or checked): it was not moved.
inline constexpr int kChangedWhileMoving = 1 << 16;
// The same, and it could not be put back under its name, which a new file
// took meanwhile: it stays under its set_aside_path.
inline constexpr int kKeptAside = kChangedWhileMoving + 1;

// The system's message for an errno value and " (os error N)", e.g.
// "No such file or directory (os error 2)"; for the codes above, what
// happened to the file.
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

// Moves the regular file `from` (not a link) to `to` on another file system
// as a copy, removing the original only while it is the file that was
// copied, unchanged since the copy opened it:
//  1. the copy is made unnamed, as copy_file_no_replace makes it;
//  2. the open original must still be of the size and the modification and
//     change times it had when opened (else kChangedWhileMoving);
//  3. the original is set aside with one rename to set_aside_path(from),
//     so that whatever a program saves under its name from then on is a
//     new file that stays;
//  4. what was set aside must be that file, unchanged (else it is put back
//     and kChangedWhileMoving);
//  5. the copy is named `to` (else the original is put back);
//  6. what was set aside is removed.
// On any failure the original stays under its name (kKeptAside when a new
// file took the name meanwhile) and nothing new is under `to`. A crash
// between 3 and 6 leaves the original set aside, and from 5 on the copy
// named: settle_move in undo/moved_item.hpp finishes or undoes that.
int move_by_copy(const std::string& from, const std::string& to);

// rename_no_replace, and across file systems move_by_copy.
int move_no_replace(const std::string& from, const std::string& to);

// The hidden name beside `path` under which move_by_copy keeps the
// original from step 3 to 6: ".NAME.larkhold-moving" (NAME cut short where
// the whole would be longer than a name may be).
std::string set_aside_path(const std::string& path);
// Renames what stands at set_aside_path(path) back to `path`, replacing
// nothing: 0, ENOENT when nothing is set aside, or the rename's errno.
int put_back_set_aside(const std::string& path);

// Replaces the whole content of `path` (created with `mode`, less the umask,
// when missing) so that a reader, a crash or a full disk sees either the old
// content or all of `data`: a hidden temporary file beside it is written,
// flushed and renamed over it, then the rename is flushed too. When `path`
// is a symbolic link, the file it leads to is replaced and the link stays.
int replace_file_contents(const std::string& path, std::string_view data, mode_t mode);

// replace_file_contents in two steps, for a change whose room on the disk
// must be certain before anything else is done: prepare() writes and
// flushes the new content beside the file, commit() puts it in place,
// which needs no more room. Dropped without commit(), it leaves nothing.
class PreparedReplacement {
public:
    PreparedReplacement() = default;
    ~PreparedReplacement();
    PreparedReplacement(PreparedReplacement&& other) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&& other) noexcept;

    // 0, or the errno of why the content could not be written (ENOSPC).
    int prepare(const std::string& path, std::string_view data, mode_t mode);
    // 0, or the errno of the rename; after a failure it is still prepared.
    int commit();
    bool prepared() const { return !temp_.empty(); }

private:
    std::string path_;  // links followed
    std::string temp_;  // the prepared content, until committed
};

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
    // Runs once the copy of `from` holds every byte, before its mode, times
    // and the checks of a move (a change made here is one made during the
    // copy).
    std::function<void(const std::string& from)> copy_written;
    // Runs once move_by_copy found `from` unchanged by the copy, just before
    // it sets the original aside.
    std::function<void(const std::string& from)> setting_aside;
    // Runs once a copy has been named, before anything else (a move across
    // file systems then removes the original it set aside).
    std::function<void()> copy_named;
};
FsTestHooks& fs_test_hooks();

}  // namespace larkhold::platform
