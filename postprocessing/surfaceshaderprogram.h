#pragma once
// The surface program (kind 2) and the vector program (kind 1) with the
// cache of their uniforms. Every cached setter sends only when the uniform
// exists and the value differs from the last one sent; the caches start at
// sentinels, so the first set always sends. The caches are shared by every
// drawable of every view: each draw sets what it relies on.
//
// The surface program also links a plain variant of itself: the same
// sources without the threshold test, the mask, the marking colours and the
// specular light. The software rasterizer runs every branch of a fragment
// shader for every fragment, so the variant halves the cost of a shaded
// fragment. Whenever the cached state allows it (no threshold channel, no
// mask, nothing marked, light below 1.5) the setters bind the plain variant;
// it is given every uniform it reads from the program first, so it draws the
// same picture, and the program gets back what was sent meanwhile.

#include "render/viewer/shaderprogram.h"

#include <QColor>
#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QVector3D>

#include <memory>
#include <vector>

class CSurfaceShaderProgram : public CShaderProgram
{
public:
    // Fixed attribute locations of both programs.
    enum Attribute_e {
        AttrPosition = 0,
        AttrNormal = 1,
        AttrValue = 2,
        AttrThreshold = 3,
        AttrIsOutline = 4,
        AttrVector = 5,
        AttrIJ = 6
    };

    // The uniforms looked up, in look-up order.
    enum Uniform_e {
        UNanColor,
        UHighlightColor,
        USelectColor,
        UOutlineColor,
        UPreviewColor,
        UHighlightOutlineOnly,
        UUseOutlineColor,
        UMaskMode,
        UMaskColor,
        UOutlineSelectMode,
        UViewMatrix,
        UProjectionMatrix,
        UNormalMatrix,
        UModelMatrix,
        UConstColor,
        UAlphaValue,
        UEnableLight,
        UColorMap,
        UThresholdMatrix,
        USelected,
        UHighlighted,
        UIsPreview,
        UVecPlane,
        UVecHeadScale,
        UVecBodyScale,
        UVecSkip,
        UniformCount
    };
    static const char* UniformName(int nUniform);

    // The kind-2 surface program, with its plain variant.
    explicit CSurfaceShaderProgram(QObject* pParent = nullptr);
    CSurfaceShaderProgram(int nKind, const QString& sVertexFile, const QString& sGeometryFile,
                          const QString& sFragmentFile, QObject* pParent);
    ~CSurfaceShaderProgram() override;

    void InitAttributeLocations() override;
    void InitUniformLocations() override;

    // Binds the program itself (never the plain variant, so that uniforms
    // set by name after it reach the program) after giving it what was sent
    // to the plain variant; the setters switch to the plain variant when the
    // state allows it. Hides QOpenGLShaderProgram::bind.
    bool bind();
    // True while the plain variant is the bound program.
    bool IsPlainBound() const;
    bool HasPlainVariant() const { return m_pPlain != nullptr; }

    // The pulled variants of the program and of its plain variant (the
    // surface program only): the same sources, their positions and normals
    // read from buffer textures on units PullUnit to PullUnit + 2 (corners'
    // vertex numbers, R32UI; vertices' positions and triangles' normals,
    // RGB32F) by the vertex id. Built on the first call in the current
    // context; false where the context cannot have them.
    static constexpr int PullUnit = 13;
    bool CanPullVertices();
    // Binds the pulled counterpart of the bound variant with every uniform
    // it reads taken from that variant; false (nothing bound) when neither
    // is bound or no pulled variant is built. ReleasePulled binds the variant
    // again, whose uniforms and cached state are as they were.
    bool BindPulled();
    void ReleasePulled();

    qint64 GetLocation(int nUniform) const { return m_nLocations[nUniform]; }
    int GetConstColorLocation() const { return int(m_nLocations[UConstColor]); }

    // Colours of the preferences; the program must be bound.
    void ApplyColors(const QColor& qHighlight, const QColor& qSelect, const QColor& qOutline, const QColor& qNan,
                     const QColor& qPreview, float fUseOutlineColor);

    void SetConstColor(const QColor& qColor);
    // With bKeep the matrix also becomes the kept (current) normal matrix.
    void SetNormalMatrix(const QMatrix3x3& qMatrix, bool bKeep);
    void RestoreNormalMatrix();
    void SetModelMatrix(const QMatrix4x4& qMatrix);
    void SetViewMatrix(const QMatrix4x4& qMatrix);
    void SetProjectionMatrix(const QMatrix4x4& qMatrix);
    void SetEnableLight(float fValue);
    void SetColorMap(const QVector3D& qValue);
    void SetAlphaValue(float fValue);
    void SetThresholdMatrix(const QMatrix3x3& qMatrix);
    void ClearThresholdMatrix();
    void SetSelected(bool bValue);
    void SetHighlighted(bool bValue);
    void SetPreview(bool bValue);
    void SetHighlightOutlineOnly(bool bValue);
    void SetOutlineSelectMode(float fValue);
    void SetMaskMode(float fValue);
    // Sent every time.
    void SetMaskColor(const QColor& qColor);
    void SetVecPlane(float fValue);
    void SetVecHeadScale(float fValue);
    void SetVecBodyScale(float fValue);
    void SetVecSkip(float fValue);
    // The constant value attribute (index 2) of a draw without value array.
    void SetValueAttribute(float fValue);

    const QMatrix4x4& GetModelMatrix() const { return m_qModelMatrix; }
    const QMatrix4x4& GetViewMatrix() const { return m_qViewMatrix; }
    const QMatrix4x4& GetProjectionMatrix() const { return m_qProjectionMatrix; }
    const QMatrix3x3& GetBaseNormalMatrix() const { return m_qBaseNormalMatrix; }
    float GetValueAttribute() const { return m_fValueAttribute; }
    float GetAlphaValue() const { return m_fAlphaValue; }
    bool GetSelected() const { return m_fSelected == 1.0f; }

    // Number of uniform and constant-attribute values actually sent by the
    // setters (the state handed to a variant switched to is not counted).
    qint64 GetSendCount() const { return m_nSendCount; }
    // Number of switches between the program and its plain variant.
    qint64 GetSwitchCount() const { return m_nSwitchCount; }

private:
    bool SendFloat(int nUniform, float fValue, float& fCache);
    // The location of a uniform in the bound variant.
    int Location(int nUniform) const;
    // After a send while the plain variant is bound: the program misses it.
    void Sent(int nUniform);
    bool PlainFits() const;
    // Binds the variant the cached state asks for, when one of the two is
    // bound. The plain variant switched to takes every uniform it reads
    // from the program; the program takes back what was sent meanwhile.
    void Reselect();
    void CopyToPlain();
    void SyncProgram();
    bool BuildPlain();

    struct SPlainUniform
    {
        quint32 m_eType;
        int m_nLocation;
        int m_nPlainLocation;
    };
    std::unique_ptr<QOpenGLShaderProgram> m_pPlain;
    std::vector<SPlainUniform> m_qPlainUniforms;
    // The pulled variants of the program (0) and of the plain variant (1),
    // with the uniforms each takes from its source (m_nLocation in the
    // source, m_nPlainLocation in the pulled variant).
    struct SPulled
    {
        std::unique_ptr<QOpenGLShaderProgram> m_pProgram;
        std::vector<SPlainUniform> m_qUniforms;
    };
    SPulled m_sPulled[2];
    // 0 not tried, 1 built, -1 cannot be built.
    int m_nPulledState = 0;
    quint32 m_nPulledFrom = 0;
    bool BuildPulled();
    // Links a variant of the sources with the defines after the version line.
    bool LinkVariant(QOpenGLShaderProgram& q, const QByteArray& qDefines);
    // Copies each listed uniform from program nFrom into the bound program.
    void CopyUniforms(quint32 nFrom, const std::vector<SPlainUniform>& qUniforms);
    bool m_bWantsPlain = false;
    qint64 m_nPlainLocations[UniformCount];
    // Uniforms (bit per Uniform_e) sent while the plain variant was bound.
    quint32 m_nMissed = 0;
    qint64 m_nSwitchCount = 0;
    // The colours of ApplyColors and the mask colour, for the same reason.
    QColor m_qColors[5];
    float m_fUseOutlineColor = 999999.0f;
    QColor m_qMaskColor;
    qint64 m_nLocations[UniformCount];
    QMatrix3x3 m_qBaseNormalMatrix;
    QColor m_qConstColor;
    QMatrix3x3 m_qNormalMatrix;
    QMatrix4x4 m_qModelMatrix;
    QMatrix4x4 m_qViewMatrix;
    QMatrix4x4 m_qProjectionMatrix;
    QVector3D m_qColorMap{999999.0f, 999999.0f, 999999.0f};
    QMatrix3x3 m_qThresholdMatrix;
    float m_fEnableLight = 999999.0f;
    float m_fAlphaValue = 999999.0f;
    float m_fSelected = 999999.0f;
    float m_fHighlighted = 999999.0f;
    float m_fPreview = 999999.0f;
    float m_fHighlightOutlineOnly = 999999.0f;
    float m_fOutlineSelectMode = 999999.0f;
    float m_fMaskMode = 999999.0f;
    float m_fVecPlane = 999999.0f;
    float m_fVecHeadScale = 999999.0f;
    float m_fVecBodyScale = 999999.0f;
    float m_fVecSkip = 999999.0f;
    float m_fValueAttribute = 999999.0f;
    qint64 m_nSendCount = 0;
};

class CVectorShaderProgram : public CSurfaceShaderProgram
{
public:
    explicit CVectorShaderProgram(QObject* pParent = nullptr);

    int GetVecPlaneLocation() const { return int(GetLocation(UVecPlane)); }
    int GetVecHeadScaleLocation() const { return int(GetLocation(UVecHeadScale)); }
    int GetVecBodyScaleLocation() const { return int(GetLocation(UVecBodyScale)); }
    int GetVecSkipLocation() const { return int(GetLocation(UVecSkip)); }
};
