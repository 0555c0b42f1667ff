#pragma once
// Normal view, full window (ribbon hidden) and full screen (ribbon hidden, borderless window
// covering its monitor).

#include <QRect>

class TAppHost;

class TViewMode {
public:
    explicit TViewMode(TAppHost &host) : FHost(host) {}

    int Mode() const { return FMode; }   // 0 normal, 1 full window, 2 full screen
    void FullWindow();                   // only from normal
    void FullScreen();                   // only from normal
    void LeaveFullWindow();              // only when not normal
    void LeaveFullScreen();

private:
    void Leave();

    TAppHost &FHost;
    int FMode = 0;
    bool FWasMaximized = false;
    QRect FSavedBounds;
};
