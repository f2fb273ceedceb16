// Boundary patches of an unstructured block drawn under a real GL context
// into a frame buffer object with no multisampling and read back, through
// display lists and through buffers: every display type, colours at both
// ends of the range, the threshold, the line pass, the mirrored copy, what
// rebuilds and a lost vertex array object. Exits 77 without a GL context.
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/unsbcdrawable.h"
#include "render/viewer/rawmodel.h"
#include "render/viewer/shadermanager.h"
#include "support/patchworld.h"
#include "support/pixelframe.h"

#include <QOffscreenSurface>
#include <QOpenGLFunctions_2_1>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using CFrame = TPixelFrame<128>;
constexpr int Size = CFrame::Size;
const QColor Clear = CFrame::ClearColor();
const QColor Wire(0, 255, 0);
const QColor Shade(255, 0, 0);
const QColor Preview = CFrame::PreviewColor();

bool Near(const QColor& a, const QColor& b, int nTolerance = 2)
{
    return CFrame::Near(a, b, nTolerance);
}
int Px(double d)
{
    return CFrame::Px(d);
}

// Cell (i, j) of the patch over [-0.9, 0.9]^2: 15 x 15 cells of 0.12, the
// hole over cells 6 to 8 (x and y from -0.18 to 0.18).
double Cell(int i)
{
    return -0.9 + 0.12 * i;
}

} // namespace

class TestUnsBCDrawing : public QObject
{
    Q_OBJECT

public:
    CFrame m_qFrame;

private:
    QTemporaryDir m_qDir;
    std::unique_ptr<CPatchWorld> m_pWorld;
    int m_nFile = 0;

    void MakeWorld(const CPatchWorld::SLayout& sLayout)
    {
        m_pWorld.reset(new CPatchWorld);
        QString sError;
        const QMap<QString, CPatchWorld::FnField> qFields = {
            {"X", [](const DVector3D& p) { return p.x; }},
            {"C", [](const DVector3D&) { return 0.1; }},
        };
        QVERIFY2(m_pWorld->Create(m_qDir.filePath(QString("patch%1.cgns").arg(++m_nFile)), sLayout, qFields, &sError),
                 qPrintable(sError));
    }
    std::unique_ptr<CUnsBCDrawable> Make(int nType)
    {
        std::unique_ptr<CUnsBCDrawable> p(
            new CUnsBCDrawable(m_pWorld->m_nSimulationId, CItemWorld::View, m_pWorld->m_nItem, "wall"));
        p->SetWireframeColor(Wire);
        p->SetShadeColor(Shade);
        p->SetDisplayType(nType);
        return p;
    }
    void Frame(CUnsBCDrawable& d, bool bPass = false) { QVERIFY(m_qFrame.Frame(d, bPass)); }

private slots:
    void initTestCase() { QVERIFY(m_qDir.isValid()); }
    void cleanupTestCase() { m_pWorld.reset(); }
    void init()
    {
        CPatchWorld::SLayout sLayout;
        sLayout.m_dOrigin = DVector3D(-0.9, -0.9, 0.0);
        sLayout.m_dStep = 0.12;
        MakeWorld(sLayout);
    }
    void cleanup() { m_pWorld.reset(); }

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
        auto d = Make(1);
        if (nType == 4) {
            d->SetScalarVariableId(m_pWorld->m_qVariables["X"]);
            d->SetColormapRange(-0.9, 0.9);
            d->SetContourCount(4);
        }
        if (nType == 6) {
            // (0.1, 0.1, 0.1) less its x: arrows straight up on the screen.
            d->SetVectorVariableId(m_pWorld->m_qVariables["C"]);
            d->SetVectorPlane(3);
            d->SetVectorBodyScale(21.0); // 2^0
        }
        d->SetDisplayType(nType);
        QCOMPARE(d->GetDisplayType(), nType);
        const qint64 nRevision = d->GetRevision();
        Frame(*d);
        QVERIFY(!d->NeedsUpdate());
        QVERIFY(d->GetRevision() > nRevision);
        // A quadrilateral cell (1, 0): its centre, its left side.
        const double cx = Cell(1) + 0.06;
        const double cy = Cell(0) + 0.06;
        const double hole = 0.0;
        switch (nType) {
        case 0: // the border: the outer square and the hole's edge
            QVERIFY(m_qFrame.Around(Px(Cell(0)), Px(cy), Wire));
            QVERIFY(m_qFrame.Around(Px(Cell(6)), Px(0.0), Wire));
            QVERIFY(!m_qFrame.Around(Px(Cell(1)), Px(Cell(3)), Wire));
            QCOMPARE(m_qFrame.At(cx, cy), Clear);
            break;
        case 1: // every face edge
            QVERIFY(m_qFrame.Around(Px(Cell(1)), Px(Cell(3) + 0.06), Wire));
            QVERIFY(m_qFrame.Around(Px(Cell(6)), Px(0.0), Wire));
            QCOMPARE(m_qFrame.At(cx, cy), Clear);
            QCOMPARE(m_qFrame.At(hole, hole), Clear);
            break;
        case 2:
            QVERIFY(Near(m_qFrame.At(cx, cy), Shade));
            QVERIFY(!m_qFrame.Around(Px(Cell(1)), Px(Cell(3) + 0.06), Wire));
            QCOMPARE(m_qFrame.At(hole, hole), Clear);
            QCOMPARE(m_qFrame.At(0.98, 0.0), Clear);
            break;
        case 3:
            QVERIFY(Near(m_qFrame.At(cx, cy), Shade));
            QVERIFY(m_qFrame.Around(Px(Cell(1)), Px(Cell(3) + 0.06), Wire));
            break;
        case 4: // value x: lines at x = -0.45 and 0.45, and at 0 outside the hole
            QVERIFY(m_qFrame.AroundOther(Px(-0.45), Px(-0.5), Clear));
            QVERIFY(m_qFrame.AroundOther(Px(0.45), Px(0.5), Clear));
            QVERIFY(m_qFrame.AroundOther(Px(0.0), Px(-0.5), Clear));
            QCOMPARE(m_qFrame.At(0.0, 0.0), Clear);
            QCOMPARE(m_qFrame.At(-0.6, -0.5), Clear);
            QCOMPARE(m_qFrame.At(0.25, -0.5), Clear);
            break;
        case 5: // nodes (points of 8 pixels, a cell is 7.7 wide: the centre is covered too)
            QVERIFY(Near(m_qFrame.At(Cell(1), Cell(1)), Wire));
            QCOMPARE(m_qFrame.At(hole, hole), Clear);
            QCOMPARE(m_qFrame.At(0.98, 0.0), Clear);
            break;
        case 6: // arrows of length 0.1 upward from every corner
            QVERIFY(m_qFrame.Around(Px(Cell(1)), Px(Cell(1) + 0.05), Wire));
            QCOMPARE(m_qFrame.At(Cell(1) + 0.06, Cell(1) + 0.05), Clear);
            QCOMPARE(m_qFrame.At(hole, hole), Clear);
            break;
        }
        // A second frame replays what was built.
        const qint64 nBuilt = d->GetRevision();
        const QVector<uchar> qFirst = m_qFrame.Pixels();
        Frame(*d);
        QCOMPARE(d->GetRevision(), nBuilt);
        QVERIFY(m_qFrame.Pixels() == qFirst);
    }

    // Coloured by x over its own range: blue at the low end, red at the top.
    void ColouredAtBothEnds_data() { AddPathRows(); }
    void ColouredAtBothEnds()
    {
        UsePathOfRow();
        auto d = Make(2);
        d->SetScalarVariableId(m_pWorld->m_qVariables["X"]);
        d->SetColormapBindToLocal(true);
        Frame(*d);
        QVERIFY(qFuzzyCompare(d->GetMinMaxValues().first, -0.9) && qFuzzyCompare(d->GetMinMaxValues().second, 0.9));
        QVERIFY2(Near(m_qFrame.At(-0.89, 0.5), QColor(0, 0, 255), 12), qPrintable(m_qFrame.At(-0.89, 0.5).name()));
        QVERIFY2(Near(m_qFrame.At(0.89, 0.5), QColor(255, 0, 0), 12), qPrintable(m_qFrame.At(0.89, 0.5).name()));
    }

    // A threshold on x over [0, 1] hides the left half.
    void Threshold_data() { AddPathRows(); }
    void Threshold()
    {
        UsePathOfRow();
        auto d = Make(2);
        d->SetThresholdVariableId(m_pWorld->m_qVariables["X"]);
        d->SetThresholdRange(0.0, 1.0);
        Frame(*d);
        QVERIFY(Near(m_qFrame.At(-0.5, -0.5), Shade));
        d->SetThresholdEnable(true);
        Frame(*d);
        QCOMPARE(m_qFrame.At(-0.5, -0.5), Clear);
        QVERIFY(Near(m_qFrame.At(0.5, -0.5), Shade));
    }

    // The line pass of a shaded patch: face edges only.
    void LinePass_data() { AddPathRows(); }
    void LinePass()
    {
        UsePathOfRow();
        auto d = Make(2);
        Frame(*d, true);
        QCOMPARE(m_qFrame.At(Cell(1) + 0.06, Cell(0) + 0.06), Clear);
        QVERIFY(m_qFrame.Around(Px(Cell(1)), Px(Cell(3) + 0.06), Wire));
    }

    void MirroredCopy_data() { AddPathRows(); }
    void MirroredCopy()
    {
        UsePathOfRow();
        CPatchWorld::SLayout sLayout;
        sLayout.m_dOrigin = DVector3D(0.1, -0.9, 0.0);
        sLayout.m_dStep = 0.05;
        MakeWorld(sLayout);
        auto d = Make(2);
        STransform t;
        t.m_dMatrix.Scale(DVector3D(-1, 1, 1));
        d->SetMirrorTransform(t);
        d->SetMirrored(true);
        Frame(*d);
        QVERIFY(Near(m_qFrame.At(0.2, -0.8), Shade));
        QVERIFY(Near(m_qFrame.At(-0.2, -0.8), Preview));
        QCOMPARE(m_qFrame.At(0.0, -0.8), Clear);
        // The next drawable is not drawn in the preview colour.
        auto e = Make(2);
        Frame(*e);
        QCOMPARE(m_qFrame.At(-0.2, -0.8), Clear);
        QVERIFY(Near(m_qFrame.At(0.2, -0.8), Shade));
    }

    // A change of time, display type or show-holes, or a new scalar, builds
    // again; nothing else does.
    void Rebuilds_data() { AddPathRows(); }
    void Rebuilds()
    {
        UsePathOfRow();
        auto d = Make(0);
        Frame(*d);
        const QVector<std::function<void()>> qChanges = {
            [&]() {
                CSimulationManager::Instance()->SetTransient(CItemWorld::View, m_pWorld->m_nSimulationId, true);
                CSimulationManager::Instance()->SetTime(CItemWorld::View, m_pWorld->m_nSimulationId, 3.0);
            },
            [&]() { d->SetDisplayType(1); },
            [&]() { d->SetShowHoles(false); },
            [&]() { d->SetScalarVariableId(m_pWorld->m_qVariables["X"]); },
        };
        for (const auto& fnChange : qChanges) {
            const qint64 nRevision = d->GetRevision();
            d->SetWireframeColor(QColor(1, 2, 3));
            d->SetAlpha(0.9);
            d->SetWireframeColor(Wire);
            d->SetAlpha(1.0);
            QVERIFY(!d->NeedsUpdate());
            fnChange();
            QVERIFY(d->NeedsUpdate());
            Frame(*d);
            QVERIFY(!d->NeedsUpdate());
            QVERIFY(d->GetRevision() > nRevision);
        }
        CSimulationManager::Instance()->SetTransient(CItemWorld::View, m_pWorld->m_nSimulationId, false);
    }

    // A surface mode and glyphs shown together each keep their own lists.
    void SurfaceAndVectorsTogether_data() { AddPathRows(); }
    void SurfaceAndVectorsTogether()
    {
        UsePathOfRow();
        auto d = Make(1);
        d->SetVectorBodyScale(21.0);
        d->SetVectorPlane(1);
        d->SetVectorVariableId(m_pWorld->m_qVariables["C"]);
        d->SetDrawWireframe(true);
        Frame(*d);
        QVERIFY(m_qFrame.Around(Px(Cell(1) + 0.05), Px(Cell(1) + 0.05), Wire));
        QVERIFY(m_qFrame.Around(Px(Cell(1)), Px(Cell(3) + 0.06), Wire));
        // A new vector variable rebuilds the glyphs, not the face edges.
        d->SetVectorVariableId(m_pWorld->m_qVariables["X"]);
        Frame(*d);
        QVERIFY(m_qFrame.Around(Px(Cell(1)), Px(Cell(3) + 0.06), Wire));
    }

    // The surface model's vertex array object goes with the context that
    // made it: the drawable finds itself out of date and builds again.
    void LostVertexArray()
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        QOpenGLContext* pContext = QOpenGLContext::currentContext();
        auto d = Make(2);
        {
            QOpenGLContext qOther;
            qOther.setFormat(pContext->format());
            qOther.setShareContext(pContext);
            QVERIFY(qOther.create());
            QOffscreenSurface qSurface;
            qSurface.setFormat(qOther.format());
            qSurface.create();
            QVERIFY(qOther.makeCurrent(&qSurface));
            d->UpdateGeometry();
            m_qFrame.SurfaceProgram()->bind();
            d->Draw(false);
            QVERIFY(!d->NeedsUpdate());
            QVERIFY(!d->GetSurfaceModel()->IsNull());
            qOther.doneCurrent();
        }
        // Making the context current again gives it the surface's viewport.
        QVERIFY(pContext->makeCurrent(pContext->surface()));
        m_qFrame.Fbo()->bind();
        m_qFrame.Gl()->glViewport(0, 0, Size, Size);
        QVERIFY(d->GetSurfaceModel()->IsNull());
        QVERIFY(d->NeedsUpdate());
        const qint64 nRevision = d->GetRevision();
        Frame(*d);
        QVERIFY(d->GetRevision() > nRevision);
        QVERIFY(Near(m_qFrame.At(Cell(1) + 0.06, Cell(0) + 0.06), Shade));
    }
};

int main(int argc, char** argv)
{
    return RunPixelTest<TestUnsBCDrawing>(argc, argv);
}

#include "tst_unsbcdrawing.moc"
