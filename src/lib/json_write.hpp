#pragma once
// A small streaming JSON writer for large answers (file lists of a million
// entries), appending straight into one string. Small answers may use
// nlohmann::ordered_json instead; both write the same compact form: no white
// space, raw UTF-8, "/" not escaped, control characters as \u00XX.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace larkhold {

// Appends `text` as a quoted JSON string.
void append_json_string(std::string& out, std::string_view text);
// How many bytes append_json_string appends for `text`, quotes included.
std::size_t json_string_length(std::string_view text);

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { separator(); out_.push_back('{'); first_ = true; }
    void end_object() { out_.push_back('}'); first_ = false; }
    void begin_array() { separator(); out_.push_back('['); first_ = true; }
    void end_array() { out_.push_back(']'); first_ = false; }

    // A key inside an object; the value written next belongs to it.
    void key(std::string_view name) {
        separator();
        append_json_string(out_, name);
        out_.push_back(':');
        first_ = true;  // no comma before the value
    }

    void value(std::string_view s) { separator(); append_json_string(out_, s); }
    void value(const char* s) { value(std::string_view(s)); }
    void value(bool b) { separator(); out_ += b ? "true" : "false"; }
    void value(std::uint64_t n);
    void value(std::int64_t n);
    void value(std::uint32_t n) { value(static_cast<std::uint64_t>(n)); }
    void null() { separator(); out_ += "null"; }
    // An array of strings.
    void value(const std::vector<std::string>& list) {
        begin_array();
        for (const auto& s : list) value(s);
        end_array();
    }
    // Already serialised JSON.
    void raw(std::string_view json) { separator(); out_ += json; }

    std::string& out() { return out_; }

private:
    void separator() {
        if (!first_) out_.push_back(',');
        first_ = false;
    }

    std::string& out_;
    bool first_ = true;
};

}  // namespace larkhold
