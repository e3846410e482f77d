#include "lib/json_list.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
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

}  // namespace

ListLayout measure_list_items(std::size_t count, const ItemsLength& length_of) {
    ListLayout layout;
    layout.count = count;
    if (count < 4 * kChunk) {
        // Short lists are written in one go; measured all the same, for
        // what the measuring learns.
        if (count > 0) length_of(0, count);
        return layout;
    }
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    layout.lengths.resize(chunks);
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t i) {
        std::size_t begin = i * kChunk, end = std::min(count, begin + kChunk);
        layout.lengths[i] = length_of(begin, end) + (end - begin - 1) + (i > 0 ? 1 : 0);  // the commas
    });
    return layout;
}

void append_measured_items(std::string& out, const ListLayout& layout, const ItemsWriter& write) {
    if (layout.lengths.empty()) {
        write(out, 0, layout.count);
        return;
    }
    const std::size_t chunks = layout.lengths.size();
    std::vector<std::size_t> offsets(chunks + 1);
    offsets[0] = out.size();
    for (std::size_t i = 0; i < chunks; ++i) offsets[i + 1] = offsets[i] + layout.lengths[i];

    const std::size_t start = out.size();
    out.reserve(offsets.back() + 2);  // room for closing brackets too
    populate_in_parallel(out.data() + start, out.data() + offsets.back());
    out.resize(offsets.back());
    std::atomic<bool> mismatch{false};
    tbb::enumerable_thread_specific<std::string> scratch;
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t i) {
        std::size_t begin = i * kChunk, end = std::min(layout.count, begin + kChunk);
        std::string& part = scratch.local();
        part.clear();
        if (i > 0) part.push_back(',');
        write(part, begin, end);
        if (part.size() == offsets[i + 1] - offsets[i])
            part.copy(out.data() + offsets[i], part.size());
        else
            mismatch.store(true, std::memory_order_relaxed);
    });
    // A length that disagrees with the writing would leave a hole or cut a
    // record: never answer such a text.
    if (mismatch.load()) throw std::logic_error("JSON list: an item's length was miscounted");
}

void append_list_items_joined(std::string& out, std::size_t count, const ItemsWriter& write) {
    if (count < 4 * kChunk) {
        write(out, 0, count);
        return;
    }
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    std::vector<std::string> parts(chunks);
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t i) {
        std::size_t begin = i * kChunk, end = std::min(count, begin + kChunk);
        if (i > 0) parts[i].push_back(',');
        write(parts[i], begin, end);
    });
    std::vector<std::size_t> offsets(chunks + 1);
    offsets[0] = out.size();
    for (std::size_t i = 0; i < chunks; ++i) offsets[i + 1] = offsets[i] + parts[i].size();
    out.reserve(offsets.back() + 2);  // room for closing brackets too
    populate_in_parallel(out.data() + offsets[0], out.data() + offsets.back());
    out.resize(offsets.back());
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t i) {
        parts[i].copy(out.data() + offsets[i], parts[i].size());
        std::string().swap(parts[i]);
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
