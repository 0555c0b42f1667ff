#include "uShape.h"

#include "uQtColor.h"

#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    // The shape paints every pixel it owns; no background erase is needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::SetBrushColor(int bgr)
{
    if (FBrush != bgr) {
        FBrush = bgr;
        update();
    }
}

void TShape::SetPenColor(int bgr)
{
    if (FPen != bgr) {
        FPen = bgr;
        update();
    }
}

void TShape::SetPenWidth(int width)
{
    width = std::max(0, width);
    if (FPenWidth != width) {
        FPenWidth = width;
        update();
    }
}

void TShape::SetPenClear(bool clear)
{
    if (FPenClear != clear) {
        FPenClear = clear;
        update();
    }
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, ToQColor(FBrush));
    if (FPenClear || FPenWidth <= 0)
        return;
    // The pen band lies wholly inside the bounds, so a 6-pixel frame shows 6 pixels on every side
    // and the corners are square.
    const QColor pen = ToQColor(FPen);
    const int w = std::min(FPenWidth, std::max(1, std::min(all.width(), all.height())));
    p.fillRect(QRect(0, 0, all.width(), w), pen);
    p.fillRect(QRect(0, all.height() - w, all.width(), w), pen);
    p.fillRect(QRect(0, 0, w, all.height()), pen);
    p.fillRect(QRect(all.width() - w, 0, w, all.height()), pen);
}
