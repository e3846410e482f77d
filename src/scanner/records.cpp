#include "scanner/records.hpp"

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

void write_file_entry(JsonWriter& w, const FileEntry& e) {
    w.begin_object();
    w.key("path"), w.value(e.path);
    w.key("name"), w.value(e.name);
    w.key("size"), w.value(e.size);
    w.key("extension"), w.value(e.extension);
    w.key("category"), w.value(e.category);
    w.key("modified"), w.value(e.modified);
    w.key("created"), w.value(e.created);
    w.key("is_temp"), w.value(e.is_temp);
    w.end_object();
}

std::string file_entries_json(const std::vector<FileEntry>& files) {
    std::string out;
    out.reserve(files.size() * 160 + 2);
    JsonWriter w(out);
    w.begin_array();
    for (const auto& e : files) write_file_entry(w, e);
    w.end_array();
    return out;
}

std::atomic<bool>& scan_cancel_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace larkhold
