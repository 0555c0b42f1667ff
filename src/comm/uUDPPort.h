#pragma once
// UDP/IPv4 interface: binds a local address and port, fixes one peer, cuts frames out of every
// datagram in its reader thread and sends every outgoing frame as one datagram to the peer.

#include "uPorts.h"

#include <QString>
#include <QStringList>

#include <memory>

class TUDPThread;
struct TUDPSocket;

class TUDPPort : public TNKPort {
public:
    TUDPPort();
    ~TUDPPort() override;   // disconnects first

    // Declares the "NKUDPPORT" project-file section; once at start-up.
    static void RegisterFileSection();
    // Every IPv4 address the machine's own host name resolves to, for the interface sheet.
    static QStringList ListLocalAddresses();

    // Binds LocalAddress:LocalPort and connects to RemoteAddress:RemotePort, so that the kernel
    // hands this socket only datagrams from the peer. A failure leaves the port closed and says
    // why in LastError.
    void Connect() override;
    void Disconnect() override;
    void Start() override;
    // One datagram holding exactly the frame; nothing when the port is closed. Any thread.
    void WriteFrame(const QByteArray &frame) override;
    QString Description() const override;

    QString LocalAddress = QStringLiteral("192.168.1.100");    // address the socket is bound to
    QString LocalPort = QStringLiteral("15005");               // decimal
    QString RemoteAddress = QStringLiteral("192.168.1.101");   // destination of sent datagrams
    QString RemotePort = QStringLiteral("15005");              // decimal
    std::unique_ptr<TUDPThread> Reader;   // exists between Connect and Disconnect; main thread

private:
    // The socket shared by the reader and the senders; lives as long as the port.
    std::unique_ptr<TUDPSocket> Socket;
};
