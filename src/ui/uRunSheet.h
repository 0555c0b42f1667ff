#pragma once
// The run sheet: the window in the work area that hosts the instrument sheets and the sheet tab
// bar at its bottom edge, receives the events that reader threads post (send animation, instrument events) and
// carries the two context menus of edit mode.

#include <QWidget>

class QMenu;
class QAction;
class TSheet;
class TTabLeiste;

class TRunSheet : public QWidget {
    Q_OBJECT
public:
    explicit TRunSheet(QWidget *parent);
    ~TRunSheet() override;

    void SetColor(int bgr);
    int Color() const { return FColor; }
    // Room kept free for the sheet tab bar at the bottom edge; the bar itself is one pixel lower.
    static constexpr int TabStripHeight = 21;
    static constexpr int TabBarHeight = 20;
    QRect SheetArea() const;
    QRect TabBarArea() const;
    // The bar follows the bottom edge on every resize.
    void SetTabBar(TTabLeiste *bar);
    TTabLeiste *TabBar() const { return FTabBar; }

    QMenu *PopupMenu1 = nullptr;
    QAction *MenuItem_ToFront = nullptr;
    QAction *MenuItem_ToBack = nullptr;
    QAction *MenuItem_Copy = nullptr;
    QAction *MenuItem_Paste = nullptr;
    QAction *MenuItem_Del = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *MenuItem_Paste1 = nullptr;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int FColor = 0xD2EAEC;
    TTabLeiste *FTabBar = nullptr;
};
