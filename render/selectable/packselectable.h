#pragma once
// Selectables of sets of things that other parts of the program compute and
// hand over as ready lists: a set of cells of one zone (CCellPackSelectable,
// for example the cells a solver's error file names) and a set of labelled
// polygons (CPolygonPackSelectable, for example the patches of a force
// file). Each owns one drawable built from the lists; the lists live there.
// The owner may add a detail text ("StatusbarDetail") to the status bar and
// to the second list column.

#include "render/selectable/selectable.h"

#include <QStringList>

class CCellPackDrawable;
class CPolygonPackDrawable;

class CCellPackSelectable : public CSelectable
{
public:
    // nCount -1 takes every cell, 0 none, any other value the first nCount
    // cells (all of them when the list is shorter or the count negative).
    // Registers at once.
    CCellPackSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                        const QVector<IVector3D>& qCells, qint64 nCount, const QString& sDetail);
    ~CCellPackSelectable() override;

    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

    virtual qint64 GetCellCount() const;
    CCellPackDrawable* GetCellPackDrawable() const { return m_pDrawable; }

private:
    CCellPackDrawable* m_pDrawable = nullptr;
};

class CPolygonPackSelectable : public CSelectable
{
public:
    // Registers at once.
    CPolygonPackSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                           const QVector<QVector<DVector3D>>& qPolygons, const QVector<QVector<qint64>>& qPieces,
                           const QStringList& qTexts);
    ~CPolygonPackSelectable() override;

    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

    virtual qint64 GetPolygonCount() const;
    CPolygonPackDrawable* GetPolygonPackDrawable() const { return m_pDrawable; }

private:
    CPolygonPackDrawable* m_pDrawable = nullptr;
};
