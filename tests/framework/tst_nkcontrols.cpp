// The widget instrument base: property limits, frame colours and compile-state tooltips, posted
// events that outlive their instrument, and Duplicate through the file section.

#include "guifixture.h"
#include "uFileLoader.h"
#include "uNKControls.h"
#include "uNumberText.h"
#include "uShape.h"
#include "uTerminal.h"
#include "UCalculate.h"
#include "ULexer.h"

#include <thread>

#include <QApplication>
#include <QtTest>

namespace {
// The smallest instrument: the base with a file section and a record of posted events.
class TProbe : public TNKElement {
public:
    using TNKElement::TNKElement;
    // Each posted event number is recorded in delivery order, so a test can see exactly which
    // events reached this instrument.
    void HandlePostedEvent(int event) override { Posted.push_back(event); }
    // Each display update appends ShownValue, so Shown.back() holds the last value shown.
    void UpdateDisplay() override { Shown.push_back(ShownValue); }
    std::vector<int> Posted;
    std::vector<double> Shown;
    int Extra = 0;
};

// Receives what instruments post, as the run sheet does.
class TPostTarget : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (TNKElement::DeliverPostedEvent(e)) {
            // The event is counted whenever DeliverPostedEvent claims it, including for an
            // instrument already deleted. The thread test relies on this to expect 2.
            ++Delivered;
            return true;
        }
        return QObject::event(e);
    }
    int Delivered = 0;
};
} // namespace

class TstNKControls : public QObject {
    Q_OBJECT
private slots:
    void propertyLimits_data()
    {
        QTest::addColumn<QString>("prop");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // Start: position (10, 20), size 100 x 50.
        QTest::newRow("x in range") << "x" << 9000 << 9000;
        // A value above 9000 is ignored, so the start value stays. A negative position is kept,
        // while a negative size becomes 0.
        QTest::newRow("x above 9000 ignored") << "x" << 9001 << 10;
        QTest::newRow("y above 9000 ignored") << "y" << 12000 << 20;
        QTest::newRow("negative x kept") << "x" << -5 << -5;
        QTest::newRow("negative width is 0") << "w" << -5 << 0;
        QTest::newRow("width above 9000 ignored") << "w" << 9001 << 100;
        QTest::newRow("height") << "h" << 80 << 80;
        QTest::newRow("negative height is 0") << "h" << -1 << 0;
    }
    void propertyLimits()
    {
        QFETCH(QString, prop);
        QFETCH(int, value);
        QFETCH(int, expected);
        TTestSheet sheet;
        auto *e = new TProbe;
        e->setGeometry(10, 20, 100, 50);
        // Lookup tables from the column letter to the setter and getter let one data table drive
        // all four properties.
        const QHash<QString, std::function<void(int)>> set = {
            {"x", [e](int v) { e->SetPosX(v); }}, {"y", [e](int v) { e->SetPosY(v); }},
            {"w", [e](int v) { e->SetSizeW(v); }}, {"h", [e](int v) { e->SetSizeH(v); }}};
        const QHash<QString, std::function<int()>> get = {
            {"x", [e] { return e->PosX(); }}, {"y", [e] { return e->PosY(); }},
            {"w", [e] { return e->SizeW(); }}, {"h", [e] { return e->SizeH(); }}};
        set[prop](value);
        QCOMPARE(get[prop](), expected);
    }

    void nameAndSourceAreCut()
    {
        TTestSheet sheet;
        auto *e = new TProbe;
        e->SetDenom(QString(40, u'n'));
        e->SetSource(QString(300, u's'));
        // The 40-character name is cut to 32, and the 300-character source to 255.
        QCOMPARE(e->Denom.size(), 32);
        QCOMPARE(e->Source.size(), 255);
    }

    void frameFollowsColoursAndWidth()
    {
        TTestSheet sheet;
        auto *e = new TProbe;
        e->setGeometry(0, 0, 40, 30);
        e->SetBackgroundColor(0x00FF00);
        e->SetFrameColor(0x0000FF);
        e->SetFrameWidth(3);
        QCOMPARE(e->GetBackgroundColor(), 0x00FF00);
        const QImage img = e->grab().toImage();
        // Red frame 3 pixels wide, square corners, green inside (colours are $BBGGRR).
        QCOMPARE(img.pixelColor(0, 0), QColor(255, 0, 0));
        // With a width of 3, column 2 is the frame's last column and column 3 the first column
        // inside. The far corner (39, 29) is frame, and (36, 26) is inside.
        QCOMPARE(img.pixelColor(2, 15), QColor(255, 0, 0));
        QCOMPARE(img.pixelColor(3, 15), QColor(0, 255, 0));
        QCOMPARE(img.pixelColor(39, 29), QColor(255, 0, 0));
        QCOMPARE(img.pixelColor(36, 26), QColor(0, 255, 0));
    }

    void compileStateShowsTheFormulaError()
    {
        TTerminal router;
        TTestSheet sheet;
        auto *bad = new TProbe;
        bad->Mode = 1;
        bad->SetSource(QStringLiteral("#1000"));
        auto *sub = new TProbe;
        sub->Mode = 1;
        sub->IsSubElement = true;
        sub->SetSource(QStringLiteral("#1000"));
        // All sources are compiled before the states are shown, so the failing source already
        // carries its message.
        TDynaFunctionManager::CompileAll();
        TNKElementData::ShowCompileStates(true, false);
        // After compiling, the failing instrument's frame takes the error colour 0x2222BD and its
        // tooltip shows the formula message.
        QCOMPARE(bad->Frame->PenColor(), 0x2222BD);
        QVERIFY(!bad->FormulaMessage.isEmpty());
        QCOMPARE(bad->toolTip(), bad->FormulaMessage);
        // A sub-element leaves the frame to its owner.
        QCOMPARE(sub->Frame->PenColor(), sub->FrameColor);
        TNKElementData::HideCompileStates();
        // Hiding the states puts back the normal frame colour and clears the tooltip.
        QCOMPARE(bad->Frame->PenColor(), bad->FrameColor);
        QVERIFY(bad->toolTip().isEmpty());
    }

    void resetShowsTheInitialValue()
    {
        TTestSheet sheet;
        auto *e = new TProbe;
        e->SetInitialValue(5);
        e->ReceiveValue(7);
        e->ResetValue();
        // Value 7 was received, and after the reset the last shown value is the initial 5.
        QCOMPARE(e->Shown.back(), 5.0);
    }

    void postedEventsReachLiveInstrumentsOnly()
    {
        TPostTarget target;
        TNKElement::SetPostTarget(&target);
        TTestSheet sheet;
        auto *live = new TProbe;
        auto *gone = new TProbe;
        // Posting from another thread is the normal case.
        std::thread([live, gone] {
            live->PostEvent(7);
            gone->PostEvent(8);
        }).join();
        delete gone;
        // The call delivers the queued events now. Both are claimed, but only the live instrument
        // records its 7.
        QCoreApplication::sendPostedEvents(&target);
        QCOMPARE(target.Delivered, 2);
        QCOMPARE(live->Posted, std::vector<int>{7});
        // The post target is reset because the target is local, so later tests must not post to a
        // destroyed object.
        TNKElement::SetPostTarget(nullptr);
    }

    void duplicateCopiesEveryFileEntryToOrigin()
    {
        TFLRegistryScope scope;
        TTestSheet sheet;
        // The file section registers a string, an integer and a paired size entry. These are the
        // fields the copy is expected to carry over.
        TFLSet *set = &TFLBuilder<TProbe>::Register(QStringLiteral("NKPROBE"),
                                                   [] { return new TProbe; })
                           .String(QStringLiteral("denom"), &TProbe::Denom)
                           .Integer(QStringLiteral("extra"), &TProbe::Extra)
                           .IntXY(QStringLiteral("size"), &TProbe::SizeW, &TProbe::SetSizeW,
                                  &TProbe::SizeH, &TProbe::SetSizeH)
                           .Set();
        auto *e = new TProbe;
        e->FileSet = set;
        e->setGeometry(50, 60, 120, 40);
        e->Denom = QStringLiteral("Temp");
        e->Extra = 3;
        auto *copy = dynamic_cast<TProbe *>(e->Duplicate());
        QVERIFY(copy && copy != e);
        QCOMPARE(copy->Denom, QStringLiteral("Temp"));
        QCOMPARE(copy->Extra, 3);
        // The copy lands at the origin with the 120 x 40 size taken from the size entry.
        QCOMPARE(copy->geometry(), QRect(0, 0, 120, 40));
        QCOMPARE(int(sheet.Elements.size()), 2);
        // The copy is found by its id while it lives, and no longer once it is deleted.
        QVERIFY(TNKElement::FromId(copy->Id()) == copy);
        const quint32 id = copy->Id();
        delete copy;
        QVERIFY(TNKElement::FromId(id) == nullptr);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitNumberFormat();
    // The compile-state test needs the formula engine set up before any source is compiled.
    InitFormulaEngine();
    TstNKControls t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_nkcontrols.moc"
