#pragma once
// CCellPackDrawable: a set of cells of one structured zone (its item), each
// given by its (i, j, k) and shown as one point at the grid's point of that
// cell, coloured by the scalar variable through the colour map and clipped
// by the threshold. The cells are handed over by the owner, for example the
// cells a solver's error file names.
//
// A cell that lies outside the zone's index range is left out of the
// drawing, the picking and the value range. Without a grid (no zone, or a
// zone whose grid is not there) every cell is drawn at the origin.
//
// Updates refill the point, value and threshold arrays whose built flag is
// clear; the next draw uploads them and sets the flags.

#include "render/drawable/drawable.h"

#include <QVector>

#include <memory>

class CSurfaceRawModel;
class IGrid;
class ISurfaceField;

class CCellPackDrawable : public CDrawable
{
public:
    CCellPackDrawable(const QVector<IVector3D>& qCells, qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CCellPackDrawable() override;

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;
    // The zone's grid transform at the drawable's time.
    STransform GetGridTransform() const override;

    // Takes the list unless it is the one held; invalidates in any case.
    virtual void SetCells(const QVector<IVector3D>& qCells);
    virtual QVector<IVector3D> GetCells() const { return m_qCells; }
    virtual qint64 GetCellCount() const { return m_qCells.size(); }
    // The grid's point of cell nCell; the origin without a grid, for a cell
    // number outside the list or a cell outside the grid.
    virtual void GetCellPosition(DVector3D& dPoint, qint64 nCell, IGrid* pGrid, double dTolerance) const;
    virtual DVector3D GetCellPoint(qint64 nCell, IGrid* pGrid, double dTolerance) const;
    // The field's value at cell nCell; 0 without a field.
    virtual double GetCellValue(qint64 nCell, ISurfaceField* pField) const;

    // What the last update built, one entry per drawn cell, in list order:
    // the cell numbers, their points, values and threshold channels.
    const QVector<int>& GetDrawnCells() const { return m_qDrawnCells; }
    const QVector<DVector3D>& GetPositions() const { return m_qPositions; }
    const QVector<float>& GetValues() const { return m_qValues; }
    const QVector<DVector3D>& GetThresholdValues() const { return m_qThresholdValues; }
    CSurfaceRawModel* GetRawModel() const { return m_pRawModel.get(); }

private:
    void BuildPositions();
    void BuildValues();
    void BuildThresholdValues();
    void Upload();

    std::unique_ptr<CSurfaceRawModel> m_pRawModel;
    QVector<DVector3D> m_qPositions;
    QVector<float> m_qOutlineFlags;
    QVector<float> m_qValues;
    QVector<DVector3D> m_qThresholdValues;
    QVector<IVector3D> m_qCells;
    QVector<int> m_qDrawnCells;
};
