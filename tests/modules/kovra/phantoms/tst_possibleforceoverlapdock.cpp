// The possible-force-overlap dock over suggestions that the test puts into a
// Kovra simulation (the search itself finds nothing): the filter, showing
// the chosen suggestions selected in every view, accepting them, the
// distance tolerance and the search question, the zone subset, and the
// pruning of suggestions whose zones have gone.
#include "docks/checklist.h"
#include "docks/lineedit.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/possibleforceoverlapdock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/kovratestsimulation.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const qint64 s_nOverlapViews[2] = {1, 2};

// Records the searches it is asked for.
class CSearchRecordingSimulation : public CKovraTestSimulation
{
public:
    // A call adds one entry to all three vectors and searches nothing. Empty vectors therefore
    // mean that no search was started, while an entry with an empty zone list means a search
    // without a zone restriction.
    void SearchPossibleForceOverlaps(const QVector<qint64>& qZoneIds, double dAngle, double dDistance) override
    {
        m_qZones << qZoneIds;
        m_qAngles << dAngle;
        m_qDistances << dDistance;
    }
    QVector<QVector<qint64>> m_qZones;
    QVector<double> m_qAngles;
    QVector<double> m_qDistances;
};

// The dock with the test's simulation and first view active.
class CActiveOverlapDock : public CPossibleForceOverlapDock
{
public:
    qint64 m_nActiveSimulation = -1;

protected:
    // These overrides answer the dock's questions about the active simulation and view, so the
    // test needs no main window. The simulation is -1 until init sets it.
    qint64 GetActiveSimulationId() const override { return m_nActiveSimulation; }
    qint64 GetActiveViewId() const override { return s_nOverlapViews[0]; }
};

} // namespace

// Every test function starts from the same state: init builds four zones, four suggestions in rows
// 0 to 3 and a dock that shows them, and cleanup takes it all down again. The helpers find the
// widgets by object name, so renaming one in the dock breaks them.
class TestPossibleForceOverlapDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt* m_pPrompt = nullptr;
    CSearchRecordingSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    // Zone ids in creation order: 0 is WING, 1 Flap, 2 Tail, 3 Box.
    QVector<qint64> m_qZones;
    CActiveOverlapDock* m_pDock = nullptr;

    QTreeWidget* List() const { return m_pDock->findChild<QTreeWidget*>("m_pForcingList"); }
    QPushButton* Button(const char* szName) const { return m_pDock->findChild<QPushButton*>(szName); }
    CLineEdit* Distance() const { return m_pDock->findChild<CLineEdit*>("m_pDistanceToleranceE"); }
    // This is the simulation's current list, not a snapshot. Positions shift when suggestions are
    // accepted or pruned, so a test that needs an item afterwards keeps its pointer.
    const QVector<CItem*>& Suggestions() const { return m_pSimulation->GetForceOverlapSuggestions(); }

    // A suggestion between two zones with patches of the given point counts
    // (n x n x 1), drawn in both views.
    CForcing* AddSuggestion(int nZone0, qint64 n0, int nZone1, qint64 n1)
    {
        auto* pForcing = new CForcing;
        m_pSimulation->AddSuggestion(pForcing, 1000 + Suggestions().size());
        // The counts set which side is larger: n = 5 covers 5 x 5 = 25 points and n = 3 covers 9.
        // They must fit into the 20 x 20 x 20 zones made by init.
        pForcing->SetZone(0, m_qZones[nZone0], 4, IVector3D(1, 1, 1), IVector3D(n0, n0, 1));
        pForcing->SetZone(1, m_qZones[nZone1], 5, IVector3D(1, 1, 1), IVector3D(n1, n1, 1));
        // Storing a method here gives createAcceptsTheChosen a key whose removal it can check.
        pForcing->SetInt("OverlapMethod", 3, 2);
        pForcing->SetSuggest(true);
        // The selectables must exist before they can be hidden. Hiding them makes sure that
        // whatever is visible later was shown by the dock.
        pForcing->CreateMainSelectable(-1);
        for (ISelectable* p : SelectablesOf(pForcing->GetId()))
            p->SetVisible(false, false);
        return pForcing;
    }
    QList<ISelectable*> SelectablesOf(qint64 nItemId) const
    {
        // With -1 as the view the lookup spans both views, so a suggestion yields two selectables.
        return CSelectableManager::Instance()->GetSelectablesOfItem(-1, m_nSimulation, nItemId, -1);
    }
    void SelectRows(const QVector<int>& qRows)
    {
        // Clearing first makes the selection exactly the given rows. The row numbers count rows
        // hidden by the filter too.
        List()->clearSelection();
        for (int nRow : qRows)
            List()->topLevelItem(nRow)->setSelected(true);
    }
    QStringList VisibleRows() const
    {
        QStringList qRows;
        for (int n = 0; n < List()->topLevelItemCount(); ++n)
            if (!List()->topLevelItem(n)->isHidden())
                qRows << List()->topLevelItem(n)->text(0) + "/" + List()->topLevelItem(n)->text(1);
        return qRows;
    }
    void Search(const QString& sDistance)
    {
        Distance()->setText(sDistance);
        // The slot runs directly within this call, so the recorded search or message can be
        // checked as soon as Search returns.
        QMetaObject::invokeMethod(m_pDock, "on_m_pSearchB_clicked");
    }

private slots:
    void init()
    {
        // The prompt is installed before the dock exists, so that its questions are answered by
        // the script and no modal dialog blocks the test.
        m_pPrompt = new CScriptedPrompt;
        SetUserPrompt(m_pPrompt);
        m_pSimulation = new CSearchRecordingSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nOverlapViews[0]);
        // The second view is attached before the suggestions are made, because their selectables
        // are expected in both views.
        CSimulationManager::Instance()->AddSimulationToViewer(m_nSimulation, s_nOverlapViews[1], s_nOverlapViews[0]);
        // The same test object serves all test functions, so the ids of the previous run must go.
        m_qZones.clear();
        for (const char* szName : {"WING", "Flap", "Tail", "Box"}) {
            const qint64 nId = m_pSimulation->CreateItem(0, 0, true, -1, -1, 0);
            CItem* pZone = m_pSimulation->FindItem(nId, -1);
            pZone->SetText(0, szName);
            pZone->SetDimensions(IVector3D(20, 20, 20));
            m_qZones << nId;
        }
        // Points per side are 25 and 9, 4 and 4, 4 and 16, 36 and 4. Rows 0 and 3 thus need their
        // sides exchanged on acceptance, row 1 covers the tie, and row 2 is already in order.
        AddSuggestion(0, 5, 1, 3);  // WING/Flap, side 0 larger
        AddSuggestion(1, 2, 2, 2);  // Flap/Tail
        AddSuggestion(2, 2, 3, 4);  // Tail/Box
        AddSuggestion(3, 6, 0, 2);  // Box/WING, side 0 larger
        m_pDock = new CActiveOverlapDock;
        m_pDock->m_nActiveSimulation = m_nSimulation;
        m_pDock->SetItem(s_nOverlapViews[0], m_nSimulation);
        m_pDock->show();
    }

    void cleanup()
    {
        // The dock goes before the simulation it shows. The prompt is uninstalled before it is
        // deleted, so no pointer to a dead prompt stays behind.
        delete m_pDock;
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetUserPrompt(nullptr);
        delete m_pPrompt;
    }

    void listAndFilter()
    {
        QCOMPARE(m_pDock->windowTitle(), QString("Possible Force Overlap"));
        QCOMPARE(VisibleRows(), (QStringList{"WING/Flap", "Flap/Tail", "Tail/Box", "Box/WING"}));
        auto* pFilter = m_pDock->findChild<QLineEdit*>("m_pFilterE");
        // The filter ignores case and looks at both columns: "wing" finds WING as the first zone
        // of row 0 and as the second zone of row 3.
        pFilter->setText("wing");
        QCOMPARE(VisibleRows(), (QStringList{"WING/Flap", "Box/WING"}));
        pFilter->setText("TAIL");
        QCOMPARE(VisibleRows(), (QStringList{"Flap/Tail", "Tail/Box"}));
        pFilter->clear();
        QCOMPARE(VisibleRows().size(), 4);
        QVERIFY(!Button("m_pCreateB")->isEnabled());
    }

    void selectionShowsExactlyTheChosen()
    {
        SelectRows({1, 3});
        QVERIFY(Button("m_pCreateB")->isEnabled());
        for (int n = 0; n < 4; ++n) {
            const QList<ISelectable*> qSelectables = SelectablesOf(Suggestions()[n]->GetId());
            // The count is checked first, since the loop below would pass without testing anything
            // on an empty list.
            QCOMPARE(qSelectables.size(), 2);
            for (ISelectable* p : qSelectables) {
                QCOMPARE(p->IsVisible(false), n == 1 || n == 3);
                QCOMPARE(p->IsSelected(), n == 1 || n == 3);
            }
        }
        List()->clearSelection();
        QVERIFY(!Button("m_pCreateB")->isEnabled());
        for (CItem* pSuggestion : Suggestions())
            for (ISelectable* p : SelectablesOf(pSuggestion->GetId()))
                QVERIFY(!p->IsVisible(false) && !p->IsSelected());

        // Closing with a row still selected must hide its suggestion as well, and the dock must
        // forget its simulation.
        SelectRows({0});
        m_pDock->CloseDock();
        QVERIFY(m_pDock->isHidden());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        for (ISelectable* p : SelectablesOf(Suggestions()[0]->GetId()))
            QVERIFY(!p->IsVisible(false));
    }

    // Rows 2 and 4 become forcings, smaller side first, method Project.
    void createAcceptsTheChosen()
    {
        // Both pointers are taken before accepting. Afterwards the list holds two entries, and
        // index 1 is Tail/Box.
        CItem* pSecond = Suggestions()[1];
        CItem* pFourth = Suggestions()[3];
        const qint64 nOldFourth = pFourth->GetId();
        SelectRows({1, 3});
        QMetaObject::invokeMethod(m_pDock, "on_m_pCreateB_clicked");
        QCOMPARE(Suggestions().size(), 2);
        QCOMPARE(VisibleRows(), (QStringList{"WING/Flap", "Tail/Box"}));
        const QVector<CItem*> qForcings = m_pSimulation->GetItems(CForcing::ItemKind);
        // Comparing pointers shows that the suggestions themselves became forcings and were not
        // replaced by copies.
        QCOMPARE(qForcings, (QVector<CItem*>{pSecond, pFourth}));
        auto* pAccepted = dynamic_cast<CForcing*>(pFourth);
        QVERIFY(!pAccepted->IsSuggest());
        // Box had 6 x 6 = 36 points on side 0 and WING 2 x 2 = 4 on side 1, so WING is now side 0
        // and Box side 1.
        QCOMPARE(pAccepted->GetZoneId(0), m_qZones[0]);
        QCOMPARE(pAccepted->GetZoneId(1), m_qZones[3]);
        QVERIFY(!pAccepted->GetPackKeys(QString()).contains("OverlapMethod"));
        // Acceptance gives the item a new id, and whatever is filed under the old one has to
        // follow: the selectables in both views and the zone's list of dependent items.
        QVERIFY(pAccepted->GetId() != nOldFourth);
        QVERIFY(SelectablesOf(nOldFourth).isEmpty());
        const QList<ISelectable*> qMoved = SelectablesOf(pAccepted->GetId());
        QCOMPARE(qMoved.size(), 2);
        for (ISelectable* p : qMoved)
            QVERIFY(!p->IsSelected());
        QVERIFY(m_pSimulation->FindItem(m_qZones[3], -1)->GetDependedItemIds().contains(pAccepted->GetId()));
        QVERIFY(!m_pSimulation->FindItem(m_qZones[3], -1)->GetDependedItemIds().contains(nOldFourth));
        // Equal sides stay as they were.
        QCOMPARE(dynamic_cast<CForcing*>(pSecond)->GetZoneId(0), m_qZones[1]);
    }

    // A negative dPassed marks input that must be refused. Zero is a valid tolerance, which is why
    // the test branches on dPassed < 0.
    void distanceTolerance_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<double>("dPassed");
        QTest::newRow("empty gives the placeholder") << "" << 1e-3;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("a number") << " 2.5e-2 " << 0.025;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("text") << "abc" << -1.0;
        QTest::newRow("nan") << "nan" << -1.0;
        QTest::newRow("inf") << "inf" << -1.0;
        QTest::newRow("beyond double range") << "1e999" << -1.0;
    }
    void distanceTolerance()
    {
        QFETCH(QString, sText);
        QFETCH(double, dPassed);
        // The answer is yes in every row, so a missing search comes from the refused text and not
        // from the question.
        m_pPrompt->m_bAnswerYes = true;
        Search(sText);
        if (dPassed < 0) {
            // The whole message list is compared: a refused text gives this one message, and the
            // search question is not asked.
            QCOMPARE(m_pPrompt->m_qMessages,
                     QStringList{"C:Invalid Data:The entered distance tolerance is not valid"});
            QVERIFY(m_pSimulation->m_qDistances.isEmpty());
        } else {
            QCOMPARE(m_pSimulation->m_qDistances, QVector<double>{dPassed});
            QCOMPARE(m_pSimulation->m_qAngles, QVector<double>{30.0});
            // One search with an empty zone list is expected, because the subset box is off.
            QCOMPARE(m_pSimulation->m_qZones, QVector<QVector<qint64>>{QVector<qint64>()});
        }
    }

    void noToTheSearchQuestion()
    {
        // init makes a new prompt for every function and nothing here sets its answer to yes, so
        // the question is declined.
        SelectRows({2});
        Search("0.5");
        QCOMPARE(m_pPrompt->m_qMessages.size(), 1);
        QVERIFY(m_pPrompt->m_qMessages.first().startsWith("Q:Search Duration:This action might"));
        QVERIFY(m_pSimulation->m_qDistances.isEmpty());
        // Declining must leave the dock as it was, with the selection kept and no wait cursor left
        // on the application.
        QVERIFY(List()->topLevelItem(2)->isSelected());
        QVERIFY(!QApplication::overrideCursor());
    }

    void zoneSubset()
    {
        m_pPrompt->m_bAnswerYes = true;
        auto* pBox = m_pDock->findChild<QCheckBox*>("m_pZonesSubSetCB");
        QCOMPARE(m_pDock->GetZoneSubset(), m_qZones);
        // Cancelled: the box stays checked and the subset holds every zone.
        pBox->setChecked(true);
        // setChecked does not emit clicked, so the slot is called by hand with the matching state.
        // No dialog runner is queued yet, which makes the dialog end as cancelled.
        QMetaObject::invokeMethod(m_pDock, "on_m_pZonesSubSetCB_clicked", Q_ARG(bool, true));
        QVERIFY(m_pDock->IsZoneSubsetOn());
        QCOMPARE(m_pDock->GetZoneSubset(), m_qZones);
        Search(QString());
        // With the box on, all four ids are passed explicitly; with it off, the list is empty.
        QCOMPARE(m_pSimulation->m_qZones.last(), m_qZones);

        // Accepted with two zones ticked.
        int nGroups = -1;
        // The runner plays the user while the slot below is running, so its captured references
        // are still alive. The unchecked cast relies on the dock opening a CCheckList.
        m_pPrompt->m_qDialogRunners << [&](QDialog& qDialog) {
            auto& qList = static_cast<CCheckList&>(qDialog);
            nGroups = qDialog.windowTitle() == "Possible Force Overlap" ? 1 : 0;
            // The check list works with selectable ids of one view, not item ids. The dock must
            // translate them back, as the zone ids expected below show.
            qList.m_qCheckedIdList = m_pSimulation->GetSelectableIdsOfItems({m_qZones[1], m_qZones[3]},
                                                                            s_nOverlapViews[0]);
            return int(QDialog::Accepted);
        };
        QMetaObject::invokeMethod(m_pDock, "on_m_pZonesSubSetCB_clicked", Q_ARG(bool, true));
        // -1 would mean that the runner was never called, and 0 that the dialog had another title.
        QCOMPARE(nGroups, 1);
        QCOMPARE(m_pDock->GetZoneSubset(), (QVector<qint64>{m_qZones[1], m_qZones[3]}));
        Search(QString());
        QCOMPARE(m_pSimulation->m_qZones.last(), (QVector<qint64>{m_qZones[1], m_qZones[3]}));

        // Unchecked: all zones; the subset waits for the next time.
        pBox->setChecked(false);
        QMetaObject::invokeMethod(m_pDock, "on_m_pZonesSubSetCB_clicked", Q_ARG(bool, false));
        Search(QString());
        QCOMPARE(m_pSimulation->m_qZones.last(), QVector<qint64>());
        QCOMPARE(m_pDock->GetZoneSubset().size(), 2);
    }

    // A suggestion whose zone has gone keeps no row; until the same view
    // and simulation are set again, rows and suggestions do not pair.
    void deletedZonesAndPruning()
    {
        m_pSimulation->RemoveItem(m_qZones[2], -1);
        m_pDock->SlotRefreshData();
        // Tail belonged to suggestions 1 and 2. Row 1 is now Box/WING, which is still suggestion
        // 3, so accepting by row number would take Flap/Tail instead.
        QCOMPARE(VisibleRows(), (QStringList{"WING/Flap", "Box/WING"}));
        SelectRows({1});
        QVERIFY(!Button("m_pCreateB")->isEnabled());
        // Called directly, the slot runs although the button is disabled, so it has to refuse by
        // itself; all four suggestions remain.
        QMetaObject::invokeMethod(m_pDock, "on_m_pCreateB_clicked");
        QCOMPARE(Suggestions().size(), 4);
        // Setting the same pair again drops the two suggestions without a Tail zone, after which
        // rows and suggestions match and creating is possible.
        m_pDock->SetItem(s_nOverlapViews[0], m_nSimulation);
        QCOMPARE(Suggestions().size(), 2);
        QCOMPARE(VisibleRows(), (QStringList{"WING/Flap", "Box/WING"}));
        SelectRows({1});
        QVERIFY(Button("m_pCreateB")->isEnabled());

        // Another module's simulation closes the dock and forgets the pair.
        const qint64 nOther = CSimulationManager::Instance()->AddSimulation(new CTestSimulation(1), s_nOverlapViews[0]);
        m_pDock->SetItem(s_nOverlapViews[0], nOther);
        QVERIFY(m_pDock->isHidden());
        QCOMPARE(m_pDock->GetSimulationId(), qint64(-1));
        // The other simulation is discarded here because cleanup handles just the one made by
        // init.
        CSimulationManager::Instance()->DiscardSimulation(nOther);
    }
};

QTEST_MAIN(TestPossibleForceOverlapDock)
#include "tst_possibleforceoverlapdock.moc"
