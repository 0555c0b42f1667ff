/*
 * Builds and shows the property listings. BeginListing, the rows' TakeRow calls, AddSubListing and
 * EndListing fill a listing through static building state (FBuild, FRunningTop, FRowCounter,
 * FRecaption), and each new row attaches to the build listing's content at the running top.
 * ShowListing binds one target, places the host panel beside it and makes every row load from that
 * target; rows write back through StoreValue when an edit finishes. A sub-listing is a second
 * scroll panel raised over its parent, with the shared back bar below it. All panels are children
 * of the one property form, which must exist first.
 */
#include "uPropertyEditor.h"

#include "uDialogs.h"
#include "uEditMode.h"
#include "uFileLoader.h"
#include "uFramePanel.h"
#include "uNKControls.h"
#include "uPropertyForm.h"
#include "uPropertyRows.h"
#include "uQtColor.h"
#include "uResStrings.h"
#include "uRibbonButton.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {
// Fills the widget's background with bgr; without auto-fill the palette colour would not be
// painted.
void Paint(QWidget *widget, int bgr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(bgr));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Every listing panel and the back bar are parented to this form, so a missing form stops the
// program instead of being passed on as null.
TPropertyForm &Form()
{
    TPropertyForm *form = TPropertyForm::Instance();
    // Listings are built after the form exists (start-up order); anything else is a wiring fault.
    if (!form)
        qFatal("Internal Error: the property form must exist before the first listing");
    return *form;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Building

void TPropertyEditor::BeginListing(TEEListing *&listing)
{
    // A null listing means the first run of the class's InitListing: the constructor makes it the
    // build listing at running top 0, and TakeRow creates rows instead of taking existing ones.
    if (!listing) {
        listing = new TEEListing();
        FCurrent = listing;
        FRecaption = false;
    } else {
        BeginRecaption(listing);
    }
}

// Re-captioning walks the existing rows of listing from its first one; TakeRow hands them out in
// order and checks each kind.
void TPropertyEditor::BeginRecaption(TEEListing *listing)
{
    FCurrent = listing;
    FRowCounter = 0;
    FRecaption = true;
}

TEESubListing *TPropertyEditor::AddSubListing(TEESubListing *&sub, TEEListing *parent,
                                              TEEListing *backTarget, TEEEintrag *opener,
                                              const std::function<void()> &addRows)
{
    // The parent's building state is saved first; when sub already exists, it becomes FCurrent
    // with counter 0, so re-captioning walks its rows.
    PushListing(sub);
    if (!sub) {
        // Rows created from here on go to the new sub-listing, starting at its top.
        sub = new TEESubListing(parent, backTarget);
        FCurrent = sub;
    }
    // The opener gets the sub-listing on both runs, so a re-captioned opener is handed the same
    // sub-listing again.
    if (opener)
        opener->SetSubListing(sub);
    if (addRows)
        addRows();
    // Restores the parent's listing, row counter, build listing and running top, so rows added
    // after this call continue the parent where it left off.
    PopListing();
    return sub;
}

// Only one level is saved: each push must be popped before the next push, or the first saved state
// is lost.
void TPropertyEditor::PushListing(TEEListing *listing)
{
    FSavedListing = FCurrent;
    FSavedCounter = FRowCounter;
    FSavedBuild = FBuild;
    FSavedTop = FRunningTop;
    FCurrent = listing;
    FRowCounter = 0;
}

void TPropertyEditor::PopListing()
{
    FCurrent = FSavedListing;
    FRowCounter = FSavedCounter;
    FBuild = FSavedBuild;
    FRunningTop = FSavedTop;
}

// Panels stay hidden until ShowListing picks the listing. FCurrent is set because Relayout stacks
// the current listing and its sub-listings, now without the hidden rows.
void TPropertyEditor::EndListing(TEEListing *listing)
{
    listing->Panel()->hide();
    for (TEESubListing *sub : listing->SubListings())
        sub->Panel()->hide();
    FCurrent = listing;
    FRecaption = false;
    Relayout();
}

void TPropertyEditor::AppendRow(TEEEintrag *row)
{
    // On the first run FBuild is the listing or sub-listing being created, which also parents the
    // row's widget.
    FBuild->FRows.push_back(row);
}

TEEEintrag *TPropertyEditor::NextRecaptionRow()
{
    // Null when the second run of a class adds more rows than the first; TakeRow turns that into
    // RecaptionMismatch.
    if (!FCurrent || FRowCounter >= int(FCurrent->FRows.size()))
        return nullptr;
    return FCurrent->FRows[FRowCounter++];
}

void TPropertyEditor::RecaptionMismatch(const char *kind)
{
    // The two runs of a class's InitListing differ: a programming fault that would bind captions
    // to the wrong rows.
    qFatal("Internal Error: re-captioning expected a row of kind %s at position %d", kind,
           FRowCounter);
}

// ---------------------------------------------------------------------------------------------
// Showing

TFLObject *TPropertyEditor::Target()
{
    // A QObject target is watched by a QPointer; once the object is destroyed the guard reads null
    // and rows stop reading and writing it. Other targets have no guard and are returned as set.
    if (FTargetIsObject && !FTargetGuard)
        return nullptr;
    return FTarget;
}

QRect TPropertyEditor::PanelGeometry(int targetLeft, int targetWidth, int clientWidth,
                                     int clientHeight, int ribbonBottom)
{
    // The panel goes left only when the target starts right of the panel's width and reaches into
    // the right strip. With clientWidth 1200: a target at 900, width 100 gives 900 > 400 and 1000
    // > 800, so x 0; one at 500, width 100 ends at 600, so x 800. The height below a ribbon ending
    // at 100 in a client 800 high is 700, never negative.
    const bool left =
        targetLeft > PanelWidth && targetLeft + targetWidth > clientWidth - PanelWidth;
    return QRect(left ? 0 : clientWidth - PanelWidth, ribbonBottom, PanelWidth,
                 std::max(0, clientHeight - ribbonBottom));
}

void TPropertyEditor::PlacePanel()
{
    TPropertyForm *form = TPropertyForm::Instance();
    QWidget *host = form ? form->Host() : nullptr;
    if (!host || !host->parentWidget())
        return;
    const QWidget *client = host->parentWidget();
    const int top = form->RibbonBottom();
    // Uses the side chosen by the last ShowListing instead of the target's position, so a resize
    // of the main window keeps the panel on its side.
    host->setGeometry(FPanelLeft ? 0 : client->width() - PanelWidth, top, PanelWidth,
                      std::max(0, client->height() - top));
}

void TPropertyEditor::ShowListing(TEEListing *listing, TFLObject *target)
{
    TPropertyForm *form = TPropertyForm::Instance();
    // A field still being edited belongs to the old target: it is written there before the
    // target changes (hiding its panel would otherwise report it to the new one).
    CommitEditing();
    if (form) {
        QWidget *host = form->Host();
        if (host && host->parentWidget()) {
            int left = 0, width = 0;
            // A target that is not a widget counts as position 0, width 0, which always puts the
            // panel on the right.
            if (const auto *w = dynamic_cast<const QWidget *>(target)) {
                left = w->x();
                width = w->width();
            }
            const QWidget *client = host->parentWidget();
            const QRect r =
                PanelGeometry(left, width, client->width(), client->height(), form->RibbonBottom());
            // When the client is exactly PanelWidth wide, the right side also starts at x 0, so
            // that case is not recorded as left.
            FPanelLeft = r.left() == 0 && client->width() != PanelWidth;
            host->setGeometry(r);
            host->raise();
        }
        form->PanelWidget()->show();
    }
    FTarget = target;
    // Only a QObject target gets a guard; FTargetIsObject tells Target() whether to consult it.
    auto *object = dynamic_cast<QObject *>(target);
    FTargetIsObject = object != nullptr;
    FTargetGuard = object;

    // The previous listing's panels are hidden; showing the same listing again keeps its panel and
    // only hides its sub-listings below.
    if (FCurrent && FCurrent != listing) {
        FCurrent->Panel()->hide();
        for (TEESubListing *sub : FCurrent->SubListings())
            sub->Panel()->hide();
    }
    FCurrent = listing;
    FCurrentSub = nullptr;
    if (FBackBar)
        FBackBar->hide();
    // After a null listing FCurrent stays null, so RefreshValues, Relayout and CommitEditing do
    // nothing until a listing is shown.
    if (!listing) {
        TDialogs::Instance().Message(
            form,
            QStringLiteral("EEList nicht initialisiert! Fehlender Aufruf von EEInit in uInit?"));
        return;
    }
    for (TEESubListing *sub : listing->SubListings())
        sub->Panel()->hide();
    // Loads through Target(), so with a destroyed target each row only publishes its tag.
    listing->LoadAll(Target());
    listing->Panel()->show();
    listing->Panel()->raise();
    StackRows(listing); // rows that fill the listing need its shown height
}

void TPropertyEditor::CommitEditing()
{
    if (!FCurrent)
        return;
    // Moving the focus makes a field being edited report its editing as done; a field of an
    // inactive window gets no focus events, so what is still pending is written directly.
    QWidget *focus = FCurrent->Panel()->focusWidget();
    if (focus && FCurrent->Panel()->isAncestorOf(focus))
        FCurrent->Panel()->setFocus();
    // A field that had the focus has already stored and cleared its pending edit, so CommitPending
    // writes only the fields that got no focus event.
    for (TEEEintrag *row : FCurrent->Rows())
        row->CommitPending();
    for (TEESubListing *sub : FCurrent->SubListings()) {
        QWidget *subFocus = sub->Panel()->focusWidget();
        if (subFocus && sub->Panel()->isAncestorOf(subFocus))
            sub->Panel()->setFocus();
        for (TEEEintrag *row : sub->Rows())
            row->CommitPending();
    }
}

void TPropertyEditor::HidePanel()
{
    TPropertyForm *form = TPropertyForm::Instance();
    if (!form || form->PanelWidget()->isHidden())
        return;
    CommitEditing();
    form->PanelWidget()->hide();
}

void TPropertyEditor::RefreshValues()
{
    TPropertyForm *form = TPropertyForm::Instance();
    if (!form || form->PanelWidget()->isHidden() || !FCurrent)
        return;
    FCurrent->LoadAll(Target());
    if (FCurrentSub) {
        // Indexed rows of the main listing have just published their own tags; the sub-listing
        // addresses the sub-item it was opened for.
        SetFLCurrentTag(FSubTag);
        FCurrentSub->LoadAll(Target());
    }
}

void TPropertyEditor::StackRows(TEEListing *listing)
{
    int top = 0;
    const int viewHeight = listing->Panel()->viewport()->height();
    for (TEEEintrag *row : listing->Rows()) {
        if (row->isHidden())
            continue;
        row->move(0, top);
        // A filling row takes the rest of the viewport, at least one row height: with a viewport
        // 500 high, a row at top 160 becomes 340 high; at top 480 it stays 40.
        if (row->FillsListing())
            row->resize(row->width(), std::max(RowHeight, viewHeight - top));
        top += row->height();
    }
    // The content's minimum height is the stacked total, so the scroll area scrolls once the rows
    // exceed the viewport.
    listing->Content()->setMinimumHeight(top);
}

void TPropertyEditor::Relayout()
{
    if (!FCurrent)
        return;
    StackRows(FCurrent);
    for (TEESubListing *sub : FCurrent->SubListings())
        StackRows(sub);
}

void TPropertyEditor::ShowSubListing(TEESubListing *sub)
{
    if (!sub)
        return;
    FSubTag = FLCurrentTag();
    sub->LoadAll(Target());
    sub->Panel()->show();
    sub->Panel()->raise();
    StackRows(sub);
    if (FBackBar) {
        FBackBar->show();
        FBackBar->raise();
        FBackButton->setFocus();
    }
    FCurrentSub = sub;
}

void TPropertyEditor::BackClicked()
{
    TEESubListing *sub = FCurrentSub;
    if (!sub)
        return;
    sub->Panel()->hide();
    const auto &siblings = sub->Parent()->SubListings();
    auto *back = dynamic_cast<TEESubListing *>(sub->BackTarget());
    // Only a back target that is a sibling sub-listing of the same parent becomes current again;
    // its panel was not hidden when this one opened. Any other back target returns to the main
    // listing lying underneath.
    if (!back || std::find(siblings.begin(), siblings.end(), back) == siblings.end()) {
        FBackBar->hide();
        FCurrentSub = nullptr;
    } else {
        FCurrentSub = back;
    }
    RefreshValues();
}

void TPropertyEditor::CreateBackBar()
{
    TPropertyForm &form = Form();
    FBackBar = new TFramePanel(&form);
    FBackBar->setObjectName(QStringLiteral("BackBar"));
    FBackBar->SetColor(BackBarColor);
    FBackButton = new TRibbonButton(FBackBar);
    FBackButton->setObjectName(QStringLiteral("BackButton"));
    FBackButton->setGeometry(5, 5, 100, 30);
    FBackButton->SetCaption(ResStr("upropertyeditor.seeback", "Zurück"));
    FBackButton->SetPicture(ArrowPicture(false));
    FBackButton->PicTop = 3;
    // One back bar serves all sub-listings, so its button calls the static BackClicked.
    QObject::connect(FBackButton, &TRibbonButton::clicked, [] { BackClicked(); });
    FBackBar->hide();
    // Arrange places the bar along the bottom of the form.
    form.Arrange();
}

void TPropertyEditor::Reset()
{
    // Nothing is deleted; the editor only drops its pointers to what is shown.
    FCurrent = nullptr;
    FCurrentSub = nullptr;
    FTarget = nullptr;
    FTargetGuard = nullptr;
    FTargetIsObject = false;
}

// ---------------------------------------------------------------------------------------------
// Listings

TEEListing::TEEListing()
{
    // Starts the building state: rows created next attach to this listing from its top.
    MakePanel();
    FBuild = this;
    FRunningTop = 0;
}

TEEListing::TEEListing(TSubTag)
{
    MakePanel();
}

TEEListing::~TEEListing()
{
    // Sub-listings are owned; deleting the panel also deletes its content widget and the rows
    // parented to it.
    for (TEESubListing *sub : FSubListings)
        delete sub;
    delete FPanel;
}

void TEEListing::MakePanel()
{
    TPropertyForm &form = Form();
    FPanel = new QScrollArea(&form);
    FPanel->setFrameShape(QFrame::NoFrame);
    // Rows are 380 wide in a 400-wide form, so no horizontal bar is needed; widgetResizable makes
    // the content follow the viewport.
    FPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPanel->setWidgetResizable(true);
    // The panel accepts focus so that CommitEditing can take it away from a field being edited.
    FPanel->setFocusPolicy(Qt::StrongFocus);
    FContent = new QWidget();
    Paint(FContent, PanelColor);
    FPanel->setWidget(FContent);
    Paint(FPanel, PanelColor);
    FPanel->hide();
    form.Arrange();
}

void TEEListing::LoadAll(TFLObject *target)
{
    for (TEEEintrag *row : FRows)
        row->LoadValue(target);
}

TEESubListing::TEESubListing(TEEListing *parent, TEEListing *backTarget)
    : TEEListing(TSubTag{}), FParent(parent), FBackTarget(backTarget)
{
    // Arrange reads this property to leave room for the back bar; MakePanel arranged before it was
    // set, so the form is arranged again below.
    FPanel->setProperty("subListing", true);
    // From here the parent owns and deletes this sub-listing.
    parent->FSubListings.push_back(this);
    FBuild = this;
    FRunningTop = 0;
    if (!FBackBar)
        CreateBackBar();
    Form().Arrange();
}

// ---------------------------------------------------------------------------------------------
// Rows

TEEEintrag::TEEEintrag() : QWidget(TPropertyEditor::BuildListing()->Content())
{
    // Each new row goes below the previous one: after two rows the running top is 80, so the third
    // covers 80 to 120.
    int &top = TPropertyEditor::RunningTop();
    setGeometry(0, top, TPropertyEditor::RowWidth, TPropertyEditor::RowHeight);
    top += TPropertyEditor::RowHeight;
    show();
}

void TEEEintrag::SetRowHeight(int height)
{
    // Changes only the running top, so it is meant for the row just created: an 80-pixel row moves
    // the next row down by 40 more.
    TPropertyEditor::RunningTop() += height - this->height();
    resize(width(), height);
}

void TEEEintrag::SetRowColor(int bgr)
{
    Paint(this, bgr);
}

void TEEEintrag::PublishTag() const
{
    // Indexed rows set the global tag before every read and write so that the accessors address
    // their sub-item.
    if (Indexed)
        SetFLCurrentTag(RowIndex);
}

void TEEEintrag::LoadValue(TFLObject *target)
{
    PublishTag();
    // A null target still publishes the tag; Load and AfterLoad need a target.
    if (!target)
        return;
    Load(*target);
    if (AfterLoad)
        AfterLoad(this, *target);
}

void TEEEintrag::StoreValue(QObject *sender)
{
    // The field that finished is no longer pending, so a later CommitPending does not write it
    // again.
    if (sender == FPending)
        FPending = nullptr;
    TFLObject *target = TPropertyEditor::Target();
    // Null when a QObject target has been destroyed; the edit is then dropped.
    if (!target)
        return;
    PublishTag();
    Store(*target, sender);
    // The instrument's picture in edit mode shows the change.
    if (auto *element = dynamic_cast<TNKElement *>(target))
        if (auto *pic = qobject_cast<TEditComp *>(element->EditComp))
            pic->Refresh();
}

void TEEEintrag::CommitPending()
{
    if (FPending)
        StoreValue(FPending);
}

void TEEEintrag::WatchEdit(QLineEdit *edit)
{
    // textEdited fires only on user input, not on setText during Load, so loading never marks a
    // field pending.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { FPending = edit; });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { StoreValue(edit); });
}
