/*
 * Compares the JSON writer with independent references: Json::dump for strings and std::to_string
 * for integers. The length functions are checked on the same inputs, because a length worked out
 * in advance must equal what the writer then produces. The verbatim checks tell which texts can be
 * copied between quotes without an escape.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "lib/json_read.hpp"
#include "lib/json_write.hpp"

using namespace larkhold;

// Every character that needs an escape, at every place in texts long enough
// to cross the writer's eight-byte blocks, gives the same text as the
// reference serialiser (raw UTF-8, "/" and DEL unescaped).
TEST(JsonWrite, StringsMatchTheReferenceSerialiser) {
    // The NUL is built with std::string(1, '\0') because the literal "\0" would convert to an
    // empty string.
    const std::string specials[] = {"\"", "\\", "\b", "\f", "\n", "\r", "\t", std::string(1, '\0'), "\x01", "\x1f"};
    for (const auto& special : specials)
        for (std::size_t len = 0; len < 20; ++len)
            for (std::size_t at = 0; at <= len; ++at) {
                // The tail is 8 bytes long, so the texts run from 9 to 28 bytes and the special
                // character stands at offsets 0 to 19.
                std::string text = std::string(len, 'a') + "/\x7f" + "é🚀";
                text.insert(at, special);
                std::string out;
                append_json_string(out, text);
                EXPECT_EQ(out, Json(text).dump()) << len << " " << at;
                EXPECT_EQ(json_string_length(text), out.size()) << len << " " << at;
            }
}

// Bytes from 0x80 up need no escape, so they rule out the ASCII answer alone, even a lone \xff
// that is not valid UTF-8. In "eight by\\" the backslash is the ninth byte, just past a full
// block.
TEST(JsonWrite, VerbatimTexts) {
    struct Case {
        std::string text;
        bool verbatim, verbatim_ascii;
    } cases[] = {
        {"", true, true},
        {"plain name.txt", true, true},
        {"/slash and \x7f", true, true},
        {"a long clean text that spans several blocks", true, true},
        {"é🚀", true, false},
        {"twelve bytes\xff", true, false},
        {"quote\" here", false, false},
        {"eight by\\", false, false},
        {"\t", false, false},
        {"late in a long text: \x01", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_json_verbatim(c.text), c.verbatim) << c.text;
        EXPECT_EQ(is_json_verbatim_ascii(c.text), c.verbatim_ascii) << c.text;
        if (c.verbatim) {
            // Without escapes, the two quotes are all that is added.
            EXPECT_EQ(json_string_length(c.text), c.text.size() + 2) << c.text;
        }
    }
}

// Every length of number, both sides of each power of ten, and the limits.
TEST(JsonWrite, DecimalNumbers) {
    std::vector<std::uint64_t> unsigned_cases = {0, std::numeric_limits<std::uint64_t>::max()};
    std::vector<std::int64_t> signed_cases = {0, std::numeric_limits<std::int64_t>::max(),
                                              std::numeric_limits<std::int64_t>::min()};
    for (std::uint64_t p = 1; p <= 10'000'000'000'000'000'000ULL; p *= 10) {
        unsigned_cases.insert(unsigned_cases.end(), {p - 1, p, p + 1});
        // Powers up to 10^18 fit int64_t. The smallest int64_t has no positive counterpart to
        // negate, so it is listed by hand above.
        if (p <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            for (auto n : {p - 1, p, p + 1})
                signed_cases.insert(signed_cases.end(), {static_cast<std::int64_t>(n), -static_cast<std::int64_t>(n)});
        // The next step would wrap: 10^20 modulo 2^64 is 7766279631452241920, which passes the
        // loop condition again.
        if (p == 10'000'000'000'000'000'000ULL) break;
    }
    // The longest texts have 20 characters: the largest u64, and the smallest i64 with its sign.
    char buf[24];
    for (std::uint64_t n : unsigned_cases) {
        std::string expected = std::to_string(n);
        EXPECT_EQ(decimal_length(n), expected.size()) << n;
        EXPECT_EQ(std::string(buf, write_decimal(buf, n)), expected) << n;
    }
    for (std::int64_t n : signed_cases) {
        std::string expected = std::to_string(n);
        EXPECT_EQ(decimal_length(n), expected.size()) << n;
        EXPECT_EQ(std::string(buf, write_decimal(buf, n)), expected) << n;
    }
}
