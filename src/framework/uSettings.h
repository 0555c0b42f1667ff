#pragma once
// General settings of a project (section NKGENERAL): the compile-state option and the console
// options. They travel inside each project file, not with the user's machine.

#include "uFileLoader.h"
#include "uFLObject.h"

#include <QString>

#include <functional>

class TSettings : public TFLObject {
public:
    static TSettings &Instance();
    // Declares NKGENERAL; the first section of every project file.
    static void RegisterFileSection();

    bool ShowCompileState = true;
    bool ConsoleActive = true;
    bool ConsoleRecActive = false;
    QString ConsoleRecFile;
    TNKFont ConsoleFont = TNKFont::Default();
    int ConsoleBackColor = 0xFFFFFF;

    // Runs after a value was read from a project, so the main window shows it in its controls.
    std::function<void()> OnChanged;

private:
    void Changed()
    {
        if (OnChanged)
            OnChanged();
    }
};
