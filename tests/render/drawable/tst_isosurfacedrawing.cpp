// Iso-surfaces drawn under a real GL context into a frame buffer object with
// no multisampling and read back, through display lists and through
// buffers: every display type, scalar colours at both ends of the range,
// thresholds and holes that hide the same part on both paths, contour lines
// that no threshold hides, and the draw's own rules. Exits 77 without a GL
// context.
#include "core/preferences.h"
#include "render/drawable/isosurface.h"
#include "render/selectable/isosurfaceselectable.h"
#include "support/isoworld.h"
#include "support/pixelframe.h"

#include <QOpenGLContext>
#include <QtTest>

#include <cstring>

namespace {

constexpr int Size = CPixelFrame::Size;
const QColor Clear = CPixelFrame::ClearColor();
const QColor Wire(0, 255, 0);
const QColor Magenta(255, 0, 255);
const qint64 IsoVariable = 5, ColourVariable = 6, VectorVariable = 8, HoleVariable = 9;

int Px(double d)
{
    return CPixelFrame::Px(d);
}

bool Near(const QColor& a, const QColor& b, int nTolerance = 2)
{
    return CPixelFrame::Near(a, b, nTolerance);
}

// Nodes over [-0.8, 0.8]^2 x [-0.5, 0.5] (5 x 5 x 3), the iso variable z
// cut at 0.1: a square facing the view. The colour variable is x, the
// vectors (0.25, 0, 0).
struct SIsoDrawScene
{
    CIsoWorld w;
    qint64 nZone = -1;
    CISOSurfaceSelectable* p = nullptr;

    // (dAt: the same nodes and fields moved by it.)
    explicit SIsoDrawScene(const DVector3D& dAt = DVector3D(0.0, 0.0, 0.0))
    {
        nZone = w.AddZone(5, 5, 3, [dAt](qint64 i, qint64 j, qint64 k) {
            return dAt + DVector3D(-0.8 + 0.4 * double(i), -0.8 + 0.4 * double(j), -0.5 + 0.5 * double(k));
        });
        w.SetField(IsoVariable, nZone, [dAt](const DVector3D& q) { return q.z - dAt.z; });
        w.SetField(ColourVariable, nZone, [dAt](const DVector3D& q) { return q.x - dAt.x; });
        w.SetVectorAlongX(VectorVariable, nZone, 0.25);
        w.m_qNames = {{IsoVariable, "Z"}, {ColourVariable, "X"}};
        p = new CISOSurfaceSelectable(4, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        p->SetIsoVariableId(IsoVariable);
        p->SetIsoValue(0.1);
        p->UpdateSubjects({nZone});
        d().SetWireframeColor(Wire);
    }
    ~SIsoDrawScene() { p->deleteLater(); }
    CISOSurface& d() { return *p->GetISOSurface(); }
};

} // namespace

class TestISOSurfaceDrawing : public QObject
{
    Q_OBJECT

public:
    // Dark red previews, apart from the magenta of the shaded surfaces.
    TestISOSurfaceDrawing() { m_qFrame.m_qPreview = QColor(Qt::darkRed); }
    CPixelFrame m_qFrame;

private:
    void Frame(IDrawable& d, bool bLinePass = false) { QVERIFY(m_qFrame.Frame(d, bLinePass)); }
    QColor Pixel(int x, int y) const { return m_qFrame.Pixel(x, y); }
    bool Around(int x, int y, const QColor& q) const { return m_qFrame.Around(x, y, q); }
    bool AroundOther(int x, int y, const QColor& q) const { return m_qFrame.AroundOther(x, y, q); }
    int Count(const QColor& q) const { return m_qFrame.Count(q); }

    static void UsePath(bool bLists) { CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true); }
    // The colour of the drawable's table at x of the range [-0.8, 0.8].
    static QColor TableColour(const CISOSurface& d, double x)
    {
        const uchar* pTable = d.GetColormap().GetTextureData();
        const int nTexel = qBound(0, int((x + 0.8) / 1.6 * 1023.0 + 0.5), 1023);
        return QColor(pTable[3 * nTexel], pTable[3 * nTexel + 1], pTable[3 * nTexel + 2]);
    }

private slots:
    void displayTypes_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::addColumn<int>("nType");
        for (bool bLists : {true, false})
            for (int nType : {0, 1, 2, 3, 4, 5, 6})
                QTest::addRow("%s, type %d", bLists ? "lists" : "buffers", nType) << bLists << nType;
    }
    void displayTypes()
    {
        QFETCH(bool, bLists);
        QFETCH(int, nType);
        UsePath(bLists);
        SIsoDrawScene s;
        CISOSurface& d = s.d();
        if (nType == 4) {
            d.SetScalarVariableId(ColourVariable);
            d.SetColormapRange(-0.8, 0.8);
            d.SetContourCount(4);
        }
        if (nType == 6) {
            d.SetVectorVariableId(VectorVariable);
            d.SetVectorBodyScale(21.0);
        }
        d.SetDisplayType(nType);
        QCOMPARE(d.GetDisplayType(), nType);
        Frame(d);
        QVERIFY(!d.NeedsUpdate());
        // Beyond the square, away from its nodes and arrows.
        QCOMPARE(Pixel(Px(0.97), Px(0.2)), Clear);
        switch (nType) {
        case 0:
        case 1: // the triangles' sides: the lattice lines and one diagonal per cell
            QVERIFY(Around(Px(0.0), Px(0.2), Wire));
            QVERIFY(Around(Px(-0.8), Px(-0.2), Wire));
            QCOMPARE(Pixel(Px(0.06), Px(0.2)), Clear);
            break;
        case 2:
            QVERIFY2(Near(Pixel(Px(0.06), Px(0.2)), Magenta), qPrintable(Pixel(Px(0.06), Px(0.2)).name()));
            QVERIFY(!Around(Px(0.0), Px(0.2), Wire));
            break;
        case 3:
            QVERIFY(Near(Pixel(Px(0.06), Px(0.2)), Magenta));
            QVERIFY(Around(Px(0.0), Px(0.2), Wire));
            break;
        case 4: // lines of x at -0.8, -0.4, 0, 0.4, 0.8
            QVERIFY(AroundOther(Px(0.0), Px(0.2), Clear));
            QVERIFY(AroundOther(Px(0.4), Px(-0.3), Clear));
            QCOMPARE(Pixel(Px(0.2), Px(0.2)), Clear);
            break;
        case 5: // nodes at the vertices
            QVERIFY(Near(Pixel(Px(0.0), Px(0.0)), Wire));
            QCOMPARE(Pixel(Px(0.2), Px(0.2)), Clear);
            break;
        case 6: // arrows of length 0.25 along x from every vertex
            QVERIFY(Around(Px(0.12), Px(0.0), Wire));
            QCOMPARE(Pixel(Px(0.12), Px(0.2)), Clear);
            QCOMPARE(Pixel(Px(0.32), Px(0.0)), Clear);
            break;
        }
        // A second frame replays what was built.
        const qint64 nRevision = d.GetRevision();
        const QVector<uchar> qFirst = m_qFrame.Pixels();
        Frame(d);
        QCOMPARE(d.GetRevision(), nRevision);
        QVERIFY(m_qFrame.Pixels() == qFirst);
        // The same value again still rebuilds everything; with the pass flag
        // nothing at all is drawn.
        d.SetISOValue(d.GetISOValue());
        QVERIFY(!d.IsGeometryBuilt() && !d.IsValuesBuilt() && !d.IsColormapBuilt());
        Frame(d, true);
        QCOMPARE(Count(Clear), Size * Size);
    }

    // A shaded surface of more vertices than a list is compiled for at once:
    // its first frame from buffers, the frame after the late build from the
    // list, the same pixels; its picks filed on the first request, a point
    // per vertex and a triangle per triangle.
    void largeSurfaceListComesLate()
    {
        UsePath(true);
        SIsoDrawScene s;
        const qint64 nZone = s.w.AddZone(110, 110, 3, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(-0.8 + 1.6 * double(i) / 109.0, -0.8 + 1.6 * double(j) / 109.0, -0.5 + 0.5 * double(k));
        });
        s.w.SetField(IsoVariable, nZone, [](const DVector3D& q) { return q.z; });
        s.p->UpdateSubjects({nZone});
        CISOSurface& d = s.d();
        d.SetDisplayType(2);
        Frame(d);
        const int N = d.GetArrays(CISOSurface::ModeSurface).m_qPositions.size();
        QVERIFY2(N >= CISOSurface::LateListVertices, qPrintable(QString::number(N)));
        QVERIFY(Near(Pixel(Px(0.06), Px(0.2)), Magenta));
        const QVector<uchar> qFromBuffers = m_qFrame.Pixels();
        d.BuildLateLists();
        Frame(d);
        QVERIFY(m_qFrame.Pixels() == qFromBuffers);
        QVERIFY(d.GetPickTree()->GetCount() >= N + N / 3);
    }

    // The pulled layout (positions and normals read by the vertex id) and
    // the per-corner arrays draw the same pixels: the display types over a
    // curved surface of two zones, in colour and lit.
    void pulledLayoutDrawsTheSame_data()
    {
        QTest::addColumn<int>("nType");
        for (int nType : {0, 2, 3, 5})
            QTest::addRow("type %d", nType) << nType;
    }
    void pulledLayoutDrawsTheSame()
    {
        QFETCH(int, nType);
        UsePath(false);
        QVector<uchar> qPixels[2];
        for (int p = 0; p < 2; ++p) {
            CISOSurface::SetVertexPulling(p == 0);
            SIsoDrawScene s;
            QVector<qint64> qZones;
            for (int z = 0; z < 2; ++z) {
                qZones << s.w.AddZone(13, 13, 5, [z](qint64 i, qint64 j, qint64 k) {
                    return DVector3D(-0.8 + 0.8 * double(z) + 0.8 * double(i) / 12.0, -0.8 + 1.6 * double(j) / 12.0,
                                     -0.5 + 0.25 * double(k));
                });
                s.w.SetField(IsoVariable, qZones.last(),
                             [](const DVector3D& q) { return q.z + 0.5 * q.x * q.x - 0.3 * q.y * q.y; });
                s.w.SetField(ColourVariable, qZones.last(), [](const DVector3D& q) { return q.x + q.y; });
            }
            s.p->UpdateSubjects(qZones);
            CISOSurface& d = s.d();
            d.SetScalarVariableId(ColourVariable);
            d.SetColormapRange(-1.0, 1.0);
            d.SetDisplayType(nType);
            Frame(d);
            QCOMPARE(d.IsSurfacePulled(), p == 0);
            qPixels[p] = m_qFrame.Pixels();
            QVERIFY(Count(Clear) < Size * Size / 2);
        }
        CISOSurface::SetVertexPulling(true);
        QVERIFY(qPixels[0] == qPixels[1]);
    }

    // The scene moved far from the origin (where a float's step is 1 and
    // more) and drawn with the context's drawing origin there, as a view
    // fitted to it draws it: the pixels of the scene at the origin, on
    // every path and in every display type.
    void farFromTheOrigin_data()
    {
        QTest::addColumn<int>("nPath");
        QTest::addColumn<int>("nType");
        const char* szPaths[] = {"lists", "pulled buffers", "buffers per corner"};
        for (int nPath = 0; nPath < 3; ++nPath)
            for (int nType : {1, 2, 4, 5, 6})
                QTest::addRow("%s, type %d", szPaths[nPath], nType) << nPath << nType;
    }
    void farFromTheOrigin()
    {
        QFETCH(int, nPath);
        QFETCH(int, nType);
        UsePath(nPath == 0);
        CISOSurface::SetVertexPulling(nPath != 2);
        auto qRestore = qScopeGuard([] {
            CISOSurface::SetVertexPulling(true);
            SetDrawingOrigin(QOpenGLContext::currentContext(), DVector3D(0.0, 0.0, 0.0));
        });
        QVector<uchar> qPixels[2];
        const DVector3D dFar(1e7, -3e7, 4e6);
        for (int n = 0; n < 2; ++n) {
            const DVector3D dAt = n == 0 ? DVector3D(0.0, 0.0, 0.0) : dFar;
            SetDrawingOrigin(QOpenGLContext::currentContext(), dAt);
            SIsoDrawScene s(dAt);
            CISOSurface& d = s.d();
            // (Contour levels away from the nodes' x, which the far nodes
            // hold to a billionth.)
            d.SetScalarVariableId(ColourVariable);
            d.SetColormapRange(-0.7, 0.9);
            d.SetContourCount(4);
            d.SetVectorVariableId(VectorVariable);
            d.SetVectorBodyScale(21.0);
            d.SetDisplayType(nType);
            Frame(d);
            if (nType == 2)
                QCOMPARE(d.IsSurfacePulled(), nPath != 2);
            qPixels[n] = m_qFrame.Pixels();
            QVERIFY(Count(Clear) < Size * Size);
        }
        int nDiffering = 0;
        for (int i = 0; i < qPixels[0].size(); i += 4)
            nDiffering += std::memcmp(qPixels[0].constData() + i, qPixels[1].constData() + i, 3) != 0;
        QVERIFY2(nDiffering <= Size / 4, qPrintable(QString::number(nDiffering)));
    }

    // A pulled surface cut again takes new storage for its buffers (the
    // old is let go of once the driver is done with it) and draws as a
    // surface cut at that value at once; a surface made and dropped again
    // and again leaves the next one drawing the same.
    void pulledSurfaceCutAgainDrawsAsNew()
    {
        UsePath(false);
        auto fScene = [](SIsoDrawScene& s) {
            s.w.SetField(IsoVariable, s.nZone, [](const DVector3D& q) { return q.z + 0.3 * q.x * q.y; });
            s.p->UpdateSubjects({s.nZone});
            s.d().SetDisplayType(2);
        };
        QVector<uchar> qAgain;
        {
            SIsoDrawScene s;
            fScene(s);
            Frame(s.d());
            QVERIFY(s.d().IsSurfacePulled());
            s.p->SetIsoValue(-0.2);
            Frame(s.d());
            s.p->SetIsoValue(0.2);
            Frame(s.d());
            QVERIFY(s.d().IsSurfacePulled());
            qAgain = m_qFrame.Pixels();
        }
        for (int n = 0; n < 2; ++n) {
            SIsoDrawScene s;
            fScene(s);
            s.p->SetIsoValue(0.2);
            Frame(s.d());
            QVERIFY(s.d().IsSurfacePulled());
            QVERIFY(Count(Clear) < Size * Size);
            QVERIFY(m_qFrame.Pixels() == qAgain);
        }
    }

    // A surface of one zone whose corner list has pages of its own (over a
    // million corners) is drawn from that list itself where the context pins
    // memory, with the pixels of the per-corner arrays. A new value, the
    // zone let go of and the iso-surface deleted while the buffer still reads
    // the list each end cleanly (the list handed over to the buffer until it
    // is done), and the next surface draws as one made anew.
    void lentCornerListDrawsTheSame()
    {
        UsePath(false);
        const qint64 n = 430;
        auto fBigZone = [n](SIsoDrawScene& s) {
            const qint64 nZone = s.w.AddZone(n, n, 3, [n](qint64 i, qint64 j, qint64 k) {
                return DVector3D(-0.8 + 1.6 * double(i) / double(n - 1), -0.8 + 1.6 * double(j) / double(n - 1),
                                 -0.5 + 0.5 * double(k));
            });
            s.w.SetField(IsoVariable, nZone, [](const DVector3D& q) { return q.z + 0.3 * q.x * q.y; });
            s.w.SetField(ColourVariable, nZone, [](const DVector3D& q) { return q.z; });
            s.p->UpdateSubjects({nZone});
            s.d().SetScalarVariableId(ColourVariable);
            s.d().SetColormapRange(-0.4, 0.4);
            s.d().SetDisplayType(2);
            return nZone;
        };
        const bool bPins = QOpenGLContext::currentContext()->hasExtension("GL_AMD_pinned_memory");
        auto fLent = [](SIsoDrawScene& s, qint64 nZone) {
            return s.p->GetZoneResult(s.p->GetZoneIds().indexOf(nZone)).CornersLent();
        };
        // The per-corner arrays at both values.
        QVector<uchar> qArrays[2];
        CISOSurface::SetVertexPulling(false);
        for (int v = 0; v < 2; ++v) {
            SIsoDrawScene s;
            const qint64 nZone = fBigZone(s);
            s.p->SetIsoValue(v == 0 ? 0.1 : -0.1);
            Frame(s.d());
            QVERIFY(!s.d().IsSurfacePulled() && !fLent(s, nZone));
            QVERIFY(Count(Clear) < Size * Size / 2);
            qArrays[v] = m_qFrame.Pixels();
        }
        CISOSurface::SetVertexPulling(true);
        QVERIFY(qArrays[0] != qArrays[1]);
        {
            SIsoDrawScene s;
            const qint64 nZone = fBigZone(s);
            Frame(s.d());
            QVERIFY(s.d().IsSurfacePulled());
            QVERIFY(s.p->GetZoneResult(s.p->GetZoneIds().indexOf(nZone)).VertexCount() >= (qint64(1) << 20));
            QCOMPARE(fLent(s, nZone), bPins);
            QVERIFY(m_qFrame.Pixels() == qArrays[0]);
            // Cut again into new storage while the buffer reads the old.
            s.p->SetIsoValue(-0.1);
            Frame(s.d());
            QCOMPARE(fLent(s, nZone), bPins);
            QVERIFY(m_qFrame.Pixels() == qArrays[1]);
            // The zone let go of, then taken again.
            s.p->UpdateSubjects({});
            Frame(s.d());
            QCOMPARE(Count(Clear), Size * Size);
            s.p->UpdateSubjects({nZone});
            Frame(s.d());
            QVERIFY(m_qFrame.Pixels() == qArrays[1]);
            QCOMPARE(fLent(s, nZone), bPins);
            // A copy of the iso-surface has lists of its own.
            std::unique_ptr<ISelectable> pClone(s.p->Clone(s.p->GetViewId(), -1));
            auto* pCopy = static_cast<CISOSurfaceSelectable*>(pClone.get());
            QVERIFY(!pCopy->GetZoneResult(pCopy->GetZoneIds().indexOf(nZone)).CornersLent());
            pClone.reset();
            QCOMPARE(fLent(s, nZone), bPins);
        }
        // The scene's iso-surface is deleted with the buffer reading its list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SIsoDrawScene s;
        fBigZone(s);
        s.p->SetIsoValue(-0.1);
        Frame(s.d());
        QVERIFY(m_qFrame.Pixels() == qArrays[1]);
    }

    void path_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::newRow("lists") << true;
        QTest::newRow("buffers") << false;
    }

    // The data range of x: the table's first colours at the left end, its
    // last at the right end.
    void scalarColours_data() { path_data(); }
    void scalarColours()
    {
        QFETCH(bool, bLists);
        UsePath(bLists);
        SIsoDrawScene s;
        CISOSurface& d = s.d();
        d.SetScalarVariableId(ColourVariable);
        Frame(d);
        QCOMPARE(d.GetColormapRange(), qMakePair(-0.8, 0.8));
        const uchar* pTable = d.GetColormap().GetTextureData();
        for (double x : {-0.77, 0.77}) {
            const QColor qExpected = TableColour(d, x);
            const QColor qSeen = Pixel(Px(x), Px(0.2));
            QVERIFY2(Near(qSeen, qExpected, 24), qPrintable(qSeen.name() + " " + qExpected.name()));
        }
        const int nFirst = 0, nLast = 3 * 1023;
        QVERIFY(!Near(QColor(pTable[nFirst], pTable[nFirst + 1], pTable[nFirst + 2]),
                      QColor(pTable[nLast], pTable[nLast + 1], pTable[nLast + 2]), 60));
    }

    // Colour values the same at every vertex and then not, and back: each
    // frame shows the values of the last pass, not those of the one before.
    void colourValuesChange_data() { path_data(); }
    void colourValuesChange()
    {
        QFETCH(bool, bLists);
        UsePath(bLists);
        SIsoDrawScene s;
        CISOSurface& d = s.d();
        d.SetScalarVariableId(ColourVariable);
        d.SetColormapRange(-0.8, 0.8);
        auto Expected = [&](double x) { return TableColour(d, x); };
        auto Check = [&](double dLeft, double dRight) {
            const QColor qLeft = Pixel(Px(-0.77), Px(0.2)), qRight = Pixel(Px(0.77), Px(0.2));
            QVERIFY2(Near(qLeft, Expected(dLeft), 24), qPrintable(qLeft.name() + " " + Expected(dLeft).name()));
            QVERIFY2(Near(qRight, Expected(dRight), 24), qPrintable(qRight.name() + " " + Expected(dRight).name()));
        };
        for (int nStep = 0; nStep < 3; ++nStep) {
            const bool bConstant = nStep != 1;
            s.w.SetField(ColourVariable, s.nZone,
                         [bConstant](const DVector3D& q) { return bConstant ? 0.5 : q.x; });
            d.SetColormapRange(-0.8, 0.8);
            d.InvalidateScalarRange();
            Frame(d);
            if (bConstant)
                Check(0.5, 0.5);
            else
                Check(-0.77, 0.77);
        }
    }

    // A threshold on x over [0, 1] hides the left half, and both paths hide
    // the same pixels; contour lines stay whatever the threshold.
    void thresholdsAndContours()
    {
        QVector<uchar> qImages[2];
        for (bool bLists : {true, false}) {
            UsePath(bLists);
            SIsoDrawScene s;
            CISOSurface& d = s.d();
            d.SetThresholdVariableId(ColourVariable);
            d.SetThresholdRange(0.0, 1.0);
            d.SetThresholdEnable(true);
            d.InvalidateThreshold();
            Frame(d);
            QCOMPARE(Pixel(Px(-0.3), Px(0.2)), Clear);
            QVERIFY(Near(Pixel(Px(0.3), Px(0.2)), Magenta));
            qImages[bLists ? 0 : 1] = m_qFrame.Pixels();

            d.SetThresholdRange(5.0, 6.0);
            d.SetScalarVariableId(ColourVariable);
            d.SetColormapRange(-0.8, 0.8);
            d.SetContourCount(4);
            d.SetDisplayType(4);
            Frame(d);
            QVERIFY(AroundOther(Px(0.0), Px(0.2), Clear));
            QVERIFY(AroundOther(Px(-0.4), Px(0.2), Clear));
        }
        QVERIFY(qImages[0] == qImages[1]);
    }

    // Blanked nodes where x < 0: the cut edges that end there are holes and
    // their triangles vanish; with holes not shown they are back.
    void holes_data() { path_data(); }
    void holes()
    {
        QFETCH(bool, bLists);
        UsePath(bLists);
        SIsoDrawScene s;
        s.w.SetField(HoleVariable, s.nZone, [](const DVector3D& q) { return q.x < -0.1 ? 0.0 : 1.0; });
        s.w.m_nHoleVariable = HoleVariable;
        CISOSurface& d = s.d();
        Frame(d);
        QCOMPARE(Pixel(Px(-0.5), Px(0.2)), Clear);
        QVERIFY(Near(Pixel(Px(0.3), Px(0.2)), Magenta));
        d.SetShowHoles(false);
        Frame(d);
        QVERIFY(Near(Pixel(Px(-0.5), Px(0.2)), Magenta));
    }

    // Nothing to show: no triangles, no zone, no iso variable. Nothing is
    // drawn and nothing breaks, in any mode.
    void nothingToShow_data() { path_data(); }
    void nothingToShow()
    {
        QFETCH(bool, bLists);
        UsePath(bLists);
        SIsoDrawScene s;
        s.p->SetIsoValue(7.0);
        for (int nType : {0, 1, 2, 3, 5}) {
            s.d().SetDisplayType(nType);
            Frame(s.d());
            QCOMPARE(Count(Clear), Size * Size);
        }
        s.p->SetIsoValue(0.1);
        s.p->SetIsoVariableId(-1);
        Frame(s.d());
        QCOMPARE(Count(Clear), Size * Size);
        s.p->SetIsoVariableId(IsoVariable);
        s.p->UpdateSubjects({});
        Frame(s.d());
        QCOMPARE(Count(Clear), Size * Size);
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestISOSurfaceDrawing>(argc, argv);
}

#include "tst_isosurfacedrawing.moc"
