#include "undo/moved_item.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs_ops.hpp"

namespace larkhold {

namespace {

// The item itself: a rename keeps its inode, type, size and modification
// time, while a file made later under the freed inode number differs in
// its time at least.
bool is_item(const struct stat& st, const MovedItem& item) { return moved_item_of(st) == item; }

bool same_item(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// An item with one name only: a rename to another spelling of that name
// changes letter case; with more names, the other name is another entry.
bool has_one_name(const struct stat& st) { return S_ISDIR(st.st_mode) || st.st_nlink == 1; }

// A rename of the item at `dst` from `src` was made: `src` names it no more,
// or names it as the one entry it has (a change of letter case). Another
// item at `src` counts as a sign of the move only when the item at `dst` is
// known to be the one that left.
bool renamed_from(const std::string& src, const struct stat& at_dst, bool known_to_have_left) {
    struct stat at_src {};
    if (::lstat(src.c_str(), &at_src) != 0) return errno == ENOENT || errno == ENOTDIR;
    return same_item(at_src, at_dst) ? has_one_name(at_dst) : known_to_have_left;
}

bool whole_copy_of(const struct stat& st, const MovedItem& item) {
    constexpr std::int64_t kFatSeconds = 2;
    return S_ISREG(st.st_mode) && item.type == S_IFREG && static_cast<std::uint64_t>(st.st_size) == item.size &&
           std::llabs(static_cast<std::int64_t>(st.st_mtim.tv_sec) - item.modified_s) <= kFatSeconds;
}

// The original is no longer at `src`: nothing there, or another item (a
// new file that may even have been given the freed inode, but not its
// modification time).
bool original_gone(const std::string& src, const MovedItem& item) {
    struct stat at_src {};
    if (::lstat(src.c_str(), &at_src) != 0) return errno == ENOENT || errno == ENOTDIR;
    return !is_item(at_src, item);
}

}  // namespace

MovedItem moved_item_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev),           static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint32_t>(st.st_mode & S_IFMT), static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec),    static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::optional<MovedItem> moved_item_at(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return moved_item_of(st);
}

std::string moved_item_json(const MovedItem& item) {
    return "[" + std::to_string(item.device) + "," + std::to_string(item.inode) + "," + std::to_string(item.type) +
           "," + std::to_string(item.size) + "," + std::to_string(item.modified_s) + "," +
           std::to_string(item.modified_ns) + "]";
}

std::optional<MovedItem> read_moved_item(std::string_view text) {
    MovedItem item;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    auto next = [&](auto& value, char before) {
        if (at == end || *at != before) return false;
        auto [stop, ec] = std::from_chars(at + 1, end, value);
        at = stop;
        return ec == std::errc();
    };
    if (!next(item.device, '[') || !next(item.inode, ',') || !next(item.type, ',') || !next(item.size, ',') ||
        !next(item.modified_s, ',') || !next(item.modified_ns, ',') || at == end || *at != ']' || at + 1 != end)
        return std::nullopt;
    return item;
}

bool move_was_made(const std::string& src, const std::string& dst, const std::optional<MovedItem>& item) {
    struct stat at_dst {};
    if (::lstat(dst.c_str(), &at_dst) != 0) return false;
    if (!item) return renamed_from(src, at_dst, false);
    if (is_item(at_dst, *item)) return renamed_from(src, at_dst, true);
    return whole_copy_of(at_dst, *item) && original_gone(src, *item);
}

bool settle_move(const std::string& src, const std::string& dst, const std::optional<MovedItem>& item) {
    // A move across file systems cut short while it held the original set
    // aside: its copy is named only once the original was found unchanged,
    // so a whole copy at dst and the original, still unchanged, mean the
    // move was made but for removing it. Otherwise the original goes back
    // under its name and the move was not made; a copy it named before the
    // original changed holds no byte of the change and goes too.
    const std::string aside = platform::set_aside_path(src);
    struct stat set_aside {
    }, at_dst{};
    if (::lstat(aside.c_str(), &set_aside) == 0) {
        const bool copied =
            item && ::lstat(dst.c_str(), &at_dst) == 0 && !same_item(set_aside, at_dst) && whole_copy_of(at_dst, *item);
        const bool unchanged = item && is_item(set_aside, *item);
        if (copied && unchanged) return ::unlink(aside.c_str()) == 0;
        if (platform::put_back_set_aside(src) == 0 && copied) ::unlink(dst.c_str());
        return false;
    }
    return move_was_made(src, dst, item);
}

}  // namespace larkhold
