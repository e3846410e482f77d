#include "shell/page_link.hpp"

#include "lib/json_write.hpp"
#include "lib/utf8.hpp"

namespace larkhold::shell {

namespace {

// Appends `text`, repaired only when it is not valid UTF-8.
void append_valid_utf8(std::string& out, std::string_view text) {
    if (is_valid_utf8(text))
        out += text;
    else
        append_utf8_lossy(out, text);
}

}  // namespace

std::string valid_utf8(std::string_view text) {
    std::string out;
    append_valid_utf8(out, text);
    return out;
}

std::string settle_script(std::uint64_t id, const Answer& answer) {
    std::string script = "window.__LARKHOLD__._settle(" + std::to_string(id) + (answer.ok ? ",true," : ",false,");
    if (answer.ok)
        append_valid_utf8(script, answer.text);
    else
        append_json_string(script, valid_utf8(answer.text));
    script += ");";
    return script;
}

std::string callback_script(std::int64_t callback, std::string_view message_json) {
    std::string script = "window.__LARKHOLD__._deliver(" + std::to_string(callback) + ",";
    append_valid_utf8(script, message_json);
    script += ");";
    return script;
}

bool answer_fits_inline(const Answer& answer) {
    return !answer.ok || answer.text.size() <= kInlineAnswerLimit;  // error texts are short
}

}  // namespace larkhold::shell
