/*
 * Remote label element: a centred, word-wrapped QLabel filling the element inside its frame,
 * showing the latest text value. DeclareSettings serves both RegisterSection, for reading and
 * writing the file section, and BuildListing, for the property rows, so each setting handle it
 * returns feeds both. Text is changed under ValueLock and copied for display by LatchDisplay.
 * UpdateDisplay then puts ShownText on the label unless the shown value is numeric.
 * ArrangeControls keeps the label inset by the frame width.
 */
#include "uNKRemoteLabel.h"

#include "uInstruments.h"
#include "uPropertyRows.h"
#include "uResStrings.h"
#include "uSettingsDecl.h"

#include <QLabel>

#include <algorithm>
#include <mutex>

namespace {
constexpr int DefaultFontSize = 12;
} // namespace

TNKRemoteLabel::TNKRemoteLabel(TElementHome *home) : TNKElement(home)
{
    TypeCode = 5;
    TypeName = QStringLiteral("NKRemoteLabel");
    Mode = 2;
    InDisplayList = true;
    // FileSet is looked up by the same section name that RegisterFileSection declares.
    FileSet = RegisteredSection(SectionName);

    Text = EmptyText();
    // ShownText starts equal to Text, so a display update before any value arrives shows the empty
    // text.
    ShownText = Text;

    TextLabel = new QLabel(Text, this);
    TextLabel->setAlignment(Qt::AlignCenter);
    TextLabel->setWordWrap(true);
    QFont font = TextLabel->font();
    font.setPointSize(DefaultFontSize);
    TextLabel->setFont(font);

    // The default size is 200 by 50. ArrangeControls is then called directly so the label gets its
    // inset geometry at once.
    resize(200, 50);
    ArrangeControls();
}

// Looked up through ResStr on every call, so the text follows the current string table; "leer" is
// only the fallback.
QString TNKRemoteLabel::EmptyText() { return ResStr("unkremotelabel.sleer", "leer"); }

void TNKRemoteLabel::RegisterFileSection()
{
    // The factory lambda creates the element on the sheet, and the same DeclareSettings function
    // describes the section's keys.
    TSettingsDecl<TNKRemoteLabel>::RegisterSection(
        SectionName, [] { return TNKElement::CreateOnSheet<TNKRemoteLabel>(); },
        &TNKRemoteLabel::DeclareSettings);
}

void TNKRemoteLabel::InitListing()
{
    TSettingsDecl<TNKRemoteLabel>::BuildListing(PropertyListing, &TNKRemoteLabel::DeclareSettings);
}

void TNKRemoteLabel::DeclareSettings(TSettingsDecl<TNKRemoteLabel> &d)
{
    using T = TNKRemoteLabel;
    // Each call registers one file key with its getter and setter and returns a handle. The
    // Listing lambda captures these handles by reference, so each row edits the same setting that
    // the file stores.
    const auto denom = d.String("denom", &T::GetDenom, &T::SetDenom);
    const auto source = d.String("source", &T::GetSource, &T::SetSource);
    const auto position = d.IntXY("position", &T::PosX, &T::SetPosX, &T::PosY, &T::SetPosY);
    const auto size = d.IntXY("size", &T::SizeW, &T::SetSizeW, &T::SizeH, &T::SetSizeH);
    const auto font = d.Font("font", &T::GetFont, &T::SetFont);
    const auto back = d.Color("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor);
    const auto frame = d.Color("frameColor", &T::GetFrameColor, &T::SetFrameColor);
    // FrameWidth has no getter method, so a lambda reads the field directly.
    const auto frameWidth = d.Integer(
        "framewidth", [](const T &t) { return t.FrameWidth; }, &T::SetFrameWidth);

    // Rows appear in the listing in the order of these Add calls; the lines separate the groups.
    d.Listing([&] {
        TEEETitel::Add(ResStr("unkremotelabel.srlbltitel", "Fernanzeige"));
        TEEELinie::Add();
        TEEEZeichenfeld::Add(EECaption::Name(), denom);
        TEEEEingang::Add(source);
        TEEELinie::Add();
        AddBoundsRows(position, size);
        TEEELinie::Add();
        TEEEFont::Add(EECaption::Font(), font);
        TEEEFarbe::Add(EECaption::BackColor(), back);
        TEEEFarbe::Add(EECaption::FrameColor(), frame);
        TEEEIntFeld::Add(EECaption::FrameWidth(), frameWidth);
        TEEELinie::Add();
        TEEEBeschreibung::Add(
            100, ResStr("unkremotelabel.srlbldescr",
                        "Zeigt den Text an, der auf einem Kanal eintrifft (S-Telegramm), "
                        "zentriert und mit Zeilenumbruch. Als Eingang ist nur ein einzelner "
                        "Kanal wie #5 zulässig."));
        TEEELinie::Add();
    });
}

void TNKRemoteLabel::UpdateDisplay()
{
    // A numeric value leaves the label untouched, so the last text stays visible.
    if (!ShownIsNumeric)
        TextLabel->setText(ShownText);
}

void TNKRemoteLabel::ResetValue()
{
    {
        // Text is replaced and latched while holding the value lock, so this does not interleave
        // with other code holding the same mutex. The label update runs after the guard's scope
        // ends.
        std::lock_guard<std::mutex> guard(ValueLock());
        Text = EmptyText();
        LatchDisplay();
    }
    UpdateDisplay();
}

void TNKRemoteLabel::ArrangeControls()
{
    if (!TextLabel)
        return;     // resize during construction, before the label exists
    const int fw = FrameWidth;
    // std::max clamps each size to zero when the element is smaller than twice the frame. For
    // example, width 10 with frame 6 gives 0 instead of -2.
    TextLabel->setGeometry(fw, fw, std::max(0, width() - 2 * fw), std::max(0, height() - 2 * fw));
}

// QFont carries no colour, so the colour is kept in FontColor and merged back when reading.
TNKFont TNKRemoteLabel::GetFont() const { return FontToNK(TextLabel->font(), FontColor); }

void TNKRemoteLabel::SetFont(const TNKFont &font)
{
    // FontColor is stored first so that GetFont reports the same colour that was applied.
    FontColor = font.Color;
    ApplyTextFont(TextLabel, FontFromNK(font), FontColor);
}
