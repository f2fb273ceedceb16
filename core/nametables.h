#pragma once
// The constant vocabulary shared by windows of several subsystems. The
// position of an entry is its code, and many codes are stored in packs,
// preferences and simulation files: the order of every list is data format.

#include <QHash>
#include <QStringList>
#include <QVector>

#include <array>

class QIcon;

// Read-only access to the process-wide lists.
const QStringList& GetColormapNames();
const QStringList& GetCoordinateRangeNames();
const QStringList& GetPhantomShapeNames();
const QStringList& GetStyleSheetPaths();
const QStringList& GetNavigationActionNames();
// Copies.
QStringList GetDataFilterTypeNames();
QStringList GetChartTypeNames();
QStringList GetAnalyzeItemTypeNames();
QStringList GetChartThemeNames();
// Qt Charts theme codes of the time-history chart (light, dark, dark, light).
const QVector<int>& GetTimeHistoryChartThemes();
// Grusk boundary conditions, indexed by "BC.%1.BCType" and the thermal kind.
const QStringList& GetGruskBCTypeNames();
const QStringList& GetGruskThermalBCNames();

// 0 table, 1 plot, 2 other (every unknown code).
qint64 GetAnalyzeItemTypeCategory(qint64 nType);
QIcon GetAnalyzeItemTypeIcon(qint64 nType);
QIcon GetChartTypeIcon(qint64 nCategory);
QIcon GetDataLocationIcon(int nLocation);
// The resource paths behind the icons; empty for a code without icon.
QString GetAnalyzeItemTypeIconPath(qint64 nType);
QString GetChartTypeIconPath(qint64 nCategory);
QString GetDataLocationIconPath(int nLocation);

// Element topology of unstructured grids, eight element types indexed
// 0 node, 1 bar, 2 triangle, 3 quadrilateral, 4 tetrahedron, 5 pyramid,
// 6 prism, 7 hexahedron, with the vertex numbering of the CGNS standard.
constexpr int ElementTypeCount = 8;
// CGNS element type code -> element index; higher-order, mixed and
// polyhedral codes are absent.
QHash<int, int> GetElementTypeIndexMap();
const std::array<qint64, ElementTypeCount>& GetElementVertexCounts();
const std::array<qint64, ElementTypeCount>& GetElementEdgeCounts();
const std::array<qint64, ElementTypeCount>& GetElementFaceCounts();
// One flat list per element index.
const QVector<QVector<qint64>>& GetElementEdgeVertices();
const QVector<QVector<qint64>>& GetElementFaceSizes();
const QVector<QVector<qint64>>& GetElementFaceOffsets();
const QVector<QVector<qint64>>& GetElementFaceVertices();
const QVector<QVector<qint64>>& GetElementFaceEdges();
