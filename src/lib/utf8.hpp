#pragma once
// UTF-8 helpers for names that come from the file system as raw bytes.
#include <string>
#include <string_view>

namespace larkhold {

bool is_valid_utf8(std::string_view bytes);
bool is_ascii(std::string_view text);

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
