#pragma once
// The command line: language, window mode, a project to open, run mode and connection.

#include <QString>
#include <QStringList>

class TAppHost;
class TFileHandling;
class TViewMode;

class TCmdArgs {
public:
    // Arguments without the program name. Runs once, when the main window first becomes idle.
    static void Evaluate(const QStringList &args, TAppHost &host, TFileHandling &files,
                         TViewMode &view);
    // The language asked for on the command line ("de", "en", "zh"), empty when none.
    static inline QString Language;
};
