/*
 * Turns the capture date stored in an image file into display text. Reading goes from path to open
 * file to EXIF block to field, and the first step that finds nothing ends it with nullopt. The
 * field's value then takes one of two ways: text is split at NULs and its first string is tested
 * as a date, then as a blank date, while other types are printed as numbers. Text in neither date
 * form comes out quoted, so a caller can tell it from a real date.
 */
#include "exif_reader/exif_date.hpp"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "exif_reader/buffered_file.hpp"
#include "exif_reader/exif_block.hpp"

namespace larkhold {

namespace exif {

namespace {

constexpr std::size_t kDateLength = 19;  // "YYYY:MM:DD HH:MM:SS"

bool is_colon_position(std::size_t i) { return i == 4 || i == 7 || i == 13 || i == 16; }

// Tests only the first 19 characters, so longer text passes and the caller cuts it. The length
// test must come first, because the loop indexes up to 18 unchecked.
bool has_date_form(std::string_view s) {
    if (s.size() < kDateLength) return false;
    for (std::size_t i = 0; i < kDateLength; ++i) {
        const char c = s[i];
        const bool ok = is_colon_position(i) ? c == ':' : i == 10 ? c == ' ' : c >= '0' && c <= '9';
        if (!ok) return false;
    }
    return true;
}

// 19 blanks, or blanks with the colons of the date form in their places.
bool is_blank_date(std::string_view s) {
    if (s.size() != kDateLength) return false;
    // The fifth character decides which of the two blank forms is expected, and the rest must
    // agree with it. A colon there with a blank at position 7 fails, as does a 20th character.
    const bool with_colons = s[4] == ':';
    for (std::size_t i = 0; i < kDateLength; ++i) {
        const char expected = with_colons && is_colon_position(i) ? ':' : ' ';
        if (s[i] != expected) return false;
    }
    return true;
}

// A text value's strings: split at NUL, the terminating NUL not making an
// empty last string.
std::vector<std::string_view> ascii_strings(std::string_view bytes) {
    // "a\0b\0" gives a and b, "a\0\0" gives a and an empty string, and empty input gives no
    // strings. The views point into the caller's bytes, which must outlive them.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nul = bytes.find('\0', start);
        if (nul == std::string_view::npos) {
            if (start < bytes.size()) out.push_back(bytes.substr(start));
            return out;
        }
        out.push_back(bytes.substr(start, nul - start));
        start = nul + 1;
    }
}

// Works byte by byte, so the output is plain ASCII whatever the input encoding: a two-byte UTF-8
// letter C3 A9 becomes \xc3\xa9.
void append_quoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c <= 0x7E) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    out.push_back('"');
}

// Builds the number from its lowest byte up, independent of the machine's own byte order. Bytes 01
// 02 give 0x0201 when little-endian and 0x0102 otherwise. The caller must keep offset + width
// inside the bytes and width at most 8.
std::uint64_t unsigned_at(const FieldValue& v, std::size_t offset, std::size_t width) {
    std::uint64_t out = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const auto byte = static_cast<std::uint8_t>(v.bytes[offset + (v.little_endian ? i : width - 1 - i)]);
        out |= std::uint64_t{byte} << (8 * i);
    }
    return out;
}

std::int64_t signed_at(const FieldValue& v, std::size_t offset, std::size_t width) {
    const std::uint64_t raw = unsigned_at(v, offset, width);
    const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    // Flipping the sign bit and subtracting its weight extends the sign from any width. For one
    // byte, 0xFF becomes 0x7F, and 127 - 128 is -1; 0x7F becomes 0xFF, and 255 - 128 is 127.
    return static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
}

template <class Number>
void append_number(std::string& out, Number n) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    // to_chars writes no terminating NUL, so the length comes from res.ptr. 32 characters hold any
    // 64-bit integer and the shortest form of any double.
    out.append(buf, res.ptr);
}

// One value of a numeric type, in decimal ("n/d" for fractions).
void append_element(std::string& out, const FieldValue& v, std::size_t i) {
    switch (static_cast<FieldType>(v.type)) {
        case FieldType::Byte:
        case FieldType::Undefined: append_number(out, unsigned_at(v, i, 1)); return;
        case FieldType::SByte: append_number(out, signed_at(v, i, 1)); return;
        case FieldType::Short: append_number(out, unsigned_at(v, i * 2, 2)); return;
        case FieldType::SShort: append_number(out, signed_at(v, i * 2, 2)); return;
        case FieldType::Long:
        case FieldType::Ifd: append_number(out, unsigned_at(v, i * 4, 4)); return;
        case FieldType::SLong: append_number(out, signed_at(v, i * 4, 4)); return;
        case FieldType::Rational:
            append_number(out, unsigned_at(v, i * 8, 4));
            out.push_back('/');
            append_number(out, unsigned_at(v, i * 8 + 4, 4));
            return;
        case FieldType::SRational:
            append_number(out, signed_at(v, i * 8, 4));
            out.push_back('/');
            append_number(out, signed_at(v, i * 8 + 4, 4));
            return;
        case FieldType::Float: {
            auto bits = static_cast<std::uint32_t>(unsigned_at(v, i * 4, 4));
            float f;
            // The bits are already in host order here, so copying them gives the right float; a
            // pointer cast would break the aliasing rules.
            std::memcpy(&f, &bits, sizeof f);
            append_number(out, f);
            return;
        }
        case FieldType::Double: {
            std::uint64_t bits = unsigned_at(v, i * 8, 8);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            append_number(out, d);
            return;
        }
        case FieldType::Ascii: return;
    }
}

std::string render_numbers(const FieldValue& v) {
    std::string out;
    // Must precede the loop, which would index into empty bytes. A count of 0 passes this test and
    // gives an empty text.
    if (v.bytes.empty() && v.count != 0) {  // a type code that is not known
        out = "unknown value of type ";
        append_number(out, v.type);
        return out;
    }
    for (std::size_t i = 0; i < v.count; ++i) {
        if (i) out += ", ";
        append_element(out, v, i);
    }
    return out;
}

}  // namespace

std::string date_field_text(const FieldValue& value) {
    if (value.type != static_cast<std::uint16_t>(FieldType::Ascii)) return render_numbers(value);
    const auto strings = ascii_strings(value.bytes);
    if (!strings.empty()) {
        // The date form is tried on the first string only, and later strings are dropped once it
        // matches. A value with no strings at all falls through to an empty text.
        if (has_date_form(strings.front())) return std::string(strings.front().substr(0, kDateLength));
        if (is_blank_date(strings.front())) return "unknown";
    }
    std::string out;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (i) out += ", ";
        append_quoted(out, strings[i]);
    }
    return out;
}

}  // namespace exif

std::optional<std::string> read_exif_date(const std::string& path) {
    exif::BufferedFile file(path);
    if (!file.is_open()) return std::nullopt;
    // The block can hold a pointer to this file object, so the file has to stay alive until the
    // field has been read from it.
    auto block = exif::locate_exif_block(file);
    if (!block) return std::nullopt;
    auto field = exif::find_capture_date_field(*block);
    if (!field) return std::nullopt;
    return exif::date_field_text(*field);
}

}  // namespace larkhold
