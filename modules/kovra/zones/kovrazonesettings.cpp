// The per-zone overrides of the solver settings ("1D"), the other zone keys
// the global-log reader and the docks set, the forcing's overlap method and
// the writers of grouped keys.
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/zones/zone.h"

namespace {

// The group under which the settings below are stored, so "BCDetect" ends up at "1D.BCDetect".
// CZone::CopyLinkedDataFrom hands this group on as a whole.
const QString s_sZoneOverrides = QStringLiteral("1D");

} // namespace

// Builds the same dotted path as GetPackGroupDouble in zone.cpp; the two must keep the same form,
// or a stored value would not be found again.
void SetPackGroupDouble(CDataPack& qPack, const QString& sGroup, const QString& sName, double dValue,
                        double dDefault)
{
    qPack.SetDouble(QString("%1.%2").arg(sGroup, sName), dValue, dDefault);
}

void SetPackGroupInt64(CDataPack& qPack, const QString& sGroup, const QString& sName, qint64 nValue,
                       qint64 nDefault)
{
    qPack.SetInt(QString("%1.%2").arg(sGroup, sName), nValue, nDefault);
}

// CZone::LoadGrid tries this name first and turns to the relative one when no such file exists.
void SetGridAbsoluteFileName(CDataPack& qPack, const QString& sFile)
{
    qPack.SetString(QStringLiteral("Grid.AbsoluteFileName"), sFile, QString());
}

qint64 GetDataDefaultFace(const CDataPack& qPreferences)
{
    return qPreferences.GetInt(QStringLiteral("Data.DefaultFace"), 4);
}

// ---------------------------------------------------------------------------
// Zone overrides

void CZone::Set1DBCDetect(qint64 nValue)
{
    SetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("BCDetect"), nValue, Default1DBCDetect);
}

// Names the same default constant as the setter, and the two have to stay in step.
qint64 CZone::Get1DBCDetect() const
{
    return GetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("BCDetect"), Default1DBCDetect);
}

void CZone::Set1DSpatialOrder(qint64 nValue)
{
    SetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("SpatialOrder"), nValue, Default1DSpatialOrder);
}

void CZone::Set1DSpatialOrderSubType(qint64 nValue)
{
    SetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("SpatialOrderSubType"), nValue,
                      Default1DSpatialOrderSubType);
}

void CZone::Set1DSGSLength(qint64 nValue)
{
    SetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("SGSLength"), nValue, Default1DSGSLength);
}

void CZone::Set1DGridLengthScale(qint64 nValue)
{
    SetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("GridLengthScale"), nValue, Default1DGridLengthScale);
}

void CZone::Set1DFkMethod(qint64 nValue)
{
    SetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("FkMethod"), nValue, Default1DFkMethod);
}

// The floating-point settings here share Default1DNotSet as their default, where the integer ones
// each bring a default of their own.
void CZone::Set1DHybridSigma0(double dValue)
{
    SetPackGroupDouble(*this, s_sZoneOverrides, QStringLiteral("HybridSigma0"), dValue, Default1DNotSet);
}

void CZone::Set1DGISShield(qint64 nValue)
{
    SetPackGroupInt64(*this, s_sZoneOverrides, QStringLiteral("GISShield"), nValue, Default1DGISShield);
}

// Spells out the full key instead of going through a group helper, but lands in the same "1D"
// group.
void CZone::Set1DGISWallDistanceShield(bool bValue)
{
    SetBool(QStringLiteral("1D.GISWallDistanceShield"), bValue, Default1DGISWallDistanceShield);
}

void CZone::Set1DGISWallDistanceValue(double dValue)
{
    SetPackGroupDouble(*this, s_sZoneOverrides, QStringLiteral("GISWallDistanceValue"), dValue, Default1DNotSet);
}

// The body id is itself the key, so adding a body twice leaves one entry. RemoveReferences,
// RemoveReferencesTo and OffsetIds look for ids at exactly this depth under "2D"; another layout
// would escape them.
void CZone::AddExclusiveBody(qint64 nBodyId)
{
    const QString sGroup = QString("2D.ExclusiveBodies.%1").arg(nBodyId);
    SetBool(QString("%1.%2").arg(sGroup, QStringLiteral("Data")), true, false);
}

// Boundary condition 3 with the name "Alpha" is stored at "BC.3.Parameter.Alpha". It belongs to
// the "BC" group, which linked zones copy along with "1D".
void CZone::SetBCParameter(qint64 nBC, const QString& sName, double dValue)
{
    SetDouble(QString("BC.%1.Parameter.%2").arg(nBC).arg(sName), dValue, Default1DNotSet);
}

// The three lists are emptied together, so that none keeps entries the others have lost.
void CZone::ClearCropPieces()
{
    m_qCropLower.clear();
    m_qCropUpper.clear();
    m_qCropBoards.clear();
}

// ---------------------------------------------------------------------------
// Forcing

void CForcing::SetOverlapMethod(qint64 nMethod)
{
    // No group prefix here: the key sits at the top level of the forcing's own pack.
    SetInt(QStringLiteral("OverlapMethod"), nMethod, DefaultOverlapMethod);
}
