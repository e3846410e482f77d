/*
 * Writes strings and integers as compact JSON and measures strings ahead of writing. Both
 * append_json_string and json_string_length jump from one byte needing an escape to the next with
 * json_next_to_escape, which tests eight bytes at a time. The two must agree on every escape,
 * since the length promises exactly what the append produces.
 */
#include "lib/json_write.hpp"

#include <cstdint>
#include <cstring>

namespace larkhold {

namespace {

// True when one of the eight bytes is below 0x20, a quote or a backslash
// (the usual "has a zero byte" test; exact for "any byte").
bool block_needs_escape(std::uint64_t v) {
    // XOR turns each byte equal to the wanted character into zero, and subtracting one from a zero
    // byte sets its top bit. Likewise 0x0a - 0x20 gives 0xea, top bit set, while 0x41 - 0x20 gives
    // 0x21. The & ~v drops bytes that had the top bit already, such as 0xc3 in UTF-8 text. A
    // borrow can mark a neighbouring byte wrongly, but only beside a real match, so the yes or no
    // stays right.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::uint64_t quote = v ^ (kOnes * '"');
    std::uint64_t backslash = v ^ (kOnes * '\\');
    std::uint64_t below_space = (v - kOnes * 0x20) & ~v;
    std::uint64_t has_quote = (quote - kOnes) & ~quote;
    std::uint64_t has_backslash = (backslash - kOnes) & ~backslash;
    return ((below_space | has_quote | has_backslash) & kHigh) != 0;
}

bool block_has_non_ascii(std::uint64_t v) { return (v & 0x8080808080808080ULL) != 0; }

}  // namespace

// Names and paths rarely need escapes: clean blocks of eight are skipped.
std::size_t json_next_to_escape(std::string_view text, std::size_t i) {
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            std::uint64_t block;
            // memcpy because the position may have any alignment.
            std::memcpy(&block, text.data() + i, 8);
            if (!block_needs_escape(block)) {
                i += 8;
                continue;
            }
        }
        // Reached for a block with a hit somewhere in it, or for the last seven bytes or fewer.
        // One byte is checked, then the block test is tried again from the next position.
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == '"' || c == '\\') return i;
        ++i;
    }
    return i;
}

bool is_json_verbatim(std::string_view text) { return json_next_to_escape(text, 0) == text.size(); }

// Needs its own loop, as json_next_to_escape passes over bytes from 0x80 up.
bool is_json_verbatim_ascii(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t block;
        std::memcpy(&block, text.data() + i, 8);
        if (block_needs_escape(block) || block_has_non_ascii(block)) return false;
    }
    for (; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

// Clean runs are copied whole between escapes: a"b appends a, then \", then b. run_start is moved
// past the escaped byte before the next search, which starts there.
void append_json_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run_start = 0;
    for (std::size_t i = json_next_to_escape(text, 0); i < text.size(); i = json_next_to_escape(text, run_start)) {
        out.append(text.data() + run_start, i - run_start);
        run_start = i + 1;
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xf]);
        }
    }
    out.append(text.data() + run_start, text.size() - run_start);
    out.push_back('"');
}

std::size_t json_string_length(std::string_view text) {
    // Starts from the text plus two quotes and adds what each escape costs beyond its own byte.
    // The letter a, a quote and byte 0x01 give 3 + 2 + 1 + 5 = 11.
    std::size_t n = text.size() + 2;
    for (std::size_t i = json_next_to_escape(text, 0); i < text.size(); i = json_next_to_escape(text, i + 1)) {
        switch (static_cast<unsigned char>(text[i])) {
            case '"':
            case '\\':
            case '\b':
            case '\f':
            case '\n':
            case '\r':
            case '\t': n += 1; break;
            default: n += 5;  // \u00XX
        }
    }
    return n;
}

void JsonWriter::value(std::uint64_t n) {
    separator();
    // The longest results, 20 digits unsigned or a sign and 19 digits, fit in 24 bytes. No
    // terminator is written; the returned end bounds the append.
    char buf[24];
    out_.append(buf, write_decimal(buf, n));
}

void JsonWriter::value(std::int64_t n) {
    separator();
    char buf[24];
    out_.append(buf, write_decimal(buf, n));
}

}  // namespace larkhold
