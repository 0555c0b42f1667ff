#pragma once
// The console page: the texts and numbers devices send on channel 0, "\n" and line-end characters
// breaking the lines, optionally recorded into a text file while connected. Reader threads only
// queue the texts; the router's 100 ms view timer shows and writes them.

#include "uBuffer.h"

#include <QFile>
#include <QString>
#include <QWidget>

#include <atomic>

class QLabel;
class QPlainTextEdit;
class TShape;

// The work-area sheet of the console mode.
class TConsoleSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultBack = 0x474747;
    static constexpr int DefaultText = 0xECFFFF;

    explicit TConsoleSheet(QWidget *parent = nullptr);

    // Colours of the text view ($BBGGRR).
    void SetTextColor(int bgr);
    void SetBackColor(int bgr);
    int TextColor() const { return FTextColor; }
    int BackColor() const { return FBackColor; }

    QPlainTextEdit *Memo = nullptr;   // read-only, at most 200 lines
    TShape *ShownLight = nullptr;
    TShape *RecLight = nullptr;
    QLabel *ShownLabel = nullptr;
    QLabel *RecLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyColors();
    int FTextColor = DefaultText;
    int FBackColor = DefaultBack;
};

// The console's logic. One instance; created at start-up, lives to the end.
class TCons {
public:
    static constexpr int MaxLines = 200;

    explicit TCons(TConsoleSheet &sheet);
    ~TCons();

    // Reader threads (through the router): queues a channel-0 text (type letter and payload)
    // when the console is shown or recording; false, and nothing queued, otherwise.
    bool Add(const QString &text);
    bool Accepting() const { return FShown.load() || FRecording.load(); }

    // Main thread.
    void Refresh();                 // view timer: shows and writes the queued texts
    void SetShown(bool shown);
    void SetRecording(bool recording);
    void Started();                 // the router connected
    void Stopped();                 // the router disconnected
    void Clear();
    void UpdateLights();

    bool Shown() const { return FShown.load(); }
    bool Recording() const { return FRecording.load(); }
    bool FileOpen() const { return FFileOpen; }
    bool Connected() const { return FConnected; }
    // Where recording writes: LogFileName resolved like project file names, or "record.dat" in
    // the application's data directory when the name is empty.
    QString LogPath() const;

    QString LogFileName = QStringLiteral("ConsoleLog.txt");

private:
    void Process(const QString &text);
    void AppendText(const QString &piece);
    void EndLine();
    void StartRecording();
    void StopRecording();

    TConsoleSheet &FSheet;
    std::atomic<bool> FShown{false};
    std::atomic<bool> FRecording{false};
    TStringExtendBuffer FTexts{32};   // channel-0 texts waiting for display
    QFile FLog;
    bool FFileOpen = false;
    bool FAppendNext = false;          // written once in this run: later recordings append
    bool FConnected = false;
};
