#pragma once
// Plain panel with a two-tone frame: a grey outer line and a white line inside it, as the back
// bar under a sub-listing.

#include <QImage>
#include <QWidget>

class TFramePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameColor = 0xB3ADAB;

    explicit TFramePanel(QWidget *parent = nullptr);

    // Fill colour, $BBGGRR.
    void SetColor(int bgr);
    int Color() const { return FColor; }

    // The panel's picture at w x h.
    static QImage Render(int w, int h, int fillBgr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int FColor = 0xF0F0F0;
};
