#pragma once
// Base of the interface kinds (serial, UDP, URL) and the class-wide list through which the router
// connects, starts, watches, feeds and disconnects all configured ports as one group.

#include "uFLObject.h"
#include "uFileLoader.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// What a port shows of itself in the interface sheet: its settings box. The sheet implements it.
class TPortBoxView {
public:
    virtual ~TPortBoxView() = default;
    // State light: visible or not, its colour ($BBGGRR) and, after a failure, why.
    virtual void ShowStateLight(bool visible, int color, const QString &why) = 0;
};

class TNKPort : public TFLObject {
public:
    TNKPort();                 // appends the port to the port list
    virtual ~TNKPort();        // removes it again
    TNKPort(const TNKPort &) = delete;
    TNKPort &operator=(const TNKPort &) = delete;

    // Kinds open their device first and then call this base, which shows the state light.
    virtual void Connect();
    virtual void Disconnect() = 0;
    virtual void Start() = 0;                     // start the reader thread
    virtual bool ConnectionLost() { return false; }
    virtual void WriteFrame(const QByteArray &frame) = 0;
    virtual QString Description() const { return {}; }

    // State light of the port's settings box; shown through Box when the sheet set one.
    virtual void ShowStateLight(bool visible, int color)
    {
        if (Box)
            Box->ShowStateLight(visible, color, IsConnected ? QString() : LastError);
    }

    // The channel filter applies to both directions; broadcast channels always pass.
    bool Admits(int channel) const
    {
        return channel < 50 || !FilterActive || (channel >= FilterMin && channel <= FilterMax);
    }

    std::atomic<bool> IsConnected{false};   // device or socket open; written by the main thread
    std::atomic<bool> ShowInTerminal{false};   // this port feeds the terminal view; read by readers
    bool FilterActive = false;
    int FilterMin = 50;
    int FilterMax = 999;
    TFLSet *FileSet = nullptr;     // the kind's project-file section
    TPortBoxView *Box = nullptr;   // settings box in the interface sheet, owned by the sheet
    QString LastError;             // why the last Connect failed, empty after a success

    // The two keys every port section ends with.
    template <class T> static void DeclareFilterKeys(TFLBuilder<T> &section)
    {
        section.Bool(QStringLiteral("filterActive"), &TNKPort::FilterActive)
            .IntXY(QStringLiteral("filterBounds"), &TNKPort::FilterMin, &TNKPort::FilterMax);
    }
    // Runs after the port list changed (a port created or destroyed, FreeAll), so that the
    // interface sheet can rebuild its list; main thread.
    static inline std::function<void()> OnListChanged;

    // Class-wide operations; the list changes only on the main thread while disconnected.
    static const std::vector<TNKPort *> &Ports();
    static bool ConnectAll();      // true when every port connected (vacuously with none)
    static void DisconnectAll();
    static void StartAll();
    static bool AnyConnectionLost();
    static bool SendAll(int channel, const QByteArray &frame);
    static void SelectTerminalPort(int number);   // 1-based; 0 selects none
    static void HideAllStates();
    // Opens and closes every port once, so that the state lights show which ports can be opened.
    // Only while the router is disconnected and no test runs.
    static void TestConnections();
    static bool TestRunning();
    static void FreeAll();                        // destroys every port, last to first
};
