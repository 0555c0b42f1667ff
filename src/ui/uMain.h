#pragma once
// The main window: ribbon with five mode tabs, the work area with the run sheet and the other
// sheets, the side panels, the connection status. It owns every long-lived object of the
// application and forwards each control to the operation it stands for.

#include "uAppHost.h"
#include "uFileLoader.h"
#include "uNKElementData.h"
#include "uTerminal.h"

#include <QMainWindow>
#include <QStringList>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMouseEvent;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class TCons;
class TConsoleSheet;
class TFileHandling;
class TInterfaceSheet;
class TFormAbout;
class TIconButton;
class TRibbonButton;
class TRunSheet;
class TShape;
class TSheet;
class TSheetSelect;
class TTabBar;
class TTabLeiste;
class TTerm;
class TTerminalSheet;
class TViewMode;

class TMainForm : public QMainWindow, public TAppHost, public TRouterView, public TSheetHost {
    Q_OBJECT
public:
    // Runs the start-up sequence; the command line is applied at the first idle moment.
    explicit TMainForm(QStringList args = {});
    ~TMainForm() override;

    // Milliseconds the start-up waits before the window is first shown (tests set 0).
    static inline int StartupDelayMs = 500;

    // Mode switch of the ribbon tab bar (run 0, edit 1, console 2, terminal 3, interface 4).
    void ModeChanged(int index);
    void ShowCompileStates();
    void HideCompileStates();
    bool EditMode() const { return FEditMode; }

    // Buttons and fields of the run page.
    void ValueReset();
    void ManualReceive();
    void ManualSend();
    void Connect();
    void Disconnect();
    // Creates an instrument of the named class on the active sheet (the instrument menus).
    void AddInstrument(const char *className);
    // First place at the left edge, on the 10-pixel grid, where an instrument of this size
    // overlaps none of the taken rectangles; the origin when the sheet is full.
    static QPoint FreePlace(const std::vector<QRect> &taken, QSize size, int sheetHeight);
    // Makes the sheet at the index active through its tab; out-of-range indexes change nothing.
    void ActivateSheet(int index);
    void CompileStateToggled(bool on);
    void ShowAbout();

    // TAppHost
    QWidget *DialogParent() override { return this; }
    void SetCaption(const QString &caption) override;
    void ClearSheets() override;
    void SelectModeTab(int index) override;
    int ModeTab() const override;
    void SelectFirstSheet() override;
    std::vector<TFLSection> ProjectSections(int *missingSets = nullptr) override;
    void ShowViewBars(int mode) override;
    QWidget *Window() override { return this; }
    void SetLanguage(const QString &code) override;

    // TRouterView
    void ShowStatus(const TStatusLook &look) override;
    void SetActivityLight(int color) override;
    void ShowInterfacePage() override { SelectModeTab(4); }
    void CommunicationStarted() override;
    void CommunicationStopped() override;
    void ViewTick() override;
    bool ConsoleActive() override;                                        // any thread
    void ConsoleText(const QString &text) override;                       // any thread
    void TerminalChars(const char *data, size_t size) override;           // any thread
    void TerminalFrame(std::string_view frame, bool delivered) override;  // any thread

    // Interface page: adds a port of the kind (1 serial, 2 UDP, 3 URL) to the port list.
    void AddPort(int kind);
    // The port list changed: boxes and the terminal's port choice follow.
    void PortListChanged();
    // Console page.
    void ChooseConsoleFont();
    void ChooseConsoleTextColor();
    void ChooseConsoleBackColor();
    void ChooseConsoleFile();

    // TSheetHost
    void ForEachInstrument(const std::function<void(TNKElementData *)> &fn) override;
    int SheetCount() const override { return FSheetCount.load(); }
    int ShownSheet() const override { return FShownSheet.load(); }
    void ShowSheet(int n) override { ActivateSheet(n - 1); }

    // Long-lived objects.
    TTerminal *Router() const { return FRouter.get(); }
    TFileHandling *Files() const { return FFiles.get(); }
    TViewMode *View() const { return FView.get(); }
    TRunSheet *RunSheet() const { return FRunSheet; }
    TTabBar *TabBar() const { return FTabBar; }
    TTabLeiste *TabLeiste() const { return FTabLeiste; }
    TFormAbout *About() const { return FAbout; }
    TTerm *Term() const { return FTerm.get(); }
    TCons *Cons() const { return FCons.get(); }
    QString Language() const { return FLanguage; }

    // Controls, under their form names.
    QWidget *Menue = nullptr;
    TIconButton *IconButtonNeu = nullptr, *IconButtonOeffnen = nullptr,
                *IconButtonSaveAs = nullptr, *IconButtonSave = nullptr,
                *IconButtonExtras = nullptr;
    TShape *ConnectStatus3 = nullptr;
    QLabel *StatusLabel = nullptr;
    QWidget *Alive = nullptr;
    QStackedWidget *MenueBar = nullptr;
    QWidget *PageRun = nullptr, *PageEdit = nullptr, *PageConsole = nullptr, *PageTerm = nullptr,
            *PageInterface = nullptr;
    QWidget *Panel1 = nullptr, *PanelProperties = nullptr, *PanelChannelArea = nullptr;
    QWidget *FullWindowMenu = nullptr, *FullScreenMenu = nullptr;
    TRibbonButton *ButtonStopFullWindow = nullptr, *ButtonFWConnect = nullptr,
                  *ButtonFWDisconnect = nullptr;
    TRibbonButton *ButtonStopFullScreen = nullptr, *ButtonFSConnect = nullptr,
                  *ButtonFSDisconnect = nullptr, *ButtonFSClose = nullptr;
    // Run page.
    TRibbonButton *ButtonConnect = nullptr, *ButtonDisconnect = nullptr,
                  *ButtonValReset = nullptr, *ButtonFullWindow = nullptr,
                  *ButtonFullScreen = nullptr;
    QCheckBox *CheckBoxCompileState = nullptr;
    QLineEdit *EditSimulateRecv = nullptr, *EditSimulateSend = nullptr;
    TRibbonButton *ButtonSimulateRecv = nullptr, *ButtonSimulateSend = nullptr;
    QWidget *PanelRecvSimu = nullptr, *PanelSendSimu = nullptr;
    // Edit page.
    TRibbonButton *ButtonInstAD = nullptr, *ButtonInstChart = nullptr, *ButtonInstText = nullptr,
                  *ButtonInstSwitches = nullptr, *ButtonInstOpt = nullptr,
                  *ButtonInstExt = nullptr, *ButtonInstBmp = nullptr, *ButtonDelete = nullptr,
                  *ButtonKanalliste = nullptr, *ButtonHintergrund = nullptr;
    QMenu *Popup_AnalogDigital = nullptr, *Popup_Diagramme = nullptr,
          *Popup_Textinstrum = nullptr, *Popup_Schaltinstrum = nullptr,
          *Popup_Optische = nullptr, *Popup_Erweitert = nullptr, *Popup_BmpInstr = nullptr,
          *Popup_Extras = nullptr;
    // Console page.
    TRibbonButton *ButtonConnect2 = nullptr, *ButtonDisconnect2 = nullptr,
                  *ButtonClear1 = nullptr, *ButtonConsFile = nullptr, *ButtonConsFont = nullptr;
    QCheckBox *CheckBoxConsActive = nullptr, *CheckBoxConsRec = nullptr;
    TShape *ConsFontColor = nullptr, *ConsBackColor = nullptr;
    QPlainTextEdit *MemoHelpCons = nullptr;
    // Terminal page.
    TRibbonButton *ButtonConnect3 = nullptr, *ButtonDisconnect3 = nullptr, *ButtonClear = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QComboBox *ComboPortChoice = nullptr;
    QPlainTextEdit *MemoHelpTerm = nullptr;
    // Interface page.
    TRibbonButton *BitBtnCom = nullptr, *BitBtnUDP = nullptr, *BitBtnURL = nullptr,
                  *BitBtnEntf = nullptr, *ButtonTest = nullptr;
    QPlainTextEdit *MemoHelpInterf = nullptr;
    // Work-area sheets of the other modes.
    TInterfaceSheet *InterfaceSheet = nullptr;
    TTerminalSheet *TerminalSheet = nullptr;
    TConsoleSheet *ConsoleSheet = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void StartUp();
    void FirstIdle();
    void BuildMenue();
    void BuildPageRun();
    void BuildPageEdit();
    void BuildPageConsole();
    void BuildPageTerm();
    void BuildPageInterface();
    void BuildViewBars();
    void BuildOtherSheets();
    void LayoutWork();
    void ReflectSettings();
    void ConsoleToSettings();
    // Sheet operations; the sheet tab bar's events lead to the first four.
    TSheet *NewSheet();
    void SheetChange();
    void DeleteSheet(int index);
    void MoveSheet(int from, int to);
    TSheet *SheetForNextSection();
    // The active tab takes the active sheet's colour for the mode.
    void UpdateTabColor();
    void ShowWorkSheet(QWidget *sheet);
    void UpdateSheetCounts();
    void OpenPopupBelow(QMenu *menu, QWidget *button);
    void SetEditMode(bool on);

    QStringList FArgs;
    std::unique_ptr<TTerminal> FRouter;
    std::unique_ptr<TFileHandling> FFiles;
    std::unique_ptr<TViewMode> FView;
    std::unique_ptr<TSheetSelect> FSheetSelect;
    TRunSheet *FRunSheet = nullptr;
    TTabBar *FTabBar = nullptr;
    TTabLeiste *FTabLeiste = nullptr;
    TFormAbout *FAbout = nullptr;
    // Terminal and console logic; reader threads reach them through the router view, so they
    // live as long as the window.
    std::unique_ptr<TTerm> FTerm;
    std::unique_ptr<TCons> FCons;
    TNKFont FConsFontShown;   // console font last taken from the settings or the font dialog
    QString FLanguage = QStringLiteral("de");
    bool FEditMode = false;
    bool FAliveWhite = false;
    std::atomic<int> FSheetCount{0};
    std::atomic<int> FShownSheet{0};
};

// The mode switcher: the change handler of the ribbon tab bar.
class TSheetSelect {
public:
    explicit TSheetSelect(TMainForm &form) : FForm(form) {}
    void Change(TTabBar *bar);

private:
    TMainForm &FForm;
};
