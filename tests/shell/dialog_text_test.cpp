#include <gtest/gtest.h>

#include "shell/dialog_text.hpp"

using larkhold::shell::dialog_text;

TEST(DialogText, CutsLongTextsWithAnEllipsis) {
    const std::string e_acute = "\xC3\xA9", emoji = "\xF0\x9F\x98\x80";
    const struct {
        std::string text;
        std::size_t chars, lines;
        std::string shown;
    } cases[] = {
        {"short", 10, 3, "short"},
        {"exactly10!", 10, 3, "exactly10!"},
        {"eleven char", 10, 3, "eleven cha\u2026"},
        {"", 10, 3, ""},
        // Characters, not bytes: never cut inside one.
        {e_acute + e_acute + e_acute, 2, 3, e_acute + e_acute + "\u2026"},
        {"ab" + emoji + emoji, 3, 3, "ab" + emoji + "\u2026"},
        // Lines: a text of many short lines is cut after the last one shown.
        {"1\n2\n3\n4", 100, 3, "1\n2\n3\u2026"},
        {"1\n2\n3", 100, 3, "1\n2\n3"},
        {"title\nsecond", 100, 1, "title\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dialog_text(c.text, c.chars, c.lines), c.shown);
    }
    // A message of 100 MB shows a few thousand characters.
    const std::string huge(100u << 20, 'x');
    std::string shown = dialog_text(huge, larkhold::shell::kMaxMessageChars, larkhold::shell::kMaxMessageLines);
    EXPECT_EQ(shown, std::string(larkhold::shell::kMaxMessageChars, 'x') + "\u2026");
}
