// Time histories in the split area of the real main window, on a transient
// PLOT3D case that gfortran writes (one 3 x 3 x 2 grid and a series of three
// Q files) and that the PLOT3D action opens with "Read transient data": a
// surface made by Create > Surface and dragged from the item panel onto a
// Time History view, on its chart or on its column of controls, becomes the
// item's source; a probe point picked in the 3-D view after "Add Point"
// draws its red marker there, and closing the view with Yes to deleting its
// item takes the marker off the frame the 3-D view shows at once, before any
// deferred deletion runs (the frame read back as last drawn, nothing drawn
// anew for the test).
// Exits 77 without gfortran or a GL context.
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/datafiltermanager.h"
#include "analysis/tables/timehistorychart.h"
#include "analysis/tables/timehistorydatafilter.h"
#include "analysis/tables/timehistorywidget.h"
#include "core/item.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testenv.h"
#include "support/windowdrop.h"
#include "support/windowpixels.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Nodes at (0.5 (i - 1), 0.5 (j - 1), 0.5 (k - 1)); flow.000N.q holds the
// time N in its header and a density of N + x.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 3, nj = 3, nk = 2
  real :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k, n
  character(len=11) :: name
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = 0.5 * (i - 1)
        y(i, j, k) = 0.5 * (j - 1)
        z(i, j, k) = 0.5 * (k - 1)
      end do
    end do
  end do
  open(10, file='flow.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
  do n = 1, 3
    q = 0.0
    q(:, :, :, 1) = real(n) + x
    q(:, :, :, 5) = 2.5
    write(name, '(a, i4.4, a)') 'flow.', n, '.q'
    open(11, file=name, form='unformatted', access='sequential')
    write(11) 1
    write(11) ni, nj, nk
    write(11) 0.5, 0.0, 1.0e6, real(n)
    write(11) q
    close(11)
  end do
end program
)";

// The marker's red, lit or not: red well above green and blue.
bool IsMarkerRed(QRgb c)
{
    return qRed(c) > 120 && qGreen(c) < qRed(c) / 3 && qBlue(c) < qRed(c) / 3;
}

// Whether the condition comes true within five seconds of processed events,
// the deferred deletions left waiting (QTRY_VERIFY would run them).
bool WithoutDeferredDeletes(const std::function<bool()>& fnCondition)
{
    QElapsedTimer qTimer;
    qTimer.start();
    while (!fnCondition()) {
        if (qTimer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool RedAround(const QImage& q, const QPoint& p, int nRadius)
{
    for (int dy = -nRadius; dy <= nRadius; ++dy)
        for (int dx = -nRadius; dx <= nRadius; ++dx)
            if (q.valid(p + QPoint(dx, dy)) && IsMarkerRed(q.pixel(p + QPoint(dx, dy))))
                return true;
    return false;
}

} // namespace

class TestTimeHistoryViews : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CScriptedPrompt m_qPrompt;
    std::unique_ptr<CMainWindow> m_pWindow;
    qint64 m_nSimulationId = -1;
    qint64 m_nViewId = -1;
    qint64 m_nSurfaceId = -1;

    // Chooses "Time History" of the 3-D view's horizontal analysis menu,
    // opened as the user opens it; the new view.
    CAnalyzeItemViewer* SplitIntoTimeHistory()
    {
        QAction* pAction = WindowPixels::TimeHistoryAction(*m_pWindow);
        if (!pAction)
            return nullptr;
        pAction->trigger();
        return m_pWindow->GetAnalyzeViewers().isEmpty() ? nullptr : m_pWindow->GetAnalyzeViewers().last();
    }

    // The item panel's payload of the surface's row.
    std::unique_ptr<QMimeData> SurfaceRow() const
    {
        const ISelectable* p = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSurfaceId);
        SItemPanelDrag s;
        s.m_nViewId = m_nViewId;
        s.m_nSimulationId = m_nSimulationId;
        s.m_qItemIds = {p ? p->GetItemId() : -1};
        s.m_qMasks = {p ? p->GetMask() : 0};
        s.m_qSelectableIds = {m_nSurfaceId};
        auto pMime = std::make_unique<QMimeData>();
        pMime->setData(ItemPanelDragFormat(), WriteItemListDrag(s));
        return pMime;
    }

    static CTimeHistoryDataFilter* HistoryOf(const CAnalyzeItemViewer* pPane)
    {
        const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(pPane->GetItemId());
        return pItem && pItem->GetDataSourceCount() == 1
                   ? qobject_cast<CTimeHistoryDataFilter*>(
                         CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(0)))
                   : nullptr;
    }

    // The surface dropped on the middle of the part of the pane, once the
    // pane is laid out and shows the part there; false when it was refused.
    bool DropOn(CAnalyzeItemViewer* pPane, QWidget* pPart)
    {
        const auto fnAt = [=] { return pPart->mapTo(pPane, pPart->rect().center()); };
        const auto fnShown = [=] {
            QWidget* p = pPane->childAt(fnAt());
            return p && (p == pPart || pPart->isAncestorOf(p));
        };
        if (!QTest::qWaitFor(fnShown))
            return false;
        return WindowDrop::DropAt(pPane, fnAt(), SurfaceRow().get());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szGenerator, &sError), qPrintable(sError));
        m_pWindow = WindowPixels::NewWindow(1600, 900);
        QVERIFY(m_pWindow);
        CPlot3DSimulation* pSimulation =
            WindowPixels::OpenPlot3D(*m_pWindow, {m_qDir.filePath("flow.xyz"), m_qDir.filePath("flow.0001.q")}, true);
        QVERIFY2(pSimulation, qPrintable(m_qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pSimulation->GetTimeCount(), 3);
        m_nSimulationId = pSimulation->GetId();
        m_nViewId = m_pWindow->GetActiveViewerId();
        // Create > Surface on the block: its K = 1 face, z = 0.
        ISelectable* pBlock = pSimulation->GetBlockItems().value(0)->GetMainSelectable(m_nViewId);
        QVERIFY(pBlock);
        WindowPixels::Select(*m_pWindow, {pBlock});
        QAction* pSurface = Plot3DWindow::Plot3DModuleAction("Surface");
        QVERIFY(pSurface);
        pSurface->trigger();
        const QList<ISelectable*> qMade =
            CSelectableManager::Instance()->GetSelectedSelectables(m_nViewId, m_nSimulationId, 1);
        QCOMPARE(qMade.size(), 1);
        m_nSurfaceId = qMade.first()->GetId();
        WindowPixels::Render(*m_pWindow);
        const DVector3D dMax = qMade.first()->GetBoundsMax();
        QVERIFY2(dMax == DVector3D(1, 1, 0), qPrintable(QString("%1 %2 %3").arg(dMax.x).arg(dMax.y).arg(dMax.z)));
        WindowPixels::Select(*m_pWindow, {});
    }

    void cleanup()
    {
        m_qPrompt.m_bAnswerYes = true;
        while (!m_pWindow->GetAnalyzeViewers().isEmpty())
            m_pWindow->GetAnalyzeViewers().last()->findChild<QPushButton*>("m_pCloseViewB")->click();
        TestAnalysis::FlushDeletes();
    }

    void cleanupTestCase()
    {
        TestAnalysis::ClearRegistries();
        if (m_pWindow)
            CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        m_pWindow.reset();
    }

    // The chart of a Time History view takes a surface as the column of
    // controls beside it does.
    void surfaceDropsOnEitherSide_data()
    {
        QTest::addColumn<bool>("onChart");
        QTest::newRow("chart") << true;
        QTest::newRow("controls") << false;
    }
    void surfaceDropsOnEitherSide()
    {
        QFETCH(bool, onChart);
        CAnalyzeItemViewer* pPane = SplitIntoTimeHistory();
        QVERIFY(pPane);
        auto* pWidget = pPane->findChild<CTimeHistoryWidget*>();
        QVERIFY(pWidget);
        QWidget* pTarget = onChart ? static_cast<QWidget*>(pWidget->GetChart()) : pWidget->findChild<QScrollArea*>();
        QVERIFY(pTarget);
        QVERIFY(DropOn(pPane, pTarget));
        CTimeHistoryDataFilter* pFilter = HistoryOf(pPane);
        QVERIFY(pFilter);
        QCOMPARE(pFilter->GetSourceSelectableId(), m_nSurfaceId);
        QCOMPARE(pFilter->GetSampleCount(), qint64(3));
    }

    // The probe's marker is drawn where it was picked, and leaves the frame
    // the view shows as soon as the item is deleted.
    void probeMarkerLeavesWithItsItem()
    {
        CAnalyzeItemViewer* pPane = SplitIntoTimeHistory();
        QVERIFY(pPane);
        auto* pWidget = pPane->findChild<CTimeHistoryWidget*>();
        QVERIFY(pWidget);
        QVERIFY(DropOn(pPane, pWidget->GetChart()));
        CTimeHistoryDataFilter* pFilter = HistoryOf(pPane);
        QVERIFY(pFilter);
        const qint64 nItemId = pPane->GetItemId();
        pWidget->GetAddPointButton()->click();
        const DVector3D dNode(0.5, 0.5, 0.0);
        WindowPixels::Render(*m_pWindow);
        const QPoint qAt = WindowPixels::Project(*m_pWindow, dNode);
        WindowPixels::ClickAt(*m_pWindow, qAt);
        QCOMPARE(pFilter->GetPoints().size(), 1);
        QVERIFY2((pFilter->GetPoints().first() - dNode).Length() < 0.05, "the probe lands where it was picked");
        // The view draws the marker by itself.
        QTRY_VERIFY(RedAround(WindowPixels::Shown(*m_pWindow), qAt, 2));

        // The view closed with its close button, Yes to deleting the item:
        // the 3-D view takes the pane's place, where the probe lands anew.
        m_qPrompt.m_bAnswerYes = true;
        pPane->findChild<QPushButton*>("m_pCloseViewB")->click();
        QVERIFY(!CAnalyzeItemManager::Instance()->GetItem(nItemId));
        QVERIFY(m_pWindow->GetAnalyzeViewers().isEmpty());
        QVERIFY(WithoutDeferredDeletes(
            [&] { return WindowPixels::Shown(*m_pWindow).size() == WindowPixels::ActiveDrawer(*m_pWindow)->size(); }));
        const QPoint qNow = WindowPixels::Project(*m_pWindow, dNode);
        // Gone from the frame shown before the item itself is destroyed.
        QVERIFY(WithoutDeferredDeletes([&] { return !RedAround(WindowPixels::Shown(*m_pWindow), qNow, 2); }));
        TestAnalysis::FlushDeletes();
        QVERIFY(!RedAround(WindowPixels::Render(*m_pWindow), qNow, 2));
    }
};

int main(int argc, char** argv)
{
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    return RunStartupGlTest<TestTimeHistoryViews>(argc, argv);
}

#include "tst_timehistoryviews.moc"
