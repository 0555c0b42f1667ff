#pragma once
// Pixel-exact lines for the owner-drawn controls: fillRect on whole pixels never antialiases,
// unlike a pen on some paint engines, so pictures are the same on every machine.

#include "uQtColor.h"

#include <QPainter>

// Row y from x0 up to, not including, x1.
inline void HLine(QPainter &p, int x0, int x1, int y, int bgr)
{
    if (x1 > x0)
        p.fillRect(QRect(x0, y, x1 - x0, 1), ToQColor(bgr));
}

// Column x from y0 up to, not including, y1.
inline void VLine(QPainter &p, int x, int y0, int y1, int bgr)
{
    if (y1 > y0)
        p.fillRect(QRect(x, y0, 1, y1 - y0), ToQColor(bgr));
}

// One-pixel outline of the rectangle with corners (x0, y0) and (x1, y1), both inclusive.
inline void Outline(QPainter &p, int x0, int y0, int x1, int y1, int bgr)
{
    if (x1 < x0 || y1 < y0)
        return;
    HLine(p, x0, x1 + 1, y0, bgr);
    HLine(p, x0, x1 + 1, y1, bgr);
    VLine(p, x0, y0, y1 + 1, bgr);
    VLine(p, x1, y0, y1 + 1, bgr);
}
