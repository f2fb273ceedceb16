// The plane-cut data filter: its cut judged against VTK's contouring of the
// plane distance, the arc length across blocks and time levels, holes, the
// plane rows and the item chooser, a drop of cuttable items on an analysis
// item, and the state bytes.
#include "analysis/coordinatelinedatafilter.h"
#include "analysis/planeintersectdatafilter.h"
#include "analysis/planeintersector.h"
#include "render/selectable/surfaceselectable.h"
#include "support/variableworld.h"
#include "support/testanalysis.h"
#include "support/testenv.h"
#include "support/testselectable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

using namespace TestAnalysis;

const qint64 View = CSelectableWorld::ViewId;

using CCutWorld = CVariableWorld;

// The box [0, 1] x [0, 3] x [0, 3] of 3 x 4 x 5 nodes shifted along x.
std::function<DVector3D(qint64, qint64, qint64)> Box(double dShift)
{
    return [dShift](qint64 i, qint64 j, qint64 k) { return DVector3D(dShift + 0.5 * double(i), double(j), 0.75 * double(k)); };
}

// A plane given as the user types a custom one.
void SetCustomPlane(CDataFilter& f, const DVector3D& n, double dValue)
{
    f.SetPropertyInt("PlaneNormalCB", 3);
    f.SetPropertyString("NormalX", QString::number(n.x, 'g', 17));
    f.SetPropertyString("NormalY", QString::number(n.y, 'g', 17));
    f.SetPropertyString("NormalZ", QString::number(n.z, 'g', 17));
    f.SetPropertyString("PlaneValue", QString::number(dValue, 'g', 17));
}

const char* const g_szPython = "/usr/bin/python3";

// Cuts the block of dims.bin, xyz.bin (x, y, z per node, I fastest) and
// f.bin with a plane and writes the cut points and their values.
const char g_szCutScript[] = R"(
import struct, sys, vtk
d = sys.argv[1]
ni, nj, nk = struct.unpack('3q', open(d + '/dims.bin', 'rb').read())
n = ni * nj * nk
xyz = struct.unpack('%dd' % (3 * n), open(d + '/xyz.bin', 'rb').read())
f = struct.unpack('%dd' % n, open(d + '/f.bin', 'rb').read())
points = vtk.vtkPoints()
points.SetDataTypeToDouble()
for m in range(n):
    points.InsertNextPoint(xyz[3 * m], xyz[3 * m + 1], xyz[3 * m + 2])
grid = vtk.vtkStructuredGrid()
grid.SetDimensions(ni, nj, nk)
grid.SetPoints(points)
values = vtk.vtkDoubleArray()
values.SetName('f')
for v in f:
    values.InsertNextValue(v)
grid.GetPointData().AddArray(values)
nx, ny, nz, c = (float(a) for a in sys.argv[2:6])
# The plane's signed distance in double precision at every node, contoured at
# 0: the cut of the plane, with the field interpolated along the cut edges.
distance = vtk.vtkDoubleArray()
distance.SetName('plane')
for m in range(n):
    distance.InsertNextValue(nx * xyz[3 * m] + ny * xyz[3 * m + 1] + nz * xyz[3 * m + 2] - c)
grid.GetPointData().AddArray(distance)
grid.GetPointData().SetActiveScalars('plane')
cutter = vtk.vtkContourFilter()
cutter.SetInputData(grid)
cutter.SetValue(0, 0.0)
cutter.SetOutputPointsPrecision(vtk.vtkAlgorithm.DOUBLE_PRECISION)
cutter.Update()
out = cutter.GetOutput()
cut = out.GetPointData().GetArray('f')
with open(d + '/cut.txt', 'w') as o:
    for m in range(out.GetNumberOfPoints()):
        p = out.GetPoint(m)
        o.write('%.17g %.17g %.17g %.17g\n' % (p[0], p[1], p[2], cut.GetValue(m)))
)";

bool WriteBytes(const QString& sPath, const void* pData, qint64 nBytes)
{
    QFile q(sPath);
    return q.open(QIODevice::WriteOnly) && q.write(static_cast<const char*>(pData), nBytes) == nBytes;
}

DVector3D UnitBox(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i), double(j), double(k));
}

} // namespace

class TestPlaneIntersectFilter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ClearRegistries(); }

    // The same curved block and nonlinear field cut by VTK at the same plane:
    // the same points with the same interpolated values.
    void agreesWithVtkCutter()
    {
        CCutWorld w;
        const IVector3D n(11, 9, 7);
        const auto fPoint = [](qint64 i, qint64 j, qint64 k) {
            const double x = 0.2 * double(i), y = 0.25 * double(j), z = 0.3 * double(k);
            return DVector3D(x + 0.15 * std::sin(2.0 * y), y + 0.1 * x * x, z + 0.05 * x * y);
        };
        const auto fField = [](const DVector3D& p) { return std::exp(0.3 * p.x) * std::cos(1.7 * p.y) + p.z * p.z; };
        const qint64 nZone = w.AddZone(n.i, n.j, n.k, fPoint);
        const qint64 nField = w.AddVariable("Field");
        w.SetField(nField, nZone, fField);
        auto* f = new CPlaneIntersectDataFilter(w.m_nSimulationId, View, {w.Main(nZone)->GetId()}, true);
        const DVector3D dNormal = DVector3D(0.3, 0.45, 0.84).Normalized();
        const double dValue = 1.3;
        SetCustomPlane(*f, dNormal, dValue);
        const QVector<double> qX = f->GetValues(-5, false), qY = f->GetValues(-6, false), qZ = f->GetValues(-7, false);
        const QVector<double> qF = f->GetValues(nField, false);
        QVERIFY(qX.size() > 50);

        QTemporaryDir qDir;
        QVector<double> qXyz, qValues;
        for (qint64 k = 0; k < n.k; ++k)
            for (qint64 j = 0; j < n.j; ++j)
                for (qint64 i = 0; i < n.i; ++i) {
                    const DVector3D p = fPoint(i, j, k);
                    qXyz << p.x << p.y << p.z;
                    qValues << fField(p);
                }
        const qint64 nDims[3] = {n.i, n.j, n.k};
        QVERIFY(WriteBytes(qDir.filePath("dims.bin"), nDims, sizeof(nDims)));
        QVERIFY(WriteBytes(qDir.filePath("xyz.bin"), qXyz.constData(), qXyz.size() * 8));
        QVERIFY(WriteBytes(qDir.filePath("f.bin"), qValues.constData(), qValues.size() * 8));
        QVERIFY(WriteBytes(qDir.filePath("cut.py"), g_szCutScript, qstrlen(g_szCutScript)));
        QString sError;
        QVERIFY2(TestEnv::RunTool(qDir.path(), g_szPython,
                                  {"cut.py", qDir.path(), QString::number(dNormal.x, 'g', 17),
                                   QString::number(dNormal.y, 'g', 17), QString::number(dNormal.z, 'g', 17),
                                   QString::number(dValue, 'g', 17)},
                                  &sError),
                 qPrintable(sError));
        QFile qCut(qDir.filePath("cut.txt"));
        QVERIFY(qCut.open(QIODevice::ReadOnly));
        QVector<QVector<double>> qVtk;
        for (const QByteArray& qLine : qCut.readAll().split('\n'))
            if (!qLine.trimmed().isEmpty()) {
                QVector<double> q;
                for (const QByteArray& s : qLine.split(' '))
                    q << s.toDouble();
                qVtk << q;
            }

        // Each cut cell gives its own polygon, so a point on an edge shared by
        // several cells comes once per cell; VTK merges them. The distinct
        // points agree one to one, with the same values.
        QVector<QVector<double>> qOurs;
        for (int s = 0; s < qX.size(); ++s) {
            const QVector<double> q{qX[s], qY[s], qZ[s], qF[s]};
            bool bKnown = false;
            for (const QVector<double>& o : qOurs)
                bKnown = bKnown || (std::fabs(o[0] - q[0]) <= 1e-12 && std::fabs(o[1] - q[1]) <= 1e-12 &&
                                    std::fabs(o[2] - q[2]) <= 1e-12);
            if (!bKnown)
                qOurs << q;
        }
        QCOMPARE(qOurs.size(), qVtk.size());
        QVector<bool> qMatched(qVtk.size(), false);
        for (const QVector<double>& o : qOurs) {
            int nAt = -1;
            for (int v = 0; v < qVtk.size() && nAt < 0; ++v)
                if (!qMatched[v] && std::fabs(o[0] - qVtk[v][0]) <= 1e-9 && std::fabs(o[1] - qVtk[v][1]) <= 1e-9 &&
                    std::fabs(o[2] - qVtk[v][2]) <= 1e-9)
                    nAt = v;
            QVERIFY2(nAt >= 0, qPrintable(QString("no VTK point at %1 %2 %3").arg(o[0]).arg(o[1]).arg(o[2])));
            qMatched[nAt] = true;
            QVERIFY2(std::fabs(o[3] - qVtk[nAt][3]) <= 1e-9,
                     qPrintable(QString("%1 vs %2").arg(o[3], 0, 'g', 17).arg(qVtk[nAt][3], 0, 'g', 17)));
        }
    }

    // Two blocks: the second block's samples follow the first's, and R grows
    // across the jump between them; a second time level starts at R = 0
    // again and has its own intersector.
    void arcLengthAcrossBlocksAndLevels()
    {
        CCutWorld w;
        for (int t = 1; t <= 5; ++t)
            w.m_pSimulation->AddTime(double(t), t);
        const qint64 a = w.AddZone(3, 4, 5, Box(0.0));
        const qint64 b = w.AddZone(3, 4, 5, Box(2.0));
        auto* f = new CPlaneIntersectDataFilter(w.m_nSimulationId, View, {w.Main(a)->GetId(), w.Main(b)->GetId()}, true);
        f->SetPropertyInt("PlaneNormalCB", 2);
        f->SetPropertyString("PlaneValue", "1.1");
        const QVector<qint64>& qEntries = f->GetSampleSelectableIndices();
        const int nFirstOfB = qEntries.indexOf(1);
        QVERIFY(nFirstOfB > 0 && qEntries.lastIndexOf(0) == nFirstOfB - 1 && qEntries.last() == 1);
        const QVector<double> qR = f->GetValues(-18, false);
        const DVector3D p(f->GetValue(nFirstOfB - 1, -5), f->GetValue(nFirstOfB - 1, -6), f->GetValue(nFirstOfB - 1, -7));
        const DVector3D q(f->GetValue(nFirstOfB, -5), f->GetValue(nFirstOfB, -6), f->GetValue(nFirstOfB, -7));
        QVERIFY((q - p).Length() >= 1.0);
        QCOMPARE(qR[nFirstOfB], qR[nFirstOfB - 1] + (q - p).Length());
        QCOMPARE(qR.first(), 0.0);
        for (int s = 1; s < qR.size(); ++s)
            QVERIFY(qR[s] >= qR[s - 1]);
        QCOMPARE(f->GetValue(int(f->GetSampleCount()), -5), 999999.0);
        QCOMPARE(f->GetValue(int(f->GetSampleCount()), -18), 999999.0);
        QCOMPARE(f->GetValue(0, 999999), 1.0);
        QCOMPARE(f->GetColumnIds().mid(0, 7), (QList<qint64>{-5, -6, -7, -18, -8, -9, -10}));

        const int nPerLevel = int(f->GetSampleCount());
        f->SetPropertyInt("TimeIndexMin", 2);
        f->SetPropertyInt("TimeIndexMax", 4);
        f->SetPropertyInt("BindToCurrentTime", 0);
        QCOMPARE(f->GetIntersectors().size(), 3);
        QCOMPARE(f->GetTimeLevels(), (QVector<double>{2, 3, 4}));
        QCOMPARE(f->GetSampleCount(), qint64(3 * nPerLevel));
        QCOMPARE(f->GetValue(nPerLevel, -18), 0.0);
        QCOMPARE(f->GetValue(nPerLevel, -8), 3.0);
        QCOMPARE(f->GetValue(nPerLevel - 1, -10), 2.0);
        QCOMPARE(f->GetIntersectedItems().size(), 2);

        // No level: no sample, and the first intersector keeps the items.
        f->SetPropertyInt("TimeIndexMin", 4);
        f->SetPropertyInt("TimeIndexMax", 3);
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QCOMPARE(f->GetIntersectors().size(), 1);
        QCOMPARE(f->GetIntersectedItems().size(), 2);
        f->SetPropertyInt("TimeIndexMax", 4);
        QCOMPARE(f->GetSampleCount(), qint64(nPerLevel));
    }

    // A node with hole value 0 hides the cut points on its edges; the rule
    // switched off brings them back without a resample.
    void holes()
    {
        CCutWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, Box(0.0));
        const qint64 nHole = w.AddVariable("Hole");
        w.SetFieldIJK(nHole, nZone, [](qint64 i, qint64 j, qint64 k) { return i == 1 && j == 2 && k == 3 ? 0.0 : 1.0; });
        w.m_nHoleVariable = nHole;
        auto* f = new CPlaneIntersectDataFilter(w.m_nSimulationId, View, {w.Main(nZone)->GetId()}, true);
        f->SetPropertyInt("PlaneNormalCB", 0);
        f->SetPropertyString("PlaneValue", "0.3");
        // 12 cut cells, each with its own 4 points; the blanked node's edge
        // is shared by 4 of them.
        QCOMPARE(f->GetSampleCount(), qint64(48));
        QCOMPARE(f->GetValues(-5, true).size(), 44);
        QCOMPARE(f->GetPropertyInt("FilteredSamples", -1), qint64(4));
        QSignalSpy qData(f, &CDataFilter::SignalSampleDataChanged);
        f->SetPropertyInt("IgnoreHoles", 0);
        QCOMPARE(f->GetValues(-5, true).size(), 48);
        QCOMPARE(qData.size(), 0);
    }

    // The plane rows: a choice writes the normal, "Custom" shows it without
    // resampling, value and slider follow each other, a zero normal cuts
    // nothing; the item chooser and deleted items change the list and move
    // the plane to the middle of the items' range.
    void planeRowsAndItems()
    {
        CCutWorld w;
        const qint64 a = w.AddZone(3, 4, 5, Box(0.0));
        const qint64 b = w.AddZone(3, 4, 5, Box(2.0));
        auto* f = new CPlaneIntersectDataFilter(w.m_nSimulationId, View, {w.Main(a)->GetId()}, true);
        QCOMPARE(f->GetPropertyInt("PlaneNormalCB", -1), qint64(0));
        QVERIFY(!f->GetProperty("NormalX").GetBool("IsVisible", true));
        f->SetPropertyInt("PlaneNormalCB", 1);
        QCOMPARE(f->GetProperty("PlaneValueSlider").GetPointF("Range", QPointF()), QPointF(0, 3));
        QCOMPARE(f->GetPropertyDouble("PlaneValue", -1), 1.5);

        f->SetPropertyInt("PlaneNormalCB", 0);
        QCOMPARE(f->GetPropertyString("NormalX", "") + f->GetPropertyString("NormalY", "") +
                     f->GetPropertyString("NormalZ", ""),
                 QString("100"));
        QCOMPARE(f->GetProperty("PlaneValueSlider").GetPointF("Range", QPointF()), QPointF(0, 1));
        QCOMPARE(f->GetPropertyDouble("PlaneValue", -1), 0.5);
        QSignalSpy qData(f, &CDataFilter::SignalSampleDataChanged);
        f->SetPropertyInt("PlaneNormalCB", 3);
        QVERIFY(f->GetProperty("NormalX").GetBool("IsVisible", true));
        QCOMPARE(qData.size(), 0);
        f->SetPropertyString("PlaneValue", "0.25");
        QCOMPARE(f->GetPropertyDouble("PlaneValueSlider", -1), 0.25);
        QCOMPARE(qData.size(), 1);
        f->SetPropertyDouble("PlaneValueSlider", 0.75);
        QCOMPARE(f->GetPropertyDouble("PlaneValue", -1), 0.75);
        QCOMPARE(qData.size(), 2);
        QCOMPARE(f->GetValue(0, -5), 0.75);

        SetCustomPlane(*f, DVector3D(0, 0, 0), 0.0);
        QCOMPARE(f->GetSampleCount(), qint64(0));
        QVERIFY(f->GetDisplayPoints().isEmpty());

        CScriptedAnalysisDialogs qDialogs;
        f->TriggerPropertyAction("IntersectedItems");
        QCOMPARE(qDialogs.m_qAsked.value(0), QString("Intersecting Items|Select Items To Intersect|%1|1|1|%2")
                                                 .arg(w.m_nSimulationId)
                                                 .arg(w.Main(a)->GetId()));
        QCOMPARE(f->GetIntersectedItems(), QVector<qint64>{w.Main(a)->GetId()});
        f->SetPropertyInt("PlaneNormalCB", 0);
        qDialogs.m_qSelectableAnswers << QVector<qint64>{w.Main(a)->GetId(), w.Main(b)->GetId()};
        f->TriggerPropertyAction("IntersectedItems");
        QCOMPARE(f->GetPropertyInt("IntersectedItems", -1), qint64(2));
        QCOMPARE(f->GetProperty("PlaneValueSlider").GetPointF("Range", QPointF()), QPointF(0, 3));
        QCOMPARE(f->GetPropertyDouble("PlaneValue", -1), 1.5);
        QCOMPARE(f->GetSampleCount(), qint64(0)); // x = 1.5 lies between the blocks

        w.m_pSimulation->FindItem(b, -1)->DeleteSelectables(View);
        QCOMPARE(f->GetIntersectedItems(), QVector<qint64>{w.Main(a)->GetId()});
        QCOMPARE(f->GetPropertyDouble("PlaneValue", -1), 0.5);
        QVERIFY(f->GetSampleCount() > 0);
        FlushDeletes();
    }

    // Cuttable items dropped together make one real plane-cut filter drawn
    // against the middle extent's axis; without a shown variable the column
    // dialog comes, and its cancel registers nothing and ends the drop.
    void dropOfCuttableItems()
    {
        CCutWorld w;
        const qint64 nZone = w.AddZone(2, 2, 2, UnitBox);
        const qint64 nField = w.AddVariable("Field");
        // Cuttable selectables whose boxes span extents (2, 3, 0.5) together.
        auto* a = new CTestSelectable(16, w.m_nSimulationId, View, nZone);
        auto* b = new CTestSelectable(16, w.m_nSimulationId, View, nZone);
        a->SetCanCalculatePlaneIntersection(true);
        b->SetCanCalculatePlaneIntersection(true);
        a->AddTestDrawable()->SetBox(DVector3D(0, 0, 0), DVector3D(1, 1.5, 0.5));
        b->AddTestDrawable()->SetBox(DVector3D(1, 1.5, 0), DVector3D(2, 3, 0.5));
        // A grid line after them, which cannot be cut.
        auto* pLine = new CTestSelectable(16, w.m_nSimulationId, View, nZone);
        pLine->SetAnalyzeDataFilterList({0});
        const QVector<qint64> qDrop{a->GetId(), b->GetId(), pLine->GetId()};
        CScriptedAnalysisDialogs qDialogs;
        auto* pItem = new CTestAnalyzeItem(4, {0, 1});
        pItem->AddDataFromSelectables(qDrop, 9);
        QCOMPARE(qDialogs.m_qAsked.size(), 1);
        QVERIFY2(qDialogs.m_qAsked[0].endsWith("|-5"), qPrintable(qDialogs.m_qAsked[0]));
        QVERIFY(Filters()->GetFilters().isEmpty());
        QCOMPARE(pItem->GetDataSourceCount(), 0);

        qDialogs.m_qColumnAnswers << QVector<qint64>{-5, nField} << QVector<qint64>{-2, nField};
        pItem->AddDataFromSelectables(qDrop, 9);
        QCOMPARE(pItem->GetDataSourceCount(), 2);
        auto* pCut = dynamic_cast<CPlaneIntersectDataFilter*>(Filters()->GetFilter(pItem->GetDataSourceFilterId(0)));
        QVERIFY(pCut);
        QCOMPARE(pCut->GetIntersectedItems(), qDrop.mid(0, 2));
        // The plane itself is fitted across the largest extent.
        QCOMPARE(pCut->GetPropertyInt("PlaneNormalCB", -1), qint64(1));
        QCOMPARE(pItem->GetDataSource(0)->m_qVariableIds.value(0), (QVector<qint64>{-5, nField}));
        QVERIFY(dynamic_cast<CCoordinateLineDataFilter*>(Filters()->GetFilter(pItem->GetDataSourceFilterId(1))));
        for (ISelectable* p : QVector<ISelectable*>{a, b, pLine})
            CSelectableManager::Instance()->UnregisterSelectable(p, true);
        FlushDeletes();
    }

    // The state bytes bring back the chosen items and the range filters (a
    // range on a variable that is gone is dropped); a restored plane stays
    // where it was while it lies in the items' range, also through an update
    // of a cut item, and one beyond it sits in the middle of the range.
    void stateBytes()
    {
        CCutWorld w;
        const qint64 a = w.AddZone(3, 4, 5, Box(0.0));
        const qint64 nField = w.AddVariable("Field");
        w.SetField(nField, a, [](const DVector3D& p) { return p.y; });
        auto* f = new CPlaneIntersectDataFilter(w.m_nSimulationId, View, {w.Main(a)->GetId()}, true);
        f->SetPropertyInt("PlaneNormalCB", 0);
        f->SetPropertyString("PlaneValue", "0.3");
        f->SetRangeFilter(nField, 0.5, 2.5);
        f->SetRangeFilter(-7, 0, 10);
        const int nVisible = f->GetValues(-5, true).size();
        QVERIFY(nVisible > 0 && nVisible < f->GetSampleCount());
        const QByteArray qState = f->SaveState();

        CDataFilter* g = AnalysisKinds::CreateRestoredFilter(1, View, w.m_nSimulationId, -1);
        auto* pCut = dynamic_cast<CPlaneIntersectDataFilter*>(g);
        QVERIFY(pCut);
        QVERIFY(g->RestoreState(qState, 1.7));
        QCOMPARE(pCut->GetIntersectedItems(), QVector<qint64>{w.Main(a)->GetId()});
        QCOMPARE(g->GetRangeFilterIds(), (QVector<qint64>{nField, -7}));
        QCOMPARE(g->GetPropertyDouble("PlaneValue", -1), 0.3);
        QCOMPARE(g->GetPropertyDouble("PlaneValueSlider", -1), 0.3);
        QCOMPARE(g->GetValue(0, -5), 0.3);
        CSelectableManager::Instance()->UpdateSelectable(w.Main(a));
        QCOMPARE(g->GetPropertyDouble("PlaneValue", -1), 0.3);
        QCOMPARE(g->GetValue(0, -5), 0.3);

        f->SetPropertyString("PlaneValue", "7");
        QCOMPARE(f->GetSampleCount(), qint64(0));
        CDataFilter* pBeyond = AnalysisKinds::CreateRestoredFilter(1, View, w.m_nSimulationId, -1);
        QVERIFY(pBeyond->RestoreState(f->SaveState(), 1.7));
        QCOMPARE(pBeyond->GetPropertyDouble("PlaneValue", -1), 0.5);
        QCOMPARE(pBeyond->GetValue(0, -5), 0.5);

        QVERIFY(!g->RestoreState(QByteArray("\0\0\0\x10", 4), 1.7));
        CVariableManager::Instance()->RemoveVariable(nField);
        CDataFilter* h = AnalysisKinds::CreateRestoredFilter(1, View, w.m_nSimulationId, -1);
        QVERIFY(h->RestoreState(qState, 1.7));
        QCOMPARE(h->GetRangeFilterIds(), QVector<qint64>{-7});
    }
};

QTEST_MAIN(TestPlaneIntersectFilter)
#include "tst_planeintersectfilter.moc"
