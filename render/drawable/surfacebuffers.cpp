/*
 * Keeps vertex attributes and index lists in OpenGL buffers and draws from them. An upload makes
 * its buffer the first time and refills the same one later, recording what Bind needs to point the
 * shader inputs at it. Attribute data reaches a draw only between Bind and Release, and the owner
 * has to set the public vertex count before DrawArrays draws anything. Where LegacyGl gives no
 * functions, uploads and draws do nothing.
 */
#include "render/drawable/surfacebuffers.h"

#include "render/drawable/drawinghelpers.h"

#include <QOpenGLFunctions_2_1>

CSurfaceBufferModel::CSurfaceBufferModel() = default;

CSurfaceBufferModel::~CSurfaceBufferModel()
{
    Destroy();
}

void CSurfaceBufferModel::Create()
{
    m_bCreated = true;
}

void CSurfaceBufferModel::Destroy()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    for (SAttribute& a : m_qAttributes) {
        // The record is cleared whether or not the buffer could be deleted, so a second Destroy
        // finds nothing left to do.
        if (a.m_nBuffer && pGl)
            pGl->glDeleteBuffers(1, &a.m_nBuffer);
        a = SAttribute();
    }
    for (int i = 0; i < 3; ++i) {
        if (m_nIndexBuffers[i] && pGl)
            pGl->glDeleteBuffers(1, &m_nIndexBuffers[i]);
        m_nIndexBuffers[i] = 0;
        m_nIndexCounts[i] = 0;
    }
    m_bCreated = false;
    m_bHasData = false;
    m_nVertexCount = 0;
}

void CSurfaceBufferModel::SetVertexAttribute(int nIndex, int nTupleSize, int nStride, qint64 nCount,
                                             const void* pData, quint32 nType)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl || nIndex < 0 || nIndex >= 7)
        return;
    SAttribute& a = m_qAttributes[nIndex];
    // A later upload to the same location keeps the buffer name and replaces the contents,
    // whatever the new size.
    if (!a.m_nBuffer)
        pGl->glGenBuffers(1, &a.m_nBuffer);
    pGl->glBindBuffer(GL_ARRAY_BUFFER, a.m_nBuffer);
    // The product is formed in pointer-sized integers: 24 bytes x 100000000 vertices is
    // 2400000000, more than a 32-bit int holds.
    pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nStride) * GLsizeiptr(nCount), pData, GL_STATIC_DRAW);
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    a.m_nTupleSize = nTupleSize;
    a.m_nStride = nStride;
    a.m_nType = nType;
    a.m_bEnabled = true;
}

void CSurfaceBufferModel::SetIndexBuffer(const QVector<quint32>& qIndices, int nSlot)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl || nSlot < 0 || nSlot >= 3)
        return;
    if (!m_nIndexBuffers[nSlot])
        pGl->glGenBuffers(1, &m_nIndexBuffers[nSlot]);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nIndexBuffers[nSlot]);
    pGl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(qIndices.size()) * GLsizeiptr(sizeof(quint32)),
                      qIndices.constData(), GL_STATIC_DRAW);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_nIndexCounts[nSlot] = qIndices.size();
}

void CSurfaceBufferModel::Bind()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    for (int i = 0; i < 7; ++i) {
        const SAttribute& a = m_qAttributes[i];
        if (!a.m_bEnabled)
            continue;
        pGl->glBindBuffer(GL_ARRAY_BUFFER, a.m_nBuffer);
        // The call remembers the buffer bound at that moment, so every location binds its own
        // first. The null pointer is then a byte offset of 0 into it, and unbinding after the loop
        // does not disturb what was recorded.
        pGl->glVertexAttribPointer(GLuint(i), a.m_nTupleSize, a.m_nType, GL_FALSE, a.m_nStride, nullptr);
        pGl->glEnableVertexAttribArray(GLuint(i));
    }
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CSurfaceBufferModel::Release()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    for (int i = 0; i < 7; ++i)
        if (m_qAttributes[i].m_bEnabled)
            pGl->glDisableVertexAttribArray(GLuint(i));
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CSurfaceBufferModel::DrawArrays(quint32 nMode)
{
    if (QOpenGLFunctions_2_1* pGl = LegacyGl(); pGl && m_nVertexCount > 0)
        pGl->glDrawArrays(nMode, 0, GLsizei(m_nVertexCount));
}

void CSurfaceBufferModel::DrawElements(int nSlot, quint32 nMode)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl || !m_nIndexBuffers[nSlot] || m_nIndexCounts[nSlot] == 0)
        return;
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_nIndexBuffers[nSlot]);
    // With an element buffer bound, the null pointer means that the indices start at its first
    // byte.
    pGl->glDrawElements(nMode, GLsizei(m_nIndexCounts[nSlot]), GL_UNSIGNED_INT, nullptr);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CSurfaceBufferModel::DrawPoints(int nSlot)
{
    if (nSlot == 0 || nSlot == 2)
        DrawElements(nSlot, GL_POINTS);
}

void CSurfaceBufferModel::DrawEdges(quint32 nMode)
{
    DrawElements(0, nMode);
}

void CSurfaceBufferModel::DrawTriangles()
{
    DrawElements(1, GL_TRIANGLES);
}

void CSurfaceBufferModel::DrawOutline()
{
    DrawElements(2, GL_LINE_STRIP);
}
