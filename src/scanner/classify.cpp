/*
 * Decides from names and paths which folders a scan skips and how a file is categorised, then
 * builds file entries and gathers them into results. name_facts derives the lower-cased extension
 * once and feeds it to the category and temp checks; make_file_entry puts those facts into an
 * entry, add_file_entry stores it in a partial result with its totals, and merge_partial_result
 * joins such partial results. FolderFilter prepares the exclude fragments once and can then be
 * asked about many folders.
 */
#include "scanner/classify.hpp"

#include <array>

#include "lib/utf8.hpp"

namespace larkhold {

namespace {

// Compares exact bytes, and the tables below are lower case, so "JPG" would match nothing: callers
// lower-case first.
template <std::size_t N>
bool one_of(std::string_view text, const std::array<std::string_view, N>& list) {
    for (auto entry : list)
        if (entry.size() == text.size() && entry == text) return true;
    return false;
}

constexpr std::array<std::string_view, 15> kImageExtensions = {
    "jpg", "jpeg", "png", "gif", "bmp", "webp", "svg", "tif", "tiff", "heic", "heif", "raw", "cr2", "nef", "arw"};
constexpr std::array<std::string_view, 9> kVideoExtensions = {"mp4", "mkv",  "avi", "mov", "wmv",
                                                              "flv", "webm", "m4v", "3gp"};
constexpr std::array<std::string_view, 7> kAudioExtensions = {"mp3", "wav", "flac", "aac", "ogg", "m4a", "wma"};
constexpr std::array<std::string_view, 14> kDocumentExtensions = {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx",
                                                                  "txt", "md",  "csv",  "odt", "ods",  "odp", "rtf"};
constexpr std::array<std::string_view, 8> kArchiveExtensions = {"zip", "rar", "7z", "tar", "gz", "bz2", "xz", "iso"};

constexpr std::array<std::string_view, 7> kTempExtensions = {"tmp", "temp", "log", "dmp", "bak", "old", "chk"};
constexpr std::array<std::string_view, 3> kJunkFileNames = {"desktop.ini", "thumbs.db", ".ds_store"};
constexpr std::array<std::string_view, 11> kSystemDirNames = {"$recycle.bin",
                                                              "system volume information",
                                                              "windows",
                                                              "program files",
                                                              "program files (x86)",
                                                              "programdata",
                                                              "recovery",
                                                              "msocache",
                                                              "perflogs",
                                                              "boot",
                                                              "efi"};
// Whole folder names, not fragments: "cache" matches, "mycache" does not.
constexpr std::array<std::string_view, 11> kTempDirNames = {
    "tmp", "temp", ".npm", ".git", "cache", "caches", ".cargo", ".gradle", "thumbnails", "__pycache__", "node_modules"};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `text` equals `lower` (already lower case) ignoring ASCII case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (ascii_lower(text[i]) != lower[i]) return false;
    return true;
}

// The length test must come first: for a text shorter than the suffix the subtraction would wrap
// around and substr would throw.
bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix) {
    return text.size() >= lower_suffix.size() &&
           equals_ignoring_case(text.substr(text.size() - lower_suffix.size()), lower_suffix);
}

template <std::size_t N>
bool one_of_ignoring_case(std::string_view text, const std::array<std::string_view, N>& list) {
    for (auto entry : list)
        if (equals_ignoring_case(text, entry)) return true;
    return false;
}

// Only ASCII letters are folded here, so a name with other letters must come already lower-cased.
// An empty name gives false.
bool name_is_temp(std::string_view lower_or_ascii_name) {
    return lower_or_ascii_name.starts_with("~$") || ends_with_ignoring_case(lower_or_ascii_name, ".tmp") ||
           one_of_ignoring_case(lower_or_ascii_name, kJunkFileNames);
}

// Lower-cases a name for the name tables; a name that is not valid UTF-8
// becomes "".
std::string lower_name(std::string_view raw_name) {
    // The empty result equals no table entry and starts with no dot, so a folder with such a name
    // is skipped only through an exclude fragment.
    if (!is_valid_utf8(raw_name)) return {};
    return to_lower_unicode(raw_name);
}

// Applied to the fragments and the paths alike, so the fragment "Foo\Bar" matches /x/foo/bar.
std::string normalise_for_exclude(std::string_view text) {
    std::string out = to_lower_unicode(text);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// Index at which the last component begins, trailing slashes ignored: "/a/b//" gives 3 and "a"
// gives 0. An empty path or one of slashes alone gives -1.
std::int64_t last_component_start(std::string_view path) {
    auto end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return -1;
    auto slash = path.rfind('/', end);
    return slash == std::string_view::npos ? 0 : static_cast<std::int64_t>(slash + 1);
}

}  // namespace

// The result indexes kCategories, so the numbers must keep to that table's order. 5 takes whatever
// no list holds, an empty extension included.
std::uint8_t category_index(std::string_view ext) {
    if (one_of(ext, kImageExtensions)) return 0;
    if (one_of(ext, kVideoExtensions)) return 1;
    if (one_of(ext, kAudioExtensions)) return 2;
    if (one_of(ext, kDocumentExtensions)) return 3;
    if (one_of(ext, kArchiveExtensions)) return 4;
    return 5;
}

std::string_view categorize_extension(std::string_view ext) { return kCategories[category_index(ext)]; }

// The extension must come lower-cased and without its dot, as name_facts passes it; the name may
// be in any case.
bool is_temp_file(std::string_view name, std::string_view extension) {
    if (one_of(extension, kTempExtensions)) return true;
    // ASCII names (nearly all) are compared without building a lower-case copy.
    if (is_ascii(name)) return name_is_temp(name);
    return name_is_temp(lower_name(name));
}

FolderFilter::FolderFilter(const ScanOptions& opts) : opts_(opts) {
    for (const auto& fragment : opts.extra_exclude) excluded_.push_back(normalise_for_exclude(fragment));
}

// A fragment counts wherever it occurs in the path, so "foo" also skips /a/food, and it applies
// whatever the three skip flags say. The tables are compared with the whole name.
bool FolderFilter::skips(std::string_view path, std::string_view name) const {
    if (!excluded_.empty()) {
        std::string p = normalise_for_exclude(path);
        for (const auto& fragment : excluded_)
            if (p.find(fragment) != std::string::npos) return true;
    }
    std::string n = lower_name(name);
    if (opts_.skip_system && one_of(std::string_view(n), kSystemDirNames)) return true;
    if (opts_.skip_temp && one_of(std::string_view(n), kTempDirNames)) return true;
    if (opts_.skip_hidden && n.starts_with('.')) return true;
    return false;
}

// Normalises all fragments again on each call; for many folders, one FolderFilter that is kept
// saves that work.
bool should_skip_dir(std::string_view path, std::string_view name, const ScanOptions& opts) {
    return FolderFilter(opts).skips(path, name);
}

bool should_skip_dir(std::string_view path, const ScanOptions& opts) {
    std::int64_t start = last_component_start(path);
    std::string_view name;
    if (start >= 0) {
        name = path.substr(static_cast<std::size_t>(start));
        // For "/a/b//" the name is still "b//" at this point; the cut leaves "b".
        name = name.substr(0, name.find('/'));
        // Otherwise "." and ".." would count as hidden folders because of their leading dot.
        if (name == "." || name == "..") name = {};
    }
    return should_skip_dir(utf8_lossy(path), name, opts);
}

// A dot in first place starts a hidden name, not an extension: ".bashrc" gives nullopt, ".a.txt"
// gives "txt". Only the last dot counts, so "a.tar.gz" gives "gz", and "a." gives an empty
// extension rather than nullopt.
std::optional<std::string_view> extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

NameFacts name_facts(std::string_view name) {
    NameFacts f;
    // The extension follows an ASCII ".", so a valid name has a valid one.
    f.valid_name = is_valid_utf8(name);
    // A name with invalid bytes before the dot still yields its extension when that part is valid,
    // so the file keeps its category.
    if (auto ext = extension_of(name); ext && (f.valid_name || is_valid_utf8(*ext)))
        f.extension = to_lower_unicode(*ext);
    f.category = category_index(f.extension);
    // An invalid name is passed as empty, which leaves the extension alone to mark the file
    // temporary.
    f.is_temp = is_temp_file(f.valid_name ? name : std::string_view(), f.extension);
    return f;
}

FileEntry make_file_entry(std::string path, std::string_view name, const ListedData& data) {
    NameFacts facts = name_facts(name);
    FileEntry e;
    e.size = data.size;
    e.extension = std::move(facts.extension);
    // An invalid name leaves e.name at its default; the path is stored as given either way.
    if (facts.valid_name) e.name = name;
    e.category = kCategories[facts.category];
    e.is_temp = facts.is_temp;
    e.modified = data.modified;
    e.created = data.created;
    e.path = std::move(path);
    return e;
}

void add_file_entry(std::string path, std::string_view name, const ListedData& data, PartialScanResult& share) {
    share.files.push_back(make_file_entry(std::move(path), name, data));
    // Counts the entry as stored, since the temporary was moved from; files and totals of a share
    // stay in step.
    share.totals.add(share.files.back());
}

void merge_partial_result(ScanResult& result, PartialScanResult&& share) {
    result.totals.merge(share.totals);
    // An empty result takes over the share's whole buffer instead of moving entries one by one.
    // Where enough room was reserved beforehand, say for 1000 entries with 200 arriving, that room
    // is kept for later shares and the entries are moved in below.
    if (result.files.empty() && result.files.capacity() < share.files.size()) {
        result.files = std::move(share.files);
        return;
    }
    result.files.insert(result.files.end(), std::make_move_iterator(share.files.begin()),
                        std::make_move_iterator(share.files.end()));
}

}  // namespace larkhold
