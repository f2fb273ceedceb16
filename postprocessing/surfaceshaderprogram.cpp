#include "postprocessing/surfaceshaderprogram.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>

namespace {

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
    return nUniform >= 0 && nUniform < UniformCount ? UniformNames[nUniform] : "";
}

CSurfaceShaderProgram::CSurfaceShaderProgram(QObject* pParent)
    : CSurfaceShaderProgram(2, ":/shaders/surfaceVertexShader.glsl", QString(),
                            ":/shaders/surfaceFragmentShader.glsl", pParent)
{
}

CSurfaceShaderProgram::CSurfaceShaderProgram(int nKind, const QString& sVertexFile, const QString& sGeometryFile,
                                             const QString& sFragmentFile, QObject* pParent)
    : CShaderProgram(nKind, sVertexFile, sGeometryFile, sFragmentFile, pParent)
{
    std::fill(m_nLocations, m_nLocations + UniformCount, qint64(-1));
    m_qNormalMatrix = SentinelMatrix3();
    m_qThresholdMatrix = SentinelMatrix3();
    m_qModelMatrix = SentinelMatrix4();
    m_qViewMatrix = SentinelMatrix4();
    m_qProjectionMatrix = SentinelMatrix4();
}

CSurfaceShaderProgram::~CSurfaceShaderProgram() = default;

void CSurfaceShaderProgram::InitAttributeLocations()
{
    const char* sNames[] = {"a_position", "a_normal", "a_value", "a_threshold", "a_isOutline", "a_vector", "a_ij"};
    for (int i = 0; i < 7; ++i)
        bindAttributeLocation(sNames[i], i);
}

void CSurfaceShaderProgram::InitUniformLocations()
{
    bind();
    for (int i = 0; i < UniformCount; ++i)
        m_nLocations[i] = uniformLocation(UniformNames[i]);
}

void CSurfaceShaderProgram::ApplyColors(const QColor& qHighlight, const QColor& qSelect, const QColor& qOutline,
                                        const QColor& qNan, const QColor& qPreview, float fUseOutlineColor)
{
    const std::pair<int, QColor> colors[] = {
        {UHighlightColor, qHighlight}, {USelectColor, qSelect}, {UOutlineColor, qOutline}, {UNanColor, qNan},
        {UPreviewColor, qPreview}};
    for (const auto& c : colors)
        if (m_nLocations[c.first] != -1)
            setUniformValue(int(m_nLocations[c.first]), c.second);
    if (m_nLocations[UUseOutlineColor] != -1)
        setUniformValue(int(m_nLocations[UUseOutlineColor]), fUseOutlineColor);
}

bool CSurfaceShaderProgram::SendFloat(int nUniform, float fValue, float& fCache)
{
    if (m_nLocations[nUniform] == -1 || fValue == fCache)
        return false;
    setUniformValue(int(m_nLocations[nUniform]), fValue);
    fCache = fValue;
    ++m_nSendCount;
    return true;
}

void CSurfaceShaderProgram::SetConstColor(const QColor& qColor)
{
    if (m_nLocations[UConstColor] == -1 || (m_qConstColor.isValid() && qColor == m_qConstColor))
        return;
    setUniformValue(int(m_nLocations[UConstColor]), qColor);
    m_qConstColor = qColor;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetNormalMatrix(const QMatrix3x3& qMatrix, bool bKeep)
{
    if (m_nLocations[UNormalMatrix] != -1 && !SameFloats(qMatrix, m_qNormalMatrix, 9)) {
        setUniformValue(int(m_nLocations[UNormalMatrix]), qMatrix);
        m_qNormalMatrix = qMatrix;
        ++m_nSendCount;
    }
    if (bKeep)
        m_qBaseNormalMatrix = qMatrix;
}

void CSurfaceShaderProgram::RestoreNormalMatrix()
{
    SetNormalMatrix(m_qBaseNormalMatrix, false);
}

void CSurfaceShaderProgram::SetModelMatrix(const QMatrix4x4& qMatrix)
{
    if (m_nLocations[UModelMatrix] == -1 || SameFloats(qMatrix, m_qModelMatrix, 16))
        return;
    setUniformValue(int(m_nLocations[UModelMatrix]), qMatrix);
    m_qModelMatrix = qMatrix;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetViewMatrix(const QMatrix4x4& qMatrix)
{
    if (m_nLocations[UViewMatrix] == -1 || SameFloats(qMatrix, m_qViewMatrix, 16))
        return;
    setUniformValue(int(m_nLocations[UViewMatrix]), qMatrix);
    m_qViewMatrix = qMatrix;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetProjectionMatrix(const QMatrix4x4& qMatrix)
{
    if (m_nLocations[UProjectionMatrix] == -1 || SameFloats(qMatrix, m_qProjectionMatrix, 16))
        return;
    setUniformValue(int(m_nLocations[UProjectionMatrix]), qMatrix);
    m_qProjectionMatrix = qMatrix;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetEnableLight(float fValue)
{
    SendFloat(UEnableLight, fValue, m_fEnableLight);
}

void CSurfaceShaderProgram::SetColorMap(const QVector3D& qValue)
{
    if (m_nLocations[UColorMap] == -1
        || (qValue.x() == m_qColorMap.x() && qValue.y() == m_qColorMap.y() && qValue.z() == m_qColorMap.z()))
        return;
    setUniformValue(int(m_nLocations[UColorMap]), qValue);
    m_qColorMap = qValue;
    ++m_nSendCount;
}

void CSurfaceShaderProgram::SetAlphaValue(float fValue)
{
    SendFloat(UAlphaValue, fValue, m_fAlphaValue);
}

void CSurfaceShaderProgram::SetThresholdMatrix(const QMatrix3x3& qMatrix)
{
    if (m_nLocations[UThresholdMatrix] == -1 || SameFloats(qMatrix, m_qThresholdMatrix, 9))
        return;
    setUniformValue(int(m_nLocations[UThresholdMatrix]), qMatrix);
    m_qThresholdMatrix = qMatrix;
    ++m_nSendCount;
}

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
    if (!SendFloat(USelected, f, m_fSelected))
        m_fSelected = f;
}

void CSurfaceShaderProgram::SetHighlighted(bool bValue)
{
    const float f = bValue ? 1.0f : 0.0f;
    if (!SendFloat(UHighlighted, f, m_fHighlighted))
        m_fHighlighted = f;
}

void CSurfaceShaderProgram::SetPreview(bool bValue)
{
    SendFloat(UIsPreview, bValue ? 1.0f : 0.0f, m_fPreview);
}

void CSurfaceShaderProgram::SetHighlightOutlineOnly(bool bValue)
{
    SendFloat(UHighlightOutlineOnly, bValue ? 1.0f : 0.0f, m_fHighlightOutlineOnly);
}

void CSurfaceShaderProgram::SetOutlineSelectMode(float fValue)
{
    SendFloat(UOutlineSelectMode, fValue, m_fOutlineSelectMode);
}

void CSurfaceShaderProgram::SetMaskMode(float fValue)
{
    SendFloat(UMaskMode, fValue, m_fMaskMode);
}

void CSurfaceShaderProgram::SetMaskColor(const QColor& qColor)
{
    if (m_nLocations[UMaskColor] == -1)
        return;
    setUniformValue(int(m_nLocations[UMaskColor]), qColor);
    ++m_nSendCount;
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

CVectorShaderProgram::CVectorShaderProgram(QObject* pParent)
    : CSurfaceShaderProgram(1, ":/shaders/vectorVertex120Shader.glsl", QString(),
                            ":/shaders/vectorFragment120Shader.glsl", pParent)
{
}
