// Serial ingest: a stream of frames written into the master side of a pseudo-terminal is read by
// a connected serial port, whose reader thread cuts the frames and hands them to the router (one
// counting reader per channel), side by side with a plain poll()/read() loop draining the same
// stream from the same kind of pair in the same run.
//
// Reception runs on its own thread, so every figure is real (wall-clock) time, taken from the
// first byte written to the last frame handled (or the last byte read). The comparison table of
// bench_main divides CPU times, which says nothing about another thread's throughput; the port
// benchmark therefore carries its ratio to the plain loop as the counter "vs_plain".
//
//   BM_SerialPlainRead   poll() with the reader's 10 ms time-out and read() into a buffer
//   BM_SerialPort        the port: MB/s and frames/s through the router; "lost" counts frames
//                        that never reached a reader
//
// Target: at least 1.5 MB/s through the port with lost = 0.

#include "bench_support.h"

#include "UCalculate.h"
#include "uComPort.h"
#include "uTerminal.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t StreamBytes = 4u << 20;
constexpr int FirstChannel = 100;
constexpr int Channels = 100;                            // frames go round channels 100 .. 199
constexpr auto Stall = std::chrono::milliseconds(500);   // no progress this long: the rest is lost

struct Stream {
    Stream()
    {
        Bytes.reserve(StreamBytes + 32);
        for (int i = 0; Bytes.size() < StreamBytes; ++i) {
            const int ch = i % Channels;
            Bytes += "#" + std::to_string(FirstChannel + ch) + "F" + std::to_string(i % 10000) +
                     "," + std::to_string(i % 100) + ";";
            ++Frames;
        }
    }
    std::string Bytes;
    int64_t Frames = 0;
};

const Stream &TheStream()
{
    static const Stream s;
    return s;
}

// A raw pseudo-terminal pair; the master side plays the device and is non-blocking, so a writer
// facing a reader that stopped gives up instead of hanging.
struct Pty {
    Pty()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (openpty(&Master, &Slave, name, &raw, nullptr) != 0)
            return;
        Name = QString::fromLocal8Bit(name);
        fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty()
    {
        CloseSlave();
        if (Master >= 0)
            close(Master);
    }
    void CloseSlave()
    {
        if (Slave >= 0)
            close(Slave);
        Slave = -1;
    }
    bool Ok() const { return Master >= 0; }

    // Writes everything unless the line takes nothing for Stall.
    void WriteAll(const std::string &data) const
    {
        size_t pos = 0;
        auto lastProgress = Clock::now();
        while (pos < data.size()) {
            const size_t chunk = std::min<size_t>(65536, data.size() - pos);
            const ssize_t n = write(Master, data.data() + pos, chunk);
            if (n > 0) {
                pos += size_t(n);
                lastProgress = Clock::now();
                continue;
            }
            if (Clock::now() - lastProgress > Stall)
                return;
            pollfd w{Master, POLLOUT, 0};
            poll(&w, 1, 10);
        }
    }

    int Master = -1;
    int Slave = -1;
    QString Name;
};

double &PlainBytesPerSecond()
{
    static double rate = 0;
    return rate;
}

void Report(benchmark::State &state, int64_t bytes, int64_t frames, double seconds, int64_t lost)
{
    state.counters["MB/s"] = seconds > 0 ? double(bytes) / seconds / 1e6 : 0;
    state.counters["frames/s"] = seconds > 0 ? double(frames) / seconds : 0;
    state.counters["lost"] = double(lost);
}

// Reference: one thread doing nothing but poll() and read() on the slave side.
void BM_SerialPlainRead(benchmark::State &state)
{
    const Stream &s = TheStream();
    Pty pty;
    if (!pty.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::vector<char> buffer(4096);
    int64_t frames = 0;
    int64_t lost = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::thread device([&] { pty.WriteAll(s.Bytes); });
        size_t got = 0;
        auto last = Clock::now();
        while (got < s.Bytes.size() && Clock::now() - last < Stall) {
            pollfd r{pty.Slave, POLLIN, 0};
            if (poll(&r, 1, 10) <= 0)
                continue;
            const ssize_t n = read(pty.Slave, buffer.data(), buffer.size());
            if (n <= 0)
                continue;
            got += size_t(n);
            frames += std::count(buffer.data(), buffer.data() + n, ';');
            last = Clock::now();
        }
        device.join();
        lost += int64_t(s.Bytes.size() - got);
        const double seconds = std::chrono::duration<double>(last - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const int64_t bytes = int64_t(state.iterations()) * int64_t(s.Bytes.size());
    Report(state, bytes, frames, total, lost);
    PlainBytesPerSecond() = total > 0 ? double(bytes - lost) / total : 0;
}

// A reader that counts every value handed to it; runs under the router lock.
class CountingReader : public TNKElementData {
public:
    explicit CountingReader(std::atomic<int64_t> &count) : Count(count) {}
    void ReceiveValue(double value) override
    {
        TNKElementData::ReceiveValue(value);
        Count.store(Count.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    std::atomic<int64_t> &Count;
};

class CountingHost : public TSheetHost {
public:
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (auto &e : Elements)
            fn(e.get());
    }
    int SheetCount() const override { return 1; }
    int ShownSheet() const override { return 1; }
    void ShowSheet(int) override {}
    std::vector<std::unique_ptr<TNKElementData>> Elements;
};

// A router with one counting reader per channel and one connected serial port on a pty slave.
struct SerialRig {
    explicit SerialRig(const Pty &pty)
    {
        SavedHost = TNKElementData::Host();
        TNKElementData::SetHost(&Host);
        for (int ch = FirstChannel; ch < FirstChannel + Channels; ++ch) {
            Host.Elements.push_back(std::make_unique<CountingReader>(Frames));
            TNKElementData &e = *Host.Elements.back();
            e.Mode = 1;
            e.Source = QStringLiteral("#%1").arg(ch);
        }
        TDynaFunctionManager::CompileAll();
        Port = std::make_unique<TComPort>();
        Port->PortName = pty.Name;
        Router.Connect();
    }
    ~SerialRig()
    {
        Router.Disconnect();
        Port.reset();
        Host.Elements.clear();
        TNKElementData::SetHost(SavedHost);
    }
    bool Ok() const { return Router.IsConnected(); }

    TTerminal Router;
    CountingHost Host;
    TSheetHost *SavedHost = nullptr;
    std::atomic<int64_t> Frames{0};
    std::unique_ptr<TComPort> Port;
};

void BM_SerialPort(benchmark::State &state)
{
    const Stream &s = TheStream();
    Pty pty;
    if (!pty.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    pty.CloseSlave();   // the port opens the line by name, as it would a real device
    SerialRig rig(pty);
    if (!rig.Ok()) {
        state.SkipWithError(
            ("serial port did not connect: " + rig.Port->LastError.toStdString()).c_str());
        return;
    }
    int64_t lost = 0;
    double total = 0;
    for (auto _ : state) {
        const int64_t base = rig.Frames.load(std::memory_order_acquire);
        const auto start = Clock::now();
        std::thread device([&] { pty.WriteAll(s.Bytes); });
        int64_t seen = 0;
        auto last = Clock::now();
        auto lastProgress = last;
        while (seen < s.Frames) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            const int64_t now = rig.Frames.load(std::memory_order_acquire) - base;
            last = Clock::now();
            if (now != seen) {
                seen = now;
                lastProgress = last;
            } else if (last - lastProgress > Stall) {
                last = lastProgress;
                break;
            }
        }
        device.join();
        lost += s.Frames - seen;
        const double seconds = std::chrono::duration<double>(last - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const int64_t iterations = int64_t(state.iterations());
    Report(state, iterations * int64_t(s.Bytes.size()), iterations * s.Frames - lost, total, lost);
    if (PlainBytesPerSecond() > 0)
        state.counters["vs_plain"] = state.counters["MB/s"].value * 1e6 / PlainBytesPerSecond();
}

// The plain loop runs first: the port benchmark reads its rate.
BENCHMARK(BM_SerialPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_SerialPort)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
