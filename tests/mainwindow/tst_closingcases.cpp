// Closing the program with a PLOT3D case open, through the real main window
// (a grid and a Q file that gfortran writes at run time): a transform made
// after Save is asked about at Exit and comes back with the next open only
// when it was saved; a display file that cannot be written is reported once,
// naming the file and the reason, and can go to another place; reopening and
// quitting with no change leaves one automatic display file, not one per
// quit. Where the block is drawn is judged in pixels against the grid's
// nodes. Exits 77 without a GL context.
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "support/actionsweep.h"
#include "support/colourboxprogram.h"
#include "support/glstartup.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/windowpixels.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char* const s_szGenerator = ColourBoxProgram();

} // namespace

class TestClosingCases : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    CPlot3DSimulation* Active() const { return Plot3DWindow::Active(*m_pWindow); }

    // A data folder of its own for each case: the display files of one test
    // are not those of another.
    QString DataFolder(const QString& sName) const
    {
        TestEnv::CopyFiles(m_qDir.path(), Path(sName), {"box.xyz", "box.q"});
        return Path(sName);
    }
    static QStringList DisplayFiles(const QString& sFolder)
    {
        return QDir(sFolder).entryList({"*.disp"}, QDir::Files, QDir::Name);
    }

    // The box through the PLOT3D dialog, its block shaded.
    bool OpenBox(const QString& sFolder)
    {
        WindowPixels::SListAnswers qSkip;
        ISelectable* pBlock = Plot3DWindow::Block(
            *m_pWindow, WindowPixels::OpenPlot3D(*m_pWindow, {sFolder + "/box.xyz", sFolder + "/box.q"}));
        if (!pBlock)
            return false;
        WindowPixels::Select(*m_pWindow, {pBlock});
        const bool bShaded = WindowPixels::Command(*m_pWindow, "Display > Shaded");
        WindowPixels::Select(*m_pWindow, {});
        return bShaded;
    }
    bool SaveAs(const QString& sPath) { return WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, sPath); }
    bool Open(const QString& sPath)
    {
        WindowPixels::SListAnswers qSkip;
        m_pWindow->SlotOpenSimulation(sPath);
        return Active() && Active()->GetFileName() == sPath;
    }

    // Edit > Transform > Translate... with the offset typed and Apply, the
    // block selected as a click selects it.
    bool Translate(const QString& sOffset)
    {
        return WindowPixels::Translate(*m_pWindow, Plot3DWindow::Block(*m_pWindow, Active()), sOffset) &&
               !m_pWindow->findChild<QWidget*>("CTranslateDataDock")->isVisible();
    }

    // Whether the view draws anything within two pixels of where a node of
    // the box lands, moved by the offset; the camera sees both places.
    bool DrawnAt(int i, int j, int k, const DVector3D& dOffset)
    {
        const QImage q = WindowPixels::RenderBox(*m_pWindow, DVector3D(-0.5, -0.5, -0.5), DVector3D(5.5, 7.5, 1.5));
        if (q.isNull())
            return false;
        const QPoint p = WindowPixels::Project(*m_pWindow, ColourBoxNode(i, j, k) + dOffset);
        for (int y = p.y() - 2; y <= p.y() + 2; ++y)
            for (int x = p.x() - 2; x <= p.x() + 2; ++x)
                if (q.rect().contains(x, y) && !Plot3DWindow::IsBackground(q.pixel(x, y)))
                    return true;
        return false;
    }

    // The top face's node (3, 4) moved by the translation 0 3 0 lies
    // outside the box where the file has it, and node (3, 2) where the file
    // has it lies outside the moved box.
    bool Moved() { return DrawnAt(3, 4, 3, DVector3D(0, 3, 0)); }
    bool AtHome() { return DrawnAt(3, 2, 3, DVector3D()); }

    // File > Exit; true when the window closed. The questions are answered
    // by what the prompt holds.
    bool Exit()
    {
        QAction* pExit = ActionSweep::Find(*m_pWindow, "File > Exit");
        if (!pExit)
            return false;
        pExit->trigger();
        QCoreApplication::processEvents();
        return !m_pWindow->isVisible();
    }
    // After the window closed: a new run of the program.
    void NewRun() { QVERIFY(WindowPixels::NewRun(m_pWindow)); }

    QStringList Messages(const char* szPattern) const
    {
        return m_pPrompt->m_qMessages.filter(QRegularExpression(szPattern));
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, s_szGenerator);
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
        if (m_pWindow && !m_pWindow->isVisible())
            NewRun();
        WindowPixels::DiscardSimulations();
        m_pPrompt.reset();
    }

    // Translate 0 3 0 after Save, then Exit: "data is not saved" is asked.
    // No keeps the program open; File > Save and Exit again ask nothing
    // more, and the next open shows the block moved. Yes closes, and the
    // next open shows it where the file has it. A case never saved asks
    // only about its display file.
    void transformAfterSave_data()
    {
        QTest::addColumn<bool>("bSaved");
        QTest::addColumn<bool>("bKeep");
        QTest::newRow("saved, then kept by Save") << true << true;
        QTest::newRow("saved, then discarded") << true << false;
        QTest::newRow("never saved") << false << false;
    }
    void transformAfterSave()
    {
        QFETCH(bool, bSaved);
        QFETCH(bool, bKeep);
        const QString sData = DataFolder(QString("transform-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        const QString sCase = sData + "/case.orvik";
        QVERIFY(OpenBox(sData));
        if (bSaved)
            QVERIFY(SaveAs(sCase));
        QVERIFY(Translate("0 3 0"));
        QVERIFY(Moved() && !AtHome());
        const QString sName = Active()->GetPromptName();

        const QString sQuestion = QString("Q:Close Simulation:Simulation %1 data is not saved. Continue?").arg(sName);
        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qAnswers = {bKeep ? false : true};
        m_pPrompt->m_qChoices = {1};
        if (!bSaved) {
            QVERIFY(Exit());
            QCOMPARE(Messages("^Q:"), QStringList());
            QCOMPARE(Messages("^B:").size(), 1);
            return;
        }
        QCOMPARE(Exit(), !bKeep);
        QCOMPARE(Messages("^Q:"), QStringList{sQuestion});
        if (bKeep) {
            // Nothing else was asked before the answer kept the case open.
            QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
            m_pWindow->SlotSaveSimulation();
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qChoices = {1};
            QVERIFY(Exit());
            QCOMPARE(Messages("^Q:"), QStringList());
        }
        NewRun();
        QVERIFY2(Open(sCase), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY2(Moved() == bKeep && AtHome() == !bKeep, bKeep ? "kept" : "discarded");
        // Opened again as it is on disk: closing it asks nothing.
        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qChoices = {1};
        QVERIFY(Exit());
        QCOMPARE(Messages("^Q:"), QStringList());
    }

    // Exit with the data folder one that nobody may write to, not even root
    // (the folder is a link into sysfs once the case is open): one message
    // names the display file and the reason; Cancel keeps the program open,
    // "Save As..." writes the display file where the user chose (".disp"
    // added), "Close" closes without it, with no further word.
    void unwritableFolderAtExit_data()
    {
        QTest::addColumn<bool>("bSaveAs");
        QTest::newRow("Save As") << true;
        QTest::newRow("Close") << false;
    }
    void unwritableFolderAtExit()
    {
        QFETCH(bool, bSaveAs);
        const QString sData = DataFolder(QString("unwritable-%1").arg(bSaveAs ? "saveas" : "close"));
        QVERIFY(OpenBox(sData));
        QVERIFY(AtHome());
        const QString sName = Active()->GetPromptName();
        if (!QFileInfo("/sys/kernel").isDir())
            QSKIP("no sysfs");
        const QString sMoved = sData + "-data";
        QVERIFY(QDir().rename(sData, sMoved));
        QVERIFY(QFile::link("/sys/kernel", sData));
        {
            QFile qProbe(sData + "/probe");
            if (qProbe.open(QIODevice::WriteOnly)) {
                qProbe.remove();
                QFile::remove(sData);
                QSKIP("sysfs takes new files here");
            }
        }
        const QString sChosen = Path("elsewhere/kept");
        QVERIFY(QDir().mkpath(Path("elsewhere")));

        // The display-file question (Close), then the report: Cancel.
        m_pPrompt->m_qChoices = {1, -1};
        QVERIFY(!Exit());
        QStringList qReports = Messages("^B:Display File Not Saved:");
        QCOMPARE(qReports.size(), 1);
        const QRegularExpression qText(
            QString("^B:Display File Not Saved:The display file of %1 could not be written to %2/[^:]+:[^:]+:[^:]+~analyze\\.disp: "
                    "(.+)\\.\nSave it in another place, or close without it\\?:Save As\\.\\.\\.\\|Close$")
                .arg(QRegularExpression::escape(sName), QRegularExpression::escape(sData)));
        const QRegularExpressionMatch qMatch = qText.match(qReports.first());
        QVERIFY2(qMatch.hasMatch(), qPrintable(qReports.first()));
        QVERIFY2(qMatch.captured(1) == "Permission denied" || qMatch.captured(1) == "Read-only file system",
                 qPrintable(qMatch.captured(1)));

        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qChoices = {1, bSaveAs ? 0 : 1};
        if (bSaveAs)
            m_pPrompt->m_qFiles << sChosen;
        QVERIFY(Exit());
        QCOMPARE(Messages("^B:Display File Not Saved:").size(), 1);
        QCOMPARE(Messages("^[WC]:"), QStringList());
        QCOMPARE(QFileInfo::exists(sChosen + ".disp"), bSaveAs);
        if (bSaveAs) {
            QFile qFile(sChosen + ".disp");
            QVERIFY(qFile.open(QIODevice::ReadOnly));
            const QJsonObject o = QJsonDocument::fromJson(qFile.readAll()).object();
            QCOMPARE(o.value("userCustomSettings").toObject().value("dataFiles.gridFile").toString(),
                     sData + "/box.xyz");
            QVERIFY(o.contains("viewportDisp") && o.contains("viewer"));
            QFile::remove(sChosen + ".disp");
        }
        QVERIFY(QFile::remove(sData));
        QCOMPARE(DisplayFiles(sMoved), QStringList());
    }

    // A saved case opened and the program quit with no change, twice, after
    // the quit that wrote its display file: still one automatic display file
    // (accepting it at the open, or skipping it, alike).
    void reopenedWithoutChange()
    {
        const QString sData = DataFolder("unchanged");
        const QString sCase = sData + "/case.orvik";
        QVERIFY(OpenBox(sData));
        QVERIFY(SaveAs(sCase));
        m_pPrompt->m_qChoices = {1};
        QVERIFY(Exit());
        const QStringList qWritten = DisplayFiles(sData);
        QCOMPARE(qWritten.size(), 1);
        for (const bool bAccept : {true, false}) {
            NewRun();
            {
                WindowPixels::SListAnswers qAnswers({bAccept ? 0 : -1});
                m_pWindow->SlotOpenSimulation(sCase);
            }
            QVERIFY2(Active(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qChoices = {1};
            QVERIFY(Exit());
            QCOMPARE(Messages("^Q:"), QStringList());
            QCOMPARE(DisplayFiles(sData), qWritten);
        }
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestClosingCases>(argc, argv, true);
}

#include "tst_closingcases.moc"
