#pragma once
// Serial-line interface: opens one serial device with the configured line parameters, runs a
// reader thread that cuts frames out of the received bytes and hands them to the router, and
// writes outgoing frames on the sender's thread.

#include "uPorts.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <termios.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class TComThread;
class TPortThread;

class TComPort : public TNKPort {
public:
    TComPort();
    ~TComPort() override;   // disconnects first

    // Declares the "NKCOMPORT" project-file section; once at start-up.
    static void RegisterFileSection();

    // Comma-separated paths of the serial devices present ("/dev/ttyUSB0,/dev/ttyACM0"), for the
    // interface sheet. Legacy on-board UART slots are kept only when the hardware answers.
    static QString ListSerialDevices(const QString &sysRoot = QStringLiteral("/sys/class/tty/"),
                                     const QString &devRoot = QStringLiteral("/dev/"));

    // Raw line settings for the device, or nothing when the line cannot take them (a baud rate
    // without a termios constant, data bits outside 5..8, an unknown parity letter or stop-bit
    // code). Parity letters N, O, E, M (mark), S (space), in either case; stop-bit code 0 is one
    // stop bit, 1 (one and a half) and 2 both set CSTOPB, which the UART turns into 1.5 stop bits
    // with 5 data bits and into 2 otherwise.
    static std::optional<termios> LineSettings(int baudRate, int dataBits, QChar parity,
                                               int stopBits);

    // Opens and configures PortName, claims it exclusively; a failure leaves the port closed and
    // says why in LastError.
    void Connect() override;
    // Stops the reader, then closes the device. A frame still being collected is dropped.
    void Disconnect() override;
    void Start() override;
    // True while the router is not connected, or when the device vanished (unplugged adapter,
    // hung-up line) since the last Connect. Any thread.
    bool ConnectionLost() override;
    // Writes the whole frame; never overlaps a read of the reader thread. Nothing when closed.
    // Any thread.
    void WriteFrame(const QByteArray &frame) override;
    QString Description() const override;   // "COM5 | 115200"

    QString PortName = QStringLiteral("COM5");   // device path, normally from ListSerialDevices
    int BaudRate = 115200;
    int DataBits = 8;
    QChar Parity = QLatin1Char('N');             // N, O, E, M or S
    int StopBits = 0;                            // 0 one, 1 one and a half, 2 two

private:
    friend class TComThread;
    void ReadLoop(TPortThread &thread);   // body of the reader thread
    void Fail(const QString &why);

    std::unique_ptr<TComThread> Reader;   // exists between Connect and Disconnect; main thread
    std::mutex WriteLock;                 // one frame goes out whole before the next starts
    std::mutex IoLock;                    // Fd changes, read() and write() on it never overlap
    int Fd = -1;                          // written under both locks while the reader is stopped
    std::atomic<bool> Lost{false};        // the device went away under the reader or a writer
};
