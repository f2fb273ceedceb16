// Phantom and region drawables drawn under a real GL context into a frame
// buffer object with no multisampling and read back, through display lists
// and through buffers: shaded, wireframe, the line pass, a selected phantom,
// the mirrored copy, surfaces the buffer path leaves out, placement by the
// item's transform and the region box. Exits 77 without a GL context.
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/phantomdrawable.h"
#include "render/viewer/shadermanager.h"
#include "support/itemworld.h"
#include "support/pixelframe.h"

#include <QOpenGLFunctions_2_1>
#include <QtTest>


namespace {

using CFrame = TPixelFrame<128>;
constexpr int Size = CFrame::Size;
const QColor Clear = CFrame::ClearColor();
const QColor Wire(0, 255, 0);
const QColor Shade(255, 0, 0);
const QColor Preview = CFrame::PreviewColor();
const QColor Select(Qt::yellow);

bool Near(const QColor& a, const QColor& b, int nTolerance = 2)
{
    return CFrame::Near(a, b, nTolerance);
}
int Px(double d)
{
    return CFrame::Px(d);
}

// A triangle in the right half of the frame, extruded toward the viewer.
QVector<DVector3D> RightTriangle()
{
    return {DVector3D(0.1, -0.6, 0), DVector3D(0.1, 0.6, 0), DVector3D(0.9, -0.6, 0)};
}

} // namespace

class TestPhantomDrawing : public QObject
{
    Q_OBJECT

public:
    CFrame m_qFrame;

private:
    void Frame(IDrawable& d, bool bPass = false) { QVERIFY(m_qFrame.Frame(d, bPass)); }
    template <typename T>
    void Colour(T& d)
    {
        d.SetWireframeColor(Wire);
        d.SetShadeColor(Shade);
    }

private slots:
    void initTestCase()
    {
        m_qFrame.Gl()->glEnable(GL_BLEND);
        m_qFrame.Gl()->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void init() { CPreferences::Instance().SetInt("Kovra.PhantomDetail", 0, 0); }
    void cleanup() { DrawableServices() = SDrawableServices(); }

    void ShadedWireframeAndLinePass_data() { AddPathRows(); }
    void ShadedWireframeAndLinePass()
    {
        UsePathOfRow();
        CFanDrawable f(1, 10, 5, RightTriangle(), 0.5);
        Colour(f);
        // Wireframe: the triangle's edges, an empty inside.
        Frame(f);
        QVERIFY(m_qFrame.Around(Px(0.1), Px(0.0), Wire));
        QVERIFY(m_qFrame.Around(Px(0.5), Px(0.0), Wire)); // the slanted edge
        QCOMPARE(m_qFrame.At(0.3, -0.3), Clear);
        QCOMPARE(m_qFrame.At(-0.3, -0.3), Clear);
        // Shaded: the caps face the viewer and show the full shade colour.
        f.SetDisplayType(2);
        Frame(f);
        QVERIFY(Near(m_qFrame.At(0.3, -0.3), Shade));
        QCOMPARE(m_qFrame.At(0.7, 0.3), Clear);
        const qint64 nRevision = f.GetRevision();
        // The line pass of a shaded phantom: its lines, no fill.
        Frame(f, true);
        QCOMPARE(m_qFrame.At(0.3, -0.3), Clear);
        QVERIFY(m_qFrame.Around(Px(0.1), Px(0.0), Wire));
        // Setters given the stored values rebuild nothing.
        f.SetPoints(RightTriangle());
        f.SetSpan(0.5);
        QVERIFY(!f.NeedsUpdate());
        Frame(f);
        QCOMPARE(f.GetRevision(), nRevision);
        QVERIFY(Near(m_qFrame.At(0.3, -0.3), Shade));
        // A new value does.
        f.SetSpan(0.25);
        Frame(f);
        QCOMPARE(f.GetRevision(), nRevision + 1);
    }

    // Selected: lines in the selection colour at alpha 1, faces in the
    // shade colour at the phantom's own alpha, never in the selection colour.
    void SelectedPhantom_data() { AddPathRows(); }
    void SelectedPhantom()
    {
        UsePathOfRow();
        int nOwner = 0;
        auto* pOwner = reinterpret_cast<ISelectable*>(&nOwner);
        SelectOwner(pOwner);
        CFanDrawable f(1, 10, 5, RightTriangle(), 0.5);
        Colour(f);
        f.SetSelectable(pOwner);
        f.SetDisplayType(3);
        f.SetAlpha(0.5);
        Frame(f);
        const QColor qInside = m_qFrame.At(0.3, -0.3);
        // The near cap blends over the background (the far one is behind it).
        const QColor qBlend(int(0.5 * 255 + 0.5 * 51), int(0.5 * 102), int(0.5 * 153));
        QVERIFY2(Near(qInside, qBlend, 4), qPrintable(qInside.name()));
        QVERIFY(m_qFrame.Around(Px(0.1), Px(0.0), Select));
        QVERIFY(!m_qFrame.Around(Px(0.1), Px(0.0), Wire));
        QCOMPARE(m_qFrame.Count(Select) > 20, true);
        // Not selected any more: the lines in the wireframe colour again, at
        // the phantom's alpha too.
        DrawableServices().m_fnIsSelected = [](ISelectable*) { return false; };
        Frame(f);
        QVERIFY(m_qFrame.Around(Px(0.1), Px(0.0), QColor(int(0.5 * 51), int(0.5 * 255 + 0.5 * 102), int(0.5 * 153))));
        QVERIFY(!m_qFrame.Around(Px(0.1), Px(0.0), Select));
    }

    void MirroredCopy_data() { AddPathRows(); }
    void MirroredCopy()
    {
        UsePathOfRow();
        // The item moves the triangle down by 0.2; the mirror acts after it.
        CItemWorld w;
        DMatrix4x4 m;
        m.Translate(DVector3D(0, -0.2, 0));
        const qint64 nItem = w.AddItem(m);
        CFanDrawable f(w.m_nSimulationId, CItemWorld::View, nItem, RightTriangle(), 0.5);
        Colour(f);
        f.SetDisplayType(2);
        STransform t;
        t.m_dMatrix.Scale(DVector3D(-1, 1, 1));
        f.SetMirrorTransform(t);
        f.SetMirrored(true);
        Frame(f);
        QVERIFY(Near(m_qFrame.At(0.3, -0.5), Shade));
        QVERIFY(Near(m_qFrame.At(-0.3, -0.5), Preview));
        QCOMPARE(m_qFrame.At(0.3, 0.5), Clear);
        QCOMPARE(m_qFrame.At(-0.05, -0.5), Clear);
        // The preview flag does not stay on for the next drawable.
        CFanDrawable g(1, 10, 5, RightTriangle(), 0.5);
        Colour(g);
        g.SetDisplayType(2);
        Frame(g);
        QVERIFY(Near(m_qFrame.At(0.3, -0.3), Shade));
        QCOMPARE(m_qFrame.At(-0.3, -0.3), Clear);
    }

    // The item's transform moves the shape; an item that does not exist
    // leaves it at its local coordinates.
    void PlacedByTheItem_data() { AddPathRows(); }
    void PlacedByTheItem()
    {
        UsePathOfRow();
        CItemWorld w;
        DMatrix4x4 m;
        m.Translate(DVector3D(-1.0, 0, 0));
        const qint64 nItem = w.AddItem(m);
        CFanDrawable f(w.m_nSimulationId, CItemWorld::View, nItem, RightTriangle(), 0.5);
        Colour(f);
        f.SetDisplayType(2);
        Frame(f);
        QVERIFY(Near(m_qFrame.At(-0.7, -0.3), Shade));
        QCOMPARE(m_qFrame.At(0.3, -0.3), Clear);
        CFanDrawable g(w.m_nSimulationId, CItemWorld::View, nItem + 1, RightTriangle(), 0.5);
        Colour(g);
        g.SetDisplayType(2);
        Frame(g);
        QVERIFY(Near(m_qFrame.At(0.3, -0.3), Shade));
        QCOMPARE(m_qFrame.At(-0.7, -0.3), Clear);
    }

    // The default cylinder's inner side is a line on the axis: drawn by the
    // display lists, left out by the buffers. Both draw the outer side and
    // the end discs.
    void CylinderInnerSide_data() { AddPathRows(); }
    void CylinderInnerSide()
    {
        const bool bLists = UsePathOfRow();
        CItemWorld w;
        DMatrix4x4 m;
        m.Translate(DVector3D(-0.5, 0, 0));
        const qint64 nItem = w.AddItem(m);
        CCylinderDrawable c(w.m_nSimulationId, CItemWorld::View, nItem, 0.0, 0.9, 0.0, 0.9, 1.0);
        Colour(c);
        Frame(c);
        QVERIFY(m_qFrame.Around(Px(-0.5), Px(0.3), Wire)); // the start disc's spokes
        QVERIFY(m_qFrame.Around(Px(0.0), Px(0.9), Wire));  // the outer side's top line
        QCOMPARE(m_qFrame.Around(Px(0.0), Px(0.0), Wire), bLists);
        QCOMPARE(m_qFrame.Around(Px(0.25), Px(0.0), Wire), bLists);
    }

    void RegionBox_data() { AddPathRows(); }
    void RegionBox()
    {
        UsePathOfRow();
        CRegionDrawable r(1, 10, 5, DVector3D(-0.5, -0.5, -0.5), DVector3D(0.5, 0.5, 0.5));
        Colour(r);
        // The base's default display type: only the edges.
        Frame(r);
        QVERIFY(m_qFrame.Around(Px(-0.5), Px(0.0), Wire));
        QVERIFY(m_qFrame.Around(Px(0.0), Px(0.5), Wire));
        QCOMPARE(m_qFrame.At(0.0, 0.0), Clear);
        QCOMPARE(m_qFrame.At(0.75, 0.0), Clear);
        // Shaded: the face toward the viewer in the shade colour; the line
        // pass shows the edges and no face.
        r.SetDisplayType(2);
        Frame(r);
        QVERIFY(Near(m_qFrame.At(0.0, 0.0), Shade));
        Frame(r, true);
        QCOMPARE(m_qFrame.At(0.0, 0.0), Clear);
        QVERIFY(m_qFrame.Around(Px(-0.5), Px(0.0), Wire));
        // A box open on the right reaches the frame's edge.
        r.SetStartEnd(DVector3D(-0.5, -0.5, -0.5), DVector3D(999999, 0.5, 0.5));
        Frame(r);
        QVERIFY(Near(m_qFrame.At(0.95, 0.0), Shade));
        QCOMPARE(m_qFrame.At(-0.75, 0.0), Clear);
    }

    // A fan without points and a drawable without a program draw nothing.
    void NothingToDraw_data() { AddPathRows(); }
    void NothingToDraw()
    {
        UsePathOfRow();
        CFanDrawable f(1, 10, 5, {}, 1.0);
        f.SetDisplayType(3);
        Frame(f);
        QCOMPARE(m_qFrame.Count(Clear), Size * Size);
        CShaderManager::Instance()->UnregisterProgram(2);
        CFanDrawable g(1, 10, 5, RightTriangle(), 1.0);
        g.UpdateGeometry();
        g.Draw(false);
        QVERIFY(g.NeedsUpdate());
        CShaderManager::Instance()->RegisterProgram(2, m_qFrame.SurfaceProgram());
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestPhantomDrawing>(argc, argv);
}

#include "tst_phantomdrawing.moc"
