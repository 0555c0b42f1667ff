#pragma once
// Edit mode: the user arranges the instruments of the active sheet. Instruments are live
// controls, so each sheet carries an edit panel that covers it while edit mode is on, with a
// picture of every instrument on it. Pressing, dragging and the keys act on the pictures; the
// instruments follow when a move is finished. Selection frames are rings around the pictures.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class TNKElement;
class TSheet;
class TRunSheet;
class TEditComp;

// Covers its sheet's scrolled surface in edit mode and paints the sheet's edit background.
class TEditPanel : public QWidget {
    Q_OBJECT
public:
    explicit TEditPanel(TSheet *sheet);
    ~TEditPanel() override;

    TSheet *Sheet() const { return FSheet; }
    const std::vector<TEditComp *> &Pictures() const { return FPictures; }
    // Puts every picture on its instrument's bounds and draws it anew.
    void RefreshPictures();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TEditComp;
    TSheet *FSheet;
    std::vector<TEditComp *> FPictures;
};

// The picture of one instrument on its sheet's edit panel.
class TEditComp : public QWidget {
    Q_OBJECT
public:
    TEditComp(TEditPanel *panel, TNKElement *instrument);
    ~TEditComp() override;

    TNKElement *Instrument() const { return FInstrument; }
    TEditPanel *Panel() const { return FPanel; }
    // Takes the instrument's bounds and draws its picture again on the next paint.
    void Refresh();
    // Marks the picture stale; it is drawn anew on the next paint.
    void Invalidate();
    const QPixmap &Picture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TEditPanel *FPanel;
    TNKElement *FInstrument;
    QPixmap FPicture;
    bool FStale = true;
};

// A ring of 3 pixels in the selection colour around a selected picture; its inside lets the
// picture show and lets the mouse through.
class TSelectionFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 3;
    static constexpr int Color = 0xCFC45A;   // blue in the high byte
    explicit TSelectionFrame(TEditComp *picture);
    // Around the picture, shown and shaped anew.
    void Fit();
    TEditComp *Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TEditComp *FPicture;
};

// The application-wide edit state and its operations.
class TEditor {
public:
    static constexpr int MaxSelection = 100;
    static constexpr int MoveThreshold = 5;
    static constexpr int Grid = 10;

    static bool EditMode() { return FEditMode; }
    static void SetEditMode(bool on);

    // The run sheet carries the two context menus; their actions are wired here.
    static void SetRunSheet(TRunSheet *runSheet);
    // Hides the channel table; set by the main window.
    static inline std::function<void()> HideChannelTable;
    // Called after the selection changed (the delete button follows it).
    static inline std::function<void()> OnSelectionChanged;

    static const std::vector<TEditComp *> &Selection() { return FSelection; }
    static bool IsSelected(const TNKElement *instrument);
    static void Select(TEditComp *picture);
    static void SelectInstrument(TNKElement *instrument);
    static void ClearSelection();
    static void DeleteSelection();
    static void Copy();
    static TNKElement *Paste();
    static void ToFront(TEditComp *picture);
    static void ToBack(TEditComp *picture);
    static TEditComp *ContextTarget() { return FContextTarget.data(); }
    // True when edit mode takes this key before anyone else; KeyDown then handles it.
    static bool WantsKey(int key, Qt::KeyboardModifiers modifiers);
    static bool KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Mouse rules; positions in the coordinates of the pressed widget.
    static void PressOnEmpty(TEditPanel *panel, Qt::MouseButton button);
    static void ReleaseOnEmpty(Qt::MouseButton button, const QPoint &globalPos);
    static void PressOnInstrument(TEditComp *picture, Qt::MouseButton button,
                                  Qt::KeyboardModifiers modifiers, const QPoint &pos);
    static void DragMove(QWidget *source, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    static void ReleaseOnInstrument(TEditComp *picture, const QPoint &globalPos);

    // New place of a picture dragged by (dx, dy) from its instrument's place; with the grid,
    // snapped down to multiples of 10 from that instrument's own start.
    static QPoint DragTarget(QPoint start, int dx, int dy, bool grid);
    // Left of a picture after the left or right arrow key (top likewise for up and down).
    static int StepBack(int v);
    static int StepForward(int v);

    // Keeps the selection frames above every picture.
    static void RaiseFrames();
    // Puts the frame of a selected picture around it again.
    static void FitFrame(TEditComp *picture);
    // Internal: a picture going away leaves the selection.
    static void Forget(TEditComp *picture);

private:
    static void FocusActiveSheet();
    static void HidePanels();
    static void SelectionChanged();

    static inline bool FEditMode = false;
    static inline std::vector<TEditComp *> FSelection;
    static inline std::vector<TSelectionFrame *> FFrames;
    static inline bool FLeftDown = false;
    static inline bool FRightDown = false;
    static inline bool FMoved = false;
    static inline bool FDragCursor = false;
    static inline QPoint FPressPos;
    static inline QPoint FPressPicturePos;
    static inline QPointer<TEditComp> FContextTarget;
    static inline QPointer<TRunSheet> FRunSheet;
};
