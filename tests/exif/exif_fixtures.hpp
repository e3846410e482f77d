#pragma once
// EXIF test files written byte by byte: a TIFF structure with chosen fields,
// wrapped in each container the reader knows.
#include <cstdint>
#include <string>
#include <vector>

namespace larkhold::testing {

struct TiffField {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::string data;  // the value's bytes in the structure's byte order
};

// An ASCII field holding `text` and its terminating NUL.
TiffField ascii_field(std::uint16_t tag, const std::string& text);
// A field with one SHORT value (for non-text dates).
TiffField short_field(std::uint16_t tag, std::uint16_t value, bool little_endian);

struct TiffSpec {
    bool little_endian = true;
    std::vector<TiffField> ifd0;
    std::vector<TiffField> exif_ifd;  // gets a pointer from ifd0 when not empty
    std::vector<TiffField> ifd1;      // the thumbnail's IFD, when not empty
};

// The TIFF structure: header, IFD0, the Exif IFD, IFD1, values after each.
std::string tiff_block(const TiffSpec& spec);

std::string date_original_block(const std::string& date);  // DateTimeOriginal only
std::string date_time_block(const std::string& date);      // DateTime only

// Files carrying `tiff` as their EXIF data.
std::string jpeg_file(const std::string& tiff);  // APP1 after an APP0 segment
std::string png_file(const std::string& tiff);   // eXIf chunk after IHDR
std::string webp_file(const std::string& tiff);  // EXIF chunk after VP8X
// How a HEIF file keeps its "Exif" item: box versions, the item in the
// file's mdat or in the meta box's idat, in one extent or two out of order.
struct HeifLayout {
    std::uint8_t iloc_version = 0;  // 0, 1 or 2 (1 and 2 name the construction method)
    std::uint8_t infe_version = 2;  // 2 (16-bit item ids) or 3 (32-bit)
    bool in_idat = false;           // needs iloc_version 1 or 2
    bool two_extents = false;
};
std::string heif_file(const std::string& tiff, const HeifLayout& layout = {});
// A HEIF file whose item locations list `empty_items` other items first,
// each with 65,535 extents of no bytes: every field width is 0, so the Exif
// item is the rest of the file from its idat box.
std::string heif_file_with_empty_items(const std::string& tiff, std::uint32_t empty_items);
// A TIFF file is its own EXIF data.
inline std::string tiff_file(const std::string& tiff) { return tiff; }

}  // namespace larkhold::testing
