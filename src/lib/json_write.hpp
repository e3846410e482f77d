#pragma once
// A small streaming JSON writer for large answers (file lists of a million
// entries), appending straight into one string. Small answers may use
// nlohmann::ordered_json instead; both write the same compact form: no white
// space, raw UTF-8, "/" not escaped, control characters as \u00XX.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace larkhold {

// Appends `text` as a quoted JSON string.
void append_json_string(std::string& out, std::string_view text);
// How many bytes append_json_string appends for `text`, quotes included.
std::size_t json_string_length(std::string_view text);
// Where the next byte at or after `i` that a JSON string must escape (a
// quote, a backslash, a control character) is, or text.size().
std::size_t json_next_to_escape(std::string_view text, std::size_t i);
// True when nothing in `text` needs an escape: JSON holds it as it is.
bool is_json_verbatim(std::string_view text);
// The same, with every byte ASCII (so also valid UTF-8).
bool is_json_verbatim_ascii(std::string_view text);

// How many characters `n` takes in decimal, the sign included. (Inline:
// a million-record answer asks it several times per record.)
inline std::size_t decimal_length(std::uint64_t n) {
    static constexpr auto kPowers = [] {
        std::array<std::uint64_t, 20> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    // log10 from the bit width (1233 / 4096 is just above log10(2)), then
    // one comparison settles it; n | 1 gives 0 its one digit.
    std::uint64_t m = n | 1;
    auto guess = static_cast<std::size_t>((std::bit_width(m) * 1233) >> 12);
    return guess + (m >= kPowers[guess] ? 1 : 0);
}
inline std::size_t decimal_length(std::int64_t n) {
    if (n >= 0) return decimal_length(static_cast<std::uint64_t>(n));
    return 1 + decimal_length(~static_cast<std::uint64_t>(n) + 1);  // the magnitude, even of INT64_MIN
}

// Writes `n` in decimal at `at`, two digits at a time from the end back;
// answers the end.
inline char* write_decimal(char* at, std::uint64_t n) {
    static constexpr auto kPairs = [] {
        std::array<char, 200> p{};
        for (int i = 0; i < 100; ++i) {
            p[2 * i] = static_cast<char>('0' + i / 10);
            p[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return p;
    }();
    char* end = at + decimal_length(n);
    char* p = end;
    while (n >= 100) {
        p -= 2;
        std::memcpy(p, &kPairs[2 * (n % 100)], 2);
        n /= 100;
    }
    if (n >= 10) {
        p -= 2;
        std::memcpy(p, &kPairs[2 * n], 2);
    } else {
        *--p = static_cast<char>('0' + n);
    }
    return end;
}
inline char* write_decimal(char* at, std::int64_t n) {
    if (n >= 0) return write_decimal(at, static_cast<std::uint64_t>(n));
    *at = '-';
    return write_decimal(at + 1, ~static_cast<std::uint64_t>(n) + 1);
}

// Copies text already as JSON holds it to `at`; answers the end.
inline char* write_raw(char* at, std::string_view text) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());  // an empty view may hold no address
    return at + text.size();
}

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() {
        separator();
        out_.push_back('{');
        first_ = true;
    }
    void end_object() {
        out_.push_back('}');
        first_ = false;
    }
    void begin_array() {
        separator();
        out_.push_back('[');
        first_ = true;
    }
    void end_array() {
        out_.push_back(']');
        first_ = false;
    }

    // A key inside an object; the value written next belongs to it.
    void key(std::string_view name) {
        separator();
        append_json_string(out_, name);
        out_.push_back(':');
        first_ = true;  // no comma before the value
    }

    void value(std::string_view s) {
        separator();
        append_json_string(out_, s);
    }
    void value(const char* s) { value(std::string_view(s)); }
    void value(bool b) {
        separator();
        out_ += b ? "true" : "false";
    }
    void value(std::uint64_t n);
    void value(std::int64_t n);
    void value(std::uint32_t n) { value(static_cast<std::uint64_t>(n)); }
    void null() {
        separator();
        out_ += "null";
    }
    // An array of strings.
    void value(const std::vector<std::string>& list) {
        begin_array();
        for (const auto& s : list) value(s);
        end_array();
    }
    // Already serialised JSON.
    void raw(std::string_view json) {
        separator();
        out_ += json;
    }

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
