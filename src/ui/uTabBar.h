#pragma once
// The row of mode tabs above the ribbon pages. Owner-drawn so that the selected tab can grow by
// two pixels on each side and run without a bottom edge into the page below it.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class TTabBar;

// One tab of a TTabBar; created and laid out only by the bar.
class TTabElement : public QWidget {
    Q_OBJECT
public:
    explicit TTabElement(TTabBar *bar);

    int TabNumber = 0;     // index in the bar
    bool Selected = false; // shows the selected picture
    QString Caption;       // copied from the bar by ArrangeTabs
    // Installed by ArrangeTabs; called on a press of any mouse button.
    std::function<void(TTabElement *)> OnMouseDown;

    // Draws both pictures for the current size, which must be the deselected size.
    void RedrawPictures();
    const QImage &NormalPicture() const { return FNormal; }
    const QImage &SelectedPicture() const { return FSelected; }

    // Grey level of row y in the normal picture of a tab h pixels high; -1 for rows that are
    // white or part of the outline.
    static int RowGrey(int y, int h);
    static QImage DrawNormalPicture(int w, int h, const QString &caption, const QFont &font);
    // Picture for a tab drawn at w x h when deselected; it is (w + 4) x (h + 4).
    static QImage DrawSelectedPicture(int w, int h, const QString &caption, const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage FNormal;
    QImage FSelected;
};

class TTabBar : public QWidget {
    Q_OBJECT
public:
    TTabBar(QWidget *parent, int tabCount);

    std::vector<TTabElement *> Tabs; // children of the bar, one per tab
    std::vector<int> TabWidths;      // set by the owner before ArrangeTabs
    QStringList Captions;            // set by the owner before ArrangeTabs
    std::vector<int> TabLefts;       // computed by ArrangeTabs
    int TabIndex = 0;                // the selected tab
    // Runs after a real change of selection, never when the selection stays.
    std::function<void(TTabBar *)> OnChange;

    int TabCount() const { return int(Tabs.size()); }
    // Lays out and redraws every tab; call again whenever captions or widths change.
    void ArrangeTabs();
    // Ignores the current index and indexes outside 0..TabCount() - 1.
    void SetTabIndex(int index);
    void SetColor(int bgr);
    int Color() const { return FColor; }

    // Left edges with a two-pixel margin before the first tab and a one-pixel gap between tabs.
    static std::vector<int> ComputeTabLefts(const std::vector<int> &widths);
    static QRect NormalTabRect(int left, int width, int barHeight);
    // The selected tab covers the margin around its normal place and the full bar height.
    static QRect SelectedTabRect(int left, int width, int barHeight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RedrawBackground();
    void SelectTab(int i);
    void DeselectTab(int i);
    void TabPressed(TTabElement *tab);

    int FColor = 0xF0F0F0;
    QImage FBackground; // fill and bottom line
};
