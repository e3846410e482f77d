#include "platform/fs_ops.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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
    struct stat st{};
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
    struct stat target{};
    if (::lstat(to.c_str(), &target) == 0) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    return 0;
}

}  // namespace

int replace_file_contents(const std::string& path, std::string_view data, mode_t mode) {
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
    // Make the rename itself durable; a failure here loses nothing written.
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return 0;
}

int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err == EEXIST) {
        // On a case-insensitive file system "a.txt" -> "A.txt" finds itself.
        // A second hard link of a file is another name, not such an alias:
        // rename() would quietly do nothing for it.
        struct stat a{}, b{};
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

int copy_file_no_replace(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st{};
    if (::fstat(in, &st) != 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    off_t remaining = st.st_size;
    bool use_copy_range = true;
    std::vector<char> buffer;
    while (remaining > 0 && err == 0) {
        if (use_copy_range) {
            ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(remaining), 0);
            if (n > 0) {
                remaining -= n;
                continue;
            }
            if (n == 0) break;  // the file shrank while copying
            if (errno == EINTR) continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                use_copy_range = false;
                continue;
            }
            err = errno;
            break;
        }
        if (buffer.empty()) buffer.resize(1 << 20);
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        if (!write_all(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) err = errno;
        remaining -= n;
    }
    if (err == 0) {
        ::fchmod(out, st.st_mode & 07777);  // the umask may have narrowed the mode at creation
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    if (::close(out) != 0 && err == 0) err = errno;
    ::close(in);
    if (err != 0) ::unlink(to.c_str());
    return err;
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
