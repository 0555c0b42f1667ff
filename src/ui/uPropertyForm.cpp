/*
 * Hosts the property listings: one form, registered as the global instance, sits inside a host
 * panel and parents every listing panel and the back bar. Arrange fills the form with each listing
 * panel and, under sub-listings, leaves the bottom strip to the back bar. Host resizes reach the
 * form through an event filter, and the form's own resize then rearranges and restacks the rows.
 * The sheet background's listing is built here with accessors that reach the background of a
 * TSheet target.
 */
#include "uPropertyForm.h"

#include "uFramePanel.h"
#include "uPropertyEditor.h"
#include "uPropertyRows.h"
#include "uResStrings.h"
#include "uRibbonButton.h"
#include "uSheet.h"
#include "uSheetBckgnd.h"

#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>

namespace {
// The last form constructed; Instance returns it, and the destructor clears it only while it is
// still this one.
TPropertyForm *gForm = nullptr;
}

TPropertyForm::TPropertyForm(QWidget *host) : QWidget(host)
{
    setObjectName(QStringLiteral("PropertyForm"));
    gForm = this;
    SetHost(host);
}

void TPropertyForm::SetHost(QWidget *host)
{
    // The old host's filter is removed, so only the current host's resizes move the form.
    if (FHost)
        FHost->removeEventFilter(this);
    FHost = host;
    setParent(host);
    // A size below the sheets' text, so that captions such as "zeigen" fit their boxes.
    QFont small = font();
    small.setPointSize(9);
    setFont(small);
    if (host) {
        host->installEventFilter(this);
        // The host is made panel-wide and hidden; ShowListing shows and places it through
        // PanelWidget, with the form already visible inside.
        host->resize(TPropertyEditor::PanelWidth, host->height());
        setGeometry(host->rect());
        host->hide();
        show();
    } else {
        // Without a host the form is its own frameless window, 400 by 600, and is itself what
        // ShowListing shows and HidePanel hides.
        setWindowFlag(Qt::FramelessWindowHint);
        resize(TPropertyEditor::PanelWidth, 600);
    }
}

TPropertyForm::~TPropertyForm()
{
    if (gForm == this)
        gForm = nullptr;
    // The listing panels are children of this form, so the editor forgets the shown listing and
    // target along with it.
    TPropertyEditor::Reset();
}

TPropertyForm *TPropertyForm::Instance()
{
    return gForm;
}

QWidget *TPropertyForm::PanelWidget()
{
    return FHost ? FHost : this;
}

void TPropertyForm::Arrange()
{
    const int w = width();
    const int h = height();
    TFramePanel *bar = TPropertyEditor::BackBar();
    for (QObject *child : children()) {
        auto *panel = qobject_cast<QScrollArea *>(child);
        if (!panel)
            continue;
        // Sub-listing panels end one pixel below the back bar's top: with h 700 a panel is 661
        // high and the bar starts at 660.
        if (panel->property("subListing").toBool())
            panel->setGeometry(0, 0, w, h - TPropertyEditor::BackBarHeight + 1);
        else
            panel->setGeometry(0, 0, w, h);
    }
    // The bar exists only once the first sub-listing has been built.
    if (bar)
        bar->setGeometry(0, h - TPropertyEditor::BackBarHeight, w, TPropertyEditor::BackBarHeight);
}

bool TPropertyForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on, not consumed; the form's resizeEvent then arranges and restacks.
    if (watched == FHost && event->type() == QEvent::Resize)
        setGeometry(FHost->rect());
    return QWidget::eventFilter(watched, event);
}

void TPropertyForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Arrange();
    // Rows that fill the listing follow its height.
    TPropertyEditor::Relayout();
}

void TPropertyForm::changeEvent(QEvent *event)
{
    // The back button belongs to no listing, so re-captioning does not reach it; its caption is
    // re-read here.
    if (event->type() == QEvent::LanguageChange && TPropertyEditor::BackButton())
        TPropertyEditor::BackButton()->SetCaption(ResStr("upropertyeditor.seeback", "Zurück"));
    QWidget::changeEvent(event);
}

namespace {
// Null until InitBackgroundListing first runs; later runs re-caption the same listing.
TEEListing *gBackgroundListing = nullptr;

template <class V, class G, class S> TEEAccess<V> OfBackground(G get, S set)
{
    // A target that is not a TSheet with a background reads as V{} (0 for the colours, an empty
    // string for the file) and ignores writes.
    return {[get](const TFLObject &o) -> V {
                const auto *sheet = dynamic_cast<const TSheet *>(&o);
                return sheet && sheet->Background() ? V(get(*sheet->Background())) : V{};
            },
            [set](TFLObject &o, const V &v) {
                auto *sheet = dynamic_cast<TSheet *>(&o);
                if (sheet && sheet->Background())
                    set(*sheet->Background(), v);
            }};
}
} // namespace

TEEListing *BackgroundListing()
{
    return gBackgroundListing;
}

void InitBackgroundListing()
{
    using B = TSheetBckgnd;
    // Rows are re-captioned by position, so their kinds and order must stay the same on every run.
    TPropertyEditor::BeginListing(gBackgroundListing);
    TEEETitel::Add(ResStr("usheetbckgnd.ssbktitel", "Blatthintergrund"));
    TEEELinie::Add();
    TEEEFarbe::Add(ResStr("usheetbckgnd.ssbkausf", "Ausführen"),
                   OfBackground<int>([](const B &b) { return b.RunColor(); },
                                     [](B &b, int c) { b.SetRunColor(c); }));
    TEEEFarbe::Add(ResStr("usheetbckgnd.ssbkbearb", "Bearbeiten"),
                   OfBackground<int>([](const B &b) { return b.EditColor(); },
                                     [](B &b, int c) { b.SetEditColor(c); }));
    TEEELinie::Add();
    // Mode and picture decide which sizes are the user's and which follow from the picture.
    TEEEAuswahlbox::Add(ResStr("usheetbckgnd.ssbkmodus", "Bildmodus"),
                        {ResStr("usheetbckgnd.ssbkmstretch", "Strecken"),
                         ResStr("usheetbckgnd.ssbkmfixwidth", "Feste Breite"),
                         ResStr("usheetbckgnd.ssbkmfixheight", "Feste Höhe"),
                         ResStr("usheetbckgnd.ssbkmorig", "Originalgröße")},
                        OfBackground<int>([](const B &b) { return b.PicMode(); },
                                          [](B &b, int m) {
                                              // Mode, size and picture changes reload every row,
                                              // because the shown width and height and their
                                              // editability depend on them.
                                              b.SetPicMode(m);
                                              TPropertyEditor::RefreshValues();
                                          }));
    TEEEIntPaar *size = TEEEIntPaar::Add(
        ResStr("unkcontrols.snksize", "Abmaße"), ResStr("unkcontrols.snkwidth", "Breite"),
        ResStr("unkcontrols.snkheight", "Höhe"),
        OfBackground<int>([](const B &b) { return b.ShownWidth(); },
                          [](B &b, int w) {
                              b.SetUserWidth(w);
                              TPropertyEditor::RefreshValues();
                          }),
        OfBackground<int>([](const B &b) { return b.ShownHeight(); },
                          [](B &b, int h) {
                              b.SetUserHeight(h);
                              TPropertyEditor::RefreshValues();
                          }));
    // After each load the width and height fields are enabled as the background allows; with no
    // background both are disabled.
    size->AfterLoad = [](TEEEintrag *row, const TFLObject &o) {
        const auto *sheet = dynamic_cast<const TSheet *>(&o);
        auto *pair = static_cast<TEEEIntPaar *>(row);
        const B *b = sheet ? sheet->Background() : nullptr;
        pair->Edit1->setEnabled(b && b->WidthEditable());
        pair->Edit2->setEnabled(b && b->HeightEditable());
    };
    TEEEBildDatei::Add(ResStr("usheetbckgnd.ssbkpicfile", "Bilddatei"),
                       OfBackground<QString>([](const B &b) { return b.PicFile(); },
                                             [](B &b, const QString &f) {
                                                 b.SetPicFile(f);
                                                 TPropertyEditor::RefreshValues();
                                             }));
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        80, ResStr("usheetbckgnd.ssbkdescr",
                   "Hintergrundfarben und Hintergrundbild.\nDie Einstellungen beziehen sich nur "
                   "auf das aktuelle Blatt. Weitere Blätter werden getrennt eingestellt."));
    TEEELinie::Add();
    TPropertyEditor::EndListing(gBackgroundListing);
}
