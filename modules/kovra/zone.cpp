/*
 * Sets a zone's starting attributes and counts its crop pieces by lower corners.
 */
#include "modules/kovra/zone.h"

CZone::CZone()
{
    SetType(0);
    SetSelectableMask(128);
    SetGridType(1);
}

CZone::~CZone() = default;

qint64 CZone::GetCropCount() const
{
    return m_qCropLower.size();
}

bool CZone::IsCropped() const
{
    return GetCropCount() > 1;
}
