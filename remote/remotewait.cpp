#include "remote/remotewait.h"

#include "core/userprompt.h"

namespace {
CRemoteWait* g_pCurrent = nullptr;
} // namespace

CRemoteWait::CRemoteWait(const QString& sTitle, const QString& sLabel)
    : m_sTitle(sTitle)
    , m_sLabel(sLabel)
    , m_pOuter(g_pCurrent)
{
    g_pCurrent = this;
    // An inner wait shows in the box that is open already.
    if (m_pOuter)
        m_sTitle = m_pOuter->m_sTitle;
    Report();
}

CRemoteWait::~CRemoteWait()
{
    g_pCurrent = m_pOuter;
    if (m_pOuter)
        m_pOuter->Report();
    else
        UserPrompt()->ReportWait(m_sTitle, m_sLabel, 1, 1);
}

bool CRemoteWait::Report(const QString& sLabel, qint64 nDone, qint64 nTotal)
{
    m_sLabel = sLabel;
    m_nDone = nDone;
    m_nTotal = nTotal;
    return Report();
}

bool CRemoteWait::Report()
{
    // Asked after a Cancel too: the box stays up (and modal) until the
    // cancelled work has stopped. The box stays open until the command is done: the step shown never
    // reaches the total.
    const qint64 nTotal = qMax<qint64>(m_nTotal, 1);
    const qint64 nDone = nTotal > 1 ? qBound<qint64>(0, m_nDone, nTotal - 1) : 0;
    if (!UserPrompt()->ReportWait(m_sTitle, m_sLabel, nDone, nTotal) && !m_bCancelled)
        m_bCancelled = true;
    // A cancel reaches every wait of the command.
    for (CRemoteWait* p = m_pOuter; m_bCancelled && p; p = p->m_pOuter)
        p->m_bCancelled = true;
    return !m_bCancelled;
}

CRemoteWait* CRemoteWait::Current()
{
    return g_pCurrent;
}
