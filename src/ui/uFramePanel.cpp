/*
 * Draws a panel filled with a chosen $BBGGRR colour and framed by a grey outer line with a white
 * line inside it, painted through an off-screen image.
 */
#include "uFramePanel.h"

#include "uPixelPaint.h"
#include "uQtColor.h"

#include <QPainter>

#include <algorithm>

namespace {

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
    // At least 1 x 1, so a zero-sized panel still gives a valid image.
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
