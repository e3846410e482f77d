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

// One scan's shared state. Every folder below the top level is its own
// task, so a single huge top-level folder still spreads over the pool;
// the tree of DirNodes keeps what each task found in its place, and
// flattening it gives exactly the one-thread depth-first order.
class TreeScan {
public:
    TreeScan(const ScanOptions& opts, const std::atomic<bool>& cancel, AppHandle& app)
        : opts_(opts), cancel_(cancel), app_(app) {}

    ScanResult run(const std::string& root_path) {
        ScanResult result;
        raise_open_file_limit();
        DirListing root(AT_FDCWD, root_path.c_str(), /*follow_link=*/true);
        if (!root.is_open()) return result;

        DirNode top;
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
                    walk_folder(root_fd, f.name, f.path, /*follow_link=*/true, *node);
                });
            }
            group.wait();
        });

        std::size_t total = top.share.files.size();
        for (const auto& child : top.children) total += count_files(*child.node);
        result.files.reserve(total);
        merge_partial_result(result, std::move(top.share));
        for (auto& child : top.children) append_in_walk_order(std::move(child.node), result);
        result.total_files = result.files.size();
        result.cancelled = cancel_.load();
        ScanProgress last{scanned_.load(), skipped_.load(), result.cancelled ? "Cancelled" : "Done"};
        app_.emit("scan_progress", scan_progress_json(last));
        return result;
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
                if (!should_skip_dir(path, e.name, opts_)) folders.push_back({std::string(e.name), std::move(path)});
            } else if (kind == EntryKind::file) {
                if (!own) own = stat_at(root.fd(), e.name.data(), false);
                if (!own) continue;
                add_file_entry(path_below(root_path, e.name), e.name, own->data, share);
            }
        }
    }

    void walk_folder(std::shared_ptr<const OwnedFd> parent, const std::string& name, const std::string& path,
                     bool follow_link, DirNode& node) {
        if (cancel_.load(std::memory_order_relaxed)) return;
        DirListing dir(parent->get(), name.c_str(), follow_link);
        parent.reset();
        if (!dir.is_open()) return;
        std::shared_ptr<const OwnedFd> self = dir.shared_fd();  // kept open for the subfolder tasks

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
                if (should_skip_dir(sub, e.name, opts_)) {
                    skipped_.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                auto& child = node.children.emplace_back(
                    DirNode::Child{node.share.files.size(), std::make_unique<DirNode>()});
                group_->run([this, self, sub_name = std::string(e.name), sub = std::move(sub),
                             sub_node = child.node.get()] {
                    walk_folder(self, sub_name, sub, /*follow_link=*/false, *sub_node);
                });
            } else if (kind == EntryKind::file) {
                if (!st) st = stat_at(dir.fd(), e.name.data(), false);
                if (!st || st->kind != EntryKind::file) continue;
                add_file_entry(path_below(path, e.name), e.name, st->data, node.share);
                count_file(node.share.files.back().path);
            }
        }
    }

    void count_file(const std::string& path) {
        std::uint64_t n = scanned_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (n % kScanProgressEvery != 0) return;
        ScanProgress p{n, skipped_.load(std::memory_order_relaxed), path};
        app_.emit("scan_progress", scan_progress_json(p));
    }

    static std::size_t count_files(const DirNode& top) {
        std::size_t n = 0;
        std::vector<const DirNode*> stack{&top};
        while (!stack.empty()) {
            const DirNode* node = stack.back();
            stack.pop_back();
            n += node->share.files.size();
            for (const auto& child : node->children) stack.push_back(child.node.get());
        }
        return n;
    }

    // Appends one top-level folder's files to the result in depth-first
    // order and adds its totals. Nodes are owned by the stack while visited
    // and freed as they are left, so a deep tree needs no recursion.
    static void append_in_walk_order(std::unique_ptr<DirNode> top, ScanResult& result) {
        struct Cursor {
            std::unique_ptr<DirNode> node;
            std::size_t file = 0;
            std::size_t child = 0;
        };
        std::vector<Cursor> stack;
        stack.push_back({std::move(top)});
        while (!stack.empty()) {
            Cursor& c = stack.back();
            auto& files = c.node->share.files;
            auto& kids = c.node->children;
            std::size_t until = c.child < kids.size() ? kids[c.child].files_before : files.size();
            for (; c.file < until; ++c.file) result.files.push_back(std::move(files[c.file]));
            if (c.child < kids.size()) {
                auto next = std::move(kids[c.child++].node);
                stack.push_back({std::move(next)});  // invalidates c
                continue;
            }
            result.totals.merge(c.node->share.totals);
            stack.pop_back();
        }
    }

    const ScanOptions& opts_;
    const std::atomic<bool>& cancel_;
    AppHandle& app_;
    std::atomic<std::uint64_t> scanned_{0};
    std::atomic<std::uint64_t> skipped_{0};
    tbb::task_group* group_ = nullptr;
};

}  // namespace

ScanResult scan_tree(const std::string& root, const ScanOptions& opts, const std::atomic<bool>& cancel,
                     AppHandle& app) {
    return TreeScan(opts, cancel, app).run(root);
}

}  // namespace larkhold
