#pragma once
// The terminal page: the raw characters of one port (the terminal port) and the list of the
// frames recognised on it, with "x" for those that reached an instrument. Reader threads only put
// into the two buffers; the router's 100 ms view timer draws what arrived.

#include "uBuffer.h"

#include <QString>
#include <QWidget>

#include <atomic>

class QComboBox;
class QLabel;
class QTableWidget;
class TShape;
class TTermBox;

// The work-area sheet of the terminal mode.
class TTerminalSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTerminalSheet(QWidget *parent = nullptr);

    TTermBox *TermBox = nullptr;    // the characters
    QTableWidget *Grid = nullptr;   // the frames, two columns, at most 51 rows
    TShape *Light = nullptr;        // terminal state light
    QLabel *LightLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The terminal's logic. One instance; created at start-up, lives to the end.
class TTerm {
public:
    static constexpr int MaxRows = 51;
    static constexpr int LightOn = 0x00FF00;        // lime: active and connected
    static constexpr int LightWaiting = 0x00FFFF;   // yellow: active, not connected
    static constexpr int LightOff = 0xB4B4B4;       // grey: not active

    TTerm(TTerminalSheet &sheet, QComboBox &portChoice);

    // Reader threads.
    void AddChar(char c);
    void AddFrame(const QString &text, bool delivered);

    // Main thread.
    void Refresh();                  // view timer, while Active
    void ApplyActive(bool active);   // "Terminal aktiv" and the port choice
    void FillPortChoice();           // the port list changed
    void PortChosen(int index);
    void Clear();
    void UpdateLight(bool connected);

    bool Active() const { return FActive; }
    int FrameCounter() const { return FFrameCounter; }
    int SelectedIndex() const { return FSelectedIndex; }

    // Light colour for a view that is on or off, with the router connected or not.
    static int LightColor(bool on, bool connected)
    {
        return !on ? LightOff : connected ? LightOn : LightWaiting;
    }

private:
    void ListFrame(const QString &text, bool delivered);
    static bool RouterConnected();

    TTerminalSheet &FSheet;
    QComboBox &FPortChoice;
    bool FActive = false;
    std::atomic<bool> FNewData{false};   // characters arrived since the last refresh
    std::atomic<bool> FBusy{false};      // the view is being cleared; new characters are dropped
    TCharBuffer FChars{1000};
    TStringBoolBuffer FFrames{100};
    int FFrameCounter = 0;               // running number of listed frames
    int FSelectedIndex = 0;              // chosen port, 0-based
};
