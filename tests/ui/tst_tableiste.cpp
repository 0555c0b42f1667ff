// The sheet tab bar on its own: where tabs go, how clicks, the context menu and the rename field
// act, and how the arrows scroll a row of tabs that does not fit.

#include "uResStrings.h"
#include "uTabLeiste.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
using Ints = std::vector<int>;
using Bools = std::vector<bool>;

// Mouse events sent straight to a tab, so that the press, the travel and the release are exactly
// those of the test.
void Send(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint pos,
          Qt::MouseButtons held)
{
    // The global position is mapped from the widget's own position, so the two agree wherever the
    // window lies.
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses at the centre, moves by travel with the button still held if travel is not null, and
// releases at the end point.
void Click(QWidget *w, Qt::MouseButton button, QPoint travel = QPoint())
{
    const QPoint at(w->width() / 2, w->height() / 2);
    Send(w, QEvent::MouseButtonPress, button, at, button);
    // The move names no button of its own but keeps the button held, as Qt's mouse moves do.
    if (!travel.isNull())
        Send(w, QEvent::MouseMove, Qt::NoButton, at + travel, button);
    Send(w, QEvent::MouseButtonRelease, button, at + travel, Qt::NoButton);
}

// Captions read by index from 0 to TabCount - 1, in the bar's order.
QStringList Captions(const TTabLeiste &bar)
{
    QStringList l;
    for (int i = 0; i < bar.TabCount(); ++i)
        l << bar.Caption(i);
    return l;
}

// What the bar told its owner.
struct TEvents {
    QStringList Log;
    // Each callback adds one line, so tests can compare the exact order of what the bar reported.
    void Attach(TTabLeiste &bar)
    {
        // "change" logs ActiveIndex at the moment of the call, which shows whether the active tab
        // moved before or after a delete; the lambdas capture the address of the test's Events
        // member, which stays the same when MakeBar assigns a fresh TEvents to it.
        bar.OnChange = [this, &bar] { Log << QStringLiteral("change %1").arg(bar.ActiveIndex()); };
        bar.OnNew = [this] { Log << QStringLiteral("new"); };
        bar.OnDelete = [this](int i) { Log << QStringLiteral("delete %1").arg(i); };
        bar.OnMove = [this](int a, int b) { Log << QStringLiteral("move %1 %2").arg(a).arg(b); };
    }
};
// The English catalogue for the keys of the bar.
class TEnglish : public QTranslator {
public:
    // Answers only for the bar's resource context; any other context gets an empty string, which
    // Qt takes as no translation.
    QString translate(const char *context, const char *key, const char *, int) const override
    {
        static const QHash<QByteArray, QString> texts = {
            {"utableiste.snew", "New Sheet"},       {"utableiste.sdelete", "Delete Sheet"},
            {"utableiste.stoleft", "To Left"},      {"utableiste.storight", "To Right"},
            {"utableiste.srename", "Rename"},       {"utableiste.stlblatt", "Sheet"}};
        if (QByteArray(context) != ResStrContext)
            return {};
        return texts.value(QByteArray(key));
    }
    // Reported as not empty, so Qt consults it once it is installed.
    bool isEmpty() const override { return false; }
};
} // namespace

class TstTabLeiste : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> Window;
    // Bar and Other belong to Window and are destroyed with it in cleanup.
    TTabLeiste *Bar = nullptr;
    // A second focusable widget, used to take focus away from the rename field.
    QLineEdit *Other = nullptr;
    TEvents Events;

    // A bar of the given width with count tabs, the window shown and active.
    void MakeBar(int count, int width = 900)
    {
        // A new window for every test, so each bar starts from scratch.
        Window = std::make_unique<QWidget>();
        Bar = new TTabLeiste(Window.get());
        Bar->setGeometry(0, 0, width, 20);
        Other = new QLineEdit(Window.get());
        Other->setGeometry(0, 30, 100, 20);
        Window->resize(width, 60);
        // A new bar already holds one tab, so MakeBar(1) adds none.
        while (Bar->TabCount() < count)
            Bar->AddTab();
        Window->show();
        // The window must be active before focus can move into the rename field.
        QApplication::setActiveWindow(Window.get());
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        // Events are attached only after the tabs are added, so setup leaves nothing in the log.
        Events = TEvents();
        Events.Attach(*Bar);
    }
    void OpenMenuOn(int index)
    {
        // The menu must open on the tab clicked, and MenuTab must be that tab, because the menu
        // actions work on it.
        Click(Bar->Tabs[size_t(index)], Qt::RightButton);
        QVERIFY(Bar->ContextMenu->isVisible());
        QCOMPARE(Bar->MenuTab(), Bar->Tabs[size_t(index)]);
        Bar->ContextMenu->hide();
    }

private slots:
    void cleanup()
    {
        // Destroying the window takes the bar with it, so Bar is cleared too.
        Window.reset();
        Bar = nullptr;
    }

    // --- geometry as numbers -------------------------------------------------------------

    void preferredWidth_data()
    {
        QTest::addColumn<int>("barHeight");
        QTest::addColumn<int>("caption");
        QTest::addColumn<int>("expected");
        // Width is caption + half the bar height + 6, kept between 80 and 200: 30 + 10 + 6 = 46 is
        // raised to 80.
        QTest::newRow("short caption: at least 80") << 20 << 30 << 80;
        // 65 + 10 + 6 = 81, one above the floor.
        QTest::newRow("just above the floor") << 20 << 65 << 81;
        // 100 + 40 / 2 + 6 = 126.
        QTest::newRow("half height and 6 added") << 40 << 100 << 126;
        // 400 + 10 + 6 = 416 is cut to 200.
        QTest::newRow("long caption: at most 200") << 20 << 400 << 200;
    }
    void preferredWidth()
    {
        QFETCH(int, barHeight);
        QFETCH(int, caption);
        QFETCH(int, expected);
        QCOMPARE(TTabGeometry::PreferredWidth(barHeight, caption), expected);
    }

    void showFrom_data()
    {
        // Arrows 21 wide, dummy 20, overlap 10; the limit is bar width - 21 + 10.
        QTest::addColumn<Ints>("widths");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<Ints>("lefts");
        QTest::addColumn<Bools>("visible");
        QTest::addColumn<int>("lastVisible");
        // Active tab 0 starts at 21 + 20 - 10 = 31, over the dummy; tab 1 at 31 + 90 = 121 and tab
        // 2 at 201. Its width 90 is a preferred 80 plus the overlap.
        QTest::newRow("all fit, first active overlaps the dummy")
            << Ints{90, 80, 80} << 0 << 0 << 400 << Ints{31, 121, 201} << Bools{true, true, true}
            << 2;
        // Inactive tab 0 starts at 21 + 20 = 41; active tab 1 starts at 41 + 80 - 10 = 111 and tab
        // 2 at 111 + 90 = 201.
        QTest::newRow("active in the middle starts left of its place")
            << Ints{80, 90, 80} << 1 << 0 << 400 << Ints{41, 111, 201} << Bools{true, true, true}
            << 2;
        // Limit 250 - 21 + 10 = 239: tab 1 ends at 201 and fits; tab 2 ends at 281, past the
        // limit, yet stays shown; tab 3 is hidden; LastVisible is 1, the last tab ending within
        // the limit.
        QTest::newRow("the tab crossing the limit stays, the next is hidden")
            << Ints{90, 80, 80, 80} << 0 << 0 << 250 << Ints{31, 121, 201, 0}
            << Bools{true, true, true, false} << 1;
        // Limit 202 - 21 + 10 = 191, and tab 1 ends at 111 + 80 = 191, which still counts as
        // fitting.
        QTest::newRow("right edge exactly at the limit still fits")
            << Ints{80, 80} << 1 << 0 << 202 << Ints{41, 111} << Bools{true, true} << 1;
        // Starting at 2, tabs 0 and 1 are hidden and the active tab 2 takes the place of the first
        // tab, 31.
        QTest::newRow("scrolled: tabs before first hidden")
            << Ints{80, 80, 90, 80} << 2 << 2 << 400 << Ints{0, 0, 31, 121}
            << Bools{false, false, true, true} << 3;
    }
    void showFrom()
    {
        QFETCH(Ints, widths);
        QFETCH(int, active);
        QFETCH(int, first);
        QFETCH(int, barWidth);
        QFETCH(Ints, lefts);
        QFETCH(Bools, visible);
        QFETCH(int, lastVisible);
        const auto r = TTabGeometry::ShowFrom(widths, active, 10, first, barWidth, 21, 20, 21);
        QCOMPARE(r.Visible, visible);
        QCOMPARE(r.LastVisible, lastVisible);
        // Positions are compared only for visible tabs; a hidden tab has no place in the row.
        for (size_t i = 0; i < widths.size(); ++i)
            if (visible[i])
                QCOMPARE(r.Lefts[i], lefts[i]);
    }

    void startIndex_data()
    {
        // Fixed part: 21 + 20 + 21 - 10 = 52.
        QTest::addColumn<Ints>("preferred");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("expected");
        // 80 * 3 + 52 = 292 fits in 400, so the row starts at 0.
        QTest::newRow("everything fits") << Ints{80, 80, 80} << 2 << 400 << 0;
        // 300 + 52 = 352 equals the width and still fits.
        QTest::newRow("sum equal to the width still fits") << Ints{100, 100, 100} << 2 << 352 << 0;
        // At 351 the three tabs need one pixel more, so tab 0 drops out and the row starts at 1.
        QTest::newRow("one pixel more pushes the first out")
            << Ints{100, 100, 100} << 2 << 351 << 1;
        // 160 - 52 = 108 holds one tab of 100, so the target alone is shown.
        QTest::newRow("only the target fits") << Ints{100, 100, 100} << 2 << 160 << 2;
        // Target 2 is 200 wide in a bar of 100; it still becomes the start rather than leaving
        // nothing shown.
        QTest::newRow("target wider than the bar is shown alone")
            << Ints{100, 100, 200} << 2 << 100 << 2;
        // 260 - 52 = 208 holds two tabs ending with target 2, so the row starts at 1; tab 3 after
        // the target is not counted.
        QTest::newRow("target in the middle") << Ints{100, 100, 100, 100} << 2 << 260 << 1;
    }
    void startIndex()
    {
        QFETCH(Ints, preferred);
        QFETCH(int, n);
        QFETCH(int, barWidth);
        QFETCH(int, expected);
        QCOMPARE(TTabGeometry::StartIndexFor(preferred, n, barWidth, 21, 20, 21), expected);
    }

    void rightScroll_data()
    {
        QTest::addColumn<Ints>("preferred");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("expected");
        const Ints ten(10, 100);
        // 352 wide holds three tabs of 100: the last page starts at 7.
        QTest::newRow("one step while the rest does not fit") << ten << 0 << 352 << 1;
        QTest::newRow("still stepping") << ten << 5 << 352 << 6;
        // From 6 a step gives 7, whose page 7, 8, 9 fits in full.
        QTest::newRow("last step shows the end in full") << ten << 6 << 352 << 7;
        // A step from 8 would leave a part page, so the row goes back to 7, the start of the last
        // full page.
        QTest::newRow("from near the end jumps to the last page") << ten << 8 << 352 << 7;
    }
    void rightScroll()
    {
        QFETCH(Ints, preferred);
        QFETCH(int, first);
        QFETCH(int, barWidth);
        QFETCH(int, expected);
        QCOMPARE(TTabGeometry::RightScrollStart(preferred, first, barWidth, 21, 20, 21), expected);
    }

    // --- the bar as a widget -------------------------------------------------------------

    void newTabsAreNumbered()
    {
        MakeBar(1);
        // The default caption prefix is "Blatt" followed by the tab's number.
        QCOMPARE(Captions(*Bar), QStringList{QStringLiteral("Blatt 1")});
        Bar->AddTab();
        Bar->AddTab();
        QCOMPARE(Captions(*Bar),
                 (QStringList{"Blatt 1", "Blatt 2", "Blatt 3"}));
        // Each AddTab reports "new"; the first tab, made by the bar itself, was never reported.
        QCOMPARE(Events.Log, (QStringList{"new", "new"}));
        // Adding does not change the active tab.
        QCOMPARE(Bar->ActiveIndex(), 0);
        // An index out of range reads as "-", and setting one is ignored.
        QCOMPARE(Bar->Caption(3), QStringLiteral("-"));
        QCOMPARE(Bar->Caption(-1), QStringLiteral("-"));
        Bar->SetCaption(3, QStringLiteral("x"));
        Bar->SetCaption(-1, QStringLiteral("x"));
        QCOMPARE(Captions(*Bar), (QStringList{"Blatt 1", "Blatt 2", "Blatt 3"}));
        // Reset keeps only the first tab, under its first name again.
        Bar->SetCaption(0, QStringLiteral("Labor"));
        Bar->SetActive(2);
        // Reset keeps only the first tab, gives it its first name back and makes it active, even
        // after tab 2 was active.
        Bar->Reset();
        QCOMPARE(Captions(*Bar), QStringList{QStringLiteral("Blatt 1")});
        QCOMPARE(Bar->ActiveIndex(), 0);
        QVERIFY(Bar->Tabs[0]->Active);
    }

    void setActiveIgnoresNoChange_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("another tab") << 2 << 2 << QStringList{"change 2"};
        // Setting the tab already active, or an index out of range, changes nothing and reports
        // nothing.
        QTest::newRow("the active tab") << 0 << 0 << QStringList{};
        QTest::newRow("negative") << -1 << 0 << QStringList{};
        QTest::newRow("past the end") << 3 << 0 << QStringList{};
    }
    void setActiveIgnoresNoChange()
    {
        QFETCH(int, index);
        QFETCH(int, expected);
        QFETCH(QStringList, log);
        MakeBar(3);
        Bar->SetActive(index);
        QCOMPARE(Bar->ActiveIndex(), expected);
        QCOMPARE(Events.Log, log);
        // In every row exactly one tab carries Active.
        int actives = 0;
        for (const TTab *t : Bar->Tabs)
            actives += t->Active ? 1 : 0;
        QCOMPARE(actives, 1);
        QVERIFY(Bar->Tabs[size_t(expected)]->Active);
        // The active tab is widened by the overlap and moved left by it.
        const TTab *a = Bar->Tabs[size_t(expected)];
        // The active tab is its preferred width plus the overlap, and its left edge lies one
        // overlap before its left neighbour's right edge.
        QCOMPARE(a->width(), Bar->PreferredWidth(a) + Bar->Overlap());
        if (expected > 0) {
            const TTab *left = Bar->Tabs[size_t(expected - 1)];
            QCOMPARE(a->x(), left->x() + left->width() - Bar->Overlap());
        }
    }

    void deleteTab_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("menuTab");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<QString>("activeCaption");
        QTest::addColumn<QStringList>("log");
        // Deleting the active first tab reports change 1 first and then delete 0; afterwards the
        // former second tab is index 0 and active.
        QTest::newRow("active first of three: the second takes over")
            << 3 << 0 << 0 << QStringList{"Blatt 2", "Blatt 3"} << 0 << "Blatt 2"
            << QStringList{"change 1", "delete 0"};
        // Deleting the active last tab reports change 1 to its left neighbour, then delete 2.
        QTest::newRow("active last: its left neighbour takes over")
            << 3 << 2 << 2 << QStringList{"Blatt 1", "Blatt 2"} << 1 << "Blatt 2"
            << QStringList{"change 1", "delete 2"};
        // Deleting an inactive tab left of the active one reports only the delete; the active
        // index drops from 2 to 1 and still names "Blatt 3".
        QTest::newRow("inactive left of the active: index follows")
            << 3 << 2 << 0 << QStringList{"Blatt 2", "Blatt 3"} << 1 << "Blatt 3"
            << QStringList{"delete 0"};
        QTest::newRow("inactive right of the active")
            << 3 << 0 << 1 << QStringList{"Blatt 1", "Blatt 3"} << 0 << "Blatt 1"
            << QStringList{"delete 1"};
        // With one tab nothing is deleted and nothing reported.
        QTest::newRow("the only tab stays") << 1 << 0 << 0 << QStringList{"Blatt 1"} << 0
                                            << "Blatt 1" << QStringList{};
    }
    void deleteTab()
    {
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(int, menuTab);
        QFETCH(QStringList, captions);
        QFETCH(int, activeAfter);
        QFETCH(QString, activeCaption);
        QFETCH(QStringList, log);
        MakeBar(count);
        Bar->SetActive(active);
        Events.Log.clear();
        // The menu is opened on menuTab, so delete acts on that tab, which need not be the active
        // one.
        OpenMenuOn(menuTab);
        Bar->MenuDelete->trigger();
        QCOMPARE(Captions(*Bar), captions);
        QCOMPARE(Bar->ActiveIndex(), activeAfter);
        QCOMPARE(Bar->Caption(Bar->ActiveIndex()), activeCaption);
        QVERIFY(Bar->Tabs[size_t(activeAfter)]->Active);
        QCOMPARE(Events.Log, log);
    }

    void moveTab_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("menuTab");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<QStringList>("log");
        // A move reports the two indexes swapped, lower first: tab 1 going left gives "move 0 1",
        // the same as tab 0 going right.
        QTest::newRow("active tab to the left")
            << 3 << 1 << 1 << false << QStringList{"Blatt 2", "Blatt 1", "Blatt 3"} << 0
            << QStringList{"move 0 1"};
        // The active tab keeps being active at its new index, 0.
        QTest::newRow("left neighbour of the active moves right: active follows")
            << 3 << 1 << 0 << true << QStringList{"Blatt 2", "Blatt 1", "Blatt 3"} << 0
            << QStringList{"move 0 1"};
        QTest::newRow("inactive to the right")
            << 3 << 0 << 1 << true << QStringList{"Blatt 1", "Blatt 3", "Blatt 2"} << 0
            << QStringList{"move 1 2"};
        // Moves past either end change nothing and report nothing.
        QTest::newRow("first cannot go left")
            << 3 << 0 << 0 << false << QStringList{"Blatt 1", "Blatt 2", "Blatt 3"} << 0
            << QStringList{};
        QTest::newRow("last cannot go right")
            << 3 << 0 << 2 << true << QStringList{"Blatt 1", "Blatt 2", "Blatt 3"} << 0
            << QStringList{};
        QTest::newRow("single tab, right") << 1 << 0 << 0 << true << QStringList{"Blatt 1"} << 0
                                           << QStringList{};
    }
    void moveTab()
    {
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(int, menuTab);
        QFETCH(bool, right);
        QFETCH(QStringList, captions);
        QFETCH(int, activeAfter);
        QFETCH(QStringList, log);
        MakeBar(count);
        Bar->SetActive(active);
        Events.Log.clear();
        OpenMenuOn(menuTab);
        (right ? Bar->MenuRight : Bar->MenuLeft)->trigger();
        QCOMPARE(Captions(*Bar), captions);
        QCOMPARE(Bar->ActiveIndex(), activeAfter);
        QVERIFY(Bar->Tabs[size_t(activeAfter)]->Active);
        QCOMPARE(Events.Log, log);
        // The row is laid out again in its new order.
        for (int i = 1; i < Bar->TabCount(); ++i)
            QVERIFY(Bar->Tabs[size_t(i)]->x() > Bar->Tabs[size_t(i - 1)]->x());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("caption");
        // Enter, a focus change or a press on another tab commit the text; only Escape throws it
        // away.
        QTest::newRow("Enter commits") << "enter" << "Motor";
        QTest::newRow("Escape keeps the old name") << "escape" << "Blatt 2";
        QTest::newRow("focus moving away commits") << "focus" << "Motor";
        QTest::newRow("a press on a tab commits") << "press" << "Motor";
    }
    void rename()
    {
        QFETCH(QString, ending);
        QFETCH(QString, caption);
        MakeBar(3);
        OpenMenuOn(1);
        // Taken before the rename, for the Escape row, where the width must not change.
        const int widthBefore = Bar->Tabs[1]->width();
        Bar->MenuRename->trigger();
        QVERIFY(Bar->RenameField->isVisible());
        QVERIFY(Bar->RenameField->hasFocus());
        QCOMPARE(Bar->RenameField->text(), QStringLiteral("Blatt 2"));
        // The field sits on the tab being renamed.
        QVERIFY(Bar->Tabs[1]->geometry().contains(Bar->RenameField->geometry().center()));
        // Selecting everything makes the typed text replace the old caption.
        Bar->RenameField->selectAll();
        QTest::keyClicks(Bar->RenameField, QStringLiteral("Motor"));
        // Every ending must hide the field and leave a caption, either the new one or the old.
        if (ending == QLatin1String("enter"))
            QTest::keyClick(Bar->RenameField, Qt::Key_Return);
        else if (ending == QLatin1String("escape"))
            QTest::keyClick(Bar->RenameField, Qt::Key_Escape);
        else if (ending == QLatin1String("focus"))
            Other->setFocus(Qt::MouseFocusReason);
        else
            Click(Bar->Tabs[2], Qt::LeftButton);
        QVERIFY(!Bar->RenameField->isVisible());
        QCOMPARE(Bar->Caption(1), caption);
        // Only tab 1 was renamed; the width follows the caption.
        QCOMPARE(Bar->Caption(0), QStringLiteral("Blatt 1"));
        // A new caption sets the width anew; the overlap is added only if tab 1 is active, which
        // no row makes it, since the press row makes tab 2 active.
        if (caption != QLatin1String("Blatt 2"))
            QCOMPARE(Bar->Tabs[1]->width(), Bar->PreferredWidth(Bar->Tabs[1]) +
                                                 (Bar->ActiveIndex() == 1 ? Bar->Overlap() : 0));
        else
            QCOMPARE(Bar->Tabs[1]->width(), widthBefore);
    }

    void renameLongCaptionWidensTab()
    {
        MakeBar(2);
        OpenMenuOn(1);
        Bar->MenuRename->trigger();
        Bar->RenameField->setText(QStringLiteral("Ein sehr langer Blattname"));
        QTest::keyClick(Bar->RenameField, Qt::Key_Return);
        // A long caption goes past the 80 floor, and tab 1 is inactive, so the width is its
        // preferred width with no overlap.
        QVERIFY(Bar->Tabs[1]->width() > 80);
        QCOMPARE(Bar->Tabs[1]->width(), Bar->PreferredWidth(Bar->Tabs[1]));
    }

    void clicks_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("editFlag");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<bool>("menu");
        // A left click switches to tab 2 in either mode.
        QTest::newRow("left click switches") << int(Qt::LeftButton) << true << QPoint() << 2
                                             << false;
        QTest::newRow("left click switches in run mode")
            << int(Qt::LeftButton) << false << QPoint() << 2 << false;
        // A right click opens the menu in edit mode only, and never switches tabs.
        QTest::newRow("right click opens the menu") << int(Qt::RightButton) << true << QPoint()
                                                    << 0 << true;
        QTest::newRow("right click in run mode opens nothing")
            << int(Qt::RightButton) << false << QPoint() << 0 << false;
        // Travel of 10 pixels on each axis is still a click; 11 pixels on either axis cancels it,
        // for both buttons.
        QTest::newRow("10 pixels of travel is still a click")
            << int(Qt::LeftButton) << true << QPoint(10, -10) << 2 << false;
        QTest::newRow("11 pixels across: no switch")
            << int(Qt::LeftButton) << true << QPoint(11, 0) << 0 << false;
        QTest::newRow("11 pixels down: no menu")
            << int(Qt::RightButton) << true << QPoint(0, 11) << 0 << false;
        // The middle button neither switches nor opens the menu.
        QTest::newRow("middle button does nothing")
            << int(Qt::MiddleButton) << true << QPoint() << 0 << false;
    }
    void clicks()
    {
        QFETCH(int, button);
        QFETCH(bool, editFlag);
        QFETCH(QPoint, travel);
        QFETCH(int, activeAfter);
        QFETCH(bool, menu);
        MakeBar(3);
        // EditFlag is set directly, standing for the edit or run mode of the window.
        Bar->EditFlag = editFlag;
        Click(Bar->Tabs[2], Qt::MouseButton(button), travel);
        QCOMPARE(Bar->ActiveIndex(), activeAfter);
        QCOMPARE(Bar->ContextMenu->isVisible(), menu);
        // Hidden again so the menu does not stay open into cleanup.
        Bar->ContextMenu->hide();
    }

    void releaseWithOtherButtonIsNoClick()
    {
        MakeBar(3);
        TTab *tab = Bar->Tabs[1];
        const QPoint at(tab->width() / 2, 10);
        // The press is left and the release reports the right button while left is still held, so
        // the buttons do not match and nothing happens.
        Send(tab, QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        Send(tab, QEvent::MouseButtonRelease, Qt::RightButton, at, Qt::LeftButton);
        QCOMPARE(Bar->ActiveIndex(), 0);
        QVERIFY(!Bar->ContextMenu->isVisible());
    }

    void contextMenuItems()
    {
        MakeBar(1);
        QStringList texts;
        for (QAction *a : Bar->ContextMenu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // Default German texts, separators shown as "-", in menu order.
        QCOMPARE(texts, (QStringList{"Neues Blatt", "Blatt Löschen", "-", "Nach Links",
                                     "Nach Rechts", "-", "Umbenennen"}));
        // "Neues Blatt" from the menu adds a tab but keeps the active one.
        OpenMenuOn(0);
        // The new tab is added but the active one stays, and only "new" is reported.
        Bar->MenuNew->trigger();
        QCOMPARE(Captions(*Bar), (QStringList{"Blatt 1", "Blatt 2"}));
        QCOMPARE(Bar->ActiveIndex(), 0);
        QCOMPARE(Events.Log, QStringList{QStringLiteral("new")});
    }

    void languageUpdate()
    {
        MakeBar(1);
        TEnglish english;
        QCoreApplication::installTranslator(&english);
        // LanguageUpdate reads the menu texts again through the installed translator.
        Bar->LanguageUpdate();
        // The tab added while the translator is installed takes the English prefix "Sheet".
        Bar->AddTab();
        // Removing the translator afterwards does not change texts already set.
        QCoreApplication::removeTranslator(&english);
        QStringList texts;
        for (QAction *a : Bar->ContextMenu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts, (QStringList{"New Sheet", "Delete Sheet", "To Left", "To Right", "Rename"}));
        // Existing captions stay; new tabs take the language of their moment.
        QCOMPARE(Captions(*Bar), (QStringList{"Blatt 1", "Sheet 2"}));
    }

    void overflowAndArrows()
    {
        // 400 wide: the fixed part takes 52, every tab is 80 wide: about four tabs fit.
        MakeBar(10, 400);
        // At 400 wide, 400 - 52 = 348 leaves room for about four tabs of 80.
        QCOMPARE(Bar->FirstVisible(), 0);
        const int last = Bar->LastVisible();
        // The bound is loose on purpose, so the check does not hang on exact pixel widths.
        QVERIFY(last >= 2 && last < 9);
        QVERIFY(Bar->RightArrow->isEnabled());
        QVERIFY(!Bar->LeftArrow->isEnabled());
        // NoneHidden holds while no tab is hidden on the left.
        QVERIFY(Bar->Dummy->NoneHidden);
        // The tab after the last visible one peeks out under the arrow; the ones after it hide.
        QVERIFY(Bar->Tabs[size_t(last + 1)]->isVisible());
        // Every tab from last + 2 on is hidden; only last + 1 peeks out.
        for (int i = last + 2; i < 10; ++i)
            QVERIFY2(!Bar->Tabs[size_t(i)]->isVisible(), qPrintable(QString::number(i)));

        QTest::mouseClick(Bar->RightArrow, Qt::LeftButton);
        // One click on the right arrow moves the row by one tab and hides tab 0.
        QCOMPARE(Bar->FirstVisible(), 1);
        QVERIFY(!Bar->Tabs[0]->isVisible());
        QVERIFY(Bar->LeftArrow->isEnabled());
        QVERIFY(!Bar->Dummy->NoneHidden);
        // Twenty clicks are more than enough to reach the end; once there, the right arrow is
        // disabled.
        for (int i = 0; i < 20; ++i)
            QTest::mouseClick(Bar->RightArrow, Qt::LeftButton);
        QCOMPARE(Bar->LastVisible(), 9);
        QVERIFY(Bar->Tabs[9]->isVisible());
        QVERIFY(!Bar->RightArrow->isEnabled());
        const int lastPage = Bar->FirstVisible();
        QVERIFY(lastPage > 1);

        // Left shows the page that ends with the tab before the first visible one.
        QTest::mouseClick(Bar->LeftArrow, Qt::LeftButton);
        // The left arrow shows the page that ends just before the former first tab.
        QVERIFY(Bar->FirstVisible() < lastPage);
        QCOMPARE(Bar->LastVisible(), lastPage - 1);

        // The dummy brings back the tab hidden on the left and makes it active.
        const int before = Bar->FirstVisible();
        // Some tab must be hidden on the left for the dummy to bring back.
        QVERIFY(before > 0);
        // A click on the dummy makes the tab left of the row active and scrolls it into view.
        QTest::mouseClick(Bar->Dummy, Qt::LeftButton);
        QCOMPARE(Bar->ActiveIndex(), before - 1);
        QCOMPARE(Bar->FirstVisible(), before - 1);
        QVERIFY(Bar->Tabs[size_t(before - 1)]->isVisible());
    }

    void activatingHiddenTabScrollsItIn()
    {
        MakeBar(10, 400);
        // Making a hidden tab active scrolls the row so that it becomes the last visible tab.
        Bar->SetActive(8);
        QCOMPARE(Bar->LastVisible(), 8);
        QVERIFY(Bar->FirstVisible() > 0);
        QVERIFY(Bar->Tabs[8]->isVisible());
        // Its right edge ends before the right arrow.
        QVERIFY(Bar->Tabs[8]->geometry().right() < Bar->width() - TTabLeiste::ArrowWidth + 10);
        // A tab already visible does not scroll the row.
        const int first = Bar->FirstVisible();
        // Making an already visible tab active leaves the row where it is.
        Bar->SetActive(first);
        QCOMPARE(Bar->FirstVisible(), first);
    }

    void resizeShowsMoreTabs()
    {
        MakeBar(6, 300);
        QVERIFY(Bar->LastVisible() < 5);
        // Resizing lays the row out again, and at 900 all six tabs fit.
        Bar->resize(900, 20);
        QCOMPARE(Bar->LastVisible(), 5);
        QVERIFY(!Bar->RightArrow->isEnabled());
        // The right arrow moves with the right edge of the bar.
        QCOMPARE(Bar->RightArrow->x(), 900 - TTabLeiste::ArrowWidth);
        // Resize to a taller bar: overlap and dummy follow the height.
        Bar->resize(900, 30);
        // The overlap is half the bar height: 30 / 2 = 15.
        QCOMPARE(Bar->Overlap(), 15);
        QCOMPARE(Bar->Dummy->width(), 25);
        QCOMPARE(Bar->Tabs[0]->height(), 30);
    }

    void painting()
    {
        MakeBar(2);
        // SetColor stores the colour in the static SharedTabColor, which all tabs read.
        Bar->SetColor(0x3060C0);
        QCOMPARE(TTabLeiste::SharedTabColor, 0x3060C0);
        const auto centre = [](TTab *t) {
            // Samples the tab's middle column three rows below its top.
            return t->grab().toImage().pixelColor(t->width() / 2, 3);
        };
        // Colours are $BBGGRR.
        QCOMPARE(centre(Bar->Tabs[0]), QColor(0xC0, 0x60, 0x30));
        QCOMPARE(centre(Bar->Tabs[1]), QColor(0xC0, 0xC0, 0xC0));
        Bar->SetActive(1);
        QCOMPARE(centre(Bar->Tabs[1]), QColor(0xC0, 0x60, 0x30));
        QCOMPARE(centre(Bar->Tabs[0]), QColor(0xC0, 0xC0, 0xC0));
        // The arrows' pictures differ by state.
        QVERIFY(TTabArrow::Picture("aktiv_rechts").toImage() !=
                TTabArrow::Picture("inaktiv_rechts").toImage());
        // The arrow pictures are looked up by name; an active and an inactive arrow differ, and so
        // do the left and the right arrow.
        QVERIFY(TTabArrow::Picture("aktiv_links").toImage() !=
                TTabArrow::Picture("aktiv_rechts").toImage());
    }
};

QTEST_MAIN(TstTabLeiste)
#include "tst_tableiste.moc"
