#pragma once
// Sets of files with identical content among the records of the last scan.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hasher/sha256.hpp"
#include "lib/app_handle.hpp"
#include "scanner/records.hpp"

namespace larkhold {

struct DuplicateGroup {
    std::string hash;  // SHA-256 of the content, 64 lower-case hex digits
    std::uint64_t size = 0;  // cached size of the first file
    std::uint64_t count = 0;
    // The members' records in the list searched, which outlives the group
    // (the cached list is never edited): written out as full records.
    std::vector<const FileEntry*> files;
    std::uint64_t wasted_bytes = 0;  // (count - 1) * size
};

std::string duplicate_groups_json(const std::vector<DuplicateGroup>& groups);

// Cached size -> indices of the entries of that size, in list order. The
// sizes keep the order in which they first occur.
struct SizeMap {
    std::vector<std::uint64_t> sizes;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> entries;
};
SizeMap build_size_map(const std::vector<FileEntry>& files);

// Every entry that shares its cached size with another, size after size.
std::vector<std::uint32_t> collect_size_candidates(const SizeMap& sizes);

// Candidates grouped by digest (in candidate order) -> groups of two or
// more, each group's files in candidate order, groups in order of their
// first file.
std::vector<DuplicateGroup> build_duplicate_groups(const std::vector<FileEntry>& files,
                                                   const std::vector<std::uint32_t>& candidates,
                                                   const std::vector<std::optional<Digest>>& digests);

// How many threads hash: half the logical processors, at least 2.
unsigned duplicate_search_threads();

// The whole search on a copy of the cached list: candidates by size, their
// content compared on a pool of its own, groups sorted by wasted bytes,
// largest first. Sends duplicates_progress while candidates are settled.
std::vector<DuplicateGroup> find_duplicate_groups(const std::vector<FileEntry>& files, AppHandle& app);

}  // namespace larkhold
