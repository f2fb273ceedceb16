#pragma once
// One boundary condition of a Kovra zone in one view: a face selectable that
// also knows the condition's family and its id within the zone (the %1 of
// the zone's "BC.%1" keys). The zone creates one per condition and view and
// keeps its face, family and index range in step with its keys.

#include "render/selectable/surfaceselectable.h"

class CKovraBCSelectable : public CFaceSelectable
{
    Q_OBJECT
public:
    CKovraBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFace, int nBCType,
                       qint64 nBCIndex, bool bRegister);

    // The family (0 wall ... 8 none); also the selectable's unify type.
    void SetBCType(int nBCType);
    int GetBCType() const { return m_nBCType; }
    qint64 GetBCIndex() const { return m_nBCIndex; }

    // The face's item data followed by the condition id, so that two
    // conditions on one face are told apart.
    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

private:
    int m_nBCType = 0;
    qint64 m_nBCIndex = -1;
};
