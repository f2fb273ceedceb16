#pragma once
// The connectivity of a box of c x c x c hexahedra over (c + 1)^3 nodes
// numbered with x fastest: eight node indices per cell, in the CGNS order.
#include <QtGlobal>

#include <vector>

inline std::vector<qint64> BoxHexahedronNodes(qint64 nCellSide)
{
    const qint64 n = nCellSide + 1;
    auto V = [n](qint64 i, qint64 j, qint64 k) { return (k * n + j) * n + i; };
    std::vector<qint64> qNodes;
    qNodes.reserve(size_t(nCellSide * nCellSide * nCellSide * 8));
    for (qint64 k = 0; k < nCellSide; ++k)
        for (qint64 j = 0; j < nCellSide; ++j)
            for (qint64 i = 0; i < nCellSide; ++i)
                for (qint64 v : {V(i, j, k), V(i + 1, j, k), V(i + 1, j + 1, k), V(i, j + 1, k), V(i, j, k + 1),
                                 V(i + 1, j, k + 1), V(i + 1, j + 1, k + 1), V(i, j + 1, k + 1)})
                    qNodes.push_back(v);
    return qNodes;
}
