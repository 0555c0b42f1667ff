#pragma once
// The application's 64-bit millisecond clock. It extends a 32-bit millisecond tick, which wraps to 0
// every 2^32 ms (about 49.7 days), by counting the wraps it sees. The watchdog of the URL port, the
// compare timer and the file recorder all take their time from the one instance returned by
// VirtualTickcount64().

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TVirtualTickcount64 {
public:
    // A 32-bit millisecond tick that only moves forward, apart from wrapping to 0.
    using TTickSource = std::function<uint32_t()>;

    explicit TVirtualTickcount64(TTickSource source = SystemTick32);
    ~TVirtualTickcount64(); // stops the wrap watch
    TVirtualTickcount64(const TVirtualTickcount64 &) = delete;
    TVirtualTickcount64 &operator=(const TVirtualTickcount64 &) = delete;

    // Milliseconds; never decreases, from any number of threads. The source is read under the
    // lock, so a reading taken before a wrap can never be compared with one taken after it.
    int64_t GetTickCount64();

    // A wrap can only be counted if the clock is read at least once per 2^32 ms. This reads it
    // every period on a thread of its own, so that a process which asks for the time rarely still
    // sees every wrap. Later calls while the watch runs change nothing.
    void StartWrapWatch(std::chrono::milliseconds period);

    // The low 32 bits of the monotonic system clock in milliseconds.
    static uint32_t SystemTick32();

private:
    void WatchLoop(std::chrono::milliseconds period);

    TTickSource Source;
    std::mutex Lock;       // guards LastTick and Offset, and serialises the reads of Source
    uint32_t LastTick = 0; // the source's value at the last reading
    uint64_t Offset = 0;   // 2^32 for every wrap seen so far

    std::mutex WatchLock; // guards StopWatch
    std::condition_variable WatchWake;
    bool StopWatch = false;
    std::thread Watch;
};

// The application-wide clock, with its wrap watch reading it every 500 000 ms.
TVirtualTickcount64 &VirtualTickcount64();
