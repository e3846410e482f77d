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

// How many items the other threads finish before they see a failure depends
// on the scheduler (a failing thread descheduled before its catch lets them
// run to the end), so only the calling thread alone shows where the run stops.
TEST(PrivateDescriptorTables, AFailingItemStopsTheRunAndReachesTheCaller) {
    for (unsigned threads : {1u, 4u}) {
        std::atomic<std::size_t> ran{0};
        try {
            run_on_private_descriptor_tables(1000, threads, [&](std::size_t i) {
                ++ran;
                if (i == 10) throw std::runtime_error("item 10 failed");
            });
            ADD_FAILURE() << "no failure reached the caller on " << threads << " threads";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 10 failed");
        }
        if (threads == 1) {
            EXPECT_EQ(ran.load(), 11u) << "items after the failing one ran";
        }
    }
}
