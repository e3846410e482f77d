#include "templates/template_routing.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/dispatcher.hpp"
#include "lib/json_write.hpp"
#include "lib/path_text.hpp"
#include "lib/utf8.hpp"
#include "platform/fs_ops.hpp"
#include "platform/mounts.hpp"
#include "templates/folder_theme.hpp"
#include "templates/free_names.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

TemplateFolder TemplateFolder::read_json(const Json& v) {
    RecordReader r(v, "TemplateFolder", 9);
    TemplateFolder f;
    f.id = r.field<std::string>("id");
    f.name = r.field<std::string>("name");
    f.emoji = r.field<std::string>("emoji");
    f.color = r.field<std::string>("color");
    f.style = r.optional_field<std::string>("style");
    f.extensions = r.optional_field<std::vector<std::string>>("extensions").value_or(std::vector<std::string>{});
    f.subfolders = r.field<std::vector<TemplateFolder>>("subfolders");
    f.file_count = r.optional_field<std::uint64_t>("file_count");
    f.total_size = r.optional_field<std::uint64_t>("total_size");
    r.finish();
    return f;
}

std::string TemplateApplyResult::to_json() const {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("folders_created");
    w.value(folders_created);
    w.key("folder_errors");
    w.value(folder_errors);
    w.key("routed");
    w.begin_array();
    for (const auto& f : routed) {
        w.begin_object();
        w.key("src");
        w.value(f.src);
        w.key("dst");
        w.value(f.dst);
        w.key("name");
        w.value(f.name);
        w.key("size");
        w.value(f.size);
        w.key("extension");
        w.value(f.extension);
        w.end_object();
    }
    w.end_array();
    w.key("skipped");
    w.value(skipped);
    w.key("route_errors");
    w.value(route_errors);
    w.end_object();
    return out;
}

TemplateApplyResult template_task_panicked() {
    TemplateApplyResult result;
    result.folder_errors.emplace_back("Task panicked");
    return result;
}

void create_template_folders(const std::string& base, const std::vector<TemplateFolder>& folders,
                             std::vector<std::string>& created, std::vector<std::string>& errors) {
    for (const auto& folder : folders) {
        // The name is one folder inside its parent: "..", "/" and the like
        // would put the tree (and files routed into it) somewhere else.
        if (auto problem = file_name_problem(folder.name)) {
            errors.push_back(folder.name + ": " + *problem);
            continue;  // and nothing below it
        }
        const std::string path = join_os_path(base, folder.name);
        if (int err = make_folder_path(path)) {
            errors.push_back(folder.name + ": " + platform::os_error_text(err));
        } else {
            // A folder without its icon is still made: icon failures stay silent here.
            (void)apply_drawn_folder_theme(path, folder.style.value_or("emoji"), folder.emoji, folder.color);
            created.push_back(path);
        }
        create_template_folders(path, folder.subfolders, created, errors);
    }
}

std::optional<std::string> normalise_route_extension(const std::string& entry) {
    std::string_view text = trim_white_space(entry);
    text.remove_prefix(std::min(text.find_first_not_of('.'), text.size()));
    if (text.empty()) return std::nullopt;
    return to_lower_unicode(text);
}

void build_route_table(const std::string& base, const std::vector<TemplateFolder>& folders, RouteTable& table) {
    for (const auto& folder : folders) {
        if (file_name_problem(folder.name)) continue;  // never created, so never a target
        const std::string path = join_os_path(base, folder.name);
        for (const auto& entry : folder.extensions)
            if (auto extension = normalise_route_extension(entry)) table.push_back({std::move(*extension), path});
        build_route_table(path, folder.subfolders, table);
    }
}

void sort_route_table(RouteTable& table) {
    std::vector<std::pair<std::size_t, RouteEntry>> keyed;
    keyed.reserve(table.size());
    for (auto& entry : table) keyed.emplace_back(path_components(entry.folder).size(), std::move(entry));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    table.clear();
    for (auto& [depth, entry] : keyed) table.push_back(std::move(entry));
}

namespace {

enum class EntryKind { plain_file, folder, other };

EntryKind entry_kind(const std::string& path, unsigned char d_type) {
    if (d_type == DT_REG) return EntryKind::plain_file;
    if (d_type == DT_DIR) return EntryKind::folder;
    if (d_type != DT_UNKNOWN) return EntryKind::other;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryKind::other;
    if (S_ISREG(st.st_mode)) return EntryKind::plain_file;
    return S_ISDIR(st.st_mode) ? EntryKind::folder : EntryKind::other;
}

// A folder by identity, whatever path names it.
struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> folder_id(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

// The folders that hold `folder`, outermost first, found along its real path
// (links and ".." resolved); empty when it cannot be resolved.
std::vector<FolderId> folders_above(const std::string& folder) {
    std::vector<FolderId> above;
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return above;
    std::vector<std::string> parts = path_components(real);
    std::free(real);
    if (!parts.empty()) parts.pop_back();  // the folder itself
    std::string path;
    for (const auto& part : parts) {
        path = join_os_path(path, part);
        if (auto id = folder_id(path)) above.push_back(*id);
    }
    return above;
}

// The target folders by identity, each looked up once: a walk of a million
// files asks about the same few folders.
class TargetFolders {
public:
    // True when `folder` is one of `folders` (a file's folders, outermost
    // first): the file lies in it or below it, however either is spelled.
    bool hold(const std::vector<FolderId>& folders, const std::string& folder) {
        auto it = ids_.find(&folder);
        if (it == ids_.end()) {
            auto id = folder_id(folder);
            if (!id) return false;  // not made (yet): nothing lies in it
            it = ids_.emplace(&folder, *id).first;
        }
        return std::find(folders.begin(), folders.end(), it->second) != folders.end();
    }

private:
    std::unordered_map<const std::string*, FolderId> ids_;  // by the route table's texts
};

// Every folder that holds the file being visited, outermost first, its own
// folder last.
using FolderChain = std::vector<FolderId>;
using PlainFileVisit = std::function<void(const std::string&, const std::string&, const FolderChain&)>;

// Depth first, in listing order, never through links below `folder` nor
// into folders on another mount than the walk's start (`start_mount`,
// nothing for the start itself). Folders that cannot be read are passed
// over. Each plain file comes with its path, its name and the folders that
// hold it: `chain` (the folders above `folder` when called) and the walk's.
void walk_plain_files(const std::string& folder, std::optional<std::uint64_t> start_mount, FolderChain& chain,
                      const PlainFileVisit& visit) {
    std::vector<std::pair<std::string, unsigned char>> entries;
    FolderId id;
    if (DIR* dir = ::opendir(folder.c_str())) {
        std::optional<std::uint64_t> mount = mount_id_of(::dirfd(dir));
        if (start_mount && mount != start_mount) {
            ::closedir(dir);
            return;
        }
        start_mount = mount;
        if (struct stat st{}; ::fstat(::dirfd(dir), &st) == 0) id = {st.st_dev, st.st_ino};
        while (const dirent* e = ::readdir(dir)) {
            std::string_view name(e->d_name);
            if (name != "." && name != "..") entries.emplace_back(std::string(name), e->d_type);
        }
        ::closedir(dir);
    }
    chain.push_back(id);
    for (const auto& [name, d_type] : entries) {
        const std::string path = join_os_path(folder, name);
        switch (entry_kind(path, d_type)) {
            case EntryKind::plain_file: visit(path, name, chain); break;
            case EntryKind::folder: walk_plain_files(path, start_mount, chain, visit); break;
            case EntryKind::other: break;
        }
    }
    chain.pop_back();
}

const std::string* route_for(const RouteTable& table, const std::string& extension) {
    for (const auto& entry : table)
        if (entry.extension == extension) return &entry.folder;
    return nullptr;
}

std::uint64_t file_size_or_zero(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Files this call wrote (theme files of its folders, routed files), as
// entries of folders known by identity: the walk meets them under paths
// spelled after the source, which need not match how the base was spelled.
class OwnFiles {
public:
    void add(const std::string& folder, const std::string& name) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) entries_.insert({{st.st_dev, st.st_ino}, name});
    }
    bool contains(const FolderId& folder, const std::string& name) const { return entries_.contains({folder, name}); }

private:
    struct Entry {
        FolderId folder;
        std::string name;
        bool operator==(const Entry&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Entry& e) const {
            return std::hash<std::string>{}(e.name) ^ (std::hash<ino_t>{}(e.folder.ino) << 1) ^
                   (std::hash<dev_t>{}(e.folder.dev) << 2);
        }
    };
    std::unordered_set<Entry, Hash> entries_;
};

// Moves (rename, else copy and delete) or copies one routed file; answers
// the error text, or "" on success.
std::string route_file(const std::string& path, const std::string& destination, bool move_files) {
    int err = 0;
    if (!move_files)
        err = platform::copy_file_no_replace(path, destination);
    else if (platform::rename_no_replace(path, destination) != 0)
        err = platform::move_by_copy(path, destination);
    return err == 0 ? std::string() : platform::os_error_text(err);
}

}  // namespace

TemplateApplyResult apply_template(const std::string& base, const std::string& source,
                                   const std::vector<TemplateFolder>& folders, bool move_files, bool dry_run,
                                   UndoBatchRecorder* recorder) {
    TemplateApplyResult result;
    create_template_folders(base, folders, result.folders_created, result.folder_errors);
    if (source.empty()) return result;
    RouteTable table;
    build_route_table(base, folders, table);
    if (table.empty()) return result;
    sort_route_table(table);

    // What this call wrote is its own work, not the user's files: never
    // routed, and not counted as skipped when the walk meets it (the theme
    // files of its folders, a file moved into a folder the walk reaches
    // later).
    OwnFiles own;
    for (const auto& folder : result.folders_created) {
        own.add(folder, folder_icon_file_name);
        own.add(folder, folder_settings_file_name);
    }

    // "Already in place" is judged by folder identity: a base spelled through
    // a link, "..", or a trailing slash names the same folders as the source.
    FolderChain chain = folders_above(source);
    TargetFolders targets;
    walk_plain_files(source, std::nullopt, chain,
                     [&](const std::string& path, const std::string& raw_name, const FolderChain& in_folders) {
                         if (own.contains(in_folders.back(), raw_name)) return;
                         // Theme files of other folders belong to those folders: moving them
                         // (an "ico" route, say) would take their theme away.
                         if (raw_name == folder_icon_file_name || raw_name == folder_settings_file_name) {
                             ++result.skipped;
                             return;
                         }
                         auto raw_extension = split_file_name(raw_name).extension;
                         if (!raw_extension || raw_extension->empty() || !is_valid_utf8(*raw_extension)) {
                             ++result.skipped;
                             return;
                         }
                         const std::string extension = to_lower_unicode(*raw_extension);
                         const std::string* folder = route_for(table, extension);
                         if (!folder || targets.hold(in_folders, *folder)) {
                             ++result.skipped;  // no folder for it, or already in place
                             return;
                         }
                         const std::string name = utf8_lossy(raw_name);
                         const std::string path_text = utf8_lossy(path);
                         if (auto problem = unrecordable_path_problem(path)) {
                             result.route_errors.push_back(path_text + ": " + *problem);
                             ++result.skipped;
                             return;
                         }
                         const std::optional<std::string> destination = unique_destination(*folder, raw_name);
                         if (!destination) {
                             result.route_errors.push_back(name + ": " + kNoFreeNameText);
                             ++result.skipped;
                             return;
                         }
                         result.routed.push_back({path_text, *destination, name, file_size_or_zero(path), extension});
                         if (dry_run) return;

                         if (int err = make_folder_path(*folder)) {
                             result.route_errors.push_back("mkdir " + *folder + ": " + platform::os_error_text(err));
                             ++result.skipped;
                             return;
                         }
                         // A move is journaled before it is made.
                         UndoBatchRecorder* const journal = move_files ? recorder : nullptr;
                         if (journal) journal->intend(UndoEntry{path, *destination, std::nullopt});
                         if (std::string error = route_file(path, *destination, move_files); !error.empty()) {
                             if (journal) journal->not_made();
                             result.route_errors.push_back(name + ": " + error);
                             ++result.skipped;
                             return;
                         }
                         if (journal) journal->made();
                         own.add(*folder, destination->substr(destination->rfind('/') + 1));
                     });
    return result;
}

TemplateApplyResult apply_template_task(const std::string& data_dir, const std::string& base, const std::string& source,
                                        const std::vector<TemplateFolder>& folders, bool move_files, bool dry_run,
                                        AppHandle& app) {
    if (!move_files || dry_run) return apply_template(base, source, folders, move_files, dry_run);
    // Recorded as the files move, so a crash mid-batch leaves them revertible.
    UndoBatchRecorder recorder(data_dir, "template", "Apply template — {} files routed");
    TemplateApplyResult result = apply_template(base, source, folders, true, false, &recorder);
    if (recorder.finish(&result.route_errors)) emit_undo_changed(app);
    return result;
}

}  // namespace larkhold
