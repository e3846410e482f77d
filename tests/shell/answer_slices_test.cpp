/*
 * Checks how the text of a JSON answer is cut at commas of one of its lists, so that each slice
 * parses on its own once put in brackets. The finder gives byte offsets of the list's brackets and
 * of the chosen commas, plus a path to the list. The helpers take those offsets apart and join the
 * pieces again, and the tests demand the value that parsing the whole text gives. Later tests
 * carry the offsets over to the ASCII form of the text and to the file that holds it.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "lib/json_read.hpp"
#include "shell/answer_slices.hpp"
#include "shell/page_link.hpp"

namespace larkhold::shell {
namespace {

// The text of each slice, as the page extension takes them apart.
std::vector<std::string> slice_texts(std::string_view json, const AnswerSlices& s) {
    std::vector<std::string> out;
    std::size_t begin = s.open + 1;
    // Each cut is the offset of a comma that belongs to neither neighbour, hence the step to cut +
    // 1. In "[1,22,333]" open is 0 and the cuts are 2 and 5, which gives "1", "22" and "333".
    for (std::size_t cut : s.cuts) {
        out.emplace_back(json.substr(begin, cut - begin));
        begin = cut + 1;
    }
    // The last slice ends at the closing bracket, not at a comma, so n cuts make n + 1 slices.
    out.emplace_back(json.substr(begin, s.close - begin));
    return out;
}

// The value built the way the page extension builds it: every slice parsed
// as an array, the elements joined, and unless the list is the answer, the
// rest of the text parsed with an empty list in place, the joined list then
// put at the list's path.
Json rebuild(std::string_view json, const AnswerSlices& s) {
    Json list = Json::array();
    for (const auto& text : slice_texts(json, s))
        for (auto& element : Json::parse("[" + text + "]")) list.push_back(std::move(element));
    // The path is itself JSON text: an array of member names and list indexes from the root down,
    // such as [0,"entries"].
    Json steps = Json::parse(s.path);
    if (steps.empty()) return list;
    // The empty list keeps the place of the one cut out, so the path still leads somewhere. Only
    // the text from open to close, brackets included, is replaced.
    Json rest = Json::parse(std::string(json.substr(0, s.open)) + "[]" + std::string(json.substr(s.close + 1)));
    Json* at = &rest;
    for (const Json& step : steps)
        at = step.is_number() ? &at->at(step.get<std::size_t>()) : &at->at(step.get<std::string>());
    *at = std::move(list);
    return rest;
}

// One text, the slice size asked for and the slices expected. The default path "[]" stands for a
// list that is the whole answer.
struct Case {
    const char* name;
    std::string json;
    std::size_t slice_bytes;
    std::vector<std::string> slices;  // empty: nothing to cut
    std::string path = "[]";
};

// A slice ends at the first comma between elements where it has reached the size asked for. In
// "[1234,5,6,7]" with size 4, "1234" is enough; with size 5 it is one byte short and grows to
// "1234,5".
TEST(FindSlices, CutsBetweenElementsOnly) {
    const Case cases[] = {
        {"empty array", "[]", 1, {}},
        {"one element", R"([{"a":1}])", 1, {}},
        {"every element its own slice", "[1,22,333]", 1, {"1", "22", "333"}},
        {"short list", "[1,22,333]", 100, {}},
        {"a slice of exactly the size ends there", "[1234,5,6,7]", 4, {"1234", "5,6,7"}},
        {"one byte short takes the next element", "[1234,5,6,7]", 5, {"1234,5", "6,7"}},
        {"last slice may be short", "[11,22,3]", 2, {"11", "22", "3"}},
        {"brackets, commas, colons in strings", R"(["a,b]","c[,{","}:,"])", 1, {R"("a,b]")", R"("c[,{")", R"("}:,")"}},
        {"escaped quotes and backslashes",
         R"(["q\",\"","bs\\",",\\\",",",x"])",
         1,
         {R"("q\",\"")", R"("bs\\")", R"(",\\\",")", R"(",x")"}},
        {"unicode escapes", R"(["caf\u00e9,","\ud83d\udcc1"])", 1, {R"("caf\u00e9,")", R"("\ud83d\udcc1")"}},
        {"nested containers stay whole",
         R"([{"a":[1,2],"b":{"c":","}},[3,[4,5]],{}])",
         1,
         {R"({"a":[1,2],"b":{"c":","}})", "[3,[4,5]]", "{}"}},
        {"white space around", " [ 1 , 2 ,\n3 ] \n", 1, {" 1 ", " 2 ", "\n3 "}},
        {"the scan's shape: its file list",
         R"({"total_files":3,"cancelled":false,"files":[{"path":"/a,b"},{"path":"/c"},{"path":"/d]"}]})",
         1,
         {R"({"path":"/a,b"})", R"({"path":"/c"})", R"({"path":"/d]"})"},
         R"(["files"])"},
        {"the list of the most slices, wherever it is",
         R"({"small":[1,2],"big":[333,444,555],"n":{"x":[1,2,3,4,5,6,7]}})",
         1,
         {"1", "2", "3", "4", "5", "6", "7"},
         R"(["n","x"])"},
        {"the undo history's shape: the entries of its large batch",
         R"([{"id":"a","entries":[{"src":"/1"},{"src":"/2"},{"src":"/3"}]},{"id":"b","entries":[{"src":"/4"}]}])",
         1,
         {R"({"src":"/1"})", R"({"src":"/2"})", R"({"src":"/3"})"},
         R"([0,"entries"])"},
        {"a list in a list", "[[5],[1,2,3,4],[6]]", 1, {"1", "2", "3", "4"}, "[1]"},
        {"of two lists as long, the outer", "[[1,2],[3,4]]", 1, {"[1,2]", "[3,4]"}},
        {"a member name with escapes",
         R"({"f\u00efles \"x\"":[1,2],"n":0})",
         1,
         {"1", "2"},
         "[\"f\xC3\xAFles \\\"x\\\"\"]"},
        {"a repeated name is not cut", R"({"files":[1,2,3],"files":0})", 1, {}},
        {"nor one deeper down: the outer list is cut instead",
         R"([{"e":[1,2,3],"n":0,"e":0},{}])",
         1,
         {R"({"e":[1,2,3],"n":0,"e":0})", "{}"}},
        {"the same name spelled otherwise", R"({"files":[1,2,3],"fil\u0065s":0})", 1, {}},
        {"a name holding a NUL", R"({"a\u0000":[1,2,3]})", 1, {}},
        {"an object without lists", R"({"a":"[1,2]","b":{"c":"[1,2]"}})", 1, {}},
        {"not a list or object", R"("[1,2,3]")", 1, {}},
        {"a number", "12345", 1, {}},
        {"nothing", "", 1, {}},
        {"an open string", R"(["a","b)", 1, {}},
        {"an open list", "[1,2,3", 1, {}},
        {"more after the value", "[1,2,3]x", 1, {}},
        {"closing too much", "[1,2]]", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerSlices got = find_slices(c.json, c.slice_bytes);
        // An empty expectation means the finder must decline, so the path and the rebuilt value
        // are not looked at.
        if (c.slices.empty()) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(slice_texts(c.json, got), c.slices);
        // Compared as text: the path has no spaces, and a name outside ASCII stands in it as plain
        // UTF-8, not as an escape.
        EXPECT_EQ(got.path, c.path);
        // This is why a repeated name rules a list out: parsing keeps the last value, 0 in
        // {"files":[1,2,3],"files":0}, and putting the list back at "files" would overwrite it.
        EXPECT_EQ(rebuild(c.json, got), Json::parse(c.json));
    }
}

// A file list of some megabytes, cut at the default size: slices are at
// least that big, none much bigger, and they join back to the same value.
TEST(FindSlices, CutsABigListIntoEvenSlices) {
    std::string json = R"({"total_files":60000,"files":[)";
    for (int i = 0; i < 60000; ++i) {
        if (i) json += ',';
        // The comma, quotes and bracket inside each path would mislead a search that did not keep
        // track of strings.
        json += R"({"path":"/home/me/folder )" + std::to_string(i % 97) + R"(/file, \"quoted\" [)" + std::to_string(i) +
                R"(].txt","size":)" + std::to_string(i * 7) + "}";
    }
    json += R"(],"cancelled":false})";
    AnswerSlices got = find_slices(json);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.path, R"(["files"])");
    std::vector<std::string> slices = slice_texts(json, got);
    EXPECT_GE(slices.size(), 4u);
    // The last slice is left out, since it holds whatever remains and may be short.
    for (std::size_t k = 0; k + 1 < slices.size(); ++k) {
        EXPECT_GE(slices[k].size(), kSliceBytes);
        // A slice can pass the size by less than one element and its comma. The elements here are
        // at most 72 bytes long, so 200 leaves ample room.
        EXPECT_LT(slices[k].size(), kSliceBytes + 200);
    }
    EXPECT_EQ(rebuild(json, got), Json::parse(json));
}

TEST(FindSlices, ReadsTheAnswerFile) {
    std::string json = "[\"" + std::string(300, 'a') + "\",\"" + std::string(300, 'b') + "\"]";
    int fd = ::memfd_create("answer", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The NUL that ends c_str() is written too, so the file is one byte longer than the length
    // given to the finder, which has to stop at that length.
    ASSERT_EQ(::write(fd, json.c_str(), json.size() + 1), static_cast<ssize_t>(json.size() + 1));
    AnswerSlices got = find_slices_in_file(fd, json.size(), 100);
    ::close(fd);
    EXPECT_EQ(slice_texts(json, got),
              (std::vector<std::string>{"\"" + std::string(300, 'a') + "\"", "\"" + std::string(300, 'b') + "\""}));
    // A descriptor that cannot be read yields no slices.
    EXPECT_TRUE(find_slices_in_file(-1, json.size(), 100).empty());
}

// True when the slices sit on the list's brackets and commas in `json`.
bool on_structure(std::string_view json, const AnswerSlices& s) {
    // The closing offset is held against the length before either bracket is read.
    if (s.close >= json.size() || json[s.open] != '[' || json[s.close] != ']') return false;
    for (std::size_t cut : s.cuts)
        if (cut <= s.open || cut >= s.close || json[cut] != ',') return false;
    return true;
}

// A scan-like answer of `count` files whose names hold characters of two,
// three and four bytes, and the given extra text in every name.
std::string files_json(int count, const std::string& extra = "") {
    std::string json = "{\"t\u00f6tal\":1,\"f\xC3\xAFles\":[";
    for (int i = 0; i < count; ++i) {
        if (i) json += ',';
        // Each name holds one character of two bytes, two of three and one of four. As JSON
        // escapes they take 6, 6, 6 and 12 bytes, so every element grows by 18.
        json += "{\"path\":\"/home/me/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC " + std::to_string(i) + extra +
                " \xF0\x9F\x93\x81\",\"size\":" + std::to_string(i) + "}";
    }
    return json + "],\"cancelled\":false}";
}

TEST(SlicesInAscii, FollowTheEscapesOfEveryWidth) {
    std::string json = files_json(200);
    AnswerSlices found = find_slices(json, 500);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.path, "[\"f\xC3\xAFles\"]");
    std::string ascii = ascii_json(json);
    // Offsets move by the growth of all that stands before them. The list's opening bracket goes
    // from 21 to 29, as the two member names ahead of it each grow by 4.
    AnswerSlices moved = slices_in_ascii(json, found);
    EXPECT_EQ(moved.cuts.size(), found.cuts.size());
    EXPECT_TRUE(on_structure(ascii, moved));
    EXPECT_EQ(rebuild(ascii, moved), Json::parse(json));
}

// Reads from offset 0 whatever the descriptor's position. A short read fails the test but still
// returns the full length, with NULs at the end.
std::string read_file(int fd, std::uint64_t length) {
    std::string out(length, '\0');
    EXPECT_EQ(::pread(fd, out.data(), length, 0), static_cast<ssize_t>(length));
    return out;
}

// What the window sends: the file holds the ASCII text and the slices fit
// it, also when broken UTF-8 had to be repaired first (every offset moves).
TEST(AnswerFile, HoldsTheAsciiTextAndSlicesThatFitIt) {
    // The byte FF never occurs in valid UTF-8, so the second round forces a repair in every name.
    for (const std::string extra : {"", " \xFF broken"}) {
        SCOPED_TRACE(extra);
        std::string json = files_json(40000, extra);
        // More than two slices' worth of text, so that the list has to be cut.
        ASSERT_GT(json.size(), 2 * kSliceBytes);
        AnswerFile file = answer_file(json);
        ASSERT_GE(file.fd, 0) << std::strerror(errno);
        std::string stored = read_file(file.fd, file.length);
        ::close(file.fd);
        EXPECT_EQ(stored, ascii_json(json));
        ASSERT_FALSE(file.slices.empty());
        EXPECT_TRUE(on_structure(stored, file.slices));
        // Measured against the stored text and not the original, which does not parse in the round
        // with broken UTF-8.
        EXPECT_EQ(rebuild(stored, file.slices), Json::parse(stored));
    }
}

}  // namespace
}  // namespace larkhold::shell
