// The simulator on real links: UDP on 127.0.0.1 with a test socket as the application, and a
// pseudo-terminal opened the way a serial interface opens it. Every wait is bounded.

#include "uDevSim.h"
#include "uDevSimLink.h"
#include "uDevSimSignals.h"

#include <QTextStream>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Long enough for loopback traffic, yet short enough that a link that never answers fails the test
// instead of hanging it. Waits that only confirm silence use 50 to 100 ms instead.
constexpr auto Patience = std::chrono::seconds(2);

// Plays the application: a UDP socket on 127.0.0.1 with an ephemeral port.
class TAppSocket {
public:
    // Binding with sin_port left at zero lets the kernel choose a free port; getsockname then
    // reads that port back into Port, so each test gets its own address.
    TAppSocket()
    {
        Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
    }
    ~TAppSocket() { close(Fd); }

    void SendTo(uint16_t port, const QByteArray &data) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        sendto(Fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&a),
               sizeof a);
    }
    // Datagrams until `count` have arrived or `wait` has passed.
    std::vector<QByteArray> Receive(size_t count, Clock::duration wait) const
    {
        std::vector<QByteArray> out;
        // The deadline is fixed once, and the remaining time is recomputed on every pass, so the
        // total wait never exceeds `wait` however many datagrams arrive.
        const auto end = Clock::now() + wait;
        while (out.size() < count) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            pollfd p{Fd, POLLIN, 0};
            // Stops on timeout, on a poll error and when time is up, so the result may be shorter
            // than `count`; callers compare its size.
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0)
                break;
            char buf[2048];
            // Each recv takes exactly one datagram, so each entry of `out` is one datagram,
            // truncated to 2048 bytes if longer.
            const ssize_t n = recv(Fd, buf, sizeof buf, 0);
            if (n >= 0)
                out.emplace_back(buf, qsizetype(n));
        }
        return out;
    }

    int Fd = -1;
    uint16_t Port = 0;
};

// Local port 0 gives the device an ephemeral port, and the peer is the test socket. EXPECT is used
// because ASSERT cannot return a value here; callers ASSERT on the returned pointer.
std::unique_ptr<TUdpLink> OpenLink(const TAppSocket &app)
{
    QString error;
    auto link = TUdpLink::Open(QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"),
                               app.Port, error);
    EXPECT_TRUE(link) << error.toStdString();
    return link;
}

TEST(UdpLink, EachFrameOfARoundArrivesAsOneDatagram)
{
    TAppSocket app;
    auto link = OpenLink(app);
    ASSERT_TRUE(link);
    QString logText;
    QTextStream log(&logText);
    TDevSim sim(AnalyseProject(DemoProjectData()), TDevSimOptions{}, *link, log);
    for (int i = 0; i < 3; ++i)
        sim.SendRound();

    // Round 0: four numbers, the status text and the first console line; then four numbers each.
    const std::vector<QByteArray> got = app.Receive(14, Patience);
    ASSERT_EQ(got.size(), 14u);
    std::map<int, int> perChannel;
    for (const QByteArray &datagram : got) {
        const auto v = DecodeFrame(datagram); // the whole datagram is exactly one frame
        ASSERT_TRUE(v) << datagram.toStdString();
        ++perChannel[v->Channel];
    }
    // Numbers on 5, 6, 7 and 9 in all three rounds; the status text on 8 and the console line on 0
    // only once.
    EXPECT_EQ(perChannel, (std::map<int, int>{{0, 1}, {5, 3}, {6, 3}, {7, 3}, {8, 1}, {9, 3}}));
    EXPECT_TRUE(app.Receive(1, std::chrono::milliseconds(100)).empty());
}

TEST(UdpLink, FramesFromThePanelAreEchoedOrLogged)
{
    struct Row {
        const char *name;
        std::map<int, int> echo; // --echo pairs
        QByteArray datagram;     // what the panel sends
        std::vector<QByteArray> answers;
        const char *logged; // a line the log must hold
    } rows[] = {
        {"number to the default channel",
         {},
         "#10F12,5;",
         {"#110F12,5;"},
         "<- #10F12,5;  echo -> #110F12,5;"},
        {"point notation answered with comma",
         {},
         "#10F12.5;",
         {"#110F12,5;"},
         "echo -> #110F12,5;"},
        {"text", {}, "#11SSTART;", {"#111SSTART;"}, "echo -> #111SSTART;"},
        {"two frames in one datagram", {}, "#10F1;#11Sgo;", {"#110F1;", "#111Sgo;"}, "#111Sgo;"},
        {"explicit pair", {{10, 300}}, "#10F3;", {"#300F3;"}, "echo -> #300F3;"},
        {"explicit log only", {{10, EchoLogOnly}}, "#10F3;", {}, "<- #10F3;"},
        {"channel nobody writes", {}, "#12F1;", {}, "<- #12F1;"},
        {"frame cut off at the datagram end", {}, "#10F1", {}, ""},
        {"invalid number", {}, "#10Fx;", {}, "not a valid frame"},
    };
    const TProjectPlan plan = AnalyseProject(DemoProjectData());
    // Each row gets a new socket, link and simulator, so an answer left over from one row cannot
    // be received in the next.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TAppSocket app;
        auto link = OpenLink(app);
        ASSERT_TRUE(link);
        QString logText;
        QTextStream log(&logText);
        TDevSimOptions options;
        options.Echo = r.echo;
        TDevSim sim(plan, options, *link, log);

        app.SendTo(link->LocalPort(), r.datagram);
        // Frames the datagram should yield; none for a cut-off frame, which gets a short wait.
        const int expected = int(r.datagram.count(';'));
        int frames = 0;
        const auto wait = expected > 0 ? Patience : std::chrono::milliseconds(100);
        // The loop ends at the deadline or once every expected frame has been counted; with none
        // expected it polls the full 100 ms.
        for (auto end = Clock::now() + wait;
             Clock::now() < end && (expected == 0 || frames < expected);)
            frames += sim.Poll(20);
        EXPECT_EQ(frames, expected);
        // With no answers expected, Receive(0, ...) returns an empty vector at once.
        EXPECT_EQ(app.Receive(r.answers.size(), Patience), r.answers);
        EXPECT_TRUE(app.Receive(1, std::chrono::milliseconds(50)).empty())
            << "one answer per frame";
        EXPECT_TRUE(logText.contains(QString::fromLatin1(r.logged))) << logText.toStdString();
    }
}

TEST(PtyLink, SerialPortSeesRoundsAndGetsItsFrameEchoed)
{
    QString error;
    auto link = TPtyLink::Open(error);
    ASSERT_TRUE(link) << error.toStdString();
    ASSERT_TRUE(link->DevicePath().startsWith(QStringLiteral("/dev/")));

    // Opened the way a serial interface opens its device: O_NOCTTY keeps it from becoming the
    // controlling terminal, and O_NONBLOCK keeps read from blocking after poll.
    const int port =
        open(link->DevicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port, 0);
    termios tio{};
    tcgetattr(port, &tio);
    // Raw mode stops the terminal line discipline from buffering or translating bytes, so frames
    // pass through unchanged.
    cfmakeraw(&tio);
    tcsetattr(port, TCSANOW, &tio);

    // Reads the port the way the serial interface does: one stream, frames cut by the assembler.
    TFrameAssembler assembler;
    // The assembler outlives each call, so a frame split across reads or across calls is still
    // joined.
    auto readFrames = [&](size_t count) {
        std::vector<QByteArray> frames;
        const auto end = Clock::now() + Patience;
        while (frames.size() < count && Clock::now() < end) {
            pollfd p{port, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            char buf[512];
            const ssize_t n = read(port, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i)
                assembler.Feed(buf[i], [&](const char *f, size_t len, bool) {
                    frames.emplace_back(f, qsizetype(len));
                });
        }
        return frames;
    };

    QString logText;
    QTextStream log(&logText);
    TDevSim sim(AnalyseProject(DemoProjectData()), TDevSimOptions{}, *link, log);
    sim.SendRound();
    // Six frames, as in the first round over UDP: four numbers, the status text and a console
    // line.
    const std::vector<QByteArray> round = readFrames(6);
    ASSERT_EQ(round.size(), 6u);
    for (const QByteArray &f : round)
        EXPECT_TRUE(DecodeFrame(f)) << f.toStdString();

    // A frame that reaches the device in two pieces is still one frame.
    ASSERT_EQ(write(port, "#10F", 4), 4);
    // Polling between the two writes makes the device see the partial frame first, so it must keep
    // "#10F" until ";" arrives.
    sim.Poll(20);
    ASSERT_EQ(write(port, "7,25;", 5), 5);
    int frames = 0;
    for (auto end = Clock::now() + Patience; frames == 0 && Clock::now() < end;)
        frames += sim.Poll(20);
    EXPECT_EQ(frames, 1);
    // Default echo answers channel 10 on 110 with the comma mark: "#10F7,25;" comes back as
    // "#110F7,25;".
    EXPECT_EQ(readFrames(1), (std::vector<QByteArray>{"#110F7,25;"}));
    close(port);
}

} // namespace
