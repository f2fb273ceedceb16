// The Kovra module's create, modify and PLOT3D commands. Each acts on the
// active simulation in the active view; every command that changes the
// simulation is one undo step.
#include "core/debuglog.h"
#include "core/userprompt.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/phantoms/integrator.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/gridexport.h"

#include <QAction>

#include <iterator>

namespace {

// Item kinds the commands create that have no class constant here.
constexpr qint64 s_nKovraBodyKind = 1;
constexpr qint64 s_nKovraPhantomKind = 3;
constexpr qint64 s_nKovraVertexKind = 8;

// No boundary-condition family: the action names a condition Kovra does not
// have.
constexpr qint64 s_nKovraNoBCFamily = -2;

// The boundary-condition family of each condition action, in the order the
// actions are made ("Wall" ... "None"); the codes do not follow that order.
// "Pressure Inlet" has no family in the boundary tables, "None" is family 8.
constexpr qint64 s_aKovraBCActionTypes[] = {0, 1, 2, 3, 7, 4, 6, 5, s_nKovraNoBCFamily, 8};

// Runs the work as one undoable action on the simulation; nothing without
// one.
template <typename TWork>
void RunKovraCommand(CKovraSimulation* pSimulation, TWork fnWork)
{
    if (!pSimulation)
        return;
    pSimulation->startAction();
    fnWork(*pSimulation);
    pSimulation->endAction(false);
}

// A new item of the kind (and phantom shape) with its selectables; its id or -1.
qint64 CreateKovraCommandItem(CKovraSimulation& qSimulation, qint64 nKind, qint64 nShape)
{
    return qSimulation.CreateItem(nKind, nShape, true, -1, -1, 0);
}

// Opens a new item's dock and makes its selectable the only selection of
// the view.
void OpenKovraNewItem(CKovraSimulation& qSimulation, qint64 nViewId, qint64 nItemId)
{
    if (nItemId == -1)
        return;
    const CItem* pItem = qSimulation.FindItem(nItemId, -1);
    if (!pItem)
        return;
    ISelectable* pMain = pItem->GetMainSelectable(nViewId);
    if (!pMain)
        return;
    pMain->NotifyDoubleClicked();
    CSelectableManager::Instance()->SelectSingle(nViewId, qSimulation.GetId(), pMain);
}

} // namespace

void CKovraModule::SlotCreateSurface()
{
    CKovraSimulation* pSimulation = dynamic_cast<CKovraSimulation*>(GetActiveSimulation());
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(pSimulation, [nViewId](CKovraSimulation& q) { q.CreateSurfaces(nViewId); });
}

void CKovraModule::SlotCreateCoordinateSurface()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()),
                    [nViewId](CKovraSimulation& q) { q.CreateCoordinateSurface(nViewId, true); });
}

void CKovraModule::SlotCreateISOSurface()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()),
                    [nViewId](CKovraSimulation& q) { q.CreateIsoSurface(nViewId, true); });
}

void CKovraModule::SlotCreateStreamline()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()), [nViewId](CKovraSimulation& q) {
        LogTrace("Streamlines created");
        q.CreateStreamline(nViewId, true);
    });
}

void CKovraModule::SlotCreateExtremePoint()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()),
                    [nViewId](CKovraSimulation& q) { q.CreateExtremePoint(nViewId, true); });
}

void CKovraModule::SlotCreateEnvelope()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()),
                    [nViewId](CKovraSimulation& q) { q.AddEnvelopesToSelectedZones(nViewId); });
}

void CKovraModule::SlotCreateForceOverlap()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()),
                    [nViewId](CKovraSimulation& q) { q.CreateForcingFromSelection(nViewId); });
}

void CKovraModule::SlotCreateVertex()
{
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()),
                    [](CKovraSimulation& q) { CreateKovraCommandItem(q, s_nKovraVertexKind, -1); });
}

void CKovraModule::SlotCreateFormation()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()), [nViewId](CKovraSimulation& q) {
        OpenKovraNewItem(q, nViewId, CreateKovraCommandItem(q, CFormation::ItemKind, -1));
    });
}

void CKovraModule::SlotCreateIntegrator()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()), [nViewId](CKovraSimulation& q) {
        OpenKovraNewItem(q, nViewId, CreateKovraCommandItem(q, CIntegrator::ItemKind, -1));
    });
}

void CKovraModule::SlotCreateBody()
{
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()), [nViewId](CKovraSimulation& q) {
        const qint64 nBodyId = CreateKovraCommandItem(q, s_nKovraBodyKind, -1);
        CItem* pBody = nBodyId == -1 ? nullptr : q.FindItem(nBodyId, -1);
        if (pBody) {
            QVector<qint64> qZoneIds;
            for (const ISelectable* pZone :
                 CSelectableManager::Instance()->GetSelectedSelectables(nViewId, q.GetId(), CZone::ZoneMask))
                qZoneIds.append(pZone->GetItemId());
            // The zones' rows move under the body's together.
            const CItemPanel::CDeferScope qDeferRows(q.GetId());
            pBody->AddChildren(qZoneIds, false);
        }
        OpenKovraNewItem(q, nViewId, nBodyId);
    });
}

void CKovraModule::SlotCreatePhantom()
{
    const qint64 nShape = m_qPhantomActions.indexOf(qobject_cast<QAction*>(sender()));
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()), [nViewId, nShape](CKovraSimulation& q) {
        if (nShape != -1)
            OpenKovraNewItem(q, nViewId, CreateKovraCommandItem(q, s_nKovraPhantomKind, nShape));
    });
}

QString CKovraModule::KovraNoPressureInletText()
{
    return tr("Kovra has no pressure-inlet boundary condition (no family, keyword or input line): nothing was "
              "created. Use Farfield with an inlet sub-type instead.");
}

void CKovraModule::SlotCreateBC()
{
    const int nAction = m_qBCActions.indexOf(qobject_cast<QAction*>(sender()));
    if (nAction < 0 || nAction >= int(std::size(s_aKovraBCActionTypes)))
        return;
    const qint64 nBCType = s_aKovraBCActionTypes[nAction];
    if (nBCType == s_nKovraNoBCFamily) {
        // A box, not the status bar: the view's hover text would replace a
        // status message before the user reads it.
        if (FindKovraSimulation(GetActiveSimulationId()))
            UserPrompt()->Information(QStringLiteral("Pressure Inlet"), KovraNoPressureInletText());
        return;
    }
    const qint64 nViewId = GetActiveViewerId();
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()),
                    [nViewId, nBCType](CKovraSimulation& q) { q.CreateBCs(nViewId, nBCType); });
}

void CKovraModule::SlotImportPlot3D()
{
    RunKovraCommand(FindKovraSimulation(GetActiveSimulationId()), [](CKovraSimulation& q) { q.ImportPlot3DGrids(); });
}

void CKovraModule::SlotModify()
{
    if (CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId()))
        pSimulation->UpdateSelection(GetActiveViewerId());
}

void CKovraModule::SlotExportPlot3D()
{
    CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return;
    // A file was chosen but does not hold the grids: the user is told why.
    QString sFileName;
    if (!pSimulation->ExportPlot3DGrid(GetActiveViewerId(), sFileName, true) && !sFileName.isEmpty())
        GridExport::ReportExportFailure(sFileName, pSimulation->GetLastError());
}
