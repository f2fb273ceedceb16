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
    , m_pCondition(ConditionRecord(nBCType, nBCIndex, MadePartnerIndex(nBCType)))
{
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

QExplicitlySharedDataPointer<const CKovraBCSelectable::SCondition>
CKovraBCSelectable::ConditionRecord(int nBCType, qint64 nBCIndex, qint64 nPartnerIndex)
{
    QExplicitlySharedDataPointer<SCondition> p = RecentRecord<SCondition, 8>(
        [&](const SCondition& r) {
            return r.m_nBCType == nBCType && r.m_nBCIndex == nBCIndex && r.m_nPartnerIndex == nPartnerIndex;
        },
        [&] {
            auto* pNew = new SCondition;
            pNew->m_nBCType = nBCType;
            pNew->m_nBCIndex = nBCIndex;
            pNew->m_nPartnerIndex = nPartnerIndex;
            return pNew;
        });
    return QExplicitlySharedDataPointer<const SCondition>(p.data());
}

qint64 CKovraBCSelectable::MadePartnerIndex(int nBCType) const
{
    const int nDirection = GetDirection();
    const qint64 p = Component(GetPositionIJK(), nDirection);
    return IsPairedFamily(nBCType) ? Component(GetZoneDimensions(), nDirection) - p + 1 : p;
}

void CKovraBCSelectable::SetCondition(int nBCType, qint64 nBCIndex, qint64 nPartnerIndex)
{
    const SCondition& r = *m_pCondition;
    if (r.m_nBCType != nBCType || r.m_nBCIndex != nBCIndex || r.m_nPartnerIndex != nPartnerIndex)
        m_pCondition = ConditionRecord(nBCType, nBCIndex, nPartnerIndex);
}

void CKovraBCSelectable::PlacePartner()
{
    IDrawable* pPartner = PartnerDrawable();
    if (!pPartner)
        return;
    const int d = GetDirection();
    SetCondition(m_pCondition->m_nBCType, m_pCondition->m_nBCIndex, PairedIndex());
    const IVector3D nPartner = GetPartnerPositionIJK();
    const SSelectableServices& s = SelectableServices();
    if (s.m_fnPlaceSurfaceDrawable) {
        s.m_fnPlaceSurfaceDrawable(pPartner, d, nPartner, GetRangeMinIJK(), GetRangeMaxIJK());
    } else if (auto* pSurface = dynamic_cast<CSurfaceDrawable*>(pPartner)) {
        pSurface->SetDirection(d);
        pSurface->SetSurface(OwnItemId(), nPartner, GetRangeMinIJK(), GetRangeMaxIJK());
    }
    pPartner->SetForceInvisible(!IsPairedFamily(m_pCondition->m_nBCType));
}

qint64 CKovraBCSelectable::PairedIndex() const
{
    const int d = GetDirection();
    const qint64 p = GetPosition(d);
    if (!IsPairedFamily(m_pCondition->m_nBCType))
        return p;
    // Without the zone its dimension counts as 1.
    const qint64 n = std::max<qint64>(1, Component(GetZoneDimensions(), d));
    return n + 1 - p;
}

bool CKovraBCSelectable::IsMadeAt(const IVector3D& nMin, const IVector3D& nMax) const
{
    // The partner was made over the face's range at the made index, as
    // visible as a placement leaves it.
    return GetRangeMinIJK() == nMin && GetRangeMaxIJK() == nMax && m_pCondition->m_nPartnerIndex == PairedIndex();
}

void CKovraBCSelectable::SetBCType(int nBCType)
{
    SetCondition(nBCType, m_pCondition->m_nBCIndex, m_pCondition->m_nPartnerIndex);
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
    return GetKovraBCTypeTexts().value(m_pCondition->m_nBCType);
}

qint64 CKovraBCSelectable::GetItemOrder() const
{
    return GetInt(QStringLiteral("ItemOrder"), qint64(m_pCondition->m_nBCType) * 10000 + OwnItemId());
}

QString CKovraBCSelectable::GetStatusbarString() const
{
    const QString sWhere = IsPairedFamily(m_pCondition->m_nBCType) ? KovraBCDirectionName(GetDirection())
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
    if (IsPairedFamily(m_pCondition->m_nBCType)) {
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
    s << CFaceSelectable::EncodeItemData() << m_pCondition->m_nBCIndex;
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
    return s.status() == QDataStream::Ok && nIndex == m_pCondition->m_nBCIndex;
}

ISelectable* CKovraBCSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CKovraBCSelectable(m_nMask, OwnSimulationId(), nViewId, nItemId, int(GetFaceCode()),
                                          m_pCondition->m_nBCType, m_pCondition->m_nBCIndex, true);
    pClone->SetRangeMinIJK(GetRangeMinIJK());
    pClone->SetRangeMaxIJK(GetRangeMaxIJK());
    FinishClone(pClone);
    return pClone;
}
