// Numeric display and remote label: what they show for the frames that reach them, their captions
// and the layout of their labels.

#include "instrumentrig.h"

#include "uNKNumericDisp.h"
#include "uNKRemoteLabel.h"

#include <QLabel>

class TstDisplays : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void numericValueText_data();
    void numericValueText();
    void numericDisplayIgnoresTexts();
    void numericResetShowsZeroNotInitialValue();
    void numericSettersClampAndRedraw();
    void numericCaption_data();
    void numericCaption();
    void numericLayout();
    void remoteLabelShowsTextsOnly();
    void remoteLabelInvalidSourceKeepsEmptyText();
    void remoteLabelLayout();
};

void TstDisplays::initTestCase()
{
    // The expectations below follow the decimal mark; make sure it is the locale's one, so that a
    // run under each locale really checks that locale.
    const QByteArray lang = qgetenv("LC_ALL").isEmpty() ? qgetenv("LANG") : qgetenv("LC_ALL");
    if (lang.startsWith("de_"))
        QCOMPARE(DecimalMark(), ',');
    else if (lang.startsWith("en_"))
        QCOMPARE(DecimalMark(), '.');
}

void TstDisplays::numericValueText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected"); // ',' stands for the locale's decimal mark

    const QStringList frame{"#5F12,3;"};
    QTest::newRow("formula result") << "#5+1" << frame << 2 << false << false << "" << "13,3";
    QTest::newRow("fixed pads with zeros") << "#5+1" << frame << 2 << true << false << "" << "13,30";
    QTest::newRow("no decimals") << "#5+1" << frame << 0 << false << false << "" << "13";
    QTest::newRow("decimals cut, never rounded")
        << "#5" << QStringList{"#5F2,999;"} << 2 << false << false << "" << "2,99";
    QTest::newRow("exponent kept") << "#5" << QStringList{"#5F1,5E-7;"} << 2 << false << false
                                   << "" << "1,5E-7";
    QTest::newRow("unit appended without blank")
        << "#5+1" << frame << 2 << false << true << "°C" << "13,3°C";
    QTest::newRow("unit only while shown") << "#5+1" << frame << 2 << false << false << "°C"
                                           << "13,3";
    QTest::newRow("unit cut to ten characters")
        << "#5+1" << frame << 2 << false << true << "abcdefghijKL" << "13,3abcdefghij";
    QTest::newRow("division by zero") << "#5/0" << frame << 2 << false << false << "" << "NaN";
    QTest::newRow("two numbers between ticks: the last")
        << "#5+1" << QStringList{"#5F12,3;", "#5F20;"} << 2 << false << false << "" << "21";
}

void TstDisplays::numericValueText()
{
    QFETCH(QString, source);
    QFETCH(QStringList, frames);
    QFETCH(int, decimals);
    QFETCH(bool, fixed);
    QFETCH(bool, showUnit);
    QFETCH(QString, unit);
    QFETCH(QString, expected);

    TRig rig;
    auto *d = new TNKNumericDisp;
    d->SetSource(source);
    d->SetDecimals(decimals);
    d->SetFixedDecimal(fixed);
    d->SetUnit(unit);
    d->SetShowUnit(showUnit);
    rig.Compile();
    QVERIFY(d->FormulaOk);
    const QString before = d->ValueLabel->text();

    for (const QString &f : frames)
        rig.Receive(f.toStdString());
    // Frames only store; the label changes with the display tick.
    QCOMPARE(d->ValueLabel->text(), before);
    rig.Tick();
    QCOMPARE(d->ValueLabel->text(), LocaleNumber(expected.toUtf8().constData()));
}

void TstDisplays::numericDisplayIgnoresTexts()
{
    TRig rig;
    auto *d = new TNKNumericDisp;
    d->SetSource("#5");
    rig.Compile();
    rig.Receive("#5F7;");
    rig.Tick();
    QCOMPARE(d->ValueLabel->text(), "7");

    // A text never reaches a formula display through the router; hand it over directly.
    UnderLock([d] { d->ReceiveText("Hallo"); });
    rig.Tick();
    QCOMPARE(d->ValueLabel->text(), "7");
    // While a text was the last arrival, nothing redraws the value, not even a format change.
    d->SetUnit("V");
    d->SetShowUnit(true);
    QCOMPARE(d->ValueLabel->text(), "7");
    rig.Receive("#5F8;");
    rig.Tick();
    QCOMPARE(d->ValueLabel->text(), "8V");
}

void TstDisplays::numericResetShowsZeroNotInitialValue()
{
    TRig rig;
    auto *d = new TNKNumericDisp;
    d->SetSource("#5");
    d->SetInitialValue(5);
    rig.Compile();
    rig.Receive("#5F12,5;");
    rig.Tick();
    QCOMPARE(d->ValueLabel->text(), LocaleNumber("12,5"));
    d->ResetValue();
    QCOMPARE(d->ValueLabel->text(), "0");
}

void TstDisplays::numericSettersClampAndRedraw()
{
    TRig rig;
    auto *d = new TNKNumericDisp;
    QCOMPARE(d->GetDecimals(), 2);
    d->SetDecimals(25);
    QCOMPARE(d->GetDecimals(), 20);
    d->SetDecimals(-3);
    QCOMPARE(d->GetDecimals(), 0);

    d->SetSource("#5");
    rig.Compile();
    rig.Receive("#5F3,14159;");
    rig.Tick();
    QCOMPARE(d->ValueLabel->text(), "3");
    // Each format setter shows the current value again at once, without a display tick.
    d->SetDecimals(3);
    QCOMPARE(d->ValueLabel->text(), LocaleNumber("3,141"));
    d->SetFixedDecimal(true);
    d->SetDecimals(6);
    QCOMPARE(d->ValueLabel->text(), LocaleNumber("3,141590"));
    d->SetUnit("V");
    d->SetShowUnit(true);
    QCOMPARE(d->ValueLabel->text(), LocaleNumber("3,141590V"));
}

void TstDisplays::numericCaption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name and formula") << "Temp" << true << true << "Temp=#5+1=";
    QTest::newRow("name only") << "Temp" << true << false << "Temp=";
    QTest::newRow("formula only") << "Temp" << false << true << "#5+1=";
    QTest::newRow("empty name adds nothing") << "" << true << true << "#5+1=";
    QTest::newRow("nothing shown") << "Temp" << false << false << "";
}

void TstDisplays::numericCaption()
{
    QFETCH(QString, name);
    QFETCH(bool, showName);
    QFETCH(bool, showSource);
    QFETCH(QString, expected);

    TTestSheet sheet;
    auto *d = new TNKNumericDisp;
    d->SetDenom(name);
    d->SetSource("#5+1");
    d->SetShowName(showName);
    d->SetShowSource(showSource);
    QCOMPARE(d->NameLabel->text(), expected);
    // The value label starts where the caption ends.
    const int b = d->NameLabel->fontMetrics().horizontalAdvance(expected);
    QCOMPARE(d->ValueLabel->x(), b + d->FrameWidth - 3);
}

void TstDisplays::numericLayout()
{
    // Shown, so that resizing reaches the instrument at once (a hidden widget gets its resize
    // event only when it is shown).
    TTestSheet sheet;
    sheet.show();
    auto *d = new TNKNumericDisp;
    d->show();
    QCOMPARE(d->size(), QSize(200, 50));
    QCOMPARE(d->NameLabel->geometry(), QRect(9, 6, 0, 38));
    QCOMPARE(d->ValueLabel->geometry(), QRect(3, 6, 188, 38));
    QCOMPARE(d->ValueLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(d->ValueLabel->font().pointSize(), 16);

    d->SetDenom("Druck");
    d->SetShowName(true);
    d->SetFrameWidth(10);
    d->SetSizeW(300);
    d->SetSizeH(80);
    const int b = d->NameLabel->fontMetrics().horizontalAdvance("Druck=");
    QVERIFY(b > 0);
    QCOMPARE(d->NameLabel->geometry(), QRect(13, 10, b, 60));
    QCOMPARE(d->ValueLabel->geometry(), QRect(b + 7, 10, 280 - b, 60));

    // Narrower than frame and caption: the value label collapses instead of going negative.
    d->SetSizeW(20);
    QCOMPARE(d->ValueLabel->width(), 0);
}

void TstDisplays::remoteLabelShowsTextsOnly()
{
    TRig rig;
    auto *r = new TNKRemoteLabel;
    QCOMPARE(r->TextLabel->text(), "leer");
    QVERIFY(r->TextLabel->wordWrap());
    QCOMPARE(r->TextLabel->alignment(), Qt::AlignCenter);
    r->SetSource("#5");
    rig.Compile();
    QVERIFY(r->FormulaOk);

    rig.Receive("#5SEins;");
    rig.Tick();
    QCOMPARE(r->TextLabel->text(), "Eins");
    // A reset restores "leer" and shows it, since a text arrived last.
    r->ResetValue();
    QCOMPARE(r->TextLabel->text(), "leer");

    rig.Receive("#5SZwei;");
    rig.Tick();
    QCOMPARE(r->TextLabel->text(), "Zwei");
    rig.Receive("#5F42;");
    UnderLock([r] { r->ReceiveValue(42); });
    rig.Tick();
    QCOMPARE(r->TextLabel->text(), "Zwei");
    // After a number the reset stores "leer" but leaves the label alone.
    r->ResetValue();
    QCOMPARE(r->TextLabel->text(), "Zwei");
}

void TstDisplays::remoteLabelInvalidSourceKeepsEmptyText()
{
    TRig rig;
    auto *r = new TNKRemoteLabel;
    r->SetSource("#5+1");
    rig.Compile();
    QVERIFY(!r->FormulaOk);
    rig.Receive("#5SEins;");
    rig.Tick();
    QCOMPARE(r->TextLabel->text(), "leer");
}

void TstDisplays::remoteLabelLayout()
{
    TTestSheet sheet;
    sheet.show();
    auto *r = new TNKRemoteLabel;
    r->show();
    QCOMPARE(r->size(), QSize(200, 50));
    QCOMPARE(r->TextLabel->geometry(), QRect(6, 6, 188, 38));
    r->SetFrameWidth(2);
    QCOMPARE(r->TextLabel->geometry(), QRect(2, 2, 196, 46));
    r->SetSizeH(3);
    QCOMPARE(r->TextLabel->geometry(), QRect(2, 2, 196, 0));
}

NORVAK_WIDGET_TEST_MAIN(TstDisplays)
#include "tst_displays.moc"
