#pragma once
// Telling, after the fact, whether a move was made. A process killed between
// journaling a move and saying how it went leaves the question to whoever
// folds its journal; the answer must hold even when other programs have
// touched both paths since. So a move is journaled with what stood at its
// source just before (MovedItem), and it counts as made only when the item
// now at its destination is that one: the same item after a rename (its
// inode, and the size and modification time a rename keeps, so that a new
// file given the freed inode number is not taken for it), or a whole copy
// of it after a move to another file system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace larkhold {

struct MovedItem {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t type = 0;  // st_mode & S_IFMT
    std::uint64_t size = 0;
    std::int64_t modified_s = 0;
    std::int64_t modified_ns = 0;

    bool operator==(const MovedItem&) const = default;
};

// The item at `path` itself (a link is not followed); nullopt when there is
// none or it cannot be looked at.
std::optional<MovedItem> moved_item_at(const std::string& path);
// The item as stat() describes it.
MovedItem moved_item_of(const struct stat& st);

// The item as one compact JSON array, [device,inode,type,size,s,ns], and back.
std::string moved_item_json(const MovedItem& item);
std::optional<MovedItem> read_moved_item(std::string_view json_array);

// True when the disk shows the move of `item` from `src` to `dst` made.
//  - The item itself at `dst` (a rename): made unless `src` still names it
//    too. Only a rename that changed letter case leaves one item with one
//    name under both spellings; a file with another hard link, or a folder,
//    found under both names was not moved, as a rename that never replaces
//    would have refused.
//  - Another item at `dst`: made when it is a whole copy (a regular file of
//    the same size and modification time, give or take the 2 s a FAT drive
//    keeps) and the original is gone from `src`.
// Without `item` (journals of earlier builds, or a source that could not be
// looked at) the first rule is applied to whatever stands at `dst`, and
// anything still at `src` means the move was not made.
bool move_was_made(const std::string& src, const std::string& dst, const std::optional<MovedItem>& item);

// move_was_made, once a move across file systems that a kill cut short
// while it held the original set aside (platform::move_by_copy) is settled:
// with a whole copy named at `dst` and the original still unchanged, the
// original is removed and the move counts as made; otherwise the original
// is put back under its name (and a copy named before it changed, which
// lacks the change, is removed) and the move counts as not made.
bool settle_move(const std::string& src, const std::string& dst, const std::optional<MovedItem>& item);

}  // namespace larkhold
