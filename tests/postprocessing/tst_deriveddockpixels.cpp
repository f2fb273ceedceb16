// Edits in the docks reach the view: typing a new plane value in the
// coordinate-surface dock moves the drawn cut, and dragging the iso-value
// slider moves the drawn iso-surface, each to where the new value puts it.
// Drawn under a real GL context and read back; exits 77 without one.
#include "analysis/planeintersector.h"
#include "docks/coordinatesurfacedatadock.h"
#include "docks/multiplehandleslider.h"
#include "postprocessing/isosurfacedatadock.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/drawable/isosurface.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "support/deriveddockworld.h"
#include "support/isoworld.h"
#include "support/pixelframe.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

namespace {
const QColor Wire(0, 255, 0);

int Px(double d)
{
    return CPixelFrame::Px(d);
}

} // namespace

class TestDerivedDockPixels : public QObject
{
    Q_OBJECT

public:
    CPixelFrame m_qFrame;

private:
    CScriptedPrompt m_qPrompt;

private slots:
    // The cut of a zone over [-0.6, 0.6]^2 by the plane x = c is drawn as a
    // line at x = c; typing 0.3 for -0.3 moves it.
    void planeValueMovesTheCut()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 3, 3, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(-0.6 + 0.6 * double(i), -0.6 + 0.6 * double(j), -0.5 + 0.5 * double(k));
        });
        CCoordinateSurfaceSelectable c(2, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        c.GetPlaneIntersector()->SetItems({w.Main(nZone)->GetId()});
        c.GetPlaneIntersector()->SetPlane(DVector3D(1, 0, 0), -0.3);
        c.SetWireframeColor(Wire, false);
        CCoordinateSurfaceDrawable* d = c.GetCoordinateSurfaceDrawable();
        d->SetDisplayType(1);
        CCoordinateSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        c.NotifyDoubleClicked();
        QVERIFY(m_qFrame.Frame(*d));
        QVERIFY(m_qFrame.Around(Px(-0.3), Px(0.1), Wire));
        QVERIFY(!m_qFrame.Around(Px(0.3), Px(0.1), Wire));

        auto* pEdit = qDock.findChild<QLineEdit*>("m_pPlaneCurE");
        pEdit->setText("0.3");
        emit pEdit->editingFinished();
        QVERIFY(m_qFrame.Frame(*d));
        QVERIFY(m_qFrame.Around(Px(0.3), Px(0.1), Wire));
        QVERIFY(!m_qFrame.Around(Px(-0.3), Px(0.1), Wire));
    }

    // The iso-surface x + z = c of a zone over [-0.8, 0.8]^2 x [-0.5, 0.5]
    // covers c - 0.5 <= x <= c + 0.5 in the view; the slider moves c from
    // 0.2 to 0.9.
    void isoValueMovesTheSurface()
    {
        CIsoWorld w;
        const qint64 nZone = w.AddZone(5, 5, 3, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(-0.8 + 0.4 * double(i), -0.8 + 0.4 * double(j), -0.5 + 0.5 * double(k));
        });
        const qint64 nVariable = 5;
        w.SetField(nVariable, nZone, [](const DVector3D& q) { return q.x + q.z; });
        auto* p = new CISOSurfaceSelectable(4, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        p->SetIsoVariableId(nVariable);
        p->SetIsoValue(0.2);
        p->UpdateSubjects({nZone});
        CISOSurface& d = *p->GetISOSurface();
        d.SetDisplayType(2);
        CISOSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        p->NotifyDoubleClicked();
        QCOMPARE(p->GetIsoValue(), 0.2);
        const QColor qClear = CPixelFrame::ClearColor();
        QVERIFY(m_qFrame.Frame(d));
        QVERIFY(!CPixelFrame::Near(m_qFrame.At(-0.1, 0.1), qClear));
        QVERIFY(!CPixelFrame::Near(m_qFrame.At(0.6, 0.1), qClear));

        emit qDock.findChild<CSingleSlider*>("m_pValueSlider")->Changed(0.9);
        QCOMPARE(p->GetIsoValue(), 0.9);
        QVERIFY(m_qFrame.Frame(d));
        QVERIFY(CPixelFrame::Near(m_qFrame.At(-0.1, 0.1), qClear));
        QVERIFY(!CPixelFrame::Near(m_qFrame.At(0.6, 0.1), qClear));
        p->deleteLater();
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestDerivedDockPixels, QApplication>(argc, argv);
}

#include "tst_deriveddockpixels.moc"
