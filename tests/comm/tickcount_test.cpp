#include "uVirtualTickCount64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kWrap = int64_t(1) << 32;

TEST(TickCount, FollowsTheTickAcrossWraps)
{
    struct Case {
        const char *name;
        std::vector<uint32_t> ticks;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {"no wrap", {0, 1000, 1000, 0x7fffffff}, {0, 1000, 1000, 0x7fffffff}},
        {"wrap", {0xfffffff0, 0xffffffff, 5, 10}, {0xfffffff0, 0xffffffff, kWrap + 5, kWrap + 10}},
        {"wrap to exactly 0", {0xffffffff, 0, 0}, {0xffffffff, kWrap, kWrap}},
        {"two wraps", {0x80000000, 0x10, 0x90000000, 0x20},
         {0x80000000, kWrap + 0x10, kWrap + 0x90000000, 2 * kWrap + 0x20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t next = 0;
        TVirtualTickcount64 clock([&] { return c.ticks.at(next++); });
        std::vector<int64_t> got;
        for (size_t i = 0; i < c.ticks.size(); ++i)
            got.push_back(clock.GetTickCount64());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TickCount, ApplicationClockFollowsRealTime)
{
    TVirtualTickcount64 &clock = VirtualTickcount64();
    EXPECT_EQ(&clock, &VirtualTickcount64()) << "one instance";
    const int64_t before = clock.GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t elapsed = clock.GetTickCount64() - before;
    EXPECT_GE(elapsed, 49);
    EXPECT_LT(elapsed, 60000);
}

// Every reading advances the source by a step that wraps it every few readings. The counter is a
// plain integer on purpose: it is only safe because the clock reads its source under its lock.
TEST(TickThreads, ConcurrentReadersSeeEveryWrap)
{
    constexpr uint32_t kStep = 0x60000001;
    constexpr int kThreads = 4;
    constexpr int kReadings = 5000;
    uint32_t tick = 0;
    TVirtualTickcount64 clock([&] { return tick += kStep; });

    std::vector<std::vector<int64_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kReadings; ++i)
                seen[size_t(t)].push_back(clock.GetTickCount64());
        });
    for (auto &t : threads)
        t.join();

    std::vector<int64_t> all;
    for (const auto &s : seen) {
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end())) << "a thread saw the clock go back";
        all.insert(all.end(), s.begin(), s.end());
    }
    // Reading k returns k steps exactly: no wrap was missed or counted twice.
    std::sort(all.begin(), all.end());
    for (size_t k = 0; k < all.size(); ++k)
        ASSERT_EQ(all[k], int64_t(k + 1) * kStep) << "reading " << k + 1;
}

TEST(TickThreads, WrapWatchSeesAWrapNobodyAskedFor)
{
    std::atomic<uint32_t> tick{0};
    std::atomic<int> readings{0};
    TVirtualTickcount64 clock([&] {
        ++readings;
        return tick.load();
    });
    EXPECT_EQ(clock.GetTickCount64(), 0);

    // The tick passes its middle, then wraps: without a reading in between, the wrap would look
    // like a small step forward.
    tick = 0x80000000;
    const int before = readings;
    clock.StartWrapWatch(std::chrono::milliseconds(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (readings == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(readings, before) << "the watch never read the clock";
    tick = 5;
    EXPECT_EQ(clock.GetTickCount64(), kWrap + 5);
}

} // namespace
