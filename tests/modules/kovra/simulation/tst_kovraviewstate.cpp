// The view-state bytes of a Kovra simulation: their layout as written (the
// display-keeping items, then planes, streamlines, iso-surfaces and extreme
// points), a write read back into a changed view, the derived selectables
// reused, made and removed, plane values clamped into their range, item
// states left alone when equal, and bytes that are cut short or hold absurd
// counts.
#include "analysis/planeintersector.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zonestate.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "support/kovrazoneworld.h"

#include <QDataStream>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

constexpr qint64 KovraViewA = CKovraZoneWorld::FirstView;
constexpr qint64 KovraViewB = CKovraZoneWorld::SecondView;

// An item that records the view states it is handed.
class CStateRecordingItem : public CItem
{
public:
    explicit CStateRecordingItem(const QString& sName)
    {
        SetType(8);
        SetText(0, sName);
    }
    QByteArray GetViewState(qint64) const override { return m_qBytes; }
    bool SetViewState(qint64 nViewId, const QByteArray& qState) override
    {
        m_qCalls << QString("%1 %2").arg(nViewId).arg(QString::fromLatin1(qState));
        return true;
    }
    QByteArray m_qBytes = "current";
    QStringList m_qCalls;
};

// View-state bytes written by hand, in the Kovra layout.
struct SKovraBytes
{
    struct SPlane
    {
        DVector3D dNormal;
        double dValue;
        QPointF qRange;
    };
    QVector<QPair<QByteArray, QByteArray>> qItems;
    QVector<SPlane> qPlanes;
    int nStreamlines = 0;
    QVector<QVector<QByteArray>> qIsoKeys;
    int nExtremePoints = 0;

    QByteArray Write() const
    {
        QByteArray q;
        QDataStream s(&q, QIODevice::WriteOnly);
        s << qint64(qItems.size());
        for (const auto& i : qItems)
            s << i.first << i.second;
        s << qint64(qPlanes.size());
        for (const SPlane& p : qPlanes)
            s << p.dNormal.x << p.dNormal.y << p.dNormal.z << p.dValue << p.qRange << QByteArray();
        s << qint64(nStreamlines);
        for (int n = 0; n < nStreamlines; ++n)
            s << QByteArray();
        s << qint64(qIsoKeys.size());
        for (const QVector<QByteArray>& k : qIsoKeys) {
            s << qint32(k.size());
            for (const QByteArray& b : k)
                s << b;
            s << QByteArray();
        }
        s << qint64(nExtremePoints);
        for (int n = 0; n < nExtremePoints; ++n)
            s << QByteArray();
        return q;
    }
};

// A Kovra simulation in two views with two zones, one phantom, forcing,
// vertex and body each.
struct SKovraViewScene
{
    SKovraViewScene()
    {
        pZoneA = w.AddZone(IVector3D(3, 3, 3));
        pZoneA->SetText(0, "Zone A");
        pBody = w.AddItem(1);
        pBody->SetText(0, "Body");
        pVertex = w.AddItem(8);
        pVertex->SetText(0, "Vertex");
        pForcing = w.AddItem(5);
        pForcing->SetText(0, "Forcing");
        pPhantom = w.AddItem(3);
        pPhantom->SetText(0, "Phantom");
        pZoneB = w.AddZone(IVector3D(4, 3, 2));
        pZoneB->SetText(0, "Zone B");
    }
    CKovraSimulation* Simulation() const { return w.m_pSimulation; }
    template <class T>
    QList<T*> Kind(qint64 nMask, qint64 nView = KovraViewA) const
    {
        QList<T*> q;
        for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesByMask(nView, w.m_nSimulation, nMask))
            if (T* t = dynamic_cast<T*>(p))
                q << t;
        return q;
    }
    template <class T>
    T* Find(qint64 nId, qint64 nView = KovraViewA) const
    {
        return dynamic_cast<T*>(CSelectableManager::Instance()->GetSelectable(nView, w.m_nSimulation, nId));
    }
    CCoordinateSurfaceSelectable* Cut(const DVector3D& dNormal, double dValue, const QPointF& qRange)
    {
        auto* p = Find<CCoordinateSurfaceSelectable>(Simulation()->CreateCoordinateSurface(KovraViewA, false));
        p->GetPlaneIntersector()->SetPlane(dNormal, dValue);
        p->GetPlaneIntersector()->SetStoredRange(qRange);
        return p;
    }
    // Normal x, y, z, value, range of every coordinate surface of view A.
    QVector<QVector<double>> Planes() const
    {
        QVector<QVector<double>> q;
        for (auto* p : Kind<CCoordinateSurfaceSelectable>(2)) {
            const CPlaneIntersector* i = p->GetPlaneIntersector();
            q.append({i->GetNormal().x, i->GetNormal().y, i->GetNormal().z, i->GetValue(), i->GetStoredRange().x(),
                      i->GetStoredRange().y()});
        }
        return q;
    }
    int Count(qint64 nMask, qint64 nView = KovraViewA) const
    {
        return CSelectableManager::Instance()->GetSelectablesByMask(nView, w.m_nSimulation, nMask).size();
    }

    CKovraZoneWorld w;
    CZone* pZoneA = nullptr;
    CZone* pZoneB = nullptr;
    CKovraItem* pBody = nullptr;
    CKovraItem* pVertex = nullptr;
    CKovraItem* pForcing = nullptr;
    CKovraItem* pPhantom = nullptr;
};

QByteArray ReadArray(QDataStream& s)
{
    QByteArray q;
    s >> q;
    return q;
}

} // namespace

class TestKovraViewState : public QObject
{
    Q_OBJECT

private slots:
    // The items in kind order (zones, phantoms, forcings, vertices; no body),
    // then the planes at single precision, the streamlines right after them,
    // the iso-surfaces with their subjects' keys and the extreme points.
    void layoutAsWritten()
    {
        SKovraViewScene s;
        s.Cut(DVector3D(0.1, 0, 1), 0.25, QPointF(-1, 2));
        s.Simulation()->CreateStreamline(KovraViewA, false);
        s.Simulation()->CreateStreamline(KovraViewA, false);
        auto* pIso = s.Find<CISOSurfaceSelectable>(s.Simulation()->CreateIsoSurface(KovraViewA, false));
        pIso->UpdateSubjects({s.pZoneB->GetId(), s.pZoneA->GetId()});
        s.Simulation()->CreateExtremePoint(KovraViewA, false);

        const QByteArray qBytes = s.Simulation()->SaveViewState(KovraViewA);
        QDataStream d(qBytes);
        qint64 nCount = 0;
        d >> nCount;
        QCOMPARE(nCount, qint64(5));
        QVector<QByteArray> qKeys;
        for (int n = 0; n < 5; ++n) {
            qKeys << ReadArray(d);
            ReadArray(d);
        }
        QCOMPARE(qKeys, (QVector<QByteArray>{s.pZoneA->GetKey(), s.pZoneB->GetKey(), s.pPhantom->GetKey(),
                                             s.pForcing->GetKey(), s.pVertex->GetKey()}));
        d >> nCount;
        QCOMPARE(nCount, qint64(1));
        double x, y, z, dValue;
        QPointF qRange;
        d >> x >> y >> z >> dValue >> qRange;
        QCOMPARE(x, double(0.1f));
        QCOMPARE(QVector<double>({y, z, dValue}), QVector<double>({0, 1, 0.25}));
        QCOMPARE(qRange, QPointF(-1, 2));
        ReadArray(d);
        d >> nCount;
        QCOMPARE(nCount, qint64(2));
        ReadArray(d);
        ReadArray(d);
        d >> nCount;
        QCOMPARE(nCount, qint64(1));
        qint32 nKeys = 0;
        d >> nKeys;
        QCOMPARE(nKeys, 2);
        QCOMPARE(ReadArray(d), s.pZoneB->GetKey());
        QCOMPARE(ReadArray(d), s.pZoneA->GetKey());
        ReadArray(d);
        d >> nCount;
        QCOMPARE(nCount, qint64(1));
        ReadArray(d);
        QVERIFY(d.atEnd());
        QCOMPARE(d.status(), QDataStream::Ok);

        // Without a view the stored display state answers.
        s.Simulation()->SetDisplayState("stored");
        QCOMPARE(s.Simulation()->SaveViewState(-1), QByteArray("stored"));
    }

    // Bytes read back into the view they came from after it changed (a plane
    // moved, other subjects, one more of three kinds) give the same bytes
    // again.
    void writeThenRead()
    {
        SKovraViewScene s;
        CCoordinateSurfaceSelectable* pCut = s.Cut(DVector3D(1, 0, 0), 0.5, QPointF(0, 1));
        s.Cut(DVector3D(0, 0, 1), -0.5, QPointF(-1, 0));
        s.Simulation()->CreateStreamline(KovraViewA, false);
        auto* pIso = s.Find<CISOSurfaceSelectable>(s.Simulation()->CreateIsoSurface(KovraViewA, false));
        pIso->UpdateSubjects({s.pZoneA->GetId()});
        s.Simulation()->CreateExtremePoint(KovraViewA, false);
        const QByteArray qBytes = s.Simulation()->SaveViewState(KovraViewA);

        pCut->GetPlaneIntersector()->SetPlane(DVector3D(0, 1, 0), 0.75);
        s.Cut(DVector3D(0, 1, 0), 0.1, QPointF(0, 1));
        s.Simulation()->CreateStreamline(KovraViewA, false);
        pIso->UpdateSubjects({s.pZoneB->GetId()});
        s.Simulation()->CreateExtremePoint(KovraViewA, false);
        QVERIFY(s.Simulation()->SaveViewState(KovraViewA) != qBytes);

        QVERIFY(s.Simulation()->RestoreViewState(qBytes, KovraViewA, 1.0));
        QCOMPARE(s.Simulation()->SaveViewState(KovraViewA), qBytes);
        QCOMPARE(s.Count(2), 2);
        QCOMPARE(s.Count(0x80000), 1);
        QCOMPARE(s.Count(8192), 1);
        QCOMPARE(s.Kind<CISOSurfaceSelectable>(4).value(0), pIso);
        QCOMPARE(pIso->GetSubjectItemIds(), QVector<qint64>({s.pZoneA->GetId()}));
    }

    // Two coordinate surfaces: three records reuse both and make a third,
    // one record keeps the first and removes the second. A value outside its
    // range comes back clamped to the nearer bound; a range never set
    // ((0, 0)) keeps the value.
    void planesReusedMadeRemoved()
    {
        SKovraViewScene s;
        CCoordinateSurfaceSelectable* pFirst = s.Cut(DVector3D(1, 0, 0), 0.0, QPointF(0, 0));
        CCoordinateSurfaceSelectable* pSecond = s.Cut(DVector3D(1, 0, 0), 0.0, QPointF(0, 0));
        SKovraBytes b;
        b.qPlanes = {{DVector3D(0, 0, 1), 5.0, QPointF(0, 2)},
                     {DVector3D(0, 1, 0), -3.0, QPointF(-1, 1)},
                     {DVector3D(1, 0, 0), 0.5, QPointF(0, 0)}};
        QVERIFY(s.Simulation()->RestoreViewState(b.Write(), KovraViewA, 1.0));
        const auto qThree = s.Kind<CCoordinateSurfaceSelectable>(2);
        QCOMPARE(qThree.size(), 3);
        QCOMPARE(qThree[0], pFirst);
        QCOMPARE(qThree[1], pSecond);
        QCOMPARE(s.Planes(), (QVector<QVector<double>>{
                                 {0, 0, 1, 2.0, 0, 2}, {0, 1, 0, -1.0, -1, 1}, {1, 0, 0, 0.5, 0, 0}}));

        b.qPlanes = {{DVector3D(0, 1, 0), 0.25, QPointF(0, 1)}};
        QVERIFY(s.Simulation()->RestoreViewState(b.Write(), KovraViewA, 1.0));
        QCOMPARE(s.Kind<CCoordinateSurfaceSelectable>(2), QList<CCoordinateSurfaceSelectable*>({pFirst}));
        QCOMPARE(s.Planes(), (QVector<QVector<double>>{{0, 1, 0, 0.25, 0, 1}}));
    }

    // A record whose subjects are all gone makes no iso-surface, and the
    // iso-surface no record used goes; a record with one subject left
    // reuses the existing one. Streamlines and extreme points follow their
    // counts.
    void isoSurfacesAndCounts()
    {
        SKovraViewScene s;
        const QByteArray qGone = s.pZoneB->GetKey();
        auto* pIso = s.Find<CISOSurfaceSelectable>(s.Simulation()->CreateIsoSurface(KovraViewA, false));
        pIso->UpdateSubjects({s.pZoneB->GetId()});
        s.Simulation()->RemoveItem(s.pZoneB->GetId(), -1);
        s.Simulation()->CreateStreamline(KovraViewA, false);

        SKovraBytes b;
        b.qIsoKeys = {{qGone}};
        b.nStreamlines = 3;
        b.nExtremePoints = 2;
        QVERIFY(s.Simulation()->RestoreViewState(b.Write(), KovraViewA, 1.0));
        QCOMPARE(s.Count(4), 0);
        QCOMPARE(s.Count(0x80000), 3);
        QCOMPARE(s.Count(8192), 2);

        pIso = s.Find<CISOSurfaceSelectable>(s.Simulation()->CreateIsoSurface(KovraViewA, false));
        b.qIsoKeys = {{qGone}, {qGone, s.pZoneA->GetKey()}};
        b.nStreamlines = 0;
        b.nExtremePoints = 0;
        QVERIFY(s.Simulation()->RestoreViewState(b.Write(), KovraViewA, 1.0));
        QCOMPARE(s.Kind<CISOSurfaceSelectable>(4), QList<CISOSurfaceSelectable*>({pIso}));
        QCOMPARE(pIso->GetSubjectItemIds(), QVector<qint64>({s.pZoneA->GetId()}));
        QCOMPARE(s.Count(0x80000), 0);
        QCOMPARE(s.Count(8192), 0);
    }

    // An item whose state equals the stored one is left alone; an item that
    // is gone is passed over; the others get the stored bytes in the view.
    void itemStates()
    {
        CKovraZoneWorld w;
        auto* pWing = new CStateRecordingItem("Wing");
        auto* pTail = new CStateRecordingItem("Tail");
        w.m_pSimulation->AddItem(pWing);
        w.m_pSimulation->AddItem(pTail);
        SKovraBytes b;
        b.qItems = {{pWing->GetKey(), "current"}, {"no such key", "x"}, {pTail->GetKey(), "other"}};
        QVERIFY(w.m_pSimulation->RestoreViewState(b.Write(), KovraViewB, 1.7));
        QVERIFY(pWing->m_qCalls.isEmpty());
        QCOMPARE(pTail->m_qCalls, QStringList({"2 other"}));
    }

    // Empty bytes change nothing and succeed; bytes cut short or holding
    // counts that the data cannot hold (2^62, negative) fail before anything
    // changes.
    void damagedBytes()
    {
        SKovraViewScene s;
        auto* pWing = new CStateRecordingItem("Wing");
        s.w.m_pSimulation->AddItem(pWing);
        s.Cut(DVector3D(1, 0, 0), 0.5, QPointF(0, 1));
        SKovraBytes b;
        b.qItems = {{pWing->GetKey(), "new"}};
        b.qPlanes = {{DVector3D(0, 1, 0), 0.1, QPointF(0, 1)}, {DVector3D(0, 1, 0), 0.2, QPointF(0, 1)}};
        b.nStreamlines = 1;
        const QByteArray qGood = b.Write();
        const auto fnCount = [](int nAt, qint64 nCount, const QByteArray& qBase) {
            QByteArray q = qBase;
            QDataStream d(&q, QIODevice::ReadWrite);
            d.device()->seek(nAt);
            d << nCount;
            return q;
        };
        const qint64 nHuge = qint64(1) << 62;
        // The plane count follows the one item's key and state.
        const int nPlaneCountAt = 8 + 4 + pWing->GetKey().size() + 4 + 3;
        const QVector<QPair<const char*, QByteArray>> qCases{
            {"cut short", qGood.left(qGood.size() - 1)},
            {"item count 2^62", fnCount(0, nHuge, qGood)},
            {"negative item count", fnCount(0, -1, qGood)},
            {"plane count 2^62", fnCount(nPlaneCountAt, nHuge, qGood)},
            {"maximum plane count", fnCount(nPlaneCountAt, std::numeric_limits<qint64>::max(), qGood)},
            {"no extreme-point count", qGood.left(qGood.size() - 8)},
        };
        const auto qBefore = s.Planes();
        for (const auto& c : qCases) {
            QVERIFY2(!s.Simulation()->RestoreViewState(c.second, KovraViewA, 1.0), c.first);
            QVERIFY2(pWing->m_qCalls.isEmpty(), c.first);
            QVERIFY2(s.Planes() == qBefore, c.first);
            QVERIFY2(s.Count(0x80000) == 0, c.first);
        }
        QVERIFY(s.Simulation()->RestoreViewState(QByteArray(), KovraViewA, 1.0));
        QCOMPARE(s.Planes(), qBefore);
        QVERIFY(s.Simulation()->RestoreViewState(qGood, KovraViewA, 1.0));
        QCOMPARE(pWing->m_qCalls, QStringList({"1 new"}));
        QCOMPARE(s.Count(2), 2);
    }

    // Whether the view's state is given bytes, told without writing the
    // state out, is what a comparison with the written bytes tells: after
    // each change of a block, of a key or of a derived group, and for
    // written bytes changed after.
    void equalStateAgreesWithTheWrittenBytes()
    {
        SKovraViewScene s;
        auto* pWing = new CStateRecordingItem("Wing");
        s.w.m_pSimulation->AddItem(pWing);
        CCoordinateSurfaceSelectable* pCut = s.Cut(DVector3D(1, 0, 0), 0.5, QPointF(0, 1));
        CKovraSimulation* p = s.Simulation();
        pWing->m_qBytes = "";
        const QByteArray qEmptyState = p->SaveViewState(KovraViewA);
        pWing->m_qBytes = "current";
        const QByteArray qBytes = p->SaveViewState(KovraViewA);
        // Equal or not, as the written bytes tell.
        const auto fnEqual = [p](const QByteArray& q) {
            const bool bWritten = p->SaveViewState(KovraViewA) == q;
            const bool bTold = p->IsViewStateEqual(KovraViewA, q);
            return bWritten == bTold ? int(bTold) : -1;
        };
        QCOMPARE(fnEqual(qBytes), 1);
        QCOMPARE(fnEqual(qEmptyState), 0);

        const QVector<QPair<const char*, std::function<void(bool)>>> qChanges{
            {"a block's state", [&](bool b) { pWing->m_qBytes = b ? "other" : "current"; }},
            {"a null state for an empty one", [&](bool b) { pWing->m_qBytes = b ? QByteArray() : "current"; }},
            {"a zone's name", [&](bool b) { s.pZoneB->SetText(0, b ? "Zone C" : "Zone B"); }},
            {"a plane's value",
             [&](bool b) { pCut->GetPlaneIntersector()->SetPlane(DVector3D(1, 0, 0), b ? 0.25 : 0.5); }},
        };
        for (const auto& c : qChanges) {
            c.second(true);
            QVERIFY2(fnEqual(qBytes) == 0, c.first);
            c.second(false);
            QVERIFY2(fnEqual(qBytes) == 1, c.first);
        }
        pWing->m_qBytes = QByteArray();
        QCOMPARE(fnEqual(qEmptyState), 0);
        pWing->m_qBytes = "current";

        QByteArray qLonger = qBytes;
        qLonger.append('\0');
        const QVector<QPair<const char*, QByteArray>> qBad{
            {"cut short", qBytes.left(qBytes.size() - 1)},
            {"a byte more", qLonger},
            {"cut within the blocks", qBytes.left(12)},
            {"empty", QByteArray()},
        };
        for (const auto& c : qBad)
            QVERIFY2(fnEqual(c.second) == 0, c.first);
        s.Simulation()->CreateExtremePoint(KovraViewA, false);
        QCOMPARE(fnEqual(qBytes), 0);
    }

    // Undo of a step that made items takes them out and leaves the rest as
    // it was, the views' states of the kept items too (a zone's face hidden
    // in the same step shows again); a step that also changed a kept item,
    // or whose solver settings took the new zone, reads every item back: the
    // same state either way, and redo makes the items again.
    void undoOfItemsMadeTakesThemOut_data()
    {
        QTest::addColumn<int>("nAlso");
        QTest::newRow("items made alone") << 0;
        QTest::newRow("a kept zone renamed too") << 1;
        QTest::newRow("the settings took the new zone") << 2;
    }

    void undoOfItemsMadeTakesThemOut()
    {
        QFETCH(int, nAlso);
        SKovraViewScene s;
        CKovraSimulation* p = s.Simulation();
        // Every item shown in both views, as a case read or restored is.
        p->UpdateViewItems(-1, -1);
        const QVector<qint64> qLogScopes = p->GetSolver().GetLogScopeIdList(0);
        const QByteArray qBefore = p->SaveState();
        const int nSelectables[2] = {s.Count(-1), s.Count(-1, KovraViewB)};
        ISelectable* pMain = s.pZoneA->GetMainSelectable(KovraViewA);
        const QList<ISelectable*> qFaces =
            CSelectableManager::Instance()->GetSelectablesOfItem(KovraViewA, s.w.m_nSimulation, s.pZoneA->GetId(),
                                                                 CZone::FaceMask);
        QVERIFY(pMain && !qFaces.isEmpty() && !qFaces.first()->GetDrawables(false).isEmpty());
        IDrawable* pFace = qFaces.first()->GetDrawables(false).first();
        QVERIFY(pFace->IsVisible());

        p->startAction();
        const qint64 nNew = s.w.AddZone(IVector3D(2, 3, 4))->GetId();
        CKovraItem* pBody = s.w.AddItem(1);
        pBody->CreateMainSelectable(-1);
        const qint64 nBody = pBody->GetId();
        pFace->SetVisible(false);
        if (nAlso == 1)
            s.pZoneB->SetText(0, "Zone B renamed");
        if (nAlso == 2)
            p->GetSolver().SetLogScopeIdList(0, {nNew});
        p->endAction(false, true);
        const QByteArray qAfter = p->SaveState();
        QVERIFY(s.Count(-1) > nSelectables[0]);

        QVERIFY(p->Undo());
        QVERIFY(p->IsStateEqual(qBefore));
        QVERIFY(!p->FindItem(nNew, -1) && !p->FindItem(nBody, -1));
        QCOMPARE(s.Count(-1), nSelectables[0]);
        QCOMPARE(s.Count(-1, KovraViewB), nSelectables[1]);
        QCOMPARE(s.pZoneA->GetMainSelectable(KovraViewA), pMain);
        QVERIFY(pFace->IsVisible());
        QCOMPARE(s.pZoneB->GetText(0), QString("Zone B"));
        QCOMPARE(p->GetSolver().GetLogScopeIdList(0), qLogScopes);

        QVERIFY(p->Redo());
        QVERIFY(p->IsStateEqual(qAfter));
        QVERIFY(p->FindItem(nNew, -1) && p->FindItem(nBody, -1));
        QVERIFY(!pFace->IsVisible());
    }

    // A step that made an item and gave a kept zone a view state without
    // its condition (the condition's selectables dropped, as a display
    // state that does not name it drops them): undone, the condition's
    // selectables are made again, in the view whose state lacked them.
    void undoOfItemsMadeRemakesWhatAViewStateDropped()
    {
        SKovraViewScene s;
        CKovraSimulation* p = s.Simulation();
        const qint64 nBC = s.pZoneA->AddBC(0, 1, true);
        p->UpdateViewItems(-1, -1);
        const QByteArray qBefore = p->SaveState();
        QCOMPARE(s.pZoneA->GetBCSelectables(KovraViewA, nBC).size(), 1);
        const QByteArray qZoneState = s.pZoneA->GetViewState(KovraViewA);

        p->startAction();
        s.w.AddZone(IVector3D(2, 2, 2));
        // Zone A's state in view A as zone B (no condition) writes it, with
        // zone A's own dimensions.
        SZoneViewState sState;
        QVERIFY(ReadZoneViewState(s.pZoneB->GetViewState(KovraViewA), sState));
        sState.nDimensions = s.pZoneA->GetDimensions();
        QVERIFY(s.pZoneA->SetViewState(KovraViewA, WriteZoneViewState(sState)));
        QVERIFY(s.pZoneA->GetBCSelectables(KovraViewA, nBC).isEmpty());
        QCOMPARE(s.pZoneA->GetBCSelectables(KovraViewB, nBC).size(), 1);
        p->endAction(false, true);

        QVERIFY(p->Undo());
        QVERIFY(p->IsStateEqual(qBefore));
        QCOMPARE(s.pZoneA->GetBCSelectables(KovraViewA, nBC).size(), 1);
        QCOMPARE(s.pZoneA->GetViewState(KovraViewA), qZoneState);
    }

    // A plane moved within one undo step comes back with undo.
    void undoRestoresThePlane()
    {
        SKovraViewScene s;
        CCoordinateSurfaceSelectable* pCut = s.Cut(DVector3D(1, 0, 0), 0.5, QPointF(0, 1));
        s.Simulation()->startAction();
        pCut->GetPlaneIntersector()->SetPlane(DVector3D(0, 0, 1), 0.75);
        s.Simulation()->endAction(false);
        QVERIFY(s.Simulation()->Undo());
        QCOMPARE(s.Planes(), (QVector<QVector<double>>{{1, 0, 0, 0.5, 0, 1}}));
    }
};

QTEST_MAIN(TestKovraViewState)
#include "tst_kovraviewstate.moc"
