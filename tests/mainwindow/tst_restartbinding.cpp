// Complete restarts through the real main window that bring back every case
// they show, and only its own: two cases of one module whose data files have
// the same names in two folders; a restart whose case is gone while another
// of the same names is open, also with the open case in two views; two
// cases of each module (PLOT3D, Kovra, Tirsa, Grusk) in one restart, and a
// saved PLOT3D case beside one never saved, imported with nothing open and
// with one of them open, each saved afterwards into its own file alone; the
// messages of a restart whose folder is gone and the close questions of two
// Kovra cases, which name their files. PLOT3D pixels are judged against
// densities read from the Q files here. Exits 77 without a GL context.
#include "core/item.h"
#include "docks/listdialog.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "simulation/simulationmanager.h"
#include "support/colourboxprogram.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/plot3drecords.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using WindowPixels::SListAnswers;

const char* const s_szGenerator = ColourBoxProgram();

// The colour each case is shaded in before its File > Save.
const QColor s_qShade(40, 180, 60);

// Where a second box is moved to lie beside the first.
const DVector3D s_dBeside(0.0, 6.0, 0.0);

} // namespace

class TestRestartBinding : public QObject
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
    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    ISimulation* Active() const { return Manager()->GetSimulation(m_pWindow->GetActiveSimulationId()); }
    QString Messages() const { return m_pPrompt->m_qMessages.join('\n'); }
    QStringList Refusals() const { return m_pPrompt->m_qMessages.filter(QRegularExpression("^[WC]:")); }

    // A folder holding the box's grid and the given Q file under the names
    // combxyz.bin and combq.bin.
    bool DataFolder(const QString& sFolder, const QString& sQ) const
    {
        return QDir().mkpath(sFolder) && QFile::copy(Path("box.xyz"), sFolder + "/combxyz.bin") &&
               QFile::copy(Path(sQ), sFolder + "/combq.bin");
    }

    QImage Frame() const
    {
        return WindowPixels::RenderBox(*m_pWindow, DVector3D(-0.5, -0.5, -0.5), DVector3D(5.5, 4.5, 1.5));
    }

    // The box where it was read and a second one moved by s_dBeside.
    QImage FrameOfTwo() const
    {
        return WindowPixels::RenderBox(*m_pWindow, DVector3D(-0.5, -0.5, -0.5), DVector3D(5.5, 4.5, 1.5) + s_dBeside);
    }

    // Whether the top face shows the scalar of the Q file over its own
    // range at some interior nodes; a failure says what it found.
    bool ShowsScalar(const QImage& qImage, const Plot3DRecords::SQBlock& s, const QString& sScalar,
                     const DVector3D& dOffset = DVector3D()) const
    {
        double lo = 1e300, hi = -1e300;
        for (int n = 0; n < s.Count(); ++n) {
            lo = std::min(lo, Plot3DRecords::FlowAt(s, n)[sScalar]);
            hi = std::max(hi, Plot3DRecords::FlowAt(s, n)[sScalar]);
        }
        return ColourBoxTopShows(
            *m_pWindow, qImage, {QPoint(2, 2), QPoint(5, 3), QPoint(3, 4)},
            [&s, &sScalar](int i, int j) { return Plot3DRecords::FlowAt(s, s.Node(i, j, 3))[sScalar]; }, lo, hi,
            qPrintable(sScalar), 17, dOffset);
    }

    bool ShowsDensity(const QImage& qImage, const Plot3DRecords::SQBlock& s,
                      const DVector3D& dOffset = DVector3D()) const
    {
        return ShowsScalar(qImage, s, "R", dOffset);
    }

    // The active view split with a copy of what it shows; the copy is the
    // active view then.
    bool SplitCopy()
    {
        const int nViews = m_pWindow->GetViewers().size();
        m_pWindow->SlotViewerSplit(m_pWindow->GetActiveViewer()->GetViewKey(), Qt::Vertical, ViewSplitCopy, 0);
        return m_pWindow->GetViewers().size() == nViews + 1 &&
               m_pWindow->GetActiveViewer() == m_pWindow->GetViewers().last();
    }

    void ActivateView(int n)
    {
        m_pWindow->SlotViewerActivated(m_pWindow->GetViewers().at(n)->GetViewKey(), true);
    }

    // The 3-D views beyond the first closed with their close buttons.
    void CloseExtraViews()
    {
        for (int nViews = m_pWindow->GetViewers().size(); nViews > 1; --nViews) {
            auto* pClose = m_pWindow->GetViewers().last()->findChild<QAbstractButton*>("m_pCloseViewB");
            if (!pClose)
                return;
            pClose->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    bool ExportCompleteRestart(const QString& sPath)
    {
        return WindowPixels::ExportCompleteRestart(*m_pWindow, *m_pPrompt, sPath);
    }

    bool ImportCompleteRestart(const QString& sPath)
    {
        SListAnswers qNoOffer;
        return WindowPixels::ImportCompleteRestart(*m_pWindow, *m_pPrompt, sPath);
    }

    // The main selectable of the case's first block or zone.
    ISelectable* FirstSelectable(ISimulation* pSimulation) const
    {
        if (!pSimulation)
            return nullptr;
        if (auto* pPlot3D = dynamic_cast<CPlot3DSimulation*>(pSimulation))
            return Plot3DWindow::Block(*m_pWindow, pPlot3D);
        const QVector<CUnsBlock*> qBlocks = UnsResultWorld::Blocks(pSimulation);
        if (!qBlocks.isEmpty())
            return qBlocks[0]->GetMainSelectable(View());
        const QVector<CItem*> qZones = pSimulation->GetItems(0);
        return qZones.isEmpty() ? nullptr : qZones[0]->GetMainSelectable(View());
    }

    // A case of the module in the folder, its data files under the same
    // names as in any other folder, saved there as case.orvik: the PLOT3D
    // box with the box's or the flipped Q file, a Kovra case of the
    // sample's first zone or both, a Tirsa or Grusk case of an imported
    // CGNS cube (moved by n along x). Left unsaved when bSave is false.
    bool MakeCase(const QString& sModule, const QString& sFolder, int n, bool bSave = true)
    {
        if (sModule == "PLOT3D") {
            SListAnswers qSkip;
            if (!DataFolder(sFolder, n == 1 ? "box.q" : "flipped.q") ||
                !WindowPixels::OpenPlot3D(*m_pWindow, {sFolder + "/combxyz.bin", sFolder + "/combq.bin"}))
                return false;
        } else if (sModule == "Kovra") {
            if (!QDir().mkpath(sFolder) ||
                !QFile::copy(TestEnv::SourcePath("examples/sample.xyz"), sFolder + "/sample.xyz") ||
                !WindowPixels::Command(*m_pWindow, "File > New Simulation... > Kovra"))
                return false;
            m_pPrompt->m_qFileLists << QStringList{sFolder + "/sample.xyz"};
            const QVector<qint64> qRows = n == 1 ? QVector<qint64>{0, 1} : QVector<qint64>{0};
            CListDialog::SetRunHook([qRows](CListDialog& qDialog) {
                qDialog.SetSelectedRows(qRows);
                qDialog.on_m_pOKB_clicked();
                return int(QDialog::Accepted);
            });
            const bool bImported = WindowPixels::Command(*m_pWindow, "File > Import > Plot3D...");
            CListDialog::SetRunHook({});
            if (!bImported || !Active() || Active()->GetItems(0).size() != qRows.size())
                return false;
        } else {
            using namespace UnsResultWorld;
            if (!WriteCgns(sFolder + "/grid.cgns", {Zone("wing", {"wall_body", "far"}, double(n))}) ||
                !WindowPixels::Command(*m_pWindow, "File > New Simulation... > " + sModule))
                return false;
            m_pPrompt->m_qFiles << sFolder + "/grid.cgns";
            if (!WindowPixels::Command(*m_pWindow, "File > Import > CGNS...") || !Active() ||
                Blocks(Active()).size() != 1)
                return false;
        }
        return !bSave || WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sFolder + "/case.orvik");
    }

    // The case's tab made current, as a click on it does.
    bool MakeCurrent(qint64 nSimulationId)
    {
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        for (int n = 0; pTabs && n < pTabs->count(); ++n)
            if (auto* pPanel = qobject_cast<CItemPanel*>(pTabs->widget(n)))
                if (pPanel->GetSimulationId() == nSimulationId) {
                    pTabs->setCurrentIndex(n);
                    return m_pWindow->GetActiveSimulationId() == nSimulationId;
                }
        return false;
    }

    // The simulation files of the open cases, sorted.
    QStringList OpenFiles() const
    {
        QStringList q;
        for (qint64 nId : Manager()->GetSimulationIds())
            q << Manager()->GetSimulation(nId)->GetFileName();
        std::sort(q.begin(), q.end());
        return q;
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
        WindowPixels::DiscardSimulations();
        CloseExtraViews();
        m_pPrompt.reset();
    }

    // The box shaded by density, its view split with a copy; in the copy the
    // block itself (its main selectable, as a click on its row selects it)
    // shaded and coloured by energy: the copy shows energy, the first view
    // still density. Back in the first view, the block coloured by energy
    // there too, then the copy by density: each view shows its own.
    void copiedViewShadesTheBlock()
    {
        {
            SListAnswers qSkip;
            QVERIFY(DataFolder(Path("fcopy"), "box.q"));
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {Path("fcopy/combxyz.bin"), Path("fcopy/combq.bin")}));
        }
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, FirstSelectable(Active()), "R"));
        QVERIFY(SplitCopy());
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, FirstSelectable(Active()), "RE"));
        QVERIFY(ShowsScalar(Frame(), m_sBox, "RE"));
        ActivateView(0);
        QVERIFY(ShowsDensity(Frame(), m_sBox));
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, FirstSelectable(Active()), "RE"));
        QVERIFY(ShowsScalar(Frame(), m_sBox, "RE"));
        ActivateView(1);
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, FirstSelectable(Active()), "R"));
        QVERIFY(ShowsDensity(Frame(), m_sBox));
        ActivateView(0);
        QVERIFY(ShowsScalar(Frame(), m_sBox, "RE"));
    }

    // Case A (folder fa) saved shaded by density, its complete restart kept
    // in another folder and in one that holds copies of A's data; A's folder
    // renamed away; case B (folder fb, the other Q file under the same
    // names) open, shaded, saved and then moved beside where A lay. The
    // restart kept apart brings nothing back: one message names it and A's
    // simulation file, and B is drawn as it was. The restart beside A's data
    // brings A back from those beside B, which it does not show: B stays
    // open, asked nothing, with its own data and drawn as it was, A drawn
    // with A's densities, B's files untouched; File > Save of B writes B's
    // file alone. With two views (A in both in the restarts, B shown by
    // density in the first and by energy in the second), B comes back in
    // both, each view with what it showed there.
    void recordOfAGoneCaseLeavesTheOpenOne_data()
    {
        QTest::addColumn<bool>("bTwoViews");
        QTest::newRow("one view") << false;
        QTest::newRow("two views, each its own display state") << true;
    }

    void recordOfAGoneCaseLeavesTheOpenOne()
    {
        QFETCH(bool, bTwoViews);
        const QString sTag = bTwoViews ? "2" : "1";
        const QString sA = Path("fa" + sTag);
        const QString sB = Path("fb" + sTag);
        const QString sRestarts = Path("restarts" + sTag);
        const QString sBeside = Path("beside" + sTag);
        {
            SListAnswers qSkip;
            QVERIFY(DataFolder(sA, "box.q"));
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sA + "/combxyz.bin", sA + "/combq.bin"}));
        }
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, FirstSelectable(Active()), "R"));
        QVERIFY(WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sA + "/case.orvik"));
        if (bTwoViews) {
            QVERIFY(SplitCopy());
            ActivateView(0);
        }
        QVERIFY(QDir().mkpath(sRestarts));
        QVERIFY(ExportCompleteRestart(sRestarts + "/a.crst"));
        QVERIFY(DataFolder(sBeside, "box.q"));
        QVERIFY(ExportCompleteRestart(sBeside + "/a.crst"));
        WindowPixels::DiscardSimulations();
        CloseExtraViews();
        QCOMPARE(m_pWindow->GetViewers().size(), 1);
        QVERIFY(QDir().rename(sA, sA + "-away"));

        {
            SListAnswers qSkip;
            QVERIFY(DataFolder(sB, "flipped.q"));
            QVERIFY(WindowPixels::OpenPlot3D(*m_pWindow, {sB + "/combxyz.bin", sB + "/combq.bin"}));
        }
        QVERIFY(WindowPixels::ShadeBy(*m_pWindow, FirstSelectable(Active()), "R"));
        QVERIFY(WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sB + "/case.orvik"));
        QVERIFY(WindowPixels::Translate(*m_pWindow, FirstSelectable(Active()),
                                        QString("%1 %2 %3").arg(s_dBeside.x).arg(s_dBeside.y).arg(s_dBeside.z)));
        const qint64 nB = Active()->GetId();
        if (bTwoViews) {
            QVERIFY(SplitCopy());
            // The faces of B's block in the copy, selected as in the item
            // panel, coloured by energy.
            QList<ISelectable*> qFaces;
            for (ISelectable* p : CSelectableManager::Instance()->GetViewSelectables(View()))
                if (p->GetSimulationId() == nB && p != FirstSelectable(Active()))
                    qFaces << p;
            QVERIFY(!qFaces.isEmpty());
            WindowPixels::Select(*m_pWindow, qFaces);
            QVERIFY(WindowPixels::ChooseScalar(*m_pWindow, "RE"));
            WindowPixels::Select(*m_pWindow, {});
            QVERIFY(ShowsScalar(FrameOfTwo(), m_sFlipped, "RE", s_dBeside));
            ActivateView(0);
        }
        const QImage qBefore = FrameOfTwo();
        QVERIFY(ShowsDensity(qBefore, m_sFlipped, s_dBeside));
        const QByteArray qBFile = FileSha256(sB + "/case.orvik");

        m_pPrompt->m_qMessages.clear();
        ImportCompleteRestart(sRestarts + "/a.crst");
        const QStringList qRefusals = Refusals();
        QVERIFY2(qRefusals.size() == 1 && qRefusals.first().contains(sRestarts + "/a.crst") &&
                     qRefusals.first().contains(sA + "/case.orvik"),
                 qPrintable(Messages()));
        QCOMPARE(Manager()->GetSimulationIds(), QVector<qint64>{nB});
        QVERIFY(Active() && Active()->GetId() == nB);
        QCOMPARE(static_cast<CPlot3DSimulation*>(Active())->GetQFile(), sB + "/combq.bin");
        const QImage qAfter = FrameOfTwo();
        QVERIFY(ShowsDensity(qAfter, m_sFlipped, s_dBeside));
        QCOMPARE(qAfter, qBefore);

        m_pPrompt->m_qMessages.clear();
        QVERIFY(ImportCompleteRestart(sBeside + "/a.crst"));
        QVERIFY2(Refusals().isEmpty() && Active() && Active()->GetId() != nB, qPrintable(Messages()));
        QVERIFY2(m_pPrompt->m_qMessages.filter(QRegularExpression("^[QB]:")).isEmpty(), qPrintable(Messages()));
        auto* pA = static_cast<CPlot3DSimulation*>(Active());
        QCOMPARE(pA->GetGridFile(), sBeside + "/combxyz.bin");
        QCOMPARE(pA->GetQFile(), sBeside + "/combq.bin");
        QCOMPARE(Manager()->GetSimulationIds(), (QVector<qint64>{nB, pA->GetId()}));
        auto* pB = static_cast<CPlot3DSimulation*>(Manager()->GetSimulation(nB));
        QCOMPARE(pB->GetQFile(), sB + "/combq.bin");
        QCOMPARE(pB->GetFileName(), sB + "/case.orvik");
        QVERIFY(Manager()->IsSimulationInViewer(View(), nB));
        QTRY_VERIFY_WITH_TIMEOUT(ShowsDensity(WindowPixels::Shown(*m_pWindow), m_sBox), 3000);
        const QImage qBoth = FrameOfTwo();
        QVERIFY(ShowsDensity(qBoth, m_sBox));
        QVERIFY(ShowsDensity(qBoth, m_sFlipped, s_dBeside));
        QCOMPARE(FileSha256(sB + "/case.orvik"), qBFile);
        QCOMPARE(m_pWindow->GetViewers().size(), bTwoViews ? 2 : 1);
        if (bTwoViews) {
            QVERIFY(Manager()->IsSimulationInViewer(m_pWindow->GetViewers().last()->GetViewId(), nB));
            ActivateView(1);
            const QImage qSecond = FrameOfTwo();
            QVERIFY(ShowsDensity(qSecond, m_sBox));
            QVERIFY(ShowsScalar(qSecond, m_sFlipped, "RE", s_dBeside));
            ActivateView(0);
        }

        // File > Save of B, moved since its save, writes B's file alone.
        const QByteArray qBeside = FileSha256(sBeside + "/a.crst");
        QVERIFY(MakeCurrent(nB));
        m_pPrompt->m_qMessages.clear();
        m_pWindow->SlotSaveSimulation();
        QVERIFY2(Refusals().isEmpty(), qPrintable(Messages()));
        QVERIFY(FileSha256(sB + "/case.orvik") != qBFile);
        QCOMPARE(FileSha256(sBeside + "/a.crst"), qBeside);
        QCOMPARE(QDir(sBeside).entryList(QDir::Files), (QStringList{"a.crst", "combq.bin", "combxyz.bin"}));
    }

    // Two saved cases of one module, their data under the same names in two
    // folders, in one complete restart, the program quit. Imported with
    // nothing open, and again with the first case opened from its file,
    // both come back, each from its own file with its own zones or blocks;
    // shaded and saved, each changes its own file only. A PLOT3D case never
    // saved beside a saved one comes back from its own folder's data.
    void twoCasesOfEachModule_data()
    {
        QTest::addColumn<QString>("sModule");
        QTest::addColumn<bool>("bSecondSaved");
        for (const char* sz : {"PLOT3D", "Kovra", "Tirsa", "Grusk"})
            QTest::newRow(sz) << QString(sz) << true;
        QTest::newRow("PLOT3D, the second never saved") << QString("PLOT3D") << false;
    }

    void twoCasesOfEachModule()
    {
        QFETCH(QString, sModule);
        QFETCH(bool, bSecondSaved);
        const QString sTag = bSecondSaved ? QString() : QString("-unsaved");
        const QStringList qFolders{Path(sModule + sTag + "-one"), Path(sModule + sTag + "-two")};
        QStringList qFiles;
        QMap<QString, int> qItemCounts;
        for (int n = 1; n <= 2; ++n) {
            const bool bSave = n == 1 || bSecondSaved;
            QVERIFY2(MakeCase(sModule, qFolders[n - 1], n, bSave), qPrintable(Messages()));
            qFiles << (bSave ? qFolders[n - 1] + "/case.orvik" : QString());
            qItemCounts[qFiles.last()] = Active()->GetItems(0).size();
        }
        std::sort(qFiles.begin(), qFiles.end());
        const QString sRestart = Path(sModule + sTag + ".crst");
        QVERIFY(ExportCompleteRestart(sRestart));
        QVERIFY(WindowPixels::QuitAndRunAgain(m_pWindow, *m_pPrompt));

        for (const bool bOneOpen : {false, true}) {
            qint64 nOpen = -1;
            if (bOneOpen) {
                WindowPixels::DiscardSimulations();
                SListAnswers qSkip;
                m_pWindow->SlotOpenSimulation(qFolders[0] + "/case.orvik");
                QVERIFY2(Active(), qPrintable(Messages()));
                nOpen = Active()->GetId();
            }
            m_pPrompt->m_qMessages.clear();
            QVERIFY(ImportCompleteRestart(sRestart));
            QVERIFY2(Refusals().isEmpty(), qPrintable(Messages()));
            QCOMPARE(OpenFiles(), qFiles);
            if (bOneOpen)
                QVERIFY(Manager()->GetSimulation(nOpen) &&
                        Manager()->GetSimulation(nOpen)->GetFileName() == qFolders[0] + "/case.orvik");
            for (qint64 nId : Manager()->GetSimulationIds()) {
                ISimulation* p = Manager()->GetSimulation(nId);
                QCOMPARE(p->GetItems(0).size(), qItemCounts.value(p->GetFileName()));
                QVERIFY(Manager()->IsSimulationInViewer(View(), nId));
                // Each PLOT3D case reads its own folder's files.
                if (auto* pPlot3D = dynamic_cast<CPlot3DSimulation*>(p))
                    QCOMPARE(pPlot3D->GetQFile(),
                             qFolders[p->GetFileName().isEmpty() || p->GetFileName().startsWith(qFolders[1] + "/")
                                          ? 1
                                          : 0] +
                                 "/combq.bin");
            }
        }

        qFiles.removeAll(QString());
        QMap<QString, QByteArray> qSums;
        for (const QString& s : qFiles)
            qSums[s] = FileSha256(s);
        for (qint64 nId : Manager()->GetSimulationIds()) {
            QVERIFY(MakeCurrent(nId));
            const QString sOwn = Active()->GetFileName();
            if (sOwn.isEmpty())
                continue;
            WindowPixels::Select(*m_pWindow, {FirstSelectable(Active())});
            m_pPrompt->m_qColors << s_qShade;
            QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shaded"));
            QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shade Color"));
            WindowPixels::Select(*m_pWindow, {});
            m_pPrompt->m_qMessages.clear();
            m_pWindow->SlotSaveSimulation();
            QVERIFY2(Refusals().isEmpty(), qPrintable(Messages()));
            for (const QString& s : qFiles) {
                QCOMPARE(FileSha256(s) != qSums.value(s), s == sOwn);
                qSums[s] = FileSha256(s);
            }
        }
    }

    // Messages that name their files: a simulation restart of a Tirsa run
    // never saved, its run folder moved away, gives one box naming the
    // restart and the folder; two Kovra cases never saved, of zones from
    // grid files of one name in two folders, are told apart by their close
    // questions.
    void messagesNameTheirFiles()
    {
        const QString sRuns = Path("msg-runs");
        QVERIFY(UnsResultWorld::WriteFlowRun(sRuns + "/run", {1}));
        {
            SListAnswers qSkip;
            m_pPrompt->m_qFolders << sRuns + "/run";
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Analyze... > Tirsa"));
        }
        QVERIFY2(Active() && Active()->GetFileName().isEmpty(), qPrintable(Messages()));
        const QString sRestart = Path("run.srst");
        m_pPrompt->m_qFiles << sRestart;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Export > Restart > Simulation"));
        QVERIFY2(QFile::exists(sRestart), qPrintable(Messages()));
        WindowPixels::DiscardSimulations();
        QVERIFY(QDir().rename(sRuns, Path("msg-runs-away")));
        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qFiles << sRestart;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > Import > Restart > Simulation (Data and Display)"));
        const QStringList qBoxes = Refusals();
        QVERIFY2(qBoxes.size() == 1 && qBoxes.first().contains(sRestart) && qBoxes.first().contains(sRuns + "/run"),
                 qPrintable(Messages()));
        QVERIFY(Manager()->GetSimulationIds().isEmpty());

        QStringList qGrids;
        for (const char* sz : {"msg-kovra-one", "msg-kovra-two"}) {
            const QString sFolder = Path(sz);
            QVERIFY(QDir().mkpath(sFolder));
            QVERIFY(QFile::copy(TestEnv::SourcePath("examples/sample.xyz"), sFolder + "/sample.xyz"));
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Kovra"));
            m_pPrompt->m_qFileLists << QStringList{sFolder + "/sample.xyz"};
            CListDialog::SetRunHook([](CListDialog& qDialog) {
                qDialog.SetSelectedRows({0});
                qDialog.on_m_pOKB_clicked();
                return int(QDialog::Accepted);
            });
            const bool bImported = WindowPixels::Command(*m_pWindow, "File > Import > Plot3D...");
            CListDialog::SetRunHook({});
            QVERIFY(bImported && Active() && Active()->GetItems(0).size() == 1);
            qGrids << sFolder + "/sample.xyz";
        }
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        QStringList qQuestions;
        for (qint64 nId : Manager()->GetSimulationIds()) {
            QVERIFY(MakeCurrent(nId));
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_bAnswerYes = false;
            emit pTabs->tabCloseRequested(pTabs->currentIndex());
            QVERIFY(Manager()->GetSimulation(nId));
            qQuestions << m_pPrompt->m_qMessages.filter("Q:").value(0);
        }
        QCOMPARE(qQuestions.size(), 2);
        for (int n = 0; n < 2; ++n)
            QVERIFY2(qQuestions.filter(qGrids[n]).size() == 1, qPrintable(qQuestions.join('\n')));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestRestartBinding>(argc, argv, true);
}

#include "tst_restartbinding.moc"
