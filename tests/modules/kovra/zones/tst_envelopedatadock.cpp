// The envelope dock over a Kovra simulation: the index box (defaults, limits
// of the spin boxes, sliders, one undo step for the six keys), the usage
// pair, the cut list (drops, Delete, the check list with the own zone
// disabled), and what it keeps per simulation.
#include "docks/multiplehandleslider.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/zones/envelopedatadock.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"
#include "support/itemdropdata.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QCheckBox>
#include <QMimeData>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Each test makes its own copy of this world: a zone "Wing" of 5 x 6 x 7 with one envelope over
// all of it, a zone "Tail" and a body "Hull" as things to cut, and the dock already showing the
// envelope. qWorld is declared before qDock, so it is built first and destroyed last, and the dock
// never outlives the simulation it shows.
struct SEnvelopeWorld
{
    CKovraZoneWorld qWorld;
    CEnvelopeDataDock qDock;
    CZone* pZone = nullptr;
    CZone* pOther = nullptr;
    CKovraItem* pBody = nullptr;
    qint64 nEnvelope = -1;

    SEnvelopeWorld()
    {
        // The dock hears of double clicks and deletions through these two connections, which must
        // stand before Take() at the end of the constructor. SIGNAL and SLOT are matched as text
        // at run time, so a changed signature still compiles and just leaves the dock deaf.
        QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), &qDock,
                         SLOT(SlotSelectableDoubleClicked(ISelectable*)));
        QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), &qDock,
                         SLOT(SlotSelectableDeleted(ISelectable*)));
        pZone = qWorld.AddZone(IVector3D(5, 6, 7));
        pZone->SetText(0, "Wing");
        pOther = qWorld.AddZone(IVector3D(3, 3, 3));
        pOther->SetText(0, "Tail");
        pBody = qWorld.AddItem(1);
        pBody->SetText(0, "Hull");
        pBody->CreateMainSelectable(-1);
        // The whole zone: no range keys are stored, the defaults apply.
        nEnvelope = pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(5, 6, 7), true);
        Take();
    }
    // Opens the envelope the way a double click in the first view does: the selectable notifies,
    // the manager signals, the dock's slot takes it. value(0) is null when the envelope has no
    // selectable there, so call this only while the envelope exists.
    void Take() { pZone->GetEnvelopeSelectables(CKovraZoneWorld::FirstView, nEnvelope).value(0)->NotifyDoubleClicked(); }
    // Looks the spin box up by its object name in the form. A renamed widget gives null, which the
    // callers use unchecked.
    QSpinBox* Box(const char* szName) { return qDock.findChild<QSpinBox*>(szName); }
    CTableWidget* Table() { return qDock.findChild<CTableWidget*>("m_pCutHolesTable"); }
    int Undos() const { return qWorld.m_pSimulation->GetUndoCount(); }
    qint64 Sim() const { return qWorld.m_nSimulation; }
    // Reads the stored key from the zone, not the dock's table, so it shows what was really
    // written. The ids are sorted because their stored order is not part of what is tested.
    QVector<qint64> Cut() const
    {
        QVector<qint64> qIds = pZone->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(nEnvelope));
        std::sort(qIds.begin(), qIds.end());
        return qIds;
    }
};


} // namespace

class TestEnvelopeDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    void initTestCase() { LoadMulvComponents(); }
    // Objects given to deleteLater() wait for an event loop that a test function does not return
    // to, so they are destroyed here, before the next test starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The box: defaults, limits, sliders, one step for the six keys.
    void box()
    {
        SEnvelopeWorld w;
        QVERIFY(w.qDock.isVisible());
        QCOMPARE(w.qDock.windowTitle(), QString("Envelope: [Zone Wing]"));
        QCOMPARE(w.Box("m_pISE")->value(), 1);
        QCOMPARE(w.Box("m_pJEE")->value(), 6);
        auto* pSlider = w.qDock.findChild<CRangeSlider*>("m_pKSlider");
        // The slider spans the zone's K indexes, 1 to 7.
        QCOMPARE(pSlider->GetMinimum(), 1.0);
        QCOMPARE(pSlider->GetMaximum(), 7.0);
        const int nUndos = w.Undos();
        w.Box("m_pIEE")->setValue(3);
        QCOMPARE(w.pZone->GetEnvelopeIJKMax(w.nEnvelope), IVector3D(3, 6, 7));
        QCOMPARE(w.pZone->GetEnvelopeIJKMin(w.nEnvelope), IVector3D(1, 1, 1));
        QCOMPARE(w.Undos(), nUndos + 1);
        // The start may not pass the end, so the new end of 3 becomes the upper limit of the
        // start.
        QCOMPARE(w.Box("m_pISE")->maximum(), 3);
        // A handle dragged past the end leaves the start at its limit.
        emit w.qDock.findChild<CRangeSlider*>("m_pISlider")->MinValueChanged(4.7);
        // 4.7 lies past the end at 3, so the start stops at 3 however the fraction is rounded.
        QCOMPARE(w.Box("m_pISE")->value(), 3);
        QCOMPARE(w.pZone->GetEnvelopeIJKMin(w.nEnvelope), IVector3D(3, 1, 1));
        // The limits work both ways: with the start at 3, the end can no longer go below 3.
        QCOMPARE(w.Box("m_pIEE")->minimum(), 3);
        // Takes back the handle's step, which returns the start from 3 to 1.
        w.qWorld.m_pSimulation->Undo();
        QCOMPARE(w.pZone->GetEnvelopeIJKMin(w.nEnvelope), IVector3D(1, 1, 1));

        // Usage: kill, revive, none; the key stays at 0.
        auto* pKill = w.qDock.findChild<QCheckBox*>("m_pKillRegionCB");
        auto* pRevive = w.qDock.findChild<QCheckBox*>("m_pReviveRegionCB");
        const QString sUsage = QString("Envelope.%1.Usage").arg(w.nEnvelope);
        pKill->click();
        // The fallback of -1 tells a missing key from a stored 0, which matters for the last click
        // below.
        QCOMPARE(w.pZone->GetInt(sUsage, -1), qint64(1));
        // Kill is still ticked here, so this click must both store 2 and untick the other box.
        pRevive->click();
        QCOMPARE(w.pZone->GetInt(sUsage, -1), qint64(2));
        QVERIFY(!pKill->isChecked());
        pRevive->click();
        QCOMPARE(w.pZone->GetInt(sUsage, -1), qint64(0));
        QVERIFY(!pKill->isChecked() && !pRevive->isChecked());
    }

    // The cut list: drops, the own zone, Delete, the check list.
    void cutList()
    {
        SEnvelopeWorld w;
        const qint64 nTail = w.pOther->GetId();
        const qint64 nBody = w.pBody->GetId();
        int nUndos = w.Undos();
        // Four ids are dropped at once, and two are taken: the tail and the body. The envelope's
        // own zone and id 77, dropped with type 32, are left out. Both additions together make one
        // undo step.
        w.qDock.DropMimeData(-1, NewItemDropData(-1, w.Sim(), {nTail, nBody, w.pZone->GetId(), 77}, {128, 256, 128, 32}).get());
        // Cut() returns ascending ids, so the expected list is put in that order whichever of the
        // two is smaller.
        QCOMPARE(w.Cut(), nTail < nBody ? QVector<qint64>({nTail, nBody}) : QVector<qint64>({nBody, nTail}));
        QCOMPARE(w.Table()->rowCount(), 2);
        QCOMPARE(w.Undos(), ++nUndos);
        // The same zone id, but under another simulation's number: the drop is ignored and leaves
        // no undo step.
        w.qDock.DropMimeData(-1, NewItemDropData(-1, w.Sim() + 1, {nTail}, {128}).get());
        QCOMPARE(w.Undos(), nUndos);

        // The check list: the own zone disabled, the listed ones ticked;
        // unchecking the body is one step.
        bool bOwnDisabled = false;
        // The answers are queued before the right click, because the menu and the dialog run
        // inside SlotMouseRelease. The lambda writes to bOwnDisabled by reference, which is read
        // as soon as that call returns.
        m_qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            auto* pTree = qDialog.findChild<QTreeWidget*>("m_pTreeWidget");
            // The rows can lie below others, so the search has to be recursive. If no row is
            // called "Wing" the flag stays false and the test fails, so this also checks that the
            // own zone is listed.
            for (QTreeWidgetItem* pRow : pTree->findItems("Wing", Qt::MatchExactly | Qt::MatchRecursive))
                bOwnDisabled = !(pRow->flags() & Qt::ItemIsEnabled) || pRow->isDisabled();
            for (QTreeWidgetItem* pRow : pTree->findItems("Hull", Qt::MatchExactly | Qt::MatchRecursive))
                pRow->setCheckState(0, Qt::Unchecked);
            // Calls the OK slot by name through the meta-object, which works whatever its access
            // in C++.
            QMetaObject::invokeMethod(&qDialog, "on_m_pOKB_clicked");
            return qDialog.result();
        };
        m_qPrompt.m_qMenuChoices << 1;
        w.qDock.SlotMouseRelease(Qt::RightButton, -1);
        QVERIFY(bOwnDisabled);
        QCOMPARE(w.Cut(), QVector<qint64>({nTail}));
        QCOMPARE(w.Undos(), ++nUndos);

        // Only the tail is left in the table now, so deleting the selection empties the list in
        // one step.
        w.Table()->selectAll();
        w.qDock.SlotDeleteCutItem(w.Table()->selectedItems(), -1);
        QCOMPARE(w.Cut(), QVector<qint64>());
        QCOMPARE(w.Undos(), ++nUndos);
    }

    // Kept per simulation; hidden refreshes nothing; another module hides it.
    void lifecycle()
    {
        SEnvelopeWorld w;
        CKovraZoneWorld qSecond;
        // No envelope was taken in the second simulation, so the dock stays open but shows its
        // empty state with the boxes disabled.
        w.qDock.SetItem(1, qSecond.m_nSimulation);
        QVERIFY(w.qDock.isVisible());
        QCOMPARE(w.qDock.windowTitle(), QString("Envelope: Not Selected"));
        QVERIFY(!w.Box("m_pISE")->isEnabled());
        // Coming back needs no new double click: the id kept for the first simulation is used
        // again.
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.qDock.GetEnvelopeId(), w.nEnvelope);
        QVERIFY(w.Box("m_pISE")->isEnabled());

        auto* pTirsa = new CTestSimulation(1);
        const qint64 nTirsa = CSimulationManager::Instance()->AddSimulation(pTirsa, 1);
        w.qDock.SetItem(1, nTirsa);
        QVERIFY(!w.qDock.isVisible());
        // With the other module current, even a double click on the envelope must not bring the
        // dock back.
        w.Take();
        QVERIFY(!w.qDock.isVisible());
        // Returning restores the envelope id but leaves the dock hidden, which the refresh check
        // below relies on. It takes another Take() to show it.
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.qDock.GetEnvelopeId(), w.nEnvelope);
        CSimulationManager::Instance()->DiscardSimulation(nTirsa);

        // Hidden: the refresh signal changes nothing.
        w.pZone->SetText(0, "Flap");
        w.qDock.SlotRefreshAll();
        QCOMPARE(w.qDock.windowTitle(), QString("Envelope: [Zone Wing]"));
        w.Take();
        w.qDock.SlotRefreshAll();
        QCOMPARE(w.qDock.windowTitle(), QString("Envelope: [Zone Flap]"));

        // The shown envelope deleted clears the dock; Close forgets it.
        w.pZone->DeleteEnvelope(w.nEnvelope);
        // Carries out pending deleteLater() calls before the dock is read, as no event loop runs
        // between the deletion and the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.qDock.windowTitle(), QString("Envelope: Not Selected"));
        QCOMPARE(w.qDock.GetEnvelopeId(), qint64(-1));
    }
};

QTEST_MAIN(TestEnvelopeDataDock)
#include "tst_envelopedatadock.moc"
