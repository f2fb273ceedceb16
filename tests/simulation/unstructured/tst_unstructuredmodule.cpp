// The module that the unstructured solvers share, through a test module of
// its kind: its actions, menus, tool bars and item categories in the main
// window, the undo steps of its create actions, and its simulations on disk
// (save, open, analysis, reload, the display-file choice). The first tests
// run before any main window exists.
#include "core/preferences.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "render/viewer/oglviewer.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testmodule.h"
#include "support/testunsmodule.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// QIcon has no equality operator, so icons are compared by the pixels they render at 16 by 16. Two
// icons loaded separately from the same resource then count as equal.
QImage IconImage(const QIcon& qIcon)
{
    return qIcon.pixmap(16, 16).toImage();
}

// The camera block of a view matrix moved by x, with its rotation point.
QByteArray ViewerState(float x, const DVector3D& dRotation)
{
    // Starts from the default camera and moves it, so a state built with a non-zero x can be told
    // apart from the default block that a simulation without a viewer state is saved with.
    SCameraBlock sCamera = SimulationFormat::DefaultCamera();
    sCamera.qView.translate(x, 0.0f, 0.0f);
    return SimulationFormat::WriteViewerState(SimulationFormat::WriteCameraBlock(sCamera), dRotation);
}

// Reads a saved file without going through the module, so the tests see what is on disk. A failure
// gives a warning and whatever the frame holds by then; the caller's comparisons have to catch it.
// When the file cannot be opened, the reader is not called and the error text stays empty.
SSimulationFrame ReadFrame(const QString& sPath)
{
    SSimulationFrame sFrame;
    QFile qFile(sPath);
    QString sError;
    if (!qFile.open(QIODevice::ReadOnly) || !SimulationFormat::ReadFrame(&qFile, sFrame, sError))
        qWarning("cannot read %s: %s", qPrintable(sPath), qPrintable(sError));
    return sFrame;
}

// An empty result means either an empty file or one that could not be opened.
QByteArray ReadAll(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

// Creates the parent folders first, so a path such as "results/sub/a.disp" works in a fresh
// directory. QVERIFY returns from this helper alone: the test is marked as failed, but the calling
// function carries on.
void Touch(const QString& sPath)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile qFile(sPath);
    QVERIFY(qFile.open(QIODevice::WriteOnly));
    qFile.write("{}");
}

} // namespace

// One object serves all the tests, and Qt Test runs the slots in the order they are declared. The
// module, the folder and, once built, the main window carry over from one test to the next, so a
// test that needs the absence of a window has to stand before the first one that calls Window() or
// View().
class TestUnstructuredModule : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    // Shared by all the tests and not emptied between them, so each test picks file names of its
    // own.
    QTemporaryDir m_qDir;
    // Created in initTestCase and deleted in cleanupTestCase. As it outlives the single test,
    // flags changed on it must be set back by the test that changed them.
    CUnsTestModule* m_pModule = nullptr;
    CTestModule* m_pOther = nullptr;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    // Ids that cleanup() discards after each test. A simulation registered by a test belongs in
    // here, or it stays in the manager for the tests that follow.
    QVector<qint64> m_qOpened;

    // Builds the window on first use and keeps it until cleanupTestCase. The delay is what allows
    // the first test to run without one.
    CMainWindow& Window()
    {
        if (!m_pWindow) {
            m_pWindow = std::make_unique<CMainWindow>();
            m_pWindow->show();
        }
        return *m_pWindow;
    }
    // Asking for the view id creates the window as a side effect.
    qint64 View() { return Window().GetActiveViewerId(); }
    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

    // A new simulation of the module, active in the window's view.
    CUnsTestSimulation* NewActive()
    {
        Window();
        const qint64 nId = m_pModule->CreateSimulation();
        m_qOpened << nId;
        Manager()->SetActiveSimulationId(View(), nId);
        // Called by hand after the manager has the new active id, so that the window brings itself
        // up to date with that id before the test triggers actions.
        Window().SlotActiveSimulationChanged();
        return CUnsTestModule::Of(Manager()->GetSimulation(nId));
    }
    // Returns the id unchanged so that it can wrap a create or open call. The failure value -1 is
    // left out of the list, which therefore holds just real ids.
    qint64 Track(qint64 nId)
    {
        if (nId != -1)
            m_qOpened << nId;
        return nId;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // Must come before the QSettings below. On Unix, Qt finds the user's settings folder
        // through this variable, so the clear() is directed at the temporary folder instead of the
        // settings of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        m_pModule = new CUnsTestModule;
        m_pOther = new CTestModule(0, "Kovra", true, false);
        // Both modules are in the list before any test can build the main window. The second one
        // gives the module under test a neighbour whose files it has to refuse.
        CModuleInterface::GetModuleList() << m_pOther << m_pModule;
    }

    // The prompt is new for each test, so no recorded message or unused scripted answer reaches
    // the next one. The module lives on, so its call log has to be emptied here.
    void init()
    {
        m_pPrompt = std::make_unique<CScriptedPrompt>();
        m_pModule->m_qCalls.clear();
    }

    // Qt Test also calls this after a failed test, so simulations are discarded even when a
    // QVERIFY left the test early.
    void cleanup()
    {
        for (qint64 nId : m_qOpened)
            Manager()->DiscardSimulation(nId);
        m_qOpened.clear();
        // An empty hook replaces the one set by displayFileChoice, whose lambda refers to local
        // variables that are gone once that test returns.
        CListDialog::SetRunHook(CListDialog::RunHook());
        // Objects released with deleteLater() are destroyed when their event is delivered. Sending
        // these events here does it now, while the prompt is still in place, and not in the middle
        // of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pPrompt.reset();
    }

    void cleanupTestCase()
    {
        // The window goes first, while the module is still alive and listed; the module then
        // leaves the list before it is deleted, so the list never holds a dangling pointer to it.
        m_pWindow.reset();
        CModuleInterface::GetModuleList().removeAll(m_pModule);
        delete m_pModule;
    }

    // Without a main window: a camera block read at open goes back into the
    // file unchanged; a simulation never opened gets the default camera.
    void viewBlockKeptWithoutAWindow()
    {
        // Called directly because no window exists yet. The module has to cope with that, and its
        // log must show the tables being set up before anything else.
        m_pModule->Initialise();
        QCOMPARE(m_pModule->m_qCalls.first(), QString("tables"));
        QVERIFY(m_pModule->m_qCalls.contains("docks"));
        const QString sFirst = m_qDir.filePath("camera.orvik");
        const QString sSecond = m_qDir.filePath("camera2.orvik");
        // A plain number in place of View(), which would create the window this test has to do
        // without.
        const qint64 nView = 9;
        auto* pSimulation = new CUnsTestSimulation;
        const qint64 nId = Track(Manager()->AddSimulation(pSimulation, nView));
        QVERIFY(m_pModule->SaveSimulation(sFirst, nId));
        SSimulationFrame sFrame = ReadFrame(sFirst);
        QCOMPARE(sFrame.qCameraBlock, SimulationFormat::WriteCameraBlock(SimulationFormat::DefaultCamera()));
        QCOMPARE(sFrame.dRotationPoint, DVector3D());

        // The state now travels from the simulation to the first file, into the opened simulation
        // and out to the second file. It differs from the default in both camera and rotation
        // point, so a fallback to the default anywhere on the way shows up.
        pSimulation->SetViewerState(ViewerState(5.0f, DVector3D(1, 2, 3)));
        QVERIFY(m_pModule->SaveSimulation(sFirst, nId));
        const qint64 nOpened = Track(m_pModule->OpenSimulation(sFirst, nView));
        QVERIFY(nOpened != -1);
        QCOMPARE(Manager()->GetSimulation(nOpened)->GetViewerState(), ViewerState(5.0f, DVector3D(1, 2, 3)));
        QVERIFY(m_pModule->SaveSimulation(sSecond, nOpened));
        const SSimulationFrame sAgain = ReadFrame(sSecond);
        // The first file was overwritten since it was last read, and the old frame still holds the
        // default camera, so it is read again before the two blocks are compared.
        sFrame = ReadFrame(sFirst);
        QCOMPARE(sAgain.qCameraBlock, sFrame.qCameraBlock);
        QCOMPARE(sAgain.dRotationPoint, DVector3D(1, 2, 3));
        QCOMPARE(sAgain.sModuleName, QString("UnsTest"));
        QCOMPARE(CUnsTestModule::Of(Manager()->GetSimulation(nOpened))->m_nMode, qint64(0));
    }

    void itemTypes_data()
    {
        QTest::addColumn<qint64>("nBit");
        QTest::addColumn<QString>("sText");
        QTest::newRow("blocks") << qint64(1) << "Unstructured Blocks";
        QTest::newRow("boundary conditions") << qint64(2) << "Boundary Conditions";
        QTest::newRow("log files") << qint64(32) << "Log Files";
        QTest::newRow("streamlines") << qint64(64) << "Streamlines";
        // Not a single category: 3 is 1 and 2 combined, and a combination has no text of its own.
        QTest::newRow("two bits") << qint64(3) << "";
        // The highest category bit is 64, so 128 is the first one past it.
        QTest::newRow("past the end") << qint64(128) << "";
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-4) << "";
    }

    void itemTypes()
    {
        QFETCH(qint64, nBit);
        QFETCH(QString, sText);
        QCOMPARE(m_pModule->GetItemTypeText(nBit), sText);
        // Text and icon go together: a value has an icon exactly when it has a text.
        QCOMPARE(m_pModule->GetItemTypeIcon(nBit).isNull(), sText.isEmpty());
        // Names are looked up by type index, not by bit, hence the minus one. Bit 1 gives index 0,
        // "Block"; bit 2 gives index 1, "Log", although the category text of bit 2 is "Boundary
        // Conditions". The rows for 0 and -4 pass negative indices, -1 and -5, which must give
        // "Unknown".
        QCOMPARE(m_pModule->GetItemTypeName(nBit - 1), nBit == 1 ? QString("Block") : nBit == 2 ? QString("Log")
                                                                                               : QString("Unknown"));
    }

    // Each create action runs its hook once inside one undo step; Modify
    // opens the editors without one.
    void createActionsAreUndoSteps()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        // The end of the log entry expected from each hook: the simulation's id, then the view's
        // id.
        const QString sTail = QString(" %1 %2 true in action").arg(pSimulation->GetId()).arg(View());
        const QList<QPair<QString, QString>> qActions{{"Coordinate Surface", "coordinate surface" + sTail},
                                                      {"ISO Surface", "iso surface" + sTail},
                                                      {"Extreme Point", "extreme point" + sTail},
                                                      {"Streamlines", "streamline" + sTail}};
        for (int n = 0; n < qActions.size(); ++n) {
            // "Extreme Point" and "Streamlines" also name toggles; the create actions come first.
            QAction* pAction = m_pModule->Action(qActions[n].first);
            QVERIFY(pAction && !pAction->isCheckable());
            m_pModule->m_qCalls.clear();
            pAction->trigger();
            QCOMPARE(m_pModule->m_qCalls, QStringList{qActions[n].second});
            // The count grows by exactly one per action, from 1 to 4 over the loop. An action that
            // opened a second step, or none, would be caught at its own turn.
            QCOMPARE(pSimulation->GetUndoCount(), n + 1);
        }
        m_pModule->Action("STAR CD...")->trigger();
        m_pModule->Action("CGNS...")->trigger();
        // Four steps from the loop and one for each of the two imports.
        QCOMPARE(pSimulation->GetUndoCount(), 6);
        QVERIFY(m_pModule->m_qCalls.last().startsWith("cgns"));

        m_pModule->ModifyAction()->trigger();
        QCOMPARE(pSimulation->m_qCalls, QStringList{QString("selection %1").arg(View())});
        QCOMPARE(pSimulation->GetUndoCount(), 6);
        m_pModule->Action("Solver...")->trigger();
        QCOMPARE(m_pModule->m_qCalls.last(), QString("solver %1").arg(pSimulation->GetId()));
        QVERIFY(pSimulation->Undo());
        // Six create steps gave six items; undoing the last one leaves five, so a step covers the
        // whole item it created.
        QCOMPARE(pSimulation->GetItemCount(), 5);
    }

    void actionStatesAndToggles()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        // A simulation of another type, registered in the same view. The module's queries must
        // answer for it with zero, false or an empty list.
        const qint64 nForeign = Track(Manager()->AddSimulation(new CTestSimulation, View()));
        const qint64 nId = pSimulation->GetId();

        // This flag is all that changes between the two UpdateActionStates calls, so Modify must
        // follow it.
        pSimulation->m_bCompatible = true;
        m_pModule->UpdateActionStates(View(), nId);
        QVERIFY(m_pModule->ModifyAction()->isEnabled());
        QCOMPARE(IconImage(m_pModule->StartAction()->icon()), IconImage(QIcon(":/Icons/start.ico")));
        QVERIFY(!m_pModule->StopAction()->isEnabled());
        pSimulation->m_bCompatible = false;
        m_pModule->UpdateActionStates(View(), nId);
        QVERIFY(!m_pModule->ModifyAction()->isEnabled());

        // All seven toggles are on: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127.
        QCOMPARE(m_pModule->GetToggleMask(nId), qint64(127));
        QCOMPARE(m_pModule->GetToggleMask(nForeign), qint64(0));
        // The order matters and is not numeric: streamlines (64) come before log files (32).
        QCOMPARE(m_pModule->GetCreatableItemTypes(nId), (QVector<qint64>{1, 2, 4, 8, 16, 64, 32}));
        QVERIFY(m_pModule->GetCreatableItemTypes(nForeign).isEmpty());
        QStringList qOffered;
        for (QAction* p : m_pModule->GetSimulationActions(nId))
            qOffered << p->text();
        QCOMPARE(qOffered, (QStringList{"Boundary Conditions", "Blocks", "Coordinate Surfaces", "ISO Surfaces",
                                        "Extreme Point", "Streamlines", "Log Files"}));
        QAction* pStreamlines = m_pModule->GetToggleActions().last();
        QCOMPARE(pStreamlines->text(), QString("Streamlines"));
        pStreamlines->setChecked(false);
        // Switching off the streamlines takes their bit away: 127 - 64 = 63.
        QCOMPARE(m_pModule->GetToggleMask(nId), qint64(63));
        // The toggle belongs to the shared module, so it is switched on again for the tests that
        // follow.
        pStreamlines->setChecked(true);

        QVERIFY(m_pModule->IsEditableSimulation(nId) && m_pModule->CanSaveSimulation(nId));
        QVERIFY(!m_pModule->IsEditableSimulation(nForeign) && !m_pModule->CanSaveSimulation(nForeign));
        QVERIFY(!m_pModule->IsAnalysisSimulation(nId));
        pSimulation->m_nMode = 5;
        QVERIFY(m_pModule->IsAnalysisSimulation(nId));
        QVERIFY(!m_pModule->IsAnalysisSimulation(nForeign));
    }

    // The module's GUI shows for its simulations and hides for any other.
    void guiFollowsTheSimulation()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        const qint64 nForeign = Track(Manager()->AddSimulation(new CTestSimulation, View()));
        // True when all the elements are in the given state. AllShown(false) is thus stricter than
        // !AllShown(true): a single menu or action left visible makes it fail.
        auto AllShown = [&](bool bShown) {
            for (QMenu* p : m_pModule->GetMenus())
                if (p->menuAction()->isVisible() != bShown)
                    return false;
            for (QToolBar* p : m_pModule->GetToolBars())
                if (p->isHidden() == bShown)
                    return false;
            for (QAction* p : m_pModule->GetImportActions() + m_pModule->GetExportActions() +
                                  m_pModule->GetExtraActions() + m_pModule->GetToggleActions())
                if (p->isVisible() != bShown)
                    return false;
            return m_pModule->StartAction()->isVisible() == bShown;
        };
        QStringList qMenus;
        for (QMenu* p : m_pModule->GetMenus())
            qMenus << p->title();
        QCOMPARE(qMenus, (QStringList{"Create", "Simulation"}));
        QStringList qRun;
        for (QAction* p : m_pModule->GetToolBars().last()->actions())
            qRun << p->text();
        QCOMPARE(qRun, (QStringList{"Stop Run", "Start Run..."}));

        m_pModule->UpdateGui(pSimulation->GetId());
        QVERIFY(AllShown(true));
        m_pModule->UpdateGui(nForeign);
        QVERIFY(AllShown(false));
        // Shown once more after being hidden, which proves that hiding can be reversed. The id -1,
        // no simulation at all, is then treated like a foreign one.
        m_pModule->UpdateGui(pSimulation->GetId());
        QVERIFY(AllShown(true));
        m_pModule->UpdateGui(-1);
        QVERIFY(AllShown(false));
    }

    void contextMenu()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        const qint64 nForeign = Track(Manager()->AddSimulation(new CTestSimulation, View()));
        // The module fills in the same entries for its own simulation and for a foreign one; an id
        // without a simulation leaves the menu empty.
        for (qint64 nId : {pSimulation->GetId(), nForeign}) {
            QMenu qMenu;
            m_pModule->FillContextMenu(&qMenu, nId);
            QStringList q;
            for (QAction* p : qMenu.actions())
                q << (p->isSeparator() ? "-" : p->text());
            QCOMPARE(q, (QStringList{"Modify", "-", "Coordinate Surface", "-"}));
        }
        QMenu qEmpty;
        m_pModule->FillContextMenu(&qEmpty, 4711);
        QVERIFY(qEmpty.actions().isEmpty());
    }

    // Save then open: the same pack and items; opened in an explicit view
    // the window's camera stays while the file's camera is kept.
    void saveAndOpen()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        pSimulation->SetString("Directory", "/results/x", QString());
        const qint64 nBlock = pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(pSimulation->FindItem(nBlock, -1));
        pBlock->SetText(0, "mesh");
        pBlock->AddBC("inlet", 1, true);
        pBlock->SetDouble("BC.1.Parameter.Mach", 0.8, 999999);
        pSimulation->CreateItem(3, 1, true, -1, -1, 0);
        // Moves the stored camera away from the window's, so that the check after opening would
        // notice the file's camera being applied to the viewer.
        pSimulation->SetViewerState(ViewerState(2.0f, DVector3D(4, 5, 6)));
        const QString sPath = m_qDir.filePath("saved.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        QCOMPARE(pSimulation->GetFileName(), sPath);
        // A successful save records the file name and the state just written, so the saved state
        // equals the current one.
        QCOMPARE(pSimulation->GetSavedState(), pSimulation->Serialize());
        QVERIFY(!m_pModule->SaveSimulation(sPath, 4711));

        COglViewer* pViewer = Window().GetActiveViewer();
        QVERIFY(pViewer);
        // A copy, taken before the file is opened, since the viewer's own matrix is what might
        // change.
        const QMatrix4x4 qCamera = pViewer->GetCameraOperator().m_qViewMatrix;
        const qint64 nOpened = Track(m_pModule->OpenSimulation(sPath, View()));
        QVERIFY2(nOpened != -1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(pViewer->GetCameraOperator().m_qViewMatrix, qCamera);
        ISimulation* pOpened = Manager()->GetSimulation(nOpened);
        const SSimulationFrame sFrame = ReadFrame(sPath);
        QCOMPARE(pOpened->GetViewerState(), SimulationFormat::WriteViewerState(sFrame.qCameraBlock, sFrame.dRotationPoint));
        // The qualified call skips any override and serializes the data pack alone. The items are
        // compared one by one below.
        QCOMPARE(pOpened->CDataPack::Serialize(), pSimulation->CDataPack::Serialize());
        QCOMPARE(pOpened->GetItemCount(), 2);
        for (int n = 0; n < 2; ++n) {
            const CItem* pA = pSimulation->GetItems(-1)[n];
            const CItem* pB = pOpened->GetItems(-1)[n];
            QCOMPARE(pB->GetId(), pA->GetId());
            QCOMPARE(pB->GetType(), pA->GetType());
            QCOMPARE(pB->CDataPack::Serialize(), pA->CDataPack::Serialize());
            QCOMPARE(pB->GetText(0), pA->GetText(0));
        }
        // The item must come back as the module's own class and not just with the same type
        // number.
        QVERIFY(dynamic_cast<CUnsBlock*>(pOpened->GetItems(-1)[0]));
        QCOMPARE(m_pModule->IsAnalysisSimulation(nOpened), false);
    }

    // Files that are not the module's, or damaged, register nothing.
    void refusedFiles()
    {
        Window();
        auto* pForeign = new CTestSimulation;
        const qint64 nForeign = Track(Manager()->AddSimulation(pForeign, View()));
        const QString sOther = m_qDir.filePath("other.orvik");
        QVERIFY(CSimulationFile::Save(sOther, "Kovra", pForeign, -1));
        const QString sGood = m_qDir.filePath("good.orvik");
        // Written under this module's name to get a well-formed file, which is then cut short. The
        // shortened copy fails for its damage and not for its module name.
        QVERIFY(CSimulationFile::Save(sGood, "UnsTest", pForeign, -1));
        const QByteArray qGood = ReadAll(sGood);
        const QString sDamaged = m_qDir.filePath("damaged.orvik");
        QFile qDamaged(sDamaged);
        QVERIFY(qDamaged.open(QIODevice::WriteOnly));
        // Drops the last nine bytes, so the file begins correctly and ends too early.
        qDamaged.write(qGood.left(qGood.size() - 9));
        qDamaged.close();

        const QVector<qint64> qBefore = Manager()->GetSimulationIds();
        for (const QString& sPath : {sOther, sDamaged, m_qDir.filePath("missing.orvik")}) {
            // Cleared in each round, because every refused file must produce exactly one message.
            m_pPrompt->m_qMessages.clear();
            QCOMPARE(m_pModule->OpenSimulation(sPath, -1), qint64(-1));
            QCOMPARE(Manager()->GetSimulationIds(), qBefore);
            QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
            QVERIFY2(m_pPrompt->m_qMessages.first().startsWith("C:Open Simulation:"),
                     qPrintable(m_pPrompt->m_qMessages.first()));
        }
        Q_UNUSED(nForeign);
    }

    // A save that cannot be completed keeps the previous file whole.
    void failedSaveKeepsThePreviousFile()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        // A folder in place of the file: the new file cannot replace it.
        const QString sFolder = m_qDir.filePath("taken.orvik");
        // The inner folder keeps the target from being empty, so it cannot be quietly replaced by
        // a file, and its survival is checked after the failed save.
        QVERIFY(QDir().mkpath(sFolder + "/inner"));
        QVERIFY(!m_pModule->SaveSimulation(sFolder, pSimulation->GetId()));
        QVERIFY(QFileInfo(sFolder + "/inner").isDir());
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY(m_pPrompt->m_qMessages.first().startsWith("C:Save Simulation:"));
        QCOMPARE(pSimulation->GetFileName(), QString());
        // Looks for temporary files named after the target with a further suffix, hidden ones
        // included. A failed save must leave none behind.
        QVERIFY(QDir(m_qDir.path()).entryList({"taken.orvik.*"}, QDir::Files | QDir::Hidden).isEmpty());

        // Root is not bound by permission bits, so the second half would not fail as intended. The
        // checks above have already run by then.
        if (::geteuid() == 0)
            QSKIP("running as root: a read-only folder can still be written");
        const QString sLocked = m_qDir.filePath("locked");
        QVERIFY(QDir().mkpath(sLocked));
        const QString sPath = sLocked + "/sim.orvik";
        QVERIFY(m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        const QByteArray qBefore = ReadAll(sPath);
        // Changes the simulation after the good save, so a second write that did go through would
        // differ from the bytes kept in qBefore.
        pSimulation->CreateItem(4, 0, false, -1, -1, 0);
        // The folder is locked rather than the file: without write permission on it, no new file
        // can be created there or moved over the old one.
        QVERIFY(QFile::setPermissions(sLocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        m_pPrompt->m_qMessages.clear();
        QVERIFY(!m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        // Made writable again before the remaining checks, so that the temporary directory can be
        // removed at the end.
        QFile::setPermissions(sLocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(ReadAll(sPath), qBefore);
        QVERIFY(m_pPrompt->m_qMessages.first().startsWith("C:Save Simulation:"));
    }

    void analysisSimulations()
    {
        Window();
        const QVector<qint64> qBefore = Manager()->GetSimulationIds();
        // Plays a user who cancels the folder choice: no id is returned and no simulation stays
        // registered.
        m_pModule->m_bChooseFolder = false;
        QCOMPARE(m_pModule->CreateAnalysisSimulation(QString(), -1), qint64(-1));
        QCOMPARE(Manager()->GetSimulationIds(), qBefore);
        m_pModule->m_bChooseFolder = true;
        // Here the folder is chosen but loading fails. The log shows that the load was tried, and
        // the manager must be back to the ids it had before.
        m_pModule->m_bLoadResults = false;
        QCOMPARE(m_pModule->CreateAnalysisSimulation(QString(), -1), qint64(-1));
        QCOMPARE(Manager()->GetSimulationIds(), qBefore);
        QVERIFY(m_pModule->m_qCalls.last().startsWith("load"));
        m_pModule->m_bLoadResults = true;

        const qint64 nId = Track(m_pModule->CreateAnalysisSimulation(QString(), -1));
        QVERIFY(nId != -1);
        // The view was given as -1, and the simulation ends up in the window's active view.
        QVERIFY(Manager()->IsSimulationInViewer(View(), nId));
        QVERIFY(m_pModule->IsAnalysisSimulation(nId));
        auto* pSimulation = CUnsTestModule::Of(Manager()->GetSimulation(nId));
        QCOMPARE(pSimulation->m_nMode, qint64(2));

        // One time level: everything is reloaded without a question.
        pSimulation->AddTimes(1);
        m_pModule->m_qCalls.clear();
        QVERIFY(m_pModule->ReloadSimulationData(nId));
        QCOMPARE(m_pModule->m_qCalls, QStringList{QString("reload all %1").arg(nId)});
        QVERIFY(m_pPrompt->m_qMessages.isEmpty());
        // Several: the menu decides; closing it reloads nothing.
        pSimulation->AddTimes(1);
        m_pModule->m_qCalls.clear();
        QVERIFY(!m_pModule->ReloadSimulationData(nId));
        QCOMPARE(m_pPrompt->m_qMessages, QStringList{"M:Load additional transient data|Reload all simulations' data"});
        QVERIFY(m_pModule->m_qCalls.isEmpty());
        // Answers by position for the next two menus: 0 picks the additional data, 1 picks
        // reloading everything. With no answer queued, as above, the menu counts as closed.
        m_pPrompt->m_qMenuChoices << 0 << 1;
        QVERIFY(m_pModule->ReloadSimulationData(nId));
        QVERIFY(m_pModule->ReloadSimulationData(nId));
        QCOMPARE(m_pModule->m_qCalls,
                 (QStringList{QString("reload additional %1").arg(nId), QString("reload all %1").arg(nId)}));

        // Simulations being edited, and others' simulations, are not reloaded.
        CUnsTestSimulation* pEdited = NewActive();
        QVERIFY(!m_pModule->ReloadSimulationData(pEdited->GetId()));
        QVERIFY(!m_pModule->ReloadSimulationData(4711));
    }

    // The display files under the results folder, newest first, the
    // current one on top; the walk does not follow a link back up.
    void displayFileChoice()
    {
        const qint64 nId = Track(m_pModule->CreateAnalysisSimulation(QString(), -1));
        auto* pSimulation = CUnsTestModule::Of(Manager()->GetSimulation(nId));
        Manager()->SetActiveSimulationId(View(), nId);
        const QString sRoot = m_qDir.filePath("results");
        const QStringList qFiles{sRoot + "/2024-01-05~10:00:00~analyze.disp", sRoot + "/2024-03-01~09:00:00~analyze.disp",
                                 sRoot + "/2024-02-01~08:00:00~analyze.disp", sRoot + "/sub/a.disp"};
        for (const QString& s : qFiles)
            Touch(s);
        Touch(sRoot + "/notes.txt");
        // The link points back to the results folder. A walk that followed it would meet the same
        // files again, and the list below would have more than four rows.
        QVERIFY(QFile::link(sRoot, sRoot + "/sub/loop"));

        QStringList qShown, qTips;
        int nRuns = 0;
        bool bCheck = false;
        // Stands in for the user: it notes the rows and tool tips, ticks the check box if asked to
        // and confirms. It selects no row, so what gets loaded is the dialog's own preselection.
        // The lists are emptied on each run because the hook is used twice.
        CListDialog::SetRunHook([&](CListDialog& qDialog) {
            ++nRuns;
            qShown.clear();
            qTips.clear();
            QTableWidget* pTable = qDialog.GetTable();
            for (int r = 0; r < pTable->rowCount(); ++r) {
                qShown << pTable->item(r, 0)->text();
                qTips << pTable->item(r, 0)->toolTip();
            }
            if (bCheck)
                qDialog.findChild<QCheckBox*>()->setChecked(true);
            qDialog.on_m_pOKB_clicked();
            return int(QDialog::Accepted);
        });

        // An empty or missing folder offers nothing.
        m_pModule->Action("Analyze Display...")->trigger();
        pSimulation->SetString("Directory", sRoot + "/missing", QString());
        m_pModule->Action("Analyze Display...")->trigger();
        QCOMPARE(nRuns, 0);

        pSimulation->SetString("Directory", sRoot, QString());
        pSimulation->SetDisplayFileName(qFiles[0]);
        const int nUndo = pSimulation->GetUndoCount();
        m_pModule->Action("Analyze Display...")->trigger();
        QCOMPARE(nRuns, 1);
        // Newest first goes by the text of the names, not by the order in which the files were
        // created: "a.disp" sorts above the names starting with "2024", then come March and
        // February. The January file would be last but is the current one, so it moves to the top.
        QCOMPARE(qShown, (QStringList{"2024-01-05~10:00:00~analyze.disp", "a.disp", "2024-03-01~09:00:00~analyze.disp",
                                      "2024-02-01~08:00:00~analyze.disp"}));
        // The rows show bare file names; the tool tip carries the full path, which tells files in
        // different folders apart.
        QCOMPARE(qTips.first(), qFiles[0]);
        QCOMPARE(qTips[1], qFiles[3]);
        QCOMPARE(pSimulation->m_qCalls, QStringList{QString("display %1 %2").arg(qFiles[0]).arg(View())});
        // Loading a display file is not an undo step.
        QCOMPARE(pSimulation->GetUndoCount(), nUndo);
        QVERIFY(!m_pModule->m_qCalls.join(',').contains("reload"));

        // "Read Data (Refresh)" reloads after loading; a current file that
        // is not among the found ones is put on top.
        bCheck = true;
        pSimulation->SetDisplayFileName(m_qDir.filePath("elsewhere/old.disp"));
        m_pModule->Action("Analyze Display...")->trigger();
        // The four files found plus the current one, which was never created on disk and is listed
        // all the same.
        QCOMPARE(qShown.size(), 5);
        QCOMPARE(qShown.first(), QString("old.disp"));
        QCOMPARE(qShown[1], QString("a.disp"));
        QVERIFY(m_pModule->m_qCalls.last().startsWith("reload all"));
    }

    void exportInputFile()
    {
        CUnsTestSimulation* pSimulation = NewActive();
        m_pModule->Action("Input File...")->trigger();
        // No file name is queued, so the dialog counts as cancelled: it was shown, but the export
        // hook must not run.
        QCOMPARE(m_pPrompt->m_qMessages, QStringList{"S:Save Input File::All Files (*)"});
        QVERIFY(m_pModule->m_qCalls.isEmpty());
        m_pPrompt->m_qFiles << "/tmp/x/inputfile";
        m_pModule->Action("Input File...")->trigger();
        // The chosen path reaches the export hook unchanged, together with the id of the active
        // simulation.
        QCOMPARE(m_pModule->m_qCalls, QStringList{QString("export %1 /tmp/x/inputfile").arg(pSimulation->GetId())});
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestUnstructuredModule>(argc, argv);
}
#include "tst_unstructuredmodule.moc"
