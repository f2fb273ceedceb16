// Items made from a PLOT3D grid follow the grid when the solver rewrites it
// in place and the user presses Refresh Simulation, in the real main window
// over files that gfortran writes at run time: an ISO surface drawn and
// picked at the new grid's points and coloured by the new grid's values,
// and an extreme point found at the new grid's extreme (each judged against
// values read here from the files). Exits 77 without a GL context.
#include "core/item.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "solution/variablemanager.h"
#include "support/glstartup.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// A plate of 11 x 6 x 2 nodes, x = i - 1 (0 .. 10), y = j - 1 (0 .. 5),
// z = k - 1; the same dimensions moved and shrunk, x 5 .. 10, y 2 .. 4.5;
// a Q file of the plate.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 11, nj = 6, nk = 2
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = dble(i - 1)
        y(i, j, k) = dble(j - 1)
        z(i, j, k) = dble(k - 1)
        q(i, j, k, 1) = 1.0d0
        q(i, j, k, 2) = 0.1d0 * i
        q(i, j, k, 3) = 0.0d0
        q(i, j, k, 4) = 0.0d0
        q(i, j, k, 5) = 3.0d0
      end do
    end do
  end do
  call writexyz('plate.xyz', x, y, z)
  call writexyz('shrunk.xyz', 5.0d0 + 0.5d0 * x, 2.0d0 + 0.5d0 * y, z)
  call writeq('plate.q', q)
)";

constexpr int NI = 11, NJ = 6, NK = 2, N = NI * NJ * NK;

// The nodes of the one block of a grid file, I fastest.
QVector<DVector3D> ReadNodes(const QString& sPath)
{
    return Plot3DRecords::ReadGridNodes(sPath, N);
}

} // namespace

class TestPlot3DGridReread : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    CPlot3DSimulation* Active() const { return Plot3DWindow::Active(*m_pWindow); }

    QImage Frame() const { return WindowPixels::RenderBox(*m_pWindow, DVector3D(-1, -1, -1), DVector3D(11, 6, 2)); }

    void Refresh(CScriptedPrompt& qPrompt)
    {
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), Active()->GetId());
        QVERIFY(pPanel);
        pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB")->click();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
    }

    // Whether the frame shows the ISO surface z = 0.5 over the nodes'
    // interior (the cells' middles), coloured by y on the range of the
    // nodes' y; and nothing at the given points.
    bool ShowsIsoOver(const QImage& qFrame, const QVector<DVector3D>& qNodes, const QVector<DVector3D>& qEmpty)
    {
        double dLow = 1e300, dHigh = -1e300;
        for (const DVector3D& d : qNodes) {
            dLow = std::min(dLow, d.y);
            dHigh = std::max(dHigh, d.y);
        }
        bool bAll = true;
        for (int j = 1; j < NJ - 1; ++j)
            for (int i = 1; i < NI - 1; i += 2) {
                const DVector3D a = qNodes[i + NI * j], b = qNodes[i + 1 + NI * (j + 1)];
                const DVector3D d((a.x + b.x) / 2, (a.y + b.y) / 2, 0.5);
                const QPoint qPixel = WindowPixels::Project(*m_pWindow, d);
                const QColor qExpected = WindowPixels::ColormapColor(d.y, dLow, dHigh);
                // The colour of a value within a pixel of the point's y (a
                // steep part of the table changes much from pixel to pixel).
                const double dPixel =
                    1.0 / std::max(1, std::abs(WindowPixels::Project(*m_pWindow, d + DVector3D(0, 1, 0)).y() - qPixel.y()));
                bool bNear = false;
                for (int n = -8; n <= 8 && !bNear; ++n)
                    bNear = WindowPixels::Near(qFrame.pixel(qPixel),
                                               WindowPixels::ColormapColor(d.y + n * dPixel / 8, dLow, dHigh), 6);
                if (!bNear) {
                    qWarning("(%g, %g, 0.5) at pixel (%d, %d): %s, expected %s", d.x, d.y, qPixel.x(), qPixel.y(),
                             qPrintable(WindowPixels::Text(qFrame.pixel(qPixel))),
                             qPrintable(WindowPixels::Text(qExpected.rgb())));
                    bAll = false;
                }
            }
        for (const DVector3D& d : qEmpty) {
            const QPoint qPixel = WindowPixels::Project(*m_pWindow, d);
            if (!Plot3DWindow::IsBackground(qFrame.pixel(qPixel))) {
                qWarning("(%g, %g, %g) at pixel (%d, %d): %s, expected the background", d.x, d.y, d.z, qPixel.x(),
                         qPixel.y(), qPrintable(WindowPixels::Text(qFrame.pixel(qPixel))));
                bAll = false;
            }
        }
        return bAll;
    }

    // The point an Alt+click at the world point reports; (1e300, ...) when
    // none is reported.
    DVector3D PickedAt(const DVector3D& d)
    {
        const QString sLine = WindowPixels::AltClickAt(*m_pWindow, WindowPixels::Project(*m_pWindow, d));
        const QRegularExpressionMatch m =
            QRegularExpression("XYZ: \\(([^,]+), ([^,]+), ([^)]+)\\)").match(sLine);
        if (!m.hasMatch()) {
            qWarning("the click reported \"%s\"", qPrintable(sLine));
            return DVector3D(1e300, 1e300, 1e300);
        }
        return DVector3D(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble());
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, s_szGenerator);
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        WindowPixels::DiscardSimulations();
        m_pWindow.reset();
    }

    // ISO Z = 0.5 coloured by Y and an extreme point of X over the block;
    // the grid rewritten with the same dimensions, Refresh: the surface is
    // drawn over the new grid only, coloured by its Y, a click on it picks
    // a point of the new grid, and the extreme point's minimum is the new
    // grid's smallest x.
    void derivedItemsFollowTheRewrittenGrid()
    {
        QVERIFY(QFile::copy(Path("plate.xyz"), Path("live.xyz")));
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("live.xyz"), Path("plate.q")});
        QVERIFY2(pSimulation && qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        // The block drawn as its outline, so that the surface inside shows.
        WindowPixels::Select(*m_pWindow, {Plot3DWindow::Block(*m_pWindow, pSimulation)});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Outline"));
        WindowPixels::Select(*m_pWindow, {});

        QWidget* pDock = WindowPixels::NewIsoSurface(*m_pWindow, qPrompt, "Z");
        QVERIFY(pDock);
        auto* pValue = pDock->findChild<QLineEdit*>("m_pValueCurE");
        pValue->setText("0.5");
        QMetaObject::invokeMethod(pValue, "editingFinished");
        qPrompt.m_qDialogRunners << WindowPixels::PickVariable("Y");
        pDock->findChild<QPushButton*>("m_pColorVariableB")->click();
        const QList<ISelectable*> qIsos = CSelectableManager::Instance()->GetSelectablesByMask(View(), pSimulation->GetId(), 4);
        QCOMPARE(qIsos.size(), 1);
        auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(qIsos.first());
        QVERIFY(pIso);
        QCOMPARE(pIso->GetIsoValue(), 0.5);

        WindowPixels::Select(*m_pWindow, {Plot3DWindow::Block(*m_pWindow, pSimulation)});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Create > Extreme Point"));
        const QList<ISelectable*> qPoints =
            CSelectableManager::Instance()->GetSelectablesByMask(View(), pSimulation->GetId(), 32);
        QCOMPARE(qPoints.size(), 1);
        auto* pPoint = dynamic_cast<CExtremePointSelectable*>(qPoints.first());
        QVERIFY(pPoint);
        pPoint->SetVariable(CVariableManager::Instance()->FindVariableId(pSimulation->GetId(), "X", 1));
        WindowPixels::Select(*m_pWindow, {});
        const auto fnMinimum = [&] {
            const int n = pPoint->FindExtremeIndex(0);
            return n < 0 ? DVector3D(1e300, 1e300, 1e300) : pPoint->GetResults()[n].minPoint;
        };

        const QVector<DVector3D> qPlate = ReadNodes(Path("plate.xyz"));
        const QVector<DVector3D> qShrunk = ReadNodes(Path("shrunk.xyz"));
        QCOMPARE(qPlate.size(), N);
        QCOMPARE(qShrunk.size(), N);
        QVERIFY(ShowsIsoOver(Frame(), qPlate, {}));
        QCOMPARE(fnMinimum().x, qPlate.first().x);

        QVERIFY(QFile::remove(Path("live.xyz")) && QFile::copy(Path("shrunk.xyz"), Path("live.xyz")));
        qPrompt.m_qMessages.clear();
        Refresh(qPrompt);
        if (QTest::currentTestFailed())
            return;
        const QImage qAfter = Frame();
        QCOMPARE(qMakePair(pIso->GetColormap().m_dMin, pIso->GetColormap().m_dMax), qMakePair(2.0, 4.5));
        QVERIFY(ShowsIsoOver(qAfter, qShrunk, {DVector3D(2, 1, 0.5), DVector3D(3.5, 4.5, 0.5)}));
        const DVector3D dPicked = PickedAt(DVector3D(7.25, 3.25, 0.5));
        QVERIFY2(dPicked.x >= 5 && dPicked.x <= 10 && dPicked.y >= 2 && dPicked.y <= 4.5 && dPicked.z == 0.5,
                 qPrintable(QString("picked (%1, %2, %3)").arg(dPicked.x).arg(dPicked.y).arg(dPicked.z)));
        QCOMPARE(fnMinimum().x, qShrunk.first().x);
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestPlot3DGridReread>(argc, argv, true);
}

#include "tst_plot3dgridreread.moc"
