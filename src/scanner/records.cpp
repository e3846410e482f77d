/*
 * Turns scan records into JSON text, reads records and options back from it, and keeps the
 * per-category sums. A record is first reduced to a FileEntryView, its texts are escaped where
 * needed, its exact length is computed, and then its bytes are written in one pass. The length
 * functions and the writing functions must therefore agree to the byte, so a change to a key or
 * field has to reach both. Whole lists go through arrays of record addresses, which lets a full
 * list and a chosen order share one writer.
 */
#include "scanner/records.hpp"

#include <algorithm>
#include <cstring>

#include "lib/json_list.hpp"

namespace larkhold {

FileEntry FileEntry::read_json(const Json& v) {
    // The 8 matches the number of fields read below; a field added to the record changes both.
    RecordReader r(v, "FileEntry", 8);
    FileEntry e;
    e.path = r.field<std::string>("path");
    e.name = r.field<std::string>("name");
    e.size = r.field<std::uint64_t>("size");
    e.extension = r.field<std::string>("extension");
    e.category = r.field<std::string>("category");
    e.modified = r.field<std::int64_t>("modified");
    e.created = r.field<std::int64_t>("created");
    e.is_temp = r.field<bool>("is_temp");
    r.finish();
    return e;
}

ScanOptions ScanOptions::read_json(const Json& v) {
    RecordReader r(v, "ScanOptions", 4);
    ScanOptions o;
    o.skip_system = r.field<bool>("skip_system");
    o.skip_hidden = r.field<bool>("skip_hidden");
    o.skip_temp = r.field<bool>("skip_temp");
    o.extra_exclude = r.field<std::vector<std::string>>("extra_exclude");
    r.finish();
    return o;
}

namespace {

// Any text other than the five named here, an empty one included, counts under others, so no file
// drops out of the sums.
CountAndSize& pair_for(ScanTotals& t, const std::string& category) {
    if (category == "image") return t.images;
    if (category == "video") return t.videos;
    if (category == "audio") return t.audio;
    if (category == "document") return t.documents;
    if (category == "archive") return t.archives;
    return t.others;
}

void add_pair(CountAndSize& into, const CountAndSize& from) {
    into.count += from.count;
    into.size += from.size;
}

void write_pair(JsonWriter& w, const char* count_key, const char* size_key, const CountAndSize& p) {
    w.key(count_key), w.value(p.count);
    w.key(size_key), w.value(p.size);
}

}  // namespace

void ScanTotals::add(const FileEntry& e) {
    total_size += e.size;
    // A temporary file is counted here and again in its category. The six category sizes alone add
    // up to total_size; adding temp to them would count those bytes twice.
    if (e.is_temp) add_pair(temp, {1, e.size});
    add_pair(pair_for(*this, e.category), {1, e.size});
}

void ScanTotals::add(std::uint8_t category, bool is_temp, std::uint64_t size) {
    // The position in this array is the category number, so the order has to stay that of
    // kCategories. Numbers from 6 up are clamped to 5, others, which keeps the index inside the
    // array.
    CountAndSize* pairs[] = {&images, &videos, &audio, &documents, &archives, &others};
    total_size += size;
    if (is_temp) add_pair(temp, {1, size});
    add_pair(*pairs[category < 6 ? category : 5], {1, size});
}

// Plain sums throughout, so partial totals can be merged in any order, and merging an empty one
// changes nothing.
void ScanTotals::merge(const ScanTotals& o) {
    total_size += o.total_size;
    add_pair(images, o.images);
    add_pair(videos, o.videos);
    add_pair(audio, o.audio);
    add_pair(documents, o.documents);
    add_pair(archives, o.archives);
    add_pair(others, o.others);
    add_pair(temp, o.temp);
}

// The view borrows the texts of `e` and is valid only while `e` lives and is unchanged.
FileEntryView FileEntryView::of(const FileEntry& e) {
    return {e.path, e.name, e.size, e.extension, e.category, e.modified, e.created, e.is_temp};
}

namespace {

// A record's fixed text: everything but its values, quotes included.
constexpr std::string_view kPathKey = "{\"path\":\"", kNameKey = "\",\"name\":\"",
                           kSizeKey = "\",\"size\":", kExtensionKey = ",\"extension\":\"",
                           kCategoryKey = "\",\"category\":\"", kModifiedKey = "\",\"modified\":",
                           kCreatedKey = ",\"created\":", kTempKey = ",\"is_temp\":", kEnd = "}";
// Comes to 92 bytes. With path "/a/b.txt", name "b.txt", extension "txt", category "document",
// size 10, both times 0 and is_temp false, a record takes 92 + 24 + 9 = 125 bytes.
constexpr std::size_t kFixedLength = kPathKey.size() + kNameKey.size() + kSizeKey.size() + kExtensionKey.size() +
                                     kCategoryKey.size() + kModifiedKey.size() + kCreatedKey.size() + kTempKey.size() +
                                     kEnd.size();

// The 4 and 5 are the lengths of "true" and "false".
std::size_t numbers_length(const FileEntryView& e) {
    return decimal_length(e.size) + decimal_length(e.modified) + decimal_length(e.created) + (e.is_temp ? 4 : 5);
}

bool texts_verbatim(const FileEntryView& e) {
    return is_json_verbatim(e.path) && is_json_verbatim(e.name) && is_json_verbatim(e.extension) &&
           is_json_verbatim(e.category);
}

}  // namespace

std::size_t verbatim_file_entry_length(const FileEntryView& e) {
    return kFixedLength + e.path.size() + e.name.size() + e.extension.size() + e.category.size() + numbers_length(e);
}

// No terminator is written and no room is checked: the caller provides the bytes counted by
// verbatim_file_entry_length.
char* write_verbatim_file_entry(char* at, const FileEntryView& e) {
    at = write_raw(at, kPathKey);
    at = write_raw(at, e.path);
    at = write_raw(at, kNameKey);
    at = write_raw(at, e.name);
    at = write_raw(at, kSizeKey);
    at = write_decimal(at, e.size);
    at = write_raw(at, kExtensionKey);
    at = write_raw(at, e.extension);
    at = write_raw(at, kCategoryKey);
    at = write_raw(at, e.category);
    at = write_raw(at, kModifiedKey);
    at = write_decimal(at, e.modified);
    at = write_raw(at, kCreatedKey);
    at = write_decimal(at, e.created);
    at = write_raw(at, kTempKey);
    at = write_raw(at, e.is_temp ? "true" : "false");
    return write_raw(at, kEnd);
}

namespace {

// File lists run to a million records, so a record is written with its
// keys as fixed text, in one piece. The few texts that need escapes are
// escaped first, into `quoted`, which the view answered then points into.
FileEntryView escaped_texts(const FileEntryView& e, std::string (&quoted)[4]) {
    FileEntryView as_written = e;
    // The common case allocates nothing: the answer still points at the caller's texts and
    // `quoted` stays empty.
    if (texts_verbatim(e)) return as_written;
    std::string_view* texts[4] = {&as_written.path, &as_written.name, &as_written.extension, &as_written.category};
    for (std::size_t k = 0; k < 4; ++k) {
        // The escaped text arrives with its own quotes, which the fixed keys already hold, so one
        // byte is cut from each end: a"b becomes the 6 bytes "a\"b" and is viewed as the 4 bytes
        // a\"b.
        append_json_string(quoted[k], *texts[k]);
        *texts[k] = std::string_view(quoted[k]).substr(1, quoted[k].size() - 2);
    }
    return as_written;
}

}  // namespace

void write_file_entry(std::string& out, const FileEntryView& e) {
    // Declared here because the view may point into these strings; they must outlive the write
    // below.
    std::string quoted[4];
    FileEntryView as_written = escaped_texts(e, quoted);
    std::size_t at = out.size();
    // Growing may move the buffer, so the write position is kept as an offset and data() is asked
    // for only afterwards. For the same reason the texts of `e` must not lie inside `out`.
    out.resize(at + verbatim_file_entry_length(as_written));
    write_verbatim_file_entry(out.data() + at, as_written);
}

char* place_file_entry(char* at, const FileEntryView& e) {
    std::string quoted[4];
    return write_verbatim_file_entry(at, escaped_texts(e, quoted));
}

void write_file_entry(JsonWriter& w, const FileEntry& e) {
    w.raw({});  // the separator before this value
    write_file_entry(w.out(), FileEntryView::of(e));
}

// Measures the escaped form without building it. Each of the four lengths includes two quotes that
// kFixedLength counts too, hence the 8 taken off.
std::size_t file_entry_json_length(const FileEntryView& e) {
    // Each text's quotes are part of the fixed text.
    return kFixedLength + json_string_length(e.path) + json_string_length(e.name) + json_string_length(e.extension) +
           json_string_length(e.category) - 8 + numbers_length(e);
}

namespace {

// The records, comma-separated, without brackets.
void append_file_entries(std::string& out, std::span<const FileEntry* const> files) {
    // The first function measures a range of records and the second writes the same range, so both
    // must cover begin up to but not including end and agree on the length.
    append_list_items(
        out, files.size(),
        [&](std::size_t begin, std::size_t end) {
            std::size_t n = 0;
            for (std::size_t k = begin; k < end; ++k) n += file_entry_json_length(FileEntryView::of(*files[k]));
            return n;
        },
        [&](std::string& part, std::size_t begin, std::size_t end) {
            JsonWriter w(part);
            for (std::size_t k = begin; k < end; ++k) write_file_entry(w, *files[k]);
        });
}

// The records of a list, by address, in order.
std::vector<const FileEntry*> addresses_of(const std::vector<FileEntry>& files) {
    // Only addresses are gathered, so `files` must stay alive and unchanged until the text is
    // written.
    std::vector<const FileEntry*> out(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) out[i] = &files[i];
    return out;
}

std::string entries_array_json(std::span<const FileEntry* const> files) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    append_file_entries(out, files);
    w.end_array();
    return out;
}

}  // namespace

std::string file_entries_json(const std::vector<FileEntry>& files) { return entries_array_json(addresses_of(files)); }

// Positions are not checked: each must be below files.size(). A position given twice writes its
// record twice, and an empty order gives an empty array.
std::string file_entries_json(const std::vector<FileEntry>& files, const std::vector<std::size_t>& order) {
    std::vector<const FileEntry*> picked(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) picked[i] = &files[order[i]];
    return entries_array_json(picked);
}

// Expects an object already begun on `w` and leaves it open, so the caller can add `files` and
// close it.
void write_scan_result_counts(JsonWriter& w, std::uint64_t total_files, const ScanTotals& t, bool cancelled) {
    w.key("total_files"), w.value(total_files);
    w.key("total_size"), w.value(t.total_size);
    write_pair(w, "images", "images_size", t.images);
    write_pair(w, "videos", "videos_size", t.videos);
    write_pair(w, "audio", "audio_size", t.audio);
    write_pair(w, "documents", "documents_size", t.documents);
    write_pair(w, "archives", "archives_size", t.archives);
    write_pair(w, "others", "others_size", t.others);
    write_pair(w, "temp_files", "temp_size", t.temp);
    w.key("cancelled"), w.value(cancelled);
}

std::string scan_result_json(const ScanResult& r) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    write_scan_result_counts(w, r.total_files, r.totals, r.cancelled);
    w.key("files");
    w.begin_array();
    // The temporary address list lives until this whole statement ends, which covers the call that
    // reads it.
    append_file_entries(out, addresses_of(r.files));
    w.end_array();
    w.end_object();
    return out;
}

std::atomic<bool>& scan_cancel_flag() {
    // Created on the first call, which the language makes safe between threads, and starts as
    // false; every caller gets the same flag.
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace larkhold
