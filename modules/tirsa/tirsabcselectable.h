#pragma once
// One boundary condition of an unstructured block in one view. It keeps only
// the BC index and reads the BC's name ("BC.%1.Name") and type
// ("BC.%1.BCType") from the block each time, so renames show at once.

#include "render/selectable/selectable.h"

class CTirsaBCSelectable : public CSelectable
{
    Q_OBJECT
public:
    CTirsaBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nBCIndex,
                       bool bRegister);
    ~CTirsaBCSelectable() override;

    // "Face <name> [<type text>]"; empty when the block cannot be found.
    QString GetStatusbarString() const override;
    // Column 0 the name, column 1 the type text; empty for any other column
    // and when the block cannot be found.
    QString GetColumnText(int nColumn) const override;
    // A registered copy for another view, with the index, mask and drawable
    // states of this one.
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    virtual qint64 GetBCIndex() const { return m_nBCIndex; }

private:
    // The BC's name and type text; false when the block is gone.
    bool LookUp(QString& sName, QString& sType) const;

    qint64 m_nBCIndex;
};
