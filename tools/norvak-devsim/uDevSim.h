#pragma once
// The simulated device: feeds every channel a project reads with a signal, in rounds at a fixed
// rate, answers every frame the application sends on a written channel by echoing its value to
// another channel, and writes a line to the console channel now and then.

#include "uDevSimPlan.h"
#include "uDevSimSignals.h"

#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class TDevSimLink;

constexpr int EchoLogOnly = -1;

struct TDevSimOptions {
    double RateHz = 10;         // rounds per second
    long Rounds = -1;           // rounds to send before stopping; -1 runs until stopped
    char DecimalMark = ',';     // of the numbers the device writes
    bool Verbose = false;       // log every frame sent, not only those received
    bool DefaultEcho = true;    // written channel n answers on n + 100 when that is free
    std::map<int, int> Echo;    // written channel -> answer channel or EchoLogOnly
    double ConsoleInterval = 5; // seconds between console lines; 0 switches them off
    uint32_t Seed = 1;          // of the drifting signals
};

// One channel the device keeps sending.
struct TFeed {
    int Channel = 0;
    bool Text = false; // status texts instead of numbers
    TSignal Signal;
    QString Readers; // for the log
};

// Which channel answers which written channel. Explicit pairs win; otherwise n goes to n + 100
// when that exists and no instrument writes it, else the frame is only logged.
std::map<int, int> ResolveEcho(const TProjectPlan &plan, const TDevSimOptions &options);

// Signals for every read channel that is no answer channel. Numbers on channels that numeric
// formulas read, texts on channels that text inputs read (a channel read both ways gets both);
// chart control channels get nothing, since any text there clears the chart.
std::vector<TFeed> BuildFeeds(const TProjectPlan &plan, const std::map<int, int> &echo,
                              uint32_t seed);

class TDevSim {
public:
    TDevSim(const TProjectPlan &plan, TDevSimOptions options, TDevSimLink &link, QTextStream &log);

    const std::vector<TFeed> &Feeds() const { return FFeeds; }
    const std::map<int, int> &EchoMap() const { return FEcho; }

    // The frames of round r, at r / rate seconds. Rounds must be asked for in rising order
    // (drifting signals remember their last value).
    std::vector<QByteArray> RoundFrames(long round);
    // Sends the next round; returns the number of frames written.
    int SendRound();
    long RoundsSent() const { return FRound; }

    // The answer to one frame from the application, if any; logs the frame either way.
    std::optional<QByteArray> Answer(const QByteArray &frame);
    // Waits up to timeoutMs for frames from the application and answers them; returns how many
    // arrived.
    int Poll(int timeoutMs);

    // Rounds at the rate until options.Rounds are sent (then one more period for answers) or
    // stop is set.
    void Run(const std::atomic<bool> &stop);

    // The channel plan in a few lines: what is fed, what is answered where.
    void PrintPlan(const TProjectPlan &plan);

private:
    void Line(const QString &text);

    TDevSimOptions FOptions;
    TDevSimLink &FLink;
    QTextStream &FLog;
    std::map<int, int> FEcho;
    std::vector<TFeed> FFeeds;
    long FRound = 0;
    int FAnswers = 0;
};
