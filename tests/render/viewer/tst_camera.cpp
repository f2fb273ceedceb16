// Camera arithmetic of the 3-D view, operators between linked panes, and the
// view state in JSON and bytes. No frame is drawn: the widgets stay hidden
// and the resize hook is driven directly.
#include "core/preferences.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cfloat>

namespace {

// resize() sets the size the widget reports, and resizeGL() is the hook that rescales the camera.
// Both get the same numbers, so code that reads the widget size and code that uses the hook's
// arguments agree.
void Size(COpenGLDrawer& d, int w, int h)
{
    d.resize(w, h);
    d.resizeGL(w, h);
}

// Sets the view rectangle to [l, r] x [b, t] on a square widget of 100 pixels.
void View(COpenGLDrawer& d, double l, double r, double b, double t, int w = 100, int h = 100)
{
    // The widget must have its size before the camera is set: on a 0 x 0 widget SetCameraOperator
    // puts the state off until the next resize.
    d.resize(w, h);
    SCameraState s;
    s.m_dCenterX = (l + r) / 2;
    s.m_dCenterY = (b + t) / 2;
    s.m_dWidth = r - l;
    s.m_dHeight = t - b;
    s.m_qRect = QRect(0, 0, w, h);
    // Fit kind 1 keeps the width and derives the height from the widget's aspect. The requested
    // [b, t] therefore comes out exactly when (r - l) : (t - b) equals w : h, as in a square view
    // on the default 100 x 100 widget.
    d.SetCameraOperator(s, 1);
}

QVector3D Map(const QMatrix4x4& m, const QVector3D& p)
{
    return m.map(p);
}

bool Near(const QVector3D& a, const QVector3D& b)
{
    // QMatrix4x4 and QVector3D hold floats, so a turn by 90 degrees leaves rounding errors. The
    // tolerance is absolute and suits the coordinates of a few units used here.
    return (a - b).length() < 1e-5f;
}

// A drawer whose held actions a test chooses.
class CKeyDrawer : public COpenGLDrawer
{
public:
    // Replaces the lookup from pressed keys to action numbers, so a test names the actions
    // directly and does not depend on key bindings.
    bool IsActionActive(int nAction) const override { return m_qActive.contains(nAction); }
    // SlotTimerUpdate moves the camera when some key is held and then asks IsActionActive which
    // way. Which key is in the list makes no difference here, because the override above ignores
    // it.
    void Hold(bool b)
    {
        if (b)
            m_qHeldKeys.append(Qt::Key_Left);
        else
            m_qHeldKeys.clear();
    }
    QSet<int> m_qActive;
};

} // namespace

// The tests reach the camera by two routes: direct calls such as Pan, ZoomStep and RotateAbout,
// which stand for the user's own moves, and SlotCameraChange, which takes an operator from another
// pane. Viewer tests add the saved state and the relay between panes on top of the same drawer.
class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row. The preferences are one
    // shared instance and Zoom() changes the zoom sensitivity, so without the reset the expected
    // numbers of later tests would depend on run order.
    void init()
    {
        CPreferences::Instance().m_nZoomSensitivity = 50;
        CPreferences::Instance().m_dMouseSensitivity = 0.06;
        CPreferences::Instance().m_dKeyboardSensitivity = 0.1;
    }

    void Resize()
    {
        COpenGLDrawer d;
        QCOMPARE(d.GetLeft(), -2.0);
        // The first resize keeps the width of 4 and derives the height: 4 * 600 / 800 = 3, so y
        // runs from -1.5 to 1.5.
        Size(d, 800, 600);
        QCOMPARE(d.GetLeft(), -2.0);
        QCOMPARE(d.GetRight(), 2.0);
        QCOMPARE(d.GetBottom(), -1.5);
        QCOMPARE(d.GetTop(), 1.5);
        // A later resize keeps the scale of 4 / 800 = 0.005 units per pixel. Half the pixels show
        // half the width, 2 units, and the unchanged pixel height keeps its 3 units.
        Size(d, 400, 600);
        QCOMPARE(d.GetLeft(), -1.0);
        QCOMPARE(d.GetRight(), 1.0);
        QCOMPARE(d.GetBottom(), -1.5);
        QCOMPARE(d.GetTop(), 1.5);
        d.resizeGL(0, 600); // ignored
        QCOMPARE(d.GetViewWidth(), qint64(400));
        QMatrix4x4 qOrtho;
        // The x and y limits are those just checked. The depth range of -2000 to 2000 belongs to
        // the expected matrix too, so a change of the clip planes fails here.
        qOrtho.ortho(-1, 1, -1.5f, 1.5f, -2000, 2000);
        QCOMPARE(d.GetProjectionMatrix(), qOrtho);
    }

    void Zoom_data()
    {
        QTest::addColumn<int>("nSensitivity");
        QTest::addColumn<double>("dStep");
        QTest::addColumn<double>("dX");
        QTest::addColumn<double>("dLeft");
        QTest::addColumn<double>("dRight");
        // At sensitivity 50 one step changes the size by a tenth: 10 becomes 9 going in and 11
        // going out. With 999999 as the position the centre stays fixed, which gives -4.5 to 4.5
        // and -5.5 to 5.5.
        QTest::newRow("in about the centre") << 50 << 1.0 << 999999.0 << -4.5 << 4.5;
        QTest::newRow("out about the centre") << 50 << -1.0 << 999999.0 << -5.5 << 5.5;
        // The position a quarter from the left stays a quarter from the left.
        QTest::newRow("in about a quarter") << 50 << 1.0 << -2.5 << -4.75 << 4.25;
        // Sensitivity 0 makes the factor 1, so even a whole step leaves the rectangle as it was.
        QTest::newRow("no sensitivity") << 0 << 1.0 << 999999.0 << -5.0 << 5.0;
        QTest::newRow("step truncates to 0") << 50 << 0.7 << 999999.0 << -5.0 << 5.0;
    }

    void Zoom()
    {
        QFETCH(int, nSensitivity);
        QFETCH(double, dStep);
        QFETCH(double, dX);
        QFETCH(double, dLeft);
        QFETCH(double, dRight);
        CPreferences::Instance().m_nZoomSensitivity = nSensitivity;
        COpenGLDrawer d;
        View(d, -5, 5, -5, 5);
        SCameraOperator op;
        op.m_dZoomStep = dStep;
        // Only the x position is set. That is why the checks below look at both x edges but, for
        // y, only at the height.
        op.m_dZoomX = dX;
        QSignalSpy qSpy(&d, &COpenGLDrawer::SignalCameraChange);
        d.SlotCameraChange(CameraZoom, op);
        QVERIFY(qAbs(d.GetLeft() - dLeft) < 1e-12);
        QVERIFY(qAbs(d.GetRight() - dRight) < 1e-12);
        // The view starts square and both directions take the same factor, so the height must
        // still equal the width.
        QCOMPARE(d.GetTop() - d.GetBottom(), dRight - dLeft);
        QCOMPARE(qSpy.count(), 0); // a received operator is never sent on
    }

    void Pan()
    {
        COpenGLDrawer d;
        View(d, -5, 5, -5, 5);
        // The rectangle moves against the scene in x: left goes from -5 to -5 - 1 = -6. The second
        // argument counts downwards, so top goes from 5 to 5 + 2 = 7.
        d.Pan(1.0, 2.0); // the scene moves right and down
        QCOMPARE(d.GetLeft(), -6.0);
        QCOMPARE(d.GetRight(), 4.0);
        QCOMPARE(d.GetTop(), 7.0);
        QCOMPARE(d.GetBottom(), -3.0);
        SCameraOperator op;
        op.m_dX = 0.5;
        op.m_dY = -1.0;
        // With a view size of 10, x shifts by 0.5 * 0.06 * 10 * 0.1 = 0.03, so left becomes -6.03.
        // For y, -1 * 0.06 * 10 * 0.1 = -0.06 takes top from 7 to 6.94.
        d.SlotCameraChange(CameraPan, op); // fractions times sensitivity, size and 0.1
        QVERIFY(qAbs(d.GetLeft() - (-6.0 - 0.5 * 0.06 * 10 * 0.1)) < 1e-12);
        QVERIFY(qAbs(d.GetTop() - (7.0 - 1.0 * 0.06 * 10 * 0.1)) < 1e-12);
    }

    void SavedCameraFitKinds_data()
    {
        QTest::addColumn<int>("nFitKind");
        QTest::addColumn<double>("dWidth");
        QTest::addColumn<double>("dHeight");
        // The widget is 200 x 100, twice as wide as high, and the saved view is 8 x 8. Keeping the
        // width gives 8 x 4, keeping the height gives 16 x 8.
        QTest::newRow("keep width") << 1 << 8.0 << 4.0;
        QTest::newRow("keep height") << 2 << 16.0 << 8.0;
        // Kind -1 chooses by aspect. The saved rectangle of 50 x 50 has aspect 1 and the widget
        // has 2, and in that case the width is kept.
        QTest::newRow("aspect rule, saved square") << -1 << 8.0 << 4.0;
    }

    void SavedCameraFitKinds()
    {
        QFETCH(int, nFitKind);
        QFETCH(double, dWidth);
        QFETCH(double, dHeight);
        COpenGLDrawer d;
        Size(d, 200, 100);
        SCameraState s;
        s.m_dCenterX = 1.0;
        s.m_dCenterY = -1.0;
        s.m_dWidth = 8.0;
        s.m_dHeight = 8.0;
        s.m_qRect = QRect(0, 0, 50, 50);
        s.m_qViewMatrix.rotate(30, 0, 1, 0);
        d.SetCameraOperator(s, nFitKind);
        QCOMPARE(d.GetRight() - d.GetLeft(), dWidth);
        QCOMPARE(d.GetTop() - d.GetBottom(), dHeight);
        // Whichever side is kept, the other grows or shrinks about the saved centre, so the centre
        // holds for every row.
        QCOMPARE((d.GetRight() + d.GetLeft()) / 2, 1.0);
        QCOMPARE((d.GetTop() + d.GetBottom()) / 2, -1.0);
        QCOMPARE(d.GetViewMatrix(), s.m_qViewMatrix);
    }

    void PendingCameraAppliesOnceAtTheFirstResize()
    {
        COpenGLDrawer d;
        // A widget without area has no aspect to fit the saved view to, so SetCameraOperator
        // stores the state and leaves the default rectangle in place.
        d.resize(0, 0);
        SCameraState s;
        s.m_dWidth = 10.0;
        s.m_dHeight = 10.0;
        s.m_qRect = QRect(0, 0, 10, 10);
        d.SetCameraOperator(s, -1);
        QCOMPARE(d.GetLeft(), -2.0); // deferred
        // The stored 10 x 10 view is fitted now. Its rectangle is square and the widget is 2 : 1,
        // so the width stays 10 and the height becomes 5.
        Size(d, 200, 100);
        QCOMPARE(d.GetRight() - d.GetLeft(), 10.0);
        QCOMPARE(d.GetTop() - d.GetBottom(), 5.0);
        // The next resize scales as usual instead of applying it again.
        Size(d, 400, 100);
        QCOMPARE(d.GetRight() - d.GetLeft(), 20.0);
        QCOMPARE(d.GetTop() - d.GetBottom(), 5.0);
    }

    void FitBox()
    {
        COpenGLDrawer d;
        View(d, -2, 2, -2, 2);
        // Minimum above maximum is the start value of a box that no point has been added to. Such
        // an empty box must leave the view as it is, or the limits would become meaningless.
        d.FitBox(DVector3D(DBL_MAX, DBL_MAX, DBL_MAX), DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX));
        QCOMPARE(d.GetLeft(), -2.0);
        // Flat in y (a face seen edge-on): the width sets the scale.
        d.FitBox(DVector3D(0, 0, 0), DVector3D(2, 0, 5));
        QCOMPARE(d.GetLeft(), 0.0);
        QCOMPARE(d.GetRight(), 2.0);
        QCOMPARE(d.GetBottom(), -1.0);
        QCOMPARE(d.GetTop(), 1.0);
        // A point is centred at the same scale.
        d.FitBox(DVector3D(5, 5, 5), DVector3D(5, 5, 5));
        QCOMPARE(d.GetLeft(), 4.0);
        QCOMPARE(d.GetTop(), 6.0);
        // The box is 2 x 1, so the larger side sets the size of 2 and y is centred on 1.5, giving
        // 0.5 to 2.5. The depth from -9 to 9 has no influence, and no margin is added.
        d.FitBox(DVector3D(1, 1, -9), DVector3D(3, 2, 9));
        QCOMPARE(d.GetLeft(), 1.0);
        QCOMPARE(d.GetRight(), 3.0);
        QCOMPARE(d.GetBottom(), 0.5);
        QCOMPARE(d.GetTop(), 2.5);
    }

    void ZoomToRect()
    {
        COpenGLDrawer d;
        Size(d, 100, 100);
        QSignalSpy qMode(&d, &COpenGLDrawer::SignalMode);
        // A rectangle 3 pixels wide is treated as a slip of the mouse: the camera stays put, yet
        // SignalMode is still sent once.
        d.ZoomToRect(QRect(10, 10, 3, 40)); // too narrow
        QCOMPARE(qMode.count(), 1);
        QCOMPARE(d.GetLeft(), -2.0);
        SCameraOperator op;
        op.m_qRect = QRect(0, 0, 50, 25);
        // One pixel is 4 / 100 = 0.04 units. The rectangle covers x from -2 to 0 and y from 1 to
        // 2, which is 2 x 1 about (-1, 1.5). Growing the height to 2 about that centre gives y
        // from 0.5 to 2.5.
        d.SlotCameraChange(CameraZoomToRect, op); // the upper-left quarter, widened to square
        QCOMPARE(d.GetLeft(), -2.0);
        QCOMPARE(d.GetRight(), 0.0);
        QCOMPARE(d.GetTop(), 2.5);
        QCOMPARE(d.GetBottom(), 0.5);
    }

    void Rotations()
    {
        COpenGLDrawer d;
        Size(d, 100, 100);
        const QVector3D p(1, 2, 3);
        // The axis has length 5 on purpose: the result must be a plain turn, without scaling by
        // the axis length. The pivot p maps to itself, and the point one unit along x from it ends
        // one unit along y.
        d.RotateAbout(DVector3D(1, 2, 3), DVector3D(0, 0, 5), 90.0);
        QVERIFY(Near(Map(d.GetViewMatrix(), p), p));
        QVERIFY(Near(Map(d.GetViewMatrix(), p + QVector3D(1, 0, 0)), p + QVector3D(0, 1, 0)));

        // Kind 3: axis = row 1 * dx + row 0 * dy of the receiver's view matrix.
        COpenGLDrawer e;
        Size(e, 100, 100);
        SCameraOperator op;
        op.m_dX = 1.0;
        op.m_dAngle = 90.0;
        // The view matrix is still the identity, so dx = 1 and dy = 0 select row 1, the y axis. A
        // turn by 90 degrees about y carries +z to +x.
        e.SlotCameraChange(CameraRotateAboutAxis, op); // about y
        QVERIFY(Near(Map(e.GetViewMatrix(), QVector3D(0, 0, 1)), QVector3D(1, 0, 0)));

        // Kind 9 turns about the receiver's own rotation point.
        COpenGLDrawer f;
        Size(f, 100, 100);
        f.SetRotationPoint(DVector3D(1, 0, 0));
        SCameraOperator op9;
        op9.m_dAngle2 = 90.0;
        // This point differs from the receiver's rotation point so that using the wrong one shows.
        // The turn keeps (1, 0, 0) fixed and takes (2, 0, 0) to (1, 1, 0), and the last operator
        // records the receiver's point in place of this one.
        op9.m_dPoint = DVector3D(5, 5, 5);
        f.SlotCameraChange(CameraRotateAroundScreen, op9);
        QVERIFY(Near(Map(f.GetViewMatrix(), QVector3D(1, 0, 0)), QVector3D(1, 0, 0)));
        QVERIFY(Near(Map(f.GetViewMatrix(), QVector3D(2, 0, 0)), QVector3D(1, 1, 0)));
        QCOMPARE(f.GetLastOperator().m_dPoint, DVector3D(1, 0, 0));

        SCameraOperator op1;
        // The drawer already holds a rotated matrix, so an exact match with the scaled one proves
        // that this kind replaces the matrix and does not multiply into it.
        op1.m_qViewMatrix.scale(2.0f);
        f.SlotCameraChange(CameraSetViewMatrix, op1);
        QCOMPARE(f.GetViewMatrix(), op1.m_qViewMatrix);
        f.SlotCameraChange(CameraOperator_e(42), op); // unknown kinds do nothing
        QCOMPARE(f.GetViewMatrix(), op1.m_qViewMatrix);
    }

    void CameraChangesMarkCameraOnlyFrames()
    {
        COpenGLDrawer d;
        Size(d, 100, 100);
        QCOMPARE(d.GetRedrawKind(), 0);
        d.Pan(1, 1);
        QCOMPARE(d.GetRedrawKind(), 1);
        // The redraw kind depends on what came before: the pan starting from 0 gives 1, while the
        // zoom that follows Redraw(false) gives 2.
        d.Redraw(false);
        d.ZoomStep(1, 999999, 999999);
        QCOMPARE(d.GetRedrawKind(), 2);
    }

    void HeldActionsOnTheTimer()
    {
        CKeyDrawer d;
        View(d, -5, 5, -5, 5);
        QSignalSpy qSpy(&d, &COpenGLDrawer::SignalCameraChange);
        d.m_qActive = {20, 21}; // left and right together: left wins
        // Actions are reported active but no key is held, so the timer must neither move the
        // camera nor announce anything. It stays at the slow interval of 100.
        d.SlotTimerUpdate();
        QCOMPARE(qSpy.count(), 0); // nothing held: the idle interval, no motion
        QCOMPARE(d.GetTimerInterval(), 100);
        d.Hold(true);
        // With a key held the timer switches to the interval of 10 and makes one small move. Left
        // goes from -5 to -5.02, and the same 0.02 is announced once for the linked panes.
        d.SlotTimerUpdate();
        QCOMPARE(d.GetTimerInterval(), 10);
        QVERIFY(qAbs(d.GetLeft() - (-5.02)) < 1e-12);
        QCOMPARE(qSpy.count(), 1);
        QCOMPARE(qSpy.last().at(0).value<CameraOperator_e>(), CameraPan);
        QVERIFY(qAbs(qSpy.last().at(1).value<SCameraOperator>().m_dX - 0.02) < 1e-12);

        // The assignment replaces the pan actions, so this tick turns and does nothing else.
        // Panning has left the view matrix at the identity, which is why the expected matrix is a
        // single turn by 0.4 degrees about y.
        d.m_qActive = {24}; // rotate left: about the view matrix's second column
        d.SlotTimerUpdate();
        const SCameraOperator op = qSpy.last().at(1).value<SCameraOperator>();
        QCOMPARE(qSpy.last().at(0).value<CameraOperator_e>(), CameraRotateAboutAxis);
        QVERIFY(qAbs(op.m_dAngle - 0.4) < 1e-9);
        QMatrix4x4 qExpected;
        qExpected.rotate(0.4f, 0, 1, 0);
        QVERIFY(qFuzzyCompare(d.GetViewMatrix(), qExpected));

        // Zooming by key takes the same step as the zoom tests: one whole step at sensitivity 50,
        // a factor of 0.9.
        d.m_qActive = {1}; // zoom in
        const double dWidth = d.GetRight() - d.GetLeft();
        d.SlotTimerUpdate();
        QVERIFY(qAbs(d.GetRight() - d.GetLeft() - 0.9 * dWidth) < 1e-9);
        QCOMPARE(qSpy.last().at(1).value<SCameraOperator>().m_dZoomStep, 1.0);
        d.Hold(false);
        d.SlotTimerUpdate();
        QCOMPARE(d.GetTimerInterval(), 100);
    }

    void JsonViewStateRoundTrip()
    {
        COglViewer a(1, 11, 1, true);
        // Both viewers get the same size. Reading fits the saved view to the widget's aspect, so
        // another shape would change the edges and the comparison below would fail.
        Size(*a.GetDrawer(), 300, 200);
        a.GetDrawer()->RotateAbout(DVector3D(0, 0, 0), DVector3D(1, 1, 0), 35.0);
        // The pan has to be non-zero in x: the script tells row order from column order by the
        // projection's x translation, which a centred view would leave at 0.
        a.GetDrawer()->Pan(0.7, -0.3);
        a.GetDrawer()->ZoomStep(3, 999999, 999999);
        a.GetDrawer()->SetRotationPoint(DVector3D(1.5, -2, 4));
        const QJsonObject qState = a.WriteViewState();
        const QByteArray qText = QJsonDocument(qState).toJson();

        // An independent parser sees the layout: 16 numbers row by row (the
        // projection's x translation is entry 3, not 12), and the rest.
        QTemporaryDir qDir;
        QFile f(qDir.filePath("view.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(qText);
        // Closing flushes the text to disk before the other process opens the file.
        f.close();
        QProcess p;
        // The script exits with a non-zero code at the first failed assertion, and its error
        // output becomes the failure message below.
        p.start("python3", {"-c", "import json,sys\n"
                                  "d=json.load(open(sys.argv[1]))\n"
                                  "c=d['camera']\n"
                                  "assert sorted(d)==['camera','rotationPoint']\n"
                                  "assert len(c['projectionMatrix'])==16 and len(c['viewMatrix'])==16\n"
                                  "assert c['projectionMatrix'][3]!=0 and c['projectionMatrix'][12]==0\n"
                                  "assert c['rect']==[0,0,300,200]\n"
                                  "assert len(c['viewCenter'])==2 and len(c['viewSize'])==2\n"
                                  "assert d['rotationPoint']==[1.5,-2,4]\n",
                            f.fileName()});
        // A missing interpreter or a run longer than 20 seconds skips the test. QSKIP leaves the
        // function, so the reading half below does not run then either.
        if (!p.waitForFinished(20000) || p.error() == QProcess::FailedToStart)
            QSKIP("python3 is not available");
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

        COglViewer b(2, 12, 2, false);
        Size(*b.GetDrawer(), 300, 200);
        QVERIFY(b.ReadViewState(QJsonDocument::fromJson(qText).object()));
        COpenGLDrawer* da = a.GetDrawer();
        COpenGLDrawer* db = b.GetDrawer();
        // The file holds centre and size rather than edges. The edges are rebuilt from them by
        // arithmetic, hence a small tolerance.
        QVERIFY(qAbs(da->GetLeft() - db->GetLeft()) < 1e-9);
        QVERIFY(qAbs(da->GetRight() - db->GetRight()) < 1e-9);
        QVERIFY(qAbs(da->GetTop() - db->GetTop()) < 1e-9);
        QVERIFY(qAbs(da->GetBottom() - db->GetBottom()) < 1e-9);
        QCOMPARE(db->GetViewMatrix(), da->GetViewMatrix());
        QCOMPARE(db->GetRotationPoint(), DVector3D(1.5, -2, 4));
    }

    void JsonViewStateFallbacks()
    {
        COglViewer v(1, 11, 1, true);
        COpenGLDrawer* d = v.GetDrawer();
        Size(*d, 200, 100);
        // The turn gives the drawer a matrix other than the identity, so the check below shows
        // that a missing viewMatrix resets it and does not keep the old one.
        d->RotateAbout(DVector3D(), DVector3D(0, 1, 0), 20.0);
        // Only centre and size: identity view matrix, and the 1 x 1 default
        // rectangle makes the aspect rule keep the saved width.
        QVERIFY(v.ReadViewState(QJsonObject{{"camera", QJsonObject{{"viewCenter", QJsonArray{1, 2}},
                                                                   {"viewSize", QJsonArray{6, 6}}}}}));
        QVERIFY(d->GetViewMatrix().isIdentity());
        // The default rectangle has aspect 1 and the widget 2, so the saved width of 6 stays and
        // the height becomes 6 * 100 / 200 = 3.
        QCOMPARE(d->GetRight() - d->GetLeft(), 6.0);
        QCOMPARE(d->GetTop() - d->GetBottom(), 3.0);
        // A size of one entry reads as (-1, -1): the rectangle turns inside out.
        QVERIFY(v.ReadViewState(QJsonObject{{"camera", QJsonObject{{"viewSize", QJsonArray{6}}}}}));
        QVERIFY(d->GetLeft() > d->GetRight());
        QVERIFY(d->GetBottom() > d->GetTop());
        d->SetRotationPoint(DVector3D(3, 3, 3));
        // An array of two entries is not read in part: the whole point falls back to the origin,
        // and the (3, 3, 3) set before is not kept.
        QVERIFY(v.ReadViewState(QJsonObject{{"rotationPoint", QJsonArray{1, 2}}}));
        QCOMPARE(d->GetRotationPoint(), DVector3D(0, 0, 0));
        // An object without either key is accepted as well, so a true result does not mean that
        // anything was found in it.
        QVERIFY(v.ReadViewState(QJsonObject()));
    }

    void BinaryViewState()
    {
        COglViewer a(1, 11, 1, true);
        Size(*a.GetDrawer(), 300, 200);
        // The turn, the pan and the rotation point all move away from their defaults, so a value
        // lost in the bytes cannot pass by matching a fresh drawer.
        a.GetDrawer()->RotateAbout(DVector3D(1, 0, 0), DVector3D(0, 0, 1), 10.0);
        a.GetDrawer()->Pan(2, 1);
        a.GetDrawer()->SetRotationPoint(DVector3D(7, 8, 9));
        const QByteArray qBytes = a.SaveViewState();
        COglViewer b(2, 12, 2, false);
        Size(*b.GetDrawer(), 300, 200);
        QVERIFY(b.RestoreViewState(qBytes));
        QVERIFY(qAbs(a.GetDrawer()->GetLeft() - b.GetDrawer()->GetLeft()) < 1e-9);
        QVERIFY(qAbs(a.GetDrawer()->GetTop() - b.GetDrawer()->GetTop()) < 1e-9);
        QCOMPARE(b.GetDrawer()->GetViewMatrix(), a.GetDrawer()->GetViewMatrix());
        QCOMPARE(b.GetDrawer()->GetRotationPoint(), DVector3D(7, 8, 9));
        // Damaged bytes leave the camera alone.
        const double dLeft = b.GetDrawer()->GetLeft();
        // RestoreViewState returns true for cut and for empty bytes too. Its result does not tell
        // whether a state was applied, so the test looks at the camera itself.
        QVERIFY(b.RestoreViewState(qBytes.left(40)));
        QVERIFY(b.RestoreViewState(QByteArray()));
        QCOMPARE(b.GetDrawer()->GetLeft(), dLeft);
    }

    void LinkedPanesRelayOperators()
    {
        COglViewer a(1, 11, 1, true), b(2, 12, 2, false), c(3, 13, 3, false);
        for (COglViewer* p : {&a, &b, &c})
            Size(*p->GetDrawer(), 100, 100);
        // Panes a and b stay linked as constructed, and c is the one that must neither follow nor
        // announce.
        c.SetLinked(false);
        // What the main window does with an announced operator.
        QList<COglViewer*> qPanes{&a, &b, &c};
        for (COglViewer* pSender : qPanes)
            connect(pSender, &COglViewer::SignalCameraChangeOut,
                    [qPanes](qint64 nKey, CameraOperator_e e, SCameraOperator op) {
                        // The key comparison keeps the operator from going back to the pane that
                        // sent it. That pane has already moved, and a second application would put
                        // it ahead of the others.
                        for (COglViewer* p : qPanes)
                            if (p->GetViewKey() != nKey && p->IsLinked())
                                emit p->SignalCameraChangeIn(e, op);
                    });
        QSignalSpy qOutA(&a, &COglViewer::SignalCameraChangeOut);
        QSignalSpy qOutB(&b, &COglViewer::SignalCameraChangeOut);
        QSignalSpy qOutC(&c, &COglViewer::SignalCameraChangeOut);
        // The user zooms in pane a: its drawer performs it and announces it.
        a.GetDrawer()->ZoomStep(1, 999999, 999999);
        SCameraOperator op;
        emit a.GetDrawer()->SignalCameraChange(CameraZoom, op);
        QCOMPARE(qOutA.count(), 1);
        QCOMPARE(qOutB.count(), 0); // receivers never announce again
        // The default operator zooms in by one step here, so b goes from 4 to 4 * 0.9 = 3.6, while
        // the unlinked c keeps 4.
        QCOMPARE(b.GetDrawer()->GetRight() - b.GetDrawer()->GetLeft(), 3.6);
        QCOMPARE(c.GetDrawer()->GetRight() - c.GetDrawer()->GetLeft(), 4.0);
        // An unlinked pane does not announce its own moves either.
        emit c.GetDrawer()->SignalCameraChange(CameraZoom, op);
        QCOMPARE(qOutC.count(), 0);
        // The link button flips the link and its icon.
        a.GetLinkButton()->click();
        QVERIFY(!a.IsLinked());
        QCOMPARE(a.GetLinkButton()->property("iconPath").toString(), QString(":/Icons/unlink.ico"));
    }

    void PaneSignals()
    {
        COglViewer v(1, 11, 1, true);
        QSignalSpy qSplit(&v, &COglViewer::SignalSplit);
        QSignalSpy qExpand(&v, &COglViewer::SignalExpand);
        v.on_actionVInstance_triggered();
        QCOMPARE(qSplit.last().at(1).value<Qt::Orientation>(), Qt::Vertical);
        QCOMPARE(qSplit.last().at(2).value<ViewSplit_e>(), ViewSplitInstance);
        // Entry 6 is the "Time History" action. Its index travels as the fourth signal argument,
        // so reordering the actions changes what receivers are told.
        v.GetPlotterActions(Qt::Horizontal)[6]->trigger();
        QCOMPARE(qSplit.last().at(1).value<Qt::Orientation>(), Qt::Horizontal);
        QCOMPARE(qSplit.last().at(2).value<ViewSplit_e>(), ViewSplitPlotter);
        QCOMPARE(qSplit.last().at(3).toLongLong(), qint64(6));
        v.ToggleExpanded();
        QCOMPARE(qExpand.last().at(1).toBool(), true);
        // "Time History" needs more than one time step.
        COglViewer::ActiveTimeCount() = [](qint64) { return qint64(1); };
        v.SlotUpdateTimeHistoryEnabled();
        QVERIFY(!v.GetPlotterActions(Qt::Horizontal)[6]->isEnabled());
        QVERIFY(!v.GetPlotterActions(Qt::Vertical)[6]->isEnabled());
        COglViewer::ActiveTimeCount() = [](qint64) { return qint64(5); };
        v.SlotUpdateTimeHistoryEnabled();
        QVERIFY(v.GetPlotterActions(Qt::Vertical)[6]->isEnabled());
        // The shared function outlives this viewer, so it is cleared to keep the made-up count out
        // of other tests.
        COglViewer::ActiveTimeCount() = nullptr;
    }
};

// The tests create widgets, which need a QApplication. This macro sets one up before the tests
// run.
QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
