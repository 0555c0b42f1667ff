#include "uCompareTimer.h"

#include "uVirtualTickCount64.h"

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

TCompareTimer::TCompareTimer(TClock clock) : Clock(std::move(clock))
{
    if (!Clock)
        Clock = [] { return VirtualTickcount64().GetTickCount64(); };
    Thread = std::thread([this] { Execute(); });
}

TCompareTimer::~TCompareTimer()
{
    {
        std::lock_guard<std::mutex> guard(WakeLock);
        Terminated = true;
    }
    Wake.notify_all();
    Thread.join();
}

void TCompareTimer::SetInterval(int32_t ms)
{
    // An interval of 0 would make every check a tick and never let NextBase catch up.
    IntervalMs = std::max<int32_t>(1, ms);
}

void TCompareTimer::SetOnTick(TTickHandler handler)
{
    std::lock_guard<std::mutex> guard(HandlerLock);
    OnTick = std::move(handler);
}

void TCompareTimer::SetRunning(bool running)
{
    {
        // Changed under WakeLock so that the thread cannot miss the change between its check
        // and its wait.
        std::lock_guard<std::mutex> guard(WakeLock);
        RunRequested = running;
    }
    Wake.notify_all();
}

void TCompareTimer::Reset()
{
    const int64_t now = Clock();
    std::lock_guard<std::mutex> guard(StateLock);
    Accumulated = 0;
    StartTime = now;
    NextBase = now;
}

void TCompareTimer::Doze(std::chrono::milliseconds timeout)
{
    const bool wasRunning = RunRequested;
    std::unique_lock<std::mutex> wake(WakeLock);
    Wake.wait_for(wake, timeout, [&] { return Terminated || RunRequested != wasRunning; });
}

void TCompareTimer::Execute()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(WakeLock);
            if (Terminated)
                return;
        }
        if (RunRequested)
            RunPhase();
        else
            Doze(100ms);
    }
}

void TCompareTimer::RunPhase()
{
    {
        std::lock_guard<std::mutex> guard(StateLock);
        NextBase = Clock();
        StartTime = NextBase - Accumulated;
    }
    InRunPhase = true;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(WakeLock);
            if (Terminated || !RunRequested)
                break;
        }
        const int64_t now = Clock();
        bool due = false;
        int64_t runTime = 0;
        {
            std::lock_guard<std::mutex> guard(StateLock);
            if (now - NextBase >= IntervalMs) {
                // Advancing by exactly one interval keeps the ticks on the grid of the start time
                // and lets a stalled timer catch up one call at a time.
                NextBase += IntervalMs;
                runTime = now - StartTime;
                due = true;
            }
        }
        if (due) {
            std::lock_guard<std::mutex> guard(HandlerLock);
            if (OnTick)
                OnTick(runTime);
        } else {
            Doze(5ms);
        }
    }
    {
        const int64_t now = Clock();
        std::lock_guard<std::mutex> guard(StateLock);
        Accumulated = now - StartTime;
    }
    InRunPhase = false;
}
