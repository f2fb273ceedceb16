/*
 * Turns ids into answers by asking the simulation, selectable, filter and widget managers at each
 * call, with nothing cached here. Simulation lookups share one pattern: find the object by id and,
 * if that gives null, return an empty value, -1, 0 or false. The choosers share another: fill a
 * CCheckList, run it through UserPrompt() and write the caller's list only on acceptance, so a
 * cancel leaves it unchanged. Facts about selectables go out as copied values, which remain usable
 * after the selectable is gone.
 */
#include "analysis/analysisservices.h"

#include "analysis/datafiltermanager.h"
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QIcon>
#include <QWidget>

#include <algorithm>

QByteArray AnalysisServices::SimulationIdentity(qint64 nSimulationId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation ? pSimulation->GetIdentity() : QByteArray();
}

qint64 AnalysisServices::FindSimulationByIdentity(const QByteArray& qIdentity)
{
    return CSimulationManager::Instance()->FindSimulationByIdentity(qIdentity);
}

bool AnalysisServices::SimulationName(qint64 nSimulationId, QString& sName)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    // On failure sName keeps its old text; the result tells a missing simulation from one whose
    // name is empty.
    if (!pSimulation)
        return false;
    sName = pSimulation->GetName();
    return true;
}

QByteArray AnalysisServices::ItemKey(qint64 nSimulationId, qint64 nItemId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nItemId, -1) : nullptr;
    return pItem ? pItem->GetKey() : QByteArray();
}

qint64 AnalysisServices::FindItemIdByKey(qint64 nSimulationId, const QByteArray& qKey)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    // An empty key is refused before the search. ItemKey returns an empty key for a missing item,
    // and such a key must not be matched to some item here.
    return pSimulation && !qKey.isEmpty() ? pSimulation->FindItemIdByKey(qKey) : -1;
}

QVector<qint64> AnalysisServices::ViewerIds()
{
    return CSimulationManager::Instance()->GetViewerIds();
}

AnalysisServices::SSelectableFacts AnalysisServices::DescribeSelectable(const ISelectable* pSelectable)
{
    SSelectableFacts s;
    // Null gives the default facts, with -1 for the single ids and no filter types.
    if (!pSelectable)
        return s;
    s.m_nId = pSelectable->GetId();
    s.m_nSimulationId = pSelectable->GetSimulationId();
    s.m_nViewId = pSelectable->GetViewId();
    s.m_nItemId = pSelectable->GetItemId();
    s.m_bMainSelectable = pSelectable->IsMainSelectable();
    s.m_bCanCutByPlane = pSelectable->CanCalculatePlaneIntersection();
    s.m_nScalarVariableId = pSelectable->GetScalarVariableId();
    s.m_qDataFilterTypes = pSelectable->GetAnalyzeDataFilterList();
    // The two-argument form of arg replaces both markers in one pass, so a "%2" inside the first
    // text stays as it is; two chained calls would replace it. The blank remains even when a text
    // is empty.
    s.m_sText = QString("%1 %2").arg(pSelectable->GetColumnText(0), pSelectable->GetColumnText(1));
    return s;
}

bool AnalysisServices::FindSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId,
                                      SSelectableFacts& sFacts)
{
    const ISelectable* p = CSelectableManager::Instance()->GetSelectable(nViewId, nSimulationId, nSelectableId);
    // The facts are overwritten also when nothing is found, so no values of an earlier lookup
    // survive a false result.
    sFacts = DescribeSelectable(p);
    return p != nullptr;
}

// The box comes in two calls; its corners belong together only if SelectableBoundsMax gets the
// same ids.
DVector3D AnalysisServices::SelectableBoundsMin(const QVector<qint64>& qIds)
{
    return CSelectableManager::Instance()->GetBoundsMin(qIds);
}

DVector3D AnalysisServices::SelectableBoundsMax(const QVector<qint64>& qIds)
{
    return CSelectableManager::Instance()->GetBoundsMax(qIds);
}

QObject* AnalysisServices::SelectableNotifier()
{
    return CSelectableManager::Instance();
}

QObject* AnalysisServices::MainWindow()
{
    return CWidgetManager::Instance()->GetWidget(1);
}

void AnalysisServices::ShowStatusMessage(const QString& sText)
{
    CWidgetManager::Instance()->ShowStatusMessage(sText);
}

int AnalysisServices::DefaultColormapIndex()
{
    return int(CPreferences::Instance().m_nDefaultColormap);
}

bool AnalysisServices::ChooseSelectables(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId,
                                         qint64 nViewId, const QVector<qint64>& qMasks, QVector<qint64>& qIds)
{
    CCheckList qDialog;
    qDialog.setWindowTitle(sTitle);
    // The check list gathers its rows itself from the view, simulation and masks, whereas
    // ChooseCandidateSelectables has to resolve its given ids first.
    qDialog.SetupByBaseMask(true, nSimulationId, nViewId, sHeadline, qMasks, qIds, QVector<qint64>());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return false;
    qIds = qDialog.m_qCheckedIdList;
    return true;
}

bool AnalysisServices::ChooseCandidateSelectables(const QString& sTitle, const QString& sHeadline,
                                                  qint64 nSimulationId, qint64 nViewId,
                                                  const QVector<qint64>& qCandidates, QVector<qint64>& qIds)
{
    QVector<ISelectable*> qSelectables;
    // Ids that no longer resolve in this view and simulation are dropped without notice: of
    // candidates 4, 9 and 12 with 9 gone, the list gets 4 and 12. If none is left, the dialog
    // still runs, with no candidates.
    for (qint64 nId : qCandidates)
        if (ISelectable* p = CSelectableManager::Instance()->GetSelectable(nViewId, nSimulationId, nId))
            qSelectables.append(p);
    CCheckList qDialog;
    qDialog.setWindowTitle(sTitle);
    qDialog.SetupByItemList(true, nSimulationId, nViewId, sHeadline, qSelectables, qIds, QVector<qint64>());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return false;
    qIds = qDialog.m_qCheckedIdList;
    return true;
}

bool AnalysisServices::ChooseListEntries(const QString& sTitle, const QString& sLabel, const QString& sIcon,
                                         const QStringList& qTexts, QVector<qint64>& qChosen)
{
    CCheckList qDialog;
    // No tick states are passed on, and qChosen is not read on entry, so an earlier choice is not
    // shown again.
    qDialog.SetupByTextList(true, qTexts, QVector<bool>(), sLabel);
    qDialog.setWindowTitle(sTitle);
    qDialog.setWindowIcon(QIcon(sIcon));
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return false;
    // For a text list the checked ids are row indexes rather than selectable ids; the caller maps
    // them back to qTexts.
    qChosen = qDialog.m_qCheckedIdList;
    return true;
}

QVector<qint64> AnalysisServices::SelectablesForDataFilterType(qint64 nViewId, qint64 nSimulationId, qint64 nType)
{
    QVector<qint64> qIds;
    // Each selectable is judged by its own list of supported kinds. For nType 3 and selectables
    // offering {1, 3}, {2} and {3}, the ids of the first and third are returned.
    for (const ISelectable* p : CSelectableManager::Instance()->GetSelectables(nViewId, nSimulationId))
        if (p && p->GetAnalyzeDataFilterList().contains(nType))
            qIds.append(p->GetId());
    return qIds;
}

qint64 AnalysisServices::ActiveSimulationOfView(qint64 nViewId)
{
    return CSimulationManager::Instance()->GetActiveSimulationId(nViewId);
}

void AnalysisServices::PresetFilter(qint64 nSimulationId, qint64 nFilterId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(nFilterId);
    // The filter is found through its manager, so it must be registered before this call. If
    // either object is missing nothing happens, and the caller is not told.
    if (pSimulation && pFilter)
        pSimulation->InitDataFilter(pFilter);
}

qint64 AnalysisServices::SimulationTimeCount(qint64 nSimulationId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    // A result of 0 does not tell a simulation that is not open from one without time steps.
    return pSimulation ? pSimulation->GetTimeCount() : 0;
}
