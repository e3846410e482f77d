#include "shell/page_link.hpp"

#include "lib/json_write.hpp"
#include "lib/utf8.hpp"

namespace larkhold::shell {

std::string valid_utf8(std::string_view text) {
    return is_valid_utf8(text) ? std::string(text) : utf8_lossy(text);
}

std::string settle_script(std::uint64_t id, const Answer& answer) {
    std::string script = "window.__LARKHOLD__._settle(" + std::to_string(id) + (answer.ok ? ",true," : ",false,");
    if (answer.ok)
        script += valid_utf8(answer.text);
    else
        append_json_string(script, valid_utf8(answer.text));
    script += ");";
    return script;
}

std::string callback_script(std::int64_t callback, std::string_view message_json) {
    return "window.__LARKHOLD__._deliver(" + std::to_string(callback) + "," + valid_utf8(message_json) + ");";
}

bool answer_fits_inline(const Answer& answer) {
    return !answer.ok || answer.text.size() <= kInlineAnswerLimit;  // error texts are short
}

}  // namespace larkhold::shell
