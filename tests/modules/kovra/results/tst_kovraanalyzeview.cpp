// File > Analyze... > Kovra in the main window on a run of two result steps:
// the Time dock opens beside the view, and the first frame shows the walls
// fitted into the view as it is once the dock has taken its room, not into
// the wider view of before. Refresh > Reload all simulations' data keeps a
// Force / Moment Integration table on a coordinate surface and a Time
// History pane on a wall, both on their subjects. Runs under Xvfb; exits 77
// without an OpenGL context.
#include "analysis/analysiswindow.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/datafiltermanager.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "analysis/tables/timehistorychart.h"
#include "analysis/tables/timehistorydatafilter.h"
#include "analysis/tables/timehistorywidget.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/windowdrop.h"
#include "support/windowpixels.h"
#include <QAbstractButton>
#include <QMimeData>
#include "core/preferences.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/gridfixture.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Each step runs only if the one before it succeeded, so a missing source never creates or
// truncates the target. An empty source counts as a failure too, because the write has to return
// more than zero bytes.
bool CopyFile(const QString& sFrom, const QString& sTo)
{
    QFile qFrom(sFrom);
    QFile qTo(sTo);
    return qFrom.open(QIODevice::ReadOnly) && qTo.open(QIODevice::WriteOnly) && qTo.write(qFrom.readAll()) > 0;
}

} // namespace

// The two tests share one temporary directory and one main window, and QtTest runs them in the
// order they are declared. The first starts the window and looks at its first frame; the second
// reuses that window, or makes its own when it runs alone, and reads its run from a subdirectory
// so that the two sets of files stay apart.
class TestKovraAnalyzeView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    // Empty until a test makes the window. cleanupTestCase resets it by hand, so it is gone before
    // the temporary directory is removed.
    std::unique_ptr<CMainWindow> m_pWindow;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        // Set ahead of the preference calls below, so that whatever looks up the XDG configuration
        // folder from here on finds the temporary directory and not the user's own.
        qputenv("XDG_CONFIG_HOME", m_qDir.filePath("config").toUtf8());
        // A plain background and no annotations, so that only the walls draw.
        CPreferences& qPreferences = CPreferences::Instance();
        // All three background colours get the same value, which leaves no gradient that could
        // pass for drawn pixels when the frame is measured.
        for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
            qPreferences.SetColor(s, Plot3DWindow::Background(), QColor());
        qPreferences.SetInt("Display.RotationAxisVisibility", 0, 1);
        qPreferences.SetBool("Display.ShowAxes", false, true);
        qPreferences.Save("Tamrel", "Orvik");
    }

    void cleanupTestCase()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        // The simulations go while the window that shows them still exists; the window follows
        // last.
        for (qint64 nId : pManager->GetSimulationIds())
            pManager->DiscardSimulation(nId);
        m_pWindow.reset();
    }

    void firstFrameFitsBesideTheTimeDock()
    {
        // Block sizes in the order of grid.x. The step files below carry the first two blocks
        // only.
        const QVector<IVector3D> qZones{IVector3D(5, 4, 3), IVector3D(4, 3, 2), IVector3D(65, 33, 17)};
        // The run is recognised by the name global.log in the chosen folder, so the fixture is
        // copied under that name.
        QVERIFY(CopyFile(TestEnv::DataPath("kovra/results_case.log"), m_qDir.filePath("global.log")));
        QVERIFY(GridFixture::WritePlot3D(m_qDir.filePath("grid.x"), qZones));
        // The number after the dash is the time step. Two files give the time count of 2 that is
        // checked after the analysis.
        for (int nStep : {100, 200})
            QVERIFY(GridFixture::WritePlot3D(m_qDir.filePath(QString("global_n-%1.xyzb").arg(nStep)),
                                             {qZones[0], qZones[1]}));

        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
        // Visibility and layout sizes mean something only once the window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        CDockWidget* pTime = nullptr;
        for (CDockWidget* p : m_pWindow->GetDockWidgets())
            pTime = p->objectName() == "CTimeDock" ? p : pTime;
        // The dock has to be hidden at this point; otherwise its being visible after the analysis
        // would not show that the analysis opened it, nor that the view lost room to it.
        QVERIFY(pTime && !pTime->isVisible());

        QAction* pKovra = nullptr;
        for (QAction* p : m_pWindow->GetAnalyzeButton()->actions())
            pKovra = p->text() == "Kovra" ? p : pKovra;
        QVERIFY(pKovra);
        CScriptedPrompt qPrompt;
        // Queued before the trigger, because the folder is asked for while the trigger runs. The
        // trigger returns with the analysis done, which is why the active simulation can be read
        // straight after it.
        qPrompt.m_qFolders << m_qDir.path();
        pKovra->trigger();
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        // The messages caught by the prompt are printed on failure, since they tell why no
        // simulation came of the folder.
        QVERIFY2(CKovraModule::FindKovraSimulation(nId), qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(CKovraModule::FindKovraSimulation(nId)->GetTimeCount(), 2);
        QVERIFY(pTime->isVisible());

        // The frame as the view first shows it.
        COpenGLDrawer* pDrawer = m_pWindow->FindViewerByKey(1)->GetDrawer();
        // The test processes no events of its own between the trigger and this drawing, so a refit
        // that came late would not hide a wrong first one.
        pDrawer->Redraw(true);
        const QImage q = pDrawer->grabFramebuffer();
        const QRect r = Plot3DWindow::DrawnBox(q);
        const QString sWhy = QString("drawn %1,%2 %3x%4 in %5x%6")
                                 .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(q.width()).arg(q.height());
        // A null box means that nothing but background was found; the checks after it need a real
        // box.
        QVERIFY2(!r.isNull(), qPrintable(sWhy));
        // At least one background pixel must remain on each side. QRect::right() is the last
        // column inside the box, so in an image 800 wide, with columns 0 to 799, it may be 798 at
        // most. Walls cut off by the dock would touch the edge.
        QVERIFY2(r.left() >= 1 && r.top() >= 1 && r.right() <= q.width() - 2 && r.bottom() <= q.height() - 2,
                 qPrintable(sWhy));
        // The walls must not be tiny either. Half the image in one direction is enough, because
        // the fit is limited by whichever side is tighter: in 800x600, a box 400 wide or 300 high
        // passes.
        QVERIFY2(r.width() * 2 >= q.width() || r.height() * 2 >= q.height(), qPrintable(sWhy));
    }

    // Takes down what the table and the pane refer to before the reload and compares it
    // afterwards. The reload makes the selectables anew, so the comparison uses masks and counts,
    // and the two lambdas look up everything again on each call instead of holding on to pointers.
    void reloadKeepsTableAndHistorySubjects()
    {
        const QString sRun = m_qDir.filePath("reload");
        QVERIFY(QDir().mkpath(sRun));
        const QVector<IVector3D> qZones{IVector3D(5, 4, 3), IVector3D(4, 3, 2), IVector3D(65, 33, 17)};
        QVERIFY(CopyFile(TestEnv::DataPath("kovra/results_case.log"), sRun + "/global.log"));
        QVERIFY(GridFixture::WritePlot3D(sRun + "/grid.x", qZones));
        for (int nStep : {100, 200})
            QVERIFY(GridFixture::WritePlot3D(sRun + QString("/global_n-%1.xyzb").arg(nStep), {qZones[0], qZones[1]}));
        // When the first test has run, its window still holds that simulation as well. This is why
        // the steps below pick things by nId or compare against a list taken before.
        if (!m_pWindow) {
            m_pWindow = std::make_unique<CMainWindow>();
            m_pWindow->resize(1000, 700);
            m_pWindow->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        }
        QAction* pKovra = nullptr;
        for (QAction* p : m_pWindow->GetAnalyzeButton()->actions())
            pKovra = p->text() == "Kovra" ? p : pKovra;
        QVERIFY(pKovra);
        CScriptedPrompt qPrompt;
        qPrompt.m_qFolders << sRun;
        pKovra->trigger();
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nId);
        QVERIFY2(pSimulation, qPrompt.m_qMessages.join("\n").toUtf8().constData());
        const qint64 nView = m_pWindow->GetActiveViewerId();
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        // Builds the payload of one item panel row: the item, mask and selectable lists run in
        // parallel, here with one entry each. The caller owns the result and has to keep it alive
        // until the drop has returned.
        const auto fRow = [&](ISelectable* p) {
            SItemPanelDrag sDrag;
            sDrag.m_nViewId = nView;
            sDrag.m_nSimulationId = nId;
            sDrag.m_qItemIds = {p->GetItemId()};
            sDrag.m_qMasks = {p->GetMask()};
            sDrag.m_qSelectableIds = {p->GetId()};
            auto pMime = std::make_unique<QMimeData>();
            pMime->setData(ItemPanelDragFormat(), WriteItemListDrag(sDrag));
            return pMime;
        };

        // A coordinate surface of the first zone and a force table on it.
        ISelectable* pZone = nullptr;
        ISelectable* pWall = nullptr;
        for (ISelectable* p : pSelectables->GetSelectables(nView, nId)) {
            // The first match wins for both. Mask 16 marks the walls, so it is excluded here and
            // required for pWall, which must also be visible.
            if (!pZone && p->IsMainSelectable() && p->GetItemId() != -1 && p->GetMask() != 16)
                pZone = p;
            if (!pWall && p->GetMask() == 16 && p->IsVisible(false))
                pWall = p;
        }
        QVERIFY(pZone && pWall);
        // The menu command returns no object. The new surface is found as the selectable that this
        // earlier list does not contain.
        const QList<ISelectable*> qBefore = pSelectables->GetSelectables(nView, nId);
        WindowPixels::Select(*m_pWindow, {pZone});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Create > Coordinate Surface"));
        ISelectable* pCut = nullptr;
        for (ISelectable* p : pSelectables->GetSelectables(nView, nId))
            if (!qBefore.contains(p))
                pCut = p;
        QVERIFY(pCut);
        // With the selection emptied, the drop further down is the one place where the test names
        // a subject for the table.
        WindowPixels::Select(*m_pWindow, {});
        CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
        const QVector<CAnalyzeItem*> qItemsBefore = pItems->GetItems();
        // A missing third action would give a null pointer here. The new item is again found by
        // difference, and its type must be 2.
        m_pWindow->GetAnalysisWindow()->GetCreateActions().value(2)->trigger();
        CAnalyzeItem* pTable = nullptr;
        for (CAnalyzeItem* p : pItems->GetItems())
            if (!qItemsBefore.contains(p) && p->GetType() == 2)
                pTable = p;
        QVERIFY(pTable);
        auto pCutRow = fRow(pCut);
        QVERIFY(pTable->CanDropMimeData(pCutRow.get()));
        pTable->DropMimeData(pCutRow.get());
        // Follows the table's first data source to its filter and reads a selectable id from each
        // sample. Each id becomes the mask of what it now resolves to, or "gone" when it resolves
        // to nothing. Without a source or with a filter of another class the list is empty, which
        // differs from the expected single entry.
        const auto fTableSubjects = [&]() {
            const CDataSource* pSource = pTable->GetDataSource(0);
            auto* pFilter = pSource ? qobject_cast<CForceIntegrationDataFilter*>(
                                          CDataFilterManager::Instance()->GetFilter(pSource->m_nFilterId))
                                    : nullptr;
            QStringList q;
            if (pFilter)
                for (qint64 n = 0; n < pFilter->GetSampleCount(); ++n) {
                    const ISelectable* p = pSelectables->GetSelectable(-1, -1, qint64(pFilter->GetValue(n, CDataFilter::SelectableColumn)));
                    q << (p ? QString::number(p->GetMask()) : QString("gone"));
                }
            return q;
        };
        const QStringList qSubjects = fTableSubjects();
        QCOMPARE(qSubjects, QStringList{QString::number(pCut->GetMask())});

        // A Time History pane of the view's split menu with the wall dropped
        // on its chart.
        COglViewer* pViewer = m_pWindow->GetActiveViewer();
        // value() gives null when the list has fewer than seven actions, and the next line catches
        // that.
        QAction* pHistoryAction = pViewer->GetPlotterActions(Qt::Horizontal).value(6);
        QVERIFY(pHistoryAction);
        // Within one thread the default connection type runs the slot directly, so it has finished
        // before the trigger.
        QMetaObject::invokeMethod(pViewer, "SlotUpdateTimeHistoryEnabled");
        pHistoryAction->trigger();
        QVERIFY(!m_pWindow->GetAnalyzeViewers().isEmpty());
        CAnalyzeItemViewer* pPane = m_pWindow->GetAnalyzeViewers().last();
        auto* pWidget = pPane->findChild<CTimeHistoryWidget*>();
        QVERIFY(pWidget);
        QWidget* pChart = pWidget->GetChart();
        // Worked out anew at each call, because the layout can still move the chart inside the
        // pane.
        const auto fnAt = [=] { return pChart->mapTo(pPane, pChart->rect().center()); };
        // A new pane gets its geometry from the event loop. Until the chart or one of its children
        // lies under the point, a drop there would reach some other widget.
        QVERIFY(QTest::qWaitFor([=] {
            QWidget* p = pPane->childAt(fnAt());
            return p && (p == pChart || pChart->isAncestorOf(p));
        }));
        // The temporary payload lives until the end of the full expression, so it outlasts the
        // drop.
        QVERIFY(WindowDrop::DropAt(pPane, fnAt(), fRow(pWall).get()));
        // Gives the mask of the history's source and the number of its times, or "none" when a
        // link of the chain is missing. The filter is read only when p is set, and p is set only
        // when there is a filter.
        const auto fHistorySource = [&]() -> QString {
            const CAnalyzeItem* pItem = pItems->GetItem(pPane->GetItemId());
            const auto* pFilter = pItem && pItem->GetDataSourceCount() == 1
                                      ? qobject_cast<CTimeHistoryDataFilter*>(
                                            CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(0)))
                                      : nullptr;
            const ISelectable* p = pFilter ? pSelectables->GetSelectable(-1, -1, pFilter->GetSourceSelectableId()) : nullptr;
            return p ? QString("%1 %2").arg(p->GetMask()).arg(pFilter->GetPhysicalTimes().size()) : QString("none");
        };
        const QString sSource = fHistorySource();
        // Mask 16 is the wall that was dropped, and the 2 stands for the times of steps 100 and
        // 200.
        QCOMPARE(sSource, QString("16 2"));

        // Reload all: the table's subject and the pane's source are the
        // ones the reload made again.
        qPrompt.m_qMenuChoices << 1;
        bool bClicked = false;
        // The menu answer 1 queued above is the second entry, since entries count from 0. Panels
        // of another simulation are passed over, and the flag limits the loop to one click, as a
        // single answer is queued.
        for (CItemPanel* pPanel : m_pWindow->findChildren<CItemPanel*>()) {
            auto* pButton = pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB");
            if (pPanel->GetSimulationId() == nId && pButton && pButton->isEnabled() && !bClicked) {
                pButton->click();
                bClicked = true;
            }
        }
        QVERIFY(bClicked);
        // Lets work that the click left in the event queue run before anything is checked.
        QCoreApplication::processEvents();
        QCOMPARE(CKovraModule::FindKovraSimulation(nId)->GetTimeCount(), 2);
        QCOMPARE(fTableSubjects(), qSubjects);
        // Compared by pointer: the same pane has to survive, not a new one in its place.
        QVERIFY(m_pWindow->GetAnalyzeViewers().contains(pPane));
        QCOMPARE(fHistorySource(), sSource);
    }
};

int main(int argc, char** argv)
{
    // Stands in for QTEST_MAIN, because the check for an OpenGL context has to come before the
    // tests.
    return RunStartupGlTest<TestKovraAnalyzeView>(argc, argv);
}

#include "tst_kovraanalyzeview.moc"
