// The display file of a Tirsa simulation made by a CGNS import, whose
// "Directory" names the grid file itself: closing it through the window
// writes the automatic display file beside the grid, the closing question's
// "Save As..." proposes a display-file name there, and the grid file's bytes
// stay as they were whatever the user answers.
#include "mainwindow/mainwindow.h"
#include "render/selectable/selectable.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/unsresultworld.h"
#include "support/windowpixels.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The scripted prompt, and a user who keeps the name a save dialog proposes.
class CProposedNamePrompt : public CScriptedPrompt
{
public:
    QString GetSaveFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override
    {
        CScriptedPrompt::GetSaveFileName(sCaption, sDirectory, sFilter);
        m_qProposed << sDirectory;
        return m_bKeepProposed ? sDirectory : QString();
    }
    bool m_bKeepProposed = false;
    QStringList m_qProposed;
};

} // namespace

class TestCgnsImportDisplay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    // A new Tirsa simulation, the grid imported into it with File > Import >
    // CGNS...; null when either command failed.
    ISimulation* ImportCgns(CScriptedPrompt& qPrompt, const QString& sGrid)
    {
        if (!WindowPixels::Command(*m_pWindow, "File > New Simulation... > Tirsa"))
            return nullptr;
        const qint64 nId = m_pWindow->GetActiveSimulationId();
        qPrompt.m_qFiles << sGrid;
        if (!WindowPixels::Command(*m_pWindow, "File > Import > CGNS..."))
            return nullptr;
        return CSimulationManager::Instance()->GetSimulation(nId);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid() && m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
        m_pWindow = WindowPixels::NewWindow();
        QVERIFY(m_pWindow);
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        TestEnv::FlushDeferredDeletion();
    }

    void closingQuestionAnswers_data()
    {
        QTest::addColumn<int>("nChoice");
        QTest::addColumn<bool>("bKeepProposed");
        QTest::newRow("Close") << 1 << false;
        QTest::newRow("Save As, proposed name kept") << 0 << true;
        QTest::newRow("Save As, dialog cancelled") << 0 << false;
    }
    void closingQuestionAnswers()
    {
        QFETCH(int, nChoice);
        QFETCH(bool, bKeepProposed);
        CProposedNamePrompt qPrompt;
        qPrompt.m_bKeepProposed = bKeepProposed;
        const QString sFolder = m_qDir.filePath(QTest::currentDataTag());
        const QString sGrid = sFolder + "/grid.cgns";
        QVERIFY(QDir().mkpath(sFolder));
        QVERIFY(UnsResultWorld::WriteCgns(sGrid, {UnsResultWorld::Zone("wing", {"wall_body", "far"})}));
        const QByteArray qGridSum = FileSha256(sGrid);

        ISimulation* pSimulation = ImportCgns(qPrompt, sGrid);
        QVERIFY(pSimulation);
        const qint64 nId = pSimulation->GetId();
        QCOMPARE(pSimulation->GetString("Directory", QString()), sGrid);
        const QVector<CUnsBlock*> qBlocks = UnsResultWorld::Blocks(pSimulation);
        QCOMPARE(qBlocks.size(), 1);
        WindowPixels::Select(*m_pWindow, {qBlocks[0]->GetMainSelectable(m_pWindow->GetActiveViewerId())});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Hide"));
        WindowPixels::Select(*m_pWindow, {});

        // The tab's close button; an unsaved case asks first (Yes).
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices << nChoice;
        emit pTabs->tabCloseRequested(pTabs->currentIndex());
        const bool bClosed = !(nChoice == 0 && !bKeepProposed);
        QCOMPARE(CSimulationManager::Instance()->GetSimulation(nId) == nullptr, bClosed);

        if (nChoice == 0) {
            QCOMPARE(qPrompt.m_qProposed.size(), 1);
            const QString sProposed = qPrompt.m_qProposed.first();
            QCOMPARE(QFileInfo(sProposed).absolutePath(), sFolder);
            QVERIFY2(sProposed.endsWith(".disp") && sProposed != sGrid, qPrintable(sProposed));
        }
        QCOMPARE(FileSha256(sGrid), qGridSum);
        QCOMPARE(QFileInfo(sGrid).isFile(), true);
        const QStringList qDisplayFiles = QDir(sFolder).entryList({"*.disp"}, QDir::Files);
        if (bClosed) {
            QCOMPARE(qDisplayFiles.filter("~analyze.disp").size(), 1);
            QCOMPARE(qDisplayFiles.size(), bKeepProposed ? 2 : 1);
        } else {
            QCOMPARE(qDisplayFiles, QStringList());
            CSimulationManager::Instance()->DiscardSimulation(nId);
        }
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
    }

    // The closing "Save As..." given the grid's own name, then a link to
    // it elsewhere: each refused with a message naming it and asked again
    // (the grid's bytes stay); a name without a suffix gets ".disp" and
    // holds the display file the close wrote.
    void ownFileNameRefused()
    {
        CScriptedPrompt qPrompt;
        const QString sFolder = m_qDir.filePath("own-name");
        const QString sGrid = sFolder + "/tet.cgns";
        const QString sLink = m_qDir.filePath("own-name-link.cgns");
        QVERIFY(QDir().mkpath(sFolder));
        QVERIFY(UnsResultWorld::WriteCgns(sGrid, {UnsResultWorld::Zone("wing", {"wall_body", "far"})}));
        QVERIFY(QFile::link(sGrid, sLink));
        const QByteArray qGridSum = FileSha256(sGrid);
        ISimulation* pSimulation = ImportCgns(qPrompt, sGrid);
        QVERIFY(pSimulation);
        const qint64 nId = pSimulation->GetId();
        const QString sName = pSimulation->GetPromptName();

        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices << 0;
        qPrompt.m_qFiles = QStringList{sGrid, sLink, sFolder + "/chosen"};
        emit pTabs->tabCloseRequested(pTabs->currentIndex());
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nId));
        QStringList qExpected;
        for (const QString& sTyped : {sGrid, sLink})
            qExpected << QString("W:Save Display File:%1 is a file of %2: a display file cannot be saved over it. "
                                 "Choose another name.")
                             .arg(sTyped, sName);
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:")), qExpected);
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^S:Save Display File:")).size(), 3);
        QCOMPARE(FileSha256(sGrid), qGridSum);
        const QStringList qWritten = QDir(sFolder).entryList({"*~analyze.disp"}, QDir::Files);
        QCOMPARE(qWritten.size(), 1);
        QCOMPARE(FileSha256(sFolder + "/chosen.disp"), FileSha256(sFolder + "/" + qWritten.first()));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestCgnsImportDisplay>(argc, argv);
}

#include "tst_cgnsimportdisplay.moc"
