/*
 * Keeps the table of instrument kinds and the helpers built on it. At start-up, each kind's
 * project-file section is registered and its property listing is built by walking the table in
 * order. The ribbon creates instruments by class name through the same entries. The output
 * instruments share SendOutputFrame, whose returned kind feeds the send animation. Every kind
 * shares the caption, bounds-row and font helpers.
 */
#include "uInstruments.h"

#include "uNKControls.h"
#include "uNKNumericDisp.h"
#include "uNKNumericOut.h"
#include "uNKRemoteLabel.h"
#include "uNKStringSend.h"
#include "uPropertyRows.h"
#include "uResStrings.h"
#include "uSettingsDecl.h"
#include "uQtColor.h"
#include "uSendAnim.h"
#include "uTerminal.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

namespace {
// Each entry's callbacks come from the class itself, so a kind needs static RegisterFileSection
// and InitListing members.
template <class T> TInstrumentKind Kind(const char *className, const char *sectionName)
{
    return {className, sectionName, [] { return TNKElement::CreateOnSheet<T>(); },
            [] { T::RegisterFileSection(); }, [] { T::InitListing(); }};
}
} // namespace

const std::vector<TInstrumentKind> &InstrumentKinds()
{
    // Built on first use and never changed, so this order is both the section registration order
    // and the listing build order.
    static const std::vector<TInstrumentKind> kinds = {
        Kind<TNKNumericDisp>("TNKNumericDisp", TNKNumericDisp::SectionName),
        Kind<TNKRemoteLabel>("TNKRemoteLabel", TNKRemoteLabel::SectionName),
        Kind<TNKStringSend>("TNKStringSend", TNKStringSend::SectionName),
        Kind<TNKNumericOut>("TNKNumericOut", TNKNumericOut::SectionName),
    };
    return kinds;
}

void RegisterInstrumentSections()
{
    // Names already in the registry are skipped; that is why a repeated call in the same registry
    // adds nothing.
    for (const TInstrumentKind &kind : InstrumentKinds())
        if (!RegisteredSection(kind.SectionName))
            kind.RegisterSection();
}

void InitInstrumentListings()
{
    for (const TInstrumentKind &kind : InstrumentKinds())
        kind.InitListing();
}

namespace EECaption {
QString Name() { return ResStr("unkcontrols.snkname", "Name"); }
QString Show() { return ResStr("unkcontrols.snkshow", "zeigen"); }
QString Unit() { return ResStr("unkcontrols.snkunit", "Einheit"); }
QString Font() { return ResStr("unkcontrols.snkfont", "Schriftart"); }
QString BackColor() { return ResStr("unkcontrols.snkbackcol", "Hintergrundfarbe"); }
QString FrameColor() { return ResStr("unkcontrols.snkframecol", "Rahmenfarbe"); }
QString FrameWidth() { return ResStr("unkcontrols.snkframewidth", "Rahmenbreite"); }
} // namespace EECaption

void AddBoundsRows(const TSettingXY &position, const TSettingXY &size)
{
    TEEEIntPaar::Add(ResStr("unkcontrols.snkpos", "Position"),
                     QStringLiteral("X ="), QStringLiteral("Y ="),
                     position.X, position.Y);
    TEEEIntPaar::Add(ResStr("unkcontrols.snksize", "Abmaße"),
                     ResStr("unkcontrols.snkwidth", "Breite"),
                     ResStr("unkcontrols.snkheight", "Höhe"), size.X, size.Y);
}

TNKElement *CreateInstrument(const char *className)
{
    if (!className)
        return nullptr;
    // An exact, case-sensitive match on the class name; the first matching entry wins.
    for (const TInstrumentKind &kind : InstrumentKinds())
        if (std::strcmp(kind.ClassName, className) == 0)
            return kind.Create();
    return nullptr;
}

TFLSet *RegisteredSection(const char *sectionName)
{
    // Looked up rather than remembered: a test registry scope frees its sets when it ends.
    const QString name = QString::fromLatin1(sectionName);
    // A linear search by name over the registered sets; the returned pointer stays owned by the
    // registered list.
    for (const auto &set : TFLSet::Registered())
        if (set->Name() == name)
            return set.get();
    return nullptr;
}

int SendOutputFrame(const TNKElementData &instrument, char type, const QString &payload,
                    bool payloadValid)
{
    TTerminal *router = TTerminal::Instance();
    // The connection is checked before validity, so a disconnected router reports not delivered
    // even for an invalid payload.
    if (!router || !router->IsConnected())
        return TAnim::KindNotDelivered;
    if (!instrument.FormulaOk || !payloadValid)
        return TAnim::KindInvalid;
    // Example: OutputChannel 5, type 'F' and payload "12,5" give the frame "#5F12,5;". The channel
    // is written in decimal and the payload as UTF-8.
    QByteArray frame = '#' + QByteArray::number(instrument.OutputChannel) + type;
    frame += payload.toUtf8();
    frame += ';';
    return router->SendLocked(instrument.OutputChannel, frame) ? TAnim::KindDelivered
                                                                : TAnim::KindNotDelivered;
}

void ApplyTextFont(QWidget *widget, const QFont &font, int color)
{
    widget->setFont(font);
    QPalette palette = widget->palette();
    const QPalette standard = QApplication::palette(widget);
    // WindowText is the role labels paint with and Text the role edit fields use, so both are set
    // to cover either kind of widget.
    const QColor c = color == clDefault ? standard.color(QPalette::WindowText) : ToQColor(color);
    const QColor text = color == clDefault ? standard.color(QPalette::Text) : ToQColor(color);
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
}
