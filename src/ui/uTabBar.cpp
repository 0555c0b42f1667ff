/*
 * Draws a row of owner-painted tabs. Each TTabElement keeps two prepared images, normal and
 * selected, and paints the one its Selected flag picks. TTabBar owns the elements and places them
 * from the owner's TabWidths and Captions in ArrangeTabs. SetTabIndex moves the selection by
 * growing the new tab into the margin and full bar height and shrinking the old one back. A press
 * on a tab runs OnMouseDown, then TabPressed and SetTabIndex, which fires OnChange only for a real
 * change. The bar's own fill and bottom line are a cached image, redrawn on resize and colour
 * change.
 */
#include "uTabBar.h"

#include "uPixelPaint.h"
#include "uQtColor.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int OutlineColor = 0x8F8F8F;
constexpr int White = 0xFFFFFF;

// Centres horizontally by the caption's advance and vertically by the font height, then draws on
// the baseline one ascent below that top.
void DrawCentredCaption(QImage &image, const QString &caption, const QFont &font)
{
    if (caption.isEmpty())
        return;
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics fm(font, &image);
    const int x = (image.width() - fm.horizontalAdvance(caption)) / 2;
    const int y = (image.height() - fm.height()) / 2;
    p.drawText(x, y + fm.ascent(), caption);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TTabElement

TTabElement::TTabElement(TTabBar *bar) : QWidget(bar)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Rows 2 to 10 fall from 245 to 221 in steps of 3; rows 11 to h - 2 fall from 220 by up to 15.
// Example: h = 23, y = 21 gives 220 - 15*10/10 = 205.
int TTabElement::RowGrey(int y, int h)
{
    if (y >= 2 && y <= 10)
        return 245 - 3 * (y - 2);
    // Tabs of 13 pixels and less have no lower gradient; the guard only keeps them finite.
    if (y >= 11 && y <= h - 2 && h > 13)
        return 220 - (15 * (y - 11)) / (h - 13);
    return -1;
}

QImage TTabElement::DrawNormalPicture(int w, int h, const QString &caption, const QFont &font)
{
    // At least 1x1, so a tab not yet sized still gets a valid image.
    QImage image(qMax(w, 1), qMax(h, 1), QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.fillRect(image.rect(), ToQColor(White));
        HLine(p, 0, w, 0, OutlineColor);
        HLine(p, 0, w, h - 1, OutlineColor);
        VLine(p, 0, 0, h, OutlineColor);
        VLine(p, w - 1, 0, h, OutlineColor);
        // Row 1 stays white; each grey row uses the same level in all three channels.
        for (int y = 2; y <= h - 2; ++y) {
            const int g = RowGrey(y, h);
            if (g >= 0)
                HLine(p, 1, w - 1, y, g | (g << 8) | (g << 16));
        }
    }
    DrawCentredCaption(image, caption, font);
    return image;
}

QImage TTabElement::DrawSelectedPicture(int w, int h, const QString &caption, const QFont &font)
{
    // Four pixels larger each way to match SelectedTabRect, which widens the tab by four and takes
    // the four-pixel top margin.
    const int sw = w + 4;
    const int sh = h + 4;
    QImage image(qMax(sw, 1), qMax(sh, 1), QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.fillRect(image.rect(), ToQColor(White));
        // Left, top and right edges only: the open bottom joins the page below.
        VLine(p, 0, 0, sh, OutlineColor);
        HLine(p, 0, sw, 0, OutlineColor);
        VLine(p, sw - 1, 0, sh, OutlineColor);
    }
    DrawCentredCaption(image, caption, font);
    return image;
}

void TTabElement::RedrawPictures()
{
    // The selected picture is derived from the current size, so this must run while the tab has
    // its normal geometry, as ArrangeTabs arranges.
    FNormal = DrawNormalPicture(width(), height(), Caption, font());
    FSelected = DrawSelectedPicture(width(), height(), Caption, font());
    update();
}

void TTabElement::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the prepared images are drawn; a resize without RedrawPictures keeps showing the old
    // image.
    p.drawImage(0, 0, Selected ? FSelected : FNormal);
}

void TTabElement::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press is not passed on to the bar.
    event->accept();
    if (OnMouseDown)
        OnMouseDown(this);
}

// ---------------------------------------------------------------------------------------------
// TTabBar

TTabBar::TTabBar(QWidget *parent, int tabCount) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A negative count gives a bar without tabs.
    const int n = qMax(tabCount, 0);
    TabWidths.assign(n, 0);
    TabLefts.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        Captions.append(QString());
        auto *tab = new TTabElement(this);
        tab->TabNumber = i;
        tab->show();
        Tabs.push_back(tab);
    }
    // All widths stay zero until the owner fills TabWidths and calls ArrangeTabs.
    RedrawBackground();
}

std::vector<int> TTabBar::ComputeTabLefts(const std::vector<int> &widths)
{
    std::vector<int> lefts(widths.size());
    // Example: widths 50 and 60 give lefts 2 and 53.
    int left = 2;
    for (size_t i = 0; i < widths.size(); ++i) {
        lefts[i] = left;
        left += widths[i] + 1;
    }
    return lefts;
}

QRect TTabBar::NormalTabRect(int left, int width, int barHeight)
{
    // Deselected tabs start four pixels down; a bar 24 high makes them 20 high.
    return QRect(left, 4, width, barHeight - 4);
}

QRect TTabBar::SelectedTabRect(int left, int width, int barHeight)
{
    return QRect(left - 2, 0, width + 4, barHeight);
}

void TTabBar::SetColor(int bgr)
{
    FColor = bgr;
    RedrawBackground();
    update();
}

void TTabBar::RedrawBackground()
{
    const int w = qMax(width(), 1);
    const int h = qMax(height(), 1);
    FBackground = QImage(w, h, QImage::Format_RGB32);
    QPainter p(&FBackground);
    p.fillRect(FBackground.rect(), ToQColor(FColor));
    HLine(p, 0, width(), height() - 1, OutlineColor);
}

void TTabBar::ArrangeTabs()
{
    RedrawBackground();
    update();
    const int n = TabCount();
    // The owner may have replaced the vectors; a missing entry counts as an empty tab.
    TabWidths.resize(n, 0);
    while (Captions.size() < n)
        Captions.append(QString());
    TabLefts = ComputeTabLefts(TabWidths);
    const int h = height();
    for (int i = 0; i < n; ++i) {
        TTabElement *tab = Tabs[i];
        tab->TabNumber = i;
        tab->Caption = Captions[i];
        // Reinstalled on each arrangement; it captures the bar, which owns the tabs.
        tab->OnMouseDown = [this](TTabElement *t) { TabPressed(t); };
        // Each tab is first laid out deselected, the size RedrawPictures needs; only then is the
        // selected one enlarged.
        tab->Selected = false;
        tab->setGeometry(NormalTabRect(TabLefts[i], TabWidths[i], h));
        tab->RedrawPictures();
    }
    if (TabIndex >= 0 && TabIndex < n) {
        TTabElement *tab = Tabs[TabIndex];
        tab->Selected = true;
        tab->setGeometry(SelectedTabRect(TabLefts[TabIndex], TabWidths[TabIndex], h));
        // The selected tab overlaps its neighbours by a pixel and must be drawn over them.
        tab->raise();
    }
}

void TTabBar::SelectTab(int i)
{
    TTabElement *tab = Tabs[i];
    tab->hide();
    tab->Selected = true;
    tab->setGeometry(SelectedTabRect(TabLefts[i], TabWidths[i], height()));
    tab->raise();
    tab->show();
}

void TTabBar::DeselectTab(int i)
{
    TTabElement *tab = Tabs[i];
    tab->hide();
    tab->Selected = false;
    tab->setGeometry(NormalTabRect(TabLefts[i], TabWidths[i], height()));
    tab->show();
}

void TTabBar::SetTabIndex(int index)
{
    // An index of -1 is refused, so selection cannot be cleared through here.
    if (index == TabIndex || index >= TabCount() || index < 0)
        return;
    // Checked because TabIndex starts at 0 even when the bar has no tabs.
    if (TabIndex >= 0 && TabIndex < TabCount())
        DeselectTab(TabIndex);
    TabIndex = index;
    SelectTab(index);
    if (OnChange)
        OnChange(this);
}

void TTabBar::TabPressed(TTabElement *tab)
{
    SetTabIndex(tab->TabNumber);
}

void TTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, FBackground);
}

void TTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the background follows the new size; the tabs keep their geometry until ArrangeTabs
    // runs again.
    RedrawBackground();
}
