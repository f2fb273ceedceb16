/*
 * Keeps tab texts in step with simulation names and turns a left double click into a rename,
 * matching tabs to simulations by their position in m_qSimulationIds.
 */
#include "mainwindow/tabwidget.h"

#include "core/userprompt.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QMouseEvent>

void CTabBar::SetSimulationName(qint64 nSimulationId, const QString& sName)
{
    // The id list is kept apart from the tabs, so the loop stops at the shorter of the two.
    for (int i = 0; i < m_qSimulationIds.size() && i < count(); ++i)
        if (m_qSimulationIds[i] == nSimulationId)
            setTabText(i, sName);
}

void CTabBar::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(pEvent);
        return;
    }
    const int nIndex = currentIndex();
    const qint64 nSimulationId = nIndex >= 0 && nIndex < m_qSimulationIds.size() ? m_qSimulationIds[nIndex] : -1;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return;
    // The new name goes to the simulation only; no tab text is set here.
    QString sName = tabText(nIndex);
    if (UserPrompt()->GetText("Rename Simulation", "Name", sName, false) && !sName.isEmpty())
        pSimulation->SetName(sName);
}

CTabWidget::CTabWidget(QWidget* pParent)
    : QTabWidget(pParent)
    , m_pTabBar(new CTabBar)
{
    setTabBar(m_pTabBar);
}
