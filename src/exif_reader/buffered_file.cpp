#include "exif_reader/buffered_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larkhold::exif {

namespace {

// pread until `len` bytes arrived, the file ended or an error came.
std::size_t pread_full(int fd, std::uint8_t* out, std::size_t len, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < len) {
        ssize_t n = ::pread(fd, out + got, len - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace

// Non-blocking, so that a FIFO listed among the images cannot hang the
// reader; it has no effect on regular files.
BufferedFile::BufferedFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

BufferedFile::~BufferedFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool BufferedFile::fill(std::uint64_t offset) {
    buffer_offset_ = offset;
    buffer_len_ = pread_full(fd_, buffer_.data(), buffer_.size(), offset);
    return buffer_len_ > 0;
}

bool BufferedFile::read(std::uint64_t offset, void* out, std::size_t len) {
    if (fd_ < 0) return false;
    if (len == 0) return true;
    if (offset > UINT64_MAX - len) return false;
    auto* dest = static_cast<std::uint8_t*>(out);
    const bool buffered = offset >= buffer_offset_ && offset + len <= buffer_offset_ + buffer_len_;
    if (!buffered) {
        if (len > buffer_.size()) return pread_full(fd_, dest, len, offset) == len;
        if (!fill(offset) || len > buffer_len_) return false;
    }
    std::memcpy(dest, buffer_.data() + (offset - buffer_offset_), len);
    return true;
}

std::uint64_t BufferedFile::size() {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace larkhold::exif
