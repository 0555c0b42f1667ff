// Numeric out and text out: what they send, which send animation they start, their key filters
// and the layout of their controls.

#include "instrumentrig.h"

#include "uGlyphButton.h"
#include "uNKNumericOut.h"
#include "uNKStringSend.h"
#include "uSendAnim.h"
#include "uShape.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {
// Brush colours of the three animation kinds: green, yellow, red.
int ColourOfKind(int kind)
{
    // Kind 1 maps to the first value, kind 2 to the second, and any other kind to the third.
    return kind == 1 ? 0x008000 : kind == 2 ? 0x00FFFF : 0x0000FF;
}

// Configures the rig for one send case: output channel, optional port filter, connection.
void Prepare(TRig &rig, TNKElement *e, const QString &source, bool connected, bool filtered)
{
    // The source is set before compiling, so the compile step sees the channel or formula under
    // test.
    e->SetSource(source);
    // With the filter on, the port takes channels 50 to 60. Per the rows, #100 is then not
    // delivered while #7 still passes.
    if (filtered) {
        rig.Port.FilterActive = true;
        rig.Port.FilterMin = 50;
        rig.Port.FilterMax = 60;
    }
    // Without a connection only the compile step runs, so the formula is valid but the router is
    // not connected.
    if (connected)
        rig.Connect();
    else
        rig.Compile();
}
} // namespace

// Drives the output instruments through mouse clicks and key presses on their controls and reads
// back the frames the recording port got.
class TstOutputs : public QObject {
    Q_OBJECT
private slots:
    void numericOutSend_data();
    void numericOutSend();
    void textOutSend_data();
    void textOutSend();
    void numericKeyFilter_data();
    void numericKeyFilter();
    void numericKeyFilterSwallowsNavigation();
    void numericKeyFilterLetsTabLeave();
    void enterSendsAndIsSwallowed_data();
    void enterSendsAndIsSwallowed();
    void numericOutCaptionAndLayout();
    void textOutCaptionAndLayout();
};

// Kind 1 is a sent frame. Kind 2 is a valid value that was not delivered, because there is no
// connection or the filter drops it. Kind 3 is a bad source or a text that is not a number. The
// text goes out exactly as typed, so a comma is not turned into a point.
void TstOutputs::numericOutSend_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("comma sent as typed") << "#5" << "12,3" << true << false << 1
                                         << QStringList{"#5F12,3;"};
    QTest::newRow("point sent as typed") << "#5" << "12.3" << true << false << 1
                                         << QStringList{"#5F12.3;"};
    QTest::newRow("exponent and sign") << "#999" << "-1,5e3" << true << false << 1
                                       << QStringList{"#999F-1,5e3;"};
    QTest::newRow("not connected: nothing sent") << "#5" << "12,3" << false << false << 2
                                                 << QStringList{};
    QTest::newRow("output without #") << "5" << "12,3" << true << false << 3 << QStringList{};
    QTest::newRow("minus alone is no number") << "#5" << "-" << true << false << 3
                                              << QStringList{};
    QTest::newRow("empty text is no number") << "#5" << "" << true << false << 3 << QStringList{};
    QTest::newRow("pasted letters are no number") << "#5" << "1a" << true << false << 3
                                                  << QStringList{};
    QTest::newRow("filtered channel: not delivered") << "#100" << "1" << true << true << 2
                                                     << QStringList{};
    QTest::newRow("broadcast channel passes the filter") << "#7" << "1" << true << true << 1
                                                         << QStringList{"#7F1;"};
}

void TstOutputs::numericOutSend()
{
    QFETCH(QString, source);
    QFETCH(QString, editText);
    QFETCH(bool, connected);
    QFETCH(bool, filtered);
    QFETCH(int, kind);
    QFETCH(QStringList, frames);

    TRig rig;
    auto *n = new TNKNumericOut;
    Prepare(rig, n, source, connected, filtered);
    n->SetEditText(editText);

    // Whatever the outcome, each press starts exactly one bar, and its colour tells which case was
    // taken.
    QTest::mouseClick(n->SendButton, Qt::LeftButton);
    QCOMPARE(rig.Written(), frames);
    const QList<TShape *> bars = TAnim::RunningBars(n);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.front()->BrushColor(), ColourOfKind(kind));
    // The edit text stays for the next press.
    QCOMPARE(n->GetEditText(), editText);
}

// The text is not escaped: a ';' or a whole frame inside it is sent as it stands, and the frame's
// own ';' follows. An empty text still sends "#12S;".
void TstOutputs::textOutSend_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("separator inside the text") << "#5" << "A;B" << true << 1
                                               << QStringList{"#5SA;B;"};
    QTest::newRow("frame inside the text") << "#5" << "#1F2;" << true << 1
                                           << QStringList{"#5S#1F2;;"};
    QTest::newRow("empty text is sent") << "#12" << "" << true << 1 << QStringList{"#12S;"};
    QTest::newRow("non-ASCII as UTF-8") << "#5" << "Grüße" << true << 1
                                        << QStringList{"#5SGrüße;"};
    QTest::newRow("not connected") << "#5" << "A" << false << 2 << QStringList{};
    QTest::newRow("formula instead of channel") << "#5+1" << "A" << true << 3 << QStringList{};
}

void TstOutputs::textOutSend()
{
    QFETCH(QString, source);
    QFETCH(QString, editText);
    QFETCH(bool, connected);
    QFETCH(int, kind);
    QFETCH(QStringList, frames);

    TRig rig;
    auto *t = new TNKStringSend;
    Prepare(rig, t, source, connected, false);
    t->SetEditText(editText);

    QTest::mouseClick(t->SendButton, Qt::LeftButton);
    QCOMPARE(rig.Written(), frames);
    // Comparing the raw bytes checks that the text goes out as UTF-8, not just that it reads back
    // the same.
    if (!frames.isEmpty())
        QCOMPARE(rig.Port.Written.front(), frames.front().toUtf8());
    const QList<TShape *> bars = TAnim::RunningBars(t);
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars.front()->BrushColor(), ColourOfKind(kind));
}

// Digits, minus and backspace always pass. Whole-number mode also drops ',', '.', 'e' and 'E'.
// Letters, blanks and '+' are always dropped, so "a1 b+2x" leaves "12". In "12\b3" the backspace
// deletes the 2.
void TstOutputs::numericKeyFilter_data()
{
    QTest::addColumn<bool>("intOnly");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("decimal mark kept") << false << "1,5" << "1,5";
    QTest::newRow("whole numbers only drop the mark") << true << "1,5" << "15";
    QTest::newRow("point and exponent kept") << false << "-2.5e-3" << "-2.5e-3";
    QTest::newRow("whole numbers only drop point and exponent") << true << "-2.5E-3" << "-25-3";
    QTest::newRow("letters, blanks and plus swallowed") << false << "a1 b+2x" << "12";
    QTest::newRow("backspace passes") << true << "12\b3" << "13";
}

void TstOutputs::numericKeyFilter()
{
    QFETCH(bool, intOnly);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    TTestSheet sheet;
    auto *n = new TNKNumericOut;
    // The edit text starts as "0", so it is cleared before typing.
    QCOMPARE(n->GetEditText(), "0");
    n->SetIntOnly(intOnly);
    n->SetEditText("");
    QTest::keyClicks(n->EditField, typed);
    QCOMPARE(n->GetEditText(), expected);
}

void TstOutputs::numericKeyFilterSwallowsNavigation()
{
    TTestSheet sheet;
    auto *n = new TNKNumericOut;
    n->SetEditText("");
    QTest::keyClicks(n->EditField, "12");
    // Cursor keys, Delete and Home are swallowed: the caret stays at the end.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Home, Qt::Key_Delete})
        QTest::keyClick(n->EditField, key);
    QTest::keyClicks(n->EditField, "3");
    QCOMPARE(n->GetEditText(), "123");
}

void TstOutputs::numericKeyFilterLetsTabLeave()
{
    TTestSheet sheet;
    auto *n = new TNKNumericOut;
    n->show();
    sheet.show();
    // Keyboard focus needs an active window, so the test waits for it before pressing Tab and
    // Backtab.
    QApplication::setActiveWindow(&sheet);
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    n->EditField->setFocus();
    QVERIFY(n->EditField->hasFocus());
    QTest::keyClick(n->EditField, Qt::Key_Tab);
    QVERIFY(n->SendButton->hasFocus());
    QTest::keyClick(n->SendButton, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(n->EditField->hasFocus());
}

void TstOutputs::enterSendsAndIsSwallowed_data()
{
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("frame");

    // Return and keypad Enter both send the typed text.
    QTest::newRow("numeric out, Return") << true << int(Qt::Key_Return) << "#5F42;";
    QTest::newRow("numeric out, keypad Enter") << true << int(Qt::Key_Enter) << "#5F42;";
    QTest::newRow("text out, Return") << false << int(Qt::Key_Return) << "#5S42;";
    QTest::newRow("text out, keypad Enter") << false << int(Qt::Key_Enter) << "#5S42;";
}

void TstOutputs::enterSendsAndIsSwallowed()
{
    QFETCH(bool, numeric);
    QFETCH(int, key);
    QFETCH(QString, frame);

    TRig rig;
    TNKElement *e = numeric ? static_cast<TNKElement *>(new TNKNumericOut)
                            : static_cast<TNKElement *>(new TNKStringSend);
    QLineEdit *edit = numeric ? static_cast<TNKNumericOut *>(e)->EditField
                              : static_cast<TNKStringSend *>(e)->EditField;
    e->SetSource("#5");
    rig.Connect();
    edit->clear();
    QTest::keyClicks(edit, "42");
    // The spy is created after typing, so it sees only the Enter key. A count of zero shows the
    // instrument takes the key before the line edit can emit returnPressed.
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(rig.Written(), QStringList{frame});
    QCOMPARE(returned.count(), 0);
    QCOMPARE(TAnim::RunningBars(e).size(), 1);
}

void TstOutputs::numericOutCaptionAndLayout()
{
    TTestSheet sheet;
    sheet.show();   // resize events reach shown widgets at once
    auto *n = new TNKNumericOut;
    n->show();
    QCOMPARE(n->size(), QSize(200, 40));
    QCOMPARE(n->GetBackgroundColor(), 0xF0F0F0);
    // No caption, no unit: the field runs from the frame to the square button.
    QCOMPARE(n->SendButton->geometry(), QRect(166, 6, 28, 28));
    QCOMPARE(n->EditField->geometry(), QRect(6, 6, 160, 28));
    QCOMPARE(n->SendButton->ScaledGlyph().size(), QSize(24, 24));

    n->SetDenom("Soll");
    n->SetSource("#5");
    n->SetShowName(true);
    n->SetShowSource(true);
    n->SetUnit("mV/cm-long-unit");
    // The unit is cut to ten characters. Its width stays 0 until the unit is shown, and then it
    // equals the text's advance.
    QCOMPARE(n->GetUnit(), "mV/cm-long");
    QCOMPARE(n->GetUnitWidth(), 0);
    n->SetShowUnit(true);
    QCOMPARE(n->NameLabel->text(), "Soll=#5=");
    QCOMPARE(n->UnitLabel->text(), "mV/cm-long");
    const int nw = n->NameLabel->fontMetrics().horizontalAdvance("Soll=#5=");
    const int uw = n->UnitLabel->fontMetrics().horizontalAdvance("mV/cm-long");
    QCOMPARE(n->GetUnitWidth(), uw);

    n->SetSizeW(400);
    QCOMPARE(n->NameLabel->geometry(), QRect(9, 9, nw, 25));
    // The unit sits left of the button with a gap of 3. With uw = 60 it starts at 400 - 6 - 60 -
    // 28 - 3 = 303.
    const int unitLeft = 400 - 6 - uw - 28 - 3;
    QCOMPARE(n->UnitLabel->geometry(), QRect(unitLeft, 9, uw, 25));
    // The field starts 5 after the caption and ends 5 before the unit. With nw = 50 and uw = 60 it
    // spans 64 to 298, 234 wide.
    const int editLeft = 9 + nw + 5;
    QCOMPARE(n->EditField->geometry(), QRect(editLeft, 6, unitLeft - editLeft - 5, 28));

    // Too narrow for caption and unit: the field collapses rather than going negative.
    n->SetSizeW(60);
    QCOMPARE(n->EditField->width(), 0);

    // Hiding the unit clears its label text and sets its width back to 0.
    n->SetShowUnit(false);
    QCOMPARE(n->UnitLabel->text(), "");
    QCOMPARE(n->GetUnitWidth(), 0);
}

void TstOutputs::textOutCaptionAndLayout()
{
    TTestSheet sheet;
    sheet.show();   // resize events reach shown widgets at once
    auto *t = new TNKStringSend;
    t->show();
    QCOMPARE(t->size(), QSize(200, 50));
    QVERIFY(t->CaptionLabel->isHidden());
    QCOMPARE(t->GetCaptionHeight(), 0);
    QCOMPARE(t->EditFrame->geometry(), QRect(6, 6, 188, 38));
    // The field sits one pixel inside the edit frame. Its width is 188 - 38 - 1 = 149, leaving
    // room for a square button 2 larger than the frame's height of 38, placed one pixel outside
    // the frame.
    QCOMPARE(t->EditField->geometry(), QRect(7, 7, 149, 36));
    QCOMPARE(t->SendButton->geometry(), QRect(155, 5, 40, 40));
    QCOMPARE(t->EditFrame->BrushColor(), 0x707070);

    t->SetDenom("Befehl");
    t->SetSource("#5");
    t->SetShowName(true);
    // With the name alone the caption is the name and a blank; adding the source gives "Befehl =>
    // #5".
    QCOMPARE(t->CaptionLabel->text(), "Befehl ");
    t->SetShowSource(true);
    QCOMPARE(t->CaptionLabel->text(), "Befehl => #5");
    QVERIFY(!t->CaptionLabel->isHidden());
    // The caption height is the single-line height of "Qg" in the caption's font.
    const int ch = t->CaptionLabel->fontMetrics().size(Qt::TextSingleLine, "Qg").height();
    QVERIFY(ch > 0);
    QCOMPARE(t->GetCaptionHeight(), ch);

    t->SetSizeH(80);
    // The edit frame starts 5 below the caption. For ch = 17 and height 80: top = 28, frameHeight
    // = 46, fieldWidth = 141, and the button sits at (147, 27) with size 48x48.
    const int top = 6 + ch + 5;
    const int frameHeight = 80 - 6 - top;
    QCOMPARE(t->CaptionLabel->geometry(), QRect(12, 9, 182, ch));
    QCOMPARE(t->EditFrame->geometry(), QRect(6, top, 188, frameHeight));
    const int fieldWidth = 188 - frameHeight - 1;
    QCOMPARE(t->EditField->geometry(), QRect(7, top + 1, fieldWidth, frameHeight - 2));
    QCOMPARE(t->SendButton->geometry(),
             QRect(fieldWidth + 6, top - 1, frameHeight + 2, frameHeight + 2));

    t->SetShowName(false);
    t->SetShowSource(false);
    QVERIFY(t->CaptionLabel->isHidden());
    // With the caption hidden the frame starts at 6 again and takes the full inner height, 80 - 12
    // = 68.
    QCOMPARE(t->EditFrame->geometry(), QRect(6, 6, 188, 68));
}

NORVAK_WIDGET_TEST_MAIN(TstOutputs)
#include "tst_outputs.moc"
