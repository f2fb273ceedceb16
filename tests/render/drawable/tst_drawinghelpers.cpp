// Shared drawing helpers, rendered under a real GL context into a frame
// buffer object and read back. Exits 77 when no GL context can be created.
#include "render/colormap/colormaptables.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/shadermanager.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "support/testdrawable.h"
#include "support/offscreengl.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLFunctions_2_1>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <vector>

namespace {

// Side of the square frame in pixels. Reads are placed by it: Centre() takes pixel (16, 16), and
// the two halves of a split frame are read at x = 8 and x = 24.
constexpr int Size = 32;

// Fills the whole frame with one quad that carries one value and one
// threshold value, through the set-ups a scalar-coloured kind uses.
class CQuadDrawable : public CTestDrawable
{
public:
    CQuadDrawable() : CTestDrawable(1, 10, 5) {}
    void Draw(bool) override
    {
        // The program comes first: without one, nothing may be set up or drawn.
        // NoProgramDrawsNothing counts on this return coming before any uniform is sent.
        CSurfaceShaderProgram* p = GetDrawProgram(*this);
        if (!p)
            return;
        SetupFlat(p, *this, false, false);
        SetupModelAndNormalMatrices(p, *this);
        SetupColormap(p, *this);
        SetupThresholdMatrix(p, *this);
        // This colour shows where the colour map is not used, which is how the geometric colour
        // and threshold tests tell that the quad was drawn.
        p->SetConstColor(GetWireframeColor());
        QOpenGLFunctions_2_1* gl = LegacyGl();
        // A generic attribute keeps its current value until it is set again, so one call each
        // before the first vertex gives all four corners the same value and threshold. With
        // identity matrices, corners at -1 and 1 fill the frame, so the centre pixel speaks for
        // the whole quad.
        gl->glBegin(GL_QUADS);
        gl->glVertexAttrib1f(CSurfaceShaderProgram::AttrValue, m_fValue);
        gl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, m_fThreshold, 0, 0);
        gl->glVertex3f(-1, -1, 0);
        gl->glVertex3f(1, -1, 0);
        gl->glVertex3f(1, 1, 0);
        gl->glVertex3f(-1, 1, 0);
        gl->glEnd();
    }
    // Set by a test between making the drawable and calling Draw; both go to the shader as they
    // are.
    float m_fValue = 0;
    float m_fThreshold = 0;
};

// A program whose fragment shader has no u_selected uniform.
class CPlainProgram : public CSurfaceShaderProgram
{
public:
    explicit CPlainProgram(const QString& sFragment) : m_sFragment(sFragment) {}

protected:
    // Only the fragment stage is replaced, so Build() compiles the file a test has just written
    // together with the base class's other settings.
    QString FragmentShaderPath() const override { return m_sFragment; }

private:
    QString m_sFragment;
};

} // namespace

// The tests share one context, one frame buffer and one bound program, whose uniforms outlive each
// test. A test that binds another program, unregisters the shared one or changes the projection
// puts it back before it ends, and one that draws calls Clear() first, because the frame still
// holds the last picture.
class TestDrawingHelpers : public QObject
{
    Q_OBJECT

public:
    QOpenGLContext* m_pContext = nullptr;

private:
    // Owned here: made in initTestCase and deleted in cleanupTestCase. It stays bound in between,
    // so draws and reads both go to it.
    QOpenGLFramebufferObject* m_pFbo = nullptr;
    // Owned here, though the shader manager also holds the pointer under id 2; it has to be
    // unregistered before it is deleted.
    CSurfaceShaderProgram* m_pProgram = nullptr;
    QOpenGLFunctions_2_1* m_pGl = nullptr;

    void Clear()
    {
        // The same colour as m_qClear, in floats; the two must change together, or tests that
        // expect an untouched frame fail.
        m_pGl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        m_pGl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    QColor Centre()
    {
        // Alpha is read but dropped, so comparisons see only red, green and blue.
        uchar c[4];
        m_pGl->glReadPixels(Size / 2, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c);
        return QColor(c[0], c[1], c[2]);
    }
    int CountPixels(const QColor& q)
    {
        // The whole frame is 32 x 32 x 4 = 4096 bytes. Four bytes a pixel keep every row a
        // multiple of four, so the default pack alignment adds no padding and pixel i starts at
        // byte 4 * i.
        QVector<uchar> qData(Size * Size * 4);
        m_pGl->glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, qData.data());
        int n = 0;
        for (int i = 0; i < Size * Size; ++i)
            n += QColor(qData[4 * i], qData[4 * i + 1], qData[4 * i + 2]) == q;
        // Only exact matches count; a pixel one step off in one channel is left out.
        return n;
    }
    // Clear()'s colour in eight bits: 0.2 x 255 = 51, 0.4 x 255 = 102, 0.6 x 255 = 153.
    const QColor m_qClear = QColor(51, 102, 153);
    // The program set to draw c flat and unlit, coloured by its values
    // through the colour map.
    void SetupColouredByValue(CQuadDrawable& c)
    {
        // The variable is set before SetupColormap below, which is handed the drawable and has to
        // find it coloured by a variable.
        c.SetScalarVariableId(5);
        SetupFlat(m_pProgram, c, false, false);
        // Matrices, threshold and light are set directly because an earlier test may have left
        // others in the shared program.
        m_pProgram->SetModelMatrix(QMatrix4x4());
        m_pProgram->RestoreNormalMatrix();
        m_pProgram->ClearThresholdMatrix();
        m_pProgram->SetEnableLight(0.0f);
        SetupColormap(m_pProgram, c);
    }

private slots:
    // QtTest runs this once before the tests. Each QVERIFY returns on failure, so later steps can
    // rely on the pointers and the bound program of the earlier ones.
    void initTestCase()
    {
        m_pGl = LegacyGl();
        QVERIFY(m_pGl);
        m_pFbo = OffscreenGl::BindFramebuffer(Size);
        QVERIFY(m_pFbo);
        m_pProgram = new CSurfaceShaderProgram;
        QVERIFY(m_pProgram->Build());
        // Uniforms are written to the program in use, so it has to be bound before the setters
        // below.
        QVERIFY(m_pProgram->bind());
        // With view and projection both identity, vertex coordinates are clip coordinates: x from
        // -1 to 1 spans the 32 pixels.
        m_pProgram->SetViewMatrix(QMatrix4x4());
        m_pProgram->SetProjectionMatrix(QMatrix4x4());
        m_pProgram->SetNormalMatrix(QMatrix3x3(), true);
        QVERIFY(CreateColormapTexture() != 0);
        // The id under which GetDrawProgram finds the program for a CQuadDrawable; the tests that
        // take the program away unregister the same id.
        CShaderManager::Instance()->RegisterProgram(2, m_pProgram);
        // Without the depth test a later draw covers an earlier one whatever its depth, so a
        // second quad in the same plane is not rejected.
        m_pGl->glDisable(GL_DEPTH_TEST);
    }

    void cleanupTestCase()
    {
        // Unregistered before the delete, so the manager is not left with a pointer to a freed
        // program.
        CShaderManager::Instance()->UnregisterProgram(2);
        delete m_pProgram;
        delete m_pFbo;
    }

    // Runs before each test and each data row, and drops the hooks the last one set. The solution
    // hook of ThresholdNeedsASolution captures a local by reference, so it must not be called once
    // that test has returned.
    void init() { DrawableServices() = SDrawableServices(); }

    void ScalarColoursFollowTheTable_data()
    {
        // The names and types of the columns must match the QFETCH lines of the test, which looks
        // them up by name.
        QTest::addColumn<int>("nTable");
        QTest::addColumn<float>("fValue");
        QTest::addColumn<QColor>("qColor");
        const float fNaN = std::numeric_limits<float>::quiet_NaN();
        // Range 2..7: the top shows the last entry, the bottom entry 0.
        QTest::newRow("JET top") << 3 << 7.0f << QColor(135, 0, 0);
        QTest::newRow("JET bottom") << 3 << 2.0f << QColor(0, 0, 135);
        // Values outside the range clamp to its ends: 100 gives the colour of 7, and -100 in the
        // next row the colour of 2.
        QTest::newRow("JET above") << 3 << 100.0f << QColor(135, 0, 0);
        QTest::newRow("JET below") << 3 << -100.0f << QColor(0, 0, 135);
        QTest::newRow("GRAY top") << 12 << 7.0f << QColor(255, 255, 255);
        QTest::newRow("RGB LINEAR top") << 17 << 7.0f << QColor(255, 0, 0);
        QTest::newRow("RGB LINEAR bottom") << 17 << 2.0f << QColor(0, 0, 255);
        QTest::newRow("Viridis top") << 16 << 7.0f << QColor(250, 230, 34);
        QTest::newRow("ZEBRA top") << 8 << 7.0f << QColor(255, 255, 255);
        // A huge value is not clamped to the top as 100 is; like NaN it comes out black, so a
        // missing result does not pass for a high one.
        QTest::newRow("huge value") << 3 << 2e30f << QColor(0, 0, 0);
        QTest::newRow("NaN") << 3 << fNaN << QColor(0, 0, 0);
    }

    void ScalarColoursFollowTheTable()
    {
        QFETCH(int, nTable);
        QFETCH(float, fValue);
        QFETCH(QColor, qColor);
        CQuadDrawable d;
        SColormap q;
        // Only the table changes from row to row; the range stays fixed, so value 7 is the top and
        // value 2 the bottom in each of them.
        q.m_nIndex = nTable;
        q.SetRange(2, 7);
        d.SetColormap(q);
        d.SetColormapBindToLocal(true); // local range unset: the range stays 2..7
        d.SetScalarVariableId(5);
        d.m_fValue = fValue;
        Clear();
        d.Draw(false);
        QCOMPARE(Centre(), qColor);
    }

    void GeometricColourIgnoresTheTable()
    {
        CQuadDrawable d;
        // A variable and a value are set as for a coloured quad, so it is the geometric flag alone
        // that makes the wireframe colour show.
        d.SetScalarVariableId(5);
        d.SetGeometricColor(true);
        d.SetWireframeColor(QColor(10, 200, 30));
        d.m_fValue = 7;
        Clear();
        d.Draw(false);
        QCOMPARE(Centre(), QColor(10, 200, 30));
    }

    void ThresholdNeedsASolution()
    {
        bool bSolution = false;
        // The hook captures bSolution by reference, so changing the flag below changes the answer
        // without setting the hook again. It answers only for variable 8, the threshold variable.
        DrawableServices().m_fnHasSolution = [&](qint64 nVar, qint64, qint64, double) {
            return bSolution && nVar == 8;
        };
        CQuadDrawable d;
        d.SetWireframeColor(QColor(255, 255, 0));
        d.SetThresholdVariableId(8);
        d.SetThresholdEnable(true);
        d.SetThresholdRange(0, 1);
        d.m_fThreshold = 5; // outside the range
        Clear();
        d.Draw(false);
        QCOMPARE(Centre(), QColor(255, 255, 0)); // no solution: all-zero matrix
        bSolution = true;
        Clear();
        d.Draw(false);
        // With a solution the threshold applies: 5 lies outside 0..1, the fragments are dropped
        // and the cleared frame shows through.
        QCOMPARE(Centre(), m_qClear);
        d.m_fThreshold = 0.5;
        // No Clear() is needed: the frame was just found to hold the clear colour, so yellow can
        // only come from this draw.
        d.Draw(false);
        QCOMPARE(Centre(), QColor(255, 255, 0));
    }

    void NoProgramDrawsNothing()
    {
        CQuadDrawable d;
        // The program stays bound and alive; only the look-up by id fails from here on.
        CShaderManager::Instance()->UnregisterProgram(2);
        const qint64 nSends = m_pProgram->GetSendCount();
        Clear();
        d.Draw(false);
        // Registered again before the comparisons: a failing QCOMPARE returns at once and would
        // leave the later tests without a program.
        CShaderManager::Instance()->RegisterProgram(2, m_pProgram);
        QCOMPARE(Centre(), m_qClear);
        // An unchanged count shows that no uniform was sent either, which the picture alone could
        // not tell.
        QCOMPARE(m_pProgram->GetSendCount(), nSends);
    }

    // The program of a drawable's pass is a surface program only when it is
    // one: a program made at the address of one gone, of the other kind,
    // is taken as what it is.
    void DrawProgramFollowsTheProgramsKind()
    {
        CQuadDrawable d;
        QCOMPARE(GetDrawProgram(d), m_pProgram);
        CShaderManager::Instance()->UnregisterProgram(2);
        // A scope guard, since a failing check inside the loop returns early and the shared
        // program has to be registered again then too.
        const auto qRegister = qScopeGuard([this] { CShaderManager::Instance()->RegisterProgram(2, m_pProgram); });
        // Room for the larger of the two classes, so that placement new puts both kinds at the
        // very same address.
        alignas(CSurfaceShaderProgram) unsigned char qStore[std::max(sizeof(CSurfaceShaderProgram), sizeof(CShaderProgram))];
        // The kinds take turns, so each follows one of the other kind at the same address. A
        // look-up that remembered its answer by address alone would give the wrong kind from the
        // second round on.
        for (bool bSurface : {false, true, false, true}) {
            // Made with id 2, the program is found for the drawable without a RegisterProgram call
            // here, and no longer found once it is destroyed.
            CShaderProgram* p = bSurface ? new (qStore) CSurfaceShaderProgram(2, QString(), QString(), QString(), nullptr)
                                         : new (qStore) CShaderProgram(2, QString(), QString(), QString(), nullptr);
            QCOMPARE(static_cast<void*>(p), static_cast<void*>(qStore));
            QCOMPARE(static_cast<void*>(GetDrawProgram(d)), bSurface ? static_cast<void*>(p) : nullptr);
            // Asked a second time on purpose: an answer remembered from the first call has to be
            // the same.
            QCOMPARE(static_cast<void*>(GetDrawProgram(d)), bSurface ? static_cast<void*>(p) : nullptr);
            // The storage is a local array, so the destructor is called by hand and nothing is
            // deleted.
            p->~CShaderProgram();
            QVERIFY(!GetDrawProgram(d));
        }
    }

    void UniformCacheSendsChangesOnly()
    {
        // Brings the cache to a known value first, so the counts below do not depend on what
        // earlier tests sent.
        m_pProgram->SetAlphaValue(1.0f);
        qint64 n = m_pProgram->GetSendCount();
        m_pProgram->SetAlphaValue(0.5f);
        m_pProgram->SetAlphaValue(0.5f);
        // Two calls with 0.5 make one send. Going to 1.0 and back to 0.5 then makes two more,
        // hence n + 3 below.
        QCOMPARE(m_pProgram->GetSendCount(), n + 1);
        m_pProgram->SetAlphaValue(1.0f);
        m_pProgram->SetAlphaValue(0.5f);
        QCOMPARE(m_pProgram->GetSendCount(), n + 3);
        n = m_pProgram->GetSendCount();
        m_pProgram->ClearThresholdMatrix();
        m_pProgram->ClearThresholdMatrix();
        m_pProgram->SetSelected(true);
        m_pProgram->SetSelected(true);
        // An upper bound, not an exact count: the matrix may already be cleared and the flag
        // already set, in which case the first call of a pair sends nothing either.
        QVERIFY(m_pProgram->GetSendCount() <= n + 2);
        m_pProgram->SetSelected(false);
        // A fresh program sends every first value.
        CSurfaceShaderProgram qFresh;
        QVERIFY(qFresh.Build());
        QVERIFY(qFresh.bind());
        qFresh.SetAlphaValue(1.0f);
        qFresh.SetColorMap(QVector3D(0, 0, 0));
        // The zero vector counts as a send too: the cache of a new program does not take it for
        // granted that a uniform starts at zero.
        QCOMPARE(qFresh.GetSendCount(), qint64(2));
        // The fresh program was bound in between; the shared one has to be in use again before
        // later tests set its uniforms.
        QVERIFY(m_pProgram->bind());
    }

    void MissingUniformKeepsTheCache()
    {
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("plain.glsl");
        QFile f(sPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Declares u_alphaValue alone, and uses it in the output so that the GLSL compiler cannot
        // drop it as unused.
        f.write("#version 120\nuniform float u_alphaValue;\n"
                "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, u_alphaValue); }\n");
        // Closing writes out what QFile still buffers, so Build() reads the whole shader.
        f.close();
        CPlainProgram qPlain(sPath);
        QVERIFY(qPlain.Build());
        QVERIFY(qPlain.bind());
        // The setter has no uniform to write to, yet the getter must follow it both ways while the
        // send count stays at 0.
        qPlain.SetSelected(true);
        QVERIFY(qPlain.GetSelected());
        qPlain.SetSelected(false);
        QVERIFY(!qPlain.GetSelected());
        QCOMPARE(qPlain.GetSendCount(), qint64(0));
        qPlain.SetAlphaValue(0.5f);
        // Shows that the counter does move for a uniform the program has, so the 0 above is not an
        // idle counter.
        QCOMPARE(qPlain.GetSendCount(), qint64(1));
        QVERIFY(m_pProgram->bind());
    }

    void SpheresDrawTheSameOnBothPaths()
    {
        CQuadDrawable d;
        SetupFlat(m_pProgram, d, false, false);
        // Set after SetupFlat, so the constant colour is the last one given before the spheres are
        // drawn.
        m_pProgram->SetConstColor(QColor(255, 0, 0));
        Clear();
        DrawSpheres({DVector3D(0, 0, 0)}, 0.5, nullptr, true);
        QCOMPARE(Centre(), QColor(255, 0, 0));
        const int nListPixels = CountPixels(QColor(255, 0, 0));
        // With identity matrices a radius of 0.5 is 8 pixels, a disc of about 201 pixels; 100
        // leaves room for the facets of the mesh.
        QVERIFY(nListPixels > 100);
        // Placing the spheres must not leave a moved or scaled model matrix behind for the next
        // draw.
        QVERIFY(m_pProgram->GetModelMatrix().isIdentity());

        // 4097 spheres: the vertex-array path, chunks of 4096 and 1.
        QVector<DVector3D> qCentres(SphereDisplayListLimit, DVector3D(50, 50, 50));
        // The other 4096 centres at (50, 50, 50) lie far outside the clip volume. The one visible
        // sphere is the last, alone in the second chunk, so the centre stays unpainted if that
        // chunk is lost.
        qCentres.append(DVector3D(0, 0, 0));
        Clear();
        DrawSpheres(qCentres, 0.5, nullptr, true);
        QCOMPARE(Centre(), QColor(255, 0, 0));
        const int nArrayPixels = CountPixels(QColor(255, 0, 0));
        // The two paths may differ by a twentieth of the pixels: with 200 in the first picture, up
        // to 10 more or fewer pass.
        QVERIFY2(qAbs(nArrayPixels - nListPixels) <= nListPixels / 20,
                 qPrintable(QString("%1 vs %2").arg(nArrayPixels).arg(nListPixels)));

        // Per-sphere values through the colour map (table 17, range 0..1).
        CQuadDrawable c;
        c.SetScalarVariableId(5);
        SetupColormap(m_pProgram, c);
        const float fValues[1] = {1.0f};
        Clear();
        DrawSpheres({DVector3D(0, 0, 0)}, 0.5, fValues, false);
        QCOMPARE(Centre(), QColor(255, 0, 0));
        // Takes the colour map out of the shared program again, so that later draws do not start
        // with it.
        m_pProgram->SetColorMap(QVector3D(0, 0, 0));
    }

    void SphereMesh()
    {
        const SSphereMesh& f = GetSphereMesh(true);
        // 17 rows of 25 vertices make 425, with 6 floats each 2550; 16 x 24 cells of two triangles
        // make 2304 indices.
        QCOMPARE(f.m_nVertexCount, 425);
        QCOMPARE(f.m_qVertices.size(), 2550);
        QCOMPARE(f.m_qIndices.size(), 2304);
        // The first cell: vertex 25 starts the second row, so both triangles share the diagonal
        // from 0 to 26.
        QCOMPARE(f.m_qIndices.mid(0, 6), QVector<int>({0, 25, 26, 0, 26, 1}));
        const SSphereMesh& c = GetSphereMesh(false);
        // The coarse mesh follows the same rule: 7 x 13 = 91 vertices, 91 x 6 = 546 floats and 6 x
        // 12 x 6 = 432 indices.
        QCOMPARE(c.m_nVertexCount, 91);
        QCOMPARE(c.m_qVertices.size(), 546);
        QCOMPARE(c.m_qIndices.size(), 432);
        // The same object comes back, even after the other mesh was asked for: a mesh is kept, and
        // references to it stay valid.
        QCOMPARE(&GetSphereMesh(true), &f);
        // Normal equals position; the last column repeats the first.
        for (int v = 0; v < f.m_nVertexCount; ++v)
            for (int k = 0; k < 3; ++k)
                QCOMPARE(f.m_qVertices[6 * v + 3 + k], f.m_qVertices[6 * v + k]);
        // Vertex 24 is the last of the first row; float 1 of a vertex is its y.
        QCOMPARE(f.m_qVertices[6 * 24 + 1], f.m_qVertices[1]);
        QCOMPARE(f.m_qVertices[1], -1.0f);
    }

    // The strip holds exactly the lattice's triangles (with the same
    // diagonals), besides triangles of no area where rows join.
    void LatticeStripHoldsTheLatticeTriangles_data()
    {
        QTest::addColumn<qint64>("nRows");
        QTest::addColumn<qint64>("nColumns");
        // A lattice of 4 x 7 points has 3 x 6 cells and so 36 triangles. The sizes with a single
        // row or column have no cell, and the strip must then hold no triangle with an area.
        for (const QPair<int, int>& q :
             QList<QPair<int, int>>{{2, 2}, {2, 5}, {5, 2}, {4, 7}, {1, 4}, {4, 1}})
            QTest::newRow(qPrintable(QString("%1 x %2").arg(q.first).arg(q.second)))
                << qint64(q.first) << qint64(q.second);
    }
    void LatticeStripHoldsTheLatticeTriangles()
    {
        QFETCH(qint64, nRows);
        QFETCH(qint64, nColumns);
        QVector<quint32> qTriangles;
        BuildLatticeIndices(nRows, nColumns, &qTriangles, nullptr, nullptr);
        std::vector<quint32> qStrip;
        BuildLatticeStrip(nRows, nColumns, qStrip);
        // Sorting the corners makes triangles equal whatever corner they start from and whichever
        // way they turn, so the winding is not compared here.
        auto Sorted = [](quint32 a, quint32 b, quint32 c) {
            std::array<quint32, 3> t{a, b, c};
            std::sort(t.begin(), t.end());
            return t;
        };
        std::vector<std::array<quint32, 3>> qExpected, qFound;
        for (int i = 0; i + 3 <= qTriangles.size(); i += 3)
            qExpected.push_back(Sorted(qTriangles[i], qTriangles[i + 1], qTriangles[i + 2]));
        // In a strip each vertex from the third on closes a triangle with the two before it.
        // Counting up from 2 also copes with an empty strip, where size() - 2 would wrap around.
        for (size_t i = 2; i < qStrip.size(); ++i) {
            const std::array<quint32, 3> t = Sorted(qStrip[i - 2], qStrip[i - 1], qStrip[i]);
            // The corners are sorted, so equal ones are neighbours and two comparisons find every
            // triangle without area.
            if (t[0] != t[1] && t[1] != t[2])
                qFound.push_back(t);
        }
        // Both lists are sorted because the strip may reach the triangles in another order; a
        // triangle held twice would still show as a difference.
        std::sort(qExpected.begin(), qExpected.end());
        std::sort(qFound.begin(), qFound.end());
        QCOMPARE(qFound.size(), qExpected.size());
        QVERIFY(qFound == qExpected);
        // Checks the strip itself, so indices that appear only in the joining triangles dropped
        // above are covered too.
        for (quint32 v : qStrip)
            QVERIFY(v < quint32(nRows * nColumns));
    }

    // A list drawn in two pieces from one array refilled between the draws
    // keeps both: the left half red by its value, the right half blue, and
    // the constant outline flag recorded in the list.
    void ListArraysKeepWhatEachDrawCopied()
    {
        CQuadDrawable c;
        SetupColouredByValue(c);
        CListArrays qArrays;
        // Attributes and constants are declared before Resize, since they decide how many floats a
        // vertex takes: three for the position and here one for the value.
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrValue, 1);
        qArrays.SetConstant(CSurfaceShaderProgram::AttrIsOutline, 1, 0.0f);
        QVERIFY(qArrays.Resize(4));
        // Overwrites all four vertices in place, so each call destroys what the previous draw
        // read.
        auto Quad = [&](float x0, float x1, float fValue) {
            const float xy[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
            for (int v = 0; v < 4; ++v) {
                qArrays.Put(v, CSurfaceShaderProgram::AttrPosition, DVector3D(xy[v][0], xy[v][1], 0));
                qArrays.Put(v, CSurfaceShaderProgram::AttrValue, fValue);
            }
        };
        const quint32 nQuad[6] = {0, 1, 2, 0, 2, 3};
        const int nList = qArrays.Begin();
        QVERIFY(nList > 0);
        Quad(-1, 0, 1.0f);
        // While a list is compiled, GL reads client arrays at the draw call itself, so the refill
        // that follows cannot change this half.
        qArrays.Draw(GL_TRIANGLES, nQuad, 6);
        Quad(0, 1, 0.0f);
        qArrays.Draw(GL_TRIANGLES, nQuad, 6);
        qArrays.End();
        Quad(-1, 1, 0.5f); // after the list: not in it
        Clear();
        // Leaves the current outline flag at 1 before the call. The constant 0 recorded in the
        // list has to win, or the colours read below would not be those of the values.
        m_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 1.0f);
        CallDisplayList(nList, c);
        uchar px[2][4];
        // x = 8 and x = 24 are the middles of the two halves, well away from the seam at x = 16.
        m_pGl->glReadPixels(Size / 4, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px[0]);
        m_pGl->glReadPixels(3 * Size / 4, Size / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px[1]);
        m_pGl->glDeleteLists(GLuint(nList), 1);
        m_pProgram->SetColorMap(QVector3D(0, 0, 0));
        // Table 17 runs from blue (0) to red (1).
        QCOMPARE(QColor(px[0][0], px[0][1], px[0][2]), QColor(255, 0, 0));
        QCOMPARE(QColor(px[1][0], px[1][1], px[1][2]), QColor(0, 0, 255));
    }

    // Inside a batch scope the arrays are recorded for a draw from buffers:
    // only the vertices a draw reads, each of the same bits once (0 and -0
    // apart), the values set once only where they change, a layout again
    // only where the attributes differ, and no draw with an index outside
    // the vertices; no GL state is touched.
    void BatchScopeRecordsWhatTheListsWouldHold()
    {
        using R = SListRecording;
        const int aValue = CSurfaceShaderProgram::AttrValue;
        const int aOutline = CSurfaceShaderProgram::AttrIsOutline;
        GLint nBefore = 0;
        m_pGl->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &nBefore);
        R r;
        {
            // Lives only as long as the inner block: CListArrays record into r while it exists,
            // and r is read after it has ended.
            const CListBatchScope qBatch(&r);
            CListArrays a;
            a.AddAttribute(aValue, 1);
            a.SetConstant(aOutline, 1, 0.0f);
            QVERIFY(a.Resize(5));
            // Vertices 0 and 2 have the same bits, vertex 3 differs from them only by the sign of
            // its zero, and vertex 4 is never drawn, so it must not be recorded.
            const DVector3D p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-0.0, 0, 0}, {0, 1, 0}};
            for (int v = 0; v < 5; ++v) {
                a.Put(v, CSurfaceShaderProgram::AttrPosition, p[v]);
                a.Put(v, aValue, 1.0f);
            }
            // Zero in a batch, where no display list is made; outside one, Begin() gives the
            // list's name.
            QCOMPARE(a.Begin(), 0);
            const quint32 nTriangle[3] = {0, 1, 2};
            a.Draw(GL_TRIANGLES, nTriangle, 3);
            const quint32 nLine[2] = {3, 1};
            a.Draw(GL_LINES, nLine, 2);
            const quint32 nOutside[2] = {0, 5};
            // Only 0 to 4 are vertices. One bad index drops the whole draw, including its valid
            // index 0, and leaves no step behind.
            a.Draw(GL_LINES, nOutside, 2);
            a.End();
            // The same layout and constant: neither again; two of three
            // vertices drawn in order, the first one already there.
            CListArrays b;
            b.AddAttribute(aValue, 1);
            b.SetConstant(aOutline, 1, 0.0f);
            QVERIFY(b.Resize(3));
            b.Put(0, CSurfaceShaderProgram::AttrPosition, DVector3D(1, 0, 0));
            b.Put(0, aValue, 1.0f);
            b.Put(1, CSurfaceShaderProgram::AttrPosition, DVector3D(1, 0, 0));
            b.Put(1, aValue, 2.0f);
            QCOMPARE(b.Begin(), 0);
            // Without indices the first two vertices are drawn in order. The first has the bits of
            // recorded vertex 1; the second differs by its value and becomes vertex 3.
            b.Draw(GL_POINTS, nullptr, 2);
            b.End();
            // Another layout and constant: the vertices count from its own
            // first one.
            CListArrays c;
            c.SetConstant(aOutline, 1, 1.0f);
            QVERIFY(c.Resize(1));
            c.Put(0, CSurfaceShaderProgram::AttrPosition, DVector3D(1, 0, 0));
            QCOMPARE(c.Begin(), 0);
            // A count of 0 with no indices still draws the one vertex: the recording ends in a
            // draw step with index 0.
            c.Draw(GL_POINTS, nullptr, 0);
            c.End();
        }
        std::vector<int> qKinds, qModes;
        for (const R::SStep& t : r.m_qSteps) {
            qKinds.push_back(int(t.m_eKind));
            if (t.m_eKind == R::StepDraw)
                qModes.push_back(int(t.m_eMode));
        }
        const std::vector<int> qExpected = {R::StepConstant, R::StepLayout, R::StepDraw, R::StepDraw,
                                            R::StepDraw,     R::StepConstant, R::StepLayout, R::StepDraw};
        QCOMPARE(qKinds, qExpected);
        QCOMPARE(qModes, std::vector<int>({GL_TRIANGLES, GL_LINES, GL_POINTS, GL_POINTS}));
        QCOMPARE(r.m_qIndices, std::vector<quint32>({0, 1, 0, 2, 1, 1, 3, 0}));
        QCOMPARE(r.m_qSteps[5].m_f[0], 1.0f);
        QCOMPARE(r.m_qLayouts.size(), size_t(2));
        QCOMPARE(r.m_qLayouts[0].m_nFloats, 4);
        QCOMPARE(r.m_qLayouts[1].m_nFloats, 3);
        // The first layout keeps 4 vertices of 4 floats, so the second starts at float 16; its
        // single vertex of 3 floats brings the total to 19.
        QCOMPARE(r.m_qLayouts[1].m_nFirstFloat, size_t(4 * 4));
        QCOMPARE(r.m_qVertices.size(), size_t(4 * 4 + 3));
        QCOMPARE(r.m_qVertices[2 * 4 + 3], 1.0f); // the -0 vertex, value 1
        // 0 and -0 compare equal as floats, so only the sign bit shows that the vertex was kept
        // apart.
        QVERIFY(std::signbit(r.m_qVertices[2 * 4]));
        QCOMPARE(r.m_qVertices[3 * 4 + 3], 2.0f);
        GLint nAfter = -1;
        m_pGl->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &nAfter);
        QCOMPARE(nAfter, nBefore);
        QCOMPARE(m_pGl->glGetError(), GLenum(GL_NO_ERROR));
    }

    // Recorded draws of many vertices, of each count of floats a vertex may
    // have, drawn by index (repeated within a draw too) and as arrays, from
    // two lists of one layout: each vertex of the same bits is kept once, in
    // the order first drawn, and every index names a vertex of the draw's
    // bits (the slot table grown on the way, 0 and -0 apart, a NaN of the
    // same bits as one).
    void BatchRecordingKeepsEachVertexOnceInFirstDrawnOrder()
    {
        using R = SListRecording;
        const int aNormal = CSurfaceShaderProgram::AttrNormal;
        const int aValue = CSurfaceShaderProgram::AttrValue;
        const int aOutline = CSurfaceShaderProgram::AttrIsOutline;
        const int aThreshold = CSurfaceShaderProgram::AttrThreshold;
        // With the position's three floats these sets make vertices of 3, 4, 5, 6, 7 and 10
        // floats.
        const std::vector<std::vector<std::pair<int, int>>> qSets = {
            {}, {{aValue, 1}}, {{aValue, 1}, {aOutline, 1}}, {{aNormal, 3}},
            {{aNormal, 3}, {aValue, 1}}, {{aNormal, 3}, {aValue, 1}, {aThreshold, 3}}};
        // A fixed seed makes the same vertices and indices on each run, so a failure can be
        // repeated.
        quint32 nSeed = 12345;
        const auto fnNext = [&nSeed] {
            nSeed = nSeed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, so they are shifted out
            // before the remainder is taken.
            return nSeed >> 8;
        };
        for (const auto& qSet : qSets) {
            R r;
            std::vector<std::vector<float>> qDrawn;
            {
                const CListBatchScope qBatch(&r);
                // The second list has the layout of the first, so its vertices are looked up among
                // those already recorded and no second layout may appear.
                for (int nList = 0; nList < 2; ++nList) {
                    CListArrays a;
                    for (const auto& e : qSet)
                        a.AddAttribute(e.first, e.second);
                    const int nVertices = 3000;
                    QVERIFY(a.Resize(nVertices));
                    const int nFloats = a.FloatsPerVertex();
                    // Few distinct values: many vertices of the same bits.
                    const float fValues[6] = {0.0f, -0.0f, 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 2.0f};
                    for (int v = 0; v < nVertices; ++v)
                        for (int k = 0; k < nFloats; ++k)
                            a.Vertex(v)[k] = k < 2 ? float(fnNext() % 40) : fValues[fnNext() % 6];
                    QCOMPARE(a.Begin(), 0);
                    std::vector<quint32> qIndices(2500);
                    // 2500 indices into 1200 vertices are bound to repeat within the draw, and the
                    // 700 points drawn next overlap them again.
                    for (quint32& i : qIndices)
                        i = fnNext() % 1200;
                    a.Draw(GL_TRIANGLES, qIndices.data(), qint64(qIndices.size()));
                    a.Draw(GL_POINTS, nullptr, 700);
                    a.End();
                    // Gathered in the order of the two draws, indexed first and then points,
                    // because the expected numbering depends on who is drawn first.
                    for (quint32 i : qIndices)
                        qDrawn.emplace_back(a.Vertex(i), a.Vertex(i) + nFloats);
                    for (int v = 0; v < 700; ++v)
                        qDrawn.emplace_back(a.Vertex(v), a.Vertex(v) + nFloats);
                }
            }
            QCOMPARE(r.m_qLayouts.size(), size_t(1));
            const size_t nFloats = size_t(r.m_qLayouts[0].m_nFloats);
            // The vertices of the draws by their bits, first drawn first.
            std::vector<std::vector<quint32>> qDistinct;
            // Keyed by bits, not floats: as floats a NaN would not equal itself, and 0 and -0
            // would fall together.
            std::map<std::vector<quint32>, quint32> qIndexOf;
            std::vector<quint32> qExpected;
            for (const std::vector<float>& v : qDrawn) {
                std::vector<quint32> qBits(nFloats);
                std::memcpy(qBits.data(), v.data(), nFloats * sizeof(float));
                // The next free number is taken only if the bits are new; otherwise emplace
                // returns the entry already there with its first number.
                const auto e = qIndexOf.emplace(qBits, quint32(qDistinct.size()));
                qExpected.push_back(e.first->second);
                if (e.second)
                    qDistinct.push_back(qBits);
            }
            // A check on the test's own data: with few distinct vertices the growing of the table
            // would not be exercised.
            QVERIFY(qDistinct.size() > 1024);
            QCOMPARE(r.m_qIndices, qExpected);
            QCOMPARE(r.m_qVertices.size(), qDistinct.size() * nFloats);
            std::vector<quint32> qKept(r.m_qVertices.size());
            std::memcpy(qKept.data(), r.m_qVertices.data(), qKept.size() * sizeof(float));
            for (size_t v = 0; v < qDistinct.size(); ++v)
                QVERIFY(std::equal(qDistinct[v].begin(), qDistinct[v].end(), qKept.begin() + std::ptrdiff_t(v * nFloats)));
        }
    }

    // A vertex list whose drawn vertices share one value sends it once, and
    // draws what the list of that value at every vertex draws, pixel for
    // pixel, under a perspective too. In a batch the value is set again
    // after a list that drew its values from an array.
    void OneValueListsDrawAsTheirArrays()
    {
        CQuadDrawable c;
        SetupColouredByValue(c);
        // Interpolation under a perspective divides by w at each pixel, which is where a value
        // repeated at the vertices could drift from a constant one.
        QMatrix4x4 qPerspective;
        qPerspective.perspective(60.0f, 1.0f, 0.1f, 10.0f);
        qPerspective.translate(0.0f, 0.0f, -2.0f);
        qPerspective.rotate(50.0f, 1.0f, 0.3f, 0.0f);
        // The fifth vertex is named by no index; its value 0.9 must not keep the list from
        // counting as one of a single value.
        const QVector<DVector3D> qPositions{{-1, -1, 0}, {1, -1, 0.5}, {1, 1, -0.5}, {-1, 1, 0}, {5, 5, 5}};
        const QVector<quint32> qTriangles{0, 1, 2, 0, 2, 3};
        // The last vertex is not drawn: its value does not count.
        const QVector<float> qValues{0.37f, 0.37f, 0.37f, 0.37f, 0.9f};
        const auto fnFrame = [&](bool bOneValue) {
            Clear();
            int nList = -1;
            if (bOneValue) {
                SVertexListSource sSource;
                sSource.pPositions = &qPositions;
                sSource.pValues = &qValues;
                nList = CompileVertexList(c, GL_TRIANGLES, &qTriangles, 3, sSource);
            } else {
                // What the list held before: the value at every vertex.
                CListArrays qArrays;
                qArrays.SetConstant(CSurfaceShaderProgram::AttrNormal, 3, 0.0f, 0.0f, 1.0f);
                qArrays.AddAttribute(CSurfaceShaderProgram::AttrValue, 1);
                qArrays.SetConstant(CSurfaceShaderProgram::AttrIsOutline, 1, 0.0f);
                // A failure gives a null image, which the isNull check after the frames turns into
                // a failed test.
                if (!qArrays.Resize(qPositions.size()))
                    return QImage();
                for (int v = 0; v < qPositions.size(); ++v) {
                    qArrays.Put(v, CSurfaceShaderProgram::AttrPosition, qPositions[v]);
                    qArrays.Put(v, CSurfaceShaderProgram::AttrValue, qValues[v]);
                }
                nList = qArrays.Compile(GL_TRIANGLES, qTriangles.constData(), qTriangles.size());
            }
            CallDisplayList(nList, c);
            m_pGl->glDeleteLists(GLuint(nList), 1);
            // The format has the byte order of GL_RGBA, and rows of 128 bytes need no padding.
            // GL's rows run from the bottom up, so both images are upside down alike.
            QImage qImage(Size, Size, QImage::Format_RGBA8888);
            m_pGl->glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, qImage.bits());
            return qImage;
        };
        for (const QMatrix4x4& qProjection : {QMatrix4x4(), qPerspective}) {
            m_pProgram->SetProjectionMatrix(qProjection);
            const QImage qArray = fnFrame(false);
            const QImage qOne = fnFrame(true);
            QVERIFY(!qArray.isNull());
            QCOMPARE(qOne, qArray);
            // The last frame is still in the buffer. Two empty frames would compare equal, so
            // something must have been drawn.
            QVERIFY(CountPixels(m_qClear) < Size * Size);
        }
        // The other tests count on the identity projection set in initTestCase.
        m_pProgram->SetProjectionMatrix(QMatrix4x4());

        using R = SListRecording;
        const int aValue = CSurfaceShaderProgram::AttrValue;
        R r;
        {
            const CListBatchScope qBatch(&r);
            SVertexListSource sSource;
            sSource.pPositions = &qPositions;
            sSource.pValues = &qValues;
            // Vertex 1 is drawn and differs from the others, so this list has to carry its values
            // in the array.
            const QVector<float> qMixed{0.37f, 0.5f, 0.37f, 0.37f, 0.37f};
            for (const QVector<float>* p : {&qValues, &qMixed, &qValues, &qValues}) {
                sSource.pValues = p;
                QCOMPARE(CompileVertexList(c, GL_TRIANGLES, &qTriangles, 3, sSource), 0);
            }
        }
        std::vector<int> qValueOffsets;
        for (const R::SLayout& l : r.m_qLayouts)
            qValueOffsets.push_back(l.m_nOffset[aValue]);
        // Four lists give three layouts: without the value, with it, and without it again; the
        // fourth list has the layout of the third and adds none.
        QCOMPARE(qValueOffsets.size(), size_t(3));
        QCOMPARE(qValueOffsets[0], -1);
        QVERIFY(qValueOffsets[1] >= 0);
        QCOMPARE(qValueOffsets[2], -1);
        std::vector<float> qSent;
        for (const R::SStep& t : r.m_qSteps)
            if (t.m_eKind == R::StepConstant && t.m_nAttr == aValue)
                qSent.push_back(t.m_f[0]);
        // Sent for the first list and again for the third, because the second drew its values from
        // an array; the fourth finds it still set.
        QCOMPARE(qSent, std::vector<float>({0.37f, 0.37f}));
        QCOMPARE(m_pGl->glGetError(), GLenum(GL_NO_ERROR));
    }

    void PreMultiplyComposesOnTheLeft()
    {
        STransform t;
        t.m_dMatrix.Scale(2.0);
        // The matrix was changed directly, so the float copy and the identity flag have to be
        // brought up to date by hand.
        t.Refresh();
        DMatrix4x4 m;
        m.Translate(DVector3D(1, 0, 0));
        PreMultiply(t, m);
        // Scaled first, then moved: (1, 1, 1) becomes (2, 2, 2) and then (3, 2, 2). Multiplied on
        // the right it would be (4, 2, 2).
        QCOMPARE(t.m_dMatrix.Map(DVector3D(1, 1, 1)), DVector3D(3, 2, 2));
        QVERIFY(!t.m_bIdentity);
        // No Refresh() is called after PreMultiply, so it has to update the float matrix and the
        // flag itself.
        QCOMPARE(double(t.m_qMatrixF(0, 3)), 1.0);
        DMatrix4x4 back;
        back.Translate(DVector3D(-1, 0, 0));
        DMatrix4x4 half;
        half.Scale(0.5);
        // Undone in reverse order, the move before the scale; the other way round a shift of -0.5
        // would remain. The numbers are exact in binary, so the result is exactly the identity.
        PreMultiply(t, back);
        PreMultiply(t, half);
        QVERIFY(t.m_bIdentity);
    }
};

int main(int argc, char** argv)
{
    // Comes before the application object, because QGuiApplication picks its platform plugin while
    // it is constructed.
    OffscreenGl::UseOffscreenPlatform();
    QGuiApplication qApplication(argc, argv);
    OffscreenGl::CContext qContext;
    const QString sError = qContext.Create();
    // An empty string means the context was made; otherwise the reason is printed and the exit
    // code reports a skip, not a failure.
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s: skipped\n", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    // Made after the context and so destroyed before it; the GL objects deleted in cleanupTestCase
    // still have a context at that point.
    TestDrawingHelpers qTest;
    qTest.m_pContext = qContext.Context();
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_drawinghelpers.moc"
