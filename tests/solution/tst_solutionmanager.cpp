// The solution manager over PLOT3D function files written by the test: time
// levels and their blends, blocks and packs, grid-coordinate and derived
// solutions, replacement, removal and re-timing. Every test ends with every
// solution handed back, every use count at zero, nothing left registered and
// the memory manager's total back where it started.
#include "core/item.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "simulation/simulationmanager.h"
#include "solution/expressionvariable.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"
#include "solution/solutionviews.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/gridfixture.h"
#include "support/solutionfixture.h"
#include "support/testsimulation.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// The three extents differ, so mixed-up directions show in the values. Indexes count from 1 and
// both corners belong to the range, which makes 24 points.
const IVector3D Dims(4, 3, 2);
const IVector3D Low(1, 1, 1);
const IVector3D High(4, 3, 2);

CSolutionManager* Solutions()
{
    return CSolutionManager::Instance();
}

// Value of variable v of block b at (i, j, k) in a file of the given base.
double Value(double dBase, int b, int v, qint64 i, qint64 j, qint64 k)
{
    // The point number runs with i fastest: with base 1000, (2, 1, 1) gives 1001, (1, 2, 1) gives
    // 1004, (1, 1, 2) gives 1012 and (4, 3, 2) gives 1023. A second block adds 100 and the second
    // variable 0.5, so a value tells its file, block, variable and point.
    return dBase + 100 * b + ((k - 1) * Dims.j + (j - 1)) * Dims.i + (i - 1) + (v ? 0.5 : 0.0);
}

} // namespace

// Each test starts from the simulation, the two items and the variables P and Q that init makes.
// Solutions are mostly taken through Get, which notes them in m_qHeld, so cleanup can hand back
// what a test still holds, even one that stopped at a failed check.
class TestSolutionManager : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run, so a file written by one is there for the next.
    QTemporaryDir m_qDir;
    qint64 m_nSimulation = -1;
    qint64 m_nItem = -1;
    qint64 m_nBlockItem = -1;
    qint64 m_nP = -1;
    qint64 m_nQ = -1;
    // Memory total before the test made anything; cleanup compares against it.
    qint64 m_nStartUsage = 0;
    // Solutions obtained and not yet disposed of, one entry for each successful Get.
    QVector<ISolution*> m_qHeld;

    // The name follows from the base and the block count, so File(1000) is f1000_1.f on each call.
    // Tests rely on that to compare the names the manager reports with a fresh call, and the file
    // is written once.
    QString File(double dBase, int nBlocks = 1)
    {
        const QString sName = m_qDir.filePath(QString("f%1_%2.f").arg(dBase).arg(nBlocks));
        if (!QFile::exists(sName))
            SolutionFixture::WriteFunctionFile(sName, QVector<IVector3D>(nBlocks, Dims), 2,
                                               [dBase](int b, int v, qint64 i, qint64 j, qint64 k) {
                                                   return Value(dBase, b, v, i, j, k);
                                               });
        return sName;
    }

    // Q is read from the file's second variable (index 1), any other from the first. nOrigin is
    // where the block's first point lies in the item's index space, and a time of -1 marks a
    // steady solution.
    void Add(qint64 nItem, qint64 nVariable, const QString& sFile, double dTime, int nBlock = 0,
             const IVector3D& nOrigin = Low)
    {
        Solutions()->AddStructuredSolution(m_nSimulation, nItem, nVariable, sFile, nBlock, nVariable == m_nQ ? 1 : 0,
                                           dTime, Dims, nOrigin, false);
    }

    // Steady level 9000 and timed levels 0 (1000), 10 (2000), 20 (3000).
    void AddTimeLevels()
    {
        // The levels go in out of time order, so a lookup that trusted the order of registration
        // would blend the wrong pair.
        Add(m_nItem, m_nP, File(1000), 0.0);
        Add(m_nItem, m_nP, File(3000), 20.0);
        Add(m_nItem, m_nP, File(9000), -1.0);
        Add(m_nItem, m_nP, File(2000), 10.0);
    }

    // The default item is -2 because -1 is a request in its own right, for all items together. A
    // null result is passed on without being noted, so callers check it themselves.
    ISolution* Get(qint64 nVariable, double dTime, qint64 nItem = -2, const IVector3D& nLow = Low,
                   const IVector3D& nHigh = High)
    {
        ISolution* p = Solutions()->GetSolution(nVariable, m_nSimulation, nItem == -2 ? m_nItem : nItem, nLow, nHigh,
                                                dTime);
        if (p)
            m_qHeld.append(p);
        return p;
    }

    // Takes a solution that came from Get, not null. It leaves the list first, or cleanup would
    // dispose of it a second time; one entry goes at a time, so a pointer obtained twice stays
    // listed for its second Dispose.
    void Dispose(ISolution* p)
    {
        m_qHeld.removeOne(p);
        p->Dispose();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
    }

    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see each other's records.
    void init()
    {
        // Read before the simulation exists, so that whatever the test allocates counts against
        // it.
        m_nStartUsage = CMemoryManager::Instance()->GetUsage().k;
        auto* pSimulation = new CTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        m_nItem = pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        m_nBlockItem = pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        pSimulation->FindItem(m_nItem, -1)->SetInt("#GridType", 1, 0);
        pSimulation->FindItem(m_nBlockItem, -1)->SetInt("#GridType", 1, 0);
        // The tests keep the IDs of the variables, not the pointers; cleanup removes them through
        // the variable manager.
        auto* p = new IVariable(m_nSimulation, true);
        p->SetName("P");
        m_nP = p->GetId();
        auto* q = new IVariable(m_nSimulation, true);
        q->SetName("Q");
        m_nQ = q->GetId();
    }

    // Whatever a test did, everything comes back.
    void cleanup()
    {
        // Held solutions go back before the records are removed: a record whose solution is still
        // held stays registered, and the count below would not reach zero.
        for (ISolution* p : m_qHeld)
            p->Dispose();
        m_qHeld.clear();
        // An ID of -1 stands for all: here all items and all variables of the simulation.
        Solutions()->RemoveItemSolutions(m_nSimulation, -1, -1);
        CGridManager::Instance()->removeItemGrids(m_nSimulation, -1, -1);
        QCOMPARE(Solutions()->GetRegisteredCount(), 0);
        QCOMPARE(CMemoryManager::Instance()->GetUsage().k, m_nStartUsage);
        CVariableManager::Instance()->RemoveSimulationVariables(m_nSimulation);
        // Formulas made with simulation -1 do not belong to m_nSimulation, so whatever is left is
        // removed one at a time. The list is fetched anew in each pass because the removal changes
        // it.
        while (!CVariableManager::Instance()->GetVariables().isEmpty())
            CVariableManager::Instance()->RemoveVariable(CVariableManager::Instance()->GetVariables().last()->GetId());
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulation, 1);
    }

    void timeLevels_data()
    {
        QTest::addColumn<double>("dTime");
        QTest::addColumn<double>("dBase");
        QTest::addColumn<bool>("bBlend");
        QTest::newRow("steady") << -1.0 << 9000.0 << false;
        QTest::newRow("first level") << 0.0 << 1000.0 << false;
        QTest::newRow("middle level") << 10.0 << 2000.0 << false;
        QTest::newRow("last level") << 20.0 << 3000.0 << false;
        // Time -5 gives the first timed level, not the steady one: a negative time other than -1
        // is still a time, held at the nearest end of the range.
        QTest::newRow("before the first") << -5.0 << 1000.0 << false;
        QTest::newRow("after the last") << 50.0 << 3000.0 << false;
        QTest::newRow("halfway") << 5.0 << 1500.0 << true;
        // 12.5 lies a quarter of the way from level 10 to level 20, so the base is 2000 + 0.25 x
        // 1000 = 2250.
        QTest::newRow("a quarter on") << 12.5 << 2250.0 << true;
        // A time that is not a number compares false with everything; the request still has to end
        // at a real level, the first.
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 1000.0 << false;
    }
    void timeLevels()
    {
        QFETCH(double, dTime);
        QFETCH(double, dBase);
        QFETCH(bool, bBlend);
        AddTimeLevels();
        QCOMPARE(Solutions()->GetRegisteredCount(), 4);
        auto* p = dynamic_cast<CSolution*>(Get(m_nP, dTime));
        QVERIFY(p);
        // A blend is made just between two levels. On a level, or outside their range, the stored
        // solution itself is returned.
        QCOMPARE(dynamic_cast<CInterpSolution*>(p) != nullptr, bBlend);
        if (!bBlend)
            QVERIFY(dynamic_cast<CSolutionDoublePrecision*>(p));
        QCOMPARE(p->GetDimensions(), Dims);
        for (qint64 n = 0; n < 24; ++n) {
            const IVector3D ijk = p->IJKOfIndex(n);
            const double dExpected = Value(dBase, 0, 0, ijk.i, ijk.j, ijk.k);
            QCOMPARE(p->GetScalarAtIndex(n), dExpected);
            // getScalar takes the address of the first of three indexes, so i, j and k have to lie
            // next to each other in IVector3D.
            QCOMPARE(p->getScalar(&ijk.i), dExpected);
            // A scalar solution gives its value in the z component of the vector form.
            QCOMPARE(p->GetVectorValueAt(ijk.i, ijk.j, ijk.k).z, dExpected);
        }
        const QVector<ISolution*> qStorages = p->GetStorageSolutions();
        // A blend owns no array of its own but draws on the two levels around its time; each of
        // them is in use once while the blend is held.
        QCOMPARE(qStorages.size(), bBlend ? 2 : 1);
        for (ISolution* s : qStorages)
            QCOMPARE(CMemoryManager::Instance()->GetItemUseCount(s->GetMemoryId()), 1);
        Dispose(p);
        // The storages may still be asked for their memory ID after Dispose because their records
        // remain registered until cleanup.
        for (ISolution* s : qStorages)
            QCOMPARE(CMemoryManager::Instance()->GetItemUseCount(s->GetMemoryId()), 0);
    }

    // Item, variable and time together identify a record, and the steady time counts like any
    // other: four additions leave two records, each with the later file.
    void sameTimeReplacesTheEarlierSolution()
    {
        Add(m_nItem, m_nP, File(1000), 10.0);
        Add(m_nItem, m_nP, File(2000), 10.0);
        Add(m_nItem, m_nP, File(5000), -1.0);
        Add(m_nItem, m_nP, File(6000), -1.0);
        QCOMPARE(Solutions()->GetRegisteredCount(), 2);
        QCOMPARE(Get(m_nP, 10.0)->GetScalarAtIndex(0), 2000.0);
        QCOMPARE(Get(m_nP, -1.0)->GetScalarAtIndex(0), 6000.0);
        // The second variable of the file, through its own variable index.
        Add(m_nItem, m_nQ, File(1000), -1.0);
        // Index 3 is point (4, 1, 1), so the second variable there is 1000 + 3 + 0.5.
        QCOMPARE(Get(m_nQ, -1.0)->GetScalarAtIndex(3), 1003.5);
    }

    // The two blocks of one file are stacked in k: block 0 covers k = 1 to 2 and block 1 k = 3 to
    // 4, which makes the item 4 x 3 x 4.
    void blocksAndPacks()
    {
        const QString sFile = File(4000, 2);
        Add(m_nBlockItem, m_nP, sFile, -1.0, 0, IVector3D(1, 1, 1));
        Add(m_nBlockItem, m_nP, sFile, -1.0, 1, IVector3D(1, 1, 3));
        // The requested range lies in the first block alone, so the answer is that block's
        // solution and not a pack.
        auto* pFirst = dynamic_cast<CSolution*>(Get(m_nP, -1.0, m_nBlockItem));
        QVERIFY(dynamic_cast<CSolutionDoublePrecision*>(pFirst));
        QCOMPARE(pFirst->GetScalarAt(2, 1, 1), 4001.0);
        auto* pSecond = dynamic_cast<CSolution*>(Get(m_nP, -1.0, m_nBlockItem, IVector3D(1, 1, 3), IVector3D(2, 2, 4)));
        QVERIFY(dynamic_cast<CSolutionDoublePrecision*>(pSecond));
        // Points are addressed by the item's indexes, not the block's: (2, 1, 3) is (2, 1, 1) of
        // the second block, 4000 + 100 + 1.
        QCOMPARE(pSecond->GetScalarAt(2, 1, 3), 4101.0);
        // This range crosses from one block into the other, so a pack has to join them.
        auto* pPack = dynamic_cast<CSolutionPack*>(Get(m_nP, -1.0, m_nBlockItem, Low, IVector3D(4, 3, 4)));
        QVERIFY(pPack);
        QCOMPARE(pPack->GetDimensions(), IVector3D(4, 3, 4));
        QCOMPARE(pPack->GetScalarAt(2, 1, 3), 4101.0);
        QCOMPARE(pPack->GetScalarAt(2, 1, 2), Value(4000, 0, 0, 2, 1, 2));
        // The first 24 linear indexes of the pack cover the first block, so 24 is the first point
        // of the second.
        QCOMPARE(pPack->GetScalarAtIndex(24), 4100.0);
        // The range spans both blocks, from 4000 at the first point of block 0 to 4100 + 23 at the
        // last of block 1.
        QCOMPARE(pPack->GetValueRange(0, true), SValueRange(4000.0, 4123.0));
        QCOMPARE(pPack->GetMaxValueIJK(0), IVector3D(4, 3, 4));
        // Every item at once gives the blocks of both items.
        AddTimeLevels();
        QVERIFY(dynamic_cast<CSolutionPack*>(Get(m_nP, -1.0, -1, Low, IVector3D(4, 3, 4))));
    }

    // Covers solutions that are not read from a solution file: grid coordinates, formulas over P
    // and X, and a vector built from both.
    void gridAndDerivedSolutions()
    {
        AddTimeLevels();
        const QString sGrid = m_qDir.filePath("grid.x");
        QVERIFY(GridFixture::WritePlot3D(sGrid, {Dims}));
        CGridManager::Instance()->addStructuredGrid(m_nSimulation, m_nItem, 0, sGrid, 0, -1.0, Dims, Low);
        auto* g = new IVariable(m_nSimulation, true);
        g->SetName("X");
        // With the file flag off and the grid flag on, X is answered from the coordinates of the
        // item's grid, without a solution record.
        g->SetFileVariable(false);
        g->SetGridVariable(true);

        auto* pGrid = dynamic_cast<CSolutionGrid*>(Get(g->GetId(), -1.0));
        QVERIFY(pGrid);
        const DVector3D dPoint = GridFixture::DefaultPoint(0, 3, 2, 2);
        QCOMPARE(pGrid->GetScalarAt(3, 2, 2), dPoint.x);
        // The vector form of a grid solution carries the point's coordinates, so y can be read
        // although X was asked for.
        QCOMPARE(pGrid->GetVectorValueAt(3, 2, 2).y, dPoint.y);

        auto* e = new CExpressionVariable(-1, true);
        e->SetName("E");
        // The formula names its operands in angle brackets, and the candidates it may refer to are
        // set before it.
        e->SetCandidateIds({m_nP, g->GetId()});
        QVERIFY(e->SetFormula("<P>*2+<X>", false, false));
        auto* pDerived = dynamic_cast<CSolutionVariable*>(Get(e->GetId(), 5.0));
        QVERIFY(pDerived);
        QCOMPARE(pDerived->GetDimensions(), Dims);
        // At time 5 P is the blend of levels 0 and 10, base 1500. Point (3, 2, 2) has number 18,
        // so the result is 2 x 1518 plus the point's x.
        QCOMPARE(pDerived->GetScalarAt(3, 2, 2), 2 * Value(1500, 0, 0, 3, 2, 2) + dPoint.x);
        const qint64 n = pDerived->GetLinearIndex(3, 2, 2);
        QCOMPARE(pDerived->GetScalarAtIndex(n), 2 * Value(1500, 0, 0, 3, 2, 2) + dPoint.x);
        // The two storages are the time levels behind the blended P; the grid coordinates add
        // none.
        QCOMPARE(pDerived->GetStorageSolutions().size(), 2);

        // A time-qualified dependency reads its own time level.
        auto* f = new CExpressionVariable(-1, true);
        f->SetName("F");
        f->SetCandidateIds({m_nP});
        QVERIFY(f->SetFormula("<P@20>-<P>", false, true));
        // At time 10 plain P gives 2000 at the first point while P@20 stays at 3000, hence 1000.
        QCOMPARE(Get(f->GetId(), 10.0)->GetScalarAtIndex(0), 1000.0);

        // A vector whose component went away gives nothing.
        auto* v = new CVectorVariable(-1, m_nP, g->GetId(), -1, true);
        // The same request succeeds while X exists, so the null below comes from its removal. This
        // solution is still held when X goes and is handed back in cleanup.
        QVERIFY(Get(v->GetId(), -1.0));
        CVariableManager::Instance()->RemoveVariable(g->GetId());
        QVERIFY(!Get(v->GetId(), -1.0));
    }

    // Requests that cannot be met return null and leave nothing to dispose of.
    void requestsThatGetNothing()
    {
        AddTimeLevels();
        QVERIFY(!Get(-1, -1.0));
        QVERIFY(!Solutions()->GetSolution(m_nP, 999, m_nItem, Low, High, -1.0));
        auto* pOther = new CTestSimulation;
        const qint64 nOther = CSimulationManager::Instance()->AddSimulation(pOther, 1);
        // The second simulation exists, but the item's solutions are registered under the first;
        // the simulation is part of the lookup.
        QVERIFY(!Solutions()->GetSolution(m_nP, nOther, m_nItem, Low, High, -1.0));
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nOther, 1);
        // Q is a known variable without a solution here, and 77 below an item that has none.
        QVERIFY(!Get(m_nQ, -1.0));
        QVERIFY(!Get(m_nP, -1.0, 77));
        // Variables that are not scalar file variables are not registered.
        Solutions()->AddStructuredSolution(m_nSimulation, m_nItem, -1, File(1000), 0, 0, -1.0, Dims, Low, false);
        auto* e = new CExpressionVariable(-1, true);
        Solutions()->AddStructuredSolution(m_nSimulation, m_nItem, e->GetId(), File(1000), 0, 0, -1.0, Dims, Low, false);
        // Still the four levels from AddTimeLevels: neither the unknown variable nor the formula
        // was registered.
        QCOMPARE(Solutions()->GetRegisteredCount(), 4);

        // A dependency cycle forced in behind the formulas ends the request.
        auto* e1 = new CExpressionVariable(-1, true);
        e1->SetName("e1");
        e1->SetCandidateIds({m_nP});
        QVERIFY(e1->SetFormula("<P>", false, false));
        auto* e2 = new CExpressionVariable(-1, true);
        e2->SetName("e2");
        e2->SetCandidateIds({e1->GetId()});
        QVERIFY(e2->SetFormula("<e1>", false, false));
        // The chain from e2 over e1 to P works first, so the nulls below can be put down to the
        // cycle.
        QVERIFY(Get(e2->GetId(), -1.0));
        // The ID is swapped inside a formula that was already accepted, which leaves e1 depending
        // on e2 and e2 on e1. A request that followed this without a check would recurse without
        // end.
        e1->ReplaceVariableId(m_nP, e2->GetId());
        QVERIFY(!Get(e2->GetId(), -1.0));
        QVERIFY(!Get(e1->GetId(), -1.0));
    }

    // Removing an item's solutions hides them from new requests at once, but a solution in use has
    // to stay readable until its holder disposes of it.
    void heldSolutionOutlivesItsRecords()
    {
        Add(m_nItem, m_nP, File(1000), -1.0);
        ISolution* p = Get(m_nP, -1.0);
        QCOMPARE(p->GetScalarAtIndex(5), 1005.0);
        Solutions()->RemoveItemSolutions(m_nSimulation, m_nItem, -1);
        QVERIFY(!Solutions()->HasSolution(m_nP, m_nSimulation));
        // HasSolution no longer finds the record, yet it still counts as registered because p
        // holds it. The count drops to zero with the Dispose below.
        QCOMPARE(Solutions()->GetRegisteredCount(), 1);
        QCOMPARE(p->GetScalarAtIndex(6), 1006.0);
        Dispose(p);
        QCOMPARE(Solutions()->GetRegisteredCount(), 0);
    }

    // Each item's request finds that item's solutions while items come and
    // go between requests: items removed from the front and the middle,
    // one given solutions again and a new one added after requests were
    // made, an item that keeps a variable when another one goes.
    void requestsFindTheirItemAsItemsComeAndGo()
    {
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulation);
        QVector<qint64> qItems;
        for (int n = 0; n < 5; ++n) {
            qItems << pSimulation->CreateItem(1, 0, false, -1, -1, 0);
            pSimulation->FindItem(qItems.last(), -1)->SetInt("#GridType", 1, 0);
        }
        // Each item has its own base, 1000 to 5000, so a value shows whose solution was returned.
        const auto fnBase = [](int n) { return 1000.0 * (n + 1); };
        for (int n = 0; n < 5; ++n)
            Add(qItems[n], m_nP, File(fnBase(n)), -1.0);
        // The fourth item carries Q as well, from the same file. It is the one that has to survive
        // when P is removed everywhere.
        Add(qItems[3], m_nQ, File(fnBase(3)), -1.0);
        // The value of P at the first point of the item; -1 without one.
        const auto fnPOf = [&](qint64 nItem) {
            // The solution is handed back at once, so none is held while items are being removed
            // and each removal takes full effect.
            ISolution* p = Get(m_nP, -1.0, nItem);
            const double d = p ? p->GetScalarAtIndex(0) : -1.0;
            if (p)
                Dispose(p);
            return d;
        };
        const auto fnP = [&](int n) { return fnPOf(qItems[n]); };
        for (int n = 0; n < 5; ++n)
            QCOMPARE(fnP(n), fnBase(n));
        // Taking out the first and third items shifts or empties places in front of the others,
        // which must still be found as themselves.
        Solutions()->RemoveItemSolutions(m_nSimulation, qItems[0], -1);
        Solutions()->RemoveItemSolutions(m_nSimulation, qItems[2], -1);
        QCOMPARE(fnP(0), -1.0);
        QCOMPARE(fnP(1), fnBase(1));
        QCOMPARE(fnP(2), -1.0);
        QCOMPARE(fnP(3), fnBase(3));
        QCOMPARE(fnP(4), fnBase(4));
        // The files of each item, asked the same way.
        QVERIFY(Solutions()->GetItemFileNames(m_nSimulation, qItems[0]).isEmpty());
        QCOMPARE(Solutions()->GetItemFileNames(m_nSimulation, qItems[1]), QStringList{File(fnBase(1))});
        QCOMPARE(Solutions()->GetItemFileNames(m_nSimulation, qItems[4]), QStringList{File(fnBase(4))});
        // Back after a request, and one more item after it.
        Add(qItems[2], m_nP, File(7000), -1.0);
        const qint64 nNew = pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        pSimulation->FindItem(nNew, -1)->SetInt("#GridType", 1, 0);
        qItems << nNew;
        Add(nNew, m_nP, File(8000), -1.0);
        // Index 2 is the item that returned with a new file and index 5 the one just created; the
        // old item 4 must not be confused with either.
        QCOMPARE(fnP(2), 7000.0);
        QCOMPARE(fnP(5), 8000.0);
        QCOMPARE(fnP(4), fnBase(4));
        QCOMPARE(Solutions()->GetItemFileNames(m_nSimulation, nNew), QStringList{File(8000)});
        // P removed from every item: the item of Q stays and is found.
        Solutions()->RemoveItemSolutions(m_nSimulation, -1, m_nP);
        // The fourth item loses P like the rest, so it is found by Q alone afterwards.
        for (int n = 0; n < qItems.size(); ++n)
            QCOMPARE(fnP(n), -1.0);
        ISolution* pQ = Get(m_nQ, -1.0, qItems[3]);
        QVERIFY(pQ);
        QCOMPARE(pQ->GetScalarAtIndex(0), fnBase(3) + 0.5);
        Dispose(pQ);
        QVERIFY(!Get(m_nQ, -1.0, qItems[1]));

        // Items removed one by one, as a case's zones go, past the half of
        // them that makes the lists lose their vacant slots: those left, one
        // given solutions again and one removed twice are each found as
        // theirs.
        QVector<qint64> qMany;
        // Nine more items with bases 11000 to 19000, distinct from those used above.
        for (int n = 0; n < 9; ++n) {
            qMany << pSimulation->CreateItem(1, 0, false, -1, -1, 0);
            pSimulation->FindItem(qMany.last(), -1)->SetInt("#GridType", 1, 0);
            Add(qMany.last(), m_nP, File(fnBase(10 + n)), -1.0);
        }
        const auto fnManyP = [&](int n) { return fnPOf(qMany[n]); };
        // Six of the nine go, in an order that jumps between middle, front and end; items 3, 5 and
        // 6 remain.
        for (int n : {4, 0, 7, 2, 8, 1})
            Solutions()->RemoveItemSolutions(m_nSimulation, qMany[n], -1);
        // The second removal of item 7 finds nothing and must not take a neighbour's records with
        // it.
        Solutions()->RemoveItemSolutions(m_nSimulation, qMany[7], -1);
        for (int n = 0; n < 9; ++n) {
            const bool bKept = n == 3 || n == 5 || n == 6;
            QCOMPARE(fnManyP(n), bKept ? fnBase(10 + n) : -1.0);
            // The file names are checked next to the values, so both ways of looking up an item
            // have to agree.
            QCOMPARE(Solutions()->GetItemFileNames(m_nSimulation, qMany[n]),
                     bKept ? QStringList{File(fnBase(10 + n))} : QStringList());
        }
        // An item that was emptied gets a solution again after the many removals, and item 5 must
        // still give its own 16000.
        Add(qMany[0], m_nP, File(9000), -1.0);
        QCOMPARE(fnManyP(0), 9000.0);
        QCOMPARE(fnManyP(5), fnBase(15));
        // Q stays with its item through it all.
        pQ = Get(m_nQ, -1.0, qItems[3]);
        QVERIFY(pQ);
        QCOMPARE(pQ->GetScalarAtIndex(0), fnBase(3) + 0.5);
        Dispose(pQ);
    }

    void removingOneVariableKeepsTheOthers()
    {
        AddTimeLevels();
        Add(m_nItem, m_nQ, File(1000), -1.0);
        Add(m_nBlockItem, m_nP, File(1000), -1.0);
        // Item -1 with a variable ID removes that variable from all items. Of the six records, the
        // four levels and the block item's P go, and the one of Q stays.
        Solutions()->RemoveItemSolutions(m_nSimulation, -1, m_nP);
        QVERIFY(!Solutions()->HasSolution(m_nP, m_nSimulation));
        QVERIFY(Solutions()->HasSolution(m_nQ, m_nSimulation));
        QCOMPARE(Solutions()->GetRegisteredCount(), 1);
        QCOMPARE(Get(m_nQ, -1.0)->GetScalarAtIndex(0), 1000.5);
    }

    void retiming()
    {
        AddTimeLevels();
        QCOMPARE(Solutions()->GetItemFileNames(m_nSimulation, m_nItem).size(), 4);
        // The files are listed with their new times: 3000 moves to time 5 and 1000 to time 50. The
        // records of the two files not listed are dropped, which leaves two.
        Solutions()->UpdateSolutionTimes(m_nSimulation, {File(3000), File(1000)}, {5, 50});
        QCOMPARE(Solutions()->GetRegisteredCount(), 2);
        QCOMPARE(Solutions()->GetItemFileNames(m_nSimulation, m_nItem), QStringList({File(3000), File(1000)}));
        QCOMPARE(Get(m_nP, 5.0)->GetScalarAtIndex(0), 3000.0);
        // 27.5 is midway between the new times 5 and 50, so the blend is (3000 + 1000) / 2.
        QCOMPARE(Get(m_nP, 27.5)->GetScalarAtIndex(0), 2000.0);
    }

    void valueRangesAreCached()
    {
        AddTimeLevels();
        IVariable* p = CVariableManager::Instance()->GetVariable(m_nP);
        // The range is that of the steady level, 9000 to 9000 + 23; the timed levels do not widen
        // it.
        QCOMPARE(p->GetValueRange(1, m_nSimulation, m_nItem), SValueRange(9000.0, 9023.0));
        QCOMPARE(p->GetValueRange(1, m_nSimulation, -1), SValueRange(9000.0, 9023.0));
        // The range of one item and that of all items are cached apart, so the two requests cost
        // two scans, although the results are equal.
        QCOMPARE(p->GetRangeScanCount(), 2);
        p->GetValueRange(1, m_nSimulation, m_nItem);
        QCOMPARE(p->GetRangeScanCount(), 2);
        p->ClearRangeCache();
        p->GetValueRange(1, m_nSimulation, m_nItem);
        // Clearing the cache makes the same request scan again.
        QCOMPARE(p->GetRangeScanCount(), 3);
        // An item without solutions gives the empty range, computed again each time.
        IVariable* q = CVariableManager::Instance()->GetVariable(m_nQ);
        QVERIFY(q->GetValueRange(1, m_nSimulation, m_nItem).first > q->GetValueRange(1, m_nSimulation, m_nItem).second);
        // Both calls in the check above were scanned, as an empty range, whose lower end lies
        // above its upper, is not kept.
        QCOMPARE(q->GetRangeScanCount(), 2);
    }

    // The range of a block read from its array, of a formula over it through
    // the formula's solution, against the walk with k fastest: NaN values are
    // passed over, and of zeros of both signs the first in that walk decides.
    void valueRangesOfFileValues_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::newRow("plain values") << 0;
        QTest::newRow("values that are not numbers") << 1;
        QTest::newRow("negative zero first with k fastest") << 2;
        QTest::newRow("positive zero first with k fastest") << 3;
        QTest::newRow("zeros of both signs at the top") << 4;
        QTest::newRow("blanked points left out") << 5;
    }
    void valueRangesOfFileValues()
    {
        QFETCH(int, nCase);
        const double dNaN = std::numeric_limits<double>::quiet_NaN();
        // Values are made from the point number d, 0 to 23 in storage order. The same function
        // writes the file and feeds the walk below, so the two cannot differ.
        auto fValue = [nCase, dNaN](int, int v, qint64 i, qint64 j, qint64 k) -> double {
            const double d = double(((k - 1) * Dims.j + (j - 1)) * Dims.i + (i - 1));
            switch (nCase) {
            case 1:
                // Point (1, 1, 1) is among those that are not numbers, and it is the first in
                // either order, so a scan that started from the first value would never leave it.
                return (i + j + k) % 3 == 0 ? dNaN : d - 7.0;
            case 2:
            case 3: {
                // (2, 1, 1) comes first in storage order, (1, 3, 2) first with k fastest.
                const bool bStorageFirst = i == 2 && j == 1 && k == 1;
                // With k fastest (1, 3, 2) is the sixth point and (2, 1, 1) the seventh, while in
                // storage order they are numbers 20 and 1. The order of the scan therefore decides
                // which zero is met first.
                const bool bWalkFirst = i == 1 && j == 3 && k == 2;
                if (bStorageFirst || bWalkFirst)
                    return (bWalkFirst == (nCase == 2)) ? -0.0 : 0.0;
                // All other values are positive, so the two zeros share the minimum and just its
                // sign depends on the order.
                return 1.0 + d;
            }
            case 4:
                // Here the other values are negative and the zeros share the maximum; the first in
                // the walk is the negative one.
                return (i == 2 && j == 1 && k == 1) ? 0.0 : (i == 1 && j == 3 && k == 2) ? -0.0 : -1.0 - d;
            case 5:
                // P's ends and a negative zero blanked (Q, exactly 0), a
                // positive zero kept, a blanking value that is not a number
                // kept.
                if (v == 1) {
                    // The corners hold P's largest and smallest values, 3.5 and -19.5. With them
                    // blanked the range shrinks to -18.5 at (3, 3, 2) and 2.5 at (2, 1, 1).
                    const bool bBlanked = (i == 1 && j == 1 && k == 1) || (i == 4 && j == 3 && k == 2) ||
                                          (i == 2 && j == 2 && k == 1);
                    return bBlanked ? 0.0 : (i == 3 && j == 2 && k == 2) ? dNaN : 1.0;
                }
                return (i == 2 && j == 2 && k == 1) ? -0.0 : (i == 3 && j == 1 && k == 2) ? 0.0 : 3.5 - d;
            default:
                return 3.5 - d;
            }
        };
        const QString sFile = m_qDir.filePath(QString("range%1.f").arg(nCase));
        const bool bBlanked = nCase == 5;
        QVERIFY(SolutionFixture::WriteFunctionFile(sFile, {Dims}, bBlanked ? 2 : 1, fValue));
        Add(m_nItem, m_nP, sFile, -1.0);
        if (bBlanked) {
            // The blanking flag turns Q into a mask: points where it is exactly 0 do not count
            // towards the range of P.
            CVariableManager::Instance()->GetVariable(m_nQ)->SetBlanking(true);
            Add(m_nItem, m_nQ, sFile, -1.0);
        }
        // Starts as the empty range, with the ends reversed, so the first number met sets both
        // ends.
        SValueRange dWalk(DBL_MAX, -DBL_MAX);
        for (qint64 i = 1; i <= Dims.i; ++i)
            for (qint64 j = 1; j <= Dims.j; ++j)
                for (qint64 k = 1; k <= Dims.k; ++k) {
                    if (bBlanked && fValue(0, 1, i, j, k) == 0.0)
                        continue;
                    // The order of the arguments matters: std::min and std::max return the first
                    // one unless the second is strictly beyond it. A value that is not a number
                    // therefore never replaces the current end, and of two equal zeros the earlier
                    // one stays.
                    dWalk.first = std::min(dWalk.first, fValue(0, 0, i, j, k));
                    dWalk.second = std::max(dWalk.second, fValue(0, 0, i, j, k));
                }
        auto fSame = [](const SValueRange& a, const SValueRange& b) {
            // Zeros of both signs compare equal, so the sign bits are compared as well.
            return a == b && std::signbit(a.first) == std::signbit(b.first) &&
                   std::signbit(a.second) == std::signbit(b.second);
        };
        const SValueRange dFile = CVariableManager::Instance()->GetVariable(m_nP)->GetValueRange(1, m_nSimulation, -1);
        QVERIFY2(fSame(dFile, dWalk), qPrintable(QString("%1 %2").arg(dFile.first).arg(dFile.second)));
        auto* e = new CExpressionVariable(m_nSimulation, true);
        e->SetName("E");
        e->SetCandidateIds({m_nP});
        QVERIFY(e->SetFormula("<P>", false, false));
        // The formula is P itself, so its range, taken through the formula's solution, must match
        // in value and sign, with the same points blanked.
        const SValueRange dFormula = e->GetValueRange(1, m_nSimulation, m_nItem);
        QVERIFY2(fSame(dFormula, dWalk), qPrintable(QString("%1 %2").arg(dFormula.first).arg(dFormula.second)));
    }

    // A block large enough for its rows to be scanned by several threads:
    // the zeros of both signs lie in different slabs of rows, the one first
    // in the walk with k fastest in a later slab than the one first in
    // storage; blanking it leaves the other.
    void valueRangeOfALargeBlock_data()
    {
        QTest::addColumn<bool>("bBlanked");
        QTest::newRow("zeros of both signs") << false;
        QTest::newRow("the walk's first zero blanked") << true;
    }
    void valueRangeOfALargeBlock()
    {
        QFETCH(bool, bBlanked);
        // About 2.1 million points. The two zeros lie far apart in k, at 1 and 120, so that
        // different slabs meet them.
        const IVector3D n(128, 128, 130);
        auto fValue = [&](int, int v, qint64 i, qint64 j, qint64 k) -> double {
            const bool bStorageFirst = i == 5 && j == 1 && k == 1;
            const bool bWalkFirst = i == 1 && j == 100 && k == 120;
            if (v == 1)
                return bBlanked && bWalkFirst ? 0.0 : 1.0;
            // Everything but the two zeros is at least 4, so they alone decide the minimum.
            return bWalkFirst ? -0.0 : bStorageFirst ? 0.0 : 1.0 + double(i + j + k);
        };
        const QString sFile = m_qDir.filePath(QString("large%1.f").arg(int(bBlanked)));
        QVERIFY(SolutionFixture::WriteFunctionFile(sFile, {n}, 2, fValue));
        Solutions()->AddStructuredSolution(m_nSimulation, m_nItem, m_nP, sFile, 0, 0, -1.0, n, Low, false);
        // Q is a blanking variable in both rows; in the first it is 1 throughout and hides
        // nothing.
        CVariableManager::Instance()->GetVariable(m_nQ)->SetBlanking(true);
        Solutions()->AddStructuredSolution(m_nSimulation, m_nItem, m_nQ, sFile, 0, 1, -1.0, n, Low, false);
        const SValueRange d = CVariableManager::Instance()->GetVariable(m_nP)->GetValueRange(1, m_nSimulation, -1);
        QCOMPARE(d.first, 0.0);
        // The comparison above accepts either zero, so the sign shows which was chosen: the
        // negative one that comes first in the walk, or the positive one once that is blanked.
        QCOMPARE(std::signbit(d.first), !bBlanked);
        // The largest value is at the last point: 1 + 128 + 128 + 130 = 387.
        QCOMPARE(d.second, 1.0 + 128 + 128 + 130);
    }

    // Many requests of every kind, held together, then handed back.
    void manySolutionsComeBack()
    {
        AddTimeLevels();
        const QString sFile = File(4000, 2);
        Add(m_nBlockItem, m_nP, sFile, -1.0, 0, IVector3D(1, 1, 1));
        Add(m_nBlockItem, m_nP, sFile, -1.0, 1, IVector3D(1, 1, 3));
        auto* e = new CExpressionVariable(-1, true);
        e->SetName("E");
        e->SetCandidateIds({m_nP});
        QVERIFY(e->SetFormula("<P>+1", false, false));
        QVector<ISolution*> qAll;
        QSet<qint64> qMemoryIds;
        for (int nRound = 0; nRound < 20; ++nRound) {
            // The first round is steady, the next two at -1.5 and -0.5 come before the first
            // level, and the rest, from 0.5 to 16.5, fall between levels and are blends.
            const double dTime = nRound == 0 ? -1.0 : nRound - 2.5;
            for (ISolution* p : {Get(m_nP, dTime), Get(e->GetId(), dTime),
                                 Get(m_nP, -1.0, m_nBlockItem, Low, IVector3D(4, 3, 4))}) {
                QVERIFY(p);
                // Reading a value makes sure the data behind the solution is really used; the
                // round number stays below the 24 points of the smallest solution.
                p->GetScalarAtIndex(nRound);
                qAll.append(p);
                if (auto* s = dynamic_cast<CSolution*>(p))
                    for (ISolution* t : s->GetStorageSolutions())
                        qMemoryIds.insert(t->GetMemoryId());
            }
        }
        // Sixty requests share six arrays: the four time levels of m_nItem and the two blocks of
        // m_nBlockItem. Blends, formulas and packs add none.
        QCOMPARE(qMemoryIds.size(), 6);
        QVERIFY(CMemoryManager::Instance()->GetUsage().k > m_nStartUsage);
        for (ISolution* p : qAll)
            Dispose(p);
        // With all sixty handed back no array may still count as in use, however many solutions
        // shared it.
        for (qint64 nId : qMemoryIds)
            QCOMPARE(CMemoryManager::Instance()->GetItemUseCount(nId), 0);
        // Cleanup checks the registry and the memory total.
    }
};

// Runs the tests with a core application object and without a display.
QTEST_GUILESS_MAIN(TestSolutionManager)
#include "tst_solutionmanager.moc"
