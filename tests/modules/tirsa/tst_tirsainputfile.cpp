// The Tirsa input file: four whole files byte for byte against hand-written
// files, single lines of many settings (including stored values outside
// their tables), the standard atmosphere and the calibrated airspeed, names
// and paths that would break a line, and the export with its target rules,
// failures and confirmation. Every text written is checked against the
// file's line grammar.
#include "core/inputtext.h"
#include "docks/standardatmosphere.h"
#include "grid/gridmanager.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cmath>

namespace {

// The view passed to AddSimulation in init(), so the simulation of each test row is registered
// under the same view.
const qint64 s_nInputView = 1;
// Fills the scope places that hold no id. A solve-scoped parameter is {2, InputAny, InputAny}, one
// tied to a block is (0, nBlock, InputAny), and one tied to a boundary condition, (1, nBlock,
// nWall), needs no filler.
const qint64 InputAny = 999999;

// The first line that is not empty, a "!" comment, a "--" section, or a tab
// followed by "-", "!" or "<"; a text that does not end its last line counts
// as a fault too. Empty when the grammar holds.
QString FindGrammarFault(const QString& sText)
{
    // An empty text has no line to fault, so it passes. A test that expects output therefore has
    // to check the result or the content as well, as singleLines() does.
    if (sText.isEmpty())
        return QString();
    // This check has to come before the split: the next step cuts the last character unseen, and
    // without a closing break that would be a real character of the last line.
    if (!sText.endsWith('\n'))
        return QString("no line break at the end");
    // Cutting the closing break leaves one piece per line: "a\nb\n" gives "a" and "b", without an
    // empty third piece.
    const QStringList qLines = sText.left(sText.size() - 1).split('\n');
    for (const QString& sLine : qLines) {
        // Just the start of a line is judged. An option with an empty name, "\t-", passes, which
        // the rows with values outside their tables rely on, while " composition.end" with its
        // leading space fails.
        const bool bGood = sLine.isEmpty() || sLine.startsWith('!') || sLine.startsWith("--") ||
                           sLine.startsWith("\t-") || sLine.startsWith("\t!") || sLine.startsWith("\t<");
        // The faulty line itself is returned, so a failing QCOMPARE prints it. It can't be
        // mistaken for "no fault", because an empty line counts as good and is not returned from
        // here.
        if (!bGood)
            return sLine;
    }
    return QString();
}

// The file is opened without text translation, so line breaks are compared as stored. A file that
// can't be read gives "<missing>" instead of an empty array; otherwise a lost golden file would
// equal an empty output and the comparison would pass.
QByteArray ReadInputFile(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly truncates, so older content is gone. The file is closed when qFile goes
// out of scope, so the caller can read the path back at once.
bool WriteInputFixture(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

// Stores each value whatever its default: "Run." keys and "Name" in the
// simulation's own pack, every other key in the settings. A list of three
// numbers is a vector.
void ApplyInputSettings(CTirsaSimulation& qSimulation, const QVariantMap& qSettings)
{
    // A QVariantMap is walked in key order, not in the order in which a row lists its settings, so
    // a row can't depend on one key being stored before another.
    for (auto it = qSettings.cbegin(); it != qSettings.cend(); ++it) {
        const QString& sKey = it.key();
        // The cast to CDataPack gives both arms of the choice one type that a reference can bind
        // to. "Run.ProcessCount" or "Name" ends up in the simulation, "Flow.R" in the solver
        // settings.
        CDataPack& qPack = sKey.startsWith("Run.") || sKey == "Name" ? static_cast<CDataPack&>(qSimulation)
                                                                     : qSimulation.GetSolver();
        const QVariant& qValue = it.value();
        // The type of the literal in the row picks the setter: {"Numerical.LimiterParameter", 3}
        // is stored with SetInt, while 0.25 for the same key is stored with SetDouble. Writing 80
        // instead of 80.0 in a row therefore changes the way the value is stored.
        switch (int(qValue.type())) {
        case QMetaType::Bool:
            // The last argument is the default, and here as in the cases below it is made to
            // differ from the value: the negated flag, the number plus one, or the text with "~"
            // added. A value that happens to equal the real default is thus still set as something
            // other than its default.
            qPack.SetBool(sKey, qValue.toBool(), !qValue.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            qPack.SetInt(sKey, qValue.toLongLong(), qValue.toLongLong() + 1);
            break;
        case QMetaType::Double:
            qPack.SetDouble(sKey, qValue.toDouble(), qValue.toDouble() + 1);
            break;
        case QMetaType::QVariantList: {
            // The three elements are read without a size check, so a list in a row must have at
            // least three numbers. The default is a fixed vector here, so (-1, -2, -3) itself is
            // the one value that would equal it.
            const QVariantList q = qValue.toList();
            qPack.SetDVector3D(sKey, DVector3D(q[0].toDouble(), q[1].toDouble(), q[2].toDouble()), DVector3D(-1, -2, -3));
            break;
        }
        default:
            qPack.SetString(sKey, qValue.toString(), qValue.toString() + "~");
            break;
        }
    }
}

// Appends a parameter with its scope to an entry of the settings.
void AddScopedParameter(CTirsaSolver& qSolver, const QString& sEntry, const QString& sParameter, const IVector3D& nScope)
{
    // The two lists run in parallel: scope i belongs to parameter i. Both are read whole, extended
    // by one and written back, so what the entry already held stays in front. Appending to one
    // list alone would shift or lose the scope of a parameter.
    QStringList qParameters = qSolver.GetStringList(sEntry + ".ParameterList", QStringList());
    QVector<IVector3D> qScopes = qSolver.GetIVector3DList(sEntry + ".ScopeInfoList", QVector<IVector3D>());
    qParameters << sParameter;
    qScopes << nScope;
    // After the append neither list can be empty, so the empty default differs from what is
    // stored.
    qSolver.SetStringList(sEntry + ".ParameterList", qParameters, QStringList());
    qSolver.SetIVector3DList(sEntry + ".ScopeInfoList", qScopes, QVector<IVector3D>());
}

} // namespace

// Each test row gets its own prompt and simulation from init(), and cleanup() removes them, so no
// setting passes from one row to the next. QtTest calls the _data functions before init(), when
// m_pSimulation is still null; rows may therefore hold plain values only, and the test bodies
// apply them.
class TestTirsaInputFile : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    // Created in init() and handed to the simulation manager there. It is removed through its id
    // in cleanup(), so nothing in this class deletes the pointer itself.
    CTirsaSimulation* m_pSimulation = nullptr;
    // The id that AddSimulation returned, which cleanup() needs to discard the simulation.
    qint64 m_nSimulationId = -1;

    // Writes the input file into a string instead of a file. The text comes back even when
    // WriteInputFile reports false, since settingsOfNoOpenSimulation() has to look at the part
    // written up to then. Callers that pass no pResult judge the text alone.
    QString InputText(bool* pResult = nullptr) const
    {
        QString sText;
        QTextStream qStream(&sText);
        const bool bResult = m_pSimulation->WriteInputFile(qStream);
        if (pResult)
            *pResult = bResult;
        return sText;
    }

    CUnsBlock* AddBlock(const QString& sName, const QString& sGrid)
    {
        // CreateItem returns an id, so the block is fetched again through FindItem and cast. The
        // grid path is stored as text; the tests create no file at "/cases/...", and callers do
        // not delete the returned block.
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(m_pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        pBlock->SetString("Grid.AbsoluteFileName", sGrid, QString());
        return pBlock;
    }

    // The settings of the hand-written files beyond a new case.
    void SetUpEquilibriumGas()
    {
        // These values and equilibrium-gas.txt belong together: the file is compared byte for
        // byte, so a change to a written value here needs the same change there.
        CTirsaSolver& q = m_pSimulation->GetSolver();
        // The dash does not reach the header line: dashes are left out of the name, as the first
        // row of singleLines_data() shows with "wing-1" written as "wing1".
        m_pSimulation->SetName("eq-gas");
        // With parallel method 1 the 8 threads count and are written as "-threads 8" and "-parts
        // 8". The non-equilibrium case stores the same 8 under method 0, where it is ignored and 1
        // is written.
        ApplyInputSettings(*m_pSimulation, {{"Run.ParallelMethod", 1}, {"Run.ThreadPerRank", 8}});
        // Four table indices select the equilibrium gas, laminar flow, the PGS method and dual
        // time stepping. They decide which sections and options appear; method 1, for instance,
        // writes "implicit.pgs" and sweeps and leaves the "--petsc" section out.
        q.SetInt("Physical.EOS", 1, 0);
        q.SetInt("Physical.FlowRegime", 1, 2);
        q.SetInt("Numerical.Method", 1, 0);
        q.SetInt("Numerical.TimeMarching", 1, 0);
        q.SetDouble("Flow.R", 296.8, 999999);
        q.SetBool("Equillibrium.Molar", true, false);
        // The number in the key is an index into GetMulvComponentList(): 0 is N2 and 1 is O2,
        // which initTestCase() checks. A component needs its Active flag besides its fraction, and
        // the two fractions, 0.79 and 0.21, add up to 1.
        q.SetBool("Equillibrium.Active.0.data", true, false);
        q.SetBool("Equillibrium.Active.1.data", true, false);
        q.SetDouble("Equillibrium.ComponentFraction.0.data", 0.79, 0);
        q.SetDouble("Equillibrium.ComponentFraction.1.data", 0.21, 0);
        q.SetDouble("Equillibrium.SchmidtValue", 0.7, 999999);
        q.SetString("Equillibrium.ThermoDatabase", "/data/thermo.dat", QString());
        q.SetBool("Equillibrium.CreateTable", true, false);
        q.SetString("Equillibrium.TablePath", "air.tbl", QString());
        q.SetInt("Equillibrium.DistributionType", 2, 0);
        q.SetDouble("Equillibrium.NumberOfPointsPressure", 50, 0);
        q.SetDouble("Equillibrium.MinPressure", 1000, 0);
        q.SetDouble("Equillibrium.MaxPressure", 200000, 0);
        // Keys are looked up by their exact spelling, "Equillibrium" and "Temperture" included. A
        // key spelled in another way would be a separate entry, and the number of points written
        // to the file would stay at its default.
        q.SetDouble("Equillibrium.NumberOfPointsTemperture", 40, 0);
        q.SetDouble("Equillibrium.MinTemperture", 200, 0);
        q.SetDouble("Equillibrium.MaxTemperture", 3000, 0);
    }

    void SetUpNonequilibriumGas()
    {
        // The counterpart of nonequilibrium-gas.txt. Nearly every value differs from the default
        // given beside it, so a setting that the writer drops or takes from the wrong key shows up
        // in the byte comparison.
        CTirsaSolver& q = m_pSimulation->GetSolver();
        m_pSimulation->SetName("nonequilibrium");
        ApplyInputSettings(*m_pSimulation, {{"Run.ParallelMethod", 0}, {"Run.ThreadPerRank", 8}});
        q.SetInt("Physical.EOS", 2, 0);
        q.SetBool("Equillibrium.Active.0.data", true, false);
        q.SetDouble("Equillibrium.ComponentFraction.0.data", 1, 0);
        q.SetInt("Equillibrium.ReverseReactions", 1, 0);
        q.SetBool("Kinetics.TimeSplit", true, false);
        q.SetString("Equillibrium.ReactionDatabase", "/db/reactions.dat", QString());
        q.SetString("Equillibrium.CanteraDatabase", "/db/gri30.yaml", QString());
        q.SetString("Equillibrium.TransportDatabase", "/db/transport.dat", QString());
        q.SetDouble("Equillibrium.TurbSchmidtValue", 0.9, 999999);
        q.SetDouble("Flow.Gamma", 1.3, 999999);
        q.SetDouble("Flow.Temperature", 250, 288);
        q.SetDouble("Flow.Pressure", 50000, 101325);
        q.SetInt("Flow.Entry", 3, 0);
        q.SetDouble("Flow.U", 100, 0);
        q.SetDouble("Flow.W", -5.5, 0);
        q.SetInt("Turb.Model", 1, 0);
        q.SetInt("Turb.Intensity", 5, 1);
        q.SetDouble("Turb.ViscosityRatio", 10, 999999);
        q.SetDouble("Ref.Velocity", 100, 999999);
        q.SetDouble("Ref.Length", 1.2, 999999);
        q.SetDouble("Ref.Area", 2.5, 999999);
        // The third component is small enough to be written with an exponent: the line reads "0
        // 0.25 1e-07". The 999999 components of the default mark a point that was not given, for
        // which no line is written.
        q.SetDVector3D("Ref.MomentPoint", DVector3D(0, 0.25, 1e-7), DVector3D(999999, 999999, 999999));
        q.SetInt("Numerical.Method", 2, 0);
        // The default -1 means that no scheme is chosen, and then the explicit method writes no
        // "-time.march" line at all. Scheme 0 would write "explicit.euler"; 1 takes the next one.
        q.SetInt("Numerical.ExplicitMultiStage", 1, -1);
        q.SetInt("Numerical.TimeMarching", 2, 0);
        // The stored value is an index, not the order: 0 is written as "-spatial.order 1", and 1
        // as "-spatial.order 2". At first order no limiter lines follow for the mean flow.
        q.SetInt("Numerical.SpatialOrder", 0, 1);
        q.SetInt("Numerical.ConvectionFlux", 2, 0);
        q.SetInt("Numerical.CellGradientEstimation", 3, 0);
        q.SetInt("Numerical.FaceGradientEstimation", 2, 0);
        q.SetInt("Numerical.WallDistanceEstimation", 2, 0);
        q.SetDouble("Numerical.Relaxation", 0.8, 0.6);
        q.SetInt("CFL.Preset", 2, 1);
        // 999999 switches the residual criterion off: the "-iteration.convergence" line is left
        // out, whereas the default of 6 has it written.
        q.SetDouble("Steps.ResConverge", 999999, 6);
        q.SetInt("Steps.StepCount", 2000, 1000);
        q.SetDouble("Steps.TimeStep", 0.001, 0.1);
        q.SetInt("Steps.SaveCheckPointEvery", 500, 200);
        q.SetString("Steps.SaveDirectory", "/scratch/save", QString());
        // A ray whose start point lacks Z and whose end point is complete.
        q.SetBool("Table.0.ExistStartingPointX", true, false);
        q.SetBool("Table.0.ExistStartingPointY", true, false);
        q.SetDouble("Table.0.StartingPointX", 7, 0);
        // All three end-point flags are set, but just X and Z get a value below. The flag alone
        // makes a coordinate count as present, so Y takes part with its default.
        for (const char* sz : {"X", "Y", "Z"})
            q.SetBool(QString("Table.0.ExistEndPoint%1").arg(sz), true, false);
        q.SetDouble("Table.0.EndPointX", 1, 0);
        q.SetDouble("Table.0.EndPointZ", 0.5, 0);
        // A second output and a second log with solve-scoped parameters.
        const int nOutput = q.AddOutput();
        // An output is reached in two ways: keys are built from its id, while
        // SetOutputParameterList and SetOutputScopeInfoList take its index. The id has to be asked
        // for, since it need not equal the index. Logs below work in the same way.
        const QString sOutput = QString("Output.%1.").arg(q.GetOutputId(nOutput));
        q.SetString(sOutput + "Name", "surface", "NONAME");
        q.SetInt(sOutput + "WriteInterval", 50, 200);
        q.SetInt(sOutput + "PositionStamp", 0, 1);
        q.SetInt(sOutput + "Type", 1, 0);
        q.SetOutputParameterList(nOutput, {"p"});
        // One scope for the one parameter "p". The second log further down has two parameters and
        // so needs two scopes, even though both are the same.
        q.SetOutputScopeInfoList(nOutput, {{2, InputAny, InputAny}});
        const int nLog = q.AddLog();
        const QString sLog = QString("Log.%1.").arg(q.GetLogId(nLog));
        q.SetString(sLog + "Name", "forces", "NONAME");
        q.SetInt(sLog + "WriteInterval", 1, 0);
        q.SetLogParameterList(nLog, {"cl", "cd"});
        q.SetLogScopeInfoList(nLog, {{2, InputAny, InputAny}, {2, InputAny, InputAny}});
    }

    void SetUpBlockCase()
    {
        // The block and its boundary conditions have to exist before the parameters are added,
        // because the scopes hold their ids, which are known only once CreateItem and AddBC have
        // run.
        CTirsaSolver& q = m_pSimulation->GetSolver();
        m_pSimulation->SetName("wing-case");
        // The space in "run 1" puts a path with a blank into the golden file.
        CUnsBlock* pBlock = AddBlock("wing", "/cases/run 1/wing.inp");
        const qint64 nBlock = pBlock->GetId();
        // Only this id is kept, as "yplus" and "force" are tied to the wall; the ids of the other
        // two conditions are not needed.
        const qint64 nWall = pBlock->AddBC("wall", 0, false);
        pBlock->AddBC("farfield", 1, false);
        pBlock->AddBC("symmetry", 2, false);
        pBlock->SetDouble("BC.2.Parameter.Mach", 0.8, 999999);
        AddScopedParameter(q, "Output.0", "vol", IVector3D(0, nBlock, InputAny));
        AddScopedParameter(q, "Output.0", "yplus", IVector3D(1, nBlock, nWall));
        AddScopedParameter(q, "Table.0", "wall.distance", IVector3D(0, nBlock, InputAny));
        AddScopedParameter(q, "Log.0", "force", IVector3D(1, nBlock, nWall));
    }

private slots:
    void initTestCase()
    {
        // Asking for the instances creates both managers before the first simulation exists. The
        // help texts and the component list are likewise loaded once and then shared by all tests.
        CGridManager::Instance();
        CSolutionManager::Instance();
        LoadTirsaHelpText();
        LoadMulvComponents();
        // The gas settings address components by position. If the list were missing or in another
        // order, the fractions would go to other gases and the golden files would fail with a long
        // byte difference; these two checks name the cause first.
        QVERIFY(GetMulvComponentList().size() >= 2);
        QCOMPARE(GetMulvComponentList().mid(0, 2), QStringList({"N2", "O2"}));
    }

    void init()
    {
        // The prompt is put in place before the simulation is made, so any message from then on is
        // recorded in m_qMessages instead of opening a dialog that would block the test.
        m_pPrompt = new CScriptedPrompt;
        // Pins the time used for the input file. With the running clock the text would differ from
        // one run to the next and could not be compared with a stored file.
        SetInputFileTime(QDateTime(QDate(2025, 12, 15), QTime(13, 45, 59)));
        m_pSimulation = new CTirsaSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nInputView);
    }

    // QtTest calls this after a failed check too, so a row that stops halfway does not leave its
    // simulation or the fixed time to the next one.
    void cleanup()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        // No event loop runs between the test functions, so objects marked for later deletion
        // would linger. Sending these events now destroys them while the prompt is still there to
        // catch a message, which is why the prompt is deleted last.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pSimulation = nullptr;
        SetInputFileTime(QDateTime());
        delete m_pPrompt;
        m_pPrompt = nullptr;
    }

    void wholeFiles_data()
    {
        // nCase picks the set-up function in wholeFiles(). Case 0 has no branch there: the
        // simulation is written just as init() made it.
        QTest::addColumn<int>("nCase");
        QTest::addColumn<QString>("sGolden");
        QTest::newRow("new case") << 0 << "new-case.txt";
        QTest::newRow("equilibrium gas, laminar, PGS, dual time") << 1 << "equilibrium-gas.txt";
        QTest::newRow("non-equilibrium gas, SST, explicit unsteady") << 2 << "nonequilibrium-gas.txt";
        QTest::newRow("new case with a block and three BCs") << 3 << "block-case.txt";
    }

    void wholeFiles()
    {
        QFETCH(int, nCase);
        QFETCH(QString, sGolden);
        if (nCase == 1)
            SetUpEquilibriumGas();
        else if (nCase == 2)
            SetUpNonequilibriumGas();
        else if (nCase == 3)
            SetUpBlockCase();
        // Taken after the set-up and before the writing, so the comparison at the end sees only
        // changes made by WriteInputFile itself.
        const QByteArray qSettings = m_pSimulation->GetSolver().Serialize();
        // Starts with the opposite of the expected result, so the check can't pass on a value that
        // was never assigned. The tests that expect a refusal start with true for the same reason.
        bool bResult = false;
        const QString sText = InputText(&bResult);
        QVERIFY(bResult);
        // Checked ahead of the golden file, because a single malformed line is easier to read in a
        // failure than a difference between two whole files.
        QCOMPARE(FindGrammarFault(sText), QString());
        QCOMPARE(sText.toUtf8(), ReadInputFile(TestEnv::DataPath("tirsainput/" + sGolden)));
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        // Writing changes nothing in the settings.
        QCOMPARE(m_pSimulation->GetSolver().Serialize(), qSettings);
    }

    // One case per row: the settings over a new case, texts the file must
    // hold and texts it must not.
    void singleLines_data()
    {
        QTest::addColumn<QVariantMap>("qSettings");
        QTest::addColumn<QStringList>("qPresent");
        QTest::addColumn<QStringList>("qAbsent");
        // The Molecular heading followed directly by the Plot heading, with nothing but blank
        // lines between them. Finding this text shows that no gas section was written; merely
        // looking for absent options would not show that the place is empty.
        const QString sMolecularThenPlot = "! Molecular !\n!%%%%%%%%%%%!\n\n\n!%%%%%%!\n! Plot !\n";
        QTest::newRow("dashes leave the name") << QVariantMap{{"Name", "wing-1"}}
                                               << QStringList{"!Simulation Name: wing1\n"} << QStringList{"wing-1"};
        QTest::newRow("parallel method 0 ignores threads per rank")
            << QVariantMap{{"Run.ParallelMethod", 0}, {"Run.ThreadPerRank", 8}}
            << QStringList{"\t-all.ranks -threads 1\n\t-parts 1\n"} << QStringList{};
        QTest::newRow("parallel method 1 uses threads per rank")
            << QVariantMap{{"Run.ParallelMethod", 1}, {"Run.ThreadPerRank", 8}}
            << QStringList{"\t-all.ranks -threads 8\n\t-parts 8\n"} << QStringList{};
        QTest::newRow("ideal air leaves the gas constants out")
            << QVariantMap{} << QStringList{sMolecularThenPlot, "\t-type eos.ideal.gas\n\t-ref.p 101325\n"}
            << QStringList{"\t-R ", "\t-gamma"};
        QTest::newRow("gas constants given") << QVariantMap{{"Flow.R", 300.0}, {"Flow.Gamma", 1.3}}
                                             << QStringList{"\t-R 300\n\t-gamma 1.3\n\t-ref.p"} << QStringList{};
        // Two limiters are expected: "mlp.3d" with its constant for the mean flow and "1st" for
        // turbulence. The "\t-relax" at the end of each text pins the following line, so an extra
        // option in between would be noticed.
        QTest::newRow("second order, default turbulence order")
            << QVariantMap{} << QStringList{"\t-limiter mlp.3d\n\t-mlp.k 5\n\t-relax", "\t-limiter 1st\n\t-relax"}
            << QStringList{"venka"};
        // With the same limiter the constants differ when none is given: 5 for the mean flow and
        // 0.5 for turbulence. A given constant, as in the next row, replaces both.
        QTest::newRow("turbulence order 1 follows the Venka limiter")
            << QVariantMap{{"Turb.Order", 1}, {"Numerical.Limiter", 1}}
            << QStringList{"\t-limiter venka.3d\n\t-venka.k 5\n", "\t-limiter venka.3d\n\t-venka.k 0.5\n"}
            << QStringList{"\t-limiter 1st"};
        QTest::newRow("turbulence order 1 with a limiter constant")
            << QVariantMap{{"Turb.Order", 1}, {"Numerical.Limiter", 2}, {"Numerical.LimiterParameter", 3}}
            << QStringList{"--system\n\t-name trb\n\t-type turbulent.kw.tnt\n\t-time.step 1 50 cfl.exponential 50\n"
                           "\t-cell.gradient green.gauss.node\n\t-face.gradient diamond\n\t-limiter mlp.2d\n\t-mlp.k 3\n"}
            << QStringList{"\t-limiter 1st", "\t-mlp.k 5"};
        // The fraction must survive. If the constant were treated as a whole number, 0.25 would
        // turn into 0, which the absent text "\t-mlp.k 0" with its line end would catch without
        // also matching "0.25".
        QTest::newRow("a limiter constant as typed")
            << QVariantMap{{"Turb.Order", 1}, {"Numerical.Limiter", 2}, {"Numerical.LimiterParameter", 0.25}}
            << QStringList{"\t-limiter mlp.2d\n\t-mlp.k 0.25\n"} << QStringList{"\t-mlp.k 0\n"};
        QTest::newRow("turbulence order 0 is first order")
            << QVariantMap{{"Turb.Order", 0}, {"Numerical.Limiter", 1}}
            << QStringList{"\t-limiter venka.3d\n\t-venka.k 5\n", "\t-limiter 1st\n\t-relax"}
            << QStringList{"\t-venka.k 0.5"};
        QTest::newRow("first order writes no limiter")
            << QVariantMap{{"Numerical.SpatialOrder", 0}} << QStringList{"\t-spatial.order 1\n"}
            << QStringList{"\t-limiter", "\t-mlp.k"};
        // An index past the table leaves the name empty but keeps the option and its constant. The
        // writer still returns true, and the line passes the grammar because it starts with a tab
        // and a dash.
        QTest::newRow("limiter outside its table") << QVariantMap{{"Numerical.Limiter", 7}}
                                                   << QStringList{"\t-limiter \n\t-venka.k 5\n"} << QStringList{};
        // The stored number is divided by 1000 on the way out: 5 becomes 0.005.
        QTest::newRow("turbulence intensity 5") << QVariantMap{{"Turb.Intensity", 5}}
                                                << QStringList{"\t-trb.intensity 0.005\n\t-trb.mt 0.01\n"} << QStringList{};
        QTest::newRow("moment point") << QVariantMap{{"Ref.MomentPoint", QVariantList{0.0, 0.25, 1e-7}}}
                                      << QStringList{"\t-reference.point 0 0.25 1e-07\n"}
                                      << QStringList{"\t-reference.len"};
        // One given component is enough for the whole line to be written; the two that are not
        // given then appear as 999999.
        QTest::newRow("moment lengths with one component set")
            << QVariantMap{{"Ref.MomentLength", QVariantList{2.0, 999999.0, 999999.0}}}
            << QStringList{"\t-reference.len 2 999999 999999\n"} << QStringList{"\t-reference.point"};
        QTest::newRow("steady state") << QVariantMap{{"Numerical.TimeMarching", 0}}
                                      << QStringList{"\t-spatial.order 2\n\t-iterations 5000\n\t-save 200\n"}
                                      << QStringList{"\t-dual.time", "\t-time.accurate"};
        // The two numbers are the step count and the time step, here their defaults 1000 and 0.1.
        // The 5000 iterations are a separate setting and stay when dual time is chosen; the
        // explicit unsteady row shows them dropped.
        QTest::newRow("dual time") << QVariantMap{{"Numerical.TimeMarching", 1}}
                                   << QStringList{"\t-iterations 5000\n\t-dual.time 1000 0.1\n\t-save 200\n"}
                                   << QStringList{"\t-time.accurate"};
        // The step count is written twice, once before the time step and once after "-time.march".
        // The blank after the second 1000 is part of the expected text.
        QTest::newRow("explicit unsteady")
            << QVariantMap{{"Numerical.TimeMarching", 2}}
            << QStringList{"\t-spatial.order 2\n\t-time.accurate.explicit 1000 0.1\n\t-time.march 1000 \n\t-save 200\n"}
            << QStringList{"\t-iterations", "\t-dual.time"};
        QTest::newRow("time marching outside its table") << QVariantMap{{"Numerical.TimeMarching", 3}}
                                                         << QStringList{"\t-spatial.order 2\n\t-save 200\n"}
                                                         << QStringList{};
        QTest::newRow("performance balance 0")
            << QVariantMap{{"Run.PerformanceBalance", 0}}
            << QStringList{"\t-ksp_gmres_restart 20\t\t! select gmres restart length",
                           "\t-sub_pc_factor_levels 0 \t! ILU (1)\n\t-sub_pc_factor_fill 0\n",
                           "\t-sys_trb_ksp_gmres_restart 20           ! select",
                           "\t-sys_trb_sub_pc_factor_levels 0         ! ILU (2)\n\t-sys_trb_sub_pc_factor_fill 0\n"}
            << QStringList{};
        // Restart length, levels and fill follow the balance: 20, 0 and 0 at setting 0, and 100, 2
        // and 2 here. The note "ILU (1)" is fixed text that stays the same at both settings, so it
        // does not tell the level in use.
        QTest::newRow("performance balance 5")
            << QVariantMap{{"Run.PerformanceBalance", 5}}
            << QStringList{"\t-ksp_gmres_restart 100\t\t!", "\t-sub_pc_factor_levels 2 \t! ILU (1)\n\t-sub_pc_factor_fill 2\n"}
            << QStringList{};
        QTest::newRow("default save path") << QVariantMap{} << QStringList{"\t-save.path $PATHSAVE/\n"} << QStringList{};
        // Both "-time.step" forms are checked: the one inside a system section carries the CFL
        // growth, the other a single number. The line end in "\t-time.step 6\n" keeps the second
        // from matching the first.
        QTest::newRow("CFL preset 0")
            << QVariantMap{{"CFL.Preset", 0}}
            << QStringList{"meanflow\n\t-type ideal.gas.mf.tnt\n\t-time.step 1 50 cfl.exponential 20\n",
                           "trb\n\t-type turbulent.kw.tnt\n\t-time.step 1 50 cfl.exponential 20\n", "\t-time.step 6\n"}
            << QStringList{};
        QTest::newRow("CFL preset 2")
            << QVariantMap{{"CFL.Preset", 2}}
            << QStringList{"meanflow\n\t-type ideal.gas.mf.tnt\n\t-time.step 1 50 cfl.exponential 100\n",
                           "trb\n\t-type turbulent.kw.tnt\n\t-time.step 1 50 cfl.exponential 500\n", "\t-time.step 4\n"}
            << QStringList{};
        // "80" is searched for in the entire text, not just in the CFL lines. A new default or a
        // changed fixed time containing these digits would fail this row and the next without any
        // fault in the preset.
        QTest::newRow("custom keys have no effect under preset 1")
            << QVariantMap{{"CFL.Preset", 1}, {"CFL.MFFinalCFL", 80.0}, {"CFL.TimeStepReduction", 9}}
            << QStringList{"meanflow\n\t-type ideal.gas.mf.tnt\n\t-time.step 1 50 cfl.exponential 50\n", "\t-time.step 4\n"}
            << QStringList{"80", "\t-time.step 9"};
        QTest::newRow("a preset outside the list acts as preset 1")
            << QVariantMap{{"CFL.Preset", 7}, {"CFL.MFFinalCFL", 80.0}}
            << QStringList{"meanflow\n\t-type ideal.gas.mf.tnt\n\t-time.step 1 50 cfl.exponential 50\n", "\t-time.step 4\n"}
            << QStringList{"80"};
        // Each line is built as initial value, growth steps, growth method, final value: 0.5, 100,
        // method 0 and 80 give "0.5 100 cfl.linear 80" for the mean flow, and 2, 10, method 2 and
        // 25 give "2 10 cfl.tangential 25" for turbulence.
        QTest::newRow("custom preset")
            << QVariantMap{{"CFL.Preset", 3},           {"CFL.MFInitialCFL", 0.5},     {"CFL.MFFinalCFL", 80.0},
                           {"CFL.MFGrowthMethod", 0},   {"CFL.MFGrowthSteps", 100},    {"CFL.TurbInitialCFL", 2.0},
                           {"CFL.TurbFinalCFL", 25.0},  {"CFL.TurbGrowthMethod", 2},   {"CFL.TurbGrowthSteps", 10},
                           {"CFL.TimeStepReduction", 9}}
            << QStringList{"meanflow\n\t-type ideal.gas.mf.tnt\n\t-time.step 0.5 100 cfl.linear 80\n",
                           "trb\n\t-type turbulent.kw.tnt\n\t-time.step 2 10 cfl.tangential 25\n", "\t-time.step 9\n"}
            << QStringList{};
        QTest::newRow("position stamp outside its table") << QVariantMap{{"Output.0.PositionStamp", 5}}
                                                          << QStringList{"\t-interval 200\n\t-\n\t-cgns\n"} << QStringList{};
        // An interval of 1 is written as "-per step", without a number. The blank lines and "!"
        // that follow show that the section ends there.
        QTest::newRow("a log every step, not on the screen")
            << QVariantMap{{"Log.0.WriteInterval", 1}, {"Log.0.WriteToScreen", false}}
            << QStringList{"\t-prefix $PATHLOG/convergence\n\t-per step\n\n\n!"} << QStringList{"\t-screen"};
        // ExplicitMultiStage is left at its default, so no scheme is known. The expected text runs
        // straight from "-trb.mt" to "-convection.flux", the place where "-time.march" would
        // otherwise stand.
        QTest::newRow("explicit method without a scheme")
            << QVariantMap{{"Numerical.Method", 2}} << QStringList{"\t-trb.mt 0.01\n\t-convection.flux hllc.roe\n"}
            << QStringList{"\t-time.march", "--petsc", "! Krylov !", "\t-sweeps"};
        QTest::newRow("explicit Euler scheme")
            << QVariantMap{{"Numerical.Method", 2}, {"Numerical.ExplicitMultiStage", 0}}
            << QStringList{"\t-time.march explicit.euler\n"} << QStringList{"--petsc"};
        QTest::newRow("PGS method") << QVariantMap{{"Numerical.Method", 1}}
                                    << QStringList{"\t-time.march implicit.pgs\n", "\t-save 200\n\t-sweeps 10\n\t-time.step 4\n"}
                                    << QStringList{"--petsc"};
        QTest::newRow("RK3 with the PGS method")
            << QVariantMap{{"Numerical.Method", 1}, {"Numerical.ImplicitMultiStage", 1}}
            << QStringList{"\t-time.march implicit.rk3.R.pgs\n"} << QStringList{};
        // No speed or angle line matches an unknown entry, so the pressure is followed at once by
        // the turbulence intensity.
        QTest::newRow("free stream entry outside its table")
            << QVariantMap{{"Flow.Entry", 5}} << QStringList{"\t-p 101325\n\t-trb.intensity"}
            << QStringList{"\t-alpha", "\t-Mach", "\t-velocity"};
        QTest::newRow("true airspeed")
            << QVariantMap{{"Flow.Entry", 1}, {"Flow.Velocity", 120.5}, {"Flow.Alpha", 2.5}}
            << QStringList{"\t-p 101325\n\t-velocity.magnitude 120.5\n\t-alpha 2.5\n\t-beta 0\n"} << QStringList{"\t-Mach"};
        // The absent texts are prefixes rather than full options, so any turbulence option that
        // slips into a laminar file is caught, whichever one it is.
        QTest::newRow("laminar") << QVariantMap{{"Physical.FlowRegime", 1}, {"Ref.Velocity", 50.0}}
                                 << QStringList{"\t-type ideal.gas.mf.viscous\n",
                                                "\t-beta 0\n\t-reference.velocity 50\n\t-time.march"}
                                 << QStringList{"! Turbulence System !", "-trb.", "sys_trb_", "reference.velocity.trb"};
        QTest::newRow("reference velocity of a turbulent case")
            << QVariantMap{{"Ref.Velocity", 50.0}}
            << QStringList{"\t-reference.velocity 50\n\t-reference.velocity.trb 50\n"} << QStringList{};
        QTest::newRow("inviscid equilibrium gas reading its table")
            << QVariantMap{{"Physical.EOS", 1}, {"Physical.FlowRegime", 0}, {"Equillibrium.Active.1.data", true}}
            << QStringList{"\t-type eqb.inviscid\n", "\t-type read.tirsa\n\t-distribution tahn\n" + QString("\n\n!%%%%%%!")}
            << QStringList{"\t-pT.chemistry", "\t-key", "\t-cantera.db", "\t-Sc"};
        // Each lookup falls back in its own way: name, type and "-eos" come out empty, while the
        // mean-flow system keeps its ideal-gas type and the fluxes are still written. The file
        // counts as successfully written.
        QTest::newRow("equation of state outside its table")
            << QVariantMap{{"Physical.EOS", 7}}
            << QStringList{"\t-name \n\t-type \n\t-ref.p", sMolecularThenPlot, "\t-type ideal.gas.mf.tnt\n", "\t-eos \n",
                           "\t-convection.flux ausm\n\t-convection.jacobian steger\n"}
            << QStringList{"--multi.component.gas"};
        // No name belongs to index 99999, so nothing stands before "=0.5", which explains the two
        // blanks in the expected text.
        QTest::newRow("component outside the component list")
            << QVariantMap{{"Physical.EOS", 1},
                           {"Equillibrium.Active.99999.data", true},
                           {"Equillibrium.ComponentFraction.99999.data", 0.5}}
            << QStringList{"\t-composition  =0.5 composition.end\n"} << QStringList{};
        QTest::newRow("no residual drop") << QVariantMap{{"Steps.ResConverge", 999999.0}} << QStringList{}
                                          << QStringList{"\t-iteration.convergence"};
        // Y and Z are flagged as present without a value, so they are written as 0: X = 1.5 gives
        // "1.5 0 0", followed by the condition's name. Type 2 in the next row writes the name
        // alone, although its start point is flagged as well.
        QTest::newRow("plane at a boundary condition")
            << QVariantMap{{"Table.0.Type", 1},
                           {"Table.0.BCName", "wake"},
                           {"Table.0.ExistStartingPointX", true},
                           {"Table.0.ExistStartingPointY", true},
                           {"Table.0.ExistStartingPointZ", true},
                           {"Table.0.StartingPointX", 1.5}}
            << QStringList{"\t-plane.bc 1.5 0 0 wake \n"} << QStringList{};
        QTest::newRow("table at a boundary condition")
            << QVariantMap{{"Table.0.Type", 2}, {"Table.0.BCName", "wake"}, {"Table.0.ExistStartingPointX", true},
                           {"Table.0.ExistStartingPointY", true}, {"Table.0.ExistStartingPointZ", true}}
            << QStringList{"\t-bc wake \n"} << QStringList{};
    }

    void singleLines()
    {
        QFETCH(QVariantMap, qSettings);
        QFETCH(QStringList, qPresent);
        QFETCH(QStringList, qAbsent);
        ApplyInputSettings(*m_pSimulation, qSettings);
        bool bResult = false;
        const QString sText = InputText(&bResult);
        QVERIFY(bResult);
        QCOMPARE(FindGrammarFault(sText), QString());
        // Each text may stand anywhere, and the order among the texts is not checked. Where
        // neighbouring lines matter, a row joins them into one text with their line breaks.
        for (const QString& s : qPresent)
            QVERIFY2(sText.contains(s), qPrintable("missing: " + s));
        for (const QString& s : qAbsent)
            QVERIFY2(!sText.contains(s), qPrintable("present: " + s));
    }

    // An equilibrium gas without components has no start of its
    // composition line: only its end is written.
    void equilibriumGasWithoutComponents()
    {
        m_pSimulation->GetSolver().SetInt("Physical.EOS", 1, 0);
        bool bResult = false;
        const QString sText = InputText(&bResult);
        QVERIFY(bResult);
        QVERIFY(sText.contains("\t-name mcg\n composition.end\n\t-thrm nasa\n"));
        // The leading blank makes this line a grammar fault, and it is the first one found. That
        // is why the case has a test of its own: singleLines() demands a text without faults.
        QCOMPARE(FindGrammarFault(sText), QString(" composition.end"));
    }

    void standardAtmosphere()
    {
        CTirsaSolver& q = m_pSimulation->GetSolver();
        q.SetBool("Flow.UseISA", true, false);
        q.SetDouble("Flow.Height", 11000, 0);
        q.SetInt("Flow.Entry", 2, 0);
        q.SetDouble("Flow.Velocity", 150, 0);
        // 11000 m at 0.0065 K per metre is 71.5 K, and 288.15 - 71.5 = 216.65. The pressure on the
        // next line comes to roughly 22.6 kPa.
        const double dT = 216.65;
        const double dP = 101325 * std::pow(1 - 0.0065 * 11000 / 288.15, 5.2561);
        const double dT0 = 288.15;
        const double dR = 287.04;
        // Converts the calibrated 150 with the state at altitude and at sea level. The last two
        // arguments are the densities p / (R T) of those two states.
        const double dSpeed = CStandardAtmosphere().SolveCubic(150, 1.4, dR, dP, 101325, dT, dT0, dP / (dR * dT),
                                                               101325 / (dR * dT0));
        // The expected speed comes from SolveCubic, so agreement alone would not show that a
        // conversion took place. Requiring more than 180 rules out a value that is still close to
        // the 150 put in.
        QVERIFY(dSpeed > 150 * 1.2);
        const QString sText = InputText();
        QVERIFY(sText.contains("\t-ref.p " + FormatInputNumber(dP) + "\n\t-ref.T 216.65\n"));
        QVERIFY(sText.contains(QString("\t-T 216.65\n\t-p %1\n\t-velocity.magnitude %2\n\t-alpha 0\n")
                                   .arg(FormatInputNumber(dP), FormatInputNumber(dSpeed))));

        // A warmer atmosphere shifts both the state and the sea-level
        // reference of the conversion.
        q.SetInt("Flow.ISA", 10, 0);
        // The ISA offset of 10 raises the sea-level temperature from 288.15 to 298.15. At 2000 m
        // another 0.0065 * 2000 = 13 is taken off, giving 285.15. Entry and velocity are still
        // those set above.
        q.SetDouble("Flow.Height", 2000, 0);
        const double dWarmT = 298.15 - 13;
        const double dWarmP = 101325 * std::pow(1 - 0.0065 * 2000 / 298.15, 5.2561);
        const double dWarmSpeed = CStandardAtmosphere().SolveCubic(150, 1.4, dR, dWarmP, 101325, dWarmT, 298.15,
                                                                   dWarmP / (dR * dWarmT), 101325 / (dR * 298.15));
        const QString sWarm = InputText();
        QVERIFY(sWarm.contains(QString("\t-T %1\n\t-p %2\n\t-velocity.magnitude %3\n")
                                   .arg(FormatInputNumber(dWarmT), FormatInputNumber(dWarmP), FormatInputNumber(dWarmSpeed))));
    }

    // Settings whose simulation is not open: the header and the parallel
    // section only, and false; the export keeps that text and confirms
    // nothing.
    void settingsOfNoOpenSimulation()
    {
        // Points the settings at an id under which no simulation is open, so the writer can't
        // reach the simulation. The block is added to show that none of its data gets into the
        // text.
        m_pSimulation->GetSolver().SetInt("#SimulationId", 987654, -1);
        AddBlock("wing", "/cases/wing.inp");
        bool bResult = true;
        const QString sText = InputText(&bResult);
        QVERIFY(!bResult);
        const QByteArray qGolden = ReadInputFile(TestEnv::DataPath("tirsainput/new-case.txt"));
        // Cuts the golden file after the parallel section. 10 is the length of "\t-parts 1\n" with
        // its tab and line break, so it has to change along with that text.
        const QByteArray qHead = qGolden.left(qGolden.indexOf("\t-parts 1\n") + 10);
        QCOMPARE(sText.toUtf8(), qHead);

        QTemporaryDir qDir;
        QString sPath = qDir.filePath("inputfile");
        QVERIFY(!m_pSimulation->ExportInputFile(sPath, true));
        QCOMPARE(ReadInputFile(sPath), qHead);
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
    }

    // A text with a line break would start options of its own: nothing is
    // written and the message names where it is.
    void lineBreaksAreRefused_data()
    {
        QTest::addColumn<QVariantMap>("qSettings");
        QTest::addColumn<QString>("sBlockName");
        QTest::addColumn<QString>("sWhere");
        // Written as it is, this name would end its comment line and add a second "-parts" option,
        // with 99, to the file.
        QTest::newRow("simulation name") << QVariantMap{{"Name", "case\n\t-parts 99"}} << QString() << "the simulation name";
        QTest::newRow("output name") << QVariantMap{{"Output.0.Name", "plot\r"}} << QString() << "the name of output 0";
        // Not just "\n" counts as a break: the rows also use "\r", "\v" and, here, the Unicode
        // line separator U+2028.
        QTest::newRow("log name") << QVariantMap{{"Log.0.Name", QString("log\u2028x")}} << QString() << "the name of log 0";
        QTest::newRow("table name") << QVariantMap{{"Table.0.Name", "t\n"}} << QString() << "the name of table 0";
        // A table whose own name is good is quoted by that name in the message. When the name
        // itself holds the break, as in the row above, the table is given by its number, so the
        // message stays on one line.
        QTest::newRow("table BC name") << QVariantMap{{"Table.0.Type", 2}, {"Table.0.BCName", "wall\n"}} << QString()
                                       << "the boundary-condition name of table \"table\"";
        // The empty string is only a marker. ApplyInputSettings can store a text but not a list,
        // so the test body takes the key out and sets the real parameter list itself.
        QTest::newRow("output parameter") << QVariantMap{{"Output.0.ParameterList", QString()}} << QString()
                                          << "a parameter of output \"plot\"";
        QTest::newRow("save path") << QVariantMap{{"Steps.SaveDirectory", "/save\n\t-iterations 1"}} << QString()
                                   << "\"Steps.SaveDirectory\"";
        // The equation of state is set as well because the database path is written, and so
        // checked, only for a gas that uses it; unwrittenTextsAreNotChecked() covers the other
        // side.
        QTest::newRow("reaction database")
            << QVariantMap{{"Physical.EOS", 2}, {"Equillibrium.ReactionDatabase", "r\n"}} << QString()
            << "\"Equillibrium.ReactionDatabase\"";
        QTest::newRow("table path")
            << QVariantMap{{"Physical.EOS", 1}, {"Equillibrium.TablePath", "t\v"}} << QString() << "\"Equillibrium.TablePath\"";
        QTest::newRow("block name") << QVariantMap{} << "wing\n--uns" << "block";
    }

    void lineBreaksAreRefused()
    {
        QFETCH(QVariantMap, qSettings);
        QFETCH(QString, sBlockName);
        QFETCH(QString, sWhere);
        // The marker is removed before the settings are applied, or it would be stored as a text
        // under the list's key. The break sits in the second of three parameters, so a check that
        // stopped at the first would miss it.
        if (qSettings.contains("Output.0.ParameterList")) {
            qSettings.remove("Output.0.ParameterList");
            m_pSimulation->GetSolver().SetOutputParameterList(0, {"p", "mach\n\t-iterations 1", "velocity"});
        }
        ApplyInputSettings(*m_pSimulation, qSettings);
        if (!sBlockName.isEmpty())
            AddBlock(sBlockName, "/cases/wing.inp");
        bool bResult = true;
        // A refusal leaves no partial text, even when the faulty text belongs near the end of the
        // file. This differs from settings without an open simulation, where the part already
        // written is kept.
        QCOMPARE(InputText(&bResult), QString());
        QVERIFY(!bResult);
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY2(m_pPrompt->m_qMessages[0].startsWith("C:Input File:The input file was not written: "),
                 qPrintable(m_pPrompt->m_qMessages[0]));
        QVERIFY2(m_pPrompt->m_qMessages[0].contains(sWhere), qPrintable(m_pPrompt->m_qMessages[0]));

        // The export keeps the file that was there and confirms nothing.
        QTemporaryDir qDir;
        // A named variable and not a temporary, since ExportInputFile takes the path by reference
        // and may fill it in.
        QString sPath = qDir.filePath("inputfile");
        QVERIFY(WriteInputFixture(sPath, "previous run\n"));
        QVERIFY(!m_pSimulation->ExportInputFile(sPath, true));
        QCOMPARE(ReadInputFile(sPath), QByteArray("previous run\n"));
        // Hidden files are listed too, so a temporary file left behind by the refused export would
        // show.
        QCOMPARE(QDir(qDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"inputfile"});
        // The first message came from InputText() and the second from the export: each attempt
        // reports the refusal once.
        QCOMPARE(m_pPrompt->m_qMessages.size(), 2);
        QVERIFY(m_pPrompt->m_qMessages[1].startsWith("C:Input File:"));
    }

    // Texts that the file does not carry are not checked.
    void unwrittenTextsAreNotChecked()
    {
        // The same kinds of text are refused in the rows above, but here the table is not of a
        // type that writes its condition's name, and the gas is not one that writes a database
        // path.
        ApplyInputSettings(*m_pSimulation, {{"Table.0.BCName", "wall\n"}, {"Equillibrium.ThermoDatabase", "t\n"}});
        bool bResult = false;
        const QString sText = InputText(&bResult);
        QVERIFY(bResult);
        QCOMPARE(FindGrammarFault(sText), QString());
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
    }

    void exportTargets()
    {
        QTemporaryDir qDir;
        const QByteArray qExpected = ReadInputFile(TestEnv::DataPath("tirsainput/new-case.txt"));

        // A given path is used as it is; the confirmation only when asked.
        QString sPath = qDir.filePath("given");
        QVERIFY(m_pSimulation->ExportInputFile(sPath, false));
        QCOMPARE(sPath, qDir.filePath("given"));
        QCOMPARE(ReadInputFile(sPath), qExpected);
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        // Puts other content at the target, so the comparison after the next export shows that the
        // file is replaced and not appended to.
        QVERIFY(WriteInputFixture(sPath, "older text that is longer than nothing\n"));
        QVERIFY(m_pSimulation->ExportInputFile(sPath, true));
        QCOMPARE(ReadInputFile(sPath), qExpected);
        QCOMPARE(m_pPrompt->m_qMessages,
                 QStringList{"I:Export Input File:The input file was exported successfully " + qDir.filePath("given")});
        // The prompt keeps collecting messages, so the list is emptied to let the counts further
        // down start from zero.
        m_pPrompt->m_qMessages.clear();

        // No path, but a directory: "tirsa_input" there, without asking; the
        // caller's path stays empty.
        const QString sCase = qDir.filePath("case");
        QVERIFY(QDir().mkpath(sCase));
        m_pSimulation->SetString("Directory", sCase, QString());
        QString sEmpty;
        QVERIFY(m_pSimulation->ExportInputFile(sEmpty, false));
        QVERIFY(sEmpty.isEmpty());
        QCOMPARE(ReadInputFile(sCase + "/tirsa_input"), qExpected);
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());

        // No path and no directory: the dialog asks, and the path chosen
        // comes back.
        m_pSimulation->SetString("Directory", QString(), QString());
        // One answer is queued for the one dialog expected. sEmpty is still empty from the step
        // before, which together with the cleared directory is what makes the export ask.
        m_pPrompt->m_qFiles << qDir.filePath("chosen");
        QVERIFY(m_pSimulation->ExportInputFile(sEmpty, true));
        QCOMPARE(sEmpty, qDir.filePath("chosen"));
        QCOMPARE(ReadInputFile(sEmpty), qExpected);
        // Two entries: the file dialog itself, recorded with "S:", and then the confirmation,
        // recorded with "I:". The first one ends in ":", so its last field is empty.
        QCOMPARE(m_pPrompt->m_qMessages.size(), 2);
        QVERIFY(m_pPrompt->m_qMessages[0].startsWith("S:Export Input File Name:"));
        QVERIFY(m_pPrompt->m_qMessages[0].endsWith(":"));
        QVERIFY(m_pPrompt->m_qMessages[1].startsWith("I:Export Input File:"));
        m_pPrompt->m_qMessages.clear();

        // A cancelled dialog writes nothing.
        const QStringList qBefore = QDir(qDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QString sCancelled;
        // The queued file name was used up by the dialog above, so the prompt has no answer left
        // and the dialog counts as cancelled. The cancelled question is still recorded, hence one
        // message and no confirmation.
        QVERIFY(!m_pSimulation->ExportInputFile(sCancelled, true));
        QVERIFY(sCancelled.isEmpty());
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QCOMPARE(QDir(qDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), qBefore);
    }

    void exportFailures_data()
    {
        QTest::addColumn<QString>("sTarget"); // "@" stands for a fresh folder
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("a directory") << "@" << "C:Write File:Failed to open input file @ for writing";
        QTest::newRow("a folder that does not exist")
            << "@/missing/inputfile" << "C:Write File:Failed to open input file @/missing/inputfile for writing";
        // On Linux this device opens normally and then reports no space on writing, so it reaches
        // the write error and not the open error. The expected text stops after the colon because
        // the system's reason follows.
        QTest::newRow("a full disk") << "/dev/full" << "C:Write File:Failed to write input file /dev/full: ";
    }

    void exportFailures()
    {
        QFETCH(QString, sTarget);
        QFETCH(QString, sMessage);
        // This has to run before "@" is replaced. Afterwards the temporary paths start with "/"
        // too, and the row with the missing folder would be skipped instead of tested.
        if (sTarget.startsWith('/') && !QFileInfo::exists(sTarget))
            QSKIP("no such device here");
        QTemporaryDir qDir;
        sTarget.replace('@', qDir.path());
        sMessage.replace('@', qDir.path());
        QString sPath = sTarget;
        QVERIFY(!m_pSimulation->ExportInputFile(sPath, true));
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY2(m_pPrompt->m_qMessages[0].startsWith(sMessage), qPrintable(m_pPrompt->m_qMessages[0]));
        // Neither an open failure nor a write failure may leave a file or folder behind. In
        // particular the missing folder is not created on the way.
        QVERIFY(QDir(qDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
};

// Supplies main() with the application object and the test run. The class has Q_OBJECT inside a
// .cpp file, so the .moc file has to be included after it for the generated code to see its
// definition.
QTEST_MAIN(TestTirsaInputFile)
#include "tst_tirsainputfile.moc"
