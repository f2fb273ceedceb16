#include "render/viewer/pickboxindex.h"

#include "core/threadpool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

constexpr int GroupSize = 8;

// The float next to a finite f, one way or the other: its bits one step on
// (a walk adds six a box, two in three of which round the wrong way).
float FloatStep(float f, bool bUp)
{
    if (f == 0.0f)
        return bUp ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    u = (f > 0.0f) == bUp ? u + 1 : u - 1;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The nearest float at or below (above) d.
float FloatDown(double d)
{
    float f = float(d);
    if (double(f) > d)
        f = std::isfinite(f) ? FloatStep(f, false) : std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float FloatUp(double d)
{
    float f = float(d);
    if (double(f) < d)
        f = std::isfinite(f) ? FloatStep(f, true) : std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// The bits of v (10 of them) spread to every third place.
std::uint32_t Spread3(std::uint32_t v)
{
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x030000ff;
    v = (v | (v << 8)) & 0x0300f00f;
    v = (v | (v << 4)) & 0x030c30c3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

// Whether the box mapped by m may meet the rectangle: the bounds of its
// eight mapped corners against the rectangle grown by a little (so that the
// rounding of the mapping never loses a box the exact test keeps). A corner
// that maps to something not finite keeps the box.
bool MayMeet(const CPickBoxIndex::SBox& b, const DMatrix4x4& m, const double* pLow, const double* pHigh)
{
    double dMinX = std::numeric_limits<double>::infinity(), dMaxX = -dMinX, dMinY = dMinX, dMaxY = -dMinX;
    for (int n = 0; n < 8; ++n) {
        const double x = (n & 4) ? b.m_fHigh[0] : b.m_fLow[0];
        const double y = (n & 2) ? b.m_fHigh[1] : b.m_fLow[1];
        const double z = (n & 1) ? b.m_fHigh[2] : b.m_fLow[2];
        const double sx = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3];
        const double sy = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3];
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return true;
        dMinX = std::min(dMinX, sx);
        dMaxX = std::max(dMaxX, sx);
        dMinY = std::min(dMinY, sy);
        dMaxY = std::max(dMaxY, sy);
    }
    const double dSlackX = 1e-9 * (std::abs(dMinX) + std::abs(dMaxX) + 1.0);
    const double dSlackY = 1e-9 * (std::abs(dMinY) + std::abs(dMaxY) + 1.0);
    return !(dMinX > pHigh[0] + dSlackX || dMaxX < pLow[0] - dSlackX || dMinY > pHigh[1] + dSlackY
             || dMaxY < pLow[1] - dSlackY);
}

CPickBoxIndex::SBox Joined(const CPickBoxIndex::SBox* p, size_t n)
{
    CPickBoxIndex::SBox b = p[0];
    for (size_t i = 1; i < n; ++i)
        for (int a = 0; a < 3; ++a) {
            b.m_fLow[a] = std::min(b.m_fLow[a], p[i].m_fLow[a]);
            b.m_fHigh[a] = std::max(b.m_fHigh[a], p[i].m_fHigh[a]);
        }
    return b;
}

} // namespace

CPickBoxIndex::SBox CPickBoxIndex::Rounded(const DVector3D& dLow, const DVector3D& dHigh)
{
    SBox b;
    const double pLow[3] = {dLow.x, dLow.y, dLow.z}, pHigh[3] = {dHigh.x, dHigh.y, dHigh.z};
    for (int a = 0; a < 3; ++a) {
        b.m_fLow[a] = FloatDown(pLow[a]);
        b.m_fHigh[a] = FloatUp(pHigh[a]);
    }
    return b;
}

void CPickBoxIndex::Add(const DVector3D& dLow, const DVector3D& dHigh, int nPlace)
{
    m_qBoxes.push_back(Rounded(dLow, dHigh));
    m_qPlaces.push_back(nPlace);
    m_bBuilt = false;
}

void CPickBoxIndex::AddPart(std::vector<SBox>&& qBoxes, std::vector<int>&& qPlaces)
{
    if (qBoxes.empty())
        return;
    m_qParts.push_back(SPart{std::move(qBoxes), std::move(qPlaces)});
    m_bBuilt = false;
}

int CPickBoxIndex::Size() const
{
    size_t n = m_qPlaces.size();
    for (const SPart& q : m_qParts)
        n += q.m_qPlaces.size();
    return int(n);
}

void CPickBoxIndex::Build()
{
    CPickBoxIndex q;
    BuildInto(q);
    *this = std::move(q);
}

void CPickBoxIndex::BuildInto(CPickBoxIndex& qOut) const
{
    qOut.m_qParts.clear();
    qOut.m_qLevels.clear();
    qOut.m_qBoxes.clear();
    qOut.m_qPlaces.clear();
    // The boxes added one by one, then the parts, in the order they came.
    const auto fnEach = [&](auto fn) {
        size_t i = 0;
        fn(m_qBoxes, m_qPlaces, i);
        i += m_qBoxes.size();
        for (const SPart& q : m_qParts) {
            fn(q.m_qBoxes, q.m_qPlaces, i);
            i += q.m_qBoxes.size();
        }
    };
    const size_t n = size_t(Size());
    if (n > 0) {
        // The boxes in the order of their centres along the curve.
        float fLow[3], fHigh[3];
        for (int a = 0; a < 3; ++a) {
            fLow[a] = std::numeric_limits<float>::max();
            fHigh[a] = -std::numeric_limits<float>::max();
        }
        // Half of each, so that the sum of two large ones stays finite.
        const auto fnCentre = [](const SBox& b, int a) { return 0.5f * b.m_fLow[a] + 0.5f * b.m_fHigh[a]; };
        fnEach([&](const std::vector<SBox>& qBoxes, const std::vector<int>&, size_t) {
            for (const SBox& b : qBoxes)
                for (int a = 0; a < 3; ++a) {
                    const float c = fnCentre(b, a);
                    fLow[a] = std::min(fLow[a], c);
                    fHigh[a] = std::max(fHigh[a], c);
                }
        });
        std::vector<std::uint64_t> qKeys(n);
        fnEach([&](const std::vector<SBox>& qBoxes, const std::vector<int>&, size_t nFirst) {
            for (size_t k = 0; k < qBoxes.size(); ++k) {
                std::uint32_t nCode = 0;
                for (int a = 0; a < 3; ++a) {
                    const double dSpan = double(fHigh[a]) - double(fLow[a]);
                    const double t = dSpan > 0.0 ? (double(fnCentre(qBoxes[k], a)) - double(fLow[a])) / dSpan : 0.0;
                    // A box beyond float range has no finite centre: it sorts first.
                    const double u = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
                    nCode |= Spread3(std::uint32_t(u * 1023.0)) << a;
                }
                qKeys[nFirst + k] = (std::uint64_t(nCode) << 32) | std::uint64_t(nFirst + k);
            }
        });
        // By code, the boxes of one code in the order they came (the order
        // of the keys as numbers): 30 bits of code, ten at a time.
        {
            std::vector<std::uint64_t> qSorted(n);
            for (int nShift = 32; nShift < 62; nShift += 10) {
                std::vector<size_t> qAt(1025, 0);
                for (std::uint64_t k : qKeys)
                    ++qAt[((k >> nShift) & 1023) + 1];
                for (size_t d = 1; d < qAt.size(); ++d)
                    qAt[d] += qAt[d - 1];
                for (std::uint64_t k : qKeys)
                    qSorted[qAt[(k >> nShift) & 1023]++] = k;
                qKeys.swap(qSorted);
            }
        }
        // Each box to its rank.
        std::vector<std::uint32_t> qRank(n);
        for (size_t r = 0; r < n; ++r)
            qRank[size_t(qKeys[r] & 0xffffffffu)] = std::uint32_t(r);
        std::vector<std::uint64_t>().swap(qKeys);
        qOut.m_qBoxes.resize(n);
        qOut.m_qPlaces.resize(n);
        fnEach([&](const std::vector<SBox>& qBoxes, const std::vector<int>& qPlaces, size_t nFirst) {
            for (size_t k = 0; k < qBoxes.size(); ++k) {
                const size_t r = qRank[nFirst + k];
                qOut.m_qBoxes[r] = qBoxes[k];
                qOut.m_qPlaces[r] = qPlaces[k];
            }
        });
        // The groups, level by level, up to one.
        const std::vector<SBox>* pBelow = &qOut.m_qBoxes;
        while (pBelow->size() > 1 || qOut.m_qLevels.empty()) {
            const size_t nBelow = pBelow->size();
            std::vector<SBox> qLevel((nBelow + GroupSize - 1) / GroupSize);
            for (size_t g = 0; g < qLevel.size(); ++g)
                qLevel[g] = Joined(pBelow->data() + g * GroupSize, std::min<size_t>(GroupSize, nBelow - g * GroupSize));
            qOut.m_qLevels.push_back(std::move(qLevel));
            pBelow = &qOut.m_qLevels.back();
        }
    }
    qOut.m_qBoxes.shrink_to_fit();
    qOut.m_qPlaces.shrink_to_fit();
    qOut.m_bBuilt = true;
}

void CPickBoxIndex::Query(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                          std::vector<int>& qPlaces) const
{
    const double pLow[2] = {dLow.x, dLow.y}, pHigh[2] = {dHigh.x, dHigh.y};
    if (!m_bBuilt) {
        QueryEach(m, pLow, pHigh, qPlaces);
        return;
    }
    if (m_qLevels.empty())
        return;
    const int nTop = int(m_qLevels.size());
    for (int nNode = 0; nNode < int(m_qLevels.back().size()); ++nNode)
        QueryNode(nTop, nNode, m, pLow, pHigh, qPlaces);
}

void CPickBoxIndex::QueryEach(const DMatrix4x4& m, const double* pLow, const double* pHigh,
                              std::vector<int>& qPlaces) const
{
    // The bounds of a box's mapped corners are its mapped centre plus and
    // minus its half extent mapped by the absolute coefficients: a test
    // that keeps somewhat more than MayMeet, which then decides, so that
    // the boxes kept are exactly those the groups keep.
    const double a00 = m.m[0][0], a01 = m.m[0][1], a02 = m.m[0][2], a03 = m.m[0][3];
    const double a10 = m.m[1][0], a11 = m.m[1][1], a12 = m.m[1][2], a13 = m.m[1][3];
    const double b00 = std::abs(a00), b01 = std::abs(a01), b02 = std::abs(a02);
    const double b10 = std::abs(a10), b11 = std::abs(a11), b12 = std::abs(a12);
    // The boxes a range at a time: on several threads for many.
    struct SRange
    {
        const SBox* m_pBoxes;
        const int* m_pPlaces;
        size_t m_nBegin, m_nEnd;
    };
    constexpr size_t RangeBoxes = 16384;
    std::vector<SRange> qRanges;
    const auto fnRanges = [&](const std::vector<SBox>& qBoxes, const std::vector<int>& qPlaceOf) {
        for (size_t i = 0; i < qBoxes.size(); i += RangeBoxes)
            qRanges.push_back({qBoxes.data(), qPlaceOf.data(), i, std::min(qBoxes.size(), i + RangeBoxes)});
    };
    fnRanges(m_qBoxes, m_qPlaces);
    for (const SPart& q : m_qParts)
        fnRanges(q.m_qBoxes, q.m_qPlaces);
    const auto fnAsk = [&](const SRange& r, std::vector<int>& qOut) {
        const SBox* pBoxes = r.m_pBoxes;
        const int* pPlaces = r.m_pPlaces;
        const size_t nBegin = r.m_nBegin, nEnd = r.m_nEnd;
        for (size_t i = nBegin; i < nEnd; ++i) {
            const SBox& b = pBoxes[i];
            const double cx = 0.5 * (double(b.m_fLow[0]) + double(b.m_fHigh[0]));
            const double cy = 0.5 * (double(b.m_fLow[1]) + double(b.m_fHigh[1]));
            const double cz = 0.5 * (double(b.m_fLow[2]) + double(b.m_fHigh[2]));
            const double ex = 0.5 * (double(b.m_fHigh[0]) - double(b.m_fLow[0]));
            const double ey = 0.5 * (double(b.m_fHigh[1]) - double(b.m_fLow[1]));
            const double ez = 0.5 * (double(b.m_fHigh[2]) - double(b.m_fLow[2]));
            const double sx = a00 * cx + a01 * cy + a02 * cz + a03;
            const double sy = a10 * cx + a11 * cy + a12 * cz + a13;
            const double hx = b00 * ex + b01 * ey + b02 * ez;
            const double hy = b10 * ex + b11 * ey + b12 * ez;
            const double gx = 1e-6 * (std::abs(sx) + hx + 1.0);
            const double gy = 1e-6 * (std::abs(sy) + hy + 1.0);
            // (A comparison with what is not finite is false: such a box goes on.)
            if (sx - hx > pHigh[0] + gx || sx + hx < pLow[0] - gx || sy - hy > pHigh[1] + gy || sy + hy < pLow[1] - gy)
                continue;
            if (MayMeet(b, m, pLow, pHigh))
                qOut.push_back(pPlaces[i]);
        }
    };
    if (size_t(Size()) < 4 * RangeBoxes) {
        for (const SRange& r : qRanges)
            fnAsk(r, qPlaces);
        return;
    }
    // Blocks of about as many ranges each, answered in their order.
    const size_t nRanges = qRanges.size();
    const int nBlocks = int(std::min<size_t>(nRanges, 64));
    std::vector<std::vector<int>> qFound(static_cast<size_t>(nBlocks));
    RunBlocksOnFreeThreads(nBlocks, [&](int nBlock) {
        const size_t k0 = nRanges * size_t(nBlock) / size_t(nBlocks);
        const size_t k1 = nRanges * size_t(nBlock + 1) / size_t(nBlocks);
        for (size_t k = k0; k < k1; ++k)
            fnAsk(qRanges[k], qFound[size_t(nBlock)]);
    });
    for (const std::vector<int>& q : qFound)
        qPlaces.insert(qPlaces.end(), q.begin(), q.end());
}

void CPickBoxIndex::QueryNode(int nLevel, int nNode, const DMatrix4x4& m, const double* pLow, const double* pHigh,
                              std::vector<int>& qPlaces) const
{
    // Level 0 is the boxes themselves; level k >= 1 is m_qLevels[k - 1].
    const std::vector<SBox>& qLevel = nLevel == 0 ? m_qBoxes : m_qLevels[size_t(nLevel - 1)];
    if (!MayMeet(qLevel[size_t(nNode)], m, pLow, pHigh))
        return;
    if (nLevel == 0) {
        qPlaces.push_back(m_qPlaces[size_t(nNode)]);
        return;
    }
    const int nBelow = int(nLevel == 1 ? m_qBoxes.size() : m_qLevels[size_t(nLevel - 2)].size());
    const int nEnd = std::min(nBelow, (nNode + 1) * GroupSize);
    for (int c = nNode * GroupSize; c < nEnd; ++c)
        QueryNode(nLevel - 1, c, m, pLow, pHigh, qPlaces);
}

qint64 CPickBoxIndex::HeldBytes() const
{
    qint64 n = qint64(m_qBoxes.capacity() * sizeof(SBox) + m_qPlaces.capacity() * sizeof(int));
    for (const SPart& q : m_qParts)
        n += qint64(q.m_qBoxes.capacity() * sizeof(SBox) + q.m_qPlaces.capacity() * sizeof(int));
    for (const std::vector<SBox>& q : m_qLevels)
        n += qint64(q.capacity() * sizeof(SBox));
    return n;
}
