#pragma once
// Project-file engine. Every stored kind (general settings, each port kind, the sheet, each
// instrument kind) declares its section once as a TFLSet of typed entries, each a key with a
// getter and a setter. The same declaration drives writing, the tolerant loader, ValueCopy for
// duplicates and the property listing.
//
// File syntax: UTF-8 text, one item per line, '\n' line ends. A section line is the section name
// alone (every name begins with "NK", so no key line may begin with 'N'); a key line is the key,
// one space and the value text, or the key alone when the value text is empty.

#include "uColorText.h"
#include "uFLObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QIODevice;
class QTextStream;
class TFileLoad;


// A font without QtGui: the GUI converts to and from QFont when it paints or shows a dialog.
struct TNKFont {
    QString Name;
    int Size = 0;
    int Color = clDefault;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TNKFont &) const = default;

    // The font a font value read from a file starts from; the GUI sets it from the application
    // font at start-up. Until then: name "default", size 0, colour clDefault, no style.
    static TNKFont Default();
    static void SetDefault(const TNKFont &font);
};

// Tag of the entry whose getter or setter runs right now, so that one accessor pair can serve
// indexed keys (curve1Color, curve2Color ... with tags 1, 2 ...). Main thread only.
int FLCurrentTag();
void SetFLCurrentTag(int tag);

enum class TFLKind { Integer, Real, Bool, Color, IntXY, String, Font, Enum };

// One key of a section. Value text is the text after "key " in the file.
class TFLEintrag {
public:
    virtual ~TFLEintrag() = default;
    TFLEintrag(const TFLEintrag &) = delete;
    TFLEintrag &operator=(const TFLEintrag &) = delete;

    const QString &Key() const { return FKey; }
    TFLKind Kind() const { return FKind; }
    int Tag() const { return FTag; } // handed to the accessors as FLCurrentTag()
    void SetTag(int tag) { FTag = tag; }
    bool Save() const { return FSave; } // false: read from files but never written
    void SetSave(bool save) { FSave = save; }

    // The line holds this key followed by a space.
    bool Matches(QStringView line) const;
    // Reads a matching key line; an invalid value leaves the object as it was.
    bool Load(TFLObject &object, QStringView line) const;

    // The value as written to the file (may be empty).
    virtual QString ValueText(const TFLObject &object) const = 0;
    // Parses a value text and hands it to the setter; false (nothing set) when invalid.
    virtual bool SetValueText(TFLObject &object, QStringView text) const = 0;
    // Copies the value from one object to another through getter and setter.
    virtual void ValueCopy(const TFLObject &from, TFLObject &to) const = 0;

protected:
    TFLEintrag(QString key, TFLKind kind) : FKey(std::move(key)), FKind(kind) {}

private:
    QString FKey;
    TFLKind FKind;
    int FTag = 0;
    bool FSave = true;
};

// An entry with one typed value. Get and Set publish the entry's tag first.
template <class V> class TFLETyped : public TFLEintrag {
public:
    using ValueType = V;
    using Getter = std::function<V(const TFLObject &)>;
    using Setter = std::function<void(TFLObject &, const V &)>;

    V Get(const TFLObject &object) const
    {
        SetFLCurrentTag(Tag());
        return FGet ? FGet(object) : V{};
    }
    void Set(TFLObject &object, const V &value) const
    {
        SetFLCurrentTag(Tag());
        if (FSet)
            FSet(object, value);
    }
    void ValueCopy(const TFLObject &from, TFLObject &to) const override { Set(to, Get(from)); }

protected:
    TFLETyped(QString key, TFLKind kind, Getter get, Setter set)
        : TFLEintrag(std::move(key), kind), FGet(std::move(get)), FSet(std::move(set))
    {
    }

private:
    Getter FGet;
    Setter FSet;
};

// Decimal, "-" for negatives; read with StrToIntCheck.
class TFLEInteger final : public TFLETyped<int32_t> {
public:
    TFLEInteger(QString key, Getter get, Setter set);
    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;
};

// Written with ',' as the decimal mark whatever the locale; read with ',' or '.'.
class TFLEReal final : public TFLETyped<double> {
public:
    TFLEReal(QString key, Getter get, Setter set);
    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;
};

// "true" / "false"; read as a case-insensitive prefix.
class TFLEBool final : public TFLETyped<bool> {
public:
    TFLEBool(QString key, Getter get, Setter set);
    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;
};

// ColorToText / TextToColor.
class TFLEColor final : public TFLETyped<int32_t> {
public:
    TFLEColor(QString key, Getter get, Setter set);
    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;
};

// Text between double quotes, trailing blanks removed on writing. Reading takes everything between
// the first and the last double quote, so a text holding quotes reads back whole.
class TFLEString final : public TFLETyped<QString> {
public:
    TFLEString(QString key, Getter get, Setter set);
    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;
};

// name="Sans" size=10 color=$00000000 style=bold,italic,strikeout,underline
// The style word "strikeout" stands for Underline and "underline" for StrikeOut, in writing and in
// reading; existing files rely on it. Reading applies the attributes found to a copy of
// TNKFont::Default() and always hands the result to the setter.
class TFLEFont final : public TFLETyped<TNKFont> {
public:
    TFLEFont(QString key, Getter get, Setter set);
    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;
};

// An index into a fixed list of names; written as the name (empty when out of range), read by
// name without regard to case.
class TFLEEnum final : public TFLETyped<int32_t> {
public:
    TFLEEnum(QString key, QStringList names, Getter get, Setter set);
    const QStringList &Names() const { return FNames; }
    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;

private:
    QStringList FNames;
};

// Two integers with their own accessor pairs, written "x=120 y=48". Reading accepts digits only
// (a written negative number keeps the default); both must be valid, then X is set before Y.
class TFLEIntXY final : public TFLEintrag {
public:
    using ValueType = int32_t;
    using Getter = std::function<int32_t(const TFLObject &)>;
    using Setter = std::function<void(TFLObject &, const int32_t &)>;

    TFLEIntXY(QString key, Getter getX, Setter setX, Getter getY, Setter setY);
    int32_t GetX(const TFLObject &object) const;
    int32_t GetY(const TFLObject &object) const;
    void SetX(TFLObject &object, int32_t x) const;
    void SetY(TFLObject &object, int32_t y) const;
    void Set(TFLObject &object, int32_t x, int32_t y) const; // X first

    QString ValueText(const TFLObject &object) const override;
    bool SetValueText(TFLObject &object, QStringView text) const override;
    void ValueCopy(const TFLObject &from, TFLObject &to) const override;

private:
    Getter FGetX, FGetY;
    Setter FSetX, FSetY;
};

// Section template: a name, its entries in file order and the factory that supplies the object a
// section being read fills. A factory returning nullptr makes the loader skip the section.
class TFLSet {
public:
    using Factory = std::function<TFLObject *()>;

    TFLSet(QString name, Factory factory);
    TFLSet(const TFLSet &) = delete;
    TFLSet &operator=(const TFLSet &) = delete;

    const QString &Name() const { return FName; }
    const std::vector<std::unique_ptr<TFLEintrag>> &Entries() const { return FEntries; }
    const TFLEintrag *FindKey(QStringView key) const; // first entry with this key
    TFLEintrag &Add(std::unique_ptr<TFLEintrag> entry);
    TFLObject *Create() const; // the factory's object, or nullptr

    // Section name, then "key value" for every entry with Save() in template order.
    void WriteSection(QTextStream &out, const TFLObject &object) const;
    // Reads key lines into object up to the next section line, which is pushed back.
    void LoadSection(TFileLoad &in, TFLObject &object) const;
    // ValueCopy of every entry in order (including those not saved).
    void ValueCopy(const TFLObject &from, TFLObject &to) const;

    // Class-wide registry filled at start-up. The loader tries the sets in registration order and
    // takes the first whose name is a prefix of the section line.
    static TFLSet &Register(QString name, Factory factory);
    static const std::vector<std::unique_ptr<TFLSet>> &Registered();
    static const TFLSet *ForSectionLine(QStringView line);

private:
    QString FName;
    Factory FFactory;
    std::vector<std::unique_ptr<TFLEintrag>> FEntries;
};

// Gives its scope an empty registry and restores the previous one at the end (tests, fuzzing).
class TFLRegistryScope {
public:
    TFLRegistryScope();
    ~TFLRegistryScope();
    TFLRegistryScope(const TFLRegistryScope &) = delete;
    TFLRegistryScope &operator=(const TFLRegistryScope &) = delete;

private:
    std::vector<std::unique_ptr<TFLSet>> FSaved;
};

// A field of T (or of one of its bases) that the builder can read and write directly.
template <class T, class C, class M>
concept TFLField = std::is_base_of_v<C, T> && !std::is_function_v<M>;

// Typed front end for declaring a section of objects of type T:
//   TFLBuilder<TSettings>::Register("NKGENERAL", [] { return &settings; })
//       .Integer("framewidth", &TSettings::FrameWidth, &TSettings::SetFrameWidth)
//       .Color("curve1Color", getCurve, setCurve).Tag(1)
//       .Bool("legacy", &TSettings::Legacy).Save(false);
// Getters are called with const T&, setters with T& and the value; member functions, lambdas and
// plain data members all work.
template <class T> class TFLBuilder {
    static_assert(std::is_base_of_v<TFLObject, T>, "stored objects derive from TFLObject");

public:
    explicit TFLBuilder(TFLSet &set) : FSet(set) {}

    static TFLBuilder Register(QString name, std::function<T *()> factory)
    {
        TFLSet::Factory f;
        if (factory)
            f = [factory = std::move(factory)]() -> TFLObject * { return factory(); };
        return TFLBuilder(TFLSet::Register(std::move(name), std::move(f)));
    }

    TFLSet &Set() const { return FSet; }
    TFLEintrag *Last() const { return FLast; }

    template <class G, class S> TFLBuilder &Integer(QString key, G get, S set)
    {
        return Add<TFLEInteger>(std::move(key), std::move(get), std::move(set));
    }
    template <class C, class M>
        requires TFLField<T, C, M>
    TFLBuilder &Integer(QString key, M C::*field)
    {
        return AddField<TFLEInteger>(std::move(key), field);
    }

    template <class G, class S> TFLBuilder &Real(QString key, G get, S set)
    {
        return Add<TFLEReal>(std::move(key), std::move(get), std::move(set));
    }
    template <class C, class M>
        requires TFLField<T, C, M>
    TFLBuilder &Real(QString key, M C::*field)
    {
        return AddField<TFLEReal>(std::move(key), field);
    }

    template <class G, class S> TFLBuilder &Bool(QString key, G get, S set)
    {
        return Add<TFLEBool>(std::move(key), std::move(get), std::move(set));
    }
    template <class C, class M>
        requires TFLField<T, C, M>
    TFLBuilder &Bool(QString key, M C::*field)
    {
        return AddField<TFLEBool>(std::move(key), field);
    }

    template <class G, class S> TFLBuilder &Color(QString key, G get, S set)
    {
        return Add<TFLEColor>(std::move(key), std::move(get), std::move(set));
    }
    template <class C, class M>
        requires TFLField<T, C, M>
    TFLBuilder &Color(QString key, M C::*field)
    {
        return AddField<TFLEColor>(std::move(key), field);
    }

    template <class G, class S> TFLBuilder &String(QString key, G get, S set)
    {
        return Add<TFLEString>(std::move(key), std::move(get), std::move(set));
    }
    template <class C, class M>
        requires TFLField<T, C, M>
    TFLBuilder &String(QString key, M C::*field)
    {
        return AddField<TFLEString>(std::move(key), field);
    }

    template <class G, class S> TFLBuilder &Font(QString key, G get, S set)
    {
        return Add<TFLEFont>(std::move(key), std::move(get), std::move(set));
    }
    template <class C, class M>
        requires TFLField<T, C, M>
    TFLBuilder &Font(QString key, M C::*field)
    {
        return AddField<TFLEFont>(std::move(key), field);
    }

    template <class G, class S> TFLBuilder &Enum(QString key, QStringList names, G get, S set)
    {
        return Append(std::make_unique<TFLEEnum>(std::move(key), std::move(names),
                                                 Getter<int32_t>(std::move(get)),
                                                 Setter<int32_t>(std::move(set))));
    }
    template <class C, class M>
        requires TFLField<T, C, M>
    TFLBuilder &Enum(QString key, QStringList names, M C::*field)
    {
        return Enum(std::move(key), std::move(names), FieldGet<int32_t>(field),
                    FieldSet<int32_t>(field));
    }

    template <class GX, class SX, class GY, class SY>
    TFLBuilder &IntXY(QString key, GX getX, SX setX, GY getY, SY setY)
    {
        return Append(std::make_unique<TFLEIntXY>(
            std::move(key), Getter<int32_t>(std::move(getX)), Setter<int32_t>(std::move(setX)),
            Getter<int32_t>(std::move(getY)), Setter<int32_t>(std::move(setY))));
    }
    template <class CX, class MX, class CY, class MY>
        requires TFLField<T, CX, MX> && TFLField<T, CY, MY>
    TFLBuilder &IntXY(QString key, MX CX::*x, MY CY::*y)
    {
        return IntXY(std::move(key), FieldGet<int32_t>(x), FieldSet<int32_t>(x),
                     FieldGet<int32_t>(y), FieldSet<int32_t>(y));
    }

    // Apply to the entry added last.
    TFLBuilder &Tag(int tag)
    {
        Q_ASSERT(FLast);
        if (FLast)
            FLast->SetTag(tag);
        return *this;
    }
    TFLBuilder &Save(bool save)
    {
        Q_ASSERT(FLast);
        if (FLast)
            FLast->SetSave(save);
        return *this;
    }

private:
    // The set's factory only hands out T objects; a mismatch is a wiring fault, caught in debug
    // builds and otherwise ignored rather than misread.
    template <class V, class G> static std::function<V(const TFLObject &)> Getter(G get)
    {
        static_assert(std::is_invocable_v<const G &, const T &>, "getter takes const T&");
        return [get = std::move(get)](const TFLObject &object) -> V {
            const T *t = dynamic_cast<const T *>(&object);
            Q_ASSERT(t);
            return t ? static_cast<V>(std::invoke(get, *t)) : V{};
        };
    }
    template <class V, class S> static std::function<void(TFLObject &, const V &)> Setter(S set)
    {
        static_assert(std::is_invocable_v<const S &, T &, const V &>, "setter takes T& and value");
        return [set = std::move(set)](TFLObject &object, const V &value) {
            T *t = dynamic_cast<T *>(&object);
            Q_ASSERT(t);
            if (t)
                std::invoke(set, *t, value);
        };
    }
    template <class V, class C, class M> static auto FieldGet(M C::*field)
    {
        return [field](const T &t) { return static_cast<V>(t.*field); };
    }
    template <class V, class C, class M> static auto FieldSet(M C::*field)
    {
        return [field](T &t, const V &value) { t.*field = static_cast<M>(value); };
    }

    template <class E, class G, class S> TFLBuilder &Add(QString key, G get, S set)
    {
        using V = typename E::ValueType;
        return Append(std::make_unique<E>(std::move(key), Getter<V>(std::move(get)),
                                          Setter<V>(std::move(set))));
    }
    template <class E, class C, class M> TFLBuilder &AddField(QString key, M C::*field)
    {
        using V = typename E::ValueType;
        return Add<E>(std::move(key), FieldGet<V>(field), FieldSet<V>(field));
    }
    TFLBuilder &Append(std::unique_ptr<TFLEintrag> entry)
    {
        FLast = &FSet.Add(std::move(entry));
        return *this;
    }

    TFLSet &FSet;
    TFLEintrag *FLast = nullptr;
};

// The open project file while it is read, with a one-line push-back buffer; also the project-wide
// file state.
class TFileLoad {
public:
    explicit TFileLoad(QIODevice &device) : FDevice(device) {}

    // Next line without its line end. A '\r' before the '\n' (files edited on Windows) and a UTF-8
    // byte-order mark at the start are dropped. False at the end of the input.
    bool ReadLine(QString &line);
    void PushBack(QString line);

    static inline QString ProjectPath;  // directory of the current project file, with separator
    static inline QString FileName;     // the current project file, empty for a new project
    static inline bool Loading = false; // true while a project is being read

private:
    QIODevice &FDevice;
    QString FPending;
    bool FHasPending = false;
    bool FAtStart = true;
};

// Reads a project: every section line picks its template from the registry, the template's
// factory supplies the object and the key lines fill it. Unknown sections, unknown keys and
// invalid values are skipped. False only when the input cannot be read at all.
bool LoadProject(const QString &fileName);
bool LoadProject(QIODevice &device);
void LoadProjectData(const QByteArray &data);

// One section to write; entries with a null set or object are left out.
struct TFLSection {
    const TFLSet *Set;
    const TFLObject *Object;
};
using TFLSectionWriter = std::function<void(QTextStream &out)>;

void WriteSections(QTextStream &out, const std::vector<TFLSection> &sections);
// Writes a project as UTF-8 with '\n' line ends; false when the file cannot be opened or written.
bool SaveProject(const QString &fileName, const TFLSectionWriter &writeSections);
bool SaveProject(const QString &fileName, const std::vector<TFLSection> &sections);
QByteArray SaveProjectData(const std::vector<TFLSection> &sections);

// File references relative to TFileLoad::ProjectPath.
// Directory part of a path: everything up to and including the last '/' or '\'; "" without one.
QString ExtractPath(const QString &path);
// The bare file name when the path lies directly in the project directory, else the path as is.
QString MakeRelative(const QString &path);
// A bare file name gets the project directory in front; empty text and paths with a directory
// stay as they are.
QString MakeAbsolute(const QString &path);
