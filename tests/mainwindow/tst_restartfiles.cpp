// Restart files and the display-state export of the real main window:
// written files judged by an independent reader, a complete restart brought
// back into a window with other views, the simulation restart in both of
// its forms, and files the window must refuse without changing anything.
// Runs under Xvfb; exits 77 without an OpenGL context.
#include "core/preferences.h"
#include "support/testanalysis.h"
#include "support/testenv.h"
#include "grid/plot3dfileset.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/restartfile.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "modules/plot3d/plot3dviewrecord.h"
#include "render/viewer/oglviewer.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/viewdescription.h"
#include "support/testmodule.h"

#include <QAction>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A simulation that knows where it came from and keeps one state per view.
class CRestartSimulation : public CTestSimulation
{
public:
    using CTestSimulation::CTestSimulation;
    // An empty identity, the default, matches nothing in MatchesIdentity, so a simulation that was
    // never given one is not taken for one named in a restart.
    QByteArray GetIdentity() const override { return m_qIdentity; }
    bool MatchesIdentity(const QByteArray& q) const override { return !m_qIdentity.isEmpty() && q == m_qIdentity; }
    // QMap::value leaves the map alone for an unknown view and returns an empty array. Saving
    // therefore never adds an entry, and an empty m_qViews shows that no state was restored.
    QByteArray SaveViewState(qint64 nViewId) override { return m_qViews.value(nViewId); }
    // Replaces the state of this one view and accepts any bytes, so a test sees exactly what the
    // restart handed over. The version is kept because the tests check that the file's own
    // version, 1.7, is passed along.
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion) override
    {
        m_qViews[nViewId] = qState;
        m_dVersion = dVersion;
        return true;
    }
    // Empty unless a test sets it. A test that gives it text can tell from the recorded prompts
    // whether closing was ever asked about.
    QString GetCloseWarning() override { return m_sWarning; }

    QByteArray m_qIdentity;
    QMap<qint64, QByteArray> m_qViews;
    double m_dVersion = 0.0;
    QString m_sWarning;
};

// Reopens simulations from their identities and counts the reopenings.
class CRestartModule : public CTestModule
{
public:
    using CTestModule::CTestModule;
    // The identity is noted before m_bFails is looked at, so m_qRestored counts failed attempts
    // too. A view id of -1 means the active view, and a return of -1 means the simulation could
    // not be reopened.
    qint64 RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId) override
    {
        m_qRestored << qIdentity;
        if (m_bFails)
            return -1;
        return Add(qIdentity, nViewId == -1 ? GetActiveViewerId() : nViewId);
    }
    // Creates a simulation under this module's id and registers it with the manager in the given
    // view. Tests call it directly to open a case without leaving a trace in m_qRestored.
    qint64 Add(const QByteArray& qIdentity, qint64 nViewId)
    {
        auto* p = new CRestartSimulation(GetId());
        p->m_qIdentity = qIdentity;
        return CSimulationManager::Instance()->AddSimulation(p, nViewId);
    }
    // Identities in the order they were asked for. An empty list proves that an import used the
    // simulations already open.
    QList<QByteArray> m_qRestored;
    bool m_bFails = false;
};

// Returns null when the id is no longer open or belongs to another kind of simulation, so the
// tests also use it as a check that a case is still there.
CRestartSimulation* Simulation(qint64 nId)
{
    return dynamic_cast<CRestartSimulation*>(CSimulationManager::Instance()->GetSimulation(nId));
}

// The independent reader: walks a restart file by its field tables with
// Python's struct module and prints what it found, one line per field.
QString PythonReading(const QString& sPath)
{
    // Every number is read big-endian, the QDataStream default, and a byte array is a 32-bit
    // length followed by its bytes, with 0xFFFFFFFF for a null array. In a layout block the count
    // 2 announces two nested blocks; otherwise that many leaves of four 64-bit numbers follow. The
    // asserts demand that each layout block and the complete restart are used up to the last byte,
    // so stray or lacking bytes show up as an error.
    static const char* const szReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
def rd(fmt, b, p):
    n = struct.calcsize(fmt)
    return struct.unpack('>' + fmt, b[p:p + n])[0], p + n
def arr(b, p):
    n, p = rd('I', b, p)
    if n == 0xFFFFFFFF:
        return None, p
    return b[p:p + n], p + n
def layout(b):
    o, p = rd('q', b, 0)
    n, p = rd('I', b, p)
    sizes = []
    for _ in range(n):
        v, p = rd('i', b, p)
        sizes.append(v)
    k, p = rd('q', b, p)
    if k == 2:
        a, p = arr(b, p)
        c, p = arr(b, p)
        inner = [layout(a), layout(c)]
        assert p == len(b)
        return 'S%d[%s]' % (o, ' '.join(inner))
    leaves = []
    for _ in range(k):
        kind, key, vid, num = struct.unpack('>4q', b[p:p + 32])
        p += 32
        leaves.append('%d:%d:%d:%d' % (kind, key, vid, num))
    assert p == len(b)
    return 'S%d(%s)' % (o, ' '.join(leaves))
v, p = rd('d', data, 0)
print('version %.1f' % v)
if data.endswith(b'.srst') or sys.argv[1].endswith('.srst'):
    m, p = rd('q', data, p)
    ident, p = arr(data, p)
    state, p = arr(data, p)
    cam, p = arr(data, p)
    print('module %d identity %s state %s camera %d' % (m, ident.decode(), state.decode(), len(cam)))
else:
    f, p = arr(data, p)
    i, p = arr(data, p)
    key, p = rd('q', data, p)
    lay, p = arr(data, p)
    print('next key %d' % key)
    print('layout ' + layout(lay))
    n, p = rd('I', data, p)
    ids = []
    for _ in range(n):
        x, p = rd('q', data, p)
        ids.append(x)
    print('view ids ' + ' '.join(map(str, ids)))
    for x in ids:
        blk, p = arr(data, p)
        c, q = rd('q', blk, 0)
        names = []
        for _ in range(c):
            mod, q = rd('q', blk, q)
            ident, q = arr(blk, q)
            state, q = arr(blk, q)
            names.append('%d/%s/%s' % (mod, ident.decode(), state.decode()))
        print('view %d shows %s' % (x, ' '.join(names)))
    m, p = rd('q', data, p)
    for _ in range(m):
        cam, p = arr(data, p)
    k, p = rd('q', data, p)
    print('cameras %d analysis %d' % (m, k))
    assert p == len(data)
)";
    // With -c, Python puts the first argument after the script into sys.argv[1], which is the file
    // path. The arguments go as a list without a shell, so neither script nor path needs quoting.
    QProcess qPython;
    qPython.start("python3", {"-c", szReader, sPath});
    qPython.waitForFinished(-1);
    // The error output is appended so that a Python traceback appears in the failed comparison.
    // Trimming drops the last newline; otherwise split('\n') would yield an extra empty entry.
    return QString::fromUtf8(qPython.readAllStandardOutput() + qPython.readAllStandardError()).trimmed();
}

// The splitter tree as text: orientation, then the children.
QString Tree(QSplitter* pSplitter)
{
    // Children that are neither splitters nor viewers are left out. Two views side by side read as
    // h[v1 v2], and a nested splitter appears in the place of its parent's child, so equal texts
    // mean equal nesting, order and keys.
    QStringList q;
    for (int i = 0; i < pSplitter->count(); ++i) {
        QWidget* p = pSplitter->widget(i);
        if (auto* pInner = qobject_cast<QSplitter*>(p))
            q << Tree(pInner);
        else if (auto* pViewer = qobject_cast<COglViewer*>(p))
            q << QString("v%1").arg(pViewer->GetViewKey());
    }
    return QString("%1[%2]").arg(pSplitter->orientation() == Qt::Horizontal ? "h" : "v", q.join(' '));
}

} // namespace

// Each test gets a fresh window from init, while the two modules, the simulation manager and the
// temporary folder live on from test to test. Whatever a test leaves in those must be undone in
// init or cleanup, or must not matter to the next one.
class TestRestartFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    // Shared by all tests and emptied only at the end, so files with the same name would meet
    // across tests and data rows.
    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;
    // Module id 0, the one nearly all cases belong to. m_pOther has id 3 and serves as the
    // different module that a simulation restart must refuse.
    CRestartModule* m_pModule = nullptr;
    CRestartModule* m_pOther = nullptr;

    QString Path(const QString& s) const { return m_qDir.filePath(s); }
    void Trigger(const char* szAction) { m_pWindow->GetAction(szAction)->trigger(); }

    // Simulation A in view 1, split into a copy (key 2, view 2) and an
    // instance of the copy (key 3, view 2); each view its own camera.
    qint64 ThreeViews()
    {
        // The order matters: the first split makes key 2 with a view id of its own, and the second
        // splits key 2 into key 3, which shares view id 2. The state for view 2 is set last, so it
        // replaces whatever the copy stored there and differs from that of view 1.
        const qint64 nA = m_pModule->Add("A", 1);
        CSimulationManager::Instance()->SetActiveSimulationId(1, nA);
        Simulation(nA)->m_qViews[1] = "state-1";
        m_pWindow->SlotViewerSplit(1, Qt::Horizontal, ViewSplitCopy, 0);
        m_pWindow->SlotViewerSplit(2, Qt::Vertical, ViewSplitInstance, 0);
        Simulation(nA)->m_qViews[2] = "state-2";
        return nA;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid() && m_qDir.isValid());
        // QSettings on Unix looks for user settings under this folder. It has to be set before
        // init clears the settings, or the clearing would hit the real ones of whoever runs the
        // tests.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        m_pModule = new CRestartModule(0, "Kovra", true, false);
        m_pOther = new CRestartModule(3, "Grusk", true, false);
        // The modules join the list before init builds the first window, so every window of these
        // tests is built with both of them.
        CModuleInterface::GetModuleList() << m_pModule << m_pOther;
    }

    // Settings and preferences go back to their defaults before the window is built, so nothing it
    // picks up comes from an earlier test. The module's record and failure switch are reset as
    // well, since the module outlives the test.
    void init()
    {
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences::Instance() = CPreferences();
        m_pModule->m_qRestored.clear();
        m_pModule->m_bFails = false;
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
        // The tests read view rectangles and draw frames, which need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    }

    // The window goes first, while the views it refers to still exist in the manager. The manager
    // is a singleton and would otherwise carry views on into the next test. Objects marked with
    // deleteLater are then destroyed at once instead of lingering until some event loop runs.
    void cleanup()
    {
        m_pWindow.reset();
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIds())
            CSimulationManager::Instance()->RemoveViewer(nView);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void completeRestartLayoutBlocks()
    {
        CScriptedPrompt qPrompt;
        const qint64 nA = m_pModule->Add("A", 1);
        Simulation(nA)->m_qViews[1] = "s";
        // The name carries no suffix; the file is expected as one.crst.
        qPrompt.m_qFiles = QStringList{Path("one")};
        Trigger("Restart.Complete");
        // The layout reads as orientation 1, Qt::Horizontal, with a single leaf for key 1 and view
        // 1. In the view line, 0/A/s is module id, identity and saved state.
        QCOMPARE(PythonReading(Path("one.crst")).split('\n'),
                 QStringList({"version 1.7", "next key 2", QString("layout S1(0:1:1:1)"), "view ids 1",
                              "view 1 shows 0/A/s", "cameras 1 analysis 0"}));

        // One split: the root holds two splitters, each with its sizes and a view.
        m_pWindow->SlotViewerSplit(1, Qt::Vertical, ViewSplitEmpty, 0);
        // A suffix in capitals does not count as the right one, so the file becomes two.CRST.crst.
        qPrompt.m_qFiles = QStringList{Path("two.CRST")};
        Trigger("Restart.Complete");
        const QStringList qTwo = PythonReading(Path("two.CRST.crst")).split('\n');
        // The outer 2 is Qt::Vertical, the direction of the split, while each of the two inner
        // splitters keeps orientation 1 and holds one view.
        QCOMPARE(qTwo.value(2), QString("layout S2[S1(0:1:1:1) S1(0:2:2:2)]"));
        QCOMPARE(qTwo.value(3), QString("view ids 1 2"));
        // An empty view is still written, with a count of zero simulations, so the line ends right
        // after the word and its blank. Trimming in PythonReading does not touch it because
        // another line follows.
        QCOMPARE(qTwo.value(5), QString("view 2 shows "));
        QCOMPARE(qTwo.value(6), QString("cameras 2 analysis 0"));
        QVERIFY(qPrompt.m_qMessages.value(0).startsWith("S:Complete Restart File:"));
        QVERIFY(qPrompt.m_qMessages.value(0).endsWith(":Complete Restart Files (*.crst)"));
    }

    // Exports three views, rearranges the window and imports the file, then repeats the import
    // with two altered copies whose first record cannot be shown. Everything compared at the end
    // is noted before the rearrangement.
    void completeRestartComesBack()
    {
        CScriptedPrompt qPrompt;
        ThreeViews();
        QCOMPARE(DescribeViews(*m_pWindow), QStringList({"1:1:1", "2:2:2", "2:2:3", "a3", "c4"}));
        // The import activates the first view; its frame then narrows it alike.
        m_pWindow->SlotViewerActivated(1);
        // DescribeViews does not tell how the splitters are nested, so the tree is noted
        // separately.
        const QString sTree = Tree(m_pWindow->GetRootSplitter());
        QVector<QRect> qRects;
        QVector<QMatrix4x4> qMatrices;
        for (COglViewer* p : m_pWindow->GetViewers()) {
            SCameraState s = p->GetCameraOperator();
            // Turning by 20 degrees times the key gives 20, 40 and 60 degrees. Cameras that came
            // back in the wrong view would be noticed, even between keys 2 and 3, which share view
            // id 2.
            s.m_qViewMatrix.rotate(20.0f * float(p->GetViewKey()), 0, 1, 0);
            p->SetCameraOperator(s, -1);
            // Read back from the viewer instead of from the local copy, because the viewer may
            // adapt what it is given and the import has to reproduce the result.
            qRects << p->GetCameraOperator().m_qRect;
            qMatrices << p->GetCameraOperator().m_qViewMatrix;
        }
        qPrompt.m_qFiles = QStringList{Path("three")};
        Trigger("Restart.Complete");
        QVERIFY(QFile::exists(Path("three.crst")));
        QCOMPARE(PythonReading(Path("three.crst")).split('\n').value(4), QString("view 1 shows 0/A/state-1"));

        // Another arrangement: the copy closed, another simulation split in.
        COglViewer* pFirst = m_pWindow->GetViewers().first();
        // Closing keys 3 and 2 leaves only the viewer of key 1, whose pointer is kept to show
        // later that the import reuses it.
        m_pWindow->SlotViewerClose(3);
        m_pWindow->SlotViewerClose(2);
        QCOMPARE(m_pWindow->GetViewers().size(), 1);
        m_pWindow->SlotViewerSplit(1, Qt::Vertical, ViewSplitEmpty, 0);
        m_pWindow->SlotViewerSplit(2, Qt::Horizontal, ViewSplitEmpty, 0);
        // A QPointer turns null when its viewer is destroyed, which later shows that the old
        // second view was replaced and not reused.
        QPointer<COglViewer> pOldSecond = m_pWindow->GetViewers()[1];
        // B starts in the second view, under that view's id. The import removes this view, so B's
        // state has to move with it to view 1.
        const qint64 nB = m_pModule->Add("B", pOldSecond->GetViewId());
        Simulation(nB)->m_qViews[pOldSecond->GetViewId()] = "state-B";

        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("three.crst")};
        Trigger("Restart.Complete (Display only)");
        // Replaced viewers may only be marked for deletion; this destroys them now, so that the
        // check on pOldSecond does not depend on a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The one message is the file prompt itself; any warning or question would be a second
        // one.
        QVERIFY2(qPrompt.m_qMessages.size() == 1, qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(DescribeViews(*m_pWindow), QStringList({"1:1:1", "2:2:2", "2:2:3", "a1", "c4"}));
        QCOMPARE(Tree(m_pWindow->GetRootSplitter()), sTree);
        QCOMPARE(m_pWindow->GetViewers().first(), pFirst);
        QVERIFY(pOldSecond.isNull());
        // Drawing the window once brings the camera rectangles to the state they have after a
        // frame, as they were when noted.
        m_pWindow->grab();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_pWindow->GetViewers()[i]->GetCameraOperator().m_qRect, qRects[i]);
            QVERIFY(qFuzzyCompare(m_pWindow->GetViewers()[i]->GetCameraOperator().m_qViewMatrix, qMatrices[i]));
        }
        // A, which the restart shows, stayed open and is shown in both of
        // its views, nothing reopened; B, which it does not show, stays open
        // too, asked nothing, in the first view after A with the state it
        // had in its own view; A stays the first view's active case.
        CSimulationManager* pManager = CSimulationManager::Instance();
        QCOMPARE(m_pModule->m_qRestored, QList<QByteArray>{});
        QCOMPARE(pManager->GetSimulationIds().size(), 2);
        const qint64 nBack = pManager->GetSimulationIds().first();
        QVERIFY(Simulation(nBack) && Simulation(nBack)->m_qIdentity == "A");
        QCOMPARE(pManager->GetViewerIdsOfSimulation(nBack), (QVector<qint64>{1, 2}));
        QCOMPARE(Simulation(nBack)->m_qViews.value(1), QByteArray("state-1"));
        QCOMPARE(Simulation(nBack)->m_qViews.value(2), QByteArray("state-2"));
        QCOMPARE(Simulation(nBack)->m_dVersion, 1.7);
        QCOMPARE(pManager->GetActiveSimulationId(2), nBack);
        QVERIFY(Simulation(nB) && Simulation(nB)->m_qIdentity == "B");
        QCOMPARE(pManager->GetViewerIdsOfSimulation(nB), QVector<qint64>{1});
        QCOMPARE(pManager->GetSimulationIdsInViewer(1), (QVector<qint64>{nBack, nB}));
        QCOMPARE(Simulation(nB)->m_qViews.value(1), QByteArray("state-B"));
        QCOMPARE(pManager->GetActiveSimulationId(1), nBack);
        // Only A is left for the two imports that follow, so B cannot add prompts or questions to
        // them.
        pManager->DiscardSimulation(nB);

        // A simulation of a module this program lacks: the rest comes back,
        // and one message says what was left out.
        QFile qFile(Path("three.crst"));
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        SCompleteRestart sRestart;
        QCOMPARE(RestartFile::ReadCompleteRestart(qFile.readAll(), sRestart), RestartFile::ReadOk);
        qFile.close();
        // Guards the access to element 0 below, which needs at least one record for view 1.
        QVERIFY(!sRestart.m_qViewSimulations.value(1).isEmpty());
        // No module registered here has the id 99. Only the record in view 1 is altered; view 2
        // still names A with its proper module, so there is a rest to bring back and the count in
        // the warning is 1.
        sRestart.m_qViewSimulations[1][0].m_nModuleId = 99;
        QFile qForeign(Path("foreign.crst"));
        QVERIFY(qForeign.open(QIODevice::WriteOnly));
        qForeign.write(RestartFile::WriteCompleteRestart(sRestart));
        qForeign.close();
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("foreign.crst")};
        Trigger("Restart.Complete (Display only)");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QCOMPARE(qPrompt.m_qMessages[1], "W:Complete Restart File:The restart file " + Path("foreign.crst") +
                                             " shows 1 simulation(s) of a module this program does not have; the "
                                             "views show the rest.");

        // A case never saved, whose module cannot bring it back from what
        // its record names: said so as well, not left out silently.
        sRestart.m_qViewSimulations[1][0].m_nModuleId = m_pModule->GetId();
        sRestart.m_qViewSimulations[1][0].m_qIdentity = "never saved";
        QFile qLost(Path("lost.crst"));
        QVERIFY(qLost.open(QIODevice::WriteOnly));
        qLost.write(RestartFile::WriteCompleteRestart(sRestart));
        qLost.close();
        m_pModule->m_bFails = true;
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("lost.crst")};
        Trigger("Restart.Complete (Display only)");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The last entry is the failed attempt, noted before the module gave up. This shows that
        // the module was really asked and the record was not skipped beforehand.
        QCOMPARE(m_pModule->m_qRestored.value(m_pModule->m_qRestored.size() - 1), QByteArray("never saved"));
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QCOMPARE(qPrompt.m_qMessages[1], "W:Complete Restart File:The restart file " + Path("lost.crst") +
                                             " shows 1 simulation(s) never saved to a file whose data could not be "
                                             "found or read; the views show the rest.");
    }

    void completeRestartChangesNothingWhenRefused()
    {
        CScriptedPrompt qPrompt;
        const qint64 nA = ThreeViews();
        qPrompt.m_qFiles = QStringList{Path("keep.crst")};
        Trigger("Restart.Complete");
        // The window now has two views while the file holds three, so even a partly applied import
        // would change the description.
        m_pWindow->SlotViewerClose(3);
        const QStringList qBefore = DescribeViews(*m_pWindow);
        // The pointers are kept besides the text, since views torn down and rebuilt alike would
        // give the same text but other objects.
        const QVector<COglViewer*> qViews = m_pWindow->GetViewers();

        // A damaged file: a warning naming it; nothing torn down.
        QFile qFile(Path("keep.crst"));
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QByteArray qBytes = qFile.readAll();
        qFile.close();
        QFile qCut(Path("cut.crst"));
        QVERIFY(qCut.open(QIODevice::WriteOnly));
        // Only the last three bytes are missing, so the start of the file reads well. The import
        // must have read the whole file before it touches the window.
        qCut.write(qBytes.left(qBytes.size() - 3));
        qCut.close();
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("cut.crst")};
        Trigger("Restart.Complete (Data and Display)");
        // Message 0 is the file prompt, so the first reaction of the program is message 1. The
        // same holds for the other imports below.
        QCOMPARE(qPrompt.m_qMessages.value(1),
                 "W:Complete Restart File:The restart file " + Path("cut.crst") +
                     " is damaged or incomplete and was not read.");
        // A later version, random bytes (whose first value reads as no
        // version any program writes), a file that does not open: each says
        // so, naming the file, and nothing is torn down.
        const auto fnWrite = [&](const QString& sName, const QByteArray& q) {
            QFile qOut(Path(sName));
            QVERIFY(qOut.open(QIODevice::WriteOnly) && qOut.write(q) == q.size());
        };
        QByteArray qNewer;
        // A double takes eight bytes in the stream, just the length of the version at the start of
        // a restart file. Putting these bytes before mid(8) changes the version and nothing else.
        QDataStream(&qNewer, QIODevice::WriteOnly) << 1.8;
        fnWrite("later.crst", qNewer + qBytes.mid(8));
        // Behind the version stand 40 bytes of a complete restart, which are no proper simulation
        // restart. The expected message is still the one about the newer format, so the version
        // has to be judged before the content.
        fnWrite("later.srst", qNewer + qBytes.mid(8, 40));
        QByteArray qRandom(600, Qt::Uninitialized);
        // A fixed formula gives the same bytes on every run: 7, 138, then 269 % 253 = 16. Read as
        // a big-endian double, the first eight bytes make a positive number vastly smaller than 1.
        for (int i = 0; i < qRandom.size(); ++i)
            qRandom[i] = char((i * 131 + 7) % 253);
        fnWrite("random.crst", qRandom);
        // A folder under a file's name cannot be opened for reading even by root, whom withdrawn
        // file permissions would not stop.
        QVERIFY(QDir().mkpath(Path("folder.crst")));
        const QString sNewer = " was written in a newer format (version 1.8; this program reads up to 1.7) and was not read.";
        const QString sDamaged = " is damaged or incomplete and was not read.";
        const char* const szComplete = "Restart.Complete (Data and Display)";
        const char* const szSimulation = "Restart.Simulation (Data and Display)";
        const QString sComplete = "W:Complete Restart File:The restart file ";
        struct SRefused
        {
            const char* szAction;
            QString sFile;
            QString sMessage;
        };
        const QVector<SRefused> qRefused{
            {szComplete, Path("later.crst"), sComplete + Path("later.crst") + sNewer},
            {szSimulation, Path("later.srst"), "W:Simulation Restart File:The restart file " + Path("later.srst") + sNewer},
            {szComplete, Path("random.crst"), sComplete + Path("random.crst") + sDamaged},
            {szComplete, Path("folder.crst"), sComplete + Path("folder.crst") + " could not be read: "},
        };
        for (const SRefused& q : qRefused) {
            qPrompt.m_qMessages.clear();
            qPrompt.m_qFiles = QStringList{q.sFile};
            Trigger(q.szAction);
            QCOMPARE(qPrompt.m_qMessages.size(), 2);
            // Compared by its beginning only, because the message for the folder goes on with a
            // reason after the colon that the table does not fix.
            QVERIFY2(qPrompt.m_qMessages[1].startsWith(q.sMessage), qPrintable(qPrompt.m_qMessages[1]));
            QCOMPARE(DescribeViews(*m_pWindow), qBefore);
            QCOMPARE(m_pWindow->GetViewers(), qViews);
        }
        QVERIFY(Simulation(nA));

        // A simulation the restart does not show, with unsaved changes, is
        // not closed and so asked nothing; nor is A, which it shows. Both
        // stay open, C in the first view.
        Simulation(nA)->m_sWarning = "A is asked nothing.";
        const qint64 nC = m_pModule->Add("C", 1);
        Simulation(nC)->m_sWarning = "Unsaved changes. Close anyway?";
        // Any question would now be answered with No. The import is expected to go through with
        // the file prompt alone, so no question may arise.
        qPrompt.m_bAnswerYes = false;
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("keep.crst")};
        Trigger("Restart.Complete (Data and Display)");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(qPrompt.m_qMessages.size() == 1, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(Simulation(nA) && Simulation(nC));
        QVERIFY(CSimulationManager::Instance()->IsSimulationInViewer(m_pWindow->GetViewers().first()->GetViewId(), nC));
        // Data and Display does not reopen A either, since the simulation the file names is
        // already open.
        QVERIFY(m_pModule->m_qRestored.isEmpty());

        // A data filter of C, which the restart does not hold and would
        // replace: asked first, naming the restart and C; No changes
        // nothing, Yes goes on without it.
        QPointer<CDataFilter> pFilter = new CTestDataFilter(7, nC);
        const QVector<qint64> qViewsOfC = CSimulationManager::Instance()->GetViewerIdsOfSimulation(nC);
        // No has to come first: after Yes the filter is gone and there would be nothing left to
        // ask about.
        for (const bool bYes : {false, true}) {
            qPrompt.m_qAnswers = {bYes};
            qPrompt.m_qMessages.clear();
            qPrompt.m_qFiles = QStringList{Path("keep.crst")};
            Trigger("Restart.Complete (Data and Display)");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(qPrompt.m_qMessages.size() == 2, qPrintable(qPrompt.m_qMessages.join('\n')));
            QVERIFY2(qPrompt.m_qMessages[1].startsWith("Q:Complete Restart File:The restart file " + Path("keep.crst") +
                                                       " does not show " + Simulation(nC)->GetName() + ","),
                     qPrintable(qPrompt.m_qMessages[1]));
            // The filter is gone exactly when the answer was Yes, while A and C stay open in both
            // cases.
            QCOMPARE(pFilter.isNull(), bYes);
            QVERIFY(Simulation(nA) && Simulation(nC));
            if (!bYes)
                QCOMPARE(CSimulationManager::Instance()->GetViewerIdsOfSimulation(nC), qViewsOfC);
        }
    }

    // Runs the round trip with the real module and the sample files, where the state is a full
    // view record and not a few bytes of text.
    void plot3dSampleComesBack()
    {
        CScriptedPrompt qPrompt;
        // The module joins this window only: its tool bars belong to the
        // window that was built with it.
        CPlot3DModule qPlot3D;
        qPlot3D.Initialise();
        QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
        qModules << &qPlot3D;
        // A failing QVERIFY returns from the test at once. This guard takes the pointer to the
        // local module out of the global list on every way out, and being declared after the
        // module it is destroyed before it.
        struct SLeave
        {
            QVector<IModuleInterface*>& q;
            IModuleInterface* p;
            ~SLeave() { q.removeAll(p); }
        } sLeave{qModules, &qPlot3D};
        for (const char* sz : {"sample.xyz", "sample.q"})
            QVERIFY(QFile::copy(TestEnv::SourcePath("examples/") + sz, Path(sz)));
        CDataPack qGrid = ReadPlot3DFileSetInfo(Path("sample.xyz"));
        // Selects both blocks of the grid, which is why two block items are expected after the
        // import.
        qGrid.SetIntVector("FileIndexList", {0, 1}, {});
        auto* pSample = new CPlot3DSimulation;
        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nSample = pManager->AddSimulation(pSample, 1);
        QVERIFY2(pSample->ReadData(qGrid, ReadPlot3DFileSetInfo(Path("sample.q")), {}, false, false),
                 qPrintable(pSample->GetReadError()));
        // The case needs a file of its own, because that is what the restart refers to and what
        // the module reads it from.
        QVERIFY(qPlot3D.SaveSimulation(Path("sample.orvik"), nSample));
        pManager->SetActiveSimulationId(1, nSample);
        m_pWindow->SlotViewerSplit(1, Qt::Horizontal, ViewSplitCopy, 0);
        m_pWindow->SlotViewerSplit(2, Qt::Vertical, ViewSplitInstance, 0);
        // Taken before the import. Afterwards pSample is not used again and the case is looked up
        // by id, so the comparison does not rely on the same object still being there.
        const QByteArray qState = pSample->SaveViewState(2);
        const QStringList qViews = DescribeViews(*m_pWindow);
        // The first name answers the save prompt, the second the open prompt.
        qPrompt.m_qFiles = QStringList{Path("sample.crst"), Path("sample.crst")};
        Trigger("Restart.Complete");
        Trigger("Restart.Complete (Data and Display)");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Reopened once from its file, for both view ids, with its display.
        QCOMPARE(DescribeViews(*m_pWindow).mid(0, 3), qViews.mid(0, 3));
        QCOMPARE(pManager->GetSimulationIds().size(), 1);
        auto* pBack = CPlot3DModule::FindPlot3DSimulation(pManager->GetSimulationIds().first());
        QVERIFY2(pBack, qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pBack->GetFileName(), Path("sample.orvik"));
        QCOMPARE(pBack->GetBlockItems().size(), 2);
        QCOMPARE(pManager->GetViewerIdsOfSimulation(pBack->GetId()), (QVector<qint64>{1, 2}));
        // The same display: the same groups and blocks with states of the
        // same length (the drawable states name serial ids that a reopened
        // simulation numbers afresh).
        SPlot3DViewRecord sBefore;
        SPlot3DViewRecord sAfter;
        QVERIFY(sBefore.Read(qState));
        QVERIFY(sAfter.Read(pBack->SaveViewState(2)));
        QCOMPARE(sAfter.qBlocks.size(), sBefore.qBlocks.size());
        for (int i = 0; i < sBefore.qBlocks.size(); ++i) {
            QCOMPARE(sAfter.qBlocks[i].qKey, sBefore.qBlocks[i].qKey);
            QCOMPARE(sAfter.qBlocks[i].qViewState.size(), sBefore.qBlocks[i].qViewState.size());
        }
        QCOMPARE(sAfter.qPlanes.size(), sBefore.qPlanes.size());
        QCOMPARE(sAfter.qIsoSurfaces.size(), sBefore.qIsoSurfaces.size());
    }

    void simulationRestart()
    {
        CScriptedPrompt qPrompt;
        const qint64 nA = m_pModule->Add("A", 1);
        CSimulationManager* pManager = CSimulationManager::Instance();
        pManager->SetActiveSimulationId(1, nA);
        Simulation(nA)->m_qViews[1] = "looks-of-A";
        COglViewer* pView = m_pWindow->GetActiveViewer();
        SCameraState sCamera = pView->GetCameraOperator();
        sCamera.m_qViewMatrix.rotate(35.0f, 1, 0, 0);
        pView->SetCameraOperator(sCamera, -1);
        // Noted as the viewer holds it, for the comparison after the display has been restored.
        const QMatrix4x4 qTurned = pView->GetCameraOperator().m_qViewMatrix;

        // Suffixes compare case-sensitively.
        qPrompt.m_qFiles = QStringList{Path("a"), Path("a.SRST")};
        // The two exports use up the two names in order: a becomes a.srst, and a.SRST becomes
        // a.SRST.srst.
        Trigger("Restart.Simulation");
        Trigger("Restart.Simulation");
        QVERIFY(QFile::exists(Path("a.SRST.srst")));
        // The first 42 characters end within the word camera, so the length of the camera block,
        // which follows it, is not fixed by the test.
        QCOMPARE(PythonReading(Path("a.srst")).split('\n').value(1).left(42),
                 QString("module 0 identity A state looks-of-A camer"));
        QVERIFY(qPrompt.m_qMessages.value(0).endsWith(":Simulation Restart Files (*.srst)"));

        // Display only, onto another simulation of the same module.
        const qint64 nB = m_pModule->Add("B", 1);
        pManager->SetActiveSimulationId(1, nB);
        // Back to the default camera; otherwise the turned one would still be there and the
        // comparison would hold even if nothing was restored.
        pView->SetCameraOperator(SCameraState(), -1);
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("a.srst")};
        Trigger("Restart.Simulation (Display only)");
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        // B takes over the look although the file names A: for the display alone the module has to
        // agree, not the identity.
        QCOMPARE(Simulation(nB)->m_qViews.value(1), QByteArray("looks-of-A"));
        QVERIFY(qFuzzyCompare(pView->GetCameraOperator().m_qViewMatrix, qTurned));
        QVERIFY(m_pModule->m_qRestored.isEmpty());

        // Data and Display: the module reopens it, and it becomes active.
        qPrompt.m_qFiles = QStringList{Path("a.srst")};
        Trigger("Restart.Simulation (Data and Display)");
        QCOMPARE(m_pModule->m_qRestored, QList<QByteArray>{"A"});
        const qint64 nReopened = pManager->GetActiveSimulationId(1);
        // A is still open with the same identity, yet a new simulation is expected. Unlike the
        // complete restart, the simulation restart asks the module to reopen the case here.
        QVERIFY(nReopened != nA && nReopened != nB);
        QCOMPARE(Simulation(nReopened)->m_qViews.value(1), QByteArray("looks-of-A"));

        // The module cannot reopen it; a simulation of another module.
        m_pModule->m_bFails = true;
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("a.srst")};
        Trigger("Restart.Simulation (Data and Display)");
        QCOMPARE(qPrompt.m_qMessages.value(1),
                 QString("W:Invalid Simulation:Failed to load the data of the selected restart file %1").arg(Path("a.srst")));
        // Module id 3 against the 0 in the file. The refusal must come before any state is handed
        // over, which the empty m_qViews shows.
        const qint64 nOther = m_pOther->Add("G", 1);
        pManager->SetActiveSimulationId(1, nOther);
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("a.srst")};
        Trigger("Restart.Simulation (Display only)");
        QCOMPARE(qPrompt.m_qMessages.value(1),
                 QString("W:Invalid Simulation:The selected file contains a simulation of a different module than "
                         "the current active simulation"));
        QVERIFY(Simulation(nOther)->m_qViews.isEmpty());

        // A device that takes no byte: the failure is reported.
        QVERIFY(QFile::link("/dev/full", Path("full.srst")) && QFile::link("/dev/full", Path("full.crst")));
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Path("full.srst"), Path("full.crst")};
        Trigger("Restart.Simulation");
        Trigger("Restart.Complete");
        // Messages 0 and 2 are the two file prompts, so the failures stand at 1 and 3.
        QCOMPARE(qPrompt.m_qMessages.value(1),
                 "C:Simulation Restart File:Failed to write simulation restart file " + Path("full.srst"));
        QCOMPARE(qPrompt.m_qMessages.value(3),
                 "C:Complete Restart File:Failed to write complete restart file " + Path("full.crst"));
    }

    void displayStateExport_data()
    {
        QTest::addColumn<QString>("sChosen");
        QTest::addColumn<QString>("sWritten");
        // Here, unlike for the restart files, capitals count as the right suffix, so x.DISP is
        // kept. A foreign suffix is not replaced: x.json becomes x.json.disp.
        QTest::newRow("no suffix") << "x" << "x.disp";
        QTest::newRow("json") << "x.json" << "x.json.disp";
        QTest::newRow("capitals") << "x.DISP" << "x.DISP";
    }

    void displayStateExport()
    {
        QFETCH(QString, sChosen);
        QFETCH(QString, sWritten);
        CScriptedPrompt qPrompt;
        const qint64 nA = m_pModule->Add("A", 1);
        CSimulationManager::Instance()->SetActiveSimulationId(1, nA);
        // The simulation's directory is the folder the save prompt must propose, which the pattern
        // below checks together with a name made of date and time.
        Simulation(nA)->SetString("Directory", m_qDir.path(), QString());
        qPrompt.m_qFiles = QStringList{Path(sChosen)};
        m_pWindow->GetAction("Display State")->trigger();
        // The path is escaped because characters such as a dot have a meaning of their own in a
        // pattern. The digits are matched by shape only, as the time of the export is not known
        // beforehand.
        QVERIFY(QRegularExpression("^S:Export Display State:" + QRegularExpression::escape(m_qDir.path()) +
                                   "/\\d{4}-\\d\\d-\\d\\d~\\d\\d-\\d\\d-\\d\\d~display\\.disp:")
                    .match(qPrompt.m_qMessages.value(0))
                    .hasMatch());
        QCOMPARE(qPrompt.m_qMessages.value(1),
                 "I:Export Display State:Display state exported successfully to " + Path(sWritten));
        QProcess qPython;
        // The file is checked by json.tool first; with check=True a failure raises an error and no
        // keys are printed, so the comparison fails. The keys come out in the order of the file,
        // so their order is tested as well.
        qPython.start("python3", {"-c",
                                  "import json, sys, subprocess\n"
                                  "subprocess.run(['python3', '-m', 'json.tool', sys.argv[1]], check=True,"
                                  " stdout=subprocess.DEVNULL)\n"
                                  "print(','.join(json.load(open(sys.argv[1], encoding='utf-8'))))\n",
                                  Path(sWritten)});
        qPython.waitForFinished(-1);
        QCOMPARE(QString(qPython.readAllStandardOutput()).trimmed(),
                 QString("userCustomSettings,version,viewer,viewportDisp"));

        // A target that cannot be written: the failure and no success.
        qPrompt.m_qMessages.clear();
        // The test runs once for each data row in the same folder, and QFile::link fails if the
        // name is taken. Removing the link does not touch the device behind it.
        QFile::remove(Path("full.disp"));
        QVERIFY(QFile::link("/dev/full", Path("full.disp")));
        qPrompt.m_qFiles = QStringList{Path("full.disp")};
        m_pWindow->GetAction("Display State")->trigger();
        // Exactly the file prompt and the failure; a report of success would be a third message.
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QCOMPARE(qPrompt.m_qMessages.value(1),
                 "C:Export Display State:Failed to open file " + Path("full.disp") + " for writing");
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestRestartFiles>(argc, argv);
}

#include "tst_restartfiles.moc"
