/*
 * Serves fixed tables that turn small integer codes into names, icon paths, theme codes and
 * element topology. Apart from the analysis item names, the lists are function-local statics,
 * built on first call and handed out by reference or as a copy. One table of analysis item types
 * feeds their names, categories and icon paths, and the icon getters go through the path getters,
 * so a code without a path ends as a null icon. The element tables share one index from 0 to 7 and
 * are read together: sizes and offsets cut the flat vertex and edge lists into faces.
 */
#include "core/nametables.h"

#include <QIcon>

namespace {

struct SAnalyzeItemType
{
    const char* szName;
    qint64 nCategory;
    const char* szIcon;
};

// The row number is the type code, and names are not unique: "Force / Moment Distribution" is code
// 3 with category 0 and code 5 with category 1. A search by name would stop at the first.
const SAnalyzeItemType s_qAnalyzeItemTypes[] = {
    {"Custom Table", 0, ":/Icons/customtable.png"},
    {"Flux Integration", 0, ":/Icons/flux.png"},
    {"Force / Moment Integration", 0, ":/Icons/integral.png"},
    {"Force / Moment Distribution", 0, ":/Icons/integral.png"},
    {"Custom 2D", 1, ":/Icons/scatter.png"},
    {"Force / Moment Distribution", 1, ":/Icons/integral.png"},
    {"Time History", 1, ":/Icons/plotter.png"},
    {"Work Table", 0, ":/Icons/worktable.png"},
};
// Derived from the array, so the range checks below follow when a row is added.
constexpr qint64 s_nAnalyzeItemTypeCount = qint64(sizeof(s_qAnalyzeItemTypes) / sizeof(s_qAnalyzeItemTypes[0]));

QIcon IconOf(const QString& sPath)
{
    return sPath.isEmpty() ? QIcon() : QIcon(sPath);
}

} // namespace

const QStringList& GetColormapNames()
{
    static const QStringList s_q{"NASA1", "NASA2", "HSV",   "JET",  "HOT",  "RAINBOW", "BTY",    "BTC",     "ZEBRA",
                                 "RED",   "GREEN", "BLUE",  "GRAY", "Magma", "Inferno", "Plasma", "Viridis", "RGB LINEAR"};
    return s_q;
}

const QStringList& GetCoordinateRangeNames()
{
    static const QStringList s_q{"Imin", "Imax", "Jmin", "Jmax", "Kmin", "Kmax"};
    return s_q;
}

const QStringList& GetPhantomShapeNames()
{
    static const QStringList s_q{"Region", "Ellipse", "Ellipsoid", "Cylinder", "Fan"};
    return s_q;
}

const QStringList& GetStyleSheetPaths()
{
    static const QStringList s_q{"", ":/qss/dark.qss", ":/qss/combinear.qss", ":/qss/medize.qss"};
    return s_q;
}

const QStringList& GetNavigationActionNames()
{
    static const QStringList s_q{"Toggle Hover",
                                 "Zoom In",
                                 "Zoom Out",
                                 "Panning",
                                 "Rotate",
                                 "Change Axis",
                                 "Select On Box",
                                 "Select In Box",
                                 "Zoom Box (1)",
                                 "Zoom Box (2)",
                                 "Select",
                                 "Popup Menu",
                                 "Zoom To Fit",
                                 "Zoom To Selection",
                                 "Reset View",
                                 "Point Information",
                                 "Rotate Around Screen",
                                 "Rotate Screen X",
                                 "Rotate Screen Y",
                                 "Rotate Screen Z",
                                 "Panning Left",
                                 "Panning Right",
                                 "Panning Up",
                                 "Panning Down",
                                 "Rotate Left",
                                 "Rotate Right",
                                 "Rotate Up",
                                 "Rotate Down",
                                 "Measure Distance",
                                 "Focus Rotation"};
    return s_q;
}

QStringList GetDataFilterTypeNames()
{
    // The entry at index 7 holds a place: dropping it would shift "Time History" from code 8 to 7.
    static const QStringList s_q{"Computational Line",          "Intersecting Plane",          "Intersecting Line",
                                 "Flux Calculator",             "Force / Moment Distribution", "Force / Moment Integration",
                                 "Tabular Data",                "",                            "Time History"};
    return s_q;
}

QStringList GetChartTypeNames()
{
    static const QStringList s_q{"Table", "Plot", ""};
    return s_q;
}

QStringList GetAnalyzeItemTypeNames()
{
    // Rebuilt from the table on each call, so the names cannot drift from the categories and icons
    // of the same rows.
    QStringList qNames;
    for (const SAnalyzeItemType& s : s_qAnalyzeItemTypes)
        qNames << s.szName;
    return qNames;
}

QStringList GetChartThemeNames()
{
    static const QStringList s_q{"Light",         "Cerulean blue", "Dark",     "Sand brown",
                                 "Natural color", "High contrast", "Icy blue", "Qt"};
    return s_q;
}

const QVector<int>& GetTimeHistoryChartThemes()
{
    // The values match positions in GetChartThemeNames, where 0 is "Light" and 2 is "Dark".
    static const QVector<int> s_q{0, 2, 2, 0};
    return s_q;
}

const QStringList& GetGruskBCTypeNames()
{
    static const QStringList s_q{"Wall", "Axis", "Symmetry", "2D", ""};
    return s_q;
}

const QStringList& GetGruskThermalBCNames()
{
    static const QStringList s_q{"", "Temperature", "Heat Flux", "Convection", "Robin", "Radiation"};
    return s_q;
}

qint64 GetAnalyzeItemTypeCategory(qint64 nType)
{
    // The code is signed, so both bounds are tested before indexing: 7 reads the last row and
    // gives 0, while -1 and 8 give 2.
    return (nType >= 0 && nType < s_nAnalyzeItemTypeCount) ? s_qAnalyzeItemTypes[nType].nCategory : 2;
}

QString GetAnalyzeItemTypeIconPath(qint64 nType)
{
    return (nType >= 0 && nType < s_nAnalyzeItemTypeCount) ? QString(s_qAnalyzeItemTypes[nType].szIcon) : QString();
}

QString GetChartTypeIconPath(qint64 nCategory)
{
    switch (nCategory) {
    case 0: return ":/Icons/table.png";
    case 1: return ":/Icons/scatter.png";
    default: return QString();
    }
}

QString GetDataLocationIconPath(int nLocation)
{
    switch (nLocation) {
    case 0: return ":/Icons/const.png";
    case 1: return ":/Icons/nodes.png";
    case 2: return ":/Icons/cellcenter.png";
    default: return QString();
    }
}

QIcon GetAnalyzeItemTypeIcon(qint64 nType)
{
    return IconOf(GetAnalyzeItemTypeIconPath(nType));
}

QIcon GetChartTypeIcon(qint64 nCategory)
{
    return IconOf(GetChartTypeIconPath(nCategory));
}

QIcon GetDataLocationIcon(int nLocation)
{
    return IconOf(GetDataLocationIconPath(nLocation));
}

QHash<int, int> GetElementTypeIndexMap()
{
    // Look codes up with contains() or an explicit default: value() gives 0 for an absent key,
    // which is also the index of a node.
    static const QHash<int, int> s_q{{2, 0}, {3, 1}, {5, 2}, {7, 3}, {10, 4}, {12, 5}, {14, 6}, {17, 7}};
    return s_q;
}

const std::array<qint64, ElementTypeCount>& GetElementVertexCounts()
{
    static const std::array<qint64, ElementTypeCount> s_q{1, 2, 3, 4, 4, 5, 6, 8};
    return s_q;
}

const std::array<qint64, ElementTypeCount>& GetElementEdgeCounts()
{
    // Half the length of the matching list in GetElementEdgeVertices: the prism's 18 numbers make
    // 9 edges.
    static const std::array<qint64, ElementTypeCount> s_q{0, 1, 3, 4, 6, 8, 9, 12};
    return s_q;
}

const std::array<qint64, ElementTypeCount>& GetElementFaceCounts()
{
    // A triangle or quadrilateral counts as its own single face. For the solids, vertices - edges
    // + faces must be 2, as in 8 - 12 + 6 for the hexahedron.
    static const std::array<qint64, ElementTypeCount> s_q{0, 0, 1, 1, 4, 5, 5, 6};
    return s_q;
}

const QVector<QVector<qint64>>& GetElementEdgeVertices()
{
    // Edge e joins the vertices at 2e and 2e + 1: hexahedron edge 4 reads places 8 and 9, vertices
    // 0 and 4. The order of the pairs numbers the edges for GetElementFaceEdges.
    static const QVector<QVector<qint64>> s_q{
        {},
        {0, 1},
        {0, 1, 1, 2, 2, 0},
        {0, 1, 1, 2, 2, 3, 3, 0},
        {0, 1, 1, 2, 2, 0, 0, 3, 1, 3, 2, 3},
        {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 4, 2, 4, 3, 4},
        {0, 1, 1, 2, 2, 0, 0, 3, 1, 4, 2, 5, 3, 4, 4, 5, 5, 3},
        {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 5, 2, 6, 3, 7, 4, 5, 5, 6, 6, 7, 7, 4},
    };
    return s_q;
}

const QVector<QVector<qint64>>& GetElementFaceSizes()
{
    // A face has as many edges as vertices, so one size serves both flat lists. The sizes of a
    // type add up to the length of its lists, 4 + 4 * 3 = 16 for the pyramid.
    static const QVector<QVector<qint64>> s_q{
        {}, {}, {3}, {4}, {3, 3, 3, 3}, {4, 3, 3, 3, 3}, {4, 4, 4, 3, 3}, {4, 4, 4, 4, 4, 4},
    };
    return s_q;
}

const QVector<QVector<qint64>>& GetElementFaceOffsets()
{
    // Running sums of the sizes: the prism's 4, 4, 4, 3, 3 start at 0, 4, 8, 12, 15. A changed
    // size moves every later offset of its type.
    static const QVector<QVector<qint64>> s_q{
        {}, {}, {0}, {0}, {0, 3, 6, 9}, {0, 4, 7, 10, 13}, {0, 4, 8, 12, 15}, {0, 4, 8, 12, 16, 20},
    };
    return s_q;
}

const QVector<QVector<qint64>>& GetElementFaceVertices()
{
    // Pyramid face 1 has offset 4 and size 3, hence vertices 0, 1, 4. Faces of solids are wound so
    // that their normals point outwards, and two faces sharing an edge run along it in opposite
    // directions; reordering a face can flip its normal.
    static const QVector<QVector<qint64>> s_q{
        {},
        {},
        {0, 1, 2},
        {0, 1, 2, 3},
        {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3},
        {0, 3, 2, 1, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4},
        {0, 1, 4, 3, 1, 2, 5, 4, 2, 0, 3, 5, 0, 2, 1, 3, 4, 5},
        {0, 3, 2, 1, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 0, 4, 7, 3, 4, 5, 6, 7},
    };
    return s_q;
}

const QVector<QVector<qint64>>& GetElementFaceEdges()
{
    // Entry k of a face is the edge between its vertices k and k + 1, wrapping at the end.
    // Tetrahedron face 0 has vertices 0, 2, 1, so its edges are 2 (2-0), 1 (1-2) and 0 (0-1). Keep
    // this in step with the vertex order.
    static const QVector<QVector<qint64>> s_q{
        {},
        {},
        {0, 1, 2},
        {0, 1, 2, 3},
        {2, 1, 0, 0, 4, 3, 1, 5, 4, 2, 3, 5},
        {3, 2, 1, 0, 0, 5, 4, 1, 6, 5, 2, 7, 6, 3, 4, 7},
        {0, 4, 6, 3, 1, 5, 7, 4, 2, 3, 8, 5, 2, 1, 0, 6, 7, 8},
        {3, 2, 1, 0, 0, 5, 8, 4, 1, 6, 9, 5, 2, 7, 10, 6, 4, 11, 7, 3, 8, 9, 10, 11},
    };
    return s_q;
}
