// Grid-surface and face selectables: placement from face codes, derived
// face codes, node and cell indexing, identity bytes, clones, range limits,
// texts, and the computations over the surface's own index box.
#include "render/drawable/surface.h"
#include "render/selectable/surfaceselectable.h"
#include "support/selectableworld.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const qint64 View = CSelectableWorld::ViewId;

// Coordinates are the zero-based node indices, while selectables count nodes from 1: node (2, 1,
// 3) lies at (1, 0, 2). Expected coordinates below are therefore one less than the IJK values
// beside them.
DVector3D UnitPoint(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i), double(j), double(k));
}

} // namespace

// Each slot builds its own CSelectableWorld and zone, so node counts and limits start fresh.
// SelectableServices() and CSelectableManager::Instance() are reached globally instead, so hooks
// and signal spies are set up inside the slot that needs them.
class TestSurfaceSelectable : public QObject
{
    Q_OBJECT

private slots:
    void FacePlacementAndTexts()
    {
        CSelectableWorld w;
        SelectableServices().m_fnItemTypeName = [](qint64, qint64) { return QString("Zone"); };
        const qint64 nZone = w.AddZone(10, 20, 30, UnitPoint);
        // A face code is twice the direction, plus 1 for the upper end. Code 5 gives direction 5 /
        // 2 = 2 (K) and, being odd, the last of the 30 nodes.
        CFaceSelectable f(64, w.m_nSimulationId, View, nZone, 5, true);
        QCOMPARE(f.GetDirection(), 2);
        QCOMPARE(f.GetPosition(2), qint64(30));
        QCOMPARE(f.GetRangeMinIJK(), IVector3D(1, 1, 1));
        QCOMPARE(f.GetRangeMaxIJK(), IVector3D(10, 20, 30));
        QCOMPARE(f.GetStatusbarString(), QString("Face Kmax [Zone: Zone 1]"));
        QCOMPARE(f.GetColumnText(0), QString("Zone 1"));
        QCOMPARE(f.GetColumnText(1), QString("Kmax"));
        // A face has only two columns, and asking for a third gives a single space, not an empty
        // string. The surface below shows its index there.
        QCOMPARE(f.GetColumnText(2), QString(" "));
        QCOMPARE(f.GetColumnCount(), qint64(2));
        QCOMPARE(f.GetBaseDataDockMask(), qint64(0));
        QCOMPARE(f.GetBaseMask(), qint64(1));
        QVERIFY(f.CanCalculatePlaneIntersection() && f.CanIntegrateForce() && f.CanIntegrateScalar());
        QVERIFY(!f.CanCalculateISOSurface() && !f.IsMainSelectable());
        QCOMPARE(f.GetAnalyzeDataFilterList(), QVector<qint64>({0}));

        CSurfaceSelectable s(1, w.m_nSimulationId, View, nZone, 1, 7, IVector3D(1, 1, 1), IVector3D(10, 20, 30), true);
        QCOMPARE(s.GetStatusbarString(), QString("Surface J = 7 [Zone: Zone 1]"));
        QCOMPARE(s.GetColumnText(1), QString("J"));
        QCOMPARE(s.GetColumnText(2), QString("7"));
        QCOMPARE(s.GetBaseDataDockMask(), qint64(1));
        // The code is derived from the position: J = 7 is neither 1 nor 20, so there is none.
        // Moving to J = 1 gives 2 * 1 = 2, and J = 20 gives 2 * 1 + 1 = 3.
        QCOMPARE(s.GetFaceCode(), qint64(-1));
        s.SetPosition(1, 1);
        QCOMPARE(s.GetFaceCode(), qint64(2));
        s.SetPosition(1, 20);
        QCOMPARE(s.GetFaceCode(), qint64(3));

        // Without a zone: the upper face sits at index 0 and texts are empty.
        CFaceSelectable qLost(64, w.m_nSimulationId + 50, View, nZone, 1, false);
        QCOMPARE(qLost.GetPosition(0), qint64(0));
        QCOMPARE(qLost.GetRangeMaxIJK(), IVector3D(0, 0, 0));
        QCOMPARE(qLost.GetStatusbarString(), QString("Face Imax []"));
        CSurfaceSelectable qFree(1, w.m_nSimulationId + 50, View, nZone, 0, 1, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        QCOMPARE(qFree.GetFaceCode(), qint64(-1));
    }

    // New surfaces and faces take the keys the first one wrote from a shared
    // copy: the packs equal what the setters write, and a write to one pack
    // leaves the others alone.
    void FirstKeysSharedUntilWritten()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(4, 5, 6, UnitPoint);
        CDataPack qSurfaceKeys;
        qSurfaceKeys.SetInt("UnifyType", 0, -1);
        qSurfaceKeys.SetInt("ColumnCount", 3, 1);
        for (const char* szKey : {"CanCalculatePlaneIntersection", "CanCalculateScalarExtreme", "CanIntegrateForce",
                                  "CanIntegrateScalar"})
            qSurfaceKeys.SetBool(szKey, true, false);
        qSurfaceKeys.SetInt("BaseMask", 1, 0);
        qSurfaceKeys.SetInt("BaseDataDockMask", 1, 0);
        qSurfaceKeys.SetBool("IsSupportAnnotationColormap", true, false);
        qSurfaceKeys.SetIntVector("AnalyzeDataFilterList", {0}, {});
        // Faces hold the same keys as surfaces except for two values, a dock mask of 0 and two
        // columns. A key added to the surface's defaults has to be added to the expected pack
        // above as well, or both comparisons fail.
        CDataPack qFaceKeys = qSurfaceKeys;
        qFaceKeys.SetInt("BaseDataDockMask", 0, 0);
        qFaceKeys.SetInt("ColumnCount", 2, 1);

        // Direction and position differ within each pair, yet the packs must serialize alike, so
        // placement is not among the pack's keys.
        CSurfaceSelectable a(1, w.m_nSimulationId, View, nZone, 0, 2, IVector3D(1, 1, 1), IVector3D(4, 5, 6), false);
        CSurfaceSelectable b(1, w.m_nSimulationId, View, nZone, 1, 3, IVector3D(1, 1, 1), IVector3D(4, 5, 6), false);
        CFaceSelectable c(64, w.m_nSimulationId, View, nZone, 2, false);
        CFaceSelectable d(64, w.m_nSimulationId, View, nZone, 3, false);
        // The qualified call picks the pack's own Serialize, even if a derived class declares or
        // overrides one of that name.
        QCOMPARE(a.CDataPack::Serialize(), qSurfaceKeys.Serialize());
        QCOMPARE(b.CDataPack::Serialize(), qSurfaceKeys.Serialize());
        QCOMPARE(c.CDataPack::Serialize(), qFaceKeys.Serialize());
        QCOMPARE(d.CDataPack::Serialize(), qFaceKeys.Serialize());
        a.SetColumnCount(5);
        c.SetUnifyType(4);
        c.SetCanCalculateISOSurface(true);
        QCOMPARE(b.GetColumnCount(), qint64(3));
        QCOMPARE(d.GetUnifyType(), qint64(0));
        QVERIFY(!d.CanCalculateISOSurface());
        // Built after c was changed, this face must still get the untouched defaults. That catches
        // a write that reached the shared copy itself, which comparing b and d alone could miss.
        CFaceSelectable e(64, w.m_nSimulationId, View, nZone, 4, false);
        QCOMPARE(e.CDataPack::Serialize(), qFaceKeys.Serialize());
    }

    void FaceCodeOnThinZone()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(4, 4, 1, UnitPoint);
        CSurfaceSelectable s(1, w.m_nSimulationId, View, nZone, 2, 1, IVector3D(1, 1, 1), IVector3D(4, 4, 1), true);
        // With one K node, index 1 is both the lower and the upper end. The lower face wins, so
        // the code is 4 and not 5.
        QCOMPARE(s.GetFaceCode(), qint64(4));
        CFaceSelectable f(64, w.m_nSimulationId, View, nZone, 1, true);
        f.SetFaceCode(3);
        QCOMPARE(f.GetDirection(), 1);
        QCOMPARE(f.GetPosition(1), qint64(4));
        QCOMPARE(f.GetFaceCode(), qint64(3));
    }

    // Switching between nodes and cells moves limits that sat at the last
    // node onto the last cell and back; other limits stay.
    void NodeAndCellIndexing()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(10, 20, 30, UnitPoint);
        CFaceSelectable f(64, w.m_nSimulationId, View, nZone, 1, true);
        // A lower limit of 5 is neither the last J node (20) nor the last J cell (19), so it must
        // survive both switches unchanged.
        f.SetRangeMin(1, 5);
        QSignalSpy qSwitched(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDisplayOnNodes);
        // The face already displays on nodes, so this call changes nothing and must not signal.
        f.SetDisplayOnNodes(true, false);
        QCOMPARE(qSwitched.count(), 0);
        f.SetDisplayOnNodes(false, false);
        QCOMPARE(qSwitched.count(), 1);
        QVERIFY(!f.IsDisplayOnNodes());
        // Ten nodes bound nine cells, so position 10 becomes 9, and the upper limits 10, 20, 30
        // become 9, 19, 29. Going back, whatever sits on the last cell moves up by one.
        QCOMPARE(f.GetPosition(0), qint64(9));
        QCOMPARE(f.GetRangeMaxIJK(), IVector3D(9, 19, 29));
        QCOMPARE(f.GetRangeMinIJK(), IVector3D(1, 5, 1));
        f.SetDisplayOnNodes(true, false);
        QCOMPARE(f.GetPosition(0), qint64(10));
        QCOMPARE(f.GetRangeMaxIJK(), IVector3D(10, 20, 30));

        // Two nodes along an axis: 1 is also the last cell.
        const qint64 nThin = w.AddZone(2, 5, 5, UnitPoint);
        CFaceSelectable g(64, w.m_nSimulationId, View, nThin, 0, true);
        g.SetDisplayOnNodes(false, false);
        QCOMPARE(g.GetPosition(0), qint64(1));
        QCOMPARE(g.GetRangeMaxIJK(), IVector3D(1, 4, 4));
        g.SetDisplayOnNodes(true, false);
        QCOMPARE(g.GetPosition(0), qint64(2));
        QCOMPARE(g.GetRangeMinIJK(), IVector3D(2, 1, 1));
        QCOMPARE(g.GetRangeMaxIJK(), IVector3D(2, 5, 5));
    }

    void RangeLimits()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(10, 20, 30, UnitPoint);
        CSurfaceSelectable s(1, w.m_nSimulationId, View, nZone, 2, 4, IVector3D(1, 1, 1), IVector3D(10, 20, 30), true);
        // Placed alike: it keeps its own place through every change of the other's.
        CSurfaceSelectable t(1, w.m_nSimulationId, View, nZone, 2, 4, IVector3D(1, 1, 1), IVector3D(10, 20, 30), true);
        QSignalSpy qUpdates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
        // The limit is already 1, so no update is signalled.
        s.SetRangeMin(0, 1);
        QCOMPARE(qUpdates.count(), 0);
        s.SetRangeMin(0, 11); // above the upper limit: ignored, the row still refreshes
        QCOMPARE(qUpdates.count(), 1);
        QCOMPARE(s.GetRangeMinIJK(), IVector3D(1, 1, 1));
        s.SetRangeMax(1, 21); // beyond the zone
        s.SetRangeMax(1, 12);
        QCOMPARE(s.GetRangeMaxIJK(), IVector3D(10, 12, 30));
        s.SetRangeMinIJK(IVector3D(0, 3, 2));
        QCOMPARE(s.GetRangeMinIJK(), IVector3D(1, 3, 2));

        // The surface drawable follows every placement.
        QCOMPARE(s.GetDrawables(false).size(), 1);
        // The cast checks the drawable's type, and the pointer is kept so that the checks after
        // the moves look at the same object, not at a newly fetched one.
        auto* pSurface = dynamic_cast<CSurfaceDrawable*>(s.GetDrawables(false).first());
        QVERIFY(pSurface);
        QCOMPARE(pSurface->GetSelectable(), &s);
        s.SetDirection(1);
        s.SetPosition(1, 6);
        QCOMPARE(pSurface->GetDirection(), 1);
        QCOMPARE(pSurface->GetPlaneIndex().j, qint64(6));
        QCOMPARE(pSurface->GetRangeMin(), IVector3D(1, 3, 2));
        QCOMPARE(pSurface->GetRangeMax(), IVector3D(10, 12, 30));
        // Only the component along the direction carries the surface's index; the other two read
        // 1.
        QCOMPARE(t.GetPositionIJK(), IVector3D(1, 1, 4));
        QCOMPARE(t.GetRangeMinIJK(), IVector3D(1, 1, 1));
        QCOMPARE(t.GetRangeMaxIJK(), IVector3D(10, 20, 30));
    }

    void IdentityAndClones()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(10, 20, 30, UnitPoint);
        CSurfaceSelectable s(1, w.m_nSimulationId, View, nZone, 0, 4, IVector3D(1, 1, 1), IVector3D(10, 20, 30), true);
        const QByteArray qBytes = s.EncodeItemData();
        QVERIFY(s.MatchesItemData(qBytes));
        // The limits are part of a surface's identity, so bytes taken with K up to 30 no longer
        // match once it ends at 25. Bytes cut short must be refused too.
        s.SetRangeMax(2, 25);
        QVERIFY(!s.MatchesItemData(qBytes));
        QVERIFY(!s.MatchesItemData(qBytes.left(12)));

        CFaceSelectable f(64, w.m_nSimulationId, View, nZone, 3, true);
        f.SetRangeMax(0, 5);
        QVERIFY(f.MatchesItemData(f.EncodeItemData()));
        CFaceSelectable g(64, w.m_nSimulationId, View, nZone, 2, true);
        QVERIFY(!g.MatchesItemData(f.EncodeItemData()));
        std::unique_ptr<ISelectable> pClone(f.Clone(2, nZone));
        auto* pFace = dynamic_cast<CFaceSelectable*>(pClone.get());
        QVERIFY(pFace);
        QCOMPARE(pFace->GetViewId(), qint64(2));
        QCOMPARE(pFace->GetFaceCode(), qint64(3));
        // A face's clone spans the whole zone again, although f was narrowed to I = 5. A surface's
        // clone, checked next, keeps its narrowed K limit of 25.
        QCOMPARE(pFace->GetRangeMaxIJK(), IVector3D(10, 20, 30));
        std::unique_ptr<ISelectable> pSurface(s.Clone(3, nZone));
        QCOMPARE(dynamic_cast<CSurfaceSelectable*>(pSurface.get())->GetRangeMaxIJK(), IVector3D(10, 20, 25));
        // Decoding the drag bytes in the clone's view finds the clone.
        const QByteArray qDrag = CSelectableManager::Instance()->EncodeSelectables({f.GetId()});
        QCOMPARE(CSelectableManager::Instance()->DecodeSelectables(qDrag, 2, w.m_nSimulationId),
                 QVector<qint64>({pFace->GetId()}));
    }

    void ComputationsOverTheSurfaceBox()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(4, 3, 5, UnitPoint);
        w.SetField(11, nZone, [](const DVector3D& p) { return p.x + 10.0 * p.z; });
        CSurfaceSelectable s(1, w.m_nSimulationId, View, nZone, 2, 2, IVector3D(2, 1, 1), IVector3D(3, 3, 5), true);
        // z = 1 (index 2), x from 1 to 2.
        SScalarExtreme e = s.CalculateScalarExtreme(11);
        // Over the box the field is x + 10 * 1 with x from 1 to 2, hence 11 and 12. It does not
        // depend on y, so three nodes tie for the minimum and the one with the lowest J is
        // reported.
        QCOMPARE(e.minValue, 11.0);
        QCOMPARE(e.maxValue, 12.0);
        QCOMPARE(e.minIJK, IVector3D(2, 1, 2));
        QCOMPARE(e.minSourceId, s.GetId());
        QVERIFY(s.CalculateScalarExtreme(99).IsEmpty());
        QCOMPARE(s.GetExtentAlongDirection(DVector3D(1, 0, 0), -1), qMakePair(1.0, 2.0));
        QCOMPARE(s.GetExtentAlongDirection(DVector3D(0, 0, 1), -1), qMakePair(1.0, 1.0));

        QVector<DVector3D> qPoints;
        QVector<IVector3D> qA, qB, qTriangles;
        QVector<double> qW;
        QVector<QVector<qint64>> qChains;
        QVector<qint64> qLines;
        // The four numbers are a, b, c, d of ax + by + cz + d = 0, here y = 0.5. That falls
        // halfway between J nodes 1 and 2, so the cut has to interpolate along edges and cannot
        // just pick up nodes.
        const double dPlane[4] = {0, 1, 0, -0.5};
        s.CalculatePlaneIntersection(dPlane, qPoints, qA, qB, qW, -1, qTriangles, qChains, qLines);
        QVERIFY(!qPoints.isEmpty());
        QCOMPARE(qA.size(), qPoints.size());
        for (const DVector3D& p : qPoints) {
            QCOMPARE(p.z, 1.0);
            QCOMPARE(p.y, 0.5);
            QVERIFY(p.x >= 1.0 && p.x <= 2.0);
        }
    }

    void SharedEdgesNeedFaces()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(5, 5, 5, UnitPoint);
        int nAsked = 0;
        // Only the third question is answered with yes, so a count of exactly 3 shows that the
        // search goes on after a no and stops at the first match.
        SelectableServices().m_fnMatchFaceEdges = [&](IGrid*, int, int, IGrid*, int, int) { return ++nAsked == 3; };
        CFaceSelectable a(64, w.m_nSimulationId, View, nZone, 0, true);
        CFaceSelectable b(64, w.m_nSimulationId, View, nZone, 2, true);
        QVERIFY(a.SharesEdgeWith(&b));
        QCOMPARE(nAsked, 3);
        CFaceSelectable c(64, w.m_nSimulationId, View, nZone, 4, true);
        // K = 3 is inside the zone's five nodes, so no face code can be derived from the position,
        // and the next line clears the code as well. Without a code the hook must not be asked at
        // all.
        c.SetPosition(2, 3);
        c.SetFaceCode(-1);
        nAsked = 0;
        QVERIFY(!a.SharesEdgeWith(&c));
        QCOMPARE(nAsked, 0);
    }
};

// The Q_OBJECT class is defined in this source file, so moc's output has to be included after it;
// without that include the test's meta-object would be missing at link time.
QTEST_MAIN(TestSurfaceSelectable)
#include "tst_surfaceselectable.moc"
