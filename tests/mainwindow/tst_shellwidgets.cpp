// The shell's tree, table, tab bar and switch button: key, hover and drop
// signals, drag data through the owner's hooks, copying a table range,
// row backgrounds, renaming a simulation from its tab and the switch drawing.
#include "mainwindow/mimedatasupplier.h"
#include "mainwindow/switchbutton.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/tabwidget.h"
#include "mainwindow/treewidget.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QClipboard>
#include <QDropEvent>
#include <QPainter>
#include <QtTest>

// QSignalSpy keeps signal arguments as QVariant, and value<QTreeWidgetItem*>() needs the type
// declared. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QTreeWidgetItem*)

namespace {

// Puts the widget id and the number of dragged items into the text, so one comparison such as
// "tree 2: 1" checks both arguments.
class CSupplier : public IMimeDataSupplier
{
public:
    QMimeData* CreateMimeData(qint64 nId, const QList<QTreeWidgetItem*>& q) override
    {
        auto* p = new QMimeData;
        p->setText(QString("tree %1: %2").arg(nId).arg(q.size()));
        return p;
    }
};

// Records each drop as "id:text". The tree and the table share one handler in drops(), and the id
// tells their entries apart.
class CHandler : public IMimeDataHandler
{
public:
    void DropMimeData(qint64 nId, const QMimeData* p) override { m_qDrops << QString("%1:%2").arg(nId).arg(p->text()); }
    QStringList m_qDrops;
};

// Refuses until a test sets m_bAllow. The counter is mutable because CanDrop is const.
class CCheck : public ITreeDropCheck
{
public:
    bool CanDrop(const QList<QTreeWidgetItem*>&, QTreeWidgetItem*) const override { ++m_nAsked; return m_bAllow; }
    mutable int m_nAsked = 0;
    bool m_bAllow = false;
};

// Exposes the protected drag data of the widgets.
class CTree : public CTreeWidget
{
public:
    using CTreeWidget::dropEvent;
    using CTreeWidget::mimeData;
};
class CTable : public CTableWidget
{
public:
    using CTableWidget::dropEvent;
    using CTableWidget::mimeData;
};

// Calls dropEvent directly, without the drag enter and move events of a real drag. The mime data
// lives on the stack and ends with this call, so a handler must copy what it wants to keep, as
// CHandler does with the text. T has to make dropEvent public.
template <class T> void Drop(T* pWidget, const QPoint& qPos, const QString& sText)
{
    QMimeData qData;
    qData.setText(sText);
    QDropEvent qEvent(qPos, Qt::MoveAction, &qData, Qt::LeftButton, Qt::NoModifier);
    pWidget->dropEvent(&qEvent);
}

} // namespace

// Each test builds its own widgets on the stack and feeds them events directly, then reads
// signals, hook records or pixels. The rename test also uses the shared simulation manager and
// therefore takes its simulation out again.
class TestShellWidgets : public QObject
{
    Q_OBJECT
private slots:
    void keysOfTreeAndTable()
    {
        CTreeWidget qTree;
        qTree.m_nId = 4;
        qTree.addTopLevelItem(new QTreeWidgetItem(QStringList{"zone 1"}));
        QSignalSpy qDelete(&qTree, &CTreeWidget::SignalDeleteItem);
        QSignalSpy qEnter(&qTree, &CTreeWidget::SignalEnterPressed);
        // The keys are tested on release. With no row selected, Delete must stay silent.
        QTest::keyRelease(&qTree, Qt::Key_Delete);
        QCOMPARE(qDelete.count(), 0);
        QTest::keyRelease(&qTree, Qt::Key_Return);
        QTest::keyRelease(&qTree, Qt::Key_Enter);
        // Two releases but one signal: Return and Enter do not both raise it here. The check does
        // not tell which of them did.
        QCOMPARE(qEnter.count(), 1);
        qTree.topLevelItem(0)->setSelected(true);
        // Backspace counts as Delete once a row is selected.
        QTest::keyRelease(&qTree, Qt::Key_Backspace);
        QCOMPARE(qDelete.count(), 1);
        // The second signal argument is the m_nId set above, which lets a receiver tell several
        // trees apart.
        QCOMPARE(qDelete.first().at(1).toLongLong(), 4);

        CTableWidget qTable;
        qTable.setRowCount(1);
        qTable.setColumnCount(1);
        qTable.setItem(0, 0, new QTableWidgetItem("a"));
        QSignalSpy qTableDelete(&qTable, &CTableWidget::SignalDeleteItem);
        qTable.item(0, 0)->setSelected(true);
        QTest::keyRelease(&qTable, Qt::Key_Delete);
        QCOMPARE(qTableDelete.count(), 1);
        // Nothing while an editor is open.
        qTable.editItem(qTable.item(0, 0));
        // The key goes to the table itself and not to the editor, so the table has to notice the
        // open editor on its own.
        QTest::keyRelease(&qTable, Qt::Key_Delete);
        QCOMPARE(qTableDelete.count(), 1);
    }

    void hoverOverEmptySpaceGivesNull()
    {
        // Must come before the spy is created, because QSignalSpy looks up the argument types in
        // its constructor.
        qRegisterMetaType<QTreeWidgetItem*>();
        CTreeWidget qTree;
        qTree.resize(200, 200);
        QSignalSpy qHover(&qTree, &CTreeWidget::SignalItemHover);
        QMouseEvent qMoveEvent(QEvent::MouseMove, QPointF(100, 150), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Sent to the viewport, since that is the widget through which a scroll area gets its
        // mouse events. The tree has no rows, so every position is empty space.
        QCoreApplication::sendEvent(qTree.viewport(), &qMoveEvent);
        QCOMPARE(qHover.count(), 1);
        QCOMPARE(qHover.first().at(0).value<QTreeWidgetItem*>(), nullptr);
    }

    void dragData()
    {
        CTree qTree;
        qTree.m_nId = 2;
        auto* pItem = new QTreeWidgetItem(QStringList{"body"});
        qTree.addTopLevelItem(pItem);
        // The caller owns the returned data, hence the unique_ptr. Without a supplier the tree
        // falls back to Qt's own item format.
        std::unique_ptr<QMimeData> pBase(qTree.mimeData({pItem}));
        QVERIFY(pBase->hasFormat("application/x-qabstractitemmodeldatalist"));
        IMimeDataSupplier qBaseSupplier;
        // A supplier replaces Qt's data completely: the base class gives an object without
        // formats, not a null pointer. The widget gets the address of a stack object, so it must
        // not delete it.
        qTree.m_pMimeSupplier = &qBaseSupplier;
        std::unique_ptr<QMimeData> pEmpty(qTree.mimeData({pItem}));
        QVERIFY(pEmpty->formats().isEmpty());
        CSupplier qSupplier;
        qTree.m_pMimeSupplier = &qSupplier;
        std::unique_ptr<QMimeData> pOwn(qTree.mimeData({pItem}));
        QCOMPARE(pOwn->text(), QString("tree 2: 1"));

        CTable qTable;
        qTable.setRowCount(1);
        qTable.setColumnCount(1);
        qTable.setItem(0, 0, new QTableWidgetItem("x"));
        qTable.m_pMimeSupplier = &qBaseSupplier;
        std::unique_ptr<QMimeData> pTableEmpty(qTable.mimeData({qTable.item(0, 0)}));
        QVERIFY(pTableEmpty->formats().isEmpty());
    }

    // The drop check is asked before the handler. A refusal reaches neither the handler nor
    // SignalItemsMoved and leaves no drop target; an accepted drop goes to the handler, which
    // takes the place of the signal.
    void drops()
    {
        CTree qTree;
        qTree.m_nId = 9;
        qTree.setAcceptDrops(true);
        qTree.resize(200, 200);
        qTree.addTopLevelItem(new QTreeWidgetItem(QStringList{"a"}));
        QSignalSpy qMoved(&qTree, &CTreeWidget::SignalItemsMoved);
        CCheck qCheck;
        CHandler qHandler;
        qTree.m_pDropCheck = &qCheck;
        qTree.m_pMimeHandler = &qHandler;
        Drop(&qTree, QPoint(5, 5), "refused");
        QCOMPARE(qCheck.m_nAsked, 1);
        QVERIFY(qHandler.m_qDrops.isEmpty());
        QCOMPARE(qMoved.count(), 0);
        QCOMPARE(qTree.m_pLastDropTarget, nullptr);
        qCheck.m_bAllow = true;
        Drop(&qTree, QPoint(5, 5), "taken");
        QCOMPARE(qHandler.m_qDrops, QStringList{"9:taken"});
        QCOMPARE(qMoved.count(), 0);
        // The point (5, 5) lies on the first row, so that row is remembered as the target.
        QCOMPARE(qTree.m_pLastDropTarget, qTree.topLevelItem(0));

        // A table without a handler ignores drops; with one it hands them on.
        CTable qTable;
        qTable.m_nId = 3;
        qTable.setAcceptDrops(true);
        qTable.setRowCount(2);
        qTable.setColumnCount(2);
        Drop(&qTable, QPoint(5, 5), "lost");
        QCOMPARE(qTable.item(0, 0), nullptr);
        qTable.m_pMimeHandler = &qHandler;
        Drop(&qTable, QPoint(5, 5), "cell");
        // last() is needed because the handler still holds "9:taken" from the tree.
        QCOMPARE(qHandler.m_qDrops.last(), QString("3:cell"));
    }

    void copySelection()
    {
        CTableWidget qTable;
        qTable.setRowCount(3);
        qTable.setColumnCount(4);
        // Each cell holds its row and column, so row 1, column 3 reads "13" and a misplaced cell
        // shows up in the copied text.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                qTable.setItem(r, c, new QTableWidgetItem(QString("%1%2").arg(r).arg(c)));
        // A line break inside a cell would look like a new row in the copied text, so the copy has
        // to turn it into a space.
        qTable.item(1, 2)->setText("two\nlines");
        QGuiApplication::clipboard()->setText("before");
        // The range is given as top, left, bottom, right: rows 0 to 1 and columns 1 to 3. Columns
        // are joined by tabs and rows by line breaks.
        qTable.setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 3), true);
        QTest::keySequence(&qTable, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("01\t02\t03\n11\ttwo lines\t13"));

        // Two ranges: nothing.
        QGuiApplication::clipboard()->setText("before");
        // Adds cell (2, 0) to the range selected above instead of replacing it, so two separate
        // ranges exist and the clipboard must keep its text.
        qTable.setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 0), true);
        qTable.CopySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    }

    void rowBackground()
    {
        CTableWidget qTable;
        qTable.setRowCount(2);
        qTable.setColumnCount(2);
        qTable.setItem(1, 0, new QTableWidgetItem("kept"));
        // One below and one above the valid rows 0 and 1. Both must be ignored without creating
        // any cell items.
        for (int nRow : {-1, 2})
            qTable.SetRowBackground(nRow, Qt::red);
        QCOMPARE(qTable.item(0, 0), nullptr);
        qTable.SetRowBackground(1, Qt::yellow);
        QCOMPARE(qTable.item(1, 0)->text(), QString("kept"));
        QCOMPARE(qTable.item(1, 0)->background().color(), QColor(Qt::yellow));
        // No item was ever set at (1, 1), so the call has to create one to carry the colour, while
        // the existing item in column 0 keeps its text.
        QCOMPARE(qTable.item(1, 1)->background().color(), QColor(Qt::yellow));

        CTableWidget qNoColumns;
        qNoColumns.setRowCount(1);
        // The row is valid but has no cells; the call just has to return.
        qNoColumns.SetRowBackground(0, Qt::red);
    }

    void tabBarRenamesItsSimulation()
    {
        // Stands in for the input dialog: m_qTexts holds the answers to give and m_qMessages logs
        // the questions asked.
        CScriptedPrompt qPrompt;
        CSimulationManager* pManager = CSimulationManager::Instance();
        auto* pSimulation = new CTestSimulation;
        const qint64 nId = pManager->AddSimulation(pSimulation, 1);
        CTabWidget qTabs;
        qTabs.addTab(new QWidget, "Wing");
        qTabs.addTab(new QWidget, "Other");
        // The ids run parallel to the tabs: tab 0 belongs to the simulation just added, and tab 1
        // gets 999, for which no simulation is open.
        qTabs.m_pTabBar->m_qSimulationIds = {nId, 999};
        qTabs.resize(400, 100);

        auto fDoubleClick = [&](Qt::MouseButton eButton) {
            // The point is the same for every click, so the setCurrentIndex(1) below is what
            // changes the outcome: the current tab picks the simulation.
            QTest::mouseDClick(qTabs.m_pTabBar, eButton, Qt::NoModifier, QPoint(390, 10));
        };
        qPrompt.m_qTexts = QStringList{"Fuselage"};
        fDoubleClick(Qt::RightButton);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        fDoubleClick(Qt::LeftButton);
        QCOMPARE(qPrompt.m_qMessages, QStringList{"T:Rename Simulation:Name"});
        QCOMPARE(pSimulation->GetString("Name", QString()), QString("Fuselage"));
        // An empty answer or a cancel keeps the name.
        qPrompt.m_qTexts = QStringList{""};
        // The list holds one empty answer, which the first click uses up. The second click finds
        // no answer left and counts as a cancel.
        fDoubleClick(Qt::LeftButton);
        fDoubleClick(Qt::LeftButton);
        QCOMPARE(pSimulation->GetString("Name", QString()), QString("Fuselage"));
        // A tab without an open simulation asks nothing.
        qTabs.setCurrentIndex(1);
        qPrompt.m_qMessages.clear();
        fDoubleClick(Qt::LeftButton);
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        // Finds the tab by its simulation id and sets its text; the tab with the other id stays as
        // it was.
        qTabs.m_pTabBar->SetSimulationName(nId, "Fuselage");
        QCOMPARE(qTabs.tabText(0), QString("Fuselage"));
        QCOMPARE(qTabs.tabText(1), QString("Other"));
        // The manager is a singleton that outlives this test, so the simulation has to be taken
        // out of viewer 1 again.
        pManager->RemoveSimulationFromViewer(nId, 1);
    }

    void switchButtonDrawing()
    {
        CSwitchButton qSwitch;
        qSwitch.setCheckable(true);
        qSwitch.setFixedSize(60, 28);
        auto fRender = [&] {
            QImage qImage(60, 28, QImage::Format_ARGB32);
            // A new QImage has undefined pixels, so without this fill the check for a transparent
            // corner would mean nothing.
            qImage.fill(Qt::transparent);
            // Leaving out DrawWindowBackground keeps the widget background from filling the
            // corners outside the track.
            qSwitch.render(&qImage, QPoint(), QRegion(), QWidget::DrawChildren);
            return qImage;
        };
        const QColor qGrey(200, 200, 200), qBlue(30, 144, 255);
        QImage qOff = fRender();
        // The two sample points swap roles with the state. Off, the knob spans 2 to 28, so x = 45
        // shows the track and x = 15 the knob; on, it spans 27 to 53, so x = 15 shows the track
        // and x = 45 the knob.
        QCOMPARE(qOff.pixelColor(45, 12), qGrey);  // track right of the knob
        QVERIFY(qOff.pixelColor(15, 12) != qGrey); // knob from 2 to 28
        QCOMPARE(qOff.pixelColor(58, 26).alpha(), 0); // outside the track
        qSwitch.setChecked(true);
        // Rendered straight after setChecked, so the knob must already be at its new place.
        QImage qOn = fRender();
        QCOMPARE(qOn.pixelColor(15, 12), qBlue); // track left of the knob
        QVERIFY(qOn.pixelColor(45, 12) != qBlue); // knob from 27 to 53
    }
};

QTEST_MAIN(TestShellWidgets)
#include "tst_shellwidgets.moc"
