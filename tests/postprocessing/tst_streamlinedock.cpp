// The streamline dock over structured zones read from PLOT3D files: binding
// and closing, the seed table (typed points and cells, paste, copy, new
// ids, stale cells), the count questions, the seeding pages from the zones'
// extents and grid planes, picking lines in the view, and a bound set
// deleted while the dock edits it.
#include "postprocessing/streamlinedatadock.h"

#include "docks/multiplehandleslider.h"
#include "postprocessing/streamlineseeding.h"
#include "render/drawable/multiline.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "support/scriptedprompt.h"
#include "support/streamlineworld.h"
#include "support/testselectable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The dock with a fixed view: world x and y map to pixels x and 100 - y.
class CTestStreamlineDock : public CStreamlineDataDock
{
public:
    // Pointer position in pixels, handed out as the projection's mouse. pickingLines sets it
    // before ReceiveMouseClick, because there it decides the pick and the world point passed with
    // the click is left at its default.
    QPoint m_qMouse;

protected:
    // A window of 100 by 100 world units over 100 by 100 pixels makes one unit one pixel, so pixel
    // distances in the tests can be read straight from the coordinates. World (50, 10) falls on
    // pixel (50, 90).
    bool GetViewProjection(SViewProjection& s) const override
    {
        s = SViewProjection();
        s.m_dLeft = 0, s.m_dRight = 100, s.m_dBottom = 0, s.m_dTop = 100;
        s.m_nWidth = s.m_nHeight = 100;
        s.m_qMouse = m_qMouse;
        return true;
    }
};

namespace {

// Builds a line from positions alone. The integer pair of every point stays (0, 0), since the
// tests here do not depend on it.
SLine Polyline(const QVector<DVector3D>& q)
{
    SLine l;
    for (const DVector3D& d : q)
        l.append(SLinePoint(d, QPair<qint64, qint64>(0, 0)));
    return l;
}

} // namespace

// Qt Test runs the private slots one after another, with initTestCase first. A test builds its own
// SFixture, so what the tests share is the application object and the clipboard.
class TestStreamlineDock : public QObject
{
    Q_OBJECT

    // One world per test: a zone of 5 x 5 x 5 nodes over [0, 4]^3 with its
    // zone selectable, a streamline set, and the dock bound to it.
    struct SFixture
    {
        // Declared first and so destroyed last: the zones' data outlives the dock and the
        // selectables, which the destructor body removes before any member goes.
        CStreamlineWorld m_qWorld{1};
        QVector<qint64> m_qZones;
        QList<CTestSelectable*> m_qZoneSelectables;
        // Owned by the fixture, although it is a raw pointer. A test that deletes the set itself
        // must put nullptr here, as boundSetDeleted does, or the destructor deletes it twice.
        CStreamlineSelectable* m_pStreamline = nullptr;
        std::unique_ptr<CTestStreamlineDock> m_pDock;
        // The constructor body runs after all members exist, so the prompt is in place before the
        // dock is created. The destructor body removes the dock before the prompt goes. Recorded
        // messages read as a kind mark, a title and a text joined by colons, for example "W:Seed
        // not added:...".
        CScriptedPrompt m_qPrompt;

        // Takes node counts, the first corner and the spacing. Nodes are one more than cells: 3
        // nodes from -1 at spacing 1 reach 1 and enclose 2 cells. A test that adds a zone after
        // the fixture is built repeats the double click, so that the dock is bound with the zone
        // present.
        qint64 AddZone(const IVector3D& n, const DVector3D& d0 = DVector3D(), double h = 1.0)
        {
            const qint64 nZone = m_qWorld.AddBoxZone(n, d0, h);
            auto* p = new CTestSelectable(16, m_qWorld.m_nSimulationId, CStreamlineWorld::ViewId, nZone);
            p->SetMainSelectable(true);
            p->SetCanCalculatePlaneIntersection(true);
            // The size is read before the new id is appended, so the first zone is "Block 1".
            p->SetColumnText(0, QString("Block %1").arg(m_qZones.size() + 1));
            p->SetColumnText(1, QString("%1 x %2 x %3").arg(n.i).arg(n.j).arg(n.k));
            m_qZones << nZone;
            m_qZoneSelectables << p;
            return nZone;
        }
        // With bZone false the dock is first bound in a world without zones, and the test can then
        // add one of its own shape.
        explicit SFixture(bool bZone = true)
        {
            if (bZone)
                AddZone(IVector3D(5, 5, 5));
            m_pStreamline = new CStreamlineSelectable(32, m_qWorld.m_nSimulationId, CStreamlineWorld::ViewId, -1, true);
            m_pDock = std::make_unique<CTestStreamlineDock>();
            // As the main window wires its item docks.
            CSelectableManager* pManager = CSelectableManager::Instance();
            // Connections by SIGNAL and SLOT strings are checked only at run time. A changed
            // signature still compiles, and Qt merely prints a warning and leaves the dock
            // unconnected.
            QObject::connect(pManager, SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock.get(),
                             SLOT(SlotSelectableDeleted(ISelectable*)));
            QObject::connect(pManager, SIGNAL(SignalUpdateSelectable(ISelectable*)), m_pDock.get(),
                             SLOT(SlotSelectableChanged(ISelectable*)));
            // Binds the dock through the slot that the tests also use to switch it to another set.
            m_pDock->SlotSelectableDoubleClicked(m_pStreamline);
        }
        ~SFixture()
        {
            // The dock goes first, which also ends its connections, so deleting the set and the
            // zone selectables below can no longer call into it.
            m_pDock.reset();
            delete m_pStreamline;
            qDeleteAll(m_qZoneSelectables);
        }
        template <typename T>
        T* Child(const char* sName) const
        {
            // Looks the widget up by object name. An unknown name gives a null pointer, which the
            // helpers below use unchecked, so renaming a widget means renaming it here too.
            return m_pDock->findChild<T*>(sName);
        }
        QTableWidget* Table() const { return Child<QTableWidget>("m_pSeedTable"); }
        QString Cell(int r, int c) const
        {
            QTableWidgetItem* p = Table()->item(r, c);
            // A missing item reads as empty text, so a wrong row count fails a comparison instead
            // of crashing the test.
            return p ? p->text() : QString();
        }
        // setText emits neither returnPressed nor editingFinished. Tests of handlers that wait for
        // those signals emit them by hand.
        void Type(const char* sName, const QString& sText) { Child<QLineEdit>(sName)->setText(sText); }
        void Click(const char* sName) { Child<QPushButton>(sName)->click(); }
        // The index selects the page: 0 is the seed table, and the tests below use 1 for the
        // segment, 3 for the rectangle, 4 for the computational plane and 5 for the coordinate
        // surface.
        void Method(int n) { Child<QComboBox>("m_pSeedMethodCB")->setCurrentIndex(n); }
        // Joins the seeds in their stored order, so one string comparison checks the count, the
        // positions and the order of a layout.
        QString Seeds() const
        {
            QStringList q;
            for (const DVector3D& d : m_pStreamline->GetSeedPoints())
                q << StreamlineSeeding::PointText(d);
            return q.join(" ");
        }
    };

private slots:
    void initTestCase() { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void constructionAndBinding()
    {
        CTestStreamlineDock qDock;
        QCOMPARE(qDock.windowTitle(), QString("Streamlines: Not Selected"));
        QCOMPARE(qDock.findChild<QTableWidget*>("m_pSeedTable")->rowCount(), 0);
        QCOMPARE(qDock.findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 0);
        QVERIFY(qDock.findChild<QCheckBox*>("m_pChoosePointsB")->isChecked());
        QVERIFY(!qDock.IsPickReceiver());
        // Closing an unbound dock gives up nothing.
        QSignalSpy qSpy(&qDock, &CDockWidget::SignalMouseClickReceiver);
        qDock.CloseDock();
        QCOMPARE(qSpy.count(), 0);

        SFixture f;
        QCOMPARE(f.m_pDock->windowTitle(), QString("Modify Streamline"));
        QVERIFY(f.m_pDock->IsPickReceiver());
        // Another kind of selectable is ignored.
        CTestSelectable qOther(16, f.m_qWorld.m_nSimulationId, CStreamlineWorld::ViewId);
        f.m_pDock->SlotSelectableDoubleClicked(&qOther);
        QCOMPARE(f.m_pDock->GetSelectableId(), f.m_pStreamline->GetId());
        // Created after the binding, so it counts only what closing emits. Two calls of CloseDock
        // must give one signal, because the second finds nothing left to give up.
        QSignalSpy qReceiver(f.m_pDock.get(), &CDockWidget::SignalMouseClickReceiver);
        f.m_pDock->CloseDock();
        f.m_pDock->CloseDock();
        QCOMPARE(qReceiver.count(), 1);
        QVERIFY(!f.m_pDock->GetBoundStreamline());
    }

    // Typed points and cells; the table shows the zone cell of each seed.
    void typedSeeds()
    {
        SFixture f;
        f.Type("m_pAddPointE", "1.5 2.5");
        f.Click("m_pAddSeedB");
        // The missing third number is taken as 0.
        QCOMPARE(f.Seeds(), QString("(1.5, 2.5, 0)"));
        // Cells count from 1 with unit spacing: x 1.5 lies in the second cell, y 2.5 in the third,
        // and z 0 on the lower face of the first.
        QCOMPARE(f.Cell(0, 1), QString("(2, 3, 1)"));
        QVERIFY(f.Child<QLineEdit>("m_pAddPointE")->text().isEmpty());

        // Outside every zone: the warning, nothing added, the text kept.
        f.Type("m_pAddPointE", "9 9 9");
        f.Click("m_pAddSeedB");
        QCOMPARE(f.m_pStreamline->GetSeedIds().size(), 1);
        QCOMPARE(f.m_qPrompt.m_qMessages.last(),
                 QString("W:Seed not added:(9, 9, 9) is outside every zone — no cell contains this point, so it "
                         "can't be integrated. Seed not added."));
        QCOMPARE(f.Child<QLineEdit>("m_pAddPointE")->text(), QString("9 9 9"));
        // Unparsable text adds nothing and says nothing.
        f.m_qPrompt.m_qMessages.clear();
        // The doubled spaces are what makes this unreadable; "3 3 3" with single spaces is
        // accepted further down.
        f.Type("m_pAddPointE", "1  2  3");
        f.Click("m_pAddSeedB");
        QCOMPARE(f.m_pStreamline->GetSeedIds().size(), 1);
        QVERIFY(f.m_qPrompt.m_qMessages.isEmpty());

        // A cell outside the zone offers the nearest; Cancel adds nothing,
        // Yes adds the seed at the nearest cell's centre.
        f.Type("m_pAddPointIJK_E", "0 2 2");
        f.m_qPrompt.m_bAnswerYes = false;
        f.Click("m_pAddSeedB");
        QCOMPARE(f.m_pStreamline->GetSeedIds().size(), 1);
        QVERIFY(f.m_qPrompt.m_qMessages.last().startsWith("QW:Invalid (I,J,K):(0, 2, 2) is outside the selected zone.\n\n"));
        // Five nodes make four cells along each axis, hence 1..4.
        QVERIFY(f.m_qPrompt.m_qMessages.last().contains("Valid range:  I [1..4]   J [1..4]   K [1..4]."));
        QVERIFY(f.m_qPrompt.m_qMessages.last().contains("nearest in-range cell (1, 2, 2)"));
        f.m_qPrompt.m_bAnswerYes = true;
        // Clicked again without typing: the cell text survives the refusal, so the same question
        // comes back and is now answered with Yes.
        f.Click("m_pAddSeedB");
        // Cell (1, 2, 2) spans x 0..1, y 1..2 and z 1..2, so its centre is (0.5, 1.5, 1.5).
        QCOMPARE(f.Seeds(), QString("(1.5, 2.5, 0) (0.5, 1.5, 1.5)"));
        QCOMPARE(f.Cell(1, 1), QString("(1, 2, 2)"));

        // Removing the last seeds: a new one takes the id after the last
        // remaining one.
        f.m_pStreamline->AddSeeds({DVector3D(1, 1, 1), DVector3D(2, 2, 2)});
        const QList<int> qIds = f.m_pStreamline->GetSeedIds();
        QCOMPARE(qIds, (QList<int>{1, 2, 3, 4}));
        // The two seeds went straight into the set and not through the dock, so the table is
        // filled before its rows are selected.
        f.m_pDock->FillSeedTable();
        f.Table()->selectRow(2);
        // selectRow replaces the selection, so the second row is added through the selection
        // model. Rows 2 and 3 hold ids 3 and 4.
        f.Table()->selectionModel()->select(f.Table()->model()->index(3, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.Click("m_pRemoveSeedB");
        f.Type("m_pAddPointE", "3 3 3");
        f.Click("m_pAddSeedB");
        // Ids 1 and 2 remain, so the new seed becomes 3: the id of a removed seed can be used
        // again.
        QCOMPARE(f.m_pStreamline->GetSeedIds(), (QList<int>{1, 2, 3}));
    }

    void clipboardAndPaste()
    {
        SFixture f;
        // 0.1 and 1/3 have no exact binary form, so the copy shows whether enough digits are
        // written to read the same double back.
        f.m_pStreamline->AddSeeds({DVector3D(0.1, 1.0 / 3.0, 2.5), DVector3D(3.5, 3.5, 3.5)});
        f.m_pDock->FillSeedTable();
        f.Table()->selectAll();
        f.m_pDock->copySelectedSeeds();
        // A copied row is the point, a tab and its cell; rows are separated by a newline with none
        // after the last.
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("0.10000000000000001 0.33333333333333331 2.5\t1 1 3\n3.5 3.5 3.5\t4 4 4"));

        // 30 pasted points, 25 outside: 5 added, 20 listed and 5 more.
        QStringList qLines;
        // Entries 0 to 4 have x from 0.5 to 2.5 and lie in the zone. The other 25 start at x = 105
        // and carry the valid cell "1 1 1" after the tab, which does not save them: the
        // coordinates decide.
        for (int n = 0; n < 30; ++n)
            qLines << (n < 5 ? QString("%1, 1, 1").arg(0.5 + 0.5 * n) : QString("(%1 9 9)\t1 1 1").arg(100 + n));
        // Mixes Windows and Unix line ends and closes with a line that is no point. That line is
        // left out of the count, so the message speaks of 30 seeds and not 31.
        QApplication::clipboard()->setText(qLines.join("\r\n") + "\nabc 1x 2y 3z\n");
        f.m_qPrompt.m_qMessages.clear();
        f.m_pDock->pasteSeedsFromClipboard();
        // The 2 seeds from before plus the 5 inside the zone.
        QCOMPARE(f.m_pStreamline->GetSeedIds().size(), 7);
        QCOMPARE(f.Table()->rowCount(), 7);
        QCOMPARE(f.m_qPrompt.m_qMessages.size(), 1);
        const QString sInfo = f.m_qPrompt.m_qMessages.first();
        QVERIFY(sInfo.startsWith("I:Some seeds skipped:25 of 30 pasted seeds were outside every zone"));
        QCOMPARE(sInfo.count("  • Pasted entry "), 20);
        // Entries are numbered from 1, so n = 5 is entry 6.
        QVERIFY(sInfo.contains("  • Pasted entry 6: (105, 9, 9)\n"));
        QVERIFY(sInfo.endsWith("  … and 5 more\n"));

        // A paste above the refusal limit is refused whole.
        QString sBig;
        // One point above the limit of 250000. All of them lie in the zone, so only their number
        // can be the reason for the refusal.
        for (int n = 0; n < 250001; ++n)
            sBig += "1 1 1\n";
        QApplication::clipboard()->setText(sBig);
        f.m_pDock->pasteSeedsFromClipboard();
        QCOMPARE(f.m_pStreamline->GetSeedIds().size(), 7);
        QVERIFY(f.m_qPrompt.m_qMessages.last().startsWith("W:Too many seeds:Refusing to create 250001 seeds"));
    }

    // Anchors that name no zone of the simulation (a display written for
    // other data) are searched again; seeds outside every zone are listed
    // once when the set is bound.
    void staleCellsAndLoadedSeeds()
    {
        SFixture f;
        f.m_pStreamline->AddSeeds({DVector3D(1.5, 1.5, 1.5), DVector3D(50, 50, 50)});
        // Seed 1 has a good position but names a zone that does not exist, so the search by
        // position must find cell (2, 2, 2).
        f.m_pStreamline->SetSeedCell(1, 9999, IVector3D(7, 7, 7));
        // Seed 2 names a real zone, but a cell far beyond its 4, and its point lies outside, so
        // the search finds nothing.
        f.m_pStreamline->SetSeedCell(2, f.m_qZones[0], IVector3D(400, 1, 1));
        f.m_pDock->FillSeedTable();
        QCOMPARE(f.Cell(0, 1), QString("(2, 2, 2)"));
        QCOMPARE(f.Cell(1, 1), QString("—"));
        // The useless anchor does not stay on the seed: the zone id now reads as -1.
        QCOMPARE(f.m_pStreamline->GetInt("Seed.2.ZoneId", -1), qint64(-1));

        auto* pOther = new CStreamlineSelectable(32, f.m_qWorld.m_nSimulationId, CStreamlineWorld::ViewId, -1, true);
        QVector<DVector3D> qOutside;
        for (int n = 0; n < 25; ++n)
            qOutside << DVector3D(100 + n, 0, 0);
        pOther->AddSeeds(qOutside);
        f.m_qPrompt.m_qMessages.clear();
        f.m_pDock->SlotSelectableDoubleClicked(pOther);
        QCOMPARE(f.m_qPrompt.m_qMessages.size(), 1);
        const QString s = f.m_qPrompt.m_qMessages.first();
        QVERIFY(s.startsWith("W:Invalid seeds in loaded display:25 of 25 seeds are outside every zone"));
        // The list stops at 20 of the 25 seeds, which leaves the 5 of the closing line.
        QCOMPARE(s.count("  • Seed "), 20);
        QVERIFY(s.endsWith("  … and 5 more\n"));
        // The same set again asks nothing.
        f.m_pDock->SlotSelectableDoubleClicked(pOther);
        QCOMPARE(f.m_qPrompt.m_qMessages.size(), 1);
        // The dock is still bound to this set, so it must cope with the deletion before the
        // fixture takes it down.
        delete pOther;
    }

    void countQuestions()
    {
        SFixture f;
        CStreamlineDataDock& d = *f.m_pDock;
        // Up to 62500 seeds pass silently, from 62501 to 250000 the user is asked, and above that
        // the answer is no.
        QVERIFY(d.ConfirmSeedCount(62500));
        QVERIFY(f.m_qPrompt.m_qMessages.isEmpty());
        f.m_qPrompt.m_bAnswerYes = false;
        QVERIFY(!d.ConfirmSeedCount(62501));
        QCOMPARE(f.m_qPrompt.m_qMessages.last(),
                 QString("Q:Many seeds:You are about to create 62501 seeds. This may take a while and could slow the "
                         "application. Continue?"));
        f.m_qPrompt.m_bAnswerYes = true;
        QVERIFY(d.ConfirmSeedCount(250000));
        // The prompt would still answer Yes, yet the result is false: above the limit there is a
        // warning and no question.
        QVERIFY(!d.ConfirmSeedCount(250001));
        QCOMPARE(f.m_qPrompt.m_qMessages.last(),
                 QString("W:Too many seeds:Refusing to create 250001 seeds — exceeds the per-operation limit of "
                         "250000. Reduce the count and try again."));

        // 1,000 seeds integrate without a question, 1,001 ask; No leaves the
        // lines as they were.
        QVector<DVector3D> q(1000, DVector3D(1, 1, 1));
        f.m_pStreamline->AddSeeds(q);
        // A recognisable line that shows afterwards whether the integration ran.
        const SLineList qOld{Polyline({DVector3D(0, 0, 0), DVector3D(1, 1, 1)})};
        f.m_pStreamline->SetStreamlines(qOld);
        f.m_qPrompt.m_qMessages.clear();
        f.Click("m_pIntegrateB");
        // Only the count question is ruled out here; other messages of the integration are
        // allowed.
        QVERIFY(!f.m_qPrompt.m_qMessages.join("\n").contains("Many streamlines"));
        f.m_pStreamline->AddSeed(DVector3D(1, 1, 1));
        // The first integration may have replaced the lines, so the known one is set again before
        // the refused run.
        f.m_pStreamline->SetStreamlines(qOld);
        f.m_qPrompt.m_bAnswerYes = false;
        f.Click("m_pIntegrateB");
        QCOMPARE(f.m_qPrompt.m_qMessages.last(),
                 QString("Q:Many streamlines:You are about to integrate 1001 streamlines. This may take a while and "
                         "freeze the application. Continue?"));
        QCOMPARE(f.m_pStreamline->GetStreamlineDrawable()->GetLines(), qOld);

        // The step limits back at their defaults leave the pack.
        f.Child<QSpinBox>("m_pMaxStepsSB")->setValue(5000);
        QCOMPARE(f.m_pStreamline->GetInt("MaxSteps", 20000), qint64(5000));
        f.Child<QSpinBox>("m_pMaxStepsSB")->setValue(20000);
        // Setting a spin box to the value it already has emits no change, so it is moved to 9
        // first to make the return to 5 count.
        f.Child<QSpinBox>("m_pStepsPerCellSB")->setValue(9);
        f.Child<QSpinBox>("m_pStepsPerCellSB")->setValue(5);
        // The fallback -7 comes back only if the key is absent. A stored default would read as
        // 20000.
        QCOMPARE(f.m_pStreamline->GetInt("MaxSteps", -7), qint64(-7));
        QCOMPARE(f.m_pStreamline->GetInt("StepsPerCell", -7), qint64(-7));
    }

    // The pages add their layouts and return to the seed table.
    void seedingPages()
    {
        SFixture f(false);
        f.AddZone(IVector3D(3, 5, 5), DVector3D(-1, -2, 2), 1.0);
        f.m_pDock->SlotSelectableDoubleClicked(f.m_pStreamline);

        f.Method(1);
        QVERIFY(f.m_pDock->IsSeedCurveVisible());
        QCOMPARE(f.m_pDock->GetSeedCurvePoints(), (QVector<DVector3D>{DVector3D(-100, 0, 0), DVector3D(100, 0, 0)}));
        f.Type("m_pSegment_SeedingCountE", "5");
        // The five seeds divide the length of 200 into four steps of 50, with both ends included.
        // They are added although they lie outside the zone, so this page does not filter by zone.
        emit f.Child<QLineEdit>("m_pSegment_SeedingCountE")->returnPressed();
        QCOMPARE(f.Seeds(), QString("(-100, 0, 0) (-50, 0, 0) (0, 0, 0) (50, 0, 0) (100, 0, 0)"));
        QCOMPARE(f.Child<QComboBox>("m_pSeedMethodCB")->currentIndex(), 0);
        QVERIFY(!f.m_pDock->IsSeedCurveVisible());

        // The rectangle's defaults: the middle half of the zones' extents.
        f.Method(3);
        // The zone spans x -1..1, y -2..2 and z 2..6. The middle half is x -0.5..0.5 and y -1..1,
        // and the constant value is the centre, z = 4.
        QCOMPARE(f.Child<QLineEdit>("m_pMDirectionStartE_2")->text(), QString("-0.5"));
        QCOMPARE(f.Child<QLineEdit>("m_pMDirectionEndE_2")->text(), QString("0.5"));
        QCOMPARE(f.Child<QLineEdit>("m_pNDirectionStartE_2")->text(), QString("-1"));
        QCOMPARE(f.Child<QLineEdit>("m_pNDirectionEndE_2")->text(), QString("1"));
        QCOMPARE(f.Child<QLineEdit>("m_pConstantDirE")->text(), QString("4"));
        // A start typed above the end stops at the end handle.
        f.Type("m_pMDirectionStartE_2", "0.9");
        emit f.Child<QLineEdit>("m_pMDirectionStartE_2")->editingFinished();
        // The text now comes from the slider handle and has two decimals, unlike the default
        // "0.5".
        QCOMPARE(f.Child<QLineEdit>("m_pMDirectionStartE_2")->text(), QString("0.50"));
        // No signal is emitted this time: the button below works from the text as it stands.
        f.Type("m_pMDirectionStartE_2", "-0.5");
        f.Type("m_pRectangleNRowsE", "2");
        f.Type("m_pRectangleNColsE", "2");
        f.Click("m_pRectangeAddSeedsB");
        QCOMPARE(f.m_pStreamline->GetSeedIds().size(), 9);
        // The step is the length divided by the count, so the upper edges get no seed: x takes
        // -0.5 and 0, y takes -1 and 0. The M direction runs fastest.
        QVERIFY(f.Seeds().endsWith("(-0.5, -1, 4) (0, -1, 4) (-0.5, 0, 4) (0, 0, 4)"));

        // The coordinate surface spans the zones' box, edges included.
        f.Method(5);
        QCOMPARE(f.m_pDock->GetSeedingBoundsMin(), DVector3D(-1, -2, 2));
        QCOMPARE(f.m_pDock->GetSeedingBoundsMax(), DVector3D(1, 2, 6));
        QVERIFY(f.m_pDock->GetSeedingSurfaceSelectable());
        QCOMPARE(f.Child<QLineEdit>("m_pSSPlaneCurE")->text(), QString("0"));
        f.Type("m_pSSPlaneCurE", "7");
        emit f.Child<QLineEdit>("m_pSSPlaneCurE")->editingFinished();
        // The plane moves along x, where the zones end at 1, so 7 is pulled back to 1.
        QCOMPARE(f.Child<QLineEdit>("m_pSSPlaneCurE")->text(), QString("1"));
        f.Type("m_pSSRowsE", "2");
        f.Type("m_pSSColsE", "1");
        f.Click("m_pSSAddSeedsB");
        // Two rows land on both z edges, 2 and 6, and the single column on the lower y edge, -2.
        QVERIFY(f.Seeds().endsWith("(1, -2, 2) (1, -2, 6)"));
    }

    // A zone of 10 x 20 x 30 nodes, constant K: the four corners in order;
    // the limits narrow the lattice as they narrow the preview.
    void computationalPlane()
    {
        SFixture f(false);
        f.AddZone(IVector3D(10, 20, 30));
        f.m_pDock->SlotSelectableDoubleClicked(f.m_pStreamline);
        f.Method(4);
        f.Child<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);
        QCOMPARE(f.Child<QSpinBox>("m_pCPIncrementOneSB")->value(), 10);
        QCOMPARE(f.Child<QSpinBox>("m_pCPIncrementTwoSB")->value(), 20);
        QVERIFY(f.m_pDock->GetCPSurfaceSelectable());
        f.Click("m_pCPAddSeedB");
        // Node 1 plus an increment of 10 passes the limit of 10, yet the limit itself is seeded,
        // which gives the far corners. The second direction runs fastest, and node n lies at
        // coordinate n - 1.
        QCOMPARE(f.Seeds(), QString("(0, 0, 0) (0, 19, 0) (9, 0, 0) (9, 19, 0)"));

        f.Child<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(0);
        QCOMPARE(f.Child<QLabel>("m_pCPLimitOneT")->text(), QString("Limit J"));
        QCOMPARE(f.Child<QLabel>("m_pCPIncrementTwoT")->text(), QString("Increment K"));
        QCOMPARE(f.Child<QSpinBox>("m_pCPConstantValueSB")->maximum(), 10);
        f.Child<QSpinBox>("m_pCPLimitOneLowerSB")->setValue(0);
        // Nodes count from 1, so 0 is raised to 1.
        QCOMPARE(f.Child<QSpinBox>("m_pCPLimitOneLowerSB")->value(), 1);
        f.Child<QSpinBox>("m_pCPLimitOneUpperSB")->setValue(4);
        f.Child<QSpinBox>("m_pCPIncrementOneSB")->setValue(1);
        // Lower and upper limit of K are now both 30, so the plane shrinks to a single row of
        // nodes.
        f.Child<QSpinBox>("m_pCPLimitTwoLowerSB")->setValue(30);
        QCOMPARE(f.m_pDock->GetCPSurfaceSelectable()->GetRangeMaxIJK(), IVector3D(1, 4, 30));
        const int nBefore = f.m_pStreamline->GetSeedIds().size();
        f.Click("m_pCPAddSeedB");
        // J runs over 1..4 with increment 1 at the one K of 30, which lies at z = 29.
        QCOMPARE(f.m_pStreamline->GetSeedIds().size() - nBefore, 4);
        QVERIFY(f.Seeds().endsWith("(0, 0, 29) (0, 1, 29) (0, 2, 29) (0, 3, 29)"));
    }

    // Lines of another set 19 pixels from the pointer bind the dock to it
    // and select the line's row; 21 pixels away nothing changes.
    void pickingLines()
    {
        SFixture f(false);
        auto* pOther = new CStreamlineSelectable(32, f.m_qWorld.m_nSimulationId, CStreamlineWorld::ViewId, -1, true);
        pOther->AddSeeds({DVector3D(10, 10, 0), DVector3D(50, 10, 0)});
        pOther->SetStreamlines({Polyline({DVector3D(10, 10, 0), DVector3D(10, 50, 0), DVector3D(10, 90, 0)}),
                                Polyline({DVector3D(50, 10, 0), DVector3D(50, 50, 0), DVector3D(50, 90, 0)})});
        f.m_pStreamline->AddSeed(DVector3D(90, 90, 0));
        // The bound set's only line sits at pixel (95, 95), too far from the clicks below to
        // compete with the other set.
        f.m_pStreamline->SetStreamlines({Polyline({DVector3D(95, 5, 0)})});
        f.m_pDock->FillSeedTable();
        f.Child<QCheckBox>("m_pPickStreamlineB")->setChecked(true);
        // The two check boxes exclude each other: picking lines ends choosing points.
        QVERIFY(!f.Child<QCheckBox>("m_pChoosePointsB")->isChecked());
        QVERIFY(f.m_pDock->IsPickReceiver());

        // The nearest line runs along x = 50, so this is 21 pixels away and beyond the reach of
        // 20. At 69 it is 19 pixels away.
        f.m_pDock->m_qMouse = QPoint(71, 50);
        f.m_pDock->ReceiveMouseClick(DVector3D());
        QCOMPARE(f.m_pDock->GetSelectableId(), f.m_pStreamline->GetId());
        f.m_pDock->m_qMouse = QPoint(69, 50);
        f.m_pDock->ReceiveMouseClick(DVector3D());
        QCOMPARE(f.m_pDock->GetSelectableId(), pOther->GetId());
        QCOMPARE(f.Table()->selectionModel()->selectedRows().size(), 1);
        // Row 1 is the second line, the one at x = 50. The highlight in the view uses the same
        // index.
        QCOMPARE(f.Table()->selectionModel()->selectedRows().first().row(), 1);
        QCOMPARE(pOther->GetStreamlineDrawable()->m_qHighlightedLines, QSet<qint64>{1});
        // Shift toggles rows of the bound set: the first line joins.
        QVERIFY(f.m_pDock->PickStreamlineAt(QPointF(12, 50), true, 20.0));
        QCOMPARE(f.Table()->selectionModel()->selectedRows().size(), 2);
        // The same pick again takes the first line out of the selection and still returns true,
        // because a line was hit.
        QVERIFY(f.m_pDock->PickStreamlineAt(QPointF(12, 50), true, 20.0));
        QCOMPARE(f.Table()->selectionModel()->selectedRows().size(), 1);
        // The lines end at pixel y 90, so the nearest end is about 45 pixels away and the pick
        // reports no hit.
        QVERIFY(!f.m_pDock->PickStreamlineAt(QPointF(30, 130), true, 20.0));
        QVERIFY(f.m_pDock->IsPickReceiver());
        delete pOther;
    }

    // The bound set deleted while the dock edits it: the dock closes, and
    // later clicks and edits reach nothing.
    void boundSetDeleted()
    {
        SFixture f;
        f.m_pStreamline->AddSeed(DVector3D(1, 1, 1));
        f.m_pDock->FillSeedTable();
        f.Table()->selectRow(0);
        delete f.m_pStreamline;
        // Keeps the fixture's destructor from deleting the set a second time.
        f.m_pStreamline = nullptr;
        QVERIFY(!f.m_pDock->GetBoundStreamline());
        QCOMPARE(f.Table()->rowCount(), 0);
        QVERIFY(!f.m_pDock->IsPickReceiver());
        f.Type("m_pAddPointE", "1 1 1");
        f.Click("m_pAddSeedB");
        f.Click("m_pIntegrateB");
        f.m_pDock->ReceiveMouseClick(DVector3D(1, 1, 1));
        f.m_pDock->pasteSeedsFromClipboard();
        // The table is empty by now, so row 0 does not exist and the handler has to return without
        // touching a seed.
        f.m_pDock->onSeedTableCellChanged(0, 0);
        f.Method(3);
        f.Click("m_pRectangeAddSeedsB");
        // None of the calls above may even warn: without a bound set they end before a prompt is
        // reached.
        QVERIFY(f.m_qPrompt.m_qMessages.isEmpty());
    }
};

// Creates the QApplication that the widgets and the clipboard need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStreamlineDock)
#include "tst_streamlinedock.moc"
