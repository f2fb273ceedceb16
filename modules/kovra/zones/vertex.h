#pragma once
// A vertex: a named point of a Kovra simulation (item type 8, selectable
// mask 4096) at "1D.XYZ" ((0, 0, 0) when never moved), shown as a point in
// every view and written as one "-vertex" line of the input file.

#include "modules/kovra/simulation/kovraitem.h"

class CVertex : public CKovraItem
{
public:
    CVertex();
    ~CVertex() override;

    // One point selectable per view, placed at "1D.XYZ"; an existing one is
    // only moved there.
    void CreateMainSelectable(qint64 nViewId) override;
    // "-vertex <name> <x> <y> <z>" (6 significant digits); nothing, and
    // true, for a vertex in the written-item list. False only for a name
    // with a line break (the fault goes to the simulation).
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;
    // Moves the vertex's selectables in every view to "1D.XYZ".
    void UpdateSelectablePositions();
};
