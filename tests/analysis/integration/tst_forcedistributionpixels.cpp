// The segment boundaries of the force distribution filter as drawn: on a
// plate in the frame's square, the boundary points show at the boundary
// planes' positions in the filter's colour and nowhere between them. Exits
// 77 without a GL context.
#include "analysis/integration/forcedistributiondatafilter.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "support/pixelframe.h"
#include "support/variableworld.h"

#include <QtTest>

class TestForceDistributionPixels : public QObject
{
    Q_OBJECT

public:
    CPixelFrame m_qFrame;

private slots:
    void boundariesOnAPlate()
    {
        CPreferences::Instance().SetInt("Display.PointSize", 6, 8);
        CVariableWorld w;
        // Nodes at x = -0.6 + 0.24 i, y = -0.4, 0, 0.4: no plane meets a node.
        const qint64 nZone = w.AddZone(6, 3, 2, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(-0.6 + 0.24 * i, -0.4 + 0.4 * j, 0.2 * k);
        });
        auto* pPlate = new CFaceSelectable(64, w.m_nSimulationId, CSelectableWorld::ViewId, nZone, 4, true);
        auto* f = new CForceDistributionDataFilter(w.m_nSimulationId, CSelectableWorld::ViewId, true);
        f->SetPropertyString("Color", "#00ff00");
        f->SetPropertyString("IsVisible", "1");
        f->SetPropertyString("DistributionDirection", "0");
        f->SetPropertyString("SegmentXStart", "-0.5");
        f->SetPropertyString("SegmentXEnd", "0.5");
        f->SetPropertyString("SegmentCount", "2");
        f->SetSelectables({pPlate->GetId()});
        auto* pCloud = dynamic_cast<CPointCloudSelectable*>(
            CSelectableManager::Instance()->GetSelectable(-1, -1, f->GetBoundarySelectableId()));
        QVERIFY(pCloud);
        CPointCloudDrawable* d = pCloud->GetPointCloudDrawable();
        QVERIFY(m_qFrame.Frame(*d));
        const QColor qGreen(0, 255, 0);
        const int y = CPixelFrame::Px(0.0);
        for (double x : {-0.5, 0.0, 0.5})
            QVERIFY2(m_qFrame.Around(CPixelFrame::Px(x), y, qGreen), qPrintable(QString::number(x)));
        for (double x : {-0.25, 0.25})
            QVERIFY2(!m_qFrame.Around(CPixelFrame::Px(x), y, qGreen), qPrintable(QString::number(x)));

        // Hidden: the viewer passes over the drawable.
        f->SetPropertyString("IsVisible", "0");
        QVERIFY(!d->IsVisible());
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestForceDistributionPixels>(argc, argv);
}

#include "tst_forcedistributionpixels.moc"
