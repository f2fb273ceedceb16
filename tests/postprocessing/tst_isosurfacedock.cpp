// The iso-surface dock: the iso value against the variable's range (the
// clamps, the middle of the range for a fresh surface, 0 to 1 without a
// variable), a typed value beyond the range, the read-only range fields,
// subjects dropped from the item panel and deleted with the Delete key as
// one undoable step.
#include "postprocessing/isosurfacedatadock.h"
#include "docks/lineedit.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/tablewidget.h"
#include "support/deriveddockworld.h"
#include "solution/variabledialog.h"
#include "support/scriptedprompt.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {
const qint64 View = CSelectableWorld::ViewId;

void TypeAndLeave(QWidget* pDock, const char* szName, const QString& sText)
{
    auto* p = pDock->findChild<QLineEdit*>(szName);
    p->setText(sText);
    emit p->editingFinished();
}

QString Text(QWidget* pDock, const char* szName)
{
    return pDock->findChild<QLineEdit*>(szName)->text();
}
} // namespace

class TestIsoSurfaceDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    void valueAgainstRange_data()
    {
        QTest::addColumn<bool>("bVariable");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<double>("dStored");
        QTest::addColumn<double>("dShown");
        QTest::newRow("fresh surface takes the middle") << true << 5.0 << 10.0 << 0.0 << 7.5;
        QTest::newRow("zero inside the range stays") << true << 0.0 << 10.0 << 0.0 << 0.0;
        QTest::newRow("above the range is clamped") << true << 0.0 << 10.0 << 20.0 << 10.0;
        QTest::newRow("below the range is clamped") << true << -4.0 << -1.0 << -9.0 << -4.0;
        QTest::newRow("no variable, above 1") << false << 0.0 << 1.0 << 1.5 << 1.0;
        QTest::newRow("no variable, inside") << false << 0.0 << 1.0 << 0.5 << 0.5;
        QTest::newRow("no variable, negative") << false << 0.0 << 1.0 << -2.0 << 0.0;
    }
    void valueAgainstRange()
    {
        QFETCH(bool, bVariable);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(double, dStored);
        QFETCH(double, dShown);
        CSelectableWorld w(new CDerivedStateSimulation);
        CRangeVariable v(w.m_nSimulationId, "p", dMin, dMax);
        CISOSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CISOSurfaceSelectable qIso(4, w.m_nSimulationId, View, -1, true);
        if (bVariable)
            qIso.SetIsoVariableId(v.GetId());
        qIso.SetIsoValue(dStored);
        qIso.NotifyDoubleClicked();
        QCOMPARE(qIso.GetIsoValue(), dShown);
        QCOMPARE(Text(&qDock, "m_pValueCurE"), QString::number(dShown, 'g', 6));
        QCOMPARE(Text(&qDock, "m_pValueMinE"), QString::number(dMin, 'g', 6));
        QCOMPARE(Text(&qDock, "m_pValueMaxE"), QString::number(dMax, 'g', 6));
        QCOMPARE(Text(&qDock, "m_pVariableE"), bVariable ? QString("p") : QString());
        auto* pSlider = qDock.findChild<CSingleSlider*>("m_pValueSlider");
        QCOMPARE(pSlider->GetValue(0), dShown);
    }

    // Typing 15 on a range of 0 to 10 sets 15 unclamped and widens the
    // slider; empty text and letters change nothing; the slider moves the
    // value as it is dragged.
    void typedValues()
    {
        CSelectableWorld w(new CDerivedStateSimulation);
        CRangeVariable v(w.m_nSimulationId, "p", 0.0, 10.0);
        CISOSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CISOSurfaceSelectable qIso(4, w.m_nSimulationId, View, -1, true);
        qIso.SetIsoVariableId(v.GetId());
        qIso.SetIsoValue(3.0);
        qIso.NotifyDoubleClicked();
        TypeAndLeave(&qDock, "m_pValueCurE", "15");
        QCOMPARE(qIso.GetIsoValue(), 15.0);
        QCOMPARE(Text(&qDock, "m_pValueMaxE"), QString("15"));
        QCOMPARE(Text(&qDock, "m_pValueCurE"), QString("15"));
        auto* pSlider = qDock.findChild<CSingleSlider*>("m_pValueSlider");
        QCOMPARE(pSlider->GetMaximum(), 15.0);
        for (const char* szText : {"", "abc", "1e999"}) {
            TypeAndLeave(&qDock, "m_pValueCurE", szText);
            QCOMPARE(qIso.GetIsoValue(), 15.0);
        }
        pSlider->SetValue(0, 4.5);
        emit pSlider->Changed(4.5);
        QCOMPARE(qIso.GetIsoValue(), 4.5);
        QCOMPARE(Text(&qDock, "m_pValueCurE"), QString("4.5"));
        // A minimum typed above the current value moves the value up to it.
        TypeAndLeave(&qDock, "m_pValueMinE", "6");
        QCOMPARE(pSlider->GetMinimum(), 6.0);
        QCOMPARE(qIso.GetIsoValue(), 6.0);
        // Nothing of this is an undo step.
        QCOMPARE(w.m_pSimulation->GetUndoCount(), 0);
    }

    // The variable dialog picks the iso and colour variables; the value is
    // clamped into the new range; a cancelled dialog changes nothing.
    void variablesChosen()
    {
        CSelectableWorld w(new CDerivedStateSimulation);
        CRangeVariable v(w.m_nSimulationId, "rho", 5.0, 10.0);
        CISOSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CISOSurfaceSelectable qIso(4, w.m_nSimulationId, View, -1, true);
        qIso.NotifyDoubleClicked();
        QCOMPARE(qIso.GetIsoValue(), 0.0);
        auto fnChoose = [](qint64 nId) {
            return [nId](QDialog& d) {
                dynamic_cast<CVariableDialog&>(d).m_nSelectedId = nId;
                return int(QDialog::Accepted);
            };
        };
        qDock.findChild<QAbstractButton*>("m_pVariableB")->click(); // cancelled
        QCOMPARE(qIso.GetIsoVariableId(), qint64(-1));
        m_qPrompt.m_qDialogRunners << fnChoose(v.GetId()) << fnChoose(v.GetId());
        qDock.findChild<QAbstractButton*>("m_pVariableB")->click();
        QCOMPARE(qIso.GetIsoVariableId(), v.GetId());
        QCOMPARE(qIso.GetIsoValue(), 7.5);
        QCOMPARE(Text(&qDock, "m_pVariableE"), QString("rho"));
        qDock.findChild<QAbstractButton*>("m_pColorVariableB")->click();
        QCOMPARE(qIso.GetScalarVariableId(), v.GetId());
        QCOMPARE(Text(&qDock, "m_pColorVariableE"), QString("rho"));
    }

    // Drops add the items of fit rows of the same simulation once; deleting
    // three rows removes three subjects in one undoable action.
    void subjectsDroppedAndDeleted()
    {
        CSelectableWorld w(new CDerivedStateSimulation);
        auto fPoint = [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); };
        QVector<qint64> qZones;
        for (int n = 0; n < 4; ++n) {
            qZones << w.AddZone(2, 2, 2, fPoint);
            w.Main(qZones.last())->SetCanCalculateISOSurface(n < 3);
        }
        CISOSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CISOSurfaceSelectable qIso(4, w.m_nSimulationId, View, -1, true);
        qIso.NotifyDoubleClicked();
        QList<ISelectable*> qMains;
        for (qint64 n : qZones)
            qMains << w.Main(n);
        std::unique_ptr<QMimeData> pMime(DerivedDocks::PanelPayload(View, w.m_nSimulationId, qMains));
        qDock.DropMimeData(-1, pMime.get());
        qDock.DropMimeData(-1, pMime.get());
        QCOMPARE(qIso.GetSubjectItemIds(), QVector<qint64>(qZones.mid(0, 3)));
        auto* pList = qDock.findChild<CTableWidget*>("m_pItemList");
        QCOMPARE(pList->rowCount(), 3);
        QCOMPARE(pList->item(0, 0)->text(), QString("Zone 1"));
        QCOMPARE(w.m_pSimulation->GetUndoCount(), 0);

        QList<QTableWidgetItem*> qRows;
        for (int n = 0; n < 3; ++n)
            qRows << pList->item(n, 0);
        emit pList->SignalDeleteItem(qRows, -1);
        QVERIFY(qIso.GetSubjectItemIds().isEmpty());
        QCOMPARE(pList->rowCount(), 0);
        QCOMPARE(w.m_pSimulation->GetUndoCount(), 1);
    }
};

QTEST_MAIN(TestIsoSurfaceDock)
#include "tst_isosurfacedock.moc"
