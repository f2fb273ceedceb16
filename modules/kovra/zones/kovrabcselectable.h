#pragma once
// One boundary condition of a Kovra zone in one view: a face selectable that
// also knows the condition's family and its id within the zone (the %1 of
// the zone's "BC.%1" keys). The zone creates one per condition and view and
// keeps its face, family and index range in step with its keys.
//
// The paired families (Periodic, Omesh) also draw a partner patch on the
// opposite face of the zone, over the same ranges; for the other families
// the partner lies on the face itself and is never drawn. For those it is
// made only when it is needed (a paired family, a range it would keep
// otherwise than a fresh one, or any reader of the drawables' states), with
// the id and the place in the lists it has when made at once.

#include "render/selectable/surfaceselectable.h"

class IDrawable;

class CKovraBCSelectable : public CFaceSelectable
{
public:
    CKovraBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFace, int nBCType,
                       qint64 nBCIndex, bool bRegister);

    // The family (0 wall ... 8 none); also the selectable's unify type. The
    // display type is kept: only a new wall is drawn shaded.
    void SetBCType(int nBCType);
    int GetBCType() const { return ConditionType(); }
    qint64 GetBCIndex() const { return ConditionIndex(); }
    // Whether the family draws a partner patch on the opposite face.
    static bool IsPairedFamily(int nBCType) { return nBCType == 4 || nBCType == 5; }
    // The partner patch's place (drawn for the paired families only): the
    // face's, but for its index along the direction.
    IVector3D GetPartnerPositionIJK() const
    {
        IVector3D n = GetPositionIJK();
        SetComponent(n, GetDirection(), ConditionPartnerIndex());
        return n;
    }

    // The face's item data followed by the condition id, so that two
    // conditions on one face are told apart.
    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;
    // Family x 10000 + zone id unless "ItemOrder" is set.
    qint64 GetItemOrder() const override;
    // "Boundary <family> [<face text>]"; the paired families name the
    // direction instead of the face.
    QString GetStatusbarString() const override;
    // Column 1: "<family> @ <face> <range> <range>", a range text empty when
    // it spans the whole zone.
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    // The drawables' records, a partner put off written as the record of a
    // fresh one (which names no id nor place), as it would write made; a
    // stored record of a fresh partner leaves it put off.
    QByteArray SaveDrawableStates() const override;
    bool LoadDrawableStates(const QByteArray& qStates, double dVersion) override;

    // Placement: the face patch as the base places it, the partner by the
    // pair rule; every range change notifies, also an unchanged one.
    void SetDirection(int nDirection) override;
    void SetPosition(int nAxis, qint64 nIndex) override;
    void SetPositionIJK(const IVector3D& nPosition) override;
    void SetRangeMinIJK(const IVector3D& nRange) override;
    void SetRangeMin(int nAxis, qint64 nIndex) override;
    void SetRangeMaxIJK(const IVector3D& nRange) override;
    void SetRangeMax(int nAxis, qint64 nIndex) override;
    // Whether a condition just made stands as the range setters would leave
    // it with nMin and nMax: its range is that one (the setters keep an equal
    // range) and its partner is where they would put it again.
    bool IsMadeAt(const IVector3D& nMin, const IVector3D& nMax) const;
    // What a fresh partner answers: its record and its common look.
    struct SFreshPartner
    {
        QByteArray m_qRecord;
        SCommonLook m_qLook;
    };

private:
    // The family's text; empty outside the table.
    QString FamilyText() const;
    // Puts the partner on its plane (the pair rule) over the face's ranges.
    void PlacePartner();
    // The partner's index along the direction by the pair rule.
    qint64 PairedIndex() const;

    // The partner drawable: the second own drawable (the constructor adds
    // it right after the face's); null while it is put off.
    IDrawable* PartnerDrawable() const { return m_qDrawables.size() > 1 ? m_qDrawables.at(1) : nullptr; }
    // Makes the partner as the constructor would have and, if it was placed
    // since, places it where those placements left it (the face's place
    // and ranges now).
    void MakeDeferredDrawables() override;
    // A partner put off is force-invisible.
    bool DeferredDrawablesVisible() const override { return false; }
    bool DeferredLook(SCommonLook& qLook) const override;
    // Constructs the partner over the whole face and adds it.
    IDrawable* AddPartner();
    // Makes the partner now, before a change, if it is put off and the
    // ranges (nMin, nMax) the face is about to take or bMake need it: a put
    // off partner stands on its face's plane over a sound range within the
    // zone, where a fresh one placed there holds what the made one would (a
    // change of the face's plane makes it first, bMake).
    void MakePartnerBefore(const IVector3D& nMin, const IVector3D& nMax, bool bMake);
    // The family, the condition's id and the partner's index along the
    // direction (set with every placement: each change of the face's
    // direction or position places the partner again; one number instead of
    // the place's three), kept as the kind's numbers of the placement record
    // (SPlacement::m_nKindNumbers): shared and never changed in place, the
    // conditions of the zones of one size hold the same records, one after
    // another (a zone of a large case makes six conditions, which held the
    // three numbers each, and then a record of their own beside the
    // placement's).
    int ConditionType() const { return int(m_pPlacement->m_nKindNumbers[0]); }
    qint64 ConditionIndex() const { return m_pPlacement->m_nKindNumbers[1]; }
    qint64 ConditionPartnerIndex() const { return m_pPlacement->m_nKindNumbers[2]; }
    // The partner's index along the direction as the constructor places it:
    // the face's, or for a paired family the opposite one in the zone.
    qint64 MadePartnerIndex(int nBCType) const;
    // Gives the selectable these numbers.
    void SetCondition(int nBCType, qint64 nBCIndex, qint64 nPartnerIndex) { SetKindNumbers(nBCType, nBCIndex, nPartnerIndex); }
    // The record a fresh partner made now writes (SaveToByteArray), once one
    // was made: it depends on the shading and the line thickness it is made
    // with alone. Null before.
    const QByteArray* FreshPartnerRecord() const;
    // Keeps what a partner just made answers, as a fresh one's, unless one
    // of its shading and line thickness was kept.
    void NoteFreshPartner(const IDrawable* pPartner) const;

    // The line thickness the face was made with, the partner's too (the
    // preference then, a float's value); whether it was made as a wall (the
    // partner is drawn shaded from the start too); whether the partner was
    // placed while put off (made, it is placed where the face stands). The
    // kind's fourth number of the placement record holds them (the float's
    // bits, then bits 32 and 33), shared as the other three are: a
    // condition selectable is 168 bytes (176 of the allocator instead of 192).
    float PartnerLine() const;
    bool PartnerShaded() const { return (m_pPlacement->m_nKindNumbers[3] >> 32) & 1; }
    bool PartnerPlaced() const { return (m_pPlacement->m_nKindNumbers[3] >> 33) & 1; }
    static qint64 PartnerNumber(float fLine, bool bShaded, bool bPlaced);
};
