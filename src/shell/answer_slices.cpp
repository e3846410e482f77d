#include "shell/answer_slices.hpp"

#include <sys/mman.h>

#include <cstring>
#include <utility>

#include "lib/json_read.hpp"
#include "lib/json_write.hpp"
#include "lib/utf8.hpp"

namespace larkhold::shell {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// Member names are compared to be sure the list's name is not repeated (a
// later member of the same name would replace it); objects with more members
// than this are not cut.
constexpr std::size_t kMaxMembers = 256;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_spaces(std::string_view s, std::size_t i) {
    while (i < s.size() && is_space(s[i])) ++i;
    return i;
}

// Offset of the quote that closes the string opening at `at`; kNone when the
// text ends first. A quote closes it unless an odd run of backslashes
// precedes it.
std::size_t string_end(std::string_view s, std::size_t at) {
    for (std::size_t from = at + 1;;) {
        const void* hit = std::memchr(s.data() + from, '"', s.size() - from);
        if (!hit) return kNone;
        std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
        std::size_t slashes = 0;
        while (quote - slashes > at + 1 && s[quote - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) return quote;
        from = quote + 1;
    }
}

// The member name spelled by the quoted JSON string `text`; none when it does
// not read as one, holds a NUL or is not UTF-8 (names travel as C strings).
std::optional<std::string> member_name(std::string_view text) {
    try {
        Json name = Json::parse(text);
        if (!name.is_string()) return std::nullopt;
        auto out = name.get<std::string>();
        if (out.find('\0') != std::string::npos || !is_valid_utf8(out)) return std::nullopt;
        return out;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// An array or object being read. Frames are kept and reused as the reading
// goes deeper and back, so a million small records cost no allocation each.
struct Frame {
    bool array = false;
    std::size_t open = 0;
    std::uint64_t serial = 0;  // tells apart the containers that used this frame
    // Arrays: the element being read, and where the list has been cut so far.
    std::size_t element = 0;
    std::vector<std::size_t> cuts;
    std::size_t slice_start = 0;
    // Objects: their member names so far (quoted, as offsets), and whether
    // the next string names a member.
    std::vector<std::pair<std::size_t, std::size_t>> names;
    bool want_name = false;
    bool too_many = false;
};

// One step from the answer down to the list: an element's index, or a
// member's name (quoted, as offsets) in the object of that serial.
struct Step {
    bool index = false;
    std::size_t element = 0;
    std::pair<std::size_t, std::size_t> name{};
    std::uint64_t object = 0;
};

// The list that gives the most slices so far.
struct Best {
    bool found = false;
    std::size_t open = 0, close = 0;
    std::vector<std::size_t> cuts;
    std::vector<Step> steps;
};

}  // namespace

AnswerSlices find_slices(std::string_view json, std::size_t slice_bytes) {
    std::size_t i = skip_spaces(json, 0);
    if (i == json.size() || (json[i] != '[' && json[i] != '{')) return {};

    std::vector<Frame> frames;
    std::size_t depth = 0, end = kNone;
    std::uint64_t serials = 0;
    Best best;
    auto quoted = [&](std::pair<std::size_t, std::size_t> span) {
        return json.substr(span.first, span.second - span.first);
    };
    // An object above the best list closes: the list's name must be the only
    // member of that name in it (a later one would replace the list).
    auto check_names = [&](const Frame& object) {
        for (const Step& step : best.steps) {
            if (step.index || step.object != object.serial) continue;
            auto name = member_name(quoted(step.name));
            bool ok = name && !object.too_many;
            for (const auto& other : object.names) {
                if (!ok) break;
                if (other == step.name) continue;
                auto other_name = member_name(quoted(other));
                ok = other_name && *other_name != *name;
            }
            if (!ok) best = Best{};
            return;
        }
    };
    // A list closes at `at`: it becomes the best when it gives at least as
    // many slices (the outer of two equal lists closes last and wins).
    auto close_list = [&](Frame& list, std::size_t at) {
        if (list.cuts.empty() || (best.found && list.cuts.size() < best.cuts.size())) return;
        best.found = true;
        best.open = list.open;
        best.close = at;
        best.cuts = std::move(list.cuts);
        best.steps.clear();
        for (std::size_t k = 0; k + 1 < depth; ++k) {
            const Frame& f = frames[k];
            Step step;
            step.index = f.array;
            if (f.array) {
                step.element = f.element;
            } else {
                step.name = f.names.back();  // a value always follows its name
                step.object = f.serial;
            }
            best.steps.push_back(step);
        }
    };

    for (; i < json.size() && end == kNone; ++i) {
        switch (json[i]) {
            case '"': {
                std::size_t quote = string_end(json, i);
                if (quote == kNone) return {};
                if (depth > 0 && frames[depth - 1].want_name) {
                    Frame& object = frames[depth - 1];
                    if (object.names.size() == kMaxMembers)
                        object.too_many = true;
                    else
                        object.names.emplace_back(i, quote + 1);
                    object.want_name = false;
                }
                i = quote;
                break;
            }
            case '[':
            case '{': {
                if (depth == frames.size()) frames.emplace_back();
                Frame& f = frames[depth++];
                f.array = json[i] == '[';
                f.open = i;
                f.serial = serials++;
                f.element = 0;
                f.cuts.clear();
                f.slice_start = i + 1;
                f.names.clear();
                f.want_name = !f.array;
                f.too_many = false;
                break;
            }
            case ']':
            case '}': {
                if (depth == 0 || frames[depth - 1].array != (json[i] == ']')) return {};
                Frame& f = frames[depth - 1];
                if (f.array)
                    close_list(f, i);
                else if (best.found)
                    check_names(f);
                if (--depth == 0) end = i;
                break;
            }
            case ',':
                if (depth > 0) {
                    Frame& f = frames[depth - 1];
                    if (!f.array) {
                        f.want_name = true;
                    } else {
                        ++f.element;
                        if (i - f.slice_start >= slice_bytes) {
                            f.cuts.push_back(i);
                            f.slice_start = i + 1;
                        }
                    }
                }
                break;
            default: break;
        }
    }
    if (end == kNone || skip_spaces(json, end + 1) != json.size() || !best.found) return {};

    AnswerSlices out{best.open, best.close, std::move(best.cuts), {}};
    JsonWriter path(out.path);
    path.begin_array();
    for (const Step& step : best.steps) {
        if (step.index)
            path.value(static_cast<std::uint64_t>(step.element));
        else
            path.value(*member_name(quoted(step.name)));  // read when its object closed
    }
    path.end_array();
    return out;
}

AnswerSlices find_slices_in_file(int fd, std::size_t length, std::size_t slice_bytes) {
    if (length == 0) return {};
    void* text = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (text == MAP_FAILED) return {};
    ::madvise(text, length, MADV_SEQUENTIAL);
    AnswerSlices out = find_slices(std::string_view(static_cast<const char*>(text), length), slice_bytes);
    ::munmap(text, length);
    return out;
}

}  // namespace larkhold::shell
