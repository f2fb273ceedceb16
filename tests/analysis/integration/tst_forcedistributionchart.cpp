// The force distribution chart and table items: one filter and source per
// surface on the chart, the column question asked once per view and
// simulation, what later surfaces take over, cancelled questions, the drops
// it accepts and refuses, and both items made by their codes.
#include "analysis/integration/forcedistributionchartitem.h"
#include "analysis/integration/forcedistributiondatafilter.h"
#include "analysis/integration/integrationtableitem.h"
#include "mainwindow/itempaneldrag.h"
#include "support/integrationworld.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

using namespace TestAnalysis;

const qint64 View = CSelectableWorld::ViewId;

// The box is nNumber long in y, so a distribution along y has a range to cut. A box with no extent
// in that direction would give no samples and no force calls. Columns 0 and 1 get separate texts
// because the titles checked later join both.
CStandInSurface* Surface(CIntegrationWorld& w, int nNumber, bool bForce = true)
{
    CStandInSurface* p = w.AddSurface(nNumber, bForce, true);
    p->SetColumnText(0, QString("Wall %1").arg(nNumber));
    p->SetColumnText(1, QString("Zone %1").arg(nNumber));
    p->AddTestDrawable()->SetBox(DVector3D(0, 0, 0), DVector3D(1, nNumber, 1));
    return p;
}

// Follows the source's filter id to the filter manager. Gives null when there is no source at the
// index or when its filter is of another class, so callers check the result before using it.
CForceDistributionDataFilter* SourceFilter(CAnalyzeItem* pItem, int nIndex)
{
    const CDataSource* pSource = pItem->GetDataSource(nIndex);
    return pSource ? qobject_cast<CForceDistributionDataFilter*>(Filters()->GetFilter(pSource->m_nFilterId))
                   : nullptr;
}

// Writes the drag a panel would send, with two ways to spoil it: nCut drops that many bytes from
// the end, and bNoItems leaves the lists empty while the view and simulation ids stay. An empty q
// gives simulation id -1, since value(0) is then null.
std::unique_ptr<QMimeData> PanelDrag(const QVector<const ISelectable*>& q, int nCut = 0, bool bNoItems = false)
{
    SItemPanelDrag s;
    s.m_nViewId = View;
    s.m_nSimulationId = q.value(0) ? q.value(0)->GetSimulationId() : -1;
    for (const ISelectable* p : q) {
        if (bNoItems)
            break;
        // The three lists run in parallel, so each surface has to add one entry to each of them.
        s.m_qItemIds << p->GetItemId();
        s.m_qMasks << p->GetMask();
        s.m_qSelectableIds << p->GetId();
    }
    QByteArray qData = WriteItemListDrag(s);
    qData.chop(nCut);
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), qData);
    return pMime;
}

} // namespace

// Each slot builds its own world and compares filter counts with a number taken inside that test,
// so what other code has registered doesn't matter.
class TestForceDistributionChart : public QObject
{
    Q_OBJECT

private slots:
    // The cases of adding surfaces to a chart, as one table: what is added
    // in one or two calls, which answers the column question gets, and how
    // many questions, sources and filters result.
    void addSurfaces_data()
    {
        // The case name selects the branches in addSurfaces, so a new row needs matching code
        // there as well as its numbers. A cancelled question makes no source, and the next surface
        // asks again: 3 questions, 0 sources.
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<int>("nQuestions");
        QTest::addColumn<int>("nSources");
        QTest::newRow("three surfaces of one view") << "three" << 1 << 3;
        QTest::newRow("a later surface takes over") << "later" << 1 << 2;
        QTest::newRow("only force-capable surfaces") << "mix" << 1 << 2;
        QTest::newRow("cancelled") << "cancel" << 3 << 0;
        QTest::newRow("filter type 4 instead of 9") << "type" << 1 << 3;
    }
    void addSurfaces()
    {
        QFETCH(QString, sCase);
        QFETCH(int, nQuestions);
        QFETCH(int, nSources);
        CIntegrationWorld w;
        CScriptedAnalysisDialogs qDialogs;
        CStandInSurface* a = Surface(w, 1);
        CStandInSurface* b = Surface(w, 2);
        CStandInSurface* c = Surface(w, 3, sCase != "mix");
        auto* pItem = new CForceDistributionChartItem;
        // Counted after the chart exists, so only the filters made by adding surfaces show up in
        // the difference.
        const int nFilters = Filters()->GetFilters().size();
        // One answer is queued at most. The second and third surfaces must therefore reuse the
        // columns 1 and 7 of the first, and in the cancelled case the empty queue stands for a
        // refused dialog.
        if (sCase != "cancel")
            qDialogs.m_qColumnAnswers << QVector<qint64>{1, 7};
        const QVector<qint64> qAll{a->GetId(), b->GetId(), c->GetId()};
        if (sCase == "later") {
            pItem->AddDataFromSelectables({a->GetId()}, 9);
            // Changed between the two calls, so that the second filter can only have 31 and 32 if
            // it takes them over from the first.
            SourceFilter(pItem, 0)->SetCoordinateVariables({31, 32});
            pItem->AddDataFromSelectables({b->GetId()}, 9);
        } else {
            pItem->AddDataFromSelectables(qAll, sCase == "type" ? 4 : 9);
        }
        QCOMPARE(qDialogs.m_qAsked.size(), nQuestions);
        // The size check above leaves the test when it fails, and every row expects at least one
        // question, so index 0 exists here.
        QVERIFY(qDialogs.m_qAsked[0].startsWith("Select data coordinates|"));
        QVERIFY(qDialogs.m_qAsked[0].endsWith(QString("|1|%1|").arg(pItem->GetId())));
        QCOMPARE(pItem->GetDataSourceCount(), nSources);
        QCOMPARE(Filters()->GetFilters().size(), nFilters + nSources);
        // Source i belongs to surface i. This also holds for two sources, because the surface left
        // out or not added is c, the last one.
        const QVector<CStandInSurface*> qSurfaces{a, b, c};
        for (int i = 0; i < nSources; ++i) {
            CForceDistributionDataFilter* f = SourceFilter(pItem, i);
            QVERIFY(f);
            const CStandInSurface* p = qSurfaces[i];
            QCOMPARE(f->GetSelectables(), QVector<qint64>({p->GetId()}));
            QCOMPARE(pItem->GetDataSource(i)->m_qVariableIds.value(0), QVector<qint64>({1, 7}));
            // Both places marked %1 take the same number, so surface 2 gives "Wall 2 Zone 2".
            const QString sTitle = QString("Wall %1 Zone %1").arg(p->m_nNumber);
            QCOMPARE(f->GetPropertyString("Name", QString()), sTitle);
            QCOMPARE(pItem->GetDataSource(i)->GetPropertyString("Name", QString()), sTitle);
            QCOMPARE(f->GetViewId(), View);
            QCOMPARE(f->GetSimulationId(), w.m_nSimulationId);
            // Each filter has calculated with its surface.
            QCOMPARE(f->GetSampleCount(), qint64(5));
            // A sample count could come from the segment rows alone; a recorded call shows that
            // the surface itself was integrated.
            QVERIFY(!p->m_qForceCalls.isEmpty());
            QVERIFY(w.m_pIntegration->m_qPreset.contains(f));
        }
        if (sCase == "later")
            QCOMPARE(SourceFilter(pItem, 1)->GetCoordinateVariables(), QVector<qint64>({31, 32}));
        if (sCase == "mix")
            QVERIFY(!SourceFilter(pItem, 1)->GetSelectables().contains(c->GetId()));
        if (sCase == "cancel") {
            // Each surface is asked for and refused; no filter is left over.
            pItem->AddDataFromSelectables({a->GetId(), b->GetId()}, 9);
            // Three questions from the first call and one for each of the two surfaces here make
            // 5. An earlier refusal is not remembered as an answer.
            QCOMPARE(qDialogs.m_qAsked.size(), 5);
            QCOMPARE(Filters()->GetFilters().size(), nFilters);
        }
    }

    // Drops: the force-capable surfaces of a panel drag; foreign or damaged
    // payloads are refused and make nothing.
    void drops()
    {
        CIntegrationWorld w;
        CScriptedAnalysisDialogs qDialogs;
        CStandInSurface* a = Surface(w, 1);
        CStandInSurface* b = Surface(w, 2, false);
        auto* pItem = new CForceDistributionChartItem;
        // Surface b was made without force capability, so decoding drops it. The drag lives until
        // the end of the whole statement, which is long enough for the raw pointer.
        QCOMPARE(pItem->DecodeMimeData(PanelDrag({a, b}).get()), QVector<qint64>({a->GetId()}));
        QVERIFY(!pItem->CanDropMimeData(PanelDrag({b}).get()));

        QMimeData qForeign;
        qForeign.setData("text/plain", "1 2 3");
        QMimeData qGarbage;
        // The right format name with bytes that are no item list, so the refusal has to come from
        // reading the payload and not from the format.
        qGarbage.setData(ItemPanelDragFormat(), QByteArray(5, '\x7f'));
        const int nFilters = Filters()->GetFilters().size();
        // Kept in named pointers because the loop below only holds raw ones.
        const std::unique_ptr<QMimeData> pCut = PanelDrag({a}, 3);
        const std::unique_ptr<QMimeData> pNoItems = PanelDrag({a}, 0, true);
        for (const QMimeData* p : {&qForeign, &qGarbage, pCut.get(), pNoItems.get()}) {
            QVERIFY(!pItem->CanDropMimeData(p));
            // Dropped although it was just refused: the drop has to check the payload itself,
            // without asking for columns or making a filter.
            pItem->DropMimeData(p);
        }
        QVERIFY(qDialogs.m_qAsked.isEmpty());
        QCOMPARE(Filters()->GetFilters().size(), nFilters);

        // Queued only now, so a question asked by one of the refused drops could not have used it
        // up.
        qDialogs.m_qColumnAnswers << QVector<qint64>{1, 3};
        const std::unique_ptr<QMimeData> pGood = PanelDrag({a, b});
        QVERIFY(pItem->CanDropMimeData(pGood.get()));
        pItem->DropMimeData(pGood.get());
        QCOMPARE(pItem->GetDataSourceCount(), 1);
    }

    // The codes: 5 the chart with its work table, 3 the distribution table,
    // whose filters are distribution filters; a saved distribution filter
    // comes back by its code.
    void itemKinds()
    {
        CIntegrationWorld w;
        CStandInSurface* a = Surface(w, 1);
        CAnalyzeItem* pChart = Items()->CreateItem(5);
        QVERIFY(qobject_cast<CForceDistributionChartItem*>(pChart));
        QCOMPARE(pChart->GetType(), 5);
        QVERIFY(pChart->GetSupportedDataFilterTypeList().isEmpty());
        QCOMPARE(pChart->GetColumnRoleNames(), QStringList({"X", "Y"}));
        bool bWorkTable = false;
        // The work table is recognised by its type 7 and its link back to the chart, not by its
        // position among the items.
        for (CAnalyzeItem* p : Items()->GetItems())
            bWorkTable = bWorkTable || (p->GetType() == 7 && p->GetLinkedItemId() == pChart->GetId());
        QVERIFY(bWorkTable);

        auto* pTable = qobject_cast<CIntegrationTableItem*>(Items()->CreateItem(3));
        QVERIFY(pTable);
        QCOMPARE(pTable->GetFilterType(), 4);
        // The table is handed 9 but keeps to its own filter type, so the filter checked below has
        // type 4. No column answer is queued in this test, and the source is made all the same.
        pTable->AddDataFromSelectables({a->GetId()}, 9);
        QCOMPARE(pTable->GetDataSourceCount(), 1);
        CForceDistributionDataFilter* f = SourceFilter(pTable, 0);
        QVERIFY(f);
        QCOMPARE(f->GetSelectables(), QVector<qint64>({a->GetId()}));
        QCOMPARE(f->GetType(), 4);
        QVERIFY(f->GetSampleCount() > 0);
    }
};

QTEST_MAIN(TestForceDistributionChart)
#include "tst_forcedistributionchart.moc"
