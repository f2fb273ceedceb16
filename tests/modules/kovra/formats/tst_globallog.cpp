// Reading a Kovra global log: the stored lines of the last execution, the
// sections cut from them, the items of a reading found by name, the import
// of a complete small case (zones on a PLOT3D grid file, boundary
// conditions, tolerances, bodies, formations, envelopes, overlaps,
// vertices, transformations, phantoms and reference values), the analysis
// of a solution folder, a log cut while the solver writes it, bad input,
// and the module's import command with its roll-back.
#include "grid/gridmanager.h"
#include "modules/kovra/zones/body.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/zones/vertex.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "support/currentdirguard.h"
#include "support/gridfixture.h"
#include "support/scriptedgridissues.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KovraGlobalLog;

namespace {

const DVector3D s_dUnset(999999, 999999, 999999);

QByteArray CaseLog()
{
    QFile qFile(TestEnv::DataPath("kovra/globallog_case.log"));
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

bool WriteFile(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

CKovraItem* ByName(const CKovraSimulation& q, qint64 nType, const QString& sName)
{
    for (CItem* p : q.GetItems(nType))
        if (auto* pKovra = dynamic_cast<CKovraItem*>(p))
            if (pKovra->GetAnalyzeName() == sName)
                return pKovra;
    return nullptr;
}

QStringList AnalyzeNames(const CKovraSimulation& q, qint64 nType)
{
    QStringList qNames;
    for (CItem* p : q.GetItems(nType))
        qNames << static_cast<CKovraItem*>(p)->GetAnalyzeName();
    return qNames;
}

// Everything an import left in a simulation, to compare two imports.
QByteArray Summary(const CKovraSimulation& q)
{
    QByteArray qBytes;
    for (CItem* p : q.GetItems(-1))
        qBytes += QByteArray::number(p->GetType()) + ':' + QByteArray::number(p->GetId()) + ':' + p->Serialize();
    qBytes += q.GetSolver().Serialize();
    return qBytes;
}

// A module whose active simulation is the test's.
class CImportingKovraModule : public CKovraModule
{
public:
    qint64 GetActiveSimulationId() const override { return m_nActive; }
    qint64 m_nActive = -1;
};

} // namespace

class TestGlobalLog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QVector<qint64> m_qSimulations;
    std::unique_ptr<CCurrentDirGuard> m_pDirGuard;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    CKovraSimulation* NewSimulation()
    {
        auto* p = new CKovraSimulation;
        m_qSimulations << CSimulationManager::Instance()->AddSimulation(p, 1);
        return p;
    }

    // The case folder: the log and a grid file of three blocks.
    bool WriteCase(const QString& sFolder, const QByteArray& qLog,
                   const IVector3D& nTail = IVector3D(30, 40, 50))
    {
        QDir().mkpath(sFolder);
        return WriteFile(sFolder + "/global.log", qLog) &&
               GridFixture::WritePlot3D(sFolder + "/grid.x",
                                        {IVector3D(17, 33, 65), nTail, IVector3D(5, 5, 5)});
    }

    // Imports into a new simulation that holds one zone and one body of
    // the log's names from before.
    CKovraSimulation* ImportCase(const QString& sFolder, bool* pResult = nullptr)
    {
        CKovraSimulation* p = NewSimulation();
        auto* pOldZone = static_cast<CZone*>(p->FindItem(p->CreateItem(0, -1, false, -1, -1, 0), -1));
        pOldZone->SetAnalyzeName("tail@right");
        pOldZone->SetDimensions(IVector3D(30, 40, 50));
        auto* pOldBody = static_cast<CKovraItem*>(p->FindItem(p->CreateItem(1, -1, false, -1, -1, 0), -1));
        pOldBody->SetAnalyzeName("fuse@main");
        p->SetItemIdOffset(p->NewItemId() - 1);
        const bool bResult = p->ImportGlobalLog(sFolder + "/global.log");
        if (pResult)
            *pResult = bResult;
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        LoadMulvComponents();
    }
    void init() { m_pDirGuard.reset(new CCurrentDirGuard); }
    void cleanup()
    {
        for (qint64 n : m_qSimulations)
            CSimulationManager::Instance()->DiscardSimulation(n);
        m_qSimulations.clear();
        m_pDirGuard.reset();
    }

    void storedLines_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        QTest::addColumn<QStringList>("qExpected");
        QTest::newRow("two executions: the last one")
            << QByteArray("# Execution H-hour: 1\n# a\n##### Execution #####\n# skipped\n# Execution H-hour: 2\n# b\n")
            << QStringList{"# Execution H-hour: 2", "# b"};
        QTest::newRow("banner without H-hour line")
            << QByteArray("# Execution H-hour: 1\n# a\n##### Execution #####\n# b\n# c\n")
            << QStringList{"# Execution H-hour: 1", "# a"};
        QTest::newRow("dashes, blank and plain lines dropped")
            << QByteArray("# x\n# ----\n\n  iter 1\n#y---\n # z\n#\n") << QStringList{"# x", "#"};
        QTest::newRow("unterminated last line left out")
            << QByteArray("# Execution H-hour: 1\n# a\n# being writ") << QStringList{"# Execution H-hour: 1", "# a"};
        QTest::newRow("carriage returns") << QByteArray("# a\r\n# b\r\n") << QStringList{"# a", "# b"};
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("binary") << QByteArray("\0\xff\x80#\n\x01\x02", 7) << QStringList();
        QTest::newRow("repeated lines, and bytes that are no UTF-8 beside their text")
            << QByteArray("# a; j=1\n# \xc3\xa9\n# a; j=1\n# \xe9\n# \xc3\xa9\n# a; j=1\n")
            << QStringList{"# a; j=1", QString::fromUtf8("# \xc3\xa9"), "# a; j=1", QString::fromUtf8("# \xe9"),
                           QString::fromUtf8("# \xc3\xa9"), "# a; j=1"};
    }
    void storedLines()
    {
        QFETCH(QByteArray, qBytes);
        QFETCH(QStringList, qExpected);
        QCOMPARE(ReadLastExecution(qBytes), qExpected);
        // Fed byte by byte, as blocks of a long file end anywhere, with
        // the lines kept so far decoded after each block (a later H-hour
        // line drops them too).
        CLineFilter qFilter;
        for (char c : qBytes) {
            qFilter.AddBytes(&c, 1);
            qFilter.DecodeKept();
        }
        QCOMPARE(qFilter.TakeLines(), qExpected);
        QCOMPARE(qFilter.TakeLines(), QStringList());
    }

    void repeatedLinesShareOneString()
    {
        // The lines of many zones read alike: each text is stored once.
        QByteArray qBytes = "# Execution H-hour: 1\n";
        for (int z = 0; z < 50; ++z)
            qBytes += "# zone block" + QByteArray::number(z) + "\n# Imin; j=1,4; k=1,3; noslip\n";
        const QStringList qLines = ReadLastExecution(qBytes);
        QCOMPARE(qLines.size(), 101);
        for (int z = 0; z < 50; ++z) {
            QCOMPARE(qLines.at(1 + 2 * z), QString("# zone block%1").arg(z));
            QCOMPARE(qLines.at(2 + 2 * z), QString("# Imin; j=1,4; k=1,3; noslip"));
            QCOMPARE(qLines.at(2 + 2 * z).constData(), qLines.at(2).constData());
        }
    }

    void sections_data()
    {
        QTest::addColumn<QStringList>("qLines");
        QTest::addColumn<QString>("sStart");
        QTest::addColumn<QStringList>("qEnd");
        QTest::addColumn<QStringList>("qExceptions");
        QTest::addColumn<QStringList>("qExpected");
        const QStringList qEnd{"#############"};
        QTest::newRow("start line holding the end marker")
            << QStringList{"## Overlaps #############", "# a", "#############", "# b"} << "## Overlaps" << qEnd
            << QStringList() << QStringList{"# a"};
        QTest::newRow("empty section") << QStringList{"## Overlaps", "#############", "# a"} << "## Overlaps" << qEnd
                                       << QStringList() << QStringList();
        QTest::newRow("no end line") << QStringList{"# x", "## Overlaps", "# a", "# b"} << "## Overlaps" << qEnd
                                     << QStringList() << QStringList{"# a", "# b"};
        QTest::newRow("first of two") << QStringList{"## Overlaps", "# a", "#############", "## Overlaps", "# b"}
                                      << "## Overlaps" << qEnd << QStringList() << QStringList{"# a"};
        QTest::newRow("chimera banners") << QStringList{"### Chimera #####", "# a", "#############", "## Chimera", "# b"}
                                         << "## Chimera" << qEnd << QStringList() << QStringList{"# a"};
        QTest::newRow("missing") << QStringList{"# a"} << "## Overlaps" << qEnd << QStringList() << QStringList();
        const QStringList qThree{"## A", "# a", "#############", "## B", "# b1", "# b2", "#############", "## C", "# c"};
        QTest::newRow("middle of three") << qThree << "## B" << qEnd << QStringList() << QStringList{"# b1", "# b2"};
        QTest::newRow("last of three, no end after it") << qThree << "## C" << qEnd << QStringList() << QStringList{"# c"};
        const QStringList qBlockEnd{"#############", "# Transformations for"};
        const QStringList qConvert{"convert I", "convert J", "convert K"};
        const QStringList qBlocks{"# Transformations for zone: wing2 ", "# offset (9, 9, 9)",
                                  "# Transformations for zone: wing ",  "# offset (1, 2, 3)",
                                  "# Transformations for convert I",    "# Transformations for zone: b ",
                                  "# scale (2, 2, 2)"};
        QTest::newRow("heading of wing, not wing2, convert I kept")
            << qBlocks << "# Transformations for zone: wing " << qBlockEnd << qConvert
            << QStringList{"# offset (1, 2, 3)", "# Transformations for convert I"};
        QTest::newRow("heading with a blank inside the name")
            << QStringList{"# Transformations for zone: a @ bc ", "# 1", "# Transformations for zone: a @ b ", "# 2"}
            << "# Transformations for zone: a @ b " << qBlockEnd << qConvert << QStringList{"# 2"};
        QTest::newRow("disturbances") << QStringList{"## Disturbances fan ##", "# a", "## Disturbances fan1 ##", "# b"}
                                      << "## Disturbances fan1 ##" << qEnd << QStringList() << QStringList{"# b"};
    }
    void sections()
    {
        QFETCH(QStringList, qLines);
        QFETCH(QString, sStart);
        QFETCH(QStringList, qEnd);
        QFETCH(QStringList, qExceptions);
        QFETCH(QStringList, qExpected);
        CKovraSimulation q;
        q.SetGlobalLogLines(qLines);
        QCOMPARE(q.ExtractGlobalLogLines(sStart, qEnd, qExceptions), qExpected);
        QCOMPARE(q.FindGlobalLogLine(sStart).isEmpty(), !qLines.join('\n').contains(sStart));
    }

    // The items of a reading looked up by name: the first entry of a name
    // wins, a null and an empty name are one name, and a name absent or
    // differing in case is not found, over enough names for the table to
    // grow many times and hashes that share their low bits.
    void namesFindTheFirstEntry()
    {
        SGlobalLogNames qNames;
        QCOMPARE(qNames.Find(QStringLiteral("zone1")), -1);
        for (int i = 0; i < 3000; ++i)
            qNames.Append(QStringLiteral("zone%1").arg(i % 1000), 100 + i);
        qNames.Append(QString(), 5000);
        qNames.Append(QStringLiteral(""), 5001);
        QCOMPARE(qNames.qNames.size(), 3002);
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(qNames.Find(QStringLiteral("zone%1").arg(i)), i);
            QCOMPARE(qNames.FindId(QStringLiteral("zone%1").arg(i)), qint64(100 + i));
        }
        QCOMPARE(qNames.Find(QStringLiteral("")), 3000);
        QCOMPARE(qNames.Find(QString()), 3000);
        QCOMPARE(qNames.Find(QStringLiteral("zone1000")), -1);
        QCOMPARE(qNames.Find(QStringLiteral("Zone1")), -1);
        QCOMPARE(qNames.FindId(QStringLiteral("zone")), qint64(-1));

        // Names a log could hold that all share one unkeyed string hash
        // ("Aa" and "BB" hash alike, and so does every string of such
        // blocks), each given twice: the first entry still wins.
        SGlobalLogNames qAlike;
        const int nAlike = 1 << 14;
        const auto fAlike = [](int n) {
            QString s;
            for (int b = 0; b < 14; ++b)
                s += (n >> b) & 1 ? QStringLiteral("BB") : QStringLiteral("Aa");
            return s;
        };
        QCOMPARE(qHash(fAlike(0)), qHash(fAlike(nAlike - 1)));
        for (int i = 0; i < 2 * nAlike; ++i)
            qAlike.Append(fAlike(i % nAlike), i);
        for (int i = 0; i < nAlike; ++i)
            QCOMPARE(qAlike.FindId(fAlike(i)), qint64(i));
        QCOMPARE(qAlike.Find(QStringLiteral("AaAa")), -1);
    }

    // The index's scans of a long log answer every few thousand lines, and a
    // look-up made while one answers finds what it would otherwise.
    void indexLetsGoInSlices()
    {
        // 40,000 keyed headings and their lines, let go of with an answer
        // after each slice of 16,384 keys and of 65,536 lines the index alone
        // holds, or at once after an answer of false; the index then finds
        // nothing, and lines shared with another list stay that list's.
        const auto fnLines = [] {
            QStringList q;
            for (int i = 0; i < 40000; ++i)
                q << QStringLiteral("# Transformations for zone: z%1 ").arg(i) << QStringLiteral("# offset (1, 2, 3)");
            return q;
        };
        const QString sLast = QStringLiteral("# Transformations for zone: z39999 ");
        for (const bool bShared : {true, false})
            for (const bool bStop : {false, true}) {
                QStringList qShared = bShared ? fnLines() : QStringList();
                CGlobalLogIndex qIndex(bShared ? qShared : fnLines());
                QCOMPARE(qIndex.Extract(sLast, {QStringLiteral("# Trans")}, {}), QStringList{QStringLiteral("# offset (1, 2, 3)")});
                int nAnswers = 0;
                qIndex.LetGo([&] { return ++nAnswers < 2 || !bStop; });
                QCOMPARE(nAnswers, bStop ? 2 : bShared ? 3 : 5);
                QCOMPARE(qIndex.FindFirst(sLast), -1);
                QVERIFY(qIndex.Extract(sLast, {QStringLiteral("# Trans")}, {}).isEmpty());
                if (bShared)
                    QCOMPARE(qShared, fnLines());
            }
    }

    void indexAnswersDuringScans()
    {
        // A keyed heading before the first answer and another of the same
        // key after it: a look-up made while the keyed table is being built
        // must not see the table half made.
        QStringList qLines;
        for (int i = 0; i < 40000; ++i)
            qLines << (i == 100 ? QStringLiteral("# Transformations for body: b1 ")
                                : QStringLiteral("# zone z%1").arg(i));
        qLines << QStringLiteral("## Overlaps ##") << QStringLiteral("# a") << QStringLiteral("#############")
               << QStringLiteral("# Transformations for body: b1 turned") << QStringLiteral("# t");
        CGlobalLogIndex qPlain(qLines);
        int nAnswers = 0;
        bool bNested = false;
        std::unique_ptr<CGlobalLogIndex> pIndex;
        pIndex = std::make_unique<CGlobalLogIndex>(qLines, [&] {
            if (++nAnswers == 2) {
                bNested = true;
                QCOMPARE(pIndex->FindFirst(QStringLiteral("# Transformations for body: b1 turned")), 40003);
                QCOMPARE(pIndex->FindFirst(QStringLiteral("## Overlaps")), 40000);
                QCOMPARE(pIndex->FindFirst(QStringLiteral("# Transformations for body: b1")), 100);
                QCOMPARE(pIndex->Extract(QStringLiteral("## Overlaps"), {QStringLiteral("####")}, {}),
                         QStringList{QStringLiteral("# a")});
            }
        });
        for (CGlobalLogIndex* p : {&qPlain, pIndex.get()}) {
            // First a keyed look-up, which builds the keyed table (and
            // answers while it does).
            QCOMPARE(p->FindFirst(QStringLiteral("# Transformations for body: b1 ")), 100);
            QCOMPARE(p->FindFirst(QStringLiteral("# Transformations for body: b1 turned")), 40003);
            QCOMPARE(p->FindFirst(QStringLiteral("# zone z39999")), 39999);
            QCOMPARE(p->FindFirst(QStringLiteral("## Overlaps")), 40000);
            QCOMPARE(p->FindFirst(QStringLiteral("# Transformations for body: b1")), 100);
            QCOMPARE(p->FindFirst(QStringLiteral("# Transformations for body: b2 ")), -1);
            QCOMPARE(p->Extract(QStringLiteral("## Overlaps"), {QStringLiteral("####")}, {}),
                     QStringList{QStringLiteral("# a")});
        }
        QVERIFY(bNested);
        QVERIFY(nAnswers >= 4);
    }

    void importCase()
    {
        CScriptedPrompt qPrompt;
        const QString sFolder = Path("case");
        QVERIFY(WriteCase(sFolder, CaseLog()));
        bool bResult = false;
        CKovraSimulation* p = ImportCase(sFolder, &bResult);
        QVERIFY(bResult);
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrompt.m_qMessages.join('\n').toUtf8());
        const CKovraSimulation& q = *p;

        // The import lets go of the log's lines once read; the lines it read
        // are the second execution's only, from its H-hour line.
        QVERIFY(q.GetGlobalLogLines().isEmpty());
        CKovraSimulation qOpened;
        QString sLog = sFolder + "/global.log";
        QVERIFY(qOpened.OpenGlobalLog(sLog));
        QCOMPARE(qOpened.GetGlobalLogLines().first(), QString("# Execution H-hour: 2026-11-03 09:30:00"));
        QVERIFY(!qOpened.GetGlobalLogLines().join('\n').contains("first_run_only"));

        // Zones: the "~" zone is not imported.
        QCOMPARE(AnalyzeNames(q, 0), (QStringList{"tail@right", "wing @ left", "tail@right"}));
        auto* pWing = static_cast<CZone*>(ByName(q, 0, "wing @ left"));
        auto* pOldTail = static_cast<CZone*>(q.GetItems(0).at(0));
        auto* pTail = static_cast<CZone*>(q.GetItems(0).at(2));
        QCOMPARE(pWing->GetText(0), QString("wing"));
        QCOMPARE(pWing->GetText(1), QString("left"));
        QCOMPARE(pTail->GetText(0), QString("tail"));
        QCOMPARE(pTail->GetText(1), QString("right"));
        QCOMPARE(pWing->GetDimensions(), IVector3D(17, 33, 65));
        QCOMPARE(pWing->GetDescription(), QString("(17 x 33 x 65)"));
        QCOMPARE(pWing->GetString("Grid.AbsoluteFileName", ""), QFileInfo(sFolder + "/grid.x").absoluteFilePath());
        QCOMPARE(pWing->GetInt("Grid.FileIndex", -1), qint64(0));
        QCOMPARE(pWing->GetGridIssue(), qint64(-1));
        // Grid-file line before the size line: registered when the size came.
        QCOMPARE(pTail->GetGridIssue(), qint64(-1));
        QCOMPARE(pTail->GetInt("Grid.FileIndex", -1), qint64(1));
        QVERIFY(pOldTail->GetBCIds().isEmpty());

        // Boundary conditions of the wing.
        QCOMPARE(pWing->GetBCIds().size(), 10);
        const auto fBC = [pWing](qint64 n, const char* szKey, qint64 nDefault) {
            return pWing->GetInt(QString("BC.%1.%2").arg(n).arg(szKey), nDefault);
        };
        // Imin noslip on 17 x 33 x 65: a wall with default flags.
        QCOMPARE(pWing->GetBCFace(1), qint64(0));
        QCOMPARE(pWing->GetBCType(1), qint64(0));
        QCOMPARE(fBC(1, "BCSubType", -1), qint64(1));
        QVERIFY(!pWing->GetPackKeys("BC.1").contains("IsForce"));
        QVERIFY(!pWing->GetPackKeys("BC.1").contains("IsEntity"));
        QCOMPARE(fBC(1, "IsDistance", 2), qint64(1));
        QCOMPARE(fBC(1, "WallFunc", 2), qint64(0));
        QCOMPARE(pWing->GetBCIJKMin(1), IVector3D(1, 1, 1));
        QCOMPARE(pWing->GetBCIJKMax(1), IVector3D(17, 33, 65));
        // Imax impermeable: j 0..40 clamped, options and parameters.
        QCOMPARE(fBC(2, "Priority", 0), qint64(1));
        QCOMPARE(fBC(2, "BCSubType", -1), qint64(0));
        QCOMPARE(pWing->GetBCIJKMin(2), IVector3D(1, 1, 1));
        QCOMPARE(pWing->GetBCIJKMax(2), IVector3D(17, 33, 65));
        QVERIFY(!pWing->GetBool("BC.2.IsForce", true));
        QVERIFY(!pWing->GetBool("BC.2.IsEntity", true));
        QCOMPARE(fBC(2, "WallFunc", 2), qint64(1));
        QCOMPARE(QString::number(pWing->GetBCParameter(2, "SurfaceAngleTolerance"), 'f', 4), QString("28.6479"));
        QCOMPARE(pWing->GetBCParameter(2, "SurfacePriority"), 3.0);
        // Jmin riemann with temperature, intensity and components.
        QCOMPARE(pWing->GetBCType(3), qint64(1));
        QCOMPARE(fBC(3, "BCSubType", -1), qint64(0));
        QCOMPARE(fBC(3, "IsDistance", 2), qint64(0));
        QCOMPARE(pWing->GetBCParameter(3, "Temperature"), 300.0);
        QCOMPARE(pWing->GetBCParameter(3, "TurbIntensity"), 5.0);
        QVERIFY(pWing->GetBool("BC.3.UseComponents", false));
        const QStringList& qComponents = GetMulvComponentList();
        if (qComponents.contains("N2")) {
            QCOMPARE(pWing->GetDouble(QString("BCComp.3.%1.Data").arg(qComponents.indexOf("N2")), 0), 0.77);
            QCOMPARE(pWing->GetDouble(QString("BCComp.3.%1.Data").arg(qComponents.indexOf("O2")), 0), 23.0);
        } else {
            // Without a component file the list is empty: only the flag.
            QVERIFY(pWing->GetPackKeys("BCComp").isEmpty());
        }
        // Jmax periodic skipped; symmetry, emesh.i on Kmax (0), emesh.k on
        // Imin (1), omesh on Imin only, axis.
        QCOMPARE(pWing->GetBCType(4), qint64(2));
        QCOMPARE(pWing->GetBCType(5), qint64(6));
        QCOMPARE(fBC(5, "BCSubType", -1), qint64(0));
        QCOMPARE(pWing->GetBCIJKMin(5), IVector3D(2, 1, 1));
        QCOMPARE(pWing->GetBCIJKMax(5), IVector3D(16, 33, 65));
        QCOMPARE(fBC(6, "BCSubType", -1), qint64(1));
        QCOMPARE(pWing->GetBCIJKMax(6), IVector3D(17, 10, 10));
        QCOMPARE(pWing->GetBCType(7), qint64(5));
        QCOMPARE(pWing->GetBCType(8), qint64(3));
        // Extrapolation from the new tail zone, not the old one of that name.
        QCOMPARE(fBC(9, "BCSubType", -1), qint64(3));
        QCOMPARE(pWing->GetBCParameter(9, "LogiInterpZone"), double(pTail->GetId()));
        // Nichols wall; distance comes before surface.
        QCOMPARE(fBC(10, "WallFunc", 2), qint64(3));
        QCOMPARE(pWing->GetBCParameter(10, "SurfacePriority"), 0.0);
        QCOMPARE(pTail->GetBCParameter(1, "Pressure"), 101325.0);

        // Tolerances: blank-holding names never match; an equal detect
        // tolerance writes nothing; the chimera tolerance keeps its text.
        QVERIFY(!pWing->GetPackKeys("1D").contains("ChimeraTolerance"));
        QVERIFY(!pTail->GetPackKeys("1D").contains("Tolerance"));
        QCOMPARE(pTail->GetString("1D.ChimeraTolerance", ""), QString(" 0.001"));

        // Bodies.
        QCOMPARE(AnalyzeNames(q, 1), (QStringList{"fuse@main", "fuse@main", "pod"}));
        auto* pFuse = static_cast<CBody*>(q.GetItems(1).at(1));
        auto* pPod = static_cast<CBody*>(q.GetItems(1).at(2));
        QCOMPARE(pFuse->GetText(0), QString("fuse"));
        QCOMPARE(pFuse->GetText(1), QString("main"));
        QVERIFY(pFuse->GetBool("1D.Multiblock", false));
        QVERIFY(!pFuse->GetPackKeys("1D").contains("External")); // true is the default
        QVERIFY(!pFuse->GetBool("1D.CutZones", true));
        QVERIFY(!pPod->GetBool("1D.External", true));
        QCOMPARE(pFuse->GetChildIds(0, false), QVector<qint64>{pTail->GetId()});
        QVERIFY(q.GetItems(1).at(0)->GetChildIds(-1, false).isEmpty());

        // Formations: the named one with the body and its reference values.
        QCOMPARE(AnalyzeNames(q, 4), (QStringList{"wing_group", "Default Formation"}));
        CItem* pGroup = q.GetItems(4).at(0);
        QCOMPARE(pGroup->GetChildIds(1, false), QVector<qint64>{pFuse->GetId()});
        QCOMPARE(pGroup->GetDouble("1D.RefArea", 0), 2.5);
        QCOMPARE(pGroup->GetDVector3D("1D.RefLength", s_dUnset), DVector3D(1, 2, 3));
        QCOMPARE(pGroup->GetDVector3D("1D.RefPoint", s_dUnset), s_dUnset);

        // Envelopes of the tail: the one beyond the zone is left out with its
        // subjects; subjects are new items only.
        const QVector<qint64> qEnvelopes = pTail->GetEnvelopeIds();
        QCOMPARE(qEnvelopes.size(), 2);
        QCOMPARE(pTail->GetEnvelopeIJKMax(qEnvelopes.at(0)), IVector3D(30, 40, 50));
        QCOMPARE(pTail->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(qEnvelopes.at(0))),
                 QVector<qint64>{pFuse->GetId()});
        QCOMPARE(pTail->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(qEnvelopes.at(1))),
                 QVector<qint64>{pTail->GetId()});
        // Converted along I by the completion: 2..4 of 30 becomes 27..29.
        QCOMPARE(pTail->GetGridConvert(), IVector3D(1, 0, 0));
        QCOMPARE(pTail->GetEnvelopeIJKMin(qEnvelopes.at(1)), IVector3D(27, 2, 2));

        // Overlaps: two forcings, the seek report has no removing side.
        const QVector<CItem*> qForcings = q.GetItems(CForcing::ItemKind);
        QCOMPARE(qForcings.size(), 2);
        auto* pOverlap = static_cast<CForcing*>(qForcings.at(0));
        QCOMPARE(pOverlap->GetInt("OverlapMethod", 2), qint64(1));
        QCOMPARE(pOverlap->GetZoneId(0), pTail->GetId());
        QCOMPARE(pOverlap->GetZoneFace(0), qint64(4));
        QCOMPARE(pOverlap->GetZoneFace(1), qint64(5));
        auto* pProject = static_cast<CForcing*>(qForcings.at(1));
        QVERIFY(!pProject->GetPackKeys("").contains("OverlapMethod"));
        QCOMPARE(pProject->GetZoneFace(1), qint64(3));
        QCOMPARE(pProject->GetDouble("Lmax", 0), 0.5);
        QCOMPARE(pProject->GetLogi(), qint64(12));

        // Vertices: tip under the body, loose without parent, broken absent.
        QCOMPARE(AnalyzeNames(q, 8), (QStringList{"tip", "loose"}));
        CItem* pTip = q.GetItems(8).at(0);
        QCOMPARE(pTip->GetDVector3D("1D.XYZ", DVector3D()), DVector3D(0.5, 0, 1));
        QCOMPARE(pTip->GetParentId(), pFuse->GetId());
        QCOMPARE(q.GetItems(8).at(1)->GetParentId(), qint64(-1));

        // Phantoms.
        QCOMPARE(AnalyzeNames(q, 3), (QStringList{"box1", "cyl1", "fan2"}));
        auto* pBox = static_cast<CRegionPhantom*>(q.GetItems(3).at(0));
        QCOMPARE(pBox->GetDVector3D("Start", DVector3D()), DVector3D(1, 999999, 999999));
        QCOMPARE(pBox->GetDVector3D("End", DVector3D()), DVector3D(5, 999999, 2));
        QVERIFY(pBox->GetBool("External", false));
        QCOMPARE(GetPhantomSubjects(pBox, 0), QVector<qint64>{pTail->GetId()});
        QVERIFY(GetPhantomSubjects(pBox, 1).isEmpty());
        QCOMPARE(pBox->GetParentId(), pFuse->GetId());
        auto* pCylinder = static_cast<CCylinderPhantom*>(q.GetItems(3).at(1));
        QVERIFY(!pCylinder->GetPackKeys("").contains("External"));
        QVERIFY(pCylinder->GetBool("IsShape", false));
        QCOMPARE(pCylinder->GetDVector3D("P0", DVector3D()), DVector3D(0.5, 0, 1));
        QCOMPARE(GetPhantomSubjects(pCylinder, 1), QVector<qint64>{pTail->GetId()});
        QVERIFY(GetPhantomSubjects(pCylinder, 0).isEmpty());
        QCOMPARE(GetPhantomParameter(pCylinder, "Vx"), 10.0);
        QCOMPARE(GetPhantomParameter(pCylinder, "Temperature"), 300.0);
        QCOMPARE(GetPhantomParameter(pCylinder, "Pressure"), 999999.0);
        QCOMPARE(GetPhantomParameter(pCylinder, "Vy"), 999999.0);
        auto* pFan = static_cast<CFanPhantom*>(q.GetItems(3).at(2));
        QCOMPARE(pFan->GetSpan(), 0.5);
        QCOMPARE(pFan->GetParentId(), qint64(-1));

        // Transformations (read from the log's lines, which the import let go
        // of): offset then scale gives S T; the rotation rows.
        DMatrix4x4 dST;
        dST.m[0][0] = 2;
        dST.m[1][1] = 3;
        dST.m[2][2] = 4;
        dST.m[0][3] = 2;
        QCOMPARE(qOpened.ReadGlobalLogTransformation("zone", "tail@right").m_dMatrix, dST);
        DMatrix4x4 dRotation;
        dRotation.m[0][0] = 0;
        dRotation.m[0][1] = -1;
        dRotation.m[1][0] = 1;
        dRotation.m[1][1] = 0;
        QCOMPARE(qOpened.ReadGlobalLogTransformation("zone", "wing @ left").m_dMatrix, dRotation);
        QVERIFY(qOpened.ReadGlobalLogTransformation("zone", "tail").m_bIdentity);

        // Settings: thread load and reference values.
        const CSolver& qSolver = q.GetSolver();
        QCOMPARE(qSolver.GetInt("Exec.ThreadLimit", 0), qint64(8));
        QCOMPARE(qSolver.GetDouble("Reference.ReynoldsLength", 0), 1.5);
        QCOMPARE(qSolver.GetDouble("Reference.RefArea", 0), 2.5);
        QCOMPARE(qSolver.GetDVector3D("Reference.DynamicPressureVelocity", s_dUnset), DVector3D(10, 0, 0));
        QCOMPARE(qSolver.GetDVector3D("Reference.RefPoint", s_dUnset), s_dUnset);
        QCOMPARE(qSolver.GetDouble("Reference.ForceSummationPressure", 1), 1.0);
    }

    // A zone whose grid no longer matches is marked, and the issues dialog
    // is asked once, without the offer to keep items without display.
    void gridMismatch()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const QString sFolder = Path("mismatch");
        QVERIFY(WriteCase(sFolder, CaseLog(), IVector3D(30, 40, 49)));
        bool bResult = false;
        CKovraSimulation* p = ImportCase(sFolder, &bResult);
        QVERIFY(bResult);
        QCOMPARE(p->GetItems(0).at(1)->GetGridIssue(), qint64(-1));
        QCOMPARE(p->GetItems(0).at(2)->GetGridIssue(), qint64(1));
        QCOMPARE(qIssues.m_qLog, QStringList{QString("simulation %1").arg(p->GetId())});
    }

    // Each condition that names a zone of logical interpolation takes the id
    // of the zone of that name in this reading: a later zone, an earlier
    // one, itself; a name of no zone, or only of a zone from before, sets
    // nothing.
    void logicalInterpolationZonesByName()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        constexpr int Zones = 300;
        const auto fnNamed = [](int z) {
            if (z == 7)
                return QByteArray("missing");
            if (z == 8)
                return QByteArray("tail@right");
            if (z == 9)
                return QByteArray("z9");
            return "z" + QByteArray::number(z % 2 ? (z + 1) % Zones : (z + Zones - 1) % Zones);
        };
        QByteArray qLog = "##### Execution #####\n# Execution H-hour: only\n"
                          "###### boundary conditions and grid topology ######\n";
        for (int z = 0; z < Zones; ++z)
            qLog += "# zone z" + QByteArray::number(z) + "\n# zone size: 5 x 5 x 5\n"
                    "# Jmax; i=1,5; k=1,5; extrap, auto.logical.interpolation.from.zone=" + fnNamed(z) + "\n";
        qLog += "#############\n";
        const QString sFolder = Path("logi");
        QVERIFY(WriteCase(sFolder, qLog));
        bool bResult = false;
        CKovraSimulation* p = ImportCase(sFolder, &bResult);
        QVERIFY(bResult);
        QHash<QString, qint64> qIds;
        for (const CItem* pItem : p->GetItems(0))
            if (pItem->GetId() > p->GetItemIdOffset())
                qIds.insert(static_cast<const CKovraItem*>(pItem)->GetAnalyzeName(), pItem->GetId());
        QCOMPARE(qIds.size(), Zones);
        for (int z = 0; z < Zones; ++z) {
            const auto* pZone = static_cast<const CZone*>(p->FindItem(qIds.value("z" + QString::number(z)), -1));
            QVERIFY(pZone);
            const QString sNamed = QString::fromLatin1(fnNamed(z));
            const double dExpected = qIds.contains(sNamed) ? double(qIds.value(sNamed)) : 999999.0;
            QVERIFY2(pZone->GetBCParameter(1, "LogiInterpZone") == dExpected, qPrintable(QString::number(z)));
        }
    }

    // The conversion of a zone's reversed index directions reaches the
    // forcings that name it, on either side, once for a forcing that names
    // it on both, and no other.
    // The formations of a long transformation block are read with the
    // window's events between their lines: the import's progress is asked
    // while the block is only part read (its formations made so far).
    void formationsBlockAnswersWhileRead()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        QByteArray qLog = "##### Execution #####\n# Execution H-hour: only\n"
                          "###### boundary conditions and grid topology ######\n"
                          "# zone a\n# zone size: 5 x 6 x 7\n#############\n"
                          "###################################\n# Transformations for :  \n";
        for (int f = 1; f <= 3; ++f) {
            qLog += "# Transformations for formation: f" + QByteArray::number(f) + " \n";
            for (int i = 0; i < 2000; ++i)
                qLog += "# t\n";
        }
        qLog += "###################################\n";
        const QString sFolder = Path("formations");
        QVERIFY(WriteCase(sFolder, qLog));
        CKovraSimulation* p = NewSimulation();
        QSet<int> qFormationsSeen;
        p->SetImportProgress([p, &qFormationsSeen](qint64, qint64) {
            qFormationsSeen.insert(p->GetItems(CFormation::ItemKind).size());
            return true;
        });
        const bool bResult = p->ImportGlobalLog(sFolder + "/global.log");
        p->SetImportProgress({});
        QVERIFY(bResult);
        QCOMPARE(p->GetItems(CFormation::ItemKind).size(), 3);
        QVERIFY2(qFormationsSeen.contains(1) && qFormationsSeen.contains(2),
                 qPrintable(QString::number(qFormationsSeen.size())));
    }

    void forcingsFollowTheirZonesConversions()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const QByteArray qLog = "##### Execution #####\n# Execution H-hour: only\n"
                                "###### boundary conditions and grid topology ######\n"
                                "# zone a\n# zone size: 5 x 6 x 7\n# zone b\n# zone size: 4 x 6 x 8\n"
                                "# zone c\n# zone size: 3 x 3 x 3\n#############\n"
                                "## Overlaps\n"
                                "# Overlap Algorithm: force.overlap\n"
                                "# Keeping: imin; j=2,3; k=1,4; a\n# Removing : jmin; i=1,4; k=2,2; b\n"
                                "# Overlap Algorithm: force.overlap\n"
                                "# Keeping: kmin; i=1,2; j=3,6; a\n# Removing : kmax; i=1,3; j=1,1; a\n"
                                "# Overlap Algorithm: force.overlap\n"
                                "# Keeping: imin; j=1,2; k=1,1; c\n# Removing : kmax; i=1,1; j=1,2; b\n"
                                "#############\n"
                                "###################################\n# Transformations for :  \n"
                                "# Transformations for zone: a \n#    convert I\n"
                                "# Transformations for zone: b \n#    convert J\n"
                                "###################################\n";
        const QString sFolder = Path("forcings");
        QVERIFY(WriteCase(sFolder, qLog));
        bool bResult = false;
        CKovraSimulation* p = ImportCase(sFolder, &bResult);
        QVERIFY(bResult);
        const CKovraSimulation& q = *p;
        auto* pA = static_cast<CZone*>(ByName(q, 0, "a"));
        auto* pB = static_cast<CZone*>(ByName(q, 0, "b"));
        auto* pC = static_cast<CZone*>(ByName(q, 0, "c"));
        QVERIFY(pA && pB && pC);
        QCOMPARE(pA->GetGridConvert(), IVector3D(1, 0, 0));
        QCOMPARE(pB->GetGridConvert(), IVector3D(0, 1, 0));
        const QVector<CItem*> qForcings = q.GetItems(CForcing::ItemKind);
        QCOMPARE(qForcings.size(), 3);
        struct SSide
        {
            const CZone* pZone;
            qint64 nFace;
            IVector3D nMin;
            IVector3D nMax;
        };
        const SSide aExpected[3][2] = {
            // Faces on the reversed direction turn round; their ranges stay.
            {{pA, 1, IVector3D(1, 2, 1), IVector3D(1, 3, 4)}, {pB, 3, IVector3D(1, 1, 2), IVector3D(4, 1, 2)}},
            // Both sides on a: each reversed along I once.
            {{pA, 4, IVector3D(4, 3, 1), IVector3D(5, 6, 1)}, {pA, 5, IVector3D(3, 1, 7), IVector3D(5, 1, 7)}},
            // c is not converted; b's side is reversed along J.
            {{pC, 0, IVector3D(1, 1, 1), IVector3D(1, 2, 1)}, {pB, 5, IVector3D(1, 5, 8), IVector3D(1, 6, 8)}}};
        for (int f = 0; f < 3; ++f)
            for (int s = 0; s < 2; ++s) {
                const auto* pForcing = static_cast<const CForcing*>(qForcings.at(f));
                const SSide& e = aExpected[f][s];
                const QString sWhere = QString("forcing %1 side %2").arg(f).arg(s);
                QVERIFY2(pForcing->GetZoneId(s) == e.pZone->GetId(), qPrintable(sWhere));
                QVERIFY2(pForcing->GetZoneFace(s) == e.nFace, qPrintable(sWhere));
                QVERIFY2(pForcing->GetZoneIJKMin(s) == e.nMin, qPrintable(sWhere));
                QVERIFY2(pForcing->GetZoneIJKMax(s) == e.nMax, qPrintable(sWhere));
            }
    }

    void analysis()
    {
        CScriptedPrompt qPrompt;
        const QString sFolder = Path("analysis");
        QVERIFY(WriteCase(sFolder, CaseLog()));
        CKovraSimulation* p = NewSimulation();
        p->SetMode(2);
        p->CreateItem(0, -1, false, -1, -1, 0);
        p->SetString("Directory", sFolder, QString());
        QVERIFY(p->AnalyzeSolution(true));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        // Emptied first; the "~" zone is made, without a grid.
        QCOMPARE(AnalyzeNames(*p, 0), (QStringList{"wing @ left", "tail@right", "hole~cut"}));
        CItem* pHole = p->GetItems(0).at(2);
        QCOMPARE(pHole->GetString("Grid.AbsoluteFileName", "none"), QString("none"));
        QCOMPARE(pHole->GetGridIssue(), qint64(0));
        QCOMPARE(static_cast<CZone*>(pHole)->GetBCIds().size(), 1);
        // The conversion is stored and applied to the grid, not to the ranges.
        auto* pTail = static_cast<CZone*>(p->GetItems(0).at(1));
        QCOMPARE(pTail->GetGridConvert(), IVector3D(1, 0, 0));
        QCOMPARE(pTail->GetEnvelopeIJKMin(pTail->GetEnvelopeIds().at(1)), IVector3D(2, 2, 2));

        p->SetString("Directory", Path("nowhere"), QString());
        QVERIFY(!p->AnalyzeSolution(true));
        QCOMPARE(qPrompt.m_qMessages.last(), "C:Analyze Error:Failed to analyze simulation. File " +
                                                 Path("nowhere") + "/global.log not found");
        // Asked not to report, the analysis fails without a box.
        const int nMessages = qPrompt.m_qMessages.size();
        QVERIFY(!p->AnalyzeSolution(false));
        QCOMPARE(qPrompt.m_qMessages.size(), nMessages);
    }

    void bcLines_data()
    {
        QTest::addColumn<QString>("sLine");
        QTest::addColumn<int>("nResult");
        QTest::addColumn<QString>("sExpected"); // face type subtype lower upper
        QTest::newRow("lower-case face") << "# imin; j=1,33; k=1,65; noslip" << 1 << "0 0 1 1,1,1 17,33,65";
        QTest::newRow("keyword case") << "# Imin; j=1,33; k=1,65; Noslip" << 0 << "";
        QTest::newRow("reversed range") << "# Imin; j=5,3; k=1,65; noslip" << -1 << "";
        QTest::newRow("own axis") << "# Imin; i=1,3; k=1,65; noslip" << -1 << "";
        QTest::newRow("huge bound") << "# Imin; j=1,99999999999999999999; noslip" << -1 << "";
        QTest::newRow("two commas") << "# Imin; j=1,2,3; noslip" << -1 << "";
        QTest::newRow("huge but valid") << "# Imin; j=-9000000000000,9000000000000; noslip" << 1
                                        << "0 0 1 1,1,1 17,33,65";
        QTest::newRow("periodic on Imin") << "# Imin; j=1,33; periodic" << 1 << "0 4 -1 1,1,1 17,33,65";
        QTest::newRow("two fields") << "# Imin; noslip" << 0 << "";
        QTest::newRow("no face") << "# zone size: 1 x 2 x 3" << 0 << "";
    }
    void bcLines()
    {
        QFETCH(QString, sLine);
        QFETCH(int, nResult);
        QFETCH(QString, sExpected);
        SBCLine sBC;
        QCOMPARE(int(ParseBCLine(sLine, IVector3D(17, 33, 65), sBC)), nResult);
        if (nResult == 1)
            QCOMPARE(QString("%1 %2 %3 %4 %5")
                         .arg(sBC.nFace)
                         .arg(sBC.nFamily)
                         .arg(sBC.nSubType)
                         .arg(QString("%1,%2,%3").arg(sBC.nLower.i).arg(sBC.nLower.j).arg(sBC.nLower.k))
                         .arg(QString("%1,%2,%3").arg(sBC.nUpper.i).arg(sBC.nUpper.j).arg(sBC.nUpper.k)),
                     sExpected);
    }

    void bcParameters()
    {
        SBCLine sBC;
        QCOMPARE(ParseBCLine("# Imin; j=1,33; inlet, T=, p= nan, u= inf,v= 3, w= 2%", IVector3D(17, 33, 65), sBC),
                 BCLineRead);
        // No value, NaN, infinity and a keyword without its blank: nothing;
        // the condition stays.
        QCOMPARE(sBC.qParameters.size(), 1);
        QCOMPARE(sBC.qParameters.first().first, QString("Vz"));
        QCOMPARE(sBC.qParameters.first().second, 2.0);
    }

    void transformationBlocks_data()
    {
        QTest::addColumn<QStringList>("qBlock");
        QTest::addColumn<QString>("sMatrix");
        const QString sIdentity = DMatrix4x4().ToString();
        DMatrix4x4 dTS;
        dTS.m[0][0] = dTS.m[1][1] = dTS.m[2][2] = 2;
        dTS.m[0][3] = 1;
        QTest::newRow("scale then offset gives T S") << QStringList{"# scale (2, 2, 2)", "# offset (1, 0, 0)"}
                                                     << dTS.ToString();
        QTest::newRow("two numbers") << QStringList{"# offset (1, 2)"} << sIdentity;
        QTest::newRow("second bracket stops scale") << QStringList{"# offset (1, 2, 3) scale ((2, 2, 2)"}
                                                    << sIdentity;
        QTest::newRow("identity rows")
            << QStringList{"# rotate (1 0 0)", "#", "#", "# (0 1 0)", "#", "#", "# (0 0 1)"} << sIdentity;
        QTest::newRow("blank after bracket")
            << QStringList{"# rotate ( 0 -1 0)", "#", "#", "# (1 0 0)", "#", "#", "# (0 0 1)"} << sIdentity;
        QTest::newRow("too close to the end")
            << QStringList{"# rotate (0 -1 0)", "#", "#", "# (1 0 0)", "#", "#"} << sIdentity;
    }
    void transformationBlocks()
    {
        QFETCH(QStringList, qBlock);
        QFETCH(QString, sMatrix);
        QCOMPARE(ReadTransformationBlock(qBlock).m_dMatrix.ToString(), sMatrix);
        QCOMPARE(ReadConvertFlags({"# convert I convert J", "# convert K"}), IVector3D(1, 0, 1));
    }

    // The log cut after every line and inside every line, as a solver still
    // writing leaves it: the cut line is left out and nothing else changes.
    void logBeingWritten()
    {
        const QByteArray qLog = CaseLog();
        const QString sFolder = Path("cut");
        QVERIFY(WriteCase(sFolder, qLog));
        QByteArray qLastSummary;
        QStringList qLastMessages;
        for (int nLength = 0; nLength <= qLog.size(); ++nLength) {
            const bool bComplete = nLength == 0 || qLog.at(nLength - 1) == '\n';
            const bool bCut = !bComplete && (nLength % 17 == 0 || nLength == qLog.size() || qLog.at(nLength) == '\n');
            if (!bComplete && !bCut)
                continue;
            QVERIFY(WriteFile(sFolder + "/global.log", qLog.left(nLength)));
            CScriptedPrompt qPrompt;
            CKovraSimulation* p = ImportCase(sFolder);
            const QByteArray qSummary = Summary(*p);
            if (bComplete) {
                qLastSummary = qSummary;
                qLastMessages = qPrompt.m_qMessages;
            } else {
                // A cut line gives what the complete lines before it give.
                QVERIFY2(qSummary == qLastSummary, qLog.left(nLength).right(40).constData());
                QCOMPARE(qPrompt.m_qMessages, qLastMessages);
            }
            CSimulationManager::Instance()->DiscardSimulation(m_qSimulations.takeLast());
        }
    }

    // Each zone keeps the grid file and block its own lines name, and the
    // size text of its own dimensions, where zones of one file and of one
    // size come together, apart, and back again.
    void zonesKeepTheirGridFilesAndSizes()
    {
        CScriptedPrompt qPrompt;
        const QString sFolder = Path("files");
        const QByteArray qLog = "##### Execution #####\n# Execution H-hour: last\n"
                                "###### boundary conditions and grid topology ######\n"
                                "# zone a\n# zone size: 17 x 33 x 65\n# grid file: grid.x:1\n"
                                "# zone b\n# zone size: 30 x 40 x 50\n# grid file: grid.x:2\n"
                                "# zone c\n# zone size: 17 x 33 x 65\n# grid file: sub/other.x:1\n"
                                "# zone d\n# zone size: 5 x 5 x 5\n# grid file:  grid.x :3\n"
                                "# zone e\n# zone size: 5 x 5 x 5\n# grid file: sub/other.x:2\n"
                                "#############\n";
        QVERIFY(WriteCase(sFolder, qLog));
        bool bImported = false;
        CKovraSimulation* p = ImportCase(sFolder, &bImported);
        QVERIFY(bImported);
        const QString sGrid = QFileInfo(sFolder + "/grid.x").absoluteFilePath();
        const QString sOther = QFileInfo(sFolder + "/sub/other.x").absoluteFilePath();
        const struct
        {
            const char* szName;
            QString sFile;
            qint64 nIndex;
            const char* szSize;
        } qExpected[] = {{"a", sGrid, 0, "(17 x 33 x 65)"},
                         {"b", sGrid, 1, "(30 x 40 x 50)"},
                         {"c", sOther, 0, "(17 x 33 x 65)"},
                         {"d", sGrid, 2, "(5 x 5 x 5)"},
                         {"e", sOther, 1, "(5 x 5 x 5)"}};
        for (const auto& e : qExpected) {
            const CKovraItem* pZone = ByName(*p, 0, e.szName);
            QVERIFY2(pZone, e.szName);
            QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), e.sFile);
            QCOMPARE(pZone->GetInt("Grid.FileIndex", -1), e.nIndex);
            QCOMPARE(pZone->GetDescription(), QString(e.szSize));
        }
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("qLog");
        QTest::addColumn<bool>("bResult");
        QTest::addColumn<QString>("sMessage");
        const QString sNoBC = "C:Analyze Error:The global.log file found inside the solution directory is not valid "
                              "since it does not contain any information regarding the boundary conditions";
        QTest::newRow("empty") << QByteArray() << false << QString();
        QByteArray qGarbage("#\n");
        for (int i = 0; i < 4096; ++i)
            qGarbage += char((i * 7919) % 256);
        QTest::newRow("binary") << qGarbage << false << sNoBC;
        QTest::newRow("only hashes") << QByteArray("#\n##\n#\n") << false << sNoBC;
        QTest::newRow("huge range") << QByteArray("## boundary conditions and grid topology\n# zone a\n"
                                                  "# zone size: 17 x 33 x 65\n# Imin; j=1,1e99; noslip\n")
                                    << false << "C:Analyze Error:Failed to extract boundary condition data";
        QTest::newRow("huge counts and NaN")
            << QByteArray("## boundary conditions and grid topology\n# zone a\n"
                          "# zone size: 99999999999999999999 x nan x inf\n# grid file: grid.x:99999999999999999999\n"
                          "# Imin; j=1,3; noslip, T= nan\n#############\n### Legends\n# Envelope a : [1,1,1 - 1,1,1]\n")
            << true << QString();
    }
    void badInput()
    {
        QFETCH(QByteArray, qLog);
        QFETCH(bool, bResult);
        QFETCH(QString, sMessage);
        CScriptedPrompt qPrompt;
        const QString sFolder = Path("bad");
        QVERIFY(WriteCase(sFolder, qLog));
        bool bImported = !bResult;
        CKovraSimulation* p = ImportCase(sFolder, &bImported);
        QCOMPARE(bImported, bResult);
        QCOMPARE(qPrompt.m_qMessages.join('|'), sMessage);
        if (bResult) {
            auto* pZone = static_cast<CZone*>(ByName(*p, 0, "a"));
            QCOMPARE(pZone->GetDimensions(), IVector3D(0, 0, 0));
            QCOMPARE(pZone->GetInt("Grid.FileIndex", -1), qint64(-1));
            // The range is clamped into the zone; the NaN is not stored.
            QCOMPARE(pZone->GetBCIds().size(), 1);
            QCOMPARE(pZone->GetBCParameter(1, "Temperature"), 999999.0);
            QVERIFY(pZone->GetEnvelopeIds().isEmpty());
        }
    }

    // A line of 1 GB without a line feed neither stops the reading nor is
    // held in memory.
    void hugeLine()
    {
        const QString sPath = Path("huge.log");
        {
            QFile qFile(sPath);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write("# Execution H-hour: 1\n# kept\n#");
            QVERIFY(qFile.resize(qint64(1) << 30)); // sparse
        }
        CKovraSimulation q;
        QString s = sPath;
        QVERIFY(q.OpenGlobalLog(s));
        QCOMPARE(q.GetGlobalLogLines(), (QStringList{"# Execution H-hour: 1", "# kept"}));
        QFile::remove(sPath);
    }

    void importCommand()
    {
        CScriptedPrompt qPrompt;
        CImportingKovraModule qModule;
        CKovraSimulation* p = NewSimulation();
        qModule.m_nActive = m_qSimulations.last();
        // A zone shown in the view, as the simulation's own reading leaves
        // it: the state compared below holds the view's display too.
        p->CreateItem(0, -1, true, -1, -1, 0);
        const QByteArray qBefore = p->SaveState();

        // A reader that fails: the simulation is as it was.
        const QString sFolder = Path("command");
        QByteArray qLog = CaseLog();
        qLog.replace("# Kmax; i=1,30; j=1,40; outlet", "# Kmax; i=30,1; j=1,40; outlet");
        QVERIFY(WriteCase(sFolder, qLog));
        qPrompt.m_qFiles << sFolder + "/global.log";
        qModule.SlotImportGlobalLog();
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Analyze Error:Failed to extract boundary condition data"));
        QCOMPARE(p->GetItemCount(), 1);
        QVERIFY(p->IsStateEqual(qBefore));
        QCOMPARE(p->GetItemIdOffset(), qint64(0));
        QVERIFY(!p->IsMergeOnLoad());

        // The complete log: imported, the mark cleared.
        QVERIFY(WriteCase(sFolder, CaseLog()));
        qPrompt.m_qFiles << sFolder + "/global.log";
        qModule.SlotImportGlobalLog();
        QCOMPARE(AnalyzeNames(*p, 0).mid(1), (QStringList{"wing @ left", "tail@right"}));
        QCOMPARE(p->GetItemIdOffset(), qint64(0));
        // One undo step, from the case the log went into.
        QCOMPARE(p->GetUndoCount(), 1);
        QVERIFY(p->Undo());
        QVERIFY(p->IsStateEqual(qBefore));
        QVERIFY(p->Redo());
        QCOMPARE(AnalyzeNames(*p, 0).mid(1), (QStringList{"wing @ left", "tail@right"}));

        // A file that cannot be opened.
        qPrompt.m_qFiles << Path("missing.log");
        qModule.SlotImportGlobalLog();
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Import Global Log:Failed to open the selected file"));

        // A file without an execution: the simulation as it was, and why.
        const QString sBanner = Path("banner.log");
        {
            QFile qFile(sBanner);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write("plain text\n##### Execution #####\n# never kept\n");
        }
        const QVector<qint64> qItems = p->GetItemIds(-1);
        const int nUndos = p->GetUndoCount();
        const int nMessages = qPrompt.m_qMessages.size();
        qPrompt.m_qFiles << sBanner;
        qModule.SlotImportGlobalLog();
        QCOMPARE(qPrompt.m_qMessages.mid(nMessages).filter("C:"),
                 QStringList{"C:Import Global Log:The file " + sBanner + " holds no execution section of a global log "
                             "(a line \"# Execution H-hour:\" followed by comment lines); nothing was imported."});
        QCOMPARE(p->GetItemIds(-1), qItems);
        QCOMPARE(p->GetUndoCount(), nUndos);
    }
};

QTEST_MAIN(TestGlobalLog)
#include "tst_globallog.moc"
