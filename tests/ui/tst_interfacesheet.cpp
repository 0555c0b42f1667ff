// The interface sheet: stacking, selecting and removing port boxes, the settings pages writing
// the port fields, the channel filter bounds, honest state lights, and the interface page of the
// main window.

#include "uComPort.h"
#include "uDialogs.h"
#include "uInterfaceSheet.h"
#include "uMain.h"
#include "uPortBoxes.h"
#include "uRibbonButton.h"
#include "uShape.h"
#include "uTerminal.h"
#include "uUDPPort.h"
#include "uURLPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {
QColor Background(const QWidget *w) { return w->palette().color(QPalette::Window); }
const QColor Normal(0xDE, 0xDE, 0xDE);
const QColor Chosen(0xC4, 0xDE, 0xE1);

// Types into a line edit as a user would: focus, select all, keys, Enter.
void TypeInto(QLineEdit *edit, const QString &text)
{
    // The click gives the edit focus and QTRY_VERIFY waits for it; select all plus Backspace
    // clears the old text; Return commits what was typed, which is the point where the sheet
    // writes the field to the port.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Unlike the line-edit version, this one neither clicks nor clears: the typed keys replace the
// selected text. The combo must be editable, because every step goes through its lineEdit().
void TypeInto(QComboBox *combo, const QString &text)
{
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
}

// Installs itself as the dialog instance for its lifetime and removes itself again on destruction.
// The save question always answers Discard, so closing a main window never waits for a user, and
// messages are dropped.
class TQuietDialogs : public TDialogs {
public:
    TQuietDialogs() { TDialogs::SetInstance(this); }
    ~TQuietDialogs() override { TDialogs::SetInstance(nullptr); }
    TSaveAnswer AskSave(QWidget *, const QString &) override { return TSaveAnswer::Discard; }
    void Message(QWidget *, const QString &) override {}
};
} // namespace

// init builds a new sheet before each test and cleanup frees every port after it, so each test
// starts with an empty port list and numbers its boxes from zero.
class TstInterfaceSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<TInterfaceSheet> Sheet;

    // Top edge of each box, in the order Boxes() holds them, which is port order. It is used to
    // check the one-pixel stacking.
    std::vector<int> Tops() const
    {
        std::vector<int> tops;
        for (TPortBox *b : Sheet->Boxes())
            tops.push_back(b->y());
        return tops;
    }

private slots:
    // Set before any main window exists, so the one test that builds a TMainForm does not wait for
    // a start-up delay.
    void initTestCase() { TMainForm::StartupDelayMs = 0; }
    void init()
    {
        // The sheet is 1000 by 600 so a click five pixels inside its lower right corner lands on
        // bare background, away from every box.
        Sheet = std::make_unique<TInterfaceSheet>();
        Sheet->resize(1000, 600);
        // Fills the port-name combo that presetsAndDeviceList counts.
        Sheet->FillPortPresets();
        // Port list changes resync the boxes. The lambda dereferences Sheet, so cleanup must clear
        // it before the sheet goes.
        TNKPort::OnListChanged = [this] { Sheet->SyncBoxes(); };
        Sheet->show();
        // Focus checks and key clicks need an active window.
        QVERIFY(QTest::qWaitForWindowActive(Sheet.get()));
    }
    void cleanup()
    {
        // Cleared first: otherwise FreeAll would call the hook, and the hook would use a sheet
        // that has already been reset.
        TNKPort::OnListChanged = nullptr;
        Sheet.reset();
        TNKPort::FreeAll();
        // Flushes boxes queued with deleteLater, so none outlive the test and reach the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- boxes ---------------------------------------------------------------------------------

    void boxesStackInPortOrder()
    {
        // With no boxes the area is one pixel high, which is its bottom margin.
        QCOMPARE(Sheet->PortArea->height(), 1);
        new TComPort;
        new TUDPPort;
        new TURLPort;
        Sheet->SyncBoxes();
        const auto &boxes = Sheet->Boxes();
        QCOMPARE(boxes.size(), size_t(3));
        // Kind follows the port type: 1 serial, 2 UDP, 3 URL, in the order the ports were created.
        QCOMPARE(boxes[0]->Kind, 1);
        QCOMPARE(boxes[1]->Kind, 2);
        QCOMPARE(boxes[2]->Kind, 3);
        // Each box one pixel below the previous one; the area ends one pixel below the last.
        QCOMPARE(Tops(), (std::vector<int>{1, 64, 127}));
        // The boxes are 62 pixels high with a one-pixel gap. Tops are 1, 1+62+1=64 and 64+63=127,
        // and the area height is 127+62+1=190.
        QCOMPARE(Sheet->PortArea->height(), 190);
        QCOMPARE(boxes[0]->Title->text(), QStringLiteral("Serielle Schnittstelle"));
        QCOMPARE(boxes[1]->Title->text(), QStringLiteral("IP/UDP Socket"));
        QCOMPARE(boxes[2]->Title->text(), QStringLiteral("URL-Anfrage"));
    }

    void parameterLines()
    {
        auto *com = new TComPort;
        auto *udp = new TUDPPort;
        auto *url = new TURLPort;
        com->PortName = QStringLiteral("/dev/ttyUSB1");
        com->BaudRate = 9600;
        udp->LocalAddress = QStringLiteral("10.0.0.1");
        udp->LocalPort = QStringLiteral("15005");
        udp->RemoteAddress = QStringLiteral("10.0.0.2");
        udp->RemotePort = QStringLiteral("15006");
        url->URL = QStringLiteral("http://127.0.0.1/x");
        url->FilterActive = true;
        url->FilterMin = 60;
        url->FilterMax = 70;
        // Rereads the port fields into the boxes. The lines checked below are built from those
        // fields.
        Sheet->RefreshBoxes();
        const auto &b = Sheet->Boxes();
        // Serial shows "name | baud |", UDP shows "local /port | remote /port |", and URL shows
        // only the address.
        QCOMPARE(b[0]->ParamLine->text(), QStringLiteral("/dev/ttyUSB1 | 9600 |"));
        QCOMPARE(b[1]->ParamLine->text(), QStringLiteral("10.0.0.1 /15005 | 10.0.0.2 /15006 |"));
        QCOMPARE(b[2]->ParamLine->text(), QStringLiteral("http://127.0.0.1/x"));
        // The serial filter is inactive, so its line is empty. The active URL filter shows "min -
        // max".
        QCOMPARE(b[0]->FilterLine->text(), QString());
        QCOMPARE(b[2]->FilterLine->text(), QStringLiteral("60 - 70"));
    }

    void clickSelectsAndOpensItsPage()
    {
        new TComPort;
        new TURLPort;
        Sheet->SyncBoxes();
        TPortBox *com = Sheet->Boxes()[0];
        TPortBox *url = Sheet->Boxes()[1];
        QVERIFY(!Sheet->Details->isVisible());
        // Clicking a child label selects the box that contains it.
        QTest::mouseClick(com->Title, Qt::LeftButton);   // a label counts as the box
        QCOMPARE(Sheet->Selected(), com);
        QCOMPARE(Background(com), Chosen);
        QVERIFY(Sheet->Details->isVisible());
        // The details stack shows the page that matches the box kind: PageCom here, PageURL after
        // the next click.
        QCOMPARE(Sheet->Details->currentWidget(), Sheet->PageCom);
        QTest::mouseClick(url, Qt::LeftButton);
        QCOMPARE(Background(com), Normal);
        QCOMPARE(Background(url), Chosen);
        QCOMPARE(Sheet->Details->currentWidget(), Sheet->PageURL);
        QVERIFY(url->hasFocus());
        // A click on the background clears the selection.
        QTest::mouseClick(Sheet.get(), Qt::LeftButton, {}, QPoint(Sheet->width() - 5, Sheet->height() - 5));
        QCOMPARE(Sheet->Selected(), nullptr);
        QCOMPARE(Background(url), Normal);
    }

    void deletingTheMiddleBoxMovesTheThirdUp()
    {
        new TComPort;
        auto *middle = new TUDPPort;
        auto *third = new TURLPort;
        Sheet->SyncBoxes();
        QTest::mouseClick(Sheet->BoxOf(middle), Qt::LeftButton);
        // Delete acts on the box that has focus after the click. The port is removed, and its box
        // is only queued for deletion, hence the flush on the next line.
        QTest::keyClick(Sheet->BoxOf(middle), Qt::Key_Delete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(TNKPort::Ports().size(), size_t(2));
        QCOMPARE(TNKPort::Ports()[1], static_cast<TNKPort *>(third));
        // The third box moves up into the freed place at 64, and the area shrinks to 64+62+1=127.
        QCOMPARE(Tops(), (std::vector<int>{1, 64}));
        QCOMPARE(Sheet->PortArea->height(), 127);
        QCOMPARE(Sheet->Selected(), nullptr);
        QVERIFY(!Sheet->Details->isVisible());
        // Calling DeleteSelected with nothing selected must leave the port list untouched.
        Sheet->DeleteSelected();   // nothing selected: nothing happens
        QCOMPARE(TNKPort::Ports().size(), size_t(2));
    }

    void refreshClearsSelectionAndRereadsPorts()
    {
        auto *com = new TComPort;
        Sheet->SyncBoxes();
        QTest::mouseClick(Sheet->Boxes()[0], Qt::LeftButton);
        com->BaudRate = 300;
        // Refreshing drops the selection and hides the details, so a page never keeps showing
        // fields of a port that changed behind it.
        Sheet->RefreshBoxes();
        QCOMPARE(Sheet->Selected(), nullptr);
        QVERIFY(!Sheet->Details->isVisible());
        QCOMPARE(Background(Sheet->Boxes()[0]), Normal);
        // COM5 is the port name a new serial port starts with. The baud rate is read again from
        // the port.
        QCOMPARE(Sheet->Boxes()[0]->ParamLine->text(), QStringLiteral("COM5 | 300 |"));
    }

    // --- settings pages --------------------------------------------------------------------------

    void serialPageWritesThePort()
    {
        auto *com = new TComPort;
        Sheet->SyncBoxes();
        QTest::mouseClick(Sheet->Boxes()[0], Qt::LeftButton);
        TypeInto(Sheet->ComboBoxPort, QStringLiteral("/dev/ttyACM2"));
        // A leading minus is dropped: both the port field and the combo text end up as 9600.
        TypeInto(Sheet->ComboBoxBaudrate, QStringLiteral("-9600"));
        QCOMPARE(com->PortName, QStringLiteral("/dev/ttyACM2"));
        QCOMPARE(com->BaudRate, 9600);
        QCOMPARE(Sheet->ComboBoxBaudrate->currentText(), QStringLiteral("9600"));
        // Text that is not a number is refused, and the last valid rate stays.
        TypeInto(Sheet->ComboBoxBaudrate, QStringLiteral("schnell"));
        QCOMPARE(com->BaudRate, 9600);   // an invalid rate leaves the value
        Sheet->ComboBoxDatenbit->setCurrentIndex(0);
        Sheet->ComboBoxParity->setCurrentIndex(3);
        Sheet->ComboBoxStoppbit->setCurrentIndex(1);
        // Qt emits activated only for user choices, not for setCurrentIndex, so the signal is sent
        // by hand. The checks after it find all three combos written to the port.
        emit Sheet->ComboBoxStoppbit->activated(1);
        QCOMPARE(com->DataBits, 7);
        // Parity is stored as a letter. Index 3 gives 'M'.
        QCOMPARE(com->Parity, QChar(u'M'));
        QCOMPARE(com->StopBits, 2);
        QCOMPARE(Sheet->Boxes()[0]->ParamLine->text(), QStringLiteral("/dev/ttyACM2 | 9600 |"));
    }

    void serialPageShowsThePort()
    {
        auto *com = new TComPort;
        com->DataBits = 7;
        com->Parity = QChar(u'E');
        com->StopBits = 2;
        Sheet->SyncBoxes();
        QTest::mouseClick(Sheet->Boxes()[0], Qt::LeftButton);
        QCOMPARE(Sheet->ComboBoxPort->currentText(), QStringLiteral("COM5"));
        QCOMPARE(Sheet->ComboBoxBaudrate->currentText(), QStringLiteral("115200"));
        QCOMPARE(Sheet->ComboBoxDatenbit->currentText(), QStringLiteral("7"));
        // Parity 'E' is shown by its German label.
        QCOMPARE(Sheet->ComboBoxParity->currentText(), QStringLiteral("Gerade"));
        QCOMPARE(Sheet->ComboBoxStoppbit->currentText(), QStringLiteral("2"));
    }

    void editingHidesTheStateLight()
    {
        auto *com = new TComPort;
        com->PortName = QStringLiteral("/nonexistent/ttyNONE");
        Sheet->SyncBoxes();
        // Opening the missing device fails, which makes the light visible.
        TNKPort::TestConnections();
        TPortBox *box = Sheet->Boxes()[0];
        QVERIFY(box->StateLight->isVisible());
        QTest::mouseClick(box, Qt::LeftButton);
        TypeInto(Sheet->ComboBoxBaudrate, QStringLiteral("4800"));
        // Changing a setting hides the light, because the last connection result no longer
        // describes the edited port.
        QVERIFY(!box->StateLight->isVisible());
    }

    void presetsAndDeviceList()
    {
        // Fifteen preset names, in a fixed order that indices 0, 5 and 14 check.
        QCOMPARE(Sheet->ComboBoxPort->count(), 15);
        QCOMPARE(Sheet->ComboBoxPort->itemText(0), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(Sheet->ComboBoxPort->itemText(5), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(Sheet->ComboBoxPort->itemText(14), QStringLiteral("/dev/ttyACM4"));
        Sheet->UpdateAdresses();
        // The device list is never empty: it holds "-" when the machine has no devices. The
        // address list has one entry per local address.
        QVERIFY(Sheet->ListDevices->count() >= 1);   // "-" when the machine has none
        QCOMPARE(Sheet->ListAddresses->count(), TUDPPort::ListLocalAddresses().size());
    }

    void udpPageWritesAllFourFields()
    {
        auto *udp = new TUDPPort;
        Sheet->SyncBoxes();
        QTest::mouseClick(Sheet->Boxes()[0], Qt::LeftButton);
        // setText commits nothing by itself. The 16000 reaches RemotePort only through the Return
        // in the local IP combo, so committing one field writes the client port as well.
        Sheet->EditUDPClientPort->setText(QStringLiteral("16000"));
        TypeInto(Sheet->ComboBoxUDPLocalIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(udp->LocalAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(udp->RemotePort, QStringLiteral("16000"));
        QCOMPARE(Sheet->Boxes()[0]->ParamLine->text(),
                 QStringLiteral("127.0.0.1 /15005 | 192.168.1.101 /16000 |"));
    }

    void urlPageWritesAndMasksThePassword()
    {
        auto *url = new TURLPort;
        Sheet->SyncBoxes();
        QTest::mouseClick(Sheet->Boxes()[0], Qt::LeftButton);
        QCOMPARE(Sheet->EditPassword->echoMode(), QLineEdit::Password);
        // User and password are set without Return. They reach the port when the URL edit commits.
        Sheet->EditUser->setText(QStringLiteral("anna"));
        Sheet->EditPassword->setText(QStringLiteral("geheim"));
        TypeInto(Sheet->EditURL, QStringLiteral("http://127.0.0.1:8080/nk"));
        QCOMPARE(url->URL, QStringLiteral("http://127.0.0.1:8080/nk"));
        QCOMPARE(url->UserName, QStringLiteral("anna"));
        QCOMPARE(url->Password, QStringLiteral("geheim"));
        // As with the baud rate, a leading minus is dropped: the timeout becomes 500.
        TypeInto(Sheet->ComboBoxTimeout, QStringLiteral("-500"));
        QCOMPARE(url->TimeoutMs, 500);
        QCOMPARE(Sheet->ComboBoxTimeout->currentText(), QStringLiteral("500"));
        QCOMPARE(Sheet->Boxes()[0]->ParamLine->text(), QStringLiteral("http://127.0.0.1:8080/nk"));
    }

    // --- channel filter --------------------------------------------------------------------------

    void filterBounds_data()
    {
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("value");
        // Each row gives the edit to use (lower or upper bound), the text typed, the text shown
        // after Return, and the value stored in the port.
        QTest::newRow("above 999") << false << "1500" << "#999" << 999;
        // An empty or zero lower bound becomes 1. Bounds are kept between 1 and 999 and are shown
        // with a leading '#'.
        QTest::newRow("nothing") << true << "" << "#1" << 1;
        QTest::newRow("zero") << true << "0" << "#1" << 1;
        QTest::newRow("plain") << true << "75" << "#75" << 75;
        QTest::newRow("leading zeros") << false << "0420" << "#420" << 420;
        // The edit refuses letters and '#', so only "6" and "0" arrive, giving 60.
        QTest::newRow("letters cannot be typed") << true << "6a#0" << "#60" << 60;
    }
    void filterBounds()
    {
        QFETCH(bool, lower);
        QFETCH(QString, typed);
        auto *com = new TComPort;
        Sheet->SyncBoxes();
        QTest::mouseClick(Sheet->Boxes()[0], Qt::LeftButton);
        QLineEdit *edit = lower ? Sheet->FilterCom.Lower : Sheet->FilterCom.Upper;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        // While the edit has focus the '#' mark is gone, so typed digits never mix with it.
        QVERIFY(!edit->text().startsWith(u'#'));   // the mark goes while editing
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QTEST(edit->text(), "shown");
        QTEST(lower ? com->FilterMin : com->FilterMax, "value");
    }

    void filterLineFollowsTheFilter()
    {
        auto *com = new TComPort;
        Sheet->SyncBoxes();
        TPortBox *box = Sheet->Boxes()[0];
        // Before the filter is switched on, the box already shows the values a new port is created
        // with.
        QCOMPARE(box->FilterLine->text(), QStringLiteral("50 - 999"));   // as created
        QTest::mouseClick(box, Qt::LeftButton);
        Sheet->FilterCom.Active->click();
        QVERIFY(com->FilterActive);
        QCOMPARE(box->FilterLine->text(), QStringLiteral("50 - 999"));   // now from the port
        TypeInto(Sheet->FilterCom.Lower, QStringLiteral("60"));
        QCOMPARE(box->FilterLine->text(), QStringLiteral("60 - 999"));
        Sheet->FilterCom.Active->click();
        QVERIFY(!com->FilterActive);
        // Switching the filter off empties the line, even though the bounds remain set.
        QCOMPARE(box->FilterLine->text(), QString());
    }

    // --- state lights and the router ------------------------------------------------------------

    void failedOpenShowsRedAndSaysWhy()
    {
        auto *com = new TComPort;
        com->PortName = QStringLiteral("/nonexistent/ttyNONE");
        Sheet->SyncBoxes();
        TPortBox *box = Sheet->Boxes()[0];
        // A new port has no light until a connection has been tried.
        QVERIFY(!box->StateLight->isVisible());   // until a connection attempt
        TNKPort::TestConnections();
        QVERIFY(box->StateLight->isVisible());
        // The failure colour: with BrushColor's low byte as red, 0x0000FF is full red. The port's
        // error text becomes the box tooltip.
        QCOMPARE(box->StateLight->BrushColor(), 0x0000FF);
        QVERIFY(!com->LastError.isEmpty());
        QCOMPARE(box->toolTip(), com->LastError);
    }

    void whileConnectedBoxesSelectButDoNotOpen()
    {
        TTerminal router;
        auto *udp = new TUDPPort;
        udp->LocalAddress = QStringLiteral("127.0.0.1");
        // Local port 0 lets the system choose a free one, so opening the UDP socket can succeed
        // and the router can connect.
        udp->LocalPort = QStringLiteral("0");
        udp->RemoteAddress = QStringLiteral("127.0.0.1");
        udp->RemotePort = QStringLiteral("15999");
        Sheet->SyncBoxes();
        TPortBox *box = Sheet->Boxes()[0];
        router.Connect();
        QVERIFY(router.IsConnected());
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(Sheet->Selected(), box);
        // While connected, a click selects the box but no settings page opens.
        QVERIFY(!Sheet->Details->isVisible());
        Sheet->DeleteSelected();
        // Deleting is refused while the router is connected. After Disconnect, the selection still
        // stands and the same call removes the port.
        QCOMPARE(TNKPort::Ports().size(), size_t(1));
        router.Disconnect();
        Sheet->DeleteSelected();
        QCOMPARE(TNKPort::Ports().size(), size_t(0));
    }

    // --- main window -----------------------------------------------------------------------------

    void interfacePageAddsAndRemovesPorts()
    {
        // The main window brings its own interface sheet. The test sheet is unhooked and dropped
        // so that only one sheet follows the port list.
        TNKPort::OnListChanged = nullptr;
        Sheet.reset();
        // Declared before the window so it outlives it: the window's close question at scope end
        // is answered with Discard.
        TQuietDialogs dialogs;
        TMainForm w;
        w.show();
        // Tab 4 is the interface page.
        w.SelectModeTab(4);
        QVERIFY(w.InterfaceSheet->isVisible());
        w.BitBtnCom->Click();
        w.BitBtnURL->Click();
        QCOMPARE(TNKPort::Ports().size(), size_t(2));
        QCOMPARE(w.InterfaceSheet->Boxes().size(), size_t(2));
        QCOMPARE(w.ComboPortChoice->count(), 2);
        // The port choice lists "number: parameters", numbered from 1 in port order.
        QCOMPARE(w.ComboPortChoice->itemText(0), QStringLiteral("1: COM5 | 115200"));
        QTest::mouseClick(w.InterfaceSheet->Boxes()[0], Qt::LeftButton);
        w.BitBtnEntf->Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(TNKPort::Ports().size(), size_t(1));
        QCOMPARE(w.InterfaceSheet->Boxes().size(), size_t(1));
        QCOMPARE(w.InterfaceSheet->Boxes()[0]->Kind, 3);
        // After the serial port is removed, the URL port becomes number 1.
        QCOMPARE(w.ComboPortChoice->itemText(0), QStringLiteral("1: URL "));
        // A port that cannot open sends the user to this page with a red light.
        static_cast<TURLPort *>(TNKPort::Ports()[0])->URL = QStringLiteral("http://127.0.0.1:1/");
        w.SelectModeTab(0);
        // A failed connect from the run tab switches to the interface page and lights the failed
        // box in the failure colour.
        w.Connect();
        QCOMPARE(w.ModeTab(), 4);
        QCOMPARE(w.InterfaceSheet->Boxes()[0]->StateLight->BrushColor(), 0x0000FF);
        // Freeing the ports empties both the sheet and the combo, because the window follows port
        // list changes.
        TNKPort::FreeAll();
        QCOMPARE(w.InterfaceSheet->Boxes().size(), size_t(0));
        QCOMPARE(w.ComboPortChoice->count(), 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test, with init before each
// and cleanup after it.
QTEST_MAIN(TstInterfaceSheet)
#include "tst_interfacesheet.moc"
