// Edit > Transform as a user takes it in the main window, over cases that the
// tests write the way their producers do: a PLOT3D grid series that gfortran
// writes (one block whose shape changes with the time code) and a Tirsa
// results folder of two CGNS steps. Translating a block of a series moves
// every time level; Undo takes back the move alone, in one step, and Redo
// brings it back; the translate, rotate and scale docks take the points
// clicked in the view at once.
#include "analysis/analyzeitempropertydock.h"
#include "analysis/tables/solutiondatafilter.h"
#include "app/startup.h"
#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/plot3dfileset.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "modules/tirsa/tirsasimulation.h"
#include "postprocessing/timedock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "support/actionsweep.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// Runs a helper that checks with QVERIFY and stops the test when it failed.
#define CHECKED(x)                                                                                                     \
    do {                                                                                                               \
        x;                                                                                                             \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (0)

namespace {

// One flat block of 3 x 3 x 1 nodes per file of the series move.000N.xyz
// (N = 1, 2, 3, the time codes): node (i, j) lies at
// (i - 1 + 0.25 N (j - 1), j - 1, 0.5), so the row j = 1 is the same in every
// file and the other rows lean more with every step. Seen along z, every node
// has a pixel of its own. Double precision, framed records, native order.
const char* const s_szSeries = R"(
program gen
  implicit none
  integer :: i, j, k, n
  character(len=16) :: name
  do n = 1, 3
    write(name, '(a,i4.4,a)') 'move.', n, '.xyz'
    open(10, file=trim(name), form='unformatted', access='sequential')
    write(10) 1
    write(10) 3, 3, 1
    write(10) (((dble(i - 1) + 0.25d0 * dble(n * (j - 1)), i = 1, 3), j = 1, 3), k = 1, 1), &
              (((dble(j - 1), i = 1, 3), j = 1, 3), k = 1, 1), &
              (((0.5d0, i = 1, 3), j = 1, 3), k = 1, 1)
    close(10)
  end do
end program
)";

// At a time between two codes the blend of the two files' nodes, which is
// the same formula at that time.
DVector3D SeriesNode(double n, int i, int j)
{
    return DVector3D(i - 1 + 0.25 * n * (j - 1), j - 1, 0.5);
}

bool Near(const DVector3D& a, const DVector3D& b)
{
    return (a - b).Length() <= 1e-9 * qMax(1.0, b.Length());
}

QString Text(const DVector3D& d)
{
    return QString("(%1, %2, %3)").arg(d.x, 0, 'g', 12).arg(d.y, 0, 'g', 12).arg(d.z, 0, 'g', 12);
}

// The points of the item at the time, as the program moves them: the
// transformed grids of the grid manager, I fastest.
QVector<DVector3D> ShownPoints(qint64 nSimulationId, qint64 nItemId, double dTime)
{
    QVector<DVector3D> q;
    IGrid* pGrid = CGridManager::Instance()->getGridPack(nSimulationId, nItemId, dTime);
    if (!pGrid)
        return q;
    for (qint64 n = 0; n < pGrid->GetPointCount(); ++n)
        q << pGrid->PointByIndex(n);
    pGrid->Dispose();
    return q;
}

} // namespace

class TestTransformCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    COpenGLDrawer* Drawer() const { return WindowPixels::ActiveDrawer(*m_pWindow); }

    QAction* Command(const QString& sKey) const { return ActionSweep::Find(*m_pWindow, sKey); }

    // Selects the item's block as a click on it does.
    void Select(CItem* pItem) { WindowPixels::Select(*m_pWindow, {pItem->GetMainSelectable(View())}); }
    QPoint Pixel(const DVector3D& d) const { return WindowPixels::Project(*m_pWindow, d); }

    // Edit > Transform > Translate... with the offset typed and OK.
    void Translate(const QString& sOffset, const QString& sDistance)
    {
        QWidget* pDock = OpenDock("Edit > Transform > Translate...", "CTranslateDataDock");
        QVERIFY(pDock);
        auto* pOffset = pDock->findChild<QLineEdit*>("m_pOffsetE");
        pOffset->setFocus();
        pOffset->setText(sOffset);
        QTest::keyClick(pOffset, Qt::Key_Return);
        QCOMPARE(pDock->findChild<QLabel*>("m_pDistanceE")->text(), sDistance);
        pDock->findChild<QPushButton*>("m_pApplyB")->click();
        QVERIFY(!pDock->isVisible());
    }

    bool Run(const QString& sKey) { return WindowPixels::Command(*m_pWindow, sKey); }
    // Whether the view draws anything within two pixels of where the world
    // point lands now.
    bool DrawnAt(const DVector3D& d)
    {
        const QImage q = WindowPixels::Render(*m_pWindow);
        const QPoint p = Pixel(d);
        for (int y = p.y() - 2; y <= p.y() + 2; ++y)
            for (int x = p.x() - 2; x <= p.x() + 2; ++x)
                if (q.rect().contains(x, y) && !Plot3DWindow::IsBackground(q.pixel(x, y)))
                    return true;
        return false;
    }

    // Every node of the block at every time code: the file's node plus the
    // offset.
    void ExpectSeries(qint64 nSimulationId, qint64 nItemId, const DVector3D& dOffset)
    {
        for (int n = 1; n <= 3; ++n) {
            const QVector<DVector3D> q = ShownPoints(nSimulationId, nItemId, double(n));
            QCOMPARE(q.size(), 9);
            for (int j = 1, m = 0; j <= 3; ++j)
                for (int i = 1; i <= 3; ++i, ++m)
                    QVERIFY2(Near(q[m], SeriesNode(n, i, j) + dOffset),
                             qPrintable(QString("time %1 node (%2, %3): %4, expected %5")
                                            .arg(n).arg(i).arg(j).arg(Text(q[m]), Text(SeriesNode(n, i, j) + dOffset))));
        }
    }

    // Opens a dock through its command; null when it does not show.
    QWidget* OpenDock(const QString& sCommand, const char* szDock)
    {
        if (!Run(sCommand))
            return nullptr;
        auto* p = m_pWindow->findChild<QWidget*>(szDock);
        return p && p->isVisible() ? p : nullptr;
    }

    // The dock's pick button, then a click in the view at the point.
    void PickAfter(QWidget* pDock, const char* szButton, const DVector3D& d)
    {
        auto* pButton = pDock->findChild<QPushButton*>(szButton);
        QVERIFY(pButton);
        pButton->click();
        ClickAt(Pixel(d));
    }

    void ClickAt(const QPoint& q) { WindowPixels::ClickAt(*m_pWindow, q); }

    QString LabelText(QWidget* pDock, const char* szName) const
    {
        auto* p = pDock->findChild<QLabel*>(szName);
        return p ? p->text() : QString("<no %1>").arg(szName);
    }

    QString EditText(QWidget* pDock, const char* szName) const
    {
        auto* p = pDock->findChild<QLineEdit*>(szName);
        return p ? p->text() : QString("<no %1>").arg(szName);
    }

    // Selects the block and looks at it along z.
    void SelectAlongZ(CItem* pBlock)
    {
        Select(pBlock);
        QVERIFY2(Run("View > Align > Z Positive"), "View > Align > Z Positive");
    }

    // The PLOT3D series read through the window's PLOT3D action, looked at
    // along z and zoomed to fit.
    CPlot3DSimulation* OpenSeries()
    {
        SPlot3DDataChoice sChoice;
        sChoice.m_bAccepted = true;
        CDataPack qGrid = ReadPlot3DFileSetInfo(Path("move.0001.xyz"));
        qGrid.SetIntVector("FileIndexList", {0}, {});
        sChoice.m_qGridFilePacks << qGrid;
        sChoice.m_qQFilePacks << CDataPack();
        CPlot3DSimulation::SetDataChooser([sChoice](const SPlot3DDataRequest&) { return sChoice; });
        CScriptedPrompt qPrompt;
        QAction* pAnalyze = Plot3DWindow::Plot3DAction(*m_pWindow);
        if (!pAnalyze)
            return nullptr;
        pAnalyze->trigger();
        return CPlot3DModule::FindPlot3DSimulation(m_pWindow->GetActiveSimulationId());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid() && m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szSeries, &sError), qPrintable(sError));
        // The program's services, as at its start: items reach their grids
        // through them.
        Startup::InstallServices();
        m_pWindow = WindowPixels::NewWindow();
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void init()
    {
        CGridManager::Instance()->clearFileCaches();
        CSolutionManager::Instance()->ClearFileCaches();
        for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(Path(s));
    }

    void cleanup()
    {
        CPlot3DSimulation::SetDataChooser({});
        CScriptedPrompt qPrompt;
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        TestEnv::FlushDeferredDeletion();
    }

    // A block of a PLOT3D grid series: the typed offset moves the block at
    // every time code. An earlier display change (Wireframe) is its own undo
    // step: Undo takes back the move alone, a second Undo the display, and
    // Redo brings both back in order.
    void translateSeriesUndoRedoPlot3D()
    {
        CPlot3DSimulation* pSimulation = OpenSeries();
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetTimeCount(), 3);
        CItem* pBlock = pSimulation->GetBlockItems().value(0);
        QVERIFY(pBlock);
        const qint64 nSim = pSimulation->GetId();
        const qint64 nItem = pBlock->GetId();
        ISelectable* pSelectable = pBlock->GetMainSelectable(View());
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(0, 0, 0)));

        WindowPixels::Fit(*m_pWindow);
        Select(pBlock);
        const int nDisplayBefore = pSelectable->GetDisplayType();
        QVERIFY2(Run("Display > Wireframe"), "Display > Wireframe");
        const int nWireframe = pSelectable->GetDisplayType();
        QVERIFY(nWireframe != nDisplayBefore);
        // A node on the edge j = 1, which no step moves, before and after.
        const DVector3D dNode = SeriesNode(1, 2, 1);
        const DVector3D dMoved = dNode + DVector3D(1, 3, 3);
        QVERIFY(DrawnAt(dNode) && !DrawnAt(dMoved));

        CHECKED(Translate("1 3 3", "4.3588989"));
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(1, 3, 3)));
        QVERIFY(DrawnAt(dMoved) && !DrawnAt(dNode));

        QVERIFY2(Run("Edit > Undo"), "Edit > Undo");
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(0, 0, 0)));
        QCOMPARE(pSelectable->GetDisplayType(), nWireframe);
        QVERIFY(DrawnAt(dNode) && !DrawnAt(dMoved));
        QVERIFY2(Run("Edit > Undo"), "Edit > Undo");
        QCOMPARE(pSelectable->GetDisplayType(), nDisplayBefore);
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(0, 0, 0)));
        QVERIFY(!Command("Edit > Undo")->isEnabled());

        QVERIFY2(Run("Edit > Redo"), "Edit > Redo");
        QCOMPARE(pSelectable->GetDisplayType(), nWireframe);
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(0, 0, 0)));
        QVERIFY2(Run("Edit > Redo"), "Edit > Redo");
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(1, 3, 3)));
        QVERIFY(DrawnAt(dMoved) && !DrawnAt(dNode));
        QVERIFY(!Command("Edit > Redo")->isEnabled());

        // A second move composes with the first and is one more step.
        CHECKED(Translate("0 0 -1", "1"));
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(1, 3, 2)));
        QVERIFY2(Run("Edit > Undo"), "Edit > Undo");
        CHECKED(ExpectSeries(nSim, nItem, DVector3D(1, 3, 3)));
    }

    // A Tirsa results folder of two steps, each its own CGNS file (the
    // second shifted by 5 along x): the move reaches both steps, Undo takes
    // it back in one step, leaving the display change made before it, and
    // Redo brings it back.
    void translateSeriesUndoRedoTirsa()
    {
        using namespace UnsResultWorld;
        const QString sRun = Path("tirsa-run");
        QVERIFY(WriteText(sRun + "/log/case.echo", "--plot\n-prefix plot/case\n"));
        for (int n = 1; n <= 2; ++n) {
            const QString sName = QString("case-t%1").arg(n);
            QVERIFY(WriteCgns(sRun + "/plot/" + sName + ".cgns", {Zone("Zone", {"wall_body", "far"}, 5.0 * (n - 1))}));
            QVERIFY(WriteText(sRun + "/plot/" + sName + ".fvlayout", LayoutHeader() + sName.toUtf8() + ".cgns\n"));
        }
        CScriptedPrompt qPrompt;
        qPrompt.m_qFolders << sRun;
        QAction* pAnalyze = nullptr;
        for (QAction* p : m_pWindow->GetAnalyzeButton()->actions())
            if (p->text() == "Tirsa")
                pAnalyze = p;
        QVERIFY(pAnalyze);
        pAnalyze->trigger();
        auto* pSimulation =
            dynamic_cast<CTirsaSimulation*>(CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join('\n')));
        const QVector<CUnsBlock*> qBlocks = Blocks(pSimulation);
        QCOMPARE(qBlocks.size(), 1);
        const qint64 nSim = pSimulation->GetId();
        const qint64 nItem = qBlocks[0]->GetId();
        // The steps are read through the layout lists by one grid of the
        // item; its transform at each step is the move.
        auto Expect = [&](const DVector3D& dOffset) {
            for (double t : {1.0, 2.0}) {
                const DVector3D d = CGridManager::Instance()->getItemTransform(nSim, nItem, t).m_dMatrix.Map(DVector3D(1, 1, 1));
                QVERIFY2(Near(d, DVector3D(1, 1, 1) + dOffset), qPrintable(QString("step %1: %2").arg(t).arg(Text(d))));
            }
        };
        CHECKED(Expect(DVector3D(0, 0, 0)));
        Select(qBlocks[0]);
        // A display change before the move is an undo step of its own.
        ISelectable* pSelectable = qBlocks[0]->GetMainSelectable(View());
        const int nDisplayBefore = pSelectable->GetDisplayType();
        QVERIFY2(Run("Display > Wireframe"), "Display > Wireframe");
        const int nWireframe = pSelectable->GetDisplayType();
        QVERIFY(nWireframe != nDisplayBefore);
        CHECKED(Translate("0.5 -1 2", "2.2912878"));
        CHECKED(Expect(DVector3D(0.5, -1, 2)));
        QVERIFY2(Run("Edit > Undo"), "Edit > Undo");
        CHECKED(Expect(DVector3D(0, 0, 0)));
        // Undo may make the items anew: they are looked up again.
        const auto Display = [&] {
            const QVector<CUnsBlock*> q = Blocks(pSimulation);
            return q.size() == 1 ? q[0]->GetMainSelectable(View())->GetDisplayType() : -1;
        };
        QCOMPARE(Display(), nWireframe);
        QVERIFY2(Run("Edit > Redo"), "Edit > Redo");
        CHECKED(Expect(DVector3D(0.5, -1, 2)));
        QCOMPARE(Display(), nWireframe);
        QVERIFY2(Run("Edit > Undo"), "Edit > Undo");
        QVERIFY2(Run("Edit > Undo"), "Edit > Undo");
        CHECKED(Expect(DVector3D(0, 0, 0)));
        QCOMPARE(Display(), nDisplayBefore);
    }

    // Translate picks its two points with the first two clicks on the
    // block's nodes; Rotate and Scale take a point after their pick button.
    void docksTakeClickedNodes()
    {
        CPlot3DSimulation* pSimulation = OpenSeries();
        QVERIFY(pSimulation);
        CItem* pBlock = pSimulation->GetBlockItems().value(0);
        QVERIFY(pBlock);
        CHECKED(SelectAlongZ(pBlock));
        WindowPixels::Fit(*m_pWindow);
        WindowPixels::Render(*m_pWindow);
        // Nodes of the row j = 1, where every step puts them.
        const DVector3D dA = SeriesNode(1, 1, 1);
        const DVector3D dB = SeriesNode(1, 3, 1);
        const DVector3D dC = SeriesNode(1, 2, 1);
        for (const DVector3D& d : {dA, dB, dC})
            QVERIFY2(QRect(0, 0, Drawer()->width(), Drawer()->height()).contains(Pixel(d)), qPrintable(Text(d)));

        QWidget* pTranslate = OpenDock("Edit > Transform > Translate...", "CTranslateDataDock");
        QVERIFY(pTranslate);
        ClickAt(Pixel(dA));
        QCOMPARE(LabelText(pTranslate, "m_pStartPointXE"), QString("0"));
        QCOMPARE(LabelText(pTranslate, "m_pStartPointYE"), QString("0"));
        QCOMPARE(LabelText(pTranslate, "m_pStartPointZE"), QString("0.5"));
        ClickAt(Pixel(dB));
        QCOMPARE(LabelText(pTranslate, "m_pEndPointXE"), QString("2"));
        QCOMPARE(LabelText(pTranslate, "m_pEndPointYE"), QString("0"));
        QCOMPARE(LabelText(pTranslate, "m_pEndPointZE"), QString("0.5"));
        QCOMPARE(LabelText(pTranslate, "m_pDistanceE"), QString("2"));
        QCOMPARE(EditText(pTranslate, "m_pOffsetE"), QString("2 0 0"));
        // The clicks picked points only: the selection is as it was.
        QCOMPARE(CSelectableManager::Instance()->GetSelectedSelectables(View(), pSimulation->GetId(), -1),
                 QList<ISelectable*>{pBlock->GetMainSelectable(View())});
        pTranslate->findChild<QPushButton*>("m_pCancelB")->click();

        QWidget* pRotate = OpenDock("Edit > Transform > Rotate...", "CRotateDataDock");
        QVERIFY(pRotate);
        CHECKED(PickAfter(pRotate, "m_pStartPointB", dC));
        QCOMPARE(EditText(pRotate, "m_pXStartE"), QString("1"));
        QCOMPARE(EditText(pRotate, "m_pYStartE"), QString("0"));
        QCOMPARE(EditText(pRotate, "m_pZStartE"), QString("0.5"));
        pRotate->findChild<QPushButton*>("m_pCancelB")->click();

        QWidget* pScale = OpenDock("Edit > Transform > Scale...", "CScaleDataDock");
        QVERIFY(pScale);
        CHECKED(PickAfter(pScale, "m_pAnchorPointB", dB));
        QCOMPARE(EditText(pScale, "m_pAnchorPointE"), QString("2 0 0.5"));
        pScale->findChild<QPushButton*>("m_pCancelB")->click();

        // With no dock waiting, a click selects again.
        CSelectableManager::Instance()->SetSelection(View(), pSimulation->GetId(), {});
        ClickAt(Pixel(dC));
        QVERIFY(!CSelectableManager::Instance()->GetSelectedSelectables(View(), pSimulation->GetId(), -1).isEmpty());
    }

    // With interpolation on in the Time dock, times 1.5 and 2.5 lie half-way
    // between two files of the series: the grid, the nodes a click picks
    // and the drawn block are the blend of the two files' nodes.
    void blendOfTwoStepsIsDrawnAndPicked()
    {
        CPlot3DSimulation* pSimulation = OpenSeries();
        QVERIFY(pSimulation);
        CItem* pBlock = pSimulation->GetBlockItems().value(0);
        QVERIFY(pBlock);
        CHECKED(SelectAlongZ(pBlock));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        auto* pInterpolate = pTime->findChild<QAbstractButton*>("m_pInterpCB");
        QVERIFY(pInterpolate);
        if (!pInterpolate->isChecked())
            pInterpolate->click();
        QVERIFY(pInterpolate->isChecked());
        const qint64 nSim = pSimulation->GetId();
        for (double t : {1.5, 2.5}) {
            pTime->SetCurrentValue(t, 1);
            QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSim, false), t);
            const QVector<DVector3D> q = ShownPoints(nSim, pBlock->GetId(), t);
            QCOMPARE(q.size(), 9);
            for (int j = 1, m = 0; j <= 3; ++j)
                for (int i = 1; i <= 3; ++i, ++m)
                    QVERIFY2(Near(q[m], SeriesNode(t, i, j)), qPrintable(QString("time %1 node (%2, %3): %4").arg(t).arg(i).arg(j).arg(Text(q[m]))));
            // The drawn block ends at the blended corner (3, 3), not at
            // either file's.
            WindowPixels::Fit(*m_pWindow);
            const QRect qDrawn = Plot3DWindow::DrawnBox(WindowPixels::Render(*m_pWindow));
            const QPoint qCorner = Pixel(SeriesNode(t, 3, 3));
            QVERIFY2(qAbs(qDrawn.right() - qCorner.x()) <= 2,
                     qPrintable(QString("time %1: drawn to x %2, the corner at %3 (the files' at %4 and %5)")
                                    .arg(t).arg(qDrawn.right()).arg(qCorner.x())
                                    .arg(Pixel(SeriesNode(std::floor(t), 3, 3)).x())
                                    .arg(Pixel(SeriesNode(std::ceil(t), 3, 3)).x())));
            // A click at the blended node picks it.
            QWidget* pTranslate = OpenDock("Edit > Transform > Translate...", "CTranslateDataDock");
            QVERIFY(pTranslate);
            ClickAt(Pixel(SeriesNode(t, 3, 3)));
            const DVector3D dPicked(LabelText(pTranslate, "m_pStartPointXE").toDouble(),
                                    LabelText(pTranslate, "m_pStartPointYE").toDouble(),
                                    LabelText(pTranslate, "m_pStartPointZE").toDouble());
            pTranslate->findChild<QPushButton*>("m_pCancelB")->click();
            QVERIFY2(Near(dPicked, SeriesNode(t, 3, 3)),
                     qPrintable(QString("time %1: picked %2, expected %3").arg(t).arg(Text(dPicked), Text(SeriesNode(t, 3, 3)))));
        }
    }

    // A data source of the analysis property dock that waits for a picked
    // point (its row's pick button) gives picking up when the dock closes:
    // the view selects again. While a transform dock picks, the property
    // dock's closing leaves it picking.
    void propertyDockEndsItsSourcesPick()
    {
        CPlot3DSimulation* pSimulation = OpenSeries();
        QVERIFY(pSimulation);
        CItem* pBlock = pSimulation->GetBlockItems().value(0);
        QVERIFY(pBlock);
        auto* pProperties = m_pWindow->findChild<CAnalyzeItemPropertyDock*>();
        QVERIFY(pProperties);
        CSolutionDataFilter qSource(pSimulation->GetId(), View(), pBlock->GetId(), false);
        qSource.TriggerPropertyAction("Point1");
        QCOMPARE(m_pWindow->GetMouseClickReceiver(), static_cast<IMouseClickReceiver*>(&qSource));
        pProperties->CloseDock();
        QCOMPARE(m_pWindow->GetMouseClickReceiver(), static_cast<IMouseClickReceiver*>(nullptr));

        Select(pBlock);
        QWidget* pTranslate = OpenDock("Edit > Transform > Translate...", "CTranslateDataDock");
        QVERIFY(pTranslate);
        pProperties->CloseDock();
        QCOMPARE(m_pWindow->GetMouseClickReceiver(), dynamic_cast<IMouseClickReceiver*>(pTranslate));
        pTranslate->findChild<QPushButton*>("m_pCancelB")->click();
        QCOMPARE(m_pWindow->GetMouseClickReceiver(), static_cast<IMouseClickReceiver*>(nullptr));
    }
};

QTEST_MAIN(TestTransformCommands)
#include "tst_transformcommands.moc"
