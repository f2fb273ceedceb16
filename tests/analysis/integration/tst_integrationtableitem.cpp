// The integration tables: drops grouped into one filter and data source per
// view and simulation, the capability each table asks, the rows kept off the
// property page, the columns of a new source, the module's preset, and a
// save and reload of filters and tables.
#include "analysis/integration/fluxdatafilter.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "analysis/integration/integrationtableitem.h"
#include "mainwindow/itempaneldrag.h"
#include "support/integrationworld.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using namespace TestAnalysis;

const qint64 View = CSelectableWorld::ViewId;

// An item-panel drag of the selectables, all of one view and simulation.
std::unique_ptr<QMimeData> PanelDrag(const QVector<const ISelectable*>& qSelectables)
{
    QVector<qint64> qItems, qMasks, qIds;
    for (const ISelectable* p : qSelectables) {
        qItems << p->GetItemId();
        qMasks << p->GetMask();
        qIds << p->GetId();
    }
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    const ISelectable* pFirst = qSelectables.value(0);
    s << qint64(-1) << (pFirst ? pFirst->GetViewId() : View) << (pFirst ? pFirst->GetSimulationId() : qint64(-1))
      << qItems << qMasks << qIds;
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), qData);
    return pMime;
}

int TotalFluxCalls(const QVector<CStandInSurface*>& q)
{
    int n = 0;
    for (const CStandInSurface* p : q)
        n += p->m_qFluxCalls.size();
    return n;
}

} // namespace

class TestIntegrationTableItem : public QObject
{
    Q_OBJECT

private slots:
    // The Part's drop cases: per case, which surfaces are dropped in how many
    // drags, and how many filters and sources the flux table then has.
    void drops_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<int>("nFilters");
        QTest::addColumn<QVector<int>>("qSubjectCounts");
        QTest::newRow("three surfaces of one view") << "one view" << 1 << QVector<int>{3};
        QTest::newRow("the same three again") << "again" << 1 << QVector<int>{3};
        QTest::newRow("two simulations") << "two simulations" << 2 << QVector<int>{2, 1};
        QTest::newRow("one simulation in two views") << "two views" << 2 << QVector<int>{2, 1};
        QTest::newRow("incapable surface in a mix") << "mix" << 1 << QVector<int>{2};
    }
    void drops()
    {
        QFETCH(QString, sCase);
        QFETCH(int, nFilters);
        QFETCH(QVector<int>, qSubjectCounts);
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        CStandInSurface* c = w.AddSurface(3, true, sCase != "mix");
        const QVector<CStandInSurface*> qAll{a, b, c};
        auto* pItem = static_cast<CIntegrationTableItem*>(Items()->CreateItem(1));
        QVERIFY(pItem);
        QCOMPARE(pItem->GetType(), 1);
        QVERIFY(pItem->GetSupportedDataFilterTypeList().isEmpty());

        if (sCase == "two simulations" || sCase == "two views") {
            CStandInSurface* pOther = nullptr;
            if (sCase == "two simulations") {
                CIntegrationSimulation* pSecond = w.AddSimulation();
                pOther = w.AddSurface(4, true, true, View, pSecond);
            } else {
                w.ShowInView(w.m_nSimulationId, 2);
                pOther = w.AddSurface(4, true, true, 2);
            }
            pItem->DropMimeData(PanelDrag({a, b}).get());
            pItem->DropMimeData(PanelDrag({pOther}).get());
        } else {
            auto pDrag = PanelDrag({a, b, c});
            QVERIFY(pItem->CanDropMimeData(pDrag.get()));
            pItem->DropMimeData(pDrag.get());
            if (sCase == "again") {
                const int nCalls = TotalFluxCalls(qAll);
                QSignalSpy qData(Filters()->GetFilter(pItem->GetDataSourceFilterId(0)),
                                 &CDataFilter::SignalSampleDataChanged);
                pItem->DropMimeData(pDrag.get());
                // Recalculated once, from the cache: no surface integrated.
                QCOMPARE(qData.size(), 1);
                QCOMPARE(TotalFluxCalls(qAll), nCalls);
            }
        }

        QCOMPARE(pItem->GetDataSourceCount(), nFilters);
        QCOMPARE(Filters()->GetFilters().size(), nFilters);
        for (int i = 0; i < nFilters; ++i) {
            auto* f = qobject_cast<CFluxDataFilter*>(Filters()->GetFilter(pItem->GetDataSourceFilterId(i)));
            QVERIFY(f);
            QCOMPARE(f->GetSelectables().size(), qSubjectCounts[i]);
            QCOMPARE(f->GetSampleCount(), qint64(qSubjectCounts[i]));
        }
    }

    // Which table takes what: the flux table scalar-capable surfaces, the
    // force table force-capable ones; a lone incapable surface is refused.
    void capabilities()
    {
        CIntegrationWorld w;
        CStandInSurface* pScalar = w.AddSurface(1, false, true);
        CStandInSurface* pForce = w.AddSurface(2, true, false);
        CAnalyzeItem* pFlux = Items()->CreateItem(1);
        CAnalyzeItem* pForces = Items()->CreateItem(2);
        QVERIFY(!pFlux->CanDropMimeData(PanelDrag({pForce}).get()));
        QVERIFY(!pForces->CanDropMimeData(PanelDrag({pScalar}).get()));
        QCOMPARE(pForces->DecodeMimeData(PanelDrag({pScalar, pForce, pForce}).get()),
                 QVector<qint64>({pForce->GetId(), pForce->GetId()}));
        // Foreign or damaged drags give nothing.
        QMimeData qEmpty;
        QVERIFY(!pForces->CanDropMimeData(&qEmpty));
        auto pNoItems = PanelDrag({});
        QVERIFY(pForces->DecodeMimeData(pNoItems.get()).isEmpty());

        pForces->AddDataFromSelectables({pScalar->GetId(), pForce->GetId(), 424242}, 0);
        QCOMPARE(pForces->GetDataSourceCount(), 1);
        auto* f = qobject_cast<CForceIntegrationDataFilter*>(Filters()->GetFilter(pForces->GetDataSourceFilterId(0)));
        QVERIFY(f);
        QCOMPARE(f->GetSelectables(), QVector<qint64>({pForce->GetId()}));
        pForces->AddDataFromSelectables({pScalar->GetId()}, 0);
        QCOMPARE(Filters()->GetFilters().size(), 1);
    }

    // A new source draws every column of its filter, time columns included;
    // no column, "SelectData" or "UnifyData" row is shown; the simulation
    // presets each new filter once.
    void sourcesAndRows()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        CAnalyzeItem* pItem = Items()->CreateItem(2);
        pItem->DropMimeData(PanelDrag({a}).get());
        pItem->DropMimeData(PanelDrag({b}).get());
        QCOMPARE(w.m_pIntegration->m_qPreset.size(), 1);
        QCOMPARE(w.m_pIntegration->m_qPreset[0], Filters()->GetFilter(pItem->GetDataSourceFilterId(0)));

        const CDataFilter* f = Filters()->GetFilter(pItem->GetDataSourceFilterId(0));
        const CDataSource* pSource = pItem->GetDataSource(0);
        const QList<qint64> qColumns = f->GetColumnIds();
        QCOMPARE(pSource->m_qVariableIds.value(0), QVector<qint64>(qColumns.begin(), qColumns.end()));
        QVERIFY(qColumns.contains(-10));
        QCOMPARE(qColumns.size(), 23);

        for (int c = 0; c < CTableItem::MaxColumnCount; ++c) {
            const QString sRow = QString("Column%1").arg(c);
            QVERIFY(pItem->GetProperty(sRow).GetBool("IsHiddenData", false));
            QVERIFY(pSource->GetProperty(sRow).GetBool("IsHiddenData", false));
        }
        QVERIFY(pSource->GetProperty("SelectData").GetBool("IsHiddenData", false));
        QVERIFY(pSource->GetProperty("UnifyData").GetBool("IsHiddenData", false));
    }

    // Filters first, tables second: the table comes back on its filter with
    // its subjects.
    void saveAndReload()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CAnalyzeItem* pItem = Items()->CreateItem(1);
        pItem->DropMimeData(PanelDrag({a}).get());
        const QByteArray qFilters = Filters()->SaveFilters();
        const QByteArray qItems = Items()->SaveItems();
        ClearRegistries();
        QVERIFY(Filters()->LoadFilters(qFilters, {View}, {View}, 1.7));
        QVERIFY(Items()->LoadItems(qItems, 1.7));
        QCOMPARE(Items()->GetItems().size(), 1);
        CAnalyzeItem* pBack = Items()->GetItems().first();
        QCOMPARE(pBack->GetType(), 1);
        QCOMPARE(pBack->GetDataSourceCount(), 1);
        auto* f = qobject_cast<CFluxDataFilter*>(Filters()->GetFilter(pBack->GetDataSourceFilterId(0)));
        QVERIFY(f);
        QCOMPARE(f->GetSelectables(), QVector<qint64>({a->GetId()}));
        QCOMPARE(f->GetUseCount(), qint64(1));
    }
};

QTEST_MAIN(TestIntegrationTableItem)
#include "tst_integrationtableitem.moc"
