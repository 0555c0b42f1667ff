// The whole main window on a real UDP link: a project with a UDP interface is opened from the
// command line with -connect; a datagram from the test reaches a numeric display, and pressing a
// numeric out's button sends its frame back to the test.

#include "uDialogs.h"
#include "uFileLoader.h"
#include "uGlyphButton.h"
#include "uMain.h"
#include "uNKNumericDisp.h"
#include "uNKNumericOut.h"
#include "uNumberText.h"
#include "uPorts.h"
#include "uSheet.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A UDP socket on 127.0.0.1 with a port the system chose.
struct TPeer {
    int Fd = -1;
    int Port = 0;
    TPeer()
    {
        Fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
    }
    ~TPeer() { close(Fd); }
    void SendTo(int port, const QByteArray &data) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        sendto(Fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&a),
               sizeof a);
    }
    QByteArray Receive(int timeoutMs) const
    {
        pollfd p{Fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return {};
        char buf[512];
        const ssize_t n = recv(Fd, buf, sizeof buf, 0);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }
};

// Answers nothing but keeps the closing question from blocking.
class TQuietDialogs : public TDialogs {
public:
    TQuietDialogs() { TDialogs::SetInstance(this); }
    ~TQuietDialogs() override { TDialogs::SetInstance(nullptr); }
    void Message(QWidget *, const QString &text) override { Messages << text; }
    TSaveAnswer AskSave(QWidget *, const QString &) override { return TSaveAnswer::Discard; }
    QStringList Messages;
};
} // namespace

class TstLiveUdp : public QObject {
    Q_OBJECT
private slots:
    void frameInAndOut()
    {
        TMainForm::StartupDelayMs = 0;
        TQuietDialogs dialogs;
        TPeer device;
        int panelPort = 0;
        {
            TPeer probe;   // a free port for the panel: taken, noted and released
            panelPort = probe.Port;
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("live.nork"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("NKGENERAL\nNKUDPPORT\nip \"127.0.0.1\"\nport \"%1\"\n"
                                   "clientIp \"127.0.0.1\"\nclientPort \"%2\"\nNKSHEET\n"
                                   "name \"Live\"\nNKNUMERICDISP\nsource \"#5\"\n"
                                   "position x=0 y=0\nNKNUMERICOUT\nsource \"#10\"\n"
                                   "position x=0 y=100\nedittext \"12,5\"\n")
                        .arg(panelPort)
                        .arg(device.Port)
                        .toUtf8());
        }
        auto form = std::make_unique<TMainForm>(QStringList{file, QStringLiteral("-connect")});
        form->show();
        QCoreApplication::processEvents();
        QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Messages.join(u'\n')));
        QVERIFY(form->Router()->IsConnected());
        QCOMPARE(int(TNKPort::Ports().size()), 1);

        const auto &els = TSheet::Active()->Elements;
        QCOMPARE(int(els.size()), 2);
        auto *disp = dynamic_cast<TNKNumericDisp *>(els[0]);
        auto *out = dynamic_cast<TNKNumericOut *>(els[1]);
        QVERIFY(disp && out);

        // The display timer shows what arrived.
        device.SendTo(panelPort, "#5F42,5;");
        QTRY_COMPARE_WITH_TIMEOUT(disp->ValueLabel->text(),
                                  DecimalMark() == ',' ? QStringLiteral("42,5")
                                                       : QStringLiteral("42.5"),
                                  3000);

        // The frame goes out exactly as typed, whatever the locale.
        QTest::mouseClick(out->SendButton, Qt::LeftButton);
        QCOMPARE(device.Receive(2000), QByteArray("#10F12,5;"));

        form->Router()->Disconnect();
        form->close();
        form.reset();
        TNKPort::FreeAll();
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitNumberFormat();
    TstLiveUdp t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_liveudp.moc"
