#pragma once
// Texts that name files. A path must name one file wherever the program
// runs: a relative one would name whatever lies below the process's working
// folder ("." would be that folder itself), so only absolute paths are
// taken. The system ends a path at U+0000, so a text that holds one would
// act on another file than the one it names ("/a.txt\0.x" is "/a.txt" to
// the system); names joined into a destination must stay in their folder.
#include <optional>
#include <string>
#include <string_view>

#include "lib/json_read.hpp"

namespace larkhold {

// Why `path` cannot name a file ("a path must be absolute"), or nullopt.
std::optional<std::string> path_text_problem(std::string_view path);

// Why `name` cannot be one file name inside a folder, or nullopt: empty,
// "." or "..", or holding "/" or U+0000 ("a file name cannot be empty").
std::optional<std::string> file_name_problem(std::string_view name);

// An argument or record field that is a path: it reads as a string does,
// and a string that path_text_problem rejects is a read error.
struct PathText {
    std::string value;
};

// The same, where the empty text is a value of its own ("no folder").
struct PathTextOrEmpty {
    std::string value;
};

template <>
struct JsonReader<PathText> {
    static PathText read(const Json& v);
};

template <>
struct JsonReader<PathTextOrEmpty> {
    static PathTextOrEmpty read(const Json& v);
};

}  // namespace larkhold
