// The chimera, cut-rule and tricks readers of the global log: the keys each
// section line leaves in the solver settings and on the zones of the import,
// kill/revive envelopes found or created, the conflict warnings of the cut
// rules (only with a main window, at most one), and the lines each reader
// ignores.
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/formats/globallogchimera.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"

#include <QPointF>
#include <QWidget>
#include <QtTest>


namespace {

// Empty parts are dropped, so the empty text of the "an empty section" rows becomes an empty list,
// not a list with one blank line. Blanks inside a line are kept, because several rows test how a
// reader treats them.
QStringList Lines(const QString& sText)
{
    return sText.split('\n', Qt::SkipEmptyParts);
}

// A key as text: the value, or "-" when the pack does not hold it.
QString KeyText(const CDataPack& qPack, const QString& sKey, char cKind)
{
    // The pack is asked through typed getters that take a fallback, so absence can only be seen by
    // the fallback coming back. Each kind needs a fallback that the rows never expect as a value.
    switch (cKind) {
    case 'i': {
        const qint64 n = qPack.GetInt(sKey, -777);
        return n == -777 ? QString("-") : QString::number(n);
    }
    case 'b':
        // A bool has no spare value to mark absence. The key is asked for twice with opposite
        // fallbacks: a stored value gives the same answer both times, a missing one gives true and
        // then false.
        if (qPack.GetBool(sKey, true) != qPack.GetBool(sKey, false))
            return "-";
        return qPack.GetBool(sKey, false) ? "true" : "false";
    case 'd': {
        const double d = qPack.GetDouble(sKey, -777.0);
        // The number prints with six significant digits, so a stored 1e-3 reads "0.001". A stored
        // nan would print as "nan" and not as "-", which lets the nan and inf rows notice it.
        return d == -777.0 ? QString("-") : QString::number(d);
    }
    case 'p': {
        // Both coordinates must be -777 to count as absent. A pair with one open side still
        // prints, with 999999 on that side.
        const QPointF q = qPack.GetPointF(sKey, QPointF(-777, -777));
        return q == QPointF(-777, -777) ? QString("-") : QString("%1;%2").arg(q.x()).arg(q.y());
    }
    }
    // An unknown kind gives a text that no row expects, so a mistyped kind letter fails the row.
    return "?";
}

} // namespace

// QtTest calls init and cleanup around each test function and each data row, so every row reads
// into its own simulation. Only the window outlives a row. The slots run in the order they are
// declared, and the tests that need silence stand before the one that registers the window.
class TestGlobalLogChimera : public QObject
{
    Q_OBJECT

    CKovraTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    // Maps a name to the item Add made for it in the current simulation. init clears it before
    // Populate, so a lookup never reaches an item of an earlier row.
    QMap<QString, CKovraItem*> m_qItems;
    // Stays null until ConflictWarnings makes it, then is shared by the rows of that test and
    // deleted at the very end.
    QWidget* m_pWindow = nullptr;

    CSolver& Solver() { return m_pSimulation->GetSolver(); }
    // Gives null for a name that was not added and for a body, since the cast fails. The tests use
    // the result unchecked, so they may only pass zone names from Populate.
    CZone* Zone(const QString& sName) { return dynamic_cast<CZone*>(m_qItems.value(sName)); }
    // Dereferences the lookup directly: the name must have been added before.
    qint64 Id(const QString& sName) { return m_qItems.value(sName)->GetId(); }

    // Kind 0 makes a zone and kind 1 a body, as Populate uses them. The analyze name is what the
    // log lines refer to, and adding a name twice would leave only the later item in the map.
    CKovraItem* Add(qint64 nKind, const QString& sName, const IVector3D& nSize = IVector3D(1, 1, 1))
    {
        const qint64 nId = m_pSimulation->CreateItem(nKind, 0, false, -1, -1, 0);
        auto* pItem = dynamic_cast<CKovraItem*>(m_pSimulation->FindItem(nId, -1));
        pItem->SetAnalyzeName(sName);
        pItem->SetDimensions(nSize);
        m_qItems[sName] = pItem;
        return pItem;
    }

    // "zone:key" reads the zone, a plain key the solver settings.
    QString Read(const QString& sWhere, char cKind)
    {
        // Splits at the first colon: "wing:1D.Layers" gives n = 4, the zone "wing" and the key
        // "1D.Layers". The zone name must exist in the map, as it is dereferenced without a check.
        const int n = sWhere.indexOf(':');
        if (n < 0)
            return KeyText(Solver(), sWhere, cKind);
        return KeyText(*m_qItems.value(sWhere.left(n)), sWhere.mid(n + 1), cKind);
    }

    QStringList Output() { return CSimulationManager::Instance()->GetProcessOutput(m_nSimulation); }

    // Zones "wing" (10 x 20 x 5), "flap", "tail" and bodies "B", "C", "D"
    // of the import, after a zone "old" and a body "oldbody" that were
    // there before it.
    void Populate()
    {
        // These two must be made before the mark is set below, since item ids are what separates
        // old items from imported ones.
        Add(0, "old");
        Add(1, "oldbody");
        // Puts the mark at the last id in use, which is that of "oldbody". "old" lies below it and
        // the items added next lie above it. CutRuleKeys and TheItemAtTheMarkIsImported depend on
        // this exact position.
        m_pSimulation->SetItemIdOffset(m_pSimulation->NewItemId() - 1);
        // The size matters to the envelope rows, whose corners are checked against 10, 20 and 5.
        Add(0, "wing", IVector3D(10, 20, 5));
        Add(0, "flap", IVector3D(5, 5, 5));
        Add(0, "tail", IVector3D(5, 5, 5));
        Add(1, "B");
        Add(1, "C");
        Add(1, "D");
    }

private slots:
    void init()
    {
        m_pSimulation = new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, 1);
        m_qItems.clear();
        Populate();
    }
    void cleanup()
    {
        // The manager knows the simulation by its id, so it is discarded through that and the
        // pointer is cleared along with it.
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        m_pSimulation = nullptr;
    }
    // Deleting null is harmless, so this also holds when a run selects only tests that make no
    // window.
    void cleanupTestCase() { delete m_pWindow; }

    // ------------------------------------------------------------ settings

    void ChimeraKeys_data()
    {
        // sKey is written the way Read takes it, cKind picks the getter in KeyText, and "-" as the
        // expected text means that the key must be absent.
        QTest::addColumn<QString>("sLines");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<char>("cKind");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("layers before a zone line") << "# layers : 2" << "Chimera.Layers" << 'i' << "2";
        QTest::newRow("layers after a zone line: the zone's")
            << "# zone : wing (10 x 20 x 5)\n# layers : 2" << "wing:1D.Layers" << 'i' << "2";
        // Same lines as the row above, looked up in the other place: the value goes to the zone
        // instead of, not in addition to, the global settings.
        QTest::newRow("layers after a zone line: not global")
            << "# zone : wing (10 x 20 x 5)\n# layers : 2" << "Chimera.Layers" << 'i' << "-";
        // The first line stores 4, and "no" takes it away again, so the result is a missing key
        // and not 0.
        QTest::newRow("layers no removes the key") << "# layers : 4\n# layers : no" << "Chimera.Layers" << 'i' << "-";
        // A fraction is refused as a whole; it is not cut down to 2.
        QTest::newRow("layers 2.5 stores nothing") << "# layers : 2.5" << "Chimera.Layers" << 'i' << "-";
        QTest::newRow("minimum") << "#  minimum : 3 " << "Chimera.MinInterpPoints" << 'i' << "3";
        // "no" is expected as a missing key. A stored false would print "false" and fail the row.
        QTest::newRow("allow.1st no") << "# allow.1st : no" << "Chimera.AllowSingleLayer" << 'b' << "-";
        QTest::newRow("allow.1st yes") << "# allow.1st : yes" << "Chimera.AllowSingleLayer" << 'b' << "true";
        QTest::newRow("allow.1st on") << "# allow.1st : on" << "Chimera.AllowSingleLayer" << 'b' << "true";
        QTest::newRow("allow.1st 1") << "# allow.1st : 1" << "Chimera.AllowSingleLayer" << 'b' << "true";
        QTest::newRow("interpolationtype is case-sensitive")
            << "# interpolationtype : Shepard2" << "Chimera.Interpolation" << 'i' << "-";
        // The words are stored as integer codes, here 1 for shepard2 and 3 for microsphere2 below.
        QTest::newRow("interpolationtype shepard2")
            << "# interpolationtype : shepard2" << "Chimera.Interpolation" << 'i' << "1";
        QTest::newRow("interpolationtype microsphere2")
            << "# interpolationtype : microsphere2" << "Chimera.Interpolation" << 'i' << "3";
        QTest::newRow("surface.cut near") << "# surface.cut : near" << "Chimera.SurfaceCut" << 'i' << "2";
        // The default is expressed by leaving the key out. On a zone the same word is stored as 1,
        // see ZonePairRulesAndSurfaceCuts.
        QTest::newRow("surface.cut far is the default")
            << "# surface.cut : far" << "Chimera.SurfaceCut" << 'i' << "-";
        QTest::newRow("forceoverlap auto.force.surface")
            << "# forceoverlap : auto.force.surface" << "Chimera.SurfacePriority" << 'i' << "1";
        QTest::newRow("forceoverlap unknown") << "# forceoverlap : sideways" << "Chimera.SurfacePriority" << 'i'
                                              << "-";
        QTest::newRow("length tolerance") << "# auto.length.tolerance : 1e-3" << "Chimera.SurfaceDistanceTolerance"
                                          << 'd' << "0.001";
        QTest::newRow("tolerance that is a word")
            << "# auto.angle.tolerance.deg : wide" << "Chimera.SurfaceAngleTolerance" << 'd' << "-";
        QTest::newRow("suitability") << "# auto.suitability.max.diag : 2.5" << "Chimera.SuitabilityValue2" << 'd'
                                     << "2.5";
        QTest::newRow("tolerance nan") << "# auto.length.tolerance : nan" << "Chimera.SurfaceDistanceTolerance"
                                       << 'd' << "-";
        QTest::newRow("auto.force.overlapping formatted")
            << "# auto.force.overlapping : formatted" << "Chimera.AutoForce" << 'b' << "true";
        // For this key "no" gives true, just as "formatted" does, while "yes" leaves it out. That
        // is the reverse of allow.1st.
        QTest::newRow("auto.force.overlapping no")
            << "# auto.force.overlapping : no" << "Chimera.AutoForce" << 'b' << "true";
        QTest::newRow("auto.force.overlapping yes")
            << "# auto.force.overlapping : yes" << "Chimera.AutoForce" << 'b' << "-";
        QTest::newRow("auto.logical.interpolation no")
            << "# auto.logical.interpolation : no" << "Chimera.AutoLogi" << 'b' << "-";
        QTest::newRow("auto.logical.interpolation yes")
            << "# auto.logical.interpolation : yes" << "Chimera.AutoLogi" << 'b' << "true";
        QTest::newRow("tri.linear yes") << "# tri.linear : yes" << "Chimera.Trilinear" << 'i' << "1";
        // Two setting names share one key: tri.linear stores 1 and tri.linear.or.logical stores 2.
        QTest::newRow("tri.linear.or.logical yes")
            << "# tri.linear.or.logical : yes" << "Chimera.Trilinear" << 'i' << "2";
        QTest::newRow("tri.linear no changes nothing") << "# tri.linear : no" << "Chimera.Trilinear" << 'i' << "-";
        QTest::newRow("autoalgorithm front") << "# autoalgorithm : auto.alg.front" << "Chimera.CuttingAlgorithm"
                                             << 'i' << "1";
        // Code 0 is really stored here, unlike "surface.cut : far", which leaves no key.
        QTest::newRow("autoalgorithm global") << "# autoalgorithm : auto.alg.global" << "Chimera.CuttingAlgorithm"
                                              << 'i' << "0";
        QTest::newRow("autoalgorithm unknown") << "# autoalgorithm : auto.alg.fast" << "Chimera.CuttingAlgorithm"
                                               << 'i' << "-";
        QTest::newRow("walldistance exact") << "# walldistance : exact.distance" << "Chimera.ExactWallDistance"
                                            << 'b' << "true";
        QTest::newRow("three parts are not a setting")
            << "# walldistance : exact : more" << "Chimera.ExactWallDistance" << 'b' << "-";
        // match alone gives 1, differ alone gives 2, and the pair gives 3 in either order.
        QTest::newRow("enclave match, differ") << "# auto.enclave.match : yes\n# auto.enclave.differ : yes"
                                               << "Chimera.AutoEnclave" << 'i' << "3";
        QTest::newRow("enclave differ, match") << "# auto.enclave.differ : yes\n# auto.enclave.match : yes"
                                               << "Chimera.AutoEnclave" << 'i' << "3";
        // Repeating a line does not add up: the value stays 1 and does not become 2.
        QTest::newRow("enclave match twice") << "# auto.enclave.match : yes\n# auto.enclave.match : yes"
                                             << "Chimera.AutoEnclave" << 'i' << "1";
        // The value goes from 1 to 3 and back to 1, so a match that follows the complete pair
        // starts over. Treating the two lines as plain flags would leave 3 and fail this row.
        QTest::newRow("enclave match, differ, match")
            << "# auto.enclave.match : yes\n# auto.enclave.differ : yes\n# auto.enclave.match : yes"
            << "Chimera.AutoEnclave" << 'i' << "1";
        QTest::newRow("enclave differ alone") << "# auto.enclave.differ : yes" << "Chimera.AutoEnclave" << 'i'
                                              << "2";
        QTest::newRow("enclave no") << "# auto.enclave.match : no" << "Chimera.AutoEnclave" << 'i' << "-";
        // The reader writes this key even when it gets no lines at all.
        QTest::newRow("an empty section: custom priority") << "" << "Chimera.MinimizationPriority" << 'i' << "5";
        QTest::newRow("an empty section: no enclave") << "" << "Chimera.AutoEnclave" << 'i' << "-";
        // After an unknown zone name the setting is dropped; it does not fall back to the global
        // key. The wall distance in the next row is stored globally all the same.
        QTest::newRow("a zone the import lacks drops table keys")
            << "# zone : nowhere\n# layers : 2" << "Chimera.Layers" << 'i' << "-";
        QTest::newRow("a zone the import lacks keeps wall distance")
            << "# zone : nowhere\n# walldistance : exact" << "Chimera.ExactWallDistance" << 'b' << "true";
        // "old" has an id below the mark, so its name is not matched although the zone exists.
        QTest::newRow("a zone from before the import is not one")
            << "# zone : old\n# layers : 2" << "old:1D.Layers" << 'i' << "-";
        // The first zone line ends the global part for good. The unknown second zone leaves the
        // layers line without a target.
        QTest::newRow("no way back to the global settings")
            << "# zone : wing\n# zone : nowhere\n# layers : 2" << "Chimera.Layers" << 'i' << "-";
        // The second line has a name but no value, so it neither changes nor removes the 2.
        QTest::newRow("a cut line cut short: the last setting holds")
            << "# layers : 2\n# layers :" << "Chimera.Layers" << 'i' << "2";
    }
    void ChimeraKeys()
    {
        QFETCH(QString, sLines);
        QFETCH(QString, sKey);
        QFETCH(char, cKind);
        QFETCH(QString, sExpected);
        // True is expected in all rows, also where nothing is stored: a line the reader cannot use
        // is not an error.
        QVERIFY(ReadGlobalLogChimera(*m_pSimulation, Lines(sLines)));
        QCOMPARE(Read(sKey, cKind), sExpected);
    }

    void KillAndReviveEnvelopes_data()
    {
        // nEnvelopes counts the envelopes of "wing" afterwards, including the one the test adds
        // itself. A usage of -1 stands for "not touched" or "no new envelope".
        QTest::addColumn<QString>("sLine");
        QTest::addColumn<int>("nEnvelopes");
        QTest::addColumn<qint64>("nUsageOfFirst");
        QTest::addColumn<qint64>("nUsageOfNew");
        // The range equals the envelope already there, so that one is reused and gets usage 1. The
        // count stays 1.
        QTest::newRow("kill the whole zone: found") << "# kill : [1,1,1]-[10,20,5]" << 1 << qint64(1) << qint64(-1);
        // No envelope has this range, so a second one appears with usage 2 while the first keeps
        // its own.
        QTest::newRow("revive a box: created") << "#   revive : [2,3,1]-[4,5,5]" << 2 << qint64(-1) << qint64(2);
        // Corners count from 1, and the rows from here on must change nothing. In the next row 11
        // exceeds the zone's 10 in the first direction, and after that 5 lies above 4.
        QTest::newRow("a lower corner 0") << "# kill : [0,1,1]-[10,20,5]" << 1 << qint64(-1) << qint64(-1);
        QTest::newRow("past the zone") << "# kill : [1,1,1]-[11,20,5]" << 1 << qint64(-1) << qint64(-1);
        QTest::newRow("crossed corners") << "# kill : [5,1,1]-[4,20,5]" << 1 << qint64(-1) << qint64(-1);
        QTest::newRow("two components") << "# kill : [1,1]-[10,20]" << 1 << qint64(-1) << qint64(-1);
        QTest::newRow("one corner") << "# kill : [1,1,1]" << 1 << qint64(-1) << qint64(-1);
        QTest::newRow("a word") << "# kill : [1,a,1]-[10,20,5]" << 1 << qint64(-1) << qint64(-1);
    }
    void KillAndReviveEnvelopes()
    {
        QFETCH(QString, sLine);
        QFETCH(int, nEnvelopes);
        QFETCH(qint64, nUsageOfFirst);
        QFETCH(qint64, nUsageOfNew);
        CZone* pWing = Zone("wing");
        // Covers the full index range of "wing", so that the first row finds a match.
        const qint64 nFirst = pWing->AddEnvelope(IVector3D(1, 1, 1), IVector3D(10, 20, 5), false);
        // Before the first zone line the same line does nothing.
        ReadGlobalLogChimera(*m_pSimulation, Lines(sLine));
        QCOMPARE(pWing->GetEnvelopeIds().size(), 1);
        // The fallback is -1, so reading 0 proves that the usage is stored and still at its
        // starting value.
        QCOMPARE(pWing->GetInt(QString("Envelope.%1.Usage").arg(nFirst), -1), qint64(0));

        // The same simulation is read into again. This works because the first pass has just been
        // shown to leave no trace.
        ReadGlobalLogChimera(*m_pSimulation, Lines("# zone : wing\n" + sLine));
        const QVector<qint64> qIds = pWing->GetEnvelopeIds();
        QCOMPARE(qIds.size(), nEnvelopes);
        const qint64 nFirstUsage = pWing->GetInt(QString("Envelope.%1.Usage").arg(nFirst), 999999);
        // An untouched envelope holds 0, which is turned into the table's -1. A missing key would
        // give 999999 and fail.
        QCOMPARE(nFirstUsage == 0 ? qint64(-1) : nFirstUsage, nUsageOfFirst);
        // The usage of a new envelope is only looked at when there is one, so nUsageOfNew has no
        // effect in the other rows.
        if (nEnvelopes == 2) {
            QCOMPARE(pWing->GetEnvelopeIJKMin(qIds.last()), IVector3D(2, 3, 1));
            QCOMPARE(pWing->GetEnvelopeIJKMax(qIds.last()), IVector3D(4, 5, 5));
            QCOMPARE(pWing->GetInt(QString("Envelope.%1.Usage").arg(qIds.last()), -1), nUsageOfNew);
        }
    }

    void ZonePairRulesAndSurfaceCuts()
    {
        // Starts from 0, so the 2 found later can only come from the log's "near".
        Solver().SetInt("Chimera.SurfaceCut", 0, 1);
        ReadGlobalLogChimera(*m_pSimulation, Lines("# surface.cut : near\n"
                                                   "# surface.cut.tight : flap\n" // no zone yet: ignored
                                                   "# zone : wing (10 x 20 x 5)\n"
                                                   "# surface.cut : near\n"
                                                   "# surface.cut.tight : flap;nowhere;old;;tail\n"
                                                   "# do.not.interpolate.from : tail\n"
                                                   "# zone : flap\n"
                                                   "# surface.cut : far\n"
                                                   "# surface.cut.no : wing\n"
                                                   "# zone : tail\n"
                                                   "# surface.cut : no\n"));
        QCOMPARE(Read("Chimera.SurfaceCut", 'i'), QString("2"));
        CZone* pWing = Zone("wing");
        // A pair rule is stored on the current zone under the id of the other one. The value is 3
        // for tight and 0 for no.
        QCOMPARE(pWing->GetInt(QString("2D.SurfaceCut.%1.Data").arg(Id("flap")), -1), qint64(3));
        QCOMPARE(pWing->GetInt(QString("2D.SurfaceCut.%1.Data").arg(Id("tail")), -1), qint64(3));
        // The list "flap;nowhere;old;;tail" leaves just two ids: the unknown name, the zone from
        // before the import and the empty entry are skipped.
        QCOMPARE(pWing->GetPackKeyIds("2D.SurfaceCut"), (QVector<qint64>{Id("flap"), Id("tail")}));
        QCOMPARE(pWing->GetInt(QString("2D.InterpolationPriority.%1.Data").arg(Id("tail")), -1), qint64(0));
        QCOMPARE(Zone("flap")->GetInt(QString("2D.SurfaceCut.%1.Data").arg(Id("wing")), -1), qint64(0));
        // The interpolation rule belonged to "wing" and must not reach a zone that comes later in
        // the log.
        QVERIFY(Zone("flap")->GetPackKeyIds("2D.InterpolationPriority").isEmpty());
        // The zone equal to the global cut follows it; the others keep theirs.
        QCOMPARE(Read("wing:1D.SurfaceCut", 'i'), QString("-"));
        // "flap" holds 1 for far and "tail" 0 for no. Both differ from the global 2, whereas the
        // "near" of "wing" equals it and leaves no key.
        QCOMPARE(Read("flap:1D.SurfaceCut", 'i'), QString("1"));
        QCOMPARE(Read("tail:1D.SurfaceCut", 'i'), QString("0"));
    }

    void ZoneDetectionCodeIsLeftAlone()
    {
        // A value set beforehand shows whether the zone's detect line writes here; the 2 has to
        // survive.
        Zone("wing")->SetInt("1D.BCDetect", 2, 999999);
        ReadGlobalLogChimera(*m_pSimulation, Lines("# detect : yes\n# zone : wing\n# detect : no"));
        // Stays true, so the "no" under the zone line does not reach the global setting either.
        QCOMPARE(Read("Chimera.BCDetect", 'b'), QString("true"));
        QCOMPARE(Zone("wing")->GetInt("1D.BCDetect", 999999), qint64(2));
    }

    // ------------------------------------------------------------ tricks

    void Tricks_data()
    {
        QTest::addColumn<QString>("sLine");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<char>("cKind");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("sor.mf with blanks") << "# sor.mf : 1.5" << "Numerical.MFSOR" << 'd' << "1.5";
        // The colon must stand as a word of its own for the sor lines. Here it sticks to the name,
        // and nothing is stored.
        QTest::newRow("sor.mf without the third token") << "# sor.mf: 1.5" << "Numerical.MFSOR" << 'd' << "-";
        // Text after the number is ignored.
        QTest::newRow("sor.tu") << "#   sor.tu : 0.8 (under-relaxed)" << "Numerical.TurbSOR" << 'd' << "0.8";
        QTest::newRow("sor.neq a word") << "# sor.neq : off" << "Numerical.NEQSOR" << 'd' << "-";
        QTest::newRow("sor.neq inf") << "# sor.neq : inf" << "Numerical.NEQSOR" << 'd' << "-";
        QTest::newRow("dq.nrg.factor") << "# dq.nrg.factor : 0.7" << "Numerical.DeltaQEnergy" << 'd' << "0.7";
        QTest::newRow("dq.nrg.factor 1 removes") << "# dq.nrg.factor : 1" << "Numerical.DeltaQEnergy" << 'd' << "-";
        // The dq lines are more tolerant than the sor lines: blanks do not matter, so "0 .5" is
        // read as 0.5.
        QTest::newRow("dq.mss.factor glued") << "#dq.mss.factor:0 .5" << "Numerical.DeltaQMass" << 'd' << "0.5";
        QTest::newRow("dq.phi.factor empty") << "# dq.phi.factor :" << "Numerical.DeltaQPhi" << 'd' << "-";
        // The lower bound becomes x and the upper bound y. The number after "Cutoff." selects the
        // variable: 0 for p, 1 for T, 3 for pg and 5 for cY.
        QTest::newRow("both bounds of p") << "# 0.001 < p < 1e5" << "Cutoff.0" << 'p' << "0.001;100000";
        // A side without a bound is stored as 999999, so the pair reads "50;999999".
        QTest::newRow("a lower bound of T") << "# T > 50" << "Cutoff.1" << 'p' << "50;999999";
        QTest::newRow("an upper bound of pg") << "# pg < 0.5" << "Cutoff.3" << 'p' << "999999;0.5";
        QTest::newRow("Default is no bound") << "# Default < cY < 2" << "Cutoff.5" << 'p' << "999999;2";
        // The signs need blanks around them to be recognised.
        QTest::newRow("no blanks") << "# p<5" << "Cutoff.0" << 'p' << "-";
        QTest::newRow("both signs") << "# x < p > 3" << "Cutoff.0" << 'p' << "-";
        QTest::newRow("three signs") << "# a < b < c < d" << "Cutoff.0" << 'p' << "-";
        // With a single sign the variable has to come first; the turned form is not read as p < 5.
        QTest::newRow("the bound first") << "# 5 > p" << "Cutoff.0" << 'p' << "-";
        QTest::newRow("not a variable") << "# q < 3" << "Cutoff.0" << 'p' << "-";
        // The upper bound 5 would be valid alone, but the unreadable lower one discards the whole
        // line.
        QTest::newRow("one bound a word spoils both") << "# abc < p < 5" << "Cutoff.0" << 'p' << "-";
    }
    void Tricks()
    {
        QFETCH(QString, sLine);
        QFETCH(QString, sKey);
        QFETCH(char, cKind);
        QFETCH(QString, sExpected);
        QVERIFY(ReadGlobalLogTricks(*m_pSimulation, Lines(sLine)));
        QCOMPARE(Read(sKey, cKind), sExpected);
    }

    // ------------------------------------------------------------ cut rules

    void CutRuleKeys()
    {
        // These lines write "# zone:" with the colon attached, while the chimera reader's tests
        // use "# zone :".
        QVERIFY(ReadGlobalLogChimeraRules(*m_pSimulation,
                                          Lines("# do.not.cut.me.with : all.bodies\n" // before a zone: ignored
                                                "# zone: wing (10 x 20 x 5)\n"
                                                "# do.not.cut.me.with : B ; flap ; nowhere\n"
                                                "# zone: flap\n"
                                                "# do.not.cut.me.with : all.bodies\n"
                                                "# zone: tail\n"
                                                "# entity cut by : B\n"
                                                "# zone : wing\n" // a blank before the colon: tail stays
                                                "# do.not.cut.me.with : all.zones\n")));
        const auto fExcluded = [this](const QString& sZone) { return Zone(sZone)->GetPackKeyIds("2D.ExclusiveBodies"); };
        // Only the body is left of "B ; flap ; nowhere": a zone name and an unknown name are not
        // marked.
        QCOMPARE(fExcluded("wing"), QVector<qint64>{Id("B")});
        QCOMPARE(Zone("wing")->GetBool(QString("2D.ExclusiveBodies.%1.Data").arg(Id("B")), false), true);
        QCOMPARE(Read("wing:1D.CutByBodies", 'b'), QString("-"));
        // all.bodies is kept as one switch set to false, and no single bodies are listed for the
        // zone.
        QCOMPARE(Read("flap:1D.CutByBodies", 'b'), QString("false"));
        QVERIFY(fExcluded("flap").isEmpty());
        // The body at the item-id mark counts as imported here.
        QCOMPARE(fExcluded("tail"), (QVector<qint64>{Id("oldbody"), Id("C"), Id("D")}));
        // The closing all.zones line falls on "tail", which is still the current zone. "wing",
        // named just before it, was shown above to have no such key.
        QCOMPARE(Read("tail:1D.CutByBodies", 'b'), QString("false"));
        // Without a main window nothing is reported.
        QVERIFY(Output().isEmpty());
    }

    void CutByAllZonesMarksNothing()
    {
        // A body name here would mark the remaining bodies as excluded; all.zones must not be
        // taken for such a name.
        ReadGlobalLogChimeraRules(*m_pSimulation, Lines("# zone: wing\n# entity cut by : all.zones"));
        QVERIFY(Zone("wing")->GetPackKeyIds("2D.ExclusiveBodies").isEmpty());
    }

    void TheItemAtTheMarkIsImported()
    {
        // Unlike the other readers, this one takes the item whose id equals
        // the mark.
        m_pSimulation->SetItemIdOffset(Id("oldbody"));
        ReadGlobalLogChimeraRules(*m_pSimulation, Lines("# zone: wing\n# do.not.cut.me.with : oldbody"));
        QCOMPARE(Zone("wing")->GetPackKeyIds("2D.ExclusiveBodies"), QVector<qint64>{Id("oldbody")});
    }

    void BatchImportIsSilent()
    {
        // Id 1 is the main window. The check guards the premise of this test, which breaks if it
        // is moved behind ConflictWarnings, as the window registered there stays.
        QVERIFY(!CWidgetManager::Instance()->GetWidget(1));
        // These are the lines of the first ConflictWarnings row, so they would warn if a window
        // existed.
        ReadGlobalLogChimeraRules(*m_pSimulation, Lines("# zone: wing\n# do.not.cut.me.with : all.bodies\n"
                                                        "# entity cut by : B"));
        QVERIFY(Output().isEmpty());
        // Only the report is missing; the rule itself is still stored.
        QCOMPARE(Read("wing:1D.CutByBodies", 'b'), QString("false"));
    }

    // From here on a main window exists.
    void ConflictWarnings_data()
    {
        QTest::addColumn<QString>("sLines");
        QTest::addColumn<QString>("sWarning");
        // The texts are compared character by character. Note that this one has a blank after
        // "WARNING:" and the next one has none.
        const QString sAll = "WARNING: Conflict detected in Zone %1: one rule uses 'all.bodies' or 'all.zones', "
                             "while the other contains also values.";
        const QString sBoth = "WARNING:Conflict detected in Zone %1: '%2' appear in both 'do.not.cut.me.with' and "
                              "'entity cut by'.";
        QTest::newRow("all bodies, then one") << "# zone: wing\n# do.not.cut.me.with : all.bodies\n"
                                                 "# entity cut by : B"
                                              << sAll.arg("wing");
        QTest::newRow("one, then all bodies") << "# zone: wing\n# do.not.cut.me.with : B\n"
                                                 "# entity cut by : all.bodies"
                                              << sAll.arg("wing");
        // A single rule cannot contradict itself, so an empty text, meaning no output, is
        // expected.
        QTest::newRow("cut by all, no other rule") << "# zone: wing\n# entity cut by : all.bodies" << QString();
        // B appears in one rule only; the warning has to name C, which is in both.
        QTest::newRow("a body in both") << "# zone: wing\n# do.not.cut.me.with : B;C\n# entity cut by : C"
                                        << sBoth.arg("wing", "C");
        // Both zones conflict and "flap" comes first in the log, yet "wing" is the one reported.
        // Populate creates "wing" before "flap", so the order of the log lines does not decide.
        QTest::newRow("two zones: the first reported")
            << "# zone: flap\n# do.not.cut.me.with : D\n# entity cut by : D\n"
               "# zone: wing\n# do.not.cut.me.with : all.bodies\n# entity cut by : B"
            << sAll.arg("wing");
        QTest::newRow("rules that agree") << "# zone: wing\n# do.not.cut.me.with : B\n# entity cut by : C"
                                          << QString();
    }
    void ConflictWarnings()
    {
        QFETCH(QString, sLines);
        QFETCH(QString, sWarning);
        // Made on the first row only, because the window and its registration last through the
        // following rows.
        if (!m_pWindow) {
            m_pWindow = new QWidget;
            CWidgetManager::Instance()->RegisterWidget(m_pWindow, 1);
        }
        QVERIFY(ReadGlobalLogChimeraRules(*m_pSimulation, Lines(sLines)));
        // The whole output is compared, so a second warning would fail the row as much as a wrong
        // one.
        QCOMPARE(Output(), sWarning.isEmpty() ? QStringList() : QStringList{sWarning});
    }
};

QTEST_MAIN(TestGlobalLogChimera)
#include "tst_globallogchimera.moc"
