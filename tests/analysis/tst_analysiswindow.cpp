// The analysis window and its data dock: the list of items by chart kind,
// selection both ways, the drag payload, sub-windows opened on activation,
// the Create and Delete menus, and the close of a sub-window.
#include "analysis/analysisdatadock.h"
#include "analysis/analysiswindow.h"
#include "analysis/analyzeitemdrag.h"
#include "analysis/analyzeitempropertydock.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"

#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QtTest>

using namespace TestAnalysis;

namespace {

class CTestWorkTable : public CTestAnalyzeItem
{
public:
    explicit CTestWorkTable(qint64 nLinked) : CTestAnalyzeItem(7, {}, false), m_nLinked(nLinked)
    {
        Items()->Register(this);
    }
    qint64 GetLinkedItemId() const override { return m_nLinked; }
    qint64 m_nLinked;
};

// An item that has no widget for the analysis window.
class CNoWidgetItem : public CTestAnalyzeItem
{
public:
    CNoWidgetItem() : CTestAnalyzeItem(0) {}
    CAnalyzeItemWidget* GetWidget(int) override { return nullptr; }
};

// The texts of the tree, groups with their children: "Table[a,b]".
QStringList TreeTexts(const QTreeWidget* pTree)
{
    QStringList q;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pGroup = pTree->topLevelItem(i);
        QStringList qChildren;
        for (int c = 0; c < pGroup->childCount(); ++c)
            qChildren << pGroup->child(c)->text(0);
        q << QString("%1[%2]").arg(pGroup->text(0), qChildren.join(','));
    }
    return q;
}

} // namespace

class TestAnalysisWindow : public QObject
{
    Q_OBJECT

private:
    CTestAnalysisKinds* m_pKinds = nullptr;
    AnalysisKinds::ItemFactory m_fOldWorkTable;

private slots:
    void init()
    {
        m_pKinds = new CTestAnalysisKinds;
        m_fOldWorkTable =
            AnalysisKinds::SetItemFactory(7, [](qint64 nLinked) -> CAnalyzeItem* { return new CTestWorkTable(nLinked); });
    }
    void cleanup()
    {
        ClearRegistries();
        Items()->SlotAnalyzeItemSelected(-1);
        AnalysisKinds::SetItemFactory(7, m_fOldWorkTable);
        delete m_pKinds;
    }

    void dataDockGroupsAndDrags()
    {
        CAnalysisDataDock qDock;
        QTreeWidget* pTree = qDock.GetTree();
        CAnalyzeItem* pChart = Items()->CreateItem(4);
        pChart->SetName("chart");
        CAnalyzeItem* pTable = Items()->CreateItem(0);
        pTable->SetName("table");
        const qint64 nWorkTable = pChart->GetLinkedItemId();
        Items()->GetItem(nWorkTable)->SetName("work");
        // "Table" comes first though the chart came first; a repeated or an
        // unknown id adds nothing.
        QCOMPARE(TreeTexts(pTree), (QStringList{"Table[work,table]", "Plot[chart]"}));
        qDock.SlotAnalyzeItemCreated(pTable->GetId());
        qDock.SlotAnalyzeItemCreated(999);
        QCOMPARE(TreeTexts(pTree), (QStringList{"Table[work,table]", "Plot[chart]"}));

        // The drag payload: -2, the count, the ids; a group row gives -1.
        std::unique_ptr<QMimeData> qMime(
            qDock.CreateMimeData(-1, {qDock.FindItemNode(pChart->GetId()), pTree->topLevelItem(0)}));
        QDataStream s(qMime->data("application/x-qabstractitemmodeldatalist"));
        qint64 nTag = 0;
        quint32 nCount = 0;
        qint64 nFirst = 0;
        qint64 nSecond = 0;
        s >> nTag >> nCount >> nFirst >> nSecond;
        QCOMPARE(s.status(), QDataStream::Ok);
        QVERIFY(s.atEnd());
        QCOMPARE(QList<qint64>({nTag, qint64(nCount), nFirst, nSecond}),
                 QList<qint64>({-2, 2, pChart->GetId(), -1}));

        // Selection: a click selects the item; the manager's echo does not
        // come back; a group click sends nothing.
        QSignalSpy qSelected(Items(), &CAnalyzeItemManager::SignalAnalyzeItemSelected);
        qDock.FindItemNode(pTable->GetId())->setSelected(true);
        QCOMPARE(qSelected.count(), 1);
        QCOMPARE(Items()->GetActiveItemId(), pTable->GetId());
        Items()->SlotAnalyzeItemSelected(pChart->GetId());
        QCOMPARE(qSelected.count(), 2);
        QVERIFY(qDock.FindItemNode(pChart->GetId())->isSelected());
        QVERIFY(!qDock.FindItemNode(pTable->GetId())->isSelected());
        pTree->clearSelection();
        pTree->topLevelItem(0)->setSelected(true);
        QCOMPARE(qSelected.count(), 2);

        // Renaming follows; the last item of a group takes the group along.
        pChart->SetName("renamed");
        Items()->DeleteItem(nWorkTable);
        QCOMPARE(TreeTexts(pTree), (QStringList{"Table[table]", "Plot[renamed]"}));
        Items()->DeleteItem(pTable->GetId());
        QCOMPARE(TreeTexts(pTree), QStringList{"Plot[renamed]"});
        Items()->CreateItem(1)->SetName("flux");
        QCOMPARE(TreeTexts(pTree), (QStringList{"Table[flux]", "Plot[renamed]"}));
    }

    void subWindowsFollowActivation()
    {
        CAnalysisWindow qWindow;
        auto* pArea = qWindow.findChild<QMdiArea*>("m_pMdiArea");
        CAnalyzeItem* pChart = Items()->CreateItem(4);
        QCOMPARE(pArea->subWindowList().size(), 0); // creation opens nothing

        emit pChart->SignalItemActivated(pChart->GetId());
        emit pChart->SignalItemActivated(pChart->GetId());
        QCOMPARE(pArea->subWindowList().size(), 1);
        CMdiSubWindow* pSub = qWindow.FindSubWindow(pChart->GetId());
        QCOMPARE(pSub->widget(), pChart->GetWidget(1));
        QCOMPARE(pSub->windowTitle(), pChart->GetTitle());
        QCOMPARE(static_cast<CTestAnalyzeItem*>(pChart)->TestWidget(1)->m_qCalls, QStringList{"rebuild"});
        QCOMPARE(qWindow.GetPropertyDock()->GetItemId(), pChart->GetId());
        pChart->SetName("lift");
        QCOMPARE(pSub->windowTitle(), QString("lift"));

        // Minimised from maximised, an activation brings it back maximised.
        pSub->showMaximized();
        pSub->showMinimized();
        QVERIFY(pSub->isMinimized());
        emit pChart->SignalItemActivated(pChart->GetId());
        QVERIFY(pSub->isMaximized());

        // An item without a place-1 widget opens nothing, but the dock
        // turns to it; an unknown id does neither.
        auto* pBare = new CNoWidgetItem;
        emit pBare->SignalItemActivated(pBare->GetId());
        QCOMPARE(qWindow.GetSubWindowCount(), 1);
        QCOMPARE(qWindow.GetPropertyDock()->GetItemId(), pBare->GetId());
        emit Items()->SignalAnalyzeItemActivated(999);
        QCOMPARE(qWindow.GetSubWindowCount(), 1);
        QCOMPARE(qWindow.GetPropertyDock()->GetItemId(), pBare->GetId());

        // Deletion closes the sub-window and gives the widget back.
        QPointer<QWidget> pWidget = pChart->GetWidget(1);
        Items()->DeleteItem(pChart->GetId());
        QCOMPARE(qWindow.GetSubWindowCount(), 0);
        FlushDeletes();
        QVERIFY(pArea->subWindowList().isEmpty());
    }

    void createAndDeleteMenus()
    {
        CScriptedPrompt qPrompt;
        CAnalysisWindow qWindow;
        const QList<QAction*>& qCreate = qWindow.GetCreateActions();
        QCOMPARE(qCreate.size(), 8);
        QCOMPARE(qCreate[7]->text(), QString("Work Table"));
        qCreate[7]->trigger();
        QVERIFY(Items()->GetItems().isEmpty());
        qCreate[4]->trigger();
        QCOMPARE(Items()->GetItems().size(), 2); // the chart and its work table
        const qint64 nChart = Items()->GetItems().first()->GetId();
        const qint64 nTable = Items()->GetItem(nChart)->GetLinkedItemId();

        // Without a main window there is no active simulation.
        qCreate[6]->setEnabled(true);
        emit qWindow.findChild<QMenu*>("menuCreate")->aboutToShow();
        QVERIFY(!qCreate[6]->isEnabled());

        // Delete asks first; nothing without an active item.
        QAction* pDelete = qWindow.findChild<QAction*>("actionDelete");
        pDelete->trigger();
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        Items()->SlotAnalyzeItemSelected(nTable);
        pDelete->trigger();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"Q:Delete Analyze Item:Would you like to delete the analyze item"});
        QCOMPARE(Items()->GetItems().size(), 2);
        // Yes on the work table deletes the chart it mirrors.
        qPrompt.m_bAnswerYes = true;
        pDelete->trigger();
        QVERIFY(!Items()->GetItem(nChart));
        QVERIFY(Items()->GetItem(nTable));
    }

    void closingASubWindowAsks()
    {
        CScriptedPrompt qPrompt;
        CAnalysisWindow qWindow;
        CAnalyzeItem* pChart = Items()->CreateItem(4);
        emit pChart->SignalItemActivated(pChart->GetId());
        CMdiSubWindow* pSub = qWindow.FindSubWindow(pChart->GetId());
        QVERIFY(!pSub->close());
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QCOMPARE(qWindow.FindSubWindow(pChart->GetId()), pSub);
        QVERIFY(Items()->GetItem(pChart->GetId()));
        qPrompt.m_bAnswerYes = true;
        QVERIFY(!pSub->close());
        QVERIFY(!Items()->GetItem(pChart->GetId()));
        QVERIFY(!qWindow.FindSubWindow(pChart->GetId()));

        // Without a main window the analysis window closes as any window.
        qWindow.show();
        QVERIFY(qWindow.close());
    }
};

QTEST_MAIN(TestAnalysisWindow)
#include "tst_analysiswindow.moc"
