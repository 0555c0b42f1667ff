#pragma once
// Settings declared once. A class describes each of its settings in one function, in file order:
// key, type and accessors. The same function builds the project-file section and the property
// listing; each declaration hands back the setting's accessors for the listing's rows.
//
//   void TNKThing::DeclareSettings(TSettingsDecl<TNKThing> &d)
//   {
//       using T = TNKThing;
//       const auto denom = d.String("denom", &T::GetDenom, &T::SetDenom);
//       const auto size = d.IntXY("size", &T::SizeW, &T::SetSizeW, &T::SizeH, &T::SetSizeH);
//       const auto color = d.Color("curve1Color", getCurve, setCurve).Tag(1);
//       d.Listing([&] {
//           TEEETitel::Add(ResStr("unkthing.stitle", "Ding"));
//           TEEEZeichenfeld::Add(ResStr("unkcontrols.snkname", "Name"), denom);
//           TEEEIntPaar::Add(..., size.X, size.Y);
//       });
//   }
//   void TNKThing::RegisterFileSection()
//   {
//       TSettingsDecl<TNKThing>::RegisterSection(SectionName, factory, &TNKThing::DeclareSettings);
//   }
//   void TNKThing::InitListing()
//   {
//       TSettingsDecl<TNKThing>::BuildListing(PropertyListing, &TNKThing::DeclareSettings);
//   }
//
// Declaring a section only appends file entries; building the listing only runs the Listing
// block. So the same keys, order and entry types reach the file whatever the listing shows.

#include "uFileLoader.h"
#include "uPropertyEditor.h"

#include <functional>
#include <type_traits>
#include <utility>

// The accessors of one declared setting, plus its file entry while a section is declared (for
// Tag and Save).
template <class V> struct TSetting : TEEAccess<V> {
    TFLEintrag *Entry = nullptr;

    // The entry's tag (indexed keys such as curve1Color, curve2Color ...).
    TSetting Tag(int tag) const
    {
        if (Entry)
            Entry->SetTag(tag);
        return *this;
    }
    // false: read from files but never written.
    TSetting Save(bool save) const
    {
        if (Entry)
            Entry->SetSave(save);
        return *this;
    }
};

// Two integers stored under one key ("x=120 y=48"); each has its own accessors.
struct TSettingXY {
    TEEAccess<int> X;
    TEEAccess<int> Y;
    TFLEintrag *Entry = nullptr;
};

template <class T> class TSettingsDecl {
    static_assert(std::is_base_of_v<TFLObject, T>, "settings belong to stored objects");

public:
    using Declare = std::function<void(TSettingsDecl &)>;

    // Declares the section name with its factory in the current file registry.
    static void RegisterSection(const char *name, std::function<T *()> factory,
                                const Declare &declare)
    {
        auto builder = TFLBuilder<T>::Register(QString::fromLatin1(name), std::move(factory));
        TSettingsDecl d(&builder);
        declare(d);
    }

    // Builds the class's listing on the first run and re-captions it afterwards.
    static void BuildListing(TEEListing *&listing, const Declare &declare)
    {
        TPropertyEditor::BeginListing(listing);
        TSettingsDecl d(nullptr);
        d.FListing = true;
        declare(d);
        TPropertyEditor::EndListing(listing);
    }

    // Accessors for a value that has no key in the file (read-only views, derived values).
    template <class V, class G, class S> static TEEAccess<V> Access(G get, S set)
    {
        return {Getter<V>(std::move(get)), Setter<V>(std::move(set))};
    }
    template <class V, class G> static std::function<V(const TFLObject &)> Reader(G get)
    {
        return Getter<V>(std::move(get));
    }

    template <class G, class S> TSetting<int> Integer(const char *key, G get, S set)
    {
        return Declared<int>(
            key, get, set, [&](TFLBuilder<T> &b, QString k) { b.Integer(std::move(k), get, set); });
    }
    template <class G, class S> TSetting<double> Real(const char *key, G get, S set)
    {
        return Declared<double>(
            key, get, set, [&](TFLBuilder<T> &b, QString k) { b.Real(std::move(k), get, set); });
    }
    template <class G, class S> TSetting<bool> Bool(const char *key, G get, S set)
    {
        return Declared<bool>(key, get, set,
                              [&](TFLBuilder<T> &b, QString k) { b.Bool(std::move(k), get, set); });
    }
    template <class G, class S> TSetting<int> Color(const char *key, G get, S set)
    {
        return Declared<int>(key, get, set,
                             [&](TFLBuilder<T> &b, QString k) { b.Color(std::move(k), get, set); });
    }
    template <class G, class S> TSetting<QString> String(const char *key, G get, S set)
    {
        return Declared<QString>(
            key, get, set, [&](TFLBuilder<T> &b, QString k) { b.String(std::move(k), get, set); });
    }
    template <class G, class S> TSetting<TNKFont> Font(const char *key, G get, S set)
    {
        return Declared<TNKFont>(
            key, get, set, [&](TFLBuilder<T> &b, QString k) { b.Font(std::move(k), get, set); });
    }
    // An index into names; the listing usually shows it as a TEEEAuswahlbox.
    template <class G, class S>
    TSetting<int> Enum(const char *key, const QStringList &names, G get, S set)
    {
        return Declared<int>(key, get, set, [&](TFLBuilder<T> &b, QString k) {
            b.Enum(std::move(k), names, get, set);
        });
    }
    template <class GX, class SX, class GY, class SY>
    TSettingXY IntXY(const char *key, GX getX, SX setX, GY getY, SY setY)
    {
        TSettingXY xy{Access<int>(getX, setX), Access<int>(getY, setY), nullptr};
        if (FBuilder)
            xy.Entry = FBuilder->IntXY(QString::fromLatin1(key), getX, setX, getY, setY).Last();
        return xy;
    }

    // The rows of the listing, in display order; runs only while the listing is built or
    // re-captioned.
    void Listing(const std::function<void()> &addRows) const
    {
        if (FListing && addRows)
            addRows();
    }
    bool BuildingListing() const { return FListing; }

private:
    explicit TSettingsDecl(TFLBuilder<T> *builder) : FBuilder(builder) {}

    template <class V, class G> static std::function<V(const TFLObject &)> Getter(G get)
    {
        return [get = std::move(get)](const TFLObject &object) -> V {
            const T *t = dynamic_cast<const T *>(&object);
            return t ? static_cast<V>(std::invoke(get, *t)) : V{};
        };
    }
    template <class V, class S> static std::function<void(TFLObject &, const V &)> Setter(S set)
    {
        return [set = std::move(set)](TFLObject &object, const V &value) {
            if (T *t = dynamic_cast<T *>(&object))
                std::invoke(set, *t, value);
        };
    }
    template <class V, class G, class S, class AddEntry>
    TSetting<V> Declared(const char *key, const G &get, const S &set, AddEntry addEntry)
    {
        TSetting<V> setting;
        setting.Get = Getter<V>(get);
        setting.Set = Setter<V>(set);
        if (FBuilder) {
            addEntry(*FBuilder, QString::fromLatin1(key));
            setting.Entry = FBuilder->Last();
        }
        return setting;
    }

    TFLBuilder<T> *FBuilder;
    bool FListing = false;
};
