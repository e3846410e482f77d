#include "scanner/records.hpp"

#include <algorithm>
#include <charconv>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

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

// Room for the JSON of the records, so the output grows only once.
std::size_t json_size_hint(const FileEntry* begin, const FileEntry* end) {
    std::size_t n = 2;
    for (const FileEntry* e = begin; e != end; ++e)
        n += e->path.size() + e->name.size() + e->extension.size() + e->category.size() + 160;
    return n;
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

// File lists run to a million records, so a record is appended with its
// keys as fixed text instead of going through the writer key by key.
void write_file_entry(JsonWriter& w, const FileEntry& e) {
    w.raw({});  // the separator before this value
    std::string& out = w.out();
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

std::string file_entries_json(const std::vector<FileEntry>& files) {
    std::string out;
    out.reserve(json_size_hint(files.data(), files.data() + files.size()));
    JsonWriter w(out);
    w.begin_array();
    for (const auto& e : files) write_file_entry(w, e);
    w.end_array();
    return out;
}

namespace {

// The records, comma-separated, without brackets. A big list is written in
// chunks on a few threads and joined.
void append_file_entries(std::string& out, const std::vector<FileEntry>& files) {
    constexpr std::size_t kChunk = 8192;
    constexpr int kWriterThreads = 4;
    if (files.size() < 2 * kChunk) {
        JsonWriter w(out);
        for (const auto& e : files) write_file_entry(w, e);
        return;
    }
    std::vector<std::string> parts((files.size() + kChunk - 1) / kChunk);
    tbb::task_arena arena(kWriterThreads);
    arena.execute([&] {
        tbb::parallel_for(std::size_t{0}, parts.size(), [&](std::size_t i) {
            std::size_t begin = i * kChunk, end = std::min(files.size(), begin + kChunk);
            parts[i].reserve(json_size_hint(files.data() + begin, files.data() + end));
            JsonWriter w(parts[i]);
            for (std::size_t k = begin; k < end; ++k) write_file_entry(w, files[k]);
        });
    });
    std::size_t size = out.size() + parts.size();
    for (const auto& p : parts) size += p.size();
    out.reserve(size);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += parts[i];
    }
}

}  // namespace

std::string scan_result_json(const ScanResult& r) {
    std::string out;
    JsonWriter w(out);
    const ScanTotals& t = r.totals;
    w.begin_object();
    w.key("total_files"), w.value(r.total_files);
    w.key("total_size"), w.value(t.total_size);
    write_pair(w, "images", "images_size", t.images);
    write_pair(w, "videos", "videos_size", t.videos);
    write_pair(w, "audio", "audio_size", t.audio);
    write_pair(w, "documents", "documents_size", t.documents);
    write_pair(w, "archives", "archives_size", t.archives);
    write_pair(w, "others", "others_size", t.others);
    write_pair(w, "temp_files", "temp_size", t.temp);
    w.key("cancelled"), w.value(r.cancelled);
    w.key("files");
    w.begin_array();
    append_file_entries(out, r.files);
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
