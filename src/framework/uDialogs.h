#pragma once
// All file dialogs and message boxes of the application go through one service object, so that
// tests can answer them without a modal loop.

#include <QFont>
#include <QString>

class QWidget;

class TDialogs {
public:
    enum class TSaveAnswer { Save, Discard, Cancel };

    virtual ~TDialogs() = default;
    // Empty result: cancelled.
    virtual QString OpenFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &dir);
    virtual QString SaveFileName(QWidget *parent, const QString &title, const QString &filter,
                                 const QString &defaultSuffix);
    virtual void Message(QWidget *parent, const QString &text);
    // "Save the changes?" with Save, Discard and Cancel.
    virtual TSaveAnswer AskSave(QWidget *parent, const QString &text);
    // Colour dialog starting at initial ($BBGGRR); -1: cancelled.
    virtual int ColorDialog(QWidget *parent, int initial);
    // Font dialog starting at initial; false: cancelled, font unchanged.
    virtual bool FontDialog(QWidget *parent, QFont &font);

    // The service in use; a test installs its own for its scope.
    static TDialogs &Instance();
    static void SetInstance(TDialogs *dialogs); // nullptr restores the standard dialogs
};
