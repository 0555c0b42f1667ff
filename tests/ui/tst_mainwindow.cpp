// The main window as a user meets it: start-up state, modes, manual receive and send, compile
// state, projects on disk, the question before unsaved edits are lost, command line and views.

#include "IconButton.h"
#include "scripteddialogs.h"
#include "uDialogs.h"
#include "uRibbonButton.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uMain.h"
#include "uNKControls.h"
#include "uNKNumericDisp.h"
#include "uNKNumericOut.h"
#include "uNKRemoteLabel.h"
#include "uNumberText.h"
#include "uPorts.h"
#include "uPropertyEditor.h"
#include "uSettings.h"
#include "uShape.h"
#include "uSheet.h"
#include "uSheetBckgnd.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTerminal.h"
#include "uViewMode.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A port without a device; it is freed by the port list when a project is replaced.
class TLoopPort : public TNKPort {
public:
    // IsConnected is set before the base Connect runs. TDeadPort in
    // failedConnectShowsInterfacePage skips this step, and its connect counts as failed.
    void Connect() override
    {
        IsConnected = true;
        TNKPort::Connect();
    }
    // Only the flag changes, because there is no device to close.
    void Disconnect() override { IsConnected = false; }
    void Start() override {}
    // Frames are recorded in the order they are sent, with no device involved, so tests can
    // compare exact bytes.
    void WriteFrame(const QByteArray &frame) override { Written.push_back(frame); }
    std::vector<QByteArray> Written;
};

// Expected numbers are written the German way. With a '.' decimal mark the comma is swapped, so
// "13,3" becomes "13.3".
QString Num(const char *german)
{
    // Expected number text under the running locale.
    QString s = QString::fromLatin1(german);
    if (DecimalMark() == '.')
        s.replace(u',', u'.');
    return s;
}

std::vector<QColor> BarColors(QWidget *w)
{
    std::vector<QColor> colors;
    for (TShape *s : w->findChildren<TShape *>(QStringLiteral("sendAnimBar")))
        colors.push_back(QColor::fromRgb(s->BrushColor() & 0xFF, (s->BrushColor() >> 8) & 0xFF,
                                         (s->BrushColor() >> 16) & 0xFF));
    return colors;
}

// Compares the raw BrushColor value, so the caller passes the packed number (low byte red), not a
// QColor. findChildren searches all descendants of w for shapes named "sendAnimBar".
bool HasBar(QWidget *w, int bgr)
{
    for (TShape *s : w->findChildren<TShape *>(QStringLiteral("sendAnimBar")))
        if (s->BrushColor() == bgr)
            return true;
    return false;
}
} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> Form;
    // A new script is made for each test, so answers and counters such as SaveAsked and
    // AskSaveCount start fresh. The tests set SaveAnswer, OpenAnswer and SaveQuestionAnswer before
    // the action that would show a dialog.
    std::unique_ptr<TScriptedDialogs> Dialogs;

    TMainForm &MakeForm(QStringList args = {})
    {
        Form = std::make_unique<TMainForm>(std::move(args));
        Form->show();
        // With StartupDelayMs at zero, one pass of the event loop is enough for the window to
        // finish starting.
        QCoreApplication::processEvents();   // the first idle step
        return *Form;
    }
    template <class T> T *Add(const char *className)
    {
        // The new instrument is appended to the active sheet, so back() is it. The cast yields
        // null if the class name makes another type.
        Form->AddInstrument(className);
        return dynamic_cast<T *>(TSheet::Active()->Elements.back());
    }

private slots:
    void initTestCase() { TMainForm::StartupDelayMs = 0; }
    void init()
    {
        Dialogs = std::make_unique<TScriptedDialogs>();
        // Settings live in a singleton that outlives each window, and
        // compileStateColoursAndTooltips turns this option off, so it is set again before every
        // test.
        TSettings::Instance().ShowCompileState = true;
    }
    void cleanup()
    {
        if (Form) {
            // Nothing asked or saved on the way out of a test.
            Dialogs->SaveQuestionAnswer = TDialogs::TSaveAnswer::Discard;
            Form->close();
            Form.reset();
        }
        // Ports, the dialog script and the static project name all outlive the form, so each is
        // reset here.
        TNKPort::FreeAll();
        Dialogs.reset();
        TFileLoad::FileName.clear();
    }

    void startUpEndsInEditMode()
    {
        TMainForm &w = MakeForm();
        // Tab 1 is edit mode. The window starts there, disconnected, with one empty sheet and no
        // project name in the title.
        QCOMPARE(w.ModeTab(), 1);
        QCOMPARE(w.TabBar()->Captions.at(1), QStringLiteral("Bearbeiten"));
        QVERIFY(w.TabBar()->Tabs[1]->Selected);
        QCOMPARE(w.MenueBar->currentIndex(), 1);
        QCOMPARE(w.StatusLabel->text(), QStringLiteral("Getrennt"));
        QVERIFY(!w.PanelProperties->isVisible());
        QCOMPARE(int(TSheet::Sheets().size()), 1);
        QVERIFY(TSheet::Active()->Elements.empty());
        QVERIFY(w.EditMode());
        QVERIFY(!w.Router()->IsConnected());
        QCOMPARE(w.windowTitle(), QStringLiteral("Norvak"));
        QVERIFY(w.CheckBoxCompileState->isChecked());
    }

    void modeSwitchKeepsConnectionExceptEdit_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("connected");
        QTest::newRow("run") << 0 << true;
        QTest::newRow("console") << 2 << true;
        QTest::newRow("terminal") << 3 << true;
        QTest::newRow("interface") << 4 << true;
        // Only edit mode drops the connection; every other tab keeps it.
        QTest::newRow("edit disconnects") << 1 << false;
    }
    void modeSwitchKeepsConnectionExceptEdit()
    {
        QFETCH(int, tab);
        QFETCH(bool, connected);
        TMainForm &w = MakeForm();
        new TLoopPort;
        w.SelectModeTab(0);
        QTest::mouseClick(w.ButtonConnect, Qt::LeftButton);
        QVERIFY(w.Router()->IsConnected());
        QCOMPARE(w.StatusLabel->text(), QStringLiteral("Verbunden"));
        // Leave run mode first where the row starts elsewhere, so each switch is a real change.
        if (tab == 0)
            w.SelectModeTab(2);
        w.SelectModeTab(tab);
        QCOMPARE(w.MenueBar->currentIndex(), tab);
        QCOMPARE(w.Router()->IsConnected(), connected);
        QCOMPARE(w.StatusLabel->text(),
                 connected ? QStringLiteral("Verbunden") : QStringLiteral("Getrennt"));
    }

    void newInstrumentsTakeAFreePlace_data()
    {
        QTest::addColumn<QList<QRect>>("taken");
        QTest::addColumn<QPoint>("expected");
        // FreePlace searches the column at x 0 for a 200 by 40 slot on a sheet 400 high.
        QTest::newRow("empty sheet") << QList<QRect>{} << QPoint(0, 0);
        QTest::newRow("below the first") << QList<QRect>{{0, 0, 200, 50}} << QPoint(0, 50);
        // The 10-pixel gap between y 50 and y 60 is smaller than 40, so the slot goes below the
        // second rectangle, at 60+40=100.
        QTest::newRow("gap too small")
            << QList<QRect>{{0, 0, 200, 50}, {0, 60, 200, 40}} << QPoint(0, 100);
        // A rectangle at x 300 does not overlap the column from 0 to 200, so the origin is free.
        QTest::newRow("beside does not count") << QList<QRect>{{300, 0, 50, 50}} << QPoint(0, 0);
        // A column filled to 400 leaves no room, and the result falls back to the origin.
        QTest::newRow("full sheet: origin") << QList<QRect>{{0, 0, 200, 400}} << QPoint(0, 0);
    }
    void newInstrumentsTakeAFreePlace()
    {
        QFETCH(QList<QRect>, taken);
        QFETCH(QPoint, expected);
        const std::vector<QRect> rects(taken.begin(), taken.end());
        QCOMPARE(TMainForm::FreePlace(rects, QSize(200, 40), 400), expected);
    }

    void manualReceiveShowsValueWithoutPort()
    {
        TMainForm &w = MakeForm();
        auto *disp = Add<TNKNumericDisp>("TNKNumericDisp");
        QVERIFY(disp);
        disp->SetSource(QStringLiteral("#5+1"));
        w.SelectModeTab(0);
        // Text before the '#' is skipped. Source "#5+1" adds one, so 12,3 is shown as 13,3.
        w.EditSimulateRecv->setText(QStringLiteral("xx #5F12,3;"));
        QTest::keyClick(w.EditSimulateRecv, Qt::Key_Return);
        QCOMPARE(disp->ValueLabel->text(), Num("13,3"));
        // A successful receive shows the bar with colour 0x008000.
        QVERIFY(HasBar(w.PanelRecvSimu, 0x008000));
        // Enter was taken by the field: the text stays a single line as typed.
        QCOMPARE(w.EditSimulateRecv->text(), QStringLiteral("xx #5F12,3;"));

        // A frame the router rejects changes nothing and shows the red bar.
        w.EditSimulateRecv->setText(QStringLiteral("#5F;"));
        QTest::mouseClick(w.ButtonSimulateRecv, Qt::LeftButton);
        QVERIFY(HasBar(w.PanelRecvSimu, 0x0000FF));
        QCOMPARE(disp->ValueLabel->text(), Num("13,3"));

        // "/#" stores the value without passing it on to the instruments.
        w.EditSimulateRecv->setText(QStringLiteral("/#5F1;"));
        QTest::keyClick(w.EditSimulateRecv, Qt::Key_Return);
        // The value is stored in channel 5, but the display still shows the old one.
        QCOMPARE(w.Router()->Channel(5).Value, 1.0);
        QCOMPARE(disp->ValueLabel->text(), Num("13,3"));
    }

    void manualSendNeedsConnection()
    {
        TMainForm &w = MakeForm();
        auto *port = new TLoopPort;
        w.SelectModeTab(0);
        // Not connected: nothing is written, and the bar with colour 0x00FFFF appears.
        QTest::keyClick(w.EditSimulateSend, Qt::Key_Return);
        QVERIFY(port->Written.empty());
        QVERIFY(HasBar(w.PanelSendSimu, 0x00FFFF));
        w.Connect();
        QTest::keyClick(w.EditSimulateSend, Qt::Key_Return);
        QCOMPARE(int(port->Written.size()), 1);
        // The frame comes from the send field's initial text; the test never types into it.
        QCOMPARE(port->Written[0], QByteArray("#25STest;"));
        QVERIFY(HasBar(w.PanelSendSimu, 0x008000));
    }

    void compileStateColoursAndTooltips()
    {
        TMainForm &w = MakeForm();
        // Four cases: a valid source, no source, a channel above 999, and an element hidden in run
        // mode.
        auto *ok = Add<TNKNumericDisp>("TNKNumericDisp");
        ok->SetSource(QStringLiteral("#5+1"));
        auto *empty = Add<TNKNumericDisp>("TNKNumericDisp");
        auto *bad = Add<TNKNumericDisp>("TNKNumericDisp");
        bad->SetSource(QStringLiteral("#1000"));
        auto *hidden = Add<TNKRemoteLabel>("TNKRemoteLabel");
        hidden->SetSource(QStringLiteral("#7"));
        hidden->HideInRun = true;

        w.SelectModeTab(0);
        QCOMPARE(ok->Frame->PenColor(), 0x85C47D);
        QCOMPARE(empty->Frame->PenColor(), 0xC0C0C0);
        QCOMPARE(bad->Frame->PenColor(), 0x2222BD);
        QVERIFY2(bad->toolTip().contains(QStringLiteral("999")), qPrintable(bad->toolTip()));
        QVERIFY(ok->toolTip().isEmpty());
        // Before connecting, run mode still shows elements marked HideInRun, so their compile
        // state can be seen.
        QVERIFY(hidden->isVisible());

        // Connecting restores the frames and hides what is hidden in run mode.
        w.Connect();
        for (TNKElement *e : {static_cast<TNKElement *>(ok), static_cast<TNKElement *>(bad)}) {
            QCOMPARE(e->Frame->PenColor(), e->FrameColor);
            QVERIFY(e->toolTip().isEmpty());
        }
        QVERIFY(!hidden->isVisible());
        // Disconnecting does not bring the view back; switching the option does.
        w.Disconnect();
        // Disconnecting keeps the connected look. Only toggling the option shows the compile state
        // again, and switching it off writes the setting too.
        QCOMPARE(bad->Frame->PenColor(), bad->FrameColor);
        w.CheckBoxCompileState->setChecked(false);
        w.CheckBoxCompileState->setChecked(true);
        QCOMPARE(bad->Frame->PenColor(), 0x2222BD);
        w.CheckBoxCompileState->setChecked(false);
        QCOMPARE(bad->Frame->PenColor(), bad->FrameColor);
        QVERIFY(!TSettings::Instance().ShowCompileState);
        // Edit mode shows everything with its own frame colours.
        w.SelectModeTab(1);
        QVERIFY(hidden->isVisible());
    }

    void valueResetReachesEverySheet()
    {
        TMainForm &w = MakeForm();
        auto *disp = Add<TNKNumericDisp>("TNKNumericDisp");
        disp->SetSource(QStringLiteral("#5"));
        w.SelectModeTab(0);
        w.EditSimulateRecv->setText(QStringLiteral("#5F7;"));
        w.ManualReceive();
        // Channel 999 is filled although no instrument reads it, to show that the reset covers
        // every channel.
        w.EditSimulateRecv->setText(QStringLiteral("#999F3;"));
        w.ManualReceive();
        QCOMPARE(disp->ValueLabel->text(), QStringLiteral("7"));
        QTest::mouseClick(w.ButtonValReset, Qt::LeftButton);
        QCOMPARE(w.Router()->Channel(5).Value, 0.0);
        QCOMPARE(w.Router()->Channel(999).Value, 0.0);
        // Reset values are pushed to the instruments, so the display shows "0".
        QCOMPARE(disp->ValueLabel->text(), QStringLiteral("0"));
    }

    void projectSavedAndOpenedAgain()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.nork"));
        TMainForm &w = MakeForm();
        auto *disp = Add<TNKNumericDisp>("TNKNumericDisp");
        disp->SetSource(QStringLiteral("#5+1"));
        disp->SetDenom(QStringLiteral("Temp"));
        disp->SetPosX(40);
        disp->SetPosY(30);
        auto *out = Add<TNKNumericOut>("TNKNumericOut");
        out->SetSource(QStringLiteral("#6"));
        out->SetEditText(QStringLiteral("12,5"));
        out->SetPosY(120);
        TSheet::Active()->Background()->SetRunColor(0x123456);
        // The option is stored in the project file and must come back unchecked after opening.
        w.CheckBoxCompileState->setChecked(false);

        Dialogs->SaveAnswer = file;
        // With no file name yet, Save runs the save-as dialog, and its scripted path names the
        // file.
        QTest::mouseClick(w.IconButtonSave, Qt::LeftButton);   // no name yet: save as
        QCOMPARE(Dialogs->SaveAsked, 1);
        QVERIFY(QFile::exists(file));
        QCOMPARE(w.windowTitle(), QStringLiteral("bench - Norvak"));
        QVERIFY(!w.Files()->Modified());

        // New empties the project without a question: nothing was edited since saving.
        QTest::mouseClick(w.IconButtonNeu, Qt::LeftButton);
        QCOMPARE(Dialogs->AskSaveCount, 0);
        QVERIFY(TSheet::Active()->Elements.empty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Norvak"));
        // Switching the option is an edit of the new project: Open offers to save it first.
        w.CheckBoxCompileState->setChecked(true);
        Dialogs->OpenAnswer = file;
        QTest::mouseClick(w.IconButtonOeffnen, Qt::LeftButton);
        // With the scripted save answer left as it was, Open stops after the question and shows no
        // file dialog.
        QCOMPARE(Dialogs->AskSaveCount, 1);
        QCOMPARE(Dialogs->OpenAsked, 0);
        Dialogs->SaveQuestionAnswer = TDialogs::TSaveAnswer::Discard;
        QTest::mouseClick(w.IconButtonOeffnen, Qt::LeftButton);
        QCOMPARE(Dialogs->OpenAsked, 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("bench - Norvak"));
        // Opening ends in edit mode (tab 1), and the file leaves the project unmodified.
        QCOMPARE(w.ModeTab(), 1);
        const auto &els = TSheet::Active()->Elements;
        QCOMPARE(int(els.size()), 2);
        auto *disp2 = dynamic_cast<TNKNumericDisp *>(els[0]);
        auto *out2 = dynamic_cast<TNKNumericOut *>(els[1]);
        QVERIFY(disp2 && out2);
        QCOMPARE(disp2->Source, QStringLiteral("#5+1"));
        QCOMPARE(disp2->Denom, QStringLiteral("Temp"));
        QCOMPARE(disp2->pos(), QPoint(40, 30));
        QVERIFY(disp2->isVisible() && out2->isVisible());
        QCOMPARE(out2->EditField->text(), QStringLiteral("12,5"));
        QCOMPARE(TSheet::Active()->Background()->RunColor(), 0x123456);
        // The saved option comes back and shows in the check box.
        QVERIFY(!w.CheckBoxCompileState->isChecked());
        QVERIFY(!w.Files()->Modified());
    }

    void threeSheetsSavedAndOpenedAgain()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("three.nork"));
        TMainForm &w = MakeForm();
        TSheet *first = TSheet::Active();
        // Activates the sheet first, because Add places the instrument on the active sheet.
        const auto addOn = [&](int sheet, const char *name) {
            w.ActivateSheet(sheet);
            Add<TNKNumericDisp>("TNKNumericDisp")->SetDenom(QString::fromLatin1(name));
        };
        w.TabLeiste()->AddTab();
        w.TabLeiste()->AddTab();
        QCOMPARE(int(TSheet::Sheets().size()), 3);
        addOn(0, "A1");
        addOn(1, "B1");
        addOn(1, "B2");
        addOn(2, "C1");
        TSheet::Sheets()[1]->SetName(QStringLiteral("Pumpen"));
        TSheet::Sheets()[2]->Background()->SetRunColor(0x0000FF);
        TSheet::Sheets()[2]->Background()->SetPicMode(3);
        TSheet::Sheets()[2]->Background()->SetUserWidth(640);
        // The save starts from sheet 2, so the open that follows has to return to the first sheet
        // by itself.
        w.ActivateSheet(2);
        Dialogs->SaveAnswer = file;
        w.Files()->SaveAs();
        QVERIFY(QFile::exists(file));

        QTest::mouseClick(w.IconButtonNeu, Qt::LeftButton);
        QCOMPARE(int(TSheet::Sheets().size()), 1);
        // New keeps the first sheet object and marks it free, so the next load fills it instead of
        // adding a sheet.
        QCOMPARE(TSheet::Active(), first);
        QVERIFY(TSheet::FirstSheetFree);

        Dialogs->OpenAnswer = file;
        w.Files()->Open();
        QVERIFY(Dialogs->Messages.isEmpty());
        const auto &sheets = TSheet::Sheets();
        QCOMPARE(int(sheets.size()), 3);
        // The first section filled the sheet that was there; the others made new ones.
        QCOMPARE(sheets[0], first);
        QVERIFY(!TSheet::FirstSheetFree);
        const auto names = [](const TSheet *s) {
            QStringList l;
            for (const TNKElement *e : s->Elements)
                l << e->Denom;
            return l;
        };
        QCOMPARE(names(sheets[0]), QStringList{"A1"});
        QCOMPARE(names(sheets[1]), (QStringList{"B1", "B2"}));
        QCOMPARE(names(sheets[2]), QStringList{"C1"});
        // Sheets without a saved name get "Blatt" plus their position. Sheet 0 keeps the default
        // run colour.
        QCOMPARE(sheets[0]->Name(), QStringLiteral("Blatt 1"));
        QCOMPARE(sheets[1]->Name(), QStringLiteral("Pumpen"));
        QCOMPARE(sheets[2]->Name(), QStringLiteral("Blatt 3"));
        QCOMPARE(sheets[2]->Background()->RunColor(), 0x0000FF);
        QCOMPARE(sheets[2]->Background()->PicMode(), 3);
        QCOMPARE(sheets[2]->Background()->UserWidth(), 640);
        QCOMPARE(sheets[0]->Background()->RunColor(), 0xE9DCD1);
        // Opening ends on the first sheet, in edit mode, with a tab per sheet.
        QCOMPARE(w.TabLeiste()->TabCount(), 3);
        QCOMPARE(w.TabLeiste()->ActiveIndex(), 0);
        QCOMPARE(TSheet::Active(), first);
        QVERIFY(first->isVisible() && !sheets[1]->isVisible() && !sheets[2]->isVisible());
        QVERIFY(!w.Files()->Modified());
    }

    void instrumentsLandBetweenSheetSections()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hand.nork"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // An instrument before any NKSHEET goes to the first sheet. The first NKSHEET fills
            // that same sheet, so "vor" and "a" both land on sheet 0, sheet "Zwei" stays empty,
            // and "c" and "d" go to sheet 2.
            f.write("NKGENERAL\n"
                    "NKNUMERICDISP\ndenom \"vor\"\n"   // before any sheet section: first sheet
                    "NKSHEET\nname \"Eins\"\neditColor $00112233\n"
                    "NKNUMERICDISP\ndenom \"a\"\n"
                    "NKSHEET\npicMode fixHeight\nname \"Zwei\"\n"
                    "NKSHEET\nname \"Drei\"\n"
                    "NKNUMERICDISP\ndenom \"c\"\n"
                    "NKNUMERICDISP\ndenom \"d\"\n");
        }
        TMainForm &w = MakeForm();
        Dialogs->OpenAnswer = file;
        w.Files()->Open();
        const auto &sheets = TSheet::Sheets();
        QCOMPARE(int(sheets.size()), 3);
        QStringList where;
        for (int i = 0; i < 3; ++i)
            for (const TNKElement *e : sheets[size_t(i)]->Elements)
                where << QStringLiteral("%1:%2").arg(i).arg(e->Denom);
        QCOMPARE(where, (QStringList{"0:vor", "0:a", "2:c", "2:d"}));
        QCOMPARE(sheets[0]->Name(), QStringLiteral("Eins"));
        QCOMPARE(sheets[1]->Name(), QStringLiteral("Zwei"));
        QCOMPARE(sheets[2]->Name(), QStringLiteral("Drei"));
        QCOMPARE(sheets[0]->Background()->EditColor(), 0x112233);
        // "fixHeight" is read as picMode 2. "$00112233" is read as 0x112233.
        QCOMPARE(sheets[1]->Background()->PicMode(), 2);
        // Back on the first sheet in edit mode: the tab shows its edit colour.
        QCOMPARE(w.TabLeiste()->TabColor(), 0x112233);
    }

    void openFailureKeepsAnUnnamedProject()
    {
        TMainForm &w = MakeForm();
        Dialogs->OpenAnswer = QStringLiteral("/nonexistent/dir/missing.nork");
        w.Files()->Open();
        // After a failed open the project stays unnamed and the title is unchanged.
        QCOMPARE(Dialogs->Messages, QStringList{QStringLiteral("Fehler beim Öffnen der Datei.")});
        QVERIFY(TFileLoad::FileName.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Norvak"));
    }

    void saveFailureIsReported()
    {
        TMainForm &w = MakeForm();
        Dialogs->SaveAnswer = QStringLiteral("/nonexistent/dir/x.nork");
        // SaveAs returns false and reports that the file cannot be opened.
        QVERIFY(!w.Files()->SaveAs());
        QCOMPARE(Dialogs->Messages,
                 QStringList{QStringLiteral(
                     "Fehler beim Speichern: Datei kann nicht geöffnet werden.")});
    }

    void unsavedEditsAreOfferedForSaving()
    {
        TMainForm &w = MakeForm();
        // Nothing edited: closing asks nothing.
        QVERIFY(!w.Files()->Modified());
        Add<TNKNumericDisp>("TNKNumericDisp");
        QVERIFY(w.Files()->Modified());

        Dialogs->SaveQuestionAnswer = TDialogs::TSaveAnswer::Cancel;
        // Cancel refuses the close, and the window stays shown.
        QVERIFY(!w.close());
        QCOMPARE(Dialogs->AskSaveCount, 1);
        QVERIFY(w.isVisible());

        // Save chosen but the save dialog cancelled: the window stays.
        Dialogs->SaveQuestionAnswer = TDialogs::TSaveAnswer::Save;
        // No save path is scripted yet, so the save dialog gives none, no file is written, and the
        // close is refused.
        QVERIFY(!w.close());

        QTemporaryDir dir;
        Dialogs->SaveAnswer = dir.filePath(QStringLiteral("kept.nork"));
        // With a path, the project is saved before the window closes.
        QVERIFY(w.close());
        QVERIFY(QFile::exists(Dialogs->SaveAnswer));
        // The window is already closed; resetting here keeps cleanup from closing it again.
        Form.reset();
    }

    void operatingAPanelIsNoEdit()
    {
        TMainForm &w = MakeForm();
        auto *out = Add<TNKNumericOut>("TNKNumericOut");
        out->SetSource(QStringLiteral("#6"));
        w.Files()->MarkSaved();
        w.SelectModeTab(0);
        // Typing into an instrument in run mode is operation, not editing, so the project stays
        // unmodified.
        QTest::keyClicks(out->EditField, QStringLiteral("42"));
        QVERIFY(!w.Files()->Modified());
        Dialogs->SaveQuestionAnswer = TDialogs::TSaveAnswer::Cancel;
        // Closing asks nothing because there are no unsaved edits.
        QVERIFY(w.close());
        QCOMPARE(Dialogs->AskSaveCount, 0);
        Form.reset();
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("language");
        // "@" stands for the temporary directory holding test.nork.
        QTest::newRow("path and connect") << QStringList{"@/test.nork", "-connect"} << true << 0
                                          << true << 0 << "";
        QTest::newRow("connect alone") << QStringList{"-connect"} << false << 1 << false << 0
                                       << "";
        QTest::newRow("bare name from the current directory")
            << QStringList{"test.nork"} << true << 1 << false << 0 << "";
        // "test.NORK" is not loaded and produces no message, but it still counts as a file
        // argument, so -runmode switches to tab 0.
        QTest::newRow("extension is case-sensitive")
            << QStringList{"test.NORK", "-runmode"} << false << 0 << false << 0 << "";
        // Without any file argument, -runmode is ignored and start-up ends in edit mode.
        QTest::newRow("run mode needs a file argument")
            << QStringList{"-runmode"} << false << 1 << false << 0 << "";
        QTest::newRow("full window, upper case") << QStringList{"-FULLWINDOW"} << false << 1
                                                 << false << 1 << "";
        // Full screen wins over full window (view 2 against 1). Options are read regardless of
        // case.
        QTest::newRow("full screen") << QStringList{"-fullscreen", "-fullwindow"} << false << 1
                                     << false << 2 << "";
        // When -lang is given twice, the first one is used.
        QTest::newRow("language") << QStringList{"-lang=zh", "-lang=en"} << false << 1 << false
                                  << 0 << "zh";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, loaded);
        QFETCH(int, tab);
        QFETCH(bool, connected);
        QFETCH(int, view);
        QFETCH(QString, language);

        QTemporaryDir dir;
        {
            QFile f(dir.filePath(QStringLiteral("test.nork")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("NKGENERAL\nNKSHEET\nname \"Labor\"\nNKNUMERICDISP\nsource \"#3\"\n");
        }
        const QString cwd = QDir::currentPath();
        // The bare name is resolved against the current directory, so the directory is set only
        // while the window is built and then restored.
        QDir::setCurrent(dir.path());
        for (QString &a : args)
            a.replace(u'@', dir.path());
        TMainForm &w = MakeForm(args);
        QDir::setCurrent(cwd);

        QCOMPARE(int(TSheet::Active()->Elements.size()), loaded ? 1 : 0);
        if (loaded) {
            QCOMPARE(TSheet::Active()->Name(), QStringLiteral("Labor"));
            QCOMPARE(TFileLoad::FileName,
                     QDir(dir.path()).filePath(QStringLiteral("test.nork")));
            QCOMPARE(TFileLoad::ProjectPath, dir.path() + u'/');
            QCOMPARE(w.windowTitle(), QStringLiteral("test - Norvak"));
        }
        QCOMPARE(w.ModeTab(), tab);
        QCOMPARE(w.Router()->IsConnected(), connected);
        QCOMPARE(w.View()->Mode(), view);
        // The menu is shown only in the normal view (mode 0).
        QCOMPARE(w.Menue->isVisible(), view == 0);
        if (!language.isEmpty())
            QCOMPARE(w.Language(), language);
        QVERIFY(Dialogs->Messages.isEmpty());
    }

    void commandLineReportsUnreadableProject()
    {
        MakeForm({QStringLiteral("/nonexistent/missing.nork")});
        QCOMPARE(Dialogs->Messages,
                 QStringList{QStringLiteral(
                     "Fehler beim Öffnen der Datei \"/nonexistent/missing.nork\"")});
    }

    void viewModes()
    {
        TMainForm &w = MakeForm();
        w.View()->FullScreen();
        QCOMPARE(w.View()->Mode(), 2);
        // Switching to full window from full screen is ignored.
        w.View()->FullWindow();   // not from full screen
        QCOMPARE(w.View()->Mode(), 2);
        QVERIFY(w.FullScreenMenu->isVisible());
        QVERIFY(!w.Menue->isVisible());
        QTest::mouseClick(w.ButtonStopFullScreen, Qt::LeftButton);
        QCOMPARE(w.View()->Mode(), 0);
        QVERIFY(w.Menue->isVisible());
        QVERIFY(!w.FullScreenMenu->isVisible());

        // The connect button of the full-window bar switches to run mode first.
        QTest::mouseClick(w.ButtonFullWindow, Qt::LeftButton);
        QCOMPARE(w.View()->Mode(), 1);
        QVERIFY(w.FullWindowMenu->isVisible());
        QCOMPARE(w.ModeTab(), 1);
        // The full-window connect button first switches to run mode (tab 0), then connects.
        QTest::mouseClick(w.ButtonFWConnect, Qt::LeftButton);
        QCOMPARE(w.ModeTab(), 0);
        QVERIFY(w.Router()->IsConnected());
        QTest::mouseClick(w.ButtonFWDisconnect, Qt::LeftButton);
        QVERIFY(!w.Router()->IsConnected());
        QTest::mouseClick(w.ButtonStopFullWindow, Qt::LeftButton);
        QCOMPARE(w.View()->Mode(), 0);
    }

    void failedConnectShowsInterfacePage()
    {
        TMainForm &w = MakeForm();
        auto *port = new TLoopPort;
        (void)port;
        // Calls the base Connect without setting IsConnected. One failing port is enough to leave
        // the router disconnected, although the other port connects.
        struct TDeadPort : TLoopPort {
            void Connect() override { TNKPort::Connect(); }
        };
        new TDeadPort;
        w.SelectModeTab(0);
        w.Connect();
        QVERIFY(!w.Router()->IsConnected());
        QCOMPARE(w.StatusLabel->text(), QStringLiteral("Getrennt"));
        // A failed connect switches to the interface page (tab 4).
        QCOMPARE(w.ModeTab(), 4);
    }

    void ctrlSSavesWhileAnInstrumentHasFocus()
    {
        TMainForm &w = MakeForm();
        auto *out = Add<TNKNumericOut>("TNKNumericOut");
        // Shortcuts reach only the active window, so activation is awaited before the keys are
        // sent.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        out->EditField->setFocus();
        QTemporaryDir dir;
        Dialogs->SaveAnswer = dir.filePath(QStringLiteral("keys.nork"));
        // Ctrl+S is still handled while an instrument's edit field has focus. With no file name
        // yet, it runs the save-as dialog.
        QTest::keyClick(out->EditField, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Dialogs->SaveAsked, 1);
        QVERIFY(QFile::exists(Dialogs->SaveAnswer));
        // Only the open dialog is counted here, so no file is given to it.
        Dialogs->OpenAnswer.clear();
        QTest::keyClick(out->EditField, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(Dialogs->OpenAsked, 1);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Sets the number format before any test, so DecimalMark and Num agree with the instruments.
    InitNumberFormat();
    TstMainWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwindow.moc"
