// The coordinate-surface dock: the plane range of the cut items (and (1, 0)
// without any), typed values beyond it, the slider applied on release, the
// axis normals and three picked points (collinear ones ignored), the item
// list (drops, rows deleted as one undo step, "Modify Items" from the list's
// context menu) and the contour count of a fresh surface.
#include "docks/checklist.h"
#include "docks/coordinatesurfacedatadock.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/tablewidget.h"
#include "support/deriveddockworld.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {
const qint64 View = CSelectableWorld::ViewId;

QString Text(QWidget* pDock, const char* szName)
{
    return pDock->findChild<QLineEdit*>(szName)->text();
}

void TypeAndLeave(QWidget* pDock, const char* szName, const QString& sText)
{
    auto* p = pDock->findChild<QLineEdit*>(szName);
    p->setText(sText);
    emit p->editingFinished();
}

// A cube of 3 x 3 x 3 unit cells from x = dX.
qint64 AddCube(CSelectableWorld& w, double dX)
{
    return w.AddZone(4, 4, 4, [dX](qint64 i, qint64 j, qint64 k) { return DVector3D(dX + i, double(j), double(k)); });
}
} // namespace

class TestCoordinateSurfaceDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

    struct SSetup
    {
        SSetup() : w(new CDerivedStateSimulation), c(2, w.m_nSimulationId, View, -1, true)
        {
            DerivedDocks::Wire(&qDock);
            p = c.GetPlaneIntersector();
        }
        CSelectableWorld w;
        CCoordinateSurfaceSelectable c;
        CCoordinateSurfaceDataDock qDock;
        CPlaneIntersector* p = nullptr;
    };

private slots:
    // Without cut items the range is (1, 0) and the value becomes 1.
    void emptyRange()
    {
        SSetup s;
        s.p->SetPlane(DVector3D(1, 0, 0), 0.25);
        s.c.SetContourCount(0, false);
        s.c.NotifyDoubleClicked();
        QCOMPARE(s.p->GetValue(), 1.0);
        QCOMPARE(Text(&s.qDock, "m_pPlaneMinE"), QString("1"));
        QCOMPARE(Text(&s.qDock, "m_pPlaneMaxE"), QString("0"));
        QCOMPARE(s.p->GetStoredRange(), QPointF(1, 0));
        QCOMPARE(s.qDock.findChild<QSpinBox*>("m_pContoursE")->value(), 16);
        QCOMPARE(s.c.GetContourCount(), 0);
        QCOMPARE(s.qDock.windowTitle(), QString("Modify Coordinate Surface"));
    }

    // The range spans the cut items; a typed value beyond it moves the plane
    // and widens the slider but not the stored range; a drag moves the plane
    // on release only.
    void planeValue()
    {
        SSetup s;
        const qint64 a = AddCube(s.w, 0.0), b = AddCube(s.w, 5.0);
        s.p->SetItems({s.w.Main(a)->GetId(), s.w.Main(b)->GetId()});
        s.p->SetPlane(DVector3D(1, 0, 0), 20.0);
        s.c.NotifyDoubleClicked();
        QCOMPARE(s.p->GetValue(), 8.0);
        QCOMPARE(s.p->GetStoredRange(), QPointF(0, 8));
        QCOMPARE(Text(&s.qDock, "m_pPlaneCurE"), QString("8"));

        TypeAndLeave(&s.qDock, "m_pPlaneCurE", "12");
        QCOMPARE(s.p->GetValue(), 12.0);
        QCOMPARE(Text(&s.qDock, "m_pPlaneMaxE"), QString("12"));
        QCOMPARE(s.p->GetStoredRange(), QPointF(0, 8));
        TypeAndLeave(&s.qDock, "m_pPlaneCurE", "x1");
        QCOMPARE(s.p->GetValue(), 12.0);

        auto* pSlider = s.qDock.findChild<CSingleSlider*>("m_pPlaneSlider");
        emit pSlider->Changed(5.0);
        QCOMPARE(Text(&s.qDock, "m_pPlaneCurE"), QString("5"));
        QCOMPARE(s.p->GetValue(), 12.0);
        emit pSlider->HandleReleased(0);
        QCOMPARE(s.p->GetValue(), 5.0);
        QCOMPARE(s.w.m_pSimulation->GetUndoCount(), 0);
    }

    // An axis normal equal to the current one changes nothing; another axis
    // keeps the value clamped into its range; three picked points set the
    // normal, collinear ones are ignored.
    void normals()
    {
        SSetup s;
        const qint64 a = AddCube(s.w, 0.0);
        s.p->SetItems({s.w.Main(a)->GetId()});
        s.p->SetPlane(DVector3D(1, 0, 0), 2.5);
        s.c.NotifyDoubleClicked();
        auto* pX = s.qDock.findChild<QAction*>("actionXPlane");
        pX->trigger();
        QCOMPARE(s.p->GetNormal(), DVector3D(1, 0, 0));
        QCOMPARE(s.p->GetValue(), 2.5);
        // The calculator button's menu offers the axes and 3 Points.
        m_qPrompt.m_qMenuChoices << 2;
        s.qDock.findChild<QPushButton*>("m_pCalcB")->click();
        QCOMPARE(m_qPrompt.m_qMessages.last(), QString("M:XPlane|YPlane|ZPlane|3 Points"));
        QCOMPARE(s.p->GetNormal(), DVector3D(0, 0, 1));
        QCOMPARE(s.p->GetValue(), 2.5);
        TypeAndLeave(&s.qDock, "m_pPlaneCurE", "-4");
        s.qDock.findChild<QPushButton*>("b_pCoordinateYButton")->click();
        QCOMPARE(s.p->GetNormal(), DVector3D(0, 1, 0));
        QCOMPARE(s.p->GetValue(), 0.0);

        QList<IMouseClickReceiver*> qPicks;
        connect(&s.qDock, &CDockWidget::SignalMouseClickReceiver, this,
                [&qPicks](IMouseClickReceiver* pReceiver) { qPicks << pReceiver; });
        s.qDock.findChild<QAction*>("action3_Points")->trigger();
        for (const DVector3D& d : {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(2, 0, 0)})
            s.qDock.ReceiveMouseClick(d);
        QCOMPARE(Text(&s.qDock, "m_pXE"), QString("0"));
        QCOMPARE(Text(&s.qDock, "m_pZE"), QString("0"));
        QCOMPARE(s.p->GetNormal(), DVector3D(0, 1, 0));
        QCOMPARE(qPicks.size(), 2);
        QCOMPARE(qPicks.first(), static_cast<IMouseClickReceiver*>(&s.qDock));
        QCOMPARE(qPicks.last(), nullptr);
        // A point that comes while no picking is pending is not taken.
        s.qDock.ReceiveMouseClick(DVector3D(5, 5, 5));
        QCOMPARE(s.p->GetNormal(), DVector3D(0, 1, 0));

        s.qDock.findChild<QAction*>("action3_Points")->trigger();
        for (const DVector3D& d : {DVector3D(0, 0, 0), DVector3D(0, 2, 0), DVector3D(0, 0, 3)})
            s.qDock.ReceiveMouseClick(d);
        QCOMPARE(s.p->GetNormal(), DVector3D(1, 0, 0));
        // Typed normals: unreadable and zero ones are ignored.
        TypeAndLeave(&s.qDock, "m_pYE", "nope");
        TypeAndLeave(&s.qDock, "m_pXE", "0");
        QCOMPARE(s.p->GetNormal(), DVector3D(1, 0, 0));
        QCOMPARE(s.w.m_pSimulation->GetUndoCount(), 0);
    }

    // Drops add cuttable selectables once; two rows deleted go in one undo
    // step together with the ids that had no row; Modify Items replaces the
    // list through the check list.
    void cutItems()
    {
        SSetup s;
        QVector<qint64> qZones;
        for (int n = 0; n < 3; ++n)
            qZones << AddCube(s.w, 5.0 * n);
        const qint64 nUncut = s.w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); }, false);
        s.p->SetPlane(DVector3D(1, 0, 0), 1.0);
        s.c.NotifyDoubleClicked();
        std::unique_ptr<QMimeData> pMime(DerivedDocks::PanelPayload(
            View, s.w.m_nSimulationId,
            {s.w.Main(qZones[0]), s.w.Main(qZones[1]), s.w.Main(qZones[2]), s.w.Main(nUncut), s.w.Main(qZones[0])}));
        s.qDock.DropMimeData(-1, pMime.get());
        QCOMPARE(s.p->GetItems().size(), 3);
        auto* pList = s.qDock.findChild<CTableWidget*>("m_pItemList");
        QCOMPARE(pList->rowCount(), 3);
        QCOMPARE(Text(&s.qDock, "m_pPlaneMaxE"), QString("13"));
        QCOMPARE(s.w.m_pSimulation->GetUndoCount(), 0);

        emit pList->SignalDeleteItem({pList->item(0, 0), pList->item(1, 0)}, -1);
        QCOMPARE(s.p->GetItems().size(), 1);
        QCOMPARE(pList->rowCount(), 1);
        QCOMPARE(s.w.m_pSimulation->GetUndoCount(), 1);

        // Right click on the list: "Modify Items" runs the check list.
        m_qPrompt.m_qMenuChoices << 0;
        const qint64 nWanted = s.w.Main(qZones[0])->GetId();
        m_qPrompt.m_qDialogRunners << [nWanted](QDialog& d) {
            auto& qList = dynamic_cast<CCheckList&>(d);
            qList.m_qCheckedIdList = {nWanted};
            return int(QDialog::Accepted);
        };
        emit pList->SignalMouseRelease(Qt::RightButton, -1);
        QCOMPARE(s.p->GetItems(), QVector<qint64>{nWanted});
        QCOMPARE(pList->rowCount(), 1);
        QCOMPARE(Text(&s.qDock, "m_pPlaneMaxE"), QString("3"));
    }
};

QTEST_MAIN(TestCoordinateSurfaceDock)
#include "tst_coordinatesurfacedock.moc"
