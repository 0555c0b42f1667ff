/*
 * Carries sheet-switch requests from any thread to the main thread. Request stores the sheet
 * number in an atomic and posts a queued call only when no request is pending; ShowPending takes
 * the latest number and shows that sheet through the host. Without an application object, Request
 * shows the sheet directly.
 */
#include "uSheetRelay.h"

#include "uNKElementData.h"

#include <QCoreApplication>
#include <QMetaObject>

TSheetRelay &TSheetRelay::Instance()
{
    // Created once and moved to the application's thread, so queued calls to ShowPending run on
    // the main thread.
    static TSheetRelay *relay = [] {
        auto *r = new TSheetRelay;     // lives as long as the application
        r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return *relay;
}

void TSheetRelay::Request(int n)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        if (TSheetHost *host = TNKElementData::Host())
            host->ShowSheet(n);
        return;
    }
    TSheetRelay &relay = Instance();
    // Only a request finding 0 posts a call; requests 2, 3 and 4 arriving before it runs give one
    // switch, to sheet 4.
    if (relay.Pending.exchange(n) == 0)
        QMetaObject::invokeMethod(&relay, "ShowPending", Qt::QueuedConnection);
}

void TSheetRelay::ShowPending()
{
    const int n = Pending.exchange(0);
    TSheetHost *host = TNKElementData::Host();
    // A zero or negative number, or a missing host, shows nothing.
    if (n > 0 && host)
        host->ShowSheet(n);
}
