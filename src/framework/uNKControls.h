#pragma once
// The instrument base: a borderless panel on a sheet with a frame shape, the instrument data of
// the engine, the common property accessors and the hand-over of work to the main thread.

#include "uFileLoader.h"
#include "uNKElementData.h"

#include <QEvent>
#include <QFont>
#include <QWidget>

class TNKElement;
class TShape;
class TEEListing;

// A sheet as the instruments see it. The sheets of the main window implement it.
class TElementHome {
public:
    virtual ~TElementHome() = default;
    virtual QWidget *ElementParent() = 0;          // the panel the instruments are children of
    virtual void AddElement(TNKElement *element) = 0;
    virtual void RemoveElement(TNKElement *element) = 0;
    virtual void ElementBoundsChanged(TNKElement *element) { (void)element; } // edit frame fit
};

// Event types posted to the run sheet: send animation and an instrument's posted event.
inline constexpr QEvent::Type EventSendAnim = QEvent::Type(1125);
inline constexpr QEvent::Type EventElement = QEvent::Type(1126);

// Carries an instrument's identifier, never a pointer: the instrument may be gone on arrival.
class TElementEvent : public QEvent {
public:
    TElementEvent(QEvent::Type type, quint32 id, int param) : QEvent(type), Id(id), Param(param) {}
    const quint32 Id;
    const int Param;
};

class TNKElement : public QWidget, public TNKElementData {
    Q_OBJECT
public:
    // Created on the given sheet (by default the current one) and added to its element list.
    explicit TNKElement(TElementHome *home = CurrentHome());
    ~TNKElement() override;

    // The sheet new instruments go to (the active sheet, or the one a project section fills).
    static void SetCurrentHome(TElementHome *home);
    // A new instrument of class T on the current sheet, shown with its sheet: the factory of
    // loading, pasting and the ribbon menus.
    template <class T> static T *CreateOnSheet()
    {
        T *element = new T(CurrentHome());
        element->show();
        return element;
    }
    static TElementHome *CurrentHome();
    TElementHome *Home() const { return FHome; }

    // Identifier of this instrument in the running instance; never reused.
    quint32 Id() const { return FId; }
    static TNKElement *FromId(quint32 id);   // main thread; nullptr when gone

    // Virtual operations of the instrument kinds beyond those of the data base.
    // A new instrument of the same class on the current sheet with every file entry copied,
    // placed at (0, 0). Nullptr when the class has no file section.
    virtual TNKElement *Duplicate();
    virtual TEEListing *GetPropertyListing() { return nullptr; }

    void ShowCompileState() override;   // also shows the formula error as tooltip
    void HideCompileState() override;
    int GetBackgroundColor() const override;
    void SetBackgroundColor(int color) override;
    void SetFrameColor(int color) override;
    void SetHiddenVisibility(bool visible) override;

    // Common property accessors with their limits (property panel and project file).
    int PosX() const { return x(); }
    int PosY() const { return y(); }
    int SizeW() const { return width(); }
    int SizeH() const { return height(); }
    void SetPosX(int v);      // above 9000 ignored
    void SetPosY(int v);
    void SetSizeW(int v);     // negative: 0; above 9000 or unchanged: ignored
    void SetSizeH(int v);
    void SetFrameWidth(int width);
    QString GetDenom() const { return Denom; }
    QString GetSource() const { return Source; }

    // Hands an integer to HandlePostedEvent on the main thread; callable from any thread.
    void PostEvent(int event);
    // The object that receives posted events (the run sheet) and the handler it calls.
    static void SetPostTarget(QObject *target);
    static QObject *PostTarget();
    static bool DeliverPostedEvent(QEvent *event);   // true if it was an instrument event

    TShape *Frame = nullptr;        // fills the instrument: brush = background, pen = frame
    QWidget *EditComp = nullptr;    // picture on the edit panel in edit mode, owned

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Edit frame and selection markers follow position and size changes.
    void BoundsChanged();

private:
    TElementHome *FHome = nullptr;
    quint32 FId = 0;
};

// Font of an instrument's texts as the project file holds it, and back.
TNKFont FontToNK(const QFont &font, int color);
QFont FontFromNK(const TNKFont &font);
