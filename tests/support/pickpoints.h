#pragma once
// The pick points a drawable's tree holds, depth first: each node's own
// items before those of its children (below, above, spanning).
#include "render/drawable/glitem.h"
#include "render/viewer/glitemtree.h"

#include <QVector>

inline QVector<CGLPoint*> PickPoints(const CGLItemTree* t)
{
    QVector<CGLPoint*> q;
    if (!t)
        return q;
    for (CGLItem* p : t->GetItems())
        if (auto* pt = dynamic_cast<CGLPoint*>(p))
            q << pt;
    for (int c = 0; c < 3; ++c)
        q << PickPoints(t->GetChild(c));
    return q;
}
