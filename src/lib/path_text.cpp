/*
 * Checks texts that are to name files and reads them from JSON. The two problem functions return a
 * message or nullopt, and the JSON readers turn a rejected path into a JsonError.
 */
#include "lib/path_text.hpp"

namespace larkhold {

std::optional<std::string> path_text_problem(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return "a path cannot hold U+0000";
    if (path.empty()) return "a path cannot be empty";
    // front() needs a non-empty text, so the empty check has to come first.
    if (path.front() != '/') return "a path must be absolute";
    return std::nullopt;
}

std::optional<std::string> file_name_problem(std::string_view name) {
    if (name.empty()) return "a file name cannot be empty";
    if (name == "." || name == "..") return "a file name cannot be \"" + std::string(name) + "\"";
    if (name.find('/') != std::string_view::npos) return "a file name cannot hold \"/\"";
    if (name.find('\0') != std::string_view::npos) return "a file name cannot hold U+0000";
    return std::nullopt;
}

PathText JsonReader<PathText>::read(const Json& v) {
    std::string text = read_json<std::string>(v);
    // Tested separately to give U+0000 its own message; after it, the check below fails just for
    // empty or relative paths.
    if (text.find('\0') != std::string::npos)
        throw JsonError("invalid value: " + describe_json_value(v) + ", expected a path without U+0000");
    if (path_text_problem(text))
        throw JsonError("invalid value: " + describe_json_value(v) + ", expected an absolute path");
    return PathText{std::move(text)};
}

PathTextOrEmpty JsonReader<PathTextOrEmpty>::read(const Json& v) {
    // The empty string must be caught before the PathText reader, which rejects it. Values that
    // aren't strings go on to that reader for its type error.
    if (v.is_string() && v.get_ref<const std::string&>().empty()) return {};
    return PathTextOrEmpty{read_json<PathText>(v).value};
}

}  // namespace larkhold
