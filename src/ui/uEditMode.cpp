#include "uEditMode.h"

#include "uCopyPaste.h"
#include "uNKControls.h"
#include "uPropertyEditor.h"
#include "uQtColor.h"
#include "uRunSheet.h"
#include "uSheet.h"
#include "uSheetBckgnd.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Edit panel

TEditPanel::TEditPanel(TSheet *sheet) : QWidget(sheet->Canvas()), FSheet(sheet)
{
    setObjectName(QStringLiteral("EditPanel"));
    // paintEvent fills the whole rect with the sheet background, so Qt need not erase the panel
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setVisible(false);
}

// FPictures is copied before the loop because each picture's destructor erases itself from that
// list, which would break an iteration over the original.
TEditPanel::~TEditPanel()
{
    // Pictures still on the panel belong to instruments that outlive it only while Qt takes the
    // sheet down; they leave the selection and their instruments forget them.
    for (TEditComp *pic : std::vector<TEditComp *>(FPictures))
        delete pic;
}

void TEditPanel::RefreshPictures()
{
    for (TEditComp *pic : FPictures)
        pic->Refresh();
}

void TEditPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    FSheet->Background()->Paint(p, rect(), true);
}

void TEditPanel::mousePressEvent(QMouseEvent *event)
{
    // Presses on the panel itself land between pictures, so they count as presses on empty space.
    TEditor::PressOnEmpty(this, event->button());
}

void TEditPanel::mouseMoveEvent(QMouseEvent *event)
{
    TEditor::DragMove(this, event->modifiers(), event->position().toPoint());
}

void TEditPanel::mouseReleaseEvent(QMouseEvent *event)
{
    TEditor::ReleaseOnEmpty(event->button(), event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEditComp::TEditComp(TEditPanel *panel, TNKElement *instrument)
    : QWidget(panel), FPanel(panel), FInstrument(instrument)
{
    setObjectName(QStringLiteral("EditComp"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Being in the panel's list lets RefreshPictures and the panel destructor reach this picture;
    // the destructor removes it again.
    panel->FPictures.push_back(this);
    setGeometry(instrument->geometry());
    show();
    TEditor::RaiseFrames();   // a new picture must not hide the selection
    // Raising the panel keeps it, with every picture on it, above its sibling widgets on the
    // canvas.
    panel->raise();
}

TEditComp::~TEditComp()
{
    // Leaving the selection first deletes this picture's frame while the picture still exists.
    TEditor::Forget(this);
    auto &list = FPanel->FPictures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The back pointer is cleared only if it still points at this picture, so a newer picture of
    // the same instrument stays linked.
    if (FInstrument && FInstrument->EditComp == this)
        FInstrument->EditComp = nullptr;
}

void TEditComp::Refresh()
{
    setGeometry(FInstrument->geometry());
    Invalidate();
    // A selected picture whose bounds changed gets its ring moved along with it.
    TEditor::FitFrame(this);
}

void TEditComp::Invalidate()
{
    FStale = true;
    update();
}

const QPixmap &TEditComp::Picture()
{
    if (FStale) {
        // The instrument paints itself, with its children, into the picture at (0, 0).
        FPicture = FInstrument->size().isEmpty() ? QPixmap() : FInstrument->grab();
        FStale = false;
    }
    return FPicture;
}

void TEditComp::paintEvent(QPaintEvent *)
{
    const QPixmap &pic = Picture();
    if (pic.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pic);
}

void TEditComp::mousePressEvent(QMouseEvent *event)
{
    TEditor::PressOnInstrument(this, event->button(), event->modifiers(),
                               event->position().toPoint());
}

void TEditComp::mouseMoveEvent(QMouseEvent *event)
{
    TEditor::DragMove(this, event->modifiers(), event->position().toPoint());
}

void TEditComp::mouseReleaseEvent(QMouseEvent *event)
{
    TEditor::ReleaseOnInstrument(this, event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------------------------
// Selection frames

TSelectionFrame::TSelectionFrame(TEditComp *picture)
    : QWidget(picture->Panel()), FPicture(picture)
{
    setObjectName(QStringLiteral("SelectionFrame"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    Fit();
}

void TSelectionFrame::Fit()
{
    // The frame is the picture's rect grown by Width on every side: a 100 x 40 picture at (20, 30)
    // gives a 106 x 46 frame at (17, 27).
    const QRect outer = FPicture->geometry().adjusted(-Width, -Width, Width, Width);
    setGeometry(outer);
    const QRect local(QPoint(0, 0), outer.size());
    // The mask keeps only the 3-pixel ring, here 106 x 46 minus the 100 x 40 hole at (3, 3), so
    // clicks inside reach the picture.
    setMask(QRegion(local).subtracted(QRegion(local.adjusted(Width, Width, -Width, -Width))));
    show();
    raise();
}

void TSelectionFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Color));
}

// ---------------------------------------------------------------------------------------------
// Edit state

void TEditor::SetEditMode(bool on)
{
    const bool changed = on != FEditMode;
    FEditMode = on;
    // Every sheet is told even when the state is unchanged; the selection is cleared only on a
    // real switch to off.
    for (TSheet *sheet : TSheet::Sheets())
        sheet->SetEditMode(on);
    if (changed && !on)
        ClearSelection();
}

void TEditor::SetRunSheet(TRunSheet *runSheet)
{
    FRunSheet = runSheet;
    if (!runSheet)
        return;
    // The run sheet is the connection context, so these links end with it; each lambda reads
    // FContextTarget when triggered, and the QPointer is null if that picture is gone, which
    // ToFront and ToBack ignore.
    QObject::connect(runSheet->MenuItem_ToFront, &QAction::triggered, runSheet,
                     [] { ToFront(FContextTarget.data()); });
    QObject::connect(runSheet->MenuItem_ToBack, &QAction::triggered, runSheet,
                     [] { ToBack(FContextTarget.data()); });
    QObject::connect(runSheet->MenuItem_Copy, &QAction::triggered, runSheet, [] {
        // Only an instrument of the sheet shown can be copied from its context menu.
        TEditComp *target = FContextTarget.data();
        if (target && target->Instrument()->Home() == TSheet::Active())
            TCopyPaste::Copy(*target->Instrument());
    });
    QObject::connect(runSheet->MenuItem_Paste, &QAction::triggered, runSheet, [] { Paste(); });
    QObject::connect(runSheet->MenuItem_Del, &QAction::triggered, runSheet,
                     [] { DeleteSelection(); });
    QObject::connect(runSheet->MenuItem_Paste1, &QAction::triggered, runSheet, [] { Paste(); });
}

bool TEditor::IsSelected(const TNKElement *instrument)
{
    // Compared by instrument, so the answer holds without knowing the picture.
    return std::any_of(FSelection.begin(), FSelection.end(),
                       [instrument](const TEditComp *p) { return p->Instrument() == instrument; });
}

void TEditor::Select(TEditComp *picture)
{
    // A null picture, a selection already holding MaxSelection pictures, or a picture already
    // selected leaves everything unchanged.
    if (!picture || int(FSelection.size()) >= MaxSelection ||
        std::find(FSelection.begin(), FSelection.end(), picture) != FSelection.end())
        return;
    FSelection.push_back(picture);
    // The frame goes to the same index as its picture; Forget, FitFrame and DragMove rely on
    // FSelection[i] and FFrames[i] belonging together.
    FFrames.push_back(new TSelectionFrame(picture));
    SelectionChanged();
}

void TEditor::SelectInstrument(TNKElement *instrument)
{
    // An instrument without a picture, or with an EditComp of another type, yields null, which
    // Select ignores.
    if (instrument)
        Select(dynamic_cast<TEditComp *>(instrument->EditComp));
}

void TEditor::ClearSelection()
{
    for (TSelectionFrame *frame : FFrames)
        delete frame;
    FFrames.clear();
    // OnSelectionChanged fires only if something was selected.
    const bool changed = !FSelection.empty();
    FSelection.clear();
    if (changed)
        SelectionChanged();
}

void TEditor::Forget(TEditComp *picture)
{
    const auto it = std::find(FSelection.begin(), FSelection.end(), picture);
    if (it == FSelection.end())
        return;
    const auto i = size_t(it - FSelection.begin());
    // The frame at the picture's index is its own, so both lists lose the same entry.
    delete FFrames[i];
    FFrames.erase(FFrames.begin() + std::ptrdiff_t(i));
    FSelection.erase(it);
    SelectionChanged();
}

void TEditor::RaiseFrames()
{
    for (TSelectionFrame *frame : FFrames)
        frame->raise();
}

void TEditor::FitFrame(TEditComp *picture)
{
    const auto it = std::find(FSelection.begin(), FSelection.end(), picture);
    if (it != FSelection.end())
        FFrames[size_t(it - FSelection.begin())]->Fit();
}

void TEditor::DeleteSelection()
{
    if (FSelection.empty())
        return;
    TPropertyEditor::HidePanel();
    // The instruments are collected first: ClearSelection empties FSelection, and with the
    // selection already empty, Forget finds nothing while the instruments and their pictures are
    // deleted.
    std::vector<TNKElement *> doomed;
    for (TEditComp *pic : FSelection)
        doomed.push_back(pic->Instrument());
    ClearSelection();
    // An instrument takes its picture and any sub-elements with it.
    for (TNKElement *e : doomed)
        delete e;
}

void TEditor::Copy()
{
    if (FSelection.empty())
        return;
    // Only the first selected instrument is copied, and only when it belongs to a sheet
    // (SheetIndexOf not negative).
    TNKElement *first = FSelection.front()->Instrument();
    if (TSheet::SheetIndexOf(first) >= 0)
        TCopyPaste::Copy(*first);
}

TNKElement *TEditor::Paste()
{
    TSheet *sheet = TSheet::Active();
    if (!sheet)
        return nullptr;
    // The paste lands on the active sheet; with none, nothing is pasted and null is returned.
    TNKElement::SetCurrentHome(sheet);
    return TCopyPaste::PasteCommand();
}

namespace {
TSheet *SheetOf(TEditComp *picture) { return picture->Panel()->Sheet(); }

// Keeps a sheet's Elements order in step with stacking: the end of the list is the front. An
// element not in the list leaves it unchanged.
void MoveInList(std::vector<TNKElement *> &list, TNKElement *e, bool toEnd)
{
    const auto it = std::find(list.begin(), list.end(), e);
    if (it == list.end())
        return;
    list.erase(it);
    if (toEnd)
        list.push_back(e);
    else
        list.insert(list.begin(), e);
}
} // namespace

void TEditor::ToFront(TEditComp *picture)
{
    if (!picture)
        return;
    TNKElement *e = picture->Instrument();
    e->raise();
    picture->raise();
    MoveInList(SheetOf(picture)->Elements, e, true);
    // The panel is raised again after the instrument, so the raised instrument stays under the
    // edit layer.
    picture->Panel()->raise();
    RaiseFrames();
}

void TEditor::ToBack(TEditComp *picture)
{
    if (!picture)
        return;
    TNKElement *e = picture->Instrument();
    e->lower();
    picture->lower();
    MoveInList(SheetOf(picture)->Elements, e, false);
    picture->Panel()->raise();
}

bool TEditor::WantsKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!FEditMode)
        return false;
    // In edit mode Ctrl+V is taken even with nothing selected; every other key only while
    // something is selected.
    if (key == Qt::Key_V && (modifiers & Qt::ControlModifier))
        return true;
    return !FSelection.empty();
}

bool TEditor::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!WantsKey(key, modifiers))
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl && key == Qt::Key_V) {
        Paste();
        return true;
    }
    switch (key) {
    case Qt::Key_C:
        if (ctrl)
            Copy();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        for (TEditComp *pic : FSelection) {
            QPoint p = pic->pos();
            // Arrow keys snap to the 10-pixel grid: left from x 25 goes to 20, from 20 to 10;
            // right from 25 or 20 goes to 30.
            if (key == Qt::Key_Left)
                p.setX(StepBack(p.x()));
            else if (key == Qt::Key_Right)
                p.setX(StepForward(p.x()));
            else if (key == Qt::Key_Up)
                p.setY(StepBack(p.y()));
            else
                p.setY(StepForward(p.y()));
            pic->move(p);
        }
        // Frames are refitted once every picture has moved.
        for (TSelectionFrame *frame : FFrames)
            frame->Fit();
        for (TEditComp *pic : FSelection) {
            // The picture follows every change of its instrument: take its place first.
            const QPoint p = pic->pos();
            pic->Instrument()->SetPosX(p.x());
            pic->Instrument()->SetPosY(p.y());
        }
        break;
    }
    case Qt::Key_Delete:
        DeleteSelection();
        break;
    default:
        break;
    }
    return true;   // with a selection, every key belongs to edit mode
}

void TEditor::PressOnEmpty(TEditPanel *panel, Qt::MouseButton button)
{
    (void)panel;
    (void)button;
    if (!FEditMode)
        return;
    ClearSelection();
    HidePanels();
    FocusActiveSheet();
}

void TEditor::ReleaseOnEmpty(Qt::MouseButton button, const QPoint &globalPos)
{
    // No edit-mode check here; the right button on empty space opens the run sheet's second
    // context menu.
    if (button == Qt::RightButton && FRunSheet)
        FRunSheet->PopupMenu2->popup(globalPos);
}

void TEditor::PressOnInstrument(TEditComp *picture, Qt::MouseButton button,
                                Qt::KeyboardModifiers modifiers, const QPoint &pos)
{
    if (!FEditMode)
        return;
    FocusActiveSheet();
    // Ctrl+click adds the picture to the selection; a plain click makes it the only one.
    if (!(modifiers & Qt::ControlModifier))
        ClearSelection();
    Select(picture);
    if (button == Qt::LeftButton)
        FLeftDown = true;
    if (button == Qt::RightButton)
        FRightDown = true;
    // The press point is kept in panel coordinates so that DragMove computes the same offset
    // whether the panel or a picture reports the move.
    FPressPos = picture->mapTo(picture->Panel(), pos);
    FPressPicturePos = picture->pos();
    FMoved = false;
}

QPoint TEditor::DragTarget(QPoint start, int dx, int dy, bool grid)
{
    QPoint p(start.x() + dx, start.y() + dy);
    if (grid)
        p = QPoint(p.x() / Grid * Grid, p.y() / Grid * Grid);   // truncating toward zero
    // Dragged past the top or left edge an instrument could no longer be reached.
    return QPoint(std::max(0, p.x()), std::max(0, p.y()));
}

// (v - 1) truncated toward zero: 25 gives 20, 20 gives 10, 0 gives 0, so the step never goes below
// 0.
int TEditor::StepBack(int v) { return (v - 1) / Grid * Grid; }

// Always at least one step further: 25 gives 30, 20 gives 30.
int TEditor::StepForward(int v) { return v / Grid * Grid + Grid; }

void TEditor::DragMove(QWidget *source, Qt::KeyboardModifiers modifiers, const QPoint &pos)
{
    // Acts only between a press on a picture with a selection and its release.
    if (FSelection.empty() || !(FLeftDown || FRightDown))
        return;
    auto *panel = qobject_cast<TEditPanel *>(source);
    if (!panel)
        if (auto *pic = qobject_cast<TEditComp *>(source))
            panel = pic->Panel();
    if (!panel)
        return;
    // Moves over a picture are converted into the panel's coordinates to match FPressPos.
    const QPoint at = source == panel ? pos : source->mapTo(panel, pos);
    const int dx = at.x() - FPressPos.x();
    const int dy = at.y() - FPressPos.y();
    // The drag starts once either axis has moved at least MoveThreshold (5) pixels from the press;
    // after that FMoved stays set until release.
    if (std::abs(dx) >= MoveThreshold || std::abs(dy) >= MoveThreshold) {
        // The size-all cursor is set once per left drag and restored in ReleaseOnInstrument.
        if (!FMoved && FLeftDown && !FDragCursor) {
            QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
            FDragCursor = true;
        }
        FMoved = true;
        HidePanels();
    }
    // A right-button drag only sets FMoved, which suppresses the context menu on release.
    if (!(FLeftDown && FMoved))
        return;
    const bool grid = modifiers & Qt::ControlModifier;
    for (size_t i = 0; i < FSelection.size(); ++i) {
        TEditComp *pic = FSelection[i];
        // Each target is computed from the instrument's place, which stays unchanged until
        // release, so every move event places the picture absolutely instead of adding up steps.
        pic->move(DragTarget(pic->Instrument()->pos(), dx, dy, grid));
        // Frames hide while pictures move; the Fit calls on release show them again.
        FFrames[i]->hide();
    }
}

void TEditor::ReleaseOnInstrument(TEditComp *picture, const QPoint &globalPos)
{
    for (TSelectionFrame *frame : FFrames)
        frame->Fit();
    if (FLeftDown) {
        // Only a finished left drag writes the picture bounds into the instruments.
        if (FMoved) {
            for (TEditComp *pic : FSelection) {
                TNKElement *e = pic->Instrument();
                const QRect r = pic->geometry();
                e->SetPosX(r.x());
                e->SetPosY(r.y());
                e->SetSizeW(r.width());
                e->SetSizeH(r.height());
            }
        } else {
            if (HideChannelTable)
                HideChannelTable();
            // A left click without movement opens the property listing only for a single selected
            // instrument that has one; otherwise the panel is hidden.
            TEEListing *listing =
                FSelection.size() == 1 ? FSelection.front()->Instrument()->GetPropertyListing()
                                       : nullptr;
            if (listing)
                TPropertyEditor::ShowListing(listing, FSelection.front()->Instrument());
            else
                TPropertyEditor::HidePanel();
        }
    } else if (FRightDown && !FMoved) {
        HidePanels();
        // The clicked picture is remembered for the context-menu actions wired in SetRunSheet.
        FContextTarget = picture;
        if (FRunSheet) {
            // Copy is enabled only for an instrument on the sheet shown.
            FRunSheet->MenuItem_Copy->setEnabled(picture &&
                                                 picture->Instrument()->Home() == TSheet::Active());
            FRunSheet->PopupMenu1->popup(globalPos);
        }
    }
    // Reset for every release, whichever button was used.
    FLeftDown = false;
    FRightDown = false;
    FMoved = false;
    if (FDragCursor) {
        QGuiApplication::restoreOverrideCursor();
        FDragCursor = false;
    }
    FocusActiveSheet();
}

void TEditor::FocusActiveSheet()
{
    if (TSheet *sheet = TSheet::Active())
        sheet->setFocus(Qt::MouseFocusReason);
}

void TEditor::HidePanels()
{
    TPropertyEditor::HidePanel();
    if (HideChannelTable)
        HideChannelTable();
}

void TEditor::SelectionChanged()
{
    if (OnSelectionChanged)
        OnSelectionChanged();
}
