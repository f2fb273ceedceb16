// The Multiple Component Gas page of the Kovra solver-settings dock over
// real Kovra simulations: the defaults of a new simulation, the rows the
// kinetics shows, the presets and the component table (fractions, inert
// component, reset, add, remove, the species of a reactions file), the
// numbers and paths, each change one undo step and refused input none.
#include "core/userprompt.h"
#include "docks/choosedialog.h"
#include "docks/listdialog.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/scriptedprompt.h"
#include "support/solverdocktesting.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

namespace {

// Every simulation is added under this view number in ShowKovra and taken away under the same
// number in cleanup; the two calls have to agree.
constexpr qint64 s_nChemistryView = 43;

// The ten tabulation rows, kept in one list so that kineticsRows can count how many show: 10 or 0,
// nothing in between. A new tabulation widget belongs here, and the expected 10 changes with it.
const char* const s_aTabulationWidgets[] = {
    "m_pTabulationResolutionT", "m_pTabulationResolutionE", "m_pTabulatePMinT", "m_pTabulatePMaxT",
    "m_pTabulatePressureT",     "m_pTabulatePMinE",         "m_pTabulatePMaxE", "m_pTabulateTemperatureT",
    "m_pTabulateTMinE",         "m_pTabulateTMaxE"};

// Gives the position of a name in the component list, matched case-sensitively. An unknown or
// misspelt name gives -1, which is also what the solver reports when there is no inert component,
// so a typing slip here can look like a valid expectation.
qint64 Component(const char* szName)
{
    return GetMulvComponentList().indexOf(QString::fromLatin1(szName));
}

} // namespace

// Qt Test runs init and cleanup around each test and each data row, while this one object lives
// through the whole run. The dock is therefore new each time, but the prompt, the id list and the
// queued answers carry over unless cleanup empties them.
class TestSolverDataDockChemistry : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;
    // Becomes null by itself when the dock is deleted.
    QPointer<CSolverDataDock> m_pDock;
    // Ids rather than pointers, so that cleanup can ask the manager whether a simulation still
    // exists before removing it.
    QVector<qint64> m_qSimulationIds;
    // Answers for list dialogs, used up from the front, one per dialog. Each gets the open dialog
    // and returns its result code.
    QList<std::function<int(CListDialog&)>> m_qListAnswers;

    // A simulation under the multi-component gas model (or another model),
    // shown in the dock with the page open.
    CKovraSimulation* ShowKovra(const std::function<void(CSolver&)>& fnSetUp = {}, qint64 nPhysicalModel = 4)
    {
        // The solver is filled before the simulation reaches the manager or the dock, so the first
        // refresh already sees these values. Direct solver writes record no undo step, which is
        // why tests can expect counts starting from 0.
        auto* pSimulation = new CKovraTestSimulation;
        pSimulation->GetSolver().WriteInt("Numerical.PhysicalModel", nPhysicalModel);
        // Runs after the physical model is written, so a set-up function may also override that.
        if (fnSetUp)
            fnSetUp(pSimulation->GetSolver());
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, s_nChemistryView);
        m_pDock->show();
        m_pDock->findChild<QToolBox*>("m_pToolBox")->setCurrentWidget(
            m_pDock->GetPage(CSolverDataDock::MultipleComponentGasPage));
        // Comes last because it fills the widgets from the simulation. Tests call it again with
        // the same id to force a refresh after writing to the solver directly.
        m_pDock->SetSimulationId(pSimulation->GetId());
        return pSimulation;
    }

    // Finds a child by object name and by type, so a widget of another class counts as missing
    // too. Callers use the result without a null check; the warning names the culprit before the
    // crash.
    template <class T> T* Widget(const QString& sName) const
    {
        T* p = m_pDock->findChild<T*>(sName);
        if (!p)
            qWarning("no widget %s", qPrintable(sName));
        return p;
    }

    CTableWidget* Table() const { return Widget<CTableWidget>("m_pComponentsTable"); }

    // Reads one column from top to bottom. A cell that has no item reads "#none", which keeps it
    // apart from a cell whose text is empty.
    QStringList Column(int nColumn) const
    {
        QStringList q;
        for (int nRow = 0; nRow < Table()->rowCount(); ++nRow)
            q << (Table()->item(nRow, nColumn) ? Table()->item(nRow, nColumn)->text() : QString("#none"));
        return q;
    }

    // Gives -1 when no row has exactly this name in the first column.
    int RowOf(const QString& sName) const { return Column(0).indexOf(sName); }

    // Each select call adds a row to the selection, so the old selection has to be cleared first.
    // A name that is not in the table gives an invalid index and selects nothing, without failing
    // the test.
    void SelectRows(const QStringList& qNames)
    {
        Table()->clearSelection();
        for (const QString& sName : qNames)
            Table()->selectionModel()->select(Table()->model()->index(RowOf(sName), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A failed QVERIFY returns only from this helper: the failure is recorded, but the calling
    // test carries on.
    void ChoosePreset(const QString& sText) { QVERIFY(EnterWidgetValue(Widget<QComboBox>("m_pMCGPresetCB"), sText)); }

    // Asks isHidden rather than isVisible, because isVisible is also false when a parent is not on
    // screen. This way the answer depends on the dock's own hiding of the row.
    bool Shown(const char* szName) const { return !Widget<QWidget>(szName)->isHidden(); }

private slots:
    void initTestCase()
    {
        // From here on, questions, file choices and dialogs raised through the user prompt are
        // answered by m_qPrompt instead of waiting for a person.
        SetUserPrompt(&m_qPrompt);
        // Has to come before the first Component() call, which looks names up in this list.
        LoadMulvComponents();
        // The largest preset used here takes 11 species, and the tests also need H2, which is not
        // one of them, so at least 12 must be loaded.
        QVERIFY(GetMulvComponentList().size() > 11);
        // With no answer queued the dialog counts as cancelled, so an unexpected dialog changes
        // nothing and cannot block the run. The hook captures this object and must be removed
        // before it goes.
        CListDialog::SetRunHook([this](CListDialog& qDialog) {
            return m_qListAnswers.isEmpty() ? int(QDialog::Rejected) : m_qListAnswers.takeFirst()(qDialog);
        });
    }

    // The hook and the prompt both refer to members of this object, so both are detached while it
    // still exists.
    void cleanupTestCase()
    {
        CListDialog::SetRunHook({});
        SetUserPrompt(nullptr);
    }

    void init() { m_pDock = new CSolverDataDock; }

    void cleanup()
    {
        // The dock goes first, while the simulation it shows is still there.
        delete m_pDock;
        for (qint64 nId : m_qSimulationIds)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, s_nChemistryView);
        // Anything left in these lists would answer, or be compared in, the next test.
        m_qSimulationIds.clear();
        m_qListAnswers.clear();
        m_qPrompt.m_qMessages.clear();
        m_qPrompt.m_qFiles.clear();
        m_qPrompt.m_qDialogRunners.clear();
        m_qPrompt.m_bAnswerYes = false;
        // Carries out pending deleteLater calls now, as no event loop is certain to run between
        // two tests; otherwise old objects would live on into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A simulation without chemistry keys: the models' defaults, the
    // five-species preset applied by the first refresh, N2 inert on a grey row.
    void defaults()
    {
        CKovraSimulation* pSimulation = ShowKovra();
        // The order here matches the expected texts below, position by position.
        const QStringList qCombos = {"m_pChemicalKineticsCB",  "m_pThermalRelaxationCB", "m_pThermodynamicalPropertiesCB",
                                     "m_pTransportModelCB",    "m_pViscousModelCB",      "m_pMassDiffusionCB",
                                     "m_pChemicalEquillibriumCB", "m_pNeqModelLimiterCB", "m_pNeqModelSchemeCB",
                                     "m_pMCGPresetCB"};
        QStringList qShown;
        for (const QString& sCombo : qCombos)
            qShown << Widget<QComboBox>(sCombo)->currentText();
        // These are compared letter for letter with the texts in the combo boxes, so their
        // spelling has to follow the dock's.
        QCOMPARE(qShown, (QStringList{"Equillibrium", "Equillibrium", "NASA", "Wilke", "NASA", "Default", "Arrhenius",
                                      "Vanalbada", "LGS", "Dunn Kang 5sp"}));
        QCOMPARE(Column(0), (QStringList{"N2", "O2", "NO", "N", "O"}));
        QCOMPARE(Column(1), (QStringList{"Inert", "22", "1e-05", "1e-05", "1e-05"}));
        QCOMPARE(Table()->item(0, 0)->background().color(), QColor(Qt::lightGray));
        // The inert row holds a word instead of a number and cannot be edited; the O2 row below it
        // can.
        QVERIFY(!(Table()->item(0, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(Table()->item(1, 1)->flags() & Qt::ItemIsEditable);
        QCOMPARE(Widget<QLineEdit>("m_pDominantComponentE")->text(), QString("N2"));
        // The field shows a name, while the solver stores the position in the component list.
        QCOMPARE(pSimulation->GetSolver().GetMulvDominantComponent(), Component("N2"));
        // The scheme and its sub-iterations are never shown; the refresh
        // records no step.
        QVERIFY(!Shown("m_pNeqModelSchemeCB") && !Shown("m_pNeqSubIterE"));
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QVERIFY(m_qPrompt.m_qMessages.isEmpty());
    }

    // The physical model enables the page's rows.
    void physicalModel()
    {
        // Two simulations are shown one after the other in the same dock, so this also covers rows
        // that must be enabled again on a switch.
        ShowKovra({}, 0);
        QVERIFY(!Widget<QComboBox>("m_pMCGPresetCB")->isEnabled());
        QVERIFY(!Table()->isEnabled());
        ShowKovra({}, 4);
        QVERIFY(Widget<QComboBox>("m_pMCGPresetCB")->isEnabled());
        QVERIFY(Table()->isEnabled());
    }

    // Walks through the three kinetics in an order where each choice is a real change: the page
    // starts on "Equillibrium", so "Frozen" comes first.
    void kineticsRows()
    {
        CKovraSimulation* pSimulation = ShowKovra();
        auto* pKinetics = Widget<QComboBox>("m_pChemicalKineticsCB");
        auto* pTabulate = Widget<QCheckBox>("m_pTabulateCB");
        auto TabulationShown = [&] {
            int nShown = 0;
            for (const char* sz : s_aTabulationWidgets)
                nShown += Shown(sz) ? 1 : 0;
            return nShown;
        };
        QVERIFY(EnterWidgetValue(pKinetics, "Frozen"));
        for (const char* sz : {"m_pChemicalEquillibriumCB", "m_pNeqModelLimiterCB", "m_pMCGPresetCB",
                               "m_pDisableChemicalKineticsCB", "m_pReactionsFileE", "m_pFastEQDBPathE", "m_pTabulateCB"})
            QVERIFY2(!Shown(sz), sz);
        QCOMPARE(TabulationShown(), 0);

        QVERIFY(EnterWidgetValue(pKinetics, "Equillibrium"));
        QVERIFY(Shown("m_pFastEQDBPathE") && Shown("m_pTabulateCB") && !Shown("m_pMCGPresetCB"));
        // A click toggles the box, so the expected true below also depends on it having started
        // clear.
        pTabulate->click();
        QCOMPARE(pSimulation->GetSolver().GetMulvCreateFastEQ(), true);
        QCOMPARE(TabulationShown(), 10);
        QVERIFY(EnterWidgetValue(pKinetics, "Non-Equillibrium"));
        // Tabulation was ticked just before, yet none of its rows may show under this kinetics.
        QCOMPARE(TabulationShown(), 0);
        QVERIFY(Shown("m_pMCGPresetCB") && Shown("m_pReactionsFileE"));
        QVERIFY(!Shown("m_pNeqModelSchemeCB") && !Shown("m_pNeqSubIterE"));
        // Four changes, four steps: Frozen, Equillibrium, the tabulation tick and
        // Non-Equillibrium. Showing and hiding rows adds none.
        QCOMPARE(pSimulation->GetUndoCount(), 4);
    }

    void presets()
    {
        // The kinetics stays at its default, under which kineticsRows finds the preset box hidden.
        // That is why this test checks whether widgets are enabled, not whether they show.
        CKovraSimulation* pSimulation = ShowKovra();
        ChoosePreset("Park90 11sp");
        QCOMPARE(pSimulation->GetSolver().GetMulvMCGPreset(), 4);
        QCOMPARE(Column(0), (QStringList{"N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+", "e"}));
        QCOMPARE(Column(1).first(), QString("Inert"));
        QVERIFY(!Widget<QPushButton>("m_pAddComponentB")->isEnabled());
        QVERIFY(!Widget<QPushButton>("m_pRemoveComponentB")->isEnabled());
        QVERIFY(!Widget<QLineEdit>("m_pReactionsFileE")->isEnabled());
        // The delete key does nothing under a fixed-air preset.
        SelectRows({"O2"});
        QTest::keyClick(Table(), Qt::Key_Delete);
        QCOMPARE(Table()->rowCount(), 11);

        // An inert component chosen under a fixed-air preset goes back to the
        // preset's first species at the next refresh.
        TypeInto(Widget<QLineEdit>("m_pDominantComponentE"), "o2");
        // Typed in lower case and still resolved to O2. The choice is stored at first; only the
        // refresh below undoes it.
        QCOMPARE(pSimulation->GetSolver().GetMulvDominantComponent(), Component("O2"));
        m_pDock->SetSimulationId(pSimulation->GetId());
        QCOMPARE(pSimulation->GetSolver().GetMulvDominantComponent(), Component("N2"));

        ChoosePreset("Custom");
        // Going to "Custom" keeps the eleven species as a starting point and only opens them for
        // editing.
        QCOMPARE(Table()->rowCount(), 11);
        QVERIFY(Widget<QPushButton>("m_pAddComponentB")->isEnabled());
        QVERIFY(Widget<QPushButton>("m_pRemoveComponentB")->isEnabled());
        QVERIFY(Widget<QLineEdit>("m_pReactionsFileE")->isEnabled());
    }

    // The accepted range is above 0 up to and including 100. Refused rows expect 12.3456789, the
    // value fractions() stores beforehand, and no undo step.
    void fractions_data()
    {
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<int>("nSteps");
        QTest::newRow("100") << "100" << "100" << 1;
        QTest::newRow("0.5") << "0.5" << "0.5" << 1;
        QTest::newRow("above 100") << "150" << "12.3456789" << 0;
        QTest::newRow("zero") << "0" << "12.3456789" << 0;
        QTest::newRow("negative") << "-3" << "12.3456789" << 0;
        QTest::newRow("letters") << "abc" << "12.3456789" << 0;
        QTest::newRow("empty") << "" << "12.3456789" << 0;
    }

    // A refused fraction puts the stored one back with all its digits and
    // stores nothing.
    void fractions()
    {
        QFETCH(QString, sTyped);
        QFETCH(QString, sStored);
        QFETCH(int, nSteps);
        CKovraSimulation* pSimulation =
            ShowKovra([](CSolver& qSolver) { qSolver.SetMulvComponentFraction(Component("NO"), 12.3456789); });
        // The row is looked up by name, so the test does not depend on where the preset places NO.
        const int nRow = RowOf("NO");
        QCOMPARE(Table()->item(nRow, 1)->text(), QString("12.3456789"));
        // Setting the item's text changes the table just as a finished cell edit would, so the
        // dock's check runs within this call. The item is fetched anew afterwards instead of being
        // kept.
        Table()->item(nRow, 1)->setText(sTyped);
        QCOMPARE(Table()->item(nRow, 1)->text(), sStored);
        // Ten significant digits are enough for the nine of 12.3456789; the default of six would
        // give 12.3457 and hide a loss of digits.
        QCOMPARE(QString::number(pSimulation->GetSolver().GetMulvComponentFraction(Component("NO")), 'g', 10), sStored);
        QCOMPARE(pSimulation->GetUndoCount(), nSteps);
    }

    void resetFractions()
    {
        CKovraSimulation* pSimulation = ShowKovra();
        CSolver& qSolver = pSimulation->GetSolver();
        qSolver.SetMulvComponentFraction(Component("O2"), 30);
        qSolver.SetMulvComponentFraction(Component("H2"), 4); // inactive
        // The values were written behind the dock's back, so it has to read them again.
        m_pDock->SetSimulationId(pSimulation->GetId());
        auto* pReset = Widget<QPushButton>("m_pSetDefaultFractionB");
        // The first click is answered with no, since cleanup leaves m_bAnswerYes false: the
        // question is asked, but H2 keeps its 4 and no step is recorded.
        pReset->click();
        QCOMPARE(m_qPrompt.m_qMessages,
                 QStringList{"Q:Reset Fractions:Would you like to reset the components' fraction?"});
        QCOMPARE(qSolver.GetMulvComponentFraction(Component("H2")), 4.0);
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        m_qPrompt.m_bAnswerYes = true;
        pReset->click();
        // The reset reaches inactive components as well: H2 goes from 4 to 1e-5 although it has no
        // row, and O2 from 30 to 22, all in one step.
        QCOMPARE(qSolver.GetMulvComponentFraction(Component("H2")), 1e-5);
        QCOMPARE(Table()->item(RowOf("O2"), 1)->text(), QString("22"));
        QCOMPARE(pSimulation->GetUndoCount(), 1);
    }

    // The inert entry, removing (also the inert component and the last one)
    // and adding components under the open presets.
    void inertRemoveAdd()
    {
        CKovraSimulation* pSimulation = ShowKovra();
        CSolver& qSolver = pSimulation->GetSolver();
        ChoosePreset("Custom");
        // Counted after the preset change, so that only the edits below are measured.
        const int nSteps = pSimulation->GetUndoCount();
        auto* pInert = Widget<QLineEdit>("m_pDominantComponentE");
        TypeInto(pInert, "h2"); // not active
        QCOMPARE(qSolver.GetMulvDominantComponent(), Component("N2"));
        TypeInto(pInert, "o2");
        QCOMPARE(qSolver.GetMulvDominantComponent(), Component("O2"));
        QCOMPARE(Table()->item(RowOf("O2"), 1)->text(), QString("Inert"));
        // Two names were typed but only O2 was active, so only one step was added.
        QCOMPARE(pSimulation->GetUndoCount(), nSteps + 1);

        // Removing the inert component (a selected fraction cell is enough)
        // hands it to the first remaining one.
        Table()->clearSelection();
        Table()->item(RowOf("O2"), 1)->setSelected(true);
        Widget<QPushButton>("m_pRemoveComponentB")->click();
        QCOMPARE(Column(0), (QStringList{"N2", "NO", "N", "O"}));
        QCOMPARE(pInert->text(), QString("N2"));
        QCOMPARE(qSolver.GetMulvDominantComponent(), Component("N2"));

        SelectRows({"N2", "NO", "N", "O"});
        QTest::keyClick(Table(), Qt::Key_Delete);
        QCOMPARE(Table()->rowCount(), 0);
        QCOMPARE(pInert->text(), QString());
        // With no component left there is no inert one; the solver reports this as -1 and the
        // field is empty.
        QCOMPARE(qSolver.GetMulvDominantComponent(), qint64(-1));

        // The add dialog lists the inactive components; three chosen rows
        // are one step.
        QStringList qOffered;
        // The answer runs inside the button click below, so capturing the local qOffered by
        // reference is fine as long as that click happens in this test.
        m_qListAnswers << [&](CListDialog& qDialog) {
            QTableWidget* pTable = qDialog.GetTable();
            for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
                qOffered << pTable->item(nRow, 0)->text();
            // The dialog takes row numbers, not names, so the names are looked up in the rows just
            // read. An absent name would put -1 in the list.
            qDialog.m_qSelectedRowList = {qint64(qOffered.indexOf("H2")), qint64(qOffered.indexOf("O2")),
                                          qint64(qOffered.indexOf("N2"))};
            return int(QDialog::Accepted);
        };
        const int nBefore = pSimulation->GetUndoCount();
        Widget<QPushButton>("m_pAddComponentB")->click();
        // The table was emptied above, so nothing is active and the whole component list is on
        // offer, in its own order.
        QCOMPARE(qOffered, GetMulvComponentList());
        QCOMPARE(Column(0), (QStringList{"H2", "O2", "N2"}));
        // There was no inert component before, so the first one added takes that role.
        QCOMPARE(Column(1).first(), QString("Inert"));
        QCOMPARE(pSimulation->GetUndoCount(), nBefore + 1);

        // Cancelled: nothing.
        Widget<QPushButton>("m_pAddComponentB")->click();
        // The only queued answer was used up, so the run hook rejects this second dialog.
        QCOMPARE(Table()->rowCount(), 3);
        QCOMPARE(pSimulation->GetUndoCount(), nBefore + 1);
    }

    void reactionsFile()
    {
        CKovraSimulation* pSimulation = ShowKovra();
        CSolver& qSolver = pSimulation->GetSolver();
        // The reactions file field is disabled under a fixed-air preset, so the preset has to be
        // opened first.
        ChoosePreset("Custom");
        QVERIFY(EnterWidgetValue(Widget<QComboBox>("m_pChemicalKineticsCB"), "Non-Equillibrium"));
        // H2 does not occur in the file written below. If the species were only appended it would
        // stay active, so its absence later proves the replacement.
        qSolver.SetMulvComponentActive(Component("H2"), true);
        QTemporaryDir qDir;
        const QString sFile = qDir.filePath("air.reactions");
        QFile qFile(sFile);
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        // Five species result from this text: N2, O, NO and N from the first reaction, and O2 from
        // the second. The comment line and the numbers after the bar add none, and "2O" counts as
        // O, not as a species of its own.
        qFile.write("# reactions of air\nN2 + O = NO + N | 1.0 2.0\nO2 + N = 2O + N | 3.0\n");
        // Closing writes the buffered text to disk before the dock reads the file.
        qFile.close();

        QString sAsked;
        QStringList qChoices;
        m_qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            sAsked = qDialog.findChild<QLabel*>("m_pTitle")->text();
            // A star marks the preselected choice, so one comparison checks the texts, their order
            // and the default.
            for (QRadioButton* pButton : qDialog.findChildren<QRadioButton*>())
                qChoices << pButton->text() + (pButton->isChecked() ? "*" : "");
            // Index 1 is "Replace species", as the comparison of qChoices below confirms.
            qDialog.findChildren<QRadioButton*>().at(1)->setChecked(true);
            qDialog.findChild<QPushButton*>("m_pOKB")->click();
            return qDialog.result();
        };
        m_qPrompt.m_qFiles << sFile;
        const int nSteps = pSimulation->GetUndoCount();
        Widget<QPushButton>("m_pReactionsFileB")->click();
        QCOMPARE(sAsked, QString("The selected reaction file contains 5 species. What would you like to do?"));
        QCOMPARE(qChoices, (QStringList{"Append species*", "Replace species", "Ignore"}));
        QCOMPARE(qSolver.ReadText("Mulv.ReactionFile"), sFile);
        // "Replace species" switched H2 off.
        QCOMPARE(QSet<QString>::fromList(Column(0)), (QSet<QString>{"N2", "O", "NO", "N", "O2"}));
        // The single click counts two steps, covering the stored path and the changed species.
        QCOMPARE(pSimulation->GetUndoCount(), nSteps + 2);

        // The same file again: neither read nor offered.
        m_qPrompt.m_qFiles << sFile;
        Widget<QPushButton>("m_pReactionsFileB")->click();
        QCOMPARE(pSimulation->GetUndoCount(), nSteps + 2);
        QVERIFY(m_qPrompt.m_qDialogRunners.isEmpty());
    }

    // Each row gives the field, its solver key, the typed text, the value then read from the
    // solver and the text after a refresh. The last two can differ: an empty maximum temperature
    // reads 10000 and a Schmidt number of -1 reads 999999, and both leave the field empty, whereas
    // 0 is kept and shown.
    void numbersAndPaths_data()
    {
        QTest::addColumn<QString>("sEdit");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<QString>("sShown");
        QTest::newRow("empty temperature max") << "m_pTabulateTMaxE" << "Mulv.TabulationTemperatureMax" << "" << "10000"
                                               << "";
        QTest::newRow("temperature max") << "m_pTabulateTMaxE" << "Mulv.TabulationTemperatureMax" << "20000"
                                         << "20000" << "20000";
        QTest::newRow("schmidt negative") << "m_pTurbSchmidtE" << "Mulv.TurbSchmidtValue" << "-1" << "999999" << "";
        QTest::newRow("schmidt zero") << "m_pTurbSchmidtE" << "Mulv.TurbSchmidtValue" << "0" << "0" << "0";
        QTest::newRow("schmidt exponent") << "m_pTurbSchmidtE" << "Mulv.TurbSchmidtValue" << "1e3" << "1000" << "1000";
        // A whole-number field: the point is not taken, so the field shows
        // what is stored and written.
        QTest::newRow("resolution fraction") << "m_pTabulationResolutionE" << "Mulv.TabulationResolution" << "12.5"
                                             << "125" << "125";
        QTest::newRow("resolution") << "m_pTabulationResolutionE" << "Mulv.TabulationResolution" << "800" << "800"
                                    << "800";
        QTest::newRow("cantera file") << "m_pCanteraDBFileE" << "Mulv.CanteraDBFile" << "/data/air.yaml"
                                      << "/data/air.yaml" << "/data/air.yaml";
    }

    void numbersAndPaths()
    {
        QFETCH(QString, sEdit);
        QFETCH(QString, sKey);
        QFETCH(QString, sTyped);
        QFETCH(QString, sStored);
        QFETCH(QString, sShown);
        CKovraSimulation* pSimulation = ShowKovra();
        auto* pEdit = Widget<QLineEdit>(sEdit);
        // Some of these fields can be hidden, as the tabulation ones are under some kinetics.
        // Showing the field by hand keeps the typing independent of that.
        pEdit->setVisible(true);
        TypeInto(pEdit, sTyped);
        // Double keys are compared as numbers printed with up to 12 digits, so "1e3" is expected
        // as 1000; other keys are compared by their stored text.
        if (CSolver::GetScalarKeyType(sKey) == CSolver::DoubleKey)
            QCOMPARE(QString::number(pSimulation->GetSolver().ReadDouble(sKey), 'g', 12), sStored);
        else
            QCOMPARE(StoredText(pSimulation->GetSolver(), sKey), sStored);
        // The refresh replaces the typed text with what the solver holds, so the next line checks
        // the way back: "1e3" has become "1000".
        m_pDock->SetSimulationId(pSimulation->GetId());
        QCOMPARE(pEdit->text(), sShown);
    }

    // Paths go onto solver input lines: a line break, or a reactions path of
    // 250 characters, is not stored.
    void refusedPaths()
    {
        CKovraSimulation* pSimulation = ShowKovra();
        ChoosePreset("Custom");
        QVERIFY(EnterWidgetValue(Widget<QComboBox>("m_pChemicalKineticsCB"), "Non-Equillibrium"));
        const int nSteps = pSimulation->GetUndoCount();
        auto* pCantera = Widget<QLineEdit>("m_pCanteraDBFileE");
        // QChar 0x2028 is the Unicode line separator, a line break that a search for "\n" alone
        // would miss. setText does not emit editingFinished, so the signal is sent by hand.
        pCantera->setText(QString("/data/a") + QChar(0x2028) + "b");
        emit pCantera->editingFinished();
        // No editingFinished follows for this field, so these two lines exercise what it does on a
        // text change alone. The second text replaces the first, but had the first been stored,
        // the step count at the end would show it.
        Widget<QLineEdit>("m_pReactionsFileE")->setText(QString(250, 'r'));
        Widget<QLineEdit>("m_pReactionsFileE")->setText("/data/r\nx");
        QCOMPARE(pSimulation->GetSolver().ReadText("Mulv.CanteraDBFile"), QString());
        QCOMPARE(pSimulation->GetSolver().ReadText("Mulv.ReactionFile"), QString());
        QCOMPARE(pSimulation->GetUndoCount(), nSteps);
    }

    // A stored active index past the component list shows its number.
    void unknownComponent()
    {
        // The key carries the component's index as its middle part, here 9999. It is written
        // before the dock first shows the simulation, so the very first refresh has to cope with
        // an index that has no name.
        ShowKovra([](CSolver& qSolver) {
            qSolver.WriteInt("Mulv.MCGPreset", 0);
            qSolver.SetBool("Mulv.Active.9999.data", true, false);
        });
        QVERIFY(Column(0).contains("9999"));
    }
};

// Supplies main() with the application object the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSolverDataDockChemistry)
#include "tst_solverdatadockchemistry.moc"
