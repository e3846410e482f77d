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
        {"a\xFFz", "a\xEF\xBF\xBDz"},                  // stray byte
        {"a\xC3", "a\xEF\xBF\xBD"},                    // cut short at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valid_utf8(c.in), c.out) << c.in;
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(SettleScript, ResolvesWithTheJsonAndRejectsWithAQuotedText) {
    EXPECT_EQ(settle_script(7, Answer::json("{\"a\":[1,2]}")), "window.__LARKHOLD__._settle(7,true,{\"a\":[1,2]});");
    EXPECT_EQ(settle_script(8, Answer::null()), "window.__LARKHOLD__._settle(8,true,null);");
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
    EXPECT_TRUE(answer_fits_inline(Answer::json(std::string(kInlineAnswerLimit, '1'))));
    EXPECT_FALSE(answer_fits_inline(Answer::json(std::string(kInlineAnswerLimit + 1, '1'))));
    EXPECT_TRUE(answer_fits_inline(Answer::error(std::string(kInlineAnswerLimit + 1, 'e'))));
}

TEST(CallbackScript, CarriesTheMessageObject) {
    EXPECT_EQ(callback_script(3, "{\"event\":\"x\",\"id\":1,\"payload\":null}"),
              "window.__LARKHOLD__._deliver(3,{\"event\":\"x\",\"id\":1,\"payload\":null});");
}

}  // namespace
}  // namespace larkhold::shell
