// The ribbon of the main window: file buttons, status display, mode tab bar and the five pages.

#include "uMain.h"

#include "uEditMode.h"

#include "IconButton.h"
#include "uInstruments.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uRibbonButton.h"
#include "uShape.h"
#include "uTabBar.h"
#include "uSettings.h"
#include "uPorts.h"
#include "uPropertyEditor.h"
#include "uPropertyForm.h"
#include "uSheet.h"
#include "uFileHandling.h"
#include "uConsoleSheet.h"
#include "uInterfaceSheet.h"
#include "uTermSheet.h"
#include "uViewMode.h"
#include "ulangstrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace {
constexpr int PageHeight = 90;
// Captions are placed at this y with a height of 16, so they fill 72 to 88, below the 64 px band
// that buttons and help memos use from y 4.
constexpr int GroupCaptionTop = 72;
// paintEvent fills the whole page rectangle with this colour before it draws the separators.
constexpr int RibbonFace = 0xF7F3F0;   // page background

// Builds the resource path from the bare name, e.g. "verbinden" gives ":/pictures/verbinden.png";
// a name with no such resource gives a null QImage.
QImage Picture(const char *name)
{
    return QImage(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
}

// A page of the ribbon: light face, a hairline between groups, the group captions at the bottom.
class TRibbonPage : public QWidget {
public:
    // The caller places widgets itself: it reads the left edge from BeginGroup, lays out relative
    // to it, then calls EndGroup with the width it used. BeginGroup changes nothing, so calling it
    // again before EndGroup returns the same edge.
    explicit TRibbonPage(QWidget *parent) : QWidget(parent) {}

    // Starts a group at the current x; returns its left edge.
    int BeginGroup() { return FX; }
    // Puts the caption under the group, moves FX past the group, records the group's right edge as
    // a separator and then leaves a 7 px gap. Example: the first group starts at 6 with width 120,
    // so its caption spans 6 to 126, 126 is recorded and the next group starts at 133.
    void EndGroup(int width, const QString &caption)
    {
        auto *label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(FX, GroupCaptionTop, width, 16);
        QFont f = label->font();
        f.setPointSize(8);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: #6a6a6a"));
        FX += width;
        FSeparators.push_back(FX);
        FX += 7;
    }

protected:
    // Each hairline is drawn 3 px right of a recorded group edge, inside the 7 px gap. For an edge
    // at 126 it lands at 129, between 126 and 133, and runs from 6 px below the top to 6 px above
    // the bottom. The last line is the page's bottom border.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(RibbonFace));
        p.setPen(ToQColor(0xD5D0CC));
        for (int x : FSeparators)
            p.drawLine(x + 3, 6, x + 3, height() - 6);
        p.setPen(ToQColor(0x8F8F8F));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    // Left edge of the next group; it starts at a 6 px margin and only grows.
    int FX = 6;
    // Right edges of the finished groups, in the order EndGroup was called.
    std::vector<int> FSeparators;
};

// Small buttons are 30 px high and keep the width they are given. Two of them at y 4 and y 36 fill
// the band above the captions, with the picture at 3,3 and the text starting at 32.
TRibbonButton *SmallButton(QWidget *page, int x, int y, int w, const QString &caption,
                           const char *picture)
{
    auto *b = new TRibbonButton(page);
    b->setGeometry(x, y, w, 30);
    b->SetPicture(Picture(picture));
    b->SetAlpha(0xC0C0C0);
    b->PicLeft = 3;
    b->PicTop = 3;
    b->TextLeft = 32;
    b->SetCaption(caption);
    return b;
}

// Large buttons grow with their caption so that no language cuts it off.
TRibbonButton *LargeButton(QWidget *page, int x, int w, const QString &caption,
                           const char *picture)
{
    auto *b = new TRibbonButton(page);
    // The given width is only a minimum. Example: a caption that is 90 px wide in the button's
    // font gives 104, which is more than 72, so the button becomes 104 wide.
    w = std::max(w, QFontMetrics(b->font()).horizontalAdvance(caption) + 14);
    b->setGeometry(x, 4, w, 64);
    b->SetPicture(Picture(picture));
    b->SetAlpha(0xC0C0C0);
    b->AlignHorz = false;
    // Picture at the top and caption from y 42 stack vertically inside the 64 px height.
    b->PicTop = 6;
    b->TextTop = 42;
    b->SetCaption(caption);
    return b;
}

// A read-only, frameless text with a transparent style sheet so the page face shows through. It
// takes the same 64 px band as the large buttons.
QPlainTextEdit *HelpMemo(QWidget *page, int x, int w, const QString &text)
{
    auto *memo = new QPlainTextEdit(page);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setGeometry(x, 4, w, 64);
    memo->setPlainText(text);
    memo->setStyleSheet(QStringLiteral("background: transparent"));
    return memo;
}

// Linear scan with an exact C string compare; returns false when nothing matches, including when
// the list is empty.
bool InstrumentKindExists(const char *className)
{
    for (const TInstrumentKind &kind : InstrumentKinds())
        if (qstrcmp(kind.ClassName, className) == 0)
            return true;
    return false;
}

// A 30 x 22 filled rectangle with a 1 px outline. The console page uses it as a colour field and
// sends its events to the form's event filter.
TShape *Swatch(QWidget *page, int x, int y, int color)
{
    auto *s = new TShape(page);
    s->setGeometry(x, y, 30, 22);
    s->SetBrushColor(color);
    s->SetPenColor(0xB4B4B4);
    s->SetPenWidth(1);
    return s;
}
} // namespace

// Creates the top strip, its file buttons and the mode pages. MenueBar must exist before the
// BuildPage calls because each page is parented to it and added to it.
void TMainForm::BuildMenue()
{
    Menue = new QWidget(centralWidget());
    Menue->setObjectName(QStringLiteral("Menue"));
    Menue->setAutoFillBackground(true);
    QPalette pal = Menue->palette();
    pal.setColor(QPalette::Window, ToQColor(0xC0C0C0));
    Menue->setPalette(pal);

    // File buttons are 29 px square and are placed 29 px apart, so they touch at x 1, 30, 59 and
    // 88.
    auto icon = [this](int x, const char *picture, const QString &hint) {
        auto *b = new TIconButton(Menue);
        b->setGeometry(x, 0, 29, 29);
        b->SetPicture(Picture(picture));
        b->SetAlpha(0xC0C0C0);
        b->SetColor(0xC0C0C0);
        b->setToolTip(hint);
        return b;
    };
    IconButtonNeu = icon(1, "neu", ResStr("tmainform.iconbuttonneu.hint", "Neu"));
    IconButtonOeffnen = icon(30, "oeffnen", ResStr("tmainform.iconbuttonoeffnen.hint", "Öffnen"));
    IconButtonSaveAs = icon(59, "speichernunter",
                            ResStr("tmainform.iconbuttonsaveas.hint", "Speichern unter..."));
    IconButtonSave = icon(88, "speichern", ResStr("tmainform.iconbuttonsave.hint", "Speichern"));
    IconButtonExtras = icon(0, "extras", ResStr("tmainform.iconbuttonextras.hint", "Extras"));

    ConnectStatus3 = new TShape(Menue);
    ConnectStatus3->SetPenColor(0x8F8F8F);
    ConnectStatus3->SetPenWidth(1);
    ConnectStatus3->SetBrushColor(0xC0C0C0);
    // Starts with the disconnected text; the Alive widget stays hidden until other code shows it.
    StatusLabel = new QLabel(ResStr("uterminal.sterdiscon", "Getrennt"), Menue);
    StatusLabel->setAlignment(Qt::AlignCenter);
    Alive = new QWidget(Menue);
    Alive->setAutoFillBackground(true);
    Alive->hide();

    MenueBar = new QStackedWidget(Menue);
    // Ribbon captions are a size smaller than the sheets' text, as in every ribbon.
    QFont pageFont = font();
    pageFont.setPointSize(9);
    MenueBar->setFont(pageFont);
    // Pages get stack indices in call order: Run 0, Edit 1, Console 2, Term 3, Interface 4, and
    // the blank widget 5. Reordering these calls changes every index after the moved page.
    BuildPageRun();
    BuildPageEdit();
    BuildPageConsole();
    BuildPageTerm();
    BuildPageInterface();
    MenueBar->addWidget(new QWidget(MenueBar));   // Page1, never shown

    Popup_Extras = new QMenu(this);
    QMenu *lang = Popup_Extras->addMenu(ResStr("tmainform.menuitem_lang.caption", "Sprache"));
    // The names are decoded as UTF-8 and the codes as Latin-1. Each action captures its own copy
    // of the code, so each entry calls SetLanguage with its own code.
    for (auto [code, name] : {std::pair{"de", "Deutsch"}, std::pair{"en", "English"},
                              std::pair{"zh", "中文"}}) {
        const QString c = QString::fromLatin1(code);
        lang->addAction(QString::fromUtf8(name), this, [this, c] { SetLanguage(c); });
    }
    Popup_Extras->addAction(ResStr("tmainform.menuitem_about.caption", "Über Norvak"), this,
                            [this] { ShowAbout(); });

    // The file buttons only forward to Files(); Extras opens its popup under its own button.
    connect(IconButtonNeu, &TIconButton::clicked, this, [this] { Files()->NewProjectCmd(); });
    connect(IconButtonOeffnen, &TIconButton::clicked, this, [this] { Files()->Open(); });
    connect(IconButtonSaveAs, &TIconButton::clicked, this, [this] { Files()->SaveAs(); });
    connect(IconButtonSave, &TIconButton::clicked, this, [this] { Files()->Save(); });
    connect(IconButtonExtras, &TIconButton::clicked, this,
            [this] { OpenPopupBelow(Popup_Extras, IconButtonExtras); });
}

// Four groups placed left to right: connection, instruments, view and manual commands. With the 7
// px gaps they start at 6, 133, 280 and 417.
void TMainForm::BuildPageRun()
{
    auto *page = new TRibbonPage(MenueBar);
    PageRun = page;
    int x = page->BeginGroup();
    ButtonConnect = SmallButton(page, x, 4, 120, ResStr("ulangstrings.sbuttonconnect", "Verbinden"),
                                "verbinden");
    ButtonDisconnect = SmallButton(page, x, 36, 120,
                                   ResStr("ulangstrings.sbuttondisconnect", "Trennen"), "trennen");
    page->EndGroup(120, ResStr("tmainform.label1.caption", "Schnittstelle"));

    x = page->BeginGroup();
    ButtonValReset = SmallButton(page, x, 4, 140,
                                 ResStr("ulangstrings.sbuttonvalreset", "Werte löschen"),
                                 "werteloeschen");
    CheckBoxCompileState = new QCheckBox(
        ResStr("tmainform.checkboxcompilestate.caption", "Kompilierstatus"), page);
    CheckBoxCompileState->setGeometry(x + 6, 40, 134, 24);
    // Checked before the toggled signal is connected below, so building the page does not call
    // CompileStateToggled.
    CheckBoxCompileState->setChecked(true);
    page->EndGroup(140, ResStr("tmainform.label2.caption", "Instrumente"));

    x = page->BeginGroup();
    ButtonFullWindow = SmallButton(page, x, 4, 130,
                                   ResStr("ulangstrings.sbuttonfullwindow", "Vollfenster"),
                                   "vollfenster");
    ButtonFullScreen = SmallButton(page, x, 36, 130,
                                   ResStr("ulangstrings.sbuttonfullscreen", "Vollbild"),
                                   "vollbild");
    page->EndGroup(130, ResStr("tmainform.label3.caption", "Ansicht"));

    x = page->BeginGroup();
    // One manual command row: a 60 px label, a 125 px edit, a 4 px strip right under the edit and
    // a 26 px send button at +191. The row ends at +217 and fits the 220 px group. The new widgets
    // are returned through the reference arguments.
    auto field = [page](int x, int y, const QString &label, const QString &text, QLineEdit *&edit,
                        TRibbonButton *&button, QWidget *&strip) {
        auto *l = new QLabel(label, page);
        l->setGeometry(x, y, 60, 24);
        edit = new QLineEdit(text, page);
        edit->setGeometry(x + 62, y, 125, 24);
        strip = new QWidget(page);
        strip->setGeometry(x + 62, y + 25, 125, 4);
        button = new TRibbonButton(page);
        button->setGeometry(x + 191, y, 26, 24);
        // The icon is forced to 20 x 20, ignoring its aspect ratio, so it fits the 24 px high
        // button.
        button->SetPicture(Picture("ausgang4").scaled(20, 20, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation));
        button->SetAlpha(0xDDDDDD);
        button->PicLeft = 3;
        button->PicTop = 2;
    };
    field(x, 6, ResStr("tmainform.label4.caption", "Eingang"), QStringLiteral("#1F10;"),
          EditSimulateRecv, ButtonSimulateRecv, PanelRecvSimu);
    field(x, 38, ResStr("tmainform.label5.caption", "Ausgang"), QStringLiteral("#25STest;"),
          EditSimulateSend, ButtonSimulateSend, PanelSendSimu);
    page->EndGroup(220, ResStr("tmainform.label6.caption", "Manuelle Befehle"));

    MenueBar->addWidget(page);

    // Connect and Disconnect here, on the console and terminal pages and on both full view bars
    // all call the same two form methods.
    connect(ButtonConnect, &TRibbonButton::clicked, this, [this] { Connect(); });
    connect(ButtonDisconnect, &TRibbonButton::clicked, this, [this] { Disconnect(); });
    connect(ButtonValReset, &TRibbonButton::clicked, this, [this] { ValueReset(); });
    connect(CheckBoxCompileState, &QCheckBox::toggled, this,
            [this](bool on) { CompileStateToggled(on); });
    connect(ButtonFullWindow, &TRibbonButton::clicked, this, [this] { View()->FullWindow(); });
    connect(ButtonFullScreen, &TRibbonButton::clicked, this, [this] { View()->FullScreen(); });
    connect(ButtonSimulateRecv, &TRibbonButton::clicked, this, [this] { ManualReceive(); });
    connect(ButtonSimulateSend, &TRibbonButton::clicked, this, [this] { ManualSend(); });
    // Enter acts like the small button and goes no further.
    connect(EditSimulateRecv, &QLineEdit::returnPressed, this, [this] { ManualReceive(); });
    connect(EditSimulateSend, &QLineEdit::returnPressed, this, [this] { ManualSend(); });
}

// The group table drives one large button per instrument family, each with its own popup of
// instrument kinds.
void TMainForm::BuildPageEdit()
{
    auto *page = new TRibbonPage(MenueBar);
    PageEdit = page;
    int x = page->BeginGroup();
    struct TGroup {
        // Button and Menu point at the form's own fields, so the loop below fills those fields.
        TRibbonButton **Button;
        QMenu **Menu;
        const char *Key;
        const char *German;
        const char *Picture;
        // Each entry maps an instrument class name to its resource key and German fallback
        // caption.
        std::vector<std::pair<const char *, std::pair<const char *, const char *>>> Items;
    };
    const std::vector<TGroup> groups = {
        {&ButtonInstAD, &Popup_AnalogDigital, "ulangstrings.sbuttoninstad", "Analog/Digital",
         "instad",
         {{"TNKNumericDisp", {"tmainform.menuitem_nknumeric.caption", "Numerische Anzeige"}},
          {"TNKNumericOut", {"tmainform.menuitem_nknumericout.caption", "Numerische Ausgabe"}},
          {"TNKAnalogDisp", {"tmainform.menuitem_nkanalog.caption", "Analoganzeige/-schieber"}},
          {"TNKBargraph", {"tmainform.menuitem_nkbargraph.caption", "Balkenanzeige"}}}},
        {&ButtonInstChart, &Popup_Diagramme, "ulangstrings.sbuttoninstchart", "Diagramme",
         "instchart",
         {{"TNKTimeChart", {"tmainform.menuitem_nktimechart.caption", "Zeitdiagramm"}},
          {"TNKXYChart", {"tmainform.menuitem_nkxychart.caption", "XY-Diagramm"}}}},
        {&ButtonInstText, &Popup_Textinstrum, "ulangstrings.sbuttoninsttext", "Textinstrumente",
         "insttext",
         {{"TNKRemoteLabel", {"tmainform.menuitem_nkremotelabel.caption", "Fernanzeige"}},
          {"TNKStringSend", {"tmainform.menuitem_nkstringsend.caption", "Zeichenausgabe"}}}},
        {&ButtonInstSwitches, &Popup_Schaltinstrum, "ulangstrings.sbuttoninstswitches",
         "Schaltinstrumente", "instswitches",
         {{"TNKButton", {"tmainform.menuitem_nkbutton.caption", "Taster"}},
          {"TNKSwitch", {"tmainform.menuitem_nkswitch.caption", "Schaltleiste"}}}},
        {&ButtonInstOpt, &Popup_Optische, "ulangstrings.sbuttoninstopt", "Optische Instr.",
         "instopt",
         {{"TNKled", {"tmainform.menuitem_nkled.caption", "LED-Anzeige"}},
          {"TNKBlinkLED", {"tmainform.menuitem_nkblinkled.caption", "Blink-LED"}},
          {"TNKMultiLED", {"tmainform.menuitem_nkmultiled.caption", "LED-Leiste"}},
          {"TNKPicture", {"tmainform.menuitem_nkpicture.caption", "Bildanzeige"}},
          {"TNKBeep", {"tmainform.menuitem_nkbeep.caption", "Tongeber"}}}},
        {&ButtonInstExt, &Popup_Erweitert, "ulangstrings.sbuttoninstext", "Erweiterte Instr.",
         "instext",
         {{"TNKInOut", {"tmainform.menuitem_nkinout.caption", "E/A-Kanal"}},
          {"TNKFileRec", {"tmainform.menuitem_nkfilerec.caption", "Dateirekorder"}},
          {"TNKClock", {"tmainform.menuitem_nkclock.caption", "Getaktete Ausgabe"}},
          {"TNKLUT", {"tmainform.menuitem_nklut.caption", "Lookup-Tabelle"}}}},
        {&ButtonInstBmp, &Popup_BmpInstr, "ulangstrings.sbuttoninstbmp", "Bitmap-Instr.",
         "instbmp",
         {{"TNKBmpButton", {"tmainform.menuitem_nkbmpbutton.caption", "Taster"}},
          {"TNKBmpSwitch", {"tmainform.menuitem_nkbmpswitch.caption", "Schalter"}},
          {"TNKBmpSlider", {"tmainform.menuitem_nkbmpslider.caption", "Schieberegler"}}}},
    };
    for (const TGroup &g : groups) {
        auto *b = LargeButton(page, x, 72, ResStr(g.Key, g.German), g.Picture);
        *g.Button = b;
        QMenu *menu = new QMenu(this);
        *g.Menu = menu;
        for (const auto &[cls, text] : g.Items) {
            QAction *a = menu->addAction(ResStr(text.first, text.second));
            // cls + 1 skips the first character of the class name, e.g. "TNKLUT" becomes
            // "MenuItem_NKLUT". Every class name in the table is non-empty, so the pointer stays
            // inside the string.
            a->setObjectName(QStringLiteral("MenuItem_") + QLatin1String(cls + 1));
            // Kinds that are not built yet stay visible but cannot be chosen.
            a->setEnabled(InstrumentKindExists(cls));
            // The pointer refers to a string literal, so the lambda's copy stays valid after the
            // local groups vector is gone.
            const char *className = cls;
            connect(a, &QAction::triggered, this, [this, className] { AddInstrument(className); });
        }
        connect(b, &TRibbonButton::clicked, this, [this, b, menu] { OpenPopupBelow(menu, b); });
        // Buttons are laid out 2 px apart, and each button's width can differ because it grows
        // with its caption.
        x += b->width() + 2;
    }
    // BeginGroup still returns this group's start, so the trailing 2 px gap is taken off. Example:
    // start 6 with buttons 72 and 80 wide leaves x at 162, and the width is 162 - 6 - 2 = 154.
    page->EndGroup(x - page->BeginGroup() - 2,
                   ResStr("tmainform.label7.caption", "Instrumente Hinzufügen"));

    x = page->BeginGroup();
    ButtonDelete = LargeButton(page, x, 80, ResStr("ulangstrings.sbuttondelete", "Entfernen"),
                               "entfernen");
    ButtonDelete->setEnabled(false);   // until something is selected
    connect(ButtonDelete, &TRibbonButton::clicked, this, [] { TEditor::DeleteSelection(); });
    // This callback holds one handler, so this assignment replaces any earlier one. Delete is
    // enabled exactly while the selection is not empty.
    TEditor::OnSelectionChanged = [this] {
        ButtonDelete->setEnabled(!TEditor::Selection().empty());
    };
    page->EndGroup(80, ResStr("tmainform.label8.caption", "Bearbeiten"));

    x = page->BeginGroup();
    ButtonKanalliste = SmallButton(page, x, 4, 130,
                                   ResStr("ulangstrings.sbuttonkanalliste", "Kanalliste"),
                                   "kanalliste");
    ButtonHintergrund = SmallButton(page, x, 36, 130,
                                    ResStr("ulangstrings.sbuttonhintergrund", "Hintergrund"),
                                    "hintergrund");
    ButtonKanalliste->setEnabled(false);
    // The channel area and the property panel are hidden first, then the background listing is
    // shown. Nothing is shown when there is no active sheet.
    connect(ButtonHintergrund, &TRibbonButton::clicked, this, [this] {
        PanelChannelArea->hide();
        TPropertyEditor::HidePanel();
        if (TSheet *sheet = TSheet::Active())
            TPropertyEditor::ShowListing(BackgroundListing(), sheet);
    });
    page->EndGroup(130, ResStr("tmainform.label9.caption", "Hilfsmittel"));
    MenueBar->addWidget(page);
}

void TMainForm::BuildPageConsole()
{
    auto *page = new TRibbonPage(MenueBar);
    PageConsole = page;
    int x = page->BeginGroup();
    ButtonConnect2 = SmallButton(page, x, 4, 120,
                                 ResStr("ulangstrings.sbuttonconnect", "Verbinden"), "verbinden");
    ButtonDisconnect2 = SmallButton(page, x, 36, 120,
                                    ResStr("ulangstrings.sbuttondisconnect", "Trennen"), "trennen");
    ButtonClear1 = SmallButton(page, x + 124, 4, 150,
                               ResStr("ulangstrings.sbuttonclear", "Anzeige Löschen"),
                               "anzeigeloeschen");
    // 274 = 120 for the connection buttons + 4 gap + 150 for the clear button placed at x + 124.
    page->EndGroup(274, ResStr("tmainform.label10.caption", "Aktion"));

    x = page->BeginGroup();
    CheckBoxConsActive = new QCheckBox(
        ResStr("tmainform.checkboxconsactive.caption", "Konsole aktiv"), page);
    CheckBoxConsActive->setGeometry(x + 4, 8, 130, 24);
    page->EndGroup(130, ResStr("tmainform.label11.caption", "Schnittstelle"));

    x = page->BeginGroup();
    CheckBoxConsRec = new QCheckBox(
        ResStr("tmainform.checkboxconsrec.caption", "Dateiaufzeichnung"), page);
    CheckBoxConsRec->setGeometry(x + 4, 8, 150, 24);
    ButtonConsFile = SmallButton(page, x, 36, 150, ResStr("ulangstrings.sdatei", "Datei"),
                                 "dateiaufzeichnung");
    page->EndGroup(150, ResStr("tmainform.label12.caption", "Optionen"));

    x = page->BeginGroup();
    ButtonConsFont = SmallButton(page, x, 4, 110, ResStr("tmainform.label13.caption", "Schrift"),
                                 "schriftart");
    // The swatches start with the console sheet's default colours.
    ConsFontColor = Swatch(page, x + 4, 40, TConsoleSheet::DefaultText);
    ConsBackColor = Swatch(page, x + 40, 40, TConsoleSheet::DefaultBack);
    ConsFontColor->setToolTip(ResStr("tmainform.consfontcolor.hint", "Schriftfarbe"));
    ConsBackColor->setToolTip(ResStr("tmainform.consbackcolor.hint", "Hintergrundfarbe"));
    for (TShape *s : {ConsFontColor, ConsBackColor}) {
        s->setCursor(Qt::PointingHandCursor);
        // Events for both swatches go first to this form's eventFilter.
        s->installEventFilter(this);
    }
    page->EndGroup(110, ResStr("tmainform.label14.caption", "Schriftart"));

    x = page->BeginGroup();
    MemoHelpCons = HelpMemo(page, x, 360, ResStr("ulangstrings.shelpcons", HelpConsGerman));
    page->EndGroup(360, ResStr("tmainform.label15.caption", "Hilfe"));
    MenueBar->addWidget(page);

    connect(ButtonConnect2, &TRibbonButton::clicked, this, [this] { Connect(); });
    connect(ButtonDisconnect2, &TRibbonButton::clicked, this, [this] { Disconnect(); });
    // FCons is created later in BuildOtherSheets; the lambda only dereferences it on a click,
    // after it exists.
    connect(ButtonClear1, &TRibbonButton::clicked, this, [this] { FCons->Clear(); });
    connect(CheckBoxConsActive, &QCheckBox::toggled, this, [this](bool on) {
        // The setting is written before the console applies it, for both check boxes.
        TSettings::Instance().ConsoleActive = on;
        FCons->SetShown(on);
    });
    connect(CheckBoxConsRec, &QCheckBox::toggled, this, [this](bool on) {
        TSettings::Instance().ConsoleRecActive = on;
        FCons->SetRecording(on);
    });
    connect(ButtonConsFile, &TRibbonButton::clicked, this, [this] { ChooseConsoleFile(); });
    connect(ButtonConsFont, &TRibbonButton::clicked, this, [this] { ChooseConsoleFont(); });
}

void TMainForm::BuildPageTerm()
{
    auto *page = new TRibbonPage(MenueBar);
    PageTerm = page;
    int x = page->BeginGroup();
    ButtonConnect3 = SmallButton(page, x, 4, 120,
                                 ResStr("ulangstrings.sbuttonconnect", "Verbinden"), "verbinden");
    ButtonDisconnect3 = SmallButton(page, x, 36, 120,
                                    ResStr("ulangstrings.sbuttondisconnect", "Trennen"), "trennen");
    ButtonClear = SmallButton(page, x + 124, 4, 150,
                              ResStr("ulangstrings.sbuttonclear", "Anzeige Löschen"),
                              "anzeigeloeschen");
    page->EndGroup(274, ResStr("tmainform.label16.caption", "Aktion"));

    x = page->BeginGroup();
    CheckBox1 = new QCheckBox(ResStr("tmainform.checkbox1.caption", "Terminal aktiv"), page);
    CheckBox1->setGeometry(x + 4, 8, 130, 24);
    page->EndGroup(130, ResStr("tmainform.label17.caption", "Schnittstelle"));

    x = page->BeginGroup();
    auto *label = new QLabel(ResStr("tmainform.label18.caption", "Terminalschnittstelle:"), page);
    label->setGeometry(x + 4, 6, 170, 22);
    ComboPortChoice = new QComboBox(page);
    ComboPortChoice->setGeometry(x + 4, 32, 170, 26);
    page->EndGroup(178, ResStr("tmainform.label19.caption", "Auswahl"));

    x = page->BeginGroup();
    MemoHelpTerm = HelpMemo(page, x, 360, ResStr("ulangstrings.shelpterm", HelpTermGerman));
    page->EndGroup(360, ResStr("tmainform.label20.caption", "Hilfe"));
    MenueBar->addWidget(page);

    connect(ButtonConnect3, &TRibbonButton::clicked, this, [this] { Connect(); });
    connect(ButtonDisconnect3, &TRibbonButton::clicked, this, [this] { Disconnect(); });
    connect(ButtonClear, &TRibbonButton::clicked, this, [this] { FTerm->Clear(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        // Runs pending events before ApplyActive starts. Those events can include more user input,
        // so other handlers may run re-entrantly at this point.
        QApplication::processEvents();
        FTerm->ApplyActive(on);
    });
    // activated fires only on a choice made by the user, not when code changes the current index.
    connect(ComboPortChoice, &QComboBox::activated, this,
            [this](int index) { FTerm->PortChosen(index); });
}

void TMainForm::BuildPageInterface()
{
    auto *page = new TRibbonPage(MenueBar);
    PageInterface = page;
    int x = page->BeginGroup();
    BitBtnCom = LargeButton(page, x, 80, ResStr("ulangstrings.sbitbtncom", "Serielle"), "seriell");
    // QRect::right() is left + width - 1, so + 3 leaves a 2 px gap. Example: Com at x 6 and 80
    // wide ends at 85, so UDP starts at 88.
    BitBtnUDP = LargeButton(page, BitBtnCom->geometry().right() + 3, 80,
                            ResStr("ulangstrings.sbitbtnudp", "UDP-Verbindung"), "udp");
    BitBtnURL = LargeButton(page, BitBtnUDP->geometry().right() + 3, 80,
                            ResStr("ulangstrings.sbitbtnurl", "URL-Anfrage"), "url");
    // right() + 1 - x covers all three buttons exactly, from the first button's left edge to the
    // last one's right edge.
    page->EndGroup(BitBtnURL->geometry().right() + 1 - x,
                   ResStr("tmainform.label21.caption", "Schnittstelle Hinzufügen"));

    x = page->BeginGroup();
    BitBtnEntf = LargeButton(page, x, 80, ResStr("ulangstrings.sbitbtnentf", "Entfernen"),
                             "interfaceentfernen");
    page->EndGroup(80, ResStr("tmainform.label22.caption", "Bearbeiten"));

    x = page->BeginGroup();
    ButtonTest = SmallButton(page, x, 4, 150,
                             ResStr("ulangstrings.sbuttontest", "Verbindungstest"), "test");
    page->EndGroup(150, ResStr("tmainform.label23.caption", "Hilfsmittel"));

    x = page->BeginGroup();
    MemoHelpInterf = HelpMemo(page, x, 360, ResStr("ulangstrings.shelpinterf", HelpInterfGerman));
    page->EndGroup(360, ResStr("tmainform.label24.caption", "Hilfe"));
    MenueBar->addWidget(page);

    connect(BitBtnCom, &TRibbonButton::clicked, this, [this] { AddPort(1); });
    connect(BitBtnUDP, &TRibbonButton::clicked, this, [this] { AddPort(2); });
    connect(BitBtnURL, &TRibbonButton::clicked, this, [this] { AddPort(3); });
    connect(BitBtnEntf, &TRibbonButton::clicked, this, [this] { InterfaceSheet->DeleteSelected(); });
    // The sheet's boxes are synced before the connection test starts.
    connect(ButtonTest, &TRibbonButton::clicked, this, [this] {
        InterfaceSheet->SyncBoxes();
        TNKPort::TestConnections();
    });
}

// Builds the two hidden bars used in full window and full screen mode. Each bar has 120 px buttons
// placed in 122 px slots, so the bar width is the slot count times 122.
void TMainForm::BuildViewBars()
{
    auto bar = [this](int width) {
        auto *w = new QWidget(centralWidget());
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, ToQColor(0xC0C0C0));
        w->setPalette(pal);
        w->setGeometry(22, 2, width, 30);
        w->hide();
        return w;
    };
    auto button = [](QWidget *parent, int x, int w, const QString &caption, const char *picture) {
        auto *b = SmallButton(parent, x, 0, w, caption, picture);
        return b;
    };
    FullWindowMenu = bar(3 * 122);
    ButtonStopFullWindow = button(FullWindowMenu, 0, 120,
                                  ResStr("tmainform.buttonstopfullwindow", "Zurück"), "vollfenster");
    ButtonFWConnect = button(FullWindowMenu, 122, 120,
                             ResStr("ulangstrings.sbuttonconnect", "Verbinden"), "verbinden");
    ButtonFWDisconnect = button(FullWindowMenu, 244, 120,
                                ResStr("ulangstrings.sbuttondisconnect", "Trennen"), "trennen");
    FullScreenMenu = bar(4 * 122);
    ButtonStopFullScreen = button(FullScreenMenu, 0, 120,
                                  ResStr("tmainform.buttonstopfullscreen", "Zurück"), "vollbild");
    ButtonFSConnect = button(FullScreenMenu, 122, 120,
                             ResStr("ulangstrings.sbuttonconnect", "Verbinden"), "verbinden");
    ButtonFSDisconnect = button(FullScreenMenu, 244, 120,
                                ResStr("ulangstrings.sbuttondisconnect", "Trennen"), "trennen");
    ButtonFSClose = button(FullScreenMenu, 366, 120,
                           ResStr("tmainform.buttonfsclose", "Beenden"), "entfernen");

    connect(ButtonStopFullWindow, &TRibbonButton::clicked, this,
            [this] { View()->LeaveFullWindow(); });
    connect(ButtonStopFullScreen, &TRibbonButton::clicked, this,
            [this] { View()->LeaveFullScreen(); });
    for (TRibbonButton *b : {ButtonFWConnect, ButtonFSConnect})
        connect(b, &TRibbonButton::clicked, this, [this] {
            // Connecting from a full view bar first switches to mode tab 0 if another tab is
            // selected.
            if (ModeTab() != 0)
                SelectModeTab(0);
            Connect();
        });
    for (TRibbonButton *b : {ButtonFWDisconnect, ButtonFSDisconnect})
        connect(b, &TRibbonButton::clicked, this, [this] { Disconnect(); });
    connect(ButtonFSClose, &TRibbonButton::clicked, this, [this] { close(); });
}

// Needs ComboPortChoice, which BuildPageTerm creates, so BuildMenue must run first or the
// dereference for TTerm fails.
void TMainForm::BuildOtherSheets()
{
    // 15. Interface sheet.
    InterfaceSheet = new TInterfaceSheet(Panel1);
    InterfaceSheet->setFont(font());
    // 16. Terminal sheet with its character box and the terminal logic.
    TerminalSheet = new TTerminalSheet(Panel1);
    TerminalSheet->setFont(font());
    // The form owns the terminal and console logic through unique_ptr; the sheets themselves are
    // parented to Panel1.
    FTerm = std::make_unique<TTerm>(*TerminalSheet, *ComboPortChoice);
    // 17. Console sheet and the console logic, which starts with an empty text.
    ConsoleSheet = new TConsoleSheet(Panel1);
    ConsoleSheet->setFont(font());
    FCons = std::make_unique<TCons>(*ConsoleSheet);
    FCons->Clear();
    FCons->UpdateLights();
    // Every change to the port list now calls PortListChanged on this form; this assignment
    // replaces any earlier handler.
    TNKPort::OnListChanged = [this] { PortListChanged(); };
}
