#include "scanner/folder_walks.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include <fcntl.h>

#include "lib/utf8.hpp"
#include "scanner/classify.hpp"
#include "scanner/dir_listing.hpp"

namespace larkhold {

namespace {

struct WalkEntry {
    int dir_fd;                      // the folder that lists the entry
    std::string_view name;           // raw bytes, NUL-terminated
    EntryKind kind;                  // never `unknown`
    const std::string* folder_path;  // the entry's own path, for folders only
    const EntryStat* stat;           // when the listing gave no type, what the walk asked for it
};

// Depth-first walk below an open start folder: each folder's entries in
// listing order, a subfolder's contents right after its own entry. Links
// are reported, never entered; folders on another mount are not entered
// either. `on_entry` answers whether to enter a folder; `on_opened(path,
// empty)` is called for each folder entered.
// Folders are opened through their parent's descriptor; the walk holds one
// listing per level.
template <class OnEntry, class OnOpened>
void walk_depth_first(std::unique_ptr<DirListing> start, const std::string& start_path, OnEntry&& on_entry,
                      OnOpened&& on_opened) {
    struct Frame {
        std::unique_ptr<DirListing> dir;
        std::string path;
        bool has_first = false;  // the first entry, read ahead to know emptiness
        std::string first_name;
        EntryKind first_kind = EntryKind::unknown;
    };
    std::vector<Frame> stack;
    stack.push_back({std::move(start), start_path});
    raise_open_file_limit();
    while (!stack.empty()) {
        Frame& f = stack.back();
        DirListing::Entry e;
        if (f.has_first) {
            f.has_first = false;
            e = {f.first_name, f.first_kind};
        } else if (!f.dir->next(e)) {
            stack.pop_back();
            continue;
        }
        int fd = f.dir->fd();
        std::optional<EntryStat> st;
        if (e.kind == EntryKind::unknown) {
            st = stat_at(fd, e.name.data(), false);
            if (!st) continue;
            e.kind = st->kind;
        }
        const EntryStat* known = st ? &*st : nullptr;
        if (e.kind != EntryKind::folder) {
            on_entry(WalkEntry{fd, e.name, e.kind, nullptr, known});
            continue;
        }
        std::string path = path_below(f.path, e.name);
        if (!on_entry(WalkEntry{fd, e.name, e.kind, &path, known})) continue;
        auto dir = std::make_unique<DirListing>(fd, e.name.data(), DirListing::Links::refuse,
                                                DirListing::Mounts::same_as_parent);
        if (!dir->is_open()) continue;
        Frame child{std::move(dir), std::move(path)};
        DirListing::Entry first;
        if (child.dir->next(first)) {
            child.has_first = true;
            child.first_name = first.name;
            child.first_kind = first.kind;
        }
        on_opened(child.path, !child.has_first);
        stack.push_back(std::move(child));  // invalidates f
    }
}

}  // namespace

FolderStats folder_stats(const std::string& path) {
    FolderStats stats;
    auto start = stat_at(AT_FDCWD, path.c_str(), /*follow_link=*/true);
    if (!start) return stats;
    if (start->kind != EntryKind::folder) return {1, start->data.size};
    walk_depth_first(
        std::make_unique<DirListing>(AT_FDCWD, path.c_str(), DirListing::Links::follow, DirListing::Mounts::any), path,
        [&](const WalkEntry& e) {
            if (e.kind == EntryKind::folder) return true;
            if (e.kind == EntryKind::link) return false;
            auto st = e.stat ? std::optional<EntryStat>(*e.stat) : stat_at(e.dir_fd, e.name.data(), false);
            if (st) {
                stats.file_count += 1;
                stats.total_bytes += st->data.size;
            }
            return false;
        },
        [](const std::string&, bool) {});
    return stats;
}

std::vector<FileEntry> read_folder_files(const std::string& folder) {
    std::vector<FileEntry> files;
    DirListing dir(AT_FDCWD, folder.c_str(), DirListing::Links::follow, DirListing::Mounts::any);
    DirListing::Entry e;
    while (dir.next(e)) {
        // Only files and links to files are listed; the listing's type
        // spares a query for the rest.
        if (e.kind == EntryKind::folder || e.kind == EntryKind::other) continue;
        // Its path would be lossy text, which may name another file.
        if (!is_valid_utf8(e.name)) continue;
        auto own = stat_at(dir.fd(), e.name.data(), false);
        if (!own) continue;
        if (own->kind == EntryKind::link) {
            auto target = stat_at(dir.fd(), e.name.data(), true);
            if (!target || target->kind != EntryKind::file) continue;
        } else if (own->kind != EntryKind::file) {
            continue;
        }
        files.push_back(make_file_entry(path_below(folder, e.name), e.name, own->data));
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; });
    return files;
}

std::vector<std::string> collect_empty_folders(const std::string& path, const ScanOptions& opts) {
    std::vector<std::string> empty;
    auto start =
        std::make_unique<DirListing>(AT_FDCWD, path.c_str(), DirListing::Links::follow, DirListing::Mounts::any);
    if (!start->is_open()) return empty;
    const FolderFilter skip(opts);
    walk_depth_first(
        std::move(start), path,
        [&](const WalkEntry& e) {
            // A folder whose name is not valid UTF-8 has no exact path to
            // report, nor have the folders below it.
            return e.kind == EntryKind::folder && is_valid_utf8(e.name) && !skip.skips(*e.folder_path, e.name);
        },
        [&](const std::string& folder, bool is_empty) {
            if (is_empty) empty.push_back(folder);
        });
    return empty;
}

}  // namespace larkhold
