#pragma once
// One small layer for every message box and modal question, so that tests and
// batch mode answer them instead of blocking. Code calls UserPrompt(); the
// default implementation shows Qt message boxes on the GUI thread and, off the
// GUI thread or without a GUI, logs the message and returns the negative answer.

#include <QString>
#include <QStringList>

class IUserPrompt
{
public:
    virtual ~IUserPrompt() = default;
    virtual void Information(const QString& sTitle, const QString& sText) = 0;
    virtual void Warning(const QString& sTitle, const QString& sText) = 0;
    virtual void Critical(const QString& sTitle, const QString& sText) = 0;
    // Yes/No question; true for Yes.
    virtual bool Question(const QString& sTitle, const QString& sText) = 0;
    // Asks for one line of text; bMasked hides what is typed (passwords,
    // pass phrases). Returns false when the user cancels.
    virtual bool GetText(const QString& sTitle, const QString& sLabel, QString& sText, bool bMasked) = 0;
    // A question with the given buttons, in order, and a Cancel button; the
    // index of the button chosen, -1 for Cancel or Escape.
    virtual int Choose(const QString& sTitle, const QString& sText, const QStringList& qButtons) = 0;
    // File dialogs without a parent; an empty text when the user cancels.
    virtual QString GetOpenFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) = 0;
    virtual QString GetSaveFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) = 0;
};

// The prompt in force. Never null.
IUserPrompt* UserPrompt();
// Installs a prompt (not owned); null restores the default.
void SetUserPrompt(IUserPrompt* pPrompt);

// The folder a file dialog starts in: the first file dialog of the process
// starts in the current directory when it is given none; that first dialog
// ends the rule, and later ones get what they are given.
QString FirstDialogDirectory(const QString& sDirectory);
