// gen-pictures: draws Norvak's built-in pictures (ribbon buttons, file buttons,
// instrument buttons, send glyph and application icon) and writes them as PNG.
//
// Every picture is an opaque RGB image on a plain key colour. Norvak turns the
// pixels that are exactly the key colour transparent when it loads a picture, so
// the artwork is first drawn anti-aliased on a transparent canvas and then laid
// over the key colour; a drawn pixel that happens to come out as the key colour
// is nudged by one step so that it never disappears.
//
// Usage:  gen-pictures OUTDIR [--sheet FILE]
//   OUTDIR        directory that receives <name>.png for every picture
//   --sheet FILE  also writes a contact sheet (2x, key colour removed) for review
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// ---- palette ---------------------------------------------------------------
const QColor Blue(0x2D, 0x6C, 0xB5);
const QColor BlueDark(0x1F, 0x4F, 0x8A);
const QColor BlueLight(0xA9, 0xCB, 0xEE);
const QColor BluePale(0xE6, 0xF0, 0xFA);
const QColor Green(0x2E, 0x9E, 0x4F);
const QColor GreenDark(0x1F, 0x74, 0x39);
const QColor GreenLight(0x7F, 0xD3, 0x96);
const QColor Red(0xC8, 0x37, 0x2D);
const QColor RedDark(0x8E, 0x22, 0x1B);
const QColor Amber(0xE0, 0xA1, 0x00);
const QColor AmberDark(0xA8, 0x77, 0x00);
const QColor AmberLight(0xF6, 0xCB, 0x4F);
const QColor Grey(0x44, 0x44, 0x44);
const QColor GreyMid(0x7A, 0x80, 0x88);
const QColor GreyLight(0xD8, 0xDD, 0xE3);
const QColor Paper(0xFB, 0xFB, 0xFB);
const QColor White(0xFF, 0xFF, 0xFF);
const QColor Lcd(0x26, 0x30, 0x3A);
const QColor LcdDigit(0x63, 0xE0, 0x84);

// These are the two key colours that become transparent when a picture is loaded. ausgang4 uses
// KeyLight; every other picture uses KeySilver.
const QRgb KeySilver = qRgb(0xC0, 0xC0, 0xC0);
const QRgb KeyLight = qRgb(0xDD, 0xDD, 0xDD);

constexpr double Pi = std::numbers::pi;

// Returns a solid pen that defaults to round caps and joins; callers pass FlatCap or MiterJoin
// where ends or corners must be sharp.
QPen pen(const QColor &c, double w, Qt::PenCapStyle cap = Qt::RoundCap,
         Qt::PenJoinStyle join = Qt::RoundJoin)
{
    return QPen(c, w, Qt::SolidLine, cap, join);
}

// y is subtracted because image y grows downward, so positive angles turn counter-clockwise on
// screen. For example, deg 90 gives the point r pixels straight above c.
QPointF polar(QPointF c, double r, double deg)
{
    // degrees counter-clockwise from 3 o'clock, as QPainter's arcs
    const double a = deg * Pi / 180.0;
    return {c.x() + r * std::cos(a), c.y() - r * std::sin(a)};
}

// Leaves the pen and brush set on the painter, so later drawing must set its own. With the default
// NoPen the polygon has no outline.
void fillPoly(QPainter &p, std::initializer_list<QPointF> pts, const QColor &fill,
              const QPen &outline = Qt::NoPen)
{
    p.setPen(outline);
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(pts)));
}

// Filled triangular arrow head whose tip is at 'tip', pointing along 'dir'.
void arrowHead(QPainter &p, QPointF tip, QPointF dir, double len, double half,
               const QColor &c)
{
    // dir is normalised and must not have zero length. o is the unit perpendicular, and the
    // triangle's base sits len back from the tip, half on each side.
    const double n = std::hypot(dir.x(), dir.y());
    const QPointF d(dir.x() / n, dir.y() / n);
    const QPointF o(-d.y(), d.x());
    const QPointF base = tip - d * len;
    fillPoly(p, {tip, base + o * half, base - o * half}, c);
}

// Straight arrow from 'a' to 'b' with a filled head at 'b'.
void arrow(QPainter &p, QPointF a, QPointF b, double width, double headLen,
           double headHalf, const QColor &c)
{
    // The shaft stops 0.8*headLen short of b, inside the head. With headLen 6 (as in drawUdp), the
    // shaft ends 4.8 px before the tip and the head's base is 6 px before it, so the flat shaft
    // end is hidden under the head.
    const QPointF d = b - a;
    const double n = std::hypot(d.x(), d.y());
    const QPointF u(d.x() / n, d.y() / n);
    p.setPen(pen(c, width, Qt::FlatCap));
    p.drawLine(a, b - u * (headLen * 0.8));
    arrowHead(p, b, d, headLen, headHalf, c);
}

// The first tooth is centred at 90 degrees, straight up. With 8 teeth the pitch is 45 degrees:
// each tooth top spans ±9 and its root ±13.5. The 18-degree gap between roots is filled by three
// points spaced 4.5 degrees apart on the root circle.
QPainterPath gearPath(QPointF c, double rOut, double rIn, int teeth, double hole)
{
    const double pitch = 360.0 / teeth;
    const double topHalf = pitch * 0.20;
    const double rootHalf = pitch * 0.30;
    QPolygonF poly;
    for (int i = 0; i < teeth; ++i) {
        const double a = 90.0 + i * pitch;
        poly << polar(c, rIn, a - rootHalf) << polar(c, rOut, a - topHalf)
             << polar(c, rOut, a + topHalf) << polar(c, rIn, a + rootHalf);
        // run along the root circle to the next tooth
        const double from = a + rootHalf;
        const double to = a + pitch - rootHalf;
        for (int k = 1; k < 4; ++k)
            poly << polar(c, rIn, from + (to - from) * k / 4.0);
    }
    QPainterPath path;
    // OddEvenFill makes the centre ellipse cut a hole through the gear. A hole of 0 or less leaves
    // the gear solid.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(poly);
    path.closeSubpath();
    if (hole > 0)
        path.addEllipse(c, hole, hole);
    return path;
}

// Floppy disk filling the square 'r'.
void drawDisk(QPainter &p, const QRectF &r)
{
    // Only the width is used, so r must be square. Three corners are rounded by 6% through quadTo;
    // the top right is cut off by 16%.
    const double s = r.width();
    const double x = r.left(), y = r.top();
    const double cut = s * 0.16;
    QPainterPath body;
    body.moveTo(x + s * 0.06, y);
    body.lineTo(x + s - cut, y);
    body.lineTo(x + s, y + cut);
    body.lineTo(x + s, y + s - s * 0.06);
    body.quadTo(x + s, y + s, x + s - s * 0.06, y + s);
    body.lineTo(x + s * 0.06, y + s);
    body.quadTo(x, y + s, x, y + s - s * 0.06);
    body.lineTo(x, y + s * 0.06);
    body.quadTo(x, y, x + s * 0.06, y);
    body.closeSubpath();
    // The outline is at least 1 px wide: s/28 gives about 1.43 for the 40-px disk and is raised to
    // 1 for the 18-px disk.
    p.setPen(pen(BlueDark, std::max(1.0, s / 28.0)));
    p.setBrush(Blue);
    p.drawPath(body);

    // metal shutter with its slot
    const QRectF shutter(x + s * 0.24, y + s * 0.02, s * 0.50, s * 0.32);
    p.setPen(Qt::NoPen);
    p.setBrush(GreyLight);
    p.drawRect(shutter);
    p.setBrush(Grey);
    p.drawRect(QRectF(x + s * 0.56, y + s * 0.07, s * 0.11, s * 0.21));

    // label
    const QRectF label(x + s * 0.14, y + s * 0.50, s * 0.72, s * 0.44);
    p.setBrush(Paper);
    p.drawRoundedRect(label, s * 0.03, s * 0.03);
    // The label lines are drawn only on disks of 30 px or more: the 40 and 36 px disks get them,
    // the 18 px disk in dateiaufzeichnung does not.
    if (s >= 30) {
        p.setPen(pen(BlueLight, s / 26.0, Qt::FlatCap));
        for (int i = 0; i < 3; ++i) {
            const double ly = label.top() + label.height() * (0.27 + i * 0.24);
            p.drawLine(QPointF(label.left() + s * 0.08, ly),
                       QPointF(label.right() - s * 0.08, ly));
        }
    }
}

// Eraser lying diagonally, centred on 'c', 'len' long and 'wid' wide.
void drawEraser(QPainter &p, QPointF c, double len, double wid)
{
    // Rotating by -45 lays the long axis from lower left to upper right. The paper end takes the
    // first 42%, the red part the rest, and the outline and divider are drawn over both fills.
    p.save();
    p.translate(c);
    p.rotate(-45);
    const double h = len / 2, w = wid / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRect(QRectF(-h, -w, len * 0.42, wid));
    p.setBrush(Red);
    p.drawRect(QRectF(-h + len * 0.42, -w, len * 0.58, wid));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(Grey, 1.0));
    p.drawRoundedRect(QRectF(-h, -w, len, wid), 1.2, 1.2);
    p.drawLine(QPointF(-h + len * 0.42, -w), QPointF(-h + len * 0.42, w));
    p.restore();
}

// Small landscape: sky, sun, hills, inside a frame.
void drawLandscape(QPainter &p, const QRectF &r)
{
    p.save();
    const double w = r.width(), h = r.height();
    const double x = r.left(), y = r.top();
    // The clip keeps the hill polygons, which reach the edges, inside r.
    p.setClipRect(r);
    p.fillRect(r, BlueLight);
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawEllipse(QPointF(x + w * 0.74, y + h * 0.30), h * 0.15, h * 0.15);
    fillPoly(p, {{x, y + h}, {x, y + h * 0.62}, {x + w * 0.35, y + h * 0.30},
                 {x + w * 0.70, y + h * 0.78}, {x + w * 0.70, y + h}},
             GreenDark);
    fillPoly(p, {{x + w * 0.25, y + h}, {x + w * 0.62, y + h * 0.50},
                 {x + w, y + h * 0.85}, {x + w, y + h}},
             Green);
    p.restore();
    // The frame is drawn after restore(), so the clip does not cut off the half of the 1-px pen
    // that lies outside r.
    p.setPen(pen(Grey, 1.0, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// Seven-segment digit (0..9) in the box (x, y, w, h) with segment thickness t.
void sevenSeg(QPainter &p, int digit, double x, double y, double w, double h, double t,
              const QColor &c)
{
    // Bit n of a mask switches on the segment drawn by seg(n, ...) below. digit must be 0..9,
    // because it indexes this array directly.
    static const int masks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int m = masks[digit];
    const double mid = y + h / 2;
    p.setPen(pen(c, t, Qt::FlatCap));
    auto seg = [&](int bit, QPointF a, QPointF b) {
        if (m & (1 << bit))
            p.drawLine(a, b);
    };
    // Each segment is shortened by g at both ends, so that with flat caps neighbouring segments
    // stay apart at the corners.
    const double g = t * 0.35; // gap between segments
    seg(0, {x + g, y}, {x + w - g, y});
    seg(1, {x + w, y + g}, {x + w, mid - g});
    seg(2, {x + w, mid + g}, {x + w, y + h - g});
    seg(3, {x + g, y + h}, {x + w - g, y + h});
    seg(4, {x, mid + g}, {x, y + h - g});
    seg(5, {x, y + g}, {x, mid - g});
    seg(6, {x + g, mid}, {x + w - g, mid});
}

// Horizontal plug: cable from the left, body, two prongs pointing right.
void drawPlug(QPainter &p, double cableFrom, double bodyL, double bodyR, double cy,
              double bodyHalf, double prongLen, const QColor &body)
{
    // The cable and prongs are drawn first. The body, filled last, covers the cable end (bodyL+1)
    // and the prong roots (bodyR-1), so no joint shows.
    p.setPen(pen(Grey, 2.4, Qt::FlatCap));
    p.drawLine(QPointF(cableFrom, cy), QPointF(bodyL + 1, cy));
    p.setPen(pen(Grey, 2.0, Qt::FlatCap));
    const double off = bodyHalf * 0.5;
    p.drawLine(QPointF(bodyR - 1, cy - off), QPointF(bodyR + prongLen, cy - off));
    p.drawLine(QPointF(bodyR - 1, cy + off), QPointF(bodyR + prongLen, cy + off));
    // the body narrows towards the cable
    const double neck = (bodyR - bodyL) * 0.35;
    fillPoly(p, {{bodyL, cy - bodyHalf * 0.55}, {bodyL + neck, cy - bodyHalf}, {bodyR, cy - bodyHalf},
                 {bodyR, cy + bodyHalf}, {bodyL + neck, cy + bodyHalf}, {bodyL, cy + bodyHalf * 0.55}},
             body, pen(Grey, 1.0));
}

// Socket: body with the cable leaving to the right.
void drawSocket(QPainter &p, double bodyL, double bodyR, double cableTo, double cy,
                double bodyHalf, const QColor &body)
{
    // The cable goes on first and the body over it. The two holes sit at ±bodyHalf/2, the same
    // offset drawPlug uses for its prongs.
    p.setPen(pen(Grey, 2.4, Qt::FlatCap));
    p.drawLine(QPointF(bodyR, cy), QPointF(cableTo, cy));
    p.setPen(pen(Grey, 1.0));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(bodyL, cy - bodyHalf, bodyR - bodyL, 2 * bodyHalf), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    const double off = bodyHalf * 0.5;
    p.drawEllipse(QPointF(bodyL + 1.6, cy - off), 0.8, 0.8);
    p.drawEllipse(QPointF(bodyL + 1.6, cy + off), 0.8, 0.8);
}

// Round badge with a white ring, used to mark a picture (add, record, remove).
void badge(QPainter &p, QPointF c, double r, const QColor &fill)
{
    // The ring width is r/5, but never less than 1.2, so small badges keep a visible ring.
    p.setPen(pen(White, std::max(1.2, r / 5.0)));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
}

void whiteX(QPainter &p, QPointF c, double half, double w)
{
    p.setPen(pen(White, w));
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(half, -half), c + QPointF(-half, half));
}

// The text is turned into a path and centred by the bounding box of its outlines, not by font
// metrics, so the visible ink is what ends up centred in box.
void textPath(QPainter &p, const QString &text, const QFont &font, const QRectF &box,
              const QColor &c)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    p.save();
    p.translate(box.center() - b.center());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
    p.restore();
}

// ---- 54x54 file buttons ----------------------------------------------------

void drawNeu(QPainter &p)
{
    // Four text lines, the last one shorter, with a green plus badge in the lower right.
    fillPoly(p, {{12, 5}, {32, 5}, {42, 15}, {42, 49}, {12, 49}}, Paper, pen(Grey, 1.6));
    fillPoly(p, {{32, 5}, {32, 15}, {42, 15}}, GreyLight, pen(Grey, 1.6));
    p.setPen(pen(BlueLight, 2.0, Qt::FlatCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(17, 22 + i * 6), QPointF(i == 3 ? 29 : 37, 22 + i * 6));
    badge(p, {39, 40}, 10, Green);
    p.setPen(pen(White, 3.2, Qt::FlatCap));
    p.drawLine(QPointF(33.5, 40), QPointF(44.5, 40));
    p.drawLine(QPointF(39, 34.5), QPointF(39, 45.5));
}

void drawOeffnen(QPainter &p)
{
    // back of the folder with its tab
    fillPoly(p, {{5, 11}, {19, 11}, {23, 15}, {45, 15}, {45, 44}, {5, 44}}, AmberDark,
             pen(AmberDark, 1.2));
    // sheet of paper sticking out
    fillPoly(p, {{11, 19}, {39, 19}, {39, 36}, {11, 36}}, Paper, pen(GreyMid, 1.0));
    // Two lines of differing length hint at text on the sheet; the front flap, drawn next, covers
    // its lower part.
    p.setPen(pen(BlueLight, 1.8, Qt::FlatCap));
    p.drawLine(QPointF(15, 24), QPointF(35, 24));
    p.drawLine(QPointF(15, 29), QPointF(31, 29));
    // front flap
    fillPoly(p, {{11, 25}, {51, 25}, {44, 46}, {4, 46}}, Amber, pen(AmberDark, 1.4));
}

void drawSpeichern(QPainter &p)
{
    drawDisk(p, QRectF(7, 7, 40, 40));
}

// In local coordinates the tip sits at the origin and the pencil runs along +x; rotate(-45) then
// points it up-right from the tip. Along x the parts are: the cone from 0 to 2*half, the body to
// len-2.2*half, the ferrule to len-1.2*half, and the eraser end to len. The wood cone is filled
// after the body so its outline lies on top.
void drawPencil(QPainter &p, QPointF tip, double len, double half)
{
    p.save();
    p.translate(tip);
    p.rotate(-45);
    const double cone = half * 2.0;
    const QPen outline = pen(Grey, 1.1);
    // body, ferrule, eraser end
    fillPoly(p, {{cone, -half}, {len - half * 2.2, -half}, {len - half * 2.2, half}, {cone, half}},
             Amber, outline);
    fillPoly(p, {{len - half * 2.2, -half}, {len - half * 1.2, -half}, {len - half * 1.2, half},
                 {len - half * 2.2, half}},
             GreyLight, outline);
    p.setPen(outline);
    p.setBrush(Red);
    p.drawRoundedRect(QRectF(len - half * 1.2, -half, half * 1.2, 2 * half), 1.5, 1.5);
    // sharpened wood and lead
    fillPoly(p, {{0, 0}, {cone, -half}, {cone, half}}, QColor(0xF2, 0xD3, 0xA0), outline);
    fillPoly(p, {{0, 0}, {cone * 0.38, -half * 0.38}, {cone * 0.38, half * 0.38}}, Grey);
    p.setPen(pen(AmberDark, 1.0, Qt::FlatCap));
    p.drawLine(QPointF(cone, 0), QPointF(len - half * 2.2, 0));
    p.restore();
}

void drawSpeichernUnter(QPainter &p)
{
    drawDisk(p, QRectF(4, 4, 36, 36));
    // white halo so that the pencil stands off the disk
    p.save();
    // The halo uses the same translate and rotate as drawPencil and extends a little beyond it: to
    // 33 instead of 32, and ±6.5 instead of ±4.6, plus a 3.5-px white pen. It is painted after the
    // disk and before the pencil.
    p.translate(20, 50);
    p.rotate(-45);
    p.setPen(pen(White, 3.5));
    p.setBrush(White);
    p.drawPolygon(QPolygonF({{-1.5, 0}, {10, -6.5}, {33, -6.5}, {33, 6.5}, {10, 6.5}}));
    p.restore();
    drawPencil(p, {20, 50}, 32, 4.6);
}

void drawExtras(QPainter &p)
{
    // An 8-tooth gear without a hole is drawn first. The odd-even ring between radii 6 and 11
    // darkens the centre, and the paper disc then fills the ring's inner hole.
    p.setPen(pen(Grey, 1.0));
    p.setBrush(GreyMid);
    p.drawPath(gearPath({27, 27}, 22, 16.5, 8, 0));
    p.setBrush(Grey);
    p.setPen(Qt::NoPen);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(QPointF(27, 27), 11, 11);
    ring.addEllipse(QPointF(27, 27), 6, 6);
    p.drawPath(ring);
    p.setBrush(Paper);
    p.drawEllipse(QPointF(27, 27), 6, 6);
}

void drawZurueck(QPainter &p)
{
    // frame of the full window left behind
    p.setPen(pen(GreyMid, 2.0, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 8, 42, 38));
    p.setPen(Qt::NoPen);
    p.setBrush(GreyMid);
    p.drawRect(QRectF(6, 8, 42, 6));
    // return arrow
    QPainterPath path;
    path.moveTo(22, 23);
    path.lineTo(31, 23);
    // Starting at the top of the 23..39 square, (31,23), the arc sweeps 180 degrees clockwise to
    // its bottom, (31,39). The path then runs left, so the arrow turns back on itself; its head
    // points left at y=23.
    path.arcTo(QRectF(23, 23, 16, 16), 90, -180);
    path.lineTo(16, 39);
    p.setPen(pen(Blue, 5.5, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    fillPoly(p, {{9, 23}, {22.5, 14}, {22.5, 32}}, Blue);
}

// ---- 24x24 ribbon buttons --------------------------------------------------

void drawVerbinden(QPainter &p)
{
    drawPlug(p, 0, 2.5, 10.5, 12, 5.5, 2, Green);
    drawSocket(p, 12.5, 20.5, 24, 12, 6.5, Green);
}

void drawTrennen(QPainter &p)
{
    drawPlug(p, 0, 1.5, 8, 12, 5.5, 3.5, Red);
    drawSocket(p, 16.5, 22.5, 24, 12, 6.5, Red);
}

void drawWerteLoeschen(QPainter &p)
{
    p.setPen(pen(Grey, 1.6, Qt::RoundCap));
    p.drawLine(QPointF(3, 21.5), QPointF(21, 21.5));
    drawEraser(p, {12.5, 11.5}, 17, 8);
}

void drawVollfenster(QPainter &p)
{
    const QRectF frame(2.5, 3.5, 19, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRect(frame);
    p.setBrush(Blue);
    p.drawRect(QRectF(2.5, 3.5, 19, 4));
    p.setPen(pen(Grey, 1.0, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    // diagonal double-headed arrow
    p.setPen(pen(Blue, 1.8, Qt::FlatCap));
    p.drawLine(QPointF(8, 16), QPointF(16, 11.5));
    // Two heads point away from each other at the ends of the diagonal shaft drawn just above.
    arrowHead(p, {5.5, 18}, {-1, 1}, 5, 2.8, Blue);
    arrowHead(p, {18.5, 9.5}, {1, -1}, 5, 2.8, Blue);
}

void drawVollbild(QPainter &p)
{
    p.setPen(pen(Grey, 1.0, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(GreyLight);
    p.drawRect(QRectF(8.5, 8.5, 7, 7));
    const QPointF c(12, 12);
    // For each of the four corners, a shaft runs from 5.5 to 7 px out from the centre, and a
    // right-angled head with 7-px legs ends at 10 px out.
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            const QPointF corner(c.x() + sx * 10, c.y() + sy * 10);
            const QPointF start(c.x() + sx * 5.5, c.y() + sy * 5.5);
            p.setPen(pen(Blue, 2.0, Qt::FlatCap));
            p.drawLine(start, corner - QPointF(sx * 3, sy * 3));
            fillPoly(p, {corner, corner - QPointF(sx * 7, 0), corner - QPointF(0, sy * 7)}, Blue);
        }
}

void drawAnzeigeLoeschen(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    p.drawRoundedRect(QRectF(1, 2, 22, 15), 1.5, 1.5);
    p.drawRect(QRectF(10, 17, 4, 3));
    p.drawRoundedRect(QRectF(6, 19.5, 12, 2.5), 1, 1);
    p.setBrush(Paper);
    p.drawRect(QRectF(3, 4, 18, 11));
    p.setPen(pen(BlueLight, 1.4, Qt::FlatCap));
    p.drawLine(QPointF(5, 7), QPointF(9, 7));
    p.drawLine(QPointF(5, 10), QPointF(8, 10));
    drawEraser(p, {14.5, 9.5}, 11, 5);
}

void drawDateiaufzeichnung(QPainter &p)
{
    drawDisk(p, QRectF(1.5, 1.5, 18, 18));
    badge(p, {17.5, 17.5}, 5.6, Red);
}

void drawSchriftart(QPainter &p)
{
    // textPath centres by the glyph outline, so a substituted font still ends up centred.
    QFont f("DejaVu Serif");
    f.setBold(true);
    f.setPixelSize(21);
    textPath(p, "A", f, QRectF(0, 0.5, 24, 18), Grey);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRect(QRectF(2, 20, 20, 3));
}

void drawSeriell(QPainter &p)
{
    // metal shell
    QPainterPath shell;
    shell.moveTo(1.5, 5.5);
    shell.lineTo(22.5, 5.5);
    shell.lineTo(19.5, 18.5);
    shell.lineTo(4.5, 18.5);
    shell.closeSubpath();
    p.setPen(pen(Grey, 1.0));
    p.setBrush(GreyMid);
    p.drawPath(shell);
    // insulating insert
    fillPoly(p, {{3.8, 7.5}, {20.2, 7.5}, {18.0, 16.5}, {6.0, 16.5}}, Grey);
    // 5 + 4 contacts
    p.setPen(Qt::NoPen);
    p.setBrush(AmberLight);
    // There are two rows of contacts, 2.8 apart; the row of four is shifted by half a pitch (1.4)
    // against the row of five.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(6.4 + i * 2.8, 10.2), 1.05, 1.05);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(7.8 + i * 2.8, 13.8), 1.05, 1.05);
}

void drawUdp(QPainter &p)
{
    arrow(p, {2, 8}, {22, 8}, 2.6, 6, 4.2, Blue);
    arrow(p, {22, 16.5}, {2, 16.5}, 2.6, 6, 4.2, Green);
}

void drawUrl(QPainter &p)
{
    const QPointF c(12, 12);
    const double r = 10.5;
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawEllipse(c, r, r);
    // The clip keeps the grid lines and the meridian ellipse inside the globe. The outline is
    // drawn after restore() so that it is not clipped.
    p.save();
    QPainterPath clip;
    clip.addEllipse(c, r, r);
    p.setClipPath(clip);
    p.setPen(pen(BluePale, 1.1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(0, 12), QPointF(24, 12));
    p.drawLine(QPointF(0, 6.5), QPointF(24, 6.5));
    p.drawLine(QPointF(0, 17.5), QPointF(24, 17.5));
    p.drawLine(QPointF(12, 0), QPointF(12, 24));
    p.drawEllipse(c, 5, r);
    p.restore();
    p.setPen(pen(BlueDark, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
}

void drawTest(QPainter &p)
{
    p.setPen(pen(GreenDark, 5.0));
    // The same check mark is drawn twice, first wide and dark, then narrower and lighter, which
    // gives it a dark border.
    p.drawPolyline(QPolygonF({{3.5, 12.5}, {9, 18.5}, {20.5, 5.5}}));
    p.setPen(pen(Green, 3.0));
    p.drawPolyline(QPolygonF({{3.5, 12.5}, {9, 18.5}, {20.5, 5.5}}));
}

void drawKanalliste(QPainter &p)
{
    // Four rows, 5 px apart, starting at y=4.5; every second row has a shorter line.
    for (int i = 0; i < 4; ++i) {
        const double y = 4.5 + i * 5;
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRect(QRectF(2, y - 1.5, 3, 3));
        p.setPen(pen(Grey, 1.8, Qt::FlatCap));
        p.drawLine(QPointF(8, y), QPointF(i % 2 ? 17 : 22, y));
    }
}

void drawHintergrund(QPainter &p)
{
    drawLandscape(p, QRectF(1.5, 3.5, 21, 17));
}

// ---- 32x32 instrument buttons ----------------------------------------------

void drawInstAd(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Lcd);
    p.drawRoundedRect(QRectF(2, 1, 28, 13), 2, 2);
    sevenSeg(p, 1, 5.5, 3.5, 4, 8, 1.3, LcdDigit);
    sevenSeg(p, 2, 12, 3.5, 4, 8, 1.3, LcdDigit);
    p.setPen(Qt::NoPen);
    p.setBrush(LcdDigit);
    p.drawRect(QRectF(18.2, 10.8, 1.6, 1.6));
    sevenSeg(p, 3, 22, 3.5, 4, 8, 1.3, LcdDigit);

    // dial with coloured scale
    const QPointF c(16, 30.5);
    const QRectF arc(c.x() - 12, c.y() - 12, 24, 24);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(Green, 3.2, Qt::FlatCap));
    // Qt arc angles are in sixteenths of a degree, and a negative span runs clockwise. The three
    // arcs are contiguous: green from 180 to 105, amber from 105 to 55, red from 55 to 0.
    p.drawArc(arc, 180 * 16, -75 * 16);
    p.setPen(pen(Amber, 3.2, Qt::FlatCap));
    p.drawArc(arc, 105 * 16, -50 * 16);
    p.setPen(pen(Red, 3.2, Qt::FlatCap));
    p.drawArc(arc, 55 * 16, -55 * 16);
    p.setPen(pen(Grey, 1.8));
    // The needle is at 125 degrees, which lies inside the green span.
    p.drawLine(c, polar(c, 10, 125));
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    p.drawEllipse(c, 2.4, 2.4);
}

void drawInstChart(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    p.drawRect(QRectF(4, 2, 26, 26));
    p.setPen(pen(GreyLight, 1.0, Qt::FlatCap));
    for (double y : {8.5, 14.5, 20.5})
        p.drawLine(QPointF(4, y), QPointF(30, y));
    for (double x : {10.5, 17.5, 24.5})
        p.drawLine(QPointF(x, 2), QPointF(x, 28));
    p.setPen(pen(Red, 1.6));
    p.drawPolyline(QPolygonF({{5, 25}, {11, 22}, {17, 24}, {23, 18}, {29, 19}}));
    p.setPen(pen(Blue, 2.2));
    p.drawPolyline(QPolygonF({{5, 21}, {10, 12}, {15, 16}, {21, 6}, {29, 10}}));
    p.setPen(pen(Grey, 1.6, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygonF({{3.5, 2}, {3.5, 28.5}, {30, 28.5}}));
}

void drawInstText(QPainter &p)
{
    p.setPen(pen(Grey, 1.0));
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(1.5, 6.5, 29, 19), 2.5, 2.5);
    QFont f("DejaVu Sans");
    f.setBold(true);
    f.setPixelSize(14);
    QPainterPath a, bc;
    a.addText(0, 0, f, "A");
    const QFontMetricsF fm(f);
    bc.addText(fm.horizontalAdvance("A"), 0, f, "bc");
    const QRectF all = a.boundingRect().united(bc.boundingRect());
    // The scale fits "Abc" into 24x12 while keeping its aspect. "bc" starts at A's advance, so the
    // two paths read as one word in two colours.
    const double k = std::min(24.0 / all.width(), 12.0 / all.height());
    p.save();
    p.translate(16, 16.2);
    p.scale(k, k);
    p.translate(-all.center());
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPath(a);
    p.setBrush(Grey);
    p.drawPath(bc);
    p.restore();
}

void drawInstSwitches(QPainter &p)
{
    // switched on
    p.setPen(pen(GreenDark, 1.0));
    p.setBrush(Green);
    p.drawRoundedRect(QRectF(2.5, 3.5, 27, 11), 5.5, 5.5);
    p.setPen(pen(GreenDark, 1.0));
    p.setBrush(White);
    p.drawEllipse(QPointF(24, 9), 4.2, 4.2);
    // switched off
    p.setPen(pen(Grey, 1.0));
    p.setBrush(GreyMid);
    p.drawRoundedRect(QRectF(2.5, 17.5, 27, 11), 5.5, 5.5);
    p.setBrush(White);
    p.drawEllipse(QPointF(8, 23), 4.2, 4.2);
}

void drawInstOpt(QPainter &p)
{
    const QPointF c(16, 16);
    p.setPen(pen(Amber, 2.0, Qt::RoundCap));
    // There are eight short rays, 45 degrees apart, starting at 22.5 so that none is exactly
    // horizontal or vertical.
    for (int i = 0; i < 8; ++i) {
        const double a = i * 45.0 + 22.5;
        p.drawLine(polar(c, 12.5, a), polar(c, 15, a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Grey);
    p.drawEllipse(c, 10.5, 10.5);
    p.setBrush(Green);
    p.drawEllipse(c, 8, 8);
    p.setBrush(GreenLight);
    p.drawEllipse(c + QPointF(0.8, 0.8), 4.5, 4.5);
    p.setBrush(White);
    p.drawEllipse(QPointF(13, 12.5), 2.4, 1.7);
}

void drawInstExt(QPainter &p)
{
    const QPointF c(16, 16);
    p.setPen(pen(Grey, 1.0));
    p.setBrush(GreyMid);
    p.drawPath(gearPath(c, 9.5, 7, 8, 2.8));
    arrow(p, {0.5, 9}, {9, 9}, 2.4, 4.5, 3.6, Green);
    arrow(p, {23, 23}, {31.5, 23}, 2.4, 4.5, 3.6, Blue);
}

void drawInstBmp(QPainter &p)
{
    const QRectF r(2.5, 4.5, 27, 23);
    p.save();
    p.setClipRect(r);
    p.fillRect(r, BlueLight);
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawRect(QRectF(21, 8, 4, 4));
    p.drawRect(QRectF(20, 9, 6, 2));
    p.drawRect(QRectF(22, 7, 2, 6));
    // pixelated mountains: columns of whole pixels, two at a time
    const int back[] = {14, 12, 10, 8, 10, 12, 14, 16, 18, 18, 18, 18, 18, 18};
    const int front[] = {20, 20, 20, 20, 18, 16, 14, 12, 14, 16, 18, 20, 20, 20};
    for (int i = 0; i < 14; ++i) {
        p.setBrush(GreenDark);
        p.drawRect(QRectF(2 + i * 2, 4 + back[i], 2, 28));
        p.setBrush(Green);
        p.drawRect(QRectF(2 + i * 2, 4 + front[i], 2, 28));
    }
    p.restore();
    p.setPen(pen(Grey, 1.0, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void drawEntfernen(QPainter &p)
{
    const QLineF a(7, 7, 25, 25), b(25, 7, 7, 25);
    // A wide dark stroke goes under a narrower red stroke along the same lines, giving the cross a
    // border.
    p.setPen(pen(RedDark, 7.5));
    p.drawLine(a);
    p.drawLine(b);
    p.setPen(pen(Red, 5.5));
    p.drawLine(a);
    p.drawLine(b);
}

void drawInterfaceEntfernen(QPainter &p)
{
    drawPlug(p, 0, 2.5, 11, 10, 6, 4, GreyMid);
    badge(p, {17, 17}, 6.2, Red);
    whiteX(p, {17, 17}, 2.6, 1.8);
}

// ---- send glyph ------------------------------------------------------------

void drawAusgang4(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(BluePale);
    p.drawRect(QRectF(3, 5, 17, 22));
    p.setPen(pen(Blue, 2.4, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{19.8, 10.5}, {19.8, 4.2}, {3.2, 4.2}, {3.2, 27.8},
                              {19.8, 27.8}, {19.8, 21.5}}));
    arrow(p, {9, 16}, {31, 16}, 4, 9, 7, Green);
}

// ---- application icon ------------------------------------------------------

void drawNorvak(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(BlueDark);
    // The second rect is 3 px shorter, so the darker first rect shows as a strip along the bottom.
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setBrush(Blue);
    p.drawRoundedRect(QRectF(2, 2, 60, 57), 12, 12);

    const QPointF c(32, 35);
    const double r = 20;
    const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(Green, 6, Qt::FlatCap));
    // The three arcs make up a continuous 240-degree scale from 210 down to -30 degrees. The ticks
    // below are 30 degrees apart, giving 9 from 210 to -30.
    p.drawArc(arc, 210 * 16, -95 * 16);
    p.setPen(pen(Amber, 6, Qt::FlatCap));
    p.drawArc(arc, 115 * 16, -55 * 16);
    p.setPen(pen(Red, 6, Qt::FlatCap));
    p.drawArc(arc, 60 * 16, -90 * 16);
    // ticks
    p.setPen(pen(White, 1.4, Qt::FlatCap));
    for (int i = 0; i <= 8; ++i) {
        const double a = 210 - i * 30;
        p.drawLine(polar(c, r - 5, a), polar(c, r - 8.5, a));
    }
    // needle and hub
    const double na = 55;
    const QPointF tip = polar(c, r - 3, na);
    const QPointF side1 = polar(c, 2.8, na + 90), side2 = polar(c, 2.8, na - 90);
    fillPoly(p, {tip, side1, side2}, White);
    p.setPen(Qt::NoPen);
    p.setBrush(White);
    p.drawEllipse(c, 4.2, 4.2);
    p.setBrush(BlueDark);
    p.drawEllipse(c, 1.8, 1.8);

    // digital read-out under the dial
    p.setBrush(Lcd);
    p.drawRoundedRect(QRectF(19, 45, 26, 11), 2, 2);
    sevenSeg(p, 4, 23, 47.5, 3.6, 6, 1.2, LcdDigit);
    sevenSeg(p, 2, 30.2, 47.5, 3.6, 6, 1.2, LcdDigit);
    sevenSeg(p, 7, 37.4, 47.5, 3.6, 6, 1.2, LcdDigit);
}

// ---- composition -----------------------------------------------------------

struct Picture {
    // The name is used both as the base of the PNG file name and as the label on the contact
    // sheet.
    const char *name;
    // The side length in pixels of the square picture.
    int size;
    QRgb key;
    // Paints the artwork in the picture's pixel coordinates on an antialiased painter.
    std::function<void(QPainter &)> draw;
};

// Lays the drawing over the key colour. Pixels with (almost) no coverage become
// the key colour; every other pixel is kept and, if it happens to equal the key
// colour exactly, moved one step darker so that it stays visible.
QImage overKey(const QImage &art, QRgb key)
{
    // art is premultiplied, so laying it over the opaque key is src + key*(255-a)/255, rounded by
    // the +127. For example, with key 192 (0xC0), a=128 and premultiplied red 100: 100 +
    // (192*127+127)/255 = 100 + 96 = 196.
    QImage out(art.size(), QImage::Format_RGB32);
    const int kr = qRed(key), kg = qGreen(key), kb = qBlue(key);
    for (int y = 0; y < art.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(art.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < art.width(); ++x) {
            const QRgb s = src[x]; // premultiplied
            const int a = qAlpha(s);
            // Coverage below 8/255 counts as background. This turns faint antialiasing fringes
            // into key colour, and so transparent, instead of leaving colours that are nearly the
            // key.
            if (a < 8) {
                dst[x] = key;
                continue;
            }
            const int inv = 255 - a;
            const int r = qRed(s) + (kr * inv + 127) / 255;
            const int g = qGreen(s) + (kg * inv + 127) / 255;
            const int b = qBlue(s) + (kb * inv + 127) / 255;
            // The clamp keeps rounding from pushing a channel past 255.
            QRgb c = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
            // Only the 24 colour bits are compared, so the alpha byte does not matter. A drawn
            // pixel equal to the key drops by one per channel; for KeySilver that gives 0xBF.
            if ((c & 0xFFFFFF) == (key & 0xFFFFFF))
                c = qRgb(kr - 1, kg - 1, kb - 1);
            dst[x] = c;
        }
    }
    return out;
}

QImage render(const Picture &pic)
{
    // The drawing is done on a transparent premultiplied canvas, which overKey expects. The
    // painter is ended before the pixels are read.
    QImage art(pic.size, pic.size, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    pic.draw(p);
    p.end();
    return overKey(art, pic.key);
}

// Key colour removed, as Norvak shows the picture.
QImage keyedOut(const QImage &img, QRgb key)
{
    // Every pixel that matches the key in its colour bits becomes 0, which is fully transparent.
    // This mirrors what the loader does, so the sheet shows each picture with its key removed.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = 0;
    }
    return out;
}

QImage contactSheet(const std::vector<Picture> &pics, const std::vector<QImage> &imgs)
{
    // The grid is 6 columns wide, and the row count rounds up: 31 pictures need 6 rows. A 160-px
    // cell holds the largest picture at 2x (128 px).
    const int cellW = 160, cellH = 230, cols = 6;
    const int rows = int((pics.size() + cols - 1) / cols);
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter p(&sheet);
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    p.setFont(f);
    for (size_t i = 0; i < pics.size(); ++i) {
        const int cx = int(i % cols) * cellW, cy = int(i / cols) * cellH;
        const QImage keyed = keyedOut(imgs[i], pics[i].key);
        const int s = pics[i].size, s2 = s * 2;
        // 2x on the light background, then 1x on light and on a dark tone
        p.drawImage(QRect(cx + (cellW - s2) / 2, cy + 6, s2, s2), keyed);
        // The 1x copies sit side by side, the left one on the light background and the right one
        // on a dark square padded by 4 px, so edges can be checked against both.
        const int y1 = cy + 140;
        p.drawImage(QPoint(cx + cellW / 2 - s - 6, y1), keyed);
        p.fillRect(QRect(cx + cellW / 2 + 2, y1 - 4, s + 8, s + 8), QColor(0x3A, 0x3F, 0x46));
        p.drawImage(QPoint(cx + cellW / 2 + 6, y1), keyed);
        p.setPen(Qt::black);
        p.drawText(QRect(cx, cy + 208, cellW, 20), Qt::AlignCenter,
                   QString("%1 %2").arg(pics[i].name).arg(s));
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the tool run without a display. It is set before QGuiApplication
    // is constructed and only when the variable is empty, so an explicit choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    // Exits with 2 on a usage error; each failure to create or write a file exits with 1.
    if (args.size() < 2) {
        err << "usage: gen-pictures OUTDIR [--sheet FILE]\n";
        return 2;
    }
    const QString outDir = args.at(1);
    QString sheetFile;
    // Requiring si > 0 keeps the program name from matching. A trailing --sheet with no file after
    // it is ignored, and no sheet is written.
    const int si = args.indexOf("--sheet");
    if (si > 0 && si + 1 < args.size())
        sheetFile = args.at(si + 1);

    // The order of this list sets the order on the contact sheet, and each name becomes the PNG
    // file name in OUTDIR.
    const std::vector<Picture> pics = {
        {"neu", 54, KeySilver, drawNeu},
        {"oeffnen", 54, KeySilver, drawOeffnen},
        {"speichernunter", 54, KeySilver, drawSpeichernUnter},
        {"speichern", 54, KeySilver, drawSpeichern},
        {"extras", 54, KeySilver, drawExtras},
        {"zurueck", 54, KeySilver, drawZurueck},
        {"verbinden", 24, KeySilver, drawVerbinden},
        {"trennen", 24, KeySilver, drawTrennen},
        {"werteloeschen", 24, KeySilver, drawWerteLoeschen},
        {"vollfenster", 24, KeySilver, drawVollfenster},
        {"vollbild", 24, KeySilver, drawVollbild},
        {"anzeigeloeschen", 24, KeySilver, drawAnzeigeLoeschen},
        {"dateiaufzeichnung", 24, KeySilver, drawDateiaufzeichnung},
        {"schriftart", 24, KeySilver, drawSchriftart},
        {"seriell", 24, KeySilver, drawSeriell},
        {"udp", 24, KeySilver, drawUdp},
        {"url", 24, KeySilver, drawUrl},
        {"test", 24, KeySilver, drawTest},
        {"kanalliste", 24, KeySilver, drawKanalliste},
        {"hintergrund", 24, KeySilver, drawHintergrund},
        {"instad", 32, KeySilver, drawInstAd},
        {"instchart", 32, KeySilver, drawInstChart},
        {"insttext", 32, KeySilver, drawInstText},
        {"instswitches", 32, KeySilver, drawInstSwitches},
        {"instopt", 32, KeySilver, drawInstOpt},
        {"instext", 32, KeySilver, drawInstExt},
        {"instbmp", 32, KeySilver, drawInstBmp},
        {"entfernen", 32, KeySilver, drawEntfernen},
        {"interfaceentfernen", 24, KeySilver, drawInterfaceEntfernen},
        {"ausgang4", 32, KeyLight, drawAusgang4},
        {"norvak", 64, KeySilver, drawNorvak},
    };

    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(outDir)) {
        err << "cannot create " << outDir << "\n";
        return 1;
    }
    std::vector<QImage> imgs;
    // imgs is kept parallel to pics for contactSheet. The loop stops at the first file that cannot
    // be written, so any pictures written before it stay on disk.
    for (const Picture &pic : pics) {
        imgs.push_back(render(pic));
        const QString file = QDir(outDir).filePath(QString::fromLatin1(pic.name) + ".png");
        if (!imgs.back().save(file, "PNG")) {
            err << "cannot write " << file << "\n";
            return 1;
        }
    }
    // The sheet is built only when --sheet gave a file, and only after every picture has been
    // written.
    if (!sheetFile.isEmpty() && !contactSheet(pics, imgs).save(sheetFile, "PNG")) {
        err << "cannot write " << sheetFile << "\n";
        return 1;
    }
    err << "wrote " << pics.size() << " pictures to " << outDir << "\n";
    return 0;
}
