// Every command of the main window on a PLOT3D simulation of the sample
// case (two blocks and their Q file) does its work, asks or says why not:
// the action sweep in each selection state (support/actionsweep.h).
#include "analysis/analyzeitemviewer.h"
#include "mainwindow/mainwindow.h"
#include "render/viewer/oglviewer.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testenv.h"

#include <QAction>
#include <QtTest>

#include <memory>

// Loads the sample case once through the PLOT3D action and then runs two data-driven tests against
// that single window. initTestCase builds the window that m_pSweep owns, and every later row works
// on it, so the rows are not isolated from each other. Both tests hand SweepSilent a lambda that
// sets the selection and fail if it returns any text.
class TestPlot3DSweep : public QObject
{
    Q_OBJECT

    std::unique_ptr<ActionSweep::CSweepWindow> m_pSweep;

private slots:
    void initTestCase()
    {
        m_pSweep = std::make_unique<ActionSweep::CSweepWindow>();
        QVERIFY(m_pSweep->Shown());
        // Has to exist before trigger() below, because the check straight after the trigger
        // expects both paths to be used up.
        CPlot3DDialogAnswers qAnswers(
            {TestEnv::SourcePath("examples/sample.xyz"), TestEnv::SourcePath("examples/sample.q")});
        QAction* pAction = Plot3DWindow::Plot3DAction(m_pSweep->Window());
        QVERIFY(pAction);
        pAction->trigger();
        // A path left over fails the load here, with the prompt's collected messages as the
        // explanation.
        QVERIFY2(qAnswers.m_qRemaining.isEmpty(), qPrintable(m_pSweep->Prompt().m_qMessages.join('\n')));
        QVERIFY(CSimulationManager::Instance()->GetSimulation(m_pSweep->Window().GetActiveSimulationId()));
    }

    void cleanupTestCase() { m_pSweep.reset(); }

    void everyCommandActs_data()
    {
        QTest::addColumn<qint64>("nMask");
        QTest::addColumn<int>("nCount");
        // The qint64 casts are needed: QTest requires each value to match its column's type
        // exactly, and a plain 0 is an int.
        QTest::newRow("nothing selected") << qint64(0) << 0;
        QTest::newRow("a block") << qint64(16) << 1;
        QTest::newRow("a face") << qint64(8) << 1;
        QTest::newRow("two blocks") << qint64(16) << 2;
    }

    void everyCommandActs()
    {
        QFETCH(qint64, nMask);
        QFETCH(int, nCount);
        CMainWindow& qWindow = m_pSweep->Window();
        const QString sSilent =
            m_pSweep->SweepSilent([&]() { ActionSweep::Select(qWindow, nMask, nCount); }, {});
        QVERIFY2(sSilent.isEmpty(), qPrintable(sSilent));
    }

    // The buttons of an analysis view made from a 3-D view's split button:
    // its split menus, expand, swap (a chart and its work table), export
    // and close.
    void analysisViewButtonsAct_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::newRow("custom table") << 0;
        QTest::newRow("chart") << 4;
    }

    void analysisViewButtonsAct()
    {
        QFETCH(int, nKind);
        CMainWindow& qWindow = m_pSweep->Window();
        COglViewer* pView = qWindow.GetActiveViewer();
        QVERIFY(pView);
        // nKind is a position in this list, so 4 takes the fifth action; value() yields null for a
        // shorter list, which the next check catches.
        QAction* pSplit = pView->GetPlotterActions(Qt::Horizontal).value(nKind);
        QVERIFY(pSplit && pSplit->isEnabled());
        const int nBefore = qWindow.GetAnalyzeViewers().size();
        pSplit->trigger();
        QCOMPARE(qWindow.GetAnalyzeViewers().size(), nBefore + 1);
        // The size check above guarantees that last() has an element. A viewer key of 3 gives
        // "Analysis View 3 > ", and the loop below cuts "Analysis View 3 > Close" down to "Close".
        const QString sPlace = QString("Analysis View %1 > ").arg(qWindow.GetAnalyzeViewers().last()->GetViewerKey());
        QStringList qKeys;
        for (const ActionSweep::SCommand& s : ActionSweep::ReachableCommands(qWindow))
            if (s.sKey.startsWith(sPlace))
                qKeys << s.sKey.mid(sPlace.size());
        // Looks for the buttons by name first, since an empty sweep result would not prove that
        // they exist.
        for (const char* sz : {"Split horizontally > Empty", "Split vertically > Empty", "Maximize", "Close",
                               "Export data to file"})
            QVERIFY2(qKeys.contains(sz), qPrintable(qKeys.join(", ")));
        const QString sSilent = m_pSweep->SweepSilent([&]() { ActionSweep::Select(qWindow, 0, 0); }, {}, sPlace);
        QVERIFY2(sSilent.isEmpty(), qPrintable(sSilent));
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestPlot3DSweep>(argc, argv);
}
#include "tst_plot3dsweep.moc"
