/*
 * Builds and runs the main window. StartUp creates the panels, the run sheet with its first sheet
 * and tab bar, the ribbon with its mode tabs and the other work sheets, registers file sections
 * once per process, then creates the router, file handling and view mode, and leaves the command
 * line to the first idle pass. A mode tab goes through TSheetSelect::Change to ModeChanged, which
 * syncs the port boxes, shows one work sheet, sets edit mode and compiles where needed. Sheets
 * follow the tab bar's new, change, delete and move callbacks, and UpdateSheetCounts publishes the
 * sheet count and shown sheet into atomics. The destructor unhooks every static callback and host
 * pointer that captures this window before it deletes the run sheet.
 */
#include "uMain.h"

#include "IconButton.h"
#include "UCalculate.h"
#include "uAbout.h"
#include "uCmdArgs.h"
#include "uCopyPaste.h"
#include "uComPort.h"
#include "uConsoleSheet.h"
#include "uDialogs.h"
#include "uEditMode.h"
#include "uFileHandling.h"
#include "uInterfaceSheet.h"
#include "uInstruments.h"
#include "uMemFunctions.h"
#include "uNKControls.h"
#include "uNumberText.h"
#include "uPorts.h"
#include "uPropertyEditor.h"
#include "uPropertyForm.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uRibbonButton.h"
#include "uRunSheet.h"
#include "uSendAnim.h"
#include "uSettings.h"
#include "uShape.h"
#include "uSheet.h"
#include "uSheetBckgnd.h"
#include "uTabBar.h"
#include "uTabLeiste.h"
#include "uTermSheet.h"
#include "uUDPPort.h"
#include "uURLPort.h"
#include "uViewMode.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

namespace {
// Ribbon height: the top 30 pixels hold the mode tab bar, and the other 90 hold MenueBar.
constexpr int MenueHeight = 120;
// Width the channel table takes from the right of the work area while it is visible.
constexpr int SidePanelWidth = 400;
// Run sheet colours for run mode and edit mode, passed to FRunSheet->SetColor in ModeChanged.
constexpr int RunColor = 0xE9DCD1;
constexpr int EditColor = 0xD2EAEC;

// File sections are class-wide: registered once per process, whatever the number of windows.
void RegisterSectionsOnce()
{
    // A second window finds this flag set and registers nothing, so each section is registered
    // only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    TSettings::RegisterFileSection();
    TSheet::RegisterFileSection();
    TComPort::RegisterFileSection();
    TUDPPort::RegisterFileSection();
    TURLPort::RegisterFileSection();
    RegisterInstrumentSections();
}

// Linear search by name; it returns nullptr when no set matches, and ProjectSections then stores
// that null set unchanged.
const TFLSet *FindSet(const char *name)
{
    for (const auto &set : TFLSet::Registered())
        if (set->Name() == QLatin1String(name))
            return set.get();
    return nullptr;
}
} // namespace

// The arguments are only kept here; FirstIdle evaluates them after the event loop has started.
TMainForm::TMainForm(QStringList args) : FArgs(std::move(args)) { StartUp(); }

TMainForm::~TMainForm()
{
    // The router stops first, before any of the views it reports to are unhooked below.
    if (FRouter)
        FRouter->Disconnect();
    // The property form outlives the window that hosts it.
    TPropertyEditor::HidePanel();
    // Only a form hosted by this window's panel is released; a form hosted elsewhere keeps its
    // host.
    if (TPropertyForm *form = TPropertyForm::Instance(); form && form->Host() == PanelProperties)
        form->SetHost(nullptr);
    // Ports outlive the window; their list changes no longer reach it.
    TNKPort::OnListChanged = nullptr;
    if (TNKElementData::Host() == this)
        TNKElementData::SetHost(nullptr);
    // Sheets and their instruments go before the router they are registered with; the tab bar
    // goes with them and must not be reached on the way.
    if (TSheet::TabBar == FTabLeiste)
        TSheet::TabBar = nullptr;
    // Each of these static hooks holds a lambda that captures this, so all of them must be cleared
    // before the window is gone.
    TSheetBckgnd::OnColorChanged = nullptr;
    TEditor::ClearSelection();
    TEditor::OnSelectionChanged = nullptr;
    TEditor::HideChannelTable = nullptr;
    // The tab bar callbacks also capture this; clearing them keeps the teardown of the sheets from
    // calling back into the window.
    if (FTabLeiste) {
        FTabLeiste->OnChange = nullptr;
        FTabLeiste->OnNew = nullptr;
        FTabLeiste->OnDelete = nullptr;
        FTabLeiste->OnMove = nullptr;
    }
    // Deleting the run sheet in the body takes its sheets and instruments down while FRouter, a
    // member destroyed only after this body, still exists.
    delete FRunSheet;
    FRunSheet = nullptr;
}

void TMainForm::StartUp()
{
    setObjectName(QStringLiteral("MainForm"));
    setCentralWidget(new QWidget(this));
    resize(974, 509);
    // 1. Font; 2. caption of a window without a project.
    setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    SetCaption(TFileHandling::Caption(QString()));
    // 3. The millisecond counter starts on first use.
    Panel1 = new QWidget(centralWidget());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    PanelProperties = new QWidget(centralWidget());
    PanelProperties->setObjectName(QStringLiteral("PanelProperties"));
    PanelProperties->hide();
    // 12. The property form lives as long as the process; a window only hosts it.
    TPropertyForm *form = TPropertyForm::Instance();
    if (form)
        form->SetHost(PanelProperties);
    else
        form = new TPropertyForm(PanelProperties);
    // The form asks for the ribbon's lower edge: the bottom of MenueBar while the ribbon is
    // visible, otherwise 0.
    form->SetRibbonBottom([this] {
        return Menue && Menue->isVisible() ? MenueBar->y() + MenueBar->height() : 0;
    });
    PanelChannelArea = new QWidget(centralWidget());
    PanelChannelArea->setObjectName(QStringLiteral("PanelChannelArea"));
    PanelChannelArea->hide();

    // 4.-7. Run sheet with the first sheet.
    FRunSheet = new TRunSheet(Panel1);
    FRunSheet->setFont(font());
    FRunSheet->show();
    TEditor::SetRunSheet(FRunSheet);
    // Captures this; the destructor clears it again.
    TEditor::HideChannelTable = [this] { PanelChannelArea->hide(); };
    TNKElementData::SetHost(this);
    TSheet::SheetForNextSection = [this] { return SheetForNextSection(); };
    TSheet *first = NewSheet();
    TSheet::SetActive(first);
    first->show();
    // The first sheet section read from a project reuses this empty sheet instead of adding a tab
    // (see SheetForNextSection).
    TSheet::FirstSheetFree = true;
    FTabLeiste = new TTabLeiste(FRunSheet);
    FTabLeiste->setFont(font());
    FRunSheet->SetTabBar(FTabLeiste);
    FTabLeiste->show();
    TSheet::TabBar = FTabLeiste;
    // Every tab bar event is routed here, so sheet list and tabs stay in step.
    FTabLeiste->OnChange = [this] { SheetChange(); };
    FTabLeiste->OnNew = [this] { NewSheet(); };
    FTabLeiste->OnDelete = [this](int index) { DeleteSheet(index); };
    FTabLeiste->OnMove = [this](int from, int to) { MoveSheet(from, to); };
    TSheetBckgnd::OnColorChanged = [this](TSheetBckgnd *) { UpdateTabColor(); };
    UpdateSheetCounts();

    // 8. The start-up pause before the window is first shown.
    if (StartupDelayMs > 0)
        QThread::msleep(StartupDelayMs);

    // 10.-11. Mode switcher and the ribbon with its tab bar.
    FSheetSelect = std::make_unique<TSheetSelect>(*this);
    BuildMenue();
    // Five tabs, whose indexes 0 to 4 are the cases of ModeChanged: run, edit, console, terminal,
    // interface.
    FTabBar = new TTabBar(Menue, 5);
    // Starts 120 pixels in and leaves 135 on the right for the status controls; LayoutWork
    // recomputes this on every resize and clamps it at 0.
    FTabBar->setGeometry(120, 0, width() - 255, 30);
    FTabBar->Captions = {ResStr("ulangstrings.stabrun", "Ausführen"),
                         ResStr("ulangstrings.stabedit", "Bearbeiten"),
                         ResStr("ulangstrings.stabcons", "Konsole"),
                         ResStr("ulangstrings.stabterm", "Terminal"),
                         ResStr("ulangstrings.stabinterf", "Schnittstelle")};
    FTabBar->TabWidths = {100, 100, 100, 100, 100};
    FTabBar->SetTabIndex(0);
    FTabBar->SetColor(0xC0C0C0);
    FTabBar->ArrangeTabs();
    FTabBar->OnChange = [this](TTabBar *bar) { FSheetSelect->Change(bar); };
    FTabBar->show();
    BuildViewBars();

    // 15.-17. The sheets of the other modes.
    BuildOtherSheets();

    // 18.-19. Class initialisations and the file sections.
    InitFormulaEngine();
    RegisterSectionsOnce();
    // Listings are built once and re-captioned on later calls (a second window, a language).
    InitInstrumentListings();
    InitBackgroundListing();
    // The filter is installed application-wide so that eventFilter sees key presses of any child
    // of the run sheet and the events of the console colour swatches.
    qApp->installEventFilter(this);
    // Runs before OnChanged is hooked, so copying the console's values into the settings triggers
    // no ReflectSettings.
    ConsoleToSettings();
    TSettings::Instance().OnChanged = [this] { ReflectSettings(); };

    // 20. Router and project file handling.
    FRouter = std::make_unique<TTerminal>();
    FRouter->SetView(this);
    FFiles = std::make_unique<TFileHandling>(*this);
    FView = std::make_unique<TViewMode>(*this);

    // 21.-22. Compile-state option and the number formats.
    TSettings::Instance().ShowCompileState = true;
    InitNumberFormat();
    // 23. Device name presets of the serial page.
    InterfaceSheet->FillPortPresets();

    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(save, &QShortcut::activated, this, [this] { FFiles->Save(); });
    auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(open, &QShortcut::activated, this, [this] { FFiles->Open(); });

    // The first full layout; earlier resize events returned early because Menue did not exist yet.
    LayoutWork();
    // 24. Edit mode.
    SelectModeTab(1);
    ShowStatus(StatusLook(0));

    FAbout = new TFormAbout(this);
    // 27. The command line waits until the event loop first runs.
    QTimer::singleShot(0, this, [this] { FirstIdle(); });
}

void TMainForm::FirstIdle()
{
    // About texts are filled before the command line is evaluated; the font sizes are set last: 8
    // pt help memos, a 10 pt status label and a 7 pt library list.
    FAbout->FillTexts();
    TCmdArgs::Evaluate(FArgs, *this, *FFiles, *FView);
    for (QPlainTextEdit *memo : {MemoHelpCons, MemoHelpTerm, MemoHelpInterf}) {
        QFont f = memo->font();
        f.setPointSize(8);
        memo->setFont(f);
    }
    QFont f = StatusLabel->font();
    f.setPointSize(10);
    StatusLabel->setFont(f);
    QFont lf = FAbout->MemoLibs->font();
    lf.setPointSize(7);
    FAbout->MemoLibs->setFont(lf);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    LayoutWork();
}

void TMainForm::LayoutWork()
{
    QWidget *client = centralWidget();
    // Resize events can arrive before BuildMenue has created Menue; layout waits until it exists.
    if (!client || !Menue)
        return;
    const int w = client->width();
    const int h = client->height();
    // The ribbon shows in view mode 0 and also while FView does not exist yet during StartUp.
    const bool ribbon = !FView || FView->Mode() == 0;
    Menue->setVisible(ribbon);
    Menue->setGeometry(0, 0, w, MenueHeight);
    if (FTabBar)
        FTabBar->setGeometry(120, 0, std::max(0, w - 255), 30);
    MenueBar->setGeometry(0, 30, w, MenueHeight - 30);
    // Right-edge controls, e.g. at w = 974: extras button at x = 943, the status shape and label
    // both at x = 839, and the light 2 pixels inside it at x = 841, y = 6.
    IconButtonExtras->setGeometry(w - 31, 0, 29, 29);
    ConnectStatus3->setGeometry(w - 135, 4, 100, 22);
    StatusLabel->setGeometry(w - 135, 4, 100, 22);
    Alive->setGeometry(w - 133, 6, 4, 4);

    // Example: w = 974 with the ribbon and channel table visible gives right = 574, so the table
    // sits at x = 574, y = 120, 400 wide, and Panel1 is 574 wide; a window narrower than 400 gives
    // Panel1 width 0.
    const int top = ribbon ? MenueHeight : 0;
    int right = w;
    // The channel table takes room from the sheets; the property panel floats over them on the
    // side away from its instrument.
    if (PanelChannelArea->isVisible()) {
        right -= SidePanelWidth;
        PanelChannelArea->setGeometry(right, top, SidePanelWidth, h - top);
    }
    Panel1->setGeometry(0, top, std::max(0, right), h - top);
    // All four work sheets fill Panel1, hidden ones too, so that a mode switch only has to show
    // one of them.
    for (QWidget *sheet : {static_cast<QWidget *>(FRunSheet), static_cast<QWidget *>(InterfaceSheet),
                           static_cast<QWidget *>(TerminalSheet),
                           static_cast<QWidget *>(ConsoleSheet)})
        if (sheet)
            sheet->setGeometry(Panel1->rect());
    TPropertyEditor::PlacePanel();
}

void TMainForm::ShowViewBars(int mode)
{
    // Mode 1 is the full-window view and mode 2 the full-screen view, each with its own bar; mode
    // 0 keeps the ribbon.
    FullWindowMenu->setVisible(mode == 1);
    FullScreenMenu->setVisible(mode == 2);
    // Lay out for the new view before the bars are raised above the work area.
    Menue->setVisible(mode == 0);
    const int w = centralWidget()->width();
    const int h = centralWidget()->height();
    const int top = mode == 0 ? MenueHeight : 0;
    Panel1->setGeometry(0, top, w, h - top);
    // Only the run sheet is resized here; the other work sheets keep their size until the next
    // LayoutWork.
    if (FRunSheet)
        FRunSheet->setGeometry(Panel1->rect());
    FullWindowMenu->raise();
    FullScreenMenu->raise();
    TPropertyEditor::PlacePanel();
}

void TMainForm::OpenPopupBelow(QMenu *menu, QWidget *button)
{
    // The button's x and y are in its parent's coordinates, so the parent maps the point 2 pixels
    // below the button's lower left corner to the screen.
    const QPoint at = button->parentWidget()->mapToGlobal(
        QPoint(button->x(), button->y() + button->height() + 2));
    menu->popup(at);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Edit mode sees every key of the run sheet first, before shortcuts and the focused control.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        watched->isWidgetType() && FRunSheet &&
        (watched == FRunSheet || FRunSheet->isAncestorOf(static_cast<QWidget *>(watched)))) {
        // ShortcutOverride also carries a QKeyEvent, so the cast holds for both event types.
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys the editor does not want go on to shortcuts and the focused control as usual.
        if (TEditor::WantsKey(key->key(), key->modifiers())) {
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();   // no shortcut: the key comes as a key press
            else
                TEditor::KeyDown(key->key(), key->modifiers());
            return true;
        }
    }
    // Hovering a console colour swatch changes its pen colour, and a left release opens its colour
    // dialog and is consumed; Enter and Leave still reach the base class.
    for (TShape *swatch : {ConsFontColor, ConsBackColor}) {
        if (watched != swatch)
            continue;
        if (event->type() == QEvent::Enter)
            swatch->SetPenColor(0xD0A886);
        else if (event->type() == QEvent::Leave)
            swatch->SetPenColor(0xB4B4B4);
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (swatch == ConsFontColor)
                ChooseConsoleTextColor();
            else
                ChooseConsoleBackColor();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Modes

void TSheetSelect::Change(TTabBar *bar)
{
    const int index = bar->TabIndex;
    // MenueBar holds one ribbon page per tab, selected by the same index before the mode itself
    // changes.
    FForm.MenueBar->setCurrentIndex(index);
    FForm.ModeChanged(index);
}

void TMainForm::ShowWorkSheet(QWidget *sheet)
{
    // The requested sheet is shown last, so it is never left hidden even though it is one of the
    // four in the list.
    for (QWidget *w : {static_cast<QWidget *>(FRunSheet), static_cast<QWidget *>(InterfaceSheet),
                       static_cast<QWidget *>(TerminalSheet),
                       static_cast<QWidget *>(ConsoleSheet)})
        if (w != sheet)
            w->hide();
    sheet->show();
}

void TMainForm::ModeChanged(int index)
{
    // Ports read from a project have no box yet; a box must exist before any connection
    // attempt can show its light.
    InterfaceSheet->SyncBoxes();
    switch (index) {
    // Run mode hides hidden elements, compiles all functions and shows their compile states; the
    // tab bar leaves edit state.
    case 0: {
        TPropertyEditor::HidePanel();
        PanelChannelArea->hide();
        ShowWorkSheet(FRunSheet);
        SetEditMode(false);
        FRunSheet->SetColor(RunColor);
        UpdateTabColor();
        TNKElementData::SetHiddenVisible(false);
        TDynaFunctionManager::CompileAll();
        ShowCompileStates();
        FTabLeiste->EditFlag = false;
        break;
    }
    case 1:
        // Edit mode always disconnects first and hides the compile states before editing begins.
        Disconnect();
        HideCompileStates();
        ShowWorkSheet(FRunSheet);
        TNKElementData::SetHiddenVisible(true);
        SetEditMode(true);
        FRunSheet->SetColor(EditColor);
        UpdateTabColor();
        FTabLeiste->EditFlag = true;
        break;
    case 2:
        TPropertyEditor::HidePanel();
        PanelChannelArea->hide();
        ShowWorkSheet(ConsoleSheet);
        SetEditMode(false);
        // The console opens scrolled to its newest line.
        ConsoleSheet->Memo->verticalScrollBar()->setValue(
            ConsoleSheet->Memo->verticalScrollBar()->maximum());
        TDynaFunctionManager::CompileAll();
        break;
    case 3:
        TPropertyEditor::HidePanel();
        PanelChannelArea->hide();
        ShowWorkSheet(TerminalSheet);
        SetEditMode(false);
        // Pending events run first, so the terminal sheet is painted before the compile starts.
        QApplication::processEvents();
        TDynaFunctionManager::CompileAll();
        FTerm->FillPortChoice();
        break;
    case 4:
        TPropertyEditor::HidePanel();
        PanelChannelArea->hide();
        // The boxes are refreshed before the sheet is shown, and the sheet is laid out before the
        // address lists are filled.
        InterfaceSheet->RefreshBoxes();
        ShowWorkSheet(InterfaceSheet);
        SetEditMode(false);
        LayoutWork();
        InterfaceSheet->UpdateAdresses();
        break;
    default:
        break;
    }
    // Runs for every mode, because most cases hide the channel table, which frees its room for the
    // sheets.
    LayoutWork();
    FRunSheet->update();
}

void TMainForm::SetEditMode(bool on)
{
    // FEditMode is the window's copy of the editor's state and is read by UpdateTabColor and
    // ShowCompileStates.
    FEditMode = on;
    TEditor::SetEditMode(on);
}

void TMainForm::ShowCompileStates()
{
    TNKElementData::ShowCompileStates(TSettings::Instance().ShowCompileState, FEditMode);
}

void TMainForm::HideCompileStates() { TNKElementData::HideCompileStates(); }

void TMainForm::CompileStateToggled(bool on)
{
    TSettings::Instance().ShowCompileState = on;
    if (on)
        ShowCompileStates();
    else
        HideCompileStates();
}

void TMainForm::SelectModeTab(int index)
{
    if (FTabBar)
        FTabBar->SetTabIndex(index);
}

// Before the tab bar exists the run tab, 0, is reported.
int TMainForm::ModeTab() const { return FTabBar ? FTabBar->TabIndex : 0; }

// ---------------------------------------------------------------------------------------------
// Run page

void TMainForm::Connect()
{
    InterfaceSheet->SyncBoxes();
    FRouter->Connect();
}

void TMainForm::Disconnect()
{
    if (FRouter)
        FRouter->Disconnect();
}

void TMainForm::ValueReset()
{
    // The router's values are reset first, then each instrument's, then the memory functions.
    FRouter->ResetValues();
    // Each sheet's element list is iterated over a copy, so a reset that changes sheet->Elements
    // cannot invalidate the loop.
    for (TSheet *sheet : TSheet::Sheets())
        for (TNKElement *e : std::vector<TNKElement *>(sheet->Elements))
            e->ResetValue();
    // The memory functions are reset while holding the router's lock, which is released when the
    // function returns.
    std::lock_guard<std::mutex> guard(FRouter->GetLock());
    TMemFunction::ResetAll();
}

void TMainForm::ManualReceive()
{
    // Example: "ab/#12" gives hash = 3, frame "#12" and notify false because '/' precedes '#';
    // "#12" gives hash = 0 and notify true; text without '#' is sent whole; input beyond 255
    // characters is dropped.
    const QString text = EditSimulateRecv->text().left(255);
    const qsizetype hash = text.indexOf(u'#');
    const QString frame = hash < 0 ? text : text.mid(hash);
    // "/#..." processes the frame without notifying the instruments.
    const bool notify = !(hash > 0 && text.at(hash - 1) == u'/');
    const bool delivered = FRouter->ProcessCommand(frame.toUtf8(), nullptr, notify);
    TAnim::Create(PanelRecvSimu, delivered ? 1 : 3, QRect(0, 0, 40, 4));
    // While disconnected the display is ticked by hand, so the simulated frame shows up at once.
    if (!FRouter->IsConnected())
        FRouter->DisplayTimerTick();
}

void TMainForm::ManualSend()
{
    bool sent = false;
    // Nothing is sent while disconnected, and the animation then shows failure.
    if (FRouter->IsConnected())
        sent = FRouter->SendLocked(1, EditSimulateSend->text().toUtf8());
    TAnim::Create(PanelSendSimu, sent ? 1 : 2, QRect(0, 0, 40, 4));
}

void TMainForm::AddInstrument(const char *className)
{
    TSheet *sheet = TSheet::Active();
    // The home sheet is set before creation, so the new instrument lands on the active sheet.
    TNKElement::SetCurrentHome(sheet);
    TNKElement *e = CreateInstrument(className);
    if (!e)
        return;
    // A new instrument would land on top of the last one at the origin; it takes the first free
    // place down the left edge instead, on the 10-pixel grid, so that every added instrument
    // can be seen at once.
    std::vector<QRect> taken;
    for (TNKElement *other : sheet->Elements)
        if (other != e)
            taken.push_back(other->geometry());
    e->move(FreePlace(taken, e->size(), sheet->height()));
}

QPoint TMainForm::FreePlace(const std::vector<QRect> &taken, QSize size, int sheetHeight)
{
    // Tries x = 0 at y = 0, 10, 20 and so on. Example: size 100x50 with one instrument at
    // (0,0,100x60) finds y = 0 to 50 taken and returns (0,60). An instrument taller than the sheet
    // still tries y = 0, and with no free place the origin is returned.
    for (int y = 0; y + size.height() <= std::max(sheetHeight, size.height()); y += 10) {
        const QRect place(QPoint(0, y), size);
        if (std::none_of(taken.begin(), taken.end(),
                         [&place](const QRect &r) { return r.intersects(place); }))
            return place.topLeft();
    }
    return QPoint(0, 0);
}

// ---------------------------------------------------------------------------------------------
// Sheets

TSheet *TMainForm::NewSheet()
{
    // Reached through the tab bar's new event; the sheet is sized to the sheet area and takes the
    // editor's current mode.
    auto *sheet = new TSheet(FRunSheet);
    sheet->setFont(font());
    sheet->setGeometry(FRunSheet->SheetArea());
    sheet->SetEditMode(TEditor::EditMode());
    UpdateSheetCounts();
    return sheet;
}

void TMainForm::SheetChange()
{
    const auto &sheets = TSheet::Sheets();
    const int index = FTabLeiste->ActiveIndex();
    // An index the sheet list does not have is ignored.
    if (index < 0 || index >= int(sheets.size()))
        return;
    // The property panel and selection are cleared before switching, so neither is left on the
    // hidden sheet.
    TPropertyEditor::HidePanel();
    TEditor::ClearSelection();
    TSheet *sheet = sheets[size_t(index)];
    if (TSheet *old = TSheet::Active(); old && old != sheet)
        old->hide();
    TSheet::SetActive(sheet);
    sheet->setGeometry(FRunSheet->SheetArea());
    sheet->show();
    UpdateTabColor();
    UpdateSheetCounts();
}

void TMainForm::DeleteSheet(int index)
{
    const auto &sheets = TSheet::Sheets();
    // The last remaining sheet is never deleted.
    if (index < 0 || index >= int(sheets.size()) || sheets.size() < 2)
        return;
    TSheet *sheet = sheets[size_t(index)];
    // The elements are cleared first, then the sheet is deleted.
    sheet->ClearElements();
    delete sheet;
    UpdateSheetCounts();
}

void TMainForm::MoveSheet(int from, int to)
{
    TSheet::SwapSheets(from, to);
    UpdateSheetCounts();
}

void TMainForm::UpdateTabColor()
{
    if (!FTabLeiste || !TSheet::Active())
        return;
    const TSheetBckgnd *bg = TSheet::Active()->Background();
    // The tab bar takes the active sheet's background colour for the current mode.
    FTabLeiste->SetColor(FEditMode ? bg->EditColor() : bg->RunColor());
}

TSheet *TMainForm::SheetForNextSection()
{
    // Only the first section after a reset reuses the empty first sheet; every later one gets a
    // new tab and sheet.
    if (TSheet::FirstSheetFree) {
        TSheet::FirstSheetFree = false;
        return TSheet::Active();
    }
    FTabLeiste->AddTab();   // the new sheet comes through the tab bar's new event
    // Activating the new last tab makes its sheet the active one, which is returned.
    FTabLeiste->SetActive(FTabLeiste->TabCount() - 1);
    return TSheet::Active();
}

void TMainForm::ActivateSheet(int index)
{
    if (index < 0 || index >= int(TSheet::Sheets().size()))
        return;
    if (index == FTabLeiste->ActiveIndex())
        SheetChange();   // the tab is already active; its sheet is shown all the same
    else
        FTabLeiste->SetActive(index);
}

void TMainForm::UpdateSheetCounts()
{
    // Published as atomics. Example: three sheets with the second active store 3 and 2; the shown
    // sheet is 1-based and falls back to 1 when the active sheet is not in the list.
    FSheetCount.store(int(TSheet::Sheets().size()));
    const auto &sheets = TSheet::Sheets();
    const auto it = std::find(sheets.begin(), sheets.end(), TSheet::Active());
    FShownSheet.store(it == sheets.end() ? 1 : int(it - sheets.begin()) + 1);
}

void TMainForm::ClearSheets()
{
    TEditor::ClearSelection();
    // Deleting from the end until one sheet remains; DeleteSheet itself would refuse the last one.
    while (TSheet::Sheets().size() > 1)
        DeleteSheet(int(TSheet::Sheets().size()) - 1);
    TSheet *first = TSheet::Sheets().front();
    first->ClearElements();
    FTabLeiste->Reset();
    TSheet::SetActive(first);
    first->Background()->Reset();
    first->setGeometry(FRunSheet->SheetArea());
    first->show();
    // After a reset the next loaded sheet section fills the first sheet again.
    TSheet::FirstSheetFree = true;
    UpdateTabColor();
    UpdateSheetCounts();
}

void TMainForm::SelectFirstSheet() { ActivateSheet(0); }

void TMainForm::ForEachInstrument(const std::function<void(TNKElementData *)> &fn)
{
    // Visits every element, sub-elements included, unlike ProjectSections.
    for (TSheet *sheet : TSheet::Sheets())
        for (TNKElement *e : sheet->Elements)
            fn(e);
}

std::vector<TFLSection> TMainForm::ProjectSections(int *missingSets)
{
    // Order: the general settings, then the ports in list order, then each sheet followed by its
    // top-level instruments. Example: two ports, one without a set, and one sheet with three
    // elements, one of them a sub-element, give 5 sections and missing = 1.
    std::vector<TFLSection> sections;
    int missing = 0;
    sections.push_back({FindSet("NKGENERAL"), &TSettings::Instance()});
    for (TNKPort *port : TNKPort::Ports()) {
        if (port->FileSet)
            sections.push_back({port->FileSet, port});
        else
            ++missing;
    }
    const TFLSet *sheetSet = FindSet("NKSHEET");
    for (TSheet *sheet : TSheet::Sheets()) {
        sections.push_back({sheetSet, sheet});
        for (TNKElement *e : sheet->Elements) {
            // Sub-elements get no section of their own.
            if (e->IsSubElement)
                continue;
            if (!e->FileSet) {
                ++missing;
                continue;
            }
            sections.push_back({e->FileSet, e});
        }
    }
    if (missingSets)
        *missingSets = missing;
    return sections;
}

// ---------------------------------------------------------------------------------------------
// Router view, settings, caption, language, closing

void TMainForm::ShowStatus(const TStatusLook &look)
{
    ConnectStatus3->SetBrushColor(look.Color);
    // The text comes from the look's resource key, with its own text as the fallback.
    StatusLabel->setText(ResStr(look.Key, look.Text));
    Alive->setVisible(look.LightVisible);
}

void TMainForm::SetActivityLight(int color)
{
    QPalette pal = Alive->palette();
    // The light's colour is its palette's window colour.
    pal.setColor(QPalette::Window, ToQColor(color));
    Alive->setPalette(pal);
}

void TMainForm::ReflectSettings()
{
    const TSettings &s = TSettings::Instance();
    CheckBoxCompileState->setChecked(s.ShowCompileState);
    // The check boxes switch the console as a click would.
    CheckBoxConsActive->setChecked(s.ConsoleActive);
    CheckBoxConsRec->setChecked(s.ConsoleRecActive);
    FCons->LogFileName = s.ConsoleRecFile;
    // The font is set only when it differs from the one last shown, so an unchanged setting does
    // not reset the memo's font.
    if (s.ConsoleFont != FConsFontShown) {
        FConsFontShown = s.ConsoleFont;
        ConsoleSheet->Memo->setFont(FontFromNK(s.ConsoleFont));
    }
    // A default colour leaves the current console colour as it is.
    if (s.ConsoleFont.Color != clDefault) {
        ConsFontColor->SetBrushColor(s.ConsoleFont.Color);
        ConsoleSheet->SetTextColor(s.ConsoleFont.Color);
    }
    if (s.ConsoleBackColor != clDefault) {
        ConsBackColor->SetBrushColor(s.ConsoleBackColor);
        ConsoleSheet->SetBackColor(s.ConsoleBackColor);
    }
}

void TMainForm::ConsoleToSettings()
{
    // A new project starts with the console's own values, so that saving and loading it again
    // leaves the console as it was.
    TSettings &s = TSettings::Instance();
    s.ConsoleActive = FCons->Shown();
    s.ConsoleRecActive = FCons->Recording();
    s.ConsoleRecFile = FCons->LogFileName;
    s.ConsoleFont = FontToNK(ConsoleSheet->Memo->font(), ConsoleSheet->TextColor());
    s.ConsoleBackColor = ConsoleSheet->BackColor();
    // Recorded as shown, so the next ReflectSettings leaves the font alone.
    FConsFontShown = s.ConsoleFont;
}

// ---------------------------------------------------------------------------------------------
// Console, terminal and interface pages

void TMainForm::ChooseConsoleFont()
{
    QFont f = ConsoleSheet->Memo->font();
    // A cancelled dialog changes nothing.
    if (!TDialogs::Instance().FontDialog(this, f))
        return;
    ConsoleSheet->Memo->setFont(f);
    TSettings &s = TSettings::Instance();
    // The stored font keeps the console's current text colour.
    s.ConsoleFont = FontToNK(f, ConsoleSheet->TextColor());
    FConsFontShown = s.ConsoleFont;
}

void TMainForm::ChooseConsoleTextColor()
{
    const int c = TDialogs::Instance().ColorDialog(this, ConsoleSheet->TextColor());
    // A negative value means the dialog was cancelled.
    if (c < 0)
        return;
    ConsoleSheet->SetTextColor(c);
    ConsFontColor->SetBrushColor(c);
    TSettings &s = TSettings::Instance();
    s.ConsoleFont.Color = c;
    FConsFontShown = s.ConsoleFont;
}

void TMainForm::ChooseConsoleBackColor()
{
    const int c = TDialogs::Instance().ColorDialog(this, ConsoleSheet->BackColor());
    if (c < 0)
        return;
    ConsoleSheet->SetBackColor(c);
    ConsBackColor->SetBrushColor(c);
    TSettings::Instance().ConsoleBackColor = c;
}

void TMainForm::ChooseConsoleFile()
{
    const QString file = TDialogs::Instance().SaveFileName(
        this, ResStr("ulangstrings.sdatei", "Datei"),
        QStringLiteral("Text (*.txt);;Alle Dateien (*)"), QStringLiteral("txt"));
    // An empty name means cancelled; a chosen file is stored relative.
    if (file.isEmpty())
        return;
    FCons->LogFileName = MakeRelative(file);
    TSettings::Instance().ConsoleRecFile = FCons->LogFileName;
}

void TMainForm::AddPort(int kind)
{
    if (FRouter->IsConnected())
        return;   // the port list changes only while disconnected
    // Kind 1 is serial, 2 UDP and 3 URL; any other kind adds nothing and skips the refresh.
    switch (kind) {
    case 1:
        new TComPort;
        break;
    case 2:
        new TUDPPort;
        break;
    case 3:
        new TURLPort;
        break;
    default:
        return;
    }
    // The port list owns the new port.
    PortListChanged();
}

void TMainForm::PortListChanged()
{
    // Both the interface boxes and the terminal's port choice are rebuilt from the port list.
    InterfaceSheet->SyncBoxes();
    FTerm->FillPortChoice();
}

// ---------------------------------------------------------------------------------------------
// Router view. The four "any thread" operations only put into thread-safe buffers.

void TMainForm::CommunicationStarted()
{
    // The terminal light goes on before the console is told; stopping runs in the reverse order.
    FTerm->UpdateLight(true);
    FCons->Started();
}

void TMainForm::CommunicationStopped()
{
    FCons->Stopped();
    FTerm->UpdateLight(false);
}

void TMainForm::ViewTick()
{
    // Only the active terminal and an accepting console are refreshed on each tick.
    if (FTerm->Active())
        FTerm->Refresh();
    if (FCons->Accepting())
        FCons->Refresh();
}

bool TMainForm::ConsoleActive() { return FCons->Accepting(); }

void TMainForm::ConsoleText(const QString &text) { FCons->Add(text); }

void TMainForm::TerminalChars(const char *data, size_t size)
{
    // Characters are passed one at a time in order.
    for (size_t i = 0; i < size; ++i)
        FTerm->AddChar(data[i]);
}

void TMainForm::TerminalFrame(std::string_view frame, bool delivered)
{
    // The frame is read as Latin-1 and shown between single quotes, e.g. #12 becomes '#12'.
    FTerm->AddFrame(QLatin1Char('\'') + QString::fromLatin1(frame.data(), qsizetype(frame.size())) +
                        QLatin1Char('\''),
                    delivered);
}

void TMainForm::SetCaption(const QString &caption) { setWindowTitle(caption); }

void TMainForm::SetLanguage(const QString &code)
{
    // The catalogues switch the texts; until they exist the choice is only kept.
    FLanguage = code;
    if (FTabLeiste)
        FTabLeiste->LanguageUpdate();
}

void TMainForm::ShowAbout()
{
    FAbout->show();
    FAbout->raise();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // When the user keeps the project, the close is ignored and the window stays open; otherwise
    // the router is disconnected before the window closes.
    if (!FFiles->ConfirmDiscard()) {
        event->ignore();
        return;
    }
    Disconnect();
    event->accept();
}
