/*
 * Compiles and links the surface program and sends its uniforms, the per-drawable ones through
 * setters that skip a value equal to the last one sent. Build() must succeed first: it binds the
 * attribute slots, links, and then fills the uniform locations, which stay -1 until that point.
 * The vector program shares this path and extends the uniform lookup through a virtual call. The
 * uniform setters write to whichever program is bound, so this one must be bound before they are
 * called.
 */
#include "render/viewer/surfaceshaderprogram.h"

#include "core/debuglog.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the anonymous
// one below.
static void InitViewerShaderResources()
{
    Q_INIT_RESOURCE(viewershaders);
}

namespace {

// Must stay a number no caller sets: a first value equal to it would pass for already sent.
constexpr float Sentinel = 999999.0f;

QMatrix3x3 SentinelMatrix3()
{
    QMatrix3x3 q;
    q.fill(Sentinel);
    return q;
}

QMatrix4x4 SentinelMatrix4()
{
    float f[16];
    std::fill(f, f + 16, Sentinel);
    return QMatrix4x4(f); // general-matrix flag
}

// Exact comparison of the first n elements: 9 for a 3x3 matrix, 16 for a 4x4. The negated == makes
// a NaN count as different, so it is sent again.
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

// Null when no context is current; the caller has to test for it.
QOpenGLFunctions* Gl()
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    return pContext ? pContext->functions() : nullptr;
}

} // namespace

CSurfaceShaderProgram::CSurfaceShaderProgram(QObject* pParent) : QOpenGLShaderProgram(pParent)
{
    m_qNormalMatrix = SentinelMatrix3();
    m_qThresholdMatrix = SentinelMatrix3();
    m_qModelMatrix = SentinelMatrix4();
}

CSurfaceShaderProgram::~CSurfaceShaderProgram() = default;

QString CSurfaceShaderProgram::VertexShaderPath() const
{
    return ":/shaders/surfaceVertexShader.glsl";
}

QString CSurfaceShaderProgram::FragmentShaderPath() const
{
    return ":/shaders/surfaceFragmentShader.glsl";
}

bool CSurfaceShaderProgram::Build()
{
    // The ":/shaders" paths open only once the resource is registered, which does not happen by
    // itself for resources in a static library.
    InitViewerShaderResources();
    // A failed vertex shader skips the fragment shader, so log() still describes the stage that
    // failed.
    if (!addShaderFromSourceFile(QOpenGLShader::Vertex, VertexShaderPath())
        || !addShaderFromSourceFile(QOpenGLShader::Fragment, FragmentShaderPath())) {
        CDebugLog::Instance().Print("Shader compilation failed: " + log(), 0);
        return false;
    }
    // A name's position is its location and must match Attribute_e: "a_value" is entry 2, the
    // AttrValue slot that SetValueAttribute() writes.
    const char* sNames[] = {"a_position", "a_normal", "a_value", "a_threshold", "a_isOutline", "a_vector", "a_ij"};
    for (int i = 0; i < 7; ++i)
        bindAttributeLocation(sNames[i], i);
    if (!link()) {
        CDebugLog::Instance().Print("Shader link failed: " + log(), 0);
        return false;
    }
    LookUpUniforms();
    return true;
}

// A uniform the linked program does not use gets -1, which the setters take as nothing to send.
void CSurfaceShaderProgram::LookUpUniforms()
{
    m_nConstColorLocation = uniformLocation("u_constColor");
    m_nAlphaValueLocation = uniformLocation("u_alphaValue");
    m_nEnableLightLocation = uniformLocation("u_enableLight");
    m_nColorMapLocation = uniformLocation("u_colorMap");
    m_nThresholdMatrixLocation = uniformLocation("u_thresholdMatrix");
    m_nSelectedLocation = uniformLocation("u_selected");
    m_nHighlightedLocation = uniformLocation("u_highlighted");
    m_nModelMatrixLocation = uniformLocation("u_modelMatrix");
    m_nNormalMatrixLocation = uniformLocation("u_normalMatrix");
    m_nViewMatrixLocation = uniformLocation("u_viewMatrix");
    m_nProjectionMatrixLocation = uniformLocation("u_projectionMatrix");
    m_nColormapTextureLocation = uniformLocation("u_colormapTexture");
}

// The cache starts as an invalid QColor, which equals no valid colour.
void CSurfaceShaderProgram::SetConstColor(const QColor& qColor)
{
    if (m_nConstColorLocation == -1 || qColor == m_qConstColor)
        return;
    setUniformValue(m_nConstColorLocation, qColor);
    m_qConstColor = qColor;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetNormalMatrix(const QMatrix3x3& qMatrix, bool bKeep)
{
    if (m_nNormalMatrixLocation != -1 && !SameFloats(qMatrix, m_qNormalMatrix, 9)) {
        setUniformValue(m_nNormalMatrixLocation, qMatrix);
        m_qNormalMatrix = qMatrix;
        ++m_nSendCount;
    }
    // Stands outside the test above because a matrix equal to the last one sent must still become
    // the base.
    if (bKeep)
        m_qBaseNormalMatrix = qMatrix;
}

// Goes back to the last matrix set with bKeep. If none was kept, the base is still the identity
// that QMatrix3x3 starts with.
void CSurfaceShaderProgram::RestoreNormalMatrix()
{
    if (SameFloats(m_qBaseNormalMatrix, m_qNormalMatrix, 9))
        return;
    if (m_nNormalMatrixLocation != -1) {
        setUniformValue(m_nNormalMatrixLocation, m_qBaseNormalMatrix);
        ++m_nSendCount;
    }
    m_qNormalMatrix = m_qBaseNormalMatrix;
}

void CSurfaceShaderProgram::SetModelMatrix(const QMatrix4x4& qMatrix)
{
    if (m_nModelMatrixLocation == -1 || SameFloats(qMatrix, m_qModelMatrix, 16))
        return;
    setUniformValue(m_nModelMatrixLocation, qMatrix);
    m_qModelMatrix = qMatrix;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetEnableLight(float fValue)
{
    if (m_nEnableLightLocation == -1 || fValue == m_fEnableLight)
        return;
    setUniformValue(m_nEnableLightLocation, fValue);
    m_fEnableLight = fValue;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetColorMap(const QVector3D& qValue)
{
    if (m_nColorMapLocation == -1
        || (qValue.x() == m_qColorMap.x() && qValue.y() == m_qColorMap.y() && qValue.z() == m_qColorMap.z()))
        return;
    setUniformValue(m_nColorMapLocation, qValue);
    m_qColorMap = qValue;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetAlphaValue(float fValue)
{
    if (m_nAlphaValueLocation == -1 || fValue == m_fAlphaValue)
        return;
    setUniformValue(m_nAlphaValueLocation, fValue);
    m_fAlphaValue = fValue;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetThresholdMatrix(const QMatrix3x3& qMatrix)
{
    if (m_nThresholdMatrixLocation == -1 || SameFloats(qMatrix, m_qThresholdMatrix, 9))
        return;
    setUniformValue(m_nThresholdMatrixLocation, qMatrix);
    m_qThresholdMatrix = qMatrix;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::ClearThresholdMatrix()
{
    QMatrix3x3 qZero;
    qZero.fill(0.0f);
    SetThresholdMatrix(qZero);
}

void CSurfaceShaderProgram::SetSelected(bool bValue)
{
    const float f = bValue ? 1.0f : 0.0f;
    if (f == m_fSelected)
        return;
    if (m_nSelectedLocation != -1) {
        setUniformValue(m_nSelectedLocation, f);
        ++m_nSendCount;
    }
    // Stored even when the uniform is missing, so that GetSelected() reports the state asked for.
    m_fSelected = f;
}

void CSurfaceShaderProgram::SetHighlighted(bool bValue)
{
    const float f = bValue ? 1.0f : 0.0f;
    if (f == m_fHighlighted)
        return;
    if (m_nHighlightedLocation != -1) {
        setUniformValue(m_nHighlightedLocation, f);
        ++m_nSendCount;
    }
    m_fHighlighted = f;
}

// Sets the constant that GL feeds to the vertices while no array is enabled for the attribute.
// Without a context the cache stays as it was, so a later call with the same value still sends it.
void CSurfaceShaderProgram::SetValueAttribute(float fValue)
{
    if (fValue == m_fValueAttribute)
        return;
    QOpenGLFunctions* pGl = Gl();
    if (!pGl)
        return;
    pGl->glVertexAttrib1f(AttrValue, fValue);
    m_fValueAttribute = fValue;
    ++m_nSendCount;
}

// Sent on each call without a comparison and left out of the send count. The copy is kept even
// when the program has no such uniform.
void CSurfaceShaderProgram::SetViewMatrix(const QMatrix4x4& qMatrix)
{
    m_qViewMatrix = qMatrix;
    if (m_nViewMatrixLocation != -1)
        setUniformValue(m_nViewMatrixLocation, qMatrix);
}

void CSurfaceShaderProgram::SetProjectionMatrix(const QMatrix4x4& qMatrix)
{
    m_qProjectionMatrix = qMatrix;
    if (m_nProjectionMatrixLocation != -1)
        setUniformValue(m_nProjectionMatrixLocation, qMatrix);
}

CVectorShaderProgram::CVectorShaderProgram(QObject* pParent) : CSurfaceShaderProgram(pParent) {}

// The base lookup has to run too, or the inherited setters would find their locations at -1 and
// send nothing.
void CVectorShaderProgram::LookUpUniforms()
{
    CSurfaceShaderProgram::LookUpUniforms();
    m_nVecPlaneLocation = uniformLocation("u_vecPlane");
    m_nVecHeadScaleLocation = uniformLocation("u_vecHeadScale");
    m_nVecBodyScaleLocation = uniformLocation("u_vecBodyScale");
    m_nVecSkipLocation = uniformLocation("u_vecSkip");
}
