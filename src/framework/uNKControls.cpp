/*
 * Gives every instrument an identifier that is registered in a map, and a frame shape that fills
 * the panel and shows the background and frame colours. Each instrument is linked to its sheet
 * through TElementHome. Position and size setters limit their values and report changes to the
 * sheet. Other threads reach an instrument by posting its identifier to the post target, which
 * passes the event to DeliverPostedEvent; an instrument deleted by then is simply not found.
 */
#include "uNKControls.h"

#include "uFileLoader.h"
#include "uShape.h"

#include <QCoreApplication>
#include <QPointer>

#include <unordered_map>

namespace {
TElementHome *gCurrentHome = nullptr;
// QPointer becomes null when the target object is destroyed, so PostEvent then posts nothing.
QPointer<QObject> gPostTarget;
// Starts at 1 and only grows, so 0 never names an instrument.
quint32 gNextId = 1;

// Live instruments by identifier; main thread only.
std::unordered_map<quint32, TNKElement *> &Registry()
{
    static std::unordered_map<quint32, TNKElement *> map;
    return map;
}

constexpr int MaxCoordinate = 9000;
} // namespace

TNKElement::TNKElement(TElementHome *home)
    : QWidget(home ? home->ElementParent() : nullptr), FHome(home), FId(gNextId++)
{
    // Registered here and erased in the destructor, so FromId finds only instruments whose
    // destructor has not yet run.
    Registry()[FId] = this;
    // The panel's own colour is green, but the frame covers it completely.
    setAutoFillBackground(false);
    setGeometry(0, 0, 0, 0);

    Frame = new TShape(this);
    Frame->SetBrushColor(0xFFFFFF);
    Frame->SetPenColor(FrameColor);
    Frame->SetPenWidth(FrameWidth);
    // Lowered so the instrument's other child controls are drawn above the frame.
    Frame->lower();
    if (FHome)
        FHome->AddElement(this);
}

TNKElement::~TNKElement()
{
    Registry().erase(FId);
    if (FHome)
        FHome->RemoveElement(this);
    delete EditComp;
}

void TNKElement::SetCurrentHome(TElementHome *home) { gCurrentHome = home; }

TElementHome *TNKElement::CurrentHome() { return gCurrentHome; }

TNKElement *TNKElement::FromId(quint32 id)
{
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

TNKElement *TNKElement::Duplicate()
{
    if (!FileSet)
        return nullptr;
    auto *copy = dynamic_cast<TNKElement *>(FileSet->Create());
    if (!copy)
        return nullptr;
    // The values are copied first; the position is then set to (0, 0), replacing whatever position
    // was copied.
    FileSet->ValueCopy(*this, *copy);
    copy->move(0, 0);
    // move does not notify the sheet, so BoundsChanged reports the new position here.
    copy->BoundsChanged();
    return copy;
}

void TNKElement::ShowCompileState()
{
    TNKElementData::ShowCompileState();
    // Sub-elements keep their frame pen and tooltip; only the data base part shows their state.
    if (IsSubElement)
        return;
    Frame->SetPenColor(PenColor);
    // A red frame alone leaves the user guessing; the message says what is wrong.
    setToolTip(!FormulaOk && !SourceEmpty ? FormulaMessage : QString());
}

void TNKElement::HideCompileState()
{
    TNKElementData::HideCompileState();
    if (IsSubElement)
        return;
    Frame->SetPenColor(PenColor);
    setToolTip(QString());
}

int TNKElement::GetBackgroundColor() const { return Frame->BrushColor(); }

void TNKElement::SetBackgroundColor(int color)
{
    TNKElementData::SetBackgroundColor(color);
    Frame->SetBrushColor(color);
}

void TNKElement::SetFrameColor(int color)
{
    TNKElementData::SetFrameColor(color);
    Frame->SetPenColor(PenColor);
}

void TNKElement::SetHiddenVisibility(bool visible) { setVisible(visible); }

void TNKElement::SetPosX(int v)
{
    // Only the upper limit is checked for positions, so SetPosX(-20) places the panel 20 pixels
    // left of the sheet's edge.
    if (v > MaxCoordinate)
        return;
    move(v, y());
    BoundsChanged();
}

void TNKElement::SetPosY(int v)
{
    if (v > MaxCoordinate)
        return;
    move(x(), v);
    BoundsChanged();
}

void TNKElement::SetSizeW(int v)
{
    v = std::max(0, v);
    // After clamping, SetSizeW(-5) becomes 0. If the width is already 0 nothing happens; otherwise
    // the panel shrinks to zero width.
    if (v > MaxCoordinate || v == width())
        return;
    resize(v, height());
    BoundsChanged();
}

void TNKElement::SetSizeH(int v)
{
    v = std::max(0, v);
    if (v > MaxCoordinate || v == height())
        return;
    resize(width(), v);
    BoundsChanged();
}

void TNKElement::SetFrameWidth(int width)
{
    // Unlike the size setters, this runs even when the width is unchanged, and the controls are
    // rearranged for the new frame.
    FrameWidth = width;
    Frame->SetPenWidth(width);
    ArrangeControls();
    BoundsChanged();
}

void TNKElement::BoundsChanged()
{
    if (FHome)
        FHome->ElementBoundsChanged(this);
}

void TNKElement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frame always covers the whole panel, so the background and frame colours follow every
    // resize.
    Frame->setGeometry(rect());
    ArrangeControls();
}

void TNKElement::PostEvent(int event)
{
    QObject *target = gPostTarget.data();
    if (target)
        QCoreApplication::postEvent(target, new TElementEvent(EventElement, FId, event));
}

void TNKElement::SetPostTarget(QObject *target) { gPostTarget = target; }

QObject *TNKElement::PostTarget() { return gPostTarget.data(); }

bool TNKElement::DeliverPostedEvent(QEvent *event)
{
    if (event->type() != EventElement)
        return false;
    const auto *e = static_cast<TElementEvent *>(event);
    // The event counts as handled even when the instrument is gone.
    if (TNKElement *element = FromId(e->Id))
        element->HandlePostedEvent(e->Param);
    return true;
}

TNKFont FontToNK(const QFont &font, int color)
{
    TNKFont f;
    f.Name = font.family();
    // A font sized in pixels reports a point size of -1; 10 is stored instead.
    f.Size = font.pointSize() > 0 ? font.pointSize() : 10;
    f.Color = color;
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.StrikeOut = font.strikeOut();
    return f;
}

QFont FontFromNK(const TNKFont &f)
{
    QFont font;
    if (!f.Name.isEmpty())
        font.setFamily(f.Name);
    if (f.Size > 0)
        font.setPointSize(f.Size);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}
