#pragma once
// Signal generators and the frame texts the simulated device sends and reads.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>

enum class TWave {
    Sine,    // full swing between Min and Max over Period
    Ramp,    // Min up to Max over Period, then back to Min
    Drift,   // slow random walk that stays inside Min..Max and leans toward the middle
    Level,   // whole numbers Min, Min+1 .. Max, one step per second
    Counter, // whole numbers Min .. Max, five steps per second
    Pulse,   // 1 for the first 0.3 s of every Period, else 0
};

const char *WaveName(TWave wave);

class TSignal {
public:
    TSignal(TWave wave, double min, double max, double period, uint32_t seed);

    // Value at t seconds after the start. Drift depends on the times asked before, so ask with
    // rising t; all others are pure functions of t.
    double At(double t);

    TWave Wave() const { return FWave; }
    double Min() const { return FMin; }
    double Max() const { return FMax; }
    double Period() const { return FPeriod; }

private:
    TWave FWave;
    double FMin, FMax, FPeriod;
    std::mt19937 FRandom;
    double FDrift;
    double FPhase;
    double FLastT = 0;
};

// Status texts for text channels: one of a short list, changing every few seconds.
QString StatusText(double t, int channel);

// Frames. Numbers are rounded to `decimals` places and written with the given decimal mark
// (the application reads ',' and '.' alike).
QByteArray NumberFrame(int channel, double value, char mark, int decimals = 2);
QByteArray TextFrame(int channel, const QString &text);

// A received frame, checked as the application checks it: "#", 1 to 3 digits, "F" or "S", the
// payload, ";". A number frame whose payload is no number is rejected.
struct TFrameValue {
    int Channel = 0;
    bool IsText = false;
    double Number = 0;
    QByteArray Payload;
};
std::optional<TFrameValue> DecodeFrame(const char *frame, size_t size);
inline std::optional<TFrameValue> DecodeFrame(const QByteArray &frame)
{
    return DecodeFrame(frame.constData(), size_t(frame.size()));
}
