// Cell packs and polygon packs drawn under a real GL context into a frame
// buffer object with no multisampling and read back: cell points at both
// ends of the colour range and hidden by a threshold, the arrays a time
// change rebuilds, an empty pack; polygon faces in their own colour and
// alpha while selected with outlines in the selection colour, the line pass
// of a shaded pack and the corner points of a pack showing nodes only.
// Exits 77 without a GL context.
#include "core/preferences.h"
#include "render/drawable/cellpackdrawable.h"
#include "render/drawable/polygonpackdrawable.h"
#include "render/viewer/rawmodel.h"
#include "support/pixelframe.h"
#include "support/surfaceworld.h"

#include <QtTest>

namespace {

const QColor Clear = CPixelFrame::ClearColor();
const QColor Wire(0, 255, 0);
const QColor Shade(255, 0, 0);
const QColor Select(255, 255, 0);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

const qint64 Zone = 5;
const qint64 F = 7;

int Px(double d)
{
    return CPixelFrame::Px(d);
}

// A zone of 4 x 2 x 2 nodes half a unit apart from (-1, -0.25, -0.25) moved
// by dy: cell (i, 1, 1) has its point at (-1.25 + 0.5 i, dy, 0).
void AddZone(CSurfaceWorld& w, double dy)
{
    w.AddBoxZone(Zone, IVector3D(4, 2, 2), 0.5, DVector3D(-1.0, -0.25 + dy, -0.25));
}

// The square [-0.5, 0.5]^2 in the plane z = 0 as two triangles.
const QVector<QVector<DVector3D>> Square{
    {DVector3D(-0.5, -0.5, 0), DVector3D(0.5, -0.5, 0), DVector3D(0.5, 0.5, 0), DVector3D(-0.5, 0.5, 0)}};
const QVector<QVector<qint64>> SquarePieces{{0, 1, 2, 0, 2, 3}};

} // namespace

class TestPackDrawing : public QObject
{
    Q_OBJECT

public:
    CPixelFrame m_qFrame;

private:
    void Frame(IDrawable& d, bool bPass = false) { QVERIFY(m_qFrame.Frame(d, bPass)); }

private slots:
    void initTestCase()
    {
        m_qFrame.Gl()->glEnable(GL_BLEND);
        m_qFrame.Gl()->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void cleanup() { CPreferences::Instance().SetInt("Display.PointSize", 8, 8); }

    // Cells (1, 1, 1) and (3, 1, 1) with values 1 and 3: in the wireframe
    // colour without a variable, blue and red over their own range, and the
    // low one hidden by a threshold over [2, 4].
    void CellPointsColouredAndThresholded()
    {
        CSurfaceWorld w;
        AddZone(w, 0.0);
        w.SetScalar(F, [](qint64 i, qint64, qint64) { return double(i); });
        DrawableServices().m_fnHasSolution = [](qint64 nVariable, qint64, qint64 nItem, double) {
            return nVariable == F && nItem == Zone;
        };
        CCellPackDrawable d({IVector3D(1, 1, 1), IVector3D(3, 1, 1)}, CSurfaceWorld::Simulation, CSurfaceWorld::View,
                            Zone);
        d.SetWireframeColor(Wire);
        Frame(d);
        QVERIFY(m_qFrame.Around(Px(-0.75), Px(0.0), Wire));
        QVERIFY(m_qFrame.Around(Px(0.25), Px(0.0), Wire));
        QVERIFY(!m_qFrame.Around(Px(-0.25), Px(0.0), Wire));
        QVERIFY(!d.NeedsUpdate());

        d.SetScalarVariableId(F);
        d.SetColormapBindToLocal(true);
        QVERIFY(d.NeedsUpdate());
        Frame(d);
        QCOMPARE(d.GetMinMaxValues(), qMakePair(1.0, 3.0));
        QVERIFY2(CPixelFrame::Near(m_qFrame.At(-0.75, 0.0), Blue, 12), qPrintable(m_qFrame.At(-0.75, 0.0).name()));
        QVERIFY2(CPixelFrame::Near(m_qFrame.At(0.25, 0.0), Red, 12), qPrintable(m_qFrame.At(0.25, 0.0).name()));

        d.SetThresholdVariableId(F);
        d.SetThresholdRange(2.0, 4.0);
        d.SetThresholdEnable(true);
        d.InvalidateThreshold();
        Frame(d);
        QCOMPARE(m_qFrame.At(-0.75, 0.0), Clear);
        QVERIFY(CPixelFrame::Near(m_qFrame.At(0.25, 0.0), Red, 12));
    }

    // A new time: the zone has moved up by 0.5 and the values grew by 10, so
    // the points, values and threshold channels are all built again.
    void TimeChangeRebuildsAllArrays()
    {
        CSurfaceWorld w;
        AddZone(w, 0.0);
        w.SetScalar(F, [&w](qint64 i, qint64, qint64) { return double(i) + (w.m_dTime > 0.0 ? 10.0 : 0.0); });
        CCellPackDrawable d({IVector3D(3, 1, 1)}, CSurfaceWorld::Simulation, CSurfaceWorld::View, Zone);
        d.SetWireframeColor(Wire);
        d.SetScalarVariableId(F);
        d.SetGeometricColor(true);
        d.SetThresholdVariableId(F);
        d.SetThresholdRange(0.0, 100.0);
        d.SetThresholdEnable(true);
        Frame(d);
        QVERIFY(m_qFrame.Around(Px(0.25), Px(0.0), Wire));
        QVERIFY(!d.NeedsUpdate());
        const qint64 nRevision = d.GetRevision();
        QCOMPARE(d.GetValues(), QVector<float>{3.0f});
        QCOMPARE(d.GetThresholdValues(), QVector<DVector3D>{DVector3D(3, 0, 0)});

        AddZone(w, 0.5);
        w.m_dTime = 2.0;
        QVERIFY(d.NeedsUpdate());
        d.UpdateGeometry();
        QVERIFY(!d.IsGeometryBuilt() && !d.IsValuesBuilt() && !d.IsThresholdBuilt());
        QCOMPARE(d.GetPositions(), QVector<DVector3D>{DVector3D(0.25, 0.5, 0.0)});
        QCOMPARE(d.GetValues(), QVector<float>{13.0f});
        QCOMPARE(d.GetThresholdValues(), QVector<DVector3D>{DVector3D(13, 0, 0)});
        Frame(d);
        QCOMPARE(d.GetRevision(), nRevision + 1);
        QVERIFY(!d.NeedsUpdate());
        QVERIFY(m_qFrame.Around(Px(0.25), Px(0.5), Wire));
        QVERIFY(!m_qFrame.Around(Px(0.25), Px(0.0), Wire));

        // The same cells handed over again: built again on the next frame.
        d.SetCells(d.GetCells());
        QVERIFY(d.NeedsUpdate());
        Frame(d);
        QCOMPARE(d.GetRevision(), nRevision + 2);
    }

    void EmptyCellPackDrawsNothing()
    {
        CSurfaceWorld w;
        AddZone(w, 0.0);
        CPreferences::Instance().SetInt("Display.PointSize", 5, 8);
        CCellPackDrawable d({}, CSurfaceWorld::Simulation, CSurfaceWorld::View, Zone);
        d.SetWireframeColor(Wire);
        Frame(d);
        QCOMPARE(m_qFrame.Count(Clear), CPixelFrame::Size * CPixelFrame::Size);
        QVERIFY(!d.GetRawModel()->m_bHasGeometry);
        QVERIFY(!d.NeedsUpdate());
        // The set-up still ran.
        GLfloat fSize = 0.0f;
        m_qFrame.Gl()->glGetFloatv(GL_POINT_SIZE, &fSize);
        QCOMPARE(fSize, 5.0f);
    }

    // Selected: the outline in the selection colour, the face in the shade
    // colour at the pack's own alpha, never in the selection colour.
    void SelectedPolygonFaces_data() { AddPathRows(); }
    void SelectedPolygonFaces()
    {
        UsePathOfRow();
        CSurfaceWorld w;
        int nOwner = 0;
        auto* pOwner = reinterpret_cast<ISelectable*>(&nOwner);
        SelectOwner(pOwner);
        CPolygonPackDrawable d(Square, SquarePieces, {"patch"}, CSurfaceWorld::Simulation, CSurfaceWorld::View, -1);
        d.SetSelectable(pOwner);
        d.SetWireframeColor(Wire);
        d.SetShadeColor(Shade);
        d.SetDisplayType(3);
        d.SetAlpha(0.5);
        Frame(d);
        const QColor qBlend(int(0.5 * 255 + 0.5 * 51), int(0.5 * 102), int(0.5 * 153));
        QVERIFY2(CPixelFrame::Near(m_qFrame.At(0.1, 0.2), qBlend, 4), qPrintable(m_qFrame.At(0.1, 0.2).name()));
        QVERIFY(m_qFrame.Around(Px(-0.5), Px(0.2), Select));
        QVERIFY(m_qFrame.Around(Px(0.2), Px(0.5), Select));
        QVERIFY(!m_qFrame.Around(Px(-0.5), Px(0.2), Wire));
        QCOMPARE(m_qFrame.Count(Select) > 20, true);

        // Not selected: outlines in the wireframe colour at the pack's alpha.
        DrawableServices().m_fnIsSelected = [](ISelectable*) { return false; };
        Frame(d);
        QVERIFY(!m_qFrame.Around(Px(-0.5), Px(0.2), Select));
        QVERIFY(CPixelFrame::Near(m_qFrame.At(0.1, 0.2), qBlend, 4));
    }

    // The line pass of a shaded pack draws its outline instead of its face;
    // nodes only draws the corners and nothing else.
    void LinePassAndNodes_data() { AddPathRows(); }
    void LinePassAndNodes()
    {
        UsePathOfRow();
        CSurfaceWorld w;
        CPolygonPackDrawable d(Square, SquarePieces, {"patch"}, CSurfaceWorld::Simulation, CSurfaceWorld::View, -1);
        d.SetWireframeColor(Wire);
        d.SetShadeColor(Shade);
        d.SetDisplayType(2);
        Frame(d);
        QVERIFY(CPixelFrame::Near(m_qFrame.At(0.1, 0.2), Shade));
        QVERIFY(!m_qFrame.Around(Px(-0.5), Px(0.2), Wire));
        Frame(d, true);
        QCOMPARE(m_qFrame.At(0.1, 0.2), Clear);
        QVERIFY(m_qFrame.Around(Px(-0.5), Px(0.2), Wire));
        QVERIFY(m_qFrame.Around(Px(0.2), Px(-0.5), Wire));

        d.SetDisplayType(5);
        Frame(d);
        QVERIFY(m_qFrame.Around(Px(-0.5), Px(-0.5), Wire));
        QVERIFY(m_qFrame.Around(Px(0.5), Px(0.5), Wire));
        QCOMPARE(m_qFrame.At(-0.5, 0.0), Clear);
        QCOMPARE(m_qFrame.At(0.0, 0.0), Clear);
        // Four points of the size the preference gives.
        QVERIFY(qAbs(m_qFrame.Count(Wire) - 4 * 64) <= 4 * 17);
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestPackDrawing>(argc, argv);
}

#include "tst_packdrawing.moc"
