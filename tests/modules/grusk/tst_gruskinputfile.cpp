// The Grusk input file: three whole files byte for byte against files
// written by hand from the format's tables, also under a German locale;
// stored choices outside their keyword tables; names, paths and option
// texts that would break a line; and the export with its targets, its
// confirmation and its write failures.
#include "core/inputtext.h"
#include "grid/gridmanager.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <clocale>
#include <cstdlib>

namespace {

const qint64 s_nGruskInputView = 1;
const qint64 GruskInputAny = 999999;

QByteArray ReadGruskFile(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray("<missing>");
}

bool WriteGruskFixture(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

// The first line that is not empty, a "!" comment, a "--" section or a tab
// followed by "-"; a text that does not end its last line counts too.
QString FindGruskGrammarFault(const QString& sText)
{
    if (sText.isEmpty())
        return QString();
    if (!sText.endsWith('\n'))
        return QString("no line break at the end");
    for (const QString& sLine : sText.left(sText.size() - 1).split('\n'))
        if (!(sLine.isEmpty() || sLine.startsWith('!') || sLine.startsWith("--") || sLine.startsWith("\t-")))
            return sLine;
    return QString();
}

// Switches LC_NUMERIC to a German locale (installed, or built into a
// temporary folder) and the default QLocale to German while it lives.
class CGermanNumbers
{
public:
    CGermanNumbers()
        : m_qOld(std::setlocale(LC_NUMERIC, nullptr))
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_bNumeric = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (!m_bNumeric && m_qDir.isValid()) {
            const QString sCommand =
                QString("localedef -i de_DE -f UTF-8 '%1/de_DE.UTF-8' >/dev/null 2>&1").arg(m_qDir.path());
            if (std::system(sCommand.toLocal8Bit().constData()) == 0) {
                qputenv("LOCPATH", QFile::encodeName(m_qDir.path()));
                m_bNumeric = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
            }
        }
    }
    ~CGermanNumbers()
    {
        std::setlocale(LC_NUMERIC, m_qOld.constData());
        qunsetenv("LOCPATH");
        QLocale::setDefault(QLocale::c());
    }
    bool HasNumericLocale() const { return m_bNumeric; }

private:
    QByteArray m_qOld;
    QTemporaryDir m_qDir;
    bool m_bNumeric = false;
};

} // namespace

class TestGruskInputFile : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    CGruskSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;

    QString InputText(bool* pResult = nullptr) const
    {
        QString sText;
        QTextStream qStream(&sText);
        const bool bResult = m_pSimulation->WriteInputFile(qStream);
        if (pResult)
            *pResult = bResult;
        return sText;
    }

    CGruskUnsBlock* AddBlock(const QString& sName, const QString& sGrid)
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pBlock = dynamic_cast<CGruskUnsBlock*>(m_pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        pBlock->SetString("Grid.AbsoluteFileName", sGrid, QString());
        return pBlock;
    }

    // The ablation case of the hand-written files: two blocks (one grid in a
    // folder with a blank), BCs of types 0, 4 and 3 with parameters and one
    // Robin pair, two materials (one with a six- and a seven-field
    // component), two plot outputs with block-scoped parameters, two logs,
    // a "plane.bc" and a "ray" table with points, the standard atmosphere at
    // height 0 with +15, a "-" in the name, parallel method 1 with 8
    // threads and some Krylov options.
    void SetUpAblationCase(qint64 nMethod)
    {
        CGruskSolver& q = m_pSimulation->GetSolver();
        m_pSimulation->SetName("abl-case-2");
        m_pSimulation->SetInt("Run.ParallelMethod", 1, 0);
        m_pSimulation->SetInt("Run.ThreadPerRank", 8, 1);
        q.SetBool("Flow.UseISA", true, false);
        q.SetInt("Flow.ISA", 15, 0);
        q.SetInt("Physical.SimulationType", 1, 0);
        q.SetBool("Physical.SurfaceRecession", false, true);
        q.SetInt("Numerical.TimeMarching", 1, 0);
        q.SetInt("Numerical.Method", nMethod, 0);
        q.SetDouble("Numerical.Relaxation", 0.7, 999999);
        q.SetInt("HeatTransfer.Kappa", 2, 999999);
        q.SetInt("Steps.StepCount", 50, 1000);
        q.SetDouble("Steps.TimeStep", 0.00001, 0.1);
        q.SetString("Steps.SaveDirectory", "/scratch/save", QString());
        q.SetDouble("Ref.Area", 2.5, 999999);
        q.SetDVector3D("Ref.MomentPoint", DVector3D(0, 0.25, 1e-7), DVector3D(999999, 999999, 999999));
        q.SetString("Numerical.Ablation_energy_eq.KspTyp", "gmres", QString());
        q.SetString("Numerical.Ablation_energy_eq.PcType", "ilu", QString());
        q.SetDouble("Numerical.Ablation_energy_eq.Rtol", 1e-6, 999999);
        q.SetDouble("Numerical.Ablation_energy_eq.MaxIter", 500, 999999);
        q.SetDouble("Numerical.Ablation_gas_typeI.Rtol", 0.001, 999999);

        CGruskUnsBlock* pWing = AddBlock("wing", "/data/my grid/wing.vrt");
        CGruskUnsBlock* pTail = AddBlock("tail", "/data/tail/tail.vrt");
        pTail->SetGridScale(0.001);
        const qint64 nSkin = pWing->AddBC("skin", 0, false);
        pWing->SetDouble(QString("BC.%1.Parameter.Temperature").arg(nSkin), 300, 999999);
        pWing->SetDouble(QString("BC.%1.Parameter.Qs").arg(nSkin), 1500, 999999);
        pWing->SetDouble(QString("BC.%1.Parameter.Robin_A").arg(nSkin), 2, 999999);
        pWing->SetDouble(QString("BC.%1.Parameter.Robin_G").arg(nSkin), 3.5, 999999);
        const qint64 nCut = pWing->AddBC("cut", 4, false);
        pWing->SetDouble(QString("BC.%1.Parameter.Temperature").arg(nCut), 1, 999999);
        const qint64 nSide = pWing->AddBC("side", 3, false);
        pWing->SetDouble(QString("BC.%1.Parameter.Pressure").arg(nSide), 101325, 999999);
        pWing->SetDouble(QString("BC.%1.Parameter.Robin_A").arg(nSide), 1, 999999);

        // The wing is listed by both materials and takes the first.
        q.SetIntVector("Material.0.BlockList", {pWing->GetId()}, {});
        const int nCarbon = q.AddMaterial();
        const QString sCarbon = QString("Material.%1.").arg(q.GetMaterialId(nCarbon));
        q.SetString(sCarbon + "Name", "carbon", QString());
        q.SetIntVector(sCarbon + "BlockList", {pWing->GetId(), 99, pTail->GetId()}, {});
        q.SetString(sCarbon + "BTable", "/tables/b.tbl", QString());
        q.SetString(sCarbon + "VirginTable", "v.tbl", QString());
        q.SetDouble(sCarbon + "PermV", 1e-11, 999999);
        q.SetDouble(sCarbon + "Porosity", 0.8, 999999);
        const QString sComponents = sCarbon + "AblationComponent.%1.ParameterList";
        q.AddAblationComponent(nCarbon);
        q.SetStringList(sComponents.arg(0), {"1", "", "3", "4", "5", "6"}, {});
        q.AddAblationComponent(nCarbon);
        q.SetStringList(sComponents.arg(1), {"1.5", "", "3e4", "", "", "", ""}, {});

        const qint64 nWing = pWing->GetId();
        q.SetOutputParameterList(0, {"T", "q"});
        q.SetOutputScopeInfoList(0, {{0, nWing, GruskInputAny}, {0, nWing, GruskInputAny}});
        const int nSurface = q.AddOutput();
        const QString sSurface = QString("Output.%1.").arg(q.GetOutputId(nSurface));
        q.SetString(sSurface + "Name", "surface", QString());
        q.SetInt(sSurface + "WriteInterval", 50, 200);
        q.SetInt(sSurface + "PositionStamp", 0, 1);
        q.SetInt(sSurface + "Type", 1, 0);
        q.SetOutputParameterList(nSurface, {"p"});
        q.SetOutputScopeInfoList(nSurface, {{0, GruskInputAny, GruskInputAny}});
        q.SetLogParameterList(0, {"res"});
        q.SetLogScopeInfoList(0, {{2, GruskInputAny, GruskInputAny}});
        const int nForces = q.AddLog();
        const QString sForces = QString("Log.%1.").arg(q.GetLogId(nForces));
        q.SetString(sForces + "Name", "forces", QString());
        q.SetInt(sForces + "WriteInterval", 1, 0);

        q.SetInt("Table.0.Type", 1, 0);
        q.SetString("Table.0.BCName", "skin", QString());
        for (const char* sz : {"X", "Y", "Z"})
            q.SetBool(QString("Table.0.ExistStartingPoint%1").arg(sz), true, false);
        q.SetBool("Table.0.ExistEndPointX", true, false);
        q.SetBool("Table.0.ExistEndPointY", true, false);
        q.SetDouble("Table.0.EndPointX", 5, 0);
        const int nProbe = q.AddTable();
        const QString sProbe = QString("Table.%1.").arg(q.GetTableId(nProbe));
        q.SetString(sProbe + "Name", "probe", QString());
        q.SetInt(sProbe + "WriteInterval", 10, 200);
        q.SetInt(sProbe + "Shape", 1, 0);
        for (const char* sz : {"X", "Y", "Z"}) {
            q.SetBool(sProbe + "ExistStartingPoint" + sz, true, false);
            q.SetBool(sProbe + "ExistEndPoint" + sz, true, false);
        }
        q.SetDouble(sProbe + "EndPointX", 1, 0);
        q.SetDouble(sProbe + "EndPointY", 2, 0);
        q.SetDouble(sProbe + "EndPointZ", 3, 0);
    }

private slots:
    void initTestCase()
    {
        CGridManager::Instance();
        CSolutionManager::Instance();
    }

    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        SetInputFileTime(QDateTime(QDate(2025, 12, 15), QTime(13, 45, 59)));
        m_pSimulation = new CGruskSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nGruskInputView);
    }

    void cleanup()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pSimulation = nullptr;
        SetInputFileTime(QDateTime());
        delete m_pPrompt;
        m_pPrompt = nullptr;
    }

    // new-case.txt: a new simulation without blocks (banners, a "-ray "
    // line without points, only the energy system, "Material 1" alone, the
    // solve section, the Krylov section with the energy atol line).
    // ablation-implicit.txt: the ablation case above without recession
    // (composition and gas systems, no grid movement, "-no.recession",
    // unsteady with 1e-05, four atol lines, skipped material ids, the
    // first material of a block, scoped lines in the block and solve
    // sections, BC types 0, 4 (nothing) and 3, a Robin pair and a lone
    // Robin_A, scale, "?" for the blank of a grid folder).
    // ablation-explicit.txt: the same with method 1, "explicit.euler" and
    // no Krylov section.
    void wholeFiles_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::addColumn<bool>("bGerman");
        QTest::addColumn<QString>("sGolden");
        QTest::newRow("new case") << -1 << false << "new-case.txt";
        QTest::newRow("new case, German locale") << -1 << true << "new-case.txt";
        QTest::newRow("ablation, implicit") << 0 << false << "ablation-implicit.txt";
        QTest::newRow("ablation, explicit") << 1 << false << "ablation-explicit.txt";
    }

    void wholeFiles()
    {
        QFETCH(int, nCase);
        QFETCH(bool, bGerman);
        QFETCH(QString, sGolden);
        if (nCase >= 0)
            SetUpAblationCase(nCase);
        const QByteArray qSettings = m_pSimulation->GetSolver().Serialize();
        QString sText;
        bool bResult = false;
        if (bGerman) {
            CGermanNumbers qGerman;
            if (!qGerman.HasNumericLocale())
                qWarning("no German LC_NUMERIC here; only the default QLocale is German");
            QCOMPARE(QLocale().toString(1.5), QString("1,5"));
            sText = InputText(&bResult);
        } else {
            sText = InputText(&bResult);
        }
        QVERIFY(bResult);
        QCOMPARE(FindGruskGrammarFault(sText), QString());
        QCOMPARE(sText.toUtf8(), ReadGruskFile(TestEnv::DataPath("grusk/" + sGolden)));
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        QCOMPARE(m_pSimulation->GetSolver().Serialize(), qSettings);
    }

    // Stored choices outside their tables write an empty keyword, or leave
    // their line or section out, and never read past a table.
    void choicesOutsideTheirTables_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QStringList>("qPresent");
        QTest::addColumn<QStringList>("qAbsent");
        for (const qint64 n : {qint64(-1), qint64(99)}) {
            const QString s = QString::number(n);
            QTest::newRow(qPrintable("EOS " + s)) << "Physical.EOS" << QStringList{"\t-name \n\t-type \n", "\t-eos \n"}
                                                 << QStringList{};
            QTest::newRow(qPrintable("method " + s))
                << "Numerical.Method" << QStringList{"\t-time.march implicit\n"} << QStringList{"--petsc"};
            QTest::newRow(qPrintable("time marching " + s))
                << "Numerical.TimeMarching" << QStringList{} << QStringList{"\t-iterations", "\t-unsteady"};
            QTest::newRow(qPrintable("simulation type " + s))
                << "Physical.SimulationType" << QStringList{"\t-name energy.eq\n"}
                << QStringList{"composition", "\t-no.recession"};
            QTest::newRow(qPrintable("position stamp " + s))
                << "Output.0.PositionStamp" << QStringList{"\t-interval 200\n\t-\n\t-cgns\n"} << QStringList{};
            QTest::newRow(qPrintable("file format " + s))
                << "Output.0.Type" << QStringList{"\t-overwrite\n\t-\n\n\n!%%%%%%!\n! Logs !"} << QStringList{};
            QTest::newRow(qPrintable("log interval " + s)) << "Log.0.WriteInterval" << QStringList{"\t-per \n"}
                                                           << QStringList{};
            QTest::newRow(qPrintable("table shape " + s))
                << "Table.0.Shape" << QStringList{"\t-overwrite\n\t-\n\t-ray \n"} << QStringList{};
            QTest::newRow(qPrintable("table type " + s)) << "Table.0.Type" << QStringList{"\t-vertical\n\t- wall \n"}
                                                         << QStringList{};
            QTest::newRow(qPrintable("BC type " + s)) << "BC.1.BCType" << QStringList{"\t-name wing\n"}
                                                      << QStringList{"--bc"};
        }
    }

    void choicesOutsideTheirTables()
    {
        QFETCH(QString, sKey);
        QFETCH(QStringList, qPresent);
        QFETCH(QStringList, qAbsent);
        const qint64 nValue = QString(QTest::currentDataTag()).endsWith("99") ? 99 : -1;
        CGruskUnsBlock* pBlock = AddBlock("wing", "/data/wing.vrt");
        pBlock->AddBC("wall", 0, false);
        m_pSimulation->GetSolver().SetString("Table.0.BCName", "wall", QString());
        CDataPack& qPack = sKey.startsWith("BC.") ? static_cast<CDataPack&>(*pBlock) : m_pSimulation->GetSolver();
        qPack.SetInt(sKey, nValue, 0);
        bool bResult = false;
        const QString sText = InputText(&bResult);
        QVERIFY(bResult);
        for (const QString& s : qPresent)
            QVERIFY2(sText.contains(s), qPrintable("missing: " + s));
        for (const QString& s : qAbsent)
            QVERIFY2(!sText.contains(s), qPrintable("present: " + s));
    }

    // Settings that no simulation owns write the header and the parallel
    // section only.
    void settingsOfNoOpenSimulation()
    {
        m_pSimulation->GetSolver().SetInt("#SimulationId", 12345, -1);
        bool bResult = true;
        const QString sText = InputText(&bResult);
        QVERIFY(!bResult);
        QVERIFY(sText.endsWith("--parallel\n\t-all.ranks -threads 1\n\t-parts 1\n"));
        QVERIFY(!sText.contains("--equation.of.state"));
    }

    void lineBreaksAreRefused_data()
    {
        QTest::addColumn<QString>("sKey"); // "Name" the simulation's, "@..." the block's, else the settings'
        QTest::addColumn<QString>("sValue");
        QTest::addColumn<QString>("sWhere");
        QTest::newRow("simulation name") << "Name" << "case\n\t-parts 99" << "the simulation name";
        QTest::newRow("block name") << "@name" << "wing\n--uns" << "the name of block";
        QTest::newRow("grid path") << "@Grid.AbsoluteFileName" << "/data/x\n-y/g.vrt" << "the grid path";
        QTest::newRow("BC name") << "@BC.1.Name" << QString("wall\u2029") << "boundary condition 1";
        QTest::newRow("material name") << "Material.0.Name" << "m\x0b" << "the name of material 0";
        QTest::newRow("material table") << "Material.0.GasTable" << "g\r" << "the GasTable of material";
        QTest::newRow("component value") << "Material.0.AblationComponent.0.ParameterList" << "1\n--solve"
                                         << "an ablation component";
        QTest::newRow("output name") << "Output.0.Name" << "plot\x0c" << "the name of output 0";
        QTest::newRow("log name") << "Log.0.Name" << QString("log\u0085") << "the name of log 0";
        QTest::newRow("table name") << "Table.0.Name" << QString("t\u2028") << "the name of table 0";
        QTest::newRow("table BC name") << "Table.0.BCName" << "wall\n" << "the boundary-condition name of table";
        QTest::newRow("save directory") << "Steps.SaveDirectory" << "/save\n\t-iterations 1"
                                        << "\"Steps.SaveDirectory\"";
        QTest::newRow("Krylov option") << "Numerical.Ablation_energy_eq.PcType" << "ilu\n\t-x"
                                       << "\"Numerical.Ablation_energy_eq.PcType\"";
    }

    void lineBreaksAreRefused()
    {
        QFETCH(QString, sKey);
        QFETCH(QString, sValue);
        QFETCH(QString, sWhere);
        CGruskSolver& q = m_pSimulation->GetSolver();
        CGruskUnsBlock* pBlock = AddBlock("wing", "/data/wing.vrt");
        pBlock->AddBC("wall", 0, false);
        q.SetInt("Table.0.Type", 2, 0);
        if (sKey == "Name")
            m_pSimulation->SetName(sValue);
        else if (sKey == "@name")
            pBlock->SetText(0, sValue);
        else if (sKey.startsWith('@'))
            pBlock->SetString(sKey.mid(1), sValue, QString());
        else if (sKey.endsWith("ParameterList")) {
            q.AddAblationComponent(0);
            q.SetStringList(sKey, {"1", "2", "3", "4", "5", "6", sValue}, {});
        } else
            q.SetString(sKey, sValue, QString());

        bool bResult = true;
        QCOMPARE(InputText(&bResult), QString());
        QVERIFY(!bResult);
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY2(m_pPrompt->m_qMessages[0].startsWith("C:Input Error:The input file was not written: "),
                 qPrintable(m_pPrompt->m_qMessages[0]));
        QVERIFY2(m_pPrompt->m_qMessages[0].contains(sWhere), qPrintable(m_pPrompt->m_qMessages[0]));

        // The export keeps the file that was there and confirms nothing.
        QTemporaryDir qDir;
        QString sPath = qDir.filePath("inputfile");
        QVERIFY(WriteGruskFixture(sPath, "previous run\n"));
        QVERIFY(!m_pSimulation->ExportInputFile(sPath, true));
        QCOMPARE(ReadGruskFile(sPath), QByteArray("previous run\n"));
        QCOMPARE(QDir(qDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"inputfile"});
        QCOMPARE(m_pPrompt->m_qMessages.size(), 2);
        QVERIFY(m_pPrompt->m_qMessages[1].startsWith("C:Input Error:"));
    }

    // Texts the file does not carry are not checked: the BC name of a type
    // without keyword, the BC name of a ray table, the Krylov texts of the
    // explicit method, a component of six fields.
    void unwrittenTextsAreNotChecked()
    {
        CGruskSolver& q = m_pSimulation->GetSolver();
        AddBlock("wing", "/data/wing.vrt")->AddBC("cut\nx", 4, false);
        q.SetString("Table.0.BCName", "wall\n", QString());
        q.SetInt("Numerical.Method", 1, 0);
        q.SetString("Numerical.Ablation_energy_eq.KspTyp", "gmres\n", QString());
        q.AddAblationComponent(0);
        q.SetStringList("Material.0.AblationComponent.0.ParameterList", {"1\n", "2", "3", "4", "5", "6"}, {});
        bool bResult = false;
        const QString sText = InputText(&bResult);
        QVERIFY(bResult);
        QCOMPARE(FindGruskGrammarFault(sText), QString());
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
    }

    void exportTargets()
    {
        QTemporaryDir qDir;
        const QByteArray qExpected = ReadGruskFile(TestEnv::DataPath("grusk/new-case.txt"));

        // Announce off (the run preparation) shows nothing; on, it confirms.
        QString sPath = qDir.filePath("given");
        QVERIFY(m_pSimulation->ExportInputFile(sPath, false));
        QCOMPARE(ReadGruskFile(sPath), qExpected);
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        QVERIFY(WriteGruskFixture(sPath, "an older and longer text than nothing\n"));
        QVERIFY(m_pSimulation->ExportInputFile(sPath, true));
        QCOMPARE(ReadGruskFile(sPath), qExpected);
        QCOMPARE(m_pPrompt->m_qMessages,
                 QStringList{"I:Export Input File:The input file was exported successfully " + sPath});
        m_pPrompt->m_qMessages.clear();

        // No path, but a directory: "grusk_input" there without asking.
        m_pSimulation->SetString("Directory", qDir.path(), QString());
        QString sEmpty;
        QVERIFY(m_pSimulation->ExportInputFile(sEmpty, false));
        QVERIFY(sEmpty.isEmpty());
        QCOMPARE(ReadGruskFile(qDir.filePath("grusk_input")), qExpected);
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());

        // No path and no directory: asked for, and the chosen path comes back.
        m_pSimulation->SetString("Directory", QString(), QString());
        m_pPrompt->m_qFiles << qDir.filePath("chosen");
        QVERIFY(m_pSimulation->ExportInputFile(sEmpty, false));
        QCOMPARE(sEmpty, qDir.filePath("chosen"));
        QCOMPARE(ReadGruskFile(sEmpty), qExpected);
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY(m_pPrompt->m_qMessages[0].startsWith("S:Export Input File Name:"));
        m_pPrompt->m_qMessages.clear();

        // A cancelled dialog writes nothing.
        const QStringList qBefore = QDir(qDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QString sCancelled;
        QVERIFY(!m_pSimulation->ExportInputFile(sCancelled, true));
        QVERIFY(sCancelled.isEmpty());
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QCOMPARE(QDir(qDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), qBefore);
    }

    // A target that cannot be opened or written gives a "Write File" box,
    // false and no confirmation; a full disk is found at the flush.
    void exportFailures_data()
    {
        QTest::addColumn<QString>("sTarget"); // "@" stands for a fresh folder
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("a directory") << "@" << "C:Write File:Failed to open input file @ for writing";
        QTest::newRow("a folder that does not exist")
            << "@/missing/inputfile" << "C:Write File:Failed to open input file @/missing/inputfile for writing";
        QTest::newRow("a full disk") << "/dev/full" << "C:Write File:Failed to write input file /dev/full: ";
    }

    void exportFailures()
    {
        QFETCH(QString, sTarget);
        QFETCH(QString, sMessage);
        if (sTarget.startsWith('/') && !QFileInfo::exists(sTarget))
            QSKIP("no such device here");
        QTemporaryDir qDir;
        sTarget.replace('@', qDir.path());
        sMessage.replace('@', qDir.path());
        QString sPath = sTarget;
        QVERIFY(!m_pSimulation->ExportInputFile(sPath, true));
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY2(m_pPrompt->m_qMessages[0].startsWith(sMessage), qPrintable(m_pPrompt->m_qMessages[0]));
        QVERIFY(QDir(qDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(TestGruskInputFile)
#include "tst_gruskinputfile.moc"
