// The analysis pane of the split layout: its item and headline, the split
// entries, drops from the analysis data dock and of other payloads, swap,
// close with its question, export, and the borrowed widget on destruction.
#include "analysis/analyzeitemdrag.h"
#include "analysis/analyzeitemviewer.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testsimulation.h"

#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace TestAnalysis;

namespace {

// A work table mirroring the chart it was made with.
class CTestWorkTable : public CTestAnalyzeItem
{
public:
    // The link is stored before the body runs, and registering from this body rather than from the
    // base constructor means that a virtual call made during registration already reaches the
    // override below. Type 7 is the code init() sets the factory for.
    explicit CTestWorkTable(qint64 nLinked) : CTestAnalyzeItem(7, {}, false), m_nLinked(nLinked)
    {
        Items()->Register(this);
    }
    // This is the way back for a swap: the chart leads to the table through its own link, and the
    // table leads to the chart through this id.
    qint64 GetLinkedItemId() const override { return m_nLinked; }
    qint64 m_nLinked;
};

// Delivers the event synchronously and tells whether it was taken. The accept flag is cleared
// first, so a true result can come only from the handling of the event.
bool SendDragEnter(QWidget* pWidget, const QMimeData* pMime)
{
    QDragEnterEvent qEvent(QPoint(1, 1), Qt::CopyAction, pMime, Qt::LeftButton, Qt::NoModifier);
    qEvent.setAccepted(false);
    QCoreApplication::sendEvent(pWidget, &qEvent);
    return qEvent.isAccepted();
}

// Sends the drop without a drag enter before it, so the drop handling has to judge the payload
// itself and cannot count on an earlier refusal.
bool SendDrop(QWidget* pWidget, const QMimeData* pMime)
{
    QDropEvent qEvent(QPointF(1, 1), Qt::CopyAction, pMime, Qt::LeftButton, Qt::NoModifier);
    qEvent.setAccepted(false);
    QCoreApplication::sendEvent(pWidget, &qEvent);
    return qEvent.isAccepted();
}

// An item-view payload of raw stream values.
QMimeData* RawPayload(const std::function<void(QDataStream&)>& fWrite)
{
    // The stream writes straight into the byte array, so the payload holds the caller's values and
    // nothing else. The caller owns the returned object; the tests keep it in a unique_ptr.
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    fWrite(s);
    auto* p = new QMimeData;
    p->setData("application/x-qabstractitemmodeldatalist", q);
    return p;
}

QString Title(const CAnalyzeItemViewer& q)
{
    return q.findChild<QLabel*>("m_pViewName")->text();
}

QPushButton* Button(const CAnalyzeItemViewer& q, const char* szName)
{
    return q.findChild<QPushButton*>(szName);
}

} // namespace

class TestAnalyzeItemViewer : public QObject
{
    Q_OBJECT

private:
    CTestAnalysisKinds* m_pKinds = nullptr;
    // The factory that was in place for type 7 before init() set its own; cleanup() needs it to
    // undo the change.
    AnalysisKinds::ItemFactory m_fOldWorkTable;

private slots:
    // Runs before each test. The work-table factory is set once m_pKinds exists and so replaces
    // what is then in place for type 7; cleanup() undoes the two steps in reverse order.
    void init()
    {
        m_pKinds = new CTestAnalysisKinds;
        m_fOldWorkTable =
            AnalysisKinds::SetItemFactory(7, [](qint64 nLinked) -> CAnalyzeItem* { return new CTestWorkTable(nLinked); });
    }
    void cleanup()
    {
        ClearRegistries();
        // The manager outlives the single test, so the selection is reset here to keep an item id
        // of this test out of the next one.
        Items()->SlotAnalyzeItemSelected(-1);
        AnalysisKinds::SetItemFactory(7, m_fOldWorkTable);
        delete m_pKinds;
    }

    void newPaneShowsItsNewItem()
    {
        // The spy has to exist before the pane, because the activation happens while the pane is
        // being constructed.
        QSignalSpy qActivated(Items(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
        // View 1, pane 5, item type 4. The constructor without the type, used further down, makes
        // a pane that has no item yet.
        CAnalyzeItemViewer qPane(1, 5, 4, nullptr);
        CAnalyzeItem* pItem = Items()->GetItem(qPane.GetItemId());
        QVERIFY(pItem && pItem->GetType() == 4);
        QCOMPARE(qActivated.count(), 1);
        QCOMPARE(qActivated.first().first().toLongLong(), pItem->GetId());
        QCOMPARE(Title(qPane), pItem->GetTitle());
        // The pane shows the item's own widget instead of making one, so the widget becomes a
        // descendant of the pane while the item keeps handing out the same pointer.
        QCOMPARE(qPane.GetItemWidget(), pItem->GetWidget(0));
        QVERIFY(qPane.isAncestorOf(pItem->GetWidget(0)));
        QVERIFY(!Button(qPane, "m_pSwapB")->isHidden());
        QVERIFY(qPane.IsAnalysisViewer());

        // The item's renaming reaches the headline.
        pItem->SetName("Pressure");
        QCOMPARE(Title(qPane), QString("Pressure"));

        // "Work Table" makes no item, and a pane rebuilt from a layout waits
        // for one; neither activates anything.
        CAnalyzeItemViewer qWorkTable(1, 6, 7, nullptr);
        CAnalyzeItemViewer qRestored(1, 7, nullptr);
        QCOMPARE(qActivated.count(), 1);
        for (CAnalyzeItemViewer* p : {&qWorkTable, &qRestored}) {
            QCOMPARE(p->GetItemId(), qint64(-1));
            QCOMPARE(Title(*p), QString("Not Data"));
            QVERIFY(Button(*p, "m_pSwapB")->isHidden());
        }
        // A restored pane given a chart learns of its work table.
        qRestored.SetItem(pItem->GetId(), true, true);
        QVERIFY(!Button(qRestored, "m_pSwapB")->isHidden() && Button(qRestored, "m_pSwapB")->isEnabled());
    }

    void splitEntries()
    {
        CAnalyzeItemViewer qPane(2, 9, nullptr);
        QSignalSpy qSplit(&qPane, &CAnalyzeItemViewer::SignalSplit);
        QCOMPARE(qPane.GetKindActions(Qt::Horizontal).size(), 8);
        QCOMPARE(qPane.GetKindActions(Qt::Vertical)[6]->text(), QString("Time History"));
        // The position in the list is also the kind that is reported: entry 4 gives kind 4 and
        // entry 0 gives kind 0.
        qPane.GetKindActions(Qt::Horizontal)[4]->trigger();
        qPane.GetKindActions(Qt::Vertical)[0]->trigger();
        qPane.findChild<QAction*>("actionVEmpty")->trigger();
        QCOMPARE(qSplit.count(), 3);
        // Each row holds pane id, orientation, split code and item kind. The empty entry also
        // reports kind 0, so split code 2 instead of 3 is what tells it from the first kind.
        const QList<QList<QVariant>> qExpected{{9, int(Qt::Horizontal), 3, 4},
                                               {9, int(Qt::Vertical), 3, 0},
                                               {9, int(Qt::Vertical), 2, 0}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(qSplit[i][0].toLongLong(), qExpected[i][0].toLongLong());
            QCOMPARE(int(qSplit[i][1].value<Qt::Orientation>()), qExpected[i][1].toInt());
            QCOMPARE(int(qSplit[i][2].value<ViewSplit_e>()), qExpected[i][2].toInt());
            QCOMPARE(qSplit[i][3].toLongLong(), qExpected[i][3].toLongLong());
        }

        // "Time History" follows the time steps of the simulation active in
        // the pane's view, each time a menu opens.
        auto* pSimulation = new CTestSimulation;
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 2);
        CSimulationManager::Instance()->SetActiveSimulationId(2, nSimulation);
        // The arguments are the time value and the step number. One level is not enough for a
        // history; the second one, added below, enables the entry.
        pSimulation->AddTime(0.5, 1);
        QMenu* pMenu = qPane.findChild<QToolButton*>("m_pSplitHB")->menu();
        // The signal is emitted by hand, so no menu has to open on screen. The horizontal menu
        // alone is told, yet the entries of both orientations must follow.
        emit pMenu->aboutToShow();
        QVERIFY(!qPane.GetKindActions(Qt::Horizontal)[6]->isEnabled());
        QVERIFY(!qPane.GetKindActions(Qt::Vertical)[6]->isEnabled());
        pSimulation->AddTime(1.0, 2);
        emit pMenu->aboutToShow();
        QVERIFY(qPane.GetKindActions(Qt::Horizontal)[6]->isEnabled());
        QVERIFY(qPane.GetKindActions(Qt::Vertical)[6]->isEnabled());
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        FlushDeletes();
    }

    void dropsAndSwap()
    {
        CAnalyzeItemViewer qPane(1, 3, 4, nullptr);
        const qint64 nChart = qPane.GetItemId();
        // The chart's work table comes from the factory set in init(), which hands it the chart's
        // id. Item type 0 on the next line gets no such partner.
        const qint64 nTable = Items()->GetItem(nChart)->GetLinkedItemId();
        CAnalyzeItem* pOther = Items()->CreateItem(0);
        QSignalSpy qLoaded(&qPane, &CAnalyzeItemViewer::SignalAnalyzeItemLoaded);

        // Refused: two items, an item that is gone, an absurd count, bytes
        // cut short, another format. None changes the pane.
        std::unique_ptr<QMimeData> qTwo(NewAnalyzeItemDrag({pOther->GetId(), nChart}));
        std::unique_ptr<QMimeData> qGone(NewAnalyzeItemDrag({999}));
        // An eight-byte value followed by a count of 4294967280 entries with no data behind it;
        // the count must not be believed.
        std::unique_ptr<QMimeData> qAbsurd(RawPayload([](QDataStream& s) { s << qint64(-2) << quint32(0xfffffff0); }));
        // Four bytes, too few for the eight-byte value the payload above starts with.
        std::unique_ptr<QMimeData> qShort(RawPayload([](QDataStream& s) { s << qint32(-2); }));
        std::unique_ptr<QMimeData> qText(new QMimeData);
        qText->setText("-2");
        for (QMimeData* p : {qTwo.get(), qGone.get(), qAbsurd.get(), qShort.get(), qText.get()}) {
            // The payload with the id 999 is well formed and holds one item, so its drag enter is
            // left unchecked; the drop, which has to find the item, must refuse it.
            QVERIFY(p == qGone.get() || !SendDragEnter(&qPane, p));
            QVERIFY(!SendDrop(&qPane, p));
        }
        QCOMPARE(qPane.GetItemId(), nChart);
        QCOMPARE(qLoaded.count(), 0);

        std::unique_ptr<QMimeData> qOne(NewAnalyzeItemDrag({pOther->GetId()}));
        QVERIFY(SendDragEnter(&qPane, qOne.get()));
        // The guarded pointer turns null if the widget is deleted, so the check after the drop
        // tells a released widget from a destroyed one.
        QPointer<QWidget> pChartWidget = Items()->GetItem(nChart)->GetWidget(0);
        QVERIFY(SendDrop(&qPane, qOne.get()));
        QCOMPARE(qPane.GetItemId(), pOther->GetId());
        QCOMPARE(qLoaded.count(), 1);
        QCOMPARE(qLoaded.first()[0].toLongLong(), qint64(3));
        QCOMPARE(qLoaded.first()[1].toLongLong(), pOther->GetId());
        QVERIFY(pChartWidget && !pChartWidget->parent());
        // A table without a work table cannot swap.
        QVERIFY(!Button(qPane, "m_pSwapB")->isEnabled());

        // Swap: chart, work table, chart.
        qPane.SetItem(nChart, true, true);
        // The first click follows the chart's link to the work table, the second follows m_nLinked
        // back to the chart.
        Button(qPane, "m_pSwapB")->click();
        QCOMPARE(qPane.GetItemId(), nTable);
        QCOMPARE(qPane.GetItemWidget(), Items()->GetItem(nTable)->GetWidget(0));
        Button(qPane, "m_pSwapB")->click();
        QCOMPARE(qPane.GetItemId(), nChart);
    }

    void closeAsksFirst()
    {
        CScriptedPrompt qPrompt;
        CAnalyzeItemViewer qPane(1, 4, 4, nullptr);
        const qint64 nChart = qPane.GetItemId();
        const qint64 nTable = Items()->GetItem(nChart)->GetLinkedItemId();
        QSignalSpy qClose(&qPane, &CAnalyzeItemViewer::SignalClose);

        // No: the pane closes, the item stays.
        Button(qPane, "m_pCloseViewB")->click();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"Q:Delete Analyze Item:Would you like to delete the analyze item"});
        QCOMPARE(qClose.count(), 1);
        QCOMPARE(qClose.first().first().toLongLong(), qint64(4));
        QVERIFY(Items()->GetItem(nChart));

        // Yes on the work table deletes the chart it mirrors; the pane of
        // the deleted chart shows nothing.
        CAnalyzeItemViewer qChartPane(1, 8, nullptr);
        qChartPane.SetItem(nChart, true, true);
        qPane.SetItem(nTable, true, true);
        qPrompt.m_bAnswerYes = true;
        Button(qPane, "m_pCloseViewB")->click();
        QCOMPARE(qClose.count(), 2);
        QVERIFY(!Items()->GetItem(nChart));
        QVERIFY(Items()->GetItem(nTable));
        QCOMPARE(Title(qChartPane), QString("Not Data"));
        QVERIFY(!qChartPane.GetItemWidget());
        QVERIFY(!Button(qChartPane, "m_pSwapB")->isEnabled());

        // Without an item nothing is asked.
        qPrompt.m_qMessages.clear();
        Button(qChartPane, "m_pCloseViewB")->click();
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    void exportAndDestruction()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        // The pane is on the heap because the test destroys it halfway and then looks at what is
        // left.
        auto* pPane = new CAnalyzeItemViewer(1, 2, 4, nullptr);
        auto* pItem = static_cast<CTestAnalyzeItem*>(Items()->GetItem(pPane->GetItemId()));
        auto* f = new CTestDataFilter;
        f->SetPropertyString("Name", "line");
        f->SetColumns({{1, {2.0, 3.0}}});
        pItem->AddDataSource(SourceOn(pItem, f, {1}));
        // The scripted answer for the file dialog has to be queued before the click, since the
        // export asks for its path during it.
        qPrompt.m_qFiles << qDir.filePath("pane.txt");
        Button(*pPane, "m_pExportB")->click();
        QFile qFile(qDir.filePath("pane.txt"));
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        // The filter's name and the column make the heading, then comes one value per line: 2.0
        // and 3.0 are written as 2 and 3, without a line break at the end.
        QCOMPARE(qFile.readAll(), QByteArray("#  | line : Var1\n2\n3"));

        // The widget outlives the pane, without a parent.
        QPointer<QWidget> pWidget = pItem->GetWidget(0);
        QVERIFY(pWidget->parent());
        // A QWidget deletes its children with itself, so the pane must give the borrowed widget
        // back before that happens. Otherwise the guarded pointer would be null and the item would
        // be left with a dangling one.
        delete pPane;
        QVERIFY(pWidget);
        QVERIFY(!pWidget->parent());
        QCOMPARE(pItem->GetWidget(0), pWidget.data());
    }
};

QTEST_MAIN(TestAnalyzeItemViewer)
#include "tst_analyzeitemviewer.moc"
