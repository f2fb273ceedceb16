// Kovra selectables drawn under a real GL context into a frame buffer
// object with no multisampling and read back, as the view draws a
// simulation: every visible drawable registered for the view. A box zone
// read from a PLOT3D file: a Periodic condition colours its own face and
// the opposite one, a Wall only its own; an envelope draws its box. A
// force overlap rebuilds its drawn patches for a new Logi and keeps them for
// the same one. Exits 77 without a GL context.
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/phantoms/kovraforcingselectable.h"
#include "modules/kovra/zones/zone.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectablemanager.h"
#include "support/gridfixture.h"
#include "support/kovrazoneworld.h"
#include "support/pixelframe.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

namespace {

using CFrame = TPixelFrame<64>;
const QColor Clear = CFrame::ClearColor();
const QColor Shade(255, 0, 0);

// A 2 x 3 x 3 box whose two I faces lie side by side in the view: the
// I-min face over x in [-0.8, -0.3], the I-max face over [0.2, 0.7], both
// over y in [-0.5, 0.5], the I-max face nearer the viewer.
DVector3D BoxPoint(int, qint64 i, qint64 j, qint64 k)
{
    return DVector3D(-0.8 + 0.25 * double(j - 1) + 1.0 * double(i - 1), -0.5 + 0.5 * double(k - 1),
                     -0.2 + 0.4 * double(i - 1));
}

const IVector3D s_nBox(2, 3, 3);

} // namespace

class TestKovraSelectableDrawing : public QObject
{
    Q_OBJECT

public:
    CFrame m_qFrame;

private:
    // One frame of every visible drawable of the view, as the view draws it.
    void DrawView(qint64 nSimulation)
    {
        m_qFrame.Clear();
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(CKovraZoneWorld::FirstView, nSimulation))
            if (p->IsVisible())
                QVERIFY(m_qFrame.Frame(*p, false, false));
    }

    CZone* AddBox(CKovraZoneWorld& qWorld)
    {
        const QString sFile = qWorld.File("box.xyz");
        if (!QFile::exists(sFile) && !GridFixture::WritePlot3D(sFile, {s_nBox}, BoxPoint))
            return nullptr;
        return qWorld.AddZone(s_nBox, sFile, 0, false);
    }

private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void partnerFace_data()
    {
        QTest::addColumn<int>("nFamily");
        QTest::addColumn<bool>("bPartnerShown");
        QTest::newRow("periodic") << 4 << true;
        QTest::newRow("omesh") << 5 << true;
        QTest::newRow("wall") << 0 << false;
    }

    void partnerFace()
    {
        QFETCH(int, nFamily);
        QFETCH(bool, bPartnerShown);
        CKovraZoneWorld qWorld(false);
        CZone* pZone = AddBox(qWorld);
        QVERIFY(pZone);
        auto* pBC = new CKovraBCSelectable(CZone::BCMask, qWorld.m_nSimulation, CKovraZoneWorld::FirstView,
                                           pZone->GetId(), 0, nFamily, 1, true);
        pBC->SetDisplayType(2, false);
        pBC->SetShadeColor(Shade, false);
        DrawView(qWorld.m_nSimulation);
        const QColor qOwn = m_qFrame.At(-0.55, 0.0);
        const QColor qOpposite = m_qFrame.At(0.45, 0.0);
        QVERIFY2(!CFrame::Near(qOwn, Clear), qPrintable(qOwn.name()));
        QCOMPARE(!CFrame::Near(qOpposite, Clear), bPartnerShown);
        // Nothing between the faces nor beside them.
        QVERIFY(CFrame::Near(m_qFrame.At(-0.05, 0.0), Clear));
        QVERIFY(CFrame::Near(m_qFrame.At(0.0, 0.8), Clear));

        // A change of family shows or hides the partner at once.
        pBC->SetBCType(bPartnerShown ? 0 : 4);
        DrawView(qWorld.m_nSimulation);
        QVERIFY(!CFrame::Near(m_qFrame.At(-0.55, 0.0), Clear));
        QCOMPARE(CFrame::Near(m_qFrame.At(0.45, 0.0), Clear), bPartnerShown);
        CSelectableManager::Instance()->UnregisterSelectable(pBC, true);
    }

    // An envelope draws its box; its upper I corner moved onto the I-min
    // plane leaves nothing where the I-max face was.
    void envelopeBox()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pZone = AddBox(qWorld);
        QVERIFY(pZone);
        auto* p = new CKovraEnvelopeSelectable(CZone::EnvelopeMask, qWorld.m_nSimulation, CKovraZoneWorld::FirstView,
                                               pZone->GetId(), IVector3D(1, 1, 1), s_nBox, 1, true);
        p->SetDisplayType(2, false);
        p->SetShadeColor(Shade, false);
        DrawView(qWorld.m_nSimulation);
        QVERIFY(!CFrame::Near(m_qFrame.At(-0.55, 0.0), Clear));
        QVERIFY(!CFrame::Near(m_qFrame.At(0.45, 0.0), Clear));
        QVERIFY(CFrame::Near(m_qFrame.At(0.0, 0.8), Clear));
        p->SetIJKMaxComponent(0, 1);
        DrawView(qWorld.m_nSimulation);
        QVERIFY(!CFrame::Near(m_qFrame.At(-0.55, 0.0), Clear));
        QVERIFY(CFrame::Near(m_qFrame.At(0.45, 0.0), Clear));
        CSelectableManager::Instance()->UnregisterSelectable(p, true);
    }

    // Drawn patches stay built for an unchanged Logi and are all rebuilt
    // for a new one.
    void forcingRebuild()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pA = AddBox(qWorld);
        CZone* pB = AddBox(qWorld);
        QVERIFY(pA && pB);
        auto* p = new CKovraForcingSelectable(CForcing::ForcingMask, qWorld.m_nSimulation, CKovraZoneWorld::FirstView,
                                              900, pA->GetId(), 1, IVector3D(1, 1, 1), s_nBox, pB->GetId(), 0,
                                              IVector3D(1, 1, 1), s_nBox, 0, true);
        p->SetDisplayType(2, false);
        const auto AllBuilt = [p](bool bBuilt) {
            for (int nSide : {0, 1})
                for (const CSurfaceDrawable* d : p->GetSideDrawables(nSide))
                    if (d->IsGeometryBuilt() != bBuilt)
                        return false;
            return true;
        };
        DrawView(qWorld.m_nSimulation);
        QVERIFY(AllBuilt(true));
        QVERIFY(!CFrame::Near(m_qFrame.At(-0.55, 0.0), Clear)); // side 1 on B's I-min face
        QVERIFY(!CFrame::Near(m_qFrame.At(0.45, 0.0), Clear));  // side 0 on A's I-max face
        p->SetLogi(0);
        QVERIFY(AllBuilt(true));
        p->SetLogi(1);
        QVERIFY(AllBuilt(false));
        DrawView(qWorld.m_nSimulation);
        QVERIFY(AllBuilt(true));
        CSelectableManager::Instance()->UnregisterSelectable(p, true);
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestKovraSelectableDrawing, QApplication>(argc, argv);
}

#include "tst_kovraselectabledrawing.moc"
