#include "hasher/duplicate_finder.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include <tbb/info.h>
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

// TBB runs a pool on no more threads than the process has cores, and asking
// for more prints a warning on standard error (where larkhold-invoke writes
// events): asked for no more.
std::unique_ptr<tbb::task_arena> build_pool(unsigned threads) {
    int usable = std::min(static_cast<int>(threads), tbb::info::default_concurrency());
    auto pool = std::make_unique<tbb::task_arena>(usable);
    pool->initialize();
    return pool;
}

}  // namespace

namespace {

// A group's text around its records, quotes included.
constexpr std::string_view kHashKey = "{\"hash\":\"",
                           kSizeKey = "\",\"size\":", kCountKey = ",\"count\":", kFilesKey = ",\"files\":[",
                           kWastedKey = "],\"wasted_bytes\":", kGroupEnd = "}";
constexpr std::size_t kGroupFixedLength =
    kHashKey.size() + kSizeKey.size() + kCountKey.size() + kFilesKey.size() + kWastedKey.size() + kGroupEnd.size();

std::size_t group_json_length(const DuplicateGroup& g) {
    std::size_t n = kGroupFixedLength + g.hash.size() + decimal_length(g.size) + decimal_length(g.count) +
                    decimal_length(g.wasted_bytes);
    for (const FileEntry* e : g.files) n += file_entry_json_length(FileEntryView::of(*e));
    return n + (g.files.empty() ? 0 : g.files.size() - 1);
}

// Writes exactly group_json_length(g) bytes.
char* place_group(char* at, const DuplicateGroup& g) {
    at = write_raw(at, kHashKey);
    at = write_raw(at, g.hash);  // hexadecimal digits: nothing to escape
    at = write_raw(at, kSizeKey);
    at = write_decimal(at, g.size);
    at = write_raw(at, kCountKey);
    at = write_decimal(at, g.count);
    at = write_raw(at, kFilesKey);
    for (std::size_t m = 0; m < g.files.size(); ++m) {
        if (m > 0) *at++ = ',';
        at = place_file_entry(at, FileEntryView::of(*g.files[m]));
    }
    at = write_raw(at, kWastedKey);
    at = write_decimal(at, g.wasted_bytes);
    return write_raw(at, kGroupEnd);
}

// A group's members lie anywhere in the searched list. Read one after
// another, each record would cost a TLB miss and a cache miss in turn, as
// writing it depends on reading it. So the groups are taken a few at a
// time, and their records first read in one sweep of independent loads,
// whose misses overlap; few enough that their pages stay in the TLB until
// the records are used.
constexpr std::size_t kGroupsWarmedAtOnce = 32;

void warm_records(const std::vector<DuplicateGroup>& groups, std::size_t begin, std::size_t end) {
    std::size_t sum = 0;
    for (std::size_t i = begin; i < end; ++i)
        for (const FileEntry* e : groups[i].files)
            sum += e->size + e->path.size() + e->name.size() + e->extension.size() + e->category.size() +
                   static_cast<unsigned char>(e->path.data()[0]);
    volatile std::size_t kept = sum;  // the loads are the point
    (void)kept;
}

// Calls `each(i)` for the groups [begin, end) in order, their records warmed.
template <class Each>
void for_each_group(const std::vector<DuplicateGroup>& groups, std::size_t begin, std::size_t end, Each each) {
    for (std::size_t batch = begin; batch < end; batch += kGroupsWarmedAtOnce) {
        std::size_t batch_end = std::min(end, batch + kGroupsWarmedAtOnce);
        warm_records(groups, batch, batch_end);
        for (std::size_t i = batch; i < batch_end; ++i)
            if (!each(i)) return;
    }
}

}  // namespace

std::string duplicate_groups_json(const std::vector<DuplicateGroup>& groups) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    // Measured first, then each group written straight into its place, on
    // every core: a group's members lie anywhere in the searched list.
    std::vector<std::size_t> lengths(groups.size());
    ListLayout layout = measure_list_items(groups.size(), [&](std::size_t begin, std::size_t end) {
        std::size_t n = 0;
        for_each_group(groups, begin, end, [&](std::size_t i) {
            n += lengths[i] = group_json_length(groups[i]);
            return true;
        });
        return n;
    });
    place_measured_items(out, layout, [&](char* at, char* limit, std::size_t begin, std::size_t end) -> char* {
        bool fits = true;
        for_each_group(groups, begin, end, [&](std::size_t i) {
            std::size_t comma = i > begin ? 1 : 0;
            fits = static_cast<std::size_t>(limit - at) >= comma + lengths[i];
            if (!fits) return false;
            if (comma) *at++ = ',';
            at = place_group(at, groups[i]);
            return true;
        });
        return fits ? at : nullptr;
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

namespace {

// Digests are evenly spread, so their first bits cut the candidates into
// buckets of about equal size that are grouped each on its own.
constexpr unsigned kBucketBits = 12;
constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
constexpr std::size_t kBucketingChunk = 16384;

std::size_t bucket_of(const Digest& d) { return (std::size_t{d[0]} << 8 | d[1]) >> (16 - kBucketBits); }

// A hashed candidate: its digest and its position among the candidates.
struct Hashed {
    Digest digest;
    std::uint32_t k;

    bool operator<(const Hashed& o) const {
        std::uint64_t x, y;  // the first eight bytes nearly always decide
        std::memcpy(&x, digest.data(), sizeof x);
        std::memcpy(&y, o.digest.data(), sizeof y);
        if (x != y) return x < y;
        int c = std::memcmp(digest.data(), o.digest.data(), digest.size());
        return c != 0 ? c < 0 : k < o.k;
    }
};

// The hashed candidates, bucket after bucket, each bucket's in candidate
// order; `begins` gets where each bucket starts (and one past the last).
// The digests are copied along: grouping then reads memory in order.
std::unique_ptr<Hashed[]> bucket_by_digest(const std::vector<std::optional<Digest>>& digests,
                                           std::vector<std::size_t>& begins) {
    const std::size_t chunks = (digests.size() + kBucketingChunk - 1) / kBucketingChunk;
    auto chunk_range = [&](std::size_t c) {
        return std::pair(c * kBucketingChunk, std::min(digests.size(), (c + 1) * kBucketingChunk));
    };
    // How many of each chunk fall in each bucket, then where they go: bucket
    // by bucket, chunk after chunk within a bucket.
    std::vector<std::size_t> at(chunks * kBuckets);
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        auto [begin, end] = chunk_range(c);
        for (std::size_t k = begin; k < end; ++k)
            if (digests[k]) ++at[c * kBuckets + bucket_of(*digests[k])];
    });
    begins.assign(kBuckets + 1, 0);
    std::size_t total = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
        begins[b] = total;
        for (std::size_t c = 0; c < chunks; ++c) {
            std::size_t n = at[c * kBuckets + b];
            at[c * kBuckets + b] = total;
            total += n;
        }
    }
    begins[kBuckets] = total;
    std::unique_ptr<Hashed[]> placed(new Hashed[total]);  // left unset: every element is written below
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        auto [begin, end] = chunk_range(c);
        for (std::size_t k = begin; k < end; ++k)
            if (digests[k])
                placed[at[c * kBuckets + bucket_of(*digests[k])]++] = {*digests[k], static_cast<std::uint32_t>(k)};
    });
    return placed;
}

// Keeps of the candidates [lo, hi) of `hashed` (in candidate order) the
// first that leads to each file, in their order, and answers where they end.
std::size_t keep_one_per_file(Hashed* hashed, std::size_t lo, std::size_t hi, const std::vector<FileId>& file_of) {
    constexpr std::size_t kCompareEach = 16;  // runs up to this long: each member against the kept
    std::size_t end = lo + 1;
    if (hi - lo <= kCompareEach) {
        for (std::size_t m = lo + 1; m < hi; ++m) {
            const FileId& file = file_of[hashed[m].k];
            bool seen = false;
            for (std::size_t q = lo; q < end && !seen; ++q) seen = file_of[hashed[q].k] == file;
            if (!seen) hashed[end++] = hashed[m];
        }
        return end;
    }
    // A long run (thousands of empty files): each member's file, sorted.
    std::vector<std::pair<FileId, std::size_t>> by_file;
    by_file.reserve(hi - lo);
    for (std::size_t m = lo; m < hi; ++m) by_file.emplace_back(file_of[hashed[m].k], m);
    std::sort(by_file.begin(), by_file.end());
    std::vector<bool> again(hi - lo);
    for (std::size_t i = 1; i < by_file.size(); ++i)
        if (by_file[i].first == by_file[i - 1].first) again[by_file[i].second - lo] = true;
    end = lo;
    for (std::size_t m = lo; m < hi; ++m)
        if (!again[m - lo]) hashed[end++] = hashed[m];
    return end;
}

// Candidates [lo, hi) of the bucketed list hold one content.
struct Run {
    std::uint64_t wasted;
    std::uint32_t first;  // the first member's position in the candidates
    std::uint32_t lo, hi;
};

}  // namespace

std::vector<DuplicateGroup> build_duplicate_groups(const std::vector<FileEntry>& files,
                                                   const std::vector<std::uint32_t>& candidates,
                                                   const CandidateDigests& digests) {
    std::vector<std::size_t> begins;
    std::unique_ptr<Hashed[]> hashed = bucket_by_digest(digests.digests, begins);

    // Within each bucket equal digests brought side by side, each run's
    // members in candidate order, one per file; runs of two or more files
    // kept.
    std::vector<std::vector<Run>> runs_of(kBuckets);
    tbb::parallel_for(std::size_t{0}, kBuckets, [&](std::size_t b) {
        std::sort(hashed.get() + begins[b], hashed.get() + begins[b + 1]);
        for (std::size_t lo = begins[b]; lo < begins[b + 1];) {
            std::size_t hi = lo + 1;
            while (hi < begins[b + 1] && hashed[hi].digest == hashed[lo].digest) ++hi;
            std::size_t end = hi - lo > 1 ? keep_one_per_file(hashed.get(), lo, hi, digests.files) : hi;
            if (end - lo > 1) {
                std::uint64_t size = files[candidates[hashed[lo].k]].size;
                runs_of[b].push_back({(end - lo - 1) * size, hashed[lo].k, static_cast<std::uint32_t>(lo),
                                      static_cast<std::uint32_t>(end)});
            }
            lo = hi;
        }
    });
    std::vector<Run> runs;
    for (const auto& r : runs_of) runs.insert(runs.end(), r.begin(), r.end());
    auto shown_before = [](const Run& a, const Run& b) {
        return a.wasted != b.wasted ? a.wasted > b.wasted : a.first < b.first;
    };
    if (runs.size() > 4096)
        tbb::parallel_sort(runs.begin(), runs.end(), shown_before);
    else
        std::sort(runs.begin(), runs.end(), shown_before);

    std::vector<DuplicateGroup> groups(runs.size());
    tbb::parallel_for(std::size_t{0}, runs.size(), [&](std::size_t r) {
        const Run& run = runs[r];
        DuplicateGroup& g = groups[r];
        g.hash = digest_hex(hashed[run.lo].digest);
        g.size = files[candidates[run.first]].size;
        g.count = run.hi - run.lo;
        g.files.reserve(g.count);
        for (std::size_t m = run.lo; m < run.hi; ++m) g.files.push_back(&files[candidates[hashed[m].k]]);
        g.wasted_bytes = run.wasted;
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
    unsigned threads = duplicate_search_threads();
    try {
        pool = build_pool(threads);
    } catch (...) {
        threads = 2;
        pool = build_pool(threads);  // a second failure ends the search abnormally
    }

    std::vector<const std::string*> paths;
    paths.reserve(candidates.size());
    for (auto i : candidates) paths.push_back(&files[i].path);
    ProgressReporter progress(candidates.size(), app);
    SettledCallback settled = [&progress](std::size_t n) { progress.settled(n); };
    CandidateDigests digests;
    pool->execute([&] { digests = digest_candidates(paths, settled, threads); });
    pool.reset();

    return build_duplicate_groups(files, candidates, digests);
}

}  // namespace larkhold
