#include "scanner/scanner.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "lib/json_list.hpp"
#include "lib/utf8.hpp"
#include "scanner/classify.hpp"
#include "scanner/dir_listing.hpp"
#include "scanner/metadata_ring.hpp"

namespace larkhold {

std::string scan_progress_json(const ScanProgress& p) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("scanned"), w.value(p.scanned);
    w.key("skipped_dirs"), w.value(p.skipped_dirs);
    w.key("current_path"), w.value(p.current_path);
    w.key("skipped_files"), w.value(p.skipped_files);
    w.end_object();
    return out;
}

namespace {

constexpr int kPoolThreads = 4;

// One file as the walk keeps it until the answer is written: 32 bytes, the
// name kept in its folder's `names`, the rest of its record rebuilt from
// those when written (a FileEntry would take eight times the memory). What
// the name says (category, temporary) is worked out when the answer is
// measured, on every core, not on the walk's four threads.
struct ScannedFile {
    std::uint64_t size;
    std::int64_t modified;
    std::int64_t created;
    std::uint32_t name_at;  // where the name starts in the folder's `names`
    std::uint16_t name_size;
    std::uint8_t category = 0;  // position in kCategories, once classified
    std::uint8_t is_temp : 1 = 0;
    std::uint8_t verbatim_name : 1 = 0;  // ASCII that JSON holds as it is
};
static_assert(sizeof(ScannedFile) == 32);

// The files one folder lists directly, and its subfolders with the place
// among those files where each one's contents belong in walk order. Every
// name in it is valid UTF-8, so each path is the file's exact name: the
// lossy text of another name could be a real file's path as well.
struct DirNode {
    struct Child {
        std::size_t files_before;
        std::unique_ptr<DirNode> node;
    };
    std::string path;   // as text, invalid parts replaced
    std::string names;  // the files' raw names, back to back
    std::vector<ScannedFile> files;
    std::vector<Child> children;

    std::string_view name_of(const ScannedFile& f) const { return {names.data() + f.name_at, f.name_size}; }
    std::string path_of(const ScannedFile& f) const { return path_below(path, name_of(f)); }

    void add(std::string_view name, const ListedData& data) {
        files.push_back({data.size, data.modified, data.created, static_cast<std::uint32_t>(names.size()),
                         static_cast<std::uint16_t>(name.size())});
        names.append(name);
    }
};

// A file of the walk, in walk order.
struct FileRef {
    DirNode* node;
    std::size_t index;
};

// Calls `on_file(node, index)` for every file below `top` in walk order. No
// recursion, so any depth is fine.
template <class OnFile>
void for_each_in_walk_order(DirNode& top, OnFile&& on_file) {
    struct Cursor {
        DirNode* node;
        std::size_t file = 0;
        std::size_t child = 0;
    };
    std::vector<Cursor> stack{{&top}};
    while (!stack.empty()) {
        Cursor& c = stack.back();
        const auto& kids = c.node->children;
        std::size_t until = c.child < kids.size() ? kids[c.child].files_before : c.node->files.size();
        for (; c.file < until; ++c.file) on_file(*c.node, c.file);
        if (c.child < kids.size()) {
            DirNode* next = kids[c.child++].node.get();
            stack.push_back({next});  // invalidates c
            continue;
        }
        stack.pop_back();
    }
}

// The JSON text of a folder's path followed by "/", as a record's path
// begins with it; remade when the next file is in another folder.
struct FolderPrefix {
    const DirNode* node = nullptr;
    std::string json;  // escaped, without quotes

    void select(const DirNode& folder) {
        if (node == &folder) return;
        node = &folder;
        json.clear();
        append_json_string(json, folder.path);
        json.pop_back();  // the quotes
        json.erase(0, 1);
        if (folder.path.empty() || folder.path.back() != '/') json += '/';
    }
};

// A file's record as the answer writes it; `path` and `extension` hold the
// texts it points to.
struct RecordTexts {
    FolderPrefix measured;  // the folder last measured
    FolderPrefix written;   // the folder last written
    std::string path;
    std::string extension;

    // Classifies the file by its name (kept in `f`, for writing) and
    // answers the exact length of its record, without building the path.
    // A name that JSON holds as it is (nearly all) is measured without
    // looking at it again.
    std::size_t classify_and_measure(const DirNode& folder, ScannedFile& f, ScanTotals& totals) {
        measured.select(folder);
        std::string_view name = folder.name_of(f);
        NameFacts facts = name_facts(name);
        f.category = facts.category;
        f.is_temp = facts.is_temp;
        f.verbatim_name = is_json_verbatim_ascii(name);
        totals.add(f.category, f.is_temp, f.size);
        // The path's folder part is measured once per folder, so the view
        // holds the name alone in its place.
        FileEntryView v{name,
                        name,
                        f.size,
                        facts.extension,
                        kCategories[f.category],
                        f.modified,
                        f.created,
                        static_cast<bool>(f.is_temp)};
        std::size_t length = f.verbatim_name ? verbatim_file_entry_length(v) : file_entry_json_length(v);
        return length + measured.json.size();
    }

    // Writes the record of a classified file at `at`; nullptr when it
    // would pass `limit`.
    char* place(char* at, char* limit, const DirNode& folder, const ScannedFile& f) {
        if (!f.verbatim_name) {
            FileEntryView v = view(folder, f);
            if (file_entry_json_length(v) > static_cast<std::size_t>(limit - at)) return nullptr;
            return place_file_entry(at, v);
        }
        written.select(folder);
        std::string_view name = folder.name_of(f);
        path.assign(written.json);
        path.append(name);
        extension.clear();
        if (auto ext = extension_of(name)) append_ascii_lower(extension, *ext);
        FileEntryView v{path,
                        name,
                        f.size,
                        extension,
                        kCategories[f.category],
                        f.modified,
                        f.created,
                        static_cast<bool>(f.is_temp)};
        if (verbatim_file_entry_length(v) > static_cast<std::size_t>(limit - at)) return nullptr;
        return write_verbatim_file_entry(at, v);
    }

    // The record of a classified file.
    FileEntryView view(const DirNode& folder, const ScannedFile& f) {
        std::string_view name = folder.name_of(f);
        path.assign(folder.path);
        if (path.empty() || path.back() != '/') path += '/';
        path.append(name);
        extension.clear();
        if (auto ext = extension_of(name)) {
            if (is_ascii(*ext))
                append_ascii_lower(extension, *ext);
            else
                extension = to_lower_unicode(*ext);
        }
        return {path,
                name,
                f.size,
                extension,
                kCategories[f.category],
                f.modified,
                f.created,
                static_cast<bool>(f.is_temp)};
    }

    static void append_ascii_lower(std::string& out, std::string_view text) {
        for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
};

}  // namespace

// The root's files and, below them, one DirNode per folder walked; every
// file in walk order; and, once measured, the answer's totals and layout.
struct ScanOutcome::Pieces {
    DirNode top;
    std::vector<FileRef> order;
    bool measured = false;
    ScanTotals totals;
    ListLayout layout;

    Pieces() = default;
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    // Frees the folders one by one: a deep tree must not recurse.
    ~Pieces() {
        std::vector<std::unique_ptr<DirNode>> pending;
        for (auto& child : top.children) pending.push_back(std::move(child.node));
        while (!pending.empty()) {
            std::unique_ptr<DirNode> node = std::move(pending.back());
            pending.pop_back();
            for (auto& child : node->children) pending.push_back(std::move(child.node));
        }
    }

    ScannedFile& file(std::size_t i) const { return order[i].node->files[order[i].index]; }

    // Writes the records [begin, end), comma-separated, at `at`.
    char* place(RecordTexts& t, char* at, char* limit, std::size_t begin, std::size_t end) const {
        for (std::size_t i = begin; i < end && at; ++i) {
            if (i > begin) {
                if (at == limit) return nullptr;
                *at++ = ',';
            }
            at = t.place(at, limit, *order[i].node, file(i));
        }
        return at;
    }
};

ScanOutcome::ScanOutcome() : pieces_(std::make_unique<Pieces>()) {}
ScanOutcome::~ScanOutcome() = default;
ScanOutcome::ScanOutcome(ScanOutcome&&) noexcept = default;
ScanOutcome& ScanOutcome::operator=(ScanOutcome&&) noexcept = default;

std::uint64_t ScanOutcome::total_files() const { return pieces_->order.size(); }

void ScanOutcome::measure_json() {
    Pieces& p = *pieces_;
    if (p.measured) return;
    tbb::enumerable_thread_specific<RecordTexts> texts;
    tbb::enumerable_thread_specific<ScanTotals> totals;
    p.layout = measure_list_items(p.order.size(), [&](std::size_t begin, std::size_t end) {
        RecordTexts& t = texts.local();
        // Summed here and added once per chunk: the threads' totals may
        // share a cache line.
        ScanTotals sum;
        std::size_t n = 0;
        for (std::size_t i = begin; i < end; ++i) n += t.classify_and_measure(*p.order[i].node, p.file(i), sum);
        totals.local().merge(sum);
        return n;
    });
    totals.combine_each([&](const ScanTotals& t) { p.totals.merge(t); });
    p.measured = true;
}

namespace {

// The answer's text before its records and after them.
std::string scan_answer_head(std::uint64_t files, const ScanTotals& totals, bool cancelled) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    write_scan_result_counts(w, files, totals, cancelled);
    w.key("files");
    w.begin_array();
    return out;
}
constexpr std::string_view kScanAnswerTail = "]}";

}  // namespace

std::string ScanOutcome::json() {
    measure_json();
    const Pieces& p = *pieces_;
    std::string out = scan_answer_head(p.order.size(), p.totals, cancelled_);
    tbb::enumerable_thread_specific<RecordTexts> texts;
    place_measured_items(out, p.layout, [&](char* at, char* limit, std::size_t begin, std::size_t end) {
        return p.place(texts.local(), at, limit, begin, end);
    });
    out += kScanAnswerTail;
    return out;
}

void ScanOutcome::write_json(const TextSink& sink) {
    measure_json();
    const Pieces& p = *pieces_;
    sink(scan_answer_head(p.order.size(), p.totals, cancelled_));
    tbb::enumerable_thread_specific<RecordTexts> texts;
    stream_measured_items(
        p.layout,
        [&](char* at, char* limit, std::size_t begin, std::size_t end) {
            return p.place(texts.local(), at, limit, begin, end);
        },
        sink);
    sink(kScanAnswerTail);
}

std::vector<FileEntry> ScanOutcome::file_entries() const {
    const std::vector<FileRef>& order = pieces_->order;
    std::vector<FileEntry> out(order.size());
    tbb::parallel_for(std::size_t{0}, order.size(), [&](std::size_t i) {
        const DirNode& node = *order[i].node;
        const ScannedFile& f = node.files[order[i].index];
        out[i] = make_file_entry(node.path_of(f), node.name_of(f), ListedData{f.size, f.modified, f.created});
    });
    return out;
}

std::vector<FileEntry> ScanOutcome::file_entries_at(const std::vector<std::size_t>& positions) const {
    const std::vector<FileRef>& order = pieces_->order;
    std::vector<FileEntry> out;
    out.reserve(positions.size());
    for (std::size_t i : positions) {
        const DirNode& node = *order.at(i).node;
        const ScannedFile& f = node.files[order[i].index];
        out.push_back(make_file_entry(node.path_of(f), node.name_of(f), ListedData{f.size, f.modified, f.created}));
    }
    return out;
}

std::vector<SizeAndTime> ScanOutcome::sizes_and_times() const {
    const Pieces& p = *pieces_;
    std::vector<SizeAndTime> out(p.order.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const ScannedFile& f = p.file(i);
        out[i] = {f.size, f.modified};
    }
    return out;
}

// One scan's shared state. Every folder below the top level is its own
// task, so a single huge top-level folder still spreads over the pool;
// the tree of DirNodes keeps what each task found in its place, and
// reading it in walk order gives exactly the one-thread depth-first order.
class TreeScan {
public:
    TreeScan(const ScanOptions& opts, const std::atomic<bool>& cancel, AppHandle& app, const ScanTuning& tuning)
        : skip_(opts), cancel_(cancel), app_(app), tuning_(tuning) {}

    ScanOutcome run(const std::string& root_path) {
        ScanOutcome outcome;
        raise_open_file_limit();
        DirListing root(AT_FDCWD, root_path.c_str(), DirListing::Links::follow, DirListing::Mounts::any);
        if (!root.is_open()) return outcome;

        DirNode& top = outcome.pieces_->top;
        top.path = root_path;
        std::vector<std::string> folder_names;
        auto root_fd = root.shared_fd();
        run_on_pool([&](tbb::task_group& group) {
            read_top_level(root, top, folder_names);
            scanned_.store(top.files.size());
            group_ = &group;
            for (std::size_t i = 0; i < folder_names.size(); ++i) {
                DirNode* node = top.children[i].node.get();
                group.run([this, root_fd, &name = folder_names[i], node] {
                    walk_folder(root_fd, name, DirListing::Links::follow, *node);
                });
            }
            group.wait();
        });

        auto& order = outcome.pieces_->order;
        order.reserve(scanned_.load());
        for_each_in_walk_order(top, [&](DirNode& node, std::size_t i) { order.push_back({&node, i}); });
        outcome.cancelled_ = cancel_.load();
        ScanProgress last{scanned_.load(), skipped_.load(), outcome.cancelled_ ? "Cancelled" : "Done",
                          skipped_files_.load()};
        app_.emit("scan_progress", scan_progress_json(last));
        return outcome;
    }

private:
    // What a pool thread reuses from folder to folder (tasks never nest, so
    // one of each per thread), and its ring.
    struct ThreadState {
        std::vector<DirListing::Entry> entries;  // one read of a listing
        std::vector<std::string> kept_folders;   // per entry: the path of a folder to walk, else ""
        std::vector<std::string_view> names;     // folders to read ahead
        std::unique_ptr<MetadataRing> ring;
        bool ring_tried = false;
        unsigned cached_in_a_row = 0;  // read-aheads that found their folders cached
        unsigned pause = 0;            // folders left to list without reading ahead
    };

    // A pool of its own for this scan; the scan's thread takes part in it.
    // On a machine with fewer cores TBB would run it on as many threads as
    // there are cores anyway, and warn on standard error (where
    // larkhold-invoke writes events) that it does: asked for no more.
    template <class Work>
    static void run_on_pool(Work&& work) {
        tbb::task_arena arena(std::min(kPoolThreads, tbb::info::default_concurrency()));
        arena.execute([&] {
            tbb::task_group group;
            work(group);
        });
    }

    // This thread's ring, opened on first use; nothing when the walk asks
    // synchronously.
    MetadataRing* ring(ThreadState& t) const {
        if (tuning_.metadata == ScanTuning::Metadata::synchronous) return nullptr;
        if (!t.ring_tried) {
            t.ring_tried = true;
            t.ring = MetadataRing::open();
        }
        return t.ring && t.ring->usable() ? t.ring.get() : nullptr;
    }

    // The files directly in the root, and the folders to walk (a link to a
    // folder counts as a folder here, unless the walk would list its files
    // under a second path; a link to a file is listed with the link's own
    // data).
    void read_top_level(DirListing& root, DirNode& top, std::vector<std::string>& folder_names) {
        ThreadState& t = threads_.local();
        t.names.clear();
        std::vector<TopFolder> folders;
        DirListing::Entry e;
        while (root.next(e)) {
            std::optional<EntryStat> own;
            EntryKind kind = e.kind;
            if (kind == EntryKind::unknown) {
                own = stat_at(root.fd(), e.name.data(), false);
                if (!own) continue;
                kind = own->kind;
            }
            const bool is_link = kind == EntryKind::link;
            if (is_link) {
                auto target = stat_at(root.fd(), e.name.data(), true);
                if (!target) continue;  // a broken link
                kind = target->kind;
            }
            if (kind != EntryKind::folder && kind != EntryKind::file) continue;
            if (!is_valid_utf8(e.name)) {
                count_unnamed(kind);
                continue;
            }
            if (kind == EntryKind::folder) {
                std::string path = path_below(top.path, e.name);
                if (skip_.skips(path, e.name)) continue;
                std::string target = is_link ? real_path(path) : std::string();
                folders.push_back({std::string(e.name), std::move(path), std::move(target)});
            } else {
                if (!own) own = stat_at(root.fd(), e.name.data(), false);
                if (!own) continue;
                top.add(e.name, own->data);
            }
        }
        drop_links_walked_elsewhere(real_path(top.path), folders);
        for (auto& folder : folders) {
            folder_names.push_back(std::move(folder.name));
            auto node = std::make_unique<DirNode>();
            node->path = std::move(folder.path);
            top.children.push_back({top.files.size(), std::move(node)});  // the root's files come first
        }
        for (const auto& name : folder_names) t.names.push_back(name);
        read_ahead(root.fd(), t);
    }

    // A folder directly in the root that the walk may enter.
    struct TopFolder {
        std::string name;
        std::string path;
        std::string target;  // for a link: the real path it leads to ("" when that is unknown)
    };

    static std::string real_path(const std::string& path) {
        std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
        return real ? std::string(real.get()) : std::string();
    }

    // `inner` is `outer` or lies below it (both real paths).
    static bool within(std::string_view inner, std::string_view outer) {
        if (!inner.starts_with(outer)) return false;
        return inner.size() == outer.size() || outer.back() == '/' || inner[outer.size()] == '/';
    }

    // Leaves out the links whose folders the walk lists anyway, so that no
    // file is listed under two paths: a link to the root, into it or to a
    // folder around it (the root's own files would come again), and a link
    // into or to the same folder as another link (the outermost is walked,
    // of equal ones the first).
    static void drop_links_walked_elsewhere(const std::string& root, std::vector<TopFolder>& folders) {
        if (!root.empty())
            std::erase_if(folders, [&](const TopFolder& f) {
                return !f.target.empty() && (within(f.target, root) || within(root, f.target));
            });
        std::vector<bool> drop(folders.size());
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const std::string& target = folders[i].target;
            for (std::size_t j = 0; j < folders.size() && !target.empty() && !drop[i]; ++j) {
                const std::string& other = folders[j].target;
                if (j != i && !other.empty() && within(target, other)) drop[i] = other.size() != target.size() || j < i;
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < folders.size(); ++i)
            if (!drop[i] && kept++ != i) folders[kept - 1] = std::move(folders[i]);
        folders.resize(kept);
    }

    // A file or folder whose name is not valid UTF-8 is left out, and
    // counted: the lossy text of its name may be another file's path.
    void count_unnamed(EntryKind kind) {
        (kind == EntryKind::folder ? skipped_ : skipped_files_).fetch_add(1, std::memory_order_relaxed);
    }

    void walk_folder(std::shared_ptr<const OwnedFd> parent, const std::string& name, DirListing::Links links,
                     DirNode& node) {
        if (cancelled()) return;
        // A folder on another mount (another drive, /proc below "/") is not entered.
        DirListing dir(parent->get(), name.c_str(), links, DirListing::Mounts::same_as_parent);
        parent.reset();
        if (!dir.is_open()) return;
        std::shared_ptr<const OwnedFd> self = dir.shared_fd();  // kept open for the subfolder tasks

        ThreadState& t = threads_.local();
        std::size_t uncounted = 0;  // the first file not yet counted in the progress
        std::uint64_t unnamed = 0;  // files left out for their names
        while (!cancelled() && dir.next_block(t.entries)) {
            if (tuning_.after_listing) tuning_.after_listing(node.path, t.entries);
            reserve_for_files(node, t.entries);
            read_ahead_kept_folders(dir.fd(), node, t);
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                if (cancelled()) break;
                const DirListing::Entry& e = t.entries[i];
                EntryKind kind = e.kind;
                std::optional<EntryStat> st;
                if (kind == EntryKind::unknown) {
                    st = stat_at(dir.fd(), e.name.data(), false);
                    if (!st) continue;
                    kind = st->kind;
                    if (kind == EntryKind::folder) keep_or_count(node.path, e.name, t.kept_folders[i]);
                }
                if (kind == EntryKind::folder) {
                    if (t.kept_folders[i].empty()) continue;  // pruned, and counted
                    auto child = std::make_unique<DirNode>();
                    child->path = std::move(t.kept_folders[i]);
                    DirNode* sub_node = child.get();
                    node.children.push_back({node.files.size(), std::move(child)});
                    group_->run([this, self, sub_name = std::string(e.name), sub_node] {
                        walk_folder(self, sub_name, DirListing::Links::refuse, *sub_node);
                    });
                } else if (kind == EntryKind::file) {
                    if (!is_valid_utf8(e.name)) {
                        ++unnamed;
                        continue;
                    }
                    if (!st) st = stat_at(dir.fd(), e.name.data(), false);
                    // The entry may have been replaced since it was listed.
                    if (!st || st->kind != EntryKind::file) continue;
                    node.add(e.name, st->data);
                    if (node.files.size() - uncounted >= kScanProgressEvery) uncounted = count_files(node, uncounted);
                }
            }
        }
        if (unnamed) skipped_files_.fetch_add(unnamed, std::memory_order_relaxed);
        count_files(node, uncounted);
    }

    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }

    // Sets `kept` to the path of a folder to walk, or counts the folder as
    // pruned and leaves `kept` empty.
    void keep_or_count(const std::string& parent_path, std::string_view name, std::string& kept) {
        if (!is_valid_utf8(name)) {
            count_unnamed(EntryKind::folder);
            return;
        }
        std::string path = path_below(parent_path, name);
        if (skip_.skips(path, name))
            skipped_.fetch_add(1, std::memory_order_relaxed);
        else
            kept = std::move(path);
    }

    // Decides for each listed folder whether it is walked, and asks the
    // kernel to read the kept ones ahead: by the time a pool thread gets to
    // them, their listings are in the cache.
    void read_ahead_kept_folders(int dir_fd, const DirNode& node, ThreadState& t) {
        t.kept_folders.resize(t.entries.size());
        t.names.clear();
        for (std::size_t i = 0; i < t.entries.size(); ++i) {
            t.kept_folders[i].clear();
            if (t.entries[i].kind != EntryKind::folder) continue;
            keep_or_count(node.path, t.entries[i].name, t.kept_folders[i]);
            if (!t.kept_folders[i].empty()) t.names.push_back(t.entries[i].name);
        }
        read_ahead(dir_fd, t);
    }

    // Reads the folders in `t.names` ahead. Where the cache holds the tree
    // already, reading ahead only costs: after a run of folders found
    // cached, the thread pauses it for a while, then looks again.
    void read_ahead(int dir_fd, ThreadState& t) {
        MetadataRing* r = ring(t);
        if (!r || t.names.empty()) return;
        if (t.pause > 0) {
            --t.pause;
            return;
        }
        t.cached_in_a_row = r->read_ahead(dir_fd, t.names) ? t.cached_in_a_row + 1 : 0;
        if (t.cached_in_a_row == kCachedBeforePause) {
            t.cached_in_a_row = 0;
            t.pause = kPauseFolders;
        }
    }

    static constexpr unsigned kCachedBeforePause = 16;
    static constexpr unsigned kPauseFolders = 256;

    // Room for `more` items; a container that must grow at least doubles,
    // so a huge folder read block by block is not copied over and over.
    template <class Container>
    static void grow_for(Container& c, std::size_t more) {
        if (c.capacity() - c.size() >= more) return;
        c.reserve(std::max(c.size() + more, 2 * c.capacity()));
    }

    // Most folders fit in one read of the listing: room for all of its
    // files at once instead of growing one record at a time.
    static void reserve_for_files(DirNode& node, const std::vector<DirListing::Entry>& entries) {
        std::size_t files = 0, name_bytes = 0;
        for (const auto& e : entries)
            if (e.kind == EntryKind::file || e.kind == EntryKind::unknown) ++files, name_bytes += e.name.size();
        grow_for(node.files, files);
        grow_for(node.names, name_bytes);
    }

    // Counts the folder's files from `first` on in the shared total, once
    // per batch rather than once per file, and sends the progress event for
    // each multiple of kScanProgressEvery the batch reaches, naming the file
    // that reached it. Returns the new first uncounted file.
    std::size_t count_files(const DirNode& node, std::size_t first) {
        std::uint64_t n = node.files.size() - first;
        if (n == 0) return first;
        std::uint64_t before = scanned_.fetch_add(n, std::memory_order_relaxed);
        for (std::uint64_t at = (before / kScanProgressEvery + 1) * kScanProgressEvery; at <= before + n;
             at += kScanProgressEvery) {
            ScanProgress p{at, skipped_.load(std::memory_order_relaxed),
                           node.path_of(node.files[first + (at - before - 1)]),
                           skipped_files_.load(std::memory_order_relaxed)};
            app_.emit("scan_progress", scan_progress_json(p));
        }
        return node.files.size();
    }

    const FolderFilter skip_;
    const std::atomic<bool>& cancel_;
    AppHandle& app_;
    const ScanTuning& tuning_;
    std::atomic<std::uint64_t> scanned_{0};
    std::atomic<std::uint64_t> skipped_{0};
    std::atomic<std::uint64_t> skipped_files_{0};
    tbb::enumerable_thread_specific<ThreadState> threads_;
    tbb::task_group* group_ = nullptr;
};

ScanOutcome scan_tree(const std::string& root, const ScanOptions& opts, const std::atomic<bool>& cancel, AppHandle& app,
                      const ScanTuning& tuning) {
    return TreeScan(opts, cancel, app, tuning).run(root);
}

}  // namespace larkhold
