#pragma once
// How answers and events travel from the native side to the page. Small
// ones are handed over as a script call. Bigger answers travel as a string
// argument of a fixed function (kSettleTextFunction) that the page parses,
// so a list of a million files never becomes JavaScript source; that took
// half the time of fetching the same answer from the app's own scheme.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/answer.hpp"
#include "lib/utf8.hpp"

namespace larkhold::shell {

// Answers up to this size are inlined into the settling script.
inline constexpr std::size_t kInlineAnswerLimit = 256 * 1024;
// Body of the function that settles call `id` with the JSON `text`.
inline constexpr char kSettleTextFunction[] = "window.__LARKHOLD__._settleText(id, text)";

// `text` with every invalid UTF-8 sequence replaced by U+FFFD (file names
// need not be UTF-8; script source must be).
std::string valid_utf8(std::string_view text);

// Script that settles the page's call `id` with `answer` inline.
std::string settle_script(std::uint64_t id, const Answer& answer);
// Script that calls page callback `callback` with `message_json`.
std::string callback_script(std::int64_t callback, std::string_view message_json);

// True when the answer goes inline; big results go as a string argument.
bool answer_fits_inline(const Answer& answer);

}  // namespace larkhold::shell
