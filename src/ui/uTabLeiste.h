#pragma once
// The sheet tab bar along the bottom of the run sheet: one tab per sheet, arrows that scroll the
// row when the tabs do not fit, a context menu to add, delete, move and rename sheets. The tab at
// index i always stands for the sheet at index i of the sheet list.

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class TTabLeiste;

// Where the tabs go, computed without any widget so that it can be checked as numbers.
namespace TTabGeometry {
// Preferred tab width from the bar height and the caption's width in bold type.
int PreferredWidth(int barHeight, int boldCaptionWidth);

struct TShown {
    std::vector<int> Lefts;        // left edge of every tab (meaningful for shown tabs)
    std::vector<bool> Visible;     // shown or hidden
    int LastVisible = -1;          // last tab shown in full
};
// Places the tabs from index first on. widths are the widths in use (the active one includes the
// overlap); the active tab starts overlap pixels further left.
TShown ShowFrom(const std::vector<int> &widths, int active, int overlap, int first, int barWidth,
                int leftArrow, int dummy, int rightArrow);
// First index to show so that tab n is the last one shown; preferred are the widths without the
// active tab's overlap.
int StartIndexFor(const std::vector<int> &preferred, int n, int barWidth, int leftArrow,
                  int dummy, int rightArrow);
// Where a click on the right arrow scrolls to.
int RightScrollStart(const std::vector<int> &preferred, int first, int barWidth, int leftArrow,
                     int dummy, int rightArrow);
} // namespace TTabGeometry

class TTab : public QWidget {
    Q_OBJECT
public:
    explicit TTab(TTabLeiste *bar);

    QString Caption;
    bool Active = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TTabLeiste *FBar;
    Qt::MouseButton FPressButton = Qt::NoButton;
    QPoint FPressPos;
    bool FMoved = false;
};

class TTabArrow : public QWidget {
    Q_OBJECT
public:
    TTabArrow(QWidget *parent, bool right);
    bool Right() const { return FRight; }
    // The picture for the direction and the enabled state, drawn in code.
    static QPixmap Picture(const char *name);
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool FRight;
};

// The gap between the left arrow and the first tab; a click on it brings back a tab hidden on
// the left.
class TTabDummy : public QWidget {
    Q_OBJECT
public:
    explicit TTabDummy(QWidget *parent);
    bool NoneHidden = true;   // no tab is hidden on the left
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TTabLeiste : public QWidget {
    Q_OBJECT
public:
    // Starts with one tab, "Blatt 1", active; no event fires for it.
    explicit TTabLeiste(QWidget *parent);

    static constexpr int ArrowWidth = 21;
    static constexpr int ArrowHeight = 20;
    static constexpr int BarColor = 0xE4E4E4;
    static constexpr int LineColor = 0x808080;
    static constexpr int InactiveColor = 0xC0C0C0;
    // Fill of the active tab, read by every tab bar's tabs when they paint.
    static inline int SharedTabColor = 0xD2EAEC;

    int TabCount() const { return int(Tabs.size()); }
    int ActiveIndex() const { return FActive; }
    int PreviousIndex() const { return FPrevious; }
    int FirstVisible() const { return FFirstVisible; }
    int LastVisible() const { return FLastVisible; }
    int Overlap() const { return FOverlap; }
    int TabColor() const { return FTabColor; }
    bool EditFlag = true;   // the context menu is offered only while set

    void SetActive(int index);
    // Appends a tab captioned "Blatt <count>", fires OnNew, lays out.
    void AddTab();
    void Reset();
    void SetColor(int bgr);
    QString Caption(int index) const;   // "-" outside the tab list
    void SetCaption(int index, const QString &text);
    void LanguageUpdate();

    // Context menu operations on the menu tab.
    void DeleteMenuTab();
    void MoveMenuTabLeft();
    void MoveMenuTabRight();
    void RenameMenuTab();
    void SetMenuTab(TTab *tab) { FMenuTab = tab; }
    TTab *MenuTab() const { return FMenuTab; }

    void ScrollRight();
    void ScrollLeft();
    void DummyClicked();
    void ShowFrom(int first);
    void Layout();
    int PreferredWidth(const TTab *tab) const;

    std::vector<TTab *> Tabs;
    TTabArrow *LeftArrow = nullptr;
    TTabArrow *RightArrow = nullptr;
    TTabDummy *Dummy = nullptr;
    QMenu *ContextMenu = nullptr;
    QAction *MenuNew = nullptr, *MenuDelete = nullptr, *MenuLeft = nullptr, *MenuRight = nullptr,
            *MenuRename = nullptr;
    QLineEdit *RenameField = nullptr;

    std::function<void()> OnChange;               // a new tab became active
    std::function<void()> OnNew;                  // a tab was added
    std::function<void(int)> OnDelete;            // the tab at the index was removed
    std::function<void(int, int)> OnMove;         // two neighbouring tabs were exchanged

    // Called by the tabs.
    void TabPressed();
    void TabClicked(TTab *tab, Qt::MouseButton button, const QPoint &globalPos);
    // Ends a rename: commit copies the field's text into the tab, otherwise it stays.
    void FinishRename(bool commit);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int IndexOf(const TTab *tab) const;
    TTab *NewTab(const QString &caption);
    std::vector<int> PreferredWidths() const;
    int StartIndexFor(int n) const;
    void SwapTabs(int a, int b);

    int FActive = 0;
    int FPrevious = 0;
    int FTabColor = 0xD2EAEC;
    int FOverlap = 10;
    int FFirstVisible = 0;
    int FLastVisible = 0;
    TTab *FMenuTab = nullptr;
    TTab *FRenameTab = nullptr;
};
