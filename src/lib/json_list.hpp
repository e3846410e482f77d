#pragma once
// Long JSON lists (a million file records) written on every core: the list
// is cut into chunks whose exact lengths are known beforehand, so the output
// is sized once and each chunk is written straight to its place.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lib/answer.hpp"

namespace larkhold {

using ItemsLength = std::function<std::size_t(std::size_t begin, std::size_t end)>;
using ItemsWriter = std::function<void(std::string& out, std::size_t begin, std::size_t end)>;

// Appends `count` items, comma-separated, without brackets.
// `length_of(begin, end)` answers the exact length of items [begin, end)
// without commas; `write(out, begin, end)` appends those items, with a comma
// between two items but none before the first. Both are called from several
// threads at once.
void append_list_items(std::string& out, std::size_t count, const ItemsLength& length_of, const ItemsWriter& write);

// The same in two steps, for writers that learn something while measuring
// that must be written before the list: where each chunk of the items goes,
// then the items written.
struct ListLayout {
    std::size_t count = 0;
    std::vector<std::size_t> lengths;  // per chunk, commas included
};
ListLayout measure_list_items(std::size_t count, const ItemsLength& length_of);
void append_measured_items(std::string& out, const ListLayout& layout, const ItemsWriter& write);

// Writes items [begin, end), comma-separated, into [at, limit), which has
// exactly the room they were measured to take; answers where the writing
// ended, or nullptr when an item would not have fitted.
using ItemsPlacer = std::function<char*(char* at, char* limit, std::size_t begin, std::size_t end)>;
// Appends the items written straight into their place in `out`.
void place_measured_items(std::string& out, const ListLayout& layout, const ItemsPlacer& place);
// Gives the same items to `sink` instead, in order: they are written in
// place a window of chunks at a time into one buffer of about
// `window_bytes` (at least the longest chunk), reused from window to
// window, so a long list never needs memory of its own size.
inline constexpr std::size_t kStreamWindowBytes = 4 << 20;
void stream_measured_items(const ListLayout& layout, const ItemsPlacer& place, const TextSink& sink,
                           std::size_t window_bytes = kStreamWindowBytes);

}  // namespace larkhold
