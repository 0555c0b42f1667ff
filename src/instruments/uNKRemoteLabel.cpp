#include "uNKRemoteLabel.h"

#include "uInstruments.h"
#include "uResStrings.h"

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
    FileSet = RegisteredSection(SectionName);

    Text = EmptyText();
    ShownText = Text;

    TextLabel = new QLabel(Text, this);
    TextLabel->setAlignment(Qt::AlignCenter);
    TextLabel->setWordWrap(true);
    QFont font = TextLabel->font();
    font.setPointSize(DefaultFontSize);
    TextLabel->setFont(font);

    resize(200, 50);
    ArrangeControls();
}

QString TNKRemoteLabel::EmptyText() { return ResStr("unkremotelabel.sleer", "leer"); }

void TNKRemoteLabel::RegisterFileSection()
{
    using T = TNKRemoteLabel;
    TFLBuilder<T>::Register(QString::fromLatin1(SectionName),
                            [] { return TNKElement::CreateOnSheet<T>(); })
        .String(QStringLiteral("denom"), &T::GetDenom, &T::SetDenom)
        .String(QStringLiteral("source"), &T::GetSource, &T::SetSource)
        .IntXY(QStringLiteral("position"), &T::PosX, &T::SetPosX, &T::PosY, &T::SetPosY)
        .IntXY(QStringLiteral("size"), &T::SizeW, &T::SetSizeW, &T::SizeH, &T::SetSizeH)
        .Font(QStringLiteral("font"), &T::GetFont, &T::SetFont)
        .Color(QStringLiteral("bckGndColor"), &T::GetBackgroundColor, &T::SetBackgroundColor)
        .Color(QStringLiteral("frameColor"), &T::GetFrameColor, &T::SetFrameColor)
        .Integer(
            QStringLiteral("framewidth"), [](const T &t) { return t.FrameWidth; },
            &T::SetFrameWidth);
}

void TNKRemoteLabel::UpdateDisplay()
{
    if (!ShownIsNumeric)
        TextLabel->setText(ShownText);
}

void TNKRemoteLabel::ResetValue()
{
    {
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
    TextLabel->setGeometry(fw, fw, std::max(0, width() - 2 * fw), std::max(0, height() - 2 * fw));
}

TNKFont TNKRemoteLabel::GetFont() const { return FontToNK(TextLabel->font(), FontColor); }

void TNKRemoteLabel::SetFont(const TNKFont &font)
{
    FontColor = font.Color;
    ApplyTextFont(TextLabel, FontFromNK(font), FontColor);
}
