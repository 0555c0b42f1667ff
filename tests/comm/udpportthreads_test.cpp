// The UDP port with its reader running: datagrams from a plain socket on 127.0.0.1 reach the
// router, frames go back, both at once. Run under ThreadSanitizer to check the locking.

#include "router_fixture.h"
#include "uFrame.h"
#include "uUDPPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A datagram socket bound to 127.0.0.1 on a port the system picks, with room for bursts.
class TUdpPeer {
public:
    TUdpPeer()
    {
        Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The system may grant a smaller receive buffer than the 4 MiB asked for. The room lets
        // hundreds of outgoing frames wait in the kernel until Receive reads them, for example the
        // 300 written in SendingWhileReceivingLosesNothingEitherWay while the device thread is
        // still sending.
        const int room = 4 << 20;
        setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        // Binding to port 0 lets the system choose a free port. getsockname then reads the chosen
        // port back into the same address, and ntohs turns it from network byte order into a plain
        // number.
        sockaddr_in a = Loopback(0);
        bind(Fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
    }
    // Closing the socket gives the bound port back. FreeUdpPort relies on this to hand out a port
    // nobody holds.
    ~TUdpPeer() { close(Fd); }
    TUdpPeer(const TUdpPeer &) = delete;
    TUdpPeer &operator=(const TUdpPeer &) = delete;

    // Both the port and INADDR_LOOPBACK are put into network byte order. Port 0 means "let the
    // system pick" when the address is used for bind.
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    // The whole array goes out as one datagram, so frames placed together in data reach the port
    // in a single read. The row tests depend on that grouping.
    void SendTo(int port, const QByteArray &data) const
    {
        const sockaddr_in a = Loopback(port);
        sendto(Fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr *>(&a),
               sizeof a);
    }
    // Returns exactly one datagram per call, or nullopt if none arrives within timeoutMs or recv
    // fails. The 65536-byte buffer covers the largest UDP payload. MSG_DONTWAIT keeps recv from
    // blocking if the datagram has gone between poll and recv.
    std::optional<QByteArray> Receive(int timeoutMs = 2000) const
    {
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return std::nullopt;
        char buffer[65536];
        const ssize_t got = recv(Fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0)
            return std::nullopt;
        return QByteArray(buffer, qsizetype(got));
    }

    int Fd = -1;
    int Port = 0;
};

// The temporary peer is destroyed before the function returns, so the port it was bound to is free
// again when the number is handed back.
int FreeUdpPort() { return TUdpPeer().Port; }

// Records what the reader hands to the terminal view.
class TTerminalRecorder : public TRecordingView {
public:
    // The reader thread calls this while the test thread reads Chars, so both sides take Lock.
    void TerminalChars(const char *data, size_t size) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        Chars.append(data, size);
    }
    void TerminalFrame(std::string_view frame, bool delivered) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        Frames.emplace_back(std::string(frame), delivered);
    }
    std::mutex Lock;   // guards Chars and Frames
    std::string Chars;
    std::vector<std::pair<std::string, bool>> Frames;
};

// A router with one UDP port on 127.0.0.1 whose peer is the Device socket. Channel 7 is the
// marker: datagrams from one socket arrive in order, so once the marker's frame is in, everything
// the device sent before it has been handled.
class UdpThreadsFixture : public RouterFixture {
protected:
    // The class-wide port list must be empty here so that no port from an earlier test takes part.
    // The remote port is the Device socket, so frames the router sends reach Device, and the port
    // only takes datagrams coming from it. Every test gets the channel 7 marker instrument.
    void SetUp() override
    {
        ASSERT_TRUE(TNKPort::Ports().empty());
        RouterFixture::SetUp();
        Port = std::make_unique<TUDPPort>();
        LocalPort = FreeUdpPort();
        Port->LocalAddress = Port->RemoteAddress = QStringLiteral("127.0.0.1");
        Port->LocalPort = QString::number(LocalPort);
        Port->RemotePort = QString::number(Device.Port);
        Marker = AddInstrument(1, QStringLiteral("#7"));
    }
    // The router is torn down before the port is destroyed. The check afterwards expects the
    // destroyed TUDPPort to have left the class-wide list.
    void TearDown() override
    {
        RouterFixture::TearDown();
        Port.reset();
        EXPECT_TRUE(TNKPort::Ports().empty());
    }

    void ConnectRouter()
    {
        // Instruments are compiled before Connect. On failure the port's LastError is printed with
        // the assertion.
        CompileAll();
        Router.Connect();
        ASSERT_TRUE(Router.IsConnected()) << Port->LastError.toStdString();
    }
    // Datagrams go from Device to the port's own bound port, which is the address the reader
    // listens on.
    void Send(const QByteArray &datagram) const { Device.SendTo(LocalPort, datagram); }

    // Polls a condition under the router lock, at most five seconds.
    template <class Pred> bool WaitUntil(Pred pred)
    {
        // The router lock is held only while pred runs, because the reader thread changes
        // instrument values under it. The lock is released during each 1 ms sleep so the reader
        // can make progress. After five seconds without success the result is false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> guard(Router.GetLock());
                if (pred())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Sends the marker frame and waits until it is through.
    bool Settle()
    {
        // The count is taken before sending, so a marker left over from an earlier Settle cannot
        // satisfy the wait.
        const size_t before = MarkerCount();
        Send("#7F1;");
        return WaitUntil([&] { return Marker->Values.size() > before; });
    }
    size_t MarkerCount()
    {
        std::lock_guard<std::mutex> guard(Router.GetLock());
        return Marker->Values.size();
    }
    std::vector<double> ValuesOf(TTestInstrument *instrument)
    {
        std::lock_guard<std::mutex> guard(Router.GetLock());
        return instrument->Values;
    }

    TUdpPeer Device;
    int LocalPort = 0;
    std::unique_ptr<TUDPPort> Port;
    TTestInstrument *Marker = nullptr;
};

// One parameter row: the datagrams are sent in order, each as one datagram, then the marker
// settles everything.
struct DatagramRow {
    const char *name;
    std::vector<QByteArray> datagrams;
    std::vector<double> five;   // values handed to the reader of channel 5
    std::vector<double> six;    // ... of channel 6
    double storedFive;          // channel values afterwards
    double storedSix;
};

class UdpDatagramThreads : public UdpThreadsFixture,
                           public ::testing::WithParamInterface<DatagramRow> {};

// Channels 5 and 6 are added per test. Each row's datagrams are sent before Settle, so the
// expectations see every frame the reader made of them.
TEST_P(UdpDatagramThreads, FramesCutFromEachDatagram)
{
    const DatagramRow &row = GetParam();
    TTestInstrument *five = AddInstrument(1, QStringLiteral("#5"));
    TTestInstrument *six = AddInstrument(1, QStringLiteral("#6"));
    ConnectRouter();
    for (const QByteArray &d : row.datagrams)
        Send(d);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ValuesOf(five), row.five);
    EXPECT_EQ(ValuesOf(six), row.six);
    EXPECT_EQ(ChannelValue(5), row.storedFive);
    EXPECT_EQ(ChannelValue(6), row.storedSix);
}

// Each datagram is parsed on its own: "#5F1" then ";" yields nothing, because the open frame is
// dropped at the end of the first datagram and the second holds no '#'. Likewise "2;" after an
// open "#6F2" stores nothing on channel 6. A leading '/' stores 7 without a call to the reader,
// but a '/' alone in the datagram before has no effect on "#5F4;". In the overlong row the
// ";#6F1;" behind the 300 'a' characters is lost, while "#6F2;" in the next datagram is delivered.
INSTANTIATE_TEST_SUITE_P(
    Rows, UdpDatagramThreads,
    ::testing::Values(
        DatagramRow{"TwoFramesInOneDatagram", {"#5F1;#6F2;"}, {1}, {2}, 1, 2},
        DatagramRow{"OneFramePerDatagram", {"#5F1;", "#5F2;", "#6F3;"}, {1, 2}, {3}, 2, 3},
        DatagramRow{"FrameSplitAcrossDatagramsYieldsNone", {"#5F1", ";"}, {}, {}, 0, 0},
        DatagramRow{"OpenFrameAtTheEndIsDropped", {"#5F1;#6F2", "2;"}, {1}, {}, 1, 0},
        DatagramRow{"StoreOnlyStoresWithoutNotifying", {"/#5F7;"}, {}, {}, 7, 0},
        DatagramRow{"SlashEndingTheDatagramBeforeDoesNotCount", {"/", "#5F4;"}, {4}, {}, 4, 0},
        // Past 255 characters without ';' the rest of that datagram is gone, not the next one.
        DatagramRow{"OverlongFrameDropsTheRestOfItsDatagram",
                    {"#5S" + QByteArray(300, 'a') + ";#6F1;", "#6F2;"},
                    {},
                    {2},
                    0,
                    2},
        DatagramRow{"DatagramWithoutFramesIsHarmless", {"", "noise", "#5F8;"}, {8}, {}, 8, 0}),
    [](const ::testing::TestParamInfo<DatagramRow> &info) { return std::string(info.param.name); });

using UdpPortThreads = UdpThreadsFixture;

// The stranger's 99 and 98 are sent on both sides of the device's frame. Only the device's value 1
// may reach channel 5, both as a reader call and as the stored value.
TEST_F(UdpPortThreads, DatagramsFromAnotherSourcePortAreIgnored)
{
    TTestInstrument *five = AddInstrument(1, QStringLiteral("#5"));
    ConnectRouter();
    TUdpPeer stranger;   // same address as the device, another port
    stranger.SendTo(LocalPort, "#5F99;");
    Send("#5F1;");
    stranger.SendTo(LocalPort, "#5F98;");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ValuesOf(five), std::vector<double>{1});
    EXPECT_EQ(ChannelValue(5), 1);
}

// With ShowInTerminal set, the terminal gets every byte of each datagram followed by '|',
// including bytes outside frames such as "ab" and "x". It also gets each frame with whether a
// reader took it.
TEST_F(UdpPortThreads, TerminalPortShowsEveryByteAndFrameWithDatagramSeparators)
{
    TTerminalRecorder terminal;
    Router.SetView(&terminal);
    AddInstrument(1, QStringLiteral("#5"));
    Port->ShowInTerminal = true;
    ConnectRouter();
    Send("ab#5F1;");
    Send("#9F2;x");   // channel 9 has no reader: not delivered
    Send("#7F1;");
    const std::string expected = "ab#5F1;|#9F2;x|#7F1;|";
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(terminal.Lock);
        return terminal.Chars.size() >= expected.size();
    }));
    // The router is disconnected before the view is switched back to the fixture's View, so the
    // reader stops feeding terminal before terminal goes out of scope.
    Router.Disconnect();
    Router.SetView(&View);
    EXPECT_EQ(terminal.Chars, expected);
    const std::vector<std::pair<std::string, bool>> frames = {
        {"#5F1;", true}, {"#9F2;", false}, {"#7F1;", true}};
    EXPECT_EQ(terminal.Frames, frames);
}

// The filter admits 60 to 70, so #65 passes and #80 is dropped on receiving and on sending.
// Channel 30 is received and channel 10 is sent even though both lie outside the bounds.
TEST_F(UdpPortThreads, FilterAppliesToBothDirectionsThroughTheRouter)
{
    TTestInstrument *in = AddInstrument(1, QStringLiteral("#65"));
    TTestInstrument *out = AddInstrument(1, QStringLiteral("#80"));
    TTestInstrument *broadcast = AddInstrument(1, QStringLiteral("#30"));
    Port->FilterActive = true;
    Port->FilterMin = 60;
    Port->FilterMax = 70;
    ConnectRouter();

    Send("#65F1;#80F2;#30F3;");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ValuesOf(in), std::vector<double>{1});
    EXPECT_EQ(ValuesOf(out), std::vector<double>{});
    // A filtered frame is not stored either: channel 80 keeps its initial 0.
    EXPECT_EQ(ChannelValue(80), 0);
    EXPECT_EQ(ValuesOf(broadcast), std::vector<double>{3});

    // SendLocked reports whether the frame went out, so the filtered channel 80 gives false.
    EXPECT_TRUE(Router.SendLocked(65, "#65F5;"));
    EXPECT_FALSE(Router.SendLocked(80, "#80F6;"));
    EXPECT_TRUE(Router.SendLocked(10, "#10F7;"));
    // Datagrams from one socket arrive in order: a sent #80 would come second.
    EXPECT_EQ(Device.Receive(), std::optional<QByteArray>("#65F5;"));
    EXPECT_EQ(Device.Receive(), std::optional<QByteArray>("#10F7;"));
    // The short 50 ms wait confirms that nothing follows the two expected frames.
    EXPECT_FALSE(Device.Receive(50).has_value());
}

// An instrument that answers on the same port from inside frame processing, on the reader thread:
// the reader must not hold the socket while it hands frames to the router.
TEST_F(UdpPortThreads, AnswerSentFromInsideANotificationReachesTheDevice)
{
    // Each value i sent on channel 60 is answered with the same value on channel 61. The 200
    // answers must all reach Device in order, which fails if the reader thread and the answering
    // send block each other.
    constexpr int Count = 200;
    TTestInstrument *echo = AddInstrument(1, QStringLiteral("#60"));
    echo->OnValue = [this](double v) { Router.Send(61, MakeNumberFrame(61, v)); };
    ConnectRouter();
    for (int i = 1; i <= Count; ++i)
        Send(MakeNumberFrame(60, i));
    for (int i = 1; i <= Count; ++i) {
        const auto got = Device.Receive();
        ASSERT_TRUE(got.has_value()) << "answer " << i << " missing";
        EXPECT_EQ(*got, MakeNumberFrame(61, i));
    }
}

// The device thread sends 3000 frames while the test thread writes 300 frames straight through
// WriteFrame, bypassing the router. The incoming values must arrive in full and in order, and the
// outgoing frames wait in Device's enlarged receive buffer until they are read after join.
TEST_F(UdpPortThreads, SendingWhileReceivingLosesNothingEitherWay)
{
    constexpr int Incoming = 3000;
    constexpr int Outgoing = 300;
    TTestInstrument *counter = AddInstrument(1, QStringLiteral("#62"));
    ConnectRouter();

    std::thread device([&] {
        for (int i = 1; i <= Incoming; ++i)
            Send(MakeNumberFrame(62, i));
    });
    for (int i = 1; i <= Outgoing; ++i)
        Port->WriteFrame(MakeNumberFrame(63, i));
    device.join();

    // WaitUntil holds the router lock while the lambda reads counter->Values.
    ASSERT_TRUE(WaitUntil([&] { return counter->Values.size() >= size_t(Incoming); }));
    const std::vector<double> values = ValuesOf(counter);
    ASSERT_EQ(values.size(), size_t(Incoming));
    for (int i = 0; i < Incoming; ++i)
        ASSERT_EQ(values[size_t(i)], i + 1) << "at " << i;
    for (int i = 1; i <= Outgoing; ++i) {
        const auto got = Device.Receive();
        ASSERT_TRUE(got.has_value()) << "frame " << i << " missing";
        EXPECT_EQ(*got, MakeNumberFrame(63, i));
    }
}

// The device sends until stopped, pausing 200 µs on every 64th frame (i = 0, 64, 128, ...). Each
// of three rounds waits for a fresh value so the reader is busy, then Disconnect must return
// within 500 ms and Connect must bind the same local port again. The final Settle shows the
// reconnected port still delivers once the traffic ends.
TEST_F(UdpPortThreads, DisconnectDuringTrafficClosesAndReconnects)
{
    TTestInstrument *counter = AddInstrument(1, QStringLiteral("#62"));
    ConnectRouter();
    std::atomic<bool> stop{false};
    std::thread device([&] {
        for (int i = 0; i < 1000000 && !stop.load(); ++i) {
            Send(MakeNumberFrame(62, i));
            if (i % 64 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const size_t before = ValuesOf(counter).size();
        ASSERT_TRUE(WaitUntil([&] { return counter->Values.size() > before; }));
        const auto start = std::chrono::steady_clock::now();
        Router.Disconnect();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_FALSE(Port->IsConnected);
        Router.Connect();   // the local port was given back, so binding it again works
        ASSERT_TRUE(Router.IsConnected()) << Port->LastError.toStdString();
    }
    stop = true;
    device.join();
    EXPECT_TRUE(Settle());
}

} // namespace
