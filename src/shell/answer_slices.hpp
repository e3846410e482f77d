#pragma once
// Where a big JSON answer may be cut so that the page can build its value in
// short steps: between the elements of its big list. That list is the one
// that gives the most slices, wherever it is: the whole answer (an array),
// a member of the answer's object (a scan's "files"), or deeper (the
// "entries" of the one large batch in the undo history). Each slice,
// wrapped in brackets, is itself a JSON array; the slices' elements joined
// in order, put back in place of the list, give exactly the answer's value.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkhold::shell {

// Slices of about this many bytes parse in a few milliseconds each.
inline constexpr std::size_t kSliceBytes = 1 << 20;

struct AnswerSlices {
    std::size_t open = 0;   // offset of the list's '['
    std::size_t close = 0;  // offset of its ']'
    // Offsets of the commas between elements where one slice ends and the
    // next begins, ascending; empty when the answer is not worth cutting.
    std::vector<std::size_t> cuts;
    // Where the list is in the answer: a JSON array of the steps from the
    // answer down to it, each an element's index or a member's name
    // (UTF-8, no NUL); "[]" when the answer is the list itself.
    std::string path = "[]";

    bool empty() const { return cuts.empty(); }
};

// Cuts the list of `json` into slices of at least `slice_bytes` (the last
// one may be shorter). Finds nothing to cut in text that is not one JSON
// array or object, in a list shorter than two slices, or below an object
// that names a key twice or has too many members to check that.
AnswerSlices find_slices(std::string_view json, std::size_t slice_bytes = kSliceBytes);

// The same for the JSON text of `length` bytes at the start of file `fd`
// (an answer's memory file); nothing to cut when it cannot be mapped.
AnswerSlices find_slices_in_file(int fd, std::size_t length, std::size_t slice_bytes = kSliceBytes);

}  // namespace larkhold::shell
