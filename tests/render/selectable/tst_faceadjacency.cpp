// Growing a face selection through shared edges: the indexed walk gives the
// all-pairs walk's faces in the same order, over scattered boxes of several
// sizes and point counts (edges that meet end to end, along part of their
// length, or in the middle of a longer edge), with hidden faces, both angle
// limits, faces listed twice and selectables that are no faces.
#include "core/preferences.h"
#include "grid/grid.h"
#include "render/selectable/faceadjacency.h"
#include "render/selectable/surfaceselectable.h"
#include "support/selectableworld.h"
#include "support/testselectable.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

constexpr qint64 View = CSelectableWorld::ViewId;
constexpr double DefaultAngleLimit = 0.5235987755982988;

// The grids' own edge test, as the start-up installs it.
void UseGridEdgeTest()
{
    SelectableServices().m_fnMatchFaceEdges = [](IGrid* pGrid, int nFace, int nEdge, IGrid* pOther, int nOtherFace,
                                                 int nOtherEdge) {
        return pGrid && pGrid->SharesFaceEdge(nFace, nEdge, pOther, nOtherFace, nOtherEdge);
    };
}

struct SFaceWorld
{
    CSelectableWorld w;
    std::vector<std::unique_ptr<CFaceSelectable>> vFaces;
    QList<ISelectable*> qFaces;

    SFaceWorld() { UseGridEdgeTest(); }

    // A box from the corner over the sizes, with n points along x.
    void AddBox(const DVector3D& dCorner, const DVector3D& dSize, qint64 n)
    {
        const qint64 nZone = w.AddZone(n, 3, 3, [=](qint64 i, qint64 j, qint64 k) {
            return DVector3D(dCorner.x + dSize.x * double(i) / double(n - 1), dCorner.y + dSize.y * 0.5 * double(j),
                             dCorner.z + dSize.z * 0.5 * double(k));
        });
        for (int nFace = 0; nFace < 6; ++nFace) {
            vFaces.emplace_back(new CFaceSelectable(64, w.m_nSimulationId, View, nZone, nFace, true));
            qFaces << vFaces.back().get();
        }
    }
};

} // namespace

class TestFaceAdjacency : public QObject
{
    Q_OBJECT

private slots:
    // A short box on top of the middle of a long one: their low-y faces meet
    // only inside the long face's edge, away from its end and grid points,
    // and the short face is still reached.
    void edgesMeetingInsideALongerEdge()
    {
        SFaceWorld f;
        f.AddBox(DVector3D(0, 0, 0), DVector3D(3, 1, 1), 3);
        f.AddBox(DVector3D(1, 0, 1), DVector3D(0.75, 1, 1), 3);
        const QList<ISelectable*> qGrown = GrowAdjacentFaces({f.qFaces[2]}, f.qFaces);
        QCOMPARE(qGrown, (QList<ISelectable*>{f.qFaces[2], f.qFaces[8]}));
        QCOMPARE(GrowAdjacentFacesPairwise({f.qFaces[2]}, f.qFaces), qGrown);
    }

    void sameFacesInTheSameOrder_data()
    {
        QTest::addColumn<quint32>("nSeed");
        QTest::addColumn<double>("dAngleLimit");
        QTest::newRow("scattered boxes") << 7u << DefaultAngleLimit;
        QTest::newRow("scattered boxes, right angles join") << 7u << 1.6;
        QTest::newRow("other boxes") << 31u << DefaultAngleLimit;
        QTest::newRow("other boxes, right angles join") << 31u << 1.6;
    }
    void sameFacesInTheSameOrder()
    {
        QFETCH(quint32, nSeed);
        QFETCH(double, dAngleLimit);
        CPreferences& qPreferences = CPreferences::Instance();
        qPreferences.SetDouble("Data.AngleLimit", dAngleLimit, DefaultAngleLimit);
        SFaceWorld f;
        QRandomGenerator qRandom(nSeed);
        // Boxes on a half-unit lattice, so that many touch, overlap or share
        // part of an edge; some faces hidden.
        for (int b = 0; b < 40; ++b) {
            const DVector3D dCorner(0.5 * qRandom.bounded(8), 0.5 * qRandom.bounded(4), 0.5 * qRandom.bounded(4));
            const DVector3D dSize(0.5 * (1 + qRandom.bounded(4)), 0.5 * (1 + qRandom.bounded(2)), 1.0);
            f.AddBox(dCorner, dSize, 2 + qRandom.bounded(3));
        }
        for (ISelectable* p : f.qFaces)
            if (qRandom.bounded(5) == 0)
                p->SetVisible(false, false);
        int nGrew = 0;
        for (ISelectable* pSeed : f.qFaces) {
            const QList<ISelectable*> qGrown = GrowAdjacentFaces({pSeed}, f.qFaces);
            QCOMPARE(qGrown, GrowAdjacentFacesPairwise({pSeed}, f.qFaces));
            nGrew += qGrown.size() > 1;
        }
        QVERIFY(nGrew > f.qFaces.size() / 4);
        // Two seeds, a face listed twice and a selectable that is no face.
        CTestSelectable qOther(128, f.w.m_nSimulationId, View);
        QList<ISelectable*> qList = f.qFaces;
        qList.insert(5, f.qFaces[40]);
        qList.append(&qOther);
        const QList<ISelectable*> qSeeds{&qOther, f.qFaces[13], f.qFaces[100]};
        QCOMPARE(GrowAdjacentFaces(qSeeds, qList), GrowAdjacentFacesPairwise(qSeeds, qList));
        qPreferences.SetDouble("Data.AngleLimit", DefaultAngleLimit, DefaultAngleLimit);
    }

    // Without the grids' edge test no face shares an edge: the seeds stay.
    void noEdgeTestKeepsTheSeeds()
    {
        SFaceWorld f;
        f.AddBox(DVector3D(0, 0, 0), DVector3D(1, 1, 1), 3);
        f.AddBox(DVector3D(1, 0, 0), DVector3D(1, 1, 1), 3);
        SelectableServices().m_fnMatchFaceEdges = nullptr;
        QCOMPARE(GrowAdjacentFaces({f.qFaces[2]}, f.qFaces), QList<ISelectable*>{f.qFaces[2]});
    }
};

QTEST_MAIN(TestFaceAdjacency)
#include "tst_faceadjacency.moc"
