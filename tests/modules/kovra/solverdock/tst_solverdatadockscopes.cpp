// The Output and Log pages of the Kovra solver-settings dock over real Kovra
// simulations: new outputs and log files and their Data tabs, renaming
// (empty names and names with line breaks refused), parameters chosen from
// the help text, scopes from the global-scope controls and from items
// dropped in the item panel's payload (hostile payloads change nothing),
// row deletion as one undo step, and scope names that follow renamed and
// deleted items.
#include "core/item.h"
#include "docks/listdialog.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/scriptedprompt.h"
#include "support/testmodule.h"
#include "support/testselectable.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

// Lets IVector3D travel in a QVariant, which the QTest data table needs: scopeCells_data()
// declares two columns of that type and scopeCells() fetches them. The macro has to stand at
// global scope, before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// The one view id used throughout: simulations are added under it, cleanup() removes them under
// it, and PanelPayload() writes it into the drag bytes, so these three have to agree.
constexpr qint64 s_nScopeView = 41;
const char* const s_szDragFormat = "application/x-qabstractitemmodeldatalist";

// The help text of both slots. Log options: CL, CD, RES and the "default"
// the loader adds; post-processing options: p, T, mach.
const char* const s_szScopeHelpText = "# Log Options\n"
                                      "#\tCL - Lift coefficient\n"
                                      "#\tCD - Drag coefficient\n"
                                      "#\tRES - Residual\n"
                                      "# Post Processing Options\n"
                                      "#\tp - pressure <<<p>>>\n"
                                      "#\tT - temperature <<<T>>>\n"
                                      "#\tmach - Mach number <<<mach>>>\n"
                                      "# Run-Time Options\n";

// The Kovra module of these tests: one icon of its own per item type.
class CScopeIconModule : public CTestModule
{
public:
    // The hue is the mask itself (1, 8, 128 and 256 are all below 360), so the four squares differ
    // in colour and SameIcon() can tell which item type a cell shows. It draws pixmaps, so the
    // application object must exist before a module is made.
    CScopeIconModule() : CTestModule(0, "Kovra", true, false)
    {
        for (qint64 nMask : {1, 8, 128, 256}) {
            QPixmap qPixmap(8, 8);
            qPixmap.fill(QColor::fromHsv(int(nMask % 360), 200, 200));
            m_qIcons.insert(nMask, QIcon(qPixmap));
        }
    }
    // A mask outside the four gives a null icon, which SameIcon() refuses as the shown icon.
    QIcon GetItemTypeIcon(qint64 nMask) const override { return m_qIcons.value(nMask); }
    // Also read by the tests as the expected value, so a cell is compared with the very icon the
    // module hands out.
    QMap<qint64, QIcon> m_qIcons;
};

// Drag bytes in the item panel's layout.
QByteArray PanelPayload(qint64 nSource, qint64 nSimulation, const QList<qint64>& qItems, const QList<qint64>& qMasks,
                        const QList<qint64>& qSelectables)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    // Three qint64 values lead: source at byte 0, view at byte 8, simulation at byte 16.
    // dropsThatChangeNothing() overwrites the third by its offset, so this order must not change.
    // The lists follow, read in parallel: entry i of items, masks and selectables describes one
    // dragged thing. A list is a 4-byte count and 8 bytes per entry, so a payload with one item
    // has 24 + 3 * 12 = 60 bytes.
    s << nSource << s_nScopeView << nSimulation << qItems << qMasks << qSelectables;
    return qBytes;
}

// Brings the widget's tool-box page and tab forward, as a user does before
// using it.
void Reveal(QWidget* pWidget)
{
    // Climbs from the widget to its window and brings forward whatever page holds it at each
    // level, so nested tabs and tool boxes all end up showing the widget.
    for (QWidget* p = pWidget; p && p->parentWidget(); p = p->parentWidget()) {
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent. Near the top the grandparent can be null, which qobject_cast passes on as
        // null.
        QWidget* pStackOwner = p->parentWidget()->parentWidget();
        if (auto* pTabs = qobject_cast<QTabWidget*>(pStackOwner))
            pTabs->setCurrentWidget(p);
        // QToolBox wraps a page in a scroll area, so the box is several parents away and the
        // distance is not relied on. Every ancestor is tried, and indexOf() tells whether p is a
        // page of that box or merely something inside one.
        for (QWidget* pOwner = p->parentWidget(); pOwner; pOwner = pOwner->parentWidget())
            if (auto* pBox = qobject_cast<QToolBox*>(pOwner))
                if (pBox->indexOf(p) >= 0)
                    pBox->setCurrentWidget(p);
    }
}

// Drops the bytes on the table as a user's drop does.
void DropOn(CTableWidget* pTable, const QByteArray& qBytes, const QString& sFormat = s_szDragFormat)
{
    // The table may lie on a page that is not in front, and the check below demands a visible one.
    Reveal(pTable);
    // A failed check returns from this helper alone. The test is marked as failed but its
    // remaining lines still run.
    QVERIFY(pTable->isVisible());
    // The mime data can live on the stack because sendEvent() delivers both events before it
    // returns.
    QMimeData qMime;
    qMime.setData(sFormat, qBytes);
    // A drop reaches only the widget that took the drag when it entered.
    QDragEnterEvent qEnter(QPoint(5, 5), Qt::CopyAction, &qMime, Qt::LeftButton, Qt::NoModifier);
    // Item views receive drag and drop on their viewport, not on the table widget itself, so both
    // events go there.
    QApplication::sendEvent(pTable->viewport(), &qEnter);
    QDropEvent qDrop(QPointF(5, 5), Qt::CopyAction, &qMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTable->viewport(), &qDrop);
}

QStringList ColumnTexts(const QTableWidget* pTable, int nColumn)
{
    QStringList q;
    for (int r = 0; r < pTable->rowCount(); ++r)
        q << (pTable->item(r, nColumn) ? pTable->item(r, nColumn)->text() : QString("<none>"));
    return q;
}

// QIcon has no comparison by content, so both are rendered at size 16 and their images compared.
// The shown icon goes first: if it is null the result is false, even when the expected icon is
// null too.
bool SameIcon(const QIcon& a, const QIcon& b)
{
    return !a.isNull() && a.pixmap(16).toImage() == b.pixmap(16).toImage();
}

// Dialog answers: the list dialog's chosen rows as given, OK or Cancel.
std::function<int(QDialog&)> ChooseRows(const QVector<qint64>& qRows)
{
    // The rows are captured by value because the runner is called later, when the dock opens its
    // dialog. The cast is unchecked, so this answer must be queued for a CListDialog and no other
    // dialog. Rows count from 0 in the dialog's list: with the help text above, log row 1 is CD
    // and output parameter row 2 is mach.
    return [qRows](QDialog& qDialog) {
        static_cast<CListDialog&>(qDialog).m_qSelectedRowList = qRows;
        return int(QDialog::Accepted);
    };
}
std::function<int(QDialog&)> CancelDialog()
{
    return [](QDialog&) { return int(QDialog::Rejected); };
}
// The output data dialog: the entire grid (nFamily < 0) or one BC family.
std::function<int(QDialog&)> ChooseDataKind(int nFamily)
{
    // nFamily is the index in the dialog's family combo box and also the value the dock stores:
    // index 1 is stored as 1 and shown as "Farfield".
    return [nFamily](QDialog& qDialog) {
        if (nFamily >= 0) {
            qDialog.findChild<QRadioButton*>("m_pBCCB")->setChecked(true);
            qDialog.findChild<QComboBox*>("m_pBCTypeCB")->setCurrentIndex(nFamily);
        } else {
            qDialog.findChild<QRadioButton*>("m_pEntireGridCB")->setChecked(true);
        }
        // OK is clicked rather than the result being set here, so the dialog's own handler reads
        // the controls and decides the result that is passed on.
        qDialog.findChild<QPushButton*>("m_pOKB")->click();
        return qDialog.result();
    };
}

} // namespace

// Every test, and every row of a data-driven test, gets a fresh dock and simulation from init(). A
// test queues its answers in m_qPrompt before it acts; they are used up in order, and the prompt
// logs what was asked: "R:" with dialog class and title, "M:" with the menu's entries. Changes are
// checked at three places: the table cells, the solver's stored values and the number of undo
// steps.
class TestSolverDataDockScopes : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;
    // Holds the help file and the settings directory; it is removed with the test object, after
    // the last test.
    QTemporaryDir m_qDir;
    CScopeIconModule* m_pModule = nullptr;
    // A guarded pointer: it turns null once cleanup() has deleted the dock.
    QPointer<CSolverDataDock> m_pDock;
    CKovraTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    // Simulations a test adds besides its own. cleanup() closes them too, so a test has to enter
    // the ids here.
    QVector<qint64> m_qOtherSimulations;

    // Finds a dock widget by its object name. An unknown name logs a warning and gives null, which
    // the callers use unchecked, so the warning is the last hint before a crash when a widget has
    // been renamed.
    template <class T> T* W(const char* szName) const
    {
        T* p = m_pDock->findChild<T*>(QString::fromLatin1(szName));
        if (!p)
            qWarning("no widget %s", szName);
        return p;
    }
    // Edits made directly on this object leave no undo step and do not redraw the dock. Tests use
    // it to prepare data and then call a refresh slot themselves.
    CSolver& Solver() const { return m_pSimulation->GetSolver(); }
    int Undos() const { return m_pSimulation->GetUndoCount(); }

    // A zone or body of the simulation with the given name.
    qint64 AddItem(qint64 nKind, const QString& sName)
    {
        // Kind 0 makes a zone and kind 1 a body. Neither creating nor naming an item counts as an
        // undo step, so tests can add items first and still expect counts that start at 0.
        const qint64 nId = m_pSimulation->CreateItem(nKind, 0, false, -1, -1, 0);
        m_pSimulation->FindItem(nId, -1)->SetText(0, sName);
        return nId;
    }
    void SelectRows(QTableWidget* pTable, const QVector<int>& qRows)
    {
        // Cleared first, so that exactly the given rows end up selected. Going through the
        // selection model leaves the current cell where it is.
        pTable->clearSelection();
        for (int nRow : qRows)
            pTable->selectionModel()->select(pTable->model()->index(nRow, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void PressKey(QTableWidget* pTable, Qt::Key eKey) { QTest::keyClick(pTable, eKey); }
    bool DialogAsked() const
    {
        // Looks through everything logged since init(), so once a dialog has run in a test this
        // stays true. Menus are logged with "M:" and do not count.
        for (const QString& s : m_qPrompt.m_qMessages)
            if (s.startsWith("R:"))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        // QSettings and the standard config location follow this variable on Linux, so the run
        // neither reads nor changes the settings of the user.
        qputenv("XDG_CONFIG_HOME", m_qDir.path().toUtf8());
        m_pModule = new CScopeIconModule;
        // The module list is global, so the icons for item types are looked up in this module by
        // the dock's tables.
        CModuleInterface::GetModuleList() << m_pModule;
        QFile qHelp(m_qDir.filePath("help.txt"));
        QVERIFY(qHelp.open(QIODevice::WriteOnly));
        qHelp.write(s_szScopeHelpText);
        qHelp.close();
        // Both help slots read the same file. The paths must be set, and the file closed so that
        // its text is on disk, before the two load calls below.
        KovraResourcePaths().sKovraHelp = qHelp.fileName();
        KovraResourcePaths().sMulvHelp = qHelp.fileName();
        LoadKovraPostOptions();
        LoadKovraLogOptions();
        // The order matters beyond this check: the positions in these two lists are the row
        // numbers the tests pass to ChooseRows(). "default" does not stand in the help text and
        // comes last.
        QCOMPARE(GetKovraLogOptionNames(1), QStringList({"CL", "CD", "RES", "default"}));
        QCOMPARE(GetKovraPostOptionNames(1), QStringList({"p", "T", "mach"}));
    }

    // The paths are global state, and the file they point to disappears with the temporary
    // directory.
    void cleanupTestCase() { KovraResourcePaths() = DefaultKovraResourcePaths(); }

    // A new simulation holds the outputs "global_c" (id 0, parameter
    // "ORVIK.ERR") and "global_n" (id 1, "xyzb"), and the log "global"
    // (id 0); none of their parameters is in the help text here.
    void init()
    {
        m_pDock = new CSolverDataDock;
        m_pSimulation = new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nScopeView);
        // The dock has to be visible: DropOn() checks that its table is, and a hidden dock ignores
        // deleted selectables.
        m_pDock->show();
        m_pDock->SetSimulationId(m_nSimulation);
        // Cleared last, so that nothing logged during the set-up counts as a question of the test.
        m_qPrompt.m_qMessages.clear();
    }

    void cleanup()
    {
        // The dock goes first, while its simulation is still there.
        delete m_pDock;
        m_qOtherSimulations << m_nSimulation;
        // The id is looked up first because a test may have closed its simulation itself, as
        // tablesAndPages() does.
        for (qint64 nId : m_qOtherSimulations)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, s_nScopeView);
        m_qOtherSimulations.clear();
        // Some tests queue answers that must not be used. Left in the queue, they would answer the
        // first dialog or menu of the next test.
        m_qPrompt.m_qDialogRunners.clear();
        m_qPrompt.m_qMenuChoices.clear();
        // Objects released with deleteLater() are destroyed here, so none of them lives on into
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tablesAndPages()
    {
        // The ids are those SlotDeleteItem() takes to know which table the rows come from, for
        // example 6 for scopes and 8 for log pairs. bDrops marks the tables that have a mime
        // handler.
        const struct
        {
            const char* szName;
            qint64 nId;
            bool bDrops;
        } aTables[] = {{"m_pOutputFilesTable", 3, false}, {"m_pOutputParametersTable", 5, false},
                       {"m_pOutputScopeTable", 6, true},   {"m_pLogFileTable", 7, false},
                       {"m_pLogParameterTable", 8, true}};
        for (const auto& t : aTables) {
            auto* pTable = W<CTableWidget>(t.szName);
            QCOMPARE(pTable->m_nId, t.nId);
            QCOMPARE(pTable->m_pMimeHandler != nullptr, t.bDrops);
        }
        // isHidden() is true for a button hidden explicitly. A check on isVisible() would prove
        // nothing here, because buttons on a page that is not in front are not visible either.
        for (const char* szHidden : {"m_pMoveOutputScopeUpB", "m_pMoveOutputScopeDownB", "m_pMoveLogParameterUpB",
                                     "m_pMoveLogParameterDownB"})
            QVERIFY(W<QPushButton>(szHidden)->isHidden());
        QCOMPARE(ColumnTexts(W<CTableWidget>("m_pOutputFilesTable"), 0), QStringList({"global_c", "global_n"}));
        QCOMPARE(ColumnTexts(W<CTableWidget>("m_pLogFileTable"), 0), QStringList({"global"}));

        // The simulation closed: every table of the two pages is empty.
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulation, s_nScopeView);
        // The dock still holds the id of the closed simulation, so the refresh has to cope with an
        // id that leads nowhere.
        m_pDock->SlotRefreshAll();
        for (const auto& t : aTables)
            QCOMPARE(W<CTableWidget>(t.szName)->rowCount(), 0);
        // With no simulation behind the dock both clicks must be harmless: no crash and no new
        // row.
        QTest::mouseClick(W<QPushButton>("m_pAddOutputFileB"), Qt::LeftButton);
        QTest::mouseClick(W<QPushButton>("m_pAddLogFileB"), Qt::LeftButton);
        QCOMPARE(W<CTableWidget>("m_pOutputFilesTable")->rowCount(), 0);
    }

    void newOutputAndItsDataTab()
    {
        auto* pFiles = W<CTableWidget>("m_pOutputFilesTable");
        auto* pType = W<QComboBox>("m_pOutputFileTypeCB");
        auto* pValuesOn = W<QComboBox>("m_pOutputValuesOnCB");
        auto* pWriteEvery = W<QComboBox>("m_pOutputWriteEveryCB");
        auto* pOverwrite = W<QComboBox>("m_pOutputOverwriteCB");
        auto* pAmount = W<QSpinBox>("m_pOutputWriteEveryAmountE");
        auto* pAmountT = W<QLabel>("m_pOutputWriteEveryAmountT");
        auto* pScopes = W<CTableWidget>("m_pOutputScopeTable");

        QTest::mouseClick(W<QPushButton>("m_pAddOutputFileB"), Qt::LeftButton);
        QCOMPARE(Undos(), 1);
        QCOMPARE(Solver().GetOutputId(2), qint64(2));
        QCOMPARE(pFiles->currentRow(), 2);
        QCOMPARE(pFiles->item(2, 0)->text(), QString("NONAME"));
        QCOMPARE(pType->currentText(), QString("Plot3D"));
        QCOMPARE(pValuesOn->currentText(), QString("Nodes"));
        QCOMPARE(pWriteEvery->currentText(), QString("End"));
        QCOMPARE(pOverwrite->currentText(), QString("Default"));
        QCOMPARE(pAmount->value(), 1);
        QVERIFY(!pAmount->isEnabled() && !pAmountT->isEnabled());
        QCOMPARE(W<CTableWidget>("m_pOutputParametersTable")->rowCount(), 0);
        // A new output starts with one scope entry, the entire grid, but without parameters.
        QCOMPARE(ColumnTexts(pScopes, 0), QStringList{"global"});
        QCOMPARE(ColumnTexts(pScopes, 1), QStringList{"Entire Grid"});
        QVERIFY(SameIcon(pScopes->item(0, 0)->icon(), QIcon(":/Icons/global.png")));
        // Showing the new output stored nothing.
        QCOMPARE(Undos(), 1);

        // "# Steps" enables the amount, "End" disables it; the amount stays.
        pWriteEvery->setCurrentIndex(2);
        QVERIFY(pAmount->isEnabled() && pAmountT->isEnabled());
        pAmount->setValue(25);
        pWriteEvery->setCurrentIndex(1);
        QVERIFY(!pAmount->isEnabled());
        // The odd default reveals an absent key: -7 comes back because "End" is the default choice
        // and removes "WriteEvery" instead of storing a value. The amount has its own key and
        // keeps 25.
        QCOMPARE(Solver().GetInt("Output.2.WriteEvery", -7), qint64(-7));
        QCOMPARE(Solver().GetInt("Output.2.WriteEveryAmount", -7), qint64(25));
        // Cell centres store false; nodes, the default, remove the key.
        pValuesOn->setCurrentIndex(1);
        QCOMPARE(Solver().GetBool("Output.2.WriteOnNodes", true), false);
        pValuesOn->setCurrentIndex(0);
        // Asked twice with opposite defaults, the value follows the default both times, which
        // proves that the key is gone and not merely set to true.
        QVERIFY(!Solver().GetBool("Output.2.WriteOnNodes", false) && Solver().GetBool("Output.2.WriteOnNodes", true));
        pType->setCurrentIndex(2);
        pOverwrite->setCurrentIndex(3);
        QCOMPARE(Solver().GetInt("Output.2.Type", 0), qint64(2));
        QCOMPARE(Solver().GetInt("Output.2.Overwrite", 0), qint64(3));
        // One step for the new output and seven for the edits: steps, amount, end, cell centres,
        // nodes, type and overwrite. Going back to a default is an edit as well, even though it
        // removes a key.
        QCOMPARE(Undos(), 8);

        // A refresh and choosing the output again show what is stored and store nothing.
        m_pDock->SlotRefreshAll();
        // The refresh returns to the first output, whose values are on cell centres. The controls
        // must therefore change with the row, and filling them must not be taken for an edit by
        // the user.
        QCOMPARE(pFiles->currentRow(), 0);
        QCOMPARE(pValuesOn->currentText(), QString("Cell Centers"));
        pFiles->setCurrentCell(2, 0);
        QCOMPARE(pType->currentText(), QString("Vertical Table"));
        QCOMPARE(pOverwrite->currentText(), QString("All"));
        QCOMPARE(pAmount->value(), 25);
        QCOMPARE(Undos(), 8);
    }

    void renames_data()
    {
        // sTyped is what goes into the cell and sShown what both the cell and the solver must hold
        // afterwards. A refused or unchanged name has 0 undo steps.
        QTest::addColumn<QString>("sTable");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<int>("nUndoSteps");
        const QString sOutput = "m_pOutputFilesTable";
        const QString sLog = "m_pLogFileTable";
        QTest::newRow("output renamed") << sOutput << "Output.0.Name" << "wake" << "wake" << 1;
        QTest::newRow("output unchanged") << sOutput << "Output.0.Name" << "global_c" << "global_c" << 0;
        QTest::newRow("output emptied") << sOutput << "Output.0.Name" << "" << "global_c" << 0;
        QTest::newRow("output with LF") << sOutput << "Output.0.Name" << "a\nb" << "global_c" << 0;
        // U+2028 is Unicode's line separator: it breaks a line without being LF or CR, so a test
        // for those two characters alone would let it through. NEL, U+0085, in the last row is the
        // same case.
        QTest::newRow("output with U+2028") << sOutput << "Output.0.Name" << QString("a%1b").arg(QChar(0x2028))
                                            << "global_c" << 0;
        QTest::newRow("log renamed") << sLog << "Log.0.Name" << "loads" << "loads" << 1;
        QTest::newRow("log emptied") << sLog << "Log.0.Name" << "" << "global" << 0;
        QTest::newRow("log with CR") << sLog << "Log.0.Name" << "a\rb" << "global" << 0;
        QTest::newRow("log with NEL") << sLog << "Log.0.Name" << QString("a%1b").arg(QChar(0x85)) << "global" << 0;
    }

    void renames()
    {
        QFETCH(QString, sTable);
        QFETCH(QString, sKey);
        QFETCH(QString, sTyped);
        QFETCH(QString, sShown);
        QFETCH(int, nUndoSteps);
        auto* pTable = W<CTableWidget>(sTable.toLatin1().constData());
        // What the in-place editor does when it commits.
        pTable->item(0, 0)->setText(sTyped);
        // Setting the text triggers the dock's handler at once. For a refused name that handler
        // has to put the old text back into the cell as well as leave the solver alone.
        QCOMPARE(pTable->item(0, 0)->text(), sShown);
        QCOMPARE(Solver().GetString(sKey, "<absent>"), sShown);
        QCOMPARE(Undos(), nUndoSteps);
    }

    void outputParameters()
    {
        auto* pFiles = W<CTableWidget>("m_pOutputFilesTable");
        auto* pParameters = W<CTableWidget>("m_pOutputParametersTable");
        auto* pAdd = W<QPushButton>("m_pAddOutputParameterB");
        pFiles->setCurrentCell(1, 0);
        // The output does have the parameter "xyzb", but the help text does not know it, so it
        // gets no row. Row numbers and list positions therefore differ by one in this test.
        QCOMPARE(pParameters->rowCount(), 0);

        // Rows in the dialog's order, each once.
        m_qPrompt.m_qDialogRunners << ChooseRows({2, 0, 2});
        QTest::mouseClick(pAdd, Qt::LeftButton);
        QVERIFY(m_qPrompt.m_qMessages.contains("R:CListDialog:Choose desired output parameters"));
        // The rows 2, 0, 2 of p, T, mach give mach and p: the order chosen is kept, the repeated 2
        // is dropped, and the new names go behind those already there.
        QCOMPARE(Solver().GetOutputParameterList(1), QStringList({"xyzb", "mach", "p"}));
        QCOMPARE(ColumnTexts(pParameters, 0), QStringList({"mach", "p"}));
        QCOMPARE(ColumnTexts(pParameters, 1), QStringList({"Mach number", "pressure"}));
        QCOMPARE(Undos(), 1);
        // A parameter the output has, or a cancel, changes nothing.
        m_qPrompt.m_qDialogRunners << ChooseRows({0}) << CancelDialog();
        // The first click chooses p, which the output has, and the second is cancelled. Neither
        // may leave an empty undo step.
        QTest::mouseClick(pAdd, Qt::LeftButton);
        QTest::mouseClick(pAdd, Qt::LeftButton);
        QCOMPARE(Solver().GetOutputParameterList(1), QStringList({"xyzb", "mach", "p"}));
        QCOMPARE(Undos(), 1);

        // A deleted row takes the entry it shows; "xyzb", not shown, stays.
        SelectRows(pParameters, {0});
        PressKey(pParameters, Qt::Key_Delete);
        // Row 0 showed mach, which is entry 1 of the list. Taking the row number as the list
        // position would have removed "xyzb" instead.
        QCOMPARE(Solver().GetOutputParameterList(1), QStringList({"xyzb", "p"}));
        QCOMPARE(ColumnTexts(pParameters, 0), QStringList({"p"}));
        QCOMPARE(Undos(), 2);
    }

    void scopeCells_data()
    {
        QTest::addColumn<QString>("sScope"); // "zone", "missing" or "global"
        QTest::addColumn<int>("nKind");
        QTest::addColumn<int>("nFamily");
        QTest::addColumn<IVector3D>("nMin");
        QTest::addColumn<IVector3D>("nMax");
        QTest::addColumn<QString>("sScopeText");
        QTest::addColumn<QString>("sDataText");
        QTest::addColumn<qint64>("nIcon"); // the module's icon of that type; 0 the global icon
        // Stands in for the range in the rows whose kind does not use it.
        const IVector3D n1(1, 1, 1);
        QTest::newRow("whole grid") << "global" << 0 << 0 << n1 << n1 << "global" << "Entire Grid" << qint64(0);
        QTest::newRow("a zone") << "zone" << 0 << 0 << n1 << n1 << "Wing" << "Entire Grid" << qint64(128);
        // The stored id leads to no item, so the cell falls back to the text and icon of the
        // global scope.
        QTest::newRow("an item that is gone") << "missing" << 0 << 0 << n1 << n1 << "global" << "Entire Grid"
                                              << qint64(0);
        // Kind 1 reads the family and kind 2 the range. Each row sets all the values, so the cell
        // must pick the one that belongs to its kind.
        QTest::newRow("boundary family") << "zone" << 1 << 2 << n1 << n1 << "Wing" << "Symmetry" << qint64(128);
        // No family has index 9: the data text is empty, while the scope keeps the name and icon
        // of its zone.
        QTest::newRow("family outside the table") << "zone" << 1 << 9 << n1 << n1 << "Wing" << "" << qint64(128);
        // J runs from 5 to 5, so the range is a surface and shows the icon of type 1. In the next
        // row J runs from 5 to 9, which makes it a volume with the icon of type 8.
        QTest::newRow("flat range") << "zone" << 2 << 0 << IVector3D(1, 5, 1) << IVector3D(20, 5, 30) << "Wing"
                                    << "(1, 5, 1) - (20, 5, 30)" << qint64(1);
        QTest::newRow("volume range") << "zone" << 2 << 0 << IVector3D(1, 5, 1) << IVector3D(20, 9, 30) << "Wing"
                                      << "(1, 5, 1) - (20, 9, 30)" << qint64(8);
        QTest::newRow("unknown kind") << "zone" << 7 << 0 << n1 << n1 << "Wing" << "" << qint64(128);
    }

    void scopeCells()
    {
        QFETCH(QString, sScope);
        QFETCH(int, nKind);
        QFETCH(int, nFamily);
        QFETCH(IVector3D, nMin);
        QFETCH(IVector3D, nMax);
        QFETCH(QString, sScopeText);
        QFETCH(QString, sDataText);
        QFETCH(qint64, nIcon);
        const qint64 nZone = AddItem(0, "Wing");
        // -1 is the stored id of the global scope, and 9999 is an id no item of this small
        // simulation has.
        Solver().SetOutputDataScopeId(0, 0, sScope == "zone" ? nZone : (sScope == "missing" ? 9999 : -1));
        Solver().SetOutputDataType(0, 0, nKind);
        Solver().SetOutputDataBCType(0, 0, nFamily);
        Solver().SetOutputDataIJKRange(0, 0, nMin, nMax);
        // The values were written past the dock, so the table shows them only after this call.
        m_pDock->SlotRefreshScopeNames();
        auto* pScopes = W<CTableWidget>("m_pOutputScopeTable");
        QCOMPARE(ColumnTexts(pScopes, 0), QStringList{sScopeText});
        QCOMPARE(ColumnTexts(pScopes, 1), QStringList{sDataText});
        const QIcon qExpected = nIcon ? m_pModule->m_qIcons.value(nIcon) : QIcon(":/Icons/global.png");
        QVERIFY(SameIcon(pScopes->item(0, 0)->icon(), qExpected));
    }

    void globalOutputScope()
    {
        auto* pAdd = W<QPushButton>("m_pAddOutputGlobalScopeB");
        // Two answers for two clicks: the first click is cancelled and must add neither an entry
        // nor an undo step, the second chooses family 1.
        m_qPrompt.m_qDialogRunners << CancelDialog() << ChooseDataKind(1);
        QTest::mouseClick(pAdd, Qt::LeftButton);
        QCOMPARE(Solver().GetOutputDataCount(0), 1);
        QCOMPARE(Undos(), 0);
        QTest::mouseClick(pAdd, Qt::LeftButton);
        QVERIFY(m_qPrompt.m_qMessages.contains("R:COutputDataTypeDialog:Output Data"));
        QCOMPARE(Solver().GetOutputDataCount(0), 2);
        QCOMPARE(Solver().GetOutputDataScopeId(0, 1), qint64(-1));
        QCOMPARE(Solver().GetOutputDataType(0, 1), qint64(1));
        QCOMPARE(Solver().GetOutputDataBCType(0, 1), qint64(1));
        QCOMPARE(ColumnTexts(W<CTableWidget>("m_pOutputScopeTable"), 1), QStringList({"Entire Grid", "Farfield"}));
        QCOMPARE(Undos(), 1);
    }

    void dropsOnTheScopeTable()
    {
        auto* pScopes = W<CTableWidget>("m_pOutputScopeTable");
        const qint64 nWing = AddItem(0, "Wing");
        const qint64 nTail = AddItem(0, "Tail");
        // A K surface at K = 7 over I 1-20 and J 1-30, and an envelope.
        auto* pSurface = new CSurfaceSelectable(1, m_nSimulation, s_nScopeView, nWing, 2, 7, IVector3D(1, 1, 1),
                                                IVector3D(20, 30, 1), true);
        auto* pEnvelope = new CKovraEnvelopeSelectable(8, m_nSimulation, s_nScopeView, nTail, IVector3D(2, 3, 4),
                                                       IVector3D(10, 11, 12), 0, true);

        // Ranges alone are added without a question.
        DropOn(pScopes, PanelPayload(-1, m_nSimulation, {nWing}, {1}, {pSurface->GetId()}));
        QVERIFY(!DialogAsked());
        QCOMPARE(Solver().GetOutputDataCount(0), 2);
        QCOMPARE(Solver().GetOutputDataScopeId(0, 1), nWing);
        QCOMPARE(Solver().GetOutputDataType(0, 1), qint64(2));
        // The surface's position 7 replaces K at both ends: the corners (1, 1, 1) and (20, 30, 1)
        // become (1, 1, 7) and (20, 30, 7).
        QCOMPARE(Solver().GetOutputDataIJKMin(0, 1), IVector3D(1, 1, 7));
        QCOMPARE(Solver().GetOutputDataIJKMax(0, 1), IVector3D(20, 30, 7));
        QCOMPARE(ColumnTexts(pScopes, 1).last(), QString("(1, 1, 7) - (20, 30, 7)"));
        QCOMPARE(Undos(), 1);

        // Whole items ask for the data kind once; a cancel adds nothing at all.
        const QByteArray qMixed = PanelPayload(-1, m_nSimulation, {nTail, nWing, nTail, nTail},
                                               {128, 128, 128, 8}, {0, 0, 0, pEnvelope->GetId()});
        // One answer for each of the two drops of the same bytes. A drop that asked once per item
        // would use up both answers at the first drop.
        m_qPrompt.m_qDialogRunners << CancelDialog() << ChooseDataKind(-1);
        DropOn(pScopes, qMixed);
        QVERIFY(DialogAsked());
        QCOMPARE(Solver().GetOutputDataCount(0), 2);
        // The cancel comes in the middle of the drop, so the check is that no undo action was left
        // open, which would swallow later edits.
        QVERIFY(!m_pSimulation->IsActionOpen());
        QCOMPARE(Undos(), 1);
        // Accepted: the items once each in drop order, then the ranges.
        DropOn(pScopes, qMixed);
        // Two entries were there; Tail and Wing as whole items and the envelope make five. Tail is
        // dropped three times with mask 128 or 8: the repeated whole item merges, but its envelope
        // is an entry of its own.
        QCOMPARE(Solver().GetOutputDataCount(0), 5);
        QCOMPARE(ColumnTexts(pScopes, 0), QStringList({"global", "Wing", "Tail", "Wing", "Tail"}));
        QCOMPARE(ColumnTexts(pScopes, 1),
                 QStringList({"Entire Grid", "(1, 1, 7) - (20, 30, 7)", "Entire Grid", "Entire Grid",
                              "(2, 3, 4) - (10, 11, 12)"}));
        QVERIFY(SameIcon(pScopes->item(4, 0)->icon(), m_pModule->m_qIcons.value(8)));
        QCOMPARE(Undos(), 2);
        // The payload carries just the ids of the selectables, so both objects have to live until
        // the last drop is done.
        delete pSurface;
        delete pEnvelope;
    }

    void dropsThatChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        QTest::addColumn<QString>("sFormat");
        QTest::addColumn<bool>("bOtherSimulation");
        const QString sFormat = s_szDragFormat;
        // Item 1 stands for the zone the test adds first.
        QTest::newRow("another simulation") << PanelPayload(-1, -1, {1}, {128}, {0}) << sFormat << true;
        // The source is -1 for the item panel; 3 is the id of a table of this dock, so the bytes
        // are well formed but come from the wrong place.
        QTest::newRow("from a table") << PanelPayload(3, 0, {1}, {128}, {0}) << sFormat << false;
        QTest::newRow("other kinds") << PanelPayload(-1, 0, {1, 1}, {4, 64}, {0, 0}) << sFormat << false;
        QTest::newRow("an item that names nothing") << PanelPayload(-1, 0, {777}, {128}, {0}) << sFormat << false;
        QTest::newRow("a surface that names nothing") << PanelPayload(-1, 0, {1}, {1}, {888}) << sFormat << false;
        // Items and selectables have two entries but masks has one, so the second item has no
        // type. The whole drop is refused, including the first item, which would be valid alone.
        QTest::newRow("lists of unequal length") << PanelPayload(-1, 0, {1, 1}, {128}, {0, 0}) << sFormat << false;
        QByteArray qShort = PanelPayload(-1, 0, {1}, {128}, {0});
        // Cuts into the last list: its count still says 1, but only 5 of the 8 bytes of its value
        // remain.
        qShort.chop(3);
        QTest::newRow("cut short") << qShort << sFormat << false;
        QByteArray qHuge;
        QDataStream s(&qHuge, QIODevice::WriteOnly);
        // The item list announces 2147483647 entries and is followed by a single one. A reader has
        // to compare the count with the bytes left before it reserves memory.
        s << qint64(-1) << s_nScopeView << qint64(0) << quint32(0x7fffffff) << qint64(1);
        QTest::newRow("a count past the data") << qHuge << sFormat << false;
        QTest::newRow("another type") << PanelPayload(-1, 0, {1}, {128}, {0}) << QString("text/plain") << false;
        QTest::newRow("no bytes") << QByteArray() << sFormat << false;
    }

    void dropsThatChangeNothing()
    {
        QFETCH(QByteArray, qBytes);
        QFETCH(QString, sFormat);
        QFETCH(bool, bOtherSimulation);
        // The rows name simulation 0: this test's simulation is put in.
        const qint64 nZone = AddItem(0, "Wing");
        // The data rows are built before any simulation exists and name item 1 outright. If ids
        // were given out differently, the rows would be refused for the wrong reason.
        QCOMPARE(nZone, qint64(1));
        qint64 nTarget = m_nSimulation;
        if (bOtherSimulation) {
            auto* pOther = new CKovraTestSimulation;
            m_qOtherSimulations << CSimulationManager::Instance()->AddSimulation(pOther, s_nScopeView);
            // Made by the same call as the zone here, so the other simulation has an item too and
            // the refusal is down to the simulation, not to an item that is missing.
            pOther->CreateItem(0, 0, false, -1, -1, 0);
            nTarget = pOther->GetId();
        }
        // The header of three qint64 values takes 24 bytes. Shorter data, such as the empty row,
        // has no simulation id to replace.
        if (qBytes.size() >= 24) {
            QDataStream s(&qBytes, QIODevice::ReadWrite);
            // Byte 16 is where the simulation id stands in PanelPayload(). The stream is opened
            // for reading and writing so that the rest of the payload stays as it is.
            s.device()->seek(16);
            s << nTarget;
        }
        m_qPrompt.m_qDialogRunners << ChooseRows({0}) << ChooseDataKind(-1);
        // Comparing the complete serialized solver catches a change anywhere in it, not just in
        // the two tables dropped on.
        const QByteArray qBefore = Solver().Serialize();
        DropOn(W<CTableWidget>("m_pOutputScopeTable"), qBytes, sFormat);
        DropOn(W<CTableWidget>("m_pLogParameterTable"), qBytes, sFormat);
        QVERIFY(!DialogAsked());
        QCOMPARE(Solver().Serialize(), qBefore);
        QCOMPARE(Undos(), 0);
    }

    void newLogFile()
    {
        auto* pFiles = W<CTableWidget>("m_pLogFileTable");
        auto* pIteration = W<QRadioButton>("m_pLogWriteEveryIterationCB");
        QTest::mouseClick(W<QPushButton>("m_pAddLogFileB"), Qt::LeftButton);
        QCOMPARE(pFiles->currentRow(), 1);
        // A new log file starts with an empty name, unlike a new output, which is called "NONAME".
        QCOMPARE(pFiles->item(1, 0)->text(), QString());
        QVERIFY(pIteration->isChecked());
        QCOMPARE(W<CTableWidget>("m_pLogParameterTable")->rowCount(), 0);
        QCOMPARE(Undos(), 1);
        // Iteration again: an edit that changes nothing leaves no step.
        pIteration->click();
        QCOMPARE(Undos(), 1);
        W<QRadioButton>("m_pLogWriteEveryCycleCB")->click();
        // "Cycle" is stored as 2 and "Step" as 1. With a default of 0, either value proves that
        // the key was written.
        QCOMPARE(Solver().GetInt("Log.1.WriteEvery", 0), qint64(2));
        W<QRadioButton>("m_pLogWriteEveryStepCB")->click();
        QCOMPARE(Solver().GetInt("Log.1.WriteEvery", 0), qint64(1));
        QCOMPARE(Undos(), 3);
        m_pDock->SlotRefreshAll();
        pFiles->setCurrentCell(1, 0);
        QVERIFY(W<QRadioButton>("m_pLogWriteEveryStepCB")->isChecked());
        QCOMPARE(Undos(), 3);
    }

    void logPairs()
    {
        auto* pPairs = W<CTableWidget>("m_pLogParameterTable");
        auto* pGlobal = W<QPushButton>("m_pAddGlobalLogScopeB");
        const qint64 nWing = AddItem(0, "Wing");
        const qint64 nTail = AddItem(0, "Tail");

        // A closed menu and a cancelled dialog add nothing.
        QTest::mouseClick(pGlobal, Qt::LeftButton);
        // With no menu choice queued the menu closes without an answer, and then the parameter
        // dialog must not open at all.
        QVERIFY(!DialogAsked());
        m_qPrompt.m_qMenuChoices << 1;
        m_qPrompt.m_qDialogRunners << CancelDialog();
        QTest::mouseClick(pGlobal, Qt::LeftButton);
        // What a new log holds. Its three pairs remain at the front of both lists for the rest of
        // the test, so later checks skip them.
        QCOMPARE(Solver().GetLogParameterList(0), QStringList({"default", "ITIME", "STIME"}));
        QCOMPARE(Undos(), 0);

        // "All Bodies" with two parameters.
        m_qPrompt.m_qMenuChoices << 2;
        m_qPrompt.m_qDialogRunners << ChooseRows({1, 0});
        QTest::mouseClick(pGlobal, Qt::LeftButton);
        QVERIFY(m_qPrompt.m_qMessages.contains("M:Global|All Zones|All Bodies|All Formations"));
        QVERIFY(m_qPrompt.m_qMessages.contains("R:CListDialog:Choose desired log parameters"));
        // Menu entry 2, "All Bodies", is stored as scope id -3, once per parameter. The two lists
        // run in parallel: pair i is parameter i with scope i, so they have to grow by the same
        // number.
        QCOMPARE(Solver().GetLogScopeIdList(0), QVector<qint64>({-1, -1, -1, -3, -3}));
        // "ITIME" and "STIME" are not in the help text: no rows.
        QCOMPARE(ColumnTexts(pPairs, 0), QStringList({"default", "CD", "CL"}));
        QCOMPARE(ColumnTexts(pPairs, 1), QStringList({"global", "all.bodies", "all.bodies"}));
        QVERIFY(SameIcon(pPairs->item(2, 1)->icon(), QIcon(":/Icons/global.png")));
        QCOMPARE(Undos(), 1);

        // Two zones dropped, three parameters: per parameter one pair per zone.
        m_qPrompt.m_qDialogRunners << ChooseRows({0, 1, 2});
        DropOn(pPairs, PanelPayload(-1, m_nSimulation, {nWing, nTail}, {128, 128}, {0, 0}));
        // Five pairs are stored by now but only three have rows, so the solver's lists are read
        // from 5 and the table from 3. Three parameters for two zones add six pairs, grouped by
        // parameter.
        QCOMPARE(Solver().GetLogParameterList(0).mid(5), QStringList({"CL", "CL", "CD", "CD", "RES", "RES"}));
        QCOMPARE(Solver().GetLogScopeIdList(0).mid(5), QVector<qint64>({nWing, nTail, nWing, nTail, nWing, nTail}));
        QCOMPARE(ColumnTexts(pPairs, 1).mid(3), QStringList({"Wing", "Tail", "Wing", "Tail", "Wing", "Tail"}));
        QVERIFY(SameIcon(pPairs->item(3, 1)->icon(), m_pModule->m_qIcons.value(128)));
        QCOMPARE(Undos(), 2);

        // The same pair twice shows twice.
        m_qPrompt.m_qMenuChoices << 0 << 0;
        m_qPrompt.m_qDialogRunners << ChooseRows({2}) << ChooseRows({2});
        QTest::mouseClick(pGlobal, Qt::LeftButton);
        QTest::mouseClick(pGlobal, Qt::LeftButton);
        // Three rows from before and six from the drop, so the new ones start at 9. Unlike output
        // parameters, log pairs are not merged when they are equal.
        QCOMPARE(ColumnTexts(pPairs, 0).mid(9), QStringList({"RES", "RES"}));
        QCOMPARE(ColumnTexts(pPairs, 1).mid(9), QStringList({"global", "global"}));
        QCOMPARE(Undos(), 4);
    }

    void deletesLogPairs()
    {
        auto* pPairs = W<CTableWidget>("m_pLogParameterTable");
        Solver().SetLogParameterList(0, {"CL", "zzz", "CD", "RES", "CL"});
        Solver().SetLogScopeIdList(0, {-1, -1, -2, -3, -1});
        m_pDock->SlotRefreshAll();
        // "zzz" is not in the help text and has no row, so rows 0, 1, 2, 3 stand for the stored
        // pairs 0, 2, 3, 4.
        QCOMPARE(ColumnTexts(pPairs, 0), QStringList({"CL", "CD", "RES", "CL"}));

        // Nothing selected: Backspace does nothing.
        pPairs->clearSelection();
        PressKey(pPairs, Qt::Key_Backspace);
        QCOMPARE(Undos(), 0);
        // One of two equal rows takes one pair.
        SelectRows(pPairs, {3});
        PressKey(pPairs, Qt::Key_Delete);
        // Row 3 is pair 4, the second CL with the global scope. Its twin at the front stays, so a
        // pair is deleted by its position and not by its content.
        QCOMPARE(Solver().GetLogParameterList(0), QStringList({"CL", "zzz", "CD", "RES"}));
        // Three rows in one step; the pair not shown stays.
        SelectRows(pPairs, {0, 1, 2});
        PressKey(pPairs, Qt::Key_Delete);
        QCOMPARE(Solver().GetLogParameterList(0), QStringList({"zzz"}));
        // Parameter and scope must leave together: the -1 that remains belongs to "zzz", which was
        // pair 1.
        QCOMPARE(Solver().GetLogScopeIdList(0), QVector<qint64>({-1}));
        QCOMPARE(pPairs->rowCount(), 0);
        QCOMPARE(Undos(), 2);
        // A single undo brings back all three rows. The dock is refreshed by hand because the step
        // is undone on the simulation directly.
        QVERIFY(m_pSimulation->Undo());
        m_pDock->SlotRefreshAll();
        QCOMPARE(ColumnTexts(pPairs, 0), QStringList({"CL", "CD", "RES"}));
        QCOMPARE(Solver().GetLogScopeIdList(0), QVector<qint64>({-1, -1, -2, -3}));

        // Lists of different lengths: pairs up to the shorter one.
        Solver().SetLogParameterList(0, {"CL", "CD", "RES"});
        Solver().SetLogScopeIdList(0, {-1, -2});
        m_pDock->SlotRefreshAll();
        // RES has no scope id and gets no row.
        QCOMPARE(ColumnTexts(pPairs, 1), QStringList({"global", "all.zones"}));
        SelectRows(pPairs, {1});
        PressKey(pPairs, Qt::Key_Delete);
        // Deleting row 1 also drops the unpaired RES: what is written back are the complete pairs
        // that remain, so both lists have equal length again.
        QCOMPARE(Solver().GetLogParameterList(0), QStringList({"CL"}));
        QCOMPARE(Solver().GetLogScopeIdList(0), QVector<qint64>({-1}));
    }

    void deletesOutputsAndScopes()
    {
        auto* pFiles = W<CTableWidget>("m_pOutputFilesTable");
        auto* pScopes = W<CTableWidget>("m_pOutputScopeTable");
        auto* pAdd = W<QPushButton>("m_pAddOutputFileB");
        // Ids 0, 1, 2; the last one deleted, a new one takes 2 again.
        QTest::mouseClick(pAdd, Qt::LeftButton);
        pFiles->setCurrentCell(2, 0);
        QTest::mouseClick(W<QPushButton>("m_pRemoveOutputFileB"), Qt::LeftButton);
        QCOMPARE(Solver().GetOutputCount(), 2);
        QCOMPARE(ColumnTexts(pFiles, 0), QStringList({"global_c", "global_n"}));
        QTest::mouseClick(pAdd, Qt::LeftButton);
        QCOMPARE(Solver().GetOutputId(2), qint64(2));
        // Adding, removing and adding again are three steps; the removed output is not taken out
        // of the count.
        QCOMPARE(Undos(), 3);

        // Scopes: the selected entry goes, the other keeps its id.
        pFiles->setCurrentCell(0, 0);
        // Written directly to the solver, so the new entry adds no undo step and needs the refresh
        // below to get its row.
        Solver().AddOutputData(0);
        Solver().SetOutputDataType(0, 1, 1);
        m_pDock->SlotRefreshScopeNames();
        SelectRows(pScopes, {0});
        PressKey(pScopes, Qt::Key_Delete);
        QCOMPARE(Solver().GetOutputDataCount(0), 1);
        // Entry ids are not renumbered: the entry with id 1 has moved to index 0, so index and id
        // must be kept apart from here on.
        QCOMPARE(Solver().GetOutputDataId(0, 0), qint64(1));
        QCOMPARE(ColumnTexts(pScopes, 1), QStringList({"Wall"}));
        QCOMPARE(Undos(), 4);

        // No valid output or log file any more: deletions change nothing.
        auto* pPairs = W<CTableWidget>("m_pLogParameterTable");
        SelectRows(pScopes, {0});
        SelectRows(pPairs, {0});
        // The items stay valid although the solver's data is removed next, because the tables are
        // not refreshed in between.
        const QList<QTableWidgetItem*> qScopeItems = pScopes->selectedItems();
        const QList<QTableWidgetItem*> qPairItems = pPairs->selectedItems();
        QVERIFY(!qScopeItems.isEmpty() && !qPairItems.isEmpty());
        Solver().RemovePack("Output");
        Solver().RemovePack("Log");
        const QByteArray qBefore = Solver().Serialize();
        // Called directly with the table ids 8 and 6. The rows still exist while the output and
        // log file behind them are gone, so the slot must find that out before it changes anything
        // or opens an undo action.
        m_pDock->SlotDeleteItem(qPairItems, 8);
        m_pDock->SlotDeleteItem(qScopeItems, 6);
        QCOMPARE(Solver().Serialize(), qBefore);
        QVERIFY(!m_pSimulation->IsActionOpen());
        QCOMPARE(Undos(), 4);
    }

    void scopeNamesFollowTheItems()
    {
        const qint64 nWing = AddItem(0, "Wing");
        const qint64 nNose = AddItem(1, "Nose");
        const int nWingData = Solver().AddOutputData(0);
        Solver().SetOutputDataScopeId(0, nWingData, nWing);
        const int nNoseData = Solver().AddOutputData(0);
        Solver().SetOutputDataScopeId(0, nNoseData, nNose);
        Solver().SetLogParameterList(0, {"CL", "CD"});
        Solver().SetLogScopeIdList(0, {nWing, nNose});
        m_pDock->SlotRefreshAll();
        auto* pScopes = W<CTableWidget>("m_pOutputScopeTable");
        auto* pPairs = W<CTableWidget>("m_pLogParameterTable");
        QCOMPARE(ColumnTexts(pScopes, 0), QStringList({"global", "Wing", "Nose"}));
        QCOMPARE(ColumnTexts(pPairs, 1), QStringList({"Wing", "Nose"}));

        // The zone renamed and the body gone behind the dock, its stored ids kept.
        m_pSimulation->FindItem(nWing, -1)->SetText(0, "Fin");
        // The qualified call runs the base class's removal and bypasses any override, so the
        // solver goes on holding the id of an item that no longer exists.
        m_pSimulation->ISimulation::RemoveItem(nNose, -1);
        QVERIFY(!m_pSimulation->FindItem(nNose, -1));
        // Other kinds, other simulations and a hidden dock change nothing.
        CTestSelectable qSurface(1, m_nSimulation, s_nScopeView, nWing, false);
        CTestSelectable qOtherBody(256, m_nSimulation + 1000, s_nScopeView, nNose, false);
        CTestSelectable qBody(256, m_nSimulation, s_nScopeView, nNose, false);
        m_pDock->SlotSelectableDeleted(&qSurface);
        m_pDock->SlotSelectableDeleted(&qOtherBody);
        m_pDock->hide();
        m_pDock->SlotSelectableDeleted(&qBody);
        // "Wing" is already called "Fin" at this point, so the old name proves that none of the
        // three calls redrew the table.
        QCOMPARE(ColumnTexts(pScopes, 0), QStringList({"global", "Wing", "Nose"}));
        m_pDock->show();
        m_pDock->SlotSelectableDeleted(&qBody);
        QCOMPARE(ColumnTexts(pScopes, 0), QStringList({"global", "Fin", "global"}));
        // A pair whose item is gone reads "Global", with a capital, while the scope table and a
        // stored -1 read "global".
        QCOMPARE(ColumnTexts(pPairs, 1), QStringList({"Fin", "Global"}));
        QVERIFY(SameIcon(pPairs->item(1, 1)->icon(), QIcon(":/Icons/global.png")));
        // The fallback is a matter of display: the ids of the missing body stay stored and no undo
        // step is made.
        QCOMPARE(Solver().GetOutputDataScopeId(0, nNoseData), nNose);
        QCOMPARE(Solver().GetLogScopeIdList(0), QVector<qint64>({nWing, nNose}));
        QCOMPARE(Undos(), 0);
    }
};

// Supplies main() with a QApplication, which the dock and its widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSolverDataDockScopes)
#include "tst_solverdatadockscopes.moc"
