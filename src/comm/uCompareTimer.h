#pragma once
// Time base for periodic sampling: a thread of its own that calls OnTick every Interval
// milliseconds with the run time. Ticks are counted from the start time, not from the previous
// call, so they never drift; after a stall the handler is called once per missed interval until
// the ticks have caught up. The run time only advances while running: stopping and starting again
// continues where it stopped.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TCompareTimer {
public:
    using TTickHandler = std::function<void(int64_t runTimeMs)>;
    using TClock = std::function<int64_t()>; // milliseconds, thread-safe

    // Starts the thread, not ticking. Without a clock it uses the application's tick counter.
    explicit TCompareTimer(TClock clock = {});
    // Stops and joins the thread; not from inside OnTick.
    ~TCompareTimer();
    TCompareTimer(const TCompareTimer &) = delete;
    TCompareTimer &operator=(const TCompareTimer &) = delete;

    int32_t Interval() const { return IntervalMs; }
    void SetInterval(int32_t ms); // at least 1

    // Called on the timer's thread; it may only put into buffers or take the router lock. The
    // replacement waits for a running call to end, so do not call this from inside the handler.
    void SetOnTick(TTickHandler handler);

    bool Running() const { return RunRequested; }
    void SetRunning(bool running);

    // Run time 0 from now on.
    void Reset();

    // True while the thread is in its running phase: from taking up the run time after a start
    // until putting it down after a stop.
    bool Ticking() const { return InRunPhase; }

private:
    void Execute();
    void RunPhase();
    // Sleeps up to timeout, waking early for a stop, start or termination.
    void Doze(std::chrono::milliseconds timeout);

    TClock Clock;
    std::atomic<int32_t> IntervalMs{1000};
    std::atomic<bool> RunRequested{false};
    std::atomic<bool> InRunPhase{false};

    std::mutex HandlerLock; // guards OnTick and keeps it from being replaced during a call
    TTickHandler OnTick;

    std::mutex StateLock; // guards StartTime, NextBase and Accumulated
    int64_t StartTime = 0;   // clock value at run time 0
    int64_t NextBase = 0;    // clock value of the last tick
    int64_t Accumulated = 0; // run time collected before the last stop

    std::mutex WakeLock; // guards Terminated for the waits of the thread
    std::condition_variable Wake;
    bool Terminated = false;

    std::thread Thread; // last: starts once everything above is set up
};
