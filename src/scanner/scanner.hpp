#pragma once
// The directory scanner behind scan_directory.
#include <atomic>
#include <cstdint>
#include <string>

#include "lib/app_handle.hpp"
#include "scanner/records.hpp"

namespace larkhold {

// The payload of the event "scan_progress".
struct ScanProgress {
    std::uint64_t scanned = 0;       // files counted so far, top-level files included
    std::uint64_t skipped_dirs = 0;  // folders pruned so far below the top level
    std::string current_path;        // the file just counted; "Done"/"Cancelled" at the end
};

std::string scan_progress_json(const ScanProgress& p);

// Progress goes out every this many files.
inline constexpr std::uint64_t kScanProgressEvery = 500;

// Walks `root`: the files directly in it first (listing order), then the
// contents of each kept top-level folder depth first, in listing order;
// links below the top level are neither entered nor listed. Stops early
// when `cancel` becomes true. Sends "scan_progress" every 500 files and
// once at the end. An unreadable root gives the empty result and no event.
ScanResult scan_tree(const std::string& root, const ScanOptions& opts, const std::atomic<bool>& cancel,
                     AppHandle& app);

}  // namespace larkhold
