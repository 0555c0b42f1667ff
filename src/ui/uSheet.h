#pragma once
// A sheet: one page of instruments inside the run sheet, with its run and edit colours. The sheet
// list holds every sheet in tab order; the active sheet is the one shown.

#include "uFLObject.h"
#include "uNKControls.h"

#include <QString>
#include <QWidget>

#include <vector>

class TSheet : public QWidget, public TElementHome, public TFLObject {
    Q_OBJECT
public:
    explicit TSheet(QWidget *runSheet);
    ~TSheet() override;

    // TElementHome
    QWidget *ElementParent() override { return this; }
    void AddElement(TNKElement *element) override;
    void RemoveElement(TNKElement *element) override;

    // Frees every instrument of the sheet, last first.
    void ClearElements();
    void SetEditMode(bool edit);
    bool EditMode() const { return FEditMode; }
    int CurrentColor() const { return FEditMode ? EditColor : RunColor; }

    std::vector<TNKElement *> Elements;   // in creation (z) order
    QString Name;                         // caption of the sheet's tab
    int RunColor = 0xE9DCD1;
    int EditColor = 0xD2EAEC;
    // Background picture settings, kept so that they survive loading and saving.
    QString PicFile;
    int PicMode = 1;
    int PicWidth = 0;
    int PicHeight = 0;

    // Sheet list and active sheet.
    static const std::vector<TSheet *> &Sheets();
    static TSheet *Active();
    static void SetActive(TSheet *sheet);
    // Index of the first sheet whose list holds the instrument, -1 if none.
    static int SheetIndexOf(const TNKElement *element);
    // The next NKSHEET section fills the first sheet once after a new project.
    static inline bool FirstSheetFree = true;
    static void RegisterFileSection();
    // Supplies the sheet for the next NKSHEET section of a project file.
    static inline std::function<TSheet *()> SheetForNextSection;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool FEditMode = false;
};
