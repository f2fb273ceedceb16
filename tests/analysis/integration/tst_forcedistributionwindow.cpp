// Force distributions through the main window on a PLOT3D plate written by
// gfortran: 5 x 3 x 2 nodes over x in [0, 2], y in [0, 1], z in [0, 0.5], at
// rest, with an energy column that makes the program's own pressure P[Q]
// equal to 1 + 2x. The surface is the block's K = 1 face (Create >
// Surface); its cells are 0.5 x 0.5 and its normal points into the block
// (+z).
//
// Along Y with 3, 4 or 5 segments (none of them on the cell rows at
// y = 0.5 alone), the segment s of n covers y in [1 - (s + 1)/n, 1 - s/n]
// (slab 0 at the end point): with h = 1/n, its mid y_m, a moment centre c
// and a static pressure p_s,
//   area 2h, centroid (1, y_m, 0), F_z = -(6 - 2 p_s) h,
//   M_x = (y_m - c_y) F_z,  M_y = h (7.25 - 2 p_s - c_x (6 - 2 p_s)),
// and each segment is one plotted point at (y_m, F_z). The segments add up
// to the force table of the same surface.
//
// Ticking "Normalize By Area" on the property page divides forces by the
// segment's area (-3 + p_s) in the chart, its export and a distribution
// table; unticking gives the raw values back.
//
// A distribution brought back by Import > Restart > Complete has its values.
// Exits 77 without gfortran or a GL context.
#include "analysis/analysiswindow.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitempropertydock.h"
#include "analysis/datafiltermanager.h"
#include "analysis/integration/forcedistributiondatafilter.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "analysis/scatter2dchart.h"
#include "analysis/scatter2dwidget.h"
#include "analysis/tables/tableitemwidget.h"
#include "core/item.h"
#include "docks/customdatawidget.h"
#include "mainwindow/itempaneldrag.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tablewidget.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testenv.h"
#include "support/windowpixels.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const char* const s_szPlate = R"(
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
  q(:, :, :, 5) = 2.5d0 * (1.0d0 + 2.0d0 * x)
  open(11, file='plate.q', form='unformatted', access='sequential')
  write(11) 1
  write(11) ni, nj, nk
  write(11) 0.5d0, 0.0d0, 1.0d6, 0.0d0
  write(11) q
  close(11)
  ! A series of two steps, the pressure doubled in the second.
  open(12, file='plate.1.q', form='unformatted', access='sequential')
  write(12) 1
  write(12) ni, nj, nk
  write(12) 0.5d0, 0.0d0, 1.0d6, 1.0d0
  write(12) q
  close(12)
  q(:, :, :, 5) = 2.0d0 * q(:, :, :, 5)
  open(13, file='plate.2.q', form='unformatted', access='sequential')
  write(13) 1
  write(13) ni, nj, nk
  write(13) 0.5d0, 0.0d0, 1.0d6, 2.0d0
  write(13) q
  close(13)
end program
)";

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * qMax(1.0, std::fabs(b));
}

QString Mismatch(const QString& sWhat, double dGot, double dExpected)
{
    return QString("%1: %2 for %3").arg(sWhat).arg(dGot, 0, 'g', 17).arg(dExpected, 0, 'g', 17);
}

// The closed form of one segment (see above).
struct SStrip
{
    double m_dLow = 0.0;
    double m_dHigh = 0.0;
    double Mid() const { return 0.5 * (m_dLow + m_dHigh); }
    double Width() const { return m_dHigh - m_dLow; }
    double Area() const { return 2.0 * Width(); }
    double ForceZ(double ps) const { return -(6.0 - 2.0 * ps) * Width(); }
    DVector3D Moment(const DVector3D& c, double ps) const
    {
        return DVector3D((Mid() - c.y) * ForceZ(ps), Width() * (7.25 - 2.0 * ps - c.x * (6.0 - 2.0 * ps)), 0.0);
    }
};

SStrip StripOf(int s, int n)
{
    return SStrip{1.0 - double(s + 1) / n, 1.0 - double(s) / n};
}

QVector<QPointF> PointsOf(const QtCharts::QScatterSeries* p)
{
    return p ? p->pointsVector() : QVector<QPointF>();
}

} // namespace

class TestForceDistributionWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CScriptedPrompt m_qPrompt;
    std::unique_ptr<CPlot3DDialogAnswers> m_pAnswers;
    std::unique_ptr<CMainWindow> m_pWindow;
    qint64 m_nSimulationId = -1;
    qint64 m_nViewId = -1;
    qint64 m_nSurfaceId = -1;

    CAnalyzeItemPropertyDock* Dock() const { return m_pWindow->GetAnalysisWindow()->GetPropertyDock(); }

    // Triggers the analysis window's Create entry of the kind; the new item.
    CAnalyzeItem* Create(int nKind) const
    {
        CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
        const QVector<CAnalyzeItem*> qBefore = pItems->GetItems();
        m_pWindow->GetAnalysisWindow()->GetCreateActions().value(nKind)->trigger();
        for (CAnalyzeItem* p : pItems->GetItems())
            if (!qBefore.contains(p) && p->GetType() == nKind)
                return p;
        return nullptr;
    }

    // The surface's row dragged from the item panel onto the item.
    bool Drop(CAnalyzeItem* pItem) const
    {
        SItemPanelDrag sDrag;
        sDrag.m_nViewId = m_nViewId;
        sDrag.m_nSimulationId = m_nSimulationId;
        const ISelectable* p = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSurfaceId);
        if (!p)
            return false;
        sDrag.m_qItemIds = {p->GetItemId()};
        sDrag.m_qMasks = {p->GetMask()};
        sDrag.m_qSelectableIds = {m_nSurfaceId};
        std::unique_ptr<QMimeData> pDrop(NewItemDragData(sDrag));
        if (!pItem->CanDropMimeData(pDrop.get()))
            return false;
        pItem->DropMimeData(pDrop.get());
        return true;
    }

    template <typename T> static T* FilterOf(CAnalyzeItem* pItem)
    {
        const CDataSource* pSource = pItem ? pItem->GetDataSource(0) : nullptr;
        return pSource ? qobject_cast<T*>(CDataFilterManager::Instance()->GetFilter(pSource->m_nFilterId)) : nullptr;
    }

    template <typename T> T* Editor(const QString& sRow) const
    {
        CCustomDataWidget* pEditor = Dock()->FindPropertyEditor(1, sRow);
        return pEditor ? pEditor->findChild<T*>() : nullptr;
    }

    // What the user types into a filter row of the property page.
    bool Type(const QString& sRow, const QString& sText) const
    {
        auto* pEdit = Editor<QLineEdit>(sRow);
        if (!pEdit)
            return false;
        pEdit->setText(sText);
        emit pEdit->editingFinished();
        return true;
    }

    bool Tick(const QString& sRow, bool bOn) const
    {
        auto* pBox = Editor<QCheckBox>(sRow);
        if (!pBox)
            return false;
        if (pBox->isChecked() != bOn)
            pBox->click();
        return pBox->isChecked() == bOn;
    }

    // A distribution along Y in n segments about c with p_s, typed into the
    // page of the item.
    bool SetUp(CAnalyzeItem* pItem, int n, const DVector3D& c, double ps) const
    {
        Dock()->SlotAnalyzeItemActivated(pItem->GetId());
        auto* pDirection = Editor<QComboBox>("DistributionDirection");
        auto* pCount = Editor<QSpinBox>("SegmentCount");
        if (!pDirection || !pCount)
            return false;
        pDirection->setCurrentIndex(0);
        pDirection->setCurrentIndex(1);
        pCount->setValue(n);
        emit pCount->editingFinished();
        return Type("PivotPoint", QString("%1, %2, %3").arg(c.x).arg(c.y).arg(c.z)) &&
               Type("StaticPressure", QString::number(ps)) && Type("ProjectDirection", "0, 0, 1");
    }

    // A Force Distribution chart of the surface plotting centroid y against
    // the total force.
    CAnalyzeItem* Chart() const
    {
        CScriptedAnalysisDialogs qDialogs;
        qDialogs.m_qColumnAnswers << QVector<qint64>{-6, 3};
        CAnalyzeItem* pChart = Create(5);
        return pChart && Drop(pChart) ? pChart : nullptr;
    }

    // The window's PLOT3D action on the grid and the first file of the
    // series, read as transient data; Create > Surface on its block. The
    // cases open before are closed first.
    bool OpenSeries()
    {
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pAnswers.reset();
        m_pAnswers = std::make_unique<CPlot3DDialogAnswers>(
            QStringList{m_qDir.filePath("plate.xyz"), m_qDir.filePath("plate.1.q")}, true);
        Plot3DWindow::Plot3DAction(*m_pWindow)->trigger();
        return MakeSurface(true);
    }

    // Create > Surface on the active case's selected block: its K = 1 face.
    bool MakeSurface(bool bSeries)
    {
        CPlot3DSimulation* pSimulation = CPlot3DModule::FindPlot3DSimulation(m_pWindow->GetActiveSimulationId());
        if (!pSimulation || (bSeries ? pSimulation->GetTimeCount() != 2 : pSimulation->GetTimeCount() > 1))
            return false;
        m_nSimulationId = pSimulation->GetId();
        m_nViewId = m_pWindow->GetActiveViewerId();
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        const QVector<CItem*> qBlocks = pSimulation->GetBlockItems();
        if (qBlocks.size() != 1)
            return false;
        pSelectables->SetSelection(m_nViewId, m_nSimulationId, {qBlocks[0]->GetMainSelectable(m_nViewId)});
        QAction* pSurface = Plot3DWindow::Plot3DModuleAction("Surface");
        if (!pSurface)
            return false;
        pSurface->trigger();
        const QList<ISelectable*> qMade = pSelectables->GetSelectedSelectables(m_nViewId, m_nSimulationId, 1);
        if (qMade.size() != 1)
            return false;
        m_nSurfaceId = qMade.first()->GetId();
        return qMade.first()->GetMask() == 1;
    }

    static CScatter2DChart* ChartOf(CAnalyzeItem* pItem)
    {
        auto* pWidget = qobject_cast<CScatter2DWidget*>(pItem->GetWidget(0));
        if (!pWidget)
            return nullptr;
        pItem->EnsureWidgetLoaded(0);
        return pWidget->GetChart();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szPlate, &sError), qPrintable(sError));
        m_pAnswers = std::make_unique<CPlot3DDialogAnswers>(
            QStringList{m_qDir.filePath("plate.xyz"), m_qDir.filePath("plate.q")});
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QAction* pOpen = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pOpen);
        pOpen->trigger();
        QVERIFY2(MakeSurface(false), qPrintable(m_qPrompt.m_qMessages.join("\n")));
    }

    void cleanupTestCase()
    {
        TestAnalysis::ClearRegistries();
        m_pAnswers.reset();
        if (m_pWindow)
            m_pWindow->close();
        m_pWindow.reset();
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
    }

    // Each segment at its strip's centroid with its strip's force and
    // moments, one plotted point each, adding up to the force table.
    void segmentsAlongY_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("ps");
        for (int n : {3, 4, 5})
            for (double ps : {0.0, 1.0})
                QTest::newRow(qPrintable(QString("%1 segments, static pressure %2").arg(n).arg(ps))) << n << ps;
    }
    void segmentsAlongY()
    {
        QFETCH(int, n);
        QFETCH(double, ps);
        const DVector3D c(0.5, 2.0, -1.0);
        CAnalyzeItem* pChart = Chart();
        QVERIFY(pChart);
        auto* f = FilterOf<CForceDistributionDataFilter>(pChart);
        QVERIFY(f);
        QVERIFY(SetUp(pChart, n, c, ps));
        QCOMPARE(f->GetDirectionIndex(), 1);
        QCOMPARE(f->GetSampleCount(), qint64(n));

        // One plotted point per segment, at (y_m, F_z).
        CScatter2DChart* pPlot = ChartOf(pChart);
        QVERIFY(pPlot);
        const QVector<QPointF> qPoints = PointsOf(pPlot->GetPlottedSeries(0));
        QCOMPARE(qPoints.size(), n);
        for (int s = 0; s < n; ++s) {
            const SStrip t = StripOf(s, n);
            QVERIFY2(Near(qPoints[s].x(), t.Mid()), qPrintable(Mismatch("plotted y", qPoints[s].x(), t.Mid())));
            QVERIFY2(Near(qPoints[s].y(), t.ForceZ(ps)), qPrintable(Mismatch("plotted F", qPoints[s].y(), t.ForceZ(ps))));
            QVERIFY2(Near(f->GetValue(s, -12), t.Area()), qPrintable(Mismatch("area", f->GetValue(s, -12), t.Area())));
            const DVector3D dCentroid(f->GetValue(s, -5), f->GetValue(s, -6), f->GetValue(s, -7));
            QVERIFY2(Near(dCentroid.x, 1.0) && Near(dCentroid.y, t.Mid()) && Near(dCentroid.z, 0.0),
                     qPrintable(QString("centroid of %1: %2 %3 %4").arg(s).arg(dCentroid.x).arg(dCentroid.y).arg(dCentroid.z)));
            for (qint64 nColumn : {3, 7})
                QVERIFY2(Near(f->GetValue(s, nColumn), t.ForceZ(ps)),
                         qPrintable(Mismatch(QString("force %1").arg(nColumn), f->GetValue(s, nColumn), t.ForceZ(ps))));
        }

        // The moments, projected on each axis in turn; the sums against the
        // force table's integration of the whole surface.
        CAnalyzeItem* pTable = Create(2);
        QVERIFY(pTable && Drop(pTable));
        auto* pWhole = FilterOf<CForceIntegrationDataFilter>(pTable);
        QVERIFY(pWhole);
        Dock()->SlotAnalyzeItemActivated(pTable->GetId());
        QVERIFY(Type("PivotPoint", QString("%1, %2, %3").arg(c.x).arg(c.y).arg(c.z)));
        QVERIFY(Type("StaticPressure", QString::number(ps)));
        const QStringList qAxes{"1, 0, 0", "0, 1, 0", "0, 0, 1"};
        for (int a = 0; a < 3; ++a)
            QVERIFY(Type(QString("ProjectDirection%1").arg(a), qAxes[a]));
        Dock()->SlotAnalyzeItemActivated(pChart->GetId());
        for (int a = 0; a < 3; ++a) {
            QVERIFY(Type("ProjectDirection", qAxes[a]));
            double dForce = 0.0, dMoment = 0.0;
            for (int s = 0; s < n; ++s) {
                const DVector3D dExpected = StripOf(s, n).Moment(c, ps);
                for (qint64 nColumn : {23, 27})
                    QVERIFY2(Near(f->GetValue(s, nColumn), dExpected[a]),
                             qPrintable(Mismatch(QString("segment %1 moment %2 axis %3").arg(s).arg(nColumn).arg(a),
                                                 f->GetValue(s, nColumn), dExpected[a])));
                dForce += f->GetValue(s, 3);
                dMoment += f->GetValue(s, 23);
            }
            QVERIFY2(Near(dForce, pWhole->GetValue(0, 3 + a)), qPrintable(Mismatch("force sum", dForce, pWhole->GetValue(0, 3 + a))));
            QVERIFY2(Near(dMoment, pWhole->GetValue(0, 23 + a)),
                     qPrintable(Mismatch("moment sum", dMoment, pWhole->GetValue(0, 23 + a))));
        }
        CAnalyzeItemManager::Instance()->DeleteItem(pTable->GetId());
        CAnalyzeItemManager::Instance()->DeleteItem(pChart->GetId());
    }

    // The chart's fitted axis ends, as its property page shows them: ten
    // significant digits at most (-0.1000000000000001 reads -0.1), within
    // that of the axis.
    void fittedLimitsReadShort()
    {
        CAnalyzeItem* pChart = Chart();
        QVERIFY(pChart);
        // The chart open while the segments change, as a user watches it.
        CScatter2DChart* pPlot = ChartOf(pChart);
        QVERIFY(pPlot);
        QVERIFY(SetUp(pChart, 3, DVector3D(), 0.0));
        Dock()->SlotAnalyzeItemActivated(pChart->GetId());
        const QMap<QString, double> qEnds{{"XMin", pPlot->GetAxisX()->min()},
                                          {"XMax", pPlot->GetAxisX()->max()},
                                          {"YMin", pPlot->GetAxisY()->min()},
                                          {"YMax", pPlot->GetAxisY()->max()}};
        for (auto it = qEnds.cbegin(); it != qEnds.cend(); ++it) {
            CCustomDataWidget* pEditor = Dock()->FindPropertyEditor(0, it.key());
            auto* pEdit = pEditor ? pEditor->findChild<QLineEdit*>() : nullptr;
            QVERIFY2(pEdit, qPrintable(it.key()));
            const QString sText = pEdit->text();
            QString sDigits = sText.section('e', 0, 0);
            sDigits.remove(QRegularExpression("[-+.]"));
            sDigits.remove(QRegularExpression("^0+"));
            QVERIFY2(sDigits.size() <= 10, qPrintable(it.key() + ": " + sText));
            QVERIFY2(std::fabs(sText.toDouble() - it.value()) <= 1e-9 * qMax(1.0, std::fabs(it.value())),
                     qPrintable(Mismatch(it.key(), sText.toDouble(), it.value())));
        }
        CAnalyzeItemManager::Instance()->DeleteItem(pChart->GetId());
    }

    // "Normalize By Area" ticked on the page: the chart's points, its export
    // and a distribution table show forces per area; unticked, the raw ones
    // again.
    void normalizeByAreaThroughTheDock()
    {
        const int n = 4;
        const DVector3D c;
        CAnalyzeItem* pChart = Chart();
        QVERIFY(pChart);
        QVERIFY(SetUp(pChart, n, c, 0.0));
        CAnalyzeItem* pTable = Create(3);
        QVERIFY(pTable);
        QVERIFY(Drop(pTable));
        QVERIFY(FilterOf<CForceDistributionDataFilter>(pTable));
        QVERIFY(SetUp(pTable, n, c, 0.0));

        const auto fnExpect = [&](bool bNormalised) {
            QVector<double> qExpected;
            for (int s = 0; s < n; ++s) {
                const SStrip t = StripOf(s, n);
                qExpected << (bNormalised ? t.ForceZ(0.0) / t.Area() : t.ForceZ(0.0));
            }
            const QVector<QPointF> qPoints = PointsOf(ChartOf(pChart)->GetPlottedSeries(0));
            QCOMPARE(qPoints.size(), n);
            const QString sExport = pChart->ExportData();
            for (int s = 0; s < n; ++s) {
                QVERIFY2(Near(qPoints[s].y(), qExpected[s]), qPrintable(Mismatch("plotted", qPoints[s].y(), qExpected[s])));
                QVERIFY2(sExport.contains(QString::number(qExpected[s])), qPrintable(sExport));
            }
            auto* pWidget = qobject_cast<CTableItemWidget*>(pTable->GetWidget(0));
            QVERIFY(pWidget);
            pTable->EnsureWidgetLoaded(0);
            CTableWidget* pCells = pWidget->GetTable();
            QCOMPARE(pCells->rowCount(), n);
            int nIndex = -1, nForce = -1;
            for (int k = 0; k < pCells->columnCount(); ++k) {
                const QString sHeader = pCells->horizontalHeaderItem(k) ? pCells->horizontalHeaderItem(k)->text() : QString();
                nIndex = sHeader.startsWith("Segment Index") ? k : nIndex;
                nForce = sHeader.startsWith("Force [Total]") ? k : nForce;
            }
            QVERIFY(nIndex >= 0 && nForce >= 0);
            for (int r = 0; r < n; ++r) {
                const int s = int(pCells->item(r, nIndex)->data(Qt::UserRole).toDouble());
                const double d = pCells->item(r, nForce)->data(Qt::UserRole).toDouble();
                QVERIFY2(Near(d, qExpected[s]), qPrintable(Mismatch(QString("table row %1").arg(r), d, qExpected[s])));
            }
        };
        fnExpect(false);
        for (bool bOn : {true, false}) {
            for (CAnalyzeItem* p : {pChart, pTable}) {
                Dock()->SlotAnalyzeItemActivated(p->GetId());
                QVERIFY(Tick("NormalizeByArea", bOn));
                QCOMPARE(FilterOf<CForceDistributionDataFilter>(p)->GetPropertyBool("NormalizeByArea", !bOn), bOn);
            }
            fnExpect(bOn);
            if (QTest::currentTestFailed())
                return;
        }

        CAnalyzeItemManager::Instance()->DeleteItem(pTable->GetId());
        CAnalyzeItemManager::Instance()->DeleteItem(pChart->GetId());
    }

    // A distribution saved in a complete restart comes back from it with
    // its segments and values, without any segment setting touched: the
    // steady case (saved first), then a series of two steps never saved.
    void restoredByACompleteRestart_data()
    {
        QTest::addColumn<bool>("bTransient");
        QTest::newRow("steady") << false;
        QTest::newRow("transient") << true;
    }
    void restoredByACompleteRestart()
    {
        QFETCH(bool, bTransient);
        if (bTransient)
            QVERIFY(OpenSeries());
        const int n = 5;
        const DVector3D c(0.5, 2.0, -1.0);
        CAnalyzeItem* pChart = Chart();
        QVERIFY(pChart);
        QVERIFY(SetUp(pChart, n, c, 1.0));
        auto* f = FilterOf<CForceDistributionDataFilter>(pChart);
        QVERIFY(f);
        // A surface made just now has its extent once the view has drawn it.
        QTRY_COMPARE(f->GetSampleCount(), qint64(n));
        QVector<double> qBefore;
        for (int s = 0; s < n; ++s)
            for (qint64 nColumn : {-12, -6, 3, 23})
                qBefore << f->GetValue(s, nColumn);
        // The series' pressure at its first step is the steady one.
        for (int s = 0; s < n; ++s)
            QVERIFY(Near(f->GetValue(s, 3), StripOf(s, n).ForceZ(1.0)));

        const QString sCase = m_qDir.filePath("plate.orvik");
        const QString sRestart = m_qDir.filePath(bTransient ? "series.crst" : "plate.crst");
        if (!bTransient) {
            m_qPrompt.m_qFiles = QStringList{sCase};
            m_pWindow->SlotSaveSimulation();
            QVERIFY2(QFile::exists(sCase), qPrintable(m_qPrompt.m_qMessages.join("\n")));
        }
        m_qPrompt.m_qFiles = QStringList{sRestart};
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Complete"));
        QVERIFY2(QFile::exists(sRestart), qPrintable(m_qPrompt.m_qMessages.join("\n")));

        CListDialog::SetRunHook([](CListDialog&) { return int(QDialog::Rejected); });
        m_qPrompt.m_qFiles = QStringList{sRestart};
        const bool bImported =
            WindowPixels::Command(*m_pWindow, "File > Import > Restart > Complete (Data and Display)");
        CListDialog::SetRunHook({});
        QVERIFY2(bImported, qPrintable(m_qPrompt.m_qMessages.join("\n")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_nViewId = m_pWindow->GetActiveViewerId();

        CForceDistributionDataFilter* pRestored = nullptr;
        for (CAnalyzeItem* p : CAnalyzeItemManager::Instance()->GetItems())
            if (p->GetType() == 5)
                pRestored = FilterOf<CForceDistributionDataFilter>(p);
        QVERIFY(pRestored);
        // The restored filter calculates once its surfaces have their
        // extent, which the first paint of the view gives them.
        QTRY_COMPARE(pRestored->GetSampleCount(), qint64(n));
        QVector<double> qAfter;
        for (int s = 0; s < n; ++s)
            for (qint64 nColumn : {-12, -6, 3, 23})
                qAfter << pRestored->GetValue(s, nColumn);
        for (int i = 0; i < qBefore.size(); ++i)
            QVERIFY2(Near(qAfter[i], qBefore[i]), qPrintable(Mismatch(QString("value %1").arg(i), qAfter[i], qBefore[i])));
        TestAnalysis::ClearRegistries();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

int main(int argc, char** argv)
{
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    return RunStartupGlTest<TestForceDistributionWindow>(argc, argv);
}

#include "tst_forcedistributionwindow.moc"
