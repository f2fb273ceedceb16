#pragma once
// A world for streamline tests on the program's real roads: one simulation
// in view 1 registered with the simulation manager, structured zones read
// from PLOT3D grid files and node fields from PLOT3D function files (the
// byte-by-byte fixtures), unstructured zones and their fields read from CGNS
// files written by the CGNS fixture, variables registered by name, and the
// start-up services over the real managers. The simulation answers the zone
// search of the structured tracer with the cell search of the blocks
// (CBlock::FindCellInGrid), in the documented order, skipping hole cells.
#include "app/startup.h"
#include "core/item.h"
#include "grid/blockgridaccess.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "simulation/block.h"
#include "simulation/simulationmanager.h"
#include "simulation/zonesearch.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/cgnsfixture.h"
#include "support/gridfixture.h"
#include "support/solutionfixture.h"
#include "support/testsimulation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnsconfig.h>
#include <cgnslib.h>

#include <functional>

typedef std::function<double(const DVector3D&)> FnPointValue;

// Unstructured meshes for the tracing tests, as CGNS fixture zones.
namespace StreamlineMeshes {

// Lattice node (a, b, c) of an (nx + 1) x (ny + 1) x (nz + 1) lattice, 1-based.
inline qint64 LatticeNode(int nx, int ny, int a, int b, int c)
{
    return qint64((c * (ny + 1) + b) * (nx + 1) + a + 1);
}

inline void AddLattice(CgnsFixture::SZone& s, int nx, int ny, int nz, const DVector3D& d0, double h)
{
    for (int c = 0; c <= nz; ++c)
        for (int b = 0; b <= ny; ++b)
            for (int a = 0; a <= nx; ++a) {
                s.m_qX << d0.x + h * a;
                s.m_qY << d0.y + h * b;
                s.m_qZ << d0.z + h * c;
            }
}

inline void AddSection(CgnsFixture::SZone& s, const QString& sName, int nType, int nNodes,
                       const QVector<qint64>& qConnectivity)
{
    CgnsFixture::SSection x;
    x.m_sName = sName;
    x.m_nType = nType;
    x.m_qConnectivity = qConnectivity;
    x.m_nStart = s.m_nCellCount + 1;
    x.m_nEnd = s.m_nCellCount + qConnectivity.size() / nNodes;
    s.m_nCellCount = x.m_nEnd;
    s.m_qSections << x;
}

// Cubes of side h from d0, each split into six tetrahedra around its
// diagonal from corner (0, 0, 0) to (1, 1, 1).
inline CgnsFixture::SZone TetBox(int nx, int ny, int nz, const DVector3D& d0, double h)
{
    CgnsFixture::SZone s;
    AddLattice(s, nx, ny, nz, d0, h);
    QVector<qint64> q;
    static const int s_nPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int c = 0; c < nz; ++c)
        for (int b = 0; b < ny; ++b)
            for (int a = 0; a < nx; ++a)
                for (const auto& nPath : s_nPaths) {
                    int v[3] = {0, 0, 0};
                    q << LatticeNode(nx, ny, a, b, c);
                    for (int nAxis : nPath) {
                        v[nAxis] = 1;
                        q << LatticeNode(nx, ny, a + v[0], b + v[1], c + v[2]);
                    }
                }
    AddSection(s, "Tetra", CGNS_ENUMV(TETRA_4), 4, q);
    return s;
}

// Four unit cubes along x from the origin: x in [0, 1] one hexahedron,
// [1, 2] two prisms, [2, 3] six pyramids on the faces around the cube's
// centre (an extra node), [3, 4] six tetrahedra.
inline CgnsFixture::SZone MixedCells()
{
    CgnsFixture::SZone s;
    AddLattice(s, 4, 1, 1, DVector3D(), 1.0);
    s.m_qX << 2.5;
    s.m_qY << 0.5;
    s.m_qZ << 0.5;
    const qint64 nCentre = s.m_qX.size();
    auto N = [](int a, int b, int c) { return LatticeNode(4, 1, a, b, c); };
    AddSection(s, "Hexa", CGNS_ENUMV(HEXA_8), 8,
               {N(0, 0, 0), N(1, 0, 0), N(1, 1, 0), N(0, 1, 0), N(0, 0, 1), N(1, 0, 1), N(1, 1, 1), N(0, 1, 1)});
    // Triangles in (y, z) extruded along x.
    AddSection(s, "Penta", CGNS_ENUMV(PENTA_6), 6,
               {N(1, 0, 0), N(1, 1, 0), N(1, 1, 1), N(2, 0, 0), N(2, 1, 0), N(2, 1, 1),
                N(1, 0, 0), N(1, 1, 1), N(1, 0, 1), N(2, 0, 0), N(2, 1, 1), N(2, 0, 1)});
    AddSection(s, "Pyra", CGNS_ENUMV(PYRA_5), 5,
               {N(2, 0, 0), N(2, 1, 0), N(2, 1, 1), N(2, 0, 1), nCentre, N(3, 0, 0), N(3, 1, 0), N(3, 1, 1),
                N(3, 0, 1), nCentre, N(2, 0, 0), N(3, 0, 0), N(3, 0, 1), N(2, 0, 1), nCentre, N(2, 1, 0),
                N(3, 1, 0), N(3, 1, 1), N(2, 1, 1), nCentre, N(2, 0, 0), N(3, 0, 0), N(3, 1, 0), N(2, 1, 0),
                nCentre, N(2, 0, 1), N(3, 0, 1), N(3, 1, 1), N(2, 1, 1), nCentre});
    CgnsFixture::SZone t = TetBox(1, 1, 1, DVector3D(3, 0, 0), 1.0);
    QVector<qint64> q;
    // The cube's own lattice nodes in the mixed zone.
    for (qint64 n : t.m_qSections.first().m_qConnectivity) {
        const qint64 z = n - 1;
        const int a = int(z % 2), b = int((z / 2) % 2), c = int(z / 4);
        q << N(3 + a, b, c);
    }
    AddSection(s, "Tetra", CGNS_ENUMV(TETRA_4), 4, q);
    return s;
}

} // namespace StreamlineMeshes

// The test simulation with the zone search of its structured zones.
class CZoneSearchSimulation : public CTestSimulation, public IZoneSearch
{
public:
    CItem* FindZoneAtPoint(int nRadius, CItem* pHint, qint64& nCell, const DVector3D& p, double dTime) override
    {
        const qint64 nHintCell = nCell;
        nCell = -1;
        if (pHint) {
            SBlockGrid g;
            if (Grid(pHint, dTime, g)) {
                const IVector3D n = g.nDimensions;
                if (nHintCell >= 0 && nHintCell < n.i * n.j * n.k) {
                    const qint64 i = nHintCell % n.i, j = (nHintCell / n.i) % n.j, k = nHintCell / (n.i * n.j);
                    for (qint64 r : {qint64(0), qint64(nRadius)}) {
                        const qint64 c = Search(pHint, g, i - r, i + 2 + r, j - r, j + 2 + r, k - r, k + 2 + r, p);
                        if (c >= 0)
                            return nCell = c, pHint;
                    }
                }
                const qint64 c = Search(pHint, g, 0, n.i - 1, 0, n.j - 1, 0, n.k - 1, p);
                if (c >= 0)
                    return nCell = c, pHint;
            }
        }
        for (CItem* pZone : GetItems(0)) {
            SBlockGrid g;
            if (pZone == pHint || !Grid(pZone, dTime, g))
                continue;
            const IVector3D n = g.nDimensions;
            const qint64 c = Search(pZone, g, 0, n.i - 1, 0, n.j - 1, 0, n.k - 1, p);
            if (c >= 0)
                return nCell = c, pZone;
        }
        return nullptr;
    }

    int m_nSearches = 0;
    qint64 m_nHoleVariable = -1;

private:
    bool Grid(CItem* pZone, double dTime, SBlockGrid& g)
    {
        IGrid* pGrid = CGridManager::Instance()->getGrid(GetId(), pZone->GetId(), -1, dTime);
        if (!pGrid)
            return false;
        pGrid->PointByIndex(0);
        g.nDimensions = pZone->GetDimensions();
        g.pX = pGrid->GetCoordinateArray(0);
        g.pY = pGrid->GetCoordinateArray(1);
        g.pZ = pGrid->GetCoordinateArray(2);
        pGrid->Dispose();
        return g.pX && g.pY && g.pZ;
    }
    // The cell in the clamped node box; a cell with a hole corner holds nothing.
    qint64 Search(CItem* pZone, const SBlockGrid& g, qint64 i0, qint64 i1, qint64 j0, qint64 j1, qint64 k0, qint64 k1,
                  const DVector3D& p)
    {
        ++m_nSearches;
        const IVector3D n = g.nDimensions;
        const qint64 c = CBlock::FindCellInGrid(g, qMax<qint64>(i0, 0), qMin(i1, n.i - 1), qMax<qint64>(j0, 0),
                                                qMin(j1, n.j - 1), qMax<qint64>(k0, 0), qMin(k1, n.k - 1), p.x, p.y,
                                                p.z);
        if (c < 0 || m_nHoleVariable == -1)
            return c;
        auto* pHole = dynamic_cast<CSolution*>(CSolutionManager::Instance()->GetSolution(
            m_nHoleVariable, GetId(), pZone->GetId(), IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000), -1.0));
        if (!pHole)
            return c;
        const qint64 i = c % n.i, j = (c / n.i) % n.j, k = c / (n.i * n.j);
        bool bHole = false;
        for (int d = 0; d < 8; ++d)
            bHole = bHole || pHole->GetScalarAt(qMin(i + 1 + (d & 1), n.i), qMin(j + 1 + ((d >> 1) & 1), n.j),
                                                qMin(k + 1 + ((d >> 2) & 1), n.k)) != 1.0;
        pHole->Dispose();
        return bHole ? -1 : c;
    }
};

class CStreamlineWorld
{
public:
    static constexpr qint64 ViewId = 1;

    explicit CStreamlineWorld(qint64 nModuleId = 1)
    {
        Startup::InstallServices();
        m_pSimulation = new CZoneSearchSimulation;
        m_pSimulation->SetModuleId(nModuleId);
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, ViewId);
    }
    ~CStreamlineWorld()
    {
        CSolutionManager::Instance()->RemoveItemSolutions(m_nSimulationId, -1, -1);
        for (CItem* pItem : m_pSimulation->GetItems(-1))
            CGridManager::Instance()->removeItemGrids(m_nSimulationId, pItem->GetId(), -1);
        CVariableManager::Instance()->RemoveSimulationVariables(m_nSimulationId);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // A variable of the simulation with that name (node values).
    qint64 Variable(const QString& sName)
    {
        const qint64 n = CVariableManager::Instance()->FindVariableId(m_nSimulationId, sName, 1);
        if (n != -1)
            return n;
        auto* p = new IVariable(m_nSimulationId, true);
        p->SetName(sName);
        return p->GetId();
    }

    // A structured zone item whose 1-based node (i, j, k) lies at fPoint.
    qint64 AddZone(const IVector3D& n, const std::function<DVector3D(qint64, qint64, qint64)>& fPoint)
    {
        auto* pItem = new CItem;
        pItem->SetType(0);
        pItem->SetGridType(1);
        pItem->SetDimensions(n);
        const qint64 nItem = m_pSimulation->AddItem(pItem);
        const QString sFile = Path(QString("zone%1.x").arg(nItem));
        if (!GridFixture::WritePlot3D(sFile, {n}, [&](int, qint64 i, qint64 j, qint64 k) { return fPoint(i, j, k); }))
            qWarning() << "cannot write" << sFile;
        CGridManager::Instance()->addStructuredGrid(m_nSimulationId, nItem, 0, sFile, 0, -1.0, n, IVector3D(1, 1, 1));
        return nItem;
    }
    // A zone of unit cubes from (x0, y0, z0).
    qint64 AddBoxZone(const IVector3D& n, const DVector3D& d0 = DVector3D(), double h = 1.0)
    {
        return AddZone(n, [=](qint64 i, qint64 j, qint64 k) {
            return DVector3D(d0.x + h * double(i - 1), d0.y + h * double(j - 1), d0.z + h * double(k - 1));
        });
    }
    // Node values of a variable on a structured zone at a time (-1 steady).
    void SetField(qint64 nVariable, qint64 nZone, const FnPointValue& fValue, double dTime = -1.0)
    {
        const IVector3D n = m_pSimulation->FindItem(nZone, -1)->GetDimensions();
        IGrid* pGrid = CGridManager::Instance()->getGrid(m_nSimulationId, nZone, -1, -1.0);
        QVERIFY(pGrid);
        const QString sFile = Path(QString("f%1-%2-%3.f").arg(nVariable).arg(nZone).arg(++m_nFiles));
        QVERIFY(SolutionFixture::WriteFunctionFile(sFile, {n}, 1, [&](int, int, qint64 i, qint64 j, qint64 k) {
            return fValue(pGrid->PointAt(IVector3D(i, j, k)));
        }));
        pGrid->Dispose();
        CSolutionManager::Instance()->AddStructuredSolution(m_nSimulationId, nZone, nVariable, sFile, 0, 0, dTime, n,
                                                            IVector3D(1, 1, 1), false);
    }
    // An unstructured zone item read from a CGNS file holding the zone and
    // its fields; each named field becomes the solution of that variable.
    qint64 AddCgnsZone(const CgnsFixture::SZone& sZone)
    {
        auto* pItem = new CItem;
        pItem->SetType(1);
        pItem->SetGridType(2);
        const qint64 nItem = m_pSimulation->AddItem(pItem);
        const QString sFile = Path(QString("zone%1.cgns").arg(nItem));
        QString sError;
        if (!CgnsFixture::Write(sFile, {CgnsFixture::SBase{"Base", {sZone}}}, &sError))
            qWarning() << sError;
        const IVector3D nOne(1, 1, 1);
        CGridManager::Instance()->addUnstructuredGrid(m_nSimulationId, nItem, 0, sFile, nOne, nOne, -1.0);
        for (auto it = sZone.m_qFields.constBegin(); it != sZone.m_qFields.constEnd(); ++it)
            CSolutionManager::Instance()->AddUnstructuredSolution(m_nSimulationId, nItem, Variable(it.key()), {sFile},
                                                                  sFile, 0, 0, -1.0, nOne, nOne);
        return nItem;
    }

    // An unstructured zone item whose grid and fields are read at the given
    // times, one CGNS file per time (a moving grid: the zones may place
    // their nodes differently, with the same cells). With bFixedGrid the
    // grid is the first file's for every time, as a series read as not
    // moving holds it.
    qint64 AddCgnsSeries(const QVector<QPair<double, CgnsFixture::SZone>>& qSteps, bool bFixedGrid = false)
    {
        auto* pItem = new CItem;
        pItem->SetType(1);
        pItem->SetGridType(2);
        const qint64 nItem = m_pSimulation->AddItem(pItem);
        const IVector3D nOne(1, 1, 1);
        for (int n = 0; n < qSteps.size(); ++n) {
            const QString sFile = Path(QString("zone%1-%2.cgns").arg(nItem).arg(n));
            const CgnsFixture::SZone& z = qSteps[n].second;
            QString sError;
            if (!CgnsFixture::Write(sFile, {CgnsFixture::SBase{"Base", {z}}}, &sError))
                qWarning() << sError;
            if (!bFixedGrid || n == 0)
                CGridManager::Instance()->addUnstructuredGrid(m_nSimulationId, nItem, 0, sFile, nOne, nOne,
                                                              bFixedGrid ? -1.0 : qSteps[n].first);
            for (auto it = z.m_qFields.constBegin(); it != z.m_qFields.constEnd(); ++it)
                CSolutionManager::Instance()->AddUnstructuredSolution(m_nSimulationId, nItem, Variable(it.key()),
                                                                      {sFile}, sFile, 0, 0, qSteps[n].first, nOne,
                                                                      nOne);
        }
        return nItem;
    }

    // The node values of fValue at the zone's nodes, for a CGNS field.
    static QVector<double> NodeField(const CgnsFixture::SZone& sZone, const FnPointValue& fValue)
    {
        QVector<double> q;
        for (int n = 0; n < sZone.m_qX.size(); ++n)
            q << fValue(DVector3D(sZone.m_qX[n], sZone.m_qY[n], sZone.m_qZ.value(n)));
        return q;
    }

    void SetTime(double dTime)
    {
        CSimulationManager::Instance()->SetTransient(ViewId, m_nSimulationId, true);
        CSimulationManager::Instance()->SetTime(ViewId, m_nSimulationId, dTime);
    }

    QTemporaryDir m_qDir;
    CZoneSearchSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    int m_nFiles = 0;
};
