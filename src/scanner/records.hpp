#pragma once
// The records a scan produces and every analysis reads, and the cache of the
// last scan's file list.
#include <atomic>
#include <cstdint>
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

// Writes one FileEntry object with its keys in field order.
void write_file_entry(JsonWriter& w, const FileEntry& e);
// A JSON array of FileEntry objects.
std::string file_entries_json(const std::vector<FileEntry>& files);

// The file list of the last scan that returned. Readers copy the list out
// under the lock and work on the copy; the writer swaps in a list it built
// beforehand. Nothing else happens while the lock is held.
class ScanCache {
public:
    std::vector<FileEntry> snapshot() const {
        std::lock_guard lock(mutex_);
        return files_;
    }

    void replace(std::vector<FileEntry> files) {
        {
            std::lock_guard lock(mutex_);
            files_.swap(files);
        }
        // The old list (now in `files`) is freed here, outside the lock.
    }

private:
    mutable std::mutex mutex_;
    std::vector<FileEntry> files_;
};

// The process-wide flag that cancel_scan sets and the scanner polls.
std::atomic<bool>& scan_cancel_flag();

}  // namespace larkhold
