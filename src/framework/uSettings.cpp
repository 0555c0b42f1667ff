/*
 * Holds one process-wide settings object and maps its six fields onto keys of the NKGENERAL
 * project-file section. Each key gets a read accessor and a setter lambda. Every setter stores the
 * value and then calls Changed, so OnChanged fires once for each value applied and the main window
 * can refresh its controls.
 */
#include "uSettings.h"

TSettings &TSettings::Instance()
{
    // A function-local static: it is built on the first call and then shared by the section
    // factory and every other caller.
    static TSettings settings;
    return settings;
}

void TSettings::RegisterFileSection()
{
    TFLBuilder<TSettings>::Register(QStringLiteral("NKGENERAL"), [] { return &Instance(); })
        .Bool(QStringLiteral("showCompileState"), &TSettings::ShowCompileState,
              [](TSettings &s, bool v) {
                  s.ShowCompileState = v;
                  s.Changed();
              })
        .Bool(QStringLiteral("consoleActive"), &TSettings::ConsoleActive,
              [](TSettings &s, bool v) {
                  s.ConsoleActive = v;
                  s.Changed();
              })
        .Bool(QStringLiteral("consoleRecActive"), &TSettings::ConsoleRecActive,
              [](TSettings &s, bool v) {
                  s.ConsoleRecActive = v;
                  s.Changed();
              })
        .String(QStringLiteral("consoleRecFile"), &TSettings::ConsoleRecFile,
                [](TSettings &s, const QString &v) {
                    s.ConsoleRecFile = v;
                    s.Changed();
                })
        .Font(QStringLiteral("consoleFont"), &TSettings::ConsoleFont,
              [](TSettings &s, const TNKFont &v) {
                  s.ConsoleFont = v;
                  s.Changed();
              })
        .Color(QStringLiteral("consoleBackColor"), &TSettings::ConsoleBackColor,
               [](TSettings &s, int v) {
                   s.ConsoleBackColor = v;
                   s.Changed();
               });
}
