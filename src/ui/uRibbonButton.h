#pragma once
// Gradient button with picture and caption for the ribbon pages, the back bar of sub-listings
// and the small buttons in property rows. Operable from the keyboard: Enter clicks, and while
// Enter is held the button shows its pressed colours.

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class TRibbonButton : public QWidget {
    Q_OBJECT
public:
    // Colours are $BBGGRR.
    struct TColorSet {
        int Top;
        int Bottom;
        int Border;
    };
    static constexpr TColorSet NormalColors{0xEEEEEE, 0xE2E2E2, 0xB4B4B4};
    static constexpr TColorSet HoverColors{0xFEF1E0, 0xFEEFDA, 0xD0A886};
    static constexpr TColorSet PressedColors{0xFDE2BD, 0xFDDCB0, 0xD0A886};
    static constexpr int FocusColor = 0xD99D00;

    explicit TRibbonButton(QWidget *parent = nullptr);

    // Drawn unscaled; pixels of the Alpha colour are left out.
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return FPicture; }
    void SetAlpha(int bgr);
    int Alpha() const { return FAlpha; }
    void SetCaption(const QString &caption);
    const QString &Caption() const { return FCaption; }

    // Layout, read at every repaint. With AlignHorz the picture sits at (PicLeft, PicTop) and the
    // caption at TextLeft, vertically centred; without it both are centred horizontally, the
    // picture at PicTop and the caption at TextTop.
    int TextLeft = 30;
    int TextTop = 30;
    int PicLeft = 1;
    int PicTop = 1;
    bool AlignHorz = true;

    // Takes the focus, then emits clicked(); the mouse and the Enter key come here.
    void Click();

    // Current state, as painted.
    int CurrentTop() const { return FCurrent.Top; }
    int CurrentBottom() const { return FCurrent.Bottom; }
    int CurrentBorder() const { return FCurrent.Border; }
    bool KeyPressed() const { return FKeyPressed; }
    bool MousePressed() const { return FMousePressed; }
    bool MouseOver() const { return FMouseOver; }

    // Colour of each row 0..height-1 of the background gradient from top to bottom; -1 for the
    // rows the gradient leaves to the border.
    static std::vector<int> GradientRows(int top, int bottom, int height);
    // Paints the whole button at w x h; the widget copies this image to the screen.
    QImage Render(int w, int h) const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void MouseEntered();
    void MouseLeft();

    QImage FPicture;
    int FAlpha = 0xC0C0C0;
    QString FCaption;
    TColorSet FCurrent = NormalColors;
    bool FMousePressed = false;
    bool FMouseOver = false;
    bool FKeyPressed = false; // Enter held while focused
    bool FLeftDown = false;   // a left press that may end in a click
};
