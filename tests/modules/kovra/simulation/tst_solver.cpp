// The Kovra solver settings pack: scalar defaults and the rule that a
// default is never stored, the default content of a new simulation, and the
// list operations (ids, ranges that follow a zone, removal of an item's
// references, CFL schedules, the chemistry selection).
#include "core/item.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/simulation/solver.h"
#include "simulation/simulationmanager.h"

#include <QtTest>

// QtTest can carry an IVector3D through addColumn and QFETCH only once it is a known metatype. The
// macro has to stand at global scope, ahead of the range tests that use such columns.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// The view id under which a simulation is registered and later taken out again; both calls must
// name the same view.
const qint64 s_nSolverView = 1;

// Whether a key holds a value of any type.
bool HasKey(const CDataPack& q, const QString& sKey)
{
    // Each typed getter is asked with an unlikely fallback, and an answer other than the fallback
    // means a value is stored. A bool has no unlikely value, so it is read with both fallbacks: a
    // stored one answers the same twice, a missing one gives false and then true. A stored value
    // equal to a probe, such as the integer -12345, would count as missing.
    return q.GetString(sKey, "<none>") != "<none>" || q.GetDouble(sKey, -1.25) != -1.25
           || q.GetInt(sKey, -12345) != -12345 || q.GetBool(sKey, false) == q.GetBool(sKey, true)
           || q.GetPointF(sKey, QPointF(-1.5, -2.5)) != QPointF(-1.5, -2.5)
           || q.GetDVector3D(sKey, DVector3D(-1.5, 0, 0)) != DVector3D(-1.5, 0, 0)
           || q.GetIVector3D(sKey, IVector3D(-7, 0, 0)) != IVector3D(-7, 0, 0)
           || !q.GetStringList(sKey, {"<none>"}).contains("<none>") || !q.GetIntVector(sKey, {-9}).contains(-9);
}

// Writes a value other than the key's default.
void WriteOtherValue(CSolver& q, const QString& sKey)
{
    // Numbers are moved off their default and bools flipped, so the result differs whatever the
    // default is. Text, pair and vector keys get fixed values, which must not become the default
    // of a key. A key type without a case here writes nothing, and the HasKey check after the call
    // then fails.
    switch (CSolver::GetScalarKeyType(sKey)) {
    case CSolver::TextKey:
        q.WriteText(sKey, "changed");
        break;
    case CSolver::DoubleKey:
        q.WriteDouble(sKey, CSolver::DefaultDouble(sKey) + 0.5);
        break;
    case CSolver::IntKey:
        q.WriteInt(sKey, CSolver::DefaultInt(sKey) + 1);
        break;
    case CSolver::BoolKey:
        q.WriteBool(sKey, !CSolver::DefaultBool(sKey));
        break;
    case CSolver::PairKey:
        q.WritePair(sKey, QPointF(1.0, 2.0));
        break;
    case CSolver::VectorKey:
        q.WriteVector(sKey, DVector3D(1.0, 2.0, 3.0));
        break;
    }
}

// Counterpart of WriteOtherValue. Number, bool, pair and vector defaults are asked of CSolver, so
// a changed default needs no change here.
void WriteDefaultValue(CSolver& q, const QString& sKey)
{
    switch (CSolver::GetScalarKeyType(sKey)) {
    case CSolver::TextKey:
        q.WriteText(sKey, QString());
        break;
    case CSolver::DoubleKey:
        q.WriteDouble(sKey, CSolver::DefaultDouble(sKey));
        break;
    case CSolver::IntKey:
        q.WriteInt(sKey, CSolver::DefaultInt(sKey));
        break;
    case CSolver::BoolKey:
        q.WriteBool(sKey, CSolver::DefaultBool(sKey));
        break;
    case CSolver::PairKey:
        q.WritePair(sKey, CSolver::DefaultPair(sKey));
        break;
    case CSolver::VectorKey:
        q.WriteVector(sKey, CSolver::DefaultVector(sKey));
        break;
    }
}

// Mirrors the rule for defaults that depend on a value list: the preferred value if the list has
// it, else the first entry. With {1, 2, 3} and 4 preferred the result is 1. The list must not be
// empty, since first() needs an element.
int IfListed(const QVector<int>& qValues, int nPreferred)
{
    return qValues.contains(nPreferred) ? nPreferred : qValues.first();
}

} // namespace

// Most tests work on a CSolver of their own without a simulation. The range test registers one
// with the simulation manager, because the zone's dimensions have to be found from there.
class TestSolver : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test, so the component list is filled by the time the
    // chemistry test looks up "O2" and the list's size.
    void initTestCase() { LoadMulvComponents(); }

    // The content is checked on a second pack filled from the serialized bytes, so what is
    // compared is what a new simulation really stores and not values present only in memory.
    void newSimulationContent()
    {
        CKovraSimulation qSimulation;
        CSolver qSolver = qSimulation.GetSolver();
        QByteArray qBytes = qSolver.Serialize();
        CSolver qRead;
        QVERIFY(qRead.Deserialize(qBytes, 1.0));
        // No scalar key may be stored while it has its default. The dominant component is exempt
        // here and is checked by value at the end of the test.
        for (const QString& sKey : CSolver::GetScalarKeys())
            if (sKey != "Mulv.DominantComponent")
                QVERIFY2(!HasKey(qRead, sKey), qPrintable(sKey));

        QCOMPARE(qRead.GetOutputCount(), 2);
        const qint64 nCells = qRead.GetOutputId(0);
        QCOMPARE(qRead.GetString(QString("Output.%1.Name").arg(nCells), ""), QString("global_c"));
        // The fallback is the opposite of the expected value, so the check passes only if false is
        // really stored. The second output has no such key at all.
        QCOMPARE(qRead.GetBool(QString("Output.%1.WriteOnNodes").arg(nCells), true), false);
        QCOMPARE(qRead.GetStringList(QString("Output.%1.ParameterList").arg(nCells), {}), QStringList{"ORVIK.ERR"});
        QCOMPARE(qRead.GetOutputDataCount(0), 1);
        // Scope id -1 stands for the global scope, not for an item.
        QCOMPARE(qRead.GetOutputDataScopeId(0, 0), qint64(-1));
        const qint64 nNodes = qRead.GetOutputId(1);
        QCOMPARE(qRead.GetString(QString("Output.%1.Name").arg(nNodes), ""), QString("global_n"));
        QVERIFY(!HasKey(qRead, QString("Output.%1.WriteOnNodes").arg(nNodes)));
        QCOMPARE(qRead.GetStringList(QString("Output.%1.ParameterList").arg(nNodes), {}), QStringList{"xyzb"});
        QCOMPARE(qRead.GetOutputDataCount(1), 1);

        QCOMPARE(qRead.GetLogCount(), 1);
        const qint64 nLog = qRead.GetLogId(0);
        QCOMPARE(qRead.GetString(QString("Log.%1.Name").arg(nLog), ""), QString("global"));
        QCOMPARE(qRead.GetLogParameterList(0), (QStringList{"default", "ITIME", "STIME"}));
        // The scope list runs parallel to the parameter list: three parameters, so three scopes,
        // all global.
        QCOMPARE(qRead.GetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {}), (QVector<qint64>{-1, -1, -1}));

        QCOMPARE(qRead.GetMulvActiveIds(), (QVector<qint64>{0, 1, 2, 3, 4}));
        QCOMPARE(qRead.GetMulvDominantComponent(), qint64(0));
        QCOMPARE(qRead.GetMulvMCGPreset(), qint64(3));
    }

    // Every value is turned into a double, bools and integers too, so that one pair of columns and
    // one comparison serve all rows.
    void defaults_data()
    {
        QTest::addColumn<double>("dActual");
        QTest::addColumn<double>("dExpected");
        // SetDefaults is not called on this pack, so the rows show what the getters answer when
        // nothing was written.
        const CSolver q;
        QTest::newRow("Flow.R") << q.GetFlowR() << 287.22;
        QTest::newRow("Flow.Gamma") << q.GetFlowGamma() << 1.4;
        QTest::newRow("Flow.Mach") << q.ReadDouble("Flow.Mach") << 0.4;
        QTest::newRow("Steps.Steps") << double(q.GetStepsSteps()) << 500.0;
        QTest::newRow("Steps.TimeStep") << q.GetStepsTimeStep() << 0.001;
        QTest::newRow("Steps.Iterations") << double(q.GetStepsIterations()) << 500.0;
        // The default of these keys depends on the number in the key: 1 for number 2, but 0 for
        // numbers 0 and 5.
        QTest::newRow("suitability 2") << q.ReadDouble("Chimera.SuitabilityValue2") << 1.0;
        QTest::newRow("suitability 0") << q.ReadDouble("Chimera.SuitabilityValue0") << 0.0;
        QTest::newRow("suitability 5") << q.ReadDouble("Chimera.SuitabilityValue5") << 0.0;
        QTest::newRow("sweep order") << double(q.GetNumericalSweepOrder()) << 123.0;
        QTest::newRow("detect tolerance") << q.ReadDouble("Exec.DetectTolerance") << 1e-8;
        QTest::newRow("hybrid sigma not set") << q.GetNumericalHybridSigma0() << KovraNotSet;
        QTest::newRow("uniform dt") << double(q.ReadBool("Numerical.UniformDT")) << 1.0;
        QTest::newRow("zubro off") << double(q.GetNumericalIsRunningZubro()) << 0.0;
        QTest::newRow("cutoff lower") << q.ReadPair("Cutoff.3").x() << KovraNotSet;
        QTest::newRow("reference point") << q.ReadVector("Reference.RefPoint").z << KovraNotSet;
        QTest::newRow("fk method") << double(q.GetTurbFkMethod()) << 1.0;
        QTest::newRow("sub-grid length") << double(q.GetTurbSGSLength()) << 1.0;
        // Defaults that follow the value lists.
        QTest::newRow("limiter 4 if listed")
            << double(q.ReadInt("Numerical.Limiter")) << double(IfListed(GetKovraLimiterValues(), 4));
        // Unlike the limiter and the method, the equation set has no preferred value: its default
        // is the last entry, so adding an entry at the end of the list changes it.
        QTest::newRow("equation set last listed")
            << double(q.GetEquationSet()) << double(GetKovraEquationSetValues().last());
        QTest::newRow("method 1 if listed")
            << double(q.GetNumericalMethod()) << double(IfListed(GetKovraMethodValues(), 1));
        QTest::newRow("neq limiter 4 if listed")
            << double(q.ReadInt("Mulv.NeqLimiter")) << double(IfListed(GetKovraNeqLimiterValues(), 4));
        QTest::newRow("neq scheme 2 if listed")
            << double(q.ReadInt("Mulv.NeqScheme")) << double(IfListed(GetKovraNeqSchemeValues(), 2));
        QTest::newRow("transport first listed")
            << double(q.ReadInt("Mulv.TransportModel")) << double(GetKovraTransportModelValues().first());
        QTest::newRow("implicit scheme first listed")
            << double(q.ReadInt("Numerical.ImplicitNumericalScheme")) << 1.0;
    }
    void defaults()
    {
        QFETCH(double, dActual);
        QFETCH(double, dExpected);
        // QCOMPARE compares doubles with a relative tolerance, so a default as small as 1e-8 is
        // still told from 0, and a row expecting 0 accepts nothing but 0.
        QCOMPARE(dActual, dExpected);
    }

    void storingADefaultRemovesTheKey()
    {
        CSolver q;
        q.SetDefaults();
        // Taken after SetDefaults, so the pack already holds its default lists, and the
        // comparisons below also show that writing a scalar key leaves these untouched.
        const QByteArray qBefore = q.Serialize();
        for (const QString& sKey : CSolver::GetScalarKeys()) {
            WriteOtherValue(q, sKey);
            QVERIFY2(HasKey(q, sKey), qPrintable(sKey));
            WriteDefaultValue(q, sKey);
            // The key is gone, and with it a group that it alone held.
            QVERIFY2(q.Serialize() == qBefore, qPrintable(sKey));
        }
        q.WriteDouble("Flow.R", 300.0);
        QCOMPARE(q.GetFlowR(), 300.0);
        q.WriteDouble("Flow.R", 287.22);
        QVERIFY(q.Serialize() == qBefore);

        // This flag is written as an integer though its getter answers yes or no. 0 is its default
        // and therefore removes the key.
        q.WriteInt("Numerical.IsRunningZubro", 1);
        QVERIFY(q.GetNumericalIsRunningZubro());
        q.WriteInt("Numerical.IsRunningZubro", 0);
        QVERIFY(!HasKey(q, "Numerical.IsRunningZubro"));

        // A key stored under another type reads as its default.
        q.SetString("Flow.R", "300", QString());
        // The plain setters do not go by the solver's key types. The 12.0 stored here is not
        // converted to 12 steps; the integer getter passes over it and answers 500.
        q.SetDouble("Steps.Steps", 12.0, 0.0);
        QCOMPARE(q.GetFlowR(), 287.22);
        QCOMPARE(q.GetStepsSteps(), qint64(500));
    }

    // Tells positions from ids: the Add calls return a position in the list, while keys are built
    // from ids, which stay with their entry when others are removed.
    void entryIds()
    {
        CSolver q;
        QCOMPARE(q.AddOutput(false), 0);
        QCOMPARE(q.GetOutputId(0), qint64(0));
        QCOMPARE(q.AddOutput(true), 1);
        QCOMPARE(q.AddOutput(false), 2);
        // Of the ids 0, 1 and 2 only 1 is left, now at position 0. The next output gets position 1
        // and id 2, one above the last remaining id, so a removed id can come back.
        q.RemovePack("Output.0");
        q.RemovePack("Output.2");
        QCOMPARE(q.GetOutputCount(), 1);
        // The new output follows the last remaining one.
        QCOMPARE(q.AddOutput(false), 1);
        QCOMPARE(q.GetOutputId(1), qint64(2));
        // An output is made with one data entry, so the first one added by hand is at position 1.
        QCOMPARE(q.AddOutputData(0), 1);
        QCOMPARE(q.GetOutputDataId(0, 1), qint64(1));
        QCOMPARE(q.AddLog(), 0);
        QCOMPARE(q.AddLog(), 1);
        QCOMPARE(q.GetLogId(1), qint64(1));

        // Indexes outside a list address nothing and change nothing.
        const QByteArray qBefore = q.Serialize();
        QCOMPARE(q.GetOutputId(-1), qint64(-1));
        QCOMPARE(q.GetOutputId(q.GetOutputCount()), qint64(-1));
        QCOMPARE(q.GetOutputDataId(5, 0), qint64(-1));
        // Output 0 has the data entries 0 and 1, so 2 is the first position past the end.
        QCOMPARE(q.GetOutputDataId(0, 2), qint64(-1));
        QCOMPARE(q.GetLogId(2), qint64(-1));
        QCOMPARE(q.GetOutputDataCount(-1), 0);
        QCOMPARE(q.GetOutputDataScopeId(0, 9), qint64(-1));
        // A range that does not exist reads as (1, 1, 1), the same value that is passed as the
        // default when ranges are stored.
        QCOMPARE(q.GetOutputDataIJKMax(7, 0), IVector3D(1, 1, 1));
        QVERIFY(q.GetLogParameterList(-1).isEmpty());
        QCOMPARE(q.AddOutputData(5), -1);
        q.SetOutputName(-1, "lost");
        QVERIFY(q.Serialize() == qBefore);
    }

    // The zone of these rows measures 100 x 50 x 40, and the expected ranges follow from that.
    void rangesFollowTheZone_data()
    {
        QTest::addColumn<bool>("bFlip");
        QTest::addColumn<int>("nScope"); // 0 the zone, 1 an item without grid, 2 the global scope
        QTest::addColumn<IVector3D>("nMin");
        QTest::addColumn<IVector3D>("nMax");
        QTest::addColumn<IVector3D>("nNewMin");
        QTest::addColumn<IVector3D>("nNewMax");
        // The upper bound (200, 5, 80) is cut to (100, 5, 40); the 5 already lies inside and
        // stays.
        QTest::newRow("clamped") << false << 0 << IVector3D(1, 1, 1) << IVector3D(200, 5, 80) << IVector3D(1, 1, 1)
                                 << IVector3D(100, 5, 40);
        // 999999 counts as not set and becomes 1, not the zone's 100. 0 and -4 rise to 1, and 60
        // is an ordinary value that is cut to 50.
        QTest::newRow("not set becomes 1") << false << 0 << IVector3D(999999, 0, -4) << IVector3D(999999, 60, 2)
                                           << IVector3D(1, 1, 1) << IVector3D(1, 50, 2);
        QTest::newRow("item without grid kept") << false << 1 << IVector3D(3, 1, 1) << IVector3D(200, 5, 80)
                                                << IVector3D(3, 1, 1) << IVector3D(200, 5, 80);
        QTest::newRow("global scope kept") << false << 2 << IVector3D(3, 1, 1) << IVector3D(200, 5, 80)
                                           << IVector3D(3, 1, 1) << IVector3D(200, 5, 80);
        // Index i becomes 101 - i along I, and the bounds trade places to keep the lower one
        // first: 10 gives 91 and 3 gives 98. J and K stay.
        QTest::newRow("flipped along I") << true << 0 << IVector3D(3, 2, 4) << IVector3D(10, 5, 6)
                                         << IVector3D(91, 2, 4) << IVector3D(98, 5, 6);
        // Both the range's scope and the item handed to the conversion are the item without a
        // grid, and the range stays as it is.
        QTest::newRow("flip of another item") << true << 1 << IVector3D(3, 2, 4) << IVector3D(10, 5, 6)
                                              << IVector3D(3, 2, 4) << IVector3D(10, 5, 6);
    }
    void rangesFollowTheZone()
    {
        QFETCH(bool, bFlip);
        QFETCH(int, nScope);
        QFETCH(IVector3D, nMin);
        QFETCH(IVector3D, nMax);
        QFETCH(IVector3D, nNewMin);
        QFETCH(IVector3D, nNewMax);
        auto* pSimulation = new CKovraSimulation;
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nSolverView);
        const qint64 nZone = pSimulation->CreateItem(0, -1, false, -1, -1, 0);
        pSimulation->FindItem(nZone, -1)->SetDimensions(IVector3D(100, 50, 40));
        const qint64 nFan = pSimulation->CreateItem(3, 4, false, -1, -1, 0);
        // A reference, not a copy: the edits must reach the pack that belongs to the registered
        // simulation.
        CSolver& q = pSimulation->GetSolver();
        const int nOutput = q.AddOutput(true);
        // The key path needs the ids of the output and its data entry, so the positions are
        // translated first.
        const QString sData = QString("Output.%1.Data.%2").arg(q.GetOutputId(nOutput)).arg(q.GetOutputDataId(nOutput, 0));
        // The last argument is the default, so the global scope -1 is written as no key at all.
        q.SetInt(sData + ".ScopeId", nScope == 0 ? nZone : (nScope == 1 ? nFan : -1), -1);
        q.SetIVector3D(sData + ".IJKMin", nMin, IVector3D(1, 1, 1));
        q.SetIVector3D(sData + ".IJKMax", nMax, IVector3D(1, 1, 1));

        if (bFlip)
            q.ConvertZoneOutputRanges(nScope == 0 ? nZone : nFan, 0);
        else
            q.ClampOutputRangesToZone(-1);
        QCOMPARE(q.GetOutputDataIJKMin(nOutput, 0), nNewMin);
        QCOMPARE(q.GetOutputDataIJKMax(nOutput, 0), nNewMax);

        // A pack that no registered simulation owns changes nothing.
        CSolver qLoose = q;
        // Cut off from its simulation, the copy has no zone to measure against. 500 exceeds all
        // three dimensions, so a clamp would show.
        qLoose.SetSimulationId(-1);
        qLoose.SetIVector3D(sData + ".IJKMax", IVector3D(500, 500, 500), IVector3D(1, 1, 1));
        qLoose.ClampOutputRangesToZone(-1);
        qLoose.ConvertZoneOutputRanges(nZone, 1);
        QCOMPARE(qLoose.GetOutputDataIJKMax(nOutput, 0), IVector3D(500, 500, 500));
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulation, s_nSolverView);
    }

    void removingAnItemDropsItsReferences()
    {
        CSolver q;
        const int nOutput = q.AddOutput(true);
        // With the entry made by AddOutput there are now three, with ids 0, 1 and 2. The first and
        // last will refer to item 7 and the middle one to no item.
        q.AddOutputData(nOutput);
        q.AddOutputData(nOutput);
        const qint64 nOutputId = q.GetOutputId(nOutput);
        q.SetInt(QString("Output.%1.Data.0.ScopeId").arg(nOutputId), 7, -1);
        q.SetInt(QString("Output.%1.Data.2.ScopeId").arg(nOutputId), 7, -1);
        const qint64 nLog = q.GetLogId(q.AddLog());
        q.SetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {7, -1, 7, 9}, {});
        q.SetStringList(QString("Log.%1.ParameterList").arg(nLog), {"CL", "CD", "CS", "CMX"}, {});

        q.RemoveScopeReferences(7);
        // The output stays though two of its entries go, and the entry left keeps id 1 while
        // moving to position 0.
        QCOMPARE(q.GetOutputCount(), 1);
        QCOMPARE(q.GetOutputDataCount(nOutput), 1);
        QCOMPARE(q.GetOutputDataId(nOutput, 0), qint64(1));
        // Item 7 stood at positions 0 and 2, so CL and CS go with it, and CD and CMX still pair
        // with -1 and 9.
        QCOMPARE(q.GetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {}), (QVector<qint64>{-1, 9}));
        QCOMPARE(q.GetLogParameterList(0), (QStringList{"CD", "CMX"}));

        // A parameter list shorter than its scope list loses what it has.
        q.SetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {9, -1, 9}, {});
        q.SetStringList(QString("Log.%1.ParameterList").arg(nLog), {"CD"}, {});
        q.RemoveScopeReferences(9);
        // Item 9 is at positions 0 and 2. The first takes CD along; the second has no parameter to
        // remove.
        QCOMPARE(q.GetIntVector(QString("Log.%1.ScopeIdList").arg(nLog), {}), QVector<qint64>{-1});
        QVERIFY(q.GetLogParameterList(0).isEmpty());
    }

    // A schedule is replaced as a whole: one segment written over three leaves no remains of the
    // longer one, and schedule 0 is not touched by writes to schedule 1.
    void cflSchedules()
    {
        CSolver q;
        const QVector<SCFLSegment> qSchedule{{0, 100, 10.0}, {1, 401, 50.0}, {2, 300, 5.0}};
        q.SetCFLList(1, qSchedule);
        QCOMPARE(q.GetCFLList(1), qSchedule);
        QVERIFY(q.GetCFLList(0).isEmpty());
        q.SetCFLList(1, {{2, 7, 1.5}});
        QCOMPARE(q.GetCFLList(1), (QVector<SCFLSegment>{{2, 7, 1.5}}));
        q.SetCFLList(1, {});
        QVERIFY(q.GetCFLList(1).isEmpty());
        // Emptying the last schedule must also remove the group that held it, or the pack would
        // differ from one that never had a schedule.
        QVERIFY(q.GetPackKeys("CFL").isEmpty());
    }

    void chemistrySelection()
    {
        CSolver q;
        q.SetDefaults();
        // Custom keeps the selection; an eleven-species preset replaces it.
        q.SetMulvComponentActive(12, true);
        q.SetMulvMCGPreset(0);
        QCOMPARE(q.GetMulvMCGPreset(), qint64(0));
        QCOMPARE(q.GetMulvActiveIds(), (QVector<qint64>{0, 1, 2, 3, 4, 12}));
        q.SetMulvMCGPreset(5);
        QCOMPARE(q.GetMulvActiveIds(), GetMulvAir11SpeciesIndices());
        QCOMPARE(q.GetMulvDominantComponent(), qint64(0));

        // Dominance moves to the first remaining active component, then -1.
        q.SetMulvMCGPreset(1);
        q.SetMulvComponentActive(0, false);
        QCOMPARE(q.GetMulvDominantComponent(), qint64(1));
        // Switching off a component that is not dominant leaves dominance where it is.
        q.SetMulvComponentActive(3, false);
        QCOMPARE(q.GetMulvDominantComponent(), qint64(1));
        for (qint64 n : {1, 2, 4})
            q.SetMulvComponentActive(n, false);
        QCOMPARE(q.GetMulvDominantComponent(), qint64(-1));
        QVERIFY(q.GetMulvActiveIds().isEmpty());
        // With nothing active, the first component switched on becomes dominant at once.
        q.SetMulvComponentActive(6, true);
        QCOMPARE(q.GetMulvDominantComponent(), qint64(6));

        // Components outside the list change nothing.
        const QByteArray qBefore = q.Serialize();
        q.SetMulvComponentActive(-1, true);
        // The list's size is the first index past its end.
        q.SetMulvComponentActive(GetMulvComponentList().size(), true);
        QVERIFY(q.Serialize() == qBefore);

        QCOMPARE(q.GetMulvComponentFraction(GetMulvComponentList().indexOf("O2")), 22.0);
        QCOMPARE(q.GetMulvComponentFraction(0), 1e-5);
        // Fractions follow the same rule as scalar keys: 22.0 is already the default of component
        // 1, so writing it stores nothing.
        q.SetMulvComponentFraction(1, 22.0);
        QVERIFY(q.Serialize() == qBefore);
    }
};

QTEST_MAIN(TestSolver)
#include "tst_solver.moc"
