#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/json_list.hpp"

using namespace larkhold;

namespace {

// Item k: a quoted run of k % 13 letters, so chunks differ in length.
std::string item(std::size_t k) { return "\"" + std::string(k % 13, static_cast<char>('a' + k % 26)) + "\""; }

ListLayout layout_of(std::size_t count) {
    return measure_list_items(count, [](std::size_t begin, std::size_t end) {
        std::size_t n = 0;
        for (std::size_t k = begin; k < end; ++k) n += item(k).size();
        return n;
    });
}

// Writes the items as measured; `miscount` makes item `wrong` one byte too long.
ItemsPlacer placer(std::size_t wrong = SIZE_MAX) {
    return [wrong](char* at, char* limit, std::size_t begin, std::size_t end) -> char* {
        for (std::size_t k = begin; k < end; ++k) {
            std::string text = item(k) + (k == wrong ? "x" : "");
            if (k > begin) text.insert(0, ",");
            if (text.size() > static_cast<std::size_t>(limit - at)) return nullptr;
            at += text.copy(at, text.size());
        }
        return at;
    };
}

std::string one_by_one(std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count; ++k) out += (k ? "," : "") + item(k);
    return out;
}

}  // namespace

TEST(JsonList, StreamedItemsEqualThoseWrittenInPlace) {
    // Below and above the length written on every core, with windows of
    // one chunk, a few chunks and the whole list.
    for (std::size_t count : {0, 1, 5, 4095, 4096, 10'000}) {
        const ListLayout layout = layout_of(count);
        std::string in_place;
        place_measured_items(in_place, layout, placer());
        ASSERT_EQ(in_place, one_by_one(count)) << count;
        for (std::size_t window : {std::size_t{1}, std::size_t{20'000}, kStreamWindowBytes}) {
            std::string streamed;
            std::size_t pieces = 0, longest_chunk = 0;
            for (std::size_t length : layout.lengths) longest_chunk = std::max(longest_chunk, length);
            stream_measured_items(
                layout, placer(),
                [&](std::string_view piece) {
                    ++pieces;
                    EXPECT_LE(piece.size(), std::max(window, longest_chunk)) << count << " window " << window;
                    streamed += piece;
                },
                window);
            EXPECT_EQ(streamed, in_place) << count << " window " << window;
            if (window == 1) {
                EXPECT_EQ(pieces, layout.lengths.size()) << count;
            }
        }
    }
}

TEST(JsonList, MiscountedItemIsNeverHandedOn) {
    for (std::size_t count : {5, 10'000}) {
        const ListLayout layout = layout_of(count);
        const std::size_t wrong = count - 2;
        std::string in_place;
        EXPECT_THROW(place_measured_items(in_place, layout, placer(wrong)), std::logic_error) << count;
        // Windows before the one holding the bad item go out; that one never.
        std::string streamed;
        EXPECT_THROW(stream_measured_items(
                         layout, placer(wrong), [&](std::string_view piece) { streamed += piece; }, 1),
                     std::logic_error)
            << count;
        EXPECT_EQ(streamed, one_by_one(count).substr(0, streamed.size())) << count;
        EXPECT_LT(streamed.size(), one_by_one(wrong).size()) << count;
    }
}
