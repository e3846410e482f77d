#pragma once
// Finds where a file keeps its EXIF data: the TIFF structure (byte-order
// mark, IFD offsets relative to its start) that JPEG (APP1 "Exif"), PNG
// (eXIf chunk), WebP (EXIF chunk) and HEIF (the "Exif" item) wrap and that a
// TIFF file simply is. Only the container's headers are read.
#include <cstdint>
#include <optional>
#include <string>

#include "exif_reader/buffered_file.hpp"

namespace larkhold::exif {

// The TIFF structure's place in the file, or its bytes when the container
// splits it into pieces (HEIF items of several extents).
class ExifBlock {
public:
    static ExifBlock in_file(BufferedFile& file, std::uint64_t offset, std::uint64_t length) {
        return ExifBlock(&file, offset, length, {});
    }
    static ExifBlock in_memory(std::string bytes) {
        const auto length = bytes.size();
        return ExifBlock(nullptr, 0, length, std::move(bytes));
    }

    std::uint64_t length() const { return length_; }
    // The part from `from` (at most length()) to the end.
    ExifBlock tail(std::uint64_t from) const;

    // Copies `len` bytes at `offset` from the block's start; false when they
    // do not lie wholly inside the block.
    bool read(std::uint64_t offset, void* out, std::size_t len) const;

private:
    ExifBlock(BufferedFile* file, std::uint64_t offset, std::uint64_t length, std::string bytes)
        : file_(file), offset_(offset), length_(length), bytes_(std::move(bytes)) {}

    BufferedFile* file_;
    std::uint64_t offset_;
    std::uint64_t length_;
    std::string bytes_;
};

// The file's EXIF block; nullopt for a file type not known here, a file
// without EXIF data or a damaged container.
std::optional<ExifBlock> locate_exif_block(BufferedFile& file);

}  // namespace larkhold::exif
