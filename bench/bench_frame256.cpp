// One frame of the six shaded faces of a 256^3 block (780 k triangles,
// coloured by a scalar) through the real 3-D view, COpenGLDrawer, with every
// pass it runs in the window (background, surface and vector passes,
// highlight outline, overlays, the widget's composition), at the size of a
// main window's view, beside a VTK render window drawing the same triangles
// at the same size on the same display; both steady, alternately. Also the
// bytes the process grows by per surface vertex when the faces are shaded,
// and what the frame costs beside the drawables' own draw.
//   compare frame-256-vs-vtk ...
//   compare view-bytes-per-vertex-vs-150 ...
//   compare view-bytes-per-vertex-after-pick-vs-150 ...
//   compare view-bytes-per-vertex-after-rotation-vs-150 ...
//   compare first-frame-lists-compiled-vs-strip-floor ...
//   compare first-frame-buffers-vs-strip-floor ...
//   compare steady-frame-lists-vs-strip-floor ...
//   compare steady-frame-buffers-vs-strip-floor ...
// The last four time the six faces' own draw (fresh faces, built first)
// against the same vertices drawn from prepared buffers as the strips the
// faces draw; the first frame with lists until nothing is left for the view
// to compile and the frame is drawn from what it compiled. The steady frames
// from buffers (the two after the first) tell the first frame's uploads from
// the draw.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_frame256
// (--buffers: through the buffers instead of the display lists;
// ORVIK_SAVE_FRAMES=1 saves both pictures in /tmp).

// VTK's headers come first: its threading library names a member the way
// Qt spells a keyword.
#ifdef ORVIK_HAVE_VTK
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>
#endif

#include "bench/benchgl.h"
#include "bench/benchvtkview.h"
#include "core/preferences.h"
#include "grid/gridprecision.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surface.h"
#include "render/drawable/surfaceservices.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/shadermanager.h"
#include "render/viewer/silhouetteshaderprogram.h"
#include "render/viewer/viewerservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 N = 256;
constexpr qint64 ViewId = 10;
constexpr qint64 SimulationId = 1;
// The 3-D view of a main window at its usual size.
constexpr int Width = 1000;
constexpr int Height = 700;

DVector3D BlockPoint(qint64 i, qint64 j, qint64 k)
{
    const double x = -1.0 + 2.0 * double(i - 1) / double(N - 1);
    const double y = -1.0 + 2.0 * double(j - 1) / double(N - 1);
    const double z = -1.0 + 2.0 * double(k - 1) / double(N - 1);
    return DVector3D(x + 0.05 * y * z, y, z + 0.05 * x * y);
}

double BlockValue(qint64 i, qint64 j, qint64 k)
{
    return std::sin(0.05 * double(i)) * std::cos(0.043 * double(j)) + 0.01 * double(k);
}

class CFrameField : public ISurfaceField
{
public:
    double ScalarAt(qint64 i, qint64 j, qint64 k) override { return BlockValue(i, j, k); }
    DVector3D VectorAt(qint64 i, qint64 j, qint64 k) override
    {
        const double d = BlockValue(i, j, k);
        return DVector3D(d, d, d);
    }
};

CGridDoublePrecision* g_pGrid = nullptr;

void InstallWorld()
{
    g_pGrid = new CGridDoublePrecision;
    g_pGrid->SetSource(QString(), 0, IVector3D(N, N, N), IVector3D(1, 1, 1), true);
    g_pGrid->AllocatePoints(N * N * N);
    g_pGrid->SetUseCount(1);
    for (qint64 k = 1; k <= N; ++k)
        for (qint64 j = 1; j <= N; ++j)
            for (qint64 i = 1; i <= N; ++i)
                g_pGrid->SetPoint(((k - 1) * N + (j - 1)) * N + (i - 1), BlockPoint(i, j, k));
    SSurfaceServices& s = SurfaceServices();
    s.m_fnItemDimensions = [](qint64, qint64, IVector3D& n) {
        n = IVector3D(N, N, N);
        return true;
    };
    s.m_fnGetGrids = [](qint64, qint64, int nSub, double) {
        QList<IGrid*> q;
        if (nSub == 0)
            q << g_pGrid;
        return q;
    };
    s.m_fnGetField = [](qint64, qint64, qint64, const IVector3D&, const IVector3D&, double) -> ISurfaceField* {
        return new CFrameField;
    };
    s.m_fnVariableIndex = [](qint64) { return 1; };
    ViewerServices().m_fnSimulationIdsInViewer = [](qint64 nView) {
        return nView == ViewId ? QVector<qint64>{SimulationId} : QVector<qint64>();
    };
}

// The six faces, shaded and coloured by the scalar.
std::vector<std::unique_ptr<CSurfaceDrawable>> MakeFaces()
{
    std::vector<std::unique_ptr<CSurfaceDrawable>> q;
    for (int nDirection = 0; nDirection < 3; ++nDirection)
        for (qint64 nPlane : {qint64(1), N}) {
            IVector3D nIndex(0, 0, 0);
            (nDirection == 0 ? nIndex.i : (nDirection == 1 ? nIndex.j : nIndex.k)) = nPlane;
            std::unique_ptr<CSurfaceDrawable> p(new CSurfaceDrawable(SimulationId, ViewId, 5, nDirection, nIndex,
                                                                     IVector3D(1, 1, 1), IVector3D(N, N, N)));
            p->SetDisplayType(2);
            p->SetScalarVariableId(7);
            p->SetColormapBindToLocal(true);
            q.push_back(std::move(p));
        }
    return q;
}

QMatrix4x4 ViewMatrix()
{
    QMatrix4x4 m;
    m.rotate(30.0f, 1.0f, 0.0f, 0.0f);
    m.rotate(-40.0f, 0.0f, 1.0f, 0.0f);
    return m;
}

// One frame of the view as the window shows it: painted, composed, done.
void ViewFrame(COpenGLDrawer& qDrawer)
{
    qDrawer.update();
    qDrawer.repaint();
    QCoreApplication::processEvents();
    qDrawer.makeCurrent();
    qDrawer.context()->functions()->glFinish();
}

// Events run until the view has drawn nothing for longer than its idle
// moment (when it hands back what the last frames left).
void WaitUntilIdle()
{
    QElapsedTimer qIdle;
    qIdle.start();
    while (qIdle.elapsed() < 800)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The drawables' own draw: the surface program bound and each face drawn,
// into the view's frame buffer, nothing else.
void DrawablesOnly(COpenGLDrawer& qDrawer, const std::vector<std::unique_ptr<CSurfaceDrawable>>& qFaces)
{
    qDrawer.makeCurrent();
    QOpenGLFunctions* f = qDrawer.context()->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, qDrawer.defaultFramebufferObject());
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CSurfaceShaderProgram* p = CShaderManager::Instance()->GetProgram(2);
    p->bind();
    for (const auto& d : qFaces)
        d->Draw(false);
    f->glFinish();
}

// The six faces' own first and steady frames, fresh faces each time, through
// both paths, against the same vertices drawn from prepared buffers as the
// strips the faces draw.
void CompareWithStripFloor(COpenGLDrawer& qDrawer)
{
    constexpr int Repetitions = 5;
    qDrawer.makeCurrent();
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    CSurfaceShaderProgram* pProgram = CShaderManager::Instance()->GetProgram(2);
    if (!pGl || !pProgram)
        return;
    const bool bListsBefore = CPreferences::Instance().GetBool("Basic.UseDisplayLists", true);
    std::vector<std::unique_ptr<BenchGl::CPreparedTriangles>> qFloor;
    {
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);
        std::vector<std::unique_ptr<CSurfaceDrawable>> q = MakeFaces();
        for (const auto& p : q) {
            p->UpdateGeometry();
            qFloor.emplace_back(new BenchGl::CPreparedTriangles(pGl, pProgram, BenchGl::FloorData(*p), 7,
                                                                BenchGl::LatticeStrip(N, N), GL_TRIANGLE_STRIP));
            p->GetPickTree();
        }
        const QPair<double, double> r = q.front()->GetColormapRange();
        pProgram->bind();
        pProgram->SetColorMap(QVector3D(1.0f, float(r.first), float(r.second)));
    }
    auto Floor = [&]() {
        return BenchGl::Seconds([&]() {
            qDrawer.makeCurrent();
            QOpenGLFunctions* f = qDrawer.context()->functions();
            f->glBindFramebuffer(GL_FRAMEBUFFER, qDrawer.defaultFramebufferObject());
            f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (const auto& p : qFloor)
                p->Draw();
            f->glFinish();
        });
    };
    BenchGl::SComparison qFirstLists{"first-frame-lists-compiled-vs-strip-floor", {}, {}};
    BenchGl::SComparison qFirstBuffers{"first-frame-buffers-vs-strip-floor", {}, {}};
    BenchGl::SComparison qSteadyLists{"steady-frame-lists-vs-strip-floor", {}, {}};
    BenchGl::SComparison qSteadyBuffers{"steady-frame-buffers-vs-strip-floor", {}, {}};
    Floor();
    for (int r = 0; r < Repetitions; ++r)
        for (int nPath = 1; nPath >= 0; --nPath) {
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", nPath == 1, true);
            std::vector<std::unique_ptr<CSurfaceDrawable>> q = MakeFaces();
            for (const auto& p : q) {
                p->UpdateGeometry();
                p->GetPickTree();
            }
            const double d = BenchGl::Seconds([&]() {
                DrawablesOnly(qDrawer, q);
                const QVector<IDrawable*> qLate = CDrawableManager::Instance()->TakeLateBuilds(ViewId);
                for (IDrawable* p : qLate)
                    p->BuildLateLists();
                if (!qLate.isEmpty())
                    DrawablesOnly(qDrawer, q);
            });
            (nPath ? qFirstLists : qFirstBuffers).m_qOurs.push_back(d);
            (nPath ? qFirstLists : qFirstBuffers).m_qAnchor.push_back(Floor());
            if (nPath == 0)
                for (int f = 0; f < 2; ++f) {
                    qSteadyBuffers.m_qOurs.push_back(BenchGl::Seconds([&]() { DrawablesOnly(qDrawer, q); }));
                    qSteadyBuffers.m_qAnchor.push_back(Floor());
                }
            if (nPath == 1)
                for (int f = 0; f < 2; ++f) {
                    qSteadyLists.m_qOurs.push_back(BenchGl::Seconds([&]() { DrawablesOnly(qDrawer, q); }));
                    qSteadyLists.m_qAnchor.push_back(Floor());
                }
        }
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", bListsBefore, true);
    for (const BenchGl::SComparison* c : {&qFirstLists, &qFirstBuffers, &qSteadyLists, &qSteadyBuffers})
        BenchGl::PrintSamples(*c);
    for (const BenchGl::SComparison* c : {&qFirstLists, &qFirstBuffers, &qSteadyLists, &qSteadyBuffers})
        BenchGl::PrintComparison(*c);
}

#ifdef ORVIK_HAVE_VTK
// The same six faces as VTK polygons: the block's points on each face, two
// triangles per cell, the normals of the cells averaged at the points, the
// scalar through a lookup table over its range.
vtkSmartPointer<vtkPolyData> VtkFaces(double& dMin, double& dMax)
{
    vtkNew<vtkPoints> qPoints;
    qPoints->SetDataTypeToFloat();
    vtkNew<vtkFloatArray> qNormals;
    qNormals->SetNumberOfComponents(3);
    vtkNew<vtkFloatArray> qValues;
    vtkNew<vtkCellArray> qTriangles;
    dMin = 1e300;
    dMax = -1e300;
    for (int nDirection = 0; nDirection < 3; ++nDirection)
        for (qint64 nPlane : {qint64(1), N}) {
            const vtkIdType nFirst = qPoints->GetNumberOfPoints();
            auto IJK = [&](qint64 a, qint64 b, qint64 c[3]) {
                c[nDirection] = nPlane;
                c[(nDirection + 1) % 3] = a;
                c[(nDirection + 2) % 3] = b;
            };
            for (qint64 a = 1; a <= N; ++a)
                for (qint64 b = 1; b <= N; ++b) {
                    qint64 c[3];
                    IJK(a, b, c);
                    const DVector3D d = BlockPoint(c[0], c[1], c[2]);
                    qPoints->InsertNextPoint(d.x, d.y, d.z);
                    const double v = BlockValue(c[0], c[1], c[2]);
                    dMin = std::min(dMin, v);
                    dMax = std::max(dMax, v);
                    qValues->InsertNextValue(float(v));
                    // The normal of the cell at the point (the last row and
                    // column take the one before).
                    qint64 c0[3], c1[3], c2[3];
                    const qint64 a0 = std::min(a, N - 1), b0 = std::min(b, N - 1);
                    IJK(a0, b0, c0);
                    IJK(a0 + 1, b0, c1);
                    IJK(a0, b0 + 1, c2);
                    const DVector3D p0 = BlockPoint(c0[0], c0[1], c0[2]);
                    const DVector3D e1 = BlockPoint(c1[0], c1[1], c1[2]) - p0;
                    const DVector3D e2 = BlockPoint(c2[0], c2[1], c2[2]) - p0;
                    DVector3D n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
                    const double l = n.Length();
                    if (l > 0)
                        n = n * (1.0 / l);
                    qNormals->InsertNextTuple3(n.x, n.y, n.z);
                }
            for (qint64 a = 0; a + 1 < N; ++a)
                for (qint64 b = 0; b + 1 < N; ++b) {
                    const vtkIdType p = nFirst + a * N + b;
                    // Both wound along the points' normal (two-sided
                    // lighting reads the winding).
                    const vtkIdType t1[3] = {p, p + N + 1, p + 1};
                    const vtkIdType t2[3] = {p + N, p + N + 1, p};
                    qTriangles->InsertNextCell(3, t1);
                    qTriangles->InsertNextCell(3, t2);
                }
        }
    auto pData = vtkSmartPointer<vtkPolyData>::New();
    pData->SetPoints(qPoints);
    pData->SetPolys(qTriangles);
    pData->GetPointData()->SetNormals(qNormals);
    pData->GetPointData()->SetScalars(qValues);
    return pData;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat qFormat;
    qFormat.setVersion(2, 1);
    qFormat.setProfile(QSurfaceFormat::CompatibilityProfile);
    qFormat.setDepthBufferSize(24);
    qFormat.setStencilBufferSize(8);
    qFormat.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(qFormat);
    QApplication qApplication(argc, argv);
    if (qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "No display: run under xvfb-run\n");
        return 1;
    }
    // The programs the application builds at start-up.
    new CSurfaceShaderProgram(&qApplication);
    new CVectorShaderProgram(&qApplication);
    new CSilhouetteShaderProgram(&qApplication);
    InstallWorld();
    // The preference's default draws through display lists; --buffers
    // through the raw-model buffers.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--buffers")
            CPreferences::Instance().SetBool("Basic.UseDisplayLists", false, true);

    COpenGLDrawer qDrawer;
    qDrawer.SetViewId(ViewId);
    qDrawer.resize(Width, Height);
    qDrawer.show();
    for (int i = 0; i < 20 && !qDrawer.isValid(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ViewFrame(qDrawer);
    ViewFrame(qDrawer);

    // Bytes the process grows by when the faces are shaded and drawn.
    const qint64 nBefore = BenchGl::ResidentBytes();
    const qint64 nHeapBefore = BenchGl::HeapBytesInUse();
    std::vector<std::unique_ptr<CSurfaceDrawable>> qFaces = MakeFaces();
    qDrawer.SetViewMatrix(ViewMatrix());
    qDrawer.FitBox(DVector3D(-1.1, -1.1, -1.1), DVector3D(1.1, 1.1, 1.1));
    const double dFirst = BenchGl::Seconds([&]() {
        qDrawer.Redraw(false);
        ViewFrame(qDrawer);
    });
    // The lists the first frame put off, compiled in the view's next idle
    // moment; the bytes are counted once they are, and the view has been
    // idle long enough to hand back what it freed.
    const double dLate = BenchGl::Seconds([&]() {
        for (int i = 0; i < 5 && CDrawableManager::Instance()->HasLateBuilds(ViewId); ++i)
            QCoreApplication::processEvents();
    });
    WaitUntilIdle();
    for (const auto& p : qFaces)
        if (!p->IsShadedFromBuffers())
            std::fprintf(stderr, "a face's shaded triangles are not drawn from buffers\n");
    const qint64 nAfter = BenchGl::ResidentBytes();
    const qint64 nHeapAfter = BenchGl::HeapBytesInUse();
    qint64 nVertices = 0;
    for (const auto& p : qFaces)
        nVertices += p->GetRowPointCount() * p->GetColumnPointCount();
    const double dBytesPerVertex = double(nAfter - nBefore) / double(nVertices);
    std::printf("first shaded frame of the six faces: %.3f s (their lists compiled after it in %.3f s); %lld vertices, "
                "%.1f MB added, %.1f B per vertex\n",
                dFirst, dLate, static_cast<long long>(nVertices), double(nAfter - nBefore) / 1e6, dBytesPerVertex);
    // What the heap keeps of it (the drawables' copies and the driver's
    // lists); the rest is freed memory the process still holds.
    std::printf("heap in use added: %.1f B per vertex\n", double(nHeapAfter - nHeapBefore) / double(nVertices));
    // The pick trees are filed on the first pick; what they add then.
    const double dFiling = BenchGl::Seconds([&]() {
        for (const auto& p : qFaces)
            p->GetPickTree();
    });
    const double dAfterPick = double(BenchGl::ResidentBytes() - nBefore) / double(nVertices);
    std::printf("after the first pick (%.3f s to file the six faces): %.1f B per vertex resident, %.1f B heap in use\n",
                dFiling, dAfterPick, double(BenchGl::HeapBytesInUse() - nHeapBefore) / double(nVertices));

    for (int i = 0; i < 3; ++i)
        ViewFrame(qDrawer);
    std::printf("after three steady frames more: %.1f B per vertex resident\n",
                double(BenchGl::ResidentBytes() - nBefore) / double(nVertices));
    // The view hands back what the driver still holds of those frames once
    // it has drawn nothing for a moment.
    WaitUntilIdle();
    std::printf("once the view is idle after them: %.1f B per vertex resident\n",
                double(BenchGl::ResidentBytes() - nBefore) / double(nVertices));
    // A few rotated frames, as a drag draws them, and the view idle after.
    const QMatrix4x4 qUnrotated = qDrawer.GetViewMatrix();
    for (int i = 0; i < 6; ++i) {
        QMatrix4x4 m = qDrawer.GetViewMatrix();
        m.rotate(4.0f, 0.3f, 1.0f, 0.0f);
        qDrawer.SetViewMatrix(m);
        ViewFrame(qDrawer);
    }
    WaitUntilIdle();
    const double dAfterRotation = double(BenchGl::ResidentBytes() - nBefore) / double(nVertices);
    std::printf("after six rotated frames, once idle: %.1f B per vertex resident\n", dAfterRotation);
    qDrawer.SetViewMatrix(qUnrotated);
    {
        // What one more shaded block adds once the renderer's own working
        // memory has grown with the first: the cost of each further surface.
        const qint64 nSecondBefore = BenchGl::ResidentBytes();
        std::vector<std::unique_ptr<CSurfaceDrawable>> qSecond = MakeFaces();
        for (int i = 0; i < 3; ++i) {
            qDrawer.Redraw(false);
            ViewFrame(qDrawer);
        }
        WaitUntilIdle();
        std::printf("a second block's faces, shaded and drawn three times, add %.1f B per vertex resident once idle\n",
                    double(BenchGl::ResidentBytes() - nSecondBefore) / double(nVertices));
    }
    for (int i = 0; i < 3; ++i)
        ViewFrame(qDrawer);
    constexpr int Repetitions = 9;
    BenchGl::SComparison qFrame{"frame-256-vs-vtk", {}, {}};
    BenchGl::SComparison qPasses{"frame-256-vs-drawables", {}, {}};
#ifdef ORVIK_HAVE_VTK
    double dMin = 0, dMax = 1;
    vtkSmartPointer<vtkPolyData> pFaces = VtkFaces(dMin, dMax);
    BenchVtk::CFacesWindow qVtkView(pFaces, dMin, dMax, Width, Height);
    vtkActor* qActor = qVtkView.Actor();
    vtkRenderer* qRenderer = qVtkView.Renderer();
    vtkRenderWindow* qWindow = qVtkView.Window();
    // The drawer's camera: its view matrix on the actor, an orthographic
    // camera over the same window of view coordinates, so that both cover
    // the same pixels.
    vtkNew<vtkMatrix4x4> qView;
    const QMatrix4x4 qViewMatrix = qDrawer.GetViewMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            qView->SetElement(r, c, double(qViewMatrix(r, c)));
    qActor->SetUserMatrix(qView);
    vtkCamera* pCamera = qRenderer->GetActiveCamera();
    const double cx = 0.5 * (qDrawer.GetLeft() + qDrawer.GetRight());
    const double cy = 0.5 * (qDrawer.GetBottom() + qDrawer.GetTop());
    pCamera->ParallelProjectionOn();
    pCamera->SetFocalPoint(cx, cy, 0.0);
    pCamera->SetPosition(cx, cy, 100.0);
    pCamera->SetViewUp(0.0, 1.0, 0.0);
    pCamera->SetParallelScale(0.5 * (qDrawer.GetTop() - qDrawer.GetBottom()));
    qRenderer->ResetCameraClippingRange();
    // What VTK's window adds when it draws the same triangles (its polygons
    // are already made): the driver's share of a shaded view.
    const qint64 nVtkBefore = BenchGl::ResidentBytes();
    for (int i = 0; i < 3; ++i)
        qWindow->Render();
    std::printf("VTK's window drawing the same triangles three times adds %.1f B per vertex resident\n",
                double(BenchGl::ResidentBytes() - nVtkBefore) / double(nVertices));
    // With ORVIK_SAVE_FRAMES both pictures are saved, to see that they frame
    // the block alike.
    if (qEnvironmentVariableIsSet("ORVIK_SAVE_FRAMES")) {
        qDrawer.grabFramebuffer().save("/tmp/frame256-ours.png");
        vtkNew<vtkUnsignedCharArray> qPixels;
        qWindow->GetPixelData(0, 0, Width - 1, Height - 1, 1, qPixels);
        QImage qVtk(Width, Height, QImage::Format_RGB32);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const unsigned char* p = qPixels->GetPointer(3 * (y * Width + x));
                qVtk.setPixel(x, Height - 1 - y, qRgb(p[0], p[1], p[2]));
            }
        qVtk.save("/tmp/frame256-vtk.png");
    }
    auto VtkFrame = [&]() {
        qWindow->Render();
        qWindow->WaitForCompletion();
    };
#endif
    for (int r = 0; r < Repetitions; ++r) {
        qFrame.m_qOurs.push_back(BenchGl::Seconds([&]() { ViewFrame(qDrawer); }));
        qPasses.m_qOurs.push_back(qFrame.m_qOurs.back());
#ifdef ORVIK_HAVE_VTK
        qFrame.m_qAnchor.push_back(BenchGl::Seconds(VtkFrame));
#endif
        qPasses.m_qAnchor.push_back(BenchGl::Seconds([&]() { DrawablesOnly(qDrawer, qFaces); }));
    }
    BenchGl::PrintSamples(qFrame);
    BenchGl::PrintSamples(qPasses);
    // The frame against the drawables' own draw: what the view adds.
    std::printf("frame %.4f s, drawables alone %.4f s (medians)\n", BenchGl::Median(qPasses.m_qOurs),
                BenchGl::Median(qPasses.m_qAnchor));
#ifdef ORVIK_HAVE_VTK
    BenchGl::PrintComparison(qFrame);
#else
    std::printf("VTK not found: no frame-256-vs-vtk\n");
#endif
    BenchGl::SComparison qBytes{"view-bytes-per-vertex-vs-150", {dBytesPerVertex}, {150.0}};
    BenchGl::PrintComparison(qBytes);
    BenchGl::PrintComparison({"view-bytes-per-vertex-after-pick-vs-150", {dAfterPick}, {150.0}});
    BenchGl::PrintComparison({"view-bytes-per-vertex-after-rotation-vs-150", {dAfterRotation}, {150.0}});
    CompareWithStripFloor(qDrawer);
    qFaces.clear();
    SurfaceServices() = SSurfaceServices();
    ViewerServices().m_fnSimulationIdsInViewer = nullptr;
    delete g_pGrid;
    return 0;
}
