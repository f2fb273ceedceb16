#include "render/viewer/colormaptexture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#ifndef GL_TEXTURE_1D
#define GL_TEXTURE_1D 0x0DE0
#endif

quint32 CreateColormapTexture()
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!pContext)
        return 0;
    QOpenGLFunctions* pGl = pContext->functions();
    GLuint nTexture = 0;
    pGl->glGenTextures(1, &nTexture);
    pGl->glBindTexture(GL_TEXTURE_1D, nTexture);
    pGl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    pGl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    pGl->glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    return nTexture;
}
