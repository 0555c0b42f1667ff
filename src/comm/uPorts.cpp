/*
 * Keeps every TNKPort in one list, which the constructor fills and the destructor empties, and
 * runs group operations over it in list order. ConnectAll connects each port in turn and, if any
 * fails, disconnects them all. TestConnections sets a global flag while it runs. The flag makes
 * each Connect pump the event queue, and it blocks a second test. SendAll hands a frame to every
 * port whose filter admits the channel, and reports whether any did.
 */
#include "uPorts.h"

#include "uTerminal.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
bool gTestRunning = false;

void ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

std::vector<TNKPort *> &PortList()
{
    // Function-local static, so the list exists before any port constructor runs, whatever the
    // static initialisation order.
    static std::vector<TNKPort *> list;
    return list;
}
} // namespace

TNKPort::TNKPort() { PortList().push_back(this); }

TNKPort::~TNKPort()
{
    auto &list = PortList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (OnListChanged)
        OnListChanged();
}

void TNKPort::Connect()
{
    ShowStateLight(true, IsConnected ? 0x008000 : 0x0000FF);
    if (gTestRunning)
        ProcessPendingEvents();     // each light shows as soon as its port has tried
}

const std::vector<TNKPort *> &TNKPort::Ports() { return PortList(); }

bool TNKPort::ConnectAll()
{
    bool all = true;
    for (TNKPort *p : PortList()) {
        p->Connect();
        // Later ports are still connected after an earlier one fails, so every port gets its state
        // light.
        all = all && p->IsConnected;
    }
    if (!all)
        DisconnectAll();
    return all;
}

void TNKPort::DisconnectAll()
{
    for (TNKPort *p : PortList())
        p->Disconnect();
}

void TNKPort::StartAll()
{
    for (TNKPort *p : PortList())
        p->Start();
}

bool TNKPort::AnyConnectionLost()
{
    for (TNKPort *p : PortList())
        if (p->ConnectionLost())
            return true;
    return false;
}

bool TNKPort::SendAll(int channel, const QByteArray &frame)
{
    bool sent = false;
    for (TNKPort *p : PortList()) {
        if (p->Admits(channel)) {
            p->WriteFrame(frame);
            sent = true;
        }
    }
    return sent;
}

void TNKPort::SelectTerminalPort(int number)
{
    int pos = 1;
    for (TNKPort *p : PortList())
        p->ShowInTerminal = (pos++ == number);
}

void TNKPort::HideAllStates()
{
    for (TNKPort *p : PortList())
        p->ShowStateLight(false, 0);
}

void TNKPort::FreeAll()
{
    auto &list = PortList();
    while (!list.empty())
        delete list.back();   // the destructor takes it off the list
}

void TNKPort::TestConnections()
{
    TTerminal *router = TTerminal::Instance();
    if (gTestRunning || (router && router->IsConnected()))
        return;
    gTestRunning = true;
    HideAllStates();
    ProcessPendingEvents();
    // ConnectAll already disconnects after a failure; this second pass closes the ports it left
    // open on success, leaving only the state lights.
    ConnectAll();
    DisconnectAll();
    gTestRunning = false;
}

bool TNKPort::TestRunning() { return gTestRunning; }
