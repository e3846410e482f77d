#pragma once
// Threads for work that opens and closes many files.
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace larkhold {

// Runs `work(c)` for every c in [0, count) on `threads` threads, each
// taking the next c from one counter: the calling thread and threads
// started for this call (fewer where starting one fails). Every open and
// close takes the lock of the descriptor table, and threads that open and
// close many small files spend a good part of their time waiting for each
// other there. So each started thread first takes a private copy of the
// table, which no other thread uses; the calling thread belongs to a shared
// pool and keeps the process's. Only descriptors that `work` opens and
// closes itself may be used in it. A private copy also keeps every file
// the process had open when the thread started from being released until
// the thread ends, with the run.
template <class Work>
void run_on_private_descriptor_tables(std::size_t count, unsigned threads, Work work) {
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto drain = [&] {
        try {
            for (std::size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(c);
        } catch (...) {
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
            next.store(count, std::memory_order_relaxed);  // the others stop after their current item
        }
    };
    std::vector<std::thread> started;
    started.reserve(threads);  // nothing may throw once a thread runs
    for (unsigned t = 1; t < threads && t < count; ++t) {
        try {
            started.emplace_back([&drain] {
                ::unshare(CLONE_FILES);  // refused (a sandbox): the shared table still works
                drain();
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    drain();
    for (std::thread& t : started) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace larkhold
