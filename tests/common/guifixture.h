#pragma once
// Stand-ins for widget tests: a sheet that holds instruments without the main window, a sheet host
// over it, and a port without a device that records what it is asked to write.

#include "uNKControls.h"
#include "uPorts.h"

#include <QWidget>

#include <algorithm>
#include <vector>

class TTestSheet : public QWidget, public TElementHome, public TSheetHost {
public:
    TTestSheet()
    {
        resize(800, 600);
        TNKElement::SetCurrentHome(this);
        TNKElementData::SetHost(this);
    }
    ~TTestSheet() override
    {
        // Instruments take themselves off the list while they go.
        while (!Elements.empty())
            delete Elements.back();
        if (TNKElement::CurrentHome() == this)
            TNKElement::SetCurrentHome(nullptr);
        if (TNKElementData::Host() == this)
            TNKElementData::SetHost(nullptr);
    }

    QWidget *ElementParent() override { return this; }
    void AddElement(TNKElement *e) override { Elements.push_back(e); }
    void RemoveElement(TNKElement *e) override
    {
        Elements.erase(std::remove(Elements.begin(), Elements.end(), e), Elements.end());
    }

    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override
    {
        for (TNKElement *e : Elements)
            fn(e);
    }
    int SheetCount() const override { return 1; }
    int ShownSheet() const override { return 1; }
    void ShowSheet(int) override {}

    std::vector<TNKElement *> Elements;
};

// Opens unless told otherwise; records every frame written through it.
class TRecordPort : public TNKPort {
public:
    explicit TRecordPort(bool opens = true) : Opens(opens) {}
    void Connect() override
    {
        IsConnected = Opens;
        TNKPort::Connect();
    }
    void Disconnect() override { IsConnected = false; }
    void Start() override {}
    void WriteFrame(const QByteArray &frame) override { Written.push_back(frame); }

    bool Opens = true;
    std::vector<QByteArray> Written;
};
