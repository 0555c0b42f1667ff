/*
 * Runs the sheet tab strip. TTabGeometry holds the layout arithmetic, TTab paints one slanted tab
 * and turns press and release into clicks, TTabArrow and TTabDummy are the scroll controls, and
 * TTabLeiste owns them all. TTabLeiste keeps the active index, the first and last visible index
 * and the rename state; changes go through Layout, which sizes each tab from its bold caption and
 * places them with ShowFrom. Left clicks select through SetActive; right clicks in edit mode open
 * a menu whose actions add, delete, move and rename the clicked tab, reporting additions,
 * deletions, moves and selections through OnNew, OnDelete, OnMove and OnChange.
 */
#include "uTabLeiste.h"

#include "uQtColor.h"
#include "uResStrings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace {
// A press that travels further than this before the release is a drag, not a click.
constexpr int ClickSlack = 10;

QString SheetCaption(int number)
{
    // The resource string, a space and the number, e.g. number 3 appends " 3".
    return ResStr("utableiste.stlblatt", "Blatt") + QStringLiteral(" ") + QString::number(number);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

int TTabGeometry::PreferredWidth(int barHeight, int boldCaptionWidth)
{
    // Half the bar height for the slants plus a margin, kept within 80..200. Example: bar 20 high,
    // caption 40 wide gives 10 + 6 + 40 = 56, raised to 80.
    return std::clamp(barHeight / 2 + 6 + boldCaptionWidth, 80, 200);
}

TTabGeometry::TShown TTabGeometry::ShowFrom(const std::vector<int> &widths, int active,
                                            int overlap, int first, int barWidth, int leftArrow,
                                            int dummy, int rightArrow)
{
    const int n = int(widths.size());
    TShown r;
    r.Lefts.assign(size_t(n), 0);
    r.Visible.assign(size_t(n), false);
    // Every tab counts as fitting until the loop finds one that ends past the limit.
    r.LastVisible = n - 1;
    // The tab that crosses this line is still shown, half under the right arrow.
    const int limit = barWidth - rightArrow + 10;
    // Tabs start after the left arrow and the dummy; tabs before first keep left 0 and stay
    // hidden.
    int x = leftArrow + dummy;
    for (int i = std::max(0, first); i < n; ++i) {
        // The active tab moves left by the overlap so its left slant lies over its neighbour;
        // Layout has widened it by the same amount.
        if (i == active)
            x -= overlap;
        r.Lefts[size_t(i)] = x;
        r.Visible[size_t(i)] = true;
        x += widths[size_t(i)];
        // The tab crossing the limit stays visible, but LastVisible stops before it, so the right
        // arrow stays enabled. Example: bar 400, right arrow 20 gives limit 390.
        if (x > limit) {
            r.LastVisible = i - 1;
            break;
        }
    }
    return r;
}

int TTabGeometry::StartIndexFor(const std::vector<int> &preferred, int n, int barWidth,
                                int leftArrow, int dummy, int rightArrow)
{
    n = std::clamp(n, 0, int(preferred.size()) - 1);
    // Starts from the fixed parts, less the 10 pixels ShowFrom lets a tab reach under the right
    // arrow, then adds widths back from tab n. Example: fixed parts 60 and widths of 100 with n =
    // 4 overflow 400 at tab 1, so tabs 2 to 4 are shown.
    int sum = leftArrow + dummy + rightArrow - 10;
    for (int i = n; i >= 0; --i) {
        sum += preferred[size_t(i)];
        if (sum > barWidth)
            return std::min(i + 1, n);   // a tab wider than the bar is still shown alone
    }
    return 0;
}

int TTabGeometry::RightScrollStart(const std::vector<int> &preferred, int first, int barWidth,
                                   int leftArrow, int dummy, int rightArrow)
{
    const int last = int(preferred.size()) - 1;
    // fitFrom is the first index from which the last tab still fits. Example: fitFrom 5 and first
    // 2 give 3; fitFrom 3 and first 2 give 3.
    const int fitFrom = StartIndexFor(preferred, last, barWidth, leftArrow, dummy, rightArrow);
    // One step to the right while the rest does not fit; the final step shows the end in full.
    return fitFrom > first + 1 ? first + 1 : fitFrom;
}

// ---------------------------------------------------------------------------------------------
// TTab

TTab::TTab(TTabLeiste *bar) : QWidget(bar), FBar(bar) {}

void TTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // The left slant is half the height wide; the right side slants by half of that.
    const int slant = h / 2;
    // The tab hangs from the sheet: its top edge touches the sheet, its sides slant inwards
    // towards the bottom. The left slant is the part the active tab lays over its neighbour.
    QPolygon shape;
    shape << QPoint(0, 0) << QPoint(slant, h - 1) << QPoint(w - 1 - slant / 2, h - 1)
          << QPoint(w - 1, 0);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    // The active tab takes the shared sheet colour, every other tab InactiveColor.
    p.setBrush(ToQColor(Active ? TTabLeiste::SharedTabColor : TTabLeiste::InactiveColor));
    p.drawPolygon(shape);

    // A dark left slant and bottom, a lighter inner line beside the left slant, and a black right
    // slant.
    p.setPen(ToQColor(0x808080));
    p.drawLine(0, 0, slant, h - 1);
    p.drawLine(slant, h - 1, w - 1 - slant / 2, h - 1);
    p.setPen(ToQColor(0xA0A0A0));
    p.drawLine(1, 0, slant + 1, h - 2);
    p.setPen(Qt::black);
    p.drawLine(w - 1 - slant / 2, h - 1, w - 1, 0);
    // An inactive tab keeps the bar's edge along its top; the active one opens into its sheet.
    if (!Active) {
        p.setPen(ToQColor(TTabLeiste::LineColor));
        p.drawLine(0, 0, w - 1, 0);
        p.setPen(ToQColor(TTabLeiste::BarColor));
        p.drawLine(slant / 2, 1, w - 1 - slant / 2, 1);
    }

    QFont f = font();
    f.setBold(Active);
    p.setFont(f);
    p.setPen(Qt::black);
    // Centred between the slants.
    p.drawText(QRect(slant / 2 + 2, 0, w - slant - 2, h), Qt::AlignCenter, Caption);
}

void TTab::mousePressEvent(QMouseEvent *event)
{
    // The button is stored so that only the release of the same button can make a click.
    FPressButton = event->button();
    FPressPos = event->position().toPoint();
    FMoved = false;
    // Any press ends a pending rename before the click is handled.
    FBar->TabPressed();
}

void TTab::mouseMoveEvent(QMouseEvent *event)
{
    if (FPressButton == Qt::NoButton)
        return;
    const QPoint d = event->position().toPoint() - FPressPos;
    // Once past ClickSlack on either axis the press stays a drag, even if the pointer comes back.
    if (std::abs(d.x()) > ClickSlack || std::abs(d.y()) > ClickSlack)
        FMoved = true;
}

void TTab::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton pressed = FPressButton;
    FPressButton = Qt::NoButton;
    // A release of another button, or after a drag, ends the press without a click.
    if (event->button() != pressed || FMoved)
        return;
    FBar->TabClicked(this, pressed, event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------------------------
// Arrows and the dummy

TTabArrow::TTabArrow(QWidget *parent, bool right) : QWidget(parent), FRight(right)
{
    resize(TTabLeiste::ArrowWidth, TTabLeiste::ArrowHeight);
}

QPixmap TTabArrow::Picture(const char *name)
{
    const QString n = QString::fromLatin1(name);
    // The name picks the picture: a name ending in "rechts" points right, one starting with
    // "aktiv" is drawn black instead of grey.
    const bool right = n.endsWith(QLatin1String("rechts"));
    const bool enabled = n.startsWith(QLatin1String("aktiv"));
    QPixmap pm(TTabLeiste::ArrowWidth, TTabLeiste::ArrowHeight);
    pm.fill(ToQColor(TTabLeiste::BarColor));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(Qt::black) : ToQColor(0xA0A0A0));
    const int cx = TTabLeiste::ArrowWidth / 2;
    const int cy = TTabLeiste::ArrowHeight / 2;
    QPolygon tri;
    if (right)
        tri << QPoint(cx - 3, cy - 5) << QPoint(cx + 3, cy) << QPoint(cx - 3, cy + 5);
    else
        tri << QPoint(cx + 3, cy - 5) << QPoint(cx - 3, cy) << QPoint(cx + 3, cy + 5);
    p.drawPolygon(tri);
    return pm;
}

void TTabArrow::paintEvent(QPaintEvent *)
{
    // Built once on the first paint and shared by both arrows; the index runs 0 to 3 from
    // direction and enabled state.
    static const QPixmap pictures[4] = {Picture("inaktiv_links"), Picture("aktiv_links"),
                                        Picture("inaktiv_rechts"), Picture("aktiv_rechts")};
    QPainter p(this);
    p.fillRect(rect(), ToQColor(TTabLeiste::BarColor));
    p.drawPixmap(0, 0, pictures[(FRight ? 2 : 0) + (isEnabled() ? 1 : 0)]);
    p.setPen(ToQColor(TTabLeiste::LineColor));
    p.drawLine(0, 0, width() - 1, 0);
}

void TTabArrow::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the arrow clicks, so leaving the arrow before releasing cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick();
}

TTabDummy::TTabDummy(QWidget *parent) : QWidget(parent) {}

void TTabDummy::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(TTabLeiste::BarColor));
    p.setPen(ToQColor(TTabLeiste::LineColor));
    p.drawLine(0, 0, width() - 1, 0);
    // ShowFrom sets NoneHidden while the first tab is shown; otherwise the stub marks tabs
    // scrolled off to the left.
    if (!NoneHidden) {
        // The stub of a hidden tab: a grey wedge at the right end.
        const int h = height();
        QPolygon stub;
        stub << QPoint(width() - h / 2 - 4, 1) << QPoint(width() - 1, 1)
             << QPoint(width() - 1, h - 1) << QPoint(width() - 4, h - 1);
        p.setPen(ToQColor(0x808080));
        p.setBrush(ToQColor(TTabLeiste::InactiveColor));
        p.drawPolygon(stub);
    }
}

void TTabDummy::mouseReleaseEvent(QMouseEvent *event)
{
    // Unlike the arrows, any left release clicks, wherever the pointer ends.
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------------------------
// TTabLeiste

TTabLeiste::TTabLeiste(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabLeiste"));
    // SharedTabColor is static and read by every TTab when painting the active tab.
    SharedTabColor = FTabColor;
    LeftArrow = new TTabArrow(this, false);
    LeftArrow->OnClick = [this] { ScrollLeft(); };
    RightArrow = new TTabArrow(this, true);
    RightArrow->OnClick = [this] { ScrollRight(); };
    Dummy = new TTabDummy(this);
    Dummy->OnClick = [this] { DummyClicked(); };

    ContextMenu = new QMenu(this);
    MenuNew = ContextMenu->addAction(QString(), this, [this] { AddTab(); });
    MenuDelete = ContextMenu->addAction(QString(), this, [this] { DeleteMenuTab(); });
    ContextMenu->addSeparator();
    MenuLeft = ContextMenu->addAction(QString(), this, [this] { MoveMenuTabLeft(); });
    MenuRight = ContextMenu->addAction(QString(), this, [this] { MoveMenuTabRight(); });
    ContextMenu->addSeparator();
    MenuRename = ContextMenu->addAction(QString(), this, [this] { RenameMenuTab(); });
    // The menu texts come only from LanguageUpdate, so calling it again relabels them.
    LanguageUpdate();

    RenameField = new QLineEdit(this);
    RenameField->setObjectName(QStringLiteral("RenameField"));
    RenameField->setFrame(false);
    RenameField->setAlignment(Qt::AlignCenter);
    RenameField->hide();
    // The filter catches Escape, which cancels the rename; editingFinished, on Return or loss of
    // focus, commits it.
    RenameField->installEventFilter(this);
    connect(RenameField, &QLineEdit::editingFinished, this, [this] { FinishRename(true); });

    // The bar starts with one active tab; Reset and DeleteMenuTab never leave fewer than one.
    TTab *first = NewTab(SheetCaption(1));
    first->Active = true;
    Tabs.push_back(first);
    resize(400, ArrowHeight);
}

TTab *TTabLeiste::NewTab(const QString &caption)
{
    auto *tab = new TTab(this);
    tab->Caption = caption;
    // Sized with the current bar height; resizeEvent and Layout give the final size.
    tab->resize(PreferredWidth(tab), height());
    return tab;
}

void TTabLeiste::LanguageUpdate()
{
    MenuNew->setText(ResStr("utableiste.snew", "Neues Blatt"));
    MenuDelete->setText(ResStr("utableiste.sdelete", "Blatt Löschen"));
    MenuLeft->setText(ResStr("utableiste.stoleft", "Nach Links"));
    MenuRight->setText(ResStr("utableiste.storight", "Nach Rechts"));
    MenuRename->setText(ResStr("utableiste.srename", "Umbenennen"));
}

int TTabLeiste::IndexOf(const TTab *tab) const
{
    const auto it = std::find(Tabs.begin(), Tabs.end(), tab);
    return it == Tabs.end() ? -1 : int(it - Tabs.begin());
}

int TTabLeiste::PreferredWidth(const TTab *tab) const
{
    QFont bold = font();
    bold.setBold(true);
    // Measured in bold, the active tab's font, so a tab keeps its width when it becomes active.
    return TTabGeometry::PreferredWidth(height(),
                                        QFontMetrics(bold).horizontalAdvance(tab->Caption));
}

std::vector<int> TTabLeiste::PreferredWidths() const
{
    std::vector<int> w;
    for (const TTab *t : Tabs)
        w.push_back(PreferredWidth(t));
    return w;
}

int TTabLeiste::StartIndexFor(int n) const
{
    return TTabGeometry::StartIndexFor(PreferredWidths(), n, width(), LeftArrow->width(),
                                       Dummy->width(), RightArrow->width());
}

void TTabLeiste::Layout()
{
    for (int i = 0; i < TabCount(); ++i) {
        TTab *t = Tabs[size_t(i)];
        // The active tab is widened by FOverlap, which ShowFrom then takes off its left edge.
        t->resize(PreferredWidth(t) + (i == FActive ? FOverlap : 0), height());
    }
    ShowFrom(FFirstVisible);
}

void TTabLeiste::ShowFrom(int first)
{
    // Clamped to a valid index, 0 for an empty list.
    first = std::clamp(first, 0, std::max(0, TabCount() - 1));
    FFirstVisible = first;
    std::vector<int> widths;
    for (const TTab *t : Tabs)
        widths.push_back(t->width());
    const TTabGeometry::TShown shown =
        TTabGeometry::ShowFrom(widths, FActive, FOverlap, first, width(), LeftArrow->width(),
                               Dummy->width(), RightArrow->width());
    FLastVisible = shown.LastVisible;
    for (int i = 0; i < TabCount(); ++i) {
        TTab *t = Tabs[size_t(i)];
        t->move(shown.Lefts[size_t(i)], 0);
        t->setVisible(shown.Visible[size_t(i)]);
    }
    // Stacking: tabs left to right, the active one over its neighbours, the right arrow over all.
    for (TTab *t : Tabs)
        t->raise();
    if (FActive >= 0 && FActive < TabCount())
        Tabs[size_t(FActive)]->raise();
    if (FRenameTab)
        RenameField->raise();
    RightArrow->raise();
    // The left arrow and the dummy's stub show whether tabs are hidden on the left; the right
    // arrow is enabled while tabs remain past the last visible one.
    LeftArrow->setEnabled(FFirstVisible >= 1);
    Dummy->NoneHidden = FFirstVisible < 1;
    Dummy->update();
    RightArrow->setEnabled(FLastVisible < TabCount() - 1);
}

void TTabLeiste::SetActive(int index)
{
    if (index == FActive || index < 0 || index >= TabCount())
        return;
    FPrevious = FActive;
    if (FActive >= 0 && FActive < TabCount())
        Tabs[size_t(FActive)]->Active = false;
    FActive = index;
    Tabs[size_t(index)]->Active = true;
    Layout();
    // Layout keeps FFirstVisible, so an active tab past the visible range is scrolled in as the
    // rightmost tab that fits.
    if (index > FLastVisible)
        ShowFrom(StartIndexFor(index));
    for (TTab *t : Tabs)
        t->update();
    if (OnChange)
        OnChange();
}

void TTabLeiste::AddTab()
{
    TTab *tab = NewTab(SheetCaption(TabCount() + 1));
    Tabs.push_back(tab);
    // The owner is told before Layout, while the new tab is not placed yet.
    if (OnNew)
        OnNew();
    Layout();
}

void TTabLeiste::Reset()
{
    FinishRename(false);
    // Deletes every tab but the first and gives that one back the default caption of tab 1.
    while (TabCount() > 1) {
        delete Tabs.back();
        Tabs.pop_back();
    }
    FActive = 0;
    FPrevious = 0;
    FMenuTab = nullptr;
    Tabs.front()->Active = true;
    Tabs.front()->Caption = SheetCaption(1);
    Tabs.front()->update();
    FFirstVisible = 0;
    Layout();
}

void TTabLeiste::SetColor(int bgr)
{
    // The shared colour is compared too, since it is static and may differ from this bar's own.
    if (bgr == FTabColor && bgr == SharedTabColor)
        return;
    FTabColor = bgr;
    SharedTabColor = bgr;
    for (TTab *t : Tabs)
        t->update();
}

QString TTabLeiste::Caption(int index) const
{
    // Out of range gives "-", the name a sheet without a tab reports.
    if (index < 0 || index >= TabCount())
        return QStringLiteral("-");
    return Tabs[size_t(index)]->Caption;
}

void TTabLeiste::SetCaption(int index, const QString &text)
{
    if (index < 0 || index >= TabCount())
        return;
    Tabs[size_t(index)]->Caption = text;
    Tabs[size_t(index)]->update();
    // Layout follows because the tab's width depends on its caption.
    Layout();
}

void TTabLeiste::TabPressed()
{
    // A press anywhere on the tabs ends a rename as losing the focus would.
    FinishRename(true);
}

void TTabLeiste::TabClicked(TTab *tab, Qt::MouseButton button, const QPoint &globalPos)
{
    const int index = IndexOf(tab);
    if (index < 0)
        return;
    if (button == Qt::LeftButton) {
        SetActive(index);
    } else if (button == Qt::RightButton && EditFlag) {
        FMenuTab = tab;
        ContextMenu->popup(globalPos);
    }
}

void TTabLeiste::DeleteMenuTab()
{
    const int b = IndexOf(FMenuTab);
    if (b < 0 || TabCount() < 2)
        return;
    FinishRename(false);
    // When the deleted tab is active, its left neighbour takes over, or tab 1 when it is the
    // first.
    if (b == FActive) {
        if (b > 0) {
            SetActive(b - 1);
        } else {
            // Tab 1 takes over and becomes tab 0 once tab 0 is gone.
            SetActive(1);
            FActive = 0;
        }
    } else if (b < FActive) {
        // Deleting a tab before the active one shifts it down, e.g. deleting 1 with 3 active
        // leaves 2 active.
        --FActive;
    }
    delete Tabs[size_t(b)];
    Tabs.erase(Tabs.begin() + b);
    FMenuTab = nullptr;
    // Indexes are brought back into the range of the shorter list.
    FPrevious = std::min(FPrevious, TabCount() - 1);
    FFirstVisible = std::min(FFirstVisible, TabCount() - 1);
    Layout();
    // OnDelete gets the index the tab had before it was removed.
    if (OnDelete)
        OnDelete(b);
}

void TTabLeiste::SwapTabs(int a, int b)
{
    // Both callers pass neighbours with a below b; the active index follows its tab.
    std::swap(Tabs[size_t(a)], Tabs[size_t(b)]);
    if (FActive == a)
        FActive = b;
    else if (FActive == b)
        FActive = a;
    Layout();
    if (OnMove)
        OnMove(a, b);
}

void TTabLeiste::MoveMenuTabLeft()
{
    const int b = IndexOf(FMenuTab);
    if (TabCount() < 2 || b <= 0)
        return;
    SwapTabs(b - 1, b);
}

void TTabLeiste::MoveMenuTabRight()
{
    const int b = IndexOf(FMenuTab);
    if (TabCount() < 2 || b < 0 || b >= TabCount() - 1)
        return;
    SwapTabs(b, b + 1);
}

void TTabLeiste::RenameMenuTab()
{
    if (IndexOf(FMenuTab) < 0)
        return;
    FRenameTab = FMenuTab;
    // Placed inside the tab between its slants, with the caption's inset from TTab::paintEvent,
    // and at least 10 wide.
    const int slant = height() / 2;
    RenameField->setGeometry(FRenameTab->x() + slant / 2 + 2, 1,
                             std::max(10, FRenameTab->width() - slant - 4), height() - 2);
    RenameField->setText(FRenameTab->Caption);
    RenameField->selectAll();
    RenameField->show();
    RenameField->raise();
    // With the focus in the field, losing it later finishes the rename through editingFinished.
    RenameField->setFocus(Qt::OtherFocusReason);
}

void TTabLeiste::FinishRename(bool commit)
{
    TTab *tab = FRenameTab;
    if (!tab)
        return;
    // Cleared first: hiding the field moves the focus, which reports the end once more.
    FRenameTab = nullptr;
    RenameField->hide();
    if (commit && IndexOf(tab) >= 0) {
        // The tab is looked up again in case it was deleted while the field was open.
        tab->Caption = RenameField->text();
        tab->update();
        Layout();
    }
}

bool TTabLeiste::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RenameField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        FinishRename(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TTabLeiste::ScrollRight()
{
    // Nothing to scroll when the first visible tab is the last one.
    if (TabCount() == FFirstVisible + 1)
        return;
    // Tab sizes are refreshed before ShowFrom places them from the new start.
    Layout();
    ShowFrom(TTabGeometry::RightScrollStart(PreferredWidths(), FFirstVisible, width(),
                                            LeftArrow->width(), Dummy->width(),
                                            RightArrow->width()));
}

void TTabLeiste::ScrollLeft()
{
    // Pages back: the new start is the first index from which the tabs up to FFirstVisible - 1
    // fit.
    if (FFirstVisible > 0)
        ShowFrom(StartIndexFor(FFirstVisible - 1));
}

void TTabLeiste::DummyClicked()
{
    if (FFirstVisible < 1)
        return;
    // The stub stands for the tab just left of the first visible one; it becomes active and the
    // first tab shown.
    const int target = FFirstVisible - 1;
    SetActive(target);
    ShowFrom(target);
}

void TTabLeiste::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(BarColor));
    p.setPen(ToQColor(LineColor));
    p.drawLine(0, 0, width() - 1, 0);
}

void TTabLeiste::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    // The dummy sits after the left arrow, half the height plus 10 wide, leaving room for the stub
    // wedge.
    Dummy->setGeometry(LeftArrow->width(), 0, h / 2 + 10, h);
    LeftArrow->move(0, 0);
    RightArrow->move(width() - RightArrow->width(), 0);
    for (TTab *t : Tabs) {
        t->resize(t->width(), h);
        t->update();
    }
    // The active tab's left slant, h / 2 wide, is the part laid over its left neighbour.
    FOverlap = h / 2;
    Layout();
}
