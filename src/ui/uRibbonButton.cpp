/*
 * Paints a gradient push button with an optional colour-keyed picture and caption, and turns mouse
 * and Enter-key input into clicked() signals. The input handlers keep the flags FMouseOver,
 * FMousePressed, FLeftDown and FKeyPressed, choose the colour set FCurrent and then ask for a
 * repaint. paintEvent hands the widget size to Render, which draws the gradient from GradientRows,
 * the outlines, the picture and the caption into an off-screen image. A mouse release on the
 * button and the Enter key both end in Click, which takes the focus before it emits.
 */
#include "uRibbonButton.h"

#include "IconButton.h"
#include "uPixelPaint.h"
#include "uQtColor.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

bool IsEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TRibbonButton::TRibbonButton(QWidget *parent) : QWidget(parent)
{
    // Render fills every pixel, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Both Tab and a mouse click give focus, so the Enter key reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    resize(100, 50);
}

void TRibbonButton::SetPicture(const QImage &picture)
{
    FPicture = picture;
    update();
}

void TRibbonButton::SetAlpha(int bgr)
{
    FAlpha = bgr;
    update();
}

void TRibbonButton::SetCaption(const QString &caption)
{
    FCaption = caption;
    update();
}

void TRibbonButton::Click()
{
    // The focus is taken before the signal, so a handler that moves the focus elsewhere keeps its
    // choice.
    setFocus(Qt::OtherFocusReason);
    emit clicked();
}

// --- colour states ----------------------------------------------------------------------------

void TRibbonButton::MouseEntered()
{
    FMouseOver = true;
    // A button still held from an earlier press inside shows the pressed colours again on its way
    // back in.
    FCurrent = FMousePressed ? PressedColors : HoverColors;
    repaint();
}

void TRibbonButton::MouseLeft()
{
    FMouseOver = false;
    FCurrent = NormalColors;
    repaint();
}

void TRibbonButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // During a drag mouseMoveEvent may already have recorded the entry, so the state changes only
    // once.
    if (!FMouseOver)
        MouseEntered();
}

void TRibbonButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (FMouseOver)
        MouseLeft();
}

// While a button is held the toolkit withholds enter and leave until the release; moving off
// must still show the normal colours and moving back the pressed ones.
void TRibbonButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && !FMouseOver)
        MouseEntered();
    else if (!inside && FMouseOver)
        MouseLeft();
    event->accept();
}

void TRibbonButton::mousePressEvent(QMouseEvent *event)
{
    // Any mouse button shows the pressed colours, but only the left one can later click.
    FMousePressed = true;
    if (event->button() == Qt::LeftButton)
        FLeftDown = true;
    event->accept();
    FCurrent = PressedColors;
    repaint();
}

void TRibbonButton::mouseReleaseEvent(QMouseEvent *event)
{
    FMousePressed = false;
    FCurrent = FMouseOver ? HoverColors : NormalColors;
    repaint();
    event->accept();
    // A click needs a left press on this button followed by a left release still inside it;
    // dragging away and releasing outside cancels it.
    const bool click = event->button() == Qt::LeftButton && FLeftDown &&
                       rect().contains(event->position().toPoint());
    // Releasing another button leaves a pending left press untouched.
    if (event->button() == Qt::LeftButton)
        FLeftDown = false;
    if (click)
        Click();
}

void TRibbonButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TRibbonButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Without this, losing focus while Enter is held would leave the pressed colours on, because
    // the release then goes to another widget.
    FKeyPressed = false;
    update();
}

void TRibbonButton::keyPressEvent(QKeyEvent *event)
{
    if (!IsEnterKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    FKeyPressed = true;
    update();
    // Held down, the key repeats and so does the click, as with any key-driven button here.
    Click();
}

void TRibbonButton::keyReleaseEvent(QKeyEvent *event)
{
    // Some platforms report a release before every repeated press; the key is still held.
    if (!event->isAutoRepeat() && FKeyPressed) {
        FKeyPressed = false;
        update();
    }
    QWidget::keyReleaseEvent(event);
}

// --- painting ---------------------------------------------------------------------------------

std::vector<int> TRibbonButton::GradientRows(int top, int bottom, int height)
{
    // Rows start at -1, meaning unpainted, and the lambda skips rows beyond a short height. For
    // height 15: row 1 is top, rows 2 and 3 blend at 0.9, and rows 4 and 5 at 0.8. After that k
    // rises by one each row and reaches 10 at row 13, which gives weight 0. Rows 0 and 14 stay -1.
    std::vector<int> rows(std::max(height, 0), -1);
    auto set = [&rows](int y, int c) {
        if (y >= 0 && y < int(rows.size()))
            rows[y] = c;
    };
    set(1, top);
    set(2, BlendColor(top, bottom, 0.9));
    set(3, BlendColor(top, bottom, 0.9));
    // Advance at most one tenth per row so that the bottom colour is reached at row height-2.
    int k = 2;
    int pen = BlendColor(top, bottom, 0.8);
    for (int y = 4; y <= height - 2; ++y) {
        // For heights of 5 or less the loop does not run, so the zero or negative divisor is never
        // used.
        if (k < (y - 3) * 10.0 / (height - 5)) {
            ++k;
            pen = BlendColor(top, bottom, 1 - k / 10.0);
        }
        rows[y] = pen;
    }
    return rows;
}

QImage TRibbonButton::Render(int w, int h) const
{
    // The image is at least 1x1, so a valid image comes back even for an empty size, and that
    // image stays plain white.
    QImage buffer(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    if (w <= 0 || h <= 0)
        return buffer;

    const bool focused = hasFocus();
    // A held Enter key shows the pressed gradient whatever the mouse state, while the border
    // follows the focus instead.
    const int top = FKeyPressed ? PressedColors.Top : FCurrent.Top;
    const int bottom = FKeyPressed ? PressedColors.Bottom : FCurrent.Bottom;
    const int border = focused ? FocusColor : FCurrent.Border;

    QPainter p(&buffer);
    const std::vector<int> rows = GradientRows(top, bottom, h);
    for (int y = 0; y < h; ++y)
        if (rows[y] >= 0)
            HLine(p, 0, w, y, rows[y]);
    Outline(p, 0, 0, w - 1, h - 1, border);
    // The focus ring is doubled by an inner line blended towards the top colour.
    if (focused)
        Outline(p, 1, 1, w - 2, h - 2, BlendColor(FocusColor, top, 0.3));

    // A button that cannot be used shows a faded picture and grey text.
    const bool enabled = isEnabled();
    if (!FPicture.isNull()) {
        // A centred picture 32 pixels wide on a button of width 100 gets x = 34.
        const int x = AlignHorz ? PicLeft : (w - FPicture.width()) / 2;
        if (!enabled)
            p.setOpacity(0.35);
        p.drawImage(x, PicTop, ColorKeyed(FPicture, FAlpha));
        // The opacity is reset so the caption is not faded.
        p.setOpacity(1.0);
    }

    if (!FCaption.isEmpty()) {
        p.setFont(font());
        p.setPen(enabled ? QColor(Qt::black) : QColor(0x9A, 0x9A, 0x9A));
        const QFontMetrics fm(font(), &buffer);
        int x, y;
        if (AlignHorz) {
            x = TextLeft;
            // drawText takes the baseline, so the ascent is added below. For h 50 and a line
            // height of 16, the top y is 17.
            y = (h - fm.height()) / 2;
        } else {
            x = (w - fm.horizontalAdvance(FCaption)) / 2;
            y = TextTop;
        }
        p.drawText(x, y + fm.ascent(), FCaption);
    }
    return buffer;
}

void TRibbonButton::paintEvent(QPaintEvent *)
{
    // Drawn off-screen and copied in one go so that a repaint never flickers.
    const QImage buffer = Render(width(), height());
    QPainter p(this);
    p.drawImage(0, 0, buffer);
}
