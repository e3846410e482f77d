#include "scanner/records.hpp"

#include <algorithm>
#include <charconv>

#include <sys/mman.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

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

// The length of a record's JSON when none of its texts needs an escape
// (nearly always): its fixed text, measured once from the writer itself,
// plus its values.
std::size_t json_length_unescaped(const FileEntry& e) {
    static const std::size_t fixed = [] {
        std::string empty;
        JsonWriter w(empty);
        write_file_entry(w, FileEntry{});
        return empty.size() - 3 * decimal_length(0) - std::string_view("false").size();
    }();
    return fixed + e.path.size() + e.name.size() + e.extension.size() + e.category.size() +
           decimal_length(e.size) + decimal_length(e.modified) + decimal_length(e.created) + (e.is_temp ? 4 : 5);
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

namespace {

constexpr std::size_t kChunk = 1024;

// Writes chunk `i` of the records (with the comma before it, except for the
// first) into `part`.
void write_chunk(std::string& part, std::span<const FileEntry* const> files, std::size_t i) {
    std::size_t begin = i * kChunk, end = std::min(files.size(), begin + kChunk);
    if (i > 0) part.push_back(',');
    JsonWriter w(part);
    for (std::size_t k = begin; k < end; ++k) write_file_entry(w, *files[k]);
}

std::size_t chunk_count(std::span<const FileEntry* const> files) { return (files.size() + kChunk - 1) / kChunk; }

// Asks the kernel to back [begin, end) with memory now, in slices on every
// core, so that growing a string over it does not fault page by page on one
// thread. Only a hint: where it is not supported nothing happens.
void populate_in_parallel(char* begin, char* end) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096, kSlice = 2 << 20;
    auto first = (reinterpret_cast<std::uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kPage - 1);
    if (last <= first) return;
    tbb::parallel_for(std::uintptr_t{0}, (last - first + kSlice - 1) / kSlice, [&](std::uintptr_t i) {
        std::uintptr_t from = first + i * kSlice, to = std::min(last, from + kSlice);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)begin, (void)end;
#endif
}

// The general way: every chunk into a string of its own, then the chunks
// copied into place.
void append_chunks_joined(std::string& out, std::span<const FileEntry* const> files) {
    std::vector<std::string> parts(chunk_count(files));
    tbb::parallel_for(std::size_t{0}, parts.size(), [&](std::size_t i) { write_chunk(parts[i], files, i); });
    std::vector<std::size_t> offsets(parts.size());
    std::size_t at = out.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        offsets[i] = at;
        at += parts[i].size();
    }
    out.reserve(at + 2);  // room for the closing brackets too
    out.resize(at);
    tbb::parallel_for(std::size_t{0}, parts.size(),
                      [&](std::size_t i) { parts[i].copy(out.data() + offsets[i], parts[i].size()); });
}

// The records, comma-separated, without brackets. A big list is written in
// chunks on every core. When no text needs an escape (nearly always) every
// chunk's length is known beforehand, so the output is sized once and each
// chunk goes straight to its place; otherwise the chunks are joined.
void append_file_entries(std::string& out, std::span<const FileEntry* const> files) {
    if (files.size() < 4 * kChunk) {
        JsonWriter w(out);
        for (const FileEntry* e : files) write_file_entry(w, *e);
        return;
    }
    const std::size_t start = out.size();
    std::vector<std::size_t> offsets(chunk_count(files) + 1);
    tbb::parallel_for(std::size_t{0}, offsets.size() - 1, [&](std::size_t i) {
        std::size_t begin = i * kChunk, end = std::min(files.size(), begin + kChunk);
        std::size_t n = end - begin - (i > 0 ? 0 : 1);  // the commas
        for (std::size_t k = begin; k < end; ++k) n += json_length_unescaped(*files[k]);
        offsets[i + 1] = n;
    });
    offsets[0] = start;
    for (std::size_t i = 1; i < offsets.size(); ++i) offsets[i] += offsets[i - 1];

    out.reserve(offsets.back() + 2);  // room for the closing brackets too
    populate_in_parallel(out.data() + start, out.data() + offsets.back());
    out.resize(offsets.back());
    std::atomic<bool> escaped{false};
    tbb::enumerable_thread_specific<std::string> scratch;
    tbb::parallel_for(std::size_t{0}, offsets.size() - 1, [&](std::size_t i) {
        std::string& part = scratch.local();
        part.clear();
        write_chunk(part, files, i);
        if (part.size() == offsets[i + 1] - offsets[i])
            part.copy(out.data() + offsets[i], part.size());
        else
            escaped.store(true, std::memory_order_relaxed);
    });
    if (escaped.load()) {
        out.resize(start);
        append_chunks_joined(out, files);
    }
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

std::string scan_result_json(std::uint64_t total_files, const ScanTotals& t, bool cancelled,
                             std::span<const FileEntry* const> files) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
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
    w.key("files");
    w.begin_array();
    append_file_entries(out, files);
    w.end_array();
    w.end_object();
    return out;
}

std::string scan_result_json(const ScanResult& r) {
    return scan_result_json(r.total_files, r.totals, r.cancelled, addresses_of(r.files));
}

std::vector<FileEntry> clone_file_entries(const std::vector<FileEntry>& files) { return files; }

std::atomic<bool>& scan_cancel_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace larkhold
