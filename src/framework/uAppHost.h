#pragma once
// What the project handling, the command line and the view modes need of the main window.

#include "uFileLoader.h"

#include <QString>

#include <vector>

class QWidget;

class TAppHost {
public:
    virtual ~TAppHost() = default;

    virtual QWidget *DialogParent() = 0;
    virtual void SetCaption(const QString &caption) = 0;

    // New project: clear the edit selection, remove every sheet but the first and empty the first,
    // which becomes the current sheet and takes the next sheet section of a project file.
    virtual void ClearSheets() = 0;
    virtual void SelectModeTab(int index) = 0;   // runs the mode switch when the tab changes
    virtual int ModeTab() const = 0;
    virtual void SelectFirstSheet() = 0;
    // Every section of the project in file order. Instruments without a file section are left
    // out and counted in missingSets.
    virtual std::vector<TFLSection> ProjectSections(int *missingSets = nullptr) = 0;

    // Full-window and full-screen views: the ribbon gives way to the bar of the view (0 normal,
    // 1 full window, 2 full screen).
    virtual void ShowViewBars(int mode) = 0;
    virtual QWidget *Window() = 0;

    // Language chosen on the command line or from the menu ("de", "en", "zh").
    virtual void SetLanguage(const QString &code) = 0;
};
