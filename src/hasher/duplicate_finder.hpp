#pragma once
// Sets of files with identical content among the records of the last scan.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hasher/content_sieve.hpp"
#include "hasher/sha256.hpp"
#include "lib/app_handle.hpp"
#include "scanner/records.hpp"

namespace larkhold {

struct DuplicateGroup {
    std::string hash;        // SHA-256 of the content, 64 lower-case hex digits
    std::uint64_t size = 0;  // cached size of the first file
    std::uint64_t count = 0;
    // The members' records in the list searched, which outlives the group
    // (the cached list is never edited): written out as full records.
    std::vector<const FileEntry*> files;
    std::uint64_t wasted_bytes = 0;  // (count - 1) * size
};

std::string duplicate_groups_json(const std::vector<DuplicateGroup>& groups);

// Every entry's cached size and position, sorted by size, entries of one
// size in list order (sizes come in increasing order: any order of sizes
// will do, and sorting a million pairs on every core beats a map of lists).
struct SizeMap {
    struct Entry {
        std::uint64_t size;
        std::uint32_t index;
        bool operator<(const Entry& o) const { return size != o.size ? size < o.size : index < o.index; }
    };
    std::vector<Entry> by_size;
};
SizeMap build_size_map(const std::vector<FileEntry>& files);

// Every entry that shares its cached size with another, size after size.
std::vector<std::uint32_t> collect_size_candidates(const SizeMap& sizes);

// Candidates grouped by digest (in candidate order) -> groups of two or
// more files, each group's files in candidate order; the groups wasting the
// most bytes first, groups that waste as much in order of their first file.
// Candidates that lead to one file (`digests.files`) are that file once,
// under the first of their paths: deleting another of them would free
// nothing, and deleting the file through it would leave no copy.
std::vector<DuplicateGroup> build_duplicate_groups(const std::vector<FileEntry>& files,
                                                   const std::vector<std::uint32_t>& candidates,
                                                   const CandidateDigests& digests);

// How many threads hash: half the logical processors, at least 2.
unsigned duplicate_search_threads();

// The whole search on the cached list: candidates by size, their content
// compared on a pool of its own, groups as build_duplicate_groups orders
// them. Sends duplicates_progress while candidates are settled.
std::vector<DuplicateGroup> find_duplicate_groups(const std::vector<FileEntry>& files, AppHandle& app);

}  // namespace larkhold
