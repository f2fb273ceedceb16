/*
 * Turns the solver's error words, one bit field per cell, into coloured cell markers in the views,
 * and prepares integration filters with the variables and reference values they need.
 * ReadErrorFile fetches the error variable for each zone, lets ScanKovraErrorCells sort the cells
 * by diagnostic and creates the markers. The marker list is the shared key: position m in it is
 * also position m in the scan's result. InitDataFilter is separate and shares only the variable
 * lookup.
 */
#include "modules/kovra/formats/errorcells.h"

#include "analysis/datafilter.h"
#include "analysis/integration/integrationdatafilter.h"
#include "core/item.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "render/selectable/packselectable.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"

#include <algorithm>

namespace {

const char* const s_szErrorVariable = "ORVIK.ERR";

// The bit of diagnostic n (n >= 1) by the solver's table of bit fields.
quint32 ErrDiagnosticBit(qint64 nDiagnostic)
{
    // The table gives the position of the bit, not a mask; the scan shifts 1 by it, so it has to
    // be below 32.
    return quint32(GetKovraDiagnosticFieldOffset(nDiagnostic));
}

SKovraErrorMarker ErrMarker(qint64 nDiagnostic, qint64 nMask, const QColor& qColor, bool bVisible)
{
    return SKovraErrorMarker{nDiagnostic, ErrDiagnosticBit(nDiagnostic), nMask, qColor, bVisible};
}

// The variable id by the simulation, the name and the location; -1 when none.
qint64 ErrVariable(qint64 nSimulationId, const QString& sName, qint32 nLocation)
{
    return CVariableManager::Instance()->FindVariableId(nSimulationId, sName, nLocation);
}

} // namespace

const QVector<SKovraErrorMarker>& GetKovraErrorMarkers()
{
    // The list is built once, on the first call, and its order stays fixed afterwards. It holds 16
    // markers: diagnostic 3 in red and visible, nine in yellow and six in blue, both hidden at
    // first.
    static const QVector<SKovraErrorMarker> s_qMarkers = [] {
        QVector<SKovraErrorMarker> q;
        q.append(ErrMarker(3, 0x8000, QColor(Qt::red), true));
        for (qint64 n : {1, 2, 4, 5, 6, 7, 15, 17, 19})
            q.append(ErrMarker(n, 0x4000, QColor(Qt::yellow), false));
        for (qint64 n : {8, 9, 10, 11, 12, 18})
            q.append(ErrMarker(n, 0x10000, QColor(Qt::blue), false));
        return q;
    }();
    return s_qMarkers;
}

void ScanKovraErrorCells(CSolution& qSolution, QVector<QVector<IVector3D>>& qCells)
{
    const QVector<SKovraErrorMarker>& qMarkers = GetKovraErrorMarkers();
    const int nMarkers = qMarkers.size();
    // There is one list per marker, empty ones included, so the caller can use the marker's index
    // directly.
    qCells = QVector<QVector<IVector3D>>(nMarkers);
    quint32 aBits[32];
    quint32 nAnyBit = 0;
    // The masks are worked out once before the cell loop. The array has room for 32, so the marker
    // list must not grow beyond that.
    for (int m = 0; m < nMarkers && m < 32; ++m) {
        aBits[m] = quint32(1) << qMarkers.at(m).nBit;
        nAnyBit |= aBits[m];
    }
    const IVector3D nLow = qSolution.GetMinIJK();
    const IVector3D nHigh = qSolution.GetMaxIJK();
    qint64 nIJK[3];
    // Both ends of the range belong to it, hence the "<=".
    for (qint64 i = nLow.i; i <= nHigh.i; ++i) {
        nIJK[0] = i;
        for (qint64 j = nLow.j; j <= nHigh.j; ++j) {
            nIJK[1] = j;
            for (qint64 k = nLow.k; k <= nHigh.k; ++k) {
                nIJK[2] = k;
                const quint32 nWord = qSolution.getByteScalar(nIJK);
                // Cells without any listed bit leave here after a single test, which spares them
                // the loop over the markers.
                if ((nWord & nAnyBit) == 0)
                    continue;
                // A cell can enter several lists: with marker bits 1 and 3, the word 10 (binary
                // 1010) puts it into both.
                for (int m = 0; m < nMarkers; ++m)
                    if (nWord & aBits[m])
                        qCells[m].append(IVector3D(i, j, k));
            }
        }
    }
}

void CKovraSimulation::ReadErrorFile()
{
    const qint64 nSimulationId = GetId();
    // Without the error variable there is nothing to mark, and the method ends before any solution
    // is fetched.
    const qint64 nVariable = ErrVariable(nSimulationId, s_szErrorVariable, 2);
    if (nVariable == -1)
        return;
    QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId);
    // Sorting makes the markers appear in ascending view order, whatever order the manager
    // returns.
    std::sort(qViews.begin(), qViews.end());
    const QVector<SKovraErrorMarker>& qMarkers = GetKovraErrorMarkers();

    QVector<ISolution*> qObtained;
    for (qint64 nZone : GetItemIds(0)) {
        ISolution* pSolution = CSolutionManager::Instance()->GetSolution(
            nVariable, nSimulationId, nZone, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000), -1.0);
        if (!pSolution)
            continue;
        // The solution is noted before the checks below, so one that is skipped by them is still
        // disposed of at the end.
        qObtained.append(pSolution);
        auto* pStructured = dynamic_cast<CSolution*>(pSolution);
        const CItem* pZone = FindItem(nZone, -1);
        if (!pStructured || !pZone)
            continue;
        // A word list that does not fit the zone is not this zone's: it
        // would mark cells that are not there.
        const IVector3D nLow = pStructured->GetMinIJK();
        const IVector3D nHigh = pStructured->GetMaxIJK();
        const IVector3D nSize = pZone->GetDimensions();
        // Cell indexes start at 1 and must stay within the zone's dimensions. For a zone of 10 x
        // 10 x 10, a range up to 11 in one direction rejects the whole solution.
        if (nLow.i < 1 || nLow.j < 1 || nLow.k < 1 || nHigh.i < nLow.i || nHigh.j < nLow.j || nHigh.k < nLow.k ||
            nHigh.i > nSize.i || nHigh.j > nSize.j || nHigh.k > nSize.k)
            continue;
        QVector<QVector<IVector3D>> qCells;
        ScanKovraErrorCells(*pStructured, qCells);
        for (int m = 0; m < qMarkers.size(); ++m) {
            if (qCells.at(m).isEmpty())
                continue;
            const SKovraErrorMarker& s = qMarkers.at(m);
            // Each view gets its own marker per zone and diagnostic: two diagnostics found in a
            // zone and three views make six markers.
            for (qint64 nView : qViews) {
                auto* pMarker = new CCellPackSelectable(s.nMask, nSimulationId, nView, nZone, qCells.at(m), -1,
                                                        QString());
                pMarker->SetWireframeColor(s.qColor, false);
                pMarker->SetVisible(s.bVisible, false);
            }
        }
    }
    // The cell lists are separate copies of the indexes, so the markers do not need the solutions
    // any more.
    for (ISolution* pSolution : qObtained)
        pSolution->Dispose();
}

void CKovraSimulation::InitDataFilter(CDataFilter* pFilter)
{
    auto* pIntegration = dynamic_cast<CIntegrationDataFilter*>(pFilter);
    if (!pIntegration)
        return;
    const qint64 nSimulationId = GetId();
    const int nType = pFilter->GetType();
    // Type 3 needs the four variables R, U, V and W; types 4 and 5 need the force variables.
    if (nType == 3) {
        QVector<qint64> qIds;
        for (const char* szName : {"R", "U", "V", "W"}) {
            qint64 nId = ErrVariable(nSimulationId, szName, 1);
            // Location 1 is preferred and 2 is the fallback. A variable found at neither is still
            // appended as -1, so the four places in the list keep their meaning.
            if (nId == -1)
                nId = ErrVariable(nSimulationId, szName, 2);
            qIds.append(nId);
        }
        pIntegration->SetCoordinateVariables(qIds);
        return;
    }
    if (nType != 4 && nType != 5)
        return;

    const QVector<qint64> qIds = CIntegrationDataFilter::FindForceVariables(nSimulationId);
    const CSolver& qSolver = GetSolver();
    const double dStatic = qSolver.GetDouble("Reference.ForceSummationPressure", KovraNotSet);
    // A reference value that is not set leaves the filter's property untouched, so the unset
    // number never enters the integration.
    if (dStatic != KovraNotSet)
        pFilter->SetPropertyDouble("StaticPressure", dStatic);
    pIntegration->SetCoordinateVariables(qIds);
    // Type 5 projects on three directions, in the order drag, side, lift, and also takes the
    // dynamic pressure and the area. Type 4 projects on the lift direction alone.
    if (nType == 5) {
        pFilter->SetPropertyDVector3D("ProjectDirection0", GetDragDirection());
        pFilter->SetPropertyDVector3D("ProjectDirection1", GetSideDirection());
        pFilter->SetPropertyDVector3D("ProjectDirection2", GetLiftDirection());
        const double dDynamic = qSolver.GetDouble("Flow.DynamicPressure", KovraNotSet);
        if (dDynamic != KovraNotSet)
            pFilter->SetPropertyDouble("DynamicPressure", dDynamic);
        const double dArea = qSolver.GetDouble("Reference.RefArea", KovraNotSet);
        if (dArea != KovraNotSet)
            pFilter->SetPropertyDouble("RefArea", dArea);
    } else {
        pFilter->SetPropertyDVector3D("ProjectDirection", GetLiftDirection());
    }
}
