/*
 * Checks the text that carries command answers and events into the page: UTF-8 repair, the scripts
 * that settle a call or deliver a message, and the ASCII form of JSON, as a string and in a sealed
 * memory file. The parts build on each other: broken bytes become U+FFFD before escaping, and the
 * memory file has to hold the same text that ascii_json returns.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "lib/json_read.hpp"
#include "shell/page_link.hpp"

namespace larkhold::shell {
namespace {

TEST(ValidUtf8, ReplacesEveryBrokenSequence) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x93\x81", "caf\xC3\xA9 \xF0\x9F\x93\x81"},
        {"a\xFFz", "a\xEF\xBF\xBDz"},                                              // stray byte
        {"a\xC3", "a\xEF\xBF\xBD"},                                                // cut short at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valid_utf8(c.in), c.out) << c.in;
        // A text is valid exactly when the repair leaves it unchanged, so one table serves both
        // functions. In the broken cases each bad byte gets its own U+FFFD: the three-byte
        // surrogate becomes three of them.
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(SettleScript, ResolvesWithTheJsonAndRejectsWithAQuotedText) {
    EXPECT_EQ(settle_script(7, Answer::json("{\"a\":[1,2]}")), "window.__LARKHOLD__._settle(7,true,{\"a\":[1,2]});");
    EXPECT_EQ(settle_script(8, Answer::null()), "window.__LARKHOLD__._settle(8,true,null);");
    // The error text becomes a quoted string literal, so its quotes and line break must be
    // escaped; a raw line break would end the literal and make the script a syntax error.
    EXPECT_EQ(settle_script(9, Answer::error("bad \"x\"\n</script>")),
              "window.__LARKHOLD__._settle(9,false,\"bad \\\"x\\\"\\n</script>\");");
}

TEST(SettleScript, NeverCarriesBrokenUtf8) {
    std::string script = settle_script(1, Answer::error("/tmp/\xFF.txt: No such file"));
    EXPECT_TRUE(is_valid_utf8(script));
    EXPECT_NE(script.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(AnswerRoute, OnlyBigResultsLeaveTheScript) {
    EXPECT_TRUE(answer_fits_inline(Answer::json("[1,2,3]")));
    // The limit itself still fits; one byte more does not. Errors stay in the script at any
    // length, as the last check shows.
    EXPECT_TRUE(answer_fits_inline(Answer::json(std::string(kInlineAnswerLimit, '1'))));
    EXPECT_FALSE(answer_fits_inline(Answer::json(std::string(kInlineAnswerLimit + 1, '1'))));
    EXPECT_TRUE(answer_fits_inline(Answer::error(std::string(kInlineAnswerLimit + 1, 'e'))));
}

TEST(CallbackScript, CarriesTheMessageObject) {
    EXPECT_EQ(callback_script(3, "{\"event\":\"x\",\"id\":1,\"payload\":null}"),
              "window.__LARKHOLD__._deliver(3,{\"event\":\"x\",\"id\":1,\"payload\":null});");
}

TEST(AsciiJson, EscapesEveryCharacterBeyondAsciiAndKeepsTheValue) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {R"(["plain \"q\" \n",1,true])", R"(["plain \"q\" \n",1,true])"},
        {"[\"caf\xC3\xA9\"]", R"(["caf\u00e9"])"},
        {"{\"\xE6\x97\xA5\xE6\x9C\xAC\":\"\xEF\xBF\xBF\"}", R"({"\u65e5\u672c":"\uffff"})"},
        {"[\"\xF0\x9F\x93\x81 \xF4\x8F\xBF\xBF\"]", R"(["\ud83d\udcc1 \udbff\udfff"])"},  // surrogate pairs
        {"[\"a\xFFz\",\"\xED\xA0\x80\"]", R"(["a\ufffdz","\ufffd\ufffd\ufffd"])"},        // repaired first
        {"\"0123456789abcdef\xC3\xA9\"", R"("0123456789abcdef\u00e9")"},                  // after a clean block
    };
    for (const auto& c : cases) {
        std::string got = ascii_json(c.in);
        EXPECT_EQ(got, c.out) << c.in;
        EXPECT_TRUE(is_ascii(got));
        // Broken input is left out of this comparison: its repaired form no longer has the same
        // value, and the original may not parse at all.
        if (is_valid_utf8(c.in)) {
            EXPECT_EQ(Json::parse(got), Json::parse(c.in)) << c.in;
        }
    }
}

// Reads from the start wherever the writer left the file offset. A read error ends the loop just
// as the end of the file does, so a failure shows up as a text that is too short.
std::string read_whole(int fd) {
    std::string out;
    char buf[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

TEST(AsciiJsonMemfd, HoldsTheAsciiTextAndANulAndIsSealed) {
    // Long ASCII runs, characters beyond ASCII between them, a broken byte
    // late in the text: past the writer's buffer more than once.
    std::string json = "[";
    // The runs of x grow from 0 to 199 and start over, so escapes fall at many different offsets.
    // Together they make about 4 MB.
    for (int i = 0; i < 40000; ++i) {
        if (i) json += ',';
        json += i % 7 == 0 ? "\"caf\xC3\xA9 \xF0\x9F\x93\x81 " : "\"file ";
        json += std::string(static_cast<std::size_t>(i % 200), 'x') + "\"";
    }
    json += ",\"\xFF\"]";
    std::uint64_t length = 0;
    int fd = ascii_json_memfd(json, length);
    // The remaining checks need a usable descriptor, so a failure stops the test here.
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::string stored = read_whole(fd);
    std::string expected = ascii_json(json);
    EXPECT_EQ(length, expected.size());
    // The stored text has one byte more than length reports: the closing NUL is not counted.
    EXPECT_EQ(stored, expected + '\0');
    EXPECT_EQ(::fcntl(fd, F_GET_SEALS) & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL),
              F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    // With the seals in place the kernel refuses both a write and a shrink, even through the
    // descriptor that created the file.
    EXPECT_EQ(::pwrite(fd, "x", 1, 0), -1);
    EXPECT_EQ(::ftruncate(fd, 1), -1);
    ::close(fd);
}

}  // namespace
}  // namespace larkhold::shell
