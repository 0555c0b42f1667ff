#pragma once
// Hands the sheet switch asked for by the formula function sheet() to the main thread. Only an
// atomic crosses the threads: the request travels as a queued call without arguments, so that
// requests from a fast stream of frames collapse into one switch.

#include <QObject>

#include <atomic>

class TSheetRelay : public QObject {
    Q_OBJECT
public:
    // Asks for sheet n (1-based) from any thread.
    static void Request(int n);

public slots:
    void ShowPending();     // main thread

private:
    TSheetRelay() = default;
    static TSheetRelay &Instance();

    std::atomic<int> Pending{0};   // the sheet asked for last; 0 once the main thread took it
};
