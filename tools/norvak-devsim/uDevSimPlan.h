#pragma once
// What a device has to do for a project: which channels the instruments read (and so need a
// signal), which they write (and so expect an answer), and where the project's UDP interface
// expects the device. Worked out from the project file with the core's file engine and lexer,
// without any widget.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// Shape of the signal a read channel gets; chosen from the instrument that reads the channel.
enum class TSignalHint {
    Analog,  // sine, ramp or drift between Min and Max
    Level,   // whole numbers Min..Max, one step a second (LED colours, picture index)
    Counter, // whole numbers Min..Max counting up every round (LED array bits)
    Pulse,   // 0 with a short 1 every few seconds (pulsed LED, signal sound)
};

struct TChannelUse {
    bool ReadNumber = false;  // a numeric formula reads it
    bool ReadText = false;    // a text input shows it
    bool Control = false;     // a chart's control channel: a text there clears the chart
    bool WriteNumber = false; // an output sends "F" frames on it
    bool WriteText = false;   // an output sends "S" frames on it
    QStringList Readers;      // "NKNUMERICDISP Temperatur", in file order
    QStringList Writers;
    // Taken from the first reader whose source is this channel alone ("#5"); a channel that is
    // only part of a formula gets an analog signal over 0..100.
    bool Shaped = false;
    TSignalHint Hint = TSignalHint::Analog;
    double Min = 0;
    double Max = 100;

    bool Read() const { return ReadNumber || ReadText; }
    bool Written() const { return WriteNumber || WriteText; }
};

// The project's UDP interface, seen from the application: the device listens on the
// application's remote end and sends to the application's local end.
struct TUdpPeer {
    QString AppAddress;        // key "ip"
    uint16_t AppPort = 0;      // key "port"
    QString DeviceAddress;     // key "clientIp"
    uint16_t DevicePort = 0;   // key "clientPort"
    bool FilterActive = false; // channels >= 50 outside FilterMin..FilterMax do not get through
    int FilterMin = 0;
    int FilterMax = 999;

    bool Passes(int channel) const
    {
        return channel < 50 || !FilterActive || (channel >= FilterMin && channel <= FilterMax);
    }
};

struct TProjectPlan {
    std::map<int, TChannelUse> Channels; // only channels some instrument reads or writes
    std::optional<TUdpPeer> Udp;         // the first NKUDPPORT section
    int Instruments = 0;                 // instrument sections recognised
    QStringList Notes;                   // sources that do not compile, further UDP sections

    std::vector<int> ReadChannels() const;
    std::vector<int> WrittenChannels() const;
};

// Channels of one source as the compilation sees them. Ok is the lexer's verdict; Single is set
// for a source that is exactly one channel reference, the only form text inputs and outputs
// accept.
struct TSourceChannels {
    bool Ok = false;
    bool Empty = false;
    bool Single = false;
    std::vector<int> Channels;
};
TSourceChannels SourceChannels(const QString &source);

TProjectPlan AnalyseProject(const QByteArray &data);
// False with a message when the file cannot be read.
bool AnalyseProjectFile(const QString &fileName, TProjectPlan &plan, QString &error);

// The demo project (resources/demo/demo.nork), compiled in.
QByteArray DemoProjectData();
