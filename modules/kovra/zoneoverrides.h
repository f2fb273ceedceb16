#pragma once
// Writers of a zone's overrides of the solver settings, kept in the zone's
// own pack under "1D" ("1D.SpatialOrder" beside "Numerical.SpatialOrder").
// Each writer passes the override's default, the value that means "follow
// the simulation", so that storing it removes the override. The readers of
// such keys are GetPackGroupInt64 and its twins (modules/kovra/zone.h).

#include "core/datapack.h"
#include "modules/kovra/kovratables.h"

#include <QString>

// A value under "<group>.<name>"; a value equal to the default removes it.
inline void SetPackGroupInt64(CDataPack& qPack, const QString& sGroup, const QString& sName, qint64 nValue,
                              qint64 nDefault)
{
    qPack.SetInt(QString("%1.%2").arg(sGroup, sName), nValue, nDefault);
}

inline void SetPackGroupDouble(CDataPack& qPack, const QString& sGroup, const QString& sName, double dValue,
                               double dDefault)
{
    qPack.SetDouble(QString("%1.%2").arg(sGroup, sName), dValue, dDefault);
}

// "1D.FkMethod", default 3.
inline void SetZoneFkMethod(CDataPack& qZone, qint64 nValue)
{
    qZone.SetInt(QStringLiteral("1D.FkMethod"), nValue, 3);
}

// "1D.GISShield", default 4.
inline void SetZoneGISShield(CDataPack& qZone, qint64 nValue)
{
    qZone.SetInt(QStringLiteral("1D.GISShield"), nValue, 4);
}

// "1D.GISWallDistanceShield", default true.
inline void SetZoneGISWallDistanceShield(CDataPack& qZone, bool bValue)
{
    qZone.SetBool(QStringLiteral("1D.GISWallDistanceShield"), bValue, true);
}

// "1D.GISWallDistanceValue", default 999999.
inline void SetZoneGISWallDistanceValue(CDataPack& qZone, double dValue)
{
    qZone.SetDouble(QStringLiteral("1D.GISWallDistanceValue"), dValue, KovraNotSet);
}

// "1D.GridLengthScale", default 2.
inline void SetZoneGridLengthScale(CDataPack& qZone, qint64 nValue)
{
    qZone.SetInt(QStringLiteral("1D.GridLengthScale"), nValue, 2);
}

// "1D.HybridSigma0", default 999999.
inline void SetZoneHybridSigma0(CDataPack& qZone, double dValue)
{
    qZone.SetDouble(QStringLiteral("1D.HybridSigma0"), dValue, KovraNotSet);
}

// "1D.SGSLength", default 5.
inline void SetZoneSGSLength(CDataPack& qZone, qint64 nValue)
{
    qZone.SetInt(QStringLiteral("1D.SGSLength"), nValue, 5);
}

// "1D.SpatialOrder", default 3.
inline void SetZoneSpatialOrder(CDataPack& qZone, qint64 nValue)
{
    qZone.SetInt(QStringLiteral("1D.SpatialOrder"), nValue, 3);
}

// "1D.SpatialOrderSubType", default 3.
inline void SetZoneSpatialOrderSubType(CDataPack& qZone, qint64 nValue)
{
    qZone.SetInt(QStringLiteral("1D.SpatialOrderSubType"), nValue, 3);
}
