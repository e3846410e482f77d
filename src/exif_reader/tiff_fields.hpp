#pragma once
// Looks fields up in the IFDs of an EXIF block: only the primary image's
// first IFD and its Exif sub-IFD are read, never the thumbnail's.
#include <cstdint>
#include <optional>
#include <string>

#include "exif_reader/exif_block.hpp"

namespace larkhold::exif {

enum class FieldType : std::uint16_t {
    Byte = 1,
    Ascii = 2,
    Short = 3,
    Long = 4,
    Rational = 5,
    SByte = 6,
    Undefined = 7,
    SShort = 8,
    SLong = 9,
    SRational = 10,
    Float = 11,
    Double = 12,
    Ifd = 13,
};

// One field's value as stored: its type code, count and raw bytes (empty
// for a type code not listed above, whose size is unknown).
struct FieldValue {
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::string bytes;
    bool little_endian = false;
};

inline constexpr std::uint16_t kTagDateTime = 0x0132;          // first IFD
inline constexpr std::uint16_t kTagExifIfdPointer = 0x8769;    // first IFD
inline constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;  // Exif sub-IFD

// The primary image's DateTimeOriginal field, or else its DateTime field;
// nullopt when it has neither or the block is damaged.
std::optional<FieldValue> find_capture_date_field(const ExifBlock& block);

}  // namespace larkhold::exif
