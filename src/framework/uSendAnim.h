#pragma once
// The send animation: a short coloured bar that runs along the top edge of an instrument after it
// tried to send a frame. Green: delivered; yellow: not delivered or not connected; red: nothing
// sent because the output channel or the value is invalid.

#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>

class QEvent;
class QWidget;
class TNKElement;
class TShape;

class TAnim : public QObject {
    Q_OBJECT
public:
    enum Kind { KindDelivered = 1, KindNotDelivered = 2, KindInvalid = 3 };

    static constexpr int BarWidth = 40;
    static constexpr int BarHeight = 6;
    static constexpr int BarOffset = 80;     // bar starts this far left of the right edge
    static constexpr int TickInterval = 25;  // ms
    static constexpr int StepCount = 6;
    static constexpr const char *BarName = "sendAnimBar";

    // Starts at once on the main thread: a bar in the target's top right corner.
    static void Create(QWidget *target, int kind);
    // Same with a caller-chosen bar rectangle (thin strips that show a send result).
    static void Create(QWidget *target, int kind, const QRect &bar);
    // From any thread: the run sheet starts the animation on the main thread.
    static void Post(TNKElement *instrument, int kind);
    // The run sheet's handler: starts a posted animation if the instrument still exists and lies
    // on the sheet shown (an empty test counts every sheet as shown), else drops it. True when
    // the event was a send-animation event.
    static bool HandlePosted(QEvent *event,
                             const std::function<bool(TNKElement *)> &isOnShownSheet);

    // Brush colour ($BBGGRR) of a kind; unknown kinds draw red.
    static int KindColor(int kind);
    // Bars of the animations running on a widget (tests, diagnostics).
    static QList<TShape *> RunningBars(const QWidget *target);

private:
    TAnim(TShape *bar);
    void Tick();

    TShape *Bar;        // parent of this animation: both go together, also with the target
    QTimer Ticker;
    int Steps = 0;
    int StepWidth;
};
