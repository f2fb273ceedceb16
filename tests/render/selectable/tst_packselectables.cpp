// The cell-pack and polygon-pack selectables: the cells a count keeps, the
// status bar and column texts with and without detail, empty texts when the
// simulation, item or module is missing, the drawables' settings, and clones
// in another view with the same lists, detail and drawable states.
#include "core/item.h"
#include "core/preferences.h"
#include "render/drawable/cellpackdrawable.h"
#include "render/drawable/polygonpackdrawable.h"
#include "render/selectable/packselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/testmodule.h"
#include "support/testsimulation.h"

#include <QtTest>

namespace {

const qint64 View = 1;
const qint64 OtherView = 2;
// The test module stores "Error cells" under this value, and the cell pack's status text starts
// with that entry. The polygon pack gets the same mask, but its status text starts with
// "Polygons".
const qint64 Mask = 2048;
// Shared by the test module and the first simulation, which is how the module's texts are found
// for it. The orphan simulation uses 99, which the tests register no module for.
const int ModuleId = 6;

// All five cells differ, so comparing with Five.mid(0, n) shows which cells were kept and in which
// order, not just how many.
const QVector<IVector3D> Five{IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(3, 1, 1), IVector3D(1, 2, 1),
                              IVector3D(1, 1, 2)};
const QVector<QVector<DVector3D>> ThreePolygons{
    {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0)},
    {DVector3D(2, 0, 0), DVector3D(3, 0, 0), DVector3D(3, 1, 0), DVector3D(2, 1, 0)},
    {DVector3D(4, 0, 0), DVector3D(5, 0, 0), DVector3D(5, 1, 0)}};
// One index list per polygon of ThreePolygons, in the same order, with indices counting from that
// polygon's own first corner. The four-cornered one takes two triangles, 0-1-2 and 0-2-3; the
// others take one each.
const QVector<QVector<qint64>> ThreePieces{{0, 1, 2}, {0, 1, 2, 0, 2, 3}, {0, 1, 2}};

// Treat p as gone after this call. Deferred deletes are normally held back until control returns
// to the event loop; asking for that event type by name delivers them here, so nothing pending
// leaks into the next test.
void DeleteRegistered(ISelectable* p)
{
    CSelectableManager::Instance()->UnregisterSelectable(p, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Both packs are tested against two simulations set up once: one with a module, and an orphan
// without. Each test creates its own selectables on the heap and hands them to DeleteRegistered at
// the end, so the tests share only the simulations, the module and the item id.
class TestPackSelectables : public QObject
{
    Q_OBJECT

    CTestModule* m_pModule = nullptr;
    qint64 m_nSimulationId = -1;
    qint64 m_nOrphanSimulationId = -1;
    // This id is valid in both simulations, but the item's text is "Wing" in the first and "Fin"
    // in the orphan. The text returned therefore tells which simulation was asked.
    qint64 m_nItem = -1;

private slots:
    void initTestCase()
    {
        m_pModule = new CTestModule(ModuleId, "Packs");
        // These two entries and the item's text make up the start of the cell pack's status line:
        // "Error cells" for the mask, "Zone" for item type 3, then "Wing".
        m_pModule->m_qItemTypeTexts[Mask] = "Error cells";
        m_pModule->m_qItemTypeNames[3] = "Zone";
        CModuleInterface::GetModuleList() << m_pModule;
        auto* pSimulation = new CTestSimulation(ModuleId);
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(pSimulation, View);
        auto* pItem = new CItem;
        pItem->SetType(3);
        pItem->SetText(0, "Wing");
        m_nItem = pSimulation->AddItem(pItem);
        // A simulation whose module is not there.
        auto* pOrphan = new CTestSimulation(99);
        m_nOrphanSimulationId = CSimulationManager::Instance()->AddSimulation(pOrphan, View);
        auto* pOrphanItem = new CItem;
        pOrphanItem->SetType(3);
        pOrphanItem->SetText(0, "Fin");
        // Passing m_nItem gives this item the same id as the one in the first simulation, so
        // m_nItem must be set by then. The "no module" row relies on it to find "Fin".
        pOrphan->AddItem(pOrphanItem, m_nItem);
    }
    // The order matters: the simulations go first and their pending deletes are flushed while the
    // module is still listed and alive. The module leaves the global list before it is deleted, so
    // the list never holds a dangling pointer.
    void cleanupTestCase()
    {
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, View);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nOrphanSimulationId, View);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CModuleInterface::GetModuleList().removeAll(m_pModule);
        delete m_pModule;
    }

    void CellPackCountAndTexts_data()
    {
        QTest::addColumn<qint64>("nCount");
        QTest::addColumn<QString>("sDetail");
        QTest::addColumn<int>("nKept");
        QTest::newRow("count -1 keeps all") << qint64(-1) << "in error" << 5;
        QTest::newRow("count 2 keeps the first two") << qint64(2) << "in error" << 2;
        // Zero is a real count, not a sign for "no limit"; only negative counts keep the whole
        // list.
        QTest::newRow("count 0 keeps none") << qint64(0) << "in error" << 0;
        QTest::newRow("a count past the list keeps all") << qint64(9) << "" << 5;
        QTest::newRow("another negative count keeps all") << qint64(-3) << "" << 5;
    }
    void CellPackCountAndTexts()
    {
        QFETCH(qint64, nCount);
        QFETCH(QString, sDetail);
        QFETCH(int, nKept);
        auto* p = new CCellPackSelectable(Mask, m_nSimulationId, View, m_nItem, Five, nCount, sDetail);
        // Nothing has registered the pack explicitly, so the constructor must have done it.
        QVERIFY(CSelectableManager::Instance()->IsRegistered(p));
        QCOMPARE(p->GetCellCount(), qint64(nKept));
        QCOMPARE(p->GetCellPackDrawable()->GetCells(), Five.mid(0, nKept));
        QCOMPARE(p->GetOwnDrawables().size(), 1);
        QCOMPARE(p->GetCellPackDrawable()->GetSelectable(), static_cast<ISelectable*>(p));
        QCOMPARE(p->GetColumnCount(), qint64(2));
        QCOMPARE(p->GetColumnText(0), QString("Wing"));
        // The count, a blank and the detail, the blank even without detail.
        QCOMPARE(p->GetColumnText(1), QString("%1 %2").arg(nKept).arg(sDetail));
        // Column 2 is past the last one, and the answer is a single blank rather than an empty
        // string.
        QCOMPARE(p->GetColumnText(2), QString(" "));
        // The detail stands directly before the bracket, while the blank after the item text is
        // fixed. Five cells give "Error cells: Zone Wing in error[5]", and without a detail "Error
        // cells: Zone Wing [5]".
        QCOMPARE(p->GetStatusbarString(), QString("Error cells: Zone Wing %1[%2]").arg(sDetail).arg(nKept));
        QVERIFY(!p->IsMainSelectable());
        QVERIFY(!p->CanIntegrateScalar() && !p->CanIntegrateForce() && !p->CanCalculateScalarExtreme());
        DeleteRegistered(p);
    }

    void PolygonPackTextsAndSettings()
    {
        // The thickness must be set before the pack is built, since the drawable takes it over at
        // construction.
        CPreferences::Instance().SetDouble("Display.LineThickness", 1.3, 2.0);
        auto* p = new CPolygonPackSelectable(Mask, m_nSimulationId, View, m_nItem, ThreePolygons, ThreePieces,
                                             {"a", "b", "c"});
        // Put back before the first check, because a failing check leaves the function at once and
        // would pass 1.3 on to later tests. It also shows that the existing drawable keeps its
        // 1.3.
        CPreferences::Instance().SetDouble("Display.LineThickness", 2.0, 2.0);
        QVERIFY(CSelectableManager::Instance()->IsRegistered(p));
        QCOMPARE(p->GetPolygonCount(), qint64(3));
        QCOMPARE(p->GetColumnCount(), qint64(2));
        QCOMPARE(p->GetColumnText(0), QString("Wing"));
        QCOMPARE(p->GetColumnText(1), QString("3 Polygons "));
        QCOMPARE(p->GetColumnText(5), QString(" "));
        QCOMPARE(p->GetStatusbarString(), QString("Polygons: Zone Wing [3]"));
        // The texts are put together on each call, so a detail set after construction shows up in
        // both: "3 Polygons " becomes "3 Polygons lift".
        p->SetString("StatusbarDetail", "lift", QString());
        QCOMPARE(p->GetColumnText(1), QString("3 Polygons lift"));
        QCOMPARE(p->GetStatusbarString(), QString("Polygons: Zone Wing lift[3]"));
        CPolygonPackDrawable* d = p->GetPolygonPackDrawable();
        QCOMPARE(d->GetSelectable(), static_cast<ISelectable*>(p));
        QCOMPARE(d->GetWireframeColor(), QColor(Qt::gray));
        QCOMPARE(d->GetShadeColor(), QColor(Qt::gray));
        // The thickness passes through a float, and 1.3 has no exact float value. The expected
        // value takes the same rounding, as a plain 1.3 would differ by more than QCOMPARE
        // tolerates.
        QCOMPARE(d->GetLineThickness(), double(1.3f));
        QCOMPARE(d->GetLabels(), QStringList({"a", "b", "c"}));
        DeleteRegistered(p);

        // Empty lists: a pack that counts 0.
        auto* e = new CPolygonPackSelectable(Mask, m_nSimulationId, View, m_nItem, {}, {}, {});
        QCOMPARE(e->GetColumnText(1), QString("0 Polygons "));
        QCOMPARE(e->GetStatusbarString(), QString("Polygons: Zone Wing [0]"));
        DeleteRegistered(e);
    }

    void MissingOwnerGivesEmptyTexts_data()
    {
        QTest::addColumn<bool>("bOrphan");
        QTest::addColumn<qint64>("nSimulation");
        QTest::addColumn<qint64>("nItem");
        QTest::newRow("no simulation") << false << qint64(4711) << qint64(0);
        // The -2 is a marker that the test replaces with the id made in initTestCase; 4711 is
        // passed on as it stands, as an id that nothing has.
        QTest::newRow("no item") << false << qint64(-2) << qint64(4711);
        QTest::newRow("no module") << true << qint64(-2) << qint64(-2);
    }
    void MissingOwnerGivesEmptyTexts()
    {
        QFETCH(bool, bOrphan);
        QFETCH(qint64, nSimulation);
        QFETCH(qint64, nItem);
        // The orphan flag wins over nSimulation. Otherwise -2 becomes the real simulation and
        // other values pass through: row one gives 4711, row two m_nSimulationId, row three
        // m_nOrphanSimulationId.
        const qint64 s = bOrphan ? m_nOrphanSimulationId : nSimulation == -2 ? m_nSimulationId : nSimulation;
        const qint64 i = nItem == -2 ? m_nItem : nItem;
        auto* c = new CCellPackSelectable(Mask, s, View, i, Five, -1, "d");
        auto* p = new CPolygonPackSelectable(Mask, s, View, i, ThreePolygons, ThreePieces, {});
        // The status text needs the simulation, the item and the module together; one missing part
        // empties the whole text instead of leaving a fragment.
        QVERIFY(c->GetStatusbarString().isEmpty());
        QVERIFY(p->GetStatusbarString().isEmpty());
        // The item is there in the simulation without a module: its text stays.
        QCOMPARE(c->GetColumnText(0), bOrphan ? QString("Fin") : QString(" "));
        QCOMPARE(p->GetColumnText(0), bOrphan ? QString("Fin") : QString(" "));
        // Count and detail are held by the pack itself, so this column is complete even when no
        // owner can be found.
        QCOMPARE(c->GetColumnText(1), QString("5 d"));
        QCOMPARE(p->GetColumnText(1), QString("3 Polygons "));
        DeleteRegistered(c);
        DeleteRegistered(p);
    }

    void ClonesInAnotherView()
    {
        CSelectableManager* m = CSelectableManager::Instance();
        // A count of 3 out of five cells lets the clone show that it takes over the shortened
        // list.
        auto* c = new CCellPackSelectable(Mask, m_nSimulationId, View, m_nItem, Five, 3, "in error");
        c->SetWireframeColor(Qt::magenta, false);
        c->SetDisplayType(5, false);
        c->SetAlpha(40, false);
        // Two labels for three polygons: the list is kept as given, neither padded nor rejected,
        // and the clone must have the same two.
        auto* p = new CPolygonPackSelectable(Mask, m_nSimulationId, View, m_nItem, ThreePolygons, ThreePieces,
                                             {"a", "b"});
        p->SetString("StatusbarDetail", "lift", QString());
        p->SetShadeColor(Qt::red, false);
        p->SetVisible(false, false);

        QList<ISelectable*> qCreated;
        auto n = connect(m, &CSelectableManager::SignalSelectableCreated, [&](ISelectable* s) { qCreated << s; });
        auto* cc = dynamic_cast<CCellPackSelectable*>(c->Clone(OtherView, m_nItem));
        auto* pc = dynamic_cast<CPolygonPackSelectable*>(p->Clone(OtherView, m_nItem));
        disconnect(n);
        // A clone of the wrong type would come out of the dynamic_cast as null and stop the test
        // here, before it is used.
        QVERIFY(cc && pc);
        // Each Clone call announces its new selectable exactly once, in the order of the calls.
        QCOMPARE(qCreated, QList<ISelectable*>({cc, pc}));
        for (ISelectable* s : {static_cast<ISelectable*>(cc), static_cast<ISelectable*>(pc)}) {
            QVERIFY(m->IsRegistered(s));
            QCOMPARE(s->GetViewId(), OtherView);
            QCOMPARE(s->GetSimulationId(), m_nSimulationId);
            QCOMPARE(s->GetMask(), Mask);
        }

        CCellPackDrawable* a = c->GetCellPackDrawable();
        CCellPackDrawable* b = cc->GetCellPackDrawable();
        QCOMPARE(b->GetCells(), Five.mid(0, 3));
        QCOMPARE(cc->GetString("StatusbarDetail", QString()), QString("in error"));
        QCOMPARE(cc->GetColumnText(1), QString("3 in error"));
        QCOMPARE(b->GetWireframeColor(), QColor(Qt::magenta));
        // Compared with the source's drawable, not with the number passed to SetDisplayType, so
        // the check is that both agree.
        QCOMPARE(b->GetDisplayType(), a->GetDisplayType());
        QCOMPARE(b->GetAlpha(), a->GetAlpha());
        QCOMPARE(b->GetViewId(), OtherView);

        CPolygonPackDrawable* e = pc->GetPolygonPackDrawable();
        QCOMPARE(e->GetPolygons(), ThreePolygons);
        QCOMPARE(e->GetTriangulations(), ThreePieces);
        QCOMPARE(e->GetLabels(), QStringList({"a", "b"}));
        QCOMPARE(pc->GetStatusbarString(), QString("Polygons: Zone Wing lift[3]"));
        QCOMPARE(e->GetShadeColor(), QColor(Qt::red));
        QVERIFY(!e->IsVisible());
        QCOMPARE(e->GetLineThickness(), p->GetPolygonPackDrawable()->GetLineThickness());

        // A clone is a separate registered object, so sources and clones each have to be removed.
        for (ISelectable* s : {static_cast<ISelectable*>(cc), static_cast<ISelectable*>(pc),
                               static_cast<ISelectable*>(c), static_cast<ISelectable*>(p)})
            DeleteRegistered(s);
    }
};

QTEST_MAIN(TestPackSelectables)
#include "tst_packselectables.moc"
