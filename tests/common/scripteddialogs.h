#pragma once
// A dialog service for window tests: answers every dialog from the test's script and records what
// was asked, so that no test ever waits for a user.

#include "uDialogs.h"

#include <QString>
#include <QStringList>

// Answers every dialog from the test's script and records what was asked.
class TScriptedDialogs : public TDialogs {
public:
    TScriptedDialogs() { TDialogs::SetInstance(this); }
    ~TScriptedDialogs() override { TDialogs::SetInstance(nullptr); }

    QString OpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        ++OpenAsked;
        return OpenAnswer;
    }
    QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        ++SaveAsked;
        return SaveAnswer;
    }
    void Message(QWidget *, const QString &text) override { Messages << text; }
    TSaveAnswer AskSave(QWidget *, const QString &) override
    {
        ++AskSaveCount;
        return SaveQuestionAnswer;
    }

    QString OpenAnswer, SaveAnswer;
    TSaveAnswer SaveQuestionAnswer = TSaveAnswer::Cancel;
    QStringList Messages;
    int OpenAsked = 0, SaveAsked = 0, AskSaveCount = 0;
};
