#pragma once
// UTF-8 helpers for names that come from the file system as raw bytes.
#include <string>
#include <string_view>

namespace larkhold {

bool is_valid_utf8(std::string_view bytes);
bool is_ascii(std::string_view text);

// The length of the valid UTF-8 sequence at `text[i]` and its code point in
// `cp`; 0 when the bytes there are not one (Unicode's table of well-formed
// sequences: no overlong forms, surrogates or code points past U+10FFFF).
int decode_utf8_at(std::string_view text, std::size_t i, char32_t& cp);

// Appends `bytes` as UTF-8, each maximal invalid sequence replaced by one
// U+FFFD (the usual lossy conversion).
void append_utf8_lossy(std::string& out, std::string_view bytes);
std::string utf8_lossy(std::string_view bytes);

// The Unicode lower-case mapping of valid UTF-8 text (ASCII takes a fast
// path; anything else goes through ICU's full, locale-neutral mapping).
std::string to_lower_unicode(std::string_view text);

// `text` without the characters of Unicode's White_Space property at either
// end (trimming stops at an invalid sequence).
std::string_view trim_white_space(std::string_view text);

}  // namespace larkhold
