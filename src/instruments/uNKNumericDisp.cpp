/*
 * Shows the element's latest numeric value in a right-aligned label, with the optional unit
 * appended to the text itself. An optional name-and-formula caption sits in a left label, and its
 * measured width decides where the value label starts. Setters for decimals, unit and the show
 * flags store the option, then redraw through UpdateDisplay or UpdateCaption; UpdateCaption lays
 * the labels out again through ArrangeControls. In this file, Value and its latched copy change
 * only under ValueLock, and the label is written after the lock is released.
 */
#include "uNKNumericDisp.h"

#include "uInstruments.h"
#include "uPropertyRows.h"
#include "uResStrings.h"
#include "uSettingsDecl.h"
#include "uNumberText.h"

#include <QLabel>

#include <algorithm>
#include <mutex>

namespace {
constexpr int DefaultFontSize = 16;
} // namespace

TNKNumericDisp::TNKNumericDisp(TElementHome *home) : TNKElement(home)
{
    TypeCode = 2;
    TypeName = QStringLiteral("NKNumericDisp");
    Mode = 1;
    InDisplayList = true;
    // nullptr when no NKNUMERICDISP section is registered, for instance after a test registry
    // scope has ended.
    FileSet = RegisteredSection(SectionName);

    QFont font = this->font();
    font.setPointSize(DefaultFontSize);
    // All three labels start with the same 16-point copy of the element's font.
    auto makeLabel = [this, &font](Qt::Alignment align) {
        auto *label = new QLabel(this);
        label->setAlignment(align | Qt::AlignVCenter);
        label->setFont(font);
        return label;
    };
    NameLabel = makeLabel(Qt::AlignLeft);
    ValueLabel = makeLabel(Qt::AlignRight);
    UnitLabel = makeLabel(Qt::AlignLeft);
    // The unit never gets its own label on screen; UpdateDisplay appends it to the value text
    // instead.
    UnitLabel->hide();
    // What a fresh display shows before the first value: zero with the default two decimals.
    ValueLabel->setText(FormatDecimals(QStringLiteral("0"), Decimals, true));

    // ArrangeControls is called explicitly so the labels, which now exist, are placed at once for
    // the 200 by 50 size.
    resize(200, 50);
    ArrangeControls();
}

void TNKNumericDisp::RegisterFileSection()
{
    TSettingsDecl<TNKNumericDisp>::RegisterSection(
        SectionName, [] { return TNKElement::CreateOnSheet<TNKNumericDisp>(); },
        &TNKNumericDisp::DeclareSettings);
}

void TNKNumericDisp::InitListing()
{
    TSettingsDecl<TNKNumericDisp>::BuildListing(PropertyListing, &TNKNumericDisp::DeclareSettings);
}

void TNKNumericDisp::DeclareSettings(TSettingsDecl<TNKNumericDisp> &d)
{
    using T = TNKNumericDisp;
    // Declared in project-file order. Each handle is captured by the listing below, so its row
    // edits that setting.
    const auto denom = d.String("denom", &T::GetDenom, &T::SetDenom);
    const auto source = d.String("source", &T::GetSource, &T::SetSource);
    const auto unit = d.String("unit", &T::GetUnit, &T::SetUnit);
    const auto position = d.IntXY("position", &T::PosX, &T::SetPosX, &T::PosY, &T::SetPosY);
    const auto size = d.IntXY("size", &T::SizeW, &T::SetSizeW, &T::SizeH, &T::SetSizeH);
    const auto showName = d.Bool("showName", &T::GetShowName, &T::SetShowName);
    const auto showSource = d.Bool("showSource", &T::GetShowSource, &T::SetShowSource);
    const auto showUnit = d.Bool("showUnit", &T::GetShowUnit, &T::SetShowUnit);
    const auto decimals = d.Integer("decimal", &T::GetDecimals, &T::SetDecimals);
    const auto fixed = d.Bool("fixedDecimal", &T::GetFixedDecimal, &T::SetFixedDecimal);
    const auto font = d.Font("font", &T::GetFont, &T::SetFont);
    const auto back = d.Color("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor);
    const auto frame = d.Color("frameColor", &T::GetFrameColor, &T::SetFrameColor);
    // The frame width has no getter here, so a lambda reads the field directly.
    const auto frameWidth = d.Integer(
        "framewidth", [](const T &t) { return t.FrameWidth; }, &T::SetFrameWidth);

    d.Listing([&] {
        TEEETitel::Add(ResStr("unknumericdisp.snumititel", "Numerische Digitalanzeige"));
        TEEELinie::Add();
        TEEEZeichenUAuswahl::Add(EECaption::Name(), EECaption::Show(), denom, showName);
        TEEEEingangUAuswahl::Add(source, showSource);
        TEEEZeichenUAuswahl::Add(EECaption::Unit(), EECaption::Show(), unit, showUnit);
        TEEELinie::Add();
        AddBoundsRows(position, size);
        TEEELinie::Add();
        TEEEIntFeld::Add(ResStr("unknumericdisp.snumidecimal", "Nachkommastellen"), decimals);
        TEEEAuswahlFeld::Add(ResStr("unknumericdisp.snumifixeddecim", "Feste Kommastellen"),
                             QString(), fixed);
        TEEELinie::Add();
        TEEEFont::Add(EECaption::Font(), font);
        TEEEFarbe::Add(EECaption::BackColor(), back);
        TEEEFarbe::Add(EECaption::FrameColor(), frame);
        TEEEIntFeld::Add(EECaption::FrameWidth(), frameWidth);
        TEEELinie::Add();
        TEEEBeschreibung::Add(
            140, ResStr("unknumericdisp.snumidescr",
                        "Zeigt den Wert der Eingangsformel als Zahl an, mit der gewählten Zahl "
                        "von Nachkommastellen und auf Wunsch mit Einheit. Beispiel: #5*0,1 zeigt "
                        "ein Zehntel des Werts von Kanal 5. Name und Formel können links vor "
                        "dem Wert angezeigt werden."));
        TEEELinie::Add();
    });
}

void TNKNumericDisp::UpdateDisplay()
{
    // When a text arrived last, the previous number stays on screen. Example: ShownValue 3.5 with
    // unit "V" shown gives the formatted number followed directly by "V", with no space between.
    if (!ShownIsNumeric)
        return;
    QString text = FormatDecimals(FloatToStr(ShownValue), Decimals, FixedDecimal);
    if (ShowUnit)
        text += Unit;
    ValueLabel->setText(text);
}

void TNKNumericDisp::ResetValue()
{
    // A display starts again from zero, not from the initial value of the base.
    {
        // Value and the latched copy change together under the lock, so any reader holding the
        // same lock sees both or neither.
        std::lock_guard<std::mutex> guard(ValueLock());
        Value = 0;
        LatchDisplay();
    }
    UpdateDisplay();
}

void TNKNumericDisp::UpdateCaption()
{
    QString caption;
    // Example: ShowName with Denom "Temp" and ShowSource with Source "#5" give "Temp=#5=". An
    // empty name or formula is left out together with its '='.
    if (ShowName && !Denom.isEmpty())
        caption = Denom + u'=';
    if (ShowSource && !Source.isEmpty())
        caption += Source + u'=';
    NameLabel->setText(caption);
    // The caption's width has changed, and with it the place where the value label starts.
    ArrangeControls();
}

void TNKNumericDisp::ArrangeControls()
{
    if (!NameLabel)
        return;     // resize during construction, before the labels exist
    const int fw = FrameWidth;
    const int h = std::max(0, height() - 2 * fw);
    // b is the caption's pixel width. Example: width 200, height 50, FrameWidth 2 and b 60 place
    // the name label at x 5 with height 46, and the value label at x 59 with width 200 - 4 - 60 =
    // 136.
    const int b = NameLabel->fontMetrics().horizontalAdvance(NameLabel->text());
    NameLabel->setGeometry(fw + 3, fw, b, h);
    ValueLabel->setGeometry(b + fw - 3, fw, std::max(0, width() - 2 * fw - b), h);
}

void TNKNumericDisp::SetDecimals(int decimals)
{
    // Example: 25 becomes 20 and -1 becomes 0.
    Decimals = std::clamp(decimals, 0, MaxDecimals);
    // The current value is shown again in the new format, even if a text arrived last.
    {
        std::lock_guard<std::mutex> guard(ValueLock());
        // ReceiveValue runs with ValueLock already held, and LatchDisplay copies its result before
        // the guard releases. The label itself is written afterwards by UpdateDisplay.
        ReceiveValue(Value);
        LatchDisplay();
    }
    UpdateDisplay();
}

void TNKNumericDisp::SetFixedDecimal(bool fixed)
{
    FixedDecimal = fixed;
    UpdateDisplay();
}

void TNKNumericDisp::SetUnit(const QString &unit)
{
    // Example: "Kilowattstunden" is stored as "Kilowattst".
    Unit = unit.left(MaxUnitLength);
    UpdateDisplay();
}

void TNKNumericDisp::SetShowName(bool show)
{
    ShowName = show;
    UpdateCaption();
}

void TNKNumericDisp::SetShowSource(bool show)
{
    ShowSource = show;
    UpdateCaption();
}

void TNKNumericDisp::SetShowUnit(bool show)
{
    ShowUnit = show;
    UpdateDisplay();
}

// The colour comes from FontColor, not from the label's palette, so clDefault survives a read
// followed by a write back.
TNKFont TNKNumericDisp::GetFont() const { return FontToNK(ValueLabel->font(), FontColor); }

void TNKNumericDisp::SetFont(const TNKFont &font)
{
    FontColor = font.Color;
    const QFont f = FontFromNK(font);
    // The hidden unit label gets the font too, so all three labels stay alike.
    for (QLabel *label : {NameLabel, ValueLabel, UnitLabel})
        ApplyTextFont(label, f, FontColor);
    // The caption's width depends on the font, so the labels are placed again.
    ArrangeControls();
}
