#pragma once
// The router: owns the 1000 channels, interprets complete frames from every source, hands outgoing
// frames to the ports, starts and stops run-time communication and drives the two main-thread
// timers that refresh instruments and the terminal and console views.

#include "uLists.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

class TNKPort;
class TNKElementData;

// One channel. Value and Text are independent: an "F" frame sets only the number, "S" only the text.
class TKanal {
public:
    double Value = 0;     // guarded by the router lock
    QString Text;         // guarded by the router lock
    TPtrList Readers;     // instruments whose input formula reads this channel, in registration order
    TPtrList Writers;     // instruments that send on this channel
};

// Look of a connection state in the main window.
struct TStatusLook {
    int State;            // 0 disconnected, 1 connecting, 2 connected
    int Color;            // $BBGGRR
    const char *Key;      // resource key of the status text
    const char *Text;     // built-in (German) text
    bool LightVisible;    // activity light shown
};
TStatusLook StatusLook(int state);

// What the router needs of the screen. The main window implements it; every operation has a
// harmless default so that the core runs without any window. Operations marked "any thread" are
// called from reader threads and must be thread-safe.
class TRouterView {
public:
    virtual ~TRouterView() = default;
    virtual void ShowStatus(const TStatusLook &look) { (void)look; }
    virtual void SetActivityLight(int color) { (void)color; }
    virtual void ShowInterfacePage() {}           // the ribbon page with the interface settings
    virtual void CommunicationStarted() {}        // terminal view and console (log file opens)
    virtual void CommunicationStopped() {}
    virtual void ViewTick() {}                    // terminal and console take what arrived
    virtual bool ConsoleActive() { return false; }                    // any thread
    virtual void ConsoleText(const QString &text) { (void)text; }     // any thread
    // Terminal view, fed by the reader of the terminal port (the port with ShowInTerminal): every
    // byte received, and every complete frame with whether it reached an instrument. Any thread.
    virtual void TerminalChars(const char *data, size_t size) { (void)data, (void)size; }
    virtual void TerminalFrame(std::string_view frame, bool delivered) { (void)frame, (void)delivered; }
};

class TTerminal : public QObject {
    Q_OBJECT
public:
    TTerminal();
    ~TTerminal() override;

    // The one router of the application (the most recently created one).
    static TTerminal *Instance();

    // Interprets one frame under the lock. Port may be null (simulated reception: no filter).
    bool ProcessCommand(std::string_view frame, TNKPort *port, bool notify);
    bool ProcessCommand(const QByteArray &frame, TNKPort *port, bool notify)
    {
        return ProcessCommand(std::string_view(frame.constData(), size_t(frame.size())), port,
                              notify);
    }

    bool SendLocked(int channel, const QByteArray &frame);
    bool Send(int channel, const QByteArray &frame);   // only from inside frame processing
    void RecalcLocked(TNKElementData *instrument);
    void ResetValues();

    void Connect();
    void Disconnect();
    bool IsConnected() const { return Connected.load(); }

    void AddReader(int channel, TNKElementData *instrument);
    void AddWriter(int channel, TNKElementData *instrument);
    void ClearReaders();
    void ClearWriters();
    // Takes an instrument out of every reader and writer list (it is being destroyed).
    void Forget(TNKElementData *instrument);

    void ShowStatus(int state);
    void SetView(TRouterView *view) { View = view ? view : &NoView; }
    // The screen side; set once at start-up, so reader threads may call it without a lock.
    TRouterView &GetView() { return *View; }
    TRouterView *GetView() const { return View; }

    // Reads and writes of channel values from the main thread take this lock too.
    std::mutex &GetLock() { return Lock; }
    TKanal &Channel(int index) { return *Channels[size_t(index)]; }
    const double *ValueAddress(int index) const { return &Channels[size_t(index)]->Value; }

    QTimer &GetDisplayTimer() { return DisplayTimer; }
    QTimer &GetViewTimer() { return ViewTimer; }
    bool GetBlinkOn() const { return BlinkOn; }

    void DisplayTimerTick();
    void ViewTimerTick();

private:
    void StopSequence();

    std::array<std::unique_ptr<TKanal>, 1000> Channels;
    std::mutex Lock;            // guards channel values and texts, formula evaluation, instrument values
    std::atomic<bool> Connected{false};   // written by the main thread, read by senders
    bool BlinkOn = false;
    QTimer DisplayTimer;        // 400 ms: changed instruments are redrawn
    QTimer ViewTimer;           // 100 ms: terminal and console views, lost ports
    TRouterView NoView;
    TRouterView *View = &NoView;
};

// Address of a channel's number in the current router (or of a constant 0 when none exists);
// compiled formulas read channels through it.
const double *ChannelValueAddress(int channel);
