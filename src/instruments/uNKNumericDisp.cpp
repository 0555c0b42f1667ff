#include "uNKNumericDisp.h"

#include "uInstruments.h"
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
    FileSet = RegisteredSection(SectionName);

    QFont font = this->font();
    font.setPointSize(DefaultFontSize);
    auto makeLabel = [this, &font](Qt::Alignment align) {
        auto *label = new QLabel(this);
        label->setAlignment(align | Qt::AlignVCenter);
        label->setFont(font);
        return label;
    };
    NameLabel = makeLabel(Qt::AlignLeft);
    ValueLabel = makeLabel(Qt::AlignRight);
    UnitLabel = makeLabel(Qt::AlignLeft);
    UnitLabel->hide();
    // What a fresh display shows before the first value: zero with the default two decimals.
    ValueLabel->setText(FormatDecimals(QStringLiteral("0"), Decimals, true));

    resize(200, 50);
    ArrangeControls();
}

void TNKNumericDisp::RegisterFileSection()
{
    using T = TNKNumericDisp;
    TFLBuilder<T>::Register(QString::fromLatin1(SectionName),
                            [] { return TNKElement::CreateOnSheet<T>(); })
        .String(QStringLiteral("denom"), &T::GetDenom, &T::SetDenom)
        .String(QStringLiteral("source"), &T::GetSource, &T::SetSource)
        .String(QStringLiteral("unit"), &T::GetUnit, &T::SetUnit)
        .IntXY(QStringLiteral("position"), &T::PosX, &T::SetPosX, &T::PosY, &T::SetPosY)
        .IntXY(QStringLiteral("size"), &T::SizeW, &T::SetSizeW, &T::SizeH, &T::SetSizeH)
        .Bool(QStringLiteral("showName"), &T::GetShowName, &T::SetShowName)
        .Bool(QStringLiteral("showSource"), &T::GetShowSource, &T::SetShowSource)
        .Bool(QStringLiteral("showUnit"), &T::GetShowUnit, &T::SetShowUnit)
        .Integer(QStringLiteral("decimal"), &T::GetDecimals, &T::SetDecimals)
        .Bool(QStringLiteral("fixedDecimal"), &T::GetFixedDecimal, &T::SetFixedDecimal)
        .Font(QStringLiteral("font"), &T::GetFont, &T::SetFont)
        .Color(QStringLiteral("bckGndColor"), &T::GetBackgroundColor, &T::SetBackgroundColor)
        .Color(QStringLiteral("frameColor"), &T::GetFrameColor, &T::SetFrameColor)
        .Integer(
            QStringLiteral("framewidth"), [](const T &t) { return t.FrameWidth; },
            &T::SetFrameWidth);
}

void TNKNumericDisp::UpdateDisplay()
{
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
        std::lock_guard<std::mutex> guard(ValueLock());
        Value = 0;
        LatchDisplay();
    }
    UpdateDisplay();
}

void TNKNumericDisp::UpdateCaption()
{
    QString caption;
    if (ShowName && !Denom.isEmpty())
        caption = Denom + u'=';
    if (ShowSource && !Source.isEmpty())
        caption += Source + u'=';
    NameLabel->setText(caption);
    ArrangeControls();
}

void TNKNumericDisp::ArrangeControls()
{
    if (!NameLabel)
        return;     // resize during construction, before the labels exist
    const int fw = FrameWidth;
    const int h = std::max(0, height() - 2 * fw);
    const int b = NameLabel->fontMetrics().horizontalAdvance(NameLabel->text());
    NameLabel->setGeometry(fw + 3, fw, b, h);
    ValueLabel->setGeometry(b + fw - 3, fw, std::max(0, width() - 2 * fw - b), h);
}

void TNKNumericDisp::SetDecimals(int decimals)
{
    Decimals = std::clamp(decimals, 0, MaxDecimals);
    // The current value is shown again in the new format, even if a text arrived last.
    {
        std::lock_guard<std::mutex> guard(ValueLock());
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

TNKFont TNKNumericDisp::GetFont() const { return FontToNK(ValueLabel->font(), FontColor); }

void TNKNumericDisp::SetFont(const TNKFont &font)
{
    FontColor = font.Color;
    const QFont f = FontFromNK(font);
    for (QLabel *label : {NameLabel, ValueLabel, UnitLabel})
        ApplyTextFont(label, f, FontColor);
    ArrangeControls();
}
