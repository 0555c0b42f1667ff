#pragma once
// The run sheet: the window in the work area that hosts the instrument sheets and the sheet tab
// strip, receives the events that reader threads post (send animation, instrument events) and
// carries the two context menus of edit mode.

#include <QWidget>

class QMenu;
class QAction;
class TSheet;

class TRunSheet : public QWidget {
    Q_OBJECT
public:
    explicit TRunSheet(QWidget *parent);
    ~TRunSheet() override;

    void SetColor(int bgr);
    int Color() const { return FColor; }
    // Height of the sheet tab strip at the bottom edge.
    static constexpr int TabStripHeight = 21;
    QRect SheetArea() const;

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
};
