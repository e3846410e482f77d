#include "hasher/duplicate_finder.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_arena.h>

#include "hasher/content_sieve.hpp"
#include "lib/json_list.hpp"
#include "lib/json_write.hpp"

namespace larkhold {

namespace {

// Counts settled candidates and sends duplicates_progress at every multiple
// of the step and at the total. Each value comes from one fetch-and-add (of
// one or of several candidates settled together), so each is reported once,
// by the thread that produced it.
class ProgressReporter {
public:
    ProgressReporter(std::uint64_t total, AppHandle& app)
        : total_(total), step_(std::max<std::uint64_t>(total / 100, 50)), app_(app) {}

    void settled(std::size_t count) {
        if (count == 0) return;
        std::uint64_t before = hashed_.fetch_add(count, std::memory_order_relaxed);
        std::uint64_t after = before + count;
        for (std::uint64_t n = (before / step_ + 1) * step_; n <= after; n += step_)
            if (n != total_) send(n);
        if (before < total_ && total_ <= after) send(total_);
    }

private:
    void send(std::uint64_t n) {
        std::string payload;
        JsonWriter w(payload);
        w.begin_object();
        w.key("hashed"), w.value(n);
        w.key("total"), w.value(total_);
        w.end_object();
        app_.emit("duplicates_progress", payload);
    }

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

namespace {

void write_group(std::string& out, const DuplicateGroup& g) {
    JsonWriter w(out);
    w.begin_object();
    w.key("hash"), w.value(g.hash);
    w.key("size"), w.value(g.size);
    w.key("count"), w.value(g.count);
    w.key("files");
    w.begin_array();
    for (const FileEntry* e : g.files) write_file_entry(w, *e);
    w.end_array();
    w.key("wasted_bytes"), w.value(g.wasted_bytes);
    w.end_object();
}

}  // namespace

std::string duplicate_groups_json(const std::vector<DuplicateGroup>& groups) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    // Members lie anywhere in the searched list: each is read once, the
    // groups written in pieces on every core and then joined.
    append_list_items_joined(out, groups.size(), [&](std::string& part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (i > begin) part.push_back(',');
            write_group(part, groups[i]);
        }
    });
    w.end_array();
    return out;
}

SizeMap build_size_map(const std::vector<FileEntry>& files) {
    SizeMap map;
    map.by_size.resize(files.size());
    tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) {
        map.by_size[i] = {files[i].size, static_cast<std::uint32_t>(i)};
    });
    tbb::parallel_sort(map.by_size.begin(), map.by_size.end());
    return map;
}

std::vector<std::uint32_t> collect_size_candidates(const SizeMap& sizes) {
    const auto& list = sizes.by_size;
    std::vector<std::uint32_t> out;
    for (std::size_t lo = 0; lo < list.size();) {
        std::size_t hi = lo + 1;
        while (hi < list.size() && list[hi].size == list[lo].size) ++hi;
        if (hi - lo > 1)
            for (std::size_t k = lo; k < hi; ++k) out.push_back(list[k].index);
        lo = hi;
    }
    return out;
}

std::vector<DuplicateGroup> build_duplicate_groups(const std::vector<FileEntry>& files,
                                                   const std::vector<std::uint32_t>& candidates,
                                                   const std::vector<std::optional<Digest>>& digests) {
    // Sorted by (digest, candidate position), equal digests lie side by side
    // with their members in candidate order: no map of lists to build.
    struct Hashed {
        std::uint64_t prefix;  // the digest's first bytes
        const Digest* digest;
        std::uint32_t k;  // position in `candidates`
    };
    std::vector<Hashed> hashed;
    hashed.reserve(candidates.size());
    for (std::uint32_t k = 0; k < candidates.size(); ++k)
        if (digests[k]) {
            Hashed& h = hashed.emplace_back(Hashed{0, &*digests[k], k});
            std::memcpy(&h.prefix, digests[k]->data(), sizeof h.prefix);
        }
    auto by_digest = [](const Hashed& a, const Hashed& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;  // nearly always decides
        int c = std::memcmp(a.digest->data(), b.digest->data(), a.digest->size());
        return c != 0 ? c < 0 : a.k < b.k;
    };
    if (hashed.size() > 4096)
        tbb::parallel_sort(hashed.begin(), hashed.end(), by_digest);
    else
        std::sort(hashed.begin(), hashed.end(), by_digest);

    // Runs of two or more, in the order of their first member.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    auto same = [&](const Hashed& a, const Hashed& b) { return a.prefix == b.prefix && *a.digest == *b.digest; };
    for (std::size_t lo = 0; lo < hashed.size();) {
        std::size_t hi = lo + 1;
        while (hi < hashed.size() && same(hashed[hi], hashed[lo])) ++hi;
        if (hi - lo > 1) runs.emplace_back(lo, hi);
        lo = hi;
    }
    std::sort(runs.begin(), runs.end(), [&](const auto& a, const auto& b) { return hashed[a.first].k < hashed[b.first].k; });

    std::vector<DuplicateGroup> groups(runs.size());
    tbb::parallel_for(std::size_t{0}, runs.size(), [&](std::size_t r) {
        auto [lo, hi] = runs[r];
        DuplicateGroup& g = groups[r];
        g.hash = digest_hex(*hashed[lo].digest);
        g.size = files[candidates[hashed[lo].k]].size;
        g.count = hi - lo;
        g.files.reserve(hi - lo);
        for (std::size_t m = lo; m < hi; ++m) g.files.push_back(&files[candidates[hashed[m].k]]);
        g.wasted_bytes = (g.count - 1) * g.size;
    });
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
