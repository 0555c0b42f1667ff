// Edit mode in the main window: selecting, dragging, keys, context menus, z-order and deleting
// work on the instruments' pictures, and the instruments follow.

#include "IconButton.h"
#include "scripteddialogs.h"
#include "uEditMode.h"
#include "uFileHandling.h"
#include "uMain.h"
#include "uNKNumericDisp.h"
#include "uNKNumericOut.h"
#include "uPropertyEditor.h"
#include "uRibbonButton.h"
#include "uRunSheet.h"
#include "uSettings.h"
#include "uSheet.h"
#include "uTabLeiste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives edit mode of the main window with synthetic mouse and key events and checks both the
// instruments and their pictures on each sheet's edit panel. Each test builds a TMainForm through
// MakeForm and places numeric displays with Disp. Clicks are sent straight to a picture
// (TEditComp) or to the edit panel, with positions given in panel coordinates. The results are
// read back through TEditor's selection, the TSelectionFrame children of the panel, the property
// panel, the sheets' Elements order and the clipboard. TScriptedDialogs answers the save and open
// dialogs and counts them. cleanup answers Discard before closing the form and clears the
// clipboard, so no test leaves a question or a copied instrument behind for the next one.
class TstEditMode : public QObject {
    Q_OBJECT

    std::unique_ptr<TScriptedDialogs> Dialogs;
    std::unique_ptr<TMainForm> Form;

    // Activates the window so that key events reach it. The processEvents call lets the first idle
    // step run before the test starts adding instruments.
    TMainForm &MakeForm()
    {
        Form = std::make_unique<TMainForm>(QStringList());
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QCoreApplication::processEvents();   // the first idle step
        return *Form;
    }
    // A numeric display at the given bounds on the active sheet.
    TNKNumericDisp *Disp(int x, int y, int w = 80, int h = 40)
    {
        // AddInstrument appends to the active sheet's Elements, so back() is the display just
        // made. Its bounds are then set one by one, and the picture follows each change.
        Form->AddInstrument("TNKNumericDisp");
        auto *d = dynamic_cast<TNKNumericDisp *>(TSheet::Active()->Elements.back());
        d->SetPosX(x);
        d->SetPosY(y);
        d->SetSizeW(w);
        d->SetSizeH(h);
        return d;
    }
    static TEditPanel *Panel() { return TSheet::Active()->EditPanel(); }
    // Returns null when the element has no edit picture or its EditComp is not a TEditComp.
    static TEditComp *Pic(TNKElement *e) { return qobject_cast<TEditComp *>(e->EditComp); }

    // A mouse event at a position given on the edit panel, sent to the widget that has the grab.
    static void Mouse(QWidget *to, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::KeyboardModifiers mods = {})
    {
        // Positions are given on the edit panel and mapped into the target widget. Because an
        // instrument's picture has the instrument's bounds on the panel, geometry().center() lands
        // on the picture.
        const QPoint local = to->mapFrom(Panel(), at);
        // Follows Qt's convention for mouse events: a move carries no button of its own but the
        // button as held, a release holds nothing, and a press holds its button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove        ? Qt::MouseButtons(button)
                                                                         : button;
        QMouseEvent e(type, local, to->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, mods);
        // The event is sent directly to the widget, so the result does not depend on which widget
        // the real pointer is over.
        QApplication::sendEvent(to, &e);
    }
    static void Click(TNKElement *e, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = {})
    {
        const QPoint at = e->geometry().center();
        Mouse(Pic(e), QEvent::MouseButtonPress, at, button, mods);
        Mouse(Pic(e), QEvent::MouseButtonRelease, at, button, mods);
    }
    static void ClickEmpty(Qt::MouseButton button = Qt::LeftButton)
    {
        // A point 5 pixels in from the panel's bottom-right corner, which no instrument in these
        // tests covers.
        const QPoint at(Panel()->width() - 5, Panel()->height() - 5);
        Mouse(Panel(), QEvent::MouseButtonPress, at, button);
        Mouse(Panel(), QEvent::MouseButtonRelease, at, button);
    }
    static QList<TNKElement *> Selected()
    {
        QList<TNKElement *> list;
        // Follows the order in which items were selected; drag expects {b, a} after b was clicked
        // first.
        for (TEditComp *p : TEditor::Selection())
            list << p->Instrument();
        return list;
    }
    static void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        // Keys go to the active sheet, which takes focus when a picture is clicked.
        QTest::keyClick(TSheet::Active(), Qt::Key(key), mods);
    }

private slots:
    void initTestCase() { TMainForm::StartupDelayMs = 0; }
    void init() { Dialogs = std::make_unique<TScriptedDialogs>(); }
    void cleanup()
    {
        if (Form) {
            // Closing a form with instruments on it can ask whether to save, so the answer is set
            // to Discard first.
            Dialogs->SaveQuestionAnswer = TDialogs::TSaveAnswer::Discard;
            Form->close();
            Form.reset();
        }
        Dialogs.reset();
        // A copied instrument left on the clipboard would change the next test's paste results.
        QGuiApplication::clipboard()->clear();
    }

    void panelCoversTheSheetOnlyInEditMode()
    {
        TMainForm &w = MakeForm();
        auto *d = Disp(30, 40, 100, 50);
        d->SetBackgroundColor(0x0000FF);
        QVERIFY(Panel()->isVisible());
        // Above every instrument, with a picture on each instrument's bounds.
        QCOMPARE(TSheet::Active()->Canvas()->children().last(), Panel());
        QCOMPARE(Pic(d)->geometry(), QRect(30, 40, 100, 50));
        // The test expects the picture pixel to read as Qt::red for a background colour of
        // 0x0000FF.
        QCOMPARE(Pic(d)->Picture().toImage().pixelColor(50, 25), QColor(Qt::red));
        d->SetSizeW(120);
        QCOMPARE(Pic(d)->width(), 120);
        // Run mode shows the live instruments and lets the mouse reach them.
        w.SelectModeTab(0);
        QVERIFY(!Panel()->isVisible());
        w.SelectModeTab(1);
        QVERIFY(Panel()->isVisible());
    }

    void pressSelectsAndOpensSettings()
    {
        TMainForm &w = MakeForm();
        auto *a = Disp(20, 20);
        auto *b = Disp(200, 20);
        QVERIFY(!w.ButtonDelete->isEnabled());
        Click(a);
        QCOMPARE(Selected(), QList<TNKElement *>{a});
        QVERIFY(w.ButtonDelete->isEnabled());
        QVERIFY(w.PanelProperties->isVisible());
        QCOMPARE(TPropertyEditor::Target(), static_cast<TFLObject *>(a));
        // The frame is a ring 3 pixels wide around the picture; its inside lets the picture show.
        auto *frame = Panel()->findChild<TSelectionFrame *>();
        QVERIFY(frame && frame->isVisible());
        // The instrument spans 20,20 to 80x40. The frame is 3 pixels larger on each side, giving
        // 17,17 and 86x46.
        QCOMPARE(frame->geometry(), QRect(17, 17, 86, 46));
        // The mask is the ring only. (1,1) and (84,44) lie in the 3-pixel band, while (3,3) is the
        // picture's first pixel and (43,23) lies inside it.
        QVERIFY(frame->mask().contains(QPoint(1, 1)));
        QVERIFY(frame->mask().contains(QPoint(84, 44)));
        QVERIFY(!frame->mask().contains(QPoint(3, 3)));
        QVERIFY(!frame->mask().contains(QPoint(43, 23)));
        QCOMPARE(frame->grab().toImage().pixelColor(1, 1), QColor(0x5A, 0xC4, 0xCF));
        // It follows the instrument when the settings move it.
        a->SetPosX(40);
        QCOMPARE(frame->geometry(), QRect(37, 17, 86, 46));
        a->SetPosX(20);

        // Ctrl adds without toggling; with two selected the settings close.
        Click(b, Qt::LeftButton, Qt::ControlModifier);
        // Clicking twice with Ctrl keeps b selected; Ctrl only ever adds.
        Click(b, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(Selected(), (QList<TNKElement *>{a, b}));
        QVERIFY(!w.PanelProperties->isVisible());
        QCOMPARE(Panel()->findChildren<TSelectionFrame *>().size(), 2);
        // A plain click selects only the pressed one.
        Click(b);
        QCOMPARE(Selected(), QList<TNKElement *>{b});
        QCOMPARE(TPropertyEditor::Target(), static_cast<TFLObject *>(b));
        // The empty sheet clears the selection and closes the settings.
        ClickEmpty();
        QVERIFY(Selected().isEmpty());
        QVERIFY(Panel()->findChildren<TSelectionFrame *>().isEmpty());
        QVERIFY(!w.PanelProperties->isVisible());
        QVERIFY(!w.ButtonDelete->isEnabled());
        // Leaving edit mode and switching sheets clear it too.
        Click(a);
        w.SelectModeTab(0);
        QVERIFY(Selected().isEmpty());
        w.SelectModeTab(1);
        Click(a);
        // Adding a tab and activating it switches sheets, which drops the selection.
        w.TabLeiste()->AddTab();
        w.TabLeiste()->SetActive(1);
        QVERIFY(Selected().isEmpty());
    }

    void selectionStopsAtAHundred()
    {
        MakeForm();
        std::vector<TNKNumericDisp *> all;
        // The displays sit on a 90 by 45 grid, so no two 80x40 displays overlap and each click
        // hits only its own picture.
        for (int i = 0; i < 101; ++i)
            all.push_back(Disp((i % 10) * 90, (i / 10) * 45));
        for (TNKNumericDisp *d : all)
            Click(d, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(int(TEditor::Selection().size()), TEditor::MaxSelection);
        // The 101st Ctrl+click is refused once the selection holds MaxSelection items.
        QVERIFY(!TEditor::IsSelected(all.back()));
    }

    void drag_data()
    {
        QTest::addColumn<QPoint>("startA");
        QTest::addColumn<QPoint>("startB");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QPoint>("endA");
        QTest::addColumn<QPoint>("endB");
        QTest::addColumn<bool>("settingsShown");
        // With (4,-4) neither axis reaches 5, so the press stays a click. With (5,0) a single axis
        // reaching 5 starts the move.
        QTest::newRow("under 5 pixels is a click")
            << QPoint(23, 40) << QPoint(200, 203) << QPoint(4, -4) << false << QPoint(23, 40)
            << QPoint(200, 203) << false;
        QTest::newRow("5 pixels move") << QPoint(23, 40) << QPoint(200, 203) << QPoint(5, 0)
                                       << false << QPoint(28, 40) << QPoint(205, 203) << false;
        QTest::newRow("free") << QPoint(23, 40) << QPoint(200, 203) << QPoint(14, 7) << false
                              << QPoint(37, 47) << QPoint(214, 210) << false;
        // Each instrument snaps from its own start: 23 + 14 = 37 lands on 30.
        QTest::newRow("ctrl snaps each") << QPoint(23, 40) << QPoint(105, 201) << QPoint(14, 7)
                                         << true << QPoint(30, 40) << QPoint(110, 200) << false;
        // Each instrument is clamped on its own. a stops at 0,0, while b moves the full delta,
        // from 200,203 to 140,103.
        QTest::newRow("stops at the edges") << QPoint(23, 40) << QPoint(200, 203)
                                            << QPoint(-60, -100) << false << QPoint(0, 0)
                                            << QPoint(140, 103) << false;
    }
    void drag()
    {
        QFETCH(QPoint, startA);
        QFETCH(QPoint, startB);
        QFETCH(QPoint, delta);
        QFETCH(bool, ctrl);
        QFETCH(QPoint, endA);
        QFETCH(QPoint, endB);
        QFETCH(bool, settingsShown);
        TMainForm &w = MakeForm();
        auto *a = Disp(startA.x(), startA.y());
        auto *b = Disp(startB.x(), startB.y());
        Click(b);
        const QPoint from = a->geometry().center();
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // The press is always made with Ctrl so that a joins the selection with b and both move.
        // mods only decides whether the moves snap.
        Mouse(Pic(a), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(Selected(), (QList<TNKElement *>{b, a}));
        // The move arrives in two steps to check that the offset is taken from the press point and
        // not added up.
        Mouse(Pic(a), QEvent::MouseMove, from + delta / 2, Qt::LeftButton, mods);
        Mouse(Pic(a), QEvent::MouseMove, from + delta, Qt::LeftButton, mods);
        // The pictures move; the instruments wait for the release.
        QCOMPARE(Pic(a)->pos(), endA);
        QCOMPARE(Pic(b)->pos(), endB);
        QCOMPARE(a->pos(), startA);
        Mouse(Pic(a), QEvent::MouseButtonRelease, from + delta, Qt::LeftButton, mods);
        QCOMPARE(a->pos(), endA);
        QCOMPARE(b->pos(), endB);
        // Dragging moves the instrument and never resizes it.
        QCOMPARE(a->size(), QSize(80, 40));
        // Every row expects the settings closed, because two instruments are selected.
        QCOMPARE(w.PanelProperties->isVisible(), settingsShown);
        for (auto *f : Panel()->findChildren<TSelectionFrame *>()) {
            QVERIFY(f->isVisible());
            QCOMPARE(f->geometry(), f->Picture()->geometry().adjusted(-3, -3, 3, 3));
        }
    }

    void clickWithoutMoveOpensTheSettingsOfOne()
    {
        TMainForm &w = MakeForm();
        auto *a = Disp(23, 40);
        const QPoint from = a->geometry().center();
        Mouse(Pic(a), QEvent::MouseButtonPress, from, Qt::LeftButton);
        // A move of 4 on each axis stays under the threshold, so the release counts as a click on
        // one instrument and opens its settings.
        Mouse(Pic(a), QEvent::MouseMove, from + QPoint(4, 4), Qt::LeftButton);
        Mouse(Pic(a), QEvent::MouseButtonRelease, from + QPoint(4, 4), Qt::LeftButton);
        QCOMPARE(a->pos(), QPoint(23, 40));
        QVERIFY(w.PanelProperties->isVisible());
        QCOMPARE(TPropertyEditor::Target(), static_cast<TFLObject *>(a));
        // Moving far enough closes the settings.
        Mouse(Pic(a), QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(Pic(a), QEvent::MouseMove, from + QPoint(0, 5), Qt::LeftButton);
        // The settings close as soon as the move passes the threshold, before the release.
        QVERIFY(!w.PanelProperties->isVisible());
        Mouse(Pic(a), QEvent::MouseButtonRelease, from + QPoint(0, 5), Qt::LeftButton);
        QCOMPARE(a->pos(), QPoint(23, 45));
    }

    void arrowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("startA");
        QTest::addColumn<QPoint>("endA");
        QTest::addColumn<QPoint>("startB");
        QTest::addColumn<QPoint>("endB");
        // An arrow moves each selected instrument to the next multiple of 10 in its direction,
        // starting from its own position and stopping at 0. A at 20 goes to 10 and at 25 goes to
        // 20, while B at 205 goes to 200. When a is held at 0, b still moves from 200 to 190.
        const int left = Qt::Key_Left, right = Qt::Key_Right, up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("left from 20") << left << QPoint(20, 30) << QPoint(10, 30) << QPoint(205, 130)
                                      << QPoint(200, 130);
        QTest::newRow("left from 25") << left << QPoint(25, 30) << QPoint(20, 30) << QPoint(200, 130)
                                      << QPoint(190, 130);
        QTest::newRow("left at 0") << left << QPoint(0, 30) << QPoint(0, 30) << QPoint(200, 130)
                                   << QPoint(190, 130);
        QTest::newRow("right from 25") << right << QPoint(25, 30) << QPoint(30, 30)
                                       << QPoint(200, 130) << QPoint(210, 130);
        QTest::newRow("up from 31") << up << QPoint(25, 31) << QPoint(25, 30) << QPoint(200, 130)
                                    << QPoint(200, 120);
        QTest::newRow("up at 0") << up << QPoint(25, 0) << QPoint(25, 0) << QPoint(200, 130)
                                 << QPoint(200, 120);
        QTest::newRow("down from 30") << down << QPoint(25, 30) << QPoint(25, 40)
                                      << QPoint(200, 137) << QPoint(200, 140);
    }
    void arrowKeys()
    {
        QFETCH(int, key);
        QFETCH(QPoint, startA);
        QFETCH(QPoint, endA);
        QFETCH(QPoint, startB);
        QFETCH(QPoint, endB);
        MakeForm();
        auto *a = Disp(startA.x(), startA.y());
        auto *b = Disp(startB.x(), startB.y());
        Click(a);
        Click(b, Qt::LeftButton, Qt::ControlModifier);
        Key(key);
        // Every selected instrument follows its picture, with its frame.
        QCOMPARE(a->pos(), endA);
        QCOMPARE(b->pos(), endB);
        QCOMPARE(Pic(a)->pos(), endA);
        const auto frames = Panel()->findChildren<TSelectionFrame *>();
        QCOMPARE(frames.size(), 2);
        for (auto *f : frames)
            QCOMPARE(f->geometry(), f->Picture()->geometry().adjusted(-3, -3, 3, 3));
        // Without a selection the keys leave the instruments alone.
        ClickEmpty();
        Key(key);
        QCOMPARE(a->pos(), endA);
    }

    void keysBelongToEditModeWhileSelected()
    {
        TMainForm &w = MakeForm();
        // Waits until the window is active so that the Ctrl+S and Ctrl+O shortcuts could fire at
        // all.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *a = Disp(20, 20);
        Click(a);
        QVERIFY(TSheet::Active()->hasFocus());
        QTest::keyClick(TSheet::Active(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(TSheet::Active(), Qt::Key_O, Qt::ControlModifier);
        // With an instrument selected, Ctrl+S and Ctrl+O are taken by edit mode and no save or
        // open dialog appears.
        QCOMPARE(Dialogs->SaveAsked, 0);
        QCOMPARE(Dialogs->OpenAsked, 0);
        // Without a selection they save and open again.
        ClickEmpty();
        QTest::keyClick(TSheet::Active(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Dialogs->SaveAsked, 1);
        // Run mode has no selection to take them.
        Dialogs->SaveQuestionAnswer = TDialogs::TSaveAnswer::Discard;
        w.SelectModeTab(0);
        QTest::keyClick(TSheet::Active(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(Dialogs->OpenAsked, 1);
    }

    void deleteRemovesTheSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Delete key") << "key";
        QTest::newRow("ribbon button") << "button";
        QTest::newRow("context menu") << "menu";
    }
    void deleteRemovesTheSelection()
    {
        QFETCH(QString, how);
        TMainForm &w = MakeForm();
        auto *a = Disp(20, 20);
        auto *b = Disp(200, 20);
        auto *c = Disp(20, 200);
        const quint32 bId = b->Id();
        Click(a);
        // In the menu case b is right-clicked with Ctrl, which adds it to the selection and opens
        // the instrument's context menu.
        Click(b, how == "menu" ? Qt::RightButton : Qt::LeftButton, Qt::ControlModifier);
        if (how == "key")
            Key(Qt::Key_Delete);
        else if (how == "button")
            QTest::mouseClick(w.ButtonDelete, Qt::LeftButton);
        else {
            // The popup is shown without blocking, so it is hidden and its action triggered
            // directly.
            w.RunSheet()->PopupMenu1->hide();
            w.RunSheet()->MenuItem_Del->trigger();
        }
        QCOMPARE(TSheet::Active()->Elements, std::vector<TNKElement *>{c});
        // The deleted instrument can no longer be found by its Id.
        QVERIFY(!TNKElement::FromId(bId));
        QVERIFY(TEditor::Selection().empty());
        // Only c's picture is left on the panel.
        QCOMPARE(Panel()->Pictures().size(), size_t(1));
        QVERIFY(Panel()->findChildren<TSelectionFrame *>().isEmpty());
        QVERIFY(!w.PanelProperties->isVisible());
    }

    void contextMenusOrderCopyAndPaste()
    {
        TMainForm &w = MakeForm();
        TRunSheet *rs = w.RunSheet();
        auto *a = Disp(20, 20);
        auto *b = Disp(50, 30);
        a->SetDenom(QStringLiteral("Druck"));
        QWidget *canvas = TSheet::Active()->Canvas();
        auto z = [canvas](QObject *o) { return canvas->children().indexOf(o); };

        Click(b, Qt::RightButton);
        QVERIFY(rs->PopupMenu1->isVisible());
        QCOMPARE(TEditor::ContextTarget(), Pic(b));
        rs->PopupMenu1->hide();
        // "To back" moves b to the front of Elements and below a among the canvas children. The
        // edit panel stays the canvas's last child.
        rs->MenuItem_ToBack->trigger();
        QCOMPARE(TSheet::Active()->Elements, (std::vector<TNKElement *>{b, a}));
        QVERIFY(z(b) < z(a));
        QVERIFY(Panel()->children().indexOf(Pic(b)) < Panel()->children().indexOf(Pic(a)));
        QCOMPARE(canvas->children().last(), Panel());
        rs->MenuItem_ToFront->trigger();
        QCOMPARE(TSheet::Active()->Elements, (std::vector<TNKElement *>{a, b}));
        QVERIFY(z(b) > z(a));
        QCOMPARE(canvas->children().last(), Panel());

        // "Kopieren" copies the context target of the sheet shown, pasted at the top left.
        Click(a, Qt::RightButton);
        rs->PopupMenu1->hide();
        rs->MenuItem_Copy->trigger();
        ClickEmpty(Qt::RightButton);
        QVERIFY(rs->PopupMenu2->isVisible());
        rs->PopupMenu2->hide();
        // Paste from the empty-sheet menu places the copy at 0,0 with the original's settings and
        // with a visible picture.
        rs->MenuItem_Paste1->trigger();
        QCOMPARE(TSheet::Active()->Elements.size(), size_t(3));
        auto *copy = dynamic_cast<TNKNumericDisp *>(TSheet::Active()->Elements.back());
        QVERIFY(copy && copy != a);
        QCOMPARE(copy->Denom, QStringLiteral("Druck"));
        QCOMPARE(copy->pos(), QPoint(0, 0));
        QVERIFY(Pic(copy) && Pic(copy)->isVisible());
        // A paste from the instrument's menu keeps the selection; its frame stays above the new
        // picture.
        Click(a, Qt::RightButton);
        rs->PopupMenu1->hide();
        rs->MenuItem_Paste->trigger();
        QCOMPARE(TSheet::Active()->Elements.size(), size_t(4));
        auto *frame = Panel()->findChild<TSelectionFrame *>();
        QVERIFY(frame && frame->isVisible());
        // The frame of the still-selected instrument is raised above the freshly pasted picture,
        // so it is not hidden by it.
        QVERIFY(Panel()->children().indexOf(frame) >
                Panel()->children().indexOf(Pic(TSheet::Active()->Elements.back())));

        // A context target left behind on another sheet is not copied.
        QGuiApplication::clipboard()->clear();
        Click(b, Qt::RightButton);
        rs->PopupMenu1->hide();
        w.TabLeiste()->AddTab();
        w.TabLeiste()->SetActive(1);
        // b was the context target on sheet 0, but sheet 1 is shown now, so nothing in the
        // CF_NKELEMENT format reaches the clipboard.
        rs->MenuItem_Copy->trigger();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!mime || !mime->hasFormat(QStringLiteral("CF_NKELEMENT")));
    }

    void copyAndPasteKeys()
    {
        MakeForm();
        auto *a = Disp(50, 60);
        a->SetDenom(QStringLiteral("Temp"));
        Click(a);
        Key(Qt::Key_C, Qt::ControlModifier);
        // Changed after Ctrl+C, yet every copy shows 4 decimals. The paste therefore takes the
        // instrument's settings at paste time, not at copy time.
        a->SetDecimals(4);
        // Ctrl+V also works with nothing selected, onto the sheet shown.
        ClickEmpty();
        Key(Qt::Key_V, Qt::ControlModifier);
        w().TabLeiste()->AddTab();
        w().TabLeiste()->SetActive(1);
        Key(Qt::Key_V, Qt::ControlModifier);
        for (TSheet *sheet : TSheet::Sheets()) {
            // Sheet 0 has the original plus one paste and sheet 1 has only its paste.
            QCOMPARE(sheet->Elements.size(), sheet == TSheet::Sheets().front() ? size_t(2)
                                                                                : size_t(1));
            auto *copy = dynamic_cast<TNKNumericDisp *>(sheet->Elements.back());
            QVERIFY(copy && copy != a);
            QCOMPARE(copy->Denom, QStringLiteral("Temp"));
            QCOMPARE(copy->GetDecimals(), 4);
            QCOMPARE(copy->pos(), QPoint(0, 0));
        }
        // After the original is gone, pasting does nothing.
        w().TabLeiste()->SetActive(0);
        Click(a);
        Key(Qt::Key_Delete);
        // Once the original is deleted, Ctrl+V adds nothing.
        Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(TSheet::Active()->Elements.size(), size_t(1));
    }

    void arrangedPanelOpensAgainAsItWas()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("arranged.nork"));
        TMainForm &w = MakeForm();
        auto *a = Disp(20, 20);
        auto *b = Disp(60, 30);
        a->SetDenom(QStringLiteral("A"));
        b->SetDenom(QStringLiteral("B"));
        Click(b, Qt::RightButton);
        w.RunSheet()->PopupMenu1->hide();
        // Sends b to the back before a is moved, so the file has to keep both the order and the
        // positions.
        w.RunSheet()->MenuItem_ToBack->trigger();
        Click(a);
        Key(Qt::Key_Down);
        // Down takes a from 20,20 to 20,30 and Right takes it to 30,30.
        Key(Qt::Key_Right);
        w.TabLeiste()->AddTab();
        w.TabLeiste()->SetActive(1);
        auto *c = Disp(100, 100);
        c->SetDenom(QStringLiteral("C"));
        const QPoint from = c->geometry().center();
        Mouse(Pic(c), QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Only the move carries Ctrl, and 100+33=133 and 100+47=147 snap to 130,140 even though
        // the release has no modifier.
        Mouse(Pic(c), QEvent::MouseMove, from + QPoint(33, 47), Qt::LeftButton, Qt::ControlModifier);
        Mouse(Pic(c), QEvent::MouseButtonRelease, from + QPoint(33, 47), Qt::LeftButton);
        const auto layout = [] {
            QStringList l;
            for (TSheet *sheet : TSheet::Sheets()) {
                for (TNKElement *e : sheet->Elements) {
                    const QRect r = e->geometry();
                    l << QStringLiteral("%1 %2,%3 %4x%5").arg(e->Denom).arg(r.x()).arg(r.y())
                             .arg(r.width()).arg(r.height());
                    // Every instrument has its picture on its own sheet's edit panel.
                    if (!Pic(e) || Pic(e)->Panel() != sheet->EditPanel() ||
                        Pic(e)->geometry() != r)
                        l << QStringLiteral("picture of %1 wrong").arg(e->Denom);
                }
                // "|" closes each sheet's list, so the layout shows sheet boundaries as well as
                // the instruments.
                l << QStringLiteral("|");
            }
            return l;
        };
        const QStringList arranged = layout();
        QCOMPARE(arranged, (QStringList{"B 60,30 80x40", "A 30,30 80x40", "|", "C 130,140 80x40",
                                        "|"}));
        Dialogs->SaveAnswer = file;
        w.Files()->SaveAs();
        QTest::mouseClick(w.IconButtonNeu, Qt::LeftButton);
        // New leaves a single empty sheet.
        QCOMPARE(layout(), QStringList{"|"});
        Dialogs->OpenAnswer = file;
        w.Files()->Open();
        // Opening the saved file must not produce any message; it then restores the same order,
        // bounds, sheets and pictures.
        QVERIFY(Dialogs->Messages.isEmpty());
        QCOMPARE(layout(), arranged);
    }

private:
    // Gives tests that did not keep MakeForm's result access to the current form.
    TMainForm &w() { return *Form; }
};

QTEST_MAIN(TstEditMode)
#include "tst_editmode.moc"
