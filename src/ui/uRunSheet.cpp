#include "uRunSheet.h"

#include "uNKControls.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uSendAnim.h"
#include "uSheet.h"

#include <QMenu>
#include <QPainter>

TRunSheet::TRunSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RunSheet"));
    TNKElement::SetPostTarget(this);

    PopupMenu1 = new QMenu(this);
    MenuItem_ToFront = PopupMenu1->addAction(ResStr("trunsheet.menuitem_tofront.caption", "Nach Vorne"));
    MenuItem_ToBack = PopupMenu1->addAction(ResStr("trunsheet.menuitem_toback.caption", "Nach Hinten"));
    PopupMenu1->addSeparator();
    MenuItem_Copy = PopupMenu1->addAction(ResStr("trunsheet.menuitem_copy.caption", "Kopieren"));
    MenuItem_Paste = PopupMenu1->addAction(ResStr("trunsheet.menuitem_paste.caption", "Einfügen"));
    PopupMenu1->addSeparator();
    MenuItem_Del = PopupMenu1->addAction(ResStr("trunsheet.menuitem_del.caption", "Löschen"));
    PopupMenu2 = new QMenu(this);
    MenuItem_Paste1 = PopupMenu2->addAction(ResStr("trunsheet.menuitem_paste1.caption", "Einfügen"));
}

TRunSheet::~TRunSheet()
{
    if (TNKElement::PostTarget() == this)
        TNKElement::SetPostTarget(nullptr);
}

void TRunSheet::SetColor(int bgr)
{
    FColor = bgr;
    update();
}

QRect TRunSheet::SheetArea() const
{
    return QRect(0, 0, width(), std::max(0, height() - TabStripHeight));
}

bool TRunSheet::event(QEvent *event)
{
    if (TNKElement::DeliverPostedEvent(event))
        return true;
    // A posted animation plays only when its instrument is on the sheet shown.
    if (TAnim::HandlePosted(event, [](TNKElement *element) {
            TSheet *active = TSheet::Active();
            return active && element->Home() == active;
        }))
        return true;
    return QWidget::event(event);
}

void TRunSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
    // Sheet tab strip: one tab per sheet, the active one in the sheet's current colour.
    const QRect strip(0, height() - TabStripHeight, width(), TabStripHeight);
    p.fillRect(strip, ToQColor(0xE4E4E4));
    p.setPen(ToQColor(0x808080));
    p.drawLine(strip.left(), strip.top(), strip.right(), strip.top());
    int left = 24;
    const QFontMetrics fm(font());
    for (TSheet *sheet : TSheet::Sheets()) {
        const int w = fm.horizontalAdvance(sheet->Name) + 24;
        const QRect tab(left, strip.top(), w, TabStripHeight - 2);
        const bool active = sheet == TSheet::Active();
        if (active) {
            p.fillRect(tab, ToQColor(sheet->CurrentColor()));
            p.setPen(ToQColor(0x808080));
            p.drawLine(tab.bottomLeft(), tab.bottomRight());
            p.drawLine(tab.topLeft(), tab.bottomLeft());
            p.drawLine(tab.topRight(), tab.bottomRight());
        }
        p.setPen(Qt::black);
        p.drawText(tab, Qt::AlignCenter, sheet->Name);
        left += w + 2;
    }
}

void TRunSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (TSheet *sheet : TSheet::Sheets())
        if (sheet->parentWidget() == this)
            sheet->setGeometry(SheetArea());
}
