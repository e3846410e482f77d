/*
 * Builds small image files in memory as byte strings, for tests of reading EXIF data. tiff_block
 * lays out the TIFF structure that carries the fields, and the JPEG, PNG, WebP and HEIF builders
 * wrap such a block in their own container. Offsets inside the block count from its first byte, so
 * it can be placed anywhere unchanged. Where an offset is known only later, it is either patched
 * in afterwards or found by building the enclosing part once to measure it.
 */
#include "exif/exif_fixtures.hpp"

#include <utility>

namespace larkhold::testing {

namespace {

constexpr std::uint16_t kAscii = 2, kShort = 3, kLong = 4;
constexpr std::uint16_t kDateTime = 0x0132, kExifPointer = 0x8769, kDateTimeOriginal = 0x9003;

// Keeps the low `width` bytes and drops the rest. For 0x0132 in two bytes, little-endian gives 32
// 01 and big-endian 01 32.
std::string number(std::uint64_t v, std::size_t width, bool little_endian) {
    std::string out(width, '\0');
    for (std::size_t i = 0; i < width; ++i)
        out[little_endian ? i : width - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string be(std::uint64_t v, std::size_t width) { return number(v, width, false); }
std::string le(std::uint64_t v, std::size_t width) { return number(v, width, true); }

// Overwrites exactly as many bytes as it is given, so offsets already written stay right.
void patch(std::string& out, std::size_t pos, const std::string& bytes) { out.replace(pos, bytes.size(), bytes); }

// Writes one IFD at the end of `out` with its out-of-line values after it;
// returns where its "next IFD" offset sits.
std::size_t write_ifd(std::string& out, const std::vector<TiffField>& fields, bool little) {
    const std::size_t start = out.size();
    // Where the first out-of-line value will go: past the 2-byte count, 12 bytes per field and the
    // 4-byte next offset. One field in an IFD at 8 gives 8 + 2 + 12 + 4 = 26. `out` must begin
    // with the TIFF header for this to be a valid offset.
    std::size_t cursor = start + 2 + 12 * fields.size() + 4;
    out += number(fields.size(), 2, little);
    for (const auto& f : fields) {
        out += number(f.tag, 2, little) + number(f.type, 2, little) + number(f.count, 4, little);
        // Values of up to four bytes sit in the entry itself, padded with zeros on the right in
        // either byte order; longer ones are replaced by their offset.
        if (f.data.size() <= 4) {
            out += f.data + std::string(4 - f.data.size(), '\0');
        } else {
            out += number(cursor, 4, little);
            cursor += f.data.size() + (f.data.size() & 1);
        }
    }
    const std::size_t next = out.size();
    out += number(0, 4, little);
    // Must skip, order and pad the values just as the loop above counted them, or the offsets
    // point at the wrong bytes. A 5-byte value takes 6.
    for (const auto& f : fields) {
        if (f.data.size() <= 4) continue;
        out += f.data;
        if (f.data.size() & 1) out.push_back('\0');
    }
    return next;
}

// An ISO-BMFF box; a full box gets its version and flags first.
std::string box(const std::string& type, const std::string& body) { return be(8 + body.size(), 4) + type + body; }
std::string full_box(const std::string& type, std::uint8_t version, const std::string& body) {
    return box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + body);
}

}  // namespace

// The count includes the closing NUL: a date of 19 characters gives 20 and is stored out of line.
TiffField ascii_field(std::uint16_t tag, const std::string& text) {
    return {tag, kAscii, static_cast<std::uint32_t>(text.size() + 1), text + std::string(1, '\0')};
}

// The value is encoded here, not in write_ifd, so the byte order must be that of the block the
// field goes into.
TiffField short_field(std::uint16_t tag, std::uint16_t value, bool little_endian) {
    return {tag, kShort, 1, number(value, 2, little_endian)};
}

std::string tiff_block(const TiffSpec& spec) {
    const bool little = spec.little_endian;
    std::string out = little ? std::string("II") : std::string("MM");
    // The magic number 42, then the offset of the first IFD, which follows the 8-byte header
    // directly.
    out += number(42, 2, little) + number(8, 4, little);
    auto ifd0 = spec.ifd0;
    // A zero placeholder goes in last, since the Exif IFD's position is unknown until IFD0 and its
    // values are written.
    if (!spec.exif_ifd.empty()) ifd0.push_back({kExifPointer, kLong, 1, number(0, 4, little)});
    const std::size_t ifd0_start = out.size();
    const std::size_t ifd0_next = write_ifd(out, ifd0, little);
    if (!spec.exif_ifd.empty()) {
        // Finds the last entry's value, after its 2-byte tag, 2-byte type and 4-byte count. With
        // one field before the pointer that is 8 + 2 + 12 + 8 = 30.
        const std::size_t pointer_value = ifd0_start + 2 + 12 * (ifd0.size() - 1) + 8;
        patch(out, pointer_value, number(out.size(), 4, little));
        write_ifd(out, spec.exif_ifd, little);
    }
    if (!spec.ifd1.empty()) {
        // Links IFD1 behind IFD0; without it the offset stays 0, which ends the chain.
        patch(out, ifd0_next, number(out.size(), 4, little));
        write_ifd(out, spec.ifd1, little);
    }
    return out;
}

std::string date_original_block(const std::string& date) {
    return tiff_block({true, {}, {ascii_field(kDateTimeOriginal, date)}, {}});
}

std::string date_time_block(const std::string& date) {
    return tiff_block({false, {ascii_field(kDateTime, date)}, {}, {}});
}

std::string jpeg_file(const std::string& tiff) {
    std::string app0 =
        "JFIF" + std::string(1, '\0') + "\x01\x01" + std::string(1, '\0') + be(1, 2) + be(1, 2) + std::string(2, '\0');
    std::string exif = "Exif" + std::string(2, '\0') + tiff;
    std::string out = "\xFF\xD8";
    // A segment's length counts its own two bytes but not the marker: the 14 bytes of app0 give
    // 16.
    out += "\xFF\xE0" + be(app0.size() + 2, 2) + app0;
    // The 16-bit length limits the block to 65527 bytes, after 2 for the length and 6 for the
    // "Exif" prefix.
    out += "\xFF\xE1" + be(exif.size() + 2, 2) + exif;
    out += "\xFF\xDA" + be(8, 2) + std::string(6, '\0') + "\xFF\xD9";
    return out;
}

std::string png_file(const std::string& tiff) {
    auto chunk = [](const std::string& type, const std::string& data) {
        return be(data.size(), 4) + type + data + std::string(4, '\0');  // the reader ignores the CRC
    };
    // Width 1, height 1, 8 bits per channel, truecolour, then three zero bytes: the 13 bytes that
    // IHDR must have.
    std::string ihdr = be(1, 4) + be(1, 4) + "\x08\x02" + std::string(3, '\0');
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("eXIf", tiff) + chunk("IEND", "");
}

std::string webp_file(const std::string& tiff) {
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string c = type + le(data.size(), 4) + data;
        // The pad byte is left out of the chunk's own size but counted in the RIFF size below. A
        // 27-byte block is announced as 27 and takes 28.
        if (data.size() & 1) c.push_back('\0');
        return c;
    };
    std::string vp8x = std::string(1, '\x08') + std::string(3, '\0') + le(0, 3) + le(0, 3);  // EXIF flag, 1x1
    std::string body = "WEBP" + chunk("VP8X", vp8x) + chunk("EXIF", tiff);
    return "RIFF" + le(body.size(), 4) + body;
}

std::string heif_file(const std::string& tiff, const HeifLayout& layout) {
    // The leading number is how far the TIFF header lies beyond that 4-byte field, here past
    // "Exif" and two NULs.
    const std::string item = be(6, 4) + "Exif" + std::string(2, '\0') + tiff;  // TIFF header 6 bytes in
    const std::string ftyp = box("ftyp", std::string("heic") + be(0, 4) + "mif1heic");
    const std::string hdlr = full_box("hdlr", 0, be(0, 4) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
    // The picture's own item comes first, then the EXIF item (id 2).
    const std::uint8_t infe_version = layout.infe_version;
    // Version 2 of this box has 16-bit item ids; the later one has 32-bit ids.
    const std::size_t id_width = infe_version == 2 ? 2 : 4;
    auto infe = [&](std::uint64_t id, const char* type) {
        return full_box("infe", infe_version, be(id, id_width) + be(0, 2) + type + std::string(1, '\0'));
    };
    const std::string iinf = full_box("iinf", 0, be(2, 2) + infe(1, "hvc1") + infe(2, "Exif"));

    // Extents: the item whole, or its two halves stored second half first.
    const std::size_t half = layout.two_extents ? item.size() / 2 : item.size();
    // With an item of 51 bytes, half is 25: bytes 25 to 50 are stored first, then 0 to 24. The
    // extents are listed in logical order, as offset 26 length 25, then offset 0 length 26.
    const std::string stored = layout.two_extents ? item.substr(half) + item.substr(0, half) : item;
    const std::uint8_t version = layout.iloc_version;
    const std::size_t item_id_width = version == 2 ? 4 : 2;
    // offset 4, length 4, base offset 4 bytes; index size 0
    auto iloc = [&](std::uint64_t base) {
        std::string body = std::string("\x44\x40", 2) + be(2, item_id_width);
        auto entry = [&](std::uint64_t id, std::uint16_t method, std::uint64_t entry_base,
                         std::vector<std::pair<std::uint64_t, std::uint64_t>> extents) {
            std::string e = be(id, item_id_width);
            // Version 0 has no construction method field, so a layout with in_idat needs
            // iloc_version 1 or 2 to say where the data is.
            if (version >= 1) e += be(method, 2);
            e += be(0, 2) + be(entry_base, 4) + be(extents.size(), 2);
            for (auto [offset, length] : extents) e += be(offset, 4) + be(length, 4);
            return e;
        };
        body += entry(1, 0, 0, {{0, 0}});
        const std::uint16_t method = layout.in_idat ? 1 : 0;
        if (layout.two_extents)
            body += entry(2, method, base, {{stored.size() - half, half}, {0, item.size() - half}});
        else
            body += entry(2, method, base, {{0, item.size()}});
        return full_box("iloc", version, body);
    };
    const std::string idat = layout.in_idat ? box("idat", stored) : "";
    // Measured with base 0. The base is always 4 bytes wide, so the real value put in later leaves
    // the size unchanged.
    const std::size_t meta_size = full_box("meta", 0, hdlr + iinf + iloc(0) + idat).size();
    if (layout.in_idat) return ftyp + full_box("meta", 0, hdlr + iinf + iloc(0) + idat);
    // Extents in mdat count from the start of the file, so the base skips ftyp, meta and the
    // 8-byte mdat header. Those in idat count from its body, which is why base 0 serves above.
    const std::size_t mdat_body = ftyp.size() + meta_size + 8;
    return ftyp + full_box("meta", 0, hdlr + iinf + iloc(mdat_body)) + box("mdat", stored);
}

std::string heif_file_with_empty_items(const std::string& tiff, std::uint32_t empty_items) {
    const std::string ftyp = box("ftyp", std::string("heic") + be(0, 4) + "mif1heic");
    const std::string infe = full_box("infe", 2, be(1, 2) + be(0, 2) + "Exif" + std::string(1, '\0'));
    const std::string iinf = full_box("iinf", 0, be(1, 2) + infe);
    // Version 2: 32-bit item ids and count; no offset, length, base or index fields.
    std::string body = std::string("\0\0", 2) + be(empty_items + 1, 4);
    // Each entry takes 10 bytes yet claims 65535 extents, which occupy no bytes because all their
    // field widths are 0. A thousand items thus announce over 65 million extents in 10 KB, all
    // ahead of the Exif item.
    for (std::uint32_t i = 0; i < empty_items; ++i) body += be(i + 2, 4) + be(0, 2) + be(0, 2) + be(0xFFFF, 2);
    body += be(1, 4) + be(1, 2) + be(0, 2) + be(1, 2);  // the Exif item: in idat, one extent
    const std::string item = be(0, 4) + tiff;           // the TIFF header right after the offset field
    return ftyp + full_box("meta", 0, iinf + full_box("iloc", 2, body) + box("idat", item));
}

}  // namespace larkhold::testing
