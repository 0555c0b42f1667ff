/*
 * Builds the terminal page and drives it. TTerminalSheet lays out a TTermBox for received bytes, a
 * read-only two-column list of frames with a delivered mark, and a light with its label. TTerm
 * collects input through AddChar and AddFrame into two buffers and moves it into the widgets only
 * in Refresh, which reads a buffer after Swap reports data and then takes items with Get until
 * none are left. Clear raises FBusy, so AddChar, Refresh and ListFrame do nothing while everything
 * is emptied.
 */
#include "uTermSheet.h"

#include "uPorts.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uShape.h"
#include "uTermBox.h"
#include "uTerminal.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QThread>

// ---------------------------------------------------------------------------------------------
// Sheet

TTerminalSheet::TTerminalSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TerminalSheet"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(0xF0F0F0));
    setPalette(pal);

    TermBox = new TTermBox(this);
    TermBox->setGeometry(16, 16, 278, 265);

    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("FrameGrid"));
    Grid->setHorizontalHeaderLabels(
        {ResStr("tterminalsheet.label1.caption", "Gefilterte Befehle"),
         ResStr("tterminalsheet.label2.caption", "verarbeitet")});
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    Grid->setColumnWidth(1, 90);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setFocusPolicy(Qt::NoFocus);
    QFont mono;
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    mono.setStyleHint(QFont::Monospace);
    Grid->setFont(mono);

    Light = new TShape(this);
    Light->setObjectName(QStringLiteral("TermLight"));
    Light->SetPenColor(0x808080);
    Light->SetBrushColor(TTerm::LightOff);
    LightLabel = new QLabel(ResStr("tmainform.checkbox1.caption", "Terminal aktiv"), this);
    hide();
}

void TTerminalSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Characters on the left, the frame list on the right, a status line underneath.
    const int w = width(), h = height();
    // The box takes eleven twentieths of the width left after three 16-pixel margins, at least
    // 278: at 800 pixels wide, (800 - 48) * 11 / 20 = 413, so the list starts at 445 and is 339
    // wide.
    const int boxWidth = std::max(278, (w - 48) * 11 / 20);
    const int bottom = std::max(265 + 16, h - 40);
    TermBox->setGeometry(16, 16, boxWidth, bottom - 16);
    Grid->setGeometry(16 + boxWidth + 16, 16, std::max(200, w - boxWidth - 48), bottom - 16);
    Light->setGeometry(16, bottom + 12, 14, 14);
    LightLabel->setGeometry(36, bottom + 8, 200, 22);
}

// ---------------------------------------------------------------------------------------------
// Logic

TTerm::TTerm(TTerminalSheet &sheet, QComboBox &portChoice) : FSheet(sheet), FPortChoice(portChoice)
{
}

bool TTerm::RouterConnected()
{
    const TTerminal *router = TTerminal::Instance();
    return router && router->IsConnected();
}

void TTerm::AddChar(char c)
{
    if (FBusy.load())
        return;
    FChars.Put(c);
    FNewData.store(true);
}

void TTerm::AddFrame(const QString &text, bool delivered) { FFrames.Put(text, delivered); }

void TTerm::Refresh()
{
    // FNewData is cleared before reading, so a byte put while the buffers are being read sets it
    // again for the next Refresh.
    if (!FNewData.load() || FBusy.load())
        return;
    FNewData.store(false);
    if (FChars.Swap()) {
        QByteArray batch;
        char c;
        while (FChars.Get(c))
            batch.append(c);
        // All bytes go to the box in one call, so it recomputes the scroll range and repaints once
        // per batch.
        FSheet.TermBox->AddChars(batch.constData(), int(batch.size()));
    }
    if (FFrames.Swap()) {
        QString text;
        bool delivered = false;
        while (FFrames.Get(text, delivered))
            ListFrame(text, delivered);
    }
}

void TTerm::ListFrame(const QString &text, bool delivered)
{
    if (text.isEmpty() || FBusy.load())
        return;
    // Rows read like "12 | text"; the counter keeps rising after old rows are removed, so the
    // number counts frames since the last Clear.
    ++FFrameCounter;
    QTableWidget &grid = *FSheet.Grid;
    if (grid.rowCount() < MaxRows) {
        grid.insertRow(grid.rowCount());
    } else {
        // The oldest row gives way; the list never exceeds MaxRows.
        grid.removeRow(0);
        grid.insertRow(grid.rowCount());
    }
    const int row = grid.rowCount() - 1;
    grid.setItem(row, 0,
                 new QTableWidgetItem(QString::number(FFrameCounter) + QStringLiteral(" | ") + text));
    auto *mark = new QTableWidgetItem(delivered ? QStringLiteral("x") : QString());
    mark->setTextAlignment(Qt::AlignCenter);
    grid.setItem(row, 1, mark);
    grid.scrollToBottom();
}

void TTerm::ApplyActive(bool active)
{
    FActive = active;
    // The light is updated first. Port 0 is then selected and stays selected while the terminal is
    // inactive; only an active terminal gets the chosen entry's index plus one.
    UpdateLight(RouterConnected());
    TNKPort::SelectTerminalPort(0);
    // A reader that is still feeding the old port finishes its byte first. Without a connection
    // there is no reader to wait for.
    if (RouterConnected())
        QThread::msleep(100);
    if (FActive)
        TNKPort::SelectTerminalPort(FSelectedIndex + 1);
}

void TTerm::FillPortChoice()
{
    // The blocker keeps the combo box from emitting index changes while it is emptied and
    // refilled.
    const QSignalBlocker quiet(&FPortChoice);
    FPortChoice.clear();
    int n = 1;
    for (const TNKPort *port : TNKPort::Ports())
        FPortChoice.addItem(QString::number(n++) + QStringLiteral(": ") + port->Description());
    if (FSelectedIndex >= FPortChoice.count())
        FSelectedIndex = 0;
    FPortChoice.setCurrentIndex(FPortChoice.count() > 0 ? FSelectedIndex : -1);
    ApplyActive(FActive);
}

void TTerm::PortChosen(int index)
{
    // The combo box reports -1 when it has no current entry, and that is treated as the first
    // entry.
    FSelectedIndex = std::max(0, index);
    ApplyActive(FActive);
    Clear();
}

void TTerm::Clear()
{
    FBusy.store(true);
    // Pending events are handled while FBusy is set, so any AddChar or Refresh reached through
    // them returns early.
    QApplication::processEvents();
    QThread::msleep(100);
    // What was queued before the clear belongs to the old picture.
    FChars.Clear();
    FFrames.Clear();
    FSheet.TermBox->Clear();
    FSheet.Grid->setRowCount(0);
    // Frame numbering restarts at 1.
    FFrameCounter = 0;
    FBusy.store(false);
}

void TTerm::UpdateLight(bool connected)
{
    FSheet.Light->SetBrushColor(LightColor(FActive, connected));
}
