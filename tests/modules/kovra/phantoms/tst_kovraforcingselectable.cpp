// The force-overlap selectable: the box each side draws from its face Logi
// layers into its zone, a new zone for a side, the texts of a side whose
// zone is gone, the clone for another view and the forcing's side
// accessors with their defaults.
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/kovraforcingselectable.h"
#include "modules/kovra/zones/zone.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"

#include <QtTest>

// Checks the box of grid indices that each side of a force overlap draws, first as plain
// arithmetic and then on selectables over real zones. ComputeSideBox is tested from a table of
// dimensions, faces, corners and Logi values, which needs IVector3D as a meta type. The later
// tests build a selectable with MakeForcing, change it through its setters and let VerifySide
// compare box and drawn faces. The last one reads the side values from the forcing item itself.
Q_DECLARE_METATYPE(IVector3D)

namespace {

const IVector3D s_nUnit(1, 1, 1);

// Side 1 is fixed to face 4 with corners 1 to 5, so the tests vary mainly side 0. Item 900 is
// never created; the callers end by passing the selectable to UnregisterSelectable.
CKovraForcingSelectable* MakeForcing(const CKovraZoneWorld& qWorld, qint64 nZone0, int nFace0, const IVector3D& nMin0,
                                     const IVector3D& nMax0, qint64 nZone1, qint64 nLogi)
{
    return new CKovraForcingSelectable(CForcing::ForcingMask, qWorld.m_nSimulation, CKovraZoneWorld::FirstView, 900,
                                       nZone0, nFace0, nMin0, nMax0, nZone1, 4, s_nUnit, IVector3D(5, 5, 5), nLogi,
                                       true);
}

// A failing QCOMPARE leaves only this helper: the test is marked as failed, but the caller goes
// on. The size check comes first because the loop indexes six faces.
void VerifySide(const CKovraForcingSelectable* p, int nSide, qint64 nZone, const IVector3D& nLo, const IVector3D& nHi)
{
    IVector3D nBoxLo, nBoxHi;
    p->GetSideBox(nSide, nBoxLo, nBoxHi);
    QCOMPARE(nBoxLo, nLo);
    QCOMPARE(nBoxHi, nHi);
    const QList<CSurfaceDrawable*> qFaces = p->GetSideDrawables(nSide);
    QCOMPARE(qFaces.size(), 6);
    for (int nFace = 0; nFace < 6; ++nFace) {
        const CSurfaceDrawable* pFace = qFaces.at(nFace);
        const int d = nFace / 2;
        QCOMPARE(pFace->GetItemId(), nZone);
        QCOMPARE(pFace->GetDirection(), d);
        // Faces come in pairs per axis, low plane before high: nFace 3 gives d = 1 and the upper j
        // plane. The ranges below are those of the whole box.
        QCOMPARE(pFace->GetPlaneIndex()[d], nFace % 2 == 0 ? nLo[d] : nHi[d]);
        QCOMPARE(pFace->GetRangeMin(), nLo);
        QCOMPARE(pFace->GetRangeMax(), nHi);
    }
}

} // namespace

class TestKovraForcingSelectable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void sideBox_data()
    {
        QTest::addColumn<IVector3D>("nDimensions");
        QTest::addColumn<int>("nFace");
        QTest::addColumn<IVector3D>("nMin");
        QTest::addColumn<IVector3D>("nMax");
        QTest::addColumn<qint64>("nLogi");
        QTest::addColumn<IVector3D>("nLo");
        QTest::addColumn<IVector3D>("nHi");
        const IVector3D n(41, 6, 7);
        // I-max lies at 41 and the box reaches 3 inwards, 41 - 3 = 38, so i runs from 38 to 41.
        QTest::newRow("I-max, Logi 3") << n << 1 << s_nUnit << n << qint64(3) << IVector3D(38, 1, 1) << n;
        // 41 - 50 would be -9; the lower bound stops at 1.
        QTest::newRow("I-max, Logi past the zone") << n << 1 << s_nUnit << n << qint64(50) << s_nUnit << n;
        QTest::newRow("K-min, Logi 0 is the face") << n << 4 << s_nUnit << n << qint64(0) << s_nUnit
                                                   << IVector3D(41, 6, 1);
        // The i corners 9 to 12 are ignored, since the box starts at the face: 1 to 1 + 3 = 4.
        // Only j and k take their limits from the corners.
        QTest::newRow("I-min, the corners limit the face's plane")
            << n << 0 << IVector3D(9, 2, 3) << IVector3D(12, 5, 6) << qint64(3) << IVector3D(1, 2, 3)
            << IVector3D(4, 5, 6);
        QTest::newRow("J-max, Logi 2") << n << 3 << s_nUnit << n << qint64(2) << IVector3D(1, 4, 1) << n;
        QTest::newRow("negative Logi counts as none") << n << 1 << s_nUnit << n << qint64(-3) << IVector3D(41, 1, 1)
                                                      << n;
        // Emptiness is expressed by an upper corner below the lower one, here 0 under 1 on each
        // axis.
        QTest::newRow("face outside the table is empty") << n << 6 << s_nUnit << n << qint64(3) << s_nUnit
                                                         << IVector3D(0, 0, 0);
        // A gone zone counts as size 0, so i runs from 1 to 0 and the box is empty. j and k keep
        // the corners 6 and 7, which are not cut to the zone.
        QTest::newRow("zone gone is empty") << IVector3D(0, 0, 0) << 1 << s_nUnit << n << qint64(3) << s_nUnit
                                            << IVector3D(0, 6, 7);
    }

    void sideBox()
    {
        QFETCH(IVector3D, nDimensions);
        QFETCH(int, nFace);
        QFETCH(IVector3D, nMin);
        QFETCH(IVector3D, nMax);
        QFETCH(qint64, nLogi);
        QFETCH(IVector3D, nLo);
        QFETCH(IVector3D, nHi);
        IVector3D nBoxLo, nBoxHi;
        CKovraForcingSelectable::ComputeSideBox(nDimensions, nFace, nMin, nMax, nLogi, nBoxLo, nBoxHi);
        QCOMPARE(nBoxLo, nLo);
        QCOMPARE(nBoxHi, nHi);
    }

    // The side boxes on real zones, drawn as six faces each; a zone either
    // side shows is refused, a new one resets the side to its K-min face
    // and the whole zone.
    void sidesAndZones()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pA = qWorld.AddZone(IVector3D(41, 6, 7));
        CZone* pB = qWorld.AddZone(IVector3D(5, 5, 5));
        CZone* pC = qWorld.AddZone(IVector3D(8, 9, 10));
        CKovraForcingSelectable* p = MakeForcing(qWorld, pA->GetId(), 1, s_nUnit, IVector3D(41, 6, 7), pB->GetId(), 3);
        QCOMPARE(p->GetOwnDrawables().size(), 12);
        // Side 0 comes first with six faces, so index 6 is the first face of side 1.
        QCOMPARE(p->GetOwnDrawables().at(6), static_cast<IDrawable*>(p->GetSideDrawables(1).first()));
        VerifySide(p, 0, pA->GetId(), IVector3D(38, 1, 1), IVector3D(41, 6, 7));
        VerifySide(p, 1, pB->GetId(), s_nUnit, IVector3D(5, 5, 4));

        p->SetZoneId(0, pB->GetId());
        // Side 0 already shows this zone. The call is refused as the one before it was, and face 1
        // surviving proves it: an accepted zone would have reset it to 4.
        p->SetZoneId(0, pA->GetId());
        QCOMPARE(p->GetZoneId(0), pA->GetId());
        QCOMPARE(p->GetFace(0), 1);

        p->SetZoneId(0, pC->GetId());
        QCOMPARE(p->GetFace(0), 4);
        QCOMPARE(p->GetIJKMin(0), s_nUnit);
        QCOMPARE(p->GetIJKMax(0), IVector3D(8, 9, 10));
        VerifySide(p, 0, pC->GetId(), s_nUnit, IVector3D(8, 9, 4));
        VerifySide(p, 1, pB->GetId(), s_nUnit, IVector3D(5, 5, 4));

        // One Logi serves both sides, so both K-min boxes now end at 1 + 1 = 2.
        p->SetLogi(1);
        VerifySide(p, 0, pC->GetId(), s_nUnit, IVector3D(8, 9, 2));
        VerifySide(p, 1, pB->GetId(), s_nUnit, IVector3D(5, 5, 2));
        p->SetFace(1, 3);
        // Face 3 is J-max, so j runs from 5 - 1 = 4 to 5 and the 1 given for j has no effect; i
        // and k start at the new 2.
        p->SetIJKMin(1, IVector3D(2, 1, 2));
        VerifySide(p, 1, pB->GetId(), IVector3D(2, 4, 2), IVector3D(5, 5, 5));
        CSelectableManager::Instance()->UnregisterSelectable(p, true);
    }

    // The texts name the zone of each side, "-" for one that is gone; the
    // clone takes the stored corners, not the drawn boxes.
    void textsAndClone()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pA = qWorld.AddZone(IVector3D(4, 4, 4));
        pA->SetText(0, "Wing");
        CKovraForcingSelectable* p =
            MakeForcing(qWorld, pA->GetId(), 3, IVector3D(1, 1, 1), IVector3D(3, 3, 2), 4242, 2);
        QCOMPARE(p->GetColumnText(0), QString("Wing"));
        QCOMPARE(p->GetColumnText(1), QString("-"));
        QCOMPARE(p->GetColumnText(2), QString(" "));
        QCOMPARE(p->GetStatusbarString(), QString("Force Overlap Between [Wing] and [-]"));
        VerifySide(p, 0, pA->GetId(), IVector3D(1, 2, 1), IVector3D(3, 4, 2));
        // Zone 4242 was never made, so k, the axis of face 4, runs from 1 to 0 while i and j keep
        // their corners.
        VerifySide(p, 1, 4242, s_nUnit, IVector3D(5, 5, 0));

        p->SetSideColor(0, QColor(Qt::red));
        p->SetSideDisplayType(0, 1);
        const qint64 nThird = 7;
        auto* pClone = dynamic_cast<CKovraForcingSelectable*>(p->Clone(nThird, 900));
        QVERIFY(pClone);
        QCOMPARE(pClone->GetViewId(), nThird);
        // The drawn box begins at j = 2, the stored corner at 1. A clone built from the box would
        // show 2 here.
        QCOMPARE(pClone->GetIJKMin(0), IVector3D(1, 1, 1));
        QCOMPARE(pClone->GetIJKMax(0), IVector3D(3, 3, 2));
        QCOMPARE(pClone->GetFace(0), 3);
        QCOMPARE(pClone->GetZoneId(1), qint64(4242));
        QCOMPARE(pClone->GetLogi(), qint64(2));
        VerifySide(pClone, 0, pA->GetId(), IVector3D(1, 2, 1), IVector3D(3, 4, 2));
        QCOMPARE(pClone->GetSideDrawables(0).last()->GetShadeColor(), QColor(Qt::red));
        QCOMPARE(pClone->GetSideDrawables(0).first()->GetDisplayType(), 1);
        QVERIFY(CSelectableManager::Instance()->GetSelectablesOfItem(nThird, qWorld.m_nSimulation, 900, -1)
                    .contains(pClone));
        CSelectableManager::Instance()->UnregisterSelectable(pClone, true);
        CSelectableManager::Instance()->UnregisterSelectable(p, true);
    }

    void forcingAccessors()
    {
        CKovraZoneWorld qWorld(false);
        const qint64 nId = qWorld.m_pSimulation->CreateItem(CForcing::ItemKind, 0, false, -1, -1, 0);
        auto* pForcing = dynamic_cast<CForcing*>(qWorld.m_pSimulation->FindItem(nId, -1));
        QVERIFY(pForcing);
        for (int nSide : {0, 1}) {
            QCOMPARE(pForcing->GetZoneFace(nSide), qint64(4));
            QCOMPARE(pForcing->GetZoneId(nSide), qint64(-1));
        }
        // The number in the key is the side, so side 0 keeps its default face 4.
        pForcing->SetInt("Zone.1.Face", 1, 4);
        pForcing->SetInt("Zone.1.Id", 12, -1);
        QCOMPARE(pForcing->GetZoneFace(1), qint64(1));
        QCOMPARE(pForcing->GetZoneId(1), qint64(12));
        QCOMPARE(pForcing->GetZoneFace(0), qint64(4));
    }
};

QTEST_MAIN(TestKovraForcingSelectable)
#include "tst_kovraforcingselectable.moc"
