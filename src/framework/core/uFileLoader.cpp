/*
 * Reads and writes project files made of sections: a line starting with 'N' names a registered
 * TFLSet, and key lines "key value" follow it. A TFLSet holds an ordered list of typed entries,
 * each converting one property to and from text through getter and setter callbacks. WriteSection
 * emits the set name and one line per saved entry. LoadSection reads key lines until the next 'N'
 * line, which it pushes back into TFileLoad for LoadLines. LoadLines finds the set for each
 * section line, has it create an object and load into it, and skips unknown sections. Saving goes
 * through QSaveFile; path helpers work relative to TFileLoad::ProjectPath.
 */
#include "uFileLoader.h"

#include "uNumberText.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QIODevice>
#include <QTextStream>

#include <algorithm>

namespace {

// TFLEIntXY accessors set this to their Tag before calling a callback, so a callback shared by
// several entries can read FLCurrentTag to tell them apart.
int gCurrentTag = 0;

TNKFont &DefaultFont()
{
    // Font text is parsed on top of this default, so attributes missing from a line keep their
    // default values.
    static TNKFont font{QStringLiteral("default"), 0, clDefault};
    return font;
}

std::vector<std::unique_ptr<TFLSet>> &Registry()
{
    // Order matters: ForSectionLine returns the first set whose name is a prefix of the line, so a
    // set named "NA" registered before "NAB" would also claim "NAB" lines.
    static std::vector<std::unique_ptr<TFLSet>> sets;
    return sets;
}

// Trailing blanks and control characters go, as everything at or below U+0020.
QStringView TrimRight(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= u' ')
        --n;
    return text.left(n);
}

qsizetype DigitRunEnd(QStringView text, qsizetype from)
{
    // Returns the first non-digit position, or from itself when no digit follows; a '-' ends the
    // run, so signed numbers give an empty run.
    while (from < text.size() && text[from] >= u'0' && text[from] <= u'9')
        ++from;
    return from;
}

// Value text after position from up to the next space, or to the end when toEnd is set; an
// unterminated run without toEnd is not read.
bool WordAt(QStringView text, qsizetype from, bool toEnd, QStringView &word)
{
    // Example: in `name="M" size=12`, size is the last attribute and has no following space, so it
    // is not read and the default size stays.
    const qsizetype space = text.indexOf(u' ', from);
    if (space < 0 && !toEnd)
        return false;
    word = space < 0 ? text.mid(from) : text.mid(from, space - from);
    return true;
}

// First occurrence of an attribute word outside [skipFrom, skipTo]; a font name may hold words
// such as "size=" and must not shadow the real attributes.
qsizetype FindAttribute(QStringView text, QStringView word, qsizetype skipFrom, qsizetype skipTo)
{
    qsizetype at = text.indexOf(word);
    // One skip is enough because the second search starts past the quoted name: in `name="a
    // size=9" size=12` the match inside quotes is passed over and size 12 is found.
    while (at >= 0 && at >= skipFrom && at <= skipTo)
        at = text.indexOf(word, skipTo + 1);
    return at;
}

// A line break inside a value would split the key line and could start a false section line.
QString OneLine(QString text)
{
    // Line breaks come back as spaces on reload, so such a value does not survive a save
    // unchanged.
    for (QChar &c : text)
        if (c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

class LoadingScope {
public:
    // Saves and restores the previous flag, so a nested load leaves the outer load's flag as it
    // was.
    LoadingScope() : FSaved(TFileLoad::Loading) { TFileLoad::Loading = true; }
    ~LoadingScope() { TFileLoad::Loading = FSaved; }

private:
    bool FSaved;
};

void SkipSection(TFileLoad &in)
{
    QString line;
    // Consumes key lines and blank lines alike until the next section line, which is pushed back
    // for LoadLines.
    while (in.ReadLine(line)) {
        if (line.startsWith(u'N')) {
            in.PushBack(std::move(line));
            return;
        }
    }
}

void LoadLines(TFileLoad &in)
{
    LoadingScope loading;
    QString line;
    while (in.ReadLine(line)) {
        // Lines before the first section and the key lines of unknown sections end up here and are
        // dropped.
        if (!line.startsWith(u'N'))
            continue;
        const TFLSet *set = TFLSet::ForSectionLine(line);
        if (!set)
            continue; // the key lines that follow are skipped by this loop too
        // LoadSection returns with the next section line pushed back, so the next ReadLine in this
        // loop sees it.
        if (TFLObject *object = set->Create())
            set->LoadSection(in, *object);
        else
            SkipSection(in);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TNKFont TNKFont::Default()
{
    return DefaultFont();
}

void TNKFont::SetDefault(const TNKFont &font)
{
    DefaultFont() = font;
}

int FLCurrentTag()
{
    return gCurrentTag;
}

void SetFLCurrentTag(int tag)
{
    gCurrentTag = tag;
}

bool TFLEintrag::Matches(QStringView line) const
{
    // The key must be followed by a space: key "size" does not match "sizes 3", and a bare key
    // line, which WriteSection emits for an empty value, never matches, leaving the property
    // unchanged.
    return line.size() > FKey.size() && line.startsWith(FKey) && line[FKey.size()] == u' ';
}

bool TFLEintrag::Load(TFLObject &object, QStringView line) const
{
    if (!Matches(line))
        return false;
    // The value starts one past the space; when parsing fails, the setter is not called and the
    // object stays as it was.
    return SetValueText(object, line.mid(FKey.size() + 1));
}

// ---------------------------------------------------------------------------------------------

TFLEInteger::TFLEInteger(QString key, Getter get, Setter set)
    : TFLETyped(std::move(key), TFLKind::Integer, std::move(get), std::move(set))
{
}

QString TFLEInteger::ValueText(const TFLObject &object) const
{
    return QString::number(Get(object));
}

bool TFLEInteger::SetValueText(TFLObject &object, QStringView text) const
{
    int32_t value = 0;
    if (!StrToIntCheck(text, value))
        return false;
    Set(object, value);
    return true;
}

TFLEReal::TFLEReal(QString key, Getter get, Setter set)
    : TFLETyped(std::move(key), TFLKind::Real, std::move(get), std::move(set))
{
}

QString TFLEReal::ValueText(const TFLObject &object) const
{
    return FloatToStrSep(Get(object), ',');
}

bool TFLEReal::SetValueText(TFLObject &object, QStringView text) const
{
    double value = 0;
    if (!StrToFloatCheck(text, value))
        return false;
    Set(object, value);
    return true;
}

TFLEBool::TFLEBool(QString key, Getter get, Setter set)
    : TFLETyped(std::move(key), TFLKind::Bool, std::move(get), std::move(set))
{
}

QString TFLEBool::ValueText(const TFLObject &object) const
{
    return BoolToText(Get(object));
}

bool TFLEBool::SetValueText(TFLObject &object, QStringView text) const
{
    bool value = false;
    if (!StrToBoolCheck(text, value))
        return false;
    Set(object, value);
    return true;
}

TFLEColor::TFLEColor(QString key, Getter get, Setter set)
    : TFLETyped(std::move(key), TFLKind::Color, std::move(get), std::move(set))
{
}

QString TFLEColor::ValueText(const TFLObject &object) const
{
    return ColorToText(Get(object));
}

bool TFLEColor::SetValueText(TFLObject &object, QStringView text) const
{
    int32_t value = 0;
    if (!TextToColor(text, value))
        return false;
    Set(object, value);
    return true;
}

TFLEString::TFLEString(QString key, Getter get, Setter set)
    : TFLETyped(std::move(key), TFLKind::String, std::move(get), std::move(set))
{
}

QString TFLEString::ValueText(const TFLObject &object) const
{
    const QString text = Get(object);
    QString quoted;
    quoted.reserve(text.size() + 2);
    // Trailing blanks are dropped and quotes inside the text are written as they are: `abc  `
    // becomes `"abc"`.
    quoted.append(u'"').append(TrimRight(text)).append(u'"');
    return quoted;
}

bool TFLEString::SetValueText(TFLObject &object, QStringView text) const
{
    const qsizetype first = text.indexOf(u'"');
    const qsizetype last = text.lastIndexOf(u'"');
    // No quote, or a single one, leaves the value unchanged; `""` loads an empty string.
    if (first < 0 || last <= first)
        return false;
    // Taking everything from the first quote to the last keeps inner quotes: `"say "hi""` loads as
    // `say "hi"`.
    Set(object, text.mid(first + 1, last - first - 1).toString());
    return true;
}

TFLEFont::TFLEFont(QString key, Getter get, Setter set)
    : TFLETyped(std::move(key), TFLKind::Font, std::move(get), std::move(set))
{
}

QString TFLEFont::ValueText(const TFLObject &object) const
{
    const TNKFont font = Get(object);
    // Gives text such as `name="M" size=10 color=$00000000`, with a style list added only when a
    // flag is set.
    QString text = QStringLiteral("name=\"%1\" size=%2 color=%3")
                       .arg(font.Name, QString::number(font.Size), ColorToText(font.Color));
    QStringList styles;
    if (font.Bold)
        styles << QStringLiteral("bold");
    if (font.Italic)
        styles << QStringLiteral("italic");
    if (font.Underline)
        styles << QStringLiteral("strikeout");
    if (font.StrikeOut)
        styles << QStringLiteral("underline");
    if (!styles.isEmpty())
        text += QStringLiteral(" style=") + styles.join(u',');
    return text;
}

bool TFLEFont::SetValueText(TFLObject &object, QStringView text) const
{
    // Always returns true; text with no recognised attribute loads the default font.
    TNKFont font = TNKFont::Default();

    qsizetype nameFrom = -1, nameTo = -1; // the quoted name, attribute words inside it don't count
    const qsizetype name = text.indexOf(u"name=");
    if (name >= 0) {
        const qsizetype open = text.indexOf(u'"', name + 5);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'"', open + 1);
        // Without a closing quote, no name span is recorded and the default name stays; empty
        // quotes also keep it.
        if (close >= 0) {
            nameFrom = name;
            nameTo = close;
            if (close > open + 1)
                font.Name = text.mid(open + 1, close - open - 1).toString();
        }
    }

    QStringView word;
    const qsizetype size = FindAttribute(text, u"size=", nameFrom, nameTo);
    int32_t number = 0;
    // Size must be followed by a space, while colour and style may run to the end of the line.
    if (size >= 0 && WordAt(text, size + 5, false, word) && StrToIntCheck(word, number))
        font.Size = number;

    const qsizetype color = FindAttribute(text, u"color=", nameFrom, nameTo);
    if (color >= 0 && WordAt(text, color + 6, true, word) && TextToColor(word, number))
        font.Color = number;

    const qsizetype style = FindAttribute(text, u"style=", nameFrom, nameTo);
    if (style >= 0 && WordAt(text, style + 6, true, word)) {
        // Each flag comes from a substring search in the style word, so a style word naming none
        // of them clears all four.
        font.Bold = word.contains(u"bold");
        font.Italic = word.contains(u"italic");
        font.Underline = word.contains(u"strikeout");
        font.StrikeOut = word.contains(u"underline");
    }

    Set(object, font);
    return true;
}

TFLEEnum::TFLEEnum(QString key, QStringList names, Getter get, Setter set)
    : TFLETyped(std::move(key), TFLKind::Enum, std::move(get), std::move(set)),
      FNames(std::move(names))
{
}

QString TFLEEnum::ValueText(const TFLObject &object) const
{
    const int32_t index = Get(object);
    // An index outside the name list gives empty text, which WriteSection saves as a bare key that
    // loading ignores.
    return index >= 0 && index < FNames.size() ? FNames[index] : QString();
}

bool TFLEEnum::SetValueText(TFLObject &object, QStringView text) const
{
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        // Compared without regard to case; when names repeat, the first one wins.
        if (text.compare(FNames[i], Qt::CaseInsensitive) == 0) {
            Set(object, int32_t(i));
            return true;
        }
    }
    return false;
}

TFLEIntXY::TFLEIntXY(QString key, Getter getX, Setter setX, Getter getY, Setter setY)
    : TFLEintrag(std::move(key), TFLKind::IntXY), FGetX(std::move(getX)), FGetY(std::move(getY)),
      FSetX(std::move(setX)), FSetY(std::move(setY))
{
}

int32_t TFLEIntXY::GetX(const TFLObject &object) const
{
    // A missing getter reads as 0 and a missing setter does nothing.
    SetFLCurrentTag(Tag());
    return FGetX ? FGetX(object) : 0;
}

int32_t TFLEIntXY::GetY(const TFLObject &object) const
{
    SetFLCurrentTag(Tag());
    return FGetY ? FGetY(object) : 0;
}

void TFLEIntXY::SetX(TFLObject &object, int32_t x) const
{
    SetFLCurrentTag(Tag());
    if (FSetX)
        FSetX(object, x);
}

void TFLEIntXY::SetY(TFLObject &object, int32_t y) const
{
    SetFLCurrentTag(Tag());
    if (FSetY)
        FSetY(object, y);
}

void TFLEIntXY::Set(TFLObject &object, int32_t x, int32_t y) const
{
    // X is always set before Y.
    SetX(object, x);
    SetY(object, y);
}

QString TFLEIntXY::ValueText(const TFLObject &object) const
{
    return QStringLiteral("x=%1 y=%2").arg(GetX(object)).arg(GetY(object));
}

bool TFLEIntXY::SetValueText(TFLObject &object, QStringView text) const
{
    // x, one skipped character, digits, one skipped character, y, one skipped character, digits.
    if (text.isEmpty() || text[0] != u'x')
        return false;
    // For "x=12 y=34": x digits 2..4, 'y' at 5, y digits 7..9. The characters at 1, 4 and 6 are
    // not checked, so "x:12,y:34" loads too.
    const qsizetype xFrom = 2;
    const qsizetype xTo = DigitRunEnd(text, xFrom);
    if (xTo <= xFrom)
        return false;
    const qsizetype yMark = xTo + 1;
    if (yMark >= text.size() || text[yMark] != u'y')
        return false;
    const qsizetype yFrom = yMark + 2;
    const qsizetype yTo = DigitRunEnd(text, yFrom);
    if (yTo <= yFrom)
        return false;
    int32_t x = 0, y = 0;
    if (!StrToIntCheck(text.mid(xFrom, xTo - xFrom), x) ||
        !StrToIntCheck(text.mid(yFrom, yTo - yFrom), y))
        return false;
    Set(object, x, y);
    return true;
}

void TFLEIntXY::ValueCopy(const TFLObject &from, TFLObject &to) const
{
    // Copies through the accessors, so the current tag is set for the callbacks here as well.
    Set(to, GetX(from), GetY(from));
}

// ---------------------------------------------------------------------------------------------

TFLSet::TFLSet(QString name, Factory factory) : FName(std::move(name)), FFactory(std::move(factory))
{
    // Section lines are recognised by a leading 'N', so a set name must start with it.
    Q_ASSERT(FName.startsWith(u'N'));
}

const TFLEintrag *TFLSet::FindKey(QStringView key) const
{
    // Exact key comparison; the first entry added with that key is returned.
    for (const auto &entry : FEntries)
        if (entry->Key() == key)
            return entry.get();
    return nullptr;
}

TFLEintrag &TFLSet::Add(std::unique_ptr<TFLEintrag> entry)
{
    // A key starting with 'N' would be read back as a section line; a blank would never match.
    Q_ASSERT(!entry->Key().isEmpty() && !entry->Key().startsWith(u'N') &&
             !entry->Key().contains(u' '));
    FEntries.push_back(std::move(entry));
    // Entries are held by unique_ptr, so the returned reference stays valid as the list grows.
    return *FEntries.back();
}

TFLObject *TFLSet::Create() const
{
    // Null when the set has no factory; LoadLines then skips the section.
    return FFactory ? FFactory() : nullptr;
}

void TFLSet::WriteSection(QTextStream &out, const TFLObject &object) const
{
    out << TrimRight(FName) << '\n';
    for (const auto &entry : FEntries) {
        // Entries whose Save() is false are not written.
        if (!entry->Save())
            continue;
        const QString value = OneLine(entry->ValueText(object));
        const QStringView trimmed = TrimRight(value);
        out << entry->Key();
        // An empty value produces a bare key with no trailing space.
        if (!trimmed.isEmpty())
            out << ' ' << trimmed;
        out << '\n';
    }
}

void TFLSet::LoadSection(TFileLoad &in, TFLObject &object) const
{
    const size_t count = FEntries.size();
    size_t next = 0; // entry expected on the next line when keys come in template order
    QString line;
    while (in.ReadLine(line)) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'N')) {
            in.PushBack(std::move(line));
            return;
        }
        // Fast path for keys in template order; after a search, next follows the found entry. With
        // entries a, b and c and lines b then c, b is found by the search and c takes the fast
        // path.
        if (next < count && FEntries[next]->Matches(line)) {
            FEntries[next]->Load(object, line);
            ++next;
            continue;
        }
        // Lines matching no entry are ignored; a key that appears twice loads twice, so the later
        // value wins.
        for (size_t i = 0; i < count; ++i) {
            if (FEntries[i]->Matches(line)) {
                FEntries[i]->Load(object, line);
                next = i + 1;
                break;
            }
        }
    }
}

void TFLSet::ValueCopy(const TFLObject &from, TFLObject &to) const
{
    for (const auto &entry : FEntries)
        entry->ValueCopy(from, to);
}

TFLSet &TFLSet::Register(QString name, Factory factory)
{
    // Appended last, so any set registered earlier wins a prefix clash in ForSectionLine.
    Registry().push_back(std::make_unique<TFLSet>(std::move(name), std::move(factory)));
    return *Registry().back();
}

const std::vector<std::unique_ptr<TFLSet>> &TFLSet::Registered()
{
    return Registry();
}

const TFLSet *TFLSet::ForSectionLine(QStringView line)
{
    for (const auto &set : Registry()) {
        const QStringView name = TrimRight(set->Name());
        // An empty name would match every line, so it is skipped.
        if (!name.isEmpty() && line.startsWith(name))
            return set.get();
    }
    return nullptr;
}

TFLRegistryScope::TFLRegistryScope()
{
    // Moves the current sets into the scope, so registrations inside it start from an empty
    // registry.
    FSaved.swap(Registry());
}

TFLRegistryScope::~TFLRegistryScope()
{
    // Sets registered inside the scope are dropped and the earlier ones return.
    Registry() = std::move(FSaved);
}

// ---------------------------------------------------------------------------------------------

bool TFileLoad::ReadLine(QString &line)
{
    // A pushed-back line is returned before reading on; PushBack allows only one at a time.
    if (FHasPending) {
        line = std::move(FPending);
        FPending.clear();
        FHasPending = false;
        return true;
    }
    if (FDevice.atEnd())
        return false;
    QByteArray bytes = FDevice.readLine();
    if (bytes.isEmpty())
        return false; // read error: every real line holds at least its '\n'
    if (FAtStart) {
        FAtStart = false;
        // Only the first line can carry a UTF-8 byte-order mark; removing it keeps a leading
        // section line starting with 'N'.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
    }
    // The line feed is stripped first, then a carriage return, so CRLF and LF files read the same.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromUtf8(bytes);
    return true;
}

void TFileLoad::PushBack(QString line)
{
    Q_ASSERT(!FHasPending);
    FPending = std::move(line);
    FHasPending = true;
}

bool LoadProject(QIODevice &device)
{
    // Only an unreadable device fails; any content, even an empty one, counts as loaded.
    if (!device.isReadable())
        return false;
    TFileLoad in(device);
    LoadLines(in);
    return true;
}

bool LoadProject(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadProject(file);
}

void LoadProjectData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The result is ignored; an empty buffer simply loads nothing.
    LoadProject(buffer);
}

void WriteSections(QTextStream &out, const std::vector<TFLSection> &sections)
{
    // Sections lacking a set or an object are skipped.
    for (const TFLSection &section : sections)
        if (section.Set && section.Object)
            section.Set->WriteSection(out, *section.Object);
}

bool SaveProject(const QString &fileName, const TFLSectionWriter &writeSections)
{
    // Written beside the old file and renamed over it only when complete, so that a full disk or
    // a crash while saving never leaves the user with a truncated project.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    if (writeSections)
        writeSections(out);
    out.flush();
    // Stream and file errors are checked after flushing; cancelWriting leaves the old file as it
    // was.
    if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool SaveProject(const QString &fileName, const std::vector<TFLSection> &sections)
{
    return SaveProject(fileName, [&sections](QTextStream &out) { WriteSections(out, sections); });
}

QByteArray SaveProjectData(const std::vector<TFLSection> &sections)
{
    QByteArray data;
    {
        // Scoped so the stream is destroyed, and its text flushed into data, before data is
        // returned.
        QTextStream out(&data, QIODevice::WriteOnly);
        out.setEncoding(QStringConverter::Utf8);
        WriteSections(out, sections);
    }
    return data;
}

// ---------------------------------------------------------------------------------------------

QString ExtractPath(const QString &path)
{
    // Accepts both separators and keeps the trailing one; a bare file name gives an empty
    // directory.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString MakeRelative(const QString &path)
{
    const QString dir = ExtractPath(path);
    // Exact match only: with ProjectPath "/p/", "/p/a.lut" becomes "a.lut" while "/p/sub/a.lut"
    // stays unchanged.
    return dir == TFileLoad::ProjectPath ? path.mid(dir.size()) : path;
}

QString MakeAbsolute(const QString &path)
{
    // A path with any directory part is returned unchanged; only a bare file name gets the project
    // directory in front.
    if (path.isEmpty() || !ExtractPath(path).isEmpty())
        return path;
    return TFileLoad::ProjectPath + path;
}
