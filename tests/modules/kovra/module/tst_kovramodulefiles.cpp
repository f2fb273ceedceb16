// Kovra simulation files in the main window: save and open keep the active
// view's camera and the items' display; batch and other-view opens leave the
// views alone; a file that ends after its display block opens with the
// default camera; foreign, missing and damaged files; a save that fails on a
// full disk keeps the old file and the simulation's state; item import above
// the largest id with a transform for the added zones only; unifying linked
// zones; a global-log import that the zone reader refuses.
#include "core/geometry.h"
#include "core/item.h"
#include "grid/gridblockaccess.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "remote/process.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "support/currentdirguard.h"
#include "support/filesizelimit.h"
#include "support/gridfixture.h"
#include "support/progressbox.h"
#include "support/scriptedgridissues.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testenv.h"
#include "support/testselectable.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>

namespace {

// Records the display blocks it is asked to restore, and where.
class CRecordingKovraSimulation : public CKovraSimulation
{
public:
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion) override
    {
        m_qRestored << qMakePair(qState, nViewId);
        return CKovraSimulation::RestoreViewState(qState, nViewId, dVersion);
    }
    QVector<QPair<QByteArray, qint64>> m_qRestored;
};

class CFilesKovraModule : public CKovraModule
{
protected:
    CKovraSimulation* NewSimulation() const override { return new CRecordingKovraSimulation; }
};

QByteArray ReadBytes(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

bool WriteBytes(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

SSimulationFrame ReadFileFrame(const QString& sPath, bool bCameraOptional = false)
{
    SSimulationFrame sFrame;
    QString sError;
    if (!SimulationFormat::ReadFrame(ReadBytes(sPath), sFrame, sError, bCameraOptional))
        qWarning("%s: %s", qPrintable(sPath), qPrintable(sError));
    return sFrame;
}

// The values of a frame up to and with the display block: a file that ends
// there.
QByteArray FrameWithoutCamera(const SSimulationFrame& sFrame, bool bKeepCameraBlock)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    SimulationFormat::Prepare(s);
    s << sFrame.sModuleName << sFrame.dDataVersion << sFrame.dDisplayVersion << sFrame.qSimulationBlock
      << sFrame.qDisplayBlock;
    if (bKeepCameraBlock)
        s << sFrame.qCameraBlock;
    return qBytes;
}

// The snapshot of a simulation after one round through its own reading
// (which completes the zones' grid names), so that a restore compares equal.
// (A restore of the state as it is reads nothing back: the data is read
// first, and the views then given their states by a restore.)
QByteArray SettledState(ISimulation* pSimulation)
{
    const QByteArray qState = pSimulation->SaveState();
    QByteArray qData = pSimulation->Serialize();
    pSimulation->Deserialize(qData, -1.0);
    pSimulation->RestoreState(qState);
    return pSimulation->SaveState();
}

QStringList ItemKeys(const ISimulation& qSimulation)
{
    QStringList q;
    for (const CItem* p : qSimulation.GetItems(-1))
        q << QString("%1:%2:%3").arg(p->GetId()).arg(p->GetType()).arg(p->GetText(0));
    return q;
}

} // namespace

class TestKovraModuleFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CFilesKovraModule> m_pModule;
    QTemporaryDir m_qDir;
    QVector<ISelectable*> m_qSelectables;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    COglViewer* Viewer() const { return m_pWindow->GetActiveViewer(); }

    CKovraSimulation* AddKovra()
    {
        auto* pSimulation = new CRecordingKovraSimulation;
        pSimulation->SetMode(0);
        Manager()->AddSimulation(pSimulation, View());
        Activate(pSimulation->GetId());
        return pSimulation;
    }
    void Activate(qint64 nSimulationId)
    {
        Manager()->SetActiveSimulationId(View(), nSimulationId);
        m_pWindow->SlotActiveSimulationChanged();
    }
    // A zone over block nBlock of a grid file of the test folder.
    CItem* AddZone(CKovraSimulation* pSimulation, const QString& sGrid, qint64 nBlock, const IVector3D& nDims,
                   const QString& sName)
    {
        const qint64 nId = pSimulation->CreateZoneFromGrid(Path(sGrid), nBlock, nDims);
        CItem* pZone = pSimulation->FindItem(nId, -1);
        if (pZone)
            pZone->SetText(0, sName);
        return pZone;
    }
    // A saved simulation of two zones over the two blocks of "two.x" and a
    // body, with its own settings.
    QString SaveSource(const QString& sName)
    {
        CKovraSimulation* pSource = AddKovra();
        AddZone(pSource, "two.x", 0, IVector3D(3, 2, 2), "front");
        AddZone(pSource, "two.x", 1, IVector3D(2, 3, 2), "rear");
        pSource->CreateItem(1, -1, false, -1, -1, 0);
        pSource->SetString("Run.SolverPath", "/source/kovra", QString());
        pSource->GetSolver().SetDouble("Flow.Mach", 0.8, 0.4);
        const QString sPath = Path(sName);
        if (!m_pModule->SaveSimulation(sPath, pSource->GetId()))
            return QString();
        Manager()->DiscardSimulation(pSource->GetId());
        return sPath;
    }

    // The progress dialog of a running command, wherever it is parented.
    static QProgressDialog* ProgressDialog()
    {
        return OpenProgressBox();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        InstallGridServices();
        SProcessHooks sHooks;
        sHooks.fCreate = [](qint64 nId) {
            auto* p = new CProcess;
            p->SetId(nId);
            return p;
        };
        sHooks.fIsRunning = [](const CProcess*) { return false; };
        sHooks.fKill = [](CProcess*) {};
        sHooks.fRelease = [](CProcess* p) { p->deleteLater(); };
        CSimulationManager::SetProcessHooks(sHooks);
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(800, 600);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QVERIFY(Viewer() && Viewer()->GetDrawer());
        m_pModule = std::make_unique<CFilesKovraModule>();
        QVERIFY(GridFixture::WritePlot3D(Path("two.x"), {IVector3D(3, 2, 2), IVector3D(2, 3, 2)}));
        QVERIFY(GridFixture::WritePlot3D(Path("one.x"), {IVector3D(4, 2, 2)}));
    }

    void cleanup()
    {
        qDeleteAll(m_qSelectables);
        m_qSelectables.clear();
        for (qint64 nId : Manager()->GetSimulationIds())
            Manager()->DiscardSimulation(nId);
        m_pWindow->SlotActiveSimulationChanged();
        TestEnv::FlushDeferredDeletion();
    }

    void cleanupTestCase()
    {
        m_pModule.reset();
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
        CSimulationManager::SetProcessHooks(SProcessHooks());
    }

    // Saved from a view with a moved camera, closed and opened again: the
    // active view gets the same camera and rotation point back, the display
    // block goes to that view, and the simulation counts as unmodified.
    void saveAndOpenKeepCameraAndDisplay()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        CKovraSimulation* pSimulation = AddKovra();
        AddZone(pSimulation, "two.x", 0, IVector3D(3, 2, 2), "front");
        AddZone(pSimulation, "one.x", 0, IVector3D(4, 2, 2), "wing");
        pSimulation->UpdateViewItems(View(), -1);

        SCameraState sCamera = Viewer()->GetCameraOperator();
        sCamera.m_qViewMatrix.translate(1.5, -2, 3);
        sCamera.m_qViewMatrix.rotate(30, 0, 1, 0);
        sCamera.m_dCenterX = 0.25;
        sCamera.m_dCenterY = -0.5;
        sCamera.m_dWidth = 3.0;
        sCamera.m_dHeight = 2.0;
        Viewer()->SetCameraOperator(sCamera, -1);
        Viewer()->GetDrawer()->SetRotationPoint(DVector3D(7, 8, 9));
        const SCameraState sSaved = Viewer()->GetCameraOperator();
        const QByteArray qDisplay = pSimulation->SaveViewState(View());
        const QStringList qItems = ItemKeys(*pSimulation);

        const QString sPath = Path("case.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pSimulation->GetSavedState(), pSimulation->Serialize());
        const SSimulationFrame sFrame = ReadFileFrame(sPath);
        QCOMPARE(sFrame.sModuleName, QString("Kovra"));
        QCOMPARE(sFrame.qDisplayBlock, qDisplay);
        Manager()->DiscardSimulation(pSimulation->GetId());

        SCameraState sOther = sSaved;
        sOther.m_qViewMatrix.setToIdentity();
        sOther.m_dCenterX = 0.0;
        Viewer()->SetCameraOperator(sOther, -1);
        Viewer()->GetDrawer()->SetRotationPoint(DVector3D());

        const qint64 nId = m_pModule->OpenSimulation(sPath, -1);
        auto* pOpened = dynamic_cast<CRecordingKovraSimulation*>(CKovraModule::FindKovraSimulation(nId));
        QVERIFY(pOpened);
        QCOMPARE(ItemKeys(*pOpened), qItems);
        QCOMPARE(pOpened->GetFileName(), sPath);
        QCOMPARE(pOpened->GetBatch(), qint64(0));
        QCOMPARE(pOpened->m_qRestored.size(), 1);
        QCOMPARE(pOpened->m_qRestored[0].first, qDisplay);
        QCOMPARE(pOpened->m_qRestored[0].second, View());
        // Drawn again, the view's state has the same layout; drawable ids and
        // the data ranges of the first draw are the new view's own.
        QCOMPARE(pOpened->SaveViewState(View()).size(), qDisplay.size());
        QCOMPARE(pOpened->GetDisplayState().size(), qDisplay.size());
        QCOMPARE(pOpened->GetSavedState(), pOpened->Serialize());

        const SCameraState sBack = Viewer()->GetCameraOperator();
        QCOMPARE(sBack.m_qViewMatrix, sSaved.m_qViewMatrix);
        QCOMPARE(sBack.m_qProjectionMatrix, sSaved.m_qProjectionMatrix);
        QCOMPARE(sBack.m_qRect, sSaved.m_qRect);
        QCOMPARE(sBack.m_dCenterX, sSaved.m_dCenterX);
        QCOMPARE(sBack.m_dCenterY, sSaved.m_dCenterY);
        QCOMPARE(sBack.m_dWidth, sSaved.m_dWidth);
        QCOMPARE(sBack.m_dHeight, sSaved.m_dHeight);
        QVERIFY(Viewer()->GetDrawer()->GetRotationPoint() == DVector3D(7, 8, 9));
        QByteArray qCamera;
        DVector3D dPoint;
        QVERIFY(SimulationFormat::ReadViewerState(pOpened->GetViewerState(), qCamera, dPoint));
        QCOMPARE(qCamera, sFrame.qCameraBlock);
        QVERIFY(dPoint == DVector3D(7, 8, 9));
    }

    // A batch open, or one for a given view, applies no display block and
    // moves no camera, but keeps the file's camera as viewer state.
    void batchAndViewOpensLeaveTheViewsAlone_data()
    {
        QTest::addColumn<bool>("bForView");
        QTest::addColumn<qint64>("nBatch");
        QTest::newRow("batch") << false << qint64(1);
        QTest::newRow("another view") << true << qint64(0);
    }
    void batchAndViewOpensLeaveTheViewsAlone()
    {
        QFETCH(bool, bForView);
        QFETCH(qint64, nBatch);
        CScriptedPrompt qPrompt;
        CKovraSimulation* pSimulation = AddKovra();
        SCameraState sCamera = Viewer()->GetCameraOperator();
        sCamera.m_qViewMatrix.translate(4, 5, 6);
        Viewer()->SetCameraOperator(sCamera, -1);
        Viewer()->GetDrawer()->SetRotationPoint(DVector3D(1, 2, 3));
        const QString sPath = Path("batch.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        const SSimulationFrame sFrame = ReadFileFrame(sPath);
        Manager()->DiscardSimulation(pSimulation->GetId());

        SCameraState sHere = sCamera;
        sHere.m_qViewMatrix.setToIdentity();
        Viewer()->SetCameraOperator(sHere, -1);
        Viewer()->GetDrawer()->SetRotationPoint(DVector3D());
        const QMatrix4x4 qViewBefore = Viewer()->GetCameraOperator().m_qViewMatrix;

        const qint64 nOtherView = 9001;
        const qint64 nId = m_pModule->OpenSimulationFile(sPath, bForView ? nOtherView : -1, nBatch, QString());
        auto* pOpened = dynamic_cast<CRecordingKovraSimulation*>(CKovraModule::FindKovraSimulation(nId));
        QVERIFY(pOpened);
        QCOMPARE(pOpened->GetBatch(), nBatch);
        QVERIFY(pOpened->m_qRestored.isEmpty());
        QCOMPARE(Viewer()->GetCameraOperator().m_qViewMatrix, qViewBefore);
        QVERIFY(Viewer()->GetDrawer()->GetRotationPoint() == DVector3D());
        QCOMPARE(pOpened->GetSavedState(), pOpened->Serialize());
        QByteArray qCamera;
        DVector3D dPoint;
        QVERIFY(SimulationFormat::ReadViewerState(pOpened->GetViewerState(), qCamera, dPoint));
        QCOMPARE(qCamera, sFrame.qCameraBlock);
        QVERIFY(dPoint == DVector3D(1, 2, 3));
        if (bForView)
            Manager()->RemoveViewer(nOtherView);
    }

    // A file that ends after its display block opens with the default
    // camera; one that ends after its camera block keeps that camera and
    // rotates about (0, 0, 0).
    void fileEndingAfterItsDisplayBlock_data()
    {
        QTest::addColumn<bool>("bCameraBlock");
        QTest::newRow("no camera, no rotation point") << false;
        QTest::newRow("no rotation point") << true;
    }
    void fileEndingAfterItsDisplayBlock()
    {
        QFETCH(bool, bCameraBlock);
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        CKovraSimulation* pSimulation = AddKovra();
        AddZone(pSimulation, "one.x", 0, IVector3D(4, 2, 2), "wing");
        SCameraState sCamera = Viewer()->GetCameraOperator();
        sCamera.m_qViewMatrix.translate(4, 5, 6);
        Viewer()->SetCameraOperator(sCamera, -1);
        Viewer()->GetDrawer()->SetRotationPoint(DVector3D(1, 2, 3));
        const QString sPath = Path("short.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        const SSimulationFrame sFrame = ReadFileFrame(sPath);
        Manager()->DiscardSimulation(pSimulation->GetId());
        QVERIFY(WriteBytes(sPath, FrameWithoutCamera(sFrame, bCameraBlock)));

        const qint64 nId = m_pModule->OpenSimulation(sPath, -1);
        QVERIFY2(nId > 0, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        ISimulation* pOpened = Manager()->GetSimulation(nId);
        QCOMPARE(pOpened->GetItems(0).size(), 1);
        const QByteArray qExpected = bCameraBlock ? sFrame.qCameraBlock
                                                  : SimulationFormat::WriteCameraBlock(SimulationFormat::DefaultCamera());
        QCOMPARE(pOpened->GetViewerState(), SimulationFormat::WriteViewerState(qExpected, DVector3D()));
        QVERIFY(Viewer()->GetDrawer()->GetRotationPoint() == DVector3D());
        QCOMPARE(Viewer()->GetCameraOperator().m_qViewMatrix,
                 bCameraBlock ? sCamera.m_qViewMatrix : QMatrix4x4());
    }

    // Files that cannot be opened or are no Kovra simulations: the open and
    // the item import say so under their own titles and change nothing.
    void foreignAndMissingFiles_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<QString>("sText");
        QTest::newRow("Tirsa") << "tirsa.orvik" << "The selected file %1 is not a valid Kovra simulation";
        QTest::newRow("not a stream") << "text.orvik" << "The selected file %1 is not a valid Kovra simulation";
        QTest::newRow("missing") << "missing.orvik" << "Failed to open the selected file";
    }
    void foreignAndMissingFiles()
    {
        QFETCH(QString, sFile);
        QFETCH(QString, sText);
        if (sText.contains("%1"))
            sText = sText.arg(Path(sFile)); // the file is named
        {
            QByteArray qTirsa;
            QDataStream s(&qTirsa, QIODevice::WriteOnly);
            s << QString("Tirsa") << 1.0 << 1.0 << QByteArray() << QByteArray() << QByteArray() << DVector3D();
            QVERIFY(WriteBytes(Path("tirsa.orvik"), qTirsa));
            QVERIFY(WriteBytes(Path("text.orvik"), "Kovra simulation\n"));
        }
        CScriptedPrompt qPrompt;
        CKovraSimulation* pTarget = AddKovra();
        const QByteArray qState = pTarget->SaveState();
        const int nSimulations = Manager()->GetSimulationIds().size();

        QCOMPARE(m_pModule->OpenSimulation(Path(sFile), -1), qint64(-1));
        QCOMPARE(Manager()->GetSimulationIds().size(), nSimulations);
        m_pModule->ImportSimulationItems(pTarget->GetId(), Path(sFile), 1, DMatrix4x4());
        QVERIFY(pTarget->IsStateEqual(qState));
        QCOMPARE(pTarget->GetUndoCount(), 0);
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("C:Open Simulation:" + sText), qPrintable(qPrompt.m_qMessages[0]));
        QVERIFY2(qPrompt.m_qMessages[1].startsWith("C:Import Simulation Items:" + sText),
                 qPrintable(qPrompt.m_qMessages[1]));
    }

    // The disk takes only a few bytes: the save reports it under "Save
    // Simulation", answers false, and the old file, the file name and the
    // saved state stay; a folder as target is refused before writing.
    void failedSaveKeepsTheOldFileAndState()
    {
        CScriptedPrompt qPrompt;
        CKovraSimulation* pSimulation = AddKovra();
        const QString sPath = Path("kept.orvik");
        QVERIFY(m_pModule->SaveSimulation(sPath, pSimulation->GetId()));
        const QByteArray qOld = ReadBytes(sPath);
        const QByteArray qSaved = pSimulation->GetSavedState();
        pSimulation->GetSolver().SetDouble("Flow.Mach", 0.9, 0.4);

        bool bSaved = true;
        bool bOther = true;
        {
            CFileSizeLimit qLimit(16);
            QVERIFY(qLimit.IsSet());
            bSaved = m_pModule->SaveSimulation(sPath, pSimulation->GetId());
            bOther = m_pModule->SaveSimulation(Path("other.orvik"), pSimulation->GetId());
        }
        QVERIFY(!bSaved);
        QVERIFY(!bOther);
        QCOMPARE(ReadBytes(sPath), qOld);
        QVERIFY(!QFile::exists(Path("other.orvik")));
        QCOMPARE(pSimulation->GetFileName(), sPath);
        QCOMPARE(pSimulation->GetSavedState(), qSaved);
        QVERIFY(pSimulation->GetSavedState() != pSimulation->Serialize());
        QVERIFY(!m_pModule->SaveSimulation(m_qDir.path(), pSimulation->GetId()));
        // One text for every failed save: a write cut short (the file-size
        // limit stands for a full disk) and a target that cannot be opened.
        QCOMPARE(qPrompt.m_qMessages.size(), 3);
        const QStringList qTargets{sPath, Path("other.orvik"), m_qDir.path()};
        for (int n = 0; n < 3; ++n) {
            const QString sStart = "C:Save Simulation:The simulation could not be saved to " + qTargets[n] + ": ";
            QVERIFY2(qPrompt.m_qMessages[n].startsWith(sStart) && qPrompt.m_qMessages[n].size() > sStart.size(),
                     qPrintable(qPrompt.m_qMessages[n]));
        }
        QCOMPARE(pSimulation->GetFileName(), sPath);

        // Nothing is written for an unknown id or an analysis simulation.
        const int nMessages = qPrompt.m_qMessages.size();
        QVERIFY(!m_pModule->SaveSimulation(Path("unknown.orvik"), 999));
        QCOMPARE(qPrompt.m_qMessages.size(), nMessages);
    }

    // Two zones and a body merged into a simulation whose largest id is 40
    // take ids above 40; the translation moves only the added zones; the
    // simulation keeps its own settings and file name; one undo step takes
    // it all back. A damaged file restores the snapshot and leaves no undo
    // step.
    void importItemsAboveTheLargestId()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const QString sSource = SaveSource("source.orvik");
        QVERIFY(!sSource.isEmpty());

        CKovraSimulation* pTarget = AddKovra();
        CItem* pOwn = AddZone(pTarget, "one.x", 0, IVector3D(4, 2, 2), "own");
        QCOMPARE(pTarget->CreateItem(1, -1, false, -1, 40, 0), qint64(40));
        pTarget->GetSolver().SetDouble("Flow.Mach", 0.5, 0.4);
        pTarget->SetFileName(Path("target.orvik"));
        const QByteArray qBefore = SettledState(pTarget);

        DMatrix4x4 dMove;
        dMove.m[0][3] = 5.0;
        dMove.m[2][3] = -1.5;
        m_pModule->ImportSimulationItems(pTarget->GetId(), sSource, 0, dMove);
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pTarget->GetItemIds(-1), (QVector<qint64>{1, 40, 41, 42, 43}));
        QCOMPARE(pTarget->FindItem(41, -1)->GetText(0), QString("front"));
        QCOMPARE(pTarget->FindItem(42, -1)->GetText(0), QString("rear"));
        QCOMPARE(pTarget->GetItemIds(0), (QVector<qint64>{1, 41, 42}));
        QVERIFY(pOwn->GetGridTransform().IsIdentity());
        QCOMPARE(pTarget->FindItem(41, -1)->GetGridTransform(), dMove);
        QCOMPARE(pTarget->FindItem(42, -1)->GetGridTransform(), dMove);
        QVERIFY(pTarget->FindItem(43, -1)->GetGridTransform().IsIdentity());
        QCOMPARE(pTarget->GetSolver().GetDouble("Flow.Mach", 0.4), 0.5);
        QCOMPARE(pTarget->GetString("Run.SolverPath", "none"), QString("none"));
        QCOMPARE(pTarget->GetFileName(), Path("target.orvik"));
        QCOMPARE(pTarget->GetItemIdOffset(), qint64(0));
        QVERIFY(!pTarget->IsMergeOnLoad());
        QCOMPARE(pTarget->GetUndoCount(), 1);

        // The identity moves nothing.
        m_pModule->ImportSimulationItems(pTarget->GetId(), sSource, 0, DMatrix4x4());
        QCOMPARE(pTarget->GetItemIds(0), (QVector<qint64>{1, 41, 42, 44, 45}));
        QVERIFY(pTarget->FindItem(44, -1)->GetGridTransform().IsIdentity());
        QCOMPARE(pTarget->FindItem(41, -1)->GetGridTransform(), dMove);
        QCOMPARE(pTarget->GetUndoCount(), 2);

        // A damaged file: the snapshot comes back, no undo step is added.
        const QByteArray qGood = ReadBytes(sSource);
        QVERIFY(WriteBytes(Path("damaged.orvik"), qGood.left(qGood.size() * 2 / 3)));
        const QByteArray qMerged = pTarget->SaveState();
        m_pModule->ImportSimulationItems(pTarget->GetId(), Path("damaged.orvik"), 0, dMove);
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Import Simulation Items:"));
        QVERIFY(pTarget->IsStateEqual(qMerged));
        QCOMPARE(pTarget->GetUndoCount(), 2);
        QCOMPARE(pTarget->GetFileName(), Path("target.orvik"));
        QCOMPARE(pTarget->GetItemIdOffset(), qint64(0));
        QVERIFY(!pTarget->IsMergeOnLoad());

        QVERIFY(pTarget->Undo());
        QVERIFY(pTarget->Undo());
        QVERIFY(pTarget->IsStateEqual(qBefore));
    }

    // The import command asks for the file and applies the file's display
    // block to the active view, as one undo step; a cancelled dialog does
    // nothing, and an analysis simulation offers no import.
    void importCommand()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const QString sSource = SaveSource("command.orvik");
        QVERIFY(!sSource.isEmpty());
        const QByteArray qDisplay = ReadFileFrame(sSource).qDisplayBlock;
        auto* pTarget = static_cast<CRecordingKovraSimulation*>(AddKovra());
        m_pModule->SlotImportSimulation();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("O:Import Simulation Items:"));
        QVERIFY(qPrompt.m_qMessages[0].endsWith(":Simulation File (*.orvik);; All Files (*)"));
        QCOMPARE(pTarget->GetItemCount(), 0);

        qPrompt.m_qFiles << sSource;
        m_pModule->SlotImportSimulation();
        QCOMPARE(pTarget->GetItemCount(), 3);
        QCOMPARE(pTarget->GetUndoCount(), 1);
        QCOMPARE(pTarget->m_qRestored.size(), 1);
        QCOMPARE(pTarget->m_qRestored[0].first, qDisplay);
        QCOMPARE(pTarget->m_qRestored[0].second, View());

        pTarget->SetMode(2);
        qPrompt.m_qMessages.clear();
        m_pModule->SlotImportSimulation();
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // Unify data copies the selected zone's linked data to the other zones
    // of its link group (the zones over the same grid block) after a Yes,
    // as one undo step; No, a selection of two or none, and a zone alone in
    // its group change nothing.
    void unifyData_data()
    {
        QTest::addColumn<QVector<int>>("qSelected"); // 0, 1: the linked pair, 2: the lone zone
        QTest::addColumn<bool>("bYes");
        QTest::addColumn<bool>("bAsked");
        QTest::addColumn<bool>("bUnified");
        QTest::newRow("yes") << QVector<int>{0} << true << true << true;
        QTest::newRow("no") << QVector<int>{0} << false << true << false;
        QTest::newRow("two selected") << QVector<int>{0, 1} << true << false << false;
        QTest::newRow("none selected") << QVector<int>{} << true << false << false;
        QTest::newRow("alone in its group") << QVector<int>{2} << true << false << false;
    }
    void unifyData()
    {
        QFETCH(QVector<int>, qSelected);
        QFETCH(bool, bYes);
        QFETCH(bool, bAsked);
        QFETCH(bool, bUnified);
        CScriptedPrompt qPrompt;
        qPrompt.m_bAnswerYes = bYes;
        CScriptedGridIssues qIssues;
        CKovraSimulation* pSimulation = AddKovra();
        QVector<CItem*> qZones{AddZone(pSimulation, "one.x", 0, IVector3D(4, 2, 2), "first"),
                               AddZone(pSimulation, "one.x", 0, IVector3D(4, 2, 2), "second"),
                               AddZone(pSimulation, "two.x", 0, IVector3D(3, 2, 2), "lone")};
        QCOMPARE(pSimulation->GetItemLinkGroupEx(qZones[0]->GetId(), false).size(), 2);
        for (int n : qSelected) {
            auto* p = new CTestSelectable(CKovraModule::Zones, pSimulation->GetId(), View(), qZones[n]->GetId());
            p->SetSelected(true);
            m_qSelectables << p;
        }
        const QString sText = QString("Q:Unify Data:Would you like to unify the data of '%1' with its 1 occurrence(s)?")
                                  .arg(qZones[0]->GetDisplayText());
        m_pModule->SlotUnifyData();
        // A zone alone in its group is told so instead of asked.
        const QStringList qExpected = bAsked ? QStringList{sText}
            : qSelected == QVector<int>{2}
                ? QStringList{QString("I:Unify Data:'%1' has no other occurrence to unify its data with.")
                                  .arg(qZones[2]->GetDisplayText())}
                : QStringList();
        QCOMPARE(qPrompt.m_qMessages, qExpected);
        QCOMPARE(qZones[1]->GetText(0), QString(bUnified ? "first" : "second"));
        QCOMPARE(qZones[2]->GetText(0), QString("lone"));
        QCOMPARE(pSimulation->GetUndoCount(), bUnified ? 1 : 0);
    }

    // A global log that the zone reader refuses: the snapshot comes back,
    // merge mode and the id offset are off, and no undo step is left.
    void globalLogImportThatFails()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        CKovraSimulation* pSimulation = AddKovra();
        AddZone(pSimulation, "one.x", 0, IVector3D(4, 2, 2), "wing");
        // Shown and drawn first: the first draw adds the data ranges to the
        // view's state, and it must not fall between the two states compared.
        pSimulation->UpdateViewItems(View(), -1);
        Viewer()->GetDrawer()->grabFramebuffer();
        const QByteArray qBefore = SettledState(pSimulation);
        QVERIFY(WriteBytes(Path("refused.log"), "# Execution H-hour: 1\n# no sections at all\n"));
        qPrompt.m_qFiles << Path("refused.log");
        m_pModule->SlotImportGlobalLog();
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Analyze Error:"));
        QVERIFY(pSimulation->IsStateEqual(qBefore));
        QCOMPARE(pSimulation->GetItemIds(-1), QVector<qint64>{1});
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QCOMPARE(pSimulation->GetItemIdOffset(), qint64(0));
        QVERIFY(!pSimulation->IsMergeOnLoad());
    }

    // A global log of 100,000 zones of 60 nodes each: the import shows its
    // progress with Cancel while the window goes on painting, and Cancel
    // leaves the simulation as it was; under an address-space limit below
    // what the zones need, the log is refused with its zone count before a
    // zone is made.
    void globalLogOfManyZones()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const int nZones = 100000;
        QByteArray qLog = "##### Execution #####\n# Execution H-hour: last\n"
                          "###### boundary conditions and grid topology ######\n";
        qLog.reserve(nZones * 360);
        for (int z = 0; z < nZones; ++z)
            qLog += "# zone z" + QByteArray::number(z) + "\n# zone size: 3 x 4 x 5\n"
                    "# Imin; j=1,4; k=1,5; noslip\n# Imax; j=1,4; k=1,5; riemann\n"
                    "# Jmin; i=1,3; k=1,5; symmetry\n# Jmax; i=1,3; k=1,5; extrap\n"
                    "# Kmin; i=1,3; j=1,4; impermeable\n# Kmax; i=1,3; j=1,4; outlet\n";
        qLog += "#############\n";
        QVERIFY(WriteBytes(Path("many.log"), qLog));
        qLog.clear();

        CKovraSimulation* pSimulation = AddKovra();
        AddZone(pSimulation, "one.x", 0, IVector3D(4, 2, 2), "wing");
        pSimulation->UpdateViewItems(View(), -1);
        Viewer()->GetDrawer()->grabFramebuffer();
        const QByteArray qBefore = SettledState(pSimulation);

        // Cancel, once the dialog is up and the view has painted during the
        // import.
        QWidget* pDrawer = Viewer()->GetDrawer();
        struct SPaints : QObject
        {
            int m_nPaints = 0;
            bool eventFilter(QObject*, QEvent* pEvent) override
            {
                m_nPaints += pEvent->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } qPaints;
        pDrawer->installEventFilter(&qPaints);
        QString sLabel;
        int nTicks = 0;
        QTimer qTimer;
        qTimer.setInterval(20);
        QObject::connect(&qTimer, &QTimer::timeout, [&] {
            auto* pProgress = ProgressDialog();
            if (!pProgress)
                return;
            ++nTicks;
            if (sLabel.isEmpty()) {
                sLabel = pProgress->labelText();
                qPaints.m_nPaints = 0;
                pDrawer->update();
            } else if (qPaints.m_nPaints > 0 || nTicks > 200) {
                pProgress->cancel();
            }
        });
        qTimer.start();
        qPrompt.m_qFiles << Path("many.log");
        m_pModule->SlotImportGlobalLog();
        qTimer.stop();
        pDrawer->removeEventFilter(&qPaints);
        QCOMPARE(sLabel, QString("Importing many.log"));
        QVERIFY(qPaints.m_nPaints > 0);
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(m_pWindow->statusBar()->currentMessage().contains("was cancelled; nothing was imported"));
        QVERIFY(!ProgressDialog());
        QVERIFY(pSimulation->IsStateEqual(qBefore));
        QCOMPARE(pSimulation->GetItemIds(-1), QVector<qint64>{1});
        QCOMPARE(pSimulation->GetUndoCount(), 0);

#if !defined(__SANITIZE_ADDRESS__) && !(defined(__has_feature) && __has_feature(address_sanitizer))
        // An address-space limit 512 MB above what the process holds.
        struct rlimit sOld;
        QCOMPARE(getrlimit(RLIMIT_AS, &sOld), 0);
        QFile qStat("/proc/self/statm");
        QVERIFY(qStat.open(QIODevice::ReadOnly));
        const qint64 nTaken = qStat.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
        struct rlimit sLimit = sOld;
        sLimit.rlim_cur = rlim_t(nTaken + (qint64(512) << 20));
        QCOMPARE(setrlimit(RLIMIT_AS, &sLimit), 0);
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles << Path("many.log");
        m_pModule->SlotImportGlobalLog();
        QCOMPARE(setrlimit(RLIMIT_AS, &sOld), 0);
        const QStringList qErrors = qPrompt.m_qMessages.filter("C:");
        QCOMPARE(qErrors.size(), 1);
        QVERIFY2(qErrors.first().startsWith("C:Import Global Log:The global log " + Path("many.log") +
                                            " describes 100000 zones. Importing them needs about "),
                 qPrintable(qErrors.first()));
        QVERIFY(pSimulation->IsStateEqual(qBefore));
        QCOMPARE(pSimulation->GetUndoCount(), 0);
#endif
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir qConfig;
    qputenv("XDG_CONFIG_HOME", qConfig.path().toUtf8());
    return RunStartupTest<TestKovraModuleFiles>(argc, argv);
}
#include "tst_kovramodulefiles.moc"
