// The terminal view: wrapping and limits of the character box, control bytes made visible, the
// frame list of at most 51 rows with its "x" marks, the port choice and the light.

#include "guifixture.h"
#include "uShape.h"
#include "uTermBox.h"
#include "uTermSheet.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// Each test gets a fresh sheet, combo box and TTerm, because Qt Test runs init() before every test
// function and cleanup() after it.
class TstTerminal : public QObject {
    Q_OBJECT

    std::unique_ptr<TTerminalSheet> Sheet;
    // The combo box that TTerm fills with port entries; it is created here and handed to TTerm's
    // constructor along with the sheet.
    std::unique_ptr<QComboBox> Choice;
    std::unique_ptr<TTerm> Term;

    // Reads the frame grid as "column 0 [column 1]", so a marked frame reads "... [x]" and an
    // unmarked one "... []". Every row must have items in both columns.
    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 0; r < Sheet->Grid->rowCount(); ++r)
            rows << Sheet->Grid->item(r, 0)->text() + QStringLiteral(" [") +
                        Sheet->Grid->item(r, 1)->text() + QStringLiteral("]");
        return rows;
    }
    // Passes the bytes one at a time through AddChar, so the terminal sees them as a stream of
    // single characters.
    void Feed(const QByteArray &bytes)
    {
        for (char c : bytes)
            Term->AddChar(c);
    }

private slots:
    // The 900x500 size gives the grid and the character box a real area to lay out in. TTerm is
    // built last because it takes the sheet and the choice box.
    void init()
    {
        Sheet = std::make_unique<TTerminalSheet>();
        Sheet->resize(900, 500);
        Choice = std::make_unique<QComboBox>();
        Term = std::make_unique<TTerm>(*Sheet, *Choice);
    }
    // Teardown runs in reverse order of construction, so Term goes before the widgets it was
    // given. FreeAll comes last so that ports created during one test do not carry into the next.
    void cleanup()
    {
        Term.reset();
        Choice.reset();
        Sheet.reset();
        TNKPort::FreeAll();
    }

    // --- line rules of the character chain ---------------------------------------------------

    void lineRules_data()
    {
        // Cells are 14 px wide: drawWidth 140 holds 10 cells. lineWidth is the pixel width of the
        // last line.
        QTest::addColumn<int>("drawWidth");
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("lineWidth");
        // Even with no characters there is one line, of width 0.
        QTest::newRow("empty") << 140 << 0 << 0 << 1 << 0;
        QTest::newRow("line exactly full stays one line") << 140 << 10 << 10 << 1 << 140;
        // The 11th cell would end at 154 px, past 140, so it starts a second line of width 14.
        QTest::newRow("next cell wraps") << 140 << 11 << 11 << 2 << 14;
        // Width 27 holds one 14-px cell but not two (28 > 27), so each of the two characters gets
        // its own line.
        QTest::newRow("partial cell does not fit") << 27 << 2 << 2 << 2 << 14;
        // 2001 characters at 10 per line make 201 lines. The 200-line cap removes the oldest full
        // line, leaving 1991 characters; the last line holds 1 character (14 px).
        QTest::newRow("200 lines kept, oldest line dropped")
            << 140 << 2001 << 1991 << 200 << 14;
        // At 2800 px a line holds 200 cells, so 35001 characters make 176 lines. Going over 35000
        // characters removes the oldest 200-character line, leaving 34801 characters on 175 lines.
        QTest::newRow("35000 characters kept, oldest line dropped")
            << 2800 << 35001 << 34801 << 175 << 14;
        // At 20000 cells per line, 35001 characters make one full line plus 15001 cells (210014
        // px). This is over the character cap, but with only two lines nothing is removed.
        QTest::newRow("two lines are never trimmed") << 280000 << 35001 << 35001 << 2 << 210014;
    }
    void lineRules()
    {
        QFETCH(int, drawWidth);
        QFETCH(int, chars);
        TTermText text;
        text.SetDrawWidth(drawWidth);
        for (int i = 0; i < chars; ++i)
            text.Append(char('a' + i % 26));
        QTEST(text.Count(), "count");
        QTEST(text.LineCount(), "lines");
        QTEST(text.LineWidth(), "lineWidth");
    }

    // Each 10-character line is filled with its own digit, so the first surviving cell shows which
    // line was removed.
    void droppedLineIsTheOldest()
    {
        TTermText text;
        text.SetDrawWidth(140);
        for (int i = 0; i < 2001; ++i)
            text.Append(char('0' + (i / 10) % 10));   // line n is made of the digit n % 10
        // Line 0 ("0000000000") went; the chain now starts with line 1.
        QCOMPARE(text.At(0).Ch, '1');
        QCOMPARE(text.At(9).Ch, '1');
        QCOMPARE(text.At(10).Ch, '2');
    }

    // Changing the draw width re-wraps text already stored: 10 cells of 14 px fit in 140, but at
    // 70 only 5 fit, giving two full lines.
    void narrowerAreaRewraps()
    {
        TTermText text;
        text.SetDrawWidth(140);
        for (int i = 0; i < 10; ++i)
            text.Append('x');
        QCOMPARE(text.LineCount(), 1);
        text.SetDrawWidth(70);
        QCOMPARE(text.LineCount(), 2);
        QCOMPARE(text.LineWidth(), 70);
    }

    // For bytes below 32 the code is 0x2400 plus the byte, which is the Unicode Control Pictures
    // block. DEL maps to 0x2421. Space, letters and bytes above 127 get code 0 and are not marked
    // as controls.
    void controlDisplay_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("code");
        QTest::newRow("NUL") << 0 << true << 0x2400;
        QTest::newRow("LF") << 10 << true << 0x240A;
        QTest::newRow("CR") << 13 << true << 0x240D;
        QTest::newRow("US, last below 32") << 31 << true << 0x241F;
        QTest::newRow("blank is printable") << 32 << false << 0;
        QTest::newRow("DEL") << 127 << true << 0x2421;
        QTest::newRow("letter") << int('A') << false << 0;
        QTest::newRow("byte above 127") << 0xE4 << false << 0;
    }
    void controlDisplay()
    {
        QFETCH(int, byte);
        const TTermChar item = TTermText::MakeChar(char(byte));
        QTEST(item.Control, "control");
        QTEST(int(item.Code), "code");
        // Ch keeps the raw byte in every case. The comparison is done as unsigned, so 0xE4 does
        // not turn negative through char.
        QCOMPARE(static_cast<unsigned char>(item.Ch), static_cast<unsigned char>(byte));
    }

    // --- the drawn box -------------------------------------------------------------------------

    void cellsAre14PixelsWide()
    {
        TTermBox box;
        // "W\r" puts a printable glyph in cell 0 and a control picture in cell 1.
        box.resize(278, 265);
        box.AddChars("W\r", 2);
        const QImage image = box.Area()->grab().toImage();
        // Counts the non-white pixels in the half-open rectangle [x0,x1) x [y0,y1).
        auto inkIn = [&image](int x0, int x1, int y0, int y1) {
            int ink = 0;
            for (int x = x0; x < x1; ++x)
                for (int y = y0; y < y1; ++y)
                    ink += image.pixelColor(x, y) != QColor(Qt::white);
            return ink;
        };
        // Cell 0 holds the W, cell 1 the tinted control picture, everything right of them is
        // empty paper.
        QVERIFY(inkIn(4, 18, 0, 24) > 0);
        // Cells start at x=4 and are 14 px wide, so cell 1 spans 18..31. Pixel 31 checks cell 1's
        // tinted background at its last column.
        QCOMPARE(image.pixelColor(4 + 14 + 13, 12), QColor(0xDD, 0xE9, 0xF4));
        // From x=32, just past the second cell, to the right edge nothing is drawn.
        QCOMPARE(inkIn(4 + 28, image.width(), 0, image.height()), 0);
    }

    void newLinesScrollToTheEnd()
    {
        TTermBox box;
        box.resize(278, 265);
        const QByteArray many(20 * 40, 'x');   // far more lines than fit
        box.AddChars(many.constData(), int(many.size()));
        QVERIFY(box.ScrollBar()->maximum() > 0);
        // After the append, the top line equals the scroll bar's maximum, which means the view is
        // scrolled to the newest lines.
        QCOMPARE(box.TopLine(), box.ScrollBar()->maximum());
    }

    // --- the terminal logic ----------------------------------------------------------------------

    void crLfShowsTwoControlPictures()
    {
        // Characters fed through AddChar reach the box text only after Refresh.
        Term->ApplyActive(true);
        Feed("A\r\n");
        Term->Refresh();
        const TTermText &text = Sheet->TermBox->Text();
        // CR and LF each take one cell as a control picture instead of breaking the line: 'A', CR,
        // LF gives 3 cells.
        QCOMPARE(text.Count(), 3);
        QCOMPARE(int(text.At(1).Code), 0x240D);
        QCOMPARE(int(text.At(2).Code), 0x240A);
    }

    // Sixty frames are added, with every even-numbered one marked. The grid keeps only the newest
    // MaxRows of them: frames 10..60, which is 51 rows. Frame 10 is even, so it shows "x"; frame
    // 11 is odd, so it shows no mark.
    void sixtyFramesLeaveRows10To60()
    {
        Feed("#");   // frames are listed with the characters they came in
        for (int i = 1; i <= 60; ++i)
            Term->AddFrame(QStringLiteral("'#5F%1;'").arg(i), i % 2 == 0);
        Term->Refresh();
        const QStringList rows = Rows();
        QCOMPARE(rows.size(), TTerm::MaxRows);
        QCOMPARE(rows.first(), QStringLiteral("10 | '#5F10;' [x]"));
        QCOMPARE(rows.at(1), QStringLiteral("11 | '#5F11;' []"));
        QCOMPARE(rows.last(), QStringLiteral("60 | '#5F60;' [x]"));
        // The counter still counts all 60 frames, including those dropped from the grid.
        QCOMPARE(Term->FrameCounter(), 60);
    }

    // A frame added before any characters is held back rather than shown. A frame with empty text
    // gets no row and no number: after one character, only frame 1 appears.
    void framesWaitForCharactersAndSkipEmptyTexts()
    {
        Term->AddFrame(QStringLiteral("'#1F1;'"), true);
        Term->Refresh();
        QCOMPARE(Sheet->Grid->rowCount(), 0);   // no characters arrived: nothing drawn yet
        Term->AddFrame(QString(), true);
        Feed("x");
        Term->Refresh();
        QCOMPARE(Rows(), QStringList{QStringLiteral("1 | '#1F1;' [x]")});
    }

    // Clear also discards characters queued before it, so a Refresh afterwards shows nothing.
    // Frame numbering then starts again at 1.
    void clearStartsCountingAgain()
    {
        Feed("#1F1;");
        Term->AddFrame(QStringLiteral("'#1F1;'"), false);
        Term->Refresh();
        Feed("queued before the clear");
        Term->Clear();
        QCOMPARE(Sheet->TermBox->Text().Count(), 0);
        QCOMPARE(Sheet->Grid->rowCount(), 0);
        Term->Refresh();
        QCOMPARE(Sheet->TermBox->Text().Count(), 0);
        Feed("#2F2;");
        Term->AddFrame(QStringLiteral("'#2F2;'"), true);
        Term->Refresh();
        QCOMPARE(Rows(), QStringList{QStringLiteral("1 | '#2F2;' [x]")});
    }

    // Two ports are created, and the list is filled while the terminal is active. By default the
    // first entry is the one shown in the terminal.
    void portChoiceSelectsTheTerminalPort()
    {
        auto *a = new TRecordPort;
        auto *b = new TRecordPort;
        Term->ApplyActive(true);
        Term->FillPortChoice();
        QCOMPARE(Choice->count(), 2);
        QCOMPARE(Choice->itemText(1), QStringLiteral("2: "));
        QVERIFY(a->ShowInTerminal && !b->ShowInTerminal);
        // Choosing entry 1 moves the terminal flag from the first port to the second.
        Term->PortChosen(1);
        QVERIFY(!a->ShowInTerminal && b->ShowInTerminal);
        // The chosen port goes away: the stored index falls back to the first entry.
        delete b;
        // Refilling after the chosen port is deleted puts both the stored index and the combo box
        // back on entry 0, and the flag returns to port a.
        Term->FillPortChoice();
        QCOMPARE(Term->SelectedIndex(), 0);
        QCOMPARE(Choice->currentIndex(), 0);
        QVERIFY(a->ShowInTerminal);
        // Making the terminal inactive clears the flag on the port that has it.
        Term->ApplyActive(false);
        QVERIFY(!a->ShowInTerminal);
    }

    // There are three distinct brush colours: active but not connected, connected, and inactive.
    // UpdateLight(true) switches to the connected colour.
    void lightFollowsActiveAndConnection()
    {
        Term->ApplyActive(true);   // no router: not connected
        QCOMPARE(Sheet->Light->BrushColor(), 0x00FFFF);
        Term->UpdateLight(true);
        QCOMPARE(Sheet->Light->BrushColor(), 0x00FF00);
        Term->ApplyActive(false);
        QCOMPARE(Sheet->Light->BrushColor(), 0xB4B4B4);
    }
};

// QTEST_MAIN supplies main() and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstTerminal)
#include "tst_terminal.moc"
