#pragma once
// Small square picture button of the file bar and the full-window bars: a panel whose colour
// follows the mouse, with the picture stretched over all but a one-pixel margin.

#include <QImage>
#include <QWidget>

// A copy of picture in which every pixel of colour keyBgr ($BBGGRR) is fully transparent.
QImage ColorKeyed(const QImage &picture, int keyBgr);

class TIconButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int HoverColor = 0xFBEDD2;
    static constexpr int PressColor = 0xFAE7C2;

    explicit TIconButton(QWidget *parent = nullptr);

    // The stretched copy is made when the size changes (the owner sets the picture before the
    // button is first shown); assigning a picture to a visible button shows it after the next
    // resize.
    void SetPicture(const QImage &picture);
    void SetPicture(const QPixmap &picture);
    const QImage &Picture() const { return FPicture; }
    // Pixels of this colour ($BBGGRR) in the picture are not drawn.
    void SetAlpha(int bgr);
    int Alpha() const { return FAlpha; }
    // Background colour ($BBGGRR); the hover and press colours replace it temporarily.
    void SetColor(int bgr);
    int Color() const { return FColor; }
    bool Lowered() const { return FLowered; }

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void MouseEntered();
    void MouseLeft();

    QImage FPicture;
    int FAlpha = 0xC0C0C0;
    QImage FBuffer;              // picture stretched to the inner area, colour key applied
    int FColor = 0xF0F0F0;       // current background colour
    int FNormalColor = 0xF0F0F0; // colour before the mouse came over
    int FColorBeforePress = 0xF0F0F0;
    bool FLowered = false; // sunken frame while a mouse button is down
    bool FMouseOver = false;
    bool FLeftDown = false; // a left press that may end in a click
};
