// The extreme-point dock: results of subjects dropped from the item panel
// computed at once, ties shown from the first subject, invalid results never
// shown, the index rows only for simulations with structured items, the
// marker settings, subjects deleted as one undoable step (also when the
// searched selectable itself goes), and Add Point as one undoable step
// that the dock takes up.
#include "postprocessing/extremedatadock.h"
#include "simulation/extremepointcreator.h"
#include "mainwindow/tablewidget.h"
#include "support/deriveddockworld.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
const qint64 View = CSelectableWorld::ViewId;

QString Text(QWidget* pDock, const char* szName)
{
    return pDock->findChild<QLineEdit*>(szName)->text();
}

// A simulation that makes extreme points on request, as the module simulations do.
class CPointSimulation : public CDerivedStateSimulation, public IExtremePointCreator
{
public:
    qint64 CreateExtremePoint(qint64 nViewId, bool bOpen) override
    {
        auto* p = new CExtremePointSelectable(8192, GetId(), nViewId, -1, true);
        m_qMade << p;
        if (bOpen)
            p->NotifyDoubleClicked();
        return p->GetId();
    }
    QList<CExtremePointSelectable*> m_qMade;
};
} // namespace

class TestExtremeDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    void resultsOfDroppedSubjects()
    {
        CSelectableWorld w(new CDerivedStateSimulation);
        CRangeVariable v(w.m_nSimulationId, "Mach", 0, 1);
        CExtremeDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CExtremePointSelectable qPoint(8192, w.m_nSimulationId, View, -1, true);
        qPoint.SetVariable(v.GetId());
        CExtremeSubject qA(w.m_nSimulationId, View, 1.0, 5.0);
        CExtremeSubject qB(w.m_nSimulationId, View, 1.0, 7.0);  // ties A's minimum
        CExtremeSubject qC(w.m_nSimulationId, View, 9.0, 2.0);  // maximum below minimum: never shown
        qA.SetColumnText(0, "Zone A");
        qB.SetColumnText(0, "Zone B");
        qPoint.NotifyDoubleClicked();
        QCOMPARE(Text(&qDock, "m_pVariableE"), QString("Mach"));
        QCOMPARE(Text(&qDock, "m_pMinValueE"), QString());
        // No structured item in the simulation: no index rows.
        QVERIFY(qDock.findChild<QLineEdit*>("m_pMinIE")->isHidden());

        std::unique_ptr<QMimeData> pMime(DerivedDocks::PanelPayload(View, w.m_nSimulationId, {&qC, &qA, &qB, &qA}));
        qDock.DropMimeData(-1, pMime.get());
        QCOMPARE(qPoint.GetSubjects(), (QVector<qint64>{qC.GetId(), qA.GetId(), qB.GetId()}));
        QCOMPARE(qA.m_nComputed, 1);
        QCOMPARE(Text(&qDock, "m_pMinValueE"), QString("1"));
        QCOMPARE(Text(&qDock, "m_pMinXE"), QString("1"));
        QCOMPARE(Text(&qDock, "m_pMinItemE"), qA.GetStatusbarString());
        QCOMPARE(Text(&qDock, "m_pMaxValueE"), QString("7"));
        QCOMPARE(Text(&qDock, "m_pMaxItemE"), qB.GetStatusbarString());
        auto* pList = qDock.findChild<CTableWidget*>("m_pItemList");
        QCOMPARE(pList->rowCount(), 3);
        QCOMPARE(w.m_pSimulation->GetUndoCount(), 0);

        // A structured item shows the index rows.
        w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        qDock.UpdateExtremeDisplay();
        QVERIFY(!qDock.findChild<QLineEdit*>("m_pMinIE")->isHidden());
        QCOMPARE(Text(&qDock, "m_pMaxKE"), QString("6"));

        // Two rows deleted: one call, one undoable action.
        emit pList->SignalDeleteItem({pList->item(1, 0), pList->item(2, 0)}, -1);
        QCOMPARE(qPoint.GetSubjects().size(), 1);
        QCOMPARE(w.m_pSimulation->GetUndoCount(), 1);
        QCOMPARE(pList->rowCount(), 1);
        QCOMPARE(Text(&qDock, "m_pMinValueE"), QString());
    }

    // Deleting a searched selectable refreshes the results and the list at once.
    void searchedSelectableDeleted()
    {
        CSelectableWorld w(new CDerivedStateSimulation);
        CExtremeDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CExtremePointSelectable qPoint(8192, w.m_nSimulationId, View, -1, true);
        auto* pA = new CExtremeSubject(w.m_nSimulationId, View, -3.0, 5.0);
        CExtremeSubject qB(w.m_nSimulationId, View, 1.0, 7.0);
        qPoint.SetSubjects({pA->GetId(), qB.GetId()});
        qPoint.NotifyDoubleClicked();
        QCOMPARE(Text(&qDock, "m_pMinValueE"), QString("-3"));
        delete pA;
        QCOMPARE(qDock.findChild<QTableWidget*>("m_pItemList")->rowCount(), 1);
        QCOMPARE(Text(&qDock, "m_pMinValueE"), QString("1"));
        QCOMPARE(qDock.GetSelectableId(), qPoint.GetId());
    }

    // A stored size 0 shows 10 without writing it back; colours and flags
    // go to the point; a cancelled colour changes nothing.
    void markerSettings()
    {
        CSelectableWorld w(new CDerivedStateSimulation);
        CExtremeDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CExtremePointSelectable qPoint(8192, w.m_nSimulationId, View, -1, true);
        qPoint.SetPointSize(0.0);
        qPoint.SetMinColor(QColor(0, 255, 0));
        qPoint.NotifyDoubleClicked();
        auto* pSize = qDock.findChild<QDoubleSpinBox*>("m_pSizeSB");
        QCOMPARE(pSize->value(), 10.0);
        QCOMPARE(qPoint.GetPointSize(), 0.0);
        pSize->setValue(12.5);
        QCOMPARE(qPoint.GetPointSize(), 12.5);
        qDock.findChild<QCheckBox*>("m_pShowMinCB")->click();
        QVERIFY(!qPoint.IsShowMin());
        auto* pMinColor = qDock.findChild<QPushButton*>("m_pMinColorB");
        QCOMPARE(pMinColor->styleSheet(), QString("background-color: #00ff00; border: 1px solid gray;"));
        pMinColor->click();
        QCOMPARE(qPoint.GetMinColor(), QColor(0, 255, 0));
        QCOMPARE(pMinColor->styleSheet(), QString("background-color: #00ff00; border: 1px solid gray;"));
        m_qPrompt.m_qColors << QColor(255, 0, 0);
        pMinColor->click();
        QCOMPARE(qPoint.GetMinColor(), QColor(255, 0, 0));
        QCOMPARE(pMinColor->styleSheet(), QString("background-color: #ff0000; border: 1px solid gray;"));
        QVERIFY(m_qPrompt.m_qMessages.last().startsWith("K:Min Point Color"));
        QCOMPARE(w.m_pSimulation->GetUndoCount(), 0);
        // A change of another extreme point does not refresh the dock.
        CExtremePointSelectable qOther(8192, w.m_nSimulationId, View, -1, true);
        auto* pLabels = qDock.findChild<QCheckBox*>("m_pShowLabelCB");
        qPoint.SetShowLabel(false);
        QVERIFY(!pLabels->isChecked());
        {
            const QSignalBlocker qBlock(pLabels);
            pLabels->setChecked(true);
        }
        qOther.SetPointSize(3.0);
        QVERIFY(pLabels->isChecked());
        qPoint.SetPointSize(4.0);
        QVERIFY(!pLabels->isChecked());
    }

    // Add Point makes a new point in one undoable action and the dock takes
    // it up; a simulation that makes none is left alone.
    void addPoint()
    {
        auto* pSimulation = new CPointSimulation;
        CSelectableWorld w(pSimulation);
        CExtremeDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CExtremePointSelectable qPoint(8192, w.m_nSimulationId, View, -1, true);
        qPoint.NotifyDoubleClicked();
        qDock.findChild<QPushButton*>("m_pAddPointB")->click();
        QCOMPARE(pSimulation->m_qMade.size(), 1);
        QCOMPARE(qDock.GetSelectableId(), pSimulation->m_qMade.first()->GetId());
        QCOMPARE(w.m_pSimulation->GetUndoCount(), 1);
        delete pSimulation->m_qMade.first();
        QCOMPARE(qDock.GetSelectableId(), qint64(-1));
        // Unbound: nothing to add to.
        QVERIFY(!qDock.findChild<QPushButton*>("m_pAddPointB")->isEnabled());
        qDock.findChild<QCheckBox*>("m_pShowMaxCB")->click();
        QVERIFY(qPoint.IsShowMax());

        // Bound in a simulation that makes no extreme points, the command is
        // not offered, and says why.
        CSelectableWorld qPlain(new CDerivedStateSimulation);
        CExtremePointSelectable qOther(8192, qPlain.m_nSimulationId, View, -1, true);
        qOther.NotifyDoubleClicked();
        QCOMPARE(qDock.GetSelectableId(), qOther.GetId());
        auto* pAdd = qDock.findChild<QPushButton*>("m_pAddPointB");
        QVERIFY(!pAdd->isEnabled());
        QVERIFY(!pAdd->toolTip().isEmpty());
        QVERIFY(qDock.findChild<QCheckBox*>("m_pShowLabelCB")->isEnabled());
    }
};

QTEST_MAIN(TestExtremeDock)
#include "tst_extremedock.moc"
