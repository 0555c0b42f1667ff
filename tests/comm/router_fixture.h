#pragma once
// Plain stand-ins for what the router talks to: a sheet host with its instruments, a view that
// records what the main window would be told, and a port that records what it is asked to do.

#include "UCalculate.h"
#include "uNKElementData.h"
#include "uPorts.h"
#include "uTerminal.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// An instrument without widgets that remembers everything the engine hands it. ReceiveValue and
// ReceiveText run under the router lock, so the logs need no lock of their own.
class TTestInstrument : public TNKElementData {
public:
    TTestInstrument(int mode, const QString &source, bool displayed = true)
    {
        Mode = mode;
        Source = source;
        InDisplayList = displayed;
        TypeName = QStringLiteral("TTestInstrument");
    }

    void ReceiveValue(double value) override
    {
        TNKElementData::ReceiveValue(value);
        Values.push_back(value);
        if (OnValue)
            OnValue(value);
    }
    void ReceiveText(const QString &text) override
    {
        TNKElementData::ReceiveText(text);
        Texts.push_back(text);
    }
    void UpdateDisplay() override { Shown.push_back(ShownValue); }
    void Connected() override { ++ConnectedCalls; }
    void Disconnected() override { ++DisconnectedCalls; }

    std::vector<double> Values;
    std::vector<QString> Texts;
    std::vector<double> Shown;          // ShownValue at each UpdateDisplay
    int ConnectedCalls = 0;
    int DisconnectedCalls = 0;
    std::function<void(double)> OnValue;   // runs inside frame processing
};

class TTestHost : public TSheetHost {
public:
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (TNKElementData *e : Instruments)
            fn(e);
    }
    int SheetCount() const override { return 1; }
    int ShownSheet() const override { return 1; }
    void ShowSheet(int) override {}

    std::vector<TNKElementData *> Instruments;
};

class TRecordingView : public TRouterView {
public:
    void ShowStatus(const TStatusLook &look) override { States.push_back(look.State); }
    void SetActivityLight(int color) override { LightColors.push_back(color); }
    void ShowInterfacePage() override { ++InterfacePageCalls; }
    void CommunicationStarted() override { ++StartedCalls; }
    void CommunicationStopped() override { ++StoppedCalls; }
    void ViewTick() override { ++ViewTicks; }
    bool ConsoleActive() override { return Console.load(); }
    void ConsoleText(const QString &text) override { ConsoleTexts.push_back(text); }

    std::vector<int> States;
    std::vector<int> LightColors;
    int InterfacePageCalls = 0;
    int StartedCalls = 0;
    int StoppedCalls = 0;
    int ViewTicks = 0;
    std::atomic<bool> Console{false};
    std::vector<QString> ConsoleTexts;   // filled under the router lock
};

struct TStateLight {
    bool Visible;
    int Color;
};

// A port without a device. Connect opens it unless told to fail, then lets the base show the light.
class TTestPort : public TNKPort {
public:
    explicit TTestPort(bool opens = true) : Opens(opens) {}
    TTestPort(int filterMin, int filterMax)
    {
        FilterActive = true;
        FilterMin = filterMin;
        FilterMax = filterMax;
    }
    ~TTestPort() override
    {
        if (OnDestroy)
            OnDestroy(this);
    }

    void Connect() override
    {
        ++ConnectCalls;
        IsConnected = Opens;
        TNKPort::Connect();
    }
    void Disconnect() override
    {
        ++DisconnectCalls;
        IsConnected = false;
    }
    void Start() override { ++StartCalls; }
    bool ConnectionLost() override
    {
        ++LostQueries;
        return Lost;
    }
    void WriteFrame(const QByteArray &frame) override { Written.push_back(frame); }
    void ShowStateLight(bool visible, int color) override { Lights.push_back({visible, color}); }

    bool Opens = true;
    bool Lost = false;
    int ConnectCalls = 0;
    int DisconnectCalls = 0;
    int StartCalls = 0;
    int LostQueries = 0;
    std::vector<QByteArray> Written;
    std::vector<TStateLight> Lights;
    std::function<void(TTestPort *)> OnDestroy;
};

// A router with a recording view and a sheet host; instruments are added and compiled per test.
class RouterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Router.SetView(&View);
        TNKElementData::SetHost(&Host);
    }
    void TearDown() override
    {
        Router.Disconnect();
        Ports.clear();
        Instruments.clear();
        TNKElementData::SetHost(nullptr);
    }

    TTestInstrument *AddInstrument(int mode, const QString &source, bool displayed = true)
    {
        Instruments.push_back(std::make_unique<TTestInstrument>(mode, source, displayed));
        Host.Instruments.push_back(Instruments.back().get());
        return Instruments.back().get();
    }
    TTestPort *AddPort(std::unique_ptr<TTestPort> port)
    {
        Ports.push_back(std::move(port));
        return Ports.back().get();
    }
    void CompileAll() { TDynaFunctionManager::CompileAll(); }

    double ChannelValue(int channel)
    {
        std::lock_guard<std::mutex> guard(Router.GetLock());
        return Router.Channel(channel).Value;
    }
    QString ChannelText(int channel)
    {
        std::lock_guard<std::mutex> guard(Router.GetLock());
        return Router.Channel(channel).Text;
    }

    TTerminal Router;
    TRecordingView View;
    TTestHost Host;
    // Destroyed before the router: instruments take themselves off its lists.
    std::vector<std::unique_ptr<TTestInstrument>> Instruments;
    std::vector<std::unique_ptr<TTestPort>> Ports;
};
