/*
 * Implements every kind of property row: each row pairs fixed-position widgets with TEEAccess
 * accessors, whose Get fills the widgets in Load and whose Set writes edited values back to the
 * target in Store. Each static Add gets a row through TPropertyEditor::TakeRow and binds accessors
 * only when the row was just created. Captions are applied again on every call, so the same
 * building code serves both the first build and a re-captioning pass. Check boxes and combo boxes
 * call the base row's StoreValue as soon as they change, and edits are handed to WatchEdit. Arrow
 * buttons and swatches open TDialogs dialogs and write the result straight to
 * TPropertyEditor::Target(), calling PublishTag before the dialog and again before the write.
 */
#include "uPropertyRows.h"

#include "uColorText.h"
#include "uDialogs.h"
#include "uNKControls.h"
#include "uNumberText.h"
#include "uPropertyForm.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uRibbonButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {
// Caps the captions of the number, colour, font and file kinds: a 40-character caption shows its
// first 32. The text, check-box, choice and sub-listing kinds set their captions uncut.
constexpr int CaptionLimit = 32;

// Forwards to TPropertyEditor::TakeRow. fresh comes back true when a new row was created and false
// when an existing row is reused. Every Add below binds accessors only when fresh, so a
// re-captioning pass keeps the original bindings and drops the accessors passed on that pass.
template <class R> R *TakeRowOf(bool &fresh)
{
    return TPropertyEditor::TakeRow<R>(fresh);
}

// Looked up through ResStr with a German fallback on every Add, so a re-captioning pass picks up
// the current language.
QString SeeInput()
{
    return ResStr("upropertyeditor.seeinput", "Eingang");
}
QString SeeOutput()
{
    return ResStr("upropertyeditor.seeoutput", "Ausgang");
}
QString SeeShow()
{
    return ResStr("upropertyeditor.seeshow", "Zeigen");
}

// Widgets use absolute geometry inside the 380-pixel row with no layout manager, so a position
// changed in one kind has to be matched by hand in the kinds that line up with it.
QLabel *MakeLabel(QWidget *row, int x, int y, int w, int h)
{
    auto *label = new QLabel(row);
    label->setGeometry(x, y, w, h);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The caption label of most kinds.
QLabel *MakeCaption(QWidget *row)
{
    // The caption spans x 10..140, which is why the first input widget of most kinds starts at x
    // 140.
    return MakeLabel(row, 10, 10, 130, 20);
}

QLineEdit *MakeEdit(QWidget *row, int x, int y, int w, int h)
{
    auto *edit = new QLineEdit(row);
    edit->setGeometry(x, y, w, h);
    return edit;
}

// The 28-pixel button spans x 332..360, ending where the edits end. The picture offset of 2
// centres the 24-pixel arrow image inside it.
TRibbonButton *MakeArrow(QWidget *row)
{
    auto *button = new TRibbonButton(row);
    button->setGeometry(332, 7, 28, 28);
    button->SetPicture(ArrowPicture(true));
    button->PicLeft = 2;
    button->PicTop = 2;
    return button;
}

// The toolkit's own colour (clDefault) shows as the colour an edit field has by default.
void SetSwatch(TEESwatch *swatch, int color)
{
    // The base colour is read from the swatch's own palette on each call. Any other value is shown
    // unchanged.
    swatch->SetBrushColor(color == clDefault ? FromQColor(swatch->palette().color(QPalette::Base))
                                             : color);
}

QWidget *DialogParent()
{
    // Every dialog of the rows is parented to the property form, which is a window of its own when
    // it has no host.
    return TPropertyForm::Instance();
}
} // namespace

QImage ArrowPicture(bool right)
{
    // Hard edges only: an antialiased rim would blend into the transparent colour.
    QImage image(24, 24, QImage::Format_RGB32);
    // The fill is the ribbon button's transparent colour, so everything outside the arrow polygon
    // vanishes on the button.
    image.fill(ToQColor(0xC0C0C0));
    QPainter p(&image);
    const QColor ink = ToQColor(0x8A5A2E); // dark blue
    // With no pen only the fill is drawn. The painter's default leaves antialiasing off, which
    // keeps the edges hard.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPolygon head;
    // Seven points trace the shaft and head. The right arrow's shaft spans x 4..12 at y 9..15 and
    // its head runs to the tip at (20,12). The left arrow uses 23 - x for every point, putting its
    // tip at (3,12).
    if (right)
        head << QPoint(12, 4) << QPoint(20, 12) << QPoint(12, 20) << QPoint(12, 15) << QPoint(4, 15)
             << QPoint(4, 9) << QPoint(12, 9);
    else
        head << QPoint(11, 4) << QPoint(3, 12) << QPoint(11, 20) << QPoint(11, 15) << QPoint(19, 15)
             << QPoint(19, 9) << QPoint(11, 9);
    p.drawPolygon(head);
    return image;
}

TEESwatch::TEESwatch(QWidget *parent) : TShape(parent)
{
    // Placeholder colours, shown until a Load sets the real value.
    SetBrushColor(StartFill);
    SetPenColor(StartFrame);
    setCursor(Qt::PointingHandCursor);
}

void TEESwatch::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first. clicked fires only for a left button released inside the
    // swatch, so dragging off before releasing cancels the click.
    TShape::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---------------------------------------------------------------------------------------------
// Number texts

template <> struct TEENumberText<int> {
    static QString Text(int v) { return QString::number(v); }
    // A false result means the text did not parse; callers then skip the setter and leave the
    // target unchanged.
    static bool Read(const QString &text, int &v) { return StrToIntCheck(QStringView(text), v); }
};
template <> struct TEENumberText<double> {
    static QString Text(double v) { return FloatToStr(v); }
    static bool Read(const QString &text, double &v)
    {
        // The returned flag is what the number kinds test before writing; the value is only
        // meaningful when it is true.
        return StrToFloatCheck(QStringView(text), v);
    }
};

// ---------------------------------------------------------------------------------------------
// Titles and lines

TEEETitel::TEEETitel() : Label(MakeLabel(this, 10, 10, 200, 20))
{
    // The label belongs to the row, so only its font turns bold. TEEESubTitel resets the weight on
    // this same label.
    QFont bold = Label->font();
    bold.setBold(true);
    Label->setFont(bold);
}

TEEETitel *TEEETitel::Add(const QString &caption)
{
    bool fresh;
    auto *row = TakeRowOf<TEEETitel>(fresh);
    // Titles carry no accessors, so every pass only sets the caption.
    row->Label->setText(caption.left(MaxCaption));
    return row;
}

TEEEIndexTitel *TEEEIndexTitel::Add(const QString &caption)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEIndexTitel>(fresh);
    // The full caption is kept so Load can cut it and append the tag number anew each time the
    // listing loads.
    row->Caption = caption;
    row->Label->setText(caption.left(MaxCaption));
    return row;
}

void TEEEIndexTitel::Load(const TFLObject &)
{
    // Example: Caption "Kanal " with FLCurrentTag() 3 shows "Kanal 3". The cut to MaxCaption
    // happens before the number is appended, so the number itself is never cut off.
    Label->setText(Caption.left(MaxCaption) + QString::number(FLCurrentTag()));
}

TEEESubTitel::TEEESubTitel()
{
    // Runs after TEEETitel's constructor has made the label bold, and undoes that.
    QFont normal = Label->font();
    normal.setBold(false);
    Label->setFont(normal);
}

TEEESubTitel *TEEESubTitel::Add(const QString &caption)
{
    bool fresh;
    auto *row = TakeRowOf<TEEESubTitel>(fresh);
    row->Label->setText(caption.left(MaxCaption));
    return row;
}

TEEELinie::TEEELinie()
{
    // One pixel high; paintEvent draws the line across x 10..360, matching the right edge of the
    // edits.
    SetRowHeight(1);
}

TEEELinie *TEEELinie::Add()
{
    bool fresh;
    return TakeRowOf<TEEELinie>(fresh);
}

void TEEELinie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(10, 0, 350, 1, ToQColor(LineColor));
}

// ---------------------------------------------------------------------------------------------
// Texts

TEEEZeichenfeld::TEEEZeichenfeld()
    : CaptionLabel(MakeCaption(this)), Edit(MakeEdit(this, 140, 7, 220, 20))
{
    // Store writes the whole text as it stands; this kind does no validation.
    WatchEdit(Edit);
}

TEEEZeichenfeld *TEEEZeichenfeld::Add(const QString &caption, TEEAccess<QString> text)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEZeichenfeld>(fresh);
    // On a reused row the passed accessor is discarded and the first binding stays.
    if (fresh)
        row->FText = std::move(text);
    row->CaptionLabel->setText(caption);
    return row;
}

void TEEEZeichenfeld::Load(const TFLObject &target)
{
    // Without a getter the edit keeps whatever text it last showed.
    if (FText.Get)
        Edit->setText(FText.Get(target));
}

void TEEEZeichenfeld::Store(TFLObject &target, QObject *)
{
    if (FText.Set)
        FText.Set(target, Edit->text());
}

TEEEEingang::TEEEEingang() : Sign(MakeLabel(this, 128, 10, 12, 20))
{
    // The sign sits at x 128..140, just left of the edit. SetRowColor gives the row the input
    // background.
    Sign->setText(QStringLiteral("="));
    SetRowColor(InputColor);
}

TEEEEingang *TEEEEingang::Add(TEEAccess<QString> text)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEEingang>(fresh);
    if (fresh)
        row->FText = std::move(text);
    // The caption is always the localized input text; callers pass no caption for this kind.
    row->CaptionLabel->setText(SeeInput());
    return row;
}

TEEEAusgang::TEEEAusgang()
{
    // "=>" is wider than "=", so the sign moves to x 118..138 and the caption shrinks to 108
    // pixels (x 10..118) to make room.
    Sign->setText(QStringLiteral("=>"));
    Sign->setGeometry(118, 10, 20, 20);
    CaptionLabel->resize(108, 20);
    SetRowColor(OutputColor);
}

TEEEAusgang *TEEEAusgang::Add(TEEAccess<QString> text)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEAusgang>(fresh);
    if (fresh)
        row->FText = std::move(text);
    row->CaptionLabel->setText(SeeOutput());
    return row;
}

TEEEZeichenUAuswahl::TEEEZeichenUAuswahl()
    : CaptionLabel(MakeCaption(this)), Edit(MakeEdit(this, 140, 7, 150, 20)),
      Box(new QCheckBox(this))
{
    Box->setGeometry(300, 9, 60, 20);
    WatchEdit(Edit);
    // A click stores at once rather than waiting for the edit to finish.
    connect(Box, &QCheckBox::clicked, this, [this] { StoreValue(Box); });
}

void TEEEZeichenUAuswahl::Bind(TEEAccess<QString> text, TEEAccess<bool> flag)
{
    // Shared by this kind's Add and the Add of both subclasses, which bind the same two accessors.
    FText = std::move(text);
    FFlag = std::move(flag);
}

TEEEZeichenUAuswahl *TEEEZeichenUAuswahl::Add(const QString &caption, const QString &boxCaption,
                                              TEEAccess<QString> text, TEEAccess<bool> flag)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEZeichenUAuswahl>(fresh);
    if (fresh)
        row->Bind(std::move(text), std::move(flag));
    row->CaptionLabel->setText(caption);
    row->Box->setText(boxCaption);
    return row;
}

void TEEEZeichenUAuswahl::Load(const TFLObject &target)
{
    if (FText.Get)
        Edit->setText(FText.Get(target));
    if (FFlag.Get)
        Box->setChecked(FFlag.Get(target));
}

// Clicking the box therefore also writes the edit's current text, whatever it holds.
void TEEEZeichenUAuswahl::Store(TFLObject &target, QObject *)
{
    // Both values, whichever widget finished.
    if (FText.Set)
        FText.Set(target, Edit->text());
    if (FFlag.Set)
        FFlag.Set(target, Box->isChecked());
}

// Same sign and colour as TEEEEingang, rebuilt here because this kind derives from the check-box
// row instead.
TEEEEingangUAuswahl::TEEEEingangUAuswahl() : Sign(MakeLabel(this, 128, 10, 12, 20))
{
    Sign->setText(QStringLiteral("="));
    SetRowColor(TEEEEingang::InputColor);
}

TEEEEingangUAuswahl *TEEEEingangUAuswahl::Add(TEEAccess<QString> text, TEEAccess<bool> flag)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEEingangUAuswahl>(fresh);
    if (fresh)
        row->Bind(std::move(text), std::move(flag));
    row->CaptionLabel->setText(SeeInput());
    row->Box->setText(SeeShow());
    return row;
}

// The sign is created at its final place, unlike TEEEAusgang, which moves the one it inherits.
TEEEAusgangUAuswahl::TEEEAusgangUAuswahl() : Sign(MakeLabel(this, 118, 10, 20, 20))
{
    Sign->setText(QStringLiteral("=>"));
    CaptionLabel->resize(108, 20);
    SetRowColor(TEEEAusgang::OutputColor);
}

TEEEAusgangUAuswahl *TEEEAusgangUAuswahl::Add(TEEAccess<QString> text, TEEAccess<bool> flag)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEAusgangUAuswahl>(fresh);
    if (fresh)
        row->Bind(std::move(text), std::move(flag));
    row->CaptionLabel->setText(SeeOutput());
    row->Box->setText(SeeShow());
    return row;
}

// ---------------------------------------------------------------------------------------------
// Numbers

template <class V>
TEEENumberPair<V>::TEEENumberPair()
    : CaptionLabel(MakeCaption(this)), Label1(MakeLabel(this, 145, 10, 50, 20)),
      Edit1(MakeEdit(this, 195, 7, 50, 20)), Label2(MakeLabel(this, 260, 10, 50, 20)),
      Edit2(MakeEdit(this, 310, 7, 50, 20))
{
    // Both edits lead to the same Store, which tells them apart by sender.
    WatchEdit(Edit1);
    WatchEdit(Edit2);
}

template <class V>
void TEEENumberPair<V>::Init(const QString &caption, const QString &label1, const QString &label2)
{
    CaptionLabel->setText(caption.left(CaptionLimit));
    // Field labels are cut to MaxFieldLabel (10) characters because each has a 50-pixel slot.
    Label1->setText(label1.left(MaxFieldLabel));
    Label2->setText(label2.left(MaxFieldLabel));
}

template <class V> void TEEENumberPair<V>::Load(const TFLObject &target)
{
    if (F1.Get)
        Edit1->setText(TEENumberText<V>::Text(F1.Get(target)));
    if (F2.Get)
        Edit2->setText(TEENumberText<V>::Text(F2.Get(target)));
}

template <class V> void TEEENumberPair<V>::Store(TFLObject &target, QObject *sender)
{
    // Only the edit that finished: the other one may hold a half-typed number.
    QLineEdit *edit = sender == Edit2 ? Edit2 : Edit1;
    // Any sender other than Edit2, null included, counts as Edit1.
    const TEEAccess<V> &access = edit == Edit1 ? F1 : F2;
    // Zero-initialised and used only when Read succeeds.
    V value{};
    if (TEENumberText<V>::Read(edit->text(), value) && access.Set)
        access.Set(target, value);
    // Real pairs reload, so an unparsable entry in the finished edit reverts to the stored number.
    // Int pairs leave it as typed.
    if (FReload)
        Load(target);
}

// The template bodies exist only in this file, so every V a subclass uses must be instantiated
// here.
template class TEEENumberPair<int>;
template class TEEENumberPair<double>;

TEEEIntPaar *TEEEIntPaar::Add(const QString &caption, const QString &label1, const QString &label2,
                              TEEAccess<int> first, TEEAccess<int> second)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEIntPaar>(fresh);
    // Both accessors are bound only on the first pass.
    if (fresh) {
        row->F1 = std::move(first);
        row->F2 = std::move(second);
    }
    row->Init(caption, label1, label2);
    return row;
}

TEEERealPaar *TEEERealPaar::Add(const QString &caption, const QString &label1,
                                const QString &label2, TEEAccess<double> first,
                                TEEAccess<double> second)
{
    bool fresh;
    auto *row = TakeRowOf<TEEERealPaar>(fresh);
    if (fresh) {
        row->F1 = std::move(first);
        row->F2 = std::move(second);
    }
    row->Init(caption, label1, label2);
    return row;
}

template <class V>
TEEENumberField<V>::TEEENumberField()
    : CaptionLabel(MakeCaption(this)), Edit(MakeEdit(this, 140, 7, 90, 20))
{
    WatchEdit(Edit);
}

template <class V> void TEEENumberField<V>::Load(const TFLObject &target)
{
    if (FValue.Get)
        Edit->setText(TEENumberText<V>::Text(FValue.Get(target)));
}

template <class V> void TEEENumberField<V>::Store(TFLObject &target, QObject *)
{
    V value{};
    if (!TEENumberText<V>::Read(Edit->text(), value))
        return; // the typed text stays for the user to correct
    // Load runs even without a setter, putting the target's current value back over the typed
    // text.
    if (FValue.Set)
        FValue.Set(target, value);
    Load(target); // as the target stored it (setters may clamp)
}

// Explicit instantiations for the int and real field kinds.
template class TEEENumberField<int>;
template class TEEENumberField<double>;

TEEEIntFeld *TEEEIntFeld::Add(const QString &caption, TEEAccess<int> value)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEIntFeld>(fresh);
    if (fresh)
        row->FValue = std::move(value);
    row->CaptionLabel->setText(caption.left(CaptionLimit));
    return row;
}

TEEERealFeld *TEEERealFeld::Add(const QString &caption, TEEAccess<double> value)
{
    bool fresh;
    auto *row = TakeRowOf<TEEERealFeld>(fresh);
    if (fresh)
        row->FValue = std::move(value);
    row->CaptionLabel->setText(caption.left(CaptionLimit));
    return row;
}

template <class V>
TEEENumberDouble<V>::TEEENumberDouble()
    : Caption1(MakeCaption(this)), Edit1(MakeEdit(this, 140, 7, 50, 20)),
      Caption2(MakeLabel(this, 200, 10, 108, 20)), Edit2(MakeEdit(this, 310, 7, 50, 20))
{
    WatchEdit(Edit1);
    WatchEdit(Edit2);
}

template <class V> void TEEENumberDouble<V>::Init(const QString &caption1, const QString &caption2)
{
    Caption1->setText(caption1.left(CaptionLimit));
    Caption2->setText(caption2.left(CaptionLimit));
}

template <class V> void TEEENumberDouble<V>::Load(const TFLObject &target)
{
    if (F1.Get)
        Edit1->setText(TEENumberText<V>::Text(F1.Get(target)));
    if (F2.Get)
        Edit2->setText(TEENumberText<V>::Text(F2.Get(target)));
}

template <class V> void TEEENumberDouble<V>::Store(TFLObject &target, QObject *)
{
    V value{};
    // Each edit is parsed on its own. With Edit1 "5" and Edit2 "x", only F1 is written, Edit2
    // keeps "x", and no reload follows.
    if (TEENumberText<V>::Read(Edit1->text(), value) && F1.Set)
        F1.Set(target, value);
    if (TEENumberText<V>::Read(Edit2->text(), value) && F2.Set)
        F2.Set(target, value);
}

// Explicit instantiations for the int and real double kinds.
template class TEEENumberDouble<int>;
template class TEEENumberDouble<double>;

TEEEIntDoppel *TEEEIntDoppel::Add(const QString &caption1, const QString &caption2,
                                  TEEAccess<int> first, TEEAccess<int> second)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEIntDoppel>(fresh);
    if (fresh) {
        row->F1 = std::move(first);
        row->F2 = std::move(second);
    }
    row->Init(caption1, caption2);
    return row;
}

TEEERealDoppel *TEEERealDoppel::Add(const QString &caption1, const QString &caption2,
                                    TEEAccess<double> first, TEEAccess<double> second)
{
    bool fresh;
    auto *row = TakeRowOf<TEEERealDoppel>(fresh);
    if (fresh) {
        row->F1 = std::move(first);
        row->F2 = std::move(second);
    }
    row->Init(caption1, caption2);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Colours and fonts

TEEEFarbe::TEEEFarbe()
    : CaptionLabel(MakeCaption(this)), Edit(MakeEdit(this, 140, 7, 90, 20)),
      Swatch(new TEESwatch(this)), Button(MakeArrow(this))
{
    // The swatch fills x 235..327 between edit and arrow. Swatch and arrow open the same colour
    // dialog.
    Swatch->setGeometry(235, 7, 92, 28);
    WatchEdit(Edit);
    connect(Swatch, &TEESwatch::clicked, this, [this] { ChooseColor(); });
    connect(Button, &TRibbonButton::clicked, this, [this] { ChooseColor(); });
}

TEEEFarbe *TEEEFarbe::Add(const QString &caption, TEEAccess<int> color)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEFarbe>(fresh);
    if (fresh)
        row->FColor = std::move(color);
    row->CaptionLabel->setText(caption.left(CaptionLimit));
    return row;
}

void TEEEFarbe::Load(const TFLObject &target)
{
    if (!FColor.Get)
        return;
    const int color = FColor.Get(target);
    Edit->setText(ColorToText(color));
    SetSwatch(Swatch, color);
}

void TEEEFarbe::Store(TFLObject &target, QObject *)
{
    int32_t color = 0;
    // A text TextToColor rejects is neither written nor shown on the swatch; the edit keeps the
    // typed text.
    if (!TextToColor(QStringView(Edit->text()), color))
        return;
    SetSwatch(Swatch, color);
    if (FColor.Set)
        FColor.Set(target, color);
}

void TEEEFarbe::ChooseColor()
{
    PublishTag();
    // The dialog starts from the swatch's colour; a negative result means it was cancelled.
    const int color = TDialogs::Instance().ColorDialog(DialogParent(), Swatch->BrushColor());
    // The target is fetched after the dialog returns. A cancel or a null target leaves the row and
    // the target untouched.
    TFLObject *target = TPropertyEditor::Target();
    if (color < 0 || !target)
        return;
    // The swatch and edit are updated first, then the tag is published again and the setter runs.
    SetSwatch(Swatch, color);
    Edit->setText(ColorToText(color));
    PublishTag();
    if (FColor.Set)
        FColor.Set(*target, color);
}

TEEEFont::TEEEFont()
    : CaptionLabel(MakeCaption(this)), NameEdit(MakeEdit(this, 140, 7, 90, 20)),
      SizeEdit(MakeEdit(this, 235, 7, 35, 20)), Swatch(new TEESwatch(this)), Button(MakeArrow(this))
{
    // The swatch is narrower here (x 275..327) to make room for the size edit at x 235..270. The
    // swatch opens the colour dialog and the arrow the font dialog.
    Swatch->setGeometry(275, 7, 52, 28);
    WatchEdit(NameEdit);
    WatchEdit(SizeEdit);
    connect(Swatch, &TEESwatch::clicked, this, [this] { ChooseColor(); });
    connect(Button, &TRibbonButton::clicked, this, [this] { ChooseFont(); });
}

TEEEFont *TEEEFont::Add(const QString &caption, TEEAccess<TNKFont> font)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEFont>(fresh);
    if (fresh)
        row->FFont = std::move(font);
    row->CaptionLabel->setText(caption.left(CaptionLimit));
    return row;
}

void TEEEFont::Show(const TNKFont &font)
{
    NameEdit->setText(font.Name);
    SizeEdit->setText(QString::number(font.Size));
    // A default font colour shows as black, not as the edit-field base colour that SetSwatch would
    // pick.
    SetSwatch(Swatch, font.Color == clDefault ? 0x000000 : font.Color);
}

void TEEEFont::Load(const TFLObject &target)
{
    if (FFont.Get)
        Show(FFont.Get(target));
}

void TEEEFont::Store(TFLObject &target, QObject *)
{
    // Store reads the current font so its colour and any fields not in the edits survive; without
    // both accessors nothing is done.
    if (!FFont.Get || !FFont.Set)
        return;
    TNKFont font = FFont.Get(target);
    int size = 0;
    const bool valid = StrToIntCheck(QStringView(SizeEdit->text()), size);
    // Example: "0" parses, becomes SizeFallback 9 and is stored. "abc" does not parse, so the font
    // keeps its old size. Either way SizeEdit then shows the size being written.
    if (size < 1)
        size = SizeFallback;
    font.Name = NameEdit->text();
    if (valid)
        font.Size = size;
    SizeEdit->setText(QString::number(font.Size));
    FFont.Set(target, font);
}

void TEEEFont::ChooseFont()
{
    TFLObject *target = TPropertyEditor::Target();
    // Here the target is checked before the dialog opens, unlike in the colour rows.
    if (!target || !FFont.Get || !FFont.Set)
        return;
    PublishTag();
    const TNKFont current = FFont.Get(*target);
    QFont font = FontFromNK(current);
    if (!TDialogs::Instance().FontDialog(DialogParent(), font))
        return;
    // The font dialog does not choose a colour, so the current colour is carried over.
    TNKFont chosen = FontToNK(font, current.Color);
    // An empty family name is stored as "default".
    if (chosen.Name.isEmpty())
        chosen.Name = QStringLiteral("default");
    Show(chosen);
    PublishTag();
    FFont.Set(*target, chosen);
}

void TEEEFont::ChooseColor()
{
    TFLObject *target = TPropertyEditor::Target();
    if (!target || !FFont.Get || !FFont.Set)
        return;
    PublishTag();
    const int color = TDialogs::Instance().ColorDialog(DialogParent(), Swatch->BrushColor());
    if (color < 0)
        return;
    // The font is read again after the dialog, so only its colour changes.
    TNKFont font = FFont.Get(*target);
    font.Color = color;
    SetSwatch(Swatch, color);
    PublishTag();
    FFont.Set(*target, font);
}

// ---------------------------------------------------------------------------------------------
// Choices

TEEEAuswahlFeld::TEEEAuswahlFeld() : CaptionLabel(MakeCaption(this)), Box(new QCheckBox(this))
{
    Box->setGeometry(145, 9, 60, 20);
    // clicked is emitted only for user clicks, not for setChecked, so Load writes nothing back.
    connect(Box, &QCheckBox::clicked, this, [this] { StoreValue(Box); });
}

TEEEAuswahlFeld *TEEEAuswahlFeld::Add(const QString &caption, const QString &boxCaption,
                                      TEEAccess<bool> flag)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEAuswahlFeld>(fresh);
    if (fresh)
        row->FFlag = std::move(flag);
    row->CaptionLabel->setText(caption);
    row->Box->setText(boxCaption);
    return row;
}

void TEEEAuswahlFeld::Load(const TFLObject &target)
{
    if (FFlag.Get)
        Box->setChecked(FFlag.Get(target));
}

void TEEEAuswahlFeld::Store(TFLObject &target, QObject *)
{
    if (FFlag.Set)
        FFlag.Set(target, Box->isChecked());
}

TEEEAuswahlbox::TEEEAuswahlbox() : CaptionLabel(MakeCaption(this)), Box(new QComboBox(this))
{
    Box->setGeometry(140, 6, 220, 28);
    Box->setEditable(false);
    // currentIndexChanged also fires on programmatic changes, hence the FLoading guard.
    connect(Box, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            StoreValue(Box);
    });
}

TEEEAuswahlbox *TEEEAuswahlbox::Add(const QString &caption, const QStringList &items,
                                    TEEAccess<int> index)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEAuswahlbox>(fresh);
    if (fresh)
        row->FIndex = std::move(index);
    row->CaptionLabel->setText(caption);
    // New captions for the same items: the selection stays and nothing is written.
    row->FLoading = true;
    const int selected = row->Box->currentIndex();
    row->Box->clear();
    row->Box->addItems(items);
    // Example: with selection 3 and three new items the box shows -1; with four or more items it
    // stays at 3. A prior -1 stays -1.
    row->Box->setCurrentIndex(selected < items.size() ? selected : -1);
    row->FLoading = false;
    return row;
}

void TEEEAuswahlbox::Load(const TFLObject &target)
{
    if (!FIndex.Get)
        return;
    FLoading = true;
    const int index = FIndex.Get(target);
    // An index outside the items shows no selection. FLoading keeps this from being written back.
    Box->setCurrentIndex(index >= 0 && index < Box->count() ? index : -1);
    FLoading = false;
}

void TEEEAuswahlbox::Store(TFLObject &target, QObject *)
{
    // With nothing selected, -1 is written.
    if (FIndex.Set)
        FIndex.Set(target, Box->currentIndex());
}

// ---------------------------------------------------------------------------------------------
// Description

TEEEBeschreibung::TEEEBeschreibung() : Text(new QPlainTextEdit(this))
{
    // Display-only: no focus, no scroll bars, wrapped to the widget width, so text beyond the
    // row's height is not visible.
    Text->setReadOnly(true);
    Text->setFrameShape(QFrame::NoFrame);
    Text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text->setFocusPolicy(Qt::NoFocus);
    // The text lies on the listing's colour, not in a white box.
    Text->viewport()->setAutoFillBackground(false);
    Text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
}

TEEEBeschreibung *TEEEBeschreibung::Add(int height, const QString &text)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEBeschreibung>(fresh);
    // Fresh rows get their height through SetRowHeight; reused rows are resized directly to the
    // height given on this pass.
    if (fresh)
        row->SetRowHeight(height);
    else
        row->resize(row->width(), height);
    // The text starts 10 pixels down and is 360 wide, with the full given height.
    row->Text->setGeometry(6, 10, 360, height);
    row->Text->setPlainText(text);
    return row;
}

// ---------------------------------------------------------------------------------------------
// File names

TEEEDateiauswahl::TEEEDateiauswahl()
    : CaptionLabel(MakeCaption(this)), Edit(MakeEdit(this, 140, 7, 187, 20)),
      Button(MakeArrow(this))
{
    WatchEdit(Edit);
    // The arrow calls Choose, which asks through the virtual AskFileName, so subclasses change
    // only the dialog.
    connect(Button, &TRibbonButton::clicked, this, [this] { Choose(); });
}

// Lets each subclass's Add create a row of its own type R while sharing the binding code.
template <class R> R *TEEEDateiauswahl::AddAs(const QString &caption, TEEAccess<QString> name)
{
    bool fresh;
    auto *row = TakeRowOf<R>(fresh);
    if (fresh)
        row->FName = std::move(name);
    row->CaptionLabel->setText(caption.left(CaptionLimit));
    return row;
}

TEEEDateiauswahl *TEEEDateiauswahl::Add(const QString &caption, TEEAccess<QString> name)
{
    return AddAs<TEEEDateiauswahl>(caption, std::move(name));
}

void TEEEDateiauswahl::Load(const TFLObject &target)
{
    if (FName.Get)
        Edit->setText(FName.Get(target));
}

void TEEEDateiauswahl::Store(TFLObject &target, QObject *)
{
    // Any text: the file may not exist yet, or the project directory may come later.
    if (FName.Set)
        FName.Set(target, Edit->text());
}

QString TEEEDateiauswahl::AskFileName()
{
    // A save dialog with no filter or start directory; an empty result is a cancel.
    return TDialogs::Instance().SaveFileName(
        DialogParent(), ResStr("upropertyeditor.seefilename", "Dateiname"), QString(), QString());
}

void TEEEDateiauswahl::Choose()
{
    PublishTag();
    const QString chosen = AskFileName();
    TFLObject *target = TPropertyEditor::Target();
    // A cancel or a null target leaves edit and target unchanged.
    if (chosen.isEmpty() || !target)
        return;
    // Names inside the project directory become relative before they are shown and stored.
    const QString name = MakeRelative(chosen);
    Edit->setText(name);
    PublishTag();
    if (FName.Set)
        FName.Set(*target, name);
}

TEEEDateiOeffnen *TEEEDateiOeffnen::Add(const QString &caption, TEEAccess<QString> name)
{
    return AddAs<TEEEDateiOeffnen>(caption, std::move(name));
}

QString TEEEDateiOeffnen::AskFileName()
{
    // Opens in the project path with no filter.
    return TDialogs::Instance().OpenFileName(
        DialogParent(), ResStr("upropertyeditor.seefileopentitle", "Datei Öffnen"), QString(),
        TFileLoad::ProjectPath);
}

TEEEBildDatei *TEEEBildDatei::Add(const QString &caption, TEEAccess<QString> name)
{
    return AddAs<TEEEBildDatei>(caption, std::move(name));
}

QString TEEEBildDatei::PictureFilter(const QString &caption)
{
    // Example: "Bildformate" gives "Bildformate (*.png *.bmp *.jpg *.jpeg)".
    return caption + QStringLiteral(" (*.png *.bmp *.jpg *.jpeg)");
}

QString TEEEBildDatei::AskFileName()
{
    return TDialogs::Instance().OpenFileName(
        DialogParent(), ResStr("upropertyeditor.seepicfiletitle", "Bilddatei auswählen"),
        PictureFilter(ResStr("upropertyeditor.seebildformate", "Bildformate")),
        TFileLoad::ProjectPath);
}

// ---------------------------------------------------------------------------------------------
// Sub-listings

TEEESubLister::TEEESubLister()
    : CaptionLabel(MakeLabel(this, 10, 10, 300, 20)), Button(MakeArrow(this))
{
    // SubListing stays null until SetSubListing is called. The tag is published before the switch.
    connect(Button, &TRibbonButton::clicked, this, [this] {
        PublishTag();
        TPropertyEditor::ShowSubListing(SubListing);
    });
}

TEEESubLister *TEEESubLister::Add(const QString &caption)
{
    bool fresh;
    auto *row = TakeRowOf<TEEESubLister>(fresh);
    // No accessors: this kind only navigates.
    row->CaptionLabel->setText(caption);
    return row;
}

TEEEEingColSub::TEEEEingColSub()
    : CaptionLabel(MakeCaption(this)), Sign(MakeLabel(this, 128, 10, 12, 20)),
      Edit(MakeEdit(this, 140, 7, 151, 20)), Swatch(new TEESwatch(this)), Button(MakeArrow(this))
{
    Sign->setText(QStringLiteral("="));
    // The swatch is narrow (x 290..327) after the 151-pixel edit. The swatch opens the colour
    // dialog and the arrow the sub-listing.
    Swatch->setGeometry(290, 7, 37, 28);
    SetRowColor(TEEEEingang::InputColor);
    WatchEdit(Edit);
    connect(Swatch, &TEESwatch::clicked, this, [this] { ChooseColor(); });
    connect(Button, &TRibbonButton::clicked, this, [this] {
        PublishTag();
        TPropertyEditor::ShowSubListing(SubListing);
    });
}

TEEEEingColSub *TEEEEingColSub::Add(const QString &caption, TEEAccess<QString> text,
                                    TEEAccess<int> color)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEEingColSub>(fresh);
    if (fresh) {
        row->FText = std::move(text);
        row->FColor = std::move(color);
    }
    row->CaptionLabel->setText(caption);
    return row;
}

void TEEEEingColSub::Load(const TFLObject &target)
{
    if (FText.Get)
        Edit->setText(FText.Get(target));
    if (FColor.Get)
        SetSwatch(Swatch, FColor.Get(target));
}

void TEEEEingColSub::Store(TFLObject &target, QObject *)
{
    // Only the text is written here; the colour changes only through ChooseColor.
    if (FText.Set)
        FText.Set(target, Edit->text());
}

void TEEEEingColSub::ChooseColor()
{
    PublishTag();
    const int color = TDialogs::Instance().ColorDialog(DialogParent(), Swatch->BrushColor());
    TFLObject *target = TPropertyEditor::Target();
    if (color < 0 || !target)
        return;
    SetSwatch(Swatch, color);
    PublishTag();
    if (FColor.Set)
        FColor.Set(*target, color);
}

// ---------------------------------------------------------------------------------------------
// Array viewer

TEEEArrayViewer::TEEEArrayViewer() : TitleLabel(MakeCaption(this)), Grid(new QTableWidget(this))
{
    // Two columns of 80 and 290 pixels, 370 in all.
    Grid->setColumnCount(2);
    Grid->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
    Grid->setColumnWidth(0, 80);
    Grid->setColumnWidth(1, 290);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid sits below a 40-pixel title strip; std::max keeps its height non-negative while the
    // row is shorter than 40.
    Grid->setGeometry(0, 40, width(), std::max(0, height() - 40));
}

void TEEEArrayViewer::resizeEvent(QResizeEvent *event)
{
    TEEEintrag::resizeEvent(event);
    // Re-fitted on every resize, since this row takes the listing's whole height.
    Grid->setGeometry(0, 40, width(), std::max(0, height() - 40));
}

TEEEArrayViewer *TEEEArrayViewer::Add(TTitleGetter title, TArrayGetter x, TArrayGetter y)
{
    bool fresh;
    auto *row = TakeRowOf<TEEEArrayViewer>(fresh);
    if (fresh) {
        row->FTitle = std::move(title);
        row->FX = std::move(x);
        row->FY = std::move(y);
    }
    return row;
}

void TEEEArrayViewer::Load(const TFLObject &target)
{
    // A missing getter gives an empty title or an empty array.
    TitleLabel->setText(FTitle ? FTitle(target) : QString());
    const std::vector<double> x = FX ? FX(target) : std::vector<double>{};
    const std::vector<double> y = FY ? FY(target) : std::vector<double>{};
    // clearContents deletes the items but keeps the row count, which is set below.
    Grid->clearContents();
    // With no X values one placeholder row with fixed text is shown instead.
    if (x.empty()) {
        Grid->setRowCount(1);
        Grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral(" ")));
        Grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Keine Werte geladen")));
        return;
    }
    // The row count follows x. A shorter y leaves the last Y cells empty, and extra y values are
    // ignored. Example: three X values and two Y values give three rows, the third with an empty Y
    // cell.
    Grid->setRowCount(int(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        Grid->setItem(int(i), 0, new QTableWidgetItem(FloatToStr(x[i])));
        Grid->setItem(int(i), 1, new QTableWidgetItem(i < y.size() ? FloatToStr(y[i]) : QString()));
    }
}
