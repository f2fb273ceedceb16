// The 3-D view's mouse and key handling on a real drawer under a GL
// context: bindings, wheel, zoom box, modes, screen rotations, point picks,
// hover candidates, click and box selection, popup, measuring and the point
// information text. Events are sent with Qt Test on drawables whose pick
// trees hold points, lines and triangles at known places. The 200 x 200
// view shows [-2, 2]^2 looking down z, so the model point (x, y) is the
// pixel (100 + 50 x, 100 - 50 y). Exits 77 when no GL context can be made.
#include "core/preferences.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/linedrawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "support/offscreengl.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QApplication>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cfloat>
#include <functional>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(DVector3D)
Q_DECLARE_METATYPE(IVector3D)

namespace ViewerInputTest {

constexpr qint64 ViewId = 42;
constexpr int Size = 200;

QPoint Pixel(double x, double y)
{
    return QPoint(int(100 + 50 * x), int(100 - 50 * y));
}

// A drawable whose pick tree the test fills; picks report the point, its
// index triple and, when it has one, its value.
class CPickDrawable : public CTestDrawable
{
public:
    CPickDrawable(qint64 nSimulationId, qint64 nViewId) : CTestDrawable(nSimulationId, nViewId, 1)
    {
        PickTree().SetBounds(DVector3D(-3, -3, -3), DVector3D(3, 3, 3));
    }
    void AddPoint(const DVector3D& p, const IVector3D& n = IVector3D(0, 0, 0), bool bHole = false,
                  double dValue = 999999.0)
    {
        AddPickPoint(p, n, STransform(), bHole, dValue);
    }
    void AddLine(const DVector3D& a, const DVector3D& b)
    {
        ResetPickAccumulator();
        AddPickVertex(a, IVector3D(), 1, STransform(), false);
        AddPickVertex(b, IVector3D(), 1, STransform(), false);
    }
    void AddTriangle(const DVector3D& a, const DVector3D& b, const DVector3D& c)
    {
        ResetPickAccumulator();
        for (const DVector3D& p : {a, b, c})
            AddPickVertex(p, IVector3D(), 4, STransform(), false);
    }
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override
    {
        dPosition = qHit.m_dPosition;
        nIndex = qHit.m_nPayload;
        sVariable = m_sVariable;
        dValue = qHit.m_dValue == 999999.0 ? DBL_MAX : qHit.m_dValue;
        sText = m_sValueText;
    }
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override
    {
        for (const DVector3D& p : m_qBoundsPoints) {
            const QVector3D q = qView.map(QVector3D(float(p.x), float(p.y), float(p.z)));
            for (int i = 0; i < 3; ++i) {
                pMin[i] = std::min(pMin[i], double(q[i]));
                pMax[i] = std::max(pMax[i], double(q[i]));
            }
        }
    }
    QString m_sVariable;
    QString m_sValueText;
    QVector<DVector3D> m_qBoundsPoints;
};

// A drawable of points still to be built, whose bounds come from its data
// and take a while (a fit of a few hundred of them goes in several rounds).
class CUnbuiltDrawable : public CPickDrawable
{
public:
    using CPickDrawable::CPickDrawable;
    bool NeedsUpdate() override { return m_nUpdates == 0; }
    // As a surface's build does, it invalidates its geometry for the
    // frame's time first.
    void UpdateGeometry() override
    {
        const COwnBuildScope qOwnBuild(this);
        InvalidateGeometry();
        ++m_nUpdates;
        if (m_fnBuild)
            m_fnBuild();
        if (m_nBuildMicroseconds > 0)
            QThread::usleep(m_nBuildMicroseconds);
    }
    bool ExtendBoundsUnbuilt(double* pMin, double* pMax, const QList<QMatrix4x4>& qViews) override
    {
        if (m_fnBuild)
            return false;
        ++m_nUnbuiltBounds;
        QThread::usleep(300);
        for (const QMatrix4x4& q : qViews)
            ExtendBounds(pMin, pMax, q);
        return true;
    }
    static inline int m_nUnbuiltBounds = 0;
    // Where set, the bounds need the build, which calls it.
    std::function<void()> m_fnBuild;
    // How long a build takes (the bounds unbuilt do not wait for it).
    unsigned long m_nBuildMicroseconds = 0;
};

class CPartSelectable : public CTestSelectable
{
public:
    using CTestSelectable::CTestSelectable;
    using CSelectable::AddDrawable;
};

// A selectable of the test simulation with one pick drawable.
struct SPart
{
    CPartSelectable* pSelectable = nullptr;
    CPickDrawable* pDrawable = nullptr;
};

// A drawer that answers which actions are active, for the binding checks.
class CProbeDrawer : public COpenGLDrawer
{
public:
    using COpenGLDrawer::IsActionActive;
};

} // namespace ViewerInputTest

using namespace ViewerInputTest;

class TestViewerInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<CProbeDrawer> m_pDrawer;
    CTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    QList<CTestSelectable*> m_qParts;
    QStringList m_qStatus;
    int m_nTerminal = 0;

    SPart AddPart(const QString& sName)
    {
        SPart s;
        s.pSelectable = new CPartSelectable(256, m_nSimulationId, ViewId);
        s.pSelectable->SetStatusbarString(sName);
        s.pDrawable = new CPickDrawable(m_nSimulationId, ViewId);
        s.pSelectable->AddDrawable(s.pDrawable);
        s.pDrawable->SetSelectable(s.pSelectable);
        m_qParts << s.pSelectable;
        return s;
    }

    void Move(const QPoint& p, Qt::MouseButtons eButtons = Qt::NoButton)
    {
        const QPoint g = m_pDrawer->mapToGlobal(p);
        QCursor::setPos(g);
        QMouseEvent e(QEvent::MouseMove, p, g, Qt::NoButton, eButtons, QGuiApplication::keyboardModifiers());
        QApplication::sendEvent(m_pDrawer.get(), &e);
    }
    // Press, two moves (the first only starts the drag), release.
    void Drag(Qt::MouseButton eButton, const QPoint& a, const QPoint& b,
              Qt::KeyboardModifiers eModifiers = Qt::NoModifier)
    {
        Move(a);
        QTest::mousePress(m_pDrawer.get(), eButton, eModifiers, a);
        Move((a + b) / 2, eButton);
        Move(b, eButton);
        QTest::mouseRelease(m_pDrawer.get(), eButton, eModifiers, b);
    }
    void Click(Qt::MouseButton eButton, const QPoint& p, Qt::KeyboardModifiers eModifiers = Qt::NoModifier)
    {
        Move(p);
        QTest::mousePress(m_pDrawer.get(), eButton, eModifiers, p);
        QTest::mouseRelease(m_pDrawer.get(), eButton, eModifiers, p);
    }
    double ViewWidth() const { return m_pDrawer->GetRight() - m_pDrawer->GetLeft(); }
    void ResetCamera()
    {
        m_pDrawer->SetViewMatrix(QMatrix4x4());
        SCameraState s;
        s.m_dWidth = s.m_dHeight = 4.0;
        s.m_qRect = QRect(0, 0, Size, Size);
        m_pDrawer->SetCameraOperator(s, 1);
    }
    QList<ISelectable*> Selected() const
    {
        return CSelectableManager::Instance()->GetSelectedSelectables(ViewId, m_nSimulationId, -1);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<DVector3D>("DVector3D");
        qRegisterMetaType<IVector3D>("IVector3D");
        ViewerServices().m_fnExit = [](int nCode) { QFAIL(qPrintable(QString("exit %1").arg(nCode))); };
        ViewerServices().m_fnShowStatusMessage = [this](const QString& s) { m_qStatus << s; };
        ViewerServices().m_fnActiveModuleActionMask = [] { return qint64(-1); };
        ViewerServices().m_fnShowTerminal = [this] { ++m_nTerminal; };
        m_pDrawer.reset(new CProbeDrawer);
        m_pDrawer->SetViewId(ViewId);
        m_pDrawer->m_bActive = true;
        m_pDrawer->resize(Size, Size);
        m_pDrawer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pDrawer.get()));
        m_pDrawer->resizeGL(Size, Size);
    }

    void init()
    {
        CPreferences& q = CPreferences::Instance();
        q.m_nKeyPreset = 0;
        q.m_bFlipZoomDirection = false;
        q.m_bZoomOnMouse = true;
        q.m_nZoomSensitivity = 50;
        q.m_nSelectionArea = 4;
        m_pSimulation = new CTestSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, ViewId);
        CSimulationManager::Instance()->SetActiveSimulationId(ViewId, m_nSimulationId);
        ResetCamera();
        m_pDrawer->SlotMode(MouseModeNormal);
        m_qStatus.clear();
        m_nTerminal = 0;
    }

    void cleanup()
    {
        for (CTestSelectable* p : m_qParts)
            if (CSelectableManager::Instance()->IsRegistered(p))
                CSelectableManager::Instance()->UnregisterSelectable(p, true);
        m_qParts.clear();
        if (CSimulationManager::Instance()->GetSimulation(m_nSimulationId))
            CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Whatever a failed test left held.
        QTest::mouseRelease(m_pDrawer.get(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        for (int nKey : m_pDrawer->GetHeldKeys())
            QTest::keyRelease(m_pDrawer.get(), Qt::Key(nKey));
    }

    void cleanupTestCase()
    {
        m_pDrawer.reset();
        ViewerServices() = SViewerServices();
    }

    // One table of bindings: buttons, drag, required and tolerated keys, the
    // modifiers that are down and the keys held.
    void BindingMatches_data()
    {
        QTest::addColumn<int>("nBinding");
        QTest::addColumn<int>("nButtons"); // 1 left, 2 middle, 4 right
        QTest::addColumn<int>("nDrag");
        QTest::addColumn<int>("nModifiers");
        QTest::addColumn<QVector<int>>("qHeld");
        QTest::addColumn<bool>("bMatches");
        // 0: Shift + left drag; 1: key 9, tolerating PgUp, Ctrl, PgDown;
        // 2: left, tolerating Ctrl; 3: Ctrl + Left arrow.
        const int Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier;
        QTest::newRow("shift binding, shift up") << 0 << 1 << 3 << 0 << QVector<int>{} << false;
        QTest::newRow("shift binding, shift down") << 0 << 1 << 3 << Shift << QVector<int>{} << true;
        QTest::newRow("shift binding, no drag") << 0 << 1 << 0 << Shift << QVector<int>{} << false;
        QTest::newRow("shift binding, drag up") << 0 << 1 << 2 << Shift << QVector<int>{} << true;
        QTest::newRow("shift binding, wrong button") << 0 << 4 << 3 << Shift << QVector<int>{} << false;
        QTest::newRow("left, shift down, not tolerated") << 2 << 1 << 0 << Shift << QVector<int>{} << false;
        QTest::newRow("left, ctrl down, tolerated") << 2 << 1 << 0 << Ctrl << QVector<int>{} << true;
        QTest::newRow("left, a drag") << 2 << 1 << 3 << 0 << QVector<int>{} << false;
        QTest::newRow("key 9 held") << 1 << 0 << 0 << 0 << QVector<int>{Qt::Key_9} << true;
        QTest::newRow("key 9 with page down") << 1 << 0 << 0 << 0 << QVector<int>{Qt::Key_PageDown, Qt::Key_9}
                                              << true;
        QTest::newRow("key 9 with an unknown key") << 1 << 0 << 0 << 0 << QVector<int>{Qt::Key_A, Qt::Key_9}
                                                   << false;
        QTest::newRow("key 9 not held") << 1 << 0 << 0 << 0 << QVector<int>{Qt::Key_A} << false;
        // An unknown key does not spoil a binding when exactly as many keys
        // are held as it requires.
        QTest::newRow("unknown key, as many as required") << 3 << 0 << 0 << Ctrl
                                                          << QVector<int>{Qt::Key_Left, Qt::Key_A} << true;
        QTest::newRow("unknown key, more than required") << 1 << 0 << 0 << 0
                                                         << QVector<int>{Qt::Key_9, Qt::Key_A, Qt::Key_B} << false;
        QTest::newRow("required modifier up") << 3 << 0 << 0 << 0 << QVector<int>{Qt::Key_Left} << false;
    }

    void BindingMatches()
    {
        QFETCH(int, nBinding);
        QFETCH(int, nButtons);
        QFETCH(int, nDrag);
        QFETCH(int, nModifiers);
        QFETCH(QVector<int>, qHeld);
        QFETCH(bool, bMatches);
        SAccelerator b[4] = {SAccelerator(true, false, false, 1, Qt::Key_Shift), SAccelerator(false, false, false, 0, Qt::Key_9),
                             SAccelerator(true, false, false, 0), SAccelerator(false, false, false, 0, Qt::Key_Control, Qt::Key_Left)};
        b[1].m_qToleratedKeys = {Qt::Key_PageUp, Qt::Key_Control, Qt::Key_PageDown};
        b[2].m_qToleratedKeys = {Qt::Key_Control};
        QCOMPARE(b[nBinding].Matches(nButtons & 1, nButtons & 2, nButtons & 4, nDrag, qHeld,
                                     Qt::KeyboardModifiers(nModifiers)),
                 bMatches);
    }

    // A binding takes effect on release; a preset outside the table is
    // read as the first one.
    void ButtonBindingsAndPresets()
    {
        SPart a = AddPart("A");
        a.pDrawable->AddPoint(DVector3D(0, 0, 0));
        Move(Pixel(0, 0));
        QTest::mousePress(m_pDrawer.get(), Qt::LeftButton, Qt::NoModifier, Pixel(0, 0));
        QVERIFY(m_pDrawer->IsActionActive(10));
        QVERIFY(Selected().isEmpty()); // not yet: on release
        QTest::mouseRelease(m_pDrawer.get(), Qt::LeftButton, Qt::NoModifier, Pixel(0, 0));
        QCOMPARE(Selected(), QList<ISelectable*>{a.pSelectable});
        QVERIFY(!m_pDrawer->IsActionActive(10));

        for (qint64 nPreset : {qint64(7), qint64(-1), qint64(1) << 40}) {
            CPreferences::Instance().m_nKeyPreset = nPreset;
            QTest::mousePress(m_pDrawer.get(), Qt::LeftButton, Qt::NoModifier, Pixel(1, 1));
            QVERIFY(m_pDrawer->IsActionActive(10)); // preset 0 selects with the left button
            QTest::mouseRelease(m_pDrawer.get(), Qt::LeftButton, Qt::NoModifier, Pixel(1, 1));
        }
        CPreferences::Instance().m_nKeyPreset = 2; // selects with the right button
        QTest::mousePress(m_pDrawer.get(), Qt::LeftButton, Qt::NoModifier, Pixel(1, 1));
        QVERIFY(!m_pDrawer->IsActionActive(10));
        QTest::mouseRelease(m_pDrawer.get(), Qt::LeftButton, Qt::NoModifier, Pixel(1, 1));
    }

    void Wheel_data()
    {
        QTest::addColumn<bool>("bFlip");
        QTest::addColumn<bool>("bOnMouse");
        QTest::addColumn<double>("dWidth");  // view width after one step up
        QTest::addColumn<double>("dCentre"); // its centre x
        // One step about the pointer at model x = 1 (three quarters across).
        QTest::newRow("plain") << false << true << 3.6 << 0.1;
        QTest::newRow("flipped") << true << true << 4.4 << -0.1;
        QTest::newRow("about the centre") << false << false << 3.6 << 0.0;
    }

    void Wheel()
    {
        QFETCH(bool, bFlip);
        QFETCH(bool, bOnMouse);
        QFETCH(double, dWidth);
        QFETCH(double, dCentre);
        CPreferences::Instance().m_bFlipZoomDirection = bFlip;
        CPreferences::Instance().m_bZoomOnMouse = bOnMouse;
        QSignalSpy qSpy(m_pDrawer.get(), &COpenGLDrawer::SignalCameraChange);
        const QPoint p(150, 100);
        QWheelEvent e(QPointF(p), QPointF(m_pDrawer->mapToGlobal(p)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pDrawer.get(), &e);
        QVERIFY(qAbs(ViewWidth() - dWidth) < 1e-9);
        QVERIFY(qAbs((m_pDrawer->GetLeft() + m_pDrawer->GetRight()) / 2 - dCentre) < 1e-9);
        QCOMPARE(qSpy.size(), 1);
        QCOMPARE(qSpy[0][0].value<CameraOperator_e>(), CameraZoom);
        QVERIFY(m_pDrawer->IsInteracting());
    }

    void ZoomBox()
    {
        QSignalSpy qModes(m_pDrawer.get(), &COpenGLDrawer::SignalMode);
        m_pDrawer->SlotMode(MouseModeZoomBox);
        Drag(Qt::LeftButton, QPoint(150, 60), QPoint(50, 140)); // right to left, downwards
        QCOMPARE(m_pDrawer->GetMouseMode(), MouseModeNormal);
        QVERIFY(!qModes.isEmpty());
        QCOMPARE(qModes.last()[0].value<OglMouseMode_e>(), MouseModeNormal);
        const double l = m_pDrawer->GetLeft(), r = m_pDrawer->GetRight(), t = m_pDrawer->GetTop(),
                     b = m_pDrawer->GetBottom();
        ResetCamera();
        m_pDrawer->SlotMode(MouseModeZoomBox);
        Drag(Qt::LeftButton, QPoint(50, 60), QPoint(150, 140));
        QCOMPARE(m_pDrawer->GetLeft(), l);
        QCOMPARE(m_pDrawer->GetRight(), r);
        QCOMPARE(m_pDrawer->GetTop(), t);
        QCOMPARE(m_pDrawer->GetBottom(), b);
        QVERIFY(r - l < 2.1);

        // A box under 4 x 4 pixels changes nothing and keeps the mode.
        ResetCamera();
        m_pDrawer->SlotMode(MouseModeZoomBox);
        Drag(Qt::LeftButton, QPoint(100, 100), QPoint(102, 140));
        QCOMPARE(m_pDrawer->GetMouseMode(), MouseModeZoomBox);
        QCOMPARE(ViewWidth(), 4.0);
        // A rectangle pick of zero size finds nothing and harms nothing.
        QVERIFY(m_pDrawer->PickSelectablesInRect(QPoint(5, 5), QPoint(5, 5)).isEmpty());
    }

    void EscapeEndsModes()
    {
        QSignalSpy qModes(m_pDrawer.get(), &COpenGLDrawer::SignalMode);
        for (OglMouseMode_e e : {MouseModePointPick, MouseModeZoomBox}) {
            m_pDrawer->SlotMode(e);
            QTest::keyClick(m_pDrawer.get(), Qt::Key_Escape);
            QCOMPARE(m_pDrawer->GetMouseMode(), MouseModeNormal);
            QCOMPARE(qModes.last()[0].value<OglMouseMode_e>(), MouseModeNormal);
        }
        QCOMPARE(qModes.size(), 2);
        QVERIFY(m_pDrawer->GetHeldKeys().isEmpty());
    }

    void ScreenRotations_data()
    {
        QTest::addColumn<int>("nModifiers");
        QTest::addColumn<int>("nPageKey");
        QTest::addColumn<QList<double>>("qAnswers"); // the custom rotation's scripted answers
        QTest::addColumn<double>("dAngle");          // NaN: nothing happens
        QTest::newRow("plain") << 0 << 0 << QList<double>{} << 45.0;
        QTest::newRow("page down") << 0 << int(Qt::Key_PageDown) << QList<double>{} << -45.0;
        QTest::newRow("page down with control") << int(Qt::ControlModifier) << int(Qt::Key_PageDown)
                                                << QList<double>{} << -5.0;
        QTest::newRow("custom") << 0 << int(Qt::Key_PageUp) << QList<double>{30.0} << 30.0;
        QTest::newRow("custom, cancelled") << 0 << int(Qt::Key_PageUp) << QList<double>{} << qQNaN();
    }

    void ScreenRotations()
    {
        QFETCH(int, nModifiers);
        QFETCH(int, nPageKey);
        QFETCH(QList<double>, qAnswers);
        QFETCH(double, dAngle);
        CScriptedPrompt qPrompt;
        qPrompt.m_qNumbers = qAnswers;
        QSignalSpy qSpy(m_pDrawer.get(), &COpenGLDrawer::SignalCameraChange);
        const auto eModifiers = Qt::KeyboardModifiers(nModifiers);
        if (nPageKey)
            QTest::keyPress(m_pDrawer.get(), Qt::Key(nPageKey), eModifiers);
        QTest::keyPress(m_pDrawer.get(), Qt::Key_9, eModifiers);
        if (nPageKey == Qt::Key_PageUp)
            QCOMPARE(qPrompt.m_qMessages, QStringList{QString("N:Custom Rotation:Angle [deg]:45:-360:360:5")});
        if (qIsNaN(dAngle)) {
            QCOMPARE(qSpy.size(), 0);
            QCOMPARE(m_pDrawer->GetViewMatrix(), QMatrix4x4());
        } else {
            QCOMPARE(qSpy.size(), 1);
            const SCameraOperator op = qSpy[0][1].value<SCameraOperator>();
            QCOMPARE(op.m_nAxis2, 2);
            QCOMPARE(op.m_dAngle2, dAngle);
            QMatrix4x4 m;
            m.rotate(float(dAngle), 0, 0, 1);
            QVERIFY(qFuzzyCompare(m_pDrawer->GetViewMatrix(), m));
        }
        QTest::keyRelease(m_pDrawer.get(), Qt::Key_9, eModifiers);
        if (nPageKey)
            QTest::keyRelease(m_pDrawer.get(), Qt::Key(nPageKey), eModifiers);
        QVERIFY(m_pDrawer->GetHeldKeys().isEmpty());
    }

    void PointPickMode()
    {
        SPart a = AddPart("A");
        a.pDrawable->AddPoint(DVector3D(1, 1, 0), IVector3D(3, 4, 5));
        QSignalSpy qSpy(m_pDrawer.get(), &COpenGLDrawer::SignalPointSelected);
        m_pDrawer->SlotMode(MouseModePointPick);
        Click(Qt::LeftButton, Pixel(-1, -1));
        QCOMPARE(qSpy.size(), 0);
        Click(Qt::LeftButton, Pixel(1, 1) + QPoint(2, -2));
        QCOMPARE(qSpy.size(), 1);
        QCOMPARE(qSpy[0][0].value<DVector3D>(), DVector3D(1, 1, 0));
        QCOMPARE(qSpy[0][1].value<IVector3D>(), IVector3D(3, 4, 5));
        QVERIFY(Selected().isEmpty()); // point picking selects nothing
    }

    void PopupSelectionRule()
    {
        SPart a = AddPart("A"), b = AddPart("B");
        a.pDrawable->AddPoint(DVector3D(0, 0, 0));
        b.pDrawable->AddPoint(DVector3D(1, 0, 0));
        QSignalSpy qSpy(m_pDrawer.get(), &COpenGLDrawer::SignalPopupMenu);
        a.pSelectable->SetSelected(true);
        // On an unselected candidate: it becomes the only selected one.
        Click(Qt::RightButton, Pixel(1, 0));
        QCOMPARE(qSpy.size(), 1);
        QCOMPARE(Selected(), QList<ISelectable*>{b.pSelectable});
        // On a selected candidate the selection stays.
        a.pSelectable->SetSelected(true);
        Click(Qt::RightButton, Pixel(1, 0));
        QCOMPARE(qSpy.size(), 2);
        QCOMPARE(Selected().size(), 2);
        // A view that is not active shows no popup.
        m_pDrawer->m_bActive = false;
        Click(Qt::RightButton, Pixel(1, 0));
        m_pDrawer->m_bActive = true;
        QCOMPARE(qSpy.size(), 2);
    }

    void PointPickPrefersTheSelection()
    {
        SPart front = AddPart("front"), back = AddPart("back");
        front.pDrawable->AddPoint(DVector3D(0, 0, 1));
        back.pDrawable->AddPoint(DVector3D(0.02, 0, -1));
        front.pDrawable->AddLine(DVector3D(-1, 0.5, 0), DVector3D(1, 0.5, 0));
        m_pDrawer->PickPoint(QRect(Pixel(0, 0) - QPoint(4, 4), Pixel(0, 0) + QPoint(4, 4)));
        QCOMPARE(m_pDrawer->GetPickPosition(), DVector3D(0, 0, 1));
        back.pSelectable->SetSelected(true);
        m_pDrawer->PickPoint(QRect(Pixel(0, 0) - QPoint(4, 4), Pixel(0, 0) + QPoint(4, 4)));
        QCOMPARE(m_pDrawer->GetPickPosition(), DVector3D(0.02, 0, -1));
        QCOMPARE(CSelectableManager::Instance()->GetCurrentSelectable(), static_cast<ISelectable*>(back.pSelectable));
        // Points only: the line under the pointer is no pick.
        m_pDrawer->PickPoint(QRect(Pixel(0.5, 0.5) - QPoint(4, 4), Pixel(0.5, 0.5) + QPoint(4, 4)));
        QVERIFY(!m_pDrawer->IsPointPicked());
        QCOMPARE(m_pDrawer->GetPickPosition(), DVector3D(0, 0, 0));
        QVERIFY(!CSelectableManager::Instance()->GetCurrentSelectable());
    }

    void RectangleKindsFollowTheDisplayType_data()
    {
        QTest::addColumn<int>("nDisplayType");
        QTest::addColumn<QString>("sFound"); // what lies under: p point, l line, t triangle
        QTest::newRow("contours: lines") << 4 << "l";
        QTest::newRow("nodes: points") << 5 << "p";
        QTest::newRow("outline: points and lines") << 0 << "lp";
        QTest::newRow("shaded: all") << 2 << "lpt";
    }

    void RectangleKindsFollowTheDisplayType()
    {
        QFETCH(int, nDisplayType);
        QFETCH(QString, sFound);
        SPart p = AddPart("p"), l = AddPart("l"), t = AddPart("t");
        for (SPart s : {p, l, t}) {
            s.pDrawable->ApplyDisplayType(nDisplayType);
            s.pDrawable->SetShowHoles(true);
        }
        p.pDrawable->AddPoint(DVector3D(-1, -1, 0));
        l.pDrawable->AddLine(DVector3D(-1.5, 0, 0), DVector3D(-0.5, 0, 0));
        t.pDrawable->AddTriangle(DVector3D(0.5, -0.5, 0), DVector3D(1.5, -0.5, 0), DVector3D(1, 0.5, 0));
        const QVector<ISelectable*> q = m_pDrawer->PickSelectablesInRect(Pixel(-1.2, 0.1), Pixel(1.1, -1.2));
        QString s;
        for (ISelectable* x : q)
            s += x->GetStatusbarString();
        std::sort(s.begin(), s.end());
        QCOMPARE(s, sFound);
    }

    void HolesArePickableOnlyWhileHidden()
    {
        SPart a = AddPart("A");
        a.pDrawable->AddPoint(DVector3D(0, 0, 0), IVector3D(), true);
        const QRect r(Pixel(0, 0) - QPoint(4, 4), Pixel(0, 0) + QPoint(4, 4));
        a.pDrawable->SetShowHoles(true);
        m_pDrawer->PickPoint(r);
        QVERIFY(!m_pDrawer->IsPointPicked());
        QVERIFY(m_pDrawer->PickSelectablesInRect(r.topLeft(), r.bottomRight()).isEmpty());
        a.pDrawable->SetShowHoles(false);
        m_pDrawer->PickPoint(r);
        QVERIFY(m_pDrawer->IsPointPicked());
        QCOMPARE(m_pDrawer->PickSelectablesInRect(r.topLeft(), r.bottomRight()).size(), 1);
    }

    void HoverCandidates()
    {
        SPart a = AddPart("A"), b = AddPart("B"), c = AddPart("C");
        for (SPart s : {a, b, c})
            s.pDrawable->AddPoint(DVector3D(0, 0, 0));
        Move(Pixel(0, 0));
        QCOMPARE(m_pDrawer->GetHoverCandidates().size(), 3);
        QCOMPARE(m_pDrawer->GetHoverIndex(), 0);
        QVERIFY(a.pSelectable->IsPreview());
        QCOMPARE(m_qStatus.last(), QString("A"));
        QList<int> qIndexes;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(m_pDrawer.get(), Qt::Key_Space);
            qIndexes << m_pDrawer->GetHoverIndex();
        }
        QCOMPARE(qIndexes, (QList<int>{1, 2, 0}));
        QVERIFY(a.pSelectable->IsPreview() && !b.pSelectable->IsPreview() && !c.pSelectable->IsPreview());
        // The current candidate deleted: the index moves back; the others
        // are pruned before every use.
        QTest::keyClick(m_pDrawer.get(), Qt::Key_Space); // index 1: B
        CSelectableManager::Instance()->UnregisterSelectable(b.pSelectable, true);
        QCOMPARE(m_pDrawer->GetHoverIndex(), 0);
        CSelectableManager::Instance()->UnregisterSelectable(c.pSelectable, false);
        m_qParts.removeAll(c.pSelectable);
        delete c.pSelectable;
        QTest::keyClick(m_pDrawer.get(), Qt::Key_Space); // one candidate left: nothing
        QCOMPARE(m_pDrawer->GetHoverCandidates(), QVector<ISelectable*>{a.pSelectable});
        QCOMPARE(m_pDrawer->GetHoverIndex(), 0);
        // Selecting with no current candidate deselects all.
        a.pSelectable->SetSelected(true);
        QSignalSpy qSpy(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);
        Click(Qt::LeftButton, Pixel(-1.5, 1.5));
        QVERIFY(m_pDrawer->GetHoverCandidates().isEmpty());
        QVERIFY(Selected().isEmpty());
        QCOMPARE(qSpy.size(), 1);
        // A move outside the widget changes nothing.
        Move(QPoint(-20, 500));
        QVERIFY(m_pDrawer->GetHoverCandidates().isEmpty());
    }

    void BoxSelection()
    {
        SPart inside = AddPart("inside"), across = AddPart("across"), outside = AddPart("outside");
        inside.pDrawable->AddPoint(DVector3D(0, 0, 0));
        across.pDrawable->AddLine(DVector3D(0.5, 0, 0), DVector3D(1.8, 0, 0));
        outside.pDrawable->AddPoint(DVector3D(-1.5, -1.5, 0));
        QSignalSpy qModes(m_pDrawer.get(), &COpenGLDrawer::SignalMode);
        QSignalSpy qChanged(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);
        // "Select On Box": a left drag takes what the band touches.
        Drag(Qt::LeftButton, Pixel(-0.5, 0.5), Pixel(1, -0.5));
        QCOMPARE(Selected().size(), 2);
        QVERIFY(!outside.pSelectable->IsSelected());
        QCOMPARE(qModes.last()[0].value<OglMouseMode_e>(), MouseModeNormal);
        QCOMPARE(qChanged.size(), 1);
        // "Select In Box" (Shift): only what lies wholly inside.
        Drag(Qt::LeftButton, Pixel(-0.5, 0.5), Pixel(1, -0.5), Qt::ShiftModifier);
        QCOMPARE(Selected(), QList<ISelectable*>{inside.pSelectable});
        // Control adds.
        Drag(Qt::LeftButton, Pixel(-1.8, -1.2), Pixel(-1.2, -1.8), Qt::ControlModifier);
        QCOMPARE(Selected().size(), 2);
        QVERIFY(outside.pSelectable->IsSelected() && inside.pSelectable->IsSelected());
        QCOMPARE(qChanged.size(), 3);
    }

    void Measuring()
    {
        SPart a = AddPart("A");
        a.pDrawable->AddPoint(DVector3D(0, 0, 0), IVector3D(1, 2, 3));
        a.pDrawable->AddPoint(DVector3D(1, 1, 0.5));
        QSignalSpy qData(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged);
        CLineDrawable* pLine = m_pDrawer->GetMeasureLine();
        QVERIFY(!pLine->IsVisible());
        // "Measure Distance": Alt with the left button.
        Move(Pixel(0, 0));
        QTest::mousePress(m_pDrawer.get(), Qt::LeftButton, Qt::AltModifier, Pixel(0, 0));
        QVERIFY(pLine->IsVisible());
        QCOMPARE(m_qStatus.last(), QString::fromUtf8("Distance: 0 [\u0394X 0 , \u0394Y 0 , \u0394Z 0]"));
        QCOMPARE(pLine->GetPoints(), (QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(0, 0, 0)}));
        QCOMPARE(m_nTerminal, 1);
        QStringList qOutput = CSimulationManager::Instance()->GetProcessOutput(m_nSimulationId);
        QCOMPARE(qOutput.size(), 1);
        QCOMPARE(qOutput[0], QString::fromUtf8("A IJK: (1, 2, 3), XYZ: (0, 0, 0)     , Distance from prev. point: 0 "
                                               "[\u0394X 0 , \u0394Y 0 , \u0394Z 0]"));
        QCOMPARE(qData.size(), 1);
        QTest::mouseRelease(m_pDrawer.get(), Qt::LeftButton, Qt::AltModifier, Pixel(0, 0));
        QVERIFY(!pLine->IsVisible()); // the binding is released
        // The second press moves the other end.
        Move(Pixel(1, 1));
        QTest::mousePress(m_pDrawer.get(), Qt::LeftButton, Qt::AltModifier, Pixel(1, 1));
        QCOMPARE(pLine->GetPoints(), (QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(1, 1, 0.5)}));
        QCOMPARE(m_qStatus.last(), QString::fromUtf8("Distance: 1.5 [\u0394X -1 , \u0394Y -1 , \u0394Z -0.5]"));
        QCOMPARE(CSimulationManager::Instance()->GetProcessOutput(m_nSimulationId).size(), 2);
        QTest::mouseRelease(m_pDrawer.get(), Qt::LeftButton, Qt::AltModifier, Pixel(1, 1));
        QTest::keyRelease(m_pDrawer.get(), Qt::Key_Alt);

        // Without an active simulation nothing is appended.
        CSimulationManager::Instance()->SetActiveSimulationId(ViewId, -1);
        QTest::mousePress(m_pDrawer.get(), Qt::LeftButton, Qt::AltModifier, Pixel(1, 1));
        QTest::mouseRelease(m_pDrawer.get(), Qt::LeftButton, Qt::AltModifier, Pixel(1, 1));
        QCOMPARE(CSimulationManager::Instance()->GetProcessOutput(m_nSimulationId).size(), 2);
        QCOMPARE(qData.size(), 2);
    }

    void PointInformationText_data()
    {
        QTest::addColumn<QVector<double>>("qPoint"); // x, y, z
        QTest::addColumn<IVector3D>("nIJK");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<QString>("sValueText");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("no index, no value") << QVector<double>{0.25, 0.5, 0} << IVector3D(0, 0, 0) << 999999.0
                                            << "" << "P XYZ: (0.25, 0.5, 0)     Mach";
        QTest::newRow("index and value") << QVector<double>{0.25, 0.5, 0} << IVector3D(2, 0, 7) << 0.123456789012
                                         << "" << "P IJK: (2, 0, 7), XYZ: (0.25, 0.5, 0)     Mach: 0.123456789";
        QTest::newRow("value text") << QVector<double>{0.25, 0.5, 0} << IVector3D(1, 1, 1) << 3.0 << ": 3 [Wing]"
                                    << "P IJK: (1, 1, 1), XYZ: (0.25, 0.5, 0)     Mach: 3 [Wing]";
        QTest::newRow("15 digits") << QVector<double>{0.1234567890123456, 0.5, 0} << IVector3D(0, 0, 0) << 999999.0
                                   << "" << "P XYZ: (0.123456789012346, 0.5, 0)     Mach";
    }

    void PointInformationText()
    {
        QFETCH(QVector<double>, qPoint);
        QFETCH(IVector3D, nIJK);
        QFETCH(double, dValue);
        QFETCH(QString, sValueText);
        QFETCH(QString, sExpected);
        SPart p = AddPart("P");
        p.pDrawable->m_sVariable = "Mach";
        p.pDrawable->m_sValueText = sValueText;
        const DVector3D d(qPoint[0], qPoint[1], qPoint[2]);
        p.pDrawable->AddPoint(d, nIJK, false, dValue);
        // "Point Information": Alt held.
        QTest::keyPress(m_pDrawer.get(), Qt::Key_Alt, Qt::AltModifier);
        Move(Pixel(d.x, d.y));
        QCOMPARE(m_qStatus.last(), sExpected);
        // Off the point only the prefix part is left, which is empty.
        Move(Pixel(-1.5, -1.5));
        QCOMPARE(m_qStatus.last(), QString());
        QTest::keyRelease(m_pDrawer.get(), Qt::Key_Alt, Qt::NoModifier);
    }

    // A fit in rounds over drawables still to be built takes their bounds
    // once each, a redraw between its rounds changing none of them, and a
    // build of its own that reads the camera reads it as it stands; a part
    // it took hidden or moved between them, or a part made, starts the
    // bounds again, and a part not taken yet, another view's or a part's
    // build does not. The camera is the one a fit of the built parts gives.
    void FitInRoundsFollowsChangesBetweenRounds_data()
    {
        QTest::addColumn<int>("nChange");
        QTest::newRow("a redraw") << 0;
        QTest::newRow("the far part hidden") << 1;
        QTest::newRow("a far part made") << 2;
        QTest::newRow("the far part moved") << 3;
        // No change; a part's bounds need its build, which reads the camera.
        QTest::newRow("a build that reads the camera") << 4;
        // Changes that leave the bounds taken as they were: no new start.
        QTest::newRow("the last far part hidden before it is taken") << 5;
        QTest::newRow("a part of another view hidden and changed") << 6;
        QTest::newRow("the far part built") << 7;
        // Told from another thread while a round builds a later part.
        QTest::newRow("the far part moved during a round") << 8;
        // Drawables under one id are each taken, once (ids may be set).
        QTest::newRow("the far part under the id of another") << 9;
        QTest::newRow("both far parts under one id past the first ids") << 10;
    }

    void FitInRoundsFollowsChangesBetweenRounds()
    {
        QFETCH(int, nChange);
        const int nParts = 400;
        QVector<CUnbuiltDrawable*> qDrawables;
        const auto fnAdd = [&](const DVector3D& p) {
            auto* pSelectable = new CPartSelectable(256, m_nSimulationId, ViewId);
            auto* pDrawable = new CUnbuiltDrawable(m_nSimulationId, ViewId);
            pSelectable->AddDrawable(pDrawable);
            pDrawable->SetSelectable(pSelectable);
            pDrawable->m_qBoundsPoints = {p, p + DVector3D(0.5, 0.25, 0)};
            m_qParts << pSelectable;
            qDrawables << pDrawable;
        };
        // The first part, bounded in the first round, lies far out, and so
        // does the last, bounded in the last.
        fnAdd(DVector3D(40, 30, 0));
        for (int n = 1; n < nParts - 1; ++n)
            fnAdd(DVector3D(0.01 * n, -0.02 * n, 0));
        fnAdd(DVector3D(-30, -20, 0));
        CUnbuiltDrawable qOtherView(m_nSimulationId, ViewId + 1);
        qOtherView.m_qBoundsPoints = {DVector3D(-50, 70, 0)};
        CUnbuiltDrawable::m_nUnbuiltBounds = 0;
        double dReadWidth = 0.0;
        if (nChange == 4)
            qDrawables[nParts / 2]->m_fnBuild = [&] { dReadWidth = ViewWidth(); };
        if (nChange == 8)
            qDrawables[nParts / 2]->m_fnBuild = [&] {
                std::thread([&] {
                    qDrawables[0]->m_qBoundsPoints = {DVector3D(-5, -60, 0)};
                    qDrawables[0]->InvalidateGeometry();
                }).join();
            };
        const bool bInRound = nChange == 4 || nChange == 8;
        if (nChange == 9)
            qDrawables.last()->SetId(qDrawables[1]->GetId());
        if (nChange == 10) {
            qDrawables.first()->SetId(qint64(1) << 40);
            qDrawables.last()->SetId(qint64(1) << 40);
        }
        m_pDrawer->FitAllInRounds();
        QVERIFY(m_pDrawer->IsFitPending());
        // The change, once, between two rounds.
        bool bChanged = false;
        QTimer qBetween;
        qBetween.setInterval(0);
        connect(&qBetween, &QTimer::timeout, this, [&] {
            if (bChanged || bInRound || CUnbuiltDrawable::m_nUnbuiltBounds == 0 || !m_pDrawer->IsFitPending())
                return;
            bChanged = true;
            QVERIFY(CUnbuiltDrawable::m_nUnbuiltBounds < nParts);
            if (nChange == 1)
                qDrawables[0]->SetVisible(false);
            else if (nChange == 2)
                fnAdd(DVector3D(-25, 12, 0));
            else if (nChange == 3) {
                qDrawables[0]->m_qBoundsPoints = {DVector3D(-5, -60, 0)};
                qDrawables[0]->InvalidateGeometry();
            } else if (nChange == 5)
                qDrawables.last()->SetVisible(false);
            else if (nChange == 6) {
                qOtherView.SetVisible(false);
                qOtherView.InvalidateGeometry();
            } else if (nChange == 7)
                qDrawables[0]->UpdateGeometry();
            m_pDrawer->Redraw(false);
        });
        qBetween.start();
        QTRY_VERIFY_WITH_TIMEOUT(!m_pDrawer->IsFitPending(), 20000);
        qBetween.stop();
        QVERIFY(bChanged || bInRound);
        if (nChange == 4) {
            // Read as it stood before the fit, which went on in its rounds.
            QCOMPARE(dReadWidth, 4.0);
            QCOMPARE(qDrawables[nParts / 2]->m_nUpdates, 1);
            QCOMPARE(CUnbuiltDrawable::m_nUnbuiltBounds, nParts - 1);
        } else if (nChange == 0 || nChange == 6 || nChange == 7 || nChange == 9 || nChange == 10)
            QCOMPARE(CUnbuiltDrawable::m_nUnbuiltBounds, nParts);
        else if (nChange == 5)
            QCOMPARE(CUnbuiltDrawable::m_nUnbuiltBounds, nParts - 1);
        else
            QVERIFY(CUnbuiltDrawable::m_nUnbuiltBounds > nParts);
        const double dLeft = m_pDrawer->GetLeft(), dRight = m_pDrawer->GetRight();
        const double dTop = m_pDrawer->GetTop(), dBottom = m_pDrawer->GetBottom();
        // The fit of the built parts: the same camera.
        m_pDrawer->FitAll();
        QCOMPARE(m_pDrawer->GetLeft(), dLeft);
        QCOMPARE(m_pDrawer->GetRight(), dRight);
        QCOMPARE(m_pDrawer->GetTop(), dTop);
        QCOMPARE(m_pDrawer->GetBottom(), dBottom);
        // Centred on the visible parts' points (the far part's place among
        // them when shown).
        double dMin[2] = {DBL_MAX, DBL_MAX}, dMax[2] = {-DBL_MAX, -DBL_MAX};
        for (CUnbuiltDrawable* p : qAsConst(qDrawables))
            for (const DVector3D& d : p->IsVisible() ? p->m_qBoundsPoints : QVector<DVector3D>())
                for (int c = 0; c < 2; ++c) {
                    dMin[c] = std::min(dMin[c], c ? d.y : d.x);
                    dMax[c] = std::max(dMax[c], c ? d.y : d.x);
                }
        const double dTolerance = 1e-6 * (dRight - dLeft);
        QVERIFY(std::abs((dLeft + dRight) / 2 - (dMin[0] + dMax[0]) / 2) < dTolerance);
        QVERIFY(std::abs((dTop + dBottom) / 2 - (dMin[1] + dMax[1]) / 2) < dTolerance);
        ResetCamera();
    }

    // What a fit in rounds left to build is built by the rounds between
    // frames, each part once, before the view is drawn: until they end the
    // screen's frames walk and sort nothing and count as builds left (the
    // screen shows the background from the fit on, with no frame for the
    // fitted camera), and the frame they ask for draws every part. A key in
    // the view or a camera operation meanwhile draws it at once, and the
    // rounds still build the rest once. So does a camera set from outside,
    // and a part added meanwhile: a scene that changes is drawn as it is
    // built.
    void FrameAfterFitInRoundsWaitsForTheBuilds_data()
    {
        QTest::addColumn<int>("nInput");
        QTest::newRow("untouched") << 0;
        QTest::newRow("a key in the view meanwhile") << 1;
        QTest::newRow("a pan meanwhile") << 2;
        QTest::newRow("a camera set meanwhile") << 3;
        QTest::newRow("a part added meanwhile") << 4;
    }

    void FrameAfterFitInRoundsWaitsForTheBuilds()
    {
        QFETCH(int, nInput);
        const bool bPress = nInput != 0;
        const int nParts = 400;
        QVector<CUnbuiltDrawable*> qDrawables;
        const auto fnAdd = [&](int n) {
            auto* pSelectable = new CPartSelectable(256, m_nSimulationId, ViewId);
            auto* pDrawable = new CUnbuiltDrawable(m_nSimulationId, ViewId);
            pSelectable->AddDrawable(pDrawable);
            pDrawable->SetSelectable(pSelectable);
            pDrawable->m_qBoundsPoints = {DVector3D(0.01 * n, -0.02 * n, 0)};
            // Builds that take a while: the rounds take several turns.
            pDrawable->m_nBuildMicroseconds = 1000;
            m_qParts << pSelectable;
            qDrawables << pDrawable;
        };
        for (int n = 0; n < nParts; ++n)
            fnAdd(n);
        // Each frame swapped: whether it left builds, and the walks and
        // sorts so far.
        struct SFrame
        {
            bool m_bLeft;
            int m_nWalks;
            int m_nSorts;
        };
        QVector<SFrame> qFrames;
        const QMetaObject::Connection qSwapped = connect(m_pDrawer.get(), &QOpenGLWidget::frameSwapped, this, [&] {
            qFrames << SFrame{m_pDrawer->HasBuildsLeft(), m_pDrawer->GetStaleWalks(), m_pDrawer->GetGroupSorts()};
        });
        const auto qDisconnect = qScopeGuard([qSwapped] { disconnect(qSwapped); });
        m_pDrawer->FitAllInRounds();
        QVERIFY(m_pDrawer->IsFitPending());
        QTRY_VERIFY_WITH_TIMEOUT(!m_pDrawer->IsFitPending(), 20000);
        const int nFramesAtFitEnd = qFrames.size();
        QVERIFY(nFramesAtFitEnd > 0);
        const int nWalks = m_pDrawer->GetStaleWalks();
        const int nSorts = m_pDrawer->GetGroupSorts();
        // The fit took the parts' bounds unbuilt: the rounds build them.
        QVERIFY(m_pDrawer->HasBuildsLeft());
        QVERIFY(m_pDrawer->IsBuildRoundQueued());
        QCOMPARE(qDrawables.back()->m_nUpdates, 0);
        if (bPress) {
            // Once the rounds have built some of the parts.
            QTRY_VERIFY_WITH_TIMEOUT(qDrawables.front()->m_nUpdates > 0, 20000);
            QVERIFY(m_pDrawer->IsBuildRoundQueued());
            QVERIFY(qDrawables.back()->m_nUpdates == 0);
            CUnbuiltDrawable* pLast = qDrawables.back();
            if (nInput == 1) {
                QTest::keyPress(m_pDrawer.get(), Qt::Key_Shift);
                QTest::keyRelease(m_pDrawer.get(), Qt::Key_Shift);
            } else if (nInput == 2) {
                SCameraOperator qPan;
                qPan.m_dX = 0.5;
                m_pDrawer->SlotCameraChange(CameraPan, qPan);
            } else if (nInput == 3) {
                m_pDrawer->SetCameraOperator(m_pDrawer->GetCameraOperator(), -1);
            } else {
                fnAdd(nParts);
            }
            // Drawn before the rounds reached the last part.
            QTRY_VERIFY_WITH_TIMEOUT(m_pDrawer->GetStaleWalks() > nWalks, 20000);
            QCOMPARE(pLast->m_nUpdates, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_pDrawer->HasBuildsLeft() && !m_pDrawer->IsBuildRoundQueued() && !qFrames.isEmpty()
                                     && !qFrames.last().m_bLeft,
                                 20000);
        for (CUnbuiltDrawable* p : qAsConst(qDrawables))
            QCOMPARE(p->m_nUpdates, 1);
        if (!bPress) {
            // Only the frame after the rounds walked (it found nothing to
            // build) and sorted the parts; those before it left builds.
            for (int n = 0; n + 1 < qFrames.size(); ++n) {
                QVERIFY(qFrames[n].m_bLeft);
                QCOMPARE(qFrames[n].m_nWalks, nWalks);
                QCOMPARE(qFrames[n].m_nSorts, nSorts);
            }
            QVERIFY(qFrames.last().m_nWalks <= nWalks + 1);
            // The screen showed the background during the fit: the fitted
            // camera asked for no frame of its own before the rounds' one.
            QCOMPARE(qFrames.size(), nFramesAtFitEnd + 1);
        }
        ResetCamera();
    }

    void FitsAndLegends()
    {
        // An empty view: fitting changes nothing.
        m_pDrawer->FitAll();
        m_pDrawer->FitSelection();
        QCOMPARE(ViewWidth(), 4.0);
        SPart a = AddPart("A");
        a.pDrawable->m_qBoundsPoints = {DVector3D(10, 10, 0), DVector3D(12, 11, 0)};
        m_pDrawer->FitAll();
        // The fit keeps a small margin around the bounds.
        const double dMargin = 2.0 * COpenGLDrawer::FitMargin;
        QCOMPARE(m_pDrawer->GetLeft(), 10.0 - dMargin);
        QCOMPARE(m_pDrawer->GetRight(), 12.0 + dMargin);
        // A legend that is visible but not enabled is never hit.
        CAnnotationColormap* pLegend = a.pDrawable->GetAnnotationColormap();
        pLegend->m_bVisible = true;
        pLegend->SetPosition(QPoint(20, 20));
        QCOMPARE(m_pDrawer->HitAnnotation(QPoint(30, 30)), a.pDrawable->GetId());
        pLegend->m_bEnabled = false;
        QCOMPARE(m_pDrawer->HitAnnotation(QPoint(30, 30)), qint64(-1));
    }
};

int main(int argc, char** argv)
{
    OffscreenGl::SetWidgetTestDefaults();
    QApplication qApplication(argc, argv);
    if (!OffscreenGl::HasDefaultContext())
        return TestEnv::SkipExitCode;
    TestViewerInput qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_viewerinput.moc"
