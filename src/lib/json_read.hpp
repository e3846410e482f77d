#pragma once
// Reading command arguments and stored records from JSON, with the error
// texts the page and the stored files rely on ("missing field `x`",
// "invalid type: string \"a\", expected u64", "struct X with N elements").
//
// A record type T joins in by providing `static T read_json(const Json&)`,
// usually written with RecordReader, which accepts the object form (keys
// matched exactly, unknown keys ignored) and the array form (values in
// field order).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace larkhold {

using Json = nlohmann::ordered_json;

// A value did not read as the type asked for; what() is the detail text.
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text as a source-code string literal would spell it: in double quotes,
// with \" \\ \n \r \t \0 and \u{..} escapes.
std::string quote_like_literal(std::string_view text);

// How an error names the value it found: "integer `5`", "string \"a\"",
// "floating point `2.5`", "boolean `true`", "null", "sequence", "map".
std::string describe_json_value(const Json& value);

[[noreturn]] void throw_invalid_type(const Json& found, std::string_view expected);

// How deeply arrays and objects may nest in a parsed text. Deeper values
// are refused before they are built: a value nested tens of thousands of
// levels would exhaust a thread's stack in any recursive walk over it.
inline constexpr int kMaxJsonDepth = 512;

// True when a parse callback's event opens an array or object beyond
// kMaxJsonDepth (`depth` as the callback receives it).
bool opens_too_deep(int depth, Json::parse_event_t event);

// Follows the objects a parse has open, from its callback's events: true
// for a key that the object being read has named before.
class RepeatedKeyWatch {
public:
    bool repeated(Json::parse_event_t event, const Json& parsed);

private:
    std::vector<std::unordered_set<std::string>> open_objects_;
};

// Parses one JSON value from the whole text. Nothing may come before it (a
// byte-order mark neither), only white space may follow it (a NUL byte is not
// the end of the text), an object that names a key twice
// is an error ("duplicate field `k`"), and so is nesting deeper than
// kMaxJsonDepth. Throws JsonError.
Json parse_json_strict(std::string_view text);

template <class T>
struct JsonReader {
    static T read(const Json& v) { return T::read_json(v); }
};

template <class T>
T read_json(const Json& v) {
    return JsonReader<T>::read(v);
}

template <>
struct JsonReader<std::string> {
    static std::string read(const Json& v) {
        if (!v.is_string()) throw_invalid_type(v, "a string");
        return v.get_ref<const std::string&>();
    }
};

template <>
struct JsonReader<bool> {
    static bool read(const Json& v) {
        if (!v.is_boolean()) throw_invalid_type(v, "a boolean");
        return v.get<bool>();
    }
};

// Integers: exact JSON integers inside the type's range; fractions, other
// types and out-of-range values are errors.
std::uint64_t read_unsigned(const Json& v, std::uint64_t max, std::string_view type_name);
std::int64_t read_signed(const Json& v, std::string_view type_name);

template <>
struct JsonReader<std::uint64_t> {
    static std::uint64_t read(const Json& v) { return read_unsigned(v, UINT64_MAX, "u64"); }
};
template <>
struct JsonReader<std::uint32_t> {
    static std::uint32_t read(const Json& v) { return static_cast<std::uint32_t>(read_unsigned(v, UINT32_MAX, "u32")); }
};
template <>
struct JsonReader<std::uint8_t> {
    static std::uint8_t read(const Json& v) { return static_cast<std::uint8_t>(read_unsigned(v, UINT8_MAX, "u8")); }
};
template <>
struct JsonReader<std::int64_t> {
    static std::int64_t read(const Json& v) { return read_signed(v, "i64"); }
};

template <class T>
struct JsonReader<std::vector<T>> {
    static std::vector<T> read(const Json& v) {
        if (!v.is_array()) throw_invalid_type(v, "a sequence");
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& element : v) out.push_back(read_json<T>(element));
        return out;
    }
};

// null (or, inside a record, a missing key) is nullopt.
template <class T>
struct JsonReader<std::optional<T>> {
    static std::optional<T> read(const Json& v) {
        if (v.is_null()) return std::nullopt;
        return read_json<T>(v);
    }
};

// Reads one record in field order from either form:
//   RecordReader r(v, "ScanOptions", 4);
//   opts.skip_system = r.field<bool>("skip_system");
//   ...
//   r.finish();
class RecordReader {
public:
    RecordReader(const Json& value, std::string_view struct_name, std::size_t field_count);

    template <class T>
    T field(std::string_view key) {
        if (const Json* v = next(key, false)) return read_json<T>(*v);
        return T{};  // unreachable: next() throws for a missing required field
    }

    // An optional field: a missing key or null gives nullopt. In the array
    // form the element must still be present.
    template <class T>
    std::optional<T> optional_field(std::string_view key) {
        if (const Json* v = next(key, true)) return read_json<std::optional<T>>(*v);
        return std::nullopt;
    }

    // Checks that the array form held no more elements than the record has.
    void finish() const;

private:
    const Json* next(std::string_view key, bool optional);

    const Json& value_;
    std::string_view struct_name_;
    std::size_t field_count_;
    std::size_t index_ = 0;
};

}  // namespace larkhold
