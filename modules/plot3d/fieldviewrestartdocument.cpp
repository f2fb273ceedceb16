// A restart set of the other viewer as a display-state document of this
// program.
#include "modules/plot3d/fieldviewrestartimporter.h"

#include "simulation/displaystatefile.h"

#include <QHash>
#include <QJsonArray>
#include <QMatrix4x4>

#include <algorithm>
#include <cmath>

namespace {

// Keys are in lower case because MapFunctionName lowers the name before the lookup; a key with a
// capital would never match. Several functions are listed in more than one spelling, with spaces
// and with hyphens. The table is built on the first call and shared by reference afterwards.
const QHash<QString, QString>& FieldViewFunctionTable()
{
    static const QHash<QString, QString> s_qTable{
        {"density [plot3d]", "R"},
        {"x momentum [plot3d]", "RU"},
        {"x-momentum [plot3d]", "RU"},
        {"y momentum [plot3d]", "RV"},
        {"y-momentum [plot3d]", "RV"},
        {"z momentum [plot3d]", "RW"},
        {"z-momentum [plot3d]", "RW"},
        {"stagnation energy [plot3d]", "RE"},
        {"stagnation-energy [plot3d]", "RE"},
        {"u velocity [plot3d]", "U"},
        {"u-velocity [plot3d]", "U"},
        {"v velocity [plot3d]", "V"},
        {"v-velocity [plot3d]", "V"},
        {"w velocity [plot3d]", "W"},
        {"w-velocity [plot3d]", "W"},
        {"velocity magnitude [plot3d]", "Vmag"},
        {"velocity-magnitude [plot3d]", "Vmag"},
        {"pressure [plot3d]", "P[Q]"},
        {"temperature [plot3d]", "T[Q]"},
        {"mach number [plot3d]", "M[Q]"},
        {"mach-number [plot3d]", "M[Q]"},
        {"speed of sound [plot3d]", "C[Q]"},
        {"speed-of-sound [plot3d]", "C[Q]"},
        {"velocity [plot3d]", "Velocity"},
        {"momentum [plot3d]", "Momentum"},
        {"momentum vectors [plot3d]", "Momentum"},
        {"momentum-vectors [plot3d]", "Momentum"}};
    return s_qTable;
}

// Colormap numbers of the restart set by the name used in the document. BuildDrawableJson falls
// back to "RGB LINEAR" for a number that is not listed, such as 3.
const QHash<qint32, QString>& FieldViewColormapTable()
{
    static const QHash<qint32, QString> s_qTable{{1, "RGB LINEAR"}, {2, "GRAY"},    {6, "ZEBRA"},   {8, "NASA1"},
                                                 {9, "NASA2"},      {35, "HOT"},    {51, "Inferno"}, {52, "Magma"},
                                                 {53, "Plasma"},    {54, "Viridis"}};
    return s_qTable;
}

// Red, green and blue from 0 to 1, so 204 becomes 0.8. Alpha stays 1 because transparency travels
// separately as "alphaValue". An invalid color, which ReadColorMapFile stores for components above
// 255, comes out as opaque black.
QJsonArray FieldViewColorArray(const QColor& qColor)
{
    if (!qColor.isValid())
        return QJsonArray{0.0, 0.0, 0.0, 1.0};
    return QJsonArray{qColor.redF(), qColor.greenF(), qColor.blueF(), 1.0};
}

QJsonArray FieldViewTriple(const qint32 n[3])
{
    return QJsonArray{n[0], n[1], n[2]};
}

} // namespace

QString CFieldViewRestartImporter::MapFunctionName(const QString& sName)
{
    // The fallback is the name as given, not the lowered one: "Mach Number [PLOT3D]" gives "M[Q]",
    // while an unknown "MyFunc" stays "MyFunc".
    return FieldViewFunctionTable().value(sName.toLower(), sName);
}

QColor CFieldViewRestartImporter::GetMapColor(qint32 nIndex) const
{
    // The light grey is for an index the map file did not list; an index listed with bad
    // components returns an invalid color instead.
    return m_qColorTable.value(nIndex, QColor(204, 204, 204));
}

QJsonObject CFieldViewRestartImporter::BuildDrawableJson(const SFieldViewDisplayAttributes& a) const
{
    // These start values are the shaded display, with the mesh drawn on top if its flag is set.
    // The cases change only what differs: 4 forces the wireframe, 5 to 7 drop the shading but
    // still honor the mesh flag, and 8 keeps the shading and adds nodes. Unknown types stay
    // shaded.
    int nType = 2;
    bool bShaded = true, bWireframe = a.m_bShowMesh, bContours = false, bNodes = false;
    switch (a.m_nDisplayType) {
    case 4:
        nType = 1;
        bShaded = false;
        bWireframe = true;
        break;
    case 5:
        nType = 4;
        bShaded = false;
        bContours = true;
        break;
    case 6:
        nType = 0;
        bShaded = false;
        break;
    case 7:
        nType = 5;
        bShaded = false;
        bNodes = true;
        break;
    case 8:
        bNodes = true;
        break;
    default:
        break;
    }
    // The drawable's own count wins, then the one from the color map file, then 16: with 0 here
    // and 24 in the map file the result is 24.
    const qint32 nContours = a.m_nContourCount >= 1 ? a.m_nContourCount : m_nContourCount >= 1 ? m_nContourCount : 16;
    const QJsonArray qColor = FieldViewColorArray(GetMapColor(a.m_nColorIndex));
    QJsonObject o;
    o.insert("visible", a.m_bVisible);
    o.insert("forceInvisible", false);
    o.insert("nodeVisible", false);
    o.insert("displayOnNodes", true);
    o.insert("displayType", nType);
    o.insert("drawShaded", bShaded);
    o.insert("drawWireframe", bWireframe);
    o.insert("drawContours", bContours);
    o.insert("drawNodes", bNodes);
    o.insert("drawOutlines", false);
    o.insert("showHoles", false);
    o.insert("contourCount", nContours);
    // Without a scalar function there is nothing to color by, so the drawable takes its plain
    // color.
    o.insert("geometricColor", a.m_sScalarFunction.isEmpty());
    o.insert("thresholdEnable", a.m_bThresholdOn);
    o.insert("thresholdRange", QJsonArray{a.m_dThresholdRange[0], a.m_dThresholdRange[1]});
    o.insert("shadeColor", qColor);
    o.insert("lineThickness", a.m_dLineThickness);
    o.insert("wireframeColor", qColor);
    // Transparency and alpha run in opposite directions: 0.25 becomes 0.75.
    o.insert("alphaValue", 1.0 - a.m_dTransparency);
    o.insert("vectorPlane", a.m_nVectorDisplayType);
    o.insert("vectorSkip", a.m_nVectorSkip);
    o.insert("vectorHeadScale", a.m_dVectorHeadScale);
    o.insert("vectorBodyScale", a.m_dVectorLengthScale);
    o.insert("colormapName", FieldViewColormapTable().value(m_nColorMapType, "RGB LINEAR"));
    o.insert("colormapRange", QJsonArray{a.m_dScalarRange[0], a.m_dScalarRange[1]});
    o.insert("colormapBindToLocal", a.m_bLocalScalarRange);
    o.insert("scalarVariable", MapFunctionName(a.m_sScalarFunction));
    o.insert("vectorVariable", MapFunctionName(a.m_sVectorFunction));
    o.insert("thresholdVariable", MapFunctionName(a.m_sThresholdFunction));
    o.insert("timeCode", -1.0);
    return o;
}

QJsonObject CFieldViewRestartImporter::BuildDisplayJson(const QStringList& qBlockNames, double dVersion) const
{
    QJsonObject qMirror;
    // ReadDataFile has already lowered the axis by one, so a 2 in the file is 1 here and sets
    // mirrorY. An axis outside 0 to 2 leaves all three flags false.
    const bool bMirror = m_nDuplicationMode == 2;
    qMirror.insert("mirrorX", bMirror && m_nMirrorAxis == 0);
    qMirror.insert("mirrorY", bMirror && m_nMirrorAxis == 1);
    qMirror.insert("mirrorZ", bMirror && m_nMirrorAxis == 2);
    qMirror.insert("offsetX", 0.0);
    qMirror.insert("offsetY", 0.0);
    qMirror.insert("offsetZ", 0.0);

    QJsonArray qCuts;
    for (const SFieldViewCoordinateSurface& c : m_qCoordinateSurfaces) {
        // The Y normal is the start value, which is why axis 5 sets only the position. Axis 6 with
        // zcur 2.5 gives normal (0, 0, 1) and value 2.5; any axis other than 4 to 6 gives the
        // plane Y = 0.
        QJsonArray qNormal{0, 1, 0};
        double dValue = 0.0;
        if (c.m_nAxis == 4) {
            qNormal = QJsonArray{1, 0, 0};
            dValue = c.m_dX;
        } else if (c.m_nAxis == 5) {
            dValue = c.m_dY;
        } else if (c.m_nAxis == 6) {
            qNormal = QJsonArray{0, 0, 1};
            dValue = c.m_dZ;
        }
        QJsonObject qSelectable;
        qSelectable.insert("planeNormal", qNormal);
        qSelectable.insert("planeValue", dValue);
        qSelectable.insert("drawables", QJsonArray{BuildDrawableJson(c.m_sAttributes)});
        qSelectable.insert("subjects", QJsonArray());
        qCuts.append(QJsonObject{{"selectable", qSelectable}});
    }

    // Constant-index surfaces grouped by block, blocks ascending.
    QMap<qint32, QJsonArray> qByBlock;
    for (const SFieldViewComputationalSurface& c : m_qComputationalSurfaces) {
        // Grid indices were assigned while reading, so leaving out a surface here does not shift
        // the blocks of the others.
        if (c.m_nDirectionPlane < 1 || c.m_nDirectionPlane > 3)
            continue;
        qint32 nMin[3], nMax[3];
        for (int d = 0; d < 3; ++d) {
            // The reader stores -1 for a "*" bound. It opens the range to 1 at the lower end and
            // to 9999 at the upper end.
            nMin[d] = c.m_nRange[2 * d] == -1 ? 1 : c.m_nRange[2 * d];
            nMax[d] = c.m_nRange[2 * d + 1] == -1 ? 9999 : c.m_nRange[2 * d + 1];
        }
        QJsonObject o;
        // The plane counts from 1 and the document's direction from 0: 3 becomes 2, the K
        // direction. The keys are those ZoneViewStateFromJson reads.
        o.insert("constantDirection", c.m_nDirectionPlane - 1);
        o.insert("constantValue", FieldViewTriple(c.m_nCurrent));
        o.insert("ijkMin", FieldViewTriple(nMin));
        o.insert("ijkMax", FieldViewTriple(nMax));
        o.insert("drawables", QJsonArray{BuildDrawableJson(c.m_sAttributes)});
        qByBlock[std::max<qint32>(c.m_nGridIndex, 0)].append(o);
    }
    QJsonArray qBlocks;
    for (auto it = qByBlock.constBegin(); it != qByBlock.constEnd(); ++it) {
        const qint32 k = it.key();
        // A block without a known name is numbered from 1, so index 4 gives "Grid5". The sum is
        // done in 64 bits so that the largest index cannot overflow.
        const QString sName = k < qBlockNames.size() ? qBlockNames[k] : QString("Grid%1").arg(qint64(k) + 1);
        qBlocks.append(QJsonObject{{"blockName", sName}, {"disp", QJsonObject{{"surfaces", it.value()}}}});
    }

    QJsonArray qStreamlines;
    for (const SFieldViewRake& r : m_qRakes) {
        QJsonArray qSeeds;
        // Seeds that still hold grid indices are left out, so ResolveSeedCoordinates has to run
        // before this method for them to appear. A rake left with no seed gives no streamline.
        for (const SFieldViewSeed& s : r.m_qSeeds)
            if (s.m_bXYZ)
                qSeeds.append(QJsonArray{s.m_dValues[0], s.m_dValues[1], s.m_dValues[2]});
        if (qSeeds.isEmpty())
            continue;
        QJsonObject qLine = BuildDrawableJson(r.m_sAttributes);
        qLine.insert("drawWireframe", true);
        qLine.insert("drawShaded", false);
        // Copied after the line settings are in place, so the seeds inherit them; the inserts
        // below replace or add keys in the copy alone.
        QJsonObject qSeedDrawable = qLine;
        qSeedDrawable.insert("drawNodes", true);
        qSeedDrawable.insert("nodeVisible", true);
        qSeedDrawable.insert("geometricColor", true);
        qSeedDrawable.insert("xyzList", qSeeds);
        qStreamlines.append(
            QJsonObject{{"streamlineDrawable", qLine}, {"seedDrawable", qSeedDrawable}, {"showSeeds", false}});
    }

    QJsonObject qDisplay;
    qDisplay.insert("coordinateSurfaces", qCuts);
    qDisplay.insert("meshBlocks", qBlocks);
    qDisplay.insert("streamlines", qStreamlines);
    qDisplay.insert("isoSurfaces", QJsonArray());
    qDisplay.insert("extremePoints", QJsonArray());

    QMatrix4x4 qView;
    // The angle comes in radians and rotate takes degrees, so 1.5708 turns into about 90. With
    // angle 0 the matrix stays the identity.
    const float fAngle = float(m_dRotation[0]);
    if (fAngle != 0.0f || std::isnan(fAngle))
        qView.rotate(fAngle * 180.0f / float(M_PI), float(m_dRotation[1]), float(m_dRotation[2]),
                     float(m_dRotation[3]));
    QJsonArray qMatrix;
    // Stored row by row: element (r, c) lands at position 4 * r + c.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            qMatrix.append(double(qView(r, c)));
    // Zooming in shrinks the visible extent: scale 3 and zoom 2 give 3, so the view size is 4.8 by
    // 3. The translation is in units of the scale, so 0.5 becomes 1.5.
    const double s = 2.0 * m_dScale / m_dZoom;
    QJsonObject qCamera;
    qCamera.insert("viewMatrix", qMatrix);
    qCamera.insert("viewSize", QJsonArray{1.6 * s, s});
    qCamera.insert("viewCenter", QJsonArray{m_dTranslation[0] * m_dScale, m_dTranslation[1] * m_dScale});
    QJsonObject qViewer;
    qViewer.insert("camera", qCamera);
    qViewer.insert("rotationPoint", QJsonArray{0, 0, 0});

    QJsonObject qDocument;
    qDocument.insert("viewer", qViewer);
    // The display object is used both here and as "viewportDisp", so it has to be complete by this
    // point.
    qDocument.insert("userCustomSettings", CDisplayStateFile::CreateUserCustomSettings(qDisplay, qMirror));
    qDocument.insert("userCustomSettings_comment", QLatin1String(CDisplayStateFile::CommentText));
    qDocument.insert("version", dVersion);
    qDocument.insert("viewportDisp", qDisplay);
    return qDocument;
}
