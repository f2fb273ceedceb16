#pragma once
// A body: the Kovra item (type 1, selectable mask 256) that groups zones into
// one body of the solver's overset geometry. It has no grid; its zones are
// its children. Its settings, in the nested pack "1D": "Multiblock" (false),
// "External" (true: "external", else "internal") and "CutZones" (true; false
// keeps the body from cutting holes in any zone).

#include "modules/kovra/simulation/kovraitem.h"

class CBody : public CKovraItem
{
public:
    // A container described as "0 Item(s)".
    CBody();
    ~CBody() override;

    // Multiblock, external and the name of another body; false, with
    // nothing changed, for an item that is no body.
    bool CopyLinkedDataFrom(const CItem* pOther) override;
    // "1D.Multiblock" and "1D.External" as bools, then the name; the cut
    // setting and the position name are not shared.
    QByteArray GetLinkKey() const override;
    // "# Body: <display text> (<body number>)", "-body new <name> <external
    // or internal> <multiblock or nothing>", the no-cut line, then the zones.
    // False outside a simulation, for a display text with a line break (the
    // fault goes to the simulation) or when a zone fails.
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;
};
