/*
 * Checks, decodes, repairs, lower-cases and trims UTF-8 text. Validation, decoding and lossy
 * conversion share one scanner that judges the sequence at an offset and answers its length, or
 * the size of the bad part as a negative number, so they agree on what is well-formed. A skip over
 * ASCII runs speeds up validation and picks the short way for lower-casing. Trimming and the
 * lower-casing of other text go through ICU.
 */
#include "lib/utf8.hpp"

#include <cstdint>
#include <cstring>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace larkhold {

namespace {

// Length of the valid sequence starting at text[i], or the number of bytes
// that form the maximal invalid subpart there (as a negative number).
int sequence_at(std::string_view text, std::size_t i) {
    // `i` must lie inside the text: the first byte is read unchecked, the later ones only after a
    // bounds check.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c == 0xE0) {
        // A lower second byte would be an overlong form: E0 80 80 would spell U+0000 in three
        // bytes.
        len = 3, lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        len = 3;
    } else if (c == 0xED) {
        // From A0 on the sequence would be a surrogate: ED A0 80 would give U+D800.
        len = 3, hi = 0x9F;
    } else if (c == 0xF0) {
        len = 4, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        len = 4;
    } else if (c == 0xF4) {
        // F4 90 80 80 would already be U+110000, one past the last code point.
        len = 4, hi = 0x8F;
    } else {
        return -1;
    }
    if (i + 1 >= text.size() || byte(i + 1) < lo || byte(i + 1) > hi) return -1;
    for (int k = 2; k < len; ++k) {
        // The k bytes before the bad one form one invalid part: E2 82 41 gives -2, and the 41 is
        // then read afresh as "A".
        if (i + k >= text.size() || byte(i + k) < 0x80 || byte(i + k) > 0xBF) return -k;
    }
    return len;
}

// Where the ASCII run from `i` ends: names are nearly all ASCII, checked
// eight bytes at a time.
std::size_t ascii_run_end(std::string_view text, std::size_t i) {
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t block;
        std::memcpy(&block, text.data() + i, 8);
        // A set top bit in one of the eight bytes means non-ASCII, whatever the byte order; the
        // loop below then finds the exact place.
        if (block & 0x8080808080808080ULL) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace

bool is_ascii(std::string_view text) { return ascii_run_end(text, 0) == text.size(); }

int decode_utf8_at(std::string_view text, std::size_t i, char32_t& cp) {
    const int n = sequence_at(text, i);
    if (n <= 0) return 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // For E2 82 AC n is 3, the mask 0x0F leaves 2, and the two steps below give 0x82 and then
    // 0x20AC.
    cp = n == 1 ? byte(i) : byte(i) & (0x7F >> n);  // the lead byte's payload
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    return n;
}

bool is_valid_utf8(std::string_view bytes) {
    // After each other character the ASCII that follows is skipped again.
    for (std::size_t i = ascii_run_end(bytes, 0); i < bytes.size(); i = ascii_run_end(bytes, i)) {
        int n = sequence_at(bytes, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        int n = sequence_at(bytes, i);
        if (n > 0) {
            i += static_cast<std::size_t>(n);
            continue;
        }
        // Valid bytes are copied in runs, not one by one: for "a", FF, "b" this appends "a", and
        // the append after the loop adds "b".
        out.append(bytes.data() + run_start, i - run_start);
        out += "\xEF\xBF\xBD";
        i += static_cast<std::size_t>(-n);
        run_start = i;
    }
    out.append(bytes.data() + run_start, bytes.size() - run_start);
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_utf8_lossy(out, bytes);
    return out;
}

std::string to_lower_unicode(std::string_view text) {
    if (is_ascii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                              status);
    // When ICU fails, the text comes back unchanged rather than partly mapped.
    if (U_FAILURE(status)) return std::string(text);
    return out;
}

std::string_view trim_white_space(std::string_view s) {
    const auto length = static_cast<std::int32_t>(s.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(s.data(), next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    // Stopping at `begin` keeps the two ends from crossing; text that is all white space gives an
    // empty view.
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(s.data(), begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return s.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace larkhold
