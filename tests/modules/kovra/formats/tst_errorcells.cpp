// The solver's error cells and the analysis filters of a Kovra simulation:
// which bits of a cell's diagnostic word mark it and how (kind, colour,
// shown or hidden), one marker per view, nothing for a missing variable or a
// word list that does not fit its zone; the flux and force filters bound to
// the solution variables by name and location, and the reference values the
// log set copied, those it did not set left alone.
#include "analysis/integration/fluxdatafilter.h"
#include "analysis/integration/forcedistributiondatafilter.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "modules/kovra/formats/errorcells.h"
#include "render/drawable/cellpackdrawable.h"
#include "render/selectable/packselectable.h"
#include "render/selectable/selectablemanager.h"
#include "solution/solutionprecision.h"
#include "support/kovrazoneworld.h"

#include <QtTest>

#include <cstring>
#include <memory>

// Checks the path from diagnostic words to view markers, and the binding of variables to analysis
// filters, each on a fresh CKovraZoneWorld. AddVariable creates the variables and AddWords
// attaches a written function file to a zone; ReadErrorFile then turns the words into cell packs,
// which Markers reads back from the selectable manager as text. The bit test skips files and hands
// a word buffer straight to ScanKovraErrorCells. The filter test needs variables only, passing
// each filter to InitDataFilter. IVector3D is declared a metatype because NothingToMark carries
// its index boxes through a test data column.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// Bits count from 0. They are not the masks that Markers prints: a word with bit 14 (0x4000) lands
// in the marker of mask 8000, while mask 4000 belongs to bits such as 12 and 30.
const qint64 Bit12 = 1 << 12, Bit14 = 1 << 14, Bit19 = 1 << 19, Bit30 = qint64(1) << 30;

// The markers of a view as "mask colour shown cells", in creation order.
QStringList Markers(qint64 nViewId, qint64 nSimulationId)
{
    QStringList q;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectables(nViewId, nSimulationId)) {
        // A view can hold other kinds of selectables, so only cell packs are listed.
        auto* pPack = dynamic_cast<CCellPackSelectable*>(p);
        if (!pPack)
            continue;
        QStringList qCells;
        // The indices are joined without a separator, so "221" reads as i=2, j=2, k=1 only while
        // every index has one digit. Keep test zones below ten cells a side.
        for (const IVector3D& n : pPack->GetCellPackDrawable()->GetCells())
            qCells << QString("%1%2%3").arg(n.i).arg(n.j).arg(n.k);
        q << QString("%1 %2 %3 %4")
                 .arg(QString::number(pPack->GetMask(), 16), pPack->GetWireframeColor().name(),
                      pPack->IsVisible(false) ? "shown" : "hidden", qCells.join(','));
    }
    return q;
}

} // namespace

class TestErrorCells : public QObject
{
    Q_OBJECT

    qint64 AddVariable(CKovraZoneWorld& w, const QString& sName, qint32 nLocation, bool bFile = true)
    {
        auto* p = new IVariable(w.m_nSimulation, true);
        p->SetName(sName);
        p->SetLocation(nLocation);
        p->SetFileVariable(bFile);
        // Kept for cleanup, because CVariableManager is shared by all tests. FluxAndForceFilters
        // also relies on last() being the variable just added.
        m_qVariables << p->GetId();
        return p->GetId();
    }

    // The error words of a zone's cells from a function file, over the
    // given index box.
    void AddWords(CKovraZoneWorld& w, const CZone* pZone, qint64 nVariable, const IVector3D& nCells,
                  const std::function<qint64(qint64, qint64, qint64)>& fWord)
    {
        // The zone id in the name keeps the words of two zones in separate files.
        const QString sFile = w.File(QString("err%1.f").arg(pZone->GetId()));
        // A failing QVERIFY returns from this helper only. The calling test runs on without the
        // solution, so later marker failures may just follow from this one.
        QVERIFY(SolutionFixture::WriteFunctionFile(sFile, {nCells}, 1, [&](int, int, qint64 i, qint64 j, qint64 k) {
            // A double holds whole numbers exactly up to 2^53, so no bit of a 32-bit word is lost
            // here.
            return double(fWord(i, j, k));
        }));
        CSolutionManager::Instance()->AddStructuredSolution(w.m_nSimulation, pZone->GetId(), nVariable, sFile, 0, 0,
                                                            -1.0, nCells, IVector3D(1, 1, 1), false);
    }

    QVector<qint64> m_qVariables;

private slots:
    void cleanup()
    {
        // Qt Test runs cleanup after every test function and every data row, when the test's local
        // world is already gone. The list must be emptied too, or the next row would remove the
        // same ids again.
        for (qint64 n : m_qVariables)
            CVariableManager::Instance()->RemoveVariable(n);
        m_qVariables.clear();
    }

    // Every bit alone: the marker lists it lands in.
    void BitsOfTheWord()
    {
        CSolutionByteSinglePrecision qWords;
        // A row of 32 cells, one per bit: bit b sits at i = b + 1, which is why 1 is taken off n.i
        // below.
        qWords.SetSource("none", 0, 0, IVector3D(32, 1, 1), IVector3D(1, 1, 1));
        QVERIFY(qWords.AllocateValues(32));
        for (quint32 b = 0; b < 32; ++b) {
            // The shift is unsigned because b reaches 31, the sign bit of a signed int.
            const quint32 nWord = quint32(1) << b;
            // The bits are copied, not converted. Assigning 1 << 14 as a number would store
            // 16384.0f, whose bits are 0x46800000, and the scan would see other bits set.
            std::memcpy(qWords.GetFloatValues() + b, &nWord, 4);
        }
        QVector<QVector<IVector3D>> qCells;
        ScanKovraErrorCells(qWords, qCells);
        const QVector<SKovraErrorMarker>& qMarkers = GetKovraErrorMarkers();
        // List m holds the cells of marker m. Sixteen agrees with the bits expected below: one
        // red, nine yellow and six blue.
        QCOMPARE(qCells.size(), 16);
        // Entries are appended, so a bit landing in two lists would give a doubled text and fail
        // the comparison.
        QMap<int, QString> qFound; // bit -> "mask colour"
        for (int m = 0; m < qMarkers.size(); ++m)
            for (const IVector3D& n : qCells.at(m))
                qFound[int(n.i - 1)] += QString("%1 %2").arg(qMarkers.at(m).nMask, 0, 16).arg(
                    qMarkers.at(m).qColor.name());
        QMap<int, QString> qExpected;
        qExpected[14] = "8000 #ff0000";
        for (int b : {12, 13, 15, 16, 17, 18, 26, 28, 30})
            qExpected[b] = "4000 #ffff00";
        for (int b : {19, 20, 21, 22, 23, 29})
            qExpected[b] = "10000 #0000ff";
        // Comparing whole maps also proves that bits 0 to 11, 24, 25, 27 and 31 mark nothing,
        // since a key for any of them would be a difference.
        QCOMPARE(qFound, qExpected);
        QVERIFY(qMarkers.first().bVisible);
        for (int m = 1; m < qMarkers.size(); ++m)
            QVERIFY(!qMarkers.at(m).bVisible);

        // An empty index range marks nothing.
        CSolutionByteSinglePrecision qEmpty;
        qEmpty.SetSource("none", 0, 0, IVector3D(0, 0, 0), IVector3D(1, 1, 1));
        // qCells still holds the cells of the first scan, so this also checks that a scan empties
        // old lists while keeping their number. No values were allocated for this buffer.
        ScanKovraErrorCells(qEmpty, qCells);
        QCOMPARE(qCells.size(), 16);
        for (const QVector<IVector3D>& q : qCells)
            QVERIFY(q.isEmpty());
    }

    void MarkersInEveryView()
    {
        CKovraZoneWorld w;
        // 4 x 3 x 2 points enclose 3 x 2 x 1 cells, the box given to AddWords.
        CZone* pZone = w.AddZone(IVector3D(4, 3, 2), QString(), 0, false);
        const qint64 nError = AddVariable(w, "ORVIK.ERR", 2);
        AddWords(w, pZone, nError, IVector3D(3, 2, 1), [](qint64 i, qint64 j, qint64) -> qint64 {
            if (i == 1 && j == 1)
                return Bit14 | Bit12;
            if (i == 2 && j == 1)
                return Bit30;
            if (i == 3 && j == 1)
                return 0xfff; // diagnostic 0 only
            // Three bits that have no marker, so cell 121 appears nowhere in the expected list.
            if (i == 1 && j == 2)
                return (1 << 24) | (1 << 25) | (1 << 27);
            if (i == 2 && j == 2)
                return Bit19 | Bit12;
            return 0;
        });
        w.m_pSimulation->ReadErrorFile();
        // Bits 12 and 30 share mask and colour but keep separate markers, hence two rows of 4000.
        // A cell appears once for each marked bit: 111 under bits 14 and 12, 221 under bits 12 and
        // 19.
        const QStringList qExpected{"8000 #ff0000 shown 111", "4000 #ffff00 hidden 111,221",
                                    "4000 #ffff00 hidden 211", "10000 #0000ff hidden 221"};
        QCOMPARE(Markers(CKovraZoneWorld::FirstView, w.m_nSimulation), qExpected);
        QCOMPARE(Markers(CKovraZoneWorld::SecondView, w.m_nSimulation), qExpected);
    }

    void NothingToMark_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<int>("nLocation");
        QTest::addColumn<IVector3D>("nCells");
        QTest::newRow("no error variable") << "ORVIK.ERR.OLD" << 2 << IVector3D(3, 2, 1);
        QTest::newRow("the error variable on nodes") << "ORVIK.ERR" << 1 << IVector3D(3, 2, 1);
        QTest::newRow("more words than the zone has points") << "ORVIK.ERR" << 2 << IVector3D(5, 2, 1);
    }
    void NothingToMark()
    {
        QFETCH(QString, sName);
        QFETCH(int, nLocation);
        QFETCH(IVector3D, nCells);
        CKovraZoneWorld w;
        CZone* pZone = w.AddZone(IVector3D(4, 3, 2), QString(), 0, false);
        // A zone without words is skipped as well.
        w.AddZone(IVector3D(4, 3, 2), QString(), 0, false);
        const qint64 nVariable = AddVariable(w, sName, nLocation);
        // Every word carries bit 14, which does give a marker in MarkersInEveryView, so an empty
        // result can come only from the row's own condition.
        AddWords(w, pZone, nVariable, nCells, [](qint64, qint64, qint64) { return Bit14; });
        w.m_pSimulation->ReadErrorFile();
        QVERIFY(Markers(CKovraZoneWorld::FirstView, w.m_nSimulation).isEmpty());
        QVERIFY(Markers(CKovraZoneWorld::SecondView, w.m_nSimulation).isEmpty());
    }

    // ------------------------------------------------------------ filters

    void FluxAndForceFilters()
    {
        CKovraZoneWorld w;
        const qint64 nU1 = AddVariable(w, "U", 1, false);
        const qint64 nU2 = AddVariable(w, "U", 2, false);
        const qint64 nR2 = AddVariable(w, "R", 2, false);
        const qint64 nPQ = AddVariable(w, "P[Q]", 2, false);
        const qint64 nT1 = AddVariable(w, "T", 1, false);
        const qint64 nW2 = AddVariable(w, "W", 2, false);
        AddVariable(w, "nf", 1, false); // a factor on nodes does not count
        AddVariable(w, "U", 1, false);  // another simulation's does not either
        // last() is the U added just above. Its name and location equal those of nU1, so only the
        // owner tells them apart.
        CVariableManager::Instance()->GetVariable(m_qVariables.last())->SetOwner(w.m_nSimulation + 1000);

        std::unique_ptr<CFluxDataFilter> pFlux(new CFluxDataFilter(w.m_nSimulation, 1, false));
        w.m_pSimulation->InitDataFilter(pFlux.get());
        // U exists on both locations: the flux filter takes the one on location 1, the force
        // filter below the one on 2. A slot without a matching variable stays -1.
        QCOMPARE(pFlux->GetCoordinateVariables(), (QVector<qint64>{nR2, nU1, -1, nW2}));

        // Nothing set by a log: the filter keeps its own values.
        std::unique_ptr<CForceIntegrationDataFilter> pForce(new CForceIntegrationDataFilter(w.m_nSimulation, 1, false));
        pForce->SetPropertyDouble("StaticPressure", 12.5);
        // Read before InitDataFilter, with "?" standing for an absent property, so a property that
        // is newly added shows up as well as a changed one.
        const QString sDynamic = pForce->GetPropertyString("DynamicPressure", "?");
        const QString sArea = pForce->GetPropertyString("RefArea", "?");
        w.m_pSimulation->InitDataFilter(pForce.get());
        QCOMPARE(pForce->GetCoordinateVariables(), (QVector<qint64>{nPQ, nU2, -1, nW2, nT1, -1}));
        QCOMPARE(pForce->GetPropertyDouble("StaticPressure", 0), 12.5);
        QCOMPARE(pForce->GetPropertyString("DynamicPressure", "?"), sDynamic);
        QCOMPARE(pForce->GetPropertyString("RefArea", "?"), sArea);
        QCOMPARE(pForce->GetProjectDirection(2), DVector3D(0, 0, 1));

        // Values and directions from the log.
        CSolver& s = w.m_pSimulation->GetSolver();
        s.SetDouble("Reference.ForceSummationPressure", 101325, 999999);
        s.SetDouble("Flow.DynamicPressure", 2000, 999999);
        s.SetDouble("Reference.RefArea", 0.5, 999999);
        // The third direction differs from the (0, 0, 1) found above when none was set, so the
        // check of index 2 can pass only if it was copied.
        w.m_pSimulation->SetForceDirections(DVector3D(0, 0, 1), DVector3D(0, 1, 0), DVector3D(-1, 0, 0));
        std::unique_ptr<CForceIntegrationDataFilter> pSet(new CForceIntegrationDataFilter(w.m_nSimulation, 1, false));
        w.m_pSimulation->InitDataFilter(pSet.get());
        QCOMPARE(pSet->GetPropertyDouble("StaticPressure", 0), 101325.0);
        QCOMPARE(pSet->GetPropertyDouble("DynamicPressure", 0), 2000.0);
        QCOMPARE(pSet->GetPropertyDouble("RefArea", 0), 0.5);
        QCOMPARE(pSet->GetProjectDirection(0), DVector3D(0, 0, 1));
        QCOMPARE(pSet->GetProjectDirection(2), DVector3D(-1, 0, 0));

        // A force distribution: the same variables and static pressure, the
        // lift direction as its one direction.
        std::unique_ptr<CForceDistributionDataFilter> pDistribution(
            new CForceDistributionDataFilter(w.m_nSimulation, 1, false));
        w.m_pSimulation->InitDataFilter(pDistribution.get());
        QCOMPARE(pDistribution->GetCoordinateVariables(), pSet->GetCoordinateVariables());
        QCOMPARE(pDistribution->GetPropertyDouble("StaticPressure", 0), 101325.0);
        QCOMPARE(pDistribution->GetPropertyDVector3D("ProjectDirection", DVector3D()), DVector3D(-1, 0, 0));

        // With P the plain name wins over P[Q].
        const qint64 nP1 = AddVariable(w, "P", 1, false);
        std::unique_ptr<CForceIntegrationDataFilter> pP(new CForceIntegrationDataFilter(w.m_nSimulation, 1, false));
        w.m_pSimulation->InitDataFilter(pP.get());
        QCOMPARE(pP->GetCoordinateVariable(0), nP1);
    }
};

QTEST_MAIN(TestErrorCells)
#include "tst_errorcells.moc"
