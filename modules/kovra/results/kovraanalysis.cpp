// The analysis of a finished Kovra run after its global log was read: the
// results, variables, forces, error cells and solver logs, the first
// display of every view, and the reload that keeps what the user built on
// top of the analysis.
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/datafiltermanager.h"
#include "core/item.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/formats/errorcells.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "solution/variablemanager.h"

#include <QDir>
#include <QFileInfo>

namespace {

const qint64 s_nAnalysisConditionMask = 16;

bool IsErrorCellPack(qint64 nMask)
{
    for (const SKovraErrorMarker& s : GetKovraErrorMarkers())
        if (nMask == s.nMask)
            return true;
    return false;
}

} // namespace

bool CKovraSimulation::LoadAnalysisResults(const QString& sLogPath)
{
    if (!LoadResults(sLogPath, 0))
        return false;
    CVariableManager::Instance()->RemoveUnavailableVariables(m_nId);
    CreateDefaultVariables(QString());
    CreateDefaultVariables(QStringLiteral("VUREDUV-"));
    UpdateViewItems(-1, -1);
    if (!LoadForceFiles(sLogPath))
        return false;
    ReadErrorFile();
    for (CItem* pItem : GetItems(6))
        pItem->ReadLogFile();
    PrepareFirstDisplay();
    return true;
}

void CKovraSimulation::PrepareFirstDisplay()
{
    const QString sDirectory = GetString("Directory", QString());
    const bool bDisplayFiles =
        !sDirectory.isEmpty() &&
        !QDir(sDirectory).entryList(QStringList{"*.disp"}, QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId)) {
        const QList<ISelectable*> qSelectables = pSelectables->GetSelectables(nView, m_nId);
        for (ISelectable* p : qSelectables) {
            if (IsErrorCellPack(p->GetMask()))
                continue;
            p->SetDisplayType(2, false);
            p->SetDrawContours(false, false);
            const auto* pCondition = dynamic_cast<const CKovraBCSelectable*>(p);
            const bool bWall = p->GetMask() == s_nAnalysisConditionMask && pCondition && pCondition->GetBCType() == 0;
            p->SetVisible(bWall, false);
            if (bWall)
                ApplyItemDisplayType(p);
        }
        if (bDisplayFiles)
            LoadDisplayFileDialog(nView);
    }
}

bool CKovraSimulation::ReloadAnalysis()
{
    // A solution directory that lost its log would leave an empty
    // simulation behind: the analysis reports it and the case stays.
    if (!QFileInfo(QString("%1/global.log").arg(GetString("Directory", QString()))).isFile())
        return AnalyzeSolution(true);

    CSimulationManager* pManager = CSimulationManager::Instance();
    const QVector<qint64> qViews = pManager->GetViewerIdsOfSimulation(m_nId);
    QVector<QByteArray> qStates;
    for (qint64 nView : qViews)
        qStates.append(SaveViewState(nView));
    const QByteArray qFilters = CDataFilterManager::Instance()->SaveFilters();
    const QByteArray qAnalyzeItems = CAnalyzeItemManager::Instance()->SaveItems();
    // Analysis items that go with the case's items come back under their
    // keys: the panes that showed them show them again.
    const CPaneItemKeys qPanes;

    RemoveItems(-1);
    m_vPhysicalTimes.clear();
    m_vTimeSteps.clear();

    CWidgetManager* pWidgets = CWidgetManager::Instance();
    pWidgets->SuspendSimulationViews(m_nId, true);
    const bool bAnalysed = AnalyzeSolution(true);
    pWidgets->SuspendSimulationViews(m_nId, false);

    CVariableManager::Instance()->UpdateExpressionVariables(m_nId);
    // The view states first: they bring back the derived surfaces and
    // points that the data filters and analysis items name.
    bool bRestored = bAnalysed;
    for (int i = 0; bRestored && i < qViews.size(); ++i)
        bRestored = RestoreViewState(qStates.at(i), qViews.at(i), 1.7);
    // What the restored states brought back is made from the points read now.
    if (bRestored)
        CSelectableManager::Instance()->NotifyGridReread(m_nId);
    const QVector<qint64> qKnownViews = pManager->GetViewerIds();
    CDataFilterManager::Instance()->LoadFilters(qFilters, qKnownViews, qKnownViews, 1.7);
    CAnalyzeItemManager::Instance()->LoadItems(qAnalyzeItems, 1.7);
    qPanes.Repoint();
    // Tables and charts over all steps take the steps read now.
    pManager->SlotSimulationTransientChanged(m_nId);
    return bRestored;
}
