#pragma once
// The kinds of property rows. Each kind has a static Add that follows the building protocol of
// uPropertyEditor.h: on the first run it creates the row and binds its accessors, while
// re-captioning it takes the next existing row and only sets its captions (and item lists) again.
// Widget positions are fixed per kind, inside a row 380 pixels wide.

#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uShape.h"

#include <QImage>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class TRibbonButton;

// The 24 x 24 arrow pictures of the row buttons and the back button; the background is the
// ribbon button's transparent colour.
QImage ArrowPicture(bool right);

// A colour swatch that reports clicks.
class TEESwatch : public TShape {
    Q_OBJECT
public:
    static constexpr int StartFill = 0x4080FF;
    static constexpr int StartFrame = 0xB4B4B4;
    explicit TEESwatch(QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Bold title; caption cut to 32.
class TEEETitel : public TEEEintrag {
public:
    static constexpr int MaxCaption = 32;
    static TEEETitel *Add(const QString &caption);
    TEEETitel();
    QLabel *Label;

protected:
    void Load(const TFLObject &) override {}
    void Store(TFLObject &, QObject *) override {}
};

// Title followed by the number of the sub-item the listing addresses (the global current tag).
class TEEEIndexTitel : public TEEETitel {
public:
    static TEEEIndexTitel *Add(const QString &caption);
    QString Caption;

protected:
    void Load(const TFLObject &) override;
};

// Title in normal weight.
class TEEESubTitel : public TEEETitel {
public:
    static TEEESubTitel *Add(const QString &caption);
    TEEESubTitel();
};

// A separator line, one pixel high.
class TEEELinie : public TEEEintrag {
public:
    static constexpr int LineColor = 0xC0C0C0;
    static TEEELinie *Add();
    TEEELinie();

protected:
    void Load(const TFLObject &) override {}
    void Store(TFLObject &, QObject *) override {}
    void paintEvent(QPaintEvent *event) override;
};

// Caption and a text.
class TEEEZeichenfeld : public TEEEintrag {
public:
    static TEEEZeichenfeld *Add(const QString &caption, TEEAccess<QString> text);
    TEEEZeichenfeld();
    QLabel *CaptionLabel;
    QLineEdit *Edit;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    TEEAccess<QString> FText;
};

// Input row: a formula after "=", on light blue.
class TEEEEingang : public TEEEZeichenfeld {
public:
    static constexpr int InputColor = 0xFEEDDC;
    static TEEEEingang *Add(TEEAccess<QString> text);
    TEEEEingang();
    QLabel *Sign;
};

// Output row: an output channel after "=>", on light green.
class TEEEAusgang : public TEEEEingang {
public:
    static constexpr int OutputColor = 0xDCFEDF;
    static TEEEAusgang *Add(TEEAccess<QString> text);
    TEEEAusgang();
};

// Caption, a text and a check box.
class TEEEZeichenUAuswahl : public TEEEintrag {
public:
    static TEEEZeichenUAuswahl *Add(const QString &caption, const QString &boxCaption,
                                    TEEAccess<QString> text, TEEAccess<bool> flag);
    TEEEZeichenUAuswahl();
    QLabel *CaptionLabel;
    QLineEdit *Edit;
    QCheckBox *Box;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    void Bind(TEEAccess<QString> text, TEEAccess<bool> flag);
    TEEAccess<QString> FText;
    TEEAccess<bool> FFlag;
};

// Input formula with "Zeigen".
class TEEEEingangUAuswahl : public TEEEZeichenUAuswahl {
public:
    static TEEEEingangUAuswahl *Add(TEEAccess<QString> text, TEEAccess<bool> flag);
    TEEEEingangUAuswahl();
    QLabel *Sign;
};

// Output channel with "Zeigen".
class TEEEAusgangUAuswahl : public TEEEZeichenUAuswahl {
public:
    static TEEEAusgangUAuswahl *Add(TEEAccess<QString> text, TEEAccess<bool> flag);
    TEEEAusgangUAuswahl();
    QLabel *Sign;
};

// Number texts of the numeric kinds: decimal integers, or reals in the general float format
// read with either decimal mark.
template <class V> struct TEENumberText;

// Caption and two labelled numbers. Int: only the edit that finished is written, no reload.
// Real: the same, then both edits show the stored values again.
template <class V> class TEEENumberPair : public TEEEintrag {
public:
    static constexpr int MaxFieldLabel = 10;
    TEEENumberPair();
    QLabel *CaptionLabel;
    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;

protected:
    void Init(const QString &caption, const QString &label1, const QString &label2);
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    TEEAccess<V> F1, F2;
    bool FReload = false;
};

class TEEEIntPaar : public TEEENumberPair<int> {
public:
    static TEEEIntPaar *Add(const QString &caption, const QString &label1, const QString &label2,
                            TEEAccess<int> first, TEEAccess<int> second);
};

class TEEERealPaar : public TEEENumberPair<double> {
public:
    static TEEERealPaar *Add(const QString &caption, const QString &label1, const QString &label2,
                             TEEAccess<double> first, TEEAccess<double> second);
    TEEERealPaar() { FReload = true; }
};

// Caption and one number; a valid input is written and shown again as the target stored it, an
// invalid one is not written and stays as typed.
template <class V> class TEEENumberField : public TEEEintrag {
public:
    TEEENumberField();
    QLabel *CaptionLabel;
    QLineEdit *Edit;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    TEEAccess<V> FValue;
    friend class TEEEIntFeld;
    friend class TEEERealFeld;
};

class TEEEIntFeld : public TEEENumberField<int> {
public:
    static TEEEIntFeld *Add(const QString &caption, TEEAccess<int> value);
};

class TEEERealFeld : public TEEENumberField<double> {
public:
    static TEEERealFeld *Add(const QString &caption, TEEAccess<double> value);
};

// Two captioned numbers in one row; both edits are converted and every valid one is written.
template <class V> class TEEENumberDouble : public TEEEintrag {
public:
    TEEENumberDouble();
    QLabel *Caption1;
    QLineEdit *Edit1;
    QLabel *Caption2;
    QLineEdit *Edit2;

protected:
    void Init(const QString &caption1, const QString &caption2);
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    TEEAccess<V> F1, F2;
    friend class TEEEIntDoppel;
    friend class TEEERealDoppel;
};

class TEEEIntDoppel : public TEEENumberDouble<int> {
public:
    static TEEEIntDoppel *Add(const QString &caption1, const QString &caption2,
                              TEEAccess<int> first, TEEAccess<int> second);
};

class TEEERealDoppel : public TEEENumberDouble<double> {
public:
    static TEEERealDoppel *Add(const QString &caption1, const QString &caption2,
                               TEEAccess<double> first, TEEAccess<double> second);
};

// A colour as "$" + 8 hex digits, a swatch and the colour dialog.
class TEEEFarbe : public TEEEintrag {
public:
    static TEEEFarbe *Add(const QString &caption, TEEAccess<int> color);
    TEEEFarbe();
    QLabel *CaptionLabel;
    QLineEdit *Edit;
    TEESwatch *Swatch;
    TRibbonButton *Button;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    void ChooseColor();
    TEEAccess<int> FColor;
};

// Font name, size, colour swatch and the font dialog.
class TEEEFont : public TEEEintrag {
public:
    static constexpr int SizeFallback = 9;
    static TEEEFont *Add(const QString &caption, TEEAccess<TNKFont> font);
    TEEEFont();
    QLabel *CaptionLabel;
    QLineEdit *NameEdit;
    QLineEdit *SizeEdit;
    TEESwatch *Swatch;
    TRibbonButton *Button;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    void ChooseFont();
    void ChooseColor();
    void Show(const TNKFont &font);
    TEEAccess<TNKFont> FFont;
};

// Caption and a check box.
class TEEEAuswahlFeld : public TEEEintrag {
public:
    static TEEEAuswahlFeld *Add(const QString &caption, const QString &boxCaption,
                                TEEAccess<bool> flag);
    TEEEAuswahlFeld();
    QLabel *CaptionLabel;
    QCheckBox *Box;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    TEEAccess<bool> FFlag;
};

// Caption and a drop-down list of fixed items; every change of the selection is written.
class TEEEAuswahlbox : public TEEEintrag {
public:
    static TEEEAuswahlbox *Add(const QString &caption, const QStringList &items,
                               TEEAccess<int> index);
    TEEEAuswahlbox();
    QLabel *CaptionLabel;
    QComboBox *Box;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    TEEAccess<int> FIndex;
    bool FLoading = false;
};

// A read-only, word-wrapped text; the row is exactly as high as given.
class TEEEBeschreibung : public TEEEintrag {
public:
    static TEEEBeschreibung *Add(int height, const QString &text);
    TEEEBeschreibung();
    QPlainTextEdit *Text;

protected:
    void Load(const TFLObject &) override {}
    void Store(TFLObject &, QObject *) override {}
};

// A file name with an arrow button opening a save dialog. Chosen names lying in the project
// directory are stored relative to it.
class TEEEDateiauswahl : public TEEEintrag {
public:
    static TEEEDateiauswahl *Add(const QString &caption, TEEAccess<QString> name);
    TEEEDateiauswahl();
    QLabel *CaptionLabel;
    QLineEdit *Edit;
    TRibbonButton *Button;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    // The file the user chose; empty when cancelled.
    virtual QString AskFileName();
    void Choose();
    TEEAccess<QString> FName;
    template <class R> static R *AddAs(const QString &caption, TEEAccess<QString> name);
};

// As TEEEDateiauswahl with an open dialog that accepts existing files only.
class TEEEDateiOeffnen : public TEEEDateiauswahl {
public:
    static TEEEDateiOeffnen *Add(const QString &caption, TEEAccess<QString> name);

protected:
    QString AskFileName() override;
};

// As TEEEDateiOeffnen for picture files.
class TEEEBildDatei : public TEEEDateiOeffnen {
public:
    static TEEEBildDatei *Add(const QString &caption, TEEAccess<QString> name);
    // The dialog's filter for a filter caption ("Bildformate").
    static QString PictureFilter(const QString &caption);

protected:
    QString AskFileName() override;
};

// Caption and an arrow button that opens a second-level listing.
class TEEESubLister : public TEEEintrag {
public:
    static TEEESubLister *Add(const QString &caption);
    TEEESubLister();
    void SetSubListing(TEESubListing *sub) override { SubListing = sub; }
    QLabel *CaptionLabel;
    TRibbonButton *Button;
    TEESubListing *SubListing = nullptr;

protected:
    void Load(const TFLObject &) override {}
    void Store(TFLObject &, QObject *) override {}
};

// Formula and colour of one numbered sub-item, with an arrow to its own sub-listing.
class TEEEEingColSub : public TEEEintrag {
public:
    static TEEEEingColSub *Add(const QString &caption, TEEAccess<QString> text,
                               TEEAccess<int> color);
    TEEEEingColSub();
    void SetSubListing(TEESubListing *sub) override { SubListing = sub; }
    QLabel *CaptionLabel;
    QLabel *Sign;
    QLineEdit *Edit;
    TEESwatch *Swatch;
    TRibbonButton *Button;
    TEESubListing *SubListing = nullptr;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &target, QObject *sender) override;
    void ChooseColor();
    TEEAccess<QString> FText;
    TEEAccess<int> FColor;
};

// Read-only table of X and Y values; takes the whole height of the listing.
class TEEEArrayViewer : public TEEEintrag {
public:
    using TTitleGetter = std::function<QString(const TFLObject &)>;
    using TArrayGetter = std::function<std::vector<double>(const TFLObject &)>;
    static TEEEArrayViewer *Add(TTitleGetter title, TArrayGetter x, TArrayGetter y);
    TEEEArrayViewer();
    bool FillsListing() const override { return true; }
    QLabel *TitleLabel;
    QTableWidget *Grid;

protected:
    void Load(const TFLObject &target) override;
    void Store(TFLObject &, QObject *) override {}
    void resizeEvent(QResizeEvent *event) override;
    TTitleGetter FTitle;
    TArrayGetter FX, FY;
};
