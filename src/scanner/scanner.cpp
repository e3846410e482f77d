#include "scanner/scanner.hpp"

#include <memory>
#include <vector>

#include <fcntl.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "scanner/classify.hpp"
#include "scanner/dir_listing.hpp"

namespace larkhold {

std::string scan_progress_json(const ScanProgress& p) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("scanned"), w.value(p.scanned);
    w.key("skipped_dirs"), w.value(p.skipped_dirs);
    w.key("current_path"), w.value(p.current_path);
    w.end_object();
    return out;
}

namespace {

constexpr int kPoolThreads = 4;

// The files one folder lists directly, and its subfolders with the place
// among those files where each one's contents belong in walk order.
struct DirNode {
    struct Child {
        std::size_t files_before;
        std::unique_ptr<DirNode> node;
    };
    PartialScanResult share;
    std::vector<Child> children;
};

// Calls `on_file` for every record below `top` in walk order and
// `on_leave` for each folder once its records are done. No recursion, so
// any depth is fine.
template <class OnFile, class OnLeave>
void for_each_in_walk_order(DirNode& top, OnFile&& on_file, OnLeave&& on_leave) {
    struct Cursor {
        DirNode* node;
        std::size_t file = 0;
        std::size_t child = 0;
    };
    std::vector<Cursor> stack{{&top}};
    while (!stack.empty()) {
        Cursor& c = stack.back();
        auto& files = c.node->share.files;
        auto& kids = c.node->children;
        std::size_t until = c.child < kids.size() ? kids[c.child].files_before : files.size();
        for (; c.file < until; ++c.file) on_file(files[c.file]);
        if (c.child < kids.size()) {
            DirNode* next = kids[c.child++].node.get();
            stack.push_back({next});  // invalidates c
            continue;
        }
        on_leave(*c.node);
        stack.pop_back();
    }
}

}  // namespace

// The root's files and, below them, one DirNode per folder walked.
struct ScanOutcome::Pieces {
    DirNode top;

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
};

ScanOutcome::ScanOutcome() : pieces_(std::make_unique<Pieces>()) {}
ScanOutcome::~ScanOutcome() = default;
ScanOutcome::ScanOutcome(ScanOutcome&&) noexcept = default;
ScanOutcome& ScanOutcome::operator=(ScanOutcome&&) noexcept = default;

std::vector<FileEntry> ScanOutcome::take_files() {
    std::vector<FileEntry> out;
    out.reserve(files_.size());
    if (pieces_)
        for_each_in_walk_order(
            pieces_->top, [&](FileEntry& e) { out.push_back(std::move(e)); }, [](DirNode&) {});
    files_.clear();
    pieces_ = std::make_unique<Pieces>();
    return out;
}

// One scan's shared state. Every folder below the top level is its own
// task, so a single huge top-level folder still spreads over the pool;
// the tree of DirNodes keeps what each task found in its place, and
// reading it in walk order gives exactly the one-thread depth-first order.
class TreeScan {
public:
    TreeScan(const ScanOptions& opts, const std::atomic<bool>& cancel, AppHandle& app)
        : skip_(opts), cancel_(cancel), app_(app) {}

    ScanOutcome run(const std::string& root_path) {
        ScanOutcome outcome;
        raise_open_file_limit();
        DirListing root(AT_FDCWD, root_path.c_str(), DirListing::Links::follow, DirListing::Mounts::any);
        if (!root.is_open()) return outcome;

        DirNode& top = outcome.pieces_->top;
        struct TopFolder {
            std::string name;
            std::string path;
        };
        std::vector<TopFolder> folders;
        read_top_level(root, root_path, top.share, folders);
        scanned_.store(top.share.files.size());

        auto root_fd = root.shared_fd();
        for (std::size_t i = 0; i < folders.size(); ++i)
            top.children.push_back({top.share.files.size(), std::make_unique<DirNode>()});
        run_on_pool([&](tbb::task_group& group) {
            group_ = &group;
            for (std::size_t i = 0; i < folders.size(); ++i) {
                DirNode* node = top.children[i].node.get();
                group.run([this, root_fd, &f = folders[i], node] {
                    walk_folder(root_fd, f.name, f.path, DirListing::Links::follow, *node);
                });
            }
            group.wait();
        });

        outcome.files_.reserve(scanned_.load());
        for_each_in_walk_order(
            top, [&](const FileEntry& e) { outcome.files_.push_back(&e); },
            [&](const DirNode& node) { outcome.totals_.merge(node.share.totals); });
        outcome.cancelled_ = cancel_.load();
        ScanProgress last{scanned_.load(), skipped_.load(), outcome.cancelled_ ? "Cancelled" : "Done"};
        app_.emit("scan_progress", scan_progress_json(last));
        return outcome;
    }

private:
    // A pool of its own for this scan; the scan's thread takes part in it.
    template <class Work>
    static void run_on_pool(Work&& work) {
        tbb::task_arena arena(kPoolThreads);
        arena.execute([&] {
            tbb::task_group group;
            work(group);
        });
    }

    // The files directly in the root, and the folders to walk (a link to a
    // folder counts as a folder here; a link to a file is listed with the
    // link's own data).
    template <class Folders>
    void read_top_level(DirListing& root, const std::string& root_path, PartialScanResult& share,
                        Folders& folders) {
        DirListing::Entry e;
        while (root.next(e)) {
            std::optional<EntryStat> own;
            EntryKind kind = e.kind;
            if (kind == EntryKind::unknown) {
                own = stat_at(root.fd(), e.name.data(), false);
                if (!own) continue;
                kind = own->kind;
            }
            if (kind == EntryKind::link) {
                auto target = stat_at(root.fd(), e.name.data(), true);
                if (!target) continue;  // a broken link
                kind = target->kind;
            }
            if (kind == EntryKind::folder) {
                std::string path = path_below(root_path, e.name);
                if (!skip_.skips(path, e.name)) folders.push_back({std::string(e.name), std::move(path)});
            } else if (kind == EntryKind::file) {
                if (!own) own = stat_at(root.fd(), e.name.data(), false);
                if (!own) continue;
                add_file_entry(path_below(root_path, e.name), e.name, own->data, share);
            }
        }
    }

    void walk_folder(std::shared_ptr<const OwnedFd> parent, const std::string& name, const std::string& path,
                     DirListing::Links links, DirNode& node) {
        if (cancel_.load(std::memory_order_relaxed)) return;
        // A folder on another mount (another drive, /proc below "/") is not entered.
        DirListing dir(parent->get(), name.c_str(), links, DirListing::Mounts::same_as_parent);
        parent.reset();
        if (!dir.is_open()) return;
        std::shared_ptr<const OwnedFd> self = dir.shared_fd();  // kept open for the subfolder tasks

        auto& files = node.share.files;
        std::size_t uncounted = 0;  // the first file not yet counted in the progress
        DirListing::Entry e;
        while (!cancel_.load(std::memory_order_relaxed) && dir.next(e)) {
            EntryKind kind = e.kind;
            std::optional<EntryStat> st;
            if (kind == EntryKind::unknown) {
                st = stat_at(dir.fd(), e.name.data(), false);
                if (!st) continue;
                kind = st->kind;
            }
            if (kind == EntryKind::folder) {
                std::string sub = path_below(path, e.name);
                if (skip_.skips(sub, e.name)) {
                    skipped_.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                auto& child = node.children.emplace_back(DirNode::Child{files.size(), std::make_unique<DirNode>()});
                group_->run([this, self, sub_name = std::string(e.name), sub = std::move(sub),
                             sub_node = child.node.get()] {
                    walk_folder(self, sub_name, sub, DirListing::Links::refuse, *sub_node);
                });
            } else if (kind == EntryKind::file) {
                if (!st) st = stat_at(dir.fd(), e.name.data(), false);
                if (!st || st->kind != EntryKind::file) continue;
                // Most folders fit in one read of the listing: room for all
                // of it at once instead of growing one record at a time.
                if (files.capacity() == 0) files.reserve(dir.entries_buffered() + 1);
                add_file_entry(path_below(path, e.name), e.name, st->data, node.share);
                if (files.size() - uncounted >= kScanProgressEvery) uncounted = count_files(files, uncounted);
            }
        }
        count_files(files, uncounted);
    }

    // Counts the folder's files from `first` on in the shared total, once
    // per batch rather than once per file, and sends the progress event for
    // each multiple of kScanProgressEvery the batch reaches, naming the file
    // that reached it. Returns the new first uncounted file.
    std::size_t count_files(const std::vector<FileEntry>& files, std::size_t first) {
        std::uint64_t n = files.size() - first;
        if (n == 0) return first;
        std::uint64_t before = scanned_.fetch_add(n, std::memory_order_relaxed);
        for (std::uint64_t at = (before / kScanProgressEvery + 1) * kScanProgressEvery; at <= before + n;
             at += kScanProgressEvery) {
            ScanProgress p{at, skipped_.load(std::memory_order_relaxed), files[first + (at - before - 1)].path};
            app_.emit("scan_progress", scan_progress_json(p));
        }
        return files.size();
    }

    const FolderFilter skip_;
    const std::atomic<bool>& cancel_;
    AppHandle& app_;
    std::atomic<std::uint64_t> scanned_{0};
    std::atomic<std::uint64_t> skipped_{0};
    tbb::task_group* group_ = nullptr;
};

ScanOutcome scan_tree(const std::string& root, const ScanOptions& opts, const std::atomic<bool>& cancel,
                      AppHandle& app) {
    return TreeScan(opts, cancel, app).run(root);
}

}  // namespace larkhold
