// The UDP port without its reader running: opening and clashing, what it sends, its file section.
// A plain socket on 127.0.0.1 stands in for the device.

#include "router_fixture.h"
#include "uFileLoader.h"
#include "uUDPPort.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// A datagram socket bound to 127.0.0.1 on a port the system picks.
class TUdpPeer {
public:
    TUdpPeer()
    {
        // A datagram socket bound to port 0 gets a free port chosen by the system; getsockname
        // then reads that choice back, and ntohs turns it into the host-order number kept in Port.
        Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(0);
        bind(Fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
    }
    // The destructor closes the descriptor, and copying is deleted, so exactly one object closes
    // each socket.
    ~TUdpPeer() { close(Fd); }
    TUdpPeer(const TUdpPeer &) = delete;
    TUdpPeer &operator=(const TUdpPeer &) = delete;

    static sockaddr_in Loopback(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    // The next datagram and its source port, or nothing within the time.
    std::optional<QByteArray> Receive(int timeoutMs = 2000, int *fromPort = nullptr) const
    {
        // poll waits up to timeoutMs for a datagram, and anything but exactly one ready descriptor
        // (timeout or error) gives nullopt.
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return std::nullopt;
        // The 64 KiB buffer holds a whole UDP datagram, so recvfrom never cuts a frame short;
        // MSG_DONTWAIT keeps it from blocking if poll's readiness has gone.
        char buffer[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t got = recvfrom(Fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &len);
        if (got < 0)
            return std::nullopt;
        if (fromPort)
            *fromPort = ntohs(from.sin_port);
        return QByteArray(buffer, qsizetype(got));
    }

    int Fd = -1;
    int Port = 0;
};

// A port number that was free a moment ago.
int FreeUdpPort() { return TUdpPeer().Port; }

// Turns an errno value into its system message, matching the text after "address:port: " in a
// port's LastError, as the clash test compares.
QString SystemText(int error) { return QString::fromLocal8Bit(std::generic_category().message(error)); }

class UdpPortTest : public RouterFixture {
protected:
    void SetUp() override
    {
        // TNKPort::Ports() is one shared list, so a port left from another test would throw off
        // checks such as the two-port count when loading.
        ASSERT_TRUE(TNKPort::Ports().empty());
        RouterFixture::SetUp();
    }
    void TearDown() override
    {
        // The fixture is torn down first; destroying the UDP ports afterwards must remove every
        // one of them from the shared list.
        RouterFixture::TearDown();
        UdpPorts.clear();
        EXPECT_TRUE(TNKPort::Ports().empty());
    }
    // A port on 127.0.0.1 that talks to the device socket.
    TUDPPort *AddUdpPort(int localPort)
    {
        // Ports stay owned by UdpPorts; remote address and port point at Device, so whatever a
        // port sends can be read from Device.
        UdpPorts.push_back(std::make_unique<TUDPPort>());
        TUDPPort *p = UdpPorts.back().get();
        p->LocalAddress = QStringLiteral("127.0.0.1");
        p->LocalPort = QString::number(localPort);
        p->RemoteAddress = QStringLiteral("127.0.0.1");
        p->RemotePort = QString::number(Device.Port);
        return p;
    }

    TUdpPeer Device;
    std::vector<std::unique_ptr<TUDPPort>> UdpPorts;
};

TEST_F(UdpPortTest, NewPortDefaultsAndDescription)
{
    int announced = 0;
    // The callback is cleared before the checks so no later port creation calls a lambda that
    // holds a reference to the local counter.
    TNKPort::OnListChanged = [&] { ++announced; };
    auto port = std::make_unique<TUDPPort>();
    TNKPort::OnListChanged = nullptr;
    EXPECT_EQ(announced, 1);   // the interface sheet learns of the new port
    EXPECT_EQ(TNKPort::Ports(), std::vector<TNKPort *>{port.get()});
    EXPECT_EQ(port->LocalPort, QStringLiteral("15005"));
    EXPECT_EQ(port->RemotePort, QStringLiteral("15005"));
    EXPECT_NE(port->LocalAddress, port->RemoteAddress);
    EXPECT_FALSE(port->IsConnected);
    // Description reads "UDP ", the remote address, then " /" and the remote port; the local side
    // is not shown.
    EXPECT_EQ(port->Description(), QStringLiteral("UDP ") + port->RemoteAddress + " /15005");
    port->RemoteAddress = QStringLiteral("10.1.2.3");
    port->RemotePort = QStringLiteral("4711");
    EXPECT_EQ(port->Description(), QStringLiteral("UDP 10.1.2.3 /4711"));
}

TEST_F(UdpPortTest, ConnectOpensAndDisconnectFreesTheLocalPort)
{
    // The temporary peer closes at once, so this port number is free for the port to bind.
    const int local = FreeUdpPort();
    TUDPPort *port = AddUdpPort(local);
    port->LastError = QStringLiteral("left over from an earlier try");
    port->Connect();
    ASSERT_TRUE(port->IsConnected);
    EXPECT_TRUE(port->LastError.isEmpty());
    port->Connect();   // already open: nothing happens
    EXPECT_TRUE(port->IsConnected);

    // While open the local port is taken; after Disconnect anyone may bind it again.
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = TUdpPeer::Loopback(local);
    // The probe bind must fail while the port holds the local port, and the same probe socket must
    // then bind once Disconnect has released it.
    EXPECT_NE(bind(probe, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    port->Disconnect();
    EXPECT_FALSE(port->IsConnected);
    EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    close(probe);
}

TEST_F(UdpPortTest, SecondPortOnTheSameLocalPortFailsAndSaysWhy)
{
    struct Row {
        const char *name;
        const char *secondAddress;
    };
    const Row rows[] = {
        {"same address", "127.0.0.1"},
        {"any address", "0.0.0.0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int local = FreeUdpPort();
        TUDPPort *first = AddUdpPort(local);
        TUDPPort *second = AddUdpPort(local);
        second->LocalAddress = QString::fromLatin1(row.secondAddress);
        first->Connect();
        ASSERT_TRUE(first->IsConnected);
        second->Connect();
        EXPECT_FALSE(second->IsConnected);
        EXPECT_EQ(second->LastError, QStringLiteral("%1:%2: %3")
                                         .arg(QString::fromLatin1(row.secondAddress))
                                         .arg(local)
                                         .arg(SystemText(EADDRINUSE)));
        EXPECT_TRUE(first->IsConnected);

        // Once the first has let go, the second opens and forgets the failure.
        first->Disconnect();
        second->Connect();
        EXPECT_TRUE(second->IsConnected);
        EXPECT_TRUE(second->LastError.isEmpty());
        // Clearing the ports closes their sockets and empties the port list, so each row starts
        // from a clean list.
        UdpPorts.clear();
    }
}

TEST_F(UdpPortTest, ClashingPortsKeepTheRouterDisconnectedAndAllClosed)
{
    const int local = FreeUdpPort();
    TUDPPort *first = AddUdpPort(local);
    TUDPPort *second = AddUdpPort(local);
    // Router.Connect opens every port, and because the second fails, the router reports not
    // connected and the first port is closed again.
    Router.Connect();
    EXPECT_FALSE(Router.IsConnected());
    EXPECT_FALSE(first->IsConnected);
    EXPECT_FALSE(second->IsConnected);
    EXPECT_TRUE(first->LastError.isEmpty());
    EXPECT_FALSE(second->LastError.isEmpty());
    // ConnectAll closed the first port again: its local port is free.
    TUDPPort *third = AddUdpPort(local);
    third->Connect();
    EXPECT_TRUE(third->IsConnected);
}

TEST_F(UdpPortTest, InvalidPortTextsLeaveThePortClosed)
{
    struct Row {
        const char *name;
        const char *localPort;
        const char *remotePort;
    };
    // A local port of "0" is valid, because the system picks the port, so in the last two rows the
    // failure can only come from the remote port text.
    const Row rows[] = {
        {"local port too large", "65536", "15005"},
        {"local port negative", "-1", "15005"},
        {"local port not a number", "15x", "15005"},
        {"remote port empty", "0", ""},
        {"remote port not a number", "0", "abc"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TUDPPort *port = AddUdpPort(0);
        port->LocalPort = QString::fromLatin1(row.localPort);
        port->RemotePort = QString::fromLatin1(row.remotePort);
        port->Connect();
        EXPECT_FALSE(port->IsConnected);
        EXPECT_FALSE(port->LastError.isEmpty());
        port->WriteFrame("#5F1;");   // a closed port sends nothing, and does not crash
        port->Disconnect();
        UdpPorts.clear();
    }
    // Across all rows, including the WriteFrame calls, no datagram reached the device within 50
    // ms.
    EXPECT_FALSE(Device.Receive(50).has_value());
}

TEST_F(UdpPortTest, EveryFrameIsOneDatagramHoldingExactlyTheFrame)
{
    const int local = FreeUdpPort();
    TUDPPort *port = AddUdpPort(local);
    port->Connect();
    ASSERT_TRUE(port->IsConnected);
    // The longest frame is "#999S" (5 characters) plus 249 'x' plus ';' for 255 in all.
    const QByteArray frames[] = {
        "#5F12,3;",
        "#5STest;#6F1;",                        // a text holding frame characters goes unchanged
        "#999S" + QByteArray(249, 'x') + ";",   // the longest frame, 255 characters
        "#7S\r\n\x01;",
    };
    for (const QByteArray &frame : frames)
        port->WriteFrame(frame);
    // Each Receive takes a single datagram, so matching it to its frame proves one datagram per
    // frame in send order; the source port must be the configured local port.
    for (const QByteArray &frame : frames) {
        int from = 0;
        const auto got = Device.Receive(2000, &from);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, frame);
        EXPECT_EQ(from, local);
    }
    EXPECT_FALSE(Device.Receive(50).has_value());
}

TEST_F(UdpPortTest, ClosedPortSendsNothing)
{
    TUDPPort *port = AddUdpPort(FreeUdpPort());
    // Of three writes, only the one made while the port is open may reach the device.
    port->WriteFrame("#5F1;");   // never opened
    port->Connect();
    ASSERT_TRUE(port->IsConnected);
    port->Disconnect();
    port->WriteFrame("#5F2;");   // closed again
    port->Connect();
    ASSERT_TRUE(port->IsConnected);
    port->WriteFrame("#5F3;");
    const auto got = Device.Receive();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, QByteArray("#5F3;"));
    EXPECT_FALSE(Device.Receive(50).has_value());
}

// A frame sent while the device was away comes back as a refusal, which the kernel reports on
// the next send; that next frame must still go out once the device is back.
TEST_F(UdpPortTest, FrameAfterARefusedOneStillArrives)
{
    const int local = FreeUdpPort();
    int devicePort = 0;
    {
        // The peer is bound and closed in this block, leaving a port number on which nobody
        // listens.
        TUdpPeer gone;
        devicePort = gone.Port;
    }
    UdpPorts.push_back(std::make_unique<TUDPPort>());
    TUDPPort *port = UdpPorts.back().get();
    port->LocalAddress = port->RemoteAddress = QStringLiteral("127.0.0.1");
    port->LocalPort = QString::number(local);
    port->RemotePort = QString::number(devicePort);
    port->Connect();
    ASSERT_TRUE(port->IsConnected);
    port->WriteFrame("#5F1;");   // nobody listens: refused
    // The pause gives the refusal time to come back and wait on the socket before the device
    // appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // A socket bound to the same port now plays the device that came back.
    const int back = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = TUdpPeer::Loopback(devicePort);
    ASSERT_EQ(bind(back, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    port->WriteFrame("#5F2;");
    pollfd p{back, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    char buffer[64];
    const ssize_t got = recv(back, buffer, sizeof buffer, 0);
    // std::max clamps a failed recv (-1) to 0 so QByteArray never gets a negative size.
    EXPECT_EQ(QByteArray(buffer, qsizetype(std::max<ssize_t>(got, 0))), QByteArray("#5F2;"));
    close(back);
}

TEST_F(UdpPortTest, SectionSavesAndLoadsEveryKey)
{
    TFLRegistryScope registry;
    // The section is registered before the port is made, because the port looks it up when it is
    // constructed.
    TUDPPort::RegisterFileSection();
    auto port = std::make_unique<TUDPPort>();
    ASSERT_NE(port->FileSet, nullptr);   // found by name when the port was made
    EXPECT_EQ(port->FileSet->Name(), QStringLiteral("NKUDPPORT"));
    port->LocalAddress = QStringLiteral("127.0.0.1");
    port->LocalPort = QStringLiteral("15100");
    port->RemoteAddress = QStringLiteral("10.0.0.7");
    port->RemotePort = QStringLiteral("16000");
    port->FilterActive = true;
    port->FilterMin = 60;
    port->FilterMax = 70;

    // The keys map as ip/port to local address and port and clientIp/clientPort to remote ones;
    // filterBounds stores FilterMin as x and FilterMax as y.
    const QByteArray text = SaveProjectData({{port->FileSet, port.get()}});
    EXPECT_EQ(text, QByteArray("NKUDPPORT\n"
                               "ip \"127.0.0.1\"\n"
                               "port \"15100\"\n"
                               "clientIp \"10.0.0.7\"\n"
                               "clientPort \"16000\"\n"
                               "filterActive true\n"
                               "filterBounds x=60 y=70\n"));

    // Loading makes a new port at the end of the port list, which then owns it.
    LoadProjectData(text);
    ASSERT_EQ(TNKPort::Ports().size(), 2u);
    // Taking the loaded port into a unique_ptr makes this test destroy it, so TearDown finds the
    // list empty; dynamic_cast gives null if it is not a UDP port.
    std::unique_ptr<TUDPPort> loaded(dynamic_cast<TUDPPort *>(TNKPort::Ports().back()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->LocalAddress, port->LocalAddress);
    EXPECT_EQ(loaded->LocalPort, port->LocalPort);
    EXPECT_EQ(loaded->RemoteAddress, port->RemoteAddress);
    EXPECT_EQ(loaded->RemotePort, port->RemotePort);
    EXPECT_TRUE(loaded->FilterActive);
    EXPECT_EQ(loaded->FilterMin, 60);
    EXPECT_EQ(loaded->FilterMax, 70);
    // Saving the loaded port gives back the same text, so the round trip loses no key.
    EXPECT_EQ(SaveProjectData({{loaded->FileSet, loaded.get()}}), text);
}

TEST_F(UdpPortTest, LocalAddressListHoldsDistinctIPv4Addresses)
{
    char host[256] = {};
    // The buffer is zeroed and gethostname gets one byte less, so the name always ends in a
    // terminating NUL.
    gethostname(host, sizeof host - 1);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    // Without an IPv4 address for the host name the list cannot be checked, so the test is skipped
    // instead of failing.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0)
        GTEST_SKIP() << "the host name " << host << " does not resolve here";
    freeaddrinfo(found);

    const QStringList list = TUDPPort::ListLocalAddresses();
    ASSERT_FALSE(list.isEmpty());
    for (const QString &address : list) {
        SCOPED_TRACE(address.toStdString());
        in_addr parsed{};
        // inet_pton returns 1 only for a valid dotted IPv4 address, and a count of 1 shows no
        // address appears twice.
        EXPECT_EQ(inet_pton(AF_INET, address.toLatin1().constData(), &parsed), 1);
        EXPECT_EQ(list.count(address), 1);
    }
}

} // namespace
