#include "hasher/duplicate_finder.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <tbb/task_arena.h>

#include "hasher/content_sieve.hpp"
#include "lib/json_write.hpp"

namespace larkhold {

namespace {

// Counts settled candidates and sends duplicates_progress at every multiple
// of the step and at the total. Each value comes from one fetch-and-add, so
// each is reported once, by the thread that produced it.
class ProgressReporter {
public:
    ProgressReporter(std::uint64_t total, AppHandle& app)
        : total_(total), step_(std::max<std::uint64_t>(total / 100, 50)), app_(app) {}

    void settled(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t n = hashed_.fetch_add(1, std::memory_order_relaxed) + 1;
            if (n == total_ || n % step_ == 0) {
                std::string payload;
                JsonWriter w(payload);
                w.begin_object();
                w.key("hashed"), w.value(n);
                w.key("total"), w.value(total_);
                w.end_object();
                app_.emit("duplicates_progress", payload);
            }
        }
    }

private:
    const std::uint64_t total_;
    const std::uint64_t step_;
    AppHandle& app_;
    std::atomic<std::uint64_t> hashed_{0};
};

std::unique_ptr<tbb::task_arena> build_pool(unsigned threads) {
    auto pool = std::make_unique<tbb::task_arena>(static_cast<int>(threads));
    pool->initialize();
    return pool;
}

}  // namespace

std::string duplicate_groups_json(const std::vector<DuplicateGroup>& groups) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const DuplicateGroup& g : groups) {
        w.begin_object();
        w.key("hash"), w.value(g.hash);
        w.key("size"), w.value(g.size);
        w.key("count"), w.value(g.count);
        w.key("files");
        w.begin_array();
        for (const FileEntry& e : g.files) write_file_entry(w, e);
        w.end_array();
        w.key("wasted_bytes"), w.value(g.wasted_bytes);
        w.end_object();
    }
    w.end_array();
    return out;
}

SizeMap build_size_map(const std::vector<FileEntry>& files) {
    SizeMap map;
    for (std::uint32_t i = 0; i < files.size(); ++i) {
        auto [it, fresh] = map.entries.try_emplace(files[i].size);
        if (fresh) map.sizes.push_back(files[i].size);
        it->second.push_back(i);
    }
    return map;
}

std::vector<std::uint32_t> collect_size_candidates(const SizeMap& sizes) {
    std::vector<std::uint32_t> out;
    for (std::uint64_t size : sizes.sizes) {
        const auto& list = sizes.entries.at(size);
        if (list.size() > 1) out.insert(out.end(), list.begin(), list.end());
    }
    return out;
}

std::vector<DuplicateGroup> build_duplicate_groups(const std::vector<FileEntry>& files,
                                                   const std::vector<std::uint32_t>& candidates,
                                                   const std::vector<std::optional<Digest>>& digests) {
    std::vector<Digest> order;
    std::unordered_map<Digest, std::vector<std::uint32_t>, DigestHash> by_digest;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (!digests[k]) continue;
        auto [it, fresh] = by_digest.try_emplace(*digests[k]);
        if (fresh) order.push_back(*digests[k]);
        it->second.push_back(candidates[k]);
    }
    std::vector<DuplicateGroup> groups;
    for (const Digest& d : order) {
        const auto& members = by_digest.at(d);
        if (members.size() < 2) continue;
        DuplicateGroup g;
        g.hash = digest_hex(d);
        g.size = files[members.front()].size;
        g.count = members.size();
        g.files.reserve(members.size());
        for (auto i : members) g.files.push_back(files[i]);
        g.wasted_bytes = (g.count - 1) * g.size;
        groups.push_back(std::move(g));
    }
    return groups;
}

unsigned duplicate_search_threads() {
    unsigned logical = std::thread::hardware_concurrency();  // 0 when unknown
    return std::max(logical / 2, 2u);
}

std::vector<DuplicateGroup> find_duplicate_groups(const std::vector<FileEntry>& files, AppHandle& app) {
    const std::vector<std::uint32_t> candidates = collect_size_candidates(build_size_map(files));
    if (candidates.empty()) return {};

    std::unique_ptr<tbb::task_arena> pool;
    try {
        pool = build_pool(duplicate_search_threads());
    } catch (...) {
        pool = build_pool(2);  // a second failure ends the search abnormally
    }

    std::vector<const std::string*> paths;
    paths.reserve(candidates.size());
    for (auto i : candidates) paths.push_back(&files[i].path);
    ProgressReporter progress(candidates.size(), app);
    SettledCallback settled = [&progress](std::size_t n) { progress.settled(n); };
    std::vector<std::optional<Digest>> digests;
    pool->execute([&] { digests = digest_candidates(paths, settled); });
    pool.reset();

    std::vector<DuplicateGroup> groups = build_duplicate_groups(files, candidates, digests);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.wasted_bytes > b.wasted_bytes; });
    return groups;
}

}  // namespace larkhold
