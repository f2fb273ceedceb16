#pragma once
// Stands in for the issues dialog in tests: every request to settle a
// simulation's grid issues is logged and answered from a script; the
// resolver installed before (the start-up's dialog) comes back at the end.
#include "simulation/gridissues.h"

#include <QList>
#include <QStringList>

class CScriptedGridIssues
{
public:
    CScriptedGridIssues()
        : m_fBefore(GetGridIssuesResolver())
    {
        SetGridIssuesResolver([this](qint64 nSimulationId, bool bOfferDiscardDisplay) {
            m_qLog << QString("simulation %1%2").arg(nSimulationId).arg(bOfferDiscardDisplay ? " discard" : "");
            return m_qAnswers.isEmpty() || m_qAnswers.takeFirst();
        });
    }
    ~CScriptedGridIssues() { SetGridIssuesResolver(m_fBefore); }

    QList<bool> m_qAnswers; // each request's answer, in order (true: settled); empty: settled
    QStringList m_qLog;     // "simulation 7", "simulation 3 discard" ...

private:
    GridIssuesResolver m_fBefore;
};
