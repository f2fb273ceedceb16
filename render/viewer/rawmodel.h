#pragma once
// The GPU side of a drawable's geometry: one vertex array object, one buffer
// per uploaded vertex attribute and up to five element buffers. Slots 0 to 4
// are element buffers (0 edges, 1 triangles, 2 outline); attribute index i
// uses slot i + 5. Models own their GL objects and are never copied.

#include <QOpenGLExtraFunctions>
#include <QVector>

#include <functional>

class QOpenGLVertexArrayObject;

class CRawModel : public QOpenGLExtraFunctions
{
public:
    CRawModel();
    ~CRawModel();
    CRawModel(const CRawModel&) = delete;
    CRawModel& operator=(const CRawModel&) = delete;

    virtual void Bind();
    virtual bool IsNull() const;
    // True when it made a new vertex array object in the current context.
    virtual bool Create();
    virtual void Release();

    GLuint GetBuffer(int nSlot);
    // Uploads one tightly packed attribute array (stride = element size).
    void SetVertexAttribute(int nIndex, int nComponents, qint64 nStride, qint64 nVertexCount, const void* pData,
                            GLenum eType, GLenum eUsage = GL_STATIC_DRAW);
    // The same, with the bytes written by fnFill straight into the new
    // buffer's storage (no array of the caller's to copy from).
    void FillVertexAttribute(int nIndex, int nComponents, qint64 nStride, qint64 nVertexCount, GLenum eType,
                             const std::function<void(void*)>& fnFill);
    void SetIndexBuffer(const QVector<quint32>& qIndices, int nSlot);
    void SetIndexBuffer(const quint32* pIndices, qint64 nCount, int nSlot);
    // nCount indices written by fnFill straight into the slot's new buffer.
    void FillIndexBuffer(qint64 nCount, int nSlot, const std::function<void(quint32*)>& fnFill);
    // Binds the slot's element buffer; a slot not in use binds none and
    // answers false, so nothing is drawn from a stale buffer.
    bool BindIndexBuffer(int nSlot);
    void DrawArrays(GLenum eMode);
    void DrawElements(GLenum eMode, GLenum eIndexType, qint64 nCount);

    bool IsSlotInUse(int nSlot) const { return nSlot >= 0 && nSlot < m_qInUse.size() && m_qInUse[nSlot]; }
    int GetSlotCount() const { return m_qNames.size(); }
    const QVector<int>& GetAttributeIndices() const { return m_qAttributes; }

    bool m_bHasGeometry = false;
    qint64 m_nVertexCount = 0;

protected:
    void ResolveFunctions();
    // Gives the bound buffer of the target nBytes of new storage filled by
    // fnFill: mapped where the context maps buffers, else through a copy.
    void FillBoundBuffer(GLenum eTarget, qint64 nBytes, const std::function<void(void*)>& fnFill);
    // Binds the attribute's buffer for fnUpload, then points the attribute
    // at it.
    void UploadAttribute(int nIndex, int nComponents, qint64 nStride, GLenum eType,
                         const std::function<void()>& fnUpload);

    bool m_bFunctionsReady = false;
    bool m_bMapsBuffers = false;
    QOpenGLVertexArrayObject* m_pVao = nullptr;
    QVector<GLuint> m_qNames;
    QVector<bool> m_qInUse;
    QVector<int> m_qAttributes;
};

class CSurfaceRawModel : public CRawModel
{
public:
    void DrawEdges(GLenum eMode);
    void DrawTriangles();
    void DrawOutline();
    // Slot 2 draws the outline count, any other slot the edge count.
    void DrawPoints(int nSlot);

    qint64 m_nOutlineCount = 0;
    qint64 m_nEdgeCount = 0;
    qint64 m_nTriangleCount = 0;
    // When set (slot 3), the triangles of a whole lattice as one strip with
    // degenerate joins: the same triangles with a third of the indices and
    // each vertex fetched once per row instead of through the index cache.
    qint64 m_nTriangleStripCount = 0;
};
