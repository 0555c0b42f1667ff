/*
 * Holds the per-instrument value state and the operations that run over all instruments. Reader
 * threads store values with ReceiveValue or ReceiveText under the value lock; the main thread
 * latches the changed ones into the Shown* copies under that lock and draws after releasing it.
 * The static operations walk every instrument through the TSheetHost given to SetHost; while no
 * host is set they do nothing. A display list of instruments marked InDisplayList limits
 * UpdateAllDisplays to those, and a static flag records whether the compile-state frame colours
 * are shown.
 */
#include "uNKElementData.h"

#include "uTerminal.h"

#include <algorithm>
#include <mutex>

namespace {
// Not owned; set by SetHost and read by every ForEach.
TSheetHost *gHost = nullptr;
bool gCompileStatesShown = false;

std::vector<TNKElementData *> &DisplayListRef()
{
    // Raw pointers; the destructor takes an instrument off this list so UpdateAllDisplays never
    // reaches a destroyed one.
    static std::vector<TNKElementData *> list;
    return list;
}

// The router lock, or a stand-in when no router exists (plain objects in tests).
std::mutex &ValueLock()
{
    static std::mutex standIn;
    // Readers and the main thread must share one mutex; with no router, both use the local one.
    TTerminal *router = TTerminal::Instance();
    return router ? router->GetLock() : standIn;
}

// Pen colours for ShowCompileState, in the $BBGGRR colour layout.
constexpr int CompileOkColor = 0x85C47D;
constexpr int CompileEmptyColor = 0xC0C0C0;
constexpr int CompileErrorColor = 0x2222BD;
} // namespace

TNKElementData::TNKElementData() = default;

std::mutex &TNKElementData::ValueLock() { return ::ValueLock(); }

TNKElementData::~TNKElementData()
{
    auto &list = DisplayListRef();
    // Removes every occurrence of this instrument and, when a router exists, tells it to forget
    // the instrument before the object is gone.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (TTerminal *router = TTerminal::Instance())
        router->Forget(this);
}

void TNKElementData::ReceiveValue(double value)
{
    // Runs under the router lock and only stores and marks; drawing waits for the main thread's
    // latch.
    Value = value;
    IsNumeric = true;
    Changed = true;
}

void TNKElementData::ReceiveText(const QString &text)
{
    Text = text;
    IsNumeric = false;
    Changed = true;
}

void TNKElementData::ResetValue()
{
    {
        std::lock_guard<std::mutex> guard(ValueLock());
        // ReceiveValue is virtual, so overrides such as TAttachedNKElement's callbacks run during
        // the reset too.
        Value = InitialValue;
        ReceiveValue(InitialValue);
        LatchDisplay();
    }
    UpdateDisplay();
}

void TNKElementData::LatchDisplay()
{
    ShownValue = Value;
    ShownText = Text;
    ShownIsNumeric = IsNumeric;
    // Clearing Changed keeps UpdateAllDisplays from latching and redrawing the same value again.
    Changed = false;
}

void TNKElementData::LatchAndUpdate()
{
    {
        std::lock_guard<std::mutex> guard(ValueLock());
        LatchDisplay();
    }
    UpdateDisplay();
}

void TNKElementData::ShowCompileState()
{
    // Sub-elements keep their pen; only top-level instruments show compile states.
    if (IsSubElement)
        return;
    // A formula that compiled gets the first colour; a failure gets silver when the source is
    // empty and the error colour otherwise.
    PenColor = FormulaOk ? CompileOkColor : SourceEmpty ? CompileEmptyColor : CompileErrorColor;
}

void TNKElementData::HideCompileState()
{
    if (IsSubElement)
        return;
    PenColor = FrameColor;
}

void TNKElementData::SetFrameColor(int color)
{
    FrameColor = color;
    // The pen follows at once, so a frame colour set while compile states are shown replaces the
    // state colour.
    PenColor = color;
}

void TNKElementData::SetInitialValue(double value)
{
    // Value changes under the lock but Changed is not set, so the display keeps the old value
    // until the next latch.
    InitialValue = value;
    std::lock_guard<std::mutex> guard(ValueLock());
    Value = value;
}

void TNKElementData::SetDenom(const QString &name)
{
    // Cut to 32 characters before the caption is redrawn.
    Denom = name.left(32);
    UpdateCaption();
}

void TNKElementData::SetSource(const QString &source)
{
    // Cut to 255 characters; SourceChanged lets the instrument kind react.
    Source = source.left(255);
    SourceChanged();
}

void TNKElementData::SetHost(TSheetHost *host) { gHost = host; }

TSheetHost *TNKElementData::Host() { return gHost; }

void TNKElementData::ForEach(const std::function<void(TNKElementData *)> &fn)
{
    if (gHost)
        gHost->ForEachInstrument(fn);
}

void TNKElementData::RebuildDisplayList()
{
    auto &list = DisplayListRef();
    // Rebuilt from scratch in the host's sheet and list order.
    list.clear();
    ForEach([&list](TNKElementData *e) {
        if (e->InDisplayList)
            list.push_back(e);
    });
}

const std::vector<TNKElementData *> &TNKElementData::DisplayList() { return DisplayListRef(); }

void TNKElementData::UpdateAllDisplays()
{
    // Take the changed values under the lock, draw after releasing it, so that reader threads
    // never wait for painting.
    std::vector<TNKElementData *> pending;
    {
        std::lock_guard<std::mutex> guard(ValueLock());
        for (TNKElementData *e : DisplayListRef()) {
            if (e->Changed) {
                e->LatchDisplay();
                pending.push_back(e);
            }
        }
    }
    for (TNKElementData *e : pending)
        e->UpdateDisplay();
}

void TNKElementData::NotifyConnected()
{
    ForEach([](TNKElementData *e) {
        if (e->NeedsConnectEvents)
            e->Connected();
    });
}

void TNKElementData::NotifyDisconnected()
{
    ForEach([](TNKElementData *e) {
        if (e->NeedsConnectEvents)
            e->Disconnected();
    });
}

void TNKElementData::ShowCompileStates(bool optionOn, bool editMode)
{
    TTerminal *router = TTerminal::Instance();
    // Shown only when the option is on, outside edit mode and while not connected; a missing
    // router counts as not connected.
    if (!optionOn || editMode || (router && router->IsConnected()))
        return;
    gCompileStatesShown = true;
    ForEach([](TNKElementData *e) { e->ShowCompileState(); });
    SetHiddenVisible(true);
}

void TNKElementData::HideCompileStates()
{
    // Without this check a hide would reset pens to FrameColor and toggle hidden instruments even
    // when nothing was shown.
    if (!gCompileStatesShown)
        return;
    gCompileStatesShown = false;
    ForEach([](TNKElementData *e) { e->HideCompileState(); });
    SetHiddenVisible(false);
}

bool TNKElementData::CompileStatesShown() { return gCompileStatesShown; }

void TNKElementData::SetHiddenVisible(bool visible)
{
    ForEach([visible](TNKElementData *e) {
        // Only top-level instruments marked HideInRun change visibility.
        if (e->HideInRun && !e->IsSubElement)
            e->SetHiddenVisibility(visible);
    });
}

void TAttachedNKElement::ReceiveValue(double value)
{
    // Base storing comes first so the owner's callback sees the new value.
    TNKElementData::ReceiveValue(value);
    if (OnNewValue)
        OnNewValue(this);
}

void TAttachedNKElement::ReceiveText(const QString &text)
{
    TNKElementData::ReceiveText(text);
    if (OnNewText)
        OnNewText(this);
}
