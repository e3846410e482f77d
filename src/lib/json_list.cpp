#include "lib/json_list.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/mman.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

namespace larkhold {

namespace {

constexpr std::size_t kChunk = 1024;

// Asks the kernel to back [begin, end) with memory now, in slices on every
// core, so that filling it does not fault page by page. Only a hint: where
// it is not supported nothing happens.
void populate_in_parallel(char* begin, char* end) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096, kSlice = 2 << 20;
    auto first = (reinterpret_cast<std::uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    auto last = reinterpret_cast<std::uintptr_t>(end) & ~(kPage - 1);
    if (last <= first) return;
    tbb::parallel_for(std::uintptr_t{0}, (last - first + kSlice - 1) / kSlice, [&](std::uintptr_t i) {
        std::uintptr_t from = first + i * kSlice, to = std::min(last, from + kSlice);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)begin, (void)end;
#endif
}

// Runs `work(i)` for chunks [first, last): on every core for a long list.
template <class Work>
void for_each_chunk(const ListLayout& layout, std::size_t first, std::size_t last, Work&& work) {
    if (layout.count < 4 * kChunk)
        for (std::size_t i = first; i < last; ++i) work(i);
    else
        tbb::parallel_for(first, last, work);
}

// Writes chunk `i` (its leading comma included) at `at`, exactly the length
// it was measured to take; false when the writing disagrees with it.
bool place_chunk(const ListLayout& layout, std::size_t i, char* at, const ItemsPlacer& place) {
    std::size_t begin = i * kChunk, end = std::min(layout.count, begin + kChunk);
    char* limit = at + layout.lengths[i];
    if (i > 0) {
        if (at == limit) return false;
        *at++ = ',';
    }
    return place(at, limit, begin, end) == limit;
}

// A length that disagrees with the writing would leave a hole or cut a
// record: never answer such a text.
void fail_on_mismatch(const std::atomic<bool>& mismatch) {
    if (mismatch.load()) throw std::logic_error("JSON list: an item's length was miscounted");
}

}  // namespace

ListLayout measure_list_items(std::size_t count, const ItemsLength& length_of) {
    ListLayout layout;
    layout.count = count;
    if (count == 0) return layout;
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    layout.lengths.resize(chunks);
    auto measure = [&](std::size_t i) {
        std::size_t begin = i * kChunk, end = std::min(count, begin + kChunk);
        layout.lengths[i] = length_of(begin, end) + (end - begin - 1) + (i > 0 ? 1 : 0);  // the commas
    };
    if (count < 4 * kChunk)
        for (std::size_t i = 0; i < chunks; ++i) measure(i);
    else
        tbb::parallel_for(std::size_t{0}, chunks, measure);
    return layout;
}

void place_measured_items(std::string& out, const ListLayout& layout, const ItemsPlacer& place) {
    const std::size_t chunks = layout.lengths.size();
    std::vector<std::size_t> offsets(chunks + 1);
    offsets[0] = out.size();
    for (std::size_t i = 0; i < chunks; ++i) offsets[i + 1] = offsets[i] + layout.lengths[i];

    out.reserve(offsets.back() + 2);  // room for closing brackets too
    populate_in_parallel(out.data() + offsets[0], out.data() + offsets.back());
    out.resize(offsets.back());
    std::atomic<bool> mismatch{false};
    for_each_chunk(layout, 0, chunks, [&](std::size_t i) {
        if (!place_chunk(layout, i, out.data() + offsets[i], place)) mismatch.store(true, std::memory_order_relaxed);
    });
    fail_on_mismatch(mismatch);
}

void stream_measured_items(const ListLayout& layout, const ItemsPlacer& place, const TextSink& sink,
                           std::size_t window_bytes) {
    const std::size_t chunks = layout.lengths.size();
    // Each window: the chunks from one start to the next, as many as fit.
    std::vector<std::size_t> starts;
    std::size_t biggest = 0;
    for (std::size_t c = 0; c < chunks;) {
        starts.push_back(c);
        std::size_t bytes = layout.lengths[c++];
        for (; c < chunks && bytes + layout.lengths[c] <= window_bytes; ++c) bytes += layout.lengths[c];
        biggest = std::max(biggest, bytes);
    }
    starts.push_back(chunks);
    // Not zero-filled: every byte handed on is written first.
    auto buffer = std::make_unique_for_overwrite<char[]>(biggest);
    std::vector<std::size_t> offsets;
    for (std::size_t w = 0; w + 1 < starts.size(); ++w) {
        const std::size_t first = starts[w], last = starts[w + 1];
        offsets.assign(1, 0);
        for (std::size_t i = first; i < last; ++i) offsets.push_back(offsets.back() + layout.lengths[i]);
        std::atomic<bool> mismatch{false};
        for_each_chunk(layout, first, last, [&](std::size_t i) {
            if (!place_chunk(layout, i, buffer.get() + offsets[i - first], place))
                mismatch.store(true, std::memory_order_relaxed);
        });
        fail_on_mismatch(mismatch);
        sink(std::string_view(buffer.get(), offsets.back()));
    }
}

void append_measured_items(std::string& out, const ListLayout& layout, const ItemsWriter& write) {
    if (layout.count < 4 * kChunk) {
        write(out, 0, layout.count);
        return;
    }
    tbb::enumerable_thread_specific<std::string> scratch;
    place_measured_items(out, layout, [&](char* at, char* limit, std::size_t begin, std::size_t end) -> char* {
        std::string& part = scratch.local();
        part.clear();
        write(part, begin, end);
        if (part.size() > static_cast<std::size_t>(limit - at)) return nullptr;
        return at + part.copy(at, part.size());
    });
}

void append_list_items(std::string& out, std::size_t count, const ItemsLength& length_of, const ItemsWriter& write) {
    if (count < 4 * kChunk) {
        write(out, 0, count);
        return;
    }
    append_measured_items(out, measure_list_items(count, length_of), write);
}

}  // namespace larkhold
