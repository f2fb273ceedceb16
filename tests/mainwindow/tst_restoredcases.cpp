// Saved cases of the solver modules brought back through the real main
// window: a Tirsa case (a CGNS grid imported, its block shaded) through
// File > Import > Restart > Complete in a new run of the program, and a
// Kovra case whose zones are the blocks of a PLOT3D grid beside it, opened
// with File > Open... after its whole folder moved. The pixels are judged
// at world points of the grids these tests write or copy. Exits 77 without
// a GL context.
#include "core/item.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "modules/tirsa/tirsamodule.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using WindowPixels::SListAnswers;

// The colour the tests shade a block or zone in.
const QColor s_qShade(210, 40, 30);

// Lit red: what a face shaded in s_qShade looks like from any side.
bool IsShadeRed(QRgb c)
{
    return qRed(c) > 2 * qGreen(c) + 20 && qRed(c) > 2 * qBlue(c) + 20;
}

} // namespace

class TestRestoredCases : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    ISimulation* Active() const
    {
        return CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId());
    }
    QString Messages() const { return m_pPrompt->m_qMessages.join('\n'); }
    QStringList Refusals() const { return m_pPrompt->m_qMessages.filter(QRegularExpression("^[WC]:")); }

    // The selectable shaded in s_qShade with Display > Shaded and Shade
    // Color, then nothing selected.
    bool ShadeRed(ISelectable* pSelectable)
    {
        if (!pSelectable)
            return false;
        WindowPixels::Select(*m_pWindow, {pSelectable});
        m_pPrompt->m_qColors << s_qShade;
        const bool bDone = WindowPixels::Command(*m_pWindow, "Display > Shaded") &&
                           WindowPixels::Command(*m_pWindow, "Display > Shade Color");
        WindowPixels::Select(*m_pWindow, {});
        return bDone;
    }

    // Quits the program as a user does, answering the closing questions
    // with "Close", and starts it again.
    void Restart() { QVERIFY(WindowPixels::QuitAndRunAgain(m_pWindow, *m_pPrompt)); }

    bool ImportCompleteRestart(const QString& sPath)
    {
        return WindowPixels::ImportCompleteRestart(*m_pWindow, *m_pPrompt, sPath);
    }

    // Looking down z at the Kovra case's grid (x 0 to 6, y 0 to 1.5, z 0
    // to 1).
    QImage TopView() const { return WindowPixels::RenderBox(*m_pWindow, DVector3D(0, 0, 0), DVector3D(6, 1.5, 1)); }

    static bool SameBox(const QRect& a, const QRect& b)
    {
        return (a.topLeft() - b.topLeft()).manhattanLength() <= 2 &&
               (a.bottomRight() - b.bottomRight()).manhattanLength() <= 2;
    }
    static QString BoxText(const QRect& q)
    {
        return QString("%1,%2 %3x%4").arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height());
    }

    // Whether the active view shows the red block where qSaved boxed it
    // (the restart's camera; not checked for a null box), and, looking down
    // z at the box from the origin to dHigh, red at the middle of its top
    // face with the background at the corner; a failure says what it found.
    bool ShowsRedBlock(const QRect& qSaved, const DVector3D& dHigh) const
    {
        if (!qSaved.isNull()) {
            const QImage qImage = WindowPixels::Render(*m_pWindow);
            const QRect qShown = Plot3DWindow::DrawnBox(qImage);
            if (!SameBox(qShown, qSaved) || !IsShadeRed(qImage.pixel(qShown.center()))) {
                qWarning("drawn at %s, saved at %s, middle %s", qPrintable(BoxText(qShown)), qPrintable(BoxText(qSaved)),
                         qPrintable(WindowPixels::Text(qImage.pixel(qShown.center()))));
                return false;
            }
        }
        const QImage qTop = WindowPixels::RenderBox(*m_pWindow, DVector3D(0, 0, 0), dHigh);
        const QPoint qMiddle =
            WindowPixels::Project(*m_pWindow, DVector3D(0.5 * dHigh.x, 0.5 * dHigh.y, dHigh.z));
        if (!IsShadeRed(qTop.pixel(qMiddle)) || !Plot3DWindow::IsBackground(qTop.pixel(1, 1))) {
            qWarning("top face %s, corner %s", qPrintable(WindowPixels::Text(qTop.pixel(qMiddle))),
                     qPrintable(WindowPixels::Text(qTop.pixel(1, 1))));
            return false;
        }
        return true;
    }

    // The Tirsa case of the tests: a new simulation, the one-hexahedron
    // zone of sCase/grid.cgns imported, its block shaded red, saved as
    // sCase/wing.orvik.
    bool SavedTirsaCase(const QString& sCase)
    {
        using namespace UnsResultWorld;
        if (!WriteCgns(sCase + "/grid.cgns", {Zone("wing", {"wall_body", "far"})}) ||
            !WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"))
            return false;
        m_pPrompt->m_qFiles << sCase + "/grid.cgns";
        if (!WindowPixels::Command(*m_pWindow, "File > Import > CGNS...") || !Active() ||
            Blocks(Active()).size() != 1 || !ShadeRed(Blocks(Active())[0]->GetMainSelectable(View())))
            return false;
        return WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sCase + "/wing.orvik");
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, nullptr);
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void init() { m_pPrompt = std::make_unique<CScriptedPrompt>(); }

    void cleanup()
    {
        WindowPixels::DiscardSimulations();
        m_pPrompt.reset();
    }

    // A saved Tirsa case in a complete restart, the program quit: in the
    // next run the import reopens it from its simulation file, its block
    // and boundary conditions as saved, shaded red where the restart's
    // camera shows it, nothing asked but the file. Imported again with the
    // case open, the case is kept, not opened a second time.
    void tirsaCaseComesBackFromARestart()
    {
        const QString sCase = Path("tirsa");
        QVERIFY2(SavedTirsaCase(sCase), qPrintable(Messages()));
        const QStringList qBCs = UnsResultWorld::BCs(UnsResultWorld::Blocks(Active())[0]);
        QCOMPARE(qBCs.size(), 2);
        WindowPixels::Fit(*m_pWindow);
        const QRect qSaved = Plot3DWindow::DrawnBox(WindowPixels::Render(*m_pWindow));
        QVERIFY(qSaved.width() > 20 && qSaved.height() > 20);
        m_pPrompt->m_qFiles << Path("tirsa.crst");
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Complete"));
        QVERIFY2(QFile::exists(Path("tirsa.crst")), qPrintable(Messages()));
        Restart();
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());

        m_pPrompt->m_qMessages.clear();
        {
            SListAnswers qOffers;
            QVERIFY(ImportCompleteRestart(Path("tirsa.crst")));
            QVERIFY(qOffers.qTitles.isEmpty());
        }
        QVERIFY2(m_pPrompt->m_qMessages.size() == 1 && Active(), qPrintable(Messages()));
        ISimulation* pRestored = Active();
        QCOMPARE(pRestored->GetModuleId(), qint64(CTirsaModule::ModuleId));
        QCOMPARE(pRestored->GetFileName(), sCase + "/wing.orvik");
        const QVector<CUnsBlock*> qBlocks = UnsResultWorld::Blocks(pRestored);
        QCOMPARE(qBlocks.size(), 1);
        QCOMPARE(UnsResultWorld::BCs(qBlocks[0]), qBCs);
        QCOMPARE(UnsResultWorld::GridFiles(pRestored->GetId(), qBlocks[0]->GetId()), QStringList{sCase + "/grid.cgns"});
        // The restart's camera: the block where it was when exported; the
        // unit cube the grid holds.
        QVERIFY(ShowsRedBlock(qSaved, DVector3D(1, 1, 1)));

        const qint64 nOpen = pRestored->GetId();
        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(Path("tirsa.crst")));
        QVERIFY2(m_pPrompt->m_qMessages.size() == 1, qPrintable(Messages()));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), QVector<qint64>{nOpen});
    }

    // A saved Tirsa case with a complete restart inside its folder and one
    // kept elsewhere, the program quit, the case's folder moved: the
    // restart that moved with it reopens the case from the simulation file
    // beside it, its grid read there; the one kept elsewhere opens nothing,
    // and one warning names the restart and the simulation file it looked
    // for.
    void tirsaRestartOfAMovedCase()
    {
        const QString sCase = Path("tirsa-away");
        QVERIFY2(SavedTirsaCase(sCase), qPrintable(Messages()));
        QVERIFY(QDir().mkpath(Path("restarts")));
        for (const QString& sRestart : {sCase + "/away.crst", Path("restarts/away.crst")}) {
            m_pPrompt->m_qFiles << sRestart;
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Complete"));
            QVERIFY2(QFile::exists(sRestart), qPrintable(Messages()));
        }
        Restart();
        const QString sMoved = Path("tirsa-away-moved");
        QVERIFY(QDir().rename(sCase, sMoved));

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(sMoved + "/away.crst"));
        QVERIFY2(Active() && Refusals().isEmpty(), qPrintable(Messages()));
        QCOMPARE(Active()->GetFileName(), sMoved + "/wing.orvik");
        const QVector<CUnsBlock*> qBlocks = UnsResultWorld::Blocks(Active());
        QCOMPARE(qBlocks.size(), 1);
        QCOMPARE(UnsResultWorld::GridFiles(Active()->GetId(), qBlocks[0]->GetId()), QStringList{sMoved + "/grid.cgns"});
        QVERIFY(ShowsRedBlock(QRect(), DVector3D(1, 1, 1)));
        WindowPixels::DiscardSimulations();

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(Path("restarts/away.crst")));
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
        const QStringList qRefusals = Refusals();
        QCOMPARE(qRefusals.size(), 1);
        QVERIFY2(qRefusals.first().contains(Path("restarts/away.crst")) &&
                     qRefusals.first().contains(sCase + "/wing.orvik"),
                 qPrintable(qRefusals.first()));
    }

    // The results of a Tirsa run analysed and never saved, the block shaded
    // red, a complete restart written beside the run folder, the program
    // quit and both moved together: the import analyses the run folder
    // again in its new place, the block drawn red where the restart's
    // camera shows it.
    void tirsaResultsNeverSavedComeBack()
    {
        const QString sRuns = Path("runs");
        QVERIFY(UnsResultWorld::WriteFlowRun(sRuns + "/run", {1}));
        {
            SListAnswers qSkip;
            m_pPrompt->m_qFolders << sRuns + "/run";
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Analyze... > Tirsa"));
        }
        QVERIFY2(Active() && UnsResultWorld::Blocks(Active()).size() == 1, qPrintable(Messages()));
        QVERIFY(Active()->GetFileName().isEmpty());
        QVERIFY(ShadeRed(UnsResultWorld::Blocks(Active())[0]->GetMainSelectable(View())));
        WindowPixels::Fit(*m_pWindow);
        const QRect qSaved = Plot3DWindow::DrawnBox(WindowPixels::Render(*m_pWindow));
        QVERIFY(qSaved.width() > 20 && qSaved.height() > 20);
        m_pPrompt->m_qFiles << sRuns + "/results.crst";
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Complete"));
        QVERIFY2(QFile::exists(sRuns + "/results.crst"), qPrintable(Messages()));
        // A case never saved: Exit asks whether to close it unsaved.
        m_pPrompt->m_qAnswers << true;
        Restart();
        const QString sMoved = Path("runs-moved");
        QVERIFY(QDir().rename(sRuns, sMoved));

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(sMoved + "/results.crst"));
        QVERIFY2(m_pPrompt->m_qMessages.size() == 1 && Active(), qPrintable(Messages()));
        QCOMPARE(Active()->GetModuleId(), qint64(CTirsaModule::ModuleId));
        QCOMPARE(Active()->GetString("Directory", QString()), sMoved + "/run");
        QCOMPARE(UnsResultWorld::Blocks(Active()).size(), 1);
        // The flow zone of the run: the cube 0 .. 4.
        QVERIFY(ShowsRedBlock(qSaved, DVector3D(4, 4, 4)));
    }

    // A Kovra case whose two zones are the blocks of the PLOT3D grid beside
    // it, the first zone shaded red, saved there, the program quit; its
    // whole folder moved: File > Open... of the simulation file in the new
    // place reads both zones' grids from there, says so, and draws the
    // first zone red where the grid file puts it (x 0 to 4) and the second
    // beside it not red (x 4 to 6).
    void kovraCaseMovedWithItsFolder()
    {
        const QString sCase = Path("kovra");
        QVERIFY(QDir().mkpath(sCase));
        QVERIFY(QFile::copy(TestEnv::SourcePath("examples/sample.xyz"), sCase + "/sample.xyz"));
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Kovra"));
        m_pPrompt->m_qFileLists << QStringList{sCase + "/sample.xyz"};
        CListDialog::SetRunHook([](CListDialog& qDialog) {
            qDialog.SetSelectedRows({0, 1});
            qDialog.on_m_pOKB_clicked();
            return int(QDialog::Accepted);
        });
        const bool bImported = WindowPixels::Command(*m_pWindow, "File > Import > Plot3D...");
        CListDialog::SetRunHook({});
        QVERIFY(bImported && Active());
        QCOMPARE(Active()->GetItems(0).size(), 2);
        QVERIFY(ShadeRed(Active()->GetItems(0)[0]->GetMainSelectable(View())));
        const QRect qSaved = Plot3DWindow::DrawnBox(TopView());
        QVERIFY2(WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sCase + "/wing.orvik"), qPrintable(Messages()));
        Restart();
        const QString sMoved = Path("kovra-moved");
        QVERIFY(QDir().rename(sCase, sMoved));

        for (const bool bAccept : {false, true}) {
            SListAnswers qAnswers;
            qAnswers.qRows << (bAccept ? 0 : -1);
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qFiles << sMoved + "/wing.orvik";
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Open..."));
            ISimulation* pOpened = Active();
            QVERIFY2(pOpened && Refusals().isEmpty(), qPrintable(Messages()));
            QCOMPARE(pOpened->GetFileName(), sMoved + "/wing.orvik");
            const QVector<CItem*> qZones = pOpened->GetItems(0);
            QCOMPARE(qZones.size(), 2);
            for (CItem* pZone : qZones) {
                QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), sMoved + "/sample.xyz");
                QCOMPARE(UnsResultWorld::GridFiles(pOpened->GetId(), pZone->GetId()), QStringList{sMoved + "/sample.xyz"});
            }
            const QString sStatus = WindowPixels::StatusText(*m_pWindow);
            QVERIFY2(sStatus.contains("new place") && sStatus.contains(sMoved + "/sample.xyz"), qPrintable(sStatus));
            const QImage qTop = TopView();
            for (const DVector3D& d : {DVector3D(1.5, 0.75, 1.0), DVector3D(3.0, 0.5, 1.0)}) {
                const QPoint q = WindowPixels::Project(*m_pWindow, d);
                QVERIFY2(IsShadeRed(qTop.pixel(q)), qPrintable(WindowPixels::Text(qTop.pixel(q))));
            }
            // Both zones drawn as before: the outline of the second ends
            // at x = 6.
            const QRect qDrawn = Plot3DWindow::DrawnBox(qTop);
            QVERIFY2(SameBox(qDrawn, qSaved), qPrintable(BoxText(qDrawn) + " saved " + BoxText(qSaved)));
            QVERIFY(std::abs(qDrawn.right() - WindowPixels::Project(*m_pWindow, DVector3D(6, 0.75, 1)).x()) <= 2);
            WindowPixels::DiscardSimulations();
        }
        QVERIFY(!QFileInfo::exists(sCase));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestRestoredCases>(argc, argv, true);
}

#include "tst_restoredcases.moc"
