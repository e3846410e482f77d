#pragma once
// Reading folders relative to an open folder: every entry is opened and
// queried through its parent's descriptor, so no path is resolved again
// and a folder renamed or replaced mid-walk cannot redirect the walk.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "scanner/classify.hpp"

namespace larkhold {

enum class EntryKind { file, folder, link, other, unknown };

// A descriptor closed when the last holder lets go of it.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd();
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// One open folder, read with getdents64 into a buffer of its own.
class DirListing {
public:
    struct Entry {
        std::string_view name;  // raw bytes; name.data() is NUL-terminated
        EntryKind kind;         // from the listing; `unknown` when it does not say
    };

    // Whether a link to a folder is entered or opening it fails.
    enum class Links { follow, refuse };
    // Whether the folder may lie on another mounted file system than its
    // parent; a walk stays on the drive it started on.
    enum class Mounts { any, same_as_parent };

    // Opens `name` inside the folder `parent_fd` (AT_FDCWD: relative to the
    // working folder, or an absolute path).
    DirListing(int parent_fd, const char* name, Links links, Mounts mounts);
    DirListing(const DirListing&) = delete;
    DirListing& operator=(const DirListing&) = delete;

    bool is_open() const { return fd_ != nullptr; }
    int fd() const { return fd_ ? fd_->get() : -1; }
    // The descriptor, for opening subfolders after this listing is gone.
    std::shared_ptr<const OwnedFd> shared_fd() const { return fd_; }
    // The next entry other than "." and ".."; false at the end or on error.
    // The entry is valid until the next call.
    bool next(Entry& out);
    // Replaces `out` with the entries of the next read of the listing, "."
    // and ".." left out; false at the end or on error. A read usually holds
    // all of a small folder, but the kernel may end one early: a pending
    // io_uring completion of this thread (a read-ahead answered by a kernel
    // worker) stops it after the first entry. The entries are valid until
    // the next read. Not to be mixed with next().
    bool next_block(std::vector<Entry>& out);

private:
    std::shared_ptr<const OwnedFd> fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
    std::size_t offset_ = 0;
};

struct EntryStat {
    EntryKind kind = EntryKind::unknown;
    ListedData data;
};

// One metadata query for `name` inside `dir_fd` (size, last-write and birth
// time); `follow_link` queries a link's target instead of the link.
std::optional<EntryStat> stat_at(int dir_fd, const char* name, bool follow_link);
// What stat_at asks statx for, and how it reads the answer (for queries
// made another way).
inline constexpr int kStatFlags = AT_STATX_DONT_SYNC;  // cached attributes of network files will do
inline constexpr unsigned kStatMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
EntryStat entry_stat_of(const struct statx& sx);

// The path of an entry as UTF-8 text: the parent's path, "/" (unless the
// parent ends with one) and the name, invalid bytes of the name replaced.
std::string path_below(const std::string& parent, std::string_view name);

// Raises the soft limit on open files (to 65536, within the hard limit):
// walks hold a descriptor for each folder whose subfolders are still to be
// opened.
void raise_open_file_limit();

}  // namespace larkhold
