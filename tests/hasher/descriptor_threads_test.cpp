#include "hasher/descriptor_threads.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using larkhold::run_on_private_descriptor_tables;

TEST(PrivateDescriptorTables, RunsEveryItemOnce) {
    struct Case {
        std::size_t count;
        unsigned threads;
    };
    for (Case c : {Case{0, 4}, Case{1, 4}, Case{3, 8}, Case{1000, 1}, Case{1000, 4}, Case{5000, 0}}) {
        std::vector<std::atomic<int>> runs(c.count);
        run_on_private_descriptor_tables(c.count, c.threads, [&](std::size_t i) {
            // Each item opens and closes a descriptor of its own, as the work is meant to.
            int fd = ::open("/", O_PATH | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ::close(fd);
            ++runs[i];
        });
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& n) { return n == 1; }))
            << c.count << " items on " << c.threads << " threads";
    }
}

TEST(PrivateDescriptorTables, AFailingItemStopsTheRunAndReachesTheCaller) {
    std::atomic<std::size_t> ran{0};
    EXPECT_THROW(run_on_private_descriptor_tables(100000, 4,
                                                  [&](std::size_t i) {
                                                      ++ran;
                                                      if (i == 10) throw std::runtime_error("item 10 failed");
                                                  }),
                 std::runtime_error);
    EXPECT_LT(ran.load(), 100000u);
}
