#pragma once
// A Grusk block: the unstructured block (grid file, transform, scale,
// boundary conditions and their selectables, view states) with Grusk BC
// selectables, and its "--uns" and "--bc" sections of the Grusk input file.

#include "simulation/unstructured/unsblock.h"

class CGruskUnsBlock : public CUnsBlock
{
public:
    CGruskUnsBlock();
    ~CGruskUnsBlock() override;

    // "Grid.Scale", 999999 when no scale is given.
    virtual void SetGridScale(double dScale);
    virtual double GetGridScale() const;

    // The block's BC selectables of the view (-1 every view) with the index.
    QList<ISelectable*> FindBCSelectables(qint64 nViewId, qint64 nIndex) const;
    // Unregisters and deletes them.
    void RemoveBCSelectables(qint64 nViewId, qint64 nIndex);

    // The block's "--uns" section with its material, scoped lines and scale,
    // then a "--bc" section per BC whose type has a keyword. Nothing when the
    // block's simulation is not found.
    void WriteUnsSection(QTextStream& qStream) const;
    void WriteBCSection(qint64 nIndex, QTextStream& qStream) const;

protected:
    ISelectable* NewBCSelectable(qint64 nViewId, qint64 nIndex) const override;
    // "solid.wall", "axis", "symmetry" or "2d"; empty for any other type.
    QString GetBCTypeKeyword(qint64 nIndex) const override;
};
