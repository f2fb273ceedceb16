#pragma once
// One small layer for every message box and modal question, so that tests and
// batch mode answer them instead of blocking. Code calls UserPrompt(); the
// default implementation shows Qt message boxes on the GUI thread and, off the
// GUI thread or without a GUI, logs the message and returns the negative answer.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QColor;
class QDialog;
class QFont;
class QPoint;

class IUserPrompt
{
public:
    virtual ~IUserPrompt() = default;
    virtual void Information(const QString& sTitle, const QString& sText) = 0;
    virtual void Warning(const QString& sTitle, const QString& sText) = 0;
    virtual void Critical(const QString& sTitle, const QString& sText) = 0;
    // Yes/No question; true for Yes.
    virtual bool Question(const QString& sTitle, const QString& sText) = 0;
    // A warning that asks whether to go on anyway: Yes and Cancel, Cancel
    // the default (Return and Escape cancel), sDetail the informative text
    // under the message; true for Yes. Prompts without a box of their own
    // ask it as a Question of the message and the detail joined by an empty
    // line.
    virtual bool WarningYesCancel(const QString& sTitle, const QString& sText, const QString& sDetail);
    // Asks for one line of text; bMasked hides what is typed (passwords,
    // pass phrases). Returns false when the user cancels.
    virtual bool GetText(const QString& sTitle, const QString& sLabel, QString& sText, bool bMasked) = 0;
    // A question with the given buttons, in order, and a Cancel button; the
    // index of the button chosen, -1 for Cancel or Escape.
    virtual int Choose(const QString& sTitle, const QString& sText, const QStringList& qButtons) = 0;
    // File dialogs without a parent; an empty text when the user cancels.
    virtual QString GetOpenFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) = 0;
    virtual QString GetSaveFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) = 0;
    // A save dialog that also reports the filter the user chose (in
    // sSelectedFilter, which on entry is the filter offered first).
    virtual QString GetSaveFileNameWithFilter(const QString& sCaption, const QString& sDirectory,
                                              const QString& sFilter, QString& sSelectedFilter) = 0;
    // Several existing files at once; an empty list when the user cancels.
    virtual QStringList GetOpenFileNames(const QString& sCaption, const QString& sDirectory, const QString& sFilter) = 0;
    // An existing folder; an empty text when the user cancels.
    virtual QString GetExistingDirectory(const QString& sCaption, const QString& sDirectory) = 0;
    // A number between dMin and dMax with nDecimals decimals, starting at
    // dValue; false when the user cancels (dValue is then unchanged).
    virtual bool GetDouble(const QString& sTitle, const QString& sLabel, double& dValue,
                           double dMin, double dMax, int nDecimals) = 0;
    // A whole number between nMin and nMax, starting at nValue.
    virtual bool GetInteger(const QString& sTitle, const QString& sLabel, int& nValue, int nMin, int nMax) = 0;
    // A colour, starting at qColor; false when the user cancels.
    virtual bool GetColor(const QString& sTitle, QColor& qColor) = 0;
    // A font, starting at qFont; false when the user cancels.
    virtual bool GetFont(const QString& sTitle, QFont& qFont) = 0;
    // A pop-up menu of the entries at a global screen position; the index of
    // the entry chosen, -1 when the menu is closed without a choice. Empty
    // entries show as separators and cannot be chosen.
    virtual int ChooseFromMenu(const QStringList& qEntries, const QPoint& qGlobalPosition) = 0;
    // A pop-up menu of the actions themselves at a global screen position,
    // each as it stands: text, icon, enabled, checkable and checked. Null
    // entries show as separators. A disabled entry cannot be chosen; the
    // entry chosen is triggered, as a menu triggers it. Returns the action
    // triggered, null when the menu is closed without a choice.
    virtual QAction* RunActionMenu(const QList<QAction*>& qActions, const QPoint& qGlobalPosition) = 0;
    // A list of names to edit, one per row, under a headline; false when the
    // user cancels (qNames is then unchanged). The names given back are
    // unique and none is empty.
    virtual bool EditNames(const QString& sTitle, const QString& sHeadline, QStringList& qNames) = 0;
    // Runs a configured modal dialog of the program (check lists, choices,
    // the issues dialog ...): QDialog::Accepted or QDialog::Rejected as the
    // user left it, or -1 when no dialog can be shown (no GUI, off the GUI
    // thread, or a test that gives no answer). Callers read the dialog's
    // results only after Accepted.
    virtual int RunDialog(QDialog& qDialog) = 0;
    // Progress of long work on the GUI thread: nDone of nTotal steps are
    // done. The first call opens a window-modal progress box with a Cancel
    // button (shown once the work has lasted a moment), a call with nDone at
    // or beyond nTotal closes it, and every call lets the window repaint.
    // False once the user has cancelled: the caller stops, undoes what it
    // began and closes the box. The default shows a QProgressDialog on the
    // GUI thread and answers true elsewhere.
    virtual bool ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal);
    // Progress of a wait for another computer (a connection, a remote file
    // job), with the calls and answers of ReportProgress; but the box shows
    // from the first call on and is application-modal, so that nothing the
    // user does while the wait's local event loop runs reaches a command
    // (its Cancel button aside). The default shows a QProgressDialog on the
    // GUI thread and answers true elsewhere.
    virtual bool ReportWait(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal);
    // A wait for the thread pool on the GUI thread (a streamline trace),
    // with the calls and answers of ReportWait: from the first call on the
    // user's input to every window is refused (never handed on, then or
    // later) while the wait's event loop runs, and the box, application-
    // modal, shows once the wait has lasted half a second, so that a short
    // wait (a retrace at each step of a time play) shows none. The default
    // answers true off the GUI thread.
    virtual bool ReportPoolWait(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal);
};

// A progress box of the prompt in force for one piece of work, closed when
// the object goes: Step(n) reports n of the total done and answers false
// after Cancel.
class CPromptProgress
{
public:
    CPromptProgress(const QString& sTitle, const QString& sLabel, qint64 nTotal)
        : m_sTitle(sTitle), m_sLabel(sLabel), m_nTotal(nTotal)
    {
    }
    ~CPromptProgress() { Close(); }
    CPromptProgress(const CPromptProgress&) = delete;
    CPromptProgress& operator=(const CPromptProgress&) = delete;
    bool Step(qint64 nDone);
    void Close();

private:
    QString m_sTitle;
    QString m_sLabel;
    qint64 m_nTotal;
    bool m_bOpen = false;
};

// The prompt in force. Never null.
IUserPrompt* UserPrompt();
// Installs a prompt (not owned); null restores the default.
void SetUserPrompt(IUserPrompt* pPrompt);

// The dialog behind EditNames in the default prompt (title, headline,
// names), installed by the start-up; without one the default prompt cancels.
void SetNamesDialog(const std::function<bool(const QString&, const QString&, QStringList&)>& fnDialog);

// The folder a file dialog starts in: the first file dialog of the process
// starts in the current directory when it is given none; that first dialog
// ends the rule, and later ones get what they are given.
QString FirstDialogDirectory(const QString& sDirectory);
