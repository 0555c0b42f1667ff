// The property editor: placing, showing, refreshing and hiding the panel, listings shared by all
// instruments of a class, re-captioning, sub-listings with the back bar, and the listings and
// file sections the instruments build from one declaration.

#include "guifixture.h"

#include "uDialogs.h"
#include "uFramePanel.h"
#include "uInstruments.h"
#include "uNKNumericDisp.h"
#include "uNKNumericOut.h"
#include "uNKRemoteLabel.h"
#include "uNKStringSend.h"
#include "uNumberText.h"
#include "uPropertyForm.h"
#include "uPropertyRows.h"
#include "uRibbonButton.h"
#include "uSettingsDecl.h"
#include "uSheet.h"
#include "uSheetBckgnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTranslator>
#include <QtTest>

#include <map>

namespace {

// Minimal target for the hand-built listing in subListings: one formula row can address several
// sub-items because the item is chosen by tag, not by row.
struct TProbe : TFLObject {
    std::map<int, QString> Items; // formula per sub-item, addressed by the global current tag
    QString Text;
};
using D = TSettingsDecl<TProbe>;

// Both lambdas read FLCurrentTag() at call time, so whichever tag is current decides the item. The
// getter uses find, so an unknown tag reads as an empty string without adding an entry. The setter
// uses operator[], which creates the entry if it is missing.
TEEAccess<QString> ItemFormula()
{
    return D::Access<QString>(
        [](const TProbe &p) {
            auto it = p.Items.find(FLCurrentTag());
            return it == p.Items.end() ? QString() : it->second;
        },
        [](TProbe &p, const QString &v) { p.Items[FLCurrentTag()] = v; });
}

// Records messages instead of showing them. initTestCase installs it as the TDialogs instance, and
// cleanup clears Shown so each test sees only its own messages.
class TMessages : public TDialogs {
public:
    QStringList Shown;
    void Message(QWidget *, const QString &text) override { Shown << text; }
};

// English for a few resource keys, as a language catalogue would give them.
class TEnglish : public QTranslator {
public:
    // Context, disambiguation and plural count are ignored; only the key picks the text. Unknown
    // keys return a null QString, which QCoreApplication::translate treats as no translation, so
    // those captions keep their untranslated text.
    QString translate(const char *, const char *key, const char *, int) const override
    {
        static const std::map<QByteArray, QString> texts = {
            {"unkcontrols.snkname", QStringLiteral("Name")},
            {"unkcontrols.snkshow", QStringLiteral("show")},
            {"unkcontrols.snkpos", QStringLiteral("Location")},
            {"upropertyeditor.seeinput", QStringLiteral("Input")},
            {"upropertyeditor.seeback", QStringLiteral("Back")},
            {"unknumericdisp.snumititel", QStringLiteral("Numeric display")},
        };
        auto it = texts.find(QByteArray(key));
        return it == texts.end() ? QString() : it->second;
    }
    // A plain QTranslator with no catalogue loaded reports itself empty; this one reports false
    // because its texts come from the map above.
    bool isEmpty() const override { return false; }
};

// Returns the n-th row, counting from zero, whose dynamic type is exactly R; a subclass of R does
// not match. Because of the &&, n counts down only on matching rows. For example,
// RowOf<TEEEIntPaar>(listing, 1) skips the first pair row and returns the second. It returns
// nullptr when fewer than n+1 rows match.
template <class R> R *RowOf(TEEListing *listing, int n = 0)
{
    for (TEEEintrag *row : listing->Rows())
        if (typeid(*row) == typeid(R) && n-- == 0)
            return static_cast<R *>(row);
    return nullptr;
}

// Replaces the whole text the way a user would: select all, Backspace, then type. Return commits
// the value; with finish false the text stays pending in the edit, which lets a test check that
// hiding or switching writes it.
void Type(QLineEdit *edit, const QString &text, bool finish = true)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    if (finish)
        QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestPropertyEditor : public QObject {
    Q_OBJECT

private:
    // Top of the panel in client coordinates; the panel's height is the client height minus this
    // value, e.g. 700 - 118 = 582.
    static constexpr int RibbonBottom = 118;
    QWidget *Client = nullptr; // the main window's client area
    QWidget *Host = nullptr;   // its PanelProperties
    TPropertyForm *Form = nullptr;
    TTestSheet *Sheet = nullptr;
    TMessages Messages;

private slots:
    // Host is a child of Client and Form fills Host, so Host's geometry is the panel's place in
    // the window. The window is exposed before the listings are built. The shared listings and the
    // message hook are set up once here, before any test.
    void initTestCase()
    {
        Client = new QWidget();
        Client->resize(1200, 700);
        Host = new QWidget(Client);
        Form = new TPropertyForm(Host);
        Form->SetRibbonBottom([] { return RibbonBottom; });
        Client->show();
        QVERIFY(QTest::qWaitForWindowExposed(Client));
        InitInstrumentListings();
        InitBackgroundListing();
        TDialogs::SetInstance(&Messages);
    }
    // The hook is removed before teardown; deleting Client also deletes Host and Form, its Qt
    // children.
    void cleanupTestCase()
    {
        TDialogs::SetInstance(nullptr);
        delete Client;
    }
    void init() { Sheet = new TTestSheet(); }
    // Hiding comes first because it can write a pending edit to the current target, as
    // hidingWritesTheFieldBeingEdited shows.
    void cleanup()
    {
        TPropertyEditor::HidePanel();
        delete Sheet;
        Messages.Shown.clear();
    }

    void panelGeometry_data();
    void panelGeometry();
    void panelOpensAwayFromTheInstrument_data();
    void panelOpensAwayFromTheInstrument();
    void instancesShareTheListing();
    void hidingWritesTheFieldBeingEdited();
    void switchingTargetsWritesToTheOldOne();
    void missingListingIsReported();
    void instrumentListings_data();
    void instrumentListings();
    void sectionsKeepTheirKeys_data();
    void sectionsKeepTheirKeys();
    void recaptionKeepsValuesAndPositions();
    void relayoutSkipsHiddenRows();
    void subListings();
    void backgroundSizesFollowTheMode();
};

// The panel is always 400 wide, at x = client width - 400 or at x = 0. In the fourth row the
// instrument's right edge 450 + 400 = 850 passes 1200 - 400 = 800, so the panel goes left. In the
// fifth row a left edge of exactly 400 keeps it right, even though the instrument reaches 1200.
void TestPropertyEditor::panelGeometry_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("panelLeft");

    QTest::newRow("near the left edge") << 10 << 200 << 1200 << 800;
    QTest::newRow("near the right edge") << 900 << 200 << 1200 << 0;
    QTest::newRow("middle, clear of the right panel") << 450 << 100 << 1200 << 800;
    QTest::newRow("middle, reaching under the right panel") << 450 << 400 << 1200 << 0;
    QTest::newRow("left edge exactly 400 stays right") << 400 << 800 << 1200 << 800;
    QTest::newRow("narrow window") << 500 << 100 << 600 << 0;
}

// The last two arguments are the client height (700) and the ribbon bottom (118), so every row
// expects a height of 700 - 118 = 582.
void TestPropertyEditor::panelGeometry()
{
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, clientWidth);
    QFETCH(int, panelLeft);
    QCOMPARE(TPropertyEditor::PanelGeometry(left, width, clientWidth, 700, 118),
             QRect(panelLeft, 118, 400, 582));
}

// x is the instrument's left edge, with the client 1200 wide.
void TestPropertyEditor::panelOpensAwayFromTheInstrument_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("panelLeft");
    QTest::newRow("instrument left") << 20 << 800;
    QTest::newRow("instrument right") << 950 << 0;
}

// ShowListing places Host itself and sizes Form to fill it. After the resize, PlacePanel keeps the
// chosen side: the right side moves to 1300 - 400 = 900, and the height becomes 800 - 118. The
// client size is restored for the tests that follow.
void TestPropertyEditor::panelOpensAwayFromTheInstrument()
{
    QFETCH(int, x);
    QFETCH(int, panelLeft);
    auto *display = new TNKNumericDisp();
    display->move(x, 40);
    TPropertyEditor::ShowListing(display->GetPropertyListing(), display);
    QVERIFY(!Host->isHidden());
    QCOMPARE(Host->geometry(), QRect(panelLeft, RibbonBottom, 400, 700 - RibbonBottom));
    QCOMPARE(Form->geometry(), Host->rect());
    // The window grows: the panel keeps its side and its height rule.
    Client->resize(1300, 800);
    TPropertyEditor::PlacePanel();
    QCOMPARE(Host->geometry(), QRect(panelLeft ? 900 : 0, RibbonBottom, 400, 800 - RibbonBottom));
    Client->resize(1200, 700);
}

// Both instruments return the same listing object. Showing it for b after a reloads every row from
// b, so the rows show b's values.
void TestPropertyEditor::instancesShareTheListing()
{
    auto *a = new TNKNumericDisp();
    auto *b = new TNKNumericDisp();
    a->SetDenom(QStringLiteral("Druck"));
    a->SetDecimals(1);
    b->SetDenom(QStringLiteral("Temp"));
    b->SetDecimals(4);
    b->SetShowName(true);
    QCOMPARE(a->GetPropertyListing(), b->GetPropertyListing());
    TEEListing *listing = a->GetPropertyListing();

    TPropertyEditor::ShowListing(listing, a);
    TPropertyEditor::ShowListing(listing, b);
    auto *name = RowOf<TEEEZeichenUAuswahl>(listing);
    QCOMPARE(name->Edit->text(), QStringLiteral("Temp"));
    QVERIFY(name->Box->isChecked());
    QCOMPARE(RowOf<TEEEIntFeld>(listing)->Edit->text(), QStringLiteral("4"));

    // Edits go to the instrument shown last only.
    Type(RowOf<TEEEIntFeld>(listing)->Edit, QStringLiteral("25"));
    // 25 is stored as 20: the field limits the value and writes the limited value both to b and
    // back into its edit.
    QCOMPARE(b->GetDecimals(), 20);
    QCOMPARE(RowOf<TEEEIntFeld>(listing)->Edit->text(), QStringLiteral("20"));
    QCOMPARE(a->GetDecimals(), 1);
}

// The name is typed without Return, so nothing reaches the label until HidePanel writes the
// pending text and hides Host.
void TestPropertyEditor::hidingWritesTheFieldBeingEdited()
{
    auto *label = new TNKRemoteLabel();
    TPropertyEditor::ShowListing(label->GetPropertyListing(), label);
    Type(RowOf<TEEEZeichenfeld>(label->GetPropertyListing())->Edit, QStringLiteral("Status"),
         false);
    QVERIFY(label->GetDenom().isEmpty());
    TPropertyEditor::HidePanel();
    QCOMPARE(label->GetDenom(), QStringLiteral("Status"));
    QVERIFY(Host->isHidden());
}

// Each listing has its own Panel. Showing another listing first writes the pending source text to
// the previous target, never to the new one.
void TestPropertyEditor::switchingTargetsWritesToTheOldOne()
{
    auto *first = new TNKStringSend();
    auto *second = new TNKNumericOut();
    TPropertyEditor::ShowListing(first->GetPropertyListing(), first);
    Type(RowOf<TEEEAusgangUAuswahl>(first->GetPropertyListing())->Edit, QStringLiteral("#7"),
         false);
    TPropertyEditor::ShowListing(second->GetPropertyListing(), second);
    QCOMPARE(first->GetSource(), QStringLiteral("#7"));
    QVERIFY(second->GetSource().isEmpty());
    QVERIFY(first->GetPropertyListing()->Panel()->isHidden());
    QVERIFY(!second->GetPropertyListing()->Panel()->isHidden());
}

// A null listing is reported with this message through TDialogs, and the listing shown before is
// hidden.
void TestPropertyEditor::missingListingIsReported()
{
    auto *display = new TNKNumericDisp();
    TPropertyEditor::ShowListing(display->GetPropertyListing(), display);
    TPropertyEditor::ShowListing(nullptr, display);
    QCOMPARE(Messages.Shown,
             QStringList{"EEList nicht initialisiert! Fehlender Aufruf von EEInit in uInit?"});
    QVERIFY(display->GetPropertyListing()->Panel()->isHidden());
}

// Per class: the name passed to CreateInstrument, the expected German title row, and the height of
// its description row.
void TestPropertyEditor::instrumentListings_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("descriptionHeight");

    QTest::newRow("numeric display") << "TNKNumericDisp"
                                     << "Numerische Digitalanzeige" << 140;
    QTest::newRow("remote label") << "TNKRemoteLabel"
                                  << "Fernanzeige" << 100;
    QTest::newRow("numeric out") << "TNKNumericOut"
                                 << "Numerische Ausgabe" << 100;
    QTest::newRow("text out") << "TNKStringSend"
                              << "Zeichenausgabe" << 120;
}

// After setGeometry(30, 20, 150, 60), the first pair row holds the position and the second the
// size. Edit1 holds the x or width, Edit2 the y or height.
void TestPropertyEditor::instrumentListings()
{
    QFETCH(QString, className);
    QFETCH(QString, title);
    QFETCH(int, descriptionHeight);

    TNKElement *element = CreateInstrument(className.toLatin1().constData());
    QVERIFY(element);
    TEEListing *listing = element->GetPropertyListing();
    QVERIFY(listing);
    element->setGeometry(30, 20, 150, 60);
    TPropertyEditor::ShowListing(listing, element);

    QCOMPARE(RowOf<TEEETitel>(listing)->Label->text(), title);
    auto *position = RowOf<TEEEIntPaar>(listing, 0);
    auto *size = RowOf<TEEEIntPaar>(listing, 1);
    QCOMPARE(position->Edit1->text(), QStringLiteral("30"));
    QCOMPARE(size->Edit2->text(), QStringLiteral("60"));
    Type(position->Edit1, QStringLiteral("123"));
    Type(size->Edit2, QStringLiteral("45"));
    QCOMPARE(element->pos(), QPoint(123, 20));
    QCOMPARE(element->height(), 45);

    // In the numeric display the first integer row is the decimals field, as
    // instancesShareTheListing reads it, so its frame width is the second integer row.
    auto *frameWidth = RowOf<TEEEIntFeld>(listing, className == "TNKNumericDisp" ? 1 : 0);
    Type(frameWidth->Edit, QStringLiteral("3"));
    QCOMPARE(element->FrameWidth, 3);
    auto *back = RowOf<TEEEFarbe>(listing);
    // The $ prefix makes the text hexadecimal: $FF gives 0x0000FF.
    Type(back->Edit, QStringLiteral("$FF"));
    QCOMPARE(element->GetBackgroundColor(), 0x0000FF);

    QCOMPARE(RowOf<TEEEBeschreibung>(listing)->height(), descriptionHeight);
    // The rows are stacked without gaps and the listing ends with a line.
    int top = 0;
    for (TEEEintrag *row : listing->Rows()) {
        QCOMPARE(row->y(), top);
        top += row->height();
    }
    QCOMPARE(typeid(*listing->Rows().back()), typeid(TEEELinie));
}

// Keys are written as key:kind, in the order the section's entries must appear.
void TestPropertyEditor::sectionsKeepTheirKeys_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("NKNUMERICDISP")
        << "NKNUMERICDISP"
        << QStringList{"denom:String",      "source:String",     "unit:String",
                       "position:IntXY",    "size:IntXY",        "showName:Bool",
                       "showSource:Bool",   "showUnit:Bool",     "decimal:Integer",
                       "fixedDecimal:Bool", "font:Font",         "bckGndColor:Color",
                       "frameColor:Color",  "framewidth:Integer"};
    QTest::newRow("NKREMOTELABEL")
        << "NKREMOTELABEL"
        << QStringList{"denom:String",     "source:String",     "position:IntXY",
                       "size:IntXY",       "font:Font",         "bckGndColor:Color",
                       "frameColor:Color", "framewidth:Integer"};
    QTest::newRow("NKNUMERICOUT") << "NKNUMERICOUT"
                                  << QStringList{"denom:String",       "source:String",
                                                 "unit:String",        "position:IntXY",
                                                 "size:IntXY",         "showName:Bool",
                                                 "showSource:Bool",    "showUnit:Bool",
                                                 "intOnly:Bool",       "font:Font",
                                                 "bckGndColor:Color",  "frameColor:Color",
                                                 "framewidth:Integer", "edittext:String"};
    QTest::newRow("NKSTRINGSEND") << "NKSTRINGSEND"
                                  << QStringList{"denom:String",        "source:String",
                                                 "showName:Bool",       "showSource:Bool",
                                                 "position:IntXY",      "size:IntXY",
                                                 "font:Font",           "bckGndColor:Color",
                                                 "editBackColor:Color", "frameColor:Color",
                                                 "framewidth:Integer",  "edittext:String"};
}

// kinds maps each Kind value to its name by position, so its order follows the enum. found keeps
// the set's entry order, so the comparison checks the order as well as the keys and kinds.
void TestPropertyEditor::sectionsKeepTheirKeys()
{
    QFETCH(QString, section);
    QFETCH(QStringList, keys);
    static const char *kinds[] = {"Integer", "Real",   "Bool", "Color",
                                  "IntXY",   "String", "Font", "Enum"};
    TFLRegistryScope scope;
    RegisterInstrumentSections();
    TFLSet *set = RegisteredSection(section.toLatin1().constData());
    QVERIFY(set);
    QStringList found;
    for (const auto &entry : set->Entries())
        found << entry->Key() + u':' + QLatin1String(kinds[int(entry->Kind())]);
    QCOMPARE(found, keys);
}

// The row objects and their geometries are captured before re-captioning, so the test can prove
// that InitInstrumentListings reuses the existing rows instead of rebuilding them.
void TestPropertyEditor::recaptionKeepsValuesAndPositions()
{
    auto *display = new TNKNumericDisp();
    display->SetSource(QStringLiteral("#5+1"));
    TEEListing *listing = display->GetPropertyListing();
    TPropertyEditor::ShowListing(listing, display);
    const std::vector<TEEEintrag *> rows = listing->Rows();
    std::vector<QRect> places;
    for (TEEEintrag *row : rows)
        places.push_back(row->geometry());

    // The translator is active only while the listings are captioned again; removing it afterwards
    // does not change captions already set.
    TEnglish english;
    QCoreApplication::installTranslator(&english);
    InitInstrumentListings();
    QCoreApplication::removeTranslator(&english);

    // The same row objects, in the same places, now carry English captions, and the source formula
    // typed earlier is kept.
    QCOMPARE(listing->Rows(), rows);
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i]->geometry(), places[i]);
    QCOMPARE(RowOf<TEEETitel>(listing)->Label->text(), QStringLiteral("Numeric display"));
    auto *input = RowOf<TEEEEingangUAuswahl>(listing);
    QCOMPARE(input->CaptionLabel->text(), QStringLiteral("Input"));
    QCOMPARE(input->Edit->text(), QStringLiteral("#5+1"));
    QCOMPARE(RowOf<TEEEIntPaar>(listing)->CaptionLabel->text(), QStringLiteral("Location"));

    // Re-captioning without the translator brings back the untranslated German captions on the
    // same rows.
    InitInstrumentListings();
    QCOMPARE(input->CaptionLabel->text(), QStringLiteral("Eingang"));
    QCOMPARE(RowOf<TEEEIntPaar>(listing)->CaptionLabel->text(), QStringLiteral("Position"));
}

// next is the row right after the second TEEEZeichenUAuswahl row, found by its index in Rows().
// Hiding that row and calling Relayout moves next up by 40, the hidden row's height. Showing it
// again restores the old position.
void TestPropertyEditor::relayoutSkipsHiddenRows()
{
    auto *out = new TNKNumericOut();
    TEEListing *listing = out->GetPropertyListing();
    TPropertyEditor::ShowListing(listing, out);
    auto *unit = RowOf<TEEEZeichenUAuswahl>(listing, 1);
    auto *next = listing->Rows()[std::find(listing->Rows().begin(), listing->Rows().end(), unit) -
                                 listing->Rows().begin() + 1];
    const int nextTop = next->y();
    unit->hide();
    TPropertyEditor::Relayout();
    QCOMPARE(next->y(), nextTop - 40);
    unit->show();
    TPropertyEditor::Relayout();
    QCOMPARE(next->y(), nextTop);
}

// The pointers are static, so they outlive this function. main must still be null before
// BeginListing, which fills it; ShowListing later uses it.
void TestPropertyEditor::subListings()
{
    static TEEListing *main = nullptr;
    static TEESubListing *curve = nullptr;
    static TEESubListing *deeper = nullptr;
    std::vector<TEEEEingColSub *> curves;
    TEEEIndexTitel *curveTitle = nullptr;
    TEEEZeichenfeld *curveFormula = nullptr;
    TEEESubLister *opener = nullptr;
    QVERIFY(!main);

    TPropertyEditor::BeginListing(main);
    TEEETitel::Add(QStringLiteral("Diagramm"));
    // The three rows share one ItemFormula accessor. RowIndex k makes row k read item k, as the
    // check on curves[2] showing #3*2 confirms.
    for (int k = 1; k <= 3; ++k) {
        auto *row = TEEEEingColSub::Add(QStringLiteral("Kurve"), ItemFormula(), {});
        row->Indexed = true;
        row->RowIndex = k;
        curves.push_back(row);
    }
    // curves[0] opens the curve sub-listing, and curves[1] and curves[2] are attached to the same
    // one, so all three curves share one set of rows. The deeper listing hangs below curve and is
    // opened by its Achse row.
    TPropertyEditor::AddSubListing(curve, main, main, curves[0], [&] {
        curveTitle = TEEEIndexTitel::Add(QStringLiteral("Kurve "));
        curveFormula = TEEEZeichenfeld::Add(QStringLiteral("Formel"), ItemFormula());
        opener = TEEESubLister::Add(QStringLiteral("Achse"));
    });
    curves[1]->SetSubListing(curve);
    curves[2]->SetSubListing(curve);
    TPropertyEditor::AddSubListing(deeper, main, curve, opener,
                                   [] { TEEESubTitel::Add(QStringLiteral("Achse")); });
    TPropertyEditor::EndListing(main);

    TProbe probe;
    probe.Items = {{1, "#1"}, {2, "#2"}, {3, "#3*2"}};
    TPropertyEditor::ShowListing(main, &probe);
    QCOMPARE(curves[2]->Edit->text(), QStringLiteral("#3*2"));
    // The back bar is hidden while the main listing is shown.
    QVERIFY(TPropertyEditor::BackBar()->isHidden());

    // Curve 2: not the last indexed row, so a refresh of the main listing leaves another tag.
    QTest::mouseClick(curves[1]->Button, Qt::LeftButton);
    // Opening from curve 2 makes tag 2 current for the shared rows: the index title becomes Kurve
    // 2 and the formula shows Items[2].
    QCOMPARE(TPropertyEditor::CurrentSubListing(), curve);
    QCOMPARE(curveTitle->Label->text(), QStringLiteral("Kurve 2"));
    QCOMPARE(curveFormula->Edit->text(), QStringLiteral("#2"));
    QVERIFY(!curve->Panel()->isHidden());
    QVERIFY(!TPropertyEditor::BackBar()->isHidden());
    // The back bar spans the form's full width and covers its bottom 40 pixels.
    QCOMPARE(TPropertyEditor::BackBar()->geometry(), QRect(0, Form->height() - 40, 400, 40));
    QCOMPARE(TPropertyEditor::BackButton()->Caption(), QStringLiteral("Zurück"));
    Type(curveFormula->Edit, QStringLiteral("#9"));
    // Only item 2 changes; item 3 keeping #3*2 shows that the tag stayed 2 while editing.
    QCOMPARE(probe.Items[2], QStringLiteral("#9"));
    QCOMPARE(probe.Items[3], QStringLiteral("#3*2"));

    // A second level below: back leads to the curve's sub-listing, the bar stays.
    QTest::mouseClick(opener->Button, Qt::LeftButton);
    QCOMPARE(TPropertyEditor::CurrentSubListing(), deeper);
    // Back goes up one level only: deeper hides, curve becomes current again, and the bar stays
    // because curve is still a sub-listing.
    QTest::mouseClick(TPropertyEditor::BackButton(), Qt::LeftButton);
    QVERIFY(deeper->Panel()->isHidden());
    QCOMPARE(TPropertyEditor::CurrentSubListing(), curve);
    QVERIFY(!TPropertyEditor::BackBar()->isHidden());
    QCOMPARE(curveFormula->Edit->text(), QStringLiteral("#9")); // still curve 2

    // The second Back returns to the main listing: no sub-listing is current, the bar hides, and
    // curve 2's row shows the new #9.
    QTest::mouseClick(TPropertyEditor::BackButton(), Qt::LeftButton);
    QCOMPARE(TPropertyEditor::CurrentSubListing(), nullptr);
    QVERIFY(curve->Panel()->isHidden());
    QVERIFY(TPropertyEditor::BackBar()->isHidden());
    QCOMPARE(curves[1]->Edit->text(), QStringLiteral("#9"));

    // Opened from curve 1, the same sub-listing addresses curve 1.
    QTest::mouseClick(curves[0]->Button, Qt::LeftButton);
    QCOMPARE(curveTitle->Label->text(), QStringLiteral("Kurve 1"));
    QCOMPARE(curveFormula->Edit->text(), QStringLiteral("#1"));
    // The panel is hidden here while probe, the current target, is still alive; cleanup runs after
    // probe is gone.
    TPropertyEditor::HidePanel();
}

// The sheet's listing is the background listing built in initTestCase. The picture mode decides
// which size fields are enabled: FixWidth enables only the width, Original neither field, and
// Stretch at least the width.
void TestPropertyEditor::backgroundSizesFollowTheMode()
{
    QWidget runSheet;
    auto *sheet = new TSheet(&runSheet);
    TEEListing *listing = BackgroundListing();
    QVERIFY(listing);
    TPropertyEditor::ShowListing(listing, sheet);
    auto *mode = RowOf<TEEEAuswahlbox>(listing);
    auto *size = RowOf<TEEEIntPaar>(listing);
    QCOMPARE(mode->Box->currentIndex(), int(TSheetBckgnd::FixWidth));
    QVERIFY(size->Edit1->isEnabled());
    QVERIFY(!size->Edit2->isEnabled());

    // Changing the combo box writes the mode to the sheet's background immediately, with no Return
    // needed.
    mode->Box->setCurrentIndex(TSheetBckgnd::Original);
    QCOMPARE(sheet->Background()->PicMode(), int(TSheetBckgnd::Original));
    QVERIFY(!size->Edit1->isEnabled());
    QVERIFY(!size->Edit2->isEnabled());

    mode->Box->setCurrentIndex(TSheetBckgnd::Stretch);
    QVERIFY(size->Edit1->isEnabled());
    Type(size->Edit1, QStringLiteral("640"));
    QCOMPARE(sheet->Background()->UserWidth(), 640);

    auto *run = RowOf<TEEEFarbe>(listing);
    // A colour row shows eight hex digits after $, unlike the short $FF accepted as input earlier.
    QCOMPARE(run->Edit->text(), QStringLiteral("$00E9DCD1"));
    TPropertyEditor::HidePanel();
    // The sheet is deleted only after the panel no longer targets it.
    delete sheet;
}

// QApplication must exist before any widget, and InitNumberFormat runs before the tests that read
// and type numbers.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitNumberFormat();
    TestPropertyEditor test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_propertyeditor.moc"
