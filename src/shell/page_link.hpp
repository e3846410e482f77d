#pragma once
// How answers and events travel from the native side to the page. Small
// ones are handed over as a script call. Bigger answers go to the page's
// web process as a sealed memory file that the page extension (see
// page_extension/) parses straight into the page's JavaScript context, a
// slice of a long list at a time (answer_slices.hpp); when
// the extension is missing they travel as a string argument of a fixed
// function (kSettleTextFunction) that the page parses. Either way a list of
// a million files never becomes JavaScript source, and its text is made
// ASCII first: the engine then keeps it as a one-byte string, half the size
// and parsed much faster than one holding any other character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/answer.hpp"
#include "lib/utf8.hpp"
#include "shell/answer_slices.hpp"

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

// True when the answer goes inline; big results go the other way.
bool answer_fits_inline(const Answer& answer);

// `json` with every character beyond ASCII written as a \uXXXX escape (a
// surrogate pair above U+FFFF), invalid UTF-8 first replaced by U+FFFD: the
// same JSON value in ASCII. Only what is carried to the page is written so.
std::string ascii_json(std::string json);

// A sealed memory file holding ascii_json(json) and a closing NUL byte; its
// JSON length (without the NUL) in `length`. -1, errno set, on failure.
int ascii_json_memfd(std::string_view json, std::uint64_t& length);

// A big answer as the page extension takes it: the file ascii_json_memfd
// makes, and where its value may be cut.
struct AnswerFile {
    int fd = -1;  // -1, errno set, on failure
    std::uint64_t length = 0;
    AnswerSlices slices;
};
// Finds the slices on a second thread while the file is written.
AnswerFile answer_file(std::string_view json);

// `slices` of the valid UTF-8 JSON `json`, moved to where the same bytes
// sit in ascii_json(json).
AnswerSlices slices_in_ascii(std::string_view json, AnswerSlices slices);

}  // namespace larkhold::shell
