#include "uDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {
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
    return TSaveAnswer::Cancel;
}

TDialogs &TDialogs::Instance()
{
    static TDialogs standard;
    return gInstalled ? *gInstalled : standard;
}

void TDialogs::SetInstance(TDialogs *dialogs) { gInstalled = dialogs; }
