#include "undo/batch_rename.hpp"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "lib/civil_time.hpp"
#include "lib/data_dir.hpp"
#include "lib/path_text.hpp"
#include "lib/utf8.hpp"

namespace larkhold {

namespace {

// Dates this far from 1970 are not formatted; the name goes without one.
constexpr std::int64_t kMaxDateYear = 262143;

// "%Y-%m-%d_" of the UTC day holding `seconds`, or "" when out of range.
std::string date_prefix(std::int64_t seconds) {
    const CivilTime d = civil_from_unix(seconds);
    if (d.year > kMaxDateYear || d.year < -kMaxDateYear) return "";
    char buf[32];
    if (d.year >= 0 && d.year <= 9999)
        std::snprintf(buf, sizeof buf, "%04" PRId64 "-%02u-%02u_", d.year, d.month, d.day);
    else  // years beyond four digits carry their sign
        std::snprintf(buf, sizeof buf, "%+05" PRId64 "-%02u-%02u_", d.year, d.month, d.day);
    return buf;
}

bool is_alphanumeric(UChar32 c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string parent_folder(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

RenameRule RenameRule::read_json(const Json& v) {
    RecordReader r(v, "RenameRule", 8);
    RenameRule rule;
    rule.add_date_prefix = r.field<bool>("add_date_prefix");
    rule.lowercase = r.field<bool>("lowercase");
    rule.replace_spaces = r.field<bool>("replace_spaces");
    rule.strip_special = r.field<bool>("strip_special");
    rule.sequential = r.field<bool>("sequential");
    rule.seq_prefix = r.field<std::string>("seq_prefix");
    rule.custom_prefix = r.field<std::string>("custom_prefix");
    rule.custom_suffix = r.field<std::string>("custom_suffix");
    r.finish();
    return rule;
}

RenamePreviewItem RenamePreviewItem::read_json(const Json& v) {
    RecordReader r(v, "RenamePreviewItem", 4);
    RenamePreviewItem item;
    item.path = r.field<std::string>("path");
    item.old_name = r.field<std::string>("old_name");
    item.new_name = r.field<std::string>("new_name");
    item.new_path = r.field<std::string>("new_path");
    r.finish();
    return item;
}

std::string strip_special_chars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) continue;  // an ill-formed sequence is no letter
        if (c == '-' || c == '_' || is_alphanumeric(c))
            out.append(text.data() + start, static_cast<std::size_t>(i - start));
    }
    return out;
}

std::string apply_rename_rule(const FileEntry& file, const RenameRule& rule, std::size_t position) {
    const std::string ext = file.extension.empty() ? "" : "." + file.extension;

    // The stem: the name without its last dot and what follows, unless that
    // dot is the first character (".profile" stays whole).
    std::string stem = file.name;
    if (auto dot = file.name.rfind('.'); dot != std::string::npos && dot > 0) stem = file.name.substr(0, dot);

    if (rule.sequential) {
        char number[32];
        std::snprintf(number, sizeof number, "%04zu", position + 1);
        return rule.seq_prefix + number + rule.custom_suffix + ext;
    }
    if (rule.lowercase) stem = to_lower_unicode(stem);  // full case mapping: a word-final Σ becomes ς
    if (rule.replace_spaces)
        for (char& c : stem)
            if (c == ' ') c = '_';
    if (rule.strip_special) stem = strip_special_chars(stem);

    const std::string date = rule.add_date_prefix ? date_prefix(file.modified) : "";
    return date + rule.custom_prefix + stem + rule.custom_suffix + ext;
}

std::vector<RenamePreviewItem> build_rename_previews(const std::vector<FileEntry>& files, const RenameRule& rule) {
    std::vector<RenamePreviewItem> previews;
    previews.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileEntry& file = files[i];
        std::string new_name = apply_rename_rule(file, rule, i);
        // A bare name stays in its own (the current) folder.
        const std::string folder = parent_folder(file.path);
        std::string new_path = folder.empty() ? new_name : join_path(folder, new_name);
        previews.push_back({file.path, file.name, std::move(new_name), std::move(new_path)});
    }
    return previews;
}

std::string rename_previews_json(const std::vector<RenamePreviewItem>& previews) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const auto& p : previews) {
        w.begin_object();
        w.key("path");
        w.value(p.path);
        w.key("old_name");
        w.value(p.old_name);
        w.key("new_name");
        w.value(p.new_name);
        w.key("new_path");
        w.value(p.new_path);
        w.end_object();
    }
    w.end_array();
    return out;
}

RenameResult apply_batch_rename(AppHandle& app, const std::vector<RenamePreviewItem>& previews) {
    RenameResult result;
    // Recorded as the files are renamed, so a crash mid-batch leaves them revertible.
    UndoBatchRecorder recorder = rename_recorder(app, "Batch rename");
    for (const auto& p : previews) {
        if (p.old_name == p.new_name) continue;  // nothing to do, counted nowhere
        // The rule's prefix or suffix may hold "/" or make "..": such a name
        // would move the file out of its folder.
        if (auto problem = file_name_problem(p.new_name)) {
            result.errors.push_back(p.old_name + ": " + *problem);
            continue;
        }
        rename_one(p.path, p.new_path, p.old_name, result, &recorder);
    }
    finish_renames(app, recorder, result);
    return result;
}

}  // namespace larkhold
