/*
 * About window: a bold title, three read-only frameless text boxes and a close button, stacked in
 * a vertical layout. The constructor only builds the controls. FillTexts sets all three boxes
 * through ResStr, so calling it again replaces their texts with the current string table's.
 */
#include "uAbout.h"

#include "uResStrings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A shared helper makes each text box read-only and without a frame.
QPlainTextEdit *Memo(QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    return m;
}
} // namespace

// Qt::Window makes the widget a top-level window of its own even when it has a parent.
TFormAbout::TFormAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(ResStr("tformabout.caption", "Über Norvak"));
    resize(460, 420);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(ResStr("tformabout.label1.caption", "Norvak – Instrumententafeln für "
                                                            "Geräte mit Textprotokoll"),
                        this);
    QFont f = Label1->font();
    // The title is three points larger than the default font, and bold.
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    Label1->setFont(f);
    layout->addWidget(Label1);
    MemoVersion = Memo(this);
    // The version box is capped at 70 pixels; the other two boxes share the remaining height.
    MemoVersion->setMaximumHeight(70);
    layout->addWidget(MemoVersion);
    MemoLibs = Memo(this);
    layout->addWidget(MemoLibs);
    MemoTerms = Memo(this);
    layout->addWidget(MemoTerms);
    Button1 = new QPushButton(ResStr("tformabout.button1.caption", "Schließen"), this);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    // WA_DeleteOnClose is not set here, so close only hides the window.
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
}

void TFormAbout::FillTexts()
{
    // The version and date text is fixed; only the labels in front of it come from ResStr.
    MemoVersion->setPlainText(
        ResStr("uabout.saboutversion", "Version: ") + QStringLiteral("V0.95 (Linux32)\n") +
        ResStr("uabout.saboutdate", "Datum: ") + QStringLiteral("25.03.2017\n") +
        ResStr("uabout.saboutcopy", "© Die Norvak-Entwickler. Alle Rechte vorbehalten."));
    MemoLibs->setPlainText(ResStr(
        "uabout.saboutlibs",
        "Verwendete offene Bibliotheken:\nQt 6 (LGPL 3)\nQCustomPlot (GPL 3)\nlibcurl (curl-"
        "Lizenz)"));
    MemoTerms->setPlainText(ResStr(
        "uabout.slicence",
        "Nutzungsbedingungen: Norvak wird ohne jede Gewährleistung bereitgestellt. Die Nutzung "
        "erfolgt auf eigene Gefahr; für Schäden an Geräten, Daten oder Anlagen wird keine "
        "Haftung übernommen."));
}
