// The drawable base: construction, display types, variables, colormap,
// bounds and the highlight tests.
#include "core/preferences.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "support/testdrawable.h"

#include <QtEndian>
#include <QtTest>

#include <cfloat>
#include <functional>
#include <limits>

class TestDrawable : public QObject
{
    Q_OBJECT

private slots:
    void init() { DrawableServices() = SDrawableServices(); }

    void NewDrawableAndIds()
    {
        CPreferences::Instance().SetDouble("Display.LineThickness", 1.1, 2.0);
        CTestDrawable a(1, 10, 5);
        CPreferences::Instance().SetDouble("Display.LineThickness", 2.0, 2.0);
        QCOMPARE(a.GetId(), qint64(1));
        QCOMPARE(a.GetDisplayType(), 0);
        QVERIFY(a.IsDrawOutlines());
        QVERIFY(!a.IsDrawWireframe() && !a.IsDrawShaded() && !a.IsDrawNodes() && !a.IsDrawContours()
                && !a.IsDrawVectors());
        QCOMPARE(a.GetContourCount(), qint64(16));
        QCOMPARE(a.GetAlpha(), 1.0);
        QCOMPARE(a.GetLineThickness(), double(float(1.1)));
        QVERIFY(a.GetLineThickness() != 1.1);
        QCOMPARE(a.GetShadeColor(), QColor(0xa0, 0xa0, 0xa4));
        QCOMPARE(a.GetWireframeColor(), QColor(0, 255, 0));
        QCOMPARE(a.GetThresholdRange(), qMakePair(1.0, 0.0));
        QVERIFY(a.IsVisible() && a.IsShowHoles() && a.IsGeometricColor() && a.IsDisplayOnNodes());
        QCOMPARE(a.GetScalarVariableId(), qint64(-1));
        QCOMPARE(a.GetRenderPass(), 2);
        QCOMPARE(a.GetAnnotationColormap()->GetDrawableId(), qint64(1));
        QCOMPARE(a.GetColormapIndex(), 17);
        QVERIFY(a.NoneBuilt());
        qint64 nSecond = 0;
        {
            CTestDrawable b(1, 10, 5);
            nSecond = b.GetId();
            QCOMPARE(nSecond, qint64(2));
        }
        CTestDrawable c(1, 10, 5);
        QCOMPARE(c.GetId(), qint64(3));
        a.SetId(42);
        QCOMPARE(a.GetAnnotationColormap()->GetDrawableId(), qint64(42));
    }

    // The legend, mirror transform, saved colormap and pick tree are made on
    // first use: a drawable that never used them saves, restores and reads
    // exactly as one that did.
    void MembersMadeOnFirstUse()
    {
        CTestDrawable a(1, 10, 5);
        CTestDrawable b(1, 10, 5);
        QVERIFY(!a.FindAnnotationColormap());
        QVERIFY(b.GetAnnotationColormap() && b.FindAnnotationColormap() == b.GetAnnotationColormap());
        a.SetId(77);
        b.SetId(77);
        QCOMPARE(a.SaveToByteArray(), b.SaveToByteArray());
        QCOMPARE(a.WriteDisplayState(), b.WriteDisplayState());
        QVERIFY(!a.FindAnnotationColormap());
        // Reading back an untouched legend (also one of another drawable
        // id) makes none and writes the same bytes; a changed one is made
        // and bound.
        CTestDrawable g(1, 10, 5);
        g.SetId(78);
        for (const QByteArray& q : {b.SaveToByteArray(), g.SaveToByteArray()}) {
            QVERIFY(a.LoadFromByteArray(q, 1.7));
            QVERIFY(a.ReadDisplayState(b.WriteDisplayState(), 1.7));
            QVERIFY(!a.FindAnnotationColormap());
            QCOMPARE(a.SaveToByteArray(), b.SaveToByteArray());
        }
        b.GetAnnotationColormap()->m_bVisible = true;
        QVERIFY(a.LoadFromByteArray(b.SaveToByteArray(), 1.7));
        QVERIFY(a.FindAnnotationColormap() && a.FindAnnotationColormap()->IsVisible());
        QCOMPARE(a.FindAnnotationColormap()->GetDrawableId(), qint64(77));

        // Untouched legends save, for any drawable id, what a legend made
        // and left as it was saves; read back by another drawable, they make
        // none, and a record one byte short is refused as before.
        for (const qint64 nId : {qint64(0), qint64(1), qint64(-1), qint64(0x123456789abcLL),
                                 std::numeric_limits<qint64>::max()}) {
            CTestDrawable h(1, 10, 5);
            CTestDrawable m(1, 10, 5);
            h.SetId(nId);
            m.SetId(nId);
            QVERIFY(m.GetAnnotationColormap());
            QCOMPARE(h.SaveToByteArray(), m.SaveToByteArray());
            QVERIFY(!h.FindAnnotationColormap());
            CTestDrawable k(1, 10, 5);
            k.SetId(nId == 5 ? 6 : 5);
            QVERIFY(k.LoadFromByteArray(h.SaveToByteArray(), 1.7));
            QVERIFY(!k.FindAnnotationColormap());
            QVERIFY(!k.LoadFromByteArray(h.SaveToByteArray().chopped(1), 1.7));
            QVERIFY(!k.FindAnnotationColormap());
        }

        // An untouched legend writes a null record (the fresh legend's bytes
        // were most of the drawable's); a record as earlier files hold it,
        // with the fresh legend written out, reads the same. A null record
        // puts a changed legend back to a fresh one's state.
        {
            CTestDrawable n(1, 10, 5);
            n.SetId(77);
            const QByteArray qShort = n.SaveToByteArray();
            CAnnotationColormap qFresh;
            qFresh.SetDrawableId(77);
            const QByteArray qFreshBytes = qFresh.WriteDisplayState();
            QVERIFY(qFreshBytes.size() > 100);
            // The legend leads the four byte arrays (variable keys, all null
            // here) before the nine closing doubles.
            const int nAt = qShort.size() - 9 * 8 - 4 * 4;
            QCOMPARE(qShort.mid(nAt, 16), QByteArray(16, '\xff'));
            QByteArray qSize(4, Qt::Uninitialized);
            qToBigEndian(quint32(qFreshBytes.size()), qSize.data());
            const QByteArray qEarlier = qShort.left(nAt) + qSize + qFreshBytes + qShort.mid(nAt + 4);
            CTestDrawable o(1, 10, 5);
            o.SetId(77);
            QVERIFY(o.LoadFromByteArray(qEarlier, 1.7));
            QVERIFY(!o.FindAnnotationColormap());
            QCOMPARE(o.SaveToByteArray(), qShort);
            o.GetAnnotationColormap()->m_bVisible = true;
            QVERIFY(o.SaveToByteArray().size() > qShort.size() + 100);
            for (const QByteArray& q : {qShort, qEarlier}) {
                o.GetAnnotationColormap()->m_bVisible = true;
                QVERIFY(o.LoadFromByteArray(q, 1.7));
                QVERIFY(!o.FindAnnotationColormap()->IsVisible());
                QCOMPARE(o.FindAnnotationColormap()->GetDrawableId(), qint64(77));
                QCOMPARE(o.SaveToByteArray(), qShort);
            }
        }

        QVERIFY(a.GetMirrorTransform().m_bIdentity);
        STransform t;
        t.m_dMatrix.m[0][0] = -1.0;
        t.Refresh();
        a.SetMirrorTransform(t);
        QVERIFY(!a.GetMirrorTransform().m_bIdentity);
        QCOMPARE(a.GetMirrorTransform().m_qMatrixF, t.m_qMatrixF);
        a.SetMirrorTransform(STransform());
        QVERIFY(a.GetMirrorTransform().m_bIdentity);
        QCOMPARE(a.GetMirrorTransform().m_qMatrixF, QMatrix4x4());
        // The legend lives beside the other rare settings: writing or
        // clearing them keeps it, and making them makes no legend.
        CAnnotationColormap* pLegend = a.FindAnnotationColormap();
        a.SetVectorPlane(3);
        a.SetMirrorTransform(t);
        a.SetMirrorTransform(STransform());
        a.SaveColormap();
        QVERIFY(a.FindAnnotationColormap() == pLegend);
        QCOMPARE(a.GetVectorPlane(), qint64(3));
        CTestDrawable e(1, 10, 5);
        e.SetVectorSkip(2);
        e.SetMirrorTransform(t);
        QVERIFY(!e.FindAnnotationColormap());
        const int nLegends = CDrawable::LegendCount();
        {
            CTestDrawable f(1, 10, 5);
            f.SetVectorSkip(2);
            QVERIFY(f.GetAnnotationColormap());
            QCOMPARE(CDrawable::LegendCount(), nLegends + 1);
        }
        QCOMPARE(CDrawable::LegendCount(), nLegends);

        // A restore before any save gives the default colormap and count.
        CTestDrawable c(1, 10, 5);
        c.SetColormapRange(3.0, 4.0);
        c.SetContourCount(5);
        c.RestoreColormap();
        QCOMPARE(c.GetColormapIndex(), SColormap().m_nIndex);
        QCOMPARE(c.GetColormapRange(), SColormap().GetEffectiveRange());
        QCOMPARE(c.GetContourCount(), qint64(16));
        c.SetContourCount(7);
        c.SaveColormap();
        c.SetContourCount(9);
        c.RestoreColormap();
        QCOMPARE(c.GetContourCount(), qint64(7));

        QVERIFY(c.GetPickTree() && c.GetPickTree() == c.GetPickTree());
        QCOMPARE(c.GetPickTree()->GetCount(), qint64(0));

        // Display list ids hold storage only while a slot keeps one.
        const int* pNone = CDisplayListSlots().begin();
        CDisplayListSlots qSlots;
        QCOMPARE(qSlots.begin(), pNone);
        qSlots[2] = 5;
        qSlots[4] = 6;
        qSlots[2] = -1;
        QVERIFY(qSlots.begin() != pNone);
        QCOMPARE(int(qSlots[4]), 6);
        qSlots[4] = -1;
        QCOMPARE(qSlots.begin(), pNone);
    }

    // While a defaults scope lives new drawables take the line thickness
    // read when the outermost scope began; afterwards the preference again.
    void DefaultsScopeReadsThePreferenceOnce()
    {
        CPreferences::Instance().SetDouble("Display.LineThickness", 3.0, 2.0);
        {
            const CDrawable::CDefaultsScope qOuter;
            CPreferences::Instance().SetDouble("Display.LineThickness", 5.0, 2.0);
            const CDrawable::CDefaultsScope qInner;
            CTestDrawable d(1, 10, 5);
            QCOMPARE(d.GetLineThickness(), 3.0);
        }
        CTestDrawable e(1, 10, 5);
        QCOMPARE(e.GetLineThickness(), 5.0);
        CPreferences::Instance().SetDouble("Display.LineThickness", 2.0, 2.0);
    }

    void DisplayTypeRefusalsClearNothing()
    {
        CTestDrawable d(1, 10, 5);
        d.MarkAllBuilt();
        d.SetDisplayType(4); // not allowed on the base kind
        d.SetDisplayType(6);
        d.SetDisplayType(0); // current type
        d.SetDisplayType(-3);
        QCOMPARE(d.GetDisplayType(), 0);
        QVERIFY(d.AllBuilt());
        QVERIFY(d.IsDrawOutlines());

        CTestDrawable k(1, 10, 5, true);
        k.MarkAllBuilt();
        k.SetDisplayType(4); // allowed, but no scalar variable
        QCOMPARE(k.GetDisplayType(), 0);
        QVERIFY(k.AllBuilt());
        k.SetDisplayType(3);
        QCOMPARE(k.GetDisplayType(), 3);
        QVERIFY(k.IsDrawWireframe() && k.IsDrawShaded() && !k.IsDrawOutlines());
        QVERIFY(k.NoneBuilt());
        QCOMPARE(k.GetBaseDisplayType(), 1);
        k.SetDisplayType(2);
        QCOMPARE(k.GetBaseDisplayType(), 1);
        k.SetDisplayType(5);
        QCOMPARE(k.GetBaseDisplayType(), 5);
        QVERIFY(k.IsDrawNodes() && !k.IsDrawShaded());
    }

    void VariablesAndFlags()
    {
        CTestDrawable k(1, 10, 5, true);
        k.MarkAllBuilt();
        k.SetVectorVariableId(7);
        QCOMPARE(k.GetDisplayType(), 6);
        QVERIFY(k.IsDrawVectors() && !k.IsDrawOutlines());
        QVERIFY(k.IsVectorShown());
        QCOMPARE(k.GetRenderPass(), 1);

        CTestDrawable b(1, 10, 5);
        b.MarkAllBuilt();
        b.SetVectorVariableId(7);
        QCOMPARE(b.GetVectorVariableId(), qint64(7));
        QCOMPARE(b.GetDisplayType(), 0);
        QVERIFY(!b.IsVectorsBuilt());
        QVERIFY(b.IsGeometryBuilt());

        CTestDrawable s(1, 10, 5, true);
        s.SetScalarVariableId(3);
        s.MarkAllBuilt();
        s.SetGeometricColor(true);
        s.SetScalarVariableId(3); // same id: no flag cleared, geometric colour off
        QVERIFY(s.AllBuilt());
        QVERIFY(!s.IsGeometricColor());
        QVERIFY(s.IsScalarColored());
        s.SetScalarVariableId(4);
        QVERIFY(!s.IsValuesBuilt() && !s.IsColormapBuilt() && s.IsGeometryBuilt());
        s.SetGeometricColor(true);
        QCOMPARE(s.GetColorVariableId(), qint64(-1));
        s.SetDisplayType(4);
        QCOMPARE(s.GetDisplayType(), 4);
        QVERIFY(s.IsContourShown());
        QCOMPARE(s.GetColorVariableId(), qint64(4));

        s.MarkAllBuilt();
        s.SetThresholdVariableId(9);
        QVERIFY(!s.IsThresholdBuilt() && s.IsValuesBuilt());
        s.MarkAllBuilt();
        s.SetContourCount(16);
        QVERIFY(s.IsColormapBuilt());
        s.SetContourCount(8);
        QVERIFY(!s.IsColormapBuilt() && s.IsGeometryBuilt());
        s.MarkAllBuilt();
        s.SetShowHoles(true);
        QVERIFY(s.AllBuilt());
        s.SetShowHoles(false);
        QVERIFY(s.NoneBuilt());
    }

    // The time and local range its builds set and its value extremes are
    // records shared by drawables holding the same: a write to one leaves the
    // others as they were, and the defaults read back as a fresh drawable's.
    void BuiltRecordsSharedUntilWritten()
    {
        CTestDrawable a(1, 10, 5), b(1, 10, 5), c(1, 10, 5);
        for (CTestDrawable* p : {&a, &b}) {
            p->SetTimeCode(2.5);
            p->BuildLocalRange(-1, 1);
            p->SetValues(-1, 1);
        }
        double dA = 0.0, dB = 0.0;
        QCOMPARE(&a.GetMinValue(dA), &b.GetMinValue(dB));
        a.BuildLocalRange(-3, 3);
        a.SetValues(-3, 3);
        QCOMPARE(a.GetTimeCode(), 2.5);
        QCOMPARE(b.GetTimeCode(), 2.5);
        QCOMPARE(a.GetColormap().m_dLocalMin, -3.0);
        QCOMPARE(b.GetColormap().m_dLocalMin, -1.0);
        QCOMPARE(a.GetMinMaxValues(), qMakePair(-3.0, 3.0));
        QCOMPARE(b.GetMinMaxValues(), qMakePair(-1.0, 1.0));
        b.SetTimeCode(4.0);
        QCOMPARE(a.GetTimeCode(), 2.5);
        QCOMPARE(b.GetColormap().m_dLocalMax, 1.0);
        // Back at the defaults: what a drawable never built holds.
        a.SetTimeCode(-1.0);
        a.BuildLocalRange(DBL_MAX, -DBL_MAX);
        QCOMPARE(a.GetTimeCode(), c.GetTimeCode());
        QVERIFY(a.GetColormap().m_dLocalMin == DBL_MAX && a.GetColormap().m_dLocalMax == -DBL_MAX);
        QCOMPARE(b.GetTimeCode(), 4.0);
    }

    // A plain colour's record (one value, at one point, its local range)
    // and the full one a drawable takes from it and back: what reads back is
    // what was stored, and the drawables sharing the plain record keep it.
    void PlainBuiltRecordReadsBack()
    {
        CTestDrawable a(1, 10, 5), b(1, 10, 5);
        const DVector3D dAt(0.5, -2, 3);
        for (CTestDrawable* p : {&a, &b}) {
            p->SetTimeCode(1.5);
            p->SetPlainValue(4.25, dAt);
        }
        double dA = 0.0, dB = 0.0;
        QCOMPARE(&a.GetMinValue(dA), &b.GetMinValue(dB));
        a.SetValues(-3, 3);
        QCOMPARE(a.GetMinMaxValues(), qMakePair(-3.0, 3.0));
        QCOMPARE(a.GetMaxValue(dA), DVector3D(4, 5, 6));
        for (bool bMin : {true, false}) {
            double x = 0.0;
            const DVector3D p = bMin ? b.GetMinValue(x) : b.GetMaxValue(x);
            QCOMPARE(p, dAt);
            QCOMPARE(x, 4.25);
        }
        QCOMPARE(b.GetColormap().m_dLocalMin, 4.25);
        QCOMPARE(b.GetColormap().m_dLocalMax, 4.25);
        QCOMPARE(b.GetTimeCode(), 1.5);
        a.SetPlainValue(4.25, dAt);
        QCOMPARE(&a.GetMaxValue(dA), &b.GetMaxValue(dB));
        QCOMPARE(a.GetColormap().m_dLocalMin, 4.25);
        // A local range other than the value: a full record.
        b.BuildLocalRange(4.0, 4.25);
        QCOMPARE(b.GetColormap().m_dLocalMin, 4.0);
        QCOMPARE(a.GetColormap().m_dLocalMin, 4.25);
        QCOMPARE(b.GetMaxValue(dB), dAt);
        QCOMPARE(dB, 4.25);
    }

    // Ids past 32 bits, and negative ones, read back as they were set.
    void IdsReadBackAsSet()
    {
        CTestDrawable a(1, 10, 5);
        const qint64 nMade = a.GetId();
        QVERIFY(nMade > 0);
        for (qint64 n : {qint64(1) << 40, qint64(-1), qint64(std::numeric_limits<qint32>::min()), qint64(std::numeric_limits<qint32>::max()),
                          qint64(std::numeric_limits<qint32>::max()) + 1, nMade}) {
            a.SetId(n);
            QCOMPARE(a.GetId(), n);
        }
        {
            CTestDrawable b(1, 10, 5);
            b.SetId(qint64(3) << 33);
            a.SetId(qint64(5) << 33);
            QCOMPARE(b.GetId(), qint64(3) << 33);
        }
        QCOMPARE(a.GetId(), qint64(5) << 33);
    }

    void BoundsAndRevisionReadBackExactly()
    {
        // Bounds are kept as floats only where that keeps them: every value
        // reads back bit for bit, through changes between the two forms.
        const double dNan = std::numeric_limits<double>::quiet_NaN();
        const double dInf = std::numeric_limits<double>::infinity();
        const double dFltMax = double(std::numeric_limits<float>::max());
        const DVector3D qPoints[] = {
            DVector3D(1.5, -2.25, 0.0),      DVector3D(0.1, 2.0, 3.0),          DVector3D(DBL_MAX, DBL_MAX, DBL_MAX),
            DVector3D(-DBL_MAX, 0.0, DBL_MAX), DVector3D(dInf, -dInf, 1.0),     DVector3D(-0.0, 1e300, -1e-300),
            DVector3D(dFltMax, -dFltMax, 3.0), DVector3D(dFltMax * 2, 1.0, 1.0), DVector3D(dNan, 0.0, 0.0),
            DVector3D(16777217.0, 1.0, 2.0),  DVector3D(7.0, 8.0, 9.0)};
        CTestDrawable d(1, 10, 5);
        QCOMPARE(d.GetBoundsMin(), DVector3D());
        for (const DVector3D& p : qPoints) {
            const DVector3D q(p.z, p.x, p.y);
            d.SetBox(p, q);
            const DVector3D a = d.GetBoundsMin(), b = d.GetBoundsMax();
            QVERIFY2(std::memcmp(&a, &p, sizeof p) == 0, qPrintable(QString::number(p.x)));
            QVERIFY2(std::memcmp(&b, &q, sizeof q) == 0, qPrintable(QString::number(q.y)));
        }
        for (qint64 n : {qint64(1), qint64(std::numeric_limits<qint32>::max()), qint64(1) << 40, qint64(-5), qint64(9)}) {
            d.SetRevision(n);
            QCOMPARE(d.GetRevision(), n);
        }
    }

    void ColormapRecord()
    {
        CTestDrawable d(1, 10, 5);
        SColormap q;
        q.m_nIndex = 3;
        q.SetRange(0, 1);
        q.m_bBindToLocal = true;
        q.m_dLocalMin = 2;
        q.m_dLocalMax = 5;
        d.MarkAllBuilt();
        d.SetColormap(q);
        QVERIFY(!d.IsColormapBuilt() && d.IsGeometryBuilt());
        QCOMPARE(d.GetColormapIndex(), 3);
        QCOMPARE(d.GetColormapRange(), qMakePair(2.0, 5.0));
        QVERIFY(!d.IsColormapBindToLocal());
        QVERIFY(d.GetColormap().m_dLocalMin == DBL_MAX);
        QVERIFY(d.GetColormap().m_dRange == 3.0 + DBL_EPSILON);

        d.SetColormapBindToLocal(true);
        QCOMPARE(d.GetColormapRange(), qMakePair(2.0, 5.0)); // local range still unset
        d.SetLocalRange(-1, 1);
        QCOMPARE(d.GetColormapRange(), qMakePair(-1.0, 1.0));

        // A build copies its extremes into a bound record's range, divisor kept.
        const double dDivisor = d.GetColormap().m_dRange;
        d.BuildLocalRange(-4, 4);
        QCOMPARE(d.GetColormap().m_dMin, -4.0);
        QCOMPARE(d.GetColormap().m_dMax, 4.0);
        QVERIFY(d.GetColormap().m_dRange == dDivisor);
        d.SetColormapBindToLocal(false);
        d.BuildLocalRange(-1, 1);
        QCOMPARE(d.GetColormapRange(), qMakePair(-4.0, 4.0));
        d.SetColormapBindToLocal(true);

        d.SaveColormap();
        d.SetColormapRange(10, 20);
        d.SetContourCount(4);
        d.MarkAllBuilt();
        d.RestoreColormap();
        QCOMPARE(d.GetContourCount(), qint64(16));
        QCOMPARE(d.GetColormapRange(), qMakePair(-1.0, 1.0));
        QVERIFY(!d.IsColormapBuilt());
    }

    void ScalarRangeUpdatesFirst()
    {
        CTestDrawable d(1, 10, 5);
        QCOMPARE(d.GetScalarRange(), qMakePair(DBL_MAX, -DBL_MAX));
        QCOMPARE(d.m_nUpdates, 1);
        d.SetValues(1, 2);
        QCOMPARE(d.GetScalarRange(), qMakePair(1.0, 2.0));
        QCOMPARE(d.m_nUpdates, 1);
    }

    void TransformedBounds()
    {
        CTestDrawable d(1, 10, 5);
        STransform t;
        t.m_dMatrix.Translate(DVector3D(10, 0, 0));
        t.Refresh();
        DVector3D dMin(0, 0, 0), dMax(1, 2, 3);
        d.GetTransformedBounds(STransform(), dMin, dMax);
        QCOMPARE(dMax, DVector3D(1, 2, 3));
        d.GetTransformedBounds(t, dMin, dMax);
        QCOMPARE(dMin, DVector3D(10, 0, 0));
        QCOMPARE(dMax, DVector3D(11, 2, 3));
        d.SetBox(DVector3D(DBL_MAX, DBL_MAX, DBL_MAX), DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX));
        d.GetTransformedBounds(t, dMin, dMax);
        QCOMPARE(dMin, DVector3D(10, 0, 0));

        STransform m;
        m.m_dMatrix.Scale(DVector3D(-1, 1, 1));
        d.SetMirrorTransform(m);
        QVERIFY(!d.GetMirrorTransform().m_bIdentity);
        QCOMPARE(d.GetMirrorTransform().m_dGL[0], -1.0);
    }

    void Highlight()
    {
        auto* pOwner = reinterpret_cast<ISelectable*>(quintptr(0x1000));
        auto* pChild = reinterpret_cast<ISelectable*>(quintptr(0x2000));
        bool bChildSelected = false;
        int nSwitch = 1;
        SDrawableServices& s = DrawableServices();
        s.m_fnGetDescendants = [&](ISelectable* p, qint64 nMask, bool) {
            return (p == pOwner && nMask == -1) ? QList<ISelectable*>{pOwner, pChild} : QList<ISelectable*>();
        };
        s.m_fnIsSelected = [&](ISelectable* p) { return p == pChild && bChildSelected; };
        s.m_fnIsPreview = [&](ISelectable* p) { return p == pOwner; };
        s.m_fnSelectHighlightEnabled = [&](qint64 n) { return n == 1 ? nSwitch : -1; };
        s.m_fnPreviewHighlightEnabled = [&](qint64 n) { return n == 1 ? nSwitch : -1; };

        CTestDrawable d(1, 10, 5);
        QVERIFY(!d.IsPreviewHighlighted(false)); // no owner
        d.SetSelectable(pOwner);
        QVERIFY(!d.IsSelectionHighlighted(false));
        bChildSelected = true;
        QVERIFY(d.IsSelectionHighlighted(false));
        QVERIFY(d.IsSelectionHighlighted(true));
        QVERIFY(d.IsPreviewHighlighted(true));
        nSwitch = 0;
        QVERIFY(!d.IsSelectionHighlighted(true));
        QVERIFY(!d.IsPreviewHighlighted(true));
        QVERIFY(d.IsSelectionHighlighted(false));
        d.m_bNoHighlight = true;
        QVERIFY(!d.IsSelectionHighlighted(false));
        // A simulation that is not open does not switch highlighting off.
        CTestDrawable e(99, 10, 5);
        e.SetSelectable(pOwner);
        QVERIFY(e.IsSelectionHighlighted(true));
    }

    // Drawables made alike share how they are drawn until one of them
    // changes it: a change (a setter or a state read back) reaches that
    // drawable only, and a value is kept to the bit, also where QColor's
    // comparison takes two colours for one.
    void SettingsChangeOneDrawableOnly()
    {
        const QColor qHsl = QColor::fromHslF(0.5, 0.5, 0.5);
        const QColor qNearHsl = QColor::fromHslF(0.5, 0.5003, 0.5);
        QVERIFY(qHsl == qNearHsl && qHsl.hslSaturationF() != qNearHsl.hslSaturationF());
        const QVector<std::function<void(CDrawable&)>> qChanges{
            [](CDrawable& d) { d.SetShadeColor(QColor(1, 2, 3)); },
            [](CDrawable& d) { d.SetWireframeColor(QColor(4, 5, 6, 7)); },
            [](CDrawable& d) { d.SetLineThickness(3.5); },
            [](CDrawable& d) { d.SetAlpha(0.25); },
            [](CDrawable& d) { d.SetContourCount(9); },
            [](CDrawable& d) { d.SetThresholdRange(-1.0, 4.0); },
            [](CDrawable& d) { d.SetScalarVariableId(3); },
            [](CDrawable& d) { d.SetVectorVariableId(4); },
            [](CDrawable& d) { d.SetThresholdVariableId(5); },
            // The colormap record is shared as the look is; the local range
            // a build sets is the drawable's own.
            [](CDrawable& d) { d.SetColormapRange(2.0, 7.0); },
            [](CDrawable& d) { d.SetColormapRange(-0.0, 1.0); },
            [](CDrawable& d) { d.SetColormapBindToLocal(true); },
            [](CDrawable& d) {
                SColormap q;
                q.m_nIndex = q.m_nIndex == 2 ? 3 : 2;
                d.SetColormap(q);
            },
            [](CDrawable& d) {
                d.SetColormapBindToLocal(true);
                static_cast<CTestDrawable&>(d).BuildLocalRange(-4.0, 4.0);
            },
        };
        // The saved record, and the variables (saved by key, none here).
        const auto State = [](const CDrawable& d) {
            return d.SaveToByteArray() + QByteArray::number(d.GetScalarVariableId()) + ' ' +
                   QByteArray::number(d.GetVectorVariableId()) + ' ' + QByteArray::number(d.GetThresholdVariableId());
        };
        for (int i = 0; i < qChanges.size(); ++i) {
            CTestDrawable a(1, 10, 5, true), b(1, 10, 5, true);
            b.SetId(a.GetId());
            const QByteArray qBefore = State(b);
            QVERIFY2(State(a) == qBefore, qPrintable(QString::number(i)));
            qChanges[i](a);
            QVERIFY2(State(a) != qBefore, qPrintable(QString::number(i)));
            QVERIFY2(State(b) == qBefore, qPrintable(QString::number(i)));
            // The same change on the other gives the same state.
            qChanges[i](b);
            QVERIFY2(State(a) == State(b), qPrintable(QString::number(i)));
        }
        // A local range built while unbound stays the builder's: another
        // drawable bound to its local range shows its own.
        CTestDrawable f(1, 10, 5), g(1, 10, 5);
        const QPair<double, double> qDefault = g.GetColormapRange();
        f.BuildLocalRange(-4.0, 4.0);
        g.SetColormapBindToLocal(true);
        QCOMPARE(g.GetColormapRange(), qDefault);
        g.BuildLocalRange(1.0, 2.0);
        f.SetColormapBindToLocal(true);
        QCOMPARE(g.GetColormapRange(), qMakePair(1.0, 2.0));
        QCOMPARE(f.GetColormapRange(), qMakePair(-4.0, 4.0));
        CTestDrawable c(1, 10, 5), d(1, 10, 5), e(1, 10, 5);
        c.SetShadeColor(qHsl);
        d.SetShadeColor(qNearHsl);
        QCOMPARE(c.GetShadeColor().hslSaturationF(), qHsl.hslSaturationF());
        QCOMPARE(d.GetShadeColor().hslSaturationF(), qNearHsl.hslSaturationF());
        // A record read back changes the reader only.
        QVERIFY(e.LoadFromByteArray(c.SaveToByteArray(), 1.7));
        QCOMPARE(e.GetShadeColor().hslSaturationF(), qHsl.hslSaturationF());
        QCOMPARE(d.GetShadeColor().hslSaturationF(), qNearHsl.hslSaturationF());
        QJsonObject o = c.WriteDisplayState();
        o["alphaValue"] = 0.5;
        QVERIFY(d.ReadDisplayState(o, 1.7));
        QCOMPARE(d.GetAlpha(), 0.5);
        QCOMPARE(c.GetAlpha(), 1.0);
        QCOMPARE(e.GetAlpha(), 1.0);
    }

    void DestroyThenDeleteUnregistersOnce()
    {
        CDrawableManager* m = CDrawableManager::Instance();
        auto* p = new CTestDrawable(77, 770, 1);
        CTestDrawable q(77, 770, 1);
        QCOMPARE(m->GetDrawables(770, 77).size(), 2);
        p->Destroy();
        QCOMPARE(m->GetDrawables(770, 77).size(), 1);
        QCOMPARE(m->GetDrawables(770, 77).first(), static_cast<IDrawable*>(&q));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m->GetDrawables(770, 77).size(), 1);
        QCOMPARE(m->GetDrawable(q.GetId()), static_cast<IDrawable*>(&q));
    }
};

QTEST_GUILESS_MAIN(TestDrawable)
#include "tst_drawable.moc"
