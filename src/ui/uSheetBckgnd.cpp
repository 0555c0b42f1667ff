/*
 * Keeps one sheet's background and turns it into a ready-scaled image. SetPicFile loads through
 * LoadPicture, which hands on to Rescale; the mode and size setters also go through Rescale, which
 * gets the drawn size from ScaledSize and keeps a smoothly scaled copy for Paint. Changed passes
 * each reported change to the owning sheet through BackgroundChanged. The colour setters first run
 * the shared OnColorChanged hook.
 */
#include "uSheetBckgnd.h"

#include "uFileLoader.h"
#include "uQtColor.h"
#include "uSheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {
// Primary screen size, or a fixed size when there is no screen; it is the default user width and
// height.
QSize ScreenSize()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize(1024, 768);
}
} // namespace

TSheetBckgnd::TSheetBckgnd(TSheet *sheet) : FSheet(sheet)
{
    const QSize s = ScreenSize();
    FUserWidth = s.width();
    FUserHeight = s.height();
}

QSize TSheetBckgnd::ScaledSize(QSize picture, int mode, int userWidth, int userHeight)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    // The isEmpty check has ruled out a zero height. Example: 800x600 gives 1.333…, so FixWidth
    // with user width 1000 yields 1000 x 750.
    const double ratio = double(picture.width()) / double(picture.height());
    switch (mode) {
    case Stretch:
        return QSize(userWidth, userHeight);
    case FixWidth:
        return QSize(userWidth, int(std::lround(userWidth / ratio)));
    case FixHeight:
        return QSize(int(std::lround(userHeight * ratio)), userHeight);
    // Original, and any other mode value, keeps the picture's own size.
    default:
        return picture;
    }
}

void TSheetBckgnd::SetRunColor(int bgr)
{
    FRunColor = bgr;
    if (OnColorChanged)
        OnColorChanged(this);
    Changed();
}

void TSheetBckgnd::SetEditColor(int bgr)
{
    FEditColor = bgr;
    if (OnColorChanged)
        OnColorChanged(this);
    Changed();
}

void TSheetBckgnd::SetPicFile(const QString &file)
{
    FPicFile = file;
    LoadPicture();
}

void TSheetBckgnd::SetPicMode(int mode)
{
    // Out-of-range modes are ignored and keep the current mode and image.
    if (mode < Stretch || mode > Original)
        return;
    FPicMode = mode;
    Rescale();
}

void TSheetBckgnd::SetUserWidth(int w)
{
    // Values above MaxUserSize leave the width and the scaled picture as they were.
    if (w > MaxUserSize)
        return;
    FUserWidth = w;
    Rescale();
}

void TSheetBckgnd::SetUserHeight(int h)
{
    if (h > MaxUserSize)
        return;
    FUserHeight = h;
    Rescale();
}

void TSheetBckgnd::Reset()
{
    const QSize s = ScreenSize();
    FRunColor = DefaultRunColor;
    FEditColor = DefaultEditColor;
    FPicFile.clear();
    FPicture = QImage();
    FScaled = QImage();
    FEffWidth = FEffHeight = 0;
    FUserWidth = s.width();
    FUserHeight = s.height();
    FPicMode = FixWidth;
    Changed();
}

void TSheetBckgnd::LoadPicture()
{
    // The old picture is dropped first, so a failed load leaves no picture rather than the
    // previous one.
    FPicture = QImage();
    if (!FPicFile.isEmpty()) {
        QImage img;
        // A picture that cannot be read leaves the sheet with its colour alone.
        if (img.load(MakeAbsolute(FPicFile)))
            FPicture = img;
    }
    // With no picture the sheet is still told, because a picture may just have been removed.
    if (FPicture.isNull()) {
        FScaled = QImage();
        FEffWidth = FEffHeight = 0;
        Changed();
        return;
    }
    Rescale();
}

void TSheetBckgnd::Rescale()
{
    // Without a picture nothing is rescaled and the sheet is not told; the new mode or size takes
    // effect on the next load.
    if (FPicture.isNull())
        return;
    const QSize s = ScaledSize(FPicture.size(), FPicMode, FUserWidth, FUserHeight);
    FEffWidth = s.width();
    FEffHeight = s.height();
    // ScaledSize can give a zero side, e.g. FixWidth with user width 0, and then no scaled copy is
    // kept.
    if (s.width() > 0 && s.height() > 0)
        FScaled = FPicture.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else
        FScaled = QImage();
    Changed();
}

void TSheetBckgnd::Paint(QPainter &p, const QRect &area, bool editMode) const
{
    // The colour fills the whole area; the picture is clipped to it and leaves the colour showing
    // where it is smaller.
    p.fillRect(area, ToQColor(editMode ? FEditColor : FRunColor));
    if (!FScaled.isNull()) {
        p.save();
        p.setClipRect(area);
        p.drawImage(area.topLeft(), FScaled);
        p.restore();
    }
}

void TSheetBckgnd::Changed()
{
    if (FSheet)
        FSheet->BackgroundChanged();
}
