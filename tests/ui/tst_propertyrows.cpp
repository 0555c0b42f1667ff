// Property row kinds: what each kind shows, when and what it writes to the target, and what it
// does with input it cannot convert.

#include "uDialogs.h"
#include "uNumberText.h"
#include "uPropertyForm.h"
#include "uPropertyRows.h"
#include "uRibbonButton.h"
#include "uSettingsDecl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QtTest>

#include <map>

namespace {

// A stored object with one field per value type; counts the setter calls.
struct TProbe : TFLObject {
    QString Text;
    bool Flag = false;
    int Int = 0, Int2 = 0;
    double Real = 0, Real2 = 0;
    int Color = 0;
    TNKFont Font;
    int Index = -1;
    QString File;
    std::vector<double> X, Y;
    std::map<int, QString> Items; // by the global current tag
    // Reset together with the whole probe in init, so each test counts its writes from zero; a
    // value of 0 after Show proves that loading wrote nothing.
    int Sets = 0;
    int SeenTag = -1; // tag at the last getter or setter call
};

using D = TSettingsDecl<TProbe>;

// Builds a getter and setter pair for one member of the probe. The getter converts the member with
// V(p.*field), and the setter assigns and then increments Sets, so every write a row makes is
// counted. For example, Field<double>(&TProbe::Real) backs a real row with Real.
template <class V, class M> TEEAccess<V> Field(M TProbe::*field)
{
    return D::Access<V>([field](const TProbe &p) { return V(p.*field); },
                        [field](TProbe &p, const V &v) {
                            p.*field = v;
                            ++p.Sets;
                        });
}

// Clamps like an instrument setter, so that a reload shows the stored value.
TEEAccess<double> ClampedReal()
{
    // The setter stores min(v, 100). Typing "250" stores 100.0, and realField then expects the
    // edit to show FloatToStr(100), which it can only do if the row reloads after writing.
    return D::Access<double>([](const TProbe &p) { return p.Real; },
                             [](TProbe &p, double v) {
                                 p.Real = std::min(v, 100.0);
                                 ++p.Sets;
                             });
}

// The getter and the setter both key Items by whatever FLCurrentTag() returns at the moment of the
// call. The result therefore depends on which tag was current when the row called them, and that
// is what indexedRowAddressesItsItem checks.
TEEAccess<QString> TaggedItem()
{
    return D::Access<QString>(
        [](const TProbe &p) {
            // The getter receives a const probe, so a const_cast is needed to record SeenTag on
            // the read as well.
            const_cast<TProbe &>(p).SeenTag = FLCurrentTag();
            auto it = p.Items.find(FLCurrentTag());
            return it == p.Items.end() ? QString() : it->second;
        },
        [](TProbe &p, const QString &v) {
            p.SeenTag = FLCurrentTag();
            p.Items[FLCurrentTag()] = v;
            ++p.Sets;
        });
}

// Answers the dialogs the way a test says and records what they were asked.
class TAnswers : public TDialogs {
public:
    // Returned as the chosen colour; the tests pass -1 to mean the dialog was cancelled, and the
    // stored colour is then expected to stay unchanged.
    int Color = -1;
    // When false, FontDialog leaves the passed font untouched and returns false; when true, it
    // copies Font into it.
    bool FontOk = false;
    QFont Font;
    QString File;
    QString Title, Filter, Dir;
    // Counts calls to any of the four dialogs, so a test can require exactly one dialog per click.
    int Asked = 0;

    int ColorDialog(QWidget *, int) override
    {
        ++Asked;
        return Color;
    }
    bool FontDialog(QWidget *, QFont &font) override
    {
        ++Asked;
        if (FontOk)
            font = Font;
        return FontOk;
    }
    QString OpenFileName(QWidget *, const QString &title, const QString &filter,
                         const QString &dir) override
    {
        ++Asked;
        Title = title;
        Filter = filter;
        Dir = dir;
        return File;
    }
    // The directory argument is ignored here, so Dir stays empty for save rows; fileRows only
    // checks Dir for the other kinds.
    QString SaveFileName(QWidget *, const QString &title, const QString &filter,
                         const QString &) override
    {
        ++Asked;
        Title = title;
        Filter = filter;
        return File;
    }
};

// Replaces the text of an edit as a user would and finishes with Enter.
void Type(QLineEdit *edit, const QString &text)
{
    // The focus is set first so that the key clicks and the final Return reach this edit.
    // Select-all plus Backspace clears the old text, so an empty text still ends with Return on an
    // empty edit.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestPropertyRows : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every test; each test adds its rows to a fresh
    // listing.
    TPropertyForm *Form = nullptr;
    TEEListing *Listing = nullptr;
    // A single object reused by every test: init reassigns it in place, so its address, the one
    // ShowListing receives, stays the same.
    TProbe Probe;
    TAnswers Answers;

    // A fresh listing for the rows the test adds; shown with the probe once they exist.
    void Begin()
    {
        // BeginListing takes the pointer by reference. The rows created by the Add calls up to
        // Show are collected into the listing it sets up.
        Listing = nullptr;
        TPropertyEditor::BeginListing(Listing);
    }
    void Show()
    {
        // The listing is closed before ShowListing loads the probe's values into the rows; the
        // tests expect that load to write nothing back.
        TPropertyEditor::EndListing(Listing);
        TPropertyEditor::ShowListing(Listing, &Probe);
    }

private slots:
    void initTestCase()
    {
        // Shown and exposed before any test, so that focus changes and key events actually reach
        // the edits.
        Form = new TPropertyForm(nullptr);
        Form->resize(400, 700);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        // Every colour, font and file dialog a row opens is answered by Answers for the whole run;
        // the instance is cleared again before the form is deleted.
        TDialogs::SetInstance(&Answers);
    }
    void cleanupTestCase()
    {
        TDialogs::SetInstance(nullptr);
        delete Form;
    }
    // The last test's field gives up the focus (and reports its editing) while its probe lives.
    void cleanup()
    {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
    }
    void init()
    {
        // Reset with fresh values and zero counters before every test. Answers is reset the same
        // way, so a dialog answer from one test cannot leak into the next.
        Probe = TProbe();
        Answers = TAnswers();
        // A known starting tag, so TaggedItem reads and writes a defined item.
        SetFLCurrentTag(0);
    }

    void realField_data();
    void realField();
    void intField_data();
    void intField();
    void pairWritesOnlyTheFinishedEdit_data();
    void pairWritesOnlyTheFinishedEdit();
    void doubleWritesEveryValidEdit();
    void colorText_data();
    void colorText();
    void colorDialog_data();
    void colorDialog();
    void fontSize_data();
    void fontSize();
    void fontDialogs();
    void textAndBoxWriteTogether();
    void checkBoxWritesOnClickOnly();
    void dropDownWritesOnChangeNotOnLoad();
    void captionsAreCut();
    void fileRows_data();
    void fileRows();
    void arrayViewer_data();
    void arrayViewer();
    void indexedRowAddressesItsItem();
    void rowHeights();
};

void TestPropertyRows::realField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown"); // "" = the stored value in the float format

    // The comma and point rows both parse to 12.5, so the real field accepts either decimal
    // separator.
    QTest::newRow("comma") << "12,5" << true << 12.5 << "";
    QTest::newRow("point") << "12.5" << true << 12.5 << "";
    QTest::newRow("clamped by the setter") << "250" << true << 100.0 << "";
    // Rejected input writes nothing, leaves Real at 7 and keeps the typed text in the edit.
    QTest::newRow("invalid stays as typed") << "abc" << false << 7.0 << "abc";
    // An empty edit is not a number: nothing is written and the edit stays empty.
    QTest::newRow("empty is not a number") << "" << false << 7.0 << "";
}

void TestPropertyRows::realField()
{
    QFETCH(QString, typed);
    QFETCH(bool, written);
    QFETCH(double, stored);
    QFETCH(QString, shown);

    Probe.Real = 7;
    Begin();
    auto *row = TEEERealFeld::Add(QStringLiteral("Wert"), ClampedReal());
    Show();
    // On load the edit shows the probe's 7 in the float format.
    QCOMPARE(row->Edit->text(), FloatToStr(7));

    Type(row->Edit, typed);
    // One write for an accepted value and none otherwise.
    QCOMPARE(Probe.Sets, written ? 1 : 0);
    QCOMPARE(Probe.Real, stored);
    // After a write the edit shows the stored value, not the typed text: "250" turns into
    // FloatToStr(100) through the clamping setter.
    QCOMPARE(row->Edit->text(), written ? FloatToStr(stored) : shown);
}

void TestPropertyRows::intField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("decimal") << "42" << 42 << "42";
    QTest::newRow("negative") << "-3" << -3 << "-3";
    // A real number is rejected by the integer field, as are letters; Int keeps its 5 and the text
    // stays as typed.
    QTest::newRow("a real is no integer") << "4,2" << 5 << "4,2";
    QTest::newRow("letters") << "x1" << 5 << "x1";
}

void TestPropertyRows::intField()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);

    Probe.Int = 5;
    Begin();
    auto *row = TEEEIntFeld::Add(QStringLiteral("Zahl"), Field<int>(&TProbe::Int));
    Show();
    Type(row->Edit, typed);
    QCOMPARE(Probe.Int, stored);
    QCOMPARE(row->Edit->text(), shown);
}

void TestPropertyRows::pairWritesOnlyTheFinishedEdit_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sets");
    QTest::addColumn<QString>("firstShown"); // after the edit of the first field

    // The integer rows keep a rejected text in the edit, while the real rows put the stored value
    // back, so "abc" becomes "1".
    QTest::newRow("int valid") << false << "9" << 1 << "9";
    QTest::newRow("int invalid keeps the text") << false << "abc" << 0 << "abc";
    QTest::newRow("real valid") << true << "9" << 1 << "9";
    QTest::newRow("real invalid shows the stored value") << true << "abc" << 0 << "1";
}

void TestPropertyRows::pairWritesOnlyTheFinishedEdit()
{
    QFETCH(bool, real);
    QFETCH(QString, typed);
    QFETCH(int, sets);
    QFETCH(QString, firstShown);

    // Chained assignment: both first fields start at 1 and both second fields at 2, so any stray
    // write to a second field shows up.
    Probe.Int = Probe.Real = 1;
    Probe.Int2 = Probe.Real2 = 2;
    Begin();
    QLineEdit *edit1, *edit2;
    if (real) {
        auto *row =
            TEEERealPaar::Add(QStringLiteral("Achse"), QStringLiteral("Min"), QStringLiteral("Max"),
                              Field<double>(&TProbe::Real), Field<double>(&TProbe::Real2));
        edit1 = row->Edit1;
        edit2 = row->Edit2;
    } else {
        auto *row = TEEEIntPaar::Add(QStringLiteral("Position"), QStringLiteral("X ="),
                                     QStringLiteral("Y ="), Field<int>(&TProbe::Int),
                                     Field<int>(&TProbe::Int2));
        edit1 = row->Edit1;
        edit2 = row->Edit2;
    }
    Show();
    // A half-typed second field must not be written by an edit of the first.
    edit2->setText(QStringLiteral("77"));
    Type(edit1, typed);
    QCOMPARE(Probe.Sets, sets);
    QCOMPARE(edit1->text(), firstShown);
    // double(Int2) lets both branches compare with 2.0; the "77" in the second edit must not have
    // been written.
    QCOMPARE(real ? Probe.Real2 : double(Probe.Int2), 2.0);
}

// Unlike the pair, a finished edit writes every field that parses. An unparsable other field is
// skipped and not reloaded, and a valid pending value in the other field is written along with it.
void TestPropertyRows::doubleWritesEveryValidEdit()
{
    Probe.Int = 1;
    Probe.Int2 = 2;
    Begin();
    auto *row = TEEEIntDoppel::Add(QStringLiteral("Von"), QStringLiteral("Bis"),
                                   Field<int>(&TProbe::Int), Field<int>(&TProbe::Int2));
    Show();
    row->Edit1->setText(QStringLiteral("abc"));
    Type(row->Edit2, QStringLiteral("20"));
    QCOMPARE(Probe.Int, 1);
    QCOMPARE(Probe.Int2, 20);
    // Edit1 keeps "abc" because the row does not reload the value it skipped.
    QCOMPARE(row->Edit1->text(), QStringLiteral("abc")); // no reload

    row->Edit2->setText(QStringLiteral("30"));
    Type(row->Edit1, QStringLiteral("10"));
    QCOMPARE(Probe.Int, 10);
    // Finishing edit1 also wrote the 30 left unfinished in edit2.
    QCOMPARE(Probe.Int2, 30);
}

void TestPropertyRows::colorText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");

    // The colour text takes a dollar-prefixed hex number or a decimal one, so "$FF" and "255"
    // store the same value.
    QTest::newRow("hex red") << "$FF" << 0x0000FF;
    QTest::newRow("decimal red") << "255" << 0x0000FF;
    QTest::newRow("lower-case hex") << "$e9dcd1" << 0xE9DCD1;
    // Colour names and '#' notation are rejected, and the colour keeps its 0x123456.
    QTest::newRow("a name is invalid") << "red" << 0x123456;
    QTest::newRow("hash is invalid") << "#FF0000" << 0x123456;
}

void TestPropertyRows::colorText()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);

    Probe.Color = 0x123456;
    Begin();
    auto *row = TEEEFarbe::Add(QStringLiteral("Farbe"), Field<int>(&TProbe::Color));
    // Before Show the swatch still has its initial fill; the colour appears only once the probe is
    // loaded.
    QCOMPARE(row->Swatch->BrushColor(), TEESwatch::StartFill);
    Show();
    // The loaded text is a dollar sign followed by eight hex digits.
    QCOMPARE(row->Edit->text(), QStringLiteral("$00123456"));
    Type(row->Edit, typed);
    QCOMPARE(Probe.Color, stored);
    // The swatch follows the stored value, including after a rejected text, when it keeps
    // 0x123456.
    QCOMPARE(row->Swatch->BrushColor(), stored);
}

void TestPropertyRows::colorDialog_data()
{
    QTest::addColumn<bool>("viaSwatch");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("stored");

    // The arrow button and a click on the swatch both open the same colour dialog.
    QTest::newRow("arrow, confirmed") << false << 0x00FF00 << 0x00FF00;
    QTest::newRow("swatch, confirmed") << true << 0xE9DCD1 << 0xE9DCD1;
    // An answer of -1 is a cancel, and the colour stays unchanged.
    QTest::newRow("arrow, cancelled") << false << -1 << 0x123456;
}

void TestPropertyRows::colorDialog()
{
    QFETCH(bool, viaSwatch);
    QFETCH(int, answer);
    QFETCH(int, stored);

    Probe.Color = 0x123456;
    Begin();
    auto *row = TEEEFarbe::Add(QStringLiteral("Farbe"), Field<int>(&TProbe::Color));
    Show();
    Answers.Color = answer;
    if (viaSwatch)
        QTest::mouseClick(row->Swatch, Qt::LeftButton);
    else
        QTest::mouseClick(row->Button, Qt::LeftButton);
    QCOMPARE(Answers.Asked, 1);
    QCOMPARE(Probe.Color, stored);
    // The edit is refilled with ColorToText of whatever was stored, so the text and the swatch
    // agree after the dialog.
    QCOMPARE(row->Edit->text(), ColorToText(stored));
    QCOMPARE(row->Swatch->BrushColor(), stored);
}

void TestPropertyRows::fontSize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("size");

    QTest::newRow("valid") << "14" << 14;
    // Non-numeric sizes keep the old 11, while zero and negative sizes are replaced by 9.
    QTest::newRow("not a number keeps the size") << "x" << 11;
    QTest::newRow("zero becomes 9") << "0" << 9;
    QTest::newRow("negative becomes 9") << "-4" << 9;
}

void TestPropertyRows::fontSize()
{
    QFETCH(QString, typed);
    QFETCH(int, size);

    Probe.Font.Name = QStringLiteral("Sans");
    Probe.Font.Size = 11;
    Probe.Font.Bold = true;
    Begin();
    auto *row = TEEEFont::Add(QStringLiteral("Schriftart"), Field<TNKFont>(&TProbe::Font));
    Show();
    // A font whose colour field is still at its default paints the swatch black.
    QCOMPARE(row->Swatch->BrushColor(), 0x000000); // default colour shows as black
    // The name is changed without Enter; finishing the size edit must write the new name as well.
    row->NameEdit->setText(QStringLiteral("Serif"));
    Type(row->SizeEdit, typed);
    QCOMPARE(Probe.Font.Size, size);
    QCOMPARE(Probe.Font.Name, QStringLiteral("Serif"));
    QVERIFY(Probe.Font.Bold); // style survives a change of name or size
    // The size edit is reloaded from the stored size, so "x" turns back into "11" and "-4" into
    // "9".
    QCOMPARE(row->SizeEdit->text(), QString::number(size));
}

void TestPropertyRows::fontDialogs()
{
    Probe.Font.Name = QStringLiteral("Sans");
    Probe.Font.Size = 11;
    Probe.Font.Color = 0x0000FF;
    Begin();
    auto *row = TEEEFont::Add(QStringLiteral("Schriftart"), Field<TNKFont>(&TProbe::Font));
    Show();

    // A cancelled font dialog writes nothing.
    Answers.FontOk = false;
    QTest::mouseClick(row->Button, Qt::LeftButton);
    QCOMPARE(Probe.Sets, 0);

    Answers.FontOk = true;
    Answers.Font = QFont(QStringLiteral("Serif"), 20);
    Answers.Font.setItalic(true);
    QTest::mouseClick(row->Button, Qt::LeftButton);
    QCOMPARE(Probe.Font.Size, 20);
    QVERIFY(Probe.Font.Italic);
    // The colour survives the dialog while the name, size and italic style come from the returned
    // QFont.
    QCOMPARE(Probe.Font.Color, 0x0000FF); // the font dialog has no colour: it is kept
    QCOMPARE(row->SizeEdit->text(), QStringLiteral("20"));

    // A click on the swatch opens the colour dialog and changes only the font colour; the size
    // from the font dialog stays at 20.
    Answers.Color = 0x00FF00;
    QTest::mouseClick(row->Swatch, Qt::LeftButton);
    QCOMPARE(Probe.Font.Color, 0x00FF00);
    QCOMPARE(Probe.Font.Size, 20);
    QCOMPARE(row->Swatch->BrushColor(), 0x00FF00);
}

void TestPropertyRows::textAndBoxWriteTogether()
{
    Begin();
    auto *row = TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("zeigen"),
                                         Field<QString>(&TProbe::Text), Field<bool>(&TProbe::Flag));
    Show();
    // Typing without finishing, then a click on the box: the box's editing writes both.
    row->Edit->setText(QStringLiteral("Temp"));
    QTest::mouseClick(row->Box, Qt::LeftButton);
    QVERIFY(Probe.Flag);
    QCOMPARE(Probe.Text, QStringLiteral("Temp"));
}

void TestPropertyRows::checkBoxWritesOnClickOnly()
{
    Probe.Flag = true;
    Begin();
    // An empty box caption, so the clickable area is just the indicator, as the comment below
    // notes.
    auto *row = TEEEAuswahlFeld::Add(QStringLiteral("Feste Kommastellen"), QString(),
                                     Field<bool>(&TProbe::Flag));
    Show();
    QVERIFY(row->Box->isChecked());
    QCOMPARE(Probe.Sets, 0); // loading writes nothing
    // Without a box caption only the indicator takes clicks.
    const int indicator = row->Box->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // Clicks at the middle of the indicator's width and height.
    QTest::mouseClick(row->Box, Qt::LeftButton, {}, QPoint(indicator / 2, row->Box->height() / 2));
    QCOMPARE(Probe.Sets, 1);
    QVERIFY(!Probe.Flag);
}

void TestPropertyRows::dropDownWritesOnChangeNotOnLoad()
{
    Probe.Index = 2;
    const QStringList german{QStringLiteral("Strecken"), QStringLiteral("Feste Breite"),
                             QStringLiteral("Feste Höhe")};
    Begin();
    auto *row =
        TEEEAuswahlbox::Add(QStringLiteral("Bildmodus"), german, Field<int>(&TProbe::Index));
    Show();
    QCOMPARE(row->Box->currentIndex(), 2);
    QCOMPARE(Probe.Sets, 0);

    // A programmatic change of the index writes just like a user choice, since the count rises to
    // one.
    row->Box->setCurrentIndex(1);
    QCOMPARE(Probe.Index, 1);
    QCOMPARE(Probe.Sets, 1);

    // Re-captioning swaps the items, keeps the selection and writes nothing.
    TPropertyEditor::BeginRecaption(Listing);
    // Empty access: in a recaption pass the Add call only supplies new texts for the existing row.
    TEEEAuswahlbox::Add(
        QStringLiteral("Picture mode"),
        {QStringLiteral("Stretch"), QStringLiteral("Fixed width"), QStringLiteral("Fixed height")},
        {});
    TPropertyEditor::EndListing(Listing);
    // Index 1 is still selected after the swap and now reads as the English item.
    QCOMPARE(row->Box->currentText(), QStringLiteral("Fixed width"));
    QCOMPARE(row->CaptionLabel->text(), QStringLiteral("Picture mode"));
    QCOMPARE(Probe.Sets, 1);
}

void TestPropertyRows::captionsAreCut()
{
    // Forty characters, longer than any caption limit used here.
    const QString long40 = QString(40, u'a');
    Begin();
    auto *title = TEEETitel::Add(long40);
    auto *pair = TEEEIntPaar::Add(long40, QStringLiteral("Breite in px"), QStringLiteral("Höhe"),
                                  Field<int>(&TProbe::Int), Field<int>(&TProbe::Int2));
    auto *color = TEEEFarbe::Add(long40, Field<int>(&TProbe::Color));
    Show();
    // Titles and row captions are cut to 32 characters; the title is also bold.
    QCOMPARE(title->Label->text(), QString(32, u'a'));
    QVERIFY(title->Label->font().bold());
    QCOMPARE(pair->CaptionLabel->text(), QString(32, u'a'));
    // The sub-labels of the pair are cut to their first ten characters, "Breite in px" to "Breite
    // in ", while "Höhe" is short enough to stay whole.
    QCOMPARE(pair->Label1->text(), QStringLiteral("Breite in "));
    QCOMPARE(pair->Label2->text(), QStringLiteral("Höhe"));
    QCOMPARE(color->CaptionLabel->text(), QString(32, u'a'));
}

void TestPropertyRows::fileRows_data()
{
    QTest::addColumn<int>("kind"); // 0 save, 1 open, 2 picture
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");

    const QString dir = QStringLiteral("/tmp/projekt/");
    // A file inside the project directory is stored relative to it, a file elsewhere keeps its
    // full path, and an empty answer (cancel) keeps the old "alt.png".
    QTest::newRow("save, in the project directory") << 0 << dir + "log.csv"
                                                    << "log.csv";
    QTest::newRow("open, elsewhere") << 1 << "/data/t.txt"
                                     << "/data/t.txt";
    QTest::newRow("picture, in the project directory") << 2 << dir + "a.png"
                                                       << "a.png";
    QTest::newRow("picture, cancelled") << 2 << ""
                                        << "alt.png";
}

void TestPropertyRows::fileRows()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(QString, stored);

    // ProjectPath is global and is put back right after the click, before any QCOMPARE that could
    // end the test early.
    const QString savedPath = TFileLoad::ProjectPath;
    TFileLoad::ProjectPath = QStringLiteral("/tmp/projekt/");
    Probe.File = QStringLiteral("alt.png");
    Begin();
    TEEEDateiauswahl *row = nullptr;
    if (kind == 0)
        row = TEEEDateiauswahl::Add(QStringLiteral("Datei"), Field<QString>(&TProbe::File));
    else if (kind == 1)
        row = TEEEDateiOeffnen::Add(QStringLiteral("Datei"), Field<QString>(&TProbe::File));
    else
        row = TEEEBildDatei::Add(QStringLiteral("Bild"), Field<QString>(&TProbe::File));
    Show();
    Answers.File = answer;
    QTest::mouseClick(row->Button, Qt::LeftButton);
    TFileLoad::ProjectPath = savedPath;

    QCOMPARE(Answers.Asked, 1);
    QCOMPARE(Probe.File, stored);
    QCOMPARE(row->Edit->text(), stored);
    // Only the open and picture rows are checked for the start directory, because the SaveFileName
    // answer records none.
    if (kind != 0)
        QCOMPARE(Answers.Dir, QStringLiteral("/tmp/projekt/"));
    if (kind == 2) {
        // The picture row asks with an image filter and its own German title.
        QVERIFY(Answers.Filter.contains(QStringLiteral("*.jpeg")));
        QCOMPARE(Answers.Title, QStringLiteral("Bilddatei auswählen"));
    }
    // Typed names are taken as they are, existing or not.
    Type(row->Edit, QStringLiteral("neu.png"));
    QCOMPARE(Probe.File, QStringLiteral("neu.png"));
}

void TestPropertyRows::arrayViewer_data()
{
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstY");

    // With no points the grid still has one row, whose Y cell carries a message instead of a
    // value.
    QTest::newRow("no points") << std::vector<double>{} << std::vector<double>{} << 1
                               << "Keine Werte geladen";
    QTest::newRow("three points") << std::vector<double>{0, 1, 2} << std::vector<double>{1.5, 2, 4}
                                  << 3 << FloatToStr(1.5);
}

void TestPropertyRows::arrayViewer()
{
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, y);
    QFETCH(int, rows);
    QFETCH(QString, firstY);

    Probe.X = x;
    Probe.Y = y;
    Begin();
    // Readers only read, so the viewer gets a title and the two columns without any write path.
    auto *row = TEEEArrayViewer::Add(
        D::Reader<QString>([](const TProbe &) { return QStringLiteral("Tabelle 1"); }),
        D::Reader<std::vector<double>>([](const TProbe &p) { return p.X; }),
        D::Reader<std::vector<double>>([](const TProbe &p) { return p.Y; }));
    Show();
    QCOMPARE(row->TitleLabel->text(), QStringLiteral("Tabelle 1"));
    QCOMPARE(row->Grid->rowCount(), rows);
    QCOMPARE(row->Grid->horizontalHeaderItem(0)->text(), QStringLiteral("X"));
    QCOMPARE(row->Grid->horizontalHeaderItem(1)->text(), QStringLiteral("Y"));
    QCOMPARE(row->Grid->item(0, 1)->text(), firstY);
    // The viewer takes the listing's height below its top.
    QCOMPARE(row->y() + row->height(), Listing->Panel()->viewport()->height());
}

void TestPropertyRows::indexedRowAddressesItsItem()
{
    // Two items under tags 3 and 4; the row is meant to address item 4.
    Probe.Items = {{3, QStringLiteral("#3")}, {4, QStringLiteral("#4*2")}};
    Begin();
    auto *row = TEEEZeichenfeld::Add(QStringLiteral("Kurve"), TaggedItem());
    // Marked as indexed with its own row index before Show, so the load reads item 4.
    row->Indexed = true;
    row->RowIndex = 4;
    Show();
    QCOMPARE(row->Edit->text(), QStringLiteral("#4*2"));
    SetFLCurrentTag(3); // another row published its tag in between
    Type(row->Edit, QStringLiteral("#9"));
    // The write went to item 4 although tag 3 was current when editing finished, and item 3 is
    // untouched.
    QCOMPARE(Probe.Items[4], QStringLiteral("#9"));
    QCOMPARE(Probe.Items[3], QStringLiteral("#3"));
}

void TestPropertyRows::rowHeights()
{
    Begin();
    auto *title = TEEETitel::Add(QStringLiteral("Titel"));
    auto *line = TEEELinie::Add();
    auto *text = TEEEBeschreibung::Add(140, QStringLiteral("Beschreibung"));
    auto *after = TEEEEingang::Add(Field<QString>(&TProbe::Text));
    Show();
    // Rows are stacked top to bottom at 380 pixels wide: a 40-high title, a 1-high line and the
    // 140 asked for the description. That puts the next row at 40 + 1 + 140 = 181.
    QCOMPARE(title->geometry(), QRect(0, 0, 380, 40));
    QCOMPARE(line->geometry(), QRect(0, 40, 380, 1));
    QCOMPARE(text->geometry(), QRect(0, 41, 380, 140));
    QCOMPARE(after->y(), 181);
    QVERIFY(text->Text->isReadOnly());
    // Without a caption argument this row captions itself "Eingang".
    QCOMPARE(after->CaptionLabel->text(), QStringLiteral("Eingang"));
    // The line is drawn in its grey from x 10 over 350 pixels.
    const QImage image = line->grab().toImage();
    QCOMPARE(image.pixelColor(10, 0), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(image.pixelColor(359, 0), QColor(0xC0, 0xC0, 0xC0));
    // x 5 lies before the line's start at x 10 and must not carry its grey.
    QVERIFY(image.pixelColor(5, 0) != QColor(0xC0, 0xC0, 0xC0));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The number format is set before any test, because the expected texts come from FloatToStr
    // and must match what the rows show.
    InitNumberFormat();
    TestPropertyRows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_propertyrows.moc"
