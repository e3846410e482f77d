#pragma once
// The directory scanner behind scan_directory.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lib/answer.hpp"
#include "lib/app_handle.hpp"
#include "scanner/dir_listing.hpp"
#include "scanner/records.hpp"

namespace larkhold {

// The payload of the event "scan_progress".
struct ScanProgress {
    std::uint64_t scanned = 0;        // files counted so far, top-level files included
    std::uint64_t skipped_dirs = 0;   // folders pruned so far below the top level
    std::string current_path;         // the file just counted; "Done"/"Cancelled" at the end
    std::uint64_t skipped_files = 0;  // files left out so far: their names are not valid UTF-8
};

std::string scan_progress_json(const ScanProgress& p);

// Progress goes out every this many files.
inline constexpr std::uint64_t kScanProgressEvery = 500;

// What one walk found. The records stay in the compact form the walkers
// kept them in: the answer is written straight from it, and the list of
// FileEntry records, which only the cache needs, is built by take_files
// when first asked for.
class ScanOutcome {
public:
    ScanOutcome();
    ~ScanOutcome();
    ScanOutcome(ScanOutcome&&) noexcept;
    ScanOutcome& operator=(ScanOutcome&&) noexcept;

    std::uint64_t total_files() const;
    bool cancelled() const { return cancelled_; }

    // Classifies every file, adds up the totals and measures the answer;
    // once, before the first json() or write_json(), which then only read.
    void measure_json();
    // The answer of scan_directory.
    std::string json();
    // The same text given to `sink` in pieces, in order, without ever
    // holding all of it.
    void write_json(const TextSink& sink);

    // Every record, in walk order.
    std::vector<FileEntry> file_entries() const;
    // The size and time of every record, in walk order.
    std::vector<SizeAndTime> sizes_and_times() const;
    // The records at `positions` (walk order), in that order.
    std::vector<FileEntry> file_entries_at(const std::vector<std::size_t>& positions) const;

private:
    friend class TreeScan;
    struct Pieces;
    std::unique_ptr<Pieces> pieces_;
    bool cancelled_ = false;
};

// How a walk asks for metadata. Tests choose; everything else uses the
// default.
struct ScanTuning {
    enum class Metadata {
        // Folders are read ahead through io_uring (where there is io_uring).
        read_ahead,
        // One query at a time, nothing read ahead: the way without io_uring.
        synchronous,
    };
    Metadata metadata = Metadata::read_ahead;
    // Called after each read of a folder's listing with the folder's path
    // and the entries that read gave, before they are queried; on the
    // walk's threads, for several folders at once. Even a small folder may
    // take several reads (see DirListing::next_block).
    std::function<void(const std::string& folder, std::span<const DirListing::Entry> listed)> after_listing;
};

// Walks `root`: the files directly in it first (listing order), then the
// contents of each kept top-level folder depth first, in listing order;
// links below the top level are neither entered nor listed, a link at the
// top is not entered where its files are listed anyway (a link to the root,
// into it or around it, or into another link's folder), and folders on
// another mount than the root's are not entered. Files and folders whose
// names are not valid UTF-8 are left out and counted (`skipped_files`,
// `skipped_dirs`). Stops early
// when `cancel` becomes true. Sends "scan_progress" every 500 files and
// once at the end. An unreadable root gives the empty result and no event.
ScanOutcome scan_tree(const std::string& root, const ScanOptions& opts, const std::atomic<bool>& cancel, AppHandle& app,
                      const ScanTuning& tuning = {});

}  // namespace larkhold
