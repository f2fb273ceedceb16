/*
 * Hands the silhouette shader sources to the base class and ties the names used in them to
 * locations: two fixed attribute slots, and five uniforms looked up by name and kept for the
 * getters.
 */
#include "render/viewer/silhouetteshaderprogram.h"

CSilhouetteShaderProgram::CSilhouetteShaderProgram(QObject* pParent)
    : CShaderProgram(3, ":/shaders/silhouetteVertexShader.glsl", QString(),
                     ":/shaders/silhouetteFragmentShader.glsl", pParent)
{
}

void CSilhouetteShaderProgram::InitAttributeLocations()
{
    // Attribute bindings take effect only at the next link.
    bindAttributeLocation("a_position", 0);
    bindAttributeLocation("a_texCoord", 1);
}

void CSilhouetteShaderProgram::InitUniformLocations()
{
    bind();
    m_nMaskTextureLocation = uniformLocation("u_maskTexture");
    m_nTexelSizeLocation = uniformLocation("u_texelSize");
    m_nThicknessLocation = uniformLocation("u_thickness");
    m_nHighlightColorLocation = uniformLocation("u_highlightColor");
    m_nSelectColorLocation = uniformLocation("u_selectColor");
}
