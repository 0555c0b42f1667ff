// The send animation: where its bar starts, how it runs and ends, and how posted animations and
// posted instrument events survive an instrument that went away.

#include "guifixture.h"

#include "uNKControls.h"
#include "uNumberText.h"
#include "uQtColor.h"
#include "uSendAnim.h"
#include "uShape.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QtTest>

#include <thread>

namespace {
// Remembers every x position the watched bar moves to.
class TMoveRecorder : public QObject {
public:
    // The filter records the x position after every move. It returns false so the move is still
    // handled normally.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            Xs << static_cast<QWidget *>(watched)->x();
        return false;
    }
    QList<int> Xs;
};

// Stands in for the run sheet: hands posted events to the two handlers.
class TPostTarget : public QObject {
public:
    bool event(QEvent *e) override
    {
        // Animation events are tried first and instrument events second. The lambda reports the
        // sheet as shown or not for any instrument, following SheetShown.
        if (TAnim::HandlePosted(e, [this](TNKElement *) { return SheetShown; })) {
            ++AnimEvents;
            return true;
        }
        if (TNKElement::DeliverPostedEvent(e)) {
            ++ElementEvents;
            return true;
        }
        return QObject::event(e);
    }
    bool SheetShown = true;
    int AnimEvents = 0;
    int ElementEvents = 0;
};

// An instrument that notes what its posted events bring; the log outlives the instrument.
QList<int> gHandled;
class TProbe : public TNKElement {
public:
    // Events go to a global log so they can still be checked after the instrument is deleted.
    void HandlePostedEvent(int event) override { gHandled << event; }
};

// A sheet whose posted events go to a stand-in run sheet.
struct TPostRig {
    TTestSheet Sheet;
    TPostTarget Target;
    TPostRig()
    {
        // Instrument events are routed to this rig's target, and the log is cleared for each test.
        // The destructor unsets the target so nothing is posted to it once the rig is gone.
        TNKElement::SetPostTarget(&Target);
        gHandled.clear();
    }
    ~TPostRig() { TNKElement::SetPostTarget(nullptr); }
};
} // namespace

class TstSendAnim : public QObject {
    Q_OBJECT
private slots:
    void barStartsInTheTopRightCorner_data();
    void barStartsInTheTopRightCorner();
    void barRunsSixStepsAndFreesItself();
    void callerChosenBar();
    void animationsOverlap();
    void targetDestroyedWhileRunning();
    void postedAnimation_data();
    void postedAnimation();
    void postedAnimationFromAnotherThread();
    void postedElementEventForDeletedInstrumentIsDropped();
};

void TstSendAnim::barStartsInTheTopRightCorner_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("targetWidth");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<int>("colour");

    // The bar is 40 x 6 at the top, starting at x = width - 80: 200 gives 120, 300 gives 220 and
    // 50 gives -30. Colours are $BBGGRR: kind 1 is green, 2 yellow and 3 red.
    QTest::newRow("delivered: green") << 1 << 200 << QRect(120, 0, 40, 6) << 0x008000;
    QTest::newRow("not delivered: yellow") << 2 << 300 << QRect(220, 0, 40, 6) << 0x00FFFF;
    QTest::newRow("invalid: red") << 3 << 200 << QRect(120, 0, 40, 6) << 0x0000FF;
    QTest::newRow("narrow target: starts left of it") << 1 << 50 << QRect(-30, 0, 40, 6)
                                                      << 0x008000;
}

void TstSendAnim::barStartsInTheTopRightCorner()
{
    QFETCH(int, kind);
    QFETCH(int, targetWidth);
    QFETCH(QRect, bar);
    QFETCH(int, colour);

    QWidget target;
    target.resize(targetWidth, 40);
    target.show();
    // The bar is expected to exist and be visible as soon as Create returns, before any event loop
    // runs.
    TAnim::Create(&target, kind);
    const QList<TShape *> bars = TAnim::RunningBars(&target);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.front()->geometry(), bar);
    QCOMPARE(bars.front()->BrushColor(), colour);
    QVERIFY(bars.front()->isVisible());
    // No outline: the whole bar is the brush colour.
    const QImage picture = bars.front()->grab().toImage();
    // Both the corner pixel and the middle pixel carry the brush colour.
    QCOMPARE(picture.pixelColor(0, 0), ToQColor(colour));
    QCOMPARE(picture.pixelColor(20, 3), ToQColor(colour));
}

void TstSendAnim::barRunsSixStepsAndFreesItself()
{
    QWidget target;
    target.resize(200, 40);
    target.show();
    QElapsedTimer clock;
    clock.start();
    TAnim::Create(&target, 1);
    // A QPointer turns null when the bar deletes itself, which is the end the test waits for.
    QPointer<TShape> bar = TAnim::RunningBars(&target).front();
    TMoveRecorder moves;
    bar->installEventFilter(&moves);

    QTRY_VERIFY_WITH_TIMEOUT(bar.isNull(), 2000);
    // 13 pixels (a third of the bar) every 25 ms, six times: 78 pixels in about 150 ms.
    QCOMPARE(moves.Xs, (QList<int>{133, 146, 159, 172, 185, 198}));
    // The check allows a little under 150 ms for timer granularity.
    QVERIFY2(clock.elapsed() >= 140, qPrintable(QString::number(clock.elapsed())));
    // No child objects remain, so the bar and anything it created are gone.
    QVERIFY(target.findChildren<QObject *>().isEmpty());
}

void TstSendAnim::callerChosenBar()
{
    QWidget strip;
    strip.resize(300, 4);
    strip.show();
    // With a caller-chosen 90-pixel bar, the step is 30 and the six moves run from 30 to 180.
    TAnim::Create(&strip, 2, QRect(0, 0, 90, 4));
    QPointer<TShape> bar = TAnim::RunningBars(&strip).front();
    QCOMPARE(bar->geometry(), QRect(0, 0, 90, 4));
    TMoveRecorder moves;
    bar->installEventFilter(&moves);
    QTRY_VERIFY_WITH_TIMEOUT(bar.isNull(), 2000);
    // The step is a third of the chosen width.
    QCOMPARE(moves.Xs, (QList<int>{30, 60, 90, 120, 150, 180}));
}

void TstSendAnim::animationsOverlap()
{
    QWidget target;
    target.resize(200, 40);
    TAnim::Create(&target, 1);
    // The 60 ms wait lets the first bar move at least once, so its x is past 120 while the second
    // bar starts fresh at 120.
    QTest::qWait(60);
    TAnim::Create(&target, 3);
    QList<TShape *> bars = TAnim::RunningBars(&target);
    QCOMPARE(bars.size(), 2);
    QVERIFY(bars[0]->x() > 120);
    QCOMPARE(bars[1]->x(), 120);
    QTRY_VERIFY_WITH_TIMEOUT(target.findChildren<QObject *>().isEmpty(), 2000);
}

void TstSendAnim::targetDestroyedWhileRunning()
{
    auto *target = new QWidget;
    target->resize(200, 40);
    target->show();
    TAnim::Create(target, 1);
    QPointer<TShape> bar = TAnim::RunningBars(target).front();
    // Deleting the target after a few steps must take the running bar with it at once.
    QTest::qWait(40);
    delete target;
    QVERIFY(bar.isNull());
    // The timer went with the bar: nothing fires into freed memory.
    QTest::qWait(200);
}

void TstSendAnim::postedAnimation_data()
{
    QTest::addColumn<bool>("sheetShown");
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<int>("bars");

    QTest::newRow("instrument on the sheet shown") << true << false << 1;
    QTest::newRow("sheet not shown: dropped") << false << false << 0;
    QTest::newRow("instrument deleted meanwhile: dropped") << true << true << 0;
}

void TstSendAnim::postedAnimation()
{
    QFETCH(bool, sheetShown);
    QFETCH(bool, deleteFirst);
    QFETCH(int, bars);

    TPostRig rig;
    rig.Target.SheetShown = sheetShown;
    // A QPointer lets the deleted-instrument row see that the probe is gone.
    QPointer<TProbe> probe = new TProbe;
    probe->resize(200, 40);
    TAnim::Post(probe, 2);
    if (deleteFirst)
        delete probe;
    QCOMPARE(rig.Target.AnimEvents, 0);   // nothing happens before the event loop runs
    // The event is counted even when it is dropped because the sheet is hidden or the instrument
    // is deleted. Only the bar count differs between rows.
    QTRY_COMPARE(rig.Target.AnimEvents, 1);
    if (probe) {
        const QList<TShape *> running = TAnim::RunningBars(probe);
        QCOMPARE(int(running.size()), bars);
        if (bars)
            QCOMPARE(running.front()->BrushColor(), 0x00FFFF);
    }
}

void TstSendAnim::postedAnimationFromAnotherThread()
{
    TPostRig rig;
    auto *probe = new TProbe;
    probe->resize(200, 40);
    // The post comes from a worker thread, and QTRY lets the main loop deliver it and start the
    // bar.
    std::thread reader([probe] { TAnim::Post(probe, 1); });
    reader.join();
    QTRY_COMPARE(TAnim::RunningBars(probe).size(), 1);
}

void TstSendAnim::postedElementEventForDeletedInstrumentIsDropped()
{
    TPostRig rig;
    auto *kept = new TProbe;
    auto *gone = new TProbe;
    // The deleted instrument posts first, yet both events are claimed and only 5 reaches a
    // handler.
    gone->PostEvent(7);
    kept->PostEvent(5);
    delete gone;
    QTRY_COMPARE(rig.Target.ElementEvents, 2);
    QCOMPARE(gHandled, QList<int>{5});
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitNumberFormat();
    TstSendAnim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sendanim.moc"
