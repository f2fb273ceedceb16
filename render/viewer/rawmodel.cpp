/*
 * Keeps vertex attributes and index lists in OpenGL buffers, addressed by slot, and issues the
 * draw calls that read them. Each upload resolves the GL functions, makes the vertex array object
 * if there is none, binds it, fills the slot's buffer and releases it again. To draw, a caller
 * goes through Bind(), one or more draw calls and Release(). The draw calls do nothing until an
 * upload has resolved the functions. The surface model rebinds the element buffer it needs before
 * each draw, because a vertex array remembers just one element buffer.
 */
#include "render/viewer/rawmodel.h"

#include "render/viewer/glrelease.h"

#include "core/geometry.h"
#include "render/drawable/drawinghelpers.h"

#include <QOpenGLContext>
#include <QOpenGLVertexArrayObject>

#include <vector>

#ifndef GL_DOUBLE
// OpenGL ES headers lack this constant, which SetVertexAttribute() compares against.
#define GL_DOUBLE 0x140A
#endif

CRawModel::CRawModel() = default;

CRawModel::~CRawModel()
{
    // Buffer names come only from GetBuffer(), which resolves the functions first, so without them
    // there is nothing to delete.
    if (m_bFunctionsReady) {
        const bool bCurrent = QOpenGLContext::currentContext() != nullptr;
        for (int i = 0; i < m_qNames.size(); ++i)
            if (m_qInUse[i]) {
                // With no context current (a drawable deleted by the event
                // loop), in the shared context at the next turn of the loop.
                if (bCurrent)
                    glDeleteBuffers(1, &m_qNames[i]);
                else
                    ReleaseBuffers(&m_qNames[i], 1);
            }
    }
    m_qNames.clear();
    m_qInUse.clear();
    m_qAttributes.clear();
    m_nVertexCount = 0;
    // With a context current the vertex array goes now, and with it the
    // driver's hold on the buffers; else when the event loop next runs.
    if (m_pVao && QOpenGLContext::currentContext())
        delete m_pVao;
    else if (m_pVao)
        m_pVao->deleteLater();
}

void CRawModel::ResolveFunctions()
{
    // Needs a current context the first time; later calls return here, so every upload can call
    // this first.
    if (m_bFunctionsReady)
        return;
    initializeOpenGLFunctions();
    m_bFunctionsReady = true;
    const QOpenGLContext* pContext = QOpenGLContext::currentContext();
    // Mapping a buffer range is core from version 3.0 of both OpenGL and OpenGL ES; older contexts
    // need the extension.
    m_bMapsBuffers = pContext
        && (pContext->format().majorVersion() >= 3 || pContext->hasExtension("GL_ARB_map_buffer_range"));
}

// fnFill can run twice, first on mapped memory and then on a plain array, so it must produce the
// same bytes each time. It must write all nBytes and read none back, since the mapped storage
// starts with undefined contents.
void CRawModel::FillBoundBuffer(GLenum eTarget, qint64 nBytes, const std::function<void(void*)>& fnFill)
{
    // An empty upload still replaces the storage, so data from an earlier, larger upload does not
    // linger.
    if (nBytes <= 0) {
        glBufferData(eTarget, 0, nullptr, GL_STATIC_DRAW);
        return;
    }
    if (m_bMapsBuffers) {
        // The storage has to be allocated at full size first, as a range beyond the buffer's size
        // cannot be mapped.
        glBufferData(eTarget, GLsizeiptr(nBytes), nullptr, GL_STATIC_DRAW);
        void* p = glMapBufferRange(eTarget, 0, GLsizeiptr(nBytes), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (p) {
            fnFill(p);
            // False: the storage was lost while mapped; it is filled again
            // below.
            if (glUnmapBuffer(eTarget))
                return;
        }
    }
    std::vector<char> qBytes(static_cast<size_t>(nBytes));
    fnFill(qBytes.data());
    glBufferData(eTarget, GLsizeiptr(nBytes), qBytes.data(), GL_STATIC_DRAW);
}

bool CRawModel::IsNull() const
{
    return !m_pVao || !m_pVao->isCreated();
}

bool CRawModel::Create()
{
    // An existing vertex array is kept with its attribute pointers; a wrapper without a GL object
    // behind it is replaced below.
    if (m_pVao && m_pVao->isCreated())
        return false;
    if (m_pVao)
        m_pVao->deleteLater();
    m_pVao = new QOpenGLVertexArrayObject();
    m_pVao->create();
    return true;
}

void CRawModel::Bind()
{
    Create();
    m_pVao->bind();
    // Uploads only set the attribute pointers; the arrays are enabled here and disabled again in
    // Release(). With no attribute uploaded, the loop makes no GL call, so unresolved functions do
    // no harm.
    for (int nIndex : m_qAttributes)
        glEnableVertexAttribArray(GLuint(nIndex));
}

void CRawModel::Release()
{
    for (int nIndex : m_qAttributes)
        glDisableVertexAttribArray(GLuint(nIndex));
    if (m_pVao)
        m_pVao->release();
}

GLuint CRawModel::GetBuffer(int nSlot)
{
    ResolveFunctions();
    if (IsSlotInUse(nSlot))
        return m_qNames[nSlot];
    GLuint nName = 0;
    glGenBuffers(1, &nName);
    // The vectors grow together and the gap is filled with name 0, not in use. If attribute 0 is
    // uploaded first, slot 5 makes both six long while slots 0 to 4 stay unused.
    if (nSlot >= m_qNames.size()) {
        m_qNames.resize(nSlot + 1);
        m_qInUse.resize(nSlot + 1);
    }
    m_qNames[nSlot] = nName;
    m_qInUse[nSlot] = true;
    return nName;
}

void CRawModel::UploadAttribute(int nIndex, int nComponents, qint64 nStride, GLenum eType,
                                const std::function<void()>& fnUpload)
{
    if (nIndex < 0)
        return;
    ResolveFunctions();
    Create();
    m_pVao->bind();
    // The attribute pointer records whichever array buffer is bound when it is set, so the bind
    // must come before it and the unbind after it. Unbinding afterwards does not detach the buffer
    // from the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, GetBuffer(nIndex + 5));
    fnUpload();
    glVertexAttribPointer(GLuint(nIndex), nComponents, eType, GL_FALSE, GLsizei(nStride), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_pVao->release();
    // A repeated upload reuses the slot's buffer, and the index is listed once however often it is
    // uploaded.
    if (!m_qAttributes.contains(nIndex))
        m_qAttributes.append(nIndex);
}

void CRawModel::SetVertexAttribute(int nIndex, int nComponents, qint64 nStride, qint64 nVertexCount,
                                   const void* pData, GLenum eType, GLenum eUsage)
{
    // Positions in double (attribute 0) go relative to the drawing origin,
    // as floats: the driver's own conversion would round them far from it.
    if (nIndex == 0 && eType == GL_DOUBLE && nComponents == 3 && nStride == 24 && pData && AnyDrawingOrigin()) {
        const DVector3D o = DrawingOrigin();
        if (!(o == DVector3D(0.0, 0.0, 0.0))) {
            const auto* pIn = static_cast<const DVector3D*>(pData);
            // Three floats take 12 bytes in place of 24, so 1000 vertices need 12000 bytes instead
            // of 24000. The lambdas may capture by reference because they run before
            // UploadAttribute() returns.
            UploadAttribute(nIndex, 3, 12, GL_FLOAT, [&]() {
                FillBoundBuffer(GL_ARRAY_BUFFER, 12 * nVertexCount,
                                [&](void* p) { ToFloatPositions(pIn, nVertexCount, static_cast<float*>(p), o); });
            });
            return;
        }
    }
    UploadAttribute(nIndex, nComponents, nStride, eType, [&]() {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nStride * nVertexCount), pData, eUsage);
    });
}

void CRawModel::FillVertexAttribute(int nIndex, int nComponents, qint64 nStride, qint64 nVertexCount, GLenum eType,
                                    const std::function<void(void*)>& fnFill)
{
    UploadAttribute(nIndex, nComponents, nStride, eType,
                    [&]() { FillBoundBuffer(GL_ARRAY_BUFFER, nStride * nVertexCount, fnFill); });
}

void CRawModel::FillIndexBuffer(qint64 nCount, int nSlot, const std::function<void(quint32*)>& fnFill)
{
    ResolveFunctions();
    Create();
    m_pVao->bind();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GetBuffer(nSlot));
    FillBoundBuffer(GL_ELEMENT_ARRAY_BUFFER, 4 * nCount, [&](void* p) { fnFill(static_cast<quint32*>(p)); });
    // The element binding belongs to the vertex array, so the vertex array is released with the
    // buffer still bound; binding 0 first would erase it.
    m_pVao->release();
}

void CRawModel::SetIndexBuffer(const QVector<quint32>& qIndices, int nSlot)
{
    SetIndexBuffer(qIndices.constData(), qIndices.size(), nSlot);
}

void CRawModel::SetIndexBuffer(const quint32* pIndices, qint64 nCount, int nSlot)
{
    ResolveFunctions();
    Create();
    m_pVao->bind();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GetBuffer(nSlot));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(4 * nCount), pIndices, GL_STATIC_DRAW);
    m_pVao->release();
}

// This changes the binding of the vertex array that is current, so the model's own must be bound
// before the call.
bool CRawModel::BindIndexBuffer(int nSlot)
{
    if (!m_bFunctionsReady)
        return false;
    const bool bInUse = IsSlotInUse(nSlot);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bInUse ? m_qNames[nSlot] : 0);
    return bInUse;
}

void CRawModel::DrawArrays(GLenum eMode)
{
    if (m_bFunctionsReady && m_nVertexCount > 0)
        glDrawArrays(eMode, 0, GLsizei(m_nVertexCount));
}

void CRawModel::DrawElements(GLenum eMode, GLenum eIndexType, qint64 nCount)
{
    // The null pointer is a byte offset: drawing starts at the first index of the bound element
    // buffer.
    if (m_bFunctionsReady && nCount > 0)
        glDrawElements(eMode, GLsizei(nCount), eIndexType, nullptr);
}

void CSurfaceRawModel::DrawEdges(GLenum eMode)
{
    if (BindIndexBuffer(0))
        DrawElements(eMode, GL_UNSIGNED_INT, m_nEdgeCount);
}

void CSurfaceRawModel::DrawTriangles()
{
    // The strip is preferred when it has both a count and a buffer. If slot 3 is not in use, the
    // failed bind leaves no element buffer bound and the plain triangle list in slot 1 is bound
    // instead.
    if (m_nTriangleStripCount > 0 && BindIndexBuffer(3)) {
        DrawElements(GL_TRIANGLE_STRIP, GL_UNSIGNED_INT, m_nTriangleStripCount);
        return;
    }
    if (BindIndexBuffer(1))
        DrawElements(GL_TRIANGLES, GL_UNSIGNED_INT, m_nTriangleCount);
}

void CSurfaceRawModel::DrawOutline()
{
    if (BindIndexBuffer(2))
        DrawElements(GL_LINE_STRIP, GL_UNSIGNED_INT, m_nOutlineCount);
}

// Reuses an edge or outline index list as points, so a vertex listed several times is drawn as
// often.
void CSurfaceRawModel::DrawPoints(int nSlot)
{
    if (BindIndexBuffer(nSlot))
        DrawElements(GL_POINTS, GL_UNSIGNED_INT, nSlot == 2 ? m_nOutlineCount : m_nEdgeCount);
}
