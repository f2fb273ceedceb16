#pragma once
// A prompt for tests: records every message and answers from a script.
#include "core/userprompt.h"

#include <QStringList>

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
        return m_bAnswerYes;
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

    bool m_bAnswerYes = false;
    QList<int> m_qChoices;   // answers for Choose, in order; empty: cancel
    QStringList m_qFiles;    // answers for the file dialogs, in order; empty: cancel
    QStringList m_qTexts;    // answers for GetText, in order; empty: cancel
    QStringList m_qMessages; // everything asked or shown
};
