#include "shell/answer_slices.hpp"

#include <sys/mman.h>

#include <cstring>
#include <utility>

#include "lib/json_read.hpp"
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

// A list being read and where it has been cut so far.
struct List {
    std::size_t open = 0, close = 0;
    std::vector<std::size_t> cuts;
    std::size_t slice_start = 0;  // first byte of the slice being read
    std::size_t member = kNone;   // index of its name among the object's members
};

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

}  // namespace

AnswerSlices find_slices(std::string_view json, std::size_t slice_bytes) {
    std::size_t i = skip_spaces(json, 0);
    if (i == json.size() || (json[i] != '[' && json[i] != '{')) return {};
    const bool object = json[i] == '{';
    const std::size_t list_depth = object ? 2 : 1;  // where the list's own commas are

    std::vector<std::pair<std::size_t, std::size_t>> names;  // the object's member names, quoted
    bool want_name = object;  // the next string at depth 1 names a member
    List list, best;
    bool in_list = false, have_best = false;
    std::size_t depth = 0, end = kNone;
    auto finish_list = [&](std::size_t at) {
        list.close = at;
        if (!have_best || list.close - list.open > best.close - best.open) best = std::move(list);
        have_best = true;
        in_list = false;
    };

    for (; i < json.size() && end == kNone; ++i) {
        switch (json[i]) {
        case '"': {
            std::size_t quote = string_end(json, i);
            if (quote == kNone) return {};
            if (want_name && depth == 1) {
                if (names.size() == kMaxMembers) return {};
                names.emplace_back(i, quote + 1);
                want_name = false;
            }
            i = quote;
            break;
        }
        case '[':
        case '{':
            ++depth;
            if (depth == list_depth && json[i] == '[') {
                list = List{i, 0, {}, i + 1, object ? names.size() - 1 : kNone};
                in_list = true;
            }
            break;
        case ']':
        case '}':
            if (depth == 0) return {};
            if (in_list && depth == list_depth) finish_list(i);
            if (--depth == 0) end = i;
            break;
        case ',':
            if (in_list && depth == list_depth) {
                if (i - list.slice_start >= slice_bytes) {
                    list.cuts.push_back(i);
                    list.slice_start = i + 1;
                }
            } else if (object && depth == 1) {
                want_name = true;
            }
            break;
        default:
            break;
        }
    }
    if (end == kNone || skip_spaces(json, end + 1) != json.size()) return {};
    if (!have_best || best.cuts.empty()) return {};

    AnswerSlices out{best.open, best.close, std::move(best.cuts), std::nullopt};
    if (object) {
        if (best.member >= names.size()) return {};
        auto name_text = [&](std::size_t k) { return json.substr(names[k].first, names[k].second - names[k].first); };
        out.member = member_name(name_text(best.member));
        if (!out.member) return {};
        for (std::size_t k = 0; k < names.size(); ++k) {
            if (k == best.member) continue;
            auto other = member_name(name_text(k));
            if (!other || *other == *out.member) return {};
        }
    }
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
