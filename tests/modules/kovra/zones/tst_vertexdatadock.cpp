// The vertex dock over a Kovra simulation in two views: the fields, typed
// coordinates (empty, exponent, letters, focus passing through), names,
// repeated picks, analysis simulations, and what happens when the vertex
// goes or the dock closes.
#include "docks/lineedit.h"
#include "modules/kovra/zones/vertex.h"
#include "modules/kovra/zones/vertexdatadock.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "mainwindow/mouseclickreceiver.h"

class TestVertexDataDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

    struct SWorld
    {
        CKovraZoneWorld qWorld;
        CVertexDataDock qDock;
        CVertex* pVertex = nullptr;

        SWorld()
        {
            pVertex = AddVertex("V");
            QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), &qDock,
                             SLOT(SlotSelectableDeleted(ISelectable*)));
            Take(pVertex);
        }
        CVertex* AddVertex(const QString& sName)
        {
            auto* p = dynamic_cast<CVertex*>(qWorld.AddItem(8));
            p->SetText(0, sName);
            p->CreateMainSelectable(-1);
            return p;
        }
        void Take(CItem* pItem) { qDock.SlotSelectableDoubleClicked(pItem->GetMainSelectable(CKovraZoneWorld::FirstView)); }
        CLineEdit* Edit(const char* szName) { return qDock.findChild<CLineEdit*>(szName); }
        QLineEdit* Text(const char* szName) { return qDock.findChild<QLineEdit*>(szName); }
        DVector3D Point() const { return pVertex->GetDVector3D("1D.XYZ", DVector3D(0, 0, 0)); }
        int Undos() const { return qWorld.m_pSimulation->GetUndoCount(); }
        qint64 Sim() const { return qWorld.m_nSimulation; }
        // Types a text, as the user does, and leaves the field.
        void Type(QLineEdit* pEdit, const QString& sText)
        {
            pEdit->setText(sText);
            pEdit->setModified(true);
            emit pEdit->editingFinished();
        }
    };

private slots:
    void initTestCase()
    {
        qRegisterMetaType<IMouseClickReceiver*>("IMouseClickReceiver*");
    }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The fields show 6 significant digits; focus through them stores
    // nothing; typed texts store as the field says.
    void coordinates()
    {
        SWorld w;
        w.pVertex->SetDVector3D("1D.XYZ", DVector3D(0.1234567, 1234567, -0.5), DVector3D(0, 0, 0));
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.Edit("m_pXE")->text(), QString("0.123457"));
        QCOMPARE(w.Edit("m_pYE")->text(), QString("1.23457e+06"));
        QCOMPARE(w.qDock.windowTitle(), QString("Vertex: V"));
        int nUndos = w.Undos();
        emit w.Edit("m_pXE")->editingFinished();
        QCOMPARE(w.Point(), DVector3D(0.1234567, 1234567, -0.5));
        QCOMPARE(w.Undos(), nUndos);

        w.Type(w.Edit("m_pZE"), "1e3");
        QCOMPARE(w.Point(), DVector3D(0.1234567, 1234567, 1000));
        QCOMPARE(w.Undos(), ++nUndos);
        w.Type(w.Edit("m_pXE"), "");
        QCOMPARE(w.Point().x, 0.0);
        QCOMPARE(w.Undos(), ++nUndos);
        w.Type(w.Edit("m_pYE"), "abc");
        w.Type(w.Edit("m_pYE"), "inf");
        QCOMPARE(w.Point().y, 1234567.0);
        QCOMPARE(w.Undos(), nUndos);
        // Back at the origin the entry goes.
        w.Type(w.Edit("m_pYE"), "0");
        w.Type(w.Edit("m_pZE"), "0");
        QCOMPARE(w.pVertex->GetDVector3D("1D.XYZ", DVector3D(9, 9, 9)), DVector3D(9, 9, 9));
        auto* pShown = dynamic_cast<CVertexSelectable*>(w.pVertex->GetMainSelectable(CKovraZoneWorld::SecondView));
        QVERIFY(pShown);
        QCOMPARE(pShown->GetXYZ(), DVector3D(0, 0, 0));
        w.Type(w.Edit("m_pXE"), "2");
        QCOMPARE(pShown->GetXYZ(), DVector3D(2, 0, 0));
    }

    // Names: empty refused, the same name no step, a new one one step.
    void names()
    {
        SWorld w;
        const int nUndos = w.Undos();
        w.Type(w.Text("m_pNameE"), "");
        QCOMPARE(w.pVertex->GetText(0), QString("V"));
        QCOMPARE(w.Text("m_pNameE")->text(), QString());
        w.Type(w.Text("m_pNameE"), "V");
        QCOMPARE(w.Undos(), nUndos);
        w.Type(w.Text("m_pNameE"), "Tip");
        w.Type(w.Text("m_pPositionE"), "Nose");
        QCOMPARE(w.pVertex->GetText(0), QString("Tip"));
        QCOMPARE(w.pVertex->GetDisplayText(), QString("Tip @ Nose"));
        QCOMPARE(w.qDock.windowTitle(), QString("Vertex: Tip @ Nose"));
        QCOMPARE(w.Undos(), nUndos + 2);
        w.Type(w.Text("m_pPositionE"), "");
        QCOMPARE(w.pVertex->GetDisplayText(), QString("Tip"));
    }

    // Every picked point moves the vertex until the dock closes; closing
    // gives up the picks and forgets the vertex of the simulation.
    void picking()
    {
        SWorld w;
        QSignalSpy qReceiver(&w.qDock, &CDockWidget::SignalMouseClickReceiver);
        w.qDock.findChild<QPushButton*>("m_pPickB")->click();
        QCOMPARE(qReceiver.count(), 1);
        QCOMPARE(qReceiver.at(0).at(0).value<IMouseClickReceiver*>(), static_cast<IMouseClickReceiver*>(&w.qDock));
        const int nUndos = w.Undos();
        w.qDock.ReceiveMouseClick(DVector3D(1.23456789, -2, 3e-7));
        QCOMPARE(w.Edit("m_pXE")->text(), QString("1.23457"));
        QCOMPARE(w.Point(), DVector3D(1.23457, -2, 3e-7));
        w.qDock.ReceiveMouseClick(DVector3D(4, 5, 6));
        QCOMPARE(w.Point(), DVector3D(4, 5, 6));
        QCOMPARE(w.Undos(), nUndos + 2);
        QCOMPARE(qReceiver.count(), 1);

        w.qDock.findChild<QPushButton*>("m_pCloseB")->click();
        QVERIFY(!w.qDock.isVisible());
        QCOMPARE(qReceiver.count(), 2);
        QCOMPARE(qReceiver.last().at(0).value<IMouseClickReceiver*>(), nullptr);
        w.qDock.SetItem(1, w.Sim());
        QCOMPARE(w.qDock.windowTitle(), QString("Vertex: Not Selected"));
        QVERIFY(!w.Edit("m_pXE")->isEnabled());
        w.qDock.ReceiveMouseClick(DVector3D(7, 7, 7));
        QCOMPARE(w.Point(), DVector3D(4, 5, 6));
    }

    // A deleted vertex clears and disables the dock, and a later point
    // changes nothing; an analysis simulation shows its vertex read-only;
    // a simulation of another kind closes the dock.
    void lifecycle()
    {
        SWorld w;
        w.qDock.findChild<QPushButton*>("m_pPickB")->click();
        w.qWorld.m_pSimulation->RemoveItem(w.pVertex->GetId(), -1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.qDock.windowTitle(), QString("Vertex: Not Selected"));
        QVERIFY(w.Edit("m_pXE")->text().isEmpty());
        QVERIFY(!w.Edit("m_pXE")->isEnabled());
        w.qDock.ReceiveMouseClick(DVector3D(1, 2, 3));
        QVERIFY(w.Edit("m_pXE")->text().isEmpty());
        w.Type(w.Edit("m_pXE"), "5");
        w.Type(w.Text("m_pNameE"), "Gone");

        CVertex* pOther = w.AddVertex("W");
        w.qWorld.m_pSimulation->SetMode(2);
        w.Take(pOther);
        QCOMPARE(w.qDock.windowTitle(), QString("Vertex: W"));
        QVERIFY(!w.Edit("m_pXE")->isEnabled());
        w.qDock.SetItem(1, 987654);
        QVERIFY(!w.qDock.IsEditable());
        QVERIFY(!w.qDock.isVisible());
    }
};

QTEST_MAIN(TestVertexDataDock)
#include "tst_vertexdatadock.moc"
