// What a Kovra simulation makes from a view's selection and from grid files:
// boundary conditions on faces and zones (over link groups), grid surfaces
// over zones, faces and conditions, forcings from the overlap suggestions,
// and zones over the blocks of PLOT3D files the test writes.
#include "core/preferences.h"
#include "docks/listdialog.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

constexpr qint64 View = CKovraZoneWorld::FirstView;

CSelectableManager* Selectables()
{
    return CSelectableManager::Instance();
}

QList<ISelectable*> Selected(const CKovraZoneWorld& w)
{
    return Selectables()->GetSelectedSelectables(View, w.m_nSimulation, -1);
}

ISelectable* Face(const CKovraZoneWorld& w, const CZone* pZone, int nFace)
{
    for (ISelectable* p : Selectables()->GetSelectablesOfItem(View, w.m_nSimulation, pZone->GetId(), CZone::FaceMask))
        if (auto* pSurface = dynamic_cast<CSurfaceSelectable*>(p))
            if (pSurface->GetFace() == nFace)
                return p;
    return nullptr;
}

// The conditions of a zone as "face:type" texts, in id order.
QStringList Conditions(const CZone* pZone)
{
    QStringList q;
    for (qint64 nId : pZone->GetBCIds())
        q << QString("%1:%2").arg(pZone->GetBCFace(nId)).arg(pZone->GetBCType(nId));
    return q;
}

// The selectable of one condition in the view.
ISelectable* Condition(const CZone* pZone, qint64 nBC)
{
    const QList<ISelectable*> q = pZone->GetBCSelectables(View, nBC);
    return q.isEmpty() ? nullptr : q.first();
}

// Congruent blocks: block b is block 0 moved by 100 b along x.
DVector3D MovedPoint(int b, qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i) + 100.0 * b + 0.125 * double(j * j), double(j), double(k) + 0.0625 * double(i));
}

// Records the selectables announced as double-clicked.
struct SDoubleClicks
{
    SDoubleClicks()
    {
        QObject::connect(Selectables(), qOverload<ISelectable*>(&CSelectableManager::SignalSelectableDoubleClicked),
                         &m_qContext, [this](ISelectable* p) { m_qSeen << p; });
    }
    QObject m_qContext;
    QList<ISelectable*> m_qSeen;
};

// Answers the block dialog with the given rows; an empty list cancels.
void AnswerBlocks(const QVector<qint64>& qRows)
{
    CListDialog::SetRunHook([qRows](CListDialog& q) {
        q.m_qSelectedRowList = qRows;
        return qRows.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    });
}

} // namespace

class TestKovraSimulationCreate : public QObject
{
    Q_OBJECT

    std::unique_ptr<CKovraZoneWorld> m_pWorld;
    CZone* m_pZoneA = nullptr; // linked with B
    CZone* m_pZoneB = nullptr;
    CZone* m_pZoneC = nullptr; // alone

    CKovraTestSimulation* Simulation() const { return m_pWorld->m_pSimulation; }
    void Select(const QList<ISelectable*>& q) { Selectables()->SetSelection(View, m_pWorld->m_nSimulation, q); }

private slots:
    void init()
    {
        m_pWorld = std::make_unique<CKovraZoneWorld>();
        const QString sFile = m_pWorld->File("moved.x");
        QVERIFY(GridFixture::WritePlot3D(sFile, {IVector3D(3, 4, 2), IVector3D(3, 4, 2), IVector3D(5, 3, 2)},
                                         MovedPoint));
        m_pZoneA = m_pWorld->AddZone(IVector3D(3, 4, 2), sFile, 0);
        m_pZoneB = m_pWorld->AddZone(IVector3D(3, 4, 2), sFile, 1);
        m_pZoneC = m_pWorld->AddZone(IVector3D(5, 3, 2), sFile, 2);
        QVERIFY(Simulation()->LinkItems({m_pZoneA->GetId(), m_pZoneB->GetId()}, true));
        QCOMPARE(Simulation()->GetItemLinkGroupEx(m_pZoneA->GetId(), true).size(), 2);
        QCOMPARE(Simulation()->GetItemLinkGroupEx(m_pZoneC->GetId(), true).size(), 1);
    }

    void cleanup()
    {
        CListDialog::SetRunHook({});
        CPreferences::Instance().SetInt("Data.DefaultFace", 4, 4);
        m_pWorld.reset();
    }

    // One face: one condition on each zone of its link group; the one on
    // the picked zone is the only selection and is opened.
    void conditionOnOneFace()
    {
        SDoubleClicks qClicks;
        Select({Face(*m_pWorld, m_pZoneB, 3)});
        Simulation()->CreateBCs(View, 7);
        QCOMPARE(Conditions(m_pZoneA), QStringList{"3:7"});
        QCOMPARE(Conditions(m_pZoneB), QStringList{"3:7"});
        QVERIFY(Conditions(m_pZoneC).isEmpty());
        ISelectable* pNew = Condition(m_pZoneB, m_pZoneB->GetBCIds().first());
        QVERIFY(pNew);
        QCOMPARE(Selected(*m_pWorld), QList<ISelectable*>{pNew});
        QCOMPARE(qClicks.m_qSeen, QList<ISelectable*>{pNew});
    }

    // A whole zone gets its condition on "Data.DefaultFace".
    void conditionOnWholeZone_data()
    {
        QTest::addColumn<qint64>("nPreference");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("unset") << qint64(-1) << "4:1";
        QTest::newRow("Imax") << qint64(1) << "1:1";
    }
    void conditionOnWholeZone()
    {
        QFETCH(qint64, nPreference);
        QFETCH(QString, sExpected);
        if (nPreference != -1)
            CPreferences::Instance().SetInt("Data.DefaultFace", nPreference, 4);
        Select({m_pZoneC->GetMainSelectable(View)});
        Simulation()->CreateBCs(View, 1);
        QCOMPARE(Conditions(m_pZoneC), QStringList{sExpected});
        QCOMPARE(Selected(*m_pWorld).size(), 1);
        QCOMPARE(Selected(*m_pWorld).first()->GetMask(), CZone::BCMask);
    }

    // Two faces of a zone with a Wall on one of them: the old Wall and the
    // two new ones are selected, a condition of another type is not.
    void conditionsOnTwoFacesKeepTheOldWall()
    {
        const qint64 nOldWall = m_pZoneC->AddBC(0, 0, true);
        const qint64 nFarfield = m_pZoneC->AddBC(1, 1, true);
        SDoubleClicks qClicks;
        Select({Face(*m_pWorld, m_pZoneC, 0), Face(*m_pWorld, m_pZoneC, 1)});
        Simulation()->CreateBCs(View, 0);
        QCOMPARE(Conditions(m_pZoneC), (QStringList{"0:0", "1:1", "0:0", "1:0"}));
        const QVector<qint64> qIds = m_pZoneC->GetBCIds();
        const QList<ISelectable*> qExpected{Condition(m_pZoneC, nOldWall), Condition(m_pZoneC, qIds[2]),
                                            Condition(m_pZoneC, qIds[3])};
        QCOMPARE(Selected(*m_pWorld), qExpected);
        QVERIFY(!Selected(*m_pWorld).contains(Condition(m_pZoneC, nFarfield)));
        QCOMPARE(qClicks.m_qSeen, QList<ISelectable*>{qExpected.first()});
    }

    // The same face picked on two linked zones reaches each zone once.
    void linkedZonesGetOneConditionPerFace()
    {
        Select({Face(*m_pWorld, m_pZoneA, 2), Face(*m_pWorld, m_pZoneB, 2), Face(*m_pWorld, m_pZoneA, 5)});
        Simulation()->CreateBCs(View, 2);
        QCOMPARE(Conditions(m_pZoneA), (QStringList{"2:2", "5:2"}));
        QCOMPARE(Conditions(m_pZoneB), (QStringList{"2:2", "5:2"}));
        QCOMPARE(Selected(*m_pWorld).size(), 4);
    }

    // Nothing selected, a selection of other kinds or an unknown type make
    // nothing.
    void conditionsFromNothing()
    {
        Simulation()->CreateBCs(View, 0);
        Select({m_pZoneC->GetMainSelectable(View)});
        Simulation()->CreateBCs(View, 9); // beyond "None" (8), the last family
        Simulation()->CreateBCs(View, 10);
        Simulation()->CreateBCs(View, -1);
        for (const CZone* pZone : {m_pZoneA, m_pZoneB, m_pZoneC})
            QVERIFY(Conditions(pZone).isEmpty());
    }

    // Surfaces over a whole zone, a face and a condition: wireframe children
    // of their zones; the condition's covers exactly its range.
    void surfaces()
    {
        const qint64 nBC = m_pZoneA->AddBC(4, 0, true);
        m_pZoneA->SetBCRange(nBC, IVector3D(2, 2, 1), IVector3D(3, 3, 1));
        SDoubleClicks qClicks;
        Select({Condition(m_pZoneA, nBC), Face(*m_pWorld, m_pZoneB, 1), m_pZoneC->GetMainSelectable(View),
                Face(*m_pWorld, m_pZoneC, 4)});
        Simulation()->CreateSurfaces(View);

        const QList<ISelectable*> qMade = Selected(*m_pWorld);
        QCOMPARE(qMade.size(), 3);
        struct SExpected
        {
            CZone* pZone;
            int nFace;
            IVector3D nMin, nMax;
        };
        // Zones first, then faces, then conditions.
        const SExpected aExpected[] = {{m_pZoneC, 4, IVector3D(1, 1, 1), IVector3D(5, 3, 2)},
                                       {m_pZoneB, 1, IVector3D(1, 1, 1), IVector3D(3, 4, 2)},
                                       {m_pZoneA, 4, IVector3D(2, 2, 1), IVector3D(3, 3, 1)}};
        for (int n = 0; n < 3; ++n) {
            auto* pSurface = dynamic_cast<CSurfaceSelectable*>(qMade[n]);
            QVERIFY(pSurface);
            QCOMPARE(pSurface->GetMask(), CZone::SurfaceMask);
            QCOMPARE(pSurface->GetItemId(), aExpected[n].pZone->GetId());
            QCOMPARE(pSurface->GetFace(), aExpected[n].nFace);
            QCOMPARE(pSurface->GetRangeMinIJK(), aExpected[n].nMin);
            QCOMPARE(pSurface->GetRangeMaxIJK(), aExpected[n].nMax);
            QCOMPARE(pSurface->GetParent(), aExpected[n].pZone->GetMainSelectable(View));
            QCOMPARE(pSurface->GetDisplayType(), 1);
        }
        QCOMPARE(qClicks.m_qSeen, QList<ISelectable*>{qMade.last()});
        // Nothing selected: nothing more.
        Select({});
        Simulation()->CreateSurfaces(View);
        QCOMPARE(Selectables()->GetSelectablesByMask(View, m_pWorld->m_nSimulation, CZone::SurfaceMask, false).size(),
                 3);
    }

    // Suggestions 0 and 1 of three become forcings with new ids, keeping
    // their selectables; the third stays as suggestion 0. Side rule 1 puts
    // the smaller side first, rule 0 the larger; equal sides stay.
    void suggestedForcings_data()
    {
        QTest::addColumn<int>("nRule");
        QTest::addColumn<qint64>("nSide0");
        QTest::addColumn<qint64>("nSide1");
        QTest::addColumn<bool>("bSwapped");
        QTest::newRow("rule 1, larger first") << 1 << qint64(10) << qint64(5) << true;
        QTest::newRow("rule 1, equal") << 1 << qint64(5) << qint64(5) << false;
        QTest::newRow("rule 1, smaller first") << 1 << qint64(5) << qint64(10) << false;
        QTest::newRow("rule 0, smaller first") << 0 << qint64(5) << qint64(10) << true;
    }
    void suggestedForcings()
    {
        QFETCH(int, nRule);
        QFETCH(qint64, nSide0);
        QFETCH(qint64, nSide1);
        QFETCH(bool, bSwapped);
        QVector<CForcing*> qSuggestions;
        for (int n = 0; n < 3; ++n) {
            auto* pForcing = new CForcing;
            Simulation()->AddSuggestion(pForcing, 500 + n);
            pForcing->SetZone(0, m_pZoneA->GetId(), 4, IVector3D(1, 1, 1), IVector3D(nSide0, nSide0, 1));
            pForcing->SetZone(1, m_pZoneC->GetId(), 5, IVector3D(1, 1, 1), IVector3D(nSide1, nSide1, 1));
            pForcing->SetSuggest(true);
            pForcing->CreateMainSelectable(-1);
            qSuggestions << pForcing;
        }
        const QList<ISelectable*> qFirstViews =
            Selectables()->GetSelectablesOfItem(-1, m_pWorld->m_nSimulation, 500, -1);
        QVERIFY(!qFirstViews.isEmpty());

        Simulation()->CreateSuggestedForcings({0, 1}, nRule, 3);
        QCOMPARE(Simulation()->GetForceOverlapSuggestions(), QVector<CItem*>{qSuggestions[2]});
        QCOMPARE(Simulation()->GetItems(CForcing::ItemKind), (QVector<CItem*>{qSuggestions[0], qSuggestions[1]}));
        for (int n = 0; n < 2; ++n) {
            CForcing* pForcing = qSuggestions[n];
            QVERIFY(!pForcing->IsSuggest());
            QVERIFY(pForcing->GetId() != 500 + n);
            QCOMPARE(pForcing->GetZoneId(0), bSwapped ? m_pZoneC->GetId() : m_pZoneA->GetId());
            QCOMPARE(pForcing->GetInt("OverlapMethod", 2), qint64(3));
        }
        QCOMPARE(Selectables()->GetSelectablesOfItem(-1, m_pWorld->m_nSimulation, qSuggestions[0]->GetId(), -1),
                 qFirstViews);
        QVERIFY(Selectables()->GetSelectablesOfItem(-1, m_pWorld->m_nSimulation, 500, -1).isEmpty());
        QVERIFY(qSuggestions[2]->IsSuggest());
    }

    // An empty choice makes nothing; a position past the list ends the work.
    void suggestionPositions()
    {
        auto* pForcing = new CForcing;
        Simulation()->AddSuggestion(pForcing, 600);
        pForcing->SetZone(0, m_pZoneA->GetId(), 4, IVector3D(1, 1, 1), IVector3D(2, 2, 1));
        pForcing->SetZone(1, m_pZoneB->GetId(), 4, IVector3D(1, 1, 1), IVector3D(2, 2, 1));
        Simulation()->CreateSuggestedForcings({}, 1, 2);
        Simulation()->CreateSuggestedForcings({3, 0}, 1, 2);
        QCOMPARE(Simulation()->GetForceOverlapSuggestions().size(), 1);
        QVERIFY(Simulation()->GetItems(CForcing::ItemKind).isEmpty());
    }

    // Purging after a zone is deleted drops every suggestion naming it, on
    // either side.
    void purgeSuggestions()
    {
        CZone* pZone7 = m_pWorld->AddZone(IVector3D(2, 2, 2));
        const qint64 nGone = pZone7->GetId();
        const QVector<QPair<qint64, qint64>> qSides{{m_pZoneA->GetId(), nGone},
                                                    {m_pZoneA->GetId(), m_pZoneB->GetId()},
                                                    {nGone, m_pZoneC->GetId()},
                                                    {m_pZoneB->GetId(), m_pZoneC->GetId()}};
        QVector<CItem*> qKept;
        for (int n = 0; n < qSides.size(); ++n) {
            auto* pForcing = new CForcing;
            Simulation()->AddSuggestion(pForcing, 700 + n);
            pForcing->SetInt("Zone.0.Id", qSides[n].first, -1);
            pForcing->SetInt("Zone.1.Id", qSides[n].second, -1);
            if (n % 2 == 1)
                qKept << pForcing;
        }
        Simulation()->RemoveItem(nGone, -1);
        Simulation()->PurgeOverlapSuggestions();
        QCOMPARE(Simulation()->GetForceOverlapSuggestions(), qKept);
    }

    // Zones from grid files: the blocks chosen in the dialog of one file, in
    // the dialog's order; every block of several files, file by file.
    void importGrids()
    {
        CScriptedPrompt qPrompt;
        const QString sOne = m_pWorld->File("one.x");
        const QString sTwo = m_pWorld->File("two.xyz");
        const QString sThree = m_pWorld->File("three.x");
        QVERIFY(GridFixture::WritePlot3D(sOne, {IVector3D(2, 3, 2), IVector3D(4, 2, 2), IVector3D(3, 3, 3)}));
        QVERIFY(GridFixture::WritePlot3D(sTwo, {IVector3D(2, 2, 5)}));
        QVERIFY(GridFixture::WritePlot3D(sThree, {IVector3D(3, 2, 2), IVector3D(2, 2, 2)}));
        const int nBefore = Simulation()->GetItemCount();

        qPrompt.m_qFileLists << QStringList{sOne};
        AnswerBlocks({2, 0});
        QVERIFY(Simulation()->ImportPlot3DGrids());
        QVERIFY(qPrompt.m_qMessages.first().startsWith("OM:Select grid file(s):"));
        QVERIFY(qPrompt.m_qMessages.first().endsWith(":Grid Files (*.xyz *.x);; All Files (*)"));

        qPrompt.m_qFileLists << QStringList{sOne, sTwo, sThree};
        QVERIFY(Simulation()->ImportPlot3DGrids());

        QStringList qMade;
        const QVector<CItem*> qZones = Simulation()->GetItems(0);
        for (int n = nBefore; n < qZones.size(); ++n) {
            const CItem* pZone = qZones[n];
            qMade << QString("%1#%2 %3 %4")
                         .arg(QFileInfo(pZone->GetString("Grid.AbsoluteFileName", QString())).fileName())
                         .arg(pZone->GetInt("Grid.FileIndex", -1))
                         .arg(pZone->GetString("#Description", QString()))
                         .arg(pZone->GetMainSelectable(View) && pZone->GetMainSelectable(CKovraZoneWorld::SecondView)
                                  ? "shown"
                                  : "hidden");
        }
        QCOMPARE(qMade, (QStringList{"one.x#2 (3 x 3 x 3) shown", "one.x#0 (2 x 3 x 2) shown",
                                     "one.x#0 (2 x 3 x 2) shown", "one.x#1 (4 x 2 x 2) shown",
                                     "one.x#2 (3 x 3 x 3) shown", "two.xyz#0 (2 x 2 x 5) shown",
                                     "three.x#0 (3 x 2 x 2) shown", "three.x#1 (2 x 2 x 2) shown"}));
    }

    // No file, a cancelled or empty block choice, a file that is no grid,
    // and an empty file among several: false, and no zone at all.
    void importRefusals_data()
    {
        QTest::addColumn<QStringList>("qFiles");
        QTest::addColumn<QVector<qint64>>("qRows");
        QTest::newRow("no file") << QStringList() << QVector<qint64>{0};
        QTest::newRow("cancelled blocks") << QStringList{"good.x"} << QVector<qint64>{};
        QTest::newRow("block past the file") << QStringList{"good.x"} << QVector<qint64>{0, 5};
        QTest::newRow("not a grid") << QStringList{"text.x"} << QVector<qint64>{0};
        QTest::newRow("empty among several") << QStringList{"good.x", "empty.x", "good.x"} << QVector<qint64>{0};
        QTest::newRow("not a grid among several") << QStringList{"good.x", "text.x"} << QVector<qint64>{0};
    }
    void importRefusals()
    {
        QFETCH(QStringList, qFiles);
        QFETCH(QVector<qint64>, qRows);
        QVERIFY(GridFixture::WritePlot3D(m_pWorld->File("good.x"), {IVector3D(2, 2, 2), IVector3D(3, 2, 2)}));
        QFile qEmpty(m_pWorld->File("empty.x"));
        QVERIFY(qEmpty.open(QIODevice::WriteOnly));
        qEmpty.close();
        QFile qText(m_pWorld->File("text.x"));
        QVERIFY(qText.open(QIODevice::WriteOnly));
        qText.write("this is no grid\n");
        qText.close();
        QStringList qPaths;
        for (const QString& s : qFiles)
            qPaths << m_pWorld->File(s);

        CScriptedPrompt qPrompt;
        qPrompt.m_qFileLists << qPaths;
        AnswerBlocks(qRows);
        const int nBefore = Simulation()->GetItemCount();
        QVERIFY(!Simulation()->ImportPlot3DGrids());
        QCOMPARE(Simulation()->GetItemCount(), nBefore);
    }
};

QTEST_MAIN(TestKovraSimulationCreate)
#include "tst_kovrasimulationcreate.moc"
