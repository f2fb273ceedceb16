// The forcing dock over a Kovra simulation of three zones and a few
// forcings: the axis letters of the faces, ranges fitted into the zones,
// rows that cannot cross, one undo step per edit (none for an edit that
// changes nothing), the zone choice and its undo, the swap, several forcings
// with shared and "-Multiple-" values, deleted forcings and zones, switching
// simulations, analysis simulations, focus through Lmax, and damaged keys.
#include "docks/lineedit.h"
#include "docks/listdialog.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/forcingdatadock.h"
#include "modules/kovra/phantoms/kovraforcingselectable.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

// Placed outside the unnamed namespace, since the macro specialises a template of Qt's global
// scope.
Q_DECLARE_METATYPE(IVector3D)

namespace {

const IVector3D s_nForcingDockOne(1, 1, 1);

// The dock with the first view active, as the main window would have it.
class CFirstViewForcingDock : public CForcingDataDock
{
protected:
    // There is no main window here to name an active view. Display edits made through the dock
    // therefore go to the first view, and the second one serves as the control that must stay
    // unchanged.
    qint64 GetActiveViewId() const override { return CKovraZoneWorld::FirstView; }
};

} // namespace

// Init and cleanup run around every test function and every data row, so each starts with fresh
// zones, one forcing and an undo count of its own. The tests act on the dock's widgets or slots
// and then check the forcing, or change the forcing and check the widgets.
class TestForcingDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    CKovraZoneWorld* m_pWorld = nullptr;
    // Declared as the base class, so the tests use just the public interface of the dock and not
    // the override above.
    CForcingDataDock* m_pDock = nullptr;
    // Ids only: an undo rebuilds the items.
    qint64 m_nZones[3] = {-1, -1, -1};
    qint64 m_nForcing = -1;

    CKovraSimulation* Simulation() const { return m_pWorld->m_pSimulation; }
    // Looks the forcing up by id on each call. Pointers obtained before an undo must not be used
    // after it, whereas this lookup finds the rebuilt item.
    CForcing* Forcing(qint64 nId) const { return dynamic_cast<CForcing*>(Simulation()->FindItem(nId, -1)); }
    template <typename T>
    T* Widget(const char* szName) const
    {
        T* p = m_pDock->findChild<T*>(QString::fromLatin1(szName));
        // QVERIFY cannot be used in a function that returns a value, so a misspelt widget name
        // ends the run with a message instead of a null access.
        if (!p)
            qFatal("no widget %s", szName);
        return p;
    }
    QString Text(const char* szLabel) const { return Widget<QLabel>(szLabel)->text(); }

    // A zone id of -1 leaves that side unset, and the face passed with it is ignored. A side that
    // is set gets the whole zone as its range. Selectables are created too, because Pick needs
    // them.
    qint64 NewForcing(qint64 nZone0, qint64 nFace0, qint64 nZone1, qint64 nFace1)
    {
        const qint64 nId = Simulation()->CreateItem(CForcing::ItemKind, 0, true, -1, -1, 0);
        CForcing* p = Forcing(nId);
        if (nZone0 != -1)
            p->SetZone(0, nZone0, nFace0, s_nForcingDockOne, Simulation()->FindItem(nZone0, -1)->GetDimensions());
        if (nZone1 != -1)
            p->SetZone(1, nZone1, nFace1, s_nForcingDockOne, Simulation()->FindItem(nZone1, -1)->GetDimensions());
        return nId;
    }
    // Imitates a double click in the first view, with all selectables handed over in one call.
    // Each id must belong to a living forcing.
    void Pick(const QVector<qint64>& qIds)
    {
        QVector<ISelectable*> qPicked;
        for (qint64 nId : qIds)
            qPicked << Forcing(nId)->GetMainSelectable(CKovraZoneWorld::FirstView);
        m_pDock->SlotSelectableDoubleClicked(qPicked);
    }
    int UndoCount() const { return Simulation()->GetUndoCount(); }
    // Undo rebuilds the items; the dock looks them up again when refreshed.
    void Undo()
    {
        // A failing QVERIFY leaves only this helper, so the calling test goes on and its own
        // checks then report the state.
        QVERIFY(Simulation()->Undo());
        m_pDock->SlotRefreshAll();
    }

private slots:
    void init()
    {
        // The scripted prompt replaces real questions to the user and has to be in place before
        // the dock can ask any.
        m_pPrompt = new CScriptedPrompt;
        SetUserPrompt(m_pPrompt);
        m_pWorld = new CKovraZoneWorld;
        // The sizes differ along every axis of a zone, so a row that shows the wrong axis also
        // shows a wrong number. Flap has a single point along J for the degenerate range.
        const IVector3D nSizes[3] = {{33, 20, 10}, {12, 1, 8}, {6, 7, 9}};
        const char* const szNames[3] = {"Wing", "Flap", "Box"};
        for (int n = 0; n < 3; ++n) {
            CZone* pZone = m_pWorld->AddZone(nSizes[n]);
            pZone->SetText(0, szNames[n]);
            m_nZones[n] = pZone->GetId();
        }
        // The standard forcing joins Wing at face 3, a J face, with Box at face 4, which is Kmin.
        m_nForcing = NewForcing(m_nZones[0], 3, m_nZones[2], 4);
        m_pDock = new CFirstViewForcingDock;
        // Signatures given as text are matched only at run time, so the result is checked here. A
        // connection that failed silently would leave the dock holding deleted selectables.
        QVERIFY(connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock,
                        SLOT(SlotSelectableDeleted(ISelectable*))));
        m_pDock->SetItem(CKovraZoneWorld::FirstView, m_pWorld->m_nSimulation);
    }

    void cleanup()
    {
        // The dock goes first because it still refers to the simulation that the world takes down
        // with it.
        delete m_pDock;
        delete m_pWorld;
        // The hook is static and may hold references to a test's locals. Clearing it here also
        // covers a test that stopped early at a failed check.
        CListDialog::SetRunHook(CListDialog::RunHook());
        // The prompt is uninstalled before it is deleted, so that the global pointer never refers
        // to freed memory.
        SetUserPrompt(nullptr);
        delete m_pPrompt;
    }

    void formAndAxisLetters()
    {
        QCOMPARE(m_pDock->objectName(), QString("CForcingDataDock"));
        QCOMPARE(m_pDock->windowTitle(), QString("Force Overlap"));
        // The title bar offers no closing, which leaves the dock's own close button as the way
        // out.
        QVERIFY(!(m_pDock->features() & QDockWidget::DockWidgetClosable));
        // The entry index is the stored method number, so the order of the list may not change
        // without changing what is saved.
        QCOMPARE(Widget<QComboBox>("m_pOverlapMethodCB")->itemText(3), QString("Seek"));
        Pick({m_nForcing});
        QVERIFY(m_pDock->isVisible());
        QCOMPARE(Widget<QToolButton>("m_pName1TB")->text(), QString("Wing"));
        QCOMPARE(Widget<QToolButton>("m_pName2TB")->toolTip(), QString("Box"));
        QCOMPARE(Widget<QComboBox>("m_pFace1CB")->currentIndex(), 3);
        QCOMPARE(Text("m_pMDirection1T"), QString("K"));
        QCOMPARE(Text("m_pNDirection1T"), QString("I"));
        QCOMPARE(Widget<QSpinBox>("m_pMDirectionEnd1E")->value(), 10);
        QCOMPARE(Widget<QSpinBox>("m_pNDirectionEnd1E")->value(), 33);

        const int nUndo = UndoCount();
        // Changing the face must relabel both rows and refill their limits, and all of it may cost
        // one undo step only.
        Widget<QComboBox>("m_pFace1CB")->setCurrentIndex(4);
        QCOMPARE(Forcing(m_nForcing)->GetZoneFace(0), qint64(4));
        QCOMPARE(UndoCount(), nUndo + 1);
        QCOMPARE(Text("m_pMDirection1T"), QString("I"));
        QCOMPARE(Text("m_pNDirection1T"), QString("J"));
        QCOMPARE(Widget<QSpinBox>("m_pNDirectionEnd1E")->value(), 20);
        // The face belongs to the forcing and not to a view, so the selectable of the view that is
        // not active must follow as well.
        CKovraForcingSelectable* pSelectable =
            dynamic_cast<CKovraForcingSelectable*>(Forcing(m_nForcing)->GetMainSelectable(CKovraZoneWorld::SecondView));
        QCOMPARE(pSelectable->GetFace(0), 4);
    }

    // Stored corners beyond the zone are fitted when shown, without an undo step.
    void rangesFittedIntoTheZone()
    {
        CForcing* pForcing = Forcing(m_nForcing);
        // With face 4 the M row shows I, the axis along which the next line stores 40..50 in a
        // zone of 33 points.
        pForcing->SetZoneFace(0, 4);
        pForcing->SetZoneIJKRange(0, IVector3D(40, 2, 1), IVector3D(50, 20, 10));
        const int nUndo = UndoCount();
        Pick({m_nForcing});
        QCOMPARE(Widget<QSpinBox>("m_pMDirectionEnd1E")->value(), 33);
        QCOMPARE(Widget<QSpinBox>("m_pMDirectionStart1E")->value(), 33);
        QCOMPARE(pForcing->GetZoneIJKMax(0), IVector3D(33, 20, 10));
        QCOMPARE(pForcing->GetZoneIJKMin(0), IVector3D(33, 2, 1));
        QCOMPARE(UndoCount(), nUndo);

        // A zone of one point along J: both J boxes hold 1.
        const qint64 nFlap = NewForcing(m_nZones[1], 4, -1, 4);
        Pick({nFlap});
        QCOMPARE(Text("m_pNDirection1T"), QString("J"));
        QCOMPARE(Widget<QSpinBox>("m_pNDirectionStart1E")->value(), 1);
        QCOMPARE(Widget<QSpinBox>("m_pNDirectionEnd1E")->value(), 1);
        // The second side has no zone, so there is nothing its boxes could be limited to.
        QVERIFY(!Widget<QSpinBox>("m_pMDirectionStart2E")->isEnabled());
    }

    void startAndEndCannotCross()
    {
        Pick({m_nForcing});
        auto* pStart = Widget<QSpinBox>("m_pNDirectionStart1E");
        auto* pEnd = Widget<QSpinBox>("m_pNDirectionEnd1E");
        // On face 3 the N row is I. Setting the end to 12 and then the start to 5 must change just
        // that component, leaving J and K at full size.
        pEnd->setValue(12);
        pStart->setValue(5);
        QCOMPARE(Forcing(m_nForcing)->GetZoneIJKMin(0), IVector3D(5, 1, 1));
        QCOMPARE(Forcing(m_nForcing)->GetZoneIJKMax(0), IVector3D(12, 20, 10));
        // Twenty steps from 5 would reach 25, but the start is limited by the current end, 12. The
        // end cannot go below the start in the same way, so the range shrinks to one index at the
        // least.
        for (int n = 0; n < 20; ++n)
            pStart->stepUp();
        QCOMPARE(pStart->value(), 12);
        for (int n = 0; n < 20; ++n)
            pEnd->stepDown();
        QCOMPARE(pEnd->value(), 12);
        QCOMPARE(Forcing(m_nForcing)->GetZoneIJKMin(0).i, qint64(12));
        QCOMPARE(Forcing(m_nForcing)->GetZoneIJKMax(0).i, qint64(12));
        // A slider handle moved by the user goes the same way.
        m_pDock->SlotMMax1Changed(7.9);
        // A slider gives fractions. The value 7.9 is cut to 7, not rounded to 8, and the spin box
        // follows.
        QCOMPARE(Forcing(m_nForcing)->GetZoneIJKMax(0).k, qint64(7));
        QCOMPARE(Widget<QSpinBox>("m_pMDirectionEnd1E")->value(), 7);
    }

    // The number of an edit selects its action in the first switch and its check in the second, so
    // both must be kept in step with these rows. A step count of -1 means that the undo count is
    // not compared.
    void oneUndoStepPerEdit_data()
    {
        QTest::addColumn<int>("nEdit");
        QTest::addColumn<int>("nSteps");
        QTest::newRow("overlap method") << 0 << 1;
        QTest::newRow("logi") << 1 << 1;
        QTest::newRow("lmax typed") << 2 << 1;
        QTest::newRow("priority") << 3 << 1;
        QTest::newRow("range end") << 4 << 1;
        QTest::newRow("swap") << 5 << 1;
        // Display state is no part of the Kovra simulation's undo snapshot yet.
        QTest::newRow("display type") << 6 << -1;
        QTest::newRow("colour") << 7 << -1;
        QTest::newRow("same priority again") << 8 << 0;
        QTest::newRow("same face again") << 9 << 0;
        QTest::newRow("colour chooser cancelled") << 10 << 0;
        QTest::newRow("lmax that is no number") << 11 << 0;
    }
    void oneUndoStepPerEdit()
    {
        QFETCH(int, nEdit);
        QFETCH(int, nSteps);
        Pick({m_nForcing});
        CForcing* pForcing = Forcing(m_nForcing);
        const int nUndo = UndoCount();
        switch (nEdit) {
        case 0: Widget<QComboBox>("m_pOverlapMethodCB")->setCurrentIndex(3); break;
        case 1: Widget<QSpinBox>("m_pLogiE")->setValue(4); break;
        case 2:
        case 11:
            // The field is emptied first so that the typed keys make up its whole text.
            Widget<CLineEdit>("m_pLmaxE")->clear();
            QTest::keyClicks(Widget<CLineEdit>("m_pLmaxE"), nEdit == 2 ? "2.5" : "abc");
            // Typing alone does not end an edit, which takes Enter or a loss of focus. The handler
            // is called by name in their place.
            QMetaObject::invokeMethod(m_pDock, "on_m_pLmaxE_editingFinished");
            break;
        case 3:
        case 8:
            // Edit 8 sets the 0 that the forcing has by default, so that finishing the edit has
            // nothing to store.
            Widget<QSpinBox>("m_pPriorityE")->setValue(nEdit == 3 ? 7 : 0);
            QMetaObject::invokeMethod(m_pDock, "on_m_pPriorityE_editingFinished");
            break;
        case 4: Widget<QSpinBox>("m_pMDirectionEnd2E")->setValue(3); break;
        case 5: QMetaObject::invokeMethod(m_pDock, "on_m_pSwapB_clicked"); break;
        case 6: m_pDock->ApplyDisplayType(1, 2); break;
        case 7:
        case 10:
            // The colour is queued for edit 7 only. With an empty queue the chooser counts as
            // cancelled.
            if (nEdit == 7)
                m_pPrompt->m_qColors << QColor(Qt::red);
            m_pDock->ChooseColor(0);
            break;
        // Selecting the current index again emits no change signal in Qt, so no step may be
        // recorded.
        case 9: Widget<QComboBox>("m_pFace1CB")->setCurrentIndex(3); break;
        default: break;
        }
        pForcing = Forcing(m_nForcing);
        if (nSteps >= 0)
            QCOMPARE(UndoCount(), nUndo + nSteps);
        switch (nEdit) {
        case 0: QCOMPARE(pForcing->GetInt("OverlapMethod", 2), qint64(3)); break;
        case 1: QCOMPARE(pForcing->GetLogi(), qint64(4)); break;
        case 2: QCOMPARE(pForcing->GetDouble("Lmax", 999999), 2.5); break;
        case 3: QCOMPARE(pForcing->GetInt("Priority", 0), qint64(7)); break;
        case 4: QCOMPARE(pForcing->GetZoneIJKMax(1).i, qint64(3)); break;
        // The names and tool tips are read without a refresh by the test, so the swap itself has
        // to update the dock.
        case 5:
            QCOMPARE(pForcing->GetZoneId(0), m_nZones[2]);
            QCOMPARE(Widget<QToolButton>("m_pName1TB")->text(), QString("Box"));
            QCOMPARE(Widget<QToolButton>("m_pName1TB")->toolTip(), QString("Box"));
            QCOMPARE(Widget<QToolButton>("m_pName2TB")->text(), QString("Wing"));
            QCOMPARE(Widget<QToolButton>("m_pName2TB")->toolTip(), QString("Wing"));
            break;
        case 6:
        case 7: {
            auto* p = dynamic_cast<CKovraForcingSelectable*>(pForcing->GetMainSelectable(CKovraZoneWorld::FirstView));
            if (nEdit == 6)
                QCOMPARE(p->GetSideDrawables(1).first()->GetDisplayType(), 2);
            else
                QCOMPARE(p->GetSideDrawables(0).last()->GetShadeColor(), QColor(Qt::red));
            // Only the active view's selectable changes.
            auto* pSecond =
                dynamic_cast<CKovraForcingSelectable*>(pForcing->GetMainSelectable(CKovraZoneWorld::SecondView));
            // The edited selectable was changed and this one was not, so their saved states must
            // differ. Equal states would mean that the edit had reached both views.
            QCOMPARE(pSecond->SaveDrawableStates() == p->SaveDrawableStates(), false);
            break;
        }
        // Exactly one request shows that the chooser was really opened, and that the missing undo
        // step comes from the cancel.
        case 10: QCOMPARE(m_pPrompt->m_qMessages.size(), 1); break;
        // Text that is no number leaves the stored value at its default, and the field keeps what
        // was typed instead of being reset.
        case 11:
            QCOMPARE(pForcing->GetDouble("Lmax", 999999), 999999.0);
            QCOMPARE(Widget<CLineEdit>("m_pLmaxE")->text(), QString("abc"));
            break;
        default: break;
        }
    }

    void zoneChoiceAndUndo()
    {
        Pick({m_nForcing});
        QStringList qOffered;
        QString sTitle;
        // The hook runs in place of the modal dialog: it notes the title and the first column,
        // selects row 1 and accepts. It holds references to locals of this test.
        CListDialog::SetRunHook([&](CListDialog& qDialog) {
            sTitle = qDialog.windowTitle();
            for (int n = 0; n < qDialog.GetTable()->rowCount(); ++n)
                qOffered << qDialog.GetTable()->item(n, 0)->text();
            qDialog.m_qSelectedRowList = {1};
            return int(QDialog::Accepted);
        });
        CForcing* pForcing = Forcing(m_nForcing);
        // A partial range set directly on the forcing, so that the later undo has more than the
        // zone id to bring back.
        pForcing->SetZoneIJKRange(1, IVector3D(2, 2, 1), IVector3D(5, 6, 1));
        const int nUndo = UndoCount();
        QMetaObject::invokeMethod(m_pDock, "on_actionChoose2_triggered");
        QCOMPARE(sTitle, QString("Choose zone to remove"));
        // Checked after the first run only, because each run of the hook appends its rows to the
        // same list.
        QCOMPARE(qOffered, (QStringList{"Wing", "Flap", "Box"}));
        QCOMPARE(pForcing->GetZoneId(1), m_nZones[1]);
        // The old range does not fit the new zone and is replaced by Flap's full size, while the
        // face remains 4.
        QCOMPARE(pForcing->GetZoneIJKMax(1), IVector3D(12, 1, 8));
        QCOMPARE(pForcing->GetZoneFace(1), qint64(4));
        QCOMPARE(Widget<QToolButton>("m_pName2TB")->text(), QString("Flap"));
        QCOMPARE(UndoCount(), nUndo + 1);

        // The zone the side has already: only the names are refreshed.
        QMetaObject::invokeMethod(m_pDock, "on_actionChoose2_triggered");
        QCOMPARE(UndoCount(), nUndo + 1);

        Undo();
        // The earlier pointer is stale now, so the forcing is fetched again by its id.
        pForcing = Forcing(m_nForcing);
        QCOMPARE(pForcing->GetZoneId(1), m_nZones[2]);
        // The undo state was taken at the moment of the edit, so it contains the range set
        // directly before it and not the full range of Box.
        QCOMPARE(pForcing->GetZoneIJKMin(1), IVector3D(2, 2, 1));
        QCOMPARE(pForcing->GetZoneIJKMax(1), IVector3D(5, 6, 1));
        QCOMPARE(Widget<QToolButton>("m_pName2TB")->text(), QString("Box"));

        // Cancelled: nothing changes.
        CListDialog::SetRunHook([](CListDialog& qDialog) {
            qDialog.m_qSelectedRowList = {0};
            return int(QDialog::Rejected);
        });
        m_pDock->ChooseZone(1);
        // Row 0 was selected, but the dialog was rejected, so the selection must not count.
        QCOMPARE(Forcing(m_nForcing)->GetZoneId(1), m_nZones[2]);
    }

    void severalForcings()
    {
        CForcing* pFirst = Forcing(m_nForcing);
        const qint64 nSecond = NewForcing(m_nZones[1], 0, m_nZones[2], 1);
        CForcing* pSecond = Forcing(nSecond);
        // Lmax, logi and priority differ between the two forcings and the method is the same,
        // which covers both ways a field can be shown.
        pFirst->SetDouble("Lmax", 2.5, 999999);
        pSecond->SetDouble("Lmax", 3.0, 999999);
        pFirst->SetLogi(2);
        pSecond->SetLogi(5);
        pFirst->SetInt("Priority", 1, 0);
        pSecond->SetInt("Priority", 3, 0);
        pFirst->SetInt("OverlapMethod", 1, 2);
        pSecond->SetInt("OverlapMethod", 1, 2);
        Pick({m_nForcing, nSecond});
        auto* pLmax = Widget<CLineEdit>("m_pLmaxE");
        auto* pPriority = Widget<QSpinBox>("m_pPriorityE");
        // Differing values give "-Multiple-" in the Lmax and priority fields and "None" in the
        // logi box, while a shared value is shown as it is.
        QCOMPARE(pLmax->text(), QString("-Multiple-"));
        QCOMPARE(Widget<QSpinBox>("m_pLogiE")->text(), QString("None"));
        QCOMPARE(pPriority->text(), QString("-Multiple-"));
        QCOMPARE(Widget<QComboBox>("m_pOverlapMethodCB")->currentIndex(), 1);
        // Zone, face and range belong to a single forcing, so these widgets are blank and locked
        // as long as several are picked. The common fields stay open for editing.
        QCOMPARE(Widget<QToolButton>("m_pName1TB")->text(), QString("None"));
        QVERIFY(!Widget<QToolButton>("m_pName1TB")->isEnabled());
        QVERIFY(!Widget<QComboBox>("m_pFace2CB")->isEnabled());
        QCOMPARE(Widget<QComboBox>("m_pFace2CB")->currentIndex(), -1);
        QVERIFY(!Widget<QSpinBox>("m_pMDirectionStart1E")->isEnabled());
        QVERIFY(pLmax->isEnabled());

        // Enter in the unchanged fields writes nothing.
        const int nUndo = UndoCount();
        // The placeholder text must not be read as a value, or merely leaving the field would make
        // the two forcings equal.
        QMetaObject::invokeMethod(m_pDock, "on_m_pLmaxE_editingFinished");
        QMetaObject::invokeMethod(m_pDock, "on_m_pPriorityE_editingFinished");
        QCOMPARE(UndoCount(), nUndo);
        QCOMPARE(pSecond->GetInt("Priority", 0), qint64(3));

        pLmax->selectAll();
        QTest::keyClick(pLmax, Qt::Key_Delete);
        QMetaObject::invokeMethod(m_pDock, "on_m_pLmaxE_editingFinished");
        // An empty Lmax removes the key from both forcings instead of storing a number, so that
        // reading it gives the default again.
        QVERIFY(!Forcing(m_nForcing)->GetPackKeys(QString()).contains("Lmax"));
        QVERIFY(!Forcing(nSecond)->GetPackKeys(QString()).contains("Lmax"));
        Widget<QSpinBox>("m_pLogiE")->setValue(1);
        QCOMPARE(Forcing(m_nForcing)->GetLogi(), qint64(1));
        QCOMPARE(Forcing(nSecond)->GetLogi(), qint64(1));
        // One step up from "-Multiple-" arrives at 0, which is then written to both forcings. The
        // minimum must be 0 again afterwards, so that the placeholder cannot be reached by
        // stepping down.
        pPriority->stepUp();
        QMetaObject::invokeMethod(m_pDock, "on_m_pPriorityE_editingFinished");
        QCOMPARE(Forcing(m_nForcing)->GetInt("Priority", 0), qint64(0));
        QCOMPARE(Forcing(nSecond)->GetInt("Priority", 0), qint64(0));
        QCOMPARE(pPriority->minimum(), 0);
        // Three edits were made on two forcings, and each counts as one step however many forcings
        // it changes.
        QCOMPARE(UndoCount(), nUndo + 3);

        // Deleting one shows the other in full; deleting it empties the dock.
        Simulation()->RemoveItem(m_nForcing, -1);
        // The test calls no refresh here: the dock has to drop the deleted forcing by itself and
        // switch from the shared view to the single one, with the side widgets enabled again.
        QCOMPARE(m_pDock->GetItemIds(), QVector<qint64>{nSecond});
        QCOMPARE(Widget<QToolButton>("m_pName1TB")->text(), QString("Flap"));
        QCOMPARE(Widget<QComboBox>("m_pFace2CB")->currentIndex(), 1);
        QVERIFY(Widget<QComboBox>("m_pFace2CB")->isEnabled());
        Simulation()->RemoveItem(nSecond, -1);
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        QVERIFY(m_pDock->GetItemIds().isEmpty());
        // With no forcing left, both calls must return without touching anything. There is no
        // value to compare afterwards.
        m_pDock->ChooseZone(0);
        m_pDock->SetSideFace(0, 2);
    }

    void deletedZoneRefreshesNames()
    {
        Pick({m_nForcing});
        QCOMPARE(m_pDock->GetRemoveZoneId(), m_nZones[2]);
        // Only the zone goes and the forcing stays picked, so the dock must clear and lock that
        // one side while the other keeps its name.
        Simulation()->RemoveItem(m_nZones[2], -1);
        QCOMPARE(Widget<QToolButton>("m_pName2TB")->text(), QString("None"));
        QVERIFY(!Widget<QComboBox>("m_pFace2CB")->isEnabled());
        QVERIFY(!Widget<QSpinBox>("m_pNDirectionEnd2E")->isEnabled());
        QCOMPARE(Widget<QToolButton>("m_pName1TB")->text(), QString("Wing"));
    }

    void simulationsAndAnalysis()
    {
        CKovraZoneWorld qOther(false);
        CZone* pZone = qOther.AddZone(IVector3D(3, 3, 3));
        const qint64 nOther = qOther.m_pSimulation->CreateItem(CForcing::ItemKind, 0, true, -1, -1, 0);
        dynamic_cast<CForcing*>(qOther.m_pSimulation->FindItem(nOther, -1))->SetZoneId(0, pZone->GetId());
        Pick({m_nForcing});
        // The picked selectable decides the simulation: the dock moves to the one that owns it
        // without a call to SetItem.
        m_pDock->SlotSelectableDoubleClicked(
            qOther.m_pSimulation->FindItem(nOther, -1)->GetMainSelectable(CKovraZoneWorld::FirstView));
        QCOMPARE(m_pDock->GetSimulationId(), qOther.m_nSimulation);
        QCOMPARE(Widget<QToolButton>("m_pName1TB")->text(), pZone->GetDisplayText());
        // Going back brings up the forcing picked there earlier, so the choice is remembered per
        // simulation. It also takes the dock off the second world before that is destroyed at the
        // end of the test.
        m_pDock->SetItem(CKovraZoneWorld::FirstView, m_pWorld->m_nSimulation);
        QCOMPARE(m_pDock->GetItemIds(), QVector<qint64>{m_nForcing});
        QCOMPARE(Widget<QToolButton>("m_pName1TB")->text(), QString("Wing"));
        QVERIFY(Widget<QSpinBox>("m_pPriorityE")->isEnabled());

        // Mode 2 makes the fields read-only, on both sides and for the shared values, but the dock
        // can still be closed.
        Simulation()->SetMode(2);
        m_pDock->SlotRefreshAll();
        for (const char* szName : {"m_pPriorityE", "m_pLogiE", "m_pMDirectionStart1E", "m_pNDirectionEnd2E"})
            QVERIFY2(!Widget<QWidget>(szName)->isEnabled(), szName);
        QVERIFY(!Widget<QComboBox>("m_pFace1CB")->isEnabled());
        QVERIFY(!Widget<QToolButton>("m_pName2TB")->isEnabled());
        QVERIFY(Widget<QWidget>("m_pCloseB")->isEnabled());
        // Restored so that the simulation is editable again before cleanup takes it down.
        Simulation()->SetMode(0);
    }

    // Focus passing through Lmax leaves 1234567 as stored, with no undo step.
    void focusThroughLmax()
    {
        Forcing(m_nForcing)->SetDouble("Lmax", 1234567.0, 999999);
        Pick({m_nForcing});
        auto* pLmax = Widget<CLineEdit>("m_pLmaxE");
        // The field shows six digits only. Reading this text back would store 1234570, which is
        // why an unchanged field must not be written.
        QCOMPARE(pLmax->text(), QString("1.23457e+06"));
        const int nUndo = UndoCount();
        // A widget receives the keyboard focus only in the active window.
        QApplication::setActiveWindow(m_pDock);
        pLmax->setFocus();
        Widget<QSpinBox>("m_pLogiE")->setFocus();
        // Called directly as well, so the check does not depend on the platform delivering the
        // change of focus.
        QMetaObject::invokeMethod(m_pDock, "on_m_pLmaxE_editingFinished");
        QCOMPARE(Forcing(m_nForcing)->GetDouble("Lmax", 999999), 1234567.0);
        QCOMPARE(UndoCount(), nUndo);
    }

    void damagedKeysShowNoEntry()
    {
        CForcing* pForcing = Forcing(m_nForcing);
        // Both numbers are outside their lists. They are stored under the raw keys, as a damaged
        // file would supply them.
        pForcing->SetInt("OverlapMethod", 7, 2);
        pForcing->SetInt("Zone.0.Face", 9, 4);
        Pick({m_nForcing});
        // An index of -1 leaves the box without a selection, so no valid entry is shown in place
        // of the damaged value.
        QCOMPARE(Widget<QComboBox>("m_pOverlapMethodCB")->currentIndex(), -1);
        QCOMPARE(Widget<QComboBox>("m_pFace1CB")->currentIndex(), -1);
        QCOMPARE(pForcing->GetZoneIJKMax(0), IVector3D(33, 20, 10));
        // Which axis a row stands for follows from the face. With face 9 there is none, so the
        // value 2 must be dropped and not land on some axis.
        m_pDock->SetRangeValue(0, CForcingDataDock::MRow, CForcingDataDock::EndBound, 2);
        QCOMPARE(pForcing->GetZoneIJKMax(0), IVector3D(33, 20, 10));
    }

    void closing()
    {
        Pick({m_nForcing});
        QMetaObject::invokeMethod(m_pDock, "on_m_pCloseB_clicked");
        QVERIFY(m_pDock->isHidden());
        // Closing forgets the forcing, so no zone to keep can be named any more.
        QCOMPARE(m_pDock->GetKeepZoneId(), qint64(-1));
        // Unlike a switch between simulations, returning after a close must not bring the earlier
        // choice back.
        m_pDock->SetItem(CKovraZoneWorld::FirstView, m_pWorld->m_nSimulation);
        QVERIFY(m_pDock->GetItemIds().isEmpty());
    }
};

// The dock is a widget, so the test needs a full QApplication, which this macro creates when Qt
// Widgets is in use.
QTEST_MAIN(TestForcingDataDock)
#include "tst_forcingdatadock.moc"
