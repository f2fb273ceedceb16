// The settings side of a Kovra simulation: run, solver and per-zone keys
// whose defaults are never stored, the identity bytes (decoded by Python's
// struct module) and their matching, the close warning, icon and highlight
// rule, and the small search and geometry helpers the readers share.
#include "core/geometry.h"
#include "core/preferences.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"

#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Whether a key holds a value of any of the types used here.
bool Stored(const CDataPack& q, const QString& sKey)
{
    // Each numeric, text and vector getter is asked with a fallback unlikely to be a real value,
    // so an answer other than the fallback proves a stored key. A bool has no spare value, so it
    // is asked twice: an absent key echoes false and then true, which differ, while a stored bool
    // gives the same answer both times. A test value equal to a fallback, such as the integer
    // -12345, would look absent.
    return q.GetString(sKey, "<none>") != "<none>" || q.GetDouble(sKey, -1.25) != -1.25 ||
           q.GetInt(sKey, -12345) != -12345 || q.GetBool(sKey, false) == q.GetBool(sKey, true) ||
           q.GetIVector3D(sKey, IVector3D(-7, 0, 0)) != IVector3D(-7, 0, 0);
}

// A Kovra simulation whose solver may be said to run.
class CRunningKovraSimulation : public CKovraSimulation
{
public:
    // Answers from a plain member, so the close warning can be tested in its running state without
    // starting a solver.
    bool IsRunning() const override { return m_bRunning; }
    bool m_bRunning = false;
};

// One key with a setter, a value other than the default and the default.
struct SDefaultCase
{
    // The full key path. Its first part also decides which pack the key is looked up in.
    const char* szKey;
    // One signature serves integer and real keys: the lambdas for integer keys cast the double to
    // qint64, which is exact for the small whole numbers in the table.
    std::function<void(double)> fnSet;
    std::function<double()> fnGet;
    // Must differ from dDefault and from the fallbacks used by Stored, or the check that the key
    // is present would fail.
    double dValue;
    double dDefault;
};

// Reads the key straight from the pack under "1D" with a default chosen by the caller. Once the
// key is removed, the answer is therefore the nDefault passed in, not a default kept by the zone.
double ZoneInt(const CZone& q, const char* szName, qint64 nDefault)
{
    return double(GetPackGroupInt64(q, "1D", szName, nDefault));
}

// Half the length of the cross product of two edges. The result is never negative whatever the
// winding, so overlapping triangles add to a sum instead of cancelling out.
double TriangleArea(const DVector3D& a, const DVector3D& b, const DVector3D& c)
{
    return 0.5 * (b - a).Cross(c - a).Length();
}

} // namespace

// QtTest runs the private slots as tests in the order of declaration. A slot whose name ends in
// _data is not a test itself: it supplies the rows for the slot without that ending.
class TestKovraSimulationSettings : public QObject
{
    Q_OBJECT

private slots:
    // Every setter stores a value other than its default and removes the key
    // for the default; the getter then answers the default.
    void defaultsAreNeverStored()
    {
        CKovraSimulation qSimulation;
        // A reference into qSimulation, not a copy, so the lambdas below change the solver that
        // belongs to this simulation.
        CSolver& s = qSimulation.GetSolver();
        CZone qZone;
        CKovraSimulation* p = &qSimulation;
        // The default shared by the real-valued keys of the table. The getters that read a zone's
        // real "1D" keys repeat the number as a literal because their lambdas capture the zone
        // alone.
        const double u = 999999.0;
        // Each row holds the key, its setter, its getter, a value to store and the default.
        // Numerical.SubIterAmount is read with ReadInt and no default in the call, so the 1
        // expected after removal has to come from the solver.
        const std::vector<SDefaultCase> qCases{
            {"Run.CropMethod", [p](double d) { p->SetRunCropMethod(qint64(d)); },
             [p] { return double(p->GetRunCropMethod()); }, 1, 0},
            {"Run.CropMaximumPoints", [p](double d) { p->SetRunCropMaximumPoints(qint64(d)); },
             [p] { return double(p->GetRunCropMaximumPoints()); }, 5000, 0},
            {"Run.BoardCount", [p](double d) { p->SetRunBoardCount(qint64(d)); },
             [p] { return double(p->GetRunBoardCount()); }, 4, 1},
            {"Run.CorePerBoardCount", [p](double d) { p->SetRunCorePerBoardCount(qint64(d)); },
             [p] { return double(p->GetRunCorePerBoardCount()); }, 8, 1},
            {"Numerical.SpatialOrderEpsilon", [&s](double d) { s.SetNumericalSpatialOrderEpsilon(d); },
             [&s] { return s.GetNumericalSpatialOrderEpsilon(); }, 0.5, u},
            {"Numerical.SubIterAmount", [&s](double d) { s.SetNumericalSubIterAmount(qint64(d)); },
             [&s] { return double(s.ReadInt("Numerical.SubIterAmount")); }, 3, 1},
            {"Numerical.HybridSigma0", [&s](double d) { s.SetNumericalHybridSigma0(d); },
             [&s] { return s.GetNumericalHybridSigma0(); }, 0.2, u},
            {"Turb.FkMethod", [&s](double d) { s.SetTurbFkMethod(qint64(d)); },
             [&s] { return double(s.GetTurbFkMethod()); }, 2, 1},
            {"Turb.FkValue", [&s](double d) { s.SetTurbFkValue(d); }, [&s] { return s.GetTurbFkValue(); }, 0.4, u},
            {"Turb.SGSLength", [&s](double d) { s.SetTurbSGSLength(qint64(d)); },
             [&s] { return double(s.GetTurbSGSLength()); }, 3, 1},
            {"Turb.GISShield", [&s](double d) { s.SetTurbGISShield(qint64(d)); },
             [&s] { return double(s.GetTurbGISShield()); }, 2, 0},
            {"Turb.GISWallDistanceValue", [&s](double d) { s.SetTurbGISWallDistanceValue(d); },
             [&s] { return s.GetTurbGISWallDistanceValue(); }, 1.5, u},
            {"1D.BCDetect", [&qZone](double d) { qZone.Set1DBCDetect(qint64(d)); },
             [&qZone] { return double(qZone.Get1DBCDetect()); }, 1, 0},
            {"1D.SpatialOrder", [&qZone](double d) { qZone.Set1DSpatialOrder(qint64(d)); },
             [&qZone] { return ZoneInt(qZone, "SpatialOrder", 3); }, 2, 3},
            {"1D.SpatialOrderSubType", [&qZone](double d) { qZone.Set1DSpatialOrderSubType(qint64(d)); },
             [&qZone] { return ZoneInt(qZone, "SpatialOrderSubType", 3); }, 1, 3},
            {"1D.SGSLength", [&qZone](double d) { qZone.Set1DSGSLength(qint64(d)); },
             [&qZone] { return ZoneInt(qZone, "SGSLength", 5); }, 1, 5},
            {"1D.GridLengthScale", [&qZone](double d) { qZone.Set1DGridLengthScale(qint64(d)); },
             [&qZone] { return ZoneInt(qZone, "GridLengthScale", 2); }, 0, 2},
            {"1D.FkMethod", [&qZone](double d) { qZone.Set1DFkMethod(qint64(d)); },
             [&qZone] { return ZoneInt(qZone, "FkMethod", 3); }, 1, 3},
            {"1D.HybridSigma0", [&qZone](double d) { qZone.Set1DHybridSigma0(d); },
             [&qZone] { return GetPackGroupDouble(qZone, "1D", "HybridSigma0", 999999.0); }, 0.7, u},
            {"1D.GISShield", [&qZone](double d) { qZone.Set1DGISShield(qint64(d)); },
             [&qZone] { return ZoneInt(qZone, "GISShield", 4); }, 0, 4},
            {"1D.GISWallDistanceValue", [&qZone](double d) { qZone.Set1DGISWallDistanceValue(d); },
             [&qZone] { return GetPackGroupDouble(qZone, "1D", "GISWallDistanceValue", 999999.0); }, 2.5, u},
            {"BC.3.Parameter.Vx", [&qZone](double d) { qZone.SetBCParameter(3, "Vx", d); },
             [&qZone] { return qZone.GetBCParameter(3, "Vx"); }, 12.5, u},
        };
        // The order matters: the other value goes in first, so that setting the default has a key
        // to remove. On a fresh pack a setter that did nothing would pass the second half.
        for (const SDefaultCase& c : qCases) {
            // The prefix picks the pack: "Turb.FkValue" is looked up in the solver,
            // "BC.3.Parameter.Vx" in the zone and "Run.BoardCount" in the simulation. A row with a
            // new prefix falls through to the simulation unless it is added here.
            const bool bSolver = QString(c.szKey).startsWith("Numerical") || QString(c.szKey).startsWith("Turb");
            const bool bZone = QString(c.szKey).startsWith("1D") || QString(c.szKey).startsWith("BC");
            // The casts give the branches one common type, so the reference binds to the live pack
            // that the setters change.
            const CDataPack& qPack = bSolver ? static_cast<const CDataPack&>(s)
                                             : bZone ? static_cast<const CDataPack&>(qZone) : qSimulation;
            c.fnSet(c.dValue);
            QVERIFY2(Stored(qPack, c.szKey), c.szKey);
            // Exact comparison is meant here: the number is stored and read back with no
            // arithmetic in between.
            QVERIFY2(c.fnGet() == c.dValue, c.szKey);
            c.fnSet(c.dDefault);
            QVERIFY2(!Stored(qPack, c.szKey), c.szKey);
            QVERIFY2(c.fnGet() == c.dDefault, c.szKey);
        }

        // The wall-distance shield of a zone defaults to true, the solver's to false.
        qZone.Set1DGISWallDistanceShield(false);
        // The stored value is false here. Stored still sees it, because both bool queries answer
        // false.
        QVERIFY(Stored(qZone, "1D.GISWallDistanceShield"));
        QCOMPARE(qZone.GetBool("1D.GISWallDistanceShield", true), false);
        qZone.Set1DGISWallDistanceShield(true);
        QVERIFY(!Stored(qZone, "1D.GISWallDistanceShield"));
        // The opposite pair of values: for the solver true is the value that needs a key and false
        // is the one that removes it.
        s.SetTurbGISWallDistanceShield(true);
        QVERIFY(Stored(s, "Turb.GISWallDistanceShield"));
        s.SetTurbGISWallDistanceShield(false);
        QVERIFY(!Stored(s, "Turb.GISWallDistanceShield"));

        // The body id becomes part of the key path, and GetPackKeyIds gets it back from the key
        // names rather than from a stored list.
        qZone.AddExclusiveBody(7);
        QCOMPARE(qZone.GetBool("2D.ExclusiveBodies.7.Data", false), true);
        QCOMPARE(qZone.GetPackKeyIds("2D.ExclusiveBodies"), QVector<qint64>({7}));
        SetGridAbsoluteFileName(qZone, "/data/wing.xyz");
        QCOMPARE(qZone.GetString("Grid.AbsoluteFileName", QString()), QString("/data/wing.xyz"));
        // The last argument is the default: 6 differs from 0 and so is stored. Passing 0 to the
        // getter as well shows that the 6 comes from the pack.
        SetPackGroupInt64(qZone, "Layers", "Count", 6, 0);
        QCOMPARE(GetPackGroupInt64(qZone, "Layers", "Count", 0), qint64(6));

        CForcing qForcing;
        // Both sides of a new forcing start as the single point 1 1 1, with equal minimum and
        // maximum.
        for (int nSide : {0, 1}) {
            QCOMPARE(GetForcingZoneIJKMin(&qForcing, nSide), IVector3D(1, 1, 1));
            QCOMPARE(GetForcingZoneIJKMax(&qForcing, nSide), IVector3D(1, 1, 1));
        }
        // The default method is 2, so 0 is an ordinary value that needs a key. Reading it with -1
        // as fallback tells a stored 0 from an absent key.
        qForcing.SetOverlapMethod(0);
        QCOMPARE(qForcing.GetInt("OverlapMethod", -1), qint64(0));
        qForcing.SetOverlapMethod(2);
        QVERIFY(!Stored(qForcing, "OverlapMethod"));

        // An empty pack answers face 4. SetInt takes the default as its third argument, so 1 is
        // stored because it differs from 4.
        CDataPack qPreferences;
        QCOMPARE(GetDataDefaultFace(qPreferences), qint64(4));
        qPreferences.SetInt("Data.DefaultFace", 1, 4);
        QCOMPARE(GetDataDefaultFace(qPreferences), qint64(1));

        // Log positions outside the list (the solver's own tests cover the outputs).
        QCOMPARE(s.GetLogId(-1), qint64(-1));
        // The count itself is one past the last valid position, so this and -1 test both ends of
        // the list.
        QCOMPARE(s.GetLogId(s.GetLogCount()), qint64(-1));
        QCOMPARE(s.GetOutputDataId(-1, 0), qint64(-1));
    }

    // The identity of a simulation with file "/a/b.orvik", "Directory"
    // "/a/run" and mode 0, decoded by Python's struct module.
    void identityBytes()
    {
        CKovraSimulation q;
        q.SetFileName("/a/b.orvik");
        q.SetString("Directory", "/a/run", QString());
        const QByteArray qIdentity = q.GetIdentity();
        // The layout is big-endian: an 8-byte integer, two strings and another 8-byte integer. A
        // string starts with its length in bytes, not characters: "/a/b.orvik" has 10 UTF-16
        // characters, so its length is 20, or hex 14, and "/a/run" has 6, so 12, or hex 0c. The
        // total is 8 + 4 + 20 + 4 + 12 + 8 = 56 bytes.
        const QByteArray qGolden = QByteArray::fromHex("0000000000000000"
                                                       "00000014002f0061002f0062002e006f007200760069006b"
                                                       "0000000c002f0061002f00720075006e"
                                                       "0000000000000000");
        QCOMPARE(qIdentity.toHex(), qGolden.toHex());

        QTemporaryDir qDir;
        QVERIFY(qDir.isValid());
        QFile qFile(qDir.filePath("identity.bin"));
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        qFile.write(qIdentity);
        // Closing flushes the buffered bytes; Python opens the file by name and could otherwise
        // find it empty.
        qFile.close();
        QProcess qPython;
        // A second reader that shares no code with the writer. print evaluates its arguments from
        // left to right, so the order of the q() and s() calls is the field order. The last
        // argument checks that the position has reached the end, which rules out trailing bytes.
        qPython.start("python3", {"-c",
                                  "import struct, sys\n"
                                  "b = open(sys.argv[1], 'rb').read()\n"
                                  "p = 0\n"
                                  "def q():\n"
                                  "    global p; v = struct.unpack_from('>q', b, p)[0]; p += 8; return v\n"
                                  "def s():\n"
                                  "    global p; n = struct.unpack_from('>I', b, p)[0]; p += 4\n"
                                  "    v = b[p:p + n].decode('utf-16-be'); p += n; return v\n"
                                  "print(q(), s(), s(), q(), p == len(b))\n",
                                  qFile.fileName()});
        // This also returns false when python3 cannot be started, so the test needs that
        // interpreter on the search path.
        QVERIFY(qPython.waitForFinished(30000));
        QCOMPARE(qPython.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(qPython.readAllStandardOutput()).trimmed(), QString("0 /a/b.orvik /a/run 0 True"));

        QVERIFY(q.MatchesIdentity(qIdentity));
        // Another file, another folder, the same file analysed, another module.
        CKovraSimulation qOther;
        // From here one field at a time is made to differ and then put back, so each mismatch has
        // a single cause. The match in the middle shows that a different object with equal fields
        // is accepted.
        qOther.SetFileName("/a/c.orvik");
        qOther.SetString("Directory", "/a/run", QString());
        QVERIFY(!qOther.MatchesIdentity(qIdentity));
        qOther.SetFileName("/a/b.orvik");
        QVERIFY(qOther.MatchesIdentity(qIdentity));
        qOther.SetString("Directory", "/a/run2", QString());
        QVERIFY(!qOther.MatchesIdentity(qIdentity));
        qOther.SetString("Directory", "/a/run", QString());
        qOther.SetMode(2);
        QVERIFY(!qOther.MatchesIdentity(qIdentity));
        QByteArray qModule = qIdentity;
        // Byte 7 is the lowest byte of the leading big-endian integer, so the module number
        // changes from 0 to 1.
        qModule[7] = 1;
        QVERIFY(!q.MatchesIdentity(qModule));
        // Cut short: what is missing reads as empty and 0.
        QVERIFY(!q.MatchesIdentity(qIdentity.left(30)));
        CKovraSimulation qFresh;
        // An empty identity reads as 0, two empty strings and 0, which is what a new simulation
        // has. The simulation with a file name must refuse it.
        QVERIFY(qFresh.MatchesIdentity(QByteArray()));
        QVERIFY(!q.MatchesIdentity(QByteArray()));
    }

    void closeWarning_data()
    {
        QTest::addColumn<qint64>("nMode");
        QTest::addColumn<bool>("bRunning");
        QTest::addColumn<bool>("bSaved");
        QTest::addColumn<QString>("sWarning");
        QTest::newRow("running, saved") << qint64(0) << true << true
                                        << "Closing simulation 'Wing' will terminate its run. Continue?";
        QTest::newRow("running, not saved")
            << qint64(0) << true << false
            << "Simulation 'Wing' data is not saved. Closing the simulation will also terminate its run. Continue?";
        QTest::newRow("idle, not saved") << qint64(0) << false << false
                                         << "Simulation 'Wing' data is not saved. Continue?";
        QTest::newRow("idle, saved") << qint64(0) << false << true << QString();
        // This row is both running and unsaved, so the empty text shows that mode 2 alone
        // suppresses the warning.
        QTest::newRow("analysis, running") << qint64(2) << true << false << QString();
    }
    void closeWarning()
    {
        QFETCH(qint64, nMode);
        QFETCH(bool, bRunning);
        QFETCH(bool, bSaved);
        QFETCH(QString, sWarning);
        CRunningKovraSimulation q;
        q.SetMode(nMode);
        q.SetName("Wing");
        q.CreateItem(0, 0, false, -1, -1, 0);
        // The snapshot comes after the mode, name and item are set, so none of these count as
        // unsaved changes.
        q.SetSavedState(q.Serialize());
        // A board count of 2 differs from the default 1, so a key is stored and the simulation no
        // longer matches its snapshot. Setting 1 here would store nothing and leave it saved.
        if (!bSaved)
            q.SetRunBoardCount(2);
        q.m_bRunning = bRunning;
        QCOMPARE(q.GetCloseWarning(), sWarning);
    }

    void iconAndHighlight()
    {
        // The preferences are one shared object. Both flags are remembered here and put back after
        // the loop, so that other tests do not inherit its last combination.
        CPreferences& qPreferences = CPreferences::Instance();
        const bool bInAnalyze = qPreferences.m_bHighlightSelectInAnalyze;
        const bool bOutline = qPreferences.m_bHighlightSelectOutline;
        // QIcon has no equality operator, so icons are compared by the pixels they draw at 16 by
        // 16.
        const auto fnImage = [](const QIcon& q) { return q.pixmap(16, 16).toImage(); };
        CKovraSimulation qEdited;
        CKovraSimulation qAnalysed;
        qAnalysed.SetMode(2);
        // Guards the two comparisons below: a missing resource gives a null image, and two null
        // images would compare as equal.
        QVERIFY(!fnImage(QIcon(":/Icons/edit.png")).isNull());
        QCOMPARE(fnImage(qEdited.GetIcon()), fnImage(QIcon(":/Icons/edit.png")));
        QCOMPARE(fnImage(qAnalysed.GetIcon()), fnImage(QIcon(":/Icons/analyze.png")));
        // The two low bits of n run through the flag combinations: 0 sets neither, 1 the first, 2
        // the second and 3 both.
        for (int n = 0; n < 4; ++n) {
            qPreferences.m_bHighlightSelectInAnalyze = n & 1;
            qPreferences.m_bHighlightSelectOutline = n & 2;
            QVERIFY(qEdited.IsSelectHighlightEnabled());
            QVERIFY(qEdited.IsPreviewHighlightEnabled());
            // Either flag is enough for an analysed simulation, so n = 0 is the one case that
            // turns highlighting off. An edited one ignores both flags.
            QCOMPARE(qAnalysed.IsSelectHighlightEnabled(), n != 0);
            QCOMPARE(qAnalysed.IsPreviewHighlightEnabled(), n != 0);
        }
        qPreferences.m_bHighlightSelectInAnalyze = bInAnalyze;
        qPreferences.m_bHighlightSelectOutline = bOutline;
        QCOMPARE(qEdited.GetDisplayVersion(), 1.0);
    }

    // The group is a key of the pack, saved with the simulation; the run
    // flag lives in memory only.
    void groupAndContinueFlag()
    {
        CKovraSimulation q;
        q.SetOSGroup("cfd");
        QCOMPARE(q.GetString("OSGroup", QString()), QString("cfd"));
        CKovraSimulation qRead;
        QByteArray qBytes = q.Serialize();
        QVERIFY(qRead.Deserialize(qBytes, 1.0));
        QCOMPARE(qRead.GetOSGroup(), QString("cfd"));
        // An empty group is the default, so setting it removes the key instead of storing empty
        // text.
        q.SetOSGroup(QString());
        QVERIFY(!Stored(q, "OSGroup"));
        q.SetContinueRun(true);
        QVERIFY(q.IsContinueRun());
        // Serialised again after the flag is set. The flag of qRead was never touched, so it could
        // become true only if these bytes carried it.
        qBytes = q.Serialize();
        QVERIFY(qRead.Deserialize(qBytes, 1.0));
        QVERIFY(!qRead.IsContinueRun());
    }

    void prefixSearch_data()
    {
        QTest::addColumn<QStringList>("qList");
        QTest::addColumn<QString>("sPrefix");
        QTest::addColumn<qint64>("nLow");
        QTest::addColumn<qint64>("nHigh");
        QTest::addColumn<qint64>("nExpected");
        const QStringList q{"a1", "b1", "b2", "c1"};
        QTest::newRow("b") << q << "b" << qint64(0) << qint64(3) << qint64(1);
        // With no match the answer is the position where the prefix would be inserted, so it can
        // be one past the last index: 4 for a list of four. The caller has to check the entry
        // before using it.
        QTest::newRow("d past the end") << q << "d" << qint64(0) << qint64(3) << qint64(4);
        QTest::newRow("0 before the start") << q << "0" << qint64(0) << qint64(3) << qint64(0);
        QTest::newRow("c") << q << "c" << qint64(0) << qint64(3) << qint64(3);
        // Upper case sorts before lower case by character code, so "B" belongs in front of "a1"
        // and gives 0, not the position of "b1".
        QTest::newRow("case matters") << q << "B" << qint64(0) << qint64(3) << qint64(0);
        // The last index of an empty list is -1, so the range is empty from the start and the
        // answer is the low end, 0.
        QTest::newRow("empty list") << QStringList() << "b" << qint64(0) << qint64(-1) << qint64(0);
        QTest::newRow("one entry, match") << QStringList{"b1"} << "b" << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("one entry, above") << QStringList{"b1"} << "c" << qint64(0) << qint64(0) << qint64(1);
        // The range is cut to the list: -5 to 40 is searched as 0 to 3.
        QTest::newRow("range past the list") << q << "c" << qint64(-5) << qint64(40) << qint64(3);
        QStringList qLong;
        for (int n = 0; n < 1000; ++n)
            qLong << QString("v%1").arg(n, 4, 10, QChar('0'));
        // Numbers are padded to four digits, v0000 to v0999, so text order equals number order;
        // without padding v10 would sort before v2. The first entry starting with "v05" is v0500,
        // at index 500.
        QTest::newRow("long list") << qLong << "v05" << qint64(0) << qint64(999) << qint64(500);
    }
    void prefixSearch()
    {
        QFETCH(QStringList, qList);
        QFETCH(QString, sPrefix);
        QFETCH(qint64, nLow);
        QFETCH(qint64, nHigh);
        QFETCH(qint64, nExpected);
        QCOMPARE(FindFirstWithPrefix(sPrefix, qList, nLow, nHigh), nExpected);
    }

    void helpers()
    {
        // A concave L in a tilted plane: the triangles cover its shoelace area.
        const QVector<DVector3D> qFlat{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
        QVector<DVector3D> qPolygon;
        // Since 0.6 squared plus 0.8 squared is 1, this tilt keeps lengths and areas. The area of
        // the flat outline, 6, is therefore also the area of the tilted one.
        for (const DVector3D& d : qFlat)
            qPolygon << DVector3D(d.x, d.y * 0.6, d.y * 0.8 + 2.0);
        double dShoelace = 0.0;
        for (int n = 0; n < qFlat.size(); ++n) {
            const DVector3D& a = qFlat[n];
            // The modulo joins the last corner to the first and so closes the outline.
            const DVector3D& b = qFlat[(n + 1) % qFlat.size()];
            dShoelace += a.x * b.y - b.x * a.y;
        }
        dShoelace = std::fabs(dShoelace) / 2.0;
        const QVector<qint64> qTriangles = TriangulatePolygon(qPolygon);
        // A simple polygon with n corners splits into n - 2 triangles: here 6 corners give 4
        // triangles and 12 indices.
        QCOMPARE(qTriangles.size(), 3 * (qPolygon.size() - 2));
        double dArea = 0.0;
        for (int n = 0; n + 2 < qTriangles.size(); n += 3) {
            // The indices are checked before they are used to fetch corners below.
            for (int m = 0; m < 3; ++m)
                QVERIFY(qTriangles[n + m] >= 0 && qTriangles[n + m] < qPolygon.size());
            dArea += TriangleArea(qPolygon[int(qTriangles[n])], qPolygon[int(qTriangles[n + 1])],
                                  qPolygon[int(qTriangles[n + 2])]);
        }
        // The tilt and the square roots bring rounding, so the sums are compared with a tolerance.
        QVERIFY(std::fabs(dArea - dShoelace) < 1e-9);

        QCOMPARE(IVector3D(12, 1, 40).ToString(), QString("12 1 40"));
        QCOMPARE(IVector3D(-3, 0, 7).ToString(), QString("-3 0 7"));

        CKovraSimulation q;
        QCOMPARE(q.FindGlobalLogLine("Mach"), QString());
        // Two lines hold the word in different case. The first exact match wins, and "MACH" finds
        // nothing because case counts.
        q.SetGlobalLogLines({"-sim steps 10", "-flow Mach 0.8", "-flow mach 0.9"});
        QCOMPARE(q.FindGlobalLogLine("Mach"), QString("-flow Mach 0.8"));
        QCOMPARE(q.FindGlobalLogLine("MACH"), QString());
    }
};

// Starts the tests with a GUI application object, which drawing the icons into pixmaps needs. The
// moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKovraSimulationSettings)
#include "tst_kovrasimulationsettings.moc"
