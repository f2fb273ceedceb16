#pragma once
// What the boundary-condition selectables of the unstructured solvers share:
// one BC of a block in one view, known by its BC index (1-based). It keeps
// only the index and reads the BC's name ("BC.%1.Name") and type
// ("BC.%1.BCType") from the block each time, so renames show at once; the
// solver class gives the type texts. Its plane cut is the cut of the BC's
// own faces (the grid's face set at index - 1).

#include "render/selectable/selectable.h"

class CUnsBCSelectable : public CSelectable
{
public:
    ~CUnsBCSelectable() override;

    // "Face <name> [<type text>]"; empty when the block cannot be found.
    QString GetStatusbarString() const override;
    // Column 0 the name, every other column below the column count the type
    // text; empty for any other column and when the block cannot be found.
    QString GetColumnText(int nColumn) const override;
    // Cuts only the BC's faces of the block's unstructured grid; nothing is
    // computed (the outputs stay as they are) without such a grid or face set.
    void CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints, QVector<IVector3D>& qNodesA,
                                    QVector<IVector3D>& qNodesB, QVector<double>& qWeights, double dTime,
                                    QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qChains,
                                    QVector<qint64>& qLineIndices) override;
    virtual qint64 GetBCIndex() const { return m_nBCIndex; }
    // The block's key with the BC's index and name: every BC of a block has
    // the block's mask and item, and a stored BC (an analysis item's source,
    // a drag) must come back as that BC, not as the block's first. A stored
    // name finds the BC of that name, else the index; data without them (as
    // written before) match as the block's selectables did.
    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;

protected:
    // Not registered; the column count is 2.
    CUnsBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nBCIndex);
    // The solver's text of a BC type; empty for a type outside its list.
    virtual QString GetBCTypeText(qint64 nType) const = 0;
    // Gives the selectable the drawable of its faces (display type 1), sets
    // the mask again and marks it a main selectable that can be cut.
    void AddBCDrawable(qint64 nMask);

    qint64 m_nBCIndex;

private:
    // The BC's name and type text; false when the block is gone.
    bool LookUp(QString& sName, QString& sType) const;
};
