// The boundary-condition selectable of Kovra zones: the partner patch of
// the paired families on the opposite face (also after a change of family
// or face), the status-bar and column texts, the item order and item data,
// and the clone for a second view.
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/zones/zone.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"

#include <QtEndian>
#include <QtTest>

// Checks boundary conditions through the zone: a condition is added, its selectable is fetched
// from a view, the zone's setters change it, and the placement, texts or saved state are read
// back. Each selectable has a face drawable and a partner, and much of the checking concerns when
// that partner comes into being: Drawables() makes it, GetOwnDrawables() lists what exists
// already. Tests of the put-off state must therefore finish with the second before they call the
// first. The declaration below lets IVector3D be a column in the test tables.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// Gives the condition's selectable in one view, or null unless there is exactly one, so the
// callers' QVERIFY catches both a missing and a doubled one. The pointer stays the zone's and must
// not be deleted by the caller.
CKovraBCSelectable* BCOf(const CZone* pZone, qint64 nView, qint64 nBC)
{
    const QList<ISelectable*> q = pZone->GetBCSelectables(nView, nBC);
    return q.size() == 1 ? static_cast<CKovraBCSelectable*>(q.first()) : nullptr;
}

// The partner, made if it was put off.
IDrawable* Partner(const CKovraBCSelectable* p)
{
    // The face is at index 0 and the partner at index 1. Reading Drawables() is what makes a
    // put-off partner, so calling this changes the state that GetOwnDrawables() reports.
    return p->Drawables().value(1, nullptr);
}

// The record of a drawable's state without its id (its fresh legend's).
QByteArray StateWithoutId(const IDrawable* p)
{
    QByteArray q = p->SaveToByteArray();
    QByteArray qId(8, 0);
    // The id is looked for as eight big-endian bytes; an id of 258 is six zero bytes, then 1 and
    // 2.
    qToBigEndian(p->GetId(), qId.data());
    // Each occurrence is blanked with as many zero bytes, so the record keeps its length and the
    // rest can be compared byte by byte.
    return q.replace(qId, QByteArray(8, 0));
}

} // namespace

class TestKovraBCSelectable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LoadMulvComponents(); }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The condition is made with nFamily and then changed to nNewFamily; the last two columns are
    // what must hold after that change. Giving the same family twice tests the placement as made.
    void partner_data()
    {
        QTest::addColumn<int>("nFace");
        QTest::addColumn<int>("nFamily");
        QTest::addColumn<int>("nNewFamily");
        QTest::addColumn<int>("nPartnerI");
        QTest::addColumn<bool>("bShown");
        // The zone is 33 x 9 x 5, so Imin is plane 1 and the partner of a periodic condition lies
        // on plane 33.
        QTest::newRow("periodic on Imin") << 0 << 4 << 4 << 33 << true;
        QTest::newRow("periodic on Imax") << 1 << 4 << 4 << 1 << true;
        // Once it is a wall the partner returns from plane 33 to the condition's own plane 1 and
        // is hidden.
        QTest::newRow("periodic turned wall") << 0 << 4 << 0 << 1 << false;
        QTest::newRow("wall turned omesh") << 0 << 0 << 5 << 33 << true;
        QTest::newRow("farfield") << 1 << 1 << 1 << 33 << false;
    }

    // The partner lies on the opposite face for Periodic and Omesh, else on
    // the face itself and hidden; walls are built shaded and a later change
    // of family keeps the display type.
    void partner()
    {
        QFETCH(int, nFace);
        QFETCH(int, nFamily);
        QFETCH(int, nNewFamily);
        QFETCH(int, nPartnerI);
        QFETCH(bool, bShown);
        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(IVector3D(33, 9, 5));
        const qint64 nBC = pZone->AddBC(nFace, nFamily, true);
        CKovraBCSelectable* pBC = BCOf(pZone, CKovraZoneWorld::FirstView, nBC);
        QVERIFY(pBC && Partner(pBC));
        // Kept from before the change of family: a wall starts with type 2, the others with
        // something else, and neither may change when the family does.
        const int nDisplayType = pBC->GetDisplayType();
        QCOMPARE(nDisplayType == 2, nFamily == 0);
        pZone->SetBCType(nBC, nNewFamily);
        // QCOMPARE wants the same type on both sides, hence the cast to qint64.
        QCOMPARE(pBC->GetPartnerPositionIJK().i, qint64(nPartnerI));
        QCOMPARE(!Partner(pBC)->IsForceInvisible(), bShown);
        QCOMPARE(pBC->GetDisplayType(), nDisplayType);

        // The same rules after the condition moves to the other I face.
        pZone->SetBCFace(nBC, nFace == 0 ? 1 : 0);
        QCOMPARE(pBC->GetPositionIJK().i, qint64(nFace == 0 ? 33 : 1));
        // Periodic moved from Imin to Imax: the condition now stands on plane 33 and its partner
        // on plane 1. For the hidden families the partner must have followed to the condition's
        // own plane.
        QCOMPARE(pBC->GetPartnerPositionIJK().i, bShown ? qint64(nFace == 0 ? 1 : 33) : pBC->GetPositionIJK().i);
        QCOMPARE(!Partner(pBC)->IsForceInvisible(), bShown);
    }

    // The rows cover paired and unpaired families on different faces, and zones of size 0, where
    // there is no opposite plane to compute from the dimensions.
    void newConditionAsPlaced_data()
    {
        QTest::addColumn<IVector3D>("nDimensions");
        QTest::addColumn<int>("nFace");
        QTest::addColumn<int>("nFamily");
        QTest::newRow("periodic on Imin") << IVector3D(33, 9, 5) << 0 << 4;
        QTest::newRow("omesh on Kmax") << IVector3D(33, 9, 5) << 5 << 5;
        QTest::newRow("wall on Jmax") << IVector3D(33, 9, 5) << 3 << 0;
        QTest::newRow("periodic, zone without dimensions") << IVector3D(0, 0, 0) << 0 << 4;
        QTest::newRow("wall, zone without dimensions") << IVector3D(0, 0, 0) << 1 << 0;
    }

    // A condition made over its whole face stands where the range setters
    // would put it and its partner: setting its range again moves nothing.
    void newConditionAsPlaced()
    {
        QFETCH(IVector3D, nDimensions);
        QFETCH(int, nFace);
        QFETCH(int, nFamily);
        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(nDimensions);
        const qint64 nBC = pZone->AddBC(nFace, nFamily, true);
        CKovraBCSelectable* pBC = BCOf(pZone, CKovraZoneWorld::FirstView, nBC);
        QVERIFY(pBC && Partner(pBC));
        auto* pPartner = dynamic_cast<CSurfaceDrawable*>(Partner(pBC));
        QVERIFY(pPartner);
        // Reads the whole placement afresh at each call: the partner position, both ends of the
        // range, the partner's first surface point, its size and its hidden flag. One comparison
        // of two such lists then covers 14 values, and a failure names the index that differs.
        const auto fnPlace = [&] {
            return QVector<qint64>{pBC->GetPartnerPositionIJK().i,     pBC->GetPartnerPositionIJK().j,
                                   pBC->GetPartnerPositionIJK().k,     pBC->GetRangeMinIJK().i,
                                   pBC->GetRangeMinIJK().j,            pBC->GetRangeMinIJK().k,
                                   pBC->GetRangeMaxIJK().i,            pBC->GetRangeMaxIJK().j,
                                   pBC->GetRangeMaxIJK().k,            pPartner->SurfaceIJK(0, 0).i,
                                   pPartner->SurfaceIJK(0, 0).j,       pPartner->SurfaceIJK(0, 0).k,
                                   qint64(pPartner->GetSurfaceSize()), qint64(pPartner->IsForceInvisible())};
        };
        const QVector<qint64> qMade = fnPlace();
        // The lower end is set twice, so it is applied once against the old upper end and once
        // against the new one. The values come from the zone's own record, so no step may move
        // anything.
        pBC->SetRangeMinIJK(pZone->GetBCIJKMin(nBC));
        pBC->SetRangeMaxIJK(pZone->GetBCIJKMax(nBC));
        pBC->SetRangeMinIJK(pZone->GetBCIJKMin(nBC));
        QCOMPARE(fnPlace(), qMade);
    }

    // The column text names a direction's range just where it is narrower than the zone, which is
    // 40 x 50 x 20 here. The constant direction of the face is not named.
    void texts_data()
    {
        QTest::addColumn<int>("nFace");
        QTest::addColumn<int>("nFamily");
        QTest::addColumn<IVector3D>("nLower");
        QTest::addColumn<IVector3D>("nUpper");
        QTest::addColumn<QString>("sStatusStart");
        QTest::addColumn<QString>("sColumn");
        QTest::newRow("wall whole face") << 0 << 0 << IVector3D(1, 1, 1) << IVector3D(1, 50, 20)
                                         << "Boundary Wall [Face Imin [" << "Wall @ Imin  ";
        QTest::newRow("farfield part of Kmax") << 5 << 1 << IVector3D(5, 1, 20) << IVector3D(40, 50, 20)
                                               << "Boundary Farfield [Face Kmax [" << "Farfield @ Kmax I = 5,40 ";
        QTest::newRow("none") << 2 << 8 << IVector3D(1, 1, 1) << IVector3D(40, 1, 20) << "Boundary None [Face Jmin ["
                              << "None @ Jmin  ";
        // A family without a name leaves an empty word, so the spaces on both sides of it stay in
        // the text.
        QTest::newRow("family outside the table") << 2 << 9 << IVector3D(1, 1, 1) << IVector3D(40, 1, 20)
                                                  << "Boundary  [Face Jmin [" << " @ Jmin  ";
        // Face 3 is Jmax, but a periodic condition joins both J faces, so its texts say Jdim. K
        // starts at 3 instead of 1 and is therefore named.
        QTest::newRow("periodic names the direction") << 3 << 4 << IVector3D(1, 50, 3) << IVector3D(40, 50, 20)
                                                      << "Boundary Periodic [Jdim]" << "Periodic @ Jdim K = 3,20 ";
    }

    void texts()
    {
        QFETCH(int, nFace);
        QFETCH(int, nFamily);
        QFETCH(IVector3D, nLower);
        QFETCH(IVector3D, nUpper);
        QFETCH(QString, sStatusStart);
        QFETCH(QString, sColumn);
        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(IVector3D(40, 50, 20));
        // Family 9 is not given to the zone: the condition is made with 8, and 9 is then set on
        // the selectable itself.
        const qint64 nBC = pZone->AddBC(nFace, nFamily == 9 ? 8 : nFamily, true);
        CKovraBCSelectable* pBC = BCOf(pZone, CKovraZoneWorld::FirstView, nBC);
        QVERIFY(pBC);
        if (nFamily == 9)
            pBC->SetBCType(9);
        // Set after the family, so the texts below are read with both changes in place.
        pZone->SetBCRange(nBC, nLower, nUpper);
        // Only the start of the status text is fixed by the table; on failure the message shows
        // the full text found.
        QVERIFY2(pBC->GetStatusbarString().startsWith(sStatusStart), qPrintable(pBC->GetStatusbarString()));
        // Compared in full, trailing spaces included.
        QCOMPARE(pBC->GetColumnText(1), sColumn);
        QCOMPARE(pBC->GetColumnText(2), QString(" "));
    }

    // Two conditions alike in zone, face and family are used, so whatever tells them apart must
    // come from their own index.
    void orderDataAndClone()
    {
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(10, 8, 6));
        const qint64 nFirst = pZone->AddBC(0, 2, true);
        const qint64 nSecond = pZone->AddBC(0, 2, true);
        CKovraBCSelectable* pFirst = BCOf(pZone, CKovraZoneWorld::FirstView, nFirst);
        CKovraBCSelectable* pSecond = BCOf(pZone, CKovraZoneWorld::FirstView, nSecond);
        QVERIFY(pFirst && pSecond);
        // The default order puts the family before the zone: family 2 in a zone with id 7 gives
        // 20007. Setting an order replaces this value.
        QCOMPARE(pFirst->GetItemOrder(), 2 * 10000 + pZone->GetId());
        pFirst->SetItemOrder(3);
        QCOMPARE(pFirst->GetItemOrder(), qint64(3));

        // Item data must identify one condition: equal bytes for two would let one item stand for
        // the other.
        QVERIFY(pFirst->EncodeItemData() != pSecond->EncodeItemData());
        QVERIFY(pFirst->MatchesItemData(pFirst->EncodeItemData()));
        QVERIFY(!pFirst->MatchesItemData(pSecond->EncodeItemData()));
        // Short and foreign bytes match nothing.
        QVERIFY(!pFirst->MatchesItemData(pFirst->EncodeItemData().left(6)));
        // The length is given explicitly, so exactly four bytes are passed.
        QVERIFY(!pFirst->MatchesItemData(QByteArray("\xff\xff\xff\xff", 4)));

        // Range and display type are changed first, so the checks on the clone can tell copied
        // values from those of a newly made condition.
        pZone->SetBCRange(nFirst, IVector3D(1, 2, 3), IVector3D(1, 7, 5));
        pFirst->SetDisplayType(1, false);
        auto* pClone = static_cast<CKovraBCSelectable*>(pFirst->Clone(CKovraZoneWorld::SecondView, pZone->GetId()));
        QCOMPARE(pClone->GetViewId(), CKovraZoneWorld::SecondView);
        QCOMPARE(pClone->GetRangeMinIJK(), IVector3D(1, 2, 3));
        QCOMPARE(pClone->GetRangeMaxIJK(), IVector3D(1, 7, 5));
        QCOMPARE(pClone->GetDisplayType(), 1);
        QCOMPARE(pClone->GetBCIndex(), nFirst);
        // The test asked for this clone itself, so it also takes it out of the registry when done.
        CSelectableManager::Instance()->UnregisterSelectable(pClone, true);
    }

    // nAction selects a case of the switch in the test, with 0 doing nothing. bMade says whether
    // that action alone has to bring the partner into being.
    void partnerPutOff_data()
    {
        QTest::addColumn<int>("nFamily");
        QTest::addColumn<int>("nAction");
        QTest::addColumn<bool>("bMade");
        QTest::newRow("wall, nothing read") << 0 << 0 << false;
        QTest::newRow("farfield, same family again") << 1 << 1 << false;
        QTest::newRow("wall, sound range") << 0 << 2 << false;
        QTest::newRow("farfield, turned periodic") << 1 << 3 << true;
        QTest::newRow("wall, turned omesh") << 0 << 4 << true;
        QTest::newRow("farfield, state saved") << 1 << 5 << false;
        QTest::newRow("wall, state saved and read back") << 0 << 9 << false;
        QTest::newRow("farfield, another state read") << 1 << 10 << true;
        QTest::newRow("wall, placed on its own face again") << 0 << 11 << false;
        QTest::newRow("wall, display type set") << 0 << 6 << true;
        // The zone is 9 x 7 x 5 and this range runs to J = 12, unlike the sound range of action 2,
        // which ends at 6.
        QTest::newRow("farfield, range beyond the zone") << 1 << 7 << true;
        // A real change of face makes the partner, whereas placing the wall on the face it already
        // has, one case above action 10, does not.
        QTest::newRow("wall, moved to another face") << 0 << 8 << true;
    }

    // A partner that is never drawn is made only when something needs it,
    // then with the id, the place in the registry's lists and the state it
    // has when made with the condition (a second condition, made at once by
    // reading its drawables, and given the same changes).
    void partnerPutOff()
    {
        QFETCH(int, nFamily);
        QFETCH(int, nAction);
        QFETCH(bool, bMade);
        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(IVector3D(9, 7, 5));
        // The first condition of a family is made with its partner (what a
        // fresh one answers is taken from it).
        pZone->AddBC(2, nFamily, true);
        const qint64 nLazy = pZone->AddBC(0, nFamily, true);
        // Same face and family as the condition before, but with false its selectable is left for
        // UpdateBCSelectables() below, so the ids of the first can be read before the second takes
        // any.
        const qint64 nAtOnce = pZone->AddBC(0, nFamily, false);
        const qint64 nView = CKovraZoneWorld::FirstView;
        auto* pLazy = BCOf(pZone, nView, nLazy);
        QVERIFY(pLazy);
        // Must be GetOwnDrawables(): asking for Drawables() here would make the partner and end
        // the state under test.
        QCOMPARE(pLazy->GetOwnDrawables().size(), 1);
        const qint64 nFaceId = pLazy->GetOwnDrawables().first()->GetId();
        // The next drawable made takes the id after the partner's.
        pZone->UpdateBCSelectables(nView, nAtOnce);
        auto* pAtOnce = BCOf(pZone, nView, nAtOnce);
        QVERIFY(pAtOnce);
        // A put-off partner still holds its id. If the first face has id 20, 21 is reserved for
        // its partner and the second condition's face gets 22.
        QCOMPARE(pAtOnce->GetOwnDrawables().first()->GetId(), nFaceId + 2);
        QVERIFY(Partner(pAtOnce));
        // Applies the chosen action to one condition, and is called once for each of the two. A
        // QVERIFY that fails in here leaves just the lambda, so the test runs on, though the
        // failure is recorded.
        const auto fnAct = [&](qint64 nBC, CKovraBCSelectable* p) {
            switch (nAction) {
            case 1: pZone->SetBCType(nBC, nFamily); break;
            case 2: pZone->SetBCRange(nBC, IVector3D(1, 2, 2), IVector3D(1, 6, 4)); break;
            case 3: pZone->SetBCType(nBC, 4); break;
            case 4: pZone->SetBCType(nBC, 5); break;
            case 5: p->SaveDrawableStates(); break;
            case 6: p->SetDisplayType(1, false); break;
            case 7: pZone->SetBCRange(nBC, IVector3D(1, 2, 2), IVector3D(1, 12, 4)); break;
            case 8: pZone->SetBCFace(nBC, 3); break;
            // The state read back is the condition's own, which a put-off partner would have
            // anyway, so it need not be made.
            case 9: QVERIFY(p->LoadDrawableStates(p->SaveDrawableStates(), 1.7)); break;
            case 10: {
                // The states of a condition whose partner shows another colour.
                auto* pOther = BCOf(pZone, nView, pZone->AddBC(1, nFamily, true));
                // The red colour makes this partner's state differ from a fresh one, so reading it
                // has to make the partner to hold it.
                pOther->SetShadeColor(Qt::red, false);
                QVERIFY(p->LoadDrawableStates(pOther->SaveDrawableStates(), 1.7));
                break;
            }
            // Both conditions were made on face 0, so this places them where they already stand.
            case 11: pZone->SetBCFace(nBC, 0); break;
            default: break;
            }
        };
        // The put-off condition goes first. Each then receives the same change, so any difference
        // found below comes from when the partner was made.
        fnAct(nLazy, pLazy);
        fnAct(nAtOnce, pAtOnce);
        QCOMPARE(pLazy->GetOwnDrawables().size(), bMade ? 2 : 1);
        // What is saved is the same, made or put off.
        QCOMPARE(pLazy->SaveDrawableStates(), pAtOnce->SaveDrawableStates());
        // Counted again, because saving has to describe a put-off partner without making it.
        QCOMPARE(pLazy->GetOwnDrawables().size(), bMade ? 2 : 1);
        // From here on the partner exists in each row, so nothing about the put-off state can be
        // checked below this line.
        IDrawable* pPartner = Partner(pLazy);
        QVERIFY(pPartner);
        // Made late, it still gets the id that was reserved for it right after the face's.
        QCOMPARE(pPartner->GetId(), nFaceId + 1);
        const QVector<IDrawable*>& qListed = CDrawableManager::Instance()->GetDrawables(nView, qWorld.m_nSimulation);
        const int nAt = qListed.indexOf(pLazy->GetOwnDrawables().first());
        QVERIFY(nAt >= 0 && nAt + 1 < qListed.size());
        // The second condition's drawables were registered in the meantime, yet the partner must
        // stand directly behind its own face and not at the end of the list.
        QCOMPARE(qListed.at(nAt + 1), pPartner);
        // The two partners necessarily differ in id, so that is blanked before their states are
        // compared.
        QCOMPARE(StateWithoutId(pPartner), StateWithoutId(Partner(pAtOnce)));
        auto* pSurface = dynamic_cast<CSurfaceDrawable*>(pPartner);
        auto* pReference = dynamic_cast<CSurfaceDrawable*>(Partner(pAtOnce));
        QVERIFY(pSurface && pReference);
        // The placement is also compared value by value, so a difference shows up by name and not
        // just as unequal bytes.
        QCOMPARE(pSurface->GetDirection(), pReference->GetDirection());
        QCOMPARE(pSurface->GetPlaneIndex(), pReference->GetPlaneIndex());
        QCOMPARE(pSurface->GetRangeMin(), pReference->GetRangeMin());
        QCOMPARE(pSurface->GetRangeMax(), pReference->GetRangeMax());
        QCOMPARE(pSurface->IsForceInvisible(), pReference->IsForceInvisible());
    }

    // Conditions alike in zones of one size share one placement record,
    // which holds their partners' line thickness and flags too: one given
    // another range while its partner is put off places its own partner
    // alone.
    void partnerPlacedAlone()
    {
        CKovraZoneWorld qWorld(false);
        const qint64 nView = CKovraZoneWorld::FirstView;
        CZone* pZones[2] = {qWorld.AddZone(IVector3D(9, 7, 5)), qWorld.AddZone(IVector3D(9, 7, 5))};
        qint64 nBC[2];
        for (CZone* pZone : pZones) {
            // As in the test above, a first wall on another face comes before, so that the wall on
            // face 0 is the one with its partner put off.
            pZone->AddBC(2, 0, true);
            // The comparison serves as the index: false is 0 for the first zone, true is 1 for the
            // second.
            nBC[pZone == pZones[1]] = pZone->AddBC(0, 0, true);
        }
        // Equal indexes confirm that both zones went through the same steps and hold matching
        // conditions.
        QCOMPARE(nBC[0], nBC[1]);
        // A third wall in the second zone serves as the reference; its range is never changed.
        const qint64 nRef = pZones[1]->AddBC(0, 0, false);
        pZones[1]->UpdateBCSelectables(nView, nRef);
        CKovraBCSelectable* pMoved = BCOf(pZones[0], nView, nBC[0]);
        CKovraBCSelectable* pKept = BCOf(pZones[1], nView, nBC[1]);
        QVERIFY(pMoved && pKept);
        QCOMPARE(pMoved->GetOwnDrawables().size(), 1);
        QCOMPARE(pKept->GetOwnDrawables().size(), 1);
        // J 2 to 6 and K 2 to 4 lie inside the 9 x 7 x 5 zone, so the partner stays put off and
        // the new range has to be remembered for it.
        pZones[0]->SetBCRange(nBC[0], IVector3D(1, 2, 2), IVector3D(1, 6, 4));
        QCOMPARE(pMoved->GetOwnDrawables().size(), 1);
        // The partners are made here, after the range change and the moved one first. Had the
        // change gone into the shared record, the kept partner would now show 2 to 6 as well.
        const auto* pMovedPartner = dynamic_cast<const CSurfaceDrawable*>(Partner(pMoved));
        const auto* pKeptPartner = dynamic_cast<const CSurfaceDrawable*>(Partner(pKept));
        const auto* pReference = dynamic_cast<const CSurfaceDrawable*>(Partner(BCOf(pZones[1], nView, nRef)));
        QVERIFY(pMovedPartner && pKeptPartner && pReference);
        QCOMPARE(pMovedPartner->GetRangeMin(), IVector3D(1, 2, 2));
        QCOMPARE(pMovedPartner->GetRangeMax(), IVector3D(1, 6, 4));
        QCOMPARE(pKeptPartner->GetRangeMin(), pReference->GetRangeMin());
        QCOMPARE(pKeptPartner->GetRangeMax(), pReference->GetRangeMax());
        QCOMPARE(pKeptPartner->GetPlaneIndex(), pReference->GetPlaneIndex());
        QCOMPARE(StateWithoutId(pKeptPartner), StateWithoutId(pReference));
        QCOMPARE(pKeptPartner->GetLineThickness(), pReference->GetLineThickness());
        // Another range does not affect how the partner is displayed, so this must still agree
        // with the reference.
        QCOMPARE(pMovedPartner->GetDisplayType(), pReference->GetDisplayType());
    }

    // Without its zone a condition has a zero-sized partner, empty range
    // texts, and a paired family puts the partner on plane 1.
    void zoneGone()
    {
        CKovraZoneWorld qWorld(false);
        // Built directly and not through AddBC, with a zone id that this world never handed out.
        // Face 1 and family 0 give the "Wall @ Imax" expected below.
        auto* pBC = new CKovraBCSelectable(CZone::BCMask, qWorld.m_nSimulation, CKovraZoneWorld::FirstView, 4242, 1, 0,
                                           3, true);
        auto* pPartner = dynamic_cast<CSurfaceDrawable*>(Partner(pBC));
        QVERIFY(pPartner);
        // With no zone to take dimensions from, the range stays at zero.
        QCOMPARE(pPartner->GetRangeMax(), IVector3D(0, 0, 0));
        QVERIFY(pPartner->IsForceInvisible());
        QCOMPARE(pBC->GetColumnText(1), QString("Wall @ Imax  "));
        QCOMPARE(pBC->GetColumnText(0), QString(" "));
        // Omesh is a paired family, so the partner becomes visible and the texts change from Imax
        // to Idim even without the zone.
        pBC->SetBCType(5);
        QVERIFY(!pPartner->IsForceInvisible());
        QCOMPARE(pBC->GetColumnText(1), QString("Omesh @ Idim  "));
        QCOMPARE(pBC->GetStatusbarString(), QString("Boundary Omesh [Idim]"));
        // An opposite plane taken from missing dimensions would be 0, but indexes start at 1.
        QVERIFY(pPartner->GetPlaneIndex().i >= 1);
        // No zone holds this condition, so the test removes it itself, after the last use of
        // pPartner.
        CSelectableManager::Instance()->UnregisterSelectable(pBC, true);
    }
};

QTEST_MAIN(TestKovraBCSelectable)
#include "tst_kovrabcselectable.moc"
