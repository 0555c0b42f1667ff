/*
 * Implements the router. The constructor registers a global instance pointer. ProcessCommand
 * interprets each frame from any source under Lock, stores the number or text in its channel and,
 * when notify is set, recalculates or feeds that channel's reader instruments. Connect opens all
 * ports, then starts their reader threads and the two timers. A failed connect, Disconnect or a
 * lost port goes through StopSequence, which stops the timers after one last tick each.
 */
#include "uTerminal.h"

#include "UCalculate.h"
#include "uFrame.h"
#include "uNKElementData.h"
#include "uNumberText.h"
#include "uPorts.h"
#include "uTrace.h"

#include <QCoreApplication>

namespace {
TTerminal *gInstance = nullptr;
// Its address stands in when no router exists or the channel is out of range, so formulas then
// read 0.
const double gZero = 0;
} // namespace

TStatusLook StatusLook(int state)
{
    switch (state) {
    case 1: return {1, 0x00FFFF, "uterminal.sterconnecting", "Verbinden...", false};
    case 2: return {2, 0x00FF00, "uterminal.sterconnec", "Verbunden", true};
    default: return {0, 0xC0C0C0, "uterminal.sterdiscon", "Getrennt", false};
    }
}

const double *ChannelValueAddress(int channel)
{
    if (!gInstance || channel < 0 || channel >= ChannelCount)
        return &gZero;
    return gInstance->ValueAddress(channel);
}

TTerminal::TTerminal()
{
    for (auto &c : Channels)
        c = std::make_unique<TKanal>();
    DisplayTimer.setInterval(400);
    ViewTimer.setInterval(100);
    connect(&DisplayTimer, &QTimer::timeout, this, &TTerminal::DisplayTimerTick);
    connect(&ViewTimer, &QTimer::timeout, this, &TTerminal::ViewTimerTick);
    // The most recently constructed router becomes the instance; the destructor clears the pointer
    // only while it still points to this one.
    gInstance = this;
}

TTerminal::~TTerminal()
{
    DisplayTimer.stop();
    ViewTimer.stop();
    if (gInstance == this)
        gInstance = nullptr;
}

TTerminal *TTerminal::Instance() { return gInstance; }

bool TTerminal::ProcessCommand(std::string_view f, TNKPort *port, bool notify)
{
    std::lock_guard<std::mutex> guard(Lock);
    const size_t len = f.size();
    if (len < 3 || f[0] != '#' || f[len - 1] != ';')
        return false;
    size_t digits = 0;
    // The type letter must sit at position 2, 3 or 4, giving 1 to 3 channel digits, and the first
    // 'F' or 'S' found wins. "#12F3,5;" gives digits 2, channel 12 and payload "3,5".
    for (size_t pos = 2; pos <= 4; ++pos) {
        if (pos < len && (f[pos] == 'F' || f[pos] == 'S')) {
            digits = pos - 1;
            break;
        }
    }
    if (digits == 0)
        return false;
    int channel = 0;
    for (size_t i = 1; i <= digits; ++i) {
        const char c = f[i];
        // Every position before the letter must be a digit, so "#AF1;" fails. With at most three
        // digits, the channel always indexes Channels in range.
        if (c < '0' || c > '9')
            return false;
        channel = channel * 10 + (c - '0');
    }
    if (port && !port->Admits(channel))
        return false;
    const char type = f[digits + 1];
    const std::string_view payload = f.substr(digits + 2, len - digits - 3);

    // Channel 0 goes to the console, with the text taken from the type letter up to, but not
    // including, the ';': "#0Shello;" passes "Shello". The result reports console activity, not
    // delivery to instruments.
    if (channel == 0) {
        const std::string_view text = f.substr(digits + 1, len - digits - 2);
        View->ConsoleText(QString::fromUtf8(text.data(), qsizetype(text.size())));
        return View->ConsoleActive();
    }
    TKanal &k = *Channels[size_t(channel)];
    if (type == 'F') {
        double value = 0;
        if (!StrToFloatCheck(payload, value))
            return false;
        // The value is stored even without notify, so the next recalculation sees it. The result
        // reports only whether readers were notified.
        k.Value = value;
        if (!notify)
            return false;
        // Readers are recalculated in registration order while Lock is still held.
        for (int i = 0; i < k.Readers.Count; ++i)
            TDynaFunctionManager::Calculate(k.Readers.Items[size_t(i)]);
        return k.Readers.Count > 0;
    }
    // Every frame that is not 'F' here carries 'S'. Its payload is decoded as UTF-8 and replaces
    // the channel text.
    k.Text = QString::fromUtf8(payload.data(), qsizetype(payload.size()));
    if (!notify)
        return false;
    for (int i = 0; i < k.Readers.Count; ++i)
        TDynaFunctionManager::DeliverText(k.Readers.Items[size_t(i)]);
    return k.Readers.Count > 0;
}

bool TTerminal::SendLocked(int channel, const QByteArray &frame)
{
    std::lock_guard<std::mutex> guard(Lock);
    return Send(channel, frame);
}

bool TTerminal::Send(int channel, const QByteArray &frame)
{
    // Fails while disconnected; otherwise succeeds only when at least one port admits the channel.
    if (!Connected.load())
        return false;
    return TNKPort::SendAll(channel, frame);
}

void TTerminal::RecalcLocked(TNKElementData *instrument)
{
    std::lock_guard<std::mutex> guard(Lock);
    TDynaFunctionManager::Calculate(instrument);
}

void TTerminal::ResetValues()
{
    std::lock_guard<std::mutex> guard(Lock);
    for (auto &c : Channels)
        c->Value = 0;
}

void TTerminal::Connect()
{
    if (Connected.load())
        return;
    TNKElementData::HideCompileStates();
    ShowStatus(1);
    // Pumps events so the "connecting" status is painted before ConnectAll, which may block while
    // devices open.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    const bool ok = TNKPort::ConnectAll();
    // Connected is set before the reader threads start, so frames they process can already send.
    Connected.store(ok);
    if (ok) {
        TNKPort::HideAllStates();
        View->CommunicationStarted();
        TNKPort::StartAll();
        TNKElementData::NotifyConnected();
        DisplayTimer.start();
        ViewTimer.start();
        ShowStatus(2);
    } else {
        // StopSequence also runs after a failed connect, resetting the views and timers. The
        // interface page is then shown so the ports' state lights are visible.
        StopSequence();
        ShowStatus(0);
        View->ShowInterfacePage();
    }
}

void TTerminal::Disconnect()
{
    if (!Connected.load())
        return;
    // Ports close before Connected is cleared and the views stop.
    TNKPort::DisconnectAll();
    Connected.store(false);
    StopSequence();
    ShowStatus(0);
}

void TTerminal::StopSequence()
{
    View->CommunicationStopped();
    DisplayTimer.stop();
    // Each timer's tick runs once more after it stops, so displays and views take the last values
    // before instruments are told of the disconnect.
    DisplayTimerTick();
    ViewTimer.stop();
    ViewTimerTick();
    TNKElementData::NotifyDisconnected();
}

void TTerminal::DisplayTimerTick()
{
    TNKElementData::UpdateAllDisplays();
    BlinkOn = !BlinkOn;
    View->SetActivityLight(BlinkOn ? 0xFFFFFF : 0x000000);
}

void TTerminal::ViewTimerTick()
{
    View->ViewTick();
    // A lost port triggers a full Disconnect, whose StopSequence also stops this timer.
    if (TNKPort::AnyConnectionLost())
        Disconnect();
}

// Duplicates are ignored, so an instrument is calculated only once per frame on a channel; no lock
// is taken here.
void TTerminal::AddReader(int channel, TNKElementData *instrument)
{
    TPtrList &l = Channels[size_t(channel)]->Readers;
    if (!l.Contains(instrument))
        l.Add(instrument);
}

void TTerminal::AddWriter(int channel, TNKElementData *instrument)
{
    TPtrList &l = Channels[size_t(channel)]->Writers;
    if (!l.Contains(instrument))
        l.Add(instrument);
}

void TTerminal::ClearReaders()
{
    std::lock_guard<std::mutex> guard(Lock);
    for (auto &c : Channels)
        c->Readers.Clear();
}

void TTerminal::ClearWriters()
{
    std::lock_guard<std::mutex> guard(Lock);
    for (auto &c : Channels)
        c->Writers.Clear();
}

// Runs under Lock, so no frame being processed can reach the instrument while it is taken out of
// the lists.
void TTerminal::Forget(TNKElementData *instrument)
{
    std::lock_guard<std::mutex> guard(Lock);
    for (auto &c : Channels) {
        c->Readers.Remove(instrument);
        c->Writers.Remove(instrument);
    }
}

void TTerminal::ShowStatus(int state) { View->ShowStatus(StatusLook(state)); }
