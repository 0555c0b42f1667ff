/*
 * Console page and its logic. TConsoleSheet is the widget: a read-only monospace text box, with
 * two indicator lights and their labels below it. TCons receives texts through Add into FTexts.
 * Refresh swaps and drains that queue and splits each S or F frame into pieces and line ends,
 * which go to the text box while shown and to the log file while recording. The file is open only
 * while connected and recording: Started, Stopped and SetRecording open or close it, and each of
 * these and SetShown refreshes the lights.
 */
#include "uConsoleSheet.h"

#include "uFileLoader.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uShape.h"
#include "uTermSheet.h"

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>

// ---------------------------------------------------------------------------------------------
// Sheet

TConsoleSheet::TConsoleSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConsoleSheet"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(0xF0F0F0));
    setPalette(pal);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("ConsoleMemo"));
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont f;
    f.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
                   QStringLiteral("Monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(17);
    Memo->setFont(f);
    Memo->setPlainText(QStringLiteral("Konsole"));
    ApplyColors();

    auto light = [this](const char *name) {
        auto *s = new TShape(this);
        s->setObjectName(QLatin1String(name));
        s->SetPenColor(0x808080);
        s->SetBrushColor(TTerm::LightOff);
        return s;
    };
    ShownLight = light("ConsShownLight");
    RecLight = light("ConsRecLight");
    ShownLabel = new QLabel(ResStr("tmainform.checkboxconsactive.caption", "Konsole aktiv"), this);
    RecLabel = new QLabel(ResStr("tmainform.checkboxconsrec.caption", "Dateiaufzeichnung"), this);
    // The sheet starts hidden.
    hide();
}

void TConsoleSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The text box ends 40 pixels above the bottom, but never above y 60, and the lights and
    // labels sit in that strip. For example, height 500 gives bottom 460, a text box 444 high and
    // lights at y 472.
    const int bottom = std::max(60, height() - 40);
    Memo->setGeometry(16, 16, std::max(0, width() - 32), bottom - 16);
    ShownLight->setGeometry(16, bottom + 12, 14, 14);
    ShownLabel->setGeometry(36, bottom + 8, 160, 22);
    RecLight->setGeometry(200, bottom + 12, 14, 14);
    RecLabel->setGeometry(220, bottom + 8, 200, 22);
}

void TConsoleSheet::SetTextColor(int bgr)
{
    FTextColor = bgr;
    ApplyColors();
}

void TConsoleSheet::SetBackColor(int bgr)
{
    FBackColor = bgr;
    ApplyColors();
}

void TConsoleSheet::ApplyColors()
{
    QPalette pal = Memo->palette();
    pal.setColor(QPalette::Base, ToQColor(FBackColor));
    pal.setColor(QPalette::Text, ToQColor(FTextColor));
    Memo->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// Logic

TCons::TCons(TConsoleSheet &sheet) : FSheet(sheet) {}

TCons::~TCons()
{
    if (FFileOpen)
        FLog.close();
}

bool TCons::Add(const QString &text)
{
    // When Accepting() is false, the text is dropped and false is returned.
    if (!Accepting())
        return false;
    FTexts.Put(text);
    return true;
}

void TCons::Refresh()
{
    // Nothing is read unless Swap reports texts; then every queued text is processed in order.
    if (!FTexts.Swap())
        return;
    QString text;
    while (FTexts.Get(text))
        Process(text);
}

void TCons::Process(const QString &text)
{
    // Only frames whose first character is S, F, s or f are shown, and that type character itself
    // is never output.
    if (text.isEmpty())
        return;
    const QChar type = text.at(0);
    if (type != u'S' && type != u'F' && type != u's' && type != u'f')
        return;
    // Backslash-n, carriage return and line feed each end a line; the backslash pair is a
    // separator of two characters.
    qsizetype start = 1;
    // For example, "Sx\r\n" gives piece "x" and then two line ends, one for \r and one for \n, so
    // an empty line follows.
    for (qsizetype i = 1; i < text.size(); ++i) {
        const bool escape = text.at(i) == u'\\' && i + 1 < text.size() && text.at(i + 1) == u'n';
        const bool lineEnd = text.at(i) == u'\r' || text.at(i) == u'\n';
        if (!escape && !lineEnd)
            continue;
        AppendText(text.mid(start, i - start));
        EndLine();
        if (escape)
            ++i;
        start = i + 1;
    }
    // A trailing piece without a line end stays open, so the next text continues on the same line.
    AppendText(text.mid(start));
}

void TCons::AppendText(const QString &piece)
{
    if (piece.isEmpty())
        return;
    // The file and the screen get the same pieces independently; the file is written as UTF-8.
    if (FRecording.load() && FFileOpen)
        FLog.write(piece.toUtf8());
    if (FShown.load()) {
        QTextCursor c(FSheet.Memo->document());
        c.movePosition(QTextCursor::End);
        c.insertText(piece);
    }
}

void TCons::EndLine()
{
    if (FRecording.load() && FFileOpen) {
        FLog.write("\n");
        // The file is flushed at each line end, so it is current up to the last complete line.
        FLog.flush();
    }
    if (FShown.load()) {
        QTextDocument *doc = FSheet.Memo->document();
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        // Past MaxLines, the first block and its separator are removed, so the box keeps at most
        // MaxLines blocks. The view then scrolls to the end.
        if (doc->blockCount() > MaxLines) {
            QTextCursor first(doc->firstBlock());
            first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            first.removeSelectedText();
        }
        QScrollBar *bar = FSheet.Memo->verticalScrollBar();
        bar->setValue(bar->maximum());
    }
}

QString TCons::LogPath() const
{
    // Without a configured name, the log is record.dat in the application's local data folder,
    // which is created if missing. A configured name is passed through MakeAbsolute.
    if (LogFileName.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(dir);
        return QDir(dir).filePath(QStringLiteral("record.dat"));
    }
    return MakeAbsolute(LogFileName);
}

void TCons::StartRecording()
{
    if (FFileOpen)
        return;
    FLog.setFileName(LogPath());
    // After one successful open, FAppendNext is true, so later recordings append after an empty
    // line instead of truncating the file.
    const QIODevice::OpenMode mode =
        FAppendNext ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    // A file that cannot be opened leaves the console working without recording.
    if (!FLog.open(mode))
        return;
    if (FAppendNext)
        FLog.write("\n");
    const QLocale locale;
    // Each recording starts with a line holding the locale's short date and the time as hh:mm.ss
    // between dashes.
    const QString header = QStringLiteral("--- ") +
                           locale.toString(QDate::currentDate(), QLocale::ShortFormat) +
                           QStringLiteral(" ") +
                           QTime::currentTime().toString(QStringLiteral("hh:mm.ss")) +
                           QStringLiteral(" ---\n");
    FLog.write(header.toUtf8());
    FLog.flush();
    // FFileOpen is set only after a successful open, so a failed open lets the next Started or
    // SetRecording try again.
    FFileOpen = true;
    FAppendNext = true;
}

void TCons::StopRecording()
{
    // What is still queued belongs into the file.
    Refresh();
    FLog.close();
    FFileOpen = false;
}

void TCons::SetShown(bool shown)
{
    FShown.store(shown);
    UpdateLights();
}

void TCons::SetRecording(bool recording)
{
    // Texts queued before switching off still go into the file.
    if (!recording && FFileOpen)
        StopRecording();
    // The flag is stored even while disconnected; the file is then opened later, in Started.
    FRecording.store(recording);
    if (recording && FConnected)
        StartRecording();
    UpdateLights();
}

void TCons::Started()
{
    FConnected = true;
    if (FRecording.load())
        StartRecording();
    UpdateLights();
}

void TCons::Stopped()
{
    FConnected = false;
    // StopRecording is reached here only with an open file, so the queued texts are written before
    // closing.
    if (FRecording.load() && FFileOpen)
        StopRecording();
    UpdateLights();
}

void TCons::Clear() { FSheet.Memo->clear(); }

void TCons::UpdateLights()
{
    // Each light's colour comes from its own switch combined with the connection state.
    FSheet.ShownLight->SetBrushColor(TTerm::LightColor(FShown.load(), FConnected));
    FSheet.RecLight->SetBrushColor(TTerm::LightColor(FRecording.load(), FConnected));
}
