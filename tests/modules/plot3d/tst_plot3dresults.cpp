// What a PLOT3D read gives the user in the real main window, over a grid and
// Q files that gfortran writes at run time: the flow quantities computed
// from the Q file (compared with the closed forms of an ideal gas, the Q
// file read here independently), a block read again with another Q file or
// with none, a Q file whose energy is zero or negative, a coordinate surface
// made with an iso-surface or another coordinate surface selected (its cut
// compared with the grid and Q files), and a case that comes back as it was
// saved (the display file offered on reopening, a moved block, Refresh
// Simulation). Exits 77 without a GL context.
#include "analysis/planeintersector.h"
#include "core/item.h"
#include "core/preferences.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/translatedatadock.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "solution/expressionvariable.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// One block of 4 x 3 x 2 nodes, x = i - 1, y = j - 1, z = k - 1, double
// precision, framed records, native order (and the block moved by (1, 0.5,
// 0)); four Q files of it.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 4, nj = 3, nk = 2
  real(8) :: x(ni, nj, nk), y(ni, nj, nk), z(ni, nj, nk), q(ni, nj, nk, 5)
  integer :: i, j, k
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        x(i, j, k) = dble(i - 1)
        y(i, j, k) = dble(j - 1)
        z(i, j, k) = dble(k - 1)
      end do
    end do
  end do
  call writexyz('box.xyz', x, y, z)
  ! The same block moved by (1, 0.5, 0).
  call writexyz('moved.xyz', x + 1.0d0, y + 0.5d0, z)
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        q(i, j, k, 1) = 1.0d0 + 0.25d0 * i
        q(i, j, k, 2) = 0.5d0 * j
        q(i, j, k, 3) = 0.25d0 * k
        q(i, j, k, 4) = 0.125d0 * (i + j)
        q(i, j, k, 5) = 3.0d0 + 0.5d0 * (i + k)
      end do
    end do
  end do
  call writeq('flow.q', q)
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        q(i, j, k, 1) = 2.0d0
        q(i, j, k, 2) = 0.25d0 * i
        q(i, j, k, 3) = -0.5d0
        q(i, j, k, 4) = 0.0d0
        q(i, j, k, 5) = 4.0d0 + j
      end do
    end do
  end do
  call writeq('other.q', q)
  ! At rest on the first layer, moving on the second; the energy is just
  ! the kinetic one (no pressure, no speed of sound), or less on j = 3.
  do k = 1, nk
    do j = 1, nj
      do i = 1, ni
        q(i, j, k, 1) = 1.0d0
        q(i, j, k, 2) = (k - 1) * 0.5d0 * i
        q(i, j, k, 3) = 0.0d0
        q(i, j, k, 4) = 0.0d0
        q(i, j, k, 5) = (k - 1) * 0.125d0 * i * i
        if (j == 3) q(i, j, k, 5) = -0.25d0 * k
      end do
    end do
  end do
  call writeq('cold.q', q)
)";

constexpr int NI = 4, NJ = 3, NK = 2, N = NI * NJ * NK;

// The five conservative values at the nodes, I fastest: q[v][node].
QVector<QVector<double>> ReadQ(const QString& sPath)
{
    const Plot3DRecords::SQBlock s = Plot3DRecords::ReadQ(sPath);
    return s.Count() == N ? s.q : QVector<QVector<double>>();
}

// The N grid nodes of the one block of a grid file: the coordinate record
// of double (or single) precision, blanking values after it or not.
QVector<DVector3D> ReadGridNodes(const QString& sPath)
{
    return Plot3DRecords::ReadGridNodes(sPath, N);
}

using Plot3DRecords::FlowQuantities;

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

} // namespace

class TestPlot3DResults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    CPlot3DSimulation* Active() const { return Plot3DWindow::Active(*m_pWindow); }

    // The window's PLOT3D action: a new simulation of the files the data
    // dialog is answered with.
    CPlot3DSimulation* Read(const QStringList& qFiles, CScriptedPrompt& qPrompt)
    {
        CPlot3DSimulation* p = WindowPixels::OpenPlot3D(*m_pWindow, qFiles);
        return qPrompt.m_qMessages.isEmpty() ? p : nullptr;
    }

    CPlot3DSimulation* ReadAgain(const QString& sQFile, CScriptedPrompt& qPrompt)
    {
        return WindowPixels::ReadPlot3DAgain(*m_pWindow, sQFile, qPrompt.m_qMessages);
    }

    static qint64 VariableId(const ISimulation* pSimulation, const QString& sName)
    {
        return CVariableManager::Instance()->FindVariableId(pSimulation->GetId(), sName, 1);
    }

    static QStringList VariableNames(const ISimulation* pSimulation)
    {
        QStringList q;
        for (qint64 nId : CVariableManager::Instance()->GetVariableIds(pSimulation->GetId(), false))
            q << CVariableManager::Instance()->GetVariable(nId)->GetName();
        return q;
    }

    // The value of a variable at every node of the block, I fastest.
    static QVector<double> Values(const CPlot3DSimulation* pSimulation, const QString& sName)
    {
        QVector<double> q;
        const qint64 nId = VariableId(pSimulation, sName);
        const QVector<CItem*> qBlocks = pSimulation->GetBlockItems();
        if (nId == -1 || qBlocks.isEmpty())
            return q;
        ISolution* p = CSolutionManager::Instance()->GetSolution(nId, pSimulation->GetId(), qBlocks[0]->GetId(),
                                                                 IVector3D(1, 1, 1), IVector3D(NI, NJ, NK), -1.0);
        if (!p)
            return q;
        for (qint64 n = 0; n < N; ++n)
            q << p->GetScalarAtIndex(n);
        p->Dispose();
        return q;
    }

    // Every derived quantity at every node equals its closed form from the
    // Q file (not-a-number where the closed form has no value).
    static void ExpectFlowOf(const CPlot3DSimulation* pSimulation, const QString& sQFile)
    {
        const QVector<QVector<double>> q = ReadQ(sQFile);
        QCOMPARE(q.size(), 5);
        for (const QString& sName : {"U", "V", "W", "Vmag", "P[Q]", "T[Q]", "C[Q]", "M[Q]"}) {
            const QVector<double> qValues = Values(pSimulation, sName);
            QCOMPARE(qValues.size(), N);
            for (int n = 0; n < N; ++n) {
                const double dExpected = FlowQuantities(q[0][n], q[1][n], q[2][n], q[3][n], q[4][n])[sName];
                const double dValue = qValues[n];
                const QString sWhere = QString("%1 at node %2: %3, expected %4").arg(sName).arg(n).arg(dValue).arg(dExpected);
                QVERIFY2(!std::isinf(dValue), qPrintable(sWhere));
                if (std::isfinite(dExpected))
                    QVERIFY2(Near(dValue, dExpected), qPrintable(sWhere));
                else
                    QVERIFY2(std::isnan(dValue), qPrintable(sWhere));
            }
        }
    }

    // The active view looking down z at the block, rendered.
    QImage Frame() const { return WindowPixels::RenderBox(*m_pWindow, DVector3D(-2, -2, -2), DVector3D(5, 4, 3)); }

    // Whether the frame (Frame()'s view) shows the block's front face, k =
    // NK, coloured by P[Q] of the Q file: at each of its nodes but the
    // corners the table's
    // colour at the node's value on the block's range, computed from the file.
    bool ShowsPressureOf(const QImage& qFrame, const QString& sQFile)
    {
        const QVector<QVector<double>> q = ReadQ(sQFile);
        if (q.size() != 5)
            return false;
        QVector<double> qP;
        for (int n = 0; n < N; ++n)
            qP << FlowQuantities(q[0][n], q[1][n], q[2][n], q[3][n], q[4][n])["P[Q]"];
        return ShowsValues(qFrame, ReadGridNodes(Path("box.xyz")), qP);
    }

    // Whether the frame shows the block's front face, k = NK, at the given
    // nodes, coloured by the values: at each of its nodes but the corners
    // the table's colour at the node's value on the block's range.
    bool ShowsValues(const QImage& qFrame, const QVector<DVector3D>& qNodes, const QVector<double>& qValues)
    {
        if (qNodes.size() != N || qValues.size() != N)
            return false;
        const double dLow = *std::min_element(qValues.begin(), qValues.end());
        const double dHigh = *std::max_element(qValues.begin(), qValues.end());
        bool bAll = true;
        for (int j = 0; j < NJ; ++j)
            for (int i = 0; i < NI; ++i) {
                // A corner's pixels are mostly the faces beside it.
                if ((i == 0 || i == NI - 1) && (j == 0 || j == NJ - 1))
                    continue;
                const int n = i + NI * (j + NJ * (NK - 1));
                const QPoint qPixel = WindowPixels::Project(*m_pWindow, qNodes[n]);
                const QColor qExpected = WindowPixels::ColormapColor(qValues[n], dLow, dHigh);
                if (!WindowPixels::NearAround(qFrame, qPixel, qExpected, 2, 6)) {
                    qWarning("node (%d, %d, %d) at pixel (%d, %d): %s, expected %s", i, j, NK - 1, qPixel.x(),
                             qPixel.y(), qPrintable(WindowPixels::Text(qFrame.pixel(qPixel))),
                             qPrintable(WindowPixels::Text(qExpected.rgb())));
                    bAll = false;
                }
            }
        return bAll;
    }

    // What differs between the frame's drawn pixels near the box the nodes
    // of the grid file project to and that box (within 2 pixels); empty when
    // they agree. The legend, further away, is left out.
    QString DrawnBoxProblem(const QImage& qFrame, const QString& sGridFile)
    {
        QRect qExpected;
        for (const DVector3D& d : ReadGridNodes(sGridFile))
            qExpected |= QRect(WindowPixels::Project(*m_pWindow, d), QSize(1, 1));
        const QRect qNear = qExpected.adjusted(-20, -20, 20, 20) & qFrame.rect();
        const QRect qDrawn = Plot3DWindow::DrawnBox(qFrame.copy(qNear)).translated(qNear.topLeft());
        const bool bNear = qAbs(qDrawn.left() - qExpected.left()) <= 2 && qAbs(qDrawn.right() - qExpected.right()) <= 2 &&
                           qAbs(qDrawn.top() - qExpected.top()) <= 2 && qAbs(qDrawn.bottom() - qExpected.bottom()) <= 2;
        if (bNear)
            return QString();
        return QString("drawn (%1, %2)..(%3, %4), the nodes of %5 at (%6, %7)..(%8, %9)")
            .arg(qDrawn.left()).arg(qDrawn.top()).arg(qDrawn.right()).arg(qDrawn.bottom()).arg(sGridFile)
            .arg(qExpected.left()).arg(qExpected.top()).arg(qExpected.right()).arg(qExpected.bottom());
    }

    // Colours the block by a scalar, shaded: the name typed into the tool
    // bar's Scalar field.
    void ColourBy(CPlot3DSimulation* pSimulation, const QString& sName)
    {
        CItem* pBlock = pSimulation->GetBlockItems().value(0);
        QVERIFY(pBlock);
        WindowPixels::Select(*m_pWindow, {pBlock->GetMainSelectable(View())});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shaded"));
        QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, sName));
        QCOMPARE(pBlock->GetMainSelectable(View())->GetScalarVariableId(), VariableId(pSimulation, sName));
    }

    // The range of the values the block's colouring shows.
    QPair<double, double> ShownRange(CPlot3DSimulation* pSimulation)
    {
        Frame();
        CItem* pBlock = pSimulation->GetBlockItems().value(0);
        return CSelectableManager::Instance()->GetScalarRange({pBlock->GetMainSelectable(View())}, true);
    }

    void Discard() { WindowPixels::DiscardSimulations(); }

    // Import > Restart > Complete or Simulation (Data and Display), as the
    // file's suffix (.crst, .srst) says, the prompt answering with the file:
    // how many display-file lists were offered on the way (each skipped).
    int ImportRestart(const QString& sRestart, CScriptedPrompt& qPrompt)
    {
        qPrompt.m_qFiles << sRestart;
        int nOffers = 0;
        {
            WindowPixels::SListAnswers qOffers;
            m_pWindow->GetAction(sRestart.endsWith(".crst") ? "Restart.Complete (Data and Display)"
                                                            : "Restart.Simulation (Data and Display)")
                ->trigger();
            nOffers = qOffers.qTitles.size();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return nOffers;
    }

    // File > Import > Analyze Display..., the first file of the list taken.
    bool ImportFirstDisplayFile()
    {
        WindowPixels::SListAnswers qFirst({0});
        return WindowPixels::Command(*m_pWindow, "File > Import > Analyze Display...");
    }

    // The grid nodes of the active simulation's block as File > Export >
    // Plot3D... writes them.
    QVector<DVector3D> ExportedNodes(CPlot3DSimulation* pSimulation, const QString& sName)
    {
        QString sFile = Path(sName);
        QFile::remove(sFile);
        if (!pSimulation->ExportGridFile(View(), sFile, false))
            return {};
        return ReadGridNodes(sFile);
    }

    void Translate(const QString& sOffset)
    {
        m_pWindow->GetAction("Select All")->trigger();
        m_pWindow->SlotTranslate();
        CTranslateDataDock* pDock = m_pWindow->GetTranslateDock();
        auto* pOffset = pDock->findChild<QLineEdit*>("m_pOffsetE");
        pOffset->setText(sOffset);
        emit pOffset->returnPressed();
        pDock->findChild<QPushButton*>("m_pApplyB")->click();
    }

    // Saves the active simulation, lets it go (its display file is written)
    // and opens the file again; the display-file choice takes the first row
    // (bDisplay) or is skipped.
    // fnBetween runs between the quit and the reopening.
    CPlot3DSimulation* SaveAndReopen(const QString& sName, bool bDisplay, CScriptedPrompt& qPrompt,
                                     const std::function<void()>& fnBetween = {})
    {
        CPlot3DSimulation* pSimulation = Active();
        if (!pSimulation)
            return nullptr;
        // A simulation read from a file is saved to it again.
        const QString sFile = pSimulation->GetFileName().isEmpty() ? Path(sName) : pSimulation->GetFileName();
        if (pSimulation->GetFileName().isEmpty())
            qPrompt.m_qFiles << sFile;
        m_pWindow->SlotSaveSimulation();
        if (!QFile::exists(sFile))
            return nullptr;
        CSimulationManager::Instance()->RemoveSimulationFromViewer(pSimulation->GetId(), View());
        Discard();
        if (fnBetween)
            fnBetween();
        WindowPixels::SListAnswers qAnswers({bDisplay ? 0 : -1});
        m_pWindow->SlotOpenSimulation(sFile);
        return Active();
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, s_szGenerator);
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        Discard();
        m_pWindow.reset();
    }

    void init()
    {
        for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp", "*.orvik"}, QDir::Files))
            QFile::remove(Path(s));
        // The display-file lists look below the case's folder too.
        for (const char* sz : {"case", "series"})
            QDir(Path(sz)).removeRecursively();
    }

    void cleanup() { Discard(); }

    // The flow quantities come with the Q file and go with it; another Q
    // file gives its own values, and the block's colouring shows them.
    void flowQuantitiesFollowTheQFile()
    {
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("flow.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        const QStringList qNames = VariableNames(pSimulation);
        for (const char* sz : {"X", "Y", "Z", "Hole", "R", "RU", "RV", "RW", "RE", "U", "V", "W", "Vmag", "P[Q]",
                               "T[Q]", "C[Q]", "M[Q]", "Velocity", "Momentum"})
            QVERIFY2(qNames.contains(sz), qPrintable(qNames.join(",")));
        ExpectFlowOf(pSimulation, Path("flow.q"));
        if (QTest::currentTestFailed())
            return;
        ColourBy(pSimulation, "P[Q]");
        const QPair<double, double> qFirst = ShownRange(pSimulation);

        // The same block read again with another Q file: new values, and
        // the colouring shows them.
        QCOMPARE(ReadAgain(Path("other.q"), qPrompt), pSimulation);
        QCOMPARE(pSimulation->GetBlockItems().size(), 1);
        ExpectFlowOf(pSimulation, Path("other.q"));
        if (QTest::currentTestFailed())
            return;
        const QVector<QVector<double>> q = ReadQ(Path("other.q"));
        double dLow = 1e300, dHigh = -1e300;
        for (int n = 0; n < N; ++n) {
            const double p = FlowQuantities(q[0][n], q[1][n], q[2][n], q[3][n], q[4][n])["P[Q]"];
            dLow = std::min(dLow, p);
            dHigh = std::max(dHigh, p);
        }
        const QPair<double, double> qSecond = ShownRange(pSimulation);
        QVERIFY2(Near(qSecond.first, dLow) && Near(qSecond.second, dHigh),
                 qPrintable(QString("shown %1..%2 (before %3..%4), expected %5..%6")
                                .arg(qSecond.first).arg(qSecond.second).arg(qFirst.first).arg(qFirst.second)
                                .arg(dLow).arg(dHigh)));

        // Read without a Q file: no quantity of one is left.
        QCOMPARE(ReadAgain(QString(), qPrompt), pSimulation);
        QCOMPARE(VariableNames(pSimulation), (QStringList{"X", "Y", "Z", "Hole"}));
    }

    // No pressure (energy all kinetic, or none at rest) and negative
    // pressure: the quantities that have no value (a Mach number over a zero
    // speed of sound, the root of a negative temperature) read as
    // not-a-number, never as infinity, and the block coloured by them draws.
    void noEnergyGivesNoInfinity()
    {
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("cold.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        ExpectFlowOf(pSimulation, Path("cold.q"));
        for (const char* sz : {"M[Q]", "C[Q]", "P[Q]"}) {
            ColourBy(pSimulation, sz);
            QVERIFY(!Plot3DWindow::DrawnBox(Frame()).isNull());
        }
    }

    // Quit with the display file written (the block shaded and coloured by
    // P[Q]), reopen and accept it: the data is read and then the display
    // applied, so the view draws what it drew before saving, the same as a
    // reopening that skips the offer and imports that display file.
    void reopenedWithItsDisplayFileDraws()
    {
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("flow.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        ColourBy(pSimulation, "P[Q]");
        WindowPixels::Select(*m_pWindow, {});
        const QImage qSaved = Frame();
        QVERIFY(!Plot3DWindow::DrawnBox(qSaved).isNull());
        QString sDisplay;
        QByteArray qDisplay;
        // Keeps the display file written on quitting: the next quit may
        // write another one in the same second.
        const auto fnKeep = [&] {
            const QStringList q = QDir(m_qDir.path()).entryList({"*~analyze.disp"}, QDir::Files);
            QFile qFile(Path(q.value(0)));
            if (q.size() == 1 && qFile.open(QIODevice::ReadOnly)) {
                sDisplay = qFile.fileName();
                qDisplay = qFile.readAll();
            }
        };
        CPlot3DSimulation* pOpened = SaveAndReopen("shown.orvik", true, qPrompt, fnKeep);
        QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join("\n")));
        QVERIFY(!qDisplay.isEmpty());
        QCOMPARE(pOpened->GetDisplayFileName(), sDisplay);
        QCOMPARE(pOpened->GetBlockItems().size(), 1);
        ExpectFlowOf(pOpened, Path("flow.q"));
        const QImage qAccepted = WindowPixels::Render(*m_pWindow);
        QCOMPARE(qAccepted, qSaved);

        // Skip, then File > Import > Analyze Display... of that file.
        const auto fnOnlyThatFile = [&] {
            for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files))
                QFile::remove(Path(s));
            QFile qFile(sDisplay);
            QVERIFY(qFile.open(QIODevice::WriteOnly) && qFile.write(qDisplay) == qDisplay.size());
        };
        pOpened = SaveAndReopen("shown.orvik", false, qPrompt, fnOnlyThatFile);
        QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join("\n")));
        QVERIFY(pOpened->GetDisplayFileName().isEmpty());
        QVERIFY(ImportFirstDisplayFile());
        QCOMPARE(pOpened->GetDisplayFileName(), sDisplay);
        QCOMPARE(WindowPixels::Render(*m_pWindow), qAccepted);
    }

    // A moved block comes back where it was; a further move adds exactly
    // its own offset; Refresh Simulation keeps it.
    void movedBlockComesBackWhereItWas()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(Read({Path("box.xyz"), Path("flow.q")}, qPrompt));
        const QVector<DVector3D> qNodes = ReadGridNodes(Path("box.xyz"));
        QCOMPARE(qNodes.size(), N);
        const auto fnExpect = [&](const QVector<DVector3D>& qGot, const DVector3D& d) {
            QCOMPARE(qGot.size(), N);
            for (int n = 0; n < N; ++n)
                QVERIFY2((qGot[n] - (qNodes[n] + d)).Length() < 1e-12,
                         qPrintable(QString("node %1 at %2").arg(n).arg(qGot[n].ToString(", "))));
        };
        Translate("1 0.5 0");
        fnExpect(ExportedNodes(Active(), "moved.x"), DVector3D(1, 0.5, 0));
        if (QTest::currentTestFailed())
            return;
        for (bool bDisplay : {false, true}) {
            CPlot3DSimulation* pOpened = SaveAndReopen(QString("moved%1.orvik").arg(int(bDisplay)), bDisplay, qPrompt);
            QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join("\n")));
            fnExpect(ExportedNodes(pOpened, "reopened.x"), DVector3D(1, 0.5, 0));
            if (QTest::currentTestFailed())
                return;
        }
        Translate("0 0 1");
        fnExpect(ExportedNodes(Active(), "further.x"), DVector3D(1, 0.5, 1));
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), Active()->GetId());
        QVERIFY(pPanel);
        pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB")->click();
        fnExpect(ExportedNodes(Active(), "refreshed.x"), DVector3D(1, 0.5, 1));
    }

    // The solver rewrites the Q file in place; Refresh Simulation: the file
    // variable's range and the block's colour range are the new file's,
    // read here from the file, and the colouring shows its values.
    void refreshShowsTheRewrittenQFile()
    {
        QVERIFY(QFile::copy(Path("flow.q"), Path("live.q")));
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("live.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        ColourBy(pSimulation, "RU");
        IVariable* pRU = CVariableManager::Instance()->GetVariable(VariableId(pSimulation, "RU"));
        QVERIFY(pRU);
        const auto fnFileRange = [](const QString& sFile) {
            const QVector<QVector<double>> q = ReadQ(sFile);
            return q.isEmpty() ? qMakePair(1.0, -1.0)
                               : qMakePair(*std::min_element(q[1].begin(), q[1].end()),
                                           *std::max_element(q[1].begin(), q[1].end()));
        };
        const QPair<double, double> qFirst = fnFileRange(Path("flow.q"));
        QCOMPARE(pRU->GetValueRange(View(), pSimulation->GetId(), -1), qFirst);
        ISelectable* pBlock = pSimulation->GetBlockItems().value(0)->GetMainSelectable(View());
        QCOMPARE(qMakePair(pBlock->GetColormap().m_dMin, pBlock->GetColormap().m_dMax), qFirst);

        QVERIFY(QFile::remove(Path("live.q")) && QFile::copy(Path("other.q"), Path("live.q")));
        const QPair<double, double> qSecond = fnFileRange(Path("other.q"));
        QVERIFY(qSecond != qFirst);
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), pSimulation->GetId());
        QVERIFY(pPanel);
        pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB")->click();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        pSimulation = Active();
        QVERIFY(pSimulation);
        pRU = CVariableManager::Instance()->GetVariable(VariableId(pSimulation, "RU"));
        QVERIFY(pRU);
        QCOMPARE(pRU->GetValueRange(View(), pSimulation->GetId(), -1), qSecond);
        pBlock = pSimulation->GetBlockItems().value(0)->GetMainSelectable(View());
        QCOMPARE(ShownRange(pSimulation), qSecond);
        QCOMPARE(qMakePair(pBlock->GetColormap().m_dMin, pBlock->GetColormap().m_dMax), qSecond);
    }

    // The solver rewrites the grid in place, the same dimensions, the block
    // moved; Refresh Simulation: the block is drawn shaded and coloured by
    // X at the new file's nodes with the new file's X (each read here from
    // the file), and so is its outline. A Refresh with the grid unchanged
    // does not register (and read) it again.
    void refreshShowsTheRewrittenGrid()
    {
        QVERIFY(QFile::copy(Path("box.xyz"), Path("live.xyz")));
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("live.xyz"), Path("flow.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        const auto fnGridId = [&] {
            CItem* pBlock = Active() ? Active()->GetBlockItems().value(0) : nullptr;
            IGrid* pGrid = pBlock ? CGridManager::Instance()->getGrid(Active()->GetId(), pBlock->GetId(), -1, -1.0)
                                  : nullptr;
            const qint64 nId = pGrid ? pGrid->GetGridId() : -1;
            if (pGrid)
                pGrid->Dispose();
            return nId;
        };
        const auto fnX = [](const QString& sFile) {
            QVector<double> q;
            for (const DVector3D& d : ReadGridNodes(sFile))
                q << d.x;
            return q;
        };
        const auto fnRefresh = [&] {
            CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), Active()->GetId());
            QVERIFY(pPanel);
            pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB")->click();
            QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        };
        ColourBy(pSimulation, "X");
        WindowPixels::Select(*m_pWindow, {});
        QVERIFY(ShowsValues(Frame(), ReadGridNodes(Path("box.xyz")), fnX(Path("box.xyz"))));
        const qint64 nFirst = fnGridId();
        QVERIFY(nFirst != -1);
        fnRefresh();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fnGridId(), nFirst);

        QVERIFY(QFile::remove(Path("live.xyz")) && QFile::copy(Path("moved.xyz"), Path("live.xyz")));
        fnRefresh();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(fnGridId() != nFirst);
        const QImage qShaded = Frame();
        QVERIFY(ShowsValues(qShaded, ReadGridNodes(Path("live.xyz")), fnX(Path("live.xyz"))));
        QString sProblem = DrawnBoxProblem(qShaded, Path("live.xyz"));
        QVERIFY2(sProblem.isEmpty(), qPrintable("shaded: " + sProblem));
        // Where only the former block lay, nothing is drawn.
        const QPoint qFormer = WindowPixels::Project(*m_pWindow, DVector3D(0.25, 0.25, 1));
        QVERIFY2(Plot3DWindow::IsBackground(qShaded.pixel(qFormer)), qPrintable(WindowPixels::Text(qShaded.pixel(qFormer))));
        WindowPixels::Select(*m_pWindow, {Active()->GetBlockItems().value(0)->GetMainSelectable(View())});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Outline"));
        WindowPixels::Select(*m_pWindow, {});
        sProblem = DrawnBoxProblem(Frame(), Path("live.xyz"));
        QVERIFY2(sProblem.isEmpty(), qPrintable("outline: " + sProblem));
    }

    // A Q file cut short at one Refresh drops the block's colouring (the
    // warning names it); once the file is whole again, the next Refresh
    // brings the colouring back, showing the file's values.
    void repairedQFileBringsItsColouringBack()
    {
        QVERIFY(QFile::copy(Path("flow.q"), Path("mended.q")));
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("mended.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        ColourBy(pSimulation, "P[Q]");
        WindowPixels::Select(*m_pWindow, {});
        QVERIFY(ShowsPressureOf(Frame(), Path("mended.q")));
        const auto fnRefresh = [&] {
            CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), Active()->GetId());
            QVERIFY(pPanel);
            pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB")->click();
        };
        const auto fnScalar = [&] {
            return Active()->GetBlockItems().value(0)->GetMainSelectable(View())->GetScalarVariableId();
        };

        QFile qFile(Path("mended.q"));
        QVERIFY(qFile.open(QIODevice::ReadWrite) && qFile.resize(qFile.size() / 2));
        qFile.close();
        fnRefresh();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("W:Read Data:The Q file " + Path("mended.q")),
                 qPrintable(qPrompt.m_qMessages[0]));
        QCOMPARE(fnScalar(), qint64(-1));

        QVERIFY(QFile::remove(Path("mended.q")) && QFile::copy(Path("flow.q"), Path("mended.q")));
        qPrompt.m_qMessages.clear();
        fnRefresh();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(fnScalar(), VariableId(Active(), "P[Q]"));
        QVERIFY(ShowsPressureOf(Frame(), Path("mended.q")));
    }

    // An ISO surface of R, its dock open; the solver rewrites the Q file
    // with R outside the surface's value, Refresh: the item panel's row of
    // the surface shows the value the dock shows, clamped into the range.
    void isoTextAfterRefreshIsTheClampedValue()
    {
        QVERIFY(QFile::copy(Path("flow.q"), Path("iso.q")));
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("iso.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        const qint64 nR = VariableId(pSimulation, "R");
        QWidget* pDock = WindowPixels::NewIsoSurface(*m_pWindow, qPrompt, "R");
        QVERIFY(pDock);
        qPrompt.m_qMessages.clear();
        const auto fnShown = [&] {
            const QString sDock = pDock->findChild<QLineEdit*>("m_pValueCurE")->text();
            QStringList qRows;
            for (CItemPanel* pPanel : m_pWindow->findChildren<CItemPanel*>()) {
                auto* pTree = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
                if (pPanel->GetSimulationId() == Active()->GetId() && pTree)
                    for (QTreeWidgetItem* pRow : pTree->findItems("R", Qt::MatchExactly | Qt::MatchRecursive, 0))
                        qRows << pRow->text(1);
            }
            return qMakePair(sDock.toDouble(), qRows);
        };
        QVERIFY(nR != -1);
        const QPair<double, QStringList> qBefore = fnShown();
        // R of flow.q spans 1.25 .. 2; the value starts within.
        QVERIFY2(qBefore.first > 1.25 && qBefore.first < 2.0, qPrintable(QString::number(qBefore.first)));
        QCOMPARE(qBefore.second, QStringList{QString::number(qBefore.first, 'g', 6)});

        // R of other.q is 2 everywhere.
        QVERIFY(QFile::remove(Path("iso.q")) && QFile::copy(Path("other.q"), Path("iso.q")));
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), Active()->GetId());
        QVERIFY(pPanel);
        pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB")->click();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        const QPair<double, QStringList> qAfter = fnShown();
        QCOMPARE(qAfter.first, 2.0);
        QCOMPARE(qAfter.second, QStringList{"2"});
    }

    void coordinateSurfaceOfADerivedSelectionCutsTheBlock_data()
    {
        QTest::addColumn<bool>("bIso");
        QTest::newRow("iso-surface selected") << true;
        QTest::newRow("coordinate surface selected") << false;
    }

    // An iso-surface of R (or a coordinate surface) selected, Create >
    // Coordinate Surface: the new surface cuts the block beneath it, not the
    // selection, which has no cut of its own. Its plane lies across the
    // block's longest side, halfway; every cut point lies on a grid edge of
    // the file that crosses the plane, where the file's R is interpolated,
    // and every such edge is cut.
    void coordinateSurfaceOfADerivedSelectionCutsTheBlock()
    {
        QFETCH(bool, bIso);
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("flow.q")}, qPrompt);
        QVERIFY2(pSimulation, qPrintable(qPrompt.m_qMessages.join("\n")));
        CSelectableManager* pManager = CSelectableManager::Instance();
        const auto fnSelected = [&] { return pManager->GetSelectedSelectables(View(), pSimulation->GetId(), -1); };
        const auto fnNewCut = [&]() -> CCoordinateSurfaceSelectable* {
            const QList<ISelectable*> q = fnSelected();
            return q.size() == 1 ? dynamic_cast<CCoordinateSurfaceSelectable*>(q.first()) : nullptr;
        };
        if (bIso) {
            QVERIFY(WindowPixels::NewIsoSurface(*m_pWindow, qPrompt, "R"));
            qPrompt.m_qMessages.clear();
            Frame();
            QCOMPARE(fnSelected().size(), 1);
            QVERIFY(dynamic_cast<CISOSurfaceSelectable*>(fnSelected().first()));
        } else {
            WindowPixels::Select(*m_pWindow, {Plot3DWindow::Block(*m_pWindow, pSimulation)});
            QVERIFY(WindowPixels::Command(*m_pWindow, "Create > Coordinate Surface"));
            QVERIFY(fnNewCut());
        }
        const ISelectable* pBefore = fnSelected().value(0);
        QVERIFY(WindowPixels::Command(*m_pWindow, "Create > Coordinate Surface"));
        CCoordinateSurfaceSelectable* pCut = fnNewCut();
        QVERIFY(pCut && pCut != pBefore);
        Frame();
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        const CPlaneIntersector* pIntersector = pCut->GetPlaneIntersector();
        const qint64 nBlock = Plot3DWindow::Block(*m_pWindow, pSimulation)->GetId();
        QCOMPARE(pIntersector->GetItems(), QVector<qint64>{nBlock});
        QCOMPARE(pIntersector->GetIntersectedIds(), QVector<qint64>{nBlock});

        // The file's nodes and R; the longest side and its middle.
        const QVector<DVector3D> qNodes = ReadGridNodes(Path("box.xyz"));
        const QVector<QVector<double>> q = ReadQ(Path("flow.q"));
        QCOMPARE(qNodes.size(), N);
        QCOMPARE(q.size(), 5);
        DVector3D dLow = qNodes[0], dHigh = qNodes[0];
        for (const DVector3D& d : qNodes)
            for (int a = 0; a < 3; ++a) {
                dLow[a] = std::min(dLow[a], d[a]);
                dHigh[a] = std::max(dHigh[a], d[a]);
            }
        int nAxis = 0;
        for (int a = 1; a < 3; ++a)
            if (dHigh[a] - dLow[a] > dHigh[nAxis] - dLow[nAxis])
                nAxis = a;
        const double dPlane = 0.5 * (dLow[nAxis] + dHigh[nAxis]);
        DVector3D dNormal(0, 0, 0);
        dNormal[nAxis] = 1.0;
        QVERIFY(pIntersector->GetNormal() == dNormal);
        QCOMPARE(pIntersector->GetValue(), dPlane);

        // Nodes are counted from 1 in each direction.
        const auto fnNode = [](const IVector3D& n) { return (n.i - 1) + NI * ((n.j - 1) + NJ * (n.k - 1)); };
        const auto fnCrosses = [&](int a, int b) {
            return (qNodes[a][nAxis] - dPlane) * (qNodes[b][nAxis] - dPlane) < 0.0;
        };
        const qint64 nR = VariableId(pSimulation, "R");
        const QVector<DVector3D>& qPoints = pIntersector->m_Points.value(0);
        QVERIFY(!qPoints.isEmpty());
        QSet<QPair<int, int>> qCut;
        for (int n = 0; n < qPoints.size(); ++n) {
            const IVector3D nA = pIntersector->m_NodesA[0][n], nB = pIntersector->m_NodesB[0][n];
            const double w = pIntersector->m_Weights[0][n];
            const int a = fnNode(nA), b = fnNode(nB);
            const IVector3D nStep = nB - nA;
            QVERIFY(qAbs(nStep.i) + qAbs(nStep.j) + qAbs(nStep.k) == 1 && a >= 0 && b >= 0 && a < N && b < N);
            QVERIFY(fnCrosses(a, b));
            const DVector3D dExpected = qNodes[a] * w + qNodes[b] * (1.0 - w);
            for (int c = 0; c < 3; ++c)
                QVERIFY2(Near(qPoints[n][c], dExpected[c]), qPrintable(QString("point %1").arg(n)));
            QVERIFY(Near(qPoints[n][nAxis], dPlane));
            const double dR = q[0][a] * w + q[0][b] * (1.0 - w);
            const double dShown = pIntersector->GetValueAt(nR, 0, n);
            QVERIFY2(Near(dShown, dR), qPrintable(QString("R at point %1: %2, expected %3").arg(n).arg(dShown).arg(dR)));
            qCut.insert(qMakePair(std::min(a, b), std::max(a, b)));
        }
        int nEdges = 0;
        for (int k = 0; k < NK; ++k)
            for (int j = 0; j < NJ; ++j)
                for (int i = 0; i < NI; ++i) {
                    const int a = i + NI * (j + NJ * k);
                    for (const IVector3D& d : {IVector3D(1, 0, 0), IVector3D(0, 1, 0), IVector3D(0, 0, 1)}) {
                        if (i + d.i >= NI || j + d.j >= NJ || k + d.k >= NK)
                            continue;
                        const int b = a + d.i + NI * (d.j + NJ * d.k);
                        if (fnCrosses(a, b)) {
                            ++nEdges;
                            QVERIFY2(qCut.contains(qMakePair(a, b)), qPrintable(QString("edge %1-%2").arg(a).arg(b)));
                        }
                    }
                }
        QCOMPARE(qCut.size(), nEdges);
    }

    // Import > Restart > Simulation (Data and Display): the restored
    // simulation is the window's active one, with its item panel and the
    // module's menus.
    void restartImportMakesTheSimulationActive()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(Read({Path("box.xyz"), Path("flow.q")}, qPrompt));
        qPrompt.m_qFiles << Path("restart.orvik") << Path("case.srst");
        m_pWindow->SlotSaveSimulation();
        m_pWindow->GetAction("Restart.Simulation")->trigger();
        QVERIFY2(QFile::exists(Path("case.srst")), qPrintable(qPrompt.m_qMessages.join("\n")));
        const QString sName = Active()->GetName();
        Discard();
        m_pWindow->SlotActiveSimulationChanged();
        auto* pModule = CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 1);
        QVERIFY(pModule);
        const auto fnMenusShown = [pModule] {
            for (QMenu* p : pModule->GetMenus())
                if (!p->menuAction()->isVisible())
                    return false;
            return !pModule->GetMenus().isEmpty();
        };
        QVERIFY(!fnMenusShown());

        qPrompt.m_qFiles << Path("case.srst");
        {
            WindowPixels::SListAnswers qSkip;
            m_pWindow->GetAction("Restart.Simulation (Data and Display)")->trigger();
        }
        CPlot3DSimulation* pRestored = Active();
        QVERIFY2(pRestored, qPrintable(qPrompt.m_qMessages.join("\n")));
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        QCOMPARE(pTabs->tabText(pTabs->currentIndex()), sName);
        QVERIFY(fnMenusShown());
        QVERIFY(!Plot3DWindow::DrawnBox(Frame()).isNull());
    }

    // A saved case whose data files changed since: a Q file cut short or of
    // other block dimensions is named with its reason and the case opens
    // without it (its grid drawn); a grid gone or cut short is named as the
    // grid file that could not be read, and nothing opens. Each gives one
    // message, and the simulation file is never rewritten.
    void reopenedWithDamagedDataFiles_data()
    {
        QTest::addColumn<QString>("sDamaged");
        QTest::addColumn<QString>("sHow");
        QTest::addColumn<QString>("sMessage");
        const QString sQ = Path("case/flow.q"), sGrid = Path("case/box.xyz");
        const QString sWithout = "\n\nThe case was read without that file.";
        // Each reason told apart: cut short, grown, not a PLOT3D file at all,
        // other block dimensions, gone.
        const qint64 nQ = QFileInfo(Path("flow.q")).size();
        const QString sUnread = "W:Read Data:The Q file " + sQ + " could not be read: ";
        QTest::newRow("Q cut short") << sQ << "cut"
                                     << sUnread + QString("it is too short for its header (%1 bytes)").arg(nQ / 2) +
                                            sWithout;
        QTest::newRow("Q grown") << sQ << "grow"
                                 << sUnread + QString("it is too long for its header (%1 bytes)").arg(nQ + 8) +
                                        sWithout;
        QTest::newRow("Q cut to 700 bytes") << sQ << "cut700"
                                            << sUnread + "it is too short for its header (700 bytes)" + sWithout;
        QTest::newRow("Q empty") << sQ << "empty" << sUnread + "it is empty (0 bytes)" + sWithout;
        QTest::newRow("Q of random bytes") << sQ << "random" << sUnread + "it is not a PLOT3D Q file" + sWithout;
        QTest::newRow("Q of other dimensions")
            << sQ << "redimension" << "W:Read Data:Q file " + sQ + " does not match its grid file" + sWithout;
        QTest::newRow("Q gone") << sQ << "remove" << "W:Read Data:The Q file " + sQ + " was not found" + sWithout;
        QTest::newRow("grid gone") << sGrid << "remove" << "C:Read Data:The grid file " + sGrid + " could not be read";
        QTest::newRow("grid cut short") << sGrid << "cut" << "C:Read Data:The grid file " + sGrid + " could not be read";
    }

    void reopenedWithDamagedDataFiles()
    {
        QFETCH(QString, sDamaged);
        QFETCH(QString, sHow);
        QFETCH(QString, sMessage);
        QDir(Path("case")).removeRecursively();
        QVERIFY(QDir().mkpath(Path("case")));
        QVERIFY(QFile::copy(Path("box.xyz"), Path("case/box.xyz")) && QFile::copy(Path("flow.q"), Path("case/flow.q")));
        CScriptedPrompt qPrompt;
        QVERIFY(Read({Path("case/box.xyz"), Path("case/flow.q")}, qPrompt));
        qPrompt.m_qFiles << Path("case/case.orvik");
        m_pWindow->SlotSaveSimulation();
        const QByteArray qSaved = FileSha256(Path("case/case.orvik"));
        QVERIFY(!qSaved.isEmpty());
        Discard();
        for (const QString& s : QDir(Path("case")).entryList({"*.disp"}, QDir::Files))
            QFile::remove(Path("case/" + s));

        QFile qFile(sDamaged);
        if (sHow == "remove") {
            QVERIFY(qFile.remove());
        } else {
            QVERIFY(qFile.open(QIODevice::ReadWrite));
            QByteArray q = qFile.readAll();
            if (sHow == "cut") {
                q.truncate(q.size() / 2);
            } else if (sHow == "cut700") {
                q.truncate(700);
            } else if (sHow == "empty") {
                q.clear();
            } else if (sHow == "grow") {
                q.append(8, '\0');
            } else if (sHow == "random") {
                QRandomGenerator qRandom(4711);
                for (char& c : q)
                    c = char(qRandom.bounded(256));
            } else {
                // Blocks of 2 x 3 x 4 nodes: as many values, another grid.
                const qint32 nDims[3] = {2, 3, 4};
                std::memcpy(q.data() + 16, nDims, sizeof nDims);
            }
            QVERIFY(qFile.resize(0) && qFile.seek(0) && qFile.write(q) == q.size());
            qFile.close();
        }
        qPrompt.m_qMessages.clear();
        m_pWindow->SlotOpenSimulation(Path("case/case.orvik"));
        QCOMPARE(qPrompt.m_qMessages, QStringList{sMessage});
        QCOMPARE(FileSha256(Path("case/case.orvik")), qSaved);
        CPlot3DSimulation* pOpened = Active();
        if (sDamaged.endsWith(".xyz")) {
            QVERIFY(!pOpened);
            QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
            return;
        }
        QVERIFY(pOpened);
        QCOMPARE(VariableNames(pOpened), (QStringList{"X", "Y", "Z", "Hole"}));
        // It still names its Q file: once the file is right again, Refresh
        // reads it.
        QCOMPARE(pOpened->GetQFile(), sDamaged);
        QVERIFY(!Plot3DWindow::DrawnBox(Frame()).isNull());
        QFile::remove(sDamaged);
        QVERIFY(QFile::copy(Path("flow.q"), sDamaged));
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), pOpened->GetId());
        QVERIFY(pPanel);
        pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB")->click();
        ExpectFlowOf(pOpened, Path("flow.q"));
    }

    // Export > Restart of a case never saved as a simulation file, then
    // Import > Restart after every simulation is gone: the case draws at
    // once as exported (a steady case and a series), and no display file is
    // offered on the way (the restart's own display replaces any).
    void restartOfAnUnsavedCaseDraws_data()
    {
        QTest::addColumn<bool>("bSeries");
        QTest::addColumn<bool>("bComplete");
        QTest::addColumn<bool>("bSaved");
        QTest::newRow("steady, complete") << false << true << false;
        QTest::newRow("steady, simulation") << false << false << false;
        QTest::newRow("series, complete") << true << true << false;
        QTest::newRow("series, simulation") << true << false << false;
        // A saved case comes back from its file, asking nothing either.
        QTest::newRow("saved, complete") << false << true << true;
        QTest::newRow("saved series, simulation") << true << false << true;
    }

    void restartOfAnUnsavedCaseDraws()
    {
        QFETCH(bool, bSeries);
        QFETCH(bool, bComplete);
        QFETCH(bool, bSaved);
        QDir(Path("series")).removeRecursively();
        QVERIFY(QDir().mkpath(Path("series")));
        QVERIFY(QFile::copy(Path("box.xyz"), Path("series/box.xyz")));
        // A steady case reads one Q file; a series, the Q files numbered alike.
        const QString sQ = Path(bSeries ? "series/step10.q" : "series/flow.q");
        QVERIFY(QFile::copy(Path("flow.q"), sQ));
        QVERIFY(!bSeries || QFile::copy(Path("other.q"), Path("series/step20.q")));
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(*m_pWindow, {Path("series/box.xyz"), sQ}, bSeries);
        QVERIFY2(pSimulation && qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(pSimulation->GetTimeCount(), bSeries ? 2 : 0);
        ColourBy(pSimulation, "P[Q]");
        WindowPixels::Select(*m_pWindow, {});
        const QImage qExported = Frame();
        QVERIFY(ShowsPressureOf(qExported, sQ));
        if (bSaved) {
            qPrompt.m_qFiles << Path("series/case.orvik");
            m_pWindow->SlotSaveSimulation();
            QVERIFY(QFile::exists(Path("series/case.orvik")));
        }
        const QString sRestart = Path(bComplete ? "unsaved.crst" : "unsaved.srst");
        QFile::remove(sRestart);
        qPrompt.m_qFiles << sRestart;
        m_pWindow->GetAction(bComplete ? "Restart.Complete" : "Restart.Simulation")->trigger();
        QVERIFY2(QFile::exists(sRestart), qPrintable(qPrompt.m_qMessages.join("\n")));
        // Letting the case go writes its display file, which is there to be
        // offered and must not be.
        CSimulationManager::Instance()->RemoveSimulationFromViewer(pSimulation->GetId(), View());
        Discard();
        m_pWindow->SlotActiveSimulationChanged();
        QVERIFY(!QDir(Path("series")).entryList({"*.disp"}, QDir::Files).isEmpty());

        qPrompt.m_qMessages.clear();
        const int nOffers = ImportRestart(sRestart, qPrompt);
        CPlot3DSimulation* pRestored = Active();
        // The file question alone.
        QVERIFY2(pRestored && qPrompt.m_qMessages.size() == 1, qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(nOffers, 0);
        QCOMPARE(pRestored->GetFileName(), bSaved ? Path("series/case.orvik") : QString());
        QCOMPARE(pRestored->GetTimeCount(), bSeries ? 2 : 0);
        const QImage qShown = Frame();
        QVERIFY(ShowsPressureOf(qShown, sQ));
        QCOMPARE(qShown, qExported);

        // And in a new run of the program, which knows nothing of the case
        // (its views may have another size).
        Discard();
        QProcess qRun;
        QProcessEnvironment qEnvironment = QProcessEnvironment::systemEnvironment();
        qEnvironment.insert("ORVIK_TEST_RESTART", sRestart);
        qEnvironment.insert("ORVIK_TEST_RESTART_Q", sQ);
        qEnvironment.insert("ORVIK_TEST_RESTART_TIMES", QString::number(bSeries ? 2 : 0));
        qRun.setProcessEnvironment(qEnvironment);
        qRun.setProcessChannelMode(QProcess::MergedChannels);
        qRun.start(QCoreApplication::applicationFilePath(),
                   {"modules/plot3d/plot3dresults", "restartImportedInANewRun"});
        QVERIFY(qRun.waitForFinished(120000));
        const QByteArray qOutput = qRun.readAll();
        QVERIFY2(qRun.exitStatus() == QProcess::NormalExit && qRun.exitCode() == 0, qOutput.constData());
        QVERIFY2(qOutput.contains("PASS   : TestPlot3DResults::restartImportedInANewRun()"), qOutput.constData());
    }

    // The second run of restartOfAnUnsavedCaseDraws, started by it: imports
    // the restart file it names and compares the frame with the exported one.
    void restartImportedInANewRun()
    {
        const QString sRestart = qEnvironmentVariable("ORVIK_TEST_RESTART");
        if (sRestart.isEmpty())
            QSKIP("started by restartOfAnUnsavedCaseDraws");
        CScriptedPrompt qPrompt;
        const int nOffers = ImportRestart(sRestart, qPrompt);
        CPlot3DSimulation* pRestored = Active();
        QVERIFY2(pRestored && qPrompt.m_qMessages.size() == 1, qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(nOffers, 0);
        QCOMPARE(pRestored->GetTimeCount(), qEnvironmentVariable("ORVIK_TEST_RESTART_TIMES").toInt());
        // What the view paints of itself: Zoom To Fit frames the block.
        m_pWindow->GetAction("Zoom To Fit")->trigger();
        QTest::qWait(200);
        QVERIFY(!Plot3DWindow::DrawnBox(WindowPixels::Shown(*m_pWindow)).isNull());
        QVERIFY(ShowsPressureOf(Frame(), qEnvironmentVariable("ORVIK_TEST_RESTART_Q")));
    }

    // A damaged entry of the saved display (a contour count no program
    // writes, in the block's drawable record): the case opens with the rest
    // of its display, and one message names the file and lists what was
    // left out.
    void damagedDisplayEntryIsListed()
    {
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("flow.q")}, qPrompt);
        QVERIFY(pSimulation);
        ColourBy(pSimulation, "P[Q]");
        pSimulation->GetBlockItems().value(0)->GetMainSelectable(View())->SetContourCount(977, false);
        qPrompt.m_qFiles << Path("entry.orvik");
        m_pWindow->SlotSaveSimulation();
        // Letting it go writes its display file, kept aside for below.
        CSimulationManager::Instance()->RemoveSimulationFromViewer(pSimulation->GetId(), View());
        Discard();
        const QStringList qWritten = QDir(m_qDir.path()).entryList({"*~analyze.disp"}, QDir::Files);
        QCOMPARE(qWritten.size(), 1);
        QFile qDisplay(Path(qWritten[0]));
        QVERIFY(qDisplay.open(QIODevice::ReadOnly));
        QByteArray qJson = qDisplay.readAll();
        qDisplay.close();
        QFile qFile(Path("entry.orvik"));
        QVERIFY(qFile.open(QIODevice::ReadWrite));
        QByteArray q = qFile.readAll();
        const QByteArray qCount = QByteArray::fromHex("00000000000003d1");
        QVERIFY(q.contains(qCount));
        q.replace(qCount, QByteArray::fromHex("000000000000ffff"));
        QVERIFY(qFile.seek(0) && qFile.write(q) == q.size());
        qFile.close();
        for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(Path(s));

        qPrompt.m_qMessages.clear();
        {
            WindowPixels::SListAnswers qSkip;
            m_pWindow->SlotOpenSimulation(Path("entry.orvik"));
        }
        CPlot3DSimulation* pOpened = Active();
        QVERIFY(pOpened);
        QVERIFY2(qPrompt.m_qMessages.size() == 1, qPrintable(qPrompt.m_qMessages.join("\n")));
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("W:Open Simulation:Parts of the display state of " +
                                                   Path("entry.orvik") + " are damaged and were left out"),
                 qPrintable(qPrompt.m_qMessages[0]));
        QVERIFY2(qPrompt.m_qMessages[0].contains("contour count 65535 out of range"), qPrintable(qPrompt.m_qMessages[0]));
        ISelectable* pBlock = pOpened->GetBlockItems().value(0)->GetMainSelectable(View());
        QCOMPARE(pBlock->GetScalarVariableId(), VariableId(pOpened, "P[Q]"));
        QVERIFY(!Plot3DWindow::DrawnBox(Frame()).isNull());

        // The same entry damaged in a display file, imported: its own
        // message names that file.
        QVERIFY(qJson.contains("\"contourCount\": 977"));
        qJson.replace("\"contourCount\": 977", "\"contourCount\": 99999");
        QFile qEdited(Path("edited.disp"));
        QVERIFY(qEdited.open(QIODevice::WriteOnly) && qEdited.write(qJson) == qJson.size());
        qEdited.close();
        qPrompt.m_qMessages.clear();
        QVERIFY(ImportFirstDisplayFile());
        // One line for the six faces' drawables that carried it.
        QVERIFY2(qPrompt.m_qMessages ==
                     QStringList{"W:Display File:Parts of the display state of " + Path("edited.disp") +
                                 " are damaged and were left out; the rest was applied:\nDrawable display state: "
                                 "contour count 99999 out of range, ignored (6 times)"},
                 qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(pBlock->GetScalarVariableId(), VariableId(pOpened, "P[Q]"));

        // Each entry no drawable can use is listed too, and the drawable
        // keeps what it had.
        const double dThickness = pBlock->GetLineThickness();
        const struct {
            const char* szPattern;
            const char* szValue;
            const char* szListed;
        } aDamaged[] = {
            {"\"colormapName\": \"[^\"]*\"", "\"colormapName\": \"No Such Map\"",
             "colormap name \"No Such Map\" unknown, ignored (6 times)"},
            {"\"annotationColormap\": \"[^\"]*\"", "\"annotationColormap\": \"@@ not base64 @@\"",
             "legend (annotationColormap) is not base64 text, ignored (6 times)"},
            {"\"lineThickness\": [^,\n]*", "\"lineThickness\": 1e308",
             "lineThickness 1e+308 outside 0.1 to 10, ignored (6 times)"},
            {"\"vectorSkip\": [^,\n]*", "\"vectorSkip\": 1e12",
             "vectorSkip 1000000000000 is no whole number from -2147483648 to 2147483647, ignored (6 times)"},
            {"\"colormapRange\": \\[[^\\]]*\\]", "\"colormapRange\": [1e308, -1e308]",
             "colormapRange [1e+308, -1e+308] is no range of two finite numbers, the first not above the second, "
             "ignored (6 times)"},
            {"\"rect\": \\[[^\\]]*\\]", "\"rect\": [0, 0, -5, 1000000000]",
             "View display state: camera rect [0, 0, -5, 1000000000] is no rectangle of whole numbers with a "
             "positive width and height, ignored"},
        };
        for (const auto& d : aDamaged) {
            QString sEdited = QString::fromUtf8(qJson);
            sEdited.replace(QRegularExpression(d.szPattern), d.szValue);
            QVERIFY(sEdited.contains(d.szValue));
            QVERIFY(qEdited.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(qEdited.write(sEdited.toUtf8()) > 0);
            qEdited.close();
            qPrompt.m_qMessages.clear();
            QVERIFY(ImportFirstDisplayFile());
            QVERIFY2(qPrompt.m_qMessages.size() == 1 && qPrompt.m_qMessages[0].endsWith(d.szListed),
                     qPrintable(qPrompt.m_qMessages.join("\n")));
            QCOMPARE(pBlock->GetLineThickness(), dThickness);
        }

        // Taken from the offer as the case opens, the damaged display file
        // goes over the file's own display once: its message comes once.
        Discard();
        for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files))
            if (s != "edited.disp")
                QFile::remove(Path(s));
        qPrompt.m_qMessages.clear();
        {
            WindowPixels::SListAnswers qTake({0});
            m_pWindow->SlotOpenSimulation(Path("entry.orvik"));
            QCOMPARE(qTake.qTitles, QStringList{"Select Display File"});
        }
        QVERIFY(Active());
        QCOMPARE(Active()->GetDisplayFileName(), Path("edited.disp"));
        QVERIFY2(qPrompt.m_qMessages.filter(Path("edited.disp")).size() == 1,
                 qPrintable(qPrompt.m_qMessages.join("\n")));
    }

    // Save As into a folder that cannot take the file: the message says the
    // simulation could not be saved, with the path and the reason, and the
    // case keeps its former file name.
    void saveThatCannotWriteSaysSo()
    {
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("flow.q")}, qPrompt);
        QVERIFY(pSimulation);
        const QString sPath = Path("no/such/folder/case.orvik");
        qPrompt.m_qFiles << sPath;
        m_pWindow->SlotSaveAsSimulation();
        QCOMPARE(qPrompt.m_qMessages.size(), 2); // the file question, then the refusal
        QVERIFY2(qPrompt.m_qMessages[1].startsWith("C:Save Simulation:The simulation could not be saved to " + sPath +
                                                   ": ") &&
                     qPrompt.m_qMessages[1].size() > QString("C:Save Simulation:The simulation could not be saved to " +
                                                             sPath + ": ").size(),
                 qPrintable(qPrompt.m_qMessages[1]));
        QVERIFY(pSimulation->GetFileName().isEmpty());
        QVERIFY(!QFile::exists(sPath));
    }

    // A colouring by a formula of the earlier session: the file keeps no
    // formula, so the reopened case says which variable it could not find
    // and shows the rest as saved.
    void colouringByAFormulaThatIsGone()
    {
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = Read({Path("box.xyz"), Path("flow.q")}, qPrompt);
        QVERIFY(pSimulation);
        auto* pTwice = new CExpressionVariable(pSimulation->GetId(), true);
        pTwice->SetName("Twice");
        pTwice->SetCandidateIds({VariableId(pSimulation, "R")});
        QVERIFY(pTwice->SetFormula("2 * <R>", false, false));
        ColourBy(pSimulation, "Twice");
        CPlot3DSimulation* pOpened = SaveAndReopen("formula.orvik", false, qPrompt);
        QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join("\n")));
        QVERIFY2(m_pWindow->statusBar()->currentMessage().contains("Twice"),
                 qPrintable(m_pWindow->statusBar()->currentMessage()));
        ISelectable* pBlock = pOpened->GetBlockItems().value(0)->GetMainSelectable(View());
        QCOMPARE(pBlock->GetDisplayType(), 2);
        QVERIFY(!Plot3DWindow::DrawnBox(Frame()).isNull());

        // The display file names it too: its warning says so.
        qPrompt.m_qMessages.clear();
        const QStringList qFiles = QDir(m_qDir.path()).entryList({"*~analyze.disp"}, QDir::Files);
        QVERIFY(!qFiles.isEmpty());
        QVERIFY(pOpened->LoadDisplayFile(Path(qFiles.first()), View()));
        QVERIFY2(qPrompt.m_qMessages.join("\n").contains("Variables not found: Twice"),
                 qPrintable(qPrompt.m_qMessages.join("\n")));
        // No other variable takes its place; the rest is applied.
        pBlock = pOpened->GetBlockItems().value(0)->GetMainSelectable(View());
        QCOMPARE(pBlock->GetScalarVariableId(), qint64(-1));
        QCOMPARE(pBlock->GetDisplayType(), 2);
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestPlot3DResults>(argc, argv, true);
}

#include "tst_plot3dresults.moc"
