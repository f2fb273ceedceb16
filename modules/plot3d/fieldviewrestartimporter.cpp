/*
 * Reads a restart set, a group of text files sharing one base name, into the importer's members.
 * ReadRestartSet drives it: the data file is required and names the grid and solution files, while
 * the color map, view, surface and streamline files are read if they exist. Each reader loads its
 * file as trimmed lines and matches keys by prefix, ignoring lines it does not know. Errors travel
 * through m_sLastError, which CheckCount sets and ReadRestartSet inspects at the end.
 * ResolveSeedCoordinates is a separate later step that needs the grid file and turns index seeds
 * into coordinates.
 */
#include "modules/plot3d/fieldviewrestartimporter.h"

#include "grid/gridfiletype.h"
#include "grid/plot3drecord.h"

#include <QDir>
#include <QObject>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Value form A: the second piece between colons.
QString FormA(const QString& sLine)
{
    // Text after a second colon is dropped: "a: 5: x" gives "5". A line without a colon gives an
    // empty string, which reads as 0.
    return sLine.section(':', 1, 1).trimmed();
}

// Value form B: everything after the first colon.
QString FormB(const QString& sLine)
{
    // Keeps later colons, which file names need: "filename: C:/run/grid.x" gives "C:/run/grid.x",
    // where FormA would give "C".
    const int n = sLine.indexOf(':');
    return n < 0 ? QString() : sLine.mid(n + 1).trimmed();
}

qint32 Int(const QString& sLine)
{
    // Text that is not a whole number gives 0, and so does "1.5".
    return FormA(sLine).toInt();
}

double Double(const QString& sLine)
{
    return FormA(sLine).toDouble();
}

bool Flag(const QString& sLine)
{
    // Any nonzero number counts as set; a word such as "true" reads as 0 and so as not set.
    return Int(sLine) != 0;
}

QString Function(const QString& sLine)
{
    // The quotes go, but the case of the name stays; MapFunctionName does the lowering when it
    // looks the name up.
    return FormB(sLine).remove('"');
}

QStringList Values(const QString& sLine)
{
    // Runs of blanks count as one separator, so aligned columns do not produce empty values that
    // would shift the positions.
    return FormB(sLine).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

bool Pair(const QString& sLine, double* pdPair)
{
    const QStringList q = Values(sLine);
    // With fewer than two values the target is not touched and keeps its earlier range. Values
    // after the second are ignored.
    if (q.size() < 2)
        return false;
    pdPair[0] = q[0].toDouble();
    pdPair[1] = q[1].toDouble();
    return true;
}

// Returns the whole file as trimmed lines, which lets the readers match keys with startsWith even
// when lines are indented. pbOpened tells an empty file from one that could not be opened, since
// both give an empty list.
QStringList ReadLines(const QString& sPath, bool* pbOpened)
{
    QFile qFile(sPath);
    *pbOpened = qFile.open(QIODevice::ReadOnly | QIODevice::Text);
    QStringList qLines;
    if (!*pbOpened)
        return qLines;
    QTextStream qStream(&qFile);
    while (!qStream.atEnd())
        qLines << qStream.readLine().trimmed();
    return qLines;
}

// The keys that coordinate surfaces, computational surfaces and rakes share
// in one spelling or another.
struct SAttributeKeys
{
    // The key tables are initialized by position, so the order of these fields must match each of
    // them. A null pointer marks a key that the file kind does not have.
    const char* szVisible;
    const char* szShowMesh;
    const char* szTransparency;
    const char* szLineThickness;
    const char* szScalarFunction;
    const char* szScalarRange;
    const char* szThresholdFunction;
    const char* szThresholdRange;
    const char* szThresholdOn;
    const char* szVectorFunction;
    const char* szVectorLengthScale;
    const char* szVectorHeadScale;
};

// Stores the line's value in the attribute whose key it starts with and returns false if none
// matches. The first match wins. Keys include their colon, so "color:" does not catch a longer key
// that merely begins with the same word.
bool ReadAttribute(const QString& sLine, const SAttributeKeys& sKeys, SFieldViewDisplayAttributes& s)
{
    // The null test comes first because the streamline table leaves several keys null.
    auto Has = [&](const char* szKey) { return szKey && sLine.startsWith(QLatin1String(szKey)); };
    if (Has(sKeys.szVisible))
        s.m_bVisible = Flag(sLine);
    else if (Has(sKeys.szShowMesh))
        s.m_bShowMesh = Flag(sLine);
    else if (Has("display_type:"))
        s.m_nDisplayType = Int(sLine);
    else if (Has("color:"))
        s.m_nColorIndex = Int(sLine);
    else if (Has(sKeys.szTransparency))
        s.m_dTransparency = Double(sLine);
    else if (Has(sKeys.szLineThickness))
        s.m_dLineThickness = Double(sLine);
    else if (Has(sKeys.szScalarFunction))
        s.m_sScalarFunction = Function(sLine);
    else if (Has(sKeys.szScalarRange))
        Pair(sLine, s.m_dScalarRange);
    else if (Has(sKeys.szThresholdFunction))
        s.m_sThresholdFunction = Function(sLine);
    else if (Has(sKeys.szThresholdRange))
        Pair(sLine, s.m_dThresholdRange);
    else if (Has(sKeys.szThresholdOn))
        s.m_bThresholdOn = Flag(sLine);
    else if (Has(sKeys.szVectorFunction))
        s.m_sVectorFunction = Function(sLine);
    else if (Has("vector_skip:"))
        s.m_nVectorSkip = Int(sLine);
    else if (Has(sKeys.szVectorLengthScale))
        s.m_dVectorLengthScale = Double(sLine);
    else if (Has(sKeys.szVectorHeadScale))
        s.m_dVectorHeadScale = Double(sLine);
    else if (Has("number_of_contours:"))
        s.m_nContourCount = Int(sLine);
    else
        return false;
    return true;
}

// The coordinate surface, computational surface and streamline readers take a line with this key
// as the end of the current entry.
const char* const s_szEnd = "colormap_atts_restart_version:";

} // namespace

// Recognizes a data file by two keys, which may come in either order but must both start a line
// among the first 100. The limit keeps the test short on long files of another kind.
bool CFieldViewRestartImporter::IsRestartDataFile(const QString& sPath)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream qStream(&qFile);
    bool bVersion = false;
    bool bType = false;
    for (int n = 0; n < 100 && !qStream.atEnd(); ++n) {
        const QString sLine = qStream.readLine().trimmed();
        bVersion = bVersion || sLine.startsWith("data_file_restart_version:");
        bType = bType || sLine.startsWith("data_type:");
        if (bVersion && bType)
            return true;
    }
    return false;
}

// Refuses counts above the limit and leaves the message in m_sLastError, which makes
// ReadRestartSet fail even though it ignores the return values of the optional readers. Negative
// counts pass; the loops that use them then run zero times.
bool CFieldViewRestartImporter::CheckCount(qint64 nCount, const QString& sPath)
{
    if (nCount <= MaxDeclaredCount)
        return true;
    m_sLastError = QObject::tr("%1 declares %2 entries, more than the %3 a restart set may hold")
                       .arg(sPath)
                       .arg(nCount)
                       .arg(MaxDeclaredCount);
    return false;
}

bool CFieldViewRestartImporter::ReadRestartSet(const QString& sPath)
{
    *this = CFieldViewRestartImporter();
    // Only the directory and base name of the path matter. The base name loses just its last
    // suffix, so "run.1.dat" looks for "run.1.map", "run.1.crd" and so on.
    const QFileInfo qDataInfo(sPath);
    m_sDirectory = qDataInfo.absolutePath();
    const QString sPrefix = m_sDirectory + "/" + qDataInfo.completeBaseName();
    // The reset clears what was read so far, so a failed set leaves no partial data; the message
    // is saved first because the reset would wipe it too.
    auto Fail = [this]() {
        const QString sError = m_sLastError;
        *this = CFieldViewRestartImporter();
        m_sLastError = sError;
        return false;
    };
    // ReadDataFile reports only whether the file could be opened, so a data file that names no
    // grid still counts as read.
    if (!QFileInfo::exists(sPrefix + ".dat") || !ReadDataFile(sPrefix + ".dat")) {
        m_sLastError = QObject::tr("The restart data file %1 could not be read").arg(sPrefix + ".dat");
        return Fail();
    }
    // Sets are often moved after they were written. A path that no longer exists is looked up by
    // its bare file name next to the data file, so "D:\\run\\grid.x" may become the local
    // "grid.x". If that is missing too, the entry stays as it was.
    for (QStringList* pList : {&m_qGridFiles, &m_qSolutionFiles})
        for (QString& sEntry : *pList) {
            if (QFileInfo::exists(sEntry))
                continue;
            // The backslashes are turned in a copy, because fileName splits at them only on
            // Windows.
            const QString sLocal = m_sDirectory + "/" + QFileInfo(QString(sEntry).replace('\\', '/')).fileName();
            if (QFileInfo::exists(sLocal))
                sEntry = sLocal;
        }
    if (QFileInfo::exists(sPrefix + ".map"))
        ReadColorMapFile(sPrefix + ".map");
    // With both view files present only the .gvc is read.
    if (QFileInfo::exists(sPrefix + ".gvc"))
        ReadViewFile(sPrefix + ".gvc");
    else if (QFileInfo::exists(sPrefix + ".vct"))
        ReadViewFile(sPrefix + ".vct");
    if (QFileInfo::exists(sPrefix + ".crd"))
        ReadCoordinateSurfaceFile(sPrefix + ".crd");
    if (QFileInfo::exists(sPrefix + ".cmp"))
        ReadComputationalSurfaceFile(sPrefix + ".cmp");
    if (QFileInfo::exists(sPrefix + ".stl"))
        ReadStreamlineFile(sPrefix + ".stl");
    // Catches a count refused by any reader above. An optional file that could not be opened sets
    // no message and simply contributes nothing.
    if (!m_sLastError.isEmpty())
        return Fail();
    return true;
}

void CFieldViewRestartImporter::SetGridFile(const QString& sPath)
{
    // Only the first entry is replaced, which is the one ResolveSeedCoordinates opens, so call
    // this before it. Further grid files stay listed.
    if (m_qGridFiles.isEmpty())
        m_qGridFiles << sPath;
    else
        m_qGridFiles[0] = sPath;
}

bool CFieldViewRestartImporter::ReadDataFile(const QString& sPath)
{
    bool bOpened = false;
    const QStringList qLines = ReadLines(sPath, &bOpened);
    // The type applies to all file names that follow until the next data_type line: 1 is a grid, 2
    // a solution. A name that comes before any type, or under another type, is ignored.
    qint32 nType = 0;
    for (const QString& sLine : qLines) {
        if (sLine.startsWith("data_type:"))
            nType = Int(sLine);
        else if (sLine.startsWith("filename:")) {
            if (nType == 1)
                m_qGridFiles << FormB(sLine);
            else if (nType == 2)
                m_qSolutionFiles << FormB(sLine);
        } else if (sLine.startsWith("dataset_dup_mode:"))
            m_nDuplicationMode = Int(sLine);
        else if (sLine.startsWith("dataset_dup_mirror_axis:"))
            m_nMirrorAxis = Int(sLine) - 1;
    }
    return bOpened;
}

bool CFieldViewRestartImporter::ReadColorMapFile(const QString& sPath)
{
    bool bOpened = false;
    const QStringList qLines = ReadLines(sPath, &bOpened);
    // An index with a colon, then three components, as in "3: 255 128 0". Text after the third
    // number is ignored because the pattern has no end anchor.
    static const QRegularExpression s_qColor("^(\\d+):\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)");
    for (const QString& sLine : qLines) {
        if (sLine.isEmpty())
            continue;
        const QRegularExpressionMatch qMatch = s_qColor.match(sLine);
        if (qMatch.hasMatch()) {
            const qint64 r = qMatch.captured(2).toLongLong();
            const qint64 g = qMatch.captured(3).toLongLong();
            const qint64 b = qMatch.captured(4).toLongLong();
            const bool bValid = r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255;
            // A repeated index keeps the last line's color. Components above 255 store an invalid
            // color, which shows as black, while an index that is absent shows as grey.
            m_qColorTable[qMatch.captured(1).toInt()] = bValid ? QColor(int(r), int(g), int(b)) : QColor();
        } else if (sLine.startsWith("color_map_type:"))
            m_nColorMapType = Int(sLine);
        else if (sLine.startsWith("number_of_contours:"))
            m_nContourCount = Int(sLine);
    }
    return bOpened;
}

// Reads the camera values that BuildDisplayJson turns into the view. The rotation is an angle in
// radians followed by its axis. A rotation with fewer than four values or a translation with fewer
// than three is ignored as a whole, so the members keep what they held.
bool CFieldViewRestartImporter::ReadViewFile(const QString& sPath)
{
    bool bOpened = false;
    const QStringList qLines = ReadLines(sPath, &bOpened);
    for (const QString& sLine : qLines) {
        if (sLine.startsWith("zoom:"))
            m_dZoom = Double(sLine);
        else if (sLine.startsWith("angle_axis:")) {
            const QStringList q = Values(sLine);
            if (q.size() >= 4)
                for (int i = 0; i < 4; ++i)
                    m_dRotation[i] = q[i].toDouble();
        } else if (sLine.startsWith("translation:")) {
            const QStringList q = Values(sLine);
            if (q.size() >= 3)
                for (int i = 0; i < 3; ++i)
                    m_dTranslation[i] = q[i].toDouble();
        } else if (sLine.startsWith("scale:"))
            m_dScale = Double(sLine);
    }
    return bOpened;
}

bool CFieldViewRestartImporter::ReadCoordinateSurfaceFile(const QString& sPath)
{
    bool bOpened = false;
    const QStringList qLines = ReadLines(sPath, &bOpened);
    static const SAttributeKeys s_sKeys{"visible_flag:",    "show_mesh_flag:", "transparency:", "line_type:",
                                        "scalar_fn:",       "scalar_minmax:",  "thresh_fn:",    "thresh_minmax:",
                                        "thresh_flag:",     "vector_fn:",      "vec_length_scale:",
                                        "vec_head_scale:"};
    int n = 0;
    // Everything before the count line is skipped. Without such a line the file is taken as one
    // holding no surfaces, not as an error.
    while (n < qLines.size() && !qLines[n].startsWith("number_of_surfaces:"))
        ++n;
    if (n >= qLines.size())
        return bOpened;
    const qint64 nCount = Int(qLines[n++]);
    // The check has to come before the loop, which stores one surface per declared entry even
    // after the lines have run out; those surfaces keep their default values.
    if (!CheckCount(nCount, sPath))
        return false;
    for (qint64 s = 0; s < nCount; ++s) {
        SFieldViewCoordinateSurface sSurface;
        for (; n < qLines.size(); ++n) {
            const QString& sLine = qLines[n];
            if (sLine.startsWith(s_szEnd)) {
                // The break skips the loop's own increment, so the closing line is stepped over
                // here; otherwise the next surface would end at once on the same line.
                ++n;
                break;
            }
            if (sLine.startsWith("active_axis:"))
                sSurface.m_nAxis = Int(sLine);
            else if (sLine.startsWith("xcur:"))
                sSurface.m_dX = Double(sLine);
            else if (sLine.startsWith("ycur:"))
                sSurface.m_dY = Double(sLine);
            else if (sLine.startsWith("zcur:"))
                sSurface.m_dZ = Double(sLine);
            else
                ReadAttribute(sLine, s_sKeys, sSurface.m_sAttributes);
        }
        m_qCoordinateSurfaces << sSurface;
    }
    return bOpened;
}

bool CFieldViewRestartImporter::ReadComputationalSurfaceFile(const QString& sPath)
{
    bool bOpened = false;
    const QStringList qLines = ReadLines(sPath, &bOpened);
    static const SAttributeKeys s_sKeys{"visibility:",    "show_mesh:",       "transparency:", "line_thickness:",
                                        "scalar_funct:",  "scalar_min_max:",  "thresh_funct:", "thresh_min_max:",
                                        "thresh_switch:", "vector_funct:",    "vector_len_scale:",
                                        "vector_head_scale:"};
    // Grid index of each wall in file order. Counts 2, 0 and 3 give 0, 0, 2, 2, 2, so the third
    // surface belongs to grid 2.
    QVector<qint32> qWallToGrid;
    qint64 nWalls = 0;
    int nStart = -1;
    qint32 nGrid = 0;
    for (int n = 0; n < qLines.size(); ++n) {
        const QString& sLine = qLines[n];
        if (sLine.startsWith("num_of_walls_per_grid:")) {
            const qint64 nCount = std::max(0, Int(sLine));
            nWalls += nCount;
            // The running total is checked, and before the insert, so many acceptable counts
            // cannot add up to an oversized list.
            if (!CheckCount(nWalls, sPath))
                return false;
            qWallToGrid.insert(qWallToGrid.size(), int(nCount), nGrid);
            // Advances for a grid without walls as well; otherwise the grids after it would be
            // numbered too low.
            ++nGrid;
        } else if (nStart < 0 && (sLine.startsWith(s_szEnd) || sLine.startsWith("dataset:") ||
                                  sLine.startsWith("min:")))
            nStart = n;
    }
    if (nStart < 0)
        return bOpened;
    SFieldViewComputationalSurface sSurface;
    int nDirection = 0;
    auto Complete = [&]() {
        const int nDone = m_qComputationalSurfaces.size();
        sSurface.m_nGridIndex = nDone < qWallToGrid.size() ? qWallToGrid[nDone] : 0;
        m_qComputationalSurfaces << sSurface;
        sSurface = SFieldViewComputationalSurface();
        nDirection = 0;
    };
    // A "*" stands for an open bound and is kept as -1, which BuildDisplayJson replaces by 1 or
    // 9999.
    auto Index = [](const QString& sLine) { return FormA(sLine) == "*" ? -1 : Int(sLine); };
    for (int n = nStart; n < qLines.size(); ++n) {
        const QString& sLine = qLines[n];
        if (sLine.isEmpty())
            continue;
        if (sLine.startsWith(s_szEnd)) {
            Complete();
            if (!CheckCount(m_qComputationalSurfaces.size(), sPath))
                return false;
        } else if (sLine.startsWith("min:")) {
            // Bounds are stored in pairs, so in the second block of min, max and curr lines the J
            // bounds go to elements 2 and 3. The test keeps a fourth block from writing past the
            // array.
            if (nDirection < 3)
                sSurface.m_nRange[2 * nDirection] = Index(sLine);
        } else if (sLine.startsWith("max:")) {
            if (nDirection < 3)
                sSurface.m_nRange[2 * nDirection + 1] = Index(sLine);
        } else if (sLine.startsWith("curr:")) {
            if (nDirection < 3)
                sSurface.m_nCurrent[nDirection] = Int(sLine);
            // The curr line closes a direction, so min and max must come before it to land in the
            // same one.
            ++nDirection;
        } else if (sLine.startsWith("direction_plane:"))
            sSurface.m_nDirectionPlane = Int(sLine);
        else if (sLine.startsWith("vector_display_type:"))
            sSurface.m_sAttributes.m_nVectorDisplayType = Int(sLine);
        else if (sLine.startsWith("use_local_scalar_minmax:"))
            sSurface.m_sAttributes.m_bLocalScalarRange = Flag(sLine);
        else
            ReadAttribute(sLine, s_sKeys, sSurface.m_sAttributes);
    }
    // Whatever follows the last closing line is stored as a surface too, since no further line
    // would trigger it.
    Complete();
    return bOpened;
}

bool CFieldViewRestartImporter::ReadStreamlineFile(const QString& sPath)
{
    bool bOpened = false;
    const QStringList qLines = ReadLines(sPath, &bOpened);
    // The nulls leave out the mesh flag, the threshold keys and the vector scales, so such lines
    // are ignored in this file.
    static const SAttributeKeys s_sKeys{"visibility:", nullptr,          "transparency:", "line_thickness:",
                                        "scalar_fn:",  "scalar_min_max:", nullptr,        nullptr,
                                        nullptr,       "vector_fn:",      nullptr,        nullptr};
    int n = 0;
    while (n < qLines.size() && !qLines[n].startsWith("num_rakes:"))
        ++n;
    if (n >= qLines.size())
        return bOpened;
    const qint64 nCount = Int(qLines[n++]);
    if (!CheckCount(nCount, sPath))
        return false;
    for (qint64 r = 0; r < nCount; ++r) {
        SFieldViewRake sRake;
        for (; n < qLines.size(); ++n) {
            const QString& sLine = qLines[n];
            if (sLine.startsWith(s_szEnd)) {
                ++n;
                break;
            }
            if (sLine.startsWith("seed_ijk:") || sLine.startsWith("seed_xyz:")) {
                const QStringList q = Values(sLine);
                // A seed needs its grid number and three values. In a line skipped for a "*"
                // nothing is stored, so an index seed followed by such a coordinate line keeps its
                // indices for ResolveSeedCoordinates.
                if (q.size() < 4 || q[0] == "*")
                    continue;
                const bool bXYZ = sLine.startsWith("seed_xyz:");
                // Coordinates refine the seed before them, so without one there is nothing to
                // fill, and last() must not be called on an empty list.
                if (bXYZ && sRake.m_qSeeds.isEmpty())
                    continue;
                // Only an index line opens a new seed. "seed_ijk: 1 5 5 5" followed by "seed_xyz:
                // 1 0.2 0.4 0.6" leaves one seed holding the three coordinates.
                if (!bXYZ)
                    sRake.m_qSeeds.append(SFieldViewSeed());
                SFieldViewSeed& sSeed = sRake.m_qSeeds.last();
                sSeed.m_nGrid = q[0].toInt();
                for (int i = 0; i < 3; ++i)
                    sSeed.m_dValues[i] = q[i + 1].toDouble();
                sSeed.m_bXYZ = bXYZ;
            } else
                ReadAttribute(sLine, s_sKeys, sRake.m_sAttributes);
        }
        m_qRakes << sRake;
    }
    return bOpened;
}

// Replaces the grid indices of seeds by coordinates interpolated in the first grid file. Call it
// after ReadRestartSet, and after SetGridFile if that is used, but before BuildDisplayJson. It
// reports nothing: seeds that cannot be resolved keep their indices and are left out of the
// display.
void CFieldViewRestartImporter::ResolveSeedCoordinates()
{
    if (m_qGridFiles.isEmpty() || !QFileInfo(m_qGridFiles.first()).isFile())
        return;
    const QString sGrid = m_qGridFiles.first();
    const QVector<IVector3D> qDims = ReadGridDimensions(sGrid);
    if (qDims.isEmpty())
        return;
    const qint32 nType = GetGridFileType(sGrid, true, false);
    const SPlot3DFileFormat sFormat = GetGridFileFormat(sGrid, nType);
    // Seeds are read from binary three-dimensional grids only.
    if (!sFormat.m_bValid || sFormat.m_nASCII != 0 || !sFormat.m_b3D)
        return;
    const qint64 nMarker = sFormat.m_nRecordMarkerSize;
    const qint64 nInt = sFormat.m_nIntegerSize;
    const qint64 nReal = sFormat.m_nRealSize;
    // Value reads into an eight-byte buffer and decodes these two sizes only.
    if (nReal != 4 && nReal != 8)
        return;
    const qint64 nBlocks = qDims.size();
    auto Points = [](const IVector3D& n) { return n.i * n.j * n.k; };
    QFile qFile(sGrid);
    if (!qFile.open(QIODevice::ReadOnly))
        return;
    const qint64 nFileSize = qFile.size();

    for (SFieldViewRake& sRake : m_qRakes)
        for (SFieldViewSeed& sSeed : sRake.m_qSeeds) {
            if (sSeed.m_bXYZ)
                continue;
            // Grids count from 1 in the seed and from 0 in the dimension list.
            const qint64 b = qint64(sSeed.m_nGrid) - 1;
            if (b < 0 || b >= nBlocks)
                continue;
            const IVector3D n = qDims[int(b)];
            // A cell needs two points in each direction; with one, the highest cell index below,
            // points minus 2, would be -1.
            if (n.i < 2 || n.j < 2 || n.k < 2)
                continue;
            // Skips the optional block count record and the record of all dimensions, each framed
            // by two markers. Two blocks with 4-byte markers and integers give 12 + 8 + 24 = 44
            // bytes.
            qint64 nOffset = (sFormat.m_bMultiBlock ? 2 * nMarker + nInt : 0) + 2 * nMarker + nBlocks * 3 * nInt;
            // Each earlier block is one framed record of three reals per point, plus an integer
            // per point with blanking. A block of 1000 points with 4-byte reals and no blanking
            // takes 8 + 12000 bytes.
            for (qint64 e = 0; e < b; ++e)
                nOffset += 2 * nMarker + Points(qDims[int(e)]) * (3 * nReal + (sFormat.m_bBlanking ? nInt : 0));
            // Steps over the block's own leading marker to its first X value.
            nOffset += nMarker;
            const qint64 nCount = Points(n);
            // A block whose coordinates are cut off by the end of the file is skipped before any
            // read.
            if (nFileSize - nOffset < 3 * nCount * nReal)
                continue;
            // Only the eight corners of the seed's cell are read, never the
            // whole block: blocks can be far larger than memory allows.
            bool bRead = true;
            // Returns component c (0 X, 1 Y, 2 Z) of point i. A block holds all X values, then all
            // Y, then all Z, hence the step of c * nCount. A failed read returns 0 and clears
            // bRead, which discards the whole result later.
            auto Value = [&](int c, qint64 i) {
                char p[8];
                if (!qFile.seek(nOffset + (c * nCount + i) * nReal) || qFile.read(p, nReal) != nReal) {
                    bRead = false;
                    return 0.0;
                }
                if (nReal == 8) {
                    double d;
                    memcpy(&d, p, 8);
                    if (sFormat.m_bSwap)
                        SwapBytes8(&d);
                    return d;
                }
                float f;
                memcpy(&f, p, 4);
                if (sFormat.m_bSwap)
                    SwapBytes4(&f);
                return double(f);
            };
            const qint64 nPoints[3] = {n.i, n.j, n.k};
            qint64 nCell[3];
            double dFraction[3];
            for (int d = 0; d < 3; ++d) {
                // Seed indices count from 1 and may be fractional; anything outside the block is
                // moved to its nearest boundary.
                const double p = std::max(0.0, std::min(sSeed.m_dValues[d] - 1.0, double(nPoints[d] - 1)));
                // The last point belongs to the last cell with fraction 1, so the upper corners
                // stay inside the block. With 10 points, seed 10 gives cell 8 and fraction 1, and
                // seed 3.25 gives cell 2 and fraction 0.25.
                nCell[d] = std::min(qint64(std::floor(p)), nPoints[d] - 2);
                dFraction[d] = p - double(nCell[d]);
            }
            double dResult[3] = {0.0, 0.0, 0.0};
            for (int c = 0; c < 8; ++c) {
                // The bits of c choose the low or high side per direction: corner 5 is high in I,
                // low in J and high in K.
                const int di = c & 1, dj = (c >> 1) & 1, dk = (c >> 2) & 1;
                // Trilinear weights, which add up to 1 over the eight corners. With fractions
                // 0.25, 0 and 0, corner 0 gets 0.75, corner 1 gets 0.25 and the rest 0.
                const double w = (di ? dFraction[0] : 1.0 - dFraction[0]) *
                                 (dj ? dFraction[1] : 1.0 - dFraction[1]) *
                                 (dk ? dFraction[2] : 1.0 - dFraction[2]);
                const qint64 i = (nCell[0] + di) + n.i * ((nCell[1] + dj) + n.j * (nCell[2] + dk));
                for (int x = 0; x < 3; ++x)
                    dResult[x] += w * Value(x, i);
            }
            if (!bRead)
                continue;
            for (int x = 0; x < 3; ++x)
                sSeed.m_dValues[x] = dResult[x];
            // Set together with the coordinates, so a second call skips this seed instead of
            // taking its coordinates for indices.
            sSeed.m_bXYZ = true;
        }
}
