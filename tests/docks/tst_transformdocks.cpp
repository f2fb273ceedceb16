// The four docks that move the selected items (translate, rotate, scale,
// mirror), opened from the main window's commands on a selection: where an
// item point ends up after OK, one undo step per OK and none for a transform
// that changes nothing, the preview on the selection's drawables while a
// dock is open and gone after every way of closing, inputs shown again at
// the next opening, typed text that is refused, and a selectable deleted
// while it is listed. Then the display-extension dialog: what it writes,
// what it shows, and the instance copies the view gets.
#include "core/geometry.h"
#include "core/preferences.h"
#include "docks/displayextensiondialog.h"
#include "docks/rotatedatadock.h"
#include "docks/scaledatadock.h"
#include "mainwindow/dockvaluestore.h"
#include "mainwindow/mainwindow.h"
#include "postprocessing/mirrordatadock.h"
#include "postprocessing/translatedatadock.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/displaysimulation.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testselectable.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One main window and its docks serve all cases, while init gives each case a fresh simulation
// with one item, one selectable and one drawable. A case opens a dock through the window's slot,
// which works on the selection of that moment, so the selection has to be set first. Results are
// read in three places: the item's "Grid.Transform" matrix for what OK committed, the undo count
// for the steps, and the drawable's mirror transform for the preview. The managers and the dock
// value store are shared by the whole process, so init and cleanup reset them around each case.
const qint64 View = 1; // the window's first 3-D view

// Finds a child by object name at any depth, provided it is a T or derives from it. Callers here
// use the result unchecked, so the warning is what names a missing or wrongly typed widget in the
// log.
template <class T>
T* Child(QWidget* pDock, const char* szName)
{
    T* p = pDock->findChild<T*>(QString::fromLatin1(szName));
    if (!p)
        qWarning("no widget %s", szName);
    return p;
}

// setText emits textChanged, and only if the text differs, but neither editingFinished nor
// returnPressed. This helper therefore suits the fields that react while the user is still typing,
// such as the rotation angle.
void Type(QWidget* pDock, const char* szName, const QString& sText)
{
    Child<QLineEdit>(pDock, szName)->setText(sText);
}

// Types the text and leaves the field, as a user does.
void TypeAndLeave(QWidget* pDock, const char* szName, const QString& sText)
{
    QLineEdit* p = Child<QLineEdit>(pDock, szName);
    p->setText(sText);
    // setText does not emit this signal and no focus moves here, so it is raised by hand. The
    // scale dock's fields take their text at this point.
    emit p->editingFinished();
}

// A real Return key would emit editingFinished as well. Raising returnPressed alone proves that
// the field reacts to Return itself.
void TypeAndReturn(QWidget* pDock, const char* szName, const QString& sText)
{
    QLineEdit* p = Child<QLineEdit>(pDock, szName);
    p->setText(sText);
    emit p->returnPressed();
}

// Looking for QAbstractButton lets one helper serve push buttons and radio buttons. click() does
// nothing on a disabled button, so the button must be enabled at that moment for the case to go on
// as written.
void Click(QWidget* pDock, const char* szName)
{
    Child<QAbstractButton>(pDock, szName)->click();
}

// Rotations go through sines and cosines, and the cosine of pi/2 comes out near 6e-17 instead of
// 0, so points are compared by distance. The limit is absolute, which suits the small coordinates
// used here.
bool Near(const DVector3D& a, const DVector3D& b)
{
    return (a - b).Length() < 1e-9;
}

QString Text(const DVector3D& d)
{
    return QString("(%1, %2, %3)").arg(d.x).arg(d.y).arg(d.z);
}

} // namespace

// addColumn and QFETCH identify the type of a column through Qt's meta-type system, so both types
// have to be declared to it. The macro specializes a Qt template and therefore stands outside the
// unnamed namespace.
Q_DECLARE_METATYPE(DVector3D)
Q_DECLARE_METATYPE(std::function<void(CMainWindow&)>)

class TestTransformDocks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    // Lives from initTestCase to cleanupTestCase, so the docks and the values in their widgets
    // outlast a single case.
    std::unique_ptr<CMainWindow> m_pWindow;
    CDisplaySimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    qint64 m_nItemId = -1;
    // Valid within one case only: init creates it, and cleanup unregisters it and sets the pointer
    // to null.
    CTestSelectable* m_pSelectable = nullptr;
    CTestDrawable* m_pDrawable = nullptr;

    // An item without a stored matrix yields the default one. An untouched item and an item whose
    // only step was undone can thus both be compared with DMatrix4x4(). The item is looked up anew
    // on each call, so no pointer to it is kept across an undo.
    DMatrix4x4 ItemMatrix() const
    {
        return m_pSimulation->FindItem(m_nItemId, -1)->GetMatrix("Grid.Transform", DMatrix4x4());
    }
    void SelectItem()
    {
        CSelectableManager::Instance()->SetSelection(View, m_nSimulationId, {m_pSelectable});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // Has to come before the QSettings below and before the window: on Unix, Qt derives the
        // user's settings path from this variable. Set later, the clear() in the next line would
        // hit the developer's own settings.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        // One window for every case: the modules' tool bars join only one.
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->show();
    }

    void cleanupTestCase()
    {
        m_pWindow.reset();
        // Objects released with deleteLater wait for an event loop to destroy them. Sending the
        // pending events by hand destroys them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The order follows the ids: the manager hands out the simulation id, the item is created in
    // that simulation, and the selectable needs both ids. The selection comes last, because it
    // lists the finished selectable.
    void init()
    {
        // The docks' stored inputs live as long as the process: an empty
        // record, which the docks skip, stands for a fresh start.
        for (qint64 nId = 0; nId < 4; ++nId)
            CDockValueStore::Instance()->SetValue(nId, QByteArray());
        m_pSimulation = new CDisplaySimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, View);
        CSimulationManager::Instance()->SetActiveSimulationId(View, m_nSimulationId);
        // The window is told explicitly about the new active simulation, as is done after the id
        // changes in the closing test.
        m_pWindow->SlotActiveSimulationChanged();
        m_nItemId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        m_pSelectable = new CTestSelectable(1, m_nSimulationId, View, m_nItemId);
        m_pDrawable = m_pSelectable->AddTestDrawable();
        SelectItem();
    }

    // Runs after failed cases too, when a dock may still be open. The docks are closed first, so
    // that they end their previews while the selectable still exists; the selectable goes next,
    // and the simulation it refers to last.
    void cleanup()
    {
        // A braced list in a range-for needs one element type, hence the casts of the four dock
        // classes to their common base.
        for (CDockWidget* p : {static_cast<CDockWidget*>(m_pWindow->GetTranslateDock()),
                               static_cast<CDockWidget*>(m_pWindow->GetRotateDock()),
                               static_cast<CDockWidget*>(m_pWindow->GetScaleDock()),
                               static_cast<CDockWidget*>(m_pWindow->GetMirrorDock())})
            p->CloseDock();
        CSelectableManager::Instance()->UnregisterSelectable(m_pSelectable, true);
        m_pSelectable = nullptr;
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A simulation left behind here would leak into the next case, so the leak is reported
        // where it arises.
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    }

    // A row holds the user's gestures as a function, one point, and the place where that point
    // must end up. The lambdas are wrapped in std::function explicitly, since the streaming
    // operator takes the type from its argument and that type has to match the column's.
    void okMovesItemPoints_data()
    {
        QTest::addColumn<std::function<void(CMainWindow&)>>("fnDrive");
        QTest::addColumn<DVector3D>("dPoint");
        QTest::addColumn<DVector3D>("dExpected");

        // The direction is left at the initial X axis. A positive angle follows the right-hand
        // rule, so a quarter turn takes +Y to +Z.
        QTest::newRow("rotate 90 about X") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotRotate();
            Type(w.GetRotateDock(), "m_pRotateAngleE", "90");
            Click(w.GetRotateDock(), "m_pApplyB");
        }) << DVector3D(0, 1, 0) << DVector3D(0, 0, 1);
        // The point lies 1 to the right of the axis x = 1, so half a turn puts it 1 to the left,
        // at the origin. The start is typed before the direction on purpose: choosing a direction
        // sets the end point from the start, here to (1,0,1), whereas typing a start leaves the
        // end point where it was.
        QTest::newRow("rotate 180 about Z through (1,0,0)") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotRotate();
            CRotateDataDock* p = w.GetRotateDock();
            Type(p, "m_pXStartE", "1");
            Child<QComboBox>(p, "m_pRotationAxisE")->setCurrentIndex(2);
            Type(p, "m_pRotateAngleE", "180");
            Click(p, "m_pApplyB");
        }) << DVector3D(2, 0, 0) << DVector3D(0, 0, 0);
        QTest::newRow("rotate about two picked points") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotRotate();
            CRotateDataDock* p = w.GetRotateDock();
            Click(p, "m_pPointRotationCB");
            // Pressing the button makes the end point the target of the next pick; without it the
            // rotate dock ignores the click. The start point is left at the origin.
            Click(p, "m_pEndPointB");
            p->ReceiveMouseClick(DVector3D(0, 0, 5)); // the Z axis through the origin
            Type(p, "m_pRotateAngleE", "90");
            Click(p, "m_pApplyB");
        }) << DVector3D(1, 0, 0) << DVector3D(0, 1, 0);
        // The anchor stays fixed and distances from it double: x = 1 + 2 * (2 - 1) = 3, while y
        // and z already equal the anchor's 1 and do not move.
        QTest::newRow("scale 2 about (1,1,1)") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotScale();
            TypeAndLeave(w.GetScaleDock(), "m_pScaleFactorE", "2");
            TypeAndLeave(w.GetScaleDock(), "m_pAnchorPointE", "1 1 1");
            Click(w.GetScaleDock(), "m_pApplyB");
        }) << DVector3D(2, 1, 1) << DVector3D(3, 1, 1);
        // With the anchor at the origin the factor applies to the coordinates directly, so (4,2,0)
        // is halved to (2,1,0).
        QTest::newRow("scale 0.5 about a picked origin") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotScale();
            TypeAndLeave(w.GetScaleDock(), "m_pScaleFactorE", "0.5");
            Click(w.GetScaleDock(), "m_pAnchorPointB");
            w.GetScaleDock()->ReceiveMouseClick(DVector3D(0, 0, 0));
            Click(w.GetScaleDock(), "m_pApplyB");
        }) << DVector3D(4, 2, 0) << DVector3D(2, 1, 0);
        // The translate dock takes picks as soon as it is open, with no button pressed first. The
        // offset is the second pick minus the first, (4,6,3) - (1,2,3) = (3,4,0), of length 5,
        // which takes (1,1,1) to (4,5,1).
        QTest::newRow("translate by two picks") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotTranslate();
            CTranslateDataDock* p = w.GetTranslateDock();
            p->ReceiveMouseClick(DVector3D(1, 2, 3));
            p->ReceiveMouseClick(DVector3D(4, 6, 3));
            p->ReceiveMouseClick(DVector3D(100, 100, 100)); // a third pick changes nothing
            QCOMPARE(Child<QLabel>(p, "m_pDistanceE")->text(), QString("5"));
            QCOMPARE(Child<QLineEdit>(p, "m_pOffsetE")->text(), QString("3 4 0"));
            Click(p, "m_pApplyB");
        }) << DVector3D(1, 1, 1) << DVector3D(4, 5, 1);
        // Blanks around the text are accepted. A typed vector counts from a start point at 0, and
        // the distance is the square root of 1 + 4 + 9, shown with eight significant digits.
        QTest::newRow("translate by a typed vector") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotTranslate();
            CTranslateDataDock* p = w.GetTranslateDock();
            TypeAndReturn(p, "m_pOffsetE", " 1 2 3 ");
            QCOMPARE(Child<QLabel>(p, "m_pDistanceE")->text(), QString("3.7416574"));
            QCOMPARE(Child<QLabel>(p, "m_pStartPointXE")->text(), QString("0"));
            Click(p, "m_pApplyB");
        }) << DVector3D(0, 0, 0) << DVector3D(1, 2, 3);
        // The dock first offers the Y plane, index 1, so the row has to choose index 0. Mirroring
        // there turns the sign of x and keeps y and z.
        QTest::newRow("mirror through X plane") << std::function<void(CMainWindow&)>([](CMainWindow& w) {
            w.SlotMirror();
            Child<QComboBox>(w.GetMirrorDock(), "m_pMirrorPlaneCB")->setCurrentIndex(0);
            Click(w.GetMirrorDock(), "m_pApplyB");
        }) << DVector3D(2, 5, 1) << DVector3D(-2, 5, 1);
    }

    void okMovesItemPoints()
    {
        QFETCH(std::function<void(CMainWindow&)>, fnDrive);
        QFETCH(DVector3D, dPoint);
        QFETCH(DVector3D, dExpected);
        // A failing QCOMPARE inside a row's function returns from that function only, so the
        // checks below still run and may report further failures.
        fnDrive(*m_pWindow);
        const DVector3D dMoved = ItemMatrix().Map(dPoint);
        QVERIFY2(Near(dMoved, dExpected), qPrintable(Text(dMoved)));
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        // The preview is gone and so is every dock.
        QVERIFY(!m_pDrawable->IsMirrored());
        for (QWidget* p : {static_cast<QWidget*>(m_pWindow->GetTranslateDock()),
                           static_cast<QWidget*>(m_pWindow->GetRotateDock()),
                           static_cast<QWidget*>(m_pWindow->GetScaleDock()),
                           static_cast<QWidget*>(m_pWindow->GetMirrorDock())})
            QVERIFY(!p->isVisible());
        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(ItemMatrix(), DMatrix4x4());
    }

    void transformsThatChangeNothingAddNoStep()
    {
        // Zero angle; equal points; factor 1; a zero offset.
        m_pWindow->SlotRotate();
        Click(m_pWindow->GetRotateDock(), "m_pApplyB");
        m_pWindow->SlotRotate();
        CRotateDataDock* pRotate = m_pWindow->GetRotateDock();
        Type(pRotate, "m_pRotateAngleE", "30");
        Click(pRotate, "m_pPointRotationCB");
        // The start is at the origin, so an end point of (0,0,0) leaves an axis of length zero,
        // and the 30 degrees have nothing to turn about.
        for (const char* sz : {"m_pXEndE", "m_pYEndE", "m_pZEndE"})
            Type(pRotate, sz, "0");
        QVERIFY(!m_pDrawable->IsMirrored()); // no axis: no preview
        Click(pRotate, "m_pApplyB");
        m_pWindow->SlotScale();
        Click(m_pWindow->GetScaleDock(), "m_pApplyB");
        m_pWindow->SlotTranslate();
        Click(m_pWindow->GetTranslateDock(), "m_pApplyB");
        // Counted once after four OKs: zero shows that none of them added a step.
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
        QCOMPARE(ItemMatrix(), DMatrix4x4());

        // An empty selection: the mirror dock stays open without preview.
        CSelectableManager::Instance()->SetSelection(View, m_nSimulationId, {});
        m_pWindow->SlotMirror();
        Click(m_pWindow->GetMirrorDock(), "m_pApplyB");
        QVERIFY(m_pWindow->GetMirrorDock()->isVisible());
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
    }

    // Each OK adds to the matrix the item already has, so 45 + 45 degrees take +Y to +Z. Undoing
    // one step must leave the first rotation in place, which puts the point at (0, 0.7071,
    // 0.7071). The dock is opened anew in each pass because OK closes it.
    void twoRotationsBy45AreOneBy90InTwoSteps()
    {
        for (int i = 0; i < 2; ++i) {
            m_pWindow->SlotRotate();
            Type(m_pWindow->GetRotateDock(), "m_pRotateAngleE", "45");
            Click(m_pWindow->GetRotateDock(), "m_pApplyB");
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), 2);
        QVERIFY(Near(ItemMatrix().Map(DVector3D(0, 1, 0)), DVector3D(0, 0, 1)));
        QVERIFY(m_pSimulation->Undo());
        QVERIFY(Near(ItemMatrix().Map(DVector3D(0, 1, 0)), DVector3D(0, std::sqrt(0.5), std::sqrt(0.5))));
    }

    void previewEndsWhateverClosesTheDock_data()
    {
        QTest::addColumn<int>("nDock");
        QTest::addColumn<int>("nClose"); // 0 Cancel, 1 active simulation changed, 2 another dock opens
        const char* szDocks[] = {"translate", "rotate", "scale", "mirror"};
        const char* szCloses[] = {"Cancel", "simulation change", "other dock"};
        // Crosses the docks with the ways of closing, 4 * 3 = 12 rows. newRow copies the name, so
        // passing a pointer into a temporary string is enough.
        for (int d = 0; d < 4; ++d)
            for (int c = 0; c < 3; ++c)
                QTest::newRow(qPrintable(QString("%1, %2").arg(szDocks[d], szCloses[c]))) << d << c;
    }

    void previewEndsWhateverClosesTheDock()
    {
        QFETCH(int, nDock);
        QFETCH(int, nClose);
        CMainWindow& w = *m_pWindow;
        CDockWidget* pDock = nullptr;
        DVector3D dExpected;
        // Each branch brings the dock to a state with a real preview and notes where the origin
        // must land in it. Mirror needs no input, since reflection in a plane always changes
        // something.
        switch (nDock) {
        case 0:
            w.SlotTranslate();
            pDock = w.GetTranslateDock();
            TypeAndReturn(pDock, "m_pOffsetE", "1 0 0");
            dExpected = DVector3D(1, 0, 0);
            break;
        case 1:
            w.SlotRotate();
            pDock = w.GetRotateDock();
            Type(pDock, "m_pRotateAngleE", "90");
            dExpected = DVector3D(0, 0, 0);
            break;
        case 2:
            w.SlotScale();
            pDock = w.GetScaleDock();
            TypeAndLeave(pDock, "m_pScaleFactorE", "3");
            dExpected = DVector3D(0, 0, 0);
            break;
        default:
            w.SlotMirror();
            pDock = w.GetMirrorDock();
            dExpected = DVector3D(0, 0, 0);
            break;
        }
        QVERIFY(pDock->isVisible());
        QVERIFY(m_pDrawable->IsMirrored());
        const DMatrix4x4& dPreview = m_pDrawable->GetMirrorTransform().m_dMatrix;
        QVERIFY(Near(dPreview.Map(DVector3D(0, 0, 0)), dExpected));
        // Rotation, scaling and mirroring all leave the origin where it is, so the point check
        // above would also pass for an empty preview. This line rules that out.
        QVERIFY(!dPreview.IsIdentity());

        if (nClose == 0) {
            Click(pDock, "m_pCancelB");
        } else if (nClose == 1) {
            // Switches to no simulation and back again. Returning to the same simulation must
            // neither reopen the dock nor revive its preview.
            CSimulationManager::Instance()->SetActiveSimulationId(View, -1);
            w.SlotActiveSimulationChanged();
            CSimulationManager::Instance()->SetActiveSimulationId(View, m_nSimulationId);
            w.SlotActiveSimulationChanged();
        } else {
            // The other dock gets no selection, so it draws no preview.
            CSelectableManager::Instance()->SetSelection(View, m_nSimulationId, {});
            // Scale serves as the other dock, except when it is the one under test; then rotate
            // takes its place.
            if (nDock == 2)
                w.SlotRotate();
            else
                w.SlotScale();
        }
        QVERIFY(!pDock->isVisible());
        QVERIFY(!m_pDrawable->IsMirrored());
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
    }

    void mirrorTitleBarCloseEndsThePreview()
    {
        m_pWindow->SlotMirror();
        QVERIFY(m_pDrawable->IsMirrored());
        // close() goes past the OK and Cancel buttons and past CloseDock, so the preview has to
        // end with the closing of the widget itself.
        m_pWindow->GetMirrorDock()->close();
        QVERIFY(!m_pWindow->GetMirrorDock()->isVisible());
        QVERIFY(!m_pDrawable->IsMirrored());
    }

    void inputsComeBackAtTheNextOpening()
    {
        CMainWindow& w = *m_pWindow;
        // Rotate: closed in two-point mode.
        w.SlotRotate();
        CRotateDataDock* pRotate = w.GetRotateDock();
        Type(pRotate, "m_pRotateAngleE", "30");
        Child<QComboBox>(pRotate, "m_pRotationAxisE")->setCurrentIndex(1);
        Click(pRotate, "m_pPointRotationCB");
        Type(pRotate, "m_pZEndE", "7");
        // Cancel drops the preview but must still store the inputs. The same holds for the three
        // docks below.
        Click(pRotate, "m_pCancelB");
        // Scale, translate and mirror.
        w.SlotScale();
        TypeAndLeave(w.GetScaleDock(), "m_pScaleFactorE", "2.5");
        // Two numbers are enough for an anchor: the third coordinate becomes 0, while the text
        // stays "1 2" and comes back that way.
        TypeAndLeave(w.GetScaleDock(), "m_pAnchorPointE", "1 2");
        Click(w.GetScaleDock(), "m_pCancelB");
        w.SlotTranslate();
        w.GetTranslateDock()->ReceiveMouseClick(DVector3D(1, 1, 1));
        w.GetTranslateDock()->ReceiveMouseClick(DVector3D(2, 3, 1));
        Click(w.GetTranslateDock(), "m_pCancelB");
        w.SlotMirror();
        QCOMPARE(Child<QComboBox>(w.GetMirrorDock(), "m_pMirrorPlaneCB")->currentIndex(), 1); // "Y Plane" first
        Child<QComboBox>(w.GetMirrorDock(), "m_pMirrorPlaneCB")->setCurrentIndex(2);
        Click(w.GetMirrorDock(), "m_pCancelB");

        w.SlotRotate();
        QCOMPARE(Child<QLineEdit>(pRotate, "m_pRotateAngleE")->text(), QString("30"));
        QCOMPARE(Child<QComboBox>(pRotate, "m_pRotationAxisE")->currentIndex(), 1);
        // The two-point mode is not restored: the axis button is checked again although the dock
        // was closed with the other one.
        QVERIFY(Child<QRadioButton>(pRotate, "m_pRotationAxisCB")->isChecked());
        QVERIFY(!Child<QComboBox>(pRotate, "m_pRotationAxisE")->isEnabled());
        QVERIFY(!Child<QLineEdit>(pRotate, "m_pZEndE")->isEnabled());
        // Direction Y from the origin gave the end point (0,1,0), and the typed Z made it (0,1,7).
        // Getting 7 back shows that the stored point is used and not recomputed from the
        // direction.
        QVERIFY(Near(pRotate->GetEndPoint(), DVector3D(0, 1, 7)));
        QVERIFY(m_pDrawable->IsMirrored()); // previewed at once on the new selection
        Click(pRotate, "m_pCancelB");

        w.SlotScale();
        QCOMPARE(Child<QLineEdit>(w.GetScaleDock(), "m_pScaleFactorE")->text(), QString("2.5"));
        QCOMPARE(Child<QLineEdit>(w.GetScaleDock(), "m_pAnchorPointE")->text(), QString("1 2"));
        QCOMPARE(w.GetScaleDock()->GetScaleFactor(), 2.5);
        QVERIFY(Near(w.GetScaleDock()->GetAnchorPoint(), DVector3D(1, 2, 0)));
        Click(w.GetScaleDock(), "m_pCancelB");

        w.SlotTranslate();
        QCOMPARE(Child<QLabel>(w.GetTranslateDock(), "m_pEndPointYE")->text(), QString("3"));
        // The picks (1,1,1) and (2,3,1) differ by (1,2,0), whose length is the square root of 5.
        QCOMPARE(Child<QLabel>(w.GetTranslateDock(), "m_pDistanceE")->text(), QString("2.236068"));
        QVERIFY(Near(w.GetTranslateDock()->GetEndPoint() - w.GetTranslateDock()->GetStartPoint(), DVector3D(1, 2, 0)));
        // The pick count starts again: the next two picks replace the points.
        QCOMPARE(w.GetTranslateDock()->GetPickCount(), qint64(0));
        Click(w.GetTranslateDock(), "m_pCancelB");

        w.SlotMirror();
        QCOMPARE(Child<QComboBox>(w.GetMirrorDock(), "m_pMirrorPlaneCB")->currentIndex(), 2);
    }

    void rotateAxisFollowsDirectionAndPicks()
    {
        m_pWindow->SlotRotate();
        CRotateDataDock* p = m_pWindow->GetRotateDock();
        // Typing a start point does not move the end point; choosing a
        // direction does.
        Type(p, "m_pXStartE", "2");
        Type(p, "m_pYStartE", "3");
        Type(p, "m_pZStartE", "4");
        // (1,0,0) is the end of the initial X axis from the origin, untouched by the new start.
        QVERIFY(Near(p->GetEndPoint(), DVector3D(1, 0, 0)));
        Child<QComboBox>(p, "m_pRotationAxisE")->setCurrentIndex(1);
        // The end point is the start plus the unit vector of the direction: (2,3,4) + (0,1,0) =
        // (2,4,4).
        QVERIFY(Near(p->GetEndPoint(), DVector3D(2, 4, 4)));
        QCOMPARE(Child<QLineEdit>(p, "m_pYEndE")->text(), QString("4"));
        // A picked start point in axis mode carries the end point along.
        Click(p, "m_pStartPointB");
        p->ReceiveMouseClick(DVector3D(-1, 0, 0.5));
        // The direction is still Y, so the picked start gives (-1,0,0.5) + (0,1,0). That click
        // also uses up the pending pick, which is why the next one has no effect.
        QVERIFY(Near(p->GetEndPoint(), DVector3D(-1, 1, 0.5)));
        QCOMPARE(Child<QLineEdit>(p, "m_pZStartE")->text(), QString("0.5"));
        // A point with no pick pending is ignored.
        p->ReceiveMouseClick(DVector3D(9, 9, 9));
        QVERIFY(Near(p->GetStartPoint(), DVector3D(-1, 0, 0.5)));
    }

    void refusedTextKeepsValueAndPreview_data()
    {
        QTest::addColumn<int>("nDock"); // 0 translate offset (Return), 1 rotate angle, 2 scale factor, 3 scale anchor
        QTest::addColumn<QString>("sText");
        // Too many numbers, commas and a double blank are all refused, as are values that are not
        // finite. Fewer than three numbers are no error in themselves: the test body starts from
        // the offset "5".
        for (const char* sz : {"1 2 3 4", "1 a 3", "1  2", "1,2,3", "", "nan 0 0", "inf"})
            QTest::newRow(qPrintable(QString("offset '%1'").arg(sz))) << 0 << QString(sz);
        for (const char* sz : {"abc", "nan", "inf", "-inf", "1 2"})
            QTest::newRow(qPrintable(QString("angle '%1'").arg(sz))) << 1 << QString(sz);
        // A factor has to be finite and above 0, so "0" and "-2" are refused although they are
        // numbers. Empty text is left out here because it is accepted as 1, which the next test
        // covers.
        for (const char* sz : {"0", "-2", "nan", "inf", "x"})
            QTest::newRow(qPrintable(QString("factor '%1'").arg(sz))) << 2 << QString(sz);
        for (const char* sz : {"1 2 3 4", "1,2,3", "", "a", "1 nan"})
            QTest::newRow(qPrintable(QString("anchor '%1'").arg(sz))) << 3 << QString(sz);
    }

    void refusedTextKeepsValueAndPreview()
    {
        QFETCH(int, nDock);
        QFETCH(QString, sText);
        CMainWindow& w = *m_pWindow;
        // Packs the state of the dock into one vector, so that a single comparison serves all
        // rows. The anchor enters through its length, the square root of 3 for (1,1,1).
        std::function<DVector3D()> fnState;
        switch (nDock) {
        case 0:
            w.SlotTranslate();
            TypeAndReturn(w.GetTranslateDock(), "m_pOffsetE", "5");
            fnState = [&w] { return w.GetTranslateDock()->GetEndPoint() - w.GetTranslateDock()->GetStartPoint(); };
            break;
        case 1:
            w.SlotRotate();
            Type(w.GetRotateDock(), "m_pRotateAngleE", "10");
            fnState = [&w] { return DVector3D(w.GetRotateDock()->GetAngle(), 0, 0); };
            break;
        // Rows 2 and 3 are two fields of the same scale dock, so they share the setup and differ
        // only in the field that gets the refused text.
        default:
            w.SlotScale();
            TypeAndLeave(w.GetScaleDock(), "m_pScaleFactorE", "2");
            TypeAndLeave(w.GetScaleDock(), "m_pAnchorPointE", "1 1 1");
            fnState = [&w] {
                return DVector3D(w.GetScaleDock()->GetScaleFactor(), w.GetScaleDock()->GetAnchorPoint().Length(), 0);
            };
            break;
        }
        const DVector3D dBefore = fnState();
        // Held by value: the comparison at the end needs the matrix as it was before the refused
        // text arrived.
        const DMatrix4x4 dPreview = m_pDrawable->GetMirrorTransform().m_dMatrix;
        QVERIFY(m_pDrawable->IsMirrored());
        switch (nDock) {
        case 0:
            TypeAndReturn(w.GetTranslateDock(), "m_pOffsetE", sText);
            break;
        case 1:
            Type(w.GetRotateDock(), "m_pRotateAngleE", sText);
            break;
        case 2:
            TypeAndLeave(w.GetScaleDock(), "m_pScaleFactorE", sText);
            break;
        default:
            TypeAndLeave(w.GetScaleDock(), "m_pAnchorPointE", sText);
            break;
        }
        QVERIFY(Near(fnState(), dBefore));
        QVERIFY(m_pDrawable->IsMirrored());
        QCOMPARE(m_pDrawable->GetMirrorTransform().m_dMatrix, dPreview);
    }

    // Empty text differs from refused text, which would keep the 2. It sets the factor to 1, and
    // since scaling by 1 moves nothing, there is nothing left to preview.
    void emptiedFactorMeansOneAndEndsThePreview()
    {
        m_pWindow->SlotScale();
        TypeAndLeave(m_pWindow->GetScaleDock(), "m_pScaleFactorE", "2");
        QVERIFY(m_pDrawable->IsMirrored());
        TypeAndLeave(m_pWindow->GetScaleDock(), "m_pScaleFactorE", "");
        QCOMPARE(m_pWindow->GetScaleDock()->GetScaleFactor(), 1.0);
        QVERIFY(!m_pDrawable->IsMirrored());
    }

    void deletedSelectableIsNeverTouched()
    {
        // A second selected item whose selectable goes away while listed.
        const qint64 nOther = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pOther = new CTestSelectable(1, m_nSimulationId, View, nOther);
        pOther->AddTestDrawable();
        CSelectableManager::Instance()->SetSelection(View, m_nSimulationId, {m_pSelectable, pOther});
        for (int nDock = 0; nDock < 4; ++nDock) {
            // The first pass uses the selectable made above. Each pass removes its own, so later
            // passes need a new one. All of them stand for the same item, which lets one check
            // after the loop cover the four docks.
            if (nDock > 0) {
                pOther = new CTestSelectable(1, m_nSimulationId, View, nOther);
                pOther->AddTestDrawable();
                CSelectableManager::Instance()->SetSelection(View, m_nSimulationId, {m_pSelectable, pOther});
            }
            CMainWindow& w = *m_pWindow;
            CDockWidget* pDock = nullptr;
            switch (nDock) {
            case 0:
                w.SlotTranslate();
                pDock = w.GetTranslateDock();
                TypeAndReturn(pDock, "m_pOffsetE", "1 0 0");
                break;
            case 1:
                w.SlotRotate();
                pDock = w.GetRotateDock();
                Type(pDock, "m_pRotateAngleE", "90");
                break;
            case 2:
                w.SlotScale();
                pDock = w.GetScaleDock();
                TypeAndLeave(pDock, "m_pScaleFactorE", "2");
                break;
            default:
                w.SlotMirror();
                pDock = w.GetMirrorDock();
                break;
            }
            // Comes after the dock has opened on both selectables, so the dock has to cope with an
            // entry of its list going away. The OK that follows must commit the remaining one and
            // close as usual.
            CSelectableManager::Instance()->UnregisterSelectable(pOther, true);
            // Driving the dock after the deletion reaches only the listed one.
            if (nDock == 1)
                Type(pDock, "m_pRotateAngleE", "45");
            Click(pDock, "m_pApplyB");
            QVERIFY(!pDock->isVisible());
        }
        QCOMPARE(m_pSimulation->GetUndoCount(), 4);
        // The item itself still exists, only its selectable is gone. Its default matrix shows that
        // none of the four OKs reached it.
        QCOMPARE(m_pSimulation->FindItem(nOther, -1)->GetMatrix("Grid.Transform", DMatrix4x4()), DMatrix4x4());
    }

    void displayExtensionWritesWhatTheWidgetsShow()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        // Reads the stored record afresh. Its x is the index of the extension type, y the plane or
        // axis, and z the mirror offset or the number of copies, depending on x.
        auto fnRecord = [&] { return pManager->GetDisplayExtension(View, m_nSimulationId); };
        {
            CDisplayExtensionDialog qDialog;
            qDialog.SetViewAndSimulation(View, m_nSimulationId);
            QCOMPARE(Child<QComboBox>(&qDialog, "m_pExtensionCB")->currentIndex(), 0);
            // The dialog is not shown here, so isVisible() would be false for any child.
            // isHidden() tells whether this widget itself was hidden.
            QVERIFY(Child<QWidget>(&qDialog, "m_pStackWidget")->isHidden());
            QCOMPARE(fnRecord(), DVector3D(0, 0, 0));

            Child<QComboBox>(&qDialog, "m_pExtensionCB")->setCurrentIndex(1);
            QCOMPARE(fnRecord(), DVector3D(1, 0, 0));
            // A mirror gives two instances, the original and its reflection.
            QCOMPARE(pManager->GetInstanceTransforms(View, m_nSimulationId).size(), 2);
            Type(&qDialog, "m_pMirrorPlaneE", "1.5");
            QCOMPARE(fnRecord(), DVector3D(1, 0, 1.5));
            // Text that is no number keeps the last offset, whereas empty text, tried next, sets
            // it to 0.
            Type(&qDialog, "m_pMirrorPlaneE", "x");
            QCOMPARE(fnRecord(), DVector3D(1, 0, 1.5));
            Type(&qDialog, "m_pMirrorPlaneE", "");
            QCOMPARE(fnRecord(), DVector3D(1, 0, 0));
            Type(&qDialog, "m_pMirrorPlaneE", "1.5");

            Child<QComboBox>(&qDialog, "m_pExtensionCB")->setCurrentIndex(2);
            // Choosing the page writes its starting values at once: axis 0 and 2 copies.
            QCOMPARE(fnRecord(), DVector3D(2, 0, 2));
            Child<QComboBox>(&qDialog, "m_pAxisCB")->setCurrentIndex(2);
            Child<QSpinBox>(&qDialog, "m_pAxisE")->setValue(6);
            QCOMPARE(fnRecord(), DVector3D(2, 2, 6));
            QCOMPARE(pManager->GetInstanceTransforms(View, m_nSimulationId).size(), 6);
            // The spin box clamps 5000 to its maximum, and the record receives the clamped 1000.
            Child<QSpinBox>(&qDialog, "m_pAxisE")->setValue(5000);
            QCOMPARE(fnRecord(), DVector3D(2, 2, 1000));
            Child<QSpinBox>(&qDialog, "m_pAxisE")->setValue(6);

            // Back to Mirror: the page kept its plane and offset.
            Child<QComboBox>(&qDialog, "m_pExtensionCB")->setCurrentIndex(1);
            QCOMPARE(fnRecord(), DVector3D(1, 0, 1.5));
            Child<QComboBox>(&qDialog, "m_pExtensionCB")->setCurrentIndex(0);
            QCOMPARE(fnRecord(), DVector3D(0, 0, 0));
            QCOMPARE(pManager->GetInstanceTransforms(View, m_nSimulationId).size(), 1);
        }

        // A stored (2, 1, 12) is shown and not written again; a mirror state
        // set by the window is reset by a new extension.
        pManager->SetDisplayExtension(View, m_nSimulationId, DVector3D(2, 1, 12));
        SMirrorState sMirror;
        sMirror.mirrorX = true;
        // Mirror state and extension exclude each other: setting a mirror clears the extension to
        // zeros, and setting an extension switches the mirror off again, as the later checks show.
        pManager->SetMirror(View, m_nSimulationId, sMirror);
        QCOMPARE(fnRecord(), DVector3D(0, 0, 0));
        pManager->SetDisplayExtension(View, m_nSimulationId, DVector3D(2, 1, 12));
        QCOMPARE(pManager->GetInstanceTransforms(View, m_nSimulationId).size(), 12);
        CScriptedPrompt qPrompt;
        bool bShown = false;
        // The runner stands in for the user while the command has its dialog open: it checks the
        // widgets, changes one and closes the dialog. bShown records that it ran, since otherwise
        // its checks would be skipped unnoticed.
        qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            bShown = true;
            // A failing QCOMPARE executes a plain return, which a function returning int cannot
            // contain. The inner lambda takes that return, and the Close button is still clicked
            // afterwards.
            [&] {
                QCOMPARE(Child<QComboBox>(&qDialog, "m_pExtensionCB")->currentIndex(), 2);
                QCOMPARE(Child<QComboBox>(&qDialog, "m_pAxisCB")->currentIndex(), 1);
                QCOMPARE(Child<QSpinBox>(&qDialog, "m_pAxisE")->value(), 12);
                QCOMPARE(fnRecord(), DVector3D(2, 1, 12));
                Child<QComboBox>(&qDialog, "m_pExtensionCB")->setCurrentIndex(1);
            }();
            Click(&qDialog, "m_pCloseB");
            return int(QDialog::Accepted);
        };
        SMirrorState sOn;
        sOn.mirrorY = true;
        pManager->SetMirror(View, m_nSimulationId, sOn);
        pManager->SetDisplayExtension(View, m_nSimulationId, DVector3D(2, 1, 12));
        QVERIFY(!pManager->GetMirror(View, m_nSimulationId).mirrorY);
        m_pWindow->GetAction("Display Extension")->trigger();
        QVERIFY(bShown);
        // The change made in the runner was stored without an OK. The offset is 0, not 1.5,
        // because this is a new dialog that keeps nothing from the first one's mirror page.
        QCOMPARE(fnRecord(), DVector3D(1, 0, 0));
        QVERIFY(!pManager->GetMirror(View, m_nSimulationId).mirrorX);
        QCOMPARE(pManager->GetInstanceTransforms(View, m_nSimulationId).size(), 2);
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestTransformDocks>(argc, argv);
}
#include "tst_transformdocks.moc"
