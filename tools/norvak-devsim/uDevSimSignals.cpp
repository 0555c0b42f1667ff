#include "uDevSimSignals.h"

#include "uFrame.h"
#include "uNumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

const char *WaveName(TWave wave)
{
    switch (wave) {
    case TWave::Sine:
        return "sine";
    case TWave::Ramp:
        return "ramp";
    case TWave::Drift:
        return "drift";
    case TWave::Level:
        return "level";
    case TWave::Counter:
        return "counter";
    case TWave::Pulse:
        return "pulse";
    }
    return "?";
}

TSignal::TSignal(TWave wave, double min, double max, double period, uint32_t seed)
    : FWave(wave), FMin(std::min(min, max)), FMax(std::max(min, max)),
      FPeriod(period > 0 ? period : 1), FRandom(seed)
{
    // Drift starts somewhere in the middle half, so two drifting channels are told apart at once.
    std::uniform_real_distribution<double> start(0.25, 0.75);
    FDrift = FMin + (FMax - FMin) * start(FRandom);
    // Likewise sines and ramps start at a point of their period of their own.
    std::uniform_real_distribution<double> phase(0, FPeriod);
    FPhase = phase(FRandom);
}

double TSignal::At(double t)
{
    const double span = FMax - FMin;
    switch (FWave) {
    case TWave::Sine:
        return FMin + span * 0.5 * (1 + std::sin(2 * std::numbers::pi * (t + FPhase) / FPeriod));
    case TWave::Ramp: {
        const double phase = std::fmod(t + FPhase, FPeriod) / FPeriod;
        return FMin + span * phase;
    }
    case TWave::Drift: {
        // Steps scale with the square root of the time step, so the wander looks the same at
        // every rate; the pull toward the middle keeps it away from the bounds most of the time.
        const double dt = t - FLastT;
        FLastT = t;
        if (dt > 0 && span > 0) {
            std::normal_distribution<double> step(0, span * 0.03 * std::sqrt(dt));
            const double middle = FMin + span / 2;
            FDrift += step(FRandom) + (middle - FDrift) * std::min(1.0, 0.05 * dt);
            FDrift = std::clamp(FDrift, FMin, FMax);
        }
        return FDrift;
    }
    case TWave::Level:
    case TWave::Counter: {
        const int64_t lo = int64_t(std::ceil(FMin));
        const int64_t count = int64_t(std::floor(FMax)) - lo + 1;
        if (count <= 0)
            return FMin;
        const double stepsPerSecond = FWave == TWave::Level ? 1 : 5;
        return double(lo + int64_t(std::floor(t * stepsPerSecond)) % count);
    }
    case TWave::Pulse:
        return std::fmod(t, FPeriod) < 0.3 ? FMax : FMin;
    }
    return FMin;
}

QString StatusText(double t, int channel)
{
    // Plain ASCII: any reader decodes it the same way.
    static const char *const texts[] = {"Ready",   "Measuring",   "Heating",
                                        "Holding", "Calibrating", "Standby"};
    constexpr int n = int(std::size(texts));
    const int index = (int(std::floor(t / 3)) + channel) % n;
    return QString::fromLatin1(texts[index]);
}

QByteArray NumberFrame(int channel, double value, char mark, int decimals)
{
    const double scale = std::pow(10.0, std::clamp(decimals, 0, 9));
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0)
        rounded = 0; // no "-0"
    std::string s = "#" + std::to_string(channel) + 'F';
    AppendFloat(s, rounded, mark);
    s += ';';
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray TextFrame(int channel, const QString &text)
{
    return MakeTextFrame(channel, text);
}

std::optional<TFrameValue> DecodeFrame(const char *frame, size_t size)
{
    if (size < 3 || frame[0] != '#' || frame[size - 1] != ';')
        return std::nullopt;
    // The type letter stands after one, two or three digits; the first position that holds it
    // decides, as in the application.
    size_t digits = 0;
    for (size_t d = 1; d <= 3; ++d) {
        const size_t pos = 1 + d;
        if (pos < size && (frame[pos] == 'F' || frame[pos] == 'S')) {
            digits = d;
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    TFrameValue v;
    for (size_t i = 1; i <= digits; ++i) {
        if (frame[i] < '0' || frame[i] > '9')
            return std::nullopt;
        v.Channel = v.Channel * 10 + (frame[i] - '0');
    }
    v.IsText = frame[1 + digits] == 'S';
    v.Payload = QByteArray(frame + 2 + digits, qsizetype(size - 3 - digits));
    if (!v.IsText &&
        !StrToFloatCheck(std::string_view(v.Payload.constData(), size_t(v.Payload.size())),
                         v.Number))
        return std::nullopt;
    return v;
}
