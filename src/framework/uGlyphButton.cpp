#include "uGlyphButton.h"

#include "uQtColor.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The source pixels one target pixel covers along one axis, with their covered fractions.
struct TSpan {
    int First = 0;
    std::vector<double> Weights;
    double Total = 0;
};

// Boundaries come from multiplying by a fractional scale; one that misses a pixel edge by rounding
// noise must not pull a sliver of the neighbour pixel in (or run past the last pixel).
double SnapToEdge(double x)
{
    const double edge = std::round(x);
    return std::fabs(x - edge) < 1e-6 ? edge : x;
}

std::vector<TSpan> Spans(int srcLen, int dstLen)
{
    std::vector<TSpan> spans(static_cast<size_t>(dstLen));
    const double scale = double(srcLen) / dstLen;
    for (int t = 0; t < dstLen; ++t) {
        const double from = SnapToEdge(t * scale);
        const double to = std::min(SnapToEdge((t + 1) * scale), double(srcLen));
        TSpan &s = spans[size_t(t)];
        s.First = std::clamp(int(std::floor(from)), 0, srcLen - 1);
        const int last = std::clamp(int(std::ceil(to)) - 1, s.First, srcLen - 1);
        for (int i = s.First; i <= last; ++i) {
            const double w = std::min(to, i + 1.0) - std::max(from, double(i));
            s.Weights.push_back(std::max(0.0, w));
            s.Total += s.Weights.back();
        }
    }
    return spans;
}

// Weighted average of the pixels of one span, first pixel at first, the next ones step apart.
QRgb Average(const QRgb *first, qsizetype step, const TSpan &span)
{
    double a = 0, r = 0, g = 0, b = 0;
    for (size_t i = 0; i < span.Weights.size(); ++i) {
        const QRgb p = first[qsizetype(i) * step];
        const double w = span.Weights[i];
        a += w * qAlpha(p);
        r += w * qRed(p);
        g += w * qGreen(p);
        b += w * qBlue(p);
    }
    const double total = span.Total > 0 ? span.Total : 1;
    // nearbyint follows the default rounding mode: nearest, halves to even.
    auto channel = [total](double sum) {
        return std::clamp(int(std::nearbyint(sum / total)), 0, 255);
    };
    return qRgba(channel(r), channel(g), channel(b), channel(a));
}
} // namespace

QImage ScaleAreaAverage(const QImage &src, int w, int h)
{
    if (src.isNull() || w <= 0 || h <= 0)
        return {};
    const QImage in = src.convertToFormat(QImage::Format_ARGB32);
    const int sw = in.width();
    const int sh = in.height();

    QImage rows(w, sh, QImage::Format_ARGB32);
    const std::vector<TSpan> across = Spans(sw, w);
    for (int y = 0; y < sh; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(rows.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const TSpan &s = across[size_t(x)];
            out[x] = Average(line + s.First, 1, s);
        }
    }

    QImage result(w, h, QImage::Format_ARGB32);
    const std::vector<TSpan> down = Spans(sh, h);
    const qsizetype stride = rows.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto *base = reinterpret_cast<const QRgb *>(rows.constBits());
    for (int y = 0; y < h; ++y) {
        const TSpan &s = down[size_t(y)];
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = Average(base + s.First * stride + x, stride, s);
    }
    return result;
}

QImage KeyColorTransparent(const QImage &image, QRgb key)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = 0;
    }
    return out;
}

TGlyphButton::TGlyphButton(QWidget *parent) : QAbstractButton(parent), FGlyph(DefaultGlyph())
{
    setFocusPolicy(Qt::StrongFocus);
}

void TGlyphButton::SetGlyph(const QImage &glyph)
{
    FGlyph = glyph;
    FScaledSide = -1;
    update();
}

QImage TGlyphButton::ScaledGlyph() const
{
    const int side = height() - GlyphMargin;
    if (side < 1 || FGlyph.isNull())
        return {};
    if (side != FScaledSide) {
        FScaled = KeyColorTransparent(ScaleAreaAverage(FGlyph, side, side), KeyColor);
        FScaledSide = side;
    }
    return FScaled;
}

QImage TGlyphButton::DefaultGlyph()
{
    QImage glyph(QString::fromLatin1(DefaultGlyphPath));
    if (!glyph.isNull())
        return glyph;
    // Without the built-in picture the button still has to say "send": an arrow to the right.
    glyph = QImage(32, 32, QImage::Format_ARGB32);
    glyph.fill(QColor::fromRgb(KeyColor));
    QPainter p(&glyph);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0x90));
    p.drawRect(5, 13, 12, 6);
    p.drawPolygon(QPolygon({QPoint(16, 6), QPoint(27, 16), QPoint(16, 26)}));
    return glyph;
}

QSize TGlyphButton::sizeHint() const { return {24, 24}; }

void TGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool down = isDown();
    const QRect face = rect();
    p.fillRect(face, ToQColor(down ? 0xC8C8C8 : 0xF0F0F0));
    p.setPen(ToQColor(down ? 0x606060 : 0xA0A0A0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(face.adjusted(0, 0, -1, -1));

    const QImage glyph = ScaledGlyph();
    if (!glyph.isNull()) {
        // Pressed, the picture sinks by one pixel, as on a physical key.
        const int shift = down ? 1 : 0;
        if (!isEnabled())
            p.setOpacity(0.4);
        p.drawImage((width() - glyph.width()) / 2 + shift, (height() - glyph.height()) / 2 + shift,
                    glyph);
        p.setOpacity(1);
    }
    if (hasFocus()) {
        p.setPen(QPen(ToQColor(0x404040), 1, Qt::DotLine));
        p.drawRect(face.adjusted(2, 2, -3, -3));
    }
}
