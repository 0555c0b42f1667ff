#include "uCompareTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits for a condition another thread brings about; the bound only guards against a hang.
bool WaitFor(const std::function<bool()> &condition, std::chrono::seconds bound = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Run times reported by OnTick, in order.
class TickLog {
public:
    TCompareTimer::TTickHandler Handler()
    {
        return [this](int64_t runTime) {
            std::lock_guard<std::mutex> guard(Lock);
            RunTimes.push_back(runTime);
        };
    }
    std::vector<int64_t> Get() const
    {
        std::lock_guard<std::mutex> guard(Lock);
        return RunTimes;
    }
    size_t Count() const { return Get().size(); }

private:
    mutable std::mutex Lock; // guards RunTimes
    std::vector<int64_t> RunTimes;
};

// A clock that stands still until the test moves it, and counts how often it was read.
struct FakeClock {
    std::atomic<int64_t> Now{1000};
    std::atomic<int> Readings{0};
    TCompareTimer::TClock Function()
    {
        return [this] {
            ++Readings;
            return Now.load();
        };
    }
};

// With a clock that only the test moves, every tick is determined exactly.
TEST(CompareTimerThreads, TicksOnTheStartGridCatchingUpAndPausingWhenStopped)
{
    FakeClock clock;
    TickLog log;
    TCompareTimer timer(clock.Function());
    timer.SetInterval(100);
    timer.SetOnTick(log.Handler());
    timer.SetRunning(true);
    ASSERT_TRUE(WaitFor([&] { return timer.Ticking(); }));

    // Moves the clock, waits for the expected number of ticks and then for two more readings, so
    // that a surplus tick would have shown up.
    auto advanceTo = [&](int64_t now, size_t expectedTicks) {
        clock.Now = now;
        EXPECT_TRUE(WaitFor([&] { return log.Count() >= expectedTicks; }));
        const int seen = clock.Readings;
        EXPECT_TRUE(WaitFor([&] { return clock.Readings >= seen + 2; }));
        EXPECT_EQ(log.Count(), expectedTicks) << "at clock " << now;
    };

    advanceTo(1099, 0);
    advanceTo(1100, 1);
    advanceTo(1350, 3); // stalled over two intervals: one call for each
    advanceTo(1400, 4); // the grid stays at 1000 + k * 100, not at the time of the late calls
    EXPECT_EQ(log.Get(), (std::vector<int64_t>{100, 350, 350, 400}));

    timer.SetRunning(false);
    ASSERT_TRUE(WaitFor([&] { return !timer.Ticking(); }));
    clock.Now = 9000; // time passing while stopped does not count
    timer.SetRunning(true);
    ASSERT_TRUE(WaitFor([&] { return timer.Ticking(); }));
    advanceTo(9099, 4);
    advanceTo(9100, 5);
    EXPECT_EQ(log.Get().back(), 500);

    timer.Reset();
    advanceTo(9200, 6);
    EXPECT_EQ(log.Get().back(), 100);
}

// The same on the real clock, at a small scale: 50 ms ticks, stopped after about 125 ms for a
// whole second, then started again. Bounds are wide; only a lost or a doubled pause breaks them.
TEST(CompareTimerThreads, RunTimeContinuesAfterStopAndStart)
{
    TickLog log;
    TCompareTimer timer;
    timer.SetInterval(50);
    timer.SetOnTick(log.Handler());
    timer.SetRunning(true);
    ASSERT_TRUE(WaitFor([&] { return log.Count() >= 2; }));
    std::this_thread::sleep_for(25ms);
    timer.SetRunning(false);
    ASSERT_TRUE(WaitFor([&] { return !timer.Ticking(); }));
    const std::vector<int64_t> before = log.Get();
    ASSERT_FALSE(before.empty());
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_GE(before[k], int64_t(k + 1) * 50) << "tick " << k + 1 << " came early";

    std::this_thread::sleep_for(1s);
    EXPECT_EQ(log.Count(), before.size()) << "ticks while stopped";
    timer.SetRunning(true);
    ASSERT_TRUE(WaitFor([&] { return log.Count() > before.size(); }));
    timer.SetRunning(false);
    const int64_t afterRestart = log.Get().at(before.size());
    EXPECT_GT(afterRestart, before.back());
    EXPECT_LT(afterRestart, before.back() + 700) << "the pause was counted as run time";
}

} // namespace
