/*
 * Turns a 32-bit millisecond tick into a 64-bit count by adding 2^32 each time a reading is lower
 * than the one before it. An optional watch thread reads the clock every period and sleeps on a
 * condition variable that the destructor signals.
 */
#include "uVirtualTickCount64.h"

#include <utility>

namespace {
constexpr uint64_t kWrap = uint64_t(1) << 32;
constexpr std::chrono::milliseconds kWatchPeriod{500000};
} // namespace

TVirtualTickcount64::TVirtualTickcount64(TTickSource source) : Source(std::move(source)) {}

TVirtualTickcount64::~TVirtualTickcount64()
{
    {
        std::lock_guard<std::mutex> guard(WatchLock);
        StopWatch = true;
    }
    WatchWake.notify_all();
    if (Watch.joinable())
        Watch.join();
}

int64_t TVirtualTickcount64::GetTickCount64()
{
    std::lock_guard<std::mutex> guard(Lock);
    const uint32_t tick = Source();
    // Example: last 4294967290 and now 5 count as one wrap, so 2^32 + 5 is returned.
    if (tick < LastTick)
        Offset += kWrap;
    LastTick = tick;
    return int64_t(Offset + tick);
}

void TVirtualTickcount64::StartWrapWatch(std::chrono::milliseconds period)
{
    std::lock_guard<std::mutex> guard(WatchLock);
    // Starts at most one thread, and none once the destructor has set StopWatch.
    if (Watch.joinable() || StopWatch)
        return;
    Watch = std::thread([this, period] { WatchLoop(period); });
}

void TVirtualTickcount64::WatchLoop(std::chrono::milliseconds period)
{
    std::unique_lock<std::mutex> wake(WatchLock);
    while (!StopWatch) {
        // Released during the read so the destructor can set StopWatch meanwhile.
        wake.unlock();
        GetTickCount64();
        wake.lock();
        WatchWake.wait_for(wake, period, [this] { return StopWatch; });
    }
}

uint32_t TVirtualTickcount64::SystemTick32()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

TVirtualTickcount64 &VirtualTickcount64()
{
    static TVirtualTickcount64 clock;
    static std::once_flag watchStarted;
    // The watch starts on first use.
    std::call_once(watchStarted, [] { clock.StartWrapWatch(kWatchPeriod); });
    return clock;
}
