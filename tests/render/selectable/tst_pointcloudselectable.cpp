// The point-cloud selectable: its settings and empty texts, registration on
// request, clones in another view with the same points and drawable states,
// and new points (the same list included) redrawn on the next frame under a
// real GL context. Exits 77 without a GL context.
#include "core/preferences.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/pixelframe.h"

#include <QtTest>

#include <memory>

namespace {

// The points lie on the diagonal, so one pixel coordinate serves for both x and y, and the centre
// stays free for the point that replaces them later.
const QVector<DVector3D> Corners{DVector3D(-0.5, -0.5, 0.0), DVector3D(0.5, 0.5, 0.0)};

void DeleteRegistered(ISelectable* p)
{
    CSelectableManager::Instance()->UnregisterSelectable(p, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Two tests check state without drawing; the last one renders into m_qFrame and looks at pixels.
// Selectables built with true as last argument are registered and go through DeleteRegistered,
// while those built with false belong to the test itself.
class TestPointCloudSelectable : public QObject
{
    Q_OBJECT

public:
    CPixelFrame m_qFrame;

private slots:
    // Qt Test runs this after each test function, even a failed one, so changed preferences don't
    // reach the next test.
    void cleanup()
    {
        CPreferences::Instance().SetDouble("Display.LineThickness", 2.0, 2.0);
        CPreferences::Instance().SetInt("Display.PointSize", 8, 8);
    }

    void SettingsTextsAndRegistration()
    {
        CPreferences::Instance().SetDouble("Display.LineThickness", 1.1, 2.0);
        CSelectableManager* m = CSelectableManager::Instance();
        // With false the manager knows nothing of the object, so the unique_ptr is its only owner
        // and deletes it at the end of the test.
        std::unique_ptr<CPointCloudSelectable> pLoose(new CPointCloudSelectable(64, 3, 7, 5, Corners, false));
        QVERIFY(!m->IsRegistered(pLoose.get()));

        auto* p = new CPointCloudSelectable(64, 3, 7, 5, Corners, true);
        QVERIFY(m->IsRegistered(p));
        // The lookup takes the view first and then the simulation, the reverse of the constructor,
        // where 3 is the simulation and 7 the view.
        QCOMPARE(m->GetSelectable(7, 3, p->GetId()), p);
        QCOMPARE(p->GetMask(), qint64(64));
        QCOMPARE(p->GetColumnCount(), qint64(0));
        QVERIFY(p->GetStatusbarString().isEmpty());
        // With no columns at all, -1, 0, 1 and 2 are all out of range, and each must give an empty
        // string, not a blank.
        for (int c = -1; c < 3; ++c)
            QVERIFY(p->GetColumnText(c).isEmpty());
        QCOMPARE(p->GetOwnDrawables().size(), 1);
        CPointCloudDrawable* d = p->GetPointCloudDrawable();
        QCOMPARE(p->GetOwnDrawables().first(), static_cast<IDrawable*>(d));
        QCOMPARE(d->GetSelectable(), static_cast<ISelectable*>(p));
        QCOMPARE(d->GetPoints(), Corners);
        QCOMPARE(d->GetWireframeColor(), QColor(Qt::gray));
        // The width is stored as a float, so the expected 1.1 is rounded the same way before
        // comparing.
        QCOMPARE(d->GetLineThickness(), double(1.1f));
        QVERIFY(!p->IsMainSelectable());
        QVERIFY(!p->CanIntegrateForce() && !p->CanCalculateScalarExtreme());
        DeleteRegistered(p);
    }

    void CloneInAnotherView()
    {
        CSelectableManager* m = CSelectableManager::Instance();
        auto* p = new CPointCloudSelectable(64, 3, 7, 5, Corners, true);
        p->SetWireframeColor(Qt::red, false);
        p->SetVisible(false, false);
        // Set on the drawable directly, not through the selectable, and the clone must still take
        // it over. 0.25 is exact in binary, so no rounding comes into the comparison.
        p->GetPointCloudDrawable()->SetAlpha(0.25);

        QList<ISelectable*> qCreated;
        auto c = connect(m, &CSelectableManager::SignalSelectableCreated,
                         [&](ISelectable* s) { qCreated << s; });
        // The arguments are the new view and the new item. Simulation, mask, points and drawable
        // states come from the source, while the id is a fresh one.
        auto* q = dynamic_cast<CPointCloudSelectable*>(p->Clone(8, 6));
        disconnect(c);
        QVERIFY(q && q != p);
        QCOMPARE(qCreated, QList<ISelectable*>({q}));
        QVERIFY(m->IsRegistered(q));
        QCOMPARE(q->GetViewId(), qint64(8));
        QCOMPARE(q->GetItemId(), qint64(6));
        QCOMPARE(q->GetSimulationId(), qint64(3));
        QCOMPARE(q->GetMask(), qint64(64));
        QVERIFY(q->GetId() != p->GetId());
        CPointCloudDrawable* d = q->GetPointCloudDrawable();
        QCOMPARE(d->GetPoints(), Corners);
        QCOMPARE(d->GetWireframeColor(), QColor(Qt::red));
        QVERIFY(!d->IsVisible());
        QCOMPARE(d->GetAlpha(), 0.25);
        DeleteRegistered(q);
        DeleteRegistered(p);
    }

    // New points show on the next frame; handing over the list the drawable
    // already holds still makes it rebuild (the owner may have changed what
    // the points mean, for example their transform).
    void NewPointsRedrawn()
    {
        // Set before the cloud is built and drawn, so that the frames below use points of size 6.
        CPreferences::Instance().SetInt("Display.PointSize", 6, 8);
        // Not registered, so it can live on the stack and needs no DeleteRegistered.
        CPointCloudSelectable s(64, 3, 7, -1, Corners, false);
        CPointCloudDrawable* d = s.GetPointCloudDrawable();
        d->SetWireframeColor(Qt::green);
        QVERIFY(m_qFrame.Frame(*d));
        const int a = CPixelFrame::Px(-0.5), b = CPixelFrame::Px(0.5), c = CPixelFrame::Px(0.0);
        QVERIFY(m_qFrame.Around(a, a, Qt::green));
        QVERIFY(m_qFrame.Around(b, b, Qt::green));
        // Drawing a frame builds the geometry and clears the update flag; this is the settled
        // state from which the next steps start.
        QVERIFY(d->IsGeometryBuilt());
        QVERIFY(!d->NeedsUpdate());

        // The list is equal to the one held, so a shortcut that skips equal points would fail the
        // two checks that follow.
        s.SetPoints(d->GetPoints());
        QVERIFY(!d->IsGeometryBuilt());
        QVERIFY(d->NeedsUpdate());
        QVERIFY(m_qFrame.Frame(*d));
        QVERIFY(d->IsGeometryBuilt());

        // The centre must turn green and both corners must lose their colour, which shows that the
        // new list replaces the old points and is not added to them.
        s.SetPoints({DVector3D(0.0, 0.0, 0.0)});
        QVERIFY(d->NeedsUpdate());
        QVERIFY(m_qFrame.Frame(*d));
        QVERIFY(m_qFrame.Around(c, c, Qt::green));
        QVERIFY(!m_qFrame.Around(a, a, Qt::green));
        QVERIFY(!m_qFrame.Around(b, b, Qt::green));

        // An empty list draws nothing.
        s.SetPoints({});
        QVERIFY(m_qFrame.Frame(*d));
        // Counted over the whole frame, so a point left at any position would be noticed, not just
        // one at the three places checked before.
        QCOMPARE(m_qFrame.Count(Qt::green), 0);
    }
};

// The pixel test runner takes the place of QTEST_MAIN here, and its return value becomes the exit
// code of the program.
int main(int argc, char** argv)
{
    return RunPixelTest<TestPointCloudSelectable>(argc, argv);
}

#include "tst_pointcloudselectable.moc"
