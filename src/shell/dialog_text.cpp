/*
 * Shortens a text by counting decoded characters and line breaks until a limit is met.
 */
#include "shell/dialog_text.hpp"

#include "lib/utf8.hpp"

namespace larkhold::shell {

std::string dialog_text(std::string_view text, std::size_t max_chars, std::size_t max_lines) {
    std::size_t chars = 0, lines = 1;
    for (std::size_t i = 0; i < text.size();) {
        // Tested only while text remains, so a text of exactly `max_chars` characters comes back
        // whole, without the ellipsis.
        if (chars == max_chars || (text[i] == '\n' && lines == max_lines))
            return std::string(text.substr(0, i)) + "\u2026";
        char32_t cp;
        int length = decode_utf8_at(text, i, cp);
        if (text[i] == '\n') ++lines;
        ++chars;
        i += length > 0 ? static_cast<std::size_t>(length) : 1;
    }
    return std::string(text);
}

}  // namespace larkhold::shell
