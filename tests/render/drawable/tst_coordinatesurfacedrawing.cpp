// Coordinate surfaces drawn under a real GL context and read back, through
// display lists and through buffers: every display type, the line pass of a
// shaded cut, and holes cut back by the third threshold channel. Exits 77
// without a GL context.
#include "analysis/planeintersector.h"
#include "core/preferences.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "support/pixelframe.h"
#include "support/selectableworld.h"

#include <QtTest>


namespace {

const qint64 X = 61, Vec = 62, Blank = 63;
const QColor Wire(0, 255, 0);
const QColor Shade(255, 0, 0);

int Px(double d)
{
    return CPixelFrame::Px(d);
}

} // namespace

class TestCoordinateSurfaceDrawing : public QObject
{
    Q_OBJECT

public:
    CPixelFrame m_qFrame;

private:
    // A zone of 2 x 2 x 2 cells over [-0.6, 0.6]^2 x [-0.5, 0.5], cut at
    // z = 0.25: four square cells of cut in the view.
    static qint64 AddZone(CSelectableWorld& w)
    {
        return w.AddZone(3, 3, 3, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(-0.6 + 0.6 * double(i), -0.6 + 0.6 * double(j), -0.5 + 0.5 * double(k));
        });
    }
    static CCoordinateSurfaceSelectable* MakeCut(CSelectableWorld& w, qint64 nZone)
    {
        auto* p = new CCoordinateSurfaceSelectable(2, w.m_nSimulationId, CSelectableWorld::ViewId, -1, true);
        p->GetPlaneIntersector()->SetItems({w.Main(nZone)->GetId()});
        p->GetPlaneIntersector()->SetPlane(DVector3D(0, 0, 1), 0.25);
        p->SetWireframeColor(Wire, false);
        p->SetShadeColor(Shade, false);
        return p;
    }

private slots:
    void cleanup() { CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true); }

    void DisplayTypes_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::addColumn<int>("nType");
        for (bool bLists : {true, false})
            for (int nType : {0, 1, 2, 3, 4, 5, 6})
                QTest::newRow(qPrintable(QString("%1, type %2").arg(bLists ? "lists" : "buffers").arg(nType)))
                    << bLists << nType;
    }
    void DisplayTypes()
    {
        QFETCH(bool, bLists);
        QFETCH(int, nType);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
        CSelectableWorld w;
        const qint64 nZone = AddZone(w);
        w.SetField(X, nZone, [](const DVector3D& p) { return p.x; });
        w.SetField(Vec, nZone, [](const DVector3D&) { return 0.25; });
        QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, nZone));
        CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
        if (nType == 4) {
            d->SetScalarVariableId(X);
            d->SetColormapRange(-0.6, 0.6);
            d->SetContourCount(4);
        }
        if (nType == 6) {
            d->SetVectorVariableId(Vec);
            d->SetVectorBodyScale(21.0);
        }
        d->SetDisplayType(nType);
        QCOMPARE(d->GetDisplayType(), nType);
        const qint64 nRevision = d->GetRevision();
        QVERIFY(m_qFrame.Frame(*d));
        QVERIFY(!d->NeedsUpdate());
        QVERIFY(!d->IsComputationPending());
        QVERIFY(d->GetRevision() > nRevision);

        const int nCentre = Px(-0.3);
        const QColor qClear = CPixelFrame::ClearColor();
        switch (nType) {
        case 0:
        case 1:
            // The cut of every cell is a closed loop along its borders.
            QVERIFY(m_qFrame.Around(Px(0.0), Px(0.3), Wire));
            QVERIFY(m_qFrame.Around(Px(-0.3), Px(0.0), Wire));
            QCOMPARE(m_qFrame.Pixel(nCentre, nCentre), qClear);
            break;
        case 2:
            QVERIFY(CPixelFrame::Near(m_qFrame.Pixel(nCentre, nCentre), Shade));
            QVERIFY(CPixelFrame::Near(m_qFrame.Pixel(Px(0.3), Px(0.3)), Shade));
            QCOMPARE(m_qFrame.Pixel(Px(0.8), Px(0.8)), qClear);
            break;
        case 3:
            QVERIFY(CPixelFrame::Near(m_qFrame.Pixel(nCentre, nCentre), Shade));
            QVERIFY(m_qFrame.Around(Px(0.0), Px(0.3), Wire));
            break;
        case 4:
            // Lines of x = -0.3, 0 and 0.3 in the colormap's colours.
            QVERIFY(m_qFrame.AroundOther(Px(0.0), Px(0.3), qClear));
            QVERIFY(m_qFrame.AroundOther(Px(0.3), Px(-0.2), qClear));
            QCOMPARE(m_qFrame.Pixel(Px(-0.15), Px(0.3)), qClear);
            break;
        case 5:
            QVERIFY(m_qFrame.Around(Px(-0.6), Px(-0.6), Wire));
            QVERIFY(m_qFrame.Around(Px(0.0), Px(0.0), Wire));
            QCOMPARE(m_qFrame.Pixel(nCentre, nCentre), qClear);
            break;
        case 6:
            // Arrows from every cut point by (0.25, 0.25).
            QVERIFY(m_qFrame.Around(Px(0.125), Px(0.125), Wire));
            QVERIFY(m_qFrame.Around(Px(-0.475), Px(-0.475), Wire));
            QCOMPARE(m_qFrame.Pixel(Px(-0.45), Px(-0.15)), qClear);
            break;
        }
        // A second frame with nothing changed rebuilds nothing.
        QVERIFY(m_qFrame.Frame(*d));
        QCOMPARE(d->GetRevision(), nRevision + 1);
    }

    void LinePassDrawsOutlinesOnly()
    {
        for (bool bLists : {true, false}) {
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
            CSelectableWorld w;
            QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, AddZone(w)));
            CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
            d->SetDisplayType(2);
            QVERIFY(m_qFrame.Frame(*d, true));
            QVERIFY(m_qFrame.Around(Px(0.0), Px(0.3), Wire));
            QCOMPARE(m_qFrame.Pixel(Px(-0.3), Px(-0.3)), CPixelFrame::ClearColor());
        }
    }

    // A constant field on its own range shows the table's first colour
    // ("RGB LINEAR" starts at blue), not an undefined one.
    void ConstantField()
    {
        for (bool bLists : {true, false}) {
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
            CSelectableWorld w;
            const qint64 nZone = AddZone(w);
            w.SetField(X, nZone, [](const DVector3D&) { return 2.5; });
            QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, nZone));
            CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
            d->SetScalarVariableId(X);
            d->SetColormapBindToLocal(true);
            d->SetDisplayType(2);
            QVERIFY(m_qFrame.Frame(*d));
            QVERIFY2(CPixelFrame::Near(m_qFrame.Pixel(Px(-0.3), Px(-0.3)), QColor(0, 0, 255)),
                     qPrintable(m_qFrame.Pixel(Px(-0.3), Px(-0.3)).name()));
        }
    }

    // A node of blanking value 0 below the cut makes the nearby cut points
    // holes: with holes shown the shader drops every fragment whose
    // interpolated blanking value is not 1; without, or when a zone has no
    // blanking values, the cut is whole.
    void HolesCutBack()
    {
        for (bool bLists : {true, false}) {
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", bLists, true);
            CSelectableWorld w;
            const qint64 nZone = AddZone(w);
            w.SetFieldIJK(Blank, nZone, [](qint64 i, qint64 j, qint64 k) { return i == 1 && j == 1 && k == 2 ? 0.0 : 1.0; });
            w.m_nHoleVariable = Blank;
            QScopedPointer<CCoordinateSurfaceSelectable> s(MakeCut(w, nZone));
            CCoordinateSurfaceDrawable* d = s->GetCoordinateSurfaceDrawable();
            d->SetDisplayType(2);
            QVERIFY(m_qFrame.Frame(*d));
            QCOMPARE(m_qFrame.Pixel(Px(-0.5), Px(-0.5)), CPixelFrame::ClearColor());
            QVERIFY(CPixelFrame::Near(m_qFrame.Pixel(Px(0.3), Px(0.3)), Shade));
            QVERIFY(CPixelFrame::Near(m_qFrame.Pixel(Px(0.3), Px(-0.3)), Shade));

            d->SetShowHoles(false);
            QVERIFY(m_qFrame.Frame(*d));
            QVERIFY(CPixelFrame::Near(m_qFrame.Pixel(Px(-0.5), Px(-0.5)), Shade));

            d->SetShowHoles(true);
            w.m_qSolutions.remove(qMakePair(Blank, nZone));
            d->Invalidate();
            QVERIFY(m_qFrame.Frame(*d));
            QVERIFY(CPixelFrame::Near(m_qFrame.Pixel(Px(-0.5), Px(-0.5)), Shade));
        }
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestCoordinateSurfaceDrawing>(argc, argv);
}

#include "tst_coordinatesurfacedrawing.moc"
