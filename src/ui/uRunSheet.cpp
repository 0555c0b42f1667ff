/*
 * Hosts the instrument sheets and the tab bar below them, and handles the element and
 * send-animation events posted to it. The constructor makes it TNKElement's post target and builds
 * the two edit-mode context menus. resizeEvent keeps every sheet parented here on SheetArea and
 * the tab bar on TabBarArea.
 */
#include "uRunSheet.h"

#include "uNKControls.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uSendAnim.h"
#include "uSheet.h"
#include "uTabLeiste.h"

#include <QMenu>
#include <QPainter>

TRunSheet::TRunSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RunSheet"));
    // From here on, events posted for elements arrive in event(). The destructor undoes this only
    // if no other widget has become the target since.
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
    // Clamped at zero, so a window shorter than the tab strip gets an empty area instead of a
    // negative height.
    return QRect(0, 0, width(), std::max(0, height() - TabStripHeight));
}

bool TRunSheet::event(QEvent *event)
{
    // Posted element events are tried first, then animations; anything neither handler claims goes
    // to QWidget.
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
}

QRect TRunSheet::TabBarArea() const
{
    // For a height of 400 the bar starts at y 379 and covers rows 379 to 398.
    return QRect(0, height() - TabStripHeight, width(), TabBarHeight);
}

void TRunSheet::SetTabBar(TTabLeiste *bar)
{
    FTabBar = bar;
    if (FTabBar)
        FTabBar->setGeometry(TabBarArea());
}

void TRunSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list holds every sheet, so only those parented to this widget are fitted.
    for (TSheet *sheet : TSheet::Sheets())
        if (sheet->parentWidget() == this)
            sheet->setGeometry(SheetArea());
    if (FTabBar)
        FTabBar->setGeometry(TabBarArea());
}
