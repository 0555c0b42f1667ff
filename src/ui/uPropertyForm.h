#pragma once
// The borderless form inside the main window's PanelProperties that hosts the panels of every
// listing and sub-listing, one of them visible at a time.

#include <QWidget>

#include <functional>

class TPropertyForm : public QWidget {
    Q_OBJECT
public:
    // Fills host (the main window's PanelProperties), which starts hidden; host may be null in
    // tests, then the form is a window of its own.
    explicit TPropertyForm(QWidget *host);
    ~TPropertyForm() override;

    static TPropertyForm *Instance();
    // Moves the form into another host (a new main window's panel) or, with nullptr, out of it:
    // the listings live as long as the process, longer than any one window.
    void SetHost(QWidget *host);
    QWidget *Host() const { return FHost; }
    // The panel that is shown and hidden: the host, or the form itself without one.
    QWidget *PanelWidget();

    // Bottom of the ribbon pages in the host's parent, read whenever the panel is placed: the
    // panel fills the space below it.
    void SetRibbonBottom(std::function<int()> ribbonBottom)
    {
        FRibbonBottom = std::move(ribbonBottom);
    }
    int RibbonBottom() const { return FRibbonBottom ? FRibbonBottom() : 0; }

    // Lays out listing panels, sub-listing panels and the back bar for the form's size.
    void Arrange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *FHost = nullptr;
    std::function<int()> FRibbonBottom;
};

class TEEListing;

// The listing of the sheet background; its target is a TSheet (the active one when shown from
// the ribbon). Built at start-up like the instrument listings, re-captioned on a language change.
void InitBackgroundListing();
TEEListing *BackgroundListing();
