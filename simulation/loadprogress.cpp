#include "simulation/loadprogress.h"

#include "core/freshpages.h"
#include "core/streambytes.h"
#include "mainwindow/widgetmanager.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

// The scope in force (opens nest only through a display file's own reading).
CLoadProgress* g_pScope = nullptr;
int g_nIntervalMs = 50;
constexpr qint64 Steps = 1000;

bool OnGuiThread()
{
    const QCoreApplication* pApp = QCoreApplication::instance();
    return pApp && QThread::currentThread() == pApp->thread();
}

} // namespace

CLoadProgress::CLoadProgress(qint64 nSimulationId, const QString& sTitle, const QString& sLabel)
    : m_qProgress(sTitle, sLabel, Steps), m_pOuter(g_pScope), m_nSimulationId(nSimulationId)
{
    g_pScope = this;
    m_qSince.start();
}

CLoadProgress::~CLoadProgress()
{
    Close();
    if (m_bRowsMade)
        CWidgetManager::Instance()->SetSimulationPanelUpdates(m_nSimulationId, true);
    g_pScope = m_pOuter;
}

void CLoadProgress::Close()
{
    m_qProgress.Close();
}

int CLoadProgress::SetInterval(int nMilliseconds)
{
    const int nBefore = g_nIntervalMs;
    g_nIntervalMs = std::max(0, nMilliseconds);
    return nBefore;
}

bool CLoadProgress::Step(qint64 nSimulationId, double dFrom, double dTo, qint64 nDone, qint64 nTotal)
{
    CLoadProgress* pScope = g_pScope;
    if (!pScope || pScope->m_nSimulationId != nSimulationId || pScope->m_bInRound)
        return true;
    if (pScope->m_bCancelled)
        return false;
    // A round at most every interval: the first one too, so that a short
    // reading shows and records nothing.
    if (pScope->m_qSince.elapsed() < g_nIntervalMs || !OnGuiThread())
        return true;
    const double dPart = nTotal > 0 ? double(std::clamp<qint64>(nDone, 0, nTotal)) / double(nTotal) : 0.0;
    return pScope->Report(pScope->m_dOffset + pScope->m_dScale * (dFrom + (dTo - dFrom) * dPart));
}

QByteArray CLoadProgress::CopyBytes(qint64 nSimulationId, double dShare, const char* pData, int nSize)
{
    if (nSize <= (8 << 20))
        return QByteArray(pData, nSize);
    QByteArray q(nSize, Qt::Uninitialized);
    PopulateFreshPages(q.data(), nSize);
    CStreamBytes::CopyInStretches(q.data(), pData, nSize, [&] { Step(nSimulationId, dShare, dShare, 0, 1); });
    return q;
}

void CLoadProgress::MapShares(double dFrom, double dTo, double dInFrom, double dInTo)
{
    m_dScale = dInTo > dInFrom ? (dTo - dFrom) / (dInTo - dInFrom) : 0.0;
    m_dOffset = dFrom - m_dScale * dInFrom;
}

bool CLoadProgress::Report(double dShare)
{
    m_nShown = std::max(m_nShown, qint64(std::clamp(dShare, 0.0, 1.0) * double(Steps)));
    // The box's Cancel and the window's events are taken here; the interval
    // counts from the round's end, so that a slow round (the window's paint)
    // leaves the reading its share.
    m_bInRound = true;
    const bool bGoOn = m_qProgress.Step(m_nShown);
    if (bGoOn && m_bRowsInRounds) {
        m_bRowsMade = true;
        CWidgetManager::Instance()->MakeSimulationRowsInRound(m_nSimulationId);
    }
    m_bInRound = false;
    m_qSince.start();
    if (!bGoOn && !m_bIgnoreCancel)
        m_bCancelled = true;
    return !m_bCancelled;
}
