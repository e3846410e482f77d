#include "hasher/file_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larkhold {

std::optional<ReadOnlyFile> ReadOnlyFile::open(const std::string& path, Pattern pattern) {
    return open_at(AT_FDCWD, path.c_str(), pattern);
}

std::optional<ReadOnlyFile> ReadOnlyFile::open_at(int dir_fd, const char* name, Pattern pattern) {
    // O_NONBLOCK: opening a file replaced by a FIFO since the scan must not hang.
    int fd;
    do {
        fd = ::openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    // Only regular files have content to compare; a FIFO or device would read
    // as empty or never end.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Sequential doubles the read-ahead for whole-file reads; a sparse read of
    // one block must not pull in the read-ahead window around it. A file of
    // one page is read whole in one go either way.
    if (st.st_size > 4096)
        ::posix_fadvise(fd, 0, 0, pattern == Pattern::Sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
    return ReadOnlyFile(fd, {st.st_dev, st.st_ino, static_cast<std::uint64_t>(st.st_size), st.st_nlink});
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadOnlyFile::Feed ReadOnlyFile::feed(Sha256& sha, std::uint64_t offset, std::uint64_t end,
                                      std::span<unsigned char> buffer) const {
    while (offset < end) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - offset));
        ssize_t got = ::pread(fd_, buffer.data(), want, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            return Feed::Failed;
        }
        if (got == 0) return Feed::ReachedEof;
        sha.update(buffer.data(), static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return Feed::ReachedEnd;
}

std::optional<std::size_t> ReadOnlyFile::read_at(std::uint64_t offset, std::span<unsigned char> buffer) const {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        if (filled > 0 && offset + filled == identity_.size) break;  // the end, as far as the file's size says
        ssize_t got = ::pread(fd_, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(offset + filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::optional<std::string> hash_file(const std::string& path) {
    auto file = ReadOnlyFile::open(path, ReadOnlyFile::Pattern::Sequential);
    if (!file) return std::nullopt;
    std::vector<unsigned char> buffer(256 * 1024);
    Sha256 sha;
    if (file->feed(sha, 0, kToEndOfFile, buffer) == ReadOnlyFile::Feed::Failed) return std::nullopt;
    return digest_hex(sha.finish());
}

}  // namespace larkhold
