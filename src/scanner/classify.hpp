#pragma once
// How a file is classified (category, temporary or junk) and which folders a
// walk leaves out. Pure functions, called once per file or folder of a whole
// drive, so they compare short texts without building anything at run time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/records.hpp"

namespace larkhold {

// The categories, in the order of ScanResult's totals.
inline constexpr std::string_view kCategories[] = {"image", "video", "audio", "document", "archive", "other"};

// "image", "video", "audio", "document", "archive" or "other" for a
// lower-case extension without its dot.
std::string_view categorize_extension(std::string_view extension);
// The same as a position in kCategories.
std::uint8_t category_index(std::string_view extension);

// True for temporary and junk files: a temporary extension, an Office lock
// file ("~$..."), a name ending in ".tmp", or a known junk name.
bool is_temp_file(std::string_view name, std::string_view extension);

// True when a walk must leave out the folder and everything under it.
// `path` is the folder's path as UTF-8 text, `name` its last component as
// listed (raw bytes; a name that is not valid UTF-8 matches no name test).
bool should_skip_dir(std::string_view path, std::string_view name, const ScanOptions& opts);

// The same test with the options prepared once, for walks that ask it of
// every folder.
class FolderFilter {
public:
    explicit FolderFilter(const ScanOptions& opts);
    bool skips(std::string_view path, std::string_view name) const;

private:
    const ScanOptions& opts_;
    std::vector<std::string> excluded_;  // extra_exclude, normalised
};
// The same for a path alone (its last component is the name).
bool should_skip_dir(std::string_view path, const ScanOptions& opts);

// The text after the last "." of a file name; none when there is no "." or
// the only one starts the name (".gitignore"). "a." has the empty extension.
std::optional<std::string_view> extension_of(std::string_view name);

// What the listing reports for one entry.
struct ListedData {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // whole seconds since 1970, 0 when unknown or earlier
    std::int64_t created = 0;   // same rule
};

// What a file's name as listed (raw bytes) gives its FileEntry.
struct NameFacts {
    bool valid_name = false;    // valid UTF-8; otherwise the record's name is ""
    std::string extension;      // lower case, without the dot; "" for none
    std::uint8_t category = 0;  // position in kCategories
    bool is_temp = false;
};
NameFacts name_facts(std::string_view name);

// The FileEntry of a file: `path` is its full path already as UTF-8 text,
// `name` its last component as listed (raw bytes).
FileEntry make_file_entry(std::string path, std::string_view name, const ListedData& data);

// Builds the FileEntry, counts it in the share's totals and appends it.
void add_file_entry(std::string path, std::string_view name, const ListedData& data, PartialScanResult& share);

// Adds a share's totals to the result and appends its files in order.
void merge_partial_result(ScanResult& result, PartialScanResult&& share);

}  // namespace larkhold
