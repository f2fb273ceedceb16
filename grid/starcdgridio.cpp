// STAR-CD ASCII grids: a vertex file of fixed-width lines and, beside it, a
// boundary file whose lines name four vertices and a patch.
#include "grid/unstructuredgridio.h"

#include "core/debuglog.h"
#include "grid/unstructuredgrid.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Log(const QString& sText, int nLevel)
{
    CDebugLog::Instance().Print(sText, nLevel, false, false);
}

// One 16-character coordinate column of a vertex line; 0 when it holds no
// number or lies past the end of the line.
double Column(const char* pLine, size_t nLength, size_t nStart)
{
    // The buffer starts zeroed and is one byte longer than the column, so the text handed to
    // strtod is terminated even when all 16 characters are filled. A short line gives a short
    // field: with 50 characters, the column starting at 47 copies 3.
    if (nStart >= nLength)
        return 0.0;
    char cField[17] = {};
    std::memcpy(cField, pLine + nStart, std::min<size_t>(16, nLength - nStart));
    return std::strtod(cField, nullptr);
}

// Closes the vertex file on each return path that follows its opening, early failures included.
struct SFileCloser
{
    FILE* m_pFile;
    ~SFileCloser()
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }
};

} // namespace

// The status matters to LoadWith: 0 publishes the points, 2 means no memory, 3 an unusable file,
// and 5 a grid of another class, which LoadWith turns into a lasting failure.
qint32 ReadStarCDASCII(IGrid* pGrid)
{
    CUnstructuredGrid* pUns = dynamic_cast<CUnstructuredGrid*>(pGrid);
    if (!pUns)
        return 5;
    const QFileInfo qFileInfo(pGrid->GetFileName());
    // Only the last suffix is dropped, so "case.v2.vrt" is paired with "case.v2.bnd".
    const QString sBase = QString("%1/%2").arg(qFileInfo.absolutePath(), qFileInfo.completeBaseName());
    FILE* pFile = std::fopen(QFile::encodeName(pGrid->GetFileName()).constData(), "r");
    if (!pFile) {
        Log("Failed to open grid file for reading", 0);
        return 3;
    }
    SFileCloser sCloser{pFile};
    if (std::fseek(pFile, 0, SEEK_END) != 0)
        return 3;
    const qint64 nSize = qint64(std::ftell(pFile));
    if (nSize <= 0) {
        Log(QString("Grid file holds no vertices: %1").arg(pGrid->GetFileName()), 0);
        return 3;
    }
    const qint64 nLine = nSize % 64 == 0 ? 64 : 65;
    const qint64 nVertices = nSize / nLine;
    if (nVertices == 0) {
        Log(QString("Grid file holds no vertices: %1").arg(pGrid->GetFileName()), 0);
        return 3;
    }
    const QString sBoundary = sBase + ".bnd";
    QFile qBoundary(sBoundary);
    // Without its boundary file a case has nothing to show: the load fails
    // rather than giving a grid of points all at the origin.
    if (!qBoundary.open(QIODevice::ReadOnly)) {
        Log(QString("Failed to open boundary file for reading: %1").arg(sBoundary), 0);
        return 3;
    }
    if (!pGrid->AllocatePoints(nVertices)) {
        Log(QString("failed to assign memory of %1").arg(nVertices), 2);
        return 2;
    }
    pGrid->SetDimensions(IVector3D(nVertices, 1, 1));
    double* pAxes[3] = {pGrid->GetCoordinateArray(0), pGrid->GetCoordinateArray(1), pGrid->GetCoordinateArray(2)};

    // The argument must be false here. The point count stays 0 until the read has succeeded, so
    // the loading form would ask the memory manager to load this grid from within its own load.
    QStringList& qNames = pUns->GetPatchNames(false);
    QVector<QVector<QVector<qint64>>>& qFaces = pUns->GetPatchFaces(false);
    qNames.clear();
    qFaces.clear();
    const QString sText = QString::fromLocal8Bit(qBoundary.readAll());
    qBoundary.close();
    std::vector<qint64> qUsed;
    for (const QStringRef& qRawLine : sText.splitRef('\n')) {
        const QStringList qFields = qRawLine.trimmed().toString().split(' ', Qt::SkipEmptyParts);
        // Field 0 is ignored, fields 1 to 4 are vertices and the last is the patch name; six
        // fields at least keep the name apart from the vertices.
        if (qFields.size() < 6)
            continue;
        const QString& sName = qFields.last();
        int nPatch = qNames.indexOf(sName);
        if (nPatch < 0) {
            qNames << sName;
            qFaces.append(QVector<QVector<qint64>>());
            nPatch = qNames.size() - 1;
        }
        QVector<qint64> qFace;
        bool bAll = true;
        for (int f = 1; f <= 4; ++f) {
            bool bOk = false;
            const qint64 v = qFields[f].toLongLong(&bOk, 10);
            if (!bOk) {
                bAll = false;
                break;
            }
            // File vertices count from 1, stored ones from 0. A number out of range is left out
            // rather than failing the face: "7 12 13 14 0 wall" becomes the triangle 11, 12, 13,
            // given enough vertices.
            if (v >= 1 && v <= nVertices) {
                qFace << v - 1;
                qUsed.push_back(v - 1);
            }
        }
        if (bAll && qFace.size() > 2)
            qFaces[nPatch].append(qFace);
    }

    // Sorting lets the vertex file be read front to back and brings repeats together, so a vertex
    // shared by several faces is read once.
    std::sort(qUsed.begin(), qUsed.end());
    qint64 nPrevious = -1;
    char cLine[100];
    for (const qint64 nIndex : qUsed) {
        if (nIndex == nPrevious)
            continue;
        nPrevious = nIndex;
        // A vertex is found by its row alone, index times line length; the text before column 15
        // is not looked at. Vertices that no face names are not read.
        if (std::fseek(pFile, long(nIndex * nLine), SEEK_SET) != 0 || !std::fgets(cLine, sizeof(cLine), pFile))
            continue;
        const size_t nLength = std::strlen(cLine);
        pAxes[0][nIndex] = Column(cLine, nLength, 15);
        pAxes[1][nIndex] = Column(cLine, nLength, 31);
        pAxes[2][nIndex] = Column(cLine, nLength, 47);
    }
    return 0;
}
