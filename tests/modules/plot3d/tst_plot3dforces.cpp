// Force filters on PLOT3D results through the main window. A plate of
// 5 x 3 x 2 nodes over x in [0, 2], y in [0, 1], z in [0, 0.5] with a Q file
// whose header gives an angle of attack of 30 degrees and whose energy column
// holds 1 + 2x; that column is the case's pressure "P" (as a derived
// variable of the user would give it). A surface made on the plate's K face
// by the module's Create > Surface and dragged onto a Force Table of the
// analysis window's Create menu carries the force of the closed form
// (integral of 1 + 2x over [0, 2] x [0, 1] = 6 along z). A force
// distribution made by the property dock's Add Data and one made by dropping
// the surface on a Force Distribution chart are bound alike: the module's
// variables by name and the lift direction of the angle of attack. A static
// pressure and a moment centre typed into the property page move forces and
// moments alike, in the force table, summed over a force distribution's
// segments, and for a coordinate surface's cut, each against a closed form.
// A force distribution keeps its segments while its surface is hidden and
// through display-only restart files that hide and show the surface.
// Exits 77 without gfortran or a GL context.
#include "analysis/analysiswindow.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitempropertydock.h"
#include "analysis/datafiltermanager.h"
#include "analysis/integration/forcedistributiondatafilter.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "analysis/planeintersector.h"
#include "core/item.h"
#include "docks/customdatawidget.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "support/glstartup.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testenv.h"
#include "support/windowpixels.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const char* const s_szGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 5, nj = 3, nk = 2
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = 0.5d0 * (i - 1)
        y(i, j, k) = 0.5d0 * (j - 1)
        z(i, j, k) = 0.5d0 * (k - 1)
      end do
    end do
  end do
  open(10, file='plate.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) ni, nj, nk
  write(10) x, y, z
  close(10)
  q = 0.0d0
  q(:, :, :, 1) = 1.0d0
  q(:, :, :, 5) = 1.0d0 + 2.0d0 * x
  open(11, file='plate.q', form='unformatted', access='sequential')
  write(11) 1
  write(11) ni, nj, nk
  write(11) 0.5d0, 30.0d0, 1.0d6, 0.0d0
  write(11) q
  close(11)
end program
)";

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * qMax(1.0, std::fabs(b));
}

bool NearVector(const DVector3D& a, const DVector3D& b)
{
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

// Triggers the analysis window's Create entry of the kind; the new item.
CAnalyzeItem* CreateThroughMenu(CMainWindow& qWindow, int nKind)
{
    CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
    const QVector<CAnalyzeItem*> qBefore = pItems->GetItems();
    qWindow.GetAnalysisWindow()->GetCreateActions().value(nKind)->trigger();
    for (CAnalyzeItem* p : pItems->GetItems())
        if (!qBefore.contains(p) && p->GetType() == nKind)
            return p;
    return nullptr;
}

template <typename T> T* SourceFilter(CAnalyzeItem* pItem, int nSource)
{
    const CDataSource* pSource = pItem ? pItem->GetDataSource(nSource) : nullptr;
    return pSource ? qobject_cast<T*>(CDataFilterManager::Instance()->GetFilter(pSource->m_nFilterId)) : nullptr;
}

// Types the text into the line edit of a filter row of the property page
// and finishes the edit, as the user does.
bool TypeIntoFilterRow(CAnalyzeItemPropertyDock* pDock, const QString& sName, const QString& sText)
{
    CCustomDataWidget* pEditor = pDock->FindPropertyEditor(1, sName);
    auto* pEdit = pEditor ? pEditor->findChild<QLineEdit*>() : nullptr;
    if (!pEdit)
        return false;
    pEdit->setText(sText);
    emit pEdit->editingFinished();
    return true;
}

// A moment centre and a static pressure, as typed, and the plate's closed
// forms for them. The K face carries 1 + 2x at its nodes; a cell's face
// value is the mean of its corners, 1 + 2x at its centre, and its lever arm
// runs from the centre too: over the 4 x 2 cells of 0.5 x 0.5 (centres x_c
// in 0.25 .. 1.75, y_c in 0.25, 0.75) the sums are
//   F = (0, 0, -(6 - 2 p_s)),
//   M_x = -(0.5 - c_y) (6 - 2 p_s),
//   M_y = 7.25 - 2 p_s - c_x (6 - 2 p_s)   (7.25 = sum x_c (1 + 2 x_c) 0.5),
//   M_z = 0.
struct SPlateCase
{
    DVector3D m_dPivot;
    double m_dStatic = 0.0;

    QString PivotText() const
    {
        return QString("%1, %2, %3").arg(m_dPivot.x).arg(m_dPivot.y).arg(m_dPivot.z);
    }
    DVector3D Force() const { return DVector3D(0, 0, -(6.0 - 2.0 * m_dStatic)); }
    DVector3D Moment() const
    {
        const double k = 6.0 - 2.0 * m_dStatic;
        return DVector3D(-(0.5 - m_dPivot.y) * k, 7.25 - 2.0 * m_dStatic - m_dPivot.x * k, 0.0);
    }
};

void PlateCases()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<double>("cz");
    QTest::addColumn<double>("ps");
    // The first two: Roll -3, Pitch 7.25, Lift -6, then -2, 5.25 and -4.
    QTest::newRow("origin") << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("origin, static pressure 1") << 0.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("centre away") << 0.5 << 2.0 << -1.0 << 0.0;
    QTest::newRow("centre away, static pressure 1") << 0.5 << 2.0 << -1.0 << 1.0;
}

// The case of the running row of PlateCases.
SPlateCase FetchPlateCase()
{
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(double, cz);
    QFETCH(double, ps);
    return SPlateCase{DVector3D(cx, cy, cz), ps};
}

} // namespace

class TestPlot3DForces : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CScriptedPrompt m_qPrompt;
    std::unique_ptr<CPlot3DDialogAnswers> m_pAnswers;
    std::unique_ptr<CMainWindow> m_pWindow;
    CPlot3DSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    qint64 m_nViewId = -1;
    qint64 m_nPressureId = -1;
    qint64 m_nSurfaceId = -1;

    // The item-panel payload of one row of the simulation.
    std::unique_ptr<QMimeData> PanelRow(qint64 nSelectableId) const
    {
        SItemPanelDrag sDrag;
        sDrag.m_nViewId = m_nViewId;
        sDrag.m_nSimulationId = m_nSimulationId;
        const ISelectable* p = CSelectableManager::Instance()->GetSelectable(-1, -1, nSelectableId);
        if (p) {
            sDrag.m_qItemIds = {p->GetItemId()};
            sDrag.m_qMasks = {p->GetMask()};
            sDrag.m_qSelectableIds = {nSelectableId};
        }
        return std::unique_ptr<QMimeData>(NewItemDragData(sDrag));
    }

    // The row dropped on the item, when the item takes it.
    bool DropRow(CAnalyzeItem* pItem, qint64 nSelectableId) const
    {
        std::unique_ptr<QMimeData> pDrop = PanelRow(nSelectableId);
        if (!pItem->CanDropMimeData(pDrop.get()))
            return false;
        pItem->DropMimeData(pDrop.get());
        return true;
    }

    CAnalyzeItemPropertyDock* PropertyDock() const { return m_pWindow->GetAnalysisWindow()->GetPropertyDock(); }

    // A Force Distribution chart of the Create menu with the surface dropped
    // on it and the case typed into its page; its filter, null when any step
    // fails.
    CForceDistributionDataFilter* ChartTheSurface(const SPlateCase& s, CAnalyzeItem** ppChart) const
    {
        CScriptedAnalysisDialogs qDialogs;
        qDialogs.m_qColumnAnswers << QVector<qint64>{-6, 3};
        CAnalyzeItem* pChart = CreateThroughMenu(*m_pWindow, 5);
        *ppChart = pChart;
        if (!pChart || !DropRow(pChart, m_nSurfaceId))
            return nullptr;
        auto* pFilter = SourceFilter<CForceDistributionDataFilter>(pChart, 0);
        return pFilter && TypeCase(pChart, s) ? pFilter : nullptr;
    }

    // The segment count set with the spin box of the property page.
    bool SetSegmentCount(int nCount) const
    {
        CCustomDataWidget* pEditor = PropertyDock()->FindPropertyEditor(1, "SegmentCount");
        auto* pSpin = pEditor ? pEditor->findChild<QSpinBox*>() : nullptr;
        if (!pSpin)
            return false;
        pSpin->setValue(nCount);
        emit pSpin->editingFinished();
        return true;
    }

    // Area, force and moment (totals projected) and the centroid's y of
    // every segment, in order.
    static QVector<double> Segments(const CForceDistributionDataFilter* pFilter)
    {
        QVector<double> q;
        for (qint64 n = 0; n < pFilter->GetSampleCount(); ++n)
            for (qint64 nColumn : {qint64(-12), qint64(3), qint64(23), qint64(-6)})
                q << pFilter->GetValue(n, nColumn);
        return q;
    }

    // The segments' areas add up to the face's, 2, and their forces and
    // moments, projected on the axis (the project direction typed before),
    // to the case's closed form.
    static void ExpectSegmentSums(const CForceDistributionDataFilter* pFilter, const SPlateCase& s, int nAxis)
    {
        double dArea = 0.0;
        double dSums[4] = {0.0, 0.0, 0.0, 0.0};
        const qint64 nColumns[4] = {3, 7, 23, 27};
        for (qint64 n = 0; n < pFilter->GetSampleCount(); ++n) {
            dArea += pFilter->GetValue(n, -12);
            for (int c = 0; c < 4; ++c)
                dSums[c] += pFilter->GetValue(n, nColumns[c]);
        }
        QVERIFY2(Near(dArea, 2.0), qPrintable(QString::number(dArea)));
        for (int c = 0; c < 4; ++c) {
            const double dExpected = c < 2 ? s.Force()[nAxis] : s.Moment()[nAxis];
            QVERIFY2(Near(dSums[c], dExpected), qPrintable(QString("axis %1, column %2: %3 for %4")
                                                               .arg(nAxis)
                                                               .arg(nColumns[c])
                                                               .arg(dSums[c])
                                                               .arg(dExpected)));
        }
    }

    // The item on the property page, with the case's centre and static
    // pressure typed into its filter's rows.
    bool TypeCase(CAnalyzeItem* pItem, const SPlateCase& s) const
    {
        PropertyDock()->SlotAnalyzeItemActivated(pItem->GetId());
        return TypeIntoFilterRow(PropertyDock(), "PivotPoint", s.PivotText()) &&
               TypeIntoFilterRow(PropertyDock(), "StaticPressure", QString::number(s.m_dStatic));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szGenerator, &sError), qPrintable(sError));
        m_pAnswers = std::make_unique<CPlot3DDialogAnswers>(
            QStringList{m_qDir.filePath("plate.xyz"), m_qDir.filePath("plate.q")});
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QAction* pAction = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pAction);
        pAction->trigger();
        m_pSimulation = CPlot3DModule::FindPlot3DSimulation(m_pWindow->GetActiveSimulationId());
        QVERIFY2(m_pSimulation, qPrintable(m_qPrompt.m_qMessages.join("\n")));
        m_nSimulationId = m_pSimulation->GetId();
        m_nViewId = m_pWindow->GetActiveViewerId();
        QCOMPARE(m_pSimulation->GetAngleOfAttack(), 30.0);

        // The pressure: the energy column (variable 4 of the Q file).
        const QVector<CItem*> qBlocks = m_pSimulation->GetBlockItems();
        QCOMPARE(qBlocks.size(), 1);
        auto* pPressure = new IVariable(m_nSimulationId, true);
        pPressure->SetName("P");
        pPressure->SetLocation(1);
        m_nPressureId = pPressure->GetId();
        CSolutionManager::Instance()->AddStructuredSolution(m_nSimulationId, qBlocks[0]->GetId(), m_nPressureId,
                                                            m_qDir.filePath("plate.q"), 0, 4, 0.0,
                                                            qBlocks[0]->GetDimensions(), IVector3D(1, 1, 1), false);

        // Create > Surface on the selected block: its default face, K = 1.
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        ISelectable* pBlock = qBlocks[0]->GetMainSelectable(m_nViewId);
        QVERIFY(pBlock);
        pSelectables->SetSelection(m_nViewId, m_nSimulationId, {pBlock});
        QAction* pSurfaceAction = Plot3DWindow::Plot3DModuleAction("Surface");
        QVERIFY(pSurfaceAction);
        pSurfaceAction->trigger();
        const QList<ISelectable*> qMade = pSelectables->GetSelectedSelectables(m_nViewId, m_nSimulationId, 1);
        QCOMPARE(qMade.size(), 1);
        m_nSurfaceId = qMade.first()->GetId();
        QCOMPARE(qMade.first()->GetBoundsMin(), DVector3D(0, 0, 0));
        QCOMPARE(qMade.first()->GetBoundsMax(), DVector3D(2, 1, 0));
    }

    void cleanupTestCase()
    {
        // The items go, and with their deferred deletion their filters.
        TestAnalysis::ClearRegistries();
        m_pAnswers.reset();
        if (m_pWindow)
            m_pWindow->close();
        m_pWindow.reset();
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
    }

    // The force table's pressure force of the K face: 6 normal to it, none
    // along it; a static pressure of 1 takes its area, 2, away.
    void forceTableGivesTheClosedForm()
    {
        CAnalyzeItem* pTable = CreateThroughMenu(*m_pWindow, 2);
        QVERIFY(pTable);
        // The surface dragged from the item panel onto the table.
        SItemPanelDrag sDrag;
        sDrag.m_nViewId = m_nViewId;
        sDrag.m_nSimulationId = m_nSimulationId;
        const ISelectable* pSurface = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSurfaceId);
        sDrag.m_qItemIds = {pSurface->GetItemId()};
        sDrag.m_qMasks = {pSurface->GetMask()};
        sDrag.m_qSelectableIds = {m_nSurfaceId};
        std::unique_ptr<QMimeData> pDrop(NewItemDragData(sDrag));
        QVERIFY(pTable->CanDropMimeData(pDrop.get()));
        pTable->DropMimeData(pDrop.get());
        auto* pFilter = SourceFilter<CForceIntegrationDataFilter>(pTable, 0);
        QVERIFY(pFilter);
        QCOMPARE(pFilter->GetCoordinateVariable(0), m_nPressureId);
        QCOMPARE(pFilter->GetSampleCount(), qint64(1));
        // Drag, side and lift pressure forces: columns 7, 8 and 9.
        const double dLift = pFilter->GetValue(0, 9);
        QVERIFY2(Near(std::fabs(dLift), 6.0), qPrintable(QString::number(dLift)));
        QVERIFY(std::fabs(pFilter->GetValue(0, 7)) < 1e-9 && std::fabs(pFilter->GetValue(0, 8)) < 1e-9);
        pFilter->SetPropertyString("StaticPressure", "1");
        QVERIFY2(Near(std::fabs(pFilter->GetValue(0, 9)), 4.0), qPrintable(QString::number(pFilter->GetValue(0, 9))));
    }

    // The force table's totals and pressure parts (no viscous term: the
    // case is at rest) about the typed centre, with the typed static
    // pressure.
    void forceTableMomentsFollowStaticPressure_data() { PlateCases(); }
    void forceTableMomentsFollowStaticPressure()
    {
        const SPlateCase s = FetchPlateCase();
        CAnalyzeItem* pTable = CreateThroughMenu(*m_pWindow, 2);
        QVERIFY(pTable);
        QVERIFY(DropRow(pTable, m_nSurfaceId));
        auto* pFilter = SourceFilter<CForceIntegrationDataFilter>(pTable, 0);
        QVERIFY(pFilter);
        QVERIFY(TypeCase(pTable, s));
        QCOMPARE(pFilter->GetPropertyString("StaticPressure", QString()), QString::number(s.m_dStatic));
        const DVector3D dForce = s.Force();
        const DVector3D dMoment = s.Moment();
        for (int a = 0; a < 3; ++a) {
            // Drag, side, lift; roll, pitch, yaw: total, then pressure.
            for (qint64 nColumn : {3 + a, 7 + a})
                QVERIFY2(Near(pFilter->GetValue(0, nColumn), dForce[a]),
                         qPrintable(QString("column %1: %2 for %3").arg(nColumn).arg(pFilter->GetValue(0, nColumn)).arg(dForce[a])));
            for (qint64 nColumn : {23 + a, 27 + a})
                QVERIFY2(Near(pFilter->GetValue(0, nColumn), dMoment[a]),
                         qPrintable(QString("column %1: %2 for %3").arg(nColumn).arg(pFilter->GetValue(0, nColumn)).arg(dMoment[a])));
        }
        CAnalyzeItemManager::Instance()->DeleteItem(pTable->GetId());
    }

    // The distribution's segments add up to the same closed forms, along
    // each axis typed as its project direction.
    void distributionSumsFollowStaticPressure_data() { PlateCases(); }
    void distributionSumsFollowStaticPressure()
    {
        const SPlateCase s = FetchPlateCase();
        CAnalyzeItem* pChart = nullptr;
        CForceDistributionDataFilter* pFilter = ChartTheSurface(s, &pChart);
        QVERIFY(pFilter);
        QVERIFY(pFilter->GetSampleCount() >= 2);
        const QStringList qAxes{"1, 0, 0", "0, 1, 0", "0, 0, 1"};
        for (int a = 0; a < 3; ++a) {
            QVERIFY(TypeIntoFilterRow(PropertyDock(), "ProjectDirection", qAxes[a]));
            ExpectSegmentSums(pFilter, s, a);
            if (QTest::currentTestFailed())
                return;
        }
        CAnalyzeItemManager::Instance()->DeleteItem(pChart->GetId());
    }

    // The distribution of the surface keeps its segments, and their sums
    // the closed form, while the surface is hidden (also when it is cut
    // anew then), once it shows again, and through display-only restarts
    // that hide and show it.
    void distributionKeepsItsNumbersWhileTheSurfaceHides()
    {
        const SPlateCase s;
        CAnalyzeItem* pChart = nullptr;
        CForceDistributionDataFilter* pFilter = ChartTheSurface(s, &pChart);
        QVERIFY(pFilter);
        QVERIFY(TypeIntoFilterRow(PropertyDock(), "ProjectDirection", "0, 0, 1"));
        ExpectSegmentSums(pFilter, s, 2);
        if (QTest::currentTestFailed())
            return;
        const QVector<double> qSegments = Segments(pFilter);
        QCOMPARE(qSegments.size(), 5 * 4);

        ISelectable* pSurface = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSurfaceId);
        QVERIFY(pSurface);
        const auto fnShow = [&](bool bShow) {
            CSelectableManager::Instance()->SetSelection(m_nViewId, m_nSimulationId, {pSurface});
            return WindowPixels::Command(*m_pWindow, bShow ? "Display > Show" : "Display > Hide") &&
                   pSurface->IsVisible(false) == bShow;
        };
        // Hidden, and cut into four segments and back into five meanwhile.
        QVERIFY(fnShow(false));
        QCOMPARE(Segments(pFilter), qSegments);
        QVERIFY(SetSegmentCount(4));
        QCOMPARE(pFilter->GetSampleCount(), qint64(4));
        ExpectSegmentSums(pFilter, s, 2);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(SetSegmentCount(5));
        QCOMPARE(Segments(pFilter), qSegments);
        QVERIFY(fnShow(true));
        QCOMPARE(Segments(pFilter), qSegments);

        // Restart files of the display, one with the surface shown, one with
        // it hidden, read back in turns.
        const QString sShown = m_qDir.filePath("shown.srst");
        const QString sHidden = m_qDir.filePath("hidden.srst");
        m_qPrompt.m_qFiles = QStringList{sShown};
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Simulation"));
        QVERIFY(fnShow(false));
        m_qPrompt.m_qFiles = QStringList{sHidden};
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Simulation"));
        QVERIFY(QFile::exists(sShown) && QFile::exists(sHidden));
        for (const QString& sFile : {sShown, sHidden, sShown}) {
            m_qPrompt.m_qFiles = QStringList{sFile};
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Import > Restart > Simulation (Display only)"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            pSurface = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSurfaceId);
            QVERIFY2(pSurface, qPrintable(sFile));
            QCOMPARE(pSurface->IsVisible(false), sFile == sShown);
            QCOMPARE(SourceFilter<CForceDistributionDataFilter>(pChart, 0), pFilter);
            QCOMPARE(Segments(pFilter), qSegments);
            if (sFile == sHidden) {
                QVERIFY(SetSegmentCount(4));
                QVERIFY(SetSegmentCount(5));
                QCOMPARE(Segments(pFilter), qSegments);
            }
        }
        ExpectSegmentSums(pFilter, s, 2);
        if (QTest::currentTestFailed())
            return;
        CAnalyzeItemManager::Instance()->DeleteItem(pChart->GetId());
    }

    // A coordinate surface made by the module's Create menu across the
    // block and moved by its dock to x = 0.9, where the pressure is 2.8 over
    // 1 x 0.5 with the centre (0.9, 0.5, 0.25) and the normal +x:
    // F = -(2.8 - p_s) 0.5 x and M = (centre - c) x F, from the plane cut's
    // own integration.
    void coordinateSurfaceMomentsFollowStaticPressure_data() { PlateCases(); }
    void coordinateSurfaceMomentsFollowStaticPressure()
    {
        const SPlateCase s = FetchPlateCase();
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        const QVector<CItem*> qBlocks = m_pSimulation->GetBlockItems();
        pSelectables->SetSelection(m_nViewId, m_nSimulationId, {qBlocks[0]->GetMainSelectable(m_nViewId)});
        const QList<ISelectable*> qBefore = pSelectables->GetSelectables(m_nViewId, m_nSimulationId);
        QAction* pCutAction = Plot3DWindow::Plot3DModuleAction("Coordinate Surface");
        QVERIFY(pCutAction);
        pCutAction->trigger();
        CCoordinateSurfaceSelectable* pCut = nullptr;
        for (ISelectable* p : pSelectables->GetSelectables(m_nViewId, m_nSimulationId))
            if (!qBefore.contains(p))
                pCut = pCut ? pCut : dynamic_cast<CCoordinateSurfaceSelectable*>(p);
        QVERIFY(pCut);
        // Its dock moves it off the grid's node plane x = 1, to x = 0.9.
        QLineEdit* pValue = nullptr;
        for (CDockWidget* pDock : m_pWindow->GetDockWidgets())
            if (pDock->inherits("CCoordinateSurfaceDataDock"))
                pValue = pDock->findChild<QLineEdit*>("m_pPlaneCurE");
        QVERIFY(pValue);
        pValue->setText("0.9");
        emit pValue->editingFinished();
        QCOMPARE(pCut->GetPlaneIntersector()->GetValue(), 0.9);

        CAnalyzeItem* pTable = CreateThroughMenu(*m_pWindow, 2);
        QVERIFY(pTable);
        QVERIFY(DropRow(pTable, pCut->GetId()));
        auto* pFilter = SourceFilter<CForceIntegrationDataFilter>(pTable, 0);
        QVERIFY(pFilter);
        QVERIFY(TypeCase(pTable, s));
        QVERIFY2(Near(pFilter->GetValue(0, -12), 0.5), qPrintable(QString::number(pFilter->GetValue(0, -12))));
        const DVector3D dForce(-(2.8 - s.m_dStatic) * 0.5, 0.0, 0.0);
        const DVector3D dMoment = (DVector3D(0.9, 0.5, 0.25) - s.m_dPivot).Cross(dForce);
        for (int a = 0; a < 3; ++a) {
            QVERIFY2(Near(pFilter->GetValue(0, 7 + a), dForce[a]),
                     qPrintable(QString("force %1: %2 for %3").arg(a).arg(pFilter->GetValue(0, 7 + a)).arg(dForce[a])));
            QVERIFY2(Near(pFilter->GetValue(0, 27 + a), dMoment[a]),
                     qPrintable(QString("moment %1: %2 for %3").arg(a).arg(pFilter->GetValue(0, 27 + a)).arg(dMoment[a])));
        }
        CAnalyzeItemManager::Instance()->DeleteItem(pTable->GetId());
    }

    // Add Data on a Custom Table and a drop on a Force Distribution chart
    // make force-distribution filters that the module binds alike.
    void addDataAndCreateMenuBindAlike()
    {
        CScriptedAnalysisDialogs qDialogs;
        CAnalyzeItem* pTable = CreateThroughMenu(*m_pWindow, 0);
        QVERIFY(pTable);
        CAnalyzeItemPropertyDock* pDock = m_pWindow->GetAnalysisWindow()->GetPropertyDock();
        pDock->SlotAnalyzeItemActivated(pTable->GetId());
        // The menu of Add Data lists the table's kinds; the third is the
        // force distribution.
        m_qPrompt.m_qMenuChoices << 2;
        qDialogs.m_qColumnAnswers << QVector<qint64>{-5, 3};
        auto* pAdd = pDock->findChild<QPushButton*>("m_pAddDataB");
        QVERIFY(pAdd);
        pAdd->click();
        auto* pAdded = SourceFilter<CForceDistributionDataFilter>(pTable, 0);
        QVERIFY2(pAdded, qPrintable(m_qPrompt.m_qMessages.join("\n")));

        CAnalyzeItem* pChart = CreateThroughMenu(*m_pWindow, 5);
        QVERIFY(pChart);
        qDialogs.m_qColumnAnswers << QVector<qint64>{-5, 3};
        pChart->AddDataFromSelectables({m_nSurfaceId}, 4);
        auto* pDropped = SourceFilter<CForceDistributionDataFilter>(pChart, 0);
        QVERIFY(pDropped);

        const DVector3D dLift(-0.5, 0.0, std::sqrt(3.0) / 2.0);
        for (CForceDistributionDataFilter* p : {pAdded, pDropped}) {
            QCOMPARE(p->GetCoordinateVariables(), CIntegrationDataFilter::FindForceVariables(m_nSimulationId));
            QCOMPARE(p->GetCoordinateVariable(0), m_nPressureId);
            QVERIFY(NearVector(p->GetProjectDirection(), dLift));
        }
    }
};

int main(int argc, char** argv)
{
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    return RunStartupGlTest<TestPlot3DForces>(argc, argv);
}

#include "tst_plot3dforces.moc"
