#pragma once
// The send button of the output instruments: a plain light button face with a picture ("glyph")
// scaled to the button's height. The glyph's background is drawn in a key colour that is left out
// when painting.

#include <QAbstractButton>
#include <QImage>

// Area-averaging scale to w x h, first along the rows, then along the columns. Each target pixel is
// the average of the source pixels it covers, each weighted by the covered fraction; a boundary
// closer than 1e-6 to a pixel edge counts as on it. Every channel (alpha included) is rounded to
// the nearest integer, halves to the even neighbour, after each pass. Result in ARGB32; a null
// image for an empty source or target.
QImage ScaleAreaAverage(const QImage &src, int w, int h);

// Copy in ARGB32 in which every pixel whose colour is exactly key (alpha ignored) is transparent.
QImage KeyColorTransparent(const QImage &image, QRgb key);

class TGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QRgb KeyColor = 0xDDDDDD;          // glyph background, not painted
    static constexpr const char *DefaultGlyphPath = ":/pictures/ausgang4.png";
    static constexpr int GlyphMargin = 4;               // glyph side = height - GlyphMargin

    explicit TGlyphButton(QWidget *parent = nullptr);

    // The picture before scaling; the default is the built-in "ausgang4".
    void SetGlyph(const QImage &glyph);
    const QImage &Glyph() const { return FGlyph; }
    // The glyph as painted at the current height: scaled square, key colour transparent.
    QImage ScaledGlyph() const;
    // The built-in picture, or a drawn arrow on the key colour when it is not available.
    static QImage DefaultGlyph();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FGlyph;
    mutable QImage FScaled;     // cache of ScaledGlyph for FScaledSide
    mutable int FScaledSide = -1;
};
