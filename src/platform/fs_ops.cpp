#include "platform/fs_ops.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larkhold::platform {

std::string os_error_text(int err) {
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

int replace_file_contents(const std::string& link_or_path, std::string_view data, mode_t mode) {
    // A link stays a link: the file it leads to gets the new content.
    const std::string path = follow_links(link_or_path);
    std::string temp;
    int fd = create_temporary_beside(path, mode, temp);
    if (fd < 0) return errno;
    bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        return err;
    }
    sync_folder_of(path);  // the rename itself
    return 0;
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

int copy_file_no_replace(const std::string& from, const std::string& to) {
    // Non-blocking, so that a FIFO found where a file was cannot hang the
    // copy before the check below refuses it; no effect on regular files.
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    // A taken name fails before any byte is copied; naming the copy checks
    // again, without a gap.
    struct stat taken {};
    if (::lstat(to.c_str(), &taken) == 0) {
        ::close(in);
        return EEXIST;
    }
    // The copy is made under no name (or a temporary one) and named only
    // when it is whole and on disk: a crash never leaves a partial file
    // under the final name.
    const std::string folder = folder_of(to);
    std::string temp;
    const auto slash = to.rfind('/');
    int out =
        create_unnamed_in(folder, slash == std::string::npos ? to : to.substr(slash + 1), st.st_mode & 07777, temp);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    int err = copy_contents(in, out, st.st_size);
    ::close(in);
    if (err == 0) {
        ::fchmod(out, st.st_mode & 07777);  // the umask may have narrowed the mode at creation
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        if (::fsync(out) != 0) err = errno;
    }
    if (err == 0) err = name_copy(out, temp, to);
    if (::close(out) != 0 && err == 0) err = errno;
    if (err != 0) {
        if (!temp.empty()) ::unlink(temp.c_str());
        return err;
    }
    sync_folder(folder);  // the new name, before a move removes the source
    if (auto& hook = fs_test_hooks().copy_named) hook();
    return 0;
}

FsTestHooks& fs_test_hooks() {
    static FsTestHooks hooks;
    return hooks;
}

int move_no_replace(const std::string& from, const std::string& to) {
    int err = rename_no_replace(from, to);
    if (err != EXDEV) return err;
    err = copy_file_no_replace(from, to);
    if (err != 0) return err;
    if (::unlink(from.c_str()) != 0) {
        err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

}  // namespace larkhold::platform
