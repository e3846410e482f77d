#include <gtest/gtest.h>

#include "lib/json_read.hpp"
#include "lib/json_write.hpp"

using namespace larkhold;

// Every character that needs an escape, at every place in texts long enough
// to cross the writer's eight-byte blocks, gives the same text as the
// reference serialiser (raw UTF-8, "/" and DEL unescaped).
TEST(JsonWrite, StringsMatchTheReferenceSerialiser) {
    const std::string specials[] = {"\"", "\\", "\b", "\f", "\n", "\r", "\t", std::string(1, '\0'), "\x01", "\x1f"};
    for (const auto& special : specials)
        for (std::size_t len = 0; len < 20; ++len)
            for (std::size_t at = 0; at <= len; ++at) {
                std::string text = std::string(len, 'a') + "/\x7f" + "é🚀";
                text.insert(at, special);
                std::string out;
                append_json_string(out, text);
                EXPECT_EQ(out, Json(text).dump()) << len << " " << at;
                EXPECT_EQ(json_string_length(text), out.size()) << len << " " << at;
            }
}
