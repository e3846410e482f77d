#pragma once
// The records a scan produces and every analysis reads, and the cache of the
// last scan's file list.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "lib/json_read.hpp"
#include "lib/json_write.hpp"

namespace larkhold {

struct FileEntry {
    // Full path and last component exactly as listed. Walks list only files
    // whose paths are valid UTF-8: a lossy text could be another file's path.
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::string extension;      // lower case, without the dot; "" for none
    std::string category;       // "image", "video", "audio", "document", "archive", "other"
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
    // A file of the category at `category` in kCategories (classify.hpp).
    void add(std::uint8_t category, bool is_temp, std::uint64_t size);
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

// The fields of a FileEntry held elsewhere (the scanner keeps its records in
// a compact form until the cache needs them).
struct FileEntryView {
    std::string_view path, name;
    std::uint64_t size = 0;
    std::string_view extension, category;
    std::int64_t modified = 0, created = 0;
    bool is_temp = false;

    static FileEntryView of(const FileEntry& e);
};
// Appends the same object as write_file_entry, without a separator.
void write_file_entry(std::string& out, const FileEntryView& e);
// Exactly how many bytes that appends.
std::size_t file_entry_json_length(const FileEntryView& e);
// The same object for a record whose texts are written as they are: texts
// that need no escape (is_json_verbatim) or that are escaped already.
// Writes exactly verbatim_file_entry_length(e) bytes at `at` and answers
// their end.
char* write_verbatim_file_entry(char* at, const FileEntryView& e);
std::size_t verbatim_file_entry_length(const FileEntryView& e);
// Writes the object write_file_entry appends, exactly
// file_entry_json_length(e) bytes, at `at` and answers their end.
char* place_file_entry(char* at, const FileEntryView& e);
// A JSON array of FileEntry objects.
std::string file_entries_json(const std::vector<FileEntry>& files);
// The same for the records of `files` at the positions `order`, in that order.
std::string file_entries_json(const std::vector<FileEntry>& files, const std::vector<std::size_t>& order);
// The whole ScanResult object, keys in field order, `files` last.
std::string scan_result_json(const ScanResult& result);
// The keys of a ScanResult object before `files`, for writers that hold the
// records in another form.
void write_scan_result_counts(JsonWriter& w, std::uint64_t total_files, const ScanTotals& totals, bool cancelled);

// The numbers of one record that some readers need alone.
struct SizeAndTime {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const SizeAndTime&) const = default;
};

// The file list of the last scan that returned. Readers take the list out
// under the lock and work outside it; the writer swaps in a whole new list.
// Nothing else happens while the lock is held.
//
// A scan may hand over its list still to be assembled (its records sit in
// the pieces its walkers produced): the first reader assembles it, once,
// and every later reader gets the same list.
//
// A reader that reads more than once (sizes first, then some records) reads
// one Snapshot: a scan that ends in between installs another list, whose
// positions mean other records or none.
class ScanCache {
    struct Slot;

public:
    using FileList = std::shared_ptr<const std::vector<FileEntry>>;
    using Assembler = std::function<std::vector<FileEntry>()>;
    using TimesReader = std::function<std::vector<SizeAndTime>()>;
    using EntriesReader = std::function<std::vector<FileEntry>(const std::vector<std::size_t>&)>;
    // What reads a list still to be assembled without assembling it.
    struct Readers {
        TimesReader times;      // size and time of every record
        EntriesReader entries;  // the records at the given positions
    };

    // The list as it was when taken; later replacements do not reach it.
    class Snapshot {
    public:
        // The list itself. It is never edited (a scan replaces it as a
        // whole), so holding it is as good as a copy and costs nothing.
        FileList files() const { return slot_->list(); }

        // The size and time of every record, in list order. A list still to
        // be assembled is not assembled for it: a reader that needs only
        // these numbers (the timeline) does not make a million records.
        std::vector<SizeAndTime> sizes_and_times() const {
            // A copy keeps its pieces while it reads.
            if (TimesReader times = slot_->readers_now().times) return times();
            const FileList list = slot_->list();
            std::vector<SizeAndTime> out;
            out.reserve(list->size());
            for (const FileEntry& f : *list) out.push_back({f.size, f.modified});
            return out;
        }

        // Copies of the records at `positions` (each below the list's
        // length), in that order; a list still to be assembled is not
        // assembled for them (the Dashboard's fifty largest files).
        std::vector<FileEntry> entries_at(const std::vector<std::size_t>& positions) const {
            if (EntriesReader entries = slot_->readers_now().entries) return entries(positions);
            const FileList list = slot_->list();
            std::vector<FileEntry> out;
            out.reserve(positions.size());
            for (std::size_t i : positions) out.push_back((*list)[i]);
            return out;
        }

    private:
        friend class ScanCache;
        explicit Snapshot(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
        std::shared_ptr<Slot> slot_;
    };

    Snapshot snapshot() const { return Snapshot(current()); }

    // The cached list itself: a snapshot's, for readers that read once.
    FileList files() const { return snapshot().files(); }

    void replace(std::vector<FileEntry> files) {
        auto slot = std::make_shared<Slot>();
        slot->ready = std::make_shared<const std::vector<FileEntry>>(std::move(files));
        swap_in(std::move(slot));
    }

    // Replaces the list with one that `assemble` builds on first use.
    // `readers`, when given, read the same pieces for sizes_and_times() and
    // entries_at() while the list is not assembled.
    void replace_later(Assembler assemble, Readers readers = {}) {
        auto slot = std::make_shared<Slot>();
        slot->assemble = std::move(assemble);
        slot->readers = std::move(readers);
        swap_in(std::move(slot));
    }

private:
    struct Slot {
        std::once_flag once;
        Assembler assemble;
        FileList ready;
        std::mutex readers_mutex;
        Readers readers;

        Readers readers_now() {
            std::lock_guard lock(readers_mutex);
            return readers;
        }

        FileList list() {
            std::call_once(once, [this] {
                if (!assemble) return;
                ready = std::make_shared<const std::vector<FileEntry>>(assemble());
                assemble = nullptr;  // lets go of the pieces
                std::lock_guard lock(readers_mutex);
                readers = {};
            });
            return ready;
        }
    };

    std::shared_ptr<Slot> current() const {
        std::lock_guard lock(mutex_);
        return slot_;
    }

    void swap_in(std::shared_ptr<Slot> fresh) {
        {
            std::lock_guard lock(mutex_);
            slot_.swap(fresh);
        }
        // The old list (now in `fresh`) is freed here, outside the lock,
        // unless a reader still holds it.
    }

    mutable std::mutex mutex_;
    std::shared_ptr<Slot> slot_ = [] {
        auto slot = std::make_shared<Slot>();
        slot->ready = std::make_shared<const std::vector<FileEntry>>();
        return slot;
    }();
};

// The process-wide flag that cancel_scan sets and the scanner polls.
std::atomic<bool>& scan_cancel_flag();

}  // namespace larkhold
