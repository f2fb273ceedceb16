// The output, force-direction and log readers of the global log: records
// from record, range, "contain:" and "fn:" lines; output entries whose
// whole-zone scopes collapse into the global scope only when every imported
// zone is covered; the unit axes as force directions unless a line gives
// three numbers; log items and log entries from "log:" and "items:" lines.
#include "modules/kovra/formats/globallogoutputs.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/results/logitem.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "support/currentdirguard.h"
#include "support/kovratestsimulation.h"

#include <QTemporaryDir>
#include <QtTest>

// Feeds short pieces of log text to the output, force and log readers and compares what they leave
// in the simulation with expected values. init() builds a new simulation for each test function
// and data row: a zone, then an id offset, then the zones and the body that count as imported, so
// that scope lookups can be checked against a same-named zone from before. Add() notes the ids by
// name, and the checks turn ids back into names or compare them directly. Solver keys are read
// with a fallback value that shows when nothing is stored.
Q_DECLARE_METATYPE(IVector3D)
Q_DECLARE_METATYPE(DVector3D)

namespace {

// Splits test text into section lines. Empty parts are dropped, so a trailing newline adds no line
// and an empty text gives an empty list, which the tests use for a missing section.
QStringList Lines(const QString& sText)
{
    return sText.split('\n', Qt::SkipEmptyParts);
}

// A record in one line of text, for comparisons.
QString RecordText(const SKovraOutputInfo& s)
{
    QStringList qRanges;
    // The three lists are read at one index, so a record must fill all of them for each scope. A
    // scope prints as minimum, dash, maximum: wing[1,2,1-9,19,4] is i 1 to 9, j 2 to 19 and k 1 to
    // 4.
    for (int n = 0; n < s.qScopeNames.size(); ++n)
        qRanges << QString("%1[%2,%3,%4-%5,%6,%7]")
                       .arg(s.qScopeNames.at(n))
                       .arg(s.qIJKMin.at(n).i)
                       .arg(s.qIJKMin.at(n).j)
                       .arg(s.qIJKMin.at(n).k)
                       .arg(s.qIJKMax.at(n).i)
                       .arg(s.qIJKMax.at(n).j)
                       .arg(s.qIJKMax.at(n).k);
    // Each arg() call fills the lowest-numbered markers still open, and a call with two strings
    // fills two, so the calls must keep the order of the fields. The last two markers stay empty
    // unless bHasContents is set or bCombined is cleared.
    return QString("%1 kind%2 loc%3 ow%4 %5%6 first%7 every%8 ranges(%9) names(%10)%11%12")
        .arg(s.sName)
        .arg(s.nKind)
        .arg(s.nLocation)
        .arg(s.nOverwrite)
        .arg(s.bEnds ? "E" : "-", s.bStarts ? "S" : "-")
        .arg(s.nFirstCount)
        .arg(s.nEvery)
        .arg(qRanges.join(' '), s.qNames.join('|'))
        .arg(s.bHasContents ? " contents" : "", s.bCombined ? "" : " separated");
}

} // namespace

// Qt Test pairs a slot with the _data slot of the same name and wraps each data row in init() and
// cleanup(). A row therefore starts from the same four items and the solver defaults, whatever an
// earlier row has read.
class TestGlobalLogOutputs : public QObject
{
    Q_OBJECT

    CKovraTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    // The latest id added under each name. A second item of the same name replaces the entry, so
    // init() has to copy the first wing's id to "oldwing" before it adds the imported one.
    QMap<QString, qint64> m_qIds;

    CSolver& Solver() { return m_pSimulation->GetSolver(); }

    // Creates an item, kind 0 for a zone and 1 for a body, and gives it the name that scope words
    // in the log are compared with. The size counts points, so the wing of 10 x 20 x 5 has 9 x 19
    // x 4 cells.
    qint64 Add(qint64 nKind, const QString& sName, const IVector3D& nSize = IVector3D(1, 1, 1))
    {
        const qint64 nId = m_pSimulation->CreateItem(nKind, 0, false, -1, -1, 0);
        auto* pItem = dynamic_cast<CKovraItem*>(m_pSimulation->FindItem(nId, -1));
        pItem->SetAnalyzeName(sName);
        pItem->SetDimensions(nSize);
        m_qIds[sName] = nId;
        return nId;
    }

    // Keys carry the output's id, not its position, so the id is looked up from the position
    // first.
    QString Output(int nOutput, const QString& sKey) const
    {
        return QString("Output.%1.%2").arg(m_pSimulation->GetSolver().GetOutputId(nOutput)).arg(sKey);
    }

private slots:
    void initTestCase()
    {
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        QVERIFY(GetKovraLogOptionNames(1).contains("CL"));
    }
    // A zone "wing" from before the import, then the zones "wing"
    // (10 x 20 x 5) and "flap" (5 x 4 x 3) and a body "fuselage" of it.
    void init()
    {
        m_pSimulation = new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, 1);
        // The defaults bring at least one output and one log, which the tests need in order to see
        // them removed.
        m_pSimulation->GetSolver().SetDefaults();
        Add(0, "wing", IVector3D(10, 20, 5));
        m_qIds["oldwing"] = m_qIds.value("wing");
        // The offset is set after the first wing and before the second, so ids above it mark the
        // items of the import. Set at another place, it would change which zone a line that says
        // wing may reach.
        m_pSimulation->SetItemIdOffset(m_pSimulation->NewItemId() - 1);
        Add(0, "wing", IVector3D(10, 20, 5));
        Add(0, "flap", IVector3D(5, 4, 3));
        Add(1, "fuselage");
    }
    // Runs after a failed row as well, so the next init() does not add to a simulation that is
    // still registered.
    void cleanup() { CSimulationManager::Instance()->DiscardSimulation(m_nSimulation); }

    // ------------------------------------------------------------ records

    void Records_data()
    {
        QTest::addColumn<QString>("sLines");
        QTest::addColumn<QStringList>("qRecords");
        QTest::newRow("seven fields, p3d")
            << "# p3d : flow ; node ; do.overwrite ; a ; b ; c ; 0:end:100"
            << QStringList{"flow kind0 loc1 ow1 E- first0 every100 ranges() names()"};
        // A table has one field fewer than a p3d record, and the first word of its last field
        // picks the kind: horizontal gives 1, vertical 2. The schedule start 5 is not kept here:
        // first stays 0, unlike in a short record.
        QTest::newRow("six fields, horizontal table")
            << "# table : loads ; cell ; do.all ; a ; b ; horizontal 5:end:20"
            << QStringList{"loads kind1 loc2 ow3 E- first0 every20 ranges() names()"};
        QTest::newRow("six fields, other table")
            << "# table : loads ; cell ; nonsense ; a ; b ; vertical start:end:7"
            << QStringList{"loads kind2 loc2 ow0 ES first0 every7 ranges() names()"};
        // The name is stored without its blanks, so later comparisons with zone or log names have
        // to ignore blanks too. A schedule of "start" alone sets S and leaves E clear.
        QTest::newRow("blanks, # and tabs leave the name")
            << "## p3d :\tmy flow ; node ; do ; a ; b ; c ; start"
            << QStringList{"myflow kind0 loc1 ow0 -S first0 every0 ranges() names()"};
        QTest::newRow("a schedule of two pieces") << "# p3d : f ; node ; do ; a ; b ; c ; 10:end"
                                                  << QStringList{"f kind0 loc1 ow0 E- first0 every0 ranges() names()"};
        // Lines of three fields count as records only until the first long record: surf and vol
        // are kept, late is not. In the short form the start is kept, so 10:end:5 gives first10
        // every5.
        QTest::newRow("short records before a long one")
            << "# surf ; node ; 10:end:5\n# vol ; cell ; start\n# p3d : f ; node ; do ; a ; b ; c ; end\n"
               "# late ; node ; end"
            << QStringList{"surf kind0 loc1 ow0 E- first10 every5 ranges() names()",
                           "vol kind0 loc2 ow0 -S first0 every0 ranges() names()",
                           "f kind0 loc1 ow0 E- first0 every0 ranges() names()"};
        // Three fields alone do not make a record. The word contain, a name with an exclamation
        // mark, and a location other than node or cell each rule a line out.
        QTest::newRow("three fields that are no record")
            << "# contain ; node ; end\n# x! ; node ; end\n# x ; nodes ; end" << QStringList();
        // Detail lines belong to the record above them, so the first fn line has nowhere to go.
        // Bounds that are empty or no number become 0, as in j=,3 and k=x,2. The contain line
        // keeps its empty entry, and "separated.fn" stays a name while it also clears bCombined.
        QTest::newRow("ranges, contents and function lines")
            << "# fn : ignored before a record\n"
               "# p3d : f ; cell ; do ; a ; b ; c ; end\n"
               "#   zone: wing ; i = 1,9 ; j = 2,19 ; k = 1,4\n"
               "#   flap ; i=1 ; j=,3 ; k=x,2\n"
               "#   contain : p,,mach,separated.fn\n"
               "#   fn : e.int\n"
               "#   something else\n"
            << QStringList{"f kind0 loc2 ow0 E- first0 every0 ranges(wing[1,2,1-9,19,4] flap[1,0,0-1,3,2]) "
                           "names(p||mach|separated.fn|e.int) contents separated"};
        QTest::newRow("nothing") << "" << QStringList();
    }
    void Records()
    {
        QFETCH(QString, sLines);
        QFETCH(QStringList, qRecords);
        QStringList qTexts;
        for (const SKovraOutputInfo& s : ReadGlobalLogOutputRecords(Lines(sLines)))
            qTexts << RecordText(s);
        QCOMPARE(qTexts, qRecords);
    }

    // ------------------------------------------------------------ settings

    void WholeZoneScopes_data()
    {
        QTest::addColumn<QString>("sLines");
        // Per data entry: "scope:type", scope by name or "global".
        QTest::addColumn<QStringList>("qData");
        // A further zone of the import (3 x 3 x 3), none when empty.
        QTest::addColumn<QString>("sExtraZone");
        const QString sNode = "# p3d : f ; node ; do ; a ; b ; c ; end\n";
        const QString sCell = "# p3d : f ; cell ; do ; a ; b ; c ; end\n";
        QTest::newRow("both zones whole on nodes")
            << sNode + "# wing ; i=1,10 ; j=1,20 ; k=1,5\n# flap ; i=1,5 ; j=1,4 ; k=1,3"
            << QStringList{"global:0"} << QString();
        // Flap starts at k=2 and becomes type 2, a range. One partial zone is enough to stop the
        // collapse, so wing keeps its own entry of type 0, whole.
        QTest::newRow("one whole, one in part")
            << sNode + "# wing ; i=1,10 ; j=1,20 ; k=1,5\n# flap ; i=1,5 ; j=1,4 ; k=2,3"
            << QStringList{"wing:0", "flap:2"} << QString();
        QTest::newRow("cells whole by the cell counts")
            << sCell + "# wing ; i=1,9 ; j=1,19 ; k=1,4\n# flap ; i=1,4 ; j=1,3 ; k=1,2" << QStringList{"global:0"} << QString();
        // On cells the whole wing ends at 9, 19 and 4. The point counts 10, 20 and 5 do not match
        // that and are kept as a range, which also blocks the global scope.
        QTest::newRow("point counts on a cell output are a range")
            << sCell + "# wing ; i=1,10 ; j=1,20 ; k=1,5\n# flap ; i=1,4 ; j=1,3 ; k=1,2"
            << QStringList{"wing:2", "flap:0"} << QString();
        QTest::newRow("a scope that names no zone of the import")
            << sNode + "# nowhere ; i=1,10 ; j=1,20 ; k=1,5\n# flap ; i=1,5 ; j=1,4 ; k=1,3"
            << QStringList{"flap:0"} << QString();
        QTest::newRow("no scope at all") << sNode << QStringList() << QString();
        // The output lines lose their blanks: names compare without them.
        QTest::newRow("a zone with blanks in its name")
            << sNode + "# wing @ left ; i=1,2 ; j=1,3 ; k=1,3" << QStringList{"wing @ left:2"} << "wing @ left";
        QTest::newRow("a zone with blanks in its name covered whole")
            << sNode + "# wing ; i=1,10 ; j=1,20 ; k=1,5\n# flap ; i=1,5 ; j=1,4 ; k=1,3\n"
                       "#\twing @ left ; i=1,3 ; j=1,3 ; k=1,3"
            << QStringList{"global:0"} << "wing @ left";
        // Two zones of one name without blanks: each is tried, the later
        // one covered whole by its own line (whose entry stays, on the first
        // zone of the name, in part).
        QTest::newRow("the second zone of a name covered whole")
            << sNode + "# wing ; i=1,10 ; j=1,20 ; k=1,5\n# flap ; i=1,5 ; j=1,4 ; k=1,3\n"
                       "# wi ng ; i=1,3 ; j=1,3 ; k=1,3"
            << QStringList{"global:0", "wing:2"} << "wi ng";
        // With k ending at 2 of 3 the further zone is not covered, so nothing collapses. Its line
        // resolves to the first zone of that name, hence two entries for wing, in the order of the
        // lines.
        QTest::newRow("the second zone of a name in part")
            << sNode + "# wing ; i=1,10 ; j=1,20 ; k=1,5\n# flap ; i=1,5 ; j=1,4 ; k=1,3\n"
                       "# wi ng ; i=1,3 ; j=1,3 ; k=1,2"
            << QStringList{"wing:0", "flap:0", "wing:2"} << "wi ng";
    }
    void WholeZoneScopes()
    {
        QFETCH(QString, sLines);
        QFETCH(QStringList, qData);
        QFETCH(QString, sExtraZone);
        // Added after init() has set the offset, so the extra zone counts as imported and must be
        // covered as well before the scopes collapse.
        if (!sExtraZone.isEmpty())
            Add(0, sExtraZone, IVector3D(3, 3, 3));
        QVERIFY(ReadGlobalLogOutputSettings(*m_pSimulation, Lines(sLines)));
        CSolver& s = Solver();
        QCOMPARE(s.GetOutputCount(), 1);
        QStringList qFound;
        for (int d = 0; d < s.GetOutputDataCount(0); ++d) {
            const qint64 nScope = s.GetOutputDataScopeId(0, d);
            const QString sScope = nScope == -1 ? QString("global") : m_qIds.key(nScope);
            qFound << QString("%1:%2").arg(sScope).arg(s.GetOutputDataType(0, d));
            if (nScope != -1) {
                QCOMPARE(s.GetOutputDataIJKMin(0, d).i, qint64(1));
            } else {
                const QString sData = QString("%1.%2").arg(Output(0, "Data")).arg(s.GetOutputDataId(0, d));
                QCOMPARE(s.GetIVector3D(sData + ".IJKMax", IVector3D(-1, -1, -1)), IVector3D(-1, -1, -1));
            }
        }
        QCOMPARE(qFound, qData);
        // The zone from before the import has the same name but is never a scope.
        QVERIFY(!qFound.contains("oldwing:0") && !qFound.contains("oldwing:2"));
    }

    void OutputKeys()
    {
        // Three schedules give three write modes: 100:end:50 is stored as WriteEvery 2 with the
        // amount 50, "end" alone is the default 1, and no schedule at all is 0.
        QVERIFY(ReadGlobalLogOutputSettings(*m_pSimulation,
                                            Lines("# p3d : every ; node ; do.solution ; a ; b ; c ; 100:end:50\n"
                                                  "#   contain : p,,e.int,bogus\n"
                                                  "# table : once ; cell ; do ; a ; b ; horizontal end\n"
                                                  "#   contain : mach,separated\n"
                                                  "# table : never ; node ; do ; a ; b ; vertical\n")));
        CSolver& s = Solver();
        QCOMPARE(s.GetOutputCount(), 3);
        QCOMPARE(s.GetString(Output(0, "Name"), QString()), QString("every"));
        QCOMPARE(s.GetInt(Output(0, "WriteEvery"), -1), qint64(2));
        QCOMPARE(s.GetInt(Output(0, "WriteEveryAmount"), -1), qint64(50));
        QCOMPARE(s.GetInt(Output(0, "Overwrite"), -1), qint64(2));
        QCOMPARE(s.GetBool(Output(0, "WriteOnNodes"), true), true);
        // The empty entry and the unknown name are dropped, and e.int is stored as e. Records()
        // shows that a raw record still holds empty entries and e.int, so this filtering belongs
        // to the settings reader.
        QCOMPARE(s.GetStringList(Output(0, "ParameterList"), {}), (QStringList{"p", "e"}));
        QCOMPARE(s.GetBool(Output(0, "IsCombined"), true), true);

        QCOMPARE(s.GetInt(Output(1, "Type"), -1), qint64(1));
        QCOMPARE(s.GetInt(Output(1, "WriteEvery"), -1), qint64(-1)); // 1, the default
        QCOMPARE(s.GetInt(Output(1, "WriteEveryAmount"), -1), qint64(-1));
        QCOMPARE(s.GetBool(Output(1, "WriteOnNodes"), true), false);
        QCOMPARE(s.GetBool(Output(1, "IsCombined"), true), false);
        QCOMPARE(s.GetStringList(Output(1, "ParameterList"), {}), QStringList{"mach"});

        QCOMPARE(s.GetInt(Output(2, "Type"), -1), qint64(2));
        QCOMPARE(s.GetInt(Output(2, "WriteEvery"), -1), qint64(0));
    }

    void NoSectionLeavesNoOutputs()
    {
        QVERIFY(Solver().GetOutputCount() > 0);
        QVERIFY(ReadGlobalLogOutputSettings(*m_pSimulation, {}));
        QCOMPARE(Solver().GetOutputCount(), 0);
        QVERIFY(Solver().GetPackKeyIds("Output").isEmpty());
    }

    // ------------------------------------------------------------ forces

    void ForceDirections_data()
    {
        QTest::addColumn<QString>("sLines");
        QTest::addColumn<DVector3D>("dDrag");
        QTest::addColumn<DVector3D>("dLift");
        QTest::newRow("no section: the axes") << "" << DVector3D(1, 0, 0) << DVector3D(0, 0, 1);
        QTest::newRow("lift down") << "# Lift direction vector (0, 0, -1)" << DVector3D(1, 0, 0)
                                   << DVector3D(0, 0, -1);
        QTest::newRow("two numbers") << "# Lift direction vector (0, -1)" << DVector3D(1, 0, 0)
                                     << DVector3D(0, 0, 1);
        QTest::newRow("a word") << "# Lift direction vector (0, x, -1)" << DVector3D(1, 0, 0) << DVector3D(0, 0, 1);
        QTest::newRow("nan") << "# Lift direction vector (0, nan, -1)" << DVector3D(1, 0, 0) << DVector3D(0, 0, 1);
        QTest::newRow("drag tilted, cut short lift")
            << "## Drag direction vector  ( 0.9 , 0 , 0.1 )\n# Lift direction vector (0, 0" << DVector3D(0.9, 0, 0.1)
            << DVector3D(0, 0, 1);
    }
    void ForceDirections()
    {
        QFETCH(QString, sLines);
        QFETCH(DVector3D, dDrag);
        QFETCH(DVector3D, dLift);
        // Starting from values that no row expects shows that the reader writes the axes itself
        // where a line is missing or unusable.
        m_pSimulation->SetForceDirections(DVector3D(5, 5, 5), DVector3D(5, 5, 5), DVector3D(5, 5, 5));
        QVERIFY(ReadGlobalLogForceDirections(*m_pSimulation, Lines(sLines)));
        QCOMPARE(m_pSimulation->GetDragDirection(), dDrag);
        QCOMPARE(m_pSimulation->GetSideDirection(), DVector3D(0, 1, 0));
        QCOMPARE(m_pSimulation->GetLiftDirection(), dLift);
    }

    // ------------------------------------------------------------ logs

    void LogItemsAndEntries()
    {
        QTemporaryDir qDir;
        CCurrentDirGuard qGuard;
        QDir::setCurrent(qDir.path());
        const int nItemsBefore = m_pSimulation->GetItemCount();
        QVERIFY(Solver().GetLogCount() > 0);
        QVERIFY(ReadGlobalLogLogSettings(*m_pSimulation,
                                         Lines("# items : CL@global\n" // before any log: ignored
                                               "# log : my log ; per.step\n"
                                               "# items : CL@global ; CL@wing ; XYZ@global ; CD@nowhere ; CD@\n"
                                               "# items : CD@all.forces ; MAX(NEQ)@fuselage\n"
                                               "# log : forces ; per.run\n"
                                               "# items : FX@all.zones\n" // still the log before
                                               "# log : cycle ; per.cycle\n"
                                               "# something else\n"
                                               "# items : FY@global\n" // after another line: ignored
                                               "# log : iter ; per.iter\n")));
        const QVector<CItem*> qLogs = m_pSimulation->GetItems(CLogItem::ItemKind);
        QCOMPARE(qLogs.size(), 3);
        QCOMPARE(m_pSimulation->GetItemCount(), nItemsBefore + 3);
        auto* pMine = dynamic_cast<CLogItem*>(qLogs.at(0));
        QVERIFY(pMine);
        QCOMPARE(pMine->GetAnalyzeName(), QString("mylog"));
        QCOMPARE(pMine->GetString("LogName", QString()), QString("mylog"));
        QCOMPARE(pMine->GetString("FileName", QString()), QDir(qDir.path()).absolutePath() + "/mylog.log");
        QCOMPARE(pMine->GetInt("LogEvery", -1), qint64(1));
        QCOMPARE(pMine->GetParameters(), (QStringList{"CL", "CL", "CD", "MAX(NEQ)", "FX"}));
        // Parameters and scopes are parallel lists: entry n of one belongs to entry n of the
        // other. Negative ids are scopes that are no item: -1 global, -5 all.forces and -2
        // all.zones.
        QCOMPARE(pMine->GetScopeIds(),
                 (QVector<qint64>{-1, m_qIds.value("wing"), -5, m_qIds.value("fuselage"), -2}));
        QVERIFY(pMine->GetScopeIds().at(1) != m_qIds.value("oldwing"));
        QVERIFY(pMine->GetId() > m_qIds.value("fuselage"));
        QCOMPARE(pMine->GetSimulationId(), m_nSimulation);

        auto* pCycle = dynamic_cast<CLogItem*>(qLogs.at(1));
        // The item and the solver code the interval differently. per.step is 1 in both; per.cycle
        // reads as the fallback here but is 2 in the solver; per.iter is 0 here and reads as the
        // fallback there.
        QCOMPARE(pCycle->GetInt("LogEvery", -1), qint64(-1));
        QVERIFY(pCycle->GetParameters().isEmpty());
        auto* pIter = dynamic_cast<CLogItem*>(qLogs.at(2));
        QCOMPARE(pIter->GetInt("LogEvery", -1), qint64(0));

        // The settings: the default log is gone, the new entries are 0, 1, 2.
        CSolver& s = Solver();
        QCOMPARE(s.GetPackKeyIds("Log"), (QVector<qint64>{0, 1, 2}));
        QCOMPARE(s.GetString("Log.0.Name", QString()), QString("mylog"));
        QCOMPARE(s.GetInt("Log.0.WriteEvery", -1), qint64(1));
        QCOMPARE(s.GetIntVector("Log.0.ScopeIdList", {}), pMine->GetScopeIds());
        QCOMPARE(s.GetStringList("Log.0.ParameterList", {}), pMine->GetParameters());
        QCOMPARE(s.GetString("Log.1.Name", QString()), QString("cycle"));
        QCOMPARE(s.GetInt("Log.1.WriteEvery", -1), qint64(2));
        QCOMPARE(s.GetInt("Log.2.WriteEvery", -1), qint64(-1));
    }

    // The log's lines lose their blanks: a zone named with one is still a
    // scope.
    void LogScopeOfAZoneWithBlanks()
    {
        QTemporaryDir qDir;
        CCurrentDirGuard qGuard;
        QDir::setCurrent(qDir.path());
        Add(0, "left wing", IVector3D(2, 2, 2));
        QVERIFY(ReadGlobalLogLogSettings(*m_pSimulation, Lines("# log : a ; per.step\n# items : CL@left wing")));
        const QVector<CItem*> qLogs = m_pSimulation->GetItems(CLogItem::ItemKind);
        QCOMPARE(qLogs.size(), 1);
        QCOMPARE(dynamic_cast<CLogItem*>(qLogs.at(0))->GetScopeIds(), (QVector<qint64>{m_qIds.value("left wing")}));
    }

    void NoDefinitionsLeaveNoLogs()
    {
        // per.run creates neither an item nor a solver entry, and no earlier log can take its
        // items. The default log is removed all the same.
        QVERIFY(ReadGlobalLogLogSettings(*m_pSimulation, Lines("# log : x ; per.run\n# items : CL@global")));
        QVERIFY(Solver().GetPackKeyIds("Log").isEmpty());
        QVERIFY(m_pSimulation->GetItems(CLogItem::ItemKind).isEmpty());
    }

    void SameNameTwiceAndUnownedDefinitions()
    {
        const QStringList qLines = Lines("# log : twin ; per.step\n# log : twin ; per.iter");
        // This reader only builds the items: the simulation does not hold them, as the empty list
        // below shows, so the caller has to delete them. Equal names are not merged.
        QVector<CLogItem*> qItems = ReadGlobalLogLogDefinitions(*m_pSimulation, qLines);
        QCOMPARE(qItems.size(), 2);
        QVERIFY(m_pSimulation->GetItems(CLogItem::ItemKind).isEmpty());
        QCOMPARE(qItems.at(1)->GetInt("LogEvery", -1), qint64(0));
        qDeleteAll(qItems);
        ReadGlobalLogLogSettings(*m_pSimulation, qLines);
        QCOMPARE(m_pSimulation->GetItems(CLogItem::ItemKind).size(), 2);
        QCOMPARE(Solver().GetLogCount(), 2);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc code has to be included after it;
// without that its meta-object is undefined at link time.
QTEST_MAIN(TestGlobalLogOutputs)
#include "tst_globallogoutputs.moc"
