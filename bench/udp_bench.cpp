// UDP ingest: frames sent from a plain socket on 127.0.0.1 to a connected UDP port, which cuts
// them out of each datagram and hands them to the router (one counting reader per channel), side
// by side with a plain blocking recv loop on the same kind of socket in the same run.
//
// Reception runs on its own thread, so every figure is real (wall-clock) time: the benchmark
// thread is the sender and takes the time from the first datagram sent to the last one handled.
// The comparison table of bench_main divides CPU times, which says nothing about another thread's
// throughput; these benchmarks therefore carry their ratio to the plain loop as the counter
// "vs_plain" instead.
//
//   BM_UdpPlainRecv/F   plain loop, F frames per datagram: the reference datagram rate
//   BM_UdpPort/F        the port, same sender; vs_plain = port datagram rate / plain rate
//   BM_UdpPortPaced/F/P the port fed at P percent of the plain rate without any flow control:
//                       "lost" counts frames that never reached the router
//   BM_UdpPlainDrain/F, BM_UdpPortDrain/F
//                       the receive side alone: a queue of datagrams filled beforehand is
//                       emptied, so the sender's speed plays no part
//
// Targets: vs_plain >= 0.6 for one frame per datagram with lost = 0 at 60 % of the plain rate,
// and at least 10 million frames/s with 100 frames per datagram.

#include "bench_support.h"

#include "UCalculate.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FirstChannel = 100;
constexpr int Channels = 100;          // frames go round channels 100 .. 199
constexpr int64_t Window = 256;        // datagrams in flight at most: far below the receive buffer
constexpr auto Stall = std::chrono::milliseconds(500);   // no progress this long: the rest is lost

std::map<int, double> &PlainRates()    // frames per datagram -> datagrams/s of the plain loop
{
    static std::map<int, double> rates;
    return rates;
}
std::map<int, double> &PlainDrainRates()
{
    static std::map<int, double> rates;
    return rates;
}

int SystemReceiveMax()
{
    QFile limit(QStringLiteral("/proc/sys/net/core/rmem_max"));
    if (!limit.open(QIODevice::ReadOnly))
        return 8 << 20;
    return limit.readAll().trimmed().toInt();
}

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int BoundSocket(int &port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

void ConnectTo(int fd, int port)
{
    const sockaddr_in a = Loopback(port);
    connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a);
}

// Datagram i of a run: framesPerDatagram number frames on consecutive channels.
std::vector<std::string> MakeDatagrams(int framesPerDatagram)
{
    std::vector<std::string> list;
    int ch = 0;
    for (int i = 0; i < Channels; ++i) {
        std::string d;
        for (int f = 0; f < framesPerDatagram; ++f) {
            d += "#" + std::to_string(FirstChannel + ch) + "F" + std::to_string(ch) + ",25;";
            ch = (ch + 1) % Channels;
        }
        list.push_back(std::move(d));
    }
    return list;
}

// The sending side: a socket on 127.0.0.1 connected to the receiver.
struct Sender {
    Sender() { Fd = BoundSocket(Port); }
    ~Sender() { close(Fd); }
    int Fd;
    int Port;
};

// Sends datagrams and waits for the receiver, whose progress in datagrams handled is Done().
// Returns the seconds from the first send to the last datagram handled, and adds to lost what
// never arrived. Window 0: open loop at the given rate (datagrams/s); otherwise in-flight limit.
template <class Done>
double RunBatch(const Sender &s, const std::vector<std::string> &datagrams, int64_t count,
                int64_t window, double rate, Done done, int64_t &lost)
{
    const int64_t base = done();
    const auto start = Clock::now();
    for (int64_t i = 0; i < count; ++i) {
        if (window > 0) {
            while (i - (done() - base) >= window)
                std::this_thread::yield();
        } else if (rate > 0) {
            const auto due = start + std::chrono::nanoseconds(int64_t(double(i) * 1e9 / rate));
            while (Clock::now() < due)
                std::this_thread::yield();   // leaves the core to the reader when they share one
        }
        const std::string &d = datagrams[size_t(i % int64_t(datagrams.size()))];
        send(s.Fd, d.data(), d.size(), 0);
    }
    int64_t seen = done() - base;
    auto last = Clock::now();
    auto lastProgress = last;
    while (seen < count) {
        std::this_thread::yield();
        const int64_t now = done() - base;
        last = Clock::now();
        if (now != seen) {
            seen = now;
            lastProgress = last;
        } else if (last - lastProgress > Stall) {
            last = lastProgress;
            break;
        }
    }
    lost += count - seen;
    return std::chrono::duration<double>(last - start).count();
}

void Report(benchmark::State &state, int framesPerDatagram, int64_t datagrams, double seconds,
            int64_t lostDatagrams, int64_t lostFrames)
{
    const double dgRate = seconds > 0 ? double(datagrams - lostDatagrams) / seconds : 0;
    state.counters["datagrams/s"] = dgRate;
    state.counters["frames/s"] = dgRate * framesPerDatagram;
    state.counters["lost"] = double(lostFrames);
}

// Reference: one thread doing nothing but blocking receives with the same 10 ms time-out.
void BM_UdpPlainRecv(benchmark::State &state)
{
    const int fpd = int(state.range(0));
    const int64_t batch = fpd == 1 ? 20000 : 2000;
    const auto datagrams = MakeDatagrams(fpd);
    Sender s;
    int rxPort = 0;
    const int rx = BoundSocket(rxPort);
    const int room = SystemReceiveMax();
    setsockopt(rx, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    timeval tv{0, 10000};
    setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ConnectTo(rx, s.Port);
    ConnectTo(s.Fd, rxPort);

    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        int64_t n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            if (recv(rx, buffer.data(), buffer.size(), 0) >= 0)
                received.store(++n, std::memory_order_release);
        }
    });
    auto done = [&] { return received.load(std::memory_order_acquire); };

    int64_t lost = 0;
    double total = 0;
    for (auto _ : state) {
        const double seconds = RunBatch(s, datagrams, batch, Window, 0, done, lost);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    stop = true;
    reader.join();
    close(rx);

    const int64_t sent = int64_t(state.iterations()) * batch;
    Report(state, fpd, sent, total, lost, lost * fpd);
    PlainRates()[fpd] = total > 0 ? double(sent - lost) / total : 0;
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

// A router with one counting reader per channel and one connected UDP port fed by a sender.
struct PortRig {
    explicit PortRig(const Sender &s)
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
        int local = 0;
        close(BoundSocket(local));   // a port number that was free a moment ago
        Port = std::make_unique<TUDPPort>();
        Port->LocalAddress = Port->RemoteAddress = QStringLiteral("127.0.0.1");
        Port->LocalPort = QString::number(local);
        Port->RemotePort = QString::number(s.Port);
        ConnectTo(s.Fd, local);
        Router.Connect();
    }
    ~PortRig()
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
    std::unique_ptr<TUDPPort> Port;
};

void RunPort(benchmark::State &state, int fpd, int64_t batch, int64_t window, double rate)
{
    const auto datagrams = MakeDatagrams(fpd);
    Sender s;
    PortRig rig(s);
    if (!rig.Ok()) {
        state.SkipWithError(("UDP port did not connect: " + rig.Port->LastError.toStdString()).c_str());
        return;
    }
    auto done = [&] { return rig.Frames.load(std::memory_order_acquire) / fpd; };
    int64_t lost = 0;
    double total = 0;
    for (auto _ : state) {
        const double seconds = RunBatch(s, datagrams, batch, window, rate, done, lost);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const int64_t sent = int64_t(state.iterations()) * batch;
    const int64_t lostFrames = sent * fpd - rig.Frames.load();
    Report(state, fpd, sent, total, lost, lostFrames < 0 ? 0 : lostFrames);
    const auto plain = PlainRates().find(fpd);
    if (plain != PlainRates().end() && plain->second > 0)
        state.counters["vs_plain"] = state.counters["datagrams/s"].value / plain->second;
}

void BM_UdpPort(benchmark::State &state)
{
    const int fpd = int(state.range(0));
    RunPort(state, fpd, fpd == 1 ? 20000 : 2000, Window, 0);
}

void BM_UdpPortPaced(benchmark::State &state)
{
    const int fpd = int(state.range(0));
    const auto plain = PlainRates().find(fpd);
    if (plain == PlainRates().end() || plain->second <= 0) {
        state.SkipWithError("needs BM_UdpPlainRecv with the same frames per datagram first");
        return;
    }
    const double rate = plain->second * double(state.range(1)) / 100.0;
    // About half a second of traffic per iteration, far more than the receive buffer holds.
    RunPort(state, fpd, int64_t(rate / 2), 0, rate);
    state.counters["sent/s"] = rate;
}

int64_t DrainBatch(int fpd) { return fpd == 1 ? 4000 : 1500; }   // fits the receive buffer

void SendAll(const Sender &s, const std::vector<std::string> &datagrams, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        const std::string &d = datagrams[size_t(i % int64_t(datagrams.size()))];
        send(s.Fd, d.data(), d.size(), 0);
    }
}

void BM_UdpPlainDrain(benchmark::State &state)
{
    const int fpd = int(state.range(0));
    const int64_t batch = DrainBatch(fpd);
    const auto datagrams = MakeDatagrams(fpd);
    Sender s;
    int rxPort = 0;
    const int rx = BoundSocket(rxPort);
    const int room = SystemReceiveMax();
    setsockopt(rx, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    timeval tv{0, 10000};
    setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ConnectTo(rx, s.Port);
    ConnectTo(s.Fd, rxPort);
    std::vector<char> buffer(65536);
    int64_t lost = 0;
    double total = 0;
    for (auto _ : state) {
        SendAll(s, datagrams, batch);
        const auto start = Clock::now();
        int64_t got = 0;
        while (got < batch && recv(rx, buffer.data(), buffer.size(), 0) >= 0)
            ++got;   // a 10 ms time-out ends the loop early: the rest was dropped
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        lost += batch - got;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    close(rx);
    const int64_t sent = int64_t(state.iterations()) * batch;
    Report(state, fpd, sent, total, lost, lost * fpd);
    PlainDrainRates()[fpd] = total > 0 ? double(sent - lost) / total : 0;
}

void BM_UdpPortDrain(benchmark::State &state)
{
    const int fpd = int(state.range(0));
    const int64_t batch = DrainBatch(fpd);
    const auto datagrams = MakeDatagrams(fpd);
    Sender s;
    PortRig rig(s);
    if (!rig.Ok()) {
        state.SkipWithError(("UDP port did not connect: " + rig.Port->LastError.toStdString()).c_str());
        return;
    }
    rig.Router.Disconnect();
    int64_t lost = 0;
    double total = 0;
    for (auto _ : state) {
        rig.Port->Connect();   // open but not reading: the queue fills
        SendAll(s, datagrams, batch);
        const int64_t base = rig.Frames.load(std::memory_order_acquire);
        const auto start = Clock::now();
        rig.Router.Connect();  // starts the reader
        auto last = Clock::now();
        auto lastProgress = last;
        int64_t seen = 0;
        while (seen < batch * fpd) {
            std::this_thread::yield();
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
        const double seconds = std::chrono::duration<double>(last - start).count();
        rig.Router.Disconnect();
        lost += batch * fpd - seen;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const int64_t sent = int64_t(state.iterations()) * batch;
    Report(state, fpd, sent, total, lost / fpd, lost);
    const auto plain = PlainDrainRates().find(fpd);
    if (plain != PlainDrainRates().end() && plain->second > 0)
        state.counters["vs_plain"] = state.counters["datagrams/s"].value / plain->second;
}

// The plain loops run first: the port benchmarks read their rates.
BENCHMARK(BM_UdpPlainRecv)->Arg(1)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK(BM_UdpPlainDrain)->Arg(1)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK(BM_UdpPortDrain)->Arg(1)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK(BM_UdpPort)->Arg(1)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK(BM_UdpPortPaced)->Args({1, 60})->Args({1, 100})->Args({100, 60})->Args({100, 100})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
