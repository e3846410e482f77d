#include "platform/fs_ops.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larkhold::platform {

std::string os_error_text(int err) {
    if (err == kChangedWhileMoving) return "the file changed while it was being moved, so it stays where it was";
    if (err == kKeptAside)
        return "the file changed while it was being moved, and a new file took its name meanwhile: the changed one "
               "is kept in the same folder under a hidden name ending in \".larkhold-moving\"";
    char buf[256];
    const char* msg = strerror_r(err, buf, sizeof buf);  // GNU variant
    std::string text = msg ? msg : "Unknown error";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.pop_back();
    return text + " (os error " + std::to_string(err) + ")";
}

namespace {

bool same_item(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The folder part of `path` ("." for a bare name, "/" for the root's items).
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder's entries (a new name, a removed one) durable; a failure
// loses nothing already written.
void sync_folder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// `path` with every symbolic link at its end followed (links in the folders
// above are the system's to follow). A dangling link gives its target; a
// chain longer than the system allows gives the last link reached.
std::string follow_links(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : folder_of(path) + "/" + target;
    }
    return path;
}

// Creates ".NAME.tmp-PID-N" beside `path`, used by no one else; -1 with
// errno set on failure.
int create_temporary_beside(const std::string& path, mode_t mode, std::string& temp_path) {
    static std::atomic<unsigned> counter{0};
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = dir + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// For file systems that refuse RENAME_NOREPLACE: a hard link cannot replace
// anything, so link-then-unlink keeps the guarantee for files; folders (and
// file systems without links) fall back to a check just before the rename.
int rename_without_noreplace_flag(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            int err = errno;
            ::unlink(to.c_str());
            return err;
        }
        if (errno == EEXIST) return EEXIST;
    }
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    return 0;
}

}  // namespace

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // no progress: never spin on it
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

PreparedReplacement::~PreparedReplacement() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : path_(std::move(other.path_)), temp_(std::exchange(other.temp_, {})) {}

PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&& other) noexcept {
    std::swap(path_, other.path_);
    std::swap(temp_, other.temp_);
    return *this;
}

int PreparedReplacement::prepare(const std::string& link_or_path, std::string_view data, mode_t mode) {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    // A link stays a link: the file it leads to gets the new content.
    path_ = follow_links(link_or_path);
    std::string temp;
    int fd = create_temporary_beside(path_, mode, temp);
    if (fd < 0) return errno;
    bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        return err;
    }
    temp_ = std::move(temp);
    return 0;
}

int PreparedReplacement::commit() {
    if (temp_.empty()) return EINVAL;
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return errno;
    temp_.clear();
    sync_folder_of(path_);  // the rename itself
    return 0;
}

int replace_file_contents(const std::string& link_or_path, std::string_view data, mode_t mode) {
    PreparedReplacement replacement;
    if (int err = replacement.prepare(link_or_path, data, mode)) return err;
    return replacement.commit();
}

namespace {

// Removes the temporaries ".NAME.tmp-PID-N" of `path` for which
// `stale(PID)` holds.
template <class Stale>
void remove_temporaries_if(const std::string& path, Stale stale) {
    const auto slash = path.rfind('/');
    const std::string folder = folder_of(path);
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view name(e->d_name);
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        pid_t pid = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-') continue;
        if (stale(pid)) found.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto& name : found) ::unlink((folder + "/" + name).c_str());
}

}  // namespace

void remove_stale_temporaries(const std::string& path) {
    // Stale when process PID is gone, or is this one (the caller is not
    // writing `path` now).
    remove_temporaries_if(path, [](pid_t pid) { return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH); });
}

void remove_all_temporaries(const std::string& path) {
    remove_temporaries_if(path, [](pid_t) { return true; });
}

void sync_folder_of(const std::string& path) { sync_folder(folder_of(path)); }

int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err == EEXIST) {
        // On a case-insensitive file system "a.txt" -> "A.txt" finds itself.
        // A second hard link of a file is another name, not such an alias:
        // rename() would quietly do nothing for it.
        struct stat a {
        }, b{};
        if (from != to && ::lstat(from.c_str(), &a) == 0 && ::lstat(to.c_str(), &b) == 0 && same_item(a, b) &&
            (S_ISDIR(a.st_mode) || a.st_nlink == 1)) {
            if (::rename(from.c_str(), to.c_str()) == 0) return 0;
            return errno;
        }
        return EEXIST;
    }
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) return rename_without_noreplace_flag(from, to);
    return err;
}

namespace {

// The file's bytes from `in` to `out`: a clone of its blocks where the file
// system shares them (nothing is copied), else the kernel's copy, else a
// read and write loop through one buffer per thread.
int copy_contents(int in, int out, off_t size) {
    if (::ioctl(out, FICLONE, in) == 0) return 0;
    off_t remaining = size;
    while (remaining > 0) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(remaining), 0);
        if (n > 0) {
            remaining -= n;
            continue;
        }
        if (n == 0) return 0;  // the file shrank while copying
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
        return errno;
    }
    if (remaining <= 0) return 0;
    thread_local std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (!write_all(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return errno;
    }
}

// A new file in `folder` that has no name yet (it vanishes if the process
// dies before it is named), or, where the file system cannot make one, a
// hidden temporary name in `folder` in `temp_path`. -1 with errno on failure.
int create_unnamed_in(const std::string& folder, const std::string& name, mode_t mode, std::string& temp_path) {
    temp_path.clear();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    return create_temporary_beside(folder + "/" + name, mode, temp_path);
}

// Gives the copy in `fd` (unnamed, or at `temp_path`) the name `to`, never
// replacing anything there (EEXIST then).
int name_copy(int fd, const std::string& temp_path, const std::string& to) {
    if (!temp_path.empty()) return rename_no_replace(temp_path, to);
    const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc_path.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return errno;
    // Without /proc only the privileged form can name the file.
    if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
}

}  // namespace

namespace {

// A regular file opened to be copied, as it stood when it was opened.
struct CopySource {
    int fd = -1;
    struct stat at_open {};

    CopySource() = default;
    CopySource(const CopySource&) = delete;
    CopySource& operator=(const CopySource&) = delete;
    ~CopySource() {
        if (fd >= 0) ::close(fd);
    }

    // Opens `from` (through a link at its end unless `flags` holds
    // O_NOFOLLOW); anything but a regular file is refused.
    int open(const std::string& from, int flags) {
        // Non-blocking, so that a FIFO found where a file was cannot hang
        // the copy before the check below refuses it; no effect on files.
        fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
        if (fd < 0) return errno;
        if (::fstat(fd, &at_open) != 0) return errno;
        if (!S_ISREG(at_open.st_mode)) return S_ISDIR(at_open.st_mode) ? EISDIR : EINVAL;
        return 0;
    }
};

// A copy made under no name (or a hidden temporary one where the file
// system cannot do that) in the target's folder, and named only when it is
// whole and on disk: neither a failure nor a crash leaves a partial file
// under the final name. Until it is named, dropping it leaves nothing.
class PendingCopy {
public:
    PendingCopy() = default;
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;
    ~PendingCopy() {
        if (fd_ >= 0) ::close(fd_);
        if (!named_ && !temp_.empty()) ::unlink(temp_.c_str());
    }

    // Writes the bytes of `source` and its mode and times, and flushes them.
    int fill(const std::string& from, const CopySource& source, const std::string& to) {
        const struct stat& st = source.at_open;
        const auto slash = to.rfind('/');
        folder_ = folder_of(to);
        fd_ = create_unnamed_in(folder_, slash == std::string::npos ? to : to.substr(slash + 1), st.st_mode & 07777,
                                temp_);
        if (fd_ < 0) return errno;
        if (int err = copy_contents(source.fd, fd_, st.st_size)) return err;
        if (auto& hook = fs_test_hooks().copy_written) hook(from);
        ::fchmod(fd_, st.st_mode & 07777);  // the umask may have narrowed the mode at creation
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd_, times);
        return ::fsync(fd_) == 0 ? 0 : errno;
    }

    // Names the copy `to` without replacing anything there (EEXIST then),
    // durably, before anything removes an original.
    int name(const std::string& to) {
        if (int err = name_copy(fd_, temp_, to)) return err;
        named_ = true;
        sync_folder(folder_);
        if (auto& hook = fs_test_hooks().copy_named) hook();
        return 0;
    }

    // Takes the name `to` away again, while it still names this copy.
    void unname(const std::string& to) {
        struct stat mine {
        }, there{};
        if (::fstat(fd_, &mine) == 0 && ::lstat(to.c_str(), &there) == 0 && same_item(mine, there))
            ::unlink(to.c_str());
    }

private:
    int fd_ = -1;
    std::string temp_;
    std::string folder_;
    bool named_ = false;
};

// A name is taken by anything there, a dangling link included. Checked
// before any byte is copied; naming the copy checks again, without a gap.
bool name_taken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The content of a file as stat() tells it: unchanged while it is the same
// file of the same size, modified and changed at the same moments.
bool same_content(const struct stat& a, const struct stat& b) {
    return same_item(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The same, but for the change time, which the rename that set the file
// aside moved on.
bool same_content_but_renamed(const struct stat& before, const struct stat& after) {
    return same_item(before, after) && before.st_size == after.st_size &&
           before.st_mtim.tv_sec == after.st_mtim.tv_sec && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

}  // namespace

int copy_file_no_replace(const std::string& from, const std::string& to) {
    CopySource source;
    if (int err = source.open(from, 0)) return err;
    if (name_taken(to)) return EEXIST;
    PendingCopy copy;
    if (int err = copy.fill(from, source, to)) return err;
    return copy.name(to);
}

std::string set_aside_path(const std::string& path) {
    constexpr std::string_view kSuffix = ".larkhold-moving";
    constexpr std::size_t kNameMax = 255;
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() + 1 + kSuffix.size() > kNameMax) name.resize(kNameMax - 1 - kSuffix.size());
    return dir + "." + name + std::string(kSuffix);
}

int put_back_set_aside(const std::string& path) { return rename_no_replace(set_aside_path(path), path); }

int move_by_copy(const std::string& from, const std::string& to) {
    CopySource source;
    if (int err = source.open(from, O_NOFOLLOW)) return err;
    if (name_taken(to)) return EEXIST;
    PendingCopy copy;
    if (int err = copy.fill(from, source, to)) return err;
    // Written to while it was copied: the copy may be torn, and the new
    // bytes are in the original alone. The unnamed copy goes.
    struct stat copied {};
    if (::fstat(source.fd, &copied) != 0) return errno;
    if (!same_content(source.at_open, copied)) return kChangedWhileMoving;
    // The original is taken from its name with one rename, so that no save
    // can land on it unseen between the check and the removal: a program
    // that saves now writes a new file under the name, which stays.
    if (auto& hook = fs_test_hooks().setting_aside) hook(from);
    const std::string aside = set_aside_path(from);
    if (int err = rename_no_replace(from, aside)) return err;
    auto put_back = [&](int err) {
        if (rename_no_replace(aside, from) != 0) return kKeptAside;
        return err;
    };
    struct stat set_aside {};
    if (::lstat(aside.c_str(), &set_aside) != 0 || !same_content_but_renamed(copied, set_aside))
        return put_back(kChangedWhileMoving);
    if (int err = copy.name(to)) return put_back(err);
    if (::unlink(aside.c_str()) != 0) {
        const int err = errno;
        copy.unname(to);
        return put_back(err);
    }
    return 0;
}

FsTestHooks& fs_test_hooks() {
    static FsTestHooks hooks;
    return hooks;
}

int move_no_replace(const std::string& from, const std::string& to) {
    int err = rename_no_replace(from, to);
    if (err != EXDEV) return err;
    return move_by_copy(from, to);
}

}  // namespace larkhold::platform
