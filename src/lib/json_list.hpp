#pragma once
// Long JSON lists (a million file records) written on every core: the list
// is cut into chunks whose exact lengths are known beforehand, so the output
// is sized once and each chunk is written straight to its place.
#include <cstddef>
#include <functional>
#include <string>

namespace larkhold {

// Appends `count` items, comma-separated, without brackets.
// `length_of(begin, end)` answers the exact length of items [begin, end)
// without commas; `write(out, begin, end)` appends those items, with a comma
// between two items but none before the first. Both are called from several
// threads at once.
void append_list_items(std::string& out, std::size_t count,
                       const std::function<std::size_t(std::size_t begin, std::size_t end)>& length_of,
                       const std::function<void(std::string& out, std::size_t begin, std::size_t end)>& write);

}  // namespace larkhold
