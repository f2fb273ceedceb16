// The Grusk solver dock's frame and general settings driven like a user:
// every edit of the initial condition, numerical scheme, steps and
// reference pages read back from the settings with its undo steps, the
// simulation-type and time-marching rules, the residual-drop box, taking and
// losing a simulation, and the dock the module makes.
#include "modules/grusk/grusksolverdatadock.h"

#include "mainwindow/tablewidget.h"
#include "modules/grusk/gruskpanels.h"
#include "modules/tirsa/tirsasimulation.h"
#include "support/gruskdockworld.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>
#include <QtTest>

namespace {

// The stored value as text: "absent", or the value (a vector's parts and a
// list's entries joined by blanks). Types: d double, i integer, b bool,
// s text, v vector.
QString GruskStoredText(const CDataPack& qPack, const QString& sKey, const QString& sType)
{
    if (sType == "v") {
        const DVector3D d = qPack.GetDVector3D(sKey, DVector3D(-1, -1, -1));
        if (d.x == -1 && qPack.GetDVector3D(sKey, DVector3D(-2, -2, -2)).x == -2)
            return "absent";
        return QString("%1 %2 %3").arg(d.x).arg(d.y).arg(d.z);
    }
    if (!PackHasKey(qPack, sKey))
        return "absent";
    if (sType == "d")
        return QString::number(qPack.GetDouble(sKey, 0), 'g', 12);
    if (sType == "i")
        return QString::number(qPack.GetInt(sKey, 0));
    if (sType == "b")
        return qPack.GetBool(sKey, false) ? "true" : "false";
    return qPack.GetString(sKey, QString());
}

void StoreGruskText(CDataPack& qPack, const QString& sKey, const QString& sType, const QString& sValue)
{
    const QStringList q = sValue.split(' ');
    if (sType == "d")
        qPack.SetDouble(sKey, sValue.toDouble(), -12345);
    else if (sType == "i")
        qPack.SetInt(sKey, sValue.toLongLong(), -12345);
    else if (sType == "v")
        qPack.SetDVector3D(sKey, DVector3D(q[0].toDouble(), q[1].toDouble(), q[2].toDouble()), DVector3D(-1, -1, -1));
    else
        qPack.SetString(sKey, sValue, QString());
}

// As a user does it: a combo's item by its text, a spin box's value, or the
// text typed over the whole edit (an empty text by deleting it), then Return.
void EnterGruskValue(QWidget* pWidget, const QString& sText)
{
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
        pCombo->setCurrentIndex(pCombo->findText(sText));
    } else if (auto* pSpin = qobject_cast<QSpinBox*>(pWidget)) {
        pSpin->setValue(sText.toInt());
    } else if (auto* pDoubleSpin = qobject_cast<QDoubleSpinBox*>(pWidget)) {
        pDoubleSpin->setValue(sText.toDouble());
    } else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
        TypeOver(pEdit, sText);
    }
}

} // namespace

class TestGruskSolverDock : public QObject, public CGruskDockFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { SetGruskTestKeywords(); }
    void init() { Start(); }
    void cleanup() { Stop(); }

    // The form: the nine pages in order, the first open, the heat-transfer
    // rows moved onto the materials page, and the keyword lists.
    void form()
    {
        QCOMPARE(m_pDock->objectName(), QString("CGruskSolverDataDock"));
        QCOMPARE(m_pDock->windowTitle(), QString("Solver"));
        auto* pToolBox = Child<QToolBox>("m_pToolBox");
        QStringList qPages;
        for (int i = 0; i < pToolBox->count(); ++i)
            qPages << pToolBox->itemText(i);
        QCOMPARE(qPages, QStringList({"Initial Condition", "Physical Model", "Numerical Scheme", "Materials",
                                      "Steps && Iterations", "Output", "Table", "Log", "Reference Values"}));
        QCOMPARE(pToolBox->currentIndex(), 0);
        QWidget* pContainer = Child("m_pHeatTransferContainer");
        QCOMPARE(pContainer->parentWidget(), Child("m_pAblationPage"));
        QCOMPARE(Child("m_pKappaE")->parentWidget(), pContainer);
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pMethodCB")), QStringList({"Implicit (Krylov)", "Explicit"}));
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pOutputFileFormatCB")), QStringList({"CGNS", "ORVIK"}));
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pEOSCB")), QStringList({"Ablation"}));
        QVERIFY(Child("m_pBCNameE")->isHidden());
        QCOMPARE(Child<CTableWidget>("m_pAblationFilesTable")->m_nId, qint64(6));
        QCOMPARE(Child<CTableWidget>("m_pTableParametersTable")->m_pMimeHandler,
                 static_cast<IMimeDataHandler*>(m_pDock));
    }

    // One row per edit: the value before, what the user enters, what the
    // settings hold after and how many undo steps that took.
    void generalSettings_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sBefore");
        QTest::addColumn<QString>("sInput");
        QTest::addColumn<QString>("sAfter");
        QTest::addColumn<int>("nUndos");
        QTest::addRow("pressure") << "m_pPressureE" << "Flow.Pressure" << "d" << "" << "2e5" << "200000" << 1;
        QTest::addRow("pressure emptied") << "m_pPressureE" << "Flow.Pressure" << "d" << "5000" << "" << "5000" << 0;
        QTest::addRow("pressure as stored") << "m_pPressureE" << "Flow.Pressure" << "d" << "" << "101325"
                                            << "absent" << 0;
        QTest::addRow("temperature unreadable") << "m_pTemperatureE" << "Flow.Temperature" << "d" << "300" << "abc"
                                                << "300" << 0;
        QTest::addRow("time step") << "m_pTimeStepE" << "Steps.TimeStep" << "d" << "" << "0.25" << "0.25" << 1;
        QTest::addRow("time step lone minus") << "m_pTimeStepE" << "Steps.TimeStep" << "d" << "" << "-" << "absent"
                                              << 0;
        // Stored per keystroke: "0" then "0.7"; "0." reads as the same 0.
        QTest::addRow("relaxation") << "m_pUnderRelaxationE" << "Numerical.Relaxation" << "d" << "" << "0.7" << "0.7"
                                    << 2;
        QTest::addRow("relaxation emptied") << "m_pUnderRelaxationE" << "Numerical.Relaxation" << "d" << "0.5" << ""
                                            << "absent" << 1;
        QTest::addRow("relaxation lone minus") << "m_pUnderRelaxationE" << "Numerical.Relaxation" << "d" << "0.5"
                                               << "-" << "0.5" << 0;
        QTest::addRow("method") << "m_pMethodCB" << "Numerical.Method" << "i" << "" << "Explicit" << "1" << 1;
        QTest::addRow("steps") << "m_pStepsE" << "Steps.StepCount" << "i" << "" << "50" << "50" << 1;
        QTest::addRow("iterations") << "m_pIterationE" << "Steps.IterationCount" << "i" << "" << "20" << "20" << 1;
        QTest::addRow("save every") << "m_pSaveEveryE" << "Steps.SaveCheckPointEvery" << "i" << "" << "10" << "10"
                                    << 1;
        QTest::addRow("save directory") << "m_pSaveDirectoryE" << "Steps.SaveDirectory" << "s" << "" << "run/save"
                                        << "run/save" << 1;
        QTest::addRow("residual drop") << "m_pNSResDropE" << "Steps.ResConverge" << "d" << "" << "3" << "3" << 1;
        QTest::addRow("reference length emptied") << "m_pRefLengthE" << "Ref.Length" << "d" << "2" << "" << "absent"
                                                   << 1;
        QTest::addRow("reference area unreadable") << "m_pRefAreaE" << "Ref.Area" << "d" << "3" << "x1" << "3" << 0;
        QTest::addRow("reference velocity") << "m_pRefVelocityE" << "Ref.Velocity" << "d" << "" << "340" << "340"
                                            << 1;
        QTest::addRow("moments length") << "m_pRefMomentsLengthE" << "Ref.MomentLength" << "v" << "" << "7 8 9"
                                        << "7 8 9" << 1;
        QTest::addRow("point, two commas") << "m_pRefMomentsPointE" << "Ref.MomentPoint" << "v" << "" << "1,2"
                                           << "1 2 0" << 1;
        QTest::addRow("point, three blanks") << "m_pRefMomentsPointE" << "Ref.MomentPoint" << "v" << "" << "1 2 3"
                                             << "1 2 3" << 1;
        QTest::addRow("point, comma and blank") << "m_pRefMomentsPointE" << "Ref.MomentPoint" << "v" << ""
                                                << "1, 2, 3" << "1 2 3" << 1;
        QTest::addRow("point, four numbers") << "m_pRefMomentsPointE" << "Ref.MomentPoint" << "v" << "4 5 6"
                                             << "1,2,3,4" << "4 5 6" << 0;
        QTest::addRow("point, two commas in a row") << "m_pRefMomentsPointE" << "Ref.MomentPoint" << "v" << ""
                                                    << "1,,2" << "absent" << 0;
        QTest::addRow("point emptied") << "m_pRefMomentsPointE" << "Ref.MomentPoint" << "v" << "4 5 6" << ""
                                       << "absent" << 1;
    }
    void generalSettings()
    {
        QFETCH(QString, sWidget);
        QFETCH(QString, sKey);
        QFETCH(QString, sType);
        QFETCH(QString, sBefore);
        QFETCH(QString, sInput);
        QFETCH(QString, sAfter);
        QFETCH(int, nUndos);
        // Steps and time step are enabled by unsteady marching.
        Solver().SetInt("Numerical.TimeMarching", 1, 0);
        if (!sBefore.isEmpty())
            StoreGruskText(Solver(), sKey, sType, sBefore);
        m_pDock->RefreshAll();
        EnterGruskValue(Child(sWidget), sInput);
        QCOMPARE(GruskStoredText(Solver(), sKey, sType), sAfter);
        QCOMPARE(Undos(), nUndos);
    }

    // The refresh shows what is stored: 6 significant digits, an empty text
    // for what is not set (a vector by its first part), integers as such;
    // focus moving through an edit stores nothing.
    void refreshShowsStoredValues()
    {
        Solver().SetDouble("Flow.Pressure", 123456.789, 101325);
        Solver().SetDouble("Numerical.Relaxation", 999999, 999999);
        Solver().SetDVector3D("Ref.MomentPoint", DVector3D(999999, 5, 5), DVector3D(0, 0, 0));
        Solver().SetDVector3D("Ref.MomentLength", DVector3D(1, 0.5, 2e-7), DVector3D(0, 0, 0));
        Solver().SetInt("HeatTransfer.Kappa", 7, 999999);
        Solver().SetInt("Steps.StepCount", 0, 1000);
        m_pDock->RefreshAll();
        QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QString("123457"));
        QCOMPARE(Child<QLineEdit>("m_pUnderRelaxationE")->text(), QString());
        QCOMPARE(Child<QLineEdit>("m_pUnderRelaxationE")->placeholderText(), QString("Default"));
        QCOMPARE(Child<QLineEdit>("m_pRefMomentsPointE")->text(), QString());
        QCOMPARE(Child<QLineEdit>("m_pRefMomentsLengthE")->text(), QString("1, 0.5, 2e-07"));
        QCOMPARE(Child<QLineEdit>("m_pKappaE")->text(), QString("7"));
        QCOMPARE(Child<QLineEdit>("m_pTimeStepE")->text(), QString("0.1"));
        QCOMPARE(Child<QDoubleSpinBox>("m_pNSResDropE")->value(), 6.0);
        // Clamped by the spin box, not written back.
        QCOMPARE(Child<QSpinBox>("m_pStepsE")->value(), 1);
        QCOMPARE(Solver().GetInt("Steps.StepCount", 1000), qint64(0));
        for (const char* sz : {"m_pPressureE", "m_pRefMomentsLengthE", "m_pRefLengthE", "m_pTimeStepE"}) {
            QFocusEvent qIn(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(Child(sz), &qIn);
            QFocusEvent qOut(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(Child(sz), &qOut);
        }
        QCOMPARE(Solver().GetDouble("Flow.Pressure", 0), 123456.789);
        QCOMPARE(Undos(), 0);
    }

    // Ablation shows its rows and widgets, offers only unsteady runs and
    // stores both settings as one step; heat transfer reverses it.
    void simulationTypeRule()
    {
        const QStringList qAblationOnly{"m_pEOSCB", "m_pSurfaceRecessionB", "m_pMaterialCountE",
                                        "m_pAblationFilesTable", "m_pPorosityE", "m_pVirginTableB"};
        for (const QString& s : qAblationOnly)
            QVERIFY2(Child(s)->isHidden(), qPrintable(s));
        QVERIFY(!Child("m_pHeatTransferContainer")->isHidden());
        QVERIFY(!Child("m_pStepsE")->isEnabled());
        QVERIFY(!Child("m_pablation_decompositionRtolE")->isEnabled());
        QVERIFY(Child("m_pAblation_energy_eqRtolE")->isEnabled());

        Child<QComboBox>("m_pSimulationTypeCB")->setCurrentIndex(1);
        for (const QString& s : qAblationOnly)
            QVERIFY2(!Child(s)->isHidden(), qPrintable(s));
        QVERIFY(Child("m_pHeatTransferContainer")->isHidden());
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pTimeMarchingCB")), QStringList({"Unsteady"}));
        QCOMPARE(Solver().GetInt("Physical.SimulationType", 0), qint64(1));
        QCOMPARE(Solver().GetInt("Numerical.TimeMarching", 0), qint64(1));
        QCOMPARE(Undos(), 1);
        for (const char* sz : {"m_pStepsE", "m_pTimeStepE", "m_pRcpE", "m_pablation_decompositionRtolE",
                               "m_pAblation_gas_typeIPcTypeE", "m_pAblation_grid_movementMaxIterE"})
            QVERIFY2(Child(sz)->isEnabled(), sz);

        Child<QComboBox>("m_pSimulationTypeCB")->setCurrentIndex(0);
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pTimeMarchingCB")), QStringList({"Steady State", "Unsteady"}));
        QVERIFY(!PackHasKey(Solver(), "Numerical.TimeMarching"));
        QVERIFY(!PackHasKey(Solver(), "Physical.SimulationType"));
        QCOMPARE(Undos(), 2);
        for (const char* sz : {"m_pStepsE", "m_pTimeStepE", "m_pRcpE", "m_pablation_decompositionRtolE"})
            QVERIFY2(!Child(sz)->isEnabled(), sz);
        QVERIFY(Child("m_pEOSCB")->isHidden());
    }

    // A stored marching the type does not offer selects nothing and leaves
    // the enabled states alone; refreshes follow the stored marching.
    void storedMarchingOutsideTheList()
    {
        Solver().SetInt("Numerical.TimeMarching", 1, 0);
        m_pDock->RefreshAll();
        QVERIFY(Child("m_pStepsE")->isEnabled());
        Solver().SetInt("Physical.SimulationType", 1, 0);
        Solver().SetInt("Numerical.TimeMarching", 0, 0);
        m_pDock->RefreshAll();
        QCOMPARE(Child<QComboBox>("m_pTimeMarchingCB")->currentIndex(), -1);
        QVERIFY(Child("m_pStepsE")->isEnabled());
        QVERIFY(Child("m_pTimeStepE")->isEnabled());
        Solver().SetInt("Physical.SimulationType", 0, 0);
        m_pDock->RefreshAll();
        QCOMPARE(Child<QComboBox>("m_pTimeMarchingCB")->currentIndex(), 0);
        QVERIFY(!Child("m_pStepsE")->isEnabled());
        QCOMPARE(Undos(), 0);
    }

    // The residual-drop box stores only a changed state and enables its
    // value.
    void residualDrop()
    {
        auto* pBox = Child<QCheckBox>("m_pNSResDropT");
        QVERIFY(!pBox->isChecked());
        QVERIFY(!Child("m_pNSResDropE")->isEnabled());
        m_pDock->on_m_pNSResDropT_clicked(false);
        QCOMPARE(Undos(), 0);
        pBox->click();
        QVERIFY(Solver().GetBool("Steps.UseResConverge", false));
        QVERIFY(Child("m_pNSResDropE")->isEnabled());
        QCOMPARE(Undos(), 1);
        m_pDock->on_m_pNSResDropT_clicked(true);
        QCOMPARE(Undos(), 1);
    }

    // Taking simulations: the one shown is not refreshed again, another
    // module's closes the dock, a hidden dock ignores the call, and after
    // Close the same simulation is shown afresh.
    void takingSimulations()
    {
        const qint64 nId = m_pSimulation->GetId();
        Solver().SetDouble("Flow.Pressure", 5, 101325);
        m_pDock->SetSimulation(nId);
        QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QString("101325"));

        m_pDock->findChild<QPushButton*>("m_pCloseB")->click();
        QVERIFY(m_pDock->isHidden());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        m_pDock->SetSimulation(nId);
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        m_pDock->show();
        m_pDock->SetSimulation(nId);
        QCOMPARE(Child<QLineEdit>("m_pPressureE")->text(), QString("5"));

        auto* pTirsa = new CTirsaSimulation;
        const qint64 nTirsa = CSimulationManager::Instance()->AddSimulation(pTirsa, CGruskDockWorld::ViewId);
        m_pDock->SetItem(CGruskDockWorld::ViewId, nTirsa);
        QVERIFY(m_pDock->isHidden());
        QVERIFY(!m_pDock->IsEditable());
        CSimulationManager::Instance()->DiscardSimulation(nTirsa);
    }

    // A closed simulation: the tool box is disabled, the output, log and
    // component tables are emptied (the table page's keep their rows), and
    // the slots find nothing to store into.
    void closedSimulation()
    {
        CGruskDockWorld::AddBlock(*m_pSimulation, "wing");
        Solver().AddAblationComponent(0);
        m_pDock->RefreshAll();
        QCOMPARE(Child<QTableWidget>("m_pOutputFilesTable")->rowCount(), 1);
        QCOMPARE(Child<QTableWidget>("m_pAblationFilesTable")->rowCount(), 1);
        m_qWorld.Clear();
        m_pDock->SlotRefreshAll();
        QVERIFY(!Child("m_pToolBox")->isEnabled());
        for (const char* sz : {"m_pOutputFilesTable", "m_pOutputParametersTable", "m_pLogFilesTable",
                               "m_pLogParametersTable", "m_pAblationFilesTable"})
            QVERIFY2(Child<QTableWidget>(sz)->rowCount() == 0, sz);
        QCOMPARE(Child<QTableWidget>("m_pTableFilesTable")->rowCount(), 1);
        EnterGruskValue(Child("m_pPressureE"), "7");
        EnterGruskValue(Child("m_pMaterialCountE"), "2");
        Child<QPushButton>("m_pAddOutputFileB")->click();
        Child<QPushButton>("m_pAddAblationFilesB")->click();
        m_pDock->SlotDeleteItem({}, 0);
        m_pDock->on_m_pMaterialBlocksTable_cellDoubleClicked(0, 1);
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
    }

    // The module's default layer makes the solver dock and shows
    // simulations in it.
    void moduleLayer()
    {
        const SGruskDocks sDocks = GruskPanels()->CreateDocks();
        auto* pSolver = qobject_cast<CGruskSolverDataDock*>(sDocks.pSolverDock);
        QVERIFY(pSolver);
        QVERIFY(!pSolver->parent());
        GruskPanels()->ShowSimulation(pSolver, m_pSimulation->GetId());
        QVERIFY(pSolver->isVisible());
        QCOMPARE(pSolver->GetSimulationId(), m_pSimulation->GetId());
        delete sDocks.pBlockDock;
        delete sDocks.pBCDock;
        delete sDocks.pSolverDock;
    }
};

QTEST_MAIN(TestGruskSolverDock)
#include "tst_grusksolverdock.moc"
