// Simulation files: the bytes we write against frames encoded independently
// by a python3 struct encoder, reopening, merging with renumbered ids, failed
// saves, and damaged files that must be refused without leaving anything open.
#include "mainwindow/mainwindow.h"
#include "render/selectable/selectable.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationformat.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "simulation/viewstaterecord.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testenv.h"
#include "support/viewsimulation.h"

#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Nearly everything the tests open or save goes through this one view: CTestWindow reports it as
// active and cleanup() empties it. A simulation added under another id would still be there when
// cleanup() checks that none is left.
const qint64 s_nView = 4;

// Makes a viewer count as the active one while an instance exists. The id is fixed, but m_pViewer
// stays null until a test sets it, so a test that needs a camera has to create a viewer and assign
// it first.
class CTestWindow : public CMainWindow
{
public:
    qint64 GetActiveViewerId() const override { return s_nView; }
    COglViewer* GetActiveViewer() const override { return m_pViewer; }
    COglViewer* m_pViewer = nullptr;
};

// A module reduced to an id, a name and a fixed answer to CanOpenSimulation(). The other overrides
// do nothing or return empty values; they are there so that the class can be instantiated.
class CTestModule : public CModuleInterface
{
public:
    CTestModule(int nId, const QString& sName, bool bOpens) : CModuleInterface(nId, sName), m_bOpens(bOpens) {}
    bool CanOpenSimulation() const override { return m_bOpens; }
    void UpdateGui(qint64) override {}
    void UpdateActionStates(qint64, qint64) override {}
    void FillContextMenu(QMenu*, qint64) override {}
    QVector<QAction*> GetToggleActions() const override { return {}; }
    QVector<QAction*> GetSimulationActions(qint64) override { return {}; }
    QVector<qint64> GetCreatableItemTypes(qint64) const override { return {}; }
    QString GetItemTypeText(qint64) const override { return QString(); }
    QString GetItemTypeName(qint64) const override { return QString(); }
    QIcon GetItemTypeIcon(qint64) const override { return QIcon(); }
    qint64 GetToggleMask(qint64) const override { return 0; }
    bool m_bOpens;
};

// A file that can't be opened gives the same empty result as a file without contents.
QByteArray ReadAll(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so a test can write shorter contents to the same path again
// and again without old bytes staying at the end. A short write counts as failure.
bool WriteAll(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

// The simulation the encoder describes as "saved".
CViewSimulation* NewWing()
{
    // The tests don't delete this object; they hand it to the manager with AddSimulation(), and it
    // goes when its view is removed.
    auto* pSimulation = new CViewSimulation;
    // The first two arguments are type and subtype, the last two id and inner id. An id of -1
    // takes the next free number, so these items become 1.0, 2.0 and 5.7. The gap before 5 and the
    // inner id 7 show whether ids are really kept or just counted anew.
    pSimulation->CreateItem(3, 1, false, -1, -1, 0);
    pSimulation->CreateItem(4, 0, false, -1, -1, 0);
    pSimulation->CreateItem(3, 2, false, -1, 5, 7);
    return pSimulation;
}

void Describe(ISimulation* pSimulation)
{
    pSimulation->SetName("Wing");
    pSimulation->FindItem(1, 0)->SetText(0, "root");
    pSimulation->FindItem(2, 0)->SetText(0, "flap");
    pSimulation->FindItem(5, 7)->SetText(0, "probe");
    pSimulation->FindItem(1, 0)->AddChild(2, false);
}

// Gives one line per item as "id.inner type/subtype text", for example "5.7 3/2 probe". The order
// of GetItems() is kept, so comparing two lists checks the order of the items as well.
QStringList Keys(const ISimulation* pSimulation)
{
    QStringList qKeys;
    for (const CItem* p : pSimulation->GetItems(-1))
        qKeys << QString("%1.%2 %3/%4 %5").arg(p->GetId()).arg(p->GetInnerId()).arg(p->GetType()).arg(p->GetSubType()).arg(p->GetText(0));
    return qKeys;
}

} // namespace

// The reference frames are written once, into a folder that disappears with this object. Qt Test
// calls cleanup() after every test function and after every data row, so each of them starts
// without open simulations.
class TestSimulationFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_qDir;
    QString Fixture(const QString& sName) const { return m_qDir.filePath("frames/" + sName + ".orvik"); }
    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    // The lambda supplies an empty simulation for the file to fill, which is why tests may cast an
    // opened one to CViewSimulation. The result is the new id, or -1 when the file is refused.
    // Passing -1 as the view opens in the active one.
    qint64 Open(const QString& sPath, qint64 nView = s_nView)
    {
        return CSimulationFile::Open(sPath, "Tirsa", [] { return new CViewSimulation; }, nView);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QDir(m_qDir.path()).mkpath("frames");
        // execute() returns the exit code, or a negative value if python3 can't be started or
        // crashes. A skip in initTestCase() skips all the tests, since they would have nothing to
        // compare with.
        const int nResult = QProcess::execute(
            "python3", {TestEnv::DataPath("simulation/simulation_frames.py"), m_qDir.filePath("frames")});
        if (nResult != 0)
            QSKIP("python3 could not write the reference frames");
    }

    void cleanup()
    {
        // The limit is static and 0 lifts it. A failed check returns from its test at once, so a
        // limit set there could otherwise reach the next test.
        SViewStateRecord::SetMaxBytes(0);
        Manager()->RemoveViewer(s_nView);
        // Objects given to deleteLater() wait for an event loop, and none runs between tests.
        // Sending the events here destroys them before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Manager()->GetSimulationIds().isEmpty());
    }

    void savedBytesMatchIndependentEncoder()
    {
        CScriptedPrompt qPrompt;
        CViewSimulation* pSimulation = NewWing();
        Manager()->AddSimulation(pSimulation, s_nView);
        Describe(pSimulation);
        // These are the display bytes for this view, and they must equal those in the reference
        // frame or the comparison below fails.
        pSimulation->m_qViews[s_nView] = "view 4";

        const QString sPath = m_qDir.filePath("wing.orvik");
        QVERIFY(CSimulationFile::Save(sPath, "Tirsa", pSimulation, s_nView));
        QCOMPARE(ReadAll(sPath).toHex(), ReadAll(Fixture("saved")).toHex());
        // A successful save notes the path and the serialized data on the simulation.
        // failedSaveKeepsTheOldFile() checks the reverse, that both stay empty.
        QCOMPARE(pSimulation->GetFileName(), sPath);
        QCOMPARE(pSimulation->GetSavedState(), pSimulation->Serialize());
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QCOMPARE(CSimulationFile::ReadModuleName(sPath), QString("Tirsa"));
    }

    void reopenKeepsIdsOrderPackAndItems()
    {
        CScriptedPrompt qPrompt;
        const qint64 nId = Open(Fixture("saved"));
        QVERIFY2(nId > 0, qPrintable(qPrompt.m_qMessages.join('\n')));
        ISimulation* pSimulation = Manager()->GetSimulation(nId);
        QCOMPARE(pSimulation->GetName(), QString("Wing"));
        QCOMPARE(Keys(pSimulation), (QStringList{"1.0 3/1 root", "2.0 4/0 flap", "5.7 3/2 probe"}));
        // An inner id of -1 finds the item by its id alone; the inner id of item 2 is 0.
        QCOMPARE(pSimulation->FindItem(2, -1)->GetParentId(), qint64(1));
        QCOMPARE(pSimulation->FindItem(1, -1)->GetChildIds(-1, false), QVector<qint64>{2});
        QCOMPARE(pSimulation->FindItem(5, 7)->GetSimulationId(), nId);
        // The parent link has to show in the view too: the selectable of item 2 hangs under that
        // of item 1, not just the item data.
        ISelectable* pFlap = pSimulation->FindItem(2, -1)->GetMainSelectable(s_nView);
        QVERIFY(pFlap);
        QCOMPARE(pFlap->GetParent(), pSimulation->FindItem(1, -1)->GetMainSelectable(s_nView));
        QCOMPARE(pSimulation->GetSavedState(), pSimulation->Serialize());
        QCOMPARE(pSimulation->GetFileName(), Fixture("saved"));

        // Saving what was opened gives the same bytes again.
        static_cast<CViewSimulation*>(pSimulation)->m_qViews[s_nView] = "view 4";
        const QString sAgain = m_qDir.filePath("again.orvik");
        QVERIFY(CSimulationFile::Save(sAgain, "Tirsa", pSimulation, s_nView));
        QCOMPARE(ReadAll(sAgain), ReadAll(Fixture("saved")));
    }

    void reopenInActiveViewRestoresDisplayAndCamera()
    {
        CScriptedPrompt qPrompt;
        CTestWindow qWindow;
        COglViewer qViewer(s_nView, 1, 1, true);
        QVERIFY(qViewer.GetDrawer());
        qWindow.m_pViewer = &qViewer;
        // The camera is moved off its starting place, so a file holding a default camera would
        // fail. sSaved is read back from the viewer, so the checks compare with what the viewer
        // really holds.
        SCameraState sCamera = qViewer.GetCameraOperator();
        sCamera.m_qViewMatrix.translate(1, 2, 3);
        qViewer.SetCameraOperator(sCamera, -1);
        qViewer.GetDrawer()->SetRotationPoint(DVector3D(7, 8, 9));
        const SCameraState sSaved = qViewer.GetCameraOperator();

        CViewSimulation* pSimulation = NewWing();
        Manager()->AddSimulation(pSimulation, s_nView);
        pSimulation->m_qViews[s_nView] = "shown";
        const QString sPath = m_qDir.filePath("camera.orvik");
        QVERIFY(CSimulationFile::Save(sPath, "Tirsa", pSimulation, s_nView));
        // Takes the first simulation away before its file is opened again; pSimulation must not be
        // used after this.
        Manager()->RemoveViewer(s_nView);

        // The file holds the view's camera, in the layout of the frame.
        SSimulationFrame sFrame;
        QString sError;
        QVERIFY(SimulationFormat::ReadFrame(ReadAll(sPath), sFrame, sError));
        SCameraBlock sBlock;
        QVERIFY(SimulationFormat::ReadCameraBlock(sFrame.qCameraBlock, sBlock));
        QCOMPARE(sBlock.qView, sSaved.m_qViewMatrix);
        QCOMPARE(sBlock.qViewport, sSaved.m_qRect);
        QCOMPARE(sBlock.qSize, QSizeF(sSaved.m_dWidth, sSaved.m_dHeight));
        QVERIFY(sFrame.dRotationPoint == DVector3D(7, 8, 9));

        // Camera and rotation point are changed before opening. If the old matrix and the point
        // (7, 8, 9) are back afterwards, they can only have come from the file.
        SCameraState sOther = sSaved;
        sOther.m_qViewMatrix.setToIdentity();
        qViewer.SetCameraOperator(sOther, -1);
        qViewer.GetDrawer()->SetRotationPoint(DVector3D());
        // With -1 the simulation goes to the view CTestWindow reports, so its display state is
        // looked up under s_nView below.
        const qint64 nId = Open(sPath, -1);
        QVERIFY(nId > 0);
        auto* pOpened = static_cast<CViewSimulation*>(Manager()->GetSimulation(nId));
        QCOMPARE(pOpened->m_qViews.value(s_nView), QByteArray("shown"));
        QCOMPARE(pOpened->GetDisplayState(), QByteArray("shown"));
        QCOMPARE(qViewer.GetCameraOperator().m_qViewMatrix, sSaved.m_qViewMatrix);
        QVERIFY(qViewer.GetDrawer()->GetRotationPoint() == DVector3D(7, 8, 9));
        QByteArray qCamera;
        DVector3D dPoint;
        QVERIFY(SimulationFormat::ReadViewerState(pOpened->GetViewerState(), qCamera, dPoint));
        QCOMPARE(qCamera, sFrame.qCameraBlock);
    }

    void mergeRenumbersAboveExistingItems()
    {
        CScriptedPrompt qPrompt;
        auto* pSimulation = new CViewSimulation;
        Manager()->AddSimulation(pSimulation, s_nView);
        // Creates ids 1 to 7. The file's ids are then raised by 7: 1, 2 and 5 become 8, 9 and 12,
        // with the gap kept.
        for (int i = 0; i < 7; ++i)
            pSimulation->CreateItem(9, 0, false, -1, -1, 0);
        pSimulation->SetName("Mine");

        QVERIFY(CSimulationFile::MergeItems(Fixture("saved"), "Tirsa", pSimulation));
        QCOMPARE(pSimulation->GetItemIds(-1), (QVector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12}));
        // Only the id moves, the inner id stays 7. Parent and child links move along: 2 under 1 in
        // the file is 9 under 8 here.
        QCOMPARE(pSimulation->FindItem(12, 7)->GetText(0), QString("probe"));
        QCOMPARE(pSimulation->FindItem(9, 0)->GetParentId(), qint64(8));
        QCOMPARE(pSimulation->FindItem(8, 0)->GetChildIds(-1, false), QVector<qint64>{9});
        // The target keeps its own name instead of taking "Wing" from the file, and the offset and
        // merge flag used for loading are back at rest. The whole merge counts as one undo step,
        // so the single Undo() below removes all three items.
        QCOMPARE(pSimulation->GetName(), QString("Mine"));
        QCOMPARE(pSimulation->GetItemIdOffset(), qint64(0));
        QVERIFY(!pSimulation->IsMergeOnLoad());
        QCOMPARE(pSimulation->GetUndoCount(), 1);

        // A damaged file merges nothing and leaves no undo step.
        QVERIFY(!CSimulationFile::MergeItems(Fixture("damaged_item"), "Tirsa", pSimulation));
        QCOMPARE(pSimulation->GetItemCount(), 10);
        QCOMPARE(pSimulation->GetUndoCount(), 1);

        QVERIFY(pSimulation->Undo());
        QCOMPARE(pSimulation->GetItemIds(-1), (QVector<qint64>{1, 2, 3, 4, 5, 6, 7}));
    }

    void failedSaveKeepsTheOldFile()
    {
        CScriptedPrompt qPrompt;
        CViewSimulation* pSimulation = NewWing();
        Manager()->AddSimulation(pSimulation, s_nView);
        const QString sPath = m_qDir.filePath("kept.orvik");
        QVERIFY(WriteAll(sPath, "old contents"));

        // The file system refuses every byte past the first 16: a full disk.
        struct rlimit sOld;
        getrlimit(RLIMIT_FSIZE, &sOld);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write fails with an error that Save() can report.
        auto* pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit sSmall = sOld;
        // Only the soft limit is lowered. An ordinary process may raise it again up to the hard
        // limit, but could not raise a lowered hard limit.
        sSmall.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &sSmall);
        const bool bSaved = CSimulationFile::Save(sPath, "Tirsa", pSimulation, s_nView);
        // Limit and handler are restored before the first check, because a failing QVERIFY returns
        // at once and would leave the whole process unable to write longer files.
        setrlimit(RLIMIT_FSIZE, &sOld);
        std::signal(SIGXFSZ, pOldHandler);

        QVERIFY(!bSaved);
        QCOMPARE(ReadAll(sPath), QByteArray("old contents"));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        // Recorded messages begin with a letter for their kind: C when a save or open fails, W
        // when the save succeeds but leaves something out.
        QVERIFY(qPrompt.m_qMessages[0].startsWith("C:Save Simulation:"));
        QVERIFY(pSimulation->GetFileName().isEmpty());
        QVERIFY(pSimulation->GetSavedState().isEmpty());

        // A target that is a folder is refused before anything is written.
        QVERIFY(!CSimulationFile::Save(m_qDir.path(), "Tirsa", pSimulation, s_nView));
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
    }

    void displayPastARecordsLimitIsLeftOutAndTold()
    {
        // A view state written as the simulations with blocks write theirs.
        class CRecordSimulation : public CViewSimulation
        {
        public:
            QByteArray SaveViewState(qint64 nViewId) override
            {
                SViewStateRecord r;
                r.qBlocks.append({QByteArray("block"), m_qViews.value(nViewId)});
                return r.Write();
            }
        };
        CScriptedPrompt qPrompt;
        auto* pSimulation = new CRecordSimulation;
        pSimulation->CreateItem(3, 1, false, -1, -1, 0);
        Manager()->AddSimulation(pSimulation, s_nView);
        // 4000 bytes are more than the 3000 allowed below, so the record can't be written even
        // before its own overhead is added.
        pSimulation->m_qViews[s_nView] = QByteArray(4000, 'v');
        const QString sPath = m_qDir.filePath("display-left-out.orvik");
        QVERIFY(WriteAll(sPath, "old contents"));

        // A limit below the view's state stands for one of some hundred
        // thousand blocks, past what a byte array holds.
        SViewStateRecord::SetMaxBytes(3000);
        const bool bSaved = CSimulationFile::Save(sPath, "Tirsa", pSimulation, s_nView);
        SViewStateRecord::SetMaxBytes(0);
        QVERIFY(bSaved);
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("W:Save Simulation:") &&
                     qPrompt.m_qMessages[0].contains(sPath) && qPrompt.m_qMessages[0].contains("display state"),
                 qPrompt.m_qMessages[0].toUtf8());
        // The data is saved whole; the display block is empty, not cut short.
        SSimulationFrame sFrame;
        QString sError;
        QVERIFY(SimulationFormat::ReadFrame(ReadAll(sPath), sFrame, sError));
        QVERIFY(sFrame.qDisplayBlock.isEmpty());
        QCOMPARE(sFrame.qSimulationBlock, pSimulation->Serialize());

        // A record that fits alone but not beside the data in the file's
        // frame is left out alike.
        SViewStateRecord r;
        r.qBlocks.append({QByteArray("block"), QByteArray(4000, 'v')});
        // The size is taken while no limit is set. The record then fits with 10 bytes to spare,
        // but the frame must also hold the simulation data, which needs more than that.
        SViewStateRecord::SetMaxBytes(r.Write().size() + 10);
        QVERIFY(CSimulationFile::Save(sPath, "Tirsa", pSimulation, s_nView));
        SViewStateRecord::SetMaxBytes(0);
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(qPrompt.m_qMessages[1].startsWith("W:Save Simulation:"));
        QVERIFY(SimulationFormat::ReadFrame(ReadAll(sPath), sFrame, sError));
        QVERIFY(sFrame.qDisplayBlock.isEmpty());
        QCOMPARE(sFrame.qSimulationBlock, pSimulation->Serialize());

        // Under the limit the same state is written whole, and no word said.
        QVERIFY(CSimulationFile::Save(sPath, "Tirsa", pSimulation, s_nView));
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(SimulationFormat::ReadFrame(ReadAll(sPath), sFrame, sError));
        // r still holds the block added above. A count of 1 afterwards shows that Read() replaces
        // the blocks instead of appending to them.
        QVERIFY(r.Read(sFrame.qDisplayBlock));
        QCOMPARE(r.qBlocks.size(), 1);
        QCOMPARE(r.qBlocks[0].qViewState, QByteArray(4000, 'v'));
    }

    void damagedFilesAreRefused_data()
    {
        // Each row names a frame written by the python script, without folder or extension;
        // Fixture() adds both. A new row needs a frame of the same name.
        QTest::addColumn<QString>("sFixture");
        QTest::newRow("huge item count") << "huge_item_count";
        QTest::newRow("negative item count") << "negative_item_count";
        QTest::newRow("unknown module") << "unknown_module";
        QTest::newRow("trailing bytes") << "trailing_bytes";
        QTest::newRow("cyclic children") << "cyclic_children";
        QTest::newRow("cyclic parents") << "cyclic_parents";
        QTest::newRow("ids out of order") << "ids_out_of_order";
        QTest::newRow("damaged pack") << "damaged_pack";
        QTest::newRow("damaged item") << "damaged_item";
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QString, sFixture);
        CScriptedPrompt qPrompt;
        QCOMPARE(Open(Fixture(sFixture)), qint64(-1));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("C:Open Simulation:"), qPrintable(qPrompt.m_qMessages[0]));
        // The manager's full list and the list of the view are checked separately, so a refused
        // simulation left behind in just one of them is noticed.
        QVERIFY(Manager()->GetSimulationIds().isEmpty());
        QVERIFY(Manager()->GetSimulationIdsInViewer(s_nView).isEmpty());
    }

    void everyCutAndFlippedByteIsHandled()
    {
        CScriptedPrompt qPrompt;
        const QByteArray qGood = ReadAll(Fixture("saved"));
        const QString sPath = m_qDir.filePath("cut.orvik");
        // Starts with an empty file and stops short of the full length, so each of these files is
        // incomplete and must be refused.
        for (int nCut = 0; nCut < qGood.size(); nCut += 3) {
            QVERIFY(WriteAll(sPath, qGood.left(nCut)));
            QCOMPARE(Open(sPath), qint64(-1));
            QVERIFY(Manager()->GetSimulationIds().isEmpty());
        }
        // One message per cut, with the count rounded up: 100 bytes would give cuts at 0, 3, ...
        // 99, which is 34, and (100 + 2) / 3 is 34.
        QCOMPARE(qPrompt.m_qMessages.size(), (qGood.size() + 2) / 3);

        // Any single damaged byte either opens a whole simulation or is
        // refused with nothing left open.
        for (int n = 0; n < qGood.size(); ++n) {
            QByteArray qBad = qGood;
            // XOR with a nonzero value changes the byte whatever it was, so no round tests the
            // good file by accident.
            qBad[n] = char(qBad[n] ^ 0x5A);
            QVERIFY(WriteAll(sPath, qBad));
            // Cleared each round, so the count below belongs to this one file.
            qPrompt.m_qMessages.clear();
            const qint64 nId = Open(sPath);
            if (nId == -1) {
                QCOMPARE(qPrompt.m_qMessages.size(), 1);
                QVERIFY(Manager()->GetSimulationIds().isEmpty());
            } else {
                // An opened simulation is closed again at once; otherwise the next refused file
                // would find it in the list and fail the check for an empty one.
                Manager()->RemoveViewer(s_nView);
            }
        }
    }

    void fileNamesItsModule()
    {
        CScriptedPrompt qPrompt;
        // This is a reference to the list the program itself uses, so changes here reach
        // FindModuleForFile(). The copy in qRegistered is what puts the list back at the end.
        QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
        // Stand-ins take the places of the registered modules for this test.
        const QVector<IModuleInterface*> qRegistered = qModules;
        qModules.clear();
        CTestModule qKovra(0, "Kovra", true), qPlot3d(1, "PLOT3D", false), qTirsa(2, "Tirsa", true);
        qModules << &qKovra << &qPlot3d << &qTirsa;
        // The match is made by the name stored in the file, not by position: "Tirsa" is the last
        // of the three. A name that no module bears gives null and one message.
        QCOMPARE(CSimulationFile::FindModuleForFile(Fixture("saved")), &qTirsa);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(!CSimulationFile::FindModuleForFile(Fixture("unknown_module")));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        qModules = qRegistered;
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestSimulationFile>(argc, argv);
}
#include "tst_simulationfile.moc"
