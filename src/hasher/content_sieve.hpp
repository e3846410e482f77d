#pragma once
// Finds which candidate files have equal content, reading as little as the
// answer allows: files are told apart by their size on disk, then by their
// first block, then by their last block, and only files still alike are
// read whole, in step, comparing as they go; content found in several files
// is hashed once for all of them. Hard links are read once, and are one
// file: a set of them alike with no other file is not read whole. The
// digests that come out are those of the whole content, exactly as hashing
// every candidate whole would give them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hasher/sha256.hpp"

namespace larkhold {

// Called as candidates are settled (hashed whole, ruled out as unique, or
// found unreadable), with how many were settled together (hard links).
// Every candidate is counted exactly once. Called from the worker threads.
using SettledCallback = std::function<void(std::size_t count)>;

// The file a path leads to: paths with one identity (hard links, a path
// through a link) are one file.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
    auto operator<=>(const FileId&) const = default;
};

struct CandidateDigests {
    // For each path, the digest of its whole content when that content may
    // be shared with another file; nothing when the file cannot be read or
    // its content is shared with no other file.
    std::vector<std::optional<Digest>> digests;
    // For each path that has a digest, the file it leads to.
    std::vector<FileId> files;
};

// Runs its parallel work on the calling thread's task arena; the first look
// at every path opens files on `look_threads` threads of its own.
CandidateDigests digest_candidates(const std::vector<const std::string*>& paths, const SettledCallback& settled,
                                   unsigned look_threads);

}  // namespace larkhold
