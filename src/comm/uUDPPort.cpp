#include "uUDPPort.h"

#include "uFrame.h"
#include "uNumberText.h"
#include "uPortThread.h"
#include "uResStrings.h"
#include "uTerminal.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

namespace {
constexpr int ReceiveTimeoutMs = 10;   // one receive call waits at most this long
constexpr int IdlePauseMs = 10;        // pause after a time-out or a receive error
constexpr size_t MaxDatagram = 65536;  // larger than any IPv4 UDP payload, so none is cut

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

QString Endpoint(const QString &address, const QString &port)
{
    return address + QLatin1Char(':') + port;
}

// Address text (dotted quad or a host name) and decimal port text to a socket address.
bool Resolve(const QString &address, const QString &port, sockaddr_in &out, QString &why)
{
    int32_t number = 0;
    if (!StrToIntCheck(QStringView(port).trimmed(), number) || number < 0 || number > 65535) {
        why = ResStr("uudpport.sbadport", "Ungültige Portnummer") + QStringLiteral(": \"") + port
              + QLatin1Char('"');
        return false;
    }
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(number));
    const QByteArray host = address.trimmed().toUtf8();
    if (inet_pton(AF_INET, host.constData(), &out.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int rc = getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        why = QStringLiteral("\"") + address + QStringLiteral("\": ")
              + QString::fromLocal8Bit(gai_strerror(rc));
        return false;
    }
    out.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// A device may send in bursts faster than the reader hands frames to the router; the queue in
// the kernel absorbs them instead of dropping datagrams. The kernel caps the request at its
// maximum anyway; asking for exactly that keeps the intent plain.
void RequestLargeReceiveBuffer(int fd)
{
    int wanted = 8 << 20;
    QFile limit(QStringLiteral("/proc/sys/net/core/rmem_max"));
    if (limit.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int max = limit.readAll().trimmed().toInt(&ok);
        if (ok && max > 0)
            wanted = max;
    }
    int current = 0;
    socklen_t len = sizeof current;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &current, &len) == 0 && current >= wanted)
        return;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
}

TFLSet *RegisteredSection()
{
    // Looked up rather than remembered: a test registry scope frees its sets when it ends.
    for (const auto &set : TFLSet::Registered())
        if (set->Name() == QLatin1String("NKUDPPORT"))
            return set.get();
    return nullptr;
}
} // namespace

// The open socket of a port. The reader and any sending thread share it; the lock keeps a send
// from overlapping a receive call, and tells senders whether the port is open.
struct TUDPSocket {
    std::mutex Lock;    // guards Fd and Peer for senders, and is held around every recv and send
    int Fd = -1;        // -1 while the port is closed
    sockaddr_in Peer{};
};

// Reads datagrams until stopped and hands the frames in them to the router. The socket stays open
// until the thread has ended, so its descriptor can never be reused under a running receive.
class TUDPThread : public TPortThread {
public:
    TUDPThread(TUDPPort &port, TUDPSocket &socket)
        : TPortThread([this](TPortThread &self) { Run(self); }), Port(port), Socket(socket),
          Fd(socket.Fd)
    {
    }

    TTerminal *Router = nullptr;   // set before the thread starts
    // Stored last by the body and read after Stop(): the join inside Qt is invisible to
    // ThreadSanitizer, this pair makes the end of the body visible to it.
    std::atomic<bool> Ended{false};

private:
    void Run(TPortThread &self);
    void Scan(const char *data, size_t size, TFrameAssembler &assembler);

    TUDPPort &Port;
    TUDPSocket &Socket;
    const int Fd;
};

void TUDPThread::Run(TPortThread &self)
{
    TFrameAssembler assembler;
    std::vector<char> buffer(MaxDatagram);
    while (!self.Stopping()) {
        // Waiting happens outside the lock, so a sender never waits for a quiet line; only the
        // receive call itself is exclusive.
        pollfd wait{Fd, POLLIN, 0};
        if (poll(&wait, 1, ReceiveTimeoutMs) <= 0) {
            QThread::msleep(IdlePauseMs);
            continue;
        }
        // Take every queued datagram before waiting again.
        while (!self.Stopping()) {
            ssize_t got;
            int error;
            {
                std::lock_guard<std::mutex> guard(Socket.Lock);
                got = recv(Fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                error = errno;
            }
            if (got < 0) {
                // A refused earlier send (the peer was not listening) shows up here; like any
                // receive error it is treated as a time-out.
                if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR)
                    QThread::msleep(IdlePauseMs);
                break;
            }
            Scan(buffer.data(), size_t(got), assembler);
        }
    }
    Ended.store(true, std::memory_order_release);
}

void TUDPThread::Scan(const char *data, size_t size, TFrameAssembler &assembler)
{
    TRouterView *view = Router && Port.ShowInTerminal ? &Router->GetView() : nullptr;
    if (view)
        view->TerminalChars(data, size);
    // Each datagram is a closed source: a frame still open at its end is dropped, and a '#' at
    // its start opens a normal frame.
    assembler.FeedBlock(data, size, [&](const char *frame, size_t length, bool notify) {
        const std::string_view text(frame, length);
        const bool delivered = Router && Router->ProcessCommand(text, &Port, notify);
        if (view)
            view->TerminalFrame(text, delivered);
    });
    if (view)
        view->TerminalChars("|", 1);   // datagram separator
}

TUDPPort::TUDPPort() : Socket(std::make_unique<TUDPSocket>())
{
    FileSet = RegisteredSection();
    // The base cannot announce the port: while it runs, the port is not yet a UDP port.
    if (OnListChanged)
        OnListChanged();
}

TUDPPort::~TUDPPort() { Disconnect(); }

void TUDPPort::RegisterFileSection()
{
    auto section = TFLBuilder<TUDPPort>::Register(QStringLiteral("NKUDPPORT"),
                                                  [] { return new TUDPPort; });   // owned by the port list
    section.String(QStringLiteral("ip"), &TUDPPort::LocalAddress)
        .String(QStringLiteral("port"), &TUDPPort::LocalPort)
        .String(QStringLiteral("clientIp"), &TUDPPort::RemoteAddress)
        .String(QStringLiteral("clientPort"), &TUDPPort::RemotePort);
    DeclareFilterKeys(section);
}

QStringList TUDPPort::ListLocalAddresses()
{
    QStringList list;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return list;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0)
        return list;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            const QString address = QString::fromLatin1(text);
            if (!list.contains(address))
                list << address;
        }
    }
    freeaddrinfo(found);
    return list;
}

void TUDPPort::Connect()
{
    if (IsConnected)
        return;
    LastError.clear();
    sockaddr_in local{}, remote{};
    int fd = -1;
    if (!Resolve(LocalAddress, LocalPort, local, LastError)
        || !Resolve(RemoteAddress, RemotePort, remote, LastError)) {
        // LastError says which text is wrong
    } else if ((fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) < 0) {
        LastError = SystemError(errno);
    } else {
        RequestLargeReceiveBuffer(fd);
        // No address reuse: a second port on the same local address and port must fail here
        // rather than share, and perhaps steal, the first one's datagrams.
        QString failed;
        if (bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
            failed = Endpoint(LocalAddress, LocalPort);
        // Connecting fixes the peer for sending, and makes the kernel drop datagrams from any
        // other address or port before they reach the reader.
        else if (::connect(fd, reinterpret_cast<const sockaddr *>(&remote), sizeof remote) != 0)
            failed = Endpoint(RemoteAddress, RemotePort);
        if (!failed.isEmpty()) {
            LastError = failed + QStringLiteral(": ") + SystemError(errno);
            close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        {
            std::lock_guard<std::mutex> guard(Socket->Lock);
            Socket->Fd = fd;
            Socket->Peer = remote;
        }
        Reader = std::make_unique<TUDPThread>(*this, *Socket);   // started by Start
        IsConnected = true;
    }
    TNKPort::Connect();
}

void TUDPPort::Disconnect()
{
    if (!Reader)
        return;
    int fd;
    {
        std::lock_guard<std::mutex> guard(Socket->Lock);
        fd = Socket->Fd;
        Socket->Fd = -1;   // senders find the port closed from here on
    }
    IsConnected = false;
    Reader->Stop();        // within one receive time-out and one pause
    (void)Reader->Ended.load(std::memory_order_acquire);
    Reader.reset();
    close(fd);
}

void TUDPPort::Start()
{
    if (Reader && !Reader->isRunning()) {
        Reader->Router = TTerminal::Instance();
        Reader->start();
    }
}

void TUDPPort::WriteFrame(const QByteArray &frame)
{
    std::lock_guard<std::mutex> guard(Socket->Lock);
    const int fd = Socket->Fd;
    if (fd < 0)
        return;
    // Fix the peer again; should that fail, the send is still tried. Errors are not reported.
    ::connect(fd, reinterpret_cast<const sockaddr *>(&Socket->Peer), sizeof Socket->Peer);
    if (send(fd, frame.constData(), size_t(frame.size()), 0) < 0 && errno == ECONNREFUSED) {
        // The refusal belonged to an earlier datagram (the peer was not listening then) and was
        // only reported now, in place of this one; the peer may be back, so send once more.
        send(fd, frame.constData(), size_t(frame.size()), 0);
    }
}

QString TUDPPort::Description() const
{
    return QStringLiteral("UDP ") + RemoteAddress + QStringLiteral(" /") + RemotePort;
}
