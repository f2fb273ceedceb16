#pragma once
// The silhouette program (kind 3): draws a ring of up to six pixels in the
// highlight or select colour just outside the regions covered in a mask.

#include "render/viewer/shaderprogram.h"

class CSilhouetteShaderProgram : public CShaderProgram
{
public:
    explicit CSilhouetteShaderProgram(QObject* pParent = nullptr);

    void InitAttributeLocations() override;
    void InitUniformLocations() override;

    qint64 GetMaskTextureLocation() const { return m_nMaskTextureLocation; }
    qint64 GetTexelSizeLocation() const { return m_nTexelSizeLocation; }
    qint64 GetThicknessLocation() const { return m_nThicknessLocation; }
    qint64 GetHighlightColorLocation() const { return m_nHighlightColorLocation; }
    qint64 GetSelectColorLocation() const { return m_nSelectColorLocation; }

private:
    qint64 m_nMaskTextureLocation = -1;
    qint64 m_nTexelSizeLocation = -1;
    qint64 m_nThicknessLocation = -1;
    qint64 m_nHighlightColorLocation = -1;
    qint64 m_nSelectColorLocation = -1;
};
