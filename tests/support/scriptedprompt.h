#pragma once
// A prompt for tests: records every message and answers from a script.
#include "core/userprompt.h"

#include <QAction>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QStringList>

#include <functional>

class CScriptedPrompt : public IUserPrompt
{
public:
    CScriptedPrompt() { SetUserPrompt(this); }
    ~CScriptedPrompt() override { SetUserPrompt(nullptr); }

    void Information(const QString& sTitle, const QString& sText) override { m_qMessages << "I:" + sTitle + ":" + sText; }
    void Warning(const QString& sTitle, const QString& sText) override { m_qMessages << "W:" + sTitle + ":" + sText; }
    void Critical(const QString& sTitle, const QString& sText) override { m_qMessages << "C:" + sTitle + ":" + sText; }
    bool Question(const QString& sTitle, const QString& sText) override
    {
        m_qMessages << "Q:" + sTitle + ":" + sText;
        return m_qAnswers.isEmpty() ? m_bAnswerYes : m_qAnswers.takeFirst();
    }
    // Recorded as "QW:title:text" with the detail after an empty line; the
    // answers of Question.
    bool WarningYesCancel(const QString& sTitle, const QString& sText, const QString& sDetail) override
    {
        m_qMessages << "QW:" + sTitle + ":" + sText + "\n\n" + sDetail;
        return m_qAnswers.isEmpty() ? m_bAnswerYes : m_qAnswers.takeFirst();
    }
    bool GetText(const QString& sTitle, const QString& sLabel, QString& sText, bool bMasked) override
    {
        m_qMessages << QString("T%1:").arg(bMasked ? "*" : "") + sTitle + ":" + sLabel;
        if (m_qTexts.isEmpty())
            return false;
        sText = m_qTexts.takeFirst();
        return true;
    }

    int Choose(const QString& sTitle, const QString& sText, const QStringList& qButtons) override
    {
        m_qMessages << "B:" + sTitle + ":" + sText + ":" + qButtons.join('|');
        return m_qChoices.isEmpty() ? -1 : m_qChoices.takeFirst();
    }
    QString GetOpenFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        m_qMessages << "O:" + sCaption + ":" + sDirectory + ":" + sFilter;
        return m_qFiles.isEmpty() ? QString() : m_qFiles.takeFirst();
    }
    QString GetSaveFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        m_qMessages << "S:" + sCaption + ":" + sDirectory + ":" + sFilter;
        return m_qFiles.isEmpty() ? QString() : m_qFiles.takeFirst();
    }

    QString GetSaveFileNameWithFilter(const QString& sCaption, const QString& sDirectory, const QString& sFilter,
                                      QString& sSelectedFilter) override
    {
        m_qMessages << "SF:" + sCaption + ":" + sDirectory + ":" + sFilter + ":" + sSelectedFilter;
        if (m_qFiles.isEmpty())
            return QString();
        if (!m_qSelectedFilters.isEmpty())
            sSelectedFilter = m_qSelectedFilters.takeFirst();
        return m_qFiles.takeFirst();
    }
    QStringList GetOpenFileNames(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        m_qMessages << "OM:" + sCaption + ":" + sDirectory + ":" + sFilter;
        return m_qFileLists.isEmpty() ? QStringList() : m_qFileLists.takeFirst();
    }
    QString GetExistingDirectory(const QString& sCaption, const QString& sDirectory) override
    {
        m_qMessages << "D:" + sCaption + ":" + sDirectory;
        return m_qFolders.isEmpty() ? QString() : m_qFolders.takeFirst();
    }
    bool GetDouble(const QString& sTitle, const QString& sLabel, double& dValue, double dMin, double dMax,
                   int nDecimals) override
    {
        m_qMessages << QString("N:%1:%2:%3:%4:%5:%6").arg(sTitle, sLabel).arg(dValue).arg(dMin).arg(dMax).arg(nDecimals);
        if (m_qNumbers.isEmpty())
            return false;
        dValue = m_qNumbers.takeFirst();
        return true;
    }
    bool GetInteger(const QString& sTitle, const QString& sLabel, int& nValue, int nMin, int nMax) override
    {
        m_qMessages << QString("I#:%1:%2:%3:%4:%5").arg(sTitle, sLabel).arg(nValue).arg(nMin).arg(nMax);
        if (m_qNumbers.isEmpty())
            return false;
        nValue = int(m_qNumbers.takeFirst());
        return true;
    }
    bool GetColor(const QString& sTitle, QColor& qColor) override
    {
        m_qMessages << "K:" + sTitle + ":" + qColor.name();
        if (m_qColors.isEmpty())
            return false;
        qColor = m_qColors.takeFirst();
        return true;
    }
    bool GetFont(const QString& sTitle, QFont& qFont) override
    {
        m_qMessages << "F:" + sTitle + ":" + qFont.family();
        if (m_qFonts.isEmpty())
            return false;
        qFont = m_qFonts.takeFirst();
        return true;
    }
    int ChooseFromMenu(const QStringList& qEntries, const QPoint& qGlobalPosition) override
    {
        Q_UNUSED(qGlobalPosition);
        m_qMessages << "M:" + qEntries.join('|');
        return m_qMenuChoices.isEmpty() ? -1 : m_qMenuChoices.takeFirst();
    }
    // Records each entry as the menu shows it: the text, then " (disabled)"
    // for a disabled entry and " (checked)" or " (unchecked)" for a
    // checkable one; separators are empty. The next menu choice picks the
    // entry; a disabled entry or a separator cannot be chosen, as in a real
    // menu, and the menu closes without running anything.
    QAction* RunActionMenu(const QList<QAction*>& qActions, const QPoint& qGlobalPosition) override
    {
        Q_UNUSED(qGlobalPosition);
        QStringList qEntries;
        for (const QAction* p : qActions)
            qEntries << ActionEntryText(p);
        m_qMessages << "M:" + qEntries.join('|');
        const int nChoice = m_qMenuChoices.isEmpty() ? -1 : m_qMenuChoices.takeFirst();
        QAction* pChosen = qActions.value(nChoice);
        if (!pChosen || pChosen->isSeparator() || !pChosen->isEnabled())
            return nullptr;
        pChosen->trigger();
        return pChosen;
    }
    static QString ActionEntryText(const QAction* p)
    {
        if (!p || p->isSeparator())
            return QString();
        QString s = p->text();
        if (!p->isEnabled())
            s += " (disabled)";
        if (p->isCheckable())
            s += p->isChecked() ? " (checked)" : " (unchecked)";
        return s;
    }
    bool EditNames(const QString& sTitle, const QString& sHeadline, QStringList& qNames) override
    {
        m_qMessages << "RN:" + sTitle + ":" + sHeadline + ":" + qNames.join('|');
        if (m_qNameLists.isEmpty())
            return false;
        qNames = m_qNameLists.takeFirst();
        return true;
    }

    // Plays the user in a modal dialog: the next runner of the list, which
    // drives the dialog and returns its result; with none left the dialog is
    // not shown (-1).
    int RunDialog(QDialog& qDialog) override
    {
        m_qMessages << "R:" + qDialog.objectName() + ":" + qDialog.windowTitle();
        if (m_qDialogRunners.isEmpty())
            return -1;
        return m_qDialogRunners.takeFirst()(qDialog);
    }

    // Records "title:label:done/total" in m_qProgress (not among the
    // messages); the user presses Cancel once m_nCancelProgressAt steps are
    // done (never while it is negative).
    bool ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
    {
        m_qProgress << QString("%1:%2:%3/%4").arg(sTitle, sLabel).arg(nDone).arg(nTotal);
        return nDone >= nTotal || m_nCancelProgressAt < 0 || nDone < m_nCancelProgressAt;
    }

    // A remote or pool wait's box is recorded and answered as a progress box.
    bool ReportWait(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
    {
        return ReportProgress(sTitle, sLabel, nDone, nTotal);
    }
    bool ReportPoolWait(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
    {
        return ReportProgress(sTitle, sLabel, nDone, nTotal);
    }

    QStringList m_qProgress;
    qint64 m_nCancelProgressAt = -1;
    bool m_bAnswerYes = false;
    QList<bool> m_qAnswers;  // answers for Question, in order; empty: m_bAnswerYes
    QList<int> m_qChoices;   // answers for Choose, in order; empty: cancel
    QStringList m_qFiles;    // answers for the file dialogs, in order; empty: cancel
    QStringList m_qTexts;    // answers for GetText, in order; empty: cancel
    QStringList m_qSelectedFilters;      // filters chosen in GetSaveFileNameWithFilter, in order
    QList<QStringList> m_qFileLists;     // answers for GetOpenFileNames, in order; empty: cancel
    QStringList m_qFolders;              // answers for GetExistingDirectory, in order; empty: cancel
    QList<double> m_qNumbers;            // answers for GetDouble and GetInteger, in order; empty: cancel
    QList<QColor> m_qColors;             // answers for GetColor, in order; empty: cancel
    QList<QFont> m_qFonts;               // answers for GetFont, in order; empty: cancel
    QList<int> m_qMenuChoices;           // answers for ChooseFromMenu and RunActionMenu, in order; empty: closed
    QList<QStringList> m_qNameLists;     // answers for EditNames, in order; empty: cancel
    QList<std::function<int(QDialog&)>> m_qDialogRunners; // answers for RunDialog, in order
    QStringList m_qMessages; // everything asked or shown
};
