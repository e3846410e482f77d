/*
 * Reads folders in blocks of raw getdents64 records and turns these, and statx answers, into
 * entries and their metadata. A DirListing opens its folder once; next() and next_block() then
 * refill one buffer and hand out names that point into it, so the following read overwrites them.
 * An entry whose record carries no type comes out as unknown, and the caller can settle it with
 * stat_at on the listing's descriptor. The end of a folder and a failed read look alike: both
 * return false.
 */
#include "scanner/dir_listing.hpp"

#include <cstddef>
#include <mutex>

#include "lib/utf8.hpp"
#include "platform/mounts.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace larkhold {

namespace {

// DT_UNKNOWN stays apart from the devices, sockets and pipes under `other`: it means the type
// still has to be asked for.
EntryKind kind_of_dtype(unsigned char type) {
    switch (type) {
        case DT_REG: return EntryKind::file;
        case DT_DIR: return EntryKind::folder;
        case DT_LNK: return EntryKind::link;
        case DT_UNKNOWN: return EntryKind::unknown;
        default: return EntryKind::other;
    }
}

EntryKind kind_of_mode(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return EntryKind::file;
        case S_IFDIR: return EntryKind::folder;
        case S_IFLNK: return EntryKind::link;
        default: return EntryKind::other;
    }
}

// Whole seconds since 1970, fractions dropped; 0 before 1970.
std::int64_t seconds_since_epoch(const struct statx_timestamp& t) { return t.tv_sec < 0 ? 0 : t.tv_sec; }

}  // namespace

namespace {
constexpr std::size_t kListingBuffer = 32 * 1024;

// The head of one record that getdents64 writes; the NUL-terminated name
// follows it.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
};
}  // namespace

DirListing::DirListing(int parent_fd, const char* name, Links links, Mounts mounts) {
    // O_DIRECTORY makes opening anything but a folder fail, and O_NOFOLLOW does so for a link,
    // even one put in the folder's place after it was listed.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::follow ? 0 : O_NOFOLLOW);
    int fd = mounts == Mounts::any ? ::openat(parent_fd, name, flags) : open_on_same_mount(parent_fd, name, flags);
    // fd_ stays null, so both read calls return false before they touch the buffer, which is not
    // allocated either.
    if (fd < 0) return;
    fd_ = std::make_shared<const OwnedFd>(fd);
    buffer_ = std::make_unique_for_overwrite<char[]>(kListingBuffer);  // only what getdents64 fills is read
}

OwnedFd::~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

bool is_dot_or_dot_dot(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

DirListing::Entry entry_of(const LinuxDirent64* d) {
    // The name starts right after d_type, at byte 19 (8 + 8 + 2 + 1); sizeof would give 24 because
    // of padding.
    const char* name = reinterpret_cast<const char*>(d) + offsetof(LinuxDirent64, d_type) + 1;
    return {std::string_view(name), kind_of_dtype(d->d_type)};
}

}  // namespace

bool DirListing::next(Entry& out) {
    if (!fd_) return false;
    for (;;) {
        if (offset_ >= filled_) {
            long n = ::syscall(SYS_getdents64, fd_->get(), buffer_.get(), kListingBuffer);
            if (n <= 0) return false;
            filled_ = static_cast<std::size_t>(n);
            offset_ = 0;
        }
        auto* d = reinterpret_cast<const LinuxDirent64*>(buffer_.get() + offset_);
        offset_ += d->d_reclen;
        out = entry_of(d);
        if (!is_dot_or_dot_dot(out.name.data())) return true;
    }
}

bool DirListing::next_block(std::vector<Entry>& out) {
    out.clear();
    if (!fd_) return false;
    long n = ::syscall(SYS_getdents64, fd_->get(), buffer_.get(), kListingBuffer);
    if (n <= 0) return false;
    for (long at = 0; at < n;) {
        auto* d = reinterpret_cast<const LinuxDirent64*>(buffer_.get() + at);
        at += d->d_reclen;
        Entry e = entry_of(d);
        if (!is_dot_or_dot_dot(e.name.data())) out.push_back(e);
    }
    // True even when the block held only "." and "..", so an empty `out` alone does not mean the
    // end.
    return true;
}

std::optional<EntryStat> stat_at(int dir_fd, const char* name, bool follow_link) {
    struct statx sx {};
    int flags = kStatFlags | (follow_link ? 0 : AT_SYMLINK_NOFOLLOW);
    if (::statx(dir_fd, name, flags, kStatMask, &sx) != 0) return std::nullopt;
    return entry_stat_of(sx);
}

EntryStat entry_stat_of(const struct statx& sx) {
    EntryStat st;
    st.kind = kind_of_mode(sx.stx_mode);
    // stx_mask tells which fields were really filled in; a birth time the file system does not
    // keep becomes 0.
    st.data.size = (sx.stx_mask & STATX_SIZE) ? sx.stx_size : 0;
    st.data.modified = (sx.stx_mask & STATX_MTIME) ? seconds_since_epoch(sx.stx_mtime) : 0;
    st.data.created = (sx.stx_mask & STATX_BTIME) ? seconds_since_epoch(sx.stx_btime) : 0;
    return st;
}

std::string path_below(const std::string& parent, std::string_view name) {
    std::string path;
    path.reserve(parent.size() + 1 + name.size());
    path = parent;
    // Parent "/" and name "etc" give "/etc", while "/mnt" gives "/mnt/etc".
    if (path.empty() || path.back() != '/') path += '/';
    append_utf8_lossy(path, name);
    return path;
}

void raise_open_file_limit() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr rlim_t kEnough = 65536;
        struct rlimit lim {};
        if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < kEnough && lim.rlim_cur < lim.rlim_max) {
            // A hard limit of 4096 gives 4096, one of 1048576 gives 65536.
            lim.rlim_cur = lim.rlim_max < kEnough ? lim.rlim_max : kEnough;
            ::setrlimit(RLIMIT_NOFILE, &lim);
        }
    });
}

}  // namespace larkhold
