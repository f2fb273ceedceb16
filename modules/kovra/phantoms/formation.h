#pragma once
// A formation (item type 4, kind mask 512): a container of zones, bodies,
// phantoms, vertices and other formations that the solver moves and reports
// as one unit. Everything lives in the item's pack:
//   "1D.RefArea"        reference area (999999: not set)
//   "1D.RefLength"      three reference lengths (not set while x is 999999)
//   "1D.RefPoint"       reference point (not set while x is 999999)
//   "1D.RefPointInside" the point's vertex line stands inside the block
//   "Stage.%1.SpanMin", "Stage.%1.SpanMax"  time span of motion stage %1
// Stages are nested packs under "Stage", taken in the order they were added.
// Linked formations share the reference values and the name, not the stages
// or the children.

#include "modules/kovra/simulation/kovraitem.h"

class CFormation : public CKovraItem
{
public:
    static constexpr qint64 ItemKind = 4;
    static constexpr qint64 FormationMask = 512;
    static constexpr double NotSet = 999999.0;

    CFormation();
    ~CFormation() override;

    // False, and nothing copied, for an item of another type.
    bool CopyLinkedDataFrom(const CItem* pOther) override;
    QByteArray GetLinkKey() const override;
    // The block: "-formation new", the reference values, "-dof" with the
    // stage spans, the children, "-formation clear", and the reference
    // point's vertex line inside or after it. The result is the children's.
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;

    // The stage ids in order of addition.
    QVector<qint64> GetStageIds() const;
    // A new stage after the last one (the last id added plus 1, or 1).
    qint64 AddStage();
    // Nothing for an id that names no stage.
    void RemoveStage(qint64 nStageId);
};
