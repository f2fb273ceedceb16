// Layout at a 1400-pixel-wide window: the Kovra solver dock's Numerical
// Scheme page shows its combo boxes at the width they ask (the dock widens,
// up to half the window), and the Analyze Window opens at the main window's
// size with every sub-window in view while its property dock is shown.
#include "analysis/analysiswindow.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitempropertydock.h"
#include "mainwindow/mainwindow.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QComboBox>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

#include <memory>

class TestDockFit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

    // The visible docked dock that holds a widget of that name.
    QDockWidget* DockHolding(const char* szName) const
    {
        for (QDockWidget* p : m_pWindow->findChildren<QDockWidget*>())
            if (p->isVisible() && !p->isFloating() && p->findChild<QWidget*>(szName))
                return p;
        return nullptr;
    }

    // The combo boxes of a dock's page that are not shown whole within
    // what the dock shows (its scrolled area's viewport), or narrower than
    // they ask.
    static QStringList CutCombos(const QDockWidget* pDock, const QWidget* pPage)
    {
        QStringList qCut;
        const auto* pArea = pDock->findChild<QScrollArea*>("scrollArea");
        if (!pArea)
            return {"no scroll area"};
        const QRect qShown = pArea->viewport()->rect();
        for (const QComboBox* p : pPage->findChildren<QComboBox*>()) {
            if (!p->isVisible())
                continue;
            const QRect r(p->mapTo(pArea->viewport(), QPoint(0, 0)), p->size());
            if (r.left() < qShown.left() || r.right() > qShown.right() || p->width() < p->sizeHint().width())
                qCut << QString("%1 at %2..%3 of %4").arg(p->objectName()).arg(r.left()).arg(r.right()).arg(qShown.width());
        }
        return qCut;
    }

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, nullptr);
        QVERIFY(m_pWindow);
        m_pWindow->resize(1400, 900);
        QTRY_COMPARE(m_pWindow->width(), 1400);
    }
    void cleanupTestCase()
    {
        m_pWindow.reset();
    }

    void numericalSchemePageFits()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Kovra"));
        QVERIFY(WindowPixels::Command(*m_pWindow, "Simulation > Solver..."));
        QDockWidget* pDock = nullptr;
        QTRY_VERIFY((pDock = DockHolding("m_pNumericalScheme")) != nullptr);
        auto* pToolBox = pDock->findChild<QToolBox*>("m_pToolBox");
        QWidget* pPage = pDock->findChild<QWidget*>("m_pNumericalScheme");
        QVERIFY(pToolBox && pPage);
        pToolBox->setCurrentWidget(pPage);
        QTRY_VERIFY2(CutCombos(pDock, pPage).isEmpty(), qPrintable(CutCombos(pDock, pPage).join(", ")));
        QVERIFY2(pDock->width() <= m_pWindow->width() / 2, qPrintable(QString::number(pDock->width())));
        // The views keep the rest.
        QVERIFY(m_pWindow->centralWidget()->width() >= m_pWindow->width() / 3);
        WindowPixels::DiscardSimulations();
    }

    void analyzeWindowShowsItsSubWindows()
    {
        CScriptedPrompt qPrompt;
        qPrompt.m_bAnswerYes = true;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Kovra"));
        m_pWindow->GetAction("Analyze Window")->trigger();
        CAnalysisWindow* pAnalysis = m_pWindow->GetAnalysisWindow();
        QVERIFY(pAnalysis);
        QTRY_VERIFY(pAnalysis->isVisible());
        QCOMPARE(pAnalysis->size(), m_pWindow->size());
        CAnalyzeItemManager* pItems = CAnalyzeItemManager::Instance();
        for (int nKind = 0; nKind < 4; ++nKind)
            pAnalysis->GetCreateActions().value(nKind)->trigger();
        // Each item opened (as a double click in the data dock does), the
        // last one's properties shown in the dock.
        const QVector<CAnalyzeItem*> qItems = pItems->GetItems();
        for (CAnalyzeItem* pItem : qItems)
            emit pItems->SignalAnalyzeItemActivated(pItem->GetId());
        QVERIFY2(pAnalysis->GetSubWindowCount() >= 2,
                 qPrintable(QString::number(qItems.size()) + qPrompt.m_qMessages.join('\n')));
        QTRY_VERIFY(pAnalysis->GetPropertyDock()->isVisible());
        auto* pArea = pAnalysis->findChild<QMdiArea*>();
        QVERIFY(pArea);
        const auto fHidden = [&] {
            QStringList q;
            for (QMdiSubWindow* p : pArea->subWindowList()) {
                const QRect r = p->geometry() & pArea->viewport()->rect();
                if (2 * r.width() * r.height() < p->width() * p->height())
                    q << p->windowTitle();
            }
            return q;
        };
        QTRY_VERIFY2(fHidden().isEmpty(), qPrintable(fHidden().join(", ")));
        m_pWindow->GetAction("Analyze Window")->trigger();
        WindowPixels::DiscardSimulations();
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestDockFit>(argc, argv);
}

#include "tst_dockfit.moc"
