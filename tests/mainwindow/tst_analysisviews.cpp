// Analysis views in the split area of the real main window, on the bundled
// PLOT3D sample opened through the PLOT3D action: a split into every item
// kind from the 3-D view's menus, keys across both kinds of view, expand and
// swap through the view's own buttons, drops of item-panel rows on a Custom
// Table judged against the grid and Q files read by Python, the export read
// back, the points of a scatter plot, screenshots (of an expanded view
// through the Screenshot dialog), complete restart files with analysis
// views, damaged ones, drops on a view whose item went, two item-panel rows
// dragged together onto a Custom 2D view, a data source's gear on the
// property page, and a transient case never saved whose plane cut and time
// history keep their numbers through Refresh and a complete restart file.
// Runs under Xvfb; exits 77 without an OpenGL context.
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemdrag.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitempropertydock.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/chart.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "analysis/planeintersectdatafilter.h"
#include "analysis/scatter2dchart.h"
#include "analysis/scatter2dwidget.h"
#include "analysis/tables/tableitemwidget.h"
#include "analysis/tables/timehistorywidget.h"
#include "analysis/tables/timehistorychart.h"
#include "analysis/tables/timehistorydatafilter.h"
#include "core/item.h"
#include "core/preferences.h"
#include "docks/customdatawidget.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/treewidget.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/restartfile.h"
#include "mainwindow/tablewidget.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "solution/variablemanager.h"
#include "support/filesha256.h"
#include "support/glstartup.h"
#include "support/liveobjects.h"
#include "support/plot3danswers.h"
#include "support/plot3dwindow.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"
#include "support/testenv.h"
#include "support/windowpixels.h"
#include "mainwindow/dockwidget.h"
#include "support/windowdrop.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

namespace {

// Reads the sample's grid and Q files with Python's struct module and checks
// every "x y z value" line of its input: the value must be that of variable
// q (0 based, of the five) interpolated on a grid edge through the point.
// Prints "ok N" or the first line that fails.
const char* const s_szJudge = R"(
import struct, sys
def records(path):
    data = open(path, 'rb').read()
    p, out = 0, []
    while p < len(data):
        n = struct.unpack('<i', data[p:p + 4])[0]
        out.append(data[p + 4:p + 4 + n])
        p += n + 8
    return out
g, q = records(sys.argv[1]), records(sys.argv[2])
var = int(sys.argv[3])
nb = struct.unpack('<i', g[0])[0]
dims = struct.unpack('<%di' % (3 * nb), g[1])
blocks = []
for b in range(nb):
    ni, nj, nk = dims[3 * b:3 * b + 3]
    n = ni * nj * nk
    xyz = struct.unpack('<%df' % (3 * n), g[2 + b])
    qq = struct.unpack('<%df' % (5 * n), q[3 + 2 * b])
    blocks.append((ni, nj, nk, xyz, qq, n))
def near(a, b):
    return abs(a - b) <= 1e-5 * max(1.0, abs(b))
def expected(x, y, z):
    for ni, nj, nk, xyz, qq, n in blocks:
        idx = lambda i, j, k: i + ni * (j + nj * k)
        pos = lambda m: (xyz[m], xyz[n + m], xyz[2 * n + m])
        for k in range(nk):
            for j in range(nj):
                for i in range(ni):
                    a = idx(i, j, k)
                    for d in ((1, 0, 0), (0, 1, 0), (0, 0, 1)):
                        i2, j2, k2 = i + d[0], j + d[1], k + d[2]
                        if i2 >= ni or j2 >= nj or k2 >= nk:
                            continue
                        b = idx(i2, j2, k2)
                        pa, pb = pos(a), pos(b)
                        e = [pb[c] - pa[c] for c in range(3)]
                        l2 = sum(v * v for v in e)
                        t = sum((p - pa[c]) * e[c] for c, p in enumerate((x, y, z))) / l2
                        if t < -1e-6 or t > 1 + 1e-6:
                            continue
                        if all(abs(pa[c] + t * e[c] - p) <= 1e-5 for c, p in enumerate((x, y, z))):
                            return qq[var * n + a] * (1 - t) + qq[var * n + b] * t
    return None
count = 0
for line in sys.stdin:
    if not line.strip():
        continue
    x, y, z, v = map(float, line.split())
    e = expected(x, y, z)
    if e is None or not near(v, e):
        print('bad %s expected %s' % (line.strip(), e))
        sys.exit(1)
    count += 1
print('ok %d' % count)
)";

// Writes the Q files flow.1.q .. flow.3.q of the sample's grid (the layout
// of examples/make-sample.py) into the folder: file N holds the time N in its
// headers and RW = SeriesRw(N, x, y, z) at every node.
const char* const s_szSeries = R"(
import struct, sys
def record(out, payload):
    out.write(struct.pack('<i', len(payload))); out.write(payload); out.write(struct.pack('<i', len(payload)))
blocks = [((5, 4, 3), 0.0), ((3, 4, 3), 4.0)]
for t in (1, 2, 3):
    with open('%s/flow.%d.q' % (sys.argv[1], t), 'wb') as out:
        record(out, struct.pack('<i', len(blocks)))
        record(out, struct.pack('<%di' % (3 * len(blocks)), *[n for d, _ in blocks for n in d]))
        for (ni, nj, nk), x0 in blocks:
            pts = [(x0 + i, 0.5 * j, 0.5 * k) for k in range(nk) for j in range(nj) for i in range(ni)]
            n = len(pts)
            rw = [0.5 * t + 0.25 * x + 2.0 * y + 0.125 * z * t for x, y, z in pts]
            record(out, struct.pack('<4f', 0.5, 2.0, 1.0e6, float(t)))
            record(out, struct.pack('<%df' % (5 * n), *([1.0] * n + [0.5] * n + [0.0] * n + rw + [2.0] * n)))
)";

// RW of the series at a node, as the files hold it (4-byte reals).
double SeriesRw(double t, const DVector3D& p)
{
    return double(float(0.5 * t + 0.25 * p.x + 2.0 * p.y + 0.125 * p.z * t));
}

QString Judge(const QString& sGrid, const QString& sQ, int nVariable, const QString& sLines)
{
    QProcess qPython;
    qPython.start("python3", {"-c", s_szJudge, sGrid, sQ, QString::number(nVariable)});
    qPython.write(sLines.toUtf8());
    qPython.closeWriteChannel();
    qPython.waitForFinished(-1);
    return QString::fromUtf8(qPython.readAllStandardOutput() + qPython.readAllStandardError()).trimmed();
}

using WindowDrop::DropAt;

// Item-panel rows of one simulation in view 1, as the panel drags them.
std::unique_ptr<QMimeData> PanelRows(qint64 nSimulationId, const QList<ISelectable*>& qRows)
{
    SItemPanelDrag s;
    s.m_nViewId = 1;
    s.m_nSimulationId = nSimulationId;
    for (const ISelectable* p : qRows) {
        s.m_qItemIds << p->GetItemId();
        s.m_qMasks << p->GetMask();
        s.m_qSelectableIds << p->GetId();
    }
    auto pMime = std::make_unique<QMimeData>();
    pMime->setData(ItemPanelDragFormat(), WriteItemListDrag(s));
    return pMime;
}

QString Title(const CAnalyzeItemViewer* p)
{
    return p->findChild<QLabel*>("m_pViewName")->text();
}

QPushButton* Button(const CAnalyzeItemViewer* p, const char* szName)
{
    return p->findChild<QPushButton*>(szName);
}

// Every view of the split area as kind and key in layout order: "v1" a 3-D
// view, "a2:4" an analysis view with an item of type 4 ("a2:-" none).
QStringList Layout(const CMainWindow& qWindow)
{
    QStringList q;
    for (QWidget* p : CMainWindow::GetViewersInLayoutOrder(qWindow.GetRootSplitter())) {
        if (auto* pViewer = qobject_cast<COglViewer*>(p)) {
            q << QString("v%1").arg(pViewer->GetViewKey());
        } else if (auto* pPane = qobject_cast<CAnalyzeItemViewer*>(p)) {
            const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(pPane->GetItemId());
            q << QString("a%1:%2").arg(pPane->GetViewerKey()).arg(pItem ? QString::number(pItem->GetType()) : "-");
        }
    }
    return q;
}

// Pixels that differ by more than 3 in a channel.
int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 3 || qAbs(qGreen(p) - qGreen(q)) > 3 || qAbs(qBlue(p) - qBlue(q)) > 3)
                ++n;
        }
    return n;
}

// The line edit of a property row of the dock's page; null without one.
QLineEdit* RowEdit(const CAnalyzeItemPropertyDock* pDock, int nKind, const QString& sName)
{
    CCustomDataWidget* pEditor = pDock->FindPropertyEditor(nKind, sName);
    return pEditor ? pEditor->findChild<QLineEdit*>() : nullptr;
}

// Types into a property row of the page and finishes the edit.
bool TypeIntoRow(const CAnalyzeItemPropertyDock* pDock, int nKind, const QString& sName, const QString& sText)
{
    QLineEdit* pEdit = RowEdit(pDock, nKind, sName);
    if (!pEdit)
        return false;
    pEdit->setText(sText);
    emit pEdit->editingFinished();
    return true;
}

} // namespace

class TestAnalysisViews : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    std::unique_ptr<CMainWindow> m_pWindow;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    std::unique_ptr<CScriptedAnalysisDialogs> m_pDialogs;
    std::unique_ptr<CPlot3DDialogAnswers> m_pAnswers;
    qint64 m_nSimulationId = -1;
    qint64 m_nRw = -1;

    QString Path(const QString& s) const { return m_qDir.filePath(s); }
    CAnalyzeItemManager* Items() const { return CAnalyzeItemManager::Instance(); }
    CAnalyzeItem* ItemOf(const CAnalyzeItemViewer* p) const { return Items()->GetItem(p ? p->GetItemId() : -1); }
    COglViewer* View() const { return m_pWindow->FindViewerByKey(1); }

    // Chooses entry nKind of the 3-D view's horizontal analysis menu.
    CAnalyzeItemViewer* SplitInto(int nKind)
    {
        QAction* pAction = View()->GetPlotterActions(Qt::Horizontal).value(nKind);
        if (!pAction)
            return nullptr;
        // A case of one time step disables "Time History"; the entry is
        // taken here all the same.
        pAction->setEnabled(true);
        pAction->trigger();
        return m_pWindow->GetAnalyzeViewers().isEmpty() ? nullptr : m_pWindow->GetAnalyzeViewers().last();
    }

    // Closes every analysis view with its close button, deleting its item.
    void CloseAnalysisViews()
    {
        m_pPrompt->m_bAnswerYes = true;
        while (!m_pWindow->GetAnalyzeViewers().isEmpty())
            Button(m_pWindow->GetAnalyzeViewers().last(), "m_pCloseViewB")->click();
        TestAnalysis::FlushDeletes();
    }

    CItem* Block() const
    {
        const auto* p = CPlot3DModule::FindPlot3DSimulation(m_nSimulationId);
        return p && !p->GetBlockItems().isEmpty() ? p->GetBlockItems().first() : nullptr;
    }
    ISelectable* BlockSelectable() const { return Block() ? Block()->GetMainSelectable(1) : nullptr; }
    // Face n of the block (0 I-min, 1 I-max ...), showing RW.
    ISelectable* Face(int n = 0) const
    {
        ISelectable* pBlock = BlockSelectable();
        return pBlock ? pBlock->GetChildren().value(n) : nullptr;
    }

    // The simulation of the view (reopened by a restart), its RW and the
    // faces showing it.
    void Rebind()
    {
        m_nSimulationId = m_pWindow->GetActiveSimulationId();
        m_nRw = -1;
        for (qint32 nLocation : {1, 2, 0})
            if (m_nRw == -1)
                m_nRw = CVariableManager::Instance()->FindVariableId(m_nSimulationId, "RW", nLocation);
        SetScalars();
    }

    void SetScalars()
    {
        for (int n = 0; n < 4; ++n)
            if (ISelectable* p = Face(n))
                p->SetScalarVariableId(m_nRw, false);
    }

    // The item panel's category row of the selectable: the row whose texts
    // are the selectable's column texts; null unless exactly one is.
    QTreeWidgetItem* CategoryRow(QTreeWidget* pTree, const ISelectable* p) const
    {
        QTreeWidgetItem* pFound = nullptr;
        int nFound = 0;
        for (QTreeWidgetItemIterator it(pTree); *it; ++it)
            if ((*it)->parent() && (*it)->text(0) == p->GetColumnText(0) && (*it)->text(1) == p->GetColumnText(1)) {
                pFound = *it;
                ++nFound;
            }
        return nFound == 1 ? pFound : nullptr;
    }

    // "x y z value" lines of every sample of every data source of the item
    // whose first column list ends with the variable.
    QString SampleLines(const CAnalyzeItem* pItem) const
    {
        QString s;
        for (int i = 0; i < pItem->GetDataSourceCount(); ++i) {
            const CDataFilter* p = CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(i));
            for (int n = 0; p && n < p->GetSampleCount(); ++n)
                s += QString("%1 %2 %3 %4\n")
                         .arg(p->GetValue(n, -5), 0, 'g', 17)
                         .arg(p->GetValue(n, -6), 0, 'g', 17)
                         .arg(p->GetValue(n, -7), 0, 'g', 17)
                         .arg(p->GetValue(n, m_nRw), 0, 'g', 17);
        }
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        QVERIFY(TestEnv::RunTool(m_qDir.path(), "python3", {TestEnv::SourcePath("examples/make-sample.py"), m_qDir.path()},
                                 nullptr));
        CPreferences& qPreferences = CPreferences::Instance();
        for (const char* s : {"Color.BG.0", "Color.BG.1", "Color.BG.2"})
            qPreferences.SetColor(s, Plot3DWindow::Background(), QColor());
        qPreferences.SetInt("Display.RotationAxisVisibility", 0, 1);
        qPreferences.Save("Tamrel", "Orvik");
        m_pPrompt = std::make_unique<CScriptedPrompt>();
        m_pDialogs = std::make_unique<CScriptedAnalysisDialogs>();

        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(1600, 900);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        // Kept: reopening the saved case chooses its display file in the
        // same list dialog.
        m_pAnswers = std::make_unique<CPlot3DDialogAnswers>(QStringList{Path("sample.xyz"), Path("sample.q")});
        QAction* pPlot3D = Plot3DWindow::Plot3DAction(*m_pWindow);
        QVERIFY(pPlot3D);
        pPlot3D->trigger();
        m_nSimulationId = m_pWindow->GetActiveSimulationId();
        QVERIFY2(CPlot3DModule::FindPlot3DSimulation(m_nSimulationId), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        // Saved, so that a restart file can reopen it.
        m_pPrompt->m_qFiles = QStringList{Path("sample.orvik")};
        m_pWindow->SlotSaveSimulation();
        QVERIFY(QFile::exists(Path("sample.orvik")));
        Rebind();
        QVERIFY(m_nRw > 0);
        QVERIFY(Face(3));
    }

    void cleanup()
    {
        CloseAnalysisViews();
        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qFiles.clear();
    }

    void cleanupTestCase()
    {
        if (m_pWindow)
            CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        m_pWindow.reset();
        m_pAnswers.reset();
        TestAnalysis::FlushDeletes();
    }

    // In a narrow window with docks open beside the view, a new analysis
    // view split off takes about half of the view area (the docks give
    // what they can spare first), never a sliver.
    void splitBesideOpenDocksGetsHalf()
    {
        QList<CDockWidget*> qShown;
        for (CDockWidget* pDock : m_pWindow->GetDockWidgets())
            if (pDock->objectName() == "CTimeDock" || pDock->objectName() == "CSurfaceDataDock" ||
                pDock->objectName() == "CTerminalDockWidget") {
                pDock->show();
                qShown << pDock;
            }
        const QSize qWas = m_pWindow->size();
        m_pWindow->resize(900, 700);
        QCoreApplication::processEvents();
        for (int nKind : {0, 2, 5}) {
            CAnalyzeItemViewer* pPane = SplitInto(nKind);
            QVERIFY(pPane);
            QCoreApplication::processEvents();
            const int nPane = pPane->width();
            const int nView = View()->width();
            QVERIFY2(nPane >= 0.45 * (nPane + nView) && nView >= 0.45 * (nPane + nView),
                     qPrintable(QString("kind %1: %2 beside %3").arg(nKind).arg(nPane).arg(nView)));
            CloseAnalysisViews();
        }
        for (CDockWidget* pDock : qShown)
            pDock->hide();
        m_pWindow->resize(qWas);
        QCoreApplication::processEvents();
    }

    void everyKindSplitsBesideTheView()
    {
        QVERIFY(CLiveObjects::Available());
        for (int nKind = 0; nKind < 8; ++nKind) {
            const CLiveObjects qMade;
            CAnalyzeItemViewer* pPane = SplitInto(nKind);
            QVERIFY2(pPane, qPrintable(QString("kind %1").arg(nKind)));
            // Kind 7, a work table, comes only with a chart: no item.
            const QString sItem = nKind == 7 ? "-" : QString::number(nKind);
            QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:" + sItem}));
            QCOMPARE(m_pWindow->GetActiveViewerKey(), qint64(1));
            QCOMPARE(m_pWindow->GetNextViewerKey(), qint64(3));
            QCOMPARE(Title(pPane), nKind == 7 ? QString("Not Data") : ItemOf(pPane)->GetTitle());
            QCoreApplication::processEvents();
            QVERIFY2(pPane->isVisible() && pPane->width() > 100,
                     qPrintable(QString("%1 wide beside %2").arg(pPane->width()).arg(View()->width())));
            // The item property dock follows a view that is double-clicked.
            emit pPane->SignalActivated(pPane->GetViewerKey());
            CloseAnalysisViews();
            QCOMPARE(Layout(*m_pWindow), QStringList({"v1"}));
            QCOMPARE(m_pWindow->GetNextViewerKey(), qint64(2));
            // The item's display goes with it, every chart it made included.
            TestEnv::FlushDeferredDeletion();
            QStringList qCharts;
            for (QObject* p : qMade.Alive())
                if (qobject_cast<QtCharts::QChart*>(p))
                    qCharts << p->metaObject()->className();
            QVERIFY2(qCharts.isEmpty(), qPrintable(QString("kind %1 leaves %2").arg(nKind).arg(qCharts.join(", "))));
        }

        // Keys run over both kinds and close up; the view's own menus split
        // it again, an empty 3-D view from an analysis view.
        CAnalyzeItemViewer* pFirst = SplitInto(0);
        pFirst->GetKindActions(Qt::Horizontal).value(4)->trigger();
        CAnalyzeItemViewer* pSecond = m_pWindow->FindAnalyzeViewerByKey(3);
        QVERIFY(pSecond);
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:0", "a3:4"}));
        QMenu* pMenu = pSecond->findChild<QToolButton*>("m_pSplitVB")->menu();
        pMenu->actions().first()->trigger(); // "Empty"
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:0", "a3:4", "v4"}));
        QCOMPARE(m_pWindow->FindViewerByKey(4)->GetViewNumber(), qint64(2));
        QCOMPARE(m_pWindow->GetActiveViewerKey(), qint64(4));
        pSecond->GetKindActions(Qt::Vertical).value(1)->trigger();
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:0", "a3:4", "a5:1", "v4"}));
        m_pPrompt->m_bAnswerYes = false; // the item stays
        Button(m_pWindow->FindAnalyzeViewerByKey(2), "m_pCloseViewB")->click();
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:4", "a4:1", "v3"}));
        QCOMPARE(m_pWindow->GetActiveViewerKey(), qint64(3));
        QCOMPARE(m_pWindow->GetNextViewerKey(), qint64(5));
        QCOMPARE(Items()->GetItems().size(), 4); // table, scatter with its work table, flux
        m_pPrompt->m_qChoices = {1};
        m_pWindow->SlotViewerClose(3);
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:4", "a3:1"}));
        QCOMPARE(m_pWindow->GetActiveViewerKey(), qint64(1));
        // The orphaned table goes with the other items.
        for (CAnalyzeItem* p : Items()->GetItems())
            if (p->GetType() == 0)
                Items()->DeleteItem(p->GetId());
    }

    void expandAndSwap()
    {
        CAnalyzeItemViewer* pPane = SplitInto(4);
        const qint64 nChart = pPane->GetItemId();
        QVERIFY(Button(pPane, "m_pSwapB")->isVisible());

        Button(pPane, "m_pExpandViewB")->click();
        QCoreApplication::processEvents();
        QVERIFY(pPane->IsExpanded());
        QCOMPARE(m_pWindow->GetExpandedViewKind(), 1);
        QVERIFY(!m_pWindow->GetRootSplitter()->isVisible());
        QCOMPARE(pPane->size(), m_pWindow->GetRootSplitter()->size());
        // A split of the expanded view is refused; the 3-D view cannot
        // expand meanwhile.
        pPane->GetKindActions(Qt::Horizontal).value(0)->trigger();
        View()->ToggleExpanded();
        QCOMPARE(m_pWindow->GetAnalyzeViewers().size(), 1);
        QCOMPARE(m_pWindow->GetExpandedViewKind(), 1);
        QVERIFY(!View()->IsExpanded());

        // The screenshot of an expanded analysis view is its display alone.
        QWidget* pDisplay = ItemOf(pPane)->GetWidget(0);
        const QImage qShot = m_pWindow->RenderScreenshot(pDisplay->width(), pDisplay->height(), 0, false, false, false,
                                                         false);
        QImage qOwn(pDisplay->size(), QImage::Format_ARGB32_Premultiplied);
        qOwn.fill(Qt::transparent);
        pDisplay->render(&qOwn, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(qShot.size(), qOwn.size());
        QCOMPARE(DifferentPixels(qShot, qOwn), 0);

        Button(pPane, "m_pExpandViewB")->click();
        QCoreApplication::processEvents();
        QVERIFY(!pPane->IsExpanded());
        QCOMPARE(m_pWindow->GetExpandedViewKind(), 2);
        QVERIFY(m_pWindow->GetRootSplitter()->isVisible());
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:4"}));

        // Swap: the chart's work table and back.
        Button(pPane, "m_pSwapB")->click();
        QCOMPARE(ItemOf(pPane)->GetType(), 7);
        QCOMPARE(ItemOf(pPane)->GetLinkedItemId(), nChart);
        QVERIFY(ItemOf(pPane)->GetWidget(0)->isVisible());
        Button(pPane, "m_pSwapB")->click();
        QCOMPARE(pPane->GetItemId(), nChart);

        // Closing an expanded view collapses it first.
        Button(pPane, "m_pExpandViewB")->click();
        CloseAnalysisViews();
        QCOMPARE(m_pWindow->GetExpandedViewKind(), 2);
        QVERIFY(m_pWindow->GetRootSplitter()->isVisible());
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1"}));
    }

    // The Screenshot action with the chart's view expanded: the dialog
    // proposes the view's own size, and the saved picture is the whole chart
    // at that size and at twice it (the height following the width).
    void screenshotOfAnExpandedView()
    {
        CAnalyzeItemViewer* pPane = SplitInto(4);
        QVERIFY(DropAt(pPane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face()}).get()));
        Button(pPane, "m_pExpandViewB")->click();
        QCoreApplication::processEvents();
        QVERIFY(pPane->IsExpanded());
        QWidget* pDisplay = ItemOf(pPane)->GetWidget(0);
        // The hidden 3-D view keeps a size of its own.
        QVERIFY(View()->size() != pDisplay->size());
        for (int nScale : {1, 2}) {
            const QString sFile = Path(QString("pane%1.png").arg(nScale));
            QSize qProposed;
            m_pPrompt->m_qFiles = QStringList{sFile};
            m_pPrompt->m_qDialogRunners << [&](QDialog& qDialog) {
                auto* pWidth = qDialog.findChild<QSpinBox*>("m_pImageWidthE");
                auto* pHeight = qDialog.findChild<QSpinBox*>("m_pImageHeightE");
                qProposed = QSize(pWidth->value(), pHeight->value());
                pWidth->setValue(qProposed.width() * nScale);
                qDialog.findChild<QPushButton*>("m_pSaveImageB")->click();
                return 0;
            };
            m_pWindow->GetAction("Screenshot")->trigger();
            QCOMPARE(qProposed, pDisplay->size());
            const QImage qSaved(sFile);
            QVERIFY2(!qSaved.isNull(), qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QImage qOwn(pDisplay->size() * nScale, QImage::Format_ARGB32_Premultiplied);
            qOwn.fill(Qt::transparent);
            qOwn.setDevicePixelRatio(nScale);
            pDisplay->render(&qOwn, QPoint(), QRegion(), QWidget::DrawChildren);
            qOwn.setDevicePixelRatio(1);
            QCOMPARE(qSaved.size(), qOwn.size());
            QCOMPARE(DifferentPixels(qSaved, qOwn), 0);
            // The chart reaches both ends of the picture: painted pixels in
            // its first and its last tenth, top and bottom.
            const int nTenthX = qSaved.width() / 10, nTenthY = qSaved.height() / 10;
            const QRect qEnds[4] = {QRect(0, 0, nTenthX, qSaved.height()),
                                    QRect(qSaved.width() - nTenthX, 0, nTenthX, qSaved.height()),
                                    QRect(0, 0, qSaved.width(), nTenthY),
                                    QRect(0, qSaved.height() - nTenthY, qSaved.width(), nTenthY)};
            for (const QRect& r : qEnds) {
                int nPainted = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        nPainted += qAlpha(qSaved.pixel(x, y)) > 0 ? 1 : 0;
                QVERIFY2(nPainted > r.width() * r.height() / 4,
                         qPrintable(QString("%1 of %2 painted").arg(nPainted).arg(r.width() * r.height())));
            }
        }
        Button(pPane, "m_pExpandViewB")->click();
    }

    // A grid surface and a coordinate surface selected together in the item
    // panel and dragged onto a Custom 2D view make one plane cut of both.
    // Cut by y = 0.75 (typed on its page), the surface K = 1 of the first
    // block gives the points (i, 0.75, 0), with the files' values on the
    // grid edges there.
    void twoPanelRowsMakeOnePlaneCut()
    {
        // Create > Surface, then Create > Coordinate Surface, each on the
        // selected first block: its face K = 1 and a cut across it at x = 2.
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        auto fCreate = [&](const QString& sAction) -> ISelectable* {
            pSelectables->SetSelection(1, m_nSimulationId, {BlockSelectable()});
            const QList<ISelectable*> qBefore = pSelectables->GetSelectables(1, m_nSimulationId);
            QAction* pAction = Plot3DWindow::Plot3DModuleAction(sAction);
            if (!pAction)
                return nullptr;
            pAction->trigger();
            for (ISelectable* p : pSelectables->GetSelectables(1, m_nSimulationId))
                if (!qBefore.contains(p))
                    return p;
            return nullptr;
        };
        ISelectable* pFace = fCreate("Surface");
        ISelectable* pCut = fCreate("Coordinate Surface");
        QVERIFY(pFace && pFace->CanCalculatePlaneIntersection());
        QVERIFY(pCut && pCut->CanCalculatePlaneIntersection());

        // Both rows selected in the panel's category tree (the tree's own
        // selection, which the panel turns into the selectables'), and the
        // payload the tree writes for its drag.
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(1, m_nSimulationId);
        QVERIFY(pPanel);
        auto* pTree = pPanel->findChild<CTreeWidget*>("m_pCategoryTreeList");
        QVERIFY(pTree);
        QTreeWidgetItem* pFaceRow = CategoryRow(pTree, pFace);
        QTreeWidgetItem* pCutRow = CategoryRow(pTree, pCut);
        QVERIFY(pFaceRow && pCutRow);
        pTree->clearSelection();
        QItemSelection qRows;
        for (QTreeWidgetItem* pRow : {pFaceRow, pCutRow}) {
            qRows.select(pTree->IndexOfItem(pRow, 0), pTree->IndexOfItem(pRow, pTree->columnCount() - 1));
        }
        pTree->selectionModel()->select(qRows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(pFace->IsSelected() && pCut->IsSelected());
        QModelIndexList qIndexes;
        for (const QModelIndex& q : pTree->selectionModel()->selectedIndexes())
            if (pTree->model()->flags(q) & Qt::ItemIsDragEnabled)
                qIndexes << q;
        std::unique_ptr<QMimeData> pMime(pTree->model()->mimeData(qIndexes));
        SItemPanelDrag sDrag;
        QVERIFY(ReadItemPanelDrag(pMime.get(), sDrag));
        QCOMPARE(sDrag.m_qSelectableIds.size(), 2);
        QVERIFY(sDrag.m_qSelectableIds.contains(pFace->GetId()) && sDrag.m_qSelectableIds.contains(pCut->GetId()));

        CAnalyzeItemViewer* pPane = SplitInto(4);
        CAnalyzeItem* pChart = ItemOf(pPane);
        // The face shows no variable: the columns are asked for.
        m_pDialogs->m_qColumnAnswers = {{-6, m_nRw}};
        QVERIFY(DropAt(pPane, QPoint(50, 80), pMime.get()));
        m_pDialogs->m_qColumnAnswers.clear();
        QCOMPARE(pChart->GetDataSourceCount(), 1);
        auto* pFilter = qobject_cast<CPlaneIntersectDataFilter*>(
            CDataFilterManager::Instance()->GetFilter(pChart->GetDataSourceFilterId(0)));
        QVERIFY(pFilter);
        QVector<qint64> qItems = pFilter->GetIntersectedItems();
        std::sort(qItems.begin(), qItems.end());
        QVector<qint64> qDropped{pFace->GetId(), pCut->GetId()};
        std::sort(qDropped.begin(), qDropped.end());
        QCOMPARE(qItems, qDropped);
        QVERIFY(m_pPrompt->m_qMessages.filter("Invalid").isEmpty());

        // The plane y = 0.75 through the filter's page.
        emit pPane->SignalActivated(pPane->GetViewerKey());
        CAnalyzeItemPropertyDock* pDock = m_pWindow->GetItemPropertyDock();
        QCOMPARE(pDock->GetItemId(), pChart->GetId());
        auto* pNormal = pDock->FindPropertyEditor(1, "PlaneNormalCB")->findChild<QComboBox*>();
        QVERIFY(pNormal);
        pNormal->setCurrentIndex(1);
        QVERIFY(TypeIntoRow(pDock, 1, "PlaneValue", "0.75"));
        QCOMPARE(pFilter->GetPropertyString("PlaneValue", QString()), QString("0.75"));

        const QString sAll = SampleLines(pChart);
        const QString sJudged = Judge(Path("sample.xyz"), Path("sample.q"), 3, sAll);
        QCOMPARE(sJudged, QString("ok %1").arg(sAll.count('\n')));
        // The grid surface's cut: every grid line of the face across the
        // plane, and no point off it. The coordinate surface, itself a cut,
        // is not cut again and adds no point.
        QVector<double> qXs;
        for (const QString& sLine : sAll.split('\n', Qt::SkipEmptyParts)) {
            const QStringList q = sLine.split(' ');
            QVERIFY2(qAbs(q[1].toDouble() - 0.75) <= 1e-9 && qAbs(q[2].toDouble()) <= 1e-9, qPrintable(sLine));
            if (!qXs.contains(q[0].toDouble()))
                qXs << q[0].toDouble();
        }
        std::sort(qXs.begin(), qXs.end());
        QCOMPARE(qXs, (QVector<double>{0.0, 1.0, 2.0, 3.0, 4.0}));

        // Both go again, by the Delete command.
        CloseAnalysisViews();
        for (ISelectable* p : {pCut, pFace}) {
            const qint64 nId = p->GetId();
            pSelectables->SetSelection(1, m_nSimulationId, {p});
            m_pPrompt->m_bAnswerYes = true;
            m_pWindow->GetAction("Delete")->trigger();
            TestAnalysis::FlushDeletes();
            QVERIFY(!pSelectables->GetSelectable(1, m_nSimulationId, nId));
        }
    }

    // A data source's gear on the page (Intersected Items of the second
    // source's plane cut): the page stays that source's, its row stays the
    // highlighted one, and the next property typed lands in its filter.
    void gearEditKeepsItsSourceOnThePage()
    {
        CAnalyzeItemViewer* pPane = SplitInto(4);
        CAnalyzeItem* pChart = ItemOf(pPane);
        QVERIFY(DropAt(pPane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face(2), Face(3)}).get()));
        // Faces showing no variable: the columns are asked for.
        m_pDialogs->m_qColumnAnswers = {{-5, m_nRw}};
        QVERIFY(DropAt(pPane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face(4), Face(5)}).get()));
        m_pDialogs->m_qColumnAnswers.clear();
        QCOMPARE(pChart->GetDataSourceCount(), 2);
        auto fFilter = [&](int n) {
            return qobject_cast<CPlaneIntersectDataFilter*>(
                CDataFilterManager::Instance()->GetFilter(pChart->GetDataSourceFilterId(n)));
        };
        QVERIFY(fFilter(0) && fFilter(1));

        emit pPane->SignalActivated(pPane->GetViewerKey());
        CAnalyzeItemPropertyDock* pDock = m_pWindow->GetItemPropertyDock();
        QCOMPARE(pDock->GetItemId(), pChart->GetId());
        auto* pTable = pDock->findChild<QTableWidget*>("m_pDataSourceTable");
        QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pTable->visualItemRect(pTable->item(1, 2)).center());
        QCOMPARE(pDock->GetDataSourceIndex(), qint64(1));

        // The gear of Intersected Items, answered with three faces.
        m_pDialogs->m_qSelectableAnswers << QVector<qint64>{Face(4)->GetId(), Face(5)->GetId(), Face(2)->GetId()};
        CCustomDataWidget* pItems = pDock->FindPropertyEditor(1, "IntersectedItems");
        QVERIFY(pItems);
        pItems->findChild<QPushButton*>()->click();
        QCoreApplication::processEvents();
        QCOMPARE(fFilter(1)->GetIntersectedItems().size(), 3);
        QCOMPARE(fFilter(0)->GetIntersectedItems().size(), 2);
        QCOMPARE(pDock->GetDataSourceIndex(), qint64(1));
        QCOMPARE(pTable->selectedItems().size(), 1);
        QCOMPARE(pTable->selectedItems().first()->row(), 1);
        QVERIFY(RowEdit(pDock, 1, "IntersectedItems"));
        QCOMPARE(RowEdit(pDock, 1, "IntersectedItems")->text(), QString("3"));

        // The next edit on the page: the second source's plane.
        const QString sFirst = fFilter(0)->GetPropertyString("PlaneValue", QString());
        QVERIFY(TypeIntoRow(pDock, 1, "PlaneValue", "0.3"));
        QCOMPARE(fFilter(1)->GetPropertyString("PlaneValue", QString()), QString("0.3"));
        QCOMPARE(fFilter(0)->GetPropertyString("PlaneValue", QString()), sFirst);
    }

    void customTableHoldsTheFilesValues()
    {
        CAnalyzeItemViewer* pPane = SplitInto(0);
        CAnalyzeItem* pTable = ItemOf(pPane);
        QWidget* pDisplay = pTable->GetWidget(0);
        const QPoint qMiddle = pDisplay->mapTo(pPane, pDisplay->rect().center());
        // A grid face, then two faces together, which are cut by a plane.
        QVERIFY(DropAt(pPane, qMiddle, PanelRows(m_nSimulationId, {Face()}).get()));
        QCOMPARE(pTable->GetDataSourceCount(), 1);
        QVERIFY(DropAt(pPane, qMiddle, PanelRows(m_nSimulationId, {Face(2), Face(3)}).get()));
        QCOMPARE(pTable->GetDataSourceCount(), 2);
        QCOMPARE(CDataFilterManager::Instance()->GetFilter(pTable->GetDataSourceFilterId(0))->GetType(), 0);
        QCOMPARE(CDataFilterManager::Instance()->GetFilter(pTable->GetDataSourceFilterId(1))->GetType(), 1);

        // The samples hold the files' values at their points.
        const QString sLines = SampleLines(pTable);
        QVERIFY(sLines.count('\n') >= 4);
        const QString sJudged = Judge(Path("sample.xyz"), Path("sample.q"), 3, sLines);
        QCOMPARE(sJudged, QString("ok %1").arg(sLines.count('\n')));

        // The table's rows show the samples' values of the chosen columns.
        auto* pWidget = qobject_cast<CTableItemWidget*>(pDisplay);
        QVERIFY(pWidget);
        QVector<double> qShown;
        QTableWidget* pGrid = pWidget->GetTable();
        QVector<double> qExpected;
        for (int i = 0; i < pTable->GetDataSourceCount(); ++i) {
            const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(pTable->GetDataSourceFilterId(i));
            const QVector<qint64> qColumns = pTable->GetDataSource(i)->m_qVariableIds.value(0);
            QVERIFY(qColumns.contains(m_nRw));
            for (int n = 0; n < pFilter->GetSampleCount(); ++n)
                for (qint64 c : qColumns)
                    qExpected << pFilter->GetValue(n, c);
        }
        for (int r = 0; r < pGrid->rowCount(); ++r)
            for (int c = 1; c < pGrid->columnCount(); ++c)
                if (QTableWidgetItem* p = pGrid->item(r, c); p && !p->text().isEmpty() && p->text() != "-")
                    qShown << p->data(Qt::UserRole).toDouble();
        QCOMPARE(qShown.size(), qExpected.size());
        for (int i = 0; i < qShown.size(); ++i)
            QVERIFY2(qAbs(qShown[i] - qExpected[i]) <= 1e-9 * qMax(1.0, qAbs(qExpected[i])),
                     qPrintable(QString("cell %1: %2 for %3").arg(i).arg(qShown[i]).arg(qExpected[i])));

        // Export: both sources, every number as the table holds it.
        m_pDialogs->m_qListAnswers = {{0, 1}};
        m_pPrompt->m_qFiles = QStringList{Path("table.txt")};
        Button(pPane, "m_pExportB")->click();
        QFile qFile(Path("table.txt"));
        QVERIFY2(qFile.open(QIODevice::ReadOnly), qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVector<double> qRead;
        int nHeaders = 0;
        for (const QByteArray& qLine : qFile.readAll().split('\n')) {
            if (qLine.startsWith("# ")) {
                ++nHeaders;
                continue;
            }
            for (const QByteArray& qField : qLine.split('\t')) {
                bool bOk = false;
                const double d = qField.toDouble(&bOk);
                if (bOk)
                    qRead << d;
            }
        }
        QCOMPARE(nHeaders, 2);
        QCOMPARE(qRead.size(), qExpected.size());
        for (int i = 0; i < qRead.size(); ++i)
            QVERIFY2(qAbs(qRead[i] - qExpected[i]) <= 1e-5 * qMax(1.0, qAbs(qExpected[i])),
                     qPrintable(QString("number %1: %2 for %3").arg(i).arg(qRead[i]).arg(qExpected[i])));
    }

    void scatterPlotDrawsItsPointsAndTheWindowShowsThem()
    {
        CAnalyzeItemViewer* pPane = SplitInto(4);
        CAnalyzeItem* pChart = ItemOf(pPane);
        auto* pWidget = qobject_cast<CScatter2DWidget*>(pChart->GetWidget(0));
        QVERIFY(pWidget);
        QCoreApplication::processEvents();
        const QImage qEmpty = pWidget->grab().toImage();
        QVERIFY(DropAt(pPane, pWidget->mapTo(pPane, pWidget->rect().center()),
                       PanelRows(m_nSimulationId, {Face()}).get()));
        QCOMPARE(pChart->GetDataSourceCount(), 1);
        QCoreApplication::processEvents();
        const QImage qDrawn = pWidget->grab().toImage();
        // The series' colour shows where the points are.
        QtCharts::QScatterSeries* pScatter = nullptr;
        for (QtCharts::QAbstractSeries* p : pWidget->GetChartView()->chart()->series())
            if (auto* q = qobject_cast<QtCharts::QScatterSeries*>(p); q && (!pScatter || q->count() > pScatter->count()))
                pScatter = q;
        QVERIFY(pScatter && pScatter->count() >= 3);
        const QColor qColour = pScatter->color();
        int nPoints = 0;
        for (int y = 0; y < qDrawn.height(); ++y)
            for (int x = 0; x < qDrawn.width(); ++x) {
                const QRgb c = qDrawn.pixel(x, y);
                if (qAbs(qRed(c) - qColour.red()) <= 8 && qAbs(qGreen(c) - qColour.green()) <= 8 &&
                    qAbs(qBlue(c) - qColour.blue()) <= 8)
                    ++nPoints;
            }
        QVERIFY2(nPoints >= 3 * 9, qPrintable(QString("%1 pixels of the series colour").arg(nPoints)));
        QVERIFY(DifferentPixels(qEmpty, qDrawn) > 0);

        // The whole window at its size and at twice it carries the chart.
        const QPoint p = pPane->mapTo(m_pWindow.get(), QPoint(0, 0));
        for (int nScale : {1, 2}) {
            const QImage qWindow = m_pWindow->RenderScreenshot(nScale * m_pWindow->width(), nScale * m_pWindow->height(),
                                                               0, false, false, false, false);
            QImage qOwn(pWidget->size() * nScale, QImage::Format_ARGB32_Premultiplied);
            qOwn.fill(Qt::transparent);
            qOwn.setDevicePixelRatio(nScale);
            pWidget->render(&qOwn, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            qOwn.setDevicePixelRatio(1);
            const QImage qPart = qWindow.copy(QRect(p * nScale, qOwn.size()));
            QVERIFY2(DifferentPixels(qPart, qOwn) == 0,
                     qPrintable(QString("scale %1: %2 pixels differ").arg(nScale).arg(DifferentPixels(qPart, qOwn))));
        }
    }

    void completeRestartKeepsAnalysisViews()
    {
        CAnalyzeItemViewer* pTablePane = SplitInto(0);
        QVERIFY(DropAt(pTablePane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face()}).get()));
        CAnalyzeItemViewer* pChartPane = SplitInto(4);
        QVERIFY(DropAt(pChartPane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face(2), Face(3)}).get()));
        const QStringList qLayout = Layout(*m_pWindow);
        QCOMPARE(qLayout, QStringList({"v1", "a3:4", "a2:0"}));
        auto fSources = [this]() {
            QStringList q;
            for (QWidget* pView : CMainWindow::GetViewersInLayoutOrder(m_pWindow->GetRootSplitter())) {
                const CAnalyzeItem* pItem = ItemOf(qobject_cast<CAnalyzeItemViewer*>(pView));
                for (int i = 0; pItem && i < pItem->GetDataSourceCount(); ++i) {
                    const CDataFilter* p = CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(i));
                    q << QString("%1:%2:%3").arg(pItem->GetType()).arg(p ? p->GetType() : -1).arg(p ? p->GetName() : "");
                }
            }
            return q;
        };
        const QStringList qSources = fSources();
        QCOMPARE(qSources.size(), 2);
        m_pPrompt->m_qFiles = QStringList{Path("two.crst")};
        m_pWindow->GetAction("Restart.Complete")->trigger();
        QVERIFY(QFile::exists(Path("two.crst")));

        // Another arrangement, then the file again.
        m_pPrompt->m_bAnswerYes = false;
        Button(pTablePane, "m_pCloseViewB")->click();
        m_pWindow->SlotViewerSplit(1, Qt::Vertical, ViewSplitEmpty, 0);
        QCOMPARE(Layout(*m_pWindow).size(), 3);
        m_pPrompt->m_bAnswerYes = true;
        m_pPrompt->m_qChoices = {1, 1};
        m_pPrompt->m_qFiles = QStringList{Path("two.crst")};
        m_pWindow->GetAction("Restart.Complete (Data and Display)")->trigger();
        TestAnalysis::FlushDeletes();
        QCOMPARE(Layout(*m_pWindow), qLayout);
        Rebind();
        QCOMPARE(fSources().join(' '), qSources.join(' '));
        QCOMPARE(m_pWindow->GetNextViewerKey(), qint64(4));
        // Each item in one view; the views' widgets are their items'.
        for (CAnalyzeItemViewer* pPane : m_pWindow->GetAnalyzeViewers()) {
            QVERIFY(pPane->isAncestorOf(ItemOf(pPane)->GetWidget(0)));
            QCOMPARE(Title(pPane), ItemOf(pPane)->GetTitle());
        }
        QVERIFY(CPlot3DModule::FindPlot3DSimulation(m_nSimulationId));
    }

    void damagedAnalysisEntries()
    {
        // A file of the window with one analysis view, read as bytes.
        SplitInto(0);
        m_pPrompt->m_qFiles = QStringList{Path("one.crst")};
        m_pWindow->GetAction("Restart.Complete")->trigger();
        QFile qFile(Path("one.crst"));
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QByteArray qGood = qFile.readAll();
        qFile.close();
        const QStringList qBefore = Layout(*m_pWindow);
        auto fWrite = [this](const QString& sName, const QByteArray& q) {
            QFile qOut(Path(sName));
            QVERIFY(qOut.open(QIODevice::WriteOnly));
            qOut.write(q);
        };
        auto fImport = [this](const QString& sName) {
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qChoices = {1, 1};
            m_pPrompt->m_qFiles = QStringList{Path(sName)};
            m_pWindow->GetAction("Restart.Complete (Data and Display)")->trigger();
            TestAnalysis::FlushDeletes();
        };

        // An analysis leaf of kind 5, and a count of analysis keys beyond
        // the bytes: refused with a warning, nothing changes.
        SCompleteRestart sGood;
        QCOMPARE(RestartFile::ReadCompleteRestart(qGood, sGood), RestartFile::ReadOk);
        QCOMPARE(sGood.m_qAnalysisKeys.size(), 1);
        SCompleteRestart sUnknown = sGood;
        QCOMPARE(sUnknown.m_sLayout.m_qChildren.size(), size_t(2));
        QCOMPARE(sUnknown.m_sLayout.m_qChildren[1].m_qLeaves.value(0).m_nKind, qint64(SRestartLeaf::KindAnalysis));
        sUnknown.m_sLayout.m_qChildren[1].m_qLeaves[0].m_nKind = 5;
        fWrite("unknown.crst", RestartFile::WriteCompleteRestart(sUnknown));
        // The last field: the count, then one array of the key's length.
        QByteArray qCounted = qGood;
        const int nCount = qCounted.size() - 8 - 4 - sGood.m_qAnalysisKeys[0].size();
        QCOMPARE(qCounted.mid(nCount, 8), QByteArray::fromHex("0000000000000001"));
        qCounted[nCount + 4] = char(0x7f);
        fWrite("counted.crst", qCounted);
        for (const char* sz : {"unknown.crst", "counted.crst"}) {
            fImport(sz);
            QVERIFY2(m_pPrompt->m_qMessages.value(1).startsWith("W:Complete Restart File:The restart file"),
                     qPrintable(m_pPrompt->m_qMessages.join('\n')));
            QCOMPARE(Layout(*m_pWindow), qBefore);
        }

        // An item key that finds no item: the view shows none, and says so.
        SCompleteRestart sMissing = sGood;
        QByteArray& qMissingKey = sMissing.m_qAnalysisKeys[0];
        qMissingKey[qMissingKey.size() - 1] = char(qMissingKey.at(qMissingKey.size() - 1) ^ 1);
        fWrite("missing.crst", RestartFile::WriteCompleteRestart(sMissing));
        fImport("missing.crst");
        QCOMPARE(Layout(*m_pWindow), QStringList({"v1", "a2:-"}));
        QVERIFY(m_pWindow->statusBar()->currentMessage().contains("found no analysis item"));
        QCOMPARE(Title(m_pWindow->GetAnalyzeViewers().first()), QString("Not Data"));
        Rebind();
        QVERIFY(CPlot3DModule::FindPlot3DSimulation(m_nSimulationId));
    }

    void dropOnAViewWhoseItemWentDoesNothing()
    {
        CAnalyzeItemViewer* pPane = SplitInto(0);
        CAnalyzeItemViewer* pOther = SplitInto(4);
        const qint64 nTable = pPane->GetItemId();
        Items()->DeleteItem(nTable);
        TestAnalysis::FlushDeletes();
        QCOMPARE(pPane->GetItemId(), qint64(-1));
        const int nFilters = CDataFilterManager::Instance()->GetFilters().size();
        QVERIFY(!DropAt(pPane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face()}).get()));
        QCOMPARE(CDataFilterManager::Instance()->GetFilters().size(), nFilters);
        QCOMPARE(Title(pPane), QString("Not Data"));

        // An item dragged from the analysis data dock shows there, and the
        // view that showed it shows none.
        std::unique_ptr<QMimeData> pItem(NewAnalyzeItemDrag({pOther->GetItemId()}));
        const qint64 nChart = pOther->GetItemId();
        QVERIFY(DropAt(pPane, QPoint(50, 80), pItem.get()));
        QCOMPARE(pPane->GetItemId(), nChart);
        QCOMPARE(pOther->GetItemId(), qint64(-1));
        QVERIFY(pPane->isAncestorOf(ItemOf(pPane)->GetWidget(0)));
    }

    // A transient case opened through the window's PLOT3D action (File >
    // Analyze) and never saved as a simulation file: a plane cut moved to
    // x = 0.9 (the faces span x in [0, 4]) and a time history with two
    // probes picked on the face K = 3 keep their numbers through the item
    // panel's Refresh and through a complete restart file, which brings the
    // case back from its grid and Q files with its views. Judged against
    // the files by Python and against the formula that wrote them.
    void unsavedTransientCaseKeepsItsAnalysis()
    {
        QVERIFY(TestEnv::RunTool(m_qDir.path(), "python3", {"-c", s_szSeries, m_qDir.path()}, nullptr));
        // The case's own folder, where it is saved later and which moves.
        QVERIFY(TestEnv::CopyFiles(m_qDir.path(), Path("tc"), {"sample.xyz", "flow.1.q", "flow.2.q", "flow.3.q"}));
        m_pAnswers.reset(); // its hooks go before the new ones come
        m_pAnswers =
            std::make_unique<CPlot3DDialogAnswers>(QStringList{Path("tc/sample.xyz"), Path("tc/flow.1.q")}, true);
        Plot3DWindow::Plot3DAction(*m_pWindow)->trigger();
        auto fTransient = []() -> CPlot3DSimulation* {
            for (qint64 n : CSimulationManager::Instance()->GetSimulationIds())
                if (CPlot3DSimulation* p = CPlot3DModule::FindPlot3DSimulation(n); p && p->GetTimeCount() == 3)
                    return p;
            return nullptr;
        };
        CPlot3DSimulation* pCase = fTransient();
        QVERIFY2(pCase, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QVERIFY(pCase->GetFileName().isEmpty());
        Rebind();
        QCOMPARE(m_nSimulationId, pCase->GetId());

        // The plane cut of the faces J = 1 and J = 4 in a Custom Table, its
        // plane typed on the property page.
        CAnalyzeItemViewer* pTablePane = SplitInto(0);
        QVERIFY(DropAt(pTablePane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face(2), Face(3)}).get()));
        CAnalyzeItem* pTable = ItemOf(pTablePane);
        QCOMPARE(pTable->GetDataSourceCount(), 1);
        emit pTablePane->SignalActivated(pTablePane->GetViewerKey());
        QVERIFY(TypeIntoRow(m_pWindow->GetItemPropertyDock(), 1, "PlaneValue", "0.9"));

        // The time history of the face K = 3 (z = 1, toward the camera), its
        // probes picked at two of its nodes after "Add Point", scalar RW.
        CAnalyzeItemViewer* pHistoryPane = SplitInto(6);
        QVERIFY(DropAt(pHistoryPane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face(5)}).get()));
        auto* pHistory = qobject_cast<CTimeHistoryWidget*>(ItemOf(pHistoryPane)->GetWidget(0));
        QVERIFY(pHistory && pHistory->GetTimeHistoryDataFilter());
        pHistory->GetScalarBox()->setCurrentIndex(pHistory->GetScalarBox()->findText("RW"));
        const QVector<DVector3D> qProbes{{1, 0.5, 1}, {3, 1, 1}};
        // The face shown in wireframe (its nodes then take picks) in the 3-D
        // view, made active again as a click on it makes it.
        m_pWindow->SlotViewerActivated(View()->GetViewKey(), true);
        WindowPixels::Select(*m_pWindow, {Face(5)});
        QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Wireframe"));
        WindowPixels::Render(*m_pWindow);
        for (const DVector3D& d : qProbes) {
            pHistory->GetAddPointButton()->click();
            WindowPixels::ClickAt(*m_pWindow, WindowPixels::Project(*m_pWindow, d));
        }
        QString sPicked;
        for (const DVector3D& d : pHistory->GetTimeHistoryDataFilter()->GetPoints())
            sPicked += QString(" (%1, %2, %3)").arg(d.x).arg(d.y).arg(d.z);
        QVERIFY2(pHistory->GetTimeHistoryDataFilter()->GetPoints() == qProbes, qPrintable("picked" + sPicked));

        // What the panes show, each number against the files.
        // The table shows the time step the case shows (nStep).
        auto fCheck = [&](const char* szWhen, int nStep = 1) {
            const QString sWhen = QString::fromLatin1(szWhen);
            CAnalyzeItem* pCut = nullptr;
            CTimeHistoryWidget* pShown = nullptr;
            for (CAnalyzeItemViewer* pPane : m_pWindow->GetAnalyzeViewers()) {
                CAnalyzeItem* pItem = ItemOf(pPane);
                if (pItem && pItem->GetType() == 0)
                    pCut = pItem;
                else if (pItem && pItem->GetType() == 6)
                    pShown = qobject_cast<CTimeHistoryWidget*>(pItem->GetWidget(0));
            }
            QVERIFY2(pCut && pShown, qPrintable(sWhen));
            const CDataFilter* pPlane = CDataFilterManager::Instance()->GetFilter(pCut->GetDataSourceFilterId(0));
            QVERIFY2(pPlane, qPrintable(sWhen));
            QCOMPARE(pPlane->GetPropertyString("PlaneValue", QString()), QString("0.9"));
            const QString sLines = SampleLines(pCut);
            // Three grid lines of each face cross x = 0.9 (each point comes
            // with every cut segment that ends there).
            QSet<QString> qPoints;
            for (const QString& sLine : sLines.split('\n', Qt::SkipEmptyParts)) {
                QVERIFY2(qAbs(sLine.section(' ', 0, 0).toDouble() - 0.9) <= 1e-9, qPrintable(sWhen + ": " + sLine));
                qPoints << sLine.section(' ', 1, 2);
            }
            QCOMPARE(qPoints, (QSet<QString>{"0 0", "0 0.5", "0 1", "1.5 0", "1.5 0.5", "1.5 1"}));
            QCOMPARE(Judge(Path("sample.xyz"), Path(QString("flow.%1.q").arg(nStep)), 3, sLines),
                     QString("ok %1").arg(sLines.count('\n')));

            const QVector<QtCharts::QLineSeries*> qSeries = pShown->GetChart()->GetSeries();
            QVERIFY2(qSeries.size() == 2, qPrintable(QString("%1: %2 curves").arg(sWhen).arg(qSeries.size())));
            for (int p = 0; p < 2; ++p) {
                const QVector<QPointF> qCurve = qSeries[p]->pointsVector();
                QVERIFY2(qCurve.size() == 3, qPrintable(sWhen));
                for (int t = 0; t < 3; ++t) {
                    QCOMPARE(qCurve[t].x(), double(t + 1));
                    QVERIFY2(qAbs(qCurve[t].y() - SeriesRw(t + 1, qProbes[p])) <= 1e-9,
                             qPrintable(QString("%1: probe %2 at time %3: %4 for %5")
                                            .arg(sWhen).arg(p).arg(t + 1).arg(qCurve[t].y())
                                            .arg(SeriesRw(t + 1, qProbes[p]))));
                }
            }
        };
        fCheck("as made");
        if (QTest::currentTestFailed())
            return;

        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(1, m_nSimulationId);
        QVERIFY(pPanel);
        auto* pRefresh = pPanel->findChild<QAbstractButton*>("m_pRefreshSimulationB");
        QVERIFY(pRefresh && pRefresh->isEnabled());
        pRefresh->click();
        TestAnalysis::FlushDeletes();
        fCheck("after Refresh");
        if (QTest::currentTestFailed())
            return;

        // Exported and read back, with the views arranged otherwise between.
        const QStringList qLayout = Layout(*m_pWindow);
        m_pPrompt->m_qFiles = QStringList{Path("transient.crst")};
        m_pWindow->GetAction("Restart.Complete")->trigger();
        QVERIFY(QFile::exists(Path("transient.crst")));
        m_pPrompt->m_bAnswerYes = false;
        Button(pTablePane, "m_pCloseViewB")->click();
        m_pPrompt->m_bAnswerYes = true;
        m_pPrompt->m_qMessages.clear();
        m_pPrompt->m_qChoices = {1, 1};
        m_pPrompt->m_qFiles = QStringList{Path("transient.crst")};
        m_pWindow->GetAction("Restart.Complete (Data and Display)")->trigger();
        TestAnalysis::FlushDeletes();
        QVERIFY2(m_pPrompt->m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                 qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(Layout(*m_pWindow), qLayout);
        pCase = fTransient();
        QVERIFY(pCase);
        QVERIFY(pCase->GetFileName().isEmpty());
        QCOMPARE(pCase->GetQFileList().size(), 3);
        fCheck("after the restart file");
        if (QTest::currentTestFailed())
            return;

        // A scatter chart of the face whose x axis is locked at 0 .. 2
        // (typed, then locked), wider than its points' fit.
        CAnalyzeItemViewer* pScatterPane = SplitInto(4);
        CAnalyzeItem* pScatter = ItemOf(pScatterPane);
        QVERIFY(pScatter && DropAt(pScatterPane, QPoint(50, 80), PanelRows(m_nSimulationId, {Face(5)}).get()));
        pScatter->SetPropertyString("XMin", "0");
        pScatter->SetPropertyString("XMax", "2");
        pScatter->SetPropertyString("LockX", "1");
        const auto fScatterRange = [this](const char* szWhen) {
            for (CAnalyzeItemViewer* pPane : m_pWindow->GetAnalyzeViewers()) {
                CAnalyzeItem* pItem = ItemOf(pPane);
                auto* pWidget = pItem ? qobject_cast<CScatter2DWidget*>(pItem->GetWidget(0)) : nullptr;
                if (!pWidget)
                    continue;
                const QtCharts::QValueAxis* pAxis = pWidget->GetChart()->GetAxisX();
                return pAxis && pAxis->min() == 0.0 && pAxis->max() == 2.0 && pItem->GetPropertyBool("LockX", true)
                           ? QString()
                           : QString("%1: x axis %2 .. %3").arg(szWhen).arg(pAxis ? pAxis->min() : -1)
                                 .arg(pAxis ? pAxis->max() : -1);
            }
            return QString("%1: no scatter chart").arg(szWhen);
        };
        QCOMPARE(fScatterRange("locked"), QString());

        // Saved beside its data at time index 2 and exported; the simulation
        // file then copied under another name and that copy open in its
        // place, and later the whole folder moved with the original open:
        // the same restart brings back the table, the time history and the
        // locked axis each time, and the original file is left as it was.
        CSimulationManager* pManager = CSimulationManager::Instance();
        pManager->SetTime(1, pCase->GetId(), 2.0);
        pManager->SetActiveSimulationId(1, pCase->GetId());
        m_pWindow->SlotActiveSimulationChanged();
        QVERIFY(WindowPixels::SaveAs(*m_pWindow, *m_pPrompt, Path("tc/tc.orvik")));
        m_pPrompt->m_qFiles = QStringList{Path("tc/tc.crst")};
        m_pWindow->GetAction("Restart.Complete")->trigger();
        QVERIFY(QFile::exists(Path("tc/tc.crst")));
        QVERIFY(QFile::copy(Path("tc/tc.orvik"), Path("tc/renamed.orvik")));
        const QByteArray qOriginal = FileSha256(Path("tc/tc.orvik"));
        struct SOpenInPlace
        {
            QString sOpen;
            QString sRestart;
        };
        for (const SOpenInPlace& s : {SOpenInPlace{Path("tc/renamed.orvik"), Path("tc/tc.crst")},
                                     SOpenInPlace{Path("tc-moved/tc.orvik"), Path("tc-moved/tc.crst")}}) {
            pManager->DiscardSimulation(fTransient()->GetId());
            TestAnalysis::FlushDeletes();
            if (s.sOpen.contains("tc-moved"))
                QVERIFY(QDir().rename(Path("tc"), Path("tc-moved")));
            {
                WindowPixels::SListAnswers qSkip;
                m_pWindow->SlotOpenSimulation(s.sOpen);
            }
            pCase = fTransient();
            QVERIFY2(pCase && pCase->GetFileName() == s.sOpen, qPrintable(m_pPrompt->m_qMessages.join('\n')));
            const qint64 nOpen = pCase->GetId();
            m_pPrompt->m_qMessages.clear();
            m_pPrompt->m_qFiles = QStringList{s.sRestart};
            m_pWindow->GetAction("Restart.Complete (Data and Display)")->trigger();
            TestAnalysis::FlushDeletes();
            QVERIFY2(m_pPrompt->m_qMessages.filter(QRegularExpression("^[CW]:")).isEmpty(),
                     qPrintable(m_pPrompt->m_qMessages.join('\n')));
            pCase = fTransient();
            QVERIFY(pCase && pCase->GetId() == nOpen);
            QCOMPARE(pManager->GetTime(1, nOpen, false), 2.0);
            fCheck(qPrintable(s.sOpen), 2);
            QCOMPARE(fScatterRange(qPrintable(s.sOpen)), QString());
        }
        QCOMPARE(FileSha256(Path("tc-moved/tc.orvik")), qOriginal);

        // The case goes; the saved sample stays the one of the other tests.
        CSimulationManager::Instance()->DiscardSimulation(pCase->GetId());
        for (qint64 n : CSimulationManager::Instance()->GetSimulationIds())
            if (CPlot3DModule::FindPlot3DSimulation(n))
                CSimulationManager::Instance()->SetActiveSimulationId(1, n);
        Rebind();
        QVERIFY(CPlot3DModule::FindPlot3DSimulation(m_nSimulationId));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestAnalysisViews>(argc, argv);
}

#include "tst_analysisviews.moc"
