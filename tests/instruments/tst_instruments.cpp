// The instrument kinds as a group: the registry the ribbon and the loader use, the project-file
// sections (keys and order) and a save/load round trip of every setting.

#include "instrumentrig.h"

#include "uFileLoader.h"
#include "uInstruments.h"
#include "uNKNumericDisp.h"
#include "uNKNumericOut.h"
#include "uNKRemoteLabel.h"
#include "uNKStringSend.h"

#include <QLineEdit>

namespace {
// Everything a project file keeps of an instrument, as one comparable text per setting.
QStringList Settings(TNKElement *e)
{
    // Builds one text from a font: name, size, hex colour and the four style flags run together.
    // Any single difference therefore changes the whole entry, and the default check below treats
    // the font as one setting.
    auto font = [](const TNKFont &f) {
        return QStringLiteral("%1/%2/%3/%4%5%6%7")
            .arg(f.Name)
            .arg(f.Size)
            .arg(f.Color, 0, 16)
            .arg(f.Bold)
            .arg(f.Italic)
            .arg(f.Underline)
            .arg(f.StrikeOut);
    };
    // The common settings come first in a fixed order, and the kind-specific ones follow. The
    // round trip compares these lists index by index, and the default check treats indexes 0 to 5
    // differently, so keep the order when adding entries.
    QStringList s{e->Denom,
                  e->Source,
                  QStringLiteral("pos %1,%2").arg(e->PosX()).arg(e->PosY()),
                  QStringLiteral("size %1x%2").arg(e->SizeW()).arg(e->SizeH()),
                  QStringLiteral("back %1").arg(e->GetBackgroundColor(), 0, 16),
                  QStringLiteral("frame %1").arg(e->GetFrameColor(), 0, 16),
                  QStringLiteral("frame width %1").arg(e->FrameWidth)};
    // Each cast that matches appends that kind's own settings. For the two output kinds, both the
    // stored edit text and the field's shown text are recorded, so a load must restore both.
    if (auto *d = qobject_cast<TNKNumericDisp *>(e))
        s << d->GetUnit() << QString::number(d->GetShowName()) << QString::number(d->GetShowSource())
          << QString::number(d->GetShowUnit()) << QString::number(d->GetDecimals())
          << QString::number(d->GetFixedDecimal()) << font(d->GetFont());
    if (auto *r = qobject_cast<TNKRemoteLabel *>(e))
        s << font(r->GetFont());
    if (auto *n = qobject_cast<TNKNumericOut *>(e))
        s << n->GetUnit() << QString::number(n->GetShowName()) << QString::number(n->GetShowSource())
          << QString::number(n->GetShowUnit()) << QString::number(n->GetIntOnly())
          << font(n->GetFont()) << n->GetEditText() << n->EditField->text();
    if (auto *t = qobject_cast<TNKStringSend *>(e))
        s << QString::number(t->GetShowName()) << QString::number(t->GetShowSource())
          << QStringLiteral("edit %1").arg(t->GetEditColor(), 0, 16) << font(t->GetFont())
          << t->GetEditText() << t->EditField->text();
    return s;
}

// Common settings, each different from its default.
void ChangeCommon(TNKElement *e, int n)
{
    // The non-ASCII letters check that the name passes through the project file's encoding
    // unchanged.
    e->SetDenom(QStringLiteral("Name %1 äß").arg(n));
    // With n from 1 to 4 this gives channels #11 to #14, one per instrument.
    e->SetSource(QStringLiteral("#%1").arg(10 + n));
    e->SetPosX(30 + n);
    e->SetPosY(40 + n);
    e->SetSizeW(250 + n);
    e->SetSizeH(60 + n);
    // Adding n gives each instrument its own colour, so an entry loaded into the wrong instrument
    // would not match.
    e->SetBackgroundColor(0x102030 + n);
    e->SetFrameColor(0x405060 + n);
    e->SetFrameWidth(1 + n);   // 2..5, never the default 6
}

// Size 12 to 15 and colour shift with n; underline is set for even n and strike-out for odd n, so
// each instrument gets a different flag mix.
TNKFont ChangedFont(int n)
{
    return TNKFont{QStringLiteral("DejaVu Serif"), 11 + n, 0x123456 + n, true, true, n % 2 == 0,
                   n % 2 == 1};
}

// Key lines of a written section, without their values.
QStringList Keys(const QByteArray &section)
{
    // Drops the first line, which sectionKeys expects to be the section name. It skips empty lines
    // and keeps each line's text up to its first blank.
    QStringList keys;
    const QList<QByteArray> lines = section.split('\n');
    for (const QByteArray &line : lines.mid(1))
        if (!line.isEmpty())
            keys << QString::fromUtf8(line.left(line.indexOf(' ')));
    return keys;
}
} // namespace

// Exercises the instrument registry, the project-file sections and copying, each test inside its
// own registry scope.
class TstInstruments : public QObject {
    Q_OBJECT
private slots:
    void kindsCreateTheirClass_data();
    void kindsCreateTheirClass();
    void sectionsRegisteredOnceInStartOrder();
    void sectionKeys_data();
    void sectionKeys();
    void saveLoadRoundTrip();
    void duplicateCopiesSettings();
};

// Numeric out is the only kind with a default height of 40; the others are 200x50.
void TstInstruments::kindsCreateTheirClass_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("displayed");
    QTest::addColumn<QSize>("size");

    QTest::newRow("numeric display") << "TNKNumericDisp" << 2 << "NKNumericDisp" << 1 << true
                                     << QSize(200, 50);
    QTest::newRow("remote label") << "TNKRemoteLabel" << 5 << "NKRemoteLabel" << 2 << true
                                  << QSize(200, 50);
    QTest::newRow("text out") << "TNKStringSend" << 6 << "NKStringSend" << 3 << false
                              << QSize(200, 50);
    QTest::newRow("numeric out") << "TNKNumericOut" << 14 << "NKNumericOut" << 3 << false
                                 << QSize(200, 40);
}

void TstInstruments::kindsCreateTheirClass()
{
    QFETCH(QString, className);
    QFETCH(int, typeCode);
    QFETCH(QString, typeName);
    QFETCH(int, mode);
    QFETCH(bool, displayed);
    QFETCH(QSize, size);

    // Sections are registered inside the scope created on the line before, so each row starts from
    // the same registrations.
    TFLRegistryScope registry;
    RegisterInstrumentSections();
    // The sheet must exist before CreateInstrument: the new instrument is expected to become its
    // child and its only element.
    TTestSheet sheet;
    TNKElement *e = CreateInstrument(className.toLatin1().constData());
    QVERIFY(e);
    QCOMPARE(e->metaObject()->className(), className);
    QCOMPARE(e->TypeCode, typeCode);
    QCOMPARE(e->TypeName, typeName);
    QCOMPARE(e->Mode, mode);
    QCOMPARE(e->InDisplayList, displayed);
    QCOMPARE(e->size(), size);
    QCOMPARE(e->FrameWidth, 6);
    QCOMPARE(e->parentWidget(), &sheet);
    QCOMPARE(sheet.Elements, std::vector<TNKElement *>{e});
    QVERIFY(e->FileSet);
    // The section name is the type name in upper case, e.g. "NKNumericDisp" gives "NKNUMERICDISP".
    QCOMPARE(e->FileSet->Name(), typeName.toUpper());
}

void TstInstruments::sectionsRegisteredOnceInStartOrder()
{
    TFLRegistryScope registry;
    RegisterInstrumentSections();
    // The second call must not add sections again: exactly the four names, in this order, are
    // expected.
    RegisterInstrumentSections();
    QStringList names;
    for (const auto &set : TFLSet::Registered())
        names << set->Name();
    QCOMPARE(names, (QStringList{"NKNUMERICDISP", "NKREMOTELABEL", "NKSTRINGSEND",
                                 "NKNUMERICOUT"}));
    TTestSheet sheet;
    // An unknown class name yields null and leaves the sheet's element list empty.
    QVERIFY(!CreateInstrument("TNKNoSuchThing"));
    QVERIFY(sheet.Elements.empty());
}

void TstInstruments::sectionKeys_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("keys");

    // The order of each list matters, since it is compared as a whole. Text out puts showName and
    // showSource before position and has editBackColor, while the remote label has no unit or show
    // flags.
    QTest::newRow("NKNUMERICDISP")
        << "TNKNumericDisp"
        << QStringList{"denom",      "source",     "unit",         "position",     "size",
                       "showName",   "showSource", "showUnit",     "decimal",      "fixedDecimal",
                       "font",       "bckGndColor", "frameColor",  "framewidth"};
    QTest::newRow("NKREMOTELABEL")
        << "TNKRemoteLabel"
        << QStringList{"denom", "source", "position", "size", "font", "bckGndColor",
                       "frameColor", "framewidth"};
    QTest::newRow("NKNUMERICOUT")
        << "TNKNumericOut"
        << QStringList{"denom",    "source",     "unit",     "position", "size",
                       "showName", "showSource", "showUnit", "intOnly",  "font",
                       "bckGndColor", "frameColor", "framewidth", "edittext"};
    QTest::newRow("NKSTRINGSEND")
        << "TNKStringSend"
        << QStringList{"denom", "source", "showName", "showSource", "position", "size", "font",
                       "bckGndColor", "editBackColor", "frameColor", "framewidth", "edittext"};
}

void TstInstruments::sectionKeys()
{
    QFETCH(QString, className);
    QFETCH(QStringList, keys);

    TFLRegistryScope registry;
    RegisterInstrumentSections();
    TTestSheet sheet;
    TNKElement *e = CreateInstrument(className.toLatin1().constData());
    // One section is saved for one fresh instrument. The output must begin with the row's tag,
    // which is the section name, and a newline; on failure the whole text is printed.
    const QByteArray written = SaveProjectData({{e->FileSet, e}});
    QVERIFY2(written.startsWith(QTest::currentDataTag() + QByteArray("\n")), written.constData());
    QCOMPARE(Keys(written), keys);
}

void TstInstruments::saveLoadRoundTrip()
{
    TFLRegistryScope registry;
    RegisterInstrumentSections();
    // The file and the recorded settings live outside the block. The first sheet and its
    // instruments are then gone before loading, so the load has to create everything anew.
    QByteArray file;
    std::vector<QStringList> saved;
    {
        TTestSheet sheet;
        auto *d = new TNKNumericDisp;
        ChangeCommon(d, 1);
        d->SetUnit("°C");
        d->SetShowName(true);
        d->SetShowSource(true);
        d->SetShowUnit(true);
        d->SetDecimals(5);
        d->SetFixedDecimal(true);
        d->SetFont(ChangedFont(1));

        auto *r = new TNKRemoteLabel;
        ChangeCommon(r, 2);
        r->SetFont(ChangedFont(2));

        auto *t = new TNKStringSend;
        ChangeCommon(t, 3);
        t->SetShowName(true);
        t->SetShowSource(true);
        t->SetEditColor(0x00FFEE);
        t->SetFont(ChangedFont(3));
        // A separator and a hash inside the edit text check that the file format keeps them as
        // text.
        t->SetEditText("Hallo; #1");

        auto *n = new TNKNumericOut;
        ChangeCommon(n, 4);
        n->SetUnit("mV");
        n->SetShowName(true);
        n->SetShowSource(true);
        n->SetShowUnit(true);
        n->SetIntOnly(true);
        n->SetFont(ChangedFont(4));
        n->SetEditText("-12,5");

        std::vector<TFLSection> sections;
        // Walks the sheet's element list in its order. Loading must rebuild the instruments in the
        // same order, since the comparison below goes by index.
        for (TNKElement *e : sheet.Elements) {
            sections.push_back({e->FileSet, e});
            saved.push_back(Settings(e));
        }
        file = SaveProjectData(sections);
    }

    TTestSheet sheet;
    LoadProjectData(file);
    // Exactly the four saved instruments come back, nothing more.
    QCOMPARE(sheet.Elements.size(), size_t(4));
    for (size_t i = 0; i < saved.size(); ++i)
        QCOMPARE(Settings(sheet.Elements[i]), saved[i]);

    // Defaults really were changed: a fresh instrument differs in every setting compared.
    for (size_t i = 0; i < saved.size(); ++i) {
        // The loop bound is saved.size(), so the instrument created here does not widen the loop.
        // Each fresh instrument is deleted before the next one is made.
        TNKElement *fresh = CreateInstrument(sheet.Elements[i]->metaObject()->className());
        const QStringList defaults = Settings(fresh);
        // Indexes 0 to 5 (name, source, position, size, background and frame colour) must always
        // differ from the defaults. Later entries are checked only where the saved value is not
        // empty.
        for (qsizetype k = 0; k < defaults.size(); ++k)
            if (k < 6 || !saved[i][k].isEmpty())
                QVERIFY2(defaults[k] != saved[i][k], qPrintable(saved[i][k]));
        delete fresh;
    }
}

// A copy keeps the class and the settings checked here, but it is placed at 0,0 rather than at the
// original's 31,41.
void TstInstruments::duplicateCopiesSettings()
{
    TFLRegistryScope registry;
    RegisterInstrumentSections();
    TTestSheet sheet;
    auto *d = new TNKNumericDisp;
    ChangeCommon(d, 1);
    d->SetDecimals(3);
    TNKElement *copy = d->Duplicate();
    QVERIFY(qobject_cast<TNKNumericDisp *>(copy));
    QCOMPARE(copy->pos(), QPoint(0, 0));
    QCOMPARE(static_cast<TNKNumericDisp *>(copy)->GetDecimals(), 3);
    QCOMPARE(copy->Denom, d->Denom);
    QCOMPARE(copy->size(), d->size());
}

NORVAK_WIDGET_TEST_MAIN(TstInstruments)
#include "tst_instruments.moc"
