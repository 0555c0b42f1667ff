/*
 * Implements the instrument sheets. Each one is a scroll area whose canvas paints the sheet
 * background and carries the instrument widgets, with an edit panel laid over the canvas in edit
 * mode. A process-wide list keeps the sheets in creation order, which SwapSheets can change, and
 * gActive names the active sheet. A sheet's index in that list also selects its caption in the tab
 * bar. Event filters on the viewport, the canvas and each canvas child call UpdateExtent, which
 * grows the canvas to cover the viewport and every visible instrument so that scroll bars appear
 * when needed. RegisterFileSection maps the NKSHEET file section onto the name and background
 * settings.
 */
#include "uSheet.h"

#include "uEditMode.h"
#include "uFileLoader.h"
#include "uSheetBckgnd.h"
#include "uTabLeiste.h"

#include <QChildEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
std::vector<TSheet *> &SheetList()
{
    static std::vector<TSheet *> list;
    return list;
}
TSheet *gActive = nullptr;

// The scrolled surface: paints the sheet's background and carries the instruments.
class TSheetCanvas : public QWidget {
public:
    explicit TSheetCanvas(TSheet *sheet) : FSheet(sheet) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The edit-mode flag lets the background paint differently while editing.
        FSheet->Background()->Paint(p, rect(), FSheet->EditMode());
    }

private:
    TSheet *FSheet;
};
} // namespace

TSheet::TSheet(QWidget *runSheet) : QScrollArea(runSheet)
{
    setVisible(false);
    setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size that UpdateExtent gives it instead of following the viewport.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FBackground = std::make_unique<TSheetBckgnd>(this);
    auto *canvas = new TSheetCanvas(this);
    FCanvas = canvas;
    FCanvas->setObjectName(QStringLiteral("SheetCanvas"));
    setWidget(FCanvas);
    FEditPanel = new TEditPanel(this);
    // Both filters feed eventFilter: canvas child events and viewport resizes.
    FCanvas->installEventFilter(this);
    viewport()->installEventFilter(this);
    SheetList().push_back(this);
}

TSheet::~TSheet()
{
    ClearElements();
    auto &list = SheetList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The first remaining sheet becomes active, or none if this was the last sheet.
    if (gActive == this)
        gActive = list.empty() ? nullptr : list.front();
    if (TNKElement::CurrentHome() == this)
        TNKElement::SetCurrentHome(gActive);
    // Children of the canvas still report while Qt takes it down.
    FCanvas->removeEventFilter(this);
    viewport()->removeEventFilter(this);
    for (QObject *child : FCanvas->children())
        child->removeEventFilter(this);
}

void TSheet::AddElement(TNKElement *element)
{
    Elements.push_back(element);
    element->EditComp = new TEditComp(FEditPanel, element);
}

void TSheet::ElementBoundsChanged(TNKElement *element)
{
    if (auto *pic = qobject_cast<TEditComp *>(element->EditComp))
        pic->Refresh();
}

void TSheet::RemoveElement(TNKElement *element)
{
    Elements.erase(std::remove(Elements.begin(), Elements.end(), element), Elements.end());
}

void TSheet::ClearElements()
{
    // Each pass deletes the last top-level element, and sub-elements are skipped because their
    // owner takes them. The loop relies on each delete removing the element from Elements;
    // otherwise the same pointer would be found again.
    for (;;) {
        const auto it = std::find_if(Elements.rbegin(), Elements.rend(),
                                     [](const TNKElement *e) { return !e->IsSubElement; });
        if (it == Elements.rend())
            break;
        delete *it;   // takes itself, and any sub-elements it owns, off the list
    }
    // Whatever is still listed, which can only be sub-elements, is dropped without being deleted
    // here.
    Elements.clear();
}

void TSheet::SetEditMode(bool edit)
{
    FEditMode = edit;
    // The panel is sized to the canvas, and it is raised above the instruments before its pictures
    // are refreshed.
    FEditPanel->setGeometry(FCanvas->rect());
    FEditPanel->setVisible(edit);
    if (edit) {
        FEditPanel->raise();
        FEditPanel->RefreshPictures();
    }
    FCanvas->update();
}

void TSheet::BackgroundChanged()
{
    FCanvas->update();
    FEditPanel->update();
}

QString TSheet::Name() const
{
    // The caption is looked up by this sheet's place in the global list. Without a tab bar the
    // name is "-", and SetName does nothing.
    return TabBar ? TabBar->Caption(IndexOf(this)) : QStringLiteral("-");
}

void TSheet::SetName(const QString &name)
{
    if (TabBar)
        TabBar->SetCaption(IndexOf(this), name);
}

QSize TSheet::Extent(QSize viewport, const std::vector<QRect> &children)
{
    int w = viewport.width();
    int h = viewport.height();
    for (const QRect &r : children) {
        // For a 300x200 viewport and a child at (250,10) sized 100x50, the result is 350x200; it
        // is never smaller than the viewport.
        w = std::max(w, r.x() + r.width());
        h = std::max(h, r.y() + r.height());
    }
    return QSize(std::max(0, w), std::max(0, h));
}

void TSheet::UpdateExtent()
{
    std::vector<QRect> rects;
    // The edit panel always matches the canvas, so counting it would keep the canvas from ever
    // shrinking. Hidden widgets and top-level windows take no room either.
    for (QObject *o : FCanvas->children())
        if (auto *w = qobject_cast<QWidget *>(o);
            w && w != FEditPanel && !w->isHidden() && !w->isWindow())
            rects.push_back(w->geometry());
    const QSize s = Extent(viewport()->size(), rects);
    // The canvas is resized only on a change, so its Resize event, which re-fits the edit panel,
    // does not fire without need.
    if (s != FCanvas->size())
        FCanvas->resize(s);
}

bool TSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FCanvas) {
        if (event->type() == QEvent::ChildAdded) {
            // New widget children are watched too, so their moves, resizes and visibility changes
            // reach the child branch below.
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::ChildRemoved) {
            static_cast<QChildEvent *>(event)->child()->removeEventFilter(this);
            UpdateExtent();
        } else if (event->type() == QEvent::Resize) {
            FEditPanel->setGeometry(FCanvas->rect());
        }
    } else if (watched == viewport()) {
        if (event->type() == QEvent::Resize)
            UpdateExtent();
    } else if (watched->parent() == FCanvas) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // An instrument's picture follows it wherever it is moved or sized from.
            if (auto *e = dynamic_cast<TNKElement *>(watched))
                ElementBoundsChanged(e);
            UpdateExtent();
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            UpdateExtent();
            break;
        default:
            break;
        }
    }
    // Events are never consumed here; they pass on after being observed.
    return QScrollArea::eventFilter(watched, event);
}

void TSheet::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    UpdateExtent();
}

const std::vector<TSheet *> &TSheet::Sheets() { return SheetList(); }

TSheet *TSheet::Active() { return gActive; }

void TSheet::SetActive(TSheet *sheet)
{
    // The active sheet and TNKElement's current home are set together.
    gActive = sheet;
    TNKElement::SetCurrentHome(sheet);
}

int TSheet::IndexOf(const TSheet *sheet)
{
    const auto &list = SheetList();
    const auto it = std::find(list.begin(), list.end(), sheet);
    // Returns -1 for a sheet that is not in the list.
    return it == list.end() ? -1 : int(it - list.begin());
}

void TSheet::SwapSheets(int a, int b)
{
    auto &list = SheetList();
    // Out-of-range indices leave the order unchanged.
    if (a < 0 || b < 0 || a >= int(list.size()) || b >= int(list.size()))
        return;
    std::swap(list[size_t(a)], list[size_t(b)]);
}

int TSheet::SheetIndexOf(const TNKElement *element)
{
    const auto &list = SheetList();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto &els = list[i]->Elements;
        if (std::find(els.begin(), els.end(), element) != els.end())
            return int(i);
    }
    return -1;
}

void TSheet::RegisterFileSection()
{
    using B = TSheetBckgnd;
    auto bg = [](auto member) {
        // Wraps a TSheetBckgnd member function into an accessor on the sheet, so the background
        // settings live in the sheet's section.
        return [member](const TSheet &s) { return (s.Background()->*member)(); };
    };
    auto setBg = [](auto member) {
        return [member](TSheet &s, const auto &v) { (s.Background()->*member)(v); };
    };
    TFLBuilder<TSheet>::Register(QStringLiteral("NKSHEET"),
                                 []() -> TSheet * {
                                     // Each section's sheet comes from SheetForNextSection; while
                                     // that is unset, the factory yields null.
                                     return SheetForNextSection ? SheetForNextSection() : nullptr;
                                 })
        .String(QStringLiteral("name"), &TSheet::Name,
                [](TSheet &s, const QString &name) { s.SetName(name); })
        .String(QStringLiteral("picFile"), bg(&B::PicFile),
                [](TSheet &s, const QString &f) { s.Background()->SetPicFile(f); })
        .Enum(QStringLiteral("picMode"),
              {QStringLiteral("stretch"), QStringLiteral("fixWidth"), QStringLiteral("fixHeight"),
               QStringLiteral("orig")},
              bg(&B::PicMode), setBg(&B::SetPicMode))
        .Integer(QStringLiteral("picWidth"), bg(&B::UserWidth), setBg(&B::SetUserWidth))
        .Integer(QStringLiteral("picHeight"), bg(&B::UserHeight), setBg(&B::SetUserHeight))
        .Color(QStringLiteral("bckColor"), bg(&B::RunColor), setBg(&B::SetRunColor))
        .Color(QStringLiteral("editColor"), bg(&B::EditColor), setBg(&B::SetEditColor));
}
