/*
 * Holds the uniform state of the surface shader, skips values already sent, and switches between
 * the full program and variants compiled from the same sources. The plain variant leaves features
 * out and is bound by Reselect while those are off; the pulled variants stand in for either of the
 * two and read their vertices through samplers. A setter writes to whichever of full and plain is
 * bound, stores the value and, when the plain one took it, marks it as missed by the full program.
 * SyncProgram later replays the marked values, so the full program is complete before uniforms are
 * copied out of it. Nearly all of this needs a current GL context, and locations exist only after
 * InitUniformLocations has run.
 */
#include "postprocessing/surfaceshaderprogram.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>

namespace {

// Marks a cached value that was never set. It differs from any real setting, so the first value
// given to a setter is always sent.
constexpr float Sentinel = 999999.0f;

QMatrix3x3 SentinelMatrix3()
{
    QMatrix3x3 q;
    q.fill(Sentinel);
    return q;
}

// 999999 at (0, 0) and 2 to 16 row by row elsewhere: a general matrix that
// no real setting equals.
QMatrix4x4 SentinelMatrix4()
{
    float f[16];
    for (int i = 0; i < 16; ++i)
        f[i] = float(i + 1);
    f[0] = Sentinel;
    return QMatrix4x4(f);
}

// An exact comparison without tolerance. Written as !(a == b), it treats NaN as different, so such
// a matrix is sent again each time.
template <typename M>
bool SameFloats(const M& a, const M& b, int n)
{
    const float* pa = a.constData();
    const float* pb = b.constData();
    for (int i = 0; i < n; ++i)
        if (!(pa[i] == pb[i]))
            return false;
    return true;
}

// The order must match the uniform enumeration, since its values index this table, both location
// tables and the bits of m_nMissed. A swapped pair would compile and send values to the wrong
// uniforms.
const char* const UniformNames[CSurfaceShaderProgram::UniformCount] = {
    "u_nanColor",       "u_highlightColor", "u_selectColor",         "u_outlineColor",  "u_previewColor",
    "u_highlightOutlineOnly", "u_useOutlineColor", "u_maskMode",     "u_maskColor",     "u_outlineSelectMode",
    "u_viewMatrix",     "u_projectionMatrix", "u_normalMatrix",      "u_modelMatrix",   "u_constColor",
    "u_alphaValue",     "u_enableLight",    "u_colorMap",            "u_thresholdMatrix", "u_selected",
    "u_highlighted",    "u_isPreview",      "u_vecPlane",            "u_vecHeadScale",  "u_vecBodyScale",
    "u_vecSkip"};

} // namespace

const char* CSurfaceShaderProgram::UniformName(int nUniform)
{
    // An index out of range gives an empty string, not null, so the result can be used as text
    // without a test.
    return nUniform >= 0 && nUniform < UniformCount ? UniformNames[nUniform] : "";
}

CSurfaceShaderProgram::CSurfaceShaderProgram(QObject* pParent)
    : CSurfaceShaderProgram(2, ":/shaders/surfaceVertexShader.glsl", QString(),
                            ":/shaders/surfaceFragmentShader.glsl", pParent)
{
    // Asks for the plain variant at each link; the pulled variants depend on it as well.
    m_bWantsPlain = true;
}

CSurfaceShaderProgram::CSurfaceShaderProgram(int nKind, const QString& sVertexFile, const QString& sGeometryFile,
                                             const QString& sFragmentFile, QObject* pParent)
    : CShaderProgram(nKind, sVertexFile, sGeometryFile, sFragmentFile, pParent)
{
    // -1 is GL's answer for a uniform that does not exist. Until locations are read, the setters
    // therefore find none and send nothing.
    std::fill(m_nLocations, m_nLocations + UniformCount, qint64(-1));
    std::fill(m_nPlainLocations, m_nPlainLocations + UniformCount, qint64(-1));
    m_qNormalMatrix = SentinelMatrix3();
    m_qThresholdMatrix = SentinelMatrix3();
    m_qModelMatrix = SentinelMatrix4();
    m_qViewMatrix = SentinelMatrix4();
    m_qProjectionMatrix = SentinelMatrix4();
}

CSurfaceShaderProgram::~CSurfaceShaderProgram() = default;

// Fixed locations 0 to 6 take effect only at the next link, so this has to run before it.
// LinkVariant binds the same list, which lets one vertex array setup serve the program and its
// variants; the two lists must stay equal.
void CSurfaceShaderProgram::InitAttributeLocations()
{
    const char* sNames[] = {"a_position", "a_normal", "a_value", "a_threshold", "a_isOutline", "a_vector", "a_ij"};
    for (int i = 0; i < 7; ++i)
        bindAttributeLocation(sNames[i], i);
}

void CSurfaceShaderProgram::InitUniformLocations()
{
    // The base class's bind is called on purpose: the class's own bind() would replay missed
    // values at locations from before the link.
    QOpenGLShaderProgram::bind();
    for (int i = 0; i < UniformCount; ++i)
        m_nLocations[i] = uniformLocation(UniformNames[i]);
    // Called after each successful link: the plain variant goes with it. A
    // variant that cannot be built leaves the program drawing alone.
    m_pPlain.reset();
    m_qPlainUniforms.clear();
    // The pulled variants are built again on demand.
    m_nPulledState = 0;
    for (SPulled& s : m_sPulled) {
        s.m_pProgram.reset();
        s.m_qUniforms.clear();
    }
    // A failed build may leave a linked program and a partial uniform list behind; both are
    // dropped, and a null m_pPlain makes Reselect do nothing.
    if (m_bWantsPlain && !BuildPlain()) {
        m_pPlain.reset();
        m_qPlainUniforms.clear();
    }
    m_nMissed = 0;
    QOpenGLShaderProgram::bind();
}

// Compiles the vertex and fragment files again with extra defines. No geometry stage is added, so
// this suits only programs without one. On false the program may be left half made, and the
// callers discard it.
bool CSurfaceShaderProgram::LinkVariant(QOpenGLShaderProgram& q, const QByteArray& qDefines)
{
    const std::pair<QOpenGLShader::ShaderTypeBit, QString> stages[] = {
        {QOpenGLShader::Vertex, VertexShaderPath()}, {QOpenGLShader::Fragment, FragmentShaderPath()}};
    for (const auto& s : stages) {
        QFile f(s.second);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QByteArray qSource = f.readAll();
        // The defines go after the version line, which must come first.
        const int nLineEnd = qSource.startsWith("#version") ? qSource.indexOf('\n') + 1 : 0;
        // With "#version 120" as first line, the defines become line two. GLSL allows no define
        // ahead of the version line; a source without one gets them at the very start.
        qSource.insert(nLineEnd, qDefines);
        if (!q.addShaderFromSourceCode(s.first, qSource))
            return false;
    }
    // Has to come before the link below, or the linker would choose the locations itself.
    const char* sNames[] = {"a_position", "a_normal", "a_value", "a_threshold", "a_isOutline", "a_vector", "a_ij"};
    for (int i = 0; i < 7; ++i)
        q.bindAttributeLocation(sNames[i], i);
    return q.link();
}

bool CSurfaceShaderProgram::BuildPlain()
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!pContext)
        return false;
    m_pPlain.reset(new QOpenGLShaderProgram);
    if (!LinkVariant(*m_pPlain, "#define PLAIN_STATE 1\n"))
        return false;
    for (int i = 0; i < UniformCount; ++i)
        m_nPlainLocations[i] = m_pPlain->uniformLocation(UniformNames[i]);
    // Every uniform the variant reads, with its place in the program.
    QOpenGLFunctions* pGl = pContext->functions();
    const GLuint nPlain = m_pPlain->programId();
    GLint nCount = 0;
    pGl->glGetProgramiv(nPlain, GL_ACTIVE_UNIFORMS, &nCount);
    // The list comes from GL and not from UniformNames, so uniforms that are set elsewhere, by
    // name for instance, are mirrored too.
    for (GLint i = 0; i < nCount; ++i) {
        char sName[128] = {0};
        GLint nSize = 0;
        GLenum eType = 0;
        pGl->glGetActiveUniform(nPlain, GLuint(i), GLsizei(sizeof(sName)), nullptr, &nSize, &eType, sName);
        const int nLocation = uniformLocation(sName);
        const int nPlainLocation = m_pPlain->uniformLocation(sName);
        // An array or a uniform the program lacks cannot be mirrored.
        if (nSize != 1 || nLocation == -1)
            return false;
        if (nPlainLocation != -1)
            m_qPlainUniforms.push_back({quint32(eType), nLocation, nPlainLocation});
    }
    return true;
}

// The state is 0 for not tried, 1 for built and -1 for failed. The build is tried on the first
// call only and a failure is remembered until the next link sets the state back to 0, so a driver
// that cannot do it does not compile shaders at each draw.
bool CSurfaceShaderProgram::CanPullVertices()
{
    if (m_nPulledState == 0)
        m_nPulledState = BuildPulled() ? 1 : -1;
    if (m_nPulledState == -1) {
        for (SPulled& s : m_sPulled) {
            s.m_pProgram.reset();
            s.m_qUniforms.clear();
        }
    }
    return m_nPulledState == 1;
}

bool CSurfaceShaderProgram::BuildPulled()
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    // The second pulled variant mirrors the plain one, so without a plain variant neither is
    // built.
    if (!m_bWantsPlain || !m_pPlain || !pContext || !pContext->hasExtension("GL_EXT_gpu_shader4"))
        return false;
    const QSurfaceFormat qFormat = pContext->format();
    // Major and minor in one number: 3.1 gives 31 and 4.0 gives 40. Buffer textures belong to core
    // GL from 3.1 and their three-component 32-bit formats from 4.0; older contexts need the
    // extensions.
    const int nVersion = qFormat.majorVersion() * 10 + qFormat.minorVersion();
    if (!(nVersion >= 40 || pContext->hasExtension("GL_ARB_texture_buffer_object_rgb32"))
        || !(nVersion >= 31 || pContext->hasExtension("GL_ARB_texture_buffer_object"))
        || !pContext->getProcAddress("glTexBuffer"))
        return false;
    // Setting the samplers below binds the new programs, so the caller's program is noted here and
    // put back at the end. Failures inside the loop therefore break instead of returning.
    GLint nCurrent = 0;
    QOpenGLFunctions* pGl = pContext->functions();
    pGl->glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
    bool bBuilt = true;
    for (int v = 0; v < 2 && bBuilt; ++v) {
        SPulled& s = m_sPulled[v];
        s.m_pProgram.reset(new QOpenGLShaderProgram);
        s.m_qUniforms.clear();
        // Slot 0 stands in for the full program and slot 1 for the plain one; BindPulled chooses
        // by the same numbers.
        QOpenGLShaderProgram& qSource = v == 0 ? static_cast<QOpenGLShaderProgram&>(*this) : *m_pPlain;
        bBuilt = LinkVariant(*s.m_pProgram, v == 0 ? "#define PULL_VERTICES 1\n"
                                                  : "#define PULL_VERTICES 1\n#define PLAIN_STATE 1\n");
        if (!bBuilt)
            break;
        const GLuint nPulled = s.m_pProgram->programId();
        GLint nCount = 0;
        pGl->glGetProgramiv(nPulled, GL_ACTIVE_UNIFORMS, &nCount);
        for (GLint i = 0; i < nCount && bBuilt; ++i) {
            char sName[128] = {0};
            GLint nSize = 0;
            GLenum eType = 0;
            pGl->glGetActiveUniform(nPulled, GLuint(i), GLsizei(sizeof(sName)), nullptr, &nSize, &eType, sName);
            // The u_pull uniforms exist only in the pulled variants and have no counterpart to
            // copy from. Without this test they would fail the build below.
            if (QByteArray(sName).startsWith("u_pull"))
                continue;
            const int nLocation = qSource.uniformLocation(sName);
            const int nPulledLocation = s.m_pProgram->uniformLocation(sName);
            // An array, or a uniform the source program lacks, cannot be mirrored and ends the
            // build.
            bBuilt = nSize == 1 && nLocation != -1;
            if (bBuilt && nPulledLocation != -1)
                s.m_qUniforms.push_back({quint32(eType), nLocation, nPulledLocation});
        }
        if (!bBuilt)
            break;
        // Uniforms can be set only on the bound program. They stay with it, so giving the three
        // samplers the units PullUnit to PullUnit + 2 once is enough.
        s.m_pProgram->bind();
        const char* szSamplers[3] = {"u_pullCorners", "u_pullPositions", "u_pullNormals"};
        for (int n = 0; n < 3; ++n)
            s.m_pProgram->setUniformValue(szSamplers[n], PullUnit + n);
    }
    pGl->glUseProgram(GLuint(nCurrent));
    return bBuilt;
}

// Call it after CanPullVertices has returned true and after all setters for the draw. Until
// ReleasePulled, a setter would write into the pulled program at a location that belongs to the
// full one. On false the bound program is unchanged.
bool CSurfaceShaderProgram::BindPulled()
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (m_nPulledState != 1 || !pContext)
        return false;
    GLint nCurrent = 0;
    pContext->functions()->glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
    // The bound program decides the variant. If it is neither the full nor the plain one, there is
    // nothing to stand in for.
    const int v = GLuint(nCurrent) == programId() ? 0 : (m_pPlain && GLuint(nCurrent) == m_pPlain->programId() ? 1 : -1);
    if (v == -1 || !m_sPulled[v].m_pProgram->bind())
        return false;
    m_nPulledFrom = quint32(nCurrent);
    // Copied at every bind, since the setters write only to the full and plain programs and the
    // pulled one may hold values from an earlier draw.
    CopyUniforms(m_nPulledFrom, m_sPulled[v].m_qUniforms);
    return true;
}

void CSurfaceShaderProgram::ReleasePulled()
{
    // Goes back to the program noted by BindPulled, without passing through bind(): values missed
    // by the full program stay marked until the next SyncProgram.
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext())
        pContext->functions()->glUseProgram(GLuint(m_nPulledFrom));
}

// Asks GL rather than keeping a flag, because other code may bind programs without this class
// noticing.
bool CSurfaceShaderProgram::IsPlainBound() const
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!m_pPlain || !pContext)
        return false;
    GLint nCurrent = 0;
    pContext->functions()->glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
    return GLuint(nCurrent) == m_pPlain->programId();
}

int CSurfaceShaderProgram::Location(int nUniform) const
{
    // A uniform the plain variant does not use has location -1 there, and sending to -1 has no
    // effect. The setter still caches the value and marks it, so the full program gets it later.
    return int(IsPlainBound() ? m_nPlainLocations[nUniform] : m_nLocations[nUniform]);
}

// One bit per uniform: the 26 names fit into the 32 bits. Values sent while the full program is
// bound need no mark.
void CSurfaceShaderProgram::Sent(int nUniform)
{
    if (IsPlainBound())
        m_nMissed |= quint32(1) << nUniform;
}

bool CSurfaceShaderProgram::PlainFits() const
{
    // What the plain variant leaves out must be off for every fragment. A
    // value never set (a sentinel) is GL's 0. The program itself is always
    // right.
    if (m_fMaskMode == 1.0f || m_fPreview == 1.0f)
        return false;
    // Highlight and selection rule out the plain variant unless the outline select mode is 1.
    if (m_fOutlineSelectMode != 1.0f && (m_fHighlighted == 1.0f || m_fSelected == 1.0f))
        return false;
    // A light value of 1 fits and 2 does not. The negated comparison also sends NaN to the full
    // program, while the sentinel passes as never set.
    if (!(m_fEnableLight < 1.5f) && m_fEnableLight != Sentinel)
        return false;
    if (SameFloats(m_qThresholdMatrix, SentinelMatrix3(), 9))
        return true;
    // The first row alone decides: three zeros there count as no threshold, whatever the other
    // rows hold.
    for (int k = 0; k < 3; ++k)
        if (m_qThresholdMatrix(0, k) != 0.0f)
            return false;
    return true;
}

// Always binds the full program, even when the plain variant would fit; the next setter that calls
// Reselect switches over. The base class's bind is not virtual, so binding through a base pointer
// skips the replay.
bool CSurfaceShaderProgram::bind()
{
    if (!QOpenGLShaderProgram::bind())
        return false;
    SyncProgram();
    return true;
}

// Brings the bound program in line with PlainFits. It must run after the value that decides has
// been cached, and it does nothing without a plain variant, without a context or while a foreign
// program is bound.
void CSurfaceShaderProgram::Reselect()
{
    if (!m_pPlain)
        return;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!pContext)
        return;
    GLint nCurrent = 0;
    pContext->functions()->glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
    const bool bPlainBound = GLuint(nCurrent) == m_pPlain->programId();
    // Another program bound: nothing to switch.
    if (!bPlainBound && GLuint(nCurrent) != programId())
        return;
    // The program bound some other way than bind(): it takes what it missed.
    if (!bPlainBound)
        SyncProgram();
    const bool bPlain = PlainFits();
    if (bPlain == bPlainBound)
        return;
    ++m_nSwitchCount;
    if (bPlain) {
        // The program holds everything: nothing was sent past it.
        m_pPlain->bind();
        // Has to follow the bind, as the values are written to the bound program. SyncProgram
        // above has already completed the full program they are read from.
        CopyToPlain();
    } else {
        QOpenGLShaderProgram::bind();
        SyncProgram();
    }
}

void CSurfaceShaderProgram::CopyToPlain()
{
    CopyUniforms(programId(), m_qPlainUniforms);
}

// Reads each uniform back from program nFrom and writes it to the bound program, so the target
// must be bound first. Reading from GL instead of the cached members also carries over uniforms
// that were set without the setters. The same list type serves the pulled variants, where
// m_nPlainLocation is the place in the pulled program.
void CSurfaceShaderProgram::CopyUniforms(quint32 nFrom, const std::vector<SPlainUniform>& qUniforms)
{
    QOpenGLFunctions* pGl = QOpenGLContext::currentContext()->functions();
    const GLuint nProgram = GLuint(nFrom);
    for (const SPlainUniform& u : qUniforms) {
        // Sixteen floats hold the largest type, a 4 x 4 matrix. GL returns matrices in column
        // order, so they are written back without transposing.
        GLfloat f[16] = {0};
        GLint n[4] = {0};
        switch (u.m_eType) {
        case GL_FLOAT:
            pGl->glGetUniformfv(nProgram, u.m_nLocation, f);
            pGl->glUniform1fv(u.m_nPlainLocation, 1, f);
            break;
        case GL_FLOAT_VEC2:
            pGl->glGetUniformfv(nProgram, u.m_nLocation, f);
            pGl->glUniform2fv(u.m_nPlainLocation, 1, f);
            break;
        case GL_FLOAT_VEC3:
            pGl->glGetUniformfv(nProgram, u.m_nLocation, f);
            pGl->glUniform3fv(u.m_nPlainLocation, 1, f);
            break;
        case GL_FLOAT_VEC4:
            pGl->glGetUniformfv(nProgram, u.m_nLocation, f);
            pGl->glUniform4fv(u.m_nPlainLocation, 1, f);
            break;
        case GL_FLOAT_MAT2:
            pGl->glGetUniformfv(nProgram, u.m_nLocation, f);
            pGl->glUniformMatrix2fv(u.m_nPlainLocation, 1, GL_FALSE, f);
            break;
        case GL_FLOAT_MAT3:
            pGl->glGetUniformfv(nProgram, u.m_nLocation, f);
            pGl->glUniformMatrix3fv(u.m_nPlainLocation, 1, GL_FALSE, f);
            break;
        case GL_FLOAT_MAT4:
            pGl->glGetUniformfv(nProgram, u.m_nLocation, f);
            pGl->glUniformMatrix4fv(u.m_nPlainLocation, 1, GL_FALSE, f);
            break;
        default: // int, bool and sampler uniforms
            pGl->glGetUniformiv(nProgram, u.m_nLocation, n);
            pGl->glUniform1i(u.m_nPlainLocation, n[0]);
            break;
        }
    }
}

// The full program must be bound, because the full program's locations are used directly. Values
// go out from the cached members, and only those marked since the last replay.
void CSurfaceShaderProgram::SyncProgram()
{
    const quint32 nMissed = m_nMissed;
    m_nMissed = 0;
    if (!nMissed)
        return;
    auto Missed = [&](int u) { return (nMissed & (quint32(1) << u)) != 0 && m_nLocations[u] != -1; };
    auto Float = [&](int u, float f) {
        // A value still at the sentinel was never set and stays at GL's 0; sending 999999 would
        // switch things on.
        if (Missed(u) && f != Sentinel)
            setUniformValue(int(m_nLocations[u]), f);
    };
    auto Color = [&](int u, const QColor& c) {
        if (Missed(u) && c.isValid())
            setUniformValue(int(m_nLocations[u]), c);
    };
    // The order must be that of m_qColors as ApplyColors fills it: highlight, select, outline,
    // NaN, preview.
    const int nColorUniforms[5] = {UHighlightColor, USelectColor, UOutlineColor, UNanColor, UPreviewColor};
    for (int i = 0; i < 5; ++i)
        Color(nColorUniforms[i], m_qColors[i]);
    Float(UUseOutlineColor, m_fUseOutlineColor);
    Color(UMaskColor, m_qMaskColor);
    Color(UConstColor, m_qConstColor);
    // No sentinel test is needed for the matrices: their setters store the real matrix before
    // marking it.
    for (const auto& m : {std::make_pair(int(UModelMatrix), &m_qModelMatrix),
                          std::make_pair(int(UViewMatrix), &m_qViewMatrix),
                          std::make_pair(int(UProjectionMatrix), &m_qProjectionMatrix)})
        if (Missed(m.first))
            setUniformValue(int(m_nLocations[m.first]), *m.second);
    for (const auto& m : {std::make_pair(int(UNormalMatrix), &m_qNormalMatrix),
                          std::make_pair(int(UThresholdMatrix), &m_qThresholdMatrix)})
        if (Missed(m.first))
            setUniformValue(int(m_nLocations[m.first]), *m.second);
    if (Missed(UColorMap))
        setUniformValue(int(m_nLocations[UColorMap]), m_qColorMap);
    Float(UEnableLight, m_fEnableLight);
    Float(UAlphaValue, m_fAlphaValue);
    Float(USelected, m_fSelected);
    Float(UHighlighted, m_fHighlighted);
    Float(UIsPreview, m_fPreview);
    Float(UHighlightOutlineOnly, m_fHighlightOutlineOnly);
    Float(UOutlineSelectMode, m_fOutlineSelectMode);
    Float(UMaskMode, m_fMaskMode);
    Float(UVecPlane, m_fVecPlane);
    Float(UVecHeadScale, m_fVecHeadScale);
    Float(UVecBodyScale, m_fVecBodyScale);
    Float(UVecSkip, m_fVecSkip);
}

// Sends without comparing and does not add to m_nSendCount. The colours are cached even where the
// program has no such uniform. All six uniforms are marked, so SyncProgram tests for missing
// locations and invalid colours itself.
void CSurfaceShaderProgram::ApplyColors(const QColor& qHighlight, const QColor& qSelect, const QColor& qOutline,
                                        const QColor& qNan, const QColor& qPreview, float fUseOutlineColor)
{
    const std::pair<int, QColor> colors[] = {
        {UHighlightColor, qHighlight}, {USelectColor, qSelect}, {UOutlineColor, qOutline}, {UNanColor, qNan},
        {UPreviewColor, qPreview}};
    for (int i = 0; i < 5; ++i) {
        m_qColors[i] = colors[i].second;
        if (m_nLocations[colors[i].first] != -1)
            setUniformValue(Location(colors[i].first), colors[i].second);
    }
    m_fUseOutlineColor = fUseOutlineColor;
    if (m_nLocations[UUseOutlineColor] != -1)
        setUniformValue(Location(UUseOutlineColor), fUseOutlineColor);
    for (int u : {UHighlightColor, USelectColor, UOutlineColor, UNanColor, UPreviewColor, UUseOutlineColor})
        Sent(u);
}

// Returns true only when the value was sent. With an unchanged value or no such uniform the cache
// stays as it was, which SetSelected and SetHighlighted have to make up for.
bool CSurfaceShaderProgram::SendFloat(int nUniform, float fValue, float& fCache)
{
    if (m_nLocations[nUniform] == -1 || fValue == fCache)
        return false;
    setUniformValue(Location(nUniform), fValue);
    fCache = fValue;
    ++m_nSendCount;
    Sent(nUniform);
    return true;
}

void CSurfaceShaderProgram::SetConstColor(const QColor& qColor)
{
    // A colour not yet set is invalid, and the validity test makes sure that the first one given
    // is sent.
    if (m_nLocations[UConstColor] == -1 || (m_qConstColor.isValid() && qColor == m_qConstColor))
        return;
    setUniformValue(Location(UConstColor), qColor);
    m_qConstColor = qColor;
    ++m_nSendCount;
    Sent(UConstColor);
}

void CSurfaceShaderProgram::SetNormalMatrix(const QMatrix3x3& qMatrix, bool bKeep)
{
    if (m_nLocations[UNormalMatrix] != -1 && !SameFloats(qMatrix, m_qNormalMatrix, 9)) {
        setUniformValue(Location(UNormalMatrix), qMatrix);
        m_qNormalMatrix = qMatrix;
        ++m_nSendCount;
        Sent(UNormalMatrix);
    }
    // The base matrix is kept even when nothing was sent, so RestoreNormalMatrix can return to it
    // after temporary matrices passed with bKeep false.
    if (bKeep)
        m_qBaseNormalMatrix = qMatrix;
}

void CSurfaceShaderProgram::RestoreNormalMatrix()
{
    SetNormalMatrix(m_qBaseNormalMatrix, false);
}

void CSurfaceShaderProgram::SetModelMatrix(const QMatrix4x4& qMatrix)
{
    // The test uses the full program's location even while the plain variant is bound: a uniform
    // that only the full program has must still be cached and marked.
    if (m_nLocations[UModelMatrix] == -1 || SameFloats(qMatrix, m_qModelMatrix, 16))
        return;
    setUniformValue(Location(UModelMatrix), qMatrix);
    m_qModelMatrix = qMatrix;
    ++m_nSendCount;
    Sent(UModelMatrix);
}

void CSurfaceShaderProgram::SetViewMatrix(const QMatrix4x4& qMatrix)
{
    if (m_nLocations[UViewMatrix] == -1 || SameFloats(qMatrix, m_qViewMatrix, 16))
        return;
    setUniformValue(Location(UViewMatrix), qMatrix);
    m_qViewMatrix = qMatrix;
    ++m_nSendCount;
    Sent(UViewMatrix);
}

void CSurfaceShaderProgram::SetProjectionMatrix(const QMatrix4x4& qMatrix)
{
    if (m_nLocations[UProjectionMatrix] == -1 || SameFloats(qMatrix, m_qProjectionMatrix, 16))
        return;
    setUniformValue(Location(UProjectionMatrix), qMatrix);
    m_qProjectionMatrix = qMatrix;
    ++m_nSendCount;
    Sent(UProjectionMatrix);
}

void CSurfaceShaderProgram::SetEnableLight(float fValue)
{
    SendFloat(UEnableLight, fValue, m_fEnableLight);
    // Comes after the send, since PlainFits reads the cached value. If this switches to the plain
    // variant, the value has already reached the full program and is copied along.
    Reselect();
}

void CSurfaceShaderProgram::SetColorMap(const QVector3D& qValue)
{
    if (m_nLocations[UColorMap] == -1
        || (qValue.x() == m_qColorMap.x() && qValue.y() == m_qColorMap.y() && qValue.z() == m_qColorMap.z()))
        return;
    setUniformValue(Location(UColorMap), qValue);
    m_qColorMap = qValue;
    ++m_nSendCount;
    Sent(UColorMap);
}

void CSurfaceShaderProgram::SetAlphaValue(float fValue)
{
    // Alpha plays no part in PlainFits, so no Reselect follows; the same holds for the other
    // setters without one.
    SendFloat(UAlphaValue, fValue, m_fAlphaValue);
}

void CSurfaceShaderProgram::SetThresholdMatrix(const QMatrix3x3& qMatrix)
{
    if (m_nLocations[UThresholdMatrix] != -1 && !SameFloats(qMatrix, m_qThresholdMatrix, 9)) {
        setUniformValue(Location(UThresholdMatrix), qMatrix);
        m_qThresholdMatrix = qMatrix;
        ++m_nSendCount;
        Sent(UThresholdMatrix);
    }
    // Runs even for an unchanged matrix: after bind() the full program is bound, and this call can
    // bring the plain variant back.
    Reselect();
}

// Sends real zeros, which PlainFits accepts, so clearing the threshold can return drawing to the
// plain variant.
void CSurfaceShaderProgram::ClearThresholdMatrix()
{
    QMatrix3x3 qZero;
    qZero.fill(0.0f);
    SetThresholdMatrix(qZero);
}

// The selection and highlight flags are kept even without a uniform: the
// drawables read them back.
void CSurfaceShaderProgram::SetSelected(bool bValue)
{
    const float f = bValue ? 1.0f : 0.0f;
    // False also stands for an unchanged value, where assigning it again does no harm. PlainFits
    // relies on this flag being current too.
    if (!SendFloat(USelected, f, m_fSelected))
        m_fSelected = f;
    Reselect();
}

void CSurfaceShaderProgram::SetHighlighted(bool bValue)
{
    const float f = bValue ? 1.0f : 0.0f;
    if (!SendFloat(UHighlighted, f, m_fHighlighted))
        m_fHighlighted = f;
    Reselect();
}

void CSurfaceShaderProgram::SetPreview(bool bValue)
{
    SendFloat(UIsPreview, bValue ? 1.0f : 0.0f, m_fPreview);
    Reselect();
}

void CSurfaceShaderProgram::SetHighlightOutlineOnly(bool bValue)
{
    SendFloat(UHighlightOutlineOnly, bValue ? 1.0f : 0.0f, m_fHighlightOutlineOnly);
}

void CSurfaceShaderProgram::SetOutlineSelectMode(float fValue)
{
    SendFloat(UOutlineSelectMode, fValue, m_fOutlineSelectMode);
    Reselect();
}

void CSurfaceShaderProgram::SetMaskMode(float fValue)
{
    SendFloat(UMaskMode, fValue, m_fMaskMode);
    Reselect();
}

void CSurfaceShaderProgram::SetMaskColor(const QColor& qColor)
{
    // Sent on every call without comparing, unlike the constant colour.
    if (m_nLocations[UMaskColor] == -1)
        return;
    setUniformValue(Location(UMaskColor), qColor);
    m_qMaskColor = qColor;
    ++m_nSendCount;
    Sent(UMaskColor);
}

void CSurfaceShaderProgram::SetVecPlane(float fValue)
{
    SendFloat(UVecPlane, fValue, m_fVecPlane);
}

void CSurfaceShaderProgram::SetVecHeadScale(float fValue)
{
    SendFloat(UVecHeadScale, fValue, m_fVecHeadScale);
}

void CSurfaceShaderProgram::SetVecBodyScale(float fValue)
{
    SendFloat(UVecBodyScale, fValue, m_fVecBodyScale);
}

void CSurfaceShaderProgram::SetVecSkip(float fValue)
{
    SendFloat(UVecSkip, fValue, m_fVecSkip);
}

// A generic attribute value belongs to the context and not to a program. It therefore needs no
// location and no mark, and it holds across switches between the variants. Without a context the
// cache stays unchanged, so a later call still sends it.
void CSurfaceShaderProgram::SetValueAttribute(float fValue)
{
    if (fValue == m_fValueAttribute)
        return;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!pContext)
        return;
    pContext->functions()->glVertexAttrib1f(AttrValue, fValue);
    m_fValueAttribute = fValue;
    ++m_nSendCount;
}

// Uses the general constructor, which does not ask for a plain variant. The setters and their
// caching work as in the base class.
CVectorShaderProgram::CVectorShaderProgram(QObject* pParent)
    : CSurfaceShaderProgram(1, ":/shaders/vectorVertex120Shader.glsl", QString(),
                            ":/shaders/vectorFragment120Shader.glsl", pParent)
{
}
