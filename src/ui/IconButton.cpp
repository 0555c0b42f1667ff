/*
 * Picture button widget: a coloured panel with a picture drawn one pixel inside it, where pixels
 * of a key colour stay transparent. The picture is scaled and keyed only in resizeEvent, into
 * FBuffer, which paintEvent draws. Enter, leave and move events switch between the hover colour
 * and the saved normal colour. A press swaps in the press colour and sinks the frame; the release
 * restores the earlier colour and emits clicked only for a left press released inside the button.
 */
#include "IconButton.h"

#include "uQtColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

QImage ColorKeyed(const QImage &picture, int keyBgr)
{
    // ARGB32 gives one QRgb per pixel, so each scan line can be walked as an array and a matching
    // pixel set to zero, which clears both colour and alpha.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so only red, green and blue take part in the comparison.
    const QRgb key = ToQColor(keyBgr).rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
    }
    return image;
}

TIconButton::TIconButton(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole rect every time, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TIconButton::SetPicture(const QImage &picture)
{
    FPicture = picture;
    update();
}

void TIconButton::SetPicture(const QPixmap &picture)
{
    SetPicture(picture.toImage());
}

void TIconButton::SetAlpha(int bgr)
{
    FAlpha = bgr;
    update();
}

void TIconButton::SetColor(int bgr)
{
    FColor = bgr;
    update();
}

void TIconButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width() - 2;
    const int h = height() - 2;
    // The one-pixel margin on each side makes w and h two less than the size, so a button of 2 by
    // 2 or smaller keeps no buffer and draws no picture.
    if (FPicture.isNull() || w <= 0 || h <= 0) {
        FBuffer = QImage();
        return;
    }
    // Nearest-neighbour scaling keeps the key colour exact; smoothing would fringe the edges.
    FBuffer =
        ColorKeyed(FPicture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation), FAlpha);
}

void TIconButton::MouseEntered()
{
    FMouseOver = true;
    // The colour before the hover is saved so that MouseLeft can restore it.
    FNormalColor = FColor;
    FColor = HoverColor;
    update();
}

void TIconButton::MouseLeft()
{
    FMouseOver = false;
    FColor = FNormalColor;
    // FColorBeforePress is reset too. If the mouse is pressed while hovering and then dragged out,
    // the release restores the normal colour instead of the hover colour.
    FColorBeforePress = FNormalColor;
    update();
}

void TIconButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The flag stops a second MouseEntered after mouseMoveEvent already handled the crossing;
    // otherwise the hover colour would be saved as the normal one.
    if (!FMouseOver)
        MouseEntered();
}

void TIconButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (FMouseOver)
        MouseLeft();
}

// While a button is held the toolkit withholds enter and leave; crossing the edge must still
// change the colour as it would without the button held.
void TIconButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && !FMouseOver)
        MouseEntered();
    else if (!inside && FMouseOver)
        MouseLeft();
    event->accept();
}

void TIconButton::mousePressEvent(QMouseEvent *event)
{
    // Any button sinks the frame, but only a left press can lead to a click.
    FLowered = true;
    if (event->button() == Qt::LeftButton)
        FLeftDown = true;
    event->accept();
    FColorBeforePress = FColor;
    FColor = PressColor;
    update();
}

void TIconButton::mouseReleaseEvent(QMouseEvent *event)
{
    FLowered = false;
    FColor = FColorBeforePress;
    update();
    event->accept();
    // For a left press inside that is dragged out and released, no click is emitted, but the
    // colour and frame are still restored.
    const bool click = event->button() == Qt::LeftButton && FLeftDown &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        FLeftDown = false;
    if (click)
        emit clicked();
}

void TIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
    // The sunken frame draws a shadow on the top and left edges and light on the bottom and right
    // edges.
    if (FLowered && width() > 1 && height() > 1) {
        const QColor shadow = ToQColor(0xA0A0A0);
        const QColor light = ToQColor(0xFFFFFF);
        p.fillRect(QRect(0, 0, width(), 1), shadow);
        p.fillRect(QRect(0, 0, 1, height()), shadow);
        p.fillRect(QRect(0, height() - 1, width(), 1), light);
        p.fillRect(QRect(width() - 1, 1, 1, height() - 1), light);
    }
    if (!FPicture.isNull() && !FBuffer.isNull())
        p.drawImage(1, 1, FBuffer);
}
