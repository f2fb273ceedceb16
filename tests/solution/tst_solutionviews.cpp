// Views over other solutions: time blends, packs of blocks and variable
// views, on small in-memory solutions whose values follow a rule.
#include "app/solutionservices.h"
#include "render/drawable/surfaceservices.h"
#include "solution/expressionvariable.h"
#include "solution/solutionprecision.h"
#include "solution/solutionviews.h"
#include "solution/variablemanager.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Builds small blocks of known values, puts blends, packs and variable views over them, and
// compares what the views return with hand-worked numbers or with their own point-by-point reads.
// Blocks made with new are handed to a view, after which the tests deal with the outer view alone.
// Variables live in a process-wide manager, so a test that makes them removes them by id once it
// is done with its views. The metatype lets the data table of the run test carry vectors.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// A block whose value at (i, j, k) is base + i + 10 j + 100 k; it deletes
// itself when handed back, like the views do.
class CRuleSolution : public CSolutionView
{
public:
    // The rule works on absolute addresses, so moving the origin changes the values: with base 0,
    // a block starting at (1, 1, 11) begins with 1 + 10 + 1100 = 1111.
    CRuleSolution(double dBase, const IVector3D& nDimensions, const IVector3D& nOrigin) : m_dBase(dBase)
    {
        SetSource(QString(), 0, 0, nDimensions, nOrigin);
    }
    void Dispose() override { delete this; }

protected:
    // With i and j from 1 to 10 no two points share a value: i + 10 j takes 11 to 110 once each,
    // and k adds steps of 100. The value grows along every axis, so the smallest is at the origin
    // and the largest at the far corner.
    double ViewScalar(qint64 i, qint64 j, qint64 k) override { return m_dBase + i + 10 * j + 100 * k; }
    bool ViewVector(qint64 i, qint64 j, qint64 k, DVector3D& d) override
    {
        const double v = ViewScalar(i, j, k);
        d = DVector3D(v, v, v);
        return true;
    }
    // Turns the index back into an address first, so reads by index and by address share one rule
    // and a mix-up of the index order shows as a wrong value.
    double ViewScalarIndex(qint64 n) override
    {
        const IVector3D ijk = IJKOfIndex(n);
        return ViewScalar(ijk.i, ijk.j, ijk.k);
    }
    bool ViewVectorIndex(qint64 n, DVector3D& d) override
    {
        const IVector3D ijk = IJKOfIndex(n);
        return ViewVector(ijk.i, ijk.j, ijk.k, d);
    }

private:
    double m_dBase;
};

// Counts the point-by-point reads of a storage.
template <class TStorage> class CCounted : public TStorage
{
public:
    // Calls the storage's own read by its qualified name, which avoids calling this override
    // again. Code that takes the values straight from the storage's array does not pass here and
    // leaves the count alone.
    double getScalar(const qint64* pIJK) override
    {
        ++m_nReads;
        return TStorage::getScalar(pIJK);
    }
    // Public so that a test can set it back to 0 between two measurements.
    qint64 m_nReads = 0;
};

// An input mode of 1 marks a variable that takes vector inputs, for which a view must refuse a
// scalar run.
class CVectorInputVariable : public IVariable
{
public:
    CVectorInputVariable() : IVariable(-1, true) {}
    qint32 GetInputMode() const override { return 1; }
};

// For 2.0 the base is -109, and -109 + 1 + 10 + 100 gives 2.0 again. The block has this one point,
// so its linear index is 0.
CRuleSolution* Constant(double dValue)
{
    // Base chosen so that the value at (1, 1, 1) is dValue.
    return new CRuleSolution(dValue - 111, IVector3D(1, 1, 1), IVector3D(1, 1, 1));
}

} // namespace

class TestSolutionViews : public QObject
{
    Q_OBJECT

private slots:
    void blendAtEveryAddressForm()
    {
        // The factor weighs the first solution: 0.25 * 2 + 0.75 * 6 = 5. Weighing the second one
        // instead would give 3, so the expected value also fixes the order of the arguments.
        auto* p = new CInterpSolution(Constant(2.0), Constant(6.0), 0.25);
        const qint64 ijk[3] = {1, 1, 1};
        QCOMPARE(p->GetScalarAt(1, 1, 1), 5.0);
        QCOMPARE(p->GetScalarAtIJK(IVector3D(1, 1, 1)), 5.0);
        QCOMPARE(p->getScalar(ijk), 5.0);
        QCOMPARE(p->GetScalarAtIndex(0), 5.0);
        const DVector3D v = p->GetVectorValue(ijk);
        QCOMPARE(v.x, 5.0);
        QCOMPARE(v.z, 5.0);
        QCOMPARE(p->GetVectorValueAtIndex(0).y, 5.0);
        p->Dispose();
    }

    void packOfTwoBlocks()
    {
        auto* a = new CRuleSolution(0, IVector3D(10, 10, 10), IVector3D(1, 1, 1));
        // Continues the first block along k, covering layers 11 to 20.
        auto* b = new CRuleSolution(5000, IVector3D(10, 10, 10), IVector3D(1, 1, 11));
        auto* p = new CSolutionPack({a, b});
        QCOMPARE(p->GetOrigin(), IVector3D(1, 1, 1));
        QCOMPARE(p->GetDimensions(), IVector3D(10, 10, 20));
        QCOMPARE(p->GetMaxIJK(), IVector3D(10, 10, 20));
        // The first block holds 10 * 10 * 10 points, so index 1000 is the second block's first
        // point, (1, 1, 11), with the value 6111.
        QCOMPARE(p->GetScalarAtIndex(1000), 5000.0 + 1 + 10 + 1100);
        // Layer 10 is the last one of the first block; a seam off by one would bring in the second
        // block's base of 5000.
        QCOMPARE(p->GetScalarAt(3, 4, 10), 3.0 + 40 + 1000);
        // Layer 21 lies outside both blocks and reads as 0.
        QCOMPARE(p->GetScalarAt(3, 4, 21), 0.0);
        QCOMPARE(p->GetValueRange(0, true), SValueRange(111.0, 5000.0 + 10 + 100 + 2000));
        QCOMPARE(p->GetMinValueIJK(0), IVector3D(1, 1, 1));
        QCOMPARE(p->GetMaxValueIJK(0), IVector3D(10, 10, 20));
        p->Dispose();
    }

    void variableViewBoxes()
    {
        // Without inputs the view still has a box of 2 x 2 x 2 points, and it claims a value even
        // far outside that box.
        auto* pEmpty = new CSolutionVariable({}, -1);
        QCOMPARE(pEmpty->GetDimensions(), IVector3D(2, 2, 2));
        QCOMPARE(pEmpty->GetOrigin(), IVector3D(1, 1, 1));
        QCOMPARE(pEmpty->GetMaxIJK(), IVector3D(2, 2, 2));
        QVERIFY(pEmpty->HasValueAt(100, 100, 100));
        QCOMPARE(pEmpty->GetScalarAt(1, 1, 1), 0.0);
        pEmpty->Dispose();

        auto* a = new CRuleSolution(0, IVector3D(10, 10, 10), IVector3D(1, 1, 1));
        // Covers i from 3 to 12, while the first block covers 1 to 10. The view's box is what they
        // share, 3 to 10, hence a size of 8; i = 2 lies in the first block alone and has no value.
        auto* b = new CRuleSolution(0, IVector3D(10, 10, 10), IVector3D(3, 1, 1));
        auto* p = new CSolutionVariable({a, b}, -1);
        QCOMPARE(p->GetOrigin(), IVector3D(3, 1, 1));
        QCOMPARE(p->GetDimensions(), IVector3D(8, 10, 10));
        QVERIFY(!p->HasValueAt(2, 1, 1));
        p->Dispose();
    }

    void variableViewEvaluates()
    {
        auto* x = new IVariable(-1, true);
        x->SetName("x");
        auto* y = new IVariable(-1, true);
        y->SetName("y");
        auto* e = new CExpressionVariable(-1, true);
        e->SetCandidateIds({x->GetId(), y->GetId()});
        QVERIFY(e->SetFormula("<x>-2*<y>", false, false));
        auto* a = new CRuleSolution(0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
        auto* b = new CRuleSolution(1000, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
        // The first solution feeds x and the second y, so the order of this list must match the
        // order of the formula's inputs.
        auto* p = new CSolutionVariable({a, b}, e->GetId());
        // At (2, 3, 1) x is 2 + 30 + 100 = 132 and y is 1132, which gives -2132.
        QCOMPARE(p->GetScalarAt(2, 3, 1), 132.0 - 2 * 1132.0);
        QCOMPARE(p->GetScalarAtIndex(p->GetLinearIndex(2, 3, 1)), 132.0 - 2 * 1132.0);
        // With y = x + 1000 the formula comes to -2000 - x. It falls while the inputs grow, so the
        // minimum sits at the far corner, where x is 4 + 30 + 200 = 234.
        QCOMPARE(p->GetValueRange(0, true), SValueRange(-2000.0 - 234.0, -2000.0 - 111.0));
        QCOMPARE(p->GetMinValueIJK(0), IVector3D(4, 3, 2));
        p->Dispose();
        // The expression goes before its inputs, since removing an input first would make the
        // manager recompile a formula that is about to go.
        for (qint64 nId : {e->GetId(), y->GetId(), x->GetId()})
            CVariableManager::Instance()->RemoveVariable(nId);
    }

    // A variable's run reads its resident inputs along the run and gives
    // exactly the values of its point-by-point reads, also where a run leaves
    // the block (the reads clamp), crosses the reads' chunks or has an input
    // without resident values.
    void variableRunsReadAsPoints_data()
    {
        QTest::addColumn<IVector3D>("nDimensions");
        QTest::addColumn<IVector3D>("nStart");
        QTest::addColumn<IVector3D>("nStep");
        QTest::addColumn<qint64>("nCount");
        QTest::addColumn<QString>("sFormula");
        // Point-by-point reads of each resident input along the run.
        QTest::addColumn<qint64>("nResidentReads");
        const QString f("(<x>*<x>-2*<y>)/(<z>+0.3)");
        const IVector3D n(5, 4, 3);
        QTest::newRow("along i") << n << IVector3D(1, 2, 3) << IVector3D(1, 0, 0) << qint64(5) << f << qint64(0);
        QTest::newRow("along j of the last i")
            << n << IVector3D(5, 1, 2) << IVector3D(0, 1, 0) << qint64(4) << f << qint64(0);
        QTest::newRow("down k") << n << IVector3D(2, 4, 3) << IVector3D(0, 0, -1) << qint64(3) << f << qint64(0);
        QTest::newRow("diagonal") << n << IVector3D(1, 1, 1) << IVector3D(1, 1, 1) << qint64(3) << f << qint64(0);
        // Runs over i = 3 to 7 while the block ends at 5. The expected 5 reads show that the whole
        // run is then read by points, including the three points inside.
        QTest::newRow("past the block's end")
            << n << IVector3D(3, 1, 1) << IVector3D(1, 0, 0) << qint64(5) << f << qint64(5);
        QTest::newRow("across chunks") << IVector3D(700, 2, 1) << IVector3D(1, 2, 1) << IVector3D(1, 0, 0)
                                       << qint64(700) << f << qint64(0);
        QTest::newRow("dividing by a zero input")
            << n << IVector3D(1, 2, 3) << IVector3D(1, 0, 0) << qint64(5) << QString("<y>/(<z>-<z>)") << qint64(0);
        // The run must still succeed for a formula that did not parse and give the same value as a
        // point read.
        QTest::newRow("invalid formula")
            << n << IVector3D(1, 2, 3) << IVector3D(1, 0, 0) << qint64(5) << QString("(<x>*") << qint64(0);
    }
    void variableRunsReadAsPoints()
    {
        QFETCH(IVector3D, nDimensions);
        QFETCH(IVector3D, nStart);
        QFETCH(IVector3D, nStep);
        QFETCH(qint64, nCount);
        QFETCH(QString, sFormula);
        QFETCH(qint64, nResidentReads);
        auto* x = new IVariable(-1, true);
        x->SetName("x");
        auto* y = new IVariable(-1, true);
        y->SetName("y");
        auto* z = new IVariable(-1, true);
        z->SetName("z");
        auto* e = new CExpressionVariable(-1, true);
        e->SetCandidateIds({x->GetId(), y->GetId(), z->GetId()});
        // A formula ending in an operator does not parse.
        QCOMPARE(e->SetFormula(sFormula, false, false), !sFormula.endsWith('*'));
        const qint64 nPoints = nDimensions.i * nDimensions.j * nDimensions.k;
        CCounted<CSolutionSinglePrecision> qSingle;
        qSingle.SetSource("none", 0, 0, nDimensions, IVector3D(1, 1, 1));
        QVERIFY(qSingle.AllocateValues(nPoints));
        CCounted<CSolutionDoublePrecision> qDouble;
        qDouble.SetSource("none", 0, 0, nDimensions, IVector3D(1, 1, 1));
        QVERIFY(qDouble.AllocateValues(nPoints));
        // The two storages differ in precision as well as in values, so both kinds of resident
        // array are read along the run.
        for (qint64 n = 0; n < nPoints; ++n) {
            qSingle.GetFloatValues()[n] = float(0.37 * double(n) - 3.1);
            qDouble.GetDoubleValues()[n] = std::sqrt(double(n) + 0.7);
        }
        // The third input has no plain values: it is read point by point.
        auto* pRule = new CRuleSolution(0.25, nDimensions, IVector3D(1, 1, 1));
        auto* p = new CSolutionVariable({&qSingle, &qDouble, pRule}, e->GetId());
        // Filled with -1 so that places the run leaves unwritten do not pass for results by
        // chance.
        std::vector<double> qRun(size_t(nCount), -1.0);
        QVERIFY(p->ScalarsAlong(nStart, nStep, nCount, qRun.data()));
        // The counts must be checked before the loop below, whose GetScalarAt calls read the
        // inputs by points and add to them.
        QCOMPARE(qSingle.m_nReads, nResidentReads);
        QCOMPARE(qDouble.m_nReads, nResidentReads);
        for (qint64 m = 0; m < nCount; ++m) {
            const IVector3D a(nStart.i + m * nStep.i, nStart.j + m * nStep.j, nStart.k + m * nStep.k);
            QCOMPARE(qRun[size_t(m)], p->GetScalarAt(a.i, a.j, a.k));
        }
        // The surface field over the view gives the same run, read alike.
        qSingle.m_nReads = qDouble.m_nReads = 0;
        std::unique_ptr<ISurfaceField> pField(NewSolutionSurfaceField(p));
        std::vector<double> qField(size_t(nCount), -1.0);
        pField->ScalarsAlong(nStart, nStep, nCount, qField.data());
        QCOMPARE(qSingle.m_nReads, nResidentReads);
        QCOMPARE(qDouble.m_nReads, nResidentReads);
        for (qint64 m = 0; m < nCount; ++m)
            QCOMPARE(qField[size_t(m)], qRun[size_t(m)]);
        pField.reset();
        // A view without a variable gives no run.
        auto* pNone = new CSolutionVariable({new CRuleSolution(0, nDimensions, IVector3D(1, 1, 1))}, -1);
        QVERIFY(!pNone->ScalarsAlong(nStart, nStep, nCount, qRun.data()));
        pNone->Dispose();
        // Nor does a variable of vector inputs, and it writes nothing.
        auto* v = new CVectorInputVariable;
        auto* pVector = new CSolutionVariable({new CRuleSolution(0, nDimensions, IVector3D(1, 1, 1))}, v->GetId());
        // The earlier run left its results here, so the marker is set again to show that a refused
        // run writes nothing.
        std::fill(qRun.begin(), qRun.end(), -1.0);
        QVERIFY(!pVector->ScalarsAlong(nStart, nStep, nCount, qRun.data()));
        QVERIFY(std::all_of(qRun.begin(), qRun.end(), [](double d) { return d == -1.0; }));
        pVector->Dispose();
        for (qint64 nId : {v->GetId(), e->GetId(), z->GetId(), y->GetId(), x->GetId()})
            CVariableManager::Instance()->RemoveVariable(nId);
    }
};

QTEST_GUILESS_MAIN(TestSolutionViews)
#include "tst_solutionviews.moc"
