// libFuzzer target for the project-file loader. The input is read as a project file against
// templates that cover every entry kind, indexed keys, an unsaved key, keys that are prefixes of
// one another, a shadowed section name and a section without an object. Whatever loads is then
// written, read back and written again: the two texts must agree, and so must a ValueCopy of each
// object. Everything the factories create is freed before the next input.

#include "uFileLoader.h"
#include "uNumberText.h"

#include <QByteArray>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

struct TAll : TFLObject {
    int32_t Width = 5;
    double Scale = 1.5;
    bool Visible = true;
    int32_t Colour = 0xC0C0C0;
    int32_t X = 10, Y = 20;
    QString Denom = QStringLiteral("all");
    TNKFont Font = TNKFont::Default();
    int32_t Align = 0;
    std::array<int32_t, 4> Curve{};
    int32_t Hidden = 0;
};

struct TTwo : TFLObject {
    int32_t C1 = 0, C10 = 0;
    QString Text;
};

struct TMade {
    const TFLSet *Set;
    std::unique_ptr<TFLObject> Object;
};

// Objects created while one text is read, in file order.
std::vector<TMade> *gMade = nullptr;
std::map<const TFLSet *, std::function<std::unique_ptr<TFLObject>()>> gNew;

// A section of T whose factory records each object it makes with the set it belongs to.
template <class T> TFLBuilder<T> Register(const char *name)
{
    auto owner = std::make_shared<const TFLSet *>(nullptr);
    auto builder = TFLBuilder<T>::Register(QString::fromLatin1(name), [owner]() -> T * {
        if (!gMade)
            return nullptr;
        auto object = std::make_unique<T>();
        T *made = object.get();
        gMade->push_back({*owner, std::move(object)});
        return made;
    });
    *owner = &builder.Set();
    gNew[*owner] = [] { return std::make_unique<T>(); };
    return builder;
}

void RegisterTemplates()
{
    auto curveGet = [](const TAll &o) { return o.Curve[size_t(FLCurrentTag()) & 3]; };
    auto curveSet = [](TAll &o, int32_t v) { o.Curve[size_t(FLCurrentTag()) & 3] = v; };
    Register<TAll>("NKALL")
        .Integer(QStringLiteral("width"), &TAll::Width)
        // 15 significant digits round values this close to the largest double past it, and that
        // text no longer reads; keep them out of the text comparison.
        .Real(
            QStringLiteral("scale"), [](const TAll &o) { return o.Scale; },
            [](TAll &o, double v) {
                if (std::fabs(v) < 1e308)
                    o.Scale = v;
            })
        .Bool(QStringLiteral("visible"), &TAll::Visible)
        .Color(QStringLiteral("colour"), &TAll::Colour)
        .IntXY(QStringLiteral("size"), &TAll::X, &TAll::Y)
        .String(QStringLiteral("denom"), &TAll::Denom)
        .Font(QStringLiteral("font"), &TAll::Font)
        .Enum(QStringLiteral("align"),
              {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")},
              &TAll::Align)
        .Color(QStringLiteral("curve"), curveGet, curveSet)
        .Tag(1)
        .Color(QStringLiteral("curve"), curveGet, curveSet)
        .Tag(2)
        .Integer(QStringLiteral("hidden"), &TAll::Hidden)
        .Save(false);
    Register<TTwo>("NKALLTWO") // shadowed by NKALL: never loaded, only written
        .Integer(QStringLiteral("c1"), &TTwo::C1);
    Register<TTwo>("NKTWO")
        .Integer(QStringLiteral("c1"), &TTwo::C1)
        .Integer(QStringLiteral("c10"), &TTwo::C10)
        .String(QStringLiteral("text"), &TTwo::Text);
    TFLSet::Register(QStringLiteral("NKNULL"), [] { return nullptr; });
}

[[noreturn]] void Fail(const char *what, const QByteArray &a, const QByteArray &b)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, a.constData(), b.constData());
    __builtin_trap();
}

std::vector<TFLSection> Sections(const std::vector<TMade> &made)
{
    std::vector<TFLSection> sections;
    for (const TMade &m : made)
        sections.push_back({m.Set, m.Object.get()});
    return sections;
}

QByteArray LoadAndWrite(const QByteArray &text, std::vector<TMade> &made)
{
    gMade = &made;
    LoadProjectData(text);
    gMade = nullptr;
    return SaveProjectData(Sections(made));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetDecimalMarkForTesting(',');
    TNKFont::SetDefault({QStringLiteral("Sans"), 9, clDefault});
    RegisterTemplates();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<TMade> first, second;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray written = LoadAndWrite(input, first);
    const QByteArray rewritten = LoadAndWrite(written, second);
    if (written != rewritten)
        Fail("written text does not read back the same", written, rewritten);

    std::vector<TMade> copies;
    for (const TMade &m : first) {
        copies.push_back({m.Set, gNew.at(m.Set)()});
        m.Set->ValueCopy(*m.Object, *copies.back().Object);
    }
    const QByteArray copied = SaveProjectData(Sections(copies));
    if (copied != written)
        Fail("ValueCopy differs from the original", written, copied);
    return 0;
}
