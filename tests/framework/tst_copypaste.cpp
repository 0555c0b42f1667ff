// Copy and paste of instruments through the system clipboard: a paste duplicates the instrument
// as it is at the moment of pasting, never a deleted one, and ignores foreign clipboard data.

#include "guifixture.h"
#include "uCopyPaste.h"
#include "uFileLoader.h"
#include "uInstruments.h"
#include "uNKNumericDisp.h"
#include "uNumberText.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QtTest>

class TstCopyPaste : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test function, so the instrument sections registered here are in
    // place for each copy and paste below.
    void initTestCase() { RegisterInstrumentSections(); }

    void pasteCopiesTheStateAtPasteTime()
    {
        TTestSheet sheet;
        auto *disp = TNKElement::CreateOnSheet<TNKNumericDisp>();
        disp->setGeometry(120, 40, 300, 80);
        disp->SetDenom(QStringLiteral("Temp"));
        disp->SetSource(QStringLiteral("#5+1"));
        disp->SetDecimals(3);
        TCopyPaste::Copy(*disp);
        disp->SetDecimals(5);   // changed after copying

        // Both pastes must show 5 decimals rather than the 3 set before Copy, so a paste reads the
        // instrument as it is now. Each call also returns a distinct new instrument.
        auto *first = dynamic_cast<TNKNumericDisp *>(TCopyPaste::PasteCommand());
        auto *second = dynamic_cast<TNKNumericDisp *>(TCopyPaste::PasteCommand());
        QVERIFY(first && second && first != second);
        for (TNKNumericDisp *copy : {first, second}) {
            // A pasted copy lands at the origin and keeps the source's size: (120, 40, 300, 80)
            // becomes (0, 0, 300, 80).
            QCOMPARE(copy->geometry(), QRect(0, 0, 300, 80));
            QCOMPARE(copy->Denom, QStringLiteral("Temp"));
            QCOMPARE(copy->Source, QStringLiteral("#5+1"));
            QCOMPARE(copy->GetDecimals(), 5);
            QCOMPARE(copy->GetFrameColor(), disp->GetFrameColor());
        }
        // The original plus the two pastes gives 3 elements on the sheet.
        QCOMPARE(int(sheet.Elements.size()), 3);
    }

    void nothingToPaste_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        // Each row puts one payload on the clipboard that paste must refuse: a foreign format, an
        // instrument payload too short to read, and one that names no known instrument.
        QTest::newRow("plain text") << "text/plain" << QByteArray("1234");
        QTest::newRow("too short") << "CF_NKELEMENT" << QByteArray("\x01\x00", 2);
        QTest::newRow("no such instrument") << "CF_NKELEMENT" << QByteArray("\xff\xff\xff\x7f", 4);
    }
    void nothingToPaste()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        TTestSheet sheet;
        auto *mime = new QMimeData;
        mime->setData(format, data);
        // The clipboard takes ownership of the mime object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        QVERIFY(TCopyPaste::PasteCommand() == nullptr);
        QVERIFY(sheet.Elements.empty());
    }

    void pasteAfterDeleteDoesNothing()
    {
        TTestSheet sheet;
        auto *disp = TNKElement::CreateOnSheet<TNKNumericDisp>();
        TCopyPaste::Copy(*disp);
        // The copied instrument is gone before pasting, so paste has nothing live to duplicate and
        // must return null with the sheet left empty.
        delete disp;
        QVERIFY(TCopyPaste::PasteCommand() == nullptr);
        QVERIFY(sheet.Elements.empty());
    }
};

int main(int argc, char **argv)
{
    // Widgets and the system clipboard need a QApplication to exist before any test runs.
    QApplication app(argc, argv);
    InitNumberFormat();
    TstCopyPaste t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_copypaste.moc"
