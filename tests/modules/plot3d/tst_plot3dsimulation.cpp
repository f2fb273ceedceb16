// PLOT3D simulations over files that gfortran writes at run time: blocks and
// settings from a grid and a series of Q files, a save and reopen through
// the module, and bad file sets that must be refused before anything changes.

#include "analysis/integration/fluxdatafilter.h"
#include "analysis/integration/forcedistributiondatafilter.h"
#include "analysis/integration/forceintegrationdatafilter.h"
#include "core/item.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "grid/gridmanager.h"
#include "grid/plot3dfileset.h"
#include "modules/plot3d/plot3dfilecheck.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/solution.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testanalysis.h"
#include "support/testselectable.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Two blocks (3 x 2 x 2 and 2 x 2 x 2); Q files flow.000N.q of that grid
// with the time N; a Q file "wrongdims.q" whose first block is 4 x 2 x 2; a
// Q file "oneblock.q" of a one-block grid; a function file "extra.f" with
// three variables. Framed records, 4-byte reals, native order.
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer :: ni(2), nj(2), nk(2), b, i, n
  real, allocatable :: v(:)
  ni = (/3, 2/); nj = (/2, 2/); nk = (/2, 2/)
  open(10, file='grid.xyz', form='unformatted', access='sequential')
  write(10) 2
  write(10) (ni(b), nj(b), nk(b), b = 1, 2)
  do b = 1, 2
    n = ni(b) * nj(b) * nk(b)
    allocate(v(3 * n))
    v = (/ (real(i) + 100.0 * b, i = 1, 3 * n) /)
    write(10) v
    deallocate(v)
  end do
  close(10)
  call q('flow.0001.q', ni, nj, nk, 2, 1.0)
  call q('flow.0002.q', ni, nj, nk, 2, 2.0)
  call q('flow.0003.q', ni, nj, nk, 2, 3.0)
  call q('wrongdims.q', (/4, 2/), nj, nk, 2, 1.0)
  call q('oneblock.q', ni, nj, nk, 1, 1.0)
  open(12, file='extra.f', form='unformatted', access='sequential')
  write(12) 2
  write(12) (ni(b), nj(b), nk(b), 3, b = 1, 2)
  do b = 1, 2
    n = ni(b) * nj(b) * nk(b)
    allocate(v(3 * n))
    v = 7.0
    write(12) v
    deallocate(v)
  end do
  close(12)
contains
  subroutine q(name, ai, aj, ak, nb, t)
    character(*) :: name
    integer :: ai(2), aj(2), ak(2), nb, c, m
    real :: t
    real, allocatable :: w(:)
    open(11, file=name, form='unformatted', access='sequential')
    write(11) nb
    write(11) (ai(c), aj(c), ak(c), c = 1, nb)
    do c = 1, nb
      m = ai(c) * aj(c) * ak(c)
      allocate(w(5 * m))
      w = t
      write(11) 0.5, 2.5, 1.0e6, t
      write(11) w
      deallocate(w)
    end do
    close(11)
  end subroutine
end program
)";


// Shared by the test window and by the tests that add a simulation to a view, so a question about
// the active simulation of this view is answered from what the running test put there.
const qint64 s_nView = 1;

// The main window as the module sees it: one view, whose active simulation
// the simulation manager keeps.
class CTestWindow : public CMainWindow
{
public:
    qint64 GetActiveViewerId() const override { return s_nView; }
    qint64 GetActiveSimulationId() const override
    {
        // Asked of the manager on each call and not stored, so the answer follows simulations that
        // are added or discarded while the window is registered.
        return CSimulationManager::Instance()->GetActiveSimulationId(s_nView);
    }
};

} // namespace

// The tests share one folder of generated files and the singleton managers. A test that adds a
// simulation to the manager discards it at its end, and a test that moves or cuts a data file
// renames it back or works on a copy, because later tests read the same paths.
class TestPlot3DSimulation : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written once in initTestCase serve all tests;
    // QTemporaryDir removes the folder with the object.
    QTemporaryDir m_qDir;
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // Plays the user's pick of blocks: the file's own information plus the zero-based indices of
    // the wanted blocks, so {1} is the second block alone. The list is not checked here, which
    // lets tests pass a repeated index, one past the end or none at all.
    CDataPack GridPack(const QVector<qint64>& qBlocks) const
    {
        CDataPack q = ReadPlot3DFileSetInfo(Path("grid.xyz"));
        q.SetIntVector("FileIndexList", qBlocks, {});
        return q;
    }

    // The scripted data dialog's answer: both blocks of the grid, the Q
    // file (none when empty) and the function files.
    void Choose(const QString& sQ, const QStringList& qFunctions = {})
    {
        SPlot3DDataChoice sChoice;
        sChoice.m_bAccepted = true;
        sChoice.m_qGridFilePacks << GridPack({0, 1});
        // Without a Q file an empty pack still goes in, so the list of Q packs keeps one entry
        // beside the one grid pack.
        sChoice.m_qQFilePacks << (sQ.isEmpty() ? CDataPack() : ReadPlot3DFileSetInfo(Path(sQ)));
        for (const QString& s : qFunctions) {
            CDataPack qF = ReadPlot3DFileSetInfo(Path(s));
            // Set by hand after the read, so the pack carries a path whatever the read returned.
            // The row with "gone.f" needs this: there is no file to read, yet the simulation must
            // be told which file was chosen.
            qF.SetString("FileName", Path(s), QString());
            sChoice.m_qFunctionFilePacks << qF;
        }
        // The choice is captured by value because the hook is called after this function has
        // returned. It stays installed until the next call replaces it, and it ignores the request
        // it is given.
        CPlot3DSimulation::SetDataChooser([sChoice](const SPlot3DDataRequest&) { return sChoice; });
    }

    // A simulation in the view, filled through the scripted data dialog.
    CPlot3DSimulation* ReadThroughDialog(const QString& sQ, const QStringList& qFunctions = {})
    {
        // Only prepares the read: the answer is installed and the simulation joins the view. The
        // data come in when the caller runs ReadDataWithDialog, which leaves each test free to
        // check that call's result.
        Choose(sQ, qFunctions);
        auto* pSimulation = new CPlot3DSimulation();
        CSimulationManager::Instance()->AddSimulation(pSimulation, s_nView);
        return pSimulation;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        // Qt Test runs no test function when this slot fails, so a generator that does not compile
        // or run shows up as one failure with the tool's own message.
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szGenerator, &sError), qPrintable(sError));
    }

    // Runs before each test function and each data row. The caches belong to singletons that
    // outlive a test, while tests rename files and bring them back under the same path, so every
    // test starts by reading from disk.
    void init()
    {
        CGridManager::Instance()->clearFileCaches();
        CSolutionManager::Instance()->ClearFileCaches();
    }

    // Only the first Q file is chosen; the other two must be found as its series. Block texts
    // count from 1 and file indices from 0, so "Block 2" has index 1.
    void seriesBecomesBlocksAndTimeSteps()
    {
        CScriptedPrompt qPrompt;
        CPlot3DSimulation* pSimulation = ReadThroughDialog("flow.0001.q");
        QVERIFY(pSimulation->ReadDataWithDialog());
        // A true result alone would not do: a read can succeed and still warn about files it left
        // out, as the reload test further down shows.
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));

        const QVector<CItem*> qBlocks = pSimulation->GetBlockItems();
        QCOMPARE(qBlocks.size(), 2);
        QCOMPARE(qBlocks[0]->GetText(0), QString("Block 1"));
        QCOMPARE(qBlocks[1]->GetText(0), QString("Block 2"));
        QCOMPARE(qBlocks[0]->GetDescription(), QString("(3 x 2 x 2)"));
        QCOMPARE(CPlot3DSimulation::GetGridFileIndex(*qBlocks[1]), qint64(1));
        QCOMPARE(pSimulation->GetTimeCount(), 3);
        QCOMPARE(pSimulation->GetQFileList().size(), 3);
        QCOMPARE(pSimulation->GetGridFile(), Path("grid.xyz"));
        // The second number of the record 0.5, 2.5, 1.0e6, t that the generator writes ahead of
        // each block's values.
        QCOMPARE(pSimulation->GetAngleOfAttack(), 2.5);
        // The name is built from the last part of the data folder's path, which is random here and
        // so has to be worked out at run time.
        QCOMPARE(pSimulation->GetName(), QFileInfo(m_qDir.path()).fileName() + "-Plot3D");
        QCOMPARE(CGridManager::Instance()->getItemFileNames(pSimulation->GetId(), qBlocks[0]->GetId()),
                 QStringList{Path("grid.xyz")});
        // The three-dimensional Q file gives five file variables besides the
        // grid's four; each has a solution of the simulation.
        CVariableManager* pVariables = CVariableManager::Instance();
        // The names cover both files: X, Y, Z and Hole from the grid, the other five from the Q
        // file. FindVariableId answers -1 for a name it does not know, and the failing name is
        // printed.
        for (const char* szName : {"X", "Y", "Z", "Hole", "R", "RU", "RV", "RW", "RE"}) {
            const qint64 nVariable = pVariables->FindVariableId(pSimulation->GetId(), szName, 1);
            QVERIFY2(nVariable != -1, szName);
            QVERIFY(CSolutionManager::Instance()->HasSolution(nVariable, pSimulation->GetId()));
        }
        QVERIFY(pVariables->GetVariable(pVariables->FindVariableId(pSimulation->GetId(), "Hole", 1))->IsBlanking());
        // Each time step reads its own file of the series (density = step).
        const qint64 nDensity = pVariables->FindVariableId(pSimulation->GetId(), "R", 1);
        // Checks both ends of the series. The generator fills flow.0003.q with 3.0, so if each
        // step read the chosen file, step 3 would give 1.0 and fail.
        for (double dStep : {1.0, 3.0}) {
            ISolution* p = CSolutionManager::Instance()->GetSolution(nDensity, pSimulation->GetId(),
                                                                     qBlocks[1]->GetId(), IVector3D(1, 1, 1),
                                                                     IVector3D(2, 2, 2), dStep);
            QVERIFY(p);
            // The range (1, 1, 1) to (2, 2, 2) covers all of the second block, 2 x 2 x 2 = 8
            // points, so index 7 is its last value.
            QCOMPARE(p->GetScalarAtIndex(7), dStep);
            p->Dispose();
        }

        // Reading the same grid again with one block dropped keeps the other
        // block's id.
        const qint64 nSecond = qBlocks[1]->GetId();
        // Calls ReadData directly, past the scripted dialog, and does not follow the series: the
        // file name is still that of a series, yet the checks below expect no time steps.
        QVERIFY(pSimulation->ReadData(GridPack({1}), ReadPlot3DFileSetInfo(Path("flow.0001.q")), {}, false, false));
        QCOMPARE(pSimulation->GetBlockItems().size(), 1);
        // Compared by an id taken before the read. The item pointers gathered earlier are not used
        // again, since the read drops one of the blocks.
        QCOMPARE(pSimulation->GetBlockItems()[0]->GetId(), nSecond);
        QCOMPARE(pSimulation->GetTimeCount(), 0);
        QVERIFY(!pSimulation->IsReadTransient());
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // A read again finds each block's item by its file index, whatever the
    // order the blocks are named in; a block named twice in one read has one
    // item; blocks named no more lose theirs.
    void readAgainFindsEachBlocksItem()
    {
        // Looks for the file index and not for a position in the list, so the checks hold in
        // whatever order the items are kept. The answer is -1 when no item has the index.
        const auto fnIdOf = [](CPlot3DSimulation* p, qint64 nIndex) {
            for (CItem* pItem : p->GetBlockItems())
                if (CPlot3DSimulation::GetGridFileIndex(*pItem) == nIndex)
                    return pItem->GetId();
            return qint64(-1);
        };
        const CDataPack qQ = ReadPlot3DFileSetInfo(Path("flow.0001.q"));
        auto* pSimulation = new CPlot3DSimulation();
        CSimulationManager::Instance()->AddSimulation(pSimulation, s_nView);
        // Three entries name two different blocks, and the second block comes first. The result
        // must be two items.
        QVERIFY(pSimulation->ReadData(GridPack({1, 1, 0}), qQ, {}, false, false));
        QCOMPARE(pSimulation->GetBlockItems().size(), 2);
        const qint64 nFirst = fnIdOf(pSimulation, 0);
        const qint64 nSecond = fnIdOf(pSimulation, 1);
        // Both ids must be real and different before they serve as a reference. Two missing blocks
        // would both give -1, and the comparisons below could then pass with nothing found.
        QVERIFY(nFirst != -1 && nSecond != -1 && nFirst != nSecond);
        // The same blocks in the other order. Matching items by position would swap the two ids
        // here, and the next checks would fail.
        QVERIFY(pSimulation->ReadData(GridPack({0, 1}), qQ, {}, false, false));
        QCOMPARE(pSimulation->GetBlockItems().size(), 2);
        QCOMPARE(fnIdOf(pSimulation, 0), nFirst);
        QCOMPARE(fnIdOf(pSimulation, 1), nSecond);
        QVERIFY(pSimulation->ReadData(GridPack({1}), qQ, {}, false, false));
        QCOMPARE(pSimulation->GetBlockItems().size(), 1);
        QCOMPARE(fnIdOf(pSimulation, 1), nSecond);
        // Names the first block again after it was dropped. The second block keeps its id through
        // all four reads; the first only has to have an item again, and its id is not compared
        // with the earlier one because that item was gone in between.
        QVERIFY(pSimulation->ReadData(GridPack({0, 1}), qQ, {}, false, false));
        QCOMPARE(pSimulation->GetBlockItems().size(), 2);
        QCOMPARE(fnIdOf(pSimulation, 1), nSecond);
        QVERIFY(fnIdOf(pSimulation, 0) != -1);
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    void saveAndReopenKeepsBlocksAndSettings()
    {
        CScriptedPrompt qPrompt;
        CPlot3DModule qModule;
        qModule.Initialise();
        // The middle file of the series is chosen on purpose. The reopened case must still have
        // three times, so the series does not depend on starting from its first file.
        CPlot3DSimulation* pSimulation = ReadThroughDialog("flow.0002.q");
        QVERIFY(pSimulation->ReadDataWithDialog());
        const QString sFile = Path("flow.orvik");
        QVERIFY(qModule.SaveSimulation(sFile, pSimulation->GetId()));
        QCOMPARE(pSimulation->GetFileName(), sFile);

        // The first simulation stays open, so the reopened one can be compared with it field by
        // field. A good open gives a positive id and a failed one -1.
        const qint64 nOpened = qModule.OpenSimulation(sFile, s_nView);
        QVERIFY2(nOpened > 0, qPrintable(qPrompt.m_qMessages.join("\n")));
        auto* pOpened = CPlot3DModule::FindPlot3DSimulation(nOpened);
        QVERIFY(pOpened);
        QCOMPARE(pOpened->GetGridFile(), pSimulation->GetGridFile());
        QCOMPARE(pOpened->GetQFileList(), pSimulation->GetQFileList());
        QCOMPARE(pOpened->GetGridFileIndexList(), (QVector<qint64>{0, 1}));
        QCOMPARE(pOpened->GetTimeCount(), 3);
        QCOMPARE(pOpened->GetName(), pSimulation->GetName());
        const QVector<CItem*> qBefore = pSimulation->GetBlockItems();
        const QVector<CItem*> qAfter = pOpened->GetBlockItems();
        QCOMPARE(qAfter.size(), qBefore.size());
        for (int i = 0; i < qAfter.size(); ++i) {
            // Item ids are equal in two simulations that are open together, so an item id names
            // one item only along with its simulation.
            QCOMPARE(qAfter[i]->GetId(), qBefore[i]->GetId());
            QCOMPARE(qAfter[i]->GetText(0), qBefore[i]->GetText(0));
            QCOMPARE(qAfter[i]->GetDimensions(), qBefore[i]->GetDimensions());
        }
        QVERIFY(pOpened->MatchesIdentity(pOpened->GetIdentity()));
        // Empty bytes name no case, so there is nothing to restore and the answer is the same -1
        // as for a failed open.
        QCOMPARE(qModule.RestoreSimulation(QByteArray(), s_nView), qint64(-1));

        // A failed save keeps the file name and the file.
        QVERIFY(!qModule.SaveSimulation(Path("no/such/folder/x.orvik"), pSimulation->GetId()));
        QCOMPARE(pSimulation->GetFileName(), sFile);
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Save Simulation:"));

        // A reopen whose grid file has gone fails and leaves nothing open.
        QFile::copy(Path("grid.xyz"), Path("grid.keep"));
        QFile::remove(Path("grid.xyz"));
        // The grid was read earlier in this test. Without clearing the cache, the reopen could be
        // served from memory and never notice that the file has gone.
        CGridManager::Instance()->clearFileCaches();
        // Counted just before the attempt, so the comparison after it shows whether the failed
        // open left a half-built simulation behind.
        const int nOpen = CSimulationManager::Instance()->GetSimulationIds().size();
        QCOMPARE(qModule.OpenSimulation(sFile, s_nView), qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nOpen);
        QVERIFY(qPrompt.m_qMessages.last().contains("grid.xyz"));
        // Puts the grid back under its own name for the tests that follow.
        QFile::rename(Path("grid.keep"), Path("grid.xyz"));

        CSimulationManager::Instance()->DiscardSimulation(nOpened);
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // A case read through the data dialog and never saved comes back from
    // the files its identity names (a complete restart file holds only the
    // identity): blocks, times, function variables, name and identity as they
    // were. Without its grid file nothing stays open and the message says why.
    void unsavedCaseRestoresFromItsFiles()
    {
        CScriptedPrompt qPrompt;
        CPlot3DModule qModule;
        qModule.Initialise();
        // Adds the function file, whose three variables per block must come back along with the
        // grid and the Q series.
        CPlot3DSimulation* pSimulation = ReadThroughDialog("flow.0002.q", {"extra.f"});
        QVERIFY(pSimulation->ReadDataWithDialog());
        // A precondition of the test: with no saved file to go back to, the restore can work only
        // from the identity.
        QVERIFY(pSimulation->GetFileName().isEmpty());
        const QByteArray qIdentity = pSimulation->GetIdentity();

        const qint64 nRestored = qModule.RestoreSimulation(qIdentity, s_nView);
        auto* pRestored = CPlot3DModule::FindPlot3DSimulation(nRestored);
        // The id must differ from the original's. The original is still open and matches the same
        // identity, so handing it back would pass the other checks without anything having been
        // restored.
        QVERIFY2(pRestored && nRestored != pSimulation->GetId(), qPrintable(qPrompt.m_qMessages.join("\n")));
        QVERIFY(pRestored->MatchesIdentity(qIdentity));
        QVERIFY(pRestored->GetFileName().isEmpty());
        QCOMPARE(pRestored->GetName(), pSimulation->GetName());
        QCOMPARE(pRestored->GetQFileList(), pSimulation->GetQFileList());
        QCOMPARE(pRestored->GetTimeCount(), 3);
        QCOMPARE(pRestored->GetFunctionFileList(), pSimulation->GetFunctionFileList());
        const QVector<CItem*> qBefore = pSimulation->GetBlockItems();
        const QVector<CItem*> qAfter = pRestored->GetBlockItems();
        QCOMPARE(qAfter.size(), qBefore.size());
        for (int i = 0; i < qAfter.size(); ++i)
            QCOMPARE(qAfter[i]->GetDimensions(), qBefore[i]->GetDimensions());
        CVariableManager* pVariables = CVariableManager::Instance();
        // One variable from each kind of data file: "RW" from the Q file and "F1.3", the third
        // variable of the only function file, which brings no names of its own.
        for (const char* szName : {"RW", "F1.3"})
            QVERIFY2(pVariables->FindVariableId(pRestored->GetId(), szName, 1) != -1, szName);
        CSimulationManager::Instance()->DiscardSimulation(nRestored);

        QFile::rename(Path("grid.xyz"), Path("grid.keep"));
        CGridManager::Instance()->clearFileCaches();
        const int nOpen = CSimulationManager::Instance()->GetSimulationIds().size();
        QCOMPARE(qModule.RestoreSimulation(qIdentity, s_nView), qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nOpen);
        // The recorder keeps a message as a letter, the title and the text, joined by colons. The
        // title shows which action failed, and the text must name the file that could not be
        // found.
        QVERIFY2(qPrompt.m_qMessages.last().startsWith("C:Restore Simulation:") &&
                     qPrompt.m_qMessages.last().contains("grid.xyz"),
                 qPrintable(qPrompt.m_qMessages.last()));
        QFile::rename(Path("grid.keep"), Path("grid.xyz"));
        CGridManager::Instance()->clearFileCaches();
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // A reload keeps the analysis filters over the simulation and the items
    // that draw from them, with their ranges, selections and settings.
    void analysisSurvivesReload()
    {
        CScriptedPrompt qPrompt;
        CTestAnalysisKinds qKinds;
        CPlot3DModule qModule;
        qModule.Initialise();
        CPlot3DSimulation* pSimulation = ReadThroughDialog("flow.0001.q");
        QVERIFY(pSimulation->ReadDataWithDialog());
        const qint64 nBlock = pSimulation->GetBlockItems()[0]->GetId();
        auto* pFilter = new CTestDataFilter(0, pSimulation->GetId(), s_nView, nBlock);
        pFilter->SetColumns({{-2, {1, 2, 3}}, {5, {0.1, 0.2, 0.3}}});
        // Of the values 0.1, 0.2 and 0.3 in column 5, the range 0.15 to 1 keeps the last two. A
        // range that cuts something off shows that real limits come back and not defaults.
        pFilter->SetRangeFilter(5, 0.15, 1);
        pFilter->SelectSamples({2}, -1);
        pFilter->SetPropertyString("Name", "Along I");
        auto* pPlot = new CTestAnalyzeItem(4);
        // The plot knows its filter only by id, which is why the checks after the reload ask
        // whether the source points at the id of the restored filter.
        CDataSource qSource(pPlot->GetId(), pFilter->GetId());
        qSource.SetVariableIds({-2, 5}, 0);
        pPlot->AddDataSource(qSource);
        // Taken while the filter has all its settings. These bytes are the handle by which the
        // filter is found after the reload.
        const QByteArray qKey = pFilter->SaveToByteArray();

        QVERIFY(qModule.ReloadSimulationData(pSimulation->GetId()));
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        // Looked up by key and not through the old pointer, because the reload saves the filter
        // and restores it, and the earlier object need not be the one that is left.
        auto* pAfter = static_cast<CTestDataFilter*>(CDataFilterManager::Instance()->FindFilterByKey(qKey));
        QVERIFY(pAfter);
        // Saved before the reload and restored after it.
        QCOMPARE(pAfter->GetSaveIndex(), qint64(0));
        QCOMPARE(pAfter->m_nRestores, 1);
        QCOMPARE(pAfter->GetRangeFilter(5), qMakePair(0.15, 1.0));
        QCOMPARE(pAfter->GetSelectedSamples(), (QVector<qint64>{2}));
        QCOMPARE(pAfter->GetName(), QString("Along I"));
        // Compares pointers: the plot must be the same object as before, and the only one, so a
        // reload that made a second plot would fail.
        QCOMPARE(CAnalyzeItemManager::Instance()->GetItems(), (QVector<CAnalyzeItem*>{pPlot}));
        QCOMPARE(pPlot->GetDataSourceCount(), 1);
        QCOMPARE(pPlot->GetDataSourceFilterId(0), pAfter->GetId());
        // The plot is the one user of the filter. A reload that counted the source twice would
        // give 2, and one that lost the link would give 0.
        QCOMPARE(pAfter->GetUseCount(), qint64(1));

        CAnalyzeItemManager::Instance()->DeleteAllItems();
        // Delivers waiting deleteLater calls now, as no event loop runs between here and the end
        // of the test. The plot goes before the simulation it draws from.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // Data files cut short since they were read: Refresh leaves out the
    // function file and the step of the series that no longer read, names
    // each in one message, and the case still names its function file.
    void reloadLeavesOutFilesThatNoLongerRead()
    {
        // Works on copies in a folder of its own, since two of the files are cut in half below and
        // the originals serve other tests.
        QVERIFY(QDir().mkpath(Path("later")));
        for (const char* sz : {"flow.0001.q", "flow.0002.q", "flow.0003.q"})
            QVERIFY(QFile::copy(Path(sz), Path(QString("later/") + sz)));
        QVERIFY(QFile::copy(Path("extra.f"), Path("later/extra.f")));
        CScriptedPrompt qPrompt;
        CPlot3DModule qModule;
        qModule.Initialise();
        CPlot3DSimulation* pSimulation = ReadThroughDialog("later/flow.0001.q", {"later/extra.f"});
        QVERIFY(pSimulation->ReadDataWithDialog());
        QCOMPARE(pSimulation->GetTimeCount(), 3);
        // Shows that the variable exists before the cut; otherwise its absence after the reload
        // would prove nothing.
        QVERIFY(CVariableManager::Instance()->FindVariableId(pSimulation->GetId(), "F1.1", 1) != -1);
        QStringList qReasons;
        for (const char* sz : {"later/flow.0002.q", "later/extra.f"}) {
            QFile qFile(Path(sz));
            // The size is read before the cut because the expected message gives the new size.
            // With gfortran's 4-byte marks around each record, extra.f has 12 + 40 + 152 + 104 =
            // 308 bytes and is cut to 154. Its header records, the first 52 bytes, are still
            // whole, so the file is too short for what the header promises and not for the header
            // itself.
            const qint64 nSize = qFile.size();
            QVERIFY(qFile.open(QIODevice::ReadWrite) && qFile.resize(nSize / 2));
            qReasons << QString("could not be read: it is too short for its header (%1 bytes)").arg(nSize / 2);
        }
        // Drops earlier messages, so the comparison below covers the reload alone.
        qPrompt.m_qMessages.clear();
        // Files left out count as a warning and not as a failure, so the reload still reports
        // success.
        QVERIFY(qModule.ReloadSimulationData(pSimulation->GetId()));
        // The whole list is compared, which proves that there is exactly one message. It has a
        // line for each file, the Q file first, then an empty line and the closing sentence.
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"W:Read Data:The Q file " + Path("later/flow.0002.q") + " " + qReasons[0] + "\nThe function "
                             "file " + Path("later/extra.f") + " " + qReasons[1] + "\n\nThe case was read without those "
                             "files."});
        // Three steps less the cut one; the steps on either side of it stay.
        QCOMPARE(pSimulation->GetTimeCount(), 2);
        // The list of function files tells what the case names and not what was read, so the file
        // is still listed although its variables are gone.
        QCOMPARE(pSimulation->GetFunctionFileList(), QStringList{Path("later/extra.f")});
        QCOMPARE(CVariableManager::Instance()->FindVariableId(pSimulation->GetId(), "F1.1", 1), qint64(-1));
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    // Each row gives a Q file, an optional function file and a part of the expected message. The
    // first two fail against the grid: a first block of 4 x 2 x 2 where the grid has 3 x 2 x 2,
    // and one block where the grid has two. The third has a good Q file, so only the function file
    // can be the cause.
    void badFileSetsChangeNothing_data()
    {
        QTest::addColumn<QString>("sQ");
        QTest::addColumn<QString>("sFunction");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("q dimensions disagree") << "wrongdims.q" << "" << "does not match its grid file";
        QTest::newRow("q of another grid") << "oneblock.q" << "" << "does not match its grid file";
        QTest::newRow("missing function file") << "flow.0001.q" << "gone.f" << "function file";
    }

    void badFileSetsChangeNothing()
    {
        QFETCH(QString, sQ);
        QFETCH(QString, sFunction);
        QFETCH(QString, sMessage);
        CScriptedPrompt qPrompt;
        // Starts from a good read, so that there are blocks, settings and a name which a bad read
        // could damage.
        CPlot3DSimulation* pSimulation = ReadThroughDialog("flow.0001.q", {"extra.f"});
        QVERIFY(pSimulation->ReadDataWithDialog());
        QCOMPARE(pSimulation->GetFunctionVariableNames(), (QVector<QStringList>{QStringList()}));
        // The qualified call runs the base class's version even if the simulation overrides it, so
        // the settings held in the pack are compared byte by byte.
        const QByteArray qBefore = pSimulation->CDataPack::Serialize();
        const QVector<CItem*> qBlocks = pSimulation->GetBlockItems();
        const QString sName = pSimulation->GetName();

        // Replaces the scripted answer, so the same simulation now gets the bad set on its next
        // read.
        Choose(sQ, sFunction.isEmpty() ? QStringList() : QStringList{sFunction});
        QVERIFY(!pSimulation->ReadDataWithDialog());
        QCOMPARE(pSimulation->CDataPack::Serialize(), qBefore);
        // Compares the item pointers. Items that were deleted and built again with the same
        // content would not pass.
        QCOMPARE(pSimulation->GetBlockItems(), qBlocks);
        QCOMPARE(pSimulation->GetName(), sName);
        QCOMPARE(pSimulation->GetTimeCount(), 3);
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Read Data:"));
        QVERIFY2(qPrompt.m_qMessages.last().contains(sMessage), qPrintable(qPrompt.m_qMessages.last()));
        CSimulationManager::Instance()->DiscardSimulation(pSimulation->GetId());
    }

    void shippedSampleReads()
    {
        QTemporaryDir qDir;
        // Uses a folder of its own, which keeps the sample's files apart from the generated ones.
        QVERIFY(TestEnv::RunTool(qDir.path(), "python3", {TestEnv::SourcePath("examples/make-sample.py"), qDir.path()},
                    nullptr));
        CDataPack qGrid = ReadPlot3DFileSetInfo(qDir.filePath("sample.xyz"));
        qGrid.SetIntVector("FileIndexList", {0, 1}, {});
        // Never added to the manager, so it ends with the scope and there is nothing to discard.
        // No prompt is scripted either: the reason for a failure is taken from GetReadError.
        CPlot3DSimulation qSimulation;
        QVERIFY2(qSimulation.ReadData(qGrid, ReadPlot3DFileSetInfo(qDir.filePath("sample.q")), {}, true, false),
                 qPrintable(qSimulation.GetReadError()));
        QCOMPARE(qSimulation.GetBlockItems().size(), 2);
        QCOMPARE(qSimulation.GetBlockItems()[1]->GetDescription(), QString("(3 x 4 x 3)"));
        QCOMPARE(qSimulation.GetAngleOfAttack(), 2.0);
    }

    void dialogChecksOfFileSets()
    {
        QVector<CDataPack> qGrids{GridPack({0, 1})};
        // An empty title is how the check says that the files fit together; the other cases look
        // at the title or the text of the refusal.
        QCOMPARE(CheckPlot3DFileSets(qGrids, {ReadPlot3DFileSetInfo(Path("flow.0001.q"))}).m_sTitle, QString());
        QCOMPARE(CheckPlot3DFileSets(qGrids, {ReadPlot3DFileSetInfo(Path("wrongdims.q"))}).m_sTitle,
                 QString("Dimensions Mismatch"));
        // The grid has two blocks, with indices 0 and 1, so 2 is the first index that is out of
        // range.
        QCOMPARE(CheckPlot3DFileSets({GridPack({0, 2})}, {}).m_sText,
                 QString("Block index exceeds grid size in %1").arg(Path("grid.xyz")));
        QCOMPARE(CheckPlot3DFileSets({GridPack({})}, {}).m_sTitle, QString("Grid File"));
        // A Q file handed over as a grid. It can be read as a file set, but it must not pass for a
        // grid.
        QCOMPARE(CheckPlot3DFileSets({ReadPlot3DFileSetInfo(Path("flow.0001.q"))}, {}).m_sText,
                 QString("Please select a valid grid file"));
    }

    void functionVariableNamesAndIdentity()
    {
        CPlot3DSimulation qSimulation;
        // The counts cut one flat list of names into a list for each function file. They ask for 2
        // + 3 = 5 names where four are given: the first file takes a and b, the second c and d,
        // and the place left over gets a null string.
        qSimulation.SetIntVector("FunctionVariableCountList", {2, 3}, {});
        qSimulation.SetStringList("FunctionVariableNameList", {"a", "b", "c", "d"}, {});
        QCOMPARE(qSimulation.GetFunctionVariableNames(),
                 (QVector<QStringList>{{"a", "b"}, {"c", "d", QString()}}));
        // The four names are still set, but a count of 0 takes none of them. The file keeps its
        // place in the result as an empty list.
        qSimulation.SetIntVector("FunctionVariableCountList", {0}, {});
        QCOMPARE(qSimulation.GetFunctionVariableNames(), (QVector<QStringList>{QStringList()}));

        const QByteArray qIdentity = qSimulation.GetIdentity();
        QVERIFY(qSimulation.MatchesIdentity(qIdentity));
        // Changes one setting after the identity was taken. The mismatch shows that whether a case
        // reads its series is part of what identifies it.
        qSimulation.SetBool("IsReadTransient", false, true);
        QVERIFY(!qSimulation.MatchesIdentity(qIdentity));

        // A request for an item that is refused gives -1 and, as the next check shows, leaves no
        // item behind.
        QCOMPARE(qSimulation.CreateItem(2, -1, false, -1, -1, 0), qint64(-1));
        QCOMPARE(qSimulation.GetItemCount(), 0);
        const qint64 nId = qSimulation.AddBlockItem(QString(), 4, IVector3D(5, 4, 1));
        QCOMPARE(qSimulation.FindItem(nId, -1)->GetDescription(), QString("(5 x 4 x 1)"));
        // The only item is found under file index 4, so the lookup goes by the stored index and
        // not by the item's place in the list.
        QCOMPARE(qSimulation.FindBlockItemIdByFileIndex(4), nId);
    }

    void importsIntoTheActiveSimulation()
    {
        CScriptedPrompt qPrompt;
        CTestWindow qWindow;
        CWidgetManager::Instance()->RegisterWidget(&qWindow, 1);
        CPlot3DModule qModule;
        qModule.Initialise();
        // With no simulation to show, the import must stay within reach, as it can start a case,
        // while "Surface" stays hidden until UpdateGui is called for a simulation.
        qModule.HideGui();
        QVERIFY(qModule.GetAction("FieldView Restart...")->isVisible());
        QVERIFY(!qModule.GetAction("Surface")->isVisible());

        // With no simulation the restart import makes one in the active view
        // and reads into it.
        Choose("flow.0001.q");
        const int nOpen = CSimulationManager::Instance()->GetSimulationIds().size();
        qModule.SlotImportFieldViewRestart();
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nOpen + 1);
        // The slot returns nothing, so the new simulation is found as the active one of the view.
        // This also proves that it was added there.
        const qint64 nId = CSimulationManager::Instance()->GetActiveSimulationId(s_nView);
        CPlot3DSimulation* pSimulation = CPlot3DModule::FindPlot3DSimulation(nId);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetBlockItems().size(), 2);
        qModule.UpdateGui(nId);
        QVERIFY(qModule.GetAction("Surface")->isVisible());

        // Display files below the simulation's folder are offered newest
        // name first; none offers nothing.
        QStringList qRows;
        // Stands in for running the dialog: it notes the first column of the table and answers as
        // if the user had cancelled, so nothing is imported. It holds a reference to the local
        // list and must be taken out before the test returns.
        CListDialog::SetRunHook([&qRows](CListDialog& qDialog) {
            for (int r = 0; r < qDialog.GetTable()->rowCount(); ++r)
                qRows << qDialog.GetTable()->item(r, 0)->text();
            return int(QDialog::Rejected);
        });
        qModule.SlotImportAnalyzeDisp();
        QVERIFY(qRows.isEmpty());
        QDir(m_qDir.path()).mkdir("views");
        // Empty files are enough, because the rejected dialog keeps them from being opened. One
        // lies in a subfolder, and its row shows the file name without the folder.
        for (const char* s : {"a~analyze.disp", "views/b~analyze.disp"}) {
            QFile qFile(Path(s));
            QVERIFY(qFile.open(QIODevice::WriteOnly));
        }
        qModule.SlotImportAnalyzeDisp();
        QCOMPARE(qRows, (QStringList{"b~analyze.disp", "a~analyze.disp"}));
        CListDialog::SetRunHook({});
        for (const char* s : {"a~analyze.disp", "views/b~analyze.disp"})
            QFile::remove(Path(s));
        CSimulationManager::Instance()->DiscardSimulation(nId);
        CWidgetManager::Instance()->CloseAll(false);
    }

    // A new force filter is bound to the variables by name; a distribution
    // projects on the lift direction of the angle of attack (degrees, as the
    // Q file gives it). Other filters are left alone.
    void forceFilterPresets_data()
    {
        // The lift direction is (-sin a, 0, cos a). For 30 degrees that is (-0.5, 0, 0.866) and
        // for -90 degrees (1, 0, 0). When no angle was read, the result is the one for an angle of
        // zero, (0, 0, 1).
        QTest::addColumn<double>("dAngle");
        QTest::addColumn<double>("dLiftX");
        QTest::addColumn<double>("dLiftZ");
        QTest::newRow("none read") << 999999.0 << 0.0 << 1.0;
        QTest::newRow("30 degrees") << 30.0 << -0.5 << std::sqrt(3.0) / 2.0;
        QTest::newRow("-90 degrees") << -90.0 << 1.0 << 0.0;
    }
    void forceFilterPresets()
    {
        QFETCH(double, dAngle);
        QFETCH(double, dLiftX);
        QFETCH(double, dLiftZ);
        const DVector3D dLift(dLiftX, 0.0, dLiftZ);
        auto* pSimulation = new CPlot3DSimulation();
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nView);
        pSimulation->SetAngleOfAttack(dAngle);
        auto Add = [nId](const char* szName, int nLocation) {
            auto* p = new IVariable(nId, true);
            p->SetName(szName);
            p->SetLocation(nLocation);
            return p->GetId();
        };
        const qint64 nP = Add("P", 1);
        Add("P[Q]", 2);
        Add("U", 1);
        const qint64 nU2 = Add("U", 2);
        const qint64 nW = Add("W", 1);
        const qint64 nT = Add("T[Q]", 1);
        Add("nf", 1);
        // The expected choice for each of the six places. Plain "P" wins over "P[Q]"; of the two
        // variables called "U" the one at location 2 wins; "W" is taken at location 1 because
        // there is no other; "T[Q]" is taken because there is no plain "T". Places without a match
        // stay -1, and "nf" fills none of them.
        const QVector<qint64> qBound{nP, nU2, -1, nW, nT, -1};

        CForceDistributionDataFilter qDistribution(nId, s_nView, false);
        pSimulation->InitDataFilter(&qDistribution);
        QCOMPARE(qDistribution.GetCoordinateVariables(), qBound);
        const DVector3D d = qDistribution.GetProjectDirection();
        // Compared within a tolerance, as the components come from trigonometry on an angle given
        // in degrees.
        QVERIFY2((d - dLift).Length() < 1e-6, qPrintable(QString("%1 %2 %3").arg(d.x).arg(d.y).arg(d.z)));

        CForceIntegrationDataFilter qIntegration(nId, s_nView, false);
        pSimulation->InitDataFilter(&qIntegration);
        QCOMPARE(qIntegration.GetCoordinateVariables(), qBound);
        // The integration filter has its directions as a set, and the one at index 2 is (0, 0, 1)
        // in every row: the angle of attack does not turn it.
        QCOMPARE(qIntegration.GetProjectDirection(2), DVector3D(0, 0, 1));

        CFluxDataFilter qFlux(nId, s_nView, false);
        // Noted before the call, because the point is that a flux filter comes out as it went in,
        // whatever its defaults are.
        const QVector<qint64> qFluxBefore = qFlux.GetCoordinateVariables();
        pSimulation->InitDataFilter(&qFlux);
        QCOMPARE(qFlux.GetCoordinateVariables(), qFluxBefore);
        // No filter at all must be accepted and do nothing.
        pSimulation->InitDataFilter(nullptr);
        CSimulationManager::Instance()->DiscardSimulation(nId);
    }

    void moduleTables()
    {
        CPlot3DModule qModule;
        qModule.Initialise();
        // The texts go by mask value and give an empty string for a value they do not know.
        // GetItemTypeName below counts from 0 instead and answers "Unknown", so the two kinds of
        // argument must not be mixed.
        QCOMPARE(qModule.GetItemTypeText(16), QString("Blocks"));
        QCOMPARE(qModule.GetItemTypeText(3), QString());
        QCOMPARE(qModule.GetItemTypeText(128), QString());
        QVERIFY(qModule.GetItemTypeIcon(0).isNull());
        QCOMPARE(qModule.GetItemTypeName(0), QString("Block"));
        QCOMPARE(qModule.GetItemTypeName(1), QString("Unknown"));

        auto* pSimulation = new CPlot3DSimulation();
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, s_nView);
        QCOMPARE(qModule.GetToggleMask(nId), qint64(127));
        qModule.GetAction("Faces")->setChecked(false);
        // Unchecking "Faces" takes its bit out of the mask, 127 - 8 = 119, and leaves the others
        // as they were. An id with no simulation gives 0.
        QCOMPARE(qModule.GetToggleMask(nId), qint64(119));
        QCOMPARE(qModule.GetToggleMask(-1), qint64(0));
        QCOMPARE(qModule.GetCreatableItemTypes(nId), (QVector<qint64>{16, 1, 2, 4, 32, 64}));

        // "Surface" wants one kind of block or face selection; "Unify item
        // data" a single block.
        const QList<QPair<QVector<qint64>, QPair<bool, bool>>> qCases{
            {{16, 8}, {false, false}}, {{16, 16}, {true, false}}, {{16}, {true, true}}, {{}, {false, false}}};
        // A block with something else enables neither action, two blocks enable only "Surface",
        // one block enables both, and an empty selection enables none.
        for (const auto& qCase : qCases) {
            QList<CTestSelectable*> qSelectables;
            for (qint64 nMask : qCase.first) {
                qSelectables << new CTestSelectable(nMask, nId, s_nView, 1);
                qSelectables.last()->SetSelected(true);
            }
            qModule.UpdateActionStates(s_nView, nId);
            QCOMPARE(qModule.GetAction("Surface")->isEnabled(), qCase.second.first);
            QCOMPARE(qModule.GetAction("Unify item data")->isEnabled(), qCase.second.second);
            // Each case must start with nothing selected; a block left over from one case would
            // count in the next.
            for (CTestSelectable* p : qSelectables)
                CSelectableManager::Instance()->UnregisterSelectable(p, true);
        }

        // A file of another module is refused and opens nothing.
        CScriptedPrompt qPrompt;
        const QString sOther = Path("other.orvik");
        {
            // The inner scope closes the file before the module opens it, so all the bytes are on
            // disk by then.
            QFile qFile(sOther);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            QDataStream qStream(&qFile);
            // The first string names a different module, and that is what the refusal is about.
            // The numbers and empty arrays after it only fill the places that follow.
            qStream << QString("Tirsa") << 1.0 << 1.0 << QByteArray() << QByteArray() << QByteArray() << 0.0 << 0.0
                    << 0.0;
        }
        const int nOpen = CSimulationManager::Instance()->GetSimulationIds().size();
        QCOMPARE(qModule.OpenSimulation(sOther, s_nView), qint64(-1));
        QCOMPARE(CSimulationManager::Instance()->GetSimulationIds().size(), nOpen);
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Open Simulation:"));
        CSimulationManager::Instance()->DiscardSimulation(nId);
        // The discarded simulation's process goes with the deferred deletions.
        TestEnv::FlushDeferredDeletion();
    }
};

int main(int argc, char** argv)
{
    // Every generated input comes from gfortran. Without it the program ends with the skip code
    // before any test starts, so a machine that lacks the compiler reports a skip and not a
    // failure.
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    return RunStartupTest<TestPlot3DSimulation>(argc, argv);
}
#include "tst_plot3dsimulation.moc"
