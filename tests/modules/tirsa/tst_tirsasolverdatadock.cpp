// The Tirsa solver dock on a registered Tirsa simulation: wiring against the
// real form, the refresh of every page, taking and closing simulations, and
// the edits of the flow, physical-model, numerics, turbulence, steps, CFL and
// reference pages as a user makes them, read back from the settings with
// their undo steps.
#include "modules/tirsa/tirsasolverdatadock.h"

#include "core/geometry.h"
#include "docks/lineedit.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"
#include "support/testsimulation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>
#include <QTextStream>
#include <QtTest>

namespace {

// Registration, removal and the SetItem calls have to use the same view number, or cleanup would
// remove a simulation from a view it was never added to.
constexpr qint64 s_nSolverDockView = 31;

// Lives outside the test because a Qt message handler is a plain function and cannot capture a
// local variable. The test empties it before installing the handler.
QStringList s_qWiringWarnings;

// While this handler is installed, messages that do not match are swallowed, so it should cover no
// more than the construction it watches.
void CollectWiringWarnings(QtMsgType, const QMessageLogContext&, const QString& sMessage)
{
    // QMetaObject::connectSlotsByName puts its own name into the warning it prints for a slot
    // without a matching object, and this text picks those warnings out.
    if (sMessage.contains("connectSlotsByName"))
        s_qWiringWarnings << sMessage;
}

// Whether the settings hold the key (read with two different defaults).
bool HasKey(const CDataPack& qPack, const QString& sKey)
{
    // An absent key gives back whatever default is passed, so two reads with different defaults
    // disagree, while a stored value reads the same twice. With Flow.Mach stored as 0.8 the real
    // pair gives 0.8 and 0.8; without the key it gives -1.5 and 2.5. One agreeing pair is enough,
    // which lets the same test serve text, real, integer and boolean keys.
    return qPack.GetString(sKey, "#a") == qPack.GetString(sKey, "#b") ||
           qPack.GetDouble(sKey, -1.5) == qPack.GetDouble(sKey, 2.5) || qPack.GetInt(sKey, -7) == qPack.GetInt(sKey, 9) ||
           qPack.GetBool(sKey, true) == qPack.GetBool(sKey, false);
}

// What a widget shows, as text: edits their text, combos their position,
// spin boxes their value, buttons their checked state.
QString Shown(QWidget* pWidget)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        return pEdit->text();
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
        return QString::number(pCombo->currentIndex());
    if (auto* pSpin = qobject_cast<QSpinBox*>(pWidget))
        return QString::number(pSpin->value());
    // QString::number keeps six significant digits by default, so rounding noise in the box's
    // value does not reach the comparison.
    if (auto* pDouble = qobject_cast<QDoubleSpinBox*>(pWidget))
        return QString::number(pDouble->value());
    if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        return pButton->isChecked() ? "true" : "false";
    // A widget of another class looks the same as an empty edit, so a new widget type needs its
    // own branch above before a test can rely on this.
    return QString();
}

// Compares the exact colour, so a slightly different red would count as not marked. storing()
// holds the result against IsValueValid.
bool IsRed(const QLineEdit* pEdit) { return pEdit->palette().color(QPalette::Text) == QColor(0xff, 0x00, 0x00); }

} // namespace

// Runs each test, and each data row, on a new dock that shows a newly registered simulation. Enter
// changes a widget, the dock writes the key into the simulation's solver and makes the undo steps,
// and Stored, HasKey and Undos read the outcome from the simulation rather than from the widgets.
// Values set directly through Solver() go past the dock and make no undo step, so they appear on
// screen only after RefreshAll or when the dock takes the simulation anew.
class TestTirsaSolverDataDock : public QObject
{
    Q_OBJECT

    CTirsaSolverDataDock* m_pDock = nullptr;
    // Not deleted by the tests; cleanup asks the manager to remove it by id. Solver() and Undos()
    // use the pointer unchecked, so neither may be called once closedSimulation has set it to
    // null.
    CTirsaSimulation* m_pSimulation = nullptr;
    QVector<qint64> m_qSimulationIds;

    template<typename T = QWidget>
    T* Child(const QString& sName) const
    {
        // findChild matches the class as well as the object name, so asking for a name with the
        // wrong widget type fails just like a missing name.
        T* p = m_pDock->findChild<T*>(sName);
        if (!p)
            qFatal("no widget %s", qPrintable(sName));
        return p;
    }
    CTirsaSolver& Solver() const { return m_pSimulation->GetSolver(); }
    int Undos() const { return m_pSimulation->GetUndoCount(); }

    CTirsaSimulation* AddTirsaSimulation()
    {
        auto* pSimulation = new CTirsaSimulation;
        // The dock is given ids, not pointers, so a simulation has to be registered before the
        // dock can take it. The id is kept for cleanup.
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, s_nSolverDockView);
        return pSimulation;
    }

    // The user's way of changing a widget: typed text then Return, a chosen
    // entry, a spin value, a click.
    void Enter(const QString& sWidget, const QString& sInput) const
    {
        QWidget* pWidget = Child(sWidget);
        if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
            // Real key presses are used because setText would not emit textEdited and would not
            // count as a change by the user. An empty input clears the field and still commits it
            // with Return.
            pEdit->selectAll();
            QTest::keyClick(pEdit, Qt::Key_Delete);
            QTest::keyClicks(pEdit, sInput);
            QTest::keyClick(pEdit, Qt::Key_Return);
        } else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
            // Choosing the entry that is already current emits no change signal, so such a call
            // leaves the dock's slot unvisited.
            pCombo->setCurrentIndex(sInput.toInt());
        } else if (auto* pSpin = qobject_cast<QSpinBox*>(pWidget)) {
            // setValue holds the number to the box's range and stays silent if the value does not
            // change.
            pSpin->setValue(sInput.toInt());
        } else if (auto* pDouble = qobject_cast<QDoubleSpinBox*>(pWidget)) {
            pDouble->setValue(sInput.toDouble());
        } else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            // The input text is ignored, so callers pass an empty one. A check box toggles, and a
            // radio button that is already checked stays checked.
            pButton->click();
        }
    }

    // The stored value as text, or "-" when the key is absent.
    QString Stored(const QString& sKey, const QVariant& qType) const
    {
        // Asked first, because the defaults passed below (0, false, empty text) would otherwise
        // look like stored values.
        if (!HasKey(Solver(), sKey))
            return "-";
        // Only the type of the variant matters: it picks the getter, and its value is never read.
        // Types without a case of their own are read as integers.
        switch (qType.userType()) {
        case QMetaType::Double:
            return QString::number(Solver().GetDouble(sKey, 0));
        case QMetaType::Bool:
            return Solver().GetBool(sKey, false) ? "true" : "false";
        case QMetaType::QString:
            return Solver().GetString(sKey, QString());
        default:
            return QString::number(Solver().GetInt(sKey, 0));
        }
    }

private slots:
    void init()
    {
        m_pDock = new CTirsaSolverDataDock;
        // Shown before it gets the simulation, since a hidden dock does not take one. Visible
        // parents are also needed by the isVisible checks further down.
        m_pDock->show();
        m_pSimulation = AddTirsaSimulation();
        m_pDock->SetSimulation(m_pSimulation->GetId());
    }
    void cleanup()
    {
        // The dock goes first, so it is no longer there to react while its simulations are being
        // removed.
        delete m_pDock;
        m_pDock = nullptr;
        for (qint64 nId : m_qSimulationIds)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, s_nSolverDockView);
        m_qSimulationIds.clear();
        // storing() makes German the default locale. Qt Test calls cleanup after a failed check
        // too, so the reset here reaches the next test either way.
        QLocale::setDefault(QLocale::c());
    }

    // A slot whose name misses its widget would fail silently: building the
    // dock on the real form draws no such warning.
    void everySlotFindsItsWidget()
    {
        s_qWiringWarnings.clear();
        const QtMessageHandler pPrevious = qInstallMessageHandler(CollectWiringWarnings);
        // A second dock, because the one from init was built before the handler was installed and
        // its warnings are gone.
        CTirsaSolverDataDock qDock;
        // Put back before the first check: a failing QVERIFY2 returns at once and would leave the
        // collecting handler in place for the tests that follow.
        qInstallMessageHandler(pPrevious);
        QVERIFY2(s_qWiringWarnings.isEmpty(), qPrintable(s_qWiringWarnings.join('\n')));
        QCOMPARE(qDock.windowTitle(), QString("Solver"));
        QCOMPARE(qDock.findChild<QToolBox*>("m_pToolBox")->currentIndex(), 0);
        QCOMPARE(qDock.findChild<QComboBox*>("m_pExplicitMultiStageCB")->count(), 2);
        QVERIFY(!qDock.findChild<QWidget*>("m_pStepsE")->isEnabled());
        QVERIFY(!qDock.findChild<QWidget*>("MultiComponentGas")->isEnabled());
        // This dock is never shown, so isVisible would be false for all its children. isHidden
        // tells whether the widget itself was hidden.
        QVERIFY(qDock.findChild<QWidget*>("m_pBCNameE")->isHidden());
        QCOMPARE(qDock.GetSimulationId(), qint64(-1));
    }

    void refreshShowsDefaults()
    {
        // Pairs of widget name and text in the form Shown gives: positions for the combo boxes,
        // true for a checked button. The CFL fields show the figures of preset 1, the one a new
        // simulation has.
        const QList<QPair<QString, QString>> qDefaults{
            {"m_pFlowEntryCB", "0"},      {"m_pMachE", "0.4"},         {"m_pPressureE", "101325"},
            {"m_pTemperatureE", "288"},   {"m_pFlowRegimeCB", "2"},    {"m_pTimeStepE", "0.1"},
            {"m_pStepsE", "1000"},        {"m_pIterationE", "5000"},   {"m_pSaveEveryE", "200"},
            {"m_pUnderRelaxationE", "0.6"}, {"m_pSweepsE", "10"},      {"m_pNSResDropT", "true"},
            {"m_pNSResDropE", "6"},       {"m_pCFLPresetCB", "1"},     {"m_pFinalMFCFLE", "50"},
            {"m_pFinalTurbCFLE", "50"},   {"m_pTimeStepReductionE", "4"}, {"m_pRefLengthE", ""},
            {"m_pRefAreaE", ""},          {"m_pRefVelocityE", ""},     {"m_pRefMomentsLengthE", ""},
            {"m_pRefMomentsPointE", ""},  {"m_pPressureCB", "true"},   {"m_pTurbIntensityE", "1"},
        };
        for (const auto& q : qDefaults)
            QCOMPARE(Shown(Child(q.first)), q.second);
        QVERIFY(Child("m_pToolBox")->isEnabled());
        // Filling widgets from code emits their change signals, so a refresh that let these
        // through to the storing slots could show up here as undo steps.
        QCOMPARE(Undos(), 0);
    }

    // One stored value per row of the refresh, shown in its widget.
    void refreshShowsStoredValues_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QVariant>("qValue");
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sShown");
        // The key is also the row's name, so a failure names the setting concerned.
        const auto Row = [](const char* szKey, const QVariant& qValue, const char* szWidget, const char* szShown) {
            QTest::addRow("%s", szKey) << QString(szKey) << qValue << QString(szWidget) << QString(szShown);
        };
        // The type of the literal counts, because the test picks the setter by the variant's type:
        // an integer key is written as 3, a real one as 1.0 even where the value is whole.
        Row("Flow.Entry", 3, "m_pFlowEntryCB", "3");
        Row("Flow.Mach", 0.85, "m_pMachE", "0.85");
        // Fields show six significant digits, so 123.456789 reads 123.457. The row with 1e-7 shows
        // that small values turn to exponent form.
        Row("Flow.Velocity", 123.456789, "m_pVelocityE", "123.457");
        Row("Flow.Alpha", -2.5, "m_pAlphaE", "-2.5");
        Row("Flow.Beta", 1.0, "m_pBetaE", "1");
        Row("Flow.U", 1e-7, "m_pUE", "1e-07");
        Row("Flow.V", 2.0, "m_pVE", "2");
        Row("Flow.W", 3.0, "m_pWE", "3");
        Row("Flow.Pressure", 50000.0, "m_pPressureE", "50000");
        Row("Flow.Temperature", 300.0, "m_pTemperatureE", "300");
        Row("Flow.Height", 11000.0, "m_pHeightE", "11000");
        Row("Flow.ISA", 10, "m_pAtmosphereE", "10");
        Row("Flow.UseISA", true, "m_pISACB", "true");
        Row("Physical.EOS", 2, "m_pEOSCB", "2");
        Row("Physical.FlowRegime", 1, "m_pFlowRegimeCB", "1");
        // A boolean key behind a combo box: true is position 1.
        Row("Physical.IsLowMach", true, "m_pLowMachCB", "1");
        Row("Physical.ExternalAccelerationX", 9.81, "m_pExternalAccelerationXE", "9.81");
        // 999999 means not set and is shown as an empty field, never as a number. The reference
        // fields start empty for the same reason.
        Row("Physical.ExternalAccelerationY", 999999.0, "m_pExternalAccelerationYE", "");
        Row("Numerical.TimeMarching", 1, "m_pTimeMarchingCB", "1");
        Row("Numerical.Method", 2, "m_pMethodCB", "2");
        Row("Numerical.ImplicitMultiStage", 3, "m_pImplicitMultiStageCB", "3");
        Row("Numerical.ExplicitMultiStage", 1, "m_pExplicitMultiStageCB", "1");
        Row("Numerical.SpatialOrder", 0, "m_pSpatialOrderCB", "0");
        Row("Numerical.Limiter", 2, "m_pLimiterCB", "2");
        Row("Numerical.LimiterParameter", 5, "m_pLimiterParameterE", "5");
        Row("Numerical.ConvectionFlux", 2, "m_pConvectionFluxCB", "2");
        Row("Numerical.ConvectionJacobian", 3, "m_pConvectionJacobianCB", "3");
        Row("Numerical.CellGradientEstimation", 4, "m_pCellGradientEstimationCB", "4");
        Row("Numerical.FaceGradientEstimation", 2, "m_pFaceGradientEstimationCB", "2");
        Row("Numerical.Relaxation", 0.3, "m_pUnderRelaxationE", "0.3");
        Row("Numerical.Sweeps", 40, "m_pSweepsE", "40");
        Row("Numerical.WallDistanceEstimation", 2, "m_pWallDistanceEstimationCB", "2");
        Row("Turb.Model", 1, "m_pTurbModelCB", "1");
        Row("Turb.WallFunction", 2, "m_pWallFuncCB", "2");
        Row("Turb.Order", 0, "m_pTurbOrderCB", "0");
        Row("Turb.ViscosityRatio", 0.001, "m_pTurbViscosityE", "0.001");
        Row("Turb.Intensity", 7, "m_pTurbIntensityE", "7");
        Row("Steps.StepCount", 20, "m_pStepsE", "20");
        Row("Steps.TimeStep", 0.005, "m_pTimeStepE", "0.005");
        Row("Steps.IterationCount", 12, "m_pIterationE", "12");
        Row("Steps.SaveCheckPointEvery", 9, "m_pSaveEveryE", "9");
        // The blanks around the name belong to it and are not trimmed, neither here nor when the
        // user types it.
        Row("Steps.SaveDirectory", QString(" my save "), "m_pSaveDirectoryE", " my save ");
        Row("Steps.UseResConverge", false, "m_pNSResDropT", "false");
        Row("Steps.ResConverge", 4.5, "m_pNSResDropE", "4.5");
        // The preset is checked through a field it governs: with preset 0 the final value reads 20
        // where preset 1 shows 50.
        Row("CFL.Preset", 0, "m_pFinalMFCFLE", "20");
        Row("CFL.TimeStepReduction", 7, "m_pTimeStepReductionE", "7");
        Row("Ref.Length", 2.0, "m_pRefLengthE", "2");
        Row("Ref.Area", 0.25, "m_pRefAreaE", "0.25");
        Row("Ref.Velocity", 30.0, "m_pRefVelocityE", "30");
    }
    void refreshShowsStoredValues()
    {
        QFETCH(QString, sKey);
        QFETCH(QVariant, qValue);
        QFETCH(QString, sWidget);
        QFETCH(QString, sShown);
        // A second simulation, filled before the dock sees it, so that the change of id brings the
        // refresh. Setting the id the dock already has would not.
        CTirsaSimulation* pOther = AddTirsaSimulation();
        CTirsaSolver& qSolver = pOther->GetSolver();
        switch (qValue.userType()) {
        case QMetaType::Double:
            // The last argument is the key's default. It differs from the value in each row, and
            // for booleans it is the opposite, because a value equal to its default is left out of
            // the settings and the row would then check nothing.
            qSolver.SetDouble(sKey, qValue.toDouble(), -123456);
            break;
        case QMetaType::Bool:
            qSolver.SetBool(sKey, qValue.toBool(), !qValue.toBool());
            break;
        case QMetaType::QString:
            qSolver.SetString(sKey, qValue.toString(), QString());
            break;
        default:
            qSolver.SetInt(sKey, qValue.toInt(), -123456);
        }
        // Comparing the whole serialised settings finds a key the refresh added or changed even
        // when no undo step tells of it.
        const QByteArray qBefore = qSolver.Serialize();
        m_pDock->SetSimulation(pOther->GetId());
        QCOMPARE(Shown(Child(sWidget)), sShown);
        // The refresh stores nothing.
        QCOMPARE(pOther->GetUndoCount(), 0);
        QCOMPARE(qSolver.Serialize(), qBefore);
    }

    void refreshEdgeCases()
    {
        CTirsaSolver& qSolver = Solver();
        // Neither -1 nor 7 is a position in its combo box, so both boxes end with no entry chosen
        // instead of falling back to the first.
        qSolver.SetInt("Numerical.ExplicitMultiStage", -1, 5);
        qSolver.SetInt("Numerical.TimeMarching", 7, 0);
        // A 999999 in x is enough for the whole vector to be shown as not set, although y and z
        // hold numbers.
        qSolver.SetDVector3D("Ref.MomentLength", DVector3D(999999, 1, 2), DVector3D());
        qSolver.SetDVector3D("Ref.MomentPoint", DVector3D(0.5, 1, -2), DVector3D());
        // Preset 2 shows its own 100 and 500 and leaves the stored 77 and 88 out of sight. After
        // the switch to preset 3 the same two fields show the stored numbers.
        qSolver.SetInt("CFL.Preset", 2, 1);
        qSolver.SetDouble("CFL.MFFinalCFL", 77, 50);
        qSolver.SetDouble("CFL.TurbFinalCFL", 88, 50);
        m_pDock->RefreshAll();
        QCOMPARE(Child<QComboBox>("m_pExplicitMultiStageCB")->currentIndex(), -1);
        QCOMPARE(Child<QComboBox>("m_pTimeMarchingCB")->currentIndex(), -1);
        QCOMPARE(Shown(Child("m_pRefMomentsLengthE")), QString());
        QCOMPARE(Shown(Child("m_pRefMomentsPointE")), QString("0.5, 1, -2"));
        QCOMPARE(Shown(Child("m_pFinalMFCFLE")), QString("100"));
        QCOMPARE(Shown(Child("m_pFinalTurbCFLE")), QString("500"));
        qSolver.SetInt("CFL.Preset", 3, 1);
        m_pDock->RefreshAll();
        QCOMPARE(Shown(Child("m_pFinalMFCFLE")), QString("77"));
        QCOMPARE(Shown(Child("m_pFinalTurbCFLE")), QString("88"));
        QCOMPARE(Undos(), 0);
    }

    void takingASimulation()
    {
        CTirsaSimulation* pOther = AddTirsaSimulation();
        // Differs from the default 0.4, so the Mach field tells which simulation the dock is
        // showing.
        pOther->GetSolver().SetDouble("Flow.Mach", 0.9, 0.4);

        // A hidden dock takes nothing.
        m_pDock->hide();
        m_pDock->SetSimulation(pOther->GetId());
        QCOMPARE(m_pDock->GetSimulationId(), m_pSimulation->GetId());
        m_pDock->SlotRefreshAll();
        QCOMPARE(Shown(Child("m_pMachE")), QString("0.4"));

        // Another module's simulation closes the dock and keeps the id.
        m_pDock->show();
        auto* pKovra = new CTestSimulation(0);
        // Added to the list by hand, since this simulation does not come from AddTirsaSimulation
        // and cleanup would otherwise miss it.
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pKovra, s_nSolverDockView);
        m_pDock->SetItem(s_nSolverDockView, pKovra->GetId());
        QVERIFY(m_pDock->isHidden());
        QCOMPARE(m_pDock->GetSimulationId(), m_pSimulation->GetId());

        // The same id again does not refresh; after the close button it does.
        m_pDock->show();
        // Written past the dock, so the field tells whether a refresh took place: 0.4 means none
        // did, 0.7 means one did.
        m_pSimulation->GetSolver().SetDouble("Flow.Mach", 0.7, 0.4);
        m_pDock->SetSimulation(m_pSimulation->GetId());
        QCOMPARE(Shown(Child("m_pMachE")), QString("0.4"));
        Child<QAbstractButton>("m_pCloseB")->click();
        QVERIFY(m_pDock->isHidden());
        // The close button resets the id to -1, so the next SetSimulation with the old id counts
        // as a change and refreshes. The dock closed by SetItem above kept its id, and taking it
        // again refreshed nothing.
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        m_pDock->show();
        m_pDock->SetSimulation(m_pSimulation->GetId());
        QCOMPARE(Shown(Child("m_pMachE")), QString("0.7"));
        m_pDock->SetItem(s_nSolverDockView, pOther->GetId());
        QCOMPARE(Shown(Child("m_pMachE")), QString("0.9"));
    }

    // A simulation closed under the dock: the refresh disables and empties,
    // and edits afterwards store nothing and do not crash.
    void closedSimulation()
    {
        auto* pOutputs = Child<QTableWidget>("m_pOutputFilesTable");
        auto* pTables = Child<QTableWidget>("m_pTableFilesTable");
        // Two blank rows are put in by hand, so that a table the refresh emptied can be told from
        // one that had no rows to begin with.
        for (const char* sz : {"m_pOutputFilesTable", "m_pOutputParametersTable", "m_pLogFilesTable",
                               "m_pLogParametersTable", "m_pTableFilesTable", "m_pComponentsTable"})
            Child<QTableWidget>(sz)->setRowCount(2);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_pSimulation->GetId(), s_nSolverDockView);
        // The pointer must not be used after the removal, so the rest of the test goes through the
        // dock alone.
        m_pSimulation = nullptr;
        m_pDock->SlotRefreshAll();
        QVERIFY(!Child("m_pToolBox")->isEnabled());
        QCOMPARE(pOutputs->rowCount(), 0);
        for (const char* sz : {"m_pOutputParametersTable", "m_pLogFilesTable", "m_pLogParametersTable",
                               "m_pComponentsTable"})
            QCOMPARE(Child<QTableWidget>(sz)->rowCount(), 0);
        QCOMPARE(pTables->rowCount(), 2);
        Enter("m_pMachE", "0.5");
        // Setting a combo box from code emits its signals even while the tool box is disabled, so
        // these slots do run without a simulation. No check follows; reaching the end of the
        // function is the result.
        Enter("m_pFlowEntryCB", "2");
        Enter("m_pStepsE", "5");
        Enter("m_pCFLPresetCB", "2");
        Enter("m_pISACB", "");
        Enter("m_pExternalAccelerationXE", "3");
        Enter("m_pRefMomentsPointE", "1 2 3");
        Enter("m_pNSResDropT", "");
        Enter("m_pTimeMarchingCB", "2");
        Enter("m_pEOSCB", "1");
    }

    // Single edits as a user makes them: the key stored (or removed, "-")
    // and the undo steps they make.
    void storing_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sInput");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QVariant>("qType");
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<int>("nSteps");
        // These carry just the type that Stored reads with. The braces around the text one are
        // needed: with round brackets the line would declare a function named s.
        const QVariant d(0.0), n(0), b(false), s{QString()};
        const auto Row = [](const char* szName, const char* szWidget, const char* szInput, const char* szKey,
                            const QVariant& qType, const char* szStored, int nSteps) {
            QTest::newRow(szName) << QString(szWidget) << QString(szInput) << QString(szKey) << qType
                                  << QString(szStored) << nSteps;
        };
        // Flow page.
        Row("mach", "m_pMachE", "0.8", "Flow.Mach", d, "0.8", 1);
        // A value equal to the default is not stored: 0.4 is what a new simulation has, so there
        // is no key and no undo step, while the 0.8 of the row above makes one of each.
        Row("mach at its default", "m_pMachE", "0.4", "Flow.Mach", d, "-", 0);
        // Empty text is not read as 0, so the key stays absent.
        Row("mach emptied", "m_pMachE", "", "Flow.Mach", d, "-", 0);
        Row("velocity", "m_pVelocityE", "250", "Flow.Velocity", d, "250", 1);
        Row("pressure at its default", "m_pPressureE", "101325", "Flow.Pressure", d, "-", 0);
        Row("temperature", "m_pTemperatureE", "2.5e2", "Flow.Temperature", d, "250", 1);
        Row("alpha", "m_pAlphaE", "-5", "Flow.Alpha", d, "-5", 1);
        Row("atmosphere", "m_pAtmosphereE", "-20", "Flow.ISA", n, "-20", 1);
        // A number above the limit is cut to 100 and stored, whereas text that is not a number is
        // refused by fields such as Mach.
        Row("atmosphere beyond its range", "m_pAtmosphereE", "150", "Flow.ISA", n, "100", 1);
        Row("atmosphere radio", "m_pISACB", "", "Flow.UseISA", b, "true", 1);
        Row("low mach", "m_pLowMachCB", "1", "Physical.IsLowMach", b, "true", 1);
        Row("acceleration", "m_pExternalAccelerationXE", "9.81", "Physical.ExternalAccelerationX", d, "9.81", 1);
        // The acceleration fields differ from Mach: empty or unreadable text is stored as 999999,
        // the not-set value, and this costs one undo step.
        Row("acceleration emptied", "m_pExternalAccelerationYE", "", "Physical.ExternalAccelerationY", d, "999999", 1);
        Row("acceleration letters", "m_pExternalAccelerationZE", "abc", "Physical.ExternalAccelerationZ", d, "999999",
            1);
        Row("acceleration -1", "m_pExternalAccelerationXE", "-1", "Physical.ExternalAccelerationX", d, "-", 0);
        // Numerics and turbulence.
        Row("implicit multi-stage", "m_pImplicitMultiStageCB", "2", "Numerical.ImplicitMultiStage", n, "2", 1);
        // The first entry, yet it is stored, because this key's default is not position 0. The
        // turbulence order below behaves the same way.
        Row("spatial order 1st", "m_pSpatialOrderCB", "0", "Numerical.SpatialOrder", n, "0", 1);
        Row("limiter", "m_pLimiterCB", "3", "Numerical.Limiter", n, "3", 1);
        Row("limiter parameter", "m_pLimiterParameterE", "12", "Numerical.LimiterParameter", d, "12", 1);
        // A real, as the turbulence system's own 0.5 is.
        Row("limiter parameter 0.5", "m_pLimiterParameterE", "0.5", "Numerical.LimiterParameter", d, "0.5", 1);
        Row("cell gradient", "m_pCellGradientEstimationCB", "4", "Numerical.CellGradientEstimation", n, "4", 1);
        Row("relaxation", "m_pUnderRelaxationE", "0.3", "Numerical.Relaxation", d, "0.3", 1);
        // Zero is stored like another number, since the default is 0.6. The same goes for 0 sweeps
        // against a default of 10, and for intensity -1 against 1.
        Row("relaxation at Default", "m_pUnderRelaxationE", "0", "Numerical.Relaxation", d, "0", 1);
        Row("sweeps at Default", "m_pSweepsE", "0", "Numerical.Sweeps", n, "0", 1);
        Row("wall distance", "m_pWallDistanceEstimationCB", "1", "Numerical.WallDistanceEstimation", n, "1", 1);
        Row("wall function, second entry", "m_pWallFuncCB", "1", "Turb.WallFunction", n, "2", 1);
        Row("wall function, third entry", "m_pWallFuncCB", "2", "Turb.WallFunction", n, "1", 1);
        Row("turbulence order 1st", "m_pTurbOrderCB", "0", "Turb.Order", n, "0", 1);
        Row("turbulence model", "m_pTurbModelCB", "2", "Turb.Model", n, "2", 1);
        Row("viscosity ratio", "m_pTurbViscosityE", "3", "Turb.ViscosityRatio", d, "3", 1);
        Row("viscosity ratio not a number", "m_pTurbViscosityE", "x3", "Turb.ViscosityRatio", d, "-", 0);
        Row("intensity at Default", "m_pTurbIntensityE", "-1", "Turb.Intensity", n, "-1", 1);
        // Steps, CFL, reference values.
        Row("steps", "m_pStepsE", "200", "Steps.StepCount", n, "200", 1);
        Row("temperature emptied", "m_pTemperatureE", "", "Flow.Temperature", d, "-", 0);
        Row("iterations", "m_pIterationE", "10000000", "Steps.IterationCount", n, "10000000", 1);
        Row("checkpoints", "m_pSaveEveryE", "50", "Steps.SaveCheckPointEvery", n, "50", 1);
        Row("save directory with blanks", "m_pSaveDirectoryE", " a dir ", "Steps.SaveDirectory", s, " a dir ", 1);
        Row("residual drop", "m_pNSResDropE", "3.5", "Steps.ResConverge", d, "3.5", 1);
        Row("residual drop box off", "m_pNSResDropT", "", "Steps.UseResConverge", b, "false", 1);
        Row("time-step reduction", "m_pTimeStepReductionE", "9", "CFL.TimeStepReduction", n, "9", 1);
        Row("reference length", "m_pRefLengthE", "1.5", "Ref.Length", d, "1.5", 1);
        Row("reference area", "m_pRefAreaE", "2", "Ref.Area", d, "2", 1);
        Row("reference velocity", "m_pRefVelocityE", "3", "Ref.Velocity", d, "3", 1);
        // Bad input: nothing stored, no step.
        Row("mach with a comma", "m_pMachE", "0,5", "Flow.Mach", d, "-", 0);
        Row("lone minus", "m_pVelocityE", "-", "Flow.Velocity", d, "-", 0);
        // The number lies beyond the range of a double, about 1.8e308, so there is no finite value
        // to store.
        Row("huge exponent", "m_pAlphaE", "1e999", "Flow.Alpha", d, "-", 0);
        Row("reference letters", "m_pRefLengthE", "ten", "Ref.Length", d, "-", 0);
    }
    void storing()
    {
        QFETCH(QString, sWidget);
        QFETCH(QString, sInput);
        QFETCH(QString, sKey);
        QFETCH(QVariant, qType);
        QFETCH(QString, sStored);
        QFETCH(int, nSteps);
        // A German default locale changes nothing: numbers are read in C form.
        QLocale::setDefault(QLocale(QLocale::German));
        // Steps are counted as a difference, so the expected figure stands for this one edit
        // alone.
        const int nBefore = Undos();
        Enter(sWidget, sInput);
        QCOMPARE(Stored(sKey, qType), sStored);
        QCOMPARE(Undos() - nBefore, nSteps);
        if (auto* pEdit = qobject_cast<CLineEdit*>(Child(sWidget))) {
            // The field keeps what was typed, good or bad: 2.5e2 is not rewritten to 250, and a
            // refused 0,5 stays for the user to correct. Other widget classes skip this part
            // because the cast gives null.
            QCOMPARE(pEdit->text(), sInput);
            QCOMPARE(IsRed(pEdit), !pEdit->IsValueValid());
        }
        // Each step undoes to where it started.
        for (int i = 0; i < nSteps; ++i)
            QVERIFY(m_pSimulation->Undo());
        // Every row starts without the key, so after the undo it has to be absent again and not
        // merely back at its default value.
        QVERIFY(!HasKey(Solver(), sKey));
    }

    // Focus passing through a field never rewrites its value: a stored Mach
    // with more digits than the field shows stays as it is, with no undo step.
    // What the limiter constant's field shows is what the input file gets.
    void limiterConstantWrittenAsShown_data()
    {
        // The expected line includes its leading tab and its line end, so 7 would not be satisfied
        // by 7.0 or 70.
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sLine");
        QTest::newRow("0.5") << "0.5" << "\t-mlp.k 0.5\n";
        QTest::newRow("2.5") << "2.5" << "\t-mlp.k 2.5\n";
        QTest::newRow("whole") << "7" << "\t-mlp.k 7\n";
    }
    void limiterConstantWrittenAsShown()
    {
        QFETCH(QString, sTyped);
        QFETCH(QString, sLine);
        // Chosen before the constant is typed: position 2 gives the mlp.2d line, and the check
        // below wants the constant directly after it.
        Enter("m_pLimiterCB", "2");
        Enter("m_pLimiterParameterE", sTyped);
        QCOMPARE(qobject_cast<QLineEdit*>(Child("m_pLimiterParameterE"))->text(), sTyped);
        QString sText;
        {
            // The stream lives only in this block, so nothing is still writing to the string when
            // it is checked.
            QTextStream qStream(&sText);
            QVERIFY(m_pSimulation->WriteInputFile(qStream));
        }
        QVERIFY2(sText.contains("\t-limiter mlp.2d\n" + sLine), qPrintable(sText));
    }

    void unchangedTextStoresNothing()
    {
        // More digits than the field can show: storing the displayed text would turn 0.123456789
        // into 0.123457.
        Solver().SetDouble("Flow.Mach", 0.123456789, 0.4);
        Solver().SetDouble("Ref.Length", 2.718281828, 999999);
        m_pDock->RefreshAll();
        QCOMPARE(Shown(Child("m_pMachE")), QString("0.123457"));
        // Emitted by hand to stand for focus leaving the field when nothing was typed. The dock
        // has to notice that the text is the one it put there itself.
        emit Child<QLineEdit>("m_pMachE")->editingFinished();
        emit Child<QLineEdit>("m_pRefLengthE")->editingFinished();
        QCOMPARE(Undos(), 0);
        QCOMPARE(Solver().GetDouble("Flow.Mach", 0), 0.123456789);
        QCOMPARE(Solver().GetDouble("Ref.Length", 0), 2.718281828);
    }

    void flowEntryRows_data()
    {
        QTest::addColumn<int>("nEntry");
        QTest::addColumn<QStringList>("qShown");
        QTest::newRow("Mach") << 0 << QStringList{"m_pMachE", "m_pAlphaE", "m_pBetaE"};
        QTest::newRow("Velocity TAS") << 1 << QStringList{"m_pVelocityE", "m_pAlphaE", "m_pBetaE"};
        QTest::newRow("Velocity CAS") << 2 << QStringList{"m_pVelocityE", "m_pAlphaE", "m_pBetaE"};
        QTest::newRow("UVW") << 3 << QStringList{"m_pUE", "m_pVE", "m_pWE"};
    }
    void flowEntryRows()
    {
        QFETCH(int, nEntry);
        QFETCH(QStringList, qShown);
        // A stored Mach number that must outlive the switch, since changing the entry hides the
        // Mach row but does not drop its value.
        Solver().SetDouble("Flow.Mach", 0.7, 0.4);
        Enter("m_pFlowEntryCB", QString::number(nEntry));
        for (const char* sz : {"m_pMachE", "m_pVelocityE", "m_pAlphaE", "m_pBetaE", "m_pUE", "m_pVE", "m_pWE"}) {
            // isVisible is true only if every parent is visible too, which holds here because init
            // shows the dock and the tool box opens on its first page.
            QCOMPARE(Child(sz)->isVisible(), qShown.contains(sz));
            // A label has its field's name with the last E turned into T, so m_pMachE goes with
            // m_pMachT.
            const QString sLabel = QString(sz).replace(QRegularExpression("E$"), "T");
            QCOMPARE(Child(sLabel)->isVisible(), qShown.contains(sz));
        }
        // Entry 0 is the default and leaves no key. In that row the box does not change either, so
        // the rows on screen are those of the refresh.
        QCOMPARE(Stored("Flow.Entry", 0), nEntry ? QString::number(nEntry) : QString("-"));
        QCOMPARE(Solver().GetDouble("Flow.Mach", 0), 0.7);
    }

    void pressureOrAtmosphere()
    {
        Enter("m_pISACB", "");
        QVERIFY(Child<QRadioButton>("m_pISACB")->isChecked());
        QVERIFY(!Child<QRadioButton>("m_pPressureCB")->isChecked());
        QVERIFY(Child("m_pHeightE")->isEnabled() && Child("m_pAtmosphereE")->isEnabled());
        QVERIFY(!Child("m_pPressureE")->isEnabled() && !Child("m_pTemperatureT")->isEnabled());
        QVERIFY(Solver().GetBool("Flow.UseISA", false));
        Enter("m_pPressureCB", "");
        // Going back to pressure removes the key instead of storing false, because false is its
        // default.
        QVERIFY(!HasKey(Solver(), "Flow.UseISA"));
        QVERIFY(Child("m_pPressureE")->isEnabled() && !Child("m_pHeightT")->isEnabled());
        // Checking one radio button unchecks the other, so both report a change on each click, yet
        // each click makes a single step.
        QCOMPARE(Undos(), 2);
    }

    void laminarDisablesTurbulence()
    {
        // Set away from 0 first, so that the reset caused by the laminar choice can be seen and
        // counted.
        Enter("m_pWallDistanceEstimationCB", "2");
        const int nBefore = Undos();
        Enter("m_pFlowRegimeCB", "1");
        QVERIFY(!Child("m_pTurbulenceModelPage")->isEnabled());
        QVERIFY(!Child("m_pWallDistanceEstimationCB")->isEnabled());
        QCOMPARE(Child<QComboBox>("m_pWallDistanceEstimationCB")->currentIndex(), 0);
        // One choice by the user makes two steps, one for the wall distance going back to 0 and
        // one for the regime itself.
        QCOMPARE(Undos() - nBefore, 2);
        // The wall-distance step comes first: undoing the regime keeps it reset.
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Solver().GetInt("Physical.FlowRegime", 2), qint64(2));
        QVERIFY(!HasKey(Solver(), "Numerical.WallDistanceEstimation"));
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Solver().GetInt("Numerical.WallDistanceEstimation", 0), qint64(2));
        // Undo was called on the simulation, so the widgets are brought in line with the restored
        // settings before they are used again.
        m_pDock->RefreshAll();
        Enter("m_pFlowRegimeCB", "2");
        QVERIFY(Child("m_pTurbulenceModelPage")->isEnabled());
        QCOMPARE(Child<QComboBox>("m_pWallDistanceEstimationCB")->currentIndex(), 2);
    }

    void equationOfStateSwapsFluxLists()
    {
        Enter("m_pConvectionFluxCB", "2");
        // Pins down which flux position 2 means in the list for equation of state 0. The same
        // position names STEGER once the lists are swapped.
        QCOMPARE(Child<QComboBox>("m_pConvectionFluxCB")->currentText(), QString("AUFSR+"));
        Enter("m_pConvectionJacobianCB", "1");
        const int nBefore = Undos();
        Enter("m_pEOSCB", "1");
        QCOMPARE(Solver().GetInt("Physical.EOS", 0), qint64(1));
        auto* pFlux = Child<QComboBox>("m_pConvectionFluxCB");
        QCOMPARE(pFlux->count(), 3);
        QCOMPARE(pFlux->itemText(0), QString("AUSM"));
        QCOMPARE(pFlux->itemText(2), QString("STEGER"));
        // A position carried over from the old list would name another flux, so both boxes go back
        // to 0 and their keys are removed.
        QCOMPARE(pFlux->currentIndex(), 0);
        QCOMPARE(Child<QComboBox>("m_pConvectionJacobianCB")->count(), 1);
        QVERIFY(!HasKey(Solver(), "Numerical.ConvectionFlux"));
        QVERIFY(!HasKey(Solver(), "Numerical.ConvectionJacobian"));
        // One step for the equation of state and one for each of the two reset keys. If either box
        // had been at 0 already, it would have had no key to remove.
        QCOMPARE(Undos() - nBefore, 3);
        QVERIFY(Child("MultiComponentGas")->isEnabled());
        // isHidden looks at the widget alone, whereas isVisible would also depend on which page of
        // the tool box is open.
        QVERIFY(!Child("m_pTablePathE")->isHidden());
        QVERIFY(Child("m_pViscousModelCB")->isHidden());
        QVERIFY(Child("m_pKineticsModelCB")->isHidden());
        Enter("m_pEOSCB", "2");
        QVERIFY(!Child("m_pKineticsModelCB")->isHidden());
        QVERIFY(Child("m_pReverseReactionsCB")->isEnabled());
        QVERIFY(Child("m_pTablePathE")->isHidden());
        Enter("m_pEOSCB", "0");
        QVERIFY(!HasKey(Solver(), "Physical.EOS"));
        QVERIFY(!Child("MultiComponentGas")->isEnabled());
        QVERIFY(!Child("m_pViscousModelCB")->isHidden());
        QVERIFY(Child("m_pReactionDatabaseE")->isHidden());
        QCOMPARE(Child<QComboBox>("m_pConvectionJacobianCB")->count(), 4);

        // A refresh of a stored equilibrium gas shows its own flux list.
        Solver().SetInt("Physical.EOS", 1, 0);
        // Position 1 has a meaning only within the list of the stored gas, so the refresh must
        // have that list in place when it applies the position. AUSM_DV below proves that it did.
        Solver().SetInt("Numerical.ConvectionFlux", 1, 0);
        m_pDock->RefreshAll();
        QCOMPARE(pFlux->currentText(), QString("AUSM_DV"));
        QVERIFY(Child("MultiComponentGas")->isEnabled());
    }

    void timeMarchingAndMethod()
    {
        Enter("m_pTimeMarchingCB", "2");
        QVERIFY(!Child("m_pIterationE")->isEnabled());
        QVERIFY(Child("m_pStepsE")->isEnabled() && Child("m_pTimeStepE")->isEnabled());
        QVERIFY(Child("m_pExplicitMultiStageCB")->isEnabled());
        QCOMPARE(Child<QComboBox>("m_pExplicitMultiStageCB")->currentText(), QString("rk3-tvd"));
        // The user touched only the marching box. Choosing entry 2 picks a multi-stage scheme as
        // well and stores its position, 1 for rk3-tvd, where the key was absent before.
        QCOMPARE(Solver().GetInt("Numerical.ExplicitMultiStage", -1), qint64(1));
        QCOMPARE(Solver().GetInt("Numerical.TimeMarching", 0), qint64(2));
        Enter("m_pTimeMarchingCB", "1");
        // The scheme was filled in for entry 2 only, so leaving that entry removes the key again.
        QVERIFY(!HasKey(Solver(), "Numerical.ExplicitMultiStage"));
        // Dual time: the time step can be typed; clearing it stores nothing.
        Enter("m_pTimeStepE", "0.01");
        QCOMPARE(Solver().GetDouble("Steps.TimeStep", 0.1), 0.01);
        Enter("m_pTimeStepE", "");
        QCOMPARE(Solver().GetDouble("Steps.TimeStep", 0.1), 0.01);
        // Takes back the typed 0.01. Clearing the field made no step of its own, otherwise the
        // next Undo would stop short of the marching switch.
        QVERIFY(m_pSimulation->Undo());
        QVERIFY(!Child("m_pExplicitMultiStageCB")->isEnabled());
        QVERIFY(Child("m_pIterationE")->isEnabled());
        // Undoing the switch back restores the marching and its multi-stage.
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Solver().GetInt("Numerical.TimeMarching", 0), qint64(2));
        QCOMPARE(Solver().GetInt("Numerical.ExplicitMultiStage", -1), qint64(1));

        // A refresh of unsteady marching enables the step fields.
        m_pDock->RefreshAll();
        QVERIFY(Child("m_pStepsE")->isEnabled());
        QVERIFY(!Child("m_pIterationE")->isEnabled());

        Enter("m_pMethodCB", "1");
        QVERIFY(Child("m_pSweepsE")->isEnabled());
        // Set past the dock, so the refresh alone has to swap the two multi-stage boxes and
        // disable the sweeps that method 1 had enabled.
        Solver().SetInt("Numerical.Method", 2, 0);
        m_pDock->RefreshAll();
        QVERIFY(!Child("m_pExplicitMultiStageCB")->isHidden());
        QVERIFY(Child("m_pImplicitMultiStageCB")->isHidden());
        QVERIFY(!Child("m_pSweepsE")->isEnabled());
    }

    void cflPresets()
    {
        // Preset 3 is the one that takes the user's own numbers, so it has to be chosen before the
        // fields can be typed into.
        Enter("m_pCFLPresetCB", "3");
        QVERIFY(Child("m_pFinalMFCFLE")->isEnabled());
        QVERIFY(!Child("m_pTimeStepReductionE")->isHidden());
        Enter("m_pFinalMFCFLE", "80");
        Enter("m_pInitialMFCFLE", "");
        QVERIFY(!HasKey(Solver(), "CFL.MFInitialCFL"));
        // The growth method defaults to 1 and the growth steps to 50. Choosing 2 and typing 70
        // store both keys, which gives the next preset something to clear.
        Enter("m_pMFCFLGrowthMethodCB", "2");
        QCOMPARE(Solver().GetInt("CFL.MFGrowthMethod", 1), qint64(2));
        Enter("m_pTurbCFLGrowthStepsE", "70");

        const int nBefore = Undos();
        Enter("m_pCFLPresetCB", "2");
        QCOMPARE(Solver().GetInt("CFL.Preset", 1), qint64(2));
        QVERIFY(!Child("m_pFinalMFCFLE")->isEnabled());
        QVERIFY(Child("m_pTimeStepReductionE")->isHidden());
        QVERIFY(!Child("m_pTimeStepReductionT")->isHidden());
        QCOMPARE(Shown(Child("m_pInitialMFCFLE")), QString("1"));
        QCOMPARE(Shown(Child("m_pFinalMFCFLE")), QString("100"));
        QCOMPARE(Shown(Child("m_pFinalTurbCFLE")), QString("500"));
        QCOMPARE(Child<QComboBox>("m_pMFCFLGrowthMethodCB")->currentText(), QString("Exponential"));
        QCOMPARE(Shown(Child("m_pTurbCFLGrowthStepsE")), QString("50"));
        QVERIFY(!HasKey(Solver(), "CFL.MFGrowthMethod"));
        QVERIFY(!HasKey(Solver(), "CFL.TurbGrowthSteps"));
        // The typed 80 stays stored although preset 2 shows 100. The growth keys are treated
        // differently: they are removed, and their boxes go back to the defaults.
        QCOMPARE(Solver().GetDouble("CFL.MFFinalCFL", 50), 80.0);
        // The preset, then the two growth keys that changed, each on its own.
        QCOMPARE(Undos() - nBefore, 3);

        Enter("m_pCFLPresetCB", "3");
        // Back on preset 3 the two kinds part: the growth method was cleared and shows its
        // default, while the final value kept in the settings returns as 80.
        QCOMPARE(Child<QComboBox>("m_pMFCFLGrowthMethodCB")->currentText(), QString("Exponential"));
        QCOMPARE(Shown(Child("m_pFinalMFCFLE")), QString("80"));
        Enter("m_pCFLPresetCB", "1");
        // Preset 1 is the default, so choosing it removes the key.
        QVERIFY(!HasKey(Solver(), "CFL.Preset"));
    }

    void momentTexts_data()
    {
        QTest::addColumn<QString>("sText");
        // Either three numbers as they should be stored, or one of two words: unchanged for text
        // that is refused, removed for text that clears the setting.
        QTest::addColumn<QString>("sStored");
        QTest::newRow("commas") << "1,2,3" << "1 2 3";
        QTest::newRow("comma and blank") << "1, 2, 3" << "1 2 3";
        QTest::newRow("single blanks") << "1 2 3" << "1 2 3";
        // Coordinates that are left out become 0, while one number too many refuses the whole
        // text, as the next row shows.
        QTest::newRow("one number") << "4" << "4 0 0";
        QTest::newRow("four numbers") << "1,2,3,4" << "unchanged";
        // Numbers are parted by a comma, with or without a blank after it, or by one blank. A
        // second blank is not skipped, so this text is refused.
        QTest::newRow("two blanks") << "1  2  3" << "unchanged";
        // One unreadable part refuses the whole text; the 1 and the 3 are not stored on their own.
        QTest::newRow("a word") << "1, x, 3" << "unchanged";
        QTest::newRow("empty") << "" << "removed";
    }
    void momentTexts()
    {
        QFETCH(QString, sText);
        QFETCH(QString, sStored);
        const DVector3D dNotSet(999999, 999999, 999999);
        // The test tells the outcomes apart by x alone, so the start value needs an x that no
        // accepted row gives: 7 afterwards means unchanged, 999999 means removed.
        Solver().SetDVector3D("Ref.MomentPoint", DVector3D(7, 8, 9), dNotSet);
        m_pDock->RefreshAll();
        QCOMPARE(Shown(Child("m_pRefMomentsPointE")), QString("7, 8, 9"));
        Enter("m_pRefMomentsPointE", sText);
        const DVector3D d = Solver().GetDVector3D("Ref.MomentPoint", dNotSet);
        const QString sNow = d.x == 999999 ? QString("removed")
                             : d.x == 7    ? QString("unchanged")
                                           : QString("%1 %2 %3").arg(d.x).arg(d.y).arg(d.z);
        QCOMPARE(sNow, sStored);
        // The start value was set past the dock and made no step, so the count begins at 0.
        // Clearing the setting costs one step, just like storing a new point.
        QCOMPARE(Undos(), sStored == "unchanged" ? 0 : 1);
    }

    void residualDropBox()
    {
        auto* pBox = Child<QAbstractButton>("m_pNSResDropT");
        // The box starts checked, so this click stores false. The second click returns to the
        // default true, which removes the key and makes a step of its own.
        pBox->click();
        QVERIFY(!Child("m_pNSResDropE")->isEnabled());
        QCOMPARE(Stored("Steps.UseResConverge", false), QString("false"));
        pBox->click();
        QVERIFY(Child("m_pNSResDropE")->isEnabled());
        QVERIFY(!HasKey(Solver(), "Steps.UseResConverge"));
        QCOMPARE(Undos(), 2);
    }

    void dropsChangeNothing()
    {
        const QByteArray qBefore = Solver().Serialize();
        QMimeData qData;
        // The type is the one Qt's item views give to dragged items, but the content is filler
        // that no view wrote, so the dock must cope with more than a wrong type.
        qData.setData("application/x-qabstractitemmodeldatalist", QByteArray(40, '\xff'));
        m_pDock->DropMimeData(CTirsaSolverDataDock::OutputParametersTable, &qData);
        m_pDock->DropMimeData(CTirsaSolverDataDock::LogParametersTable, &qData);
        QCOMPARE(Solver().Serialize(), qBefore);
        QCOMPARE(Undos(), 0);
    }
};

// The docks and key clicks need a full QApplication, unlike the solver tests, which do without a
// GUI.
QTEST_MAIN(TestTirsaSolverDataDock)
#include "tst_tirsasolverdatadock.moc"
