// The Kovra input file as a whole: the file of a simulation without
// settings, whole and split, compared byte for byte with tests/data/kovra/;
// the order of the geometry part; and the failures that must leave no
// broken file and no success message (a refused section, a text that would
// break a line, a file that cannot be opened or written).
#include "core/inputtext.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

QString ReadText(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(qFile.readAll()) : QString("<no file %1>").arg(sPath);
}

void WriteText(const QString& sPath, const QByteArray& qText)
{
    QFile qFile(sPath);
    QVERIFY(qFile.open(QIODevice::WriteOnly));
    qFile.write(qText);
}

// An item of any kind that writes one line with its input name, and
// answers what the test says.
class CLineItem : public CKovraItem
{
public:
    CLineItem(qint64 nType, const QString& sName, bool bResult = true)
        : m_bResult(bResult)
    {
        SetType(nType);
        SetText(0, sName);
    }
    bool WriteInput(QTextStream& qStream, QVector<qint64>&) override
    {
        qStream << "item " << GetType() << " " << GetInputName(-1) << "\n";
        return m_bResult;
    }

private:
    bool m_bResult;
};

} // namespace

class TestKovraInputFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CKovraTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;

    CSolver& Solver() { return m_pSimulation->GetSolver(); }
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        LoadMulvComponents();
        SetInputFileTime(QDateTime(QDate(2026, 3, 14), QTime(9, 5)));
    }
    void cleanupTestCase() { SetInputFileTime(QDateTime()); }

    // A simulation named wing-body-1 without settings and without items.
    void init()
    {
        m_pSimulation = new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, 1);
        m_pSimulation->SetName("wing-body-1");
        Solver() = CSolver();
        Solver().SetSimulationId(m_nSimulation);
        CKovraModule::SetSplitInputFile(true);
    }
    void cleanup()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        CKovraModule::SetSplitInputFile(true);
        QDir(m_qDir.path()).removeRecursively();
        QDir().mkpath(m_qDir.path());
    }

    // The whole file, then the split pair: the solver file first, the
    // geometry file only after it, never the plain name.
    void goldenFiles()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(m_pSimulation->ExportInputFile(Path("whole"), 0, {}, true, true));
        QCOMPARE(ReadText(Path("whole")), ReadText(TestEnv::DataPath("kovra/inputfile_whole.txt")));
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"I:Export Input File:The input file was exported successfully " + Path("whole")});

        qPrompt.m_qMessages.clear();
        QVERIFY(m_pSimulation->ExportInputFile(Path("case"), 0, {}, false, true));
        QVERIFY(!QFile::exists(Path("case")));
        QCOMPARE(ReadText(Path("case_solver")), ReadText(TestEnv::DataPath("kovra/inputfile_solver.txt")));
        QCOMPARE(ReadText(Path("case_geometry")), ReadText(TestEnv::DataPath("kovra/inputfile_geometry.txt")));
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"I:Export Input File:The input file was exported successfully in directory " +
                             m_qDir.path()});

        // With the split preference off the same command writes one file.
        qPrompt.m_qMessages.clear();
        CKovraModule::SetSplitInputFile(false);
        QVERIFY(m_pSimulation->ExportInputFile(Path("single"), 0, {}, false, true));
        QCOMPARE(ReadText(Path("single")), ReadText(Path("whole")));
        QVERIFY(!QFile::exists(Path("single_solver")));
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"I:Export Input File:The input file was exported successfully " + Path("single")});
    }

    // Zones, phantoms, bodies, formations, vertices in that order, each
    // followed by an empty line; items with a parent only when they are
    // formations; integrators first and forcings last by priority, each
    // followed by an empty line only when it was written. Equal input names
    // are made unique for the geometry, while the output lines of the same
    // export keep the names they had.
    void geometryOrder()
    {
        CScriptedPrompt qPrompt;
        const qint64 nForcingA = m_pSimulation->AddItem(new CLineItem(5, "A"));
        m_pSimulation->FindItem(nForcingA, -1)->SetInt("Priority", 2, 0);
        m_pSimulation->AddItem(new CLineItem(0, "Wing"));
        m_pSimulation->AddItem(new CLineItem(5, "B", false));
        m_pSimulation->AddItem(new CLineItem(8, "Point"));
        const qint64 nBody = m_pSimulation->AddItem(new CLineItem(1, "Body", false));
        const qint64 nFormation = m_pSimulation->AddItem(new CLineItem(4, "Group"));
        m_pSimulation->FindItem(nFormation, -1)->SetInt("#ParentId", nBody, -1);
        const qint64 nChild = m_pSimulation->AddItem(new CLineItem(0, "Child"));
        m_pSimulation->FindItem(nChild, -1)->SetInt("#ParentId", nBody, -1);
        const qint64 nForcingC = m_pSimulation->AddItem(new CLineItem(5, "C"));
        m_pSimulation->FindItem(nForcingC, -1)->SetInt("Priority", 2, 0);
        const qint64 nForcingD = m_pSimulation->AddItem(new CLineItem(5, "D"));
        m_pSimulation->FindItem(nForcingD, -1)->SetInt("Priority", -1, 0);
        m_pSimulation->AddItem(new CLineItem(7, "Sum", false));
        m_pSimulation->AddItem(new CLineItem(7, "Total"));
        m_pSimulation->AddItem(new CLineItem(3, "Region"));
        m_pSimulation->AddItem(new CLineItem(6, "Log"));
        const qint64 nSecondWing = m_pSimulation->AddItem(new CLineItem(0, "Wing"));
        const int nOutput = Solver().AddOutput(true);
        Solver().SetStringList(QString("Output.%1.ParameterList").arg(Solver().GetOutputId(nOutput)), {"p"}, {});
        Solver().SetInt(QString("Output.%1.Data.0.ScopeId").arg(Solver().GetOutputId(nOutput)), nSecondWing, -1);

        QVERIFY(m_pSimulation->ExportInputFile(Path("order"), 0, {}, true, false));
        const QString sText = ReadText(Path("order"));
        QVERIFY(sText.contains("-p3d NONAME node  p combined.fn\n\tWing\ndo end\n"));
        const QString sIntegrators = "#     Integrators     #\n#----------------------#\n\n"
                                     "item 7 Sum\nitem 7 Total\n\n";
        QVERIFY(sText.contains(sIntegrators));
        const QString sGeometry = "#           Geometry Section               #\n"
                                  "############################################\n\n\n"
                                  "item 0 Wing\n\nitem 0 Wing_Id2\n\nitem 3 Region\n\nitem 1 Body\n\n"
                                  "item 4 Group\n\nitem 8 Point\n\n"
                                  "item 5 A\n\nitem 5 C\n\nitem 5 B\n";
        QVERIFY2(sText.endsWith(sGeometry), qPrintable(sText.right(sGeometry.size())));
        QCOMPARE(m_pSimulation->GetItemNumber(0), 3001);
        QCOMPARE(m_pSimulation->GetItemNumber(1), 1001);
        QCOMPARE(m_pSimulation->GetItemNumber(3), 2001);
        // The unique names stay with the items after the export.
        QCOMPARE(dynamic_cast<CKovraItem*>(m_pSimulation->FindItem(nSecondWing, -1))->GetAppendedId(), qint64(2));
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        // The excluded items are left out of every pass.
        QVERIFY(m_pSimulation->ExportInputFile(Path("order"), 1, {nSecondWing, nForcingA}, true, false));
        const QString sExcluded = ReadText(Path("order_geometry"));
        QVERIFY(!sExcluded.contains("Wing_Id2") && !sExcluded.contains("item 5 A"));
        QVERIFY(sExcluded.contains("item 0 Wing\n\nitem 3 Region\n"));
    }

    // A priority read from a file may be as large as a key holds: the
    // forcings are still written at once, highest first.
    void forcingPriorityFromAFile()
    {
        m_pSimulation->AddItem(new CLineItem(5, "Low"));
        const qint64 nTop = m_pSimulation->AddItem(new CLineItem(5, "Top"));
        m_pSimulation->FindItem(nTop, -1)->SetInt("Priority", qint64(1) << 62, 0);
        QVERIFY(m_pSimulation->ExportInputFile(Path("priority"), 1, {}, true, false));
        QVERIFY(ReadText(Path("priority_geometry")).endsWith("item 5 Top\n\nitem 5 Low\n\n"));
    }

    // A refused chemistry section: no file at all (an existing one is kept),
    // no geometry file of a split export, no success message.
    void refusedSection()
    {
        CScriptedPrompt qPrompt;
        Solver().WriteInt("Numerical.PhysicalModel", 4);
        Solver().WriteInt("Mulv.MCGPreset", 0);
        WriteText(Path("case_solver"), "kept\n");
        QVERIFY(!m_pSimulation->ExportInputFile(Path("case"), 0, {}, false, true));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Input Error:Please enter the MCG reactions file"});
        QCOMPARE(ReadText(Path("case_solver")), QString("kept\n"));
        QVERIFY(!QFile::exists(Path("case_geometry")));
        QVERIFY(!QFile::exists(Path("case")));
    }

    // Texts that would end a line of the file: the export names them and
    // writes nothing.
    void textsWithLineBreaks_data()
    {
        QTest::addColumn<QString>("sWhere");
        QTest::addColumn<QString>("sText");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("simulation name") << "Name" << "wing\nbody" << "The simulation name holds a line break.";
        QTest::newRow("output name") << "Output" << QString("wake") + QChar(0x2028) + "p 5"
                                     << "The name of output 1 holds a line break.";
        QTest::newRow("log name") << "Log" << "forces\rp" << "The name of log 1 holds a line break.";
        QTest::newRow("reactions file") << "Mulv.ReactionFile" << "mech\v-sim detect no"
                                        << "The MCG reactions file holds a line break.";
        QTest::newRow("property database") << "Mulv.CanteraDBFile" << "gri\f30"
                                           << "The MCG property database file holds a line break.";
        QTest::newRow("equilibrium tables") << "Mulv.FastEQDBPath" << QString("eq") + QChar(0x85) + "x"
                                            << "The MCG equilibrium table folder holds a line break.";
        QTest::newRow("wall distance folder") << "Chimera.WallDistanceSave" << QString("d") + QChar(0x2029)
                                              << "The wall distance save folder holds a line break.";
        QTest::newRow("chimera folder") << "Chimera.ChimeraLoad" << "c\nd"
                                        << "The chimera load folder holds a line break.";
        QTest::newRow("item name") << "Item" << "Wing\n-sim detect no" << "The name of item %1 holds a line break.";
    }

    void textsWithLineBreaks()
    {
        QFETCH(QString, sWhere);
        QFETCH(QString, sText);
        QFETCH(QString, sMessage);
        CScriptedPrompt qPrompt;
        if (sWhere == "Name") {
            m_pSimulation->SetName(sText);
        } else if (sWhere == "Output") {
            const int n = Solver().AddOutput(true);
            Solver().SetString(QString("Output.%1.Name").arg(Solver().GetOutputId(n)), sText, QString());
        } else if (sWhere == "Log") {
            const int n = Solver().AddLog();
            Solver().SetString(QString("Log.%1.Name").arg(Solver().GetLogId(n)), sText, QString());
        } else if (sWhere == "Item") {
            sMessage = sMessage.arg(m_pSimulation->AddItem(new CLineItem(1, sText)));
        } else {
            Solver().WriteText(sWhere, sText);
        }
        QVERIFY(!m_pSimulation->ExportInputFile(Path("case"), 0, {}, true, true));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Input Error:" + sMessage});
        QVERIFY(!QFile::exists(Path("case")));
    }

    // A file that cannot be opened, and a device that fails every write:
    // the "Write File" box and false, never the success box; a batch run
    // is told nothing by a box.
    void writeFailures()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(!m_pSimulation->ExportInputFile(Path("missing/case"), 0, {}, true, true));
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"C:Write File:Failed to open input file " + Path("missing/case") + " for writing"});

        qPrompt.m_qMessages.clear();
        m_pSimulation->SetBool("IsBatchMode", true, false);
        QVERIFY(!m_pSimulation->ExportInputFile(Path("missing/case"), 0, {}, true, true));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        m_pSimulation->SetBool("IsBatchMode", false, false);

        if (!QFile::exists("/dev/full"))
            QSKIP("This system has no /dev/full.");
        QVERIFY(!m_pSimulation->ExportInputFile("/dev/full", 0, {}, true, true));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages.first().startsWith("C:Write File:Failed to write input file /dev/full: "),
                 qPrintable(qPrompt.m_qMessages.first()));
    }

    // A simulation that carries "IsBatchMode" shows no success box for a
    // single file; the box of a split export does not ask.
    void batchModeSuccessBoxes()
    {
        CScriptedPrompt qPrompt;
        m_pSimulation->SetBool("IsBatchMode", true, false);
        QVERIFY(m_pSimulation->ExportInputFile(Path("whole"), 0, {}, true, true));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(m_pSimulation->ExportInputFile(Path("case"), 0, {}, false, true));
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"I:Export Input File:The input file was exported successfully in directory " +
                             m_qDir.path()});
        qPrompt.m_qMessages.clear();
        QVERIFY(m_pSimulation->ExportInputFile(Path("quiet"), 0, {}, false, false));
        QVERIFY(QFile::exists(Path("quiet_geometry")));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // Without an owning simulation the settings write nothing and the
    // export fails without a file.
    void withoutSimulation()
    {
        CScriptedPrompt qPrompt;
        Solver().SetSimulationId(-1);
        QVERIFY(!m_pSimulation->ExportInputFile(Path("case"), 0, {}, true, true));
        QVERIFY(!QFile::exists(Path("case")));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }
};

QTEST_MAIN(TestKovraInputFile)
#include "tst_kovrainputfile.moc"
