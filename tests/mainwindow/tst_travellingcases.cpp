// Cases that travel and come back, through the real main window and judged
// by the pixels a user sees: a PLOT3D block (a grid and a Q file that
// gfortran writes at run time) shaded by a derived variable, saved, copied
// into another folder under another name and opened there; the display
// file a user accepts when reopening (and Skip); the display files of two
// cases closed in the same second; a formula variable made in the
// expression dialog, back in the next run of the program with the case
// coloured by it. The expected colours come from the colour table at values
// computed here from the Q file. Exits 77 without a GL context.
#include "core/item.h"
#include "docks/listdialog.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/expressiondialog.h"
#include "postprocessing/timedock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/annotationcolormap.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/colourboxprogram.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/paintcounter.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QAbstractButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The coloured box of the window tests (support/colourboxprogram.h).
const char* const s_szGenerator = ColourBoxProgram();

// The colour a Tirsa block is shaded in.
const QColor s_qShade(210, 40, 30);

// For the box's grid: a series of two Q files whose density at step n is
// 10 + n x, and a function file of one variable (y).
const char* const s_szStepsGenerator = R"(
program gen
  implicit none
  integer, parameter :: ni = 6, nj = 5, nk = 3
  real(8) :: q(ni, nj, nk, 5), f(ni, nj, nk)
  integer :: i, j, n
  character(len=12) :: name
  do j = 1, nj
    f(:, j, :) = dble(j - 1)
  end do
  do n = 1, 2
    do i = 1, ni
      q(i, :, :, 1) = 10.0d0 + n * (i - 1)
    end do
    q(:, :, :, 2) = 0.3d0 * q(:, :, :, 1)
    q(:, :, :, 3) = 0.0d0
    q(:, :, :, 4) = 0.0d0
    q(:, :, :, 5) = 2.545d0 * q(:, :, :, 1)
    write(name, '(a, i4.4, a)') 'steps.', n, '.q'
    call writeq(name, q)
  end do
  open(12, file='extra.f', form='unformatted', access='sequential')
  write(12) 1
  write(12) ni, nj, nk, 1
  write(12) f
  close(12)
)";

using WindowPixels::SListAnswers;

} // namespace

class TestTravellingCases : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    Plot3DRecords::SQBlock m_sBox;
    Plot3DRecords::SQBlock m_sFlipped;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    CPlot3DSimulation* Active() const { return Plot3DWindow::Active(*m_pWindow); }

    // A data folder of its own for each case, so that display files of one
    // test are not offered in another.
    QString DataFolder(const QString& sName) const
    {
        TestEnv::CopyFiles(m_qDir.path(), Path(sName), {"box.xyz", "box.q", "flipped.q"});
        return Path(sName);
    }

    static double Value(const Plot3DRecords::SQBlock& s, const QString& sName, int i, int j, int k)
    {
        if (sName == "TwoP")
            return 2.0 * Value(s, "P[Q]", i, j, k);
        return Plot3DRecords::FlowAt(s, s.Node(i, j, k))[sName];
    }
    static QPair<double, double> Range(const Plot3DRecords::SQBlock& s, const QString& sName)
    {
        double lo = 1e300, hi = -1e300;
        for (int k = 1; k <= s.nk; ++k)
            for (int j = 1; j <= s.nj; ++j)
                for (int i = 1; i <= s.ni; ++i) {
                    lo = std::min(lo, Value(s, sName, i, j, k));
                    hi = std::max(hi, Value(s, sName, i, j, k));
                }
        return qMakePair(lo, hi);
    }

    QImage Frame(const DVector3D& dOffset = DVector3D()) const
    {
        return WindowPixels::RenderBox(*m_pWindow, DVector3D(-0.5, -0.5, -0.5) + dOffset,
                                       DVector3D(5.5, 4.5, 1.5) + dOffset);
    }

    // Whether the top face of the block shows the variable's colours at
    // some interior nodes (over the data's range, or the given one, in the
    // colour table; the block moved by the offset); a failure says what was
    // found.
    bool ShowsColouring(const QImage& qImage, const Plot3DRecords::SQBlock& s, const QString& sName,
                        const QPair<double, double>& qGiven = {0.0, -1.0}, int nTable = 17,
                        const DVector3D& dOffset = DVector3D()) const
    {
        const QPair<double, double> qRange = qGiven.first <= qGiven.second ? qGiven : Range(s, sName);
        return ColourBoxTopShows(
            *m_pWindow, qImage, {QPoint(2, 2), QPoint(3, 4), QPoint(5, 3), QPoint(4, 2)},
            [&](int i, int j) { return Value(s, sName, i, j, 3); }, qRange.first, qRange.second, sName, nTable, dOffset);
    }

    ISelectable* Block(CPlot3DSimulation* pSimulation) const { return Plot3DWindow::Block(*m_pWindow, pSimulation); }

    // The block of the active simulation shaded by the variable, through
    // the window's commands and the tool bar's Scalar field.
    bool Colour(const QString& sName) { return WindowPixels::ShadeBy(*m_pWindow, Block(Active()), sName); }

    bool SaveAs(const QString& sPath) { return WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sPath); }

    void DiscardAll() { WindowPixels::DiscardSimulations(); }

    // Quits the program as a user does, answering the closing questions
    // with "Close", and starts it again: a new window with new modules.
    void Restart() { QVERIFY(WindowPixels::QuitAndRunAgain(m_pWindow, *m_pPrompt)); }

    // Every file of the folder copied into a new one.
    static bool CopyFolder(const QString& sFrom, const QString& sTo) { return TestEnv::CopyFiles(sFrom, sTo); }

    // A PLOT3D case of its own data folder, shaded by P[Q] and saved beside
    // its data as cone.orvik: the folder, empty when a step failed.
    QString ColouredCaseSaved(const QString& sName)
    {
        const QString sData = DataFolder(sName);
        {
            SListAnswers qSkip;
            if (!WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}))
                return QString();
        }
        return Colour("P[Q]") && SaveAs(sData + "/cone.orvik") ? sData : QString();
    }

    bool ExportCompleteRestart(const QString& sPath)
    {
        return WindowPixels::ExportCompleteRestart(*m_pWindow, *m_pPrompt, sPath);
    }

    bool ImportCompleteRestart(const QString& sPath)
    {
        return WindowPixels::ImportCompleteRestart(*m_pWindow, *m_pPrompt, sPath);
    }

    QStringList Refusals() const { return m_pPrompt->m_qMessages.filter(QRegularExpression("^[WC]:")); }

    bool StatusNamesMissingVariables() const
    {
        return WindowPixels::StatusText(*m_pWindow).contains("Variables not found");
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, s_szGenerator);
        QVERIFY(m_pWindow);
        m_sBox = Plot3DRecords::ReadQ(Path("box.q"));
        m_sFlipped = Plot3DRecords::ReadQ(Path("flipped.q"));
        QCOMPARE(m_sBox.Count(), 6 * 5 * 3);
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void init() { m_pPrompt = std::make_unique<CScriptedPrompt>(); }

    void cleanup()
    {
        DiscardAll();
        CDisplayStateFile::SetClock(nullptr);
        m_pPrompt.reset();
    }

    // Saved shaded by P[Q], copied into another folder under another name
    // (and renamed in its own folder): each copy opens coloured, with no
    // word of variables not found.
    void copiedCaseKeepsItsColouring()
    {
        const QString sData = DataFolder("copied");
        QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
        QVERIFY(Colour("P[Q]"));
        QVERIFY(ShowsColouring(Frame(), m_sBox, "P[Q]"));
        QVERIFY(QDir().mkpath(Path("saved")));
        QVERIFY2(SaveAs(Path("saved/box.orvik")), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // The program quit: the display file it leaves names the case by
        // the file it had then.
        Restart();
        QCOMPARE(QDir(sData).entryList({"*.disp"}, QDir::Files).size(), 1);

        QVERIFY(QDir().mkpath(Path("elsewhere")));
        QVERIFY(QFile::copy(Path("saved/box.orvik"), Path("elsewhere/colleague.orvik")));
        QVERIFY(QFile::rename(Path("saved/box.orvik"), Path("saved/kept.orvik")));
        for (const char* sz : {"elsewhere/colleague.orvik", "saved/kept.orvik"}) {
            m_pPrompt->m_qMessages.clear();
            m_pWindow->SlotOpenSimulation(Path(sz));
            QVERIFY2(Active(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QCOMPARE(Active()->GetFileName(), Path(sz));
            QVERIFY2(!StatusNamesMissingVariables(), qPrintable(WindowPixels::StatusText(*m_pWindow)));
            QVERIFY2(ShowsColouring(Frame(), m_sBox, "P[Q]"), sz);
            // The display file of the case under its former name, chosen
            // with File > Import > Analyze Display..., colours it again.
            QVERIFY(Colour("R"));
            QVERIFY(ShowsColouring(Frame(), m_sBox, "R"));
            m_pPrompt->m_qDialogRunners << [](QDialog& qDialog) {
                auto* pList = qobject_cast<CListDialog*>(&qDialog);
                if (!pList)
                    return int(QDialog::Rejected);
                pList->SetSelectedRows({0});
                pList->on_m_pOKB_clicked();
                return int(QDialog::Accepted);
            };
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Import > Analyze Display..."));
            QVERIFY(m_pPrompt->m_qDialogRunners.isEmpty());
            QVERIFY2(!StatusNamesMissingVariables(), qPrintable(WindowPixels::StatusText(*m_pWindow)));
            QVERIFY2(m_pPrompt->m_qMessages.filter(QRegularExpression("^[WC]:")).isEmpty(),
                     qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QVERIFY(ShowsColouring(Frame(), m_sBox, "P[Q]"));
            DiscardAll();
        }
    }

    // A case moved with its folder, opened in the new place and saved: its
    // tab and tool tip name the new folder. A copy of its view, and then the
    // first view beside another copy, close with their close buttons asking
    // nothing, the case staying in the view left; a view that alone shows a
    // second case asks about that case's display file only, stays when the
    // question is cancelled and takes the case with it when it is answered.
    // The close button of the only view says why the view stays.
    void movedCaseNamesItsNewPlace()
    {
        QVERIFY(!ColouredCaseSaved("named").isEmpty());
        DiscardAll();
        QVERIFY(QDir().rename(Path("named"), Path("named-moved")));
        {
            SListAnswers qSkip;
            m_pWindow->SlotOpenSimulation(Path("named-moved/cone.orvik"));
        }
        QVERIFY2(Active(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        m_pWindow->SlotSaveSimulation();
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        QCOMPARE(pTabs->tabText(pTabs->currentIndex()), QString("named-moved-Plot3D"));
        QCOMPARE(pTabs->tabToolTip(pTabs->currentIndex()), Path("named-moved"));
        QCOMPARE(Active()->GetToolTip(), Path("named-moved"));

        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nCase = Active()->GetId();
        const auto fnClose = [](COglViewer* pView) {
            auto* pClose = pView->findChild<QAbstractButton*>("m_pCloseViewB");
            QVERIFY(pClose);
            pClose->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        for (const bool bFirst : {false, true}) {
            m_pWindow->SlotViewerSplit(m_pWindow->GetActiveViewer()->GetViewKey(), Qt::Vertical, ViewSplitCopy, 0);
            QCOMPARE(m_pWindow->GetViewers().size(), 2);
            m_pPrompt->m_qMessages.clear();
            fnClose(bFirst ? m_pWindow->GetViewers().first() : m_pWindow->GetViewers().last());
            QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QCOMPARE(m_pWindow->GetViewers().size(), 1);
            QVERIFY(pManager->IsSimulationInViewer(m_pWindow->GetViewers().first()->GetViewId(), nCase));
        }

        m_pWindow->SlotViewerSplit(m_pWindow->GetActiveViewer()->GetViewKey(), Qt::Vertical, ViewSplitEmpty, 0);
        QCOMPARE(m_pWindow->GetViewers().size(), 2);
        COglViewer* pOwn = m_pWindow->GetViewers().last();
        QCOMPARE(m_pWindow->GetActiveViewer(), pOwn);
        const QString sOther = DataFolder("other");
        {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sOther + "/box.xyz", sOther + "/flipped.q"}));
        }
        const qint64 nOther = Active()->GetId();
        const QString sOtherName = Active()->GetName();
        QCOMPARE(pManager->GetViewerIdsOfSimulation(nOther), QVector<qint64>{pOwn->GetViewId()});
        const QString sQuestion = QString("B:Close Simulation:Would you like to save '%1' (%2) display file with a "
                                          "different name?");
        for (const int nChoice : {-1, 1}) {
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qChoices = {nChoice};
            fnClose(pOwn);
            QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
            QVERIFY2(m_pPrompt->m_qMessages.first().startsWith(sQuestion.arg(sOtherName, sOther)),
                     qPrintable(m_pPrompt->m_qMessages.first()));
            if (nChoice == -1) {
                QCOMPARE(m_pWindow->GetViewers().size(), 2);
                QVERIFY(pManager->GetSimulation(nOther));
            }
        }
        QCOMPARE(m_pWindow->GetViewers().size(), 1);
        QCOMPARE(pManager->GetSimulationIds(), QVector<qint64>{nCase});

        m_pWindow->GetViewers().first()->findChild<QAbstractButton*>("m_pCloseViewB")->click();
        QCOMPARE(m_pWindow->GetViewers().size(), 1);
        const QString sStatus = WindowPixels::StatusText(*m_pWindow);
        QVERIFY2(sStatus.contains("cannot be closed"), qPrintable(sStatus));
    }

    // A copy whose data files are not where it names them: the open is
    // refused with a message that names the files it looked for.
    void copyWithoutItsData()
    {
        const QString sData = DataFolder("gone");
        {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
        }
        // In a folder of its own: no file of the data's names lies beside it.
        QVERIFY(QDir().mkpath(Path("gone-case")));
        QVERIFY(SaveAs(Path("gone-case/gone.orvik")));
        DiscardAll();
        QVERIFY(QDir().rename(sData, Path("gone-moved")));
        m_pPrompt->m_qMessages.clear();
        m_pWindow->SlotOpenSimulation(Path("gone-case/gone.orvik"));
        QVERIFY(!Active());
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
        const QStringList qErrors = m_pPrompt->m_qMessages.filter(QRegularExpression("^C:"));
        QCOMPARE(qErrors.size(), 1);
        for (const char* sz : {"/box.xyz", "/box.q"})
            QVERIFY2(qErrors.first().contains(sData + sz), qPrintable(qErrors.first()));
    }

    // A case moved with its whole folder (copied elsewhere, the original
    // folder renamed away): File > Open of the copied simulation file draws
    // it coloured from the data beside it, with the display file it offers
    // or without, and says so in the status bar; the data dialog given the
    // copied display file reads the data beside it and draws it coloured.
    void caseMovedWithItsFolder()
    {
        QVERIFY(!ColouredCaseSaved("moving").isEmpty());
        // The program quit: it leaves the case's display file beside it.
        Restart();
        QCOMPARE(QDir(Path("moving")).entryList({"*.disp"}, QDir::Files).size(), 1);
        const QString sMoved = Path("moved");
        QVERIFY(CopyFolder(Path("moving"), sMoved));
        QVERIFY(QDir().rename(Path("moving"), Path("moving-renamed")));
        const QString sDisplay = QDir(sMoved).filePath(QDir(sMoved).entryList({"*.disp"}, QDir::Files).value(0));

        for (const bool bAccept : {false, true}) {
            SListAnswers qAnswers;
            qAnswers.qRows << (bAccept ? 0 : -1);
            m_pPrompt->m_qMessages.clear();
            m_pWindow->SlotOpenSimulation(sMoved + "/cone.orvik");
            QVERIFY2(Active(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QCOMPARE(qAnswers.qTitles, QStringList{"Select Display File"});
            QVERIFY2(Refusals().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QCOMPARE(Active()->GetGridFile(), sMoved + "/box.xyz");
            QCOMPARE(Active()->GetQFile(), sMoved + "/box.q");
            QCOMPARE(Active()->GetString("Directory", QString()), sMoved);
            const QString sStatus = WindowPixels::StatusText(*m_pWindow);
            QVERIFY2(sStatus.contains("new place") && sStatus.contains(sMoved + "/box.xyz"), qPrintable(sStatus));
            QVERIFY2(ShowsColouring(Frame(), m_sBox, "P[Q]"), bAccept ? "display file accepted" : "skipped");
            DiscardAll();
        }

        // Analyze > PLOT3D, the display file chosen in the data dialog.
        QAction* pAnalyze = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pAnalyze);
        CPlot3DDialog::SetFileChooser([sDisplay](const QString&, const QString&, const QString&) { return sDisplay; });
        CPlot3DDialog::SetRunHook([](CPlot3DDialog& qDialog) {
            qDialog.SlotPushButtonClicked(QPoint(4, -1), 0);
            qDialog.on_m_pOKB_clicked();
            return qDialog.result();
        });
        m_pPrompt->m_qMessages.clear();
        pAnalyze->trigger();
        CPlot3DDialog::SetRunHook({});
        CPlot3DDialog::SetFileChooser({});
        QVERIFY2(Active() && Refusals().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Active()->GetGridFile(), sMoved + "/box.xyz");
        QVERIFY(ShowsColouring(Frame(), m_sBox, "P[Q]"));
    }

    // A Tirsa case made by a CGNS import, its block shaded red, saved beside
    // its grid, its folder copied elsewhere and the original renamed away:
    // File > Open of the copy draws its block red from the grid beside it,
    // says so in the status bar, and its "Directory" (the imported grid)
    // follows.
    void tirsaCaseMovedWithItsFolder()
    {
        const QString sCase = Path("tirsa");
        QVERIFY(UnsResultWorld::WriteCgns(sCase + "/grid.cgns", {UnsResultWorld::Zone("wing", {"wall_body", "far"})}));
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"));
        m_pPrompt->m_qFiles << sCase + "/grid.cgns";
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Import > CGNS..."));
        ISimulation* pMade = CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId());
        QVERIFY(pMade && UnsResultWorld::Blocks(pMade).size() == 1);
        WindowPixels::Select(*m_pWindow, {UnsResultWorld::Blocks(pMade)[0]->GetMainSelectable(View())});
        m_pPrompt->m_qColors << s_qShade;
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shaded"));
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shade Color"));
        WindowPixels::Select(*m_pWindow, {});
        m_pPrompt->m_qFiles << sCase + "/wing.orvik";
        m_pWindow->SlotSaveSimulation();
        QVERIFY2(QFile::exists(sCase + "/wing.orvik"), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        Restart();
        const QString sMoved = Path("tirsa-moved");
        QVERIFY(CopyFolder(sCase, sMoved));
        QVERIFY(QDir().rename(sCase, Path("tirsa-renamed")));

        m_pPrompt->m_qMessages.clear();
        SListAnswers qSkip;
        m_pWindow->SlotOpenSimulation(sMoved + "/wing.orvik");
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_pWindow->GetActiveSimulationId());
        QVERIFY2(pSimulation && Refusals().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        const QVector<CUnsBlock*> qBlocks = UnsResultWorld::Blocks(pSimulation);
        QCOMPARE(qBlocks.size(), 1);
        QCOMPARE(qBlocks[0]->GetString("Grid.AbsoluteFileName", QString()), sMoved + "/grid.cgns");
        QCOMPARE(pSimulation->GetString("Directory", QString()), sMoved + "/grid.cgns");
        const QString sStatus = WindowPixels::StatusText(*m_pWindow);
        QVERIFY2(sStatus.contains("new place") && sStatus.contains(sMoved + "/grid.cgns"), qPrintable(sStatus));
        WindowPixels::Fit(*m_pWindow);
        const QImage qImage = WindowPixels::Render(*m_pWindow);
        const QRect qDrawn = Plot3DWindow::DrawnBox(qImage);
        QVERIFY2(qDrawn.width() > qImage.width() / 4 && qDrawn.height() > qImage.height() / 8,
                 qPrintable(QString("drawn box %1 x %2").arg(qDrawn.width()).arg(qDrawn.height())));
        // In the colour it was saved with: red, lit more or less.
        const QRgb c = qImage.pixel(qDrawn.center());
        QVERIFY2(qRed(c) > 2 * qGreen(c) + 20 && qRed(c) > 2 * qBlue(c) + 20, qPrintable(WindowPixels::Text(c)));
    }

    // With a copy of a saved case open under another name, a complete
    // restart made from the original keeps the copy open (nothing closed,
    // nothing reopened), and File > Save then changes the copy's bytes
    // only.
    void restartKeepsTheCopyOpen()
    {
        const QString sData = ColouredCaseSaved("kept");
        QVERIFY(!sData.isEmpty());
        QVERIFY(ExportCompleteRestart(Path("kept.crst")));
        DiscardAll();
        QVERIFY(QFile::copy(sData + "/cone.orvik", sData + "/cone-copy.orvik"));
        const QByteArray qOriginal = FileSha256(sData + "/cone.orvik");
        const QByteArray qCopy = FileSha256(sData + "/cone-copy.orvik");
        {
            SListAnswers qSkip;
            m_pWindow->SlotOpenSimulation(sData + "/cone-copy.orvik");
        }
        QVERIFY(Active());
        const CPlot3DSimulation* pCopy = Active();
        const qint64 nCopy = pCopy->GetId();

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(Path("kept.crst")));
        QVERIFY2(Refusals().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), QVector<qint64>{nCopy});
        QVERIFY(Active() == pCopy);
        QCOMPARE(Active()->GetFileName(), sData + "/cone-copy.orvik");
        QTRY_VERIFY_WITH_TIMEOUT(ShowsColouring(WindowPixels::Shown(*m_pWindow), m_sBox, "P[Q]"), 3000);

        QVERIFY(Colour("R"));
        m_pPrompt->m_qMessages.clear();
        m_pWindow->SlotSaveSimulation();
        QVERIFY2(m_pPrompt->m_qMessages.isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(FileSha256(sData + "/cone.orvik"), qOriginal);
        QVERIFY(FileSha256(sData + "/cone-copy.orvik") != qCopy);
    }

    // The folder of a saved case, with the complete restart made of it,
    // moved away: in a new run the restart draws the case from its data
    // files in the new place. A restart kept elsewhere, where neither the
    // simulation file nor its data are found, skips the case with one
    // message that names the restart and the simulation file.
    void restartOfAMovedCase()
    {
        const QString sData = ColouredCaseSaved("away");
        QVERIFY(!sData.isEmpty());
        QVERIFY(ExportCompleteRestart(sData + "/away.crst"));
        QVERIFY(QDir().mkpath(Path("restarts")));
        QVERIFY(ExportCompleteRestart(Path("restarts/away.crst")));
        Restart();
        const QString sMoved = Path("away-moved");
        QVERIFY(QDir().rename(sData, sMoved));

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(sMoved + "/away.crst"));
        QVERIFY2(Active() && Refusals().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Active()->GetGridFile(), sMoved + "/box.xyz");
        QTRY_VERIFY_WITH_TIMEOUT(ShowsColouring(WindowPixels::Shown(*m_pWindow), m_sBox, "P[Q]"), 3000);
        QVERIFY(ShowsColouring(Frame(), m_sBox, "P[Q]"));
        DiscardAll();

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(Path("restarts/away.crst")));
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
        const QStringList qRefusals = Refusals();
        QCOMPARE(qRefusals.size(), 1);
        QVERIFY2(qRefusals.first().contains(Path("restarts/away.crst")) &&
                     qRefusals.first().contains(sData + "/cone.orvik") &&
                     !qRefusals.first().contains("Failed to open"),
                 qPrintable(qRefusals.first()));
    }

    // The steps of a user: a transient Q series and a function file read
    // through the data dialog, the block shaded by R, translated, the
    // Viridis colormap with the maximum 35 and the legend, the second time
    // step shown; saved, translated once more, exported as a complete
    // restart, the program quit. Imported in the next run, the block comes
    // back at the exported time, coloured by R with Viridis over 10 .. 35,
    // its legend shown.
    void restartOfASavedCaseComesBackAsExported()
    {
        const QString sData = Path("steps");
        QVERIFY(QDir().mkpath(sData));
        QVERIFY(QFile::copy(Path("box.xyz"), sData + "/steps.xyz"));
        QString sError;
        QVERIFY2(TestEnv::RunFortran(sData, Plot3DRecords::WithQWriter(s_szStepsGenerator).constData(), &sError),
                 qPrintable(sError));
        const Plot3DRecords::SQBlock sSecond = Plot3DRecords::ReadQ(sData + "/steps.0002.q");
        QCOMPARE(sSecond.Count(), 6 * 5 * 3);
        m_pPrompt->m_qNameLists << QStringList{"Extra"};
        QVERIFY2(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/steps.xyz", sData + "/steps.0001.q", sData + "/extra.f"},
                                          true),
                 qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Active()->GetFunctionFileList(), QStringList{sData + "/extra.f"});
        QCOMPARE(Active()->GetTimeCount(), 2);
        QVERIFY(Colour("R"));
        const auto fnTranslate = [this](const QString& sOffset) {
            return WindowPixels::Translate(*m_pWindow, Block(Active()), sOffset);
        };
        QVERIFY(fnTranslate("0 3 0"));
        WindowPixels::Select(*m_pWindow, {Block(Active())});
        m_pPrompt->m_qDialogRunners << [](QDialog& q) {
            auto* pTable = q.findChild<QComboBox*>("m_pColormapCB");
            auto* pMax = q.findChild<QLineEdit*>("m_pMaxE");
            auto* pOK = q.findChild<QPushButton*>("m_pOKB");
            if (!pTable || !pMax || !pOK || pTable->findText("Viridis") < 0)
                return int(QDialog::Rejected);
            pTable->setCurrentIndex(pTable->findText("Viridis"));
            pMax->setText("35");
            emit pMax->editingFinished();
            pOK->click();
            return int(QDialog::Accepted);
        };
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Colormap Dialog"));
        QVERIFY(m_pPrompt->m_qDialogRunners.isEmpty());
        WindowPixels::Select(*m_pWindow, {});
        auto* pTime = m_pWindow->findChild<CTimeDock*>();
        QVERIFY(pTime);
        pTime->SetCurrentValue(2.0, 1);
        const double dExported = CSimulationManager::Instance()->GetTime(View(), Active()->GetId(), false);
        const DVector3D dSaved(0, 3, 0);
        const QPair<double, double> qRange(10.0, 35.0);
        const int nViridis = 16;
        QVERIFY(ShowsColouring(Frame(dSaved), sSecond, "R", qRange, nViridis, dSaved));
        const auto fnToggleLegend = [this] {
            WindowPixels::Select(*m_pWindow, {Block(Active())});
            const bool bDone = WindowPixels::Command(*m_pWindow, "Context > Show / Hide Legend");
            WindowPixels::Select(*m_pWindow, {});
            return bDone;
        };
        QVERIFY(fnToggleLegend());
        QCOMPARE(WindowPixels::ShownLegends(*m_pWindow).size(), 1);
        QVERIFY(SaveAs(sData + "/steps.orvik"));
        QVERIFY(fnTranslate("0 0 1"));
        QVERIFY(ExportCompleteRestart(sData + "/steps.crst"));
        // The translation after the save makes Exit ask; closing without
        // saving it is the answer here.
        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qAnswers << true;
        Restart();
        QCOMPARE(m_pPrompt->m_qMessages.filter("Q:").size(), 1);

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(sData + "/steps.crst"));
        QVERIFY2(Active() && Refusals().isEmpty(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Active()->GetFileName(), sData + "/steps.orvik");
        QCOMPARE(CSimulationManager::Instance()->GetTime(View(), Active()->GetId(), false), dExported);
        const QPair<double, double> qShown = CSelectableManager::Instance()->GetScalarRange({Block(Active())}, false);
        QCOMPARE(qShown, qRange);
        const QList<CAnnotationColormap*> qLegends = WindowPixels::ShownLegends(*m_pWindow);
        QCOMPARE(qLegends.size(), 1);
        QCOMPARE(qLegends.first()->GetTitleText(), QString("R"));
        // The saved place (the translation after the save was not saved),
        // the legend hidden again so that it covers none of the block.
        QVERIFY(fnToggleLegend());
        QTRY_VERIFY_WITH_TIMEOUT(ShowsColouring(WindowPixels::Shown(*m_pWindow), sSecond, "R", qRange, nViridis, dSaved),
                                 3000);
        QVERIFY(ShowsColouring(Frame(dSaved), sSecond, "R", qRange, nViridis, dSaved));
    }

    // With the original open, its copy opens coloured as well, and each
    // keeps its own variable: closing the original leaves the copy coloured.
    void copyBesideItsOriginal()
    {
        const QString sData = DataFolder("pair");
        SListAnswers qSkip;
        QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
        QVERIFY(Colour("P[Q]"));
        QVERIFY(SaveAs(sData + "/original.orvik"));
        const qint64 nOriginal = Active()->GetId();
        QVERIFY(QFile::copy(sData + "/original.orvik", sData + "/copy.orvik"));
        m_pWindow->SlotOpenSimulation(sData + "/copy.orvik");
        CPlot3DSimulation* pCopy = Active();
        QVERIFY(pCopy && pCopy->GetId() != nOriginal);
        CSimulationManager::Instance()->DiscardSimulation(nOriginal);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ShowsColouring(Frame(), m_sBox, "P[Q]"));
    }

    // Saved shaded by P[Q], its tab closed answering Close, and the same
    // file opened again in the same run (Skip, then the display file the
    // close wrote): coloured each time, as after a new run of the program.
    // Alone the reopened case takes the closed one's id again; with a later
    // case still open it takes a new one.
    void reopenedInTheSameRun_data()
    {
        QTest::addColumn<bool>("bLaterCase");
        QTest::newRow("alone") << false;
        QTest::newRow("a later case open") << true;
    }

    void reopenedInTheSameRun()
    {
        QFETCH(bool, bLaterCase);
        const QString sData = DataFolder(bLaterCase ? "again-beside" : "again");
        {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
        }
        QVERIFY(Colour("P[Q]"));
        QVERIFY(ShowsColouring(Frame(), m_sBox, "P[Q]"));
        QVERIFY(SaveAs(sData + "/again.orvik"));
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        qint64 nLater = -1;
        if (bLaterCase) {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/flipped.q"}));
            nLater = Active()->GetId();
        }
        for (const bool bAccept : {false, true}) {
            // The case's tab made current, then closed.
            int nTab = -1;
            for (int n = 0; n < pTabs->count(); ++n)
                if (auto* pPanel = qobject_cast<CItemPanel*>(pTabs->widget(n)))
                    if (pPanel->GetSimulationId() != nLater && pPanel->GetSimulationId() != -1)
                        nTab = n;
            QVERIFY(nTab >= 0);
            pTabs->setCurrentIndex(nTab);
            const qint64 nClosed = qobject_cast<CItemPanel*>(pTabs->widget(nTab))->GetSimulationId();
            m_pPrompt->m_bAnswerYes = true;
            m_pPrompt->m_qChoices = {1};
            emit pTabs->tabCloseRequested(nTab);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!CSimulationManager::Instance()->GetSimulation(nClosed));
            QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), bLaterCase ? 1 : 0);

            SListAnswers qAnswers;
            qAnswers.qRows << (bAccept ? 0 : -1);
            m_pPrompt->m_qMessages.clear();
            m_pWindow->SlotOpenSimulation(sData + "/again.orvik");
            QVERIFY2(Active() && Active()->GetId() != nLater, qPrintable(m_pPrompt->m_qMessages.join('\n')));
            if (!bAccept)
                QCOMPARE(Active()->GetId() == nClosed, !bLaterCase);
            QVERIFY2(!StatusNamesMissingVariables(), qPrintable(WindowPixels::StatusText(*m_pWindow)));
            // What the view shows once the open's events are through, then
            // a frame drawn anew.
            QTRY_VERIFY2_WITH_TIMEOUT(ShowsColouring(WindowPixels::Shown(*m_pWindow), m_sBox, "P[Q]"),
                                      bAccept ? "accepted" : "skipped", 3000);
            QVERIFY2(ShowsColouring(Frame(), m_sBox, "P[Q]"), bAccept ? "accepted" : "skipped");
        }
    }

    // A case never saved, opened through the PLOT3D dialog, closed by its
    // tab and opened again in the same run, exported as a complete restart:
    // imported in the same run after its tab closed, and in a new run, it
    // is drawn at once as exported, nothing asked but the file.
    void restartAfterReopenDraws()
    {
        const QString sData = DataFolder("restart");
        // The tab list of the window of the time (a new run has another).
        const auto closeTab = [&]() {
            auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
            if (!pTabs)
                return false;
            m_pPrompt->m_bAnswerYes = true;
            m_pPrompt->m_qChoices = {1};
            emit pTabs->tabCloseRequested(pTabs->currentIndex());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return CSimulationManager::Instance()->GetSimulationIds().isEmpty();
        };
        for (int n = 0; n < 2; ++n) {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
            QVERIFY(Colour("P[Q]"));
            QVERIFY(ShowsColouring(Frame(), m_sBox, "P[Q]"));
            if (n == 0)
                QVERIFY(closeTab());
        }
        const QString sRestart = Path("unsaved.crst");
        m_pPrompt->m_qFiles << sRestart;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Complete"));
        QVERIFY2(QFile::exists(sRestart), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(closeTab());

        for (const bool bNewRun : {false, true}) {
            if (bNewRun)
                Restart();
            SListAnswers qOffers;
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qFiles << sRestart;
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Import > Restart > Complete (Data and Display)"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(Active() && m_pPrompt->m_qMessages.size() == 1, qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QVERIFY(qOffers.qTitles.isEmpty());
            QTRY_VERIFY2_WITH_TIMEOUT(ShowsColouring(WindowPixels::Shown(*m_pWindow), m_sBox, "P[Q]"),
                                      bNewRun ? "new run" : "same run", 3000);
            QVERIFY(closeTab());
        }
    }

    // Saved shaded by P[Q], changed to R, the program quit answering Close:
    // reopening offers the display file the quit wrote first, and accepting
    // it shows R; Skip shows P[Q]. Both views are painted without any
    // further event from the user.
    void acceptedDisplayFileIsShown()
    {
        const QString sData = DataFolder("accepted");
        {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
        }
        QVERIFY(Colour("P[Q]"));
        QVERIFY(SaveAs(sData + "/case.orvik"));
        QVERIFY(Colour("R"));
        QVERIFY(ShowsColouring(Frame(), m_sBox, "R"));
        Restart();
        const QStringList qWritten = QDir(sData).entryList({"*.disp"}, QDir::Files);
        QCOMPARE(qWritten.size(), 1);

        for (const bool bAccept : {true, false}) {
            SListAnswers qAnswers;
            qAnswers.qRows << (bAccept ? 0 : -1);
            // What the view shows before the open: nothing of the block.
            QTest::qWait(50);
            m_pWindow->SlotOpenSimulation(sData + "/case.orvik");
            QVERIFY2(Active(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QCOMPARE(qAnswers.qTitles, QStringList{"Select Display File"});
            // Painted at once: the view is painted again by the events that
            // follow the open (a paint within the open alone leaves the
            // window's view grey once a dialog closed over it), and the
            // frame it holds then shows the block, nothing drawn by the test.
            CPaintCounter qPaints(WindowPixels::ActiveDrawer(*m_pWindow));
            QTRY_VERIFY_WITH_TIMEOUT(qPaints.m_nPaints > 0, 3000);
            const QImage qShown = WindowPixels::Shown(*m_pWindow);
            QVERIFY(!qShown.isNull());
            const QRect qDrawn = Plot3DWindow::DrawnBox(qShown);
            QVERIFY2(qDrawn.width() > qShown.width() / 8 && qDrawn.height() > qShown.height() / 8,
                     qPrintable(QString("drawn box %1 x %2").arg(qDrawn.width()).arg(qDrawn.height())));
            QVERIFY(ShowsColouring(Frame(), m_sBox, bAccept ? "R" : "P[Q]"));
            DiscardAll();
            // Only the file the quit wrote is offered the next time.
            for (const QString& s : QDir(sData).entryList({"*.disp"}, QDir::Files))
                if (!qWritten.contains(s))
                    QFile::remove(QDir(sData).filePath(s));
        }
    }

    // Two cases of one folder closed in the same second: two display files,
    // each naming its own data files, the later one listed first.
    void twoCasesClosedInOneSecond()
    {
        const QString sData = DataFolder("two");
        {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/flipped.q"}));
        }
        const QDateTime qTime(QDate(2026, 5, 4), QTime(10, 11, 12));
        CDisplayStateFile::SetClock([qTime]() { return qTime; });
        Restart();
        QStringList qFiles = QDir(sData).entryList({"*.disp"}, QDir::Files, QDir::Name);
        QCOMPARE(qFiles.size(), 2);
        QStringList qQFiles;
        for (const QString& s : qFiles) {
            QFile qFile(QDir(sData).filePath(s));
            QVERIFY(qFile.open(QIODevice::ReadOnly));
            const QJsonObject o = QJsonDocument::fromJson(qFile.readAll()).object();
            qQFiles << o.value("userCustomSettings").toObject().value("dataFiles.qFile").toString();
        }
        std::sort(qQFiles.begin(), qQFiles.end());
        QCOMPARE(qQFiles, (QStringList{sData + "/box.q", sData + "/flipped.q"}));
        QCOMPARE(qFiles.first(), QString("2026-05-04~10:11:12~analyze.disp"));
    }

    // A formula variable made in the expression dialog: listed in the next
    // run of the program, and a case saved coloured by it reopens coloured.
    void formulaVariableComesBack()
    {
        const QString sData = DataFolder("formula");
        {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/box.q"}));
        }
        CPlot3DSimulation* pSimulation = Active();
        {
            CExpressionDialog qDialog;
            qDialog.SetVariable(pSimulation->GetId(), 1, -1);
            qDialog.findChild<QLineEdit*>("m_pVariableNameE")->setText("TwoP");
            qDialog.findChild<QTextEdit*>("m_pExpressionT")->setPlainText("2 * <P[Q]>");
            qDialog.findChild<QPushButton*>("m_pOKB")->click();
            QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        }
        QVERIFY(Colour("TwoP"));
        QVERIFY(ShowsColouring(Frame(), m_sBox, "TwoP"));
        QVERIFY(SaveAs(sData + "/formula.orvik"));
        Restart();
        for (const QString& s : QDir(sData).entryList({"*.disp"}, QDir::Files))
            QFile::remove(QDir(sData).filePath(s));

        {
            SListAnswers qSkip;
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sData + "/box.xyz", sData + "/flipped.q"}));
        }
        // Listed for a case opened in the new run, and computed from its
        // own values.
        const qint64 nFresh = CVariableManager::Instance()->FindVariableId(Active()->GetId(), "TwoP", 1);
        QVERIFY(nFresh != -1);
        QVERIFY(CVariableManager::Instance()->GetVariable(nFresh)->IsListed());
        QVERIFY(Colour("TwoP"));
        QVERIFY(ShowsColouring(Frame(), m_sFlipped, "TwoP"));
        DiscardAll();

        m_pWindow->SlotOpenSimulation(sData + "/formula.orvik");
        QVERIFY2(Active(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY2(!StatusNamesMissingVariables(), qPrintable(WindowPixels::StatusText(*m_pWindow)));
        QVERIFY(ShowsColouring(Frame(), m_sBox, "TwoP"));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestTravellingCases>(argc, argv, true);
}

#include "tst_travellingcases.moc"
