#include "modules/kovra/zones/kovrabcselectable.h"

#include "modules/kovra/simulation/kovratables.h"
#include "core/recentrecords.h"
#include "render/drawable/surface.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"

#include <QDataStream>
#include <QStringBuilder>

#include <memory>

namespace {

const char* const s_aKovraBCFaceNames[] = {"Imin", "Imax", "Jmin", "Jmax", "Kmin", "Kmax"};
const char* const s_aKovraBCDirectionNames[] = {"Idim", "Jdim", "Kdim"};
const char s_aKovraBCAxisLetters[] = {'I', 'J', 'K'};

QString KovraBCDirectionName(int nDirection)
{
    return nDirection >= 0 && nDirection <= 2 ? QString::fromLatin1(s_aKovraBCDirectionNames[nDirection]) : QString();
}

} // namespace

CKovraBCSelectable::CKovraBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFace,
                                       int nBCType, qint64 nBCIndex, bool bRegister)
    : CFaceSelectable(nMask, nSimulationId, nViewId, nItemId, nFace, false)
{
    SetCondition(nBCType, nBCIndex, MadePartnerIndex(nBCType));
    // A condition's keys over a face's first ones, one shared copy per
    // family, so that a zone's conditions cost no key lists of their own.
    static std::unique_ptr<const CDataPack> s_pFamilyKeys[9];
    const bool bShared = m_bFirstKeys && nBCType >= 0 && nBCType < 9;
    TakeSharedKeys(bShared ? &s_pFamilyKeys[nBCType] : nullptr, [this, nBCType] { SetUnifyType(nBCType); });
    const IVector3D nDim = GetZoneDimensions();
    const int nDirection = GetDirection();
    const IVector3D nPartner = GetPartnerPositionIJK();
    // The partner covers the whole face until the zone applies the ranges.
    const IVector3D nLower(1, 1, 1);
    const SSelectableServices& s = SelectableServices();
    IDrawable* pPartner = s.m_fnCreateSurfaceDrawable
        ? s.m_fnCreateSurfaceDrawable(OwnSimulationId(), OwnViewId(), OwnItemId(), nDirection, nPartner, nLower, nDim)
        : new CSurfaceDrawable(OwnSimulationId(), OwnViewId(), OwnItemId(), nDirection, nPartner, nLower, nDim);
    AddDrawable(pPartner);
    pPartner->SetForceInvisible(!IsPairedFamily(nBCType));
    // Walls are drawn shaded from the start.
    if (nBCType == 0)
        SetDisplayType(2, false);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

qint64 CKovraBCSelectable::MadePartnerIndex(int nBCType) const
{
    const int nDirection = GetDirection();
    const qint64 p = Component(GetPositionIJK(), nDirection);
    return IsPairedFamily(nBCType) ? Component(GetZoneDimensions(), nDirection) - p + 1 : p;
}

void CKovraBCSelectable::PlacePartner()
{
    IDrawable* pPartner = PartnerDrawable();
    if (!pPartner)
        return;
    const int d = GetDirection();
    SetCondition(ConditionType(), ConditionIndex(), PairedIndex());
    const IVector3D nPartner = GetPartnerPositionIJK();
    const SSelectableServices& s = SelectableServices();
    if (s.m_fnPlaceSurfaceDrawable) {
        s.m_fnPlaceSurfaceDrawable(pPartner, d, nPartner, GetRangeMinIJK(), GetRangeMaxIJK());
    } else if (auto* pSurface = dynamic_cast<CSurfaceDrawable*>(pPartner)) {
        pSurface->SetDirection(d);
        pSurface->SetSurface(OwnItemId(), nPartner, GetRangeMinIJK(), GetRangeMaxIJK());
    }
    pPartner->SetForceInvisible(!IsPairedFamily(ConditionType()));
}

qint64 CKovraBCSelectable::PairedIndex() const
{
    const int d = GetDirection();
    const qint64 p = GetPosition(d);
    if (!IsPairedFamily(ConditionType()))
        return p;
    // Without the zone its dimension counts as 1.
    const qint64 n = std::max<qint64>(1, Component(GetZoneDimensions(), d));
    return n + 1 - p;
}

bool CKovraBCSelectable::IsMadeAt(const IVector3D& nMin, const IVector3D& nMax) const
{
    // The partner was made over the face's range at the made index, as
    // visible as a placement leaves it.
    return GetRangeMinIJK() == nMin && GetRangeMaxIJK() == nMax && ConditionPartnerIndex() == PairedIndex();
}

void CKovraBCSelectable::SetBCType(int nBCType)
{
    SetCondition(nBCType, ConditionIndex(), ConditionPartnerIndex());
    SetUnifyType(nBCType);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetDirection(int nDirection)
{
    CFaceSelectable::SetDirection(nDirection);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetPosition(int nAxis, qint64 nIndex)
{
    CFaceSelectable::SetPosition(nAxis, nIndex);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetPositionIJK(const IVector3D& nPosition)
{
    for (int a = 0; a < 3; ++a)
        CFaceSelectable::SetPosition(a, Component(nPosition, a));
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMinIJK(const IVector3D& nRange)
{
    CFaceSelectable::SetRangeMinIJK(nRange);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMin(int nAxis, qint64 nIndex)
{
    CFaceSelectable::SetRangeMin(nAxis, nIndex);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMaxIJK(const IVector3D& nRange)
{
    CFaceSelectable::SetRangeMaxIJK(nRange);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMax(int nAxis, qint64 nIndex)
{
    CFaceSelectable::SetRangeMax(nAxis, nIndex);
    PlacePartner();
    Update();
}

QString CKovraBCSelectable::FamilyText() const
{
    return GetKovraBCTypeTexts().value(ConditionType());
}

qint64 CKovraBCSelectable::GetItemOrder() const
{
    return GetInt(QStringLiteral("ItemOrder"), qint64(ConditionType()) * 10000 + OwnItemId());
}

QString CKovraBCSelectable::GetStatusbarString() const
{
    const QString sWhere = IsPairedFamily(ConditionType()) ? KovraBCDirectionName(GetDirection())
                                                     : CFaceSelectable::GetStatusbarString();
    return QString("Boundary %2 [%1]").arg(sWhere, FamilyText());
}

QString CKovraBCSelectable::GetColumnText(int nColumn) const
{
    if (nColumn == 0)
        return CFaceSelectable::GetColumnText(0);
    if (nColumn != 1)
        return QString(" ");
    // Built in one piece (the panel asks for the text of every condition an
    // import makes).
    const int d = GetDirection();
    QLatin1String sWhere;
    if (IsPairedFamily(ConditionType())) {
        if (d >= 0 && d <= 2)
            sWhere = QLatin1String(s_aKovraBCDirectionNames[d]);
    } else {
        const qint64 nFace = GetFaceCode();
        if (nFace >= 0 && nFace <= 5)
            sWhere = QLatin1String(s_aKovraBCFaceNames[nFace]);
    }
    // Without the zone both limits and the dimension count as 1.
    const IVector3D nZone = GetZoneDimensions();
    const bool bZone = nZone != IVector3D(0, 0, 0);
    const IVector3D nDim = bZone ? nZone : IVector3D(1, 1, 1);
    const IVector3D nLo = bZone ? GetRangeMinIJK() : IVector3D(1, 1, 1);
    const IVector3D nHi = bZone ? GetRangeMaxIJK() : IVector3D(1, 1, 1);
    auto RangeText = [&](int a) {
        const qint64 nLower = Component(nLo, a);
        const qint64 nUpper = Component(nHi, a);
        if (nLower == 1 && nUpper == Component(nDim, a))
            return QString();
        return QString(QLatin1Char(s_aKovraBCAxisLetters[a]) % QLatin1String(" = ") % QString::number(nLower) %
                       QLatin1Char(',') % QString::number(nUpper));
    };
    const int nFirst = (d + 1) % 3;
    const int nSecond = (d + 2) % 3;
    return FamilyText() % QLatin1String(" @ ") % sWhere % QLatin1Char(' ') % RangeText(nFirst) % QLatin1Char(' ') %
           RangeText(nSecond);
}

QByteArray CKovraBCSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CFaceSelectable::EncodeItemData() << ConditionIndex();
    return qData;
}

bool CKovraBCSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    QByteArray qFace;
    s >> qFace;
    if (s.status() != QDataStream::Ok || !CFaceSelectable::MatchesItemData(qFace))
        return false;
    qint64 nIndex = -1;
    s >> nIndex;
    return s.status() == QDataStream::Ok && nIndex == ConditionIndex();
}

ISelectable* CKovraBCSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CKovraBCSelectable(m_nMask, OwnSimulationId(), nViewId, nItemId, int(GetFaceCode()),
                                          ConditionType(), ConditionIndex(), true);
    pClone->SetRangeMinIJK(GetRangeMinIJK());
    pClone->SetRangeMaxIJK(GetRangeMaxIJK());
    FinishClone(pClone);
    return pClone;
}
