#pragma once
// Command frames: "#", a channel of 1 to 3 digits, "F" (number) or "S" (text), the payload, ";".
// TFrameAssembler cuts frames out of any character source; every port and the simulated reception
// use the same piece, so the framing rules live in one place.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

constexpr int MaxFrameLength = 255;     // including the leading '#' and the closing ';'
constexpr int ChannelCount = 1000;      // channels 0 .. 999
constexpr int BroadcastChannels = 50;   // channels 0 .. 49 pass every filter

// Control-character rule inside a frame: true when c is dropped. Carriage return is always kept,
// line feed unless the character stored just before it is a carriage return.
inline bool SkipControlChar(unsigned char c, unsigned char last)
{
    if (c == 13)
        return false;
    if (c == 10)
        return last == 13;
    return true;
}

class TFrameAssembler {
public:
    // Stream source (serial line): one character at a time; the previous character counts across
    // frame boundaries, and an over-long frame is dropped and framing resynchronises at the next '#'.
    template <class Sink> void Feed(char ch, Sink &&sink);

    // Closed source (datagram, HTTP response): a frame still open at the end is discarded, an
    // over-long frame discards the rest of the block, and a '#' at the very start opens a normal
    // frame. Frames whose ';' did not arrive are never emitted.
    template <class Sink> void FeedBlock(const char *data, size_t size, Sink &&sink);

    // Forget a partly received frame (for example after a read error); Previous becomes a blank.
    void Reset()
    {
        Len = -1;
        Previous = ' ';
    }
    bool InFrame() const { return Len >= 0; }

private:
    template <class Sink> bool Step(unsigned char c, Sink &sink);   // false: frame overflowed

    char Buffer[MaxFrameLength + 1];
    int Len = -1;                // -1: waiting for '#'
    bool Notify = true;
    unsigned char Previous = ' ';
};

template <class Sink> bool TFrameAssembler::Step(unsigned char c, Sink &sink)
{
    const unsigned char before = Previous;
    Previous = c;
    if (c == '#') {
        Notify = before != '/';
        Buffer[0] = '#';
        Len = 1;
        return true;
    }
    if (Len < 0)
        return true;
    if (c < 32 && SkipControlChar(c, static_cast<unsigned char>(Buffer[Len - 1])))
        return true;
    Buffer[Len++] = char(c);
    if (c == ';') {
        const int len = Len;
        Len = -1;
        sink(static_cast<const char *>(Buffer), size_t(len), Notify);
        return true;
    }
    if (Len >= MaxFrameLength) {
        Len = -1;
        return false;
    }
    return true;
}

template <class Sink> void TFrameAssembler::Feed(char ch, Sink &&sink)
{
    Step(static_cast<unsigned char>(ch), sink);
}

template <class Sink> void TFrameAssembler::FeedBlock(const char *data, size_t size, Sink &&sink)
{
    Len = -1;
    Previous = ' ';
    for (size_t i = 0; i < size; ++i) {
        if (!Step(static_cast<unsigned char>(data[i]), sink))
            break;
    }
    Len = -1;
}

// Outgoing frames. Numbers use the locale's decimal mark ("#5F12,3;" under a German locale);
// texts go unchanged, even when they contain ';' or '#'.
QByteArray MakeNumberFrame(int channel, double value);
QByteArray MakeTextFrame(int channel, const QString &text);
