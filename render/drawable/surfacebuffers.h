#pragma once
// The GPU buffers of one surface display mode: one vertex buffer per
// attribute location and three element buffers (slot 0 the edge list, slot 1
// the triangle list, slot 2 the outline list). Attribute pointers are set at
// every bind, so the model needs no vertex array object and works on any 2.1
// context. All calls need the context that created the buffers.

#include <QVector>
#include <QtGlobal>

class CSurfaceBufferModel
{
public:
    CSurfaceBufferModel();
    ~CSurfaceBufferModel();
    CSurfaceBufferModel(const CSurfaceBufferModel&) = delete;
    CSurfaceBufferModel& operator=(const CSurfaceBufferModel&) = delete;

    // Marks the model as existing; buffers are made by the uploads.
    void Create();
    bool IsNull() const { return !m_bCreated; }
    // Frees every buffer (context current) and makes the model null again.
    void Destroy();

    // Uploads nStride x nCount bytes into the attribute's buffer and records
    // it as enabled (nType GL_DOUBLE or GL_FLOAT, static usage).
    void SetVertexAttribute(int nIndex, int nTupleSize, int nStride, qint64 nCount, const void* pData, quint32 nType);
    void SetIndexBuffer(const QVector<quint32>& qIndices, int nSlot);
    qint64 GetIndexCount(int nSlot) const { return m_nIndexCounts[nSlot]; }

    // Binds the recorded attributes; Release disables them again.
    void Bind();
    void Release();

    void DrawArrays(quint32 nMode);
    void DrawPoints(int nSlot);
    void DrawEdges(quint32 nMode);
    void DrawTriangles();
    void DrawOutline();

    qint64 m_nVertexCount = 0;
    bool m_bHasData = false;

private:
    void DrawElements(int nSlot, quint32 nMode);

    struct SAttribute
    {
        quint32 m_nBuffer = 0;
        int m_nTupleSize = 0;
        int m_nStride = 0;
        quint32 m_nType = 0;
        bool m_bEnabled = false;
    };
    bool m_bCreated = false;
    SAttribute m_qAttributes[7];
    quint32 m_nIndexBuffers[3] = {0, 0, 0};
    qint64 m_nIndexCounts[3] = {0, 0, 0};
};
