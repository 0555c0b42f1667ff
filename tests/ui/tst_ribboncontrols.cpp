// Owner-drawn ribbon controls: tab layout and selection, the colour states of the two buttons and
// the pixels they paint.

#include "IconButton.h"
#include "uFramePanel.h"
#include "uQtColor.h"
#include "uRibbonButton.h"
#include "uTabBar.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Turns a $BBGGRR integer into Qt's QRgb through ToQColor, so that expected colours given as
// integers can be compared with grabbed pixels.
QRgb Rgb(int bgr)
{
    return ToQColor(bgr).rgb();
}

QRgb Grey(int g)
{
    return qRgb(g, g, g);
}

// Masks off the alpha byte and prints six hex digits, so comparisons ignore alpha and failure
// messages show readable colours.
QString Hex(QRgb c)
{
    return QString::asprintf("#%06x", c & RGB_MASK);
}

// Bounding box of the dark pixels (caption ink) inside area.
QRect InkBox(const QImage &image, const QRect &area)
{
    // Grows the box by a one-pixel rectangle for each pixel with grey below 128; the box stays
    // empty if there is none.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

void SendEnter(QWidget *w)
{
    // Delivers an enter event straight to the widget at its centre, without moving the real
    // pointer, so the hover state can be set on its own.
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QEnterEvent event(local, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &event);
}

void SendLeave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

const TRibbonButton::TColorSet *ColorSetByName(const QString &name)
{
    // Any name other than "normal" or "hover" yields the pressed set.
    if (name == "normal")
        return &TRibbonButton::NormalColors;
    if (name == "hover")
        return &TRibbonButton::HoverColors;
    return &TRibbonButton::PressedColors;
}

} // namespace

class TestRibbonControls : public QObject {
    Q_OBJECT

private:
    // Shown and active, so that focus changes really happen.
    std::unique_ptr<QWidget> Window;
    QLineEdit *Elsewhere = nullptr; // takes the focus away from the widget under test

    TTabBar *MakeBar(int selectBeforeArrange = 0);
    TRibbonButton *MakeRibbonButton(int w, int h);
    void Act(QWidget *w, const QString &step);

private slots:
    void init();
    void cleanup();

    void tabLefts_data();
    void tabLefts();
    void tabGeometry_data();
    void tabGeometry();
    void setTabIndexIgnored_data();
    void setTabIndexIgnored();
    void tabPress_data();
    void tabPress();
    void tabPixels_data();
    void tabPixels();
    void tabCaptionCentred();

    void ribbonStates_data();
    void ribbonStates();
    void ribbonLeaveWhilePressedThroughWindow();
    void ribbonClick_data();
    void ribbonClick();
    void ribbonGradientRows_data();
    void ribbonGradientRows();
    void ribbonGradientReachesBottom_data();
    void ribbonGradientReachesBottom();
    void ribbonPixels();
    void ribbonSmallHeights_data();
    void ribbonSmallHeights();
    void ribbonPicture_data();
    void ribbonPicture();
    void ribbonCaptionPosition_data();
    void ribbonCaptionPosition();
    void ribbonDisabledLooksFaded();

    void iconButtonColours_data();
    void iconButtonColours();
    void iconButtonPicture();

    void framePanelPixels();
};

void TestRibbonControls::init()
{
    // A fresh window per test; every widget under test is its child, so the reset in cleanup
    // deletes them all.
    Window = std::make_unique<QWidget>();
    Window->resize(640, 200);
    Elsewhere = new QLineEdit(Window.get());
    Elsewhere->setGeometry(600, 150, 30, 20);
    Window->show();
    Window->activateWindow();
    // Waiting for activation matters because the focus steps and focus assertions need an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    // The line edit holds the focus at the start, so a later "focus" step is a real change of
    // focus.
    Elsewhere->setFocus();
}

void TestRibbonControls::cleanup()
{
    Window.reset();
}

TTabBar *TestRibbonControls::MakeBar(int selectBeforeArrange)
{
    auto *bar = new TTabBar(Window.get(), 5);
    // A 560-wide bar of five 100-wide tabs leaves empty bar to the right of the last tab, which
    // tabPixels samples.
    bar->setGeometry(0, 0, 560, 30);
    bar->SetColor(0xC0C0C0);
    bar->Captions = {"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
    bar->TabWidths.assign(5, 100);
    // Selecting by assignment before ArrangeTabs is one of the two ways tabGeometry compares.
    bar->TabIndex = selectBeforeArrange;
    bar->ArrangeTabs();
    bar->show();
    return bar;
}

TRibbonButton *TestRibbonControls::MakeRibbonButton(int w, int h)
{
    auto *button = new TRibbonButton(Window.get());
    button->setGeometry(10, 40, w, h);
    button->show();
    return button;
}

// One step of a scripted interaction.
void TestRibbonControls::Act(QWidget *w, const QString &step)
{
    // Every pointer step is aimed at the widget's centre, and "moveout" and "releaseout" at a
    // point just above-left of it. An unknown step fails the test.
    const QPoint inside(w->width() / 2, w->height() / 2);
    if (step == "enter")
        SendEnter(w);
    else if (step == "leave")
        SendLeave(w);
    else if (step == "press")
        QTest::mousePress(w, Qt::LeftButton, {}, inside);
    else if (step == "rpress")
        QTest::mousePress(w, Qt::RightButton, {}, inside);
    else if (step == "release")
        QTest::mouseRelease(w, Qt::LeftButton, {}, inside);
    else if (step == "rrelease")
        QTest::mouseRelease(w, Qt::RightButton, {}, inside);
    else if (step == "moveout") // with the button held
        QTest::mouseMove(w, QPoint(-5, -5));
    else if (step == "movein")
        QTest::mouseMove(w, inside);
    else if (step == "releaseout")
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(-5, -5));
    else if (step == "focus")
        w->setFocus();
    else if (step == "blur")
        Elsewhere->setFocus();
    else if (step == "keydown")
        QTest::keyPress(w, Qt::Key_Return);
    else if (step == "keydownpad")
        QTest::keyPress(w, Qt::Key_Enter, Qt::KeypadModifier);
    else if (step == "keydownspace")
        QTest::keyPress(w, Qt::Key_Space);
    else if (step == "keyupA")
        QTest::keyRelease(w, Qt::Key_A);
    else if (step == "keyup")
        QTest::keyRelease(w, Qt::Key_Return);
    else
        QFAIL(qPrintable("unknown step " + step));
}

// --- tab bar ---------------------------------------------------------------------------------

void TestRibbonControls::tabLefts_data()
{
    // Each tab starts one pixel after the previous one ends, beginning at 2. For 10, 0, 7 and 50
    // that gives 2, then 2+10+1 = 13, then 13+0+1 = 14, then 14+7+1 = 22. No widths give no lefts.
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("lefts");
    QTest::newRow("five tabs of 100")
        << QList<int>{100, 100, 100, 100, 100} << QList<int>{2, 103, 204, 305, 406};
    QTest::newRow("mixed widths") << QList<int>{10, 0, 7, 50} << QList<int>{2, 13, 14, 22};
    QTest::newRow("single") << QList<int>{80} << QList<int>{2};
    QTest::newRow("none") << QList<int>{} << QList<int>{};
}

void TestRibbonControls::tabLefts()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, lefts);
    const std::vector<int> got = TTabBar::ComputeTabLefts({widths.begin(), widths.end()});
    QCOMPARE(QList<int>(got.begin(), got.end()), lefts);
}

// Both ways of reaching "tab 2 selected" must give the same layout.
void TestRibbonControls::tabGeometry_data()
{
    QTest::addColumn<bool>("selectAfterArrange");
    QTest::newRow("TabIndex before ArrangeTabs") << false;
    QTest::newRow("SetTabIndex after ArrangeTabs") << true;
}

void TestRibbonControls::tabGeometry()
{
    QFETCH(bool, selectAfterArrange);
    // False selects tab 2 before arranging; true arranges with tab 0 and selects tab 2 afterwards.
    TTabBar *bar = MakeBar(selectAfterArrange ? 0 : 2);
    if (selectAfterArrange)
        bar->SetTabIndex(2);

    QCOMPARE(bar->TabIndex, 2);
    QCOMPARE(bar->TabLefts, (std::vector<int>{2, 103, 204, 305, 406}));
    const int lefts[] = {2, 103, 204, 305, 406};
    for (int i = 0; i < 5; ++i) {
        const TTabElement *tab = bar->Tabs[i];
        QCOMPARE(tab->TabNumber, i);
        QCOMPARE(tab->Caption, bar->Captions[i]);
        QCOMPARE(tab->Selected, i == 2);
        QVERIFY(tab->isVisible());
        // The selected tab grows by two pixels on each side and reaches the top: left 204 becomes
        // 202, and 100x26 at y 4 becomes 104x30 at y 0.
        const QRect expected = i == 2 ? QRect(202, 0, 104, 30) : QRect(lefts[i], 4, 100, 26);
        QCOMPARE(tab->geometry(), expected);
        // Pictures are drawn once for the deselected size and reused when selected.
        QCOMPARE(tab->NormalPicture().size(), QSize(100, 26));
        QCOMPARE(tab->SelectedPicture().size(), QSize(104, 30));
    }
    // The selected tab overlaps both neighbours by one pixel and lies on top of them.
    QCOMPARE(bar->childAt(202, 15), bar->Tabs[2]);
    QCOMPARE(bar->childAt(305, 15), bar->Tabs[2]);
}

void TestRibbonControls::setTabIndexIgnored_data()
{
    QTest::addColumn<int>("index");
    // Reselecting the current tab, and the out-of-range indices 5 and -1, all leave everything as
    // it was.
    QTest::newRow("current index") << 1;
    QTest::newRow("tab count") << 5;
    QTest::newRow("minus one") << -1;
}

void TestRibbonControls::setTabIndexIgnored()
{
    QFETCH(int, index);
    TTabBar *bar = MakeBar();
    bar->SetTabIndex(1);
    int changes = 0;
    bar->OnChange = [&changes](TTabBar *) { ++changes; };
    QList<QRect> before;
    for (const TTabElement *tab : bar->Tabs)
        before << tab->geometry();

    bar->SetTabIndex(index);

    // OnChange is not called for an ignored index.
    QCOMPARE(changes, 0);
    QCOMPARE(bar->TabIndex, 1);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(bar->Tabs[i]->Selected, i == 1);
        QCOMPARE(bar->Tabs[i]->geometry(), before[i]);
    }
}

// Presses are aimed at a point of the bar and delivered to whatever child lies there, so the
// overlap of the selected tab with its neighbours is part of what is tested.
void TestRibbonControls::tabPress_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("index");
    // Presses on the selected tab, including its overlap with a neighbour, change nothing.
    QTest::newRow("selected tab") << QPoint(250, 15) << int(Qt::LeftButton) << 0 << 2;
    QTest::newRow("selected tab over left neighbour")
        << QPoint(202, 15) << int(Qt::LeftButton) << 0 << 2;
    QTest::newRow("selected tab over right neighbour")
        << QPoint(305, 15) << int(Qt::LeftButton) << 0 << 2;
    QTest::newRow("other tab, left button") << QPoint(150, 15) << int(Qt::LeftButton) << 1 << 1;
    // Any mouse button selects another tab, right and middle included.
    QTest::newRow("other tab, right button") << QPoint(450, 28) << int(Qt::RightButton) << 1 << 4;
    QTest::newRow("first tab near its edge") << QPoint(2, 4) << int(Qt::MiddleButton) << 1 << 0;
    // y 2 lies above the normal tabs, which start at y 4, so the press lands on the bar itself.
    QTest::newRow("bar above a normal tab") << QPoint(150, 2) << int(Qt::LeftButton) << 0 << 2;
    // x 102 is the one-pixel gap between tab 0 (ending at 101) and tab 1 (starting at 103).
    QTest::newRow("gap between tabs") << QPoint(102, 15) << int(Qt::LeftButton) << 0 << 2;
}

void TestRibbonControls::tabPress()
{
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(int, changes);
    QFETCH(int, index);
    TTabBar *bar = MakeBar(0);
    bar->SetTabIndex(2);
    int seen = 0;
    int indexSeen = -1;
    bar->OnChange = [&](TTabBar *sender) {
        QCOMPARE(sender, bar);
        ++seen;
        indexSeen = sender->TabIndex;
    };

    // With no child at the point, the press goes to the bar itself.
    QWidget *target = bar->childAt(at);
    if (!target)
        target = bar;
    const QPoint local = target->mapFrom(bar, at);
    QTest::mousePress(target, Qt::MouseButton(button), {}, local);
    // The selection changes on the press, so OnChange has already run before the release.
    QCOMPARE(seen, changes); // on press, before any release
    QTest::mouseRelease(target, Qt::MouseButton(button), {}, local);

    QCOMPARE(seen, changes);
    QCOMPARE(bar->TabIndex, index);
    if (changes)
        QCOMPARE(indexSeen, index);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(bar->Tabs[i]->Selected, i == index);
        // The static rect helpers give the expected layout, so every tab's geometry is checked
        // against the new selection.
        const QRect expected = i == index ? TTabBar::SelectedTabRect(bar->TabLefts[i], 100, 30)
                                          : TTabBar::NormalTabRect(bar->TabLefts[i], 100, 30);
        QCOMPARE(bar->Tabs[i]->geometry(), expected);
    }
}

// Bar with tab 2 selected; tab 0 lies at x 2..101, y 4..29.
void TestRibbonControls::tabPixels_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    // A normal tab has a grey 0x8F outline, a white first inner row, and then rows that darken
    // step by step downwards.
    QTest::newRow("normal tab, top outline") << QPoint(50, 4) << Grey(0x8F);
    QTest::newRow("normal tab, left outline") << QPoint(2, 15) << Grey(0x8F);
    QTest::newRow("normal tab, right outline") << QPoint(101, 15) << Grey(0x8F);
    QTest::newRow("normal tab, bottom outline") << QPoint(50, 29) << Grey(0x8F);
    QTest::newRow("normal tab, row 1 white") << QPoint(4, 5) << Grey(255);
    QTest::newRow("normal tab, row 2") << QPoint(4, 6) << Grey(245);
    QTest::newRow("normal tab, row 3") << QPoint(3, 7) << Grey(242);
    QTest::newRow("normal tab, row 10") << QPoint(4, 14) << Grey(221);
    QTest::newRow("normal tab, row 11") << QPoint(4, 15) << Grey(220);
    QTest::newRow("normal tab, row 17") << QPoint(4, 21) << Grey(214);
    QTest::newRow("normal tab, row 24") << QPoint(100, 28) << Grey(205);
    // Between tabs the bar colour shows, over the grey bottom line the bar draws across its whole
    // width.
    QTest::newRow("gap, bar colour") << QPoint(102, 10) << Grey(0xC0);
    QTest::newRow("gap, bar bottom line") << QPoint(102, 29) << Grey(0x8F);
    QTest::newRow("above a normal tab") << QPoint(50, 3) << Grey(0xC0);
    QTest::newRow("selected tab, left edge over neighbour") << QPoint(202, 15) << Grey(0x8F);
    QTest::newRow("selected tab, top edge") << QPoint(250, 0) << Grey(0x8F);
    QTest::newRow("selected tab, right edge over neighbour") << QPoint(305, 15) << Grey(0x8F);
    // The selected tab is white at its bottom row instead of having an outline there.
    QTest::newRow("selected tab, open bottom") << QPoint(250, 29) << Grey(255);
    QTest::newRow("selected tab, inside") << QPoint(205, 15) << Grey(255);
    QTest::newRow("right of the last tab") << QPoint(550, 10) << Grey(0xC0);
    QTest::newRow("right of the last tab, bottom line") << QPoint(550, 29) << Grey(0x8F);
}

void TestRibbonControls::tabPixels()
{
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    TTabBar *bar = MakeBar(2);
    const QImage image = bar->grab().toImage();
    QCOMPARE(image.size(), QSize(560, 30));
    QCOMPARE(Hex(image.pixel(at)), Hex(colour));
}

void TestRibbonControls::tabCaptionCentred()
{
    TTabBar *bar = MakeBar(0);
    for (const TTabElement *tab : bar->Tabs) {
        for (const QImage &picture : {tab->NormalPicture(), tab->SelectedPicture()}) {
            // Searches inside a one-pixel inset of each picture; a caption without ink fails with
            // its name.
            const QRect ink = InkBox(picture, picture.rect().adjusted(1, 1, -1, -1));
            QVERIFY2(!ink.isEmpty(), qPrintable(tab->Caption));
            // Glyph bearings keep the ink a pixel or two off the exact centre.
            QVERIFY2(qAbs((ink.left() + ink.right()) - picture.width()) <= 4,
                     qPrintable(tab->Caption));
            QVERIFY2(qAbs((ink.top() + ink.bottom()) - picture.height()) <= 6,
                     qPrintable(tab->Caption));
        }
    }
}

// --- ribbon button ---------------------------------------------------------------------------

void TestRibbonControls::ribbonStates_data()
{
    // "colours" names the expected colour set, keyPressed whether Enter is held, and focused
    // whether the button has focus at the end.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<bool>("keyPressed");
    QTest::addColumn<bool>("focused");
    QTest::newRow("untouched") << ""
                               << "normal" << false << false;
    QTest::newRow("mouse over") << "enter"
                                << "hover" << false << false;
    QTest::newRow("mouse gone") << "enter leave"
                                << "normal" << false << false;
    // A mouse press with either button takes the focus.
    QTest::newRow("pressed") << "enter press"
                             << "pressed" << false << true;
    QTest::newRow("right button pressed") << "enter rpress"
                                          << "pressed" << false << true;
    QTest::newRow("released over") << "enter press release"
                                   << "hover" << false << true;
    QTest::newRow("right button released") << "enter rpress rrelease"
                                           << "hover" << false << true;
    // Leaving while pressed shows the normal colours, and entering again while still held returns
    // to pressed.
    QTest::newRow("leave while pressed") << "enter press leave"
                                         << "normal" << false << true;
    QTest::newRow("back on while pressed") << "enter press leave enter"
                                           << "pressed" << false << true;
    QTest::newRow("drag off") << "enter press moveout"
                              << "normal" << false << true;
    QTest::newRow("drag off and back") << "enter press moveout movein"
                                       << "pressed" << false << true;
    QTest::newRow("released outside") << "enter press moveout releaseout leave"
                                      << "normal" << false << true;
    QTest::newRow("focused") << "focus"
                             << "normal" << false << true;
    // Holding Enter or keypad Enter sets the key-pressed state but keeps the mouse colours.
    QTest::newRow("Enter held") << "focus keydown"
                                << "normal" << true << true;
    QTest::newRow("keypad Enter held") << "focus keydownpad"
                                       << "normal" << true << true;
    QTest::newRow("Enter held, mouse over") << "enter focus keydown"
                                            << "hover" << true << true;
    QTest::newRow("Enter released") << "focus keydown keyup"
                                    << "normal" << false << true;
    // Releasing any key clears the key-pressed state, not only Enter.
    QTest::newRow("other key released") << "focus keydown keyupA"
                                        << "normal" << false << true;
    // Losing the focus also clears the key-pressed state.
    QTest::newRow("focus lost while Enter held") << "focus keydown blur"
                                                 << "normal" << false << false;
    // Space neither sets the key-pressed state nor clicks.
    QTest::newRow("Space is not Enter") << "focus keydownspace"
                                        << "normal" << false << true;
}

// The state after a script of events, read both from the accessors and from the painted pixels.
void TestRibbonControls::ribbonStates()
{
    QFETCH(QString, steps);
    QFETCH(QString, colours);
    QFETCH(bool, keyPressed);
    QFETCH(bool, focused);
    TRibbonButton *button = MakeRibbonButton(100, 30);
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts))
        Act(button, step);

    const TRibbonButton::TColorSet *set = ColorSetByName(colours);
    QCOMPARE(Hex(Rgb(button->CurrentTop())), Hex(Rgb(set->Top)));
    QCOMPARE(Hex(Rgb(button->CurrentBottom())), Hex(Rgb(set->Bottom)));
    QCOMPARE(Hex(Rgb(button->CurrentBorder())), Hex(Rgb(set->Border)));
    QCOMPARE(button->KeyPressed(), keyPressed);
    QCOMPARE(button->hasFocus(), focused);

    const QImage image = button->grab().toImage();
    // A held Enter paints the pressed top whatever the mouse colour set.
    const int top = keyPressed ? TRibbonButton::PressedColors.Top : set->Top;
    const int border = focused ? TRibbonButton::FocusColor : set->Border;
    // Row 1 is the inner outline, which when focused is BlendColor of the focus colour and the top
    // at 0.3; row 2 blends top and bottom at 0.9. A held Enter takes both from the pressed set.
    QCOMPARE(Hex(image.pixel(50, 1)),
             Hex(focused ? Rgb(BlendColor(TRibbonButton::FocusColor, top, 0.3)) : Rgb(top)));
    QCOMPARE(Hex(image.pixel(50, 2)),
             Hex(Rgb(BlendColor(top, keyPressed ? TRibbonButton::PressedColors.Bottom : set->Bottom,
                                0.9))));
    // The outer border at x 0 uses the focus colour whenever the button has focus.
    QCOMPARE(Hex(image.pixel(0, 15)), Hex(Rgb(border)));
}

// The same drag through the window system, where the toolkit holds back enter and leave while
// the button is down.
void TestRibbonControls::ribbonLeaveWhilePressedThroughWindow()
{
    // The mouse events are sent to the window, so they go through the toolkit's mouse grab instead
    // of reaching the button directly.
    TRibbonButton *button = MakeRibbonButton(100, 30);
    QWindow *window = Window->windowHandle();
    QVERIFY(window);
    const QPoint inside = button->geometry().center();
    const QPoint outside(300, 150);
    QSignalSpy clicked(button, &TRibbonButton::clicked);

    QTest::mouseMove(window, outside);
    QTest::mouseMove(window, inside);
    QCOMPARE(button->CurrentTop(), TRibbonButton::HoverColors.Top);
    QTest::mousePress(window, Qt::LeftButton, {}, inside);
    QCOMPARE(button->CurrentTop(), TRibbonButton::PressedColors.Top);
    QTest::mouseMove(window, outside);
    // Moving off while held shows the normal colours, and moving back shows pressed again.
    QCOMPARE(button->CurrentTop(), TRibbonButton::NormalColors.Top);
    QTest::mouseMove(window, inside);
    QCOMPARE(button->CurrentTop(), TRibbonButton::PressedColors.Top);
    QTest::mouseMove(window, outside);
    QTest::mouseRelease(window, Qt::LeftButton, {}, outside);
    QCOMPARE(button->CurrentTop(), TRibbonButton::NormalColors.Top);
    // Releasing outside the button emits no click.
    QCOMPARE(clicked.count(), 0);

    QTest::mouseMove(window, inside);
    QTest::mouseClick(window, Qt::LeftButton, {}, inside);
    QCOMPARE(button->CurrentTop(), TRibbonButton::HoverColors.Top);
    // A full click inside emits one click and leaves the hover colours behind.
    QCOMPARE(clicked.count(), 1);
}

void TestRibbonControls::ribbonClick_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("clicks");
    // Only the left button clicks; a release outside cancels, and coming back before the release
    // restores the click.
    QTest::newRow("left click") << "enter press release" << 1;
    QTest::newRow("right click") << "enter rpress rrelease" << 0;
    QTest::newRow("released outside") << "enter press moveout releaseout" << 0;
    QTest::newRow("dragged off and back") << "enter press moveout movein release" << 1;
    // Enter clicks without any mouse steps, and each key press while held is one click, so three
    // presses give three.
    QTest::newRow("Enter key") << "keydown keyup" << 1;
    QTest::newRow("keypad Enter key") << "keydownpad keyup" << 1;
    QTest::newRow("Enter repeated while held") << "keydown keydown keydown keyup" << 3;
    QTest::newRow("Space") << "keydownspace" << 0;
}

// A click takes the focus before the handler runs, so a handler sees the button focused.
void TestRibbonControls::ribbonClick()
{
    QFETCH(QString, steps);
    QFETCH(int, clicks);
    TRibbonButton *button = MakeRibbonButton(100, 30);
    int seen = 0;
    // Starts true and is ANDed in every call, so a single call without focus fails the test.
    bool focusedInHandler = true;
    connect(button, &TRibbonButton::clicked, this, [&] {
        ++seen;
        focusedInHandler = focusedInHandler && button->hasFocus();
    });
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts))
        Act(button, step);
    QCOMPARE(seen, clicks);
    QVERIFY(focusedInHandler);
}

// Top red 123 and bottom black: a row at fraction f has red trunc(123 f), never near a whole
// number, so rounding of f cannot flip a result.
void TestRibbonControls::ribbonGradientRows_data()
{
    // In the expected lists, -1 marks a border row that the gradient does not paint. The other
    // entries are trunc(123 * f), for example 123 * 0.9 = 110.7 becoming 110 and 123 * 0.8 = 98.4
    // becoming 98.
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("reds");
    QTest::newRow("15 high: one tenth per row")
        << 15 << QList<int>{-1, 123, 110, 110, 98, 98, 86, 73, 61, 49, 36, 24, 12, 0, -1};
    // Eight rows (4..11) leave room for eight steps, but the first of them never steps.
    QTest::newRow("13 high: stops one tenth short")
        << 13 << QList<int>{-1, 123, 110, 110, 98, 86, 73, 61, 49, 36, 24, 12, -1};
    QTest::newRow("6 high: a single step") << 6 << QList<int>{-1, 123, 110, 110, 86, -1};
    // From 5 pixels down, rows 2 and 3 stay at the first step and nothing lies below them.
    QTest::newRow("5 high: no rows beyond 3") << 5 << QList<int>{-1, 123, 110, 110, -1};
    QTest::newRow("4 high") << 4 << QList<int>{-1, 123, 110, 110};
    QTest::newRow("2 high") << 2 << QList<int>{-1, 123};
    // A zero height gives no rows at all.
    QTest::newRow("0 high") << 0 << QList<int>{};
}

void TestRibbonControls::ribbonGradientRows()
{
    QFETCH(int, height);
    QFETCH(QList<int>, reds);
    const std::vector<int> rows = TRibbonButton::GradientRows(0x7B, 0x000000, height);
    QList<int> got;
    // Any negative value counts as an unpainted row, whichever negative number is returned.
    for (int c : rows)
        got << (c < 0 ? -1 : c);
    QCOMPARE(got, reds);
}

// From 14 pixels on the gradient reaches the bottom colour at the last row inside the border,
// advancing at most one tenth per row.
void TestRibbonControls::ribbonGradientReachesBottom_data()
{
    QTest::addColumn<int>("height");
    for (int h : {14, 20, 30, 50, 100, 400})
        QTest::addRow("%d high", h) << h;
}

void TestRibbonControls::ribbonGradientReachesBottom()
{
    QFETCH(int, height);
    const int top = 0x7B;
    const std::vector<int> rows = TRibbonButton::GradientRows(top, 0, height);
    // The last row inside the border, height - 2, reaches the bottom colour 0, and the border row
    // below it is unpainted.
    QCOMPARE(rows[height - 2], 0);
    QCOMPARE(rows[height - 1], -1);
    // Map each red value back to its tenth and check the steps.
    int previous = 10;
    for (int y = 1; y <= height - 2; ++y) {
        int tenth = -1;
        // Finds the tenth k whose BlendColor gives exactly this row's value; a row that matches
        // none fails the test.
        for (int k = 0; k <= 10; ++k)
            if (rows[y] == BlendColor(top, 0, k / 10.0))
                tenth = k;
        QVERIFY2(tenth >= 0, qPrintable(QString("row %1").arg(y)));
        QVERIFY2(previous - tenth == 0 || previous - tenth == 1,
                 qPrintable(QString("row %1 jumps from %2 to %3").arg(y).arg(previous).arg(tenth)));
        previous = tenth;
    }
}

// Literal colours guard the $BBGGRR byte order end to end.
void TestRibbonControls::ribbonPixels()
{
    TRibbonButton *button = MakeRibbonButton(100, 50);
    QImage image = button->grab().toImage();
    QCOMPARE(image.size(), QSize(100, 50));
    // Default colours, checked as literal hex strings: top row, bottom row, and the same border
    // colour at corners and edge midpoints.
    QCOMPARE(Hex(image.pixel(50, 1)), QString("#eeeeee"));
    QCOMPARE(Hex(image.pixel(50, 48)), QString("#e2e2e2"));
    for (const QPoint &p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 49), QPoint(99, 49),
                            QPoint(50, 0), QPoint(50, 49), QPoint(0, 25), QPoint(99, 25)})
        QCOMPARE(Hex(image.pixel(p)), QString("#b4b4b4"));
    // Every pixel of a row has the row's colour.
    for (int x = 1; x < 99; ++x)
        QCOMPARE(image.pixel(x, 30), image.pixel(1, 30));

    button->setFocus();
    SendEnter(button);
    image = button->grab().toImage();
    // Focus and hover together: the outer border takes the focus colour.
    QCOMPARE(Hex(image.pixel(0, 25)), QString("#009dd9"));
    QCOMPARE(Hex(image.pixel(99, 49)), QString("#009dd9"));
    // Every inner outline point is the 0.3 blend of the focus colour and the hovered top.
    const QString inner = Hex(Rgb(BlendColor(0xD99D00, 0xFEF1E0, 0.3)));
    for (const QPoint &p :
         {QPoint(1, 1), QPoint(98, 1), QPoint(1, 48), QPoint(98, 48), QPoint(50, 1), QPoint(1, 25)})
        QCOMPARE(Hex(image.pixel(p)), inner);
    // The first gradient row blends the two literal colours at 0.9.
    QCOMPARE(Hex(image.pixel(2, 2)), Hex(Rgb(BlendColor(0xFEF1E0, 0xFEEFDA, 0.9))));

    // Holding Enter switches the gradient to the pressed literals.
    QTest::keyPress(button, Qt::Key_Return);
    image = button->grab().toImage();
    QCOMPARE(Hex(image.pixel(50, 3)), Hex(Rgb(BlendColor(0xFDE2BD, 0xFDDCB0, 0.9))));
    // The inner outline mixes the focus colour with the pressed top while Enter is held.
    QCOMPARE(Hex(image.pixel(50, 48)), Hex(Rgb(BlendColor(0xD99D00, 0xFDE2BD, 0.3))));
    QTest::keyRelease(button, Qt::Key_Return);
}

void TestRibbonControls::ribbonSmallHeights_data()
{
    QTest::addColumn<int>("height");
    // Heights 1 to 6 leave little or no room inside the border; painting must still fill the full
    // size.
    for (int h : {1, 2, 3, 4, 5, 6})
        QTest::addRow("%d high", h) << h;
}

void TestRibbonControls::ribbonSmallHeights()
{
    QFETCH(int, height);
    TRibbonButton *button = MakeRibbonButton(40, height);
    button->SetCaption("Tiny");
    button->setFocus();
    const QImage image = button->grab().toImage();
    QCOMPARE(image.size(), QSize(40, height));
    // Bottom row is the border whatever the height.
    QCOMPARE(Hex(image.pixel(20, height - 1)), Hex(Rgb(TRibbonButton::FocusColor)));
}

void TestRibbonControls::ribbonPicture_data()
{
    QTest::addColumn<bool>("alignHorz");
    QTest::addColumn<int>("picLeft");
    QTest::addColumn<int>("picTop");
    QTest::addColumn<QPoint>("origin");
    // Left-aligned places the picture at PicLeft, PicTop. Centred ignores PicLeft and centres the
    // 24 pixels in 100: (100 - 24) / 2 = 38.
    QTest::newRow("left aligned") << true << 3 << 3 << QPoint(3, 3);
    QTest::newRow("left aligned, defaults") << true << 1 << 1 << QPoint(1, 1);
    QTest::newRow("centred ignores PicLeft") << false << 3 << 2 << QPoint(38, 2);
}

// A 24 x 24 red picture whose top-left 6 x 6 block is in the transparent colour.
void TestRibbonControls::ribbonPicture()
{
    QFETCH(bool, alignHorz);
    QFETCH(int, picLeft);
    QFETCH(int, picTop);
    QFETCH(QPoint, origin);
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixelColor(x, y, ToQColor(0xEFEFEF));

    TRibbonButton *button = MakeRibbonButton(100, 30);
    button->SetPicture(picture);
    button->SetAlpha(0xEFEFEF);
    button->AlignHorz = alignHorz;
    button->PicLeft = picLeft;
    button->PicTop = picTop;
    const QImage image = button->grab().toImage();

    const QRgb red = qRgb(255, 0, 0);
    // Points of the picture outside the keyed block are red.
    for (const QPoint &p :
         {QPoint(6, 0), QPoint(23, 0), QPoint(0, 6), QPoint(23, 23), QPoint(10, 10)})
        QCOMPARE(Hex(image.pixel(origin + p)), Hex(red));
    // One pixel beyond the picture's left, right and bottom edges is not red.
    for (const QPoint &p : {QPoint(-1, 10), QPoint(24, 10), QPoint(10, 24)})
        QVERIFY(image.pixel(origin + p) != red);
    // The keyed block shows the button's own background.
    const int y = origin.y() + 3;
    // The keyed pixel at offset 3,3 must equal a background pixel 40 pixels to the right on the
    // same row.
    QCOMPARE(Hex(image.pixel(origin.x() + 3, y)), Hex(image.pixel(origin.x() + 40, y)));
}

void TestRibbonControls::ribbonCaptionPosition_data()
{
    QTest::addColumn<bool>("alignHorz");
    QTest::addColumn<int>("height");
    QTest::newRow("picture left, text right") << true << 30;
    QTest::newRow("picture above text") << false << 50;
}

void TestRibbonControls::ribbonCaptionPosition()
{
    QFETCH(bool, alignHorz);
    QFETCH(int, height);
    TRibbonButton *button = MakeRibbonButton(100, height);
    button->SetCaption("Start");
    button->AlignHorz = alignHorz;
    // TextLeft is checked only with horizontal alignment, and TextTop only without it.
    button->TextLeft = 30;
    button->TextTop = 28;
    const QImage image = button->grab().toImage();
    const QRect ink = InkBox(image, image.rect().adjusted(1, 1, -1, -1));
    QVERIFY(!ink.isEmpty());
    const QFontMetrics fm(button->font(), &image);
    if (alignHorz) {
        // Horizontally aligned text starts within two pixels of TextLeft and is vertically centred
        // to within three pixels.
        QVERIFY2(ink.left() >= 30 && ink.left() <= 32, qPrintable(QString::number(ink.left())));
        QVERIFY(qAbs((ink.top() + ink.bottom()) - height) <= 6);
    } else {
        QVERIFY(qAbs((ink.left() + ink.right()) - 100) <= 4);
        // Otherwise the text is horizontally centred and lies between TextTop and one line height
        // below it.
        QVERIFY(ink.top() >= 28 && ink.bottom() < 28 + fm.height());
    }
}

// --- icon button -----------------------------------------------------------------------------

void TestRibbonControls::iconButtonColours_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("colour");
    QTest::addColumn<bool>("lowered");
    QTest::addColumn<int>("clicks");
    // The colour column is the expected current colour; lowered is whether the pressed edge is
    // drawn.
    QTest::newRow("untouched") << "" << 0xE4E4E4 << false << 0;
    QTest::newRow("hover") << "enter" << TIconButton::HoverColor << false << 0;
    QTest::newRow("pressed") << "enter press" << TIconButton::PressColor << true << 0;
    QTest::newRow("clicked, still over")
        << "enter press release" << TIconButton::HoverColor << false << 1;
    QTest::newRow("right click, still over")
        << "enter rpress rrelease" << TIconButton::HoverColor << false << 0;
    QTest::newRow("clicked and left") << "enter press release leave" << 0xE4E4E4 << false << 1;
    // Dragging off drops the hover colour but stays lowered until the release.
    QTest::newRow("dragged off") << "enter press moveout" << 0xE4E4E4 << true << 0;
    QTest::newRow("released off") << "enter press moveout releaseout leave" << 0xE4E4E4 << false
                                  << 0;
}

void TestRibbonControls::iconButtonColours()
{
    QFETCH(QString, steps);
    QFETCH(int, colour);
    QFETCH(bool, lowered);
    QFETCH(int, clicks);
    auto *button = new TIconButton(Window.get());
    button->SetColor(0xE4E4E4);
    button->setGeometry(10, 40, 29, 29);
    button->show();
    QSignalSpy clicked(button, &TIconButton::clicked);
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts))
        Act(button, step);

    QCOMPARE(Hex(Rgb(button->Color())), Hex(Rgb(colour)));
    QCOMPARE(button->Lowered(), lowered);
    QCOMPARE(clicked.count(), clicks);
    const QImage image = button->grab().toImage();
    QCOMPARE(Hex(image.pixel(14, 14)), Hex(Rgb(colour)));
    // x 0 is the left edge: grey A0A0A0 when lowered, otherwise the fill colour.
    QCOMPARE(Hex(image.pixel(0, 14)), Hex(lowered ? qRgb(0xA0, 0xA0, 0xA0) : Rgb(colour)));
}

// A 2 x 2 picture stretched over 27 x 27 pixels from (1, 1): red and blue quadrants, the other
// two in the transparent colour.
void TestRibbonControls::iconButtonPicture()
{
    // Top-left red, bottom-right blue, and the other two in the colour set as transparent below.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));
    picture.setPixelColor(1, 1, QColor(0, 0, 255));
    picture.setPixelColor(1, 0, ToQColor(0xC0C0C0));
    picture.setPixelColor(0, 1, ToQColor(0xC0C0C0));

    auto *button = new TIconButton(Window.get());
    button->SetColor(0xF0F0F0);
    button->SetPicture(picture);
    button->SetAlpha(0xC0C0C0);
    button->setGeometry(10, 40, 29, 29);
    button->show();
    QImage image = button->grab().toImage();
    // The one-pixel margin at 0,0 shows the button colour.
    QCOMPARE(Hex(image.pixel(0, 0)), Hex(Grey(0xF0)));
    QCOMPARE(Hex(image.pixel(1, 1)), Hex(qRgb(255, 0, 0)));
    // Each source pixel covers about half of the 27 pixels from 1 to 27, so 12,12 is red and 16,16
    // is blue.
    QCOMPARE(Hex(image.pixel(12, 12)), Hex(qRgb(255, 0, 0)));
    QCOMPARE(Hex(image.pixel(27, 27)), Hex(qRgb(0, 0, 255)));
    QCOMPARE(Hex(image.pixel(16, 16)), Hex(qRgb(0, 0, 255)));
    // The keyed quadrants show the button colour.
    QCOMPARE(Hex(image.pixel(25, 3)), Hex(Grey(0xF0)));
    QCOMPARE(Hex(image.pixel(3, 25)), Hex(Grey(0xF0)));
    QCOMPARE(Hex(image.pixel(28, 28)), Hex(Grey(0xF0)));

    // The stretched copy follows the size: a new picture waits for the next resize.
    QImage green(1, 1, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    button->SetPicture(green);
    image = button->grab().toImage();
    // Right after SetPicture the old stretched red is still drawn.
    QCOMPARE(Hex(image.pixel(12, 12)), Hex(qRgb(255, 0, 0)));
    button->resize(40, 40);
    image = button->grab().toImage();
    QCOMPARE(Hex(image.pixel(12, 12)), Hex(qRgb(0, 255, 0)));
    // After the resize the green picture covers 1 to 38, and x 39 is margin again.
    QCOMPARE(Hex(image.pixel(38, 38)), Hex(qRgb(0, 255, 0)));
    QCOMPARE(Hex(image.pixel(39, 39)), Hex(Grey(0xF0)));
}

// --- frame panel -----------------------------------------------------------------------------

void TestRibbonControls::framePanelPixels()
{
    auto *panel = new TFramePanel(Window.get());
    panel->SetColor(0xE4E4E4);
    panel->setGeometry(0, 100, 380, 40);
    panel->show();
    const QImage image = panel->grab().toImage();
    const QString frame = "#abadb3"; // $B3ADAB, red in the low byte
    for (const QPoint &p : {QPoint(0, 0), QPoint(379, 0), QPoint(0, 39), QPoint(379, 39),
                            QPoint(200, 0), QPoint(200, 39), QPoint(0, 20), QPoint(379, 20)})
        QCOMPARE(Hex(image.pixel(p)), frame);
    // A white line just inside the frame on every side.
    for (const QPoint &p : {QPoint(1, 1), QPoint(378, 1), QPoint(1, 38), QPoint(378, 38),
                            QPoint(200, 1), QPoint(200, 38), QPoint(1, 20), QPoint(378, 20)})
        QCOMPARE(Hex(image.pixel(p)), QString("#ffffff"));
    // Inside the white line the panel's own colour fills the rest.
    QCOMPARE(Hex(image.pixel(2, 2)), QString("#e4e4e4"));
    QCOMPARE(Hex(image.pixel(200, 20)), QString("#e4e4e4"));
}

void TestRibbonControls::ribbonDisabledLooksFaded()
{
    // The darkest caption pixel is black while usable and grey once disabled.
    TRibbonButton b;
    // The button is neither parented nor shown; Render paints it offscreen at the given size.
    b.resize(100, 30);
    b.SetCaption(QStringLiteral("WWW"));
    auto darkest = [&b] {
        const QImage img = b.Render(100, 30);
        int min = 255;
        // Samples x 30 to 97 and y 2 to 27, away from the border, where only caption pixels can be
        // dark.
        for (int y = 2; y < 28; ++y)
            for (int x = 30; x < 98; ++x)
                min = std::min(min, qGray(img.pixel(x, y)));
        return min;
    };
    QVERIFY(darkest() < 40);
    b.setEnabled(false);
    QVERIFY(darkest() > 120);
}

QTEST_MAIN(TestRibbonControls)
#include "tst_ribboncontrols.moc"
