#include "scanner/records.hpp"

#include <algorithm>
#include <charconv>

#include "lib/json_list.hpp"

namespace larkhold {

FileEntry FileEntry::read_json(const Json& v) {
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

CountAndSize& pair_for(ScanTotals& t, const std::string& category) {
    if (category == "image") return t.images;
    if (category == "video") return t.videos;
    if (category == "audio") return t.audio;
    if (category == "document") return t.documents;
    if (category == "archive") return t.archives;
    return t.others;
}

template <class Int>
void append_integer(std::string& out, Int n) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

template <class Int>
std::size_t decimal_length(Int n) {
    char buf[24];
    return static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, n).ptr - buf);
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
    if (e.is_temp) add_pair(temp, {1, e.size});
    add_pair(pair_for(*this, e.category), {1, e.size});
}

void ScanTotals::add(std::uint8_t category, bool is_temp, std::uint64_t size) {
    CountAndSize* pairs[] = {&images, &videos, &audio, &documents, &archives, &others};
    total_size += size;
    if (is_temp) add_pair(temp, {1, size});
    add_pair(*pairs[category < 6 ? category : 5], {1, size});
}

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

FileEntryView FileEntryView::of(const FileEntry& e) {
    return {e.path, e.name, e.size, e.extension, e.category, e.modified, e.created, e.is_temp};
}

// File lists run to a million records, so a record is appended with its
// keys as fixed text instead of going through the writer key by key.
void write_file_entry(std::string& out, const FileEntryView& e) {
    out += "{\"path\":";
    append_json_string(out, e.path);
    out += ",\"name\":";
    append_json_string(out, e.name);
    out += ",\"size\":";
    append_integer(out, e.size);
    out += ",\"extension\":";
    append_json_string(out, e.extension);
    out += ",\"category\":";
    append_json_string(out, e.category);
    out += ",\"modified\":";
    append_integer(out, e.modified);
    out += ",\"created\":";
    append_integer(out, e.created);
    out += e.is_temp ? ",\"is_temp\":true}" : ",\"is_temp\":false}";
}

void write_file_entry(JsonWriter& w, const FileEntry& e) {
    w.raw({});  // the separator before this value
    write_file_entry(w.out(), FileEntryView::of(e));
}

std::size_t file_entry_json_length(const FileEntryView& e) {
    // The fixed text, measured once from the writer itself.
    static const std::size_t fixed = [] {
        std::string empty;
        write_file_entry(empty, FileEntryView{});
        return empty.size() - 4 * json_string_length("") - 3 * decimal_length(0) - std::string_view("false").size();
    }();
    return fixed + json_string_length(e.path) + json_string_length(e.name) + json_string_length(e.extension) +
           json_string_length(e.category) + decimal_length(e.size) + decimal_length(e.modified) +
           decimal_length(e.created) + (e.is_temp ? 4 : 5);
}

namespace {

// The records, comma-separated, without brackets.
void append_file_entries(std::string& out, std::span<const FileEntry* const> files) {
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

std::string file_entries_json(const std::vector<FileEntry>& files, const std::vector<std::size_t>& order) {
    std::vector<const FileEntry*> picked(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) picked[i] = &files[order[i]];
    return entries_array_json(picked);
}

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
    append_file_entries(out, addresses_of(r.files));
    w.end_array();
    w.end_object();
    return out;
}

std::vector<FileEntry> clone_file_entries(const std::vector<FileEntry>& files) { return files; }

std::atomic<bool>& scan_cancel_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace larkhold
