// The console: line rules of channel-0 texts, the 200-line limit, recording into a log file
// (header, overwrite then append), and the main window's console controls and settings.

#include "uConsoleSheet.h"
#include "uDialogs.h"
#include "uMain.h"
#include "uPorts.h"
#include "uRibbonButton.h"
#include "uSettings.h"
#include "uShape.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Stands in for the application's dialogs during the console tests and records what the console
// code asked for. Its constructor registers it through TDialogs::SetInstance and its destructor
// unregisters it, so each instance must outlive every form that opens a dialog. The colour, font
// and file answers are set by the test before the click that opens the dialog, and the save
// question always answers Discard. The test class builds a fresh TConsoleSheet and TCons per test
// and drives them by adding channel-0 texts, refreshing, and starting or stopping the connection.
// It then compares the memo text, the log file's lines and the light colours.
class TAnsweringDialogs : public TDialogs {
public:
    TAnsweringDialogs() { TDialogs::SetInstance(this); }
    ~TAnsweringDialogs() override { TDialogs::SetInstance(nullptr); }
    int ColorDialog(QWidget *, int initial) override
    {
        AskedColorFrom = initial;
        return ColorAnswer;
    }
    bool FontDialog(QWidget *, QFont &font) override
    {
        if (!FontAnswer)
            return false;
        font = *FontAnswer;
        return true;
    }
    QString SaveFileName(QWidget *, const QString &title, const QString &, const QString &) override
    {
        SaveTitle = title;
        return SaveAnswer;
    }
    TSaveAnswer AskSave(QWidget *, const QString &) override { return TSaveAnswer::Discard; }

    int ColorAnswer = -1;
    // Starts at -2, which differs from the cancel answer -1, so a test can tell whether
    // ColorDialog was called and with which starting colour.
    int AskedColorFrom = -2;
    // Left empty to make FontDialog report a cancel, in which case the font passed in is not
    // touched.
    std::optional<QFont> FontAnswer;
    QString SaveAnswer, SaveTitle;
};

// Reads a whole file as UTF-8 and splits it on '\n', so a file that ends with a line break yields
// a trailing empty element. A file that cannot be opened gives the single line "<missing>", so a
// comparison fails instead of crashing.
QStringList FileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

// Matches a recording header line: "--- ", a text starting with a non-space, then two-digit groups
// in the form dd:dd.dd, then " ---".
const QRegularExpression Header(QStringLiteral("^--- \\S.* \\d\\d:\\d\\d\\.\\d\\d ---$"));
} // namespace

class TstConsole : public QObject {
    Q_OBJECT

    std::unique_ptr<TConsoleSheet> Sheet;
    // Built on *Sheet, so it has to be destroyed before the sheet.
    std::unique_ptr<TCons> Cons;

    QString Shown() const { return Sheet->Memo->toPlainText(); }

private slots:
    // Removes the main window's start-up delay for every test that builds a TMainForm.
    void initTestCase() { TMainForm::StartupDelayMs = 0; }
    void init()
    {
        Sheet = std::make_unique<TConsoleSheet>();
        Cons = std::make_unique<TCons>(*Sheet);
        // Empties the console so that no text from an earlier test can reach the memo.
        Cons->Clear();
    }
    void cleanup()
    {
        Cons.reset();
        Sheet.reset();
    }

    // --- line rules ------------------------------------------------------------------------------

    void lineRules_data()
    {
        // Each row feeds channel-0 texts in order. In these rows the first letter S or s is
        // treated as text and F or f as a number; any other first letter makes the console ignore
        // the text.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("shown");
        const QString bs = QStringLiteral("\\");
        QTest::newRow("backslash-n ends the line") << QStringList{"SEins" + bs + "n"}
                                                   << QStringLiteral("Eins\n");
        QTest::newRow("number as sent, line continues") << QStringList{"F12,3"}
                                                        << QStringLiteral("12,3");
        QTest::newRow("two texts on one line") << QStringList{"SEins", "SZwei"}
                                               << QStringLiteral("EinsZwei");
        QTest::newRow("number then text") << QStringList{"F12,3", "S V" + bs + "n", "F7"}
                                          << QStringLiteral("12,3 V\n7");
        QTest::newRow("several breaks in one text") << QStringList{"SA" + bs + "nB" + bs + "nC"}
                                                    << QStringLiteral("A\nB\nC");
        QTest::newRow("carriage return") << QStringList{"SA\rB"} << QStringLiteral("A\nB");
        QTest::newRow("line feed") << QStringList{"SA\nB"} << QStringLiteral("A\nB");
        QTest::newRow("CR LF are two line ends") << QStringList{"SA\r\nB"}
                                                 << QStringLiteral("A\n\nB");
        QTest::newRow("lower-case type letters") << QStringList{"sklein", "f1"}
                                                 << QStringLiteral("klein1");
        QTest::newRow("other type letters ignored") << QStringList{"XEins", "Zwei", ""}
                                                    << QString();
        // A backslash that is not followed by n is kept. "a\" and "b\x" join to "a\b\x".
        QTest::newRow("lone backslash stays") << QStringList{"Sa" + bs, "Sb" + bs + "x"}
                                              << QString("a" + bs + "b" + bs + "x");
        // In "\\n" only the second backslash pairs with n, so the first is kept and the line
        // breaks after it.
        QTest::newRow("backslash before the break") << QStringList{"S" + bs + bs + "n"}
                                                    << QString(bs + "\n");
    }
    void lineRules()
    {
        QFETCH(QStringList, texts);
        // Without SetShown(true) and without recording, Add refuses the text (see
        // hiddenAndNotRecordingTakesNothing).
        Cons->SetShown(true);
        for (const QString &t : texts)
            QVERIFY(Cons->Add(t));
        // Add only queues the text; Refresh moves the queue into the memo.
        Cons->Refresh();
        QTEST(Shown(), "shown");
    }

    void hiddenAndNotRecordingTakesNothing()
    {
        // A hidden console that is not recording returns false, and showing it afterwards does not
        // bring back the refused text.
        QVERIFY(!Cons->Add(QStringLiteral("SZwei\\n")));
        Cons->SetShown(true);
        Cons->Refresh();
        QCOMPARE(Shown(), QString());
    }

    void keepsAtMost200Lines()
    {
        Cons->SetShown(true);
        // Each text ends its line, so 250 lines are sent. The document keeps 200 blocks, and the
        // last of them is the empty block after the final break. That leaves 199 text lines, L52
        // to L250, because 250 - 199 + 1 = 52.
        for (int i = 1; i <= 250; ++i)
            Cons->Add(QStringLiteral("SL%1\\n").arg(i));
        Cons->Refresh();
        QTextDocument *doc = Sheet->Memo->document();
        QCOMPARE(doc->blockCount(), 200);
        QCOMPARE(doc->firstBlock().text(), QStringLiteral("L52"));
        QCOMPARE(doc->lastBlock().previous().text(), QStringLiteral("L250"));
    }

    // --- recording -------------------------------------------------------------------------------

    void recordsOnlyWhileConnectedAndAppendsLater()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("from an earlier run\n");
        }
        Cons->LogFileName = path;
        Cons->SetRecording(true);
        // Recording only opens the file once the connection has started.
        QVERIFY(!Cons->FileOpen());   // not connected yet
        Cons->Started();
        QVERIFY(Cons->FileOpen());
        Cons->Add(QStringLiteral("SEins\\n"));
        Cons->Add(QStringLiteral("F12,3"));
        Cons->Refresh();
        Cons->Add(QStringLiteral("SZwei\\n"));   // still queued when the connection ends
        // Stopped writes the still-queued "Zwei" onto the unfinished "12,3" line and then closes
        // the file.
        Cons->Stopped();
        QVERIFY(!Cons->FileOpen());

        QStringList lines = FileLines(path);
        // The four elements are the header, "Eins", "12,3Zwei" and the empty element after the
        // final line break.
        QCOMPARE(lines.size(), 4);
        QVERIFY2(Header.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QCOMPARE(lines.mid(1), (QStringList{"Eins", "12,3Zwei", ""}));
        QCOMPARE(Shown(), QString());   // recording alone shows nothing

        // Off and on again in the same run: appended after an empty line, with a new header.
        Cons->SetRecording(false);
        // Recording again in the same run appends instead of overwriting. The result has six
        // elements: the old three lines, an empty line, a new header, then "Drei", which has no
        // break of its own.
        Cons->SetRecording(true);
        Cons->Started();
        Cons->Add(QStringLiteral("SDrei"));
        Cons->SetRecording(false);   // writes what is queued, then closes
        QVERIFY(!Cons->FileOpen());
        lines = FileLines(path);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[3], QString());
        QVERIFY2(Header.match(lines[4]).hasMatch(), qPrintable(lines[4]));
        QCOMPARE(lines[5], QStringLiteral("Drei"));
    }

    void unopenableFileLeavesTheViewWorking()
    {
        QTemporaryDir dir;
        // The directory does not exist, so opening fails. The test checks that the failure does
        // not stop the memo from showing text.
        Cons->LogFileName = dir.filePath(QStringLiteral("no/such/dir/log.txt"));
        Cons->SetShown(true);
        Cons->SetRecording(true);
        Cons->Started();
        QVERIFY(!Cons->FileOpen());
        Cons->Add(QStringLiteral("SNoch da"));
        Cons->Refresh();
        QCOMPARE(Shown(), QStringLiteral("Noch da"));
    }

    void emptyNameRecordsIntoTheDataDirectory()
    {
        Cons->LogFileName.clear();
        // An empty name falls back to record.dat in a directory chosen by TCons; a given absolute
        // name is used unchanged.
        QVERIFY(Cons->LogPath().endsWith(QStringLiteral("/record.dat")));
        Cons->LogFileName = QStringLiteral("/abs/olute.txt");
        QCOMPARE(Cons->LogPath(), QStringLiteral("/abs/olute.txt"));
    }

    void lightsShowOnAndConnected_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("shownLight");
        QTest::addColumn<int>("recLight");
        // The expected values are the light brush colours for each state. A shown console uses a
        // different colour while disconnected than once connected.
        QTest::newRow("both off") << false << false << true << 0xB4B4B4 << 0xB4B4B4;
        QTest::newRow("shown, disconnected") << true << false << false << 0x00FFFF << 0xB4B4B4;
        QTest::newRow("both on, connected") << true << true << true << 0x00FF00 << 0x00FF00;
    }
    void lightsShowOnAndConnected()
    {
        QFETCH(bool, shown);
        QFETCH(bool, recording);
        QFETCH(bool, connected);
        QTemporaryDir dir;
        Cons->LogFileName = dir.filePath(QStringLiteral("l.txt"));
        Cons->SetShown(shown);
        Cons->SetRecording(recording);
        if (connected)
            Cons->Started();
        QTEST(Sheet->ShownLight->BrushColor(), "shownLight");
        QTEST(Sheet->RecLight->BrushColor(), "recLight");
        // Closes any open log file before the QTemporaryDir is removed.
        Cons->Stopped();
    }

    // --- main window -----------------------------------------------------------------------------

    void channelZeroReachesTheConsoleOnlyWhenActive()
    {
        TAnsweringDialogs dialogs;
        TMainForm w;
        TTerminal *router = w.Router();
        QVERIFY(!w.CheckBoxConsActive->isChecked());
        // Channel 0 is addressed with "#0…;". While the console checkbox is unchecked, the router
        // reports that the command was not handled.
        QVERIFY(!router->ProcessCommand(QByteArray("#0SZwei\\n;"), nullptr, true));
        w.CheckBoxConsActive->click();
        QVERIFY(router->ProcessCommand(QByteArray("#0SEins\\n;"), nullptr, true));
        QVERIFY(router->ProcessCommand(QByteArray("#0F12,3;"), nullptr, true));
        // ViewTick refreshes the console, which plays the part Refresh plays in the direct tests.
        w.ViewTick();
        QCOMPARE(w.ConsoleSheet->Memo->toPlainText(), QStringLiteral("Eins\n12,3"));
        // Clicking the checkbox also stores the setting.
        QVERIFY(TSettings::Instance().ConsoleActive);
        w.ButtonClear1->Click();
        QCOMPARE(w.ConsoleSheet->Memo->toPlainText(), QString());
    }

    void dialogsChangeConsoleAndSettings()
    {
        TAnsweringDialogs dialogs;
        TMainForm w;
        w.show();
        TSettings &s = TSettings::Instance();

        dialogs.ColorAnswer = 0x112233;
        QTest::mouseClick(w.ConsBackColor, Qt::LeftButton);
        // The colour dialog opens with the console's current background, which is still the
        // default here.
        QCOMPARE(dialogs.AskedColorFrom, TConsoleSheet::DefaultBack);
        QCOMPARE(w.ConsoleSheet->BackColor(), 0x112233);
        QCOMPARE(w.ConsBackColor->BrushColor(), 0x112233);
        QCOMPARE(s.ConsoleBackColor, 0x112233);

        // An answer of -1 is a cancel and leaves the text colour at its default.
        dialogs.ColorAnswer = -1;   // cancelled: nothing changes
        QTest::mouseClick(w.ConsFontColor, Qt::LeftButton);
        QCOMPARE(w.ConsoleSheet->TextColor(), TConsoleSheet::DefaultText);
        dialogs.ColorAnswer = 0x0000FF;
        QTest::mouseClick(w.ConsFontColor, Qt::LeftButton);
        QCOMPARE(w.ConsoleSheet->TextColor(), 0x0000FF);
        QCOMPARE(s.ConsoleFont.Color, 0x0000FF);

        QFont big(QStringLiteral("DejaVu Serif"), 20);
        dialogs.FontAnswer = big;
        w.ButtonConsFont->Click();
        QCOMPARE(w.ConsoleSheet->Memo->font().pointSize(), 20);
        QCOMPARE(s.ConsoleFont.Size, 20);
        // The font dialog only changes the face and size; the colour chosen before is kept in the
        // stored font settings.
        QCOMPARE(s.ConsoleFont.Color, 0x0000FF);   // the colour stays with the new font

        QTemporaryDir dir;
        dialogs.SaveAnswer = dir.filePath(QStringLiteral("mein.txt"));
        w.ButtonConsFile->Click();
        QCOMPARE(dialogs.SaveTitle, QStringLiteral("Datei"));
        QCOMPARE(w.Cons()->LogFileName, dialogs.SaveAnswer);
        QCOMPARE(s.ConsoleRecFile, dialogs.SaveAnswer);
    }

    void settingsReadFromAProjectSwitchTheConsole()
    {
        TAnsweringDialogs dialogs;
        TMainForm w;
        TSettings &s = TSettings::Instance();
        s.ConsoleActive = true;
        s.ConsoleRecActive = true;
        s.ConsoleRecFile = QStringLiteral("aus-datei.txt");
        s.ConsoleBackColor = 0x203040;
        // OnChanged pushes the changed settings to the window, the way loading a project would.
        // The checkboxes, the console state, the log name and the background then follow.
        s.OnChanged();
        QVERIFY(w.CheckBoxConsActive->isChecked());
        QVERIFY(w.CheckBoxConsRec->isChecked());
        QVERIFY(w.Cons()->Shown());
        QVERIFY(w.Cons()->Recording());
        QCOMPARE(w.Cons()->LogFileName, QStringLiteral("aus-datei.txt"));
        QCOMPARE(w.ConsoleSheet->BackColor(), 0x203040);
        QCOMPARE(w.ConsBackColor->BrushColor(), 0x203040);
        // Unchecking recording writes back to the settings even though no connection was ever
        // started.
        w.CheckBoxConsRec->click();   // recording off again before anything is connected
        QVERIFY(!s.ConsoleRecActive);
    }
};

QTEST_MAIN(TstConsole)
#include "tst_console.moc"
