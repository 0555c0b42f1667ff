#pragma once
// The terminal's character view: every received byte in a cell 14 pixels wide, control bytes as
// their Unicode control pictures with the hexadecimal code beneath, lines wrapped at the drawing
// width, the oldest screen line dropped beyond 200 lines or 35000 characters.

#include <QWidget>

#include <cstdint>
#include <deque>

class QScrollBar;

// One received byte as the view shows it.
struct TTermChar {
    char Ch = 0;          // the byte
    bool Control = false; // shown as a control picture
    char16_t Code = 0;    // control picture (U+2400 + byte, U+2421 for 127); 0 for printables
};

// The chain of shown characters and its line bookkeeping, without any widget, so the wrapping
// and limit rules can be checked as numbers.
class TTermText {
public:
    static constexpr int CellWidth = 14;
    static constexpr int MaxLines = 200;
    static constexpr int MaxChars = 35000;

    static TTermChar MakeChar(char c);

    // Appends one byte: the line width grows by one cell and wraps when it exceeds the drawing
    // width; then the oldest screen line goes while a limit is exceeded.
    void Append(char c);
    void Clear();
    // A new drawing width re-wraps what is there; the limits apply again.
    void SetDrawWidth(int width);

    int DrawWidth() const { return FDrawWidth; }
    int CellsPerLine() const;
    int Count() const { return int(FItems.size()); }
    int LineCount() const { return FLineCount; }
    int LineWidth() const { return FLineWidth; }
    const TTermChar &At(int index) const { return FItems[size_t(index)]; }

private:
    void ApplyLimits();
    void Rewrap();

    std::deque<TTermChar> FItems; // oldest first
    int FLineCount = 1;           // screen lines, the current (possibly empty) one included
    int FLineWidth = 0;           // pixels used on the current line
    int FDrawWidth = 264;         // width of the drawing area
};

// The panel: a drawing area and a vertical scroll bar. New characters scroll to the end when the
// view was at the end; a user who scrolled back keeps the place.
class TTermBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int LineHeight = 24;

    explicit TTermBox(QWidget *parent = nullptr);

    void AddChar(char c);
    void AddChars(const char *data, int size);
    void Clear();

    const TTermText &Text() const { return FText; }
    QWidget *Area() const { return FArea; }
    QScrollBar *ScrollBar() const { return FScroll; }
    int TopLine() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class TTermArea;
    void UpdateScrollRange(bool toEnd);
    void PaintArea(QWidget *area);

    TTermText FText;
    QWidget *FArea = nullptr;
    QScrollBar *FScroll = nullptr;
};
