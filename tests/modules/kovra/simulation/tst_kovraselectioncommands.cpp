// The delete, duplicate and select-adjacent commands of a Kovra simulation:
// whole items with the cascade questions answered from a script, conditions
// on linked zones, envelopes and derived selectables deleted unasked, every
// view in turn, copies of items and of conditions, and the growth of a face
// selection over zones whose grids the test writes as PLOT3D files.
#include "core/preferences.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/surfaceselectable.h"
#include "support/gridfixture.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QtTest>

namespace {

constexpr qint64 View = CKovraZoneWorld::FirstView;
constexpr qint64 OtherView = CKovraZoneWorld::SecondView;

CSelectableManager* Selectables()
{
    return CSelectableManager::Instance();
}

// Answers the Yes/No questions in turn (No when the list runs out).
class CAnswerList : public CScriptedPrompt
{
public:
    bool Question(const QString& sTitle, const QString& sText) override
    {
        CScriptedPrompt::Question(sTitle, sText);
        return !m_qAnswers.isEmpty() && m_qAnswers.takeFirst();
    }
    QList<bool> m_qAnswers;
};

// Notes the kinds of the items removed one by one, in order.
class CRemovalLog : public CKovraTestSimulation
{
public:
    void RemoveItem(qint64 nId, qint64 nInnerId) override
    {
        if (const CItem* pItem = FindItem(nId, -1))
            m_qRemovedKinds << pItem->GetType();
        CKovraTestSimulation::RemoveItem(nId, nInnerId);
    }
    QSet<qint64> RemoveItemKeys(const QVector<QPair<qint64, qint64>>& qKeys) override
    {
        for (const auto& qKey : qKeys)
            if (const CItem* pItem = FindItem(qKey.first, qKey.second))
                m_qRemovedKinds << pItem->GetType();
        return CKovraTestSimulation::RemoveItemKeys(qKeys);
    }
    QVector<qint64> m_qRemovedKinds;
};

ISelectable* Main(const CItem* pItem, qint64 nView = View)
{
    return pItem->GetMainSelectable(nView);
}

ISelectable* Face(const CKovraZoneWorld& w, const CZone* pZone, int nFace)
{
    for (ISelectable* p : Selectables()->GetSelectablesOfItem(View, w.m_nSimulation, pZone->GetId(), 64))
        if (auto* pSurface = dynamic_cast<CSurfaceSelectable*>(p))
            if (pSurface->GetFace() == nFace)
                return p;
    return nullptr;
}

void Select(const CKovraZoneWorld& w, const QList<ISelectable*>& qSelection, qint64 nView = View)
{
    Selectables()->SetSelection(nView, w.m_nSimulation, qSelection);
}

QList<ISelectable*> Selected(const CKovraZoneWorld& w)
{
    return Selectables()->GetSelectedSelectables(View, w.m_nSimulation, -1);
}

bool Exists(const CKovraZoneWorld& w, qint64 nId)
{
    return w.m_pSimulation->FindItem(nId, -1) != nullptr;
}

// A box block of 3 x 3 x 3 points from (x0, 0, 0) to (x0 + 1, 1, 1).
DVector3D BoxPoint(int b, qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(b) + 0.5 * double(i - 1), 0.5 * double(j - 1), 0.5 * double(k - 1));
}

} // namespace

class TestKovraSelectionCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallSelectableServices(); }

    // A formation (a body with zone A, a phantom), a body with zone B and a
    // forcing are selected; zone C stands apart. The answers decide how far
    // the deletion reaches; items go forcings first, zones last.
    void deleteItems_data()
    {
        QTest::addColumn<QList<bool>>("qAnswers");
        QTest::addColumn<int>("nQuestions");
        QTest::addColumn<QStringList>("qRemoved");
        QTest::newRow("yes to everything") << QList<bool>{true, true, true} << 3
                                           << QStringList{"forcing", "formation", "inner body", "outer body",
                                                          "phantom", "zone A", "zone B"};
        QTest::newRow("no to the formations, yes to the bodies")
            << QList<bool>{true, false, true} << 3 << QStringList{"forcing", "formation", "outer body", "zone B"};
        QTest::newRow("yes to the formations, no to the bodies")
            << QList<bool>{true, true, false} << 3
            << QStringList{"forcing", "formation", "inner body", "outer body", "phantom"};
        QTest::newRow("no") << QList<bool>{false} << 1 << QStringList{};
    }
    void deleteItems()
    {
        QFETCH(QList<bool>, qAnswers);
        QFETCH(int, nQuestions);
        QFETCH(QStringList, qRemoved);
        auto* pSimulation = new CRemovalLog;
        CKovraZoneWorld w(false, pSimulation);
        QMap<QString, qint64> qIds;
        qIds["zone A"] = w.AddZone(IVector3D(2, 2, 2))->GetId();
        qIds["zone B"] = w.AddZone(IVector3D(2, 2, 2))->GetId();
        qIds["zone C"] = w.AddZone(IVector3D(2, 2, 2))->GetId();
        CKovraItem* pInner = w.AddItem(1);
        CKovraItem* pOuter = w.AddItem(1);
        CKovraItem* pFormation = w.AddItem(4);
        CKovraItem* pForcing = w.AddItem(5);
        const qint64 nPhantom = pSimulation->CreateItem(3, 0, false, -1, -1, 0);
        qIds["inner body"] = pInner->GetId();
        qIds["outer body"] = pOuter->GetId();
        qIds["formation"] = pFormation->GetId();
        qIds["forcing"] = pForcing->GetId();
        qIds["phantom"] = nPhantom;
        pInner->AddChild(qIds["zone A"], false);
        pOuter->AddChild(qIds["zone B"], false);
        pFormation->AddChild(pInner->GetId(), false);
        pFormation->AddChild(nPhantom, false);
        for (qint64 nId : {nPhantom, pInner->GetId(), pOuter->GetId(), pFormation->GetId(), pForcing->GetId()})
            pSimulation->FindItem(nId, -1)->CreateMainSelectable(-1);
        QVERIFY(Main(pFormation)->GetChildren().contains(Main(pInner)));
        QVERIFY(Main(pInner)->GetChildren().contains(Main(w.m_pSimulation->FindItem(qIds["zone A"], -1))));
        Select(w, {Main(pFormation), Main(pOuter), Main(pForcing)});

        CAnswerList qPrompt;
        qPrompt.m_qAnswers = qAnswers;
        pSimulation->DeleteSelectedItems(View);
        QCOMPARE(qPrompt.m_qMessages.size(), nQuestions);
        QCOMPARE(qPrompt.m_qMessages.first(),
                 QString("Q:Delete Items:Would you like to delete the selected items from the simulation? "
                         "[3 items selected]"));
        if (nQuestions == 3) {
            QCOMPARE(qPrompt.m_qMessages.at(1),
                     QString("Q:Delete Items:Would you like to also delete the bodies and phantoms inside the "
                             "formations?"));
            QCOMPARE(qPrompt.m_qMessages.at(2),
                     QString("Q:Delete Items:Would you like to also delete the zones inside the bodies?"));
        }
        for (auto it = qIds.constBegin(); it != qIds.constEnd(); ++it)
            QVERIFY2(Exists(w, it.value()) != qRemoved.contains(it.key()), qPrintable(it.key()));
        // Kind codes: forcing 5, formation 4, body 1, phantom 3, zone 0.
        const QVector<qint64> qRank{5, 4, 1, 3, 0};
        for (int n = 1; n < pSimulation->m_qRemovedKinds.size(); ++n)
            QVERIFY(qRank.indexOf(pSimulation->m_qRemovedKinds[n - 1]) <=
                    qRank.indexOf(pSimulation->m_qRemovedKinds[n]));
        QCOMPARE(pSimulation->m_qRemovedKinds.size(), qRemoved.size());
    }

    // A condition picked on one of three linked zones: duplicating copies it
    // on that zone only, deleting removes it from all three. A condition
    // selectable of a zone that no longer exists is skipped, and goes too.
    void conditionsOfLinkedZones()
    {
        CKovraZoneWorld w(false);
        const IVector3D n(3, 3, 3);
        QVERIFY(GridFixture::WritePlot3D(w.File("g.x"), {n}));
        QVector<CZone*> qZones;
        for (int z = 0; z < 3; ++z) {
            qZones << w.AddZone(n, w.File("g.x"), 0);
            qZones.last()->SetLinked(true);
            QCOMPARE(qZones.last()->AddBC(4, 0, true), qint64(1));
        }
        QCOMPARE(w.m_pSimulation->GetItemLinkGroupEx(qZones[0]->GetId(), true).size(), 3);
        CScriptedPrompt qPrompt;
        Select(w, {qZones[1]->GetBCSelectables(View, 1).value(0)});
        w.m_pSimulation->DuplicateSelectedItems(View);
        QCOMPARE(qZones[0]->GetBCIds(), QVector<qint64>{1});
        QCOMPARE(qZones[1]->GetBCIds(), (QVector<qint64>{1, 2}));
        QCOMPARE(qZones[2]->GetBCIds(), QVector<qint64>{1});
        QCOMPARE(qZones[1]->GetBCSelectables(View, 2).size(), 1);

        auto* pStale = new CKovraBCSelectable(16, w.m_nSimulation, View, 999, 4, 0, 1, true);
        const qint64 nStale = pStale->GetId();
        // Duplicating, making conditions and surfaces pass the stale one by.
        Select(w, {pStale});
        const int nItems = w.m_pSimulation->GetItemCount();
        const int nSelectables = Selectables()->GetSelectables(View, w.m_nSimulation).size();
        w.m_pSimulation->DuplicateSelectedItems(View);
        w.m_pSimulation->CreateBCs(View, 0);
        w.m_pSimulation->CreateSurfaces(View);
        QCOMPARE(w.m_pSimulation->GetItemCount(), nItems);
        QCOMPARE(Selectables()->GetSelectables(View, w.m_nSimulation).size(), nSelectables);
        QCOMPARE(qZones[1]->GetBCIds(), (QVector<qint64>{1, 2}));
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        Select(w, {pStale, qZones[1]->GetBCSelectables(View, 1).value(0)});
        w.m_pSimulation->DeleteSelectedItems(View);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QCOMPARE(qZones[0]->GetBCIds(), QVector<qint64>{});
        QCOMPARE(qZones[1]->GetBCIds(), QVector<qint64>{2});
        QCOMPARE(qZones[2]->GetBCIds(), QVector<qint64>{});
        QVERIFY(qZones[0]->GetBCSelectables(View, 1).isEmpty());
        QVERIFY(!Selectables()->GetSelectable(View, w.m_nSimulation, nStale));
        QCOMPARE(w.m_pSimulation->GetItems(0).size(), 3);
    }

    // Envelopes and a coordinate surface go without a question; duplicating
    // an envelope copies its range.
    void envelopesAndDerivedSelectables()
    {
        CKovraZoneWorld w(false);
        CZone* pZone = w.AddZone(IVector3D(4, 4, 4));
        const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(1, 2, 1), IVector3D(3, 4, 4), true);
        ISelectable* pEnvelope = pZone->GetEnvelopeSelectables(View, nEnvelope).value(0);
        QVERIFY(pEnvelope);
        CScriptedPrompt qPrompt;
        Select(w, {pEnvelope});
        w.m_pSimulation->DuplicateSelectedItems(View);
        QCOMPARE(pZone->GetEnvelopeIds().size(), 2);
        const qint64 nCopy = pZone->GetEnvelopeIds().last();
        QCOMPARE(pZone->GetEnvelopeIJKMin(nCopy), IVector3D(1, 2, 1));
        QCOMPARE(pZone->GetEnvelopeIJKMax(nCopy), IVector3D(3, 4, 4));

        const qint64 nSurface = w.m_pSimulation->CreateCoordinateSurface(View, false);
        Select(w, {Selectables()->GetSelectable(View, w.m_nSimulation, nSurface)});
        w.m_pSimulation->DeleteSelectedItems(View);
        QVERIFY(!Selectables()->GetSelectable(View, w.m_nSimulation, nSurface));
        QCOMPARE(pZone->GetEnvelopeIds().size(), 2);

        Select(w, {pZone->GetEnvelopeSelectables(View, nEnvelope).value(0)});
        w.m_pSimulation->DeleteSelectedItems(View);
        QCOMPARE(pZone->GetEnvelopeIds(), QVector<qint64>{nCopy});
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(Exists(w, pZone->GetId()));
    }

    // View -1 deletes in every view of the simulation, in ascending order,
    // asking in each view that has items selected.
    void deleteInEveryView()
    {
        CKovraZoneWorld w(true);
        CZone* pA = w.AddZone(IVector3D(2, 2, 2));
        CZone* pB = w.AddZone(IVector3D(2, 2, 2));
        CZone* pC = w.AddZone(IVector3D(2, 2, 2));
        Select(w, {Main(pA, OtherView), Main(pB, OtherView)}, OtherView);
        Select(w, {Main(pC, View)}, View);
        CAnswerList qPrompt;
        qPrompt.m_qAnswers = {true, true};
        w.m_pSimulation->DeleteSelectedItems(-1);
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(qPrompt.m_qMessages[0].endsWith("[1 items selected]"));
        QVERIFY(qPrompt.m_qMessages[1].endsWith("[2 items selected]"));
        QVERIFY(w.m_pSimulation->GetItems(0).isEmpty());
    }

    // A body and its own zone selected: the body is copied once, with a copy
    // of the zone inside it.
    void duplicateTopLevelItems()
    {
        CKovraZoneWorld w(false);
        CZone* pZone = w.AddZone(IVector3D(2, 2, 2));
        CKovraItem* pBody = w.AddItem(1);
        pBody->AddChild(pZone->GetId(), false);
        pBody->CreateMainSelectable(-1);
        Select(w, {Main(pZone), Main(pBody)});
        w.m_pSimulation->DuplicateSelectedItems(View);
        const QVector<CItem*> qBodies = w.m_pSimulation->GetItems(1);
        QCOMPARE(qBodies.size(), 2);
        QCOMPARE(w.m_pSimulation->GetItems(0).size(), 2);
        const QVector<qint64> qChildren = qBodies.last()->GetChildIds(-1, false);
        QCOMPARE(qChildren.size(), 1);
        QVERIFY(qChildren.first() != pZone->GetId());
    }

    // One zone's six faces meet at right angles: with an angle limit above
    // that, one face grows to all six.
    void adjacentFacesOfABox()
    {
        CPreferences& qPreferences = CPreferences::Instance();
        const double dLimit = qPreferences.GetDouble("Data.AngleLimit", 0.5235987755982988);
        qPreferences.SetDouble("Data.AngleLimit", 1.6, 0.5235987755982988);
        CKovraZoneWorld w(false);
        QVERIFY(GridFixture::WritePlot3D(w.File("box.x"), {IVector3D(3, 3, 3)}, BoxPoint));
        CZone* pZone = w.AddZone(IVector3D(3, 3, 3), w.File("box.x"), 0);
        Select(w, {Face(w, pZone, 2)});
        w.m_pSimulation->SelectAdjacent(View);
        QList<ISelectable*> qExpected;
        for (int nFace = 0; nFace < 6; ++nFace)
            qExpected << Face(w, pZone, nFace);
        QVERIFY(!qExpected.contains(nullptr));
        QCOMPARE(Selected(w).size(), 6);
        const QList<ISelectable*> qSelected = Selected(w);
        QCOMPARE(QSet<ISelectable*>(qSelected.begin(), qSelected.end()),
                 QSet<ISelectable*>(qExpected.begin(), qExpected.end()));
        qPreferences.SetDouble("Data.AngleLimit", dLimit, 0.5235987755982988);
    }

    // Three boxes in a row: their low-y faces lie in one plane and grow into
    // each other; a hidden face in the middle stops the growth, and nothing
    // selected but a zone grows nothing.
    void adjacentFacesStopAtHiddenFaces()
    {
        CKovraZoneWorld w(false);
        const IVector3D n(3, 3, 3);
        QVERIFY(GridFixture::WritePlot3D(w.File("row.x"), {n, n, n}, BoxPoint));
        QVector<CZone*> qZones;
        for (int b = 0; b < 3; ++b)
            qZones << w.AddZone(n, w.File("row.x"), b);
        Select(w, {Face(w, qZones[0], 2)});
        w.m_pSimulation->SelectAdjacentFaces(View);
        QCOMPARE(Selected(w), (QList<ISelectable*>{Face(w, qZones[0], 2), Face(w, qZones[1], 2),
                                                    Face(w, qZones[2], 2)}));

        Face(w, qZones[1], 2)->SetVisible(false, false);
        Select(w, {Face(w, qZones[0], 2)});
        w.m_pSimulation->SelectAdjacentFaces(View);
        QCOMPARE(Selected(w), QList<ISelectable*>{Face(w, qZones[0], 2)});

        Select(w, {Main(qZones[0])});
        w.m_pSimulation->SelectAdjacentFaces(View);
        QCOMPARE(Selected(w), QList<ISelectable*>{Main(qZones[0])});
    }
};

QTEST_MAIN(TestKovraSelectionCommands)
#include "tst_kovraselectioncommands.moc"
