#pragma once
// Reading candidate files: read-only opens of regular files that never block
// on special files, positioned reads, and the kernel told how the file will
// be read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <sys/types.h>

#include "hasher/sha256.hpp"

namespace larkhold {

class ReadOnlyFile {
public:
    enum class Pattern { Sequential, Sparse };
    enum class Feed { ReachedEnd, ReachedEof, Failed };

    static std::optional<ReadOnlyFile> open(const std::string& path, Pattern pattern);
    // The same for `name` inside the folder open as `dir_fd`.
    static std::optional<ReadOnlyFile> open_at(int dir_fd, const char* name, Pattern pattern);

    // What the file was when it was opened.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        std::uint64_t size = 0;
        std::uint64_t links = 1;  // names the inode has (hard links)
    };
    const Identity& identity() const { return identity_; }
    ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(other.fd_), identity_(other.identity_) { other.fd_ = -1; }
    ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
    ~ReadOnlyFile();

    // Feeds the bytes from `offset` up to `end` into `sha`, or up to the end
    // of the file when that comes first (ReachedEof). `end` = UINT64_MAX reads
    // until a read returns nothing. Failed when any read fails.
    Feed feed(Sha256& sha, std::uint64_t offset, std::uint64_t end, std::span<unsigned char> buffer) const;

    // Fills `buffer` from `offset`, short only at the end of the file: the
    // number of bytes read, or nothing when a read fails. Once the reads
    // reach the size the file had when opened, no read is made to find the
    // end (a small file is read in one call).
    std::optional<std::size_t> read_at(std::uint64_t offset, std::span<unsigned char> buffer) const;

private:
    ReadOnlyFile(int fd, const Identity& identity) : fd_(fd), identity_(identity) {}
    int fd_;
    Identity identity_;
};

inline constexpr std::uint64_t kToEndOfFile = UINT64_MAX;

// The SHA-256 of the file's whole content as 64 hexadecimal digits, or
// nothing when it cannot be opened or a read fails.
std::optional<std::string> hash_file(const std::string& path);

}  // namespace larkhold
