// What the surface and vector programs make of their uniforms and
// attributes, read back from a frame buffer object. Exits 77 when no GL
// context can be created.
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "support/offscreengl.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_2_1>
#include <QtTest>

#include <cstdio>

#ifndef GL_TEXTURE_1D
// Headers made for OpenGL ES do not define the one-dimensional target; this is its value in
// desktop OpenGL.
#define GL_TEXTURE_1D 0x0DE0
#endif

namespace {

// Side of the square frame buffer in pixels. A clip coordinate c lands at pixel (c + 1) * 8, so 0
// is pixel 8 and 0.75 is pixel 14.
constexpr int Size = 16;
// The colours all differ, so one pixel read back tells which branch of the program painted it.
// Clear is what ClearFrame leaves and stands for a fragment that was not drawn.
const QColor Clear(0, 0, 0);
const QColor Const(102, 102, 102);
const QColor Highlight(0, 255, 255);
const QColor Select(255, 0, 255);
const QColor Outline(255, 255, 0);
const QColor Preview(255, 128, 0);
const QColor Nan(255, 102, 178);

// One fragment set-up of the surface program.
struct SCase
{
    // The defaults describe a plain surface: no colormap, threshold, mark or light, and a normal
    // towards the viewer. A row therefore names only what it changes.
    float m_fValue = 0.0f;
    bool m_bColormap = false;
    // Goes into the middle component of the threshold attribute, the one that the test's matrix
    // limits.
    float m_fThreshold1 = 0.0f;
    bool m_bThreshold = false;
    float m_fOutline = 0.0f;
    bool m_bOutlineOnly = false;
    bool m_bHighlighted = false;
    bool m_bSelected = false;
    bool m_bPreview = false;
    bool m_bUseOutlineColor = false;
    float m_fOutlineSelectMode = 0.0f;
    float m_fMaskMode = 0.0f;
    // 0 leaves the colour unlit, 1 is the light for surfaces and 2 the one for lines with a
    // specular part.
    float m_fLight = 0.0f;
    QVector3D m_qNormal{0, 0, 1};
};

} // namespace

// Lets a QVariant carry the struct, which the test table's column needs; the macro has to stand at
// global scope.
Q_DECLARE_METATYPE(SCase)

class TestShaderPrograms : public QObject
{
    Q_OBJECT

    QOpenGLFunctions_2_1* m_pGl = nullptr;
    // Created in initTestCase and deleted in cleanupTestCase, both while the context made in main
    // is still there; OpenGL objects cannot be released properly without it.
    QOpenGLFramebufferObject* m_pFbo = nullptr;
    CSurfaceShaderProgram* m_pSurface = nullptr;
    CVectorShaderProgram* m_pVector = nullptr;

    // Coordinates count from the lower left corner, as OpenGL does. Alpha is read but dropped, so
    // the result is opaque and compares equal to the colour constants.
    QColor Pixel(int x, int y)
    {
        uchar c[4];
        m_pGl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, c);
        return QColor(c[0], c[1], c[2]);
    }

    void ClearFrame()
    {
        m_pGl->glClearColor(0, 0, 0, 1);
        m_pGl->glClear(GL_COLOR_BUFFER_BIT);
    }

    // Puts a program into a known state before each drawing, since uniforms keep their values from
    // one row to the next. Identity matrices make vertex positions clip coordinates. The light,
    // the mask mode, the outline select mode and the highlight's outline switch are not covered
    // here; the tests that change them set them themselves. A failed QVERIFY leaves only this
    // helper and not the calling test.
    void Common(CSurfaceShaderProgram* p)
    {
        QVERIFY(p->bind());
        p->ApplyColors(Highlight, Select, Outline, Nan, Preview, 0.0f);
        p->SetProjectionMatrix(QMatrix4x4());
        p->SetViewMatrix(QMatrix4x4());
        p->SetModelMatrix(QMatrix4x4());
        p->SetNormalMatrix(QMatrix3x3(), true);
        p->SetConstColor(Const);
        p->SetAlphaValue(1.0f);
        p->ClearThresholdMatrix();
        p->SetColorMap(QVector3D(0, 0, 0));
        p->SetSelected(false);
        p->SetHighlighted(false);
        p->SetPreview(false);
    }

private slots:
    void cleanupTestCase()
    {
        delete m_pVector;
        delete m_pSurface;
        delete m_pFbo;
    }

    void initTestCase()
    {
        m_pGl = LegacyGl();
        QVERIFY(m_pGl);
        m_pFbo = OffscreenGl::BindFramebuffer(Size);
        QVERIFY(m_pFbo);
        // Without a depth test and blending the fragment's colour reaches the buffer unchanged,
        // and a later drawing is not hidden by an earlier one.
        m_pGl->glDisable(GL_DEPTH_TEST);
        m_pGl->glDisable(GL_BLEND);
        m_pSurface = new CSurfaceShaderProgram;
        m_pVector = new CVectorShaderProgram;
        QVERIFY(m_pSurface->Build());
        QVERIFY(m_pVector->Build());
        // A colour table of three texels, red, green and blue, on unit 0.
        GLuint nTexture = 0;
        m_pGl->glGenTextures(1, &nTexture);
        m_pGl->glActiveTexture(GL_TEXTURE0);
        m_pGl->glBindTexture(GL_TEXTURE_1D, nTexture);
        // The default filter for minifying expects mipmaps. The texture has level 0 only and would
        // count as incomplete with it.
        m_pGl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_pGl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Keeps values outside the range on the end texels. A repeating texture would carry a
        // value beyond the end back to the start and blend red with blue at the border.
        m_pGl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        const uchar table[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        m_pGl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        m_pGl->glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 3, 0, GL_RGB, GL_UNSIGNED_BYTE, table);
    }

    void SurfaceFragments_data()
    {
        QTest::addColumn<SCase>("qCase");
        QTest::addColumn<QColor>("qExpected");
        // Whether the state lets the plain variant draw (the same picture
        // at half the fragment cost) or needs the whole program.
        QTest::addColumn<bool>("bPlain");
        // Rows copy the struct as it stands, and the fields set for one row stay for the next ones
        // of the same struct. Moving a row can therefore change what it tests.
        SCase c;
        c.m_bColormap = true;
        // The colormap runs from 0 to 10, so 5 is looked up at 0.5, the centre of the middle texel
        // of three, and gives pure green with nothing of its neighbours blended in.
        c.m_fValue = 5.0f;
        QTest::newRow("colormap middle") << c << QColor(0, 255, 0) << true;
        c.m_fValue = 12.0f;
        QTest::newRow("colormap beyond the end") << c << QColor(0, 0, 255) << true;
        c.m_fValue = -3.0f;
        QTest::newRow("colormap before the start") << c << QColor(255, 0, 0) << true;
        // Too large to be a result, so it must show the colour for invalid values and not the blue
        // that clamping gives for 12.
        c.m_fValue = 1e31f;
        QTest::newRow("value out of range") << c << Nan << true;
        c.m_bPreview = true;
        QTest::newRow("preview is never colour-mapped") << c << Preview << false;
        SCase t;
        // The limit is 1 and belongs to the range: 1.0 is drawn, 1.01 is discarded and the cleared
        // frame shows. Both need the whole program, as the plain variant is out as soon as a
        // threshold is set.
        t.m_bThreshold = true;
        t.m_fThreshold1 = 1.0f;
        QTest::newRow("threshold at its limit") << t << Const << false;
        t.m_fThreshold1 = 1.01f;
        QTest::newRow("threshold beyond its limit") << t << Clear << false;
        SCase h;
        h.m_bHighlighted = true;
        h.m_bOutlineOnly = true;
        QTest::newRow("highlight only on the outline, inside") << h << Const << false;
        h.m_fOutline = 1.0f;
        QTest::newRow("highlight only on the outline, outline") << h << Highlight << false;
        // The outline value and the highlight are still set from the row before, so the preview
        // colour has to win over both.
        h.m_bPreview = true;
        QTest::newRow("preview before highlight") << h << Preview << false;
        SCase s;
        s.m_bSelected = true;
        QTest::newRow("selected") << s << Select << false;
        // In this mode the selection does not colour the surface, which is why the plain variant
        // may draw it again. The mask pass of the next row then paints the same selected surface
        // in the mask colour.
        s.m_fOutlineSelectMode = 1.0f;
        QTest::newRow("selected, screen outline mode") << s << Const << true;
        s.m_fMaskMode = 1.0f;
        QTest::newRow("mask pass") << s << QColor(0, 255, 0) << false;
        SCase o;
        o.m_fOutline = 1.0f;
        o.m_bUseOutlineColor = true;
        QTest::newRow("outline colour") << o << Outline << true;
        SCase l;
        l.m_fLight = 1.0f;
        // The normal is at right angles to the view, which leaves the ambient part: 0.15 * 102 =
        // 15.3, read back as 15.
        l.m_qNormal = QVector3D(1, 0, 0);
        QTest::newRow("edge-on light keeps 15 %") << l << QColor(15, 15, 15) << true;
        // Length 2 and pointing away: the result equals the front's only if the normal is
        // normalised and its sign ignored.
        l.m_qNormal = QVector3D(0, 0, -2);
        QTest::newRow("back face lit like the front") << l << Const << true;
        // Light 2 (lines): diffuse from the fixed light, a specular spot too
        // small to show head-on: 0.15 + 0.75 * 0.808 of the colour.
        l.m_fLight = 2.0f;
        l.m_qNormal = QVector3D(0, 0, 1);
        QTest::newRow("specular light") << l << QColor::fromRgbF(0.756 * Const.redF(), 0.756 * Const.greenF(), 0.756 * Const.blueF()) << false;
    }

    void SurfaceFragments()
    {
        QFETCH(SCase, qCase);
        QFETCH(QColor, qExpected);
        QFETCH(bool, bPlain);
        CSurfaceShaderProgram* p = m_pSurface;
        Common(p);
        // Repeats the colours set by Common, this time with the last argument switching the
        // outline colour on or off for the row.
        p->ApplyColors(Highlight, Select, Outline, Nan, Preview, qCase.m_bUseOutlineColor ? 1.0f : 0.0f);
        if (qCase.m_bColormap)
            p->SetColorMap(QVector3D(1, 0, 10));
        // Column 1 limits the middle component of the threshold attribute. Its entries 1, 0, 1 let
        // 1.0 through and stop 1.01; the columns left at 0 limit nothing.
        if (qCase.m_bThreshold) {
            QMatrix3x3 m;
            m.fill(0.0f);
            m(0, 1) = 1.0f;
            m(1, 1) = 0.0f;
            m(2, 1) = 1.0f;
            p->SetThresholdMatrix(m);
        }
        p->SetHighlightOutlineOnly(qCase.m_bOutlineOnly);
        p->SetHighlighted(qCase.m_bHighlighted);
        p->SetSelected(qCase.m_bSelected);
        p->SetPreview(qCase.m_bPreview);
        p->SetOutlineSelectMode(qCase.m_fOutlineSelectMode);
        p->SetMaskMode(qCase.m_fMaskMode);
        p->SetMaskColor(QColor(0, 255, 0));
        p->SetEnableLight(qCase.m_fLight);
        QVERIFY(p->HasPlainVariant());
        // Checked after the last state change and before drawing, because the setters decide which
        // variant is bound. The pixel alone could not tell, since both must paint the same
        // picture.
        QCOMPARE(p->IsPlainBound(), bPlain);
        ClearFrame();
        m_pGl->glBegin(GL_QUADS);
        // The current attributes are taken over by each glVertex call, so setting them once before
        // the first corner gives all four the same values and a uniform quad over the whole
        // buffer.
        m_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrValue, qCase.m_fValue);
        m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, 0, qCase.m_fThreshold1, 0);
        m_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, qCase.m_fOutline);
        m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, qCase.m_qNormal.x(), qCase.m_qNormal.y(),
                                qCase.m_qNormal.z());
        m_pGl->glVertex3f(-1, -1, 0);
        m_pGl->glVertex3f(1, -1, 0);
        m_pGl->glVertex3f(1, 1, 0);
        m_pGl->glVertex3f(-1, 1, 0);
        m_pGl->glEnd();
        const QColor q = Pixel(Size / 2, Size / 2);
        QVERIFY2(qAbs(q.red() - qExpected.red()) <= 2 && qAbs(q.green() - qExpected.green()) <= 2
                     && qAbs(q.blue() - qExpected.blue()) <= 2,
                 qPrintable(QString("%1 %2 %3").arg(q.red()).arg(q.green()).arg(q.blue())));
        // Common does not reset these three, so they are put back here for the rows and tests that
        // follow.
        p->SetMaskMode(0.0f);
        p->SetOutlineSelectMode(0.0f);
        p->SetHighlightOutlineOnly(false);
    }

    // Values sent while one variant is bound reach the other when the state
    // switches: the program after the plain variant and back.
    void VariantsShareTheState()
    {
        // Switches from the plain variant to the whole program and back by setting and clearing a
        // threshold, and draws after each switch with a colour that was sent before it.
        CSurfaceShaderProgram* p = m_pSurface;
        Common(p);
        p->SetEnableLight(0.0f);
        QVERIFY(p->IsPlainBound());
        // Draws a full quad with the given value in the first threshold component and returns the
        // centre pixel; the frame is cleared first, so a discarded quad reads black.
        auto Quad = [&](float fThreshold) {
            ClearFrame();
            m_pGl->glBegin(GL_QUADS);
            m_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrValue, 0.0f);
            m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, fThreshold, 0, 0);
            m_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
            m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0, 0, 1);
            m_pGl->glVertex3f(-1, -1, 0);
            m_pGl->glVertex3f(1, -1, 0);
            m_pGl->glVertex3f(1, 1, 0);
            m_pGl->glVertex3f(-1, 1, 0);
            m_pGl->glEnd();
            return Pixel(Size / 2, Size / 2);
        };
        QMatrix3x3 qThreshold;
        qThreshold.fill(0.0f);
        qThreshold(0, 0) = 1.0f;
        qThreshold(2, 0) = 1.0f;
        // Sent to the plain variant, drawn by the program under a threshold.
        p->SetConstColor(QColor(200, 0, 0));
        p->SetThresholdMatrix(qThreshold);
        QVERIFY(!p->IsPlainBound());
        // 0.5 lies within the limit of 1 and shows the colour sent to the plain variant; 2.0 lies
        // beyond it and draws nothing, which proves that the threshold is in force.
        QCOMPARE(Quad(0.5f), QColor(200, 0, 0));
        QCOMPARE(Quad(2.0f), QColor(0, 0, 0));
        // Sent to the program, drawn by the plain variant; a uniform set by
        // name on the program after bind() is carried over too.
        p->SetConstColor(QColor(0, 200, 0));
        // setUniformValue acts on the program that is bound, so bind() has to come first.
        QVERIFY(p->bind());
        p->setUniformValue("u_alphaValue", 0.5f);
        p->ClearThresholdMatrix();
        QVERIFY(p->IsPlainBound());
        m_pGl->glEnable(GL_BLEND);
        // Makes alpha visible in the colour: the source is multiplied by its alpha and the old
        // content by 0, so 200 * 0.5 gives 100. The value 2.0 is drawn again now that the
        // threshold is cleared.
        m_pGl->glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
        const QColor q = Quad(2.0f);
        m_pGl->glDisable(GL_BLEND);
        QVERIFY2(qAbs(q.green() - 100) <= 1 && q.red() == 0, qPrintable(q.name()));
        QVERIFY(p->bind());
        p->setUniformValue("u_alphaValue", 1.0f);
    }

    // One arrow sample drawn as the point of one vertex role.
    void VectorPlaneAndSkip_data()
    {
        // fRole picks the vertex of the arrow, 0 for the base and 1 for the tip. fI is the line
        // number that the skip looks at, with -1 in the rows that are not about skipping. A lit
        // point of (-1, -1) means that nothing may be drawn.
        QTest::addColumn<float>("fPlane");
        QTest::addColumn<float>("fRole");
        QTest::addColumn<float>("fI");
        QTest::addColumn<QPoint>("qLit");
        // The view turns world z into screen x: the tip of (0.25, 0.5, 0.75)
        // lands at x 0.75 unless the XY plane drops its z.
        QTest::newRow("no plane, tip") << 0.0f << 1.0f << -1.0f << QPoint(14, 12);
        QTest::newRow("XY plane, tip") << 1.0f << 1.0f << -1.0f << QPoint(8, 12);
        QTest::newRow("base") << 1.0f << 0.0f << -1.0f << QPoint(8, 8);
        QTest::newRow("skip 1 keeps line 2") << 0.0f << 0.0f << 2.0f << QPoint(8, 8);
        QTest::newRow("skip 1 drops line 1") << 0.0f << 0.0f << 1.0f << QPoint(-1, -1);
    }

    void VectorPlaneAndSkip()
    {
        QFETCH(float, fPlane);
        QFETCH(float, fRole);
        QFETCH(float, fI);
        QFETCH(QPoint, qLit);
        CSurfaceShaderProgram* p = m_pVector;
        Common(p);
        QMatrix4x4 qView;
        qView.rotate(90.0f, 0, 1, 0); // (x, y, z) -> (z, y, -x)
        p->SetViewMatrix(qView);
        p->SetVecPlane(fPlane);
        p->SetVecBodyScale(1.0f);
        p->SetVecHeadScale(0.2f);
        p->SetVecSkip(1.0f);
        // Three pixels wide, so the expected pixel is lit even if the point's centre falls on a
        // pixel border, as it does at (8, 8).
        m_pGl->glPointSize(3.0f);
        ClearFrame();
        m_pGl->glBegin(GL_POINTS);
        m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrVector, 0.25f, 0.5f, 0.75f);
        m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrIJ, fI, -1.0f, fRole);
        m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0, 0, 1);
        m_pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, 0, 0, 0);
        m_pGl->glVertex3f(0, 0, 0);
        m_pGl->glEnd();
        int nLit = 0;
        // Counts over the whole buffer, because a dropped arrow must leave no pixel anywhere and
        // not just none at the expected place.
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                nLit += Pixel(x, y) == Const;
        if (qLit.x() < 0) {
            QCOMPARE(nLit, 0);
        } else {
            QVERIFY(nLit > 0);
            QCOMPARE(Pixel(qLit.x(), qLit.y()), Const);
        }
    }
};

// The order matters: the platform is chosen before the application object reads it, and the
// context needs the application. QTEST_MAIN would leave no room to skip between creating the
// context and running the tests. The test object is declared last, so the context outlives it.
int main(int argc, char** argv)
{
    OffscreenGl::UseOffscreenPlatform();
    QGuiApplication qApplication(argc, argv);
    OffscreenGl::CContext qContext;
    const QString sError = qContext.Create();
    if (!sError.isEmpty()) {
        std::fprintf(stderr, "%s: skipped\n", qPrintable(sError));
        return TestEnv::SkipExitCode;
    }
    TestShaderPrograms qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_shaderprograms.moc"
