// The integrator dock over a Kovra simulation in two views: adding zones
// through the check list, the face and window of a subject (labels, ranges,
// undo steps), removing subjects, type and sub-type, zones deleted or only
// let go by a view, values outside their tables, several integrators, and
// the integrator deleted while shown.
#include "docks/checklist.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/phantoms/integrator.h"
#include "modules/kovra/phantoms/integratordatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

// Drives the dock through its slots and child widgets and reads the outcome back from the
// integrator, the table and the undo count. Each test builds an SWorld, adds subjects directly or
// through the scripted check list, and calls Pick to show integrators in the dock. Menu choices
// and dialog answers must be queued in the shared prompt before the slot that asks for them is
// called. The undo count is compared around an edit, since one user action has to cost a known
// number of steps.
class TestIntegratorDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

    // Members are destroyed in reverse order, so the dock goes before the world whose simulation
    // it shows; swapping the two would leave the dock alive over a deleted simulation.
    struct SWorld
    {
        CKovraZoneWorld qWorld;
        CIntegratorDataDock qDock;
        qint64 nIntegrator = -1;
        qint64 nZone = -1;

        SWorld()
        {
            CZone* pZone = qWorld.AddZone(IVector3D(10, 20, 30));
            pZone->SetText(0, "Wing");
            nZone = pZone->GetId();
            nIntegrator = NewIntegrator("Loads");
            // Made by hand, as no main window is there to do it; through this slot the dock hears
            // that a selectable has gone.
            QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), &qDock,
                             SLOT(SlotSelectableDeleted(ISelectable*)));
            qDock.SetItem(CKovraZoneWorld::FirstView, Sim());
        }
        qint64 NewIntegrator(const QString& sName)
        {
            const qint64 nId = Simulation()->CreateItem(CIntegrator::ItemKind, 0, true, -1, -1, 0);
            Simulation()->FindItem(nId, -1)->SetText(0, sName);
            return nId;
        }
        CKovraSimulation* Simulation() const { return qWorld.m_pSimulation; }
        qint64 Sim() const { return qWorld.m_nSimulation; }
        CIntegrator* Integrator() const
        {
            return dynamic_cast<CIntegrator*>(Simulation()->FindItem(nIntegrator, -1));
        }
        // The dock takes selectables, not item ids, so each id must name an existing item with a
        // main selectable in the first view.
        void Pick(const QVector<qint64>& qIds)
        {
            QVector<ISelectable*> qSelectables;
            for (qint64 nId : qIds)
                qSelectables << Simulation()->FindItem(nId, -1)->GetMainSelectable(CKovraZoneWorld::FirstView);
            qDock.SlotSelectableDoubleClicked(qSelectables);
        }
        // Looks a widget up by type and object name. A renamed widget still compiles here but
        // gives null at run time, so names in the dock and in these tests must change together.
        template <typename T>
        T* Child(const char* szName) const
        {
            return qDock.findChild<T*>(QString::fromLatin1(szName));
        }
        QString Label(const char* szName) const { return Child<QLabel>(szName)->text(); }
        QSpinBox* Spin(const char* szName) const { return Child<QSpinBox>(szName); }
        CTableWidget* Table() const { return Child<CTableWidget>("m_pSubjectTable"); }
        int Undos() const { return Simulation()->GetUndoCount(); }
    };

    // Answers the check list with these zones ticked.
    void TickZones(SWorld& w, const QVector<qint64>& qZones)
    {
        // The check list holds ids of selectables, so the item ids are translated for the view the
        // dock works in.
        const QVector<qint64> qSelectables =
            w.Simulation()->GetSelectableIdsOfItems(qZones, CKovraZoneWorld::FirstView);
        // Runs later, when the dock opens its dialog, hence the capture by value. The cast is
        // unchecked: the next dialog opened must be the check list.
        m_qPrompt.m_qDialogRunners << [qSelectables](QDialog& qDialog) {
            static_cast<CCheckList&>(qDialog).m_qCheckedIdList = qSelectables;
            return int(QDialog::Accepted);
        };
    }

private slots:
    void initTestCase() { SetUserPrompt(&m_qPrompt); }
    // The prompt is a member of this object, so the global pointer is cleared before the object
    // goes.
    void cleanupTestCase() { SetUserPrompt(nullptr); }
    void init()
    {
        m_qPrompt.m_qMessages.clear();
        m_qPrompt.m_qMenuChoices.clear();
        m_qPrompt.m_qDialogRunners.clear();
    }
    // No event loop runs between tests, so objects passed to deleteLater are destroyed here and do
    // not linger into the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A zone of 10 x 20 x 30 added from the context menu, its face and its
    // window: every window step one undo step, a face change none.
    void subjectWindow()
    {
        SWorld w;
        QCOMPARE(w.qDock.windowTitle(), QString("Integrator: Not Selected"));
        w.Pick({w.nIntegrator});
        QCOMPARE(w.qDock.windowTitle(), QString("Integrator: Loads"));
        QVERIFY(!w.Child<QComboBox>("m_pFaceCB")->isVisibleTo(&w.qDock));
        int nUndos = w.Undos();
        // The right click below consumes both answers before it returns: entry 0 of the menu opens
        // the check list, and the runner ticks Wing in it.
        m_qPrompt.m_qMenuChoices << 0;
        TickZones(w, {w.nZone});
        w.qDock.SlotMouseRelease(Qt::RightButton, 0);
        QCOMPARE(w.Integrator()->GetSubjectIds(), QVector<qint64>({1}));
        QCOMPARE(w.Undos(), ++nUndos);
        QCOMPARE(w.Table()->rowCount(), 1);
        QCOMPARE(w.Table()->item(0, 0)->text(), QString("Wing"));
        QCOMPARE(w.Table()->item(0, 1)->text(), QString("Kmin "));

        w.Table()->setCurrentCell(0, 0);
        QVERIFY(w.Child<QComboBox>("m_pFaceCB")->isVisibleTo(&w.qDock));
        QCOMPARE(w.Child<QComboBox>("m_pFaceCB")->currentText(), QString("Kmin"));
        QCOMPARE(w.Label("m_pMDirectionT"), QString("I [10]"));
        QCOMPARE(w.Label("m_pNDirectionT"), QString("J [20]"));
        QCOMPARE(w.Spin("m_pMDirectionStartE")->value(), 1);
        QCOMPARE(w.Spin("m_pMDirectionStartE")->maximum(), 10);
        QCOMPARE(w.Spin("m_pMDirectionEndE")->value(), 10);
        QCOMPARE(w.Spin("m_pMDirectionEndE")->minimum(), 1);
        QCOMPARE(w.Spin("m_pNDirectionEndE")->value(), 20);

        // Start cannot pass end: each bound narrows the other's range.
        w.Spin("m_pMDirectionEndE")->setValue(6);
        QCOMPARE(w.Spin("m_pMDirectionStartE")->maximum(), 6);
        // The end was set to 6, so the start's maximum is 6 and the spin box cuts 9 down to 6. The
        // start moves from 1 to 6 and the end from 10 to 6, two undo steps in all.
        w.Spin("m_pMDirectionStartE")->setValue(9);
        QCOMPARE(w.Spin("m_pMDirectionStartE")->value(), 6);
        QCOMPARE(w.Spin("m_pMDirectionEndE")->minimum(), 6);
        nUndos += 2;
        QCOMPARE(w.Undos(), nUndos);
        // The slot takes a fractional position and drops the fraction: 4.9 becomes 4, not 5.
        w.qDock.SlotNMinChanged(4.9);
        QCOMPARE(w.Spin("m_pNDirectionStartE")->value(), 4);
        QCOMPARE(w.Undos(), ++nUndos);
        QCOMPARE(w.Integrator()->GetSubjectIJKMin(1), IVector3D(6, 4, 1));
        // k still runs to 30 although the face is Kmin: the window edits touch only the two
        // in-face axes.
        QCOMPARE(w.Integrator()->GetSubjectIJKMax(1), IVector3D(6, 20, 30));
        QCOMPARE(w.Table()->item(0, 1)->text(), QString("Kmin i = 6, 6 j = 4, 20 "));

        // The face keeps the vectors and adds no step.
        w.Child<QComboBox>("m_pFaceCB")->setCurrentIndex(0);
        QCOMPARE(w.Integrator()->GetSubjectFace(1), qint64(0));
        QCOMPARE(w.Integrator()->GetSubjectIJKMin(1), IVector3D(6, 4, 1));
        QCOMPARE(w.Undos(), nUndos);
        QCOMPARE(w.Label("m_pMDirectionT"), QString("J [20]"));
        QCOMPARE(w.Label("m_pNDirectionT"), QString("K [30]"));
        QCOMPARE(w.Table()->item(0, 1)->text(), QString("Imin j = 4, 20 "));
    }

    // Deleting both cells of a row removes its subject once, in one step;
    // rows map to subjects by id even when a subject between has no zone.
    void removeSubjects()
    {
        SWorld w;
        CIntegrator* pIntegrator = w.Integrator();
        const qint64 nSecond = w.qWorld.AddZone(IVector3D(3, 3, 3))->GetId();
        pIntegrator->SetSubjectZoneId(pIntegrator->AddSubject(), w.nZone);
        pIntegrator->AddSubject();
        pIntegrator->SetSubjectZoneId(pIntegrator->AddSubject(), nSecond);
        w.Pick({w.nIntegrator});
        // Subject 2 has no zone and gets no row, so row 1 stands for subject 3.
        QCOMPARE(w.qDock.GetRowSubjectIds(), QVector<qint64>({1, 3}));
        const int nUndos = w.Undos();
        // Both cells belong to row 1, so subject 3 goes once. Taking the row number as a position
        // among all subjects would have removed subject 2.
        w.qDock.SlotDeleteItem({w.Table()->item(1, 0), w.Table()->item(1, 1)}, 0);
        QCOMPARE(w.Integrator()->GetSubjectIds(), QVector<qint64>({1, 2}));
        QCOMPARE(w.Undos(), nUndos + 1);
        QCOMPARE(w.Table()->rowCount(), 1);

        // Not in an analysis simulation.
        w.Simulation()->SetMode(2);
        w.qDock.SlotRefreshAll();
        w.qDock.SlotDeleteItem({w.Table()->item(0, 0)}, 0);
        QCOMPARE(w.Integrator()->GetSubjectIds(), QVector<qint64>({1, 2}));
        QVERIFY(!w.Child<QComboBox>("m_pTypeCB")->isEnabled());
    }

    // A deleted zone takes both its subjects; a view letting go of the
    // zone's selectables takes none.
    void zoneDeleted()
    {
        SWorld w;
        CIntegrator* pIntegrator = w.Integrator();
        const qint64 nKept = w.qWorld.AddZone(IVector3D(3, 3, 3))->GetId();
        for (qint64 nZone : {w.nZone, nKept, w.nZone})
            pIntegrator->SetSubjectZoneId(pIntegrator->AddSubject(), nZone);
        w.Pick({w.nIntegrator});
        // The zone's selectables go in one view while the zone stays in the simulation, so a
        // vanished selectable alone must not cost a subject.
        w.Simulation()->FindItem(nKept, -1)->DeleteSelectables(CKovraZoneWorld::FirstView);
        QCOMPARE(w.Integrator()->GetSubjectIds(), QVector<qint64>({1, 2, 3}));
        w.Simulation()->RemoveItem(w.nZone, -1);
        // Subjects 1 and 3 named Wing; the survivor keeps its id 2 and is not renumbered.
        QCOMPARE(w.Integrator()->GetSubjectIds(), QVector<qint64>({2}));
        QCOMPARE(w.Table()->rowCount(), 1);
    }

    // Mass flow hides the sub type; force shows the stored one again.
    void typeAndSubType()
    {
        SWorld w;
        w.Pick({w.nIntegrator});
        QComboBox* pType = w.Child<QComboBox>("m_pTypeCB");
        QComboBox* pSubType = w.Child<QComboBox>("m_pSubTypeCB");
        QCOMPARE(pType->count(), 3);
        QCOMPARE(pSubType->currentText(), QString("Default"));
        const int nUndos = w.Undos();
        // Stored before the type changes, so that finding Impermeable again after the round trip
        // shows that mass flow left the sub type alone.
        pSubType->setCurrentIndex(0);
        pType->setCurrentIndex(1);
        QCOMPARE(w.Integrator()->GetInt("IntegratorType", 0), qint64(1));
        QVERIFY(!pSubType->isVisibleTo(&w.qDock));
        QVERIFY(!w.Child<QLabel>("m_pSubTypeT")->isVisibleTo(&w.qDock));
        pType->setCurrentIndex(0);
        QVERIFY(pSubType->isVisibleTo(&w.qDock));
        QCOMPARE(pSubType->currentText(), QString("Impermeable"));
        QCOMPARE(w.Undos(), nUndos + 3);
        // Going back to type 0 removes the key instead of storing 0, so the fallback -5 is
        // returned.
        QCOMPARE(w.Integrator()->GetInt("IntegratorType", -5), qint64(-5));

        // The name: empty is not written.
        auto* pName = w.Child<QLineEdit>("m_pNameE");
        pName->setText("");
        // setText does not emit editingFinished, so the signal is sent by hand. Only the second
        // name counts as a step: three from the combo boxes plus one.
        emit pName->editingFinished();
        pName->setText("Sum");
        emit pName->editingFinished();
        QCOMPARE(w.Integrator()->GetText(0), QString("Sum"));
        QCOMPARE(w.qDock.windowTitle(), QString("Integrator: Sum"));
        QCOMPARE(w.Undos(), nUndos + 4);
    }

    // Values outside their tables, read from a file: nothing indexed out of
    // range, an empty face name.
    void damagedKeys()
    {
        SWorld w;
        CIntegrator* pIntegrator = w.Integrator();
        pIntegrator->SetInt("IntegratorType", 9, 0);
        const qint64 nSubject = pIntegrator->AddSubject();
        pIntegrator->SetSubject(nSubject, w.nZone, 17, IVector3D(1, 1, 1), IVector3D(10, 20, 30));
        w.Pick({w.nIntegrator});
        QCOMPARE(w.Table()->item(0, 1)->text(), QString(" "));
        QCOMPARE(w.Child<QComboBox>("m_pTypeCB")->currentIndex(), -1);
        w.Table()->setCurrentCell(0, 0);
        QCOMPARE(w.Child<QComboBox>("m_pFaceCB")->currentIndex(), -1);
        const int nUndos = w.Undos();
        // Face 17 has no in-face directions, so there is no axis to which the 3 could be written;
        // neither window nor undo count may change.
        w.qDock.SlotMMinChanged(3);
        QCOMPARE(w.Undos(), nUndos);
        QCOMPARE(pIntegrator->GetSubjectIJKMin(nSubject), IVector3D(1, 1, 1));
    }

    // Two integrators: the first named, nothing editable; the shown
    // integrator deleted empties the dock.
    void severalAndDeleted()
    {
        SWorld w;
        const qint64 nSecond = w.NewIntegrator("Flow");
        w.Integrator()->SetSubjectZoneId(w.Integrator()->AddSubject(), w.nZone);
        w.Pick({w.nIntegrator, nSecond});
        QCOMPARE(w.qDock.windowTitle(), QString("Integrator: Loads"));
        QCOMPARE(w.Child<QLineEdit>("m_pNameE")->text(), QString("None"));
        QCOMPARE(w.Table()->rowCount(), 0);
        QVERIFY(!w.Child<QComboBox>("m_pTypeCB")->isEnabled());

        w.Pick({w.nIntegrator});
        QCOMPARE(w.Table()->rowCount(), 1);
        w.Table()->setCurrentCell(0, 0);
        w.Simulation()->RemoveItem(w.nIntegrator, -1);
        // Runs pending deletions at once, so the checks below meet the dock after the integrator's
        // objects are really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.qDock.windowTitle(), QString("Integrator: Not Selected"));
        QCOMPARE(w.Table()->rowCount(), 0);
        QVERIFY(!w.Child<QComboBox>("m_pTypeCB")->isEnabled());
        // With nothing shown, each of these must return without touching an integrator. No menu
        // choice or dialog answer is queued, and no message may appear either.
        w.qDock.SlotNMaxChanged(2);
        w.qDock.SlotDeleteItem({}, 0);
        w.qDock.on_actionAdd_Zones_triggered();
        QVERIFY(m_qPrompt.m_qMessages.isEmpty());
    }
};

QTEST_MAIN(TestIntegratorDataDock)
#include "tst_integratordatadock.moc"
