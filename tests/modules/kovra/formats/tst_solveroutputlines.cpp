// The output and log blocks of the Kovra input file: quantities the solver
// does not know are dropped, scopes are named by their items (the crop
// pieces of a cut zone, clipped and counted from the piece; mirrored in i
// on a left-handed grid), excluded items are left out.
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"

#include <QTextStream>
#include <QtTest>

// Runs a CSolver's output and log writers against exact expected text, spaces and tabs included.
// One simulation with zones and a body is built once in initTestCase, which files their ids by
// name in m_qScopes; the data rows speak in those names, and outputs() and logs() turn them into
// ids, fill the solver through its string keys and compare what it writes. init() puts in a new
// solver before every row, so settings do not carry over, while the zones are shared and must stay
// unchanged by the tests.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// A zone whose crop pieces the test chooses.
class CPiecedZone : public CZone
{
public:
    // Piece n is described by entry n of three parallel vectors, so qLower and qUpper must have
    // the same length; the boards are filled with one -1 for each piece to keep that length.
    void SetPieces(const QVector<IVector3D>& qLower, const QVector<IVector3D>& qUpper)
    {
        m_qCropLower = qLower;
        m_qCropUpper = qUpper;
        m_qCropBoards = QVector<qint64>(qLower.size(), -1);
    }
};

// A data entry: its scope by the fixture's name for it ("global", "Wing",
// "Left", "Crop", "Fuselage", "missing"), type, family and range.
struct SOutputData
{
    // Must be a key of m_qScopes: a name that is not there is looked up as id 0 without any
    // complaint.
    QString sScope;
    qint64 nType = 0;
    qint64 nFamily = 0;
    IVector3D nLower{1, 1, 1};
    IVector3D nUpper{1, 1, 1};
};

} // namespace

// Lets the struct's vector travel as a test data column; it has to stand at global scope, after
// the struct is complete.
Q_DECLARE_METATYPE(QVector<SOutputData>)

class TestSolverOutputLines : public QObject
{
    Q_OBJECT

    CKovraTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    // Ids by scope name. Negative ids are the special scopes: -1 is written as "global" and -2 as
    // "all.zones".
    QMap<QString, qint64> m_qScopes;

    // Returns a reference, so that init() can assign a whole new solver through it.
    CSolver& Solver() { return m_pSimulation->GetSolver(); }

    // Takes a ready-made zone for the cropped cases or makes a plain one. The id is filed under
    // the zone's name, so a second zone of the same name would replace the first in the map.
    qint64 AddZone(const QString& sName, const IVector3D& nDimensions, CZone* pZone = nullptr)
    {
        if (!pZone)
            pZone = new CZone;
        m_pSimulation->AddItem(pZone);
        pZone->SetDimensions(nDimensions);
        pZone->SetText(0, sName);
        m_qScopes.insert(sName, pZone->GetId());
        return pZone->GetId();
    }

    QString Lines(const std::function<void(QTextStream&)>& fWrite)
    {
        QString sText;
        QTextStream qStream(&sText);
        fWrite(qStream);
        qStream.flush();
        return sText;
    }

private slots:
    void initTestCase()
    {
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        // The writers drop quantities they do not know, so option lists that failed to load would
        // show up as missing text in many rows; these checks stop the run first.
        QVERIFY(GetKovraPostOptionNames(1).contains("mach"));
        QVERIFY(GetKovraLogOptionNames(1).contains("CL"));
        m_pSimulation = new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, 1);
        m_qScopes.insert("global", -1);
        m_qScopes.insert("all.zones", -2);
        // An id that no item of the fixture is meant to have, for the rows whose scope cannot be
        // found.
        m_qScopes.insert("missing", 987654);
        AddZone("Wing", IVector3D(12, 40, 1));
        const qint64 nLeft = AddZone("Left", IVector3D(33, 10, 1));
        // Left-handed: the expected i ranges of this zone are counted from its other end.
        m_pSimulation->FindItem(nLeft, -1)->SetBool("Grid.IsRHS", false, true);
        auto* pCrop = new CPiecedZone;
        AddZone("Crop", IVector3D(40, 10, 10), pCrop);
        // Two pieces of 20 nodes in i that meet between 20 and 21; j and k are uncut.
        pCrop->SetPieces({IVector3D(1, 1, 1), IVector3D(21, 1, 1)}, {IVector3D(20, 10, 10), IVector3D(40, 10, 10)});
        auto* pLeftCrop = new CPiecedZone;
        AddZone("LeftCrop", IVector3D(40, 10, 10), pLeftCrop);
        pLeftCrop->SetPieces({IVector3D(1, 1, 1), IVector3D(21, 1, 1)}, {IVector3D(20, 10, 10), IVector3D(40, 10, 10)});
        pLeftCrop->SetBool("Grid.IsRHS", false, true);
        // The body does not go through AddZone, so its name and its entry in the map are set by
        // hand.
        const qint64 nBody = m_pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        m_pSimulation->FindItem(nBody, -1)->SetText(0, "Fuselage");
        m_qScopes.insert("Fuselage", nBody);
    }
    void cleanupTestCase() { CSimulationManager::Instance()->DiscardSimulation(m_nSimulation); }

    void init()
    {
        // The new solver must come first: the assignment replaces the simulation id too. It also
        // restores the id that withoutSimulation() sets to -1.
        Solver() = CSolver();
        Solver().SetSimulationId(m_nSimulation);
    }

    void outputs_data()
    {
        QTest::addColumn<QVariantMap>("qKeys");
        QTest::addColumn<QVector<SOutputData>>("qData");
        QTest::addColumn<QString>("sExcluded");
        QTest::addColumn<QString>("sExpected");
        const QVariantMap qWake = {{"Name", "wake"}, {"ParameterList", QStringList{"p", "mach"}}};
        // Works on a copy of the base keys; a key given in both takes the value from qMore, so a
        // row can replace "ParameterList" as well as add keys.
        const auto fWith = [&](QVariantMap q, const QVariantMap& qMore) {
            q.insert(qMore);
            return q;
        };
        const QVector<SOutputData> qGlobal = {{"global"}};
        QTest::newRow("combined function file") << qWake << qGlobal << ""
                                                << "-p3d wake node  p mach combined.fn\n\tglobal\ndo end\n";
        QTest::newRow("horizontal table") << fWith(qWake, {{"Type", 1}}) << qGlobal << ""
                                          << "-table wake node horizontal p mach\n\tglobal\ndo end\n";
        QTest::newRow("unknown quantity, vertical table on cells")
            << fWith(qWake, {{"Type", 2}, {"WriteOnNodes", false}, {"ParameterList", QStringList{"p", "bogus"}}})
            << qGlobal << "" << "-table wake cell vertical p\n\tglobal\ndo end\n";
        // With every quantity dropped the block is still written, only without names; an empty
        // list, in the "no quantities" row, writes nothing at all.
        QTest::newRow("every quantity unknown") << fWith(qWake, {{"ParameterList", QStringList{"bogus"}}}) << qGlobal
                                                << "" << "-p3d wake node  combined.fn\n\tglobal\ndo end\n";
        QTest::newRow("separate files, every 50, all overwritten")
            << fWith(qWake, {{"IsCombined", false}, {"WriteEvery", 2}, {"WriteEveryAmount", 50}, {"Overwrite", 3}})
            << qGlobal << "" << "-p3d wake node  p mach\n\tglobal\ndo.all 0, end, 50\n";
        // An overwrite value outside the table falls back to the plain "do", where 3 gives
        // "do.all".
        QTest::newRow("at the start, overwrite outside its table")
            << fWith(qWake, {{"WriteEvery", 0}, {"Overwrite", 99}}) << qGlobal << ""
            << "-p3d wake node  p mach combined.fn\n\tglobal\ndo start\n";
        QTest::newRow("no name") << QVariantMap{{"ParameterList", QStringList{"p"}}} << qGlobal << ""
                                 << "-p3d NONAME node  p combined.fn\n\tglobal\ndo end\n";
        QTest::newRow("no quantities") << QVariantMap{{"Name", "wake"}} << qGlobal << "" << "";
        QTest::newRow("no data entries") << qWake << QVector<SOutputData>() << "" << "";
        const QString sHeader = "-p3d wake node  p mach combined.fn\n";
        QTest::newRow("range on a zone")
            << qWake << QVector<SOutputData>{{"Wing", 2, 0, {1, 1, 1}, {12, 40, 1}}} << ""
            << sHeader + "\tWing i = 1,12 j = 1,40 k = 1,1\ndo end\n";
        // Mirrored over 33 nodes, i becomes 34 - i: 1 goes to 33 and 10 to 24, and the ends swap
        // to keep the range ascending, 24 to 33.
        QTest::newRow("range on a left-handed zone")
            << qWake << QVector<SOutputData>{{"Left", 2, 0, {1, 1, 1}, {10, 5, 1}}} << ""
            << sHeader + "\tLeft i = 24,33 j = 1,5 k = 1,1\ndo end\n";
        // i = 15 to 25 is clipped to 15 to 20 in the first piece and 21 to 25 in the second, which
        // counts from its own start: minus 20, that is 1 to 5.
        QTest::newRow("range over two crop pieces")
            << qWake << QVector<SOutputData>{{"Crop", 2, 0, {15, 2, 1}, {25, 8, 10}}} << ""
            << sHeader + "\tCrop_Crop1 i = 15,20 j = 2,8 k = 1,10\n\tCrop_Crop2 i = 1,5 j = 2,8 k = 1,10\ndo end\n";
        // Clipped and counted first, mirrored after: 22 to 25 is 2 to 5 within the second piece,
        // and over its 20 nodes 21 - i gives 16 to 19. The piece keeps its number.
        QTest::newRow("range inside one crop piece, left-handed")
            << qWake << QVector<SOutputData>{{"LeftCrop", 2, 0, {22, 1, 1}, {25, 1, 1}}} << ""
            << sHeader + "\tLeftCrop_Crop2 i = 16,19 j = 1,1 k = 1,1\ndo end\n";
        // j = 11 to 12 lies past the 10 nodes of both pieces, so no scope line is left, yet the
        // header and the "do" line remain.
        QTest::newRow("range that misses every piece")
            << qWake << QVector<SOutputData>{{"Crop", 2, 0, {1, 11, 1}, {5, 12, 1}}} << "" << sHeader + "do end\n";
        QTest::newRow("whole cropped zone") << qWake << QVector<SOutputData>{{"Crop"}} << ""
                                            << sHeader + "\tCrop_Crop1\n\tCrop_Crop2\ndo end\n";
        // Indices mean nothing without a zone, so the entry gives no line, not even "global".
        QTest::newRow("range on the whole simulation")
            << qWake << QVector<SOutputData>{{"global", 2, 0, {1, 1, 1}, {5, 5, 5}}} << "" << sHeader + "do end\n";
        QTest::newRow("faces of a family, family outside its table")
            << qWake << QVector<SOutputData>{{"Wing", 1, 2}, {"Fuselage", 1, 99}} << ""
            << sHeader + "\tWing symmetry\n\tFuselage walls\ndo end\n";
        // An id that is not found widens to the whole simulation instead of dropping the entry.
        QTest::newRow("scope that names no item") << qWake << QVector<SOutputData>{{"missing"}} << ""
                                                  << sHeader + "\tglobal\ndo end\n";
        QTest::newRow("excluded scope") << qWake << QVector<SOutputData>{{"Wing"}, {"Fuselage"}} << "Wing"
                                        << sHeader + "\tFuselage\ndo end\n";
    }

    void outputs()
    {
        QFETCH(QVariantMap, qKeys);
        QFETCH(QVector<SOutputData>, qData);
        QFETCH(QString, sExcluded);
        QFETCH(QString, sExpected);
        const int nOutput = Solver().AddOutput(false);
        // AddOutput returns an index, which the writer takes, while the keys are built from the
        // output's id; the two must not be mixed. Data entries and logs work the same way.
        const QString sOutput = QString("Output.%1.").arg(Solver().GetOutputId(nOutput));
        for (auto it = qKeys.begin(); it != qKeys.end(); ++it) {
            // The variant's type picks the setter. Whatever is not a string list, string or bool
            // is stored as an integer, so a row with a double would lose its fraction.
            if (it.value().type() == QVariant::StringList)
                Solver().SetStringList(sOutput + it.key(), it.value().toStringList(), QStringList());
            else if (it.value().type() == QVariant::String)
                Solver().SetString(sOutput + it.key(), it.value().toString(), QString());
            else if (it.value().type() == QVariant::Bool)
                Solver().SetBool(sOutput + it.key(), it.value().toBool(), !it.value().toBool());
            else
                Solver().SetInt(sOutput + it.key(), it.value().toLongLong(), -424242);
        }
        // The range and family are set on every entry, whatever its type; the expected texts show
        // a range for type 2 alone and a family for type 1 alone.
        for (const SOutputData& s : qData) {
            const int nData = Solver().AddOutputData(nOutput);
            const QString sData = QString("%1Data.%2.").arg(sOutput).arg(Solver().GetOutputDataId(nOutput, nData));
            Solver().SetInt(sData + "ScopeId", m_qScopes.value(s.sScope), -424242);
            Solver().SetInt(sData + "Type", s.nType, -424242);
            Solver().SetInt(sData + "BCType", s.nFamily, -424242);
            Solver().SetIVector3D(sData + "IJKMin", s.nLower, IVector3D(0, 0, 0));
            Solver().SetIVector3D(sData + "IJKMax", s.nUpper, IVector3D(0, 0, 0));
        }
        QVector<qint64> qExcluded;
        if (!sExcluded.isEmpty())
            qExcluded << m_qScopes.value(sExcluded);
        QCOMPARE(Lines([&](QTextStream& q) { Solver().WriteOutputLines(nOutput, q, qExcluded); }), sExpected);
    }

    void logs_data()
    {
        QTest::addColumn<QVariantMap>("qKeys");
        QTest::addColumn<QStringList>("qScopes");
        QTest::addColumn<QStringList>("qQuantities");
        QTest::addColumn<QString>("sExpected");
        // The log's id is not known while the rows are made; logs() puts it in place of "Log.#.".
        // Keys without that prefix, such as "Numerical.MultigridLevel", pass unchanged.
        const QVariantMap qForces = {{"Log.#.Name", "forces"}};
        QTest::newRow("special scopes") << qForces << QStringList{"global", "all.zones"} << QStringList{"CL", "CD"}
                                        << "-log forces per.iter\n\tCL@global\n\tCD@all.zones\n";
        // Per cycle needs more than one multigrid level; with one level the same setting is
        // written as "per.iter".
        QTest::newRow("per cycle with one level")
            << QVariantMap{{"Log.#.Name", "forces"}, {"Log.#.WriteEvery", 2}} << QStringList{"global"}
            << QStringList{"CL"} << "-log forces per.iter\n\tCL@global\n";
        QTest::newRow("per cycle with three levels")
            << QVariantMap{{"Log.#.Name", "forces"}, {"Log.#.WriteEvery", 2}, {"Numerical.MultigridLevel", 3}}
            << QStringList{"global"} << QStringList{"CL"} << "-log forces per.cycle\n\tCL@global\n";
        QTest::newRow("per step") << QVariantMap{{"Log.#.Name", "forces"}, {"Log.#.WriteEvery", 1}}
                                  << QStringList{"global"} << QStringList{"CL"} << "-log forces per.step\n\tCL@global\n";
        // Unlike an output, which becomes NONAME, an unnamed log leaves its name empty.
        QTest::newRow("unnamed") << QVariantMap() << QStringList{"global"} << QStringList{"CL"}
                                 << "-log  per.iter\n\tCL@global\n";
        // Scope n goes with quantity n: the cropped zone repeats its quantity for each piece, the
        // missing item becomes global, and "default" is written alone, without the scope paired
        // with it.
        QTest::newRow("items, crop pieces, default, missing item")
            << qForces << QStringList{"Wing", "Crop", "Fuselage", "missing", "Wing"}
            << QStringList{"CL", "CD", "CL", "CD", "default"}
            << "-log forces per.iter\n\tCL@Wing\n\tCD@Crop_Crop1\n\tCD@Crop_Crop2\n\tCL@Fuselage\n\tCD@global\n"
               "\tdefault\n";
        QTest::newRow("excluded item") << qForces << QStringList{"Wing", "global"} << QStringList{"CL", "CL"}
                                       << "-log forces per.iter\n\tCL@global\n";
        // Here the header goes too, where an output with only unknown quantities keeps its block.
        QTest::newRow("only unknown quantities") << qForces << QStringList{"global"} << QStringList{"bogus"} << "";
        QTest::newRow("no scopes") << qForces << QStringList() << QStringList() << "";
        // The lists are paired by position, so the Wing, having no quantity, is left out.
        QTest::newRow("fewer quantities than scopes") << qForces << QStringList{"global", "Wing"} << QStringList{"CL"}
                                                      << "-log forces per.iter\n\tCL@global\n";
    }

    void logs()
    {
        QFETCH(QVariantMap, qKeys);
        QFETCH(QStringList, qScopes);
        QFETCH(QStringList, qQuantities);
        QFETCH(QString, sExpected);
        const int nLog = Solver().AddLog();
        const QString sLog = QString("Log.%1.").arg(Solver().GetLogId(nLog));
        for (auto it = qKeys.begin(); it != qKeys.end(); ++it) {
            const QString sKey = QString(it.key()).replace("Log.#.", sLog);
            if (it.value().type() == QVariant::String)
                Solver().SetString(sKey, it.value().toString(), QString());
            else
                Solver().SetInt(sKey, it.value().toLongLong(), -424242);
        }
        QVector<qint64> qIds;
        for (const QString& sScope : qScopes)
            qIds << m_qScopes.value(sScope);
        Solver().SetIntVector(sLog + "ScopeIdList", qIds, QVector<qint64>());
        Solver().SetStringList(sLog + "ParameterList", qQuantities, QStringList());
        const QVector<qint64> qExcluded{m_qScopes.value("Wing")};
        // Exclusion hangs on the row's name: renaming that row in logs_data() without changing
        // this text turns it off.
        const bool bExcludeWing = QString(QTest::currentDataTag()) == "excluded item";
        QCOMPARE(Lines([&](QTextStream& q) {
                     Solver().WriteLogLines(nLog, q, bExcludeWing ? qExcluded : QVector<qint64>());
                 }),
                 sExpected);
    }

    // Without an owning simulation every scope is the whole simulation.
    void withoutSimulation()
    {
        const int nOutput = Solver().AddOutput(true);
        const QString sOutput = QString("Output.%1.").arg(Solver().GetOutputId(nOutput));
        Solver().SetStringList(sOutput + "ParameterList", {"p"}, QStringList());
        // No entry is added here, unlike in outputs(); the entry with id 0 is addressed directly.
        Solver().SetInt(sOutput + "Data.0.ScopeId", m_qScopes.value("Wing"), -1);
        const int nLog = Solver().AddLog();
        const QString sLog = QString("Log.%1.").arg(Solver().GetLogId(nLog));
        Solver().SetIntVector(sLog + "ScopeIdList", {m_qScopes.value("Wing")}, QVector<qint64>());
        Solver().SetStringList(sLog + "ParameterList", {"CL"}, QStringList());
        // Cut off only after both scopes were set to the Wing's valid id, so "global" in the
        // result comes from the absent simulation and not from a bad id.
        Solver().SetSimulationId(-1);
        QCOMPARE(Lines([&](QTextStream& q) {
                     Solver().WriteOutputLines(nOutput, q, {});
                     Solver().WriteLogLines(nLog, q, {});
                 }),
                 QString("-p3d NONAME node  p combined.fn\n\tglobal\ndo end\n-log  per.iter\n\tCL@global\n"));
    }
};

QTEST_MAIN(TestSolverOutputLines)
#include "tst_solveroutputlines.moc"
