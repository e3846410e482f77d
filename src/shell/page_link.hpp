#pragma once
// How answers and events travel from the native side to the page. Small
// ones are handed over as a script call; answers too big for that wait in
// an AnswerStore and the page fetches them from the app's own scheme, so a
// list of a million files never becomes JavaScript source.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "lib/answer.hpp"

namespace larkhold::shell {

// Answers up to this size are inlined into the settling script.
inline constexpr std::size_t kInlineAnswerLimit = 256 * 1024;
// Request paths under this prefix are fetched answers, never assets.
inline constexpr std::string_view kAnswerPathPrefix = "/__larkhold/answer/";

// `text` with every invalid UTF-8 sequence replaced by U+FFFD (file names
// need not be UTF-8; script source must be).
std::string valid_utf8(std::string_view text);
bool is_valid_utf8(std::string_view text);

// Script that settles the page's call `id` with `answer` inline.
std::string settle_script(std::uint64_t id, const Answer& answer);
// Script that makes the page fetch the answer of call `id` from `path`.
std::string settle_by_fetch_script(std::uint64_t id, std::string_view path);
// Script that calls page callback `callback` with `message_json`.
std::string callback_script(std::int64_t callback, std::string_view message_json);

// True when the answer may be inlined; big or non-UTF-8 results go by fetch.
bool answer_fits_inline(const Answer& answer);

// Big answers waiting for the page to fetch them; each is taken once.
class AnswerStore {
public:
    // Keeps `json` and returns the path the page fetches it from.
    std::string put(std::string json);
    // The answer stored under `path` (removed from the store), if any.
    std::optional<std::string> take(std::string_view path);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::map<std::string, std::string, std::less<>> answers_;
};

}  // namespace larkhold::shell
