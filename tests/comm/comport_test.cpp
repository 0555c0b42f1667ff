// The serial port without its reader running: line settings, the device list, the project-file
// section, and opening real and impossible devices (pseudo-terminals stand in for serial lines).

#include "uComPort.h"
#include "uFileLoader.h"
#include "uResStrings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A pseudo-terminal pair in raw mode. The test keeps its own descriptor of the slave side, which
// shares the line settings with the port's descriptor, so the settings a port applied can be read
// back.
struct TPty {
    TPty()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (openpty(&Master, &Slave, name, &raw, nullptr) == 0)
            Name = QString::fromLocal8Bit(name);
    }
    ~TPty()
    {
        if (Master >= 0)
            close(Master);
        if (Slave >= 0)
            close(Slave);
    }
    termios Settings() const
    {
        termios t{};
        tcgetattr(Slave, &t);
        return t;
    }
    int Master = -1;
    int Slave = -1;
    QString Name;
};

QString SystemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// ---------------------------------------------------------------------------------------------
// Line settings as termios flags

struct TLineRow {
    const char *Name;
    int Baud;
    int DataBits;
    char Parity;
    int StopBits;
    speed_t Speed;
    tcflag_t Framing;   // expected CSIZE, PARENB, PARODD, CMSPAR and CSTOPB bits
};

TEST(ComPortSettings, LineParametersMapToTermiosFlags)
{
    const TLineRow rows[] = {
        {"8N1 default", 115200, 8, 'N', 0, B115200, CS8},
        {"7E1", 9600, 7, 'E', 0, B9600, CS7 | PARENB},
        {"7O2", 19200, 7, 'O', 2, B19200, CS7 | PARENB | PARODD | CSTOPB},
        {"8M1 mark parity", 57600, 8, 'M', 0, B57600, CS8 | PARENB | CMSPAR | PARODD},
        {"8S1 space parity", 38400, 8, 'S', 0, B38400, CS8 | PARENB | CMSPAR},
        {"5N1.5", 1200, 5, 'N', 1, B1200, CS5 | CSTOPB},
        {"6E2", 300, 6, 'E', 2, B300, CS6 | PARENB | CSTOPB},
        {"lower-case mark", 4800, 8, 'm', 0, B4800, CS8 | PARENB | CMSPAR | PARODD},
        {"lower-case space", 4800, 8, 's', 0, B4800, CS8 | PARENB | CMSPAR},
        {"fast USB adapter", 921600, 8, 'N', 0, B921600, CS8},
        {"highest rate", 4000000, 8, 'N', 0, B4000000, CS8},
    };
    const tcflag_t framingMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    for (const TLineRow &r : rows) {
        SCOPED_TRACE(r.Name);
        const auto tio = TComPort::LineSettings(r.Baud, r.DataBits, QLatin1Char(r.Parity),
                                                r.StopBits);
        ASSERT_TRUE(tio.has_value());
        EXPECT_EQ(tio->c_cflag & framingMask, r.Framing);
        EXPECT_EQ(cfgetispeed(&*tio), r.Speed);
        EXPECT_EQ(cfgetospeed(&*tio), r.Speed);
        // Raw line: receiver on, modem lines ignored, no flow control of either kind, bytes pass
        // untouched in both directions.
        EXPECT_EQ(tio->c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        EXPECT_EQ(tio->c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(tio->c_iflag & (IXON | IXOFF | IXANY), 0u);
        EXPECT_EQ(tio->c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT), 0u);
        EXPECT_EQ(tio->c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(tio->c_oflag & OPOST, 0u);
        // An empty read must fail with EAGAIN rather than return 0, which means hang-up.
        EXPECT_EQ(tio->c_cc[VMIN], 1);
        EXPECT_EQ(tio->c_cc[VTIME], 0);
    }
}

TEST(ComPortSettings, SettingsTheLineCannotTakeAreRefused)
{
    struct Row {
        const char *Name;
        int Baud, DataBits;
        char Parity;
        int StopBits;
    };
    const Row rows[] = {
        {"baud rate without a termios constant", 12345, 8, 'N', 0},
        {"zero baud would hang up the line", 0, 8, 'N', 0},
        {"negative baud", -9600, 8, 'N', 0},
        {"nine data bits", 9600, 9, 'N', 0},
        {"four data bits", 9600, 4, 'N', 0},
        {"unknown parity letter", 9600, 8, 'X', 0},
        {"empty parity", 9600, 8, '\0', 0},
        {"stop-bit code 3", 9600, 8, 'N', 3},
        {"negative stop-bit code", 9600, 8, 'N', -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_FALSE(
            TComPort::LineSettings(r.Baud, r.DataBits, QLatin1Char(r.Parity), r.StopBits));
    }
}

// ---------------------------------------------------------------------------------------------
// Device list against a fake sysfs tree

class ComPortDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        Sys = Tmp.filePath(QStringLiteral("sys/class/tty/"));
        Dev = Tmp.filePath(QStringLiteral("dev/"));
        ASSERT_TRUE(QDir().mkpath(Sys));
        ASSERT_TRUE(QDir().mkpath(Dev));
        ASSERT_TRUE(QDir().mkpath(Tmp.filePath(QStringLiteral("drivers"))));
    }

    // A tty entry; with a driver name it also gets device/driver pointing at that driver, as the
    // kernel links it (the target need not exist for the name to be read).
    void Entry(const QString &name, bool device, const QString &driver = {})
    {
        ASSERT_TRUE(QDir().mkpath(Sys + name));
        if (!device)
            return;
        ASSERT_TRUE(QDir().mkpath(Sys + name + "/device"));
        if (!driver.isEmpty())
            ASSERT_TRUE(QFile::link(Tmp.filePath("drivers/bus/" + driver),
                                    Sys + name + "/device/driver"));
    }
    QString List() const { return TComPort::ListSerialDevices(Sys, Dev); }

    QTemporaryDir Tmp;
    QString Sys;
    QString Dev;
};

TEST_F(ComPortDevices, KeepsEntriesWithADeviceAndProbesOnlyLegacyUarts)
{
    Entry("console", false);
    Entry("tty0", false);
    Entry("ptmx", false);
    Entry("ttyUSB0", true, "ftdi_sio");
    Entry("ttyAMA0", true);                 // no driver link: nothing to probe, kept
    Entry("ttyS0", true, "serial8250");     // no device node: the open fails
    Entry("ttyS1", true, "serial8250");     // a node that does not answer the serial-info request
    QFile node(Dev + "ttyS1");
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    Entry("ttyS2", true, "dw-apb-uart");    // another UART driver is trusted as it is
    // In the real tree every entry and its device are links into /sys/devices.
    ASSERT_TRUE(QDir().mkpath(Tmp.filePath("devices/usb1/tty/ttyACM0/device")));
    ASSERT_TRUE(QFile::link(Tmp.filePath("drivers/bus/cdc_acm"),
                            Tmp.filePath("devices/usb1/tty/ttyACM0/device/driver")));
    ASSERT_TRUE(QFile::link(Tmp.filePath("devices/usb1/tty/ttyACM0"), Sys + "ttyACM0"));

    EXPECT_EQ(List(), QStringList({Dev + "ttyACM0", Dev + "ttyAMA0", Dev + "ttyS2",
                                   Dev + "ttyUSB0"})
                          .join(','));
}

TEST_F(ComPortDevices, EmptyOrMissingTreeGivesAnEmptyText)
{
    Entry("tty0", false);
    EXPECT_EQ(List(), QString());
    EXPECT_EQ(TComPort::ListSerialDevices(Tmp.filePath("nowhere/"), Dev), QString());
}

// ---------------------------------------------------------------------------------------------
// Project-file section

class ComPortFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TNKPort::Ports().empty());
        TComPort::RegisterFileSection();
    }
    void TearDown() override
    {
        TNKPort::FreeAll();   // every port a load created
    }
    TFLRegistryScope Registry;
};

TEST_F(ComPortFile, NewPortDefaultsAndDescription)
{
    TComPort port;
    EXPECT_EQ(port.PortName, QStringLiteral("COM5"));
    EXPECT_EQ(port.BaudRate, 115200);
    EXPECT_EQ(port.DataBits, 8);
    EXPECT_EQ(port.Parity, QLatin1Char('N'));
    EXPECT_EQ(port.StopBits, 0);
    EXPECT_FALSE(port.IsConnected);
    EXPECT_EQ(port.Description(), QStringLiteral("COM5 | 115200"));
    ASSERT_NE(port.FileSet, nullptr);
    EXPECT_EQ(port.FileSet->Name(), QStringLiteral("NKCOMPORT"));
    EXPECT_EQ(TNKPort::Ports(), std::vector<TNKPort *>{&port});
}

TEST_F(ComPortFile, FileSetIsLookedUpInTheCurrentRegistry)
{
    TFLRegistryScope empty;
    {
        TComPort unregistered;
        EXPECT_EQ(unregistered.FileSet, nullptr);
    }
    TComPort::RegisterFileSection();
    TComPort port;
    ASSERT_NE(port.FileSet, nullptr);
    EXPECT_EQ(port.FileSet, TFLSet::ForSectionLine(u"NKCOMPORT"));
}

TEST_F(ComPortFile, WritesTheKeysInOrderAndReadsThemBack)
{
    auto saved = std::make_unique<TComPort>();
    saved->PortName = QStringLiteral("/dev/serial/by-id/usb-Gerät_ä-if00");
    saved->BaudRate = 9600;
    saved->DataBits = 7;
    saved->Parity = QLatin1Char('M');
    saved->StopBits = 2;
    saved->FilterActive = true;
    saved->FilterMin = 60;
    saved->FilterMax = 70;

    const QByteArray data = SaveProjectData({{saved->FileSet, saved.get()}});
    EXPECT_EQ(data, QStringLiteral("NKCOMPORT\n"
                                   "port \"/dev/serial/by-id/usb-Gerät_ä-if00\"\n"
                                   "baudrate 9600\n"
                                   "databit 7\n"
                                   "parity \"M\"\n"
                                   "stopbit 2\n"
                                   "filterActive true\n"
                                   "filterBounds x=60 y=70\n")
                        .toUtf8());

    LoadProjectData(data);
    ASSERT_EQ(TNKPort::Ports().size(), 2u);
    auto *loaded = dynamic_cast<TComPort *>(TNKPort::Ports().back());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->PortName, saved->PortName);
    EXPECT_EQ(loaded->BaudRate, 9600);
    EXPECT_EQ(loaded->DataBits, 7);
    EXPECT_EQ(loaded->Parity, QLatin1Char('M'));
    EXPECT_EQ(loaded->StopBits, 2);
    EXPECT_TRUE(loaded->FilterActive);
    EXPECT_EQ(loaded->FilterMin, 60);
    EXPECT_EQ(loaded->FilterMax, 70);
    EXPECT_EQ(loaded->FileSet, saved->FileSet);
}

TEST_F(ComPortFile, ParityTakesTheFirstCharacterAndAnEmptyValueKeepsIt)
{
    struct Row {
        const char *Name;
        const char *ValueText;
        char Expected;
    };
    const Row rows[] = {
        {"one letter", "\"E\"", 'E'},
        {"a word gives its first letter", "\"Odd\"", 'O'},
        {"empty text keeps the parity", "\"\"", 'S'},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Name);
        TComPort port;
        port.Parity = QLatin1Char('S');
        const TFLEintrag *entry = port.FileSet->FindKey(u"parity");
        ASSERT_NE(entry, nullptr);
        entry->SetValueText(port, QString::fromUtf8(r.ValueText));
        EXPECT_EQ(port.Parity, QLatin1Char(r.Expected));
    }
}

// ---------------------------------------------------------------------------------------------
// Opening devices

class TRecordingBox : public TPortBoxView {
public:
    void ShowStateLight(bool visible, int color, const QString &why) override
    {
        Visible = visible;
        Color = color;
        Why = why;
    }
    bool Visible = false;
    int Color = 0;
    QString Why;
};

class ComPortOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TNKPort::Ports(), std::vector<TNKPort *>{&Port});
        ASSERT_TRUE(Tmp.isValid());
        ASSERT_FALSE(Pty.Name.isEmpty());
        Port.Box = &Box;
    }

    QTemporaryDir Tmp;
    TPty Pty;
    TRecordingBox Box;
    TComPort Port;
};

TEST_F(ComPortOpen, FailureLeavesThePortClosedAndSaysWhy)
{
    QFile plain(Tmp.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString unsupported =
        ResStr("ucomport.sunsupported", "Einstellungen vom Gerät nicht unterstützt");
    struct Row {
        const char *Name;
        QString Path;
        int Baud;
        QString Why;
    };
    const Row rows[] = {
        {"missing device", Tmp.filePath("ttyUSB9"), 115200, SystemText(ENOENT)},
        {"a plain file is no line", Tmp.filePath("plain"), 115200, SystemText(ENOTTY)},
        {"a directory", Tmp.path(), 115200, SystemText(EISDIR)},
        {"baud rate the line cannot take", Pty.Name, 12345, unsupported},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Name);
        Port.PortName = r.Path;
        Port.BaudRate = r.Baud;
        Port.Connect();
        EXPECT_FALSE(Port.IsConnected);
        EXPECT_EQ(Port.LastError, r.Why);
        // The red light carries the reason.
        EXPECT_TRUE(Box.Visible);
        EXPECT_EQ(Box.Color, 0x0000FF);
        EXPECT_EQ(Box.Why, r.Why);
        Port.Disconnect();
    }
}

TEST_F(ComPortOpen, ConnectAppliesTheLineSettingsAndClearsTheLastError)
{
    Port.PortName = QStringLiteral("/nonexistent/ttyUSB0");
    Port.Connect();
    ASSERT_FALSE(Port.LastError.isEmpty());

    Port.PortName = Pty.Name;
    Port.BaudRate = 9600;
    Port.DataBits = 7;
    Port.Parity = QLatin1Char('M');
    Port.StopBits = 2;
    Port.Connect();
    ASSERT_TRUE(Port.IsConnected);
    EXPECT_TRUE(Port.LastError.isEmpty());
    EXPECT_EQ(Box.Color, 0x008000);
    EXPECT_TRUE(Box.Why.isEmpty());

    // A pseudo-terminal keeps everything but the character size and the parity enable, which it
    // forces to 8 bits without parity; it still connects, as it has no wire to get wrong.
    const termios applied = Pty.Settings();
    EXPECT_EQ(applied.c_cflag & (PARODD | CMSPAR | CSTOPB), tcflag_t(PARODD | CMSPAR | CSTOPB));
    EXPECT_EQ(cfgetospeed(&applied), speed_t(B9600));
    EXPECT_EQ(applied.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(Port.Description(), Pty.Name + QStringLiteral(" | 9600"));

    // A second Connect leaves the open line alone.
    Port.BaudRate = 12345;
    Port.Connect();
    EXPECT_TRUE(Port.IsConnected);
    EXPECT_TRUE(Port.LastError.isEmpty());

    Port.Disconnect();
    EXPECT_FALSE(Port.IsConnected);
}

TEST_F(ComPortOpen, WritesGoOutWholeOnlyWhileConnected)
{
    Port.PortName = Pty.Name;
    Port.WriteFrame("#1F1;");       // closed: nothing
    Port.Connect();
    ASSERT_TRUE(Port.IsConnected);
    Port.WriteFrame("#5F12,3;");
    Port.Disconnect();
    Port.WriteFrame("#1F2;");       // closed again: nothing

    // The pty hands bytes to the master side asynchronously, so wait for them.
    pollfd r{Pty.Master, POLLIN, 0};
    ASSERT_EQ(poll(&r, 1, 1000), 1);
    char buf[64];
    const ssize_t n = read(Pty.Master, buf, sizeof buf);
    EXPECT_EQ(QByteArray(buf, n > 0 ? int(n) : 0), QByteArray("#5F12,3;"));
    EXPECT_EQ(poll(&r, 1, 50), 0);   // nothing else was written
}

} // namespace
