#pragma once
// The surface program (render pass 2) and the vector program (pass 1) with
// the cache of their per-drawable uniforms. Every cached setter sends only
// when the uniform exists and the value differs from the last one sent; the
// caches start at sentinels, so the first set always sends. The caches are
// shared by every drawable of every view: each draw sets what it relies on.

#include <QColor>
#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QVector3D>

class CSurfaceShaderProgram : public QOpenGLShaderProgram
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

    explicit CSurfaceShaderProgram(QObject* pParent = nullptr);
    ~CSurfaceShaderProgram() override;

    // Compiles the program's sources, binds the attribute locations, links
    // and looks up the uniforms. Needs a current context.
    bool Build();

    void SetConstColor(const QColor& qColor);
    void SetNormalMatrix(const QMatrix3x3& qMatrix, bool bKeep);
    void RestoreNormalMatrix();
    void SetModelMatrix(const QMatrix4x4& qMatrix);
    void SetEnableLight(float fValue);
    void SetColorMap(const QVector3D& qValue);
    void SetAlphaValue(float fValue);
    void SetThresholdMatrix(const QMatrix3x3& qMatrix);
    void ClearThresholdMatrix();
    void SetSelected(bool bValue);
    void SetHighlighted(bool bValue);
    void SetValueAttribute(float fValue);

    int GetConstColorLocation() const { return m_nConstColorLocation; }
    const QMatrix4x4& GetModelMatrix() const { return m_qModelMatrix; }
    float GetValueAttribute() const { return m_fValueAttribute; }
    float GetAlphaValue() const { return m_fAlphaValue; }
    bool GetSelected() const { return m_fSelected == 1.0f; }
    const QMatrix3x3& GetBaseNormalMatrix() const { return m_qBaseNormalMatrix; }

    // Set by the viewer once per frame.
    void SetViewMatrix(const QMatrix4x4& qMatrix);
    const QMatrix4x4& GetViewMatrix() const { return m_qViewMatrix; }
    void SetProjectionMatrix(const QMatrix4x4& qMatrix);
    const QMatrix4x4& GetProjectionMatrix() const { return m_qProjectionMatrix; }

    // Number of uniform and constant-attribute values actually sent.
    qint64 GetSendCount() const { return m_nSendCount; }

protected:
    virtual QString VertexShaderPath() const;
    virtual QString FragmentShaderPath() const;
    virtual void LookUpUniforms();

private:
    int m_nConstColorLocation = -1;
    int m_nAlphaValueLocation = -1;
    int m_nEnableLightLocation = -1;
    int m_nColorMapLocation = -1;
    int m_nThresholdMatrixLocation = -1;
    int m_nSelectedLocation = -1;
    int m_nHighlightedLocation = -1;
    int m_nModelMatrixLocation = -1;
    int m_nNormalMatrixLocation = -1;
    int m_nViewMatrixLocation = -1;
    int m_nProjectionMatrixLocation = -1;
    int m_nColormapTextureLocation = -1;

    QColor m_qConstColor;
    QMatrix3x3 m_qNormalMatrix;
    QMatrix3x3 m_qBaseNormalMatrix;
    QMatrix4x4 m_qModelMatrix;
    float m_fEnableLight = 999999.0f;
    QVector3D m_qColorMap{999999.0f, 999999.0f, 999999.0f};
    float m_fAlphaValue = 999999.0f;
    QMatrix3x3 m_qThresholdMatrix;
    float m_fSelected = 999999.0f;
    float m_fHighlighted = 999999.0f;
    float m_fValueAttribute = 999999.0f;
    QMatrix4x4 m_qViewMatrix;
    QMatrix4x4 m_qProjectionMatrix;
    qint64 m_nSendCount = 0;
};

class CVectorShaderProgram : public CSurfaceShaderProgram
{
public:
    explicit CVectorShaderProgram(QObject* pParent = nullptr);

    int GetVecPlaneLocation() const { return m_nVecPlaneLocation; }
    int GetVecHeadScaleLocation() const { return m_nVecHeadScaleLocation; }
    int GetVecBodyScaleLocation() const { return m_nVecBodyScaleLocation; }
    int GetVecSkipLocation() const { return m_nVecSkipLocation; }

protected:
    void LookUpUniforms() override;

private:
    int m_nVecPlaneLocation = -1;
    int m_nVecHeadScaleLocation = -1;
    int m_nVecBodyScaleLocation = -1;
    int m_nVecSkipLocation = -1;
};
