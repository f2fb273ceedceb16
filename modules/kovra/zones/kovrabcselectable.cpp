/*
 * Represents a boundary condition on a zone face with two surfaces: the face itself and a partner,
 * which is forced invisible unless the condition's family is paired. Since an unpaired condition
 * never shows its partner, the constructor puts off making it where it can and keeps its id, line
 * thickness, shading and placement. Until it is made, saving, loading and DeferredLook answer for
 * it from a record of the first real partner of the same look. The setters keep one order:
 * MakePartnerBefore while the old state still holds, then the change, then PlacePartner and
 * Update.
 */
#include "modules/kovra/zones/kovrabcselectable.h"

#include "modules/kovra/simulation/kovratables.h"
#include "core/recentrecords.h"
#include "core/streambytes.h"
#include "render/drawable/drawable.h"
#include "render/drawable/surface.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"

#include <QDataStream>
#include <QStringBuilder>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

// The face code, 0 to 5, is the index, so code 3 reads Jmax.
const char* const s_aKovraBCFaceNames[] = {"Imin", "Imax", "Jmin", "Jmax", "Kmin", "Kmax"};
const char* const s_aKovraBCDirectionNames[] = {"Idim", "Jdim", "Kdim"};
const char s_aKovraBCAxisLetters[] = {'I', 'J', 'K'};

// A direction outside 0 to 2 gives an empty text instead of reading past the table.
QString KovraBCDirectionName(int nDirection)
{
    return nDirection >= 0 && nDirection <= 2 ? QString::fromLatin1(s_aKovraBCDirectionNames[nDirection]) : QString();
}

} // namespace

// What fresh partners answer, by shading and line thickness (all they
// depend on), taken from the first one made.
using TFreshPartners = std::map<std::pair<bool, float>, CKovraBCSelectable::SFreshPartner>;
// One map serves all conditions and only grows in this code. Adding to a std::map does not move
// its entries, so the pointers handed out by FreshPartnerRecord stay good while further looks are
// noted.
static TFreshPartners& FreshPartners()
{
    static TFreshPartners s_q;
    return s_q;
}

CKovraBCSelectable::CKovraBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFace,
                                       int nBCType, qint64 nBCIndex, bool bRegister)
    : CFaceSelectable(nMask, nSimulationId, nViewId, nItemId, nFace, false)
{
    // Walls are drawn shaded from the start.
    IDrawable* pFace = SurfaceDrawable();
    // Has to come before the partner is decided on, because PartnerLine and the shading test below
    // read these numbers. Only type 0 counts as shaded, and without a face the thickness is kept
    // as 0.
    SetKindNumbers(nBCType, nBCIndex, MadePartnerIndex(nBCType),
                   PartnerNumber(pFace ? float(pFace->GetLineThickness()) : 0.0f, nBCType == 0, false));
    // A condition's keys over a face's first ones, one shared copy per
    // family, so that a zone's conditions cost no key lists of their own.
    static std::unique_ptr<const CDataPack> s_pFamilyKeys[9];
    // The range test keeps the index within the nine slots; a type outside them passes null and
    // shares nothing.
    const bool bShared = m_bFirstKeys && nBCType >= 0 && nBCType < 9;
    TakeSharedKeys(bShared ? &s_pFamilyKeys[nBCType] : nullptr, [this, nBCType] { SetUnifyType(nBCType); });
    // A partner that is never drawn is put off with its id kept, the one
    // after the face's.
    // (The first of each shading and line thickness is made: what a fresh
    // partner answers is taken from it.)
    if (!IsPairedFamily(nBCType) && pFace && CDrawable::ReserveIds(0) == pFace->GetId() + 1
        && double(PartnerLine()) == pFace->GetLineThickness() && FreshPartnerRecord()) {
        // Sets aside the id tested above, so later drawables get the ids they would have had with
        // the partner made. With a face of id 70 the partner is later made as 71. The thickness is
        // kept as a float, so the test above also demands that it survives the conversion: 1.5
        // does, 0.1 does not, and then the partner is made at once.
        CDrawable::ReserveIds(1);
        SetDrawablesDeferred(true);
        if (PartnerShaded())
            pFace->SetDisplayType(2);
    } else {
        // Reached by paired families, whose partner is drawn, and by unpaired ones for which one
        // of the conditions above does not hold.
        IDrawable* pPartner = AddPartner();
        if (PartnerShaded())
            SetDisplayType(2, false);
        // Only unpaired partners are noted, since only those are put off. It comes after
        // SetDisplayType so that the record already holds the shading.
        if (!IsPairedFamily(nBCType) && double(PartnerLine()) == pPartner->GetLineThickness())
            NoteFreshPartner(pPartner);
    }
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

float CKovraBCSelectable::PartnerLine() const
{
    // The low 32 bits are the bit pattern of the float and not a rounded number, so the thickness
    // comes back exactly.
    const quint32 nBits = quint32(quint64(m_pPlacement->m_nKindNumbers[3]) & 0xFFFFFFFFu);
    float fLine;
    std::memcpy(&fLine, &nBits, sizeof fLine);
    return fLine;
}

// Packs three values into one number: bits 0 to 31 hold the float's bits, bit 32 the shading, bit
// 33 whether a placement is due. A thickness of 1.0, shaded and not placed, gives 0x13F800000.
// PartnerLine unpacks the low part and has to change along with this.
qint64 CKovraBCSelectable::PartnerNumber(float fLine, bool bShaded, bool bPlaced)
{
    quint32 nBits;
    std::memcpy(&nBits, &fLine, sizeof nBits);
    return qint64(quint64(nBits) | (quint64(bShaded) << 32) | (quint64(bPlaced) << 33));
}

IDrawable* CKovraBCSelectable::AddPartner()
{
    const IVector3D nDim = GetZoneDimensions();
    const int nDirection = GetDirection();
    const IVector3D nPartner = GetPartnerPositionIJK();
    // The partner covers the whole face until the zone applies the ranges.
    const IVector3D nLower(1, 1, 1);
    const SSelectableServices& s = SelectableServices();
    // An installed factory takes precedence and may return another kind of drawable, which is why
    // PlacePartner has a hook of its own as well.
    IDrawable* pPartner = s.m_fnCreateSurfaceDrawable
        ? s.m_fnCreateSurfaceDrawable(OwnSimulationId(), OwnViewId(), OwnItemId(), nDirection, nPartner, nLower, nDim)
        : new CSurfaceDrawable(OwnSimulationId(), OwnViewId(), OwnItemId(), nDirection, nPartner, nLower, nDim);
    AddDrawable(pPartner);
    pPartner->SetForceInvisible(!IsPairedFamily(ConditionType()));
    return pPartner;
}

// Brings the partner to the state it would have had if made in the constructor: the id set aside,
// then thickness, shading and the last placement. It does nothing without a face or when the
// partner already exists, so a repeated call adds no second one.
void CKovraBCSelectable::MakeDeferredDrawables()
{
    IDrawable* pFace = SurfaceDrawable();
    if (!pFace || PartnerDrawable())
        return;
    IDrawable* pPartner = nullptr;
    {
        // The block limits the fixed id to the one drawable made in it; drawables made afterwards
        // get their ids the usual way.
        const CDrawable::CMadeWithId qId(pFace->GetId() + 1);
        pPartner = AddPartner();
    }
    if (pPartner->GetLineThickness() != double(PartnerLine()))
        pPartner->SetLineThickness(double(PartnerLine()));
    if (PartnerShaded())
        pPartner->SetDisplayType(2);
    // Without a placement since construction the partner keeps the whole face that AddPartner gave
    // it.
    if (PartnerPlaced())
        PlacePartner();
}

void CKovraBCSelectable::NoteFreshPartner(const IDrawable* pPartner) const
{
    SFreshPartner qFresh;
    qFresh.m_qRecord = pPartner->SaveToByteArray();
    qFresh.m_qLook = {pPartner->GetScalarVariableId(), pPartner->GetVectorVariableId(),
                      pPartner->GetThresholdVariableId(), pPartner->IsThresholdEnable() ? 2 : 0,
                      pPartner->GetThresholdRange()};
    // emplace leaves an existing entry alone, so conditions already relying on a record go on
    // getting the same answer.
    FreshPartners().emplace(std::make_pair(PartnerShaded(), PartnerLine()), qFresh);
}

// Null until a partner of this shading and thickness has been noted; the constructor then makes a
// real one instead of putting it off.
const QByteArray* CKovraBCSelectable::FreshPartnerRecord() const
{
    const TFreshPartners& q = FreshPartners();
    const auto it = q.find(std::make_pair(PartnerShaded(), PartnerLine()));
    return it == q.end() ? nullptr : &it->second.m_qRecord;
}

// On false qLook is left as it was.
bool CKovraBCSelectable::DeferredLook(SCommonLook& qLook) const
{
    const TFreshPartners& q = FreshPartners();
    const auto it = q.find(std::make_pair(PartnerShaded(), PartnerLine()));
    if (it == q.end())
        return false;
    qLook = it->second.m_qLook;
    return true;
}

QByteArray CKovraBCSelectable::SaveDrawableStates() const
{
    // A put-off partner is written from the noted record, so saving does not force it to be made.
    const QByteArray* pFresh = AreDrawablesDeferred() ? FreshPartnerRecord() : nullptr;
    if (!pFresh)
        return CFaceSelectable::SaveDrawableStates();
    // As the base writes them: the count, then each record.
    const QByteArray qFace = SurfaceDrawable()->SaveToByteArray();
    return CStreamBytes::Write([&](CStreamBytes& w) {
        // The count must stay a qint64, since LoadDrawableStates reads it back with that width.
        w.Put(qint64(2));
        w.Put(qFace);
        w.Put(*pFresh);
    });
}

bool CKovraBCSelectable::LoadDrawableStates(const QByteArray& qStates, double dVersion)
{
    const QByteArray* pFresh = AreDrawablesDeferred() ? FreshPartnerRecord() : nullptr;
    if (pFresh) {
        // The short way is taken only when the data holds exactly two records and the partner's
        // bytes equal the noted record. Then the partner can stay put off, and the face is loaded
        // only if its own bytes differ. Another count, data left over or a changed partner goes to
        // the base class.
        QDataStream s(qStates);
        qint64 nCount = -1;
        QByteArray qFace, qPartner;
        s >> nCount >> qFace >> qPartner;
        if (s.status() == QDataStream::Ok && nCount == 2 && s.atEnd() && qPartner == *pFresh)
            return qFace == SurfaceDrawable()->SaveToByteArray() || SurfaceDrawable()->LoadFromByteArray(qFace, dVersion);
    }
    return CFaceSelectable::LoadDrawableStates(qStates, dVersion);
}

// bMake says that the coming change needs a real partner. Otherwise the partner stays put off as
// long as 1 <= min <= max <= dimension holds on each axis. With a dimension of 65, a range of 1 to
// 65 passes, while 0 to 65 or 40 to 10 makes the partner. Without zone dimensions no range passes.
void CKovraBCSelectable::MakePartnerBefore(const IVector3D& nMin, const IVector3D& nMax, bool bMake)
{
    if (!AreDrawablesDeferred())
        return;
    const IVector3D nDim = GetZoneDimensions();
    bool bSound = !bMake;
    for (int a = 0; a < 3 && bSound; ++a)
        bSound = 1 <= Component(nMin, a) && Component(nMin, a) <= Component(nMax, a)
              && Component(nMax, a) <= Component(nDim, a);
    // The list is asked for only because doing so makes the put-off partner.
    if (!bSound)
        (void)Drawables();
}

// A paired partner lies mirrored on its axis: with a dimension of 65, position 1 gives 65 and
// position 65 gives 1. An unpaired one gets the face's own position.
qint64 CKovraBCSelectable::MadePartnerIndex(int nBCType) const
{
    const int nDirection = GetDirection();
    const qint64 p = Component(GetPositionIJK(), nDirection);
    return IsPairedFamily(nBCType) ? Component(GetZoneDimensions(), nDirection) - p + 1 : p;
}

void CKovraBCSelectable::PlacePartner()
{
    IDrawable* pPartner = PartnerDrawable();
    if (!pPartner) {
        // Put off: the partner's index is kept, for when it is made.
        if (AreDrawablesDeferred()) {
            // The four numbers are written together, so type, condition index, thickness and
            // shading are passed through; only the partner index and the placed flag are new.
            SetKindNumbers(ConditionType(), ConditionIndex(), PairedIndex(),
                           PartnerNumber(PartnerLine(), PartnerShaded(), true));
        }
        return;
    }
    const int d = GetDirection();
    // Stores the new partner index before the partner's position is asked for.
    SetCondition(ConditionType(), ConditionIndex(), PairedIndex());
    const IVector3D nPartner = GetPartnerPositionIJK();
    const SSelectableServices& s = SelectableServices();
    if (s.m_fnPlaceSurfaceDrawable) {
        s.m_fnPlaceSurfaceDrawable(pPartner, d, nPartner, GetRangeMinIJK(), GetRangeMaxIJK());
    } else if (auto* pSurface = dynamic_cast<CSurfaceDrawable*>(pPartner)) {
        pSurface->SetDirection(d);
        pSurface->SetSurface(OwnItemId(), nPartner, GetRangeMinIJK(), GetRangeMaxIJK());
    }
    // Set at each placement because SetBCType can change between paired and unpaired, and a
    // partner hidden so far then has to appear.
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
    // With a dimension of 33, position 5 gives 29.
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
    // Goes by the new type: changing to a paired family makes the partner, while changing between
    // unpaired ones leaves it put off if the range is sound.
    MakePartnerBefore(GetRangeMinIJK(), GetRangeMaxIJK(), IsPairedFamily(nBCType));
    // The old partner index is kept for the moment; PlacePartner works it out again from the new
    // type.
    SetCondition(nBCType, ConditionIndex(), ConditionPartnerIndex());
    SetUnifyType(nBCType);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetDirection(int nDirection)
{
    // Setting the direction it already has leaves the partner put off.
    MakePartnerBefore(GetRangeMinIJK(), GetRangeMaxIJK(), nDirection != GetDirection());
    CFaceSelectable::SetDirection(nDirection);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetPosition(int nAxis, qint64 nIndex)
{
    // The axis is tested first, so GetPosition is not asked for an axis outside 0 to 2; such an
    // axis counts as a change.
    MakePartnerBefore(GetRangeMinIJK(), GetRangeMaxIJK(), nAxis < 0 || nAxis > 2 || GetPosition(nAxis) != nIndex);
    CFaceSelectable::SetPosition(nAxis, nIndex);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetPositionIJK(const IVector3D& nPosition)
{
    MakePartnerBefore(GetRangeMinIJK(), GetRangeMaxIJK(), nPosition != GetPositionIJK());
    // Uses the base class setter, not the one above, so the partner is placed and the update sent
    // once instead of three times.
    for (int a = 0; a < 3; ++a)
        CFaceSelectable::SetPosition(a, Component(nPosition, a));
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMinIJK(const IVector3D& nRange)
{
    // The new minimum is checked against the present maximum, so the order of two calls matters.
    // Going from 1 to 10 to 20 to 30, setting the minimum first gives 20 to 10 for a moment, which
    // makes a put-off partner; setting the maximum first does not.
    MakePartnerBefore(nRange, GetRangeMaxIJK(), IsPairedFamily(ConditionType()));
    CFaceSelectable::SetRangeMinIJK(nRange);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMin(int nAxis, qint64 nIndex)
{
    // The change is tried on a copy, so that the check sees the range as it will be. An axis
    // outside 0 to 2 leaves the copy unchanged.
    IVector3D nMin = GetRangeMinIJK();
    if (nAxis >= 0 && nAxis <= 2)
        SetComponent(nMin, nAxis, nIndex);
    MakePartnerBefore(nMin, GetRangeMaxIJK(), IsPairedFamily(ConditionType()));
    CFaceSelectable::SetRangeMin(nAxis, nIndex);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMaxIJK(const IVector3D& nRange)
{
    MakePartnerBefore(GetRangeMinIJK(), nRange, IsPairedFamily(ConditionType()));
    CFaceSelectable::SetRangeMaxIJK(nRange);
    PlacePartner();
    Update();
}

void CKovraBCSelectable::SetRangeMax(int nAxis, qint64 nIndex)
{
    // As in SetRangeMin, a copy shows the check the coming range.
    IVector3D nMax = GetRangeMaxIJK();
    if (nAxis >= 0 && nAxis <= 2)
        SetComponent(nMax, nAxis, nIndex);
    MakePartnerBefore(GetRangeMinIJK(), nMax, IsPairedFamily(ConditionType()));
    CFaceSelectable::SetRangeMax(nAxis, nIndex);
    PlacePartner();
    Update();
}

QString CKovraBCSelectable::FamilyText() const
{
    return GetKovraBCTypeTexts().value(ConditionType());
}

// A stored ItemOrder wins. Otherwise the type comes first and the item id second: type 3 and item
// 42 give 30042.
qint64 CKovraBCSelectable::GetItemOrder() const
{
    return GetInt(QStringLiteral("ItemOrder"), qint64(ConditionType()) * 10000 + OwnItemId());
}

QString CKovraBCSelectable::GetStatusbarString() const
{
    const QString sWhere = IsPairedFamily(ConditionType()) ? KovraBCDirectionName(GetDirection())
                                                     : CFaceSelectable::GetStatusbarString();
    // The arg call with two texts replaces both markers in one pass, so a percent sign within the
    // first text is not taken for a marker.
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
    // Gives an empty text for an axis covered in full, so only real limits show. With a dimension
    // of 65 on J, 1 to 65 gives nothing and 5 to 20 gives J = 5,20.
    auto RangeText = [&](int a) {
        const qint64 nLower = Component(nLo, a);
        const qint64 nUpper = Component(nHi, a);
        if (nLower == 1 && nUpper == Component(nDim, a))
            return QString();
        // The explicit QString is needed because both returns of the lambda must have the same
        // type, and the % chain alone has a type of its own.
        return QString(QLatin1Char(s_aKovraBCAxisLetters[a]) % QLatin1String(" = ") % QString::number(nLower) %
                       QLatin1Char(',') % QString::number(nUpper));
    };
    // The two axes that lie in the face, in cyclic order: direction 1, which is J, gives K and
    // then I.
    const int nFirst = (d + 1) % 3;
    const int nSecond = (d + 2) % 3;
    return FamilyText() % QLatin1String(" @ ") % sWhere % QLatin1Char(' ') % RangeText(nFirst) % QLatin1Char(' ') %
           RangeText(nSecond);
}

QByteArray CKovraBCSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    // The base data goes in as one byte array with its length, so MatchesItemData can take it out
    // whole, pass it to the base class and go on to the index. Both methods must keep this order.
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
    // The stream status is tested as well, because data that ends after the face part must not
    // match through the starting value of -1.
    return s.status() == QDataStream::Ok && nIndex == ConditionIndex();
}

ISelectable* CKovraBCSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CKovraBCSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, int(GetFaceCode()),
                                          ConditionType(), ConditionIndex(), true);
    // The ranges are not constructor arguments, so they are set afterwards, and these setters
    // place the clone's partner as well.
    pClone->SetRangeMinIJK(GetRangeMinIJK());
    pClone->SetRangeMaxIJK(GetRangeMaxIJK());
    FinishClone(pClone);
    return pClone;
}
