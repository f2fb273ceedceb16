/*
 * Keeps a vertex's point in the item's pack under "1D.XYZ" and derives from it both the points
 * shown in the views and the line of the input file. The selectables hold copies of the
 * coordinates, so a change of the key has to be followed by UpdateSelectablePositions, as
 * CVertexDataDock does after an edit. WriteInput reads the key directly and does not depend on any
 * selectable.
 */
#include "modules/kovra/zones/vertex.h"

#include "core/inputtext.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"

#include <QTextStream>

namespace {

const qint64 s_nVertexMask = 4096;

} // namespace

CVertex::CVertex()
{
    SetType(8);
    SetSelectableMask(s_nVertexMask);
}

CVertex::~CVertex() = default;

void CVertex::CreateMainSelectable(qint64 nViewId)
{
    // View -1 stands for all views of the simulation and calls this method once for each. Skipping
    // an id of -1 in that list keeps the recursion from running without end.
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(GetSimulationId()))
            if (nView != -1)
                CreateMainSelectable(nView);
        return;
    }
    const DVector3D dPoint = GetDVector3D("1D.XYZ", DVector3D(0, 0, 0));
    if (auto* pMain = dynamic_cast<CVertexSelectable*>(GetMainSelectable(nViewId))) {
        pMain->SetXYZ(dPoint);
        RefreshSelectables(-1);
    } else {
        auto* pVertex = new CVertexSelectable(GetSelectableMask(), GetSimulationId(), nViewId, GetId(), true);
        pVertex->SetMainSelectable(true);
        pVertex->SetXYZ(dPoint);
    }
    ConnectMainSelectable(nViewId);
}

bool CVertex::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    if (qWrittenIds.contains(GetId()))
        return true;
    // The input name folds white space away; the name as the user typed it
    // decides, as for zones and bodies.
    const QString sName = GetInputName(-1);
    // A break inside the name would cut the one-line "-vertex" record in two, so the test comes
    // before anything is written to the stream.
    if (HasLineBreak(GetDisplayText()) || HasLineBreak(sName)) {
        if (auto* pSimulation = dynamic_cast<CKovraSimulation*>(GetSimulation()))
            pSimulation->ReportInputFault(QString("The name of vertex %1 holds a line break.").arg(GetId()));
        return false;
    }
    const DVector3D d = GetDVector3D("1D.XYZ", DVector3D(0, 0, 0));
    qStream << "-vertex " << sName << " " << FormatInputNumber(d.x, 6) << " " << FormatInputNumber(d.y, 6) << " "
            << FormatInputNumber(d.z, 6) << "\n";
    return true;
}

void CVertex::UpdateSelectablePositions()
{
    const DVector3D dPoint = GetDVector3D("1D.XYZ", DVector3D(0, 0, 0));
    // The mask narrows the result to selectables of the vertex kind, and the cast passes over any
    // of another class.
    for (ISelectable* p :
         CSelectableManager::Instance()->GetSelectablesOfItem(-1, GetSimulationId(), GetId(), s_nVertexMask))
        if (auto* pVertex = dynamic_cast<CVertexSelectable*>(p))
            pVertex->SetXYZ(dPoint);
}
