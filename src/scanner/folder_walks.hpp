#pragma once
// Walks that read the disk afresh instead of the scan cache: folder
// statistics, the listing of one folder, and the search for empty folders.
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/records.hpp"

namespace larkhold {

struct FolderStats {
    std::uint64_t file_count = 0;
    std::uint64_t total_bytes = 0;
};

// Counts every entry under `path` that is neither a folder nor a link, with
// the sizes its listing reports; folders on another mount than `path` are
// not entered. A missing path gives {0, 0}, a file {1, size}.
FolderStats folder_stats(const std::string& path);

// The files directly inside `folder` (links to files included, with the
// link's own data), newest `modified` first, equal times in listing order;
// files whose names are not valid UTF-8 are left out. A missing or
// unreadable folder gives [].
std::vector<FileEntry> read_folder_files(const std::string& folder);

// Every folder below `path` whose listing is empty, in walk order; folders
// that `should_skip_dir` prunes are neither reported nor entered, links,
// folders on another mount than `path` and folders whose names are not
// valid UTF-8 are neither reported nor entered, and `path` itself is never
// reported.
std::vector<std::string> collect_empty_folders(const std::string& path, const ScanOptions& opts);

}  // namespace larkhold
