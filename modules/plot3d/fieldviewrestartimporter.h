#pragma once
// Reads a restart set of the other viewer: a data file ".dat" with ".map",
// ".gvc" or ".vct", ".crd", ".cmp" and ".stl" beside it, sharing its base
// name. It holds the data files, the view, the colour table, coordinate
// surfaces, computational surfaces and streamline rakes, and turns rake
// seeds given by grid indices into coordinates by reading the grid file.

#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

struct SFieldViewDisplayAttributes
{
    bool m_bVisible = false;
    bool m_bShowMesh = false;
    qint32 m_nDisplayType = 0;
    qint32 m_nColorIndex = 0;
    double m_dTransparency = 0.0;
    double m_dLineThickness = 0.0;
    QString m_sScalarFunction;
    double m_dScalarRange[2] = {0.0, 0.0};
    QString m_sThresholdFunction;
    double m_dThresholdRange[2] = {0.0, 0.0};
    bool m_bThresholdOn = false;
    QString m_sVectorFunction;
    qint32 m_nVectorSkip = 0;
    double m_dVectorLengthScale = 0.0;
    double m_dVectorHeadScale = 0.0;
    qint32 m_nContourCount = 0;
    qint32 m_nVectorDisplayType = 0;
    bool m_bLocalScalarRange = false;
};

struct SFieldViewCoordinateSurface
{
    qint32 m_nAxis = 0; // 4 normal to x, 5 y, 6 z
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;
    SFieldViewDisplayAttributes m_sAttributes;
};

struct SFieldViewComputationalSurface
{
    qint32 m_nGridIndex = -1;
    qint32 m_nCurrent[3] = {1, 1, 1};
    qint32 m_nRange[6] = {-1, -1, -1, -1, -1, -1}; // I min, I max, J min, ...; -1 whole extent
    qint32 m_nDirectionPlane = 0;                  // 1 constant I, 2 J, 3 K
    SFieldViewDisplayAttributes m_sAttributes;
};

struct SFieldViewSeed
{
    qint32 m_nGrid = 0; // 1-based block
    double m_dValues[3] = {0.0, 0.0, 0.0};
    bool m_bXYZ = false; // false: fractional 1-based I, J, K
};

struct SFieldViewRake
{
    QVector<SFieldViewSeed> m_qSeeds;
    SFieldViewDisplayAttributes m_sAttributes;
};

class CFieldViewRestartImporter
{
public:
    // Most surfaces, rakes or walls a set may declare; a larger count is
    // refused as a damaged file.
    static constexpr qint64 MaxDeclaredCount = 100000;

    CFieldViewRestartImporter() = default;

    static bool IsRestartDataFile(const QString& sPath);
    // Reads the set of the data file into this (fresh) importer. False, with
    // the reason in GetLastError, when the data file cannot be read or a file
    // of the set declares an absurd count; the importer is then left empty.
    bool ReadRestartSet(const QString& sPath);
    QString GetLastError() const { return m_sLastError; }
    void SetGridFile(const QString& sPath);
    // Seeds still given by grid indices get coordinates from the first grid
    // file, read in that file's own byte order and layout.
    void ResolveSeedCoordinates();

    // The set as a display-state document of this program: the view, the
    // mirror setting (as overrides), the coordinate surfaces, the
    // computational surfaces as constant-index surfaces of the named blocks
    // (entry k names block k; "Grid<k+1>" past the list) and the rakes whose
    // seeds have coordinates. Iso-surfaces and extreme points stay empty.
    QJsonObject BuildDisplayJson(const QStringList& qBlockNames, double dVersion) const;
    // One drawable's display state from a surface's or rake's attributes.
    QJsonObject BuildDrawableJson(const SFieldViewDisplayAttributes& sAttributes) const;
    // The program's variable name of a function name of the set (a name
    // without counterpart is kept as it is).
    static QString MapFunctionName(const QString& sName);
    // The colour of a colour index; opaque grey (204, 204, 204) for an index
    // the colour table lacks.
    QColor GetMapColor(qint32 nIndex) const;

    QString m_sDirectory;
    QMap<qint32, QColor> m_qColorTable;
    qint32 m_nColorMapType = 1;
    qint32 m_nContourCount = 0;
    double m_dZoom = 1.0;
    double m_dRotation[4] = {0.0, 0.0, 0.0, 1.0};
    double m_dTranslation[3] = {0.0, 0.0, 0.0};
    double m_dScale = 1.0;
    qint32 m_nDuplicationMode = 0;
    qint32 m_nMirrorAxis = 0;
    QVector<SFieldViewCoordinateSurface> m_qCoordinateSurfaces;
    QVector<SFieldViewComputationalSurface> m_qComputationalSurfaces;
    QVector<SFieldViewRake> m_qRakes;
    QStringList m_qGridFiles;
    QStringList m_qSolutionFiles;

private:
    bool ReadDataFile(const QString& sPath);
    bool ReadColorMapFile(const QString& sPath);
    bool ReadViewFile(const QString& sPath);
    bool ReadCoordinateSurfaceFile(const QString& sPath);
    bool ReadComputationalSurfaceFile(const QString& sPath);
    bool ReadStreamlineFile(const QString& sPath);
    bool CheckCount(qint64 nCount, const QString& sPath);

    QString m_sLastError;
};
