// The analysis bytes: the filter registry's ids, the filter and item bytes
// of the two managers, their round trip through a data reload (filters and
// items recognised by key, ranges, selections and settings kept, filters
// whose item is gone dropped), and damaged bytes that must change nothing.
#include "core/item.h"
#include "simulation/simulationmanager.h"
#include "support/testanalysis.h"
#include "support/testsimulation.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Columns = QMap<qint64, QVector<double>>;
using namespace TestAnalysis;

// A simulation that is recognised again by its tag.
class CIdentitySimulation : public CTestSimulation
{
public:
    explicit CIdentitySimulation(const QByteArray& qTag) : m_qTag(qTag) {}
    QByteArray GetIdentity() const override { return "sim:" + m_qTag; }
    bool MatchesIdentity(const QByteArray& q) const override { return q == GetIdentity(); }
    QByteArray m_qTag;
};

qint64 AddBlock(CTestSimulation* pSimulation, const QString& sName)
{
    auto* pItem = new CItem;
    pItem->SetType(0);
    pItem->SetText(0, sName);
    return pSimulation->AddItem(pItem);
}

} // namespace

class TestAnalysisBytes : public QObject
{
    Q_OBJECT

private:
    const qint64 m_nView = 1;
    CIdentitySimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;

private slots:
    void init()
    {
        m_pSimulation = new CIdentitySimulation("wing");
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, m_nView);
    }

    void cleanup()
    {
        ClearRegistries();
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        FlushDeletes();
    }

    void filterIds()
    {
        auto* a = new CTestDataFilter;
        new CTestDataFilter;
        auto* c = new CTestDataFilter;
        QCOMPARE(c->GetId(), qint64(3));
        Filters()->RemoveFilter(3);
        QCOMPARE((new CTestDataFilter)->GetId(), qint64(3));
        Filters()->RemoveFilter(a->GetId());
        auto* d = new CTestDataFilter(7, -1, -1, -1, false);
        Filters()->Register(d);
        Filters()->Register(d);
        QCOMPARE(d->GetId(), qint64(4));
        QCOMPARE(Filters()->GetFilters().size(), 3);
        QCOMPARE(Filters()->FindFilterByKey(d->SaveToByteArray()), d);

        QSignalSpy qDeleted(Filters(), &CDataFilterManager::SignalDataFilterDeleted);
        Filters()->RemoveFilter(42);
        QCOMPARE(qDeleted.size(), 1);
        QCOMPARE(qDeleted[0][0].toLongLong(), qint64(42));
        QCOMPARE(Filters()->GetFilters().size(), 3);

        // The relays carry the filters' signals under the manager's name.
        QSignalSpy qData(Filters(), &CDataFilterManager::SignalSampleDataChanged);
        d->SetColumns(Columns{{5, {1, 2}}});
        QCOMPARE(qData.size(), 1);
        QCOMPARE(qData[0][0].toLongLong(), qint64(4));
    }

    void nothingSavedIsEightZeroBytes()
    {
        const QByteArray qZero(8, '\0');
        QCOMPARE(Filters()->SaveFilters(), qZero);
        QCOMPARE(Items()->SaveItems(), qZero);
        new CTestDataFilter;
        new CTestAnalyzeItem;
        QVERIFY(Filters()->LoadFilters(qZero, {}, {}, 1.7));
        QVERIFY(Items()->LoadItems(qZero, 1.7));
        QVERIFY(Filters()->GetFilters().isEmpty());
        QVERIFY(Items()->GetItems().isEmpty());
    }

    // Save, reload, load: filters still registered are restored in place;
    // filters that went with the reload come back under fresh ids when what
    // they sample is found again, and are dropped with their data sources
    // when it is not; filters the bytes do not hold are removed.
    void roundTripThroughReload()
    {
        CTestAnalysisKinds qKinds;
        const qint64 nBlock1 = AddBlock(m_pSimulation, "Block 1");
        const qint64 nBlock2 = AddBlock(m_pSimulation, "Block 2");
        auto* pLine = new CTestDataFilter(0, m_nSimulation, m_nView, nBlock1);
        pLine->SetColumns(Columns{{-2, {1, 2, 3, 4}}, {5, {0.5, 1.5, 2.5, 3.5}}});
        pLine->SetRangeFilter(5, 1, 3);
        pLine->SetIncludedSamples({0, 1, 2}, false);
        pLine->SelectSamples({1}, -1);
        pLine->SetPropertyString("Name", "Lower line");
        auto* pCut = new CTestDataFilter(7, m_nSimulation, m_nView, -1);
        pCut->SetColumns(Columns{{6, {7, 8}}});
        pCut->SelectSamples({0}, -1);
        auto* pLost = new CTestDataFilter(0, m_nSimulation, m_nView, nBlock2);
        auto* pPlot = new CTestAnalyzeItem(4);
        pPlot->SetName("Cp");
        pPlot->AddDataSource(SourceOn(pPlot, pLine, {-2, 5}));
        pPlot->AddDataSource(SourceOn(pPlot, pCut, {6, 6}));
        pPlot->AddDataSource(SourceOn(pPlot, pLost, {-2, 5}));
        auto* pTable = new CTestAnalyzeItem(0, {});
        pTable->AddDataSource(SourceOn(pTable, pLost, {-2}));
        const qint64 nLineId = pLine->GetId();
        const QByteArray qCutKey = pCut->SaveToByteArray();
        const qint64 nLostId = pLost->GetId();
        const QByteArray qLostKey = pLost->SaveToByteArray();

        const QByteArray qFilterBytes = Filters()->SaveFilters();
        const QByteArray qItemBytes = Items()->SaveItems();
        const QByteArray qCutState = pCut->SaveState();
        QCOMPARE(pLine->GetSaveIndex(), qint64(0));
        QCOMPARE(pLost->GetSaveIndex(), qint64(2));
        QCOMPARE(Filters()->SaveFilters(), qFilterBytes);

        // The reload: the cut's filter went with its selectables, the second
        // block left the simulation and its line went with it, and a filter
        // came that the bytes do not know.
        Filters()->RemoveFilter(pCut->GetId());
        m_pSimulation->RemoveItem(nBlock2, -1);
        Filters()->RemoveFilter(nLostId);
        QCOMPARE(pPlot->GetDataSourceCount(), 1);
        auto* pExtra = new CTestDataFilter(7, m_nSimulation, m_nView, -1);
        const qint64 nExtraId = pExtra->GetId();
        pPlot->AddDataSource(SourceOn(pPlot, pExtra, {1, 2}));
        QPointer<CTestAnalyzeItem> qPlot(pPlot);
        QPointer<CTestAnalyzeItem> qTable(pTable);
        QSignalSpy qGone(Filters(), &CDataFilterManager::SignalDataFilterDeleted);

        QVERIFY(Filters()->LoadFilters(qFilterBytes, {m_nView}, {m_nView}, 1.7));
        QVERIFY(Items()->LoadItems(qItemBytes, 1.7));

        QCOMPARE(Filters()->GetFilter(nLineId), static_cast<CDataFilter*>(pLine));
        CDataFilter* pNewCut = Filters()->FindFilterByKey(qCutKey);
        QVERIFY(pNewCut);
        QVERIFY(pNewCut->GetId() > nExtraId);
        QCOMPARE(pNewCut->GetSimulationId(), m_nSimulation);
        QCOMPARE(pNewCut->GetViewId(), m_nView);
        QCOMPARE(pNewCut->SaveState(), qCutState);
        QVERIFY(!Filters()->FindFilterByKey(qLostKey));
        QVERIFY(!Filters()->GetFilter(nExtraId));
        QCOMPARE(qGone.size(), 1);
        QCOMPARE(qGone[0][0].toLongLong(), nExtraId);
        QCOMPARE(Filters()->GetFilters().size(), 2);

        QCOMPARE(pLine->GetRangeFilter(5), qMakePair(1.0, 3.0));
        QCOMPARE(pLine->GetIncludedSamples(), (QVector<qint64>{0, 1, 2}));
        QCOMPARE(pLine->GetSelectedSamples(), (QVector<qint64>{1}));
        QCOMPARE(pLine->GetName(), QString("Lower line"));
        QCOMPARE(pLine->GetUseCount(), qint64(1));
        QCOMPARE(pNewCut->GetUseCount(), qint64(1));

        // The items are the same objects; the plot draws from the line and
        // the new cut, and the table, whose only filter is gone, has nothing.
        QVERIFY(qPlot && qTable);
        QCOMPARE(Items()->GetItems().size(), 2);
        QCOMPARE(pPlot->GetName(), QString("Cp"));
        QCOMPARE(pPlot->GetDataSourceCount(), 2);
        QCOMPARE(pPlot->GetDataSourceFilterId(0), nLineId);
        QCOMPARE(pPlot->GetDataSourceFilterId(1), pNewCut->GetId());
        QCOMPARE(pPlot->GetDataSource(1)->m_qVariableIds, (QVector<QVector<qint64>>{{6, 6}}));
        QCOMPARE(pTable->GetDataSourceCount(), 0);
    }

    // A reopened session: nothing registered, so every filter and item is
    // made again from its record, with new ids, over the views it maps to.
    void loadIntoEmptyRegistries()
    {
        CTestAnalysisKinds qKinds;
        const qint64 nBlock = AddBlock(m_pSimulation, "Block 1");
        auto* pLine = new CTestDataFilter(0, m_nSimulation, m_nView, nBlock);
        pLine->SetColumns(Columns{{5, {1, 2, 3}}});
        pLine->SetRangeFilter(5, 2, 9);
        auto* pCut = new CTestDataFilter(7, m_nSimulation, m_nView, -1);
        auto* pPlot = new CTestAnalyzeItem(4);
        pPlot->AddDataSource(SourceOn(pPlot, pLine, {-2, 5}));
        pPlot->AddDataSource(SourceOn(pPlot, pCut, {6, 6}));
        const QByteArray qFilterBytes = Filters()->SaveFilters();
        const QByteArray qItemBytes = Items()->SaveItems();
        const QByteArray qPlotKey = pPlot->SaveToByteArray();
        ClearRegistries();

        // Saved view 1 is now view 7; the line needs only its item.
        QVERIFY(Filters()->LoadFilters(qFilterBytes, {3, m_nView}, {5, 7}, 1.7));
        QCOMPARE(Filters()->GetFilters().size(), 2);
        const CDataFilter* pNewLine = Filters()->GetFilters()[0];
        QCOMPARE(pNewLine->GetType(), 0);
        QCOMPARE(pNewLine->GetViewId(), qint64(7));
        QCOMPARE(pNewLine->GetItemId(), nBlock);
        QCOMPARE(pNewLine->GetVisibleFlags(), (QVector<bool>{false, true, true}));
        QVERIFY(Items()->LoadItems(qItemBytes, 1.7));
        CAnalyzeItem* pNewPlot = Items()->FindItemByKey(qPlotKey);
        QVERIFY(pNewPlot);
        QCOMPARE(pNewPlot->GetDataSourceCount(), 2);
        QCOMPARE(pNewPlot->GetDataSourceFilterId(0), pNewLine->GetId());
        ClearRegistries();

        // A saved view that maps to no current view leaves the simulation,
        // and with it the item, unknown: nothing can be made again.
        QVERIFY(Filters()->LoadFilters(qFilterBytes, {3}, {5}, 1.7));
        QVERIFY(Filters()->GetFilters().isEmpty());
    }

    // Bytes that end early are a failed load that changes nothing: every
    // filter and item stays registered, as it was.
    void shortBytesChangeNothing_data()
    {
        QTest::addColumn<int>("nKeep");
        QTest::addColumn<bool>("bItems");
        QTest::newRow("empty filter bytes") << 0 << false;
        QTest::newRow("five filter bytes") << 5 << false;
        QTest::newRow("filter bytes cut in half") << -2 << false;
        QTest::newRow("empty item bytes") << 0 << true;
        QTest::newRow("five item bytes") << 5 << true;
        QTest::newRow("item bytes cut in half") << -2 << true;
    }
    void shortBytesChangeNothing()
    {
        QFETCH(int, nKeep);
        QFETCH(bool, bItems);
        CTestAnalysisKinds qKinds;
        QVector<CTestDataFilter*> qFilters;
        for (int i = 0; i < 3; ++i) {
            qFilters << new CTestDataFilter(7, m_nSimulation, m_nView, -1);
            qFilters.last()->SetColumns(Columns{{5, {1, 2, 3}}});
        }
        QVector<CTestAnalyzeItem*> qItems;
        for (int i = 0; i < 3; ++i) {
            qItems << new CTestAnalyzeItem(4);
            qItems.last()->AddDataSource(SourceOn(qItems.last(), qFilters[i], {-2, 5}));
        }
        const QByteArray qBytes = bItems ? Items()->SaveItems() : Filters()->SaveFilters();
        const QByteArray qShort = nKeep >= 0 ? qBytes.left(nKeep) : qBytes.left(qBytes.size() / 2);
        // The restored copies differ from the registered ones from here on.
        for (CTestDataFilter* p : qFilters)
            p->SetRangeFilter(5, 0, 1);
        for (CTestAnalyzeItem* p : qItems)
            p->SetName("changed");

        QSignalSpy qFilterGone(Filters(), &CDataFilterManager::SignalDataFilterDeleted);
        QSignalSpy qItemGone(Items(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
        if (bItems)
            QVERIFY(!Items()->LoadItems(qShort, 1.7));
        else
            QVERIFY(!Filters()->LoadFilters(qShort, {m_nView}, {m_nView}, 1.7));
        QCOMPARE(qFilterGone.size(), 0);
        QCOMPARE(qItemGone.size(), 0);
        QCOMPARE(Filters()->GetFilters().size(), 3);
        QCOMPARE(Items()->GetItems().size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Filters()->GetFilters()[i], static_cast<CDataFilter*>(qFilters[i]));
            QCOMPARE(Items()->GetItems()[i], static_cast<CAnalyzeItem*>(qItems[i]));
            QCOMPARE(qItems[i]->GetDataSourceCount(), 1);
        }
        // Only records before the cut were restored.
        if (nKeep < 0) {
            if (bItems)
                QCOMPARE(qItems[0]->GetName(), QString());
            else
                QCOMPARE(qFilters[0]->GetRangeColumnIds().size(), 0);
            QCOMPARE(bItems ? qItems[2]->GetName() : QString::number(qFilters[2]->GetRangeColumnIds().size()),
                     bItems ? QString("changed") : QString("1"));
        }
    }

    // A record whose state cannot be read removes that filter or item only;
    // records of unknown kinds are skipped.
    void unreadableStateRemovesOnlyItsOwner()
    {
        CTestAnalysisKinds qKinds;
        auto* a = new CTestDataFilter(7, m_nSimulation, m_nView, -1);
        auto* b = new CTestDataFilter(7, m_nSimulation, m_nView, -1);
        auto* i1 = new CTestAnalyzeItem(4);
        auto* i2 = new CTestAnalyzeItem(4);
        const qint64 nA = a->GetId(), nB = b->GetId(), nI1 = i1->GetId(), nI2 = i2->GetId();
        QByteArray qFilterBytes;
        {
            QDataStream s(&qFilterBytes, QIODevice::WriteOnly);
            QByteArray qAbsurd;
            QDataStream t(&qAbsurd, QIODevice::WriteOnly);
            t << a->CDataPropertyPack::Serialize() << qint64(-1) << qint64(1) << qint64(3) << quint32(0x7fffffff);
            s << qint64(3);
            s << qint64(7) << m_nView << m_pSimulation->GetIdentity() << QByteArray() << a->SaveToByteArray()
              << qAbsurd;
            s << qint64(7) << m_nView << m_pSimulation->GetIdentity() << QByteArray() << b->SaveToByteArray()
              << b->SaveState();
            s << qint64(2) << m_nView << m_pSimulation->GetIdentity() << QByteArray() << QByteArray("key")
              << b->SaveState();
        }
        QVERIFY(Filters()->LoadFilters(qFilterBytes, {m_nView}, {m_nView}, 1.7));
        QVERIFY(!Filters()->GetFilter(nA));
        QCOMPARE(Filters()->GetFilter(nB), static_cast<CDataFilter*>(b));
        QCOMPARE(Filters()->GetFilters().size(), 1);

        QByteArray qItemBytes;
        {
            QDataStream s(&qItemBytes, QIODevice::WriteOnly);
            s << qint64(3) << qint64(4) << i1->SaveToByteArray() << QByteArray("not a state");
            s << qint64(4) << i2->SaveToByteArray() << i2->SaveState();
            s << qint64(7) << QByteArray("work table") << i2->SaveState();
        }
        QVERIFY(Items()->LoadItems(qItemBytes, 1.7));
        QVERIFY(!Items()->GetItem(nI1));
        QCOMPARE(Items()->GetItem(nI2), static_cast<CAnalyzeItem*>(i2));
        QCOMPARE(Items()->GetItems().size(), 1);
    }
};

QTEST_MAIN(TestAnalysisBytes)
#include "tst_analysisbytes.moc"
