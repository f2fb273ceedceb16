// The region dock over a Kovra simulation in two views: taking a region
// phantom, the box fields (empty, exponent, letters, full precision kept),
// picking a corner, the subject tables (drops, moves between the tables,
// refused payloads, the Delete key, the check list), the initial values, and
// what happens when the phantom, a subject or the simulation goes.
#include "docks/checklist.h"
#include "docks/lineedit.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/phantoms/regiondatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/itemdragdata.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDataStream>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

#include "mainwindow/mouseclickreceiver.h"

namespace {

std::unique_ptr<QMimeData> ItemList(qint64 nTag, qint64 nSimulationId, const QVector<qint64>& qIds,
                                    const QVector<qint64>& qMasks, int nCut = 0)
{
    return NewItemRowsDrag(nTag, nSimulationId, qIds, qMasks, nCut);
}

// Types a text into a field and finishes the edit, as focus leaving it does.
void Finish(CLineEdit* pEdit, const QString& sText)
{
    pEdit->setText(sText);
    emit pEdit->editingFinished();
}

} // namespace

class TestRegionDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

    struct SWorld
    {
        CKovraZoneWorld qWorld;
        CRegionDataDock qDock;
        CRegionPhantom* pRegion = nullptr;
        CZone* pZone = nullptr;
        CZone* pOther = nullptr;

        SWorld()
        {
            pZone = qWorld.AddZone(IVector3D(5, 5, 5));
            pZone->SetText(0, "Wing");
            pOther = qWorld.AddZone(IVector3D(5, 5, 5));
            pOther->SetText(0, "Tail");
            const qint64 nId = qWorld.m_pSimulation->CreateItem(3, CPhantom::Region, true, -1, -1, 0);
            pRegion = dynamic_cast<CRegionPhantom*>(qWorld.m_pSimulation->FindItem(nId, -1));
            pRegion->SetText(0, "R");
            CSelectableManager* pManager = CSelectableManager::Instance();
            QObject::connect(pManager, SIGNAL(SignalSelectableDeleted(ISelectable*)), &qDock,
                             SLOT(SlotSelectableDeleted(ISelectable*)));
            QObject::connect(pManager, SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), &qDock,
                             SLOT(SlotSelectableDoubleClicked(ISelectable*)));
            Take(pRegion);
        }
        void Take(CItem* pItem) { pItem->GetMainSelectable(CKovraZoneWorld::FirstView)->NotifyDoubleClicked(); }
        CLineEdit* Edit(const char* szName) { return qDock.findChild<CLineEdit*>(szName); }
        CTableWidget* Table(int nList) { return qDock.findChild<CTableWidget*>(nList ? "m_pReviveTable" : "m_pKillTable"); }
        int Undos() const { return qWorld.m_pSimulation->GetUndoCount(); }
        qint64 Sim() const { return qWorld.m_nSimulation; }
    };

private slots:
    void initTestCase()
    {
        LoadMulvComponents();
        qRegisterMetaType<IMouseClickReceiver*>("IMouseClickReceiver*");
    }
    void init() { m_qPrompt.m_qMessages.clear(); }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Taking phantoms: only regions; the same region again refreshes nothing.
    void takingPhantoms()
    {
        SWorld w;
        QCOMPARE(w.qDock.GetItemId(), w.pRegion->GetId());
        QCOMPARE(w.qDock.windowTitle(), QString("Phantom: R"));
        QVERIFY(w.qDock.isVisible());
        for (int nShape = 1; nShape < 5; ++nShape) {
            const qint64 nId = w.qWorld.m_pSimulation->CreateItem(3, nShape, true, -1, -1, 0);
            w.Take(w.qWorld.m_pSimulation->FindItem(nId, -1));
            QCOMPARE(w.qDock.GetItemId(), w.pRegion->GetId());
        }
        w.Edit("m_pXminE")->setText("unsaved");
        w.Take(w.pRegion);
        QCOMPARE(w.Edit("m_pXminE")->text(), QString("unsaved"));
    }

    // The box fields and the initial values.
    void fields()
    {
        SWorld w;
        w.pRegion->SetStart(DVector3D(0.123456789, 1, 2));
        w.pRegion->SetEnd(DVector3D(5, 6, 7));
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.Edit("m_pXminE")->text(), QString("0.123457"));
        const int nUndos = w.Undos();

        // Focus through a field, and an edit of another one, keep the full value.
        emit w.Edit("m_pXminE")->editingFinished();
        QCOMPARE(w.Undos(), nUndos);
        Finish(w.Edit("m_pYminE"), "1.5");
        QCOMPARE(w.pRegion->GetStart(), DVector3D(0.123456789, 1.5, 2));
        QCOMPARE(w.Undos(), nUndos + 1);
        emit w.Edit("m_pYminE")->editingFinished();
        QCOMPARE(w.Undos(), nUndos + 1);

        Finish(w.Edit("m_pZmaxE"), "1e3");
        QCOMPARE(w.pRegion->GetEnd().z, 1000.0);
        Finish(w.Edit("m_pXminE"), "");
        QCOMPARE(w.pRegion->GetStart().x, 999999.0);
        QCOMPARE(w.Edit("m_pXminE")->placeholderText(), QString("-∞"));
        const int nBefore = w.Undos();
        Finish(w.Edit("m_pYmaxE"), "abc");
        QCOMPARE(w.pRegion->GetEnd().y, 6.0);
        QCOMPARE(w.Undos(), nBefore);

        auto* pCheck = w.qDock.findChild<QCheckBox*>("m_pInitialParameterCB");
        pCheck->click();
        QVERIFY(w.pRegion->GetBool("IsShape", false));
        QVERIFY(w.Edit("m_pUE")->isEnabled());
        Finish(w.Edit("m_pUE"), "12.5");
        QCOMPARE(GetPhantomParameter(w.pRegion, "Vx"), 12.5);
        Finish(w.Edit("m_pUE"), "");
        QCOMPARE(w.pRegion->GetDouble("Parameter.Vx", -1), -1.0);
        QCOMPARE(GetPhantomParameter(w.pRegion, "Vx"), 999999.0);
        w.pRegion->SetDouble("Parameter.Pressure", 101325, 999999);
        pCheck->click();
        QVERIFY(!pCheck->isChecked() && !w.pRegion->GetBool("IsShape", false));
        QVERIFY(!w.Edit("m_pPE")->isEnabled());
        QCOMPARE(GetPhantomParameter(w.pRegion, "Pressure"), 101325.0);

        w.qDock.findChild<QComboBox*>("m_pExternalCB")->setCurrentIndex(1);
        QVERIFY(w.pRegion->GetBool("External", false));
        auto* pName = w.qDock.findChild<QLineEdit*>("m_pNameE");
        const int nNamed = w.Undos();
        pName->setText("");
        emit pName->editingFinished();
        pName->setText("R");
        emit pName->editingFinished();
        QCOMPARE(w.Undos(), nNamed);
        pName->setText("Box");
        emit pName->editingFinished();
        QCOMPARE(w.pRegion->GetText(0), QString("Box"));
        QCOMPARE(w.qDock.windowTitle(), QString("Phantom: Box"));
    }

    // A pick fills the End fields once; with no phantom nothing is stored.
    void picking()
    {
        SWorld w;
        QSignalSpy qReceiver(&w.qDock, &CDockWidget::SignalMouseClickReceiver);
        w.qDock.findChild<QPushButton*>("m_pEndB")->click();
        QCOMPARE(w.qDock.GetPickCorner(), qint64(1));
        QCOMPARE(qReceiver.count(), 1);
        QCOMPARE(qReceiver.at(0).at(0).value<IMouseClickReceiver*>(), static_cast<IMouseClickReceiver*>(&w.qDock));
        const int nUndos = w.Undos();
        w.qDock.ReceiveMouseClick(DVector3D(1.23456789, -2, 3e-7));
        QCOMPARE(w.Edit("m_pXmaxE")->text(), QString("1.23457"));
        QCOMPARE(w.Edit("m_pZmaxE")->text(), QString("3e-07"));
        QCOMPARE(w.pRegion->GetEnd(), DVector3D(1.23457, -2, 3e-7));
        QCOMPARE(w.Undos(), nUndos + 1);
        QCOMPARE(w.qDock.GetPickCorner(), qint64(-1));
        QCOMPARE(qReceiver.last().at(0).value<IMouseClickReceiver*>(), nullptr);
        w.qDock.ReceiveMouseClick(DVector3D(9, 9, 9));
        QCOMPARE(w.pRegion->GetEnd().x, 1.23457);

        // Typing while a pick is pending ends it.
        w.qDock.findChild<QPushButton*>("m_pStartB")->click();
        emit w.Edit("m_pXminE")->editingFinished();
        QCOMPARE(w.qDock.GetPickCorner(), qint64(-1));

        w.qDock.CloseDock();
        w.qDock.SetItem(1, w.Sim());
        w.qDock.findChild<QPushButton*>("m_pStartB")->click();
        w.qDock.ReceiveMouseClick(DVector3D(4, 5, 6));
        QCOMPARE(w.Edit("m_pYminE")->text(), QString("5"));
        QCOMPARE(w.pRegion->GetStart(), DVector3D(999999, 999999, 999999));
    }

    // Drops, moves between the tables, refused payloads, Delete, check list.
    void subjects()
    {
        SWorld w;
        const qint64 nZone = w.pZone->GetId();
        int nUndos = w.Undos();
        w.qDock.DropMimeData(0, ItemList(-1, w.Sim(), {nZone}, {128}).get());
        QCOMPARE(GetPhantomSubjects(w.pRegion, 0), QVector<qint64>({nZone}));
        QCOMPARE(w.Table(0)->rowCount(), 1);
        QCOMPARE(w.Table(0)->item(0, 0)->text(), QString("Wing"));
        QCOMPARE(w.Undos(), ++nUndos);

        // The row dragged onto the revive table moves the zone in one step;
        // dropped back on its own table it changes nothing.
        std::unique_ptr<QMimeData> pRow(w.qDock.FillMimeData(1, {w.Table(1)->item(0, 0)}));
        pRow.reset(w.qDock.FillMimeData(0, {w.Table(0)->item(0, 0)}));
        w.qDock.DropMimeData(0, pRow.get());
        QCOMPARE(w.Undos(), nUndos);
        w.qDock.DropMimeData(1, pRow.get());
        QCOMPARE(GetPhantomSubjects(w.pRegion, 0), QVector<qint64>());
        QCOMPARE(GetPhantomSubjects(w.pRegion, 1), QVector<qint64>({nZone}));
        QCOMPARE(w.Table(1)->rowCount(), 1);
        QCOMPARE(w.Table(0)->rowCount(), 0);
        QCOMPARE(w.Undos(), ++nUndos);

        // Refused: a foreign tag, another simulation, masks not one per id,
        // bytes cut short, a count beyond the data, kinds that are no subjects.
        const qint64 nOther = w.pOther->GetId();
        std::vector<std::unique_ptr<QMimeData>> qRefused;
        qRefused.push_back(ItemList(5, w.Sim(), {nOther}, {128}));
        qRefused.push_back(ItemList(-1, w.Sim() + 1, {nOther}, {128}));
        qRefused.push_back(ItemList(-1, w.Sim(), {nOther, nZone}, {128}));
        qRefused.push_back(ItemList(-1, w.Sim(), {nOther}, {128}, 3));
        qRefused.push_back(ItemList(-1, w.Sim(), {nOther}, {32}));
        qRefused.push_back(ItemList(-1, w.Sim(), {nOther}, {4096}));
        qRefused.push_back(NewHugeItemRowsDrag(w.Sim()));
        for (const auto& pMime : qRefused)
            w.qDock.DropMimeData(0, pMime.get());
        QCOMPARE(GetPhantomSubjects(w.pRegion, 0), QVector<qint64>());
        QCOMPARE(w.Undos(), nUndos);

        // Delete with rows of both lists selected in one table: one step.
        w.qDock.DropMimeData(0, ItemList(-1, w.Sim(), {nOther}, {128}).get());
        ++nUndos;
        w.qDock.SlotDeleteItem({w.Table(0)->item(0, 0)}, 0);
        QCOMPARE(GetPhantomSubjects(w.pRegion, 0), QVector<qint64>());
        QCOMPARE(GetPhantomSubjects(w.pRegion, 1), QVector<qint64>({nZone}));
        QCOMPARE(w.Undos(), ++nUndos);

        // The context menu; the check list accepted unchanged adds no step.
        m_qPrompt.m_qMenuChoices << 0 << 1;
        m_qPrompt.m_qDialogRunners << [](QDialog& qDialog) {
            QMetaObject::invokeMethod(&qDialog, "on_m_pOKB_clicked");
            return qDialog.result();
        };
        w.qDock.SlotMouseRelease(Qt::RightButton, 1);
        QVERIFY(!w.qDock.findChild<QAction*>("actionSelect_Revive_Items")->isEnabled());
        w.qDock.SlotMouseRelease(Qt::RightButton, 1);
        QVERIFY(m_qPrompt.m_qMessages.last().startsWith("R:") && m_qPrompt.m_qMessages.last().endsWith(":Phantom: R"));
        QCOMPARE(GetPhantomSubjects(w.pRegion, 1), QVector<qint64>({nZone}));
        QCOMPARE(w.Undos(), nUndos);

        // A subject deleted from the simulation leaves its table.
        w.qWorld.m_pSimulation->RemoveItem(nZone, -1);
        QCOMPARE(w.Table(1)->rowCount(), 0);
    }

    // Closing forgets the phantom of the shown simulation; a deleted phantom
    // empties the dock; another kind of simulation closes it.
    void lifecycle()
    {
        SWorld w;
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.qDock.GetItemId(), w.pRegion->GetId());
        w.qDock.findChild<QPushButton*>("m_pCloseB")->click();
        QVERIFY(!w.qDock.isVisible());
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.qDock.GetItemId(), qint64(-1));
        QVERIFY(!w.Edit("m_pXminE")->isEnabled());

        w.Take(w.pRegion);
        Finish(w.Edit("m_pXmaxE"), "3");
        w.qWorld.m_pSimulation->RemoveItem(w.pRegion->GetId(), -1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.qDock.GetItemId(), qint64(-1));
        QVERIFY(w.Edit("m_pXmaxE")->text().isEmpty());
        QVERIFY(!w.Edit("m_pXmaxE")->isEnabled());
        emit w.Edit("m_pXmaxE")->editingFinished();
        w.qDock.SlotDeleteItem({}, 0);

        w.qDock.SetItem(1, 987654);
        QVERIFY(!w.qDock.IsEditable());
    }
};

QTEST_MAIN(TestRegionDataDock)
#include "tst_regiondatadock.moc"
