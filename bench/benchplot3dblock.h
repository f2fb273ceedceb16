#pragma once
// One block of single-precision grid and Q records, written as gfortran
// writes a multi-block file: the window benchmarks' cases. The value of
// variable v (0-2: x, y, z in the grid file; 0-4: the Q variables) at node
// (i, j, k), counted from 0 with i fastest, comes from the caller.

#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace BenchPlot3DBlock {

inline void Record(FILE* pFile, const void* pData, qint64 nBytes)
{
    const qint32 n = qint32(nBytes);
    std::fwrite(&n, 4, 1, pFile);
    std::fwrite(pData, 1, size_t(nBytes), pFile);
    std::fwrite(&n, 4, 1, pFile);
}

// VTK's multi-block PLOT3D reader (passed as its type, so that this header
// needs none of VTK's) set to read the grid and Q file in the form Write and
// gfortran write them: binary records with their byte counts, multi-block,
// no blanking, three-dimensional, single precision, little-endian.
template <class Reader>
void SetReaderFiles(Reader* pReader, const QString& sGrid, const QString& sQ)
{
    pReader->SetXYZFileName(QFile::encodeName(sGrid).constData());
    if (!sQ.isEmpty())
        pReader->SetQFileName(QFile::encodeName(sQ).constData());
    pReader->SetBinaryFile(1);
    pReader->SetMultiGrid(1);
    pReader->SetHasByteCount(1);
    pReader->SetIBlanking(0);
    pReader->SetTwoDimensionalGeometry(0);
    pReader->SetDoublePrecision(0);
    pReader->SetByteOrderToLittleEndian();
}

// nFile 0: the grid file, 1: the Q file.
using ValueAt = std::function<float(int nFile, int v, qint64 i, qint64 j, qint64 k, qint64 m)>;

inline bool Write(const QString& sGrid, const QString& sQ, qint64 N, const ValueAt& fValue)
{
    const qint64 P = N * N * N;
    std::vector<float> q(static_cast<size_t>(P));
    const qint32 nBlocks = 1;
    const qint32 nDims[3] = {qint32(N), qint32(N), qint32(N)};
    for (int nFile = 0; nFile < 2; ++nFile) {
        FILE* pFile = std::fopen(QFile::encodeName(nFile == 0 ? sGrid : sQ).constData(), "wb");
        if (!pFile)
            return false;
        Record(pFile, &nBlocks, 4);
        Record(pFile, nDims, 12);
        if (nFile == 1) {
            const float qHeader[4] = {0.5f, 2.0f, 1e6f, 0.0f};
            Record(pFile, qHeader, 16);
        }
        const int nVariables = nFile == 0 ? 3 : 5;
        const qint32 nBytes = qint32(qint64(nVariables) * P * 4);
        std::fwrite(&nBytes, 4, 1, pFile);
        for (int v = 0; v < nVariables; ++v) {
            qint64 m = 0;
            for (qint64 k = 0; k < N; ++k)
                for (qint64 j = 0; j < N; ++j)
                    for (qint64 i = 0; i < N; ++i, ++m)
                        q[size_t(m)] = fValue(nFile, v, i, j, k, m);
            std::fwrite(q.data(), 4, size_t(P), pFile);
        }
        std::fwrite(&nBytes, 4, 1, pFile);
        if (std::fclose(pFile) != 0)
            return false;
    }
    return true;
}

} // namespace BenchPlot3DBlock
