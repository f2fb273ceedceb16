// The solver dock's Numerical Scheme, Turbulence Model and Multiple Phase
// Gas pages over real Kovra simulations: the scheme combo that follows the
// method, the turbulence and hybrid models with their undo step, the
// numbers each edit accepts, the physical model's reach into other pages,
// refreshes that store nothing (or the one correction the tables force),
// the advanced rows, the deepest multigrid level of the zones, and the
// multiple-phase form that stores nothing.
#include "core/item.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/scriptedprompt.h"
#include "support/solverdocktesting.h"
#include "support/testmodule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBox>
#include <QtTest>

namespace {

// The same viewer id is used to add and to remove a simulation, so cleanup() takes out exactly
// what AddKovra() registered.
constexpr qint64 s_nSchemeView = 41;

// Returns the item texts in display order, and an empty list for an empty combo. Comparing whole
// lists therefore checks the order and the absence of extra items as well as the texts.
QStringList ComboItems(const QComboBox* pCombo)
{
    QStringList q;
    for (int i = 0; i < pCombo->count(); ++i)
        q << pCombo->itemText(i);
    return q;
}

} // namespace

// Qt Test runs the private slots in order, with init() before and cleanup() after each test
// function and each data row. State therefore does not pass from one test to the next, apart from
// the module list filled in initTestCase().
class TestSolverDataDockScheme : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;
    // A QPointer turns null when the dock is destroyed, so the delete in cleanup() cannot act on a
    // dangling pointer and the member is null until the next init().
    QPointer<CSolverDataDock> m_pDock;
    // Ids are kept rather than pointers, because cleanup() has to ask the manager whether a
    // simulation still exists before it removes it.
    QVector<qint64> m_qSimulationIds;

    // Registers a new simulation with the manager and notes its id for cleanup(). The dock is not
    // told, so a test can add a second simulation and switch to it later.
    CKovraTestSimulation* AddKovra()
    {
        auto* pSimulation = new CKovraTestSimulation;
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, s_nSchemeView);
        return pSimulation;
    }

    // A new simulation with the given settings, shown by the dock.
    CKovraTestSimulation* ShowKovra(const std::function<void(CSolver&)>& fnSettings = {})
    {
        // The settings go straight into the solver before the dock sees the simulation, so the
        // first refresh finds them complete. Such direct writes add no undo step, which lets tests
        // count steps from 0 and attribute each one to the dock.
        CKovraTestSimulation* pSimulation = AddKovra();
        if (fnSettings)
            fnSettings(pSimulation->GetSolver());
        m_pDock->show();
        m_pDock->SetSimulationId(pSimulation->GetId());
        return pSimulation;
    }

    // Looks through the dock's whole widget tree by object name and type, so these tests depend on
    // the names in the form. A missing name returns null, and most callers dereference the result
    // at once; the warning then says which name was wrong.
    template <class T = QWidget> T* Widget(const QString& sName) const
    {
        T* p = m_pDock->findChild<T*>(sName);
        if (!p)
            qWarning("no widget %s", qPrintable(sName));
        return p;
    }

    // A name that belongs to another widget class gives null here too, as the type is part of the
    // search.
    QComboBox* Combo(const char* szName) const { return Widget<QComboBox>(szName); }

    // Selects by text, so a test does not depend on item positions. QVERIFY2 returns only from
    // this helper: a missing text is recorded as a failure, but the calling test carries on.
    // Choosing the item already shown emits no currentIndexChanged, so no handler runs and no undo
    // step appears.
    void Choose(const char* szCombo, const QString& sText) const
    {
        QComboBox* pCombo = Combo(szCombo);
        const int nIndex = pCombo->findText(sText);
        QVERIFY2(nIndex >= 0, qPrintable(sText));
        pCombo->setCurrentIndex(nIndex);
    }

    // isEnabled() is also false when an ancestor is disabled, so a row on a disabled page counts
    // as disabled whatever its own rule says.
    bool Enabled(const char* szName) const { return Widget(szName)->isEnabled(); }

private slots:
    // Runs once, before the first init(), so the module is listed by the time any dock or
    // simulation is created.
    void initTestCase() { CModuleInterface::GetModuleList() << new CTestModule(0, "Kovra", true, false); }

    // A fresh dock for each test matters because the dock can hold form values of its own, as
    // multiplePhaseGasForm() shows.
    void init() { m_pDock = new CSolverDataDock; }

    // Runs after failed tests as well, so a test that stops early still leaves no simulation
    // behind for the next one.
    void cleanup()
    {
        // The dock goes first, so it no longer exists while the simulations it may be showing are
        // removed.
        delete m_pDock;
        // A simulation may already be gone by now, so each id is looked up before it is removed.
        for (qint64 nId : m_qSimulationIds)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, s_nSchemeView);
        // Without this the next cleanup() would go through the ids of earlier tests again.
        m_qSimulationIds.clear();
    }

    // The first group of checks looks at the dock before it has a simulation: the fixed lists are
    // already filled and the spin boxes show their special texts.
    void combosAfterConstruction()
    {
        QCOMPARE(ComboItems(Combo("m_pSpatialOrderCB")), QStringList({"1st", "Upwind 2", "Upwind 3 Biased", "MP4", "MP5", "WENO5"}));
        QCOMPARE(ComboItems(Combo("m_pTemporalOrderCB")), QStringList({"1st", "2nd", "Blend"}));
        QCOMPARE(ComboItems(Combo("m_pHybridBlendFunctionCB")).size(), 6);
        QCOMPARE(ComboItems(Combo("m_pSGSLengthCB")), QStringList({"SLA", "LSQ", "Omega", "Max", "Volume"}));
        QCOMPARE(ComboItems(Combo("m_pFkMethodCB")), QStringList({"Const", "G & H", "F & Y"}));
        // This list depends on the turbulence model, so it stays empty until a simulation is
        // shown.
        QCOMPARE(Combo("m_pHybridModelCB")->count(), 0);
        QCOMPARE(Widget<QDoubleSpinBox>("m_pTurbIntensityE")->text(), QString("Default"));
        QCOMPARE(Widget<QSpinBox>("m_pMultigridLevelE")->text(), QString("Disabled"));
        QVERIFY(!Widget("m_pPhysicalModelCB")->isHidden());
        // A new simulation shows the temporal order "2nd", the default.
        ShowKovra();
        // These texts stand for keys that were not stored: the dock shows the defaults "2nd",
        // "LGS" and "1" for a simulation without settings.
        QCOMPARE(Combo("m_pTemporalOrderCB")->currentText(), QString("2nd"));
        QCOMPARE(Combo("m_pNumericalSchemeCB")->currentText(), QString("LGS"));
        QCOMPARE(Widget<QLineEdit>("m_pDeltaQMassE")->text(), QString("1"));
    }

    // The scheme combo follows the method: refilled, the stored scheme
    // selected and not written; sub-iterations only with DDADII.
    void methodAndScheme()
    {
        // Each method keeps its scheme under a key of its own. The stored number is not the row in
        // the combo: explicit 3 shows as "RK3.TVD", which is row 2, while implicit 4 shows as
        // "DDADII" in row 4.
        CKovraTestSimulation* pSimulation = ShowKovra([](CSolver& q) {
            q.WriteInt("Numerical.ExplicitNumericalScheme", 3);
            q.WriteInt("Numerical.ImplicitNumericalScheme", 4);
        });
        const CSolver& qSolver = pSimulation->GetSolver();
        // No method is stored, so the implicit default applies, and its scheme 4 is "DDADII",
        // which opens the sub-iteration row.
        QVERIFY(Enabled("m_pSubIterE"));
        Choose("m_pMethodCB", "Explicit");
        QCOMPARE(ComboItems(Combo("m_pNumericalSchemeCB")), QStringList({"EXP", "RK3", "RK3.TVD", "RK4"}));
        QCOMPARE(Combo("m_pNumericalSchemeCB")->currentText(), QString("RK3.TVD"));
        QCOMPARE(StoredText(qSolver, "Numerical.Method"), QString("0"));
        QCOMPARE(StoredText(qSolver, "Numerical.ExplicitNumericalScheme"), QString("3"));
        // One step for the method alone. If the refill of the scheme combo ran the scheme's own
        // handler, a second step or a changed scheme key would show up here.
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        // The explicit method closes the sub-iteration row and the over-relaxation rows together.
        for (const char* szRow : {"m_pSubIterE", "m_pSORT", "m_pSORMFE", "m_pSORTurbE", "m_pSORNEQE"})
            QVERIFY2(!Enabled(szRow), szRow);

        // The implicit scheme comes back from its own key, which the time spent on the explicit
        // method left alone.
        Choose("m_pMethodCB", "Implicit");
        QCOMPARE(Combo("m_pNumericalSchemeCB")->currentIndex(), 4);
        QCOMPARE(Combo("m_pNumericalSchemeCB")->currentText(), QString("DDADII"));
        QVERIFY(Enabled("m_pSubIterE"));
        QVERIFY(Enabled("m_pSORMFE"));
        QCOMPARE(pSimulation->GetUndoCount(), 2);
        // "LGS" is the first implicit scheme, the default: the key goes.
        Choose("m_pNumericalSchemeCB", "LGS");
        QCOMPARE(StoredText(qSolver, "Numerical.ImplicitNumericalScheme"), QString("absent"));
        QVERIFY(!Enabled("m_pSubIterE"));
        QCOMPARE(pSimulation->GetUndoCount(), 3);

        // Without a stored explicit scheme "EXP" shows, and nothing is written.
        Choose("m_pNumericalSchemeCB", "DDADII");
        // Written behind the dock's back while the implicit schemes are shown, so the dock only
        // meets it when the method changes. The 0 replaces the 3 from the setup, and the key is
        // expected to be absent at the end.
        pSimulation->GetSolver().WriteInt("Numerical.ExplicitNumericalScheme", 0);
        Choose("m_pMethodCB", "Explicit");
        QCOMPARE(Combo("m_pNumericalSchemeCB")->currentText(), QString("EXP"));
        QCOMPARE(StoredText(qSolver, "Numerical.ExplicitNumericalScheme"), QString("absent"));
    }

    // Changing the model forces the hybrid model it does not offer back to
    // "None", both in one undo step.
    void turbulenceModelAndHybrid()
    {
        // Model 2 is "SST" and hybrid model 2 is "DDES". The hybrid number is not the row either:
        // "DDES" is row 1 of the list that "SST" offers.
        CKovraTestSimulation* pSimulation = ShowKovra([](CSolver& q) {
            q.WriteInt("Turb.TurbModel", 2);
            q.WriteInt("Turb.HybridModel", 2);
        });
        const CSolver& qSolver = pSimulation->GetSolver();
        // "SST" offers "DDES", so showing this pair needs no correction and no undo step.
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QCOMPARE(ComboItems(Combo("m_pHybridModelCB")), QStringList({"None", "DDES", "IDDES", "PANS"}));
        QCOMPARE(Combo("m_pHybridModelCB")->currentText(), QString("DDES"));
        QVERIFY(Enabled("m_pSGSLengthCB"));
        QVERIFY(!Enabled("m_pCompressCorrectionCB"));

        // "TNT" is the default model and "None" the default hybrid model, so both keys disappear
        // instead of being set to another number.
        Choose("m_pTurbModelCB", "TNT");
        QCOMPARE(StoredText(qSolver, "Turb.TurbModel"), QString("absent"));
        QCOMPARE(StoredText(qSolver, "Turb.HybridModel"), QString("absent"));
        QCOMPARE(ComboItems(Combo("m_pHybridModelCB")), QStringList({"None", "XLES"}));
        QVERIFY(!Enabled("m_pSGSLengthCB"));
        QVERIFY(Enabled("m_pCompressCorrectionCB"));
        // Two keys changed in a single step; with two steps, one undo would leave "SST" without
        // its hybrid model.
        QCOMPARE(pSimulation->GetUndoCount(), 1);

        // The test undoes on the simulation itself and then refreshes by hand, so that the combos
        // are filled again from the restored keys.
        QVERIFY(pSimulation->Undo());
        m_pDock->SlotRefreshAll();
        QCOMPARE(Combo("m_pTurbModelCB")->currentText(), QString("SST"));
        QCOMPARE(Combo("m_pHybridModelCB")->currentText(), QString("DDES"));
        QCOMPARE(StoredText(qSolver, "Turb.HybridModel"), QString("2"));

        // PANS brings the f_K rows; the value row only with "Const".
        Choose("m_pHybridModelCB", "PANS");
        // The method row opens with "PANS", but the value row stays closed because the default f_K
        // method is not "Const".
        QVERIFY(Enabled("m_pFkMethodCB"));
        QVERIFY(!Enabled("m_pFkValueE"));
        Choose("m_pFkMethodCB", "Const");
        QVERIFY(Enabled("m_pFkValueE"));
        // A shield with its wall distance checked enables the distance.
        Choose("m_pGISShieldCB", "All");
        QVERIFY(Enabled("m_pGISWallDistanceCB"));
        // The shield opens only the check box; the distance needs the box checked as well.
        QVERIFY(!Enabled("m_pGISWallDistanceE"));
        Widget<QCheckBox>("m_pGISWallDistanceCB")->click();
        QVERIFY(Enabled("m_pGISWallDistanceE"));
        // The hybrid model ranks above the shield: with "None" the distance closes although the
        // shield is still "All" and its box still checked.
        Choose("m_pHybridModelCB", "None");
        QVERIFY(!Enabled("m_pGISWallDistanceE"));
        QVERIFY(!Enabled("m_pFkMethodCB"));
        // Leaving "Turbulent" disables every rule-controlled row, values kept.
        Choose("m_pEquationSetCB", "Laminar");
        for (const char* szRow : {"m_pTurbModelCB", "m_pHybridModelCB", "m_pTurbOrderCB", "m_pTurbSchemeCB",
                                  "m_pTurbIntensityE", "m_pTurbViscousityE", "m_pCompressCorrectionCB", "m_pGISShieldCB"})
            QVERIFY2(!Enabled(szRow), szRow);
        // This combo stays enabled after the edit, whereas a refresh of stored laminar settings
        // leaves it disabled, as refreshOfSettledValuesWritesNothing() checks. The state depends
        // on which handler runs last, so a change in handler order shows up in one of the two
        // tests.
        QVERIFY(Enabled("m_pTurbLHSCB"));
        QVERIFY(!Enabled("m_pTurbGradientEstimationT"));
        QVERIFY(Enabled("m_pTurbConvectionJacobianCB"));
        QCOMPARE(Combo("m_pTurbModelCB")->currentText(), QString("SST"));
    }

    // The model handler run for what is stored writes nothing but still
    // refills the hybrid combo.
    void modelHandlerForTheStoredModel()
    {
        // No turbulence model is stored, so "TNT" applies, and its hybrid model 1 is "XLES".
        CKovraTestSimulation* pSimulation = ShowKovra([](CSolver& q) { q.WriteInt("Turb.HybridModel", 1); });
        const QByteArray qBefore = pSimulation->Serialize();
        QComboBox* pHybrid = Combo("m_pHybridModelCB");
        QCOMPARE(pHybrid->currentText(), QString("XLES"));
        {
            // The extra item marks the list as old. Signals are blocked so that the dock's
            // handlers cannot react to the change before the handler under test is called.
            const QSignalBlocker qBlock(pHybrid);
            pHybrid->addItem("stale");
        }
        // Index 0 is "TNT", the model already in force. A handler that returned early for an
        // unchanged value would leave "stale" in the list. The slot is called by name, so renaming
        // it makes invokeMethod() return false and the test fail.
        QVERIFY(QMetaObject::invokeMethod(m_pDock, "on_m_pTurbModelCB_currentIndexChanged", Q_ARG(int, 0)));
        QCOMPARE(ComboItems(pHybrid), QStringList({"None", "XLES"}));
        QCOMPARE(pHybrid->currentText(), QString("XLES"));
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        // The bytes are compared besides the undo count, which would catch a write that made no
        // undo step.
        QCOMPARE(pSimulation->Serialize(), qBefore);
    }

    // The two delta rows are hidden rather than disabled, and each follows its own combo: the flux
    // for one, the Jacobian for the other.
    void deltaRowsAndSigma()
    {
        ShowKovra([](CSolver& q) { q.WriteDouble("Numerical.HybridSigma0", 1.234567891); });
        // isHidden() reads the widget's own flag, so the answer does not depend on which page of
        // the dock is open; isVisible() would be false on a page that is not showing.
        QVERIFY(Widget("m_pFluxDeltaE")->isHidden());
        Choose("m_pConvectionFluxCB", "MAPS");
        QVERIFY(!Widget("m_pFluxDeltaE")->isHidden());
        QVERIFY(!Widget("m_pFluxDeltaT")->isHidden());
        Choose("m_pConvectionFluxCB", "SLAU");
        QVERIFY(Widget("m_pFluxDeltaE")->isHidden());
        QVERIFY(Widget("m_pJacobianDeltaE")->isHidden());
        Choose("m_pConvectionJacobianCB", "MAPS");
        QVERIFY(!Widget("m_pJacobianDeltaE")->isHidden());
        // All ten significant digits appear, so the edit does not fall back on the usual six,
        // which would show 1.23457.
        QCOMPARE(Widget<QLineEdit>("m_pHybridSigma0E")->text(), QString("1.234567891"));
    }

    // Each row types one text into one edit and gives the stored text and the number of undo steps
    // to expect. "absent" means the key is not in the solver, which differs from a stored "0".
    void numbers_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sBefore"); // a number stored first, or empty
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<int>("nUndoSteps");
        // The lambda takes plain C strings, which Qt Test turns into QString for the columns
        // declared above. The order of its arguments has to match the order of the columns.
        auto fRow = [](const char* szName, const char* szWidget, const char* szKey, const char* szBefore,
                       const char* szTyped, const char* szStored, int nSteps) {
            QTest::newRow(szName) << szWidget << szKey << szBefore << szTyped << szStored << nSteps;
        };
        // The over-relaxation range includes both ends: 2 and 0 are stored, while 2.5 and -1 are
        // refused. A refused text leaves the earlier 1 in place and makes no undo step.
        fRow("over-relaxation 2", "m_pSORMFE", "Numerical.MFSOR", "", "2", "2", 1);
        fRow("over-relaxation 0", "m_pSORTurbE", "Numerical.TurbSOR", "", "0", "0", 1);
        fRow("over-relaxation 2.5 refused", "m_pSORMFE", "Numerical.MFSOR", "1", "2.5", "1", 0);
        fRow("over-relaxation -1 refused", "m_pSORTurbE", "Numerical.TurbSOR", "1", "-1", "1", 0);
        fRow("NEQ over-relaxation", "m_pSORNEQE", "Numerical.NEQSOR", "", "1.25", "1.25", 1);
        fRow("over-relaxation emptied", "m_pSORMFE", "Numerical.MFSOR", "1", "", "absent", 1);
        // This number lies far outside the range from 0 to 2 and still clears the key instead of
        // being refused, so it has to be recognised before the range is checked.
        fRow("over-relaxation 999999 clears", "m_pSORMFE", "Numerical.MFSOR", "1", "999999", "absent", 1);
        // Nothing was stored before, so a refusal shows as a key that stays absent, with no step.
        fRow("flux delta negative refused", "m_pFluxDeltaE", "Numerical.ConvectionFluxDelta", "", "-0.5", "absent", 0);
        fRow("flux delta 999999 clears", "m_pFluxDeltaE", "Numerical.ConvectionFluxDelta", "3", "999999", "absent", 1);
        // Zero is an accepted value of its own and is stored, unlike an empty text, which removes
        // the key.
        fRow("jacobian delta 0", "m_pJacobianDeltaE", "Numerical.ConvectionJacobianDelta", "", "0", "0", 1);
        fRow("jacobian delta negative refused", "m_pJacobianDeltaE", "Numerical.ConvectionJacobianDelta", "", "-1",
             "absent", 0);
        fRow("jacobian delta letters refused", "m_pJacobianDeltaE", "Numerical.ConvectionJacobianDelta", "", "abc",
             "absent", 0);
        fRow("jacobian delta emptied", "m_pJacobianDeltaE", "Numerical.ConvectionJacobianDelta", "3", "", "absent", 1);
        fRow("jacobian delta 999999 clears", "m_pJacobianDeltaE", "Numerical.ConvectionJacobianDelta", "3", "999999",
             "absent", 1);
        // The key goes instead of a 1 being written; the dock shows 1 for an absent key, as
        // defaultsShownAndSpinBoxes() checks.
        fRow("delta Q emptied is 1", "m_pDeltaQMassE", "Numerical.DeltaQMass", "0.5", "", "absent", 1);
        fRow("delta Q 0", "m_pDeltaQPhiE", "Numerical.DeltaQPhi", "", "0", "0", 1);
        fRow("delta Q negative refused", "m_pDeltaQTurbE", "Numerical.DeltaQTurb", "", "-2", "absent", 0);
        fRow("epsilon emptied", "m_pSpatialOrderEpsilonE", "Numerical.SpatialOrderEpsilon", "0.3", "", "absent", 1);
        fRow("limiter parameter", "m_pLimiterParameterE", "Numerical.LimiterParameter", "", "5", "5", 1);
        // Finishing an edit with the stored number must not add a step, or each pass through the
        // field would lengthen the undo history.
        fRow("sigma0 unchanged stores nothing", "m_pHybridSigma0E", "Numerical.HybridSigma0", "0.25", "0.25", "0.25", 0);
        fRow("angle", "m_pAxisymmetricAngleE", "Numerical.AxisymmetricAngleDeg", "", "2.5", "2.5", 1);
        fRow("angle nan refused", "m_pAxisymmetricAngleE", "Numerical.AxisymmetricAngleDeg", "", "nan", "absent", 0);
        fRow("f_K value", "m_pFkValueE", "Turb.FkValue", "", "0.4", "0.4", 1);
        fRow("f_K value unchanged", "m_pFkValueE", "Turb.FkValue", "0.4", "0.4", "0.4", 0);
        fRow("wall distance emptied", "m_pGISWallDistanceE", "Turb.GISWallDistanceValue", "0.1", "", "absent", 1);
    }

    // Runs once per row of numbers_data(), each time with a new dock and a new simulation.
    void numbers()
    {
        QFETCH(QString, sWidget);
        QFETCH(QString, sKey);
        QFETCH(QString, sBefore);
        QFETCH(QString, sTyped);
        QFETCH(QString, sStored);
        QFETCH(int, nUndoSteps);
        // Settings under which every edit of the table is enabled: MCG, an
        // order with epsilon, a blend function, the axisymmetric mode, and
        // SST with PANS, f_K "Const" and a shield with its wall distance.
        CKovraTestSimulation* pSimulation = ShowKovra([&](CSolver& q) {
            q.WriteInt("Numerical.PhysicalModel", 4);
            q.WriteInt("Numerical.SpatialOrder", 5);
            q.WriteInt("Numerical.HybridBlendFunction", 1);
            q.WriteBool("Numerical.AxisymmetricMode", true);
            q.WriteInt("Turb.TurbModel", 2);
            q.WriteInt("Turb.HybridModel", 4);
            q.WriteInt("Turb.FkMethod", 0);
            q.WriteInt("Turb.GISShield", 1);
            q.WriteBool("Turb.GISWallDistanceShield", true);
            // An empty text would convert to 0 and be stored as a real value, so the write is
            // skipped to leave the key absent. The key is written last, after the settings that
            // open the edits.
            if (!sBefore.isEmpty())
                q.WriteDouble(sKey, sBefore.toDouble());
        });
        // Only the enabled state is required. Some of these edits are hidden here, such as the
        // flux delta without "MAPS" and the over-relaxation rows before the advanced rows are
        // opened.
        QVERIFY(Enabled(qPrintable(sWidget)));
        TypeInto(Widget<QLineEdit>(sWidget), sTyped);
        QCOMPARE(StoredText(pSimulation->GetSolver(), sKey), sStored);
        // The setup added no steps, so the count comes from the typed text alone.
        QCOMPARE(pSimulation->GetUndoCount(), nUndoSteps);
    }

    // A cleared ΔQ shows "1" again; spin boxes at their minimum are not set.
    void defaultsShownAndSpinBoxes()
    {
        CKovraTestSimulation* pSimulation = ShowKovra([](CSolver& q) { q.WriteDouble("Turb.TurbIntensity", 150); });
        const CSolver& qSolver = pSimulation->GetSolver();
        TypeInto(Widget<QLineEdit>("m_pDeltaQEnergyE"), "");
        m_pDock->SlotRefreshAll();
        QCOMPARE(Widget<QLineEdit>("m_pDeltaQEnergyE")->text(), QString("1"));

        auto* pIntensity = Widget<QDoubleSpinBox>("m_pTurbIntensityE");
        // The stored 150 is above the box's maximum, so the box shows 100. The next line checks
        // that this clamped value was not written back over the 150.
        QCOMPARE(pIntensity->value(), 100.0);
        QCOMPARE(StoredText(qSolver, "Turb.TurbIntensity"), QString("150"));
        pIntensity->setValue(2.5);
        QCOMPARE(StoredText(qSolver, "Turb.TurbIntensity"), QString("2.5"));
        // The minimum stands for "not set": it removes the key instead of storing the minimum as a
        // number.
        pIntensity->setValue(pIntensity->minimum());
        QCOMPARE(StoredText(qSolver, "Turb.TurbIntensity"), QString("absent"));
        QCOMPARE(pIntensity->text(), QString("Default"));
        Widget<QDoubleSpinBox>("m_pTurbViscousityE")->setValue(40);
        QCOMPARE(StoredText(qSolver, "Turb.TurbViscousity"), QString("40"));

        // setValue() clamps to the box's range, so the stored 99999 also shows that the range
        // reaches that far.
        Widget<QSpinBox>("m_pTurbSubIterE")->setValue(99999);
        QCOMPARE(StoredText(qSolver, "Turb.TurbSubIterAmount"), QString("99999"));
        Choose("m_pRealizeRSMCB", "Eig");
        QCOMPARE(StoredText(qSolver, "Turb.RealizeRSM"), QString("2"));
        // The combo is disabled under the default time marching, but setCurrentIndex() works on a
        // disabled widget and still runs the handler. The stored number is 1 although "1st" is row
        // 0.
        Choose("m_pTemporalOrderCB", "1st");
        QCOMPARE(StoredText(qSolver, "Numerical.TemporalOrder"), QString("1"));
        // click() does nothing on a disabled button, so the stored value also shows that the box
        // was enabled. This box stores a bool, shown as "true", while the next one stores the
        // integer 1.
        Widget<QCheckBox>("m_pExcludedTimeStepDirectionJCB")->click();
        QCOMPARE(StoredText(qSolver, "Numerical.ExcludedTimeStepCalculation1"), QString("true"));
        Widget<QCheckBox>("m_pZubroCB")->click();
        QCOMPARE(StoredText(qSolver, "Numerical.IsRunningZubro"), QString("1"));
        // The refresh reads both boxes back from the keys, which shows that reading and writing
        // use the same keys.
        m_pDock->SlotRefreshAll();
        QVERIFY(Widget<QCheckBox>("m_pExcludedTimeStepDirectionJCB")->isChecked());
        QVERIFY(Widget<QCheckBox>("m_pZubroCB")->isChecked());
        Widget<QCheckBox>("m_pZubroCB")->click();
        QCOMPARE(StoredText(qSolver, "Numerical.IsRunningZubro"), QString("absent"));
    }

    // The physical model reaches the Flow Condition, Cutoff, Reference
    // Values and Multiple Phase Gas pages.
    void physicalModelAcrossPages()
    {
        ShowKovra();
        // Two groups with different rules: the first opens for "MPG" and "GEOS", the second for
        // "GEOS" alone.
        const QStringList qPhaseRows{"m_pCavitationProductionCB", "m_pGravitationVectorE", "m_pGravitationTimeSplitCB"};
        const QStringList qGEOSRows{"m_pGEOSModelT", "m_pGasModelCB", "m_pVaporCE", "m_pLiquidGammaE"};
        // Stops at the first row whose state differs from the expected one. It takes the expected
        // state as an argument, since negating "all enabled" would only show that some row is
        // disabled.
        auto fAllEnabled = [&](const QStringList& qNames, bool bEnabled) {
            for (const QString& sName : qNames)
                if (Widget(sName)->isEnabled() != bEnabled)
                    return false;
            return true;
        };
        QVERIFY(fAllEnabled(qPhaseRows + qGEOSRows + QStringList{"m_pSolveGasCB", "m_pGravitationReferencePointE"}, false));

        Choose("m_pPhysicalModelCB", "MPG");
        // The vapor fraction row is open at this point although its check box is not checked, as
        // the next line confirms.
        QVERIFY(fAllEnabled({"m_pSolveGasCB", "m_pGasFractionE", "m_pSolveVaporCB", "m_pVaporFractionE",
                             "m_pGravitationReferencePointE", "m_pGravitationReferencePointB"},
                            true));
        QVERIFY(!Widget<QCheckBox>("m_pSolveVaporCB")->isChecked());
        QVERIFY(fAllEnabled(qPhaseRows, true));
        QVERIFY(fAllEnabled(qGEOSRows, false));
        // A fraction cutoff row needs its phase solved.
        QVERIFY(!Enabled("m_pGasFractionCutoffMin"));
        // The fraction row follows its check box once it is clicked.
        Widget<QCheckBox>("m_pSolveVaporCB")->click();
        // The first click turns the box on and this one turns it off again, and only then does the
        // fraction row close.
        Widget<QCheckBox>("m_pSolveVaporCB")->click();
        QVERIFY(!Enabled("m_pVaporFractionE"));

        Choose("m_pPhysicalModelCB", "GEOS");
        QVERIFY(fAllEnabled(qPhaseRows + qGEOSRows, true));
        // Going straight from "GEOS" to "MPG" has to close the second group without touching the
        // first.
        Choose("m_pPhysicalModelCB", "MPG");
        QVERIFY(fAllEnabled(qGEOSRows, false));
        QVERIFY(fAllEnabled(qPhaseRows, true));
        Choose("m_pPhysicalModelCB", "Ideal Air");
        QVERIFY(fAllEnabled(qPhaseRows + qGEOSRows + QStringList{"m_pSolveGasCB", "m_pGravitationReferencePointT"}, false));
        QVERIFY(Enabled("m_pLowMachPreconditioningCB"));

        // An explicit method would close the over-relaxation rows by itself. With the implicit one
        // in force, the checks below depend on the physical model alone.
        Choose("m_pMethodCB", "Implicit");
        QVERIFY(!Enabled("m_pSORNEQE"));
        Choose("m_pPhysicalModelCB", "MCG");
        // "MCG" swaps the two rows: preconditioning closes and the NEQ over-relaxation opens.
        // "MPG" reverses both.
        QVERIFY(!Enabled("m_pLowMachPreconditioningCB"));
        QVERIFY(Enabled("m_pSORNEQE"));
        Choose("m_pPhysicalModelCB", "MPG");
        QVERIFY(!Enabled("m_pSORNEQE"));
        QVERIFY(Enabled("m_pLowMachPreconditioningCB"));
    }

    // Of the three choices tried here, "Dual Time" alone opens the temporal order, and "Unsteady"
    // alone closes the CFL page.
    void timeMarchingAcrossPages()
    {
        CKovraTestSimulation* pSimulation = ShowKovra();
        QVERIFY(!Enabled("m_pTemporalOrderCB"));
        Choose("m_pTimeMarchingCB", "Dual Time");
        QVERIFY(Enabled("m_pTemporalOrderCB"));
        Choose("m_pTimeMarchingCB", "Unsteady");
        QVERIFY(!m_pDock->GetPage(CSolverDataDock::CFLPage)->isEnabled());
        QVERIFY(!Enabled("m_pTemporalOrderCB"));
        Choose("m_pTimeMarchingCB", "Steady State");
        QVERIFY(m_pDock->GetPage(CSolverDataDock::CFLPage)->isEnabled());
        // Three choices make three steps, even though the last one returns to the starting value.
        QCOMPARE(pSimulation->GetUndoCount(), 3);

        // A simulation open for analysis keeps every page disabled.
        CKovraTestSimulation* pAnalysis = AddKovra();
        // The mode is set before the dock is given the simulation, so the pages are already
        // disabled by the first refresh.
        pAnalysis->SetMode(2);
        m_pDock->SetSimulationId(pAnalysis->GetId());
        for (int i = 0; i < CSolverDataDock::PageCount; ++i)
            QVERIFY(!m_pDock->GetPage(i)->isEnabled());
    }

    // Stored values that the tables hold refresh without a write; one that
    // a combo does not list shows its first item and is corrected in one
    // undo step.
    void refreshes_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<int>("nStored");
        QTest::addColumn<QString>("sCombo");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<QString>("sAfter");
        // The first item of a combo need not be the default. "1st" is stored as "0" because
        // another order is the default, while in the "Ideal Air", "TNT" and "None" rows the first
        // item is the default, so the key disappears.
        QTest::newRow("spatial order Default") << "Numerical.SpatialOrder" << 3 << "m_pSpatialOrderCB" << "1st" << "0";
        QTest::newRow("unknown method") << "Numerical.Method" << 9 << "m_pMethodCB" << "Explicit" << "0";
        QTest::newRow("unknown physical model") << "Numerical.PhysicalModel" << -4 << "m_pPhysicalModelCB" << "Ideal Air"
                                                << "absent";
        QTest::newRow("unknown turbulence model") << "Turb.TurbModel" << 12 << "m_pTurbModelCB" << "TNT" << "absent";
        // No turbulence model is stored, so "TNT" applies, and its list has no hybrid model 3.
        QTest::newRow("hybrid model not offered") << "Turb.HybridModel" << 3 << "m_pHybridModelCB" << "None" << "absent";
        QTest::newRow("f_K method Default") << "Turb.FkMethod" << 3 << "m_pFkMethodCB" << "Const" << "0";
        // The corrected number comes from the table, not from the row: "SLA" is the first item,
        // yet it is stored as 4.
        QTest::newRow("SGS length Default") << "Turb.SGSLength" << 5 << "m_pSGSLengthCB" << "SLA" << "4";
    }

    // The correction happens inside ShowKovra(), on the first refresh, so its undo step is there
    // before the test does anything else.
    void refreshes()
    {
        QFETCH(QString, sKey);
        QFETCH(int, nStored);
        QFETCH(QString, sCombo);
        QFETCH(QString, sShown);
        QFETCH(QString, sAfter);
        CKovraTestSimulation* pSimulation = ShowKovra([&](CSolver& q) { q.WriteInt(sKey, nStored); });
        QCOMPARE(Combo(qPrintable(sCombo))->currentText(), sShown);
        QCOMPARE(StoredText(pSimulation->GetSolver(), sKey), sAfter);
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        // After the correction the state has to be stable: a second refresh that wrote again would
        // add a step for each refresh.
        const QByteArray qSettled = pSimulation->Serialize();
        m_pDock->SlotRefreshAll();
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        QCOMPARE(pSimulation->Serialize(), qSettled);
        // The refresh's step goes back to the value as it was stored.
        QVERIFY(pSimulation->Undo());
        QCOMPARE(StoredText(pSimulation->GetSolver(), sKey), QString::number(nStored));
    }

    // Fills many keys with values their combos do list, then checks that neither the first display
    // nor a later refresh changes the simulation.
    void refreshOfSettledValuesWritesNothing()
    {
        CKovraTestSimulation* pSimulation = ShowKovra([](CSolver& q) {
            const QList<QPair<const char*, qint64>> qInts{
                {"Numerical.PhysicalModel", 4}, {"Numerical.EquationSet", 1},     {"Numerical.TimeMarching", 1},
                {"Numerical.TemporalOrder", 2}, {"Numerical.Method", 2},          {"Numerical.ImplicitNumericalScheme", 4},
                {"Numerical.SpatialOrder", 6},  {"Numerical.SpatialOrderSubType", 1}, {"Numerical.Limiter", 7},
                {"Numerical.ConvectionFlux", 3}, {"Numerical.ConvectionJacobian", 4}, {"Numerical.HybridBlendFunction", 5},
                {"Numerical.HybridCentralOrder", 1}, {"Numerical.SubIterAmount", 7}, {"Numerical.MultigridLevel", 3},
                {"Numerical.MultigridInitIterations", 50}, {"Numerical.MultigridCoarsestIterations", 9},
                {"Turb.TurbLHS", 1}, {"Turb.TurbRHS", 0}, {"Turb.TurbModel", 2}, {"Turb.HybridModel", 4},
                {"Turb.FkMethod", 0}, {"Turb.ConvectionJacobian", 0}, {"Turb.SGSLength", 3}, {"Turb.GISShield", 2},
                {"Turb.RealizeRSM", 1}, {"Turb.TurbOrder", 3}, {"Turb.TurbLimiter", 5}, {"Turb.TurbScheme", 4},
                {"Turb.TurbSubIterAmount", 12}};
            for (const auto& p : qInts)
                q.WriteInt(p.first, p.second);
            // Twelve digits are more than the edits show, so a refresh that wrote its displayed
            // text back would change the serialized bytes.
            for (const char* szKey : {"Numerical.SpatialOrderEpsilon", "Numerical.HybridSigma0", "Numerical.MFSOR",
                                      "Numerical.DeltaQMom", "Turb.FkValue", "Turb.GISWallDistanceValue",
                                      "Numerical.ConvectionFluxDelta"})
                q.WriteDouble(szKey, 0.123456789123);
            q.WriteDouble("Turb.TurbIntensity", 3.5);
            for (const char* szKey : {"Numerical.AxisymmetricMode", "Numerical.LowMachPreconditioning",
                                      "Numerical.MultigridDamp", "Turb.GISWallDistanceShield", "Turb.CompressCorrection",
                                      "Chimera.ExactWallDistance", "Numerical.ExcludedTimeStepCalculation2"})
                q.WriteBool(szKey, true);
            q.WriteBool("Numerical.UniformDT", false);
        });
        // ShowKovra() has already refreshed once, so this covers the first display; the second
        // comparison covers a repeated refresh.
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        const QByteArray qBefore = pSimulation->Serialize();
        m_pDock->SlotRefreshAll();
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QCOMPARE(pSimulation->Serialize(), qBefore);
        QCOMPARE(Combo("m_pHybridModelCB")->currentText(), QString("PANS"));
        QCOMPARE(Combo("m_pNumericalSchemeCB")->currentText(), QString("DDADII"));
        // "PANS", "Const" and the checked shield would open these two rows, but equation set 1 is
        // "Laminar", which overrides them.
        QVERIFY(!Enabled("m_pFkValueE"));
        QVERIFY(!Enabled("m_pGISWallDistanceE"));
        QVERIFY(!Widget("m_pJacobianDeltaE")->isHidden());
        // Laminar: the turbulence handlers ran last and disabled the
        // gradient-estimation rows.
        QVERIFY(!Enabled("m_pTurbLHSCB"));
        QVERIFY(!Enabled("m_pTurbModelCB"));
        // This row needs both the implicit method and "MCG", and both are stored here.
        QVERIFY(Enabled("m_pSORNEQE"));
        // The two edits round differently: this one shows ten significant digits of
        // 0.123456789123, the wall distance below only six, which gives 0.123457.
        QCOMPARE(Widget<QLineEdit>("m_pFkValueE")->text(), QString("0.1234567891"));
        QCOMPARE(Widget<QLineEdit>("m_pGISWallDistanceE")->text(), QString("0.123457"));
        QCOMPARE(Widget<QDoubleSpinBox>("m_pTurbIntensityE")->value(), 3.5);
        // Focus passing through an edit that shows a rounded value keeps
        // the stored digits.
        QLineEdit* pWall = Widget<QLineEdit>("m_pGISWallDistanceE");
        // The signal is emitted by name with the text untouched. A handler that stored whatever
        // the edit shows would replace the stored value with 0.123457.
        QMetaObject::invokeMethod(pWall, "editingFinished");
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Turb.GISWallDistanceValue"), QString("0.123456789123"));
    }

    // The advanced rows are shown and hidden by the two buttons. This is display only, so values
    // and undo history have to stay as they were.
    void advancedToggles()
    {
        // Both values belong to rows that start out hidden, so the test can tell whether hiding a
        // row loses its value.
        CKovraTestSimulation* pSimulation = ShowKovra([](CSolver& q) {
            q.WriteDouble("Numerical.MFSOR", 1.5);
            q.WriteInt("Turb.TurbLimiter", 2);
        });
        const QStringList qNumerical{"m_pSpatialOrderSubTypeCB", "m_pSpatialOrderEpsilonE", "m_pLimiterParameterE",
                                     "m_pDeltaQMassE", "m_pDeltaQPhiE", "m_pSORT", "m_pSORMFE", "m_pSORNEQE"};
        const QStringList qTurbulence{"m_pCompressCorrectionCB", "m_pRealizeRSMCB", "m_pTurbLimiterT", "m_pTurbLimiterCB"};
        for (const QString& sName : qNumerical + qTurbulence)
            QVERIFY2(Widget(sName)->isHidden(), qPrintable(sName));
        // The limiter and the turbulence order are ordinary rows and stay in view while the
        // advanced ones are hidden.
        QVERIFY(!Widget("m_pLimiterCB")->isHidden());
        QVERIFY(!Widget("m_pTurbOrderCB")->isHidden());
        Widget<QPushButton>("m_pAdvanceNumericalCB")->click();
        Widget<QPushButton>("m_pAdvanceTurbCB")->click();
        for (const QString& sName : qNumerical + qTurbulence)
            QVERIFY2(!Widget(sName)->isHidden(), qPrintable(sName));
        // The row was filled while it was hidden, so opening it needs no further refresh.
        QCOMPARE(Widget<QLineEdit>("m_pSORMFE")->text(), QString("1.5"));
        Widget<QPushButton>("m_pAdvanceNumericalCB")->click();
        QVERIFY(Widget("m_pSORMFE")->isHidden());
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Numerical.MFSOR"), QString("1.5"));
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Turb.TurbLimiter"), QString("2"));
        QCOMPARE(pSimulation->GetUndoCount(), 0);
    }

    // The button works out a level from the simulation's zones, puts it in the spin box and stores
    // it through the box's normal path, with one undo step.
    void deepestMultigridLevel()
    {
        CKovraTestSimulation* pSimulation = ShowKovra();
        auto* pLevel = Widget<QSpinBox>("m_pMultigridLevelE");
        auto* pMax = Widget<QPushButton>("m_pMultigridLevelMaxB");
        // Without any zone the level is 1, and nothing is stored.
        pMax->click();
        QCOMPARE(pLevel->value(), 1);
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        // 65, 33 and 17 are one more than 64, 32 and 16, and 9 is one more than 8, so they halve
        // evenly several times. The 2 in the third direction does not pull the result down to the
        // 1 of the case without zones.
        for (const IVector3D& nDimensions : {IVector3D(65, 33, 17), IVector3D(9, 9, 2)}) {
            auto* pZone = new CItem;
            pZone->SetType(0);
            pZone->SetDimensions(nDimensions);
            pSimulation->AddItem(pZone);
        }
        // Another kind of item does not count.
        auto* pBody = new CItem;
        // Type 1 is not a zone. Its dimensions of 10 leave 9 intervals, which do not halve evenly,
        // and the expected level stays at 4.
        pBody->SetType(1);
        pBody->SetDimensions(IVector3D(10, 10, 10));
        pSimulation->AddItem(pBody);
        pMax->click();
        QCOMPARE(pLevel->value(), 4);
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Numerical.MultigridLevel"), QString("4"));
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        // The box already holds 4, so a second click changes nothing and adds no step.
        pMax->click();
        QCOMPARE(pSimulation->GetUndoCount(), 1);
    }

    // The form stores nothing and keeps what the user gave it.
    void multiplePhaseGasForm()
    {
        // The bytes are taken after the first display, so the comparison below covers only the
        // four edits made in the form.
        CKovraTestSimulation* pSimulation = ShowKovra([](CSolver& q) { q.WriteInt("Numerical.PhysicalModel", 2); });
        const QByteArray qBefore = pSimulation->Serialize();
        TypeInto(Widget<QLineEdit>("m_pGasCpE"), "1004.5");
        TypeInto(Widget<QLineEdit>("m_pGravitationVectorE"), "0 0 -9.81");
        Choose("m_pCavitationProductionCB", "Kunz99");
        Choose("m_pLiquidModelCB", "Tait");
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QCOMPARE(pSimulation->Serialize(), qBefore);

        // The new simulation was never given these values. They are still shown after the switch
        // because they live in the dock's widgets and are shared by the simulations it displays.
        CKovraTestSimulation* pOther = AddKovra();
        m_pDock->SetSimulationId(pOther->GetId());
        QCOMPARE(Widget<QLineEdit>("m_pGasCpE")->text(), QString("1004.5"));
        QCOMPARE(Widget<QLineEdit>("m_pGravitationVectorE")->text(), QString("0 0 -9.81"));
        QCOMPARE(Combo("m_pCavitationProductionCB")->currentText(), QString("Kunz99"));
        QCOMPARE(Combo("m_pLiquidModelCB")->currentText(), QString("Tait"));
        // The text stays but the enabled state follows the simulation: this one has no physical
        // model stored, so "Ideal Air" applies and closes the row.
        QVERIFY(!Enabled("m_pGasCpE"));
        QCOMPARE(ComboItems(Combo("m_pGravitationSchemeCB")),
                 QStringList({"None", "Naive", "W.B", "W.B Isentropic", "W.B Ideal Gas", "W.B Incompressible"}));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSolverDataDockScheme)
#include "tst_solverdatadockscheme.moc"
