#pragma once
// Answers the grid-issues dialog for tests: the issues collected and the
// user's answers come from a script, and every call is logged.
#include "simulation/gridissues.h"

#include <QList>
#include <QStringList>

class CScriptedGridIssues
{
public:
    CScriptedGridIssues()
    {
        SetGridIssuesDialogMaker([this] { return std::unique_ptr<IGridIssuesDialog>(new CDialog(this)); });
    }
    ~CScriptedGridIssues() { SetGridIssuesDialogMaker(GridIssuesDialogMaker()); }

    QList<QStringList> m_qIssues; // what each collection finds, in order; empty: no issue
    QList<bool> m_qAnswers;       // each showing's answer, in order (true accepts); empty: accept
    QStringList m_qLog;           // "simulation 7", "discard button", "collect 1", "exec accept" ...

private:
    class CDialog : public IGridIssuesDialog
    {
    public:
        explicit CDialog(CScriptedGridIssues* pScript) : m_pScript(pScript) {}
        void SetSimulation(qint64 nSimulationId) override
        {
            m_pScript->m_qLog << QString("simulation %1").arg(nSimulationId);
        }
        void ShowDiscardDisplayButton() override { m_pScript->m_qLog << "discard button"; }
        QStringList CollectIssues(int nKind) override
        {
            const QStringList q = m_pScript->m_qIssues.isEmpty() ? QStringList() : m_pScript->m_qIssues.takeFirst();
            m_pScript->m_qLog << QString("collect %1: %2").arg(nKind).arg(q.size());
            return q;
        }
        bool Exec() override
        {
            const bool b = m_pScript->m_qAnswers.isEmpty() || m_pScript->m_qAnswers.takeFirst();
            m_pScript->m_qLog << (b ? "exec accept" : "exec reject");
            return b;
        }

    private:
        CScriptedGridIssues* m_pScript;
    };
};
