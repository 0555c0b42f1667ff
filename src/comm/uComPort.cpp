#include "uComPort.h"

#include "uFileLoader.h"
#include "uFrame.h"
#include "uPortThread.h"
#include "uResStrings.h"
#include "uTerminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

Q_LOGGING_CATEGORY(lcComPort, "norvak.comport", QtInfoMsg)

namespace {

const QString kSectionName = QStringLiteral("NKCOMPORT");

constexpr int kPollMs = 10;               // a stop request, a lost or a full line is seen this soon
constexpr size_t kReadChunk = 4096;       // the line discipline's own buffer size
constexpr auto kWriteTimeout = std::chrono::milliseconds(500);   // a stalled line drops the rest
constexpr int kSettleMs = 100;            // boards that reset when the line opens need a moment

struct TBaud {
    int Rate;
    speed_t Code;
};
constexpr TBaud kBauds[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},
    {150, B150},       {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},     {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The flags that decide what goes over the wire; a driver that cannot do them clears them.
constexpr tcflag_t kFramingFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// The device is gone: a USB adapter unplugged, a line hung up, the other end of a pty closed.
bool IsLostError(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EBADF; }

QString ErrorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// A pseudo-terminal (a device simulator, a virtual null modem) has no wire: its driver always
// reports 8 data bits without parity, whatever was asked, and passes every byte anyway.
bool IsPseudoTerminal(int fd)
{
    struct stat st{};
    constexpr unsigned kPtySlaveMajorFirst = 136;   // UNIX98_PTY_SLAVE_MAJOR
    constexpr unsigned kPtySlaveMajors = 8;         // UNIX98_PTY_MAJOR_COUNT
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned m = major(st.st_rdev);
    return m >= kPtySlaveMajorFirst && m < kPtySlaveMajorFirst + kPtySlaveMajors;
}

// A legacy UART driver registers slots whether or not a chip sits behind them; only a slot whose
// hardware reports a port type is real.
bool LegacyUartPresent(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    const bool present = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return present;
}

} // namespace

// The reader thread of one serial port; the device itself belongs to the port, which writers
// reach on their own threads.
class TComThread : public TPortThread {
public:
    explicit TComThread(TComPort &port)
        : TPortThread([this, p = &port](TPortThread &self) {
              p->ReadLoop(self);
              Finished.store(true, std::memory_order_release);
          })
    {
    }
    ~TComThread() override
    {
        Stop();
        // QThread::wait() synchronises inside Qt, where ThreadSanitizer cannot see it; this
        // acquire makes the end of the body visibly happen before the object is freed.
        (void)Finished.load(std::memory_order_acquire);
    }

private:
    std::atomic<bool> Finished{false};
};

TComPort::TComPort()
{
    // Looked up on every construction: a test scope may have replaced the registry.
    for (const auto &set : TFLSet::Registered()) {
        if (set->Name() == kSectionName) {
            FileSet = set.get();
            break;
        }
    }
    // The base cannot announce the port: while it runs, the port is not yet a serial port.
    if (OnListChanged)
        OnListChanged();
}

TComPort::~TComPort() { Disconnect(); }

void TComPort::RegisterFileSection()
{
    auto section = TFLBuilder<TComPort>::Register(kSectionName, [] { return new TComPort(); });
    section.String(QStringLiteral("port"), &TComPort::PortName)
        .Integer(QStringLiteral("baudrate"), &TComPort::BaudRate)
        .Integer(QStringLiteral("databit"), &TComPort::DataBits)
        .String(
            QStringLiteral("parity"), [](const TComPort &p) { return QString(p.Parity); },
            [](TComPort &p, const QString &text) {
                if (!text.isEmpty())
                    p.Parity = text.front();
            })
        .Integer(QStringLiteral("stopbit"), &TComPort::StopBits);
    DeclareFilterKeys(section);
}

QString TComPort::ListSerialDevices(const QString &sysRoot, const QString &devRoot)
{
    const QDir root(sysRoot);
    const QStringList names = root.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    QStringList devices;
    for (const QString &name : names) {
        const QString entry = root.filePath(name);
        if (!QFileInfo::exists(entry + QStringLiteral("/device")))
            continue;   // virtual terminals, the console, pseudo-terminals
        const QString driver =
            QFileInfo(QFileInfo(entry + QStringLiteral("/device/driver")).symLinkTarget())
                .fileName();
        const QString device = devRoot + name;
        if (driver == QLatin1String("serial8250") && !LegacyUartPresent(device))
            continue;
        devices << device;
    }
    return devices.join(QLatin1Char(','));
}

std::optional<termios> TComPort::LineSettings(int baudRate, int dataBits, QChar parity,
                                              int stopBits)
{
    speed_t speed = 0;
    bool known = false;
    for (const TBaud &b : kBauds) {
        if (b.Rate == baudRate) {
            speed = b.Code;
            known = true;
            break;
        }
    }
    if (!known)
        return std::nullopt;

    tcflag_t size = 0;
    switch (dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return std::nullopt;
    }

    tcflag_t parityFlags = 0;
    switch (parity.toUpper().unicode()) {
    case 'N': break;
    case 'O': parityFlags = PARENB | PARODD; break;
    case 'E': parityFlags = PARENB; break;
    // With CMSPAR the parity bit is constant: PARODD selects 1 (mark), otherwise 0 (space).
    case 'M': parityFlags = PARENB | CMSPAR | PARODD; break;
    case 'S': parityFlags = PARENB | CMSPAR; break;
    default: return std::nullopt;
    }

    tcflag_t stopFlags = 0;
    switch (stopBits) {
    case 0: break;
    case 1:
    case 2: stopFlags = CSTOPB; break;
    default: return std::nullopt;
    }

    termios tio{};
    cfmakeraw(&tio);
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~(kFramingFlags | CRTSCTS);
    tio.c_cflag |= size | parityFlags | stopFlags | CREAD | CLOCAL;
    // The descriptor is non-blocking and poll() does the waiting; with VMIN 1 a read on an empty
    // line fails with EAGAIN instead of returning 0, so 0 keeps meaning "hung up".
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tio;
}

void TComPort::Fail(const QString &why)
{
    LastError = why;
    qCDebug(lcComPort).noquote() << "Connect" << PortName << "failed:" << why;
}

void TComPort::Connect()
{
    if (IsConnected)
        return;
    Lost.store(false);
    const std::optional<termios> tio = LineSettings(BaudRate, DataBits, Parity, StopBits);
    const QString unsupported =
        ResStr("ucomport.sunsupported", "Einstellungen vom Gerät nicht unterstützt");
    int fd = -1;
    if (!tio) {
        Fail(unsupported);
    } else if ((fd = ::open(QFile::encodeName(PortName).constData(),
                            O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        Fail(ErrorText(errno));
    } else if (::tcsetattr(fd, TCSANOW, &*tio) != 0) {
        Fail(ErrorText(errno));
    } else {
        // tcsetattr succeeds when any part applied; a driver that cannot do a parity, size or
        // stop-bit setting clears it, and the line would then talk a different format.
        termios applied{};
        if (::tcgetattr(fd, &applied) != 0)
            Fail(ErrorText(errno));
        else if (!IsPseudoTerminal(fd) &&
                 (applied.c_cflag & kFramingFlags) != (tio->c_cflag & kFramingFlags))
            Fail(unsupported);
        else if (::ioctl(fd, TIOCEXCL) != 0)   // a second program would steal bytes
            Fail(ErrorText(errno));
        else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            {
                std::scoped_lock guard(WriteLock, IoLock);
                Fd = fd;
            }
            fd = -1;
            Reader = std::make_unique<TComThread>(*this);
            IsConnected = true;
            LastError.clear();
            qCDebug(lcComPort).noquote() << "Connected" << Description();
        }
    }
    if (fd >= 0)
        ::close(fd);
    TNKPort::Connect();
}

void TComPort::Disconnect()
{
    // The reader stops first, so its poll() never sees the descriptor closed or reused.
    if (Reader) {
        Reader->Stop();
        Reader.reset();
    }
    {
        std::scoped_lock guard(WriteLock, IoLock);
        if (Fd >= 0) {
            ::ioctl(Fd, TIOCNXCL);
            ::close(Fd);
            Fd = -1;
        }
    }
    IsConnected = false;
}

void TComPort::Start()
{
    if (Reader && !Reader->isRunning() && !Reader->isFinished())
        Reader->start();
}

bool TComPort::ConnectionLost()
{
    const TTerminal *router = TTerminal::Instance();
    if (!router || !router->IsConnected())
        return true;
    return Lost.load();
}

void TComPort::WriteFrame(const QByteArray &frame)
{
    std::lock_guard<std::mutex> writer(WriteLock);
    const char *data = frame.constData();
    size_t left = size_t(frame.size());
    const auto deadline = std::chrono::steady_clock::now() + kWriteTimeout;
    while (left > 0) {
        ssize_t written;
        int err;
        {
            std::lock_guard<std::mutex> io(IoLock);
            if (Fd < 0)
                return;
            written = ::write(Fd, data, left);
            err = written < 0 ? errno : 0;
        }
        if (written > 0) {
            data += written;
            left -= size_t(written);
            continue;
        }
        if (written < 0 && err == EINTR)
            continue;
        if (written < 0 && err == EAGAIN) {
            if (std::chrono::steady_clock::now() >= deadline) {
                qCDebug(lcComPort) << "Write stalled," << left << "bytes dropped";
                return;
            }
            // Fd cannot change while this writer holds WriteLock.
            pollfd p{Fd, POLLOUT, 0};
            ::poll(&p, 1, kPollMs);
            continue;
        }
        if (written < 0 && IsLostError(err))
            Lost.store(true);
        qCDebug(lcComPort).noquote() << "Write failed:" << ErrorText(err);
        return;
    }
}

QString TComPort::Description() const
{
    return PortName + QStringLiteral(" | ") + QString::number(BaudRate);
}

void TComPort::ReadLoop(TPortThread &thread)
{
    TTerminal *router = TTerminal::Instance();
    // A fresh assembler per connection: the character before the first '#' counts as a blank, and
    // a frame cut off by an error, a lost device or a stop is never completed. Only frames whose
    // ';' really arrived reach the router.
    TFrameAssembler assembler;
    TRouterView *view = nullptr;   // the terminal view while this is the terminal port
    auto sink = [&](const char *frame, size_t size, bool notify) {
        const std::string_view text(frame, size);
        const bool delivered = router && router->ProcessCommand(text, this, notify);
        if (view)
            view->TerminalFrame(text, delivered);
    };
    char buffer[kReadChunk];
    qCDebug(lcComPort) << "Thread started";
    while (!thread.Stopping()) {
        pollfd p{Fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        const bool hungUp = ready < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        ssize_t got;
        int err;
        {
            std::lock_guard<std::mutex> io(IoLock);
            got = ::read(Fd, buffer, sizeof buffer);
            err = got < 0 ? errno : 0;
        }
        if (got > 0) {
            // The terminal port can be chosen while connected, so it is asked for every chunk.
            view = router && ShowInTerminal ? &router->GetView() : nullptr;
            if (view)
                view->TerminalChars(buffer, size_t(got));
            // Frames are processed outside IoLock: a notification may send through this port.
            for (ssize_t i = 0; i < got; ++i)
                assembler.Feed(buffer[i], sink);
            continue;
        }
        // A hung-up line still delivers what it buffered; it is gone once a read comes back empty.
        if ((got < 0 && IsLostError(err)) || (hungUp && (got == 0 || err == EAGAIN))) {
            Lost.store(true);
            qCDebug(lcComPort).noquote()
                << "Device lost:" << (got < 0 ? ErrorText(err) : QStringLiteral("hang-up"));
            break;
        }
        if (got == 0 || err == EAGAIN || err == EINTR)
            continue;
        // Any other read error: what was collected may miss bytes, so it is dropped.
        qCDebug(lcComPort).noquote() << "Read failed:" << ErrorText(err);
        assembler.Reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    qCDebug(lcComPort) << "Thread ended";
}
