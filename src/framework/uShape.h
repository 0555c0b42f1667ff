#pragma once
// A plain painted rectangle: brush fill and a pen band drawn inside the bounds with square
// (mitred) corners. Instrument frames, the send-animation bar, edit-field frames and the status
// lamp are made of it.

#include <QWidget>

class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);

    int BrushColor() const { return FBrush; }
    void SetBrushColor(int bgr);
    int PenColor() const { return FPen; }
    void SetPenColor(int bgr);
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int width);
    // A clear pen draws no outline at all.
    void SetPenClear(bool clear);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int FBrush = 0xFFFFFF;
    int FPen = 0x000000;
    int FPenWidth = 1;
    bool FPenClear = false;
};
