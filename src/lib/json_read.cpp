/*
 * Turns JSON text and parsed values into checked C++ values, reporting failures as JsonError. Text
 * goes through parse_json_strict, whose parser callback refuses excess nesting and notes repeated
 * keys while the value is built. The integer readers and RecordReader then work on the parsed
 * value, and their type and range errors name what was found through describe_json_value.
 * RecordReader keeps a position for the array form, so fields must be asked for in record order
 * and finish() called last.
 */
#include "lib/json_read.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace larkhold {

std::string quote_like_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

// Whole numbers below 1e16 in magnitude keep one decimal, so 2.0 reads "2.0" and can't be mistaken
// for an integer in an error text. Others take the shortest form that reads back to the same
// double: 2.5 stays "2.5" and 1e16 becomes "1e+16".
static std::string format_float(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e16) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", d);
        return buf;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

std::string describe_json_value(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + format_float(v.get<double>()) + "`";
        case Json::value_t::string: return "string " + quote_like_literal(v.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

void throw_invalid_type(const Json& found, std::string_view expected) {
    throw JsonError("invalid type: " + describe_json_value(found) + ", expected " + std::string(expected));
}

// The parser stores a non-negative integer as unsigned and a negative one as signed, which decides
// the branch here. With max 255, 300 and -1 are both an "invalid value", while 2.0 is a float and
// so an "invalid type".
std::uint64_t read_unsigned(const Json& v, std::uint64_t max, std::string_view type_name) {
    if (v.is_number_unsigned()) {
        auto n = v.get<std::uint64_t>();
        if (n > max)
            throw JsonError("invalid value: " + describe_json_value(v) + ", expected " + std::string(type_name));
        return n;
    }
    if (v.is_number_integer()) {  // negative
        throw JsonError("invalid value: " + describe_json_value(v) + ", expected " + std::string(type_name));
    }
    throw_invalid_type(v, type_name);
}

std::int64_t read_signed(const Json& v, std::string_view type_name) {
    // is_number_integer() is also true for unsigned values, so they are excluded here and get
    // their own range check below.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto n = v.get<std::uint64_t>();
        // Compared while still unsigned: 9223372036854775808 is one above INT64_MAX and would turn
        // negative if cast first.
        if (n > static_cast<std::uint64_t>(INT64_MAX))
            throw JsonError("invalid value: " + describe_json_value(v) + ", expected " + std::string(type_name));
        return static_cast<std::int64_t>(n);
    }
    throw_invalid_type(v, type_name);
}

// The parser reports the depth before the new container is counted, so the outermost one arrives
// with depth 0. Depth 511 opens the 512th level and passes; depth 512 is refused.
bool opens_too_deep(int depth, Json::parse_event_t event) {
    return depth >= kMaxJsonDepth &&
           (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start);
}

// Keeps one set of keys per open object, innermost last, so {"a":{"a":1}} is no repeat but
// {"a":1,"a":2} is. It must see every event of a parse in order, or keys would be held against the
// wrong object.
bool RepeatedKeyWatch::repeated(Json::parse_event_t event, const Json& parsed) {
    switch (event) {
        case Json::parse_event_t::object_start: open_objects_.emplace_back(); break;
        case Json::parse_event_t::object_end:
            if (!open_objects_.empty()) open_objects_.pop_back();
            break;
        case Json::parse_event_t::key:
            return !open_objects_.empty() && !open_objects_.back().insert(parsed.get<std::string>()).second;
        default: break;
    }
    return false;
}

namespace {
// Thrown out of the parser callback to stop the parse at once. It is not a Json::exception, so it
// gets its own catch and message.
struct TooDeep {};
}  // namespace

Json parse_json_strict(std::string_view text) {
    // The parser takes a NUL byte for the end of the text, which would let
    // anything follow it.
    if (text.find('\0') != std::string_view::npos) throw JsonError("unexpected NUL byte in JSON text");
    // The parser would quietly skip a byte-order mark, which JSON text never starts with.
    if (text.starts_with("\xEF\xBB\xBF")) throw JsonError("a byte-order mark cannot start JSON text");
    // A repeated key fails the whole parse, instead of the later value
    // silently winning.
    RepeatedKeyWatch watch;
    // Holds the first repeated key. The parse still runs to its end, so a syntax error or too deep
    // nesting later in the text is reported instead of the duplicate. An empty key that repeats
    // leaves this empty.
    std::string duplicate;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (opens_too_deep(depth, event)) throw TooDeep{};
        if (watch.repeated(event, parsed) && duplicate.empty()) duplicate = parsed.get<std::string>();
        return true;
    };
    Json value;
    try {
        value = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true,
                            /*ignore_comments=*/false);
    } catch (const Json::exception& e) {
        throw JsonError(e.what());
    } catch (const TooDeep&) {
        throw JsonError("nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
    }
    if (!duplicate.empty()) throw JsonError("duplicate field `" + duplicate + "`");
    return value;
}

// Keeps a reference to the value and a view of the name, so both must outlive the reader. Anything
// but an object or array is refused here, which lets next() treat whatever is not an array as an
// object.
RecordReader::RecordReader(const Json& value, std::string_view struct_name, std::size_t field_count)
    : value_(value), struct_name_(struct_name), field_count_(field_count) {
    if (!value_.is_object() && !value_.is_array()) throw_invalid_type(value_, "struct " + std::string(struct_name_));
}

// The returned pointer refers into the record's own value. For an array each call takes the next
// element and ignores the key, so a skipped or reordered call would shift all later fields. Three
// elements for a four-field record fail on the fourth call, even when that field is optional.
const Json* RecordReader::next(std::string_view key, bool optional) {
    if (value_.is_array()) {
        std::size_t i = index_++;
        if (i >= value_.size())
            throw JsonError("invalid length " + std::to_string(value_.size()) + ", expected struct " +
                            std::string(struct_name_) + " with " + std::to_string(field_count_) + " elements");
        return &value_[i];
    }
    auto it = value_.find(std::string(key));
    if (it == value_.end()) {
        if (optional) return nullptr;
        throw JsonError("missing field `" + std::string(key) + "`");
    }
    return &*it;
}

// Too few elements already fail in next(), so what is left to catch is a surplus, such as five
// elements for four fields.
void RecordReader::finish() const {
    if (value_.is_array() && value_.size() > field_count_)
        throw JsonError("invalid length " + std::to_string(value_.size()) + ", expected fewer elements in array");
}

}  // namespace larkhold
