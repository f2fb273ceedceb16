// The item property dock: the rows of an item, of the current data source's
// filter and of the data source, edits written through the owners' hooks
// (typed text checked by the row's validator code), rows that follow the
// owners' announcements only, and the data-source table with Add Data and
// Remove Data.
#include "analysis/analyzeitempropertydock.h"
#include "docks/customdatawidget.h"
#include "mainwindow/mainwindow.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testanalysis.h"
#include "support/testmodule.h"
#include "support/testsimulation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace TestAnalysis;

namespace {

// An item with rows of every sort the dock treats apart.
CTestAnalyzeItem* NewRowItem(int nType = 4)
{
    auto* p = new CTestAnalyzeItem(nType);
    p->SetProperty(CDataProperty("Labels", "Title", "Title", false, "Default", "t", 0));
    p->SetProperty(CDataProperty("Axis", "XMin", "X[min]", false, QString(), "0", 1));
    p->SetProperty(CDataProperty("Axis", "PlaneValue", "Value", false, "0", "0", 2));
    p->SetProperty(CDataProperty("Axis", "Pivot", "Pivot", false, QString(), "0 0 0", 3));
    p->SetProperty(CDataProperty("Axis", "Range", "Range", QPointF(0, 10), QPointF(2, 7), false, false));
    p->SetProperty(CDataProperty("Axis", "Later", "Later", false, QString(), "l", 0));
    p->GetProperty("Later").SetBool("IsVisible", false, true);
    p->SetProperty(CDataProperty(QString(), "Loose", "Loose", false, QString(), "x", 0));
    p->SetProperty(CDataProperty("Secret", "Hidden", "Hidden", false, QString(), "h", 0));
    p->GetProperty("Hidden").SetBool("IsHiddenData", true, false);
    return p;
}

QString EditorText(CAnalyzeItemPropertyDock& qDock, int nKind, const QString& sName)
{
    CCustomDataWidget* pEditor = qDock.FindPropertyEditor(nKind, sName);
    QLineEdit* pEdit = pEditor ? pEditor->findChild<QLineEdit*>() : nullptr;
    return pEdit ? pEdit->text() : QString("<none>");
}

QStringList TopTexts(const QTreeWidget* pTree)
{
    QStringList q;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        q << pTree->topLevelItem(i)->text(0);
    return q;
}

} // namespace

class TestAnalyzeItemPropertyDock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        CModuleInterface::GetModuleList() << new CTestModule(0, "Kovra", true, false);
    }
    void cleanup() { ClearRegistries(); }

    void rowsOfAnItem()
    {
        CAnalyzeItemPropertyDock qDock;
        CTestAnalyzeItem* pItem = NewRowItem();
        QSignalSpy qCloseExcept(&qDock, &CDockWidget::SignalCloseExcept);
        qDock.SlotAnalyzeItemActivated(999);
        QCOMPARE(qDock.GetItemId(), qint64(-1));
        qDock.SlotAnalyzeItemActivated(pItem->GetId());
        QCOMPARE(qCloseExcept.count(), 1);
        QVERIFY(!qDock.isHidden());
        // Hidden data gets no row; an invisible row is there but hidden; a
        // row without category stands at the top level.
        QCOMPARE(qDock.GetPropertyNames(0),
                 (QStringList{"Title", "XMin", "PlaneValue", "Pivot", "Range", "Later", "Loose"}));
        auto* pTree = qDock.findChild<QTreeWidget*>("m_pItemTree");
        QCOMPARE(TopTexts(pTree), (QStringList{"Labels", "Axis", ""}));
        QVERIFY(qDock.FindPropertyRow(0, "Later")->isHidden());
        QVERIFY(!qDock.FindPropertyRow(0, "Loose")->parent());
        QCOMPARE(pTree->itemDelegate()->sizeHint(QStyleOptionViewItem(), pTree->model()->index(0, 0)).height(), 26);
        auto* pTabs = qDock.findChild<QTabWidget*>("m_pTabWidget");
        QCOMPARE(pTabs->tabText(1), QString("Plot"));
        // An item without data sources: an empty table and data tree.
        QCOMPARE(qDock.findChild<QTableWidget*>("m_pDataSourceTable")->rowCount(), 0);
        QCOMPARE(qDock.findChild<QTreeWidget*>("m_pDataTree")->topLevelItemCount(), 0);
        QCOMPARE(qDock.GetDataSourceIndex(), qint64(-1));

        // The owner's announcement brings the invisible row back.
        pItem->GetProperty("Later").SetBool("IsVisible", true, true);
        pItem->SetPropertyParameter("Later", "IsVisible");
        QVERIFY(!qDock.FindPropertyRow(0, "Later")->isHidden());

        // A collapsed category stays collapsed across rebuilds, in both trees.
        auto* f = new CTestDataFilter;
        f->SetColumns({{1, {1.0}}});
        pItem->AddDataSource(SourceOn(pItem, f, {1}));
        auto* pDataTree = qDock.findChild<QTreeWidget*>("m_pDataTree");
        QVERIFY(TopTexts(pDataTree).contains("General Information"));
        pTree->topLevelItem(0)->setExpanded(false);
        pDataTree->topLevelItem(TopTexts(pDataTree).indexOf("General Information"))->setExpanded(false);
        qDock.SlotRefreshAll();
        QVERIFY(!pTree->topLevelItem(0)->isExpanded());
        QVERIFY(pTree->topLevelItem(1)->isExpanded());
        QVERIFY(!pDataTree->topLevelItem(TopTexts(pDataTree).indexOf("General Information"))->isExpanded());
        QVERIFY(pDataTree->topLevelItem(TopTexts(pDataTree).indexOf("Filter"))->isExpanded());

        // Deletion empties and hides the dock; a table item shows "Table".
        CTestAnalyzeItem* pTable = NewRowItem(0);
        Items()->DeleteItem(pItem->GetId());
        QVERIFY(qDock.isHidden());
        QVERIFY(qDock.GetPropertyNames(0).isEmpty());
        qDock.SlotAnalyzeItemActivated(pTable->GetId());
        QCOMPARE(pTabs->tabText(1), QString("Table"));
    }

    void typedTextByValidator_data()
    {
        QTest::addColumn<QString>("sRow");
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bTaken");
        QTest::newRow("name, free text") << "Title" << "Wing root" << true;
        QTest::newRow("limit, one real number") << "XMin" << "1.9" << true;
        QTest::newRow("plane value, one real number") << "PlaneValue" << "0.25" << true;
        QTest::newRow("pivot, three numbers") << "Pivot" << "0.5, 0, 1" << true;
        QTest::newRow("limit refuses a word") << "XMin" << "abc" << false;
        QTest::newRow("pivot refuses two numbers") << "Pivot" << "1 2" << false;
    }
    void typedTextByValidator()
    {
        QFETCH(QString, sRow);
        QFETCH(QString, sText);
        QFETCH(bool, bTaken);
        CAnalyzeItemPropertyDock qDock;
        CTestAnalyzeItem* pItem = NewRowItem();
        qDock.SlotAnalyzeItemActivated(pItem->GetId());
        const QString sBefore = pItem->GetPropertyString(sRow, QString());
        QSignalSpy qAnnounced(Items(), &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged);
        // Typed into the row's editor, as the user does.
        auto* pEdit = qDock.FindPropertyEditor(0, sRow)->findChild<QLineEdit*>();
        pEdit->setText(sText);
        emit pEdit->editingFinished();
        // And reported straight to the dock, which checks again.
        qDock.SlotTextChanged(QPoint(0, int(qDock.GetPropertyNames(0).indexOf(sRow))), sText);
        QCOMPARE(pItem->GetPropertyString(sRow, QString()), bTaken ? sText : sBefore);
        QCOMPARE(qAnnounced.count(), bTaken ? 1 : 0);
        if (bTaken) {
            QCOMPARE(qAnnounced.first()[1].toString(), sRow);
            QCOMPARE(qAnnounced.first()[2].toString(), QString("Value"));
        }
    }

    void editsAndAnnouncements()
    {
        CAnalyzeItemPropertyDock qDock;
        CTestAnalyzeItem* pItem = NewRowItem();
        CTestAnalyzeItem* pOther = NewRowItem();
        auto* f = new CTestDataFilter;
        auto* g = new CTestDataFilter;
        pItem->AddDataSource(SourceOn(pItem, f, {1}));
        pItem->AddDataSource(SourceOn(pItem, g, {1}));
        qDock.SlotAnalyzeItemActivated(pItem->GetId());

        // A range editor reporting (999999, 5) changes the maximum only.
        const int nRange = int(qDock.GetPropertyNames(0).indexOf("Range"));
        qDock.SlotQPointFChanged(QPoint(0, nRange), QPointF(999999, 5));
        QCOMPARE(pItem->GetProperty("Range").GetPointF("Value", QPointF()), QPointF(2, 5));
        // Unknown rows and kinds write nothing.
        qDock.SlotTextChanged(QPoint(0, 99), "x");
        qDock.SlotTextChanged(QPoint(5, 0), "x");
        qDock.SlotButtonPressed(QPoint(2, 99));

        // Announcements for another item, data source or filter leave the
        // rows alone; the item's own announcement refreshes its row.
        pItem->GetProperty("Title").SetString("Value", "new", QString());
        emit Items()->SignalAnalyzeItemPropertyParameterChanged(pOther->GetId(), "Title", "Value");
        QCOMPARE(EditorText(qDock, 0, "Title"), QString("t"));
        emit Items()->SignalAnalyzeItemPropertyParameterChanged(pItem->GetId(), "Title", "Value");
        QCOMPARE(EditorText(qDock, 0, "Title"), QString("new"));

        QCOMPARE(qDock.GetDataSourceIndex(), qint64(0));
        const QString sShown = EditorText(qDock, 1, "FilteredSamples");
        QVERIFY(sShown != "<none>" && sShown != "17");
        f->GetProperty("FilteredSamples").SetString("Value", "17", QString());
        g->GetProperty("FilteredSamples").SetString("Value", "18", QString());
        emit Filters()->SignalPropertyParameterChanged(g->GetId(), "FilteredSamples", "Value");
        QCOMPARE(EditorText(qDock, 1, "FilteredSamples"), sShown);
        emit Filters()->SignalPropertyParameterChanged(f->GetId(), "FilteredSamples", "Value");
        QCOMPARE(EditorText(qDock, 1, "FilteredSamples"), QString("17"));

        // A source row's button runs the source's action through the item.
        const int nSelect = int(qDock.GetPropertyNames(2).indexOf("SelectData"));
        QVERIFY(nSelect >= 0);
        qDock.SlotButtonPressed(QPoint(2, nSelect));
        QCOMPARE(pItem->m_qActions, QStringList{"0/SelectData"});
    }

    // A ticked box, black and the plain font are the dock's own defaults;
    // the owners read the rows with theirs (false, the filter colour, a
    // bold font), so the rows must hold what was chosen.
    void chosenValuesEqualToTheDocksDefaultsAreKept()
    {
        CScriptedPrompt qPrompt;
        CAnalyzeItemPropertyDock qDock;
        CTestAnalyzeItem* pItem = NewRowItem();
        pItem->SetProperty(CDataProperty("Axis", "Normalize", "Normalize", 7, "0"));
        pItem->SetProperty(CDataProperty("Axis", "Font", "Font", 3, QFont("Serif", 20, QFont::Bold).toString()));
        auto* f = new CTestDataFilter;
        pItem->AddDataSource(SourceOn(pItem, f, {1}));
        qDock.SlotAnalyzeItemActivated(pItem->GetId());
        const int nBox = int(qDock.GetPropertyNames(0).indexOf("Normalize"));
        for (bool b : {true, false, true}) {
            qDock.SlotCheckboxChanged(QPoint(0, nBox), b);
            QCOMPARE(pItem->GetPropertyBool("Normalize", !b), b);
        }
        const int nFont = int(qDock.GetPropertyNames(0).indexOf("Font"));
        qDock.SlotFontChanged(QPoint(0, nFont), QFont());
        QCOMPARE(pItem->GetProperty("Font").GetFont("Value", QFont("Serif", 20, QFont::Bold)), QFont());

        // Black through the data-source table reaches the filter and its
        // source as black, not as the filter's default colour.
        qPrompt.m_qColors << QColor(Qt::black);
        auto* pTable = qDock.findChild<QTableWidget*>("m_pDataSourceTable");
        emit pTable->itemClicked(pTable->item(0, 0));
        QCOMPARE(f->GetProperty("Color").GetColor("Value", QColor(Qt::red)), QColor(Qt::black));
        QCOMPARE(pItem->GetDataSource(0)->GetProperty("Color").GetColor("Value", QColor(Qt::red)), QColor(Qt::black));
    }

    void dataSourceTable()
    {
        CScriptedPrompt qPrompt;
        CAnalyzeItemPropertyDock qDock;
        CTestAnalyzeItem* pItem = NewRowItem();
        auto* f = new CTestDataFilter;
        f->SetPropertyString("Name", "lower");
        auto* pTabular = new CTestDataFilter(6);
        pTabular->m_bCanToggleVisible = false;
        pItem->AddDataSource(SourceOn(pItem, f, {1}));
        pItem->AddDataSource(SourceOn(pItem, f, {2}));
        pItem->AddDataSource(SourceOn(pItem, pTabular, {1}));
        qDock.SlotAnalyzeItemActivated(pItem->GetId());
        auto* pTable = qDock.findChild<QTableWidget*>("m_pDataSourceTable");
        QCOMPARE(pTable->rowCount(), 3);
        QCOMPARE(pTable->item(0, 2)->text(), QString("lower"));
        QCOMPARE(pTable->item(2, 1)->flags(), Qt::NoItemFlags);

        // Colour: the filter's row, then every row and source on it.
        qPrompt.m_qColors << QColor(Qt::red);
        emit pTable->itemClicked(pTable->item(1, 0));
        QCOMPARE(f->GetProperty("Color").GetColor("Value", QColor()), QColor(Qt::red));
        for (int i : {0, 1}) {
            QCOMPARE(pTable->item(i, 0)->background().color(), QColor(Qt::red));
            QCOMPARE(pItem->GetDataSource(i)->GetProperty("Color").GetColor("Value", QColor()), QColor(Qt::red));
        }
        QVERIFY(pTable->item(2, 0)->background().color() != QColor(Qt::red));

        // Visibility toggles and back; the tabular filter's cell does nothing.
        const bool bVisible = f->GetPropertyBool("IsVisible", true);
        emit pTable->itemClicked(pTable->item(0, 1));
        QCOMPARE(f->GetPropertyBool("IsVisible", true), !bVisible);
        emit pTable->itemClicked(pTable->item(0, 1));
        QCOMPARE(f->GetPropertyBool("IsVisible", true), bVisible);
        const QString sTabular = pTabular->GetPropertyString("IsVisible", "?");
        emit pTable->itemClicked(pTable->item(2, 1));
        QCOMPARE(pTabular->GetPropertyString("IsVisible", "?"), sTabular);

        // A new name goes to the filter and every row on it; the same name
        // writes nothing.
        QSignalSpy qAnnounced(Filters(), &CDataFilterManager::SignalPropertyParameterChanged);
        pTable->item(1, 2)->setText("upper");
        QCOMPARE(f->GetName(), QString("upper"));
        QCOMPARE(pTable->item(0, 2)->text(), QString("upper"));
        QCOMPARE(pItem->GetDataSource(0)->GetString("Name", QString()), QString("upper"));
        QCOMPARE(qAnnounced.count(), 1);
        pTable->item(0, 2)->setText("upper");
        QCOMPARE(qAnnounced.count(), 1);

        // The selected row is the current source; removing it makes the
        // row above current.
        pTable->selectRow(2);
        QCOMPARE(qDock.GetDataSourceIndex(), qint64(2));
        QCOMPARE(EditorText(qDock, 1, "TypeText"), QString("Tabular Data"));
        // The host's refresh keeps the current source, its page and its row.
        qDock.SlotRefreshAll();
        QCOMPARE(qDock.GetDataSourceIndex(), qint64(2));
        QCOMPARE(EditorText(qDock, 1, "TypeText"), QString("Tabular Data"));
        QCOMPARE(pTable->selectedItems().size(), 1);
        QCOMPARE(pTable->selectedItems().first()->row(), 2);
        qDock.findChild<QPushButton*>("m_pRemoveDataB")->click();
        QCOMPARE(pItem->GetDataSourceCount(), 2);
        QCOMPARE(qDock.GetDataSourceIndex(), qint64(1));
        QCOMPARE(pTable->rowCount(), 2);
    }

    void addData()
    {
        CScriptedPrompt qPrompt;
        CScriptedAnalysisDialogs qDialogs;
        CAnalyzeItemPropertyDock qDock;
        CTestAnalyzeItem* pItem = NewRowItem();
        pItem->SetSupportedDataFilterTypeList({0, 1, 7});
        qDock.SlotAnalyzeItemActivated(pItem->GetId());
        auto* pAdd = qDock.findChild<QPushButton*>("m_pAddDataB");

        // No main window, so no active view: not even the menu.
        pAdd->click();
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        auto pWindow = std::make_unique<CMainWindow>();
        auto* pSimulation = new CTestSimulation;
        const qint64 nView = pWindow->GetActiveViewerId();
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, nView);
        CSimulationManager::Instance()->SetActiveSimulationId(nView, nSimulation);

        // "Intersecting Plane" with the column dialog cancelled leaves no
        // filter and no source.
        qPrompt.m_qMenuChoices << 1;
        pAdd->click();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"M:Computational Line|Intersecting Plane|"});
        QCOMPARE(qDialogs.m_qAsked.size(), 1);
        QVERIFY(qDialogs.m_qAsked.first().startsWith("Select data coordinates|"));
        QVERIFY(Filters()->GetFilters().isEmpty());
        QCOMPARE(pItem->GetDataSourceCount(), 0);

        // With columns it becomes the new, current last source.
        qPrompt.m_qMenuChoices << 1;
        qDialogs.m_qColumnAnswers << QVector<qint64>{-5, -6};
        pAdd->click();
        QCOMPARE(pItem->GetDataSourceCount(), 1);
        QCOMPARE(Filters()->GetFilters().size(), 1);
        QCOMPARE(Filters()->GetFilters().first()->GetType(), 1);
        QCOMPARE(qDock.GetDataSourceIndex(), qint64(0));
        QCOMPARE(qDock.findChild<QTableWidget*>("m_pDataSourceTable")->rowCount(), 1);

        // A grid line asks for the selectables; the nameless kind does nothing.
        qPrompt.m_qMenuChoices << 0 << 2;
        pAdd->click();
        QCOMPARE(qDialogs.m_qAsked.last(),
                 QString("candidates|Create Computational Line|Select desired items|%1|%2|").arg(nSimulation).arg(nView));
        pAdd->click();
        QCOMPARE(pItem->GetDataSourceCount(), 1);

        ClearRegistries();
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        pWindow.reset();
        FlushDeletes();
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestAnalyzeItemPropertyDock>(argc, argv);
}
#include "tst_analyzeitempropertydock.moc"
