// The phantom-shape docks over a Kovra simulation shown in two views: which
// double-clicks open which dock and what each keeps per simulation; the
// cylinder's centres and radii, the ellipse's and ellipsoid's axis, B, angle
// and span (stored keys, undo steps, values beyond the spin boxes' default
// range, focus passing through a field); picking; the kill and revive tables
// (drops, moves, refused payloads, Delete, the check list, "Select Items");
// the initial values; a phantom deleted while shown.
#include "docks/axisphantomdatadock.h"
#include "docks/cylinderdatadock.h"
#include "docks/lineedit.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/phantoms/phantom.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"
#include "support/itemdropdata.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "mainwindow/mouseclickreceiver.h"
Q_DECLARE_METATYPE(DVector3D)

namespace {


// Whether the phantom stores the boolean key at all.
bool HasBoolKey(const CPhantom* pPhantom, const QString& sKey)
{
    return pPhantom->GetBool(sKey, true) == pPhantom->GetBool(sKey, false);
}

void FinishText(QLineEdit* pEdit, const QString& sText)
{
    pEdit->setText(sText);
    emit pEdit->editingFinished();
}

// Types a value into a spin box without keyboard tracking and leaves it.
void FinishSpin(QDoubleSpinBox* pSpin, double dValue)
{
    pSpin->setValue(dValue);
    emit pSpin->editingFinished();
}

// A Kovra simulation with two zones and a body, and one dock of each shape
// wired to the selectable manager and to each other's closing.
struct SPhantomWorld
{
    CKovraZoneWorld qWorld;
    CCylinderDataDock qCylinderDock;
    CEllipseDataDock qEllipseDock;
    CEllipsoidDataDock qEllipsoidDock;
    CZone* pZone = nullptr;
    CZone* pTail = nullptr;
    CKovraItem* pBody = nullptr;

    SPhantomWorld()
    {
        pZone = qWorld.AddZone(IVector3D(5, 5, 5));
        pZone->SetText(0, "Wing");
        pTail = qWorld.AddZone(IVector3D(5, 5, 5));
        pTail->SetText(0, "Tail");
        pBody = qWorld.AddItem(1);
        pBody->SetText(0, "Hull");
        pBody->CreateMainSelectable(-1);
        CSelectableManager* pManager = CSelectableManager::Instance();
        const QList<CPhantomDataDock*> qDocks = Docks();
        for (CPhantomDataDock* pDock : qDocks) {
            QObject::connect(pManager, SIGNAL(SignalSelectableDeleted(ISelectable*)), pDock,
                             SLOT(SlotSelectableDeleted(ISelectable*)));
            QObject::connect(pManager, SIGNAL(SignalSelectableDoubleClicked(ISelectable*)), pDock,
                             SLOT(SlotSelectableDoubleClicked(ISelectable*)));
            for (CPhantomDataDock* pOther : qDocks)
                QObject::connect(pDock, &CDockWidget::SignalCloseExcept, pOther, &CDockWidget::SlotCloseExcept);
        }
    }
    QList<CPhantomDataDock*> Docks() { return {&qCylinderDock, &qEllipseDock, &qEllipsoidDock}; }
    CPhantom* NewPhantom(CPhantom::Shape_e eShape, const QString& sName, ISimulation* pSimulation = nullptr)
    {
        ISimulation* pSim = pSimulation ? pSimulation : qWorld.m_pSimulation;
        const qint64 nId = pSim->CreateItem(3, eShape, true, -1, -1, 0);
        auto* pPhantom = dynamic_cast<CPhantom*>(pSim->FindItem(nId, -1));
        pPhantom->SetText(0, sName);
        return pPhantom;
    }
    void Take(CItem* pItem) { pItem->GetMainSelectable(CKovraZoneWorld::FirstView)->NotifyDoubleClicked(); }
    int Undos() const { return qWorld.m_pSimulation->GetUndoCount(); }
    qint64 Sim() const { return qWorld.m_nSimulation; }
};

template <typename T>
T* Child(QWidget* pDock, const char* szName)
{
    T* p = pDock->findChild<T*>(szName);
    if (!p)
        qFatal("no child %s", szName);
    return p;
}

QVector<qint64> SortedSubjects(const CPhantom* pPhantom, int nList)
{
    QVector<qint64> qIds = GetPhantomSubjects(pPhantom, nList);
    std::sort(qIds.begin(), qIds.end());
    return qIds;
}

QVector<qint64> SortedIds(QVector<qint64> qIds)
{
    std::sort(qIds.begin(), qIds.end());
    return qIds;
}

CTableWidget* SubjectTable(QWidget* pDock, int nList)
{
    return Child<CTableWidget>(pDock, nList ? "m_pReviveTable" : "m_pKillTable");
}

} // namespace

class TestPhantomDataDocks : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    void initTestCase()
    {
        LoadMulvComponents();
        qRegisterMetaType<IMouseClickReceiver*>("IMouseClickReceiver*");
    }
    void init() { m_qPrompt.m_qMessages.clear(); }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Each dock takes only its own shape; opening one closes another; one
    // phantom is kept per Kovra simulation; another module closes the dock.
    void binding()
    {
        SPhantomWorld w;
        CPhantom* pCylinder = w.NewPhantom(CPhantom::Cylinder, "C1");
        CPhantom* pEllipse = w.NewPhantom(CPhantom::Ellipse, "E1");
        CPhantom* pEllipsoid = w.NewPhantom(CPhantom::Ellipsoid, "S1");
        w.Take(pEllipse);
        QVERIFY(w.qEllipseDock.isVisible());
        QCOMPARE(w.qEllipseDock.GetItemId(), pEllipse->GetId());
        QCOMPARE(w.qCylinderDock.GetItemId(), qint64(-1));
        w.Take(pCylinder);
        QVERIFY(w.qCylinderDock.isVisible() && !w.qEllipseDock.isVisible());
        QCOMPARE(w.qCylinderDock.GetItemId(), pCylinder->GetId());
        QCOMPARE(w.qCylinderDock.windowTitle(), QString("Phantom: C1"));
        QCOMPARE(w.qEllipseDock.GetItemId(), qint64(-1));
        w.Take(pEllipsoid);
        QCOMPARE(w.qEllipsoidDock.GetItemId(), pEllipsoid->GetId());
        QCOMPARE(w.qCylinderDock.GetItemId(), qint64(-1));
        // Zones (mask 128) and region phantoms open none of them.
        w.Take(pCylinder);
        w.Take(w.pZone);
        w.Take(w.NewPhantom(CPhantom::Region, "R"));
        QVERIFY(w.qCylinderDock.isVisible());
        QCOMPARE(w.qCylinderDock.GetItemId(), pCylinder->GetId());

        // A second Kovra simulation keeps its own cylinder; a third shows an
        // empty, disabled panel; a simulation of another module closes the
        // dock and keeps the entries.
        CKovraZoneWorld qSecond;
        CPhantom* pOther = w.NewPhantom(CPhantom::Cylinder, "C2", qSecond.m_pSimulation);
        pOther->GetMainSelectable(CKovraZoneWorld::FirstView)->NotifyDoubleClicked();
        QCOMPARE(w.qCylinderDock.GetItemId(), pOther->GetId());
        w.qCylinderDock.SetItem(1, w.Sim());
        QCOMPARE(w.qCylinderDock.GetItemId(), pCylinder->GetId());
        QCOMPARE(Child<QLineEdit>(&w.qCylinderDock, "m_pNameE")->text(), QString("C1"));
        CKovraZoneWorld qThird;
        w.qCylinderDock.SetItem(1, qThird.m_nSimulation);
        QCOMPARE(w.qCylinderDock.GetItemId(), qint64(-1));
        QVERIFY(w.qCylinderDock.isVisible());
        QVERIFY(!Child<QLineEdit>(&w.qCylinderDock, "m_pCenter1E")->isEnabled());
        auto* pTirsa = new CTestSimulation(1);
        const qint64 nTirsa = CSimulationManager::Instance()->AddSimulation(pTirsa, 1);
        w.qCylinderDock.SetItem(1, nTirsa);
        QVERIFY(!w.qCylinderDock.isVisible() && !w.qCylinderDock.IsEditable());
        w.Take(pCylinder);
        QVERIFY(!w.qCylinderDock.isVisible());
        w.qCylinderDock.SetItem(1, qSecond.m_nSimulation);
        QCOMPARE(w.qCylinderDock.GetItemId(), pOther->GetId());
        QVERIFY(!w.qCylinderDock.isVisible());
        CSimulationManager::Instance()->DiscardSimulation(nTirsa);
    }

    // Point texts, one table: blanks, then commas; anything else is refused.
    void pointTexts_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bOk");
        QTest::addColumn<DVector3D>("dPoint");
        QTest::newRow("two numbers") << "1.5 2" << true << DVector3D(1.5, 2, 0);
        QTest::newRow("three commas") << "1,2,3" << true << DVector3D(1, 2, 3);
        QTest::newRow("commas and blanks") << "1, 2, 3" << true << DVector3D(1, 2, 3);
        QTest::newRow("blanks around") << "  4 5 6 " << true << DVector3D(4, 5, 6);
        QTest::newRow("exponent") << "1e3 -2 0" << true << DVector3D(1000, -2, 0);
        QTest::newRow("two blanks") << "1  2 3" << false << DVector3D();
        QTest::newRow("four numbers") << "1 2 3 4" << false << DVector3D();
        QTest::newRow("letters") << "1 a 3" << false << DVector3D();
        QTest::newRow("empty") << "" << false << DVector3D();
        QTest::newRow("not finite") << "nan 1 2" << false << DVector3D();
        QTest::newRow("mixed") << "1 2,3" << false << DVector3D();
    }
    void pointTexts()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bOk);
        QFETCH(DVector3D, dPoint);
        SPhantomWorld w;
        auto* pCylinder = static_cast<CCylinderPhantom*>(w.NewPhantom(CPhantom::Cylinder, "C"));
        pCylinder->SetP0(DVector3D(7, 8, 9));
        w.Take(pCylinder);
        const int nUndos = w.Undos();
        FinishText(Child<QLineEdit>(&w.qCylinderDock, "m_pCenter1E"), sText);
        QCOMPARE(pCylinder->GetP0(), bOk ? dPoint : DVector3D(7, 8, 9));
        QCOMPARE(w.Undos(), nUndos + (bOk ? 1 : 0));
    }

    // Centres: the same point adds no step, focus keeps full precision, a
    // pick fills one face once and a typed centre ends only its own pick.
    void cylinderCentres()
    {
        SPhantomWorld w;
        auto* pCylinder = static_cast<CCylinderPhantom*>(w.NewPhantom(CPhantom::Cylinder, "C"));
        pCylinder->SetP1(DVector3D(1.0 / 3.0, 0, 0));
        w.Take(pCylinder);
        auto* pCentre1 = Child<QLineEdit>(&w.qCylinderDock, "m_pCenter1E");
        auto* pCentre2 = Child<QLineEdit>(&w.qCylinderDock, "m_pCenter2E");
        QCOMPARE(pCentre2->text(), QString("0.333333 0 0"));
        const int nUndos = w.Undos();
        emit pCentre2->editingFinished();
        FinishText(pCentre1, pCentre1->text());
        QCOMPARE(pCylinder->GetP1(), DVector3D(1.0 / 3.0, 0, 0));
        QCOMPARE(w.Undos(), nUndos);

        QSignalSpy qReceiver(&w.qCylinderDock, &CDockWidget::SignalMouseClickReceiver);
        Child<QPushButton>(&w.qCylinderDock, "m_pCenter2B")->click();
        QCOMPARE(w.qCylinderDock.GetPickMode(), qint64(1));
        QCOMPARE(qReceiver.last().at(0).value<IMouseClickReceiver*>(),
                 static_cast<IMouseClickReceiver*>(&w.qCylinderDock));
        FinishText(pCentre1, "2 2 2");
        QCOMPARE(w.qCylinderDock.GetPickMode(), qint64(1));
        w.qCylinderDock.ReceiveMouseClick(DVector3D(1.23456789, -2, 3e-7));
        QCOMPARE(pCentre2->text(), QString("1.23457 -2 3e-07"));
        QCOMPARE(pCylinder->GetP1(), DVector3D(1.23456789, -2, 3e-7));
        QCOMPARE(w.Undos(), nUndos + 2);
        QCOMPARE(w.qCylinderDock.GetPickMode(), qint64(-1));
        QCOMPARE(qReceiver.last().at(0).value<IMouseClickReceiver*>(), nullptr);
        w.qCylinderDock.ReceiveMouseClick(DVector3D(9, 9, 9));
        QCOMPARE(pCylinder->GetP1(), DVector3D(1.23456789, -2, 3e-7));
        // The stored text typed again during a pick ends it without a step.
        Child<QPushButton>(&w.qCylinderDock, "m_pCenter1B")->click();
        FinishText(pCentre1, "2 2 2");
        QCOMPARE(w.qCylinderDock.GetPickMode(), qint64(-1));
        QCOMPARE(w.Undos(), nUndos + 2);
    }

    // Radii: shown beyond the default maximum on the first refresh, focus
    // writes nothing, a zero value gets step 0, refused pairs add no step.
    void cylinderRadii()
    {
        SPhantomWorld w;
        auto* pCylinder = static_cast<CCylinderPhantom*>(w.NewPhantom(CPhantom::Cylinder, "C"));
        QVERIFY(pCylinder->SetR0(false, 0, 150.1234567));
        QVERIFY(pCylinder->SetR1(false, 2, 3));
        w.Take(pCylinder);
        auto* pInner1 = Child<QDoubleSpinBox>(&w.qCylinderDock, "m_pInner1E");
        auto* pOuter1 = Child<QDoubleSpinBox>(&w.qCylinderDock, "m_pOuter1E");
        auto* pInner2 = Child<QDoubleSpinBox>(&w.qCylinderDock, "m_pInner2E");
        QCOMPARE(pOuter1->value(), 150.123457);
        QCOMPARE(pInner1->maximum(), 150.123457);
        QCOMPARE(pInner1->singleStep(), 0.0);
        const int nUndos = w.Undos();
        emit pOuter1->editingFinished();
        emit pInner1->editingFinished();
        QCOMPARE(pCylinder->GetR0(), QPointF(0, 150.1234567));
        QCOMPARE(w.Undos(), nUndos);

        FinishSpin(pInner2, 3);
        QCOMPARE(pCylinder->GetR1(), QPointF(3, 3));
        QCOMPARE(pInner2->singleStep(), 0.3);
        QCOMPARE(w.Undos(), nUndos + 1);
        QCOMPARE(pCylinder->GetR0(), QPointF(0, 150.1234567));

        // A pair the phantom refuses: its box, no step, stored pair kept.
        pInner1->setMaximum(1000);
        FinishSpin(pInner1, 200);
        QCOMPARE(pCylinder->GetR0(), QPointF(0, 150.1234567));
        QCOMPARE(w.Undos(), nUndos + 1);
        QCOMPARE(m_qPrompt.m_qMessages.size(), 1);
        QVERIFY(m_qPrompt.m_qMessages.first().startsWith("C:Input Error:"));
    }

    // Ellipse and ellipsoid: defaults and their steps, B, angle in degrees,
    // a negative span keeping its step, values beyond the default range.
    void axisShapes()
    {
        SPhantomWorld w;
        auto* pEllipse = static_cast<CEllipsePhantom*>(w.NewPhantom(CPhantom::Ellipse, "E"));
        w.Take(pEllipse);
        QWidget* pDock = &w.qEllipseDock;
        auto* pB = Child<QDoubleSpinBox>(pDock, "m_pBE");
        auto* pAngle = Child<QDoubleSpinBox>(pDock, "m_pAngleE");
        auto* pSpan = Child<QDoubleSpinBox>(pDock, "m_pSpanE");
        QCOMPARE(Child<QLineEdit>(pDock, "m_pA1E")->text(), QString("0 0 0"));
        QCOMPARE(Child<QLineEdit>(pDock, "m_pA2E")->text(), QString("1 0 0"));
        QCOMPARE(pB->value(), 0.25);
        QCOMPARE(pB->singleStep(), 0.025);
        QCOMPARE(pAngle->singleStep(), 1.0);
        QCOMPARE(pSpan->singleStep(), 0.1);
        QCOMPARE(SubjectTable(pDock, 0)->dragDropMode(), QAbstractItemView::DropOnly);
        const int nUndos = w.Undos();
        FinishSpin(pB, 0.5);
        FinishSpin(pAngle, 45);
        FinishSpin(pSpan, -2.5);
        QCOMPARE(pEllipse->GetDouble("B", 0), 0.5);
        QCOMPARE(pEllipse->GetDouble("AngleDeg", 0), 45.0);
        QCOMPARE(pEllipse->GetDouble("Span", 0), -2.5);
        QCOMPARE(w.Undos(), nUndos + 3);
        QCOMPARE(pB->singleStep(), 0.05);
        QCOMPARE(pAngle->singleStep(), 1.0);
        QCOMPARE(pSpan->singleStep(), 0.1);
        FinishSpin(pB, 0.5);
        FinishSpin(pSpan, 0);
        QCOMPARE(pSpan->singleStep(), 0.0);
        QCOMPARE(w.Undos(), nUndos + 4);
        FinishText(Child<QLineEdit>(pDock, "m_pA1E"), "2 0");
        QCOMPARE(pEllipse->GetA1(), DVector3D(2, 0, 0));

        // Stored values beyond the default range, on a dock not yet shown.
        auto* pEllipsoid = static_cast<CEllipsoidPhantom*>(w.NewPhantom(CPhantom::Ellipsoid, "S"));
        pEllipsoid->SetB(150);
        auto* pOther = static_cast<CEllipsePhantom*>(w.NewPhantom(CPhantom::Ellipse, "E2"));
        pOther->SetSpan(150);
        w.Take(pEllipsoid);
        auto* pSB = Child<QDoubleSpinBox>(&w.qEllipsoidDock, "m_pBE");
        QCOMPARE(pSB->value(), 150.0);
        QVERIFY(!Child<QDoubleSpinBox>(&w.qEllipsoidDock, "m_pSpanE")->isVisibleTo(&w.qEllipsoidDock));
        w.Take(pOther);
        QCOMPARE(pSpan->value(), 150.0);
        const int nShown = w.Undos();
        emit pSB->editingFinished();
        emit pSpan->editingFinished();
        QCOMPARE(w.Undos(), nShown);
        // Zero is a value the ellipsoid takes; its step becomes 0.
        w.Take(pEllipsoid);
        FinishSpin(pSB, 0);
        QCOMPARE(pEllipsoid->GetDouble("B", -1), 0.0);
        QCOMPARE(pSB->singleStep(), 0.0);
        FinishText(Child<QLineEdit>(&w.qEllipsoidDock, "m_pA2E"), "1,2,3");
        QCOMPARE(pEllipsoid->GetA2(), DVector3D(1, 2, 3));
    }

    // Name, position, "Cut Outside" and the initial values store exactly
    // their keys; the stored value adds no step.
    void descriptionAndParameters()
    {
        SPhantomWorld w;
        CPhantom* pPhantom = w.NewPhantom(CPhantom::Ellipsoid, "S");
        w.Take(pPhantom);
        QWidget* pDock = &w.qEllipsoidDock;
        const int nUndos = w.Undos();
        FinishText(Child<QLineEdit>(pDock, "m_pNameE"), "S");
        FinishText(Child<QLineEdit>(pDock, "m_pNameE"), "");
        QCOMPARE(w.Undos(), nUndos);
        FinishText(Child<QLineEdit>(pDock, "m_pNameE"), "Nose");
        QCOMPARE(pPhantom->GetText(0), QString("Nose"));
        QCOMPARE(w.qEllipsoidDock.windowTitle(), QString("Phantom: Nose"));
        FinishText(Child<QLineEdit>(pDock, "m_pPosNameE"), "front");
        QCOMPARE(pPhantom->GetPositionName(), QString("front"));
        auto* pExternal = Child<QComboBox>(pDock, "m_pExternalCB");
        pExternal->setCurrentIndex(1);
        QVERIFY(pPhantom->GetBool("External", false));
        pExternal->setCurrentIndex(0);
        QVERIFY(!HasBoolKey(pPhantom, "External"));
        QCOMPARE(w.Undos(), nUndos + 4);

        auto* pCheck = Child<QCheckBox>(pDock, "m_pInitialParameterCB");
        auto* pPressure = Child<CLineEdit>(pDock, "m_pPE");
        QVERIFY(!pPressure->isEnabled() && !Child<CLineEdit>(pDock, "m_pVaporFractionE")->isEnabled());
        pCheck->click();
        QVERIFY(pPhantom->GetBool("IsShape", false) && pPressure->isEnabled());
        FinishText(pPressure, "101325");
        QCOMPARE(GetPhantomParameter(pPhantom, "Pressure"), 101325.0);
        FinishText(pPressure, "abc");
        QCOMPARE(GetPhantomParameter(pPhantom, "Pressure"), 101325.0);
        const int nSet = w.Undos();
        FinishText(pPressure, "");
        QCOMPARE(pPhantom->GetDouble("Parameter.Pressure", -1), -1.0);
        FinishText(pPressure, "999999");
        QVERIFY(pPressure->text().isEmpty());
        QCOMPARE(pPressure->placeholderText(), QString("Not Set"));
        QCOMPARE(w.Undos(), nSet + 1);
    }

    // The kill and revive tables.
    void subjects()
    {
        SPhantomWorld w;
        CPhantom* pPhantom = w.NewPhantom(CPhantom::Cylinder, "C");
        const qint64 nZone = w.pZone->GetId();
        const qint64 nTail = w.pTail->GetId();
        const qint64 nBody = w.pBody->GetId();
        // A listed id whose item is gone stays stored and is not shown.
        AddPhantomSubject(pPhantom, nTail, 0);
        AddPhantomSubject(pPhantom, 9, 0);
        w.Take(pPhantom);
        CPhantomDataDock* pDock = &w.qCylinderDock;
        QCOMPARE(SubjectTable(pDock, 0)->rowCount(), 1);
        int nUndos = w.Undos();

        // A zone and a body from the item panel; refused payloads change nothing.
        pDock->DropMimeData(0, NewItemDropData(-1, w.Sim(), {nZone, nBody}, {128, 256}).get());
        QCOMPARE(SortedSubjects(pPhantom, 0), SortedIds({nTail, 9, nZone, nBody}));
        QCOMPARE(w.Undos(), ++nUndos);
        const CPhantom* pOtherPhantom = w.NewPhantom(CPhantom::Ellipse, "E");
        pDock->DropMimeData(1, NewItemDropData(-1, w.Sim(), {pOtherPhantom->GetId()}, {32}).get());
        pDock->DropMimeData(1, NewItemDropData(-1, w.Sim() + 100, {nZone}, {128}).get());
        pDock->DropMimeData(1, NewItemDropData(7, w.Sim(), {nZone}, {128}).get());
        pDock->DropMimeData(1, NewItemDropData(-1, w.Sim(), {nZone, nBody}, {128}).get());
        QMimeData qText;
        qText.setText("1 2 3");
        pDock->DropMimeData(1, &qText);
        QCOMPARE(GetPhantomSubjects(pPhantom, 1), QVector<qint64>());
        QCOMPARE(w.Undos(), nUndos);

        // The zone's row dragged to the revive table moves it in one step.
        CTableWidget* pKill = SubjectTable(pDock, 0);
        QTableWidgetItem* pZoneRow = pKill->findItems("Wing", Qt::MatchExactly).value(0);
        QVERIFY(pZoneRow);
        std::unique_ptr<QMimeData> pRow(pDock->FillMimeData(0, {pZoneRow}));
        pDock->DropMimeData(1, pRow.get());
        QVERIFY(pPhantom->GetBool(QString("Subject.1.%1.Data").arg(nZone), false));
        QVERIFY(!HasBoolKey(pPhantom, QString("Subject.0.%1.Data").arg(nZone)));
        QCOMPARE(w.Undos(), ++nUndos);
        w.qWorld.m_pSimulation->Undo();
        QVERIFY(pPhantom->GetBool(QString("Subject.0.%1.Data").arg(nZone), false));
        QVERIFY(!HasBoolKey(pPhantom, QString("Subject.1.%1.Data").arg(nZone)));
        w.qWorld.m_pSimulation->Redo();
        pDock->SlotRefreshRelativeLists();

        // "Select Items" selects exactly the rows' items in the view.
        w.pZone->GetMainSelectable(1)->SetSelected(false);
        w.pTail->GetMainSelectable(1)->SetSelected(true);
        pKill->selectAll();
        Child<QAction>(pDock, "actionSelect_Kill_Items")->trigger();
        QVERIFY(w.pBody->GetMainSelectable(1)->IsSelected());
        QVERIFY(w.pTail->GetMainSelectable(1)->IsSelected());
        QVERIFY(!w.pZone->GetMainSelectable(1)->IsSelected());

        // Delete of the two kill rows: one step, both lists emptied of them,
        // the unknown id kept.
        nUndos = w.Undos();
        pDock->SlotDeleteItem(pKill->selectedItems(), 0);
        QCOMPARE(GetPhantomSubjects(pPhantom, 0), QVector<qint64>({9}));
        QCOMPARE(pKill->rowCount(), 0);
        QCOMPARE(w.Undos(), nUndos + 1);

        // The check list: bodies before zones, listed items ticked; an
        // unchanged list writes nothing and keeps id 9.
        int nHullGroup = -1;
        int nWingGroup = -1;
        QStringList qTicked;
        m_qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            auto* pTree = qDialog.findChild<QTreeWidget*>("m_pTreeWidget");
            for (int i = 0; pTree && i < pTree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* pGroup = pTree->topLevelItem(i);
                for (int j = 0; j < pGroup->childCount(); ++j) {
                    const QString sText = pGroup->child(j)->text(0);
                    if (sText.contains("Hull"))
                        nHullGroup = i;
                    if (sText.contains("Wing"))
                        nWingGroup = i;
                    if (pGroup->child(j)->checkState(0) == Qt::Checked)
                        qTicked << sText;
                }
            }
            QMetaObject::invokeMethod(&qDialog, "on_m_pOKB_clicked");
            return qDialog.result();
        };
        m_qPrompt.m_qMenuChoices << 1;
        nUndos = w.Undos();
        pDock->SlotMouseRelease(Qt::RightButton, 1);
        QVERIFY(!Child<QAction>(pDock, "actionSelect_Revive_Items")->isEnabled());
        QVERIFY(nHullGroup >= 0 && nHullGroup < nWingGroup);
        QCOMPARE(qTicked.size(), 1);
        QVERIFY(qTicked.first().contains("Wing"));
        QCOMPARE(w.Undos(), nUndos);
        QCOMPARE(GetPhantomSubjects(pPhantom, 0), QVector<qint64>({9}));
        // Left and middle releases open no menu.
        pDock->SlotMouseRelease(Qt::LeftButton, 0);
        pDock->SlotMouseRelease(Qt::MiddleButton, 0);
        QVERIFY(m_qPrompt.m_qDialogRunners.isEmpty());

        // A subject deleted from the simulation leaves its table.
        w.qWorld.m_pSimulation->RemoveItem(nZone, -1);
        QCOMPARE(SubjectTable(pDock, 1)->rowCount(), 0);
    }

    // A right-click on a table shows its menu entries as they stand: without
    // a selected row "Select Items" is disabled and choosing it runs
    // nothing; on a selected row it is enabled and selects that row's item.
    void contextMenuShowsTheEntriesState_data()
    {
        QTest::addColumn<int>("nList");
        QTest::addColumn<QString>("sModify");
        QTest::newRow("kill table") << 0 << "Modify Killed Items";
        QTest::newRow("revive table") << 1 << "Modify Revive Items";
    }
    void contextMenuShowsTheEntriesState()
    {
        QFETCH(int, nList);
        QFETCH(QString, sModify);
        SPhantomWorld w;
        CPhantom* pPhantom = w.NewPhantom(CPhantom::Cylinder, "C");
        AddPhantomSubject(pPhantom, w.pZone->GetId(), nList);
        w.Take(pPhantom);
        CPhantomDataDock* pDock = &w.qCylinderDock;
        CTableWidget* pTable = SubjectTable(pDock, nList);
        QCOMPARE(pTable->rowCount(), 1);
        auto* pToolBox = Child<QToolBox>(pDock, "m_pToolBox");
        for (int i = 0; i < pToolBox->count(); ++i)
            if (pToolBox->widget(i)->isAncestorOf(pTable))
                pToolBox->setCurrentIndex(i);
        pDock->resize(420, 760);
        pDock->show();
        QVERIFY(QTest::qWaitForWindowExposed(pDock));
        ISelectable* pWing = w.pZone->GetMainSelectable(CKovraZoneWorld::FirstView);
        ISelectable* pTail = w.pTail->GetMainSelectable(CKovraZoneWorld::FirstView);
        pWing->SetSelected(false);
        pTail->SetSelected(true);

        pTable->clearSelection();
        const QPoint qBelowTheRow(5, pTable->viewport()->height() - 5);
        QVERIFY(!pTable->itemAt(qBelowTheRow));
        m_qPrompt.m_qMenuChoices << 0;
        QTest::mouseClick(pTable->viewport(), Qt::RightButton, {}, qBelowTheRow);
        QCOMPARE(m_qPrompt.m_qMessages.last(), "M:Select Items (disabled)|" + sModify);
        QVERIFY(!pWing->IsSelected());
        QVERIFY(pTail->IsSelected());

        pTable->selectRow(0);
        m_qPrompt.m_qMenuChoices << 0;
        QTest::mouseClick(pTable->viewport(), Qt::RightButton, {}, pTable->visualItemRect(pTable->item(0, 0)).center());
        QCOMPARE(m_qPrompt.m_qMessages.last(), "M:Select Items|" + sModify);
        QVERIFY(pWing->IsSelected());
        QVERIFY(!pTail->IsSelected());
        pDock->hide();
    }

    // A phantom deleted while shown empties and disables the dock; further
    // edits reach nothing.
    void deletedPhantom()
    {
        SPhantomWorld w;
        CPhantom* pPhantom = w.NewPhantom(CPhantom::Ellipse, "E");
        w.Take(pPhantom);
        auto* pA1 = Child<QLineEdit>(&w.qEllipseDock, "m_pA1E");
        auto* pB = Child<QDoubleSpinBox>(&w.qEllipseDock, "m_pBE");
        w.qWorld.m_pSimulation->RemoveItem(pPhantom->GetId(), -1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.qEllipseDock.GetItemId(), qint64(-1));
        QVERIFY(pA1->text().isEmpty() && !pA1->isEnabled());
        QCOMPARE(pB->value(), 1.0);
        const int nUndos = w.Undos();
        FinishText(pA1, "1 2 3");
        FinishSpin(pB, 3);
        w.qEllipseDock.DropMimeData(0, NewItemDropData(-1, w.Sim(), {w.pZone->GetId()}, {128}).get());
        w.qEllipseDock.ReceiveMouseClick(DVector3D(1, 1, 1));
        QCOMPARE(w.Undos(), nUndos);
    }
};

QTEST_MAIN(TestPhantomDataDocks)
#include "tst_phantomdatadocks.moc"
