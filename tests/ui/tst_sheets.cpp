// Sheets: the background with its picture modes, the scrolled sheet, and the sheet operations of
// the main window as the tab bar drives them (switch, add, delete, move, colours, run mode).

#include "uDialogs.h"
#include "uMain.h"
#include "uNKNumericDisp.h"
#include "uPorts.h"
#include "uRibbonButton.h"
#include "uRunSheet.h"
#include "uSettings.h"
#include "uPropertyEditor.h"
#include "uSheet.h"
#include "uSheetBckgnd.h"
#include "uTabLeiste.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Every question is answered "discard", so that closing a window never waits.
class TQuietDialogs : public TDialogs {
public:
    // Registers itself as the dialog instance for as long as it lives, so every dialog call from
    // init to cleanup reaches these answers; cleanup destroys it only after the form has closed,
    // so the save question asked on close still finds it.
    TQuietDialogs() { TDialogs::SetInstance(this); }
    ~TQuietDialogs() override { TDialogs::SetInstance(nullptr); }
    // Returns an empty name for opening and for saving, so no file dialog ever waits on a test.
    QString OpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    // Messages are dropped, so a failing load or save shows nothing on screen.
    void Message(QWidget *, const QString &) override {}
    TSaveAnswer AskSave(QWidget *, const QString &) override { return TSaveAnswer::Discard; }
};

// Sends the press and the release straight to the widget at its centre, with no real cursor, so
// the widget sees exactly one click at once; the press lists the button as held and the release
// lists none, as a real click does.
void Click(QWidget *w, Qt::MouseButton button)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Test colours are ints with red in the low byte, green in the middle byte and blue in the high
// byte: Bgr(0x00FFFF) gives red 255, green 255, blue 0.
QColor Bgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A picture in two colours: the left half red, the right half blue.
QString WritePicture(const QTemporaryDir &dir, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The rectangle starts at the middle column and runs past the right edge, where it is clipped,
    // so a 10 x 10 picture is red in columns 0 to 4 and blue in columns 5 to 9.
    QPainter(&img).fillRect(size.width() / 2, 0, size.width(), size.height(), Qt::blue);
    // The file lies in the test's QTemporaryDir and is removed with that directory when it goes
    // out of scope.
    const QString file = dir.filePath(QStringLiteral("back.png"));
    img.save(file);
    return file;
}
} // namespace

class TstSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<TQuietDialogs> Dialogs;
    // MakeForm creates the form anew in each window test, and cleanup closes and destroys it, so
    // no form lives on into the next test.
    std::unique_ptr<TMainForm> Form;

    // Shows the window and handles pending events, so the sheet and the tab bar have their
    // geometry before a test reads it.
    TMainForm &MakeForm()
    {
        Form = std::make_unique<TMainForm>();
        Form->show();
        QCoreApplication::processEvents();
        return *Form;
    }
    TTabLeiste *Bar() const { return Form->TabLeiste(); }
    // Right-clicks the tab and chooses the menu item.
    void Menu(int tab, QAction *TTabLeiste::*item)
    {
        // The right click has to open the context menu first, because the bar acts on the tab the
        // menu was opened on.
        Click(Bar()->Tabs[size_t(tab)], Qt::RightButton);
        QVERIFY(Bar()->ContextMenu->isVisible());
        // The popup is hidden before the action fires, so no menu stays open; the item is a
        // pointer to an action member of the bar, so one helper serves every entry.
        Bar()->ContextMenu->hide();
        (Bar()->*item)->trigger();
    }
    TNKNumericDisp *AddNamed(const QString &name)
    {
        // AddInstrument puts the new instrument on the active sheet, where it is the last element;
        // giving it a name lets Names tell sheets apart later.
        Form->AddInstrument("TNKNumericDisp");
        auto *d = dynamic_cast<TNKNumericDisp *>(TSheet::Active()->Elements.back());
        d->SetDenom(name);
        return d;
    }
    static QStringList Names(const TSheet *sheet)
    {
        QStringList l;
        // Collects the names in element order, which lets tests compare a whole sheet's contents
        // in one check.
        for (const TNKElement *e : sheet->Elements)
            l << e->Denom;
        return l;
    }
    static int VisibleSheets()
    {
        int n = 0;
        // The window tests expect exactly one visible sheet after a switch or a delete, and this
        // count checks it.
        for (const TSheet *s : TSheet::Sheets())
            n += s->isVisible() ? 1 : 0;
        return n;
    }

private slots:
    // Runs once before all tests, so every form made later starts without a delay.
    void initTestCase() { TMainForm::StartupDelayMs = 0; }
    // The stub must exist before MakeForm, so any question the form asks goes to it.
    void init() { Dialogs = std::make_unique<TQuietDialogs>(); }
    void cleanup()
    {
        // The form closes while the stub still answers "discard"; ports are freed next, and the
        // stub is dropped last.
        if (Form) {
            Form->close();
            Form.reset();
        }
        TNKPort::FreeAll();
        Dialogs.reset();
    }

    // --- background ----------------------------------------------------------------------

    void scaledSize_data()
    {
        // Modes as the rows use them: 0 stretches to both user values, 1 fixes the width, 2 fixes
        // the height, 3 keeps the picture's own size.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("user");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("stretch takes both user values")
            << QSize(400, 300) << 0 << QSize(50, 500) << QSize(50, 500);
        // Width 200 on 400 x 300: height = 300 * 200 / 400 = 150.
        QTest::newRow("fixed width keeps the ratio")
            << QSize(400, 300) << 1 << QSize(200, 7) << QSize(200, 150);
        // Height 100 on 400 x 300: width = 400 * 100 / 300 = 133.3, which rounds to 133.
        QTest::newRow("fixed height keeps the ratio, rounded")
            << QSize(400, 300) << 2 << QSize(7, 100) << QSize(133, 100);
        // Height 50 on 400 x 300: width = 400 * 50 / 300 = 66.67, which rounds up to 67.
        QTest::newRow("fixed height rounds up from .67")
            << QSize(400, 300) << 2 << QSize(7, 50) << QSize(67, 50);
        // Width 100 on 300 x 200: height = 200 * 100 / 300 = 66.67, which rounds to 67.
        QTest::newRow("fixed width rounds to nearest")
            << QSize(300, 200) << 1 << QSize(100, 7) << QSize(100, 67);
        QTest::newRow("original ignores the user size")
            << QSize(400, 300) << 3 << QSize(10, 10) << QSize(400, 300);
        // A null picture size gives 0 x 0 whatever the mode and user size.
        QTest::newRow("no picture gives nothing") << QSize() << 0 << QSize(10, 10) << QSize(0, 0);
    }
    void scaledSize()
    {
        QFETCH(QSize, picture);
        QFETCH(int, mode);
        QFETCH(QSize, user);
        QFETCH(QSize, expected);
        // ScaledSize is static, so the arithmetic is checked without any picture file.
        QCOMPARE(TSheetBckgnd::ScaledSize(picture, mode, user.width(), user.height()), expected);
    }

    void backgroundModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("effective");
        QTest::addColumn<QSize>("shown");   // what the width and height rows show
        QTest::addColumn<bool>("widthEditable");
        QTest::addColumn<bool>("heightEditable");
        // User size 200 x 100 on a 400 x 300 picture.
        QTest::newRow("stretch") << 0 << QSize(200, 100) << QSize(200, 100) << true << true;
        // Fixed width keeps the user width 200 and takes the height from the 4:3 ratio, 150; only
        // the width row can be edited.
        QTest::newRow("fixed width") << 1 << QSize(200, 150) << QSize(200, 150) << true << false;
        // Fixed height keeps the user height 100 and derives the width, 133, as in the scaledSize
        // rows.
        QTest::newRow("fixed height") << 2 << QSize(133, 100) << QSize(133, 100) << false << true;
        // Picture size takes 400 x 300 from the file; neither user value is used or editable.
        QTest::newRow("picture size") << 3 << QSize(400, 300) << QSize(400, 300) << false
                                      << false;
    }
    void backgroundModes()
    {
        QFETCH(int, mode);
        QFETCH(QSize, effective);
        QFETCH(QSize, shown);
        QFETCH(bool, widthEditable);
        QFETCH(bool, heightEditable);
        QTemporaryDir dir;
        // Made without a parent, so the background is checked on its own, with no sheet around it.
        TSheetBckgnd bg(nullptr);
        bg.SetUserWidth(200);
        bg.SetUserHeight(100);
        bg.SetPicMode(mode);
        // The mode is set before the picture is loaded; the checks below are made after the load.
        bg.SetPicFile(WritePicture(dir, QSize(400, 300)));
        QCOMPARE(QSize(bg.EffWidth(), bg.EffHeight()), effective);
        // Scaled() is the picture drawn at the effective size, so its size must equal EffWidth x
        // EffHeight.
        QCOMPARE(bg.Scaled().size(), effective);
        QCOMPARE(QSize(bg.ShownWidth(), bg.ShownHeight()), shown);
        QCOMPARE(bg.WidthEditable(), widthEditable);
        QCOMPARE(bg.HeightEditable(), heightEditable);
        // The user values survive a mode that does not use them.
        QCOMPARE(bg.UserWidth(), 200);
        QCOMPARE(bg.UserHeight(), 100);
    }

    void backgroundRefusesAndResets()
    {
        QTemporaryDir dir;
        TSheetBckgnd bg(nullptr);
        // Defaults of a new background: these two colours, given as ints, and picture mode 1,
        // fixed width.
        QCOMPARE(bg.RunColor(), 0xE9DCD1);
        QCOMPARE(bg.EditColor(), 0xD2EAEC);
        QCOMPARE(bg.PicMode(), 1);
        // 9000 is accepted and 9001 is refused, so the width stays 9000; the refused height of
        // 12000 is checked only as not stored.
        bg.SetUserWidth(9000);
        bg.SetUserWidth(9001);
        bg.SetUserHeight(12000);
        QCOMPARE(bg.UserWidth(), 9000);
        QVERIFY(bg.UserHeight() != 12000);
        // Mode 4 is outside 0 to 3 and leaves mode 1 in place.
        bg.SetPicMode(4);
        QCOMPARE(bg.PicMode(), 1);

        bg.SetPicFile(WritePicture(dir, QSize(40, 30)));
        QVERIFY(!bg.Scaled().isNull());
        // A file that cannot be read leaves no picture behind, and no message.
        bg.SetPicFile(dir.filePath(QStringLiteral("missing.png")));
        // The picture loaded before is dropped, not kept, when the new file fails.
        QVERIFY(bg.Picture().isNull());
        QVERIFY(bg.Scaled().isNull());
        QCOMPARE(bg.EffWidth(), 0);
        // The file name is kept even though no picture could be read from it.
        QCOMPARE(bg.PicFile(), dir.filePath(QStringLiteral("missing.png")));

        bg.SetPicFile(WritePicture(dir, QSize(40, 30)));
        bg.SetRunColor(0x010203);
        // Reset clears picture and file name and brings back the default run colour and mode,
        // undoing SetRunColor(0x010203).
        bg.Reset();
        QVERIFY(bg.Picture().isNull());
        QVERIFY(bg.PicFile().isEmpty());
        QCOMPARE(bg.RunColor(), 0xE9DCD1);
        QCOMPARE(bg.PicMode(), 1);
    }

    void sheetPaintsColourAndPicture_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("run") << false;
        QTest::newRow("edit") << true;
    }
    void sheetPaintsColourAndPicture()
    {
        QFETCH(bool, edit);
        QTemporaryDir dir;
        QWidget host;
        // The sheet is a child of host but is deleted by hand at the end, before host leaves
        // scope.
        auto *sheet = new TSheet(&host);
        sheet->setGeometry(0, 0, 300, 200);
        sheet->show();
        host.resize(300, 200);
        host.show();
        sheet->Background()->SetRunColor(0x00FF00);
        sheet->Background()->SetEditColor(0x00FFFF);
        // Stretch to 100 x 50 from the 10 x 10 picture: red covers x 0 to 49 and blue x 50 to 99,
        // so (10,10) is red and (90,40) is blue.
        sheet->Background()->SetPicMode(TSheetBckgnd::Stretch);
        sheet->Background()->SetUserWidth(100);
        sheet->Background()->SetUserHeight(50);
        sheet->Background()->SetPicFile(WritePicture(dir, QSize(10, 10)));
        // Only the mode differs between the two rows, so the colour around the picture shows which
        // mode's colour the sheet paints.
        sheet->SetEditMode(edit);
        const QImage img = sheet->grab().toImage();
        // Picture stretched into the top-left 100 x 50, colour of the mode around it.
        QCOMPARE(img.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(img.pixelColor(90, 40), QColor(Qt::blue));
        // (150,20) lies right of the 100 x 50 picture and (20,100) below it, so both show the
        // background colour.
        QCOMPARE(img.pixelColor(150, 20), Bgr(edit ? 0x00FFFF : 0x00FF00));
        QCOMPARE(img.pixelColor(20, 100), Bgr(edit ? 0x00FFFF : 0x00FF00));
        delete sheet;
    }

    // --- the sheet as a container --------------------------------------------------------

    void extent_data()
    {
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<std::vector<QRect>>("children");
        QTest::addColumn<QSize>("expected");
        // With no children the extent is just the viewport size.
        QTest::newRow("empty sheet fills the view") << QSize(300, 200) << std::vector<QRect>{}
                                                    << QSize(300, 200);
        // QRect(10,10,290,190) ends exactly at 300 x 200, so the view is enough.
        QTest::newRow("inside stays") << QSize(300, 200)
                                      << std::vector<QRect>{QRect(10, 10, 290, 190)}
                                      << QSize(300, 200);
        // 10 + 291 = 301, one pixel past the view, so the width grows to 301 and the height stays
        // 200.
        QTest::newRow("one pixel over the right edge")
            << QSize(300, 200) << std::vector<QRect>{QRect(10, 10, 291, 20)} << QSize(301, 200);
        // The width comes from one child, 500 + 50 = 550, and the height from another, 400 + 30 =
        // 430.
        QTest::newRow("far right and far down by different children")
            << QSize(300, 200)
            << std::vector<QRect>{QRect(500, 0, 50, 20), QRect(0, 400, 20, 30)}
            << QSize(550, 430);
    }
    void extent()
    {
        QFETCH(QSize, viewport);
        QFETCH(std::vector<QRect>, children);
        QFETCH(QSize, expected);
        // Extent is static and works on rectangles, so it is tested without widgets.
        QCOMPARE(TSheet::Extent(viewport, children), expected);
    }

    void scrollBarsForFarInstruments()
    {
        QWidget host;
        host.resize(300, 200);
        auto *sheet = new TSheet(&host);
        sheet->setGeometry(0, 0, 300, 200);
        sheet->show();
        host.show();
        QVERIFY(!sheet->horizontalScrollBar()->isVisible());
        QVERIFY(!sheet->verticalScrollBar()->isVisible());
        // The child goes on Canvas(), the scrolled area, not on the sheet itself.
        auto *far = new QWidget(sheet->Canvas());
        far->setGeometry(0, 500, 40, 40);
        far->show();
        // Handling events lets the sheet react to the child being shown before the bars are
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(sheet->verticalScrollBar()->isVisible());
        QVERIFY(!sheet->horizontalScrollBar()->isVisible());
        // Coming back into view takes the bar away again.
        far->move(0, 10);
        QCoreApplication::processEvents();
        QVERIFY(!sheet->verticalScrollBar()->isVisible());
        // x 800 is far past the 300-wide view, so now the horizontal bar appears.
        far->move(800, 10);
        QCoreApplication::processEvents();
        QVERIFY(sheet->horizontalScrollBar()->isVisible());
        // A hidden child stops counting for the extent, so the bar goes away.
        far->hide();
        QCoreApplication::processEvents();
        QVERIFY(!sheet->horizontalScrollBar()->isVisible());
        delete sheet;
    }

    void sheetListFollowsLifetime()
    {
        // Sheets() is one global list; the test counts from the size it finds rather than from
        // zero.
        const size_t before = TSheet::Sheets().size();
        QWidget host;
        auto *a = new TSheet(&host);
        auto *b = new TSheet(&host);
        QCOMPARE(TSheet::Sheets().size(), before + 2);
        // New sheets are appended in the order they are made.
        QCOMPARE(TSheet::IndexOf(b), int(before) + 1);
        TSheet::SwapSheets(int(before), int(before) + 1);
        QCOMPARE(TSheet::IndexOf(b), int(before));
        // An index out of range leaves the order as it was.
        TSheet::SwapSheets(int(before), 99);   // out of range: nothing
        QCOMPARE(TSheet::IndexOf(b), int(before));
        // Deleting a sheet takes it out of the list; the one after it moves up, and a deleted
        // sheet gets index -1.
        delete b;
        QCOMPARE(TSheet::IndexOf(a), int(before));
        QCOMPARE(TSheet::IndexOf(b), -1);
        delete a;
        QCOMPARE(TSheet::Sheets().size(), before);
    }

    // --- sheet operations through the main window ----------------------------------------

    void startsWithOneSheetAndTab()
    {
        TMainForm &w = MakeForm();
        QCOMPARE(int(TSheet::Sheets().size()), 1);
        QCOMPARE(Bar()->TabCount(), 1);
        QCOMPARE(TSheet::Active()->Name(), QStringLiteral("Blatt 1"));
        // A new form starts with the first sheet marked free; sheetForNextSection shows what that
        // flag does.
        QVERIFY(TSheet::FirstSheetFree);
        // The bar lies along the bottom of the run sheet, the sheet above it.
        const QRect run = w.RunSheet()->rect();
        // The bar is 20 high and starts 21 rows above the bottom of the run sheet; at a run height
        // of 500 it covers y 479 to 498, and the sheet takes the 479 rows above.
        QCOMPARE(Bar()->geometry(), QRect(0, run.height() - 21, run.width(), 20));
        QCOMPARE(TSheet::Active()->geometry(), QRect(0, 0, run.width(), run.height() - 21));
        QVERIFY(Bar()->isVisible());
        // A new form starts in edit mode, so the tab colour is the edit colour.
        QVERIFY(Bar()->EditFlag);
        QCOMPARE(Bar()->TabColor(), TSheet::Active()->Background()->EditColor());
        // The background button shows the active sheet's background settings.
        QVERIFY(w.ButtonHintergrund->isEnabled());
        // The background button opens the property panel aimed at the active sheet itself.
        QTest::mouseClick(w.ButtonHintergrund, Qt::LeftButton);
        QVERIFY(w.PanelProperties->isVisible());
        QCOMPARE(TPropertyEditor::Target(), static_cast<TFLObject *>(TSheet::Active()));
    }

    void newSheetStaysHiddenUntilClicked()
    {
        MakeForm();
        TSheet *first = TSheet::Active();
        // "Neues Blatt" adds a sheet, named by its number, without switching to it.
        Menu(0, &TTabLeiste::MenuNew);
        QCOMPARE(int(TSheet::Sheets().size()), 2);
        TSheet *second = TSheet::Sheets()[1];
        QCOMPARE(second->Name(), QStringLiteral("Blatt 2"));
        QVERIFY(!second->isVisible());
        QCOMPARE(TSheet::Active(), first);
        // The hidden sheet already has the shown sheet's geometry, so it appears in place once
        // switched to.
        QCOMPARE(second->geometry(), first->geometry());

        Click(Bar()->Tabs[1], Qt::LeftButton);
        QCOMPARE(TSheet::Active(), second);
        QVERIFY(second->isVisible());
        QVERIFY(!first->isVisible());
        // ShownSheet counts from 1, while the sheet list and ActivateSheet count from 0.
        QCOMPARE(Form->ShownSheet(), 2);
        QCOMPARE(Form->SheetCount(), 2);
        // New instruments go to the sheet shown.
        AddNamed(QStringLiteral("B"));
        // An instrument added now lands on the sheet just switched to and not on the first.
        QCOMPARE(Names(second), QStringList{QStringLiteral("B")});
        QVERIFY(first->Elements.empty());
    }

    void deleteActiveFirstOfThree()
    {
        MakeForm();
        AddNamed(QStringLiteral("A"));
        Menu(0, &TTabLeiste::MenuNew);
        Menu(0, &TTabLeiste::MenuNew);
        TSheet *second = TSheet::Sheets()[1];
        TSheet *third = TSheet::Sheets()[2];
        Form->ActivateSheet(1);
        AddNamed(QStringLiteral("B"));
        Form->ActivateSheet(0);
        // QPointer turns null when its element is destroyed, which lets the test see that deleting
        // a sheet frees its instruments.
        QPointer<TNKElement> onFirst = TSheet::Sheets()[0]->Elements.front();

        // Deleting the active first sheet makes its right neighbour active and shown; the sheets
        // left keep their order and their names.
        Menu(0, &TTabLeiste::MenuDelete);
        QCOMPARE(int(TSheet::Sheets().size()), 2);
        QCOMPARE(TSheet::Sheets()[0], second);
        QCOMPARE(TSheet::Sheets()[1], third);
        QCOMPARE(Bar()->ActiveIndex(), 0);
        QCOMPARE(TSheet::Active(), second);
        QVERIFY(second->isVisible());
        QCOMPARE(VisibleSheets(), 1);
        QVERIFY(onFirst.isNull());   // freed with its sheet
        QCOMPARE(Names(second), QStringList{QStringLiteral("B")});
        QCOMPARE(second->Name(), QStringLiteral("Blatt 2"));
        // The sheet shown is now first, so ShownSheet gives 1.
        QCOMPARE(Form->ShownSheet(), 1);
        QCOMPARE(Form->SheetCount(), 2);
    }

    void singleSheetRefusesDeleteAndMove_data()
    {
        QTest::addColumn<int>("item");
        QTest::newRow("delete") << 0;
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 2;
    }
    void singleSheetRefusesDeleteAndMove()
    {
        QFETCH(int, item);
        MakeForm();
        AddNamed(QStringLiteral("A"));
        TSheet *only = TSheet::Active();
        // The row's item picks one action from this table.
        QAction *TTabLeiste::*items[] = {&TTabLeiste::MenuDelete, &TTabLeiste::MenuLeft,
                                         &TTabLeiste::MenuRight};
        // With one sheet, delete, left and right all leave the sheet, its instrument and its
        // visibility as they were.
        Menu(0, items[item]);
        QCOMPARE(int(TSheet::Sheets().size()), 1);
        QCOMPARE(TSheet::Active(), only);
        QCOMPARE(Names(only), QStringList{QStringLiteral("A")});
        QVERIFY(only->isVisible());
    }

    void moveExchangesSheets()
    {
        MakeForm();
        AddNamed(QStringLiteral("A"));
        Menu(0, &TTabLeiste::MenuNew);
        Form->ActivateSheet(1);
        AddNamed(QStringLiteral("B"));
        TSheet *a = TSheet::Sheets()[0];
        TSheet *b = TSheet::Sheets()[1];
        // Moving tab 1 left swaps the first two entries of the global sheet list.
        Menu(1, &TTabLeiste::MenuLeft);
        QCOMPARE(TSheet::Sheets()[0], b);
        QCOMPARE(TSheet::Sheets()[1], a);
        // The active sheet stays the one shown; its tab moved with it.
        QCOMPARE(TSheet::Active(), b);
        QCOMPARE(Bar()->ActiveIndex(), 0);
        QCOMPARE(b->Name(), QStringLiteral("Blatt 2"));
        // SheetIndexOf finds the sheet an element lies on; A's instrument now sits on index 1.
        QCOMPARE(TSheet::SheetIndexOf(a->Elements.front()), 1);
        QCOMPARE(Form->ShownSheet(), 1);
        // Tab clicks still reach the right sheets.
        Click(Bar()->Tabs[1], Qt::LeftButton);
        // After the swap, tab 1 stands for sheet a, so clicking it makes a active.
        QCOMPARE(TSheet::Active(), a);
    }

    void renameNamesTheSheet()
    {
        MakeForm();
        Menu(0, &TTabLeiste::MenuRename);
        // Return in the rename field commits the text as the sheet's name.
        Bar()->RenameField->setText(QStringLiteral("Pumpen"));
        QTest::keyClick(Bar()->RenameField, Qt::Key_Return);
        QCOMPARE(TSheet::Active()->Name(), QStringLiteral("Pumpen"));
    }

    void runModeOffersNoMenuButSwitches()
    {
        TMainForm &w = MakeForm();
        Menu(0, &TTabLeiste::MenuNew);
        // Mode tab 0 is run mode and 1 edit mode, as EditFlag shows after each call.
        w.SelectModeTab(0);
        QVERIFY(!Bar()->EditFlag);
        // In run mode a right click opens no menu, while a left click still switches sheets.
        Click(Bar()->Tabs[0], Qt::RightButton);
        QVERIFY(!Bar()->ContextMenu->isVisible());
        Click(Bar()->Tabs[1], Qt::LeftButton);
        QCOMPARE(TSheet::Active(), TSheet::Sheets()[1]);
        QVERIFY(TSheet::Sheets()[1]->isVisible());
        w.SelectModeTab(1);
        QVERIFY(Bar()->EditFlag);
    }

    void tabColourFollowsModeAndSheet()
    {
        TMainForm &w = MakeForm();
        Menu(0, &TTabLeiste::MenuNew);
        TSheet *first = TSheet::Sheets()[0];
        TSheet *second = TSheet::Sheets()[1];
        // Colours of the inactive second sheet are set as well; the tab shows only the active
        // sheet's colour for the current mode.
        first->Background()->SetRunColor(0x111111);
        second->Background()->SetRunColor(0x222222);
        second->Background()->SetEditColor(0x333333);
        // Editing another sheet's colours leaves the active tab with the active sheet's colour.
        QCOMPARE(Bar()->TabColor(), first->Background()->EditColor());
        first->Background()->SetEditColor(0x444444);
        // Changing the active sheet's edit colour updates the tab at once, with no switch.
        QCOMPARE(Bar()->TabColor(), 0x444444);
        w.SelectModeTab(0);
        // Run mode shows the active sheet's run colour; switching sheets and then modes follows
        // the new sheet.
        QCOMPARE(Bar()->TabColor(), 0x111111);
        Click(Bar()->Tabs[1], Qt::LeftButton);
        QCOMPARE(Bar()->TabColor(), 0x222222);
        w.SelectModeTab(1);
        QCOMPARE(Bar()->TabColor(), 0x333333);
        // The active tab is painted in it.
        TTab *tab = Bar()->Tabs[1];
        // The middle of the tab, two rows below its top, shows the colour of the active sheet.
        QCOMPARE(tab->grab().toImage().pixelColor(tab->width() / 2, 2), Bgr(0x333333));
    }

    void switchHidesThePropertyPanel()
    {
        TMainForm &w = MakeForm();
        Menu(0, &TTabLeiste::MenuNew);
        w.PanelProperties->show();
        Click(Bar()->Tabs[1], Qt::LeftButton);
        // Switching sheets hides the property panel even when it was open.
        QVERIFY(!w.PanelProperties->isVisible());
    }

    void newProjectResetsToOneSheet()
    {
        TMainForm &w = MakeForm();
        TSheet *first = TSheet::Sheets()[0];
        AddNamed(QStringLiteral("A"));
        first->Background()->SetRunColor(0x010101);
        Menu(0, &TTabLeiste::MenuRename);
        Bar()->RenameField->setText(QStringLiteral("X"));
        QTest::keyClick(Bar()->RenameField, Qt::Key_Return);
        Menu(0, &TTabLeiste::MenuNew);
        Menu(0, &TTabLeiste::MenuNew);
        Form->ActivateSheet(2);
        AddNamed(QStringLiteral("C"));
        // Cleared here so that ClearSheets can be seen to set it back.
        TSheet::FirstSheetFree = false;

        // ClearSheets keeps the first sheet object, removes the others with their instruments, and
        // resets its background, name and tab.
        w.ClearSheets();
        QCOMPARE(int(TSheet::Sheets().size()), 1);
        QCOMPARE(TSheet::Sheets()[0], first);
        QCOMPARE(TSheet::Active(), first);
        QVERIFY(first->isVisible());
        QVERIFY(first->Elements.empty());
        QCOMPARE(first->Background()->RunColor(), 0xE9DCD1);
        QCOMPARE(Bar()->TabCount(), 1);
        QCOMPARE(first->Name(), QStringLiteral("Blatt 1"));
        QCOMPARE(Bar()->ActiveIndex(), 0);
        QVERIFY(TSheet::FirstSheetFree);
        // The next "Neues Blatt" counts from two again.
        Menu(0, &TTabLeiste::MenuNew);
        // Numbering starts again, so the next new sheet is "Blatt 2".
        QCOMPARE(TSheet::Sheets()[1]->Name(), QStringLiteral("Blatt 2"));
    }

    void sheetForNextSection()
    {
        MakeForm();
        TSheet *first = TSheet::Active();
        QVERIFY(TSheet::FirstSheetFree);
        // The first call hands out the first sheet while it is free and marks it used; the next
        // call makes a new sheet, activates it and gives it its own tab.
        QCOMPARE(TSheet::SheetForNextSection(), first);
        QVERIFY(!TSheet::FirstSheetFree);
        TSheet *next = TSheet::SheetForNextSection();
        QVERIFY(next != first);
        QCOMPARE(TSheet::Active(), next);
        QCOMPARE(Bar()->ActiveIndex(), 1);
        QCOMPARE(Bar()->TabCount(), 2);
        QVERIFY(next->isVisible());
        QVERIFY(!first->isVisible());
    }
};

QTEST_MAIN(TstSheets)
#include "tst_sheets.moc"
