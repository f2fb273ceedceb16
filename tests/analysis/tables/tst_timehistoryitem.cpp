// The time-history item: made by code 6 with its work table, the surfaces it
// accepts from the item panel, the replacement of its data source by a new
// filter, its names, its refusal of a simulation with a single time, and its
// data-source rows.
#include "analysis/tables/timehistoryitem.h"
#include "analysis/tables/worktableitem.h"
#include "support/historyworld.h"
#include "support/scriptedprompt.h"
#include "support/testmodule.h"
#include "support/testselectable.h"

#include <QtTest>

#include <memory>

namespace {

using namespace TestAnalysis;

CTimeHistoryItem* NewHistoryItem()
{
    return qobject_cast<CTimeHistoryItem*>(Items()->CreateItem(6));
}

CTimeHistoryDataFilter* SourceFilter(CAnalyzeItem* pItem)
{
    return qobject_cast<CTimeHistoryDataFilter*>(Filters()->GetFilter(pItem->GetDataSourceFilterId(0)));
}

} // namespace

class TestTimeHistoryItem : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ClearRegistries(); }

    void madeWithWorkTable()
    {
        CTimeHistoryItem* pItem = NewHistoryItem();
        QVERIFY(pItem);
        QCOMPARE(pItem->GetType(), 6);
        QCOMPARE(pItem->GetSupportedDataFilterTypeList(), QVector<qint64>({8}));
        QCOMPARE(pItem->GetColumnRoleNames(), QStringList({"Time", "Value"}));
        QVERIFY(pItem->IsSingleDataSource());
        auto* pTable = qobject_cast<CWorkTableItem*>(Items()->GetItem(pItem->GetLinkedItemId()));
        QVERIFY(pTable);
        QCOMPARE(pTable->GetLinkedItemId(), pItem->GetId());
        QCOMPARE(pItem->GetProperty("XLabel").GetString("PlaceHolder", QString()), QString("Physical Time"));
        QCOMPARE(pItem->GetPropertyString("LineWidth", QString()), QString("2"));
    }

    // Of four dragged selectables a Kovra zone and one with nothing to draw
    // are refused; the drop takes the first of the others. A second drop
    // replaces source and filter without the item deleting itself over the
    // old filter's removal.
    void dropsAndReplacement()
    {
        SHistoryWorld w;
        CTimeHistoryItem* pItem = NewHistoryItem();
        const qint64 nItemId = pItem->GetId();
        CPointCloudSelectable* pZone = w.NewCloud(w.m_qCloud, 0x80);
        auto* pEmpty = new CTestSelectable(0, w.m_nSimulationId, SHistoryWorld::View);
        CPointCloudSelectable* pOther = w.NewCloud(w.m_qCloud, 0);
        const QVector<qint64> qDragged{pZone->GetId(), w.m_pCloud->GetId(), pEmpty->GetId(), pOther->GetId()};
        std::unique_ptr<QMimeData> pMime(w.Drag(qDragged));
        QCOMPARE(pItem->DecodeMimeData(pMime.get()), QVector<qint64>({w.m_pCloud->GetId(), pOther->GetId()}));
        QVERIFY(pItem->CanDropMimeData(pMime.get()));
        pItem->DropMimeData(pMime.get());
        QCOMPARE(pItem->GetDataSourceCount(), 1);
        CTimeHistoryDataFilter* f = SourceFilter(pItem);
        QVERIFY(f);
        QCOMPARE(f->GetSourceSelectableId(), w.m_pCloud->GetId());
        QCOMPARE(pItem->GetDataSource(0)->m_qVariableIds.value(0), QVector<qint64>({-100}));
        const qint64 nOldMarker = (f->AddPoint({1, 0, 0}), f->GetMarkerSelectableId());

        std::unique_ptr<QMimeData> pSecond(w.Drag({pOther->GetId()}));
        pItem->DropMimeData(pSecond.get());
        FlushDeletes();
        QCOMPARE(Items()->GetItem(nItemId), pItem);
        QCOMPARE(pItem->GetDataSourceCount(), 1);
        QCOMPARE(Filters()->GetFilters().size(), 1);
        QVERIFY(!CSelectableManager::Instance()->GetSelectable(-1, -1, nOldMarker));
        QCOMPARE(SourceFilter(pItem)->GetSourceSelectableId(), pOther->GetId());
        QVERIFY(SourceFilter(pItem)->GetPoints().isEmpty());
        const CAnalyzeItem* pTable = Items()->GetItem(pItem->GetLinkedItemId());
        QCOMPARE(pTable->GetDataSourceCount(), 1);
        QCOMPARE(pTable->GetDataSourceFilterId(0), pItem->GetDataSourceFilterId(0));

        // Deleting the source surface removes the filter, and with it the
        // single-source item.
        CSelectableManager::Instance()->UnregisterSelectable(pOther, true);
        FlushDeletes();
        QVERIFY(!Items()->GetItem(nItemId));
    }

    void zoneRuleBelongsToModuleZero()
    {
        SHistoryWorld w(new CTestSimulation(2));
        CTimeHistoryItem* pItem = NewHistoryItem();
        CPointCloudSelectable* pZone = w.NewCloud(w.m_qCloud, 0x80);
        std::unique_ptr<QMimeData> pMime(w.Drag({pZone->GetId()}));
        QCOMPARE(pItem->DecodeMimeData(pMime.get()), QVector<qint64>({pZone->GetId()}));
    }

    void names_data()
    {
        QTest::addColumn<QString>("sTypeText");
        QTest::addColumn<QString>("sName");
        QTest::newRow("with item type") << "Boundary Conditions" << "Time History - Wall - Boundary Conditions";
        QTest::newRow("without") << "" << "Time History - Wall";
    }
    void names()
    {
        QFETCH(QString, sTypeText);
        QFETCH(QString, sName);
        SHistoryWorld w;
        auto* pModule = new CTestModule(0, "Kovra");
        CModuleInterface::GetModuleList() << pModule;
        // Drawables of none of the source kinds: accepted, its curves missing.
        auto* pWall = new CTestSelectable(4, w.m_nSimulationId, SHistoryWorld::View);
        pWall->AddTestDrawable();
        pWall->SetColumnCount(2);
        pWall->SetColumnText(0, "Wall");
        pModule->m_qItemTypeTexts.insert(pWall->GetBaseMask(), sTypeText);
        CTimeHistoryItem* pItem = NewHistoryItem();
        std::unique_ptr<QMimeData> pMime(w.Drag({pWall->GetId()}));
        pItem->DropMimeData(pMime.get());
        CTimeHistoryDataFilter* f = SourceFilter(pItem);
        QVERIFY(f);
        f->AddPoint({0, 0, 0});
        QVERIFY(f->GetProbes()[0].qNodes.isEmpty());
        QCOMPARE(f->GetValue(0, -10000), 999999.0);
        CModuleInterface::GetModuleList().removeAll(pModule);
        delete pModule;
        QCOMPARE(pItem->GetName(), sName);
        QCOMPARE(Items()->GetItem(pItem->GetLinkedItemId())->GetName(), "Work Table: " + sName);
    }

    // A simulation with a single stored time: its surfaces are not offered,
    // and one that arrives nonetheless brings a warning, the item keeping
    // the source it has.
    void singleTimeRefused()
    {
        SHistoryWorld w;
        CScriptedPrompt qPrompt;
        CTimeHistoryItem* pItem = NewHistoryItem();
        pItem->AddDataFromSelectables({w.m_pCloud->GetId()}, 8);
        const qint64 nFilter = pItem->GetDataSourceFilterId(0);
        w.SetTimes({4.0});
        CPointCloudSelectable* pOther = w.NewCloud(w.m_qCloud, 0);
        std::unique_ptr<QMimeData> pMime(w.Drag({pOther->GetId()}));
        QVERIFY(!pItem->CanDropMimeData(pMime.get()));
        pItem->AddDataFromSelectables({pOther->GetId()}, 8);
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList({"W:Time History Plot:This simulation does not have transient data.\n"
                              "Time History Plot requires multiple time steps."}));
        QCOMPARE(pItem->GetDataSourceCount(), 1);
        QCOMPARE(pItem->GetDataSourceFilterId(0), nFilter);
    }

    // The source's own rows are hidden, its filter is shown in the 3-D view
    // in the item's colour, and the source's actions do nothing.
    void dataSourceRows()
    {
        SHistoryWorld w;
        CTimeHistoryItem* pItem = NewHistoryItem();
        pItem->AddDataFromSelectables({w.m_pCloud->GetId()}, 8);
        CDataSource* pSource = pItem->GetDataSource(0);
        for (const char* pRow : {"Name", "SelectData", "UnifyData"})
            QVERIFY2(pSource->GetProperty(pRow).GetBool("IsHiddenData", false), pRow);
        CTimeHistoryDataFilter* f = SourceFilter(pItem);
        QCOMPARE(f->GetPropertyString("Color", QString()), QColor(0, 170, 255).name());
        QVERIFY(f->GetPropertyBool("IsVisible", false));
        CScriptedAnalysisDialogs qDialogs;
        pItem->TriggerDataSourceAction(0, "SelectData");
        QVERIFY(qDialogs.m_qAsked.isEmpty());
    }
};

QTEST_MAIN(TestTimeHistoryItem)
#include "tst_timehistoryitem.moc"
