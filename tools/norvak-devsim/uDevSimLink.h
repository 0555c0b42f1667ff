#pragma once
// The simulated device's end of the line: a UDP socket or a pseudo-terminal. Both cut the
// incoming bytes into frames with the application's own frame assembler.

#include "uFrame.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TDevSimLink {
public:
    using FrameSink = std::function<void(const QByteArray &frame, bool notify)>;

    virtual ~TDevSimLink() = default;
    // One frame out; false when it could not be written (nobody listening counts as written).
    virtual bool Send(const QByteArray &frame) = 0;
    // Waits at most timeoutMs for input, then hands every complete frame that arrived to sink.
    // Returns the number of frames, or -1 when the link is broken.
    virtual int Receive(int timeoutMs, const FrameSink &sink) = 0;
    virtual QString Description() const = 0;
};

// UDP/IPv4: bound to the device's address, every frame one datagram to the application.
class TUdpLink final : public TDevSimLink {
public:
    // Port 0 binds an ephemeral port (tests); LocalPort() tells which.
    static std::unique_ptr<TUdpLink> Open(const QString &localAddress, uint16_t localPort,
                                          const QString &remoteAddress, uint16_t remotePort,
                                          QString &error);
    ~TUdpLink() override;

    bool Send(const QByteArray &frame) override;
    int Receive(int timeoutMs, const FrameSink &sink) override;
    QString Description() const override;
    uint16_t LocalPort() const { return FLocalPort; }

private:
    TUdpLink() = default;
    int FSocket = -1;
    QString FLocalAddress, FRemoteAddress;
    uint16_t FLocalPort = 0, FRemotePort = 0;
    TFrameAssembler FAssembler;
};

// A pseudo-terminal: the application opens DevicePath() as its serial port. The simulator keeps
// the terminal side open itself so the path stays valid while the application reconnects.
class TPtyLink final : public TDevSimLink {
public:
    static std::unique_ptr<TPtyLink> Open(QString &error);
    ~TPtyLink() override;

    bool Send(const QByteArray &frame) override;
    int Receive(int timeoutMs, const FrameSink &sink) override;
    QString Description() const override;
    const QString &DevicePath() const { return FPath; }

private:
    TPtyLink() = default;
    int FMaster = -1;
    int FSlave = -1;
    QString FPath;
    TFrameAssembler FAssembler; // a serial line is one stream: frames may span reads
};
