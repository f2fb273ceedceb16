// Iso-surface extraction and the iso-surface selectable: cuts of linear
// fields that must be exactly the plane's cut (structured zones read
// directly and through the interfaces, unstructured zones of every element
// kind written as CGNS files), the sphere area under refinement, cell-centred
// variables, damaged input, VTK's contour of the same arrays as the judge,
// and the selectable's zones, updates, time changes, extremes and clones.
#include "docks/cornercasetable.h"
#include "grid/gridprecision.h"
#include "grid/unstructuredgrid.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/isosurface.h"
#include "render/selectable/isosurfaceselectable.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionprecision.h"
#include "support/cgnsfixture.h"
#include "support/selectableworld.h"

#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <functional>
#include <memory>

// Builds grids and fields whose cut can be worked out by hand, passes them to the extractor's two
// static entry points or to a selectable living in a CSelectableWorld, and checks what comes back.
// The helpers in the unnamed namespace make the inputs and measure an SIsoZoneResult by area,
// tolerance or exact equality, and the test class below combines them. Extraction tests need
// nothing but a grid and a solution. Selectable tests first point the process-wide service
// functions at their own world, then add subjects, set variable and value, and compute. The
// metatype declaration lets IVector3D be a column of a test table.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// Both function types take node indices that start at 1, as the loops in MakeGrid and MakeValues
// pass them.
typedef std::function<DVector3D(qint64, qint64, qint64)> FnPoint;
typedef std::function<double(qint64, qint64, qint64)> FnValue;

// Storage kinds that are read only through their interfaces.
class CInterfaceGrid : public CGridDoublePrecision
{
};
// Adds no member, so storage and numbers are those of the base class and just the dynamic type
// differs. That lets the interface row of structuredLinearField demand bit-for-bit the result of
// the plain classes.
class CInterfaceSolution : public CSolutionDoublePrecision
{
};

// Points are stored with i running fastest and k slowest, m being the flat index in that order.
// For n = (4, 4, 4) the node (2, 3, 1) becomes point 0 * 16 + 2 * 4 + 1 = 9. MakeValues walks its
// lattice in the same order, which is what pairs value m with point m; change one loop nest and
// the other must follow.
template <class TGrid = CGridDoublePrecision>
std::unique_ptr<TGrid> MakeGrid(const IVector3D& n, const FnPoint& fPoint)
{
    std::unique_ptr<TGrid> p(new TGrid);
    p->SetSource(QString(), 0, n, IVector3D(1, 1, 1), true);
    p->AllocatePoints(n.i * n.j * n.k);
    qint64 m = 0;
    for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
            for (qint64 i = 1; i <= n.i; ++i)
                p->SetPoint(m++, fPoint(i, j, k));
    return p;
}

// The twin of MakeGrid for a scalar field. For a cell-centred variable the caller passes the cell
// counts as n, so the lattice walked here is then that of the cells.
template <class TSolution = CSolutionDoublePrecision>
std::unique_ptr<TSolution> MakeValues(const IVector3D& n, const FnValue& fValue)
{
    std::unique_ptr<TSolution> p(new TSolution);
    p->SetSource(QString(), 0, 0, n, IVector3D(1, 1, 1));
    p->AllocateValues(n.i * n.j * n.k);
    qint64 m = 0;
    for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
            for (qint64 i = 1; i <= n.i; ++i) {
                const double d = fValue(i, j, k);
                // Precision code 0 means the values sit in the float array, otherwise in the
                // double array. Testing it for each value lets one template fill both storage
                // classes; in the float case the value is rounded here.
                if (p->GetPrecisionCode() == 0)
                    p->GetFloatValues()[m] = float(d);
                else
                    p->GetDoubleValues()[m] = d;
                ++m;
            }
    return p;
}

// Values of an unstructured zone: one per node.
std::unique_ptr<CSolutionDoublePrecision> MakeNodeValues(const QVector<double>& q)
{
    std::unique_ptr<CSolutionDoublePrecision> p(new CSolutionDoublePrecision);
    // The zone is declared as one line of q.size() values, so value v belongs to node v counted
    // from 0 and no structured lattice is implied.
    p->SetSource(QString(), 0, 0, IVector3D(q.size(), 1, 1), IVector3D(1, 1, 1));
    p->AllocateValues(q.size());
    std::copy(q.begin(), q.end(), p->GetDoubleValues());
    return p;
}

// Indices start at 1, so (1, 1, 1) is the origin. With h = 0.4 the node (3, 1, 2) lies at (0.8, 0,
// 0.4).
DVector3D Lattice(qint64 i, qint64 j, qint64 k, double h = 1.0)
{
    return DVector3D(double(i - 1) * h, double(j - 1) * h, double(k - 1) * h);
}

// Three consecutive vertices form one triangle, and half the length of the cross product of two of
// its sides is its area. The sum ignores orientation, so triangles facing opposite ways add up
// instead of cancelling. An empty result gives 0.
double Area(const SIsoZoneResult& r)
{
    double d = 0.0;
    for (qint64 t = 0; t + 2 < r.VertexCount(); t += 3)
        d += 0.5 * (r.Position(t + 1) - r.Position(t)).Cross(r.Position(t + 2) - r.Position(t)).Length();
    return d;
}

// The tolerance is absolute for numbers up to 1 and relative beyond: at 1e-12, two numbers near
// 15.4 may differ by about 1.5e-11. If either argument is not a number the comparison is false, so
// such a value fails a test and cannot slip through.
bool Close(double a, double b, double dTolerance)
{
    return std::fabs(a - b) <= dTolerance * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// Each component is scaled by its own size, so a large x does not loosen the check on y or z.
bool Close(const DVector3D& a, const DVector3D& b, double dTolerance)
{
    return Close(a.x, b.x, dTolerance) && Close(a.y, b.y, dTolerance) && Close(a.z, b.z, dTolerance);
}

// Compares without tolerance and in order: the same vertices in another sequence count as
// different. It therefore suits two runs over the same numbers, not two ways of computing the same
// surface.
bool SameResult(const SIsoZoneResult& a, const SIsoZoneResult& b)
{
    if (a.VertexCount() != b.VertexCount())
        return false;
    for (qint64 v = 0; v < a.VertexCount(); ++v)
        if (a.Position(v) != b.Position(v) || a.First(v) != b.First(v)
            || a.Second(v) != b.Second(v) || a.Weight(v) != b.Weight(v))
            return false;
    return true;
}

// The plane x + 0.3 y + 0.2 z = c, which leaves the box [0, 3]^3 through
// its x faces only for c in [1.5, 3]: its cut has the area 9 |n| / n_x.
const DVector3D PlaneNormal(1.0, 0.3, 0.2);
// Must stay within [1.5, 3] for PlaneCutArea to hold; here x runs from 0.8137 to 2.3137 over the
// cut. The nodes of the evenly spaced boxes have values that are multiples of 0.025, so none of
// them falls on the plane and no triangle shrinks to a point.
constexpr double PlaneOffset = 2.3137;
double PlaneValue(const DVector3D& p)
{
    return p.Dot(PlaneNormal);
}
// The cut projects along x onto the whole 3 by 3 face, area 9, and tilting enlarges it by |n| /
// n_x. As n_x is 1 the division is left out: 9 * sqrt(1.13) is about 9.567. A normal with another
// x component would need it back.
double PlaneCutArea()
{
    return 9.0 * PlaneNormal.Length();
}

// Every vertex lies on the plane and on its edge with its weight.
void VerifyPlaneCut(const SIsoZoneResult& r, const std::function<DVector3D(const IVector3D&)>& fPoint)
{
    // A failing check macro returns from this helper alone; the calling test is marked as failed
    // but runs on with its next statement. The count is checked first because the loop below would
    // pass an empty result without a word.
    QVERIFY(r.VertexCount() > 0);
    QCOMPARE(r.VertexCount() % 3, qint64(0));
    for (qint64 v = 0; v < r.VertexCount(); ++v) {
        QVERIFY2(Close(PlaneValue(r.Position(v)), PlaneOffset, 1e-12), qPrintable(QString::number(v)));
        const double w = r.Weight(v);
        QVERIFY(w >= 0.0 && w <= 1.0);
        // The weight belongs to the first node: w = 0.25 means a quarter of First and three
        // quarters of Second, and w = 1 is First itself. Code that interpolates other variables
        // onto the surface depends on this convention.
        const DVector3D p = fPoint(r.First(v)) * w + fPoint(r.Second(v)) * (1.0 - w);
        QVERIFY(Close(p, r.Position(v), 1e-12));
    }
    // The checks per vertex cannot see a missing, doubled or overlapping triangle, since its
    // corners would still lie on the plane. The total area can.
    QVERIFY2(Close(Area(r), PlaneCutArea(), 1e-12),
             qPrintable(QString("area %1, plane %2").arg(Area(r), 0, 'g', 17).arg(PlaneCutArea(), 0, 'g', 17)));
}

// A box of 4 x 4 x 4 nodes over [0, 3]^3 cut into cells of one CGNS
// element type; pyramids take one more node, the centre of each cube.
CgnsFixture::SZone ElementBox(int nType)
{
    CgnsFixture::SZone s;
    const int n = 4;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                s.m_qX << i;
                s.m_qY << j;
                s.m_qZ << k;
            }
    // Gives the node number counted from 1, as CGNS connectivity needs, in the order the
    // coordinates were appended: i = 1, j = 2, k = 0 is (0 * 4 + 2) * 4 + 1 + 1 = 10.
    auto V = [&](int i, int j, int k) { return qint64((k * n + j) * n + i + 1); };
    CgnsFixture::SSection sCells;
    sCells.m_sName = "Cells";
    sCells.m_nType = nType;
    QVector<qint64>& c = sCells.m_qConnectivity;
    qint64 nCells = 0;
    for (int k = 0; k + 1 < n; ++k)
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                // Lower-case letters go round the bottom face of the cube, a, b, d, e, and the
                // capitals name the corners straight above them. The connectivity lists below rely
                // on this circular order.
                const qint64 a = V(i, j, k), b = V(i + 1, j, k), d = V(i + 1, j + 1, k), e = V(i, j + 1, k);
                const qint64 A = V(i, j, k + 1), B = V(i + 1, j, k + 1), D = V(i + 1, j + 1, k + 1),
                             E = V(i, j + 1, k + 1);
                if (nType == CGNS_ENUMV(HEXA_8)) {
                    // A hexahedron lists its bottom face in circular order and then the top face
                    // starting above the same corner. Swapping d and e would give a twisted cell.
                    c << a << b << d << e << A << B << D << E;
                    nCells += 1;
                } else if (nType == CGNS_ENUMV(PENTA_6)) {
                    // The cube is split along the diagonal from a to d, and from A to D on top,
                    // into two prisms. Every cube is split alike, so the triangles of one layer
                    // meet those of the next.
                    c << a << b << d << A << B << D << a << d << e << A << D << E;
                    nCells += 2;
                } else if (nType == CGNS_ENUMV(TETRA_4)) {
                    // The six tetrahedra along the paths from a to D.
                    const qint64 nPath[6][2] = {{b, d}, {b, B}, {e, d}, {e, E}, {A, B}, {A, E}};
                    // Each path walks three cube edges from a to D, and its pair holds the two
                    // corners in between. Together the six tetrahedra fill the cube. As the split
                    // is the same in all 27 cubes, neighbours divide their common face along the
                    // same diagonal and the cut has no gaps.
                    for (const auto& p : nPath)
                        c << a << p[0] << p[1] << D;
                    nCells += 6;
                } else {
                    // Reached for any type other than the three above, so a new element type needs
                    // a branch of its own before this one.
                    s.m_qX << i + 0.5;
                    s.m_qY << j + 0.5;
                    s.m_qZ << k + 0.5;
                    // Taken after the centre was appended, the size is already its number counted
                    // from 1: 65 for the first cube, behind the 64 box nodes.
                    const qint64 m = s.m_qX.size();
                    const qint64 nFace[6][4] = {{a, e, d, b}, {A, B, D, E}, {a, b, B, A},
                                                {e, E, D, d}, {a, A, E, e}, {b, d, D, B}};
                    // Each face of the cube is the base of one pyramid and the centre m its tip,
                    // listed last. Six of them fill the cube, 162 in the whole box.
                    for (const auto& f : nFace)
                        c << f[0] << f[1] << f[2] << f[3] << m;
                    nCells += 6;
                }
            }
    // The element range starts at 1 and includes both ends, so its last number equals the cell
    // count: 27 hexahedra, 54 prisms, 162 tetrahedra or pyramids. Range, count and connectivity
    // must agree for the file to describe a sound zone.
    sCells.m_nStart = 1;
    sCells.m_nEnd = nCells;
    s.m_nCellCount = nCells;
    s.m_qSections << sCells;
    return s;
}

// A hand-made unstructured grid whose cell records the test writes.
struct SHandGrid
{
    CUnstructuredGrid m_qGrid;
    // Kept beside the grid, which knows nothing of them; a test turns them into a solution with
    // MakeNodeValues.
    QVector<double> m_qValues;

    // A unit cube's nodes 0..7 (x fastest) with the values given.
    explicit SHandGrid(const QVector<double>& qValues) : m_qValues(qValues)
    {
        m_qGrid.AllocatePoints(8);
        // The bits of v are the coordinates: node 5 is (1, 0, 1). This is not the circular order
        // of a hexahedron, which is why a sound one is written as 0, 1, 3, 2, 4, 5, 7, 6.
        for (int v = 0; v < 8; ++v)
            m_qGrid.SetPoint(v, DVector3D(v & 1, (v >> 1) & 1, (v >> 2) & 1));
    }
    // Replaces the cell records with the given pairs of element type and node list. Nodes count
    // from 0 here, unlike in the CGNS files, and nothing is checked, so that a test can write
    // lists that contradict their type.
    void SetCells(const QVector<QPair<int, QVector<qint64>>>& qCells)
    {
        m_qGrid.ResetCells(qCells.size());
        for (int c = 0; c < qCells.size(); ++c) {
            std::vector<qint64> q(qCells[c].second.begin(), qCells[c].second.end());
            SUnstructuredCell& s = m_qGrid.CellRecords()[c];
            // The size has to be read before the list is moved into AddConnectivity below, because
            // a moved-from vector need not keep its length. The record holds just the count and
            // the pointer that call returns.
            s.m_nNodeCount = qint32(q.size());
            s.m_nElementType = qCells[c].first;
            s.m_pNodes = m_qGrid.AddConnectivity(std::move(q));
        }
    }
};

// Takes the folder, the kind of grid and the iso value, and reads the raw arrays the test wrote
// there. The uniform branch carries the coordinates along as point arrays X, Y and Z in double
// precision and takes the cut points from their interpolated values, not from the filter's own
// points, so that they can be compared to 1e-12. The points go to vtkpoints.bin as rows of three
// doubles. The area is the one thing printed, and the test parses standard output as that number.
const char* const s_szVtkScript = R"(
import sys
import numpy as np
import vtk
from vtk.util import numpy_support as ns

folder, kind, iso = sys.argv[1], sys.argv[2], float(sys.argv[3])
ni, nj, nk = [int(v) for v in np.fromfile(folder + '/dims.bin', dtype=np.int64)]
xyz = [np.fromfile(folder + '/' + a + '.bin') for a in ('x', 'y', 'z')]
f = np.fromfile(folder + '/f.bin')
scalars = ns.numpy_to_vtk(f, deep=1)
scalars.SetName('f')
if kind == 'uniform':
    data = vtk.vtkImageData()
    data.SetDimensions(ni, nj, nk)
    data.SetOrigin(xyz[0][0], xyz[1][0], xyz[2][0])
    data.SetSpacing(xyz[0][1] - xyz[0][0], xyz[1][ni] - xyz[1][0], xyz[2][ni * nj] - xyz[2][0])
    data.GetPointData().SetScalars(scalars)
    for name, a in zip(('X', 'Y', 'Z'), xyz):
        c = ns.numpy_to_vtk(a, deep=1)
        c.SetName(name)
        data.GetPointData().AddArray(c)
    contour = vtk.vtkFlyingEdges3D()
    contour.SetInterpolateAttributes(True)
    contour.ComputeNormalsOff()
    contour.ComputeGradientsOff()
else:
    data = vtk.vtkStructuredGrid()
    data.SetDimensions(ni, nj, nk)
    points = vtk.vtkPoints()
    points.SetDataTypeToDouble()
    points.SetData(ns.numpy_to_vtk(np.stack(xyz, axis=1), deep=1))
    data.SetPoints(points)
    data.GetPointData().SetScalars(scalars)
    contour = vtk.vtkContourFilter()
    contour.SetOutputPointsPrecision(vtk.vtkAlgorithm.DOUBLE_PRECISION)
    contour.ComputeNormalsOff()
contour.SetInputData(data)
contour.SetValue(0, iso)
contour.Update()
out = contour.GetOutput()
if kind == 'uniform':
    pd = out.GetPointData()
    pts = np.stack([ns.vtk_to_numpy(pd.GetArray(n)) for n in ('X', 'Y', 'Z')], axis=1)
else:
    pts = ns.vtk_to_numpy(out.GetPoints().GetData()).astype(np.float64)
np.ascontiguousarray(pts, dtype=np.float64).tofile(folder + '/vtkpoints.bin')
tri = ns.vtk_to_numpy(out.GetPolys().GetConnectivityArray()).reshape(-1, 3)
p = pts[tri]
area = 0.5 * np.linalg.norm(np.cross(p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]), axis=1).sum()
print(repr(area))
)";

// Writes the bare bytes without any header, as np.fromfile expects for 64-bit floats. A file that
// cannot be opened or a short write gives false; an empty list succeeds with an empty file.
bool WriteDoubles(const QString& sPath, const QVector<double>& q)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly)
        && qFile.write(reinterpret_cast<const char*>(q.constData()), q.size() * qint64(sizeof(double)))
               == q.size() * qint64(sizeof(double));
}

// The probe and the comparison itself start this same interpreter, so a successful import in the
// one holds for the other.
const char* const s_szPython = "/usr/bin/python3";

// Importing the module in a process of its own is the whole test. An interpreter that is absent,
// crashes, exits with an error or takes longer than 60 seconds counts as not available, and the
// comparison is then skipped and not failed.
bool VtkAvailable()
{
    QProcess q;
    q.start(s_szPython, {"-c", "import vtk"});
    return q.waitForFinished(60000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
}

} // namespace

// Each private slot is one test, except that a slot ending in _data fills the table for the test
// of the same name, which then runs once per row. The selectable tests replace global service
// functions, so each one installs those it needs at its start.
class TestISOSurfaceSelectable : public QObject
{
    Q_OBJECT

private slots:
    // ---------------------------------------------------- structured cuts

    void structuredLinearField_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::newRow("box") << 0;
        QTest::newRow("stretched, arrays") << 1;
        QTest::newRow("stretched, interfaces") << 2;
        QTest::newRow("stretched, single precision") << 3;
    }
    void structuredLinearField()
    {
        QFETCH(int, nKind);
        // 13 nodes a side over [0, 3]^3, evenly spaced or stretched along
        // each direction: the cells have plane faces, the block is the box,
        // and the cut is exactly the plane's cut of the box.
        const IVector3D n(13, 13, 13);
        // A sine wave shifts the nodes, and the two last terms subtract the line through its end
        // values, so the ends stay at exactly the box: t = 0 gives 0 and t = 1 gives 3 up to
        // rounding. The slope of the bracket stays above about 1 - 0.05 * 2 pi = 0.69, so nodes
        // never change order. A much larger amplitude would fold cells over.
        auto Stretch = [=](qint64 m, double dPhase) {
            const double t = double(m - 1) / 12.0;
            return nKind == 0 ? 3.0 * t : 3.0 * (t + 0.05 * std::sin(2.0 * M_PI * t + dPhase) - 0.05 * std::sin(dPhase) * (1.0 - t)
                                                  - 0.05 * std::sin(2.0 * M_PI + dPhase) * t);
        };
        const FnPoint fPoint = [=](qint64 i, qint64 j, qint64 k) {
            return DVector3D(Stretch(i, 0.0), Stretch(j, 0.7), Stretch(k, 1.9));
        };
        std::unique_ptr<IGrid> pGrid;
        std::unique_ptr<ISolution> pSolution;
        // Evaluated at the exact double-precision position of the node, so the field is linear in
        // space however the nodes are spaced. Linear interpolation along an edge then hits the
        // plane itself, which is what justifies the 1e-12 tolerance.
        auto fValue = [&](qint64 i, qint64 j, qint64 k) { return PlaneValue(fPoint(i, j, k)); };
        if (nKind == 2) {
            pGrid = MakeGrid<CInterfaceGrid>(n, fPoint);
            pSolution = MakeValues<CInterfaceSolution>(n, fValue);
        } else if (nKind == 3) {
            pGrid = MakeGrid<CGridSinglePrecision>(n, fPoint);
            pSolution = MakeValues<CSolutionSinglePrecision>(n, [&](qint64 i, qint64 j, qint64 k) {
                return double(float(fValue(i, j, k)));
            });
        } else {
            pGrid = MakeGrid(n, fPoint);
            pSolution = MakeValues(n, fValue);
        }
        SIsoZoneResult r;
        CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pSolution.get(), PlaneOffset, false, 0.0, r);
        if (nKind == 3) {
            // Single-precision values: the cut lies on the plane to their precision.
            for (qint64 v = 0; v < r.VertexCount(); ++v)
                QVERIFY(Close(PlaneValue(r.Position(v)), PlaneOffset, 1e-6));
            // Floats carry about seven digits, so the 1e-12 of VerifyPlaneCut is out of reach and
            // this row ends with its own looser checks. The area gets more room than the positions
            // because many small triangles add their errors.
            QVERIFY2(Close(Area(r), PlaneCutArea(), 1e-5), qPrintable(QString("area %1 of %2 vertices").arg(Area(r), 0, 'g', 17).arg(r.VertexCount())));
            return;
        }
        VerifyPlaneCut(r, [&](const IVector3D& m) { return fPoint(m.i, m.j, m.k); });
        if (nKind == 2) {
            // Read through the interfaces or straight from the arrays: the same cut.
            auto pArrays = MakeGrid(n, fPoint);
            auto pValues = MakeValues(n, fValue);
            SIsoZoneResult q;
            CISOSurfaceSelectable::ExtractStructured(pArrays.get(), pValues.get(), PlaneOffset, false, 0.0, q);
            // Both runs do the same arithmetic on the same doubles, so even the order of the
            // triangles has to match.
            QVERIFY(SameResult(q, r));
        }
    }

    // Lent corner storage stays in place and unchanged until the lease is
    // dropped, whatever the result goes through: a new cut (into storage of
    // its own), a move out of a list of results and their erasing, a copy
    // assigned over it, its end.
    void lentCornersStayUntilLetGo()
    {
        const IVector3D n(12, 11, 10);
        auto pGrid = MakeGrid(n, [](qint64 i, qint64 j, qint64 k) { return Lattice(i, j, k, 0.4); });
        auto pValues = MakeValues(n, [](qint64 i, qint64 j, qint64 k) { return PlaneValue(Lattice(i, j, k, 0.4)); });
        auto fCut = [&](SIsoZoneResult& r, double dIso) {
            CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), dIso, false, 0.0, r);
        };
        SIsoZoneResult qFirst, qSecond;
        fCut(qFirst, PlaneOffset);
        fCut(qSecond, PlaneOffset + 0.3);
        QVERIFY(qFirst.VertexCount() > 0 && qSecond.VertexCount() > 0);
        // A copy made element by element into separate storage, so it stays a valid reference
        // whatever happens to the lent buffers.
        const std::vector<quint32> qCorners(qFirst.m_qCorners.begin(), qFirst.m_qCorners.end());
        // The lent bytes, read where they were lent.
        auto fLentSame = [&](const std::shared_ptr<SIsoCornerLease>& p, const quint32* pLent) {
            return p && std::equal(qCorners.begin(), qCorners.end(), pLent);
        };
        for (int nCase = 0; nCase < 5; ++nCase) {
            std::vector<SIsoZoneResult> q(3);
            fCut(q[1], PlaneOffset);
            // A raw pointer into the result's list. It may be read only as long as the result or
            // the lease keeps that storage, hence the lease is taken on the next line before
            // anything touches the result.
            const quint32* pLent = q[1].m_qCorners.constData();
            std::shared_ptr<SIsoCornerLease> pLease = q[1].LendCorners();
            // Lending a second time hands out the lease that already exists, so there is one owner
            // to wait for and not two.
            QVERIFY(q[1].CornersLent() && pLease == q[1].LendCorners());
            // Follows the result under test as the list moves it about, and is null once the case
            // has destroyed it.
            SIsoZoneResult* pNow = &q[1];
            switch (nCase) {
            case 0:
                fCut(q[1], PlaneOffset + 0.3);
                QVERIFY(SameResult(q[1], qSecond));
                // Writing the new cut in place would change corners somebody still reads, so the
                // result has to take other storage while the lease is out.
                QVERIFY(q[1].m_qCorners.constData() != pLent);
                break;
            case 1:
                // Moved along as the list grows, then erased.
                q.resize(40);
                // Growing the list puts its elements at new addresses, so the old pointer must not
                // be used any more. The lent buffer itself may not move. This needs a move
                // constructor that is noexcept: std::vector would otherwise copy the elements, and
                // a copy gets lists of its own, as case 4 shows.
                pNow = &q[1];
                QVERIFY(pNow->CornersLent() && pNow->m_qCorners.constData() == pLent);
                q.erase(q.begin());
                // Erasing the front element move-assigns the others one place down, so the result
                // from q[1] is now q[0]. The second erase assigns its neighbour over it, which
                // ends it while the lease is still held.
                pNow = &q[0];
                QVERIFY(pNow->CornersLent() && pNow->m_qCorners.constData() == pLent);
                q.erase(q.begin());
                pNow = nullptr;
                break;
            case 2:
                // Assignment replaces the lists of a result that has lent its own. The old corners
                // must pass to the lease and not be overwritten by those of qSecond.
                q[1] = qSecond;
                QVERIFY(SameResult(q[1], qSecond));
                break;
            case 3:
                q.clear();
                pNow = nullptr;
                break;
            case 4: {
                // A copy has lists of its own, the lease staying with the original.
                SIsoZoneResult qCopy(q[1]);
                QVERIFY(!qCopy.CornersLent() && qCopy.m_qCorners.constData() != pLent);
                QVERIFY(SameResult(qCopy, qFirst));
                break;
            }
            }
            QVERIFY2(fLentSame(pLease, pLent), qPrintable(QString("case %1").arg(nCase)));
            // Case 4 alone leaves the result holding the storage it lent. In the cases 0 and 2 it
            // has moved on to other corners and no longer counts as lending.
            if (pNow)
                QCOMPARE(pNow->CornersLent(), nCase == 4);
            // Drops the last lease. Where the result has let go of the lent storage nothing keeps
            // it alive from here on, so pLent must not be read after this line.
            pLease.reset();
            if (pNow)
                QVERIFY(!pNow->CornersLent());
        }
        // A lease dropped at once leaves the storage with the cut: the next
        // cut writes into it.
        SIsoZoneResult r;
        fCut(r, PlaneOffset);
        const quint32* pKept = r.m_qCorners.constData();
        // The returned lease is a temporary that ends with this statement.
        r.LendCorners();
        fCut(r, PlaneOffset);
        QVERIFY(!r.CornersLent() && r.m_qCorners.constData() == pKept);
        QVERIFY(SameResult(r, qFirst));
    }

    // The area of the sphere |x - c| = R converges to 4 pi R^2, at second order.
    void sphereAreaConverges()
    {
        // With this centre and radius the sphere spans about 0.127 to 0.881 and lies wholly inside
        // the unit cube, so the surface is closed and the full 4 pi R^2 applies.
        const double R = 0.37;
        const DVector3D c(0.503, 0.497, 0.511);
        QVector<double> qErrors;
        // 16, 32 and 64 cells a side, so the spacing is halved from one grid to the next.
        for (qint64 n : {17, 33, 65}) {
            const double h = 1.0 / double(n - 1);
            const IVector3D d(n, n, n);
            auto pGrid = MakeGrid(d, [=](qint64 i, qint64 j, qint64 k) { return Lattice(i, j, k, h); });
            auto pValues = MakeValues(d, [=](qint64 i, qint64 j, qint64 k) { return (Lattice(i, j, k, h) - c).Length(); });
            SIsoZoneResult r;
            CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), R, false, 0.0, r);
            const double dExact = 4.0 * M_PI * R * R;
            qErrors << std::fabs(Area(r) - dExact) / dExact;
            qInfo("n = %lld: area %.8f, exact %.8f, relative error %.3e", n, Area(r), dExact, qErrors.last());
        }
        QVERIFY(qErrors[2] < 2e-3);
        // At second order, half the spacing leaves about a quarter of the error. Asking for a
        // factor of 2.5 leaves room for scatter, yet first-order behaviour, with a factor near 2,
        // would fail.
        QVERIFY(qErrors[0] / qErrors[1] > 2.5 && qErrors[1] / qErrors[2] > 2.5);
    }

    // A cell-centred variable: the lattice is the cells', the vertices lie
    // between cell centres and name cells.
    void cellCentredVariable()
    {
        const IVector3D n(9, 8, 7);
        auto pGrid = MakeGrid(n, [](qint64 i, qint64 j, qint64 k) { return Lattice(i, j, k, 0.4); });
        // One cell fewer than nodes along each direction: 8, 7 and 6. This is the size of the
        // value lattice and also the range of the indices the vertices may name.
        const IVector3D nCells = n - IVector3D(1, 1, 1);
        // The values are taken at the same centres that later serve to rebuild the positions, so
        // the field is linear between them. The area is not compared with PlaneCutArea, because a
        // lattice of centres stops half a cell short of the block's faces.
        auto Centre = [&](const IVector3D& m) { return pGrid->CellCenter(m.i, m.j, m.k, 0.0); };
        auto pValues = MakeValues(nCells, [&](qint64 i, qint64 j, qint64 k) { return PlaneValue(Centre(IVector3D(i, j, k))); });
        SIsoZoneResult r;
        CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), PlaneOffset, true, 0.0, r);
        QVERIFY(r.VertexCount() > 0);
        for (qint64 v = 0; v < r.VertexCount(); ++v) {
            for (const IVector3D& m : {r.First(v), r.Second(v)})
                QVERIFY(m.i >= 1 && m.i <= nCells.i && m.j >= 1 && m.j <= nCells.j && m.k >= 1 && m.k <= nCells.k);
            const double w = r.Weight(v);
            QVERIFY(Close(Centre(r.First(v)) * w + Centre(r.Second(v)) * (1.0 - w), r.Position(v),
                          1e-12));
            QVERIFY(Close(PlaneValue(r.Position(v)), PlaneOffset, 1e-12));
        }
    }

    // Corner values equal to the iso value, flat zones, a constant field,
    // unset and missing values: nothing or a partial surface, never a
    // vertex that is not a number.
    void structuredEdgeCases_data()
    {
        QTest::addColumn<IVector3D>("nSize");
        QTest::addColumn<int>("nField");
        // A count of 0 or more is exact; -1 marks the rows where a damaged node leaves a hole, and
        // the test then checks the remaining surface by position and area.
        QTest::addColumn<qint64>("nTriangles");
        // One cell: corner 0 equals the iso value, the others are above.
        QTest::newRow("corner at the value is not below") << IVector3D(2, 2, 2) << 0 << qint64(0);
        // Corner 0 below, the others at the value: case 1, one triangle.
        QTest::newRow("others at the value") << IVector3D(2, 2, 2) << 1 << qint64(1);
        // A zone one node thick has no cells to cut, although its field (i + j + k) / 10 does
        // cross 0.5, for instance between nodes of index sum 4 and 6.
        QTest::newRow("single i plane") << IVector3D(1, 6, 6) << 2 << qint64(0);
        QTest::newRow("single j plane") << IVector3D(6, 1, 6) << 2 << qint64(0);
        QTest::newRow("single k plane") << IVector3D(6, 6, 1) << 2 << qint64(0);
        QTest::newRow("constant field") << IVector3D(6, 6, 6) << 3 << qint64(0);
        QTest::newRow("unset values") << IVector3D(6, 6, 6) << 4 << qint64(-1);
        QTest::newRow("values not a number") << IVector3D(6, 6, 6) << 5 << qint64(-1);
    }
    void structuredEdgeCases()
    {
        QFETCH(IVector3D, nSize);
        QFETCH(int, nField);
        QFETCH(qint64, nTriangles);
        const double dIso = 0.5;
        auto pGrid = MakeGrid(nSize, [](qint64 i, qint64 j, qint64 k) { return Lattice(i, j, k); });
        auto pValues = MakeValues(nSize, [&](qint64 i, qint64 j, qint64 k) -> double {
            const bool bOrigin = i == 1 && j == 1 && k == 1;
            switch (nField) {
            case 0:
                // A corner counts as below only if it is strictly less than the iso value. With
                // 0.5 here and 1.0 elsewhere none is below, and the cell is passed over.
                return bOrigin ? dIso : 1.0;
            case 1:
                // Three edges leave the corner that is below, and each is cut where it reaches
                // 0.5, at its far end. The triangle therefore has its vertices on the neighbouring
                // corners, with no division by zero since the ends of each cut edge differ.
                return bOrigin ? 0.0 : dIso;
            case 3:
                return dIso;
            case 4:
                // The field gives 0.375 at i = 2 and 0.625 at i = 3, so 0.5 falls halfway, at x =
                // 1.5. The damaged node at i = 3 is an end of a cut edge, so it takes out cells
                // the surface really passes through.
                return i == 3 && j == 3 && k == 3 ? 999999.0 : (double(i) - 0.5) / 4.0;
            case 5:
                return i == 3 && j == 3 && k == 3 ? std::nan("") : (double(i) - 0.5) / 4.0;
            default:
                return double(i + j + k) / 10.0;
            }
        });
        SIsoZoneResult r;
        CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), dIso, false, 0.0, r);
        // Done before the count is looked at, so it also covers the rows that return early.
        for (const SIsoVertex& q : r.m_qVertices)
            QVERIFY(std::isfinite(q.m_dPosition.x) && std::isfinite(q.m_dPosition.y) && std::isfinite(q.m_dPosition.z));
        if (nTriangles >= 0) {
            QCOMPARE(r.VertexCount(), 3 * nTriangles);
            return;
        }
        // The plane x = 1.5 of area 25, less the four cells around the
        // damaged node (3, 3, 3).
        QVERIFY(r.VertexCount() > 0);
        for (qint64 v = 0; v < r.VertexCount(); ++v) {
            QVERIFY(Close(r.Position(v).x, 1.5, 1e-12));
            for (const IVector3D& m : {r.First(v), r.Second(v)})
                QVERIFY(m != IVector3D(3, 3, 3));
        }
        // There are 5 by 5 unit squares in the layer between i = 2 and i = 3, and four of its
        // cells share the damaged node: 25 - 4 = 21.
        QVERIFY(Close(Area(r), 21.0, 1e-12));
    }

    // ------------------------------------------------- unstructured cuts

    void unstructuredLinearField_data()
    {
        QTest::addColumn<int>("nType");
        QTest::newRow("tetrahedra") << int(CGNS_ENUMV(TETRA_4));
        QTest::newRow("pyramids") << int(CGNS_ENUMV(PYRA_5));
        QTest::newRow("prisms") << int(CGNS_ENUMV(PENTA_6));
        QTest::newRow("hexahedra") << int(CGNS_ENUMV(HEXA_8));
    }
    void unstructuredLinearField()
    {
        QFETCH(int, nType);
        QTemporaryDir qDir;
        const QString sFile = qDir.filePath("cells.cgns");
        const CgnsFixture::SZone s = ElementBox(nType);
        QString sError;
        QVERIFY2(CgnsFixture::Write(sFile, {CgnsFixture::SBase{"Base", {s}}}, &sError), qPrintable(sError));
        CGridCGNS qGrid;
        qGrid.SetSource(sFile, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        // 64 nodes, or 64 + 27 = 91 with the pyramids' centres. A wrong count means the file was
        // not read as written, and the values below would no longer match the nodes.
        QCOMPARE(qGrid.GetPointCount(), qint64(s.m_qX.size()));
        QVector<double> qValues;
        for (int v = 0; v < s.m_qX.size(); ++v)
            qValues << PlaneValue(DVector3D(s.m_qX[v], s.m_qY[v], s.m_qZ[v]));
        auto pValues = MakeNodeValues(qValues);
        SIsoZoneResult r;
        CISOSurfaceSelectable::ExtractUnstructured(&qGrid, pValues.get(), PlaneOffset, r);
        // An unstructured vertex names its nodes by index in i alone, with j and k at 0, so
        // PointByIndex takes i to find the position.
        VerifyPlaneCut(r, [&](const IVector3D& m) { return qGrid.PointByIndex(m.i); });
        for (qint64 v = 0; v < r.VertexCount(); ++v)
            QVERIFY(r.First(v).j == 0 && r.First(v).k == 0 && r.Second(v).j == 0);
    }

    // Cells the cut must pass by: repeated nodes cut like the cell they
    // collapse to, missing nodes, too many nodes, too few for the type,
    // types that are no volume, unset values. Only the sound cell is cut.
    void unstructuredBadCells()
    {
        // Value x over the unit cube, cut at 0.5: a unit square per sound hexahedron.
        SHandGrid g({0, 1, 0, 1, 0, 1, 0, 1});
        const int Hexa = CGNS_ENUMV(HEXA_8), Tetra = CGNS_ENUMV(TETRA_4);
        // Node numbers run from 0 to 7, so 99 and -1 name no point. The second list in use, a
        // tetrahedron with nodes 0, 1, 1, 1, has collapsed to an edge and can contribute no area.
        g.SetCells({{Hexa, {0, 1, 3, 2, 4, 5, 7, 6}},
                    {Hexa, {0, 1, 3, 2, 4, 5, 7, 99}},
                    {Hexa, {0, 1, 3, 2, 4, 5, 7, -1}},
                    {Hexa, {0, 1, 3, 2}},
                    {Tetra, {0, 1, 3, 2, 4, 5, 7, 6, 0}},
                    {CGNS_ENUMV(QUAD_4), {0, 1, 3, 2}},
                    {CGNS_ENUMV(NGON_n), {0, 1, 3, 2, 4, 5, 7, 6}},
                    {Tetra, {0, 1, 1, 1}}});
        auto pValues = MakeNodeValues(g.m_qValues);
        SIsoZoneResult r;
        CISOSurfaceSelectable::ExtractUnstructured(&g.m_qGrid, pValues.get(), 0.5, r);
        // Two triangles across the one sound hexahedron, covering the unit square at x = 0.5. Any
        // other cell that was cut would add vertices.
        QCOMPARE(r.VertexCount(), qint64(6));
        QVERIFY(Close(Area(r), 1.0, 1e-12));

        QVector<double> qUnset = g.m_qValues;
        // Node 6 is a corner of the sound hexahedron, so one unset value is enough to drop the
        // whole cell.
        qUnset[6] = 999999.0;
        auto pUnset = MakeNodeValues(qUnset);
        // r still holds the six vertices of the first cut; the count of 0 shows that an extraction
        // clears what was there before.
        CISOSurfaceSelectable::ExtractUnstructured(&g.m_qGrid, pUnset.get(), 0.5, r);
        QCOMPARE(r.VertexCount(), qint64(0));
    }

    // ------------------------------------------------ the independent judge

    void agreesWithVtk_data()
    {
        QTest::addColumn<bool>("bCurvilinear");
        QTest::newRow("uniform, flying edges") << false;
        QTest::newRow("curvilinear, contour filter") << true;
    }
    void agreesWithVtk()
    {
        QFETCH(bool, bCurvilinear);
        if (!VtkAvailable())
            QSKIP("python3-vtk9 is not installed");
        // Three different sizes, so that mixed-up directions between the files and the script
        // would show.
        const IVector3D n(23, 19, 17);
        const double h = 0.125;
        const FnPoint fPoint = [=](qint64 i, qint64 j, qint64 k) {
            const DVector3D p = Lattice(i, j, k, h);
            if (!bCurvilinear)
                return p;
            // A sheared, bent block.
            return DVector3D(p.x + 0.3 * p.y + 0.05 * std::sin(3.0 * p.z), p.y + 0.1 * p.x * p.x, p.z + 0.2 * p.x);
        };
        // The field depends on the undeformed lattice in both rows. The node values, and so the
        // edges that are cut, are the same, and just the positions differ.
        const FnValue fValue = [=](qint64 i, qint64 j, qint64 k) {
            const DVector3D p = Lattice(i, j, k, h);
            return std::sin(1.3 * p.x) * std::cos(0.9 * p.y) + 0.4 * p.z * p.z - 0.2 * p.x * p.y;
        };
        const double dIso = 0.3141;
        auto pGrid = MakeGrid(n, fPoint);
        auto pValues = MakeValues(n, fValue);
        SIsoZoneResult r;
        CISOSurfaceSelectable::ExtractStructured(pGrid.get(), pValues.get(), dIso, false, 0.0, r);

        QTemporaryDir qDir;
        QVector<double> x, y, z, f;
        for (qint64 k = 1; k <= n.k; ++k)
            for (qint64 j = 1; j <= n.j; ++j)
                for (qint64 i = 1; i <= n.i; ++i) {
                    const DVector3D p = fPoint(i, j, k);
                    x << p.x;
                    y << p.y;
                    z << p.z;
                    f << fValue(i, j, k);
                }
        // Written as 64-bit integers because the script reads them as np.int64.
        const qint64 nDims[3] = {n.i, n.j, n.k};
        QFile qDims(qDir.filePath("dims.bin"));
        QVERIFY(qDims.open(QIODevice::WriteOnly));
        qDims.write(reinterpret_cast<const char*>(nDims), sizeof(nDims));
        // Closing flushes the data; the script runs in another process and would otherwise find an
        // incomplete file.
        qDims.close();
        QVERIFY(WriteDoubles(qDir.filePath("x.bin"), x) && WriteDoubles(qDir.filePath("y.bin"), y)
                && WriteDoubles(qDir.filePath("z.bin"), z) && WriteDoubles(qDir.filePath("f.bin"), f));
        QFile qScript(qDir.filePath("contour.py"));
        QVERIFY(qScript.open(QIODevice::WriteOnly));
        qScript.write(s_szVtkScript);
        qScript.close();
        QProcess qProcess;
        // Seventeen significant digits carry a double through text unchanged, so both sides cut at
        // the same value.
        qProcess.start(s_szPython, {qScript.fileName(), qDir.path(), bCurvilinear ? "curvilinear" : "uniform",
                                    QString::number(dIso, 'g', 17)});
        QVERIFY(qProcess.waitForFinished(120000));
        QVERIFY2(qProcess.exitCode() == 0, qProcess.readAllStandardError().constData());
        const double dVtkArea = qProcess.readAllStandardOutput().trimmed().toDouble();
        QFile qPoints(qDir.filePath("vtkpoints.bin"));
        QVERIFY(qPoints.open(QIODevice::ReadOnly));
        const QByteArray qBytes = qPoints.readAll();
        // The bytes are copied straight into the vectors, which relies on DVector3D being three
        // doubles x, y, z without padding, the same 24 bytes as one row in the script's output.
        QVector<DVector3D> qVtk(qBytes.size() / int(sizeof(DVector3D)));
        std::memcpy(qVtk.data(), qBytes.constData(), size_t(qVtk.size()) * sizeof(DVector3D));

        // Our distinct cut points: one per cut grid edge.
        QMap<QPair<QVector<qint64>, QVector<qint64>>, DVector3D> qOurs;
        for (qint64 v = 0; v < r.VertexCount(); ++v) {
            QVector<qint64> a{r.First(v).i, r.First(v).j, r.First(v).k};
            QVector<qint64> b{r.Second(v).i, r.Second(v).j, r.Second(v).k};
            // The two ends are put in order, so an edge reached from either side yields one key.
            // Triangles sharing the edge then write to the same entry, and the map ends up with
            // one point per edge, as VTK's merged output has.
            if (b < a)
                std::swap(a, b);
            qOurs.insert(qMakePair(a, b), r.Position(v));
        }
        // Guards against two almost empty surfaces agreeing by accident.
        QVERIFY(qOurs.size() > 500);
        // With equal counts it is enough to search in one direction below, for each of our points
        // among VTK's.
        QCOMPARE(qOurs.size(), qVtk.size());
        auto Less = [](const DVector3D& a, const DVector3D& b) {
            return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
        };
        std::sort(qVtk.begin(), qVtk.end(), Less);
        for (const DVector3D& p : qOurs) {
            // The VTK points within the tolerance in x, then the nearest.
            const double dTolerance = 1e-12 * std::max(1.0, p.Length());
            // The lowest possible y and z make the search start before all points with that x. The
            // window in x is twice the tolerance, wider than the distance accepted, so rounding at
            // its edge cannot hide a match.
            auto it = std::lower_bound(qVtk.begin(), qVtk.end(), DVector3D(p.x - 2 * dTolerance, -DBL_MAX, -DBL_MAX),
                                       Less);
            bool bFound = false;
            for (; it != qVtk.end() && it->x <= p.x + 2 * dTolerance && !bFound; ++it)
                bFound = (*it - p).Length() <= dTolerance;
            QVERIFY2(bFound, qPrintable(QString("(%1, %2, %3) has no VTK point").arg(p.x, 0, 'g', 17)
                                            .arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17)));
        }
        // Ambiguous cells may be triangulated otherwise: the areas agree to 0.5 %.
        qInfo("area %.10f, VTK %.10f", Area(r), dVtkArea);
        QVERIFY(std::fabs(Area(r) - dVtkArea) <= 5e-3 * dVtkArea);
    }

    // -------------------------------------------------- the selectable

    void subjectsAndZones()
    {
        CSelectableWorld w;
        SSelectableServices& s = SelectableServices();
        // The function refers to this test's world, which must therefore live as long as grids are
        // asked for. An item without a grid yields null.
        s.m_fnGetGrid = [&](qint64, qint64 nItem, qint64, double) { return w.m_qGrids.value(nItem, nullptr); };
        auto fBox = [](qint64 i, qint64 j, qint64 k) { return DVector3D(double(i), double(j), double(k)); };
        const qint64 a = w.AddZone(4, 4, 4, fBox);
        const qint64 b = w.AddZone(4, 4, 4, fBox);
        const qint64 c = w.AddZone(4, 4, 4, fBox);
        const qint64 nGroup = w.AddContainer({a, b});
        CISOSurfaceSelectable* p = new CISOSurfaceSelectable(4, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        QCOMPARE(p->GetColumnText(0), QString("Not Set"));
        QCOMPARE(p->GetStatusbarString(), QString("ISO Surface: Not Set = 0"));

        p->AddItem(nGroup);
        // A container is resolved into its zones, in their order, and each starts out pending.
        QCOMPARE(p->GetZoneIds(), (QVector<qint64>{a, b}));
        QCOMPARE(p->CountPendingZones(), qint64(2));
        p->AddItem(c);
        p->AddItem(a);
        // Zone a is now a subject twice over, through the group and by itself. The subjects keep
        // both entries while the zones list it once, at its first place.
        QCOMPARE(p->GetSubjectItemIds(), (QVector<qint64>{nGroup, c, a}));
        QCOMPARE(p->GetZoneIds(), (QVector<qint64>{a, b, c}));
        // Values on zone a only: the zones without them are computed, and empty.
        w.SetField(5, a, [](const DVector3D& q) { return q.x; });
        p->SetIsoVariableId(5);
        p->SetIsoValue(2.5);
        p->ComputePendingZones();
        QCOMPARE(p->CountPendingZones(), qint64(0));
        QVERIFY(p->GetZonePositions(0).size() > 0);
        QCOMPARE(p->GetZonePositions(1).size(), qint64(0));
        QCOMPARE(p->GetZonePositions(2).size(), qint64(0));

        // The group goes: b goes with it, a stays as a subject of its own.
        p->RemoveItem(nGroup);
        // The zone list is derived from the subjects, so what remains is ordered as it stood: c
        // was added before a, yet a keeps its earlier place.
        QCOMPARE(p->GetZoneIds(), (QVector<qint64>{a, c}));
        // Replaces the subjects as a whole and takes over the new order; 12345 is no zone and
        // drops out. Zone c stayed throughout and keeps its computed state, while b had left with
        // the group and comes back pending, hence the flags 1 and 0.
        p->UpdateSubjects({c, b, 12345});
        QCOMPARE(p->GetZoneIds(), (QVector<qint64>{c, b}));
        QCOMPARE(p->GetZoneFlags(), (QVector<char>{1, 0}));
        QCOMPARE(p->GetZonePositions(0).size(), qint64(0));
        // An index beyond the last zone gives an empty list.
        QCOMPARE(p->GetZonePositions(7).size(), qint64(0));
        p->deleteLater();
    }

    // Zones of about the same size are cut side by side on the pool, each
    // exactly as a cut of its own, and each zone's result stays its own.
    void zonesCutSideBySide()
    {
        CSelectableWorld w;
        SSelectableServices& s = SelectableServices();
        s.m_fnGetGrid = [&](qint64, qint64 nItem, qint64, double) { return w.m_qGrids.value(nItem, nullptr); };
        QVector<qint64> qZones;
        for (int z = 0; z < 4; ++z) {
            // The shear and the offset depend on z, and so does the field below, so each zone has
            // a surface of its own. A result stored under the wrong zone would then fail the
            // comparison.
            qZones << w.AddZone(66, 64, 64, [z](qint64 i, qint64 j, qint64 k) {
                return DVector3D(0.1 * double(i) + 0.01 * double(z * j), 0.1 * double(j), 0.1 * double(k) + 7.0 * z);
            });
            w.SetField(5, qZones.last(), [z](const DVector3D& q) {
                return std::sin(q.x * (1.0 + 0.2 * z)) * std::cos(q.y) + 0.1 * (q.z - 7.0 * z);
            });
        }
        const qint64 nGroup = w.AddContainer(qZones);
        auto* p = new CISOSurfaceSelectable(4, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        p->AddItem(nGroup);
        p->SetIsoVariableId(5);
        p->SetIsoValue(0.15);
        p->ComputePendingZones();
        QCOMPARE(p->CountPendingZones(), qint64(0));
        for (int z = 0; z < qZones.size(); ++z) {
            SIsoZoneResult r;
            // Cuts the zone again outside the selectable, with the solution looked up by the pair
            // of variable and zone, to get the reference for the exact comparison.
            CISOSurfaceSelectable::ExtractStructured(w.m_qGrids.value(qZones[z]),
                                                     w.m_qSolutions.value(qMakePair(qint64(5), qZones[z])), 0.15,
                                                     false, 0.0, r, 1);
            QVERIFY(r.VertexCount() > 0);
            QVERIFY(SameResult(r, p->GetZoneResult(z)));
            QCOMPARE(p->GetZonePositions(z).size(), r.VertexCount());
            QCOMPARE(p->GetZoneSecondNodes(z)[r.VertexCount() - 1], r.Second(r.VertexCount() - 1));
        }
        p->deleteLater();
    }

    // Runs as one sequence on one selectable: the counts of signals and solution requests add up
    // from step to step, so a step inserted in between shifts the numbers expected after it.
    void isoSettingsTimeAndExtremes()
    {
        CSelectableWorld w;
        SSelectableServices& s = SelectableServices();
        s.m_fnGetGrid = [&](qint64, qint64 nItem, qint64, double) { return w.m_qGrids.value(nItem, nullptr); };
        int nIsoSolutions = 0;
        const qint64 nIso = 5, nOther = 6;
        // The previous function is copied and captured by value. Called through the reference s
        // instead, the wrapper would call itself without end.
        auto fSolution = s.m_fnGetSolution;
        s.m_fnGetSolution = [&, fSolution](qint64 nVariable, qint64 nSim, qint64 nItem, double dTime) {
            // Adds 1 for each request of the iso variable, which makes the counter tell how many
            // zones have been cut.
            nIsoSolutions += nVariable == nIso;
            return fSolution(nVariable, nSim, nItem, dTime);
        };
        auto fBox = [](qint64 i, qint64 j, qint64 k) { return DVector3D(double(i), double(j), double(k)); };
        const qint64 a = w.AddZone(6, 5, 5, fBox);
        const qint64 b = w.AddZone(6, 5, 5, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i) + 10.0, double(j), double(k));
        });
        for (qint64 z : {a, b}) {
            w.SetField(nIso, z, [](const DVector3D& p) { return p.y; });
            w.SetField(nOther, z, [](const DVector3D& p) { return p.x + 0.1 * p.z; });
        }
        DrawableServices().m_fnVariableName = [](qint64 n) { return n == nIso ? QString("Yplus") : QString(); };
        CISOSurfaceSelectable* p = new CISOSurfaceSelectable(4, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        p->UpdateSubjects({a, b});
        // Created after the subjects are set, so the count covers just the two changes of settings
        // that follow.
        QSignalSpy qUpdates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
        p->SetIsoVariableId(nIso);
        p->SetIsoValue(2.25);
        QCOMPARE(qUpdates.count(), 2);
        QCOMPARE(p->GetStatusbarString(), QString("ISO Surface: Yplus = 2.25"));
        p->ComputePendingZones();
        QCOMPARE(nIsoSolutions, 2);
        // Setting the value and variable already in force must neither signal an update nor mark a
        // zone as pending.
        p->SetIsoValue(2.25);
        p->SetIsoVariableId(nIso);
        QCOMPARE(qUpdates.count(), 2);
        QCOMPARE(p->CountPendingZones(), qint64(0));

        // A time change in another view changes nothing; in this one every
        // zone is cut once more at the next update.
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(CSelectableWorld::ViewId + 1, w.m_nSimulationId);
        QCOMPARE(p->CountPendingZones(), qint64(0));
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(CSelectableWorld::ViewId, w.m_nSimulationId);
        QCOMPARE(p->CountPendingZones(), qint64(2));
        // Updating the drawable's geometry cuts the pending zones by itself, without a call to
        // ComputePendingZones: two more requests make four.
        p->GetISOSurface()->UpdateGeometry();
        QCOMPARE(nIsoSolutions, 4);
        QCOMPARE(p->CountPendingZones(), qint64(0));

        // Extremes of another variable over the surface y = 2.25: x + 0.1 z
        // smallest at (0, 2.25, 0) of zone a, largest at (15, 2.25, 4) of b.
        const SScalarExtreme e = p->CalculateScalarExtreme(nOther);
        // AddZone hands out indices from 0, so x runs from 0 to 5 in a and from 10 to 15 in b, and
        // z from 0 to 4. The largest value is 15 + 0.1 * 4 = 15.4.
        QVERIFY(Close(e.minValue, 0.0, 1e-12) && Close(e.maxValue, 15.4, 1e-12));
        QCOMPARE(e.minSourceId, a);
        QCOMPARE(e.maxSourceId, b);
        QVERIFY(Close(e.maxPoint, DVector3D(15, 2.25, 4), 1e-12));
        // A hole at x = 15 takes those vertices out.
        const qint64 nHole = 7;
        // The hole variable is 0 where a node is to be left out and 1 elsewhere. Comparing with
        // 15.0 exactly works because these coordinates are sums of small whole numbers. The next
        // nodes are at x = 14, which gives 14 + 0.4 = 14.4.
        for (qint64 z : {a, b})
            w.SetField(nHole, z, [](const DVector3D& q) { return q.x == 15.0 ? 0.0 : 1.0; });
        w.m_nHoleVariable = nHole;
        QVERIFY(Close(p->CalculateScalarExtreme(nOther).maxValue, 14.4, 1e-12));
        // No zone has a field for this variable, so the extreme stays empty and does not report a
        // made-up number.
        QVERIFY(p->CalculateScalarExtreme(999).IsEmpty());

        // A clone shows the same triangles at once, with the same settings.
        auto* pClone = static_cast<CISOSurfaceSelectable*>(p->Clone(CSelectableWorld::ViewId, -1));
        QCOMPARE(pClone->GetZoneIds(), p->GetZoneIds());
        // The results came along with the copy, so nothing has to be cut again.
        QCOMPARE(pClone->CountPendingZones(), qint64(0));
        QCOMPARE(pClone->GetIsoValue(), 2.25);
        QCOMPARE(pClone->GetZonePositions(1).size(), p->GetZonePositions(1).size());
        QVERIFY(pClone->GetZonePositions(1).size() > 0);
        pClone->deleteLater();
        p->deleteLater();
        // Puts the default functions back, since the variable name function set above is global
        // and would outlast this test.
        DrawableServices() = SDrawableServices();
    }
};

// Supplies main and runs the slots. The generated file included after it is needed because a class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestISOSurfaceSelectable)
#include "tst_isosurfaceselectable.moc"
