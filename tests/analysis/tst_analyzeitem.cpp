// Analysis items, their manager and the item widget base: ids, activation
// and selection, titles, colours, data sources and the use counts of their
// filters, the relay of sample signals to the widgets, restoring, drag
// payloads and the making of filters from dropped selectables.
#include "core/userprompt.h"
#include "render/colormap/colormap.h"
#include "render/selectable/selectablemanager.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testselectable.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Columns = QMap<qint64, QVector<double>>;
using namespace TestAnalysis;

// A work table that mirrors the chart it was made for.
class CTestWorkTable : public CTestAnalyzeItem
{
public:
    explicit CTestWorkTable(qint64 nLinked) : CTestAnalyzeItem(7, {}, false), m_nLinked(nLinked)
    {
        CAnalyzeItemManager::Instance()->Register(this);
    }
    qint64 GetLinkedItemId() const override { return m_nLinked; }
    bool IsLinkedWorkTable() const override { return true; }
    qint64 m_nLinked;
};

// Hands a drag or drop event straight to the widget's handlers: outside a
// real drag the application's own routing of drop events has no drag to
// consult.
void Deliver(QWidget* pWidget, QEvent* pEvent)
{
    static_cast<QObject*>(pWidget)->event(pEvent);
}

QVector<QVector<qint64>> ColumnLists(CAnalyzeItem* pItem)
{
    QVector<QVector<qint64>> q;
    for (int i = 0; i < pItem->GetDataSourceCount(); ++i)
        q << pItem->GetDataSource(i)->m_qVariableIds.value(0);
    return q;
}

// An item-panel payload with the given tag and lists.
QMimeData* PanelPayload(qint64 nTag, qint64 nView, qint64 nSimulation, const QVector<qint64>& qItems,
                        const QVector<qint64>& qMasks, const QVector<qint64>& qSelectables, int nCut = 0)
{
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    s << nTag << nView << nSimulation << qItems << qMasks << qSelectables;
    auto* p = new QMimeData;
    p->setData("application/x-qabstractitemmodeldatalist", q.left(q.size() - nCut));
    return p;
}

// A selectable of simulation 1 in view 1 that offers the filter kinds.
CTestSelectable* Line(const QString& sName, const QVector<qint64>& qKinds, qint64 nScalar = -1)
{
    auto* p = new CTestSelectable(16, 1, 1, 3);
    p->SetAnalyzeDataFilterList(qKinds);
    p->SetColumnText(0, "Block 1");
    p->SetColumnText(1, sName);
    if (nScalar != -1) {
        // The variable shown is that of the selectable's drawables.
        p->AddTestDrawable();
        p->SetScalarVariableId(nScalar, false);
    }
    return p;
}

CTestSelectable* Cuttable(const DVector3D& dMin, const DVector3D& dMax, qint64 nScalar = -1)
{
    auto* p = Line("cut", {1});
    p->SetCanCalculatePlaneIntersection(true);
    p->AddTestDrawable()->SetBox(dMin, dMax);
    p->SetScalarVariableId(nScalar, false);
    return p;
}

} // namespace

Q_DECLARE_METATYPE(DVector3D)

class TestAnalyzeItem : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ClearRegistries();
        for (ISelectable* p : CSelectableManager::Instance()->GetViewSelectables(1))
            CSelectableManager::Instance()->UnregisterSelectable(p, true);
        FlushDeletes();
    }

    void idsCreationAndSelection()
    {
        for (qint64 nId : {1, 2, 5})
            Items()->Register(new CTestAnalyzeItem(0, {}, false), nId);
        QCOMPARE(Items()->NextItemId(), qint64(6));
        auto* pSix = new CTestAnalyzeItem;
        QCOMPARE(pSix->GetId(), qint64(6));
        Items()->Register(pSix);
        QCOMPARE(Items()->GetItems().size(), 4);
        Items()->DeleteItem(6);
        QCOMPARE(Items()->NextItemId(), qint64(6));
        Items()->DeleteItem(1);
        Items()->DeleteItem(2);
        QCOMPARE(Items()->NextItemId(), qint64(6));
        QVERIFY(!Items()->GetItem(-1));

        QSignalSpy qDeleted(Items(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
        Items()->DeleteItem(42);
        QCOMPARE(qDeleted.size(), 0);

        // Active item: a new id is announced, the same id is not, and the
        // active id outlives its item.
        QSignalSpy qSelected(Items(), &CAnalyzeItemManager::SignalAnalyzeItemSelected);
        CAnalyzeItem* pFive = Items()->GetItem(5);
        emit pFive->SignalItemSelected(5);
        emit pFive->SignalItemSelected(5);
        QCOMPARE(qSelected.size(), 1);
        Items()->DeleteItem(5);
        QCOMPARE(Items()->GetActiveItemId(), qint64(5));

        // The factory: unknown codes and lone work tables make nothing; a
        // chart brings its work table.
        CTestAnalysisKinds qKinds;
        const AnalysisKinds::ItemFactory fOld =
            AnalysisKinds::SetItemFactory(7, [](qint64 nLinked) { return new CTestWorkTable(nLinked); });
        QSignalSpy qCreated(Items(), &CAnalyzeItemManager::SignalAnalyzeItemCreated);
        QVERIFY(!Items()->CreateItem(7));
        QVERIFY(!Items()->CreateItem(9));
        QCOMPARE(qCreated.size(), 0);
        CAnalyzeItem* pChart = Items()->CreateItem(4);
        QVERIFY(pChart);
        QCOMPARE(qCreated.size(), 2);
        const QVector<CAnalyzeItem*> qAll = Items()->GetItems();
        QCOMPARE(qAll.last()->GetType(), 7);
        QCOMPARE(qAll.last()->GetLinkedItemId(), pChart->GetId());
        QCOMPARE(pChart->GetLinkedItemId(), qAll.last()->GetId());
        QVERIFY(Items()->CreateItem(0));
        QCOMPARE(qCreated.size(), 3);
        AnalysisKinds::SetItemFactory(7, fOld);

        // Two items draw independent keys; a key names its type.
        auto* a = new CTestAnalyzeItem(4);
        auto* b = new CTestAnalyzeItem(4);
        QVERIFY(a->GetKeyNumber() != b->GetKeyNumber());
        QCOMPARE(Items()->FindItemByKey(b->SaveToByteArray()), b);
        QVERIFY(!CTestAnalyzeItem(6, {}, false).MatchesKey(a->SaveToByteArray()));
        QCOMPARE(CTestAnalyzeItem(8, {}, false).GetType(), 8);
    }

    // A double click on a widget, or the item asking to be shown, reaches the
    // manager's activation signal exactly once.
    void activationAndContextMenu()
    {
        auto* pItem = new CTestAnalyzeItem;
        Items()->Register(pItem);
        QSignalSpy qActivated(Items(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
        QWidget* pWidget = pItem->GetWidget(0);
        pWidget->resize(50, 50);
        QTest::mouseDClick(pWidget, Qt::LeftButton);
        QCOMPARE(qActivated.size(), 1);
        QCOMPARE(qActivated[0][0].toLongLong(), pItem->GetId());
        QVERIFY(!pItem->GetWidget(2));
        QCOMPARE(pItem->GetWidget(0), pWidget);

        pItem->EnsureWidgetLoaded(0);
        pItem->EnsureWidgetLoaded(0);
        pItem->EnsureWidgetLoaded(1);
        QCOMPARE(pItem->TestWidget(0)->m_qCalls, QStringList{"rebuild"});

        CScriptedPrompt qPrompt;
        pItem->ShowContextMenu();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"M:Delete"});
        QVERIFY(Items()->GetItem(pItem->GetId()));
        qPrompt.m_qMenuChoices << 0;
        QPointer<CTestAnalyzeItem> qItem(pItem);
        QPointer<QWidget> qWidget(pWidget);
        pItem->ShowContextMenu();
        QVERIFY(!Items()->GetItem(pItem->GetId()));
        // Deleted later; its widget goes with it. A double click on the
        // widget of a deleted item asks for nothing.
        QTest::mouseDClick(pWidget, Qt::LeftButton);
        QCOMPARE(qActivated.size(), 1);
        FlushDeletes();
        QVERIFY(!qItem);
        FlushDeletes();
        QVERIFY(!qWidget);
    }

    void titles_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<QVector<qint64>>("qSupported");
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QVector<QVector<qint64>>>("qSources");
        QTest::addColumn<bool>("bFilterGone");
        QTest::addColumn<QString>("sTitle");
        const QVector<qint64> qScatter{0, 1, 4, 6, 7};
        QTest::newRow("named") << 4 << qScatter << "Lift" << QVector<QVector<qint64>>{{-5, -6}} << false << "Lift";
        QTest::newRow("no data") << 4 << qScatter << "" << QVector<QVector<qint64>>{} << false
                                 << "Plot: No Data [0 Items]";
        QTest::newRow("one column") << 4 << qScatter << "" << QVector<QVector<qint64>>{{-6}} << false
                                    << "Plot: Y [1 Items]";
        QTest::newRow("second name first") << 4 << qScatter << "" << QVector<QVector<qint64>>{{-5, -6}} << false
                                           << "Plot: Y vs X [1 Items]";
        QTest::newRow("three columns") << 4 << qScatter << "" << QVector<QVector<qint64>>{{-5, -6, 12}} << false
                                       << "Plot: X, Y, Var12 [1 Items]";
        QTest::newRow("longer source adds its further names")
            << 4 << qScatter << "" << QVector<QVector<qint64>>{{-5}, {-6, 12}, {-7}} << false
            << "Plot: Var12 vs X [3 Items]";
        QTest::newRow("filter gone") << 6 << qScatter << "" << QVector<QVector<qint64>>{{-5, -6}} << true
                                     << "Plot: - vs - [1 Items]";
        QTest::newRow("no supported list") << 1 << QVector<qint64>{} << "" << QVector<QVector<qint64>>{{-5}} << false
                                           << "Table: Flux Integration [1 Items]";
        QTest::newRow("work table") << 7 << QVector<qint64>{} << "" << QVector<QVector<qint64>>{} << false
                                    << "Table: Work Table [0 Items]";
    }
    void titles()
    {
        QFETCH(int, nType);
        QFETCH(QVector<qint64>, qSupported);
        QFETCH(QString, sName);
        QFETCH(QVector<QVector<qint64>>, qSources);
        QFETCH(bool, bFilterGone);
        QFETCH(QString, sTitle);
        auto* pItem = new CTestAnalyzeItem(nType, qSupported);
        auto* f = new CTestDataFilter;
        for (const QVector<qint64>& q : qSources)
            pItem->AddDataSource(SourceOn(pItem, bFilterGone ? nullptr : f, q));
        QSignalSpy qNamed(Items(), &CAnalyzeItemManager::SignalAnalyzeItemNameChanged);
        pItem->SetName(sName);
        pItem->SetName(sName);
        QCOMPARE(qNamed.size(), sName.isEmpty() ? 0 : 1);
        QCOMPARE(pItem->GetTitle(), sTitle);
        QCOMPARE(pItem->GetPropertyString("Name", ""), sName);
    }

    // The first nine data sources take the colour table at 0, 1, 0.5, 0.25,
    // 0.75, 0.125, 0.875, 0.375 and 0.625; the tenth starts again.
    void dataSourceColours()
    {
        auto* pItem = new CTestAnalyzeItem;
        for (int i = 0; i < 10; ++i)
            pItem->AddDataSource(CDataSource(pItem->GetId(), -1));
        SColormap sTable;
        sTable.SetRange(0.0, 1.0);
        const QVector<double> qStops{0, 1, 0.5, 0.25, 0.75, 0.125, 0.875, 0.375, 0.625, 0};
        for (int i = 0; i < 10; ++i)
            QCOMPARE(pItem->GetDataSource(i)->GetPropertyString("Color", ""), sTable.GetColor(qStops[i]).name());
        QVERIFY(pItem->GetDataSource(0)->GetPropertyString("Color", "") !=
                pItem->GetDataSource(1)->GetPropertyString("Color", ""));
    }

    void dataSourcesHoldTheirFilters()
    {
        auto* a = new CTestDataFilter;
        auto* b = new CTestDataFilter;
        auto* c = new CTestDataFilter;
        const qint64 nA = a->GetId(), nB = b->GetId(), nC = c->GetId();
        auto* pItem = new CTestAnalyzeItem;
        CTestAnalyzeItemWidget* pWidget = pItem->TestWidget(1);
        QSignalSpy qCount(Items(), &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged);
        for (CDataFilter* f : {static_cast<CDataFilter*>(b), static_cast<CDataFilter*>(a),
                               static_cast<CDataFilter*>(b), static_cast<CDataFilter*>(a),
                               static_cast<CDataFilter*>(c)})
            pItem->AddDataSource(SourceOn(pItem, f, {-5, -6}));
        QCOMPARE(a->GetUseCount(), qint64(2));
        QCOMPARE(qCount.size(), 5);
        QCOMPARE(pItem->m_nChanges, 5);
        QCOMPARE(pItem->FindDataSourcesOnFilter(nB), (QVector<qint64>{2, 0}));
        QVERIFY(pItem->HasDataSourceOnFilter(nC));

        // One of two data sources on a filter leaves it, the last removes it.
        pItem->RemoveDataSource(3);
        QCOMPARE(Filters()->GetFilter(nA), a);
        QSignalSpy qGone(Filters(), &CDataFilterManager::SignalDataFilterDeleted);
        pItem->RemoveDataSource(1);
        QVERIFY(!Filters()->GetFilter(nA));
        QCOMPARE(qGone.size(), 1);
        pItem->RemoveDataSource(7);
        QCOMPARE(pItem->GetDataSourceCount(), 3);

        // A deleted filter takes every data source on it, highest index first.
        pWidget->m_qCalls.clear();
        Filters()->RemoveFilter(nB);
        QCOMPARE(pWidget->m_qCalls, (QStringList{"removed 1", "removed 0"}));
        QCOMPARE(pItem->GetDataSourceCount(), 1);
        QCOMPARE(pItem->GetDataSourceFilterId(0), nC);
        QCOMPARE(pItem->GetDataSourceFilterId(1), qint64(-1));

        // Deleting the item releases what it holds at once, before the item
        // itself goes.
        QPointer<CTestAnalyzeItem> pGoing(pItem);
        Items()->DeleteItem(pItem->GetId());
        QVERIFY(!Filters()->GetFilter(nC));
        QVERIFY(pGoing);
        FlushDeletes();
        QVERIFY(!pGoing);
    }

    // An item that shows one data source goes with the filter of all of
    // them, after it has said so; other items only lose those sources.
    void singleSourceItemGoesWithItsFilter()
    {
        auto* f = new CTestDataFilter;
        auto* g = new CTestDataFilter;
        auto* pSingle = new CTestAnalyzeItem(6);
        pSingle->m_bSingleDataSource = true;
        pSingle->AddDataSource(SourceOn(pSingle, f, {-8, 5}));
        auto* pEmpty = new CTestAnalyzeItem(6);
        pEmpty->m_bSingleDataSource = true;
        auto* pOther = new CTestAnalyzeItem(4);
        pOther->AddDataSource(SourceOn(pOther, f, {-5, -6}));
        pOther->AddDataSource(SourceOn(pOther, g, {-5, -6}));
        QPointer<CTestAnalyzeItem> qSingle(pSingle);
        QPointer<CTestAnalyzeItem> qEmpty(pEmpty);
        QSignalSpy qDeleted(Items(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);

        Filters()->RemoveFilter(f->GetId());
        QCOMPARE(qDeleted.size(), 2);
        QVERIFY(!Items()->GetItem(pSingle->GetId()));
        QVERIFY(qSingle);
        QCOMPARE(pOther->GetDataSourceCount(), 1);
        FlushDeletes();
        QVERIFY(!qSingle);
        QVERIFY(!qEmpty);
    }

    // The filters' sample signals reach widget 0, then widget 1, once per
    // data source on that filter, highest index first.
    void sampleSignalsReachTheWidgets()
    {
        auto* f = new CTestDataFilter;
        auto* g = new CTestDataFilter;
        f->SetColumns(Columns{{5, {1, 2, 3}}});
        auto* pItem = new CTestAnalyzeItem;
        pItem->AddDataSource(SourceOn(pItem, f, {-2, 5}));
        pItem->AddDataSource(SourceOn(pItem, g, {-2, 5}));
        pItem->AddDataSource(SourceOn(pItem, f, {-2, 5}));
        CTestAnalyzeItemWidget* w0 = pItem->TestWidget(0);
        CTestAnalyzeItemWidget* w1 = pItem->TestWidget(1);

        f->SelectSamples({1}, 77);
        f->SetSampleSelected(2, true, 78);
        f->SetRangeFilter(5, 2, 9);
        f->SetColumns(Columns{{5, {4, 5}}});
        emit f->SignalSampleCountChanged(f->GetId(), 2);
        emit f->SignalSampleVisibleChanged(f->GetId(), qint64(1));
        const QStringList qExpected{"selected 2 1 77", "selected 0 1 77", "selection 2 2 78", "selection 0 2 78",
                                    "visibles 2 0",    "visibles 0 0",    "data 2",           "data 0",
                                    "count 2 2",       "count 0 2",       "visible 2 1",      "visible 0 1"};
        QCOMPARE(w0->m_qCalls, qExpected);
        QCOMPARE(w1->m_qCalls, qExpected);
        QCOMPARE(w0->GetDataFilter(1), static_cast<CDataFilter*>(g));
        QVERIFY(!w0->GetDataFilter(3));
        QVERIFY(!w0->GetDataFilter(-1));
    }

    void dataSourceRows()
    {
        auto* f = new CTestDataFilter;
        auto* g = new CTestDataFilter;
        g->m_bCanToggleVisible = false;
        auto* pItem = new CTestAnalyzeItem;
        pItem->AddDataSource(SourceOn(pItem, f, {-5, -6}));
        pItem->AddDataSource(SourceOn(pItem, g, {-5, -6}));
        for (int i = 0; i < 2; ++i)
            pItem->GetDataSource(i)->SetProperty(CDataProperty("Data", "IsVisible", "IsVisible", 7, "0"));
        QCOMPARE(f->GetPropertyString("Color", ""), pItem->GetDataSource(0)->GetPropertyString("Color", ""));
        const QString sOwnColor = g->GetPropertyString("Color", "");
        QSignalSpy qRows(Items(), &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged);

        // Only a filter that can follow its data sources takes their colour
        // and visibility; the change is announced either way.
        for (int i = 0; i < 2; ++i) {
            CDataFilter* pFilter = i == 0 ? static_cast<CDataFilter*>(f) : g;
            pItem->GetDataSource(i)->SetPropertyString("Color", "#ff0000");
            pItem->GetDataSource(i)->SetPropertyString("IsVisible", "1");
            QCOMPARE(pFilter->GetPropertyString("IsVisible", ""), QString(i == 0 ? "1" : "0"));
            pItem->GetDataSource(i)->SetPropertyString("IsVisible", "0");
            QCOMPARE(pFilter->GetPropertyString("IsVisible", ""), QString("0"));
        }
        QCOMPARE(f->GetPropertyString("Color", ""), QString("#ff0000"));
        QCOMPARE(g->GetPropertyString("Color", ""), sOwnColor);
        QCOMPARE(qRows.size(), 6);
        QCOMPARE(qRows[3][1].toLongLong(), qint64(1));
        QCOMPARE(qRows[3][2].toString(), QString("Color"));
    }

    // Restoring replaces the data sources wholesale: those on filters that
    // are gone are dropped, the others come back with their columns, and the
    // widgets hear of every index.
    void restoreReplacesDataSources()
    {
        auto* a = new CTestDataFilter;
        auto* b = new CTestDataFilter;
        auto* c = new CTestDataFilter;
        auto* pItem = new CTestAnalyzeItem;
        pItem->SetName("Pressure");
        pItem->AddDataSource(SourceOn(pItem, a, {-5, 3}));
        pItem->AddDataSource(SourceOn(pItem, b, {-6, 3}));
        pItem->AddDataSource(SourceOn(pItem, c, {-7, 3}));
        pItem->GetDataSource(2)->SetPropertyString("Name", "third");
        const QByteArray qState = pItem->SaveState();
        Filters()->RemoveFilter(b->GetId());
        pItem->SetName("Other");
        pItem->AddDataSource(SourceOn(pItem, a, {-2, 1}));
        CTestAnalyzeItemWidget* pWidget = pItem->TestWidget(0);
        pWidget->m_qCalls.clear();
        QSignalSpy qCount(Items(), &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged);

        QVERIFY(pItem->RestoreState(qState, 1.7));
        QCOMPARE(ColumnLists(pItem), (QVector<QVector<qint64>>{{-5, 3}, {-7, 3}}));
        QCOMPARE(pItem->GetDataSourceFilterId(1), c->GetId());
        QCOMPARE(pItem->GetDataSource(1)->GetPropertyString("Name", ""), QString("third"));
        QCOMPARE(pItem->GetDataSource(1)->m_nItemId, pItem->GetId());
        QCOMPARE(pItem->GetName(), QString("Pressure"));
        QCOMPARE(pWidget->m_qCalls,
                 (QStringList{"removed 0", "removed 0", "removed 0", "added 0", "added 1"}));
        QCOMPARE(qCount.size(), 0);

        // Bytes that are no item state change nothing.
        const QByteArray qNow = pItem->SaveState();
        QByteArray qAbsurd;
        {
            QDataStream s(&qAbsurd, QIODevice::WriteOnly);
            s << pItem->CDataPropertyPack::Serialize() << qint64(1) << qint64(4) << qint64(1) << QByteArray("x");
        }
        QByteArray qHuge;
        {
            QDataStream s(&qHuge, QIODevice::WriteOnly);
            s << pItem->CDataPropertyPack::Serialize() << qint64(1) << qint64(4) << qint64(0x7fffffffffffLL);
        }
        for (const QByteArray& q : {QByteArray(), QByteArray("garbage"), qHuge, qAbsurd.left(qAbsurd.size() - 2)})
            QVERIFY(!pItem->RestoreState(q, 1.7));
        QCOMPARE(pItem->SaveState(), qNow);
    }

    void dragPayloads_data()
    {
        QTest::addColumn<qint64>("nTag");
        QTest::addColumn<QVector<qint64>>("qItems");
        QTest::addColumn<QVector<qint64>>("qMasks");
        QTest::addColumn<int>("nCut");
        QTest::addColumn<bool>("bAbsurdCount");
        QTest::addColumn<QVector<qint64>>("qExpected");
        const QVector<qint64> q3{3, 3, 3, 3};
        QTest::newRow("panel payload") << qint64(-1) << q3 << q3 << 0 << false << QVector<qint64>{0, 2};
        QTest::newRow("analysis-item payload") << qint64(-2) << q3 << q3 << 0 << false << QVector<qint64>{};
        QTest::newRow("lists of other lengths") << qint64(-1) << q3 << QVector<qint64>{3} << 0 << false
                                                << QVector<qint64>{};
        QTest::newRow("no owner items") << qint64(-1) << QVector<qint64>{} << QVector<qint64>{} << 0 << false
                                        << QVector<qint64>{};
        QTest::newRow("cut short") << qint64(-1) << q3 << q3 << 3 << false << QVector<qint64>{};
        QTest::newRow("absurd count") << qint64(-1) << q3 << q3 << 0 << true << QVector<qint64>{};
    }
    void dragPayloads()
    {
        QFETCH(qint64, nTag);
        QFETCH(QVector<qint64>, qItems);
        QFETCH(QVector<qint64>, qMasks);
        QFETCH(int, nCut);
        QFETCH(bool, bAbsurdCount);
        QFETCH(QVector<qint64>, qExpected);
        // Four rows: a grid line, a kind the item does not draw, a kind it
        // draws, and an id that designates nothing.
        const QVector<CTestSelectable*> qSelectables{Line("a", {3, 0}), Line("b", {3}), Line("c", {7})};
        QVector<qint64> qIds;
        for (CTestSelectable* p : qSelectables)
            qIds << p->GetId();
        qIds << 99999;
        std::unique_ptr<QMimeData> pMime(PanelPayload(nTag, 1, 1, qItems, qMasks, qIds, nCut));
        if (bAbsurdCount) {
            QByteArray q = pMime->data("application/x-qabstractitemmodeldatalist");
            q[24] = char(0x7f);
            pMime->setData("application/x-qabstractitemmodeldatalist", q);
        }
        QVector<qint64> qWanted;
        for (qint64 n : qExpected)
            qWanted << qIds[int(n)];

        auto* pItem = new CTestAnalyzeItem;
        QCOMPARE(pItem->DecodeMimeData(pMime.get()), qWanted);
        QCOMPARE(pItem->CanDropMimeData(pMime.get()), !qWanted.isEmpty());
        auto* pSingle = new CTestAnalyzeItem(6);
        pSingle->m_bSingleDataSource = true;
        QVERIFY(!pSingle->CanDropMimeData(pMime.get()));

        // The widget takes the drag only when the item would add data.
        QWidget* pWidget = pItem->GetWidget(0);
        QDragEnterEvent qEnter(QPoint(1, 1), Qt::CopyAction, pMime.get(), Qt::LeftButton, Qt::NoModifier);
        qEnter.setAccepted(false);
        Deliver(pWidget, &qEnter);
        QCOMPARE(qEnter.isAccepted(), !qWanted.isEmpty());
    }

    // A drop on the widget adds data; a drop on the widget of a deleted item
    // is ignored.
    void dropsOnTheWidget()
    {
        CTestAnalysisKinds qKinds;
        CScriptedAnalysisDialogs qDialogs;
        CTestSelectable* pLine = Line("J=2", {0}, 4);
        std::unique_ptr<QMimeData> pMime(PanelPayload(-1, 1, 1, {3}, {16}, {pLine->GetId()}));
        auto* pItem = new CTestAnalyzeItem;
        QWidget* pWidget = pItem->GetWidget(0);
        QDropEvent qDrop(QPointF(1, 1), Qt::CopyAction, pMime.get(), Qt::LeftButton, Qt::NoModifier);
        Deliver(pWidget, &qDrop);
        QCOMPARE(ColumnLists(pItem), (QVector<QVector<qint64>>{{-2, 4}}));

        Items()->DeleteItem(pItem->GetId());
        QDropEvent qLate(QPointF(1, 1), Qt::CopyAction, pMime.get(), Qt::LeftButton, Qt::NoModifier);
        Deliver(pWidget, &qLate);
        QVERIFY(!qLate.isAccepted());
        // The item's filter went with it; the late drop made none.
        QCOMPARE(Filters()->GetFilters().size(), 0);
        QVERIFY(qDialogs.m_qAsked.isEmpty());
    }

    // Three grid lines without a shown variable: one column question for the
    // first, the same columns for the others, each with its own index column.
    void gridLinesShareOneColumnChoice()
    {
        CTestAnalysisKinds qKinds;
        CScriptedAnalysisDialogs qDialogs;
        qDialogs.m_qColumnAnswers << QVector<qint64>{-2, 9, 4};
        const QVector<CTestSelectable*> qLines{Line("I", {0}), Line("J", {3, 0}), Line("K", {0})};
        qKinds.m_qLineDirections.insert(qLines[1]->GetId(), 1);
        qKinds.m_qLineDirections.insert(qLines[2]->GetId(), 2);
        auto* pItem = new CTestAnalyzeItem;
        pItem->AddDataFromSelectables({qLines[0]->GetId(), 424242, qLines[1]->GetId(), qLines[2]->GetId()}, 9);

        QCOMPARE(qDialogs.m_qAsked.size(), 1);
        const qint64 nFirst = pItem->GetDataSourceFilterId(0);
        QCOMPARE(qDialogs.m_qAsked[0], QString("Select data coordinates|%1|1|%2|-2").arg(nFirst).arg(pItem->GetId()));
        QCOMPARE(ColumnLists(pItem), (QVector<QVector<qint64>>{{-2, 9, 4}, {-3, 9, 4}, {-4, 9, 4}}));
        for (int i = 0; i < 3; ++i) {
            const CDataFilter* f = Filters()->GetFilter(pItem->GetDataSourceFilterId(i));
            QCOMPARE(f->GetName(), QString("Block 1 %1").arg(QString("IJK")[i]));
            QCOMPARE(f->GetUseCount(), qint64(1));
        }

        // A line that shows a variable needs no question.
        CTestSelectable* pShown = Line("shown", {0}, 6);
        pItem->AddDataFromSelectables({pShown->GetId()}, 0);
        QCOMPARE(ColumnLists(pItem).last(), (QVector<qint64>{-2, 6}));
        QCOMPARE(qDialogs.m_qAsked.size(), 1);

        // A cancelled question for the first line makes no filter for the rest.
        const int nFilters = Filters()->GetFilters().size();
        pItem->AddDataFromSelectables({qLines[0]->GetId(), qLines[2]->GetId(), pShown->GetId()}, 9);
        QCOMPARE(qDialogs.m_qAsked.size(), 2);
        QCOMPARE(Filters()->GetFilters().size(), nFilters);
        QCOMPARE(pItem->GetDataSourceCount(), 4);
        QCOMPARE(qKinds.m_qFilterSelectables.size(), 5);
    }

    // Rows that a plane can cut but whose own kinds the item does not draw
    // (a coordinate surface names none) are taken two or more together, by
    // an item that takes plane cuts; alone, or for another item, they are not.
    void cuttableRowsDecodeTogether()
    {
        CTestSelectable* a = Cuttable(DVector3D(0, 0, 0), DVector3D(1, 1, 1));
        CTestSelectable* b = Cuttable(DVector3D(0, 0, 0), DVector3D(2, 1, 1));
        a->SetAnalyzeDataFilterList({});
        b->SetAnalyzeDataFilterList({});
        CTestSelectable* pLine = Line("J", {0});
        auto fPayload = [](const QVector<CTestSelectable*>& q) {
            QVector<qint64> qIds;
            for (CTestSelectable* p : q)
                qIds << p->GetId();
            return std::unique_ptr<QMimeData>(PanelPayload(-1, 1, 1, QVector<qint64>(q.size(), 3),
                                                           QVector<qint64>(q.size(), 16), qIds));
        };
        auto* pPlanes = new CTestAnalyzeItem(4, {0, 1, 7});
        auto* pLines = new CTestAnalyzeItem(4, {0, 7});
        QCOMPARE(pPlanes->DecodeMimeData(fPayload({pLine, a, b}).get()),
                 (QVector<qint64>{pLine->GetId(), a->GetId(), b->GetId()}));
        QCOMPARE(pPlanes->DecodeMimeData(fPayload({pLine, a}).get()), QVector<qint64>{pLine->GetId()});
        QCOMPARE(pLines->DecodeMimeData(fPayload({pLine, a, b}).get()), QVector<qint64>{pLine->GetId()});
        QVERIFY(!pPlanes->CanDropMimeData(fPayload({a}).get()));
    }

    // Selectables that can be cut make one plane-cut filter drawn against the
    // coordinate of the middle extent of their box.
    void planeCutDrop_data()
    {
        QTest::addColumn<DVector3D>("dExtent");
        QTest::addColumn<qint64>("nColumn");
        QTest::newRow("extents 2, 3, 1 take X") << DVector3D(2, 3, 1) << qint64(-5);
        QTest::newRow("extents 3, 2, 1 take Y") << DVector3D(3, 2, 1) << qint64(-6);
        QTest::newRow("extents 1, 2, 3 take Y") << DVector3D(1, 2, 3) << qint64(-6);
        QTest::newRow("extents 1, 3, 2 take Z") << DVector3D(1, 3, 2) << qint64(-7);
        QTest::newRow("equal extents take Y") << DVector3D(1, 1, 1) << qint64(-6);
    }
    void planeCutDrop()
    {
        QFETCH(DVector3D, dExtent);
        QFETCH(qint64, nColumn);
        CScriptedAnalysisDialogs qDialogs;
        QVector<qint64> qMade;
        const AnalysisKinds::PlaneFilterFactory fOld = AnalysisKinds::SetPlaneFilterFactory(
            [&qMade](qint64 nSimulation, qint64 nView, const QVector<qint64>& qIds) {
                qMade = qIds;
                return new CTestDataFilter(1, nSimulation, nView, -1);
            });
        CTestSelectable* a = Cuttable(DVector3D(0, 0, 0), dExtent * 0.5);
        CTestSelectable* b = Cuttable(dExtent * 0.5, dExtent, 8);
        auto* pItem = new CTestAnalyzeItem;
        pItem->AddDataFromSelectables({a->GetId(), b->GetId()}, 9);
        QCOMPARE(qMade, (QVector<qint64>{a->GetId(), b->GetId()}));
        QCOMPARE(ColumnLists(pItem), (QVector<QVector<qint64>>{{nColumn, 8}}));
        QVERIFY(qDialogs.m_qAsked.isEmpty());
        AnalysisKinds::SetPlaneFilterFactory(fOld);
    }

    // Without a shown variable the column question comes; cancelling it
    // removes the new filter and ends the whole drop.
    void cancelledPlaneCutEndsTheDrop()
    {
        CTestAnalysisKinds qKinds;
        CScriptedAnalysisDialogs qDialogs;
        const AnalysisKinds::PlaneFilterFactory fOld = AnalysisKinds::SetPlaneFilterFactory(
            [](qint64 nSimulation, qint64 nView, const QVector<qint64>&) {
                return new CTestDataFilter(1, nSimulation, nView, -1);
            });
        CTestSelectable* a = Cuttable(DVector3D(0, 0, 0), DVector3D(1, 1, 1));
        CTestSelectable* b = Cuttable(DVector3D(0, 0, 0), DVector3D(2, 3, 1));
        CTestSelectable* pLine = Line("J", {0}, 4);
        auto* pItem = new CTestAnalyzeItem;
        QSignalSpy qGone(Filters(), &CDataFilterManager::SignalDataFilterDeleted);
        pItem->AddDataFromSelectables({pLine->GetId(), a->GetId(), b->GetId()}, 9);
        QCOMPARE(qDialogs.m_qAsked.size(), 1);
        QVERIFY(qDialogs.m_qAsked[0].endsWith("|-5"));
        QCOMPARE(qGone.size(), 1);
        QVERIFY(Filters()->GetFilters().isEmpty());
        QCOMPARE(pItem->GetDataSourceCount(), 0);

        // A single cuttable selectable, or a drop of a given kind, is no plane cut.
        pItem->AddDataFromSelectables({a->GetId(), pLine->GetId()}, 9);
        QCOMPARE(ColumnLists(pItem), (QVector<QVector<qint64>>{{-2, 4}}));
        AnalysisKinds::SetPlaneFilterFactory(fOld);
    }

    void followAnotherItem()
    {
        auto* f1 = new CTestDataFilter;
        auto* f2 = new CTestDataFilter;
        auto* f3 = new CTestDataFilter;
        const qint64 nF3 = f3->GetId();
        auto* pChart = new CTestAnalyzeItem;
        pChart->AddDataSource(SourceOn(pChart, f1, {-5, 1}));
        pChart->AddDataSource(SourceOn(pChart, f2, {-5, 2}));
        auto* pTable = new CTestAnalyzeItem(7, {});
        pTable->AddDataSource(SourceOn(pTable, f2, {-5}));
        pTable->AddDataSource(SourceOn(pTable, f3, {-6}));
        pTable->SyncDataSourcesWithItem(pChart->GetId());
        QCOMPARE(pTable->GetDataSourceFilterId(0), f2->GetId());
        QCOMPARE(pTable->GetDataSourceFilterId(1), f1->GetId());
        QCOMPARE(ColumnLists(pTable), (QVector<QVector<qint64>>{{-5}, {-5, 1}}));
        QVERIFY(!Filters()->GetFilter(nF3));

        CTestAnalyzeItemWidget* pWidget = pTable->TestWidget(0);
        pTable->SyncDataSourceColumnsWithItem(pChart->GetId(), 1);
        QCOMPARE(ColumnLists(pTable), (QVector<QVector<qint64>>{{-5, 2}, {-5, 1}}));
        QCOMPARE(pWidget->m_qCalls, QStringList{"changed 0"});
        // A missing item counts as one without data sources.
        pTable->SyncDataSourcesWithItem(4711);
        QCOMPARE(pTable->GetDataSourceCount(), 0);
    }
};

QTEST_MAIN(TestAnalyzeItem)
#include "tst_analyzeitem.moc"
