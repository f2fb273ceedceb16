/*
 * Creates 1-D colour-table textures and remembers the bytes each last received, so that sending
 * the same table again costs a comparison instead of an upload. Both functions work on the current
 * context, and UploadColormapTable on the texture bound there, so the caller must bind it first.
 * Tables are kept by share group and name, since contexts of one group share texture names while
 * another group can use the same number for a different texture.
 */
#include "render/viewer/colormaptexture.h"

#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <cstring>
#include <vector>

#ifndef GL_TEXTURE_1D
#define GL_TEXTURE_1D 0x0DE0
#endif
#ifndef GL_TEXTURE_BINDING_1D
#define GL_TEXTURE_BINDING_1D 0x8068
#endif

namespace {

// The table each colour-map texture last received, by share group and name.
struct SUploadedTable
{
    // Used as a key for comparison and not dereferenced.
    const QOpenGLContextGroup* m_pGroup;
    GLuint m_nTexture;
    QByteArray m_qData;
};

std::vector<SUploadedTable>& UploadedTables()
{
    static std::vector<SUploadedTable> s_qTables;
    return s_qTables;
}

// The result points into the vector, so it must not be used after an entry is appended.
SUploadedTable* FindUploaded(const QOpenGLContextGroup* pGroup, GLuint nTexture)
{
    for (SUploadedTable& t : UploadedTables())
        if (t.m_pGroup == pGroup && t.m_nTexture == nTexture)
            return &t;
    return nullptr;
}

} // namespace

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
    // A name can come back after its texture was deleted: the new texture
    // holds nothing yet.
    if (SUploadedTable* p = FindUploaded(pContext->shareGroup(), nTexture))
        p->m_qData.clear();
    return nTexture;
}

void UploadColormapTable(const uchar* pData, int nWidth)
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    // The 1-D upload and the width query are desktop calls that QOpenGLFunctions does not offer. A
    // context without the 2.1 functions uploads nothing.
    QOpenGLFunctions_2_1* pGl = pContext ? pContext->versionFunctions<QOpenGLFunctions_2_1>() : nullptr;
    if (!pGl || !pData || nWidth <= 0)
        return;
    GLint nTexture = 0;
    pGl->glGetIntegerv(GL_TEXTURE_BINDING_1D, &nTexture);
    const int nBytes = 3 * nWidth;
    SUploadedTable* p = FindUploaded(pContext->shareGroup(), GLuint(nTexture));
    // The texture's own width guards against a texture made or filled
    // elsewhere under a name that came back.
    GLint nHeld = 0;
    pGl->glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &nHeld);
    // The size test comes before memcmp so that it cannot read past the kept copy: 256 texels need
    // 768 bytes.
    if (p && nHeld == nWidth && p->m_qData.size() == nBytes && std::memcmp(pData, p->m_qData.constData(), size_t(nBytes)) == 0)
        return;
    pGl->glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, nWidth, 0, GL_RGB, GL_UNSIGNED_BYTE, pData);
    // A deep copy, so the caller may change or free its table afterwards.
    const QByteArray qData(reinterpret_cast<const char*>(pData), nBytes);
    if (p)
        p->m_qData = qData;
    else
        UploadedTables().push_back({pContext->shareGroup(), GLuint(nTexture), qData});
}
