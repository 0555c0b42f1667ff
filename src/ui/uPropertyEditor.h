#pragma once
// The property editor: every instrument class and the sheet background build one listing of
// property rows at start-up. A row is bound to the class's accessors, not to an object; the
// listing is shown with one object as target and every row reads from and writes to that target.
//
// Building protocol of a class (its InitListing, run at start-up and on every language change):
//   TPropertyEditor::BeginListing(Listing);          // creates, or starts re-captioning
//   TEEETitel::Add(...); TEEELinie::Add(); ...      // the rows, same calls in the same order
//   TPropertyEditor::AddSubListing(Sub, Listing, Listing, opener, [] { ...rows... });
//   TPropertyEditor::EndListing(Listing);            // hides the panel and stacks the rows
// TSettingsDecl (uSettingsDecl.h) wraps this for classes that also store a file section.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <typeinfo>
#include <vector>

class QScrollArea;
class TEEEintrag;
class TEEListing;
class TEESubListing;
class TFLObject;
class TFramePanel;
class TRibbonButton;

// A getter and a setter of one value, called with whatever object is the current target.
template <class V> struct TEEAccess {
    std::function<V(const TFLObject &)> Get;
    std::function<void(TFLObject &, const V &)> Set;
};

// Application-wide state and operations of the editor; no instance data of its own.
class TPropertyEditor {
public:
    static constexpr int PanelWidth = 400; // of the property form and its host panel
    static constexpr int RowWidth = 380;
    static constexpr int RowHeight = 40;
    static constexpr int PanelColor = 0xF0F0F0;
    static constexpr int BackBarColor = 0xE4E4E4;
    static constexpr int BackBarHeight = 40;

    virtual ~TPropertyEditor() = default;

    // Building protocol, step 1: a new listing (current and build listing, running top 0) when
    // listing is null, otherwise re-captioning of the existing one.
    static void BeginListing(TEEListing *&listing);
    static void BeginRecaption(TEEListing *listing);
    // Step 3 for one second-level listing: creates it (or re-captions it), hands it to the opening
    // row (TEEESubLister or TEEEEingColSub) and adds its rows. Returns the sub-listing.
    static TEESubListing *AddSubListing(TEESubListing *&sub, TEEListing *parent,
                                        TEEListing *backTarget, TEEEintrag *opener,
                                        const std::function<void()> &addRows);
    static void PushListing(TEEListing *listing);
    static void PopListing();
    // Step 4: hides the listing's panel and stacks its rows.
    static void EndListing(TEEListing *listing);

    // The next row for an Add of kind R: a new one on the first run, the next existing one while
    // re-captioning. fresh tells the caller whether to bind the accessors.
    template <class R> static R *TakeRow(bool &fresh)
    {
        fresh = !FRecaption;
        if (fresh) {
            R *row = new R();
            AppendRow(row);
            return row;
        }
        TEEEintrag *next = NextRecaptionRow();
        if (!next || typeid(*next) != typeid(R))
            RecaptionMismatch(typeid(R).name());
        return static_cast<R *>(next);
    }

    // Shows the listing with target as the object it edits; places and shows the host panel.
    static void ShowListing(TEEListing *listing, TFLObject *target);
    // Commits a field being edited, then hides the host panel.
    static void HidePanel();
    // Every row of the current listing (and of a sub-listing on screen) reads its value again.
    static void RefreshValues();
    // Stacks the visible rows of the current listing and its sub-listings; hidden rows take no
    // space.
    static void Relayout();
    static void ShowSubListing(TEESubListing *sub);
    static void BackClicked();

    // Where the host panel goes for a target at targetLeft with targetWidth in a client area of
    // clientWidth x clientHeight whose ribbon ends at ribbonBottom: on the side away from the
    // target, preferring the right.
    static QRect PanelGeometry(int targetLeft, int targetWidth, int clientWidth, int clientHeight,
                               int ribbonBottom);
    // Applies PanelGeometry for the current target to the host panel (also after the main window
    // was resized; the panel keeps its side).
    static void PlacePanel();

    static TFLObject *Target(); // nullptr when the object is gone
    static TEEListing *CurrentListing() { return FCurrent; }
    static TEESubListing *CurrentSubListing() { return FCurrentSub; }
    static TFramePanel *BackBar() { return FBackBar; }
    static TRibbonButton *BackButton() { return FBackButton; }
    static bool Recaptioning() { return FRecaption; }

    // Building state the rows need.
    static TEEListing *BuildListing() { return FBuild; }
    static int &RunningTop() { return FRunningTop; }

    // Forgets the shown listing and target (the form goes, or a test ends).
    static void Reset();

protected:
    static void AppendRow(TEEEintrag *row);
    static TEEEintrag *NextRecaptionRow();
    [[noreturn]] static void RecaptionMismatch(const char *kind);
    static void CreateBackBar();
    // Writes what a field of the current listing (or its sub-listings) is still editing.
    static void CommitEditing();
    static void StackRows(TEEListing *listing);

    static inline TEEListing *FCurrent = nullptr;
    static inline TEEListing *FBuild = nullptr;
    static inline bool FRecaption = false;
    static inline int FRowCounter = 0;
    static inline int FRunningTop = 0;
    static inline TEEListing *FSavedListing = nullptr;
    static inline int FSavedCounter = 0;
    static inline TEEListing *FSavedBuild = nullptr;
    static inline int FSavedTop = 0;
    static inline TFLObject *FTarget = nullptr;
    static inline QPointer<QObject> FTargetGuard; // set when the target is a QObject
    static inline bool FTargetIsObject = false;
    static inline TEESubListing *FCurrentSub = nullptr;
    static inline int FSubTag = 0; // the tag the sub-listing on screen was opened with
    static inline TFramePanel *FBackBar = nullptr;
    static inline TRibbonButton *FBackButton = nullptr;
    static inline bool FPanelLeft = false; // the host panel sits on the left side
};

// The listing of one class, kept for the life of the process.
class TEEListing : public TPropertyEditor {
public:
    TEEListing();
    ~TEEListing() override;
    TEEListing(const TEEListing &) = delete;
    TEEListing &operator=(const TEEListing &) = delete;

    const std::vector<TEEEintrag *> &Rows() const { return FRows; }
    QScrollArea *Panel() const { return FPanel; }
    QWidget *Content() const { return FContent; } // the rows' parent inside the panel
    const std::vector<TEESubListing *> &SubListings() const { return FSubListings; }

    void LoadAll(TFLObject *target); // LoadValue of every row in order

protected:
    struct TSubTag {};
    explicit TEEListing(TSubTag); // the panel of a sub-listing

private:
    friend class TPropertyEditor;
    friend class TEESubListing;
    void MakePanel();

    std::vector<TEEEintrag *> FRows;
    QScrollArea *FPanel = nullptr;
    QWidget *FContent = nullptr;
    std::vector<TEESubListing *> FSubListings; // owned
};

// A second-level listing: lies over its parent's panel above the shared back bar.
class TEESubListing : public TEEListing {
public:
    TEESubListing(TEEListing *parent, TEEListing *backTarget);

    TEEListing *Parent() const { return FParent; }
    TEEListing *BackTarget() const { return FBackTarget; }

private:
    TEEListing *FParent;
    TEEListing *FBackTarget;
};

// Base of all row kinds: a panel 380 x 40 at the running top of the build listing.
class TEEEintrag : public QWidget {
    Q_OBJECT
public:
    TEEEintrag();

    bool Indexed = false; // stands for one numbered sub-item
    int RowIndex = 0;     // that sub-item's number, published as the global current tag
    // Runs after every load with the target, for state that follows the target (for example
    // fields that are read-only in some modes).
    std::function<void(TEEEintrag *, const TFLObject &)> AfterLoad;

    // Reads the value(s) from the target and shows them.
    void LoadValue(TFLObject *target);
    // Writes the value(s) of the widgets to the current target; sender is the widget whose
    // editing finished.
    void StoreValue(QObject *sender);
    // Writes a field whose editing has not been reported yet (the panel is about to close).
    void CommitPending();

    // Rows that open a second-level listing take it here.
    virtual void SetSubListing(TEESubListing *sub) { (void)sub; }
    // The row takes all the height the listing has below its top.
    virtual bool FillsListing() const { return false; }

    // Background of the row, $BBGGRR.
    void SetRowColor(int bgr);

protected:
    virtual void Load(const TFLObject &target) = 0;
    virtual void Store(TFLObject &target, QObject *sender) = 0;

    void PublishTag() const;
    // Edits report their editing as done on Enter or when they lose the focus.
    void WatchEdit(class QLineEdit *edit);
    // Corrects the running top for a row that is not 40 pixels high.
    void SetRowHeight(int height);

private:
    class QLineEdit *FPending = nullptr; // edited since the last store
};
