#include "exif_reader/tiff_fields.hpp"

#include <array>

namespace larkhold::exif {

namespace {

// Bytes per value of each type; 0 for a type code that is not known.
std::uint64_t type_size(std::uint16_t type) {
    switch (static_cast<FieldType>(type)) {
        case FieldType::Byte:
        case FieldType::Ascii:
        case FieldType::SByte:
        case FieldType::Undefined: return 1;
        case FieldType::Short:
        case FieldType::SShort: return 2;
        case FieldType::Long:
        case FieldType::SLong:
        case FieldType::Float:
        case FieldType::Ifd: return 4;
        case FieldType::Rational:
        case FieldType::SRational:
        case FieldType::Double: return 8;
    }
    return 0;
}

// A field's value larger than this is taken as damage, not as a date.
constexpr std::uint64_t kMaxValueBytes = 1u << 20;

class TiffReader {
public:
    explicit TiffReader(const ExifBlock& block) : block_(block) {}

    // Reads the byte-order mark and the first IFD's offset.
    bool header(std::uint64_t& first_ifd) {
        std::array<std::uint8_t, 4> mark{};
        if (!block_.read(0, mark.data(), mark.size())) return false;
        if (mark[0] == 'I' && mark[1] == 'I') {
            little_ = true;
        } else if (!(mark[0] == 'M' && mark[1] == 'M')) {
            return false;
        }
        std::uint64_t magic = 0;
        return number(2, 2, magic) && magic == 42 && number(4, 4, first_ifd);
    }

    bool number(std::uint64_t offset, std::size_t width, std::uint64_t& out) const {
        std::array<std::uint8_t, 4> b{};
        if (!block_.read(offset, b.data(), width)) return false;
        out = 0;
        for (std::size_t i = 0; i < width; ++i) out |= std::uint64_t{b[little_ ? i : width - 1 - i]} << (8 * i);
        return true;
    }

    std::uint64_t decode32(const std::string& bytes) const {
        std::uint64_t out = 0;
        for (std::size_t i = 0; i < 4; ++i)
            out |= std::uint64_t{static_cast<std::uint8_t>(bytes[little_ ? i : 3 - i])} << (8 * i);
        return out;
    }

    // The entry for `tag` in the IFD at `ifd`: false when the IFD is damaged;
    // `entry` stays nullopt when the IFD has no such tag.
    bool find_entry(std::uint64_t ifd, std::uint16_t tag, std::optional<std::uint64_t>& entry) const {
        std::uint64_t count = 0;
        if (!number(ifd, 2, count)) return false;
        const std::uint64_t first = ifd + 2;
        if (first + count * 12 > block_.length()) return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t entry_tag = 0;
            if (!number(first + i * 12, 2, entry_tag)) return false;
            if (entry_tag == tag) {
                entry = first + i * 12;
                return true;
            }
        }
        return true;
    }

    // The value of the entry at `entry`; nullopt when it lies outside the block.
    std::optional<FieldValue> value(std::uint64_t entry) const {
        std::uint64_t type = 0, count = 0;
        if (!number(entry + 2, 2, type) || !number(entry + 4, 4, count)) return std::nullopt;
        FieldValue v{static_cast<std::uint16_t>(type), static_cast<std::uint32_t>(count), {}, little_};
        const std::uint64_t size = type_size(v.type) * count;
        if (size == 0) return v;
        if (size > kMaxValueBytes) return std::nullopt;
        std::uint64_t where = entry + 8;  // values of up to four bytes sit in the entry itself
        if (size > 4 && !number(entry + 8, 4, where)) return std::nullopt;
        v.bytes.resize(size);
        if (!block_.read(where, v.bytes.data(), size)) return std::nullopt;
        return v;
    }

private:
    const ExifBlock& block_;
    bool little_ = false;
};

}  // namespace

std::optional<FieldValue> find_capture_date_field(const ExifBlock& block) {
    TiffReader tiff(block);
    std::uint64_t ifd0 = 0;
    std::optional<std::uint64_t> exif_pointer, date_time;
    if (!tiff.header(ifd0) || !tiff.find_entry(ifd0, kTagExifIfdPointer, exif_pointer)) return std::nullopt;
    if (exif_pointer) {
        auto pointer = tiff.value(*exif_pointer);
        std::optional<std::uint64_t> original;
        if (!pointer || pointer->bytes.size() != 4 ||
            !tiff.find_entry(tiff.decode32(pointer->bytes), kTagDateTimeOriginal, original))
            return std::nullopt;
        if (original) return tiff.value(*original);
    }
    if (!tiff.find_entry(ifd0, kTagDateTime, date_time) || !date_time) return std::nullopt;
    return tiff.value(*date_time);
}

}  // namespace larkhold::exif
