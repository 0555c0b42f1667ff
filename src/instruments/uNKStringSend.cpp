/*
 * Text-send element: an edit field on a solid frame shape, a square send button at its right and
 * an optional caption line above. Send runs from the button's clicked signal or from Return/Enter
 * caught in eventFilter. It passes the edit text unchanged to SendOutputFrame as an 'S' frame,
 * then starts the send animation for the returned kind. UpdateCaption rebuilds the caption from
 * the name and output channel, sets CaptionHeight and calls ArrangeControls, which lays out every
 * control from that height and the frame width. DeclareSettings serves both the file section and
 * the property listing.
 */
#include "uNKStringSend.h"

#include "uGlyphButton.h"
#include "uInstruments.h"
#include "uPropertyRows.h"
#include "uResStrings.h"
#include "uSettingsDecl.h"
#include "uQtColor.h"
#include "uSendAnim.h"
#include "uShape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {
// Used for both pen and brush, so the shape is a solid block. The edit field sits one pixel inside
// it, which leaves a one-pixel border.
constexpr int EditFrameColor = 0x707070;
} // namespace

TNKStringSend::TNKStringSend(TElementHome *home) : TNKElement(home)
{
    TypeCode = 6;
    TypeName = QStringLiteral("NKStringSend");
    Mode = 3;
    InDisplayList = false;
    FileSet = RegisteredSection(SectionName);

    // EditFrame is created before EditField, so as an earlier sibling it is painted below the
    // field.
    EditFrame = new TShape(this);
    EditFrame->SetBrushColor(EditFrameColor);
    EditFrame->SetPenColor(EditFrameColor);
    EditField = new QLineEdit(this);
    // The edit frame behind the field draws its border.
    EditField->setFrame(false);
    // The element watches the field's key presses so that Enter can send.
    EditField->installEventFilter(this);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The caption stays hidden until UpdateCaption finds the name or output flag set.
    CaptionLabel->hide();
    SendButton = new TGlyphButton(this);
    // The kind returned by Send is not used here.
    connect(SendButton, &TGlyphButton::clicked, this, [this] { Send(); });

    resize(200, 50);
    ArrangeControls();
}

void TNKStringSend::RegisterFileSection()
{
    TSettingsDecl<TNKStringSend>::RegisterSection(
        SectionName, [] { return TNKElement::CreateOnSheet<TNKStringSend>(); },
        &TNKStringSend::DeclareSettings);
}

void TNKStringSend::InitListing()
{
    TSettingsDecl<TNKStringSend>::BuildListing(PropertyListing, &TNKStringSend::DeclareSettings);
}

void TNKStringSend::DeclareSettings(TSettingsDecl<TNKStringSend> &d)
{
    using T = TNKStringSend;
    const auto denom = d.String("denom", &T::GetDenom, &T::SetDenom);
    const auto source = d.String("source", &T::GetSource, &T::SetSource);
    // These setters call UpdateCaption, so loading the flags from a file re-lays out the controls.
    const auto showName = d.Bool("showName", &T::GetShowName, &T::SetShowName);
    const auto showSource = d.Bool("showSource", &T::GetShowSource, &T::SetShowSource);
    const auto position = d.IntXY("position", &T::PosX, &T::SetPosX, &T::PosY, &T::SetPosY);
    const auto size = d.IntXY("size", &T::SizeW, &T::SetSizeW, &T::SizeH, &T::SetSizeH);
    const auto font = d.Font("font", &T::GetFont, &T::SetFont);
    const auto back = d.Color("bckGndColor", &T::GetBackgroundColor, &T::SetBackgroundColor);
    const auto editColor = d.Color("editBackColor", &T::GetEditColor, &T::SetEditColor);
    const auto frame = d.Color("frameColor", &T::GetFrameColor, &T::SetFrameColor);
    const auto frameWidth = d.Integer(
        "framewidth", [](const T &t) { return t.FrameWidth; }, &T::SetFrameWidth);
    // The edit text is stored in the file, but its handle is not kept, so it gets no row in the
    // listing.
    d.String("edittext", &T::GetEditText, &T::SetEditText);

    d.Listing([&] {
        TEEETitel::Add(ResStr("unkstringsend.sstrotitel", "Zeichenausgabe"));
        TEEELinie::Add();
        TEEEZeichenUAuswahl::Add(EECaption::Name(), EECaption::Show(), denom, showName);
        TEEEAusgangUAuswahl::Add(source, showSource);
        TEEELinie::Add();
        AddBoundsRows(position, size);
        TEEELinie::Add();
        TEEEFont::Add(EECaption::Font(), font);
        TEEEFarbe::Add(EECaption::BackColor(), back);
        TEEEFarbe::Add(ResStr("unkstringsend.sstrocoltextback", "Farbe Schriftfeld"), editColor);
        TEEEFarbe::Add(EECaption::FrameColor(), frame);
        TEEEIntFeld::Add(EECaption::FrameWidth(), frameWidth);
        TEEELinie::Add();
        TEEEBeschreibung::Add(
            120, ResStr("unkstringsend.sstrodescr",
                        "Sendet den eingegebenen Text unverändert als S-Telegramm an den "
                        "Ausgangskanal, sobald die Schaltfläche oder die Eingabetaste gedrückt "
                        "wird."));
        TEEELinie::Add();
    });
}

int TNKStringSend::Send()
{
    // Sent unchanged, ';' and '#' included: the receiver takes everything up to the last ';'.
    const int kind = SendOutputFrame(*this, 'S', EditField->text());
    // The animation starts for every attempt with the kind SendOutputFrame returned, not only for
    // successful sends.
    TAnim::Create(this, kind);
    return kind;
}

bool TNKStringSend::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the edit field are handled. Both main Return and keypad Enter send, and
    // returning true keeps the key away from the field. Every other event goes to the base filter.
    if (watched == EditField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Send();
            return true;
        }
    }
    return TNKElement::eventFilter(watched, event);
}

void TNKStringSend::UpdateCaption()
{
    QString caption;
    // With name "Pump" and source "#3" both shown, the caption is "Pump => #3". Name alone gives
    // "Pump " with a trailing space, and source alone gives "=> #3".
    if (ShowName && !Denom.isEmpty())
        caption = Denom + u' ';
    if (ShowSource && !Source.isEmpty())
        caption += QStringLiteral("=> ") + Source;
    CaptionLabel->setText(caption);
    // The reserved height depends on the flags, not on the text, so a shown but empty name still
    // reserves a line. "Qg" measures the height including ascender and descender.
    if (ShowName || ShowSource) {
        CaptionHeight = CaptionLabel->fontMetrics().size(Qt::TextSingleLine, QStringLiteral("Qg")).height();
        CaptionLabel->show();
    } else {
        CaptionHeight = 0;
        CaptionLabel->hide();
    }
    ArrangeControls();
}

void TNKStringSend::ArrangeControls()
{
    if (!SendButton)
        return;     // resize during construction, before the controls exist
    const int fw = FrameWidth;
    const int w = width();
    const int h = height();
    // With a caption, the frame starts below it plus a gap of 5 pixels. For example, fw 2,
    // CaptionHeight 16 and height 50 give frameTop 23 and frameHeight 50-2-23 = 25.
    const int frameTop = CaptionHeight < 1 ? fw : fw + CaptionHeight + 5;
    const int frameWidth = std::max(0, w - 2 * fw);
    const int frameHeight = std::max(0, h - fw - frameTop);

    EditFrame->setGeometry(fw, frameTop, frameWidth, frameHeight);
    CaptionLabel->setGeometry(fw + 6, fw + 3, std::max(0, w - 2 * fw - 6), CaptionHeight);
    // The button takes a square as tall as the frame at the right. With width 200, fw 2 and
    // frameHeight 25, frameWidth is 196 and fieldWidth is 196-25-1 = 170. The button is placed at
    // x 172, y 22 with size 27, reaching one pixel past the frame at the top, bottom and right.
    const int fieldWidth = std::max(0, frameWidth - frameHeight - 1);
    EditField->setGeometry(fw + 1, frameTop + 1, fieldWidth, std::max(0, frameHeight - 2));
    SendButton->setGeometry(fieldWidth + fw, frameTop - 1, frameHeight + 2, frameHeight + 2);
}

void TNKStringSend::SetShowName(bool show)
{
    ShowName = show;
    UpdateCaption();
}

void TNKStringSend::SetShowSource(bool show)
{
    ShowSource = show;
    UpdateCaption();
}

QString TNKStringSend::GetEditText() const { return EditField->text(); }

void TNKStringSend::SetEditText(const QString &text) { EditField->setText(text); }

void TNKStringSend::SetEditColor(int color)
{
    EditColor = color;
    QPalette palette = EditField->palette();
    // clDefault takes the application palette's Base colour for the field, so switching back to
    // default restores the toolkit's look. Any other value is converted with ToQColor.
    palette.setColor(QPalette::Base, color == clDefault
                                         ? QApplication::palette(EditField).color(QPalette::Base)
                                         : ToQColor(color));
    EditField->setPalette(palette);
}

TNKFont TNKStringSend::GetFont() const { return FontToNK(EditField->font(), FontColor); }

void TNKStringSend::SetFont(const TNKFont &font)
{
    // QFont carries no colour, so FontColor keeps it for GetFont to merge back.
    FontColor = font.Color;
    ApplyTextFont(EditField, FontFromNK(font), FontColor);
}
