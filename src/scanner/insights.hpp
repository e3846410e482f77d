#pragma once
// Questions answered from the cached scan alone, without touching the disk.
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/records.hpp"

namespace larkhold {

// The `n` largest files, largest first; equal sizes keep list order.
std::vector<FileEntry> largest_files(const std::vector<FileEntry>& files, std::uint64_t n);
// The same as positions in `files`, for answers written without copying.
std::vector<std::size_t> largest_files_order(const std::vector<FileEntry>& files, std::uint64_t n);
std::vector<std::size_t> largest_files_order(const std::vector<SizeAndTime>& files, std::uint64_t n);

// now − days × 86,400, saturating instead of wrapping for extreme `days`.
std::int64_t cutoff_seconds(std::int64_t now, std::int64_t days);

// Files with modified ≥ cutoff, newest first; equal times keep list order.
std::vector<FileEntry> recent_files(const std::vector<FileEntry>& files, std::int64_t cutoff);
// Files with 0 < modified < cutoff, oldest first; equal times keep list order.
std::vector<FileEntry> stale_files(const std::vector<FileEntry>& files, std::int64_t cutoff);
// The same two as positions in `files`.
std::vector<std::size_t> recent_files_order(const std::vector<FileEntry>& files, std::int64_t cutoff);
std::vector<std::size_t> stale_files_order(const std::vector<FileEntry>& files, std::int64_t cutoff);

// One calendar month (UTC) of last modification.
struct TimelineEntry {
    std::string month;  // "%Y-%m"
    std::uint64_t file_count = 0;
    std::uint64_t total_size = 0;
};

// Files per month of `modified`, earliest month first; files without a time
// (0) and months without files are left out.
std::vector<TimelineEntry> storage_timeline(const std::vector<FileEntry>& files);
std::vector<TimelineEntry> storage_timeline(const std::vector<SizeAndTime>& files);
std::string timeline_json(const std::vector<TimelineEntry>& timeline);

// "%Y-%m" of a time in seconds since 1970 (UTC).
std::string month_of(std::int64_t seconds);

}  // namespace larkhold
