// The formation dock over a Kovra simulation in two views: titles and
// "-Multiple-", the reference value fields (a table of texts), focus passing
// through a field, picking a point, the motion stages, the items inside
// (drops, refused drops, the check list, Delete), analysis simulations and
// formations or children deleted while shown.
#include "docks/checklist.h"
#include "docks/lineedit.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/phantoms/formationdatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/itemdragdata.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"
#include "support/testmodule.h"

#include <QAction>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <memory>
#include <vector>

#include "mainwindow/mouseclickreceiver.h"
// QTest::addColumn and QFETCH in referenceTexts() need DVector3D as a metatype. The macro
// specialises a Qt template, so it must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DVector3D)

namespace {

// Passed as the default when reading or writing vectors; a field emptied by the user must store
// exactly this value.
const DVector3D s_dFormationDockTestUnset(999999, 999999, 999999);

// The Kovra module's place in the module list, with an icon for zones.
class CZoneIconModule : public CTestModule
{
public:
    // A QPixmap needs a running GUI application, so the module is created in initTestCase() and
    // not as a static object.
    CZoneIconModule()
        : CTestModule(0, "Kovra", true, false)
    {
        QPixmap qPixmap(8, 8);
        qPixmap.fill(Qt::red);
        m_qZoneIcon = QIcon(qPixmap);
    }
    // Only the exact mask 128 gets the icon. Other masks get a null icon, so the non-null icon
    // checked in drops() shows that the table asked with the zone's mask.
    QIcon GetItemTypeIcon(qint64 nMask) const override { return nMask == 128 ? m_qZoneIcon : QIcon(); }
    QIcon m_qZoneIcon;
};

// Types a text into a field and finishes the edit, as focus leaving it does.
void FinishLineEdit(CLineEdit* pEdit, const QString& sText)
{
    // setText() does not emit editingFinished, so the text alone would not make the dock store
    // anything. The signal is emitted by hand, which also spares the test from moving real
    // keyboard focus.
    pEdit->setText(sText);
    emit pEdit->editingFinished();
}

} // namespace

class TestFormationDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

    // A new simulation and dock for each test, built on the stack. Members are destroyed in
    // reverse order, so the dock goes before the simulation whose items it shows; keep qWorld
    // declared ahead of qDock.
    struct SWorld
    {
        CKovraZoneWorld qWorld;
        CFormationDataDock qDock;
        // Items are kept as ids and looked up again at each use, because tests such as deletions()
        // remove them while the world lives on.
        qint64 nFormation = -1;
        qint64 nSecond = -1;
        qint64 nZone = -1;

        SWorld()
        {
            CZone* pZone = qWorld.AddZone(IVector3D(5, 5, 5));
            // drops() expects this name as the text of the zone's table row.
            pZone->SetText(0, "Wing");
            nZone = pZone->GetId();
            nFormation = NewFormation("F1");
            nSecond = NewFormation("F2");
            // No main window is there to wire the dock, so the deletion signal is connected by
            // hand. deletions() depends on it to see the table and the title change without a
            // refresh.
            QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), &qDock,
                             SLOT(SlotSelectableDeleted(ISelectable*)));
            // Ties the dock to its view and simulation but picks nothing, so the title is
            // "Formation: Not Selected" until Pick() is called.
            qDock.SetItem(CKovraZoneWorld::FirstView, Sim());
        }
        qint64 NewFormation(const QString& sName)
        {
            const qint64 nId = Simulation()->CreateItem(CFormation::ItemKind, 0, true, -1, -1, 0);
            Simulation()->FindItem(nId, -1)->SetText(0, sName);
            return nId;
        }
        CKovraSimulation* Simulation() const { return qWorld.m_pSimulation; }
        qint64 Sim() const { return qWorld.m_nSimulation; }
        CFormation* Formation(qint64 nId) const
        {
            return dynamic_cast<CFormation*>(Simulation()->FindItem(nId, -1));
        }
        // Stands for a double-click in the first view: each id is turned into its main selectable,
        // and one call replaces the formations shown before. All ids must exist, as the lookup
        // result is used directly.
        void Pick(const QVector<qint64>& qIds)
        {
            QVector<ISelectable*> qSelectables;
            for (qint64 nId : qIds)
                qSelectables << Simulation()->FindItem(nId, -1)->GetMainSelectable(CKovraZoneWorld::FirstView);
            qDock.SlotSelectableDoubleClicked(qSelectables);
        }
        // Widgets are found by their object names, so renaming one in the dock's form makes
        // findChild return null here.
        CLineEdit* Edit(const char* szName) const { return qDock.findChild<CLineEdit*>(szName); }
        QSpinBox* Stages() const { return qDock.findChild<QSpinBox*>("m_pStagesE"); }
        CTableWidget* Table() const { return qDock.findChild<CTableWidget*>("m_pItemsInsideTable"); }
        // Tests compare this with an earlier reading and not with a fixed number, since setting up
        // the world may already have added steps.
        int Undos() const { return Simulation()->GetUndoCount(); }
    };

private slots:
    void initTestCase()
    {
        // The signal spy in focusAndPick() can record the receiver argument only if its type is
        // known by this name before the spy is made.
        qRegisterMetaType<IMouseClickReceiver*>("IMouseClickReceiver*");
        // Menus and dialogs now take their answers from the queues of m_qPrompt; real ones would
        // block the test while waiting for a user.
        SetUserPrompt(&m_qPrompt);
        CModuleInterface::GetModuleList() << new CZoneIconModule;
    }
    // The prompt is a member of this test object, so the global pointer to it is cleared before
    // the object goes away.
    void cleanupTestCase() { SetUserPrompt(nullptr); }
    void init()
    {
        // Answers left over from one test would otherwise be used up by the first menu or dialog
        // of the next.
        m_qPrompt.m_qMessages.clear();
        m_qPrompt.m_qMenuChoices.clear();
        m_qPrompt.m_qDialogRunners.clear();
    }
    // Objects passed to deleteLater() wait for a DeferredDelete event; sending these events here
    // removes them before the next world is built.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The three titles, shared values and "-Multiple-".
    void titlesAndSharedValues()
    {
        SWorld w;
        QCOMPARE(w.qDock.windowTitle(), QString("Formation: Not Selected"));
        // The area has 13 significant digits and its field shows 10, hence 2.123456789. The length
        // counts as unset because its first component is 999999, so its field stays empty despite
        // the 4 and 5.
        w.Formation(w.nFormation)->SetDouble("1D.RefArea", 2.123456789012, 999999);
        w.Formation(w.nFormation)->SetDVector3D("1D.RefLength", DVector3D(999999, 4, 5), s_dFormationDockTestUnset);
        w.Pick({w.nFormation});
        QVERIFY(w.qDock.isVisible());
        QCOMPARE(w.qDock.windowTitle(), QString("Formation: F1"));
        QCOMPARE(w.Edit("m_pRefAreaE")->text(), QString("2.123456789"));
        QCOMPARE(w.Edit("m_pRefLengthE")->text(), QString());

        // F2 has no area while F1 has one, so the field cannot show a common value. The name field
        // is disabled and the table of children empty while two formations are shown.
        w.Pick({w.nFormation, w.nSecond});
        QCOMPARE(w.qDock.windowTitle(), QString("Formation: Multiple Selection"));
        QCOMPARE(w.Edit("m_pRefAreaE")->text(), QString("-Multiple-"));
        QVERIFY(!w.qDock.findChild<QLineEdit*>("m_pNameE")->isEnabled());
        QCOMPARE(w.Table()->rowCount(), 0);
        // Now both areas agree. The value was set on the item and not through the dock, so
        // SlotRefreshAll() is called to make the fields read it.
        w.Formation(w.nSecond)->SetDouble("1D.RefArea", 2.123456789012, 999999);
        w.qDock.SlotRefreshAll();
        QCOMPARE(w.Edit("m_pRefAreaE")->text(), QString("2.123456789"));

        // A formation mixed with a zone changes nothing.
        w.qDock.SlotSelectableDoubleClicked(
            {w.Simulation()->FindItem(w.nFormation, -1)->GetMainSelectable(CKovraZoneWorld::FirstView),
             w.Simulation()->FindItem(w.nZone, -1)->GetMainSelectable(CKovraZoneWorld::FirstView)});
        // The mixed pick is ignored as a whole: F1 and F2 both stay shown, not F1 alone.
        QCOMPARE(w.qDock.GetItemIds().size(), 2);
    }

    // What a typed text stores in every shown formation; texts that do not
    // read store nothing and add no undo step.
    void referenceTexts_data()
    {
        QTest::addColumn<QString>("sField");
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bStored");
        // A vector serves for the area rows too, which use only its x. Rows with bStored false
        // never read it, so they leave it default-constructed.
        QTest::addColumn<DVector3D>("dExpected");
        const DVector3D d123(1, 2, 3);
        // Numbers left out count as 0, so "2" gives (2, 0, 0).
        QTest::newRow("one number") << "m_pRefLengthE" << "2" << true << DVector3D(2, 0, 0);
        QTest::newRow("blanks") << "m_pRefLengthE" << "1 2 3" << true << d123;
        QTest::newRow("commas") << "m_pRefPointE" << "1,2,3" << true << d123;
        QTest::newRow("comma and blank") << "m_pRefPointE" << "1, 2, 3" << true << d123;
        // Blanks around the text are ignored and exponents are read.
        QTest::newRow("exponent") << "m_pRefPointE" << " -1e-3 2 3 " << true << DVector3D(-1e-3, 2, 3);
        QTest::newRow("four numbers") << "m_pRefLengthE" << "1 2 3 4" << false << DVector3D();
        // One blank, one comma or a comma with a blank separates two numbers; a second blank in a
        // row makes the whole text unreadable.
        QTest::newRow("two blanks in a row") << "m_pRefLengthE" << "1  2" << false << DVector3D();
        QTest::newRow("letters") << "m_pRefPointE" << "1 x 3" << false << DVector3D();
        // An empty text is a valid edit: it puts the vector back to unset and counts as one undo
        // step.
        QTest::newRow("empty removes") << "m_pRefPointE" << "" << true << s_dFormationDockTestUnset;
        QTest::newRow("area") << "m_pRefAreaE" << "12.5" << true << DVector3D(12.5, 0, 0);
        // A comma is no decimal mark in the area field, and the 12 in front of it is not stored
        // either.
        QTest::newRow("area, not a number") << "m_pRefAreaE" << "12,5" << false << DVector3D();
        QTest::newRow("area empty removes") << "m_pRefAreaE" << "" << true << DVector3D(999999, 0, 0);
    }
    void referenceTexts()
    {
        QFETCH(QString, sField);
        QFETCH(QString, sText);
        QFETCH(bool, bStored);
        QFETCH(DVector3D, dExpected);
        SWorld w;
        const bool bArea = sField == "m_pRefAreaE";
        const QString sKey = bArea ? "1D.RefArea" : sField == "m_pRefLengthE" ? "1D.RefLength" : "1D.RefPoint";
        // Both formations start with set values, so a refused text shows as 7 or (7, 8, 9) left in
        // place, and the "removes" rows have something to remove.
        for (qint64 nId : {w.nFormation, w.nSecond}) {
            w.Formation(nId)->SetDouble("1D.RefArea", 7, 999999);
            w.Formation(nId)->SetDVector3D(sKey, DVector3D(7, 8, 9), s_dFormationDockTestUnset);
        }
        w.Pick({w.nFormation, w.nSecond});
        const int nUndos = w.Undos();
        FinishLineEdit(w.Edit(qPrintable(sField)), sText);
        // One undo step for the edit, though two formations change; a refused text adds none.
        QCOMPARE(w.Undos(), nUndos + (bStored ? 1 : 0));
        for (qint64 nId : {w.nFormation, w.nSecond}) {
            if (bArea)
                QCOMPARE(w.Formation(nId)->GetDouble(sKey, 999999), bStored ? dExpected.x : 7.0);
            else
                QCOMPARE(w.Formation(nId)->GetDVector3D(sKey, s_dFormationDockTestUnset),
                         bStored ? dExpected : DVector3D(7, 8, 9));
        }
    }

    // A pick focuses the name; focus passing through the fields rounds and
    // rewrites nothing; a picked point is written to every shown formation with 6 digits.
    void focusAndPick()
    {
        SWorld w;
        // Has more digits than the point field shows. If the dock stored the shown text "0.123457,
        // 1, 2" again, the comparison with dPrecise would fail.
        const DVector3D dPrecise(0.123456789, 1, 2);
        w.Formation(w.nFormation)->SetDVector3D("1D.RefPoint", dPrecise, s_dFormationDockTestUnset);
        w.Formation(w.nFormation)->SetDVector3D("1D.RefLength", dPrecise, s_dFormationDockTestUnset);
        w.Formation(w.nFormation)->SetDouble("1D.RefArea", 1.23456789012345, 999999);
        const qint64 nStage = w.Formation(w.nFormation)->AddStage();
        w.Formation(w.nFormation)->SetDouble(QString("Stage.%1.SpanMin").arg(nStage), 0.123456789, 999999);
        w.Pick({w.nFormation});
        // A double-click gives the name the keyboard focus, also when the
        // same formation is picked again.
        QWidget* pName = w.qDock.findChild<QLineEdit*>("m_pNameE");
        QVERIFY(pName);
        // focusWidget() gives the child of the dock that last received setFocus(), so the check
        // does not need the window to be active.
        QCOMPARE(w.qDock.focusWidget(), pName);
        // Moves the focus off the name first; otherwise the second pick would pass without doing
        // anything.
        w.Edit("m_pRefAreaE")->setFocus(Qt::OtherFocusReason);
        w.Pick({w.nFormation});
        QCOMPARE(w.qDock.focusWidget(), pName);
        QCOMPARE(w.Edit("m_pRefPointE")->text(), QString("0.123457, 1, 2"));
        QCOMPARE(w.Edit("m_pSpanStartE")->text(), QString("0.123457"));
        const int nUndos = w.Undos();
        // Ends an edit in each field without changing its text, as tabbing through does. The dock
        // must see that nothing was typed, add no undo step and keep the stored digits.
        for (const char* sz : {"m_pRefAreaE", "m_pRefLengthE", "m_pRefPointE", "m_pSpanStartE", "m_pSpanEndE",
                               "m_pPositionE"})
            emit w.qDock.findChild<QLineEdit*>(sz)->editingFinished();
        QCOMPARE(w.Undos(), nUndos);
        QCOMPARE(w.Formation(w.nFormation)->GetDVector3D("1D.RefPoint", s_dFormationDockTestUnset), dPrecise);
        QCOMPARE(w.Formation(w.nFormation)->GetDVector3D("1D.RefLength", s_dFormationDockTestUnset), dPrecise);
        QCOMPARE(w.Formation(w.nFormation)->GetDouble(QString("Stage.%1.SpanMin").arg(nStage), 999999), 0.123456789);

        w.Pick({w.nFormation, w.nSecond});
        // Created before the click, so it records both signals: the first when the button starts
        // the pick, the second with null when the point has arrived and the dock gives up the
        // mouse.
        QSignalSpy qReceiver(&w.qDock, &CDockWidget::SignalMouseClickReceiver);
        w.qDock.findChild<QPushButton*>("m_pRefPointB")->click();
        // The button sets the pick target to 1, the reference point, which tells ReceiveMouseClick
        // where to put the point.
        QCOMPARE(w.qDock.GetPickTarget(), qint64(1));
        // The clicked 0.1234567 is rounded to 6 digits, and 0.123457 is what both formations
        // store. The field shows a picked point separated by blanks, while a point read from the
        // item is shown with commas.
        w.qDock.ReceiveMouseClick(DVector3D(0.1234567, 2, -3));
        QCOMPARE(qReceiver.count(), 2);
        QCOMPARE(qvariant_cast<IMouseClickReceiver*>(qReceiver.at(1).at(0)), static_cast<IMouseClickReceiver*>(nullptr));
        QCOMPARE(w.Edit("m_pRefPointE")->text(), QString("0.123457 2 -3"));
        QCOMPARE(w.Undos(), nUndos + 1);
        for (qint64 nId : {w.nFormation, w.nSecond})
            QCOMPARE(w.Formation(nId)->GetDVector3D("1D.RefPoint", s_dFormationDockTestUnset),
                     DVector3D(0.123457, 2, -3));

        // A pick that arrives after closing writes nothing.
        w.qDock.CloseDock();
        // The undo count stays at the one step of the earlier pick.
        w.qDock.ReceiveMouseClick(DVector3D(5, 5, 5));
        QCOMPARE(w.Undos(), nUndos + 1);
    }

    // Adding and removing stages moves the spin box; spans of the shown stage.
    void stages()
    {
        SWorld w;
        CFormation* pFormation = w.Formation(w.nFormation);
        // Gives stages 1 and 2, of which only stage 2 has an end. The text "4" thus shows that the
        // dock opens on stage 2.
        pFormation->AddStage();
        pFormation->AddStage();
        pFormation->SetDouble("Stage.2.SpanMax", 4, 999999);
        w.Pick({w.nFormation});
        QCOMPARE(w.Stages()->value(), 2);
        QCOMPARE(w.Edit("m_pSpanEndE")->text(), QString("4"));
        int nUndos = w.Undos();
        // Adding selects the new stage: the spin box goes to 3 of 3, and the end field is emptied
        // instead of keeping the 4 of stage 2.
        w.qDock.findChild<QPushButton*>("m_pStageAddB")->click();
        QCOMPARE(w.Formation(w.nFormation)->GetStageIds(), QVector<qint64>({1, 2, 3}));
        QCOMPARE(w.Stages()->maximum(), 3);
        QCOMPARE(w.Stages()->value(), 3);
        QCOMPARE(w.Edit("m_pSpanEndE")->text(), QString());
        QCOMPARE(w.Undos(), ++nUndos);

        FinishLineEdit(w.Edit("m_pSpanStartE"), "1.5");
        QCOMPARE(w.Formation(w.nFormation)->GetDouble("Stage.3.SpanMin", 999999), 1.5);
        // "x" does not read and adds no step, while the empty text removes the 1.5. With the edit
        // to 1.5 that makes two steps out of three edits.
        FinishLineEdit(w.Edit("m_pSpanStartE"), "x");
        FinishLineEdit(w.Edit("m_pSpanStartE"), "");
        QCOMPARE(w.Formation(w.nFormation)->GetDouble("Stage.3.SpanMin", 999999), 999999.0);
        nUndos += 2;
        QCOMPARE(w.Undos(), nUndos);

        w.Stages()->setValue(2);
        QCOMPARE(w.Edit("m_pSpanEndE")->text(), QString("4"));
        // The spin box holds a position, not a stage id. Removing stage 2 leaves the ids 1 and 3,
        // so position 2 now means stage 3, whose end is unset.
        w.qDock.findChild<QPushButton*>("m_pStageRemoveB")->click();
        QCOMPARE(w.Formation(w.nFormation)->GetStageIds(), QVector<qint64>({1, 3}));
        QCOMPARE(w.Stages()->value(), 2);
        QCOMPARE(w.Stages()->maximum(), 2);
        QCOMPARE(w.Edit("m_pSpanEndE")->text(), QString());

        // Removing the last stage keeps the span texts.
        w.qDock.findChild<QPushButton*>("m_pStageRemoveB")->click();
        QCOMPARE(w.Stages()->value(), 1);
        // Only stage 1 is left, at position 1. The 8 typed here is the text that must still stand
        // in the field after this stage is removed too.
        FinishLineEdit(w.Edit("m_pSpanEndE"), "8");
        QCOMPARE(w.Formation(w.nFormation)->GetDouble("Stage.1.SpanMax", 999999), 8.0);
        w.qDock.findChild<QPushButton*>("m_pStageRemoveB")->click();
        QVERIFY(w.Formation(w.nFormation)->GetStageIds().isEmpty());
        // Without stages the spin box has the range and value 0, and the box, the stage tabs and
        // the remove button are disabled.
        QCOMPARE(w.Stages()->value(), 0);
        QCOMPARE(w.Stages()->maximum(), 0);
        QVERIFY(!w.Stages()->isEnabled());
        QVERIFY(!w.qDock.findChild<QTabWidget*>("m_pStageData")->isEnabled());
        QVERIFY(!w.qDock.findChild<QPushButton*>("m_pStageRemoveB")->isEnabled());
        QCOMPARE(w.Edit("m_pSpanEndE")->text(), QString("8"));
    }

    // Drops from the item panel add children; everything else is refused.
    void drops()
    {
        SWorld w;
        w.Pick({w.nFormation});
        int nUndos = w.Undos();
        // The drag object is a temporary that lives to the end of this statement, so DropMimeData
        // must finish with it before returning. A drag with -1 first, this simulation's id and one
        // zone is the form the dock accepts.
        w.qDock.DropMimeData(0, NewItemRowsDrag(-1, w.Sim(), {w.nZone}, {128}).get());
        QCOMPARE(w.Formation(w.nFormation)->GetChildIds(-1, false), QVector<qint64>({w.nZone}));
        QCOMPARE(w.Table()->rowCount(), 1);
        QCOMPARE(w.Table()->item(0, 0)->text(), QString("Wing"));
        QVERIFY(!w.Table()->item(0, 0)->icon().isNull());
        QCOMPARE(w.Undos(), ++nUndos);

        // F1 inside F2: F2 dropped on F1 would close a cycle.
        w.Formation(w.nSecond)->AddChild(w.nFormation, false);
        const qint64 nForcing = w.Simulation()->CreateItem(5, 0, false, -1, -1, 0);
        const qint64 nOtherZone = w.qWorld.AddZone(IVector3D(2, 2, 2))->GetId();
        std::vector<std::unique_ptr<QMimeData>> qRefused;
        // Refused in turn: another simulation, an item kind with mask 1024, first arguments 0 and
        // 3 instead of -1, the cycle, a zone that is already a child, a list with such a zone, a
        // last argument of 5, an empty list and the huge drag. The mixed list is refused as a
        // whole, so nOtherZone is not added either.
        qRefused.push_back(NewItemRowsDrag(-1, w.Sim() + 1, {nOtherZone}, {128}));
        qRefused.push_back(NewItemRowsDrag(-1, w.Sim(), {nForcing}, {1024}));
        qRefused.push_back(NewItemRowsDrag(0, w.Sim(), {nOtherZone}, {128}));
        qRefused.push_back(NewItemRowsDrag(3, w.Sim(), {nOtherZone}, {128}));
        qRefused.push_back(NewItemRowsDrag(-1, w.Sim(), {w.nSecond}, {512}));
        qRefused.push_back(NewItemRowsDrag(-1, w.Sim(), {w.nZone}, {128}));
        qRefused.push_back(NewItemRowsDrag(-1, w.Sim(), {nOtherZone, w.nZone}, {128}));
        qRefused.push_back(NewItemRowsDrag(-1, w.Sim(), {nOtherZone}, {128}, 5));
        qRefused.push_back(NewItemRowsDrag(-1, w.Sim(), {}, {}));
        qRefused.push_back(NewHugeItemRowsDrag(w.Sim()));
        for (const auto& pMime : qRefused)
            w.qDock.DropMimeData(0, pMime.get());
        // Checked once after all the drops, as a single accepted one would leave an extra child or
        // undo step.
        QCOMPARE(w.Formation(w.nFormation)->GetChildIds(-1, false), QVector<qint64>({w.nZone}));
        QCOMPARE(w.Undos(), nUndos);

        // Nothing is taken while several formations are shown.
        w.Pick({w.nFormation, w.nSecond});
        // The same form of drag was accepted at the start of this test; the difference is that two
        // formations are shown now.
        w.qDock.DropMimeData(0, NewItemRowsDrag(-1, w.Sim(), {nOtherZone}, {128}).get());
        QCOMPARE(w.Formation(w.nFormation)->GetChildIds(-1, false), QVector<qint64>({w.nZone}));
    }

    // The context menu, the check list (a vertex child goes, cancel keeps
    // everything), Delete in one step, and nothing of it while analysing.
    void childrenEdits()
    {
        SWorld w;
        // Item kind 8 is a vertex. It is added between the two zones, so taking it out must leave
        // the order of the others as it is.
        const qint64 nVertex = w.qWorld.AddItem(8)->GetId();
        const qint64 nOtherZone = w.qWorld.AddZone(IVector3D(2, 2, 2))->GetId();
        w.Formation(w.nFormation)->AddChild(w.nZone, false);
        w.Formation(w.nFormation)->AddChild(nVertex, false);
        w.Formation(w.nFormation)->AddChild(nOtherZone, false);
        w.Pick({w.nFormation});
        QCOMPARE(w.Table()->rowCount(), 3);
        int nUndos = w.Undos();

        // Queues answers for two right-clicks: each chooses menu entry 1, which opens the check
        // list. The first dialog is cancelled, the second is confirmed.
        m_qPrompt.m_qMenuChoices << 1 << 1;
        m_qPrompt.m_qDialogRunners << [](QDialog&) { return int(QDialog::Rejected); };
        m_qPrompt.m_qDialogRunners << [](QDialog& qDialog) {
            // Calls the OK slot by name through the meta-object, so it need not be public. No box
            // is touched, which means that what changes comes from confirming alone.
            QMetaObject::invokeMethod(&qDialog, "on_m_pOKB_clicked");
            return qDialog.result();
        };
        // First right-click, ending in Cancel: all three children and the undo count stay.
        w.qDock.SlotMouseRelease(Qt::RightButton, 0);
        QVERIFY(!w.qDock.findChild<QAction*>("actionSelect_Items")->isEnabled());
        QCOMPARE(w.Formation(w.nFormation)->GetChildIds(-1, false).size(), 3);
        QCOMPARE(w.Undos(), nUndos);
        w.qDock.SlotMouseRelease(Qt::RightButton, 0);
        // The prompt logs the dialog with its title, which names the formation whose children are
        // edited.
        QVERIFY(m_qPrompt.m_qMessages.last().startsWith("R:"));
        QVERIFY(m_qPrompt.m_qMessages.last().endsWith(":Formation: F1"));
        // Confirming takes the vertex out of the child list and keeps both zones, as one undo
        // step.
        QCOMPARE(w.Formation(w.nFormation)->GetChildIds(-1, false), QVector<qint64>({w.nZone, nOtherZone}));
        QCOMPARE(w.Undos(), ++nUndos);

        // Delete on both rows: one step.
        QList<QTableWidgetItem*> qCells{w.Table()->item(0, 0), w.Table()->item(1, 0)};
        w.Table()->selectAll();
        w.qDock.SlotDeleteItem(qCells, 0);
        QVERIFY(w.Formation(w.nFormation)->GetChildIds(-1, false).isEmpty());
        QCOMPARE(w.Formation(w.nFormation)->GetDescription(), QString("0 Item(s)"));
        QCOMPARE(w.Table()->rowCount(), 0);
        QCOMPARE(w.Undos(), ++nUndos);

        // An analysis simulation: no Delete and no menu.
        w.Formation(w.nFormation)->AddChild(w.nZone, false);
        w.qDock.SlotRefreshAll();
        w.Pick({w.nFormation});
        // Mode 2 makes this an analysis simulation. The refresh after it lets the dock notice the
        // change while the formation stays shown.
        w.Simulation()->SetMode(2);
        w.qDock.SlotRefreshAll();
        // Calls the slot directly, past any disabled key or button, so the slot itself has to
        // refuse the deletion.
        w.qDock.SlotDeleteItem({w.Table()->item(0, 0)}, 0);
        QCOMPARE(w.Formation(w.nFormation)->GetChildIds(-1, false), QVector<qint64>({w.nZone}));
        // The prompt logs what it is asked to show, so an unchanged count means that no menu was
        // opened.
        const int nMessages = m_qPrompt.m_qMessages.size();
        w.qDock.SlotMouseRelease(Qt::RightButton, 0);
        QCOMPARE(m_qPrompt.m_qMessages.size(), nMessages);
    }

    // A child or the formation deleted while shown.
    void deletions()
    {
        SWorld w;
        w.Formation(w.nFormation)->AddChild(w.nZone, false);
        // With two formations shown the table is empty, so the second pick also checks that going
        // back to one fills it again.
        w.Pick({w.nFormation, w.nSecond});
        w.Pick({w.nFormation});
        QCOMPARE(w.Table()->rowCount(), 1);
        // No refresh follows: the row must go through the deletion signal alone.
        w.Simulation()->RemoveItem(w.nZone, -1);
        QCOMPARE(w.Table()->rowCount(), 0);

        // Puts a text into the field, so that the check below can tell a cleared field from one
        // that was empty all along.
        FinishLineEdit(w.Edit("m_pRefAreaE"), "3");
        w.Simulation()->RemoveItem(w.nFormation, -1);
        // Carries out deletions that were only scheduled, so the dock is checked with the
        // formation's leftovers really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.qDock.GetItemIds().isEmpty());
        QCOMPARE(w.qDock.windowTitle(), QString("Formation: Not Selected"));
        QVERIFY(w.Edit("m_pRefAreaE")->text().isEmpty());
        QVERIFY(!w.Edit("m_pRefAreaE")->isEnabled());
        // The fields and buttons can still send signals while nothing is shown. Each handler has
        // to cope with an empty id list and return without touching an item.
        FinishLineEdit(w.Edit("m_pRefAreaE"), "4");
        w.qDock.findChild<QPushButton*>("m_pStageAddB")->click();
        w.qDock.SlotDeleteItem({}, 0);

        // Another kind of simulation closes the dock.
        w.qDock.SetItem(1, 987654);
        QVERIFY(!w.qDock.IsEditable());
        QVERIFY(!w.qDock.isVisible());
    }
};

// QTEST_MAIN supplies main() with the application object that the widgets need; the moc include
// must follow the class because it is defined in this source file.
QTEST_MAIN(TestFormationDataDock)
#include "tst_formationdatadock.moc"
