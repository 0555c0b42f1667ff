/*
 * Reads the program's arguments once. Language options set Language and the host language, and
 * window options switch the view mode. A first argument that is not an option names a project to
 * open. The run-mode and connect options then pick the first mode tab, and the connect option also
 * connects the terminal.
 */
#include "uCmdArgs.h"

#include "uAppHost.h"
#include "uDialogs.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uResStrings.h"
#include "uTerminal.h"
#include "uViewMode.h"

#include <QDir>

namespace {
// True when any argument begins with option, ignoring case: "-FULLSCREEN" matches, and "-lang=de"
// also matches an argument "-lang=deutsch".
bool HasOption(const QStringList &args, const char *option)
{
    const QString o = QString::fromLatin1(option);
    for (const QString &a : args)
        if (a.startsWith(o, Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

void TCmdArgs::Evaluate(const QStringList &args, TAppHost &host, TFileHandling &files,
                        TViewMode &view)
{
    if (args.isEmpty())
        return;
    // Each code is tested in turn, so with several language options the last present in this order
    // wins: "-lang=de -lang=zh" ends as zh.
    for (const char *code : {"de", "en", "zh"}) {
        if (HasOption(args, (QByteArray("-lang=") + code).constData())) {
            Language = QString::fromLatin1(code);
            host.SetLanguage(Language);
        }
    }
    if (HasOption(args, "-fullscreen"))
        view.FullScreen();
    if (HasOption(args, "-fullwindow"))
        view.FullWindow();

    const QString first = args.first();
    // Only the first argument can be a file. An option there means no file, and it also skips the
    // run-mode and connect checks below.
    if (first.startsWith(u'-'))
        return;
    qCDebug(lcFiles).noquote() << "filename:" << ('"' + first + '"');
    if (first.endsWith(QStringLiteral(".nork"))) {
        QString fileName = first;
        // A bare name such as "demo.nork" has no path part and is taken as relative to the current
        // directory.
        if (ExtractPath(first).isEmpty())
            fileName = QDir::currentPath() + QDir::separator() + first;
        if (!files.OpenFile(fileName))
            TDialogs::Instance().Message(
                host.DialogParent(),
                ResStr("ufilehandling.sfilemsgopenerror2", "Fehler beim Öffnen der Datei") +
                    QStringLiteral(" \"") + first + u'"');
    }
    if (HasOption(args, "-runmode"))
        host.SelectModeTab(0);
    if (HasOption(args, "-connect")) {
        host.SelectModeTab(0);
        if (TTerminal *router = TTerminal::Instance())
            router->Connect();
    }
}
