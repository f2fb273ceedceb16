// The iso-surface drawable without a GL context: its display state in both
// forms, the geometry and value passes over the selectable's triangles
// (holes, contour levels and segments, colour ranges, repeat counts), modes
// shown together, and a change of time.
#include "core/preferences.h"
#include "render/drawable/isosurface.h"
#include "render/selectable/isosurfaceselectable.h"
#include "support/isoworld.h"

#include <QDataStream>
#include <QJsonObject>
#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

const qint64 IsoVariable = 5, ColourVariable = 6, VectorVariable = 8, HoleVariable = 9;

// A zone of 5 x 5 x 5 nodes over [0, 4]^3 cut by z = 1.5: a square of 32
// triangles; the colour variable is x, the vectors (1, 0, 0).
struct SIsoScene
{
    CIsoWorld w;
    qint64 nZone = -1;
    CISOSurfaceSelectable* p = nullptr;

    // n x n x nK nodes, 5 x 5 x 5 by default.
    explicit SIsoScene(qint64 n = 5, qint64 nK = 5)
    {
        nZone = w.AddZone(n, n, nK, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        w.SetField(IsoVariable, nZone, [](const DVector3D& q) { return q.z; });
        w.SetField(ColourVariable, nZone, [](const DVector3D& q) { return q.x; });
        w.SetField(VectorVariable, nZone, [](const DVector3D&) { return 1.0; });
        w.m_qNames = {{IsoVariable, "Z"}, {ColourVariable, "X"}};
        p = new CISOSurfaceSelectable(4, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        p->SetIsoVariableId(IsoVariable);
        p->SetIsoValue(1.5);
        p->UpdateSubjects({nZone});
    }
    ~SIsoScene() { p->deleteLater(); }
    CISOSurface& d() { return *p->GetISOSurface(); }
    const CISOSurface::SModeArrays& Arrays(CISOSurface::Mode_e e) { return d().GetArrays(e); }
};

} // namespace

class TestISOSurface : public QObject
{
    Q_OBJECT

private slots:
    void init() { CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true); }

    void displayStateRoundTrips()
    {
        SIsoScene s;
        s.w.m_qNameIndex[IsoVariable] = 2; // found only under data-set index 2
        CISOSurface& d = s.d();
        const QJsonObject o = d.WriteDisplayState();
        QCOMPARE(o.value("isoVariable").toString(), QString("Z"));
        QCOMPARE(o.value("isoValue").toDouble(), 1.5);
        CISOSurface qOther(s.w.m_nSimulationId, CSelectableWorld::ViewId, -1);
        QVERIFY(qOther.ReadDisplayState(o, 1.0));
        QCOMPARE(qOther.GetISOVariableId(), IsoVariable);
        QCOMPARE(qOther.GetISOValue(), 1.5);
        // Without "isoValue" the value stays; an empty name reads as none.
        QJsonObject q = o;
        q.remove("isoValue");
        q["isoVariable"] = QString();
        qOther.SetISOValue(7.0);
        QVERIFY(qOther.ReadDisplayState(q, 1.0));
        QCOMPARE(qOther.GetISOValue(), 7.0);
        QCOMPARE(qOther.GetISOVariableId(), qint64(-1));

        QVERIFY(qOther.LoadFromByteArray(d.SaveToByteArray(), 1.7));
        QCOMPARE(qOther.GetISOVariableId(), IsoVariable);
        QCOMPARE(qOther.GetISOValue(), 1.5);
        // A damaged base part: nothing of the iso settings is taken.
        QByteArray qBad;
        {
            QDataStream st(&qBad, QIODevice::WriteOnly);
            st << QByteArray("short") << QByteArray("key:6") << 9.0;
        }
        QVERIFY(!qOther.LoadFromByteArray(qBad, 1.7));
        QVERIFY(!qOther.LoadFromByteArray(QByteArray(), 1.7));
        QCOMPARE(qOther.GetISOVariableId(), IsoVariable);
        QCOMPARE(qOther.GetISOValue(), 1.5);

        // A state read onto the selectable's drawable with other iso
        // settings makes its zones be cut again.
        s.d().UpdateGeometry();
        QCOMPARE(s.p->CountPendingZones(), qint64(0));
        QVERIFY(s.d().LoadFromByteArray(qOther.SaveToByteArray(), 1.7));
        QCOMPARE(s.p->CountPendingZones(), qint64(0));
        qOther.SetISOValue(2.5);
        QVERIFY(s.d().LoadFromByteArray(qOther.SaveToByteArray(), 1.7));
        QCOMPARE(s.p->CountPendingZones(), qint64(1));
    }

    // A vertex whose edge ends in a blanked node is a hole: it widens no
    // bounds and is marked. Without holes shown no blanking values are
    // fetched for the surface, but contour lines still leave them out.
    void holes()
    {
        SIsoScene s;
        s.w.SetField(HoleVariable, s.nZone, [](const DVector3D& q) { return q.x == 4.0 && q.z == 2.0 ? 0.0 : 1.0; });
        s.w.m_nHoleVariable = HoleVariable;
        s.d().UpdateGeometry();
        const auto& a = s.Arrays(CISOSurface::ModeSurface);
        QCOMPARE(a.m_qPositions.size(), 32 * 3);
        int nHoles = 0;
        for (int v = 0; v < a.m_qPositions.size(); ++v) {
            QCOMPARE(bool(a.m_qHoles[v]), a.m_qPositions[v].x == 4.0);
            nHoles += a.m_qHoles[v];
        }
        QVERIFY(nHoles > 0);
        QCOMPARE(s.d().GetBoundsMax().x, 3.0);
        QCOMPARE(s.d().GetBoundsMin().x, 0.0);

        s.d().SetShowHoles(false);
        s.w.m_qFieldRequests.clear();
        s.d().UpdateGeometry();
        QCOMPARE(s.w.m_qFieldRequests.value(HoleVariable), 0);
        QCOMPARE(s.d().GetBoundsMax().x, 4.0);
        s.d().SetScalarVariableId(ColourVariable);
        s.d().SetColormapRange(0.0, 4.0);
        s.d().SetContourCount(8);
        s.d().SetDisplayType(4);
        s.d().UpdateGeometry();
        QVERIFY(s.w.m_qFieldRequests.value(HoleVariable) > 0);
        const auto& c = s.Arrays(CISOSurface::ModeContour);
        QVERIFY(!c.m_qPositions.isEmpty());
        for (const DVector3D& q : c.m_qPositions)
            QVERIFY(q.x <= 3.0);
    }

    // Blanking values read straight from the stored array mark the same
    // vertices as the field's own reads: any value but 1 (0, 2, -1, NaN) is
    // a hole, at the block's faces too, and in a cut large enough to be
    // flagged in pieces (90,000 vertices).
    void holesFromStoredValues_data()
    {
        QTest::addColumn<qint64>("nSize");
        QTest::addColumn<qint64>("nLayers");
        QTest::newRow("small") << qint64(5) << qint64(5);
        QTest::newRow("pieces") << qint64(300) << qint64(3);
    }
    void holesFromStoredValues()
    {
        QFETCH(qint64, nSize);
        QFETCH(qint64, nLayers);
        class CForwarding : public ISurfaceField
        {
        public:
            explicit CForwarding(ISurfaceField* p) : m_p(p) {}
            double ScalarAt(qint64 i, qint64 j, qint64 k) override { return m_p->ScalarAt(i, j, k); }
            DVector3D VectorAt(qint64 i, qint64 j, qint64 k) override { return m_p->VectorAt(i, j, k); }
            std::unique_ptr<ISurfaceField> m_p;
        };
        SIsoScene s(nSize, nLayers);
        const double dValues[] = {1.0, 0.0, 2.0, -1.0, std::nan(""), 1.0, 1.0};
        s.w.SetFieldIJK(HoleVariable, s.nZone, [&](qint64 i, qint64 j, qint64 k) {
            return (i + 2 * j + 3 * k) % 5 == 0 ? dValues[(i * j + k) % 7] : 1.0;
        });
        s.w.m_nHoleVariable = HoleVariable;
        {
            std::unique_ptr<ISurfaceField> f(SurfaceServices().m_fnGetField(HoleVariable, 0, s.nZone, IVector3D(1, 1, 1),
                                                                             IVector3D(nSize, nSize, nLayers), -1.0));
            QVERIFY(f->StoredValues().IsSet());
            QVERIFY(f->StoredValues().m_nDimensions == IVector3D(nSize, nSize, nLayers));
        }
        s.d().UpdateGeometry();
        const QVector<char> qStored = s.Arrays(CISOSurface::ModeSurface).m_qHoles;
        QVERIFY(qStored.contains(1) && qStored.contains(0));
        const auto fnField = SurfaceServices().m_fnGetField;
        SurfaceServices().m_fnGetField = [fnField](qint64 nVariable, qint64 nSimulation, qint64 nItem,
                                                   const IVector3D& nLow, const IVector3D& nHigh, double dTime) {
            ISurfaceField* p = fnField(nVariable, nSimulation, nItem, nLow, nHigh, dTime);
            return p ? static_cast<ISurfaceField*>(new CForwarding(p)) : nullptr;
        };
        s.d().InvalidateGeometry();
        s.d().UpdateGeometry();
        QCOMPARE(s.Arrays(CISOSurface::ModeSurface).m_qHoles, qStored);
    }

    // Levels span the colormap range, both ends included; a segment end
    // lies where the colour equals its level; a level at a vertex value
    // puts that vertex on the positive side; triangles outside every level
    // still give the markers.
    void contourLines()
    {
        SIsoScene s;
        CISOSurface& d = s.d();
        d.SetScalarVariableId(ColourVariable);
        d.SetColormapRange(0.0, 1.0);
        d.SetContourCount(16);
        QCOMPARE(d.ContourLevels().size(), 17);
        for (int k = 0; k <= 16; ++k)
            QCOMPARE(d.ContourLevels()[k], 0.0625 * k);
        d.SetColormapRange(0.25, 3.75);
        d.SetContourCount(7);
        d.SetDisplayType(4);
        d.UpdateGeometry();
        const auto& c = s.Arrays(CISOSurface::ModeContour);
        QVERIFY(c.m_qPositions.size() > 0 && c.m_qPositions.size() % 2 == 0);
        QCOMPARE(c.m_qValues.size(), c.m_qPositions.size());
        QCOMPARE(c.m_qPickIds.size(), c.m_qPositions.size() / 2);
        QSet<double> qLevels;
        for (int v = 0; v < c.m_qPositions.size(); ++v) {
            QVERIFY(std::fabs(c.m_qPositions[v].x - double(c.m_qValues[v])) < 1e-6);
            QCOMPARE(c.m_qPositions[v].z, 1.5);
            qLevels.insert(double(c.m_qValues[v]));
        }
        QCOMPARE(qLevels.size(), 8);
        // Levels on the vertex values 0 .. 4: the lines run along triangle sides.
        d.SetColormapRange(0.0, 4.0);
        d.SetContourCount(4);
        d.UpdateGeometry();
        for (int v = 0; v < c.m_qPositions.size(); ++v) {
            QCOMPARE(c.m_qPositions[v].x, double(c.m_qValues[v]));
            QVERIFY(std::isfinite(c.m_qPositions[v].y));
        }
        // No level reaches the surface: no line, the markers at 0 and 4.
        d.SetColormapRange(10.0, 20.0);
        d.UpdateGeometry();
        QVERIFY(c.m_qPositions.isEmpty());
        QCOMPARE(d.GetMinMaxValues(), qMakePair(0.0, 4.0));
        d.SetContourCount(0);
        d.UpdateGeometry();
        QVERIFY(d.ContourLevels().isEmpty());
    }

    // The colour pass leaves the colormap at the data range, unless the
    // data are constant; display lists keep one vector per iso vertex,
    // buffers one per glyph point; modes shown together keep their own arrays.
    void valuesAndModes_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::newRow("lists") << true;
        QTest::newRow("buffers") << false;
    }
    void valuesAndModes()
    {
        QFETCH(bool, bLists);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        SIsoScene s;
        CISOSurface& d = s.d();
        d.SetScalarVariableId(ColourVariable);
        d.SetColormapRange(-5.0, 5.0);
        d.SetDisplayType(2);
        d.SetVectorVariableId(VectorVariable);
        d.SetDisplayType(3);
        d.SetDrawVectors(true);
        d.SetDrawContours(true);
        d.UpdateGeometry();
        const int N = 96;
        const auto& a = s.Arrays(CISOSurface::ModeSurface);
        const auto& v = s.Arrays(CISOSurface::ModeVector);
        const auto& c = s.Arrays(CISOSurface::ModeContour);
        QCOMPARE(a.m_qPositions.size(), N);
        QCOMPARE(a.m_qEdgeIndices.size(), 2 * N);
        QCOMPARE(a.m_qValues.size(), N);
        QCOMPARE(a.m_qThreshold.size(), N);
        QCOMPARE(v.m_qPositions.size(), 5 * N);
        QCOMPARE(v.m_qEdgeIndices.size(), 14 * N);
        const int r = bLists ? 1 : 5;
        QCOMPARE(v.m_qValues.size(), r * N);
        QCOMPARE(v.m_qVectors.size(), r * N);
        QCOMPARE(v.m_qThreshold.size(), r * N);
        for (const DVector3D& q : v.m_qVectors)
            QCOMPARE(q, DVector3D(1, 1, 1));
        QVERIFY(!c.m_qPositions.isEmpty());
        for (int e : a.m_qEdgeIndices)
            QVERIFY(e < a.m_qPositions.size());
        QCOMPARE(d.GetColormapRange(), qMakePair(0.0, 4.0));
        QVERIFY(d.NeedsUpdate()); // no draw has taken the arrays yet

        // A constant colour leaves the colormap as it was.
        s.w.SetField(ColourVariable, s.nZone, [](const DVector3D&) { return 2.0; });
        d.SetColormapRange(-5.0, 5.0);
        d.InvalidateScalarRange();
        d.UpdateGeometry();
        QCOMPARE(d.GetColormapRange(), qMakePair(-5.0, 5.0));
    }

    // A new time: every zone is cut once more, at the next update.
    void timeChange()
    {
        SIsoScene s;
        int nCuts = 0;
        auto fSolution = SelectableServices().m_fnGetSolution;
        SelectableServices().m_fnGetSolution = [&, fSolution](qint64 nVariable, qint64 nSim, qint64 nItem, double t) {
            nCuts += nVariable == IsoVariable;
            return fSolution(nVariable, nSim, nItem, t);
        };
        QVERIFY(s.d().IsComputationPending());
        s.d().UpdateGeometry();
        QCOMPARE(nCuts, 1);
        QVERIFY(!s.d().IsComputationPending());
        s.w.m_dTime = 3.0;
        QVERIFY(s.d().NeedsUpdate());
        s.d().UpdateGeometry();
        QCOMPARE(nCuts, 2);
        QCOMPARE(s.d().GetTimeCode(), 3.0);
        s.d().UpdateGeometry();
        QCOMPARE(nCuts, 2);

        // Picks name a vertex by zone index, vertex and zone id; any other
        // payload gives nothing.
        SPickHit h;
        h.m_nPayload = IVector3D(0, 4, s.nZone);
        s.d().SetScalarVariableId(ColourVariable);
        DVector3D p;
        IVector3D n;
        QString sVariable, sText;
        double dValue = 0.0;
        s.d().GetPickInfo(h, p, n, sVariable, dValue, sText);
        QCOMPARE(dValue, s.p->GetZonePositions(0)[4].x);
        QCOMPARE(sVariable, QString("X"));
        h.m_nPayload = IVector3D(0, 4, s.nZone + 1);
        dValue = -1.0;
        s.d().GetPickInfo(h, p, n, sVariable, dValue, sText);
        QCOMPARE(dValue, -1.0);
    }
};

QTEST_MAIN(TestISOSurface)
#include "tst_isosurface.moc"
