#pragma once
// What the page may make a native dialog show. A dialog lays out all of its
// text on the main thread before it appears: a page that sends megabytes
// would hold the window for minutes. So arguments of absurd length are
// refused before they are read, and a dialog shows a few thousand characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace larkhold::shell {

// The shell's own commands take short arguments: longer texts are refused
// unread.
inline constexpr std::size_t kMaxPluginArgumentBytes = 1 << 20;

// What a message dialog shows of a message, and of a title.
inline constexpr std::size_t kMaxMessageChars = 4000, kMaxMessageLines = 60;
inline constexpr std::size_t kMaxTitleChars = 200, kMaxTitleLines = 1;

// `text` cut to at most `max_chars` characters and `max_lines` lines, with
// "…" where it was cut.
std::string dialog_text(std::string_view text, std::size_t max_chars, std::size_t max_lines);

}  // namespace larkhold::shell
