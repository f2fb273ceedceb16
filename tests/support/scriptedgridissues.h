#pragma once
// Stands in for the issues dialog in tests: every request to settle a
// simulation's grid issues is logged and answered from a script.
#include "simulation/gridissues.h"

#include <QList>
#include <QStringList>

class CScriptedGridIssues
{
public:
    CScriptedGridIssues()
    {
        SetGridIssuesResolver([this](qint64 nSimulationId, bool bOfferDiscardDisplay) {
            m_qLog << QString("simulation %1%2").arg(nSimulationId).arg(bOfferDiscardDisplay ? " discard" : "");
            return m_qAnswers.isEmpty() || m_qAnswers.takeFirst();
        });
    }
    ~CScriptedGridIssues() { SetGridIssuesResolver(GridIssuesResolver()); }

    QList<bool> m_qAnswers; // each request's answer, in order (true: settled); empty: settled
    QStringList m_qLog;     // "simulation 7", "simulation 3 discard" ...
};
