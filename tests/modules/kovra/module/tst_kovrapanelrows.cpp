// The item panel of a Kovra case after a Global.log import through the main
// window: a selection made in the view after the import shows the same rows
// selected whether the import was small or large enough that the panel's
// rows went in over event rounds.
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/treewidget.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "core/item.h"
#include "render/viewer/opengldrawer.h"
#include "render/drawable/drawablemanager.h"
#include "support/glstartup.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"
#include "support/kovrawindowimport.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

class TestKovraPanelRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    QTemporaryDir m_qDir;
    CScriptedPrompt m_qPrompt;

    static CKovraModule* Module() { return KovraWindowImport::Module(); }
    // Zone b's node (i, j, k), 1-based: zones of n x n x n nodes and cells
    // of dCell side, in a row along x with two cells between neighbours.
    static DVector3D Node(int n, double dCell, int b, double i, double j, double k)
    {
        return DVector3D(dCell * (double((n + 1) * b) + i), dCell * j, dCell * k);
    }
    QString WriteLog(int nZones, int n, double dCell)
    {
        const QString sName = QString("z%1-%2-%3").arg(nZones).arg(n).arg(dCell);
        const QString sGrid = m_qDir.filePath(sName + ".x");
        if (!GridFixture::WritePlot3D(sGrid, QVector<IVector3D>(nZones, IVector3D(n, n, n)),
                                      [n, dCell](int b, qint64 i, qint64 j, qint64 k) {
                                          return Node(n, dCell, b, double(i), double(j), double(k));
                                      }))
            return QString();
        const QByteArray N = QByteArray::number(n);
        QByteArray q = "##### Execution #####\n# Execution H-hour: last\n"
                       "###### boundary conditions and grid topology ######\n";
        for (int z = 0; z < nZones; ++z)
            q += "# zone block" + QByteArray::number(z) + "\n# zone size: " + N + " x " + N + " x " + N +
                 "\n# grid file: " + sGrid.toUtf8() + ":" + QByteArray::number(z + 1) + "\n# Imin; j=1," + N +
                 "; k=1," + N + "; noslip\n# Imax; j=1," + N + "; k=1," + N + "; riemann\n# Jmin; i=1," + N +
                 "; k=1," + N + "; symmetry\n# Jmax; i=1," + N + "; k=1," + N + "; extrap\n# Kmin; i=1," + N +
                 "; j=1," + N + "; impermeable\n# Kmax; i=1," + N + "; j=1," + N + "; outlet\n";
        QFile qFile(m_qDir.filePath(sName + ".log"));
        if (!qFile.open(QIODevice::WriteOnly))
            return QString();
        qFile.write(q + "#############\n");
        return qFile.fileName();
    }
    CKovraSimulation* Import(const QString& sLog) { return KovraWindowImport::Import(*m_pWindow, m_qPrompt, sLog); }
    // What the panel's trees show selected (from their selection models), as
    // "header|texts" lines, the headers' counts, and the lines the
    // selectables' flags call for; the same when the panel is right.
    struct SShown
    {
        QStringList qCategory;
        QStringList qCounts;
        int nHierarchy = 0;
        bool operator==(const SShown& o) const
        {
            return qCategory == o.qCategory && qCounts == o.qCounts && nHierarchy == o.nHierarchy;
        }
    };
    static QString Texts(const QTreeWidgetItem* pRow) { return pRow->text(0) + "|" + pRow->text(1); }
    static QString HeaderName(const QString& sText)
    {
        const int n = sText.indexOf(" (");
        return n < 0 ? sText : sText.left(n);
    }
    // What the trees show; the hierarchy is shown to be read, as a user
    // reads it (the panel makes its rows, and brings its selection up to
    // date, only when it is shown), then the category tree again.
    SShown Shown(const CTreeWidget* pCategory, const CTreeWidget* pHierarchy, CItemPanel* pPanel) const
    {
        SShown s;
        const QItemSelectionModel* pSelection = pCategory->selectionModel();
        for (int h = 0; h < pCategory->topLevelItemCount(); ++h) {
            const QTreeWidgetItem* pHeader = pCategory->topLevelItem(h);
            int nSelected = 0;
            for (int i = 0; i < pHeader->childCount(); ++i)
                if (pSelection->isSelected(pCategory->IndexOfItem(pHeader->child(i)))) {
                    ++nSelected;
                    s.qCategory << HeaderName(pHeader->text(0)) + "|" + Texts(pHeader->child(i));
                }
            s.qCounts << (pHeader->childCount() == 0
                              ? pHeader->text(0)
                              : QString("%1 (%2 / %3)").arg(HeaderName(pHeader->text(0))).arg(nSelected).arg(pHeader->childCount()));
        }
        QSet<const QTreeWidgetItem*> qRows;
        const int nMode = pPanel->GetViewMode();
        if (nMode != 1)
            QTest::mouseClick(pPanel->findChild<QAbstractButton*>("m_pHierarchyViewCB"), Qt::LeftButton);
        for (const QModelIndex& q : pHierarchy->selectionModel()->selectedIndexes())
            qRows << pHierarchy->ItemOfIndex(q);
        if (nMode != 1)
            QTest::mouseClick(pPanel->findChild<QAbstractButton*>("m_pCategoryViewCB"), Qt::LeftButton);
        s.nHierarchy = qRows.size();
        s.qCategory.sort();
        return s;
    }
    SShown Expected(const CTreeWidget* pCategory, qint64 nView, qint64 nSimulation) const
    {
        SShown s;
        const QList<ISelectable*> qSelected =
            CSelectableManager::Instance()->GetSelectedSelectables(nView, nSimulation, -1);
        for (ISelectable* p : qSelected) {
            const QString sHeader = Module()->GetItemTypeText(p->GetMask());
            if (!sHeader.isEmpty())
                s.qCategory << sHeader + "|" + p->GetColumnText(0) + "|" + p->GetColumnText(1);
        }
        for (int h = 0; h < pCategory->topLevelItemCount(); ++h)
            s.qCounts << pCategory->topLevelItem(h)->text(0);
        s.nHierarchy = qSelected.size();
        s.qCategory.sort();
        return s;
    }

    // The case's item panel in the view, and its two trees.
    struct SPanel
    {
        CItemPanel* pPanel = nullptr;
        CTreeWidget* pCategory = nullptr;
        CTreeWidget* pHierarchy = nullptr;
    };
    static SPanel PanelOf(qint64 nView, qint64 nSimulation)
    {
        SPanel s;
        s.pPanel = CSimulationManager::Instance()->GetItemPanel(nView, nSimulation);
        if (s.pPanel) {
            s.pCategory = s.pPanel->findChild<CTreeWidget*>("m_pCategoryTreeList");
            s.pHierarchy = s.pPanel->findChild<CTreeWidget*>("m_pHierarchyTreeList");
        }
        return s;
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

    void cleanup() { WindowPixels::DiscardSimulations(); }

    // A boundary condition, a zone and what a click in the view picks,
    // selected one after another once the import's rows are all in: the
    // rows of exactly the selected selectables show selected in both trees
    // and the headers count them, for an import whose rows went in at once
    // and for one whose rows went in over event rounds; zones of one and of
    // two cells a side, cells of 1 and 1e-3, and a view large enough that
    // its pick index answers the click; and a case saved and opened again.
    void selectionAfterAnImport_data()
    {
        QTest::addColumn<int>("nZones");
        QTest::addColumn<int>("nNodes");
        QTest::addColumn<double>("dCell");
        QTest::addColumn<bool>("bZoom");
        QTest::addColumn<bool>("bReopen");
        QTest::addColumn<bool>("bAtOnce");
        QTest::newRow("rows at once") << 5 << 2 << 1.0 << false << false << false;
        QTest::newRow("rows at once, 3 x 3 x 3 nodes, cells of 1e-3") << 5 << 3 << 1e-3 << false << false << false;
        QTest::newRow("rows at once, saved and opened again") << 5 << 2 << 1.0 << false << true << false;
        // (4,000 zones: the rows of 1,600 were at times all in by the import's
        // end on a busy machine, none left for the slices.)
        QTest::newRow("rows in slices") << 4000 << 2 << 1.0 << true << false << false;
        QTest::newRow("rows in slices, pick index, 3 x 3 x 3 nodes, cells of 1e-3")
            << 6000 << 3 << 1e-3 << true << false << false;
        QTest::newRow("rows in slices, pick index, clicked before the view made it")
            << 6000 << 2 << 1.0 << true << false << true;
    }
    void selectionAfterAnImport()
    {
        QFETCH(int, nZones);
        QFETCH(int, nNodes);
        QFETCH(double, dCell);
        QFETCH(bool, bZoom);
        QFETCH(bool, bReopen);
        QFETCH(bool, bAtOnce);
        const QString sLog = WriteLog(nZones, nNodes, dCell);
        QVERIFY(!sLog.isEmpty());
        CKovraSimulation* pSimulation = Import(sLog);
        QVERIFY(pSimulation);
        if (bReopen) {
            // Saved, closed, and opened again with File > Open...
            const QString sCase = QFileInfo(sLog).path() + "/" + QFileInfo(sLog).completeBaseName() + ".orvik";
            QVERIFY(WindowPixels::SaveAs(*m_pWindow, m_qPrompt, sCase));
            WindowPixels::DiscardSimulations();
            m_qPrompt.m_qFiles << sCase;
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > Open..."));
            pSimulation = CKovraModule::FindKovraSimulation(m_pWindow->GetActiveSimulationId());
            QVERIFY(pSimulation);
            QCOMPARE(pSimulation->GetFileName(), sCase);
        }
        const qint64 nSimulation = pSimulation->GetId();
        const qint64 nView = m_pWindow->GetActiveViewerId();
        const SPanel sPanel = PanelOf(nView, nSimulation);
        QVERIFY(sPanel.pPanel && sPanel.pCategory && sPanel.pHierarchy);
        CTreeWidget* pCategory = sPanel.pCategory;
        CTreeWidget* pHierarchy = sPanel.pHierarchy;
        QTreeWidgetItem* pConditions = nullptr;
        for (int h = 0; h < pCategory->topLevelItemCount(); ++h)
            if (HeaderName(pCategory->topLevelItem(h)->text(0)) == "Boundary Conditions")
                pConditions = pCategory->topLevelItem(h);
        QVERIFY(pConditions);
        QCOMPARE(pConditions->text(0), QString("Boundary Conditions (0 / %1)").arg(6 * nZones));
        // The large import left rows aside; they go in over the next rounds.
        if (!bReopen)
            QCOMPARE(pConditions->childCount() < 6 * nZones, nZones > 5);
        QTRY_COMPARE_WITH_TIMEOUT(pConditions->childCount(), 6 * nZones, 20000);

        CSelectableManager* pManager = CSelectableManager::Instance();
        const QVector<CItem*> qZones = pSimulation->GetItems(0);
        QCOMPARE(qZones.size(), nZones);
        const QList<ISelectable*> qConditions =
            pManager->GetSelectablesOfItem(nView, nSimulation, qZones[nZones / 2]->GetId(), CZone::BCMask);
        const QList<ISelectable*> qZone =
            pManager->GetSelectablesOfItem(nView, nSimulation, qZones[nZones / 3]->GetId(), CZone::ZoneMask);
        QVERIFY(!qConditions.isEmpty() && !qZone.isEmpty());
        const auto fStep = [&](const char* szStep) {
            QCoreApplication::processEvents();
            const SShown sShown = Shown(pCategory, pHierarchy, sPanel.pPanel);
            const SShown sExpected = Expected(pCategory, nView, nSimulation);
            if (sShown == sExpected && !sShown.qCategory.isEmpty())
                return QString();
            return QString("%1: shown %2 %3 (%4 in the hierarchy), expected %5 %6 (%7)")
                .arg(szStep, sShown.qCategory.join(','), sShown.qCounts.join(','))
                .arg(sShown.nHierarchy)
                .arg(sExpected.qCategory.join(','), sExpected.qCounts.join(','))
                .arg(sExpected.nHierarchy);
        };
        pManager->SelectSingle(nView, nSimulation, qConditions.last());
        QCOMPARE(fStep("a boundary condition"), QString());
        pManager->SelectSingle(nView, nSimulation, qZone.first());
        QCOMPARE(fStep("a zone"), QString());
        // A click on a zone's top in the view, as a user clicks it (through
        // the X server when there is one): the middle zone right after the
        // import's fit, the selected zone after Zoom To Selection where the
        // zones are too many to be told apart. It selects one selectable of
        // the zone under the pointer.
        const int nClicked = bZoom ? nZones / 3 : nZones / 2;
        if (bZoom)
            QVERIFY(WindowPixels::Command(*m_pWindow, "View > Zoom > Zoom To Selection"));
        WindowPixels::Render(*m_pWindow);
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        const double dMid = 0.5 * (nNodes + 1);
        const QPoint c = WindowPixels::Project(*m_pWindow, Node(nNodes, dCell, nClicked, dMid, dMid, nNodes));
        // A view of that many drawables answers the click from its pick
        // index once the index is filed, or makes it for a click that comes
        // first.
        const int nDrawables = CDrawableManager::Instance()->GetDrawables(nView, nSimulation).size();
        QVERIFY(!bAtOnce || nDrawables >= COpenGLDrawer::PickIndexFromDrawables);
        if (nDrawables >= COpenGLDrawer::PickIndexFromDrawables && !bAtOnce)
            QTRY_VERIFY_WITH_TIMEOUT(pDrawer->HasPickIndex(), 20000);
        if (bAtOnce) {
            // The click comes before the view's own index. The view may
            // have made one while the rows went in (their slices leave it
            // idle for a while, the longer the busier the machine): a frame
            // of a view held too small for an index lets go of it, and the
            // next frame queues a new one, made only once the view stays
            // idle after it.
            COpenGLDrawer::SetPickIndexFrom(std::numeric_limits<int>::max());
            WindowPixels::Render(*m_pWindow);
            COpenGLDrawer::SetPickIndexFrom();
            WindowPixels::Render(*m_pWindow);
            QVERIFY(!pDrawer->HasPickIndex());
        }
        QVERIFY(QRect(QPoint(0, 0), pDrawer->size() * pDrawer->devicePixelRatioF()).contains(c));
        if (XPointer::Available() && QGuiApplication::platformName() == "xcb") {
            const QPoint g = pDrawer->mapToGlobal(c / pDrawer->devicePixelRatioF());
            QVERIFY(XPointer::MoveTo(g + QPoint(3, 0)) && XPointer::MoveTo(g) && XPointer::Click(1));
        } else {
            WindowPixels::ClickAt(*m_pWindow, c);
        }
        const QList<ISelectable*> qOfClicked =
            pManager->GetSelectablesOfItem(nView, nSimulation, qZones[nClicked]->GetId(), -1);
        const auto fPicked = [&] {
            const QList<ISelectable*> q = pManager->GetSelectedSelectables(nView, nSimulation, -1);
            return q.size() == 1 && q.first() != qZone.first() && qOfClicked.contains(q.first());
        };
        // The server has the click; a loaded machine may hand it over later
        // than the click's settling time.
        const bool bPicked = QTest::qWaitFor(fPicked, 10000);
        QVERIFY2(bPicked, qPrintable(QString("%1 selected").arg(
                              pManager->GetSelectedSelectables(nView, nSimulation, -1).size())));
        QCOMPARE(fStep("a click in the view"), QString());
    }

    // The hierarchy's rows stand alike whether the user showed the
    // hierarchy before the import (rows made with the zones), during its
    // rounds (made then, the rest with the zones) or after it (made when
    // shown): every row's depth, texts and hidden state, and the rows
    // selected; for rows made at once and over event rounds.
    void hierarchyShownBeforeDuringOrAfterAnImport_data()
    {
        QTest::addColumn<int>("nZones");
        QTest::newRow("rows at once") << 5;
        QTest::newRow("rows in slices") << 8000;
    }
    void hierarchyShownBeforeDuringOrAfterAnImport()
    {
        QFETCH(int, nZones);
        const QString sLog = WriteLog(nZones, 2, 1.0);
        QVERIFY(!sLog.isEmpty());
        const auto fnLines = [](const CTreeWidget* pTree) {
            QStringList q;
            std::function<void(const QTreeWidgetItem*, int)> fnRow = [&](const QTreeWidgetItem* pRow, int nDepth) {
                q << QString(nDepth, ' ') + Texts(pRow) + QString(" %1 %2").arg(pRow->isHidden()).arg(
                         pTree->selectionModel()->isSelected(pTree->IndexOfItem(pRow)));
                for (int i = 0; i < pRow->childCount(); ++i)
                    fnRow(pRow->child(i), nDepth + 1);
            };
            for (int i = 0; i < pTree->topLevelItemCount(); ++i)
                fnRow(pTree->topLevelItem(i), 0);
            return q;
        };
        QStringList qBefore;
        for (const char* szWhen : {"before", "during", "after"}) {
            const QByteArray sWhen(szWhen);
            QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Kovra"));
            CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(m_pWindow->GetActiveSimulationId());
            QVERIFY(pSimulation);
            const qint64 nSimulation = pSimulation->GetId();
            const qint64 nView = m_pWindow->GetActiveViewerId();
            const SPanel sPanel = PanelOf(nView, nSimulation);
            QVERIFY(sPanel.pPanel && sPanel.pCategory && sPanel.pHierarchy);
            auto* pHierarchyCB = sPanel.pPanel->findChild<QAbstractButton*>("m_pHierarchyViewCB");
            QVERIFY(pHierarchyCB);
            if (sWhen == "before")
                QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
            const auto fnCategoryRows = [&] {
                int n = 0;
                for (int h = 0; h < sPanel.pCategory->topLevelItemCount(); ++h)
                    n += sPanel.pCategory->topLevelItem(h)->childCount();
                return n;
            };
            // Shown once some of the rows are in and some not: from the
            // import's rounds, or from the slices that put the rows held
            // in the rounds in after it. (Zones enough for rounds on a
            // fast machine: 1,600 were all made within one round.)
            int nRowsWhenShown = -1;
            QTimer qDuring;
            if (sWhen == "during") {
                connect(&qDuring, &QTimer::timeout, this, [&] {
                    const int nRows = fnCategoryRows();
                    if (nRowsWhenShown >= 0 || nRows == 0 || nRows == 7 * nZones)
                        return;
                    nRowsWhenShown = nRows;
                    QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
                });
                qDuring.start(1);
            }
            m_qPrompt.m_qFiles << sLog;
            Module()->GetAction("Global.log...")->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(fnCategoryRows(), 7 * nZones, 20000);
            qDuring.stop();
            if (sWhen == "during" && nZones > 5)
                QVERIFY2(nRowsWhenShown > 0, "no round had some of the rows in and some not");
            CSelectableManager::Instance()->SelectSingle(nView, nSimulation,
                                                         CSelectableManager::Instance()->GetSelectables(nView, nSimulation).last());
            // (An import of a few zones has no rounds to show it from.)
            if (sWhen == "after" || (sWhen == "during" && nRowsWhenShown < 0))
                QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
            QVERIFY(sPanel.pHierarchy->isVisible());
            const QStringList qLines = fnLines(sPanel.pHierarchy);
            QCOMPARE(qLines.size(), 7 * nZones);
            QCOMPARE(qLines.filter(QRegularExpression(" 1$")).size(), 1);
            if (sWhen == "before")
                qBefore = qLines;
            else
                QCOMPARE(qLines, qBefore);
            WindowPixels::DiscardSimulations();
        }
    }

    // The panel shows one tree at a time and brings the other up to date
    // when it is shown. Through the window: Select All and a filter typed
    // while the category tree shows reach the hierarchy once the user shows
    // it, Deselect All while the hierarchy shows reaches the category tree,
    // and each tree hides exactly the rows that neither match nor (in the
    // hierarchy) hold a row that matches; for rows made at once and rows
    // made over event rounds.
    void treeShownLaterTakesTheSelectionAndTheFilter_data()
    {
        QTest::addColumn<int>("nZones");
        QTest::newRow("rows at once") << 5;
        QTest::newRow("rows in slices") << 1600;
    }
    void treeShownLaterTakesTheSelectionAndTheFilter()
    {
        QFETCH(int, nZones);
        const QString sLog = WriteLog(nZones, 2, 1.0);
        QVERIFY(!sLog.isEmpty());
        CKovraSimulation* pSimulation = Import(sLog);
        QVERIFY(pSimulation);
        const qint64 nSimulation = pSimulation->GetId();
        const qint64 nView = m_pWindow->GetActiveViewerId();
        const SPanel sPanel = PanelOf(nView, nSimulation);
        QVERIFY(sPanel.pPanel && sPanel.pCategory && sPanel.pHierarchy);
        CItemPanel* pPanel = sPanel.pPanel;
        CTreeWidget* pCategory = sPanel.pCategory;
        CTreeWidget* pHierarchy = sPanel.pHierarchy;
        auto* pFilter = pPanel->findChild<QLineEdit*>("m_pFilterE");
        auto* pCategoryCB = pPanel->findChild<QAbstractButton*>("m_pCategoryViewCB");
        auto* pHierarchyCB = pPanel->findChild<QAbstractButton*>("m_pHierarchyViewCB");
        QVERIFY(pFilter && pCategoryCB && pHierarchyCB);
        const auto fnRows = [](const CTreeWidget* pTree) {
            int n = 0;
            for (QTreeWidgetItemIterator it(const_cast<CTreeWidget*>(pTree)); *it; ++it)
                ++n;
            return n;
        };
        const int nAllRows = 7 * nZones;
        QTRY_COMPARE_WITH_TIMEOUT(fnRows(pCategory) - pCategory->topLevelItemCount(), nAllRows, 20000);
        // The hierarchy's rows are made when it is first shown.
        QCOMPARE(fnRows(pHierarchy), 0);
        QVERIFY(pCategory->isVisible());
        // Every row selected, or none, in both trees, and the headers' counts
        // as the selectables' flags call for them. (The selectables of the
        // kinds without rows are selected too.)
        const auto fnStep = [&](const char* szStep, bool bAll) {
            QCoreApplication::processEvents();
            const SShown sShown = Shown(pCategory, pHierarchy, pPanel);
            const SShown sExpected = Expected(pCategory, nView, nSimulation);
            const int nRows = bAll ? nAllRows : 0;
            if (sShown.qCounts == sExpected.qCounts && sShown.qCategory.size() == nRows && sShown.nHierarchy == nRows)
                return QString();
            return QString("%1: shown %2 (%3 rows, %4 in the hierarchy), expected %5 (%6 rows)")
                .arg(szStep, sShown.qCounts.join(','))
                .arg(sShown.qCategory.size())
                .arg(sShown.nHierarchy)
                .arg(sExpected.qCounts.join(','))
                .arg(nRows);
        };

        m_pWindow->GetAction("Select All")->trigger();
        CSelectableManager* pManager = CSelectableManager::Instance();
        QVERIFY(pManager->GetSelectedSelectables(nView, nSimulation, -1).size() > nAllRows);
        QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
        QVERIFY(pHierarchy->isVisible());
        QCOMPARE(fnRows(pHierarchy), nAllRows);
        QCOMPARE(fnStep("Select All, then the hierarchy shown", true), QString());
        m_pWindow->GetAction("Deselect All")->trigger();
        QTest::mouseClick(pCategoryCB, Qt::LeftButton);
        QVERIFY(pCategory->isVisible());
        QCOMPARE(fnStep("Deselect All in the hierarchy, then the categories shown", false), QString());
        for (int h = 0; h < pCategory->topLevelItemCount(); ++h)
            QVERIFY2(!pCategory->topLevelItem(h)->text(0).contains(" (") ||
                         pCategory->topLevelItem(h)->text(0).contains(" (0 / "),
                     qPrintable(pCategory->topLevelItem(h)->text(0)));

        // Whether a row matches by its own texts, and whether it or a row
        // below it does; every row checked against that.
        const auto fnMatches = [](const QTreeWidgetItem* pRow, const QString& sFilter) {
            for (int c = 0; c < pRow->columnCount(); ++c)
                if (!pRow->text(c).isEmpty() && pRow->text(c).contains(sFilter, Qt::CaseInsensitive))
                    return true;
            return false;
        };
        std::function<bool(const QTreeWidgetItem*, const QString&)> fnBelow = [&](const QTreeWidgetItem* pRow,
                                                                                  const QString& sFilter) {
            if (fnMatches(pRow, sFilter))
                return true;
            for (int i = 0; i < pRow->childCount(); ++i)
                if (fnBelow(pRow->child(i), sFilter))
                    return true;
            return false;
        };
        // The rows shown and hidden, and those hidden or shown wrongly.
        struct SFiltered
        {
            int nShown = 0;
            int nHidden = 0;
            QStringList qWrong;
        };
        const auto fnFiltered = [&](const CTreeWidget* pTree, const QString& sFilter, bool bHierarchy) {
            SFiltered s;
            for (QTreeWidgetItemIterator it(const_cast<CTreeWidget*>(pTree)); *it; ++it) {
                const QTreeWidgetItem* pRow = *it;
                if (!bHierarchy && !pRow->parent())
                    continue;
                const bool bShow = sFilter.isEmpty() || (bHierarchy ? fnBelow(pRow, sFilter) : fnMatches(pRow, sFilter));
                (bShow ? s.nShown : s.nHidden) += 1;
                if (pRow->isHidden() == bShow && s.qWrong.size() < 5)
                    s.qWrong << pRow->text(0) + "|" + pRow->text(1);
            }
            return s;
        };
        // Typed as a user types it, a zone's name: the category tree follows
        // each key; the hierarchy, shown then, also shows the rows above a
        // match.
        QTreeWidgetItem* pZones = nullptr;
        for (int h = 0; h < pCategory->topLevelItemCount(); ++h)
            if (HeaderName(pCategory->topLevelItem(h)->text(0)) == "Zones")
                pZones = pCategory->topLevelItem(h);
        QVERIFY(pZones && pZones->childCount() == nZones);
        const QString sZone = pZones->child(nZones - 1)->text(0);
        QVERIFY(!sZone.isEmpty());
        QTest::keyClicks(pFilter, sZone);
        const SFiltered sCategory = fnFiltered(pCategory, sZone, false);
        QVERIFY2(sCategory.qWrong.isEmpty(), qPrintable(sCategory.qWrong.join(',')));
        QVERIFY(sCategory.nShown > 0 && sCategory.nHidden > 0);
        QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
        const SFiltered sHierarchy = fnFiltered(pHierarchy, sZone, true);
        QVERIFY2(sHierarchy.qWrong.isEmpty(), qPrintable(sHierarchy.qWrong.join(',')));
        QVERIFY(sHierarchy.nShown > 0 && sHierarchy.nHidden > 0);
        // Narrowed to nothing while the hierarchy shows, then cleared.
        QTest::keyClick(pFilter, 'Q');
        QCOMPARE(fnFiltered(pHierarchy, sZone + "Q", true).nShown, 0);
        QVERIFY(fnFiltered(pHierarchy, sZone + "Q", true).qWrong.isEmpty());
        QTest::mouseClick(pCategoryCB, Qt::LeftButton);
        QCOMPARE(fnFiltered(pCategory, sZone + "Q", false).nShown, 0);
        QVERIFY(fnFiltered(pCategory, sZone + "Q", false).qWrong.isEmpty());
        pFilter->clear();
        QVERIFY(fnFiltered(pCategory, QString(), false).qWrong.isEmpty());
        QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
        QVERIFY(fnFiltered(pHierarchy, QString(), true).qWrong.isEmpty());
        QTest::mouseClick(pCategoryCB, Qt::LeftButton);
    }
};

int main(int argc, char** argv)
{
    // The click's pointer comes through the X server: the xcb platform where
    // there is one. The program's start-up installs the services the view's
    // pick asks, as the program itself does.
    if (XPointer::Available())
        qputenv("QT_QPA_PLATFORM", "xcb");
    return RunStartupGlTest<TestKovraPanelRows>(argc, argv);
}
#include "tst_kovrapanelrows.moc"
