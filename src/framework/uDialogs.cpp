/*
 * Default implementations of the dialog service wrap Qt's file, colour and font dialogs and its
 * message boxes. Instance returns a service installed with SetInstance, or a function-local
 * standard one when none is installed. Every caller therefore reaches dialogs through one
 * replaceable object.
 */
#include "uDialogs.h"

#include "uQtColor.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace {
// The installed replacement is not owned here, so whoever installs it has to reset it with nullptr
// before destroying it.
TDialogs *gInstalled = nullptr;
}

QString TDialogs::OpenFileName(QWidget *parent, const QString &title, const QString &filter,
                               const QString &dir)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString TDialogs::SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                               const QString &defaultSuffix)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling, or accepting with no file selected, yields an empty name, matching
    // OpenFileName's cancel result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TDialogs::Message(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QStringLiteral("Norvak"), text);
}

TDialogs::TSaveAnswer TDialogs::AskSave(QWidget *parent, const QString &text)
{
    const auto button = QMessageBox::question(
        parent, QStringLiteral("Norvak"), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (button == QMessageBox::Save)
        return TSaveAnswer::Save;
    if (button == QMessageBox::Discard)
        return TSaveAnswer::Discard;
    // Any other result, such as closing the box, counts as Cancel.
    return TSaveAnswer::Cancel;
}

int TDialogs::ColorDialog(QWidget *parent, int initial)
{
    const QColor c = QColorDialog::getColor(ToQColor(initial), parent);
    // An invalid colour means the dialog was cancelled; otherwise FromQColor converts the chosen
    // colour back to the integer form.
    return c.isValid() ? FromQColor(c) : -1;
}

bool TDialogs::FontDialog(QWidget *parent, QFont &font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

TDialogs &TDialogs::Instance()
{
    static TDialogs standard;
    return gInstalled ? *gInstalled : standard;
}

void TDialogs::SetInstance(TDialogs *dialogs) { gInstalled = dialogs; }
