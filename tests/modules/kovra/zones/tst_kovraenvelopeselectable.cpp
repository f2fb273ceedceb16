// The chimera-envelope selectable of Kovra zones: its six face drawables
// following the corners (one component or a whole corner, also a box that
// moves past its old upper corner), the status-bar and column texts, the
// item order, the clone for another view and a zone that is gone.
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/zones/zone.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "support/kovrazoneworld.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(IVector3D)

namespace {

CKovraEnvelopeSelectable* EnvelopeOf(const CZone* pZone, qint64 nView, qint64 nId)
{
    const QList<ISelectable*> q = pZone->GetEnvelopeSelectables(nView, nId);
    return q.size() == 1 ? dynamic_cast<CKovraEnvelopeSelectable*>(q.first()) : nullptr;
}

// Each face drawable lies on its corner's plane and spans the box.
void VerifyBox(const CKovraEnvelopeSelectable* p, const IVector3D& nLo, const IVector3D& nHi)
{
    for (int nFace = 0; nFace < 6; ++nFace) {
        const CSurfaceDrawable* pFace = p->GetFaceDrawable(nFace);
        QVERIFY(pFace);
        const int d = nFace / 2;
        QCOMPARE(pFace->GetDirection(), d);
        QCOMPARE(pFace->GetPlaneIndex()[d], nFace % 2 == 0 ? nLo[d] : nHi[d]);
        QCOMPARE(pFace->GetRangeMin(), nLo);
        QCOMPARE(pFace->GetRangeMax(), nHi);
    }
}

} // namespace

class TestKovraEnvelopeSelectable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void corners_data()
    {
        QTest::addColumn<IVector3D>("nNewLo");
        QTest::addColumn<IVector3D>("nNewHi");
        QTest::addColumn<IVector3D>("nLo");
        QTest::addColumn<IVector3D>("nHi");
        QTest::newRow("lower I from 1 to 5") << IVector3D(5, 1, 1) << IVector3D(10, 20, 30) << IVector3D(5, 1, 1)
                                             << IVector3D(10, 20, 30);
        QTest::newRow("upper K down to 12") << IVector3D(1, 1, 1) << IVector3D(10, 20, 12) << IVector3D(1, 1, 1)
                                            << IVector3D(10, 20, 12);
        QTest::newRow("box moves past its upper corner")
            << IVector3D(15, 4, 1) << IVector3D(25, 20, 30) << IVector3D(15, 4, 1) << IVector3D(25, 20, 30);
    }

    // A change of the zone's envelope keys reaches the face drawables in
    // every view; setting the stored corners again changes nothing.
    void corners()
    {
        QFETCH(IVector3D, nNewLo);
        QFETCH(IVector3D, nNewHi);
        QFETCH(IVector3D, nLo);
        QFETCH(IVector3D, nHi);
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(40, 20, 30));
        const qint64 nId = pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(10, 20, 30), true);
        CKovraEnvelopeSelectable* p = EnvelopeOf(pZone, CKovraZoneWorld::FirstView, nId);
        QVERIFY(p);
        QCOMPARE(p->GetOwnDrawables().size(), 6);
        // The list holds the lower faces, then the upper ones.
        QCOMPARE(p->GetOwnDrawables().at(1), static_cast<IDrawable*>(p->GetFaceDrawable(2)));
        QCOMPARE(p->GetOwnDrawables().at(3), static_cast<IDrawable*>(p->GetFaceDrawable(1)));
        VerifyBox(p, IVector3D(1, 1, 1), IVector3D(10, 20, 30));

        pZone->SetEnvelopeRange(nId, nNewLo, nNewHi);
        QCOMPARE(p->GetIJKMin(), nNewLo);
        QCOMPARE(p->GetIJKMax(), nNewHi);
        VerifyBox(p, nLo, nHi);
        VerifyBox(EnvelopeOf(pZone, CKovraZoneWorld::SecondView, nId), nLo, nHi);

        QSignalSpy qUpdates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
        p->SetIJKMin(nNewLo);
        p->SetIJKMax(nNewHi);
        p->SetIJKMinComponent(0, nNewLo.i);
        QCOMPARE(qUpdates.count(), 0);
        p->SetIJKMinComponent(1, nNewLo.j + 1);
        QCOMPARE(qUpdates.count(), 1);
        QCOMPARE(p->GetFaceDrawable(2)->GetPlaneIndex().j, nNewLo.j + 1);
        QCOMPARE(p->GetFaceDrawable(0)->GetRangeMin().j, nNewLo.j + 1);
        // An axis outside I, J, K is ignored.
        p->SetIJKMaxComponent(3, 7);
        QCOMPARE(p->GetIJKMax(), nNewHi);
    }

    void textsOrderAndClone()
    {
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(10, 20, 30));
        pZone->SetText(0, "Wing");
        pZone->AddEnvelope(IVector3D(2, 2, 2), IVector3D(3, 3, 3), false);
        const qint64 nId = pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(10, 20, 30), true);
        CKovraEnvelopeSelectable* p = EnvelopeOf(pZone, CKovraZoneWorld::FirstView, nId);
        QVERIFY(p);
        QCOMPARE(p->GetMask(), CZone::EnvelopeMask);
        QCOMPARE(p->GetEnvelopeIndex(), nId);
        QCOMPARE(p->GetUnifyType(), qint64(0));

        SelectableServices().m_fnItemTypeName = [](qint64, qint64 nType) {
            return nType == 0 ? QString("Zone") : QString();
        };
        QCOMPARE(p->GetStatusbarString(), QString("Envelope (1 , 1 , 1) - (10 , 20 , 30) [Zone: Wing]"));
        SelectableServices().m_fnItemTypeName = nullptr;
        QCOMPARE(p->GetColumnText(0), QString("Wing"));
        QCOMPARE(p->GetColumnText(1), QString("(1,1,1)-(10,20,30)"));
        QCOMPARE(p->GetColumnText(2), QString(" "));

        QCOMPARE(p->GetItemOrder(), nId * 10000 + pZone->GetId());
        p->SetItemOrder(4);
        QCOMPARE(p->GetItemOrder(), qint64(4));

        // The clone takes the stored corners and the drawable states, and
        // is registered under its own view.
        pZone->SetEnvelopeRange(nId, IVector3D(2, 3, 4), IVector3D(9, 19, 29));
        p->SetDisplayType(1, false);
        const qint64 nThird = 7;
        auto* pClone = dynamic_cast<CKovraEnvelopeSelectable*>(p->Clone(nThird, pZone->GetId()));
        QVERIFY(pClone);
        QCOMPARE(pClone->GetViewId(), nThird);
        QCOMPARE(pClone->GetEnvelopeIndex(), nId);
        QCOMPARE(pClone->GetDisplayType(), 1);
        VerifyBox(pClone, IVector3D(2, 3, 4), IVector3D(9, 19, 29));
        QVERIFY(CSelectableManager::Instance()
                    ->GetSelectablesOfItem(nThird, qWorld.m_nSimulation, pZone->GetId(), CZone::EnvelopeMask)
                    .contains(pClone));
        CSelectableManager::Instance()->UnregisterSelectable(pClone, true);
    }

    // Without its zone the texts fall back and the drawables keep to
    // limits they can check: no upper limit is taken at all.
    void zoneGone()
    {
        CKovraZoneWorld qWorld(false);
        auto* p = new CKovraEnvelopeSelectable(CZone::EnvelopeMask, qWorld.m_nSimulation, CKovraZoneWorld::FirstView,
                                               4242, IVector3D(1, 1, 1), IVector3D(3, 3, 3), 2, true);
        QCOMPARE(p->GetColumnText(0), QString(" "));
        QCOMPARE(p->GetStatusbarString(), QString("Envelope (1 , 1 , 1) - (3 , 3 , 3) []"));
        p->SetIJKMax(IVector3D(5, 5, 5));
        QCOMPARE(p->GetIJKMax(), IVector3D(5, 5, 5));
        QCOMPARE(p->GetFaceDrawable(0)->GetRangeMax(), IVector3D(3, 3, 3));
        QCOMPARE(p->GetColumnText(1), QString("(1,1,1)-(5,5,5)"));
        CSelectableManager::Instance()->UnregisterSelectable(p, true);
    }
};

QTEST_MAIN(TestKovraEnvelopeSelectable)
#include "tst_kovraenvelopeselectable.moc"
