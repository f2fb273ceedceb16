#include "render/viewer/drawbatches.h"

#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/glrelease.h"
#include "core/threadpool.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace {
bool g_bBatchesEnabled = true;
} // namespace

void CDrawBatches::SetEnabled(bool bEnabled)
{
    g_bBatchesEnabled = bEnabled;
}

bool CDrawBatches::IsEnabled()
{
    return g_bBatchesEnabled;
}

CDrawableSet::CDrawableSet() : m_qBits(Bits / 64, 0) {}

void CDrawableSet::Seal()
{
    std::sort(m_qDrawables.begin(), m_qDrawables.end());
    m_qDrawables.erase(std::unique(m_qDrawables.begin(), m_qDrawables.end()), m_qDrawables.end());
    for (const IDrawable* p : m_qDrawables) {
        const size_t h = Hash(p);
        m_qBits[h >> 6] |= quint64(1) << (h & 63);
    }
}

// Buffers left (a view closed without its context, or while batches were
// off) go in the current context or wait for the shared one.
CDrawBatches::~CDrawBatches()
{
    Clear();
}

void CDrawBatches::CarryHighlights(quint64 nFrom, quint64 nTo, const CDrawableSet& qChanged,
                                   std::vector<qint64> qBlocks)
{
    // A kept run's members and the drawable after it had the run's
    // highlight under the count it was kept under (a drawable of another
    // highlight has another batch key and ends a kept run): kept under
    // nFrom or a later count and unchanged since nFrom, they have it under
    // nTo. The runs kept under the range carried so far hold under its end:
    // when that is nFrom or later, they hold under nTo too.
    if (m_nCarryFrom <= m_nCarryTo && nFrom <= m_nCarryTo)
        m_nCarryFrom = std::min(m_nCarryFrom, nFrom);
    else
        m_nCarryFrom = nFrom;
    m_nCarryTo = nTo;
    // A run and the drawable after it lie in one id block, and its batch is
    // keyed by its first member's id: the runs that may hold a changed
    // drawable are those of the changed drawables' blocks.
    std::sort(qBlocks.begin(), qBlocks.end());
    qBlocks.erase(std::unique(qBlocks.begin(), qBlocks.end()), qBlocks.end());
    for (const qint64 nBlock : qBlocks)
        for (qint64 nId = nBlock * MembersPerBatch; nId < (nBlock + 1) * MembersPerBatch; ++nId)
            for (const bool bHighlightPass : {false, true}) {
                const auto it = m_qBatches.find(BatchId(nId, bHighlightPass));
                if (it == m_qBatches.end())
                    continue;
                SBatch& s = it->second;
                if ((s.m_pEnd && qChanged.Contains(s.m_pEnd))
                    || std::any_of(s.m_qMembers.begin(), s.m_qMembers.end(),
                                   [&](const IDrawable* p) { return qChanged.Contains(p); }))
                    s.m_nHighlightEpoch = Touched;
            }
}

void CDrawBatches::BeginFrame()
{
    m_qPending.clear();
}

void CDrawBatches::Compile(SBatch& s, IDrawable* const* pMembers, size_t nMembers, const SDrawBatchKey& sKey,
                           bool bHighlightPass)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    s.m_sKey = sKey;
    s.m_qRevisions = m_qScratchRevisions;
    Record(s, pMembers, nMembers, bHighlightPass, pGl, m_sScratch);
    Send(s, m_sScratch.m_qVertices);
}

void CDrawBatches::Record(SBatch& s, IDrawable* const* pMembers, size_t nMembers, bool bHighlightPass,
                          QOpenGLFunctions_2_1* pGl, SScratch& w)
{
    s.m_qIds.resize(nMembers);
    SBox& b = s.m_sBox;
    b = SBox();
    b.m_bAll = nMembers == 0;
    b.m_dMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    b.m_dMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (size_t k = 0; k < nMembers; ++k) {
        const DVector3D& dMin = pMembers[k]->GetBoundsMin();
        const DVector3D& dMax = pMembers[k]->GetBoundsMax();
        if (!(dMin.x <= dMax.x && dMin.y <= dMax.y && dMin.z <= dMax.z) || !pMembers[k]->DrawsWithinGrownBox())
            b.m_bAll = true;
        b.m_dMin = DVector3D(std::min(b.m_dMin.x, dMin.x), std::min(b.m_dMin.y, dMin.y), std::min(b.m_dMin.z, dMin.z));
        b.m_dMax = DVector3D(std::max(b.m_dMax.x, dMax.x), std::max(b.m_dMax.y, dMax.y), std::max(b.m_dMax.z, dMax.z));
        b.m_dLineThickness = std::max(b.m_dLineThickness, pMembers[k]->GetLineThickness());
    }
    w.m_qRecording.Clear();
    {
        const CListBatchScope qBatch(&w.m_qRecording, pGl);
        for (size_t k = 0; k < nMembers; ++k) {
            s.m_qIds[k] = MemberSlot(pMembers[k]->GetId());
            pMembers[k]->EmitBatchList(bHighlightPass);
        }
    }
    // (The highlight sub-passes draw without the depth test.)
    Upload(s, !bHighlightPass, w);
}

namespace {

// The indices of a primitive a draw's indices make (1 points, 2 lines, 3
// triangles), 0 for the kinds that join their vertices.
int PrimitiveSize(unsigned int eMode)
{
    switch (eMode) {
    case GL_POINTS:
        return 1;
    case GL_LINES:
        return 2;
    case GL_TRIANGLES:
        return 3;
    default:
        return 0;
    }
}

} // namespace

namespace {

// The types an attribute's array is sent in: floats, or integers the
// driver turns into the same floats (not normalized) when every value of
// the array is one (the normals of faces along the axes, -1, 0 and 1).
enum EVertexType : quint8 { VertexFloat, VertexShort, VertexByte };

GLenum GlVertexType(quint8 nType)
{
    return nType == VertexByte ? GL_BYTE : nType == VertexShort ? GL_SHORT : GL_FLOAT;
}

// The components sent of an array of nComponents of the type: integers
// fill the four bytes (or eight) a vertex's array takes, as four of one
// byte, or two or four of two bytes, the driver fetching them whole; the
// components added hold the values an attribute has where its array has
// none (0, 0, 1), so a shader's attribute of any size reads what it did.
int SentComponents(quint8 nType, int nComponents)
{
    return nType == VertexFloat ? nComponents : nType == VertexShort && nComponents <= 2 ? 2 : 4;
}

// The bytes of a vertex's array of the type.
int VertexTypeBytes(quint8 nType, int nComponents)
{
    return SentComponents(nType, nComponents) * (nType == VertexByte ? 1 : nType == VertexShort ? 2 : 4);
}

// The value of an added component c.
constexpr int DefaultComponent(int c)
{
    return c == 3 ? 1 : 0;
}

// The least type that holds every value of an attribute's array exactly
// (pFirst: its first vertex's first value; a value of integer bits alone,
// so -0 and NaN stay floats). Looked at a block of vertices at a time,
// without a branch per value: most arrays of floats end at their first.
template <int N>
quint8 VertexType(const float* pFirst, size_t nVertices, int nFloats, int nComponents)
{
    const int nC = N > 0 ? N : nComponents;
    int nMin = 0, nMax = 0;
    constexpr size_t Block = 64;
    for (size_t v0 = 0; v0 < nVertices; v0 += Block) {
        quint32 nDiffer = 0;
        const size_t v1 = std::min(nVertices, v0 + Block);
        for (size_t v = v0; v < v1; ++v) {
            const float* p = pFirst + v * size_t(nFloats);
            for (int c = 0; c < nC; ++c) {
                const float f = p[c];
                // (NaN goes to -32768.)
                const int n = int(std::min(32767.0f, std::max(-32768.0f, f)));
                const float g = float(n);
                quint32 a, b;
                std::memcpy(&a, &f, sizeof a);
                std::memcpy(&b, &g, sizeof b);
                nDiffer |= a ^ b;
                nMin = std::min(nMin, n);
                nMax = std::max(nMax, n);
            }
        }
        if (nDiffer != 0)
            return VertexFloat;
    }
    return nMin >= -128 && nMax <= 127 ? VertexByte : VertexShort;
}

quint8 VertexType(const float* pFirst, size_t nVertices, int nFloats, int nComponents)
{
    switch (nComponents) {
    case 1:
        return VertexType<1>(pFirst, nVertices, nFloats, nComponents);
    case 3:
        return VertexType<3>(pFirst, nVertices, nFloats, nComponents);
    default:
        return VertexType<0>(pFirst, nVertices, nFloats, nComponents);
    }
}

// Component c of an array of the type into the vertices sent from pOut
// on (nStride bytes apart), from the recording's from pIn (nFloats apart):
// the value, or the added component's.
void PackComponent(quint8 nType, int c, int nComponents, const float* pIn, int nFloats, unsigned char* pOut,
                   int nStride, size_t nVertices)
{
    const int nSize = nType == VertexByte ? 1 : nType == VertexShort ? 2 : 4;
    unsigned char* pAt = pOut + c * nSize;
    for (size_t v = 0; v < nVertices; ++v, pAt += nStride) {
        const float f = c < nComponents ? pIn[v * size_t(nFloats) + size_t(c)] : float(DefaultComponent(c));
        if (nType == VertexByte) {
            *pAt = static_cast<unsigned char>(qint8(int(f)));
        } else if (nType == VertexShort) {
            const qint16 n = qint16(int(f));
            std::memcpy(pAt, &n, sizeof n);
        } else {
            std::memcpy(pAt, &f, sizeof f);
        }
    }
}

// An array of N components of the type (four sent for integers of three).
template <quint8 Type, int N>
void PackArray(const float* pIn, int nFloats, unsigned char* pOut, int nStride, size_t nVertices)
{
    for (size_t v = 0; v < nVertices; ++v, pIn += nFloats, pOut += nStride) {
        if (Type == VertexFloat) {
            std::memcpy(pOut, pIn, N * sizeof(float));
        } else if (Type == VertexByte) {
            for (int c = 0; c < 4; ++c)
                pOut[c] = static_cast<unsigned char>(qint8(c < N ? int(pIn[c]) : DefaultComponent(c)));
        } else {
            qint16 n[4];
            for (int c = 0; c < 4; ++c)
                n[c] = qint16(c < N ? int(pIn[c]) : DefaultComponent(c));
            std::memcpy(pOut, n, sizeof n);
        }
    }
}

} // namespace

void CDrawBatches::PackVertices(SDraw& d, SScratch& w)
{
    const SListRecording& r = w.m_qRecording;
    d.m_qLayouts.clear();
    std::vector<unsigned char>& qOut = w.m_qVertices;
    qOut.clear();
    for (size_t nLayout = 0; nLayout < r.m_qLayouts.size(); ++nLayout) {
        const SListRecording::SLayout& l = r.m_qLayouts[nLayout];
        const size_t nEnd = nLayout + 1 < r.m_qLayouts.size() ? r.m_qLayouts[nLayout + 1].m_nFirstFloat
                                                              : r.m_qVertices.size();
        const size_t nVertices = l.m_nFloats > 0 ? (nEnd - l.m_nFirstFloat) / size_t(l.m_nFloats) : 0;
        const float* pFirst = r.m_qVertices.data() + l.m_nFirstFloat;
        SDraw::SLayout o;
        o.m_nByteOffset = qOut.size();
        int nStride = 0;
        for (int a = 0; a < 7; ++a) {
            o.m_nOffset[a] = -1;
            o.m_nComponents[a] = qint8(l.m_nComponents[a]);
            o.m_nType[a] = VertexFloat;
            if (l.m_nOffset[a] < 0)
                continue;
            o.m_nType[a] = VertexType(pFirst + l.m_nOffset[a], nVertices, l.m_nFloats, l.m_nComponents[a]);
            o.m_nOffset[a] = qint8(nStride);
            o.m_nComponents[a] = qint8(SentComponents(o.m_nType[a], l.m_nComponents[a]));
            nStride += VertexTypeBytes(o.m_nType[a], l.m_nComponents[a]);
        }
        o.m_nStride = nStride;
        d.m_qLayouts.push_back(o);
        qOut.resize(o.m_nByteOffset + nVertices * size_t(nStride), 0);
        unsigned char* pOut = qOut.data() + o.m_nByteOffset;
        for (int a = 0; a < 7; ++a) {
            if (o.m_nOffset[a] < 0)
                continue;
            const float* pIn = pFirst + l.m_nOffset[a];
            unsigned char* pAt = pOut + o.m_nOffset[a];
            const int nComponents = l.m_nComponents[a];
            if (o.m_nType[a] == VertexFloat && nComponents == 3)
                PackArray<VertexFloat, 3>(pIn, l.m_nFloats, pAt, nStride, nVertices);
            else if (o.m_nType[a] == VertexByte && nComponents == 3)
                PackArray<VertexByte, 3>(pIn, l.m_nFloats, pAt, nStride, nVertices);
            else if (o.m_nType[a] == VertexShort && nComponents == 3)
                PackArray<VertexShort, 3>(pIn, l.m_nFloats, pAt, nStride, nVertices);
            else
                for (int c = 0; c < o.m_nComponents[a]; ++c)
                    PackComponent(o.m_nType[a], c, nComponents, pIn, l.m_nFloats, pAt, nStride, nVertices);
        }
    }
}

void CDrawBatches::Upload(SBatch& s, bool bDepthTested, SScratch& w)
{
    const SListRecording& r = w.m_qRecording;
    SDraw& d = s.m_sDraw;
    d.m_qSteps.clear();
    PackVertices(d, w);
    // The draws as one index list; a draw open (mode, its first index in
    // the list) takes the next of its kind while no other step comes
    // between.
    std::vector<quint32>& q = w.m_qIndices;
    q.clear();
    unsigned int eOpen = 0;
    size_t nOpenFirst = 0;
    bool bOpen = false;
    // The line strips of the open lines draw lately taken, by the hash of
    // their indices: a zone's face outlines and the outlines of the
    // conditions over whole faces are the same strips of the same
    // vertices, half the segments at 8,000 zones. Only within one merged
    // draw (no constant between) and under the depth test: the strip drawn
    // again changes no sample, as its every fragment meets the depth the
    // first one left (or a nearer one) and fails GL_LESS.
    struct SStripSeen
    {
        quint64 m_nHash = 0;
        const quint32* m_pIndices = nullptr;
        size_t m_nCount = 0;
    };
    constexpr size_t StripsSeen = 32;
    SStripSeen qSeen[StripsSeen];
    size_t nSeen = 0;
    const auto fnStripHash = [](const quint32* p, size_t n) {
        quint64 h = quint64(n) * 0x9e3779b97f4a7c15ull;
        for (size_t j = 0; j < n; ++j)
            h = (h ^ p[j]) * 0xff51afd7ed558ccdull;
        return h;
    };
    // Whether the strip repeats one taken since the lines draw opened;
    // else it is noted.
    const auto fnStripRepeats = [&](const quint32* p, size_t n) {
        const quint64 h = fnStripHash(p, n);
        for (size_t k = 0; k < std::min(nSeen, StripsSeen); ++k) {
            const SStripSeen& e = qSeen[k];
            if (e.m_nHash == h && e.m_nCount == n && std::equal(p, p + n, e.m_pIndices))
                return true;
        }
        qSeen[nSeen % StripsSeen] = SStripSeen{h, p, n};
        ++nSeen;
        return false;
    };
    // The segments of the lines draw that repeat one before them in it
    // (the same two vertices in the same order: a segment drawn the other
    // way may take other pixels) are left out, the others kept in order:
    // what the strips alike above leave of segments that strips share (a
    // third of the segments left at 8,000 zones).
    const auto fnDropRepeatedSegments = [&]() {
        const size_t nSegments = (q.size() - nOpenFirst) / 2;
        if (nSegments < 2)
            return;
        size_t nSlots = 64;
        int nShift = 64 - 6;
        while (nSlots < 2 * nSegments) {
            nSlots *= 2;
            --nShift;
        }
        std::vector<quint64>& qSlots = w.m_qSegments;
        qSlots.assign(nSlots, ~quint64(0));
        quint64* pSlots = qSlots.data();
        quint32* pIndices = q.data();
        size_t nKept = nOpenFirst;
        for (size_t k = nOpenFirst; k + 1 < q.size(); k += 2) {
            const quint64 nKey = (quint64(pIndices[k]) << 32) | pIndices[k + 1];
            bool bRepeated = false;
            for (size_t h = size_t((nKey * 0x9e3779b97f4a7c15ull) >> nShift);; h = (h + 1) & (nSlots - 1)) {
                if (pSlots[h] == nKey) {
                    bRepeated = true;
                    break;
                }
                if (pSlots[h] == ~quint64(0)) {
                    pSlots[h] = nKey;
                    break;
                }
            }
            if (bRepeated)
                continue;
            pIndices[nKept] = pIndices[k];
            pIndices[nKept + 1] = pIndices[k + 1];
            nKept += 2;
        }
        q.resize(nKept);
        // What a large draw grew is let go of, as the indices'.
        if (qSlots.capacity() > (size_t(1) << 20))
            std::vector<quint64>().swap(qSlots);
    };
    auto fnClose = [&]() {
        if (bOpen && bDepthTested && eOpen == GL_LINES)
            fnDropRepeatedSegments();
        if (bOpen && q.size() > nOpenFirst) {
            SDraw::SStep t;
            t.m_eKind = SDraw::StepDraw;
            t.m_eMode = eOpen;
            t.m_nCount = quint32(q.size() - nOpenFirst);
            const auto qRange = std::minmax_element(q.begin() + std::ptrdiff_t(nOpenFirst), q.end());
            t.m_nMin = *qRange.first;
            t.m_nMax = *qRange.second;
            // A byte offset once the index type is known.
            t.m_nByteOffset = nOpenFirst;
            d.m_qSteps.push_back(t);
        }
        bOpen = false;
        nSeen = 0;
    };
    // A line strip's segments as lines, the strip's inner vertices twice
    // (written in place: about 2.5 million indices at 8,000 zones).
    auto fnStripAsLines = [&q](const quint32* p, size_t n) {
        const size_t nAt = q.size();
        q.resize(nAt + 2 * (n - 1));
        quint32* pOut = q.data() + nAt;
        for (size_t j = 0; j + 1 < n; ++j) {
            *pOut++ = p[j];
            *pOut++ = p[j + 1];
        }
    };
    for (size_t nStep = 0; nStep < r.m_qSteps.size(); ++nStep) {
        const SListRecording::SStep& t = r.m_qSteps[nStep];
        if (t.m_eKind != SListRecording::StepDraw) {
            fnClose();
            SDraw::SStep o;
            o.m_eKind = t.m_eKind == SListRecording::StepLayout ? SDraw::StepLayout : SDraw::StepConstant;
            o.m_nAttr = t.m_nAttr;
            o.m_nComponents = t.m_nComponents;
            o.m_nCount = quint32(t.m_nFirst);
            std::copy(t.m_f, t.m_f + 3, o.m_f);
            d.m_qSteps.push_back(o);
            continue;
        }
        const quint32* p = r.m_qIndices.data() + t.m_nFirst;
        const size_t n = t.m_nCount;
        const unsigned int eMode = t.m_eMode;
        const int nSize = PrimitiveSize(eMode);
        if (n == 0)
            continue;
        // The next step, when it is a draw: a line strip followed by lines
        // or a line strip goes as lines.
        const SListRecording::SStep* pNext =
            nStep + 1 < r.m_qSteps.size() && r.m_qSteps[nStep + 1].m_eKind == SListRecording::StepDraw
            ? &r.m_qSteps[nStep + 1]
            : nullptr;
        const bool bOpenLines = bOpen && eOpen == GL_LINES && (q.size() - nOpenFirst) % 2 == 0;
        if (eMode == GL_LINE_STRIP && n >= 2
            && (bOpenLines || (pNext && (pNext->m_eMode == GL_LINE_STRIP || pNext->m_eMode == GL_LINES)))) {
            if (!bOpenLines) {
                fnClose();
                bOpen = true;
                eOpen = GL_LINES;
                nOpenFirst = q.size();
            }
            if (bDepthTested && fnStripRepeats(p, n))
                continue;
            fnStripAsLines(p, n);
            continue;
        }
        if (bOpen && eOpen == eMode && nSize != 0 && (q.size() - nOpenFirst) % size_t(nSize) == 0
            && n % size_t(nSize) == 0) {
            q.insert(q.end(), p, p + n);
            continue;
        }
        if (bOpen && eOpen == GL_TRIANGLE_STRIP && eMode == GL_TRIANGLE_STRIP && q.size() - nOpenFirst >= 3 && n >= 3) {
            // Joined by triangles of no area, the winding of the next
            // strip's first triangle kept.
            const size_t nTriangles = q.size() - nOpenFirst - 2;
            q.push_back(q.back());
            q.push_back(p[0]);
            if (nTriangles % 2 != 0)
                q.push_back(p[0]);
            q.insert(q.end(), p, p + n);
            continue;
        }
        fnClose();
        bOpen = true;
        eOpen = eMode;
        nOpenFirst = q.size();
        q.insert(q.end(), p, p + n);
        // Kinds that join their vertices other than strips take no other
        // draw.
        if (nSize == 0 && eMode != GL_TRIANGLE_STRIP)
            fnClose();
    }
    fnClose();
    // Every index lies in a draw, so the draws' greatest indices tell
    // whether 16 bits hold them all.
    const bool bShort = std::all_of(d.m_qSteps.begin(), d.m_qSteps.end(), [](const SDraw::SStep& t) {
        return t.m_eKind != SDraw::StepDraw || t.m_nMax <= 0xffffu;
    });
    d.m_nIndexType = bShort ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const size_t nIndexBytes = bShort ? 2 : 4;
    // The indices follow the vertices in the one buffer, from a multiple of
    // their size: a buffer object of the driver's own and its copy's
    // alignment cost a few hundred bytes a batch more.
    std::vector<unsigned char>& qData = w.m_qVertices;
    const size_t nIndicesAt = (qData.size() + 3) / 4 * 4;
    for (SDraw::SStep& t : d.m_qSteps)
        if (t.m_eKind == SDraw::StepDraw)
            t.m_nByteOffset = nIndicesAt + t.m_nByteOffset * nIndexBytes;
    qData.resize(nIndicesAt + q.size() * nIndexBytes, 0);
    if (bShort) {
        quint16* pOut = reinterpret_cast<quint16*>(qData.data() + nIndicesAt);
        for (size_t k = 0; k < q.size(); ++k)
            pOut[k] = quint16(q[k]);
    } else {
        std::memcpy(qData.data() + nIndicesAt, q.data(), q.size() * 4);
    }
    // What a large batch grew is let go of, as its recording's.
    constexpr size_t KeptIndices = size_t(1) << 20;
    if (q.capacity() > KeptIndices)
        std::vector<quint32>().swap(q);
    d.m_qSteps.shrink_to_fit();
    d.m_qLayouts.shrink_to_fit();
}

void CDrawBatches::Send(SBatch& s, std::vector<unsigned char>& qData)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    // A new buffer for a batch compiled again: the software driver waits
    // for the frames that still read a buffer before it writes it again,
    // while one let go of stays with those frames.
    Release(s);
    GLuint nName = 0;
    pGl->glGenBuffers(1, &nName);
    s.m_nList = nName;
    pGl->glBindBuffer(GL_ARRAY_BUFFER, s.m_nList);
    pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(qData.size()), qData.data(), GL_STATIC_DRAW);
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    constexpr size_t KeptBytes = size_t(1) << 22;
    if (qData.capacity() > KeptBytes)
        std::vector<unsigned char>().swap(qData);
}

void CDrawBatches::Release(SBatch& s)
{
    const GLuint nName = s.m_nList;
    if (nName != 0)
        ReleaseBuffers(&nName, 1);
    s.m_nList = 0;
}

namespace {
// A drawable's highlight: 1 selected, 2 previewed.
int HighlightOf(const IDrawable* p)
{
    return (p->IsSelectionHighlighted(true) ? 1 : 0) | (p->IsPreviewHighlighted(true) ? 2 : 0);
}
} // namespace

bool CDrawBatches::KeptRunAt(const SBatch& s, const std::vector<IDrawable*>& q, size_t i, const SFrameState& f) const
{
    if (!s.m_bKept || s.m_nList == 0 || s.m_bDisplayLists != f.m_bDisplayLists || s.m_nUnregistered != f.m_nUnregistered)
        return false;
    const size_t m = s.m_qMembers.size();
    if (m > q.size() - i)
        return false;
    const bool bStamps = s.m_nTouches != f.m_nTouches;
    const bool bHighlights = KeptEpoch(s) != f.m_nHighlightEpoch || s.m_nSwitches != f.m_nSwitches
        || s.m_nSimulation != f.m_nSimulation;
    if (!bStamps && !bHighlights) {
        // The members alone (a steady frame of many zones asks every run).
        if (m > 0 && std::memcmp(&q[i], s.m_qMembers.data(), m * sizeof(IDrawable*)) != 0)
            return false;
    } else {
        for (size_t k = 0; k < m; ++k) {
            const IDrawable* p = q[i + k];
            if (p != s.m_qMembers[k] || (bStamps && p->GetStateStamp() != s.m_qStamps[k])
                || (bHighlights && HighlightOf(p) != s.m_nHighlight))
                return false;
        }
    }
    // Ended by the group's end, the id block or the size, the run is whole
    // whatever followed it before; else the drawable after it must be the
    // one that did not join it then, unchanged.
    const size_t j = i + m;
    if (j >= q.size() || m >= size_t(MembersPerBatch) || q[j]->GetId() / MembersPerBatch != q[i]->GetId() / MembersPerBatch)
        return true;
    return q[j] == s.m_pEnd && (!bStamps || q[j]->GetStateStamp() == s.m_nEndStamp);
}

void CDrawBatches::KeepRun(SBatch& s, const std::vector<IDrawable*>& q, size_t i, size_t j, const SFrameState& f)
{
    s.m_bKept = true;
    s.m_bDisplayLists = f.m_bDisplayLists;
    s.m_nUnregistered = f.m_nUnregistered;
    s.m_nTouches = f.m_nTouches;
    s.m_nHighlightEpoch = f.m_nHighlightEpoch;
    s.m_nSwitches = f.m_nSwitches;
    s.m_nSimulation = f.m_nSimulation;
    s.m_qMembers.assign(q.begin() + std::ptrdiff_t(i), q.begin() + std::ptrdiff_t(j));
    s.m_nHighlight = HighlightOf(q[i]);
    s.m_qStamps.resize(j - i);
    // The switches read are those of the group's first drawable's
    // simulation: a run of another simulation's drawables is not kept.
    for (size_t k = i; k < j; ++k) {
        s.m_qStamps[k - i] = q[k]->GetStateStamp();
        if (q[k]->GetSimulationId() != f.m_nSimulation)
            s.m_bKept = false;
    }
    if (!s.m_bKept)
        return;
    // A drawable of another highlight after the run may join it once its
    // highlight is the run's: the run is not kept past it.
    s.m_pEnd = nullptr;
    if (j < q.size() && j - i < size_t(MembersPerBatch) && q[j]->GetId() / MembersPerBatch == q[i]->GetId() / MembersPerBatch) {
        if (HighlightOf(q[j]) != s.m_nHighlight) {
            s.m_bKept = false;
            return;
        }
        s.m_pEnd = q[j];
        s.m_nEndStamp = q[j]->GetStateStamp();
    }
}

void CDrawBatches::Plan(qint64 nViewId, const std::vector<IDrawable*>& qDrawables, std::vector<SRun>& qRuns,
                        bool bCompile, bool bHighlightPass)
{
    qRuns.clear();
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    const size_t n = qDrawables.size();
    SFrameState f;
    f.m_bDisplayLists = UseDisplayLists();
    f.m_nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(nViewId);
    f.m_nTouches = IDrawable::StateTouches();
    f.m_nHighlightEpoch = HighlightEpoch();
    if (n > 0) {
        // A group holds the drawables of one simulation.
        const SDrawableServices& sServices = DrawableServices();
        const qint64 nSimulation = qDrawables.front()->GetSimulationId();
        f.m_nSimulation = nSimulation;
        f.m_nSwitches = (sServices.SelectHighlightEnabled(nSimulation) + 1) * 4
            + sServices.PreviewHighlightEnabled(nSimulation) + 1;
    }
    const quint64 nUnregistered = f.m_nUnregistered;
    // The key of drawable i when already asked (the one that ended a run).
    SDrawBatchKey sKey, sNext;
    bool bNextKnown = false, bNextBatchable = false;
    size_t i = 0;
    auto fnSingle = [&qRuns](size_t nAt) {
        if (!qRuns.empty() && qRuns.back().m_nList == 0 && qRuns.back().m_nFirst + qRuns.back().m_nCount == nAt)
            ++qRuns.back().m_nCount;
        else
            qRuns.push_back(SRun{nAt, 1, 0});
    };
    while (i < n) {
        IDrawable* p = qDrawables[i];
        if (pGl && !m_qBatches.empty()) {
            const auto it = m_qBatches.find(BatchId(p->GetId(), bHighlightPass));
            if (it != m_qBatches.end() && KeptRunAt(it->second, qDrawables, i, f)) {
                SBatch& s = it->second;
                Q_ASSERT([&] {
                    SDrawBatchKey sNow;
                    for (size_t k = i; k < i + s.m_qMembers.size(); ++k)
                        if (!qDrawables[k]->GetBatchKey(sNow, bHighlightPass) || sNow != s.m_sKey)
                            return false;
                    return true;
                }());
                // Found as kept under today's counts: the next frame asks
                // no stamp while they stay.
                s.m_nTouches = f.m_nTouches;
                if (s.m_nSimulation == f.m_nSimulation) {
                    // (The members are of that simulation.)
                    s.m_nHighlightEpoch = f.m_nHighlightEpoch;
                    s.m_nSwitches = f.m_nSwitches;
                }
                s.m_bUsed = true;
                qRuns.push_back(SRun{i, s.m_qMembers.size(), s.m_nList, &s.m_sBox, &s.m_sDraw, bHighlightPass});
                i += s.m_qMembers.size();
                bNextKnown = false;
                continue;
            }
        }
        bool bBatchable;
        if (bNextKnown) {
            bBatchable = bNextBatchable;
            sKey = sNext;
            bNextKnown = false;
        } else {
            sKey = SDrawBatchKey();
            bBatchable = pGl && p->GetBatchKey(sKey, bHighlightPass);
        }
        if (!bBatchable) {
            fnSingle(i++);
            continue;
        }
        const qint64 nBlock = p->GetId() / MembersPerBatch;
        size_t j = i + 1;
        while (j < n && j - i < size_t(MembersPerBatch) && qDrawables[j]->GetId() / MembersPerBatch == nBlock) {
            if (j + PrefetchAhead < n)
                PrefetchObject(qDrawables[j + PrefetchAhead]);
            if (j + PrefetchAhead / 2 < n)
                qDrawables[j + PrefetchAhead / 2]->PrefetchLists(0);
            if (j + 2 < n)
                qDrawables[j + 2]->PrefetchLists(1);
            sNext = SDrawBatchKey();
            bNextBatchable = qDrawables[j]->GetBatchKey(sNext, bHighlightPass);
            if (!bNextBatchable || sNext != sKey) {
                bNextKnown = true;
                break;
            }
            ++j;
        }
        if (j - i < 2) {
            // One alone draws as it always did.
            fnSingle(i++);
            continue;
        }
        m_qScratchRevisions.resize(j - i);
        for (size_t k = i; k < j; ++k)
            m_qScratchRevisions[k - i] = MemberRevision(qDrawables[k]->PrepareBatchMember());
        SBatch& s = m_qBatches[BatchId(p->GetId(), bHighlightPass)];
        // (The run's members lie in the block of the id the batch is keyed
        // by, as the batch's did.)
        bool bCurrent = s.m_nList != 0 && s.m_sKey == sKey && s.m_qIds.size() == j - i
            && s.m_qRevisions == m_qScratchRevisions
            && std::find(m_qScratchRevisions.begin(), m_qScratchRevisions.end(), NoRevision)
                == m_qScratchRevisions.end();
        for (size_t k = i; k < j && bCurrent; ++k)
            bCurrent = s.m_qIds[k - i] == MemberSlot(qDrawables[k]->GetId());
        SRun sRun{i, j - i, s.m_nList, &s.m_sBox, &s.m_sDraw, bHighlightPass};
        if (bCurrent)
            KeepRun(s, qDrawables, i, j, f);
        if (!bCurrent) {
            if (bCompile && m_bGather && FrameBuildAllowed(int(j - i))) {
                s.m_sKey = sKey;
                s.m_qRevisions = m_qScratchRevisions;
                s.m_bKept = false;
                SGathered g;
                g.m_pBatch = &s;
                g.m_qRun.assign(qDrawables.begin() + std::ptrdiff_t(i), qDrawables.begin() + std::ptrdiff_t(std::min(j + 1, n)));
                g.m_nMembers = j - i;
                g.m_bHighlightPass = bHighlightPass;
                g.m_sFrame = f;
                // (The drawable after the run as it is now: its own batch,
                // compiled after this one, may touch it.)
                g.m_nEndStamp = j < n ? qDrawables[j]->GetStateStamp() : 0;
                m_qGathered.push_back(std::move(g));
                sRun.m_nList = Deferred;
            } else if (bCompile && FrameBuildAllowed(int(j - i))) {
                Compile(s, qDrawables.data() + i, j - i, sKey, bHighlightPass);
                sRun.m_nList = s.m_nList;
                if (s.m_nList != 0)
                    KeepRun(s, qDrawables, i, j, f);
            } else {
                s.m_bKept = false;
                // Compiled between frames or by a later frame; the stale
                // list is not drawn.
                s.m_qIds.clear();
                sRun.m_nList = Deferred;
                if (!bCompile) {
                    s.m_bUsed = true;
                    qRuns.push_back(sRun);
                    i = j;
                    continue;
                }
                SPending sPending;
                sPending.m_qMembers.assign(qDrawables.begin() + i, qDrawables.begin() + j);
                sPending.m_sKey = sKey;
                sPending.m_nUnregistered = nUnregistered;
                sPending.m_bHighlightPass = bHighlightPass;
                m_qPending.push_back(std::move(sPending));
            }
        }
        s.m_bUsed = true;
        if (sRun.m_nList == 0)
            sRun.m_nList = Deferred;
        qRuns.push_back(sRun);
        i = j;
    }
}

void CDrawBatches::CompileGathered()
{
    if (m_qGathered.empty())
        return;
    std::vector<SGathered> qGathered;
    qGathered.swap(m_qGathered);
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    const int n = int(qGathered.size());
    std::vector<std::vector<unsigned char>> qBuffers(qGathered.size());
    std::vector<std::vector<unsigned int>> qLetGo(qGathered.size());
    // A scratch for each thread at work, handed back after each batch.
    std::mutex qMutex;
    std::vector<std::unique_ptr<SScratch>> qScratches;
    const CFramePreferencesScope::SReads sReads = CFramePreferencesScope::Reads();
    const auto fnBlock = [&](int b) {
        std::unique_ptr<SScratch> pScratch;
        {
            const std::lock_guard<std::mutex> qLock(qMutex);
            if (!qScratches.empty()) {
                pScratch = std::move(qScratches.back());
                qScratches.pop_back();
            }
        }
        if (!pScratch)
            pScratch.reset(new SScratch);
        {
            const CFramePreferencesScope qScope(sReads);
            const IDrawable::CTouchesAddedLater qTouches;
            const SGathered& g = qGathered[size_t(b)];
            pScratch->m_qRecording.m_pListsLetGo = &qLetGo[size_t(b)];
            Record(*g.m_pBatch, g.m_qRun.data(), g.m_nMembers, g.m_bHighlightPass, pGl, *pScratch);
            pScratch->m_qRecording.m_pListsLetGo = nullptr;
            qBuffers[size_t(b)].swap(pScratch->m_qVertices);
        }
        const std::lock_guard<std::mutex> qLock(qMutex);
        qScratches.push_back(std::move(pScratch));
    };
    // (A traced build writes the log, and the lists are recorded relative
    // to the drawing origin of the current context: on this thread alone
    // unless that is zero, as it is for a thread with no context.)
    if (sReads.m_bTracing || n == 1 || !(DrawingOrigin() == g_dNoDrawingOrigin)) {
        for (int b = 0; b < n; ++b)
            fnBlock(b);
    } else {
        RunBlocksOnFreeThreads(n, fnBlock);
    }
    for (size_t k = 0; k < qGathered.size(); ++k) {
        const SGathered& g = qGathered[k];
        for (unsigned int nList : qLetGo[k])
            pGl->glDeleteLists(GLuint(nList), 1);
        SBatch& s = *g.m_pBatch;
        Send(s, qBuffers[k]);
        std::vector<unsigned char>().swap(qBuffers[k]);
        if (s.m_nList == 0)
            continue;
        KeepRun(s, g.m_qRun, 0, g.m_nMembers, g.m_sFrame);
        if (s.m_bKept && s.m_pEnd)
            s.m_nEndStamp = g.m_nEndStamp;
    }
}

bool CDrawBatches::CompilePending(qint64 nViewId, int nMilliseconds)
{
    QElapsedTimer qClock;
    qClock.start();
    const quint64 nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(nViewId);
    while (!m_qPending.empty() && qClock.elapsed() < nMilliseconds) {
        SPending sPending = std::move(m_qPending.back());
        m_qPending.pop_back();
        // Members kept while no drawable went away are alive; else the next
        // frame plans the run again.
        if (sPending.m_nUnregistered != nUnregistered)
            continue;
        const std::vector<IDrawable*>& q = sPending.m_qMembers;
        bool bSame = true;
        m_qScratchRevisions.resize(q.size());
        for (size_t k = 0; k < q.size() && bSame; ++k) {
            SDrawBatchKey sKey;
            bSame = q[k]->GetViewId() == nViewId && q[k]->IsVisible()
                && q[k]->GetBatchKey(sKey, sPending.m_bHighlightPass) && sKey == sPending.m_sKey;
            if (bSame)
                m_qScratchRevisions[k] = MemberRevision(q[k]->PrepareBatchMember());
        }
        if (!bSame)
            continue;
        SBatch& s = m_qBatches[BatchId(q.front()->GetId(), sPending.m_bHighlightPass)];
        Compile(s, q.data(), q.size(), sPending.m_sKey, sPending.m_bHighlightPass);
        // The next frame checks the run afresh.
        s.m_bKept = false;
    }
    return !m_qPending.empty();
}

void CDrawBatches::DrawBatch(const SRun& sRun, const std::vector<IDrawable*>& qDrawables,
                             CSurfaceShaderProgram* pProgram)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (sRun.m_nList == 0 || sRun.m_nList == Deferred || !sRun.m_pDraw || !pGl)
        return;
    const SDraw& d = *sRun.m_pDraw;
    qDrawables[sRun.m_nFirst]->SetupBatchState(sRun.m_bHighlightPass);
    // The arrays enabled before (none, as the drawables leave them) are
    // not read by the draws and are enabled again after.
    int nEnabledBefore = 0;
    for (int a = 0; a < 7; ++a) {
        GLint n = 0;
        pGl->glGetVertexAttribiv(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &n);
        if (n)
            nEnabledBefore |= 1 << a;
    }
    int nEnabled = nEnabledBefore;
    pGl->glBindBuffer(GL_ARRAY_BUFFER, sRun.m_nList);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sRun.m_nList);
    for (const SDraw::SStep& t : d.m_qSteps) {
        switch (t.m_eKind) {
        case SDraw::StepLayout: {
            const SDraw::SLayout& l = d.m_qLayouts[t.m_nCount];
            for (int a = 0; a < 7; ++a) {
                if (l.m_nOffset[a] >= 0) {
                    pGl->glVertexAttribPointer(
                        GLuint(a), l.m_nComponents[a], GlVertexType(l.m_nType[a]), GL_FALSE, l.m_nStride,
                        reinterpret_cast<const void*>(l.m_nByteOffset + size_t(l.m_nOffset[a])));
                    if (!(nEnabled & (1 << a)))
                        pGl->glEnableVertexAttribArray(GLuint(a));
                    nEnabled |= 1 << a;
                } else if (nEnabled & (1 << a)) {
                    pGl->glDisableVertexAttribArray(GLuint(a));
                    nEnabled &= ~(1 << a);
                }
            }
            break;
        }
        case SDraw::StepConstant:
            if (t.m_nComponents == 1)
                pGl->glVertexAttrib1f(t.m_nAttr, t.m_f[0]);
            else if (t.m_nComponents == 2)
                pGl->glVertexAttrib2f(t.m_nAttr, t.m_f[0], t.m_f[1]);
            else
                pGl->glVertexAttrib3f(t.m_nAttr, t.m_f[0], t.m_f[1], t.m_f[2]);
            break;
        case SDraw::StepDraw:
            // The range given: the driver does not look for it in the
            // buffer (nor keep what it found).
            pGl->glDrawRangeElements(t.m_eMode, t.m_nMin, t.m_nMax, GLsizei(t.m_nCount), d.m_nIndexType,
                                     reinterpret_cast<const void*>(t.m_nByteOffset));
            break;
        }
    }
    for (int a = 0; a < 7; ++a) {
        const int nBit = 1 << a;
        if ((nEnabled & nBit) && !(nEnabledBefore & nBit))
            pGl->glDisableVertexAttribArray(GLuint(a));
        else if (!(nEnabled & nBit) && (nEnabledBefore & nBit))
            pGl->glEnableVertexAttribArray(GLuint(a));
    }
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    NoteDrawn(sRun.m_nCount);
    // As after a list: the value attribute's cache is not trusted.
    if (pProgram)
        pProgram->SetValueAttribute(std::numeric_limits<float>::quiet_NaN());
}

void CDrawBatches::NoteDrawn(size_t nDrawables)
{
    thread_local size_t t_nSinceFlush = 0;
    t_nSinceFlush += nDrawables;
    if (t_nSinceFlush < FlushMembers)
        return;
    t_nSinceFlush = 0;
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext())
        pContext->functions()->glFlush();
}

void CDrawBatches::EndFrame()
{
    for (auto it = m_qBatches.begin(); it != m_qBatches.end();) {
        if (it->second.m_bUsed) {
            it->second.m_bUsed = false;
            ++it;
            continue;
        }
        Release(it->second);
        it = m_qBatches.erase(it);
    }
}

size_t CDrawBatches::HighlightCount() const
{
    return size_t(std::count_if(m_qBatches.begin(), m_qBatches.end(),
                                [](const auto& e) { return e.first % 2 != 0; }));
}

void CDrawBatches::Clear()
{
    for (auto& e : m_qBatches)
        Release(e.second);
    m_qBatches.clear();
    m_qPending.clear();
}
