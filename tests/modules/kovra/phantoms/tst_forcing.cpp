// The forcing item: its "-chimera" lines crop by crop (golden lines), the
// cases that write nothing, the zones' depended-item lists, index
// reversals, clamping, id offsets, the side swap, its selectables in two
// views, and its saved, view and display state.
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/kovraforcingselectable.h"
#include "render/drawable/drawable.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"
#include "support/testselectable.h"

#include <QJsonObject>
#include <QTextStream>
#include <QtTest>

// This stays at global scope because the macro specialises a Qt template, which the unnamed
// namespace below would not allow.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// A zone whose crop pieces the test sets.
class CCroppedTestZone : public CZone
{
public:
    // Both lists must have the same length, since entry n of each gives one crop's lower and upper
    // corner. One board entry of 0 is made per crop. Two empty lists leave the zone without crops,
    // and its lines then carry the plain zone name with no "_Crop" suffix.
    void SetCrops(const QVector<IVector3D>& qLower, const QVector<IVector3D>& qUpper)
    {
        m_qCropLower = qLower;
        m_qCropUpper = qUpper;
        m_qCropBoards = QVector<qint64>(qLower.size(), 0);
    }
};

// Describes a zone to build. The corners are inclusive and count from 1, and neighbouring crops
// share their boundary index: {1,1,1}-{10,30,5} and {1,25,1}-{10,60,5} even overlap along J from
// 25 to 30.
struct SForcingZoneSpec
{
    const char* szName;
    IVector3D nDimensions;
    bool bRightHanded;
    QVector<IVector3D> qCropLower;
    QVector<IVector3D> qCropUpper;
};

// Index 0 or 1 in each array is the side of the forcing. Faces are numbered by axis, minimum
// before maximum: the expected lines show 0 as Imin, 1 as Imax, 2 as Jmin, 4 as Kmin and 5 as
// Kmax.
struct SForcingLineCase
{
    const char* szRow;
    SForcingZoneSpec aZones[2];
    // Selects the keyword: 0 gives "forcing", 1 "force.overlap", 2 "force.project" and 3
    // "force.seek".
    qint64 nMethod;
    qint64 nLogi;
    // The value 999999 counts as not set and leaves "lmax" out of the line. Other values are
    // printed with six significant digits, so 1234567 becomes 1.23457e+06.
    double dLmax;
    qint64 anFaces[2];
    IVector3D anMin[2];
    IVector3D anMax[2];
    // Compared character for character, so the runs of blanks and the final line break are part of
    // the expectation.
    const char* szExpected;
};

const IVector3D s_nOne(1, 1, 1);

// An in-face axis is written only where the range does not cover it: (5,1,3)-(5,10,7) on Imax of a
// 5x10x20 zone drops J and gives "k = 3,7". A J face lists K before I. The logi count is cut to
// the layers behind the face, so 5 becomes 3 in a zone with K = 3. Left-handed zones are mirrored
// along I: with 10 points, 2..5 turns into 11-5..11-2 = 6..9, and Imin into Imax. With crops on
// both sides the crops of side 0 form the outer loop, giving 2 x 2 lines.
const SForcingLineCase s_aForcingLineCases[] = {
    {"whole faces of Wing and Box",
     {{"Wing", {10, 10, 10}, true, {}, {}}, {"Box", {8, 8, 8}, true, {}, {}}},
     2, 0, 999999, {4, 5}, {s_nOne, s_nOne}, {{10, 10, 10}, {8, 8, 8}},
     "-chimera force.project Wing Kmin  Box Kmax   \n"},
    {"logi limited by a 3-layer block",
     {{"A", {10, 10, 3}, true, {}, {}}, {"B", {10, 10, 10}, true, {}, {}}},
     0, 5, 999999, {4, 0}, {s_nOne, s_nOne}, {{10, 10, 3}, {10, 10, 10}},
     "-chimera forcing A Kmin  B Imin   logi = 3 \n"},
    {"lmax 0.5",
     {{"A", {4, 4, 4}, true, {}, {}}, {"B", {4, 4, 4}, true, {}, {}}},
     1, 0, 0.5, {4, 4}, {s_nOne, s_nOne}, {{4, 4, 4}, {4, 4, 4}},
     "-chimera force.overlap A Kmin  B Kmin    lmax = 0.5\n"},
    {"lmax 1234567 with logi",
     {{"A", {4, 4, 4}, true, {}, {}}, {"B", {4, 4, 4}, true, {}, {}}},
     3, 2, 1234567, {4, 4}, {s_nOne, s_nOne}, {{4, 4, 4}, {4, 4, 4}},
     "-chimera force.seek A Kmin  B Kmin   logi = 2  lmax = 1.23457e+06\n"},
    {"part of an I face",
     {{"A", {5, 10, 20}, true, {}, {}}, {"B", {4, 4, 4}, true, {}, {}}},
     2, 0, 999999, {1, 4}, {{5, 1, 3}, s_nOne}, {{5, 10, 7}, {4, 4, 4}},
     "-chimera force.project A Imax k = 3,7 B Kmin   \n"},
    {"both in-face axes cut",
     {{"A", {10, 10, 10}, true, {}, {}}, {"B", {4, 4, 4}, true, {}, {}}},
     2, 0, 999999, {2, 4}, {{1, 1, 2}, s_nOne}, {{4, 1, 9}, {4, 4, 4}},
     "-chimera force.project A Jmin k = 2,9, i = 1,4 B Kmin   \n"},
    {"only the first crop holds J 1..20",
     {{"Z", {10, 60, 5}, true, {{1, 1, 1}, {1, 25, 1}}, {{10, 30, 5}, {10, 60, 5}}},
      {"B", {4, 4, 4}, true, {}, {}}},
     2, 0, 999999, {4, 5}, {s_nOne, s_nOne}, {{10, 20, 5}, {4, 4, 4}},
     "-chimera force.project Z_Crop1 Kmin j = 1,20 B Kmax   \n"},
    {"a shared boundary index alone does not qualify",
     {{"Z", {10, 60, 5}, true, {{1, 1, 1}, {1, 25, 1}}, {{10, 30, 5}, {10, 60, 5}}},
      {"B", {4, 4, 4}, true, {}, {}}},
     2, 0, 999999, {4, 5}, {s_nOne, s_nOne}, {{10, 25, 5}, {4, 4, 4}},
     "-chimera force.project Z_Crop1 Kmin j = 1,25 B Kmax   \n"},
    {"left-handed zones",
     {{"L", {10, 10, 10}, false, {}, {}}, {"M", {6, 6, 6}, false, {}, {}}},
     2, 0, 999999, {4, 0}, {{2, 1, 1}, s_nOne}, {{5, 10, 10}, {6, 6, 6}},
     "-chimera force.project L Kmin i = 6,9 M Imax   \n"},
    {"two cropped zones give every qualifying pair",
     {{"A", {10, 10, 10}, true, {{1, 1, 1}, {6, 1, 1}}, {{6, 10, 10}, {10, 10, 10}}},
      {"B", {8, 8, 8}, true, {{1, 1, 1}, {1, 1, 4}}, {{8, 8, 4}, {8, 8, 8}}}},
     2, 0, 999999, {4, 0}, {s_nOne, s_nOne}, {{10, 10, 10}, {8, 8, 8}},
     "-chimera force.project A_Crop1 Kmin  B_Crop1 Imin   \n"
     "-chimera force.project A_Crop1 Kmin  B_Crop2 Imin   \n"
     "-chimera force.project A_Crop2 Kmin  B_Crop1 Imin   \n"
     "-chimera force.project A_Crop2 Kmin  B_Crop2 Imin   \n"},
};

// The zone is fully set up before it joins the simulation. The derived type is needed only for
// SetCrops; callers work with the base pointer and its id.
CZone* AddSpecZone(CKovraZoneWorld& qWorld, const SForcingZoneSpec& sSpec)
{
    auto* pZone = new CCroppedTestZone;
    pZone->SetDimensions(sSpec.nDimensions);
    pZone->SetText(0, QString::fromLatin1(sSpec.szName));
    pZone->SetBool("Grid.IsRHS", sSpec.bRightHanded, true);
    pZone->SetCrops(sSpec.qCropLower, sSpec.qCropUpper);
    qWorld.m_pSimulation->AddItem(pZone);
    return pZone;
}

// Creation returns only an id, so the item is looked up afterwards; the cast gives null if that id
// does not belong to a forcing. Tests that go on to ask for a selectable must pass true for
// bSelectables.
CForcing* AddForcing(CKovraZoneWorld& qWorld, bool bSelectables = false)
{
    const qint64 nId = qWorld.m_pSimulation->CreateItem(CForcing::ItemKind, 0, bSelectables, -1, -1, 0);
    return dynamic_cast<CForcing*>(qWorld.m_pSimulation->FindItem(nId, -1));
}

// Returns the written text and passes WriteInput's own result through pResult, which must point to
// a bool. Both are needed, because an empty text can go with success as well as with refusal.
QString WriteLines(CForcing* pForcing, QVector<qint64> qSkip, bool* pResult)
{
    QString sText;
    QTextStream qStream(&sText);
    *pResult = pForcing->WriteInput(qStream, qSkip);
    // Moves whatever the stream still holds into sText before the string is returned.
    qStream.flush();
    return sText;
}

QVector<qint64> Depended(const CItem* pZone)
{
    return pZone->GetDependedItemIds();
}

// Gives null when the view has no main selectable for the forcing or has one of another type. The
// pointer is only borrowed.
CKovraForcingSelectable* ForcingSelectable(const CForcing* pForcing, qint64 nView)
{
    return dynamic_cast<CKovraForcingSelectable*>(pForcing->GetMainSelectable(nView));
}

} // namespace

// Each test function builds its own world as a local, so no test depends on the order in which the
// slots run.
class TestForcing : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and data row, when the local world is already gone. Objects
    // released with deleteLater would otherwise wait for an event loop that these tests do not
    // run.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A row carries just the index into the table, which spares the case struct from being a Qt
    // metatype. The row count comes from the array size, so a new table entry is picked up by
    // itself.
    void chimeraLines_data()
    {
        QTest::addColumn<int>("nCase");
        for (int n = 0; n < int(sizeof(s_aForcingLineCases) / sizeof(s_aForcingLineCases[0])); ++n)
            QTest::newRow(s_aForcingLineCases[n].szRow) << n;
    }
    void chimeraLines()
    {
        QFETCH(int, nCase);
        const SForcingLineCase& c = s_aForcingLineCases[nCase];
        CKovraZoneWorld qWorld(false);
        CZone* pZones[2] = {AddSpecZone(qWorld, c.aZones[0]), AddSpecZone(qWorld, c.aZones[1])};
        CForcing* pForcing = AddForcing(qWorld);
        // SetZone stores zone, face and range together. Calling SetZoneId first would defeat it,
        // as SetZone ignores a call for the zone that the side already names.
        for (int nSide = 0; nSide < 2; ++nSide)
            pForcing->SetZone(nSide, pZones[nSide]->GetId(), c.anFaces[nSide], c.anMin[nSide], c.anMax[nSide]);
        // The last argument is the key's default value. Method 2 is therefore what a forcing has
        // without this call, and 999999 plays the same part for Lmax below.
        pForcing->SetInt("OverlapMethod", c.nMethod, 2);
        pForcing->SetLogi(c.nLogi);
        pForcing->SetDouble("Lmax", c.dLmax, 999999);
        bool bResult = false;
        QCOMPARE(WriteLines(pForcing, {}, &bResult), QString::fromLatin1(c.szExpected));
        QVERIFY(bResult);
    }

    // The second column tells apart two ways of writing nothing: true means there was nothing to
    // write, false means the forcing was refused because of a skipped zone or a value out of
    // range.
    void linesNotWritten_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::addColumn<bool>("bResult");
        QTest::newRow("new forcing") << 0 << true;
        QTest::newRow("logi 0 and method None") << 1 << true;
        QTest::newRow("side 1 without zone") << 2 << true;
        QTest::newRow("zone in the skip list") << 3 << false;
        QTest::newRow("overlap method 7 from a file") << 4 << false;
        QTest::newRow("face 9 from a file") << 5 << false;
        QTest::newRow("negative face from a file") << 6 << false;
    }
    void linesNotWritten()
    {
        QFETCH(int, nCase);
        QFETCH(bool, bResult);
        CKovraZoneWorld qWorld(false);
        CZone* pA = qWorld.AddZone(IVector3D(4, 4, 4), QString(), 0, false);
        CZone* pB = qWorld.AddZone(IVector3D(4, 4, 4), QString(), 0, false);
        CForcing* pForcing = AddForcing(qWorld);
        QVector<qint64> qSkip;
        // Row 0 keeps both sides without a zone and row 2 keeps only side 1 without one. The other
        // rows name both zones, so that a single fault is left to stop the line.
        if (nCase > 0) {
            pForcing->SetZoneId(0, pA->GetId());
            if (nCase != 2)
                pForcing->SetZoneId(1, pB->GetId());
        }
        // Row 1 has to set method 0 explicitly: with the default method 2 a forcing is written
        // even at logi 0, as the first golden line shows. Rows 4 to 6 store their numbers straight
        // under the keys, the way a loaded file would bring them in.
        switch (nCase) {
        case 1: pForcing->SetInt("OverlapMethod", 0, 2); break;
        case 3: qSkip << pB->GetId(); break;
        case 4: pForcing->SetInt("OverlapMethod", 7, 2); break;
        case 5: pForcing->SetInt("Zone.1.Face", 9, 4); break;
        case 6: pForcing->SetInt("Zone.0.Face", -3, 4); break;
        default: break;
        }
        // Starts as the opposite of the expected result, so the comparison cannot pass on a
        // leftover value.
        bool bWritten = !bResult;
        QCOMPARE(WriteLines(pForcing, qSkip, &bWritten), QString());
        QCOMPARE(bWritten, bResult);
    }

    // The zones list the forcings that name them; a side moving away keeps
    // the forcing listed where the other side still names the zone.
    void dependedItemLists()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pA = qWorld.AddZone(IVector3D(4, 5, 6), QString(), 0, false);
        CZone* pB = qWorld.AddZone(IVector3D(7, 8, 9), QString(), 0, false);
        CForcing* pForcing = AddForcing(qWorld);
        // Kept in a local because the forcing itself is removed at the end and its id is still
        // needed then.
        const qint64 nId = pForcing->GetId();

        // Naming a zone by id alone selects its full index range, here up to (4,5,6).
        pForcing->SetZoneId(0, pA->GetId());
        QCOMPARE(pForcing->GetZoneIJKMax(0), IVector3D(4, 5, 6));
        // Both sides now name the same zone, and yet its list must hold the forcing once, not
        // twice.
        pForcing->SetZone(1, pA->GetId(), 1, s_nOne, IVector3D(2, 2, 2));
        QCOMPARE(Depended(pA), QVector<qint64>{nId});
        pForcing->SetZoneId(1, pB->GetId());
        QCOMPARE(Depended(pA), QVector<qint64>{nId});
        QCOMPARE(Depended(pB), QVector<qint64>{nId});
        // A change of zone keeps the face but discards the old range: (2,2,2) belonged to the
        // first zone and is replaced by the full size (7,8,9) of the new one.
        QCOMPARE(pForcing->GetZoneFace(1), qint64(1));
        QCOMPARE(pForcing->GetZoneIJKMax(1), IVector3D(7, 8, 9));

        // The zone the side names already: nothing changes.
        pForcing->SetZone(1, pB->GetId(), 3, IVector3D(2, 2, 2), IVector3D(3, 3, 3));
        // The rejected call asked for face 3 and the range (2,2,2)-(3,3,3); none of it may have
        // been taken over in part.
        QCOMPARE(pForcing->GetZoneFace(1), qint64(1));
        QCOMPARE(pForcing->GetZoneIJKMin(1), s_nOne);

        // Side 0 was the last one to name the first zone, so that zone's list becomes empty.
        pForcing->SetZoneId(0, pB->GetId());
        QVERIFY(Depended(pA).isEmpty());

        // Deleting side 1's... and side 0's zone clears only those sides.
        pForcing->SetZoneId(0, pA->GetId());
        // Face 5 and logi 3 differ from the defaults 4 and 0, so the checks after the removal can
        // tell values that were kept from values that were reset.
        pForcing->SetZoneFace(1, 5);
        pForcing->SetLogi(3);
        // Side 1 loses its zone id and its range falls back to (1,1,1), because indices mean
        // nothing without a zone. The face, the other side and the logi count stay.
        qWorld.m_pSimulation->RemoveItem(pB->GetId(), -1);
        QCOMPARE(pForcing->GetZoneId(1), qint64(-1));
        QCOMPARE(pForcing->GetZoneFace(1), qint64(5));
        QCOMPARE(pForcing->GetZoneIJKMin(1), s_nOne);
        QCOMPARE(pForcing->GetZoneIJKMax(1), s_nOne);
        QCOMPARE(pForcing->GetZoneId(0), pA->GetId());
        QCOMPARE(pForcing->GetZoneIJKMax(0), IVector3D(4, 5, 6));
        QCOMPARE(pForcing->GetLogi(), qint64(3));

        // The opposite direction: removing the forcing must also take its id out of the list of
        // the zone that is left.
        qWorld.m_pSimulation->RemoveItem(nId, -1);
        QVERIFY(Depended(pA).isEmpty());
    }

    void reversalClampOffsetAndSwap()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pA = qWorld.AddZone(IVector3D(10, 20, 30), QString(), 0, false);
        CZone* pB = qWorld.AddZone(IVector3D(5, 5, 5), QString(), 0, false);
        CForcing* pForcing = AddForcing(qWorld);
        pForcing->SetZone(0, pA->GetId(), 4, IVector3D(2, 3, 1), IVector3D(9, 10, 1));
        // Reversing the axis that the face is normal to turns Kmin (4) into Kmax (5). The stored
        // range keeps k = 1, so the face number alone says which end is meant.
        pForcing->ReverseZoneIndex(pA->GetId(), 2);
        QCOMPARE(pForcing->GetZoneFace(0), qint64(5));
        QCOMPARE(pForcing->GetZoneIJKMin(0), IVector3D(2, 3, 1));
        // Reversing an in-face axis mirrors the range and swaps its ends to keep the minimum
        // first: with 20 points along J, 3..10 becomes 21-10..21-3 = 11..18.
        pForcing->ReverseZoneIndex(pA->GetId(), 1);
        QCOMPARE(pForcing->GetZoneIJKMin(0), IVector3D(2, 11, 1));
        QCOMPARE(pForcing->GetZoneIJKMax(0), IVector3D(9, 18, 1));
        // Another zone, or an axis that does not exist, changes nothing.
        pForcing->ReverseZoneIndex(pB->GetId(), 0);
        pForcing->ReverseZoneIndex(pA->GetId(), 7);
        QCOMPARE(pForcing->GetZoneIJKMin(0), IVector3D(2, 11, 1));

        // Ranges read from a file are fitted into the zones.
        pForcing->SetInt("Zone.1.Id", pB->GetId(), -1);
        // Raw keys let values in that lie outside the 5x5x5 zone. Clamping works per component:
        // the minimum (0,-4,3) becomes (1,1,3) and the maximum (50,2,6) becomes (5,2,5).
        pForcing->SetIVector3D("Zone.1.IJKMin", IVector3D(0, -4, 3), s_nOne);
        pForcing->SetIVector3D("Zone.1.IJKMax", IVector3D(50, 2, 6), s_nOne);
        pForcing->ClampRangesToGrid();
        QCOMPARE(pForcing->GetZoneIJKMin(1), IVector3D(1, 1, 3));
        QCOMPARE(pForcing->GetZoneIJKMax(1), IVector3D(5, 2, 5));

        // The offset applies to the stored ids of both sides at once. Afterwards this forcing no
        // longer names the two zones.
        pForcing->OffsetIds(100);
        QCOMPARE(pForcing->GetZoneId(0), pA->GetId() + 100);
        QCOMPARE(pForcing->GetZoneId(1), pB->GetId() + 100);

        // A side never set moves across with its defaults.
        CForcing* pOther = AddForcing(qWorld);
        pOther->SetZone(0, pA->GetId(), 2, IVector3D(1, 1, 2), IVector3D(3, 1, 4));
        // Zone, face and range travel together. Side 0 ends with the values of an unused side: id
        // -1, face 4 and the range (1,1,1).
        pOther->SwapZones();
        QCOMPARE(pOther->GetZoneId(0), qint64(-1));
        QCOMPARE(pOther->GetZoneFace(0), qint64(4));
        QCOMPARE(pOther->GetZoneIJKMax(0), s_nOne);
        QCOMPARE(pOther->GetZoneId(1), pA->GetId());
        QCOMPARE(pOther->GetZoneFace(1), qint64(2));
        QCOMPARE(pOther->GetZoneIJKMax(1), IVector3D(3, 1, 4));
        // The zone has only changed sides, so the swap may neither drop the forcing from its list
        // nor enter it a second time.
        QCOMPARE(Depended(pA).count(pOther->GetId()), 1);
    }

    // One forcing selectable per view follows the forcing's sides,
    // also through a swap, where each side takes the other's zone.
    void selectablesFollowTheSides()
    {
        CKovraZoneWorld qWorld;
        CZone* pA = qWorld.AddZone(IVector3D(41, 6, 7));
        CZone* pB = qWorld.AddZone(IVector3D(5, 5, 5));
        pA->SetText(0, "Wing");
        pB->SetText(0, "Box");
        CForcing* pForcing = AddForcing(qWorld, true);
        pForcing->SetZone(0, pA->GetId(), 1, s_nOne, IVector3D(41, 6, 7));
        pForcing->SetZoneId(1, pB->GetId());
        pForcing->SetLogi(3);
        // The side box reaches logi layers inwards from the face. On Imax of 41 points with logi 3
        // it spans 41-3 = 38 to 41; on Kmin it spans 1 to 1+3 = 4, although the stored range
        // covers the whole zone.
        for (qint64 nView : {CKovraZoneWorld::FirstView, CKovraZoneWorld::SecondView}) {
            CKovraForcingSelectable* p = ForcingSelectable(pForcing, nView);
            QVERIFY(p);
            QCOMPARE(p->GetMask(), CForcing::ForcingMask);
            IVector3D nLo, nHi;
            p->GetSideBox(0, nLo, nHi);
            QCOMPARE(nLo, IVector3D(38, 1, 1));
            QCOMPARE(nHi, IVector3D(41, 6, 7));
            p->GetSideBox(1, nLo, nHi);
            QCOMPARE(nLo, s_nOne);
            QCOMPARE(nHi, IVector3D(5, 5, 4));
            QCOMPARE(p->GetColumnText(0), QString("Wing"));
            QCOMPARE(p->GetStatusbarString(), QString("Force Overlap Between [Wing] and [Box]"));
        }
        // This one pointer is used for all later checks, so the existing selectable has to follow
        // logi changes, the swap and the removal in place.
        CKovraForcingSelectable* p = ForcingSelectable(pForcing, CKovraZoneWorld::FirstView);
        // Fifty layers would lead to 41-50 = -9, and the box stops at the first index instead.
        pForcing->SetLogi(50);
        IVector3D nLo, nHi;
        p->GetSideBox(0, nLo, nHi);
        QCOMPARE(nLo.i, qint64(1));
        // Without logi layers the box shrinks to the face itself, k = 1, and the drawables must
        // have been given the same range.
        pForcing->SetLogi(0);
        p->GetSideBox(1, nLo, nHi);
        QCOMPARE(nHi.k, qint64(1));
        QCOMPARE(p->GetSideDrawables(1).first()->GetRangeMax(), IVector3D(5, 5, 1));

        pForcing->SwapZones();
        QCOMPARE(p->GetZoneId(0), pB->GetId());
        QCOMPARE(p->GetZoneId(1), pA->GetId());
        QCOMPARE(p->GetFace(1), 1);
        QCOMPARE(p->GetColumnText(1), QString("Wing"));

        // After the swap this zone belongs to side 0. The removal leaves the selectable alive,
        // with "-" in place of the missing name.
        qWorld.m_pSimulation->RemoveItem(pB->GetId(), -1);
        QCOMPARE(p->GetColumnText(0), QString("-"));
        QCOMPARE(p->GetStatusbarString(), QString("Force Overlap Between [-] and [Wing]"));
    }

    void savedViewAndDisplayState()
    {
        CKovraZoneWorld qWorld;
        CZone* pA = qWorld.AddZone(IVector3D(4, 4, 4));
        CZone* pB = qWorld.AddZone(IVector3D(6, 6, 6));
        CForcing* pForcing = AddForcing(qWorld, true);
        // Every value set here differs from its default, so a key lost in saving would show in the
        // comparison.
        pForcing->SetZone(0, pA->GetId(), 3, IVector3D(1, 2, 1), IVector3D(3, 4, 2));
        pForcing->SetZoneId(1, pB->GetId());
        pForcing->SetLogi(2);
        pForcing->SetDouble("Lmax", 0.25, 999999);
        pForcing->SetInt("Priority", 4, 0);
        pForcing->SetInt("OverlapMethod", 3, 2);

        QByteArray qBytes = pForcing->Serialize();
        // A forcing outside any simulation can be read back: the zone ids are restored as plain
        // numbers, without the zones being there.
        CForcing qRead;
        QVERIFY(qRead.Deserialize(qBytes, 1.0));
        QCOMPARE(qRead.Serialize(), pForcing->Serialize());
        QCOMPARE(qRead.GetZoneIJKMax(0), IVector3D(3, 4, 2));
        QCOMPARE(qRead.GetInt("Priority", 0), qint64(4));

        const qint64 nView = CKovraZoneWorld::FirstView;
        CKovraForcingSelectable* p = ForcingSelectable(pForcing, nView);
        p->SetSideColor(1, QColor(Qt::red));
        p->SetSideDisplayType(0, 2);
        // Two separate forms of the same display state are taken here, binary and JSON. Each is
        // restored below after the selectable has been changed.
        const QByteArray qState = pForcing->GetViewState(nView);
        const QJsonObject qDisplay = pForcing->WriteDisplayState(nView);
        p->SetSideColor(1, QColor(Qt::green));
        p->SetSideDisplayType(0, 0);
        QVERIFY(pForcing->SetViewState(nView, qState));
        // Side 1 is checked on its first drawable here and on its last one after the JSON restore;
        // side 0 is checked for its display type.
        QCOMPARE(p->GetSideDrawables(1).first()->GetShadeColor(), QColor(Qt::red));
        QCOMPARE(p->GetSideDrawables(0).last()->GetDisplayType(), 2);
        p->SetSideColor(1, QColor(Qt::green));
        QVERIFY(pForcing->ReadDisplayState(qDisplay, nView));
        QCOMPARE(p->GetSideDrawables(1).last()->GetShadeColor(), QColor(Qt::red));

        // A state of one selectable does not fit a view where the forcing
        // has two; nor does a cut-off one.
        CTestSelectable qExtra(CForcing::ForcingMask, qWorld.m_nSimulation, nView, pForcing->GetId());
        // The saved bytes hold one selectable's state while the view now has two for this forcing,
        // and a refusal is expected rather than a partial restore.
        QVERIFY(!pForcing->SetViewState(nView, qState));
        QVERIFY(!pForcing->ReadDisplayState(qDisplay, nView));
        QVERIFY(!pForcing->SetViewState(nView, qState.left(5)));
        // The manager is shared by the whole process, so the selectable on this stack frame must
        // not stay registered when the test returns.
        CSelectableManager::Instance()->UnregisterSelectable(&qExtra, false);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestForcing)
#include "tst_forcing.moc"
