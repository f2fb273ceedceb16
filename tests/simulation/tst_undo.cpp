// Snapshot undo and redo: one step per outermost action, the 100-step limit,
// redo cleared by new changes, view states, and snapshots that fail to
// restore leaving everything as it was.
#include "simulation/simulationmanager.h"
#include "simulation/viewstaterecord.h"
#include "support/viewsimulation.h"

#include <QtTest>

#include <utility>

namespace {

const qint64 s_nView = 3;

// One changing action: sets "Value" to n.
void Set(ISimulation* pSimulation, qint64 n)
{
    pSimulation->startAction();
    pSimulation->SetInt("Value", n, -1);
    pSimulation->endAction(false);
}

qint64 Value(const ISimulation* pSimulation)
{
    return pSimulation->GetInt("Value", -1);
}

// Replaces the array it is pointed at as its data is read back: a caller's
// snapshot that changes while the restore still reads it.
class CReplacingSimulation : public CViewSimulation
{
public:
    bool Deserialize(QByteArray& qData, double dVersion) override
    {
        if (QByteArray* p = std::exchange(m_pReplace, nullptr))
            *p = QByteArray("replaced");
        return ISimulation::Deserialize(qData, dVersion);
    }
    QByteArray* m_pReplace = nullptr;
};

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT
private:
    CViewSimulation* m_pSimulation = nullptr;
    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

private slots:
    void init()
    {
        m_pSimulation = new CViewSimulation;
        Manager()->AddSimulation(m_pSimulation, s_nView);
    }
    void cleanup()
    {
        SViewStateRecord::SetMaxBytes(0);
        Manager()->RemoveViewer(s_nView);
        Manager()->RemoveViewer(8);
        Manager()->RemoveViewer(9);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void nestedActionsPushOneStep()
    {
        m_pSimulation->SetInt("Value", 1, -1);
        m_pSimulation->startAction();
        m_pSimulation->startAction();
        m_pSimulation->SetInt("Value", 2, -1);
        m_pSimulation->CreateItem(5, 0, false, -1, -1, 0);
        m_pSimulation->endAction(false);
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
        QVERIFY(m_pSimulation->IsActionOpen());
        m_pSimulation->SetInt("Value", 3, -1);
        m_pSimulation->endAction(false);
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);

        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Value(m_pSimulation), qint64(1));
        QCOMPARE(m_pSimulation->GetItemCount(), 0);
        QVERIFY(m_pSimulation->Redo());
        QCOMPARE(Value(m_pSimulation), qint64(3));
        QCOMPARE(m_pSimulation->GetItemCount(), 1);
    }

    void actionsThatChangeNothingOrAreDiscardedPushNothing()
    {
        Set(m_pSimulation, 1);
        Set(m_pSimulation, 2);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->GetRedoCount(), 1);

        Set(m_pSimulation, 1); // already 1
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QCOMPARE(m_pSimulation->GetRedoCount(), 1);

        m_pSimulation->startAction();
        m_pSimulation->SetInt("Value", 9, -1);
        m_pSimulation->endAction(true);
        QCOMPARE(Value(m_pSimulation), qint64(9));
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QCOMPARE(m_pSimulation->GetRedoCount(), 1);

        // A real change clears redo.
        Set(m_pSimulation, 4);
        QCOMPARE(m_pSimulation->GetRedoCount(), 0);
        QVERIFY(!m_pSimulation->Redo());
    }

    // An action that changed a view's state alone is a step too: the data
    // is compared first, and the views only where it is alike.
    void actionsOfAViewStateAlonePushAStep()
    {
        m_pSimulation->m_qViews[s_nView] = "a";
        Set(m_pSimulation, 1);
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        m_pSimulation->startAction();
        m_pSimulation->m_qViews[s_nView] = "a2";
        m_pSimulation->endAction(false);
        QCOMPARE(m_pSimulation->GetUndoCount(), 2);
        m_pSimulation->startAction();
        m_pSimulation->endAction(false);
        QCOMPARE(m_pSimulation->GetUndoCount(), 2);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->m_qViews.value(s_nView), QByteArray("a"));
        QCOMPARE(Value(m_pSimulation), qint64(1));
    }

    // A restore reads the snapshot in place: it holds the bytes while it
    // reads them, whatever becomes of the caller's array (a view's state of
    // a megabyte, so that bytes let go of leave the process).
    void restoreHoldsTheSnapshotItReads()
    {
        auto* pSimulation = new CReplacingSimulation;
        Manager()->AddSimulation(pSimulation, 8);
        const QByteArray qView(1 << 20, 'v');
        pSimulation->m_qViews[8] = qView;
        pSimulation->SetInt("Value", 1, -1);
        QByteArray qState = pSimulation->SaveState();
        pSimulation->m_qViews[8] = "other";
        pSimulation->SetInt("Value", 2, -1);
        pSimulation->m_pReplace = &qState;
        QVERIFY(pSimulation->RestoreState(qState));
        QCOMPARE(qState, QByteArray("replaced"));
        QCOMPARE(Value(pSimulation), qint64(1));
        QCOMPARE(pSimulation->m_qViews.value(8), qView);
    }

    void atMostOneHundredSteps()
    {
        for (qint64 n = 1; n <= 101; ++n)
            Set(m_pSimulation, n);
        QCOMPARE(m_pSimulation->GetUndoCount(), ISimulation::MaxUndoCount);
        while (m_pSimulation->Undo()) {
        }
        // The state before the first change (-1) was dropped.
        QCOMPARE(Value(m_pSimulation), qint64(1));
        QCOMPARE(m_pSimulation->GetRedoCount(), 100);
    }

    void stepsOfManyLikeItemsAreKeptSmall()
    {
        // Items alike but for their ids, as the zones of a large case are.
        for (int n = 0; n < 3000; ++n) {
            const qint64 nId = m_pSimulation->CreateItem(5, 0, false, -1, -1, 0);
            m_pSimulation->FindItem(nId, -1)->SetText(0, QString("block%1").arg(n));
            m_pSimulation->FindItem(nId, -1)->SetDouble("Tolerance", 1e-7, -1);
        }
        QVector<QByteArray> qStates{m_pSimulation->Serialize()};
        for (qint64 n = 1; n <= 5; ++n) {
            m_pSimulation->startAction();
            m_pSimulation->SetInt("Value", n, -1);
            m_pSimulation->FindItem(m_pSimulation->GetItems(-1).at(int(n) * 500)->GetId(), -1)->SetText(0, "moved");
            m_pSimulation->endAction(false);
            qStates << m_pSimulation->Serialize();
        }
        const qint64 nWritten = m_pSimulation->SaveState().size();
        QVERIFY(nWritten > 100000);
        QCOMPARE(m_pSimulation->GetUndoCount(), 5);
        QVERIFY2(m_pSimulation->GetUndoBytes() * 20 < 5 * nWritten,
                 qPrintable(QString("%1 bytes kept for five steps of %2").arg(m_pSimulation->GetUndoBytes()).arg(nWritten)));

        // Every step comes back exactly, down and up again.
        for (int n = 4; n >= 0; --n) {
            QVERIFY(m_pSimulation->Undo());
            QCOMPARE(m_pSimulation->Serialize(), qStates[n]);
        }
        QVERIFY(m_pSimulation->GetUndoBytes() * 20 < 5 * nWritten);
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(m_pSimulation->Redo());
            QCOMPARE(m_pSimulation->Serialize(), qStates[n]);
        }
        QVERIFY(!m_pSimulation->Redo());
    }

    void snapshotsPastTheLimitAreNotKept()
    {
        Set(m_pSimulation, 1);
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        // The case grows past the limit, which stands for what a byte array
        // holds (a case of some hundred thousand zones).
        for (int n = 0; n < 200; ++n)
            m_pSimulation->CreateItem(5, 0, false, -1, -1, 0);
        SViewStateRecord::SetMaxBytes(m_pSimulation->SaveState().size() - 1);
        QVERIFY(m_pSimulation->SaveState().isEmpty());

        // A change then keeps no step, rather than one cut short.
        Set(m_pSimulation, 2);
        QCOMPARE(Value(m_pSimulation), qint64(2));
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        // The step from before still undoes; the state it leaves is not kept
        // for a redo.
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Value(m_pSimulation), qint64(-1));
        QCOMPARE(m_pSimulation->GetItemCount(), 0);
        QCOMPARE(m_pSimulation->GetRedoCount(), 0);
        SViewStateRecord::SetMaxBytes(0);

        // Under the limit again, steps are kept as before.
        Set(m_pSimulation, 3);
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Value(m_pSimulation), qint64(-1));
        QCOMPARE(m_pSimulation->GetRedoCount(), 1);
    }

    void undoSkipsStepsEqualToTheRestoredState()
    {
        Set(m_pSimulation, 1);
        Set(m_pSimulation, 2);
        // Back to 1 without an undo step, then a change: the stack holds the
        // state 1 twice in a row (-1, 1, 1).
        m_pSimulation->startAction();
        m_pSimulation->SetInt("Value", 1, -1);
        m_pSimulation->endAction(true);
        Set(m_pSimulation, 3);
        QCOMPARE(m_pSimulation->GetUndoCount(), 3);

        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Value(m_pSimulation), qint64(1));
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Value(m_pSimulation), qint64(-1));

        // Redo brings back what was undone, in order.
        QVERIFY(m_pSimulation->Redo());
        QCOMPARE(Value(m_pSimulation), qint64(1));
        QVERIFY(m_pSimulation->Redo());
        QCOMPARE(Value(m_pSimulation), qint64(3));
        QVERIFY(!m_pSimulation->Redo());
    }

    void viewStatesWithAndWithoutData()
    {
        // A type whose snapshots hold only what its views show.
        m_pSimulation->m_bUndoData = false;
        Manager()->AddSimulationToViewer(m_pSimulation->GetId(), 8, -1);
        m_pSimulation->m_qViews[s_nView] = "a";
        m_pSimulation->m_qViews[8] = "b";
        m_pSimulation->startAction();
        m_pSimulation->m_qViews[s_nView] = "a2";
        m_pSimulation->m_qViews[8] = "b2";
        m_pSimulation->SetInt("Value", 5, -1);
        m_pSimulation->endAction(false);

        // View 8 closed after the snapshot: skipped. View 9 opened after it:
        // keeps its state.
        Manager()->RemoveSimulationFromViewer(m_pSimulation->GetId(), 8);
        Manager()->AddSimulationToViewer(m_pSimulation->GetId(), 9, -1);
        m_pSimulation->m_qViews[9] = "c";
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->m_qViews.value(s_nView), QByteArray("a"));
        QCOMPARE(m_pSimulation->m_qViews.value(8), QByteArray("b2"));
        QCOMPARE(m_pSimulation->m_qViews.value(9), QByteArray("c"));
        // Without undo data the settings stay as they are.
        QCOMPARE(Value(m_pSimulation), qint64(5));
    }

    // A bracket of data changes writes no view's state unless its data
    // changed; nested actions take no step of their own; a change is one
    // step back to the data before, the views as they were at its end.
    void dataActionsCompareTheDataAlone()
    {
        m_pSimulation->m_qViews[s_nView] = "a";
        m_pSimulation->SetInt("Value", 1, -1);
        m_pSimulation->m_nViewSaves = 0;
        m_pSimulation->startDataAction();
        Set(m_pSimulation, 1);
        m_pSimulation->endDataAction();
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
        QCOMPARE(m_pSimulation->m_nViewSaves, 0);
        QVERIFY(!m_pSimulation->IsActionOpen());

        m_pSimulation->startDataAction();
        m_pSimulation->startDataAction();
        Set(m_pSimulation, 2);
        m_pSimulation->endDataAction();
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
        Set(m_pSimulation, 3);
        m_pSimulation->m_qViews[s_nView] = "a2";
        m_pSimulation->endDataAction();
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QCOMPARE(m_pSimulation->m_nViewSaves, 1);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Value(m_pSimulation), qint64(1));
        QCOMPARE(m_pSimulation->m_qViews.value(s_nView), QByteArray("a2"));
        QVERIFY(m_pSimulation->Redo());
        QCOMPARE(Value(m_pSimulation), qint64(3));

        // Inside an action, the action's snapshot decides, views and all.
        m_pSimulation->startAction();
        m_pSimulation->startDataAction();
        m_pSimulation->m_qViews[s_nView] = "a3";
        m_pSimulation->endDataAction();
        QVERIFY(m_pSimulation->IsActionOpen());
        m_pSimulation->endAction(false);
        QCOMPARE(m_pSimulation->GetUndoCount(), 2);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->m_qViews.value(s_nView), QByteArray("a2"));

        // Without undo data, nothing to compare: no step.
        m_pSimulation->m_bUndoData = false;
        m_pSimulation->startDataAction();
        Set(m_pSimulation, 4);
        m_pSimulation->endDataAction();
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
    }

    void failedRestoreLeavesEverythingAsItWas()
    {
        m_pSimulation->m_qViews[s_nView] = "a";
        m_pSimulation->startAction();
        m_pSimulation->m_qViews[s_nView] = "b";
        m_pSimulation->SetInt("Value", 1, -1);
        m_pSimulation->endAction(false);
        Set(m_pSimulation, 2);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QCOMPARE(m_pSimulation->GetRedoCount(), 1);

        m_pSimulation->m_bRefuseViews = true;
        QVERIFY(!m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        QCOMPARE(m_pSimulation->GetRedoCount(), 1);
        QCOMPARE(Value(m_pSimulation), qint64(1));
        QCOMPARE(m_pSimulation->m_qViews.value(s_nView), QByteArray("b"));

        // A snapshot whose data does not read back is refused as well.
        const QByteArray qCurrent = m_pSimulation->SaveState();
        QVERIFY(!m_pSimulation->RestoreState(qCurrent.left(qCurrent.size() / 2)));
        QCOMPARE(Value(m_pSimulation), qint64(1));

        m_pSimulation->m_bRefuseViews = false;
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Value(m_pSimulation), qint64(-1));
        QCOMPARE(m_pSimulation->m_qViews.value(s_nView), QByteArray("a"));
    }

    void restoreKeepsUnchangedItemObjects()
    {
        const qint64 nFirst = m_pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        CItem* pFirst = m_pSimulation->FindItem(nFirst, -1);
        m_pSimulation->startAction();
        m_pSimulation->CreateItem(2, 0, false, -1, -1, 0);
        pFirst->SetText(0, "renamed");
        m_pSimulation->endAction(false);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->GetItemCount(), 1);
        QCOMPARE(m_pSimulation->FindItem(nFirst, -1), pFirst);
        QCOMPARE(pFirst->GetText(0), QString());

        // An item replaced by one of another type under the same id is
        // replaced back, never kept twice.
        m_pSimulation->startAction();
        m_pSimulation->RemoveItem(nFirst, -1);
        m_pSimulation->CreateItem(6, 0, false, -1, nFirst, 0);
        m_pSimulation->endAction(false);
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(m_pSimulation->GetItemCount(), 1);
        QCOMPARE(m_pSimulation->FindItem(nFirst, -1)->GetType(), qint64(1));

        // An item brought back shows in the view again.
        m_pSimulation->FindItem(nFirst, -1)->CreateMainSelectable(-1);
        m_pSimulation->startAction();
        m_pSimulation->RemoveItem(nFirst, -1);
        m_pSimulation->endAction(false);
        QVERIFY(m_pSimulation->Undo());
        QVERIFY(m_pSimulation->FindItem(nFirst, -1)->GetMainSelectable(s_nView));
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
