#pragma once
// The reader thread of a port: runs its body until asked to stop. The body owns the device while
// it runs and checks Stopping() at least every 10 ms.

#include <QThread>

#include <atomic>
#include <functional>

class TPortThread : public QThread {
public:
    using Body = std::function<void(TPortThread &)>;

    explicit TPortThread(Body body) : FBody(std::move(body))
    {
        // Deep formula evaluation runs on this thread.
        setStackSize(4 * 1024 * 1024);
    }
    ~TPortThread() override
    {
        Stop();
        // QThread::wait synchronises inside Qt, where the race detector cannot see it; this
        // acquire pairs with the release at the end of run(), so freeing the thread object after
        // Stop() is visibly ordered after the body's last access.
        while (isRunning() && !FFinished.load(std::memory_order_acquire))
            QThread::yieldCurrentThread();
        (void)FFinished.load(std::memory_order_acquire);
    }

    bool Stopping() const { return FStop.load(std::memory_order_relaxed); }
    // Asks the body to end and waits for it.
    void Stop()
    {
        FStop.store(true);
        if (isRunning() && QThread::currentThread() != this)
            wait();
    }

protected:
    void run() override
    {
        FBody(*this);
        FFinished.store(true, std::memory_order_release);
    }

private:
    Body FBody;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{false};
};
