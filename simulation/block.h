#pragma once
// The item of one structured (i, j, k) grid block. Its grid lives in the grid
// manager under (simulation id, item id); the block keeps the grid file name
// (absolute and relative to the simulation file), the per-view state of its
// faces and constant-index surfaces, link keys, and finds the cell that holds
// a point.

#include "core/item.h"

class IBlockGridAccess;
struct SBlockGrid;

class CBlock : public CItem
{
public:
    CBlock();
    ~CBlock() override;

    // Installs the grid access of every block (not owned); null removes it.
    static void SetGridAccess(IBlockGridAccess* pAccess);
    static IBlockGridAccess* GetGridAccess();

    // The item bytes, then the grid file name (relative to the simulation
    // file once that has a name).
    QByteArray Serialize() const override;
    bool Deserialize(QByteArray& qData, double dVersion) override;
    // Copies the "1D" settings and the name.
    bool CopyLinkedDataFrom(const CItem* pOther) override;
    QByteArray GetLinkKey() const override;

    // Binary per-view state: dimensions, the faces' and then the surfaces'
    // drawable states. Surface ranges are fitted to the current dimensions
    // on reading. The version is handed to the drawable-state readers.
    QByteArray GetViewState(qint64 nViewId) const override;
    bool SetViewState(qint64 nViewId, const QByteArray& qState) override;
    bool SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion);
    // The same state as a JSON object.
    QJsonObject WriteDisplayState(qint64 nViewId) const override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId) override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion);

    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    QByteArray GetLinkGroup() const override;
    QByteArray GetLinkSignature() const override;
    // Hands the (composed) transform to the grid manager and stores it.
    void SetTransform(const STransform& sTransform, bool bCompose) override;
    void FlipGridAxis(int nAxis) override;
    // The main selectable with its capabilities and the six faces.
    void CreateMainSelectable(qint64 nViewId) override;

    // The 1-based sample nodes of a grid of these dimensions.
    static QVector<IVector3D> GetSampleNodes(const IVector3D& nDimensions);

    // The linear index i + ni (j + nj k) of the lowest node of the cell that
    // holds (x, y, z) within the 0-based node box, or -1.
    qint64 FindCell(qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin, qint64 kMax, double x, double y,
                    double z, double dTime) const;
    // The search over given coordinates; -1 as well for a box outside the grid.
    static qint64 FindCellInGrid(const SBlockGrid& sGrid, qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax,
                                 qint64 kMin, qint64 kMax, double x, double y, double z);
    // Hexahedron test over the block's current grid (corner linear indices
    // in the order of the cell's local axes).
    bool IsPointInCell(const qint64 nCorners[8], double x, double y, double z) const;
    static bool IsPointInCell(const SBlockGrid& sGrid, const qint64 nCorners[8], double x, double y, double z);
    static bool IsPointInQuad(const qint64 nCorners[4], const double* pU, const double* pV, double u, double v);
    static bool IsPointInTriangle(double u, double v, double au, double av, double bu, double bv, double cu, double cv);

private:
    // The grid in its stored precision (cell searches, link keys): nothing
    // of its size is copied.
    bool GetStoredGrid(SBlockGrid& sGrid, double dTime) const;
};
