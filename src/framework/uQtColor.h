#pragma once
// Colours are 24-bit integers $BBGGRR in the model and the project file (red in the low byte);
// they become QColor only when painting.

#include <QColor>

inline QColor ToQColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline int FromQColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// a * f + b * (1 - f) per component, each truncated; f clamped to 0..1.
inline int BlendColor(int a, int b, double f)
{
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    auto mix = [f](int ca, int cb) { return int(ca * f + cb * (1 - f)); };
    return mix(a & 0xFF, b & 0xFF) | (mix((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) |
           (mix((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16);
}
