#pragma once
// The background of one sheet: a run colour, an edit colour and an optional picture that is
// scaled in one of four ways and drawn into the sheet's top-left corner.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class TSheet;

class TSheetBckgnd {
public:
    enum TPicMode { Stretch = 0, FixWidth = 1, FixHeight = 2, Original = 3 };
    static constexpr int DefaultRunColor = 0xE9DCD1;
    static constexpr int DefaultEditColor = 0xD2EAEC;
    // Sizes above this are typing errors and are refused.
    static constexpr int MaxUserSize = 9000;

    explicit TSheetBckgnd(TSheet *sheet);

    // Size the picture is drawn at, for a picture of the given size.
    static QSize ScaledSize(QSize picture, int mode, int userWidth, int userHeight);

    int RunColor() const { return FRunColor; }
    void SetRunColor(int bgr);
    int EditColor() const { return FEditColor; }
    void SetEditColor(int bgr);
    QString PicFile() const { return FPicFile; }
    // Loads the picture; a file that cannot be read leaves no picture.
    void SetPicFile(const QString &file);
    int PicMode() const { return FPicMode; }
    void SetPicMode(int mode);
    int UserWidth() const { return FUserWidth; }
    void SetUserWidth(int w);
    int UserHeight() const { return FUserHeight; }
    void SetUserHeight(int h);
    int EffWidth() const { return FEffWidth; }
    int EffHeight() const { return FEffHeight; }

    // What the property listing shows for width and height: the user's value where the mode lets
    // it be edited, the resulting size where it follows from the picture.
    bool WidthEditable() const { return FPicMode == Stretch || FPicMode == FixWidth; }
    bool HeightEditable() const { return FPicMode == Stretch || FPicMode == FixHeight; }
    int ShownWidth() const { return WidthEditable() ? FUserWidth : FEffWidth; }
    int ShownHeight() const { return HeightEditable() ? FUserHeight : FEffHeight; }

    // Back to the colours and sizes of a new sheet, without a picture.
    void Reset();
    void LoadPicture();
    void Rescale();
    // Colour for the mode, then the scaled picture at the top-left corner.
    void Paint(QPainter &p, const QRect &area, bool editMode) const;

    const QImage &Picture() const { return FPicture; }
    const QImage &Scaled() const { return FScaled; }
    TSheet *Sheet() const { return FSheet; }

    // Runs after a colour changed, so that the tab bar can follow the active sheet.
    static inline std::function<void(TSheetBckgnd *)> OnColorChanged;

private:
    void Changed();

    TSheet *FSheet;
    QImage FPicture;
    QImage FScaled;
    int FEffWidth = 0;
    int FEffHeight = 0;
    int FRunColor = DefaultRunColor;
    int FEditColor = DefaultEditColor;
    QString FPicFile;
    int FUserWidth = 0;
    int FUserHeight = 0;
    int FPicMode = FixWidth;
};
