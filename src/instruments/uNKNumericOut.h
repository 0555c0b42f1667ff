#pragma once
// Numeric out: the user types a number; the send button or Enter sends it as an "F" frame on the
// output channel, exactly as typed.

#include "uNKControls.h"

class QLabel;
class TEEListing;
template <class T> class TSettingsDecl;
class QLineEdit;
class TGlyphButton;

class TNKNumericOut : public TNKElement {
    Q_OBJECT
public:
    static constexpr const char *SectionName = "NKNUMERICOUT";
    static constexpr int MaxUnitLength = 10;

    explicit TNKNumericOut(TElementHome *home = TNKElement::CurrentHome());

    // Declares the NKNUMERICOUT section and its factory in the current registry.
    static void RegisterFileSection();
    // Builds or re-captions the property listing of the class.
    static void InitListing();
    // Every setting once, in file order; the listing's rows refer to them.
    static void DeclareSettings(TSettingsDecl<TNKNumericOut> &d);
    TEEListing *GetPropertyListing() override { return PropertyListing; }
    static inline TEEListing *PropertyListing = nullptr;

    void ResetValue() override;         // Value 0; the edit text stays
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void ArrangeControls() override;

    // One send attempt with the edit text; starts the send animation. Returns its kind.
    int Send();
    // Whether the edit field lets a key through (the rest of the key filter is Enter and Tab).
    static bool KeyAccepted(const QString &keyText, bool intOnly);

    QString GetUnit() const { return Unit; }
    void SetUnit(const QString &unit);  // cut to 10 characters
    bool GetShowName() const { return ShowName; }
    void SetShowName(bool show);
    bool GetShowSource() const { return ShowSource; }
    void SetShowSource(bool show);
    bool GetShowUnit() const { return ShowUnit; }
    void SetShowUnit(bool show);
    bool GetIntOnly() const { return IntOnly; }
    void SetIntOnly(bool intOnly) { IntOnly = intOnly; }
    QString GetEditText() const;
    void SetEditText(const QString &text);
    // Font of edit field, unit and name; reading gives the edit field's font.
    TNKFont GetFont() const;
    void SetFont(const TNKFont &font);
    int GetUnitWidth() const { return UnitWidth; }

    QLineEdit *EditField = nullptr;
    TGlyphButton *SendButton = nullptr;
    QLabel *NameLabel = nullptr;    // left caption: name and output channel
    QLabel *UnitLabel = nullptr;    // unit right of the edit field

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int UnitWidth = 0;              // pixel width of the unit text, 0 when not shown
    QString Unit;
    bool ShowName = false;
    bool ShowSource = false;
    bool ShowUnit = false;
    bool IntOnly = false;
    int FontColor = clDefault;
};
