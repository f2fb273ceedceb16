// Per-view state of a simulation (time, mirror, display extension), the
// solver output lines, identity search, and the display-file questions and
// copies on close.
#include "remote/process.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>

Q_DECLARE_METATYPE(DVector3D)

namespace {

class CDisplaySimulation : public CTestSimulation
{
public:
    bool SaveDisplayFile(qint64 nViewId) override
    {
        m_qSavedViews.append(nViewId);
        if (m_pWrites)
            m_pWrites->append(nViewId);
        return !m_bWrite || !CDisplayStateFile::WriteAutomaticFile(this, nViewId).isEmpty();
    }
    QVector<qint64> m_qSavedViews;
    bool m_bWrite = false;
    // Outlives the simulation, which its last view's removal deletes.
    QVector<qint64>* m_pWrites = nullptr;
};

// Found by the file name it was opened from.
class CIdentitySimulation : public CTestSimulation
{
public:
    explicit CIdentitySimulation(const QByteArray& qFile) : m_qFile(qFile) {}
    QByteArray GetIdentity() const override { return m_qFile; }
    bool MatchesIdentity(const QByteArray& q) const override { return q == m_qFile; }
    QByteArray m_qFile;
};

// Every view is there, and its state is one camera value.
void UseOneCameraViews()
{
    SDisplayViewHooks sViews;
    sViews.fnHasView = [](qint64) { return true; };
    sViews.fnWriteViewState = [](qint64) { return QJsonObject{{"camera", 1}}; };
    sViews.fnReadViewState = [](qint64, const QJsonObject&) {};
    sViews.fnRestoreLegacyViewState = [](qint64, const QByteArray&) {};
    CDisplayStateFile::SetViewHooks(sViews);
}

QVector3D Map(const QMatrix4x4& q, const QVector3D& p)
{
    return q.map(p);
}

bool Near(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-5f;
}

} // namespace

class TestSimulationManager : public QObject
{
    Q_OBJECT

private:
    CSimulationManager* m_pManager = CSimulationManager::Instance();

private slots:
    void cleanup()
    {
        for (qint64 nView : {2, 5, 7})
            m_pManager->RemoveViewer(nView);
    }

    void timeAndTransient()
    {
        const qint64 nId = m_pManager->AddSimulation(new CTestSimulation, 7);
        QCOMPARE(m_pManager->GetTime(7, nId, false), -1.0);
        QCOMPARE(m_pManager->GetTime(7, nId, true), -1.0);
        QVERIFY(m_pManager->IsTransient(7, nId));

        QSignalSpy qSpy(m_pManager, &CSimulationManager::SignalSimulationTimeChanged);
        m_pManager->SetTime(7, nId, 2.5);
        QCOMPARE(qSpy.count(), 1);
        m_pManager->SetTime(7, nId, 2.5); // unchanged: no signal
        QCOMPARE(qSpy.count(), 1);
        m_pManager->SetTransient(7, nId, false);
        QCOMPARE(qSpy.count(), 2);
        QCOMPARE(m_pManager->GetTime(7, nId, false), -1.0);
        QCOMPARE(m_pManager->GetTime(7, nId, true), 2.5);

        // A pair that does not exist.
        QCOMPARE(m_pManager->GetTime(9, nId, true), -1.0);
        QVERIFY(!m_pManager->IsTransient(9, nId));
        QVERIFY(m_pManager->GetInstanceTransforms(9, nId).isEmpty());
        QCOMPARE(m_pManager->GetInstanceTransforms(7, nId).size(), 1);
    }

    void mirrorTransforms()
    {
        const qint64 nId = m_pManager->AddSimulation(new CTestSimulation, 7);
        SMirrorState sMirror;
        sMirror.mirrorX = true;
        sMirror.offsetX = 1.0;
        m_pManager->SetMirror(7, nId, sMirror);
        QVector<QMatrix4x4> q = m_pManager->GetInstanceTransforms(7, nId);
        QCOMPARE(q.size(), 2);
        QVERIFY(q[0].isIdentity());
        QVERIFY(Near(Map(q[1], {3, 4, 5}), {-1, 4, 5}));

        sMirror = SMirrorState();
        sMirror.mirrorX = sMirror.mirrorY = sMirror.mirrorZ = true;
        sMirror.offsetY = 2.0;
        m_pManager->SetMirror(7, nId, sMirror);
        q = m_pManager->GetInstanceTransforms(7, nId);
        QCOMPARE(q.size(), 8);
        QVERIFY(Near(Map(q[7], {1, 1, 1}), {-1, 3, -1}));
        QCOMPARE(m_pManager->GetDisplayExtension(7, nId), DVector3D());
        QVERIFY(m_pManager->GetMirror(7, nId).mirrorY);

        // An extension equal to the stored one (all zero) changes nothing.
        m_pManager->SetDisplayExtension(7, nId, DVector3D());
        QCOMPARE(m_pManager->GetInstanceTransforms(7, nId).size(), 8);
    }

    void displayExtension_data()
    {
        QTest::addColumn<DVector3D>("dExtension");
        QTest::addColumn<int>("nCount");
        QTest::addColumn<QVector3D>("qLastImage"); // of the point (1, 0, 0)
        QTest::newRow("rotate 3 about Y") << DVector3D(2, 1, 3) << 3
                                          << QVector3D(float(std::cos(4 * M_PI / 3)), 0, float(-std::sin(4 * M_PI / 3)));
        QTest::newRow("rotate 4 about Z") << DVector3D(2, 2, 4) << 4 << QVector3D(0, -1, 0);
        QTest::newRow("rotate once") << DVector3D(2, 1, 1) << 1 << QVector3D(1, 0, 0);
        QTest::newRow("mirror X at 2") << DVector3D(1, 0, 2) << 2 << QVector3D(3, 0, 0);
        QTest::newRow("unknown kind") << DVector3D(5, 0, 2) << 1 << QVector3D(1, 0, 0);
        // Values a damaged display state could carry.
        QTest::newRow("absurd rotation count") << DVector3D(2, 2, 1e12) << CSimulationManager::MaxRotationCount
                                               << QVector3D(float(std::cos(-2 * M_PI / 3600)),
                                                            float(std::sin(-2 * M_PI / 3600)), 0);
        QTest::newRow("NaN axis") << DVector3D(2, std::nan(""), 4) << 1 << QVector3D(1, 0, 0);
        QTest::newRow("NaN count") << DVector3D(2, 2, std::nan("")) << 1 << QVector3D(1, 0, 0);
        QTest::newRow("axis 3") << DVector3D(2, 3, 4) << 1 << QVector3D(1, 0, 0);
    }

    void displayExtension()
    {
        QFETCH(DVector3D, dExtension);
        QFETCH(int, nCount);
        QFETCH(QVector3D, qLastImage);
        const qint64 nId = m_pManager->AddSimulation(new CTestSimulation, 7);
        SMirrorState sMirror;
        sMirror.mirrorZ = true;
        m_pManager->SetMirror(7, nId, sMirror);
        m_pManager->SetDisplayExtension(7, nId, dExtension);
        const QVector<QMatrix4x4> q = m_pManager->GetInstanceTransforms(7, nId);
        QCOMPARE(q.size(), nCount);
        QVERIFY(q[0].isIdentity());
        QVERIFY(Near(Map(q.last(), {1, 0, 0}), qLastImage));
        QVERIFY(!m_pManager->GetMirror(7, nId).mirrorZ);
    }

    // A real local process: output and error arrive as lines, a carriage
    // return before a line feed is dropped and a last piece without a line
    // feed still counts.
    void processOutputLines()
    {
        const qint64 nId = m_pManager->AddSimulation(new CTestSimulation, 7);
        CProcess* pProcess = m_pManager->GetProcess(nId);
        QVERIFY(pProcess);
        QSignalSpy qError(m_pManager, &CSimulationManager::SignalSimulationProcessReadyReadStandardError);
        QSignalSpy qData(m_pManager, &CSimulationManager::SignalSimulationProcessDataChanged);
        QSignalSpy qState(m_pManager, &CSimulationManager::SignalSimulationProcessStateChanged);
        pProcess->StartProgram("/bin/sh", {"-c", "printf 'a\\r\\nb\\n\\nc'; sleep 0.3; printf 'd\\n' >&2"});
        QTRY_VERIFY_WITH_TIMEOUT(!m_pManager->IsProcessRunning(nId) && qError.count() == 1, 10000);
        QTRY_COMPARE(m_pManager->GetProcessOutput(nId), (QStringList{"a", "b", "", "c", "d"}));
        QCOMPARE(qError.first().at(0).toLongLong(), nId);
        QVERIFY(qData.count() >= 2);
        QVERIFY(!qState.isEmpty());
        QCOMPARE(qState.last().at(0).toLongLong(), nId);
        QVERIFY(m_pManager->GetProcessOutput(12345).isEmpty());
    }

    void displayFilePrompts()
    {
        QTemporaryDir qDir;
        auto* pFirst = new CDisplaySimulation;
        auto* pSecond = new CDisplaySimulation;
        const qint64 nFirst = m_pManager->AddSimulation(pFirst, 5);
        const qint64 nSecond = m_pManager->AddSimulation(pSecond, 5);
        m_pManager->AddSimulationToViewer(nFirst, 2, -1);
        pFirst->SetName("First");
        pFirst->SetString("Directory", qDir.path(), QString());

        // Written once, for the first view of the view list (5, then 2).
        m_pManager->SaveAllDisplayFiles();
        QCOMPARE(pFirst->m_qSavedViews, QVector<qint64>{5});
        QCOMPARE(pSecond->m_qSavedViews, QVector<qint64>{5});

        CScriptedPrompt qPrompt;
        // Cancel at the first box stops there.
        QVERIFY(!m_pManager->PromptSaveDisplayFiles(-1));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        // The simulation is named with the folder it was read from.
        QCOMPARE(qPrompt.m_qMessages[0],
                 QString("B:Close Simulation:Would you like to save 'First' (%1) display file with a different name?:"
                         "Save As...|Close")
                     .arg(QDir::toNativeSeparators(qDir.path())));
        // "Save As..." with a cancelled file dialog is a cancel too.
        qPrompt.m_qChoices = {0};
        QVERIFY(!m_pManager->PromptSaveDisplayFiles(nFirst));
        // One simulation, one box.
        qPrompt.m_qMessages.clear();
        qPrompt.m_qChoices = {1};
        QVERIFY(m_pManager->PromptSaveDisplayFiles(nSecond));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
    }

    // Each chosen copy is the file its own simulation wrote while closing,
    // not the newest file of the folder; it replaces a file at the chosen
    // name (the save dialog asked). Nothing written, or a failed copy, is
    // reported.
    void copiesOnClose()
    {
        QTemporaryDir qDir;
        UseOneCameraViews();
        auto* pWriter = new CDisplaySimulation;
        auto* pSilent = new CDisplaySimulation;
        auto* pFailing = new CDisplaySimulation;
        pWriter->m_bWrite = pFailing->m_bWrite = true;
        m_pManager->AddSimulation(pWriter, 5);
        m_pManager->AddSimulation(pSilent, 5);
        m_pManager->AddSimulation(pFailing, 5);
        pWriter->SetName("Writer");
        pSilent->SetName("Silent");
        pFailing->SetName("Failing");
        for (ISimulation* p : {static_cast<ISimulation*>(pWriter), static_cast<ISimulation*>(pFailing)})
            p->SetString("Directory", qDir.path(), QString());

        auto Write = [&](const QString& sPath, const QByteArray& qData) {
            QFile q(sPath);
            QVERIFY(q.open(QIODevice::WriteOnly));
            q.write(qData);
        };
        auto Read = [](const QString& sPath) {
            QFile q(sPath);
            return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray("missing");
        };
        const QString sTarget = qDir.filePath("chosen.disp");
        Write(sTarget, "older choice");

        CScriptedPrompt qPrompt;
        qPrompt.m_qChoices = {0, 0, 0};
        qPrompt.m_qFiles = QStringList{sTarget, qDir.filePath("silent.disp"), qDir.filePath("no/such/folder.disp")};
        QVERIFY(m_pManager->PromptSaveDisplayFiles(-1));
        m_pManager->SaveAllDisplayFiles();
        // Another simulation's file, newer than the writer's.
        QThread::msleep(20);
        Write(qDir.filePath("zzz-other.disp"), "other");
        qPrompt.m_qMessages.clear();
        m_pManager->CopyPendingDisplayFiles();

        const QString sWritten = pWriter->GetWrittenDisplayFileName();
        QVERIFY(sWritten.endsWith("~analyze.disp"));
        QCOMPARE(Read(sTarget), Read(sWritten));
        QVERIFY(!QFile::exists(qDir.filePath("silent.disp")));
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("W:Save Display File:'Silent' wrote no display file"));
        QVERIFY(qPrompt.m_qMessages[1].startsWith("W:Save Display File:The display file of 'Failing' (" + qDir.path() + ")"));
        // The choices are carried out once.
        qPrompt.m_qMessages.clear();
        m_pManager->CopyPendingDisplayFiles();
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        CDisplayStateFile::SetViewHooks(SDisplayViewHooks());
    }

    // A close writes the display file while the simulation can still stay
    // open, then removes it from its last view: that removal takes the file
    // just written, unless the event loop ran or anything the file depends
    // on changed in between, when it writes the file again.
    void closeWritesDisplayFileOnce_data()
    {
        QTest::addColumn<QString>("sBetween");
        QTest::addColumn<int>("nWrites");
        QTest::newRow("nothing") << "" << 1;
        QTest::newRow("event loop") << "loop" << 2;
        QTest::newRow("save on close") << "save" << 2;
        QTest::newRow("file removed") << "remove" << 2;
        QTest::newRow("folder changed") << "folder" << 2;
        QTest::newRow("last view another") << "view" << 2;
    }

    void closeWritesDisplayFileOnce()
    {
        QFETCH(QString, sBetween);
        QFETCH(int, nWrites);
        QTemporaryDir qDir;
        UseOneCameraViews();
        auto* pSimulation = new CDisplaySimulation;
        QVector<qint64> qWrites;
        pSimulation->m_bWrite = true;
        pSimulation->m_pWrites = &qWrites;
        const qint64 nId = m_pManager->AddSimulation(pSimulation, 5);
        if (sBetween == "view")
            m_pManager->AddSimulationToViewer(nId, 2, -1);
        pSimulation->SetString("Directory", qDir.path(), QString());
        QVERIFY(m_pManager->SaveDisplayFiles({nId}));
        const QString sWritten = pSimulation->GetWrittenDisplayFileName();
        QVERIFY(QFileInfo(sWritten).isFile());
        QTemporaryDir qOther;
        QString sFolder = qDir.path();
        if (sBetween == "loop")
            QCoreApplication::processEvents();
        if (sBetween == "save") {
            pSimulation->SetFileName(qDir.filePath("case.sim"));
            pSimulation->SetSaveOnClose(true);
            QVERIFY(m_pManager->SaveBeforeClose({nId}));
        }
        if (sBetween == "remove")
            QVERIFY(QFile::remove(sWritten));
        if (sBetween == "folder") {
            sFolder = qOther.path();
            pSimulation->SetString("Directory", sFolder, QString());
        }
        const QVector<qint64> qViews = sBetween == "view" ? QVector<qint64>{5, 2} : QVector<qint64>{5};
        for (qint64 nView : qViews)
            m_pManager->RemoveSimulationFromViewer(nId, nView);
        QVERIFY(!m_pManager->GetSimulation(nId));
        QCOMPARE(qWrites.size(), nWrites);
        QCOMPARE(qWrites.last(), qViews.last());
        // One display file in the simulation's folder at the close, whichever
        // write made it.
        QCOMPARE(QDir(sFolder).entryList({"*~analyze.disp"}, QDir::Files).size(), 1);
        CDisplayStateFile::SetViewHooks(SDisplayViewHooks());
    }

    void identitySearch()
    {
        auto* pFirst = new CIdentitySimulation("case.orvik");
        auto* pSecond = new CIdentitySimulation("case.orvik");
        const qint64 nFirst = m_pManager->AddSimulation(pFirst, 5);
        m_pManager->AddSimulation(pSecond, 5);
        m_pManager->AddSimulation(new CIdentitySimulation("other.orvik"), 5);
        QCOMPARE(m_pManager->FindSimulationByIdentity("case.orvik"), nFirst);
        QCOMPARE(m_pManager->FindSimulationByIdentity("nothing.orvik"), qint64(-1));
    }

    // A rotation count of 3 about Y: 120 and 240 degrees; the extension
    // already stored rebuilds nothing; none at all leaves the identity.
    void rotationSteps()
    {
        const qint64 nId = m_pManager->AddSimulation(new CTestSimulation, 7);
        m_pManager->SetDisplayExtension(7, nId, DVector3D(2, 1, 3));
        const QVector<QMatrix4x4> q = m_pManager->GetInstanceTransforms(7, nId);
        QCOMPARE(q.size(), 3);
        const double dStep = 2 * M_PI / 3;
        QVERIFY(Near(Map(q[1], {1, 0, 0}), QVector3D(float(std::cos(dStep)), 0, float(-std::sin(dStep)))));
        QVERIFY(Near(Map(q[2], {1, 0, 0}), QVector3D(float(std::cos(2 * dStep)), 0, float(-std::sin(2 * dStep)))));
        m_pManager->SetDisplayExtension(7, nId, DVector3D(2, 1, 3));
        QVERIFY(m_pManager->GetInstanceTransforms(7, nId).isSharedWith(q));
        m_pManager->SetDisplayExtension(7, nId, DVector3D());
        QCOMPARE(m_pManager->GetInstanceTransforms(7, nId), QVector<QMatrix4x4>{QMatrix4x4()});
    }
};

QTEST_MAIN(TestSimulationManager)
#include "tst_simulationmanager.moc"
