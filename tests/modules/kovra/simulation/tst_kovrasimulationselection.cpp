// What a Kovra simulation does with a view's selection: the selection tests
// in both modes, a forcing from two picked zone parts, envelopes, surface
// clones and the lists the shell asks for, zones from grid blocks, the
// derived selectables it makes, and the zone that holds a point (two curved
// zones over a grid file the test writes, with real "Hole" values).
#include "analysis/planeintersector.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "support/kovrazoneworld.h"
#include "support/testenv.h"
#include "support/testselectable.h"

#include <QtTest>

#include <cmath>
#include <functional>

// This has to stand at global scope, because the macro specialises a Qt template; inside the
// unnamed namespace below it would not compile. It also has to come before the qRegisterMetaType
// call that relies on it.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// The helpers and the tests all work in this one view, so a selectable created or selected for
// another view would not show up in their results.
constexpr qint64 View = CKovraZoneWorld::FirstView;

CSelectableManager* Selectables()
{
    return CSelectableManager::Instance();
}

// Hands the manager the complete selection for the simulation in this view; an empty list is how
// the tests clear it.
void Select(const CKovraZoneWorld& w, const QList<ISelectable*>& qSelection)
{
    Selectables()->SetSelection(View, w.m_nSimulation, qSelection);
}

// The mask -1 has every bit set, so no kind is filtered out. The list comes back in the view's own
// order of selectables, which need not be the order that was passed to Select.
QList<ISelectable*> Selected(const CKovraZoneWorld& w)
{
    return Selectables()->GetSelectedSelectables(View, w.m_nSimulation, -1);
}

// Mask 64 limits the lookup to block faces, so a grid surface of kind 1 on the same zone cannot be
// returned by mistake. Callers put the result straight into a selection, so ask only for a face
// the zone has.
ISelectable* Face(const CKovraZoneWorld& w, const CZone* pZone, int nFace)
{
    for (ISelectable* p : Selectables()->GetSelectablesOfItem(View, w.m_nSimulation, pZone->GetId(), 64))
        if (auto* pSurface = dynamic_cast<CSurfaceSelectable*>(p))
            if (pSurface->GetFace() == nFace)
                return p;
    return nullptr;
}

// Builds a patch of kind 1. Along nAxis both range ends must equal nIndex, as in axis 0, index 3,
// range (3, 1, 1) to (3, 3, 2). Constructing it is enough for the manager to list it: no caller
// registers it, yet later queries by mask count it.
ISelectable* GridSurface(const CKovraZoneWorld& w, const CZone* pZone, int nAxis, qint64 nIndex,
                         const IVector3D& nMin, const IVector3D& nMax)
{
    return new CSurfaceSelectable(1, w.m_nSimulation, View, pZone->GetId(), nAxis, nIndex, nMin, nMax, true);
}

// Curved grids over a global index X = i + offset: the nodes of two zones
// whose offsets differ by 3 coincide where they overlap.
DVector3D CurvedPoint(double dOffset, qint64 i, qint64 j, qint64 k)
{
    // Both sine terms and the K slope depend on X or j, never on i alone. That is what makes the
    // zones meet: i = 4 with offset 0 and i = 1 with offset 3 both give X = 4 and therefore
    // identical coordinates.
    const double X = double(i) + dOffset;
    return DVector3D(X + 0.2 * std::sin(0.7 * double(j)), double(j) + 0.1 * std::sin(0.5 * X),
                     double(k) + 0.05 * X);
}

// Averages the eight corners of the cell whose lowest node is (i, j, k), counted from 0. Each
// index must stay at least one below the last node, since the upper corners use index + 1.
DVector3D CellCentre(double dOffset, qint64 i, qint64 j, qint64 k)
{
    DVector3D d;
    // The three low bits of n choose the corner: n = 5 is binary 101, which gives (i + 1, j, k +
    // 1).
    for (int n = 0; n < 8; ++n)
        d += CurvedPoint(dOffset, i + (n & 1), j + ((n >> 1) & 1), k + ((n >> 2) & 1));
    return d * 0.125;
}

} // namespace

// The selection manager is a singleton shared by all the test functions, so those that use it
// build a CKovraZoneWorld of their own and pass its simulation id with their queries. A new test
// should do the same and not count selectables across simulations.
class TestKovraSimulationSelection : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once, before the first test function.
    void initTestCase() { qRegisterMetaType<IVector3D>(); }

    // Each row gives the kinds to select, the mode, and the expected answers of the four selection
    // queries. A kind is a single-bit mask, so the numbers are powers of two. Rows that differ
    // only in mode (0 for edited, 2 for analysis) pin down what the mode changes.
    void selectionTests_data()
    {
        QTest::addColumn<QVector<qint64>>("qKinds");
        QTest::addColumn<qint64>("nMode");
        QTest::addColumn<bool>("bCompatible");
        QTest::addColumn<bool>("bSameKind");
        QTest::addColumn<bool>("bSurface");
        QTest::addColumn<bool>("bBlock");
        using K = QVector<qint64>;
        // An empty selection must answer false to every query, so none of them may treat "no
        // counterexample found" as true.
        QTest::newRow("nothing") << K{} << qint64(0) << false << false << false << false;
        QTest::newRow("two zones") << K{128, 128} << qint64(0) << true << true << true << true;
        // The same two zones as in the row above: mode 2 keeps the selection compatible but turns
        // the other three answers to false.
        QTest::newRow("two zones, analysis") << K{128, 128} << qint64(2) << true << false << false << false;
        // Mixed kinds lose compatibility and sameness, yet still count as surfaces and blocks, so
        // those two queries do not depend on the kinds being equal.
        QTest::newRow("zone and body") << K{128, 256} << qint64(0) << false << false << true << true;
        QTest::newRow("two formations") << K{512, 512} << qint64(0) << true << true << true << true;
        // Together with the next row this shows that number matters for kind 16: one is
        // compatible, two are not, although they are of the same kind.
        QTest::newRow("two conditions") << K{16, 16} << qint64(0) << false << true << true << false;
        QTest::newRow("one condition") << K{16} << qint64(0) << true << true << true << false;
        QTest::newRow("one condition, analysis") << K{16} << qint64(2) << true << false << false << false;
        // A lone block face is not even "same kind", unlike other single selections in mode 0. In
        // the next row it sits beside a zone and does not spoil the zone's surface and block
        // answers.
        QTest::newRow("block face") << K{64} << qint64(0) << false << false << false << false;
        QTest::newRow("zone and block face") << K{128, 64} << qint64(0) << false << false << true << true;
        // This row and the next three cover kinds that are recognised as the same kind but have no
        // compatible selection.
        QTest::newRow("warning cells") << K{16384} << qint64(0) << false << true << false << false;
        QTest::newRow("interpolation cells") << K{32768, 32768} << qint64(0) << false << true << false << false;
        QTest::newRow("used cells") << K{65536} << qint64(0) << false << true << false << false;
        QTest::newRow("polygon pack") << K{131072} << qint64(0) << false << true << false << false;
        QTest::newRow("zone, analysis") << K{128} << qint64(2) << true << false << false << false;
        QTest::newRow("zone, edited") << K{128} << qint64(0) << true << true << true << true;
        // Iso-surfaces answer alike in both modes, in contrast to the zones above.
        QTest::newRow("two iso-surfaces") << K{4, 4} << qint64(0) << false << true << true << false;
        QTest::newRow("two iso-surfaces, analysis") << K{4, 4} << qint64(2) << false << true << true << false;
        // Extreme points and vertices keep the same-kind and surface answers in mode 2, where
        // zones and conditions lose them. For a vertex only the block answer changes with the
        // mode.
        QTest::newRow("extreme point, analysis") << K{8192} << qint64(2) << true << true << true << false;
        QTest::newRow("vertex, analysis") << K{4096} << qint64(2) << true << true << true << false;
        QTest::newRow("vertex, edited") << K{4096} << qint64(0) << true << true << true << true;
        QTest::newRow("phantom and envelope") << K{32, 8} << qint64(0) << false << false << true << true;
        QTest::newRow("forcing, analysis") << K{1024} << qint64(2) << true << false << false << false;
    }
    void selectionTests()
    {
        QFETCH(QVector<qint64>, qKinds);
        QFETCH(qint64, nMode);
        QFETCH(bool, bCompatible);
        QFETCH(bool, bSameKind);
        QFETCH(bool, bSurface);
        QFETCH(bool, bBlock);
        CKovraZoneWorld w(false);
        CKovraSimulation* p = w.m_pSimulation;
        p->SetMode(nMode);
        // One unselected selectable of every kind beside the selection.
        for (qint64 nKind : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192})
            new CTestSelectable(nKind, w.m_nSimulation, View);
        // These are created after the unselected ones and in row order, so the view's order
        // matches this list and the comparison at the end can be exact.
        QList<ISelectable*> qSelection;
        for (qint64 nKind : qKinds)
            qSelection << new CTestSelectable(nKind, w.m_nSimulation, View);
        Select(w, qSelection);
        QCOMPARE(p->IsSelectionCompatible(View), bCompatible);
        QCOMPARE(p->IsSelectionSameKind(View), bSameKind);
        QCOMPARE(p->IsSurfaceSelection(View), bSurface);
        QCOMPARE(p->IsBlockSelection(View), bBlock);

        // A compatible selection asks for its dock, with every selected selectable.
        int nAsked = 0;
        QVector<ISelectable*> qAsked;
        // The lambda writes to locals by reference while the manager outlives this function, so
        // the connection must be cut before they go out of scope. Keep checks out of the stretch
        // up to the disconnect: a failing QCOMPARE returns at once and would leave it connected.
        const auto qConnection = QObject::connect(
            Selectables(), qOverload<QVector<ISelectable*>>(&CSelectableManager::SignalSelectableDoubleClicked),
            [&](QVector<ISelectable*> q) {
                ++nAsked;
                qAsked = q;
            });
        p->UpdateSelection(View);
        QObject::disconnect(qConnection);
        // An incompatible selection must send no signal at all, and a compatible one exactly one,
        // not one per selectable.
        QCOMPARE(nAsked, bCompatible ? 1 : 0);
        if (bCompatible)
            QCOMPARE(QList<ISelectable*>(qAsked.toList()), qSelection);
    }

    void itemListsOfTheView()
    {
        CKovraZoneWorld w(false);
        CKovraSimulation* p = w.m_pSimulation;
        CZone* pZone = w.AddZone(IVector3D(4, 4, 4));
        // The second argument tells the conditions apart: 0 for the two walls, 2 for the one that
        // the boundary list has to leave out.
        const qint64 nWall = pZone->AddBC(0, 0, true);
        const qint64 nInflow = pZone->AddBC(1, 2, true);
        const qint64 nSecondWall = pZone->AddBC(4, 0, true);
        QVector<qint64> qExpected;
        for (qint64 nBC : {nWall, nSecondWall})
            for (const ISelectable* s : pZone->GetBCSelectables(View, nBC))
                qExpected << s->GetId();
        // Guards the comparison below, which would also pass if both lists were empty.
        QCOMPARE(qExpected.size(), 2);
        // Shows that the third condition does have selectables, so its absence from the result
        // comes from filtering and not from having nothing to list.
        QVERIFY(!pZone->GetBCSelectables(View, nInflow).isEmpty());
        QCOMPARE(p->GetBoundarySelectableIds(View), qExpected);

        ISelectable* pMain = pZone->GetMainSelectable(View);
        auto* pVertex = new CTestSelectable(4096, w.m_nSimulation, View);
        auto* pForcing = new CTestSelectable(1024, w.m_nSimulation, View);
        Select(w, {pMain, Face(w, pZone, 2), pVertex, pForcing, pZone->GetBCSelectables(View, nWall).first()});
        // Of the five selected, the block face and the condition's selectable drop out, since they
        // are parts of a zone and not items' own selectables.
        QCOMPARE(p->GetSelectedItemSelectables(View), QList<ISelectable*>({pMain, pVertex, pForcing}));
    }

    void forcingFromSelection()
    {
        CKovraZoneWorld w(false);
        CKovraSimulation* p = w.m_pSimulation;
        CZone* pA = w.AddZone(IVector3D(4, 5, 6));
        CZone* pB = w.AddZone(IVector3D(3, 3, 3));
        const IVector3D nOne(1, 1, 1);
        const auto fnNoForcing = [&] { return p->GetItems(CForcing::ItemKind).isEmpty(); };
        // Compares one side (0 or 1) of a forcing with the expected zone, face and node range. A
        // failing check inside a lambda returns from the lambda only: the failure is recorded, but
        // the test function carries on with its next step.
        const auto fnCheck = [&](qint64 nId, int nSide, const CZone* pZone, qint64 nFace, const IVector3D& nMin,
                                 const IVector3D& nMax) {
            const auto* pForcing = dynamic_cast<const CForcing*>(p->FindItem(nId, -1));
            QVERIFY(pForcing);
            QCOMPARE(pForcing->GetZoneId(nSide), pZone->GetId());
            QCOMPARE(pForcing->GetZoneFace(nSide), nFace);
            QCOMPARE(pForcing->GetZoneIJKMin(nSide), nMin);
            QCOMPARE(pForcing->GetZoneIJKMax(nSide), nMax);
        };

        // One, three, and parts that are no zone patch make nothing.
        Select(w, {pA->GetMainSelectable(View)});
        // -1 is the answer for every selection that cannot become a forcing.
        QCOMPARE(p->CreateForcingFromSelection(View), qint64(-1));
        Select(w, {pA->GetMainSelectable(View), pB->GetMainSelectable(View), Face(w, pA, 0)});
        QCOMPARE(p->CreateForcingFromSelection(View), qint64(-1));
        Select(w, {pA->GetMainSelectable(View), new CTestSelectable(4096, w.m_nSimulation, View)});
        QCOMPARE(p->CreateForcingFromSelection(View), qint64(-1));
        // A grid surface inside the zone fails, even as the second side.
        Select(w, {Face(w, pB, 1), GridSurface(w, pA, 1, 3, IVector3D(1, 3, 1), IVector3D(4, 3, 6))});
        // A has 5 nodes along J, so J = 3 touches neither end and belongs to no face. The other
        // part, a real face of B, shows that one good side is not enough.
        QCOMPARE(p->CreateForcingFromSelection(View), qint64(-1));
        // Checked after all the refused attempts, so a forcing that was created and then given up
        // would be noticed here.
        QVERIFY(fnNoForcing());

        // Two zones: face 4 and the whole zones.
        Select(w, {pA->GetMainSelectable(View), pB->GetMainSelectable(View)});
        qint64 nId = p->CreateForcingFromSelection(View);
        QVERIFY(nId != -1);
        // Ranges count nodes from 1 and include both ends, so a whole zone runs from (1, 1, 1) to
        // its dimensions.
        fnCheck(nId, 0, pA, 4, nOne, IVector3D(4, 5, 6));
        fnCheck(nId, 1, pB, 4, nOne, IVector3D(3, 3, 3));
        // The new forcing is opened and selected alone.
        const ISelectable* pForcingMain = p->FindItem(nId, -1)->GetMainSelectable(View);
        QVERIFY(pForcingMain);
        // The const_cast only makes the list types match; the pointer is compared and nothing is
        // changed through it.
        QCOMPARE(Selected(w), QList<ISelectable*>({const_cast<ISelectable*>(pForcingMain)}));

        // Grid surfaces at I = 1 and I = ni.
        Select(w, {GridSurface(w, pA, 0, 1, IVector3D(1, 2, 2), IVector3D(1, 4, 5)),
                   GridSurface(w, pB, 0, 3, IVector3D(3, 1, 1), IVector3D(3, 3, 2))});
        nId = p->CreateForcingFromSelection(View);
        QVERIFY(nId != -1);
        // The faces checked here follow 2 * axis, plus 1 at the high end: I = 1 gives face 0, I =
        // 3 on B (its last node) gives face 1, and J = 5 on A below gives face 3. The patch keeps
        // its own range instead of growing to the full face.
        fnCheck(nId, 0, pA, 0, IVector3D(1, 2, 2), IVector3D(1, 4, 5));
        fnCheck(nId, 1, pB, 1, IVector3D(3, 1, 1), IVector3D(3, 3, 2));

        // A block face with the whole zone; a condition's face and range. The
        // sides follow the view's order of the selectables (the condition's
        // came last).
        const qint64 nBC = pA->AddBC(3, 0, true);
        // The range must lie on the condition's face: face 3 is the last J, so J is 5 at both
        // ends.
        pA->SetBCRange(nBC, IVector3D(1, 5, 2), IVector3D(4, 5, 4));
        Select(w, {pA->GetBCSelectables(View, nBC).first(), Face(w, pB, 5)});
        nId = p->CreateForcingFromSelection(View);
        QVERIFY(nId != -1);
        fnCheck(nId, 0, pB, 5, nOne, IVector3D(3, 3, 3));
        fnCheck(nId, 1, pA, 3, IVector3D(1, 5, 2), IVector3D(4, 5, 4));
        // One forcing for each successful call: a new one neither replaces nor removes those made
        // earlier.
        QCOMPARE(p->GetItems(CForcing::ItemKind).size(), 3);
    }

    void envelopesAndClones()
    {
        CKovraZoneWorld w(false);
        CKovraSimulation* p = w.m_pSimulation;
        CZone* pA = w.AddZone(IVector3D(4, 5, 6));
        CZone* pB = w.AddZone(IVector3D(3, 3, 3));

        // Nothing selected: nothing changes.
        p->AddEnvelopesToSelectedZones(View);
        QVERIFY(pA->GetEnvelopeIds().isEmpty());

        Select(w, {pA->GetMainSelectable(View)});
        p->AddEnvelopesToSelectedZones(View);
        // Envelope ids start at 1 in every zone. B also gets 1 further down, while A moves on to
        // 2, so an id means something only together with its zone.
        QCOMPARE(pA->GetEnvelopeIds(), QVector<qint64>({1}));
        QCOMPARE(pA->GetEnvelopeIJKMin(1), IVector3D(1, 1, 1));
        QCOMPARE(pA->GetEnvelopeIJKMax(1), IVector3D(4, 5, 6));
        const QList<ISelectable*> qEnvelopes = pA->GetEnvelopeSelectables(View, 1);
        QCOMPARE(qEnvelopes.size(), 1);
        QCOMPARE(qEnvelopes.first()->GetDisplayType(), 1);
        // With a single zone the new envelope takes over the selection, unlike the case of two
        // zones below.
        QCOMPARE(Selected(w), qEnvelopes);

        // Two zones: one envelope each, the selection stays.
        Select(w, {pA->GetMainSelectable(View), pB->GetMainSelectable(View)});
        p->AddEnvelopesToSelectedZones(View);
        QCOMPARE(pA->GetEnvelopeIds(), QVector<qint64>({1, 2}));
        QCOMPARE(pB->GetEnvelopeIds(), QVector<qint64>({1}));
        QCOMPARE(Selected(w).size(), 2);

        // One grid surface: one clone, selected; two: two clones.
        ISelectable* pSurface = GridSurface(w, pA, 2, 3, IVector3D(1, 1, 3), IVector3D(4, 5, 3));
        // Asks the manager anew on every call, so the counts include clones made in between. New
        // surfaces go to the end, which is why last() is the clone.
        const auto fnSurfaces = [&] { return Selectables()->GetSelectablesByMask(View, w.m_nSimulation, 1); };
        Select(w, {pSurface});
        p->DuplicateSelectedSurfaces(View);
        QCOMPARE(fnSurfaces().size(), 2);
        auto* pClone = dynamic_cast<CSurfaceSelectable*>(fnSurfaces().last());
        // The pointer comparison rules out getting the source surface back as its own clone.
        QVERIFY(pClone && pClone != pSurface);
        QCOMPARE(pClone->GetItemId(), pA->GetId());
        QCOMPARE(pClone->GetConstantIndex(2), qint64(3));
        QCOMPARE(Selected(w), QList<ISelectable*>({pClone}));
        Select(w, fnSurfaces());
        p->DuplicateSelectedSurfaces(View);
        // Both surfaces were selected, so two become four: every selected surface is cloned once.
        QCOMPARE(fnSurfaces().size(), 4);
        QCOMPARE(Selected(w).size(), 2);
        // No coordinate surface selected: nothing.
        p->DuplicateSelectedCoordinateSurfaces(View);
        // The selection still holds grid surfaces of kind 1, and these must not be taken for
        // coordinate surfaces of kind 2.
        QVERIFY(Selectables()->GetSelectablesByMask(View, w.m_nSimulation, 2).isEmpty());
        // Created unopened, so it does not select itself; the next line has to do that before
        // there is anything to duplicate.
        const qint64 nCut = p->CreateCoordinateSurface(View, false);
        Select(w, {Selectables()->GetSelectable(View, -1, nCut)});
        p->DuplicateSelectedCoordinateSurfaces(View);
        QCOMPARE(Selectables()->GetSelectablesByMask(View, w.m_nSimulation, 2).size(), 2);

        // The crop pieces go; the overlap search leaves everything as it was.
        pA->ComputeCropPieces(20);
        // Makes sure there really are several pieces, as the zero count after clearing would
        // otherwise prove nothing.
        QVERIFY(pA->GetCropCount() > 1);
        p->ClearZoneCropPieces();
        QCOMPARE(pA->GetCropCount(), qint64(0));
        // The serialized bytes, the selection and the number of selectables are taken together
        // before both searches, so a change in any of the three shows up.
        const QByteArray qBefore = p->Serialize();
        const QList<ISelectable*> qSelection = Selected(w);
        const int nSelectables = Selectables()->GetSelectables(View, w.m_nSimulation).size();
        p->SearchPossibleForceOverlaps({pA->GetId(), pB->GetId()}, 10.0, 0.5);
        // An empty zone list with zero limits has to be accepted and leave no trace either.
        p->SearchPossibleForceOverlaps({}, 0.0, 0.0);
        QCOMPARE(p->Serialize(), qBefore);
        QCOMPARE(Selected(w), qSelection);
        QCOMPARE(Selectables()->GetSelectables(View, w.m_nSimulation).size(), nSelectables);
        QVERIFY(p->GetForceOverlapSuggestions().isEmpty());
    }

    void zoneFromGrid()
    {
        CKovraZoneWorld w(false);
        CKovraSimulation* p = w.m_pSimulation;
        const QString sFile = TestEnv::SourcePath("examples/sample.xyz");
        // The block index counts from 0, so 1 picks the second block; the dimensions passed have
        // to be those of that block.
        const qint64 nId = p->CreateZoneFromGrid(sFile, 1, IVector3D(3, 4, 3));
        QVERIFY(nId != -1);
        const CItem* pZone = p->FindItem(nId, -1);
        QCOMPARE(pZone->GetType(), qint64(0));
        QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), sFile);
        QCOMPARE(pZone->GetInt("Grid.FileIndex", -1), qint64(1));
        QCOMPARE(pZone->GetDimensions(), IVector3D(3, 4, 3));
        QCOMPARE(pZone->GetDescription(), QString("(3 x 4 x 3)"));
        // Creating the zone makes no selectable of any kind; the mask -1 would find them all.
        QVERIFY(Selectables()->GetSelectablesOfItem(View, w.m_nSimulation, nId, -1).isEmpty());
        // The second block of the sample starts at x = 4.
        IGrid* pGrid = CGridManager::Instance()->getGrid(w.m_nSimulation, nId, pZone->GetInnerId(), -1.0);
        QVERIFY(pGrid);
        // 3 * 4 * 3 = 36 nodes, so the whole block was read.
        QCOMPARE(pGrid->GetPointCount(), qint64(36));
        DVector3D dFirst;
        pGrid->GetPointByIndex(0, dFirst);
        QCOMPARE(dFirst.x, 4.0);
        // The grid is given back only after the last read through pGrid.
        pGrid->Dispose();
    }

    void derivedSelectables()
    {
        CKovraZoneWorld w(false);
        CKovraSimulation* p = w.m_pSimulation;
        CZone* pZoneA = w.AddZone(IVector3D(3, 3, 3));
        CZone* pZoneB = w.AddZone(IVector3D(3, 3, 3));
        CKovraItem* pBody1 = w.AddItem(1);
        w.AddItem(1); // a body without selectables is passed over
        CKovraItem* pBody3 = w.AddItem(1);
        // Only the first and third bodies get a main selectable, so a correct list of bodies holds
        // two ids and not three.
        pBody1->CreateMainSelectable(-1);
        pBody3->CreateMainSelectable(-1);
        const QVector<qint64> qBodies{pBody1->GetMainSelectable(View)->GetId(),
                                      pBody3->GetMainSelectable(View)->GetId()};
        const auto fnFind = [&](qint64 nId) { return Selectables()->GetSelectable(View, w.m_nSimulation, nId); };

        // Extreme points: nothing selected takes every body only when opened.
        Select(w, {});
        auto* pBare = dynamic_cast<CExtremePointSelectable*>(fnFind(p->CreateExtremePoint(View, false)));
        QVERIFY(pBare);
        // The selection is empty and the point is not opened, so it has nothing to fall back on
        // and does not select itself.
        QVERIFY(pBare->GetSubjects().isEmpty());
        QVERIFY(!pBare->IsSelected());
        auto* pOpen = dynamic_cast<CExtremePointSelectable*>(fnFind(p->CreateExtremePoint(View, true)));
        QVERIFY(pOpen);
        QCOMPARE(pOpen->GetSubjects(), qBodies);
        QCOMPARE(pOpen->GetMask(), qint64(8192));
        // An extreme point belongs to no item, hence the item id -1; it is found through its own
        // selectable id.
        QCOMPARE(pOpen->GetItemId(), qint64(-1));
        QCOMPARE(Selected(w), QList<ISelectable*>({pOpen}));
        // A selected zone is the subject, opened or not.
        Select(w, {pZoneB->GetMainSelectable(View)});
        auto* pOfZone = dynamic_cast<CExtremePointSelectable*>(fnFind(p->CreateExtremePoint(View, false)));
        QCOMPARE(pOfZone->GetSubjects(), QVector<qint64>({pZoneB->GetMainSelectable(View)->GetId()}));

        // A coordinate surface whose selection cannot be cut falls back to the bodies.
        Select(w, {new CTestSelectable(4096, w.m_nSimulation, View)});
        auto* pCut = dynamic_cast<CCoordinateSurfaceSelectable*>(fnFind(p->CreateCoordinateSurface(View, true)));
        QVERIFY(pCut);
        QCOMPARE(pCut->GetMask(), qint64(2));
        QCOMPARE(pCut->GetPlaneIntersector()->GetItems(), qBodies);
        QCOMPARE(Selected(w), QList<ISelectable*>({pCut}));
        // The same call without opening: no fallback to the bodies takes place, and the list of
        // items to cut stays empty.
        auto* pBareCut = dynamic_cast<CCoordinateSurfaceSelectable*>(fnFind(p->CreateCoordinateSurface(View, false)));
        QVERIFY(pBareCut->GetPlaneIntersector()->GetItems().isEmpty());

        // An iso-surface opened takes every zone; a streamline is opened.
        auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(fnFind(p->CreateIsoSurface(View, true)));
        QVERIFY(pIso);
        QCOMPARE(pIso->GetMask(), qint64(4));
        // An iso-surface keeps the ids of its zones as items, whereas the extreme point and the
        // cut above keep ids of selectables. The two cannot be swapped.
        QCOMPARE(pIso->GetSubjectItemIds(), QVector<qint64>({pZoneA->GetId(), pZoneB->GetId()}));
        auto* pBareIso = dynamic_cast<CISOSurfaceSelectable*>(fnFind(p->CreateIsoSurface(View, false)));
        QVERIFY(pBareIso->GetSubjectItemIds().isEmpty());
        auto* pLine = dynamic_cast<CStreamlineSelectable*>(fnFind(p->CreateStreamline(View, true)));
        QVERIFY(pLine);
        QCOMPARE(pLine->GetMask(), qint64(524288));
        QCOMPARE(Selected(w), QList<ISelectable*>({pLine}));
        // The extreme-point dock reaches the simulation through its interface.
        IExtremePointCreator* pCreator = p;
        QVERIFY(fnFind(pCreator->CreateExtremePoint(View, false)));
    }

    void zoneAtPoint()
    {
        CKovraZoneWorld w(false);
        const QString sFile = w.File("curved.xyz");
        // With 6 nodes along I, A covers X = 0 to 5 and B covers X = 3 to 8, so they share X = 3
        // to 5. A point in that stretch lies in both zones, and the hint decides which one is
        // reported.
        const IVector3D nDims(6, 5, 4);
        // The fixture counts nodes from 1.
        QVERIFY(GridFixture::WritePlot3D(sFile, {nDims, nDims}, [](int b, qint64 i, qint64 j, qint64 k) {
            return CurvedPoint(b == 0 ? 0.0 : 3.0, i - 1, j - 1, k - 1);
        }));
        CZone* pA = w.AddZone(nDims, sFile, 0, false);
        CZone* pB = w.AddZone(nDims, sFile, 1, false);
        // Every node gets the same value, so the results below depend on geometry, hints and zone
        // order alone.
        for (const CZone* pZone : {pA, pB})
            QVERIFY(w.SetHoles(pZone, [](qint64, qint64, qint64) { return 1.0; }));
        CKovraSimulation* p = w.m_pSimulation;
        // Numbers a cell by its lowest node, counted from 0, with i running fastest and node
        // counts as strides: (1, 2, 1) is 1 + 6 * (2 + 5 * 1) = 43, and (4, 2, 1) is 46.
        const auto fnIndex = [&](qint64 i, qint64 j, qint64 k) { return i + nDims.i * (j + nDims.j * k); };
        // B's cell (1, 2, 1) is A's cell (4, 2, 1).
        const DVector3D dPoint = CellCentre(3.0, 1, 2, 1);

        // Through the simulation: no hint finds the first zone in item order.
        qint64 nCell = -1;
        QCOMPARE(p->FindZoneAtPoint(5, nullptr, nCell, dPoint, -1.0), static_cast<CItem*>(pA));
        QCOMPARE(nCell, fnIndex(4, 2, 1));
        nCell = fnIndex(1, 2, 1);
        // A also holds the point and comes first in item order, so getting B back shows that the
        // hint takes precedence.
        QCOMPARE(p->FindZoneAtPoint(5, pB, nCell, dPoint, -1.0), static_cast<CItem*>(pB));
        QCOMPARE(nCell, fnIndex(1, 2, 1));

        // The searches made, with the zones' own cell search.
        // Per search: the zone id, then the six range limits.
        QVector<QVector<qint64>> qCalls;
        // Passes the search on unchanged and records it first, so the tests can check which boxes
        // were tried as well as what was found.
        const CKovraSimulation::ZoneCellSearch fnCounted = [&](const CZone& z, qint64 i0, qint64 i1, qint64 j0,
                                                               qint64 j1, qint64 k0, qint64 k1, double x, double y,
                                                               double zz, double t) {
            qCalls << QVector<qint64>{z.GetId(), i0, i1, j0, j1, k0, k1};
            return z.LocatePoint(i0, i1, j0, j1, k0, k1, x, y, zz, t);
        };
        const QVector<CItem*> qZones{pA, pB};
        const auto fnFind = [&](CItem* pHint, qint64& n, const DVector3D& d) {
            // Without clearing, the counts would add up over successive lookups.
            qCalls.clear();
            return CKovraSimulation::FindZoneAtPoint(qZones, 5, pHint, n, d, -1.0, fnCounted);
        };
        // The given cell holds the point: one search, of that cell only.
        nCell = fnIndex(1, 2, 1);
        QCOMPARE(fnFind(pB, nCell, dPoint), static_cast<CItem*>(pB));
        QCOMPARE(qCalls.size(), 1);
        QCOMPARE(qCalls[0][0], pB->GetId());
        // The limits are node numbers with both ends included, so one cell spans two nodes per
        // axis: cell (1, 2, 1) becomes 1 to 2, 2 to 3 and 1 to 2.
        QCOMPARE(qCalls[0].mid(1), QVector<qint64>({1, 2, 2, 3, 1, 2}));
        // A neighbour two cells off: the margin box finds it, still in B alone.
        nCell = fnIndex(3, 3, 2);
        QCOMPARE(fnFind(pB, nCell, dPoint), static_cast<CItem*>(pB));
        QCOMPARE(nCell, fnIndex(1, 2, 1));
        QCOMPARE(qCalls.size(), 2);
        // The number 5 passed to the search widens the cell on each side, and the result is cut to
        // the zone. For i = 3, the nodes 3 to 4 become -2 to 9 and then 0 to 5. In this small zone
        // the box therefore equals the whole zone.
        QCOMPARE(qCalls[1].mid(1), QVector<qint64>({0, 5, 0, 4, 0, 3}));
        // A stale index (past B's cells) is no hint: the whole of B is searched.
        for (qint64 nStale : {qint64(6 * 5 * 4), qint64(1000000), qint64(-7)}) {
            // Set anew in each round, because the lookup writes the cell it found back into nCell.
            nCell = nStale;
            QCOMPARE(fnFind(pB, nCell, dPoint), static_cast<CItem*>(pB));
            QCOMPARE(qCalls.size(), 1);
            QCOMPARE(qCalls[0].mid(1), QVector<qint64>({0, 5, 0, 4, 0, 3}));
        }
        // A point of A alone, hinted in B: B, then A.
        const DVector3D dOnlyA = CellCentre(0.0, 1, 1, 1);
        nCell = fnIndex(1, 2, 1);
        QCOMPARE(fnFind(pB, nCell, dOnlyA), static_cast<CItem*>(pA));
        // The index returned counts in the zone that was found, here A, and not in the hinted one.
        QCOMPARE(nCell, fnIndex(1, 1, 1));
        QCOMPARE(qCalls.last()[0], pA->GetId());
        // Nowhere: null and -1; with nothing to search the index stays.
        nCell = fnIndex(1, 2, 1);
        QCOMPARE(fnFind(pB, nCell, DVector3D(50, 50, 50)), static_cast<CItem*>(nullptr));
        QCOMPARE(nCell, qint64(-1));
        // Any recognisable value would do; it is there to show whether the call writes to the
        // index.
        nCell = 17;
        QCOMPARE(CKovraSimulation::FindZoneAtPoint({}, 5, nullptr, nCell, dPoint, -1.0, fnCounted),
                 static_cast<CItem*>(nullptr));
        QCOMPARE(nCell, qint64(17));
        nCell = 17;
        QCOMPARE(p->FindZoneAtPoint(5, nullptr, nCell, DVector3D(50, 50, 50), -1.0), static_cast<CItem*>(nullptr));
        // The simulation does have zones to search, so a miss sets the index to -1, unlike the
        // empty list above.
        QCOMPARE(nCell, qint64(-1));
    }

    // A flat zone (nk = 1) searches K in [0, 0] in every box.
    void flatZoneSearchesOneLayer()
    {
        // No grid is needed, as the search passed in below never reads one; the dimensions alone
        // determine the boxes.
        CZone qFlat;
        qFlat.SetDimensions(IVector3D(5, 5, 1));
        // Per search: the zone id, then the six range limits.
        QVector<QVector<qint64>> qCalls;
        // Always reports a miss, which forces the lookup through every box it knows.
        const CKovraSimulation::ZoneCellSearch fnNone = [&](const CZone& z, qint64 i0, qint64 i1, qint64 j0,
                                                            qint64 j1, qint64 k0, qint64 k1, double, double, double,
                                                            double) {
            qCalls << QVector<qint64>{z.GetId(), i0, i1, j0, j1, k0, k1};
            return qint64(-1);
        };
        // In a 5 x 5 x 1 zone, 7 is 2 + 5 * (1 + 5 * 0).
        qint64 nCell = 7; // (2, 1, 0)
        QCOMPARE(CKovraSimulation::FindZoneAtPoint({&qFlat}, 1, &qFlat, nCell, DVector3D(), -1.0, fnNone),
                 static_cast<CItem*>(nullptr));
        QCOMPARE(nCell, qint64(-1));
        // The order is the hinted cell, then the box around it, then the whole zone.
        QCOMPARE(qCalls.size(), 3);
        // Along K the upper node would be 1, but the only layer is 0, so both limits stay at 0 and
        // no node outside the zone is asked for.
        QCOMPARE(qCalls[0].mid(1), QVector<qint64>({2, 3, 1, 2, 0, 0}));
        // The margin is 1 here: i = 2 to 3 becomes 1 to 4, and j = 1 to 2 becomes 0 to 3.
        QCOMPARE(qCalls[1].mid(1), QVector<qint64>({1, 4, 0, 3, 0, 0}));
        QCOMPARE(qCalls[2].mid(1), QVector<qint64>({0, 4, 0, 4, 0, 0}));
    }
};

// Supplies main() and runs the private slots. The moc file has to be included after the class
// because a Q_OBJECT class declared in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestKovraSimulationSelection)
#include "tst_kovrasimulationselection.moc"
