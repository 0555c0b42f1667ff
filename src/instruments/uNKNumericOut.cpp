/*
 * Lets the user type a number into an edit field and send it, exactly as typed, as an 'F' frame to
 * the output channel through SendOutputFrame. A send happens on the glyph button or on Return or
 * Enter, and each one starts a send animation of the resulting kind on the element. An event
 * filter on the field drops keys that cannot belong to a number; decimal separators and exponents
 * pass only when IntOnly is off. UpdateCaption fills the name and unit labels and measures the
 * unit. ArrangeControls then places name, edit field, unit and button from left to right using
 * those widths.
 */
#include "uNKNumericOut.h"

#include "uGlyphButton.h"
#include "uInstruments.h"
#include "uPropertyRows.h"
#include "uResStrings.h"
#include "uSettingsDecl.h"
#include "uNumberText.h"
#include "uSendAnim.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <mutex>

namespace {
constexpr int DefaultFontSize = 9;
} // namespace

TNKNumericOut::TNKNumericOut(TElementHome *home) : TNKElement(home)
{
    TypeCode = 14;
    TypeName = QStringLiteral("NKNumericOut");
    Mode = 3;
    InDisplayList = false;
    FileSet = RegisteredSection(SectionName);
    SetBackgroundColor(0xF0F0F0);

    QFont font = this->font();
    font.setPointSize(DefaultFontSize);
    EditField = new QLineEdit(QStringLiteral("0"), this);
    EditField->setFont(font);
    // The element filters the field's key presses itself in eventFilter.
    EditField->installEventFilter(this);
    NameLabel = new QLabel(this);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    NameLabel->setFont(font);
    UnitLabel = new QLabel(this);
    UnitLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    UnitLabel->setFont(font);
    SendButton = new TGlyphButton(this);
    // The button ignores the kind Send returns; only direct callers use it.
    connect(SendButton, &TGlyphButton::clicked, this, [this] { Send(); });

    resize(200, 40);
    ArrangeControls();
}

void TNKNumericOut::RegisterFileSection()
{
    TSettingsDecl<TNKNumericOut>::RegisterSection(
        SectionName, [] { return TNKElement::CreateOnSheet<TNKNumericOut>(); },
        &TNKNumericOut::DeclareSettings);
}

void TNKNumericOut::InitListing()
{
    TSettingsDecl<TNKNumericOut>::BuildListing(PropertyListing, &TNKNumericOut::DeclareSettings);
}

void TNKNumericOut::DeclareSettings(TSettingsDecl<TNKNumericOut> &d)
{
    using T = TNKNumericOut;
    const auto denom = d.String("denom", &T::GetDenom, &T::SetDenom);
    const auto source = d.String("source", &T::GetSource, &T::SetSource);
    const auto unit = d.String("unit", &T::GetUnit, &T::SetUnit);
    const auto position = d.IntXY("position", &T::PosX, &T::SetPosX, &T::PosY, &T::SetPosY);
    const auto size = d.IntXY("size", &T::SizeW, &T::SetSizeW, &T::SizeH, &T::SetSizeH);
    const auto showName = d.Bool("showName", &T::GetShowName, &T::SetShowName);
    const auto showSource = d.Bool("showSource", &T::GetShowSource, &T::SetShowSource);
    const auto showUnit = d.Bool("showUnit", &T::GetShowUnit, &T::SetShowUnit);
    const auto intOnly = d.Bool("intOnly", &T::GetIntOnly, &T::SetIntOnly);
    const auto font = d.Font("font", &T::GetFont, &T::SetFont);
    const auto back = d.Color("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor);
    const auto frame = d.Color("frameColor", &T::GetFrameColor, &T::SetFrameColor);
    const auto frameWidth = d.Integer(
        "framewidth", [](const T &t) { return t.FrameWidth; }, &T::SetFrameWidth);
    // Stored in the project file, so typed text is read back with the project, but it gets no row
    // in the listing.
    d.String("edittext", &T::GetEditText, &T::SetEditText);

    d.Listing([&] {
        TEEETitel::Add(ResStr("unknumericout.snumotitel", "Numerische Ausgabe"));
        TEEELinie::Add();
        TEEEZeichenUAuswahl::Add(EECaption::Name(), EECaption::Show(), denom, showName);
        TEEEAusgangUAuswahl::Add(source, showSource);
        TEEEZeichenUAuswahl::Add(EECaption::Unit(), EECaption::Show(), unit, showUnit);
        TEEELinie::Add();
        AddBoundsRows(position, size);
        TEEELinie::Add();
        TEEEAuswahlFeld::Add(ResStr("unknumericout.snumointonly", "Nur Ganzzahlen"), QString(),
                             intOnly);
        TEEELinie::Add();
        TEEEFont::Add(EECaption::Font(), font);
        TEEEFarbe::Add(EECaption::BackColor(), back);
        TEEEFarbe::Add(EECaption::FrameColor(), frame);
        TEEEIntFeld::Add(EECaption::FrameWidth(), frameWidth);
        TEEELinie::Add();
        TEEEBeschreibung::Add(
            100, ResStr("unknumericout.snumodescr",
                        "Sendet die eingegebene Zahl als F-Telegramm an den Ausgangskanal, "
                        "sobald die Schaltfläche oder die Eingabetaste gedrückt wird. Die Zahl "
                        "wird genau so gesendet, wie sie eingegeben wurde."));
        TEEELinie::Add();
    });
}

int TNKNumericOut::Send()
{
    const QString text = EditField->text();
    double value = 0;
    // The text goes out unchanged. StrToFloatCheck only decides whether it counts as valid, and
    // the parsed value is discarded.
    const int kind = SendOutputFrame(*this, 'F', text, StrToFloatCheck(text, value));
    // The animation shows for every outcome, including not connected and invalid.
    TAnim::Create(this, kind);
    return kind;
}

void TNKNumericOut::ResetValue()
{
    // Zero rather than the base's initial value; what the user typed is left alone.
    {
        std::lock_guard<std::mutex> guard(ValueLock());
        Value = 0;
        LatchDisplay();
    }
    UpdateDisplay();
}

bool TNKNumericOut::KeyAccepted(const QString &keyText, bool intOnly)
{
    // Key texts that are empty or longer than one character are refused, so eventFilter consumes
    // those keys.
    if (keyText.size() != 1)
        return false;
    const QChar c = keyText.front();
    // The backspace character is accepted here, though eventFilter already lets Key_Backspace
    // through before asking.
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'\b')
        return true;
    // With IntOnly set, "1,5" cannot be typed: the comma is refused, while digits and '-' still
    // pass.
    return !intOnly && (c == u',' || c == u'.' || c == u'E' || c == u'e');
}

bool TNKNumericOut::eventFilter(QObject *watched, QEvent *event)
{
    // Other widgets and other events keep the base behaviour.
    if (watched != EditField || event->type() != QEvent::KeyPress)
        return TNKElement::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Consumed, so the line edit itself never sees Return or Enter.
        Send();
        return true;
    case Qt::Key_Backspace:
    // Focus must be able to leave the field by keyboard.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // False lets the key reach the line edit.
        return false;
    default:
        // True swallows a refused key before the line edit can insert it.
        return !KeyAccepted(key->text(), IntOnly);
    }
}

void TNKNumericOut::UpdateCaption()
{
    QString caption;
    if (ShowName && !Denom.isEmpty())
        caption = Denom + u'=';
    if (ShowSource && !Source.isEmpty())
        caption += Source + u'=';
    NameLabel->setText(caption);
    if (ShowUnit) {
        UnitLabel->setText(Unit);
        // The unit's measured width reserves room between the edit field and the button.
        UnitWidth = UnitLabel->fontMetrics().horizontalAdvance(Unit);
    } else {
        UnitLabel->clear();
        // With no unit shown the width is zero, so ArrangeControls lets the edit field run up to
        // the button.
        UnitWidth = 0;
    }
    ArrangeControls();
}

void TNKNumericOut::ArrangeControls()
{
    if (!SendButton)
        return;     // resize during construction, before the controls exist
    const int fw = FrameWidth;
    const int w = width();
    const int h = height();
    // Example: width 200, height 40, FrameWidth 1, an empty caption and UnitWidth 20 give a
    // 38-pixel square button at x 161 and the unit label at x 138. The edit field then starts at x
    // 1 and is 138 - 1 - 5 = 132 wide.
    const int n = NameLabel->fontMetrics().horizontalAdvance(NameLabel->text());
    const int inner = std::max(0, h - 2 * fw);
    const int labelHeight = std::max(0, h - 2 * fw - 3);

    NameLabel->setGeometry(fw + 3, fw + 3, n, labelHeight);
    SendButton->setGeometry(w - fw - inner, fw, inner, inner);
    const int unitLeft = w - fw - UnitWidth - inner - 3;
    UnitLabel->setGeometry(unitLeft, fw + 3, UnitWidth, labelHeight);
    // A caption pushes the field 5 pixels past the caption's right end; without one, the field
    // starts at the frame.
    const int editLeft = n < 1 ? fw : NameLabel->x() + n + 5;
    // Without a unit, the field ends exactly where the button begins: in the example above it is
    // 200 - 1 - 38 - 1 = 160 wide and reaches x 161.
    const int editWidth = UnitWidth < 1 ? w - fw - inner - editLeft : unitLeft - editLeft - 5;
    EditField->setGeometry(editLeft, fw, std::max(0, editWidth), inner);
}

void TNKNumericOut::SetUnit(const QString &unit)
{
    // Cut to MaxUnitLength, then measured again by UpdateCaption.
    Unit = unit.left(MaxUnitLength);
    UpdateCaption();
}

void TNKNumericOut::SetShowName(bool show)
{
    ShowName = show;
    UpdateCaption();
}

void TNKNumericOut::SetShowSource(bool show)
{
    ShowSource = show;
    UpdateCaption();
}

void TNKNumericOut::SetShowUnit(bool show)
{
    ShowUnit = show;
    UpdateCaption();
}

QString TNKNumericOut::GetEditText() const { return EditField->text(); }

void TNKNumericOut::SetEditText(const QString &text) { EditField->setText(text); }

// Read from the edit field with the stored colour, so clDefault survives a read followed by a
// write back.
TNKFont TNKNumericOut::GetFont() const { return FontToNK(EditField->font(), FontColor); }

void TNKNumericOut::SetFont(const TNKFont &font)
{
    FontColor = font.Color;
    const QFont f = FontFromNK(font);
    ApplyTextFont(EditField, f, FontColor);
    ApplyTextFont(UnitLabel, f, FontColor);
    ApplyTextFont(NameLabel, f, FontColor);
    // UpdateCaption measures the unit again with the new font before the controls are placed.
    UpdateCaption();
    ArrangeControls();
}
