// The Steps & Iterations, CFL and Chimera pages of the Kovra solver-settings
// dock over real Kovra simulations: typed values (one undo step per change,
// nothing for refused text), the folder texts and their chooser, the CFL
// schedules edited through the segment dialog (played by its run hook) and
// the Delete key, the used-CFL choices, the Chimera page's visibility rules,
// and refreshes that write nothing, also of values no widget can show.
#include "core/item.h"
#include "mainwindow/switchbutton.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/solverdock/cfldialog.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/scriptedprompt.h"
#include "support/solverdocktesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBox>
#include <QtTest>

#include <functional>

namespace {

// AddKovra registers simulations under this view number and cleanup removes them under the same
// one, so both calls have to keep using the constant.
constexpr qint64 s_nStepsView = 41;

// Stores "key=value;key=value".
void WriteKeys(CSolver& qSolver, const QString& sPairs)
{
    // Empty parts are skipped, so an empty string stores nothing and a trailing ';', as
    // folderTexts builds it, does no harm.
    for (const QString& sPair : sPairs.split(';', QString::SkipEmptyParts)) {
        // The first '=' splits the pair, so a value may hold further ones. A pair must have one:
        // without it, left(-1) and mid(0) both return the whole text, which would then be key and
        // value at once.
        const int nEqual = sPair.indexOf('=');
        StoreText(qSolver, sPair.left(nEqual), sPair.mid(nEqual + 1));
    }
}

// Builds a schedule whose growth and iterations follow from the position, so that a test needs to
// name only the CFLs. The growth is taken before the counter moves and the iterations after it:
// {1, 2, 3, 4} gives growths 0, 1, 2, 0 and iterations 10, 20, 30, 40. The tests rely on these
// numbers in the row texts they expect.
QVector<SCFLSegment> Segments(std::initializer_list<double> qCFLs)
{
    QVector<SCFLSegment> q;
    int n = 0;
    for (double d : qCFLs) {
        SCFLSegment s;
        s.nGrowth = n % 3;
        s.nIteration = 10 * ++n;
        s.dCFL = d;
        q << s;
    }
    return q;
}

// Reduces a schedule to its CFLs in order. This is enough to see which segments were added, edited
// or removed, as the tests give neighbouring segments different CFLs wherever the order matters.
QList<double> CFLsOf(const QVector<SCFLSegment>& qSegments)
{
    QList<double> q;
    for (const SCFLSegment& s : qSegments)
        q << s.dCFL;
    return q;
}

// What a CFL dialog showed when it was run.
struct SDialogPreset
{
    // The texts are read before the played user touches the dialog, so they show what the dock put
    // there and not what was entered afterwards.
    QString sGrowth;
    int nIterations;
    QString sCFL;
};

// The widgets of one CFL schedule.
struct SCFLKind
{
    // Object names are looked up with findChild, so they must match the names the dock gives its
    // widgets.
    const char* szTable;
    const char* szAdd;
    const char* szInitial;
    const char* szInitialKey;
    // Null for the mean flow, which has no choice of the used CFL; tests look at szUsed or
    // szUsedKey before they use them.
    const char* szUsed;
    const char* szUsedKey;
};

// The position in this array is also the kind passed to GetCFLList and SetCFLList: 0 mean flow, 1
// turbulence, 2 non-equilibrium. Reordering the rows would pair widgets with the wrong schedule.
const SCFLKind s_aCFLKinds[] = {
    {"m_pMFCFLTable", "m_pAddMFCFLB", "m_pInitialMFCFLE", "CFL.InitialMFCFL", nullptr, nullptr},
    {"m_pTurbCFLTable", "m_pAddTurbCFLB", "m_pInitialTurbCFLE", "CFL.InitialTurbCFL", "m_pTurbCFLCB", "CFL.TurbCFL"},
    {"m_pNEQCFLTable", "m_pAddNEQCFLB", "m_pInitialNEQCFLE", "CFL.InitialNeqCFL", "m_pUsedNEQCFLCB", "CFL.NeqCFL"}};

} // namespace

// Each test gets a new dock from init and adds its own simulations through AddKovra or ShowKovra.
// It then drives the dock's widgets by object name and checks three things against each other: the
// value stored in the solver, the undo count and what the widgets show. CFL dialogs never wait for
// a person: the run hook notes their first state in m_qPresets and takes the next answer from
// m_qDialogUsers. Cleanup empties this shared state, so no test depends on another.
class TestSolverDataDockSteps : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;
    // The guarded pointer turns null when cleanup deletes the dock, so no stale address is left
    // between two tests.
    QPointer<CSolverDataDock> m_pDock;
    // Ids are kept instead of pointers, so that cleanup can ask the manager whether a simulation
    // still exists before removing it.
    QVector<qint64> m_qSimulationIds;
    // The users of the CFL dialogs to come, in order; each answers one run.
    QList<std::function<void(CCFLDialog&)>> m_qDialogUsers;
    // One entry per dialog run, cancelled runs included, so its size tells whether an action
    // opened a dialog at all.
    QVector<SDialogPreset> m_qPresets;

    // The keys go straight into the solver before the simulation is handed to the manager. They
    // take no undo step, which is why tests can count from 0 afterwards.
    CKovraSimulation* AddKovra(const QString& sKeys = QString())
    {
        auto* pSimulation = new CKovraTestSimulation;
        WriteKeys(pSimulation->GetSolver(), sKeys);
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, s_nStepsView);
        return pSimulation;
    }

    // A simulation shown in the visible dock with the page open.
    CKovraSimulation* ShowKovra(int nPage, const QString& sKeys = QString())
    {
        // The dock is shown and its page opened before the id is set, so the simulation arrives at
        // a page that is already in front. Keys have to be passed in here if the first display is
        // to include them.
        CKovraSimulation* pSimulation = AddKovra(sKeys);
        m_pDock->show();
        m_pDock->findChild<QToolBox*>("m_pToolBox")->setCurrentWidget(m_pDock->GetPage(nPage));
        m_pDock->SetSimulationId(pSimulation->GetId());
        return pSimulation;
    }

    // Finds a dock widget by type and object name. Most callers use the result without a check, so
    // the warning is what tells which name or type did not match. Asking for QWidget is enough
    // where only the enabled or hidden state counts.
    template <class T> T* Widget(const QString& sName) const
    {
        T* p = m_pDock->findChild<T*>(sName);
        if (!p)
            qWarning("no widget %s", qPrintable(sName));
        return p;
    }

    // Plays the user in the next CFL dialog: presses OK after fnUse, or
    // Cancel with none.
    void AnswerDialog(const std::function<void(CCFLDialog&)>& fnUse) { m_qDialogUsers << fnUse; }

    // Goes through the real button, so the dialog's own handling of OK takes part. The signature
    // lets it serve directly as an answer for a dialog that is accepted untouched.
    static void ClickOK(CCFLDialog& qDialog) { qDialog.findChild<QPushButton*>("m_pOKB")->click(); }

    // A cell without an item reads "#none", which keeps it apart from an item with empty text. The
    // latter is what an unknown growth law is expected to show.
    QStringList RowTexts(CTableWidget* pTable, int nRow) const
    {
        QStringList q;
        for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
            q << (pTable->item(nRow, nColumn) ? pTable->item(nRow, nColumn)->text() : QString("#none"));
        return q;
    }

    // What a double-click on a cell of the row reports.
    void DoubleClickRow(CTableWidget* pTable, int nRow) { emit pTable->activated(pTable->model()->index(nRow, 1)); }

    // Selects through the selection model with the Rows flag, so each given row contributes all
    // its cells, as a user's selection of whole rows would. The key event is sent to the table
    // itself, so it needs no keyboard focus.
    void SelectRowsAndDelete(CTableWidget* pTable, const QList<int>& qRows)
    {
        pTable->clearSelection();
        for (int nRow : qRows)
            pTable->selectionModel()->select(pTable->model()->index(nRow, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(pTable, Qt::Key_Delete);
    }

private slots:
    void initTestCase()
    {
        // Stands in for running the dialog, which would otherwise wait for input. The preset is
        // noted first, before any answer changes the fields.
        CCFLDialog::SetRunHook([this](CCFLDialog& qDialog) {
            m_qPresets << SDialogPreset{qDialog.findChild<QComboBox*>("m_pGrowthCB")->currentText(),
                                        qDialog.findChild<QSpinBox*>("m_pIterationsE")->value(),
                                        qDialog.findChild<QLineEdit*>("m_pCFLE")->text()};
            // A dialog no test has prepared for is cancelled instead of blocking the run; it still
            // leaves a preset behind, which the size checks notice.
            if (m_qDialogUsers.isEmpty())
                return int(QDialog::Rejected);
            // Taken off the queue before it is looked at, so an empty function, meaning Cancel, is
            // used up by one run like any other answer.
            const auto fnUse = m_qDialogUsers.takeFirst();
            if (!fnUse)
                return int(QDialog::Rejected);
            fnUse(qDialog);
            // The dialog's own result is passed on, so an answer that does not get the dialog
            // accepted counts as a cancel.
            return qDialog.result();
        });
    }

    // The hook captures this object, so it is replaced by an empty one before the object goes
    // away.
    void cleanupTestCase() { CCFLDialog::SetRunHook({}); }

    // Runs before each test function and each data row, so every row starts with a dock that has
    // shown nothing yet.
    void init() { m_pDock = new CSolverDataDock; }

    void cleanup()
    {
        // The dock goes first, so that it no longer shows a simulation while the simulations are
        // being removed.
        delete m_pDock;
        for (qint64 nId : m_qSimulationIds)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, s_nStepsView);
        m_qSimulationIds.clear();
        m_qDialogUsers.clear();
        m_qPresets.clear();
        m_qPrompt.m_qMessages.clear();
        m_qPrompt.m_qFolders.clear();
        // No event loop runs between tests, so objects given to deleteLater would pile up. This
        // call deletes them now, before the next dock is made.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new simulation on both pages, and the time marching's share of the
    // refresh.
    void defaults()
    {
        ShowKovra(CSolverDataDock::StepsIterationsPage);
        QCOMPARE(Widget<QSpinBox>("m_pStepsE")->value(), 500);
        QCOMPARE(Widget<QLineEdit>("m_pTimeStepE")->text(), QString("0.001"));
        QCOMPARE(Widget<QSpinBox>("m_pIterationsE")->value(), 500);
        QCOMPARE(Widget<QSpinBox>("m_pSaveEveryE")->value(), 100);
        QVERIFY(Widget<QCheckBox>("m_pOverwriteSaveCB")->isChecked());
        QCOMPARE(Widget<QSpinBox>("m_pBackupAmountE")->value(), 1);
        // An unset folder is an empty text, and "None" is merely the placeholder; a test that read
        // "None" as text would take it for a folder of that name.
        for (const char* szFolder : {"m_pWallDistanceSaveE", "m_pWallDistanceLoadE", "m_pChimeraSaveE", "m_pChimeraLoadE"}) {
            QCOMPARE(Widget<QLineEdit>(szFolder)->text(), QString());
            QCOMPARE(Widget<QLineEdit>(szFolder)->placeholderText(), QString("None"));
        }
        QVERIFY(!Widget<QCheckBox>("m_pNSResDropT")->isChecked());
        QVERIFY(!Widget<QDoubleSpinBox>("m_pNSResDropE")->isEnabled());
        // Compares the text and not the value, so the two decimals and the unit suffix are checked
        // as well.
        QCOMPARE(Widget<QDoubleSpinBox>("m_pNSResDropE")->text(), QString("6.00 [Magnitude]"));
        // Steady state: no steps of their own.
        QVERIFY(!Widget<QSpinBox>("m_pStepsE")->isEnabled());
        QVERIFY(!Widget<QLineEdit>("m_pTimeStepE")->isEnabled());

        // Marching 1 unlocks the steps and the time step, 2 locks them again. The second pass also
        // shows that one dock follows a change of simulation. The undo count proves that locking
        // and unlocking store nothing.
        for (int nMarching : {1, 2}) {
            CKovraSimulation* pSimulation = ShowKovra(CSolverDataDock::StepsIterationsPage,
                                                      QString("Numerical.TimeMarching=%1").arg(nMarching));
            QCOMPARE(Widget<QSpinBox>("m_pStepsE")->isEnabled(), nMarching == 1);
            QCOMPARE(Widget<QLineEdit>("m_pTimeStepE")->isEnabled(), nMarching == 1);
            QCOMPARE(pSimulation->GetUndoCount(), 0);
        }

        ShowKovra(CSolverDataDock::CFLPage);
        for (const SCFLKind& k : s_aCFLKinds) {
            QCOMPARE(Widget<QLineEdit>(k.szInitial)->text(), QString("1"));
            QCOMPARE(Widget<CTableWidget>(k.szTable)->rowCount(), 0);
            QCOMPARE(Widget<CTableWidget>(k.szTable)->columnCount(), 3);
            // The mean flow schedule has no choice that could lock it, so the checks below concern
            // the other two kinds.
            if (!k.szUsed)
                continue;
            QCOMPARE(Widget<QComboBox>(k.szUsed)->currentText(), QString("Mean Flow"));
            // With "Mean Flow" chosen, the kind's own initial CFL, table and add button are locked
            // together; a schedule can be edited only after choosing "Custom".
            for (const char* szName : {k.szInitial, k.szTable, k.szAdd})
                QVERIFY(!Widget<QWidget>(szName)->isEnabled());
        }
        QVERIFY(Widget<QPushButton>("m_pAddMFCFLB")->isEnabled());
    }

    // One row per typed value. "absent" is the text StoredText gives for a key that is not stored,
    // which is the expected state both after a refusal and when a value equals its default.
    void storesTypedValues_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sBefore"); // keys stored before the refresh
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<int>("nUndoSteps");

        // The step fields are disabled in a steady simulation and storesTypedValues insists on an
        // enabled widget, so these rows need a time marching that unlocks them.
        const QString sDual = "Numerical.TimeMarching=1";
        auto fRow = [](const char* szName, const char* szWidget, const char* szKey, const QString& sBefore,
                       const char* szTyped, const char* szStored, int nSteps) {
            QTest::newRow(szName) << szWidget << szKey << sBefore << szTyped << szStored << nSteps;
        };
        // Steps & Iterations.
        fRow("time step in exponent form", "m_pTimeStepE", "Steps.TimeStep", sDual, "1e-4", "0.0001", 1);
        // Zero is still accepted; the refusals begin below it, as the next row shows.
        fRow("time step 0", "m_pTimeStepE", "Steps.TimeStep", sDual, "0", "0", 1);
        fRow("negative time step refused", "m_pTimeStepE", "Steps.TimeStep", sDual, "-0.1", "absent", 0);
        // The decimal sign is a point. Read with a comma, "1,5" could turn into another number, so
        // nothing is stored.
        fRow("comma time step refused", "m_pTimeStepE", "Steps.TimeStep", sDual, "1,5", "absent", 0);
        fRow("empty time step refused", "m_pTimeStepE", "Steps.TimeStep", sDual, "", "absent", 0);
        fRow("steps", "m_pStepsE", "Steps.Steps", sDual, "42", "42", 1);
        fRow("iterations 0", "m_pIterationsE", "Steps.Iterations", "", "0", "0", 1);
        fRow("save every", "m_pSaveEveryE", "Steps.SaveEvery", "", "250", "250", 1);
        // Starting from a stored 4, typing the default 1 removes the key instead of storing 1. The
        // removal is a change and takes one undo step.
        fRow("default backups remove the key", "m_pBackupAmountE", "Steps.BackupAmount", "Steps.BackupAmount=4", "1",
             "absent", 1);
        // The magnitude can be edited only while its switch is on, so the row stores the switch
        // first.
        fRow("residual drop", "m_pNSResDropE", "Steps.NSResDrop", "Steps.UseNSResDrop=true", "8.5", "8.5", 1);
        // CFL.
        fRow("initial cfl 0", "m_pInitialMFCFLE", "CFL.InitialMFCFL", "", "0", "0", 1);
        fRow("negative initial cfl refused", "m_pInitialMFCFLE", "CFL.InitialMFCFL", "", "-1", "absent", 0);
        fRow("letters refused", "m_pInitialMFCFLE", "CFL.InitialMFCFL", "", "abc", "absent", 0);
        // The value 2 chooses "Custom", without which this field would be locked.
        fRow("turbulence initial cfl", "m_pInitialTurbCFLE", "CFL.InitialTurbCFL", "CFL.TurbCFL=2", "2.5", "2.5", 1);
        // The field already stands for the default 1, so typing 1 changes nothing: no key and no
        // undo step, in contrast to the backup row, where a stored value is replaced.
        fRow("non-equilibrium initial cfl", "m_pInitialNEQCFLE", "CFL.InitialNeqCFL", "CFL.NeqCFL=2", "1", "absent", 0);
        // Chimera.
        fRow("cleared tolerance removes it", "m_pSurfaceAngleTolE", "Chimera.SurfaceAngleTolerance",
             "Chimera.SurfaceAngleTolerance=5", "", "absent", 1);
        // After a refusal the earlier 5 must still be stored, which an empty starting state could
        // not show.
        fRow("negative tolerance refused", "m_pSurfaceAngleTolE", "Chimera.SurfaceAngleTolerance",
             "Chimera.SurfaceAngleTolerance=5", "-1", "5", 0);
        fRow("letters in a tolerance refused", "m_pSurfaceDistanceTolE", "Chimera.SurfaceDistanceTolerance",
             "Chimera.SurfaceDistanceTolerance=5", "x", "5", 0);
        // A tolerance of 0 is a stored value and not the same as none: clearing the field removes
        // the key, typing 0 writes it.
        fRow("tolerance 0", "m_pSurfaceDistanceTolE", "Chimera.SurfaceDistanceTolerance", "", "0", "0", 1);
        fRow("minimum interpolation points", "m_pMinInterpPointsE", "Chimera.MinInterpPoints", "", "7", "7", 1);
        fRow("layers", "m_pLayersE", "Chimera.Layers", "", "2", "2", 1);
        // For the choices, the typed text is an item's label and the stored value is a number,
        // here 3 for "Tight".
        fRow("surface cut", "m_pSurfaceCutCB", "Chimera.SurfaceCut", "", "Tight", "3", 1);
        fRow("far surface cut is the default", "m_pSurfaceCutCB", "Chimera.SurfaceCut", "Chimera.SurfaceCut=0", "Far",
             "absent", 1);
        fRow("interpolation", "m_pInterpolationCB", "Chimera.Interpolation", "", "Microsphere2", "3", 1);
        fRow("trilinear", "m_pTrilinearCB", "Chimera.Trilinear", "", "Trilinear & Logi", "2", 1);
        fRow("enclave", "m_pAutoEnclaveCB", "Chimera.AutoEnclave", "", "All", "3", 1);
        // Here 0 is stored as a value of its own, since it is not the default of this key. For the
        // surface cut "Far" is the default, so it leaves no key.
        fRow("search", "m_pCuttingAlgorithmCB", "Chimera.CuttingAlgorithm", "", "Global", "0", 1);
        fRow("priority", "m_pMinimizationPriorityCB", "Chimera.MinimizationPriority", "", "Custom", "5", 1);
        fRow("surface priority", "m_pSurfacePriorityCB", "Chimera.SurfacePriority", "", "Index", "2", 1);
    }

    void storesTypedValues()
    {
        QFETCH(QString, sWidget);
        QFETCH(QString, sKey);
        QFETCH(QString, sBefore);
        QFETCH(QString, sTyped);
        QFETCH(QString, sStored);
        QFETCH(int, nUndoSteps);

        // The dock stays hidden in this test: values have to be filled in and stored whether or
        // not the page can be seen.
        CKovraSimulation* pSimulation = AddKovra(sBefore);
        m_pDock->SetSimulationId(pSimulation->GetId());
        QWidget* pWidget = Widget<QWidget>(sWidget);
        // Typing into a disabled field would prove nothing, so a row whose keys do not unlock its
        // widget fails here.
        QVERIFY(pWidget && pWidget->isEnabled());
        QVERIFY(EnterWidgetValue(pWidget, sTyped));
        // The stored text and the undo count are checked together, as a value could be right and
        // still have taken two steps, or one step for no change.
        QCOMPARE(StoredText(pSimulation->GetSolver(), sKey), sStored);
        QCOMPARE(pSimulation->GetUndoCount(), nUndoSteps);
        // A refused text stays until the next refresh.
        if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
            QCOMPARE(pEdit->text(), sTyped);
    }

    // Switching on stores "true"; switching off goes back to the default and removes the key. Both
    // are changes, so both take a step, and the magnitude field is unlocked and locked along with
    // them.
    void residualDropSwitch()
    {
        CKovraSimulation* pSimulation = ShowKovra(CSolverDataDock::StepsIterationsPage);
        auto* pSwitch = Widget<QCheckBox>("m_pNSResDropT");
        auto* pMagnitude = Widget<QDoubleSpinBox>("m_pNSResDropE");
        pSwitch->click();
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Steps.UseNSResDrop"), QString("true"));
        QVERIFY(pMagnitude->isEnabled());
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        pSwitch->click();
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Steps.UseNSResDrop"), QString("absent"));
        QVERIFY(!pMagnitude->isEnabled());
        QCOMPARE(pSimulation->GetUndoCount(), 2);

        // Takes back the switching off, so the stored state is on again and the count falls from 2
        // to 1. The dock is then refreshed by hand before its widgets are looked at.
        QVERIFY(pSimulation->Undo());
        m_pDock->SlotRefreshAll();
        QVERIFY(pSwitch->isChecked());
        QVERIFY(pMagnitude->isEnabled());

        // The overwrite box is one step too, its default removing the key.
        Widget<QCheckBox>("m_pOverwriteSaveCB")->click();
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Steps.SaveOverwrite"), QString("false"));
        Widget<QCheckBox>("m_pOverwriteSaveCB")->click();
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Steps.SaveOverwrite"), QString("absent"));
        // One step left after the undo plus two clicks on the overwrite box gives 3.
        QCOMPARE(pSimulation->GetUndoCount(), 3);
    }

    // Folder texts are stored as typed; one that holds a line break would
    // start a line of its own in the solver's input file and is refused.
    void folderTexts_data()
    {
        // The second column tells whether the text is to be stored; if not, the earlier folder has
        // to survive.
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bStored");
        QTest::newRow("relative") << "runs/wall distance" << true;
        QTest::newRow("absolute") << "/data/case 1/chimera" << true;
        // Clearing a folder is a valid change: the stored text becomes empty and one undo step is
        // taken.
        QTest::newRow("cleared") << "" << true;
        QTest::newRow("line feed") << "a\nb" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
        QTest::newRow("vertical tab") << "a\vb" << false;
        QTest::newRow("form feed") << "a\fb" << false;
        // This and the next two line ends lie outside ASCII, so they are built from their code
        // points and not written into the literal.
        QTest::newRow("next line") << QString("a") + QChar(0x85) + "b" << false;
        QTest::newRow("line separator") << QString("a") + QChar(0x2028) + "b" << false;
        QTest::newRow("paragraph separator") << QString("a") + QChar(0x2029) + "b" << false;
    }

    void folderTexts()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bStored);
        // The four folder fields share one rule, so the same text goes through each of them in
        // turn within one simulation.
        const struct {
            const char* szEdit;
            const char* szKey;
        } aFolders[] = {{"m_pWallDistanceSaveE", "Chimera.WallDistanceSave"},
                        {"m_pWallDistanceLoadE", "Chimera.WallDistanceLoad"},
                        {"m_pChimeraSaveE", "Chimera.ChimeraSave"},
                        {"m_pChimeraLoadE", "Chimera.ChimeraLoad"}};
        // All four start as "old". A refusal can then be told from an empty field, and the cleared
        // text is a real change.
        QString sBefore;
        for (const auto& s : aFolders)
            sBefore += QString("%1=old;").arg(s.szKey);
        CKovraSimulation* pSimulation = AddKovra(sBefore);
        m_pDock->SetSimulationId(pSimulation->GetId());
        int nSteps = 0;
        for (const auto& s : aFolders) {
            auto* pEdit = Widget<QLineEdit>(s.szEdit);
            // setText does not emit editingFinished, so the signal is sent by hand to commit the
            // text as leaving the field would.
            pEdit->setText(sText);
            emit pEdit->editingFinished();
            // The expected count grows over the four fields: 1, 2, 3, 4 for a text that is stored,
            // and 0 throughout for a refused one.
            nSteps += bStored ? 1 : 0;
            QCOMPARE(StoredText(pSimulation->GetSolver(), s.szKey), bStored ? sText : "old");
            QCOMPARE(pSimulation->GetUndoCount(), nSteps);
            // Even a refused text stays in its field at this point; the refresh below is what
            // brings "old" back.
            QCOMPARE(pEdit->text(), sText);
        }
        m_pDock->show();
        m_pDock->SlotRefreshAll();
        QCOMPARE(Widget<QLineEdit>("m_pChimeraLoadE")->text(), bStored ? sText : "old");
    }

    void folderButtons()
    {
        CKovraSimulation* pSimulation = AddKovra();
        m_pDock->SetSimulationId(pSimulation->GetId());
        // Two answers for three clicks: the first is a usable folder, the second holds a line
        // break, and the third click finds the list empty, which plays a cancelled choice.
        m_qPrompt.m_qFolders << "/data/wall" << QString("/data/a\nb");
        QTest::mouseClick(Widget<QPushButton>("m_pWallDistanceLoadB"), Qt::LeftButton);
        QCOMPARE(Widget<QLineEdit>("m_pWallDistanceLoadE")->text(), QString("/data/wall"));
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Chimera.WallDistanceLoad"), QString("/data/wall"));
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        // The prompt notes its messages with a letter in front; "D:" marks a request for a folder,
        // "W:" a warning.
        QVERIFY(m_qPrompt.m_qMessages.last().startsWith("D:"));

        // A chosen folder with a line break is refused like a typed one;
        // a cancelled choice changes nothing.
        QTest::mouseClick(Widget<QPushButton>("m_pChimeraSaveB"), Qt::LeftButton);
        QTest::mouseClick(Widget<QPushButton>("m_pChimeraLoadB"), Qt::LeftButton);
        // A folder that was never stored reads as an empty text, where the number keys read
        // "absent".
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Chimera.ChimeraSave"), QString());
        QCOMPARE(Widget<QLineEdit>("m_pChimeraLoadE")->text(), QString());
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        // One message per click, three in all, so the refused folder brought up no further
        // message.
        QCOMPARE(m_qPrompt.m_qMessages.size(), 3);
    }

    // Adding presets the dialog from the schedule; the 25th segment is the
    // last one added; every add is one undo step.
    void addSegments_data()
    {
        // The numbers index s_aCFLKinds. The edit and delete test uses the same rows, so a change
        // here reaches both.
        QTest::addColumn<int>("nKind");
        QTest::newRow("mean flow") << 0;
        QTest::newRow("turbulence") << 1;
        QTest::newRow("non-equilibrium") << 2;
    }

    void addSegments()
    {
        QFETCH(int, nKind);
        const SCFLKind& k = s_aCFLKinds[nKind];
        // Turbulence and non-equilibrium need their used CFL set to 2, "Custom", or the add button
        // would be locked; the mean flow has no such key.
        CKovraSimulation* pSimulation =
            ShowKovra(CSolverDataDock::CFLPage, k.szUsedKey ? QString("%1=2").arg(k.szUsedKey) : QString());
        CSolver& qSolver = pSimulation->GetSolver();
        auto* pTable = Widget<CTableWidget>(k.szTable);
        auto* pAdd = Widget<QPushButton>(k.szAdd);
        QVERIFY(pAdd->isEnabled());

        // Cancel: nothing.
        AnswerDialog(nullptr);
        // The click runs the dialog through the hook and returns when it is finished, so the
        // results can be checked at once.
        pAdd->click();
        QCOMPARE(m_qPresets.size(), 1);
        // Nothing is stored yet, so the dialog starts from the default initial CFL of 1.
        QCOMPARE(m_qPresets.last().sCFL, QString("1"));
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QCOMPARE(pTable->rowCount(), 0);

        // Untouched: "Linear" over 100 iterations at the initial CFL.
        TypeInto(Widget<QLineEdit>(k.szInitial), "2.5");
        AnswerDialog(ClickOK);
        pAdd->click();
        QCOMPARE(m_qPresets.last().sCFL, QString("2.5"));
        QCOMPARE(m_qPresets.last().sGrowth, QString("Linear"));
        QCOMPARE(m_qPresets.last().nIterations, 100);
        QCOMPARE(qSolver.GetCFLList(nKind), QVector<SCFLSegment>({SCFLSegment{0, 100, 2.5}}));
        QCOMPARE(RowTexts(pTable, 0), QStringList({"Linear", "100", "2.5"}));
        // Two steps: one for the typed initial CFL and one for the added segment. The cancelled
        // dialog took none.
        QCOMPARE(pSimulation->GetUndoCount(), 2);

        // Later adds start from the first segment's CFL.
        AnswerDialog([](CCFLDialog& qDialog) {
            // Item 2 is "TanH", as the row text below confirms. Changing all three fields shows
            // that each reaches the stored segment.
            qDialog.findChild<QComboBox*>("m_pGrowthCB")->setCurrentIndex(2);
            qDialog.findChild<QSpinBox*>("m_pIterationsE")->setValue(300);
            qDialog.findChild<QLineEdit*>("m_pCFLE")->setText("7");
            ClickOK(qDialog);
        });
        pAdd->click();
        AnswerDialog(ClickOK);
        pAdd->click();
        // The schedule holds 2.5 and 7 when this dialog opens; a preset of 2.5 shows that the last
        // segment is not where it comes from.
        QCOMPARE(m_qPresets.last().sCFL, QString("2.5"));
        QCOMPARE(CFLsOf(qSolver.GetCFLList(nKind)), QList<double>({2.5, 7, 2.5}));
        QCOMPARE(RowTexts(pTable, 1), QStringList({"TanH", "300", "7"}));
        QCOMPARE(pTable->rowCount(), 3);
        // One step for the initial CFL and three for the accepted adds.
        QCOMPARE(pSimulation->GetUndoCount(), 4);

        // Undo brings the schedule back.
        QVERIFY(pSimulation->Undo());
        QCOMPARE(CFLsOf(qSolver.GetCFLList(nKind)), QList<double>({2.5, 7}));

        // Up to 25 segments.
        QVector<SCFLSegment> qFull = qSolver.GetCFLList(nKind);
        // Two segments are left after the undo, so 22 are filled in to reach 24, one below the
        // limit.
        while (qFull.size() < 24)
            qFull << SCFLSegment{1, 5, 3.0};
        // Written past the dock, so the table still shows the old rows. The next add has to work
        // on the solver's schedule and bring the table up to date, which the count of 25 rows then
        // shows.
        qSolver.SetCFLList(nKind, qFull);
        AnswerDialog(ClickOK);
        pAdd->click();
        QCOMPARE(qSolver.GetCFLList(nKind).size(), 25);
        QCOMPARE(pTable->rowCount(), 25);
        const int nSteps = pSimulation->GetUndoCount();
        // The number of runs is noted before the click, as the refusal must come before a dialog
        // is opened and not after it was filled in.
        const int nRuns = m_qPresets.size();
        AnswerDialog(ClickOK);
        pAdd->click();
        // No dialog ran, so the answer prepared above is still waiting and serves the next add.
        // The spare one is dropped in cleanup.
        QCOMPARE(m_qPresets.size(), nRuns);
        QCOMPARE(m_qPrompt.m_qMessages.last(),
                 QString("W:Maximum CFL:You have reached the maximum CFL segments' limit"));
        QCOMPARE(qSolver.GetCFLList(nKind).size(), 25);
        QCOMPARE(pSimulation->GetUndoCount(), nSteps);

        // One deletion makes room again.
        SelectRowsAndDelete(pTable, {24});
        QCOMPARE(qSolver.GetCFLList(nKind).size(), 24);
        AnswerDialog(ClickOK);
        pAdd->click();
        QCOMPARE(qSolver.GetCFLList(nKind).size(), 25);
        // One step for the deletion and one for the add that follows; the refused add took none.
        QCOMPARE(pSimulation->GetUndoCount(), nSteps + 2);
    }

    // A double-click edits its row in place; the Delete key removes the
    // selected rows once each; each is one undo step in every table.
    void editAndDeleteSegments_data() { addSegments_data(); }

    void editAndDeleteSegments()
    {
        QFETCH(int, nKind);
        const SCFLKind& k = s_aCFLKinds[nKind];
        CKovraSimulation* pSimulation =
            AddKovra(k.szUsedKey ? QString("%1=2").arg(k.szUsedKey) : QString());
        CSolver& qSolver = pSimulation->GetSolver();
        // The schedule is set before the dock gets the simulation, so the first display already
        // has four rows. ShowKovra would pass the id on too early for that, hence the separate
        // steps.
        qSolver.SetCFLList(nKind, Segments({1, 2, 3, 4}));
        m_pDock->show();
        m_pDock->findChild<QToolBox*>("m_pToolBox")->setCurrentWidget(m_pDock->GetPage(CSolverDataDock::CFLPage));
        m_pDock->SetSimulationId(pSimulation->GetId());
        auto* pTable = Widget<CTableWidget>(k.szTable);
        QCOMPARE(pTable->rowCount(), 4);

        // The dialog shows the row's segment; cancel keeps it.
        AnswerDialog(nullptr);
        DoubleClickRow(pTable, 1);
        QCOMPARE(m_qPresets.size(), 1);
        // Row 1 comes from Segments as growth 1, 20 iterations and CFL 2, so each preset shows a
        // different number and a mix-up of fields would be seen.
        QCOMPARE(m_qPresets.last().sGrowth, QString("Exponential"));
        QCOMPARE(m_qPresets.last().nIterations, 20);
        QCOMPARE(m_qPresets.last().sCFL, QString("2"));
        QCOMPARE(pSimulation->GetUndoCount(), 0);

        AnswerDialog([](CCFLDialog& qDialog) {
            // The iterations are left alone on purpose: they must come back as 20 while the growth
            // and the CFL change.
            qDialog.findChild<QComboBox*>("m_pGrowthCB")->setCurrentIndex(0);
            qDialog.findChild<QLineEdit*>("m_pCFLE")->setText("9");
            ClickOK(qDialog);
        });
        DoubleClickRow(pTable, 1);
        // The segment is replaced at its own position; the neighbours 1, 3 and 4 keep theirs.
        QCOMPARE(CFLsOf(qSolver.GetCFLList(nKind)), QList<double>({1, 9, 3, 4}));
        QCOMPARE(RowTexts(pTable, 1), QStringList({"Linear", "20", "9"}));
        QCOMPARE(pTable->rowCount(), 4);
        QCOMPARE(pSimulation->GetUndoCount(), 1);

        // Rows 0 and 2, selected whole (three cells each).
        SelectRowsAndDelete(pTable, {2, 0});
        // The row numbers mean the schedule before the deletion. Removing row 0 first and then row
        // 2 of what is left would take 4 instead of 3 and leave {9, 3}. Treating each selected
        // cell as a row of its own would remove too many.
        QCOMPARE(CFLsOf(qSolver.GetCFLList(nKind)), QList<double>({9, 4}));
        QCOMPARE(pTable->rowCount(), 2);
        QCOMPARE(RowTexts(pTable, 1), QStringList({"Linear", "40", "4"}));
        // Both rows go in a single step, so the one undo below brings both back.
        QCOMPARE(pSimulation->GetUndoCount(), 2);
        QVERIFY(pSimulation->Undo());
        QCOMPARE(CFLsOf(qSolver.GetCFLList(nKind)), QList<double>({1, 9, 3, 4}));

        // Cells of a row past the schedule (the table not yet refreshed)
        // remove nothing and take no step.
        m_pDock->SlotRefreshAll();
        // The solver now holds one segment while the table still shows four rows, the state the
        // next deletion has to cope with.
        qSolver.SetCFLList(nKind, Segments({5}));
        const int nSteps = pSimulation->GetUndoCount();
        SelectRowsAndDelete(pTable, {3});
        QCOMPARE(CFLsOf(qSolver.GetCFLList(nKind)), QList<double>({5}));
        QCOMPARE(pSimulation->GetUndoCount(), nSteps);
        // Though nothing was removed, the table has caught up with the schedule.
        QCOMPARE(pTable->rowCount(), 1);

        // Activating a row past the schedule shows no dialog.
        const int nRuns = m_qPresets.size();
        emit pTable->activated(pTable->model()->index(3, 0));
        QCOMPARE(m_qPresets.size(), nRuns);
    }

    // The used-CFL choice: only "Custom" edits the schedule; the others keep
    // its values; the stored item stores nothing again.
    void usedCFL()
    {
        CKovraSimulation* pSimulation = AddKovra("CFL.TurbCFL=2;CFL.NeqCFL=2;CFL.InitialTurbCFL=3;CFL.InitialNeqCFL=4");
        CSolver& qSolver = pSimulation->GetSolver();
        // Schedules of different lengths, so that a mix-up of the two kinds would show in the
        // comparisons below.
        qSolver.SetCFLList(1, Segments({1, 2}));
        qSolver.SetCFLList(2, Segments({5}));
        m_pDock->SetSimulationId(pSimulation->GetId());
        int nSteps = 0;
        // Kinds 1 and 2 are the ones with a choice; the mean flow has none.
        for (int nKind : {1, 2}) {
            const SCFLKind& k = s_aCFLKinds[nKind];
            auto* pUsed = Widget<QComboBox>(k.szUsed);
            QCOMPARE(pUsed->itemText(0), QString("Infinite"));
            QCOMPARE(pUsed->currentText(), QString("Custom"));
            const QVector<SCFLSegment> qSegments = qSolver.GetCFLList(nKind);
            // Item 2 is current at first, so going to 1 and then 0 makes two real changes. Item 1
            // is the default and removes the key, while 0 is stored.
            for (int nItem : {1, 0}) {
                pUsed->setCurrentIndex(nItem);
                QCOMPARE(pSimulation->GetUndoCount(), ++nSteps);
                QCOMPARE(StoredText(qSolver, k.szUsedKey), nItem == 1 ? QString("absent") : QString("0"));
                for (const char* szName : {k.szInitial, k.szTable, k.szAdd})
                    QVERIFY(!Widget<QWidget>(szName)->isEnabled());
                // Locking the schedule must not empty it: the segments have to be there again when
                // "Custom" is chosen below.
                QCOMPARE(qSolver.GetCFLList(nKind), qSegments);
            }
            // The stored item again: no step.
            emit pUsed->currentIndexChanged(0);
            QCOMPARE(pSimulation->GetUndoCount(), nSteps);
            pUsed->setCurrentIndex(2);
            // Each kind takes three steps in all: to item 1, to item 0 and back to item 2. The
            // repeated signal in between adds none.
            QCOMPARE(pSimulation->GetUndoCount(), ++nSteps);
            for (const char* szName : {k.szInitial, k.szTable, k.szAdd})
                QVERIFY(Widget<QWidget>(szName)->isEnabled());
            QCOMPARE(Widget<CTableWidget>(k.szTable)->rowCount(), qSegments.size());
        }
        // The initial CFL is kept through the switching as well, though its field was locked for a
        // while.
        QCOMPARE(StoredText(qSolver, "CFL.InitialTurbCFL"), QString("3"));
    }

    // Stored values the widgets cannot show: shown as near as they can be,
    // stored unchanged by the refresh.
    void valuesNoWidgetShows()
    {
        CKovraSimulation* pSimulation =
            AddKovra("CFL.TurbCFL=7;CFL.NeqCFL=-1;Chimera.Layers=5;Chimera.Interpolation=9;Chimera.SurfaceCut=4;"
                     "Chimera.MinimizationPriority=6;Chimera.LeafSize=20000;Steps.Steps=20000000");
        CSolver& qSolver = pSimulation->GetSolver();
        // Thirty segments exceed the limit of 25, and the growths 5 and -1 match no item. Row i
        // has i iterations and CFL 1 + i, so the last row reads 29 and 30.
        QVector<SCFLSegment> qLong;
        for (int i = 0; i < 30; ++i)
            qLong << SCFLSegment{i == 0 ? 5 : -1, i, 1.0 + i};
        qSolver.SetCFLList(0, qLong);
        // Taken before the dock gets the simulation, so that anything written by the first display
        // would show up as a difference.
        const QByteArray qBefore = pSimulation->Serialize();
        m_pDock->show();
        m_pDock->SetSimulationId(pSimulation->GetId());
        m_pDock->SlotRefreshAll();
        // A stored number without an item leaves the choice empty. Falling back to some item would
        // look like a setting the simulation does not have.
        QCOMPARE(Widget<QComboBox>("m_pTurbCFLCB")->currentIndex(), -1);
        QCOMPARE(Widget<QComboBox>("m_pUsedNEQCFLCB")->currentIndex(), -1);
        // 7 is not "Custom", so the schedule stays locked as for the other choices.
        QVERIFY(!Widget<QPushButton>("m_pAddTurbCFLB")->isEnabled());
        QCOMPARE(Widget<QComboBox>("m_pInterpolationCB")->currentIndex(), -1);
        QCOMPARE(Widget<QComboBox>("m_pSurfaceCutCB")->currentIndex(), -1);
        // The spin boxes show the nearest end of their range: 5 layers appear as 2, and the leaf
        // size 20000 below as 10000.
        QCOMPARE(Widget<QSpinBox>("m_pLayersE")->value(), 2);
        QCOMPARE(Widget<QSpinBox>("m_pLeafSizeE")->value(), 10000);
        auto* pTable = Widget<CTableWidget>("m_pMFCFLTable");
        QCOMPARE(pTable->rowCount(), 30);
        QCOMPARE(RowTexts(pTable, 0), QStringList({"", "0", "1"}));
        QCOMPARE(RowTexts(pTable, 29), QStringList({"", "29", "30"}));
        // Leaving a spin box reports the end of an edit. The field shows 10000, and storing that
        // would overwrite the 20000 nobody has touched.
        PassFocusThrough(Widget<QSpinBox>("m_pLeafSizeE"));
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        // Comparing the serialized bytes covers all that is saved, including stored values with no
        // check of their own here, such as the number of steps.
        QCOMPARE(pSimulation->Serialize(), qBefore);

        // An unknown growth law opens the dialog on "Linear"; a schedule
        // past the limit takes no further segment.
        AnswerDialog(nullptr);
        emit pTable->activated(pTable->model()->index(0, 0));
        QCOMPARE(m_qPresets.last().sGrowth, QString("Linear"));
        Widget<QPushButton>("m_pAddMFCFLB")->click();
        // The single run is the activation above; the add button gave a warning and opened
        // nothing.
        QCOMPARE(m_qPresets.size(), 1);
        QVERIFY(m_qPrompt.m_qMessages.last().startsWith("W:Maximum CFL:"));
    }

    // A refresh of values that differ from every default writes nothing,
    // neither does focus passing through the page's fields.
    void refreshWritesNothing()
    {
        CKovraSimulation* pSimulation = AddKovra();
        CSolver& qSolver = pSimulation->GetSolver();
        for (const QString& sKey : CSolver::GetScalarKeys()) {
            // Keys outside these three groups are left at their defaults, as the pages under test
            // do not show them.
            if (!sKey.startsWith("Steps.") && !sKey.startsWith("CFL.") && !sKey.startsWith("Chimera."))
                continue;
            switch (CSolver::GetScalarKeyType(sKey)) {
            case CSolver::DoubleKey:
                // More digits than the fields show. If a refresh wrote back the shown text,
                // 1.23457 would replace the stored number and the byte comparison would fail.
                qSolver.WriteDouble(sKey, 1.23456789);
                break;
            case CSolver::IntKey:
                qSolver.WriteInt(sKey, sKey == "Chimera.LeafSize" ? 17 : 1);
                break;
            case CSolver::BoolKey:
                // The opposite of each key's default, so that a wrongly written default would be
                // seen.
                qSolver.WriteBool(sKey, !CSolver::DefaultBool(sKey));
                break;
            default:
                // The text holds the key's own name, which makes each folder different and would
                // reveal two fields being swapped.
                qSolver.WriteText(sKey, "folder/" + sKey);
            }
        }
        // The loop gave both choices the value 1. They are set apart here, so that one schedule is
        // open for editing and the other locked during the refresh.
        qSolver.WriteInt("CFL.TurbCFL", 2);
        qSolver.WriteInt("CFL.NeqCFL", 0);
        for (int nKind : {0, 1, 2})
            qSolver.SetCFLList(nKind, Segments({0.123456789, 2}));
        // Done before the snapshot, so that whatever the toggle itself changes is not mistaken for
        // something the refresh wrote.
        SetAdvanceButtonOn(*pSimulation, CSolverDataDock::ChimeraToggle, true);
        const QByteArray qBefore = pSimulation->Serialize();

        m_pDock->show();
        m_pDock->SetSimulationId(pSimulation->GetId());
        m_pDock->SlotRefreshAll();
        // The loop stored 1 for the layers, and at that value the single layer box is locked.
        QVERIFY(!Widget<QCheckBox>("m_pAllowSingleLayerCB")->isEnabled());
        // Six significant digits are shown, so 1.23456789 reads 1.23457 here and 0.123456789 reads
        // 0.123457 in the table below.
        QCOMPARE(Widget<QLineEdit>("m_pSurfaceAngleTolE")->text(), QString("1.23457"));
        QCOMPARE(Widget<CTableWidget>("m_pSuitabilityFunctionTable")->item(2, 1)->text(), QString("1.23457"));
        QCOMPARE(RowTexts(Widget<CTableWidget>("m_pNEQCFLTable"), 0), QStringList({"Linear", "10", "0.123457"}));
        // Focus goes through each line edit and spin box of the three pages, as leaving a field is
        // the moment when it would store its rounded text.
        for (int nPage : {CSolverDataDock::StepsIterationsPage, CSolverDataDock::CFLPage, CSolverDataDock::ChimeraPage})
            for (QWidget* pField : m_pDock->GetPage(nPage)->findChildren<QWidget*>())
                if (qobject_cast<QLineEdit*>(pField) || qobject_cast<QAbstractSpinBox*>(pField))
                    PassFocusThrough(pField);
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QCOMPARE(pSimulation->Serialize(), qBefore);

        // An untouched CFL in the segment dialog keeps its digits.
        AnswerDialog([](CCFLDialog& qDialog) {
            qDialog.findChild<QSpinBox*>("m_pIterationsE")->setValue(11);
            ClickOK(qDialog);
        });
        // Activated in the CFL column this time; the row is what decides which segment is edited.
        emit Widget<CTableWidget>("m_pMFCFLTable")->activated(Widget<CTableWidget>("m_pMFCFLTable")->model()->index(0, 2));
        // Only the iterations move from 10 to 11. The CFL must be exactly 0.123456789, not the
        // rounded number a text would give back.
        QCOMPARE(qSolver.GetCFLList(0).first(), (SCFLSegment{0, 11, 0.123456789}));
    }

    // ------------------------------------------------------------- Chimera

    // Which rows show, by the advanced toggle, automatic overlap, custom
    // minimization priority, automatic logic and automatic force: the same
    // after the user's clicks and after a refresh of the stored state.
    void chimeraVisibility_data()
    {
        // The five conditions are packed as bits of one number, which gives 2^5 = 32 rows. Case
        // 19, for example, is 16 + 2 + 1: automatic force, automatic overlap and the advanced
        // toggle.
        QTest::addColumn<int>("nCase");
        for (int nCase = 0; nCase < 32; ++nCase)
            QTest::newRow(qPrintable(QString("adv%1 overlap%2 custom%3 logi%4 force%5")
                                         .arg(nCase & 1)
                                         .arg((nCase >> 1) & 1)
                                         .arg((nCase >> 2) & 1)
                                         .arg((nCase >> 3) & 1)
                                         .arg((nCase >> 4) & 1)))
                << nCase;
    }

    void chimeraVisibility()
    {
        QFETCH(int, nCase);
        // The bits have to be read in the order in which chimeraVisibility_data names them, or the
        // row names would describe other cases.
        const bool bAdvanced = nCase & 1;
        const bool bOverlap = nCase & 2;
        const bool bCustom = nCase & 4;
        const bool bLogi = nCase & 8;
        const bool bForce = nCase & 16;
        CKovraSimulation* pSimulation = ShowKovra(CSolverDataDock::ChimeraPage);

        // Each entry pairs a group of widgets with the rule for showing it, worked out from the
        // case and not from the dock. Case 19 expects the tolerances, as both advanced and force
        // are on, but not the suitability table, which needs the custom priority too. The last
        // group is shown in all cases.
        const struct {
            QStringList qNames;
            bool bShown;
        } aRows[] = {
            {{"m_pAllowUnhandledInterpCB", "m_pDisableInterpCB"}, bAdvanced},
            {{"m_pCuttingAlgorithmT", "m_pCuttingAlgorithmCB", "m_pLeafSizeT", "m_pLeafSizeE"}, bAdvanced && bOverlap},
            {{"m_pAutoEnclaveT", "m_pAutoEnclaveCB", "m_pMinimizationPriorityT", "m_pMinimizationPriorityCB"}, bOverlap},
            {{"m_pSuitabilityFunctionT", "m_pSuitabilityFunctionTable"}, bOverlap && bCustom},
            {{"m_pSurfaceAngleTolT", "m_pSurfaceAngleTolE", "m_pSurfaceDistanceTolT", "m_pSurfaceDistanceTolE"},
             bAdvanced && bForce},
            {{"m_pSurfacePriorityT", "m_pSurfacePriorityCB"}, bAdvanced && (bLogi || bForce)},
            {{"m_pAllowInnerInterpolationCB", "m_pInterpolationCB", "m_pLayersE", "m_pAllowSingleLayerCB",
              "m_pSurfaceCutCB", "m_pAutoOverlapCB", "m_pAutoLogiCB", "m_pAutoForceCB"},
             true}};
        // isHidden tells whether the widget itself was hidden and does not depend on its parents
        // being on screen, as isVisible would. It must be the opposite of the expected state.
        auto fCheck = [&](const char* szWhen) {
            for (const auto& r : aRows)
                for (const QString& sName : r.qNames)
                    QVERIFY2(Widget<QWidget>(sName)->isHidden() != r.bShown, qPrintable(sName + " " + szWhen));
        };
        // Each choice in turn, the advanced toggle last and first.
        if (bCustom)
            Widget<QComboBox>("m_pMinimizationPriorityCB")->setCurrentIndex(5);
        if (bLogi)
            Widget<QCheckBox>("m_pAutoLogiCB")->click();
        // Odd cases divisible by 3, such as 3 and 9, switch to advanced before overlap and force
        // are clicked; the other odd ones, such as 1 and 5, do so at the end. The rows have to
        // come out the same in either order, and just one of the two places clicks.
        if (bAdvanced && nCase % 3 == 0)
            Widget<CSwitchButton>("m_pAdvanceChimeraCB")->click();
        if (bOverlap)
            Widget<QCheckBox>("m_pAutoOverlapCB")->click();
        if (bForce)
            Widget<QCheckBox>("m_pAutoForceCB")->click();
        if (bAdvanced && nCase % 3 != 0)
            Widget<CSwitchButton>("m_pAdvanceChimeraCB")->click();
        // A change of the search shows the leaf size by the same rule.
        Widget<QComboBox>("m_pCuttingAlgorithmCB")->setCurrentIndex(0);
        fCheck("after the clicks");
        m_pDock->SlotRefreshAll();
        fCheck("after a refresh");
        // Each of the four choices is one step and the change of the search adds the last. The
        // advanced toggle takes none, so case 19 ends with overlap + force + 1 = 3.
        QCOMPARE(pSimulation->GetUndoCount(), int(bCustom) + int(bLogi) + int(bOverlap) + int(bForce) + 1);
    }

    void chimeraLayersAndWeights()
    {
        CKovraSimulation* pSimulation = ShowKovra(CSolverDataDock::ChimeraPage, "Chimera.Layers=1");
        CSolver& qSolver = pSimulation->GetSolver();
        auto* pLayers = Widget<QSpinBox>("m_pLayersE");
        auto* pSingle = Widget<QCheckBox>("m_pAllowSingleLayerCB");
        QCOMPARE(pLayers->value(), 1);
        QVERIFY(!pSingle->isEnabled());
        // The start is at 1, so all three values are changes and take a step each. Just the value
        // 1 locks the single layer box; coming back to it at the end shows that the lock returns.
        for (int nLayers : {0, 2, 1}) {
            pLayers->setValue(nLayers);
            QCOMPARE(pSingle->isEnabled(), nLayers != 1);
        }
        QCOMPARE(pSimulation->GetUndoCount(), 3);
        // The spin box shows this text in place of its lowest value.
        QCOMPARE(pLayers->specialValueText(), QString("Default"));

        auto* pTable = Widget<CTableWidget>("m_pSuitabilityFunctionTable");
        // One row per weight, with the name in column 0 and the value in column 1. Rows 2 and 5
        // have different defaults, 1 and 0.
        QCOMPARE(pTable->rowCount(), 6);
        QCOMPARE(pTable->item(2, 0)->text(), QString("Max Diagonal"));
        QCOMPARE(pTable->item(2, 1)->text(), QString("1"));
        QCOMPARE(pTable->item(5, 1)->text(), QString("0"));
        const struct {
            int nRow;
            int nColumn;
            const char* szText;
            const char* szStored;
        } aEdits[] = {{2, 1, "0", "0"},          {2, 1, "1", "absent"}, {0, 1, "2.5", "2.5"},
                      {0, 1, "-1", "2.5"},       {0, 1, "abc", "2.5"},  {0, 1, "nan", "2.5"},
                      {0, 0, "7", "2.5"}};
        for (const auto& e : aEdits) {
            // Setting the item's text makes the table report a changed cell, as an edit by the
            // user would.
            pTable->item(e.nRow, e.nColumn)->setText(e.szText);
            QCOMPARE(StoredText(qSolver, QString("Chimera.SuitabilityValue%1").arg(e.nRow)), QString(e.szStored));
        }
        // Three steps from the layers and three from the weights: storing 0, removing it and
        // storing 2.5.
        QCOMPARE(pSimulation->GetUndoCount(), 6);
        // A refused weight stays until the next refresh.
        QCOMPARE(pTable->item(0, 1)->text(), QString("nan"));
        m_pDock->SlotRefreshAll();
        QCOMPARE(pTable->item(0, 1)->text(), QString("2.5"));

        // The leaf size stores the value typed.
        auto* pLeaf = Widget<QSpinBox>("m_pLeafSizeE");
        // The value is set and the end of the edit reported, and the two together may take just
        // one step.
        pLeaf->setValue(40);
        emit pLeaf->editingFinished();
        QCOMPARE(StoredText(qSolver, "Chimera.LeafSize"), QString("40"));
        QCOMPARE(pSimulation->GetUndoCount(), 7);
    }
};

int main(int argc, char** argv)
{
    // Widgets need the application object, so it is made before the test object and, as a local
    // declared first, outlives it.
    QApplication qApplication(argc, argv);
    TestSolverDataDockSteps qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_solverdatadocksteps.moc"
