#include "uFramePanel.h"

#include "uQtColor.h"

#include <QPainter>

#include <algorithm>

namespace {

// One-pixel outline of the rectangle with corners (x0, y0) and (x1, y1), both inclusive.
void Outline(QPainter &p, int x0, int y0, int x1, int y1, int bgr)
{
    if (x1 < x0 || y1 < y0)
        return;
    const QColor c = ToQColor(bgr);
    p.fillRect(QRect(x0, y0, x1 - x0 + 1, 1), c);
    p.fillRect(QRect(x0, y1, x1 - x0 + 1, 1), c);
    p.fillRect(QRect(x0, y0, 1, y1 - y0 + 1), c);
    p.fillRect(QRect(x1, y0, 1, y1 - y0 + 1), c);
}

} // namespace

TFramePanel::TFramePanel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFramePanel::SetColor(int bgr)
{
    FColor = bgr;
    update();
}

QImage TFramePanel::Render(int w, int h, int fillBgr)
{
    QImage buffer(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    QPainter p(&buffer);
    p.fillRect(buffer.rect(), ToQColor(fillBgr));
    Outline(p, 0, 0, w - 1, h - 1, FrameColor);
    Outline(p, 1, 1, w - 2, h - 2, 0xFFFFFF);
    return buffer;
}

void TFramePanel::paintEvent(QPaintEvent *)
{
    // Drawn off-screen and copied in one go so that a repaint never flickers.
    const QImage buffer = Render(width(), height(), FColor);
    QPainter p(this);
    p.drawImage(0, 0, buffer);
}
