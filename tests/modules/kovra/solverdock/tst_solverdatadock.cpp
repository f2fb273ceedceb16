// The Kovra solver-settings dock over real Kovra simulations: which
// simulation it follows, how its Execution, Flow Condition, Cutoff and
// Reference Values pages store typed values (one undo step per change,
// nothing for text that is no finite number or that the user never
// changed), that a refresh writes nothing, the advanced-options toggles,
// picking the reference point through the main window, and the standalone
// mode, whose Close ends the application (in a child process).
#include "core/geometry.h"
#include "core/item.h"
#include "docks/lineedit.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/switchbutton.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/scriptedprompt.h"
#include "support/solverdocktesting.h"
#include "support/startupmain.h"
#include "support/testmodule.h"
#include "support/testsimulation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QtTest>

namespace {

// Runs the solver dock against simulations registered with the global CSimulationManager under
// this one view id. Most checks follow one path: settings are written straight into a simulation's
// CSolver, the dock is given the simulation's id, a widget is operated, and the stored text and
// the undo count are compared. The dock loads on SetSimulationId, so settings must be written
// before that call, or a refresh must follow while the dock is visible. The same executable also
// serves as the child process that checks the standalone Close button.
constexpr qint64 s_nSolverView = 40;

// The page keys of the dock's built pages.
QStringList PageKeys()
{
    // Selects keys by prefix, so a new key under one of these four prefixes joins the checks that
    // use this list without further edits, while a new prefix has to be added here.
    QStringList qKeys;
    for (const QString& sKey : CSolver::GetScalarKeys())
        if (sKey.startsWith("Exec.") || sKey.startsWith("Flow.") || sKey.startsWith("Cutoff.") ||
            sKey.startsWith("Reference."))
            qKeys << sKey;
    return qKeys;
}

// Runs the standalone dock on a new simulation until its Close button ends
// the event loop; the exit code is the loop's.
int RunStandaloneChild(int argc, char** argv)
{
    // The child never reaches the test runner, so it needs its own application object, created
    // before any widget. Its exit codes tell the failures apart: 3 for a wrong page count, 4 for a
    // loop that did not end, otherwise the result of the loop.
    QApplication qApplication(argc, argv);
    CScriptedPrompt qPrompt;
    auto* pSimulation = new CKovraTestSimulation;
    const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nSolverView);
    auto* pDock = new CSolverDataDock;
    pDock->show();
    pDock->SetItem(-1, nId);
    pDock->PrepareStandaloneMode();
    if (pDock->findChild<QToolBox*>("m_pToolBox")->count() != 11)
        return 3;
    // The zero timer fires only once exec() is processing events. A click made before that would
    // come too early, because ending a loop that has not started has no effect.
    QTimer::singleShot(0, pDock, [pDock] { pDock->findChild<QPushButton*>("m_pCloseB")->click(); });
    // A loop that Close does not end is reported instead of hanging.
    QTimer::singleShot(30000, [] { QCoreApplication::exit(4); });
    const int nResult = qApplication.exec();
    // The dock is a widget and has to be gone before qApplication is destroyed at the end of this
    // function.
    delete pDock;
    return nResult;
}

} // namespace

// Gives each test function, and each data row, a new hidden dock from init(), and lets cleanup()
// take away the dock and the simulations that were registered. Tests that need a visible dock must
// show it themselves, since some behaviour depends on visibility.
class TestSolverDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;
    // The directory is deleted together with this object, so the settings path stays valid for as
    // long as tests run.
    QTemporaryDir m_qConfig;
    // A main window that registers the dock takes it over.
    QPointer<CSolverDataDock> m_pDock;
    // Holds the ids cleanup() has to close. An id may stay listed after a test has closed its
    // simulation itself, because cleanup() looks each one up first.
    QVector<qint64> m_qSimulationIds;

    // Registers the simulation under s_nSolverView and notes its id. The returned pointer is good
    // only until the simulation is removed from that view, so a test that removes it must copy the
    // id beforehand.
    CKovraSimulation* AddKovra()
    {
        auto* pSimulation = new CKovraTestSimulation;
        m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pSimulation, s_nSolverView);
        return pSimulation;
    }

    // Looks a widget up below the dock by type and object name. A miss returns null after naming
    // the widget in the log, so that a crash in the calling test can be traced to the wrong name.
    template <class T> T* Widget(const char* szName) const
    {
        T* p = m_pDock->findChild<T*>(QString::fromLatin1(szName));
        if (!p)
            qWarning("no widget %s", szName);
        return p;
    }

    QToolBox* ToolBox() const { return Widget<QToolBox>("m_pToolBox"); }

private slots:
    void initTestCase()
    {
        // The main windows of these tests keep their settings here and find
        // a stand-in module list, which keeps them off the real modules'
        // docks.
        QVERIFY(m_qConfig.isValid());
        // Has to happen before the first CMainWindow is built, since the windows are meant to find
        // their settings location already redirected.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        CModuleInterface::GetModuleList() << new CTestModule(0, "Kovra", true, false);
    }

    void init() { m_pDock = new CSolverDataDock; }

    // Runs after each test function and each data row, also after a failed one. The dock goes
    // first, so it never outlives the simulation it shows.
    void cleanup()
    {
        // If a main window took the dock over and destroyed it, the QPointer is already null and
        // this delete does nothing.
        delete m_pDock;
        m_pDock = nullptr;
        for (qint64 nId : m_qSimulationIds)
            if (CSimulationManager::Instance()->GetSimulation(nId))
                CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, s_nSolverView);
        m_qSimulationIds.clear();
        // Carries out pending deleteLater() requests now, so that no object from this test is
        // destroyed in the middle of the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void frameAndPages()
    {
        QCOMPARE(m_pDock->objectName(), QString("CSolverDataDock"));
        QCOMPARE(m_pDock->windowTitle(), QString("Solver"));
        QCOMPARE(m_pDock->GetDockArea(), int(Qt::RightDockWidgetArea));
        QCOMPARE(m_pDock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        QVERIFY(!m_pDock->isAreaAllowed(Qt::LeftDockWidgetArea));
        QVERIFY(m_pDock->isHidden());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        // Whatever the pointer's type, the dock answers as a drop handler.
        QVERIFY(m_pDock->qt_metacast("IMimeDataHandler"));

        // The titles are in page order, because the loop compares each tool box position with
        // GetPage() of the same index. The doubled ampersand is Qt's way to show a single one
        // instead of marking a shortcut letter.
        const QStringList qTitles{"Execution", "Flow Condition", "Numerical Scheme", "Turbulence Model",
                                  "Multiple Phase Gas", "Multiple Component Gas", "Steps && Iterations", "Cutoff",
                                  "CFL", "Output", "Log", "Reference Values", "Chimera"};
        QCOMPARE(ToolBox()->count(), qTitles.size());
        for (int i = 0; i < qTitles.size(); ++i) {
            QCOMPARE(ToolBox()->itemText(i), qTitles[i]);
            QCOMPARE(ToolBox()->widget(i), m_pDock->GetPage(i));
            QVERIFY(!ToolBox()->itemIcon(i).isNull());
        }
        QCOMPARE(ToolBox()->currentIndex(), 0);

        auto fItems = [](const QComboBox* p) {
            QStringList q;
            for (int i = 0; i < p->count(); ++i)
                q << p->itemText(i);
            return q;
        };
        QCOMPARE(fItems(Widget<QComboBox>("m_pBCDetectCB")), QStringList({"Default", "Impermeable", "No Slip", "Disable"}));
        QCOMPARE(fItems(Widget<QComboBox>("m_pWallFunctionCB")), QStringList({"Automatic", "Nichols", "None"}));
        for (const char* szToggle : {"m_pAdvanceNumericalCB", "m_pAdvanceTurbCB", "m_pAdvanceChimeraCB"}) {
            auto* pToggle = Widget<CSwitchButton>(szToggle);
            QVERIFY(pToggle && pToggle->isCheckable());
            QCOMPARE(pToggle->size(), QSize(60, 28));
        }
    }

    // The dock follows Kovra simulations only, refreshes when given one
    // (hidden or not), closes the other docks only when shown, ignores
    // refresh requests while hidden, and turns inert when its simulation is
    // gone or is an analysis.
    void followsTheSimulation()
    {
        CKovraSimulation* pKovra = AddKovra();
        // Written before the dock knows the simulation, so the 0.5 checked further down proves
        // that SetSimulationId loaded the page although the dock was hidden.
        pKovra->GetSolver().WriteDouble("Exec.DetectTolerance", 0.5);
        QSignalSpy qCloseOthers(m_pDock, &CDockWidget::SignalCloseExcept);
        m_pDock->SetSimulationId(pKovra->GetId());
        QCOMPARE(m_pDock->GetSimulationId(), pKovra->GetId());
        QCOMPARE(qCloseOthers.size(), 0);
        QVERIFY(m_pDock->isHidden());
        m_pDock->show();
        // Giving the same id again still emits the signal, now that the dock is visible; the count
        // goes from 0 to 1.
        m_pDock->SetSimulationId(pKovra->GetId());
        QCOMPARE(qCloseOthers.size(), 1);
        QCOMPARE(qCloseOthers.first().first().value<QWidget*>(), static_cast<QWidget*>(m_pDock));
        m_pDock->hide();
        auto* pTolerance = Widget<QLineEdit>("m_pToleranceE");
        QCOMPARE(pTolerance->text(), QString("0.5"));

        // Hidden: a refresh request changes nothing.
        pKovra->GetSolver().WriteDouble("Exec.DetectTolerance", 0.25);
        m_pDock->SlotRefreshAll();
        QCOMPARE(pTolerance->text(), QString("0.5"));
        m_pDock->show();
        m_pDock->SlotRefreshAll();
        QCOMPARE(pTolerance->text(), QString("0.25"));

        // Other modules hide the dock; it keeps its simulation.
        for (int nModule : {1, 2, 3}) {
            auto* pOther = new CTestSimulation(nModule);
            m_qSimulationIds << CSimulationManager::Instance()->AddSimulation(pOther, s_nSolverView);
            m_pDock->show();
            m_pDock->SetItem(s_nSolverView, pOther->GetId());
            QVERIFY(m_pDock->isHidden());
            QVERIFY(!m_pDock->IsEditable());
            QCOMPARE(m_pDock->GetSimulationId(), pKovra->GetId());
        }

        // An analysis simulation: pages disabled, Close usable.
        CKovraSimulation* pAnalysis = AddKovra();
        // Mode 2 is what makes this simulation an analysis for the dock. Each page is then
        // disabled on its own while the tool box stays enabled, which differs from the case of a
        // closed simulation below, where the whole tool box is disabled.
        pAnalysis->SetMode(2);
        m_pDock->show();
        m_pDock->SetItem(s_nSolverView, pAnalysis->GetId());
        QVERIFY(m_pDock->IsEditable());
        QVERIFY(ToolBox()->isEnabled());
        for (int i = 0; i < CSolverDataDock::PageCount; ++i)
            QVERIFY(!m_pDock->GetPage(i)->isEnabled());
        QVERIFY(Widget<QPushButton>("m_pCloseB")->isEnabled());

        // Its simulation closed: the tool box is disabled and handlers store
        // nothing, also a picked point.
        const qint64 nKovra = pKovra->GetId();
        // The dock was showing the analysis, so it is pointed back at the first simulation before
        // that one is closed. The id was copied because pKovra must not be used after the removal.
        m_pDock->SetSimulationId(nKovra);
        // The simulation was registered under this one view, so removing it there makes the
        // manager drop it, as the next check confirms.
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nKovra, s_nSolverView);
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nKovra));
        m_pDock->SlotRefreshAll();
        QVERIFY(!ToolBox()->isEnabled());
        TypeInto(pTolerance, "3");
        Widget<QComboBox>("m_pBCDetectCB")->setCurrentIndex(2);
        // Counts only signals that carry a null receiver, the form in which the dock gives up
        // picking. It has to do so even with no simulation to store the point in, or the main
        // window would go on sending it clicks.
        int nReleased = 0;
        connect(m_pDock, &CDockWidget::SignalMouseClickReceiver, this,
                [&nReleased](IMouseClickReceiver* pReceiver) { nReleased += pReceiver ? 0 : 1; });
        m_pDock->ReceiveMouseClick(DVector3D(1, 2, 3));
        QCOMPARE(Widget<QLineEdit>("m_pRefPointE")->text(), QString());
        QCOMPARE(nReleased, 1);

        // Close forgets the simulation.
        m_pDock->SetSimulationId(pAnalysis->GetId());
        QTest::mouseClick(Widget<QPushButton>("m_pCloseB"), Qt::LeftButton);
        QVERIFY(m_pDock->isHidden());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
    }

    // Each row names a widget, the key it edits, the text stored beforehand, the text entered, the
    // text expected in the store and the undo steps taken. "absent" means that the key is not
    // stored, which is how a default is kept. Removing a key counts as a change and takes one
    // step; a refused text takes none.
    void storesTypedValues_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sBefore"); // stored before the refresh; empty: nothing
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<int>("nUndoSteps");

        auto fRow = [](const char* szName, const char* szWidget, const char* szKey, const char* szBefore,
                       const char* szTyped, const char* szStored, int nSteps) {
            // Qt Test turns the plain C strings into QString values here, which matches the
            // QString columns declared above.
            QTest::newRow(szName) << szWidget << szKey << szBefore << szTyped << szStored << nSteps;
        };
        // Execution.
        fRow("empty detection tolerance is not set", "m_pToleranceE", "Exec.DetectTolerance", "", "", "999999", 1);
        // Clearing a field does not mean the same everywhere: the detection tolerance above stores
        // 999999 as its unset value, while this one drops its key.
        fRow("empty chimera tolerance removes it", "m_pChimeraToleranceE", "Exec.ChimeraTolerance", "0.01", "", "absent", 1);
        fRow("tolerance in exponent form", "m_pChimeraToleranceE", "Exec.ChimeraTolerance", "", "1e-5", "1e-05", 1);
        fRow("letters store nothing", "m_pToleranceE", "Exec.DetectTolerance", "", "abc", "absent", 0);
        // Qt parses "nan" and "inf" as numbers, so these two rows fail if a handler checks only
        // that the parse succeeded.
        fRow("nan stores nothing", "m_pToleranceE", "Exec.DetectTolerance", "", "nan", "absent", 0);
        fRow("inf stores nothing", "m_pReferenceAreaE", "Reference.RefArea", "", "inf", "absent", 0);
        // The stored number is not the position in the list. Impermeable is item 1 but stores 2,
        // No Slip is item 2 but stores 1, Disable stores 3, and Default removes the key.
        fRow("no slip", "m_pBCDetectCB", "Exec.BCDetect", "", "No Slip", "1", 1);
        fRow("impermeable", "m_pBCDetectCB", "Exec.BCDetect", "", "Impermeable", "2", 1);
        fRow("disable", "m_pBCDetectCB", "Exec.BCDetect", "", "Disable", "3", 1);
        fRow("default detection removes it", "m_pBCDetectCB", "Exec.BCDetect", "3", "Default", "absent", 1);
        fRow("automatic", "m_pWallFunctionCB", "Exec.WallFunction", "", "Automatic", "1", 1);
        fRow("nichols", "m_pWallFunctionCB", "Exec.WallFunction", "", "Nichols", "3", 1);
        fRow("no wall function removes it", "m_pWallFunctionCB", "Exec.WallFunction", "1", "None", "absent", 1);
        fRow("thread limit", "m_pLoadThreadsE", "Exec.ThreadLimit", "", "16", "16", 1);
        // Flow Condition.
        fRow("heat capacity -1 is the default", "m_pGammaE", "Flow.Gamma", "1.3", "-1", "absent", 1);
        // Zero is a real value here; only -1 stands for the default. A test for "not positive" in
        // the handler would wrongly remove the key.
        fRow("heat capacity 0", "m_pGammaE", "Flow.Gamma", "", "0", "0", 1);
        fRow("gas constant letters are the default", "m_pRE", "Flow.R", "300", "x", "absent", 1);
        fRow("negative pressure refused", "m_pPressureE", "Flow.Pressure", "", "-5", "absent", 0);
        fRow("pressure 0", "m_pPressureE", "Flow.Pressure", "", "0", "0", 1);
        // A refused text leaves the earlier value in place: 300 stays stored and no undo step
        // appears.
        fRow("empty temperature refused", "m_pTemperatureE", "Flow.Temperature", "300", "", "300", 0);
        fRow("negative height", "m_pHeightE", "Flow.Height", "", "-500", "-500", 1);
        fRow("empty mach refused", "m_pFlowEntry1E", "Flow.Mach", "", "", "absent", 0);
        fRow("atmosphere offset", "m_pAtmosphereE", "Flow.ISA", "", "-5", "-5", 1);
        // Cutoff.
        fRow("minimum alone", "m_pPressureCutoffMin", "Cutoff.0", "", "5", "5 999999", 1);
        fRow("maximum below minimum refused", "m_pTemperatureCutoffMax", "Cutoff.1", "5 999999", "4", "5 999999", 0);
        fRow("equal bounds", "m_pDensityCutoffMax", "Cutoff.2", "5 999999", "5", "5 5", 1);
        fRow("comma decimal refused", "m_pMassFractionCutoffMin", "Cutoff.5", "", "1,5", "absent", 0);
        fRow("emptied maximum", "m_pGasFractionCutoffMax", "Cutoff.3", "3 7", "", "3 999999", 1);
        // With the minimum already unset, clearing the maximum would leave "999999 999999"; the
        // key is removed instead of storing a pair without any bound.
        fRow("emptied last bound removes it", "m_pGasFractionCutoffMax", "Cutoff.3", "999999 7", "", "absent", 1);
        fRow("infinite bound refused", "m_pGasFractionCutoffMax", "Cutoff.3", "", "-inf", "absent", 0);
        fRow("emptied minimum", "m_pVaporFractionCutoffMin", "Cutoff.4", "1 7", "", "999999 7", 1);
        // Reference Values.
        fRow("point with commas and blanks", "m_pRefPointE", "Reference.RefPoint", "", "1, 2, 3", "1 2 3", 1);
        fRow("point with blanks", "m_pRefPointE", "Reference.RefPoint", "", "1 2 3", "1 2 3", 1);
        // Missing components are filled with zero, so "4" becomes "4 0 0". More than three numbers
        // are refused, not cut off.
        fRow("one number", "m_pMomentsLengthE", "Reference.MomentsLength", "", "4", "4 0 0", 1);
        fRow("two blanks refused", "m_pRefPointE", "Reference.RefPoint", "", "1  2", "absent", 0);
        fRow("four numbers refused", "m_pDynamicPressureVelocityE", "Reference.DynamicPressureVelocity", "", "1 2 3 4",
             "absent", 0);
        fRow("letter in a point refused", "m_pRefPointE", "Reference.RefPoint", "", "1 a 3", "absent", 0);
        fRow("emptied vector removes it", "m_pRefPointE", "Reference.RefPoint", "1 2 3", "", "absent", 1);
        fRow("negative area", "m_pReferenceAreaE", "Reference.RefArea", "", "-2", "-2", 1);
        fRow("emptied reynolds length removes it", "m_pReynoldsLengthE", "Reference.ReynoldsLength", "5", "", "absent", 1);
    }

    void storesTypedValues()
    {
        QFETCH(QString, sWidget);
        QFETCH(QString, sKey);
        QFETCH(QString, sBefore);
        QFETCH(QString, sTyped);
        QFETCH(QString, sStored);
        QFETCH(int, nUndoSteps);

        CKovraSimulation* pSimulation = AddKovra();
        if (!sBefore.isEmpty())
            StoreText(pSimulation->GetSolver(), sKey, sBefore);
        // The height and offset rows are the ones enabled with the standard atmosphere.
        if (sKey == "Flow.Height" || sKey == "Flow.ISA")
            pSimulation->GetSolver().WriteBool("Flow.UseISA", true);
        // The fraction cutoffs are enabled for a solved phase of a
        // multiple-phase model.
        if (sKey == "Cutoff.3" || sKey == "Cutoff.4") {
            // These settings go straight into the solver and add no undo step, so the count
            // checked at the end comes from the widget alone. They also have to precede
            // SetSimulationId, which decides what is enabled.
            pSimulation->GetSolver().WriteInt("Numerical.PhysicalModel", 1);
            pSimulation->GetSolver().WriteBool(sKey == "Cutoff.3" ? "Flow.SolveGas" : "Flow.SolveVapor", true);
        }
        m_pDock->SetSimulationId(pSimulation->GetId());
        QWidget* pWidget = m_pDock->findChild<QWidget*>(sWidget);
        // A disabled widget takes no input, and a row that expects nothing to be stored would then
        // pass for the wrong reason.
        QVERIFY(pWidget && pWidget->isEnabled());
        QVERIFY(EnterWidgetValue(pWidget, sTyped));
        QCOMPARE(StoredText(pSimulation->GetSolver(), sKey), sStored);
        QCOMPARE(pSimulation->GetUndoCount(), nUndoSteps);
        // The settings never hold a number that is not finite.
        for (const QString& sPageKey : PageKeys()) {
            const QString sValue = StoredText(pSimulation->GetSolver(), sPageKey);
            QVERIFY2(!sValue.contains("nan") && !sValue.contains("inf"), qPrintable(sPageKey));
        }
    }

    // The entry modes keep their values side by side; the fields follow the mode.
    void flowEntryModes()
    {
        CKovraSimulation* pSimulation = AddKovra();
        m_pDock->SetSimulationId(pSimulation->GetId());
        auto* pMode = Widget<QComboBox>("m_pFlowEntryCB");
        auto* pFirst = Widget<QLineEdit>("m_pFlowEntry1E");
        auto* pSecond = Widget<QLineEdit>("m_pFlowEntry2E");
        // The field shows the default of 0.4 although nothing is stored; Flow.Mach is still absent
        // at the end of this test.
        QCOMPARE(pFirst->text(), QString("0.4"));

        pMode->setCurrentIndex(1);
        QCOMPARE(Widget<QLabel>("m_pFlowEntry1T")->text(), QString("Velocity [m/sec]"));
        QCOMPARE(pFirst->text(), QString("0"));
        TypeInto(pFirst, "250");
        // Modes 1 and 2 share Flow.Velocity, so the 250 typed in mode 1 shows up again here.
        pMode->setCurrentIndex(2);
        QCOMPARE(pFirst->text(), QString("250"));
        pMode->setCurrentIndex(0);
        QCOMPARE(Widget<QLabel>("m_pFlowEntry1T")->text(), QString("Mach"));
        QCOMPARE(pFirst->text(), QString("0.4"));
        // The second field changes its key with the mode: in mode 0 this 3 goes to Flow.Alpha, and
        // in mode 3 the 7 goes to Flow.UVW1. Neither entry may overwrite the other.
        TypeInto(pSecond, "3");
        pMode->setCurrentIndex(3);
        QCOMPARE(Widget<QLabel>("m_pFlowEntry2T")->text(), QString("V [m/sec]"));
        TypeInto(pSecond, "7");

        const CSolver& qSolver = pSimulation->GetSolver();
        QCOMPARE(StoredText(qSolver, "Flow.Entry"), QString("3"));
        QCOMPARE(StoredText(qSolver, "Flow.Velocity"), QString("250"));
        QCOMPARE(StoredText(qSolver, "Flow.Mach"), QString("absent"));
        QCOMPARE(StoredText(qSolver, "Flow.Alpha"), QString("3"));
        QCOMPARE(StoredText(qSolver, "Flow.UVW1"), QString("7"));
        // Four mode changes and three values.
        QCOMPARE(pSimulation->GetUndoCount(), 7);

        // The radio buttons choose which state rows are enabled.
        Widget<QRadioButton>("m_pISACB")->click();
        QCOMPARE(StoredText(qSolver, "Flow.UseISA"), QString("true"));
        QVERIFY(!Widget<QLineEdit>("m_pPressureE")->isEnabled());
        QVERIFY(Widget<QSpinBox>("m_pAtmosphereE")->isEnabled());
    }

    // A refresh of settings that differ everywhere from their defaults (or
    // that no table holds) writes nothing, and neither does focus passing
    // through every field; a typed bound keeps the other bound's digits.
    void refreshAndFocusWriteNothing_data()
    {
        QTest::addColumn<bool>("bOutsideTables");
        QTest::newRow("values the tables hold") << false;
        QTest::newRow("values no table holds") << true;
    }

    void refreshAndFocusWriteNothing()
    {
        QFETCH(bool, bOutsideTables);
        CKovraSimulation* pSimulation = AddKovra();
        CSolver& qSolver = pSimulation->GetSolver();
        for (const QString& sKey : PageKeys()) {
            switch (CSolver::GetScalarKeyType(sKey)) {
            case CSolver::DoubleKey:
                // Has more digits than the fields show. If a refresh or a focus change wrote the
                // displayed 12.3457 back, the serialized bytes compared below would differ.
                qSolver.WriteDouble(sKey, 12.3456789);
                break;
            case CSolver::IntKey:
                // The entry mode and detection boxes have an item for 2 but none for 7, so 7
                // leaves them without a selection.
                qSolver.WriteInt(sKey, bOutsideTables ? 7 : 2);
                break;
            case CSolver::BoolKey:
                qSolver.WriteBool(sKey, !CSolver::DefaultBool(sKey));
                break;
            case CSolver::PairKey:
                qSolver.WritePair(sKey, QPointF(1.23456789, 9.87654321));
                break;
            case CSolver::VectorKey:
                qSolver.WriteVector(sKey, DVector3D(1.23456789, 2.34567891, 3.45678912));
                break;
            default:
                break;
            }
        }
        // Beyond the spin box limit of 10000. The box shows the clamped number, and that clamping
        // must not reach the store, which has to keep 20000.
        qSolver.WriteInt("Exec.ThreadLimit", 20000);
        // The wall function items store 1, 3 or nothing, so 2 falls into a gap between known
        // values, a different case from a number past the end.
        if (bOutsideTables)
            qSolver.WriteInt("Exec.WallFunction", 2);
        // Taken after all direct writes and before the dock sees the simulation, so any later
        // difference comes from the dock.
        const QByteArray qBefore = pSimulation->Serialize();

        // Shown first because SlotRefreshAll does nothing while the dock is hidden.
        m_pDock->show();
        m_pDock->SetSimulationId(pSimulation->GetId());
        m_pDock->SlotRefreshAll();
        QCOMPARE(Widget<QSpinBox>("m_pLoadThreadsE")->value(), 10000);
        QCOMPARE(Widget<QLineEdit>("m_pPressureCutoffMin")->text(), QString("1.23457"));
        if (bOutsideTables) {
            QCOMPARE(Widget<QComboBox>("m_pFlowEntryCB")->currentIndex(), -1);
            QCOMPARE(Widget<QLabel>("m_pFlowEntry1T")->text(), QString("Mach"));
            QCOMPARE(Widget<QComboBox>("m_pBCDetectCB")->currentIndex(), -1);
        } else {
            QCOMPARE(Widget<QLabel>("m_pFlowEntry1T")->text(), QString("Velocity [m/sec]"));
            QCOMPARE(Widget<QLineEdit>("m_pFlowEntry1E")->text(), QString("12.3457"));
        }
        for (int nPage : {CSolverDataDock::ExecutionPage, CSolverDataDock::FlowConditionPage,
                          CSolverDataDock::CutoffPage, CSolverDataDock::ReferenceValuesPage})
            for (QLineEdit* pEdit : m_pDock->GetPage(nPage)->findChildren<CLineEdit*>())
                PassFocusThrough(pEdit);
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        // Compares the content as well, since a write that takes no undo step would pass the count
        // above.
        QCOMPARE(pSimulation->Serialize(), qBefore);
        QCOMPARE(StoredText(qSolver, "Exec.ThreadLimit"), QString("20000"));

        TypeInto(Widget<QLineEdit>("m_pPressureCutoffMin"), "0.5");
        // Only the typed bound changes. The other keeps 9.87654321 from the store rather than the
        // shorter text in its field.
        QCOMPARE(StoredText(qSolver, "Cutoff.0"), QString("0.5 9.87654321"));
        QCOMPARE(pSimulation->GetUndoCount(), 1);
    }

    // Undo followed by the main window's refresh shows the earlier value;
    // the toggles take no undo step of their own, come back as they were
    // before an undone edit and are saved with the simulation.
    void undoAndAdvancedToggles()
    {
        CMainWindow qWindow;
        qWindow.show();
        // The window takes the dock over and is a local object, so the dock may already be gone
        // when cleanup() runs; m_pDock is a QPointer for that reason.
        qWindow.RegisterDockWidget(m_pDock);
        CKovraSimulation* pSimulation = AddKovra();
        m_pDock->show();
        m_pDock->SetSimulationId(pSimulation->GetId());
        auto* pTolerance = Widget<QLineEdit>("m_pToleranceE");
        QCOMPARE(pTolerance->text(), QString("1e-08"));

        TypeInto(pTolerance, "0.003");
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        const struct {
            const char* szButton;
            const char* szLabel;
            int nIndex;
        } aToggles[] = {{"m_pAdvanceChimeraCB", "m_pAdvanceChimeraLabel", 0},
                        {"m_pAdvanceNumericalCB", "m_pAdvanceNumericalLabel", 1},
                        {"m_pAdvanceTurbCB", "m_pAdvanceTurbLabel", 2}};
        for (const auto& s : aToggles) {
            Widget<CSwitchButton>(s.szButton)->click();
            QCOMPARE(Widget<QLabel>(s.szLabel)->text(), QString("On"));
            QVERIFY(IsAdvanceButtonOn(*pSimulation, s.nIndex));
        }
        QCOMPARE(pSimulation->GetUndoCount(), 1);

        // Undo returns to the state before the typed tolerance. The toggles were switched on after
        // that edit without steps of their own, so they go back to Off together with it.
        QVERIFY(pSimulation->Undo());
        emit qWindow.SignalRefreshDockWidgets();
        QCOMPARE(pTolerance->text(), QString("1e-08"));
        for (const auto& s : aToggles) {
            QVERIFY(!Widget<CSwitchButton>(s.szButton)->isChecked());
            QCOMPARE(Widget<QLabel>(s.szLabel)->text(), QString("Off"));
        }

        // Saved on, reopened on.
        for (const auto& s : aToggles)
            Widget<CSwitchButton>(s.szButton)->click();
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("toggles.orvik");
        QVERIFY(CSimulationFile::Save(sPath, "Kovra", pSimulation, -1));
        const qint64 nOpened =
            CSimulationFile::Open(sPath, "Kovra", [] { return new CKovraTestSimulation; }, s_nSolverView);
        QVERIFY(nOpened >= 0);
        m_qSimulationIds << nOpened;
        // The original is closed before the reopened one is shown, so the toggles checked next can
        // only have come from the file.
        CSimulationManager::Instance()->RemoveSimulationFromViewer(pSimulation->GetId(), s_nSolverView);
        m_pDock->SetSimulationId(nOpened);
        for (const auto& s : aToggles) {
            QVERIFY(Widget<CSwitchButton>(s.szButton)->isChecked());
            QCOMPARE(Widget<QLabel>(s.szLabel)->text(), QString("On"));
        }
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nOpened, s_nSolverView);
    }

    void fractionWarning()
    {
        // The phases are solved with a multiple-phase model.
        CKovraSimulation* pSimulation = AddKovra();
        pSimulation->GetSolver().WriteInt("Numerical.PhysicalModel", 1);
        m_pDock->SetSimulationId(pSimulation->GetId());
        auto* pWarning = Widget<QLabel>("m_pFractionWarningT");
        auto* pVaporFraction = Widget<QDoubleSpinBox>("m_pVaporFractionE");
        // This test never shows the dock, so isVisible() would be false whatever happens.
        // isHidden() reads the label's own flag and works without a visible parent.
        QVERIFY(pWarning->isHidden());
        // The model enables the phase rows as a block; a check box then decides its own.
        QVERIFY(pVaporFraction->isEnabled());

        Widget<QCheckBox>("m_pSolveGasCB")->click();
        Widget<QDoubleSpinBox>("m_pGasFractionE")->setValue(60);
        Widget<QCheckBox>("m_pSolveVaporCB")->click();
        QVERIFY(pVaporFraction->isEnabled());
        pVaporFraction->setValue(50);
        // The warning depends on the sum of the solved fractions: 60 + 50 = 110 shows it, while 60
        // + 40 = 100 hides it, so exactly 100 is allowed.
        QVERIFY(!pWarning->isHidden());
        pVaporFraction->setValue(40);
        QVERIFY(pWarning->isHidden());
        pVaporFraction->setValue(50);
        QVERIFY(!pWarning->isHidden());
        // Once vapor is not solved, its 50 no longer counts and the warning goes. The number
        // itself stays stored for later, while the switch returns to its default and its key is
        // removed.
        Widget<QCheckBox>("m_pSolveVaporCB")->click();
        QVERIFY(pWarning->isHidden());
        QVERIFY(!pVaporFraction->isEnabled());
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Flow.VaporFraction"), QString("50"));
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Flow.SolveVapor"), QString("absent"));
    }

    // The pick button makes the dock the main window's point receiver; the
    // picked point is shown and stored, and the picking ends.
    void pickingTheReferencePoint()
    {
        CMainWindow qWindow;
        qWindow.show();
        qWindow.RegisterDockWidget(m_pDock);
        CKovraSimulation* pSimulation = AddKovra();
        m_pDock->show();
        m_pDock->SetSimulationId(pSimulation->GetId());

        QTest::mouseClick(Widget<QPushButton>("m_pRefPointB"), Qt::LeftButton);
        // The cast converts the dock to its receiver base, so that both sides of the comparison
        // have the same pointer type.
        QCOMPARE(qWindow.GetMouseClickReceiver(), static_cast<IMouseClickReceiver*>(m_pDock));
        qWindow.SlotPointSelected(DVector3D(1.5, 2, 3), IVector3D());
        QCOMPARE(Widget<QLineEdit>("m_pRefPointE")->text(), QString("1.5 2 3"));
        QCOMPARE(StoredText(pSimulation->GetSolver(), "Reference.RefPoint"), QString("1.5 2 3"));
        // A picked point is stored without an undo step, unlike the same point typed into the
        // field, which takes one.
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QVERIFY(!qWindow.GetMouseClickReceiver());
    }

    void standaloneMode()
    {
        CKovraSimulation* pSimulation = AddKovra();
        m_pDock->SetItem(-1, pSimulation->GetId());
        m_pDock->PrepareStandaloneMode();
        QVERIFY(m_pDock->IsCloseAllOnClose());
        // The 13 pages lose Output and Log. Reference Values moves from position 11 to 9, so in
        // this mode a tool box position no longer equals the page constant and GetPage() has to be
        // used.
        QCOMPARE(ToolBox()->count(), 11);
        QCOMPARE(ToolBox()->indexOf(m_pDock->GetPage(CSolverDataDock::OutputPage)), -1);
        QCOMPARE(ToolBox()->indexOf(m_pDock->GetPage(CSolverDataDock::LogPage)), -1);
        QCOMPARE(ToolBox()->itemText(9), QString("Reference Values"));

        // Close ends the event loop of its process, so it is tried in a second run of this
        // executable, not inside the running tests.
        QProcess qChild;
        qChild.setProcessChannelMode(QProcess::ForwardedChannels);
        qChild.start(QCoreApplication::applicationFilePath(), {"--standalone-child"});
        // Longer than the child's own limit of 30 seconds, so a Close that fails to end the loop
        // is reported as exit code 4 and not as a timeout here.
        QVERIFY(qChild.waitForFinished(60000));
        QCOMPARE(qChild.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qChild.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    // Checked before the test runner starts, so the child neither repeats the tests nor passes its
    // argument to Qt Test.
    if (argc == 2 && QByteArray(argv[1]) == "--standalone-child")
        return RunStandaloneChild(argc, argv);
    return RunStartupTest<TestSolverDataDock>(argc, argv);
}

#include "tst_solverdatadock.moc"
