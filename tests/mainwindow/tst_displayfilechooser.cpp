// The display-file button of an analysis item panel: the list of display
// files under the simulation's folder, the file dialog when there is none,
// Skip, one undo step per load, and the simulation that loads its own data.
// Runs under Xvfb; exits 77 without OpenGL.
#include "core/preferences.h"
#include "docks/listdialog.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/testmodule.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Loading a display file changes what the simulation shows.
class CChooserSimulation : public CTestSimulation
{
public:
    // Records the call, then makes a change that undo can take back, which is what the undo checks
    // in listsTheFilesBelowTheFolder() measure.
    bool LoadDisplayFile(const QString& sFileName, qint64 nViewId) override
    {
        // Only the bare file name is kept, so expected values do not depend on the temporary
        // folder: zz/2026-05-05~d.disp loaded for view 1 is logged as "2026-05-05~d.disp@1".
        m_qLoaded << QString("%1@%2").arg(QFileInfo(sFileName).fileName()).arg(nViewId);
        SetString("Shown", sFileName, QString());
        return true;
    }
    void UpdateViews() override { ++m_nUpdates; }
    QStringList m_qLoaded;
    int m_nUpdates = 0;
};

// Logs the view ids it is asked to zoom, so a test can tell how often Skip led to a zoom and for
// which view.
class CChooserWindow : public CMainWindow
{
public:
    void ZoomToFit(qint64 nViewId) override { m_qZoomed << nViewId; }
    QVector<qint64> m_qZoomed;
};

// Creates an empty file. The parent folders come first because QFile::open() does not create them;
// the file is closed when q goes out of scope.
void Touch(const QString& sPath)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile q(sPath);
    q.open(QIODevice::WriteOnly);
}

// What a list dialog showed: "name|tooltip|b" per row (b when bold).
QStringList Rows(QDialog& qDialog)
{
    QStringList q;
    // The cast is unchecked, so a runner may pass only a dialog that really is a CListDialog.
    QTableWidget* pTable = static_cast<CListDialog&>(qDialog).GetTable();
    for (int r = 0; r < pTable->rowCount(); ++r) {
        const QTableWidgetItem* p = pTable->item(r, 0);
        q << p->text() + "|" + p->toolTip() + (p->font().bold() ? "|b" : "");
    }
    return q;
}

} // namespace

class TestDisplayFileChooser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    std::unique_ptr<CChooserWindow> m_pWindow;
    qint64 m_nSimulation = -1;

    // Looks the simulation up by id on every call. The cast holds because init() stores the id of
    // a CChooserSimulation and nothing else sets it.
    CChooserSimulation* Simulation() const
    {
        return static_cast<CChooserSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulation));
    }
    // Presses the button on the panel that view 1 has for the simulation. click() runs the
    // connected slots before it returns, so scripted answers must be in place beforehand and
    // results can be checked straight after.
    void Click(qint64 nSimulation)
    {
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(1, nSimulation);
        QVERIFY(pPanel);
        pPanel->findChild<QPushButton*>("m_pDispFilesB")->click();
    }
    QString RecentDirectory() const
    {
        // A fresh object restored from the settings, not CPreferences::Instance(), so a value
        // found here was really saved and is not just held in memory.
        CPreferences q;
        q.Restore("Tamrel", "Orvik");
        return q.GetString("IO.RecentDirectory", QString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // Must come before the first use of QSettings: init() clears the user scope, and without
        // this it would clear the real settings of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        CModuleInterface::GetModuleList() << new CTestModule(0, "Kovra", true, false);
    }

    void init()
    {
        // Both the stored settings and the copy in memory are reset; otherwise a recent directory
        // left by one test would show up in the next.
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences::Instance() = CPreferences();
        m_pWindow = std::make_unique<CChooserWindow>();
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(new CChooserSimulation, 1);
    }

    void cleanup()
    {
        // The window goes before view 1, the view that the tests add their simulations to.
        m_pWindow.reset();
        CSimulationManager::Instance()->RemoveViewer(1);
    }

    void listsTheFilesBelowTheFolder()
    {
        QTemporaryDir qDir;
        const QString sRoot = qDir.path();
        for (const char* sz : {"2026-01-02~a.disp", "sub/2026-03-01~b.disp", "sub/deep/2025-12-31~c.disp",
                               "notes.txt", "zz/2026-05-05~d.disp"})
            Touch(sRoot + "/" + sz);
        // A link back to the root makes a cycle. A search that followed it would list files twice
        // or not end; the four rows expected below rule that out.
        QVERIFY(QFile::link(sRoot, sRoot + "/sub/loop"));
        Simulation()->SetString("Directory", sRoot, QString());
        CScriptedPrompt qPrompt;

        // Descending by full path; the current file, found by the search,
        // moves to the top in bold, once.
        Simulation()->SetDisplayFileName(sRoot + "/sub/deep/2025-12-31~c.disp");
        QStringList qShown;
        // Runs in place of the user: it captures the rows, selects row 1 (the second, below the
        // bold current file) and accepts.
        qPrompt.m_qDialogRunners << [&](QDialog& q) {
            qShown = Rows(q);
            static_cast<CListDialog&>(q).m_qSelectedRowList = {1};
            return int(QDialog::Accepted);
        };
        Click(m_nSimulation);
        // After the bold row the order follows the paths: "zz/" is above "sub/", and "sub/" above
        // "2026", since z > s > 2. notes.txt is left out.
        QCOMPARE(qShown, QStringList({"2025-12-31~c.disp|" + sRoot + "/sub/deep/2025-12-31~c.disp|b",
                                      "2026-05-05~d.disp|" + sRoot + "/zz/2026-05-05~d.disp",
                                      "2026-03-01~b.disp|" + sRoot + "/sub/2026-03-01~b.disp",
                                      "2026-01-02~a.disp|" + sRoot + "/2026-01-02~a.disp"}));
        QCOMPARE(qPrompt.m_qMessages.value(0), QString("R:CListDialog:Select Display File"));
        QCOMPARE(Simulation()->m_qLoaded, QStringList{"2026-05-05~d.disp@1"});
        QCOMPARE(Simulation()->GetUndoCount(), 1);
        // The single step covers the whole load, so one Undo() brings "Shown" back to empty.
        QVERIFY(Simulation()->Undo());
        QCOMPARE(Simulation()->GetString("Shown", QString()), QString());
        // A choice from the list leaves the recent directory alone, unlike one from the file
        // dialog in fileDialogWithoutFiles().
        QCOMPARE(RecentDirectory(), QString());

        // A current file elsewhere still comes first.
        Simulation()->SetDisplayFileName("/elsewhere/old.disp");
        qPrompt.m_qDialogRunners << [&](QDialog& q) {
            qShown = Rows(q);
            return int(QDialog::Rejected);
        };
        Click(m_nSimulation);
        // The four files found plus the current one, which lies outside the folder and is not on
        // disk.
        QCOMPARE(qShown.size(), 5);
        QCOMPARE(qShown.first(), QString("old.disp|/elsewhere/old.disp|b"));
        // Skip, and a dialog that could not be shown: a redraw and a zoom to
        // fit, nothing loaded.
        QCOMPARE(Simulation()->m_qLoaded.size(), 1);
        QCOMPARE(m_pWindow->m_qZoomed, QVector<qint64>{1});
        // No runner is queued for this click, so the dialog cannot be shown; it has to end like
        // Skip, with a second zoom of view 1.
        Click(m_nSimulation);
        QCOMPARE(m_pWindow->m_qZoomed, (QVector<qint64>{1, 1}));
        QCOMPARE(Simulation()->m_qLoaded.size(), 1);
        QVERIFY(Simulation()->m_nUpdates >= 3);
        // The only step was undone above, and neither of the two later clicks added one.
        QCOMPARE(Simulation()->GetUndoCount(), 0);
    }

    void fileDialogWithoutFiles()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        Touch(qDir.filePath("picked/view.disp"));
        // Set in memory only; the path need not exist, as it is just compared with the start
        // folder the dialog is given.
        CPreferences::Instance().SetString("IO.RecentDirectory", "/recent", QString());

        // No folder: the dialog starts in the recent directory; the choice
        // becomes the recent directory, saved at once.
        qPrompt.m_qFiles = QStringList{qDir.filePath("picked/view.disp")};
        Click(m_nSimulation);
        QCOMPARE(qPrompt.m_qMessages.value(0),
                 QString("O:Select Display File:/recent:Display Files (*.disp);;All Files (*)"));
        QCOMPARE(Simulation()->m_qLoaded, QStringList{"view.disp@1"});
        QCOMPARE(Simulation()->GetUndoCount(), 1);
        // The folder of the chosen file is kept, not the file itself, and it is read back from the
        // stored settings.
        QCOMPARE(RecentDirectory(), qDir.filePath("picked"));

        // A folder without display files: the dialog starts there; cancelled.
        QDir(qDir.path()).mkdir("empty");
        Simulation()->SetString("Directory", qDir.filePath("empty"), QString());
        // Cleared so that the next comparison covers the whole log and shows that exactly one
        // dialog was asked for.
        qPrompt.m_qMessages.clear();
        Click(m_nSimulation);
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"O:Select Display File:" + qDir.filePath("empty") + ":Display Files (*.disp);;All Files (*)"});
        QCOMPARE(Simulation()->m_qLoaded.size(), 1);
    }

    void simulationWithItsOwnLoadShowsNoList()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        // A display file is present, so the ordinary path would have had a list to show; an empty
        // message log then means that the path was not taken.
        Touch(qDir.filePath("a.disp"));
        auto* pPlot3D = new CPlot3DSimulation;
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pPlot3D, 1);
        pPlot3D->SetString("Directory", qDir.path(), QString());
        int nAsked = 0;
        CPlot3DSimulation::SetDataChooser([&](const SPlot3DDataRequest&) {
            ++nAsked;
            return SPlot3DDataChoice();
        });
        Click(nId);
        // The chooser is static and its lambda refers to the local nAsked. It is removed before
        // the checks, because a failing QCOMPARE returns at once and would leave it installed.
        CPlot3DSimulation::SetDataChooser(CPlot3DSimulation::DataChooser());
        QCOMPARE(nAsked, 1);
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestDisplayFileChooser>(argc, argv);
}

#include "tst_displayfilechooser.moc"
