/*
 * Finds the EXIF data inside an image and hands it back as a block that starts at the TIFF header,
 * whatever the container. The first bytes of the file choose between plain TIFF, JPEG, PNG, WebP
 * and HEIF, and a walker for that format steps from segment, chunk or box to the next until it
 * meets the EXIF data. The block is normally a window onto the file, read on demand through the
 * same BufferedFile; a HEIF item split into several extents is joined in memory instead. A failed
 * read or a malformed structure ends the search with no block.
 */
#include "exif_reader/exif_block.hpp"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace larkhold::exif {

using namespace std::string_view_literals;

// `from` must not exceed the block's length, or the subtraction would wrap. The callers here check
// that first, by matching a whole header or by comparing the offset with the length.
ExifBlock ExifBlock::tail(std::uint64_t from) const {
    if (!file_) return in_memory(bytes_.substr(from));
    return ExifBlock(file_, offset_ + from, length_ - from, {});
}

bool ExifBlock::read(std::uint64_t offset, void* out, std::size_t len) const {
    // Compared in two steps so that offset + len cannot overflow. In a block of 100 bytes, a read
    // of 4 at offset 98 fails because 4 > 100 - 98.
    if (offset > length_ || len > length_ - offset) return false;
    if (!file_) {
        std::memcpy(out, bytes_.data() + offset, len);
        return true;
    }
    return file_->read(offset_ + offset, out, len);
}

namespace {

// Big- and little-endian numbers read from the file.
bool read_be(BufferedFile& f, std::uint64_t offset, std::size_t width, std::uint64_t& out) {
    std::array<std::uint8_t, 8> b{};
    // Widths above 8 do not fit the result. They can occur, because the item-location box gives
    // its field widths as 4-bit numbers, up to 15.
    if (width > b.size() || !f.read(offset, b.data(), width)) return false;
    out = 0;
    // The first byte ends up highest: 00 10 gives 16.
    for (std::size_t i = 0; i < width; ++i) out = (out << 8) | b[i];
    return true;
}

bool read_le32(BufferedFile& f, std::uint64_t offset, std::uint64_t& out) {
    std::array<std::uint8_t, 4> b{};
    if (!f.read(offset, b.data(), b.size())) return false;
    // Widened before shifting, as a top byte of 0x80 or more shifted by 24 would not fit an int.
    out = std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 | std::uint64_t{b[3]} << 24;
    return true;
}

bool read_tag(BufferedFile& f, std::uint64_t offset, std::array<char, 4>& tag) {
    return f.read(offset, tag.data(), tag.size());
}

bool is_tag(const std::array<char, 4>& tag, std::string_view name) {
    return std::string_view(tag.data(), tag.size()) == name;
}

// The length is given because a view made from the bare literal would stop at the first NUL and
// hold four characters.
constexpr std::string_view kExifHeader{"Exif\0\0", 6};

// The length is checked first, so a short segment cannot match with the help of bytes that follow
// it.
bool starts_with_exif_header(BufferedFile& f, std::uint64_t offset, std::uint64_t length) {
    std::array<char, 6> head{};
    return length >= head.size() && f.read(offset, head.data(), head.size()) &&
           std::string_view(head.data(), head.size()) == kExifHeader;
}

// JPEG: the first APP1 segment that begins with "Exif\0\0", before the scan.
std::optional<ExifBlock> locate_in_jpeg(BufferedFile& f) {
    // Starts after the two-byte start-of-image marker.
    std::uint64_t pos = 2;
    for (;;) {
        std::uint8_t byte = 0;
        if (!f.read(pos, &byte, 1) || byte != 0xFF) return std::nullopt;
        while (byte == 0xFF) {  // fill bytes before the marker
            if (!f.read(++pos, &byte, 1)) return std::nullopt;
        }
        const std::uint8_t marker = byte;
        ++pos;
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;           // scan data or end: no EXIF
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        std::uint64_t length = 0;
        if (!read_be(f, pos, 2, length) || length < 2) return std::nullopt;
        // The length field counts its own two bytes: a value of 16 means 14 bytes of data, with
        // the next marker right behind them.
        const std::uint64_t data = pos + 2;
        const std::uint64_t data_length = length - 2;
        // Other metadata, such as XMP, also travels in APP1 segments, so the marker alone does not
        // decide; a segment without the header is stepped over.
        if (marker == 0xE1 && starts_with_exif_header(f, data, data_length))
            return ExifBlock::in_file(f, data, data_length).tail(kExifHeader.size());
        pos = data + data_length;
    }
}

// PNG: the eXIf chunk, anywhere before IEND.
std::optional<ExifBlock> locate_in_png(BufferedFile& f) {
    // Starts after the 8-byte signature. An IHDR chunk there, with 13 bytes of data, puts the next
    // chunk at 8 + 12 + 13 = 33.
    std::uint64_t pos = 8;
    for (;;) {
        std::uint64_t length = 0;
        std::array<char, 4> type{};
        if (!read_be(f, pos, 4, length) || !read_tag(f, pos + 4, type)) return std::nullopt;
        if (is_tag(type, "eXIf")) return ExifBlock::in_file(f, pos + 8, length);
        if (is_tag(type, "IEND")) return std::nullopt;
        pos += 12 + length;  // length, type, data, CRC
    }
}

// WebP: the RIFF chunk "EXIF". Some writers put a JPEG-style "Exif\0\0"
// before the TIFF structure; it is skipped.
std::optional<ExifBlock> locate_in_webp(BufferedFile& f) {
    std::uint64_t riff_size = 0;
    if (!read_le32(f, 4, riff_size)) return std::nullopt;
    // The RIFF size counts from byte 8, after the "RIFF" tag and the size itself; the chunks start
    // at 12, after "WEBP".
    const std::uint64_t end = 8 + riff_size;
    std::uint64_t pos = 12;
    while (pos + 8 <= end) {
        std::array<char, 4> type{};
        std::uint64_t length = 0;
        if (!read_tag(f, pos, type) || !read_le32(f, pos + 4, length)) return std::nullopt;
        const std::uint64_t data = pos + 8;
        if (is_tag(type, "EXIF")) {
            auto chunk = ExifBlock::in_file(f, data, length);
            return starts_with_exif_header(f, data, length) ? chunk.tail(kExifHeader.size()) : chunk;
        }
        pos = data + length + (length & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

// --- HEIF (ISO base media file format) ---

struct Box {
    std::array<char, 4> type{};
    std::uint64_t body = 0;  // first byte after the header
    std::uint64_t end = 0;   // first byte after the box
};

// The box whose header starts at `pos`, inside a parent that ends at `limit`.
bool read_box(BufferedFile& f, std::uint64_t pos, std::uint64_t limit, Box& box) {
    std::uint64_t size = 0;
    if (pos + 8 > limit || !read_be(f, pos, 4, size) || !read_tag(f, pos + 4, box.type)) return false;
    box.body = pos + 8;
    if (size == 1) {  // 64-bit size follows the type
        if (!read_be(f, pos + 8, 8, size)) return false;
        box.body = pos + 16;
    } else if (size == 0) {  // runs to the end of the parent
        size = limit - pos;
    }
    // A box must hold at least its own header and end within its parent. The lower bound also
    // guarantees that for_each_box moves forward on every step.
    if (size < box.body - pos || size > limit - pos) return false;
    box.end = pos + size;
    return true;
}

// Calls `visit(box)` for each child box in [begin, end) until it answers false.
template <class Visit>
bool for_each_box(BufferedFile& f, std::uint64_t begin, std::uint64_t end, Visit visit) {
    Box box;
    for (std::uint64_t pos = begin; pos < end; pos = box.end) {
        // A broken box ends the walk, as its end is unknown. The callers ignore the result and
        // work with whatever was found before it.
        if (!read_box(f, pos, end, box)) return false;
        if (!visit(box)) return true;
    }
    return true;
}

bool is_heif_brand(std::string_view brand) {
    static constexpr std::array<std::string_view, 10> kBrands = {"mif1", "msf1", "heic", "heix", "heim",
                                                                 "heis", "hevc", "hevx", "avif", "avis"};
    for (auto b : kBrands)
        if (brand == b) return true;
    return false;
}

// The first step is 8 bytes to pass over the minor version: with the body at 8, brands are read at
// 8, 16, 20 and so on.
bool has_heif_brand(BufferedFile& f, const Box& ftyp) {
    // major brand, minor version, then the compatible brands
    for (std::uint64_t pos = ftyp.body; pos + 4 <= ftyp.end; pos += pos == ftyp.body ? 8 : 4) {
        std::array<char, 4> brand{};
        if (!read_tag(f, pos, brand)) return false;
        if (is_heif_brand(std::string_view(brand.data(), brand.size()))) return true;
    }
    return false;
}

// The id of the item of type "Exif" in the item-information box.
std::optional<std::uint64_t> exif_item_id(BufferedFile& f, const Box& iinf) {
    std::uint64_t version = 0;
    if (!read_be(f, iinf.body, 1, version)) return std::nullopt;
    // Version and flags take 4 bytes, then comes the entry count, 2 bytes wide in version 0 and 4
    // otherwise. The count is not needed, since the walk is bounded by the end of the box.
    const std::uint64_t entries = iinf.body + 4 + (version == 0 ? 2 : 4);
    std::optional<std::uint64_t> found;
    for_each_box(f, entries, iinf.end, [&](const Box& infe) {
        if (!is_tag(infe.type, "infe")) return true;
        std::uint64_t infe_version = 0;
        // Entries before version 2 carry no four-character item type, so they cannot be matched
        // and are passed over.
        if (!read_be(f, infe.body, 1, infe_version) || infe_version < 2) return true;
        const std::size_t id_width = infe_version == 2 ? 2 : 4;
        std::uint64_t id = 0;
        std::array<char, 4> item_type{};
        // After version and flags come the id, a 2-byte protection index and the type. With a
        // 2-byte id the type is thus at body + 8.
        if (!read_be(f, infe.body + 4, id_width, id) || !read_tag(f, infe.body + 4 + id_width + 2, item_type))
            return true;
        if (is_tag(item_type, "Exif")) {
            found = id;
            return false;
        }
        return true;
    });
    return found;
}

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// Where an item's bytes lie. Method 0 counts offsets from the start of the file, method 1 from the
// body of the idat box.
struct ItemLocation {
    std::uint64_t construction_method = 0;
    std::vector<Extent> extents;  // offsets already include the base offset
};

// The extents of one item in the item-location box.
std::optional<ItemLocation> locate_item(BufferedFile& f, const Box& iloc, std::uint64_t wanted) {
    std::uint64_t version = 0, sizes = 0;
    if (!read_be(f, iloc.body, 1, version) || version > 2 || !read_be(f, iloc.body + 4, 2, sizes)) return std::nullopt;
    // Four widths packed in 16 bits: 0x4400 means 4-byte offsets, 4-byte lengths and no base
    // offset. The lowest four bits are an index width from version 1 on and are ignored in version
    // 0.
    const std::size_t offset_size = (sizes >> 12) & 0xF, length_size = (sizes >> 8) & 0xF;
    const std::size_t base_offset_size = (sizes >> 4) & 0xF;
    const std::size_t index_size = version >= 1 ? sizes & 0xF : 0;
    const std::size_t id_width = version == 2 ? 4 : 2;
    std::uint64_t pos = iloc.body + 6;
    std::uint64_t item_count = 0;
    if (!read_be(f, pos, id_width, item_count)) return std::nullopt;
    pos += id_width;
    // Reads a field of `width` bytes (0 = absent, value 0) and advances.
    auto field = [&](std::size_t width, std::uint64_t& out) {
        out = 0;
        if (width == 0) return true;
        // Every field has to lie inside the box, so an exaggerated item count fails here once the
        // box is used up.
        if (pos + width > iloc.end || !read_be(f, pos, width, out)) return false;
        pos += width;
        return true;
    };
    const std::uint64_t extent_width = index_size + offset_size + length_size;
    for (std::uint64_t i = 0; i < item_count; ++i) {
        std::uint64_t id = 0, method = 0, data_reference = 0, base = 0, extent_count = 0;
        if (!field(id_width, id)) return std::nullopt;
        if (version >= 1 && !field(2, method)) return std::nullopt;
        if (!field(2, data_reference) || !field(base_offset_size, base) || !field(2, extent_count)) return std::nullopt;
        if (id != wanted) {
            // Stepped over whole: extents whose fields are all absent take no
            // bytes, so one by one a small box could hold billions of them.
            if (extent_count * extent_width > iloc.end - pos) return std::nullopt;
            pos += extent_count * extent_width;
            continue;
        }
        ItemLocation location{method & 0xF, {}};
        // The count comes from a 2-byte field, so at most 65,535 extents are stored even if their
        // fields are all absent.
        for (std::uint64_t e = 0; e < extent_count; ++e) {
            std::uint64_t index = 0, offset = 0, length = 0;
            if (!field(index_size, index) || !field(offset_size, offset) || !field(length_size, length))
                return std::nullopt;
            location.extents.push_back({base + offset, length});
        }
        if (data_reference != 0 || location.extents.empty()) return std::nullopt;  // data in another file
        return location;
    }
    return std::nullopt;
}

// The Exif item begins with the offset of the TIFF header within it.
std::optional<ExifBlock> exif_item_block(BufferedFile& f, const ItemLocation& location, std::uint64_t idat_body) {
    if (location.construction_method > 1) return std::nullopt;  // data kept as an item reference
    const std::uint64_t origin = location.construction_method == 1 ? idat_body : 0;
    std::optional<ExifBlock> item;
    if (location.extents.size() == 1) {
        const Extent& e = location.extents.front();
        const std::uint64_t start = origin + e.offset;
        // An extent length of 0 stands for the rest of the file. Taking the smaller of size and
        // start gives 0, not a wrapped number, when the start lies past the end.
        const std::uint64_t length = e.length != 0 ? e.length : f.size() - std::min(f.size(), start);
        item = ExifBlock::in_file(f, start, length);
    } else {
        constexpr std::uint64_t kMaxItemBytes = 16u << 20;
        std::string bytes;
        for (const Extent& e : location.extents) {
            // Checked before the string grows, so a false length cannot claim a huge amount of
            // memory. The total never passes the limit, which keeps the subtraction from wrapping.
            if (e.length > kMaxItemBytes - bytes.size()) return std::nullopt;
            const std::size_t at = bytes.size();
            bytes.resize(at + e.length);
            if (!f.read(origin + e.offset, bytes.data() + at, e.length)) return std::nullopt;
        }
        item = ExifBlock::in_memory(std::move(bytes));
    }
    std::uint64_t tiff_offset = 0;
    std::array<std::uint8_t, 4> head{};
    if (!item->read(0, head.data(), head.size())) return std::nullopt;
    for (auto b : head) tiff_offset = (tiff_offset << 8) | b;
    // The read above succeeded, so the length is at least 4 and the subtraction cannot wrap. An
    // offset of 6, as when "Exif\0\0" comes before the TIFF header, makes the block start at byte
    // 10.
    if (tiff_offset > item->length() - 4) return std::nullopt;
    return item->tail(4 + tiff_offset);
}

// Goes from the brand to the top-level meta box, then from iinf (which item is the EXIF) to iloc
// (where its bytes are).
std::optional<ExifBlock> locate_in_heif(BufferedFile& f, const Box& ftyp) {
    if (!has_heif_brand(f, ftyp)) return std::nullopt;
    const std::uint64_t file_end = f.size();
    std::optional<Box> meta;
    for_each_box(f, ftyp.end, file_end, [&](const Box& box) {
        if (is_tag(box.type, "meta")) meta = box;
        return !meta;
    });
    if (!meta) return std::nullopt;
    std::optional<Box> iinf, iloc, idat;
    // The walk does not stop early, because the three boxes may come in any order. The 4 bytes
    // skipped are version and flags.
    for_each_box(f, meta->body + 4, meta->end, [&](const Box& box) {  // meta is a full box
        if (is_tag(box.type, "iinf")) iinf = box;
        if (is_tag(box.type, "iloc")) iloc = box;
        if (is_tag(box.type, "idat")) idat = box;
        return true;
    });
    if (!iinf || !iloc) return std::nullopt;
    auto id = exif_item_id(f, *iinf);
    if (!id) return std::nullopt;
    auto location = locate_item(f, *iloc, *id);
    // An idat box is required just when the offsets count from it.
    if (!location || (location->construction_method == 1 && !idat)) return std::nullopt;
    return exif_item_block(f, *location, idat ? idat->body : 0);
}

}  // namespace

std::optional<ExifBlock> locate_exif_block(BufferedFile& file) {
    std::array<std::uint8_t, 12> head{};
    if (!file.read(0, head.data(), 4)) return std::nullopt;
    // A file of 4 to 11 bytes fails this read but keeps the first four in `head`, enough for the
    // TIFF test; longer signatures are then not compared.
    const bool have12 = file.read(0, head.data(), head.size());
    auto starts = [&](std::string_view magic) {
        return magic.size() <= (have12 ? head.size() : 4) && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
    };
    // The sv suffix keeps the NUL in these signatures. A TIFF file is itself the structure wanted,
    // so the block covers it all.
    if (starts("II*\0"sv) || starts("MM\0*"sv)) return ExifBlock::in_file(file, 0, file.size());
    if (head[0] == 0xFF && head[1] == 0xD8) return locate_in_jpeg(file);
    if (starts("\x89PNG\r\n\x1a\n")) return locate_in_png(file);
    if (starts("RIFF") && have12 && std::memcmp(head.data() + 8, "WEBP", 4) == 0) return locate_in_webp(file);
    Box ftyp;
    // Tried last, since such a file has no fixed first bytes: it opens with a box size, and the
    // type "ftyp" follows at byte 4.
    if (have12 && read_box(file, 0, file.size(), ftyp) && is_tag(ftyp.type, "ftyp")) return locate_in_heif(file, ftyp);
    return std::nullopt;
}

}  // namespace larkhold::exif
