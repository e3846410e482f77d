#pragma once
// A file opened for reading through one 8 KiB buffer. The EXIF reader asks
// for a few bytes at a time, mostly near the start of the file, so nearly
// every image costs one open, one read and one close.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace larkhold::exif {

class BufferedFile {
public:
    static constexpr std::size_t kBufferSize = 8192;

    explicit BufferedFile(const std::string& path);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    bool is_open() const { return fd_ >= 0; }

    // Copies `len` bytes from file offset `offset`; false when the file ends
    // before them or reading fails.
    bool read(std::uint64_t offset, void* out, std::size_t len);

    // The file's size in bytes (0 when it cannot be found out).
    std::uint64_t size();

private:
    bool fill(std::uint64_t offset);

    int fd_ = -1;
    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::uint64_t buffer_offset_ = 0;
    std::size_t buffer_len_ = 0;
};

}  // namespace larkhold::exif
