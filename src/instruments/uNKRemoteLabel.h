#pragma once
// Remote label: shows the text that arrives on one channel, centred and word-wrapped.

#include "uNKControls.h"

class QLabel;
class TEEListing;
template <class T> class TSettingsDecl;

class TNKRemoteLabel : public TNKElement {
    Q_OBJECT
public:
    static constexpr const char *SectionName = "NKREMOTELABEL";

    explicit TNKRemoteLabel(TElementHome *home = TNKElement::CurrentHome());

    // Declares the NKREMOTELABEL section and its factory in the current registry.
    static void RegisterFileSection();
    // Builds or re-captions the property listing of the class.
    static void InitListing();
    // Every setting once, in file order; the listing's rows refer to them.
    static void DeclareSettings(TSettingsDecl<TNKRemoteLabel> &d);
    TEEListing *GetPropertyListing() override { return PropertyListing; }
    static inline TEEListing *PropertyListing = nullptr;
    // The text a label shows before anything arrived and after a reset ("leer").
    static QString EmptyText();

    void UpdateDisplay() override;      // texts only; numbers are ignored
    void ResetValue() override;         // back to "leer", shown if a text arrived last
    void ArrangeControls() override;

    TNKFont GetFont() const;
    void SetFont(const TNKFont &font);

    QLabel *TextLabel = nullptr;

private:
    int FontColor = clDefault;
};
