// Structured surfaces drawn, with the depth test on as in the view, under a real GL context into a frame buffer
// object with no multisampling and read back, through display lists and
// through buffers: every display type, the line pass, the mirrored copy,
// holes, a constant field and missing data. Exits 77 without a GL context.
#include "core/preferences.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/surface.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/glitemtree.h"
#include "support/pixelframe.h"
#include "support/surfaceworld.h"

#include <QOpenGLContext>
#include <QtTest>

#include <cfloat>
#include <cstring>
#include <thread>

namespace {

constexpr int Size = CPixelFrame::Size;
const QColor Clear = CPixelFrame::ClearColor();
const QColor Wire(0, 255, 0);
const QColor Shade(255, 0, 0);
const QColor Preview = CPixelFrame::PreviewColor();

int Px(double d)
{
    return CPixelFrame::Px(d);
}

bool Near(const QColor& a, const QColor& b)
{
    return CPixelFrame::Near(a, b);
}

} // namespace

class TestSurfaceDrawing : public QObject
{
    Q_OBJECT

public:
    CPixelFrame m_qFrame;

private:
    void Frame(IDrawable& s, bool bLinePass = false) { QVERIFY(m_qFrame.Frame(s, bLinePass)); }
    QColor Pixel(int x, int y) const { return m_qFrame.Pixel(x, y); }
    bool Around(int x, int y, const QColor& q) const { return m_qFrame.Around(x, y, q); }
    bool AroundOther(int x, int y, const QColor& q) const { return m_qFrame.AroundOther(x, y, q); }
    int Count(const QColor& q) const { return m_qFrame.Count(q); }

    // A 3 x 3 lattice over [-0.6, 0.6]^2 in the plane K = 1 of zone 5 (moved
    // by dAt).
    static void AddLattice(CSurfaceWorld& w, double dX0 = -0.6, const DVector3D& dAt = DVector3D(0.0, 0.0, 0.0))
    {
        w.AddZone(5, IVector3D(3, 3, 1), [dX0, dAt](qint64 i, qint64 j, qint64) {
            return dAt + DVector3D(dX0 + 0.6 * double(i - 1), -0.6 + 0.6 * double(j - 1), 0.0);
        });
    }
    static std::unique_ptr<CSurfaceDrawable> MakeSurface()
    {
        std::unique_ptr<CSurfaceDrawable> p(new CSurfaceDrawable(1, 10, 5));
        p->SetPlaneIndex(2, 1);
        p->SetWireframeColor(Wire);
        p->SetShadeColor(Shade);
        return p;
    }

private slots:
    // The lattice moved far from the origin (where a float's step is 1 and
    // more) and drawn with the context's drawing origin there, as a view
    // fitted to it draws it: the pixels of the lattice at the origin, on
    // both paths, in every display type and in the line pass.
    void farFromTheOrigin_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::addColumn<int>("nType");
        for (bool bLists : {true, false})
            for (int nType : {0, 1, 2, 3, 4, 5, 6})
                QTest::addRow("%s, type %d", bLists ? "lists" : "buffers", nType) << bLists << nType;
    }
    void farFromTheOrigin()
    {
        QFETCH(bool, bLists);
        QFETCH(int, nType);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        auto qRestore =
            qScopeGuard([] { SetDrawingOrigin(QOpenGLContext::currentContext(), DVector3D(0.0, 0.0, 0.0)); });
        QVector<uchar> qPixels[2][2];
        for (int n = 0; n < 2; ++n) {
            const DVector3D dAt = n == 0 ? DVector3D(0.0, 0.0, 0.0) : DVector3D(-2e7, 1e7, 3e6);
            SetDrawingOrigin(QOpenGLContext::currentContext(), dAt);
            CSurfaceWorld w;
            AddLattice(w, -0.6, dAt);
            w.SetScalar(7, [](qint64 i, qint64, qint64) { return double(i); });
            w.SetVector(3, [](qint64, qint64, qint64) { return DVector3D(0.25, 0, 0); });
            auto s = MakeSurface();
            s->SetScalarVariableId(7);
            s->SetColormapRange(1.0, 3.0);
            s->SetContourCount(4);
            s->SetVectorVariableId(3);
            s->SetVectorBodyScale(21.0);
            s->SetDisplayType(nType);
            for (int nPass = 0; nPass < 2; ++nPass) {
                Frame(*s, nPass == 1);
                qPixels[n][nPass] = m_qFrame.Pixels();
            }
            QVERIFY(Count(Clear) < Size * Size || qPixels[n][0] != qPixels[n][1]);
        }
        for (int nPass = 0; nPass < 2; ++nPass) {
            int nDiffering = 0;
            for (int i = 0; i < qPixels[0][nPass].size(); i += 4)
                nDiffering += std::memcmp(qPixels[0][nPass].constData() + i, qPixels[1][nPass].constData() + i, 3) != 0;
            QVERIFY2(nDiffering <= Size / 4, qPrintable(QString("pass %1: %2").arg(nPass).arg(nDiffering)));
        }
    }

    // Positions a float holds (kept packed, in the zone's block) go into the
    // lists as the floats they are kept as, less the drawing origin: the
    // outline, mesh and node lists draw what those of positions kept as
    // doubles draw when both give the same floats (a nudge no float of the
    // lattice's keeps), at the origin and far from it.
    void KeptFloatsDrawAsTheirDoubles_data()
    {
        QTest::addColumn<int>("nType");
        for (int nType : {0, 1, 3, 5})
            QTest::addRow("type %d", nType) << nType;
    }
    void KeptFloatsDrawAsTheirDoubles()
    {
        QFETCH(int, nType);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        auto qRestore =
            qScopeGuard([] { SetDrawingOrigin(QOpenGLContext::currentContext(), DVector3D(0.0, 0.0, 0.0)); });
        for (const DVector3D& dAt : {DVector3D(0.0, 0.0, 0.0), DVector3D(4096.0, -2048.0, 512.0)}) {
            SetDrawingOrigin(QOpenGLContext::currentContext(), dAt);
            QVector<uchar> qPixels[2];
            for (int nNudged = 0; nNudged < 2; ++nNudged) {
                const double dNudge = nNudged == 1 ? 1e-9 : 0.0;
                CSurfaceWorld w;
                w.AddZone(5, IVector3D(3, 3, 1), [dAt, dNudge](qint64 i, qint64 j, qint64) {
                    return dAt + DVector3D(-0.75 + 0.5 * double(i - 1) + dNudge, -0.75 + 0.5 * double(j - 1) + dNudge, 0.0);
                });
                auto s = MakeSurface();
                s->SetDisplayType(nType);
                Frame(*s);
                qPixels[nNudged] = m_qFrame.Pixels();
                QVERIFY(Count(Clear) < Size * Size);
            }
            QVERIFY(qPixels[0] == qPixels[1]);
        }
    }

    void DisplayTypes_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::addColumn<int>("nType");
        for (bool bLists : {true, false}) {
            const char* sPath = bLists ? "lists" : "buffers";
            for (int nType : {0, 1, 2, 3, 4, 5, 6})
                QTest::newRow(qPrintable(QString("%1, type %2").arg(sPath).arg(nType))) << bLists << nType;
        }
    }
    void DisplayTypes()
    {
        QFETCH(bool, bLists);
        QFETCH(int, nType);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSurfaceWorld w;
        AddLattice(w);
        w.SetScalar(7, [](qint64 i, qint64, qint64) { return double(i); });
        w.SetVector(3, [](qint64, qint64, qint64) { return DVector3D(0.25, 0, 0); });
        auto s = MakeSurface();
        if (nType == 4) {
            s->SetScalarVariableId(7);
            s->SetColormapRange(1.0, 3.0);
            s->SetContourCount(4);
        }
        if (nType == 6) {
            s->SetVectorVariableId(3);
            s->SetVectorBodyScale(21.0); // body scale 2^0
        }
        s->SetDisplayType(nType);
        QCOMPARE(s->GetDisplayType(), nType);
        const qint64 nRevision = s->GetRevision();
        Frame(*s);
        QVERIFY(!s->NeedsUpdate()); // drawing ends the out-of-date state
        QVERIFY(s->GetRevision() > nRevision);

        const int c0 = Px(-0.3);  // centre of the first cell
        const int line = Px(0.0); // interior lattice line x = 0 (and y = 0)
        const int edge = Px(-0.6);
        switch (nType) {
        case 0: // outline only
            QVERIFY(Around(edge, c0, Wire));
            QVERIFY(!Around(line, c0, Wire));
            QCOMPARE(Pixel(c0, c0), Clear);
            break;
        case 1: // mesh lines
            QVERIFY(Around(line, c0, Wire));
            QVERIFY(Around(edge, c0, Wire));
            QCOMPARE(Pixel(c0, c0), Clear);
            break;
        case 2: // shaded, no lines
            QVERIFY(Near(Pixel(c0, c0), Shade));
            QVERIFY(!Around(line, c0, Wire));
            QCOMPARE(Pixel(Px(0.8), Px(0.8)), Clear);
            break;
        case 3:
            QVERIFY(Near(Pixel(c0, c0), Shade));
            QVERIFY(Around(line, c0, Wire));
            break;
        case 4: // value = i: vertical contour lines at x = -0.3, 0 and 0.3
            QVERIFY(AroundOther(c0, Px(0.3), Clear));
            QVERIFY(AroundOther(Px(0.3), Px(0.3), Clear));
            QCOMPARE(Pixel(Px(-0.15), Px(0.3)), Clear);
            QCOMPARE(Pixel(Px(0.45), Px(0.3)), Clear);
            break;
        case 5: // nodes
            QVERIFY(Near(Pixel(Px(-0.6), Px(-0.6)), Wire));
            QVERIFY(Near(Pixel(line, line), Wire));
            QCOMPARE(Pixel(c0, c0), Clear);
            QCOMPARE(Pixel(c0, line), Clear);
            break;
        case 6: // arrows of length 0.25 along x from every node
            QVERIFY(Around(Px(0.12), line, Wire));
            QVERIFY(Around(Px(-0.48), Px(-0.6), Wire));
            QCOMPARE(Pixel(Px(0.12), c0), Clear);
            QCOMPARE(Pixel(c0, c0), Clear);
            break;
        }
        // A second frame replays what was built.
        const qint64 nBuilt = s->GetRevision();
        const QVector<uchar> qFirst = m_qFrame.Pixels();
        Frame(*s);
        QCOMPARE(s->GetRevision(), nBuilt);
        QVERIFY(m_qFrame.Pixels() == qFirst);
    }

    void LinePassAndMirror_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::newRow("lists") << true;
        QTest::newRow("buffers") << false;
    }
    void LinePassAndMirror()
    {
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSurfaceWorld w;
        AddLattice(w, 0.1); // x in [0.1, 1.3]: the right half
        auto s = MakeSurface();
        s->SetDisplayType(2);
        // The line pass of a shaded surface: its mesh lines, no triangles.
        Frame(*s, true);
        QCOMPARE(Pixel(Px(0.4), Px(-0.3)), Clear);
        QVERIFY(Around(Px(0.7), Px(-0.3), Wire));
        // Mirrored about x = 0: a second copy in the preview colour.
        STransform t;
        t.m_dMatrix.Scale(DVector3D(-1, 1, 1));
        s->SetMirrorTransform(t);
        s->SetMirrored(true);
        Frame(*s);
        QVERIFY(Near(Pixel(Px(0.4), Px(-0.3)), Shade));
        QVERIFY(Near(Pixel(Px(-0.4), Px(-0.3)), Preview));
        QCOMPARE(Pixel(Px(-0.05), Px(-0.3)), Clear);
        // The preview flag does not leak into the next drawable.
        auto o = MakeSurface();
        o->SetDisplayType(2);
        Frame(*o);
        QVERIFY(Near(Pixel(Px(0.4), Px(-0.3)), Shade));
        QCOMPARE(Pixel(Px(-0.4), Px(-0.3)), Clear);
        QVERIFY(!Around(Px(0.1), Px(-0.6), Wire));
        // Nodes switched on later show without a rebuild.
        const qint64 nRevision = o->GetRevision();
        o->SetNodeVisible(true);
        QVERIFY(!o->NeedsUpdate());
        Frame(*o);
        QVERIFY(Around(Px(0.1), Px(-0.6), Wire));
        QCOMPARE(o->GetRevision(), nRevision);
    }

    void SwitchingPathsRebuilds()
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        CSurfaceWorld w;
        AddLattice(w);
        w.SetVector(3, [](qint64, qint64, qint64) { return DVector3D(0.25, 0, 0); });
        auto s = MakeSurface();
        s->SetVectorVariableId(3);
        s->SetVectorBodyScale(21.0);
        Frame(*s);
        const QVector<uchar> qBuffers = m_qFrame.Pixels();
        QVERIFY(Around(Px(0.12), Px(0.0), Wire));
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        QVERIFY(s->NeedsUpdate());
        Frame(*s);
        QVERIFY(m_qFrame.Pixels() == qBuffers);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        Frame(*s);
        QVERIFY(m_qFrame.Pixels() == qBuffers);
    }

    // The surface lets its normals and triangles go once the list or buffer
    // holds them: new colours rebuild the list with the same lit picture,
    // and the first pick after the draw still finds every triangle.
    void NewColoursAfterTheDrawKeepThePicture_data() { LinePassAndMirror_data(); }
    void NewColoursAfterTheDrawKeepThePicture()
    {
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSurfaceWorld w;
        // Tilted about the y axis, so that the light depends on the normals.
        w.AddZone(5, IVector3D(3, 3, 1), [](qint64 i, qint64 j, qint64) {
            const double x = -0.6 + 0.6 * double(i - 1);
            return DVector3D(x, -0.6 + 0.6 * double(j - 1), 0.5 * x);
        });
        auto fnValue = [](qint64 i, qint64 j, qint64) { return double(i + j); };
        w.SetScalar(7, fnValue);
        w.SetScalar(8, fnValue);
        auto s = MakeSurface();
        s->SetDisplayType(2);
        s->SetScalarVariableId(7);
        s->SetColormapRange(2.0, 6.0);
        Frame(*s);
        const QVector<uchar> qFirst = m_qFrame.Pixels();
        QVERIFY(!Near(Pixel(Px(-0.3), Px(-0.3)), Clear));
        // The same values from another variable: a values rebuild only.
        s->SetScalarVariableId(8);
        QVERIFY(s->NeedsUpdate());
        Frame(*s);
        QVERIFY(m_qFrame.Pixels() == qFirst);
        // A fresh surface draws the same picture.
        auto t = MakeSurface();
        t->SetDisplayType(2);
        t->SetScalarVariableId(8);
        t->SetColormapRange(2.0, 6.0);
        Frame(*t);
        QVERIFY(m_qFrame.Pixels() == qFirst);
        // Nine pick points and the eight triangles of the lattice.
        QCOMPARE(s->GetPickTree()->GetCount(), qint64(9 + 8));
    }

    // Surfaces of one zone keep its points in one list (the zone's block,
    // where a float holds them). Each draws and picks as a surface built
    // alone (on a thread of its own, which keeps no block of before), and a
    // new colour or a rebuild over moved points of one leaves the other as
    // it was.
    void SurfacesOfOneBlockStayApart_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::addColumn<int>("nType");
        for (bool bLists : {true, false})
            for (int nType : {0, 2})
                QTest::addRow("%s, type %d", bLists ? "lists" : "buffers", nType) << bLists << nType;
    }
    void SurfacesOfOneBlockStayApart()
    {
        QFETCH(bool, bLists);
        QFETCH(int, nType);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSurfaceWorld w;
        // Tilted, so that the shading shows the normals; round coordinates
        // (in a block) on the first lattice, others on the second.
        const auto fnAdd = [&w](double dStep) {
            w.AddZone(5, IVector3D(3, 3, 1), [dStep](qint64 i, qint64 j, qint64) {
                const double x = -dStep + dStep * double(i - 1);
                return DVector3D(x, -dStep + dStep * double(j - 1), 0.5 * x);
            });
        };
        fnAdd(0.5);
        std::unique_ptr<CSurfaceDrawable> qAlone = MakeSurface(), a = MakeSurface(), b = MakeSurface();
        for (auto* p : {&qAlone, &a, &b})
            (*p)->SetDisplayType(nType);
        std::thread([&qAlone] { qAlone->UpdateGeometry(); }).join();
        a->UpdateGeometry();
        b->UpdateGeometry();
        QCOMPARE(b->PositionStorage(), a->PositionStorage());
        for (CSurfaceDrawable* p : {a.get(), b.get()}) {
            QCOMPARE(p->GetPositions(), qAlone->GetPositions());
            QCOMPARE(p->GetNormals(), qAlone->GetNormals());
            QCOMPARE(p->GetBoundsMin(), qAlone->GetBoundsMin());
            QCOMPARE(p->GetBoundsMax(), qAlone->GetBoundsMax());
        }
        Frame(*qAlone);
        const QVector<uchar> qPicture = m_qFrame.Pixels();
        QVERIFY(Count(Clear) < Size * Size);
        const qint64 nPicks = qAlone->GetPickTree()->GetCount();
        for (CSurfaceDrawable* p : {a.get(), b.get()}) {
            Frame(*p);
            QVERIFY(m_qFrame.Pixels() == qPicture);
            QCOMPARE(p->GetPickTree()->GetCount(), nPicks);
        }

        // b in other colours: a draws as before.
        b->SetWireframeColor(Shade);
        b->SetShadeColor(Wire);
        Frame(*b);
        QVERIFY(m_qFrame.Pixels() != qPicture);
        Frame(*a);
        QVERIFY(m_qFrame.Pixels() == qPicture);

        // b built again over the points moved: a keeps its own.
        const QVector<DVector3D> qPositions = a->GetPositions();
        fnAdd(0.6);
        b->InvalidateGeometry();
        Frame(*b);
        QVERIFY(b->GetPositions() != qPositions);
        QCOMPARE(a->GetPositions(), qPositions);
        QCOMPARE(a->GetBoundsMin(), qAlone->GetBoundsMin());
        Frame(*a);
        QVERIFY(m_qFrame.Pixels() == qPicture);
        QCOMPARE(a->GetPickTree()->GetCount(), nPicks);
    }

    // A lattice of BufferedShadedVertices vertices or more: with display
    // lists its shaded triangles are drawn from buffers, frame after frame,
    // and nothing is left for the view to compile later. New values upload
    // them again; a small lattice compiles its list at once.
    void LargeLatticeShadedFromBuffersWithLists()
    {
        CSurfaceWorld w;
        w.AddZone(5, IVector3D(260, 260, 1), [](qint64 i, qint64 j, qint64) {
            const double x = -0.6 + 1.2 * double(i - 1) / 259.0;
            return DVector3D(x, -0.6 + 1.2 * double(j - 1) / 259.0, 0.5 * x);
        });
        auto fnValue = [](qint64 i, qint64 j, qint64) { return double(i + j); };
        w.SetScalar(7, fnValue);
        w.SetScalar(8, fnValue);
        auto fnMake = [](qint64 nVariable) {
            auto p = MakeSurface();
            p->SetDisplayType(2);
            p->SetScalarVariableId(nVariable);
            p->SetColormapRange(2.0, 520.0);
            return p;
        };
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        auto b = fnMake(7);
        Frame(*b);
        const QVector<uchar> qBuffers = m_qFrame.Pixels();
        QVERIFY(!b->IsShadedFromBuffers());

        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        auto s = fnMake(7);
        QVERIFY(qint64(260) * 260 >= CSurface::BufferedShadedVertices);
        for (int nFrame = 0; nFrame < 2; ++nFrame) {
            Frame(*s);
            QVERIFY(s->IsShadedFromBuffers());
            QVERIFY(m_qFrame.Pixels() == qBuffers);
            QVERIFY(CDrawableManager::Instance()->TakeLateBuilds(10).isEmpty());
        }
        // Values from another variable: uploaded again, the same picture.
        s->SetScalarVariableId(8);
        Frame(*s);
        QVERIFY(s->IsShadedFromBuffers());
        QVERIFY(m_qFrame.Pixels() == qBuffers);
        CSurfaceWorld v;
        AddLattice(v);
        auto t = MakeSurface();
        t->SetDisplayType(2);
        Frame(*t);
        QVERIFY(!t->IsShadedFromBuffers());
        QVERIFY(CDrawableManager::Instance()->TakeLateBuilds(10).isEmpty());
    }

    // A large lattice whose hole values differ between vertices (holes,
    // overlap values and plain nodes, mixed within cells): with display
    // lists its shaded triangles are drawn from buffers, each cell with the
    // smallest hole value of its corners, and the picture is the one its
    // shaded list draws. The cells are about a pixel wide where the view
    // sees them.
    void LargeHoledLatticeShadedFromBuffersAsItsList()
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        CSurfaceWorld w;
        w.AddZone(5, IVector3D(260, 260, 1), [](qint64 i, qint64 j, qint64) {
            const double x = -2.6 + 0.02 * double(i - 1);
            return DVector3D(x, -2.6 + 0.02 * double(j - 1), 0.1 * x);
        });
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(i + 2 * j); });
        w.SetBlanking(40, 1, [](qint64 i, qint64 j, qint64) {
            if ((i / 4 + j / 6) % 5 == 0)
                return 0.0;
            return (i * j) % 13 == 0 ? 2.0 : 1.0;
        });
        struct CListedSurface : CSurfaceDrawable
        {
            using CSurfaceDrawable::CSurfaceDrawable;
            using CSurface::BuildShadedList;
        };
        CListedSurface s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.SetScalarVariableId(7);
        s.SetColormapRange(3.0, 780.0);
        Frame(s);
        QVERIFY(s.IsShadedFromBuffers());
        QVERIFY(CDrawableManager::Instance()->TakeLateBuilds(10).isEmpty());
        const QVector<uchar> qBuffers = m_qFrame.Pixels();
        const int nClear = Count(Clear);
        QVERIFY2(nClear > 200 && nClear < Size * Size - 1000, qPrintable(QString::number(nClear)));
        // The same surface drawn from its shaded list.
        s.DeleteDisplayLists();
        s.BuildShadedList();
        Frame(s);
        QVERIFY(!s.IsShadedFromBuffers());
        QVERIFY(m_qFrame.Pixels() == qBuffers);
    }

    void HoleCornerRemovesItsCell_data() { LinePassAndMirror_data(); }
    void HoleCornerRemovesItsCell()
    {
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSurfaceWorld w;
        AddLattice(w);
        w.SetBlanking(40, 1, [](qint64 i, qint64 j, qint64) { return (i == 1 && j == 1) ? 0.0 : 1.0; });
        auto s = MakeSurface();
        s->SetDisplayType(2);
        Frame(*s);
        QCOMPARE(Pixel(Px(-0.3), Px(-0.3)), Clear);
        QVERIFY(Near(Pixel(Px(0.3), Px(0.3)), Shade));
        QVERIFY(Near(Pixel(Px(0.3), Px(-0.3)), Shade));
        QVERIFY(Near(Pixel(Px(-0.3), Px(0.3)), Shade));
        // Holes not shown: the cell is back.
        s->SetShowHoles(false);
        Frame(*s);
        QVERIFY(Near(Pixel(Px(-0.3), Px(-0.3)), Shade));
    }

    void ConstantFieldAndMissingData_data() { LinePassAndMirror_data(); }
    void ConstantFieldAndMissingData()
    {
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSurfaceWorld w;
        AddLattice(w);
        // A constant field on its own range: the table's first colour
        // ("RGB LINEAR" starts at blue), not an undefined one.
        w.SetScalar(7, [](qint64, qint64, qint64) { return 2.5; });
        auto c = MakeSurface();
        c->SetScalarVariableId(7);
        c->SetColormapBindToLocal(true);
        c->SetDisplayType(2);
        Frame(*c);
        QVERIFY2(Near(Pixel(Px(-0.3), Px(-0.3)), QColor(0, 0, 255)),
                 qPrintable(Pixel(Px(-0.3), Px(-0.3)).name()));
        // Another table left in the texture by an earlier draw does not
        // show (the upload is skipped only for the same table).
        const QVector<uchar> qBlack(3 * 1024, 0);
        UploadColormapTable(qBlack.constData(), 1024);
        Frame(*c);
        QVERIFY(Near(Pixel(Px(-0.3), Px(-0.3)), QColor(0, 0, 255)));

        // Vectors without usable values: no arrow reaches across the frame.
        w.SetVector(3, [](qint64 i, qint64, qint64) {
            return i == 2 ? DVector3D(DBL_MAX, DBL_MAX, DBL_MAX) : DVector3D(0, std::nan(""), 0);
        });
        auto v = MakeSurface();
        v->SetVectorVariableId(3);
        v->SetVectorBodyScale(21.0);
        Frame(*v);
        QVERIFY(Count(Wire) < 40);
        auto u = MakeSurface();
        u->SetVectorVariableId(99); // no values at all
        Frame(*u);
        QVERIFY(Count(Wire) < 40);

        // No grid: nothing drawn, nothing crashes, every mode.
        w.m_qGrids.clear();
        for (int nType : {0, 1, 2, 3, 5}) {
            auto g = MakeSurface();
            g->SetDisplayType(nType);
            Frame(*g);
            QCOMPARE(Count(Clear), Size * Size);
        }
        auto g = MakeSurface();
        g->SetScalarVariableId(7);
        g->SetDisplayType(4);
        Frame(*g);
        QCOMPARE(Count(Clear), Size * Size);
        g->SetVectorVariableId(3);
        Frame(*g);
        QCOMPARE(Count(Clear), Size * Size);
    }

    // A surface that would draw nothing is settled by its build, and a view
    // settles it instead of drawing it: only a display-list surface of the
    // surface modes without grid, lattice and bounds, counted as its draw
    // counts it (one revision), and one whose grid came since is built and
    // drawn again.
    void SettledWithoutGridDrawsOnceTheGridIsThere()
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        CSurfaceWorld w;
        AddLattice(w);
        const auto qGrids = w.m_qGrids;
        w.m_qGrids.clear();
        auto g = MakeSurface();
        g->SetDisplayType(2);
        g->UpdateGeometry();
        auto d = MakeSurface();
        d->SetDisplayType(2);
        d->UpdateGeometry();
        QVERIFY(!g->NeedsUpdate());
        const qint64 nRevision = g->GetRevision();
        QVERIFY(g->SettleEmptyDraw());
        QCOMPARE(g->GetRevision(), nRevision);
        Frame(*d);
        QCOMPARE(d->GetRevision(), g->GetRevision());
        QCOMPARE(Count(Clear), Size * Size);
        QVERIFY(g->SettleEmptyDraw());
        QCOMPARE(g->GetRevision(), nRevision);
        QVERIFY(!g->NeedsUpdate());

        w.m_qGrids = qGrids;
        g->InvalidateGeometry();
        QVERIFY(g->NeedsUpdate());
        g->UpdateGeometry();
        QVERIFY(!g->SettleEmptyDraw());
        Frame(*g);
        QVERIFY(Near(Pixel(Px(-0.3), Px(-0.3)), Shade));
        // With vectors or from buffers a surface is drawn as before.
        w.m_qGrids.clear();
        auto v = MakeSurface();
        v->SetVectorVariableId(3);
        v->SetDisplayType(6);
        v->UpdateGeometry();
        QVERIFY(!v->SettleEmptyDraw());
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        auto b = MakeSurface();
        b->SetDisplayType(2);
        b->UpdateGeometry();
        QVERIFY(!b->SettleEmptyDraw());
    }

    // The lists the rounds between frames make before a draw follow the
    // surface's state: a small lattice in a plain colour is settled and
    // makes none of its own (a batch draws it), and asked again under the
    // same state nothing changes; coloured by a value it is drawn alone and
    // compiles its list, then an outline in a plain colour again makes none.
    void ListsBeforeDrawFollowTheState()
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        CSurfaceWorld w;
        AddLattice(w);
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(i + j); });
        auto s = MakeSurface();
        s->SetDisplayType(2);
        s->UpdateGeometry();
        QVERIFY(s->NeedsUpdate());
        QVERIFY(!s->BuildListsBeforeDraw());
        QVERIFY(!s->NeedsUpdate());
        const qint64 nRevision = s->GetRevision();
        const quint32 nStamp = s->GetStateStamp();
        QVERIFY(!s->BuildListsBeforeDraw());
        QCOMPARE(s->GetRevision(), nRevision);
        QCOMPARE(s->GetStateStamp(), nStamp);

        s->SetScalarVariableId(7);
        s->SetColormapRange(2.0, 6.0);
        s->UpdateGeometry();
        QVERIFY(s->BuildListsBeforeDraw());
        QVERIFY(!s->NeedsUpdate());
        QVERIFY(!s->BuildListsBeforeDraw());
        Frame(*s);
        const QVector<uchar> qColoured = m_qFrame.Pixels();
        auto t = MakeSurface();
        t->SetDisplayType(2);
        t->SetScalarVariableId(7);
        t->SetColormapRange(2.0, 6.0);
        Frame(*t);
        QVERIFY(m_qFrame.Pixels() == qColoured);

        s->SetScalarVariableId(-1);
        s->SetDisplayType(0);
        if (s->NeedsUpdate())
            s->UpdateGeometry();
        QVERIFY(!s->BuildListsBeforeDraw());
        QVERIFY(!s->NeedsUpdate());
    }

    // A shaded face drawn from its list lets go of its triangles; faces of
    // its shape that share its index lists keep theirs, and draw alike.
    void ShadedFacesOfOneShapeLetGoOfTheirOwnTriangles()
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
        CSurfaceWorld w;
        AddLattice(w);
        std::unique_ptr<CSurfaceDrawable> q[3] = {MakeSurface(), MakeSurface(), MakeSurface()};
        for (auto& p : q) {
            p->SetDisplayType(2);
            p->UpdateGeometry();
        }
        const QVector<quint32> qTriangles = q[2]->GetTriangleIndices();
        const QVector<quint32> qEdges = q[2]->GetEdgeIndices();
        const QVector<float> qFlags = q[2]->GetOutlineFlags();
        QCOMPARE(qTriangles.size(), 24);
        Frame(*q[0]);
        const QVector<uchar> qShaded = m_qFrame.Pixels();
        QCOMPARE(Count(Shade) > 0, true);
        QVERIFY(q[0]->GetTriangleIndices().isEmpty());
        QCOMPARE(q[1]->GetTriangleIndices(), qTriangles);
        Frame(*q[1]);
        QVERIFY(m_qFrame.Pixels() == qShaded);
        QVERIFY(q[1]->GetTriangleIndices().isEmpty());
        for (auto& p : q) {
            QCOMPARE(p->GetEdgeIndices(), qEdges);
            QCOMPARE(p->GetOutlineFlags(), qFlags);
        }
        QCOMPARE(q[2]->GetTriangleIndices(), qTriangles);
        Frame(*q[2]);
        QVERIFY(m_qFrame.Pixels() == qShaded);
        Frame(*q[0]);
        QVERIFY(m_qFrame.Pixels() == qShaded);
    }

    void OneRowLattice_data() { LinePassAndMirror_data(); }
    void OneRowLattice()
    {
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSurfaceWorld w;
        w.AddZone(5, IVector3D(1, 3, 1), [](qint64, qint64 j, qint64) {
            return DVector3D(0.0, -0.6 + 0.6 * double(j - 1), 0.0);
        });
        for (int nType : {0, 1, 2, 3, 5}) {
            auto s = MakeSurface();
            s->SetDisplayType(nType);
            Frame(*s);
            // A line along y at x = 0 for the line types; shaded has no triangles.
            if (nType == 2)
                QCOMPARE(Count(Clear), Size * Size);
            else
                QVERIFY(Around(Px(0.0), Px(0.0), Wire));
            QCOMPARE(Pixel(Px(-0.3), Px(0.0)), Clear);
        }
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestSurfaceDrawing>(argc, argv);
}

#include "tst_surfacedrawing.moc"
