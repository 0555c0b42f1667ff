/*
 * Switches the host window between normal, full-window and full-screen views, and FMode records
 * which one is active. Both leave methods end whichever mode is current. Full screen also saves
 * the window's maximised state and bounds, and restores them when it ends.
 */
#include "uViewMode.h"

#include "uAppHost.h"

#include <QScreen>
#include <QWidget>

void TViewMode::FullWindow()
{
    if (FMode != 0)
        return;
    FMode = 1;
    FHost.ShowViewBars(1);
}

void TViewMode::FullScreen()
{
    if (FMode != 0)
        return;
    FMode = 2;
    FHost.ShowViewBars(2);
    QWidget *w = FHost.Window();
    FWasMaximized = w->isMaximized();
    FSavedBounds = w->geometry();
    // In Qt, changing the window flags hides a shown window, so the show() below brings it back,
    // now without a frame.
    w->setWindowFlag(Qt::FramelessWindowHint, true);
    QScreen *screen = w->screen();
    if (screen)
        w->setGeometry(screen->geometry());
    w->show();
}

void TViewMode::LeaveFullWindow() { Leave(); }

void TViewMode::LeaveFullScreen() { Leave(); }

void TViewMode::Leave()
{
    if (FMode == 0)
        return;
    const int was = FMode;
    FMode = 0;
    FHost.ShowViewBars(0);
    // Full window only hid the ribbon, so there is no geometry to restore.
    if (was != 2)
        return;
    QWidget *w = FHost.Window();
    w->setWindowFlag(Qt::FramelessWindowHint, false);
    if (FWasMaximized) {
        w->showMaximized();
    } else {
        w->setGeometry(FSavedBounds);
        w->show();
    }
}
