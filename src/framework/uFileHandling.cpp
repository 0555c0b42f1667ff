/*
 * Implements the project commands on top of the host, keeping the current file name in
 * TFileLoad::FileName. Unsaved edits are found by comparing a snapshot of the project as it would
 * be saved, without edittext lines, against the snapshot taken at the last new, open or successful
 * write. Open and NewProjectCmd call ConfirmDiscard first, and Save falls back to SaveAs when the
 * project has no name.
 */
#include "uFileHandling.h"

#include "uAppHost.h"
#include "uDialogs.h"
#include "uFileLoader.h"
#include "uPorts.h"
#include "uResStrings.h"
#include "uTerminal.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

Q_LOGGING_CATEGORY(lcFiles, "norvak.files", QtWarningMsg)

namespace {
QString ProjectFilter() { return QStringLiteral("Norvak Projekt (*.nork)"); }

// Operating a panel changes a few stored values (the text typed into an output field). That is
// not an edit of the project: a kiosk panel must close without a question.
QByteArray WithoutOperatingState(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    for (const QByteArray &line : data.split('\n')) {
        // Drops lines that are exactly "edittext" or begin with "edittext ", keeping every other
        // line. Each kept line gets a newline, so output and input can differ at the end. Both
        // compared snapshots pass through this same filter, so the comparison is unaffected.
        if (line.startsWith("edittext ") || line == "edittext")
            continue;
        out += line;
        out += '\n';
    }
    return out;
}
} // namespace

// The first snapshot is taken at construction, so the project present then counts as saved.
TFileHandling::TFileHandling(TAppHost &host) : FHost(host) { FSaved = Snapshot(); }

QString TFileHandling::Caption(const QString &fileName)
{
    const QString product = QStringLiteral("Norvak");
    if (fileName.isEmpty())
        return product;
    QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at index 0 is kept: "a.b.nork" becomes "a.b", while ".nork" stays ".nork". The name is
    // then cut to 32 characters before " - Norvak".
    if (dot > 0)
        name.truncate(dot);
    return name.left(32) + QStringLiteral(" - ") + product;
}

void TFileHandling::UpdateCaption() { FHost.SetCaption(Caption(TFileLoad::FileName)); }

QByteArray TFileHandling::Snapshot() const
{
    return WithoutOperatingState(SaveProjectData(FHost.ProjectSections()));
}

bool TFileHandling::Modified() const { return Snapshot() != FSaved; }

void TFileHandling::MarkSaved() { FSaved = Snapshot(); }

bool TFileHandling::ConfirmDiscard()
{
    if (!Modified())
        return true;
    const auto answer = TDialogs::Instance().AskSave(
        FHost.DialogParent(),
        ResStr("ufilehandling.sfileasksave",
               "Das Projekt wurde geändert. Sollen die Änderungen gespeichert werden?"));
    switch (answer) {
    case TDialogs::TSaveAnswer::Save:
        // Save may show the save-as dialog and be cancelled, or it may fail. The caller may go on
        // only when Save returned true and the project now matches the saved snapshot.
        return Save() && !Modified();
    case TDialogs::TSaveAnswer::Discard:
        return true;
    case TDialogs::TSaveAnswer::Cancel:
        break;
    }
    return false;
}

void TFileHandling::NewProject()
{
    if (TTerminal *router = TTerminal::Instance())
        router->Disconnect();
    FHost.ClearSheets();
    TNKPort::FreeAll();
    TFileLoad::FileName.clear();
    FHost.SelectModeTab(1);
    UpdateCaption();
    MarkSaved();
}

void TFileHandling::NewProjectCmd()
{
    if (ConfirmDiscard())
        NewProject();
}

bool TFileHandling::OpenFile(const QString &fileName)
{
    // The load starts from an empty, disconnected project. OpenFile itself asks nothing; Open
    // calls ConfirmDiscard before it.
    NewProject();
    TFileLoad::FileName = fileName;
    TFileLoad::ProjectPath = ExtractPath(fileName);
    const bool ok = LoadProject(fileName);
    if (!ok) {
        // Nothing was read: keep the new project unnamed, so that a later Save cannot overwrite
        // the file that failed to open.
        TFileLoad::FileName.clear();
    }
    FHost.SelectModeTab(1);
    FHost.SelectFirstSheet();
    UpdateCaption();
    // Marked saved even after a failed load, so whatever was read counts as unmodified.
    MarkSaved();
    return ok;
}

void TFileHandling::Open()
{
    if (!ConfirmDiscard())
        return;
    const QString file = TDialogs::Instance().OpenFileName(
        FHost.DialogParent(), ResStr("ufilehandling.sfileopen", "Öffnen"), ProjectFilter(),
        QDir::currentPath());
    if (file.isEmpty())
        return;
    if (!OpenFile(file))
        TDialogs::Instance().Message(
            FHost.DialogParent(),
            ResStr("ufilehandling.sfilemsgopenerror", "Fehler beim Öffnen der Datei."));
}

bool TFileHandling::Write(const QString &fileName)
{
    int missing = 0;
    const auto sections = FHost.ProjectSections(&missing);
    // A missing count above zero only shows a message; saving goes on with the sections returned.
    if (missing > 0)
        TDialogs::Instance().Message(FHost.DialogParent(),
                                     QStringLiteral("NKFileLoadSet not assigned in Unit uInit!"));
    const bool ok = SaveProject(fileName, sections);
    if (ok)
        MarkSaved();
    else
        TDialogs::Instance().Message(
            FHost.DialogParent(),
            ResStr("ufilehandling.sfilemsgsaveerror",
                   "Fehler beim Speichern: Datei kann nicht geöffnet werden."));
    return ok;
}

bool TFileHandling::SaveAs()
{
    const QString file = TDialogs::Instance().SaveFileName(
        FHost.DialogParent(), ResStr("ufilehandling.sfilesave", "Speichern unter"),
        ProjectFilter(), QStringLiteral("nork"));
    if (file.isEmpty())
        return false;
    // The name is set before writing, so a failed write still leaves the project named after the
    // chosen file. The caption is updated either way.
    TFileLoad::FileName = file;
    TFileLoad::ProjectPath = ExtractPath(file);
    const bool ok = Write(file);
    UpdateCaption();
    return ok;
}

bool TFileHandling::Save()
{
    if (TFileLoad::FileName.isEmpty())
        return SaveAs();
    return Write(TFileLoad::FileName);
}
