// The "Output", "Table" and "Log" pages of the Tirsa solver dock: adding,
// renaming and removing files, the settings of the current file, and its
// parameters chosen per scope in the real scope dialog, read back from the
// settings and the undo stack after each action.
#include "modules/tirsa/tirsasolverdatadock.h"

#include "mainwindow/tablewidget.h"
#include "modules/tirsa/tirsascopedialog.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/scriptedprompt.h"
#include "support/tirsadockworld.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {
// Fills the components of a scope triple that name no particular place: a block's scope has it in
// the third component, the scope shown as "Solver" in both the second and the third.
const qint64 s_nAnyPlace = 999999;
}

// Qt Test calls init() and cleanup() around each test function and each data row, so the tests
// share no dock or simulation and may expect exact undo counts such as 1.
class TestTirsaSolverDockFiles : public QObject
{
    Q_OBJECT

    CTirsaDockWorld m_qWorld;
    // Answers the dialogs the dock opens and logs them in m_qMessages. It exists before the dock
    // and outlives it.
    CScriptedPrompt* m_pPrompt = nullptr;
    CTirsaSolverDataDock* m_pDock = nullptr;
    CTirsaSimulation* m_pSimulation = nullptr;

    // Finds a widget of the dock by name. Callers dereference the result unchecked, so name and
    // type must match a widget the dock has.
    template<typename T = QWidget>
    T* Child(const QString& sName) const { return TirsaDockChild<T>(m_pDock, sName); }
    // Fetched anew at each call, since init() puts another simulation behind m_pSimulation for
    // every test.
    CTirsaSolver& Solver() const { return m_pSimulation->GetSolver(); }
    // Counts steps made through the dock. Direct writes to Solver() are expected to add none:
    // newEntries() writes three settings, clicks once and compares with 1.
    int Undos() const { return m_pSimulation->GetUndoCount(); }
    QTableWidget* Table(const char* szName) const { return Child<QTableWidget>(szName); }

    QStringList Column(QTableWidget* pTable, int nColumn) const
    {
        // A cell without an item reads as empty text, so expected lists write a blank row as "".
        QStringList q;
        for (int r = 0; r < pTable->rowCount(); ++r)
            q << (pTable->item(r, nColumn) ? pTable->item(r, nColumn)->text() : QString());
        return q;
    }
    // The ids of the entries in a group, which are not their rows: once ids 0 to 3 are removed,
    // row 0 holds id 4.
    QVector<qint64> Ids(const QString& sGroup) const { return Solver().GetPackKeyIds(sGroup); }

private slots:
    // Runs once, before the first init(), so every dock is created with the test keywords in
    // place.
    void initTestCase() { SetTirsaTestKeywords(); }
    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pDock = new CTirsaSolverDataDock;
        // The dock has to be visible: selectableDeleted() expects a hidden one to ignore
        // deletions.
        m_pDock->show();
        m_pSimulation = m_qWorld.AddSimulation();
        m_pDock->SetSimulation(m_pSimulation->GetId());
    }
    void cleanup()
    {
        // The reverse of init(): the dock goes while its simulation still exists, and the prompt
        // goes last. This also runs after a failed check, which merely returns from the test
        // function.
        delete m_pDock;
        m_qWorld.Clear();
        delete m_pPrompt;
    }

    // A new entry shows "NONAME" and the defaults with only its "Junk" key
    // stored, and becomes the current row.
    void newEntries_data()
    {
        QTest::addColumn<QString>("sGroup");
        QTest::addColumn<QString>("sAdd");
        QTest::addColumn<QString>("sFiles");
        // Each text is "widget=value", where the value is the text of a line edit, the index of a
        // combo box or the number in a spin box. Nothing after the "=" expects an empty edit.
        QTest::addColumn<QStringList>("qShown");
        QTest::addRow("output") << "Output" << "m_pAddOutputFileB" << "m_pOutputFilesTable"
                                << QStringList{"m_pOutputWriteIntervalE=200", "m_pOutputPositionStampCB=1",
                                               "m_pOutputFileFormatCB=0"};
        QTest::addRow("table") << "Table" << "m_pAddTableFileB" << "m_pTableFilesTable"
                               << QStringList{"m_pTableWriteIntervalE=200", "m_pTablePositionStampCB=1",
                                              "m_pTableShapeCB=0", "m_pTableTypeCB=0", "m_pStartingPointXE=0",
                                              "m_pEndPointZE=0", "m_pBCNameE="};
        QTest::addRow("log") << "Log" << "m_pAddLogFileB" << "m_pLogFilesTable"
                             << QStringList{"m_pLogWriteIntervalCB=0", "m_pLogWriteToTerminalCB=0"};
    }
    void newEntries()
    {
        QFETCH(QString, sGroup);
        QFETCH(QString, sAdd);
        QFETCH(QString, sFiles);
        QFETCH(QStringList, qShown);
        // The settings of the entry shown first are put out of the way.
        Solver().SetInt(sGroup + ".0.WriteInterval", 7, 200);
        // The last argument is the default. As 0 differs from 1 the key is really stored, and a
        // page still showing entry 0 after the click would give 0 where
        // "m_pOutputPositionStampCB=1" is expected.
        Solver().SetInt(sGroup + ".0.PositionStamp", 0, 1);
        Solver().SetString(sGroup + ".0.BCName", "x", QString());
        // The dock has not seen the direct writes above, so it must read the settings again before
        // the click.
        m_pDock->RefreshAll();
        Child<QPushButton>(sAdd)->click();
        QCOMPARE(Undos(), 1);
        QTableWidget* pFiles = Table(qPrintable(sFiles));
        QCOMPARE(pFiles->rowCount(), 2);
        QCOMPARE(pFiles->currentRow(), 1);
        QCOMPARE(pFiles->item(1, 0)->text(), QString("NONAME"));
        // Splits each text at "=" and reads the widget by its actual class. The name is joined to
        // the value again so that a failed comparison tells which widget differs.
        for (const QString& sShown : qShown) {
            QWidget* pWidget = Child(sShown.section('=', 0, 0));
            QString sText;
            if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
                sText = pEdit->text();
            else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
                sText = QString::number(pCombo->currentIndex());
            else if (auto* pSpin = qobject_cast<QSpinBox*>(pWidget))
                sText = QString::number(pSpin->value());
            QCOMPARE(sShown.section('=', 0, 0) + "=" + sText, sShown);
        }
        // Comparing the whole serialized pack also catches a default that was written merely by
        // showing the new entry, which a check of single keys could miss.
        CDataPack qJunk;
        qJunk.SetString("Junk", "Junk", QString());
        QCOMPARE(Solver().GetPack(sGroup + ".1").Serialize(), qJunk.Serialize());
        QCOMPARE(Undos(), 1);
    }

    // Ids follow the last entry: removing ids 0 to 3 before 4 and adding
    // again gives 5; the others keep theirs.
    void entryIds()
    {
        QTableWidget* pFiles = Table("m_pOutputFilesTable");
        for (int i = 0; i < 4; ++i)
            Child<QPushButton>("m_pAddOutputFileB")->click();
        QCOMPARE(Ids("Output"), QVector<qint64>({0, 1, 2, 3, 4}));
        QList<QTableWidgetItem*> qItems;
        // Row 2 comes twice and the rows are unsorted. Each row must go exactly once: removing one
        // more by position would take id 4 as well.
        for (int r : {2, 0, 3, 1, 2})
            qItems << pFiles->item(r, 0);
        const int nUndos = Undos();
        // The removed rows take their items with them, so the pointers in qItems must not be used
        // after this call.
        m_pDock->SlotDeleteItem(qItems, CTirsaSolverDataDock::OutputFilesTable);
        QCOMPARE(Undos(), nUndos + 1);
        QCOMPARE(Ids("Output"), QVector<qint64>({4}));
        QCOMPARE(pFiles->rowCount(), 1);
        Child<QPushButton>("m_pAddOutputFileB")->click();
        // The new id is the last one plus one, 4 + 1 = 5, neither the lowest free id (0) nor the
        // number of entries left (1).
        QCOMPARE(Ids("Output"), QVector<qint64>({4, 5}));

        // Several log rows at once, by the remove button.
        for (int i = 0; i < 3; ++i)
            Child<QPushButton>("m_pAddLogFileB")->click();
        QTableWidget* pLogs = Table("m_pLogFilesTable");
        // Adding made the last row current, so the selection is emptied first; then just rows 3
        // and 1, whose ids are also 3 and 1, are to be removed.
        pLogs->clearSelection();
        pLogs->item(3, 0)->setSelected(true);
        pLogs->item(1, 0)->setSelected(true);
        const int nBefore = Undos();
        Child<QPushButton>("m_pRemoveLogFileB")->click();
        QCOMPARE(Undos(), nBefore + 1);
        QCOMPARE(Ids("Log"), QVector<qint64>({0, 2}));
        QCOMPARE(Column(pLogs, 0), QStringList({"convergence", "NONAME"}));
    }

    void rename()
    {
        Child<QPushButton>("m_pAddTableFileB")->click();
        QTableWidget* pFiles = Table("m_pTableFilesTable");
        const int nUndos = Undos();
        // The cell already shows "NONAME", so this is no change and must not add an undo step.
        pFiles->item(1, 0)->setText("NONAME");
        QCOMPARE(Undos(), nUndos);
        pFiles->item(1, 0)->setText("cuts");
        QCOMPARE(Solver().GetTableName(1), QString("cuts"));
        QCOMPARE(Undos(), nUndos + 1);
        // An empty name is refused: the cell gets the stored name back, and writing it back must
        // not count as another rename.
        pFiles->item(1, 0)->setText("");
        QCOMPARE(pFiles->item(1, 0)->text(), QString("cuts"));
        QCOMPARE(Solver().GetTableName(1), QString("cuts"));
        QCOMPARE(Undos(), nUndos + 1);
    }

    // Each setting of the current entry; its default removes the key.
    void entrySettings_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<int>("nValue");
        QTest::addColumn<QString>("sKey");
        // The stored number as text, or "-" when the key must be absent.
        QTest::addColumn<QString>("sStored");
        QTest::addRow("output interval") << "m_pOutputWriteIntervalE" << 500 << "Output.0.WriteInterval" << "500";
        QTest::addRow("output interval default") << "m_pOutputWriteIntervalE" << 200 << "Output.0.WriteInterval" << "-";
        QTest::addRow("output stamp") << "m_pOutputPositionStampCB" << 0 << "Output.0.PositionStamp" << "0";
        QTest::addRow("output format") << "m_pOutputFileFormatCB" << 1 << "Output.0.Type" << "1";
        QTest::addRow("table interval") << "m_pTableWriteIntervalE" << 3 << "Table.0.WriteInterval" << "3";
        QTest::addRow("table stamp") << "m_pTablePositionStampCB" << 0 << "Table.0.PositionStamp" << "0";
        QTest::addRow("table shape") << "m_pTableShapeCB" << 1 << "Table.0.Shape" << "1";
        QTest::addRow("table type") << "m_pTableTypeCB" << 2 << "Table.0.Type" << "2";
        QTest::addRow("log interval") << "m_pLogWriteIntervalCB" << 2 << "Log.0.WriteInterval" << "2";
        // The one undo step expected shows that the first log entry starts with another index than
        // 0; a combo box set to the index it already has signals nothing.
        QTest::addRow("log to terminal") << "m_pLogWriteToTerminalCB" << 0 << "Log.0.WriteToScreen" << "-";
    }
    void entrySettings()
    {
        QFETCH(QString, sWidget);
        QFETCH(int, nValue);
        QFETCH(QString, sKey);
        QFETCH(QString, sStored);
        // A spin box that already shows 200 emits no change when set to 200. Storing 7 first makes
        // the step to the default a real edit, which then has to remove the key.
        if (sStored == "-" && sKey.endsWith("WriteInterval")) {
            Solver().SetInt(sKey, 7, 200);
            m_pDock->RefreshAll();
        }
        QWidget* pWidget = Child(sWidget);
        if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
            pCombo->setCurrentIndex(nValue);
        else
            qobject_cast<QSpinBox*>(pWidget)->setValue(nValue);
        // Asks for the key first because GetInt() with fallback 0 cannot tell a stored 0, as in
        // "output stamp", from a missing key.
        QCOMPARE(TirsaPackHasKey(Solver(), sKey) ? QString::number(Solver().GetInt(sKey, 0)) : "-", sStored);
        QCOMPARE(Undos(), 1);
    }

    void tableTypeWidgets_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<bool>("bPoints");
        QTest::addColumn<bool>("bBCName");
        QTest::addColumn<QString>("sStart");
        QTest::addColumn<QString>("sEnd");
        QTest::addRow("ray") << 0 << true << false << "Starting Point" << "End Point";
        QTest::addRow("plane.bc") << 1 << true << true << "Point" << "Normal";
        // The point labels are hidden for this type, yet their texts must be back to those of
        // "ray" and not stay "Point" and "Normal".
        QTest::addRow("bc") << 2 << false << true << "Starting Point" << "End Point";
    }
    void tableTypeWidgets()
    {
        QFETCH(int, nType);
        QFETCH(bool, bPoints);
        QFETCH(bool, bBCName);
        QFETCH(QString, sStart);
        QFETCH(QString, sEnd);
        auto* pType = Child<QComboBox>("m_pTableTypeCB");
        QCOMPARE(pType->itemText(nType), (QStringList{"ray", "plane.bc", "bc"}).at(nType));
        // Goes through another type first, for example 1 and then 0 for "ray", so that the second
        // call changes the index and signals even if the entry already had this type.
        pType->setCurrentIndex((nType + 1) % 3);
        pType->setCurrentIndex(nType);
        // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
        // for a shown widget on a tab page that is not in front.
        for (const char* szName : {"m_pStartingPointXE", "m_pEndPointZE", "m_pTableYT", "m_pStartingPointT", "m_pEndPointT"})
            QCOMPARE(Child(szName)->isHidden(), !bPoints);
        QCOMPARE(Child("m_pBCNameE")->isHidden(), !bBCName);
        QCOMPARE(Child("m_pBCNameT")->isHidden(), !bBCName);
        QCOMPARE(Child<QLabel>("m_pStartingPointT")->text(), sStart);
        QCOMPARE(Child<QLabel>("m_pEndPointT")->text(), sEnd);
        // The stored type shows the same widgets when the entry is shown.
        m_pDock->RefreshAll();
        QCOMPARE(Child("m_pBCNameE")->isHidden(), !bBCName);
    }

    // A cleared point stores 0 (no key) and "Exist" false; a number stores
    // itself and true; a text that is no number stores nothing.
    void pointEdits()
    {
        auto* pEdit = Child<QLineEdit>("m_pEndPointYE");
        pEdit->clear();
        // No Enter is pressed and the focus is not moved, so the setting has to follow the text
        // while it is typed.
        QTest::keyClicks(pEdit, "1.5");
        QCOMPARE(Solver().GetDouble("Table.0.EndPointY", 0), 1.5);
        QCOMPARE(Solver().GetBool("Table.0.ExistEndPointY", false), true);
        // The text would now be "1.5x", which is no number, so the last good value 1.5 must stay.
        QTest::keyClicks(pEdit, "x");
        QCOMPARE(Solver().GetDouble("Table.0.EndPointY", 0), 1.5);
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Delete);
        // Looks for the keys themselves, because reading with the fallbacks 0 and false would give
        // the same result whether they were stored or not.
        QVERIFY(!TirsaPackHasKey(Solver(), "Table.0.EndPointY"));
        QVERIFY(!TirsaPackHasKey(Solver(), "Table.0.ExistEndPointY"));
        QTest::keyClicks(Child<QLineEdit>("m_pBCNameE"), "wall");
        QCOMPARE(Solver().GetTableBCName(0), QString("wall"));
    }

    // Without a current row both tabs are disabled; an entry undone while
    // it is current is not written to.
    void noCurrentEntry()
    {
        Child<QPushButton>("m_pAddOutputFileB")->click();
        QVERIFY(m_pSimulation->Undo());
        // Taken after the undo, when entry 1 has left the settings. A write to a key such as
        // "Output.1.WriteInterval" would bring the entry back and change these bytes.
        const QByteArray qSettings = Solver().Serialize();
        Child<QSpinBox>("m_pOutputWriteIntervalE")->setValue(33);
        Child<QPushButton>("m_pAddOutputParameterB")->click();
        QCOMPARE(Solver().Serialize(), qSettings);

        // Makes entry 0 current, so the button removes it. No rows may be left then, not even one
        // for the undone entry.
        Table("m_pOutputFilesTable")->setCurrentCell(0, 0);
        Child<QPushButton>("m_pRemoveOutputFileB")->click();
        QCOMPARE(Table("m_pOutputFilesTable")->rowCount(), 0);
        QVERIFY(!Child("m_pOutputTabWidget")->isEnabled());
        QCOMPARE(Table("m_pOutputParametersTable")->rowCount(), 0);
    }

    // The default output and log entries show their keywords with scope
    // texts, icons and descriptions.
    void defaultParameters()
    {
        QTableWidget* pOutput = Table("m_pOutputParametersTable");
        // Column 0 holds the scope text, column 1 the keyword and column 2 the description.
        QCOMPARE(Column(pOutput, 0), QStringList({"Mean-Flow", "Mean-Flow", "Mean-Flow", "Turbulence"}));
        QCOMPARE(Column(pOutput, 1), QStringList({"velocity", "p", "mach", "mt"}));
        QCOMPARE(pOutput->item(0, 2)->text(), QString("velocity text"));
        QVERIFY(!pOutput->item(3, 0)->icon().isNull());
        QTableWidget* pLog = Table("m_pLogParametersTable");
        // "cfl" and "residual" each occur twice, so a keyword alone does not identify a row.
        QCOMPARE(Column(pLog, 1), QStringList({"cfl", "residual", "iter", "exec.time", "cfl", "residual", "max(mt)"}));
        QCOMPARE(Column(pLog, 0).at(2), QString("Solver"));
    }

    // The accepted dialog replaces both lists in one undo step; one keyword
    // for two blocks makes two rows; a cancel keeps the lists.
    void parametersFromTheScopeDialog()
    {
        CUnsBlock* pWing = CTirsaDockWorld::AddBlock(*m_pSimulation, "wing");
        CUnsBlock* pTail = CTirsaDockWorld::AddBlock(*m_pSimulation, "tail");
        m_pDock->RefreshAll();
        const QString sWing = pWing->GetDisplayText();
        const QString sTail = pTail->GetDisplayText();
        QStringList qOffered;
        // Each tick is written "keyword@scope". The script has to be set before the click, because
        // the dialog opens and closes within click(); qOffered is filled during that time too.
        TickInScopeDialog(*m_pPrompt, {"p@" + sWing, "p@" + sTail, "iter@Solve"}, &qOffered);
        Child<QPushButton>("m_pAddOutputParameterB")->click();
        QVERIFY(qOffered.contains("t@" + sTail) && qOffered.contains("mt@Turbulence"));
        QCOMPARE(Undos(), 1);
        // This list and the scope list belong together by index. The order is not that of the
        // ticks: "iter" was ticked last and comes first, and the tail's "p" comes before the
        // wing's.
        QCOMPARE(Solver().GetOutputParameterList(0), QStringList({"iter", "p", "p"}));
        // A triple is the kind of scope, the block id and the BC id. Kind 0 is a block; kind 2,
        // shown as "Solver", names neither a block nor a BC.
        QCOMPARE(Solver().GetOutputScopeInfoList(0),
                 QVector<IVector3D>({{2, s_nAnyPlace, s_nAnyPlace},
                                     {0, pTail->GetId(), s_nAnyPlace},
                                     {0, pWing->GetId(), s_nAnyPlace}}));
        QTableWidget* pTable = Table("m_pOutputParametersTable");
        QCOMPARE(Column(pTable, 0), QStringList({"Solver", sTail, sWing}));

        // The table page uses the same keywords; a cancel changes nothing.
        Child<QPushButton>("m_pAddTableParameterB")->click();
        // No ticks are scripted for this second dialog, so it is cancelled. The logged message
        // proves that it did open, which the unchanged undo count alone would not.
        QVERIFY(m_pPrompt->m_qMessages.last().startsWith("R:CTirsaScopeDialog:Select Desired Data"));
        QCOMPARE(Undos(), 1);
        TickInScopeDialog(*m_pPrompt, {"mass@" + sWing});
        Child<QPushButton>("m_pAddLogParameterB")->click();
        // The accepted choice replaces the list: the seven default log keywords are gone and just
        // "mass" is left.
        QCOMPARE(Solver().GetLogParameterList(0), QStringList({"mass"}));
    }

    // Rows selected in any order go in one step; a keyword scoped to a
    // missing BC stays stored and unseen, and the row shown below it
    // removes its own keyword only.
    void removeParameters()
    {
        CUnsBlock* pWing = CTirsaDockWorld::AddBlock(*m_pSimulation, "wing", {"inlet"});
        const qint64 nWing = pWing->GetId();
        Solver().SetOutputParameterList(0, {"p", "cf", "mach", "yplus", "mt"});
        // Kind 1 is a BC of a block. The wing's BC 1 is "inlet", while 99 does not exist, so "cf"
        // gets no row and the rows below it are one less than their list index.
        Solver().SetOutputScopeInfoList(0, {{3, s_nAnyPlace, s_nAnyPlace},
                                            {1, nWing, 99},
                                            {3, s_nAnyPlace, s_nAnyPlace},
                                            {1, nWing, 1},
                                            {4, s_nAnyPlace, s_nAnyPlace}});
        m_pDock->RefreshAll();
        CTableWidget* pTable = Child<CTableWidget>("m_pOutputParametersTable");
        // Five keywords are stored and four can be shown, which leaves a blank row at the end.
        QCOMPARE(Column(pTable, 1), QStringList({"p", "mach", "yplus", "mt", ""}));
        QCOMPARE(Column(pTable, 0).at(2), QString("inlet"));

        pTable->clearSelection();
        // Rows 3 and 1 show "mt" and "mach", list entries 4 and 2. Taking the row numbers as list
        // indexes would remove "yplus" and "cf" instead.
        pTable->item(3, 1)->setSelected(true);
        pTable->item(1, 1)->setSelected(true);
        QTest::keyClick(pTable, Qt::Key_Delete);
        QCOMPARE(Undos(), 1);
        QCOMPARE(Solver().GetOutputParameterList(0), QStringList({"p", "cf", "yplus"}));
        QCOMPARE(Solver().GetOutputScopeInfoList(0).at(1), IVector3D(1, nWing, 99));
        QCOMPARE(Column(pTable, 1), QStringList({"p", "yplus", ""}));

        // A row whose entry the lists no longer hold removes nothing; the
        // table shows the lists again.
        Solver().SetOutputParameterList(0, {"yplus", "p", "cf"});
        // The dock is not refreshed, so row 0 still shows "p" while index 0 of the lists now holds
        // "yplus". Removing the row must take neither "yplus" nor the "p" that moved to index 1.
        Solver().SetOutputScopeInfoList(0, {{1, nWing, 1}, {3, s_nAnyPlace, s_nAnyPlace}, {1, nWing, 99}});
        pTable->selectRow(0);
        m_pDock->SlotDeleteItem(pTable->selectedItems(), CTirsaSolverDataDock::OutputParametersTable);
        QCOMPARE(Solver().GetOutputParameterList(0), QStringList({"yplus", "p", "cf"}));
        QCOMPARE(Column(pTable, 1), QStringList({"yplus", "p", ""}));
    }

    // A deleted selectable of the simulation shown refreshes the log
    // parameters; of another simulation, or with the dock hidden, nothing.
    void selectableDeleted()
    {
        // The test makes this connection itself. Qt drops it when cleanup() deletes the dock, so
        // it does not reach into the next test.
        connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock,
                SLOT(SlotSelectableDeleted(ISelectable*)));
        CUnsBlock* pWing = CTirsaDockWorld::AddBlock(*m_pSimulation, "wing");
        Solver().SetLogParameterList(0, {"mass"});
        Solver().SetLogScopeInfoList(0, {{0, pWing->GetId(), s_nAnyPlace}});
        m_pDock->RefreshAll();
        QTableWidget* pLog = Table("m_pLogParametersTable");
        QCOMPARE(Column(pLog, 1), QStringList({"mass"}));

        CTirsaSimulation* pOther = m_qWorld.AddSimulation();
        CUnsBlock* pOtherBlock = CTirsaDockWorld::AddBlock(*pOther, "other");
        // Changed without a refresh, so the table still shows the old list. It has to stay that
        // way when a block of the other simulation is deleted.
        Solver().SetLogParameterList(0, {"mass", "force"});
        pOther->RemoveItem(pOtherBlock->GetId(), 0);
        QCOMPARE(Column(pLog, 1), QStringList({"mass"}));

        m_pDock->hide();
        CUnsBlock* pTail = CTirsaDockWorld::AddBlock(*m_pSimulation, "tail");
        // This block belongs to the simulation shown, so only the hidden dock can be the reason
        // why the table stays as it is.
        m_pSimulation->RemoveItem(pTail->GetId(), 0);
        QCOMPARE(Column(pLog, 1), QStringList({"mass"}));

        m_pDock->show();
        m_pSimulation->RemoveItem(pWing->GetId(), 0);
        // Blank rows may remain, so the joined text is checked and not the row count.
        QVERIFY(Column(pLog, 1).join(QString()).isEmpty());
        QCOMPARE(Solver().GetLogParameterList(0), QStringList());
    }
};

// Provides main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTirsaSolverDockFiles)
#include "tst_tirsasolverdockfiles.moc"
