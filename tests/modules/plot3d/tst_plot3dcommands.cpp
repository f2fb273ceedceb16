// The PLOT3D module's commands as a user reaches them in the main window,
// over a three-block grid that gfortran writes at run time: File > Export >
// Plot3D... (the grid file read back by our reader and by VTK's PLOT3D
// reader), Tools > Unify item data, Create > Streamline with the line
// thickness of the preferences, and the state of "Modify".
#include "app/startup.h"
#include "core/item.h"
#include "core/preferences.h"
#include "grid/grid.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "grid/plot3dfileset.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "support/actionsweep.h"
#include "support/filesizelimit.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Three blocks, double precision, framed records, native order. Blocks 1
// and 3 have one shape, block 3 moved by 10 along x, so that they are
// linked (every coordinate is exact in binary, so the move changes no
// distance); block 2 has other dimensions.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer :: ni(3), nj(3), nk(3), b, i, j, k
  real(8) :: off(3)
  ni = (/3, 4, 3/); nj = (/2, 3, 2/); nk = (/2, 2, 2/); off = (/0d0, 5d0, 10d0/)
  open(10, file='multi.xyz', form='unformatted', access='sequential')
  write(10) 3
  write(10) (ni(b), nj(b), nk(b), b = 1, 3)
  do b = 1, 3
    write(10) (((dble(i) + 0.25d0 * dble(j * j) + 0.125d0 * dble(k) + off(b), i = 1, ni(b)), j = 1, nj(b)), k = 1, nk(b)), &
              (((1.5d0 * dble(j) + 0.0625d0 * dble(i * k), i = 1, ni(b)), j = 1, nj(b)), k = 1, nk(b)), &
              (((0.75d0 * dble(k) + 0.03125d0 * dble(i * j), i = 1, ni(b)), j = 1, nj(b)), k = 1, nk(b))
  end do
  close(10)
end program
)";

// Prints every block of a PLOT3D grid file as VTK's multi-block reader reads
// it: "block NI NJ NK", then one line "x y z" per point, I fastest.
const char* const s_szVtkReader = R"(
import sys, vtk
r = vtk.vtkMultiBlockPLOT3DReader()
r.SetXYZFileName(sys.argv[1])
r.AutoDetectFormatOn()
r.Update()
out = r.GetOutput()
for b in range(out.GetNumberOfBlocks()):
    g = out.GetBlock(b)
    print('block %d %d %d' % g.GetDimensions())
    for n in range(g.GetNumberOfPoints()):
        print('%.17g %.17g %.17g' % g.GetPoint(n))
)";

const char* const s_szPython = "/usr/bin/python3";

// One block: its dimensions and its points (x, y, z each), I fastest.
struct SBlockPoints
{
    IVector3D nDimensions;
    QVector<double> qValues;
    bool operator==(const SBlockPoints& o) const
    {
        if (nDimensions != o.nDimensions || qValues.size() != o.qValues.size())
            return false;
        for (int n = 0; n < qValues.size(); ++n)
            if (qAbs(qValues[n] - o.qValues[n]) > 1e-12 * qMax(1.0, qAbs(qValues[n])))
                return false;
        return true;
    }
};

// The grid of a block item as the grid manager gives it.
SBlockPoints ItemPoints(qint64 nSimulationId, qint64 nItemId)
{
    SBlockPoints s;
    IGrid* pGrid = CGridManager::Instance()->getGridPack(nSimulationId, nItemId, -1.0);
    if (!pGrid)
        return s;
    const IVector3D a = pGrid->GetMinIJK();
    const IVector3D b = pGrid->GetMaxIJK();
    s.nDimensions = b - a + IVector3D(1, 1, 1);
    for (qint64 k = a.k; k <= b.k; ++k)
        for (qint64 j = a.j; j <= b.j; ++j)
            for (qint64 i = a.i; i <= b.i; ++i) {
                const DVector3D p = pGrid->Point(i, j, k);
                s.qValues << p.x << p.y << p.z;
            }
    pGrid->Dispose();
    return s;
}

} // namespace

class TestPlot3DCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;
    CPlot3DSimulation* m_pSimulation = nullptr;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    CItem* Block(int n) const { return m_pSimulation->GetBlockItems().value(n); }

    // Selects as a pick in the view does: the selection, then the refresh
    // that brings the commands in line with it.
    void Select(const QVector<int>& qBlocks)
    {
        QList<ISelectable*> q;
        for (int n : qBlocks)
            q << Block(n)->GetMainSelectable(View());
        CSelectableManager::Instance()->SetSelection(View(), m_pSimulation->GetId(), q);
        m_pWindow->RedrawViewers(View(), false, true);
    }

    QAction* Command(const QString& sKey) const { return ActionSweep::Find(*m_pWindow, sKey); }

    // The blocks of a grid file as this program reads it: a PLOT3D
    // simulation of its own over every block of the file.
    static QVector<SBlockPoints> ReadBack(const QString& sFile)
    {
        CDataPack qGrid = ReadPlot3DFileSetInfo(sFile);
        const int nBlocks = ReadGridDimensions(sFile).size();
        QVector<qint64> qAll;
        for (int n = 0; n < nBlocks; ++n)
            qAll << n;
        qGrid.SetIntVector("FileIndexList", qAll, {});
        auto* pReader = new CPlot3DSimulation();
        CSimulationManager::Instance()->AddSimulation(pReader, -1);
        QVector<SBlockPoints> q;
        if (pReader->ReadData(qGrid, CDataPack(), {}, false, false))
            for (const CItem* pItem : pReader->GetBlockItems())
                q << ItemPoints(pReader->GetId(), pItem->GetId());
        CSimulationManager::Instance()->DiscardSimulation(pReader->GetId());
        return q;
    }

    // The same file through VTK; empty when VTK cannot read it.
    static QVector<SBlockPoints> ReadWithVtk(const QString& sFile)
    {
        QProcess qPython;
        qPython.start(s_szPython, {"-c", s_szVtkReader, sFile});
        if (!qPython.waitForFinished(60000) || qPython.exitCode() != 0)
            return {};
        QVector<SBlockPoints> q;
        for (const QByteArray& qLine : qPython.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> qParts = qLine.simplified().split(' ');
            if (qParts.size() == 4 && qParts[0] == "block") {
                q.append(SBlockPoints());
                q.last().nDimensions = IVector3D(qParts[1].toLongLong(), qParts[2].toLongLong(), qParts[3].toLongLong());
            } else if (qParts.size() == 3 && !q.isEmpty()) {
                for (const QByteArray& s : qParts)
                    q.last().qValues << s.toDouble();
            }
        }
        return q;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid() && m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szGenerator, &sError), qPrintable(sError));
        // The program's services, as at its start: the blocks reach their
        // grids through them (the links of blocks are found by their grids).
        Startup::InstallServices();
        // One main window per process: the modules' tool bars and menus go
        // with the first window that takes them.
        m_pWindow = std::make_unique<CMainWindow>();
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window analyses the grid through the PLOT3D action, the data
    // dialog answering with all three blocks.
    void init()
    {
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences::Instance() = CPreferences();
        CGridManager::Instance()->clearFileCaches();
        CSolutionManager::Instance()->ClearFileCaches();
        // The display files that earlier simulations left would be offered.
        for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(Path(s));
        SPlot3DDataChoice sChoice;
        sChoice.m_bAccepted = true;
        CDataPack qGrid = ReadPlot3DFileSetInfo(Path("multi.xyz"));
        qGrid.SetIntVector("FileIndexList", {0, 1, 2}, {});
        sChoice.m_qGridFilePacks << qGrid;
        sChoice.m_qQFilePacks << CDataPack();
        CPlot3DSimulation::SetDataChooser([sChoice](const SPlot3DDataRequest&) { return sChoice; });
        CScriptedPrompt qPrompt;
        QAction* pAnalyze = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pAnalyze);
        pAnalyze->trigger();
        m_pSimulation = CPlot3DModule::FindPlot3DSimulation(m_pWindow->GetActiveSimulationId());
        QVERIFY(m_pSimulation);
        QCOMPARE(m_pSimulation->GetBlockItems().size(), 3);
    }

    void cleanup()
    {
        CPlot3DSimulation::SetDataChooser({});
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            CSimulationManager::Instance()->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pSimulation = nullptr;
    }

    // Two selected blocks of three: the file holds those two, with their
    // dimensions and coordinates, for our reader and for VTK's. Without a
    // selection every block is written, and a name without a suffix gets
    // ".x".
    void exportWritesTheChosenBlocks()
    {
        CScriptedPrompt qPrompt;
        const QVector<SBlockPoints> qSource{ItemPoints(m_pSimulation->GetId(), Block(0)->GetId()),
                                            ItemPoints(m_pSimulation->GetId(), Block(1)->GetId()),
                                            ItemPoints(m_pSimulation->GetId(), Block(2)->GetId())};
        QCOMPARE(qSource[1].nDimensions, IVector3D(4, 3, 2));

        Select({0, 2});
        QAction* pExport = Command("File > Export > Plot3D...");
        QVERIFY(pExport && pExport->isEnabled());
        qPrompt.m_qFiles << Path("two.xyz");
        pExport->trigger();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages.first().startsWith("S:Select grid file:"), qPrintable(qPrompt.m_qMessages.first()));
        QCOMPARE(ReadBack(Path("two.xyz")), (QVector<SBlockPoints>{qSource[0], qSource[2]}));
        if (QProcess::execute(s_szPython, {"-c", "import vtk"}) != 0)
            QSKIP("Debian's python3-vtk9 is not installed");
        QCOMPARE(ReadWithVtk(Path("two.xyz")), (QVector<SBlockPoints>{qSource[0], qSource[2]}));

        Select({});
        qPrompt.m_qFiles << Path("all");
        pExport->trigger();
        QVERIFY(!QFile::exists(Path("all")));
        QCOMPARE(ReadWithVtk(Path("all.x")), qSource);
        QCOMPARE(qPrompt.m_qMessages.filter("C:"), QStringList());
    }

    // A file that cannot be written is reported with the writer's reason,
    // and a file that was there before is left whole. A cancelled name says
    // nothing and writes nothing.
    void exportFailuresAreReported()
    {
        CScriptedPrompt qPrompt;
        QAction* pExport = Command("File > Export > Plot3D...");
        QVERIFY(pExport);
        pExport->trigger();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);

        const QString sMissing = Path("no/such/folder/grid.x");
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles << sMissing;
        pExport->trigger();
        QVERIFY2(qPrompt.m_qMessages.filter("C:").size() == 1, qPrintable(qPrompt.m_qMessages.join("\n")));
        QVERIFY2(qPrompt.m_qMessages.last().startsWith("C:Export Plot3D:Failed to write the grid file " + sMissing +
                                                       ".\nGrid export: "),
                 qPrintable(qPrompt.m_qMessages.last()));

        const QString sKept = Path("kept.x");
        const QByteArray qOld("an earlier grid file");
        {
            QFile qFile(sKept);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write(qOld);
        }
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles << sKept;
        {
            CFileSizeLimit qLimit(64);
            QVERIFY(qLimit.IsSet());
            pExport->trigger();
        }
        QVERIFY2(qPrompt.m_qMessages.filter("C:").size() == 1, qPrintable(qPrompt.m_qMessages.join("\n")));
        QVERIFY2(qPrompt.m_qMessages.last().contains("\nGrid export: "), qPrintable(qPrompt.m_qMessages.last()));
        QFile qFile(sKept);
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        QCOMPARE(qFile.readAll(), qOld);
        QCOMPARE(QDir(m_qDir.path()).entryList({"kept.x*"}, QDir::Files | QDir::Hidden), QStringList{"kept.x"});
    }

    // Unify on a block of a linked pair asks once and copies its name and
    // settings to its partner; a block alone in its group asks nothing.
    void unifyCopiesToTheLinkedBlocks()
    {
        CScriptedPrompt qPrompt;
        qPrompt.m_bAnswerYes = true;
        Block(0)->SetText(0, "wing");
        Block(0)->SetDouble("1D.RefArea", 2.5, 999999.0);
        Select({1});
        QAction* pUnify = Command("Tools > Unify item data");
        QVERIFY(pUnify && pUnify->isEnabled());
        // A block without other occurrences: nothing changes, and it says why.
        pUnify->trigger();
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"I:Unify Data:'Block 2' has no other occurrence to unify its data with."});
        QCOMPARE(Block(1)->GetText(0), QString("Block 2"));
        qPrompt.m_qMessages.clear();

        Select({0});
        pUnify->trigger();
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"Q:Unify Data:Would you like to unify the data of 'wing' with its 1 occurrence(s)?"});
        QCOMPARE(Block(2)->GetText(0), QString("wing"));
        QCOMPARE(Block(2)->GetDouble("1D.RefArea", 999999.0), 2.5);
        QCOMPARE(Block(1)->GetText(0), QString("Block 2"));

        // Two selected blocks: the command is not offered.
        Select({0, 2});
        QVERIFY(!pUnify->isEnabled());
    }

    // Create > Streamline opens the streamline dock on the new set; a changed
    // line-thickness preference reaches the set and the dock's field.
    void streamlineDockFollowsLineThickness()
    {
        CScriptedPrompt qPrompt;
        QAction* pCreate = Command("Create > Streamline");
        QVERIFY(pCreate && pCreate->isEnabled());
        pCreate->trigger();
        auto* pDock = m_pWindow->findChild<CStreamlineDataDock*>();
        QVERIFY(pDock && pDock->GetBoundStreamline());
        auto* pField = pDock->findChild<QDoubleSpinBox*>("m_pLineThicknessStreamLinesE");
        QVERIFY(pField);
        CPreferences::Instance().SetDouble("Display.LineThickness", 4.5, 2.0);
        m_pWindow->SlotUpdatePreferences();
        QCOMPARE(pDock->GetBoundStreamline()->GetLineThickness(), 4.5);
        QCOMPARE(pField->value(), 4.5);
    }

    // File > Preferences... with a line thickness of 6, OK, then Edit >
    // Undo: the preference is no step of the case's history, so the view
    // keeps drawing what the preference says.
    void preferenceThicknessIsNoUndoStep()
    {
        CScriptedPrompt qPrompt;
        const int nUndos = m_pSimulation->GetUndoCount();
        qPrompt.m_qDialogRunners << [](QDialog& qDialog) {
            auto* pField = qDialog.findChild<QDoubleSpinBox*>("m_pLineThicknessE");
            auto* pOK = qDialog.findChild<QPushButton*>("m_pOKB");
            if (!pField || !pOK)
                return -1;
            pField->setValue(6.0);
            pOK->click();
            return qDialog.result();
        };
        m_pWindow->GetAction("Preferences...")->trigger();
        QVERIFY(qPrompt.m_qDialogRunners.isEmpty());
        QCOMPARE(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0), 6.0);
        const QList<ISelectable*> qAll = CSelectableManager::Instance()->GetSelectables(View(), m_pSimulation->GetId());
        QVERIFY(!qAll.isEmpty());
        for (ISelectable* p : qAll)
            QCOMPARE(p->GetLineThickness(), 6.0);
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndos);

        QAction* pUndo = m_pWindow->GetAction("Undo");
        QCOMPARE(pUndo->isEnabled(), nUndos > 0);
        pUndo->trigger();
        m_pSimulation = CPlot3DModule::FindPlot3DSimulation(m_pWindow->GetActiveSimulationId());
        QVERIFY(m_pSimulation);
        QCOMPARE(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0), 6.0);
        for (ISelectable* p : CSelectableManager::Instance()->GetSelectables(View(), m_pSimulation->GetId()))
            QCOMPARE(p->GetLineThickness(), 6.0);
    }

    // "Modify" is offered for what it can open: one selectable or several
    // blocks, never faces and never nothing.
    void modifyFollowsTheSelection()
    {
        auto* pModule = dynamic_cast<CPlot3DModule*>(
            CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), CPlot3DSimulation::ModuleId));
        QVERIFY(pModule);
        QAction* pModify = pModule->GetAction("Modify");
        Select({});
        QVERIFY(!pModify->isEnabled());
        Select({0, 2});
        QVERIFY(pModify->isEnabled());
        const QList<ISelectable*> qFaces =
            CSelectableManager::Instance()->GetSelectablesByMask(View(), m_pSimulation->GetId(), 8, false);
        QVERIFY(!qFaces.isEmpty());
        CSelectableManager::Instance()->SetSelection(View(), m_pSimulation->GetId(),
                                                     {Block(0)->GetMainSelectable(View()), qFaces.first()});
        m_pWindow->RedrawViewers(View(), false, true);
        QVERIFY(!pModify->isEnabled());
    }
};

int main(int argc, char** argv)
{
    QApplication qApplication(argc, argv);
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    TestPlot3DCommands qTest;
    return QTest::qExec(&qTest, argc, argv);
}
#include "tst_plot3dcommands.moc"
