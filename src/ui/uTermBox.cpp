/*
 * Stores every received byte as one fixed-width cell and draws the cells in a scrolled grid.
 * TTermText keeps every screen line but the last full, so item i lies on line i / CellsPerLine,
 * and dropping the oldest line erases exactly that many items from the front. TTermBox appends to
 * TTermText, sets its drawing width from the area's size and keeps the scroll bar's range in line
 * units. TTermArea forwards its painting to PaintArea, which turns the scroll value back into a
 * first item index.
 */
#include "uTermBox.h"

#include "uQtColor.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Line rules

TTermChar TTermText::MakeChar(char c)
{
    // Bytes 0 to 31 map onto the control pictures in order, so 10 gives U+240A; bytes 128 to 255
    // stay printable with Code 0.
    const auto byte = static_cast<unsigned char>(c);
    TTermChar item;
    item.Ch = c;
    if (byte < 32) {
        item.Control = true;
        item.Code = char16_t(0x2400 + byte);
    } else if (byte == 127) {
        item.Control = true;
        item.Code = char16_t(0x2421);
    }
    return item;
}

int TTermText::CellsPerLine() const
{
    // An area narrower than one cell still shows one character per line.
    return std::max(1, FDrawWidth / CellWidth);
}

void TTermText::Append(char c)
{
    FItems.push_back(MakeChar(c));
    // The wrap test matches CellsPerLine: at the default width 264 (18 cells) the 18th byte
    // reaches 252 pixels and stays, while the 19th reaches 266 and opens a new line holding only
    // itself. Below one cell of width the bound is one cell, so each byte gets its own line.
    FLineWidth += CellWidth;
    if (FLineWidth > std::max(FDrawWidth, CellWidth)) {
        ++FLineCount;
        FLineWidth = CellWidth;
    }
    ApplyLimits();
}

void TTermText::ApplyLimits()
{
    // The oldest screen line goes; the current line and the one before it always stay.
    while ((FLineCount > MaxLines || Count() > MaxChars) && FLineCount >= 3) {
        // With at least three lines the oldest is full, so erasing k items keeps every later line
        // starting at a multiple of k, which PaintArea relies on.
        const int n = std::min(CellsPerLine(), Count());
        FItems.erase(FItems.begin(), FItems.begin() + n);
        --FLineCount;
    }
}

void TTermText::Clear()
{
    FItems.clear();
    FLineCount = 1;
    FLineWidth = 0;
}

void TTermText::SetDrawWidth(int width)
{
    if (width == FDrawWidth)
        return;
    FDrawWidth = width;
    Rewrap();
    ApplyLimits();
}

void TTermText::Rewrap()
{
    const int k = CellsPerLine();
    const int n = Count();
    if (n == 0) {
        FLineCount = 1;
        FLineWidth = 0;
        return;
    }
    // Ceiling division: 40 bytes at 18 per line give (40 + 17) / 18 = 3 lines, the last using (40
    // - 36) * 14 = 56 pixels. 36 bytes give 2 lines with 252 pixels on the last, so the next
    // Append wraps just as it would have without the re-wrap.
    FLineCount = (n + k - 1) / k;
    FLineWidth = (n - (FLineCount - 1) * k) * CellWidth;
}

// ---------------------------------------------------------------------------------------------
// Drawing area

class TTermArea : public QWidget {
public:
    TTermArea(TTermBox *box) : QWidget(box), FBox(box) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override { FBox->PaintArea(this); }

private:
    TTermBox *FBox;
};

namespace {
QFont CharFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
                   QStringLiteral("Monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(11);
    return f;
}

QFont PictureFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Arial Unicode MS"), QStringLiteral("DejaVu Sans")});
    f.setPointSize(12);
    return f;
}

// The letters a control picture is made of, for screens whose fonts lack the pictures.
const char *ControlName(unsigned char byte)
{
    static const char *names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                    "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                    "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    return byte < 32 ? names[byte] : "DEL";
}

QFont CodeFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(8);   // 6 point on the original 96-dpi screen
    return f;
}
} // namespace

TTermBox::TTermBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TermBox"));
    FArea = new TTermArea(this);
    FArea->setObjectName(QStringLiteral("TermArea"));
    FScroll = new QScrollBar(Qt::Vertical, this);
    FScroll->setRange(0, 0);
    connect(FScroll, &QScrollBar::valueChanged, FArea, qOverload<>(&QWidget::update));
    resize(278, 265);
}

int TTermBox::TopLine() const { return FScroll->value(); }

void TTermBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int sw = FScroll->sizeHint().width();
    FArea->setGeometry(1, 1, std::max(0, width() - sw - 2), std::max(0, height() - 2));
    FScroll->setGeometry(width() - sw - 1, 1, sw, std::max(0, height() - 2));
    // A few pixels of margin on either side of the cells.
    FText.SetDrawWidth(std::max(0, FArea->width() - 8));
    // A resize always jumps to the last line, because after the re-wrap the old scroll value may
    // point at different text.
    UpdateScrollRange(true);
}

void TTermBox::wheelEvent(QWheelEvent *event)
{
    // One standard wheel notch of 120 scrolls 3 lines; deltas under 40 scroll none. A positive y
    // moves towards the top.
    const int steps = event->angleDelta().y() / 40;
    FScroll->setValue(FScroll->value() - steps);
    event->accept();
}

void TTermBox::AddChar(char c) { AddChars(&c, 1); }

void TTermBox::AddChars(const char *data, int size)
{
    // Checked before appending, because a grown range would otherwise no longer count as being at
    // the end.
    const bool atEnd = FScroll->value() >= FScroll->maximum();
    for (int i = 0; i < size; ++i)
        FText.Append(data[i]);
    UpdateScrollRange(atEnd);
    FArea->update();
}

void TTermBox::Clear()
{
    FText.Clear();
    UpdateScrollRange(true);
    FArea->update();
}

void TTermBox::UpdateScrollRange(bool toEnd)
{
    // An area 263 pixels high shows 263 / 24 = 10 whole lines, so 25 lines give a range of 0 to
    // 15.
    const int visible = std::max(1, FArea->height() / LineHeight);
    FScroll->setRange(0, std::max(0, FText.LineCount() - visible));
    FScroll->setPageStep(visible);
    if (toEnd)
        FScroll->setValue(FScroll->maximum());
}

void TTermBox::PaintArea(QWidget *area)
{
    QPainter p(area);
    p.fillRect(area->rect(), Qt::white);
    const int k = FText.CellsPerLine();
    const int first = TopLine() * k;
    const int lines = area->height() / LineHeight + 1;
    const int last = std::min(FText.Count(), first + lines * k);
    const QFont chars = CharFont(), pictures = PictureFont(), codes = CodeFont();
    const QFontMetrics pictureMetrics(pictures);
    QFont letters = codes;
    letters.setPixelSize(7);
    for (int i = first; i < last; ++i) {
        const TTermChar &item = FText.At(i);
        const int row = (i - first) / k;
        // The 4-pixel left offset is half of the 8-pixel margin that resizeEvent takes off the
        // draw width.
        const QRect cell(4 + ((i - first) % k) * TTermText::CellWidth, row * LineHeight,
                         TTermText::CellWidth, LineHeight);
        if (item.Control) {
            p.fillRect(cell.adjusted(0, 1, 0, -1), ToQColor(0xF4E9DD));
            p.setPen(ToQColor(0x8A4B1E));
            // The glyph is drawn only when the picture font has it, in the cell's upper part,
            // leaving the bottom 8 pixels for the code.
            if (pictureMetrics.inFontUcs4(item.Code)) {
                p.setFont(pictures);
                p.drawText(cell.adjusted(0, 0, 0, -8), Qt::AlignCenter, QString(QChar(item.Code)));
            } else {
                // Drawn the way the control picture looks: its letters stepping down diagonally.
                p.setFont(letters);
                const char *name = ControlName(static_cast<unsigned char>(item.Ch));
                const int n = int(qstrlen(name));
                for (int j = 0; j < n; ++j)
                    p.drawText(QRect(cell.left() + 1 + j * 4, cell.top() + 1 + j * 4, 6, 8),
                               Qt::AlignCenter, QString(QLatin1Char(name[j])));
            }
            p.setFont(codes);
            p.setPen(ToQColor(0x505050));
            // The byte as two upper-case hexadecimal digits, so 27 shows as 1B, in a rectangle 2
            // pixels wider than the cell on each side.
            p.drawText(cell.adjusted(-2, 15, 2, 0), Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("%1").arg(static_cast<unsigned char>(item.Ch), 2, 16,
                                                QLatin1Char('0'))
                           .toUpper());
        } else {
            p.setPen(Qt::black);
            p.setFont(chars);
            p.drawText(cell.adjusted(0, 0, 0, -6), Qt::AlignCenter,
                       QString(QChar::fromLatin1(item.Ch)));
        }
    }
}
