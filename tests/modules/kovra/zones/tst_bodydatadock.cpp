// The body dock over a Kovra simulation in two views: several bodies at
// once (names, the tri-state settings), analysis simulations, the zones
// table (drops, refused payloads, the Delete key, the check list and the
// zones it does not offer) and what happens when bodies go or the dock
// closes.
#include "mainwindow/tablewidget.h"
#include "modules/kovra/zones/bodydatadock.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/itemdragdata.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Builds the payload that the drop tests hand to the dock. Each call here passes one mask per id,
// so the two lists run in parallel. The caller owns the result and must keep it alive until
// DropMimeData returns.
std::unique_ptr<QMimeData> BodyDrop(qint64 nTag, qint64 nSimulationId, const QVector<qint64>& qIds,
                                    const QVector<qint64>& qMasks, int nCut = 0)
{
    return NewItemRowsDrag(nTag, nSimulationId, qIds, qMasks, nCut, true);
}

// Sets every entry of the shown check list to the state and presses OK.
std::function<int(QDialog&)> AnswerCheckList(Qt::CheckState eState, bool bChange)
{
    // The state and the flag are captured by value because the runner is called later, when the
    // dialog opens, long after this function has returned.
    return [eState, bChange](QDialog& qDialog) {
        if (bChange) {
            auto* pTree = qDialog.findChild<QTreeWidget*>();
            // The iterator walks groups and entries alike; only entries without children get the
            // state, so a group is never set directly.
            for (QTreeWidgetItemIterator it(pTree); *it; ++it)
                if ((*it)->childCount() == 0)
                    (*it)->setCheckState(0, eState);
        }
        // The OK slot is called by name through the meta-object, so the dialog's own handling runs
        // and result() returns what that handling decided. With bChange false the list is
        // confirmed exactly as it was offered.
        QMetaObject::invokeMethod(&qDialog, "on_m_pOKB_clicked");
        return qDialog.result();
    };
}

} // namespace

// The scripted prompt is a member and outlives the single tests, while each test builds its own
// SWorld on the stack. Prompts and dialogs are answered from the queues that a test fills
// beforehand.
class TestBodyDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

    struct SWorld
    {
        // The world is declared before the dock, so the dock is destroyed first, while the
        // simulation it shows still exists. Keep this order.
        CKovraZoneWorld qWorld;
        CBodyDataDock qDock;
        CKovraItem* pBodyA = nullptr;
        CKovraItem* pBodyB = nullptr;
        CZone* pZone = nullptr;
        CZone* pOther = nullptr;

        SWorld()
        {
            pBodyA = AddBody("A");
            pBodyB = AddBody("B");
            pZone = qWorld.AddZone(IVector3D(3, 3, 3));
            pZone->SetText(0, "Wing");
            pOther = qWorld.AddZone(IVector3D(3, 3, 3));
            pOther->SetText(0, "Tail");
            // Deletions reach the dock through this connection, and the tests that remove a body
            // or a zone read the form afterwards without asking for a refresh. The string form of
            // connect is checked at run time only, so a renamed slot still compiles.
            CSelectableManager* pManager = CSelectableManager::Instance();
            QObject::connect(pManager, SIGNAL(SignalSelectableDeleted(ISelectable*)), &qDock,
                             SLOT(SlotSelectableDeleted(ISelectable*)));
        }
        // The selectable has to exist before Take() is called, because the dock is given
        // selectables and not items.
        CKovraItem* AddBody(const QString& sName)
        {
            CKovraItem* pBody = qWorld.AddItem(1);
            pBody->SetText(0, sName);
            pBody->CreateMainSelectable(-1);
            return pBody;
        }
        ISelectable* Main(CItem* pItem) { return pItem->GetMainSelectable(CKovraZoneWorld::FirstView); }
        // Plays a double-click on the items' selectables in the first view. The order of the list
        // is passed on as it stands, and it matters when the same choice is made twice.
        void Take(const QVector<CItem*>& qItems)
        {
            QVector<ISelectable*> qSelectables;
            for (CItem* p : qItems)
                qSelectables << Main(p);
            qDock.SlotSelectableDoubleClicked(qSelectables);
        }
        // findChild returns null for an unknown name and the tests use the result unchecked, so a
        // widget renamed in the form crashes the test instead of failing a comparison.
        QLineEdit* Edit(const char* szName) { return qDock.findChild<QLineEdit*>(szName); }
        QComboBox* Combo(const char* szName) { return qDock.findChild<QComboBox*>(szName); }
        CTableWidget* Table() { return qDock.findChild<CTableWidget*>("m_pItemsInsideTable"); }
        int Undos() const { return qWorld.m_pSimulation->GetUndoCount(); }
        qint64 Sim() const { return qWorld.m_nSimulation; }
        void Drop(const QVector<qint64>& qIds, const QVector<qint64>& qMasks)
        {
            // Tag -1 together with the simulation's own id is the combination that the dock
            // accepts. The temporary payload lives until the end of this statement, so it is valid
            // for the whole call.
            qDock.DropMimeData(0, BodyDrop(-1, Sim(), qIds, qMasks).get());
        }
    };

    static void Finish(QLineEdit* pEdit, const QString& sText)
    {
        // setText does not emit editingFinished, so the signal is sent by hand, as Enter or a loss
        // of focus would do. This also works on a disabled field, which lifecycle() uses.
        pEdit->setText(sText);
        emit pEdit->editingFinished();
    }

private slots:
    void init() { m_qPrompt.m_qMessages.clear(); }
    // No event loop runs between the tests, so objects handed to deleteLater would pile up. They
    // are flushed here, once the test's own SWorld is gone.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Two bodies at once: the shared name and settings, renaming both and
    // the tri-state combo, each change one undo step.
    void severalBodies()
    {
        SWorld w;
        // Only A gets the key. A stored value beside an unset one counts as a difference, so the
        // combo below shows no entry (-1).
        w.pBodyA->SetBool("1D.External", false, true);
        w.Take({w.pBodyA, w.pBodyB});
        QVERIFY(w.qDock.isVisible());
        QCOMPARE(w.qDock.windowTitle(), QString("Body: Multiple Selection"));
        QCOMPARE(w.Edit("m_pNameE")->text(), QString("-Multiple-"));
        // The table lists the zones of one body, so with two bodies it is both empty and disabled.
        QCOMPARE(w.Table()->rowCount(), 0);
        QVERIFY(!w.Table()->isEnabled());
        QCOMPARE(w.Combo("m_pExternalCB")->currentIndex(), -1);
        // The test has set neither of these two keys, so 0 and 1 are the entries shown for
        // untouched bodies.
        QCOMPARE(w.Combo("m_pMultiblockCB")->currentIndex(), 0);
        QCOMPARE(w.Combo("m_pCutZonesCB")->currentIndex(), 1);

        int nUndos = w.Undos();
        // Leaving the field with the placeholder text, and then with an empty one, must write
        // nothing; otherwise both bodies would end up named "-Multiple-" or nothing.
        emit w.Edit("m_pNameE")->editingFinished();
        Finish(w.Edit("m_pNameE"), "");
        QCOMPARE(w.pBodyA->GetText(0), QString("A"));
        QCOMPARE(w.Undos(), nUndos);
        Finish(w.Edit("m_pNameE"), "Wing");
        QCOMPARE(w.pBodyA->GetText(0), QString("Wing"));
        QCOMPARE(w.pBodyB->GetText(0), QString("Wing"));
        // nUndos is the running expectation: each ++ demands exactly one more step, even though
        // two bodies were written.
        QCOMPARE(w.Undos(), ++nUndos);
        // The title depends on the number of bodies and not on their names, which are equal by
        // now.
        QCOMPARE(w.qDock.windowTitle(), QString("Body: Multiple Selection"));
        Finish(w.Edit("m_pPositionE"), "Left");
        QCOMPARE(w.pBodyB->GetPositionName(), QString("Left"));
        QCOMPARE(w.Undos(), ++nUndos);

        w.Combo("m_pExternalCB")->setCurrentIndex(1);
        // Read with the fallback false, the result is false for a stored false and for an absent
        // key alike.
        QVERIFY(!w.pBodyA->GetBool("1D.External", false) && !w.pBodyB->GetBool("1D.External", false));
        QCOMPARE(w.Undos(), ++nUndos);
        w.Combo("m_pExternalCB")->setCurrentIndex(0);
        // With the fallback true, only a stored false can give false, so this proves that entry 0
        // writes the key into both bodies.
        QVERIFY(!w.pBodyA->GetBool("1D.External", true) && !w.pBodyB->GetBool("1D.External", true));
        QCOMPARE(w.Undos(), ++nUndos);
        w.Combo("m_pMultiblockCB")->setCurrentIndex(1);
        QVERIFY(w.pBodyA->GetBool("1D.Multiblock", false) && w.pBodyB->GetBool("1D.Multiblock", false));

        // The same bodies again in the same order do not refill the form.
        w.Edit("m_pNameE")->setText("typed");
        w.Take({w.pBodyA, w.pBodyB});
        QCOMPARE(w.Edit("m_pNameE")->text(), QString("typed"));
        // A double-click that mixes a zone in is ignored.
        w.Take({w.pBodyA, w.pZone});
        // The mixed choice is refused as a whole: the dock keeps both bodies and does not narrow
        // down to A.
        QCOMPARE(w.qDock.GetItemIds().size(), 2);
    }

    // An analysis simulation: names stay editable, the settings do not; the
    // table takes drops but neither Delete nor its menu.
    void analysis()
    {
        SWorld w;
        w.pBodyA->AddChild(w.pZone->GetId(), false);
        // The mode is set before the body is taken, so the form is filled for an analysis from the
        // start.
        w.qWorld.m_pSimulation->SetMode(2);
        w.Take({w.pBodyA});
        QCOMPARE(w.qDock.windowTitle(), QString("Body: A"));
        for (const char* sz : {"m_pMultiblockCB", "m_pExternalCB", "m_pCutZonesCB", "m_pMultiblockT", "m_pExternalT",
                               "m_pCutZonesT"})
            QVERIFY2(!w.qDock.findChild<QWidget*>(sz)->isEnabled(), sz);
        QVERIFY(w.Edit("m_pNameE")->isEnabled() && w.Edit("m_pPositionE")->isEnabled());
        QVERIFY(w.Table()->isEnabled());

        w.Drop({w.pOther->GetId()}, {128});
        // The dropped zone is appended behind the one already there.
        QCOMPARE(w.pBodyA->GetChildIds(-1, false), QVector<qint64>({w.pZone->GetId(), w.pOther->GetId()}));
        w.qDock.SlotDeleteItem({w.Table()->item(0, 0)}, 0);
        QCOMPARE(w.pBodyA->GetChildIds(-1, false).size(), 2);
        w.qDock.SlotMouseRelease(Qt::RightButton, 0);
        // An opened menu would have left an "M:" entry in the messages, as it does in
        // zonesInside(), so an empty list shows that none came up.
        QCOMPARE(m_qPrompt.m_qMessages, QStringList());
    }

    // Drops onto the table: zones only, a zone moves out of another body,
    // and payloads from elsewhere change nothing.
    void drops()
    {
        SWorld w;
        const qint64 nZone = w.pZone->GetId();
        const qint64 nOther = w.pOther->GetId();
        // The zone starts inside B, so the drop has to take it out there as well as add it to A.
        // Both lists and the zone's parent are checked below, and the whole move is one step.
        w.pBodyB->AddChild(nZone, false);
        w.Take({w.pBodyA});
        int nUndos = w.Undos();
        w.Drop({nZone}, {128});
        QCOMPARE(w.pBodyA->GetChildIds(-1, false), QVector<qint64>({nZone}));
        QCOMPARE(w.pBodyB->GetChildIds(-1, false), QVector<qint64>());
        QCOMPARE(w.pZone->GetParentId(), w.pBodyA->GetId());
        QCOMPARE(w.Table()->rowCount(), 1);
        QCOMPARE(w.Table()->item(0, 0)->text(), QString("Wing"));
        QCOMPARE(w.Undos(), ++nUndos);
        // The zone is already in A, so the same drop again adds no second entry and no undo step.
        w.Drop({nZone}, {128});
        QCOMPARE(w.Undos(), nUndos);

        std::vector<std::unique_ptr<QMimeData>> qRefused;
        // The refused payloads: a body, an item of type 8, tag 0 instead of -1, another
        // simulation's id, a cut of 3, an id without an item, no data at all, and a huge one.
        // Where nOther is used, the zone itself would be accepted, so the refusal comes from the
        // one part that differs.
        qRefused.push_back(BodyDrop(-1, w.Sim(), {w.pBodyB->GetId()}, {256}));
        qRefused.push_back(BodyDrop(-1, w.Sim(), {w.qWorld.AddItem(8)->GetId()}, {4096}));
        qRefused.push_back(BodyDrop(0, w.Sim(), {nOther}, {128}));
        qRefused.push_back(BodyDrop(-1, w.Sim() + 1, {nOther}, {128}));
        qRefused.push_back(BodyDrop(-1, w.Sim(), {nOther}, {128}, 3));
        qRefused.push_back(BodyDrop(-1, w.Sim(), {987654}, {128}));
        qRefused.push_back(std::make_unique<QMimeData>());
        qRefused.push_back(NewHugeItemRowsDrag(w.Sim()));
        for (const auto& pMime : qRefused)
            w.qDock.DropMimeData(0, pMime.get());
        QCOMPARE(w.pBodyA->GetChildIds(-1, false), QVector<qint64>({nZone}));
        QCOMPARE(w.Undos(), nUndos);
        // A refusal is silent: no message is shown to the user.
        QCOMPARE(m_qPrompt.m_qMessages, QStringList());

        // With two bodies shown nothing is dropped.
        w.Take({w.pBodyA, w.pBodyB});
        w.Drop({nOther}, {128});
        // A parent id of -1 means that the zone belongs to no body.
        QCOMPARE(w.pOther->GetParentId(), qint64(-1));
    }

    // Delete, the context menu and the check list, which leaves alone the
    // zones it does not offer (no selectable in the active view).
    void zonesInside()
    {
        SWorld w;
        CZone* pHidden = w.qWorld.AddZone(IVector3D(3, 3, 3), QString(), 0, false);
        // This zone gets a selectable in the second view only, while the bodies are chosen in the
        // first. The check list therefore cannot offer it, yet the table still counts it among its
        // three rows.
        pHidden->CreateMainSelectable(CKovraZoneWorld::SecondView);
        for (CItem* p : {static_cast<CItem*>(w.pZone), static_cast<CItem*>(w.pOther), static_cast<CItem*>(pHidden)})
            w.pBodyA->AddChild(p->GetId(), false);
        w.Take({w.pBodyA});
        QCOMPARE(w.Table()->rowCount(), 3);
        int nUndos = w.Undos();

        w.qDock.SlotDeleteItem(w.Table()->findItems("Tail", Qt::MatchExactly), 0);
        QCOMPARE(w.pBodyA->GetChildIds(-1, false), QVector<qint64>({w.pZone->GetId(), pHidden->GetId()}));
        QCOMPARE(w.pOther->GetParentId(), qint64(-1));
        QCOMPARE(w.Undos(), ++nUndos);

        // Unchanged: nothing moves, no step.
        m_qPrompt.m_qMenuChoices << 1;
        // The menu choice and the dialog's answer must both be queued before the menu opens, since
        // the slot runs through menu and dialog in one call.
        m_qPrompt.m_qDialogRunners << AnswerCheckList(Qt::Checked, false);
        w.qDock.SlotMouseRelease(Qt::RightButton, 0);
        QCOMPARE(m_qPrompt.m_qMessages.first(), QString("M:Select Items (disabled)|Modify Zones Inside"));
        QCOMPARE(w.pBodyA->GetChildIds(-1, false), QVector<qint64>({w.pZone->GetId(), pHidden->GetId()}));
        QCOMPARE(w.Undos(), nUndos);

        // Everything ticked adds the other zone; everything unticked removes
        // the offered zones but keeps the hidden one.
        m_qPrompt.m_qDialogRunners << AnswerCheckList(Qt::Checked, true) << AnswerCheckList(Qt::Unchecked, true);
        // Each trigger uses up one queued runner in order: the first ticks everything, the second
        // unticks everything.
        w.qDock.findChild<QAction*>("actionModify_Zones_Inside")->trigger();
        // Tail comes last because zones that stay keep their places and new ones are appended:
        // Wing, hidden, then Tail.
        QCOMPARE(w.pBodyA->GetChildIds(-1, false),
                 QVector<qint64>({w.pZone->GetId(), pHidden->GetId(), w.pOther->GetId()}));
        QCOMPARE(w.Undos(), ++nUndos);
        w.qDock.findChild<QAction*>("actionModify_Zones_Inside")->trigger();
        QCOMPARE(w.pBodyA->GetChildIds(-1, false), QVector<qint64>({pHidden->GetId()}));
        QCOMPARE(w.Table()->rowCount(), 1);
        QCOMPARE(w.Undos(), ++nUndos);

        // A zone deleted from the simulation leaves the table.
        w.qWorld.m_pSimulation->RemoveItem(pHidden->GetId(), -1);
        // The removed zone is destroyed only when its deferred deletion is delivered, so the
        // events are flushed before the table is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.Table()->rowCount(), 0);
    }

    // A deleted body empties the dock; closing forgets the simulation's
    // bodies; edits without bodies change nothing.
    void lifecycle()
    {
        SWorld w;
        w.Take({w.pBodyA});
        w.qWorld.m_pSimulation->RemoveItem(w.pBodyA->GetId(), -1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.qDock.windowTitle(), QString("Body: Not Selected"));
        QVERIFY(w.Edit("m_pNameE")->text().isEmpty());
        QVERIFY(!w.Edit("m_pNameE")->isEnabled());
        // The signals are sent to the emptied form on purpose: every editor path has to cope with
        // having no body to write to.
        Finish(w.Edit("m_pNameE"), "Lost");
        w.Combo("m_pExternalCB")->setCurrentIndex(0);
        w.qDock.findChild<QAction*>("actionModify_Zones_Inside")->trigger();
        w.Drop({w.pZone->GetId()}, {128});
        QCOMPARE(w.pZone->GetParentId(), qint64(-1));

        w.Take({w.pBodyB});
        w.qDock.findChild<QPushButton*>("m_pCloseB")->click();
        QVERIFY(!w.qDock.isVisible());
        // Returning to the same simulation would bring B back if closing had kept the choice. B
        // itself must be untouched, which its name confirms.
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.qDock.windowTitle(), QString("Body: Not Selected"));
        QVERIFY(!w.Edit("m_pNameE")->isEnabled());
        QCOMPARE(w.pBodyB->GetText(0), QString("B"));
        // No simulation has this id, so the dock must report that nothing can be edited.
        w.qDock.SetItem(1, 987654);
        QVERIFY(!w.qDock.IsEditable());
    }
};

// Creates the application object that the widgets need and runs the private slots in the order of
// their declaration, with init() and cleanup() around each. The moc include has to follow because
// the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestBodyDataDock)
#include "tst_bodydatadock.moc"
