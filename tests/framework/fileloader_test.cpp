/*
 * Tests the registry-driven project file format. SetUp registers templates through TFLBuilder:
 * each template names a section line and a factory, then lists its keys with typed accessors.
 * LoadProjectData reads section lines, asks the matching template's factory for an object and
 * applies each following key line to it; SaveProjectData and WriteSection write sections back. The
 * fixture's factories keep the created objects in Probes and Indexed so tests can inspect them.
 * The tests cover each entry type's value text, invalid values, unknown sections, tags, the
 * running key index, value copies, file paths and the default-font rule.
 */
#include "uFileLoader.h"

#include "testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>

namespace {

// Value part of the probe. The defaults are non-zero so an entry that was not read keeps a
// recognisable value, and the defaulted == lets whole value sets be compared.
struct TProbeValues {
    int32_t Width = 1;
    double Scale = 1.5;
    bool Visible = false;
    int32_t Colour = 0x0000FF;
    int32_t X = 3;
    int32_t Y = 4;
    QString Denom = QStringLiteral("probe");
    // Differs from the default font, so a font read from a file shows whether it was built on
    // the default or on the current value.
    TNKFont Font{QStringLiteral("Probe Font"), 7, 0x123456};
    int32_t Align = 1;
    int32_t Hidden = 0;

    bool operator==(const TProbeValues &) const = default;
};

// Lets GoogleTest print probe values in failure messages instead of raw bytes.
void PrintTo(const TProbeValues &v, std::ostream *os)
{
    *os << "{width " << v.Width << ", scale " << v.Scale << ", visible " << v.Visible << ", colour "
        << v.Colour << ", size " << v.X << "/" << v.Y << ", denom '" << v.Denom.toStdString()
        << "', font '" << v.Font.Name.toStdString() << "' " << v.Font.Size << " " << v.Font.Color
        << " " << v.Font.Bold << v.Font.Italic << v.Font.Underline << v.Font.StrikeOut << ", align "
        << v.Align << ", hidden " << v.Hidden << "}";
}

// Object the NKPROBE template creates. It carries the values and records the order in which the
// size setters run.
class TProbe : public TFLObject, public TProbeValues {
public:
    // Getter and setter pair registered for the width entry, so accessor-pair registration is
    // tested next to plain member pointers.
    int32_t GetWidth() const { return Width; }
    void SetWidth(int32_t width) { Width = width; }

    QStringList Calls; // order in which the size setters ran
};

// Indexed keys: "v" twice on one accessor pair told apart by the tag.
class TIndexed : public TFLObject {
public:
    int32_t A = 0;
    // Index 0 is never written by any entry; the two v entries use their tags 1 and 2 as the
    // index.
    std::array<int32_t, 3> V{};
    // c1 is a prefix of c10, so a c10 line must not be applied to C1.
    int32_t C1 = 0;
    int32_t C10 = 0;
};

// Default font installed for every test; font values read from a file start from it.
const TNKFont kDefaultFont{QStringLiteral("Default Sans"), 9, clDefault};

class FileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default font is global, so SetUp saves it here and TearDown restores it.
        SavedFont = TNKFont::Default();
        TNKFont::SetDefault(kDefaultFont);

        // Entries are added in a fixed order. That order is the template order the running index
        // follows and the order values are written in. Save(false) follows the hidden entry:
        // hidden is still read and copied but never written.
        ProbeSet =
            &TFLBuilder<TProbe>::Register(QStringLiteral("NKPROBE"),
                                          [this] { return Make(Probes); })
                 .Integer(QStringLiteral("width"), &TProbe::GetWidth, &TProbe::SetWidth)
                 .Real(QStringLiteral("scale"), &TProbe::Scale)
                 .Bool(
                     QStringLiteral("visible"), [](const TProbe &p) { return p.Visible; },
                     [](TProbe &p, bool v) { p.Visible = v; })
                 .Color(QStringLiteral("colour"), &TProbe::Colour)
                 .IntXY(
                     QStringLiteral("size"), [](const TProbe &p) { return p.X; },
                     [](TProbe &p, int32_t x) {
                         // Records each call so tests can check that x is set before y.
                         p.Calls << QStringLiteral("x");
                         p.X = x;
                     },
                     [](const TProbe &p) { return p.Y; },
                     [](TProbe &p, int32_t y) {
                         p.Calls << QStringLiteral("y");
                         p.Y = y;
                     })
                 .String(QStringLiteral("denom"), &TProbe::Denom)
                 .Font(QStringLiteral("font"), &TProbe::Font)
                 .Enum(QStringLiteral("align"),
                       {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")},
                       &TProbe::Align)
                 .Integer(QStringLiteral("hidden"), &TProbe::Hidden)
                 .Save(false)
                 .Set();

        // Both v entries share these accessors. FLCurrentTag gives the tag of the entry being
        // handled, so the same lambdas reach V[1] or V[2].
        auto getV = [](const TIndexed &o) { return o.V[size_t(FLCurrentTag())]; };
        auto setV = [](TIndexed &o, int32_t v) { o.V[size_t(FLCurrentTag())] = v; };
        IndexedSet = &TFLBuilder<TIndexed>::Register(QStringLiteral("NKINDEX"),
                                                     [this] { return Make(Indexed); })
                          .Integer(QStringLiteral("a"), &TIndexed::A)
                          .Integer(QStringLiteral("v"), getV, setV)
                          .Tag(1)
                          .Integer(QStringLiteral("v"), getV, setV)
                          .Tag(2)
                          .Integer(QStringLiteral("c1"), &TIndexed::C1)
                          .Integer(QStringLiteral("c10"), &TIndexed::C10)
                          .Set();

        // Registered section whose factory returns null; its key lines must be skipped.
        TFLSet::Register(QStringLiteral("NKSKIPPED"), [] { return nullptr; });
    }

    void TearDown() override { TNKFont::SetDefault(SavedFont); }

    // Creates an object for a factory and keeps ownership in the given list, returning the raw
    // pointer the loader then fills.
    template <class T> T *Make(std::vector<std::unique_ptr<T>> &made)
    {
        made.push_back(std::make_unique<T>());
        return made.back().get();
    }

    // Saves one probe as a single NKPROBE section.
    QByteArray Write(const TProbe &probe) const { return SaveProjectData({{ProbeSet, &probe}}); }

    // The values of the single probe that a NKPROBE section with these key lines produces.
    TProbeValues LoadProbe(const QByteArray &keyLines)
    {
        // Cleared first so the one expected probe is the one this call creates. If the count is
        // wrong the expectation fails and default values are returned instead.
        Probes.clear();
        LoadProjectData("NKPROBE\n" + keyLines + "\n");
        EXPECT_EQ(Probes.size(), 1u);
        return Probes.empty() ? TProbeValues{} : TProbeValues(*Probes.front());
    }

    // Gives each test its own template registry, so templates registered in one test are gone
    // after it.
    TFLRegistryScope Registry;
    TNKFont SavedFont;
    const TFLSet *ProbeSet = nullptr;
    const TFLSet *IndexedSet = nullptr;
    std::vector<std::unique_ptr<TProbe>> Probes;
    std::vector<std::unique_ptr<TIndexed>> Indexed;
};

// Probe with every entry changed from its default, including non-ASCII text and all four font
// styles.
TProbe FilledProbe()
{
    TProbe p;
    p.Width = -42;
    p.Scale = -12.5;
    p.Visible = true;
    p.Colour = 0xE9DCD1;
    p.X = 120;
    p.Y = 48;
    p.Denom = QStringLiteral("Grüße, 温度 ✓");
    p.Font = TNKFont{QStringLiteral("Sans Serif"), 10, 0x000000, true, true, true, true};
    p.Align = 2;
    p.Hidden = 4;
    return p;
}

TEST_F(FileLoaderTest, RoundTripsEveryEntryTypeUnderBothDecimalMarks)
{
    TProbe second;
    second.Scale = 1.25e-7;
    second.Font.Italic = true;
    // An empty text and a real with a small exponent test the edge values of the text and real
    // entries.
    second.Denom = QString();
    // Both decimal marks are tried because reals are written with a comma under any locale and
    // must read back under either mark.
    for (const char mark : {',', '.'}) {
        SCOPED_TRACE(mark);
        ScopedDecimalMark scoped(mark);
        TProbe first = FilledProbe();
        first.Hidden = 0; // not written, so it cannot come back
        Probes.clear();
        LoadProjectData(SaveProjectData({{ProbeSet, &first}, {ProbeSet, &second}}));
        ASSERT_EQ(Probes.size(), 2u);
        EXPECT_EQ(TProbeValues(*Probes[0]), TProbeValues(first));
        EXPECT_EQ(TProbeValues(*Probes[1]), TProbeValues(second));
    }
}

TEST_F(FileLoaderTest, WritesTheDocumentedValueTexts)
{
    struct Row {
        const char *name;
        std::function<void(TProbe &)> change;
        QString line;
    };
    // Rows fix the exact text of each entry type. Reals always use a comma and colours use the
    // ColorToText form. Texts lose trailing blanks and get line breaks turned into blanks, with
    // inner quotes written as they are. Underline and strikeout swap names in the font style, and
    // an enum value outside its list writes the key alone.
    const Row rows[] = {
        {"integer", [](TProbe &p) { p.Width = -42; }, "width -42"},
        {"real with comma whatever the locale", [](TProbe &p) { p.Scale = 12.5; }, "scale 12,5"},
        {"bool", [](TProbe &p) { p.Visible = true; }, "visible true"},
        {"colour", [](TProbe &p) { p.Colour = 0xC0C0C0; }, "colour $00C0C0C0"},
        {"int pair", [](TProbe &p) { p.X = 120, p.Y = 48; }, "size x=120 y=48"},
        {"text loses trailing blanks", [](TProbe &p) { p.Denom = "abc  "; }, "denom \"abc\""},
        {"empty text", [](TProbe &p) { p.Denom = ""; }, "denom \"\""},
        {"QuoteInText_WasWrittenAsKeyAlone", [](TProbe &p) { p.Denom = "say \"hi\""; },
         "denom \"say \"hi\"\""},
        {"line break in a text stays on one line", [](TProbe &p) { p.Denom = "a\nNKX\r"; },
         "denom \"a NKX\""},
        {"font, underline written as strikeout",
         [](TProbe &p) { p.Font = {"Sans", 10, 0, true, false, true, false}; },
         "font name=\"Sans\" size=10 color=$00000000 style=bold,strikeout"},
        {"font, strike-out written as underline",
         [](TProbe &p) { p.Font = {"Sans", 8, 0xFF, false, false, false, true}; },
         "font name=\"Sans\" size=8 color=$000000FF style=underline"},
        {"font without style",
         [](TProbe &p) {
             p.Font = {"Mono", 9, clDefault};
         },
         "font name=\"Mono\" size=9 color=$20000000"},
        {"enum", [](TProbe &p) { p.Align = 2; }, "align right"},
        {"enum out of range: key alone", [](TProbe &p) { p.Align = 3; }, "align"},
    };
    // The point is set as decimal mark so that the comma in the real row shows the writer ignores
    // the locale.
    ScopedDecimalMark mark('.');
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TProbe probe;
        row.change(probe);
        // The first line must be the section name; each row then looks for its key line anywhere
        // among the lines.
        const QStringList lines = QString::fromUtf8(Write(probe)).split(u'\n');
        EXPECT_EQ(lines.first(), "NKPROBE");
        EXPECT_TRUE(lines.contains(row.line)) << lines.join(" | ").toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("hidden")).isEmpty()) << "Save(false) was written";
    }
}

TEST_F(FileLoaderTest, ReadsKeyLinesAndIgnoresInvalidValues)
{
    struct Row {
        const char *name;
        QByteArray lines;
        std::function<void(TProbeValues &)> expect; // applied to a fresh probe
    };
    // Leaves the fresh probe unchanged, which is what an ignored line must do.
    const auto none = [](TProbeValues &) {};
    // A line is applied only when its value is valid. The key must be followed by exactly one
    // blank, and an integer must be all digits and fit in 32 bits. A real may use either mark but
    // only once, bool accepts any value starting with true in any case, and text must be quoted.
    const Row rows[] = {
        {"integer", "width 12", [](TProbeValues &v) { v.Width = 12; }},
        {"integer with trailing text", "width 12abc", none},
        {"integer overflow", "width 99999999999", none},
        {"two blanks after the key", "width  5", none},
        {"key must be followed by a blank", "widthy 5", none},
        {"real with comma", "scale 12,5", [](TProbeValues &v) { v.Scale = 12.5; }},
        {"real with point", "scale 2.25", [](TProbeValues &v) { v.Scale = 2.25; }},
        {"real with two marks", "scale 1,2,3", none},
        {"bool is a prefix test", "visible TRUEish", [](TProbeValues &v) { v.Visible = true; }},
        {"bool other word", "visible yes", none},
        {"colour hex", "colour $ff", [](TProbeValues &v) { v.Colour = 0xFF; }},
        {"colour decimal", "colour 65280", [](TProbeValues &v) { v.Colour = 0xFF00; }},
        {"colour word", "colour red", none},
        {"enum in any case", "align RIGHT", [](TProbeValues &v) { v.Align = 2; }},
        {"enum unlisted", "align middle", none},
        {"denom without a value", "denom", none},
        {"text", "denom \"abc\"", [](TProbeValues &v) { v.Denom = "abc"; }},
        {"empty text", "denom \"\"", [](TProbeValues &v) { v.Denom = ""; }},
        {"QuoteInText_WasWrittenAsKeyAlone", "denom \"say \"hi\"\"",
         [](TProbeValues &v) { v.Denom = "say \"hi\""; }},
        {"text keeps inner trailing blanks", "denom \"a b  \"",
         [](TProbeValues &v) { v.Denom = "a b  "; }},
        {"text without quotes", "denom abc", none},
        {"text with one quote", "denom \"abc", none},
        {"unsaved entry is still read", "hidden 4", [](TProbeValues &v) { v.Hidden = 4; }},
        {"unknown key", "depth 4", none},
        {"Windows line ends", "width 5\r\ndenom \"x\"\r",
         [](TProbeValues &v) { v.Width = 5, v.Denom = "x"; }},
        {"key given twice: last wins", "width 5\nwidth 6", [](TProbeValues &v) { v.Width = 6; }},
        {"keys in reverse order",
         "hidden 9\nalign center\nfont name=\"A\" size=3 color=5\ndenom \"d\"\nsize x=7 y=8\n"
         "colour 9\nvisible true\nscale 0,5\nwidth 2",
         [](TProbeValues &v) {
             // Values follow the member order of TProbeValues: width 2, scale 0.5, visible, colour
             // 9, x 7, y 8, the text, the font, align center as 1, and hidden 9. This shows keys
             // are found even in reverse of the template order.
             v = {2, 0.5, true, 9, 7, 8, "d", {"A", 3, 5}, 1, 9};
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh probe's values, so a row lists only what its lines should
        // change.
        TProbeValues expected;
        row.expect(expected);
        EXPECT_EQ(LoadProbe(row.lines), expected);
    }
}

TEST_F(FileLoaderTest, IntPairNeedsDigitsInBothPlacesAndSetsXFirst)
{
    struct Row {
        const char *value;
        bool valid;
        int32_t x, y;
    };
    // Digits must follow both x and y. A minus, an upper-case X, a missing y or a value too large
    // for 32 bits makes the whole pair invalid. Text after the y digits is ignored, and x:7;y:8
    // shows the characters between the letters and their digits are not checked.
    const Row rows[] = {
        {"x=100 y=50", true, 100, 50},
        {"x=100 y=", false, 0, 0},
        {"x=-5 y=10", false, 0, 0},
        {"x=1 y=2px", true, 1, 2},
        {"x:7;y:8", true, 7, 8},
        {"X=1 y=2", false, 0, 0},
        {"x=1", false, 0, 0},
        {"x=1 z=2", false, 0, 0},
        {"x=99999999999 y=1", false, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        Probes.clear();
        LoadProjectData(QByteArray("NKPROBE\nsize ") + row.value + "\n");
        ASSERT_EQ(Probes.size(), 1u);
        const TProbe &p = *Probes.front();
        const TProbe fresh;
        EXPECT_EQ(p.X, row.valid ? row.x : fresh.X);
        EXPECT_EQ(p.Y, row.valid ? row.y : fresh.Y);
        // An invalid pair must call neither setter; a valid one calls x and then y.
        EXPECT_EQ(p.Calls, row.valid ? QStringList({"x", "y"}) : QStringList());
    }
}

TEST_F(FileLoaderTest, FontValueIsAppliedToTheDefaultFont)
{
    struct Row {
        const char *name;
        QByteArray value;
        std::function<void(TNKFont &)> expect; // applied to the default font
    };
    // The font entry starts from the default font, not the probe's own font, and overwrites only
    // the attributes it recognises. A size is read only if something follows its digits, an empty
    // name keeps the default name, and strikeout and underline swap meaning.
    const Row rows[] = {
        {"name with a blank, no colour keeps the default colour",
         "name=\"Sans Serif\" size=12 style=italic",
         [](TNKFont &f) { f.Name = "Sans Serif", f.Size = 12, f.Italic = true; }},
        {"size at the very end is not read", "name=\"Mono\" size=12",
         [](TNKFont &f) { f.Name = "Mono"; }},
        {"empty name is not set", "name=\"\" size=11 color=$000000FF",
         [](TNKFont &f) { f.Size = 11, f.Color = 0xFF; }},
        {"strikeout stands for underline", "style=strikeout",
         [](TNKFont &f) { f.Underline = true; }},
        {"underline stands for strike-out", "style=underline",
         [](TNKFont &f) { f.StrikeOut = true; }},
        {"all styles", "size=5 style=bold,italic,strikeout,underline",
         [](TNKFont &f) { f.Size = 5, f.Bold = f.Italic = f.Underline = f.StrikeOut = true; }},
        {"invalid colour", "color=red size=4 ", [](TNKFont &f) { f.Size = 4; }},
        {"attribute words inside the name", "name=\"size=3 color=1\" size=8 color=2",
         [](TNKFont &f) { f.Name = "size=3 color=1", f.Size = 8, f.Color = 2; }},
        {"nothing recognised still sets the default font", "nonsense", [](TNKFont &) {}},
    };
    // The expectation is built from TNKFont::Default(), the kDefaultFont set in SetUp, never from
    // the probe's previous font.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TNKFont expected = TNKFont::Default();
        row.expect(expected);
        EXPECT_EQ(LoadProbe("font " + row.value).Font, expected);
    }
}

TEST_F(FileLoaderTest, RunningIndexPicksTheNextEntryAndFallsBackToTheFirstMatch)
{
    struct Row {
        const char *name;
        QByteArray lines;
        int32_t a, v1, v2, c1, c10;
    };
    // The loader first tries the entry after the last match and otherwise searches from the start,
    // taking the first entry with a matching key. So three v lines fill V[1], V[2] and then V[1]
    // again, and after a second a line the next v goes to V[1].
    const Row rows[] = {
        {"template order", "a 1\nv 10\nv 20", 1, 10, 20, 0, 0},
        {"first key missing: fallback, then fast path", "v 10\nv 20", 0, 10, 20, 0, 0},
        {"past the last v: fallback to the first v", "v 10\nv 20\nv 30", 0, 30, 20, 0, 0},
        {"jump back restarts after the match", "a 1\nv 10\na 2\nv 20", 2, 20, 0, 0, 0},
        {"a key that is a prefix of another", "c10 7\nc1 3", 0, 0, 0, 3, 7},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Indexed.clear();
        LoadProjectData("NKINDEX\n" + row.lines + "\n");
        ASSERT_EQ(Indexed.size(), 1u);
        const TIndexed &o = *Indexed.front();
        EXPECT_EQ(o.A, row.a);
        EXPECT_EQ(o.V[1], row.v1);
        EXPECT_EQ(o.V[2], row.v2);
        EXPECT_EQ(o.C1, row.c1);
        EXPECT_EQ(o.C10, row.c10);
    }
}

TEST_F(FileLoaderTest, TaggedEntriesOnOneAccessorPairRoundTrip)
{
    TIndexed source;
    source.V = {0, 11, 22};
    LoadProjectData(SaveProjectData({{IndexedSet, &source}}));
    ASSERT_EQ(Indexed.size(), 1u);
    EXPECT_EQ(Indexed.front()->V, source.V);

    TIndexed copy;
    // ValueCopy goes through the same tagged accessors, so both tagged slots must be copied.
    IndexedSet->ValueCopy(source, copy);
    EXPECT_EQ(copy.V, source.V);
}

TEST_F(FileLoaderTest, ValueCopyCopiesEveryEntryIncludingUnsavedOnes)
{
    const TProbe source = FilledProbe();
    TProbe target;
    // ValueCopy also copies the hidden entry, which is never saved, and sets size through the
    // setters in x, y order.
    ProbeSet->ValueCopy(source, target);
    EXPECT_EQ(TProbeValues(target), TProbeValues(source));
    EXPECT_EQ(target.Calls, QStringList({"x", "y"}));
}

TEST_F(FileLoaderTest, SkipsUnknownSectionsWithTheirKeyLines)
{
    // Only a line that begins with a registered section name opens a section, and the match is
    // case-sensitive. Lines before the first section, and key lines under an unknown section or
    // one whose factory gives no object, are dropped. The last section line only starts with
    // NKPROBE and still opens a section, and the blank line after it is skipped.
    const QByteArray text = "width 91\n" // before any section
                            "NKPROBE\n"
                            "width 5\n"
                            "NKUNKNOWN\n"
                            "width 92\n"
                            "denom \"ghost\"\n"
                            "NKSKIPPED\n" // registered, factory gives no object
                            "width 93\n"
                            "nkprobe\n" // not a section line: skipped
                            "width 94\n"
                            "NKPROBE and more\n" // a prefix is enough
                            "\n"
                            "width 7\n";
    LoadProjectData(text);
    ASSERT_EQ(Probes.size(), 2u);
    TProbeValues first, second;
    first.Width = 5;
    second.Width = 7;
    EXPECT_EQ(TProbeValues(*Probes[0]), first);
    EXPECT_EQ(TProbeValues(*Probes[1]), second);
}

TEST_F(FileLoaderTest, FirstRegisteredTemplateWhoseNameIsAPrefixWins)
{
    // ForSectionLine takes the first registered template whose name is a prefix of the line, so
    // NKPROBEX resolves to the earlier NKPROBE. NKPAD was registered with trailing blanks and
    // still matches, so the blanks are not part of the compared name. A line shorter than every
    // name matches nothing.
    TFLSet::Register(QStringLiteral("NKPROBEX"), [] { return nullptr; });
    const TFLSet &padded = TFLSet::Register(QStringLiteral("NKPAD  "), [] { return nullptr; });
    EXPECT_EQ(TFLSet::ForSectionLine(u"NKPROBEX"), ProbeSet);
    EXPECT_EQ(TFLSet::ForSectionLine(u"NKPAD"), &padded);
    EXPECT_EQ(TFLSet::ForSectionLine(u"NK"), nullptr);
}

TEST_F(FileLoaderTest, RegistryScopeRestoresThePreviousTemplates)
{
    {
        // A nested scope starts with an empty registry. Leaving it brings back the fixture's
        // templates and drops NKINNER.
        TFLRegistryScope inner;
        EXPECT_TRUE(TFLSet::Registered().empty());
        TFLSet::Register(QStringLiteral("NKINNER"), [] { return nullptr; });
        EXPECT_EQ(TFLSet::ForSectionLine(u"NKPROBE"), nullptr);
    }
    EXPECT_EQ(TFLSet::ForSectionLine(u"NKPROBE"), ProbeSet);
    EXPECT_EQ(TFLSet::ForSectionLine(u"NKINNER"), nullptr);
}

TEST_F(FileLoaderTest, SavesAndLoadsFilesAndSetsLoadingMeanwhile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("panel.nork");
    TProbe probe = FilledProbe();
    probe.Hidden = 0;
    // SaveProject is used here with a writer callback, and at the end of the test with a list of
    // template and object pairs.
    ASSERT_TRUE(SaveProject(name, [&](QTextStream &out) {
        ProbeSet->WriteSection(out, probe);
        out << "NKUNKNOWN\n";
    }));

    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Saved files use bare line feeds and never have a blank before a line end.
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains(" \n"));

    bool loadingSeen = false;
    // Registered only after saving, so this factory runs during LoadProject and records that
    // TFileLoad::Loading is set while the file is read. Loading must be cleared afterwards, also
    // when the file cannot be opened.
    TFLSet::Register(QStringLiteral("NKUNKNOWN"), [&] {
        loadingSeen = TFileLoad::Loading;
        return nullptr;
    });
    ASSERT_TRUE(LoadProject(name));
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(TFileLoad::Loading);
    ASSERT_EQ(Probes.size(), 1u);
    EXPECT_EQ(TProbeValues(*Probes[0]), TProbeValues(probe));

    EXPECT_FALSE(LoadProject(dir.filePath("missing.nork")));
    EXPECT_FALSE(TFileLoad::Loading);
    // A path through a directory that does not exist must make SaveProject report failure.
    EXPECT_FALSE(SaveProject(dir.filePath("no/such/dir/p.nork"), {{ProbeSet, &probe}}));
}

TEST_F(FileLoaderTest, IgnoresAByteOrderMarkAndCarriageReturns)
{
    // A UTF-8 byte order mark before the first section line and a carriage return before each line
    // feed must not stop sections from being recognised.
    LoadProjectData("\xEF\xBB\xBFNKPROBE\r\nwidth 5\r\nNKPROBE\r\nwidth 6\r\n");
    ASSERT_EQ(Probes.size(), 2u);
    EXPECT_EQ(Probes[0]->Width, 5);
    EXPECT_EQ(Probes[1]->Width, 6);
}

TEST(FileHandlingPaths, ExtractMakeRelativeAndMakeAbsolute)
{
    struct Row {
        const char *name;
        QString path, directory, relative, absolute;
    };
    // The project directory contains a dot, so path handling must not cut at that dot.
    const QString project = "/home/ana/v1.2/";
    // ExtractPath keeps everything up to the last / or backslash, and gives an empty string when
    // there is none. MakeRelative strips the project directory only from files directly inside it;
    // files in sub-directories or elsewhere stay as given. MakeAbsolute adds the project directory
    // only to a bare file name.
    const Row rows[] = {
        {"file in the project directory", "/home/ana/v1.2/pic.png", project, "pic.png",
         "/home/ana/v1.2/pic.png"},
        {"DotInDirectory_GaveEmptyPath", "/home/ana/v1.2/panel.nork", project, "panel.nork",
         "/home/ana/v1.2/panel.nork"},
        {"DotDirectory_GaveEmptyPath", "/home/ana/.cfg/p.nork", "/home/ana/.cfg/",
         "/home/ana/.cfg/p.nork", "/home/ana/.cfg/p.nork"},
        {"file without extension", "/home/ana/README", "/home/ana/", "/home/ana/README",
         "/home/ana/README"},
        {"sub-directory of the project", "/home/ana/v1.2/sub/a.png", "/home/ana/v1.2/sub/",
         "/home/ana/v1.2/sub/a.png", "/home/ana/v1.2/sub/a.png"},
        {"relative path with a directory", "sub/a.png", "sub/", "sub/a.png", "sub/a.png"},
        {"backslash separator", "C:\\data\\a.png", "C:\\data\\", "C:\\data\\a.png",
         "C:\\data\\a.png"},
        {"bare file name", "a.png", "", "a.png", "/home/ana/v1.2/a.png"},
        {"empty", "", "", "", ""},
    };
    // ProjectPath is global state, so it is saved before the rows and restored after them.
    const QString saved = TFileLoad::ProjectPath;
    TFileLoad::ProjectPath = project;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExtractPath(row.path), row.directory);
        EXPECT_EQ(MakeRelative(row.path), row.relative);
        EXPECT_EQ(MakeAbsolute(row.path), row.absolute);
    }
    TFileLoad::ProjectPath = saved;
}

} // namespace
