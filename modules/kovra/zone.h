#pragma once
// A zone: one structured grid block of a Kovra simulation (item type 0),
// with the crop pieces into which a run cuts it.

#include "modules/kovra/kovraitem.h"

#include <QVector>

class CZone : public CKovraItem
{
public:
    CZone();
    ~CZone() override;

    // The number of crop pieces; a zone is cropped when it has more than one.
    virtual qint64 GetCropCount() const;
    virtual bool IsCropped() const;

protected:
    // Crop pieces, computed before a run and never saved: lower and upper
    // corners and the board of each piece (-1 until distributed).
    QVector<IVector3D> m_qCropLower;
    QVector<IVector3D> m_qCropUpper;
    QVector<qint64> m_qCropBoards;
};
