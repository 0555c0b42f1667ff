#pragma once
// What the router and the formula engine need of an instrument, without any widget. The widget
// instrument base derives from this class; tests use plain objects of it.
//
// Thread rules: ReceiveValue and ReceiveText may run on a reader thread, always under the router
// lock, and only store and mark. Value, Text, IsNumeric and Changed are guarded by that lock. The
// main thread draws from the Shown* copies, which LatchDisplay takes under the lock.

#include "uFLObject.h"
#include "uLists.h"
#include "UInterpreter.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TDynaFunctionDefins;
class TFLSet;
class TNKElementData;

// The sheets and their instruments, as the engine sees them. The main window implements it.
class TSheetHost {
public:
    virtual ~TSheetHost() = default;
    // Every instrument of every sheet, in sheet order and list order (main thread).
    virtual void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) = 0;
    // Number of sheets and the 1-based number of the sheet shown; any thread.
    virtual int SheetCount() const = 0;
    virtual int ShownSheet() const = 0;
    // Show sheet n (1-based); main thread only.
    virtual void ShowSheet(int n) = 0;
};

// Instrument kinds the engine tells apart.
constexpr int TypeCodeLookupTable = 18;

class TNKElementData : public TFLObject {
public:
    TNKElementData();
    ~TNKElementData() override;
    TNKElementData(const TNKElementData &) = delete;
    TNKElementData &operator=(const TNKElementData &) = delete;

    // Operations the instrument kinds override (the base behaviour is noted).
    virtual void ReceiveValue(double value);        // store, IsNumeric, Changed
    virtual void ReceiveText(const QString &text);  // store, not IsNumeric, Changed
    virtual void UpdateDisplay() {}                 // draw the Shown* copies (main thread)
    virtual void ResetValue();                      // InitialValue, received and shown at once
    virtual void PrepareCompile() {}
    virtual void Connected() {}
    virtual void Disconnected() {}
    virtual void UpdateCaption() {}
    virtual void SourceChanged() {}
    virtual void ArrangeControls() {}
    virtual void LanguageChanged() {}
    virtual void HandlePostedEvent(int event) { (void)event; }
    virtual void ShowCompileState();                // frame pen: green, silver or red
    virtual void HideCompileState();                // frame pen: FrameColor
    virtual int GetBackgroundColor() const { return BackgroundColor; }
    virtual void SetBackgroundColor(int color) { BackgroundColor = color; }
    virtual int GetFrameColor() const { return FrameColor; }
    virtual void SetFrameColor(int color);
    virtual void SetInitialValue(double value);
    // Copies the values a reader thread wrote into the Shown* fields; runs under the router lock.
    virtual void LatchDisplay();
    // Hidden in run mode: the widget base shows or hides itself.
    virtual void SetHiddenVisibility(bool visible) { (void)visible; }
    // Lookup tables: load the table and report whether it is usable, and their formula function.
    virtual bool PrepareLUT() { return false; }
    virtual TDynaFunctionDefins *LookupDefinition() { return nullptr; }

    // Name and source with their limits (32 and 255 characters).
    void SetDenom(const QString &name);
    void SetSource(const QString &source);
    // Takes the router lock, latches and redraws: for main-thread code that changed Value.
    void LatchAndUpdate();
    // The lock that guards Value, Text, IsNumeric and Changed: the router's, or a stand-in when
    // no router exists.
    static std::mutex &ValueLock();

    int TypeCode = 0;
    TFLSet *FileSet = nullptr;      // the class's project-file section
    QString Denom;                  // name as shown and saved
    QString Source;                 // input formula or output channel
    QString TypeName;               // short class name for the trace
    int FrameWidth = 6;
    int FrameColor = 0xC0C0C0;      // normal pen colour of the frame
    int PenColor = 0xC0C0C0;        // pen colour shown now (compile state or FrameColor)
    int BackgroundColor = 0xFFFFFF;
    int Mode = 0;                   // 0 none, 1 formula, 2 text from one channel, 3 output, 4 formula + text
    bool InDisplayList = false;
    bool IsSubElement = false;
    bool RegistersReaders = true;
    bool HideInRun = false;
    bool NeedsConnectEvents = false;
    double InitialValue = 0;
    bool FormulaOk = false;
    bool SourceEmpty = false;
    QString FormulaMessage;         // lexer or parser message of the last failed compilation
    int OutputChannel = 0;
    bool TextBlocked = false;
    TIntList Channels;              // channels read by the source, in order, duplicates kept
    TTokenList Tokens;              // owned tokens of the source
    TCodeList Code;                 // postfix code
    TProgram Program;               // the same code fused for fast evaluation

    double Value = 0;               // guarded by the router lock
    QString Text;                   // guarded by the router lock
    bool IsNumeric = false;         // guarded by the router lock
    bool Changed = false;           // guarded by the router lock

    double ShownValue = 0;          // main thread
    QString ShownText;              // main thread
    bool ShownIsNumeric = false;    // main thread

    // Class-wide operations over all instruments of all sheets.
    static void SetHost(TSheetHost *host);
    static TSheetHost *Host();
    static void ForEach(const std::function<void(TNKElementData *)> &fn);
    static void RebuildDisplayList();
    static const std::vector<TNKElementData *> &DisplayList();
    static void UpdateAllDisplays();
    static void NotifyConnected();
    static void NotifyDisconnected();
    static void ShowCompileStates(bool optionOn, bool editMode);
    static void HideCompileStates();
    static bool CompileStatesShown();
    static void SetHiddenVisible(bool visible);
};

// An instrument part owned by another instrument (a chart curve, the output half of an I/O
// instrument): it forwards what arrives to its owner.
class TAttachedNKElement : public TNKElementData {
public:
    TAttachedNKElement() { IsSubElement = true; }
    void ReceiveValue(double value) override;
    void ReceiveText(const QString &text) override;

    std::function<void(TAttachedNKElement *)> OnNewValue;   // under the router lock
    std::function<void(TAttachedNKElement *)> OnNewText;    // under the router lock
};
