#pragma once
// Text out: the user types any text; the send button or Enter sends it unchanged as an "S" frame
// on the output channel.

#include "uNKControls.h"

class QLabel;
class TEEListing;
template <class T> class TSettingsDecl;
class QLineEdit;
class TGlyphButton;

class TNKStringSend : public TNKElement {
    Q_OBJECT
public:
    static constexpr const char *SectionName = "NKSTRINGSEND";

    explicit TNKStringSend(TElementHome *home = TNKElement::CurrentHome());

    // Declares the NKSTRINGSEND section and its factory in the current registry.
    static void RegisterFileSection();
    // Builds or re-captions the property listing of the class.
    static void InitListing();
    // Every setting once, in file order; the listing's rows refer to them.
    static void DeclareSettings(TSettingsDecl<TNKStringSend> &d);
    TEEListing *GetPropertyListing() override { return PropertyListing; }
    static inline TEEListing *PropertyListing = nullptr;

    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void ArrangeControls() override;

    // One send attempt with the edit text; starts the send animation. Returns its kind.
    int Send();

    bool GetShowName() const { return ShowName; }
    void SetShowName(bool show);
    bool GetShowSource() const { return ShowSource; }
    void SetShowSource(bool show);
    QString GetEditText() const;
    void SetEditText(const QString &text);
    // Background of the edit field; clDefault is the toolkit's own.
    int GetEditColor() const { return EditColor; }
    void SetEditColor(int color);
    // Font of the edit field.
    TNKFont GetFont() const;
    void SetFont(const TNKFont &font);
    int GetCaptionHeight() const { return CaptionHeight; }

    TShape *EditFrame = nullptr;    // dark border behind the edit field
    QLineEdit *EditField = nullptr;
    TGlyphButton *SendButton = nullptr;
    QLabel *CaptionLabel = nullptr; // above the field, only while name or output is shown

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int CaptionHeight = 0;          // 0 when no caption is shown
    bool ShowName = false;
    bool ShowSource = false;
    int EditColor = clDefault;
    int FontColor = clDefault;
};
