#pragma once
// The records a scan produces and every analysis reads, and the cache of the
// last scan's file list.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/json_read.hpp"
#include "lib/json_write.hpp"

namespace larkhold {

struct FileEntry {
    std::string path;       // full path, UTF-8 (invalid parts replaced by U+FFFD)
    std::string name;       // last component as listed; "" when not valid UTF-8
    std::uint64_t size = 0;
    std::string extension;  // lower case, without the dot; "" for none
    std::string category;   // "image", "video", "audio", "document", "archive", "other"
    std::int64_t modified = 0;  // seconds since 1970 UTC; 0 when unknown or earlier
    std::int64_t created = 0;   // same rule; 0 where the file system keeps no birth time
    bool is_temp = false;

    static FileEntry read_json(const Json& v);
    bool operator==(const FileEntry&) const = default;
};

struct ScanOptions {
    bool skip_system = true;
    bool skip_hidden = true;
    bool skip_temp = true;
    std::vector<std::string> extra_exclude;

    static ScanOptions read_json(const Json& v);
};

// A count of files and their summed size in bytes.
struct CountAndSize {
    std::uint64_t count = 0;
    std::uint64_t size = 0;
};

// The per-category totals a scan keeps beside its file list.
struct ScanTotals {
    std::uint64_t total_size = 0;
    CountAndSize images, videos, audio, documents, archives, others;
    CountAndSize temp;  // temporary files, also counted in their category

    void add(const FileEntry& e);
    void merge(const ScanTotals& other);
};

// One walker's share of a scan (or the files directly in the scanned folder).
struct PartialScanResult {
    std::vector<FileEntry> files;
    ScanTotals totals;
};

// The answer of scan_directory.
struct ScanResult {
    std::uint64_t total_files = 0;
    ScanTotals totals;
    bool cancelled = false;
    std::vector<FileEntry> files;
};

// Writes one FileEntry object with its keys in field order.
void write_file_entry(JsonWriter& w, const FileEntry& e);
// A JSON array of FileEntry objects.
std::string file_entries_json(const std::vector<FileEntry>& files);
// The whole ScanResult object, keys in field order, `files` last.
std::string scan_result_json(const ScanResult& result);

// An independent copy of every record, in order.
std::vector<FileEntry> clone_file_entries(const std::vector<FileEntry>& files);

// The file list of the last scan that returned. Readers take the list out
// under the lock and work outside it; the writer swaps in a list it built
// beforehand. Nothing else happens while the lock is held.
class ScanCache {
public:
    using FileList = std::shared_ptr<const std::vector<FileEntry>>;

    // The cached list itself. It is never edited (a scan replaces it as a
    // whole), so holding it is as good as a copy and costs nothing.
    FileList files() const {
        std::lock_guard lock(mutex_);
        return files_;
    }

    std::vector<FileEntry> snapshot() const { return clone_file_entries(*files()); }

    void replace(std::vector<FileEntry> files) {
        FileList fresh = std::make_shared<const std::vector<FileEntry>>(std::move(files));
        {
            std::lock_guard lock(mutex_);
            files_.swap(fresh);
        }
        // The old list (now in `fresh`) is freed here, outside the lock,
        // unless a reader still holds it.
    }

private:
    mutable std::mutex mutex_;
    FileList files_ = std::make_shared<const std::vector<FileEntry>>();
};

// The process-wide flag that cancel_scan sets and the scanner polls.
std::atomic<bool>& scan_cancel_flag();

}  // namespace larkhold
