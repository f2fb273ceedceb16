// Tirsa and Grusk results in the real main window, as a user meets them: a
// stand-in solver leaves a run folder laid out as the solvers write it (echo
// file in log/, layout lists and CGNS files in plot/), the folder is analysed
// through the window's Analyze button, and what the views show is judged
// against the CGNS files read straight from their HDF5 nodes: a wall coloured
// by P[Q], the range and the surface of an iso-surface of Vmag, after the
// process's current folder moved elsewhere, and in a second run whose files
// have the same names. Reload and "load additional" keep the user's
// iso-surface and log item; a STAR-CD case imported into either module draws
// its outline.
#include "analysis/analysiswindow.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitempropertydock.h"
#include "docks/customdatawidget.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "docks/coordinatesurfacedatadock.h"
#include "analysis/tables/tableitemwidget.h"
#include "analysis/tables/timehistorydatafilter.h"
#include "analysis/tables/timehistorywidget.h"
#include "analysis/tables/timehistorychart.h"
#include "app/startup.h"
#include "grid/grid.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "core/item.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "postprocessing/extremedatadock.h"
#include "postprocessing/isosurfacedatadock.h"
#include "analysis/planeintersector.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/drawable/multiline.h"
#include "render/selectable/streamlineselectable.h"
#include "postprocessing/timedock.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unslogitem.h"
#include "simulation/unstructured/unssimulation.h"
#include "solution/variabledialog.h"
#include "solution/variablemanager.h"
#include "support/actionsweep.h"
#include "support/currentdirguard.h"
#include "support/glstartup.h"
#include "support/movieprobe.h"
#include "support/paintcounter.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowdrop.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"

#include <QAction>
#include <QGuiApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QLabel>
#include <QElapsedTimer>
#include <QMimeData>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include <algorithm>
#include <memory>

namespace {

QAction* ButtonAction(QToolButton* pButton, const QString& sText)
{
    for (QAction* p : pButton ? pButton->actions() : QList<QAction*>())
        if (p->text() == sText)
            return p;
    return nullptr;
}

QPair<double, double> RangeOf(const QVector<double>& q)
{
    const auto it = std::minmax_element(q.begin(), q.end());
    return q.isEmpty() ? qMakePair(0.0, -1.0) : qMakePair(*it.first, *it.second);
}

bool IsBackground(QRgb c)
{
    return WindowPixels::Near(c, Plot3DWindow::Background(), 2);
}

// The vertex of the n x n x n flow block at integer (i, j, k).
int FlowVertex(int n, int i, int j, int k)
{
    return (k * n + j) * n + i;
}

// A flow block whose density is r0 + dr x instead of the solvers' 1 + 0.1 x.
CgnsFixture::SZone DensityZone(int n, double r0, double dr, double dOffset = 0.0)
{
    CgnsFixture::SZone q = UnsResultWorld::FlowZone(n, 1.0, dOffset);
    QVector<double> qR;
    for (double x : q.m_qX)
        qR << r0 + dr * x;
    q.m_qFields["R"] = qR;
    return q;
}

// The item panel's drag of the selectables.
std::unique_ptr<QMimeData> PanelRows(qint64 nViewId, qint64 nSimulationId, const QList<ISelectable*>& qRows)
{
    SItemPanelDrag s;
    s.m_nViewId = nViewId;
    s.m_nSimulationId = nSimulationId;
    for (const ISelectable* p : qRows) {
        s.m_qItemIds << p->GetItemId();
        s.m_qMasks << p->GetMask();
        s.m_qSelectableIds << p->GetId();
    }
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), WriteItemListDrag(s));
    return pMime;
}

// Every file under the folder copied to the same place under another.
bool CopyTree(const QString& sFrom, const QString& sTo)
{
    QDirIterator it(sFrom, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sFile = it.next();
        const QString sTarget = sTo + "/" + QDir(sFrom).relativeFilePath(sFile);
        if (!QDir().mkpath(QFileInfo(sTarget).absolutePath()) || !QFile::copy(sFile, sTarget))
            return false;
    }
    return true;
}

// The automatic display files of a folder written since the time.
QStringList AutomaticDisplayFilesSince(const QString& sFolder, const QDateTime& qSince)
{
    QStringList q;
    for (const QFileInfo& qFile : QDir(sFolder).entryInfoList({"*~analyze.disp"}, QDir::Files))
        if (qFile.lastModified() >= qSince)
            q << qFile.fileName();
    return q;
}

// The integral of the file's pressure over the cut x = i + 0.5 of the
// n x n x n flow block: the nodes' values on either side interpolated to
// the cut, summed by the trapezoidal rule (exact for p = s (1 + y)).
double PressureOverCut(const QString& sFile, int n, int i)
{
    const QVector<double> qP = UnsResultWorld::ReadFlowValues(sFile).m_qPressure;
    if (qP.size() != n * n * n)
        return -1e300;
    double d = 0.0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            d += 0.5 * (qP[FlowVertex(n, i, j, k)] + qP[FlowVertex(n, i + 1, j, k)]) * (j == 0 || j == n - 1 ? 0.5 : 1.0) * (k == 0 || k == n - 1 ? 0.5 : 1.0);
    return d;
}

template <typename T> T* SourceFilterOf(CAnalyzeItem* pItem, int nSource)
{
    const CDataSource* pSource = pItem ? pItem->GetDataSource(nSource) : nullptr;
    return pSource ? qobject_cast<T*>(CDataFilterManager::Instance()->GetFilter(pSource->m_nFilterId)) : nullptr;
}

} // namespace

class TestUnsResultsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<QProcess> m_pSolver;

    QString Path(const QString& sName) const { return m_pDir->filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }

    // The stand-in solver in the run folder, leaving the prepared results
    // there; "step" in its instruction file writes the next ones.
    bool StartSolver(const QString& sRun, const QString& sPrepared, const QString& sNext)
    {
        m_pSolver = std::make_unique<QProcess>();
        QProcessEnvironment qEnvironment = QProcessEnvironment::systemEnvironment();
        qEnvironment.insert("ORVIK_STANDIN_RESULTS", sPrepared);
        qEnvironment.insert("ORVIK_STANDIN_NEXT", sNext);
        m_pSolver->setProcessEnvironment(qEnvironment);
        m_pSolver->setWorkingDirectory(sRun);
        m_pSolver->start(TestEnv::SourcePath("tests/solvers/standin-uns-results.sh"), {"solver"});
        return m_pSolver->waitForStarted(10000) && WaitForOutput("stand-in: results written");
    }
    bool WaitForOutput(const QByteArray& qLine)
    {
        QByteArray qOut;
        for (int i = 0; i < 600 && !qOut.contains(qLine); ++i) {
            m_pSolver->waitForReadyRead(100);
            qOut += m_pSolver->readAllStandardOutput();
        }
        return qOut.contains(qLine);
    }
    bool Instruct(const QString& sRun, const QByteArray& qInstruction)
    {
        // Written beside it and renamed, so that the solver never reads a
        // half-written instruction.
        const QString sPart = sRun + "/solver.ins.part";
        return UnsResultWorld::WriteText(sPart, qInstruction) && QFile::rename(sPart, sRun + "/solver.ins") &&
               WaitForOutput(qInstruction == "step" ? "stand-in: step written" : "stand-in: stopped");
    }

    // Analyses the folder through the Analyze button's entry of the module.
    CUnsSimulation* Analyze(const QString& sModule, const QString& sFolder)
    {
        m_pPrompt->m_qFolders << sFolder;
        QAction* pAction = ButtonAction(m_pWindow->GetAnalyzeButton(), sModule);
        if (!pAction)
            return nullptr;
        pAction->trigger();
        return dynamic_cast<CUnsSimulation*>(
            CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
    }

    // The faces of the block's boundary condition of the name in the active view.
    QList<ISelectable*> Faces(CUnsBlock* pBlock, const QString& sName) const
    {
        for (qint64 n : pBlock->GetBCIndexes())
            if (pBlock->GetString(QString("BC.%1.Name").arg(n), QString()) == sName)
                return pBlock->GetBCSelectables(View(), n);
        return {};
    }

    QList<ISelectable*> OfMask(qint64 nSimulationId, qint64 nMask) const
    {
        return CSelectableManager::Instance()->GetSelectablesByMask(View(), nSimulationId, nMask, false);
    }

    // The refresh button of the simulation's item panel, as the user clicks it.
    bool Refresh(qint64 nSimulationId)
    {
        for (CItemPanel* pPanel : m_pWindow->findChildren<CItemPanel*>()) {
            auto* pButton = pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB");
            if (pPanel->GetSimulationId() == nSimulationId && pButton && pButton->isEnabled()) {
                pButton->click();
                return true;
            }
        }
        return false;
    }

    // Create > ISO Surface in the active simulation, Vmag chosen in its
    // dock; the dock, or null when a step fails.
    CISOSurfaceDataDock* IsoSurfaceOfVmag(qint64 nSimulation, const QString& sVariable = "Vmag")
    {
        const int nBefore = OfMask(nSimulation, 8).size();
        auto* pDock = m_pWindow->findChild<CISOSurfaceDataDock*>();
        const qint64 nVmag = CVariableManager::Instance()->FindVariableId(nSimulation, sVariable, 1);
        if (!Run("Create > ISO Surface") || OfMask(nSimulation, 8).size() != nBefore + 1 || !pDock || nVmag == -1)
            return nullptr;
        m_pPrompt->m_qDialogRunners << [nVmag](QDialog& qDialog) {
            static_cast<CVariableDialog&>(qDialog).m_nSelectedId = nVmag;
            return int(QDialog::Accepted);
        };
        auto* pVariableButton = pDock->findChild<QPushButton*>("m_pVariableB");
        if (!pVariableButton)
            return nullptr;
        pVariableButton->click();
        return pDock;
    }

    // What differs between the ISO dock's range and the given one; empty
    // when they agree.
    QString IsoRangeProblem(const QPair<double, double>& q) const
    {
        auto* pDock = m_pWindow->findChild<CISOSurfaceDataDock*>();
        const auto Edit = [pDock](const char* szName) { return pDock->findChild<QLineEdit*>(szName)->text().toDouble(); };
        const double dLow = Edit("m_pValueMinE"), dHigh = Edit("m_pValueMaxE");
        if (qAbs(dLow - q.first) < 1e-4 * q.second && qAbs(dHigh - q.second) < 1e-4 * q.second)
            return QString();
        return QString("%5 [%6]: %1 to %2, expected %3 to %4")
            .arg(dLow)
            .arg(dHigh)
            .arg(q.first)
            .arg(q.second)
            .arg(pDock->windowTitle(), pDock->findChild<QLineEdit*>("m_pVariableE")->text());
    }

    // The block shown by its wall "wall_floor" alone, shaded, coloured by
    // the scalar, the view fitted to it.
    bool ShowFloorBy(CUnsBlock* pBlock, const QString& sScalar)
    {
        WindowPixels::Select(*m_pWindow, {pBlock->GetMainSelectable(View())});
        const QList<ISelectable*> qFloor = Faces(pBlock, "wall_floor");
        if (!Run("Display > Hide") || qFloor.isEmpty())
            return false;
        WindowPixels::Select(*m_pWindow, qFloor);
        if (!Run("Display > Show") || !Run("Display > Shaded") || !WindowPixels::ChooseScalar(*m_pWindow, sScalar))
            return false;
        WindowPixels::Select(*m_pWindow, {});
        WindowPixels::Fit(*m_pWindow);
        return true;
    }

    // What differs between the floor's pixels at the vertices (i, 2, 0) and
    // the colours of the file's R there over the file's range of R; empty
    // when they agree.
    QString FloorProblem(const QString& sFile, int n)
    {
        const QVector<double> qR = UnsResultWorld::ReadFlowField(sFile, "R");
        if (qR.size() != n * n * n)
            return QString("%1 values of R in %2").arg(qR.size()).arg(sFile);
        const QPair<double, double> qRange = RangeOf(qR);
        const QImage qImage = WindowPixels::Render(*m_pWindow);
        QString sProblem;
        for (int i = 1; i < n - 1; ++i) {
            const QPoint qPoint = WindowPixels::Project(*m_pWindow, DVector3D(i, 2, 0));
            const double r = qR[FlowVertex(n, i, 2, 0)];
            const QColor qExpected = WindowPixels::ColormapColor(r, qRange.first, qRange.second);
            if (!WindowPixels::NearAround(qImage, qPoint, qExpected, 1, 6))
                sProblem += QString(" x %1: %2, expected %3 (R %4 on %5..%6)")
                                .arg(i)
                                .arg(WindowPixels::Text(qImage.pixel(qPoint)), WindowPixels::Text(qExpected.rgb()))
                                .arg(r)
                                .arg(qRange.first)
                                .arg(qRange.second);
        }
        return sProblem;
    }

    // What differs between the floor's pixels and the colours of p = s (1 +
    // y) over the range; empty when they agree.
    QString FloorPressureProblem(const QPair<double, double>& qRange, double s)
    {
        WindowPixels::Select(*m_pWindow, {});
        const QImage qImage = WindowPixels::Render(*m_pWindow);
        QString sProblem;
        for (const double y : {0.5, 1.5, 3.5}) {
            const QPoint qPoint = WindowPixels::Project(*m_pWindow, DVector3D(2.5, y, 0.0));
            const QColor qExpected = WindowPixels::ColormapColor(s * (1.0 + y), qRange.first, qRange.second);
            if (!WindowPixels::NearAround(qImage, qPoint, qExpected, 1, 6))
                sProblem += QString(" y %1: %2, expected %3")
                                .arg(y)
                                .arg(WindowPixels::Text(qImage.pixel(qPoint)), WindowPixels::Text(qExpected.rgb()));
        }
        return sProblem;
    }

    // The solvers' run of steps 1 and 2 on a fixed 5 x 5 x 5 grid, analysed,
    // its floor shown by R; null when a step fails.
    CUnsSimulation* AnalyzeTwoSteps()
    {
        if (!UnsResultWorld::WriteFlowRun(Path("run"), {1, 2}, 5))
            return nullptr;
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        return pSimulation && ShowFloorBy(UnsResultWorld::Blocks(pSimulation)[0], "R") ? pSimulation : nullptr;
    }

    // A run of three steps whose 5 x 5 x 5 grid moves 1 in x per step (step t
    // spans x = t - 1 .. t + 3), analysed as a moving grid.
    CUnsSimulation* AnalyzeMovingRun()
    {
        using namespace UnsResultWorld;
        if (!WriteText(Path("run/log/case.echo"), "--plot\n-prefix plot/case\n"))
            return nullptr;
        for (int t = 1; t <= 3; ++t) {
            const QString sName = QString("case-t%1").arg(t);
            if (!WriteCgns(Path("run/plot/" + sName + ".cgns"), {FlowZone(5, 1.0, t - 1.0)}) ||
                !WriteText(Path("run/plot/" + sName + ".fvlayout"), LayoutHeader() + sName.toUtf8() + ".cgns\n"))
                return nullptr;
        }
        m_pPrompt->m_qAnswers << true;
        return Analyze("Tirsa", Path("run"));
    }

    // The second column of the item panel's rows whose first column reads
    // sName, in the simulation's panel (category view).
    QStringList PanelTexts(qint64 nSimulationId, const QString& sName) const
    {
        QStringList q;
        for (CItemPanel* pPanel : m_pWindow->findChildren<CItemPanel*>()) {
            auto* pTree = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
            if (pPanel->GetSimulationId() != nSimulationId || !pTree)
                continue;
            for (QTreeWidgetItem* pRow : pTree->findItems(sName, Qt::MatchExactly | Qt::MatchRecursive, 0))
                q << pRow->text(1);
        }
        return q;
    }

    // The x of the first vertex of the block's grid at the time.
    double FirstVertexX(qint64 nSimulation, qint64 nBlock, double dTime)
    {
        IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulation, nBlock, -1, dTime);
        if (!pGrid)
            return -1e300;
        DVector3D d;
        pGrid->GetCoordinateByIndex(0, d);
        // Drawings read the coordinate arrays.
        const double* pX = pGrid->GetCoordinateArray(0);
        if (!pX || pX[0] != d.x)
            d.x = -1e300;
        pGrid->Dispose();
        return d.x;
    }

    // Create > Coordinate Surface on the block, moved by its dock to x =
    // 0.5, between the grid's node planes (and inside the force table's
    // default range 0 to 1 along x); null when a step fails.
    ISelectable* CutBetweenNodes(qint64 nSimulation, CUnsBlock* pBlock)
    {
        WindowPixels::Select(*m_pWindow, {pBlock->GetMainSelectable(View())});
        const int nBefore = OfMask(nSimulation, 4).size();
        if (!Run("Create > Coordinate Surface") || OfMask(nSimulation, 4).size() != nBefore + 1)
            return nullptr;
        ISelectable* pCut = OfMask(nSimulation, 4).last();
        auto* pDock = m_pWindow->findChild<CCoordinateSurfaceDataDock*>();
        QLineEdit* pValue = pDock ? pDock->findChild<QLineEdit*>("m_pPlaneCurE") : nullptr;
        if (!pValue)
            return nullptr;
        pDock->findChild<QPushButton*>("b_pCoordinateXButton")->click();
        pValue->setText("0.5");
        emit pValue->editingFinished();
        WindowPixels::Select(*m_pWindow, {});
        return pCut;
    }

    // A Force / Moment Integration table of the analysis window's Create
    // menu with the selectable dropped on it, P[Q] chosen as its pressure
    // with the Select Data button of its source; null when a step fails.
    CAnalyzeItem* IntegrationTableOf(qint64 nSimulation, ISelectable* pSubject)
    {
        CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
        const QVector<CAnalyzeItem*> qBefore = pItems->GetItems();
        m_pWindow->GetAnalysisWindow()->GetCreateActions().value(2)->trigger();
        CAnalyzeItem* pTable = nullptr;
        for (CAnalyzeItem* p : pItems->GetItems())
            if (!qBefore.contains(p) && p->GetType() == 2)
                pTable = p;
        const std::unique_ptr<QMimeData> pDrop = PanelRows(View(), nSimulation, {pSubject});
        if (!pTable || !pTable->CanDropMimeData(pDrop.get()))
            return nullptr;
        pTable->DropMimeData(pDrop.get());
        CScriptedAnalysisDialogs qDialogs;
        qDialogs.m_qVariableAnswers << QVector<qint64>{CVariableManager::Instance()->FindVariableId(nSimulation, "P[Q]", 1)};
        CAnalyzeItemPropertyDock* pDock = m_pWindow->GetAnalysisWindow()->GetPropertyDock();
        pDock->SlotAnalyzeItemActivated(pTable->GetId());
        CCustomDataWidget* pEditor = pDock->FindPropertyEditor(1, "SelectData");
        auto* pButton = pEditor ? pEditor->findChild<QPushButton*>() : nullptr;
        if (!pButton)
            return nullptr;
        pButton->click();
        QCoreApplication::processEvents();
        return qDialogs.m_qVariableAnswers.isEmpty() ? pTable : nullptr;
    }

    // "time index, area, pressure force x" of the one force-integration
    // table's rows.
    static QStringList IntegrationRows()
    {
        QStringList q;
        for (CAnalyzeItem* pItem : CAnalyzeItemManager::Instance()->GetItems()) {
            const auto* pFilter = SourceFilterOf<CForceIntegrationDataFilter>(pItem, 0);
            if (pItem->GetType() != 2 || !pFilter)
                continue;
            for (qint64 n = 0; n < pFilter->GetSampleCount(); ++n)
                q << QString("%1 %2 %3")
                         .arg(pFilter->GetValue(n, -8))
                         .arg(pFilter->GetValue(n, -12), 0, 'g', 6)
                         .arg(std::fabs(pFilter->GetValue(n, 7)), 0, 'g', 6);
        }
        return q;
    }

    // Closes every simulation with its tab's close button, as the user
    // does, answering its question with "Close"; a saved case leaves its
    // automatic display file.
    bool CloseTabs()
    {
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        for (int n = 0; pTabs && pTabs->count() > 0 && n < 8; ++n) {
            // The closing questions answered with "Close" and Yes.
            m_pPrompt->m_qChoices << 1;
            m_pPrompt->m_bAnswerYes = true;
            emit pTabs->tabCloseRequested(pTabs->currentIndex());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return CSimulationManager::Instance()->GetSimulationIds().isEmpty();
    }

    // A Time History pane of the 3-D view's split menu with the faces
    // dropped on its chart, P[Q] chosen in its scalar box, and a probe at
    // the wall's node clicked in the view after Add Point; its filter, null
    // when a step fails.
    CTimeHistoryDataFilter* HistoryAt(qint64 nSimulation, const QList<ISelectable*>& qFaces, const DVector3D& dPoint,
                                      CAnalyzeItemViewer** ppPane)
    {
        QAction* pAction = WindowPixels::TimeHistoryAction(*m_pWindow);
        if (!pAction)
            return nullptr;
        const QVector<CAnalyzeItemViewer*> qBefore = m_pWindow->GetAnalyzeViewers();
        pAction->trigger();
        CAnalyzeItemViewer* pPane = nullptr;
        for (CAnalyzeItemViewer* p : m_pWindow->GetAnalyzeViewers())
            if (!qBefore.contains(p))
                pPane = p;
        auto* pWidget = pPane ? pPane->findChild<CTimeHistoryWidget*>() : nullptr;
        if (!pWidget)
            return nullptr;
        *ppPane = pPane;
        QWidget* pChart = pWidget->GetChart();
        const auto fnAt = [=] { return pChart->mapTo(pPane, pChart->rect().center()); };
        if (!QTest::qWaitFor([=] {
                QWidget* p = pPane->childAt(fnAt());
                return p && (p == pChart || pChart->isAncestorOf(p));
            }) ||
            !WindowDrop::DropAt(pPane, fnAt(), PanelRows(View(), nSimulation, qFaces).get()))
            return nullptr;
        auto* pFilter = HistoryOfPane(pPane);
        if (!pFilter)
            return nullptr;
        const int nScalar = pWidget->GetScalarBox()->findText("P[Q]");
        if (nScalar < 0)
            return nullptr;
        pWidget->GetScalarBox()->setCurrentIndex(nScalar);
        pWidget->GetAddPointButton()->click();
        // The click on the wall where the point lands in the 3-D view, as
        // the user clicks it (through the X server when there is one): a
        // pick takes the node within the pick area.
        WindowPixels::Render(*m_pWindow);
        const QPoint qPixel = WindowPixels::Project(*m_pWindow, dPoint);
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        if (XPointer::Available() && QGuiApplication::platformName() == "xcb" && pDrawer) {
            const QPoint qGlobal = pDrawer->mapToGlobal(qPixel / pDrawer->devicePixelRatioF());
            if (!XPointer::MoveTo(qGlobal + QPoint(3, 0)) || !XPointer::MoveTo(qGlobal) || !XPointer::Click(1))
                return nullptr;
            // The server has the click; a loaded machine may hand it over
            // later than the click's settling time.
            QTest::qWaitFor([&] { return !pFilter->GetPoints().isEmpty(); }, 10000);
        } else {
            WindowPixels::ClickAt(*m_pWindow, qPixel);
        }
        return pFilter->GetPoints().size() == 1 ? pFilter : nullptr;
    }

    // Closes the analysis panes with their close buttons, Yes to deleting
    // their items; whether none is left.
    bool ClosePanes()
    {
        m_pPrompt->m_bAnswerYes = true;
        for (int n = 0; !m_pWindow->GetAnalyzeViewers().isEmpty() && n < 8; ++n)
            if (auto* pButton = m_pWindow->GetAnalyzeViewers().last()->findChild<QPushButton*>("m_pCloseViewB"))
                pButton->click();
        return m_pWindow->GetAnalyzeViewers().isEmpty();
    }

    static CTimeHistoryDataFilter* HistoryOfPane(const CAnalyzeItemViewer* pPane)
    {
        const CAnalyzeItem* pItem = pPane ? CAnalyzeItemManager::Instance()->GetItem(pPane->GetItemId()) : nullptr;
        return pItem && pItem->GetDataSourceCount() == 1
                   ? qobject_cast<CTimeHistoryDataFilter*>(
                         CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(0)))
                   : nullptr;
    }

    // "time:value" of the pane's first curve.
    static QStringList Curve(const CAnalyzeItemViewer* pPane)
    {
        const CTimeHistoryDataFilter* pFilter = HistoryOfPane(pPane);
        QStringList q;
        if (!pFilter || pFilter->GetSeriesCount() < 1)
            return q;
        QVector<double> qX, qY;
        pFilter->GetSeriesData(0, qX, qY);
        for (int i = 0; i < qX.size() && i < qY.size(); ++i)
            q << QString("%1:%2").arg(qX[i]).arg(qY[i], 0, 'g', 5);
        return q;
    }

    // A new simulation of the module from the window's New button: the
    // active one after it; null when the button has no such entry.
    CUnsSimulation* NewSimulation(const QString& sModule)
    {
        QAction* pNew = ButtonAction(m_pWindow->GetNewButton(), sModule);
        if (!pNew)
            return nullptr;
        pNew->trigger();
        return dynamic_cast<CUnsSimulation*>(
            CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
    }

    bool Run(const QString& sKey)
    {
        if (WindowPixels::Command(*m_pWindow, sKey))
            return true;
        QStringList qKeys;
        for (const ActionSweep::SCommand& s : ActionSweep::ReachableCommands(*m_pWindow))
            qKeys << s.sKey;
        qWarning("no enabled command \"%s\" among: %s", qPrintable(sKey), qPrintable(qKeys.join(", ")));
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        // The services the application installs at start-up.
        Startup::InstallServices();
    }
    void init()
    {
        m_pDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pDir->isValid());
        m_pPrompt = std::make_unique<CScriptedPrompt>();
        if (!m_pWindow)
            m_pWindow = WindowPixels::NewWindow();
        QVERIFY(m_pWindow);
    }
    void cleanup()
    {
        if (m_pSolver && m_pSolver->state() != QProcess::NotRunning) {
            m_pSolver->kill();
            m_pSolver->waitForFinished(5000);
        }
        m_pSolver.reset();
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test that split the view leaves its views behind: the next one
        // starts in a window of one view.
        for (int n = 0; m_pWindow && m_pWindow->GetViewers().size() > 1 && n < 8; ++n)
            QMetaObject::invokeMethod(m_pWindow.get(), "SlotViewerClose",
                                      Q_ARG(qint64, m_pWindow->GetViewers().last()->GetViewKey()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pPrompt.reset();
        m_pDir.reset();
    }
    void cleanupTestCase()
    {
        m_pWindow->close();
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void analysedRunInTheWindow_data()
    {
        QTest::addColumn<QString>("sModule");
        QTest::newRow("Tirsa") << "Tirsa";
        QTest::newRow("Grusk") << "Grusk";
    }
    void analysedRunInTheWindow()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        const int n = 5;
        const QString sRun = Path("run");
        QVERIFY(WriteFlowRun(Path("prepared"), {1, 2}, n));
        QVERIFY(WriteFlowRun(Path("next"), {3}, n));
        QVERIFY(QDir().mkpath(sRun));
        // Another folder with a list and a grid of the same names, far away.
        QVERIFY(WriteCgns(Path("decoy/case-t1.cgns"), {FlowZone(n, 7.0, 100.0)}));
        QVERIFY(WriteText(Path("decoy/case-t1.fvlayout"), LayoutHeader() + "case-t1.cgns\n"));
        QVERIFY(WriteText(Path("decoy/plot/case-t1.fvlayout"), LayoutHeader() + "../case-t1.cgns\n"));
        QVERIFY(StartSolver(sRun, Path("prepared"), Path("next")));

        CUnsSimulation* pSimulation = Analyze(sModule, sRun);
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        QVERIFY(QDir::setCurrent(Path("decoy")));
        const QVector<CUnsBlock*> qBlocks = Blocks(pSimulation);
        QCOMPARE(qBlocks.size(), 1);
        CUnsBlock* pBlock = qBlocks[0];
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), sRun + "/plot/case-t1.cgns");

        // The first step as the files hold it.
        const SFlowValues sFirst = ReadFlowValues(sRun + "/plot/case-t1.cgns");
        QCOMPARE(sFirst.m_qPressure.size(), n * n * n);
        const QPair<double, double> qPressure = RangeOf(sFirst.m_qPressure);
        const QPair<double, double> qSpeed = RangeOf(sFirst.m_qSpeed);

        // The wall coloured by P[Q], the block itself hidden: p = 1 + y.
        WindowPixels::Select(*m_pWindow, {pBlock->GetMainSelectable(View())});
        QVERIFY(Run("Display > Hide"));
        const QList<ISelectable*> qFloor = Faces(pBlock, "wall_floor");
        QVERIFY(!qFloor.isEmpty());
        WindowPixels::Select(*m_pWindow, qFloor);
        QVERIFY(Run("Display > Show"));
        QVERIFY(Run("Display > Shaded"));
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "P[Q]"));
        WindowPixels::Select(*m_pWindow, {});
        WindowPixels::Fit(*m_pWindow);
        QImage qImage = WindowPixels::Render(*m_pWindow);
        if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            qImage.save("/tmp/unsresults-floor.png");
        for (const double y : {0.5, 1.5, 3.5}) {
            const QPoint qPoint = WindowPixels::Project(*m_pWindow, DVector3D(2.5, y, 0.0));
            const QColor qExpected = WindowPixels::ColormapColor(1.0 + y, qPressure.first, qPressure.second);
            QVERIFY2(WindowPixels::NearAround(qImage, qPoint, qExpected, 1, 6),
                     qPrintable(QString("y %1: %2, expected %3")
                                    .arg(y)
                                    .arg(WindowPixels::Text(qImage.pixel(qPoint)),
                                         WindowPixels::Text(qExpected.rgb()))));
        }

        // An iso-surface of Vmag: the dock's range is that of the file, and
        // the surface draws.
        WindowPixels::Select(*m_pWindow, {});
        CISOSurfaceDataDock* pDock = IsoSurfaceOfVmag(nSimulation);
        QVERIFY(pDock);
        auto Edit = [pDock](const char* szName) { return pDock->findChild<QLineEdit*>(szName)->text().toDouble(); };
        auto RangeProblem = [this](const QPair<double, double>& q) { return IsoRangeProblem(q); };
        QString sProblem = RangeProblem(qSpeed);
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
        // Vmag = sqrt((1 + z)^2 + 0.25) / 1: the surface lies at a height
        // between the block's floor and top and covers its middle.
        qImage = WindowPixels::Render(*m_pWindow);
        const double dIso = Edit("m_pValueCurE");
        const double zIso = std::sqrt(dIso * dIso - 0.25) - 1.0;
        QVERIFY(zIso > 0.0 && zIso < n - 1);
        QVERIFY(!IsBackground(qImage.pixel(WindowPixels::Project(*m_pWindow, DVector3D(2.0, 2.0, zIso)))));

        // The solver, started again, writes the first step anew (the flow
        // half as fast). Reload all: the iso-surface and the log item stay,
        // and the data is read again from the run folder, not from the
        // current one.
        QVERIFY(WriteCgns(sRun + "/plot/case-t1.cgns", {FlowZone(n, 0.5)}));
        const QPair<double, double> qRewritten = RangeOf(ReadFlowValues(sRun + "/plot/case-t1.cgns").m_qSpeed);
        QVERIFY(qAbs(qRewritten.second - qSpeed.second) > 0.1);
        const int nLogs = pSimulation->GetItems(1).size();
        QCOMPARE(nLogs, 1);
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        pSimulation = dynamic_cast<CUnsSimulation*>(CSimulationManager::Instance()->GetSimulation(nSimulation));
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetItems(1).size(), nLogs);
        QCOMPARE(OfMask(nSimulation, 8).size(), 1);
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2}));
        QCOMPARE(Blocks(pSimulation)[0]->GetString("Grid.AbsoluteFileName", QString()), sRun + "/plot/case-t1.cgns");
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), 1.0);
        OfMask(nSimulation, 8).first()->NotifyDoubleClicked();
        QVERIFY(pDock->isVisible());
        sProblem = RangeProblem(qRewritten);
        QVERIFY2(sProblem.isEmpty(), qPrintable("after the reload " + sProblem));

        // The solver writes step 3; "load additional" adds it and the time
        // dock shows it.
        QVERIFY(Instruct(sRun, "step"));
        m_pPrompt->m_qMenuChoices << 0;
        QVERIFY(Refresh(nSimulation));
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2, 3}));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        QTRY_COMPARE(pTime->findChild<QLineEdit*>("m_pStepMaxE")->text(), QString("3"));

        // Taken up again (a double-click on its row in the item panel), the
        // iso-surface's dock shows the range of the time the view shows, and
        // follows the view to step 3.
        OfMask(nSimulation, 8).first()->NotifyDoubleClicked();
        QVERIFY(pDock->isVisible());
        pTime->SetCurrentValue(3.0, 1);
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), 3.0);
        const QPair<double, double> qThird = RangeOf(ReadFlowValues(sRun + "/plot/case-t3.cgns").m_qSpeed);
        sProblem = RangeProblem(qThird);
        QVERIFY2(sProblem.isEmpty(), qPrintable("at step 3 " + sProblem));
        QVERIFY(Instruct(sRun, "stop"));
    }

    // Two run folders whose lists and files have the same names: the run
    // analysed second shows its own values, not those the first one read.
    void secondRunOfTheSameNames_data() { analysedRunInTheWindow_data(); }
    void secondRunOfTheSameNames()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("first"), {1}, 4, 3.0));
        QVERIFY(WriteFlowRun(Path("second"), {1}, 4));
        CUnsSimulation* pFirst = Analyze(sModule, Path("first"));
        QVERIFY2(pFirst, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(IsoSurfaceOfVmag(pFirst->GetId()));
        QString sProblem = IsoRangeProblem(RangeOf(ReadFlowValues(Path("first/plot/case-t1.cgns")).m_qSpeed));
        QVERIFY2(sProblem.isEmpty(), qPrintable("first run " + sProblem));
        CUnsSimulation* pSecond = Analyze(sModule, Path("second"));
        QVERIFY2(pSecond && pSecond != pFirst, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(IsoSurfaceOfVmag(pSecond->GetId()));
        sProblem = IsoRangeProblem(RangeOf(ReadFlowValues(Path("second/plot/case-t1.cgns")).m_qSpeed));
        QVERIFY2(sProblem.isEmpty(), qPrintable("second run " + sProblem));
    }

    // A streamline from U, V and W, which the conservative fields give:
    // seeded at (0.5, 0.5, 1) in the flow (2, 0.5, 0), traced both ways, it
    // crosses the block from x = 0 to x = 4, sqrt(17) long.
    void streamlineOnConservativeSolution()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1}, 5));
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(QDir::setCurrent(QDir::rootPath()));
        QVERIFY(Run("Create > Streamlines"));
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock);
        pDock->findChild<QLineEdit*>("m_pAddPointE")->setText("0.5 0.5 1");
        pDock->findChild<QPushButton*>("m_pAddSeedB")->click();
        pDock->findChild<QPushButton*>("m_pIntegrateB")->click();
        const QList<ISelectable*> qLines = OfMask(pSimulation->GetId(), 64);
        QCOMPARE(qLines.size(), 1);
        auto* pStreamline = dynamic_cast<CStreamlineSelectable*>(qLines[0]);
        QVERIFY(pStreamline);
        const SLineList& qTraced = pStreamline->GetStreamlineDrawable()->GetLines();
        QVERIFY2(qTraced.size() == 1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        double dLength = 0.0;
        for (int i = 1; i < qTraced[0].size(); ++i)
            dLength += (qTraced[0][i].first - qTraced[0][i - 1].first).Length();
        QVERIFY2(qAbs(dLength - std::sqrt(17.0)) < 0.05,
                 qPrintable(QString("%1 over %2 points; %3")
                                .arg(dLength)
                                .arg(qTraced[0].size())
                                .arg(m_pPrompt->m_qMessages.join('\n'))));
        for (const SLinePoint& q : qTraced[0])
            QVERIFY(qAbs(q.first.z - 1.0) < 1e-6);
    }

    // A plot folder that goes away before the reload: the message names it
    // and the simulation keeps its blocks, iso-surface and log item.
    void reloadWithoutPlotFolder()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1}, 4));
        CUnsSimulation* pSimulation = Analyze("Grusk", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(Run("Create > ISO Surface"));
        QVERIFY(QDir(Path("run/plot")).removeRecursively());
        QVERIFY(Refresh(pSimulation->GetId()));
        QVERIFY2(m_pPrompt->m_qMessages.last().startsWith("C:Reload Error:Plot directory not found.") &&
                     m_pPrompt->m_qMessages.last().contains(Path("run/plot")),
                 qPrintable(m_pPrompt->m_qMessages.last()));
        QCOMPARE(Blocks(pSimulation).size(), 1);
        QCOMPARE(pSimulation->GetItems(1).size(), 1);
        QCOMPARE(OfMask(pSimulation->GetId(), 8).size(), 1);
    }

    // A STAR-CD case imported into a new simulation of either module draws
    // its outline.
    void starCdOutline_data() { analysedRunInTheWindow_data(); }
    void starCdOutline()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        // The four corners of a square of side 4 at z = 0, one quad named
        // "body".
        QByteArray qVertices;
        const double aXY[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        for (int v = 0; v < 4; ++v)
            qVertices += QString("%1%2%3%4\n")
                             .arg(v + 1, 15)
                             .arg(aXY[v][0], 16, 'f', 6)
                             .arg(aXY[v][1], 16, 'f', 6)
                             .arg(0.0, 16, 'f', 6)
                             .toLatin1();
        QCOMPARE(qVertices.size() % 64, 0);
        QVERIFY(WriteText(Path("wing.vrt"), qVertices));
        QVERIFY(WriteText(Path("wing.bnd"), "1 1 2 3 4 0 body\n"));
        QVERIFY(WriteText(Path("wing.inp"), "RDEF,1,WALL,body\n"));
        CUnsSimulation* pSimulation = NewSimulation(sModule);
        QVERIFY(pSimulation);
        m_pPrompt->m_qFiles << Path("wing.inp");
        QVERIFY(Run("File > Import > STAR CD..."));
        QCOMPARE(Blocks(pSimulation).size(), 1);
        WindowPixels::Select(*m_pWindow, {Blocks(pSimulation)[0]->GetMainSelectable(View())});
        QVERIFY(Run("Display > Show"));
        QVERIFY(Run("Display > Outline"));
        WindowPixels::Fit(*m_pWindow);
        const QImage qImage = WindowPixels::Render(*m_pWindow);
        if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
            qImage.save("/tmp/unsresults-starcd-" + sModule + ".png");
        // The outline runs along the square's edges.
        for (const DVector3D& d : {DVector3D(2, 0, 0), DVector3D(4, 2, 0), DVector3D(2, 4, 0), DVector3D(0, 2, 0)}) {
            const QPoint qPoint = WindowPixels::Project(*m_pWindow, d);
            bool bDrawn = false;
            for (int dy = -2; dy <= 2 && !bDrawn; ++dy)
                for (int dx = -2; dx <= 2 && !bDrawn; ++dx)
                    bDrawn = qImage.valid(qPoint + QPoint(dx, dy)) && !IsBackground(qImage.pixel(qPoint + QPoint(dx, dy)));
            QVERIFY2(bDrawn, qPrintable(QString("nothing drawn at (%1, %2)").arg(qPoint.x()).arg(qPoint.y())));
        }
    }

    // File > Import > CGNS... of a file that is gone, or that the CGNS
    // library cannot open: one message naming the file and the reason, and
    // no block.
    void cgnsImportRefusalNamesTheFile_data() { analysedRunInTheWindow_data(); }
    void cgnsImportRefusalNamesTheFile()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        QVERIFY(WriteText(Path("notes.cgns"), "not a CGNS file\n"));
        CUnsSimulation* pSimulation = NewSimulation(sModule);
        QVERIFY(pSimulation);
        const QString sRefused = "C:Import CGNS Files Error:The selected file does not exist or is invalid.\n";
        for (const QString& sFile : {Path("gone.cgns"), Path("notes.cgns")}) {
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qFiles << sFile;
            QVERIFY(Run("File > Import > CGNS..."));
            const QStringList qRefusals = m_pPrompt->m_qMessages.filter("C:");
            QCOMPARE(qRefusals.size(), 1);
            QVERIFY2(qRefusals[0].startsWith(sRefused + sFile + ": ") && qRefusals[0].size() > (sRefused + sFile + ": ").size(),
                     qPrintable(qRefusals[0]));
        }
        QVERIFY(Blocks(pSimulation).isEmpty());
    }

    // The solver rewrites step 1 with another density. Reload all, the time
    // unchanged: the floor coloured by R shows the new values over the new
    // range, and the ISO dock of R gives the new file's limits.
    void reloadShowsRewrittenFileVariable()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        const int n = 5;
        const QString sFile = Path("run/plot/case-t1.cgns");
        CUnsSimulation* pSimulation = AnalyzeTwoSteps();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        QString sProblem = FloorProblem(sFile, n);
        QVERIFY2(sProblem.isEmpty(), qPrintable("first read:" + sProblem));
        CISOSurfaceDataDock* pDock = IsoSurfaceOfVmag(nSimulation, "R");
        QVERIFY(pDock);
        sProblem = IsoRangeProblem(RangeOf(ReadFlowField(sFile, "R")));
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));

        // R falls along x now, from 3 to 2.2.
        QVERIFY(WriteCgns(sFile, {DensityZone(n, 3.0, -0.2)}));
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), 1.0);
        // The ISO surface's row shows its value clamped into the new range
        // at once (it was the middle of the first range, 1.2).
        QCOMPARE(PanelTexts(nSimulation, "R"), QStringList{"2.2"});
        sProblem = FloorProblem(sFile, n);
        QVERIFY2(sProblem.isEmpty(), qPrintable("after the reload:" + sProblem));
        OfMask(nSimulation, 8).first()->NotifyDoubleClicked();
        sProblem = IsoRangeProblem(RangeOf(ReadFlowField(sFile, "R")));
        QVERIFY2(sProblem.isEmpty(), qPrintable("after the reload " + sProblem));
        // The dock shows that value too.
        QCOMPARE(pDock->findChild<QLineEdit*>("m_pValueCurE")->text(), QString("2.2"));
        QCOMPARE(PanelTexts(nSimulation, "R"), QStringList{"2.2"});
    }

    // The solver rewrites the grid of step 1 (the case's fixed grid), the
    // same vertices moved 2 along x. Reload all: the block's grid and the
    // floor drawn are the new file's.
    void reloadShowsRewrittenGrid()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        const int n = 5;
        const QString sFile = Path("run/plot/case-t1.cgns");
        CUnsSimulation* pSimulation = AnalyzeTwoSteps();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        QCOMPARE(FirstVertexX(nSimulation, Blocks(pSimulation)[0]->GetId(), 1.0), 0.0);

        QVERIFY(WriteCgns(sFile, {FlowZone(n, 1.0, 2.0)}));
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        QCOMPARE(FirstVertexX(nSimulation, Blocks(pSimulation)[0]->GetId(), 1.0), 2.0);
        // The view still looks at x = 0 .. 4, where the floor spans 2 .. 6 now.
        const QImage qImage = WindowPixels::Render(*m_pWindow);
        QVERIFY(!IsBackground(qImage.pixel(WindowPixels::Project(*m_pWindow, DVector3D(3.5, 2, 0)))));
        QVERIFY(IsBackground(qImage.pixel(WindowPixels::Project(*m_pWindow, DVector3D(1.0, 2, 0)))));
    }

    // The wall coloured by P[Q] at step 1 (p = 1 + y, 1 .. 5 over the
    // block), then step 2 shown (p = 2 (1 + y), 2 .. 10) and the wall
    // selected: the Colormap Dialog opens on the step's range of P[Q] with
    // its Legend page, the wall drawn over that range while it shows it and
    // after OK; a range typed there colours the wall and is the one the
    // wall is drawn with and the dialog shows after going to step 1 and
    // back.
    void colormapDialogAtLaterStep()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        const int n = 5;
        const QString sRun = Path("run");
        QVERIFY(WriteFlowRun(sRun, {1, 2}, n));
        CUnsSimulation* pSimulation = Analyze("Tirsa", sRun);
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        CUnsBlock* pBlock = Blocks(pSimulation)[0];
        QVERIFY(ShowFloorBy(pBlock, "P[Q]"));
        WindowPixels::Render(*m_pWindow);
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        pTime->SetCurrentValue(2.0, 1);
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), 2.0);
        const QPair<double, double> qSecond = RangeOf(ReadFlowValues(sRun + "/plot/case-t2.cgns").m_qPressure);
        QVERIFY(qAbs(qSecond.first - 2.0) < 1e-9 && qAbs(qSecond.second - 10.0) < 1e-9);
        // What the dialog shows; then the typed ends, if any, and OK.
        struct SShown
        {
            double dMin = 0.0, dMax = 0.0;
            bool bLegend = false;
        };
        // fnShown runs while the dialog is open, before anything is typed.
        const auto fnDialog = [this](SShown& s, const QString& sMin, const QString& sMax,
                                     const std::function<void()>& fnShown = {}) {
            m_pPrompt->m_qDialogRunners << [&s, sMin, sMax, fnShown](QDialog& q) {
                auto* pMin = q.findChild<QLineEdit*>("m_pMinE");
                auto* pMax = q.findChild<QLineEdit*>("m_pMaxE");
                auto* pTabs = q.findChild<QTabWidget*>("m_pTabWidget");
                auto* pOK = q.findChild<QPushButton*>("m_pOKB");
                if (!pMin || !pMax || !pTabs || !pOK)
                    return int(QDialog::Rejected);
                s.dMin = pMin->text().toDouble();
                s.dMax = pMax->text().toDouble();
                s.bLegend = pTabs->isTabEnabled(pTabs->indexOf(q.findChild<QWidget*>("m_pLegendTab")));
                if (fnShown)
                    fnShown();
                // The maximum first: it may lie above the slider's range.
                for (QLineEdit* p : {pMax, pMin}) {
                    const QString& sText = p == pMin ? sMin : sMax;
                    if (!sText.isEmpty()) {
                        p->setText(sText);
                        emit p->editingFinished();
                    }
                }
                pOK->click();
                return int(QDialog::Accepted);
            };
            return Run("Display > Colormap Dialog") && m_pPrompt->m_qDialogRunners.isEmpty();
        };
        const QList<ISelectable*> qFloor = Faces(pBlock, "wall_floor");
        WindowPixels::Select(*m_pWindow, qFloor);
        SShown s;
        QString sWhileShown;
        QVERIFY(fnDialog(s, QString(), QString(), [&] { sWhileShown = FloorPressureProblem(qSecond, 2.0); }));
        QVERIFY2(qAbs(s.dMin - qSecond.first) < 1e-6 && qAbs(s.dMax - qSecond.second) < 1e-6,
                 qPrintable(QString("%1 .. %2").arg(s.dMin).arg(s.dMax)));
        QVERIFY(s.bLegend);
        QVERIFY2(sWhileShown.isEmpty(), qPrintable("while the dialog shows step 2's range:" + sWhileShown));
        sWhileShown = FloorPressureProblem(qSecond, 2.0);
        QVERIFY2(sWhileShown.isEmpty(), qPrintable("after OK:" + sWhileShown));
        // A typed range colours the wall and is the colouring's own: at step
        // 2 again the dialog shows it.
        WindowPixels::Select(*m_pWindow, qFloor);
        QVERIFY(fnDialog(s, "3", "9"));
        const QString sProblem = FloorPressureProblem(qMakePair(3.0, 9.0), 2.0);
        QVERIFY2(sProblem.isEmpty(), qPrintable("typed at step 2:" + sProblem));
        pTime->SetCurrentValue(1.0, 1);
        WindowPixels::Select(*m_pWindow, qFloor);
        QVERIFY(fnDialog(s, QString(), QString()));
        QCOMPARE(s.dMin, 3.0);
        QCOMPARE(s.dMax, 9.0);
        sWhileShown = FloorPressureProblem(qMakePair(3.0, 9.0), 1.0);
        QVERIFY2(sWhileShown.isEmpty(), qPrintable("typed, at step 1:" + sWhileShown));
        pTime->SetCurrentValue(2.0, 1);
        WindowPixels::Select(*m_pWindow, qFloor);
        QVERIFY(fnDialog(s, QString(), QString()));
        QCOMPARE(s.dMin, 3.0);
        QCOMPARE(s.dMax, 9.0);
        QVERIFY(s.bLegend);
        sWhileShown = FloorPressureProblem(qMakePair(3.0, 9.0), 2.0);
        QVERIFY2(sWhileShown.isEmpty(), qPrintable("typed, at step 2 again:" + sWhileShown));
    }

    // A view holding an ISO surface of R, a coordinate surface and an
    // extreme point of R over the block, copied with the view's Split >
    // Copy: the new view holds all three on its own subjects, draws them
    // where the first view does, and each dock shows the same range and
    // value in both views.
    void splitCopyHoldsTheDerivedItems()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        CUnsSimulation* pSimulation = AnalyzeTwoSteps();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        const qint64 nR = CVariableManager::Instance()->FindVariableId(nSimulation, "R", 1);
        QVERIFY(IsoSurfaceOfVmag(nSimulation, "R"));
        WindowPixels::Select(*m_pWindow, {});
        QVERIFY(Run("Create > Coordinate Surface"));
        WindowPixels::Select(*m_pWindow, {});
        QVERIFY(Run("Create > Extreme Point"));
        QCOMPARE(OfMask(nSimulation, 16).size(), 1);
        auto* pPoint = dynamic_cast<CExtremePointSelectable*>(OfMask(nSimulation, 16).first());
        QVERIFY(pPoint);
        pPoint->SetVariable(nR);
        WindowPixels::Select(*m_pWindow, {});

        // The texts of the item's dock, opened on it.
        const auto fnDockTexts = [this](ISelectable* p, const char* szDock) {
            p->NotifyDoubleClicked();
            QStringList q;
            if (auto* pDock = m_pWindow->findChild<QWidget*>(szDock)) {
                q << pDock->windowTitle();
                for (const char* szEdit : {"m_pValueMinE", "m_pValueCurE", "m_pValueMaxE", "m_pPlaneMinE", "m_pPlaneCurE",
                                           "m_pPlaneMaxE", "m_pMinValueE", "m_pMinXE", "m_pMaxValueE", "m_pMaxXE"})
                    if (auto* pEdit = pDock->findChild<QLineEdit*>(szEdit))
                        q << QString("%1 %2").arg(szEdit, pEdit->text());
            }
            return q;
        };
        // The three in the active view: their dock texts, and world points
        // where they are drawn.
        struct SDerived
        {
            QList<ISelectable*> qItems;
            QList<QStringList> qTexts;
            QVector<DVector3D> qPoints;
        };
        const auto fnDerived = [&]() {
            SDerived s;
            const QVector<QPair<qint64, const char*>> qKinds{
                {8, "CISOSurfaceDataDock"}, {4, "CCoordinateSurfaceDataDock"}, {16, "CExtremeDataDock"}};
            for (const auto& k : qKinds) {
                const QList<ISelectable*> q = OfMask(nSimulation, k.first);
                if (q.size() != 1)
                    return SDerived();
                s.qItems << q.first();
                s.qTexts << fnDockTexts(q.first(), k.second);
            }
            auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(s.qItems[0]);
            for (int z = 0; pIso && z < pIso->GetZoneIds().size(); ++z)
                for (qint64 v = 0; v < pIso->GetZonePositions(z).size(); v += 97)
                    s.qPoints << pIso->GetZonePositions(z)[v];
            if (auto* pPlane = dynamic_cast<CCoordinateSurfaceSelectable*>(s.qItems[1]))
                for (const QVector<DVector3D>& q : pPlane->GetPlaneIntersector()->m_Points)
                    for (int v = 0; v < q.size(); v += 7)
                        s.qPoints << q[v];
            if (auto* p = dynamic_cast<CExtremePointSelectable*>(s.qItems[2]))
                for (const SScalarExtreme& r : p->GetResults())
                    s.qPoints << r.minPoint << r.maxPoint;
            return s;
        };
        const SDerived sFirst = fnDerived();
        QCOMPARE(sFirst.qItems.size(), 3);
        const auto* pFirstPlane = dynamic_cast<CCoordinateSurfaceSelectable*>(sFirst.qItems[1]);
        QVERIFY(pFirstPlane && !pFirstPlane->GetPlaneIntersector()->GetIntersectedIds().isEmpty());
        const QImage qFirst = WindowPixels::Render(*m_pWindow);
        QVector<QRgb> qFirstColours;
        for (const DVector3D& d : sFirst.qPoints)
            qFirstColours << qFirst.pixel(WindowPixels::Project(*m_pWindow, d));

        COglViewer* pViewer = m_pWindow->FindViewerByKey(1);
        QVERIFY(pViewer);
        auto* pCopy = pViewer->findChild<QAction*>("actionHCopy");
        QVERIFY(pCopy);
        pCopy->trigger();
        const qint64 nFirstView = pViewer->GetViewId();
        QVERIFY(View() != nFirstView);
        const SDerived sCopied = fnDerived();
        QCOMPARE(sCopied.qItems.size(), 3);
        for (int n = 0; n < 3; ++n)
            QCOMPARE(sCopied.qTexts[n], sFirst.qTexts[n]);
        // Each on subjects of its own view.
        const auto* pPlane = dynamic_cast<CCoordinateSurfaceSelectable*>(sCopied.qItems[1]);
        QVERIFY(pPlane);
        const QVector<qint64> qCut = pPlane->GetPlaneIntersector()->GetIntersectedIds();
        QCOMPARE(qCut.size(), pFirstPlane->GetPlaneIntersector()->GetIntersectedIds().size());
        for (qint64 nId : qCut)
            QVERIFY(CSelectableManager::Instance()->GetSelectable(View(), nSimulation, nId));
        const auto* pCopiedPoint = dynamic_cast<CExtremePointSelectable*>(sCopied.qItems[2]);
        QVERIFY(pCopiedPoint && !pCopiedPoint->GetSubjects().isEmpty());
        for (qint64 nId : pCopiedPoint->GetSubjects())
            QVERIFY(CSelectableManager::Instance()->GetSelectable(View(), nSimulation, nId));
        QCOMPARE(sCopied.qPoints, sFirst.qPoints);
        // Drawn where the first view draws them: the first view's colours at
        // the points, which are not the background there.
        const QImage qCopied = WindowPixels::Render(*m_pWindow);
        QString sProblem;
        for (int n = 0; n < sFirst.qPoints.size(); ++n) {
            const QPoint q = WindowPixels::Project(*m_pWindow, sFirst.qPoints[n]);
            if (IsBackground(qFirstColours[n]) || !WindowPixels::NearAround(qCopied, q, QColor(qFirstColours[n]), 1, 6))
                sProblem += QString(" (%1, %2, %3): %4, the first view %5")
                                .arg(sFirst.qPoints[n].x).arg(sFirst.qPoints[n].y).arg(sFirst.qPoints[n].z)
                                .arg(WindowPixels::Text(qCopied.pixel(q)), WindowPixels::Text(qFirstColours[n]));
        }
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
        // The first view's items keep theirs.
        m_pWindow->SlotViewerActivated(1, true);
        QCOMPARE(View(), nFirstView);
        const SDerived sBack = fnDerived();
        QCOMPARE(sBack.qItems, sFirst.qItems);
        QCOMPARE(sBack.qTexts, sFirst.qTexts);
    }

    // The only subject of an ISO surface deleted in its dock (Delete on its
    // row), Edit > Undo, Edit > Redo: the undo brings the subject back, the
    // redo gives back the surface without subjects that the deletion left
    // (not no surface), with its variable and value; a second undo brings
    // the subject back again.
    void isoSubjectDeletionUndoneAndRedone()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        CUnsSimulation* pSimulation = AnalyzeTwoSteps();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        CISOSurfaceDataDock* pDock = IsoSurfaceOfVmag(nSimulation, "R");
        QVERIFY(pDock);
        // The surface's subjects, variable and value; an empty record
        // without exactly one surface.
        struct SIso
        {
            QVector<qint64> qSubjects;
            qint64 nVariable = -2;
            double dValue = 0.0;
            bool operator==(const SIso& o) const
            {
                return qSubjects == o.qSubjects && nVariable == o.nVariable && dValue == o.dValue;
            }
        };
        const auto fnIso = [&]() {
            SIso s;
            const QList<ISelectable*> q = OfMask(nSimulation, 8);
            if (auto* pIso = q.size() == 1 ? dynamic_cast<CISOSurfaceSelectable*>(q.first()) : nullptr) {
                s.qSubjects = pIso->GetSubjectItemIds();
                s.nVariable = pIso->GetIsoVariableId();
                s.dValue = pIso->GetIsoValue();
            }
            return s;
        };
        const SIso sBefore = fnIso();
        QCOMPARE(sBefore.qSubjects, QVector<qint64>{Blocks(pSimulation)[0]->GetId()});
        auto* pList = pDock->findChild<QTableWidget*>("m_pItemList");
        QVERIFY(pList && pList->rowCount() == 1);
        pList->setFocus();
        pList->selectRow(0);
        QTest::keyClick(pList, Qt::Key_Delete);
        const SIso sDeleted = fnIso();
        QVERIFY(sDeleted.qSubjects.isEmpty() && sDeleted.nVariable == sBefore.nVariable);
        QVERIFY(Run("Edit > Undo"));
        QVERIFY(fnIso() == sBefore);
        QVERIFY(Run("Edit > Redo"));
        QVERIFY(fnIso() == sDeleted);
        QVERIFY(Run("Edit > Undo"));
        QVERIFY(fnIso() == sBefore);
    }

    // One physical time for a Grusk step everywhere the user reads it: the
    // Time dock, a flux table's "Physical Time" column and the Time
    // History's abscissa all give step x "Steps.TimeStep"; a physical time
    // typed into the Time dock goes to its step.
    void onePhysicalTimePerStep()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1, 2, 3, 4}, 3));
        CUnsSimulation* pSimulation = Analyze("Grusk", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        QCOMPARE(pSimulation->GetTimeCount(), 4);
        const double dt = pSimulation->GetSettingsPack().GetDouble("Steps.TimeStep", 0.1);
        QVERIFY(dt > 0.0 && dt != 1.0);
        const auto fnText = [](double d) { return QString::number(d, 'g', 6); };

        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        const auto fnField = [pTime](const char* szName) { return pTime->findChild<QLineEdit*>(szName)->text(); };
        QCOMPARE(fnField("m_pTimeMinE"), fnText(dt));
        QCOMPARE(fnField("m_pTimeMaxE"), fnText(4 * dt));
        QCOMPARE(fnField("m_pTimeCurE"), fnText(dt));
        auto* pCurrent = pTime->findChild<QLineEdit*>("m_pTimeCurE");
        pCurrent->setFocus();
        pCurrent->selectAll();
        QTest::keyClicks(pCurrent, fnText(3 * dt));
        QTest::keyClick(pCurrent, Qt::Key_Return);
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), 3.0);
        QCOMPARE(fnField("m_pStepCurE"), QString("3"));
        QCOMPARE(fnField("m_pTimeCurE"), fnText(3 * dt));

        // A flux table of a coordinate surface at the current time, and a
        // Time History of it.
        QVERIFY(Run("Create > Coordinate Surface"));
        const QList<ISelectable*> qCuts = OfMask(nSimulation, 4);
        QCOMPARE(qCuts.size(), 1);
        ISelectable* pSubject = qCuts.first();
        COglViewer* pViewer = m_pWindow->FindViewerByKey(View());
        QVERIFY(pViewer);
        const auto fnSplit = [&](int nKind) -> CDataFilter* {
            QAction* pAction = pViewer->GetPlotterActions(Qt::Horizontal).value(nKind);
            QMetaObject::invokeMethod(pViewer, "SlotUpdateTimeHistoryEnabled");
            if (!pAction || !pAction->isEnabled())
                return nullptr;
            pAction->trigger();
            CAnalyzeItemViewer* pPane = m_pWindow->GetAnalyzeViewers().value(m_pWindow->GetAnalyzeViewers().size() - 1);
            if (!pPane)
                return nullptr;
            if (!WindowDrop::DropAt(pPane, QPoint(50, 80), PanelRows(View(), nSimulation, {pSubject}).get()))
                return nullptr;
            CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(pPane->GetItemId());
            return pItem && pItem->GetDataSourceCount() == 1
                       ? CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(0))
                       : nullptr;
        };
        CDataFilter* pFlux = fnSplit(1);
        QVERIFY(pFlux);
        QCOMPARE(pFlux->GetSampleCount(), qint64(1));
        QVERIFY2(qAbs(pFlux->GetValue(0, -10) - 3 * dt) < 1e-12, qPrintable(pFlux->GetValueText(0, -10)));
        QCOMPARE(pFlux->GetValue(0, -9), 3.0);

        auto* pHistory = qobject_cast<CTimeHistoryDataFilter*>(fnSplit(6));
        QVERIFY(pHistory);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(fnText(pHistory->GetTimeValue(i)), fnText((i + 1) * dt));
        while (!m_pWindow->GetAnalyzeViewers().isEmpty()) {
            m_pPrompt->m_bAnswerYes = true;
            m_pWindow->GetAnalyzeViewers().last()->findChild<QPushButton*>("m_pCloseViewB")->click();
        }
        TestAnalysis::FlushDeletes();
    }

    // The extreme-point dock's "Add Point" on an analysed run makes a new
    // extreme point, which the dock takes up, as one undo step.
    void extremeDockAddsPoints_data() { analysedRunInTheWindow_data(); }
    void extremeDockAddsPoints()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1, 2}, 5));
        CUnsSimulation* pSimulation = Analyze(sModule, Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        QVERIFY(Run("Create > Extreme Point"));
        const QList<ISelectable*> qFirst = OfMask(nSimulation, 16);
        QCOMPARE(qFirst.size(), 1);
        auto* pDock = m_pWindow->findChild<CExtremeDataDock*>();
        QVERIFY(pDock && pDock->isVisible());
        QCOMPARE(pDock->GetSelectableId(), qFirst.first()->GetId());
        auto* pAdd = pDock->findChild<QPushButton*>("m_pAddPointB");
        QVERIFY(pAdd && pAdd->isEnabled());
        const int nUndos = pSimulation->GetUndoCount();
        QTest::mouseClick(pAdd, Qt::LeftButton);
        const QList<ISelectable*> qBoth = OfMask(nSimulation, 16);
        QCOMPARE(qBoth.size(), 2);
        QCOMPARE(pSimulation->GetUndoCount(), nUndos + 1);
        const qint64 nNew = qBoth.first() == qFirst.first() ? qBoth.last()->GetId() : qBoth.first()->GetId();
        QCOMPARE(pDock->GetSelectableId(), nNew);
        QCOMPARE(CSelectableManager::Instance()->GetSelectedSelectables(View(), nSimulation, -1).size(), 1);
        QCOMPARE(CSelectableManager::Instance()->GetSelectedSelectables(View(), nSimulation, -1).first()->GetId(),
                 nNew);
        QVERIFY(Run("Edit > Undo"));
        QCOMPARE(OfMask(nSimulation, 16).size(), 1);
    }

    // Pictures of the active view are of the size the Screenshot dialog
    // shows: its drawing area as offered, and an odd width typed there with
    // the height that follows it; the time dock's movie of the two steps is
    // that size rounded down to even (ffprobe).
    void recordingsHaveTheDialogsSize()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1, 2}, 5));
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(ShowFloorBy(Blocks(pSimulation)[0], "P[Q]"));
        const QSize qDrawer = WindowPixels::ActiveDrawer(*m_pWindow)->size();
        // The dialog on the active view, the width typed when given; the size
        // it shows then.
        const auto fnAnswer = [this](QSize& qShown, int nWidth) {
            m_pPrompt->m_qDialogRunners << [&qShown, nWidth](QDialog& d) {
                d.findChild<QComboBox*>("m_pScreenshotTargetCB")->setCurrentIndex(1);
                auto* pWidth = d.findChild<QSpinBox*>("m_pImageWidthE");
                auto* pHeight = d.findChild<QSpinBox*>("m_pImageHeightE");
                if (nWidth > 0)
                    pWidth->setValue(nWidth);
                qShown = QSize(pWidth->value(), pHeight->value());
                d.findChild<QPushButton*>("m_pSaveImageB")->click();
                return d.result();
            };
        };
        for (const int nWidth : {0, 489}) {
            const QString sFile = Path(QString("shot%1.png").arg(nWidth));
            QSize qShown;
            fnAnswer(qShown, nWidth);
            m_pPrompt->m_qFiles << sFile;
            m_pWindow->GetAction("Screenshot")->trigger();
            QVERIFY(m_pPrompt->m_qDialogRunners.isEmpty());
            if (nWidth == 0)
                QCOMPARE(qShown, qDrawer);
            else
                QCOMPARE(qShown.width(), nWidth);
            const QImage qSaved(sFile);
            QVERIFY2(!qSaved.isNull(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QCOMPARE(qSaved.size(), qShown);
        }
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        QSize qShown;
        fnAnswer(qShown, 489);
        const QString sMovie = Path("steps");
        m_pPrompt->m_qFiles << sMovie;
        m_pPrompt->m_qSelectedFilters << "QTRLE movie (*.mov)";
        auto* pRecord = pTime->findChild<QPushButton*>("m_pRecordB");
        QVERIFY(pRecord && pRecord->isEnabled());
        pRecord->click();
        QCOMPARE(m_pPrompt->m_qMessages.filter("W:"), QStringList());
        QCOMPARE(qShown.width(), 489);
        const QVector<int> qMovie = ProbeMovie(sMovie + ".mov");
        QVERIFY2(qMovie[0] >= 2, qPrintable(QString::number(qMovie[0])));
        QCOMPARE(QSize(qMovie[1], qMovie[2]), QSize(488, qShown.height() & ~1));
    }

    // The time dock's movie renders each step once: the view is not painted
    // again for each frame while the recording runs (the time change's
    // redraw goes into the recorded picture), and paints its own picture
    // once the recording has ended.
    void timeRecordingPaintsViewOnce()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1, 2, 3, 4, 5}, 5));
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(ShowFloorBy(Blocks(pSimulation)[0], "P[Q]"));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        auto* pRecord = pTime->findChild<QPushButton*>("m_pRecordB");
        QVERIFY(pRecord && pRecord->isEnabled());
        WindowPixels::ActiveDrawer(*m_pWindow)->grabFramebuffer();
        QCoreApplication::processEvents();
        CPaintCounter qPaints(WindowPixels::ActiveDrawer(*m_pWindow));
        m_pPrompt->m_qDialogRunners << [](QDialog& d) {
            d.findChild<QComboBox*>("m_pScreenshotTargetCB")->setCurrentIndex(1);
            d.findChild<QPushButton*>("m_pSaveImageB")->click();
            return d.result();
        };
        const QString sMovie = Path("held");
        m_pPrompt->m_qFiles << sMovie;
        m_pPrompt->m_qSelectedFilters << "QTRLE movie (*.mov)";
        pRecord->click();
        const int nDuring = qPaints.m_nPaints;
        QCOMPARE(m_pPrompt->m_qMessages.filter("W:"), QStringList());
        QCOMPARE(ProbeMovie(sMovie + ".mov")[0], 5);
        QVERIFY2(nDuring <= 1, qPrintable(QString::number(nDuring)));
        QTRY_VERIFY_WITH_TIMEOUT(qPaints.m_nPaints > 0, 3000);
    }

    // A list of 200,000 lines naming one file is that one file, analysed
    // within seconds; a list naming more files than any run writes is
    // refused with its name and count.
    void longLayoutLists()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1}, 4));
        QByteArray qList = LayoutHeader();
        for (int i = 0; i < 200000; ++i)
            qList += "case-t1.cgns\n";
        QVERIFY(WriteText(Path("run/plot/case-t1.fvlayout"), qList));
        QElapsedTimer qTimer;
        qTimer.start();
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY2(qTimer.elapsed() < 20000, qPrintable(QString("%1 ms").arg(qTimer.elapsed())));
        CUnsBlock* pBlock = Blocks(pSimulation)[0];
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), Path("run/plot/case-t1.cgns"));
        IGrid* pGrid = CGridManager::Instance()->getGrid(pSimulation->GetId(), pBlock->GetId(), -1, 1.0);
        QVERIFY(pGrid);
        QCOMPARE(pGrid->GetPointCount(), qint64(64));
        pGrid->Dispose();
        QVERIFY(m_pPrompt->m_qProgress.isEmpty());

        qList = LayoutHeader();
        for (int i = 0; i <= 100000; ++i)
            qList += QByteArray::number(i) + ".cgns\n";
        QVERIFY(WriteText(Path("huge/case-t1.fvlayout"), qList));
        qTimer.restart();
        const int nSimulations = CSimulationManager::Instance()->GetSimulationIds().size();
        Analyze("Tirsa", Path("huge"));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nSimulations);
        QVERIFY2(qTimer.elapsed() < 20000, qPrintable(QString("%1 ms").arg(qTimer.elapsed())));
        QCOMPARE(m_pPrompt->m_qMessages.last(),
                 "C:Analyze Error:The layout list " + Path("huge/case-t1.fvlayout") +
                     " names 100001 CGNS files, more than the 100000 a list may name.");
        QVERIFY(m_pPrompt->m_qProgress.isEmpty());
    }

    // A reload that reads the grids of many files shows its progress;
    // Cancel leaves the simulation as it was, and a reload let through
    // takes the new list.
    void reloadOfManyFilesCancelled()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1}, 3));
        CUnsSimulation* pSimulation = Analyze("Grusk", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        const qint64 nBlock = Blocks(pSimulation)[0]->GetId();
        QByteArray qList = LayoutHeader();
        for (int i = 0; i < 30; ++i) {
            const QByteArray qName = "part" + QByteArray::number(i) + ".cgns";
            QVERIFY(WriteCgns(Path("run/plot/" + qName), {FlowZone(3, 1.0, 2.0 * i)}));
            qList += qName + "\n";
        }
        QVERIFY(WriteText(Path("run/plot/case-t1.fvlayout"), qList));
        const int nMessages = m_pPrompt->m_qMessages.size();
        // One step: the reload asks nothing.
        m_pPrompt->m_nCancelProgressAt = 10;
        QVERIFY(Refresh(nSimulation));
        QVERIFY2(m_pPrompt->m_qProgress.contains("Reload:Reading the grids of 30 CGNS files...:9/30"),
                 qPrintable(m_pPrompt->m_qProgress.join('\n')));
        QVERIFY(m_pPrompt->m_qProgress.last().endsWith(":30/30"));
        QVERIFY(!m_pPrompt->m_qProgress.contains("Reload:Reading the grids of 30 CGNS files...:11/30"));
        QCOMPARE(m_pPrompt->m_qMessages.mid(nMessages), QStringList());
        QCOMPARE(Blocks(pSimulation).size(), 1);
        QCOMPARE(Blocks(pSimulation)[0]->GetId(), nBlock);
        QCOMPARE(Blocks(pSimulation)[0]->GetString("Grid.AbsoluteFileName", QString()),
                 Path("run/plot/case-t1.cgns"));

        m_pPrompt->m_nCancelProgressAt = -1;
        QVERIFY(Refresh(nSimulation));
        QCOMPARE(Blocks(pSimulation).size(), 1);
        QCOMPARE(Blocks(pSimulation)[0]->GetString("Grid.AbsoluteFileName", QString()),
                 Path("run/plot/case-t1.fvlayout"));
    }

    // A list that gives no file is refused with its name and the reason.
    void unusableLayoutList_data()
    {
        QTest::addColumn<QByteArray>("qText");
        QTest::addColumn<QString>("sReason");
        QTest::newRow("header only") << QByteArray("FIELDVIEW LAYOUT 1\n")
                                     << "names no CGNS file (no line ends in \".cgns\").";
        QTest::newRow("names nothing") << QByteArray("FIELDVIEW LAYOUT 1\ncase.dat\ncase.CGNS\n")
                                       << "names no CGNS file (no line ends in \".cgns\").";
        QTest::newRow("empty") << QByteArray() << "does not begin with \"FIELDVIEW LAYOUT 1\".";
        QTest::newRow("no header") << QByteArray("case.cgns\n") << "does not begin with \"FIELDVIEW LAYOUT 1\".";
    }
    void unusableLayoutList()
    {
        QFETCH(QByteArray, qText);
        QFETCH(QString, sReason);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteCgns(Path("run/case.cgns"), {FlowZone(3, 1.0)}));
        QVERIFY(WriteText(Path("run/case-t1.fvlayout"), qText));
        QVERIFY(!Analyze("Tirsa", Path("run")));
        QCOMPARE(m_pPrompt->m_qMessages.last(),
                 "C:Analyze Error:The layout list " + Path("run/case-t1.fvlayout") + " " + sReason);
    }

    // A grid moving 1 in x per step, answered as moving: every step is
    // drawn on its own grid, the first one too, and a time between two steps
    // on their blend.
    void movingGridStepsOnTheirGrids()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        CUnsSimulation* pSimulation = AnalyzeMovingRun();
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        CUnsBlock* pBlock = Blocks(pSimulation)[0];
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        QVERIFY(ShowFloorBy(pBlock, "R"));
        for (int t : {1, 2, 3}) {
            pTime->SetCurrentValue(double(t), 1);
            QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), double(t));
            QCOMPARE(FirstVertexX(nSimulation, pBlock->GetId(), t), t - 1.0);
            // The floor spans x = t - 1 .. t + 3.
            const QImage qImage = WindowPixels::Render(*m_pWindow);
            if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES"))
                qImage.save(QString("/tmp/unsmoving-%1.png").arg(t));
            const QPoint qInside = WindowPixels::Project(*m_pWindow, DVector3D(t - 0.5, 2, 0));
            QVERIFY2(!IsBackground(qImage.pixel(qInside)), qPrintable(QString("step %1 not drawn").arg(t)));
            if (t > 1) {
                const QPoint qBefore = WindowPixels::Project(*m_pWindow, DVector3D(t - 1.5, 2, 0));
                QVERIFY2(IsBackground(qImage.pixel(qBefore)), qPrintable(QString("step %1 drawn early").arg(t)));
            }
        }
        // With interpolation on in the Time dock, at 1.5 and 2.5 the block's
        // grid, the floor drawn and the node a click picks lie half-way
        // between the two steps' grids (the view still fitted to step 1).
        auto* pInterpolate = pTime->findChild<QAbstractButton*>("m_pInterpCB");
        QVERIFY(pInterpolate);
        if (!pInterpolate->isChecked())
            pInterpolate->click();
        QVERIFY(pInterpolate->isChecked());
        for (double t : {1.5, 2.5}) {
            pTime->SetCurrentValue(t, 1);
            QCOMPARE(CSimulationManager::Instance()->GetTime(View(), nSimulation, false), t);
            QCOMPARE(FirstVertexX(nSimulation, pBlock->GetId(), t), t - 1.0);
            // The floor spans x = t - 1 .. t + 3.
            const QImage qImage = WindowPixels::Render(*m_pWindow);
            const QPoint qInside = WindowPixels::Project(*m_pWindow, DVector3D(t - 0.75, 2, 0));
            const QPoint qBefore = WindowPixels::Project(*m_pWindow, DVector3D(t - 1.25, 2, 0));
            QVERIFY2(!IsBackground(qImage.pixel(qInside)), qPrintable(QString("time %1 not drawn at x %2").arg(t).arg(t - 0.75)));
            QVERIFY2(IsBackground(qImage.pixel(qBefore)), qPrintable(QString("time %1 drawn at x %2").arg(t).arg(t - 1.25)));
            // A click at a blended vertex picks it.
            const DVector3D dNode(t + 1.0, 2, 0);
            WindowPixels::Select(*m_pWindow, {pBlock->GetMainSelectable(View())});
            QVERIFY(Run("Edit > Transform > Translate..."));
            auto* pTranslate = m_pWindow->findChild<QWidget*>("CTranslateDataDock");
            QVERIFY(pTranslate && pTranslate->isVisible());
            WindowPixels::ClickAt(*m_pWindow, WindowPixels::Project(*m_pWindow, dNode));
            const auto Label = [pTranslate](const char* sz) { return pTranslate->findChild<QLabel*>(sz)->text().toDouble(); };
            const DVector3D dPicked(Label("m_pStartPointXE"), Label("m_pStartPointYE"), Label("m_pStartPointZE"));
            pTranslate->findChild<QPushButton*>("m_pCancelB")->click();
            WindowPixels::Select(*m_pWindow, {});
            QVERIFY2((dPicked - dNode).Length() < 1e-9,
                     qPrintable(QString("time %1: picked (%2, %3, %4)").arg(t).arg(dPicked.x).arg(dPicked.y).arg(dPicked.z)));
        }
        // A reload keeps the steps on their grids.
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        const qint64 nReloaded = Blocks(pSimulation)[0]->GetId();
        for (int t : {1, 2, 3})
            QCOMPARE(FirstVertexX(nSimulation, nReloaded, t), t - 1.0);
    }

    // Step 2 holds a grid of 4 x 4 x 4 vertices after one of 5 x 5 x 5,
    // and the grid was said not to move: asked again, it is read as a
    // moving grid (its own values over its own grid, no zeros), or refused
    // with its file named.
    void stepOfAnotherVertexCount_data()
    {
        QTest::addColumn<bool>("bMoving");
        QTest::newRow("read as moving") << true;
        QTest::newRow("refused") << false;
    }
    void stepOfAnotherVertexCount()
    {
        QFETCH(bool, bMoving);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteText(Path("run/log/case.echo"), "--plot\n-prefix plot/case\n"));
        QVERIFY(WriteCgns(Path("run/plot/case-t1.cgns"), {FlowZone(5, 1.0)}));
        QVERIFY(WriteCgns(Path("run/plot/case-t2.cgns"), {DensityZone(4, 5.0, 1.0)}));
        for (const char* sz : {"case-t1", "case-t2"})
            QVERIFY(WriteText(Path("run/plot/") + sz + ".fvlayout", LayoutHeader() + sz + ".cgns\n"));
        m_pPrompt->m_qAnswers << false << bMoving;
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        const QString sStep = Path("run/plot/case-t2.cgns") + " (named by " + Path("run/plot/case-t2.fvlayout") + ")";
        QVERIFY2(m_pPrompt->m_qMessages.join('\n').contains(
                     "Q:Transient Simulation:The grid of the time step " + sStep +
                     " has 64 vertices in 1 zones where the first time step's grid has 125 vertices in 1 zones."),
                 qPrintable(m_pPrompt->m_qMessages.join('\n')));
        if (!bMoving) {
            QVERIFY(!pSimulation);
            QCOMPARE(m_pPrompt->m_qMessages.last(),
                     "C:Analyze Error:The time step " + sStep +
                         " was not read: its grid has 64 vertices where the first time step's grid has 125, so its "
                         "values cannot be shown on a fixed grid.");
            return;
        }
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        CUnsBlock* pBlock = Blocks(pSimulation)[0];
        // Between the steps the grid stays the first step's: vertices of
        // other counts have no blend.
        for (double t : {1.0, 1.5, 2.0}) {
            IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulation, pBlock->GetId(), -1, t);
            QVERIFY(pGrid);
            QCOMPARE(pGrid->GetPointCount(), qint64(t < 2.0 ? 125 : 64));
            pGrid->Dispose();
        }
        const auto fnLastVertex = [&](double t) {
            DVector3D d(-1e300, 0, 0);
            if (IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulation, pBlock->GetId(), -1, t)) {
                pGrid->GetCoordinateByIndex(124, d);
                pGrid->Dispose();
            }
            return d;
        };
        QVERIFY(fnLastVertex(1.0) == DVector3D(4, 4, 4));
        QVERIFY(fnLastVertex(1.5) == DVector3D(4, 4, 4));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        pTime->SetCurrentValue(2.0, 1);
        QVERIFY(IsoSurfaceOfVmag(nSimulation, "R"));
        const QString sProblem = IsoRangeProblem(RangeOf(ReadFlowField(Path("run/plot/case-t2.cgns"), "R")));
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
    }

    // A Custom Table of the residual log keeps its rows through a reload.
    void customTableSurvivesReload()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(WriteFlowRun(Path("run"), {1, 2}, 3));
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        QCOMPARE(pSimulation->GetItems(1).size(), 1);
        COglViewer* pViewer = m_pWindow->FindViewerByKey(View());
        QVERIFY(pViewer);
        QAction* pTable = pViewer->GetPlotterActions(Qt::Horizontal).value(0);
        QVERIFY(pTable);
        pTable->trigger();
        QVERIFY(!m_pWindow->GetAnalyzeViewers().isEmpty());
        CAnalyzeItemViewer* pPane = m_pWindow->GetAnalyzeViewers().last();
        ISelectable* pLog = pSimulation->GetItems(1).first()->GetMainSelectable(View());
        QVERIFY(pLog);
        // The columns asked for: the log's two.
        CScriptedAnalysisDialogs qDialogs;
        qDialogs.m_qColumnAnswers = {{0, 1}};
        QVERIFY(WindowDrop::DropAt(pPane, QPoint(50, 80), PanelRows(View(), nSimulation, {pLog}).get()));
        // Its rows: the log's two, in the table and in its filter.
        const auto fRows = [this]() {
            QStringList q;
            for (CAnalyzeItemViewer* pView : m_pWindow->GetAnalyzeViewers()) {
                CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(pView->GetItemId());
                if (!pItem || pItem->GetType() != 0 || pItem->GetDataSourceCount() != 1)
                    continue;
                const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(0));
                auto* pWidget = qobject_cast<CTableItemWidget*>(pItem->GetWidget(0));
                q << QString("%1 %2").arg(pFilter ? pFilter->GetSampleCount() : -1).arg(
                         pWidget ? pWidget->GetTable()->rowCount() : -1);
            }
            return q;
        };
        QCOMPARE(fRows(), QStringList{"2 2"});
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        QCoreApplication::processEvents();
        QCOMPARE(fRows(), QStringList{"2 2"});
    }

    // A run analysed, its wall coloured by P[Q], a cut x = 0.5 with a Force /
    // Moment Integration table on it, saved inside the run folder, comes
    // back as it was saved: by a complete restart in a new run, by File >
    // Open (with the display files offered, its steps in the time dock and
    // Refresh at work), after its folder was copied and the original moved
    // away, and (the copy's display file beside the copy) with the original
    // back. The table's area and force are the integral of the file's
    // pressure over the cut. A simulation file whose results are gone opens
    // with one message that names the folder.
    void savedAnalysisReopens_data() { analysedRunInTheWindow_data(); }
    void savedAnalysisReopens()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        const int n = 5;
        const QString sRun = Path("run");
        QVERIFY(WriteFlowRun(sRun, {1, 2}, n));
        CUnsSimulation* pSimulation = Analyze(sModule, sRun);
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        qint64 nSimulation = pSimulation->GetId();
        ISelectable* pCut = CutBetweenNodes(nSimulation, Blocks(pSimulation)[0]);
        QVERIFY(pCut);
        QVERIFY(ShowFloorBy(Blocks(pSimulation)[0], "P[Q]"));
        const QPair<double, double> qFirst = RangeOf(ReadFlowValues(sRun + "/plot/case-t1.cgns").m_qPressure);
        QString sProblem = FloorPressureProblem(qFirst, 1.0);
        QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
        QVERIFY(IntegrationTableOf(nSimulation, pCut));
        const double dForce = PressureOverCut(sRun + "/plot/case-t1.cgns", n, 0);
        const QStringList qRows{QString("1 16 %1").arg(dForce, 0, 'g', 6)};
        QCOMPARE(IntegrationRows(), qRows);
        const QString sFile = sRun + "/tirsa.orvik";
        QVERIFY(WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sFile));
        m_pPrompt->m_qFiles << Path("case.crst");
        QVERIFY(Run("File > Export > Restart > Complete"));
        QVERIFY(WindowPixels::QuitAndRunAgain(m_pWindow, *m_pPrompt));
        m_pPrompt->m_qChoices.clear();

        // The complete restart in the new run, with nothing open.
        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qFiles << Path("case.crst");
        QVERIFY(Run("File > Import > Restart > Complete (Data and Display)"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pSimulation = dynamic_cast<CUnsSimulation*>(
            CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
        QVERIFY2(pSimulation && pSimulation->GetMode() != 0, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2}));
        QCOMPARE(IntegrationRows(), qRows);
        WindowPixels::Fit(*m_pWindow);
        sProblem = FloorPressureProblem(qFirst, 1.0);
        QVERIFY2(sProblem.isEmpty(), qPrintable("restart:" + sProblem));
        QVERIFY2(m_pPrompt->m_qMessages.filter(QRegularExpression("^[WC]:")).isEmpty(),
                 qPrintable(m_pPrompt->m_qMessages.join('\n')));

        // File > Open: an analysis case with its steps, its display and
        // its display files offered; Refresh reloads it.
        const auto Open = [this](const QString& sPath, QStringList* pTitles,
                                 const QList<int>& qRows = {}) -> CUnsSimulation* {
            if (!CloseTabs())
                return nullptr;
            m_pPrompt->m_qMessages.clear();
            WindowPixels::SListAnswers qSkip(qRows);
            m_pWindow->SlotOpenSimulation(sPath);
            if (pTitles)
                *pTitles = qSkip.qTitles;
            WindowPixels::Fit(*m_pWindow);
            return dynamic_cast<CUnsSimulation*>(
                CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId()));
        };
        QStringList qTitles;
        pSimulation = Open(sFile, &qTitles);
        QVERIFY2(pSimulation && pSimulation->GetMode() != 0, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        nSimulation = pSimulation->GetId();
        QCOMPARE(qTitles, QStringList{"Select Display File"});
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2}));
        QVERIFY2(!WindowPixels::StatusText(*m_pWindow).contains("Variables not found"),
                 qPrintable(WindowPixels::StatusText(*m_pWindow)));
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        QTRY_COMPARE(pTime->findChild<QLineEdit*>("m_pStepMaxE")->text(), QString("2"));
        sProblem = FloorPressureProblem(qFirst, 1.0);
        QVERIFY2(sProblem.isEmpty(), qPrintable("open:" + sProblem));
        QCOMPARE(OfMask(nSimulation, 4).size(), 1);
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2}));
        sProblem = FloorPressureProblem(qFirst, 1.0);
        QVERIFY2(sProblem.isEmpty(), qPrintable("refreshed:" + sProblem));

        // A display file taken from the offer is applied once, over the
        // file's own display: its cut comes back once, and what it leaves
        // out (a contour count no dialog allows, put into a copy of the
        // newest automatic file that the offer lists first) is said once.
        {
            const QDir qDisplays(CDisplayStateFile::DisplayFolder(sRun));
            const QStringList qFiles = qDisplays.entryList({"*.disp"}, QDir::Files, QDir::Name);
            QVERIFY(!qFiles.isEmpty());
            QFile qNewest(qDisplays.filePath(qFiles.last()));
            QVERIFY(qNewest.open(QIODevice::ReadOnly));
            QByteArray qText = qNewest.readAll();
            const int nAt = qText.indexOf("\"contourCount\"");
            QVERIFY(nAt >= 0);
            const int nColon = qText.indexOf(':', nAt);
            const int nEnd = qText.indexOf(',', nColon);
            qText.replace(nColon + 1, nEnd - nColon - 1, " -5");
            QVERIFY(WriteText(qDisplays.filePath("zz-damaged.disp"), qText));
        }
        pSimulation = Open(sFile, &qTitles, {0});
        QVERIFY2(pSimulation && pSimulation->GetMode() != 0, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        nSimulation = pSimulation->GetId();
        QCOMPARE(qTitles, QStringList{"Select Display File"});
        QVERIFY(!pSimulation->GetDisplayFileName().isEmpty());
        QVERIFY(pSimulation->GetDisplayFileName().endsWith("/zz-damaged.disp"));
        QCOMPARE(OfMask(nSimulation, 4).size(), 1);
        sProblem = FloorPressureProblem(qFirst, 1.0);
        QVERIFY2(sProblem.isEmpty(), qPrintable("chosen display:" + sProblem));
        const QStringList qWarnings = m_pPrompt->m_qMessages.filter(QRegularExpression("^[WC]:"));
        QCOMPARE(qWarnings.size(), 1);
        QVERIFY2(qWarnings[0].contains("zz-damaged.disp are damaged") && qWarnings[0].contains("contour count -5"),
                 qPrintable(qWarnings[0]));
        QVERIFY(QFile::remove(CDisplayStateFile::DisplayFolder(sRun) + "/zz-damaged.disp"));

        // The results' check cancelled (its progress): the case opens as the
        // file left it, and no display file of the results is offered.
        m_pPrompt->m_nCancelProgressAt = 1;
        pSimulation = Open(sFile, &qTitles, {0});
        m_pPrompt->m_nCancelProgressAt = -1;
        QVERIFY(pSimulation);
        QVERIFY2(!m_pPrompt->m_qProgress.isEmpty(), "the results' check showed no progress");
        QCOMPARE(qTitles, QStringList());
        QCOMPARE(pSimulation->GetTimeCount(), 0);
        QVERIFY(pSimulation->GetDisplayFileName().isEmpty());

        // Copied, the original moved away: the copy reads its own folder.
        QVERIFY2(CloseTabs(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const QString sCopy = Path("copy");
        QVERIFY(CopyTree(sRun, sCopy));
        QVERIFY(QDir().rename(sRun, Path("run_away")));
        pSimulation = Open(sCopy + "/tirsa.orvik", nullptr);
        QVERIFY2(pSimulation && pSimulation->GetMode() != 0, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(pSimulation->GetString("Directory", QString()), sCopy);
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2}));
        sProblem = FloorPressureProblem(qFirst, 1.0);
        QVERIFY2(sProblem.isEmpty(), qPrintable("moved:" + sProblem + WindowPixels::StatusText(*m_pWindow) + m_pPrompt->m_qMessages.join('\n')));

        // With the original back, the copy still uses its own folder, and
        // its automatic display file goes there, none to the original's.
        QVERIFY(CloseTabs());
        QVERIFY(QDir().rename(Path("run_away"), sRun));
        pSimulation = Open(sCopy + "/tirsa.orvik", nullptr);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetString("Directory", QString()), sCopy);
        QCOMPARE(Blocks(pSimulation)[0]->GetString("Grid.AbsoluteFileName", QString()), sCopy + "/plot/case-t1.cgns");
        // Shown by R now: the display changed, and a display file is due.
        QVERIFY(ShowFloorBy(Blocks(pSimulation)[0], "R"));
        const QDateTime qClosed = QDateTime::currentDateTime();
        QTest::qWait(1100);
        QVERIFY(CloseTabs());
        QCOMPARE(AutomaticDisplayFilesSince(sRun, qClosed), QStringList());
        QCOMPARE(AutomaticDisplayFilesSince(sCopy, qClosed).size(), 1);

        // The simulation file alone, its results gone: one message names
        // the folder, and the case opens without them.
        QVERIFY(QDir().mkpath(Path("alone")));
        QVERIFY(QFile::copy(sFile, Path("alone/tirsa.orvik")));
        QVERIFY(QDir().rename(sRun, Path("run_gone")));
        pSimulation = Open(Path("alone/tirsa.orvik"), nullptr);
        QVERIFY(pSimulation);
        const QStringList qRefusals = m_pPrompt->m_qMessages.filter(QRegularExpression("^[WC]:"));
        QCOMPARE(qRefusals.size(), 1);
        QVERIFY2(qRefusals[0].contains(sRun), qPrintable(qRefusals[0]));
        QCOMPARE(pSimulation->GetTimeCount(), 0);
    }

    // Reload all data keeps a Force / Moment Integration table on a
    // coordinate surface and a Time History probing the wall: after the
    // solver wrote the first step anew (the pressure halved) and a third
    // step, the table has its row with the rewritten step's force, and the
    // pane its curve over the three steps, each against the files' pressure.
    void reloadKeepsTablesOnDerivedSubjects_data() { analysedRunInTheWindow_data(); }
    void reloadKeepsTablesOnDerivedSubjects()
    {
        QFETCH(QString, sModule);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(ClosePanes());
        const int n = 5;
        const QString sRun = Path("run");
        QVERIFY(WriteFlowRun(sRun, {1, 2}, n));
        CUnsSimulation* pSimulation = Analyze(sModule, sRun);
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        ISelectable* pCut = CutBetweenNodes(nSimulation, Blocks(pSimulation)[0]);
        QVERIFY(pCut);
        QVERIFY(ShowFloorBy(Blocks(pSimulation)[0], "P[Q]"));
        QVERIFY(IntegrationTableOf(nSimulation, pCut));
        QCOMPARE(IntegrationRows(),
                 QStringList{QString("1 16 %1").arg(PressureOverCut(sRun + "/plot/case-t1.cgns", n, 0), 0, 'g', 6)});
        CAnalyzeItemViewer* pPane = nullptr;
        CTimeHistoryDataFilter* pHistory =
            HistoryAt(nSimulation, Faces(Blocks(pSimulation)[0], "wall_floor"), DVector3D(2.0, 2.0, 0.0), &pPane);
        QVERIFY2(pHistory, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // The files' pressure at the clicked node (2, 2, 0), step by step.
        const auto fExpected = [&](const QVector<int>& qSteps) {
            QStringList q;
            for (int nStep : qSteps)
                q << QString("%1:%2")
                         .arg(pSimulation->GetPhysicalTime(nStep))
                         .arg(ReadFlowValues(sRun + QString("/plot/case-t%1.cgns").arg(nStep))
                                  .m_qPressure.value(FlowVertex(n, 2, 2, 0)),
                              0, 'g', 5);
            return q;
        };
        QCOMPARE(HistoryOfPane(pPane)->GetPoints(), QVector<DVector3D>{DVector3D(2.0, 2.0, 0.0)});
        const QStringList qBefore = Curve(pPane);
        QCOMPARE(qBefore, fExpected({1, 2}));

        QVERIFY(WriteCgns(sRun + "/plot/case-t1.cgns", {FlowZone(n, 0.5)}));
        QVERIFY(WriteFlowRun(sRun, {3}, n));
        m_pPrompt->m_qMenuChoices << 1;
        QVERIFY(Refresh(nSimulation));
        QCoreApplication::processEvents();
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2, 3}));
        QCOMPARE(IntegrationRows(),
                 QStringList{QString("1 16 %1").arg(PressureOverCut(sRun + "/plot/case-t1.cgns", n, 0), 0, 'g', 6)});
        QVERIFY(m_pWindow->GetAnalyzeViewers().contains(pPane));
        QVERIFY(HistoryOfPane(pPane));
        // On the wall it was picked on, not another face of the block.
        QCOMPARE(HistoryOfPane(pPane)->GetPoints(), QVector<DVector3D>{DVector3D(2.0, 2.0, 0.0)});
        QCOMPARE(Curve(pPane), fExpected({1, 2, 3}));
        // Between nodes a probe weighs the four nearest nodes of the wall,
        // each once, by their inverse distance: at (2.2, 2.4) the nodes
        // (2, 2), (2, 3), (3, 2) and (3, 3), not the corners of the four
        // faces around (2, 2).
        {
            const DVector3D dBetween(2.2, 2.4, 0.0);
            const QVector<double> qP = ReadFlowValues(sRun + "/plot/case-t1.cgns").m_qPressure;
            double dSum = 0.0, dWeights = 0.0;
            for (const QPoint& q : {QPoint(2, 2), QPoint(2, 3), QPoint(3, 2), QPoint(3, 3)}) {
                const DVector3D d = DVector3D(q.x(), q.y(), 0.0) - dBetween;
                const double w = 1.0 / std::sqrt(d.Dot(d));
                dSum += w * qP[FlowVertex(n, q.x(), q.y(), 0)];
                dWeights += w;
            }
            CTimeHistoryDataFilter* pFilter = HistoryOfPane(pPane);
            pFilter->AddPoint(dBetween);
            QVector<double> qX, qY;
            pFilter->GetSeriesData(1, qX, qY);
            QCOMPARE(qY.size(), 3);
            QVERIFY2(std::fabs(qY[0] - dSum / dWeights) < 1e-9,
                     qPrintable(QString("%1, expected %2").arg(qY[0]).arg(dSum / dWeights)));
            pFilter->RemovePoint(1);
            QCOMPARE(Curve(pPane), fExpected({1, 2, 3}));
        }
        QVERIFY(ClosePanes());
    }

    // A Force / Moment Integration table over all steps ("Current Time
    // Step" unticked on its property page) takes the step that "Load
    // additional transient data" brings: a row more, with the force of the
    // new step's file, and its End Index at the new last step.
    void tableOverAllStepsFollowsNewSteps()
    {
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        QVERIFY(ClosePanes());
        const int n = 5;
        const QString sRun = Path("run");
        QVERIFY(WriteFlowRun(sRun, {1, 2}, n));
        CUnsSimulation* pSimulation = Analyze("Tirsa", sRun);
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const qint64 nSimulation = pSimulation->GetId();
        ISelectable* pCut = CutBetweenNodes(nSimulation, Blocks(pSimulation)[0]);
        QVERIFY(pCut);
        CAnalyzeItem* pTable = IntegrationTableOf(nSimulation, pCut);
        QVERIFY(pTable);
        CAnalyzeItemPropertyDock* pDock = m_pWindow->GetAnalysisWindow()->GetPropertyDock();
        pDock->SlotAnalyzeItemActivated(pTable->GetId());
        CCustomDataWidget* pEditor = pDock->FindPropertyEditor(1, "BindToCurrentTime");
        auto* pBox = pEditor ? pEditor->findChild<QCheckBox*>() : nullptr;
        QVERIFY(pBox && pBox->isChecked());
        pBox->click();
        QCoreApplication::processEvents();
        const auto fRows = [&](const QVector<int>& qSteps) {
            QStringList q;
            for (int nStep : qSteps)
                q << QString("%1 16 %2")
                         .arg(nStep)
                         .arg(PressureOverCut(sRun + QString("/plot/case-t%1.cgns").arg(nStep), n, 0), 0, 'g', 6);
            return q;
        };
        QCOMPARE(IntegrationRows(), fRows({1, 2}));

        QVERIFY(WriteFlowRun(sRun, {3}, n));
        m_pPrompt->m_qMenuChoices << 0;
        QVERIFY(Refresh(nSimulation));
        QCoreApplication::processEvents();
        QCOMPARE(Times(pSimulation), (QVector<double>{1, 2, 3}));
        QCOMPARE(IntegrationRows(), fRows({1, 2, 3}));
        const auto* pFilter = SourceFilterOf<CForceIntegrationDataFilter>(pTable, 0);
        QVERIFY(pFilter);
        QCOMPARE(pFilter->GetPropertyInt("TimeIndexMax", -1), qint64(3));
        QCOMPARE(pFilter->GetProperty("TimeIndexMax").GetPoint("Range", QPoint()), QPoint(1, 3));
    }

    // "Load additional transient data" names the step it could not read.
    void additionalStepNotRead_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::newRow("damaged list step") << "damaged";
        QTest::newRow("series step without flow") << "no flow";
        QTest::newRow("plot folder gone") << "gone";
    }
    void additionalStepNotRead()
    {
        QFETCH(QString, sCase);
        using namespace UnsResultWorld;
        CCurrentDirGuard qDirectory;
        const QString sPlot = Path("run/plot");
        QString sExpected;
        if (sCase == "no flow") {
            // A series of two steps, without lists.
            QVERIFY(WriteText(Path("run/log/case.echo"), "--plot\n-prefix plot/case\n"));
            QVERIFY(WriteCgns(sPlot + "/case-t1.cgns", {FlowZone(3, 1.0)}));
            QVERIFY(WriteCgns(sPlot + "/case-t2.cgns", {FlowZone(3, 2.0)}));
        } else {
            QVERIFY(WriteFlowRun(Path("run"), {1, 2}, 3));
        }
        CUnsSimulation* pSimulation = Analyze("Tirsa", Path("run"));
        QVERIFY2(pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const int nTimes = pSimulation->GetTimeCount();
        if (sCase == "damaged") {
            QVERIFY(WriteText(sPlot + "/case-t3.cgns", "not a CGNS file"));
            QVERIFY(WriteText(sPlot + "/case-t3.fvlayout", LayoutHeader() + "case-t3.cgns\n"));
            sExpected = "C:Load Additional Transient Data:Failed to read the grid of CGNS file: " + sPlot +
                        "/case-t3.cgns (named by " + sPlot + "/case-t3.fvlayout)";
        } else if (sCase == "no flow") {
            QVERIFY(WriteCgns(sPlot + "/case-t3.cgns", {Zone("Flow", {"wall"}, 0.0, true)}));
            sExpected = "C:Load Additional Transient Data:Failed to read the flow solution of CGNS file: " + sPlot +
                        "/case-t3.cgns";
        } else {
            QVERIFY(QDir(sPlot).removeRecursively());
            sExpected = "C:Load Additional Transient Data:Plot directory not found.";
        }
        m_pPrompt->m_qMenuChoices << 0;
        QVERIFY(Refresh(pSimulation->GetId()));
        QVERIFY2(m_pPrompt->m_qMessages.last().startsWith(sExpected), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(pSimulation->GetTimeCount(), nTimes);
        for (const QString& s : m_pPrompt->m_qMessages)
            QVERIFY2(!s.contains("No time steps newer"), qPrintable(s));
    }

};

// Started as the program starts (its GL contexts shared), so that a new
// run's window draws with the programs and textures the process keeps; on
// the X server when there is one, whose pointer events the probe clicks take.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return RunStartupGlTest<TestUnsResultsWindow>(argc, argv, true);
}
#include "tst_unsresultswindow.moc"
