// The serial port with its reader running, wired to a real router, talking to the test through a
// pseudo-terminal pair: the test plays the device on the master side. Run under ThreadSanitizer
// to check the hand-over between the reader and the senders.

#include "router_fixture.h"
#include "uComPort.h"
#include "uFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A raw pseudo-terminal pair; the port opens the slave by name, the test keeps only the master
// (non-blocking, so no wait on it can hang).
struct TPty {
    TPty()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        int slave = -1;
        if (openpty(&Master, &slave, name, &raw, nullptr) == 0) {
            Name = QString::fromLocal8Bit(name);
            close(slave);
            fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~TPty() { CloseMaster(); }
    void CloseMaster()
    {
        if (Master >= 0)
            close(Master);
        Master = -1;
    }

    // The device sends; false when the line took nothing for a second.
    bool Write(const QByteArray &data) const
    {
        const char *p = data.constData();
        qsizetype left = data.size();
        auto deadline = Clock::now() + 1s;
        while (left > 0) {
            const ssize_t n = write(Master, p, size_t(left));
            if (n > 0) {
                p += n;
                left -= n;
                deadline = Clock::now() + 1s;
                continue;
            }
            if (Clock::now() > deadline)
                return false;
            pollfd w{Master, POLLOUT, 0};
            poll(&w, 1, 10);
        }
        return true;
    }
    // The device sends one byte at a time with a pause, so that the reader sees many reads.
    bool WriteSlowly(const QByteArray &data) const
    {
        for (char c : data) {
            if (!Write(QByteArray(1, c)))
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // What the device received: reads until `bytes` arrived or nothing came for `quiet`.
    QByteArray Read(qsizetype bytes, std::chrono::milliseconds quiet = 2000ms) const
    {
        QByteArray got;
        char buf[4096];
        auto deadline = Clock::now() + quiet;
        while (got.size() < bytes && Clock::now() < deadline) {
            pollfd r{Master, POLLIN, 0};
            if (poll(&r, 1, 10) <= 0)
                continue;
            const ssize_t n = read(Master, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, qsizetype(n));
                deadline = Clock::now() + quiet;
            }
        }
        return got;
    }

    int Master = -1;
    QString Name;
};

bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 3000ms)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Records what the reader hands to the terminal view; called on the reader thread.
class TTerminalRecorder : public TRecordingView {
public:
    void TerminalChars(const char *data, size_t size) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        Chars.append(data, qsizetype(size));
    }
    void TerminalFrame(std::string_view frame, bool delivered) override
    {
        std::lock_guard<std::mutex> guard(Lock);
        Frames.emplace_back(std::string(frame), delivered);
    }
    std::mutex Lock;   // guards Chars and Frames
    QByteArray Chars;
    std::vector<std::pair<std::string, bool>> Frames;
};

class ComPortThreads : public RouterFixture {
protected:
    void SetUp() override
    {
        RouterFixture::SetUp();
        Router.SetView(&Terminal);
        ASSERT_FALSE(Pty.Name.isEmpty());
        Port = std::make_unique<TComPort>();
        Port->PortName = Pty.Name;
    }
    void TearDown() override
    {
        RouterFixture::TearDown();
        Port.reset();
    }

    void Connect()
    {
        CompileAll();
        Router.Connect();
        ASSERT_TRUE(Router.IsConnected()) << Port->LastError.toStdString();
    }
    std::vector<double> Values(TTestInstrument *i)
    {
        std::lock_guard<std::mutex> guard(Router.GetLock());
        return i->Values;
    }
    std::vector<QString> Texts(TTestInstrument *i)
    {
        std::lock_guard<std::mutex> guard(Router.GetLock());
        return i->Texts;
    }
    bool WaitForValues(TTestInstrument *i, size_t count)
    {
        return WaitUntil([&] { return Values(i).size() >= count; });
    }
    // Runs the router's timers until it has disconnected; the time it took, or -1.
    qint64 RunUntilDisconnected(qint64 limitMs)
    {
        QElapsedTimer t;
        t.start();
        while (Router.IsConnected() && t.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        return Router.IsConnected() ? -1 : t.elapsed();
    }

    TTerminalRecorder Terminal;   // the router's view in every test
    TPty Pty;
    std::unique_ptr<TComPort> Port;
};

TEST_F(ComPortThreads, FramesSplitOverSingleByteReadsArriveWhole)
{
    struct Row {
        const char *Name;
        QByteArray Bytes;
        int Mode;
        QString Source;
        std::vector<double> Values;
        std::vector<QString> Texts;
    };
    const Row rows[] = {
        {"number", "#5F12,3;", 1, "#5", {12.3}, {}},
        {"decimal point", "#6F-0.5;", 1, "#6", {-0.5}, {}},
        // /#8F7; arrives between two notifying frames: stored (72 = 7*10+2) but not announced.
        {"store-only frame", "#9F1;/#8F7;#9F2;", 1, "#8*10+#9", {1, 72}, {}},
        {"CR LF inside a text arrives as CR", "#10SA\r\nB\x01;", 2, "#10", {}, {"A\rB"}},
        {"'#' restarts framing", "#12#11F3;", 1, "#11", {3}, {}},
    };
    std::vector<TTestInstrument *> readers;
    for (const Row &r : rows)
        readers.push_back(AddInstrument(r.Mode, r.Source));
    Connect();

    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.Name);
        ASSERT_TRUE(Pty.WriteSlowly(r.Bytes));
        TTestInstrument *reader = readers[i];
        ASSERT_TRUE(WaitUntil([&] {
            return Values(reader).size() >= r.Values.size() &&
                   Texts(reader).size() >= r.Texts.size();
        }));
        std::this_thread::sleep_for(20ms);   // nothing more may follow
        EXPECT_EQ(Values(reader), r.Values);
        EXPECT_EQ(Texts(reader), r.Texts);
    }
}

TEST_F(ComPortThreads, ABurstIsDeliveredCompletelyAndInOrder)
{
    constexpr int Frames = 5000;
    TTestInstrument *reader = AddInstrument(1, "#60");
    Connect();
    QByteArray burst;
    std::vector<double> expected;
    for (int i = 1; i <= Frames; ++i) {
        burst += MakeNumberFrame(60, i);
        expected.push_back(i);
    }
    ASSERT_TRUE(Pty.Write(burst));
    ASSERT_TRUE(WaitForValues(reader, Frames));
    EXPECT_EQ(Values(reader), expected);
}

// The device streams while frames go out from two threads at once: the main thread sends, and
// the reader itself answers every received value from inside frame processing. Every byte in
// both directions must arrive, and every outgoing frame whole.
TEST_F(ComPortThreads, SendingWhileFramesArriveNeitherLosesNorMixesBytes)
{
    constexpr int Streamed = 2000;
    constexpr int Sent = 200;
    TTestInstrument *echo = AddInstrument(1, "#60");
    echo->OnValue = [this](double v) { Router.Send(61, MakeNumberFrame(61, v)); };
    Connect();

    QByteArray stream;
    qsizetype outgoing = 0;
    for (int i = 1; i <= Streamed; ++i) {
        stream += MakeNumberFrame(60, i);
        outgoing += MakeNumberFrame(61, i).size();
    }
    for (int j = 1; j <= Sent; ++j)
        outgoing += MakeNumberFrame(62, j).size();

    QByteArray received;
    std::thread device([&] {
        // Uneven chunks, so that frames are cut at every position over time.
        for (qsizetype pos = 0, step = 1; pos < stream.size(); pos += step, step = step % 97 + 13)
            if (!Pty.Write(stream.mid(pos, step)))
                return;
    });
    std::thread listener([&] { received = Pty.Read(outgoing); });
    for (int j = 1; j <= Sent; ++j) {
        EXPECT_TRUE(Router.SendLocked(62, MakeNumberFrame(62, j)));
        if (j % 10 == 0)
            std::this_thread::sleep_for(1ms);
    }
    device.join();
    listener.join();

    std::vector<double> expectedIn;
    for (int i = 1; i <= Streamed; ++i)
        expectedIn.push_back(i);
    ASSERT_TRUE(WaitForValues(echo, Streamed));
    EXPECT_EQ(Values(echo), expectedIn);

    // Frames of the two senders may alternate, but each is whole and each sender's are in order.
    ASSERT_EQ(received.size(), outgoing);
    int next61 = 1, next62 = 1;
    for (const QByteArray &frame : received.split(';')) {
        if (frame.isEmpty())
            continue;
        if (frame.startsWith("#61F") && frame.mid(4) == QByteArray::number(next61))
            ++next61;
        else if (frame.startsWith("#62F") && frame.mid(4) == QByteArray::number(next62))
            ++next62;
        else
            ADD_FAILURE() << "mixed or out-of-order frame: " << frame.toStdString();
    }
    EXPECT_EQ(next61, Streamed + 1);
    EXPECT_EQ(next62, Sent + 1);
}

TEST_F(ComPortThreads, VanishedDeviceIsReportedAndDisconnectsAllPorts)
{
    TTestPort *other = AddPort(std::make_unique<TTestPort>());
    Connect();
    EXPECT_FALSE(Port->ConnectionLost());

    QElapsedTimer sincePulled;
    sincePulled.start();
    Pty.CloseMaster();   // the adapter is pulled
    EXPECT_TRUE(WaitUntil([&] { return Port->ConnectionLost(); }, 1000ms));
    const qint64 noticed = sincePulled.elapsed();
    // The router's 100 ms view timer takes every port down.
    const qint64 waited = RunUntilDisconnected(2000);
    ASSERT_GE(waited, 0) << "the router stayed connected";
    const qint64 total = noticed + waited;
    EXPECT_LE(total, 400) << "ms from unplugging to disconnect";
    EXPECT_FALSE(Port->IsConnected);
    EXPECT_EQ(other->DisconnectCalls, 1);
    EXPECT_EQ(Terminal.States.back(), 0);
}

TEST_F(ComPortThreads, PartialFrameIsDroppedWhenTheLineEnds)
{
    struct Row {
        const char *Name;
        std::function<void(TPty &)> Cut;
        bool Reconnect;
    };
    const Row rows[] = {
        {"LostDevice_PartialFrameWasStoredAsComplete",
         [this](TPty &pty) {
             pty.CloseMaster();
             EXPECT_GE(RunUntilDisconnected(2000), 0);
         },
         false},
        {"Disconnect_PartialFrameWasStoredAsComplete", [this](TPty &) { Router.Disconnect(); },
         true},
    };
    TTestInstrument *reader = AddInstrument(1, "#5");
    CompileAll();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Name);
        TPty pty;
        Port->PortName = pty.Name;
        {
            std::lock_guard<std::mutex> guard(Router.GetLock());
            reader->Values.clear();
            Router.Channel(5).Value = 0;
        }
        Router.Connect();
        ASSERT_TRUE(Router.IsConnected());
        // "#5F12" of an arriving "#5F123;" must never be taken for a value.
        ASSERT_TRUE(pty.Write("#5F1;#5F12"));
        ASSERT_TRUE(WaitForValues(reader, 1));
        std::this_thread::sleep_for(30ms);   // the rest of the write is read by now
        r.Cut(pty);
        EXPECT_FALSE(Router.IsConnected());
        EXPECT_EQ(ChannelValue(5), 1);
        EXPECT_EQ(Values(reader), std::vector<double>{1});
        if (r.Reconnect) {
            // A new connection starts framing afresh: the tail of the cut frame completes nothing.
            Router.Connect();
            ASSERT_TRUE(Router.IsConnected());
            ASSERT_TRUE(pty.Write("3;#5F4;"));
            ASSERT_TRUE(WaitForValues(reader, 2));
            EXPECT_EQ(Values(reader), (std::vector<double>{1, 4}));
            Router.Disconnect();
        }
    }
}

TEST_F(ComPortThreads, ChannelFilterAppliesInBothDirections)
{
    Port->FilterActive = true;
    Port->FilterMin = 60;
    Port->FilterMax = 70;
    Connect();

    // Received: broadcast channels always pass, filterable ones only inside 60..70.
    ASSERT_TRUE(Pty.Write("#30F1;#65F2;#80F3;#59F5;#71F6;#66F4;"));
    ASSERT_TRUE(WaitUntil([&] { return ChannelValue(66) == 4; }));
    EXPECT_EQ(ChannelValue(30), 1);
    EXPECT_EQ(ChannelValue(65), 2);
    EXPECT_EQ(ChannelValue(80), 0);
    EXPECT_EQ(ChannelValue(59), 0);
    EXPECT_EQ(ChannelValue(71), 0);

    // Sent: the same rule decides which frames go out.
    EXPECT_TRUE(Router.SendLocked(30, "#30F1;"));
    EXPECT_FALSE(Router.SendLocked(80, "#80F3;"));
    EXPECT_TRUE(Router.SendLocked(65, "#65F2;"));
    EXPECT_FALSE(Router.SendLocked(71, "#71F6;"));
    EXPECT_TRUE(Router.SendLocked(70, "#70F7;"));
    EXPECT_EQ(Pty.Read(1 << 20, 100ms), QByteArray("#30F1;#65F2;#70F7;"));
}

TEST_F(ComPortThreads, TerminalPortShowsEveryByteAndEveryFrame)
{
    AddInstrument(1, "#5");
    Port->ShowInTerminal = true;
    Connect();

    const QByteArray bytes = "x#5F1;\r\n#99F2;#7F";
    ASSERT_TRUE(Pty.Write(bytes));
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(Terminal.Lock);
        return Terminal.Chars.size() >= bytes.size() && Terminal.Frames.size() >= 2;
    }));
    Router.Disconnect();
    EXPECT_EQ(Terminal.Chars, bytes);
    // Delivered only where an instrument reads the channel; the unfinished frame is not listed.
    const std::vector<std::pair<std::string, bool>> frames{{"#5F1;", true}, {"#99F2;", false}};
    EXPECT_EQ(Terminal.Frames, frames);
}

} // namespace
