#pragma once
// The surface program (kind 2) and the vector program (kind 1) with the
// cache of their uniforms. Every cached setter sends only when the uniform
// exists and the value differs from the last one sent; the caches start at
// sentinels, so the first set always sends. The caches are shared by every
// drawable of every view: each draw sets what it relies on.

#include "render/viewer/shaderprogram.h"

#include <QColor>
#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QVector3D>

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

    explicit CSurfaceShaderProgram(QObject* pParent = nullptr);
    CSurfaceShaderProgram(int nKind, const QString& sVertexFile, const QString& sGeometryFile,
                          const QString& sFragmentFile, QObject* pParent);
    ~CSurfaceShaderProgram() override;

    void InitAttributeLocations() override;
    void InitUniformLocations() override;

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

    // Number of uniform and constant-attribute values actually sent.
    qint64 GetSendCount() const { return m_nSendCount; }

private:
    bool SendFloat(int nUniform, float fValue, float& fCache);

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
