#include "uDevSimLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool MakeAddress(const QString &address, uint16_t port, sockaddr_in &out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return inet_pton(AF_INET, address.toLatin1().constData(), &out.sin_addr) == 1;
}

// Waits for input on fd; true when there is something to read (or an error to collect).
bool WaitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

std::unique_ptr<TUdpLink> TUdpLink::Open(const QString &localAddress, uint16_t localPort,
                                         const QString &remoteAddress, uint16_t remotePort,
                                         QString &error)
{
    sockaddr_in local{}, remote{};
    if (!MakeAddress(localAddress, localPort, local)) {
        error = QStringLiteral("not an IPv4 address: %1").arg(localAddress);
        return nullptr;
    }
    if (!MakeAddress(remoteAddress, remotePort, remote) || remotePort == 0) {
        error = QStringLiteral("not an IPv4 address and port: %1:%2")
                    .arg(remoteAddress)
                    .arg(remotePort);
        return nullptr;
    }
    std::unique_ptr<TUdpLink> link(new TUdpLink);
    link->FSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (link->FSocket < 0 ||
        bind(link->FSocket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        error = QStringLiteral("cannot bind %1:%2: %3")
                    .arg(localAddress)
                    .arg(localPort)
                    .arg(QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    getsockname(link->FSocket, reinterpret_cast<sockaddr *>(&bound), &len);
    link->FLocalAddress = localAddress;
    link->FLocalPort = ntohs(bound.sin_port);
    link->FRemoteAddress = remoteAddress;
    link->FRemotePort = remotePort;
    return link;
}

TUdpLink::~TUdpLink()
{
    if (FSocket >= 0)
        close(FSocket);
}

bool TUdpLink::Send(const QByteArray &frame)
{
    sockaddr_in remote{};
    MakeAddress(FRemoteAddress, FRemotePort, remote);
    // Not connected on purpose: an application that is not running yet produces no error here,
    // and frames from any sender are taken.
    const ssize_t n = sendto(FSocket, frame.constData(), size_t(frame.size()), 0,
                             reinterpret_cast<const sockaddr *>(&remote), sizeof remote);
    return n == frame.size();
}

int TUdpLink::Receive(int timeoutMs, const FrameSink &sink)
{
    if (!WaitReadable(FSocket, timeoutMs))
        return 0;
    int frames = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(FSocket, buffer, sizeof buffer, 0);
        if (n < 0)
            break; // drained, or an ICMP error left by an earlier send: both only end this pass
        // Each datagram is a closed source: a frame left open at its end is dropped.
        FAssembler.FeedBlock(buffer, size_t(n), [&](const char *f, size_t len, bool notify) {
            sink(QByteArray(f, qsizetype(len)), notify);
            ++frames;
        });
    }
    return frames;
}

QString TUdpLink::Description() const
{
    return QStringLiteral("UDP listening on %1:%2, sending to %3:%4")
        .arg(FLocalAddress)
        .arg(FLocalPort)
        .arg(FRemoteAddress)
        .arg(FRemotePort);
}

std::unique_ptr<TPtyLink> TPtyLink::Open(QString &error)
{
    std::unique_ptr<TPtyLink> link(new TPtyLink);
    char name[256] = {};
    if (openpty(&link->FMaster, &link->FSlave, name, nullptr, nullptr) != 0) {
        error = QStringLiteral("cannot create a pseudo-terminal: %1")
                    .arg(QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    // Raw, so that the terminal neither echoes the application's frames back to it nor changes
    // line ends; the application sets its own line settings when it opens the port.
    termios tio{};
    if (tcgetattr(link->FSlave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(link->FSlave, TCSANOW, &tio);
    }
    fcntl(link->FMaster, F_SETFL, fcntl(link->FMaster, F_GETFL) | O_NONBLOCK);
    fcntl(link->FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(link->FSlave, F_SETFD, FD_CLOEXEC);
    link->FPath = QString::fromLocal8Bit(name);
    return link;
}

TPtyLink::~TPtyLink()
{
    if (FSlave >= 0)
        close(FSlave);
    if (FMaster >= 0)
        close(FMaster);
}

bool TPtyLink::Send(const QByteArray &frame)
{
    ssize_t n = write(FMaster, frame.constData(), size_t(frame.size()));
    if (n < 0 && errno == EAGAIN) {
        // Nobody reads the port: throw the stale frames away so that the application starts with
        // current values when it opens the port.
        tcflush(FSlave, TCIFLUSH);
        n = write(FMaster, frame.constData(), size_t(frame.size()));
    }
    return n == frame.size();
}

int TPtyLink::Receive(int timeoutMs, const FrameSink &sink)
{
    if (!WaitReadable(FMaster, timeoutMs))
        return 0;
    int frames = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(FMaster, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        if (n <= 0)
            return frames > 0 ? frames : -1;
        for (ssize_t i = 0; i < n; ++i)
            FAssembler.Feed(buffer[i], [&](const char *f, size_t len, bool notify) {
                sink(QByteArray(f, qsizetype(len)), notify);
                ++frames;
            });
    }
    return frames;
}

QString TPtyLink::Description() const
{
    return QStringLiteral("serial device %1").arg(FPath);
}
