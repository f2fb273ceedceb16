// Kovra File > Import > Global.log in the main window with a long log whose
// zones name the blocks of a grid file: an empty view is fitted to the many
// zones imported with the event loop's rounds between the fit's builds, to
// the camera a fit of the built geometry gives and that the files' corners
// ask for (zones moved by the log's transformations among them, and a grab
// at once finishing the fit first); the progress bar follows the zones
// shown in the view while the window goes on painting, Cancel in the
// progress box at half leaves the simulation as it was (an earlier import
// and its undo step included, no grid of the cancelled zones kept) and the
// window answers at once; undo then takes the earlier import back. A case of
// many zones closes from its tab with its questions, the window answering
// while its selectables go in slices, until nothing of it is left. Beside a
// first case of the module, a second one's cancelled import, its next import
// and its close leave the first as it was. A case of many zones saved, closed
// and opened again comes back as it was, picture and all. An import into a
// case of zones leaves their selectables alone, and one cancelled while the
// case is kept reads nothing. Grid files that are missing, cut short or name
// a block past what a grid file holds are each named in the import's
// question with why, and the zones of the files read draw. Zones far from
// the origin draw and pick as the same zones at the origin (not yet for
// cells of a thousandth: the views work in single precision).
#include "core/item.h"
#include "core/threadpool.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/bcdatadock.h"
#include "modules/kovra/zones/zone.h"
#include "modules/kovra/zones/zonedatadock.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/drawbatches.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/loadprogress.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/simulationgrid.h"
#include "mainwindow/itempanel.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawinghelpers.h"
#include "render/selectable/selectable.h"
#include "simulation/viewstaterecord.h"
#include "support/currentdirguard.h"
#include "support/paintcounter.h"
#include "support/gridfixture.h"
#include "support/glstartup.h"
#include "support/progressbox.h"
#include "support/scriptedgridissues.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeWidgetItemIterator>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// Calls its function with the progress box for each event the box gets
// while it is shown, until stopped.
class CBoxWatch : public QObject
{
public:
    explicit CBoxWatch(std::function<void(QProgressDialog*)> fn) : m_fn(std::move(fn))
    {
        qApp->installEventFilter(this);
    }
    ~CBoxWatch() override { Stop(); }
    void Stop() { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        auto* pBox = qobject_cast<QProgressDialog*>(pObject);
        if (pBox && (pBox->isVisible() || pEvent->type() == QEvent::Hide))
            m_fn(pBox);
        return false;
    }

private:
    std::function<void(QProgressDialog*)> m_fn;
};

// How long a test waits for the window to settle (the fit, the rounds
// between frames, a close's slices): a bound on a hang, not on speed. The
// instrumented build on two busy cores takes more than 20 s for some.
constexpr int SettleMs = 120000;
// Whether the build runs under the address sanitizer, many times slower:
// some tests take fewer zones there.
#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
constexpr bool UnderSanitizer = true;
#else
constexpr bool UnderSanitizer = false;
#endif

// A last execution of nZones zones of 3 x 4 x 5 nodes with six conditions
// each, as the solver writes it; zone z names block z + 1 of sGridFile when
// one is given.
QByteArray ZonesLog(int nZones, const QByteArray& sPrefix, const QByteArray& sGridFile = QByteArray())
{
    QByteArray q = "##### Execution #####\n# Execution H-hour: last\n"
                   "###### boundary conditions and grid topology ######\n";
    for (int z = 0; z < nZones; ++z)
        q += "# zone " + sPrefix + QByteArray::number(z) + "\n# zone size: 3 x 4 x 5\n" +
             (sGridFile.isEmpty() ? QByteArray() : "# grid file: " + sGridFile + ":" + QByteArray::number(z + 1) + "\n") +
             "# Imin; j=1,4; k=1,5; noslip\n# Imax; j=1,4; k=1,5; riemann\n"
             "# Jmin; i=1,3; k=1,5; symmetry\n# Jmax; i=1,3; k=1,5; extrap\n"
             "# Kmin; i=1,3; j=1,4; impermeable\n# Kmax; i=1,3; j=1,4; outlet\n";
    return q + "#############\n";
}

} // namespace

class TestGlobalLogWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    QTemporaryDir m_qDir;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    qint64 View() const { return m_pWindow->GetActiveViewerId(); }
    CKovraModule* Module() const
    {
        return dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
    }
    bool Write(const QString& sName, const QByteArray& qBytes) const
    {
        QFile qFile(Path(sName));
        return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
    }
    // A grid file of nBlocks blocks of 3 x 4 x 5 nodes and a log of as many
    // zones naming them.
    bool WriteZonesWithGrids(const QString& sLog, const QString& sGrid, int nBlocks) const
    {
        return GridFixture::WritePlot3D(Path(sGrid), QVector<IVector3D>(nBlocks, IVector3D(3, 4, 5))) &&
               Write(sLog, ZonesLog(nBlocks, "block", Path(sGrid).toUtf8()));
    }
    static int ItemGridRecords(qint64 nSimulation)
    {
        const CSimulationGrid* pRecord = CGridManager::Instance()->simulationRecord(nSimulation);
        return pRecord ? pRecord->itemIds().size() : 0;
    }
    // The simulations (by the first ids) whose grid records hold items.
    static int RecordsHoldingItems()
    {
        int n = 0;
        for (qint64 nSimulation = 1; nSimulation <= 64; ++nSimulation)
            n += ItemGridRecords(nSimulation) > 0;
        return n;
    }
    // The build time of the views' frames, read through its setter.
    static int FrameBuildSlice()
    {
        const int n = COpenGLDrawer::SetFrameBuildSlice(1);
        COpenGLDrawer::SetFrameBuildSlice(n);
        return n;
    }
    // Shows the panel's hierarchy, as a user does to read it (the panel
    // makes its rows when it is first shown), and returns the tree shown
    // before, for ShowTreeAgain.
    static int ShowHierarchy(CItemPanel* pPanel)
    {
        const int nMode = pPanel->GetViewMode();
        if (nMode != 1)
            pPanel->SetViewMode(1);
        return nMode;
    }
    static void ShowTreeAgain(CItemPanel* pPanel, int nMode)
    {
        if (nMode != 1)
            pPanel->SetViewMode(nMode);
    }
    // The item panel's rows under the category headers, and those of the
    // hierarchy's whole tree (shown to be read).
    static int CategoryRows(const CItemPanel* pPanel)
    {
        int n = 0;
        const auto* pCategories = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
        for (int i = 0; pCategories && i < pCategories->topLevelItemCount(); ++i)
            n += pCategories->topLevelItem(i)->childCount();
        return n;
    }
    static QPair<int, int> PanelRows(CItemPanel* pPanel)
    {
        const int nMode = ShowHierarchy(pPanel);
        const int n = CategoryRows(pPanel);
        std::function<int(const QTreeWidgetItem*)> fnBelow = [&fnBelow](const QTreeWidgetItem* pRow) {
            int m = pRow->childCount();
            for (int i = 0; i < pRow->childCount(); ++i)
                m += fnBelow(pRow->child(i));
            return m;
        };
        const auto* pHierarchy = pPanel->findChild<QTreeWidget*>("m_pHierarchyTreeList");
        const QPair<int, int> qRows(n, pHierarchy ? fnBelow(pHierarchy->invisibleRootItem()) : -1);
        ShowTreeAgain(pPanel, nMode);
        return qRows;
    }
    static CItemPanel* PanelOf(qint64 nSimulation)
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        const QVector<qint64> qViews = pManager->GetViewerIdsOfSimulation(nSimulation);
        return qViews.isEmpty() ? nullptr : pManager->GetItemPanel(qViews.first(), nSimulation);
    }
    // Every row of both trees of a case's panel: its texts and whether hidden.
    static QStringList PanelTexts(qint64 nSimulation)
    {
        CItemPanel* pPanel = PanelOf(nSimulation);
        const int nMode = pPanel ? ShowHierarchy(pPanel) : 1;
        QStringList q;
        std::function<void(const QTreeWidgetItem*)> fnRow = [&](const QTreeWidgetItem* pRow) {
            q << pRow->text(0) + "|" + pRow->text(1) + "|" + QString::number(pRow->isHidden());
            for (int i = 0; i < pRow->childCount(); ++i)
                fnRow(pRow->child(i));
        };
        for (const char* szTree : {"m_pCategoryTreeList", "m_pHierarchyTreeList"}) {
            const auto* pTree = pPanel ? pPanel->findChild<QTreeWidget*>(szTree) : nullptr;
            for (int i = 0; pTree && i < pTree->topLevelItemCount(); ++i)
                fnRow(pTree->topLevelItem(i));
        }
        if (pPanel)
            ShowTreeAgain(pPanel, nMode);
        return q;
    }
    // The rows selected in the panel's category and hierarchy trees, each
    // tree shown to be read (the panel brings a tree's selection up to date
    // when it is shown); the category tree is shown afterwards.
    static QPair<int, int> SelectedPanelRows(CItemPanel* pPanel)
    {
        const auto* pCategories = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
        const auto* pHierarchy = pPanel->findChild<QTreeWidget*>("m_pHierarchyTreeList");
        const int nMode = ShowHierarchy(pPanel);
        const int nHierarchy = pHierarchy ? pHierarchy->selectionModel()->selectedRows().size() : -1;
        ShowTreeAgain(pPanel, nMode == 1 ? 0 : nMode);
        return QPair<int, int>(pCategories ? pCategories->selectionModel()->selectedRows().size() : -1, nHierarchy);
    }
    // The simulation tab's index, -1 when it has none.
    int SimulationTab(qint64 nSimulation) const
    {
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        for (int n = 0; pTabs && n < pTabs->count(); ++n)
            if (auto* pPanel = qobject_cast<CItemPanel*>(pTabs->widget(n)))
                if (pPanel->GetSimulationId() == nSimulation)
                    return n;
        return -1;
    }
    // Closes the simulation from its tab's close button, the questions
    // answered Yes and then Close; false when it has no tab.
    bool CloseFromTab(CScriptedPrompt& qPrompt, qint64 nSimulation) const
    {
        auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
        const int nTab = SimulationTab(nSimulation);
        if (!pTabs || nTab < 0)
            return false;
        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices = {1};
        emit pTabs->tabCloseRequested(nTab);
        return true;
    }
    // Asks the view for a frame and waits until one draws the whole view
    // (its frames build the lists a slice at a time, with the loop's rounds
    // between); false when none does within the bound.
    static bool SettleView(COpenGLDrawer* pDrawer)
    {
        int nWhole = 0;
        const QMetaObject::Connection q =
            QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&] { nWhole += !pDrawer->HasBuildsLeft(); });
        pDrawer->Redraw(false);
        const bool bSettled = QTest::qWaitFor([&] { return nWhole > 0; }, SettleMs);
        QObject::disconnect(q);
        return bSettled;
    }
    // A new case of the module with the log imported into it from the menu.
    qint64 NewCaseImporting(CScriptedPrompt& qPrompt, const QString& sLog) const
    {
        const qint64 nSimulation = NewKovraSimulation();
        qPrompt.m_qFiles << Path(sLog);
        Module()->GetAction("Global.log...")->trigger();
        return nSimulation;
    }
    qint64 NewKovraSimulation() const
    {
        for (QAction* pAction : m_pWindow->GetNewButton()->actions())
            if (pAction->text() == "Kovra")
                pAction->trigger();
        return m_pWindow->GetActiveSimulationId();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QVERIFY(Module() && Module()->GetAction("Global.log..."));
    }

    // Into an empty view, the import fits the view to the zones it draws,
    // as the other imports do; its progress box does not open over its
    // "grid was not found" question, however long the question stays.
    void importIntoAnEmptyViewFitsAndAsksAboveItsBox()
    {
        const int nLost = 1;
        const QString sBox = "box hidden";
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        // One zone far from the origin over an existing grid, then zones
        // whose grid file is missing.
        const auto fnFar = [](int, qint64 i, qint64 j, qint64 k) {
            return DVector3D(1000.0 + 10.0 * double(i), 500.0 + 5.0 * double(j), 2.0 * double(k));
        };
        QVERIFY(GridFixture::WritePlot3D(Path("far.x"), {IVector3D(3, 4, 3)}, fnFar));
        QByteArray qLog = "##### Execution #####\n# Execution H-hour: last\n"
                          "###### boundary conditions and grid topology ######\n"
                          "# zone far\n# zone size: 3 x 4 x 3\n# grid file: " +
                          Path("far.x").toUtf8() + ":1\n# Imin; j=1,4; k=1,3; noslip\n";
        for (int n = 0; n < nLost; ++n)
            qLog += "# zone lost" + QByteArray::number(n) + "\n# zone size: 3 x 4 x 2\n# grid file: " +
                    Path("missing.x").toUtf8() + ":1\n";
        QVERIFY(Write("far.log", qLog + "#############\n"));
        const qint64 nSimulation = NewKovraSimulation();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        WindowPixels::Render(*m_pWindow);

        // The question is answered after longer than the box waits to show.
        QStringList qAsked;
        qPrompt.m_qDialogRunners << [&qAsked](QDialog& qDialog) {
            QTest::qWait(700);
            QProgressDialog* pBox = OpenProgressBox();
            qAsked << qDialog.windowTitle()
                   << (!pBox ? "no box"
                             : !pBox->isVisible() ? "box hidden"
                                                  : pBox->isAncestorOf(&qDialog) ? "above the box" : "under the box");
            return int(QDialog::Accepted);
        };
        qPrompt.m_qFiles << Path("far.log");
        Module()->GetAction("Global.log...")->trigger();
        QCOMPARE(qAsked, (QStringList{"Grid Not Found", sBox}));
        QCOMPARE(pSimulation->GetItems(0).size(), 1 + nLost);
        // The views' frames build as before the import.
        QCOMPARE(FrameBuildSlice(), COpenGLDrawer::FrameBuildMilliseconds);

        // The far zone's corners lie inside the view, spread over it (its
        // faces are drawn as outlines, whose inner points count for nothing).
        WindowPixels::Render(*m_pWindow);
        const QSize qSize = WindowPixels::ActiveDrawer(*m_pWindow)->size();
        QRect qCorners;
        for (qint64 i : {1, 3})
            for (qint64 j : {1, 4})
                for (qint64 k : {1, 3}) {
                    const QPoint q = WindowPixels::Project(*m_pWindow, fnFar(0, i, j, k));
                    qCorners |= QRect(q, QSize(1, 1));
                }
        QVERIFY2(QRect(QPoint(0, 0), qSize).contains(qCorners) &&
                     (qCorners.width() > qSize.width() / 4 || qCorners.height() > qSize.height() / 4),
                 qPrintable(QString("corners %1,%2 %3x%4 in %5x%6")
                                .arg(qCorners.x())
                                .arg(qCorners.y())
                                .arg(qCorners.width())
                                .arg(qCorners.height())
                                .arg(qSize.width())
                                .arg(qSize.height())));
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Once the import's box has gone and the view has drawn its whole
    // frame, the screen shows the window where the box was: the expose of
    // that part, dropped when a composition of the whole window came after
    // the box went, leaves nothing of the box on the screen. Judged by the
    // screen's pixels (the X server's) against those a later composition of
    // the whole window puts there.
    void screenShowsTheWindowWhereTheBoxWas()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        // Enough zones that the box, shown once the import has run half a
        // second, is seen on a fast machine too (12,000 zones took about
        // that long there); under the sanitizer, many times slower, those
        // are plenty.
        constexpr int nZones = UnderSanitizer ? 12000 : 40000;
        QVERIFY(WriteZonesWithGrids("boxed.log", "boxed.x", nZones));
        const qint64 nSimulation = NewKovraSimulation();
        auto qDiscard = qScopeGuard([nSimulation] {
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        // Where the box stood over the window, taken from each event the
        // box gets while shown (its paints as the bar moves, its hiding):
        // a box shown in the import's last rounds only, on a loaded
        // machine, gets no timer's tick before it goes.
        QRect qBox;
        QString sSeen = "never shown";
        CBoxWatch qWatch([&](QProgressDialog* pBox) {
            const QRect q = pBox->frameGeometry();
            qBox = QRect(m_pWindow->mapFromGlobal(q.topLeft()), q.size()) & m_pWindow->rect();
            sSeen = QString("box %1,%2 %3x%4 window %5,%6 %7x%8 parent %9")
                        .arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height())
                        .arg(m_pWindow->geometry().x()).arg(m_pWindow->geometry().y())
                        .arg(m_pWindow->width()).arg(m_pWindow->height())
                        .arg(pBox->parentWidget() ? pBox->parentWidget()->metaObject()->className() : "none");
        });
        int nWhole = 0;
        const QMetaObject::Connection qFrames = connect(pDrawer, &QOpenGLWidget::frameSwapped, this,
                                                        [&] { nWhole += !pDrawer->HasBuildsLeft(); });
        const auto qUnwatch = qScopeGuard([qFrames] { disconnect(qFrames); });
        qPrompt.m_qFiles << Path("boxed.log");
        Module()->GetAction("Global.log...")->trigger();
        qWatch.Stop();
        QVERIFY2(!qBox.isEmpty(), qPrintable("the box was never seen over the window: " + sSeen));
        QVERIFY(QTest::qWaitFor([&] { return nWhole > 0; }, SettleMs));
        // (The expose of the box's part comes within a few milliseconds.)
        QTest::qWait(300);
        QScreen* pScreen = m_pWindow->screen();
        const QImage qShown = pScreen->grabWindow(m_pWindow->winId()).toImage().copy(qBox);
        const int nBefore = nWhole;
        pDrawer->update();
        QVERIFY(QTest::qWaitFor([&] { return nWhole > nBefore; }, SettleMs));
        const QImage qComposed = pScreen->grabWindow(m_pWindow->winId()).toImage().copy(qBox);
        QVERIFY(!qShown.isNull());
        QCOMPARE(qShown.convertToFormat(QImage::Format_RGB32), qComposed.convertToFormat(QImage::Format_RGB32));
    }

    // A case too large to be put back should the import be cancelled (its
    // snapshot past what a byte array holds, stood for by a lower limit)
    // takes nothing and says why, rather than keep what a Cancel read.
    void importIntoACaseTooLargeToPutBackIsRefused()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(GridFixture::WritePlot3D(Path("refused.x"), {IVector3D(3, 4, 3)},
                                         [](int, qint64 i, qint64 j, qint64 k) {
                                             return DVector3D(double(i), double(j), double(k));
                                         }));
        QVERIFY(Write("refused.log", "##### Execution #####\n# Execution H-hour: last\n"
                                     "###### boundary conditions and grid topology ######\n"
                                     "# zone refused\n# zone size: 3 x 4 x 3\n# grid file: " +
                                         Path("refused.x").toUtf8() + ":1\n#############\n"));
        const qint64 nSimulation = NewKovraSimulation();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        SViewStateRecord::SetMaxBytes(pSimulation->SaveState().size() - 1);
        qPrompt.m_qFiles << Path("refused.log");
        Module()->GetAction("Global.log...")->trigger();
        SViewStateRecord::SetMaxBytes(0);
        QCOMPARE(pSimulation->GetItems(0).size(), 0);
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        QVERIFY2(qPrompt.m_qMessages.size() == 2 && qPrompt.m_qMessages[1].startsWith("C:Import Global Log:Nothing was imported"),
                 qPrintable(qPrompt.m_qMessages.join(" | ")));

        // Under the limit the same log imports.
        qPrompt.m_qFiles << Path("refused.log");
        Module()->GetAction("Global.log...")->trigger();
        QCOMPARE(pSimulation->GetItems(0).size(), 1);
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Zones in rows of eight, each moved by the log's offset for it when
    // bOffsets: the view is fitted in rounds of the loop to the camera a
    // fit of the built geometry gives, the zones' corners (read from the
    // files the test wrote) spanning the view within its margin.
    // An import that ends within its first second shows its zones in the
    // frame after its end: its rounds paint none of them (a frame of part
    // of the zones came just before the frame of all of them). The frames
    // of a longer one's rounds may come after that second.
    void shortImportShowsItsZonesAtItsEnd()
    {
        const int nZones = 8000;
        CScriptedPrompt qPrompt;
        QVERIFY(WriteZonesWithGrids("short.log", "short.x", nZones));
        const qint64 nSimulation = NewKovraSimulation();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        WindowPixels::Render(*m_pWindow);
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        // Each paint of the view while the import runs: when, and how many
        // of its zones the view then held.
        QElapsedTimer qSince;
        bool bImporting = false;
        QVector<QPair<qint64, int>> qPaints;
        CPaintCounter qViewPaints(pDrawer);
        qViewPaints.m_fPainted = [&] {
            if (bImporting)
                qPaints << qMakePair(qSince.elapsed(),
                                     CSelectableManager::Instance()->GetSelectables(View(), nSimulation).size());
        };
        qPrompt.m_qFiles << Path("short.log");
        bImporting = true;
        qSince.start();
        Module()->GetAction("Global.log...")->trigger();
        bImporting = false;
        const qint64 nTook = qSince.elapsed();
        QCOMPARE(pSimulation->GetItems(0).size(), nZones);
        QStringList qEarly;
        for (const auto& q : qAsConst(qPaints))
            if (q.first < 1000 && q.second > 0)
                qEarly << QString("%1 ms: %2 selectables").arg(q.first).arg(q.second);
        QVERIFY2(qEarly.isEmpty(), qPrintable(QString("import of %1 ms; ").arg(nTook) + qEarly.join(", ")));
        // And the frame after it shows them all.
        QVERIFY(QTest::qWaitFor([&] { return !pDrawer->HasBuildsLeft() && !pDrawer->IsFitPending(); }, SettleMs));
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void fitOfManyZonesInRounds_data()
    {
        // The turns of the loop before a grab of the view (-1: none, the fit
        // left to its rounds).
        QTest::addColumn<bool>("bOffsets");
        QTest::addColumn<int>("nTurnsBeforeGrab");
        // The size of the zones' cells (and of the log's offsets).
        QTest::addColumn<double>("dScale");
        QTest::newRow("one grid") << false << -1 << 1.0;
        QTest::newRow("zones moved by the log") << true << -1 << 1.0;
        QTest::newRow("cells of a thousandth, moved") << true << -1 << 1e-3;
        QTest::newRow("grab before the rounds") << true << 0 << 1.0;
        QTest::newRow("grab after a round") << false << 1 << 1.0;
    }

    void fitOfManyZonesInRounds()
    {
        QFETCH(bool, bOffsets);
        QFETCH(int, nTurnsBeforeGrab);
        QFETCH(double, dScale);
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        // Enough zones that the view's drawables build in rounds.
        const int nZones = 40;
        const auto fnPoint = [dScale](int b, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i) + 4.0 * double(b % 8), 0.5 * double(j) + 3.0 * double(b / 8), 0.25 * double(k)) *
                   dScale;
        };
        // The log's offset of zone z (blocks 5 and 17 moved).
        const auto fnOffset = [bOffsets, dScale](int z) {
            if (!bOffsets || (z != 5 && z != 17))
                return DVector3D(0, 0, 0);
            return (z == 5 ? DVector3D(60.0, -7.5, 3.0) : DVector3D(-12.0, 40.0, -2.0)) * dScale;
        };
        const QString sGrid = Path("fit.x");
        QVERIFY(GridFixture::WritePlot3D(sGrid, QVector<IVector3D>(nZones, IVector3D(3, 4, 5)), fnPoint));
        QByteArray qLog = ZonesLog(nZones, "block", sGrid.toUtf8());
        for (int z = 0; z < nZones; ++z) {
            const DVector3D d = fnOffset(z);
            if (d.x != 0 || d.y != 0 || d.z != 0)
                qLog += "# Transformations for zone: block" + QByteArray::number(z) + " \n# offset (" +
                        QByteArray::number(d.x) + ", " + QByteArray::number(d.y) + ", " + QByteArray::number(d.z) +
                        ")\n#############\n";
        }
        QVERIFY(Write("fit.log", qLog));
        const qint64 nSimulation = NewKovraSimulation();
        // A failed check leaves no case behind for the next tests.
        const auto qDiscard = qScopeGuard([nSimulation] {
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        QVERIFY(CKovraModule::FindKovraSimulation(nSimulation));
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        WindowPixels::Render(*m_pWindow);

        // The loop turns while the fit is built. The timer runs from before
        // the import, so it is due before the fit's first round (asked for
        // at the import's end) whatever the time the import and the checks
        // after it take: it fires with the fit pending unless the fit held
        // the loop, however few rounds the fit takes.
        int nTurns = 0;
        QTimer qTurns;
        qTurns.setInterval(0);
        connect(&qTurns, &QTimer::timeout, this, [&] { nTurns += pDrawer->IsFitPending(); });
        if (nTurnsBeforeGrab < 0)
            qTurns.start();
        qPrompt.m_qFiles << Path("fit.log");
        Module()->GetAction("Global.log...")->trigger();
        QCOMPARE(CKovraModule::FindKovraSimulation(nSimulation)->GetItems(0).size(), nZones);
        QVERIFY(pDrawer->IsFitPending());
        QVERIFY(pDrawer->HasBuildsLeft());
        if (nTurnsBeforeGrab >= 0) {
            for (int n = 0; n < nTurnsBeforeGrab; ++n)
                QCoreApplication::processEvents();
            pDrawer->grabFramebuffer();
            QVERIFY(!pDrawer->IsFitPending());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->IsFitPending(), SettleMs);
            qTurns.stop();
            QVERIFY(nTurns > 0);
        }
        const SCameraState sRounds = pDrawer->GetCameraOperator();
        const QImage qRounds = pDrawer->grabFramebuffer();

        // A fit of the geometry now built gives the same camera and picture.
        pDrawer->FitScene(false);
        const SCameraState sBuilt = pDrawer->GetCameraOperator();
        QCOMPARE(sRounds.m_qViewMatrix, sBuilt.m_qViewMatrix);
        QCOMPARE(sRounds.m_dCenterX, sBuilt.m_dCenterX);
        QCOMPARE(sRounds.m_dCenterY, sBuilt.m_dCenterY);
        QCOMPARE(sRounds.m_dWidth, sBuilt.m_dWidth);
        QCOMPARE(sRounds.m_dHeight, sBuilt.m_dHeight);
        QVERIFY(qRounds == pDrawer->grabFramebuffer());

        // The corners of the blocks, moved by the log, in view coordinates:
        // centred, and the wider side spans the view within its margin.
        const QMatrix4x4 qView = pDrawer->GetViewMatrix();
        double dMin[2] = {DBL_MAX, DBL_MAX}, dMax[2] = {-DBL_MAX, -DBL_MAX};
        for (int z = 0; z < nZones; ++z)
            for (qint64 i : {1, 3})
                for (qint64 j : {1, 4})
                    for (qint64 k : {1, 5}) {
                        const DVector3D p = fnPoint(z, i, j, k) + fnOffset(z);
                        const QVector3D q = qView.map(QVector3D(float(p.x), float(p.y), float(p.z)));
                        for (int c = 0; c < 2; ++c) {
                            dMin[c] = std::min(dMin[c], double(q[c]));
                            dMax[c] = std::max(dMax[c], double(q[c]));
                        }
                    }
        const double dWidth = pDrawer->GetRight() - pDrawer->GetLeft();
        const double dHeight = pDrawer->GetTop() - pDrawer->GetBottom();
        const double dTolerance = 1e-5 * std::max(dWidth, dHeight);
        QVERIFY(std::abs((pDrawer->GetLeft() + pDrawer->GetRight()) / 2 - (dMin[0] + dMax[0]) / 2) < dTolerance);
        QVERIFY(std::abs((pDrawer->GetTop() + pDrawer->GetBottom()) / 2 - (dMin[1] + dMax[1]) / 2) < dTolerance);
        const double dMargin = 1.0 + 2.0 * COpenGLDrawer::FitMargin;
        const double dShare = std::max((dMax[0] - dMin[0]) * dMargin / dWidth, (dMax[1] - dMin[1]) * dMargin / dHeight);
        QVERIFY2(std::abs(dShare - 1.0) < 1e-5, qPrintable(QString::number(dShare, 'g', 10)));
    }

    // The fit's builds made on the pool's threads, a zone's surfaces on one
    // of them, give what they give on the GUI thread alone: the camera, the
    // picture, each surface's bounds and the owners told of their bounds
    // (on the GUI thread, where they are heard).
    void fitBuiltOnPoolThreadsAsOnOne()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const int nZones = 48;
        const QString sGrid = Path("pooled.x");
        QVERIFY(GridFixture::WritePlot3D(sGrid, QVector<IVector3D>(nZones, IVector3D(3, 4, 5)),
                                         [](int b, qint64 i, qint64 j, qint64 k) {
                                             return DVector3D(double(i) + 4.0 * double(b % 8) + 0.125 * double(j * k),
                                                              0.5 * double(j) - 3.0 * double(b / 8), 0.25 * double(k * i));
                                         }));
        // Zones moved by the log: builds and bounds through their transforms.
        QByteArray qLog = ZonesLog(nZones, "block", sGrid.toUtf8());
        for (int z : {3, 20, 41})
            qLog += "# Transformations for zone: block" + QByteArray::number(z) + " \n# offset (" +
                    QByteArray::number(7 * z) + ", -2.5, " + QByteArray::number(-z) + ")\n#############\n";
        QVERIFY(Write("pooled.log", qLog));
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        QThreadPool* pPool = GlobalThreadPool();
        const int nThreadsBefore = pPool->maxThreadCount();
        const auto qThreads = qScopeGuard([pPool, nThreadsBefore] { pPool->setMaxThreadCount(nThreadsBefore); });
        SCameraState sCamera[2];
        QImage qImage[2];
        QVector<QPair<DVector3D, DVector3D>> qBounds[2];
        QSet<ISelectable*> qTold[2];
        for (int nRun = 0; nRun < 2; ++nRun) {
            pPool->setMaxThreadCount(nRun == 0 ? 1 : std::max(4, nThreadsBefore));
            const qint64 nSimulation = NewKovraSimulation();
            const auto qDiscard = qScopeGuard([nSimulation] {
                CSimulationManager::Instance()->DiscardSimulation(nSimulation);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
            QVERIFY(CKovraModule::FindKovraSimulation(nSimulation));
            WindowPixels::Render(*m_pWindow);
            const QMetaObject::Connection qHeard =
                connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableBoundsBuilt, this,
                        [&qTold, nRun](ISelectable* p) { qTold[nRun].insert(p); });
            const auto qDisconnect = qScopeGuard([qHeard] { disconnect(qHeard); });
            qPrompt.m_qFiles << Path("pooled.log");
            Module()->GetAction("Global.log...")->trigger();
            QCOMPARE(CKovraModule::FindKovraSimulation(nSimulation)->GetItems(0).size(), nZones);
            QVERIFY(pDrawer->IsFitPending());
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->IsFitPending(), SettleMs);
            sCamera[nRun] = pDrawer->GetCameraOperator();
            qImage[nRun] = pDrawer->grabFramebuffer();
            // (The drawables drawn: a first case makes the partners of the
            // first conditions of each look, which no later one needs.)
            for (IDrawable* d : CDrawableManager::Instance()->GetDrawables(pDrawer->GetViewId(), nSimulation))
                if (d->IsVisible())
                    qBounds[nRun] << qMakePair(d->GetBoundsMin(), d->GetBoundsMax());
        }
        QCOMPARE(sCamera[1].m_qViewMatrix, sCamera[0].m_qViewMatrix);
        QCOMPARE(sCamera[1].m_dCenterX, sCamera[0].m_dCenterX);
        QCOMPARE(sCamera[1].m_dCenterY, sCamera[0].m_dCenterY);
        QCOMPARE(sCamera[1].m_dWidth, sCamera[0].m_dWidth);
        QCOMPARE(sCamera[1].m_dHeight, sCamera[0].m_dHeight);
        QVERIFY(qImage[1] == qImage[0]);
        QCOMPARE(qBounds[1].size(), qBounds[0].size());
        for (int i = 0; i < qBounds[0].size(); ++i) {
            QCOMPARE(qBounds[1][i].first, qBounds[0][i].first);
            QCOMPARE(qBounds[1][i].second, qBounds[0][i].second);
        }
        // Each zone's faces, conditions and envelope told, in either run.
        QVERIFY(qTold[0].size() >= 3 * nZones);
        QCOMPARE(qTold[1].size(), qTold[0].size());
    }

    // The rounds between frames that build what the frame after the import's
    // fit left keep the groups they planned the view's batches from: the
    // frame after them draws from those, sorting none and walking none for
    // builds, and draws what a frame that sorts the view anew draws, whether
    // it is drawn at once or in rounds (a view of very many drawables). A
    // zone hidden or selected while those rounds are under way leaves the
    // groups to the frames, which sort them again.
    void frameAfterBuildRoundsTakesTheirGroups_data()
    {
        QTest::addColumn<int>("nChange");
        QTest::addColumn<bool>("bInRounds");
        QTest::newRow("nothing changed") << 0 << false;
        QTest::newRow("a zone hidden") << 1 << false;
        QTest::newRow("a zone selected") << 2 << false;
        QTest::newRow("nothing changed, drawn in rounds") << 0 << true;
        QTest::newRow("a zone hidden, drawn in rounds") << 1 << true;
    }

    void frameAfterBuildRoundsTakesTheirGroups()
    {
        QFETCH(int, nChange);
        QFETCH(bool, bInRounds);
        // Enough zones that the batches planned in the rounds take rounds
        // of their own to compile, on a fast machine too.
        const int nZones = 8000;
        // The view's frames for the screen drawn in rounds from far fewer
        // drawables than its 144,000.
        const int nRoundsFromBefore = COpenGLDrawer::SetRoundsFromDrawables(1000);
        const auto qRoundsFrom = qScopeGuard([nRoundsFromBefore] { COpenGLDrawer::SetRoundsFromDrawables(nRoundsFromBefore); });
        // The builds and batches on this thread alone: with the pool's
        // threads a fast machine compiles the batches within the rounds
        // that plan them, and no moment between those rounds comes.
        const int nThreadsBefore = GlobalThreadPool()->maxThreadCount();
        GlobalThreadPool()->setMaxThreadCount(1);
        const auto qThreads = qScopeGuard([nThreadsBefore] { GlobalThreadPool()->setMaxThreadCount(nThreadsBefore); });
        if (!bInRounds)
            COpenGLDrawer::SetRoundsFromDrawables(nRoundsFromBefore);
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        QVERIFY(WriteZonesWithGrids("rounds.log", "rounds.x", nZones));
        qint64 nSimulation = NewKovraSimulation();
        const auto qDiscard = qScopeGuard([&nSimulation] {
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        WindowPixels::Render(*m_pWindow);
        pDrawer->makeCurrent();
        const bool bLegacy = LegacyGl() != nullptr;
        pDrawer->doneCurrent();
        if (!CDrawBatches::IsEnabled() || !bLegacy)
            QSKIP("the rounds keep their groups only for batched drawing on legacy GL");
        // Frames that build for a millisecond leave most of the zones to the
        // rounds.
        const int nSliceBefore = COpenGLDrawer::SetFrameBuildSlice(1);
        const auto qSlice = qScopeGuard([nSliceBefore] { COpenGLDrawer::SetFrameBuildSlice(nSliceBefore); });
        // Each frame swapped: whether it left builds or rounds, and the
        // sorts and stale walks so far.
        struct SFrame
        {
            bool m_bLeft;
            bool m_bQueued;
            int m_nSorts;
            int m_nWalks;
        };
        QVector<SFrame> qFrames;
        const QMetaObject::Connection qSwapped = connect(pDrawer, &QOpenGLWidget::frameSwapped, this, [&] {
            qFrames << SFrame{pDrawer->HasBuildsLeft(), pDrawer->IsBuildRoundQueued(), pDrawer->GetGroupSorts(),
                              pDrawer->GetStaleWalks()};
        });
        const auto qDisconnect = qScopeGuard([qSwapped] { disconnect(qSwapped); });
        const auto fnLeft = [&] {
            for (int n = qFrames.size() - 1; n >= 0; --n)
                if (qFrames[n].m_bLeft)
                    return n;
            return -1;
        };
        QVector<IDrawable*> qDrawables;
        int nChangedAt = -1;
        // On a busy machine a frame between the rounds may build what is left
        // before they plan their groups: the case is imported again.
        for (int nTry = 0;; ++nTry) {
            qPrompt.m_qFiles << Path("rounds.log");
            Module()->GetAction("Global.log...")->trigger();
            QCOMPARE(CKovraModule::FindKovraSimulation(nSimulation)->GetItems(0).size(), nZones);
            // The frames after the import (its fit in rounds first).
            QVERIFY(pDrawer->IsFitPending());
            qFrames.clear();
            qDrawables = CDrawableManager::Instance()->GetDrawables(View(), nSimulation);
            QVERIFY(qDrawables.size() >= 2);
            if (nChange == 0)
                break;
            // Between two of the rounds after a frame that left them builds,
            // once they plan groups to keep.
            QElapsedTimer qWait;
            qWait.start();
            const auto fnUnderWay = [&] {
                return fnLeft() >= 0 && pDrawer->IsKeepingRoundsGroups() && pDrawer->IsBuildRoundQueued();
            };
            const auto fnEnded = [&] {
                return !qFrames.isEmpty() && !pDrawer->IsFitPending() && !pDrawer->HasBuildsLeft() &&
                       !pDrawer->IsBuildRoundQueued();
            };
            while (!fnUnderWay() && !fnEnded() && qWait.elapsed() < SettleMs)
                QCoreApplication::processEvents();
            if (fnUnderWay())
                break;
            QVERIFY2(fnEnded() && nTry < 4, "the rounds never planned groups to keep");
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            nSimulation = NewKovraSimulation();
        }
        if (nChange != 0) {
            nChangedAt = qFrames.size();
            if (nChange == 1) {
                qDrawables.front()->SetVisible(false);
            } else {
                QVERIFY(qDrawables[1]->GetSelectable());
                qDrawables[1]->GetSelectable()->SetSelected(true);
            }
        }
        // Until the rounds have ended and the frame they asked for is drawn
        // (and shown, when in rounds).
        QTRY_VERIFY_WITH_TIMEOUT(!qFrames.isEmpty() && !qFrames.last().m_bLeft && !qFrames.last().m_bQueued
                                     && !pDrawer->HasBuildsLeft() && !pDrawer->IsBuildRoundQueued()
                                     && !pDrawer->IsFrameInRounds(),
                                 SettleMs);
        const int nLeft = fnLeft();
        QVERIFY(nLeft >= 0 && nLeft + 1 < qFrames.size());
        if (nChange == 0) {
            // A frame left builds to the rounds, and the one after them
            // neither sorted nor walked the drawables.
            QCOMPARE(qFrames.last().m_nSorts, qFrames[nLeft].m_nSorts);
            QCOMPARE(qFrames.last().m_nWalks, qFrames[nLeft].m_nWalks);
        } else {
            // The last frame before the change, against the frames after.
            QVERIFY(nChangedAt > 0 && nChangedAt < qFrames.size());
            QVERIFY(qFrames.last().m_nSorts > qFrames[nChangedAt - 1].m_nSorts);
        }
        const QImage qKept = WindowPixels::Shown(*m_pWindow).convertToFormat(QImage::Format_RGB32);
        // A drawable touched: the next frame sorts them all again.
        qDrawables.back()->SetVisible(qDrawables.back()->IsVisible());
        const int nSorts = pDrawer->GetGroupSorts();
        const QImage qFresh = WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32);
        QVERIFY(pDrawer->GetGroupSorts() > nSorts);
        QCOMPARE(qKept.size(), qFresh.size());
        QVERIFY(qKept == qFresh);
    }

    // An undo in one of two cases of the module puts back the item panel's
    // rows of that case as they were (their texts come back after the
    // restore), and leaves the other case's rows alone.
    void undoPutsBackTheRowsOfItsCaseAlone()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        QVERIFY(WriteZonesWithGrids("both.log", "both.x", 30));
        const qint64 nFirst = NewCaseImporting(qPrompt, "both.log");
        const qint64 nSecond = NewCaseImporting(qPrompt, "both.log");
        QVERIFY(nFirst != nSecond);
        // (A check that fails returns early: the cases go with it.)
        auto qDiscard = qScopeGuard([nFirst, nSecond] {
            CSimulationManager::Instance()->DiscardSimulation(nSecond);
            CSimulationManager::Instance()->DiscardSimulation(nFirst);
        });
        CKovraSimulation* pSecond = CKovraModule::FindKovraSimulation(nSecond);
        QVERIFY(pSecond);
        QCOMPARE(pSecond->GetItems(0).size(), 30);
        QCOMPARE(m_pWindow->GetActiveSimulationId(), nSecond);
        const auto fnRows = &TestGlobalLogWindow::PanelTexts;
        const QStringList qFirstBefore = fnRows(nFirst);
        const QStringList qSecondBefore = fnRows(nSecond);
        QVERIFY(qSecondBefore.size() > 30 * 6);

        // Every condition of the second case narrowed, in one action.
        pSecond->startAction();
        for (CItem* pItem : pSecond->GetItems(0)) {
            auto* pZone = static_cast<CZone*>(pItem);
            for (qint64 nId : pZone->GetBCIds())
                pZone->SetBCRange(nId, IVector3D(1, 1, 1), IVector3D(1, 2, 2));
        }
        pSecond->endAction(false);
        QVERIFY(fnRows(nSecond) != qSecondBefore);
        QCOMPARE(fnRows(nFirst), qFirstBefore);

        m_pWindow->SlotUndo();
        QCOMPARE(fnRows(nSecond), qSecondBefore);
        QCOMPARE(fnRows(nFirst), qFirstBefore);
    }

    void cancelOfALongImport_data()
    {
        QTest::addColumn<bool>("bEarlier");
        QTest::newRow("after an earlier import") << true;
        // Every item goes: an import made at once after it finds no zone
        // of the cancelled one, whatever ids its zones take.
        QTest::newRow("into an empty case") << false;
    }

    void cancelOfALongImport()
    {
        QFETCH(bool, bEarlier);
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        // Enough zones that the box, shown after half a second, sees
        // several rounds before half of them are shown, and that a removal
        // of their grids that cost zones squared would hold the window.
        const int nZones = 6000;
        QVERIFY(Write("three.log", ZonesLog(3, "wing")));
        QVERIFY(WriteZonesWithGrids("long.log", "long.x", nZones));
        const qint64 nSimulation = NewKovraSimulation();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        QAction* pImport = Module()->GetAction("Global.log...");

        // An earlier import, drawn, is what Cancel must leave.
        const int nEarlier = bEarlier ? 3 : 0;
        if (bEarlier) {
            qPrompt.m_qFiles << Path("three.log");
            pImport->trigger();
        }
        QCOMPARE(pSimulation->GetItems(0).size(), nEarlier);
        QCOMPARE(pSimulation->GetUndoCount(), nEarlier > 0 ? 1 : 0);
        m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer();
        const QByteArray qBefore = pSimulation->SaveState();
        const qint64 nLastBefore = bEarlier ? pSimulation->GetItemIds(-1).last() : 0;
        // The item panel's rows (under the category headers, and the
        // hierarchy's whole tree), the view's drawables and selectables.
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), nSimulation);
        QVERIFY(pPanel);
        const auto fnPanelRows = [pPanel] { return PanelRows(pPanel); };
        const QPair<int, int> qRowsBefore = fnPanelRows();
        QVERIFY(!bEarlier || (qRowsBefore.first > 0 && qRowsBefore.second > 0));
        const int nDrawablesBefore = CDrawableManager::Instance()->GetDrawables(View(), nSimulation).size();
        const int nSelectablesBefore = CSelectableManager::Instance()->GetSelectables(View(), nSimulation).size();

        // Each round of events during the import: the bar against the new
        // zones shown in the view (their main selectables), and the paints;
        // Cancel once half of the zones are shown and the bar has been
        // read in an earlier round (a loaded machine may show half by the
        // first round).
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        int nFrames = 0;
        const QMetaObject::Connection qFrames =
            connect(pDrawer, &QOpenGLWidget::frameSwapped, this, [&nFrames] { ++nFrames; });
        // (A check that fails returns early: the watch goes with it.)
        const auto qUnwatch = qScopeGuard([qFrames] { disconnect(qFrames); });
        // Paints of the view in the rounds while it had nothing new to show:
        // the simulation's drawables and selectables in the view, and the
        // drawables' state, as at the paint before, in a later round (the
        // view held between them). Each would draw the same picture again.
        // The import's first frame repaints the view, and an unchanged view
        // is painted again two seconds after its last frame; the timer below
        // asks the view for paints, which may come twice within one round:
        // those do not count.
        int nFramesOfNothingNew = 0;
        bool bHeldSinceFrame = false;
        QElapsedTimer qSinceLastFrame;
        qSinceLastFrame.start();
        const auto fnShown = [this, nSimulation] {
            return std::make_tuple(CDrawableManager::Instance()->GetDrawables(View(), nSimulation).size(),
                                   CSelectableManager::Instance()->GetSelectables(View(), nSimulation).size(),
                                   IDrawable::StateTouches());
        };
        // (None before the import's first frame.)
        auto qShownAtFrame = std::make_tuple(-1, -1, quint64(0));
        CPaintCounter qViewPaints(pDrawer);
        qViewPaints.m_fPainted = [&] {
            const qint64 nSince = qSinceLastFrame.restart();
            const auto qShown = fnShown();
            const bool bSame = qShown == qShownAtFrame;
            qShownAtFrame = qShown;
            if (OpenProgressBox() && bSame && bHeldSinceFrame && nSince < 1500)
                ++nFramesOfNothingNew;
            bHeldSinceFrame = false;
        };
        QStringList qOff;
        int nRounds = 0;
        int nShownAtCancel = -1;
        // The build time of the frames painted in the import's rounds, and
        // from how many drawables they are drawn in rounds of their own.
        QSet<int> qFrameBuilds;
        QSet<int> qRoundsFrom;
        const auto fnRoundsFrom = [] {
            const int n = COpenGLDrawer::SetRoundsFromDrawables(0);
            COpenGLDrawer::SetRoundsFromDrawables(n);
            return n;
        };
        QTimer qTimer;
        qTimer.setInterval(1);
        connect(&qTimer, &QTimer::timeout, this, [&] {
            bHeldSinceFrame = bHeldSinceFrame || !pDrawer->updatesEnabled();
            QProgressDialog* pBox = OpenProgressBox();
            if (!pBox || nShownAtCancel >= 0)
                return;
            qFrameBuilds << FrameBuildSlice();
            qRoundsFrom << fnRoundsFrom();
            int nShown = 0;
            for (const CItem* pZone : pSimulation->GetItems(0))
                nShown += pZone->GetId() > nLastBefore && pZone->GetMainSelectable(View());
            const double dBar = double(pBox->value()) / pBox->maximum();
            const double dShown = double(nShown) / nZones;
            ++nRounds;
            if (qAbs(dBar - dShown) > 0.06)
                qOff << QString("bar %1 with %2 of %3 zones shown").arg(dBar).arg(nShown).arg(nZones);
            pDrawer->update();
            if (nShown >= nZones / 2 && nRounds >= 2) {
                nShownAtCancel = nShown;
                pBox->cancel();
            }
        });
        qTimer.start();
        const int nFramesBefore = nFrames;
        qPrompt.m_qFiles << Path("long.log");
        // Every step of the case kept and put back reports (to the prompt,
        // whose box takes the window's events).
        qPrompt.m_qProgress.clear();
        const int nIntervalBefore = CLoadProgress::SetInterval(0);
        pImport->trigger();
        CLoadProgress::SetInterval(nIntervalBefore);
        qTimer.stop();
        // The earlier zones kept before the reading, and the case put back
        // after the Cancel, each show how far they are.
        if (bEarlier) {
            const QString sTitle = "Import Global Log:";
            QVERIFY2(!qPrompt.m_qProgress.filter(sTitle + "Preparing the import of long.log:").isEmpty(),
                     qPrintable(qPrompt.m_qProgress.mid(0, 20).join('\n')));
            QVERIFY2(!qPrompt.m_qProgress.filter(sTitle + "Putting back " + pSimulation->GetName() + " as it was:")
                          .isEmpty(),
                     qPrintable(qPrompt.m_qProgress.mid(0, 20).join('\n')));
        }
        QVERIFY2(qOff.isEmpty(), qPrintable(qOff.join('\n')));
        QVERIFY2(nShownAtCancel > 0 && nShownAtCancel < nZones, qPrintable(QString::number(nShownAtCancel)));
        QVERIFY(nRounds >= 2);
        QVERIFY(nFrames > nFramesBefore);
        // (After the earlier import its views may still build between
        // frames, and a frame of those rounds is not always done within the
        // round that started it.)
        if (!bEarlier)
            QCOMPARE(nFramesOfNothingNew, 0);
        // The rounds' frames build for less, and are drawn in rounds of
        // their own from fewer drawables, than the frames after the import,
        // which draw as before it.
        QCOMPARE(qFrameBuilds.size(), 1);
        QVERIFY(*qFrameBuilds.begin() < COpenGLDrawer::FrameBuildMilliseconds);
        QCOMPARE(FrameBuildSlice(), COpenGLDrawer::FrameBuildMilliseconds);
        QCOMPARE(qRoundsFrom.size(), 1);
        QVERIFY(*qRoundsFrom.begin() < COpenGLDrawer::RoundsFromDrawables);
        QCOMPARE(fnRoundsFrom(), COpenGLDrawer::RoundsFromDrawables);

        // As it was, with no step of its own, and the window answers.
        QVERIFY(m_pWindow->statusBar()->currentMessage().contains("was cancelled; nothing was imported"));
        QVERIFY(!OpenProgressBox());
        QVERIFY(pSimulation->IsStateEqual(qBefore));
        QCOMPARE(pSimulation->GetItems(0).size(), nEarlier);
        QCOMPARE(pSimulation->GetUndoCount(), nEarlier > 0 ? 1 : 0);
        QCOMPARE(fnPanelRows(), qRowsBefore);
        QCOMPARE(CDrawableManager::Instance()->GetDrawables(View(), nSimulation).size(), nDrawablesBefore);
        QCOMPARE(CSelectableManager::Instance()->GetSelectables(View(), nSimulation).size(), nSelectablesBefore);
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        if (bEarlier) {
            QCOMPARE(ItemGridRecords(nSimulation), 0);
        } else {
            // A new id asked for at once is free: no zone of the cancelled
            // import still holds it (or anything filed under it).
            QCOMPARE(pSimulation->NewItemId(), qint64(1));
            QCOMPARE(ItemGridRecords(nSimulation), 0);
            // At once, before the loop ran: an import of four zones with
            // grids of their own, drawn, then undone.
            QVERIFY(WriteZonesWithGrids("four.log", "four.x", 4));
            qPrompt.m_qFiles << Path("four.log");
            pImport->trigger();
            QCOMPARE(pSimulation->GetItems(0).size(), 4);
            QCOMPARE(ItemGridRecords(nSimulation), 4);
            for (const CItem* pZone : pSimulation->GetItems(0)) {
                const CItemGrid* pRecord =
                    CGridManager::Instance()->simulationRecord(nSimulation)->itemGrid(pZone->GetId());
                QVERIFY(pRecord && pRecord->innerCount() == 1);
            }
            m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer();
            m_pWindow->SlotUndo();
            QCOMPARE(pSimulation->GetItems(0).size(), 0);
            QVERIFY(pSimulation->IsStateEqual(qBefore));
            QCOMPARE(ItemGridRecords(nSimulation), 0);
        }
        bool bAnswered = false;
        QTimer::singleShot(0, this, [&bAnswered] { bAnswered = true; });
        const int nFramesAfter = nFrames;
        pDrawer->update();
        QTRY_VERIFY_WITH_TIMEOUT(bAnswered && nFrames > nFramesAfter, 2000);
        disconnect(qFrames);
        QCOMPARE(ItemGridRecords(nSimulation), 0);
        if (!bEarlier) {
            QCOMPARE(fnPanelRows(), qMakePair(0, 0));
            QVERIFY(CDrawableManager::Instance()->GetDrawables(View(), nSimulation).isEmpty());
            QVERIFY(CSelectableManager::Instance()->GetSelectables(View(), nSimulation).isEmpty());
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }

        // The zone dock shows one earlier zone and the condition dock a face
        // of another, as a double click in the view opens them.
        auto* pZoneDock = m_pWindow->findChild<CZoneDataDock*>();
        auto* pBCDock = m_pWindow->findChild<CBCDataDock*>();
        QVERIFY(pZoneDock && pBCDock);
        auto* pFirst = static_cast<CZone*>(pSimulation->GetItems(0).at(0));
        auto* pSecond = static_cast<CZone*>(pSimulation->GetItems(0).at(1));
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(pFirst->GetMainSelectable(View()));
        QCOMPARE(pZoneDock->GetItemIds(), QVector<qint64>{pFirst->GetId()});
        ISelectable* pFace = pSecond->GetBCSelectables(View(), pSecond->GetBCIds().first()).value(0);
        QVERIFY(pFace);
        CSelectableManager::Instance()->SelectSingle(View(), nSimulation, pFace);
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(pFace);
        QCOMPARE(pBCDock->GetKeptChoice(nSimulation).size(), 1);

        // Undo takes the earlier import back, its zones removed together:
        // the docks that showed them forget them.
        m_pWindow->SlotUndo();
        pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetItems(0).size(), 0);
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        // Every row, drawable and selectable of the case went with them.
        QCOMPARE(fnPanelRows(), qMakePair(0, 0));
        QVERIFY(CDrawableManager::Instance()->GetDrawables(View(), nSimulation).isEmpty());
        QVERIFY(CSelectableManager::Instance()->GetSelectables(View(), nSimulation).isEmpty());
        QVERIFY(pZoneDock->GetItemIds().isEmpty());
        QVERIFY(pZoneDock->GetKeptItemIds(nSimulation).isEmpty());
        QCOMPARE(pBCDock->GetKeptChoice(nSimulation).size(), 0);
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Cancel while the case of earlier zones is kept, before the reading:
    // nothing is read, the case and its undo steps stay as they were, and
    // the status bar says so.
    void cancelWhileTheCaseIsKept()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        QVERIFY(Write("three.log", ZonesLog(3, "wing")));
        QVERIFY(WriteZonesWithGrids("more.log", "more.x", 20));
        const qint64 nSimulation = NewKovraSimulation();
        auto qDiscard = qScopeGuard([nSimulation] {
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        QAction* pImport = Module()->GetAction("Global.log...");
        qPrompt.m_qFiles << Path("three.log");
        pImport->trigger();
        QCOMPARE(pSimulation->GetItems(0).size(), 3);
        const QByteArray qBefore = pSimulation->SaveState();

        const int nIntervalBefore = CLoadProgress::SetInterval(0);
        qPrompt.m_nCancelProgressAt = 1;
        qPrompt.m_qProgress.clear();
        qPrompt.m_qFiles << Path("more.log");
        pImport->trigger();
        qPrompt.m_nCancelProgressAt = -1;
        CLoadProgress::SetInterval(nIntervalBefore);
        QVERIFY2(!qPrompt.m_qProgress.filter("Import Global Log:Preparing the import of more.log:").isEmpty(),
                 qPrintable(qPrompt.m_qProgress.join('\n')));
        QVERIFY(!OpenProgressBox());
        QVERIFY(m_pWindow->statusBar()->currentMessage().contains("was cancelled; nothing was imported"));
        QVERIFY(pSimulation->IsStateEqual(qBefore));
        QCOMPARE(pSimulation->GetItems(0).size(), 3);
        QCOMPARE(pSimulation->GetUndoCount(), 1);
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));

        // The next import goes through.
        qPrompt.m_qFiles << Path("more.log");
        pImport->trigger();
        QCOMPARE(pSimulation->GetItems(0).size(), 23);
        QCOMPARE(pSimulation->GetUndoCount(), 2);
    }

    // An import into a case that holds zones leaves the earlier zones'
    // selectables as they were (none refreshed, none let go of), and the
    // case then shows what a refresh of every item in the view shows: the
    // panel's rows and the picture.
    void importIntoACaseOfZonesLeavesItsZones()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        QVERIFY(WriteZonesWithGrids("first.log", "first.x", 30));
        // The second log's zones stand beside the first's (the same blocks).
        QVERIFY(Write("second.log", ZonesLog(20, "wing", Path("first.x").toUtf8())));
        const qint64 nSimulation = NewCaseImporting(qPrompt, "first.log");
        auto qDiscard = qScopeGuard([nSimulation] {
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetItems(0).size(), 30);
        CSelectableManager* pManager = CSelectableManager::Instance();
        const QList<ISelectable*> qEarlier = pManager->GetSelectables(View(), nSimulation);
        const QSet<ISelectable*> qEarlierSet(qEarlier.begin(), qEarlier.end());
        int nRefreshed = 0;
        int nLetGo = 0;
        const QMetaObject::Connection qRefreshes = connect(
            pManager, &CSelectableManager::SignalUpdateSelectable, this,
            [&](ISelectable* p) { nRefreshed += qEarlierSet.contains(p); });
        const QMetaObject::Connection qDeletions = connect(
            pManager, &CSelectableManager::SignalSelectableDeleted, this,
            [&](ISelectable* p) { nLetGo += qEarlierSet.contains(p); });
        qPrompt.m_qFiles << Path("second.log");
        Module()->GetAction("Global.log...")->trigger();
        disconnect(qRefreshes);
        disconnect(qDeletions);
        QCOMPARE(pSimulation->GetItems(0).size(), 50);
        QCOMPARE(nRefreshed, 0);
        QCOMPARE(nLetGo, 0);
        const QList<ISelectable*> qAfter = pManager->GetSelectables(View(), nSimulation);
        QVERIFY(qAfter.mid(0, qEarlier.size()) == qEarlier);
        QVERIFY(qAfter.size() > qEarlier.size());

        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        m_pWindow->GetAction("Zoom To Fit")->trigger();
        QVERIFY(SettleView(pDrawer));
        QTRY_COMPARE_WITH_TIMEOUT(CategoryRows(PanelOf(nSimulation)), 7 * 50, SettleMs);
        const QStringList qRows = PanelTexts(nSimulation);
        const QImage qPicture = pDrawer->grabFramebuffer();
        pSimulation->UpdateViewItems(View(), -1);
        QVERIFY(SettleView(pDrawer));
        QCOMPARE(PanelTexts(nSimulation), qRows);
        QVERIFY(pDrawer->grabFramebuffer() == qPicture);
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
    }

    // Cancel once every zone is shown, with the box still up: the reading
    // has looked at the box for the last time, and its end takes the click.
    // The case is as before, as for a Cancel at any other moment.
    void cancelAfterTheLastZoneIsShown()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const int nZones = 6001;
        QVERIFY(WriteZonesWithGrids("late.log", "late.x", nZones));
        const qint64 nSimulation = NewKovraSimulation();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        const QByteArray qBefore = pSimulation->SaveState();
        bool bCancelled = false;
        QTimer qTimer;
        qTimer.setInterval(1);
        connect(&qTimer, &QTimer::timeout, this, [&] {
            QProgressDialog* pBox = OpenProgressBox();
            if (!pBox || bCancelled)
                return;
            const QVector<CItem*> qZones = pSimulation->GetItems(0);
            if (qZones.size() == nZones
                && std::all_of(qZones.begin(), qZones.end(), [this](const CItem* p) { return p->GetMainSelectable(View()); })) {
                bCancelled = true;
                pBox->cancel();
            }
        });
        qTimer.start();
        qPrompt.m_qFiles << Path("late.log");
        Module()->GetAction("Global.log...")->trigger();
        qTimer.stop();
        QVERIFY(bCancelled);
        QVERIFY(!OpenProgressBox());
        QVERIFY(m_pWindow->statusBar()->currentMessage().contains("was cancelled; nothing was imported"));
        QVERIFY(pSimulation->IsStateEqual(qBefore));
        QCOMPARE(pSimulation->GetItems(0).size(), 0);
        QCOMPARE(pSimulation->GetUndoCount(), 0);
        // The zones' grids go with the zones, deleted in the loop's rounds.
        QTRY_COMPARE_WITH_TIMEOUT(ItemGridRecords(nSimulation), 0, 10000);
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View(), nSimulation);
        QVERIFY(pPanel);
        QCOMPARE(PanelRows(pPanel), qMakePair(0, 0));
        QVERIFY(CSelectableManager::Instance()->GetSelectables(View(), nSimulation).isEmpty());
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Beside a first case, Edit > Select All, Toggle Selection and Deselect
    // All over a second case of many zones, and a click on its zones'
    // header through the X server, select the rows of both panel trees with
    // their selectables; Edit > Delete then takes the zones with their
    // conditions, rows and grids in one step, which undo puts back. The
    // first case stays as it was throughout.
    void selectAllAndDeleteOfManyZones()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const int nZones = 300;
        QVERIFY(WriteZonesWithGrids("select.log", "select.x", nZones));
        const qint64 nFirst = NewCaseImporting(qPrompt, "select.log");
        const qint64 nSecond = NewCaseImporting(qPrompt, "select.log");
        auto qDiscard = qScopeGuard([nFirst, nSecond] {
            CSimulationManager::Instance()->DiscardSimulation(nSecond);
            CSimulationManager::Instance()->DiscardSimulation(nFirst);
        });
        CKovraSimulation* pSecond = CKovraModule::FindKovraSimulation(nSecond);
        QVERIFY(pSecond && nFirst != nSecond);
        QCOMPARE(pSecond->GetItems(0).size(), nZones);
        QCOMPARE(m_pWindow->GetActiveSimulationId(), nSecond);
        const qint64 nView = View();
        CItemPanel* pPanel = PanelOf(nSecond);
        QVERIFY(pPanel && pPanel->isVisible());
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
        // A zone and its six conditions each, their rows put in after the
        // import in rounds.
        QTRY_COMPARE_WITH_TIMEOUT(CategoryRows(pPanel), nZones * 7, SettleMs);
        QTRY_COMPARE_WITH_TIMEOUT(CategoryRows(PanelOf(nFirst)), nZones * 7, SettleMs);
        const QStringList qFirstRows = PanelTexts(nFirst);
        const QStringList qSecondRows = PanelTexts(nSecond);
        const QPair<int, int> qRows = PanelRows(pPanel);
        CSelectableManager* pManager = CSelectableManager::Instance();
        // The selectables selected, of a kind or of every kind (-1).
        const auto fnSelected = [&](qint64 nSimulation, qint64 nMask = -1) {
            int n = 0;
            for (const ISelectable* p : pManager->GetSelectables(nView, nSimulation))
                n += p->IsSelected() && (nMask == -1 || p->GetMask() == nMask);
            return n;
        };
        const auto fnHeader = [&](const QString& sStart) {
            const auto* pTree = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
            for (int i = 0; pTree && i < pTree->topLevelItemCount(); ++i)
                if (pTree->topLevelItem(i)->text(0).startsWith(sStart))
                    return pTree->topLevelItem(i);
            return static_cast<QTreeWidgetItem*>(nullptr);
        };
        const QString sZones = QString("Zones (%1 / %1)").arg(nZones);
        const QString sNoZones = QString("Zones (0 / %1)").arg(nZones);

        // Every row and selectable, then none, then every one again, then none.
        m_pWindow->GetAction("Select All")->trigger();
        QCOMPARE(SelectedPanelRows(pPanel), qRows);
        QCOMPARE(fnSelected(nSecond, CZone::ZoneMask), nZones);
        QVERIFY(fnHeader("Zones"));
        QCOMPARE(fnHeader("Zones")->text(0), sZones);
        m_pWindow->GetAction("Toggle Selection")->trigger();
        QCOMPARE(SelectedPanelRows(pPanel), qMakePair(0, 0));
        QCOMPARE(fnSelected(nSecond), 0);
        m_pWindow->GetAction("Toggle Selection")->trigger();
        QCOMPARE(SelectedPanelRows(pPanel), qRows);
        m_pWindow->GetAction("Deselect All")->trigger();
        QCOMPARE(SelectedPanelRows(pPanel), qMakePair(0, 0));
        QCOMPARE(fnHeader("Zones")->text(0), sNoZones);
        QCOMPARE(fnSelected(nFirst), 0);

        // A kind's header clicked, as a user does: its rows and selectables.
        auto* pCategories = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
        const auto fnClickHeader = [&](const QString& sStart) {
            pCategories->scrollToTop();
            QTreeWidgetItem* pHeader = fnHeader(sStart);
            const QRect qHeader = pHeader ? pCategories->visualItemRect(pHeader) : QRect();
            if (qHeader.isEmpty())
                return false;
            if (XPointer::Available() && QGuiApplication::platformName() == "xcb") {
                const QPoint g = pCategories->viewport()->mapToGlobal(qHeader.center());
                return XPointer::MoveTo(g + QPoint(3, 0)) && XPointer::MoveTo(g) && XPointer::Click(1);
            }
            QTest::mouseClick(pCategories->viewport(), Qt::LeftButton, Qt::NoModifier, qHeader.center());
            return true;
        };
        // The zones' header: the zones and no other kind.
        QVERIFY(fnClickHeader("Zones"));
        QTRY_COMPARE(fnSelected(nSecond, CZone::ZoneMask), nZones);
        QCOMPARE(fnSelected(nSecond), nZones);
        QCOMPARE(SelectedPanelRows(pPanel), qMakePair(nZones, nZones));
        QCOMPARE(fnHeader("Zones")->text(0), sZones);
        QVERIFY(m_pWindow->GetAction("Delete")->isEnabled());

        // Deleted, Yes: the zones, their conditions, rows and grids go.
        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = true;
        const int nSteps = pSecond->GetUndoCount();
        m_pWindow->GetAction("Delete")->trigger();
        QVERIFY2(qPrompt.m_qMessages.value(0).startsWith("Q:Delete Items:"), qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pSecond->GetItems(-1).size(), 0);
        QCOMPARE(pSecond->GetUndoCount(), nSteps + 1);
        QCOMPARE(PanelRows(pPanel), qMakePair(0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(ItemGridRecords(nSecond), 0, SettleMs);
        QVERIFY(pManager->GetSelectables(nView, nSecond).isEmpty());
        QCOMPARE(PanelTexts(nFirst), qFirstRows);
        QCOMPARE(CKovraModule::FindKovraSimulation(nFirst)->GetItems(0).size(), nZones);

        // Undone: as before the delete.
        m_pWindow->SlotUndo();
        QCOMPARE(pSecond->GetItems(0).size(), nZones);
        QCOMPARE(ItemGridRecords(nSecond), nZones);
        QCOMPARE(PanelRows(pPanel), qRows);
        QCOMPARE(PanelTexts(nFirst), qFirstRows);
        QCOMPARE(PanelTexts(nSecond), qSecondRows);

        // The conditions' header, then Delete: the zones keep their rows,
        // the conditions lose theirs, on every zone of this case alone.
        QVERIFY(fnClickHeader("Boundary Conditions"));
        QTRY_COMPARE(fnSelected(nSecond, CZone::BCMask), nZones * 6);
        QCOMPARE(fnSelected(nSecond), nZones * 6);
        m_pWindow->GetAction("Delete")->trigger();
        QCOMPARE(CategoryRows(pPanel), nZones);
        for (CItem* pItem : pSecond->GetItems(0))
            QVERIFY(static_cast<CZone*>(pItem)->GetBCIds().isEmpty());
        QCOMPARE(fnSelected(nSecond), 0);
        QCOMPARE(PanelTexts(nFirst), qFirstRows);
        m_pWindow->SlotUndo();
        QCOMPARE(PanelRows(pPanel), qRows);
        QCOMPARE(PanelTexts(nSecond), qSecondRows);

        // A wall on every zone's default face: the conditions' dock shows
        // the new ones with the walls there before; undone, the new ones go
        // and the dock lets go of them.
        QVERIFY(fnClickHeader("Zones"));
        QTRY_COMPARE(fnSelected(nSecond, CZone::ZoneMask), nZones);
        QAction* pWall = Module()->GetAction("Wall");
        QVERIFY(pWall && pWall->isEnabled());
        pWall->trigger();
        auto* pDock = m_pWindow->findChild<CBCDataDock*>();
        QVERIFY(pDock);
        // (With the wall each zone's face had: "noslip" on I min.)
        QCOMPARE(pDock->GetChosen().size(), nZones * 2);
        QCOMPARE(CategoryRows(pPanel), nZones * 8);
        m_pWindow->SlotUndo();
        QCOMPARE(PanelRows(pPanel), qRows);
        QCOMPARE(pDock->GetChosen().size(), nZones);
        for (CItem* pItem : pSecond->GetItems(0))
            QCOMPARE(static_cast<CZone*>(pItem)->GetBCIds().size(), 6);

        // Create > Body of every zone: the zones' rows move under the new
        // body's, in their order; then a second body of the first half of
        // them, selected in the category tree as a shift-click does, takes
        // those from the first. Each undone, the rows are as before it.
        auto* pHierarchy = pPanel->findChild<QTreeWidget*>("m_pHierarchyTreeList");
        QStringList qZoneNames;
        for (const CItem* pItem : pSecond->GetItems(0))
            qZoneNames << pItem->GetText(0);
        const auto fnBodyRows = [&] {
            // The rows of each top-level row whose rows have rows of their
            // own (a body's zones, not a zone's conditions), in the tree's order.
            QList<QStringList> q;
            for (int i = 0; i < pHierarchy->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* pTop = pHierarchy->topLevelItem(i);
                QStringList qRows;
                for (int j = 0; j < pTop->childCount(); ++j)
                    if (pTop->child(j)->childCount() > 0)
                        qRows << pTop->child(j)->text(0);
                if (!qRows.isEmpty())
                    q << qRows;
            }
            return q;
        };
        QAction* pBody = Module()->GetAction("Body");
        QVERIFY(pBody);
        QVERIFY(fnClickHeader("Zones"));
        QTRY_COMPARE(fnSelected(nSecond, CZone::ZoneMask), nZones);
        QVERIFY(pBody->isEnabled());
        pBody->trigger();
        QCOMPARE(pSecond->GetItems(1).size(), 1);
        CItem* pFirstBody = pSecond->GetItems(1).first();
        QCOMPARE(pFirstBody->GetChildIds(0, false).size(), nZones);
        QCOMPARE(fnBodyRows(), QList<QStringList>{qZoneNames});
        QCOMPARE(PanelTexts(nFirst), qFirstRows);
        // The new body alone is selected, in both trees.
        QCOMPARE(fnSelected(nSecond), 1);
        QCOMPARE(SelectedPanelRows(pPanel), qMakePair(1, 1));

        const QModelIndex qZoneHeader = pCategories->model()->index(pCategories->indexOfTopLevelItem(fnHeader("Zones")), 0);
        pCategories->selectionModel()->select(
            QItemSelection(pCategories->model()->index(0, 0, qZoneHeader),
                           pCategories->model()->index(nZones / 2 - 1, pCategories->columnCount() - 1, qZoneHeader)),
            QItemSelectionModel::ClearAndSelect);
        QTRY_COMPARE(fnSelected(nSecond, CZone::ZoneMask), nZones / 2);
        pBody->trigger();
        QCOMPARE(pSecond->GetItems(1).size(), 2);
        CItem* pSecondBody = pSecond->GetItems(1).last();
        QCOMPARE(pSecondBody->GetChildIds(0, false).size(), nZones / 2);
        QCOMPARE(pFirstBody->GetChildIds(0, false).size(), nZones - nZones / 2);
        QCOMPARE(fnBodyRows(), (QList<QStringList>{qZoneNames.mid(nZones / 2), qZoneNames.mid(0, nZones / 2)}));
        QCOMPARE(SelectedPanelRows(pPanel), qMakePair(1, 1));
        m_pWindow->SlotUndo();
        QCOMPARE(pSecond->GetItems(1).size(), 1);
        QCOMPARE(pFirstBody->GetChildIds(0, false).size(), nZones);
        // (The rows that come back go after those that stayed.)
        QList<QStringList> qRowsBack = fnBodyRows();
        QCOMPARE(qRowsBack.size(), 1);
        std::sort(qRowsBack.first().begin(), qRowsBack.first().end());
        QStringList qSorted = qZoneNames;
        std::sort(qSorted.begin(), qSorted.end());
        QCOMPARE(qRowsBack.first(), qSorted);
        m_pWindow->SlotUndo();
        QCOMPARE(pSecond->GetItems(1).size(), 0);
        // (The rows of a body gone come to the top level last first, as a
        // deleted row's children do.)
        QStringList qRowsNow = PanelTexts(nSecond);
        QStringList qRowsBefore = qSecondRows;
        std::sort(qRowsNow.begin(), qRowsNow.end());
        std::sort(qRowsBefore.begin(), qRowsBefore.end());
        QCOMPARE(qRowsNow, qRowsBefore);
        QCOMPARE(pHierarchy->topLevelItemCount(), nZones);
        QCOMPARE(PanelTexts(nFirst), qFirstRows);

        // The body again, saved, closed and opened: the same rows, every
        // one enabled.
        m_pWindow->SlotRedo();
        QCOMPARE(pSecond->GetItems(1).size(), 1);
        const QStringList qWithBody = PanelTexts(nSecond);
        qPrompt.m_qFiles << Path("bodies.orvik");
        m_pWindow->GetAction("Save As...")->trigger();
        QVERIFY(QFile::exists(Path("bodies.orvik")));
        CSimulationManager::Instance()->DiscardSimulation(nSecond);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qPrompt.m_qFiles << Path("bodies.orvik");
        m_pWindow->GetAction("Open...")->trigger();
        // (The opened case may take the closed one's id: the guard above
        // discards it.)
        const qint64 nOpened = m_pWindow->GetActiveSimulationId();
        auto qDiscardOpened = qScopeGuard([nOpened] { CSimulationManager::Instance()->DiscardSimulation(nOpened); });
        QVERIFY(nOpened != nFirst && CKovraModule::FindKovraSimulation(nOpened));
        QCOMPARE(CKovraModule::FindKovraSimulation(nOpened)->GetFileName(), Path("bodies.orvik"));
        QTRY_COMPARE_WITH_TIMEOUT(CategoryRows(PanelOf(nOpened)), nZones * 7 + 1, SettleMs);
        QCOMPARE(PanelTexts(nOpened), qWithBody);
        for (const char* szTree : {"m_pCategoryTreeList", "m_pHierarchyTreeList"}) {
            const auto* pTree = PanelOf(nOpened)->findChild<QTreeWidget*>(szTree);
            QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(pTree));
            for (; *it; ++it)
                QVERIFY((*it)->flags().testFlag(Qt::ItemIsEnabled));
        }
        QCOMPARE(PanelTexts(nFirst), qFirstRows);
    }

    void closeOfAManyZoneCase()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const int nZones = 4000;
        QVERIFY(WriteZonesWithGrids("close.log", "close.x", nZones));
        const qint64 nSimulation = NewKovraSimulation();
        const qint64 nView = View();
        QVERIFY(CKovraModule::FindKovraSimulation(nSimulation));
        // What earlier tests let go of may still be going, slice by slice
        // (far longer under the sanitizer): the selectables alive are
        // counted once that count holds still over three rounds.
        qint64 nAliveBefore = -1;
        QElapsedTimer qStill;
        qStill.start();
        for (int nStill = 0; nStill < 3 && qStill.elapsed() < SettleMs;) {
            QTest::qWait(50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const qint64 n = CSelectable::LiveCount();
            nStill = n == nAliveBefore ? nStill + 1 : 0;
            nAliveBefore = n;
        }
        QVERIFY2(qStill.elapsed() < SettleMs, "the selectables alive before the import never held still");
        qPrompt.m_qFiles << Path("close.log");
        Module()->GetAction("Global.log...")->trigger();
        QCOMPARE(CKovraModule::FindKovraSimulation(nSimulation)->GetItems(0).size(), nZones);
        QCOMPARE(ItemGridRecords(nSimulation), nZones);
        // The screen's frames build the zones' lists a slice at a time, with
        // the loop's rounds between, until one draws the whole view.
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
        m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer();
        const auto fnSelectablesAlive = [nAliveBefore] { return int(CSelectable::LiveCount() - nAliveBefore); };
        QVERIFY(fnSelectablesAlive() > nZones);

        // Slices of a millisecond: a machine that deletes the 4,000 zones
        // within one slice of the program's length would show no round
        // between them.
        const int nSliceBefore = ISimulation::SetItemDeletionSliceMicroseconds(1000);
        const auto qSlice = qScopeGuard([nSliceBefore] { ISimulation::SetItemDeletionSliceMicroseconds(nSliceBefore); });
        // The tab's close button: the unsaved case's question, Yes, the
        // display file's, Close.
        QVERIFY(CloseFromTab(qPrompt, nSimulation));
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY2(qPrompt.m_qMessages.at(0).startsWith("Q:Close Simulation:") &&
                     qPrompt.m_qMessages.at(0).contains("data is not saved"),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(qPrompt.m_qMessages.at(1).startsWith("B:Close Simulation:Would you like to save"));
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nSimulation));

        // The window answers while the selectables and the zones go, slice
        // by slice (its timers see some of them gone and some left), and
        // then nothing of the case is left.
        const int nAliveAtClose = fnSelectablesAlive();
        QList<int> qSeen;
        QList<int> qRecordsSeen;
        QTimer qRounds;
        qRounds.setInterval(0);
        connect(&qRounds, &QTimer::timeout, this, [&] {
            qSeen << fnSelectablesAlive();
            qRecordsSeen << ItemGridRecords(nSimulation);
        });
        qRounds.start();
        QTRY_VERIFY_WITH_TIMEOUT(!qSeen.isEmpty() && qSeen.last() == 0 && qRecordsSeen.last() == 0, SettleMs);
        qRounds.stop();
        QVERIFY2(std::any_of(qSeen.begin(), qSeen.end(), [&](int n) { return n > 0 && n < nAliveAtClose; }),
                 "the close deleted its selectables in one round of the window's events");
        QVERIFY2(std::any_of(qRecordsSeen.begin(), qRecordsSeen.end(), [&](int n) { return n > 0 && n < nZones; }),
                 "the close deleted its zones in one round of the window's events");
        QTRY_COMPARE_WITH_TIMEOUT(fnSelectablesAlive(), 0, SettleMs);
        QCOMPARE(ItemGridRecords(nSimulation), 0);
        QVERIFY(CDrawableManager::Instance()->GetDrawables(nView, -1).isEmpty());
    }

    // Two cases of the module at once: an import into the second, cancelled
    // while its zones come in, an import into it then, and its close from its tab leave the
    // first case's zones, grids, rows, drawables and picture as they were.
    void secondCaseBesideAFirst()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const int nFirstZones = 300;
        const int nZones = 3000;
        QVERIFY(WriteZonesWithGrids("first.log", "first.x", nFirstZones));
        QVERIFY(WriteZonesWithGrids("second.log", "second.x", nZones));
        QVERIFY(WriteZonesWithGrids("few.log", "few.x", 4));
        QAction* pImport = Module()->GetAction("Global.log...");
        const qint64 nFirst = NewKovraSimulation();
        const qint64 nFirstView = View();
        qPrompt.m_qFiles << Path("first.log");
        pImport->trigger();
        CKovraSimulation* pFirst = CKovraModule::FindKovraSimulation(nFirst);
        QVERIFY(pFirst);
        QCOMPARE(pFirst->GetItems(0).size(), nFirstZones);
        COpenGLDrawer* pFirstDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        QVERIFY(SettleView(pFirstDrawer));
        const QImage qFirstPicture = pFirstDrawer->grabFramebuffer();
        const QByteArray qFirstState = pFirst->SaveState();
        CItemPanel* pFirstPanel = CSimulationManager::Instance()->GetItemPanel(nFirstView, nFirst);
        QVERIFY(pFirstPanel);
        const auto fnFirstAsItWas = [&]() -> QString {
            QStringList q;
            if (!pFirst->IsStateEqual(qFirstState))
                q << "its state";
            if (pFirst->GetItems(0).size() != nFirstZones)
                q << QString("%1 zones").arg(pFirst->GetItems(0).size());
            if (ItemGridRecords(nFirst) != nFirstZones)
                q << QString("%1 zone grids").arg(ItemGridRecords(nFirst));
            for (const CItem* pZone : pFirst->GetItems(0)) {
                const CItemGrid* pRecord = CGridManager::Instance()->simulationRecord(nFirst)->itemGrid(pZone->GetId());
                if (!pRecord || pRecord->innerCount() != 1 || !pZone->GetMainSelectable(nFirstView)) {
                    q << QString("zone %1").arg(pZone->GetId());
                    break;
                }
            }
            return q.join(", ");
        };
        const QPair<int, int> qFirstRows = PanelRows(pFirstPanel);
        const int nFirstDrawables = CDrawableManager::Instance()->GetDrawables(nFirstView, nFirst).size();
        const int nFirstSelectables = CSelectableManager::Instance()->GetSelectables(nFirstView, nFirst).size();
        QVERIFY(nFirstDrawables > nFirstZones && nFirstSelectables > nFirstZones);
        const auto fnFirstShown = [&] {
            return qMakePair(CDrawableManager::Instance()->GetDrawables(nFirstView, nFirst).size(),
                             CSelectableManager::Instance()->GetSelectables(nFirstView, nFirst).size());
        };

        const qint64 nSecond = NewKovraSimulation();
        QVERIFY(nSecond != nFirst);
        const qint64 nSecondView = View();
        CKovraSimulation* pSecond = CKovraModule::FindKovraSimulation(nSecond);
        QVERIFY(pSecond);
        const QByteArray qSecondBefore = pSecond->SaveState();
        int nShownAtCancel = -1;
        QTimer qTimer;
        qTimer.setInterval(1);
        connect(&qTimer, &QTimer::timeout, this, [&] {
            QProgressDialog* pBox = OpenProgressBox();
            if (!pBox || nShownAtCancel >= 0)
                return;
            int nShown = 0;
            for (const CItem* pZone : pSecond->GetItems(0))
                nShown += pZone->GetMainSelectable(nSecondView) != nullptr;
            // At the first round that shows zones: on a fast machine the
            // rounds between the first zones shown and the last are few.
            if (nShown > 0) {
                nShownAtCancel = nShown;
                pBox->cancel();
            }
        });
        qTimer.start();
        qPrompt.m_qFiles << Path("second.log");
        pImport->trigger();
        qTimer.stop();
        QVERIFY2(nShownAtCancel > 0 && nShownAtCancel < nZones, qPrintable(QString::number(nShownAtCancel)));
        QVERIFY(m_pWindow->statusBar()->currentMessage().contains("was cancelled; nothing was imported"));
        QVERIFY(pSecond->IsStateEqual(qSecondBefore));
        QCOMPARE(pSecond->GetItems(0).size(), 0);
        // The cancelled zones go with the loop's slices, their grids and
        // selectables with them.
        QTRY_COMPARE_WITH_TIMEOUT(ItemGridRecords(nSecond), 0, SettleMs);
        QTRY_VERIFY_WITH_TIMEOUT(CDrawableManager::Instance()->GetDrawables(nSecondView, nSecond).isEmpty(), SettleMs);
        QVERIFY(CSelectableManager::Instance()->GetSelectables(nSecondView, nSecond).isEmpty());
        QCOMPARE(fnFirstAsItWas(), QString());
        QCOMPARE(PanelRows(pFirstPanel), qFirstRows);
        QCOMPARE(fnFirstShown(), qMakePair(nFirstDrawables, nFirstSelectables));

        // An import into the second case then takes its own ids and grids.
        qPrompt.m_qFiles << Path("few.log");
        pImport->trigger();
        QCOMPARE(pSecond->GetItems(0).size(), 4);
        QCOMPARE(ItemGridRecords(nSecond), 4);
        QCOMPARE(fnFirstAsItWas(), QString());
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));

        // The second case's close from its tab, its questions answered,
        // frees it alone.
        QVERIFY(CloseFromTab(qPrompt, nSecond));
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nSecond));
        QCOMPARE(ItemGridRecords(nSecond), 0);
        QTRY_VERIFY_WITH_TIMEOUT(CDrawableManager::Instance()->GetDrawables(nSecondView, nSecond).isEmpty(), SettleMs);
        QVERIFY(CSelectableManager::Instance()->GetSelectables(nSecondView, nSecond).isEmpty());
        QCOMPARE(fnFirstAsItWas(), QString());
        QCOMPARE(PanelRows(pFirstPanel), qFirstRows);
        QCOMPARE(fnFirstShown(), qMakePair(nFirstDrawables, nFirstSelectables));
        // The first case's view, shown again, draws what it drew.
        QTRY_VERIFY_WITH_TIMEOUT(SimulationTab(nFirst) >= 0 && m_pWindow->GetActiveSimulationId() == nFirst, SettleMs);
        QVERIFY(SettleView(pFirstDrawer));
        QCOMPARE(pFirstDrawer->grabFramebuffer(), qFirstPicture);
        CSimulationManager::Instance()->DiscardSimulation(nFirst);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A case of many zones saved, closed from its tab (saved: no question
    // of unsaved data) and opened again comes back with its zones, their
    // grids, rows, drawables and selectables, and draws the picture it drew.
    void savedCaseOfManyZonesReopens()
    {
        CCurrentDirGuard qDirGuard;
        // Told of every step of a progress box, before the box answers.
        struct SWatchedPrompt : CScriptedPrompt
        {
            bool ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
            {
                if (m_fnStep)
                    m_fnStep(sLabel, nDone);
                return CScriptedPrompt::ReportProgress(sTitle, sLabel, nDone, nTotal);
            }
            std::function<void(const QString&, qint64)> m_fnStep;
        } qPrompt;
        CScriptedGridIssues qIssues;
        const int nZones = 1000;
        QVERIFY(WriteZonesWithGrids("saved.log", "saved.x", nZones));
        const qint64 nSimulation = NewKovraSimulation();
        qPrompt.m_qFiles << Path("saved.log");
        Module()->GetAction("Global.log...")->trigger();
        QCOMPARE(CKovraModule::FindKovraSimulation(nSimulation)->GetItems(0).size(), nZones);
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
        // A zone and its six conditions each, their rows put in after the
        // import in rounds (a busy machine takes longer).
        QTRY_COMPARE_WITH_TIMEOUT(CategoryRows(PanelOf(nSimulation)), nZones * 7, SettleMs);
        const QImage qPicture = m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer();
        const auto fnShown = [this](qint64 nId) {
            const qint64 nView = View();
            return std::make_tuple(CDrawableManager::Instance()->GetDrawables(nView, nId).size(),
                                   CSelectableManager::Instance()->GetSelectables(nView, nId).size(),
                                   PanelRows(CSimulationManager::Instance()->GetItemPanel(nView, nId)));
        };
        const auto qShown = fnShown(nSimulation);
        QVERIFY(std::get<0>(qShown) > nZones && std::get<2>(qShown).first > nZones);
        // The save shows how far it is; Cancel at any stretch of it (the
        // items' data, the views' states, the file's slices) leaves no file,
        // or the file there as it was, and the case unsaved under its name.
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        {
            const int nInterval = CLoadProgress::SetInterval(0);
            const auto qInterval = qScopeGuard([&] { CLoadProgress::SetInterval(nInterval); });
            QVERIFY(Write("saved.orvik", "what was there"));
            const QByteArray qSavedBefore = pSimulation->GetSavedState();
            for (const QString& sTarget : {QString("new.orvik"), QString("saved.orvik")})
                for (const qint64 nCancelAt : {1, 200, 450, 700, 900}) {
                    m_pWindow->statusBar()->clearMessage();
                    qPrompt.m_qProgress.clear();
                    qPrompt.m_qMessages.clear();
                    qPrompt.m_nCancelProgressAt = nCancelAt;
                    qPrompt.m_qFiles << Path(sTarget);
                    m_pWindow->GetAction("Save As...")->trigger();
                    qPrompt.m_nCancelProgressAt = -1;
                    const QString sCase = sTarget + " " + QString::number(nCancelAt);
                    QVERIFY2(qPrompt.m_qProgress.filter("Saving " + sTarget).size() > 1, qPrintable(sCase));
                    QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                             qPrintable(qPrompt.m_qMessages.join('\n')));
                    QVERIFY2(m_pWindow->statusBar()->currentMessage().contains("was cancelled"), qPrintable(sCase));
                    QCOMPARE(pSimulation->GetFileName(), QString());
                    QVERIFY(pSimulation->GetSavedState() == qSavedBefore);
                    QVERIFY(!QFile::exists(Path("new.orvik")));
                    QFile qThere(Path("saved.orvik"));
                    QVERIFY(qThere.open(QIODevice::ReadOnly));
                    QCOMPARE(qThere.readAll(), QByteArray("what was there"));
                }
            qPrompt.m_qProgress.clear();
            QVERIFY(WindowPixels::SaveAs(*m_pWindow, qPrompt, Path("saved.orvik")));
            // The bar went forward to its end.
            const QStringList qSteps = qPrompt.m_qProgress.filter("Saving saved.orvik");
            QVERIFY(qSteps.size() > 10);
            qint64 nLast = -1;
            for (const QString& sStep : qSteps) {
                const qint64 nDone = sStep.section(':', -1).section('/', 0, 0).toLongLong();
                QVERIFY2(nDone >= nLast, qPrintable(qSteps.join('\n')));
                nLast = nDone;
            }
            QVERIFY(pSimulation->GetSavedState() != qSavedBefore);
        }
        // A field still being edited when the save comes finishes its edit
        // first: its value is in the file (not applied when the box takes
        // the focus, in the middle of the writing), and the field has the
        // focus back.
        {
            QLineEdit qField(m_pWindow.get());
            qField.show();
            m_pWindow->activateWindow();
            qField.setFocus();
            QTRY_VERIFY(qField.hasFocus());
            int nApplied = 0;
            connect(&qField, &QLineEdit::editingFinished, [&] {
                ++nApplied;
                pSimulation->GetItems(0).first()->SetText(0, "edited in a field");
            });
            QTest::keyClicks(&qField, "x");
            m_pWindow->GetAction("Save")->trigger();
            QCOMPARE(nApplied, 1);
            QVERIFY(pSimulation->GetSavedState() == pSimulation->Serialize());
            QTRY_VERIFY(qField.hasFocus());
        }

        // Changed since the save at its last zone, the case asks before it
        // closes (kept open on No: the comparison reaches the last record);
        // changed back, it asks nothing (below).
        {
            CItem* pLast = pSimulation->GetItems(0).last();
            const QString sLastText = pLast->GetText(0);
            pLast->SetText(0, "changed after the save");
            auto* pTabs = m_pWindow->findChild<QTabWidget*>("m_pSimulationTabList");
            qPrompt.m_qMessages.clear();
            qPrompt.m_bAnswerYes = false;
            emit pTabs->tabCloseRequested(SimulationTab(nSimulation));
            QVERIFY2(!qPrompt.m_qMessages.filter("data is not saved").isEmpty(),
                     qPrintable(qPrompt.m_qMessages.join('\n')));
            QVERIFY(CSimulationManager::Instance()->GetSimulation(nSimulation));
            pLast->SetText(0, sLastText);
        }

        // (The field's edit reached the item alone, not its rows.)
        const QStringList qTexts =
            PanelTexts(nSimulation).replaceInStrings(QRegularExpression("^block0\\|"), "edited in a field|");
        QVERIFY(CloseFromTab(qPrompt, nSimulation));
        QVERIFY2(qPrompt.m_qMessages.filter("data is not saved").isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nSimulation));
        QTRY_COMPARE_WITH_TIMEOUT(ItemGridRecords(nSimulation), 0, SettleMs);

        // The open shows how far it is; Cancel at any stretch of it (the
        // items read, their selectables, the display applied, the states
        // kept) leaves no simulation, no grid record, and says so; another
        // case of the module, open and active meanwhile, keeps its items,
        // rows and picture (the view's camera too).
        // (Its blocks are boxes side by side, so that its picture shows them.)
        const auto fnBox = [](int b, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i + 3 * (b % 6)), double(j + 4 * (b / 6)), double(k));
        };
        QVERIFY(GridFixture::WritePlot3D(Path("other.x"), QVector<IVector3D>(30, IVector3D(3, 4, 5)), fnBox) &&
                Write("other.log", ZonesLog(30, "block", Path("other.x").toUtf8())));
        const qint64 nOther = NewKovraSimulation();
        qPrompt.m_qFiles << Path("other.log");
        Module()->GetAction("Global.log...")->trigger();
        QCOMPARE(CKovraModule::FindKovraSimulation(nOther)->GetItems(0).size(), 30);
        m_pWindow->GetAction("Zoom To Fit")->trigger();
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
        const QImage qOtherPicture = m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer();
        const auto qOtherShown = fnShown(nOther);
        const int nIntervalBefore = CLoadProgress::SetInterval(0);
        const auto qIntervalGuard = qScopeGuard([&] { CLoadProgress::SetInterval(nIntervalBefore); });
        const QVector<qint64> qIdsBefore = CSimulationManager::Instance()->GetSimulationIds();
        const int nRecordsBefore = RecordsHoldingItems();
        // (At 50, the file's frame is being read: no simulation is made.)
        for (const qint64 nCancelAt : {50, 100, 400, 550, 700, 850, 950}) {
            qPrompt.m_qMessages.clear();
            qPrompt.m_qProgress.clear();
            qPrompt.m_nCancelProgressAt = nCancelAt;
            // The file's reading reports before the simulation is made.
            int nBeforeMade = 0;
            int nAfterMade = 0;
            qPrompt.m_fnStep = [&](const QString&, qint64) {
                const bool bMade = CSimulationManager::Instance()->GetSimulationIds().size() > qIdsBefore.size();
                (bMade ? nAfterMade : nBeforeMade) += 1;
            };
            m_pWindow->SlotOpenSimulation(Path("saved.orvik"));
            qPrompt.m_fnStep = nullptr;
            qPrompt.m_nCancelProgressAt = -1;
            QVERIFY(nBeforeMade > 0);
            const QStringList qSteps = qPrompt.m_qProgress.filter("Opening saved.orvik");
            QVERIFY2(qSteps.size() > 1, qPrintable(QString::number(nCancelAt)));
            if (nCancelAt < 100) {
                for (const QString& sStep : qSteps.mid(0, qSteps.size() - 1))
                    QVERIFY2(sStep.section(':', -1).section('/', 0, 0).toLongLong() < 100, qPrintable(qSteps.join('\n')));
                QCOMPARE(nAfterMade, 0);
            }
            QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                     qPrintable(qPrompt.m_qMessages.join('\n')));
            QCOMPARE(CSimulationManager::Instance()->GetSimulationIds(), qIdsBefore);
            QVERIFY(m_pWindow->statusBar()->currentMessage().contains("was cancelled"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTRY_COMPARE_WITH_TIMEOUT(RecordsHoldingItems(), nRecordsBefore, SettleMs);
            QCOMPARE(ItemGridRecords(nOther), 30);
            QCOMPARE(m_pWindow->GetActiveSimulationId(), nOther);
            QCOMPARE(fnShown(nOther), qOtherShown);
            QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
            const QImage qNow = m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer();
            QCOMPARE(qNow, qOtherPicture);
            QVERIFY(Module()->GetAction("Global.log...")->isEnabled());
        }

        qPrompt.m_qMessages.clear();
        qPrompt.m_qProgress.clear();
        // The rows of the zones read so far come in the reading's rounds,
        // its box still up (made all at its end, they held the window).
        int nRowsWhileRead = -1;
        bool bReadingBox = true;
        qPrompt.m_fnStep = [&](const QString& sLabel, qint64 nDone) {
            if (!bReadingBox || !sLabel.startsWith("Opening saved.orvik"))
                return;
            const QVector<qint64> qIds = CSimulationManager::Instance()->GetSimulationIds();
            if (const CItemPanel* pPanel = qIds.isEmpty() ? nullptr : PanelOf(qIds.last()))
                nRowsWhileRead = std::max(nRowsWhileRead, CategoryRows(pPanel));
            bReadingBox = nDone < 1000;
        };
        m_pWindow->SlotOpenSimulation(Path("saved.orvik"));
        qPrompt.m_fnStep = nullptr;
        QVERIFY2(nRowsWhileRead > 0 && nRowsWhileRead < nZones * 7, qPrintable(QString::number(nRowsWhileRead)));
        const qint64 nOpened = m_pWindow->GetActiveSimulationId();
        // The bar went forward only in each of its boxes (the reading's,
        // and the states' after the views showed the case), and closed.
        const QStringList qSteps = qPrompt.m_qProgress.filter("Opening saved.orvik");
        QVERIFY(qSteps.size() > 10);
        QVERIFY(qSteps.last().endsWith("1000/1000"));
        qint64 nLastShown = -1;
        for (const QString& sStep : qSteps) {
            const qint64 nDone = sStep.section(':', -1).section('/', 0, 0).toLongLong();
            QVERIFY2(nDone >= nLastShown, qPrintable(qSteps.join('\n')));
            nLastShown = nDone == 1000 ? -1 : nDone;
        }
        CKovraSimulation* pOpened = CKovraModule::FindKovraSimulation(nOpened);
        QVERIFY2(pOpened, qPrintable(qPrompt.m_qMessages.join('\n')));
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        QCOMPARE(pOpened->GetItems(0).size(), nZones);
        QCOMPARE(ItemGridRecords(nOpened), nZones);
        for (const CItem* pZone : pOpened->GetItems(0)) {
            const CItemGrid* pRecord = CGridManager::Instance()->simulationRecord(nOpened)->itemGrid(pZone->GetId());
            QVERIFY(pRecord && pRecord->innerCount() == 1);
        }
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
        QCOMPARE(fnShown(nOpened), qShown);
        QCOMPARE(PanelTexts(nOpened), qTexts);
        QCOMPARE(m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer(), qPicture);

        // Closed and opened again at once, while the closed case's zones are
        // still being deleted: the case comes back whole, and the closed
        // one's zones all go.
        QVERIFY(CloseFromTab(qPrompt, nOpened));
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nOpened));
        QVERIFY(ItemGridRecords(nOpened) > 0);
        m_pWindow->SlotOpenSimulation(Path("saved.orvik"));
        const qint64 nAgain = m_pWindow->GetActiveSimulationId();
        QVERIFY(nAgain != nOpened && CKovraModule::FindKovraSimulation(nAgain));
        QCOMPARE(ItemGridRecords(nAgain), nZones);
        QTRY_COMPARE_WITH_TIMEOUT(ItemGridRecords(nOpened), 0, SettleMs);
        QCOMPARE(ItemGridRecords(nAgain), nZones);
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
        QCOMPARE(fnShown(nAgain), qShown);
        QCOMPARE(PanelTexts(nAgain), qTexts);
        QCOMPARE(m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer(), qPicture);
        CSimulationManager::Instance()->DiscardSimulation(nAgain);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The partner patch of a condition whose family is not paired is made
    // only when it is needed: a case imported with symmetry on the I-min
    // faces, those then made periodic and shaded, draws, lists and saves
    // its drawables as a case imported periodic and shaded the same way,
    // and takes that case's view states as they were written.
    void partnerMadeWhenItsFamilyIsPaired()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        const int nZones = 12;
        const auto fnBox = [](int b, qint64 i, qint64 j, qint64 k) {
            // The I faces slanted, so that a view along K sees them.
            return DVector3D(double(i + 8 * (b % 4)) + 0.8 * double(k), double(j + 6 * (b / 4)), double(k));
        };
        QVERIFY(GridFixture::WritePlot3D(Path("paired.x"), QVector<IVector3D>(nZones, IVector3D(3, 4, 5)), fnBox));
        QByteArray qLog = ZonesLog(nZones, "paired", Path("paired.x").toUtf8());
        QVERIFY(Write("symmetry.log", QByteArray(qLog).replace("# Imin; j=1,4; k=1,5; noslip", "# Imin; j=1,4; k=1,5; symmetry")));
        QVERIFY(Write("periodic.log", qLog.replace("# Imin; j=1,4; k=1,5; noslip", "# Imin; j=1,4; k=1,5; periodic")));
        // What a case shows and keeps: its picture, each of its drawables'
        // records in the registry's order, and its view state.
        struct SCase
        {
            QImage qPicture;
            QVector<QByteArray> qRecords;
            QVector<QByteArray> qViewStates;
        };
        const auto fnZones = [](qint64 nSimulation) {
            QVector<CZone*> q;
            for (CItem* pItem : CKovraModule::FindKovraSimulation(nSimulation)->GetItems(0))
                q << dynamic_cast<CZone*>(pItem);
            return q;
        };
        const auto fnCase = [&](qint64 nSimulation, SCase& c) {
            m_pWindow->GetAction("Zoom To Fit")->trigger();
            QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
            c.qPicture = m_pWindow->GetActiveViewer()->GetDrawer()->grabFramebuffer();
            c.qRecords.clear();
            for (const IDrawable* p : CDrawableManager::Instance()->GetDrawables(View(), nSimulation))
                c.qRecords << p->SaveToByteArray();
            c.qViewStates.clear();
            for (const CZone* pZone : fnZones(nSimulation))
                c.qViewStates << pZone->GetViewState(View());
        };
        // The I-min conditions shaded (made periodic first when bTurn).
        const auto fnShade = [&](qint64 nSimulation, bool bTurn) {
            CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
            QVERIFY(pSimulation);
            for (CItem* pItem : pSimulation->GetItems(0)) {
                auto* pZone = dynamic_cast<CZone*>(pItem);
                QVERIFY(pZone);
                for (qint64 nBC : pZone->GetBCIds()) {
                    if (pZone->GetBCFace(nBC) != 0)
                        continue;
                    if (bTurn)
                        pZone->SetBCType(nBC, 4);
                    for (ISelectable* p : pZone->GetBCSelectables(View(), nBC))
                        p->SetDisplayType(2, false);
                }
            }
        };
        SCase qSymmetry, qPeriodic, qTurned, qReopened;
        // (A first import makes the partners of the first condition of each
        // shading, as a fresh partner's answers are taken from them: both
        // cases compared come after it.)
        for (const char* szLog : {"symmetry.log", "periodic.log"}) {
            const qint64 nSimulation = NewCaseImporting(qPrompt, szLog);
            QCOMPARE(CKovraModule::FindKovraSimulation(nSimulation)->GetItems(0).size(), nZones);
            fnShade(nSimulation, false);
            fnCase(nSimulation, szLog == QByteArray("periodic.log") ? qPeriodic : qSymmetry);
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The periodic partners shaded show (on the I-max faces).
        QVERIFY(qSymmetry.qPicture != qPeriodic.qPicture);
        const qint64 nSimulation = NewCaseImporting(qPrompt, "symmetry.log");
        auto qDiscard = qScopeGuard([&] {
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        // Six conditions a zone, the partners of the first family of each
        // shading made (what a fresh partner answers is taken from them).
        const int nMade = CDrawableManager::Instance()->GetDrawables(View(), nSimulation).size();
        QVERIFY2(nMade < int(qPeriodic.qRecords.size()), qPrintable(QString::number(nMade)));
        fnShade(nSimulation, true);
        fnCase(nSimulation, qTurned);

        QCOMPARE(qTurned.qRecords.size(), qPeriodic.qRecords.size());
        QVERIFY(qTurned.qRecords == qPeriodic.qRecords);
        QVERIFY(qTurned.qViewStates == qPeriodic.qViewStates);
        QCOMPARE(qTurned.qPicture, qPeriodic.qPicture);
        // The states stored read back as they were written.
        const QVector<CZone*> qZones = fnZones(nSimulation);
        for (int z = 0; z < qZones.size(); ++z)
            QVERIFY(qZones[z]->SetViewState(View(), qPeriodic.qViewStates[z]));
        fnCase(nSimulation, qReopened);
        QVERIFY(qReopened.qRecords == qPeriodic.qRecords);
        QCOMPARE(qReopened.qPicture, qPeriodic.qPicture);
    }

    // A log whose zones name a grid file that is missing, one cut short and
    // one whose header names a block larger than a grid file may hold: the
    // import's question names each file and why its grids are not shown,
    // the window answering at once, and the zones of the whole file draw.
    void unreadableGridFilesSayWhy()
    {
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        const auto fnBox = [](int b, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i + 3 * (b % 10)), double(j + 4 * (b / 10)), double(k));
        };
        const QVector<IVector3D> qBlocks(100, IVector3D(3, 4, 5));
        QVERIFY(GridFixture::WritePlot3D(Path("whole.x"), qBlocks, fnBox));
        QVERIFY(GridFixture::WritePlot3D(Path("short.x"), qBlocks, fnBox));
        qint64 nShortSize = 0;
        {
            QFile qFile(Path("short.x"));
            QVERIFY(qFile.open(QIODevice::ReadWrite) && qFile.resize(qFile.size() / 2));
            nShortSize = qFile.size();
        }
        {
            // One framed block of 100,000 x 4 x 5 points, and a few bytes.
            QByteArray q;
            const auto fnInt = [&q](qint32 n) { q.append(reinterpret_cast<const char*>(&n), 4); };
            for (qint32 n : {4, 1, 4, 12, 100000, 4, 5, 12})
                fnInt(n);
            QVERIFY(Write("huge.x", q + QByteArray(64, '\0')));
        }
        // The zones of each file, as the solver writes them one after another.
        QByteArray qLog;
        for (const char* szFile : {"whole", "gone", "short", "huge"}) {
            QByteArray q = ZonesLog(szFile == QByteArray("huge") ? 1 : 100, szFile, Path(QString(szFile) + ".x").toUtf8());
            q.chop(QByteArray("#############\n").size());
            qLog += qLog.isEmpty() ? q : q.mid(q.indexOf("# zone "));
        }
        qLog.replace("# zone huge0\n# zone size: 3 x 4 x 5", "# zone huge0\n# zone size: 100000 x 4 x 5");
        QVERIFY(Write("unreadable.log", qLog + "#############\n"));
        QStringList qAsked;
        qPrompt.m_qDialogRunners << [&qAsked](QDialog& qDialog) {
            const auto* pHeadline = qDialog.findChild<QLabel*>("m_pHeadlineT");
            const auto* pNamed = qDialog.findChild<QLabel*>("m_pMissingGridsT");
            qAsked << qDialog.windowTitle() << (pHeadline ? pHeadline->text() : "no headline")
                   << (pNamed ? pNamed->text() : "no names");
            return int(QDialog::Accepted);
        };
        const qint64 nSimulation = NewKovraSimulation();
        auto qDiscard = qScopeGuard([nSimulation] {
            CSimulationManager::Instance()->DiscardSimulation(nSimulation);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        const QImage qEmpty = WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32);
        QElapsedTimer qTime;
        qTime.start();
        qPrompt.m_qFiles << Path("unreadable.log");
        Module()->GetAction("Global.log...")->trigger();
        QVERIFY2(qTime.elapsed() < 10000, qPrintable(QString::number(qTime.elapsed())));
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetItems(0).size(), 301);
        QCOMPARE(ItemGridRecords(nSimulation), 100);
        QVERIFY2(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        // The missing file first, as before; the others each with why.
        QCOMPARE(qAsked.size(), 3);
        QCOMPARE(qAsked[0], QString("Grid Not Found"));
        QCOMPARE(qAsked[1], QString("%1 was not found. 100 items effected.").arg(Path("gone.x")));
        // One line for the files not found, one for those that cannot be
        // read, each with why.
        const QStringList qLines = qAsked[2].split('\n');
        QCOMPARE(qLines.size(), 2);
        QStringList qGone, qShort;
        for (int n = 0; n < 20; ++n) {
            qGone << QString("gone%1").arg(n);
            qShort << QString("short%1").arg(n);
        }
        QCOMPARE(qLines[0], QString("Grids not found: %1 and 80 more (%2)").arg(qGone.join(", "), Path("gone.x")));
        QCOMPARE(qLines[1], QString("Grids that cannot be read: %1 and 80 more (%2: it ends after %3 bytes, before "
                                    "the points of its 100 blocks: the file was cut short); huge0 (%4: its block 1 "
                                    "is 100000 x 4 x 5 points, more than the 32000 a side a grid file may hold)")
                                .arg(qShort.join(", "), Path("short.x"))
                                .arg(nShortSize)
                                .arg(Path("huge.x")));
        // The zones of the whole file are drawn: their centres' pixels are
        // not those of the empty view (the axes' corner left out).
        m_pWindow->GetAction("Zoom To Fit")->trigger();
        QVERIFY(SettleView(m_pWindow->GetActiveViewer()->GetDrawer()));
        const QImage qShown = WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(qShown.size(), qEmpty.size());
        for (int b : {5, 9, 55, 99}) {
            const QPoint q = WindowPixels::Project(*m_pWindow, fnBox(b, 2, 2, 5) + DVector3D(0.5, 0.5, 0.0));
            QVERIFY2(qShown.rect().contains(q) && qShown.pixel(q) != qEmpty.pixel(q),
                     qPrintable(QString("zone %1 at %2,%3").arg(b).arg(q.x()).arg(q.y())));
        }
    }

    // Zones of cells of a thousandth far from the origin (around 1e5 and
    // -3e5) and zones of unit size: the view fitted to them draws what it
    // draws of the same zones at the origin, and a click on a zone's centre
    // selects that zone; so too with the view turned about the zones'
    // middle and with a view matrix set. A float's step at 1e5 (1/128) is larger than those cells: the
    // view draws them relative to an origin near them.
    // A zone clicked in the view at the import's first whole frame, while
    // the panel's rows still wait to go in: the view selects it at once and
    // its header counts it, without the rows made for it; they then come in
    // as they do without the click, the row of what was picked selected (a
    // face picked, as the toggles first are, has none).
    void zoneClickedWhileTheRowsWait_data()
    {
        QTest::addColumn<bool>("bZonesAlone");
        QTest::newRow("face picked") << false;
        QTest::newRow("zones alone toggled") << true;
    }

    void zoneClickedWhileTheRowsWait()
    {
        QFETCH(bool, bZonesAlone);
        WindowPixels::DiscardSimulations();
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        // Side by side in rows of 40, a cell apart; 7 rows each: an import
        // long enough for rounds, and more than one slice of rows (under the
        // sanitizer, many times slower, 2,000 zones are plenty).
        const int nZones = UnderSanitizer ? 2000 : 6000;
        const int nPicked = nZones - 1;
        const auto fnPoint = [](int b, qint64 i, qint64 j, qint64 k) {
            return DVector3D(0.5 * (double(i) + 4.0 * (b % 40)), 0.5 * (double(j) + 5.0 * (b / 40)), 0.5 * double(k));
        };
        QVERIFY(GridFixture::WritePlot3D(Path("waiting.x"), QVector<IVector3D>(nZones, IVector3D(3, 4, 5)), fnPoint));
        QVERIFY(Write("waiting.log", ZonesLog(nZones, "block", Path("waiting.x").toUtf8())));
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        pDrawer->SetViewMatrix(QMatrix4x4());
        QList<QAction*> qUnchecked;
        auto qRestore = qScopeGuard([&] {
            pDrawer->SetViewMatrix(QMatrix4x4());
            for (QAction* pToggle : qAsConst(qUnchecked))
                pToggle->setChecked(true);
        });
        if (bZonesAlone)
            for (QAction* pToggle : Module()->GetToggleActions())
                if (pToggle->isChecked() && pToggle->text() != "Zones") {
                    pToggle->setChecked(false);
                    qUnchecked << pToggle;
                }
        CSelectableManager* pManager = CSelectableManager::Instance();
        QStringList qUnclicked;
        for (const bool bClick : {false, true}) {
            const qint64 nSimulation = NewKovraSimulation();
            auto qDiscard = qScopeGuard([nSimulation] {
                CSimulationManager::Instance()->DiscardSimulation(nSimulation);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
            CItemPanel* pPanel = PanelOf(nSimulation);
            QVERIFY(pPanel);
            const auto* pCategories = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
            const auto fnZonesHeader = [pCategories] {
                for (int i = 0; i < pCategories->topLevelItemCount(); ++i)
                    if (pCategories->topLevelItem(i)->text(0).startsWith("Zones"))
                        return pCategories->topLevelItem(i)->text(0);
                return QString();
            };
            bool bImported = false;
            bool bClicked = false;
            bool bWaited = false;
            int nRowsAtClick = -1;
            QString sHeaderAtClick;
            QList<ISelectable*> qSelectedAtClick;
            const QMetaObject::Connection q = connect(pDrawer, &QOpenGLWidget::frameSwapped, [&] {
                if (!bClick || !bImported || bClicked || pDrawer->HasBuildsLeft())
                    return;
                bClicked = true;
                bWaited = CItemPanel::HasRowsToPut(nSimulation);
                // The middle of the zone's top face.
                WindowPixels::ClickAt(*m_pWindow, WindowPixels::Project(*m_pWindow, fnPoint(nPicked, 1, 1, 4)
                                                                                      + DVector3D(0.0, 0.25, 0.0)));
                qSelectedAtClick = pManager->GetSelectedSelectables(View(), nSimulation, -1);
                nRowsAtClick = CategoryRows(pPanel);
                sHeaderAtClick = fnZonesHeader();
            });
            auto qDisconnect = qScopeGuard([q] { QObject::disconnect(q); });
            qPrompt.m_qFiles << Path("waiting.log");
            Module()->GetAction("Global.log...")->trigger();
            bImported = true;
            CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
            QVERIFY(pSimulation);
            QCOMPARE(pSimulation->GetItems(0).size(), nZones);
            QVERIFY(SettleView(pDrawer));
            QTRY_COMPARE_WITH_TIMEOUT(CategoryRows(pPanel), nZones * 7, SettleMs);
            if (!bClick) {
                qUnclicked = PanelTexts(nSimulation);
                continue;
            }
            QVERIFY(bClicked);
            // (A zone beside the one aimed at may be the one the pixel
            // shows: they are a few pixels wide.)
            QCOMPARE(qSelectedAtClick.size(), 1);
            const CItem* pZone = nullptr;
            for (const CItem* p : pSimulation->GetItems(0))
                pZone = p->GetId() == qSelectedAtClick.first()->GetItemId() ? p : pZone;
            QVERIFY(pZone);
            QCOMPARE(qSelectedAtClick.first()->GetMask(), bZonesAlone ? CZone::ZoneMask : CZone::FaceMask);
            const QString sUncounted = QString("Zones (0 / %1)").arg(nZones);
            const QString sCounted = bZonesAlone ? QString("Zones (1 / %1)").arg(nZones) : sUncounted;
            if (bWaited) {
                QVERIFY2(nRowsAtClick < nZones * 7, qPrintable(QString::number(nRowsAtClick)));
                QCOMPARE(sHeaderAtClick, sCounted);
            } else {
                qWarning("the rows were all in at the first whole frame: the click found none waiting");
            }
            QCOMPARE(pManager->GetSelectedSelectables(View(), nSimulation, -1), qSelectedAtClick);
            QCOMPARE(fnZonesHeader(), sCounted);
            const QList<QTreeWidgetItem*> qRows = pCategories->selectedItems();
            QCOMPARE(qRows.size(), bZonesAlone ? 1 : 0);
            if (bZonesAlone)
                QCOMPARE(qRows.first()->text(0), pZone->GetText(0));
            QCOMPARE(SelectedPanelRows(pPanel), bZonesAlone ? qMakePair(1, 1) : qMakePair(0, 0));
            // The rows as without the click but for the zones' count.
            QStringList qClicked = PanelTexts(nSimulation);
            qClicked.replaceInStrings(sCounted, sUncounted);
            QCOMPARE(qClicked, qUnclicked);
        }
    }

    void zonesFarFromTheOrigin_data()
    {
        QTest::addColumn<double>("dCell");
        QTest::addColumn<double>("dOrigin");
        QTest::newRow("cells of a thousandth at 1e5") << 1e-3 << 1e5;
        QTest::newRow("cells of a thousandth at -3e5") << 1e-3 << -3e5;
        QTest::newRow("zones of unit size at 1e5") << 0.5 << 1e5;
    }

    void zonesFarFromTheOrigin()
    {
        QFETCH(double, dCell);
        QFETCH(double, dOrigin);
        // The view shows these zones alone (an earlier test may leave a case
        // open in it).
        WindowPixels::DiscardSimulations();
        CCurrentDirGuard qDirGuard;
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        // Blocks of 2 x 3 x 4 cells in rows of 20, a cell apart.
        const int nZones = 200;
        const QList<int> qPicked{0, 19, 57, 199};
        // The pictures and zone centres at the origin, fitted and turned.
        QImage qNear[3];
        QVector<QPoint> qCentres[3];
        QStringList qNearPicks[3];
        // (The view seen along z again for the tests after.)
        auto qAlongZ = qScopeGuard([this] { m_pWindow->GetActiveViewer()->GetDrawer()->SetViewMatrix(QMatrix4x4()); });
        for (const double dAt : {0.0, dOrigin}) {
            const auto fnPoint = [=](int b, qint64 i, qint64 j, qint64 k) {
                return DVector3D(dAt + dCell * (double(i) + 4.0 * (b % 20)), dAt + dCell * (double(j) + 5.0 * (b / 20)),
                                 dCell * double(k));
            };
            const QString sName = dAt == 0.0 ? "near" : "far";
            QVERIFY(GridFixture::WritePlot3D(Path(sName + ".x"), QVector<IVector3D>(nZones, IVector3D(3, 4, 5)), fnPoint));
            QVERIFY(Write(sName + ".log", ZonesLog(nZones, "block", Path(sName + ".x").toUtf8())));
            const qint64 nSimulation = NewCaseImporting(qPrompt, sName + ".log");
            auto qDiscard = qScopeGuard([nSimulation] {
                CSimulationManager::Instance()->DiscardSimulation(nSimulation);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
            CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
            QVERIFY(pSimulation);
            QCOMPARE(pSimulation->GetItems(0).size(), nZones);
            // (Fitted whatever the view held before, seen along z.)
            COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->IsFitPending(), SettleMs);
            pDrawer->SetViewMatrix(QMatrix4x4());
            m_pWindow->GetAction("Zoom To Fit")->trigger();
            QVERIFY(SettleView(pDrawer));
            const DVector3D dMiddle = (fnPoint(0, 0, 0, 0) + fnPoint(nZones - 1, 2, 3, 4)) * 0.5;
            for (int nTurned = 0; nTurned < 3; ++nTurned) {
                if (nTurned == 1) {
                    // In the screen's plane, then tilted.
                    pDrawer->RotateAboutViewAxis(30.0, dMiddle, 2);
                    pDrawer->RotateAboutViewAxis(25.0, dMiddle, 0);
                    QVERIFY(SettleView(pDrawer));
                }
                if (nTurned == 2) {
                    // A view matrix set, as a standard view sets it.
                    QMatrix4x4 qTurn;
                    qTurn.rotate(40.0f, 1.0f, 0.5f, 0.0f);
                    pDrawer->TurnViewMatrix(qTurn);
                    QVERIFY(SettleView(pDrawer));
                }
                const QImage qShown = pDrawer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
                if (dAt == 0.0) {
                    // (The middle of each zone's top face.)
                    qNear[nTurned] = qShown;
                    for (int b : qPicked)
                        qCentres[nTurned] << WindowPixels::Project(*m_pWindow, fnPoint(b, 1, 1, 4)
                                                                       + DVector3D(0.0, 0.5, 0.0) * dCell);
                } else {
                    // The same picture, but for the odd pixel at the zones'
                    // edges.
                    QCOMPARE(qShown.size(), qNear[nTurned].size());
                    int nDiffering = 0;
                    for (int y = 0; y < qShown.height(); ++y)
                        for (int x = 0; x < qShown.width(); ++x)
                            nDiffering += qShown.pixel(x, y) != qNear[nTurned].pixel(x, y);
                    QVERIFY2(nDiffering < qShown.width() * qShown.height() / 100,
                             qPrintable(QString("turned %1: %2").arg(nTurned).arg(nDiffering)));
                }
                // What each click selects: the zone clicked (the view turned,
                // what it selects at the origin).
                QStringList qPicks;
                for (int n = 0; n < qPicked.size(); ++n) {
                    CSelectableManager::Instance()->DeselectAll(View(), nSimulation);
                    WindowPixels::ClickAt(*m_pWindow, qCentres[nTurned][n]);
                    const QList<ISelectable*> qSelected =
                        CSelectableManager::Instance()->GetSelectedSelectables(View(), nSimulation, -1);
                    int nPicked = -1;
                    for (int b = 0; b < nZones && qSelected.size() == 1; ++b)
                        if (pSimulation->GetItems(0).at(b)->GetId() == qSelected.first()->GetItemId())
                            nPicked = b;
                    qPicks << QString::number(nPicked);
                }
                if (dAt == 0.0)
                    qNearPicks[nTurned] = qPicks;
                QStringList qExpected = qNearPicks[nTurned];
                if (nTurned == 0)
                    qExpected = QStringList{"0", "19", "57", "199"};
                QCOMPARE(qPicks.join(", "), qExpected.join(", "));
            }
        }
    }

    // Edit > Undo and Redo of an import of many zones show how far they
    // are, the window taking its events meanwhile (a redo of 100,000 zones
    // held it for 20 s); Cancel at any stretch (the state kept, the snapshot
    // restored, the steps compared) leaves the case, its picture and both
    // stacks as they were; the step done whole gives what the import did.
    void undoAndRedoOfManyZones()
    {
        CCurrentDirGuard qDirGuard;
        // The real box, which takes the window's events; Cancel once the
        // bar reaches m_nCancelAt thousandths (never while negative).
        struct SBoxPrompt : CScriptedPrompt
        {
            bool ReportProgress(const QString& sTitle, const QString& sLabel, qint64 nDone, qint64 nTotal) override
            {
                CScriptedPrompt::ReportProgress(sTitle, sLabel, nDone, nTotal);
                if (m_fnStep)
                    m_fnStep(nDone);
                const bool bGoOn = IUserPrompt::ReportProgress(sTitle, sLabel, nDone, nTotal);
                return bGoOn && (m_nCancelAt < 0 || nDone >= nTotal || nDone < m_nCancelAt);
            }
            qint64 m_nCancelAt = -1;
            std::function<void(qint64)> m_fnStep;
        } qPrompt;
        CScriptedGridIssues qIssues;
        const int nZones = 1500;
        // Boxes side by side, so that the picture shows every zone.
        const auto fnBox = [](int b, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i + 3 * (b % 40)), double(j + 4 * (b / 40)), double(k));
        };
        QVERIFY(GridFixture::WritePlot3D(Path("undo.x"), QVector<IVector3D>(nZones, IVector3D(3, 4, 5)), fnBox) &&
                Write("undo.log", ZonesLog(nZones, "block", Path("undo.x").toUtf8())));
        const qint64 nSimulation = NewCaseImporting(qPrompt, "undo.log");
        auto qDiscard = qScopeGuard([nSimulation] { CSimulationManager::Instance()->DiscardSimulation(nSimulation); });
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        QCOMPARE(pSimulation->GetItems(0).size(), nZones);
        COpenGLDrawer* pDrawer = m_pWindow->GetActiveViewer()->GetDrawer();
        // A round every few milliseconds: this case's steps are short.
        const int nIntervalBefore = CLoadProgress::SetInterval(5);
        const auto qIntervalGuard = qScopeGuard([&] { CLoadProgress::SetInterval(nIntervalBefore); });
        // What the case shows, its state and picture, once the view settled.
        const auto fnCase = [&] {
            const qint64 nView = View();
            return std::make_tuple(pSimulation->GetItems(0).size(),
                                   CDrawableManager::Instance()->GetDrawables(nView, nSimulation).size(),
                                   CSelectableManager::Instance()->GetSelectables(nView, nSimulation).size(),
                                   PanelTexts(nSimulation), pSimulation->GetUndoCount(), pSimulation->GetRedoCount());
        };
        const auto fnSettled = [&](std::tuple<int, int, int, QStringList, int, int>& qCase, QImage& qPicture,
                                   QByteArray& qState) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // (The rows of a zone and its six conditions go in through the
            // loop after an import.)
            if (!QTest::qWaitFor(
                    [&] {
                        const int nItems = pSimulation->GetItems(0).size();
                        return ItemGridRecords(nSimulation) == nItems && CategoryRows(PanelOf(nSimulation)) == 7 * nItems;
                    },
                    SettleMs) ||
                !SettleView(pDrawer))
                return false;
            qCase = fnCase();
            qPicture = pDrawer->grabFramebuffer();
            // The case's data (its views' states also count how often each
            // drawable was built).
            qState = pSimulation->Serialize();
            return true;
        };
        std::tuple<int, int, int, QStringList, int, int> qImported, qEmpty, qNow;
        QImage qImportedPicture, qEmptyPicture, qNowPicture;
        QByteArray qImportedState, qEmptyState, qNowState;
        QVERIFY(fnSettled(qImported, qImportedPicture, qImportedState));
        QCOMPARE(std::get<4>(qImported), 1);
        // The zones are drawn: the picture is not the background alone.
        QVERIFY(qImportedPicture.pixel(0, 0) != qImportedPicture.pixel(qImportedPicture.rect().center()));

        // The bar of a step's box: forward only, to its close; the window's
        // timer came round while it ran.
        int nTicks = 0;
        QTimer qTick;
        connect(&qTick, &QTimer::timeout, this, [&nTicks] { ++nTicks; });
        const auto fnStep = [&](const char* szAction, qint64 nCancelAt) {
            qPrompt.m_qProgress.clear();
            qPrompt.m_nCancelAt = nCancelAt;
            nTicks = 0;
            qTick.start(0);
            m_pWindow->GetAction(szAction)->trigger();
            qTick.stop();
            qPrompt.m_nCancelAt = -1;
            return qPrompt.m_qProgress.filter(QRegularExpression(QString("^%1:").arg(szAction)));
        };
        const auto fnForward = [](const QStringList& qSteps) {
            qint64 nLast = -1;
            for (const QString& sStep : qSteps) {
                const qint64 nDone = sStep.section(':', -1).section('/', 0, 0).toLongLong();
                if (nDone < nLast)
                    return false;
                nLast = nDone;
            }
            return nLast == 1000;
        };
        // Cancel at the box's first round (the state kept), and once the bar
        // passes half (the snapshot restored, in the redo): nothing changes
        // but the status bar says so.
        for (const char* szAction : {"Undo", "Redo"}) {
            const bool bUndo = QByteArray(szAction) == "Undo";
            const auto& qBefore = bUndo ? qImported : qEmpty;
            const QImage& qBeforePicture = bUndo ? qImportedPicture : qEmptyPicture;
            const QByteArray& qBeforeState = bUndo ? qImportedState : qEmptyState;
            for (const qint64 nCancelAt : {0, 500}) {
                const QStringList qSteps = fnStep(szAction, nCancelAt);
                const QString sAt = QString("%1 at %2").arg(szAction).arg(nCancelAt);
                // The undo of an import is short once its state is kept: the
                // bar may not reach half before it is done.
                const bool bReached = std::any_of(qSteps.begin(), qSteps.end(), [&](const QString& sStep) {
                    const qint64 nDone = sStep.section(':', -1).section('/', 0, 0).toLongLong();
                    return nDone >= nCancelAt && nDone < 1000;
                });
                QVERIFY2(bReached || (bUndo && nCancelAt > 0), qPrintable(sAt + ": " + qSteps.join(' ')));
                if (!bReached) {
                    QVERIFY2(fnForward(qSteps), qPrintable(sAt));
                    fnStep("Redo", -1);
                    continue;
                }
                QVERIFY2(nTicks > 0, qPrintable(sAt));
                const QString sStatus = m_pWindow->statusBar()->currentMessage();
                QVERIFY2(sStatus == QString("The %1 of %2 was cancelled.").arg(bUndo ? "undo" : "redo", pSimulation->GetName()),
                         qPrintable(sAt + ": " + sStatus));
                QVERIFY(fnSettled(qNow, qNowPicture, qNowState));
                QVERIFY2(qNow == qBefore, qPrintable(sAt));
                QVERIFY2(qNowState == qBeforeState, qPrintable(sAt));
                QVERIFY2(qNowPicture == qBeforePicture, qPrintable(sAt));
                QVERIFY(m_pWindow->GetAction(szAction)->isEnabled());
            }
            // The step done whole; the redo's rows come in its rounds, its
            // box still up (made all at its end, they held the window).
            int nRowsInSteps = -1;
            qPrompt.m_fnStep = [&](qint64 nDone) {
                if (nDone < 1000)
                    nRowsInSteps = std::max(nRowsInSteps, CategoryRows(PanelOf(nSimulation)));
            };
            const QStringList qSteps = fnStep(szAction, -1);
            qPrompt.m_fnStep = nullptr;
            QVERIFY2(qSteps.size() > 1 && fnForward(qSteps), qPrintable(qSteps.join('\n')));
            if (!bUndo)
                QVERIFY2(nRowsInSteps > 0, qPrintable(QString::number(nRowsInSteps)));
            QVERIFY(nTicks > 0);
            if (bUndo) {
                QVERIFY(fnSettled(qEmpty, qEmptyPicture, qEmptyState));
                QCOMPARE(std::get<0>(qEmpty), 0);
                QCOMPARE(std::get<1>(qEmpty), 0);
                QCOMPARE(std::get<5>(qEmpty), 1);
            } else {
                QVERIFY(fnSettled(qNow, qNowPicture, qNowState));
                QVERIFY(qNow == qImported);
                QVERIFY(qNowState == qImportedState);
                QVERIFY(qNowPicture == qImportedPicture);
            }
        }

        // A change of the display alone (every zone hidden) and its undo:
        // the picture comes back, and the items are not read back for it
        // (the items and selectables are those they were; a reading back of
        // every zone took seconds in a case of many zones).
        CSelectableManager* pManager = CSelectableManager::Instance();
        const QList<ISelectable*> qSelectables = pManager->GetSelectables(View(), nSimulation);
        const QVector<CItem*> qItems = pSimulation->GetItems(-1);
        // (The zones in sight whatever the earlier cases in the view left.)
        m_pWindow->GetAction("Select All")->trigger();
        m_pWindow->GetAction("Zoom To Selection")->trigger();
        m_pWindow->GetAction("Deselect All")->trigger();
        QVERIFY(fnSettled(qImported, qImportedPicture, qImportedState));
        m_pWindow->GetAction("Select All")->trigger();
        m_pWindow->GetAction("Hide")->trigger();
        m_pWindow->GetAction("Deselect All")->trigger();
        QCOMPARE(pSimulation->GetUndoCount(), 2);
        QVERIFY(fnSettled(qNow, qNowPicture, qNowState));
        QVERIFY(qNowPicture != qImportedPicture);
        const QImage qHiddenPicture = qNowPicture;
        QVERIFY(qNowState == qImportedState);
        // (Selectables of the steps before, still being deleted in slices,
        // tell of their own refresh as they go.)
        const QSet<ISelectable*> qCurrent(qSelectables.begin(), qSelectables.end());
        int nRefreshed = 0;
        const QMetaObject::Connection qRefreshes = connect(
            pManager, &CSelectableManager::SignalUpdateSelectable, this,
            [&](ISelectable* p) { nRefreshed += qCurrent.contains(p); });
        QVERIFY(fnForward(fnStep("Undo", -1)));
        disconnect(qRefreshes);
        QCOMPARE(nRefreshed, 0);
        QVERIFY(fnSettled(qNow, qNowPicture, qNowState));
        QVERIFY(pManager->GetSelectables(View(), nSimulation) == qSelectables);
        QVERIFY(pSimulation->GetItems(-1) == qItems);
        QVERIFY(qNowPicture == qImportedPicture);
        QVERIFY(qNowState == qImportedState);
        QCOMPARE(std::get<3>(qNow), std::get<3>(qImported));
        QCOMPARE(pSimulation->GetRedoCount(), 1);
        // And its redo hides them again.
        fnStep("Redo", -1);
        QVERIFY(fnSettled(qNow, qNowPicture, qNowState));
        QVERIFY(qNowPicture == qHiddenPicture);
        QVERIFY(pManager->GetSelectables(View(), nSimulation) == qSelectables);
    }
};

int main(int argc, char** argv)
{
    // A click's pointer comes through the X server: the xcb platform where
    // there is one.
    if (XPointer::Available())
        qputenv("QT_QPA_PLATFORM", "xcb");
    return RunStartupGlTest<TestGlobalLogWindow>(argc, argv);
}

#include "tst_globallogwindow.moc"
