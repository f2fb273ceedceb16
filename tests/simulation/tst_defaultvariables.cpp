// The default derived variables of a flow result: the ideal-gas quantities
// evaluated through the variable manager at a few points equal the closed
// formulas, two-dimensional results, missing inputs, prefixes, locations and
// a second call.
#include "solution/expressionvariable.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/testsimulation.h"

#include <QtTest>

#include <cmath>

namespace {

const qint64 s_nOwner = 501;

CVariableManager* Variables()
{
    return CVariableManager::Instance();
}

struct SFlowPoint
{
    double r, ru, rv, rw, re;
};

// Conservative values at a few points (air near standard conditions, a
// slow corner and a supersonic one).
const SFlowPoint s_qPoints[] = {
    {1.225, 122.5, 12.25, -24.5, 253312.5},
    {0.5, 0.0, 0.0, 0.0, 101325.0},
    {2.0, 1400.0, -300.0, 50.0, 900000.0},
};

qint64 FileVariable(const QString& sName, qint32 nLocation)
{
    auto* p = new IVariable(s_nOwner, true);
    p->SetName(sName);
    p->SetLocation(nLocation);
    p->SetDerived(false);
    return p->GetId();
}

qint64 Find(const QString& sName, qint32 nLocation = 1)
{
    return Variables()->FindVariableId(s_nOwner, sName, nLocation);
}

// A variable's value at a point: file variables from the point, the others
// from their dependencies, recursively, as the derived solutions do.
double Evaluate(qint64 nId, const QMap<qint64, double>& qFileValues)
{
    if (qFileValues.contains(nId))
        return qFileValues.value(nId);
    IVariable* pVariable = Variables()->GetVariable(nId);
    QVector<double> qInputs;
    for (const SVariableDependency& d : pVariable->GetDependencies())
        qInputs.append(Evaluate(qint64(d.first), qFileValues));
    return pVariable->EvaluateScalarAt(qInputs.constData(), qInputs.size(), false);
}

bool Close(double dValue, double dExpected)
{
    return std::abs(dValue - dExpected) <= 1e-12 * std::max(1.0, std::abs(dExpected));
}

QString Formula(const QString& sName, qint32 nLocation = 1)
{
    return Variables()->GetVariable(Find(sName, nLocation))->GetFormula(false, false);
}

} // namespace

class TestDefaultVariables : public QObject
{
    Q_OBJECT

    CTestSimulation m_qSimulation;

private slots:
    void initTestCase() { m_qSimulation.SetId(s_nOwner); }
    void cleanup()
    {
        while (!Variables()->GetVariables().isEmpty())
            Variables()->RemoveVariable(Variables()->GetVariables().last()->GetId());
    }

    void idealGasValues_data()
    {
        QTest::addColumn<bool>("b3D");
        QTest::newRow("three-dimensional") << true;
        QTest::newRow("two-dimensional") << false;
    }
    void idealGasValues()
    {
        QFETCH(bool, b3D);
        const qint64 nR = FileVariable("R", 1), nRU = FileVariable("RU", 1), nRV = FileVariable("RV", 1);
        const qint64 nRW = b3D ? FileVariable("RW", 1) : -1;
        const qint64 nRE = FileVariable("RE", 1);
        m_qSimulation.CreateDefaultVariables(QString());

        for (const SFlowPoint& p : s_qPoints) {
            const double rw = b3D ? p.rw : 0.0;
            QMap<qint64, double> qValues{{nR, p.r}, {nRU, p.ru}, {nRV, p.rv}, {nRE, p.re}};
            if (b3D)
                qValues.insert(nRW, p.rw);
            const double dSpeed = std::sqrt(p.ru * p.ru + p.rv * p.rv + rw * rw) / p.r;
            const double dPressure = 0.4 * (p.re - 0.5 * (p.ru * p.ru + p.rv * p.rv + rw * rw) / p.r);
            const double dTemperature = dPressure / (287.22 * p.r);
            const double dSound = std::sqrt(1.4 * 287.22 * dTemperature);
            QVERIFY(Close(Evaluate(Find("U"), qValues), p.ru / p.r));
            QVERIFY(Close(Evaluate(Find("V"), qValues), p.rv / p.r));
            if (b3D)
                QVERIFY(Close(Evaluate(Find("W"), qValues), p.rw / p.r));
            QVERIFY(Close(Evaluate(Find("Vmag"), qValues), dSpeed));
            QVERIFY(Close(Evaluate(Find("P[Q]"), qValues), dPressure));
            QVERIFY(Close(Evaluate(Find("T[Q]"), qValues), dTemperature));
            QVERIFY(Close(Evaluate(Find("C[Q]"), qValues), dSound));
            QVERIFY(Close(Evaluate(Find("M[Q]"), qValues), dSpeed / dSound));
        }

        QCOMPARE(Find("W") != -1, b3D);
        QCOMPARE(Formula("U"), QString("<RU>/<R>"));
        QCOMPARE(Formula("M[Q]"), QString("<Vmag> / <C[Q]>"));
        auto* pVelocity = dynamic_cast<CVectorVariable*>(Variables()->GetVariable(Find("Velocity")));
        auto* pMomentum = dynamic_cast<CVectorVariable*>(Variables()->GetVariable(Find("Momentum")));
        QVERIFY(pVelocity && pMomentum);
        QCOMPARE(pVelocity->GetDependencyIds(false).mid(0, 2), (QList<qint64>{Find("U"), Find("V")}));
        QCOMPARE(pMomentum->GetDependencyIds(false).mid(0, 2), (QList<qint64>{nRU, nRV}));
        QCOMPARE(pVelocity->GetZIndex() != -1, b3D);
        QCOMPARE(pMomentum->GetZIndex() != -1, b3D);
        // 2 or 3 velocity components, Vmag, P, T, C, M and the two vectors.
        QCOMPARE(Variables()->GetVariables().size(), (b3D ? 5 : 4) + (b3D ? 3 : 2) + 5 + 2);
    }

    // The formulas are made bound as they are written: each has the stored
    // text, dependencies, key and values that setting its text gives a
    // twin with the same candidates.
    void boundAsTheirText()
    {
        QMap<qint64, double> qValues;
        double dInput = 1.25;
        for (const char* szName : {"R", "RU", "RV", "RW", "RE"})
            qValues.insert(FileVariable(szName, 1), dInput += 0.5);
        qValues[Find("RE")] = 40.0;
        m_qSimulation.CreateDefaultVariables(QString());
        int nExpressions = 0;
        for (IVariable* p : QVector<IVariable*>(Variables()->GetVariables())) {
            auto* e = dynamic_cast<CExpressionVariable*>(p);
            if (!e)
                continue;
            ++nExpressions;
            CExpressionVariable qTwin(s_nOwner, false);
            qTwin.SetName(e->GetName());
            qTwin.SetCandidateIds(e->GetCandidateIds());
            QVERIFY(qTwin.SetFormula(e->GetFormula(false, false), false, false));
            QVERIFY(e->IsValid());
            QCOMPARE(e->GetStoredFormula(), qTwin.GetStoredFormula());
            QCOMPARE(e->GetDependencies(), qTwin.GetDependencies());
            QCOMPARE(e->GetKey(), qTwin.GetKey());
            QCOMPARE(e->GetLocation(), qTwin.GetLocation());
            QVector<double> qInputs;
            for (qint64 nId : e->GetDependencyIds(false))
                qInputs << Evaluate(nId, qValues);
            QCOMPARE(e->EvaluateScalarAt(qInputs.constData(), qInputs.size(), false),
                     qTwin.EvaluateScalarAt(qInputs.constData(), qInputs.size(), false));
        }
        QCOMPARE(nExpressions, 8);
    }

    // A template that names a variable which is not there (or would close
    // a cycle) is set from its named text: the same as SetFormula of it.
    void boundFallsBackToTheText()
    {
        const qint64 nR = FileVariable("R", 1);
        const QString sR("R"), sGone("Gone");
        auto* e = new CExpressionVariable(s_nOwner, true);
        e->SetCandidateIds({nR, 99999});
        QVERIFY(!e->SetBoundFormula("$1 / $0", {nR, 99999}, {&sR, &sGone}));
        CExpressionVariable qTwin(s_nOwner, false);
        qTwin.SetCandidateIds({nR, 99999});
        QVERIFY(!qTwin.SetFormula("<Gone> / <R>", false, false));
        QCOMPARE(e->GetStoredFormula(), qTwin.GetStoredFormula());
        QCOMPARE(e->GetDependencies(), qTwin.GetDependencies());
        QCOMPARE(e->EvaluateScalar(), CExpressionVariable::InvalidValue);
        // A reference to itself is no dependency either.
        const QString sSelf("Self");
        QVERIFY(!e->SetBoundFormula("$0 + 1", {e->GetId()}, {&sSelf}));
        QVERIFY(e->GetDependencies().isEmpty());
    }

    // Without RE (or any other required input) a location gets nothing;
    // inputs only under location 2 give variables only there.
    void missingInputsAndLocations()
    {
        FileVariable("R", 1);
        FileVariable("RU", 1);
        FileVariable("RV", 1);
        FileVariable("R", 2);
        FileVariable("RU", 2);
        FileVariable("RV", 2);
        FileVariable("RE", 2);
        m_qSimulation.CreateDefaultVariables(QString());
        QCOMPARE(Find("U", 1), qint64(-1));
        QCOMPARE(Find("Velocity", 1), qint64(-1));
        QVERIFY(Find("U", 2) != -1);
        QVERIFY(Find("M[Q]", 2) != -1);
        QVERIFY(Find("Velocity", 2) != -1);
        QCOMPARE(Variables()->GetVariable(Find("U", 2))->GetLocation(), 2);
        // Location 2's formulas use location 2's variables only.
        const QList<qint64> qInputs = Variables()->GetVariable(Find("U", 2))->GetDependencyIds(false);
        QCOMPARE(qInputs, (QList<qint64>{Find("RU", 2), Find("R", 2)}));
    }

    void secondCallAndPrefix()
    {
        for (const char* szName : {"R", "RU", "RV", "RW", "RE"}) {
            FileVariable(szName, 1);
            FileVariable(QString("VUREDUV-") + szName, 1);
        }
        // Every variable's id, name and formula.
        auto Snapshot = [] {
            QStringList qAll;
            for (IVariable* p : Variables()->GetVariables())
                qAll << QString("%1 %2 %3").arg(p->GetId()).arg(p->GetName(), p->GetFormula(false, false));
            return qAll;
        };
        m_qSimulation.CreateDefaultVariables(QString());
        m_qSimulation.CreateDefaultVariables("VUREDUV-");
        const QStringList qFirst = Snapshot();
        QCOMPARE(Formula("VUREDUV-U"), QString("<VUREDUV-RU>/<VUREDUV-R>"));
        QCOMPARE(Formula("VUREDUV-M[Q]"), QString("<VUREDUV-Vmag> / <VUREDUV-C[Q]>"));
        QVERIFY(Find("VUREDUV-Momentum") != -1);
        QCOMPARE(Formula("U"), QString("<RU>/<R>"));

        m_qSimulation.CreateDefaultVariables(QString());
        m_qSimulation.CreateDefaultVariables("VUREDUV-");
        QCOMPARE(Snapshot(), qFirst);
    }

    // A result that carries its own pressure keeps it; the temperature is
    // then computed from it.
    void existingVariableOfAnotherKind()
    {
        const qint64 nR = FileVariable("R", 1), nRU = FileVariable("RU", 1), nRV = FileVariable("RV", 1),
                     nRE = FileVariable("RE", 1), nP = FileVariable("P[Q]", 1);
        m_qSimulation.CreateDefaultVariables(QString());
        QCOMPARE(Find("P[Q]"), nP);
        QVERIFY(!dynamic_cast<CExpressionVariable*>(Variables()->GetVariable(nP)));
        const QMap<qint64, double> qValues{{nR, 2.0}, {nRU, 1.0}, {nRV, 0.0}, {nRE, 5.0}, {nP, 574.44}};
        QVERIFY(Close(Evaluate(Find("T[Q]"), qValues), 1.0));
    }
};

QTEST_MAIN(TestDefaultVariables)
#include "tst_defaultvariables.moc"
