#pragma once
// Project file handling: new, open, save, save as, the window caption and the question before
// unsaved edits would be lost.

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

class TAppHost;

Q_DECLARE_LOGGING_CATEGORY(lcFiles)

class TFileHandling {
public:
    explicit TFileHandling(TAppHost &host);

    // Empties the project: disconnects, removes every interface and every sheet but the first.
    void NewProject();
    // The button and menu commands; each first offers to save unsaved edits.
    void NewProjectCmd();
    void Open();
    bool Save();
    bool SaveAs();
    // Loads a project file the caller named (command line); false when it cannot be read.
    bool OpenFile(const QString &fileName);
    void UpdateCaption();

    // Unsaved edits: saving now would write something else than the last load or save did.
    bool Modified() const;
    // Asks whether to save unsaved edits; false when the user cancels (or saving failed).
    bool ConfirmDiscard();
    // Remembers the project as it is now as the saved state.
    void MarkSaved();

    static QString Caption(const QString &fileName);   // "name - Norvak" or "Norvak"

private:
    QByteArray Snapshot() const;
    bool Write(const QString &fileName);

    TAppHost &FHost;
    QByteArray FSaved;
};
