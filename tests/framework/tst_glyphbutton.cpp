// The send button's glyph: area-averaging scale, key-colour transparency, and the button that
// paints it.

#include "uGlyphButton.h"
#include "uNumberText.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A grey image from its values, row by row.
QImage Grey(int w, int h, const QList<int> &values)
{
    // ARGB32 gives each pixel an alpha channel, which qRgb sets to 255, so the test image starts
    // fully opaque.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Values are read row-major: the pixel at (x, y) takes index y * w + x.
            const int v = values[y * w + x];
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

// Every channel of every pixel, to compare with what a grey image should hold.
QList<int> GreyValues(const QImage &img)
{
    // Values are collected in the same row-major order that Grey reads them, so the list compares
    // element for element with the expected one. A -1 entry makes any coloured or translucent
    // pixel fail the comparison.
    QList<int> values;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // A grey source must stay grey and opaque.
            if (qRed(p) != qGreen(p) || qRed(p) != qBlue(p) || qAlpha(p) != 255)
                values << -1;
            else
                values << qRed(p);
        }
    return values;
}
} // namespace

class TstGlyphButton : public QObject {
    Q_OBJECT
private slots:
    void scaleAreaAverage_data();
    void scaleAreaAverage();
    void scaleKeepsChannelsApart();
    void uniformImageStaysExact_data();
    void uniformImageStaysExact();
    void keyColourBecomesTransparent();
    void buttonPaintsCentredGlyphWithoutKeyColour();
    void buttonEmitsClicked();
};

void TstGlyphButton::scaleAreaAverage_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QList<int>>("source");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QList<int>>("expected");

    // Each 2x2 block is averaged. For example, the top-left block is (0 + 10 + 40 + 50) / 4 = 25,
    // and the bottom-right block is (100 + 110 + 140 + 150) / 4 = 125.
    QTest::newRow("4x4 to 2x2: block averages")
        << QSize(4, 4)
        << QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}
        << QSize(2, 2) << QList<int>{25, 45, 105, 125};
    // Each target pixel covers 1.5 source pixels. The first is (0 + 90 * 0.5) / 1.5 = 30, and the
    // second is (90 * 0.5 + 180) / 1.5 = 150.
    QTest::newRow("3 to 2: half-pixel weights") << QSize(3, 1) << QList<int>{0, 90, 180}
                                                << QSize(2, 1) << QList<int>{30, 150};
    // The exact results are (0 + 50) / 1.5 = 33.33 and (50 + 200) / 1.5 = 166.67, which round to
    // the nearest integers 33 and 167.
    QTest::newRow("3 to 2: rounded to nearest") << QSize(3, 1) << QList<int>{0, 100, 200}
                                                << QSize(2, 1) << QList<int>{33, 167};
    QTest::newRow("3 to 2 down a column") << QSize(1, 3) << QList<int>{0, 100, 200}
                                          << QSize(1, 2) << QList<int>{33, 167};
    // An exact half goes to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
    QTest::newRow("halves to the even neighbour") << QSize(4, 1) << QList<int>{10, 11, 11, 12}
                                                  << QSize(2, 1) << QList<int>{10, 12};
    // Rows 1.5 -> 2 and 1, then the column 1.5 -> 2; columns first would give 1.
    QTest::newRow("rows first, rounded after each pass")
        << QSize(2, 2) << QList<int>{0, 3, 1, 1} << QSize(1, 1) << QList<int>{2};
    // Enlarging by a whole factor covers each target pixel with a single source pixel, so each
    // value simply repeats.
    QTest::newRow("2 to 4: each pixel repeated") << QSize(2, 1) << QList<int>{0, 200}
                                                 << QSize(4, 1) << QList<int>{0, 0, 200, 200};
    // The middle target pixel spans source 0.67 to 1.33, taking a third of each neighbour: (0 +
    // 90) / 2 = 45.
    QTest::newRow("2 to 3: the middle straddles") << QSize(2, 1) << QList<int>{0, 90}
                                                  << QSize(3, 1) << QList<int>{0, 45, 90};
    QTest::newRow("same size: unchanged") << QSize(2, 2) << QList<int>{1, 2, 3, 4} << QSize(2, 2)
                                          << QList<int>{1, 2, 3, 4};
}

void TstGlyphButton::scaleAreaAverage()
{
    QFETCH(QSize, from);
    QFETCH(QList<int>, source);
    QFETCH(QSize, to);
    QFETCH(QList<int>, expected);

    const QImage scaled =
        ScaleAreaAverage(Grey(from.width(), from.height(), source), to.width(), to.height());
    // The size is checked first because GreyValues walks the scaled image's own width and height.
    QCOMPARE(scaled.size(), to);
    QCOMPARE(GreyValues(scaled), expected);
}

void TstGlyphButton::scaleKeepsChannelsApart()
{
    QImage src(2, 1, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgba(255, 0, 10, 255));
    src.setPixel(1, 0, qRgba(0, 0, 21, 0));
    // Channels are averaged separately, and colour is not weighted by alpha. The transparent
    // pixel's blue value of 21 still counts: (10 + 21) / 2 = 15.5.
    const QImage scaled = ScaleAreaAverage(src, 1, 1);
    // 127.5 -> 128, 15.5 -> 16, alpha 127.5 -> 128.
    QCOMPARE(scaled.pixel(0, 0), qRgba(128, 0, 16, 128));
    // An empty source, or a target with a zero dimension, yields a null image.
    QVERIFY(ScaleAreaAverage(QImage(), 4, 4).isNull());
    QVERIFY(ScaleAreaAverage(src, 0, 4).isNull());
}

void TstGlyphButton::uniformImageStaysExact_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    // Ratios whose pixel boundaries are not exact in binary: a weight sum that misses 1 or a
    // boundary just past the last pixel would show as a changed colour or a crash.
    QTest::newRow("7x7 to 3x3") << QSize(7, 7) << QSize(3, 3);
    QTest::newRow("32x32 to 13x13") << QSize(32, 32) << QSize(13, 13);
    QTest::newRow("32x32 to 36x36") << QSize(32, 32) << QSize(36, 36);
    QTest::newRow("10x3 to 7x11") << QSize(10, 3) << QSize(7, 11);
    QTest::newRow("49x49 to 1x1") << QSize(49, 49) << QSize(1, 1);
}

void TstGlyphButton::uniformImageStaysExact()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QImage src(from, QImage::Format_RGB32);
    // With weights that sum to exactly 1, a constant image must come back with every pixel equal
    // to the fill colour.
    src.fill(qRgb(12, 200, 77));
    const QImage scaled = ScaleAreaAverage(src, to.width(), to.height());
    QCOMPARE(scaled.size(), to);
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x)
            QCOMPARE(scaled.pixel(x, y), qRgb(12, 200, 77));
}

void TstGlyphButton::keyColourBecomesTransparent()
{
    QImage src(3, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(0xDD, 0xDD, 0xDD));
    // A pixel one unit off the key in blue stays opaque and unchanged, so the key match is exact
    // rather than a tolerance. Only the alpha of the keyed pixel is checked.
    src.setPixel(1, 0, qRgb(0xDD, 0xDD, 0xDE));
    src.setPixel(2, 0, qRgb(0, 0, 0));
    const QImage keyed = KeyColorTransparent(src, TGlyphButton::KeyColor);
    QCOMPARE(qAlpha(keyed.pixel(0, 0)), 0);
    QCOMPARE(keyed.pixel(1, 0), qRgb(0xDD, 0xDD, 0xDE));
    QCOMPARE(keyed.pixel(2, 0), qRgb(0, 0, 0));
}

void TstGlyphButton::buttonPaintsCentredGlyphWithoutKeyColour()
{
    // A red square on the key colour, 2 pixels of border: scaled to 20 pixels it keeps a 5-pixel
    // keyed border and a red middle.
    QImage glyph(8, 8, QImage::Format_RGB32);
    glyph.fill(qRgb(0xDD, 0xDD, 0xDD));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            glyph.setPixel(x, y, qRgb(255, 0, 0));

    TGlyphButton button;
    button.SetGlyph(glyph);
    button.resize(40, 24);
    // The scaled size is checked apart from painting, so a wrong size and a wrong drawing fail
    // separately.
    QCOMPARE(button.ScaledGlyph().size(), QSize(20, 20));
    const QImage face = button.grab().toImage();
    // This point lies left of the glyph, which starts at x = 10, so it shows the button face. That
    // face must differ from the key colour, or the comparisons below could not tell a keyed border
    // from a painted one.
    const QRgb background = face.pixel(3, 12);
    QVERIFY(background != qRgb(0xDD, 0xDD, 0xDD));
    // Glyph at ((40 - 20) / 2, (24 - 20) / 2) = (10, 2): red from 15 to 24, face around it.
    QCOMPARE(face.pixel(15, 7), qRgb(255, 0, 0));
    QCOMPARE(face.pixel(24, 16), qRgb(255, 0, 0));
    // Columns 14 and 25 lie just outside the red run 15..24. The point (10, 2) is the glyph's
    // top-left corner, inside the keyed border, so it shows the face.
    QCOMPARE(face.pixel(14, 7), background);
    QCOMPARE(face.pixel(25, 16), background);
    QCOMPARE(face.pixel(10, 2), background);

    // The built-in glyph (or its drawn stand-in) is always there.
    const QImage builtIn = TGlyphButton::DefaultGlyph();
    QCOMPARE(builtIn.size(), QSize(32, 32));
    // When the picture loads from its path, the built-in glyph must match it exactly. Otherwise
    // the test only warns instead of failing.
    const QImage resource(QString::fromLatin1(TGlyphButton::DefaultGlyphPath));
    if (!resource.isNull())
        QCOMPARE(builtIn, resource);
    else
        qWarning("built-in picture missing; the drawn arrow stands in");
}

void TstGlyphButton::buttonEmitsClicked()
{
    TGlyphButton button;
    button.resize(30, 30);
    button.show();
    // Tab focus is asserted so the button can take keyboard activation like a click.
    QVERIFY(button.focusPolicy() & Qt::TabFocus);
    QSignalSpy clicked(&button, &TGlyphButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The space key counts as a click too. The spy's count is cumulative, so it is 2 after the
    // mouse click and the key press.
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
}

int main(int argc, char **argv)
{
    // Grabbing widget pictures and sending input events need a QApplication.
    QApplication app(argc, argv);
    InitNumberFormat();
    TstGlyphButton test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_glyphbutton.moc"
