// The split area of the real main window: splitting, closing, expanding and
// activating 3-D views, the questions before a view takes its simulations
// along, the camera commands of the View menu with linked views, camera
// memories, rotation axis, demotion and mouse modes. Runs under Xvfb; exits
// 77 without an OpenGL context.
#include "core/preferences.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mouseclickreceiver.h"
#include "mainwindow/terminaldockwidget.h"
#include "postprocessing/vieworientation.h"
#include "remote/process.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/viewdescription.h"
#include "support/testmodule.h"
#include "support/testsimulation.h"

#include <QAction>
#include <QGridLayout>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A simulation that warns before it closes while its solver runs, or
// always when told to.
class CWarningSimulation : public CTestSimulation
{
public:
    // Both warnings share one override, and the running solver wins: m_sWarning is only returned
    // while IsRunning() is false, so a simulation can change its answer when its process is
    // killed.
    QString GetCloseWarning() override
    {
        if (IsRunning())
            return "The solver is still running. Close anyway?";
        return m_sWarning;
    }
    QString m_sWarning;
};

// A receiver of picked points that counts them.
class CPointReceiver : public QObject, public IMouseClickReceiver
{
public:
    // Points are kept in order of arrival, so a test can check how many were delivered and which
    // one came first.
    void ReceiveMouseClick(const DVector3D& dPoint) override { m_qPoints << dPoint; }
    QVector<DVector3D> m_qPoints;
};

// The splitter tree holds every view once: leaves hold one view, inner
// splitters two splitters; the first view may sit alone in the root.
bool TreeIsWhole(const CMainWindow& qWindow, QString* pWhy)
{
    // Comparing the list sizes alone would pass if one view sat in two leaves while another had
    // none; the set of distinct widgets catches that case.
    const QList<QWidget*> qLeaves = CMainWindow::GetViewersInLayoutOrder(qWindow.GetRootSplitter());
    QSet<QWidget*> qSeen;
    for (QWidget* p : qLeaves)
        qSeen.insert(p);
    if (qLeaves.size() != qWindow.GetViewers().size() || qSeen.size() != qLeaves.size()) {
        *pWhy = QString("%1 leaves for %2 views").arg(qLeaves.size()).arg(qWindow.GetViewers().size());
        return false;
    }
    // The lambda calls itself, so it needs a named std::function type that it can capture by
    // reference. bRoot only changes the message; the shape rule is the same at every depth.
    std::function<bool(QSplitter*, bool)> fCheck = [&](QSplitter* pSplitter, bool bRoot) {
        int nSplitters = 0, nViews = 0;
        for (int i = 0; i < pSplitter->count(); ++i) {
            if (auto* pInner = qobject_cast<QSplitter*>(pSplitter->widget(i))) {
                ++nSplitters;
                // A failing inner splitter has already written *pWhy, so the outer levels return
                // without overwriting it and the innermost fault is the one reported.
                if (!fCheck(pInner, false))
                    return false;
            } else {
                ++nViews;
            }
        }
        // A splitter with a single inner splitter fails here. That is the shape a close would
        // leave behind if it removed a leaf without lifting the remaining half up one level.
        const bool bOk = (nViews == 1 && nSplitters == 0) || (nViews == 0 && nSplitters == 2);
        if (!bOk)
            *pWhy = QString("a %1splitter with %2 views and %3 splitters").arg(bRoot ? "root " : "").arg(nViews).arg(nSplitters);
        return bOk;
    };
    return fCheck(qWindow.GetRootSplitter(), true);
}

// Compares element by element with an absolute tolerance, because views turned by several float
// rotations do not return to bit-identical values.
bool MatrixNear(const QMatrix4x4& a, const QMatrix4x4& b, float fTolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (qAbs(a(r, c) - b(r, c)) > fTolerance)
                return false;
    return true;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so every case
// starts from a fresh window with view 1 alone. The preferences and the simulation manager are
// process-wide singletons and must be brought back to a clean state by hand between cases.
class TestViews : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    // Keys are positions that move up when a view closes, so the same key can name another view
    // afterwards. Look the view up again after a close, or hold the pointer.
    COglViewer* View(qint64 nKey) const { return m_pWindow->FindViewerByKey(nKey); }

    // "h"/"v" and "copy"/"instance"/"empty": splits the view of the key.
    void Split(qint64 nKey, const QString& sKind, Qt::Orientation eOrientation = Qt::Horizontal)
    {
        // Anything other than "copy" or "instance" becomes an empty split. The trailing 0 in the
        // slot call is the item kind, which matters for analysis views and not for the three kinds
        // used here.
        const ViewSplit_e eSplit =
            sKind == "copy" ? ViewSplitCopy : (sKind == "instance" ? ViewSplitInstance : ViewSplitEmpty);
        m_pWindow->SlotViewerSplit(nKey, eOrientation, eSplit, 0);
    }

    // Steps: "split K kind h|v", "close K", "activate K".
    void Run(const QStringList& qSteps)
    {
        // Keys in a step are those valid when the step runs, not those at the start: after "close
        // 2" the former view 3 is addressed as 2. A step with an unknown first word is skipped.
        for (const QString& sStep : qSteps) {
            const QStringList q = sStep.split(' ');
            // q.value(3) yields an empty string when the fourth word is absent, so "split 1 copy"
            // splits horizontally, while "split 2 copy v" has the fourth word and splits
            // vertically.
            if (q[0] == "split")
                Split(q[1].toLongLong(), q[2], q.value(3) == "v" ? Qt::Vertical : Qt::Horizontal);
            else if (q[0] == "close")
                m_pWindow->SlotViewerClose(q[1].toLongLong());
            else if (q[0] == "activate")
                m_pWindow->SlotViewerActivated(q[1].toLongLong());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // Must come before the first QSettings object is made, since Qt takes the user
        // configuration directory from this variable. The tests then write into the temporary
        // directory and leave the settings of whoever runs them alone.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        // Done once per run because the module list is static; in init() it would grow by one
        // entry with each test.
        CModuleInterface::GetModuleList() << new CTestModule(0, "Kovra", true, false);
    }

    void init()
    {
        // Stored settings and the in-memory preferences are both reset before the window is
        // constructed, so that nothing it reads while starting up stems from the previous test.
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences::Instance() = CPreferences();
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
        // The tests read frame sizes, visibility and camera rectangles, which only have their real
        // values once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }

    void cleanup()
    {
        // Hooks go first: a test may have installed lambdas that capture its local variables by
        // reference, and those are gone by now. Destroying the window with such hooks still in
        // place could call into them.
        CSimulationManager::SetProcessHooks(SProcessHooks());
        m_pWindow.reset();
        // No event loop runs between tests, so objects handed to deleteLater() have to be flushed
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The manager outlives the window. A simulation left over here would turn up in the next
        // test, so the leak is reported where it arises.
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    }

    void keysAndNumbers_data()
    {
        QTest::addColumn<QStringList>("qSteps");
        // Each view is written as id:number:key, followed by "a" with the active key and "c" with
        // the next free key. "1:1:2" is therefore a second view, key 2, showing the same id 1 and
        // number 1 as the first.
        QTest::addColumn<QStringList>("qExpected");
        QTest::newRow("start") << QStringList() << QStringList{"1:1:1", "a1", "c2"};
        QTest::newRow("copy of the only view") << QStringList{"split 1 copy"}
                                               << QStringList{"1:1:1", "2:2:2", "a2", "c3"};
        QTest::newRow("instance shares id and number")
            << QStringList{"split 1 instance"} << QStringList{"1:1:1", "1:1:2", "a2", "c3"};
        QTest::newRow("empty has a new id") << QStringList{"split 1 empty v"}
                                            << QStringList{"1:1:1", "2:2:2", "a2", "c3"};
        // The second split makes id 3 with key 3 and activates it. Closing key 2 moves id 3 up to
        // key 2 and number 2, and the active key follows the view from 3 to 2.
        QTest::newRow("closing 2 of 3 keeps view 3 active")
            << QStringList{"split 1 copy", "split 2 copy v", "close 2"} << QStringList{"1:1:1", "3:2:2", "a2", "c3"};
        // Ids 1, 2, 3 hold keys 1, 2, 3. When key 1 closes while active, ids 2 and 3 move to keys
        // 1 and 2, and the active key stays 1, now meaning id 2. Ids are not renumbered.
        QTest::newRow("closing active key 1 activates the new key 1")
            << QStringList{"split 1 copy", "split 2 empty", "activate 1", "close 1"}
            << QStringList{"2:1:1", "3:2:2", "a1", "c3"};
        // Id 2 has keys 2 and 3. After key 2 closes, id 2 still has a view, so its number 2 stays
        // in use and only the key drops from 3 to 2.
        QTest::newRow("an instance keeps the number when its twin closes")
            << QStringList{"split 1 copy", "split 2 instance v", "close 2"} << QStringList{"1:1:1", "2:2:2", "a2", "c3"};
        // Before the close, ids 1, 2, 3, 3 carry numbers 1, 2, 3, 3. Without id 2, both views of
        // id 3 go from number 3 to 2 together, while their keys become 2 and 3.
        QTest::newRow("numbers close their gaps")
            << QStringList{"split 1 empty", "split 2 empty", "split 3 instance v", "close 2", "activate 1"}
            << QStringList{"1:1:1", "3:2:2", "3:2:3", "a1", "c4"};
        QTest::newRow("the last view stays") << QStringList{"close 1"} << QStringList{"1:1:1", "a1", "c2"};
    }

    void keysAndNumbers()
    {
        QFETCH(QStringList, qSteps);
        QFETCH(QStringList, qExpected);
        Run(qSteps);
        QCOMPARE(DescribeViews(*m_pWindow), qExpected);
        // Checks the flag of every view against the window's active key, so two views marked
        // active, or none, would fail.
        for (const COglViewer* p : m_pWindow->GetViewers())
            QCOMPARE(p->IsActive(), p->GetViewKey() == m_pWindow->GetActiveViewerKey());
        QString sWhy;
        QVERIFY2(TreeIsWhole(*m_pWindow, &sWhy), qPrintable(sWhy));
    }

    void copyCarriesSimulationsInstanceClosesQuietly()
    {
        // Declared before any view can close, so that a question is recorded here instead of
        // opening a modal dialog that would block the run.
        CScriptedPrompt qPrompt;
        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nFirst = pManager->AddSimulation(new CTestSimulation, 1);
        const qint64 nSecond = pManager->AddSimulation(new CTestSimulation, 1);
        pManager->SetActiveSimulationId(1, nSecond);

        // The views' own split menus raise the requests.
        View(1)->findChild<QAction*>("actionHCopy")->trigger();
        // The manager is addressed by view id, not by key. Here the two agree; the instance
        // further down has key 4 but id 1.
        QCOMPARE(pManager->GetSimulationIdsInViewer(2), (QVector<qint64>{nFirst, nSecond}));
        QCOMPARE(pManager->GetActiveSimulationId(2), nSecond);
        QCOMPARE(m_pWindow->GetActiveViewerId(), qint64(2));
        QCOMPARE(m_pWindow->GetActiveSimulationId(), nSecond);

        View(2)->findChild<QAction*>("actionVEmpty")->trigger();
        QVERIFY(pManager->GetSimulationIdsInViewer(3).isEmpty());
        // -1 means that the active view has no active simulation.
        QCOMPARE(m_pWindow->GetActiveSimulationId(), qint64(-1));
        // An empty split starts with a default camera, not with the camera of the view it was
        // split from.
        QCOMPARE(View(3)->GetCameraOperator().m_qViewMatrix, QMatrix4x4());
        QCOMPARE(View(3)->GetCameraOperator().m_dCenterX, 0.0);

        View(1)->findChild<QAction*>("actionVInstance")->trigger();
        QCOMPARE(View(4)->GetViewId(), qint64(1));
        // Key 4 is an instance of id 1, so view 1 still shows the simulations after it closes.
        // Nothing would be lost, hence no question is expected.
        View(4)->findChild<QToolButton*>("m_pCloseViewB")->click();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(pManager->GetSimulationIdsInViewer(1), (QVector<qint64>{nFirst, nSecond}));
        QCOMPARE(m_pWindow->GetViewers().size(), 3);
    }

    void closingTheLastViewOfAnIdAsksFirst()
    {
        CScriptedPrompt qPrompt;
        // A stand-in solver process that runs until it is killed, for the
        // first simulation only.
        bool bRunning = true;
        // The hooks capture this by reference. Until AddSimulation has returned and its id is
        // stored here, no process counts as running, because -1 matches no id.
        qint64 nRunning = -1;
        SProcessHooks sHooks;
        sHooks.fCreate = [](qint64 nId) {
            auto* p = new CProcess;
            p->SetId(nId);
            return p;
        };
        sHooks.fIsRunning = [&](const CProcess* p) { return bRunning && p->GetId() == nRunning; };
        sHooks.fKill = [&](CProcess* p) {
            if (p->GetId() == nRunning)
                bRunning = false;
        };
        // The process object is deleted through the event queue, not at once, so code still
        // holding it further up the call stack is not left with a dangling pointer.
        sHooks.fRelease = [](CProcess* p) { p->deleteLater(); };
        CSimulationManager::SetProcessHooks(sHooks);
        CSimulationManager* pManager = CSimulationManager::Instance();
        // The running one in view 1 and view 2; the warning one in view 2 only.
        nRunning = pManager->AddSimulation(new CWarningSimulation, 1);
        QVERIFY(pManager->IsProcessRunning(nRunning));
        Split(1, "copy");
        auto* pWarning = new CWarningSimulation;
        pWarning->m_sWarning = "Unsaved changes. Close anyway?";
        const qint64 nWarning = pManager->AddSimulation(pWarning, 2);
        // The third view becomes the active one and stays behind when view 2 closes, which lets
        // the later comparison also check that the active key shifts from 3 to 2.
        Split(2, "empty", Qt::Vertical);
        const QStringList qBefore = DescribeViews(*m_pWindow);

        // No to the warning: nothing changes, and the simulation that stays
        // in view 1 is not asked about.
        qPrompt.m_bAnswerYes = false;
        // View 2 holds both simulations, but the running one is also in view 1. Only the one that
        // would lose its last view may ask, so exactly one message is expected.
        m_pWindow->SlotViewerClose(2);
        QCOMPARE(qPrompt.m_qMessages, QStringList{"Q:Close Simulation:Unsaved changes. Close anyway?"});
        QCOMPARE(DescribeViews(*m_pWindow), qBefore);
        QCOMPARE(pManager->GetSimulationIdsInViewer(2), (QVector<qint64>{nRunning, nWarning}));

        // Yes, then Cancel at the display-file question: nothing changes.
        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = true;
        m_pWindow->SlotViewerClose(2);
        // One message is the simulation's own warning and the other the question about the display
        // file. The order counts: the warning must be answered with Yes before the second question
        // appears.
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(qPrompt.m_qMessages[1].startsWith("B:Close Simulation:Would you like to save"));
        QCOMPARE(DescribeViews(*m_pWindow), qBefore);
        QVERIFY(pManager->GetSimulation(nWarning));

        // "Close" at both display questions: the view goes and takes the
        // warning simulation along.
        qPrompt.m_qChoices = {1, 1};
        m_pWindow->SlotViewerClose(2);
        QCOMPARE(DescribeViews(*m_pWindow), (QStringList{"1:1:1", "3:2:2", "a2", "c3"}));
        QVERIFY(!pManager->GetSimulation(nWarning));
        QVERIFY(pManager->GetSimulation(nRunning));

        // The running simulation's last view: its warning comes first.
        Split(1, "empty");
        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = false;
        m_pWindow->SlotViewerClose(1);
        QCOMPARE(qPrompt.m_qMessages, QStringList{"Q:Close Simulation:The solver is still running. Close anyway?"});
        QVERIFY(pManager->GetSimulation(nRunning));
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices = {1};
        m_pWindow->SlotViewerClose(1);
        QVERIFY(!pManager->GetSimulation(nRunning));
        // Only the kill hook clears this flag, and only for this simulation's id, so it proves
        // that the solver process was stopped and not just forgotten.
        QVERIFY(!bRunning);
        // Before this close, ids 1, 3, 4 had keys 1, 2, 3 with key 3 active from the last split.
        // Id 1 goes, the others move up, and the active key becomes 2.
        QCOMPARE(DescribeViews(*m_pWindow), (QStringList{"3:1:1", "4:2:2", "a2", "c3"}));
    }

    void closeReshapesTheSplitters()
    {
        // Root vertical: view 1 above a side-by-side pair of views 2 and 3.
        Split(1, "empty", Qt::Vertical);
        Split(2, "empty", Qt::Horizontal);
        QSplitter* pRoot = m_pWindow->GetRootSplitter();
        QCOMPARE(pRoot->orientation(), Qt::Vertical);
        // The leaf splitters are remembered as pointers because the keys shift on close: views 2
        // and 3 become 1 and 2.
        QSplitter* pLeaf2 = CMainWindow::FindSplitterOf(pRoot, View(2));
        QSplitter* pLeaf3 = CMainWindow::FindSplitterOf(pRoot, View(3));
        m_pWindow->SlotViewerClose(1);
        // The root object itself survives and takes over the orientation and the two children of
        // the inner splitter. The leaves must be the same objects in the same order, not newly
        // built ones.
        QCOMPARE(pRoot->orientation(), Qt::Horizontal);
        QCOMPARE(pRoot->count(), 2);
        QCOMPARE(pRoot->widget(0), static_cast<QWidget*>(pLeaf2));
        QCOMPARE(pRoot->widget(1), static_cast<QWidget*>(pLeaf3));
        QString sWhy;
        QVERIFY2(TreeIsWhole(*m_pWindow, &sWhy), qPrintable(sWhy));
    }

    void remainingViewKeepsItsWorldExtent_data()
    {
        QTest::addColumn<int>("nOrientation");
        QTest::newRow("side by side keeps the width") << int(Qt::Horizontal);
        QTest::newRow("above and below keeps the height") << int(Qt::Vertical);
    }

    void remainingViewKeepsItsWorldExtent()
    {
        QFETCH(int, nOrientation);
        const auto eOrientation = Qt::Orientation(nOrientation);
        Split(1, "copy", eOrientation);
        // Active already: its frame keeps its width when the other closes.
        m_pWindow->SlotViewerActivated(1);
        // A copy of the state, so the close that follows cannot change the values it is compared
        // with.
        const SCameraState sBefore = View(1)->GetCameraOperator();
        m_pWindow->SlotViewerClose(2);
        const SCameraState sAfter = View(1)->GetCameraOperator();
        // Makes sure the frame really grew; otherwise unchanged extents would prove nothing.
        QVERIFY(sAfter.m_qRect.width() > sBefore.m_qRect.width() || sAfter.m_qRect.height() > sBefore.m_qRect.height());
        // Side by side, the pixel width grows and the world width is held, so the world height
        // shrinks. For example, a 500 by 700 frame showing a width of 1.0 has a height of 1.4;
        // widened to 1000 by 700 it still shows 1.0, with a height of 0.7.
        if (eOrientation == Qt::Horizontal)
            QVERIFY(qAbs(sAfter.m_dWidth - sBefore.m_dWidth) < 1e-9);
        else
            QVERIFY(qAbs(sAfter.m_dHeight - sBefore.m_dHeight) < 1e-9);
        QVERIFY(qAbs(sAfter.m_dCenterX - sBefore.m_dCenterX) < 1e-9);
        // The other extent follows the view's new shape.
        QVERIFY(qAbs(sAfter.m_dWidth / sAfter.m_dHeight - double(sAfter.m_qRect.width()) / sAfter.m_qRect.height())
                < 1e-9);
    }

    void expandAndCollapse()
    {
        Split(1, "empty", Qt::Horizontal);
        QSplitter* pRoot = m_pWindow->GetRootSplitter();
        // Kept to show later that collapsing returns the view to the very leaf it came from.
        QSplitter* pLeaf2 = CMainWindow::FindSplitterOf(pRoot, View(2));

        // The view's own expand button.
        View(2)->findChild<QToolButton*>("m_pExpandViewB")->click();
        QVERIFY(View(2)->IsExpanded());
        // The kind is 0 while a 3-D view is expanded and 2 when nothing is.
        QCOMPARE(m_pWindow->GetExpandedViewKind(), 0);
        QVERIFY(pRoot->isHidden());
        QCOMPARE(View(2)->parentWidget(), m_pWindow->centralWidget());
        // Splitting an expanded view does nothing.
        Split(2, "copy");
        QCOMPARE(m_pWindow->GetViewers().size(), 2);
        View(2)->findChild<QToolButton*>("m_pExpandViewB")->click();
        QVERIFY(!View(2)->IsExpanded());
        QVERIFY(!pRoot->isHidden());
        QCOMPARE(CMainWindow::FindSplitterOf(pRoot, View(2)), pLeaf2);
        QCOMPARE(m_pWindow->GetExpandedViewKind(), 2);

        // Closing an expanded view puts it back first; a view directly in
        // the root splitter and the last view are never closed.
        Split(2, "empty", Qt::Vertical);
        m_pWindow->SlotViewerExpand(3, true);
        m_pWindow->SlotViewerClose(3);
        QCOMPARE(m_pWindow->GetViewers().size(), 2);
        QVERIFY(!pRoot->isHidden());
        QCOMPARE(m_pWindow->GetExpandedViewKind(), 2);
        QString sWhy;
        QVERIFY2(TreeIsWhole(*m_pWindow, &sWhy), qPrintable(sWhy));
        m_pWindow->SlotViewerClose(1);
        QCOMPARE(m_pWindow->GetViewers().size(), 1);
        // With one view left, the leaf splitter is gone and the view sits directly in the root,
        // which is the one place where that is allowed.
        QCOMPARE(pRoot->widget(0), static_cast<QWidget*>(View(1)));
        m_pWindow->SlotViewerClose(1);
        QCOMPARE(m_pWindow->GetViewers().size(), 1);
    }

    void defaultViewKeepsDockVisibility()
    {
        CTerminalDockWidget* pTerminal = m_pWindow->GetTerminalDock();
        pTerminal->show();
        // The dock is moved away from its default area first, so that the reset has something to
        // undo. Area and visibility are checked separately, as the reset may change only the area.
        m_pWindow->addDockWidget(Qt::LeftDockWidgetArea, pTerminal);
        QCOMPARE(m_pWindow->dockWidgetArea(pTerminal), Qt::LeftDockWidgetArea);
        m_pWindow->GetAction("Default View")->trigger();
        QCOMPARE(m_pWindow->dockWidgetArea(pTerminal), Qt::BottomDockWidgetArea);
        QVERIFY(pTerminal->isVisible());
        pTerminal->hide();
        m_pWindow->SlotDefaultView();
        QVERIFY(!pTerminal->isVisible());
    }

    void zoomReachesLinkedViewsOnce()
    {
        Split(1, "copy");
        Split(2, "copy", Qt::Vertical);
        View(3)->GetLinkButton()->click(); // views 1 and 2 linked, 3 not
        QVERIFY(!View(3)->IsLinked());
        // QSignalSpy cannot be copied, so the vector holds shared pointers to the spies.
        QVector<QSharedPointer<QSignalSpy>> qSpies;
        for (qint64 nKey : {1, 2, 3})
            qSpies << QSharedPointer<QSignalSpy>::create(View(nKey), &COglViewer::SignalCameraChangeIn);
        // Reading also clears the spies, so each comparison covers only the signals since the
        // previous call.
        auto fCounts = [&] {
            QVector<int> q;
            for (auto& p : qSpies) {
                q << p->count();
                p->clear();
            }
            return q;
        };

        m_pWindow->SlotViewerActivated(2);
        m_pWindow->GetAction("Zoom In")->trigger();
        // The active view 2 and its linked view 1 each get the change once. A count of 2 would
        // mean that a linked view had sent the change back.
        QCOMPARE(fCounts(), (QVector<int>{1, 1, 0}));
        m_pWindow->SlotZoomOut();
        // Read directly and not through fCounts(), which would clear the arguments examined next.
        // The fCounts() call after them drops the entry still held for view 2.
        QCOMPARE(qSpies[0]->count(), 1);
        const QList<QVariant> qArguments = qSpies[0]->takeFirst();
        QCOMPARE(qArguments[0].value<CameraOperator_e>(), CameraZoom);
        const SCameraOperator sZoom = qArguments[1].value<SCameraOperator>();
        QCOMPARE(sZoom.m_dZoomStep, -1.0);
        QCOMPARE(sZoom.m_dZoomX, 999999.0);
        QCOMPARE(sZoom.m_dZoomY, 999999.0);
        fCounts();

        m_pWindow->SlotViewerActivated(3);
        m_pWindow->SlotZoomIn();
        // The link works in both directions: an unlinked view neither receives changes nor passes
        // its own on.
        QCOMPARE(fCounts(), (QVector<int>{0, 0, 1}));

        // A rotation made in a linked view reaches every other linked view
        // once and never comes back.
        SCameraOperator sRotate;
        sRotate.m_dAngle = 10.0;
        // Emitted from the drawer as if the turn had been made inside the view. The sender has it
        // already, so view 1 counts 0 and view 2 counts 1.
        emit View(1)->GetDrawer()->SignalCameraChange(CameraRotateAboutAxis, sRotate);
        QCOMPARE(fCounts(), (QVector<int>{0, 1, 0}));
        emit View(3)->GetDrawer()->SignalCameraChange(CameraRotateAboutAxis, sRotate);
        QCOMPARE(fCounts(), (QVector<int>{0, 0, 0}));
        // A key no view has is ignored.
        m_pWindow->SlotCameraChange(9, CameraZoom, SCameraOperator());
        QCOMPARE(fCounts(), (QVector<int>{0, 0, 0}));
    }

    void rollsComeBack()
    {
        COpenGLDrawer* pDrawer = View(1)->GetDrawer();
        QMatrix4x4 qTilted;
        qTilted.rotate(30.0f, 1.0f, 2.0f, 0.5f);
        pDrawer->SetViewMatrix(qTilted);
        // Four quarter turns make 360 degrees. Starting from a tilted view shows that the roll is
        // undone for any orientation, not just for the identity.
        for (int i = 0; i < 4; ++i)
            m_pWindow->GetAction("+90[deg] Rotation")->trigger();
        QVERIFY(MatrixNear(pDrawer->GetViewMatrix(), qTilted));
        m_pWindow->SlotRotatePlus90Deg();
        // Without this, a pair of rolls that did nothing would pass the check that follows.
        QVERIFY(!MatrixNear(pDrawer->GetViewMatrix(), qTilted));
        m_pWindow->SlotRotateMinus90Deg();
        QVERIFY(MatrixNear(pDrawer->GetViewMatrix(), qTilted));
        m_pWindow->SlotResetView();
        QCOMPARE(pDrawer->GetViewMatrix(), QMatrix4x4());
    }

    void alignKeepsTheClosestUp_data()
    {
        QTest::addColumn<QString>("sAction");
        QTest::addColumn<QVector3D>("qToward");
        QTest::addColumn<QVector3D>("qUp");
        // From a view tilted so that its up lies mostly along +Z, a little +Y.
        QTest::newRow("+X") << "X Positive" << QVector3D(1, 0, 0) << QVector3D(0, 0, 1);
        QTest::newRow("-X") << "X Negative" << QVector3D(-1, 0, 0) << QVector3D(0, 0, 1);
        QTest::newRow("+Y") << "Y Positive" << QVector3D(0, 1, 0) << QVector3D(0, 0, 1);
        QTest::newRow("-Y") << "Y Negative" << QVector3D(0, -1, 0) << QVector3D(0, 0, 1);
        QTest::newRow("+Z") << "Z Positive" << QVector3D(0, 0, 1) << QVector3D(0, 1, 0);
        QTest::newRow("-Z") << "Z Negative" << QVector3D(0, 0, -1) << QVector3D(0, 1, 0);
    }

    void alignKeepsTheClosestUp()
    {
        QFETCH(QString, sAction);
        QFETCH(QVector3D, qToward);
        QFETCH(QVector3D, qUp);
        COpenGLDrawer* pDrawer = View(1)->GetDrawer();
        QMatrix4x4 qTilted;
        qTilted.rotate(-70.0f, 1.0f, 0.0f, 0.0f); // up (row 1) = (0, cos 70, sin 70)
        // This leaves up at about (0.06, 0.34, 0.94), with a different size on each axis, so the
        // closest axis is never a tie.
        qTilted.rotate(10.0f, 0.0f, 0.0f, 1.0f);
        pDrawer->SetViewMatrix(qTilted);
        m_pWindow->GetAction(sAction)->trigger();
        const QMatrix4x4 q = pDrawer->GetViewMatrix();
        // Rows of the view matrix are the screen axes in world coordinates: row 0 right, row 1 up,
        // row 2 toward the viewer.
        QCOMPARE(QVector3D(q(2, 0), q(2, 1), q(2, 2)), qToward);
        // For the X and Y views, Z has the largest share of the old up, 0.94, and wins. For the Z
        // views that axis is the line of sight, so Y with 0.34 beats X with 0.06.
        QCOMPARE(QVector3D(q(1, 0), q(1, 1), q(1, 2)), qUp);
        // Right must complete a right-handed system. For +X, up (0,0,1) crossed with toward
        // (1,0,0) gives (0,1,0).
        QCOMPARE(QVector3D(q(0, 0), q(0, 1), q(0, 2)), QVector3D::crossProduct(qUp, qToward));
        QCOMPARE(QVector3D(q(0, 3), q(1, 3), q(2, 3)), QVector3D());
    }

    void cameraMemories()
    {
        Split(1, "empty", Qt::Vertical);
        // Both links are cut, since otherwise the changes to view 1 would reach view 2 by
        // themselves and loading the memory would prove nothing.
        View(1)->GetLinkButton()->click();
        View(2)->GetLinkButton()->click();
        QAction* pSave = m_pWindow->GetAction("Camera.Save.2");
        QAction* pLoad = m_pWindow->GetAction("Camera.Load.2");
        QVERIFY(!pLoad->isEnabled());
        pLoad->trigger(); // disabled: nothing
        m_pWindow->SlotViewerActivated(1);
        COpenGLDrawer* pDrawer = View(1)->GetDrawer();
        // Centre, extent and orientation are all moved off their defaults, so that each of them
        // has to come from the memory to match.
        pDrawer->Pan(3.0, -1.0);
        pDrawer->ZoomStep(2, 999999.0, 999999.0);
        QMatrix4x4 qTurned;
        qTurned.rotate(40.0f, 0.0f, 1.0f, 0.0f);
        pDrawer->SetViewMatrix(qTurned);
        pSave->trigger();
        QVERIFY(pLoad->isEnabled());
        QVERIFY(!m_pWindow->GetAction("Camera.Load.1")->isEnabled());
        const SCameraState sSaved = View(1)->GetCameraOperator();

        m_pWindow->SlotViewerActivated(2);
        pLoad->trigger();
        // The two halves may differ by a pixel row.
        const SCameraState sLoaded = View(2)->GetCameraOperator();
        QVERIFY(qAbs(sLoaded.m_qRect.height() - sSaved.m_qRect.height()) <= 1);
        QVERIFY(qAbs(sLoaded.m_dCenterX - sSaved.m_dCenterX) < 1e-9);
        QVERIFY(qAbs(sLoaded.m_dCenterY - sSaved.m_dCenterY) < 1e-9);
        // World extents follow the frame's shape, so one pixel row among a few hundred shifts them
        // slightly. One percent allows for that, while the centre and the matrix do not depend on
        // it.
        QVERIFY(qAbs(sLoaded.m_dWidth / sSaved.m_dWidth - 1.0) < 0.01);
        QVERIFY(qAbs(sLoaded.m_dHeight / sSaved.m_dHeight - 1.0) < 0.01);
        QCOMPARE(sLoaded.m_qViewMatrix, qTurned);
    }

    void rotationAxisAndDemotion()
    {
        CPreferences& qPreferences = CPreferences::Instance();
        m_pWindow->GetAction("Rot. Axis: Hide")->trigger();
        // The fallback -5 is no valid setting, so getting it back means that nothing is stored.
        // The modes are 0 for hide, 1 for always and 2 for on rotation.
        QCOMPARE(qPreferences.GetInt("Display.RotationAxisVisibility", -5), qint64(0));
        QCOMPARE(qPreferences.m_nRotationAxisVisibility, 0);
        m_pWindow->SlotRotationAxisOnRotation();
        QCOMPARE(qPreferences.m_nRotationAxisVisibility, 2);
        m_pWindow->SlotRotationAxisAlways();
        QCOMPARE(qPreferences.GetInt("Display.RotationAxisVisibility", -5), qint64(-5)); // the default removes it
        QCOMPARE(qPreferences.m_nRotationAxisVisibility, 1);

        Split(1, "copy");
        m_pWindow->GetAction("Demotion.Wireframe")->trigger();
        QCOMPARE(View(1)->GetDrawer()->GetDemotionMode(), 1);
        QCOMPARE(View(2)->GetDrawer()->GetDemotionMode(), 1);
        Split(2, "copy", Qt::Vertical);
        // A copy does not take over the demotion mode: its source, view 2, is at 1 and the new
        // view starts at 0.
        QCOMPARE(View(3)->GetDrawer()->GetDemotionMode(), 0);
        m_pWindow->SlotDemotionBoundingBox();
        QCOMPARE(View(3)->GetDrawer()->GetDemotionMode(), 2);
    }

    void mouseModesAndPickedPoints()
    {
        QAction* pZoomBox = m_pWindow->GetAction("Zoom Box");
        pZoomBox->trigger();
        QVERIFY(pZoomBox->isChecked());
        QCOMPARE(View(1)->GetDrawer()->GetMouseMode(), MouseModeZoomBox);

        CPointReceiver qReceiver;
        // Sent before there is a receiver. The later count of 1, with x equal to 4, shows that
        // this point was neither delivered nor queued.
        emit View(1)->SignalPointSelected(DVector3D(1, 2, 3), IVector3D(1, 1, 1));
        m_pWindow->SlotMouseClickReceiver(&qReceiver);
        QCOMPARE(View(1)->GetDrawer()->GetMouseMode(), MouseModePointPick);
        QVERIFY(!pZoomBox->isChecked());
        emit View(1)->SignalPointSelected(DVector3D(4, 5, 6), IVector3D(2, 2, 2));
        QCOMPARE(qReceiver.m_qPoints.size(), 1);
        QCOMPARE(qReceiver.m_qPoints[0].x, 4.0);

        m_pWindow->SlotZoomBox(true);
        m_pWindow->SlotMouseClickReceiver(nullptr);
        // Giving up the receiver returns the mouse to normal even though zoom box mode had been
        // chosen in between.
        QCOMPARE(View(1)->GetDrawer()->GetMouseMode(), MouseModeNormal);
        emit View(1)->SignalPointSelected(DVector3D(7, 8, 9), IVector3D(3, 3, 3));
        QCOMPARE(qReceiver.m_qPoints.size(), 1);

        // A receiver deleted without giving up is not called.
        auto* pGone = new CPointReceiver;
        m_pWindow->SlotMouseClickReceiver(pGone);
        delete pGone;
        // No comparison follows, because the object is gone. The test passes if the emission
        // returns without touching it.
        emit View(1)->SignalPointSelected(DVector3D(1, 1, 1), IVector3D(1, 1, 1));
    }

    void unknownKeysAndRepeatedClosesAreIgnored()
    {
        Split(1, "copy");
        Split(2, "copy", Qt::Vertical);
        const QStringList qBefore = DescribeViews(*m_pWindow);
        m_pWindow->SlotViewerSplit(7, Qt::Horizontal, ViewSplitCopy, 0);
        // 0 is neither Qt::Horizontal nor Qt::Vertical. The key is valid here, so the orientation
        // alone must make the request fail.
        m_pWindow->SlotViewerSplit(1, Qt::Orientation(0), ViewSplitCopy, 0);
        // An analysis view of an item kind there is not.
        m_pWindow->SlotViewerSplit(1, Qt::Horizontal, ViewSplitPlotter, 8);
        m_pWindow->SlotViewerClose(-1);
        m_pWindow->SlotViewerExpand(0, true);
        // With three views, 4 is the next free key, the nearest one that no view has.
        m_pWindow->SlotViewerActivated(4, true);
        QCOMPARE(DescribeViews(*m_pWindow), qBefore);

        // View 2 closes; its close button pressed again before the event
        // loop deletes it reaches nobody.
        QPointer<COglViewer> pClosed = View(2);
        QToolButton* pClose = pClosed->findChild<QToolButton*>("m_pCloseViewB");
        pClose->click();
        const QStringList qAfter = DescribeViews(*m_pWindow);
        QCOMPARE(qAfter, (QStringList{"1:1:1", "3:2:2", "a2", "c3"}));
        QVERIFY(pClosed);
        // View 3 has moved to key 2 by now, so a request that still got through with the old key
        // could close the wrong view.
        pClose->click();
        // Key 1 belongs to an open view, so a key check would not stop this request; it has to be
        // ignored because of its sender.
        emit pClosed->SignalSplit(1, Qt::Horizontal, ViewSplitCopy, 0);
        QCOMPARE(DescribeViews(*m_pWindow), qAfter);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pClosed);
    }

    void randomSplitsAndCloses()
    {
        // Views that take a simulation along answer "Close" to the
        // display-file question.
        CScriptedPrompt qPrompt;
        // Far more answers than 50 steps can use up, so the script does not run dry in the middle.
        for (int i = 0; i < 500; ++i)
            qPrompt.m_qChoices << 1;
        CSimulationManager* pManager = CSimulationManager::Instance();
        pManager->AddSimulation(new CTestSimulation, 1);
        // A fixed seed, so that a failing step number can be reproduced.
        QRandomGenerator qRandom(20261207);
        for (int nStep = 0; nStep < 50; ++nStep) {
            const int nViews = m_pWindow->GetViewers().size();
            // Yields 1 to nViews + 1; with three views that is 1 to 4, where 4 is the unused key.
            const qint64 nKey = qRandom.bounded(nViews + 1) + 1; // now and then a key no view has
            // Splits three times out of five, and without exception below three views, so the tree
            // tends to grow and closes meet nested splitters.
            if (qRandom.bounded(5) < 3 || nViews < 3) {
                static const char* const s_qKinds[] = {"copy", "instance", "empty"};
                Split(nKey, s_qKinds[qRandom.bounded(3)], qRandom.bounded(2) ? Qt::Horizontal : Qt::Vertical);
            } else {
                m_pWindow->SlotViewerClose(nKey);
            }
            // Deletion is flushed only now and then, so that some steps run while closed views are
            // still waiting to be deleted.
            if (qRandom.bounded(4) == 0)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QSet<qint64> qKeys, qNumbers;
            for (const COglViewer* p : m_pWindow->GetViewers()) {
                qKeys.insert(p->GetViewKey());
                qNumbers.insert(p->GetViewNumber());
            }
            const int n = m_pWindow->GetViewers().size();
            // A set of n distinct keys that contains each of 1 to n has neither gaps nor
            // duplicates.
            QCOMPARE(qKeys.size(), n);
            for (qint64 k = 1; k <= n; ++k)
                QVERIFY2(qKeys.contains(k), qPrintable(QString("step %1: key %2 missing").arg(nStep).arg(k)));
            // Instances share a number, so there can be fewer numbers than views; those in use
            // must still run from 1 without a gap.
            for (qint64 k = 1; k <= qNumbers.size(); ++k)
                QVERIFY2(qNumbers.contains(k), qPrintable(QString("step %1: number %2 missing").arg(nStep).arg(k)));
            QCOMPARE(m_pWindow->GetNextViewerKey(), qint64(n + 1));
            QVERIFY(m_pWindow->FindViewerByKey(m_pWindow->GetActiveViewerKey()));
            QString sWhy;
            QVERIFY2(TreeIsWhole(*m_pWindow, &sWhy), qPrintable(QString("step %1: %2").arg(nStep).arg(sWhy)));
        }
        // Each view's requests reach the window once: one split request
        // makes one view, which then closes again.
        const QVector<COglViewer*> qViews = m_pWindow->GetViewers();
        for (COglViewer* p : qViews) {
            emit p->SignalActivated(p->GetViewKey());
            QCOMPARE(m_pWindow->GetActiveViewerKey(), p->GetViewKey());
            emit p->SignalSplit(p->GetViewKey(), Qt::Horizontal, ViewSplitEmpty, 0);
            QCOMPARE(m_pWindow->GetViewers().size(), qViews.size() + 1);
            // A new view is appended to the list, so the last entry is the one just made.
            emit m_pWindow->GetViewers().last()->SignalClose(m_pWindow->GetViewers().last()->GetViewKey());
            QCOMPARE(m_pWindow->GetViewers(), qViews);
        }
    }
};

int main(int argc, char** argv)
{
    // Only the type is handed over, so the test object and its temporary directory are created
    // inside the helper, not before it starts.
    return RunStartupGlTest<TestViews>(argc, argv);
}

#include "tst_views.moc"
