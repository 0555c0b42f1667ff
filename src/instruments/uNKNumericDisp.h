#pragma once
// Numeric display: the number computed by the input formula, with a chosen number of decimals and
// an optional unit, and optionally its name and formula as a caption on the left.

#include "uNKControls.h"

class QLabel;
class TEEListing;
template <class T> class TSettingsDecl;

class TNKNumericDisp : public TNKElement {
    Q_OBJECT
public:
    static constexpr const char *SectionName = "NKNUMERICDISP";
    static constexpr int MaxDecimals = 20;
    static constexpr int MaxUnitLength = 10;

    explicit TNKNumericDisp(TElementHome *home = TNKElement::CurrentHome());

    // Declares the NKNUMERICDISP section and its factory in the current registry.
    static void RegisterFileSection();
    // Builds or re-captions the property listing of the class.
    static void InitListing();
    // Every setting once, in file order; the listing's rows refer to them.
    static void DeclareSettings(TSettingsDecl<TNKNumericDisp> &d);
    TEEListing *GetPropertyListing() override { return PropertyListing; }
    static inline TEEListing *PropertyListing = nullptr;

    void UpdateDisplay() override;      // numbers only; texts are ignored
    void ResetValue() override;         // shows 0, whatever the initial value
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void ArrangeControls() override;

    int GetDecimals() const { return Decimals; }
    void SetDecimals(int decimals);     // limited to 0..20, shows the value again
    bool GetFixedDecimal() const { return FixedDecimal; }
    void SetFixedDecimal(bool fixed);
    QString GetUnit() const { return Unit; }
    void SetUnit(const QString &unit);  // cut to 10 characters
    bool GetShowName() const { return ShowName; }
    void SetShowName(bool show);
    bool GetShowSource() const { return ShowSource; }
    void SetShowSource(bool show);
    bool GetShowUnit() const { return ShowUnit; }
    void SetShowUnit(bool show);
    // Font of all three labels; reading gives the value label's font.
    TNKFont GetFont() const;
    void SetFont(const TNKFont &font);

    QLabel *NameLabel = nullptr;    // left caption: name and formula
    QLabel *ValueLabel = nullptr;   // the value, right-aligned
    QLabel *UnitLabel = nullptr;    // takes the font but is never laid out or shown

private:
    int Decimals = 2;
    bool FixedDecimal = false;
    QString Unit;
    bool ShowName = false;
    bool ShowUnit = false;
    bool ShowSource = false;
    int FontColor = clDefault;
};
