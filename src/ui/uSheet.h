#pragma once
// A sheet: one page of instruments inside the run sheet, with its own background. Scroll bars
// appear when instruments lie outside the visible area. The sheet list holds every sheet in tab
// order; the active sheet is the one shown; the names live in the tabs of the sheet tab bar.

#include "uFLObject.h"
#include "uNKControls.h"

#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TSheetBckgnd;
class TEditPanel;
class TTabLeiste;

class TSheet : public QScrollArea, public TElementHome, public TFLObject {
    Q_OBJECT
public:
    explicit TSheet(QWidget *runSheet);
    ~TSheet() override;

    // TElementHome: instruments are children of the scrolled canvas.
    QWidget *ElementParent() override { return FCanvas; }
    void AddElement(TNKElement *element) override;
    void RemoveElement(TNKElement *element) override;
    void ElementBoundsChanged(TNKElement *element) override;

    // Frees every instrument of the sheet, last first; sub-elements go with their owner.
    void ClearElements();
    void SetEditMode(bool edit);
    bool EditMode() const { return FEditMode; }
    TSheetBckgnd *Background() const { return FBackground.get(); }
    QWidget *Canvas() const { return FCanvas; }
    // Covers the sheet in edit mode and carries the instruments' pictures.
    TEditPanel *EditPanel() const { return FEditPanel; }
    void BackgroundChanged();

    // Caption of this sheet's tab; "-" when the sheet has no tab.
    QString Name() const;
    void SetName(const QString &name);

    // Size of the scrolled area: the visible area, grown to take in every shown child.
    static QSize Extent(QSize viewport, const std::vector<QRect> &children);

    std::vector<TNKElement *> Elements;   // in creation (z) order

    // Sheet list and active sheet.
    static const std::vector<TSheet *> &Sheets();
    static TSheet *Active();
    static void SetActive(TSheet *sheet);
    static int IndexOf(const TSheet *sheet);
    static void SwapSheets(int a, int b);
    // Index of the first sheet whose list holds the instrument, -1 if none.
    static int SheetIndexOf(const TNKElement *element);
    // True from start-up and new project until a project file has taken the first sheet.
    static inline bool FirstSheetFree = true;
    static void RegisterFileSection();
    // Supplies the sheet for the next NKSHEET section of a project file.
    static inline std::function<TSheet *()> SheetForNextSection;
    // The tab bar that holds the sheet names.
    static inline TTabLeiste *TabBar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateExtent();

    QWidget *FCanvas = nullptr;
    TEditPanel *FEditPanel = nullptr;
    std::unique_ptr<TSheetBckgnd> FBackground;
    bool FEditMode = false;
};
