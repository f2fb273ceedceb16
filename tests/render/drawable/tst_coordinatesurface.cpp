// The coordinate-surface drawable's passes over real cuts of box and
// curvilinear zones and over small hand-made cuts: positions, outline
// segments, triangles, values shown exactly for a linear field, holes,
// contour levels and segments, vector samples, picks, bounds and the
// update decisions. No GL context: nothing is drawn here.
#include "analysis/planeintersector.h"
#include "core/preferences.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/glitem.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "support/selectableworld.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

const qint64 View = CSelectableWorld::ViewId;
const qint64 F = 21, Blank = 22, Vec = 23;

double Linear(const DVector3D& p)
{
    return 2.0 * p.x - p.y + 3.0 * p.z + 1.0;
}

// Every item of a pick tree, below the root too.
void CollectPickItems(const CGLItemTree* p, QVector<const CGLItem*>& qItems)
{
    if (!p)
        return;
    for (const CGLItem* q : p->GetItems())
        qItems << q;
    for (int c = 0; c < 3; ++c)
        CollectPickItems(p->GetChild(c), qItems);
}

// A hand-made cut: one entry per zone id (-1 for an empty slot), each
// point on the node (A = B, w = 1) so values are the node values.
struct SHandCut
{
    explicit SHandCut(qint64 nSimulationId) : c(nSimulationId, View, -1) {}
    int AddEntry(qint64 nSelectableId, const QVector<DVector3D>& qPoints, const QVector<IVector3D>& qNodes)
    {
        c.m_SelectableIds << nSelectableId;
        c.m_Done << true;
        c.m_Points << qPoints;
        c.m_NodesA << qNodes;
        c.m_NodesB << qNodes;
        c.m_Weights << QVector<double>(qPoints.size(), 1.0);
        c.m_Triangles << QVector<IVector3D>();
        c.m_Chains << QVector<QVector<qint64>>();
        c.m_LineIndices << QVector<qint64>();
        return c.m_SelectableIds.size() - 1;
    }
    CPlaneIntersector c;
};

} // namespace

Q_DECLARE_METATYPE(DVector3D)

class TestCoordinateSurface : public QObject
{
    Q_OBJECT

    // A registered coordinate surface over the zones, cut by the plane.
    static CCoordinateSurfaceSelectable* MakeCut(const CSelectableWorld& w, const QVector<qint64>& qZones,
                                                 const DVector3D& dNormal, double dValue)
    {
        auto* p = new CCoordinateSurfaceSelectable(2, w.m_nSimulationId, View, -1, true);
        QVector<qint64> qIds;
        for (qint64 nZone : qZones)
            qIds << w.Main(nZone)->GetId();
        p->GetPlaneIntersector()->SetItems(qIds);
        p->GetPlaneIntersector()->SetPlane(dNormal, dValue);
        return p;
    }

private slots:
    void cleanup() { CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true); }

    // The cut of a zone shown shaded and coloured by a linear field: every
    // point on the plane, the field exact at every point, the triangles
    // covering the cross-section, closed loops, bounds of the cut.
    void CutShowsLinearFieldExactly_data()
    {
        QTest::addColumn<bool>("bCurved");
        QTest::addColumn<DVector3D>("dNormal");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<double>("dArea");
        QTest::newRow("box, z = 1.1, normal not unit") << false << DVector3D(0, 0, 2) << 1.1 << 3.0;
        QTest::newRow("box, x + y = 1.3") << false << DVector3D(1, 1, 0) << 1.3 << -1.0;
        QTest::newRow("curvilinear, y = 1.7") << true << DVector3D(0, 1, 0) << 1.7 << -1.0;
    }
    void CutShowsLinearFieldExactly()
    {
        QFETCH(bool, bCurved);
        QFETCH(DVector3D, dNormal);
        QFETCH(double, dValue);
        QFETCH(double, dArea);
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 4, 5, [bCurved](qint64 i, qint64 j, qint64 k) {
            if (!bCurved)
                return DVector3D(0.5 * double(i), double(j), 0.75 * double(k));
            const double r = 1.0 + 0.5 * double(i);
            const double a = 0.4 * double(j);
            return DVector3D(r * std::cos(a), r * std::sin(a) + 0.2 * double(k), 0.6 * double(k));
        });
        w.SetField(F, nZone, Linear);
        QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, {nZone}, dNormal, dValue));
        CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
        d->SetScalarVariableId(F);
        d->SetDisplayType(2);
        QVERIFY(d->IsComputationPending());
        QVERIFY(d->NeedsUpdate());
        d->UpdateGeometry();
        QVERIFY(!d->IsComputationPending());

        const QVector<DVector3D>& P = d->GetPositions();
        const QVector<float>& V = d->GetColorValues();
        QVERIFY(P.size() > 10);
        QCOMPARE(V.size(), P.size());
        QCOMPARE(d->GetNormals().size(), P.size());
        const DVector3D n = dNormal.Normalized();
        DVector3D dLo(DBL_MAX, DBL_MAX, DBL_MAX);
        DVector3D dHi(-DBL_MAX, -DBL_MAX, -DBL_MAX);
        double dMin = DBL_MAX;
        double dMax = -DBL_MAX;
        for (int v = 0; v < P.size(); ++v) {
            QVERIFY(std::fabs(n.Dot(P[v]) - dValue) < 1e-9);
            QVERIFY2(std::fabs(V[v] - Linear(P[v])) < 1e-5, qPrintable(QString("point %1").arg(v)));
            QCOMPARE(d->GetNormals()[v], n);
            for (int a = 0; a < 3; ++a) {
                dLo[a] = qMin(dLo[a], P[v][a]);
                dHi[a] = qMax(dHi[a], P[v][a]);
            }
            dMin = qMin(dMin, Linear(P[v]));
            dMax = qMax(dMax, Linear(P[v]));
        }
        QCOMPARE(d->GetBoundsMin(), dLo);
        QCOMPARE(d->GetBoundsMax(), dHi);
        const QPair<double, double> qRange = d->GetMinMaxValues();
        QVERIFY(std::fabs(qRange.first - dMin) < 1e-9 && std::fabs(qRange.second - dMax) < 1e-9);
        QCOMPARE(d->GetColormap().m_dLocalMin, qRange.first);

        const QVector<quint32>& T = d->GetTriangleIndices();
        QVERIFY(T.size() > 0 && T.size() % 3 == 0);
        double dTotal = 0.0;
        for (int t = 0; t < T.size(); t += 3) {
            QVERIFY(int(T[t]) < P.size() && int(T[t + 1]) < P.size() && int(T[t + 2]) < P.size());
            dTotal += (P[int(T[t + 1])] - P[int(T[t])]).Cross(P[int(T[t + 2])] - P[int(T[t])]).Length() * 0.5;
        }
        if (dArea > 0)
            QVERIFY(std::fabs(dTotal - dArea) < 1e-9);
        // The loops are closed: every point starts as many segments as it ends.
        const QVector<quint32>& S = d->GetSegmentIndices();
        QVERIFY(S.size() > 0 && S.size() % 2 == 0);
        QVector<int> qBalance(P.size(), 0);
        for (int i = 0; i < S.size(); i += 2) {
            ++qBalance[int(S[i])];
            --qBalance[int(S[i + 1])];
        }
        QCOMPARE(qBalance, QVector<int>(P.size(), 0));
        // One pick point per vertex, one triangle per cut triangle.
        QCOMPARE(d->GetPickTree()->GetCount(), qint64(P.size() + T.size() / 3));
    }

    void OutlineLoopsBecomeClosedSegmentPairs()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), double(k));
        });
        const qint64 nId = w.Main(nZone)->GetId();
        SHandCut h(w.m_nSimulationId);
        h.AddEntry(nId, QVector<DVector3D>(10), QVector<IVector3D>(10, IVector3D(1, 1, 1)));
        h.AddEntry(-1, QVector<DVector3D>(3), QVector<IVector3D>(3, IVector3D(1, 1, 1)));
        const int e = h.AddEntry(nId, QVector<DVector3D>(4), QVector<IVector3D>(4, IVector3D(1, 1, 1)));
        h.c.m_Chains[e] << QVector<qint64>{0, 1, 2, 3} << QVector<qint64>{2} << QVector<qint64>{1, 9};
        h.c.m_Triangles[e] << IVector3D(0, 1, 2) << IVector3D(0, 2, 4);
        CCoordinateSurfaceDrawable d(w.m_nSimulationId, View, -1);
        d.SetPlaneIntersector(&h.c);
        d.BuildSurfaceGeometry();
        // The empty slot adds no vertices; a loop of one point gives the
        // pair (p0, p0); indices outside the entry are passed over.
        QCOMPARE(d.GetPositions().size(), 14);
        QCOMPARE(d.GetSegmentIndices(), QVector<quint32>({10, 11, 11, 12, 12, 13, 13, 10, 12, 12}));
        QCOMPARE(d.GetTriangleIndices(), QVector<quint32>({10, 11, 12}));

        // Without an intersector the geometry is emptied.
        d.SetPlaneIntersector(nullptr);
        d.BuildSurfaceGeometry();
        QVERIFY(d.GetPositions().isEmpty() && d.GetSegmentIndices().isEmpty());
        QVERIFY(d.IsComputationPending() && d.NeedsUpdate());
    }

    void ContourLevels_data()
    {
        QTest::addColumn<qint64>("nCount");
        QTest::addColumn<int>("nLevels");
        QTest::newRow("16 over [0, 1]") << qint64(16) << 17;
        QTest::newRow("0: one level, not a number") << qint64(0) << 1;
        QTest::newRow("negative: none") << qint64(-1) << 0;
    }
    void ContourLevels()
    {
        QFETCH(qint64, nCount);
        QFETCH(int, nLevels);
        CCoordinateSurfaceDrawable d(1, View, -1);
        d.SetColormapRange(0.0, 1.0);
        d.SetContourCount(nCount);
        const QVector<double> q = d.GetContourLevels();
        QCOMPARE(q.size(), nLevels);
        if (nCount == 0)
            QVERIFY(std::isnan(q[0]));
        for (int k = 0; nCount > 0 && k < q.size(); ++k)
            QCOMPARE(q[k], double(k) / 16.0);
    }

    // Triangles of known corner values: which levels cut them and where,
    // a level on a corner value, flat edges, triangles beyond the levels,
    // holes, and the pick items of the segments.
    void ContourSegments()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 3, 1, [](qint64 i, qint64 j, qint64) {
            return DVector3D(double(i), double(j), 0.0);
        });
        // Node (i, j) holds the value i + j (0-based), except node (3, 3).
        w.SetFieldIJK(F, nZone, [](qint64 i, qint64 j, qint64) { return i == 3 && j == 3 ? -5.0 : double(i + j - 2); });
        const qint64 nId = w.Main(nZone)->GetId();
        SHandCut h(w.m_nSimulationId);
        const QVector<IVector3D> qNodes{IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(1, 2, 1), IVector3D(2, 2, 1),
                                        IVector3D(3, 1, 1), IVector3D(3, 3, 1)};
        QVector<DVector3D> qPoints;
        for (const IVector3D& n : qNodes)
            qPoints << DVector3D(double(n.i - 1), double(n.j - 1), 0.0);
        const int e = h.AddEntry(nId, qPoints, qNodes);
        // Values (0, 1, 1) at points 0, 1, 2; (1, 2, 1) at 1, 3, 2; (-5, ...) below every level.
        h.c.m_Triangles[e] << IVector3D(0, 1, 2) << IVector3D(1, 4, 3) << IVector3D(5, 5, 5);
        CCoordinateSurfaceDrawable d(w.m_nSimulationId, View, -1);
        d.SetPlaneIntersector(&h.c);
        d.SetScalarVariableId(F);
        d.SetColormapRange(0.0, 2.0);
        d.SetContourCount(4);
        d.SetDisplayType(4);
        QVERIFY(d.IsContourShown());
        d.BuildContourLines();

        // Triangle (0, 1, 1): level 0 gives a segment of no length at
        // corner 0; 0.5 cuts edges 1-0 and 2-0; level 1 lies along the flat
        // edge 1-2, which is passed over.
        QVector<QPair<DVector3D, DVector3D>> qSegments;
        const QVector<DVector3D>& P = d.GetPositions();
        for (int v = 0; v + 1 < P.size(); v += 2)
            qSegments << qMakePair(P[v], P[v + 1]);
        QVector<float> qLevels;
        for (int v = 0; v < d.GetColorValues().size(); v += 2)
            qLevels << d.GetColorValues()[v];
        QCOMPARE(qLevels, QVector<float>({0.0f, 0.5f, 1.0f, 1.5f}));
        QCOMPARE(qSegments[0], qMakePair(DVector3D(0, 0, 0), DVector3D(0, 0, 0)));
        QCOMPARE(qSegments[1], qMakePair(DVector3D(0.5, 0, 0), DVector3D(0, 0.5, 0)));
        // Triangle (1, 2, 2) at (1, 0), (2, 0), (1, 1): level 1 equals
        // corner 0, which counts on the positive side, so both ends meet there.
        QCOMPARE(qSegments[2], qMakePair(DVector3D(1, 0, 0), DVector3D(1, 0, 0)));
        QCOMPARE(qSegments[3], qMakePair(DVector3D(1.5, 0, 0), DVector3D(1, 0.5, 0)));
        // Level 2 runs along the flat edge from (2, 0) to (1, 1): passed over.
        QCOMPARE(qSegments.size(), 4);
        // The extremes include the triangle below every level, not the NaN.
        double dValue = 0.0;
        QCOMPARE(d.GetMinValue(dValue), DVector3D(2, 2, 0));
        QCOMPARE(dValue, -5.0);
        QCOMPARE(d.GetMaxValue(dValue), DVector3D(2, 0, 0));
        QCOMPARE(dValue, 2.0);

        // Each end: a line item and a point that carries the level; the
        // pick id is (entry, first corner, selectable id).
        QVector<const CGLItem*> qItems;
        CollectPickItems(d.GetPickTree(), qItems);
        QCOMPARE(qItems.size(), 4 * 3);
        int nPoints = 0;
        for (const CGLItem* p : qItems) {
            if (p->m_nKind != 1)
                continue;
            const auto* q = static_cast<const CGLPoint*>(p);
            QCOMPARE(q->m_nIndex.i, qint64(e));
            QCOMPARE(q->m_nIndex.k, nId);
            QVERIFY(q->m_dValue == 0.0 || q->m_dValue == 0.5 || q->m_dValue == 1.0 || q->m_dValue == 1.5);
            ++nPoints;
            // A contour pick reports its level with the variable's name.
            DrawableServices().m_fnVariableName = [](qint64 n) { return n == F ? QString("F") : QString(); };
            SPickHit qHit;
            qHit.m_dPosition = q->m_dPosition;
            qHit.m_nPayload = q->m_nIndex;
            qHit.m_dValue = q->m_dValue;
            DVector3D dPosition;
            IVector3D nIndex;
            QString sName, sText;
            double dPicked = 0.0;
            d.GetPickInfo(qHit, dPosition, nIndex, sName, dPicked, sText);
            QCOMPARE(sName, QString("F"));
            QCOMPARE(dPicked, q->m_dValue);
        }
        QCOMPARE(nPoints, 8);
        DrawableServices() = SDrawableServices();

        // A count of 0 has one level that is not a number: nothing is cut.
        d.SetContourCount(0);
        d.BuildContourLines();
        QVERIFY(d.GetPositions().isEmpty());
        d.SetContourCount(4);

        // A blanked corner takes its triangles out of the contours, with or
        // without holes shown, and out of the extremes.
        w.m_nHoleVariable = Blank;
        w.SetFieldIJK(Blank, nZone, [](qint64 i, qint64 j, qint64) { return i == 1 && j == 1 ? 0.0 : 1.0; });
        for (bool bShow : {true, false}) {
            d.SetShowHoles(bShow);
            d.BuildContourLines();
            QCOMPARE(d.GetPositions().size(), 4);
            QCOMPARE(d.GetPositions()[0], DVector3D(1, 0, 0));
        }
    }

    // A point between a node of blanking value 1 and one of 0 is a hole: it
    // widens no bounds, its pick items are marked, it is not an extreme.
    // With holes not shown no blanking solution is fetched.
    void HolesOfCutPoints()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 1, 1, [](qint64 i, qint64, qint64) { return DVector3D(double(i), 0, 0); });
        w.SetFieldIJK(F, nZone, [](qint64 i, qint64, qint64) { return double(10 * i); });
        w.SetFieldIJK(Blank, nZone, [](qint64 i, qint64, qint64) { return i == 3 ? 0.0 : 1.0; });
        w.m_qHoleVariables[1] = Blank;
        int nBlankFetches = 0;
        auto fnGet = SelectableServices().m_fnGetSolution;
        SelectableServices().m_fnGetSolution = [&](qint64 v, qint64 s, qint64 i, double t) {
            nBlankFetches += v == Blank;
            return fnGet(v, s, i, t);
        };
        SHandCut h(w.m_nSimulationId);
        const int e = h.AddEntry(w.Main(nZone)->GetId(), {DVector3D(0.5, 0, 0), DVector3D(1.5, 0, 0)},
                                 {IVector3D(1, 1, 1), IVector3D(2, 1, 1)});
        h.c.m_NodesB[e] = {IVector3D(2, 1, 1), IVector3D(3, 1, 1)};
        h.c.m_Weights[e] = {0.5, 0.5};
        CCoordinateSurfaceDrawable d(w.m_nSimulationId, View, -1);
        d.SetPlaneIntersector(&h.c);
        d.SetScalarVariableId(F);
        d.SetDisplayType(5);
        d.BuildSurfaceGeometry();
        d.BuildColorValues(false);
        d.BuildThresholdValues(false);
        QVERIFY(nBlankFetches > 0);
        QCOMPARE(d.GetBoundsMin(), DVector3D(0.5, 0, 0));
        QCOMPARE(d.GetBoundsMax(), DVector3D(0.5, 0, 0));
        QCOMPARE(d.GetMinMaxValues(), qMakePair(15.0, 15.0));
        QCOMPARE(d.GetColorValues(), QVector<float>({15.0f, 25.0f}));
        QCOMPARE(d.GetThresholdValues()[0].z, 1.0);
        QCOMPARE(d.GetThresholdValues()[1].z, 0.5);
        QVector<const CGLItem*> qItems;
        CollectPickItems(d.GetPickTree(), qItems);
        QCOMPARE(qItems.size(), 2);
        for (const CGLItem* p : qItems)
            QCOMPARE(p->m_bHidden, static_cast<const CGLPoint*>(p)->m_nIndex.j == 1);

        nBlankFetches = 0;
        d.SetShowHoles(false);
        d.BuildSurfaceGeometry();
        d.BuildColorValues(false);
        d.BuildThresholdValues(false);
        QCOMPARE(nBlankFetches, 0);
        QCOMPARE(d.GetMinMaxValues(), qMakePair(15.0, 25.0));
        QCOMPARE(d.GetBoundsMax(), DVector3D(1.5, 0, 0));
    }

    // A zone without values of the colour variable shows the colormap's
    // upper bound (which then takes part in the extremes); one without
    // vector values shows arrows of no length.
    void MissingValuesFallBack()
    {
        CSelectableWorld w;
        const qint64 a = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        const qint64 b = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i + 5, j, k); });
        w.SetField(F, a, [](const DVector3D& p) { return p.y; });
        w.SetField(Vec, a, [](const DVector3D&) { return 1.0; });
        QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, {a, b}, DVector3D(0, 0, 1), 0.5));
        CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
        d->SetScalarVariableId(F);
        d->SetColormapRange(0.0, 7.0);
        d->SetDisplayType(2);
        d->UpdateGeometry();
        const CPlaneIntersector& c = *s->GetPlaneIntersector();
        const int nFirst = c.m_Points[0].size();
        QVERIFY(nFirst > 0 && c.m_Points[1].size() > 0);
        for (int v = 0; v < d->GetColorValues().size(); ++v)
            QCOMPARE(double(d->GetColorValues()[v]), v < nFirst ? d->GetPositions()[v].y : 7.0);
        QCOMPARE(d->GetMinMaxValues(), qMakePair(0.0, 7.0));
        d->SetVectorVariableId(Vec);
        d->UpdateGeometry();
        QVERIFY(!d->GetVectors().isEmpty());
        QCOMPARE(d->GetVectors().first(), DVector3D(1, 1, 1));
        QCOMPARE(d->GetVectors().last(), DVector3D(0, 0, 0));
    }

    // Picking a vertex of a shaded cut gives the variable's name and the
    // value interpolated at the point; without a variable only the position;
    // a pick whose ids do not match the cut gives only the position.
    void PickInfoOfVertices()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 3, 3, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), double(k));
        });
        w.SetField(F, nZone, Linear);
        DrawableServices().m_fnVariableName = [](qint64 n) { return n == F ? QString("F") : QString(); };
        QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, {nZone}, DVector3D(1, 0, 0), 0.7));
        CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
        d->SetDisplayType(2);
        d->UpdateGeometry();
        const qint64 nId = w.Main(nZone)->GetId();
        const CPlaneIntersector& c = *s->GetPlaneIntersector();
        QVERIFY(c.m_Points[0].size() > 3);
        auto Pick = [&](const IVector3D& nPayload, QString& sName) {
            SPickHit qHit;
            qHit.m_dPosition = DVector3D(7, 7, 7);
            qHit.m_nPayload = nPayload;
            DVector3D dPosition;
            IVector3D nIndex;
            QString sText;
            double dValue = 0.0;
            d->GetPickInfo(qHit, dPosition, nIndex, sName, dValue, sText);
            [&] { QCOMPARE(dPosition, DVector3D(7, 7, 7)); }();
            return dValue;
        };
        QString sName;
        QCOMPARE(Pick(IVector3D(0, 3, nId), sName), DBL_MAX);
        QVERIFY(sName.isEmpty());
        d->SetScalarVariableId(F);
        QVERIFY(std::fabs(Pick(IVector3D(0, 3, nId), sName) - Linear(c.m_Points[0][3])) < 1e-12);
        QCOMPARE(sName, QString("F"));
        QCOMPARE(Pick(IVector3D(0, 3, nId + 1), sName), DBL_MAX);
        QCOMPARE(Pick(IVector3D(5, 3, nId), sName), DBL_MAX);
        QCOMPARE(Pick(IVector3D(0, c.m_Points[0].size(), nId), sName), DBL_MAX);
        DrawableServices() = SDrawableServices();
    }

    // What an update builds for each display type, and when the cut is
    // recomputed: pending entries (also while invisible), a new time, a
    // lost buffer; vectors on the buffer path keep one value per sample.
    void UpdatesFollowModesAndTime()
    {
        CSelectableWorld w;
        double dTime = 0.5;
        SelectableServices().m_fnGetTime = [&](qint64, qint64) { return dTime; };
        const qint64 nZone = w.AddZone(3, 3, 3, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), double(k));
        });
        w.SetField(F, nZone, Linear);
        w.SetField(Vec, nZone, [](const DVector3D& p) { return p.x; });
        QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, {nZone}, DVector3D(0, 0, 1), 1.25));
        CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
        CPlaneIntersector* c = s->GetPlaneIntersector();
        d->SetVisible(false);
        QVERIFY(d->IsComputationPending());
        d->UpdateGeometry();
        QCOMPARE(d->GetTimeCode(), 0.5);
        QCOMPARE(c->GetPendingCount(), qint64(0));
        // Nothing was drawn: the flags stay clear until a draw sets them.
        QVERIFY(d->NeedsUpdate());

        d->SetScalarVariableId(F);
        d->SetColormapRange(-10.0, 20.0);
        d->SetDisplayType(4);
        d->UpdateGeometry();
        // Only the contour pass ran: every vertex carries a level.
        QVERIFY(!d->GetPositions().isEmpty());
        QCOMPARE(d->GetNormals().size(), d->GetPositions().size());
        QCOMPARE(d->GetColorValues().size(), d->GetPositions().size());
        const QVector<double> qLevels = d->GetContourLevels();
        for (float f : d->GetColorValues())
            QVERIFY(qLevels.contains(double(f)));

        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        d->SetVectorVariableId(Vec);
        QCOMPARE(d->GetDisplayType(), 6);
        d->UpdateGeometry();
        const int nSamples = c->m_LineIndices[0].size();
        QVERIFY(nSamples > 0);
        QCOMPARE(d->GetPositions().size(), nSamples);
        QCOMPARE(d->GetColorValues().size(), nSamples);
        QCOMPARE(d->GetThresholdValues().size(), nSamples);
        QCOMPARE(d->GetVectors().size(), nSamples);
        QCOMPARE(d->GetGlyphIds()[1], DVector3D(-1, 1, 0));
        for (int v = 0; v < nSamples; ++v)
            QVERIFY(std::fabs(d->GetVectors()[v].y - d->GetPositions()[v].x) < 1e-12);
        // Vectors take the display lists: no missing model asks for a new cut.
        QVERIFY(!d->IsComputationPending());

        // A surface mode on the buffer path without its model recomputes.
        d->SetDisplayType(2);
        QVERIFY(d->NeedsUpdate());
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);

        // A time change of the view reaches the intersector through the
        // selectable; the next update recomputes every entry once.
        dTime = 0.75;
        emit CSimulationManager::Instance()->SignalSimulationTimeChanged(View, w.m_nSimulationId);
        QCOMPARE(c->GetPendingCount(), qint64(1));
        QVERIFY(d->NeedsUpdate());
        d->UpdateGeometry();
        QCOMPARE(d->GetTimeCode(), 0.75);
        QCOMPARE(c->GetPendingCount(), qint64(0));

        // Bounds from the segment indices only, those past the positions
        // passed over (the contour pass keeps the earlier indices).
        d->SetDisplayType(4);
        d->SetColormapRange(100.0, 200.0);
        d->UpdateGeometry();
        QVERIFY(d->GetPositions().isEmpty());
        QVERIFY(!d->GetSegmentIndices().isEmpty());
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        d->ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(dMin[0], DBL_MAX);
    }
};

QTEST_MAIN(TestCoordinateSurface)
#include "tst_coordinatesurface.moc"
